// CMldrImportDlg ("Import von Melderdaten"): the import of identifiers, maintenance names, BACnet
// descriptions, locations and groups from a file in the layout of the list export. The user
// chooses the fields and the file; the import reads its lines on a 100 ms timer, shows its
// progress and writes everything at its end (editors/mldr_import.h). The module editor sets the
// seven choices before it runs the dialog, keeps them after IDOK and reads the number of modules
// whose location or group changed.
#pragma once

#include "editors/mldr_import.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input.h"

#include <memory>

class CMldrImportDlg : public CDialog
{
  public:
    enum
    {
        IDD = 226,
        IDC_IO_NAME = 1319,
        IDC_IO_NAME2 = 1320,
        IDC_FILE = 1321,
        IDC_MARKER = 1322,
        IDC_PROGRESS = 1323,
        IDC_ALARM_VALUE = 1324,
        IDC_EVENT_ENABLE = 1325,
        IDC_START = 1326,
        IDC_BROWSE = 1327,
        IDC_PROGRESS_TEXT = 1328,
        IDC_LOCATION = 1329,
        IDC_DESCRIPTION = 1330,
    };
    static constexpr UINT_PTR c_nTimer = 1;
    static constexpr UINT c_nTimerMs = 100;

    // Every choice off; the file name is the one chosen last in this program run.
    explicit CMldrImportDlg(CWnd* pParent = nullptr);
    ~CMldrImportDlg() override;
    static const NDlg::CDlgTemplate& Template();

    // The choices (check boxes 1319, 1320, 1322, 1329, 1324, 1325, 1330).
    BOOL m_bIoName = FALSE;
    BOOL m_bIoName2 = FALSE;
    BOOL m_bMarker = FALSE;
    BOOL m_bLocation = FALSE;
    BOOL m_bAlarmValue = FALSE;
    BOOL m_bEventEnable = FALSE;
    BOOL m_bDescription = FALSE;
    CString m_strFile;
    CString m_strProgress;
    // Modules whose location or group the import changed; rows the import wrote into.
    int m_nModulesUpdated = 0;
    int m_nImported = 0;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    // "Be&enden" ends with IDOK, Escape with IDCANCEL; an import not yet finished writes nothing.
    void OnOK() override;
    void OnCancel() override;

  private:
    void OnChoice();
    void OnFileChanged();
    void OnBrowse();
    void OnStartImport();
    void ShowProgress();
    void EnableStart();
    NMldrImport::TChoices Choices() const;
    void StopImport();

    CProgressCtrl m_progress;
    NMldrImport::CImport m_import;
    std::unique_ptr<CWaitCursor> m_pWait;
    bool m_bBusy = false;
    int m_nTicks = 0;
};
