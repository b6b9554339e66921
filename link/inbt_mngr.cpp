// The commissioning manager: construction, the notifications passed on, and the steps.
#include "link/inbt_mngr.h"

#include "framework/excp.h"
#include "link/inbt_hooks.h"
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "link/zntr_states.h"
#include "link/zntr_trf.h"
#include "platform/db/daoexception.h"
#include "project/mldr_mngr.h"
#include "project/prop_card.h"
#include "project/prop_mngr.h"

#include <algorithm>

CInbtMngr* g_pInbtMngr = nullptr;

namespace
{
IInbtVrkn* s_pVrkn = nullptr;

// States of the central-unit manager's transfers that commissioning watches.
constexpr int TRF_IDLE = ZNTR_MNGR_STATE_IDLE;
constexpr int TRF_VK_START = ZNTR_MNGR_STATE_VK_START;
constexpr int TRF_IOUP_START = ZNTR_MNGR_STATE_IOUP_START;
constexpr int TRF_IOUP_STOP = ZNTR_MNGR_STATE_IOUP_STOP;
constexpr int TRF_REGNR_FIRST = ZNTR_MNGR_STATE_MODBUS_RN_START;
constexpr int TRF_REGNR_LAST = ZNTR_MNGR_STATE_MODBUS_RN_STOP;
constexpr int TRF_VDW_FIRST = ZNTR_MNGR_STATE_VDW_TABLE_START;
constexpr int TRF_VDW_LAST = ZNTR_MNGR_STATE_VDW_STOP;

constexpr int SCAN_TICKS_MAX = 7200;
constexpr int VRKN_TICKS_MAX = 4000;
constexpr int VRKN_WAIT_MAX = 3000;

bool TrfAtRest(const CZntrMngr& zntr)
{
    return zntr.IsTrfAtRest();
}

CZntrMngr& Zntr()
{
    return *g_pZntrMngr;
}

// The steps that send to the unit or wait for its answers; they end when the link is lost. The
// scan and the ring-bus build are left out: the unit may stay quiet for long while the ring bus
// discharges or builds.
bool TalksToUnit(int nStep)
{
    return (nStep >= 30 && nStep <= 35) || nStep == 39 || nStep == 28 || nStep == 29 || nStep == 5 || nStep == 6 ||
           nStep == 62 || nStep == 63 || nStep == 16 || nStep == 60 || nStep == 61 || (nStep >= 17 && nStep <= 21) ||
           nStep == 50 || nStep == 53;
}

bool ContainsNoCase(const CString& s, const char* psz)
{
    CString up(s);
    up.MakeUpper();
    return up.Find(psz) >= 0;
}
} // namespace

void SetInbtVrkn(IInbtVrkn* pVrkn)
{
    s_pVrkn = pVrkn;
}

IInbtVrkn* GetInbtVrkn()
{
    return s_pVrkn;
}

// ---------------------------------------------------------------------------------------------
// Card

void CInbtCard::Clear()
{
    m_nId = 0;
    m_sText.Empty();
    m_nNumber = 0;
}

void CInbtCard::CopyFrom(const NMr::CCard&)
{
}

BOOL CInbtCard::IsEqual(const NMr::CCard&) const
{
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Manager

CInbtMngr::CInbtMngr() : NMr::CMngr(&m_card)
{
    CInbtMngr::SetKind();
    std::fill(std::begin(m_nSub), std::end(m_nSub), -1);
    if (g_pZntrMngr)
        g_pZntrMngr->AddListener(this);
    if (g_pMldrMngr)
        g_pMldrMngr->AddListener(this);
    if (s_pVrkn)
    {
        s_pVrkn->Open(this);
        m_bOpenedVrkn = true;
    }
}

CInbtMngr::~CInbtMngr()
{
    RestoreLinks();
    // Commissioning closed without its end: the unit's polling and data synchronisation come
    // back with the flags saved at the start.
    if (m_bFlagsSaved && g_pZntrMngr)
    {
        Zntr().SetFwStatusReg(m_bSavedStatusReg);
        Zntr().SetFwSync(m_bSavedSync);
    }
    if (g_pZntrMngr)
        g_pZntrMngr->RemoveListener(this);
    if (m_bOpenedVrkn && s_pVrkn)
        s_pVrkn->Close(this);
    if (g_pMldrMngr)
        g_pMldrMngr->RemoveListener(this);
    if (g_pInbtMngr == this)
        g_pInbtMngr = nullptr;
}

void CInbtMngr::SetKind()
{
    m_nKind = NMr::eKindInbt;
}

BOOL CInbtMngr::OnNewCard(int nId)
{
    m_card.Clear();
    m_card.m_nId = nId;
    return TRUE;
}

BOOL CInbtMngr::OnFillCtlg(CGrid*)
{
    return 0;
}

BOOL CInbtMngr::OnTakeCard(int)
{
    return 0;
}

BOOL CInbtMngr::OnCloseCard()
{
    return 0;
}

BOOL CInbtMngr::OnDeleteCard()
{
    return 0;
}

BOOL CInbtMngr::OnNotify(const NMr::CNotifyRec* pRec)
{
    if (!pRec || pRec->nKind != NMr::eKindZntr || !pRec->pData)
        return 1;
    CString sText;
    if (pRec->nCode == 2 && pRec->nValue == 1)
        sText = *static_cast<const CString*>(pRec->pData);
    else if ((pRec->nCode == 3 || pRec->nCode == 4) && pRec->nValue == 10)
        sText = CString(pRec->nCode == 3 ? "->  " : "<-  ") + static_cast<const CZntrMsg*>(pRec->pData)->sText;
    else
        return 1;
    Notify(6, 1, &sText);
    return 1;
}

int CInbtMngr::Start()
{
    if (m_nInbtResult != eResIdle)
        return m_nInbtResult;
    m_nInbtStep = eStepStart;
    m_nInbtResult = eResRunning;
    m_nFound = 0;
    m_nScanTicks = 0;
    m_nTableWait = 0;
    m_bTableSent = m_bTableAcked = m_bVrknSent = m_bUnitIncomplete = m_bRingNotCorrect = false;
    return 0;
}

int CInbtMngr::Reset()
{
    RestoreLinks();
    m_found.clear();
    if (g_pZntrMngr)
        Zntr().ResetCmd();
    m_nInbtStep = 0;
    m_nInbtResult = eResIdle;
    std::fill(std::begin(m_nSub), std::end(m_nSub), -1);
    return 1;
}

int CInbtMngr::ConfirmMldrChanges()
{
    if (m_nInbtStep != eStepWaitUser)
        return m_nSub[eSubConfirm];
    Log("Bitte bestätigen Sie die Änderung der Melder-Stammdaten.");
    return m_nSub[eSubConfirm] = 0;
}

void CInbtMngr::SetMldrAction(int nBus, int nAction)
{
    if (nBus < 1 || nBus > static_cast<int>(m_found.size()))
        return;
    m_found[static_cast<std::size_t>(nBus - 1)].nAction = nAction;
}

void CInbtMngr::Log(const CString& sText)
{
    CString s(sText);
    Notify(7, 1, &s);
}

void CInbtMngr::Fail()
{
    m_nInbtResult = eResFailed;
    RestoreLinks();
}

void CInbtMngr::Fail(const CString& sReason)
{
    Log(sReason);
    Fail();
}

int CInbtMngr::Ticks(int nMs) const
{
    return nMs / m_nTickMs;
}

// ---------------------------------------------------------------------------------------------
// Steps

int CInbtMngr::Step(int nTickMs)
{
    m_nTickMs = nTickMs > 0 ? nTickMs : 100;
    if (m_nCountdown > 0)
        --m_nCountdown;
    if (m_nInbtStep == 0)
        return m_nInbtResult;
    // A failure holds until the dialog resets the manager; nothing is sent again meanwhile.
    if (m_nInbtResult == eResFailed)
        return m_nInbtResult;
    if (!g_pZntrMngr || !g_pMldrMngr)
    {
        Fail();
        return m_nInbtResult;
    }
    if (TalksToUnit(m_nInbtStep) && (!g_pProt || !g_pProt->GetLinkUp()))
    {
        Fail("Die Verbindung zur Zentrale ist unterbrochen.");
        return m_nInbtResult;
    }
    CZntrMngr& zntr = Zntr();
    switch (m_nInbtStep)
    {
    case 30:
        StepStart();
        break;
    case 31:
    case 32:
        if (CountdownDone())
        {
            zntr.ScanStep(m_nInbtStep == 31 ? 2 : 3);
            m_nCountdown = Ticks(500);
            ++m_nInbtStep;
        }
        break;
    case 33:
        if (CountdownDone())
        {
            // Scan step 4 switches the unit's link processing off; every way out sets it back.
            if (!m_bLinksSwitched)
            {
                m_bLinksWereOff = zntr.GetManual() != 0;
                m_bLinksSwitched = true;
            }
            zntr.ScanStep(4);
            m_nCountdown = Ticks(500);
            g_pMldrMngr->CreateIOtable();
            m_nInbtStep = 34;
        }
        break;
    case 34:
        if (!CountdownDone())
            break;
        if (m_bSavedSync)
        {
            m_nCountdown = Ticks(20000);
            Log("letzte E/A Zustände übertragen...");
            zntr.SetIoStateResult(CZntrMngr::eTrfEnded);
            zntr.SetTrfState(TRF_IOUP_START);
            m_nInbtStep = 35;
            break;
        }
        zntr.ScanStep(5);
        Notify(2, 0, nullptr);
        m_nInbtStep = eStepScan;
        break;
    case 35:
        if (m_nCountdown > 30 && (zntr.GetTrfState() == TRF_IOUP_STOP || zntr.GetTrfState() == TRF_IDLE))
            m_nCountdown = 30;
        if (CountdownDone())
        {
            zntr.ScanStep(5);
            Notify(2, 0, nullptr);
            m_nInbtStep = eStepScan;
        }
        break;
    case eStepScan:
    case eStepScanEnd:
        StepScanLines();
        break;
    case eStepScanDone:
        zntr.SendLoglevel(0, false);
        // Without a single module the check would take every module off the bus.
        if (m_found.empty())
            Fail("Es wurde kein Melder gefunden.");
        else
            m_nInbtStep = 2;
        break;
    case 2:
        m_nInbtResult = eResIdle;
        switch (m_nSub[eSubCheck] = OnCheckMldrCard())
        {
        case 0:
            m_nInbtStep = 28;
            break;
        case 2:
            m_nSub[eSubConfirm] = -1;
            m_nInbtStep = eStepWaitUser;
            break;
        default:
            m_nInbtStep = 4;
            break;
        }
        break;
    case eStepWaitUser:
        if (m_nSub[eSubConfirm] == 0)
            m_nInbtStep = 4;
        break;
    case 4:
        if ((m_nSub[eSubUpdate] = OnUpdateMldrCard()) == 0)
            m_nInbtStep = 2;
        else
            Fail("Die Melder-Stammdaten konnten nicht geändert werden.");
        break;
    case 28:
        StepSignature();
        break;
    case 29:
        StepProjectName();
        break;
    case 5:
    case 6:
        // The table is requested once the unit's transfers are at rest; a request while
        // another one runs is refused.
        if (!TrfAtRest(zntr) && ++m_nTableWait <= VRKN_WAIT_MAX)
            break;
        m_nTableWait = 0;
        StepTable(m_nInbtStep == 6);
        break;
    case 62:
    case 63:
        if (WaitTable(m_nInbtStep == 62))
            m_nInbtStep = 7;
        break;
    case 7:
        Log("Merker werden geprüft...");
        if (s_pVrkn)
            s_pVrkn->RenumberMarkers();
        m_nSub[eSubMrkr] = 0;
        m_nInbtStep = 10;
        break;
    case 10:
        m_nSub[eSubIos] = CheckVrknSymbols();
        m_nInbtStep = m_nSub[eSubIos] == 0 ? 12 : eStepLinkSymbols;
        break;
    case eStepLinkSymbols:
    case eStepLinkRecords:
        Log("Verknüpfungen werden korrigiert...");
        m_nToggle = m_nToggle == 2 ? 0 : 2;
        if (m_nToggle == 2)
            m_nInbtResult = eResIdle;
        else
            m_nInbtStep = m_nInbtStep == eStepLinkSymbols ? 10 : 13;
        break;
    case 12:
        Log("Verknüpfungen werden aktualisiert...");
        m_nInbtStep = 13;
        break;
    case 13:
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
        break;
    case 64:
        m_nVrknTicks = 0;
        m_nInbtStep = 16;
        break;
    case 16:
        // The upload starts once the unit's transfers are at rest (another one would be cut).
        if (++m_nVrknTicks > 20 && !TrfAtRest(zntr))
        {
            if (m_nVrknTicks <= VRKN_WAIT_MAX)
                break;
            Log("Die Verknüpfungen konnten nicht übertragen werden: eine andere Übertragung läuft noch.");
            m_bUnitIncomplete = true;
            m_nSub[eSubVrknUpload] = 0;
            m_nVrknTicks = 21;
            m_nInbtStep = 60;
            break;
        }
        if (m_nVrknTicks > 20)
        {
            StepLinkUpload();
            m_nVrknTicks = 0;
            m_nInbtStep = 60;
        }
        break;
    case 60:
        if (zntr.GetTrfAcked() || !zntr.GetTransfer())
            m_nSub[eSubVrknUpload] = 0;
        if (++m_nVrknTicks > VRKN_TICKS_MAX)
            m_nSub[eSubVrknUpload] = 0;
        if (m_nVrknTicks > 20 && m_nSub[eSubVrknUpload] == 0)
        {
            if (m_bVrknSent && !zntr.GetTrfAcked())
            {
                Log("Die Verknüpfungen wurden von der Zentrale nicht bestätigt !");
                m_bUnitIncomplete = true;
            }
            m_nPauseTicks = 0;
            m_nInbtStep = 61;
        }
        break;
    case 61:
        if (++m_nPauseTicks > 5)
            m_nInbtStep = 17;
        break;
    case 17:
        m_nCountdown = Ticks(200);
        StepProtocol(0);
        m_nInbtStep = 18;
        break;
    case 18:
    case 19:
    case 20:
    case 21:
        if (!CountdownDone())
            break;
        StepProtocol(m_nInbtStep - 17);
        m_nCountdown = Ticks(200);
        if (m_nInbtStep < 21)
        {
            ++m_nInbtStep;
            break;
        }
        m_nInbtStep = 0;
        RestoreLinks();
        if (m_bUnitIncomplete)
            Fail("Die Zentrale hat nicht alle Daten übernommen. Wiederholen Sie die Inbetriebnahme.");
        else
            m_nInbtResult = eResDone;
        break;
    case eStepRingTest:
        m_nInbtResult = eResRunning;
        m_nCountdown = Ticks(500);
        Log("Ringbusprüfung: testweise von Busschluss B aufbauen...");
        m_nRingRecvIn = g_pProt ? g_pProt->GetRecvIn() : -1;
        m_bRingNotCorrect = false;
        zntr.StartBusBuild(TRUE, true);
        m_nInbtStep = 51;
        break;
    case 51:
        StepRingTest();
        break;
    case 53:
        if (CountdownDone())
        {
            Log("Ringbusprüfung: erfolgreich abgeschlossen !");
            if (g_pProt)
                g_pProt->FlushRecv();
            m_nInbtResult = eResRingDone;
            m_nInbtStep = eStepEnd;
        }
        break;
    case eStepEnd:
        End();
        m_nInbtStep = 0;
        break;
    default:
        m_nInbtStep = 0;
        break;
    }
    return m_nInbtResult;
}

void CInbtMngr::StepStart()
{
    CZntrMngr& zntr = Zntr();
    m_bSavedStatusReg = zntr.GetFwStatusReg();
    m_bSavedSync = zntr.GetFwSync();
    m_bFlagsSaved = true;
    zntr.SetFwStatusReg(0);
    zntr.SetFwSync(0);
    Notify(1, 0, nullptr);
    if (zntr.GetFwBacnet())
        zntr.SendText("stop", true);
    m_nCountdown = Ticks(5000);
    m_nInbtResult = eResIdle;
    m_nInbtStep = 31;
}

void CInbtMngr::StepScanLines()
{
    const int nRead = ReadScan();
    if (m_nInbtStep == eStepScan)
    {
        if (++m_nScanTicks > SCAN_TICKS_MAX)
        {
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

void CInbtMngr::StepSignature()
{
    Log("Signatur wird geschrieben...");
    CPropCard& prop = GetLivePropCard();
    prop.m_strSgnt = "new";
    Zntr().WriteSignature(prop.m_strSgnt, true);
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
        zntr.SetProjectName(pApp ? pApp->GetProjectName() : CString(), true);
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
        Log(e.GetDescription());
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

void CInbtMngr::StepTable(bool bModbus)
{
    NMldr::CMngr& mldr = *g_pMldrMngr;
    const CPropCard& prop = GetLivePropCard();
    BOOL bSent = FALSE;
    try
    {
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
        }
        else
        {
            if (prop.m_prot.m_nLastRegNr == 0)
            {
                Log("Registernummer 1:1 zu Busposition zuordnen...");
                mldr.AssignRegisterNumbers(TRUE);
            }
            Log("Registernummer werden übertragen...");
            mldr.AssignRegisterNumbers(FALSE);
            bSent = mldr.SendRegisterNumbers();
            m_bTableSent = !mldr.m_arrRegNr.empty();
        }
    }
    catch (const NLib::CExcp& e)
    {
        Fail(CString(static_cast<const char*>(e.GetText())));
        return;
    }
    catch (const CDaoException& e)
    {
        Fail(e.GetDescription());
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

void CInbtMngr::StepLinkUpload()
{
    CZntrMngr& zntr = Zntr();
    Log("Verknüpfungen werden übertragen...");
    const bool bAtRest = TrfAtRest(zntr);
    zntr.SetTrfAcked(0);
    zntr.SetTransfer(1);
    m_bVrknSent = false;
    bool bAccepted = false;
    CString sWhy;
    try
    {
        bAccepted = s_pVrkn && s_pVrkn->SendToZntr();
    }
    catch (const NLib::CExcp& e)
    {
        sWhy = static_cast<const char*>(e.GetText());
    }
    if (s_pVrkn && !bAccepted && sWhy.IsEmpty())
    {
        if (!bAtRest)
            sWhy = "Eine andere Übertragung zur Zentrale läuft noch.";
        else if (!zntr.GetConnected())
            sWhy = "Es besteht keine Verbindung zur Zentrale.";
        else if (3 * zntr.GetVrknPrg().size() + 2 > static_cast<std::size_t>(CZntrTrf::UPLOAD_BLOCK))
            sWhy = "Das Verknüpfungsprogramm ist zu groß für die Zentrale.";
        else
            sWhy = "Die Zentrale hat die Übertragung nicht angenommen.";
    }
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
        else if (s_pVrkn)
            Log("Es wurden keine Verknüpfungen übertragen.");
    }
    m_nSub[eSubVrknUpload] = 1;
}

bool CInbtMngr::RestoreLinks()
{
    if (!m_bLinksSwitched || !g_pZntrMngr)
        return m_sLinksNote.IsEmpty();
    CZntrMngr& zntr = Zntr();
    const bool bLink = g_pProt && g_pProt->GetLinkUp();
    // The manager's record of the flag follows the wish also when the line cannot carry it, so
    // that the next commissioning starts from the state the plant should have.
    zntr.SendManual(m_bLinksWereOff ? TRUE : FALSE, bLink);
    if (!bLink && !m_bLinksWereOff)
    {
        m_sLinksNote = "Achtung: Die Verknüpfungsbearbeitung der Zentrale ist abgeschaltet, weil keine Verbindung "
                       "zur Zentrale besteht !\nDie Verknüpfungen der Anlage arbeiten nicht. Wiederholen Sie die "
                       "Inbetriebnahme, sobald die Verbindung wieder besteht.";
        Log(m_sLinksNote);
        return false;
    }
    m_bLinksSwitched = false;
    m_sLinksNote.Empty();
    Log(m_bLinksWereOff ? "Die Verknüpfungsbearbeitung bleibt abgeschaltet, wie vor der Inbetriebnahme."
                        : "Verknüpfungsbearbeitung wird wieder eingeschaltet...");
    return true;
}

void CInbtMngr::StepProtocol(int nStep)
{
    CZntrMngr& zntr = Zntr();
    const CPropCard& prop = GetLivePropCard();
    if (nStep == 0)
    {
        Log("Protokoll wird eingestellt...");
        zntr.SendProtocol(prop.m_prot.m_nProtId, true);
        return;
    }
    if (g_pProt && g_pProt->IsAnswerPending())
        Log(g_pProt->GetLastLine());
    switch (nStep)
    {
    case 1:
        zntr.Send3964rPara(prop.m_prot.m_nSpsDB, prop.m_prot.m_nSpsExtDB, prop.m_prot.m_nSpsErrDB, true);
        break;
    case 2:
        zntr.SendModbusPara(prop.m_prot.m_nModbusSA, prop.m_prot.m_nModbusRO, true);
        break;
    case 3:
        zntr.SendExternalTimeout(static_cast<int>(prop.m_rs232.m_nComTimeout & 0xFF), true);
        break;
    default:
        break;
    }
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
