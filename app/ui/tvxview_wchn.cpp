// The main view's monitoring: the switch, the state display against the message list, the
// plant state taken as the nominal state, the automatic scrolling and the module information.
#include "app/core/login.h"
#include "app/ui/tvxapp.h"
#include "app/ui/tvxdoc.h"
#include "app/ui/tvxview.h"
#include "framework/logfile.h"
#include "link/wchn_mngr.h"
#include "link/zntr_mngr.h"
#include "platform/base/msgbox.h"
#include "platform/ui/dialog.h"
#include "project/mldr_mngr.h"
#include "project/prop_card.h"

#include <QWidget>

namespace
{
// The state display's ring-bus check runs every sixth 750 ms tick.
constexpr int kStateTicks = 6;
// Above this many deviating inputs and outputs the plant state may be taken as nominal.
constexpr int kTakeDeviations = 30;

bool SameRing(const CProt_DP::CBusState& a, const CProt_DP::CBusState& b)
{
    return a.m_nModules == b.m_nModules && a.m_nSegA == b.m_nSegA && a.m_nSegB == b.m_nSegB &&
           a.m_bPortA == b.m_bPortA && a.m_bPortB == b.m_bPortB;
}

bool WchnOnFlag()
{
    const CTvxApp* pApp = TvxApp();
    return pApp && pApp->g_bWchnOn;
}
} // namespace

void CTvxView::AttachWchn()
{
    if (!WchnOnFlag() || !g_pWchnMngr)
        return;
    if (g_pZntrMngr)
        g_pZntrMngr->AddListener(g_pWchnMngr);
    if (g_pMldrMngr)
        g_pMldrMngr->AddListener(g_pWchnMngr);
    g_pWchnMngr->AddWnd(this);
}

void CTvxView::DetachWchn()
{
    if (!g_pWchnMngr)
        return;
    if (g_pZntrMngr)
        g_pZntrMngr->RemoveListener(g_pWchnMngr);
    if (g_pMldrMngr)
        g_pMldrMngr->RemoveListener(g_pWchnMngr);
    g_pWchnMngr->RemoveWnd(this);
}

void CTvxView::OnWchn()
{
    CTvxApp* pApp = TvxApp();
    if (!pApp)
        return;
    // Switching on needs a project; off is always allowed.
    if (!pApp->g_bWchnOn && (!pApp->IsProjectLoaded() || !g_pWchnMngr))
        return;
    m_plantLine.Set(0);
    pApp->g_bWchnOn = pApp->g_bWchnOn ? FALSE : TRUE;
    if (pApp->g_bWchnOn)
        WchnOn();
    else
        WchnOff();
}

void CTvxView::WchnOn()
{
    g_logUserInfo.Write("Überwachungsmodus aktiviert...");
    AttachWchn();
    g_pWchnMngr->Stop();
    const int nResult = g_pWchnMngr->Start();
    if (nResult == CWchnMngr::eStartOk)
    {
        m_stStatus.SetWindowText(" Der Bus wird überwacht...");
        if (const CTvxDoc* pDoc = GetDocument())
            m_chkAutoScroll.SetCheck(pDoc->m_bAutoScroll ? BST_CHECKED : BST_UNCHECKED);
        Relayout();
        m_nWchnTicks = 0;
        m_nStateTicks = 0;
        m_nTimerWchn = SetTimer(TIMER_WCHN, 750);
        return;
    }
    g_pWchnMngr->Reset();
    m_stStatus.SetWindowText(nResult == CWchnMngr::eStartNoLog ? " Logdatei kann nicht geöffnet werden."
                                                               : " Zentrale antwortet nicht.");
    TvxApp()->g_bWchnOn = FALSE;
}

void CTvxView::WchnOff()
{
    if (g_pZntrMngr)
        g_pZntrMngr->SetPhase(0);
    g_logUserInfo.Write("Überwachungsmodus beendet...");
    if (g_pWchnMngr)
        g_pWchnMngr->Stop();
    DetachWchn();
    m_stStatus.SetWindowText(" Überwachung ausgeschaltet !");
    if (m_bStateMode)
        m_stateCtrl.UpdateMldr(0);
    KillTimer(TIMER_WCHN);
    m_nTimerWchn = 0;
    Relayout();
}

void CTvxView::OnUpdateWchn(CCmdUI* pCmdUI)
{
    const CTvxApp* pApp = TvxApp();
    pCmdUI->Enable(pApp && pApp->IsProjectLoaded());
    pCmdUI->SetCheck(WchnOnFlag() ? 1 : 0);
}

void CTvxView::OnShowState()
{
    if (m_bStateMode)
        m_bStateMode = FALSE;
    else
    {
        // The state display only with its setting on (a stray command must not get around it).
        if (!GetLivePropCard().m_opt.m_bStateView)
            return;
        m_bStateMode = TRUE;
        // The monitoring's state records anew (under the wait cursor) and the boxes for them.
        m_stateCtrl.OnUpdate();
    }
    m_plantLine.SetShow(m_bStateMode);
    Relayout();
}

void CTvxView::OnUpdateShowState(CCmdUI* pCmdUI)
{
    if (GetLivePropCard().m_opt.m_bStateView)
    {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(m_bStateMode ? 1 : 0);
        return;
    }
    pCmdUI->Enable(FALSE);
    pCmdUI->SetCheck(0);
    if (m_bStateMode)
    {
        m_bStateMode = FALSE;
        m_plantLine.SetShow(FALSE);
        Relayout();
    }
}

void CTvxView::OnShowProtocol()
{
    if (!m_bStateMode)
        return;
    m_bStateMode = FALSE;
    m_plantLine.SetShow(FALSE);
    Relayout();
}

void CTvxView::OnUpdateShowProtocol(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_bStateMode ? 0 : 1);
}

bool CTvxView::CanTakePlantState() const
{
    return WchnOnFlag() && g_pZntrMngr && g_pZntrMngr->GetPollPasses() != 0 && g_pWchnMngr &&
           g_pWchnMngr->GetDeviations() > kTakeDeviations;
}

void CTvxView::OnTakePlantState()
{
    // As the button's enabling says, also for a command sent past it.
    if (!m_bStateMode || !CanTakePlantState() || !g_login.CheckRight(NUsr::RIGHT_INBT))
        return;
    if (NPlat::MessageBox(GetSafeHwnd(),
                          "Möchten Sie den aktuellen Anlagenzustand\nals Standardzustand übernehmen ?\r\n",
                          NPlat::GetAppName(), MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    // The monitoring's records follow once the nominal states are stored.
    m_stateCtrl.TakeSollState();
    Invalidate();
}

void CTvxView::OnAutoScroll()
{
    if (CTvxDoc* pDoc = GetDocument())
        pDoc->m_bAutoScroll = m_chkAutoScroll.GetCheck() == BST_CHECKED ? 1 : 0;
}

void CTvxView::OnTimerStateView()
{
    if (g_pZntrMngr && g_pZntrMngr->GetPhase() == 0)
        g_pZntrMngr->SetPhase(1);
    if (!m_bStateMode)
        return;
    m_btnParam.EnableWindow(CanTakePlantState() ? TRUE : FALSE);
    if (++m_nStateTicks < kStateTicks || !g_pProt)
        return;
    m_nStateTicks = 0;
    const CProt_DP::CBusState& bus = g_pProt->GetBusState();
    CProt_DP::CBusState& shown = m_stateCtrl.m_busState;
    if (!SameRing(bus, shown))
    {
        m_stateCtrl.UpdateMldr(0);
        shown = bus;
    }
    else if (bus.m_bLinksOff != shown.m_bLinksOff)
    {
        Invalidate();
        shown = bus;
    }
}

void CTvxView::ShowMldrInfo(const CWchnStateRec& rec)
{
    CTvxApp* pApp = TvxApp();
    if (!pApp || !pApp->Windows().mldrInfoDlg)
        return;
    // The record may go while the dialog runs (the monitoring reloads): the dialog gets copies.
    const CString serial = rec.m_sSerial;
    pApp->Windows().mldrInfoDlg(GetSafeHwnd(), serial, rec.m_nInputs, rec.m_nOutputs);
    Invalidate();
}

bool CTvxView::HasUserRight(int nRight) const
{
    return g_login.HasRight(nRight) != FALSE;
}

void CTvxView::ResetBACnetAlarms()
{
    if (CTvxApp* pApp = TvxApp())
        pApp->Commands().ResetBACnetAlarms();
}
