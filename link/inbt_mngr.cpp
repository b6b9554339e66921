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
    if (!g_pZntrMngr)
        return m_sLinksNote.IsEmpty();
    if (m_bLinksSwitched)
    {
        // Commissioning lets go of them: the unit's links are what the others need (the user's
        // switch, a transfer still on its way, the hold while the unit's program does not fit the
        // bus), else on.
        m_bLinksSwitched = false;
        Zntr().Owed().PutBack(CWrtnOwed::Mode(CWrtnOwed::eManual, eWrtnHolderInbt));
        m_bLinksTold = false;
    }
    else if (m_sLinksNote.IsEmpty() && !m_bLinksAsked)
        return true;
    // Followed (anew after a note) until the unit holds them as they must be.
    m_sLinksNote.Empty();
    m_bLinksAsked = true;
    return LinksBack() >= 0;
}

int CInbtMngr::LinksBack()
{
    if (!m_bLinksAsked)
        return m_bLinksSwitched || !m_sLinksNote.IsEmpty() ? -1 : 1;
    if (!g_pZntrMngr)
        return -1;
    const IZntrOwed& owed = Zntr().Owed();
    const int nState = owed.ModeState(CWrtnOwed::eManual);
    if (nState == eWrtnModeNoLink)
    {
        LinksNotBack(false);
        return -1;
    }
    // A transfer (the link program's upload) holds them off until its end.
    if (owed.Has(CWrtnOwed::Mode(CWrtnOwed::eManual, eWrtnHolderTrf)))
        return 0;
    if (owed.Wanted(CWrtnOwed::eManual) != 0)
    {
        m_bLinksAsked = false;
        if (Zntr().GetPrgStale())
        {
            LinksHeldOff();
            return -1;
        }
        // Off by the user's choice: as they should be.
        if (!m_bLinksTold)
            Log("Die Verknüpfungsbearbeitung bleibt abgeschaltet, wie vor der Inbetriebnahme.");
        m_bLinksTold = true;
        return 1;
    }
    if (!m_bLinksTold)
        Log("Verknüpfungsbearbeitung wird wieder eingeschaltet...");
    m_bLinksTold = true;
    switch (nState)
    {
    case eWrtnModeHeld:
        m_bLinksAsked = false;
        return 1;
    case eWrtnModeRefused:
        LinksNotBack(true);
        return -1;
    default:
        // On their way, or refused and asked again.
        return 0;
    }
}

void CInbtMngr::LinksHeldOff()
{
    // The owner keeps them off until the unit took a program for the bus as it is now.
    const CString sNote = m_sLinksNote;
    m_sLinksNote = CZntrMngr::PrgStaleNote(LinkUp());
    if (m_sLinksNote != sNote)
        Log(m_sLinksNote);
}

void CInbtMngr::LinksNotBack(bool bRefused)
{
    m_bLinksAsked = false;
    const CString sNote = m_sLinksNote;
    m_sLinksNote = CString("Achtung: Die Verknüpfungsbearbeitung der Zentrale ist abgeschaltet, ") +
                   (bRefused ? "weil die Zentrale den Befehl zum Einschalten abgelehnt hat !\nDie Verknüpfungen der "
                               "Anlage arbeiten nicht. Wiederholen Sie die Inbetriebnahme."
                             : "weil keine Verbindung zur Zentrale besteht !\nDie Verknüpfungen der Anlage arbeiten "
                               "nicht, bis die Verbindung wieder besteht: dann schaltet das Programm sie wieder ein.");
    if (m_sLinksNote != sNote)
        Log(m_sLinksNote);
}
