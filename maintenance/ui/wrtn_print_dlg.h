// CWrtnPrintDlg ("Wartungsprotokoll drucken"): which results the damper list of a maintenance
// protocol contains. "OK" is enabled while at least one result is ticked.
#pragma once

#include "platform/ui/dialog.h"

class CWrtnPrintDlg : public CDialog
{
  public:
    enum
    {
        IDD = 160,
        IDC_FIRST = 1205, // the eight check boxes 1205 to 1212
    };
    static constexpr int RESULTS = 8;

    explicit CWrtnPrintDlg(CWnd* pParent);
    static const NDlg::CDlgTemplate& Template();

    // In the order of the check boxes: "In Ordnung", "Fehlerhaft", "Timeout", "Neu", "Wird
    // geprüft", "Abgebrochen", "Externer Zugriff-Timeout", "Prüfungsfehler".
    BOOL m_bResult[RESULTS] = {};

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

  private:
    void OnCheck(UINT nID);
};
