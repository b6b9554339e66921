/*
 * Counts down from WAIT_SECONDS in a read-only edit, one tick per second from a timer started in
 * OnInitDialog. The tick that reaches zero kills the timer and ends the dialog with IDOK, the same
 * result as its only button.
 */
#include "maintenance/ui/count_down_dlg.h"

#include "platform/ui/dlgdata.h"

const NDlg::CDlgTemplate& CCountDownDlg::Template()
{
    using namespace NDlg;
    static const CDlgTemplate res{
        IDD,
        "Wartungsabbruch",
        {Static("Anfangszustand der Klappen wird wiederhergestellt."),
         Row({Stretch(), Static("Noch"), Edit(IDC_SECONDS, ES_READONLY | ES_NUMBER | ES_RIGHT).Chars(5),
              Static("Sekunden"), Stretch()}),
         Buttons({Push(IDOK, "Wartezeit ignorieren", BS_DEFPUSHBUTTON)})}};
    return res;
}

CCountDownDlg::CCountDownDlg(CWnd* pParent) : CDialog(Template(), pParent)
{
}

void CCountDownDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_SECONDS, m_nSeconds);
}

BOOL CCountDownDlg::OnInitDialog()
{
    m_nSeconds = WAIT_SECONDS;
    CDialog::OnInitDialog();
    SetTimer(TIMER_TICK, 1000);
    return TRUE;
}

void CCountDownDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != TIMER_TICK)
        return CDialog::OnTimer(nIDEvent);
    // E.g. from 180, the 180th tick shows 0, stops the timer and ends the dialog.
    --m_nSeconds;
    UpdateData(FALSE);
    if (m_nSeconds > 0)
        return;
    KillTimer(TIMER_TICK);
    EndDialog(IDOK);
}
