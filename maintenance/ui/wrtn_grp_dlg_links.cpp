// The right half of the group dialog: the group's links in their list, the link in the current
// row in the output and condition grids of the link editor, the free outputs and the inputs as
// filtered pick lists.
#include "editors/ask_flags.h"
#include "editors/ui/confirm_boxes.h"
#include "framework/excp.h"
#include "framework/values.h"
#include "maintenance/ui/wrtn_grp_dlg.h"
#include "maintenance/wrtn_grp_mngr.h"
#include "maintenance/wrtn_grp_vk_mngr.h"
#include "platform/db/daoexception.h"
#include "platform/ui/dlgdata.h"
#include "platform/ui/input.h"

#include <algorithm>
#include <tuple>

namespace
{

// Column widths in pixels: WIDTH_DISABLED is given to the link list's "Sperren" column, and
// WIDTH_NOT is passed to SetupOutColumns for the output grid.
constexpr int WIDTH_DISABLED = 60;
constexpr int WIDTH_NOT = 40;

// The message of the check before storing a group link.
const char* LinkCheckText(int nCheck)
{
    // SaveLink shows this text when it refuses to store a link. eWgvCheckUnsetMarker is handled
    // there with its own text. Every other code without a case here, including unknown ones, gets
    // the generic "Falsche Daten" text.
    switch (nCheck)
    {
    case eWgvCheckNoOutput:
        return "Verknüpfung ohne Ausgang.\r\n\nSpeichern nicht möglich.";
    case eWgvCheckNameUsed:
        return "Verknüpfung bereits vorhanden.\r\n\nSpeichern nicht möglich.";
    case eWgvCheckOrderUsed:
        return "Die Reihenfolge-Nummer wurde bereits vergeben.\r\n\nSpeichern nicht möglich.";
    case eWgvCheckOrderInvalid:
        return "Die Reihenfolge-Nummer ist ungültig.\r\n\nSpeichern nicht möglich.";
    case eWgvCheckNoName:
        return "Die Bezeichnung ist leer.\r\n\nSpeichern nicht möglich.";
    default:
        return "Falsche Daten.\r\n\nSpeichern nicht möglich.";
    }
}

// Returns the group-link manager's current card. OnTakeCard, OnModifyCard and OnMakeCard work on
// that card, so the dialog copies a loaded link out of it with "m_link = MngrCard()". Callers
// reach it only while g_pWrtnGrpVkMngr exists.
CWrtnGrpVkCard& MngrCard()
{
    CWrtnGrpVkCard* pCard = nullptr;
    g_pWrtnGrpVkMngr->GetCard(&pCard);
    return *pCard;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Initialisation

bool CWrtnGrpDlg::SetupLinkGrids()
{
    // Row 0 of every grid is the heading, and links start at row 1. The name cell also holds the
    // link's kind as its extra value, which RowKind reads back. GRIDF_ASKROWLEAVE goes with the
    // GRIDN_ROWLEAVEQUERY handling in OnLinksNotify, where LeaveLink may keep the focus on a
    // changed link.
    m_grLinks.SetupColumns(GRIDF_ASKROWLEAVE | GRIDF_SELECTSORT,
                           {new CGridColumnDesc(COL_LINK_NAME, "Name", MAX_LINK_NAME, 0, 0),
                            new CGridColumnDesc(COL_LINK_DISABLED, "Sperren", 0, WIDTH_DISABLED, GRIDCOL_CHOICES,
                                                NLib::CYesNoStr::GetOptions().release()),
                            nullptr});
    // A link is added at the end of the list (as by "Neue &Verknüpfung"); the Delete key on a
    // link's row asks as "Verkn. L&öschen" does, which deletes the one link shown selected.
    m_grLinks.Allow({.bNewRows = true, .nDeleteKey = IDC_DELETE_LINK});
    // The output and condition grids use the link editor's own column setups. Only the titles
    // differ from that editor.
    m_grOuts.SetupOutColumns("verwendete Ausgänge", WIDTH_NOT);
    m_grCond.SetupCondColumns("Eingänge");
    // Both pick lists get the same setup: one read-only, elided column with the data point text,
    // whole-row selection and several selected rows. Each row's data is the record id.
    for (auto [pGrid, nGuiId, pszTitle] : {std::tuple<CGrid*, int, const char*>{&m_grFree, COL_FREE, "Datenpunkt"},
                                           {&m_grInputs, COL_INPUT, "Datenpunkt-Kennung"}})
    {
        // "OK" and a double click take every row shown selected.
        pGrid->SetupColumns(GRIDF_READONLY | GRIDF_ROWSELECT | GRIDF_SELECTSORT,
                            {new CGridColumnDesc(nGuiId, pszTitle, 0, 0, GRIDCOL_READONLY | GRIDCOL_ELIDE), nullptr});
        pGrid->Allow({.bSeveralRows = true});
        pGrid->KeepHeadingsInView();
    }
    // Layout runs only after all columns exist. The link list is redrawn again from here on.
    m_grLinks.StretchColumnsToWindow();
    m_grLinks.SetRedraw(TRUE);
    m_grOuts.LayoutOutColumns();
    m_grCond.LayoutCondColumns();
    return true;
}

// The steps run in order: clear the edited link, reduce the list to its heading row, then fill.
// This way nothing of the previous group's link survives a failed read.
void CWrtnGrpDlg::LoadLinks()
{
    const int nGroupId = m_group.m_nId;
    m_grLinks.SetRecordRow(0);
    m_link.Reset(eWgvKindNone);
    m_grLinks.SetRowCount(1);
    SetLinkModified(FALSE);
    try
    {
        // Sets still open from an earlier read are closed before the manager fills the grid or
        // builds the filters.
        g_pWrtnGrpVkMngr->CloseSets(TRUE);
        // A group not stored yet has no links; its standard links come with its record.
        if (nGroupId != 0)
            g_pWrtnGrpVkMngr->FillGrid(&m_grLinks, eWgvKindLink, nGroupId);
        // The free outputs depend on the group's id because the query leaves out what its links
        // already drive. The inputs list does not depend on the group.
        m_pOutsFilter =
            std::make_unique<CDataRecFilter>(&m_grFree, COL_FREE, CWrtnGrpVkMngr::GetFreeOutputsSql(nGroupId));
        m_pInputsFilter = std::make_unique<CDataRecFilter>(&m_grInputs, COL_INPUT, CWrtnGrpVkMngr::GetUsedIosSql());
        m_pOutsFilter->Build();
        m_pInputsFilter->Build();
        // The constants TRUE and FALSE join the inputs under the negative ids ID_TRUE and
        // ID_FALSE. Their ids cannot clash with record ids, and they can be picked as operands
        // like any input.
        m_pInputsFilter->AddRecord(ID_TRUE, NVrknCond::c_szTrue, FALSE);
        m_pInputsFilter->AddRecord(ID_FALSE, NVrknCond::c_szFalse, FALSE);
    }
    catch (const CDaoException& e)
    {
        // After a read error the dialog goes on with whatever was filled. The filter calls below
        // skip a filter that was never made.
        MessageBox("Die Verknüpfungen der Wartungsgruppe konnten nicht gelesen werden:\n" + e.GetDescription(),
                   "Fehler", MB_OK | MB_ICONERROR);
    }
    m_grLinks.StretchColumnsToWindow();
    // An empty filter box shows every row as "*".
    ApplyOutsFilter(m_strOutsFilter.IsEmpty() ? "*" : m_strOutsFilter.GetString());
    ApplyInputsFilter(m_strInputsFilter.IsEmpty() ? "*" : m_strInputsFilter.GetString());

    // The link grids stay disabled until a link row is entered. The link list is enabled only when
    // it has at least one link (row count above 1). "Neue Verknüpfung" is enabled only for a
    // stored group.
    EnableLinkGrids(FALSE);
    const BOOL bLinks = m_grLinks.GetRowCount() > 1 ? TRUE : FALSE;
    m_grLinks.EnableWindow(bLinks);
    Enable(IDC_NEW_LINK, nGroupId != 0 ? TRUE : FALSE);
    if (bLinks)
    {
        // Entering row 1 loads its link.
        m_grLinks.GoToCell(1, COL_LINK_NAME);
        // The grids are enabled when row 1 really became the edited row.
        if (CurLinkRow() == 1)
            EnableLinkGrids(TRUE);
    }
    // Shows the edited link, or leaves both grids empty when no row is being edited.
    SetLinkGuiData();
    UpdateLinkButtons();
}

void CWrtnGrpDlg::EnableLinkGrids(BOOL bEnable)
{
    m_grOuts.EnableWindow(bEnable);
    m_grCond.EnableWindow(bEnable);
}

// ---------------------------------------------------------------------------------------------
// The pick lists

void CWrtnGrpDlg::ApplyOutsFilter(const char* pszFilter)
{
    // A missing filter is skipped, but the buttons follow the grid either way.
    if (m_pOutsFilter)
        m_pOutsFilter->Apply(pszFilter);
    UpdateOutsFilterButtons();
}

void CWrtnGrpDlg::ApplyInputsFilter(const char* pszFilter)
{
    if (m_pInputsFilter)
        m_pInputsFilter->Apply(pszFilter);
    UpdateInputsFilterButtons();
}

void CWrtnGrpDlg::UpdateOutsFilterButtons()
{
    // With at least one row shown, "OK" becomes the default button, so Enter takes the selected
    // output or the first one (see OnOutsOk).
    if (m_grFree.GetRowCount() > 1)
    {
        SetDefID(IDC_OUTS_OK);
        Enable(IDC_OUTS_OK, TRUE);
        m_grFree.SetFocusCell(1, 1);
        Enable(IDC_OUTS_FILTER, TRUE);
        return;
    }
    // With no rows, Enter falls back to saving. The filter box stays enabled while the filter has
    // records, so text that hides every row can still be changed.
    SetDefID(IDC_SAVE);
    Enable(IDC_OUTS_OK, FALSE);
    Enable(IDC_OUTS_FILTER, m_pOutsFilter && !m_pOutsFilter->IsEmpty() ? TRUE : FALSE);
}

// Works the same way as UpdateOutsFilterButtons, for the inputs' list and buttons.
void CWrtnGrpDlg::UpdateInputsFilterButtons()
{
    if (m_grInputs.GetRowCount() > 1)
    {
        SetDefID(IDC_INPUTS_OK);
        Enable(IDC_INPUTS_OK, TRUE);
        m_grInputs.SetFocusCell(1, 1);
        Enable(IDC_INPUTS_FILTER, TRUE);
        return;
    }
    SetDefID(IDC_SAVE);
    Enable(IDC_INPUTS_OK, FALSE);
    Enable(IDC_INPUTS_FILTER, m_pInputsFilter && !m_pInputsFilter->IsEmpty() ? TRUE : FALSE);
}

void CWrtnGrpDlg::RebuildFreeOutputs()
{
    // Called after a reload or a delete. Outputs moved into an unstored link, or freed by a
    // deleted one, then show again according to the stored links.
    if (!m_pOutsFilter)
        return;
    try
    {
        // The query names the rows the group's links drive now.
        m_pOutsFilter->Build(CWrtnGrpVkMngr::GetFreeOutputsSql(m_group.m_nId).GetString());
    }
    catch (const CDaoException& e)
    {
        MessageBox("Die freien Ausgänge konnten nicht gelesen werden:\n" + e.GetDescription(), "Fehler",
                   MB_OK | MB_ICONERROR);
    }
    // The current filter text is applied again to the new rows.
    ApplyOutsFilter(m_strOutsFilter.IsEmpty() ? "*" : m_strOutsFilter.GetString());
}

void CWrtnGrpDlg::OnOutsFilterChange()
{
    // UpdateData reads the edit box into the member first. Here the text is applied as typed, even
    // when it is empty.
    UpdateData(TRUE);
    ApplyOutsFilter(m_strOutsFilter);
}

void CWrtnGrpDlg::OnInputsFilterChange()
{
    UpdateData(TRUE);
    ApplyInputsFilter(m_strInputsFilter);
}

void CWrtnGrpDlg::OnFilterKillFocus()
{
    SetDefID(IDC_EXIT);
}

// ---------------------------------------------------------------------------------------------
// Notifications

BOOL CWrtnGrpDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The lParam of every notification is read as a CGridNotifyRec, and wParam is the control id.
    // Unknown controls go to the base class.
    const auto* pRec = reinterpret_cast<const CGridNotifyRec*>(lParam);
    // After "&Beenden" or "&Löschen" gave up the group manager the grids only go away.
    if (!pRec || !g_pWrtnGrpMngr || !g_pWrtnGrpVkMngr)
        return CPrevDialog::OnNotify(wParam, lParam, pResult);
    const int nCode = static_cast<int>(pRec->hdr.code);
    auto* pAllow = static_cast<BOOL*>(pRec->data);
    switch (static_cast<int>(wParam))
    {
    case IDC_DAMPERS:
        // Removing a damper row marks the group as changed, and the grid is copied into the group
        // card at once.
        if (nCode == GRIDN_ROWDELETED)
        {
            m_bGroupModified = TRUE;
            TakeDampers();
        }
        break;
    case IDC_LINKS:
        OnLinksNotify(*pRec);
        break;
    case IDC_OUTS:
        // Deleting an output row is answered in OnOutputDeleting, which may refuse it. Any other
        // change makes the link count as changed.
        if (nCode == GRIDN_ROWDELETING)
            OnOutputDeleting(pRec->row, pAllow);
        else if (m_grOuts.IsChangeNotify(*pRec))
            SetLinkModified(TRUE);
        break;
    case IDC_COND:
        // The second argument tells the condition grid whether a link is being edited.
        if (m_grCond.IsChangeNotify(*pRec, CurLinkRow() > 0))
            SetLinkModified(TRUE);
        break;
    case IDC_FREE:
        if (nCode == GRIDN_ROWENTERED)
            SetDefID(IDC_OUTS_OK);
        else if (nCode == GRIDN_DBLCLICK)
        {
            // The outputs are collected by record id rather than by row, because AddOutputs
            // removes rows and so shifts the row numbers.
            std::vector<DWORD> ids;
            for (const int r : m_grFree.GetSelectedRowsWith(pRec->row))
                ids.push_back(m_grFree.GetRowData(r));
            AddOutputs(ids);
            UpdateOutsFilterButtons();
        }
        break;
    case IDC_INPUTS:
        if (nCode == GRIDN_ROWENTERED)
            SetDefID(IDC_INPUTS_OK);
        else if (nCode == GRIDN_DBLCLICK)
            AddOperands(m_grInputs.GetSelectedRowsWith(pRec->row));
        break;
    default:
        return CPrevDialog::OnNotify(wParam, lParam, pResult);
    }
    // After any handled grid notification both button sets are refreshed. A result of 0 with TRUE
    // marks the notification as handled.
    UpdateButtons();
    UpdateLinkButtons();
    if (pResult)
        *pResult = 0;
    return TRUE;
}

void CWrtnGrpDlg::OnLinksNotify(const CGridNotifyRec& rec)
{
    auto* pAllow = static_cast<BOOL*>(rec.data);
    switch (static_cast<int>(rec.hdr.code))
    {
    case GRIDN_ROWLEAVEQUERY:
        // On Cancel, LeaveLink reloads the stored link and returns FALSE. The veto then keeps the
        // focus on that row, and the pending move does not happen.
        if (LeaveLink())
            SetLinkModified(FALSE);
        else if (pAllow)
            *pAllow = FALSE;
        break;
    case GRIDN_ROWENTERED:
        OnLinkRowEntered(rec.row);
        break;
    case GRIDN_ROWDELETING:
        if (pAllow)
            *pAllow = CanDeleteLink() && DeleteLink() ? TRUE : FALSE;
        break;
    default:
        if (m_grLinks.IsChangeNotify(rec))
        {
            SetLinkModified(TRUE);
            // When editing of the name cell ends, the text goes straight into m_link, so later
            // code that reads m_link sees the new name.
            if (rec.hdr.code == static_cast<UINT>(GRIDN_ENDEDIT) && rec.guiId == COL_LINK_NAME)
                m_link.m_strName = m_grLinks.GetCellTextById(rec.row, COL_LINK_NAME);
        }
        break;
    }
}

void CWrtnGrpDlg::OnLinkRowEntered(int nRow)
{
    // The link edited entered again (the focus left its row and came back) goes on.
    if (nRow < 1 || m_grLinks.IsRecordRow(nRow))
        return;
    if (m_bLinkModified && IsLinkRow(CurLinkRow()))
    {
        // Another row entered without the leave question (the program moved the focus): the
        // changed link is left now, or the focus goes back to it.
        if (!LeaveLink() && m_bLinkModified)
        {
            m_grLinks.SetFocusCellQuiet(CurLinkRow(), COL_LINK_NAME);
            m_grLinks.Invalidate();
            return;
        }
    }
    // The record row is set before loading, so that SetLinkGuiData writes into this row.
    m_grLinks.SetRecordRow(nRow);
    SetLinkModified(FALSE);
    const auto nId = static_cast<int>(m_grLinks.GetRowData(nRow));
    if (nId == 0)
    {
        // A standard link not stored yet, or a new link: its kind's empty link.
        m_link.Reset(RowKind(nRow));
        m_link.m_nGroupId = m_group.m_nId;
        SetLinkGuiData();
        EnableLinkGrids(TRUE);
        return;
    }
    BOOL bTaken = FALSE;
    try
    {
        // OnTakeCard loads the record into the manager's card. A FALSE result or an exception
        // leaves bTaken FALSE.
        bTaken = g_pWrtnGrpVkMngr->OnTakeCard(nId);
    }
    catch (const CDaoException& e)
    {
        MessageBox("Die Verknüpfung konnte nicht gelesen werden:\n" + e.GetDescription(), "Fehler",
                   MB_OK | MB_ICONERROR);
    }
    if (!bTaken)
    {
        // Nothing of another link stays on show to be stored under this one.
        m_link.Reset(eWgvKindNone);
        SetLinkGuiData();
        EnableLinkGrids(FALSE);
        return;
    }
    m_link = MngrCard();
    SetLinkGuiData();
    EnableLinkGrids(TRUE);
}

bool CWrtnGrpDlg::IsLinkRow(int nRow) const
{
    // Link rows are 1 to count-1, because row 0 is the heading. For example, with a count of 4 the
    // link rows are 1, 2 and 3.
    return nRow > 0 && nRow < m_grLinks.GetRowCount();
}

int CWrtnGrpDlg::RowKind(int nRow) const
{
    // The kind is read as the name cell's extra value. A heading row, a row out of range or a row
    // without a kind counts as an ordinary link (eWgvKindLink). For example, RowKind(0) gives
    // eWgvKindLink.
    int nKind = eWgvKindNone;
    if (IsLinkRow(nRow))
        m_grLinks.GetCellTextById(nRow, COL_LINK_NAME, &nKind);
    return nKind == eWgvKindNone ? static_cast<int>(eWgvKindLink) : nKind;
}

// ---------------------------------------------------------------------------------------------
// The edited link and the grids

void CWrtnGrpDlg::SetLinkGuiData()
{
    // Both grids are cleared first, so nothing stays on show when no link row is edited or the row
    // belongs to another record.
    m_grOuts.SetOutputs({});
    m_grCond.SetCondition(CSymbolList());
    if (!IsLinkRow(CurLinkRow()))
        return;
    const int r = CurLinkRow();
    const auto nRowId = static_cast<int>(m_grLinks.GetRowData(r));
    // A row that holds a record other than m_link's is never overwritten with m_link. A new row,
    // with id 0, takes on m_link's id once that link has been stored.
    if (nRowId != 0 && nRowId != m_link.m_nId)
        return;
    m_grLinks.SetRowData(r, static_cast<DWORD>(m_link.m_nId));
    m_grLinks.SetCellTextById(r, COL_LINK_NAME, m_link.m_strName, m_link.m_nKind);
    m_grLinks.SetCellYesNoById(r, COL_LINK_DISABLED, m_link.m_bDisabled);
    // Preparation and condition links get the row flag. The condition link's outputs become
    // read-only, and AddOutputs and OnOutputDeleting check for that.
    const bool bStandard = m_link.m_nKind == eWgvKindPrep || m_link.m_nKind == eWgvKindCond;
    if (bStandard)
        m_grLinks.SetRowFlag(r, TRUE);
    m_grLinks.StretchColumnsToWindow();
    m_grOuts.SetReadOnly(m_link.m_nKind == eWgvKindCond ? TRUE : FALSE);
    std::vector<CVrknOutGrid::COutRow> outs;
    for (const CWrtnGrpVkCard::COut& out : m_link.m_outs)
        outs.push_back({out.m_strName, out.m_bNot, static_cast<DWORD>(out.m_nIoId)});
    m_grOuts.SetOutputs(outs);
    m_grCond.SetCondition(m_link.m_condition);
}

BOOL CWrtnGrpDlg::GetLinkGuiData()
{
    // With no link row there is nothing to take, which counts as success.
    if (!IsLinkRow(CurLinkRow()))
        return TRUE;
    // A condition with a syntax error stops the take before m_link is touched, and the caller then
    // stores nothing.
    if (!m_grCond.CheckSyntax(this))
        return FALSE;
    const int r = CurLinkRow();
    // m_link is rebuilt entirely from the controls: the id from the row data, the name trimmed of
    // spaces, the kind from RowKind, and "Sperren" read as yes or no.
    m_link.Reset(eWgvKindNone);
    m_link.m_nId = static_cast<int>(m_grLinks.GetRowData(r));
    m_link.m_nGroupId = m_group.m_nId;
    m_link.m_strName = m_grLinks.GetCellTextById(r, COL_LINK_NAME);
    m_link.m_strName.Trim(" ");
    m_link.m_nKind = RowKind(r);
    m_link.m_bDisabled = NLib::CYesNoStr::IsYesText(m_grLinks.GetCellTextById(r, COL_LINK_DISABLED));
    for (const CVrknOutGrid::COutRow& out : m_grOuts.GetOutputs())
        m_link.m_outs.emplace_back(out.strName, out.bNot, static_cast<int>(out.nData));
    m_link.m_condition.AddTail(m_grCond.GetCondition());
    return TRUE;
}

void CWrtnGrpDlg::SetLinkModified(BOOL bModified)
{
    m_bLinkModified = bModified;
    UpdateLinkButtons();
    UpdateButtons();
}

void CWrtnGrpDlg::UpdateLinkButtons()
{
    // "Verkn. speichern" follows the changed flag. Deleting is offered only when the focus row is
    // a stored (row data not 0) ordinary link, so standard links and unsaved rows cannot be
    // deleted this way.
    Enable(IDC_SAVE_LINK, m_bLinkModified);
    const int nFocus = m_grLinks.GetFocusRow();
    Enable(IDC_DELETE_LINK,
           IsLinkRow(nFocus) && m_grLinks.GetRowData(nFocus) != 0 && RowKind(nFocus) == eWgvKindLink ? TRUE : FALSE);
}

void CWrtnGrpDlg::ReloadLink()
{
    BOOL bTaken = FALSE;
    try
    {
        g_pWrtnGrpVkMngr->CloseSets(TRUE);
        // A link with id 0 is never looked up. It falls to the else branch below.
        bTaken = m_link.m_nId != 0 && g_pWrtnGrpVkMngr->OnTakeCard(m_link.m_nId);
    }
    catch (const CDaoException& e)
    {
        MessageBox("Die Verknüpfung konnte nicht gelesen werden:\n" + e.GetDescription(), "Fehler",
                   MB_OK | MB_ICONERROR);
    }
    if (bTaken)
        m_link = MngrCard();
    else
    {
        // An unstored link returns to the empty link of its row's kind. With no edited row it
        // becomes eWgvKindNone.
        const int nKind = IsLinkRow(CurLinkRow()) ? RowKind(CurLinkRow()) : static_cast<int>(eWgvKindNone);
        m_link.Reset(nKind);
        m_link.m_nGroupId = m_group.m_nId;
    }
    // What was moved in for the edits is free again.
    RebuildFreeOutputs();
    SetLinkGuiData();
}

BOOL CWrtnGrpDlg::LeaveLink()
{
    if (!m_bLinkModified)
        return TRUE;
    // Only IDCANCEL drops the edits. Every other answer takes the grids into m_link and stores it.
    switch (NAsk::AskSave(NAsk::eSaveVrkn, this))
    {
    case IDCANCEL:
        // The link as stored; what asked does not happen this time.
        ReloadLink();
        SetLinkModified(FALSE);
        return FALSE;
    default:
        break;
    }
    // A syntax error or a refused store returns FALSE with the link still marked as changed. The
    // caller then stays on the link.
    if (!GetLinkGuiData() || !SaveLink())
        return FALSE;
    SetLinkGuiData();
    return TRUE;
}

BOOL CWrtnGrpDlg::SaveLink()
{
    // Storing needs the maintenance right and a stored group, because a link's group id refers to
    // that record.
    if (!CheckRight())
        return FALSE;
    if (m_group.m_nId == 0)
        return FALSE;
    BOOL bOk = FALSE;
    try
    {
        CString strMarker;
        EWrtnGrpVkCheck nCheck = g_pWrtnGrpVkMngr->CheckCard(m_link, &strMarker);
        // The check stops at a missing condition, which may be stored; a link of its own kind
        // without outputs may not (the manager would make no record of it).
        if (nCheck == eWgvCheckNoCondition && m_link.m_outs.empty() && m_link.m_nKind == eWgvKindLink)
            nCheck = eWgvCheckNoOutput;
        // Storable cases: a clean check; a missing condition; or a preparation link without
        // outputs. For example, an ordinary link with neither condition nor outputs arrives as
        // eWgvCheckNoCondition, becomes eWgvCheckNoOutput above and is refused.
        const bool bStore = nCheck == eWgvCheckOk || nCheck == eWgvCheckNoCondition ||
                            (nCheck == eWgvCheckNoOutput && m_link.m_nKind == eWgvKindPrep);
        if (!bStore)
        {
            // An unset marker is reported by the manager's own text for the link name and marker.
            // Every other refusal uses LinkCheckText.
            MessageBox(nCheck == eWgvCheckUnsetMarker ? CWrtnGrpVkMngr::UnsetMarkerText(m_link.m_strName, strMarker) +
                                                            "\r\n\nSpeichern nicht möglich."
                                                      : CString(LinkCheckText(nCheck)),
                       "Meldung", MB_OK | MB_ICONERROR);
            return FALSE;
        }
        if (m_link.m_nId != 0)
        {
            // The manager stores into the link it holds: this one.
            if (MngrCard().m_nId != m_link.m_nId)
            {
                g_pWrtnGrpVkMngr->CloseSets(TRUE);
                g_pWrtnGrpVkMngr->OnTakeCard(m_link.m_nId);
            }
            bOk = g_pWrtnGrpVkMngr->OnModifyCard(&m_link);
        }
        else
        {
            // A new link is made from m_link. Its new record id comes back through nId.
            g_pWrtnGrpVkMngr->CloseSets(TRUE);
            int nId = 0;
            bOk = g_pWrtnGrpVkMngr->OnMakeCard(&m_link, &nId);
            // A link without outputs is not made: it stays as it is, without a record.
            if (bOk)
                m_link.m_nId = nId;
        }
        if (bOk)
        {
            // After a store the record is read back, so m_link holds what was stored. Only a
            // successful store clears the changed flag.
            g_pWrtnGrpVkMngr->CloseSets(TRUE);
            if (m_link.m_nId != 0 && g_pWrtnGrpVkMngr->OnTakeCard(m_link.m_nId))
                m_link = MngrCard();
            SetLinkModified(FALSE);
        }
        else
            MessageBox("Die Verknüpfung konnte nicht gespeichert werden.", "Fehler", MB_OK | MB_ICONERROR);
    }
    catch (const CDaoException& e)
    {
        MessageBox("Die Verknüpfung konnte nicht gespeichert werden:\n" + e.GetDescription(), "Fehler",
                   MB_OK | MB_ICONERROR);
        bOk = FALSE;
    }
    UpdateButtons();
    return bOk;
}

// ---------------------------------------------------------------------------------------------
// Link commands

void CWrtnGrpDlg::OnSaveLink()
{
    // Order of steps: grids into m_link, store, then show the stored link again. A syntax error or
    // refusal leaves the grids as they were.
    CWaitCursor wait;
    if (GetLinkGuiData() && SaveLink())
        SetLinkGuiData();
}

void CWrtnGrpDlg::OnNewLink()
{
    // Only a stored group can get links. A changed link must be left first, and Cancel there stops
    // the new link.
    if (m_group.m_nId == 0 || !LeaveLink())
        return;
    m_link.Reset(eWgvKindLink);
    m_link.m_nGroupId = m_group.m_nId;
    const int r = m_grLinks.InsertRow(nullptr);
    m_grLinks.SetCellTextById(r, COL_LINK_NAME, CString(), eWgvKindLink);
    // The new row becomes the record row before GoToCell. The row-entered handler then sees it as
    // the record row and returns early, and does not reset it.
    m_grLinks.SetRecordRow(r);
    SetLinkGuiData();
    m_grLinks.EnableWindow(TRUE);
    EnableLinkGrids(TRUE);
    m_grLinks.SetFocus();
    m_grLinks.EnsureCellVisible(r, COL_LINK_NAME);
    m_grLinks.ResetSelection();
    m_grLinks.GoToCell(r, COL_LINK_NAME);
    m_grLinks.Invalidate();
    UpdateButtons();
    UpdateLinkButtons();
}

void CWrtnGrpDlg::OnDeleteLink()
{
    // The deletion targets the edited row, not the focus row. A user without the right sees a box
    // from CheckRight and nothing is deleted.
    if (!CheckRight())
        return;
    // The link edited, the row shown selected.
    const int nRow = CurLinkRow();
    if (!IsLinkRow(nRow))
    {
        MessageBox("Es ist keine Verknüpfung ausgewählt.", "Meldung", MB_OK);
        return;
    }
    if (!NAsk::ConfirmDelete(NAsk::eDeleteVrkn, "Möchten Sie die Verknüpfung wirklich löschen ?", this))
        return;
    // The row is deleted through the grid: with DeleteFocusRow when it has the focus, otherwise by
    // its number.
    if (m_grLinks.GetFocusRow() == CurLinkRow())
        m_grLinks.DeleteFocusRow();
    else
        m_grLinks.DeleteRow(CurLinkRow());
    UpdateButtons();
    UpdateLinkButtons();
}

BOOL CWrtnGrpDlg::CanDeleteLink()
{
    // Preparation and condition links are refused with a box. With no edited row, RowKind counts
    // it as ordinary.
    if (RowKind(CurLinkRow()) == eWgvKindLink)
        return TRUE;
    NLib::InfoBoxWnd("Die Standardverknüpfung darf nicht gelöscht werden.", this);
    return FALSE;
}

BOOL CWrtnGrpDlg::DeleteLink()
{
    if (!IsLinkRow(CurLinkRow()) || !CheckRight())
        return FALSE;
    const auto nId = static_cast<int>(m_grLinks.GetRowData(CurLinkRow()));
    // A row with id 0 was never stored. Only the row goes, and no record is deleted.
    if (nId != 0)
    {
        try
        {
            g_pWrtnGrpVkMngr->CloseSets(TRUE);
            // The manager deletes the card it holds, so the link is taken first.
            if (!g_pWrtnGrpVkMngr->OnTakeCard(nId) || !g_pWrtnGrpVkMngr->OnDeleteCard())
            {
                MessageBox("Die Verknüpfung konnte nicht gelöscht werden.", "Meldung", MB_OK);
                return FALSE;
            }
        }
        catch (const CDaoException& e)
        {
            MessageBox("Die Verknüpfung konnte nicht gelöscht werden:\n" + e.GetDescription(), "Fehler",
                       MB_OK | MB_ICONERROR);
            return FALSE;
        }
    }
    // Its outputs, and what was moved in for it, are free again.
    RebuildFreeOutputs();
    // The edited link and both grids are emptied, and the changed flag is cleared, so nothing of
    // the deleted link can be stored later.
    m_link.Reset(eWgvKindNone);
    m_grOuts.SetOutputs({});
    m_grCond.SetCondition(CSymbolList());
    SetLinkModified(FALSE);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Moving outputs and operands

void CWrtnGrpDlg::AddOutputs(const std::vector<DWORD>& ids)
{
    // The condition link's outputs are read-only. The box explains why nothing is taken.
    if (m_grOuts.IsReadOnly())
    {
        NLib::InfoBox("Der Ausgang der Standardverknüpfung darf nicht geändert werden.", GetSafeHwnd());
        return;
    }
    if (CurLinkRow() <= 0 || ids.empty() || !m_pOutsFilter)
        return;
    SetLinkModified(TRUE);
    // UpdateData reads the negation choice first. Every output taken in this call gets "nicht"
    // when m_nNot is 1.
    UpdateData(TRUE);
    // Each output by its record: the list is filled anew once they are gone.
    std::vector<CVrknOutGrid::COutRow> outs;
    for (const DWORD nId : ids)
    {
        NLib::CStr strName;
        // Each id is looked up again after every removal. For example, with rows 2 and 3 selected,
        // removing row 2 moves the second output up to row 2. Outputs that are not found, or that
        // RemoveRow does not remove, are left out.
        const int nRow = m_grFree.FindRowByData(nId);
        if (nRow > 0 && m_pOutsFilter->RemoveRow(nRow, strName) != 0)
            outs.push_back({strName.ToCString(), m_nNot == 1 ? TRUE : FALSE, nId});
    }
    ApplyOutsFilter(m_strOutsFilter.IsEmpty() ? "*" : m_strOutsFilter.GetString());
    m_grOuts.InsertOutputs(outs);
    m_grOuts.Invalidate();
    m_grFree.Invalidate();
}

void CWrtnGrpDlg::OnOutputDeleting(int nRow, BOOL* pAllow)
{
    // Only the edited link's outputs go back to the free outputs; the condition link keeps START.
    if (CurLinkRow() <= 0 || nRow <= 0 || m_grOuts.IsReadOnly())
    {
        if (pAllow)
            *pAllow = FALSE;
        return;
    }
    SetLinkModified(TRUE);
    UpdateData(TRUE);
    const auto nId = static_cast<int>(m_grOuts.GetRowData(nRow));
    // Only outputs with a record id (above 0) return to the free list, under their shown name. The
    // filter text is then applied again.
    if (m_pOutsFilter && nId > 0)
    {
        m_pOutsFilter->AddRecord(nId, m_grOuts.GetCellTextById(nRow, CVrknOutGrid::COL_NAME), TRUE);
        ApplyOutsFilter(m_strOutsFilter.IsEmpty() ? "*" : m_strOutsFilter.GetString());
    }
    m_grOuts.SetFocusCellQuiet(nRow, 1);
    m_grFree.Invalidate();
}

void CWrtnGrpDlg::AddOperands(const std::vector<int>& rows)
{
    // Without an edited link, no input can be appended.
    if (CurLinkRow() <= 0)
        return;
    UpdateData(TRUE);
    SetLinkModified(TRUE);
    // The operands as the rows show them, read before the first one is appended.
    std::vector<CString> operands;
    for (const int r : rows)
        if (r >= 1 && r < m_grInputs.GetRowCount())
            operands.push_back(m_grInputs.GetCellTextById(r, COL_INPUT));
    for (const CString& strOperand : operands)
        m_grCond.AppendOperand(strOperand, m_nOp + 1, true);
}

void CWrtnGrpDlg::OnOutsOk()
{
    // The outputs shown selected, by their records; without a selection the first one.
    std::vector<DWORD> ids = m_grFree.GetSelectedRowData();
    if (ids.empty() && m_grFree.GetRowCount() > 1)
        ids.push_back(m_grFree.GetRowData(1));
    AddOutputs(ids);
    m_grFree.ResetSelection();
    UpdateOutsFilterButtons();
    UpdateButtons();
}

void CWrtnGrpDlg::OnInputsOk()
{
    // Without a selection the first row is taken, as for the outputs. The range check in
    // AddOperands drops it when the list has no rows.
    std::vector<int> rows = m_grInputs.GetSelectedRows();
    if (rows.empty())
        rows.push_back(1);
    AddOperands(rows);
    m_grInputs.ResetSelection();
    UpdateInputsFilterButtons();
    UpdateButtons();
}

void CWrtnGrpDlg::OnUnusedOuts()
{
    // The radio choice only marks the link as changed, which enables "Verkn. speichern".
    SetLinkModified(TRUE);
}
