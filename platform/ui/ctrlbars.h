// The control bars of a frame: the toolbar (buttons for commands, dockable on every side) and
// the status bar (panes: the message pane and indicators). Each enables, checks and labels its
// buttons or panes through CCmdUI when the frame updates them on idle.
#pragma once

#include "platform/base/cmdtarget.h"
#include "platform/ui/dlgres.h"
#include "platform/ui/menu.h"
#include "platform/ui/wnd.h"

#include <vector>

class CFrameWnd;
class QAction;
class QToolBar;

// Control bar styles
inline constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
inline constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
inline constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
inline constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
inline constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP;
inline constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM;
inline constexpr DWORD CBRS_TOOLTIPS = 0x0010;
inline constexpr DWORD CBRS_FLYBY = 0x0020;
inline constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0080;
inline constexpr DWORD CBRS_GRIPPER = 0x00400000;
inline constexpr DWORD TBSTYLE_FLAT = 0x0800;

// Toolbar button states
inline constexpr UINT TBBS_SEPARATOR = 0x0001;
inline constexpr UINT TBBS_CHECKED = 0x0100;
inline constexpr UINT TBBS_DISABLED = 0x0400;

// Status-bar pane styles
inline constexpr UINT SBPS_NORMAL = 0x0000;
inline constexpr UINT SBPS_NOBORDERS = 0x0100;
inline constexpr UINT SBPS_POPOUT = 0x0200;
inline constexpr UINT SBPS_DISABLED = 0x04000000;
inline constexpr UINT SBPS_STRETCH = 0x08000000;

class CControlBar : public CWnd
{
  public:
    // Enables, checks and labels the bar's buttons or panes through their update handlers.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;
    BOOL IsVisible() const;
    DWORD GetBarStyle() const
    {
        return m_dwStyle;
    }

  protected:
    DWORD m_dwStyle = 0;
};

class CToolBar : public CControlBar
{
  public:
    // Makes the toolbar in the frame (docked at the top unless the style aligns it elsewhere).
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, UINT nID = AFX_IDW_TOOLBAR);
    // The buttons of the resource; their pictures are the bitmap of the same id, their tool
    // tips and prompts the commands' strings.
    BOOL LoadToolBar(const NMenu::CToolBarTemplate& res);
    // The sides the bar may be docked on (CBRS_ALIGN_ flags; 0: it stays where it is).
    void EnableDocking(DWORD dwDockStyle);

    int GetCount() const;
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    // TBBS_DISABLED, TBBS_CHECKED, TBBS_SEPARATOR
    UINT GetButtonStyle(int nIndex) const;
    // The action of a button, for pressing it as the mouse does.
    QAction* GetButtonAction(int nIndex) const;
    QToolBar* GetToolBarCtrl() const;

    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

  private:
    struct SButton
    {
        UINT id;
        QAction* action;
    };
    std::vector<SButton> m_buttons;
};

class CStatusBar : public CControlBar
{
  public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
    // One pane per id: ID_SEPARATOR makes the stretching message pane, an indicator's pane shows
    // the indicator's string and is as wide as it.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

    int GetCount() const
    {
        return static_cast<int>(m_panes.size());
    }
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    // The pane's rectangle in the bar's client coordinates.
    void GetItemRect(int nIndex, RECT* lpRect) const;
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    UINT GetPaneStyle(int nIndex) const;
    void SetPaneStyle(int nIndex, UINT nStyle);
    BOOL SetPaneText(int nIndex, const char* lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;
    // The width of a text in the bar's font.
    CSize GetTextExtent(const char* lpszText) const;

    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

  protected:
    QWidget* CreateWidget(QWidget* parent) override;

  private:
    friend class CStatusBarWidget;
    struct SPane
    {
        UINT id = 0;
        UINT style = 0;
        int cx = 0;
        CString text;
    };
    // The panes' rectangles in the widget's width.
    std::vector<CRect> Layout(int width, int height) const;

    std::vector<SPane> m_panes;
};
