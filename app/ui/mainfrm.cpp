/*
 * The main frame window: it sets up the status bar panes and a dockable toolbar, and maps the
 * update handlers and commands. Closing first stops the maintenance scheduler. Then timer-posted
 * WM_CLOSE messages repeat until the app has put back what it set in the unit, and finally the
 * protocol is disconnected. While the link is up, the state pane shows one queued icon per update
 * and falls back to the idle icon after 5 seconds. The maintenance thread's requests arrive as
 * WM_COMMAND IDs and are answered by messages sent back to that thread.
 */
#include "app/ui/mainfrm.h"

#include "app/ui/mainres.h"
#include "app/ui/tvxapp.h"
#include "app/ui/tvxdoc.h"
#include "app/ui/tvxview.h"
#include "framework/logfile.h"
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "platform/base/clock.h"

#include <QWidget>

// 0 while the program runs and 3 once OnClose goes ahead. It goes back to 0 when the document
// keeps the window open.
int g_nShutdown = 0;

namespace
{
constexpr UINT_PTR kTimerClose = 1;
constexpr UINT_PTR kTimerPutBack = 2;

// The order fixes the pane indices InitPanes uses: 1 state, 2 status, 3 time, 4 date.
const UINT kIndicators[] = {
    ID_SEPARATOR,      ID_INDICATOR_STATE, ID_INDICATOR_STATUS, ID_INDICATOR_TIME,
    ID_INDICATOR_DATE, ID_INDICATOR_CAPS,  ID_INDICATOR_NUM,
};
} // namespace

CMainFrame::CMainFrame()
{
    g_nShutdown = 0;
    NApp::RegisterMainResources();
    MapUpdate(ID_INDICATOR_DATE, &CMainFrame::OnUpdateDate);
    MapUpdate(ID_INDICATOR_TIME, &CMainFrame::OnUpdateTime);
    MapCommand(ID_DATA_SYNC, &CMainFrame::OnDataSync);
    MapCommand(ID_READ_LAST_IO, &CMainFrame::OnReadLastIoStates);
}

CMainFrame::~CMainFrame()
{
    // Unhooks the frame from the protocol and the app, so neither keeps a pointer to it.
    if (g_pProt)
        g_pProt->SetFrame(nullptr);
    if (CTvxApp* pApp = TvxApp())
        pApp->NoteMainWnd(nullptr);
}

const NMenu::CMenuTemplate* CMainFrame::GetMenuResource() const
{
    return &NApp::MainMenu();
}

const NMenu::CAccelTemplate* CMainFrame::GetAccelResource() const
{
    return &NApp::MainAccelerators();
}

CTvxDoc* CMainFrame::Document() const
{
    return dynamic_cast<CTvxDoc*>(GetActiveDocument());
}

int CMainFrame::OnCreate()
{
    if (CFrameWnd::OnCreate() == -1)
        return -1;
    if (!m_wndStatusBar.Create(this) ||
        !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))))
        return -1;
    InitPanes();
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY |
                                   CBRS_SIZE_DYNAMIC) ||
        !m_wndToolBar.LoadToolBar(NApp::MainToolBar()))
        return -1;
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    // While the app is making the main window ahead, the frame stays unattached; TakeUp attaches
    // it to the protocol and the app.
    if (CTvxApp* pApp = TvxApp(); !pApp || !pApp->IsMakingAhead())
        TakeUp();
    return 0;
}

void CMainFrame::TakeUp()
{
    if (g_pProt)
        g_pProt->SetFrame(this);
    if (CTvxApp* pApp = TvxApp())
        pApp->NoteMainWnd(this);
}

void CMainFrame::InitPanes()
{
    m_nPaneState = 1;
    m_nPaneStatus = 2;
    m_nPaneTime = 3;
    m_nPaneDate = 4;
    m_wndStatusBar.SetPaneText(m_nPaneStatus, " ");
    PushStateIcon(IDI_PORT_CLOSED);
    UpdateStateIcon();
}

void CMainFrame::SetPaneTextWidth(int nPane, const CString& text)
{
    UINT nID = 0;
    UINT nStyle = 0;
    int cx = 0;
    m_wndStatusBar.GetPaneInfo(nPane, nID, nStyle, cx);
    const int width = m_wndStatusBar.GetTextExtent(text).cx;
    // The pane is resized only when the text's width differs from the pane's current width.
    if (width != cx)
        m_wndStatusBar.SetPaneInfo(nPane, nID, nStyle, width);
    m_wndStatusBar.SetPaneText(nPane, text);
}

void CMainFrame::SetStatusText(const CString& sText)
{
    m_tStatus = CTime(NPlat::Now());
    const bool upload = sText.Find("upload :") >= 0;
    if (upload)
    {
        m_bHold = true;
        m_tHoldUntil = CTime(m_tStatus.GetTime() + 3);
    }
    CString text = sText;
    int width = 0;
    // Texts under 25 characters get a fixed width of 40 digits; longer ones get their own width
    // plus three spaces.
    if (sText.GetLength() < 25)
        width = m_wndStatusBar.GetTextExtent("1234567890123456789012345678901234567890").cx;
    else
    {
        text += "   ";
        width = m_wndStatusBar.GetTextExtent(text).cx;
    }
    // The hold ends only after its end time has passed. An upload text at t = 100 holds the pane
    // until 103: another text at 103 is dropped, while one at 104 clears the hold and is shown.
    if (m_bHold && m_tStatus.GetTime() > m_tHoldUntil.GetTime())
        m_bHold = false;
    // An upload's progress keeps the pane for 3 seconds against other texts.
    if (m_bHold && !upload)
        return;
    UINT nID = 0;
    UINT nStyle = 0;
    int cx = 0;
    m_wndStatusBar.GetPaneInfo(m_nPaneStatus, nID, nStyle, cx);
    // The pane only grows, and never to 550 pixels or more.
    if (width > cx && width < 550)
        m_wndStatusBar.SetPaneInfo(m_nPaneStatus, nID, nStyle, width);
    m_wndStatusBar.SetPaneText(m_nPaneStatus, text);
}

void CMainFrame::PushStateIcon(int nIconId)
{
    // The write index wraps at ICON_RING; UpdateStateIcon reads the entries in the same order.
    m_ring[m_nRingWrite] = nIconId;
    m_nRingWrite = (m_nRingWrite + 1) % ICON_RING;
}

void CMainFrame::UpdateStateIcon()
{
    const CTvxDoc* pDoc = Document();
    const std::int64_t now = NPlat::Now();
    int icon = 0;
    bool fromRing = false;
    // The checks go in order: port closed, then a Modbus or 3964R protocol, then link down,
    // undecided or up.
    if (!pDoc || !pDoc->m_bPortOpen)
        icon = IDI_PORT_CLOSED;
    else if (g_pProt &&
             (g_pProt->GetProtocol() == CProt_DP::PROT_MODBUS || g_pProt->GetProtocol() == CProt_DP::PROT_3964R))
        icon = IDI_OTHER_PROTOCOL;
    else if (pDoc->m_nLinkState == CTvxDoc::eLinkDown)
        icon = IDI_ZNTR_SILENT;
    else if (pDoc->m_nLinkState == CTvxDoc::eLinkUndecided)
        icon = IDI_LINK_UNDECIDED;
    else if (pDoc->m_nLinkState == CTvxDoc::eLinkUp)
    {
        // Each update takes one queued icon, so a burst of pushes is shown one icon per call.
        if (m_nRingRead != m_nRingWrite)
        {
            icon = m_ring[m_nRingRead];
            m_nRingRead = (m_nRingRead + 1) % ICON_RING;
            m_tRingRead = now;
            fromRing = true;
        }
        else if (now - m_tRingRead > 5 && m_nIconShown != IDI_ZNTR_IDLE)
            icon = IDI_ZNTR_IDLE;
        else
            return; // the icon stays
    }
    else
        return;
    m_nIcon = icon;
    // Every choice but the ring's is drawn even when it did not change; so is one whose pane moved.
    if (!fromRing || !IconOnPane())
        m_nIconShown = 0;
    // Reached only for a ring icon on an unmoved pane. After more than 20 repeats m_nIconShown is
    // cleared, so the next call draws again.
    if (icon == m_nIconShown)
    {
        if (++m_nIconRepeat > 20)
            m_nIconShown = 0;
        return;
    }
    m_nIconShown = icon;
    m_nIconRepeat = 0;
    ShowStateIcon(icon);
}

bool CMainFrame::IconOnPane() const
{
    const QWidget* w = m_wndStateIcon.GetWidget();
    if (!w)
        return false;
    CRect rc;
    m_wndStatusBar.GetItemRect(m_nPaneState, &rc);
    return w->geometry() == QRect(rc.left, rc.top, rc.Width(), rc.Height());
}

void CMainFrame::ShowStateIcon(int nIcon)
{
    CRect rc;
    m_wndStatusBar.GetItemRect(m_nPaneState, &rc);
    // An icon widget that has left its pane is destroyed and made again on the pane's current
    // rectangle. The pane gets no border and at least 18 pixels of width.
    if (m_wndStateIcon.GetWidget() && !IconOnPane())
        m_wndStateIcon.DestroyWindow();
    if (!m_wndStateIcon.GetWidget())
    {
        UINT nID = 0;
        UINT nStyle = 0;
        int cx = 0;
        m_wndStatusBar.GetPaneInfo(m_nPaneState, nID, nStyle, cx);
        m_wndStatusBar.SetPaneInfo(m_nPaneState, nID, SBPS_NOBORDERS, std::max(cx, 18));
        m_wndStatusBar.GetItemRect(m_nPaneState, &rc);
        if (!rc.IsRectEmpty())
            m_wndStateIcon.Create("", WS_CHILD | WS_VISIBLE | SS_ICON | SS_CENTERIMAGE, rc, &m_wndStatusBar,
                                  ID_INDICATOR_STATE);
    }
    m_wndStateIcon.SetIcon(NPlat::LoadIconRes(nIcon, 16, 16));
    m_wndStatusBar.Invalidate();
}

void CMainFrame::OnUpdateDate(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    SetPaneTextWidth(m_nPaneDate, CTime(NPlat::Now()).Format("%d.%m.%Y"));
}

void CMainFrame::OnUpdateTime(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    SetPaneTextWidth(m_nPaneTime, CTime(NPlat::Now()).Format("%H:%M:%S"));
}

void CMainFrame::OnDataSync()
{
    // The command repeats its update rule: a key or a posted command does not get around it.
    CTvxApp* pApp = TvxApp();
    // ID 1 is the sync state this command sets on the central unit manager.
    if (g_pZntrMngr && pApp && pApp->Commands().IsEnabled(ID_DATA_SYNC, true))
        g_pZntrMngr->SetSyncState(1);
}

void CMainFrame::OnReadLastIoStates()
{
    if (g_pZntrMngr)
        g_pZntrMngr->StartIoDownload();
}

bool CMainFrame::PutBackBeforeClosing()
{
    CTvxApp* pApp = TvxApp();
    // true when there is no app or nothing is left to put back. Otherwise one step is taken, and
    // the timer posts WM_CLOSE again after PUT_BACK_STEP_MS.
    if (!pApp || pApp->PutBackStep())
        return true;
    // The view's timers send it and take the unit's answers meanwhile.
    SetTimer(kTimerPutBack, CTvxAppCore::PUT_BACK_STEP_MS);
    return false;
}

void CMainFrame::OnClose()
{
    CTvxApp* pApp = TvxApp();
    // No run comes due while the program closes: the scheduler stops before anything is put back.
    if (pApp)
    {
        NMaint::CMaintMsg msg;
        msg.nType = NMaint::eMaintMsgStop;
        pApp->SendToMaintThread(msg);
    }
    // What the program set in the unit goes back while the link is still there.
    if (!PutBackBeforeClosing())
        return;
    // Set only after everything has been put back; from then on no maintenance run opens.
    g_nShutdown = 3;
    if (g_pProt && g_pProt->IsOpen())
    {
        CTvxView* pView = pApp ? pApp->GetMainView() : nullptr;
        if (pView && pView->TimersRunning())
        {
            // The view's timers finish the disconnect, or the countdown ends it.
            g_pProt->Disconnect(true);
            return;
        }
        // Without the view's timers nobody would finish a waiting disconnect.
        g_pProt->Disconnect(false);
    }
    // Reached when the protocol is closed or its disconnect has been done without waiting.
    CFrameWnd::OnClose();
}

void CMainFrame::CloseWhenIdle()
{
    CTvxApp* pApp = TvxApp();
    // Waits for the maintenance thread in 100 ms steps, up to CLOSE_RETRIES times. Each step comes
    // back through OnTimer as a posted WM_CLOSE.
    if (pApp && pApp->IsMaintThreadRunning() && m_nCloseRetries < CLOSE_RETRIES)
    {
        ++m_nCloseRetries;
        SetTimer(kTimerClose, 100);
        return;
    }
    const std::shared_ptr<bool> alive = AliveToken();
    CFrameWnd::OnClose();
    // A false token means the close destroyed the frame, and nothing of it may be touched any
    // more.
    if (!*alive)
        return;
    // The document kept the window open: the program goes on.
    g_nShutdown = 0;
    m_nCloseRetries = 0;
    if (pApp)
        pApp->PutBackAgain();
    if (CTvxView* pView = pApp ? pApp->GetMainView() : nullptr)
        pView->StartTimers();
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kTimerClose || nIDEvent == kTimerPutBack)
    {
        // Both timers are one-shot: each is killed and turned into a WM_CLOSE that runs the close
        // sequence again.
        KillTimer(nIDEvent);
        PostMessage(WM_CLOSE);
        return;
    }
    CFrameWnd::OnTimer(nIDEvent);
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    CTvxApp* pApp = TvxApp();
    NMaint::IMaintServices* pMaint = pApp ? pApp->GetMaintServices() : nullptr;
    switch (wParam)
    {
    case NMaint::ID_WRTN_RUN_DUE: {
        // pMaint is non-null only when pApp is, so the calls below can use pApp without checking
        // it.
        if (!pMaint)
            return TRUE;
        int nRunId = static_cast<int>(lParam);
        bool bAborted = false;
        // No run opens while the program or its project closes (what they set goes back
        // meanwhile), nor while another holds the central unit: it waits.
        const bool bOpened = !pApp->IsPuttingBack() && g_nShutdown == 0 && !pApp->IsEndRequested() &&
                             pMaint->RunDueRun(static_cast<int>(lParam), GetSafeHwnd(), nRunId, bAborted);
        NMaint::CMaintMsg msg;
        msg.nType = NMaint::eMaintMsgRunClosed;
        msg.nId = nRunId;
        // The thread is told MAINT_RUN_WAITS when no run opened, 2 when the run was aborted, and 1
        // when it ran.
        msg.nParam = !bOpened ? NMaint::MAINT_RUN_WAITS : bAborted ? 2 : 1;
        pApp->SendToMaintThread(msg);
        return TRUE;
    }
    case NMaint::ID_WRTN_LOAD_RUNS: {
        if (!pMaint)
            return TRUE;
        pMaint->LoadAutoStartRuns(lParam);
        NMaint::CMaintMsg msg;
        msg.nType = NMaint::eMaintMsgRunsLoaded;
        pApp->SendToMaintThread(msg);
        return TRUE;
    }
    // Acknowledged with nothing to do.
    case NMaint::ID_WRTN_NEXT_DATE:
        return TRUE;
    default:
        return CFrameWnd::OnCommand(wParam, lParam);
    }
}
