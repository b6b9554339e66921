/*
 * Lists maintenance groups in a read-only grid and offers to choose one, create one or delete one.
 * OnInitDialog builds a CDataRecFilter over the grid, using one of two queries chosen by the mode,
 * and every edit of the filter text re-applies it. Every way out ends with IDOK, so callers must
 * read m_nGrpId and m_selected: OnOK and a double-click go through EndWith, while OnNew stores a
 * found or new group id. The global g_pWrtnGrpMngr is shared state: the constructor creates it if
 * absent, OnNew and OnDelete use it, and the destructor deletes it.
 */
#include "maintenance/ui/wrtn_grp_search_dlg.h"

#include "editors/ask_flags.h"
#include "editors/ui/confirm_boxes.h"
#include "maintenance/wrtn_grp_mngr.h"
#include "platform/db/daoexception.h"
#include "platform/ui/dlgdata.h"

// Built once as a function-local static and shared by every instance; the constructor hands it to
// CDialog.
const NDlg::CDlgTemplate& CWrtnGrpSearchDlg::Template()
{
    using namespace NDlg;
    static const CDlgTemplate res{
        IDD,
        "Wartungsgruppe auswählen",
        {Field("Filter", Edit(IDC_FILTER, ES_AUTOHSCROLL).Chars(30)),
         Row({Custom(IDC_GRID, "MFCGrid").Chars(40).Lines(14),
              ButtonColumn({Push(IDOK, "&Auswählen", BS_DEFPUSHBUTTON), Push(IDC_NEW, "&Neu"),
                            Push(IDC_DELETE, "&Löschen"), Stretch(), Push(IDCANCEL, "&Schließen")})})}};
    return res;
}

CWrtnGrpSearchDlg::CWrtnGrpSearchDlg(CWnd* pParent, int nMode) : CDialog(Template(), pParent), m_nMode(nMode)
{
    if (!g_pWrtnGrpMngr)
        g_pWrtnGrpMngr = new CWrtnGrpMngr(&m_card);
    MapCommand(IDC_NEW, &CWrtnGrpSearchDlg::OnNew);
    MapCommand(IDC_DELETE, &CWrtnGrpSearchDlg::OnDelete);
    MapControl(EN_CHANGE, IDC_FILTER, &CWrtnGrpSearchDlg::OnFilterChange);
}

CWrtnGrpSearchDlg::~CWrtnGrpSearchDlg()
{
    m_pFilter.reset();
    delete g_pWrtnGrpMngr;
    g_pWrtnGrpMngr = nullptr;
}

void CWrtnGrpSearchDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Grid(pDX, IDC_GRID, m_grid);
    DDX_Text(pDX, IDC_FILTER, m_strFilter);
}

BOOL CWrtnGrpSearchDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_grid.SetupColumns(GRIDF_READONLY | GRIDF_ASKROWLEAVE | GRIDF_SELECTSORT,
                        {new CGridColumnDesc(COL_NAME, "Bezeichnung", 0, 100, 0), nullptr});
    // Several groups are taken only into a template; otherwise one is chosen or deleted, the
    // one row shown selected.
    m_grid.Allow({.bSeveralRows = (m_nMode & WGSF_FREEONLY) != 0});
    // Both queries return id and name sorted case-insensitively; with WGSF_FREEONLY only rows with
    // wg_WtId = 0 are read.
    m_pFilter = std::make_unique<CDataRecFilter>(
        &m_grid, COL_NAME,
        (m_nMode & WGSF_FREEONLY)
            ? "SELECT wg_Id,wg_Kn FROM wgF_WrtnGrp WHERE wg_WtId = 0 ORDER BY wg_Kn COLLATE TVX_NOCASE"
            : "SELECT wg_Id,wg_Kn FROM wgF_WrtnGrp ORDER BY wg_Kn COLLATE TVX_NOCASE");
    try
    {
        m_pFilter->Build();
    }
    catch (const CDaoException& e)
    {
        // Without the index the dialog stays empty.
        ShowDbError(e.GetDescription());
        UpdateControls();
        return TRUE;
    }
    // "*" shows every group when the dialog opens.
    ApplyFilter("*");
    UpdateControls();
    return TRUE;
}

void CWrtnGrpSearchDlg::ApplyFilter(const char* pszFilter)
{
    if (!m_pFilter)
        return;
    m_pFilter->Apply(pszFilter);
    // Row 0 is not a group, so more than one row means at least one match. Focus moves to the
    // first match so Enter picks it; with no match New becomes the default button. IDC_NEW is left
    // as UpdateControls set it.
    if (m_grid.GetRowCount() > 1)
    {
        m_grid.SetFocusCell(1, COL_NAME);
        SetDefID(IDOK);
        Enable(IDOK, TRUE);
        Enable(IDC_DELETE, (m_nMode & WGSF_DELETE) ? TRUE : FALSE);
    }
    else
    {
        SetDefID(IDC_NEW);
        Enable(IDOK, FALSE);
        Enable(IDC_DELETE, FALSE);
    }
}

BOOL CWrtnGrpSearchDlg::HasFocusRow() const
{
    const int nRow = m_grid.GetFocusRow();
    // With 3 rows (row 0 plus two groups), focus rows 1 and 2 count; 0, -1 or 3 do not.
    return nRow > 0 && nRow < m_grid.GetRowCount() ? TRUE : FALSE;
}

void CWrtnGrpSearchDlg::UpdateControls()
{
    const BOOL bRow = HasFocusRow();
    Enable(IDC_NEW, (m_nMode & WGSF_NEW) ? TRUE : FALSE);
    Enable(IDC_DELETE, bRow && (m_nMode & WGSF_DELETE) ? TRUE : FALSE);
    Enable(IDOK, bRow);
    // The filter edit stays disabled when Build failed (no filter) or the filter reports itself
    // empty.
    Enable(IDC_FILTER, m_pFilter && !m_pFilter->IsEmpty() ? TRUE : FALSE);
    SetDefID(bRow ? IDOK : IDC_NEW);
    UpdateData(FALSE);
}

void CWrtnGrpSearchDlg::Enable(int nID, BOOL bEnable)
{
    if (CWnd* pItem = GetDlgItem(nID))
        pItem->EnableWindow(bEnable);
}

void CWrtnGrpSearchDlg::OnFilterChange()
{
    // Reads the edit text into m_strFilter first; without it the previous text would be applied.
    UpdateData(TRUE);
    ApplyFilter(m_strFilter);
}

BOOL CWrtnGrpSearchDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pRec = reinterpret_cast<const CGridNotifyRec*>(lParam);
    // Only grid notifications with a record are handled. A double-click on a row without a
    // positive id is swallowed without closing. Any other grid notification refreshes the buttons,
    // then default handling runs.
    if (static_cast<int>(wParam) == IDC_GRID && pRec)
    {
        if (static_cast<int>(pRec->hdr.code) == GRIDN_DBLCLICK)
        {
            const int nId = static_cast<int>(m_grid.GetFocusRowData());
            if (nId > 0)
                EndWith(nId);
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
        UpdateControls();
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CWrtnGrpSearchDlg::OnOK()
{
    // Without a focus row the result is 0, but the dialog still closes and m_selected is still
    // filled.
    EndWith(HasFocusRow() ? static_cast<int>(m_grid.GetFocusRowData()) : 0);
}

void CWrtnGrpSearchDlg::EndWith(int nGrpId)
{
    m_nGrpId = nGrpId;
    m_selected.clear();
    // Selected rows are gathered whatever nGrpId is, so with several rows allowed the caller gets
    // every selected group.
    for (const int nRow : m_grid.GetSelectedRows())
        m_selected.emplace_back(static_cast<int>(m_grid.GetRowData(nRow)), m_grid.GetCellTextById(nRow, COL_NAME));
    EndDialog(IDOK);
}

void CWrtnGrpSearchDlg::OnNew()
{
    int nId = 0;
    try
    {
        // An existing blank group is reused; otherwise a card is made and closed. A refusal or a
        // database error leaves 0, yet the dialog still closes with IDOK.
        if (!g_pWrtnGrpMngr->FindBlank(&nId))
        {
            nId = 0;
            if (g_pWrtnGrpMngr->OnMakeCard(nullptr, &nId))
                g_pWrtnGrpMngr->OnCloseCard();
            else
                nId = 0;
        }
    }
    catch (const CDaoException& e)
    {
        ShowDbError(e.GetDescription());
        nId = 0;
    }
    m_nGrpId = nId;
    m_selected.clear();
    EndDialog(IDOK);
}

void CWrtnGrpSearchDlg::OnDelete()
{
    // Mode and focus row are checked again here rather than trusting the button state.
    if (!(m_nMode & WGSF_DELETE) || !HasFocusRow())
        return;
    const int nRow = m_grid.GetFocusRow();
    const int nId = static_cast<int>(m_grid.GetRowData(nRow));
    // The group goes with all its links and frees its dampers: ask as the group editor does.
    if (nId == 0 || !NAsk::ConfirmDelete(NAsk::eDeleteVrkn, "Möchten Sie die Wartungsgruppe wirklich löschen ?", this))
        return;
    try
    {
        // If taking or deleting the card returns false, the grid is left unchanged.
        if (!g_pWrtnGrpMngr->OnTakeCard(nId) || !g_pWrtnGrpMngr->OnDeleteCard())
            return;
    }
    catch (const CDaoException& e)
    {
        ShowDbError(e.GetDescription());
        return;
    }
    // The row is removed locally, then the filter is rebuilt from the database. A failed rebuild
    // is reported, but the buttons are still updated.
    m_grid.DeleteRow(nRow);
    m_grid.Invalidate();
    try
    {
        m_pFilter->Rebuild();
    }
    catch (const CDaoException& e)
    {
        ShowDbError(e.GetDescription());
    }
    UpdateControls();
}

void CWrtnGrpSearchDlg::ShowDbError(const CString& strError)
{
    MessageBox("Die Wartungsgruppen konnten nicht gelesen oder geändert werden:\n" + strError, "Fehler",
               MB_OK | MB_ICONERROR);
}
