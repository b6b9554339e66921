// The commissioning manager: construction, the notifications passed on, start, reset and the
// restore of the unit's link processing (the steps in inbt_steps.cpp).
#include "link/inbt_mngr.h"

#include "framework/logfile.h"
#include "link/inbt_hooks.h"
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "platform/db/daoexception.h"
#include "platform/serial/serialport.h"
#include "project/mldr_mngr.h"

#include <algorithm>

CInbtMngr* g_pInbtMngr = nullptr;

namespace
{
IInbtVrkn* s_pVrkn = nullptr;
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
    m_nScanLines = 0;
    m_nScanReported = -1;
    m_scanFaults.clear();
    m_nTableWait = 0;
    m_nStartWait = 0;
    m_bTableSent = m_bTableAcked = m_bVrknSent = m_bUnitIncomplete = m_bRingNotCorrect = false;
    m_watched.clear();
    m_nAnswerTicks = 0;
    m_bScanTimedOut = m_bLinkDownTold = false;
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
    CMldrRec& rec = m_found[static_cast<std::size_t>(nBus - 1)];
    const std::vector<int> choices = Choices(rec);
    if (std::find(choices.begin(), choices.end(), nAction) != choices.end())
        rec.nAction = nAction;
}

void CInbtMngr::Log(const CString& sText)
{
    CString s(sText);
    Notify(7, 1, &s);
}

void CInbtMngr::LogDbError(const CString& sWhat, const CDaoException& e)
{
    Log(sWhat);
    g_logErrorAct.Write(CString("Commissioning: ") + sWhat + " " + e.GetDescription());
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

CZntrMngr& CInbtMngr::Zntr()
{
    return *g_pZntrMngr;
}

bool CInbtMngr::LinkUp()
{
    const NPlat::ISerialPort* pPort = g_pProt ? g_pProt->GetPort() : nullptr;
    return g_pProt && g_pProt->GetLinkUp() && (!pPort || pPort->IsOpen());
}

bool CInbtMngr::RestoreLinks()
{
    if (!m_bLinksSwitched || !g_pZntrMngr)
        return m_sLinksNote.IsEmpty();
    // The line on its way is not sent twice; one the unit answered has done it.
    if (m_bLinksAsked && LinksBack() >= 0)
        return true;
    if (Zntr().GetPrgStale() && !m_bLinksWereOff)
    {
        LinksHeldOff();
        return false;
    }
    CZntrMngr& zntr = Zntr();
    const bool bLink = LinkUp();
    const CProt_DP::CLineTicket before = g_pProt ? g_pProt->LastQueued() : CProt_DP::CLineTicket{};
    // The manager's record of the flag follows the wish also when the line cannot carry it, so
    // that the next commissioning starts from the state the plant should have.
    zntr.SendManual(m_bLinksWereOff ? TRUE : FALSE, bLink);
    const CProt_DP::CLineTicket after = g_pProt ? g_pProt->LastQueued() : CProt_DP::CLineTicket{};
    if (!bLink || after == before)
    {
        LinksNotBack(false);
        return m_bLinksWereOff;
    }
    m_linksLine = after;
    m_bLinksAsked = true;
    m_sLinksNote.Empty();
    Log(m_bLinksWereOff ? "Die Verknüpfungsbearbeitung bleibt abgeschaltet, wie vor der Inbetriebnahme."
                        : "Verknüpfungsbearbeitung wird wieder eingeschaltet...");
    return true;
}

int CInbtMngr::LinksBack()
{
    if (!m_bLinksSwitched)
        return 1;
    if (!m_bLinksAsked)
        return -1;
    switch (g_pProt ? g_pProt->GetAnswer(m_linksLine) : CProt_DP::LINE_DROPPED)
    {
    case CProt_DP::LINE_PENDING:
        return 0;
    case CProt_DP::LINE_ANSWERED:
        m_bLinksSwitched = false;
        m_bLinksAsked = false;
        return 1;
    case CProt_DP::LINE_REFUSED:
        LinksNotBack(true);
        return -1;
    default:
        LinksNotBack(false);
        return -1;
    }
}

void CInbtMngr::LinksHeldOff()
{
    // Nothing is sent: the scan switched them off, and the central-unit manager's record says so
    // for the next commissioning. The way back stays owed until the program fits.
    const CString sNote = m_sLinksNote;
    m_sLinksNote = CZntrMngr::PrgStaleNote(LinkUp());
    if (m_sLinksNote != sNote)
        Log(m_sLinksNote);
}

void CInbtMngr::LinksNotBack(bool bRefused)
{
    m_bLinksAsked = false;
    // Off before commissioning: the scan left them off, as they should be.
    if (m_bLinksWereOff)
    {
        m_bLinksSwitched = false;
        Log("Die Verknüpfungsbearbeitung bleibt abgeschaltet, wie vor der Inbetriebnahme.");
        return;
    }
    const CString sNote = m_sLinksNote;
    m_sLinksNote = CString("Achtung: Die Verknüpfungsbearbeitung der Zentrale ist abgeschaltet, ") +
                   (bRefused ? "weil die Zentrale den Befehl zum Einschalten abgelehnt hat !\nDie Verknüpfungen der "
                               "Anlage arbeiten nicht. Wiederholen Sie die Inbetriebnahme."
                             : "weil keine Verbindung zur Zentrale besteht !\nDie Verknüpfungen der Anlage arbeiten "
                               "nicht. Wiederholen Sie die Inbetriebnahme, sobald die Verbindung wieder besteht.");
    if (m_sLinksNote != sNote)
        Log(m_sLinksNote);
}
