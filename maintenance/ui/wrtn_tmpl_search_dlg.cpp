/*
 * Lists the maintenance templates by name and description in a grid fed by a CDataRecFilter, and
 * narrows the list as the filter text changes. On IDOK, m_nTmplId holds the chosen template's id,
 * or 0 for a new one. UpdateControls re-evaluates the buttons from the focus row and the WTSF_
 * mode bits after each filter change, grid notification and deletion. Deleting goes through the
 * global template manager, which is created here only when none exists and is deleted with the
 * dialog.
 */
#include "maintenance/ui/wrtn_tmpl_search_dlg.h"

#include "editors/ask_flags.h"
#include "editors/ui/confirm_boxes.h"
#include "maintenance/wrtn_tmpl_mngr.h"
#include "platform/db/daoexception.h"
#include "platform/ui/dlgdata.h"

#include <QWidget>

const NDlg::CDlgTemplate& CWrtnTmplSearchDlg::Template()
{
    using namespace NDlg;
    static const CDlgTemplate res{
        IDD,
        "Wartungsvorlage auswählen",
        {Field("Filter", Edit(IDC_FILTER, ES_AUTOHSCROLL).Chars(30)),
         Row({Custom(IDC_GRID, "MFCGrid").Chars(60).Lines(14),
              ButtonColumn({Push(IDC_NEW, "&Neu"), Push(IDOK, "&Auswählen", BS_DEFPUSHBUTTON),
                            Push(IDC_DELETE, "&Löschen"), Stretch(), Push(IDCANCEL, "&Schließen")})})}};
    return res;
}

CWrtnTmplSearchDlg::CWrtnTmplSearchDlg(CWnd* pParent, int nMode) : CDialog(Template(), pParent), m_nMode(nMode)
{
    if (!g_pWrtnTmplMngr)
        g_pWrtnTmplMngr = new CWrtnTmplMngr(&m_card);
    MapCommand(IDC_NEW, &CWrtnTmplSearchDlg::OnNew);
    MapCommand(IDC_DELETE, &CWrtnTmplSearchDlg::OnDelete);
    MapControl(EN_CHANGE, IDC_FILTER, &CWrtnTmplSearchDlg::OnFilterChange);
}

CWrtnTmplSearchDlg::~CWrtnTmplSearchDlg()
{
    m_pFilter.reset();
    delete g_pWrtnTmplMngr;
    g_pWrtnTmplMngr = nullptr;
}

void CWrtnTmplSearchDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Grid(pDX, IDC_GRID, m_grid);
    DDX_Text(pDX, IDC_FILTER, m_strFilter);
}

BOOL CWrtnTmplSearchDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_grid.SetupColumns(GRIDF_READONLY | GRIDF_ASKROWLEAVE | GRIDF_SELECTSORT,
                        {new CGridColumnDesc(COL_NAME, "Bezeichnung", 0, 100, 0),
                         new CGridColumnDesc(COL_DESCR, "Beschreibung", 0, 0, 0), nullptr});
    // One template is chosen or deleted: the one row shown selected.
    m_grid.Allow({});
    // The query orders the rows by name without regard to case.
    m_pFilter = std::make_unique<CDataRecFilter>(
        &m_grid, COL_NAME, COL_DESCR,
        "SELECT wt_Id, wt_Kn, wt_Descriptor FROM wtF_WrtnTmpl ORDER BY wt_Kn COLLATE TVX_NOCASE");
    try
    {
        m_pFilter->Build();
    }
    catch (const CDaoException& e)
    {
        // Without its list the dialog does not open.
        ShowDbError(e.GetDescription());
        EndDialog(IDCANCEL);
        return FALSE;
    }
    // The pattern "*" matches every template, so the grid starts full.
    ApplyFilter("*");
    // The window opens as wide as its columns need; they share its room.
    m_grid.AskForColumnsWidth();
    SizeToContents();
    UpdateControls();
    return TRUE;
}

void CWrtnTmplSearchDlg::ApplyFilter(const char* pszFilter)
{
    if (!m_pFilter)
        return;
    m_pFilter->Apply(pszFilter);
    // Row 0 is the header, so the focus moves to the first data row only when the filter left at
    // least one match.
    if (m_grid.GetRowCount() > 1)
        m_grid.SetFocusCell(1, COL_NAME);
}

BOOL CWrtnTmplSearchDlg::HasFocusRow() const
{
    const int nRow = m_grid.GetFocusRow();
    // Valid focus rows run from 1 to GetRowCount() - 1; an empty list or the header row gives
    // FALSE.
    return nRow > 0 && nRow < m_grid.GetRowCount() ? TRUE : FALSE;
}

void CWrtnTmplSearchDlg::UpdateControls()
{
    const BOOL bRow = HasFocusRow();
    // Mode 3 sets both bits. Mode 4 has neither bit 1 nor bit 2, so "&Neu" and "&Löschen" stay
    // disabled and only choosing is possible.
    Enable(IDC_NEW, (m_nMode & WTSF_NEW) ? TRUE : FALSE);
    Enable(IDC_DELETE, bRow && (m_nMode & WTSF_DELETE) ? TRUE : FALSE);
    Enable(IDOK, bRow);
    Enable(IDC_FILTER, m_pFilter && !m_pFilter->IsEmpty() ? TRUE : FALSE);
    // Enter picks the focus row when there is one and otherwise acts as "&Neu".
    SetDefID(bRow ? IDOK : IDC_NEW);
}

void CWrtnTmplSearchDlg::Enable(int nID, BOOL bEnable)
{
    if (CWnd* pItem = GetDlgItem(nID))
        pItem->EnableWindow(bEnable);
}

void CWrtnTmplSearchDlg::OnFilterChange()
{
    UpdateData(TRUE);
    ApplyFilter(m_strFilter);
    UpdateControls();
}

BOOL CWrtnTmplSearchDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pRec = reinterpret_cast<const CGridNotifyRec*>(lParam);
    if (static_cast<int>(wParam) == IDC_GRID && pRec)
    {
        // A double click on a data row chooses it; the notification is then reported as handled
        // and not passed to the base class.
        if (static_cast<int>(pRec->hdr.code) == GRIDN_DBLCLICK)
        {
            if (HasFocusRow())
                OnOK();
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
        // Any other notification from the grid may change which buttons apply, so they are
        // re-evaluated before the base class handles it.
        UpdateControls();
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CWrtnTmplSearchDlg::OnOK()
{
    if (!HasFocusRow())
        return;
    m_nTmplId = static_cast<int>(m_grid.GetFocusRowData());
    EndDialog(IDOK);
}

void CWrtnTmplSearchDlg::OnNew()
{
    if (!(m_nMode & WTSF_NEW))
        return;
    m_nTmplId = 0;
    EndDialog(IDOK);
}

void CWrtnTmplSearchDlg::OnDelete()
{
    if (!(m_nMode & WTSF_DELETE) || !HasFocusRow())
        return;
    const int nRow = m_grid.GetFocusRow();
    const int nId = static_cast<int>(m_grid.GetRowData(nRow));
    if (nId == 0 || !NAsk::ConfirmDelete(NAsk::eDeleteWrtn, "Möchten Sie die Wartungsvorlage wirklich löschen ?", this))
        return;
    try
    {
        // The manager's card is closed before and after, so the manager holds no open card whether
        // the delete succeeds, fails or throws.
        g_pWrtnTmplMngr->OnCloseCard();
        const BOOL bDeleted = g_pWrtnTmplMngr->OnTakeCard(nId) && g_pWrtnTmplMngr->OnDeleteCard();
        g_pWrtnTmplMngr->OnCloseCard();
        // A delete that fails without an exception leaves the row in place and shows no message.
        if (!bDeleted)
            return;
    }
    catch (const CDaoException& e)
    {
        g_pWrtnTmplMngr->OnCloseCard();
        ShowDbError(e.GetDescription());
        return;
    }
    // The row is removed from the grid before the filter is rebuilt; a rebuild error is only
    // reported and the row stays removed.
    m_grid.DeleteRow(nRow);
    try
    {
        m_pFilter->Rebuild();
    }
    catch (const CDaoException& e)
    {
        ShowDbError(e.GetDescription());
    }
    m_grid.Invalidate();
    UpdateControls();
}

void CWrtnTmplSearchDlg::ShowDbError(const CString& strError)
{
    MessageBox("Die Wartungsvorlagen konnten nicht gelesen oder geändert werden:\n" + strError, "Fehler",
               MB_OK | MB_ICONERROR);
}
