/*
 * Lists the stored maintenance runs in a read-only grid and returns the id of the one picked. The
 * constructor makes the global run manager when there is none, and OnInitDialog fills the grid
 * from it. Each row's data is its run id: a double click or "&Offnen" puts it into m_nRunId and
 * ends with IDOK, while "&Neu" puts NEW_RUN there.
 */
#include "maintenance/ui/wrtn_find_dlg.h"

#include "maintenance/wrtn_mngr.h"
#include "platform/db/daoexception.h"
#include "platform/ui/dlgdata.h"
#include "platform/ui/input.h"

#include <QWidget>

#include <new>

const NDlg::CDlgTemplate& CWrtnFindDlg::Template()
{
    using namespace NDlg;
    // Built on the first call and shared by every instance; "&Neu" starts hidden and disabled, and
    // DoDataExchange then enables it and "&Löschen" from their two flags.
    static const CDlgTemplate res{
        IDD,
        "Wartungsauswahl",
        {Static("gespeicherte Wartungsläufe"),
         Row({Custom(IDC_GRID, "MFCGrid").Chars(60).Lines(12),
              ButtonColumn({Push(IDC_NEW, "&Neu").Hidden().Disabled(), Push(IDC_OPEN, "&Offnen"),
                            Push(IDC_DELETE, "&Löschen"), Stretch(), Push(IDCANCEL, "&Schließen")})})}};
    return res;
}

CWrtnFindDlg::CWrtnFindDlg(CWnd* pParent) : CDialog(Template(), pParent)
{
    if (!g_pWrtnMngr)
        g_pWrtnMngr = new CWrtnMngr();
    MapCommand(IDC_OPEN, &CWrtnFindDlg::OnOpen);
    MapCommand(IDC_NEW, &CWrtnFindDlg::OnNew);
}

CWrtnFindDlg::~CWrtnFindDlg()
{
    delete g_pWrtnMngr;
    g_pWrtnMngr = nullptr;
}

void CWrtnFindDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Grid(pDX, IDC_GRID, m_grid);
    if (CWnd* pNew = GetDlgItem(IDC_NEW))
        pNew->EnableWindow(m_bNewAllowed);
    if (CWnd* pDelete = GetDlgItem(IDC_DELETE))
        pDelete->EnableWindow(m_bDeleteAllowed);
}

BOOL CWrtnFindDlg::OnInitDialog()
{
    CWaitCursor wait;
    CDialog::OnInitDialog();
    try
    {
        // If making the column descriptors runs out of memory, a message is shown and the dialog
        // ends with IDCANCEL.
        m_grid.SetupColumns(GRIDF_READONLY | GRIDF_ASKROWLEAVE | GRIDF_SELECTSORT,
                            {new CGridColumnDesc(COL_NAME, "Name", 0, 0, 0),
                             new CGridColumnDesc(COL_DATUM, "Datum", 0, 0, 0),
                             new CGridColumnDesc(COL_STATUS, "Status", 0, 0, 0), nullptr});
        // One protocol is chosen: the one row shown selected.
        m_grid.Allow({});
    }
    catch (const std::bad_alloc&)
    {
        MessageBox("Nicht genügend Arbeitsspeicher.", "Fehler", MB_OK | MB_ICONERROR);
        EndDialog(IDCANCEL);
        return FALSE;
    }
    try
    {
        // A database error is reported, but the dialog still opens with whatever rows the grid
        // holds.
        g_pWrtnMngr->FillGrid(&m_grid, m_nListMode);
    }
    catch (const CDaoException& e)
    {
        MessageBox("Die Wartungsläufe konnten nicht gelesen werden:\n" + e.GetDescription(), "Fehler",
                   MB_OK | MB_ICONERROR);
    }
    // The window opens as wide as its columns need, so that they share the grid's final width.
    m_grid.AskForColumnsWidth();
    SizeToContents();
    // Name and status as wide as their texts (the status with room to spare), the date takes
    // the rest of the window.
    for (int nCol : {0, int(COL_NAME), int(COL_STATUS)})
        m_grid.FitColumnToText(nCol);
    // The status column gets 40 more than its text needs; the date column is set to zero so that
    // the stretch hands it the room left over.
    m_grid.SetColumnWidth(COL_STATUS, m_grid.GetColumnWidth(COL_STATUS) + 40);
    m_grid.SetColumnWidth(COL_DATUM, 0);
    m_grid.StretchColumnsToWindow();
    m_grid.SetRedraw(TRUE);
    m_grid.SetFocus();
    // Row 0 is the heading, so fewer than two rows means there is no run to open; otherwise the
    // first run row takes the focus and is selected across every column.
    if (m_grid.GetRowCount() < 2)
        EnableOpen(FALSE);
    else
    {
        m_grid.SetFocusCellQuiet(1, 0);
        m_grid.SelectRange(1, 1, 1, m_grid.GetColumnCount() - 1);
    }
    // FALSE because the focus was put on the grid here; TRUE would let the dialog move it.
    return FALSE;
}

void CWrtnFindDlg::EnableOpen(BOOL bEnable)
{
    if (CWnd* pOpen = GetDlgItem(IDC_OPEN))
        pOpen->EnableWindow(bEnable);
}

BOOL CWrtnFindDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pRec = reinterpret_cast<const CGridNotifyRec*>(lParam);
    if (static_cast<int>(wParam) == IDC_GRID && pRec)
    {
        switch (static_cast<int>(pRec->hdr.code))
        {
        case GRIDN_ROWENTERED:
            // A focused row whose data is not positive, such as the heading, leaves "&Offnen"
            // disabled.
            EnableOpen(m_grid.GetFocusRowData() > 0 ? TRUE : FALSE);
            break;
        case GRIDN_DBLCLICK:
            // Only a run row counts, and a row whose id is 0 does not end the dialog; the notice
            // is answered here either way, so the base class never sees it.
            if (pRec->row >= 1 && pRec->row < m_grid.GetRowCount())
            {
                m_nRunId = static_cast<int>(m_grid.GetRowData(pRec->row));
                if (m_nRunId != 0)
                    EndDialog(IDOK);
            }
            if (pResult)
                *pResult = 0;
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CWrtnFindDlg::OnOpen()
{
    const int nRow = m_grid.GetFocusRow();
    if (nRow <= 0)
        return;
    m_nRunId = static_cast<int>(m_grid.GetRowData(nRow));
    EndDialog(IDOK);
}

void CWrtnFindDlg::OnNew()
{
    m_nRunId = NEW_RUN;
    EndDialog(IDOK);
}

void CWrtnFindDlg::OnOK()
{
}
