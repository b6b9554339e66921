/*
 * Edits one maintenance group (its name, start delay and motor damper list) together with the
 * group's maintenance links. The constructor makes the global group manager and link manager when
 * they are missing, and m_group is bound to the card the group manager hands back, so edits in the
 * dialog go straight into that card. m_bGroupModified and m_bLinkModified drive the "&Speichern"
 * button. New, export and close first go through LeaveGroup, which asks to save or discard pending
 * edits. The save path reads the controls into the card, checks the name, stores the card, and
 * then stores the current link.
 */
#include "maintenance/ui/wrtn_grp_dlg.h"

#include "editors/ask_flags.h"
#include "editors/ui/confirm_boxes.h"
#include "editors/ui/outs_search_dlg.h"
#include "framework/excp.h"
#include "maintenance/wrtn_grp_mngr.h"
#include "maintenance/wrtn_grp_vk_mngr.h"
#include "platform/base/ctime.h"
#include "platform/base/msgbox.h"
#include "platform/db/daoexception.h"
#include "platform/ui/dlgdata.h"
#include "platform/ui/filedlg.h"
#include "platform/ui/input.h"
#include "project/prop_card.h"
#include "project/prop_hooks.h"

#include <QFileInfo>
#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <new>
#include <set>

namespace
{

// Shown by CheckRight when the user lacks the maintenance right.
const char c_szNoRight[] = "Sie haben keine Berechtigung für diese Funktion !";
// MFC filter format: pairs of description and pattern, each part ended by '|'.
const char c_szExportFilter[] = "Exportdatei der Verknüpfungen (*.exp)|*.exp|Alle Dateien (*.*)|*.*|";

// The message of the check before storing a group.
const char* GroupCheckText(int nCheck)
{
    // Turns the code from IsNameUsed into its message; any code other than the three named ones
    // gets the plain text.
    switch (nCheck)
    {
    case eWgCheckNameUsed:
        return "Diese Bezeichnung ist bereits vergeben.\r\n\nSpeichern nicht möglich.";
    case eWgCheckNoName:
        return "Die Bezeichnung darf nicht leer sein.\r\n\nSpeichern nicht möglich.";
    case eWgCheckNoDamper:
        return "Die Liste der motorischen Klappen ist leer.\r\n\nSpeichern nicht möglich.";
    default:
        return "Speichern nicht möglich.";
    }
}

// The save chooser of the export: besides the chosen file (which the chooser asks about), the
// files written beside it are not overwritten without the question either.
class CExportFileDialog : public CFileDialog
{
  public:
    // FALSE makes this a save chooser with "exp" as the default extension; OFN_OVERWRITEPROMPT
    // makes the chooser itself ask about the chosen file.
    CExportFileDialog(const CString& strName, CWnd* pParent)
        : CFileDialog(FALSE, "exp", strName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, c_szExportFilter, pParent),
          m_pParent(pParent)
    {
    }

  protected:
    // In MFC, FALSE accepts the name and TRUE keeps the chooser open. Existing export files that
    // belong beside the chosen path are listed one per line, except the chosen file, which the
    // chooser has already asked about. With none listed, the name is accepted. Otherwise "Ja"
    // accepts it and "Nein" returns to the chooser.
    BOOL OnFileNameOK() override
    {
        const CString strChosen = GetPathName();
        const CStringArray existing = CWrtnGrpVkMngr::GetExistingExportFiles(strChosen);
        CString strNames;
        // The paths are compared as QFileInfo objects rather than as strings when the chosen file
        // is left out of the list.
        for (int i = 0; i < existing.GetSize(); ++i)
            if (QFileInfo(QString::fromUtf8(existing.GetAt(i).GetString())) !=
                QFileInfo(QString::fromUtf8(strChosen.GetString())))
                strNames +=
                    QFileInfo(QString::fromUtf8(existing.GetAt(i).GetString())).fileName().toUtf8().constData() +
                    CString("\n");
        if (strNames.IsEmpty())
            return FALSE;
        const CString strText = strNames + "ist bereits vorhanden.\nMöchten Sie sie ersetzen?";
        return NPlat::MessageBox(m_pParent ? m_pParent->GetSafeHwnd() : nullptr, strText, "Speichern unter",
                                 MB_YESNO | MB_ICONEXCLAMATION) == IDYES
                   ? FALSE
                   : TRUE;
    }

  private:
    // Owner of the question box; when it is null, the box has no owner.
    CWnd* m_pParent;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Resource

const NDlg::CDlgTemplate& CWrtnGrpDlg::Template()
{
    using namespace NDlg;
    // Built once, on the first call, and shared by every dialog.
    static const CDlgTemplate res{
        IDD,
        "Wartungsgruppen",
        {Row({Group("Wartungsgruppe",
                    {Field("Bezeichnung", Edit(IDC_NAME, ES_AUTOHSCROLL).Chars(MAX_NAME)),
                     Field("Start-Verzögerung",
                           Row({Edit(IDC_START_DELAY, ES_NUMBER | ES_RIGHT).Chars(6), Static("Sekunden"), Stretch()})),
                     Static("Motorische Klappen"), Custom(IDC_DAMPERS, "MFCGrid").Chars(50).Lines(20),
                     Row({Push(IDC_INSERT, "&Einfügen"), Push(IDC_REMOVE, "&Entfernen"), Stretch()})}),
              // The list of links above the link's grids and the pick lists, as wide as they are
              // together, so that a long name and "Sperren" show whole on the smallest screen. The
              // link's grids one below the other, so that each is as wide as its headings there; the
              // pick lists beside them as high as they are, each under its filter; the choices apart.
              // The room in height goes mostly to the pick lists.
              Group(
                  "Wartungsverknüpfungen",
                  {Row({Column({Static("Liste"), Custom(IDC_LINKS, "MFCGrid").Chars(36).Lines(8)}),
                        ButtonColumn({Push(IDC_NEW_LINK, "Neue &Verknüpfung"), Push(IDC_SAVE_LINK, "Verkn. S&peichern"),
                                      Push(IDC_DELETE_LINK, "Verkn. L&öschen"),
                                      Push(IDC_PRINT_LINKS, "Verkn. Drucken").Disabled()})})
                       .Grow(1),
                   Row({Column({Static("Ergebnis"), Custom(IDC_OUTS, "MFCGrid").Chars(48).Lines(6),
                                Static("Bedingungen"), Custom(IDC_COND, "MFCGrid").Chars(48).Lines(9)}),
                        Column({Static("Freie Ausgänge"),
                                Row({Edit(IDC_OUTS_FILTER, ES_AUTOHSCROLL).Chars(14), Push(IDC_OUTS_OK, "OK")}),
                                Custom(IDC_FREE, "MFCGrid").Chars(28).Lines(20)}),
                        Column({Static("Eingänge"),
                                Row({Edit(IDC_INPUTS_FILTER, ES_AUTOHSCROLL).Chars(14), Push(IDC_INPUTS_OK, "OK")}),
                                Custom(IDC_INPUTS, "MFCGrid").Chars(28).Lines(20)}),
                        Column({Group("", {Radio(IDC_EQUAL, "="), Radio(IDC_NOT, "nicht")}),
                                Group("", {Radio(IDC_AND, "und").NewGroup(), Radio(IDC_OR, "oder"),
                                           Radio(IDC_XOR, "x-oder")}),
                                Group("unbenutze Ausgänge", {Radio(IDC_UNUSED0, "\"0\" setzen").NewGroup(),
                                                             Radio(IDC_UNUSED1, "\"1\" setzen"),
                                                             Radio(IDC_UNUSED_KEEP, "Zustand beibehalten")}),
                                Stretch()})})
                       .Grow(4)})}),
         Buttons({Push(IDC_NEW, "&Neu"), Push(IDC_SAVE, "&Speichern"), Push(IDC_DELETE, "&Löschen"),
                  Push(IDC_PRINT, "&Drucken").Disabled(), Push(IDC_EXIT, "&Beenden", BS_DEFPUSHBUTTON)})}};
    return res;
}

// ---------------------------------------------------------------------------------------------
// Construction

namespace
{

// The group manager's current card; the manager is made on the given card when there is none.
CWrtnGrpCard& GroupMngrCard(CWrtnGrpCard& card)
{
    // The manager is made only when none exists. GetCard may point pCard at the manager's own
    // card; if it does not, the card passed in is returned.
    if (!g_pWrtnGrpMngr)
        g_pWrtnGrpMngr = new CWrtnGrpMngr(&card);
    CWrtnGrpCard* pCard = &card;
    g_pWrtnGrpMngr->GetCard(&pCard);
    return *pCard;
}

} // namespace

CWrtnGrpDlg::CWrtnGrpDlg(int nGrpId, CWnd* pParent)
    : CPrevDialog(Template(), pParent), m_nGrpId(nGrpId), m_group(GroupMngrCard(m_groupCard))
{
    // Made only when missing, on this dialog's m_linkMngr; the destructor deletes both managers.
    if (!g_pWrtnGrpVkMngr)
        g_pWrtnGrpVkMngr = new CWrtnGrpVkMngr(&m_linkMngr);
    // Set to TRUE on every opening; LeaveGroup asks its save question under the same key.
    NAsk::AskFlag(NAsk::eSaveVrkn) = TRUE;
    m_group.Clear();
    // The property card's value is the index of the three "unbenutze Ausgänge" radios (0, 1 or 2).
    // Any value outside that range selects radio 0; for example, 5 shows ""0" setzen".
    const LONG nUnused = GetLivePropCard().m_nVkUnusedOuts;
    m_nUnusedOuts = nUnused >= 0 && nUnused <= 2 ? static_cast<int>(nUnused) : 0;
    m_link.Reset(eWgvKindNone);

    MapCommand(IDC_NEW, &CWrtnGrpDlg::OnNew);
    MapCommand(IDC_SAVE, &CWrtnGrpDlg::OnSave);
    MapCommand(IDC_DELETE, &CWrtnGrpDlg::OnDelete);
    MapCommand(IDC_EXIT, &CWrtnGrpDlg::OnExit);
    MapCommand(IDC_INSERT, &CWrtnGrpDlg::OnInsertDampers);
    MapCommand(IDC_REMOVE, &CWrtnGrpDlg::OnRemoveDampers);
    MapCommand(ID_EXPORT, &CWrtnGrpDlg::OnExport);
    MapControl(EN_CHANGE, IDC_NAME, &CWrtnGrpDlg::OnNameChange);
    MapControl(EN_CHANGE, IDC_START_DELAY, &CWrtnGrpDlg::OnStartDelayChange);

    MapCommand(IDC_NEW_LINK, &CWrtnGrpDlg::OnNewLink);
    MapCommand(IDC_SAVE_LINK, &CWrtnGrpDlg::OnSaveLink);
    MapCommand(IDC_DELETE_LINK, &CWrtnGrpDlg::OnDeleteLink);
    MapCommand(IDC_OUTS_OK, &CWrtnGrpDlg::OnOutsOk);
    MapCommand(IDC_INPUTS_OK, &CWrtnGrpDlg::OnInputsOk);
    // The three radios for unused outputs share one handler.
    MapCommand(IDC_UNUSED0, &CWrtnGrpDlg::OnUnusedOuts);
    MapCommand(IDC_UNUSED1, &CWrtnGrpDlg::OnUnusedOuts);
    MapCommand(IDC_UNUSED_KEEP, &CWrtnGrpDlg::OnUnusedOuts);
    MapControl(EN_CHANGE, IDC_OUTS_FILTER, &CWrtnGrpDlg::OnOutsFilterChange);
    MapControl(EN_CHANGE, IDC_INPUTS_FILTER, &CWrtnGrpDlg::OnInputsFilterChange);
    // Gaining and losing focus on a filter edit updates that filter's buttons.
    MapControl(EN_SETFOCUS, IDC_OUTS_FILTER, &CWrtnGrpDlg::UpdateOutsFilterButtons);
    MapControl(EN_SETFOCUS, IDC_INPUTS_FILTER, &CWrtnGrpDlg::UpdateInputsFilterButtons);
    MapControl(EN_KILLFOCUS, IDC_OUTS_FILTER, &CWrtnGrpDlg::OnFilterKillFocus);
    MapControl(EN_KILLFOCUS, IDC_INPUTS_FILTER, &CWrtnGrpDlg::OnFilterKillFocus);
}

CWrtnGrpDlg::~CWrtnGrpDlg()
{
    // The filters are released first. Both global managers are then deleted and their pointers
    // cleared, so the next dialog makes fresh ones.
    m_pOutsFilter.reset();
    m_pInputsFilter.reset();
    delete g_pWrtnGrpMngr;
    g_pWrtnGrpMngr = nullptr;
    delete g_pWrtnGrpVkMngr;
    g_pWrtnGrpVkMngr = nullptr;
}

void CWrtnGrpDlg::DoDataExchange(CDataExchange* pDX)
{
    // The radios are exchanged as indexes within their groups: m_nNot 0 is "=" and 1 is "nicht";
    // m_nOp 0, 1 and 2 are "und", "oder" and "x-oder".
    DDX_Radio(pDX, IDC_EQUAL, m_nNot);
    DDX_Radio(pDX, IDC_AND, m_nOp);
    DDX_Radio(pDX, IDC_UNUSED0, m_nUnusedOuts);
    DDX_Text(pDX, IDC_NAME, m_strName);
    // A name longer than MAX_NAME fails validation, which makes UpdateData(TRUE) return FALSE.
    DDV_MaxChars(pDX, m_strName, MAX_NAME);
    DDX_Text(pDX, IDC_START_DELAY, m_nStartDelay);
    DDX_Text(pDX, IDC_INPUTS_FILTER, m_strInputsFilter);
    DDX_Text(pDX, IDC_OUTS_FILTER, m_strOutsFilter);
    DDX_Grid(pDX, IDC_DAMPERS, m_grDampers);
    DDX_Grid(pDX, IDC_LINKS, m_grLinks);
    DDX_Grid(pDX, IDC_OUTS, m_grOuts);
    DDX_Grid(pDX, IDC_COND, m_grCond);
    DDX_Grid(pDX, IDC_FREE, m_grFree);
    DDX_Grid(pDX, IDC_INPUTS, m_grInputs);
    // Runs on both directions of the exchange, so the buttons follow the flags after every read or
    // write of the controls.
    UpdateButtons();
}

void CWrtnGrpDlg::Enable(int nID, BOOL bEnable)
{
    if (CWnd* pItem = GetDlgItem(nID))
        pItem->EnableWindow(bEnable);
}

void CWrtnGrpDlg::UpdateButtons()
{
    // "&Speichern" is enabled by edits to either the group or the link. "&Entfernen" needs a
    // focused damper row, since row 0 is the heading.
    Enable(IDC_NEW, m_bEnableNew);
    Enable(IDC_SAVE, m_bGroupModified || m_bLinkModified ? TRUE : FALSE);
    Enable(IDC_DELETE, m_bEnableDelete);
    Enable(IDC_REMOVE, m_grDampers.GetFocusRow() > 0 ? TRUE : FALSE);
}

// ---------------------------------------------------------------------------------------------
// Initialisation

BOOL CWrtnGrpDlg::OnInitDialog()
{
    // The base initialisation comes first, so the controls exist before the card is read and the
    // grids are set up.
    CPrevDialog::OnInitDialog();
    m_bGroupModified = FALSE;
    try
    {
        // A group deleted meanwhile leaves the card empty: the dialog starts a new one.
        if (m_nGrpId == 0 || !g_pWrtnGrpMngr->OnTakeCard(m_nGrpId))
            m_group.Clear();
    }
    catch (const CDaoException& e)
    {
        m_group.Clear();
        MessageBox("Die Wartungsgruppe konnte nicht gelesen werden:\n" + e.GetDescription(), "Fehler",
                   MB_OK | MB_ICONERROR);
    }
    // A cleared card has id 0, so the dialog then treats the group as new.
    m_nGrpId = m_group.m_nId;
    try
    {
        m_grDampers.SetupColumns(
            GRIDF_ROWSELECT | GRIDF_SELECTSORT,
            {new CGridColumnDesc(COL_OBJ, "Objektname", MAX_NAME, 0, GRIDCOL_READONLY | GRIDCOL_ELIDE),
             new CGridColumnDesc(COL_SNR, "Seriennr.", MAX_NAME, 0, GRIDCOL_READONLY),
             new CGridColumnDesc(COL_ORT, "Einbauort", MAX_NAME, 0, GRIDCOL_READONLY | GRIDCOL_ELIDE), nullptr});
        // The dampers come from the output selection; the Delete key takes the dampers shown
        // selected out as "&Entfernen" does.
        m_grDampers.Allow({.nDeleteKey = IDC_REMOVE, .bSeveralRows = true});
        // If the link grids cannot be set up, initialisation stops and returns FALSE.
        if (!SetupLinkGrids())
            return FALSE;
    }
    catch (const std::bad_alloc&)
    {
        MessageBox("Nicht genügend Arbeitsspeicher.", "Fehler", MB_OK | MB_ICONERROR);
        return FALSE;
    }
    // The window and its group boxes take their sizes now (the link's grids as wide as their
    // headings at the least), so that the columns share the grids' final widths.
    if (QWidget* pWidget = GetWidget())
    {
        // Every child layout is activated after the sizing so that the grids have their final
        // widths before the damper columns are stretched.
        SizeToContents();
        for (QWidget* pChild : pWidget->findChildren<QWidget*>())
            if (QLayout* pLayout = pChild->layout())
                pLayout->activate();
    }
    m_grDampers.StretchColumnsToWindow();
    Enable(IDC_PRINT, FALSE);
    // Both condition radios start at their first choice, in the members as well as on the
    // controls.
    m_nNot = 0;
    m_nOp = 0;
    CheckRadioButton(IDC_EQUAL, IDC_NOT, IDC_EQUAL);
    CheckRadioButton(IDC_AND, IDC_XOR, IDC_AND);
    // The links are loaded before SetGroupGuiData, which shows the link through SetLinkGuiData and
    // then writes all members to the controls.
    LoadLinks();
    SetGroupGuiData();
    UpdateButtons();
    UpdateLinkButtons();
    // Exit is the default button; OnOK does nothing, so Enter alone never closes the dialog.
    SetDefID(IDC_EXIT);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// The group and the controls

void CWrtnGrpDlg::SetGroupGuiData()
{
    m_nGrpId = m_group.m_nId;
    m_strName = m_group.m_strName;
    m_nStartDelay = m_group.m_nStartDelay;
    // Only the heading row is kept. Each damper then gets a row whose data is its IO id, in the
    // order of the card's container.
    m_grDampers.SetRowCount(1);
    for (const auto& [strBez, klappe] : m_group.m_klappen)
    {
        const int r = m_grDampers.InsertRow(nullptr);
        m_grDampers.SetRowData(r, static_cast<DWORD>(klappe.m_nIoId));
        m_grDampers.SetCellTextById(r, COL_OBJ, klappe.m_strBez);
        m_grDampers.SetCellTextById(r, COL_SNR, klappe.m_strSnr);
        m_grDampers.SetCellTextById(r, COL_ORT, klappe.m_strOrt);
    }
    m_grDampers.StretchColumnsToWindow();
    SetLinkGuiData();
    // Writes the members to the controls; through DoDataExchange this also refreshes the buttons.
    UpdateData(FALSE);
}

void CWrtnGrpDlg::TakeDampers()
{
    // The card's list is rebuilt from the grid rows below the heading, so it follows the rows as
    // the grid shows them, including insertions, removals and sorting.
    m_group.m_klappen.clear();
    for (int r = 1; r < m_grDampers.GetRowCount(); ++r)
    {
        CWrtnGrpCard::CKlappe klappe;
        klappe.m_nIoId = static_cast<LONG>(m_grDampers.GetRowData(r));
        klappe.m_strBez = m_grDampers.GetCellTextById(r, COL_OBJ);
        klappe.m_strSnr = m_grDampers.GetCellTextById(r, COL_SNR);
        klappe.m_strOrt = m_grDampers.GetCellTextById(r, COL_ORT);
        m_group.AddKlappe(klappe);
    }
}

BOOL CWrtnGrpDlg::GetGroupGuiData()
{
    // If validation fails, FALSE is returned with the card untouched. Otherwise the result is that
    // of reading the link controls.
    if (!UpdateData(TRUE))
        return FALSE;
    m_group.m_nId = m_nGrpId;
    m_group.m_strName = m_strName;
    m_group.m_nStartDelay = m_nStartDelay;
    TakeDampers();
    return GetLinkGuiData();
}

void CWrtnGrpDlg::SetGroupModified(BOOL bModified)
{
    // Clearing the group flag clears the link flag too; setting it leaves the link flag as it is.
    m_bGroupModified = bModified;
    if (!bModified)
        SetLinkModified(FALSE);
    UpdateButtons();
}

void CWrtnGrpDlg::OnNameChange()
{
    // Every keystroke reads all the controls. An input that fails validation changes neither the
    // card nor the flag.
    if (!UpdateData(TRUE))
        return;
    m_group.m_strName = m_strName;
    m_bGroupModified = TRUE;
    UpdateButtons();
}

void CWrtnGrpDlg::OnStartDelayChange()
{
    if (!UpdateData(TRUE))
        return;
    m_group.m_nStartDelay = m_nStartDelay;
    m_bGroupModified = TRUE;
    UpdateButtons();
}

BOOL CWrtnGrpDlg::CheckRight()
{
    // Without the property hooks, or without RIGHT_WRTN, the function is refused with a message.
    if (IPropHooks* pHooks = GetPropHooks(); pHooks && pHooks->HasRight(RIGHT_WRTN))
        return TRUE;
    MessageBox(c_szNoRight, "Meldung", MB_OK | MB_ICONINFORMATION);
    return FALSE;
}

void CWrtnGrpDlg::ReloadGroup()
{
    // The id is kept before the card is closed. Then it is taken again; id 0, a failed take or a
    // database error leaves a cleared card. Removed damper ids are forgotten, the link is reloaded
    // and the controls are refreshed.
    const int nId = m_group.m_nId;
    try
    {
        g_pWrtnGrpMngr->OnCloseCard();
        if (nId == 0 || !g_pWrtnGrpMngr->OnTakeCard(nId))
            m_group.Clear();
    }
    catch (const CDaoException& e)
    {
        m_group.Clear();
        MessageBox("Die Wartungsgruppe konnte nicht gelesen werden:\n" + e.GetDescription(), "Fehler",
                   MB_OK | MB_ICONERROR);
    }
    m_removedIds.clear();
    ReloadLink();
    SetGroupGuiData();
}

BOOL CWrtnGrpDlg::LeaveGroup(bool bClose)
{
    BOOL bOk = TRUE;
    if (m_bGroupModified || m_bLinkModified)
    {
        // IDOK saves, and IDCANCEL discards by reloading the stored group. Any other answer keeps
        // the dialog as it is and returns FALSE.
        switch (NAsk::AskSave(NAsk::eSaveVrkn, this))
        {
        case IDOK:
            bOk = SaveGroup();
            break;
        case IDCANCEL:
            // The group and its link as stored; nothing of the edits stays on show.
            ReloadGroup();
            SetGroupModified(FALSE);
            break;
        default:
            return FALSE;
        }
    }
    // With bClose, the card is closed and the dialog emptied only when nothing failed; a failed
    // save leaves the group open with its edits.
    if (bOk && bClose)
    {
        g_pWrtnGrpMngr->OnCloseCard();
        m_group.Clear();
        SetGroupGuiData();
    }
    return bOk;
}

BOOL CWrtnGrpDlg::SaveGroup()
{
    // The edits are copied before storing, so a store that fails or throws puts them back into the
    // card for another try.
    CWaitCursor wait;
    if (!CheckRight() || !GetGroupGuiData())
        return FALSE;
    const CWrtnGrpCard edits = m_group;
    CString strError;
    BOOL bStored = FALSE;
    // Decided before storing, because OnMakeCard gives the card its new id.
    const bool bNew = m_group.m_nId == 0;
    try
    {
        // A check code other than eWgCheckOk (name used, empty name, empty damper list) stops the
        // save before anything is stored.
        const int nCheck = g_pWrtnGrpMngr->IsNameUsed(m_group);
        if (nCheck != eWgCheckOk)
        {
            MessageBox(GroupCheckText(nCheck), "Fehlerhafte Eingabe", MB_OK | MB_ICONWARNING);
            return FALSE;
        }
        if (!bNew)
            bStored = g_pWrtnGrpMngr->OnModifyCard(&m_group);
        else
        {
            int nId = 0;
            bStored = g_pWrtnGrpMngr->OnMakeCard(&m_group, &nId);
            if (bStored)
                m_group.m_nId = nId;
        }
    }
    catch (const CDaoException& e)
    {
        // The database message follows the failure text on a line of its own.
        strError = "\n" + e.GetDescription();
    }
    if (!bStored)
    {
        // The edits stay in the dialog for another try.
        m_group = edits;
        MessageBox("Die Wartungsgruppe konnte nicht gespeichert werden." + strError, "Fehler", MB_OK | MB_ICONERROR);
        UpdateButtons();
        return FALSE;
    }
    m_nGrpId = m_group.m_nId;
    m_removedIds.clear();
    m_bGroupModified = FALSE;
    UpdateButtons();
    // A new group returns here without calling SaveLink: its links are loaded fresh for the id
    // just given.
    if (bNew)
    {
        // The new group's links (its standard links made with it) follow in the link part.
        LoadLinks();
        return TRUE;
    }
    // For a stored group, the current link is saved only when a link row is current and has edits;
    // SaveLink's result then decides the outcome.
    if (IsLinkRow(CurLinkRow()) && m_bLinkModified)
        return SaveLink();
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Commands

void CWrtnGrpDlg::OnSave()
{
    // After a successful save the dialog closes through OnExit; a failed save leaves it open.
    if (!SaveGroup())
        return;
    m_bEnableNew = TRUE;
    OnExit();
}

void CWrtnGrpDlg::OnNew()
{
    // LeaveGroup(true) may save or discard the current edits; if the user refuses, nothing
    // changes.
    if (!LeaveGroup(true))
        return;
    m_group.Clear();
    m_removedIds.clear();
    SetGroupGuiData();
    // A new group starts without links: nothing of the group before is shown or stored under it.
    LoadLinks();
    // "&Neu" stays disabled until the new group has been saved.
    m_bEnableNew = FALSE;
    UpdateButtons();
}

void CWrtnGrpDlg::OnDelete()
{
    // After the right check and the confirmation, the manager is deleted and the dialog ends,
    // whether the deletion worked, failed or threw.
    if (!CheckRight())
        return;
    if (!NAsk::ConfirmDelete(NAsk::eDeleteVrkn, "Möchten Sie die Wartungsgruppe wirklich löschen ?", this))
        return;
    try
    {
        if (g_pWrtnGrpMngr->OnDeleteCard())
            UpdateButtons();
    }
    catch (const CDaoException& e)
    {
        MessageBox("Die Wartungsgruppe konnte nicht gelöscht werden:\n" + e.GetDescription(), "Fehler",
                   MB_OK | MB_ICONERROR);
    }
    delete g_pWrtnGrpMngr;
    g_pWrtnGrpMngr = nullptr;
    EndDialog(IDOK);
}

void CWrtnGrpDlg::OnExit()
{
    // If either the group or the link refuses to be left, the dialog stays open; otherwise the
    // manager is deleted and the dialog ends.
    RunClose([this] {
        if (!LeaveGroup(false) || !LeaveLink())
            return;
        delete g_pWrtnGrpMngr;
        g_pWrtnGrpMngr = nullptr;
        EndDialog(IDOK);
    });
}

void CWrtnGrpDlg::OnOK()
{
}

void CWrtnGrpDlg::OnCancel()
{
    // Escape posts WM_CLOSE, which OnClose turns into the exit command.
    PostMessage(WM_CLOSE);
}

void CWrtnGrpDlg::OnClose()
{
    // Moving the focus off the current control lets its kill-focus handling run before the posted
    // exit command is handled.
    m_grLinks.SetFocus();
    PostMessage(WM_COMMAND, IDC_EXIT);
}

void CWrtnGrpDlg::OnInsertDampers()
{
    // The search dialog gets the names already in the group and the ids removed in this session.
    std::vector<CString> chosen;
    for (const auto& [strBez, klappe] : m_group.m_klappen)
        chosen.push_back(strBez);
    std::vector<COutsSearchDlg::COut> picked;
    {
        COutsSearchDlg dlg(this, 0, COutsSearchDlg::eModeGroup, chosen, m_removedIds);
        if (dlg.DoModal() != IDOK)
            return;
        // The selection is copied out before the search dialog goes out of scope.
        picked = dlg.GetSelectedOutputs();
    }
    bool bInserted = false;
    for (const COutsSearchDlg::COut& out : picked)
    {
        bool bThere = false;
        // A damper counts as present when its object name is already in the grid; it is then
        // reported and skipped.
        for (int r = 1; r < m_grDampers.GetRowCount() && !bThere; ++r)
            bThere = m_grDampers.GetCellTextById(r, COL_OBJ) == out.strName;
        if (bThere)
        {
            CString strText;
            strText.Format("Moto-Klappe '%s' bereits vorhanden.", out.strName.GetString());
            MessageBox(strText, "Meldung", MB_OK);
            continue;
        }
        const int nFocus = m_grDampers.GetFocusRow();
        // The new row goes at the focused row when there is one; otherwise -1 is passed.
        const int r = m_grDampers.InsertRow(nullptr, nFocus > 0 ? nFocus : -1);
        m_grDampers.SetRowData(r, static_cast<DWORD>(out.nIoId));
        m_grDampers.SetCellTextById(r, COL_OBJ, out.strName);
        m_grDampers.SetCellTextById(r, COL_SNR, out.strSnr);
        m_grDampers.SetCellTextById(r, COL_ORT, out.strOrt);
        // A damper that is inserted again no longer counts as removed.
        if (const auto it = std::find(m_removedIds.begin(), m_removedIds.end(), out.nIoId); it != m_removedIds.end())
            m_removedIds.erase(it);
        bInserted = true;
    }
    // The card is refreshed from the grid only when something was actually inserted.
    if (bInserted)
    {
        m_bGroupModified = TRUE;
        TakeDampers();
    }
    m_grDampers.StretchColumnsToWindow();
    UpdateButtons();
}

void CWrtnGrpDlg::OnRemoveDampers()
{
    // The ids are gathered before any row is deleted, because each deletion moves the rows below
    // it. Without a selection, the focused row is used. For each id, the first row with that data
    // is deleted and its id recorded in m_removedIds. The card itself takes the grid's rows when
    // it is next read.
    if (m_grDampers.GetFocusRow() <= 0)
        return;
    // The dampers shown selected, by their records (a deletion moves the rows below it).
    std::vector<DWORD> ids = m_grDampers.GetSelectedRowData();
    if (ids.empty())
        ids.push_back(m_grDampers.GetFocusRowData());
    for (const DWORD nId : ids)
        for (int r = 1; r < m_grDampers.GetRowCount(); ++r)
            if (m_grDampers.GetRowData(r) == nId)
            {
                if (m_grDampers.DeleteRow(r))
                {
                    m_removedIds.push_back(static_cast<LONG>(nId));
                    m_bGroupModified = TRUE;
                }
                break;
            }
    m_grDampers.Invalidate();
    UpdateButtons();
}

void CWrtnGrpDlg::OnExport()
{
    // An export needs the right and a group that was saved or reset; a group still without an id
    // exports nothing.
    if (!CheckRight() || !LeaveGroup(false))
        return;
    if (m_group.m_nId == 0)
        return;
    // The default name is "VK_", today's date as eight digits (year, month, day) and ".exp".
    const CString strName = "VK_" + CTime::GetCurrentTime().Format("%Y%m%d") + ".exp";
    CExportFileDialog dlg(strName, this);
    dlg.m_ofn.initialDir = VrknExportFolder();
    if (dlg.DoModal() != IDOK)
        return;
    // Repaints the dialog after the chooser closes, before the export runs.
    UpdateWindow();
    // The export uses its own card and link manager, not the dialog's, and writes the group's
    // links to the chosen path.
    RunVrknExport(this, [this, &dlg] {
        CWrtnGrpVkCard card;
        CWrtnGrpVkMngr mngr(&card);
        mngr.ExportGroupLinks(dlg.GetPathName(), m_group.m_nId);
    });
}
