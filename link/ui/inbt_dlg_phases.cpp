// The commissioning dialog: its timer and the phases of the manager's result.
#include "link/inbt_mngr.h"
#include "link/ui/inbt_dlg.h"
#include "link/ui/inbt_dlg_shared.h"
#include "link/zntr_hooks.h"

namespace
{
using NInbtDlg::Box;
using NInbtDlg::c_szMeldung;
using NInbtDlg::TICK_MS;
using NInbtDlg::Zntr;

using NInbtDlg::TIMER_STEP;

// End states of the central unit's table uploads.
constexpr int TRF_DISPQ_END = 77;
constexpr int TRF_IOIDS_END = 38;
constexpr int TRF_BACNET_END = 138;
constexpr int TRF_DESCR_END = 144;
constexpr int TRF_WAIT_MAX = 3600;
constexpr int TRF_BACNET_WAIT_MAX = 60;
} // namespace

// ---------------------------------------------------------------------------------------------
// The timer and the phases

void CInbtDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_STEP)
        Tick();
    else
        CDialog::OnTimer(nIDEvent);
}

void CInbtDlg::Tick()
{
    if (!m_pMngr)
        return;
    ++m_nPhaseTicks;
    const int nPhase = m_pMngr->Step(TICK_MS);
    RunPhase(nPhase);
    // After a way out the line that switches the unit's link processing back may still be lost
    // on its way: the user is told when it is.
    if (!m_bInPhase && m_pMngr && m_pMngr->GetStep() == 0 && m_pMngr->GetLinksNote().IsEmpty())
    {
        m_pMngr->LinksBack();
        ShowLinksNote();
    }
}

void CInbtDlg::RunPhase(int nPhase)
{
    // A message box of a phase runs a loop in which the timer goes on.
    if (m_bInPhase || !m_pMngr)
        return;
    m_bInPhase = true;
    const int nStep = m_pMngr->GetStep();
    switch (nPhase)
    {
    case CInbtMngr::eResIdle:
        PhaseStopped(nStep);
        break;
    case CInbtMngr::eResDone:
        PhaseSuccess();
        break;
    case CInbtMngr::eResFailed:
        PhaseFailed();
        break;
    case CInbtMngr::eResRingDone:
        PhaseRingDone();
        break;
    default:
        if (nPhase >= ePhaseTables && nPhase < ePhaseComplete)
            PhaseTables(nPhase);
        break;
    }
    m_bInPhase = false;
}

void CInbtDlg::PhaseStopped(int nStep)
{
    // The steps where commissioning waits: 3 for the user's decision, 11 and 14 (cycling with 10
    // and 13) for links to be mended.
    int nStop = 0;
    if (nStep == CInbtMngr::eStepWaitUser)
        nStop = CInbtMngr::eStepWaitUser;
    else if (nStep == CInbtMngr::eStepLinkSymbols || nStep == 10)
        nStop = CInbtMngr::eStepLinkSymbols;
    else if (nStep == CInbtMngr::eStepLinkRecords || nStep == 13)
        nStop = CInbtMngr::eStepLinkRecords;
    if (nStop == 0 || nStep != nStop)
        return;
    if (nStop == CInbtMngr::eStepWaitUser)
    {
        Enable(IDC_EXECUTE, TRUE);
        Enable(IDC_PRINT, TRUE);
        Enable(IDC_ABORT, TRUE);
        // Once per halt, so that the user may scroll away from it.
        if (!m_bDecisionShown)
        {
            m_bDecisionShown = true;
            ShowFirstToDecide();
        }
    }
    else
    {
        Enable(IDC_EXECUTE, FALSE);
        Enable(IDC_PRINT, TRUE);
        Enable(IDC_ABORT, TRUE);
    }
    // The box comes once per stop and run, so that the user can reach the buttons.
    if (!m_stopsShown.insert(nStop).second)
        return;
    Enable(IDC_START, FALSE);
    Enable(IDC_CLOSE, FALSE);
    Box(this,
        "Die Inbetriebnahme wurde angehalten!\r\nEs wurden neue bzw. andere Feldbusmodule gefunden.\r\n Wiederholen "
        "Sie die Inbetriebnahme nach der Behebung der aufgelisteten Fehler.",
        c_szMeldung, MB_OK | MB_ICONINFORMATION);
    Log("\r\nInbetriebnahme angehalten.");
}

void CInbtDlg::PhaseSuccess()
{
    ++m_nSuccessTicks;
    if (m_nSuccessTicks == 10)
    {
        Log("\r\nInbetriebnahme erfolgreich.");
        if (Zntr())
            Zntr()->SetPendBacnetIp(1);
        Enable(IDC_START, FALSE);
    }
    if (m_nSuccessTicks <= 80)
        return;
    m_nSuccessTicks = 0;
    Box(this,
        "Die Inbetriebnahme wurde erfolgreich durchgeführt.\r\n\r\nAbschließend werden noch verschiedene "
        "Datentabellen übertragen.",
        c_szMeldung, MB_OK | MB_ICONINFORMATION);
    Enable(IDC_EXECUTE, FALSE);
    Enable(IDC_PRINT, FALSE);
    Enable(IDC_ABORT, FALSE);
    m_pMngr->Reset();
    bool bRingTest = false;
    if (Zntr() && Zntr()->GetFwPc() && !m_bStub)
        bRingTest = Box(this,
                        "Der Ringbus wurde in der normalen Busrichtung (Anschluss A nach B) korrekt aufgebaut "
                        "!\r\n\nEin einwandfreier Ringbusbetrieb liegt nur dann vor, wenn der Bus auch in "
                        "Gegenrichtung korrekt aufgebaut werden kann.\n\nDer Busaufbau wird nun in Gegenrichtung "
                        "testweise gestartet.",
                        "Busaufbauprüfung", MB_OKCANCEL | MB_ICONINFORMATION) == IDOK;
    if (bRingTest)
    {
        m_pMngr->SetStep(CInbtMngr::eStepRingTest);
        Enable(IDC_START, FALSE);
        Enable(IDC_CLOSE, FALSE);
        return;
    }
    EndOrTables();
}

void CInbtDlg::EndOrTables()
{
    m_pMngr->SetStep(CInbtMngr::eStepEnd);
    // Without firmware 5.0.32 no table follows: commissioning is complete.
    m_pMngr->SetResult(Zntr() && Zntr()->GetFwBacnetList() ? ePhaseBacnet : ePhaseEnding);
    m_nPhaseTicks = 0;
    Enable(IDC_START, TRUE);
    Enable(IDC_CLOSE, TRUE);
}

void CInbtDlg::PhaseFailed()
{
    const bool bScanTimedOut = m_pMngr->ScanTimedOut();
    m_pMngr->Reset();
    if (m_bFailShowing)
        return;
    m_bFailShowing = true;
    Log("\r\nInbetriebnahme fehlgeschlagen");
    Enable(IDC_START, TRUE);
    Enable(IDC_CLOSE, TRUE);
    Enable(IDC_EXECUTE, FALSE);
    Enable(IDC_PRINT, FALSE);
    Enable(IDC_ABORT, FALSE);
    Box(this,
        bScanTimedOut ? "Die max. Wartezeit bis zum Ende der Bussuche wurde überschritten "
                        "!\r\nDie Inbetriebnahme ist fehlgeschlagen !"
                      : "Die Inbetriebnahme ist fehlgeschlagen!",
        c_szMeldung, MB_OK | MB_ICONSTOP);
    ShowLinksNote();
    m_bFailShowing = false;
}

void CInbtDlg::PhaseRingDone()
{
    m_pMngr->Reset();
    Box(this, "Der Ringbus wurde auch in Gegenrichtung (Anschluss B nach A) erfolgreich aufgebaut!", c_szMeldung,
        MB_OK | MB_ICONINFORMATION);
    EndOrTables();
}

// ---------------------------------------------------------------------------------------------
// The tables after a successful run: a table of phases

// The display-module table (300), the identifiers (310) and the descriptions (330) take the same
// phases: announce, build after a pause (the unit stores the table before), wait for the end of
// its upload, report it.
struct CInbtDlg::CTablePhase
{
    int nFirst;
    bool bOnlyWithIoIds; // the identifiers' check box decides
    int nSkip;           // the phase when it is left out
    const char* pszAnnounce;
    const char* pszWait; // the pause for the table before, nullptr: none
    int nBuildTicks;
    void (IZntrEditors::*pBuild)(CWnd*);
    int nEndState; // of the central unit's transfers
    const char* pszDone;
    int nNext;
};

const CInbtDlg::CTablePhase CInbtDlg::s_tables[] = {
    {300, false, 310, "\r\nDISPQ Zuordnungen werden übertragen...", nullptr, 100, &IZntrEditors::OnMldrUplDispqTable,
     TRF_DISPQ_END, "\r\nDISPQ Zuordnung erfolgreich übertragen...", 310},
    {310, true, 316, "\r\nE/A Klartextbezeichner werden übertragen...",
     "\r\nZum Speichern der vorherigen Tabelle 20 sec. warten...", 200, &IZntrEditors::OnMldrUplEAKennung,
     TRF_IOIDS_END, "\r\nE/A Klartextbezeichner erfolgreich übertragen...", 316},
    {330, true, ePhaseEnding, "\r\nBACnet Descriptions werden übertragen...",
     "\r\nZum Speichern der vorherigen Tabelle 30 sec. warten...", 300, &IZntrEditors::OnMldrUplDescription,
     TRF_DESCR_END, "\r\nBACnet Descriptions erfolgreich übertragen...", ePhaseEnding},
};

const CInbtDlg::CPhaseRow CInbtDlg::s_phases[] = {
    {300, &CInbtDlg::TableAnnounce}, {301, &CInbtDlg::TableBuild},    {302, &CInbtDlg::TableWait},
    {304, &CInbtDlg::TableDone},     {310, &CInbtDlg::TableAnnounce}, {311, &CInbtDlg::TableBuild},
    {312, &CInbtDlg::TableWait},     {314, &CInbtDlg::TableDone},     {316, &CInbtDlg::PhaseDescrNext},
    {320, &CInbtDlg::BacnetBuild},   {322, &CInbtDlg::BacnetWait},    {324, &CInbtDlg::BacnetDone},
    {326, &CInbtDlg::BacnetNext},    {330, &CInbtDlg::TableAnnounce}, {331, &CInbtDlg::TableBuild},
    {332, &CInbtDlg::TableWait},     {334, &CInbtDlg::TableDone},     {ePhaseEnding, &CInbtDlg::PhaseEnding},
};

void CInbtDlg::PhaseTables(int nPhase)
{
    for (const CPhaseRow& r : s_phases)
        if (r.nPhase == nPhase)
        {
            (this->*r.pStep)(nPhase);
            return;
        }
}

void CInbtDlg::NextPhase(int nPhase)
{
    m_pMngr->SetResult(nPhase);
}

const CInbtDlg::CTablePhase& CInbtDlg::TableOf(int nPhase)
{
    for (const CTablePhase& t : s_tables)
        if (nPhase >= t.nFirst && nPhase <= t.nFirst + 4)
            return t;
    return s_tables[0];
}

bool CInbtDlg::TableAcked() const
{
    const CZntrMngr* pZntr = Zntr();
    return pZntr && pZntr->GetTrfResult() == CZntrMngr::eTrfAcked;
}

void CInbtDlg::TableAnnounce(int nPhase)
{
    const CTablePhase& t = TableOf(nPhase);
    m_nPhaseTicks = 0;
    if (t.bOnlyWithIoIds && !m_bIoIds)
    {
        NextPhase(t.nSkip);
        return;
    }
    Log(t.pszAnnounce);
    if (t.pszWait)
        Log(t.pszWait);
    NextPhase(t.nFirst + 1);
}

void CInbtDlg::TableBuild(int nPhase)
{
    const CTablePhase& t = TableOf(nPhase);
    if (m_nPhaseTicks <= t.nBuildTicks)
        return;
    m_nPhaseTicks = 0;
    if (IZntrEditors* pEditors = GetZntrEditors())
        (pEditors->*t.pBuild)(this);
    NextPhase(t.nFirst + 2);
}

void CInbtDlg::TableWait(int nPhase)
{
    const CTablePhase& t = TableOf(nPhase);
    const int nTrfState = Zntr() ? Zntr()->GetTrfState() : 0;
    if (m_nPhaseTicks <= TRF_WAIT_MAX && nTrfState != t.nEndState)
        return;
    m_nPhaseTicks = 0;
    NextPhase(t.nFirst + 4);
}

void CInbtDlg::TableDone(int nPhase)
{
    const CTablePhase& t = TableOf(nPhase);
    if (m_nPhaseTicks <= 25)
        return;
    m_nPhaseTicks = 0;
    NextPhase(t.nNext);
    if (TableAcked())
        Log(t.pszDone);
    // The descriptions are the last table.
    if (t.nNext != ePhaseEnding)
        return;
    m_pMngr->SetStep(CInbtMngr::eStepEnd);
    Enable(IDC_START, TRUE);
    Enable(IDC_CLOSE, TRUE);
}

void CInbtDlg::PhaseDescrNext(int)
{
    NextPhase(330);
}

// Phase 320: the BACnet object list rebuilt or completed, then sent.
void CInbtDlg::BacnetBuild(int)
{
    IZntrEditors* pEditors = GetZntrEditors();
    m_nPhaseTicks = 0;
    if (m_bBacnet1to1)
    {
        Log("\r\nBACnet Objekte neu zuordnen...");
        if (pEditors)
            pEditors->OnReassignObjects();
    }
    else
    {
        Log("\r\nneue BACnet Objekte anhängen...");
        const CString strGiven = pEditors ? pEditors->OnAddNewObjects() : CString();
        if (!strGiven.IsEmpty())
            Log("\r\nBACnet-Instanzen neu vergeben:\r\n" + strGiven);
    }
    Log("\r\nBACnet Objektlist an Zentrale senden...");
    const bool bQueued = pEditors && pEditors->OnUplObjectList();
    // The wait for the unit starts now, not before a box the builders showed.
    m_nPhaseTicks = 0;
    if (bQueued)
    {
        NextPhase(322);
        return;
    }
    Log("\r\nBACnet Objektliste nicht gesendet.");
    NextPhase(326);
    m_pMngr->SetStep(CInbtMngr::eStepEnd);
}

void CInbtDlg::BacnetWait(int)
{
    const int nTrfState = Zntr() ? Zntr()->GetTrfState() : 0;
    if (m_nPhaseTicks <= TRF_BACNET_WAIT_MAX && nTrfState != TRF_BACNET_END)
        return;
    m_nPhaseTicks = 0;
    NextPhase(324);
}

void CInbtDlg::BacnetDone(int)
{
    if (m_nPhaseTicks <= 30)
        return;
    m_nPhaseTicks = 0;
    if (TableAcked())
        Log("\r\nBACnet Objektlist erfolgreich übertragen...");
    NextPhase(326);
    m_pMngr->SetStep(CInbtMngr::eStepEnd);
}

// Phase 326: the display-module table or the identifiers follow with BACnet firmware.
void CInbtDlg::BacnetNext(int)
{
    NextPhase(ePhaseEnding);
    if (!Zntr() || !Zntr()->GetFwBacnet())
        return;
    if (m_bDispq)
    {
        NextPhase(ePhaseTables);
        m_pMngr->SetStep(CInbtMngr::eStepTables);
    }
    else if (m_bIoIds)
    {
        NextPhase(310);
        m_pMngr->SetStep(CInbtMngr::eStepTables);
    }
}

void CInbtDlg::PhaseEnding(int)
{
    NextPhase(ePhaseComplete);
    LogToMngr(" ");
    LogToMngr("Inbetriebnahme beendet !");
    LogToMngr(" ");
}
