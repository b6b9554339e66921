// CMldrDlg: the commands that act on all modules or on the central unit, the display-module
// assignment, the menu's state, and what the table builders ask of the editor.
#include "editors/flap_assign.h"
#include "editors/mldr_export.h"
#include "editors/ui/flap_status_dlg.h"
#include "editors/ui/mldr_dlg.h"
#include "editors/ui/mldr_import_dlg.h"
#include "editors/zntr_area.h"
#include "framework/excp.h"
#include "link/zntr_edit_hooks.h"
#include "platform/base/filedlg.h"
#include "platform/base/msgbox.h"
#include "platform/db/daoexception.h"
#include "project/mldr_mngr.h"
#include "project/prop_card.h"

namespace
{

// The function classes handed to the host's CheckUserLevel by SendNumberTable: 4 before the 3964R
// data words are sent, 5 before the MODBUS registers.
constexpr int c_nClassDataWords = 4;
constexpr int c_nClassRegisters = 5;
const char c_szNoRight[] = "Sie haben keine Berechtigung für diese Funktion !";

// The program's central-unit manager as the editor asks it.
class CZntrOfProgram : public IMldrDlgZntr
{
  public:
    // Without a central-unit manager the unit counts as not connected (-1), so SendNumberTable
    // shows its no-connection box and sends nothing.
    int ChkConnect() override
    {
        return GetZntrEdit() ? GetZntrEdit()->ChkConnect() : -1;
    }
    // True only when a manager exists, is connected and its firmware has BACnet; OnDeleteAllDispq
    // returns without a box otherwise.
    bool HasBacnet() const override
    {
        return GetZntrEdit() && GetZntrEdit()->IsConnected() && GetZntrEdit()->HasFwBacnet();
    }
};

// The import's choices, kept for the program run.
struct TImportChoices
{
    // The names, second names, markers, locations and descriptions start chosen, alarm values and
    // event enables do not.
    BOOL bIoName = TRUE;
    BOOL bIoName2 = TRUE;
    BOOL bMarker = TRUE;
    BOOL bLocation = TRUE;
    BOOL bAlarmValue = FALSE;
    BOOL bEventEnable = FALSE;
    BOOL bDescription = TRUE;
};
// At namespace scope, so every editor opened in the same run starts its import dialog with the
// choices of the last import accepted with OK.
TImportChoices s_import;

// The central unit the dialog was given, or else one function-local object that reaches the
// program's manager; that object is built on first use and lives until the program ends.
IMldrDlgZntr& ZntrOf(IMldrDlgZntr* pZntr)
{
    static CZntrOfProgram program;
    return pZntr ? *pZntr : program;
}

} // namespace

// Each command that changes data or sends it starts here and returns at once on false; the box is
// shown only on refusal.
bool CMldrDlg::CheckEditRight()
{
    if (HasRight())
        return true;
    MessageBox(c_szNoRight, NPlat::GetAppName(), MB_OK);
    return false;
}

// ---------------------------------------------------------------------------------------------
// The table builders

bool CMldrDlg::AskListingPath(const CListingFileDlg& dlg, CString& strPath)
{
    // A save chooser owned by this dialog, filled from what the table builder asks; the overwrite
    // prompt is only added when the builder sets bOverwritePrompt.
    NPlat::FileDlgArgs args;
    args.hOwner = GetSafeHwnd();
    args.kind = NPlat::EFileChooser::Save;
    args.folder = dlg.strFolder;
    args.fileName = dlg.strName;
    args.defExt = dlg.strDefExt;
    args.filter = dlg.strFilter;
    args.flags = OFN_HIDEREADONLY | (dlg.bOverwritePrompt ? OFN_OVERWRITEPROMPT : 0);
    const NPlat::FileDlgAnswer answer = NPlat::FileDialog(args);
    // Cancel, or any other answer than IDOK, leaves strPath as it was.
    if (answer.result != IDOK)
        return false;
    strPath = answer.path;
    return true;
}

void CMldrDlg::BeginWait()
{
    // The repaint is requested before the cursor changes; the cursor lasts as long as m_pWait
    // holds it, and a second BeginWait replaces the first cursor object.
    Invalidate();
    m_pWait = std::make_unique<CWaitCursor>();
}

void CMldrDlg::EndWait()
{
    m_pWait.reset();
}

void CMldrDlg::ClearDispqChanged()
{
    // Resets the flag that OnAssignDispq sets after a changed assignment.
    m_bDispqChanged = 0;
}

void CMldrDlg::OnSendEAKennung()
{
    if (!CheckEditRight())
        return;
    // The dialog goes to the builder as its IMldrUplParent, so the builder reaches AskListingPath,
    // BeginWait, EndWait, ClearDispqChanged and OnExit above.
    OnMldrUplEAKennung(this);
}

void CMldrDlg::OnSendDescription()
{
    if (!CheckEditRight())
        return;
    OnMldrUplDescription(this);
}

void CMldrDlg::OnSendDispqTable()
{
    if (!CheckEditRight())
        return;
    OnMldrUplDispqTable(this);
}

// ---------------------------------------------------------------------------------------------
// Exports and the import

void CMldrDlg::OnExportEde()
{
    ::OnExportEde(this);
}

// Unlike the import, the exports ask no right and leave pending edits of the shown module as they
// are.
void CMldrDlg::OnExportEAKennung()
{
    ::OnExportEAKennung(this);
}

void CMldrDlg::OnImportEAKennung()
{
    if (!CheckEditRight())
        return;
    // The import may change the rows of the module shown: its edits are stored or thrown away
    // first.
    if (m_bModified && !CanLeaveRow())
        return;
    // The dialog opens with the choices of the last import accepted; they are taken back only on
    // OK.
    CMldrImportDlg dlg(this);
    dlg.m_bIoName = s_import.bIoName;
    dlg.m_bIoName2 = s_import.bIoName2;
    dlg.m_bMarker = s_import.bMarker;
    dlg.m_bLocation = s_import.bLocation;
    dlg.m_bAlarmValue = s_import.bAlarmValue;
    dlg.m_bEventEnable = s_import.bEventEnable;
    dlg.m_bDescription = s_import.bDescription;
    if (dlg.DoModal() == IDOK)
        s_import = {dlg.m_bIoName,     dlg.m_bIoName2,     dlg.m_bMarker,     dlg.m_bLocation,
                    dlg.m_bAlarmValue, dlg.m_bEventEnable, dlg.m_bDescription};
    // The module shown as the import left it, so that storing it keeps what was imported.
    ReloadCurRow();
    // The module grid shows the locations as they were: the editor closes, the next opening shows
    // the import, however the import dialog was ended.
    if (dlg.m_nModulesUpdated != 0)
        OnExit();
}

// ---------------------------------------------------------------------------------------------
// 3964R data words and MODBUS registers

void CMldrDlg::SendNumberTable(bool bModbus)
{
    // The checks run in this order: the right (its own box), the host's user level, the
    // connection, then the table is prepared and only then sent.
    if (!HasRight())
    {
        MessageBox("Sie haben keine Berechtigung zum Transfer dieser Daten an die Zentrale !", NPlat::GetAppName(),
                   MB_OK);
        return;
    }
    // Without a host nothing is sent and no box appears; with one, a refused level shows the
    // host's own box.
    if (!m_pHost || !m_pHost->CheckUserLevel(bModbus ? c_nClassRegisters : c_nClassDataWords))
        return;
    try
    {
        if (ZntrOf(m_pZntr).ChkConnect() < 0)
        {
            MessageBox("Keine Verbindung zur Zentrale .", NPlat::GetAppName(), MB_OK);
            return;
        }
        // nPrepared stays 0 both when preparing yields no entries and when a duplicate is caught,
        // so both end in the one box about unique bus positions.
        int nPrepared = 0;
        try
        {
            nPrepared = bModbus ? g_pMldrMngr->PrepareRegisterNumbers() : g_pMldrMngr->PrepareDataWords();
        }
        catch (const NMldr::CDuplicateExcp&)
        {
            // Two modules on one bus position or number: this command's own text below.
        }
        if (nPrepared == 0)
        {
            MessageBox("Die Melder-Stammdaten sind Fehlerhaft. Prüfen Sie die Eindeutigkeit der Busposition.",
                       NPlat::GetAppName(), MB_OK);
            return;
        }
        if (bModbus)
            g_pMldrMngr->SendRegisterNumbers();
        else
            g_pMldrMngr->SendDataWords();
    }
    catch (const NLib::CExcp& e)
    {
        // Library exceptions from connecting, preparing or sending show their own text; any other
        // exception shows the general transfer error.
        MessageBox(e.GetText(), NPlat::GetAppName(), MB_OK);
    }
    catch (...)
    {
        MessageBox("Ein Fehler ist während der Übertragung aufgetreten !", NPlat::GetAppName(), MB_OK);
    }
}

void CMldrDlg::OnSendDataWords()
{
    SendNumberTable(false);
}

void CMldrDlg::OnSendRegNr()
{
    SendNumberTable(true);
}

void CMldrDlg::OnSetDataWords1to1()
{
    // The command is dropped without a box when the protocol at opening was not 3964R; the right
    // is asked only after that.
    if (!m_bProt3964R || !CheckEditRight())
        return;
    // The prompt shows the rule: data word = bus position - 1, so bus 5 gets data word 4.
    if (MessageBox("Die Zuordnung der Datenbausteine u. Datenworte zur Melder-Busposition\n wird nun auf die "
                   "1:1-Zuordnung (Datenwort-Nr = Bus-Nr - 1) gesetzt.",
                   "3964R-Datenwortzuordnung ändern", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    try
    {
        g_pMldrMngr->AssignDataWords(TRUE);
    }
    catch (const CDaoException& e)
    {
        ShowDbError("Die Datenworte konnten nicht zugeordnet werden", e.GetDescription());
        return;
    }
    // Only a successful assignment closes the editor; after a database error it stays open.
    OnExit();
}

void CMldrDlg::OnSetRegNr1to1()
{
    // MODBUS counterpart: register number = bus position, so bus 5 gets register 5; a protocol
    // other than MODBUS drops the command silently.
    if (!m_bProtModbus || !CheckEditRight())
        return;
    if (MessageBox("Die Zuordnung der MODBUS-Registernummer zur Melder-Busposition wird nun\nauf die 1:1-Zuordnung "
                   "(Register-Nr = Bus-Nr) gesetzt.",
                   "MODBUS-Registerzuordnung ändern", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    try
    {
        g_pMldrMngr->AssignRegisterNumbers(TRUE);
    }
    catch (const CDaoException& e)
    {
        ShowDbError("Die Registernummern konnten nicht zugeordnet werden", e.GetDescription());
        return;
    }
    OnExit();
}

// ---------------------------------------------------------------------------------------------
// Display modules

void CMldrDlg::OnAssignDispq()
{
    if (!CheckEditRight())
        return;
    // The assignment dialog works on the bus position and serial the card holds now;
    // m_bDispqChanged is set only when it ends with OK and reports a change.
    CFlapStatusDlg dlg(this);
    dlg.m_nDispBus = m_card.m_nBus;
    dlg.m_strDispSnr = m_card.m_strSnr;
    if (dlg.DoModal() == IDOK && dlg.m_bChanged)
        m_bDispqChanged = 1;
}

void CMldrDlg::OnClearDispq()
{
    if (!CheckEditRight())
        return;
    CString strText;
    strText.Format("Möchten Sie die Zuordnung für das DISPQ Module [%d] SN %s wirklich löschen ?\n\n", m_card.m_nBus,
                   m_card.m_strSnr.GetString());
    // Anything but OK leaves the assignment; after OK the user log gets its entry before the
    // assignment is deleted.
    if (MessageBox(strText, "Zuordnung eines QMB/DISPQ Moduls löschen", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    CString strLog;
    strLog.Format("Zuordnung des QMB/DISPQ Modules [%d] SN %s gelöscht...", m_card.m_nBus, m_card.m_strSnr.GetString());
    NZntrArea::LogUser(strLog);
    NFlap::DeleteAssignment(m_card.m_nBus, m_card.m_strSnr);
}

void CMldrDlg::OnDeleteAllDispq()
{
    // Without a connected BACnet unit the command ends silently, before the right is asked.
    if (!ZntrOf(m_pZntr).HasBacnet())
        return;
    if (!CheckEditRight())
        return;
    if (MessageBox("Möchten Sie die Zuordnung aller Anzeigemodule DISPQ wirklich löschen ?\n\n",
                   "Zuordnung ALLER QMB/DISPQ Module löschen", MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
        return;
    NZntrArea::LogUser("Zuordnung der QMB/DISPQ vollständig gelöscht...");
    NFlap::DeleteAllAssignments();
}

void CMldrDlg::OnAutoAssignDispq()
{
    if (!CheckEditRight())
        return;
    // The previous assignment of all display modules is overwritten once the user answers yes.
    if (MessageBox("Möchten Sie nun die Zuordnung ALLER QMB/DISPQ-Module automatisch erzeugen ?\r\n\nIn der "
                   "Busreihenfolge werden den Klappenanzeigen der Reihe nach Tirl- bzw. Tirlo-Module zugeordnet.\r\n\n"
                   "Bitte beachten Sie, daß die vorherige Konfiguration überschrieben wird !",
                   "Klappenanzeige automatisch zuordnen", MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    try
    {
        NFlap::AutoAssign(*g_pMldrMngr);
    }
    catch (const CDaoException& e)
    {
        ShowDbError("Die Zuordnung konnte nicht gespeichert werden", e.GetDescription());
        // The table in memory as stored.
        g_pMldrMngr->LoadDispqTable();
    }
}

// ---------------------------------------------------------------------------------------------
// The menu

void CMldrDlg::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
    // The system menu and a missing popup are left as the framework built them.
    if (bSysMenu || !pPopupMenu)
        return;
    const auto enable = [pPopupMenu](UINT nID, bool bEnable) {
        pPopupMenu->EnableMenuItem(nID, MF_BYCOMMAND | (bEnable ? MF_ENABLED : MF_GRAYED));
    };
    const bool bRight = HasRight();
    // New, save, delete and import follow the user's right each time a popup opens.
    for (UINT nID : {ID_MLDR_NEW, ID_MLDR_SAVE, ID_MLDR_DELETE})
        enable(nID, bRight);
    enable(ID_IMPORT_EAKENNUNG, bRight);
    // Only the popup at index 1 sets the send and 1:1 items, and these follow the protocol at
    // opening, not the right; the commands ask the right themselves.
    if (nIndex == 1)
    {
        enable(ID_SEND_DATAWORDS, m_bProt3964R);
        enable(ID_SET_DATAWORDS_1TO1, m_bProt3964R);
        enable(ID_SEND_REGNR, m_bProtModbus);
        enable(ID_SET_REGNR_1TO1, m_bProtModbus);
    }
}
