// The connection information the manager asks of the unit, and the data synchronisation that
// loads the project's last I/O states and the parameters into the unit after its restart.
#include "framework/logfile.h"
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "link/zntr_trf.h"
#include "project/prop_card.h"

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

// One run on every sixth call (every 1.2 s with the 200 ms timer).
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
    CProt_DP* p = Prot();
    const auto send = [p](int nCode, const CString& sLine) {
        if (p)
            p->SendText(nCode, sLine);
    };
    const CPropCard& prop = GetLivePropCard();
    IZntrView* pView = m_z.m_pView;
    int& state = m_z.m_nSyncState;
    const int nBefore = state;
    const bool bSecond = ++m_nSyncRuns >= 2; // not in the first run of the state
    CString s;
    switch (state)
    {
    case 1:
        m_z.m_byPhase |= CZntrMngr::PHASE_BUS_BUILD;
        if (p)
            p->SetIdleSec(0);
        m_z.m_sUnitProject.Empty();
        m_z.m_sPrevUnitProject.Empty();
        m_z.m_nSyncIoStep = m_z.m_nSyncTableStep = m_z.m_nSyncLinkStep = 0;
        Data().CreateIOtable();
        g_logUserInfo.Write("Datensynchronisation gestartet...");
        if (pView)
        {
            pView->SetSyncBox(1);
            pView->Repaint();
        }
        state = 2;
        break;
    case 2:
        if (bSecond)
        {
            send(10, "pause 240");
            state = 3;
        }
        break;
    case 3:
        if (bSecond)
        {
            send(30, "parameter project");
            state = 4;
        }
        break;
    case 4:
        if (m_nSyncRuns > 3 || m_z.m_sUnitProject.GetLength() > 2)
        {
            m_z.m_nIoStateResult = CZntrMngr::eTrfEnded;
            send(10, "scan reset 60");
            send(10, "build reset 60");
            send(10, "synch start");
            m_z.m_nSyncIoStep = 1;
            state = 10;
        }
        break;
    case 10: {
        // The I/O states go up once no other transfer is on its way (it would be cut off).
        const int nTrf = m_z.m_nTrfState;
        if (!bSecond || (nTrf != ZNTR_MNGR_STATE_IDLE && nTrf != ZNTR_MNGR_STATE_POLL && nTrf != ZNTR_MNGR_STATE_FINISHED))
            break;
        m_z.m_nIoStateResult = CZntrMngr::eTrfEnded;
        m_z.m_sPrevUnitProject = m_z.m_sUnitProject;
        m_z.m_nTrfState = ZNTR_MNGR_STATE_IOUP_START;
        s.Format(prop.m_opt.m_bSynchDef ? "Datensynchronisation: letzte Sollzustände aus Projektdatei %s geladen..."
                                        : "Datensynchronisation: letzte E/A Zustände aus Projektdatei %s geladen...",
                 m_z.m_sUnitProject.GetString());
        g_logUserInfo.Write(s);
        state = 11;
        break;
    }
    case 11:
        if (m_z.m_nIoStateResult == CZntrMngr::eTrfAcked)
        {
            m_z.m_nSyncIoStep = 10;
            state = 20;
        }
        else if (m_z.m_nIoStateResult == CZntrMngr::eTrfRefused)
        {
            m_z.m_nSyncIoStep = 20;
            state = 20;
        }
        else if (m_nSyncRuns > 10)
        {
            m_z.m_nSyncTableStep = 1;
            state = 20;
        }
        break;
    case 20:
        if (bSecond)
        {
            m_z.m_nSyncTableStep = 10;
            state = prop.m_opt.m_bSynchVK ? 30 : 50;
        }
        break;
    case 30:
        m_z.m_nSyncLinkStep = 1;
        state = 32;
        break;
    case 32:
        if (m_nSyncRuns > 8)
            state = 34;
        break;
    case 34:
        m_z.m_nSyncLinkStep = 10;
        state = 50;
        break;
    case 50:
        send(10, "build reset 10");
        send(10, "scan reset 10");
        state = 51;
        break;
    case 51:
        send(10, IpLine("ipconfig subnet", prop.m_bac.m_nSubnet));
        send(10, IpLine("ipconfig setgw", prop.m_bac.m_nIPgateway));
        send(10, IpLine("ipconfig setip", prop.m_bac.m_nIPaddress));
        state = 52;
        break;
    case 52:
        s.Format("bacnet port %u", static_cast<unsigned>(prop.m_bac.m_nUDPport));
        send(10, s);
        s.Format("bacnet device %lu", static_cast<unsigned long>(prop.m_bac.m_nDevInstance));
        send(10, s);
        if (SettingLine("parameter hostname ", prop.m_bac.m_strDeviceName, s))
            send(10, s);
        if (SettingLine("parameter description ", prop.m_bac.m_strDeviceDescr, s))
            send(10, s);
        state = 53;
        break;
    case 53:
        m_z.m_bPendParams = 0;
        s.Format("bacnet alarming %d", static_cast<int>(prop.m_bac.m_bMotorAlarming));
        send(10, s);
        s.Format("bacnet alarm-bc %d", static_cast<int>(prop.m_bac.m_bAlarmBC));
        send(10, s);
        send(10, prop.m_bac.m_bCOVbroadcast ? "bacnet cov 2" : "bacnet cov 0");
        s.Format("parameter flapruntime %d", FlapRuntime() * 60);
        send(10, s);
        state = 54;
        break;
    case 54:
        send(10, "pause 0");
        state = 55;
        break;
    case 55:
        send(10, "synch stop");
        state = 100;
        break;
    case 100:
        state = 108;
        break;
    case 108:
        if (m_nSyncRuns > 7)
            state = 200;
        break;
    default: // 200 and any value not listed
        m_z.SendManual(FALSE, false);
        m_z.m_bSyncRequest = 0;
        if (pView)
            pView->SetSyncBox(0);
        m_z.ResetMldrStates();
        m_z.m_bPendBacnetIp = 1;
        g_logUserInfo.Write("Datensynchronisation abgeschlossen...");
        state = 0;
        break;
    }
    if (state != nBefore)
    {
        m_nSyncRuns = 0;
        if (pView)
            pView->Repaint();
    }
}
