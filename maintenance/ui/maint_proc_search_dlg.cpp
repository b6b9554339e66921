/*
 * Lists the maintenance runs that the run manager fills into a read-only grid and narrows them by
 * a name filter. It returns either a chosen run id or, for a new run, 0 and a template id picked
 * in a second dialog. Each row's data is its run id, so choosing, double-clicking and deleting all
 * read a row's id rather than its text. OnInitDialog builds the columns and the filter index
 * before Fill runs. After a delete, Fill runs again so the grid and the index stay in step, and
 * then the optional m_onRunsChanged callback is called.
 */
#include "maintenance/ui/maint_proc_search_dlg.h"

#include "editors/ask_flags.h"
#include "editors/ui/confirm_boxes.h"
#include "maintenance/ui/wrtn_tmpl_search_dlg.h"
#include "maintenance/wrtn_mngr.h"
#include "platform/db/daodatabase.h"
#include "platform/db/daoexception.h"
#include "platform/ui/dlgdata.h"
#include "platform/ui/input.h"

#include <QWidget>

const NDlg::CDlgTemplate& CMaintProcSearchDlg::Template()
{
    using namespace NDlg;
    static const CDlgTemplate res{
        IDD,
        "Wartungslauf auswählen",
        {Field("Filter", Edit(IDC_FILTER, ES_AUTOHSCROLL).Chars(30)),
         Row({Custom(IDC_GRID, "MFCGrid").Chars(80).Lines(16),
              ButtonColumn({Push(IDOK, "&Auswählen", BS_DEFPUSHBUTTON), Push(IDC_NEW, "&Neu"),
                            Push(IDC_DELETE, "&Löschen"), Stretch(), Push(IDCANCEL, "&Schließen")})})}};
    return res;
}

CMaintProcSearchDlg::CMaintProcSearchDlg(CWnd* pParent) : CDialog(Template(), pParent)
{
    // The dialog uses the global run manager. The destructor deletes it whichever code made it, so
    // a manager that existed before the dialog does not outlive it.
    if (!g_pWrtnMngr)
        g_pWrtnMngr = new CWrtnMngr();
    MapCommand(IDC_NEW, &CMaintProcSearchDlg::OnNew);
    MapCommand(IDC_DELETE, &CMaintProcSearchDlg::OnDelete);
    MapControl(EN_CHANGE, IDC_FILTER, &CMaintProcSearchDlg::OnFilterChange);
}

CMaintProcSearchDlg::~CMaintProcSearchDlg()
{
    m_pFilter.reset();
    delete g_pWrtnMngr;
    g_pWrtnMngr = nullptr;
}

void CMaintProcSearchDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Grid(pDX, IDC_GRID, m_grid);
    DDX_Text(pDX, IDC_FILTER, m_strFilter);
}

BOOL CMaintProcSearchDlg::OnInitDialog()
{
    CWaitCursor wait;
    CDialog::OnInitDialog();
    m_grid.SetupColumns(GRIDF_READONLY | GRIDF_ASKROWLEAVE | GRIDF_SELECTSORT,
                        {new CGridColumnDesc(COL_NAME, "Bezeichnung", 0, 0, GRIDCOL_READONLY),
                         new CGridColumnDesc(COL_DATUM, "Datum", 0, 0, GRIDCOL_READONLY),
                         new CGridColumnDesc(COL_STATUS, "Status", 0, 0, GRIDCOL_READONLY),
                         new CGridColumnDesc(COL_AUTO, "autom. Start", 0, 0, GRIDCOL_READONLY), nullptr});
    // One run is chosen or deleted: the one row shown selected.
    m_grid.Allow({});
    // The index holds the grid's own rows.
    m_pFilter = std::make_unique<CDataRecFilter>(&m_grid, COL_NAME, dbText, COL_DATUM, dbDate, COL_STATUS, dbLong,
                                                 COL_AUTO, dbBoolean);
    Fill();
    // The window opens as wide as its columns need; they share its room.
    m_grid.AskForColumnsWidth();
    SizeToContents();
    return TRUE;
}

void CMaintProcSearchDlg::Fill()
{
    // Row 0 is the heading row: a count of 1 clears every run row before FillGrid adds the runs.
    m_grid.SetRowCount(1);
    try
    {
        g_pWrtnMngr->FillGrid(&m_grid, 1);
        // The filter index is rebuilt from the rows just filled. On a database error, neither the
        // filter nor the buttons are refreshed.
        m_pFilter->Build();
    }
    catch (const CDaoException& e)
    {
        ShowDbError(e.GetDescription());
        return;
    }
    // An empty filter text matches every row through "*".
    ApplyFilter(m_strFilter.IsEmpty() ? "*" : m_strFilter.GetString());
    UpdateButtons();
}

void CMaintProcSearchDlg::ApplyFilter(const char* pszFilter)
{
    if (!m_pFilter)
        return;
    m_pFilter->Apply(pszFilter);
    // Each column as wide as its texts, the room left shared out.
    m_grid.FitAllColumnsToText();
    m_grid.StretchColumnsToWindow();
    // Fewer than two rows means only the heading is left. There is then no run to choose or
    // delete, so Enter makes a new one.
    if (m_grid.GetRowCount() < 2)
    {
        SetDefID(IDC_NEW);
        Enable(IDOK, FALSE);
        Enable(IDC_DELETE, FALSE);
        return;
    }
    SetDefID(IDOK);
    m_grid.SetFocusCell(1, COL_NAME);
    Enable(IDOK, TRUE);
    Enable(IDC_DELETE, TRUE);
}

void CMaintProcSearchDlg::UpdateButtons()
{
    Enable(IDC_NEW, TRUE);
    // The focus row's data is its run id. 0 or less means no run is focused, so only "&Neu" stays
    // usable. The filter edit is enabled only while the index holds rows.
    const int nId = static_cast<int>(m_grid.GetFocusRowData());
    Enable(IDC_DELETE, nId > 0 ? TRUE : FALSE);
    Enable(IDOK, nId > 0 ? TRUE : FALSE);
    Enable(IDC_FILTER, m_pFilter && !m_pFilter->IsEmpty() ? TRUE : FALSE);
    SetDefID(nId > 0 ? IDOK : IDC_NEW);
}

void CMaintProcSearchDlg::Enable(int nID, BOOL bEnable)
{
    if (CWnd* pItem = GetDlgItem(nID))
        pItem->EnableWindow(bEnable);
}

void CMaintProcSearchDlg::OnFilterChange()
{
    UpdateData(TRUE);
    ApplyFilter(m_strFilter);
}

BOOL CMaintProcSearchDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pRec = reinterpret_cast<const CGridNotifyRec*>(lParam);
    // A double click on a row that holds a run ends the dialog at once. Any other grid notice goes
    // to the base first and then refreshes the buttons, since the focus row may have moved.
    if (static_cast<int>(wParam) == IDC_GRID && pRec)
    {
        if (static_cast<int>(pRec->hdr.code) == GRIDN_DBLCLICK && pRec->row >= 1 && pRec->row < m_grid.GetRowCount() &&
            static_cast<int>(m_grid.GetRowData(pRec->row)) > 0)
        {
            m_nRunId = static_cast<int>(m_grid.GetRowData(pRec->row));
            EndDialog(IDOK);
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
        const BOOL bResult = CDialog::OnNotify(wParam, lParam, pResult);
        UpdateButtons();
        return bResult;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CMaintProcSearchDlg::OnOK()
{
    // A focus row without a run leaves the dialog open.
    m_nRunId = static_cast<int>(m_grid.GetFocusRowData());
    if (m_nRunId != 0)
        EndDialog(IDOK);
}

void CMaintProcSearchDlg::OnNew()
{
    m_nRunId = 0;
    m_nTmplId = 0;
    int nTmplId = 0;
    {
        // The template dialog is scoped so that it is gone before this dialog ends. A cancel, or
        // template 0, leaves both ids at 0 and this dialog open.
        CWrtnTmplSearchDlg dlg(this, 4);
        if (dlg.DoModal() != IDOK)
            return;
        nTmplId = dlg.m_nTmplId;
    }
    if (nTmplId == 0)
        return;
    m_nTmplId = nTmplId;
    EndDialog(IDOK);
}

void CMaintProcSearchDlg::OnDelete()
{
    const int nId = static_cast<int>(m_grid.GetFocusRowData());
    if (nId <= 0 || !NAsk::ConfirmDelete(NAsk::eDeleteWrtn, "Möchten Sie den Wartungslauf wirklich löschen ?", this))
        return;
    try
    {
        // The card is deleted only after it was taken. It is closed on every path, also when a
        // CDaoException is thrown, so the manager keeps no open card.
        const BOOL bDeleted = g_pWrtnMngr->OnTakeCard(nId) && g_pWrtnMngr->OnDeleteCard();
        g_pWrtnMngr->OnCloseCard();
        if (!bDeleted)
            return;
    }
    catch (const CDaoException& e)
    {
        g_pWrtnMngr->OnCloseCard();
        ShowDbError(e.GetDescription());
        return;
    }
    Fill();
    if (m_onRunsChanged)
        m_onRunsChanged();
}

void CMaintProcSearchDlg::ShowDbError(const CString& strError)
{
    MessageBox("Die Wartungsläufe konnten nicht gelesen oder geändert werden:\n" + strError, "Fehler",
               MB_OK | MB_ICONERROR);
}
