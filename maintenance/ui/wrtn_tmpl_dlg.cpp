/*
 * Edits one maintenance template: its name, its description and its list of maintenance groups,
 * with a read-only grid of the motorised dampers in those groups. The template is the card of the
 * global template manager, reached through m_pCard. ShowCard copies that card into the edit fields
 * and both grids, and TakeData copies the fields and the group grid back. Inserting, removing,
 * saving and deleting run TakeData first, so the card matches the screen. SetChanged keeps
 * m_bChanged and the "&Speichern" button in step.
 */
#include "maintenance/ui/wrtn_tmpl_dlg.h"

#include "editors/ask_flags.h"
#include "editors/ui/confirm_boxes.h"
#include "maintenance/ui/wrtn_grp_search_dlg.h"
#include "maintenance/wrtn_db.h"
#include "maintenance/wrtn_tmpl_mngr.h"
#include "platform/db/daoexception.h"
#include "platform/ui/dlgdata.h"

namespace
{

// The messages of the checks before storing, by their result.
const char* CheckText(int nCheck)
{
    // Any other code, including one CheckCard returns that is not named here, gets the general
    // refusal.
    switch (nCheck)
    {
    case eWtCheckNameUsed:
        return "Diese Bezeichnung ist bereits vergeben.\r\n\nSpeichern nicht möglich.";
    case eWtCheckNoName:
        return "Die Bezeichnung darf nicht leer sein.\r\n\nSpeichern nicht möglich.";
    case eWtCheckNoGroup:
        return "Keine Wartungsgruppe zugeordnet.\r\n\nSpeichern nicht möglich.";
    default:
        return "Speichern nicht möglich.";
    }
}

} // namespace

const NDlg::CDlgTemplate& CWrtnTmplDlg::Template()
{
    using namespace NDlg;
    static const CDlgTemplate res{
        IDD,
        "Wartungsvorlage für motorische Klappen",
        {Field("Bezeichnung", Edit(IDC_NAME, ES_AUTOHSCROLL).Chars(MAX_NAME)),
         Field("Beschreibung", Edit(IDC_DESCR, ES_AUTOHSCROLL).Chars(70)),
         Row({Column({Static("Wartungsgruppen"), Custom(IDC_GROUPS, "MFCGrid").Chars(26).Lines(14),
                      Row({Push(IDC_INSERT, "&Einfügen"), Push(IDC_REMOVE, "Ent&fernen"), Stretch()})}),
              Column({Static("Motorische Klappen"), Custom(IDC_DAMPERS, "MFCGrid").Chars(80).Lines(14)})}),
         Buttons({Push(IDC_NEW, "&Neu").Disabled(), Push(IDC_SAVE, "&Speichern"), Push(IDC_DELETE, "&Löschen"),
                  Push(IDC_BEENDEN, "&Beenden"), Push(IDOK, "OK").Hidden(), Push(IDCANCEL, "Abbrechen").Hidden()})}};
    return res;
}

CWrtnTmplDlg::CWrtnTmplDlg(int nTmplId, CWnd* pParent) : CDialog(Template(), pParent), m_nTmplId(nTmplId)
{
    // When another dialog already made the manager, that manager is kept and m_card stays unused;
    // GetCard then points m_pCard at whichever card the manager holds.
    if (!g_pWrtnTmplMngr)
        g_pWrtnTmplMngr = new CWrtnTmplMngr(&m_card);
    g_pWrtnTmplMngr->GetCard(&m_pCard);
    MapCommand(IDC_INSERT, &CWrtnTmplDlg::OnInsertGrp);
    MapCommand(IDC_REMOVE, &CWrtnTmplDlg::OnRemoveGrp);
    MapCommand(IDC_SAVE, &CWrtnTmplDlg::OnSave);
    MapCommand(IDC_DELETE, &CWrtnTmplDlg::OnDelete);
    MapCommand(IDC_BEENDEN, &CWrtnTmplDlg::Close);
    MapControl(EN_CHANGE, IDC_NAME, &CWrtnTmplDlg::OnChange);
    MapControl(EN_CHANGE, IDC_DESCR, &CWrtnTmplDlg::OnChange);
}

CWrtnTmplDlg::~CWrtnTmplDlg()
{
    // Deletes the manager whichever dialog created it and clears the global, so the next dialog to
    // open makes a new one.
    delete g_pWrtnTmplMngr;
    g_pWrtnTmplMngr = nullptr;
}

void CWrtnTmplDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Grid(pDX, IDC_GROUPS, m_grpGrid);
    DDX_Grid(pDX, IDC_DAMPERS, m_mldrGrid);
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDV_MaxChars(pDX, m_strName, MAX_NAME);
    DDX_Text(pDX, IDC_DESCR, m_strDescr);
    DDV_MaxChars(pDX, m_strDescr, MAX_DESCR);
}

BOOL CWrtnTmplDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const UINT nFlags = GRIDF_READONLY | GRIDF_ROWSELECT | GRIDF_SELECTSORT;
    m_grpGrid.SetupColumns(nFlags, {new CGridColumnDesc(COL_GROUP, "Wartungsgruppe", MAX_NAME, 0, 0), nullptr});
    // "&Entfernen" takes every group shown selected out; the dampers are only shown.
    m_grpGrid.Allow({.bSeveralRows = true});
    m_mldrGrid.SetupColumns(nFlags, {new CGridColumnDesc(COL_OBJ, "Objektname", 0, 0, GRIDCOL_READONLY),
                                     new CGridColumnDesc(COL_BUS, "Bus-Nr.", 0, 0, GRIDCOL_READONLY),
                                     new CGridColumnDesc(COL_TYPE, "Type", 0, 0, GRIDCOL_READONLY),
                                     new CGridColumnDesc(COL_NR, "Nr", 0, 0, GRIDCOL_READONLY),
                                     new CGridColumnDesc(COL_ORT, "Einbauort", 0, 0, GRIDCOL_READONLY),
                                     new CGridColumnDesc(COL_GRP, "Wart.-Gruppe", 0, 0, GRIDCOL_READONLY), nullptr});
    m_mldrGrid.Allow({});
    try
    {
        // A new template (id 0) finds nothing.
        g_pWrtnTmplMngr->OnTakeCard(m_nTmplId);
    }
    catch (const CDaoException& e)
    {
        MessageBox("Die Wartungsvorlage konnte nicht gelesen werden:\n" + e.GetDescription(), "Fehler",
                   MB_OK | MB_ICONERROR);
    }
    ShowCard();
    // Runs last, after the card is shown, so the dialog opens as unchanged with "&Speichern"
    // disabled.
    SetChanged(FALSE);
    return TRUE;
}

void CWrtnTmplDlg::ShowCard()
{
    m_strName = Card().m_strName;
    m_strDescr = Card().m_strDescriptor;
    UpdateData(FALSE);

    // Row 0 is the header row, so cutting back to one row clears every data row before the groups
    // are listed again. Each group row keeps the group id as row data, which TakeData reads back.
    m_grpGrid.SetRowCount(1);
    for (const CWrtnGrpCard& group : Card().m_groups)
    {
        const int nRow = m_grpGrid.InsertRow("");
        m_grpGrid.SetRowData(nRow, static_cast<DWORD>(group.m_nId));
        m_grpGrid.SetCellTextById(nRow, COL_GROUP, group.m_strName);
    }
    m_mldrGrid.SetRowCount(1);
    try
    {
        NWrtnDb::CMldrAccess mldr;
        for (const CWrtnGrpCard& group : Card().m_groups)
        {
            NMldr::CMotoSet dampers(NWrtnDb::Database());
            // A group whose damper set cannot be opened is skipped and adds no rows.
            if (!mldr->OpenMotoSet(&dampers, group.m_nId, 0))
                continue;
            while (dampers.ReadRow())
            {
                const int nRow = m_mldrGrid.InsertRow("");
                m_mldrGrid.SetCellTextById(nRow, COL_OBJ, dampers.m_strBez);
                CString strBus;
                // The bus number is padded to three digits, so bus 7 shows as "007".
                strBus.Format("%03d", dampers.m_nBus);
                m_mldrGrid.SetCellTextById(nRow, COL_BUS, strBus);
                m_mldrGrid.SetCellTextById(nRow, COL_TYPE, dampers.m_strTyp);
                m_mldrGrid.SetCellNumberById(nRow, COL_NR, dampers.m_nNr);
                m_mldrGrid.SetCellTextById(nRow, COL_ORT, dampers.m_strOrt);
                m_mldrGrid.SetCellTextById(nRow, COL_GRP, group.m_strName);
            }
        }
    }
    catch (const CDaoException& e)
    {
        MessageBox("Die Klappen der Wartungsgruppen konnten nicht gelesen werden:\n" + e.GetDescription(), "Fehler",
                   MB_OK | MB_ICONERROR);
    }
    m_grpGrid.StretchColumnsToWindow();
    m_mldrGrid.FitColumnsToText();
    m_grpGrid.Invalidate();
    m_mldrGrid.Invalidate();
}

void CWrtnTmplDlg::TakeData()
{
    UpdateData(TRUE);
    Card().m_strName = m_strName;
    Card().m_strDescriptor = m_strDescr;
    // The group list is rebuilt entirely from the grid, so rows deleted from the grid drop out of
    // the card here; data rows start at 1.
    Card().m_groups.clear();
    for (int r = 1; r < m_grpGrid.GetRowCount(); ++r)
    {
        CWrtnGrpCard group;
        group.m_nId = static_cast<int>(m_grpGrid.GetRowData(r));
        group.m_strName = m_grpGrid.GetCellTextById(r, COL_GROUP);
        Card().m_groups.push_back(group);
    }
}

void CWrtnTmplDlg::SetChanged(BOOL bChanged)
{
    m_bChanged = bChanged;
    if (CWnd* pSave = GetDlgItem(IDC_SAVE))
        pSave->EnableWindow(bChanged);
}

void CWrtnTmplDlg::OnChange()
{
    SetChanged(TRUE);
}

void CWrtnTmplDlg::OnInsertGrp()
{
    // Takes the fields first because ShowCard below redraws everything from the card and would
    // otherwise discard unsaved edits of the name and description.
    TakeData();
    bool bAdded = false;
    {
        CWrtnGrpSearchDlg dlg(this, WGSF_FREEONLY);
        if (dlg.DoModal() == IDOK)
            for (const auto& [nGrpId, strName] : dlg.m_selected)
            {
                // A group already in the template is reported by name and skipped; the rest of the
                // selection is still added.
                if (Card().FindGroup(nGrpId) >= 0)
                {
                    CString strText;
                    strText.Format("Wartungsgruppe '%s' bereits vorhanden.", strName.GetString());
                    MessageBox(strText, "Meldung", MB_OK);
                    continue;
                }
                CWrtnGrpCard group;
                group.m_nId = nGrpId;
                group.m_strName = strName;
                Card().m_groups.push_back(group);
                bAdded = true;
            }
    }
    // Only an actual addition marks the template changed; the list is shown again in any case, so
    // the damper grid covers the new groups.
    if (bAdded)
        SetChanged(TRUE);
    ShowCard();
}

void CWrtnTmplDlg::OnRemoveGrp()
{
    const std::vector<int> rows = m_grpGrid.GetSelectedRows();
    bool bRemoved = false;
    // Deletes from the last selected row to the first so earlier row indices stay valid: with rows
    // 2 and 4 selected, removing 4 first leaves row 2 where it was.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        bRemoved = m_grpGrid.DeleteRow(*it) || bRemoved;
    if (bRemoved)
    {
        // What the grid shows is not stored until the save below succeeds.
        SetChanged(TRUE);
        // A removal is stored at once; Save takes the group list from the grid, and when it fails
        // the change flag stays set.
        Save();
    }
    ShowCard();
}

BOOL CWrtnTmplDlg::Save()
{
    TakeData();
    CString strError;
    try
    {
        // CheckCard vets the card before any write; a code other than eWtCheckOk is shown with its
        // CheckText message and nothing is stored.
        const int nCheck = g_pWrtnTmplMngr->CheckCard(Card());
        if (nCheck != eWtCheckOk)
        {
            MessageBox(CheckText(nCheck), "Fehlerhafte Eingabe", MB_OK | MB_ICONWARNING);
            return FALSE;
        }
        int nId = 0;
        // Card id 0 means the template was never stored, so it is created; otherwise the stored
        // one is modified.
        const BOOL bStored =
            Card().m_nId != 0 ? g_pWrtnTmplMngr->OnModifyCard(&Card()) : g_pWrtnTmplMngr->OnMakeCard(&Card(), &nId);
        // A FALSE result without an exception falls through to the error box below with no
        // description appended.
        if (bStored)
        {
            SetChanged(FALSE);
            return TRUE;
        }
    }
    catch (const CDaoException& e)
    {
        strError = "\n" + e.GetDescription();
    }
    // The edits stay in the dialog for another try.
    MessageBox("Die Wartungsvorlage konnte nicht gespeichert werden." + strError, "Fehler", MB_OK | MB_ICONERROR);
    return FALSE;
}

void CWrtnTmplDlg::OnSave()
{
    // The dialog closes only after a successful store; a refused or failed save keeps it open.
    if (Save())
        EndDialog(IDOK);
}

void CWrtnTmplDlg::OnOK()
{
    OnSave();
}

void CWrtnTmplDlg::Close()
{
    // With unsaved changes the user is asked first. Answering OK saves, and a failed save keeps
    // the dialog open; any other answer closes it without saving.
    if (m_bChanged)
    {
        CAskSaving box(this);
        if (box.DoModal() == IDOK && !Save())
            return;
    }
    EndDialog(IDOK);
}

void CWrtnTmplDlg::OnCancel()
{
    Close();
}

void CWrtnTmplDlg::OnDelete()
{
    TakeData();
    // A template that was never stored (id 0) is discarded without a confirmation.
    if (Card().m_nId != 0 &&
        !NAsk::ConfirmDelete(NAsk::eDeleteWrtn, "Möchten Sie die Wartungsvorlage wirklich löschen ?", this))
        return;
    try
    {
        g_pWrtnTmplMngr->OnDeleteCard();
    }
    catch (const CDaoException& e)
    {
        MessageBox("Die Wartungsvorlage konnte nicht gelöscht werden:\n" + e.GetDescription(), "Fehler",
                   MB_OK | MB_ICONERROR);
        return;
    }
    EndDialog(IDOK);
}
