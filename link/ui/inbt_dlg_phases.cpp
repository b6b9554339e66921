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
        PhaseFailed(nStep);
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
    if (nStop == 0 || (nStep != nStop))
    {
        if (nStop == 0)
            m_nStopShown = 0;
        return;
    }
    if (nStop == CInbtMngr::eStepWaitUser)
    {
        Enable(IDC_EXECUTE, TRUE);
        Enable(IDC_PRINT, TRUE);
        Enable(IDC_ABORT, TRUE);
    }
    else
    {
        Enable(IDC_EXECUTE, FALSE);
        Enable(IDC_PRINT, TRUE);
        Enable(IDC_ABORT, TRUE);
    }
    // The box comes once per stop, so that the user can reach the buttons.
    if (m_nStopShown == nStop)
        return;
    m_nStopShown = nStop;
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

void CInbtDlg::PhaseFailed(int nStep)
{
    m_pMngr->Reset();
    m_nStopShown = 0;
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
        nStep == CInbtMngr::eStepScan ? "Die max. Wartezeit bis zum Ende der Bussuche wurde überschritten "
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

void CInbtDlg::PhaseTables(int nPhase)
{
    CZntrMngr* pZntr = Zntr();
    IZntrEditors* pEditors = GetZntrEditors();
    const int nTrfState = pZntr ? pZntr->GetTrfState() : 0;
    const bool bAcked = pZntr && pZntr->GetTrfResult() == CZntrMngr::eTrfAcked;
    auto next = [&](int n) { m_pMngr->SetResult(n); };
    switch (nPhase)
    {
    case 300:
        Log("\r\nDISPQ Zuordnungen werden übertragen...");
        next(301);
        m_nPhaseTicks = 0;
        break;
    case 301:
        if (m_nPhaseTicks > 100)
        {
            m_nPhaseTicks = 0;
            if (pEditors)
                pEditors->OnMldrUplDispqTable(this);
            next(302);
        }
        break;
    case 302:
        if (m_nPhaseTicks > TRF_WAIT_MAX || nTrfState == TRF_DISPQ_END)
        {
            m_nPhaseTicks = 0;
            next(304);
        }
        break;
    case 304:
        if (m_nPhaseTicks > 25)
        {
            m_nPhaseTicks = 0;
            next(310);
            if (bAcked)
                Log("\r\nDISPQ Zuordnung erfolgreich übertragen...");
        }
        break;
    case 310:
        next(316);
        m_nPhaseTicks = 0;
        if (m_bIoIds)
        {
            Log("\r\nE/A Klartextbezeichner werden übertragen...");
            Log("\r\nZum Speichern der vorherigen Tabelle 20 sec. warten...");
            next(311);
        }
        break;
    case 311:
        if (m_nPhaseTicks > 200)
        {
            m_nPhaseTicks = 0;
            if (pEditors)
                pEditors->OnMldrUplEAKennung(this);
            next(312);
        }
        break;
    case 312:
        if (m_nPhaseTicks > TRF_WAIT_MAX || nTrfState == TRF_IOIDS_END)
        {
            m_nPhaseTicks = 0;
            next(314);
        }
        break;
    case 314:
        if (m_nPhaseTicks > 25)
        {
            m_nPhaseTicks = 0;
            next(316);
            if (bAcked)
                Log("\r\nE/A Klartextbezeichner erfolgreich übertragen...");
        }
        break;
    case 316:
        next(330);
        break;
    case ePhaseBacnet:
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
            if (pEditors)
                pEditors->OnAddNewObjects();
        }
        Log("\r\nBACnet Objektlist an Zentrale senden...");
        if (pEditors)
            pEditors->OnUplObjectList();
        next(322);
        break;
    case 322:
        if (m_nPhaseTicks > TRF_BACNET_WAIT_MAX || nTrfState == TRF_BACNET_END)
        {
            m_nPhaseTicks = 0;
            next(324);
        }
        break;
    case 324:
        if (m_nPhaseTicks > 30)
        {
            m_nPhaseTicks = 0;
            if (bAcked)
                Log("\r\nBACnet Objektlist erfolgreich übertragen...");
            next(326);
            m_pMngr->SetStep(CInbtMngr::eStepEnd);
        }
        break;
    case 326:
        next(ePhaseEnding);
        if (pZntr && pZntr->GetFwBacnet())
        {
            if (m_bDispq)
            {
                next(ePhaseTables);
                m_pMngr->SetStep(CInbtMngr::eStepTables);
            }
            else if (m_bIoIds)
            {
                next(310);
                m_pMngr->SetStep(CInbtMngr::eStepTables);
            }
        }
        break;
    case 330:
        next(ePhaseEnding);
        m_nPhaseTicks = 0;
        if (m_bIoIds)
        {
            Log("\r\nBACnet Descriptions werden übertragen...");
            Log("\r\nZum Speichern der vorherigen Tabelle 30 sec. warten...");
            next(331);
        }
        break;
    case 331:
        if (m_nPhaseTicks > 300)
        {
            m_nPhaseTicks = 0;
            if (pEditors)
                pEditors->OnMldrUplDescription(this);
            next(332);
        }
        break;
    case 332:
        if (m_nPhaseTicks > TRF_WAIT_MAX || nTrfState == TRF_DESCR_END)
        {
            m_nPhaseTicks = 0;
            next(334);
        }
        break;
    case 334:
        if (m_nPhaseTicks > 25)
        {
            m_nPhaseTicks = 0;
            if (bAcked)
                Log("\r\nBACnet Descriptions erfolgreich übertragen...");
            next(ePhaseEnding);
            m_pMngr->SetStep(CInbtMngr::eStepEnd);
            Enable(IDC_START, TRUE);
            Enable(IDC_CLOSE, TRUE);
        }
        break;
    case ePhaseEnding:
        next(ePhaseComplete);
        LogToMngr(" ");
        LogToMngr("Inbetriebnahme beendet !");
        LogToMngr(" ");
        break;
    default:
        break;
    }
}
