// The connection information the manager asks of the unit, and the data synchronisation that
// loads the project's last I/O states and the parameters into the unit after its restart.
#include "framework/logfile.h"
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "link/zntr_trf.h"
#include "platform/base/msgbox.h"
#include "project/prop_card.h"

#include <algorithm>

namespace
{
CString IpLine(const char* pszCmd, DWORD n)
{
    CString s;
    s.Format("%s %u.%u.%u.%u", pszCmd, static_cast<unsigned>(n >> 24), static_cast<unsigned>((n >> 16) & 0xFF),
             static_cast<unsigned>((n >> 8) & 0xFF), static_cast<unsigned>(n & 0xFF));
    return s;
}
} // namespace

void CZntrMngr::ReadZntrInfo()
{
    m_nAnswerBits = 0;
    CProt_DP* p = Prot();
    if (!p)
        return;
    p->SendCmd(1, 0, 0, &m_nFwVersion);
    if (m_byInfoStep == 0)
    {
        p->SendCmd(3); // whoami
        p->SendCmd(7); // external
        p->SendCmd(2); // signature
        m_byInfoStep = 1;
        return;
    }
    if (m_bFwStatusReg)
        p->SendText(10, "status reg1");
    if (m_bFwBacnet)
        p->SendText(36, "parameter serial");
    m_byInfoStep = 3;
    m_nInfoWait = 40;
}

// ---------------------------------------------------------------------------------------------
// The data synchronisation: a table of steps over m_nSyncState

const CZntrTrf::CSyncRow CZntrTrf::s_syncSteps[] = {
    {1, &CZntrTrf::SyncStart},        {2, &CZntrTrf::SyncPause},   {3, &CZntrTrf::SyncAskProject},
    {4, &CZntrTrf::SyncProjectKnown}, {10, &CZntrTrf::SyncIoUp},   {11, &CZntrTrf::SyncIoUpEnd},
    {20, &CZntrTrf::SyncTables},      {30, &CZntrTrf::SyncLinks},  {32, &CZntrTrf::SyncLinksWait},
    {34, &CZntrTrf::SyncLinksEnd},    {50, &CZntrTrf::SyncReset},  {51, &CZntrTrf::SyncIp},
    {52, &CZntrTrf::SyncBacnet},      {53, &CZntrTrf::SyncParams}, {54, &CZntrTrf::SyncPauseEnd},
    {55, &CZntrTrf::SyncStop},        {100, &CZntrTrf::SyncWait},  {108, &CZntrTrf::SyncWaitEnd},
};

// One run on every sixth call (every 1.2 s with the 200 ms timer). A state that changes starts
// its count of runs anew and repaints the view.
void CZntrTrf::DataSync()
{
    if (++m_nSyncDivider < 6)
        return;
    m_nSyncDivider = 0;
    if (!m_z.m_bFwSync)
    {
        m_z.m_nSyncState = 0;
        return;
    }
    const int nBefore = m_z.m_nSyncState;
    ++m_nSyncRuns;
    const auto it = std::find_if(std::begin(s_syncSteps), std::end(s_syncSteps),
                                 [nBefore](const CSyncRow& r) { return r.nState == nBefore; });
    // 200 and any value not listed
    if (it == std::end(s_syncSteps))
        SyncEnd();
    else
        (this->*it->pStep)();
    if (m_z.m_nSyncState == nBefore)
        return;
    m_nSyncRuns = 0;
    if (m_z.m_pView)
        m_z.m_pView->Repaint();
}

// Not in the first run of the state.
bool CZntrTrf::SyncSecond() const
{
    return m_nSyncRuns >= 2;
}

void CZntrTrf::SyncSend(int nReqCode, const CString& sLine) const
{
    m_z.Queue(nReqCode, sLine, false);
}

// State 1: the project's last I/O states into the module slots.
void CZntrTrf::SyncStart()
{
    m_z.m_byPhase |= CZntrMngr::PHASE_BUS_BUILD;
    if (CProt_DP* p = Prot())
        p->SetIdleSec(0);
    m_z.m_sUnitProject.Empty();
    m_z.m_sPrevUnitProject.Empty();
    m_z.m_nSyncIoStep = m_z.m_nSyncTableStep = m_z.m_nSyncLinkStep = 0;
    Data().CreateIOtable();
    g_logUserInfo.Write("Datensynchronisation gestartet...");
    if (m_z.m_pView)
    {
        m_z.m_pView->SetSyncBox(1);
        m_z.m_pView->Repaint();
    }
    m_z.m_nSyncState = 2;
}

void CZntrTrf::SyncPause()
{
    if (!SyncSecond())
        return;
    m_z.Owed().Hold(CWrtnOwed::Mode(CWrtnOwed::ePause, eWrtnHolderSync, 240));
    m_z.m_nSyncState = 3;
}

void CZntrTrf::SyncAskProject()
{
    if (!SyncSecond())
        return;
    SyncSend(30, "parameter project");
    m_z.m_nSyncState = 4;
}

// State 4: the unit's project name came, or its time is over.
void CZntrTrf::SyncProjectKnown()
{
    if (m_nSyncRuns <= 3 && m_z.m_sUnitProject.GetLength() <= 2)
        return;
    m_z.m_nIoStateResult = CZntrMngr::eTrfEnded;
    SyncSend(10, "scan reset 60");
    SyncSend(10, "build reset 60");
    SyncSend(10, "synch start");
    m_z.m_nSyncIoStep = 1;
    m_z.m_nSyncState = 10;
}

// State 10: the I/O states go up once no other transfer is on its way (it would be cut off).
void CZntrTrf::SyncIoUp()
{
    const int nTrf = m_z.m_nTrfState;
    if (!SyncSecond() ||
        (nTrf != ZNTR_MNGR_STATE_IDLE && nTrf != ZNTR_MNGR_STATE_POLL && nTrf != ZNTR_MNGR_STATE_FINISHED))
        return;
    m_z.m_nIoStateResult = CZntrMngr::eTrfEnded;
    m_z.m_sPrevUnitProject = m_z.m_sUnitProject;
    m_z.m_nTrfState = ZNTR_MNGR_STATE_IOUP_START;
    CString s;
    s.Format(GetLivePropCard().m_opt.m_bSynchDef
                 ? "Datensynchronisation: letzte Sollzustände aus Projektdatei %s geladen..."
                 : "Datensynchronisation: letzte E/A Zustände aus Projektdatei %s geladen...",
             m_z.m_sUnitProject.GetString());
    g_logUserInfo.Write(s);
    m_z.m_nSyncState = 11;
}

void CZntrTrf::SyncIoUpEnd()
{
    if (m_z.m_nIoStateResult == CZntrMngr::eTrfAcked)
    {
        m_z.m_nSyncIoStep = 10;
        m_z.m_nSyncState = 20;
    }
    else if (m_z.m_nIoStateResult == CZntrMngr::eTrfRefused)
    {
        m_z.m_nSyncIoStep = 20;
        m_z.m_nSyncState = 20;
    }
    else if (m_nSyncRuns > 10)
    {
        m_z.m_nSyncTableStep = 1;
        m_z.m_nSyncState = 20;
    }
}

void CZntrTrf::SyncTables()
{
    if (!SyncSecond())
        return;
    m_z.m_nSyncTableStep = 10;
    m_z.m_nSyncState = GetLivePropCard().m_opt.m_bSynchVK ? 30 : 50;
}

void CZntrTrf::SyncLinks()
{
    m_z.m_nSyncLinkStep = 1;
    m_z.m_nSyncState = 32;
}

void CZntrTrf::SyncLinksWait()
{
    if (m_nSyncRuns > 8)
        m_z.m_nSyncState = 34;
}

void CZntrTrf::SyncLinksEnd()
{
    m_z.m_nSyncLinkStep = 10;
    m_z.m_nSyncState = 50;
}

void CZntrTrf::SyncReset()
{
    SyncSend(10, "build reset 10");
    SyncSend(10, "scan reset 10");
    m_z.m_nSyncState = 51;
}

void CZntrTrf::SyncIp()
{
    const CPropCard::CBac& bac = GetLivePropCard().m_bac;
    SyncSend(10, IpLine("ipconfig subnet", bac.m_nSubnet));
    SyncSend(10, IpLine("ipconfig setgw", bac.m_nIPgateway));
    SyncSend(10, IpLine("ipconfig setip", bac.m_nIPaddress));
    m_z.m_nSyncState = 52;
}

void CZntrTrf::SyncBacnet()
{
    const CPropCard::CBac& bac = GetLivePropCard().m_bac;
    CString s;
    s.Format("bacnet port %u", static_cast<unsigned>(bac.m_nUDPport));
    SyncSend(10, s);
    s.Format("bacnet device %lu", static_cast<unsigned long>(bac.m_nDevInstance));
    SyncSend(10, s);
    if (SettingLine("parameter hostname ", bac.m_strDeviceName, s))
        SyncSend(10, s);
    if (SettingLine("parameter description ", bac.m_strDeviceDescr, s))
        SyncSend(10, s);
    m_z.m_nSyncState = 53;
}

void CZntrTrf::SyncParams()
{
    const CPropCard::CBac& bac = GetLivePropCard().m_bac;
    m_z.m_bPendParams = 0;
    CString s;
    s.Format("bacnet alarming %d", static_cast<int>(bac.m_bMotorAlarming));
    SyncSend(10, s);
    s.Format("bacnet alarm-bc %d", static_cast<int>(bac.m_bAlarmBC));
    SyncSend(10, s);
    SyncSend(10, bac.m_bCOVbroadcast ? "bacnet cov 2" : "bacnet cov 0");
    s.Format("parameter flapruntime %d", FlapRuntime() * 60);
    SyncSend(10, s);
    m_z.m_nSyncState = 54;
}

void CZntrTrf::SyncPauseEnd()
{
    IZntrOwed& owed = m_z.Owed();
    owed.PutBack(CWrtnOwed::Mode(CWrtnOwed::ePause, eWrtnHolderSync));
    owed.SendAgain(CWrtnOwed::ePause);
    m_z.m_nSyncState = 55;
}

void CZntrTrf::SyncStop()
{
    SyncSend(10, "synch stop");
    m_z.m_nSyncState = 100;
}

void CZntrTrf::SyncWait()
{
    m_z.m_nSyncState = 108;
}

void CZntrTrf::SyncWaitEnd()
{
    if (m_nSyncRuns > 7)
        m_z.m_nSyncState = 200;
}

// State 200: the links on (unless the unit's program does not fit the bus: the user is told),
// the states read anew, the BACnet/IP parameters sent again.
void CZntrTrf::SyncEnd()
{
    // The unit's links as they must be: off while its program does not fit the bus (the owner
    // sent that again after the restart; the user is told), or while the user keeps them off.
    IZntrOwed& owed = m_z.Owed();
    const bool bHeld = owed.ModeState(CWrtnOwed::eManual) == eWrtnModeHeld;
    owed.SendAgain(CWrtnOwed::eManual);
    // The user may run them anyway (the simulation window, after its warning).
    if (m_z.m_bPrgStale && owed.Wanted(CWrtnOwed::eManual) != 0)
    {
        // Told as the unit holds them: off once it confirmed it, else that they may still run.
        const CString sNote =
            bHeld ? CZntrMngr::PrgStaleNote(true)
                  : CString("Achtung: Die Zentrale hat das Verknüpfungsprogramm für die geänderten Melder nicht "
                            "erhalten und das Abschalten ihrer Verknüpfungsbearbeitung noch nicht bestätigt !\n"
                            "Die Verknüpfungen der Zentrale können noch eingeschaltet sein; das Programm schaltet "
                            "sie ab, sobald die Zentrale es annimmt. Wiederholen Sie die Inbetriebnahme.");
        g_logUserInfo.Write(sNote);
        Status(sNote.GetString());
        NPlat::MessageBox(nullptr, sNote, "Warnung", MB_OK | MB_ICONWARNING);
    }
    m_z.m_bSyncRequest = 0;
    if (m_z.m_pView)
        m_z.m_pView->SetSyncBox(0);
    m_z.ResetMldrStates();
    m_z.m_bPendBacnetIp = 1;
    g_logUserInfo.Write("Datensynchronisation abgeschlossen...");
    m_z.m_nSyncState = 0;
}
