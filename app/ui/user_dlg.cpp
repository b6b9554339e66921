/*
 * Edits the accounts the user manager keeps. OnInitDialog fills the grid with one row per account,
 * each row's data holding the account's id (0 for an account not yet stored). Entering a row loads
 * that account into m_card through the manager's current card, and DoDataExchange moves m_card to
 * the edits and check boxes and back again. Every edit sets m_bEnSave, so entering another row,
 * starting a new account or closing goes through AskSave first. Deleting refuses the login
 * account, and neither saving nor deleting may leave no stored account that administers users.
 */
#include "app/ui/user_dlg.h"

#include "app/core/login.h"
#include "app/core/usrmngr.h"
#include "platform/ui/dlgdata.h"

namespace
{
// Id of the grid's one column; SetCellStrById uses it to write an account's name into its row.
constexpr int kGuiName = 1;
const char kCaption[] = "Benutzerverwaltung";
const char kAdmin[] = "ADMIN";
const char kLastAdminDelete[] =
    "Das letzte Benutzerkonto mit dem Recht \"Benutzer anlegen u. ändern\" kann nicht gelöscht werden.";
const char kLastAdminSave[] = "Nach dem Speichern hätte kein Benutzerkonto mehr das Recht \"Benutzer anlegen u. "
                              "ändern\".\n\nDas Benutzerkonto wurde nicht gespeichert.";

// The rights by their check boxes.
struct SRightBox
{
    int nID;
    int nRight;
    int CUserPara::*pFlag;
};
// Ties each check box to its right and to the int member that DDX_Check exchanges. DoDataExchange
// walks this table in both directions, so a further right needs one entry here and one box in
// Template.
const SRightBox kRightBoxes[] = {
    {CUserPara::IDC_RIGHT_INBT, NUsr::RIGHT_INBT, &CUserPara::m_nRightInbt},
    {CUserPara::IDC_RIGHT_WRTN, NUsr::RIGHT_WRTN, &CUserPara::m_nRightWrtn},
    {CUserPara::IDC_RIGHT_SIM, NUsr::RIGHT_SIM, &CUserPara::m_nRightSim},
    {CUserPara::IDC_RIGHT_USR, NUsr::RIGHT_USR, &CUserPara::m_nRightUsr},
};

// Right 3 as the login gives it: the account "ADMIN" always holds it.
bool AdministersUsers(const NUsr::CCard& card)
{
    // Id 0 is a cleared or new card that is not stored, and it counts as no administrator even
    // with the box ticked or the name typed.
    return card.m_nId != 0 && (card.HasRight(NUsr::RIGHT_USR) || card.m_strName == kAdmin);
}
} // namespace

const NDlg::CDlgTemplate& CUserPara::Template()
{
    using namespace NDlg;
    // Built on the first call and kept as a function-local static, so every dialog shares one
    // layout.
    static const CDlgTemplate res{
        IDD,
        kCaption,
        {Row({
            Column({Static("Benutzerkonto"), Custom(IDC_ACCOUNTS, "MFCGrid").Chars(22).Lines(12)}),
            Column({
                Group("Benutzerdaten",
                      {
                          Field("Benutzername", Edit(IDC_NAME, ES_UPPERCASE | ES_AUTOHSCROLL).Chars(14)),
                          Field("vollständiger Name", Edit(IDC_FULLNAME, ES_UPPERCASE | ES_AUTOHSCROLL).Chars(34)),
                          Field("Kennwort", Edit(IDC_PASSWORD, ES_PASSWORD | ES_AUTOHSCROLL).Chars(14)),
                          Field("Kennwort bestätigen", Edit(IDC_CONFIRM, ES_PASSWORD | ES_AUTOHSCROLL).Chars(14)),
                      }),
                Group("Benutzerrechte",
                      {
                          Check(IDC_RIGHT_INBT, "Inbetriebnahme, Verknüpfungen"),
                          Check(IDC_RIGHT_WRTN, "Wartung"),
                          Check(IDC_RIGHT_SIM, "Simulation von Ein- Ausgängen"),
                          Check(IDC_RIGHT_USR, "Benutzer anlegen u. ändern"),
                      }),
                Stretch(),
            }),
            ButtonColumn({Push(IDC_NEW, "&Neu"), Push(IDC_SAVE, "&Speichern"), Push(IDC_DELETE, "&Löschen"), Stretch(),
                          Push(IDOK, "OK", BS_DEFPUSHBUTTON), Push(IDCANCEL, "Abbrechen")}),
        })}};
    return res;
}

CUserPara::CUserPara(CWnd* pParent) : CDialog(Template(), pParent)
{
    MapCommand(IDC_NEW, &CUserPara::OnNew);
    MapCommand(IDC_SAVE, &CUserPara::OnSaveButton);
    MapCommand(IDC_DELETE, &CUserPara::OnDelete);
    // A range mapping: every id from IDC_RIGHT_INBT to IDC_RIGHT_USR reaches OnChangedBox, so the
    // boxes must keep their ids inside it.
    MapControlRange(BN_CLICKED, IDC_RIGHT_INBT, IDC_RIGHT_USR, &CUserPara::OnChangedBox);
    // The name edit has its own handler because a changed name is also written into the grid row.
    MapControl(EN_CHANGE, IDC_NAME, &CUserPara::OnNameChanged);
    MapControl(EN_CHANGE, IDC_FULLNAME, &CUserPara::OnChanged);
    MapControl(EN_CHANGE, IDC_PASSWORD, &CUserPara::OnChanged);
    MapControl(EN_CHANGE, IDC_CONFIRM, &CUserPara::OnChanged);
}

BOOL CUserPara::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_grid.SetupColumns(GRIDF_READONLY | GRIDF_ASKROWLEAVE | GRIDF_SELECTSORT,
                        {new CGridColumnDesc(kGuiName, "Benutzername", 0, 0, GRIDCOL_READONLY), nullptr});
    // One user is edited at a time: the one row shown selected.
    m_grid.Allow({});
    if (g_pUsrMngr)
        g_pUsrMngr->OnFillCtlg(&m_grid);
    // Deleted accounts stay in the file as empty records: their rows are hidden.
    for (int row = 1; row < m_grid.GetRowCount(); ++row)
        if (m_grid.GetRowData(row) == 0)
            m_grid.SetRowHeight(row, 0);
    m_grid.StretchColumnsToWindow();
    m_grid.SetFocus();
    // FALSE because the focus was put on the grid here; TRUE would let the dialog move it to its
    // first control.
    return FALSE;
}

void CUserPara::DoDataExchange(CDataExchange* pDX)
{
    DDX_Grid(pDX, IDC_ACCOUNTS, m_grid);
    // Loading: the edits and boxes first take their values from m_card.
    if (!pDX->m_bSaveAndValidate)
    {
        m_strName = m_card.m_strName;
        m_strFullName = m_card.m_strFullName;
        for (const SRightBox& box : kRightBoxes)
            this->*box.pFlag = m_card.HasRight(box.nRight) ? 1 : 0;
    }
    NLib::DDX_Str(pDX, IDC_NAME, m_strName);
    // Limits are checked only when saving: name 10, full name 30, password 8 characters. A longer
    // entry makes UpdateData(TRUE) fail, and with it Save.
    DDV_MaxChars(pDX, m_strName, 10);
    NLib::DDX_Str(pDX, IDC_FULLNAME, m_strFullName);
    DDV_MaxChars(pDX, m_strFullName, 30);
    NLib::DDX_Str(pDX, IDC_PASSWORD, m_strPassword);
    DDV_MaxChars(pDX, m_strPassword, 8);
    NLib::DDX_Str(pDX, IDC_CONFIRM, m_strConfirm);
    DDV_MaxChars(pDX, m_strConfirm, 8);
    for (const SRightBox& box : kRightBoxes)
        DDX_Check(pDX, box.nID, this->*box.pFlag);
    // Saving: each box adds its right to the card or removes it. The password is not copied here
    // but in Save, which keeps the stored one when the edit is empty.
    if (pDX->m_bSaveAndValidate)
    {
        m_card.m_strName = m_strName;
        m_card.m_strFullName = m_strFullName;
        for (const SRightBox& box : kRightBoxes)
        {
            if (this->*box.pFlag)
                m_card.AddRight(box.nRight);
            else
                m_card.RemoveRight(box.nRight);
        }
    }
    // Runs after every exchange in either direction, so the buttons follow the m_bEn flags that
    // callers set before UpdateData.
    ShowButtons();
}

void CUserPara::ShowButtons()
{
    if (CWnd* w = GetDlgItem(IDC_NEW))
        w->EnableWindow(m_bEnNew);
    if (CWnd* w = GetDlgItem(IDC_SAVE))
        w->EnableWindow(m_bEnSave);
    if (CWnd* w = GetDlgItem(IDC_DELETE))
        w->EnableWindow(m_bEnDelete);
}

void CUserPara::FocusRow(int nRow)
{
    // While set, OnNotify hands the grid's notifications to CDialog. Without it these moves would
    // count as the user's choice of a row, asking to save and loading again.
    m_bQuietGrid = true;
    m_grid.SetFocusCell(nRow, 1);
    // With no account row (0) only the focus cell is set and no row is selected.
    if (nRow > 0)
        m_grid.SelectRow(nRow);
    m_bQuietGrid = false;
}

BOOL CUserPara::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* rec = reinterpret_cast<const CGridNotifyRec*>(lParam);
    if (static_cast<int>(wParam) != IDC_ACCOUNTS || !rec || m_bQuietGrid)
        return CDialog::OnNotify(wParam, lParam, pResult);
    switch (static_cast<int>(rec->hdr.code))
    {
    case GRIDN_ROWLEAVEQUERY:
        // Leaving a changed account asks first; Cancel keeps the row.
        if (rec->data)
            *static_cast<BOOL*>(rec->data) = AskSave();
        return TRUE;
    case GRIDN_ROWENTERED:
        // The account shown entered again (the focus left its row and came back) stays.
        if (rec->row >= 1 && !m_grid.IsRecordRow(rec->row))
            EnterRow(rec->row);
        return TRUE;
    case GRIDN_DBLCLICK:
        if (rec->row >= 1)
            EnterRow(rec->row);
        return TRUE;
    default:
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
}

void CUserPara::EnterRow(int nRow)
{
    if (!AskSave())
    {
        // Cancel: the account shown stays, and so does its row.
        FocusRow(CurRow());
        return;
    }
    // Saving put the focus back on the row that was saved.
    FocusRow(nRow);
    // The record row marks the shown account, and CurRow follows it through sorts. The manager's
    // current card then becomes this row's account, found by the id in the row data.
    m_grid.SetRecordRow(nRow);
    g_pUsrMngr->OnTakeCard(static_cast<int>(m_grid.GetRowData(nRow)));
    g_pUsrMngr->GetCard(m_card);
    // A stored account may be deleted, so Delete is enabled.
    Settle(TRUE);
}

void CUserPara::Settle(BOOL bDeletable)
{
    m_bEnNew = TRUE;
    m_bEnSave = FALSE;
    m_bEnDelete = bDeletable;
    // The password edits start empty: the stored password is never shown.
    m_strPassword.Empty();
    m_strConfirm.Empty();
    UpdateData(FALSE);
}

void CUserPara::OnChanged()
{
    // Every change enables Delete too, so a new row that was never saved can be thrown away.
    m_bEnSave = TRUE;
    m_bEnDelete = TRUE;
    ShowButtons();
}

void CUserPara::OnChangedBox(UINT)
{
    OnChanged();
}

void CUserPara::OnNameChanged()
{
    OnChanged();
    // If validation fails, for example on a name over 10 characters, the row keeps its old name.
    if (!UpdateData(TRUE))
        return;
    if (CurRow() > 0)
        m_grid.SetCellStrById(CurRow(), kGuiName, m_card.m_strName);
}

BOOL CUserPara::AskSave()
{
    // Nothing unsaved, so the caller goes on without a question.
    if (!m_bEnSave)
        return TRUE;
    switch (MessageBox("Änderungen speichern ?", kCaption, MB_YESNOCANCEL | MB_ICONQUESTION))
    {
    case IDYES:
        // FALSE from Save (refused or failed) acts as Cancel, and the caller stays on the row.
        return Save();
    case IDNO:
        // The stored account comes back, and with it its name in the row.
        if (m_card.m_nId != 0 && g_pUsrMngr->OnTakeCard(m_card.m_nId))
            g_pUsrMngr->GetCard(m_card);
        // A new account (id 0) has no stored name, so its row's name is emptied.
        if (CurRow() > 0)
            m_grid.SetCellStrById(CurRow(), kGuiName, m_card.m_nId ? m_card.m_strName : NLib::CStr());
        m_bEnSave = FALSE;
        m_strPassword.Empty();
        m_strConfirm.Empty();
        UpdateData(FALSE);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CUserPara::Save()
{
    if (!UpdateData(TRUE))
        return FALSE;
    // Checked before anything is written; on a mismatch the edits stay as typed so they can be
    // corrected.
    if (m_strPassword != m_strConfirm)
    {
        MessageBox("Das Kennwort stimmt nicht mit der Bestätigung überein.", kCaption, MB_OK);
        return FALSE;
    }
    if (m_strName.IsEmpty())
    {
        MessageBox("Bitte geben Sie einen Benutzernamen an !", "Eingabefehler", MB_OK);
        return FALSE;
    }
    // A login name is one account's only.
    if (g_pUsrMngr->FindByName(m_strName))
    {
        NUsr::CCard other;
        // FindByName made the found account the manager's current card; it is read and then closed
        // again.
        g_pUsrMngr->GetCard(other);
        g_pUsrMngr->OnCloseCard();
        // The same id means the account keeps its own name, which is allowed.
        if (other.m_nId != m_card.m_nId)
        {
            NLib::CStr text;
            text.Format("Der Benutzername %s ist bereits vergeben !", static_cast<const char*>(m_strName));
            MessageBox(text, kCaption, MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
    }
    if (RefuseSave())
        return FALSE;
    // Empty password edits leave the stored password as it is.
    if (!m_strPassword.IsEmpty() || m_card.m_nId == 0)
        m_card.m_strPassword = m_strPassword;
    m_card.m_nLevel = 1;

    // A row is added only when no row is marked as the shown account (CurRow 0); an account from
    // OnNew already has its row.
    if (CurRow() == 0)
    {
        m_grid.SetRowCount(m_grid.GetRowCount() + 1);
        m_grid.SetRecordRow(m_grid.GetRowCount() - 1);
    }
    m_grid.SetCellStrById(CurRow(), kGuiName, m_strName);
    FocusRow(CurRow());
    m_grid.SetFocus();

    BOOL ok = FALSE;
    // A stored account (id not 0) is taken by its id and modified. Id 0 makes a new record after
    // any current card is closed.
    if (m_card.m_nId != 0)
        ok = g_pUsrMngr->OnTakeCard(m_card.m_nId) && g_pUsrMngr->OnModifyCard(&m_card);
    else
    {
        g_pUsrMngr->OnCloseCard();
        ok = g_pUsrMngr->OnMakeCard(m_card);
    }
    if (!ok)
    {
        MessageBox("Datensatz konnte nicht gespeichert werden.", kCaption, MB_OK);
        return FALSE;
    }
    // Reading the card back gives a new account its id. That id becomes the row's data, so
    // entering the row later finds the account.
    g_pUsrMngr->GetCard(m_card);
    m_grid.SetRowData(CurRow(), static_cast<DWORD>(m_card.m_nId));
    // FALSE: Delete stays off until the next change or row entry.
    Settle(FALSE);
    return TRUE;
}

void CUserPara::OnSaveButton()
{
    Save();
}

void CUserPara::OnNew()
{
    if (!AskSave())
        return;
    // No manager card stays current while the new account is typed; Save makes it with OnMakeCard.
    g_pUsrMngr->OnCloseCard();
    m_card.Clear();
    m_strPassword.Empty();
    m_strConfirm.Empty();
    m_bEnNew = FALSE;
    m_bEnSave = TRUE;
    m_bEnDelete = TRUE;
    m_grid.SetRowCount(m_grid.GetRowCount() + 1);
    m_grid.SetRecordRow(m_grid.GetRowCount() - 1);
    // Row data 0 marks an account that is not stored, which OnDelete removes without touching the
    // file.
    m_grid.SetRowData(CurRow(), 0);
    FocusRow(CurRow());
    UpdateData(FALSE);
    GotoDlgCtrl(GetDlgItem(IDC_NAME));
}

bool CUserPara::StoredAccount(int nId, NUsr::CCard& card)
{
    card.Clear();
    // On success the manager's current card is left on nId; callers close it with OnCloseCard when
    // done.
    return nId != 0 && g_pUsrMngr->OnTakeCard(nId) && g_pUsrMngr->GetCard(card);
}

bool CUserPara::OtherAdministrator(int nId)
{
    bool other = false;
    NUsr::CCard card;
    // Stops at the first administrator found. Rows with data 0 fail StoredAccount and are skipped;
    // for example, with rows for ids 2, 5 and 7 and nId 5, only ids 2 and 7 are read from the
    // file.
    for (int row = 1; row < m_grid.GetRowCount() && !other; ++row)
    {
        const int id = static_cast<int>(m_grid.GetRowData(row));
        if (id != nId && StoredAccount(id, card))
            other = AdministersUsers(card);
    }
    g_pUsrMngr->OnCloseCard();
    return other;
}

bool CUserPara::RefuseDelete()
{
    // What the file holds decides, not the edits shown (a name typed, a box unticked).
    NUsr::CCard stored;
    if (!StoredAccount(m_card.m_nId, stored))
        return false;
    // The account logged in with is known by its record, whatever it is called now.
    const bool bOwn = g_login.IsLoginAccount(g_pUsrMngr->GetCardRecord(), stored.m_nId);
    g_pUsrMngr->OnCloseCard();
    const char* why = nullptr;
    if (bOwn)
        why = "Das eigene Benutzerkonto kann nicht gelöscht werden.";
    else if (AdministersUsers(stored) && !OtherAdministrator(stored.m_nId))
        why = kLastAdminDelete;
    if (why)
        MessageBox(why, kCaption, MB_OK | MB_ICONEXCLAMATION);
    return why != nullptr;
}

bool CUserPara::RefuseSave()
{
    // Saving may not take right 3 from the last account that holds it.
    NUsr::CCard stored;
    // Only an account that administers users as stored can lose the right; a new account, or one
    // that never had it, passes.
    const bool administered = StoredAccount(m_card.m_nId, stored) && AdministersUsers(stored);
    g_pUsrMngr->OnCloseCard();
    // Example: the stored card holds right 3, the edit unticks it, and no other row's stored
    // account holds it or is named ADMIN, so the save is refused.
    if (!administered || AdministersUsers(m_card) || OtherAdministrator(m_card.m_nId))
        return false;
    MessageBox(kLastAdminSave, kCaption, MB_OK | MB_ICONEXCLAMATION);
    return true;
}

void CUserPara::OnDelete()
{
    // A stored account: the refusal checks come first, then the manager deletes the record.
    if (m_card.m_nId != 0)
    {
        if (RefuseDelete())
            return;
        if (g_pUsrMngr->OnTakeCard(m_card.m_nId) && g_pUsrMngr->OnDeleteCard())
        {
            // The row of the account, wherever a sort has put it.
            m_bQuietGrid = true;
            if (CurRow() > 0)
                m_grid.DeleteRow(CurRow());
            m_bQuietGrid = false;
            g_pUsrMngr->OnCloseCard();
            m_card.Clear();
            m_grid.SetFocus();
        }
    }
    else if (CurRow() > 0 && m_grid.GetRowData(CurRow()) == 0)
    {
        // A new account not stored yet: its row goes.
        m_bQuietGrid = true;
        m_grid.DeleteRow(CurRow());
        m_bQuietGrid = false;
        m_card.Clear();
    }
    // Also clears the Save flag, so a card cleared here is not offered for saving.
    Settle(FALSE);
}

void CUserPara::OnOK()
{
    // Cancel in the save question keeps the dialog open.
    if (!AskSave())
        return;
    g_pUsrMngr->OnCloseCard();
    EndDialog(IDOK);
}

void CUserPara::OnCancel()
{
    // Like OK, closing with Cancel still offers to save; the two differ only in the code EndDialog
    // gets.
    if (!AskSave())
        return;
    g_pUsrMngr->OnCloseCard();
    EndDialog(IDCANCEL);
}
