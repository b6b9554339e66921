// The transfer state machine: its steps (by the timer, or at once after a line), the idle state
// with its dispatch, the monitoring poll, the jobs that only send lines (BACnet/IP parameters,
// clock, flap run time) and the helpers every transfer shares.
#include "link/zntr_trf.h"

#include "framework/crc16.h"
#include "framework/logfile.h"
#include "link/busy_guard.h"
#include "link/prot_dp.h"
#include "link/zntr_lines.h"
#include "link/zntr_mngr.h"
#include "link/zntr_owed.h"
#include "platform/base/clock.h"
#include "platform/base/ctime.h"
#include "platform/base/msgbox.h"
#include "platform/serial/serialport.h"
#include "project/mldr_mngr.h"
#include "project/prop_card.h"

#include <algorithm>

namespace
{
// Posted by OnLine and handled by WindowProc, so a step that waits for a line runs from the
// message loop soon after the line arrives instead of at the next timer tick.
constexpr UINT WM_TRF_STEP = WM_APP + 0x0541;
// Upper bound for the protocol's tick counter in StepIdle, so counting on through a long idle
// connection never overflows; past 20 and 60 the exact value no longer matters.
constexpr int TICKS_MAX = 18000;
constexpr int STEP_CLOCK = 0x0001; // the clock was set during this connection
constexpr int STEP_ONCE = 0x1000;  // state 3 has run

// The module data of the open project's module manager (none without a project).
class CMldrMngrData : public IZntrMldrData
{
  public:
    // Adapter used by Data when the manager has no module-data object of its own; every call reads
    // the global module manager afresh and falls back to 0, an empty table or no action without
    // one.
    int GetMldrCount() override
    {
        return g_pMldrMngr ? g_pMldrMngr->GetMldrCount() : 0;
    }
    void GetRegNrTable(std::vector<WORD>& table) override
    {
        // Assignment replaces the caller's whole table, so without a manager any old contents are
        // cleared rather than kept.
        table = g_pMldrMngr ? g_pMldrMngr->m_arrRegNr : std::vector<WORD>();
    }
    void GetVdwTable(std::vector<WORD>& table) override
    {
        table = g_pMldrMngr ? g_pMldrMngr->m_arrVdw : std::vector<WORD>();
    }
    void CreateIOtable() override
    {
        if (g_pMldrMngr)
            g_pMldrMngr->CreateIOtable();
    }
};

CString IpText(DWORD n)
{
    CString s;
    s.Format("%u.%u.%u.%u", static_cast<unsigned>(n >> 24), static_cast<unsigned>((n >> 16) & 0xFF),
             static_cast<unsigned>((n >> 8) & 0xFF), static_cast<unsigned>(n & 0xFF));
    return s;
}
} // namespace

CZntrTrf::CZntrTrf(CZntrMngr& zntr) : m_z(zntr)
{
    RegisterHandle();
}

CZntrTrf::~CZntrTrf() = default;

// ---------------------------------------------------------------------------------------------
// The manager's side

void CZntrMngr::OnTimer()
{
    // Owed settings go out first, then the transfer step runs, all in the same tick.
    m_wrtn.Owed().Pay();
    m_pTrf->OnTimer();
    // A box of the owner's opens after both steps: while it is open, this timer pays on.
    m_wrtn.TellWaiting();
}

void CZntrMngr::DataSync()
{
    m_pTrf->DataSync();
}

// Does nothing without a connection; in the middle of a transfer it only warns. Otherwise state 90
// is set and the next Run dispatches it to IoDownStart.
void CZntrMngr::StartIoDownload()
{
    if (!m_bConnected)
        return;
    if (!IsTrfAtRest())
    {
        BusyBox("Bitte lesen Sie die E/A Zustände, wenn sie beendet ist.");
        return;
    }
    m_nTrfState = ZNTR_MNGR_STATE_IODOWN_START;
}

// True for the states a new job may overwrite. Any state not listed here, including an unknown
// value that Run would reset to idle, counts as busy.
bool CZntrMngr::IsTrfAtRest() const
{
    switch (m_nTrfState)
    {
    case ZNTR_MNGR_STATE_IDLE:
    case ZNTR_MNGR_STATE_POLL:
    case ZNTR_MNGR_STATE_FINISHED:
    // One-step jobs: put off, their pending flag or step bit starts them again.
    case ZNTR_MNGR_STATE_ONCE:
    case ZNTR_MNGR_STATE_BACNET_IP:
    case ZNTR_MNGR_STATE_CLOCK:
    case ZNTR_MNGR_STATE_PARAMS:
        return true;
    default:
        return false;
    }
}

void CZntrMngr::BusyBox(const char* pszWhat)
{
    NPlat::MessageBox(nullptr, CString("Es läuft noch eine Übertragung zur Zentrale.\n\n") + pszWhat, "Warnung",
                      MB_OK | MB_ICONWARNING);
}

// Cleared first, so without a program interface the caller gets an empty program and 0.
int CZntrMngr::BuildVrknPrg(std::vector<CZntrPrgInstr>& prg)
{
    prg.clear();
    IZntrVrknPrg* pPrg = GetZntrVrknPrg();
    return pPrg ? pPrg->BuildVrknPrg(prg) : 0;
}

// Returns 1 when the send is refused or fails and -1 otherwise; a started upload is then driven by
// the state machine from state 20 on, which sets m_nTrfResult and m_nResult later.
int CZntrMngr::SendVrkn()
{
    // Another upload on its way would be cut into: its block is still going out.
    if (!IsTrfAtRest())
    {
        BusyBox("Bitte senden Sie die Verknüpfungen, wenn sie beendet ist.");
        m_nResult[eResVrkn] = 1;
        return 1;
    }
    // Saved so the size refusal below can restore the command that was running before.
    m_nSavedCmd = m_nCmd;
    m_nCmd = eCmdVrknUpload;
    m_nResult[eResVrkn] = -1;
    if (ChkConnect() == -1)
    {
        m_nResult[eResVrkn] = 1;
        return 1;
    }
    BuildVrknPrg(m_vrknPrg);
    const int n = static_cast<int>(m_vrknPrg.size());
    if (n == 0)
        return -1;
    // Three bytes per instruction plus two more must fit one upload block; e.g. 100 instructions
    // need 302 bytes. The log line below reports only the 3 * n bytes of instructions.
    if (3 * n + 2 > CZntrTrf::UPLOAD_BLOCK)
    {
        m_nTrfResult = eTrfRefused;
        m_nResult[eResVrkn] = 1;
        m_nCmd = m_nSavedCmd;
        CString s;
        s.Format("Es ist ein Fehler bei der Übertragung der Verknüpfungen aufgetreten !!!\n\n"
                 "Das Programm ist mit %d Byte zu groß (höchstens %d Byte).",
                 3 * n + 2, CZntrTrf::UPLOAD_BLOCK);
        NPlat::MessageBox(nullptr, s, "Warnung", MB_OK | MB_ICONWARNING);
        return 1;
    }
    m_nTrfState = ZNTR_MNGR_STATE_VK_START;
    m_nTrfResult = eTrfRequested;
    CString s;
    s.Format("Verknüpfungen ( %d Byte) an die Zentrale senden ", 3 * n);
    g_logUserInfo.Write(s);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Steps

void CZntrTrf::OnTimer()
{
    // The timer keeps firing while a box of a step is open: that step is not over yet.
    if (m_bBusy)
        return;
    // Holds m_bBusy while this step runs, so a line message handled inside a box's message loop
    // returns early in WindowProc.
    CBusyGuard busy(m_bBusy);
    // Wait and Waiting compare against this time, taken once per step.
    m_tNow = NPlat::Now();
    // Cleared before the reset, so a new query raised during it is kept for the next tick.
    if (m_z.m_cStateQuery)
    {
        m_z.m_cStateQuery = 0;
        m_z.ResetMldrStates();
    }
    if (m_z.m_nSyncState != 0)
        DataSync();
    // The timer is the only caller that passes true, so rows marked tick-only run only from here.
    Run(true);
}

void CZntrTrf::OnLine()
{
    // At most one message is outstanding. If PostMessage fails, the flag stays false and the next
    // line tries again.
    if (m_bLinePosted || !IsLineState(m_z.m_nTrfState))
        return;
    m_bLinePosted = PostMessage(WM_TRF_STEP) != FALSE;
}

// Cleared first, so a line that arrives while these steps run can post the next message.
LRESULT CZntrTrf::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_TRF_STEP)
        return CMsgTarget::WindowProc(msg, wParam, lParam);
    m_bLinePosted = false;
    // A message that meets a running step is dropped; the timer runs that state later.
    if (m_bBusy)
        return 0;
    CBusyGuard busy(m_bBusy);
    // Steps follow each other while each moves on at once: an acknowledged block starts the next.
    for (int i = 0; i < 4 && IsLineState(m_z.m_nTrfState); ++i)
    {
        m_tNow = NPlat::Now();
        const int nState = m_z.m_nTrfState;
        Run(false);
        if (m_z.m_nTrfState == nState)
            break;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The table of steps

// Each state with its step, the failure when the link is lost (the steps that talk to the unit),
// whether it waits for a line, whether only the timer runs it.
const CZntrTrf::CStepRow CZntrTrf::s_steps[] = {
    {ZNTR_MNGR_STATE_IDLE, &CZntrTrf::StepIdle, nullptr, false, true},
    {ZNTR_MNGR_STATE_ONCE, &CZntrTrf::StepOnce, nullptr, false, false},
    {ZNTR_MNGR_STATE_POLL, &CZntrTrf::StepPoll, nullptr, false, false},
    {ZNTR_MNGR_STATE_BACNET_IP, &CZntrTrf::StepBacnetIp, nullptr, false, false},
    {ZNTR_MNGR_STATE_BACNET_IP_1, &CZntrTrf::StepBacnetIp1, nullptr, false, false},
    {ZNTR_MNGR_STATE_BACNET_IP_2, &CZntrTrf::StepBacnetIp2, nullptr, false, true},
    {ZNTR_MNGR_STATE_BACNET_IP_3, &CZntrTrf::StepBacnetIp3, nullptr, false, false},
    {ZNTR_MNGR_STATE_CLOCK, &CZntrTrf::StepClock, nullptr, false, false},
    {ZNTR_MNGR_STATE_PARAMS, &CZntrTrf::StepParams, nullptr, false, false},
    // the table uploads (zntr_trf_tables.cpp)
    {ZNTR_MNGR_STATE_IOIDS_START, &CZntrTrf::TableStart, nullptr, false, false},
    {ZNTR_MNGR_STATE_IOIDS_1, &CZntrTrf::TableAnnounce, &CZntrTrf::TableLinkLost, true, false},
    {ZNTR_MNGR_STATE_IOIDS_2, &CZntrTrf::TableSend, &CZntrTrf::TableLinkLost, false, false},
    {ZNTR_MNGR_STATE_IOIDS_3, &CZntrTrf::TableAnswer, &CZntrTrf::TableLinkLost, true, false},
    {ZNTR_MNGR_STATE_IOIDS_END, &CZntrTrf::TableEnd, nullptr, false, false},
    {ZNTR_MNGR_STATE_IOIDS_BLOCK, &CZntrTrf::BlockNext, &CZntrTrf::TableLinkLost, true, false},
    {ZNTR_MNGR_STATE_IOIDS_BLOCK_1, &CZntrTrf::BlockSend, &CZntrTrf::TableLinkLost, true, false},
    {ZNTR_MNGR_STATE_IOIDS_BLOCK_2, &CZntrTrf::BlockAnswer, &CZntrTrf::TableLinkLost, true, false},
    {ZNTR_MNGR_STATE_IOIDS_BLOCK_END, &CZntrTrf::BlockClose, &CZntrTrf::TableLinkLost, true, false},
    {ZNTR_MNGR_STATE_DISPQ_START, &CZntrTrf::TableStart, nullptr, false, false},
    {ZNTR_MNGR_STATE_DISPQ_1, &CZntrTrf::TableAnnounce, &CZntrTrf::TableLinkLost, true, false},
    {ZNTR_MNGR_STATE_DISPQ_2, &CZntrTrf::TableSend, &CZntrTrf::TableLinkLost, false, false},
    {ZNTR_MNGR_STATE_DISPQ_3, &CZntrTrf::TableAnswer, &CZntrTrf::TableLinkLost, true, false},
    {ZNTR_MNGR_STATE_DISPQ_END, &CZntrTrf::TableEnd, nullptr, false, false},
    {ZNTR_MNGR_STATE_BACNET_START, &CZntrTrf::TableStart, nullptr, false, false},
    {ZNTR_MNGR_STATE_BACNET_1, &CZntrTrf::TableAnnounce, &CZntrTrf::TableLinkLost, true, false},
    {ZNTR_MNGR_STATE_BACNET_2, &CZntrTrf::TableSend, &CZntrTrf::TableLinkLost, false, false},
    {ZNTR_MNGR_STATE_BACNET_3, &CZntrTrf::TableAnswer, &CZntrTrf::TableLinkLost, true, false},
    {ZNTR_MNGR_STATE_BACNET_END, &CZntrTrf::TableEnd, nullptr, false, false},
    {ZNTR_MNGR_STATE_DESCR_START, &CZntrTrf::TableStart, nullptr, false, false},
    {ZNTR_MNGR_STATE_DESCR_1, &CZntrTrf::TableAnnounce, &CZntrTrf::TableLinkLost, true, false},
    {ZNTR_MNGR_STATE_DESCR_2, &CZntrTrf::TableSend, &CZntrTrf::TableLinkLost, false, false},
    {ZNTR_MNGR_STATE_DESCR_3, &CZntrTrf::TableAnswer, &CZntrTrf::TableLinkLost, true, false},
    {ZNTR_MNGR_STATE_DESCR_END, &CZntrTrf::TableEnd, nullptr, false, false},
    {ZNTR_MNGR_STATE_DESCR_BLOCK, &CZntrTrf::BlockNext, &CZntrTrf::TableLinkLost, true, false},
    {ZNTR_MNGR_STATE_DESCR_BLOCK_1, &CZntrTrf::BlockSend, &CZntrTrf::TableLinkLost, true, false},
    {ZNTR_MNGR_STATE_DESCR_BLOCK_2, &CZntrTrf::BlockAnswer, &CZntrTrf::TableLinkLost, true, false},
    {ZNTR_MNGR_STATE_DESCR_BLOCK_END, &CZntrTrf::BlockClose, &CZntrTrf::TableLinkLost, true, false},
    // the link program (zntr_trf_blocks.cpp)
    {ZNTR_MNGR_STATE_VK_START, &CZntrTrf::VrknStart, nullptr, false, false},
    {ZNTR_MNGR_STATE_VK_1, &CZntrTrf::VrknManual, &CZntrTrf::VrknLinkLost, true, false},
    {ZNTR_MNGR_STATE_VK_2, &CZntrTrf::VrknAnnounce, &CZntrTrf::VrknLinkLost, true, false},
    {ZNTR_MNGR_STATE_VK_3, &CZntrTrf::VrknSend, &CZntrTrf::VrknLinkLost, true, false},
    {ZNTR_MNGR_STATE_VK_4, &CZntrTrf::VrknSent, &CZntrTrf::VrknLinkLost, true, false},
    {ZNTR_MNGR_STATE_VK_6, &CZntrTrf::VrknAnswer, &CZntrTrf::VrknLinkLost, true, false},
    {ZNTR_MNGR_STATE_VK_7, &CZntrTrf::VrknSignature, nullptr, false, false},
    {ZNTR_MNGR_STATE_VK_STOP, &CZntrTrf::VrknStop, nullptr, false, false},
    // the protocol tables and the I/O states to the unit (zntr_trf_blocks.cpp)
    {ZNTR_MNGR_STATE_MODBUS_RN_START, &CZntrTrf::JobStart, nullptr, false, false},
    {ZNTR_MNGR_STATE_MODBUS_RN_1, &CZntrTrf::JobAnnounce, &CZntrTrf::JobLinkLost, true, false},
    {ZNTR_MNGR_STATE_MODBUS_RN_2, &CZntrTrf::JobSend, &CZntrTrf::JobLinkLost, true, false},
    {ZNTR_MNGR_STATE_MODBUS_RN_3, &CZntrTrf::JobAnswer, &CZntrTrf::JobLinkLost, true, false},
    {ZNTR_MNGR_STATE_MODBUS_RN_STOP, &CZntrTrf::JobEnd, nullptr, false, false},
    {ZNTR_MNGR_STATE_VDW_TABLE_START, &CZntrTrf::JobStart, nullptr, false, false},
    {ZNTR_MNGR_STATE_VDW_1, &CZntrTrf::JobAnnounce, &CZntrTrf::JobLinkLost, true, false},
    {ZNTR_MNGR_STATE_VDW_2, &CZntrTrf::JobSend, &CZntrTrf::JobLinkLost, true, false},
    {ZNTR_MNGR_STATE_VDW_3, &CZntrTrf::JobAnswer, &CZntrTrf::JobLinkLost, true, false},
    {ZNTR_MNGR_STATE_VDW_STOP, &CZntrTrf::JobEnd, nullptr, false, false},
    {ZNTR_MNGR_STATE_IOUP_START, &CZntrTrf::JobStart, nullptr, false, false},
    {ZNTR_MNGR_STATE_IOUP_1, &CZntrTrf::JobAnnounce, &CZntrTrf::JobLinkLost, true, false},
    {ZNTR_MNGR_STATE_IOUP_2, &CZntrTrf::JobSend, &CZntrTrf::JobLinkLost, true, false},
    {ZNTR_MNGR_STATE_IOUP_3, &CZntrTrf::JobAnswer, &CZntrTrf::JobLinkLost, true, false},
    {ZNTR_MNGR_STATE_IOUP_STOP, &CZntrTrf::JobEnd, nullptr, false, false},
    // the I/O states from the unit (zntr_trf_blocks.cpp)
    {ZNTR_MNGR_STATE_IODOWN_START, &CZntrTrf::IoDownStart, nullptr, false, false},
    {ZNTR_MNGR_STATE_IODOWN_1, &CZntrTrf::IoDownRequest, &CZntrTrf::IoDownLinkLost, true, false},
    {ZNTR_MNGR_STATE_IODOWN_2, &CZntrTrf::IoDownAnswer, &CZntrTrf::IoDownLinkLost, true, false},
    {ZNTR_MNGR_STATE_IODOWN_STOP, &CZntrTrf::IoDownStop, nullptr, false, false},
};

// Linear search that returns the first row for the state, or nullptr for any state not in the
// table, such as 200.
const CZntrTrf::CStepRow* CZntrTrf::Row(int nState)
{
    const auto it = std::find_if(std::begin(s_steps), std::end(s_steps),
                                 [nState](const CStepRow& r) { return r.nState == nState; });
    return it == std::end(s_steps) ? nullptr : &*it;
}

bool CZntrTrf::IsLineState(int nState) const
{
    const CStepRow* pRow = Row(nState);
    return pRow && pRow->bLine;
}

// Loss of the link is checked before a restart, and both only for rows with a link-lost handler;
// rows without one run their step even when the link is down.
void CZntrTrf::Run(bool bTick)
{
    const CStepRow* pRow = Row(m_z.m_nTrfState);
    // 200 and any value not listed
    if (!pRow)
    {
        m_z.m_nTrfState = ZNTR_MNGR_STATE_IDLE;
        return;
    }
    // Only idle and state 121 are tick-only, so line messages never run the dispatch or the
    // ten-tick count.
    if (pRow->bTickOnly && !bTick)
        return;
    // Kept so steps can tell a timer tick from a line message.
    m_bTick = bTick;
    if (pRow->pLinkLost && LinkLost())
        (this->*pRow->pLinkLost)(eFailLinkLost);
    // The unit started again: what it had taken of the transfer is gone.
    else if (pRow->pLinkLost && Restarted())
        (this->*pRow->pLinkLost)(eFailRestarted);
    else
        (this->*pRow->pStep)();
}

// Must be called at the start of each transfer: Restarted compares against this snapshot, and
// m_sOther holds the unit's last word for FailBox.
void CZntrTrf::BeginTransfer()
{
    m_nRestarts = m_z.m_nRestarts;
    m_sOther.Empty();
}

bool CZntrTrf::Restarted() const
{
    // Any change of the count counts as a restart, whatever its direction.
    return m_z.m_nRestarts != m_nRestarts;
}

// ---------------------------------------------------------------------------------------------
// State 1: idle and dispatch

void CZntrTrf::StepIdle()
{
    // Nothing happens without a protocol or with the link down. The tick count rises by one per
    // idle tick up to TICKS_MAX and stays there.
    CProt_DP* p = Prot();
    if (!p || !p->GetLinkUp())
        return;
    p->SetTicks(std::min(p->GetTicks() + 1, TICKS_MAX));
    // The connection's own jobs wait until more than 20 idle ticks have passed, but the BACnet
    // checks below run on every tick with the link up and, running last, overwrite any state set
    // here.
    if (p->GetTicks() > 20)
        IdleConnection(*p);
    if (m_z.m_bFwBacnet)
        IdleBacnet(*p);
}

// The main view's phase of the connection, the jobs of a connection, its information.
void CZntrTrf::IdleConnection(CProt_DP& prot)
{
    // Later tests in this method and then in IdleBacnet overwrite the state, so the last state set
    // wins; e.g. a pending parameter job replaces state 3 and the poll.
    int& state = m_z.m_nTrfState;
    BYTE& phase = m_z.m_byPhase;
    if (phase & CZntrMngr::PHASE_BUS_BUILD)
    {
        // Every 1500 ticks while the bus is being built, the module states are reset and the count
        // starts again.
        if (++m_nPhaseCount > 1500)
        {
            m_nPhaseCount = 0;
            m_z.ResetMldrStates();
        }
    }
    else if (phase == 1)
    {
        prot.ResetIdleTime();
        phase = 2;
    }
    else if (phase == 2 && (prot.GetIdleSec() > 10 || prot.GetTicks() > 60))
    {
        phase = 4;
        if (m_z.m_bFwSync && m_z.m_nSyncState == 0)
            m_z.StartIoDownload();
    }
    else if (phase == 4)
        state = ZNTR_MNGR_STATE_POLL;

    // State 3 is chosen until StepOnce has set its bit in this connection.
    if (!(m_z.m_nZntrSteps & STEP_ONCE))
        state = ZNTR_MNGR_STATE_ONCE;
    if (m_z.m_bPendParams)
        state = ZNTR_MNGR_STATE_PARAMS;
    // Each call counts the wait down by one. Only at zero is the unit's information read again,
    // and only while the firmware version is unknown or the info step has not reached 3.
    if (m_z.m_nInfoWait > 0)
        --m_z.m_nInfoWait;
    else if (m_z.m_nFwVersion == 0 || m_z.m_byInfoStep != 3)
        m_z.ReadZntrInfo();
}

// What waits for a BACnet unit; the last test that holds decides.
void CZntrTrf::IdleBacnet(const CProt_DP& prot)
{
    int& state = m_z.m_nTrfState;
    // The clock is set at most once per connection: StepClock sets STEP_CLOCK, and it needs more
    // than 20 seconds without traffic and automatic clock setting in the project.
    if (prot.GetIdleSec() > 20 && GetLivePropCard().m_bac.m_bAutoClockSet && !(m_z.m_nZntrSteps & STEP_CLOCK))
        state = ZNTR_MNGR_STATE_CLOCK;
    if (m_z.m_bPendBacnetIp)
        state = ZNTR_MNGR_STATE_BACNET_IP;
    // Priority runs from the BACnet object table (highest) through the display table, the I/O
    // identifiers, the descriptions and the BACnet/IP parameters down to the clock.
    if (m_z.m_nPendDescr > 0)
        state = ZNTR_MNGR_STATE_DESCR_START;
    if (m_z.m_nPendIoIds > 0)
        state = ZNTR_MNGR_STATE_IOIDS_START;
    if (m_z.m_nPendDisplay > 0)
        state = ZNTR_MNGR_STATE_DISPQ_START;
    if (m_z.m_nPendBacnet > 0)
        state = ZNTR_MNGR_STATE_BACNET_START;
}

// State 3: once per connection.
void CZntrTrf::StepOnce()
{
    m_z.m_nZntrSteps |= STEP_ONCE;
    m_z.m_nTrfState = ZNTR_MNGR_STATE_IDLE;
}

// State 10: the I/O words of one module after another while monitoring is on.
void CZntrTrf::StepPoll()
{
    CProt_DP* p = Prot();
    int& state = m_z.m_nTrfState;
    // Idle and pace 3 are set first, so every early return hands the next tick back to the
    // dispatch.
    state = ZNTR_MNGR_STATE_IDLE;
    m_nPhaseCount = 0;
    m_nPace = 3;
    if (m_z.m_nSyncState != 0)
        return;
    const int nIdle = p ? p->GetIdleSec() : 0;
    // The pace is the number of calls skipped between reads. First pass: quiet for over 10 s gives
    // 0 with BACnet or 1 without, else 3. Second pass: quiet for over 8 s gives 1, else 3. Later
    // passes: 10 while traffic was under 10 s ago, else 6.
    if (m_z.m_nPollPasses == 0)
        m_nPace = nIdle > 10 ? (m_z.m_bFwBacnet ? 0 : 1) : 3;
    else if (m_z.m_nPollPasses == 1)
        m_nPace = nIdle > 8 ? 1 : 3;
    else
        m_nPace = nIdle < 10 ? 10 : 6;
    // With one module or none the last bus keeps its earlier value.
    if (m_z.m_nMldrCount > 1)
        m_nLastBus = m_z.m_nMldrCount;
    // A flag left set by a caller ends after a while.
    if (m_z.m_bTransfer && ++m_nStuckCount > 1500)
    {
        m_nStuckCount = 0;
        m_z.m_bTransfer = 0;
    }
    // Modules are read only while the monitoring command is active and no caller has flagged a
    // transfer.
    if (m_z.m_bTransfer || m_z.m_nCmd != CZntrMngr::eCmdWchnOn)
        return;
    // With pace 3, a module is read on every fourth call.
    if (++m_nPaceTick <= m_nPace)
        return;
    m_nPaceTick = 0;
    int& nBus = m_z.m_nPollCursor;
    // The cursor moves to the next bus and wraps to the first; e.g. first 1, last 4: 4 becomes 5,
    // then 1.
    ++nBus;
    if (nBus < m_nFirstBus || nBus > m_nLastBus)
        nBus = m_nFirstBus;
    m_z.ReadIo(nBus, true);
    if (nBus >= m_nLastBus)
        ++m_z.m_nPollPasses;
    // During the first pass the poll stays selected, so each tick reads on without the dispatch,
    // unless BACnet/IP parameters or I/O identifiers wait.
    if (m_z.m_nPollPasses == 0 && !m_z.m_bPendBacnetIp && m_z.m_nPendIoIds == 0)
        state = ZNTR_MNGR_STATE_POLL;
}

// ---------------------------------------------------------------------------------------------
// Jobs that send lines

// State 4: the device's names.
void CZntrTrf::StepBacnetIp()
{
    // Idle and the pending flag are set first, so without BACnet firmware the job is dropped
    // rather than retried.
    m_z.m_nTrfState = ZNTR_MNGR_STATE_IDLE;
    m_z.m_bPendBacnetIp = 0;
    if (!m_z.m_bFwBacnet)
        return;
    // The next tick moves on even when a value was refused; only the refused line is left out.
    m_z.m_nTrfState = ZNTR_MNGR_STATE_BACNET_IP_1;
    const CPropCard::CBac& bac = GetLivePropCard().m_bac;
    CString sLine;
    if (SettingLine("parameter hostname ", bac.m_strDeviceName, sLine))
        m_z.SendText(sLine, true);
    if (SettingLine("parameter description ", bac.m_strDeviceDescr, sLine))
        m_z.SendText(sLine, true);
    if (SettingLine("parameter location ", bac.m_strDevLocation, sLine))
        m_z.SendText(sLine, true);
}

// State 120: port, device instance and alarms.
void CZntrTrf::StepBacnetIp1()
{
    m_z.m_nTrfState = ZNTR_MNGR_STATE_BACNET_IP_2;
    const CPropCard::CBac& bac = GetLivePropCard().m_bac;
    CString s;
    s.Format("bacnet port %u", static_cast<unsigned>(bac.m_nUDPport));
    m_z.SendText(s, true);
    s.Format("bacnet device %lu", static_cast<unsigned long>(bac.m_nDevInstance));
    m_z.SendText(s, true);
    s.Format("bacnet alarming %d", static_cast<int>(bac.m_bMotorAlarming));
    m_z.SendText(s, true);
    s.Format("bacnet alarm-bc %d", static_cast<int>(bac.m_bAlarmBC));
    m_z.SendText(s, true);
    // COV broadcast goes out as 2 when on and 0 when off.
    m_z.SendText(bac.m_bCOVbroadcast ? "bacnet cov 2" : "bacnet cov 0", true);
    // Reset here so state 121 counts its ten ticks from zero.
    m_nCount121 = 0;
}

// State 121: ten ticks between the two groups of lines.
void CZntrTrf::StepBacnetIp2()
{
    // Only timer ticks reach this row, so the tenth tick after state 120 moves on.
    if (++m_nCount121 >= 10)
        m_z.m_nTrfState = ZNTR_MNGR_STATE_BACNET_IP_3;
}

// State 122: the IP addresses (or DHCP).
void CZntrTrf::StepBacnetIp3()
{
    m_z.m_nTrfState = ZNTR_MNGR_STATE_IDLE;
    m_z.m_bPendBacnetIp = 0;
    if (!m_z.m_bFwBacnet)
        return;
    CPropCard::CBac& bac = GetLivePropCard().m_bac;
    // With DHCP only that line goes out; the stored addresses and the remembered last values are
    // left as they are.
    if (bac.m_bDHCPenabled)
    {
        m_z.SendText("ipconfig DHCP 1", true);
        return;
    }
    // Zero fields get defaults that are written back into the live property card, so they are used
    // from then on.
    if (bac.m_nIPaddress == 0)
        bac.m_nIPaddress = 0xC0A8001E;
    if (bac.m_nSubnet == 0)
        bac.m_nSubnet = 0xFFFFFF00;
    if (bac.m_nIPgateway == 0)
        bac.m_nIPgateway = 0xC0A80001;
    m_z.SendText("ipconfig subnet " + IpText(bac.m_nSubnet), true);
    m_z.SendText("ipconfig setgw " + IpText(bac.m_nIPgateway), true);
    m_z.SendText("ipconfig setip " + IpText(bac.m_nIPaddress), true);
    // Any address that differs from the last one sent sets the reset flag and repaints the view.
    if (bac.m_nIPaddress != m_z.m_nLastIp || bac.m_nSubnet != m_z.m_nLastMask || bac.m_nIPgateway != m_z.m_nLastGw)
    {
        m_z.m_bResetFlag = 1;
        if (m_z.m_pView)
            m_z.m_pView->Repaint();
    }
    m_z.m_nLastIp = bac.m_nIPaddress;
    m_z.m_nLastMask = bac.m_nSubnet;
    m_z.m_nLastGw = bac.m_nIPgateway;
}

// State 8: the unit's clock to the local time.
void CZntrTrf::StepClock()
{
    m_z.m_nTrfState = ZNTR_MNGR_STATE_IDLE;
    // The bit is set before the firmware check, so without BACnet the clock job is not chosen
    // again in this connection.
    m_z.m_nZntrSteps |= STEP_CLOCK;
    if (!m_z.m_bFwBacnet)
        return;
    const CTime now = CTime::GetCurrentTime();
    // Date and time go out as two lines, day.month.year and 24-hour time.
    m_z.SendText("clock rtc " + now.Format("%d.%m.%Y"), true);
    m_z.SendText("clock rtc " + now.Format("%H:%M:%S"), true);
    Status("Uhrzeit synchronisiert...");
}

// State 9: flap run time and verify setting.
void CZntrTrf::StepParams()
{
    m_z.m_nTrfState = ZNTR_MNGR_STATE_IDLE;
    m_z.m_bPendParams = 0;
    if (!m_z.m_bFwBacnet)
        return;
    CString s;
    // Minutes are sent as seconds, e.g. 5 minutes gives "parameter flapruntime 300".
    s.Format("parameter flapruntime %d", FlapRuntime() * 60);
    m_z.SendText(s, true);
    // The verify setting is sent only when the firmware supports it.
    if (m_z.m_bFwVerify)
    {
        s.Format("poll verify %d", static_cast<int>(GetLivePropCard().m_wchn.m_nVerify));
        m_z.SendText(s, true);
    }
}

int CZntrTrf::FlapRuntime() const
{
    // A value over 60 is replaced by 5 in the live card itself, e.g. 90 minutes becomes 5 minutes,
    // 300 seconds. Values up to 60, zero and negatives included, pass unchanged.
    LONG& nMinutes = GetLivePropCard().m_wrtn.m_nWrtnMaxLaufzeit;
    if (nMinutes > 60)
        nMinutes = 5;
    return static_cast<int>(nMinutes);
}

bool CZntrTrf::SettingLine(const char* pszCmd, const CString& sValue, CString& sLine) const
{
    // A byte below 0x20 or 0x7F refuses the whole line; bytes from 0x80 up pass. sLine is left
    // untouched on refusal.
    for (char ch : sValue.Str())
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
        {
            CString s(pszCmd);
            s.TrimRight();
            g_logErrorAct.Write(CString("Einstellung mit Steuerzeichen nicht gesendet: ") + s);
            Status(CString("Die Einstellung für \"") + s +
                   "\" enthält ein Steuerzeichen und wird nicht an die Zentrale gesendet !");
            return false;
        }
    // An empty value still yields a line: the command with its trailing space.
    sLine = CString(pszCmd) + sValue;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Helpers

CProt_DP* CZntrTrf::Prot() const
{
    // May be null; every helper below checks before use, except PastBlockEnd, which reaches it
    // only after BlockDone found it.
    return g_pProt;
}

void CZntrTrf::HoldMode(int nWhat, int nValue)
{
    // The mode is held with the transfer as its holder.
    m_z.Owed().Hold(CWrtnOwed::Mode(nWhat, eWrtnHolderTrf, nValue));
}

void CZntrTrf::LetGo(int nWhat)
{
    IZntrOwed& owed = m_z.Owed();
    // The transfer's hold is put back first, then the value is sent again, so the unit gets the
    // value that is owed once more.
    owed.PutBack(CWrtnOwed::Mode(nWhat, eWrtnHolderTrf));
    owed.SendAgain(nWhat);
}

CString CZntrTrf::ModesHeld() const
{
    const IZntrOwed& owed = m_z.Owed();
    std::vector<CWrtnOwed> held;
    // Only the pause, manual and log-level modes, and only those the transfer holds with a nonzero
    // wanted value; FailBox lists them after a lost link.
    for (int nWhat : {CWrtnOwed::ePause, CWrtnOwed::eManual, CWrtnOwed::eLoglevel})
        if (owed.Has(CWrtnOwed::Mode(nWhat, eWrtnHolderTrf)) && owed.Wanted(nWhat) != 0)
            held.push_back(CWrtnOwed::Mode(nWhat, eWrtnHolderTrf));
    return CZntrOwed::Describe(held);
}

IZntrMldrData& CZntrTrf::Data() const
{
    // One adapter for all instances, used only when the manager has no module-data object of its
    // own.
    static CMldrMngrData s_mngr;
    return m_z.m_pMldrData ? *m_z.m_pMldrData : s_mngr;
}

bool CZntrTrf::RingBusy() const
{
    const CProt_DP* p = Prot();
    // Busy while queued commands are still unsent (in index differs from out index) or a block is
    // still pending.
    return p && (p->GetCmdIn() != p->GetCmdOut() || p->GetBlockPending());
}

bool CZntrTrf::BlockDone() const
{
    const CProt_DP* p = Prot();
    // False without a protocol; done means nothing pending and the upload at 100 percent.
    return p && !p->GetBlockPending() && p->GetUploadPercent() >= 100;
}

bool CZntrTrf::LinkLost() const
{
    const CProt_DP* p = Prot();
    // Lost when there is no protocol, the link is down, there is no port or the port is closed.
    return !p || !p->GetLinkUp() || !p->GetPort() || !p->GetPort()->IsOpen();
}

void CZntrTrf::Wait(int nSeconds)
{
    m_tStart = m_tNow;
    m_nWait = nSeconds;
}

bool CZntrTrf::Waiting() const
{
    // Inclusive: the wait still runs when the time since Wait equals m_nWait. Both use m_tNow of
    // the current step.
    return m_tNow - m_tStart <= m_nWait;
}

int CZntrTrf::BlockSeconds(int nBytes, int nDivisor, int nAnswer) const
{
    // The rate is one chunk per 200 ms tick, capped by the line rate. E.g. 512 bytes, slow
    // firmware, a line rate of at least 250: rate 250, send 3 s; with nAnswer 5 and nDivisor 100,
    // max(5, 8) gives 8.
    const int nChunk = m_z.m_bFwFastBlock ? 200 : 50;
    const int nRate = std::min(nChunk * 5, LINE_BYTES_PER_SEC); // one chunk a 200 ms pump tick
    const int nSend = (nBytes + nRate - 1) / nRate;
    return std::max(nBytes / nDivisor, nSend + nAnswer);
}

void CZntrTrf::SetCursor()
{
    // Lines received from now on are the ones NextLine returns.
    if (const CProt_DP* p = Prot())
        m_nCursor = p->GetRecvIn();
}

bool CZntrTrf::NextLine(CString& sUp)
{
    const CProt_DP* p = Prot();
    if (!p || m_nCursor == p->GetRecvIn())
        return false;
    // The ring was emptied behind the cursor (FlushRecv, Reset): what lies ahead of it is old.
    // Between two steps far fewer lines than half the ring arrive.
    if ((p->GetRecvIn() - m_nCursor + CProt_DP::RECV_LINES) % CProt_DP::RECV_LINES > CProt_DP::RECV_LINES / 2)
    {
        m_nCursor = p->GetRecvIn();
        return false;
    }
    // Lines are compared in upper case; the cursor wraps at the end of the ring.
    sUp = CString(ToUpperText(p->GetRecv(m_nCursor).sText.Str()));
    m_nCursor = (m_nCursor + 1) % CProt_DP::RECV_LINES;
    return true;
}

bool CZntrTrf::StartBlock(const BYTE* pData, int nLen)
{
    CProt_DP* p = Prot();
    // Cursor and flags are reset before the send, so answers are counted from here even when the
    // send fails.
    SetCursor();
    m_bPastEnd = false;
    m_sOther.Empty();
    return p && p->SendUploadBlock(pData, nLen);
}

bool CZntrTrf::PastBlockEnd()
{
    if (!BlockDone())
        return false;
    if (m_bPastEnd)
        return true;
    m_bPastEnd = true;
    // What came while the block went out answers something else (a stray answer to an earlier
    // block, a line of the unit's own): it is written to the log, never taken as the verdict.
    const int nEnd = Prot()->GetBlockEndRecvIn();
    CString sUp;
    // A negative end index means no end was recorded, and nothing is skipped.
    while (nEnd >= 0 && m_nCursor != nEnd && NextLine(sUp))
        g_logComm.Write(CString("PC : before the end of the block, not its answer: ") + sUp);
    return true;
}

void CZntrTrf::Announce(const CString& sLine)
{
    CProt_DP* p = Prot();
    // An unchanged ticket after SendText means nothing was queued, and slot -1 makes
    // AnnounceRefused answer false.
    const CProt_DP::CLineTicket before = p ? p->LastQueued() : CProt_DP::CLineTicket{};
    m_z.SendText(sLine, true);
    const CProt_DP::CLineTicket after = p ? p->LastQueued() : before;
    m_nAnnounceSlot = after == before ? -1 : after.nSlot;
    m_nAnnounceSeq = after.nSeq;
    m_nAnnounceEpoch = after.nEpoch;
}

bool CZntrTrf::AnnounceRefused() const
{
    const CProt_DP* p = Prot();
    // Only an announcement that was queued and answered as refused counts.
    return p && m_nAnnounceSlot >= 0 &&
           p->GetAnswer(CProt_DP::CLineTicket{m_nAnnounceSlot, m_nAnnounceSeq, m_nAnnounceEpoch}) ==
               CProt_DP::LINE_REFUSED;
}

bool CZntrTrf::IsVerdict(const CString& sUp)
{
    // Both a positive and a negative CRC answer are verdicts, as is any TIMEOUT line.
    return NZntrLine::CrcAnswer(sUp) != 0 || sUp.Find("TIMEOUT") >= 0;
}

bool CZntrTrf::FurtherVerdict()
{
    CString sUp;
    // Lines up to the verdict are consumed; the verdict is kept in m_sOther for the eFailTwice
    // text.
    while (NextLine(sUp))
        if (IsVerdict(sUp))
        {
            g_logComm.Write(CString("PC : a second verdict on the block: ") + sUp);
            m_sOther = sUp;
            return true;
        }
    return false;
}

bool CZntrTrf::SecondVerdict(int& nResult, const char* pszErr, bool bBox)
{
    // Only an acknowledged result can be downgraded; it becomes a refusal and true is returned.
    if (nResult != CZntrMngr::eTrfAcked || !FurtherVerdict())
        return false;
    nResult = CZntrMngr::eTrfRefused;
    m_z.m_bTrfAcked = 0;
    if (bBox)
        FailBox(pszErr, eFailTwice, 0, 0);
    else
        Status(pszErr);
    return true;
}

CZntrTrf::EAck CZntrTrf::AwaitAck(unsigned nRules)
{
    // Only what came after the block's last byte answers it.
    if (!PastBlockEnd())
        return Waiting() ? eAckNone : eAckSilent;
    // Tests run in this order: a negative CRC, or TIMEOUT under eAckTimeout, refuses; a positive
    // CRC acknowledges; then "TIMEOUT AFTER" and a CRC line under their rules.
    CString sUp;
    while (NextLine(sUp))
    {
        const int nCrc = NZntrLine::CrcAnswer(sUp);
        if (nCrc < 0 || ((nRules & eAckTimeout) && sUp.Find("TIMEOUT") >= 0))
            return eAckRefused;
        if (nCrc > 0)
            return eAckOk;
        if ((nRules & eAckTimeoutAfter) && sUp.Find("TIMEOUT AFTER") >= 0)
            return eAckRefused;
        if ((nRules & eAckCrcLineEnds) && sUp.Find("CRC") >= 0)
            return eAckCrcLine;
        // A refusal that answers no numbered request may be the unit's word on the block.
        if (NZntrLine::IsRefusal(sUp) && !sUp.IsEmpty() && sUp.GetAt(0) != '[')
            m_sOther = sUp;
    }
    // Without a verdict the answer is none while the wait runs and silent after it. The wait set
    // by the caller covers sending as well.
    return Waiting() ? eAckNone : eAckSilent;
}

void CZntrTrf::AppendCrc(std::vector<BYTE>& block)
{
    // CRC-16 seeded with 0 over every byte, appended low byte first; the block grows by two bytes.
    NLib::CCrc16 crc(0);
    for (BYTE b : block)
        crc.AddByte(b);
    block.push_back(crc.GetLow());
    block.push_back(crc.GetHigh());
}

bool CZntrTrf::SendLaidOut()
{
    // Sends m_uploadBlock exactly as laid out, with a CRC only if the caller appended one.
    return StartBlock(m_uploadBlock.data(), static_cast<int>(m_uploadBlock.size()));
}

void CZntrTrf::FailBox(const char* pszText, EFail eFail, unsigned nBytes, unsigned nMax)
{
    CString s(pszText);
    switch (eFail)
    {
    case eFailSilent:
        // The silent text quotes the unit's last refusal if AwaitAck kept one.
        if (m_sOther.IsEmpty())
            s += "\n\nDie Zentrale hat nicht geantwortet.";
        else
            s += "\n\nDie Zentrale hat die Daten nicht bestätigt; ihre letzte Antwort war \"" + m_sOther + "\".";
        break;
    case eFailRestarted:
        s += "\n\nDie Zentrale wurde während der Übertragung neu gestartet.";
        break;
    case eFailTwice:
        s += "\n\nDie Zentrale hat die Daten zweimal beantwortet, zuletzt mit \"" + m_sOther +
             "\"; ob sie sie übernommen hat, ist nicht sicher.";
        break;
    case eFailLinkLost:
        s += "\n\nDie Verbindung zur Zentrale ist unterbrochen.";
        // What the transfer set in the unit goes back once the link returns.
        if (const CString sHeld = ModesHeld(); !sHeld.IsEmpty())
            s += "\nBis sie wieder besteht:" + sHeld +
                 "\nDas Programm stellt die Zentrale zurück, sobald sie wieder antwortet.";
        break;
    case eFailTooBig:
        s.AppendFormat("\n\nDie Daten sind mit %u Byte zu groß (höchstens %u Byte).", nBytes, nMax);
        break;
    case eFailRefused:
        break;
    case eFailAnnounce:
        s += "\n\nDie Zentrale hat die Ankündigung der Daten abgelehnt.";
        break;
    }
    g_logComm.Write(CString("PC : transfer failed: ") + s);
    // The box is modal and opens inside the step, so the busy flag keeps timer and line steps out
    // until it closes.
    NPlat::MessageBox(nullptr, s, "Warnung", MB_OK | MB_ICONWARNING);
}

void CZntrTrf::Status(const char* pszText) const
{
    // Without a host the text is dropped.
    if (m_z.m_pHost)
        m_z.m_pHost->ShowStatusReport(pszText);
}
