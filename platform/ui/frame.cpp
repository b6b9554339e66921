/*
 * Implements the program's top-level frame on a QMainWindow subclass that routes status tips to
 * the frame's status bar. LoadFrame builds and binds the widget, loads the menu and the
 * accelerators, and then runs OnCreate, whose OnCreateClient makes the view from the create
 * context. Commands go to the active view and its document, then the frame, then the application;
 * popup menus and idle updates run CCmdUI update handlers. DestroyWindow removes the views, then
 * the bars, then the widget, and ends the program when the frame is the main window; PostNcDestroy
 * deletes the object unless m_bAutoDelete was cleared.
 */
#include "platform/ui/frame.h"

#include "platform/base/strres.h"
#include "platform/ui/docview.h"
#include "platform/ui/input.h"
#include "platform/ui/winapp.h"
#include "platform/ui/wnd_widget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QShortcut>
#include <QStatusTipEvent>

// The frame's window: its close box, the prompts of menu items and toolbar buttons.
class CFrameWidget : public CWndHost<QMainWindow>
{
  public:
    using CWndHost::CWndHost;

  protected:
    bool event(QEvent* event) override
    {
        // Only CFrameWnd::CreateWidget makes this widget, so its owner is a frame.
        auto* pFrame = static_cast<CFrameWnd*>(Owner());
        if (event->type() == QEvent::StatusTip && pFrame)
        {
            const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
            // An empty tip, such as when the pointer leaves an item, restores the idle message.
            if (tip.isEmpty())
                pFrame->SetMessageText(AFX_IDS_IDLEMESSAGE);
            else
                pFrame->SetMessageText(tip.toUtf8().constData());
            // The event is consumed, so QMainWindow's own status tip handling does not also run.
            return true;
        }
        return QMainWindow::event(event);
    }
};

namespace
{
// A menu item as its update handler sees it.
class CMenuCmdUI : public CCmdUI
{
  public:
    explicit CMenuCmdUI(CMenu* pMenu) : m_pMenu(pMenu)
    {
    }
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        // m_nIndex is set for each item by OnInitMenuPopup, so items are addressed by position.
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
    }
    void SetCheck(int nCheck) override
    {
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    }
    void SetText(const char* lpszText) override
    {
        m_pMenu->SetMenuItemText(m_nIndex, lpszText, MF_BYPOSITION);
    }

  private:
    CMenu* m_pMenu;
};

// The framework's own strings, unless the program gives its own.
void DefaultString(UINT nId, const char* text)
{
    // The default is stored only when no string exists, so strings supplied by the program take
    // precedence.
    if (NPlat::LoadStringRes(nId).IsEmpty())
        NPlat::SetStringRes(nId, text);
}

// The windows of one kind among the widget's direct and deeper children.
template <class T> std::vector<T*> ChildWindows(const QWidget* widget)
{
    std::vector<T*> found;
    if (!widget)
        return found;
    // findChildren searches recursively, so nested views and bars are found; widgets that belong
    // to no CWnd are skipped. The results follow Qt's child order.
    for (QWidget* child : widget->findChildren<QWidget*>())
        if (T* wnd = dynamic_cast<T*>(CWnd::FromWidget(child)))
            found.push_back(wnd);
    return found;
}
} // namespace

CFrameWnd::CFrameWnd()
{
    DefaultString(AFX_IDS_IDLEMESSAGE, "Bereit");
    DefaultString(ID_INDICATOR_CAPS, "UF");
    DefaultString(ID_INDICATOR_NUM, "NUM");
    DefaultString(ID_INDICATOR_SCRL, "RF");
    DefaultString(ID_VIEW_TOOLBAR, "Blendet die Symbolleiste ein oder aus\nSymbolleiste ein/aus");
    DefaultString(ID_VIEW_STATUS_BAR, "Blendet die Statusleiste ein oder aus\nStatusleiste ein/aus");
    // The two bar menu items are enabled when a bar with their ID exists and checked while it is
    // visible.
    MapUpdate(ID_VIEW_TOOLBAR, &CFrameWnd::OnUpdateControlBarMenu);
    MapUpdate(ID_VIEW_STATUS_BAR, &CFrameWnd::OnUpdateControlBarMenu);
    // The range covers every ID from ID_VIEW_TOOLBAR to ID_VIEW_STATUS_BAR; an ID with no matching
    // bar does nothing in OnBarCheck.
    MapCommandRange(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, &CFrameWnd::OnBarCheck);
    // The lock indicators are enabled while their key is toggled on.
    MapUpdate(ID_INDICATOR_CAPS, &CFrameWnd::OnUpdateKeyIndicator);
    MapUpdate(ID_INDICATOR_NUM, &CFrameWnd::OnUpdateKeyIndicator);
}

CFrameWnd::~CFrameWnd()
{
    // Deleted from outside: the window goes without deleting the object a second time.
    m_bAutoDelete = false;
    if (GetWidget() || GetSafeHwnd())
        DestroyWindow();
}

const NMenu::CMenuTemplate* CFrameWnd::GetMenuResource() const
{
    return nullptr;
}

const NMenu::CAccelTemplate* CFrameWnd::GetAccelResource() const
{
    return nullptr;
}

QWidget* CFrameWnd::CreateWidget(QWidget* parent)
{
    return new CFrameWidget(this, parent);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD, CWnd* pParentWnd, CCreateContext* pContext)
{
    // A frame has one widget; a second LoadFrame fails.
    if (GetWidget())
        return FALSE;
    QWidget* widget = CreateWidget(pParentWnd ? pParentWnd->GetWidget() : nullptr);
    SetParentWnd(pParentWnd);
    SetDlgCtrlID(static_cast<int>(nIDResource));
    // The frame's widget goes after the events that may still be on their way to it.
    BindWidget(widget, false, true);
    // The window title is part 0 of the resource string nIDResource.
    widget->setWindowTitle(QString::fromUtf8(NPlat::StringResPart(nIDResource, 0).GetString()));
    // A menu is set only when a template exists and loads.
    if (const NMenu::CMenuTemplate* menu = GetMenuResource(); menu && m_menu.LoadMenu(*menu))
        SetMenu(&m_menu);
    if (const NMenu::CAccelTemplate* accel = GetAccelResource())
        for (const NMenu::CAccel& key : accel->keys)
        {
            const int qtKey = NMenu::QtKeyOf(key);
            // Keys with no Qt equivalent are skipped.
            if (!qtKey)
                continue;
            auto* shortcut = new QShortcut(QKeySequence(qtKey), widget);
            shortcut->setContext(Qt::WindowShortcut);
            // The lambda captures the handle and the command, not this. The command arrives later
            // through the message queue as WM_COMMAND with 1 in the high word, as from an
            // accelerator.
            const HWND hFrame = GetSafeHwnd();
            const UINT cmd = key.cmd;
            // The shortcut is the context object, so the connection ends when the shortcut is
            // deleted.
            QObject::connect(shortcut, &QShortcut::activated, shortcut, [hFrame, cmd]() {
                ::PostMessage(hFrame, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(cmd), 1), 0);
            });
            m_accels.push_back(shortcut);
        }
    // The create context points to the caller's stack, so it is visible only for the duration of
    // OnCreate.
    m_pCreateContext = pContext;
    const int created = OnCreate();
    m_pCreateContext = nullptr;
    // OnCreate returns -1 when the client could not be made; the window is then torn down and
    // FALSE returned.
    if (created == -1)
    {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

int CFrameWnd::OnCreate()
{
    return OnCreateClient(m_pCreateContext) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(CCreateContext* pContext)
{
    // Without a context or a view factory, the frame is created with no view.
    if (!pContext || !pContext->m_newView)
        return TRUE;
    CView* pView = pContext->m_newView();
    if (!pView)
        return FALSE;
    // Create has already detached the view from the document on failure, and a view without a
    // window is deleted directly.
    if (!pView->Create(this, pContext->m_pCurrentDoc))
    {
        delete pView;
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::DestroyWindow()
{
    // A QPointer becomes null if the widget is deleted while its children are torn down.
    QPointer<QWidget> widget = GetWidget();
    if (!widget && !GetSafeHwnd())
        return FALSE;
    // The views first (they delete themselves), then the bars; the frame's window last.
    m_pViewActive = nullptr;
    for (CView* pView : ChildWindows<CView>(widget))
        pView->DestroyWindow();
    for (CControlBar* pBar : ChildWindows<CControlBar>(widget))
        pBar->DestroyWindow();
    // Only the pointers are dropped; the shortcuts are children of the widget and go with it.
    m_accels.clear();
    if (auto* frame = dynamic_cast<CFrameWidget*>(widget.data()))
    {
        // The widget is hidden and deleted later rather than at once, so events still on their way
        // to it find a live object.
        frame->Release();
        frame->hide();
        frame->deleteLater();
    }
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->m_pMainWnd == this)
    {
        // The program ends with its main window.
        pApp->m_pMainWnd = nullptr;
        // quit ends the event loop only after the current handler returns.
        QCoreApplication::quit();
    }
    return CWnd::DestroyWindow();
}

void CFrameWnd::PostNcDestroy()
{
    // The destructor clears m_bAutoDelete, so an externally deleted frame is not deleted a second
    // time here.
    if (m_bAutoDelete)
        delete this;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* pViewOld = m_pViewActive;
    // Setting the same view again sends no notifications.
    if (pViewNew == pViewOld)
        return;
    m_pViewActive = pViewNew;
    // The old view is told first, then the new one; both receive the same new and old pair.
    if (bNotify && pViewOld)
        pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
    if (bNotify && pViewNew)
        pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CDocument* CFrameWnd::GetActiveDocument() const
{
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL bMakeVisible)
{
    // When no view is active, the first view in child order becomes active.
    if (!m_pViewActive)
    {
        const std::vector<CView*> views = ChildWindows<CView>(GetWidget());
        if (!views.empty())
            SetActiveView(views.front());
    }
    // Each view gets WM_INITIALUPDATE, which CView turns into OnInitialUpdate and from there
    // OnUpdate and a repaint.
    for (CView* pView : ChildWindows<CView>(GetWidget()))
        pView->SendMessage(WM_INITIALUPDATE);
    if (bMakeVisible)
    {
        int nCmdShow = -1;
        // The application's show mode applies once, to the main window; it is reset to -1 so later
        // shows use the default.
        if (CWinApp* pApp = AfxGetApp(); pApp && pApp->m_pMainWnd == this)
        {
            nCmdShow = pApp->m_nCmdShow;
            pApp->m_nCmdShow = -1;
        }
        ActivateFrame(nCmdShow);
    }
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    // -1 keeps a visible window as it is with SW_SHOW and shows a hidden one with SW_SHOWNORMAL.
    if (nCmdShow == -1)
        nCmdShow = IsWindowVisible() ? SW_SHOW : SW_SHOWNORMAL;
    ShowWindow(nCmdShow);
    if (QWidget* w = GetWidget())
    {
        w->raise();
        w->activateWindow();
    }
}

CStatusBar* CFrameWnd::GetMessageBar() const
{
    const std::vector<CStatusBar*> bars = ChildWindows<CStatusBar>(GetWidget());
    // The first status bar in child order carries the messages.
    return bars.empty() ? nullptr : bars.front();
}

void CFrameWnd::SetMessageText(const char* lpszText)
{
    if (CStatusBar* bar = GetMessageBar())
        bar->SetPaneText(0, lpszText);
}

void CFrameWnd::SetMessageText(UINT nID)
{
    CString text;
    // GetMessageString takes part 0 of the string resource.
    GetMessageString(nID, text);
    SetMessageText(text);
}

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const
{
    rMessage = NPlat::StringResPart(nID, 0);
}

void CFrameWnd::EnableDocking(DWORD dwDockStyle)
{
    // Any non-zero dock style enables nesting.
    if (auto* main = qobject_cast<QMainWindow*>(GetWidget()))
        main->setDockNestingEnabled(dwDockStyle != 0);
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT)
{
    // The dock position is not used; the bar is only shown.
    if (pBar && pBar->GetWidget())
        pBar->GetWidget()->show();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL)
{
    if (pBar && pBar->GetWidget())
        pBar->GetWidget()->setVisible(bShow != FALSE);
}

void CFrameWnd::RecalcLayout(BOOL)
{
    if (QWidget* w = GetWidget())
        if (QLayout* layout = w->layout())
            layout->activate();
}

void CFrameWnd::BeginModalState()
{
    // Calls nest: the first BeginModalState disables the window, and it is re-enabled only when
    // the count returns to 0. An EndModalState with no matching Begin leaves the count at 0.
    if (m_nModalState++ == 0 && GetWidget())
        GetWidget()->setEnabled(false);
}

void CFrameWnd::EndModalState()
{
    if (m_nModalState > 0)
        --m_nModalState;
    if (m_nModalState == 0 && GetWidget())
        GetWidget()->setEnabled(true);
}

void CFrameWnd::OnIdleUpdateCmdUI()
{
    // Bars of a closing frame are left alone; a menu that is open updates itself.
    if (!GetWidget())
        return;
    // Each bar updates its items through this frame's command routing; m_bAutoMenuEnable lets
    // items with no handler be disabled.
    for (CControlBar* pBar : ChildWindows<CControlBar>(GetWidget()))
        pBar->OnUpdateCmdUI(this, m_bAutoMenuEnable);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The active view (and through it its document), the frame, the application.
    if (CView* pView = GetActiveView(); pView && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The application gets the command last, only when the view, document and frame all decline.
    if (CWinApp* pApp = AfxGetApp(); pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return FALSE;
}

LRESULT CFrameWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_IDLEUPDATECMDUI:
        OnIdleUpdateCmdUI();
        return 0;
    case WM_SETMESSAGESTRING:
        // A non-zero wParam is a string resource ID; otherwise lParam points to the text itself.
        if (wParam)
            SetMessageText(static_cast<UINT>(wParam));
        else
            SetMessageText(reinterpret_cast<const char*>(lParam));
        return 0;
    default:
        return CWnd::DefWindowProc(msg, wParam, lParam);
    }
}

void CFrameWnd::OnClose()
{
    CDocument* pDoc = GetActiveDocument();
    // The active document can veto closing; then the frame stays open.
    if (pDoc && !pDoc->CanCloseFrame(this))
        return;
    CWinApp* pApp = AfxGetApp();
    // For the main frame of a document, CloseAllDocuments destroys the document's frames, and this
    // frame's DestroyWindow clears m_pMainWnd. If it is still set, this frame was not among them
    // and destroys itself below.
    if (pApp && pApp->m_pMainWnd == this && pDoc)
    {
        // The documents close their frames, this one with them.
        pApp->CloseAllDocuments(FALSE);
        if (!pApp->m_pMainWnd)
            return;
    }
    DestroyWindow();
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    if (bSysMenu || !pPopupMenu)
        return;
    CMenuCmdUI state(pPopupMenu);
    const int count = pPopupMenu->GetMenuItemCount();
    // m_nIndexMax is the popup's item count.
    state.m_nIndexMax = static_cast<UINT>(count);
    for (int i = 0; i < count; ++i)
    {
        const UINT id = pPopupMenu->GetMenuItemID(i);
        // Separators and popups have no command of their own.
        if (id == 0 || id == static_cast<UINT>(-1))
            continue;
        state.m_nID = id;
        state.m_nIndex = static_cast<UINT>(i);
        // The system's commands (0xF000 and up) stay enabled without a handler.
        state.DoUpdate(this, m_bAutoMenuEnable && id < 0xF000);
    }
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU)
{
    // Flags of 0xFFFF mean the menu has closed, which restores the idle message.
    if (nFlags == 0xFFFF)
        SetMessageText(AFX_IDS_IDLEMESSAGE);
    else if (nFlags & (MF_SEPARATOR | MF_POPUP))
        SetMessageText("");
    else
        SetMessageText(nItemID);
}

CControlBar* CFrameWnd::BarOf(UINT nID) const
{
    // A bar is matched by its control ID, so the toolbar's ID must equal ID_VIEW_TOOLBAR for its
    // menu item to work.
    for (CControlBar* pBar : ChildWindows<CControlBar>(GetWidget()))
        if (static_cast<UINT>(pBar->GetDlgCtrlID()) == nID)
            return pBar;
    return nullptr;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    CControlBar* pBar = BarOf(pCmdUI->m_nID);
    pCmdUI->Enable(pBar != nullptr);
    pCmdUI->SetCheck(pBar && pBar->IsVisible() ? 1 : 0);
}

void CFrameWnd::OnBarCheck(UINT nID)
{
    if (CControlBar* pBar = BarOf(nID))
        ShowControlBar(pBar, !pBar->IsVisible(), FALSE);
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI)
{
    const int vk = pCmdUI->m_nID == ID_INDICATOR_CAPS ? VK_CAPITAL : VK_NUMLOCK;
    // The low bit of GetKeyState is the key's toggle state, so the indicator is enabled while Caps
    // Lock or Num Lock is on.
    pCmdUI->Enable((GetKeyState(vk) & 1) != 0);
}
