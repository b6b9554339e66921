// CCountDownDlg ("Wartungsabbruch"): after a stopped run, counts 180 seconds down while the
// dampers return to their initial state; the user may stop waiting.
#pragma once

#include "platform/ui/dialog.h"

class CCountDownDlg : public CDialog
{
  public:
    enum
    {
        IDD = 243,
        IDC_SECONDS = 1374,
    };
    static constexpr int WAIT_SECONDS = 180;
    static constexpr UINT_PTR TIMER_TICK = 1;

    explicit CCountDownDlg(CWnd* pParent);
    static const NDlg::CDlgTemplate& Template();

    int m_nSeconds = WAIT_SECONDS; // seconds left

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // One second less; at 0 the dialog ends as "Wartezeit ignorieren" does.
    void OnTimer(UINT_PTR nIDEvent) override;
};
