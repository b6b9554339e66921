#include "maintenance/maint_thread.h"

#include "platform/base/msgtarget.h"

#include <utility>

using namespace NMaint;

CMaintThread::CMaintThread(IMaintHost* pHost) : m_pHost(pHost)
{
}

CMaintThread::~CMaintThread()
{
    // The loop uses the table and the ring: it ends before they go.
    Terminate();
    m_ring.Close();
}

BOOL CMaintThread::Reset()
{
    return Reinit() ? TRUE : FALSE;
}

bool CMaintThread::Reinit()
{
    NAsb::CThread::Reinit();
    m_runs.clear();
    m_nActive = 0;
    // A lock the thread held when it last ended is not kept from the other activities.
    if (m_bLocked && m_pHost)
        m_pHost->UnlockActivity();
    m_bLocked = false;
    return true;
}

void CMaintThread::Stop(int /*ms*/)
{
    SetStopFlag(true);
    m_ring.Wake();
    WaitOrWake(0);
}

void CMaintThread::OnStart()
{
    WaitOrWake(START_WAIT_MS);
    if (!IsStopRequested())
        LoadRuns();
}

bool CMaintThread::PutMsg(const CMaintMsg& msg)
{
    return m_ring.Put(msg);
}

void CMaintThread::HandOverRuns(LPARAM nRequest, CWrtnAutoRunTable rows)
{
    NAsb::CLock lock(m_handLock);
    m_nHandRequest = nRequest;
    m_handed = std::move(rows);
    m_bHanded = true;
}

bool CMaintThread::TakeHandedOver()
{
    NAsb::CLock lock(m_handLock);
    if (!m_bHanded)
        return false;
    m_bHanded = false;
    if (m_nHandRequest != m_nLoadRequest)
        return false; // rows of an older request
    m_runs = std::move(m_handed);
    m_handed.clear();
    // The run whose dialog is open is not started again.
    if (CRun* pRun = ActiveRun())
        pRun->nState = eRunOpened;
    return true;
}

void CMaintThread::LoadRuns()
{
    for (bool bAgain = true; bAgain && !IsStopRequested();)
    {
        bAgain = false;
        m_runs.clear();
        ++m_nLoadRequest;
        if (!m_pHost || !m_pHost->PostToMainWnd(WM_COMMAND, ID_WRTN_LOAD_RUNS, m_nLoadRequest))
            return;
        // The main window fills the table meanwhile; other messages are served as usual.
        for (int i = 0; i < LOAD_WAITS; ++i)
        {
            CMaintMsg msg;
            if (!m_ring.Get(msg, STEP_WAIT_MS))
            {
                if (IsStopRequested())
                    return;
                continue;
            }
            if (msg.nType == eMaintMsgRunsLoaded && TakeHandedOver())
                break;
            if (Dispatch(msg))
                bAgain = true;
            if (IsStopRequested())
                return;
        }
    }
}

bool CMaintThread::Dispatch(const CMaintMsg& msg)
{
    switch (msg.nType)
    {
    case eMaintMsgQueryDone:
        OnQueryDone(msg);
        break;
    case eMaintMsgRunIdle:
        OnRunIdle(msg);
        break;
    case eMaintMsgRunClosed:
        OnRunClosed(msg);
        break;
    case eMaintMsgReload:
        return true;
    case eMaintMsgRunsLoaded:
        // Rows that came after the load stopped waiting.
        TakeHandedOver();
        break;
    case eMaintMsgStop:
        Stop(0);
        break;
    case eMaintMsgLink:
        m_bLinkUp = msg.nParam != 0;
        break;
    default:
        break;
    }
    return false;
}

void CMaintThread::DoStep()
{
    CMaintMsg msg;
    if (m_ring.Get(msg, STEP_WAIT_MS) && Dispatch(msg))
        LoadRuns();
    if (!IsStopRequested())
        Schedule();
}

CMaintThread::CRun* CMaintThread::ActiveRun()
{
    if (m_nActive == 0)
        return nullptr;
    for (auto& entry : m_runs)
        if (entry.second.nRunId == m_nActive)
            return &entry.second;
    return nullptr;
}

void CMaintThread::Schedule()
{
    if (m_nActive != 0 || !m_pHost)
        return;
    m_pHost->PostToView(WM_COMMAND, ID_WRTN_NEXT_DATE, m_runs.empty() ? 0 : static_cast<LPARAM>(m_runs.begin()->first));
    const std::int64_t nNow = NLib::CDateTime::Now().GetTime();
    for (auto& [nDate, run] : m_runs)
    {
        if (nDate > nNow)
            return;
        if (!IsReady(run))
            continue;
        // While another activity holds the lock the run waits; it is tried again next step.
        if (!m_pHost->TryLockActivity())
            return;
        if (!m_pHost->PostToMainWnd(WM_COMMAND, ID_WRTN_RUN_DUE, run.nRunId))
        {
            m_pHost->UnlockActivity();
            return;
        }
        run.nState = eRunOpened;
        m_nActive = run.nRunId;
        m_bLocked = true;
        return;
    }
}

bool CMaintThread::IsReady(const CRun& run) const
{
    // A run that could not reach the unit waits for the link, as long as it is due.
    return run.nState == eRunWaiting || (run.nState == eRunUnreached && m_bLinkUp);
}

void CMaintThread::OnQueryDone(const CMaintMsg& msg)
{
    if (m_nActive == 0)
        return;
    if (CRun* pRun = ActiveRun())
        pRun->nState = eRunStarted;
    ::PostMessage(msg.hWnd, WM_COMMAND, IDC_WRTN_START, 0);
}

void CMaintThread::OnRunIdle(const CMaintMsg& msg)
{
    if (m_nActive == 0)
        return;
    if (CRun* pRun = ActiveRun())
        pRun->nState = msg.nParam == 1 ? eRunDone : msg.nParam == MAINT_RUN_UNREACHED ? eRunUnreached : eRunFailed;
    ::PostMessage(msg.hWnd, WM_COMMAND, IDC_WRTN_CLOSE, 0);
}

void CMaintThread::OnRunClosed(const CMaintMsg& msg)
{
    // A run that could not reach the unit stays to be tried again; so does one that was not
    // opened.
    if (CRun* pRun = ActiveRun(); pRun && msg.nParam == MAINT_RUN_WAITS)
        pRun->nState = eRunWaiting;
    else if (pRun && pRun->nState != eRunUnreached)
        pRun->nState = msg.nParam == 1 ? eRunDone : eRunFailed;
    m_nActive = 0;
    // Only the lock this thread took is released.
    if (m_bLocked && m_pHost)
        m_pHost->UnlockActivity();
    m_bLocked = false;
}
