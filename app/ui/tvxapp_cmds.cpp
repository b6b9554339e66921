/*
 * Adapts the application object and its main view to the two interfaces that the menu commands and
 * the project files use. Each call either reads or writes the application's state, forwards to the
 * main view or main frame, or reaches the global link and module managers. The project name, path,
 * monitoring flag and dialog flags are read and written on the application. The window steps test
 * for a missing view or frame first and then skip that part.
 */
#include "app/ui/tvxapp_cmds.h"

#include "app/core/cmdids.h"
#include "app/ui/mainfrm.h"
#include "app/ui/tvxapp.h"
#include "app/ui/tvxview.h"
#include "link/ui/sim_dlg.h"
#include "link/wchn_mngr.h"
#include "link/zntr_mngr.h"
#include "project/mldr_mngr.h"
#include "project/prop_card.h"

namespace
{
HWND HandleOf(const CWnd* pWnd)
{
    // A null window gives a null handle, so the callers need no test of their own.
    return pWnd ? pWnd->GetSafeHwnd() : nullptr;
}
} // namespace

HWND CAppCmdHost::MainWnd() const
{
    return HandleOf(m_app.GetMainFrame());
}

HWND CAppCmdHost::ViewWnd() const
{
    const CTvxView* pView = m_app.GetMainView();
    // With no active main view, the main frame's handle is used; with neither, the result is null.
    return pView ? pView->GetSafeHwnd() : MainWnd();
}

bool CAppCmdHost::IsProjectLoaded() const
{
    return m_app.IsProjectLoaded() != FALSE;
}

CString CAppCmdHost::ProjectName() const
{
    return m_app.m_strProjectName;
}

bool CAppCmdHost::IsMonitoringOn() const
{
    return m_app.g_bWchnOn != FALSE;
}

void CAppCmdHost::SwitchMonitoring()
{
    // Goes through the view's own ID_WCHN command, sent synchronously, so monitoring switches the
    // same way as from the menu; with no main view nothing happens.
    if (CTvxView* pView = m_app.GetMainView())
        pView->SendMessage(WM_COMMAND, ID_WCHN, 0);
}

void CAppCmdHost::SetMonitoringFlag(bool bOn)
{
    // Changes only the flag; no window is told, unlike SwitchMonitoring.
    m_app.g_bWchnOn = bOn ? TRUE : FALSE;
}

void CAppCmdHost::WchnListensToMldr(bool bListen)
{
    // The listener link is made or removed only while both managers exist; otherwise the call does
    // nothing.
    if (!g_pWchnMngr || !g_pMldrMngr)
        return;
    if (bListen)
        g_pMldrMngr->AddListener(g_pWchnMngr);
    else
        g_pMldrMngr->RemoveListener(g_pWchnMngr);
}

bool CAppCmdHost::TryLockActivity()
{
    return m_app.TryLockActivity();
}

void CAppCmdHost::UnlockActivity()
{
    m_app.UnlockActivity();
}

bool CAppCmdHost::IsWrtnDlgOpen() const
{
    return m_app.m_bWrtnDlgOpen != FALSE;
}

bool CAppCmdHost::IsSimDlgOpen() const
{
    // Either the application's flag or a live simulation dialog counts as open.
    return m_app.m_bSimDlgOpen != FALSE || CSimDlg::GetOpen() != nullptr;
}

void CAppCmdHost::ReloadMaintRuns()
{
    NMaint::CMaintMsg msg;
    msg.nType = NMaint::eMaintMsgReload;
    // Asks the maintenance thread to reload its runs; the message carries only its type.
    m_app.SendToMaintThread(msg);
}

void CAppCmdHost::AfterInbt()
{
    // The state control and its scroll range are refreshed first, then the module states are
    // reset, and the layout is redone last. Each step is skipped when its view or manager is
    // absent.
    CTvxView* pView = m_app.GetMainView();
    if (pView)
    {
        pView->m_stateCtrl.OnUpdate();
        pView->m_stateCtrl.UpdateScrollRange();
    }
    if (g_pZntrMngr)
        g_pZntrMngr->ResetMldrStates();
    if (pView)
        pView->Relayout();
}

void CAppCmdHost::AfterSettings(bool bStateViewBefore)
{
    CTvxView* pView = m_app.GetMainView();
    if (!pView)
        return;
    // Compares the setting after the dialog with the value passed in from before it. For example,
    // off to on refreshes the state control, and on to off clears the view's state mode so the
    // message list shows again. Both changes reset the plant line; the layout is redone in every
    // case.
    const bool bStateView = m_app.m_propCard.m_opt.m_bStateView != FALSE;
    if (bStateView != bStateViewBefore)
    {
        if (bStateView)
            pView->m_stateCtrl.OnUpdate();
        else
            pView->m_bStateMode = FALSE;
        pView->m_plantLine.Set(0);
    }
    pView->Relayout();
}

void CAppCmdHost::RepaintView()
{
    if (CTvxView* pView = m_app.GetMainView())
        pView->Invalidate();
}

CString CAppCmdHost::OpenProjectName() const
{
    return m_app.m_strProjectName;
}

CString CAppCmdHost::OpenProjectPath() const
{
    return m_app.m_strProjectPath;
}

NLib::CResult CAppCmdHost::InitProject(const CString& strName, const CString& strPath, BOOL bCreate)
{
    return m_app.ProjectInit(strName, strPath, bCreate);
}

void CAppCmdHost::CloseOpenProject()
{
    m_app.CloseProject();
}

HWND CAppCmdHost::OwnerWnd() const
{
    return MainWnd();
}

void CAppCmdHost::OnProjectOpened(bool bStartWchn)
{
    // Monitoring is switched before the scroll range and the frame repaint, so both see its new
    // state.
    if (bStartWchn)
        SwitchMonitoring();
    if (CTvxView* pView = m_app.GetMainView())
        pView->m_stateCtrl.UpdateScrollRange();
    if (CMainFrame* pFrame = m_app.GetMainFrame())
        pFrame->Invalidate();
}
