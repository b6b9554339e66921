/*
 * Offers eight check boxes that choose which results a printed maintenance protocol keeps, and
 * holds their ticks in m_bResult by position. OK is enabled only while at least one box is ticked.
 * A click on any box runs OnCheck, which reads every box back before deciding.
 */
#include "maintenance/ui/wrtn_print_dlg.h"

#include "platform/ui/dlgdata.h"

#include <algorithm>

const NDlg::CDlgTemplate& CWrtnPrintDlg::Template()
{
    using namespace NDlg;
    static const CDlgTemplate res{
        IDD,
        "Wartungsprotokoll drucken",
        {Group("Ausdruck enthält nur folgende Ergebnisse",
               {Row({Column({Check(IDC_FIRST, "In Ordnung"), Check(IDC_FIRST + 1, "Fehlerhaft"),
                             Check(IDC_FIRST + 2, "Timeout"), Check(IDC_FIRST + 3, "Neu")}),
                     Column({Check(IDC_FIRST + 4, "Wird geprüft"), Check(IDC_FIRST + 5, "Abgebrochen"),
                             Check(IDC_FIRST + 6, "Externer Zugriff-Timeout"),
                             Check(IDC_FIRST + 7, "Prüfungsfehler")})})}),
         Buttons({Push(IDOK, "OK", BS_DEFPUSHBUTTON), Push(IDCANCEL, "Abbrechen")})}};
    return res;
}

CWrtnPrintDlg::CWrtnPrintDlg(CWnd* pParent) : CDialog(Template(), pParent)
{
    // IDC_FIRST + RESULTS - 1 is 1212, so the range covers exactly the eight boxes of the
    // template.
    MapControlRange(BN_CLICKED, IDC_FIRST, IDC_FIRST + RESULTS - 1, &CWrtnPrintDlg::OnCheck);
}

void CWrtnPrintDlg::DoDataExchange(CDataExchange* pDX)
{
    for (int i = 0; i < RESULTS; ++i)
        DDX_Check(pDX, IDC_FIRST + i, m_bResult[i]);
}

BOOL CWrtnPrintDlg::OnInitDialog()
{
    const BOOL bFocus = CDialog::OnInitDialog();
    // Runs the same check once at opening, so OK starts disabled when no box is ticked.
    OnCheck(IDC_FIRST);
    return bFocus;
}

void CWrtnPrintDlg::OnCheck(UINT)
{
    UpdateData(TRUE);
    const bool bAny = std::any_of(std::begin(m_bResult), std::end(m_bResult), [](BOOL b) { return b != FALSE; });
    if (CWnd* pOk = GetDlgItem(IDOK))
        pOk->EnableWindow(bAny ? TRUE : FALSE);
}
