// CFrameWnd: the main window of the program, a frame around one view, with a menu bar,
// accelerators, a toolbar and a status bar (made by the derived frame in OnCreate).
//
// Commands from the menu, the toolbar and the accelerators arrive as WM_COMMAND at the frame
// (lParam 0) and are routed as MFC does: the active view (which asks its document next), the
// frame itself, the application. A command whose update handler disables it is not run. Before
// a popup of the menu opens, and on idle for the toolbar buttons and status-bar panes, the
// update handlers are asked along the same route; a menu item or button that no target handles
// is disabled (m_bAutoMenuEnable).
#pragma once

#include "platform/ui/ctrlbars.h"
#include "platform/ui/menu.h"
#include "platform/ui/wnd.h"

#include <memory>
#include <vector>

class CDocument;
class CView;
class QShortcut;
struct CCreateContext;

inline constexpr UINT WM_SETMESSAGESTRING = 0x0362; // wParam: a string id, or 0 with lParam the text
inline constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;
inline constexpr UINT WM_INITIALUPDATE = 0x0364;

class CFrameWnd : public CWnd
{
  public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Makes the frame as a top-level window with the menu and accelerators of the resource
    // (GetMenuResource, GetAccelResource), then OnCreate, which makes the view of the context.
    // The frame deletes itself when its window is destroyed.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW, CWnd* pParentWnd = nullptr,
                           CCreateContext* pContext = nullptr);
    BOOL DestroyWindow() override;

    CView* GetActiveView() const
    {
        return m_pViewActive;
    }
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    CDocument* GetActiveDocument() const;
    // The view's first update and the frame shown (bMakeVisible) as the application asks.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    virtual void ActivateFrame(int nCmdShow = -1);

    // The message pane (pane 0 of the status bar).
    void SetMessageText(const char* lpszText);
    void SetMessageText(UINT nID);
    // The prompt of a command: its string up to the line break.
    virtual void GetMessageString(UINT nID, CString& rMessage) const;
    CStatusBar* GetMessageBar() const;

    void EnableDocking(DWORD dwDockStyle);
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0);
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    void RecalcLayout(BOOL bNotify = TRUE);

    // Disables the frame while another window of the application works modally (and again).
    void BeginModalState();
    void EndModalState();
    BOOL InModalState() const
    {
        return m_nModalState > 0;
    }

    // The idle update of the toolbar and the status bar.
    void OnIdleUpdateCmdUI();

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Menu items and toolbar buttons that no target handles are disabled.
    BOOL m_bAutoMenuEnable = TRUE;

  protected:
    // The frame's menu and accelerators (none unless a derived frame gives them).
    virtual const NMenu::CMenuTemplate* GetMenuResource() const;
    virtual const NMenu::CAccelTemplate* GetAccelResource() const;

    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    QWidget* CreateWidget(QWidget* parent) override;
    // Makes the view of the context (LoadFrame's); -1 when that fails.
    int OnCreate() override;
    virtual BOOL OnCreateClient(CCreateContext* pContext);
    void OnClose() override;
    void PostNcDestroy() override;
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) override;
    void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) override;

    void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
    void OnBarCheck(UINT nID);
    void OnUpdateKeyIndicator(CCmdUI* pCmdUI);

  private:
    friend class CFrameWidget;
    // The bar of ID_VIEW_TOOLBAR or ID_VIEW_STATUS_BAR.
    CControlBar* BarOf(UINT nID) const;

    CView* m_pViewActive = nullptr;
    CCreateContext* m_pCreateContext = nullptr; // during LoadFrame
    CMenu m_menu;
    std::vector<QShortcut*> m_accels;
    int m_nModalState = 0;
    bool m_bAutoDelete = true;
};
