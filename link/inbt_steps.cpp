// The commissioning manager's steps: the table of steps, the dispatcher and one function per
// step of the scan, the module check, the protocol table, the links, the link program, the
// protocol parameters and the ring-bus test.
#include "framework/excp.h"
#include "link/busy_guard.h"
#include "link/inbt_hooks.h"
#include "link/inbt_mngr.h"
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "link/zntr_states.h"
#include "link/zntr_trf.h"
#include "platform/db/daoexception.h"
#include "platform/serial/serialport.h"
#include "project/mldr_mngr.h"
#include "project/prop_card.h"
#include "project/prop_mngr.h"

#include <algorithm>

namespace
{
// States of the central-unit manager's transfers that commissioning watches.
constexpr int TRF_IDLE = ZNTR_MNGR_STATE_IDLE;
constexpr int TRF_VK_START = ZNTR_MNGR_STATE_VK_START;
constexpr int TRF_IOUP_STOP = ZNTR_MNGR_STATE_IOUP_STOP;
constexpr int TRF_REGNR_FIRST = ZNTR_MNGR_STATE_MODBUS_RN_START;
constexpr int TRF_REGNR_LAST = ZNTR_MNGR_STATE_MODBUS_RN_STOP;
constexpr int TRF_VDW_FIRST = ZNTR_MNGR_STATE_VDW_TABLE_START;
constexpr int TRF_VDW_LAST = ZNTR_MNGR_STATE_VDW_STOP;

constexpr int SCAN_TICKS_MAX = 7200;
constexpr int ANSWER_WAIT_MS = 30000; // the engine gives a line up after two answer deadlines
constexpr int LINKS_WAIT_MS = 90000;  // the owner of the unit's state asks a refusing unit a few times
constexpr int VRKN_TICKS_MAX = 4000;
constexpr int VRKN_WAIT_MAX = 3000;

bool ContainsNoCase(const CString& s, const char* psz)
{
    CString up(s);
    up.MakeUpper();
    return up.Find(psz) >= 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// The table of steps: what each does and whether it talks to the unit. The steps that send to
// the unit or wait for its answers end when the link is lost; the scan and the ring-bus build
// are left out, as the unit may stay quiet for long while the ring bus discharges or builds.

const CInbtMngr::CStepRow CInbtMngr::s_steps[] = {
    {eStepStart, &CInbtMngr::StepStart, true},
    {31, &CInbtMngr::StepScanPrepare, true},
    {32, &CInbtMngr::StepScanPrepare, true},
    {33, &CInbtMngr::StepLinksOff, true},
    {34, &CInbtMngr::StepIoStates, true},
    {35, &CInbtMngr::StepIoStatesSent, true},
    {eStepScan, &CInbtMngr::StepScanLines, false},
    {eStepScanEnd, &CInbtMngr::StepScanLines, false},
    {eStepScanDone, &CInbtMngr::StepScanDone, true},
    {2, &CInbtMngr::StepCheckMldr, false},
    {eStepWaitUser, &CInbtMngr::StepWaitUser, false},
    {4, &CInbtMngr::StepUpdateMldr, false},
    {28, &CInbtMngr::StepSignature, true},
    {29, &CInbtMngr::StepProjectName, true},
    {5, &CInbtMngr::StepTableRequest, true},
    {6, &CInbtMngr::StepTableRequest, true},
    {62, &CInbtMngr::StepTableAnswer, true},
    {63, &CInbtMngr::StepTableAnswer, true},
    {7, &CInbtMngr::StepMarkers, false},
    {10, &CInbtMngr::StepCheckSymbols, false},
    {eStepLinkSymbols, &CInbtMngr::StepLinksToMend, false},
    {eStepLinkRecords, &CInbtMngr::StepLinksToMend, false},
    {12, &CInbtMngr::StepLinksUpdate, false},
    {13, &CInbtMngr::StepCheckRecords, false},
    {64, &CInbtMngr::StepUploadPrepare, false},
    {16, &CInbtMngr::StepUploadStart, true},
    {60, &CInbtMngr::StepUploadAnswer, true},
    {61, &CInbtMngr::StepUploadPause, true},
    {17, &CInbtMngr::StepProtocolStart, true},
    {18, &CInbtMngr::StepProtocolParams, true},
    {19, &CInbtMngr::StepProtocolParams, true},
    {20, &CInbtMngr::StepProtocolParams, true},
    {21, &CInbtMngr::StepProtocolParams, true},
    {eStepUnitAnswers, &CInbtMngr::StepUnitAnswers, true},
    {eStepRingTest, &CInbtMngr::StepRingTestStart, true},
    {51, &CInbtMngr::StepRingTest, false},
    {53, &CInbtMngr::StepRingTestEnd, true},
    {eStepEnd, &CInbtMngr::StepEnd, false},
};

int CInbtMngr::Step(int nTickMs)
{
    // The timer keeps firing while a box of a step is open.
    if (m_bInStep)
        return m_nInbtResult;
    CBusyGuard busy(m_bInStep);
    m_nTickMs = nTickMs > 0 ? nTickMs : 100;
    if (m_nCountdown > 0)
        --m_nCountdown;
    // A failure holds until the dialog resets the manager; nothing is sent again meanwhile.
    if (m_nInbtStep == 0 || m_nInbtResult == eResFailed)
        return m_nInbtResult;
    if (!g_pZntrMngr || !g_pMldrMngr)
    {
        Fail();
        return m_nInbtResult;
    }
    const auto it = std::find_if(std::begin(s_steps), std::end(s_steps),
                                 [this](const CStepRow& r) { return r.nStep == m_nInbtStep; });
    if (it == std::end(s_steps))
    {
        m_nInbtStep = 0;
        return m_nInbtResult;
    }
    if (it->bTalksToUnit && !LinkUp())
    {
        Fail("Die Verbindung zur Zentrale ist unterbrochen.");
        return m_nInbtResult;
    }
    (this->*it->pStep)();
    return m_nInbtResult;
}

// ---------------------------------------------------------------------------------------------
// The scan

void CInbtMngr::StepStart()
{
    CZntrMngr& zntr = Zntr();
    // An upload of the run before may still be ending: its end sets the unit's pause and link
    // processing back, which must not come in among the scan's commands.
    if (!zntr.IsTrfAtRest())
    {
        if (m_nStartWait++ == 0)
            Log("Die Übertragung zur Zentrale läuft noch. Die Inbetriebnahme beginnt, sobald die Übertragung zur "
                "Zentrale beendet ist.");
        if (m_nStartWait > VRKN_WAIT_MAX)
            Fail("Die Übertragung zur Zentrale endet nicht. Die Inbetriebnahme wurde nicht begonnen.");
        return;
    }
    m_bSavedStatusReg = zntr.GetFwStatusReg();
    m_bSavedSync = zntr.GetFwSync();
    m_bFlagsSaved = true;
    zntr.SetFwStatusReg(0);
    zntr.SetFwSync(0);
    Notify(1, 0, nullptr);
    if (zntr.GetFwBacnet())
        zntr.SendStop();
    m_nCountdown = Ticks(5000);
    m_nInbtResult = eResIdle;
    m_nInbtStep = 31;
}

// Steps 31 and 32: the unit pauses and resets its scan.
void CInbtMngr::StepScanPrepare()
{
    if (!CountdownDone())
        return;
    Zntr().ScanStep(m_nInbtStep == 31 ? 2 : 3);
    m_nCountdown = Ticks(500);
    ++m_nInbtStep;
}

// Step 33: scan step 4 switches the unit's link processing off; every way out sets it back.
void CInbtMngr::StepLinksOff()
{
    if (!CountdownDone())
        return;
    // The scan holds them off until a way out lets go; what an earlier way out followed is
    // overtaken.
    m_bLinksSwitched = true;
    m_bLinksAsked = false;
    m_sLinksNote.Empty();
    Zntr().ScanStep(4);
    m_nCountdown = Ticks(500);
    g_pMldrMngr->CreateIOtable();
    m_nInbtStep = 34;
}

// Step 34: with the data synchronisation the last I/O states go up before the scan.
void CInbtMngr::StepIoStates()
{
    if (!CountdownDone())
        return;
    if (!m_bSavedSync)
    {
        StartScan();
        return;
    }
    m_nCountdown = Ticks(20000);
    Log("letzte E/A Zustände übertragen...");
    Zntr().StartIoUpload();
    m_nInbtStep = 35;
}

// Step 35: the scan starts shortly after the upload of the I/O states ended, or after its time.
void CInbtMngr::StepIoStatesSent()
{
    const int nTrf = Zntr().GetTrfState();
    if (m_nCountdown > 30 && (nTrf == TRF_IOUP_STOP || nTrf == TRF_IDLE))
        m_nCountdown = 30;
    if (CountdownDone())
        StartScan();
}

void CInbtMngr::StartScan()
{
    Zntr().ScanStep(5);
    Notify(2, 0, nullptr);
    m_nInbtStep = eStepScan;
}

void CInbtMngr::StepScanLines()
{
    const int nRead = ReadScan();
    // A port that went away (the adapter pulled) brings no more lines: the scan cannot be read
    // whole. A unit that does not answer is told; the scan waits on, as the unit may be quiet
    // while its ring bus discharges.
    if (const NPlat::ISerialPort* pPort = g_pProt ? g_pProt->GetPort() : nullptr; pPort && !pPort->IsOpen())
    {
        Fail("Die Verbindung zur Zentrale ist unterbrochen: die Schnittstelle ist nicht mehr verfügbar.\r\nDie "
             "Bussuche wird nicht übernommen; es wurde kein Melder geändert.");
        return;
    }
    const bool bLinkUp = g_pProt && g_pProt->GetLinkUp();
    if (!bLinkUp && !m_bLinkDownTold)
    {
        CString s;
        s.Format("Die Zentrale antwortet nicht; die Verbindung ist möglicherweise unterbrochen. Die Bussuche wartet "
                 "noch höchstens %d Minuten auf die Zentrale; gehen Zeilen verloren, wird sie ohne Änderung "
                 "abgebrochen.",
                 std::max(1, (SCAN_TICKS_MAX - m_nScanTicks) * m_nTickMs / 60000));
        Log(s);
        m_bLinkDownTold = true;
    }
    else if (bLinkUp && m_bLinkDownTold)
    {
        Log("Die Zentrale antwortet wieder.");
        m_bLinkDownTold = false;
    }
    if (m_nInbtStep == eStepScan)
    {
        if (++m_nScanTicks > SCAN_TICKS_MAX)
        {
            m_bScanTimedOut = true;
            Fail();
            return;
        }
        if (nRead == 3)
        {
            m_nCountdown = Ticks(3000);
            m_nInbtStep = eStepScanEnd;
        }
        return;
    }
    if (CountdownDone())
        m_nInbtStep = eStepScanDone;
}

// Step 39: a scan the program cannot read whole, or without a single module, would take present
// modules off the bus.
void CInbtMngr::StepScanDone()
{
    Zntr().Owed().SendAgain(CWrtnOwed::eLoglevel);
    if (const CString sRefusal = ScanRefusal(); !sRefusal.IsEmpty())
        Fail(sRefusal);
    else if (m_found.empty())
        Fail("Es wurde kein Melder gefunden.");
    else
        m_nInbtStep = 2;
}

// ---------------------------------------------------------------------------------------------
// The modules

// Step 2: the modules found against the project's.
void CInbtMngr::StepCheckMldr()
{
    m_nInbtResult = eResIdle;
    try
    {
        m_nSub[eSubCheck] = OnCheckMldrCard();
    }
    catch (const CDaoException& e)
    {
        g_pMldrMngr->OnCloseCard();
        LogDbError("Die Melder-Stammdaten konnten nicht gelesen werden.", e);
        m_nSub[eSubCheck] = 1;
    }
    switch (m_nSub[eSubCheck])
    {
    case 0:
        m_nInbtStep = 28;
        break;
    case 1:
        Fail("Es wurde kein Melder geändert.");
        break;
    case 2:
        m_nSub[eSubConfirm] = -1;
        m_nInbtStep = eStepWaitUser;
        break;
    default:
        m_nInbtStep = 4;
        break;
    }
}

// Step 3: the user decides.
void CInbtMngr::StepWaitUser()
{
    if (m_nSub[eSubConfirm] == 0)
        m_nInbtStep = 4;
}

// Step 4: the module table corrected, then checked again.
void CInbtMngr::StepUpdateMldr()
{
    if ((m_nSub[eSubUpdate] = OnUpdateMldrCard()) == 0)
    {
        // The update is stored: the next step is set before the box of a hold the registry
        // values refuse holds the run (the manager tells that box and this log).
        m_nInbtStep = 2;
        Zntr().SetPrgStale(true);
    }
    else
        Fail("Die Melder-Stammdaten konnten nicht geändert werden.");
}

void CInbtMngr::StepSignature()
{
    Log("Signatur wird geschrieben...");
    CPropCard& prop = GetLivePropCard();
    prop.m_strSgnt = "new";
    SendWatched("signature", [&prop] { return Zntr().WriteSignature(prop.m_strSgnt, true) != 0; });
    prop.m_strSgnt = Zntr().GetSignature();
    m_nInbtStep = 29;
}

void CInbtMngr::StepProjectName()
{
    CZntrMngr& zntr = Zntr();
    // The unit takes the name when its firmware has the data synchronisation; the live flag
    // is off while commissioning runs, so the one saved at the start decides.
    if (m_bSavedSync)
    {
        Log("Projektname speichern...");
        IProtApp* pApp = g_pProt ? g_pProt->GetApp() : nullptr;
        zntr.SetFwSync(m_bSavedSync);
        SendWatched("parameter project", [&zntr, pApp] {
            zntr.SetProjectName(pApp ? pApp->GetProjectName() : CString(), true);
            return true;
        });
        zntr.SetFwSync(0);
    }
    BOOL bWritten = FALSE;
    try
    {
        CPropMngr prop;
        bWritten = prop.OnWrite(GetLivePropCard());
    }
    catch (const CDaoException& e)
    {
        LogDbError("Die Einstellungen konnten nicht gespeichert werden.", e);
        Fail();
        return;
    }
    if (!bWritten)
    {
        Fail("Die Einstellungen konnten nicht gespeichert werden.");
        return;
    }
    switch (GetLivePropCard().m_prot.m_nProtId)
    {
    case CPropCard::eProt3964R:
        m_nInbtStep = 5;
        break;
    case CPropCard::eProtModbus:
        m_nInbtStep = 6;
        break;
    default:
        m_nInbtStep = 7;
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The protocol table

// Steps 5 (3964R) and 6 (MODBUS): the table is requested once the unit's transfers are at rest;
// a request while another one runs is refused.
void CInbtMngr::StepTableRequest()
{
    if (!Zntr().IsTrfAtRest() && ++m_nTableWait <= VRKN_WAIT_MAX)
        return;
    m_nTableWait = 0;
    SendTable(m_nInbtStep == 6);
}

// Steps 62 (MODBUS) and 63 (3964R): the unit's answer to the table.
void CInbtMngr::StepTableAnswer()
{
    if (WaitTable(m_nInbtStep == 62))
        m_nInbtStep = 7;
}

void CInbtMngr::SendTable(bool bModbus)
{
    BOOL bSent = FALSE;
    try
    {
        bSent = AssignAndSendTable(bModbus);
    }
    catch (const NLib::CExcp& e)
    {
        Fail(CString(static_cast<const char*>(e.GetText())));
        return;
    }
    catch (const CDaoException& e)
    {
        LogDbError(bModbus ? "Die Registernummern konnten nicht zugeordnet werden."
                           : "Die Datenworte konnten nicht zugeordnet werden.",
                   e);
        Fail();
        return;
    }
    m_nSub[bModbus ? eSubRegNr : eSubVdw] = bSent ? 0 : 1;
    if (!bSent)
    {
        Fail();
        return;
    }
    m_bTableAcked = false;
    m_nCountdown = Ticks(bModbus ? 4000 : 3000);
    m_nInbtStep = bModbus ? 62 : 63;
}

BOOL CInbtMngr::AssignAndSendTable(bool bModbus)
{
    NMldr::CMngr& mldr = *g_pMldrMngr;
    const CPropCard& prop = GetLivePropCard();
    BOOL bSent = FALSE;
    if (!bModbus)
    {
        if (prop.m_prot.m_nSpsNextVdw == 0)
        {
            Log("Datenworte 1:1 zu Busposition zuordnen...");
            mldr.AssignDataWords(TRUE);
        }
        Log("Datenwortzuordnung wird übertragen...");
        mldr.AssignDataWords(FALSE);
        bSent = mldr.SendDataWords();
        m_bTableSent = !mldr.m_arrVdw.empty();
        return bSent;
    }
    if (prop.m_prot.m_nLastRegNr == 0)
    {
        Log("Registernummer 1:1 zu Busposition zuordnen...");
        mldr.AssignRegisterNumbers(TRUE);
    }
    Log("Registernummer werden übertragen...");
    mldr.AssignRegisterNumbers(FALSE);
    bSent = mldr.SendRegisterNumbers();
    m_bTableSent = !mldr.m_arrRegNr.empty();
    return bSent;
}

bool CInbtMngr::WaitTable(bool bModbus)
{
    const CZntrMngr& zntr = Zntr();
    const int nResult = bModbus ? zntr.GetRegNrResult() : zntr.GetVdwResult();
    if (nResult == CZntrMngr::eTrfAcked)
        m_bTableAcked = true;
    if (!m_bTableSent || m_bTableAcked)
        return true;
    // The table is judged once its transfer has ended (its result word is back at rest);
    // until then the wait goes on past the countdown.
    const int nFirst = bModbus ? TRF_REGNR_FIRST : TRF_VDW_FIRST;
    const int nLast = bModbus ? TRF_REGNR_LAST : TRF_VDW_LAST;
    const bool bRunning = zntr.GetTrfState() >= nFirst && zntr.GetTrfState() <= nLast;
    if (!CountdownDone() || bRunning)
        return false;
    Log("Die Zuordnungstabelle wurde von der Zentrale nicht bestätigt !");
    m_bUnitIncomplete = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Markers and links

// Step 7: the markers numbered anew.
void CInbtMngr::StepMarkers()
{
    Log("Merker werden geprüft...");
    if (IInbtVrkn* pVrkn = GetInbtVrkn())
        pVrkn->RenumberMarkers();
    m_nSub[eSubMrkr] = 0;
    m_nInbtStep = 10;
}

// Step 10: the links' symbols against the modules' rows.
void CInbtMngr::StepCheckSymbols()
{
    m_nSub[eSubIos] = CheckVrknSymbols();
    m_nInbtStep = m_nSub[eSubIos] == 0 ? 12 : eStepLinkSymbols;
}

// Steps 11 and 14: links to mend; every other tick the dialog sees the stop, then the check runs
// again (10 or 13).
void CInbtMngr::StepLinksToMend()
{
    Log("Verknüpfungen werden korrigiert...");
    m_nToggle = m_nToggle == 2 ? 0 : 2;
    if (m_nToggle == 2)
        m_nInbtResult = eResIdle;
    else
        m_nInbtStep = m_nInbtStep == eStepLinkSymbols ? 10 : 13;
}

// Step 12.
void CInbtMngr::StepLinksUpdate()
{
    Log("Verknüpfungen werden aktualisiert...");
    m_nInbtStep = 13;
}

// Step 13: the ordering of the links.
void CInbtMngr::StepCheckRecords()
{
    switch (m_nSub[eSubRec] = CheckVrknRecords())
    {
    case 0:
        m_nInbtStep = 64;
        break;
    case 2:
        m_nInbtStep = eStepLinkRecords;
        break;
    default:
        Fail();
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The link program

// Step 64.
void CInbtMngr::StepUploadPrepare()
{
    m_nVrknTicks = 0;
    m_nInbtStep = 16;
}

// Step 16: the upload starts once the unit's transfers are at rest (another one would be cut).
void CInbtMngr::StepUploadStart()
{
    if (++m_nVrknTicks <= 20)
        return;
    if (!Zntr().IsTrfAtRest())
    {
        if (m_nVrknTicks <= VRKN_WAIT_MAX)
            return;
        Log("Die Verknüpfungen konnten nicht übertragen werden: eine andere Übertragung läuft noch.");
        m_bUnitIncomplete = true;
        m_nSub[eSubVrknUpload] = 0;
        m_nVrknTicks = 21;
        m_nInbtStep = 60;
        return;
    }
    StartLinkUpload();
    m_nVrknTicks = 0;
    m_nInbtStep = 60;
}

// Step 60: the unit's acknowledgement of the program, or the end of the transfer.
void CInbtMngr::StepUploadAnswer()
{
    const CZntrMngr& zntr = Zntr();
    if (zntr.GetTrfAcked() || !zntr.GetTransfer())
        m_nSub[eSubVrknUpload] = 0;
    if (++m_nVrknTicks > VRKN_TICKS_MAX)
        m_nSub[eSubVrknUpload] = 0;
    if (m_nVrknTicks <= 20 || m_nSub[eSubVrknUpload] != 0)
        return;
    if (m_bVrknSent && !zntr.GetTrfAcked())
    {
        Log("Die Verknüpfungen wurden von der Zentrale nicht bestätigt !");
        m_bUnitIncomplete = true;
    }
    m_nPauseTicks = 0;
    m_nInbtStep = 61;
}

// Step 61.
void CInbtMngr::StepUploadPause()
{
    if (++m_nPauseTicks > 5)
        m_nInbtStep = 17;
}

void CInbtMngr::StartLinkUpload()
{
    CZntrMngr& zntr = Zntr();
    IInbtVrkn* pVrkn = GetInbtVrkn();
    Log("Verknüpfungen werden übertragen...");
    const bool bAtRest = zntr.IsTrfAtRest();
    zntr.SetTrfAcked(0);
    zntr.SetTransfer(1);
    m_bVrknSent = false;
    bool bAccepted = false;
    CString sWhy;
    CString sLeftOut;
    try
    {
        bAccepted = pVrkn && pVrkn->SendToZntr(sLeftOut);
    }
    catch (const NLib::CExcp& e)
    {
        sWhy = static_cast<const char*>(e.GetText());
    }
    if (!sLeftOut.IsEmpty())
    {
        sLeftOut.Replace("\n", "\r\n");
        Log(sLeftOut);
    }
    if (pVrkn && !bAccepted && sWhy.IsEmpty())
        sWhy = UploadRefusal(bAtRest);
    m_bVrknSent = bAccepted && zntr.GetTrfState() == TRF_VK_START;
    // Nothing started: the flag set above must not hold the step until its time limit.
    if (!m_bVrknSent)
    {
        zntr.SetTransfer(0);
        if (!sWhy.IsEmpty())
        {
            // The unit keeps its old program: commissioning cannot end as a success.
            Log("Die Verknüpfungen konnten nicht übertragen werden: " + sWhy);
            m_bUnitIncomplete = true;
        }
        else
        {
            // No link drives anything: no program to wait for.
            if (pVrkn)
                Log("Es wurden keine Verknüpfungen übertragen.");
            zntr.SetPrgStale(false);
        }
    }
    m_nSub[eSubVrknUpload] = 1;
}

CString CInbtMngr::UploadRefusal(bool bAtRest) const
{
    const CZntrMngr& zntr = Zntr();
    if (!bAtRest)
        return "Eine andere Übertragung zur Zentrale läuft noch.";
    if (!zntr.GetConnected())
        return "Es besteht keine Verbindung zur Zentrale.";
    if (3 * zntr.GetVrknPrg().size() + 2 > static_cast<std::size_t>(CZntrTrf::UPLOAD_BLOCK))
        return "Das Verknüpfungsprogramm ist zu groß für die Zentrale.";
    return "Die Zentrale hat die Übertragung nicht angenommen.";
}

// ---------------------------------------------------------------------------------------------
// The protocol parameters, the end of the main sequence

// Step 17.
void CInbtMngr::StepProtocolStart()
{
    m_nCountdown = Ticks(200);
    ProtocolLine(0);
    m_nInbtStep = 18;
}

// Steps 18 to 21: one line each; the last sets the unit's link processing back.
void CInbtMngr::StepProtocolParams()
{
    if (!CountdownDone())
        return;
    ProtocolLine(m_nInbtStep - 17);
    m_nCountdown = Ticks(200);
    if (m_nInbtStep < 21)
    {
        ++m_nInbtStep;
        return;
    }
    RestoreLinks();
    m_nAnswerTicks = 0;
    m_nInbtStep = eStepUnitAnswers;
}

// Step 22: the main sequence ends once the unit has answered every line sent since the module
// update; a line lost on the way (the cable pulled while the user decided) is a failure, never a
// success told first.
void CInbtMngr::StepUnitAnswers()
{
    const int nLinks = LinksBack();
    const bool bPending = nLinks == 0 || std::any_of(m_watched.begin(), m_watched.end(), [](const CWatchedLine& w) {
                              return g_pProt && g_pProt->GetFate(w.ticket) == CProt_DP::LINE_PENDING;
                          });
    // The link program's upload holds the links off until its end, which its own waits bring
    // (a box it shows holds it): the time is not counted meanwhile.
    const IZntrOwed& owed = Zntr().Owed();
    if (nLinks == 0 && owed.Has(CWrtnOwed::Mode(CWrtnOwed::eManual, eWrtnHolderTrf)))
        return;
    // The owner asks a unit that refused the links again a few times before it gives up.
    const bool bAskedAgain = nLinks == 0 && owed.ModeState(CWrtnOwed::eManual) == eWrtnModeAskedAgain;
    if (bPending &&
        (++m_nAnswerTicks <= Ticks(ANSWER_WAIT_MS) || (bAskedAgain && m_nAnswerTicks <= Ticks(LINKS_WAIT_MS))))
        return;
    bool bLost = false;
    for (const CWatchedLine& w : m_watched)
        switch (g_pProt ? g_pProt->GetAnswer(w.ticket) : CProt_DP::LINE_DROPPED)
        {
        case CProt_DP::LINE_ANSWERED:
            break;
        case CProt_DP::LINE_REFUSED:
            // The parameters of a protocol the unit does not have are refused; it runs on.
            Log("Die Zentrale hat \"" + w.sLine + "\" abgelehnt.");
            break;
        default:
            Log(w.ticket.nSlot < 0 ? "\"" + w.sLine + "\" konnte nicht gesendet werden."
                                   : "Die Zentrale hat \"" + w.sLine + "\" nicht beantwortet.");
            bLost = true;
            break;
        }
    if (nLinks == 0)
        LinksNotBack(bAskedAgain);
    m_nInbtStep = 0;
    if (bLost || nLinks != 1 || m_bUnitIncomplete)
        Fail("Die Zentrale hat nicht alle Daten übernommen. Wiederholen Sie die Inbetriebnahme.");
    else
        m_nInbtResult = eResDone;
}

void CInbtMngr::SendWatched(const char* pszWhat, const std::function<bool()>& send)
{
    const CProt_DP::CLineTicket before = g_pProt ? g_pProt->LastQueued() : CProt_DP::CLineTicket{};
    const bool bSent = send();
    CWatchedLine line;
    line.sLine = pszWhat;
    if (const CProt_DP::CLineTicket after = g_pProt ? g_pProt->LastQueued() : before; bSent && after != before)
    {
        line.ticket = after;
        line.sLine = g_pProt->GetCmd(after.nSlot).sLine;
        line.sLine.TrimRight("\r\n");
    }
    m_watched.push_back(line);
}

void CInbtMngr::ProtocolLine(int nStep)
{
    CZntrMngr& zntr = Zntr();
    const CPropCard& prop = GetLivePropCard();
    if (nStep == 0)
    {
        Log("Protokoll wird eingestellt...");
        SendWatched("protocol", [&] { return zntr.SendProtocol(prop.m_prot.m_nProtId, true) == 0; });
        return;
    }
    if (g_pProt && g_pProt->IsAnswerPending())
        Log(g_pProt->GetLastLine());
    switch (nStep)
    {
    case 1:
        SendWatched("3964r", [&] {
            return zntr.Send3964rPara(prop.m_prot.m_nSpsDB, prop.m_prot.m_nSpsExtDB, prop.m_prot.m_nSpsErrDB, true) ==
                   0;
        });
        break;
    case 2:
        SendWatched("modbus",
                    [&] { return zntr.SendModbusPara(prop.m_prot.m_nModbusSA, prop.m_prot.m_nModbusRO, true) == 0; });
        break;
    case 3:
        SendWatched("external timeout", [&] {
            return zntr.Owed().SetExternalTimeout(static_cast<int>(prop.m_rs232.m_nComTimeout & 0xFF)) != 0;
        });
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// The ring-bus test and the end

// Step 50: the bus is built from its other end.
void CInbtMngr::StepRingTestStart()
{
    m_nInbtResult = eResRunning;
    m_nCountdown = Ticks(500);
    Log("Ringbusprüfung: testweise von Busschluss B aufbauen...");
    m_nRingRecvIn = g_pProt ? g_pProt->GetRecvIn() : -1;
    m_bRingNotCorrect = false;
    Zntr().StartBusBuild(TRUE, true);
    m_nInbtStep = 51;
}

void CInbtMngr::StepRingTest()
{
    CProt_DP* pProt = g_pProt;
    if (!pProt)
        return;
    if (m_nRingRecvIn < 0)
        m_nRingRecvIn = pProt->GetRecvIn();
    if (pProt->GetRecvIn() == m_nRingRecvIn)
        return;
    for (int i = m_nRingRecvIn; i != pProt->GetRecvIn(); i = (i + 1) % CProt_DP::RECV_LINES)
    {
        const CString& sLine = pProt->GetRecv(i).sText;
        if (ContainsNoCase(sLine, "NOT CORRECT") || ContainsNoCase(sLine, "NICHT KORREKT"))
            m_bRingNotCorrect = true;
    }
    m_nRingRecvIn = pProt->GetRecvIn();
    Log(pProt->GetLastLine());
    if (Zntr().GetBusBuild() != CZntrMngr::eBusEnded)
        return;
    if (!m_bRingNotCorrect)
    {
        m_nInbtStep = 53;
        return;
    }
    // The failed test still ends commissioning on the unit.
    Log("Ringbusprüfung: Der Ringbus wurde in Gegenrichtung NICHT korrekt aufgebaut !");
    End();
    Fail();
    m_nInbtStep = 0;
}

// Step 53.
void CInbtMngr::StepRingTestEnd()
{
    if (!CountdownDone())
        return;
    Log("Ringbusprüfung: erfolgreich abgeschlossen !");
    if (g_pProt)
        g_pProt->FlushRecv();
    m_nInbtResult = eResRingDone;
    m_nInbtStep = eStepEnd;
}

// Step 200.
void CInbtMngr::StepEnd()
{
    End();
    m_nInbtStep = 0;
}

void CInbtMngr::End()
{
    CZntrMngr& zntr = Zntr();
    zntr.EndInbt(true);
    zntr.ResetMldrStates();
    if (m_bFlagsSaved)
    {
        zntr.SetFwStatusReg(m_bSavedStatusReg);
        zntr.SetFwSync(m_bSavedSync);
        m_bFlagsSaved = false;
    }
    zntr.SetPollCountdown(20);
}
