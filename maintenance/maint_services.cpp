/*
 * Implements the maintenance services by passing thread control and messages to the owned
 * CMaintThread. It adds two steps on the application side: opening a due run's dialog, and reading
 * the auto-start runs for the thread. One installed services pointer lets windows reach the
 * scheduler without owning it.
 */
#include "maintenance/maint_services.h"

#include "framework/dbmanager.h"
#include "framework/excp.h"
#include "framework/logfile.h"
#include "link/wrtn_hooks.h"
#include "maintenance/wrtn_card.h"
#include "maintenance/wrtn_mngr.h"
#include "platform/db/daoexception.h"

#include <exception>

namespace NMaint
{

namespace
{
// Only stored here and never deleted; null means there is no scheduler.
IMaintServices* s_pInstalled = nullptr;
}

BOOL CMaintServices::ResetThread()
{
    return m_thread.Reset();
}

void CMaintServices::StartThread()
{
    m_thread.Start(0);
}

void CMaintServices::CloseThread()
{
    m_thread.Close();
}

bool CMaintServices::IsThreadRunning() const
{
    return m_thread.IsRunning();
}

void CMaintServices::PutMsg(const CMaintMsg& msg)
{
    m_thread.PutMsg(msg);
}

bool CMaintServices::RunDueRun(int nRunId, HWND hOwner, int& nClosedRunId, bool& bAborted)
{
    nClosedRunId = nRunId;
    bAborted = false;
    // While the simulation holds the unit the run waits, as it waits for the activity lock.
    if (CWrtnMngr::SimulationHoldsUnit())
        return false;
    if (!m_runDlg)
        return true;
    // The dialog starts the run once the plant's states have been read anew.
    GetZntrWrtn().RequestStateQuery();
    // The status starts as new, so a dialog that never sets it counts as not aborted.
    int nStatus = eWrtnStatusNew;
    m_runDlg(hOwner, nRunId, nClosedRunId, nStatus);
    bAborted = nStatus == eWrtnStatusAborted;
    return true;
}

int CMaintServices::LoadAutoStartRuns(LPARAM nRequest)
{
    CWrtnAutoRunTable rows;
    int nRows = 0;
    CString strFailure;
    try
    {
        if (g_pDbManager && g_pDbManager->GetDatabase())
            nRows = CWrtnMngr::LoadAutoStartRuns(rows);
    }
    catch (const CDaoException& e)
    {
        strFailure = e.GetDescription();
    }
    catch (const NLib::CExcp& e)
    {
        strFailure = static_cast<const char*>(e.GetText());
    }
    catch (const std::exception& e)
    {
        strFailure = e.what();
    }
    // On a failure the table is emptied, but the thread still gets a hand-over tagged with its
    // request, so its wait for the load ends.
    if (!strFailure.IsEmpty())
    {
        g_logErrorAct.Write(CString("Automatische Wartungsläufe nicht lesbar: ") + strFailure);
        rows.clear();
        nRows = 0;
    }
    m_thread.HandOverRuns(nRequest, std::move(rows));
    return nRows;
}

void InstallMaintServices(IMaintServices* pServices)
{
    s_pInstalled = pServices;
}

IMaintServices* GetMaintServices()
{
    return s_pInstalled;
}

void SendToMaintThread(const CMaintMsg& msg)
{
    // Messages sent before installation, or after a null is installed, are dropped.
    if (s_pInstalled)
        s_pInstalled->PutMsg(msg);
}

} // namespace NMaint
