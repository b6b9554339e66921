// CWnd: a window of the program over a QWidget. The widget is created by Create (or
// attached), forwards its events to the virtual handlers, and dies with DestroyWindow.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/msgtarget.h"
#include "platform/ui/input.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CDataExchange;
class CFont;
namespace NDlg
{
struct CDlgItem;
}
class CMenu;
struct HMENU__;
using HMENU = HMENU__*;

// Messages and codes of the windows layer
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
inline constexpr UINT WM_SETTINGCHANGE = 0x001A;
inline constexpr UINT WM_SETFONT = 0x0030; // wParam: CFont*, lParam: redraw
inline constexpr UINT WM_GETFONT = 0x0031; // answers the CFont* set last, or 0
inline constexpr UINT WM_HSCROLL = 0x0114; // wParam: MAKEWPARAM(code, position)
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_INITMENUPOPUP = 0x0117; // wParam: the CMenu*, lParam: MAKELPARAM(index, system menu)
inline constexpr UINT WM_MENUSELECT = 0x011F;    // wParam: MAKEWPARAM(item id, MF_ flags; 0xFFFF: the menu closed)

inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINELEFT = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_LINERIGHT = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGELEFT = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_PAGERIGHT = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_LEFT = 6;
inline constexpr int SB_BOTTOM = 7;
inline constexpr int SB_RIGHT = 7;
inline constexpr int SB_ENDSCROLL = 8;

inline constexpr UINT SIF_RANGE = 0x1;
inline constexpr UINT SIF_PAGE = 0x2;
inline constexpr UINT SIF_POS = 0x4;
inline constexpr UINT SIF_TRACKPOS = 0x10;
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO
{
    UINT cbSize = sizeof(SCROLLINFO);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

class CWnd : public CMsgTarget
{
  public:
    CWnd();
    ~CWnd() override;

    // Dispatches input messages to the handlers below, everything else as CMsgTarget does.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Creates a plain child (or top-level when pParent is null) window.
    virtual BOOL Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID);
    // Takes over an existing widget (not owned) as this window.
    BOOL Attach(QWidget* widget);
    QWidget* Detach();
    // Takes over an existing widget (not owned) and routes its input to this window's
    // handlers; a handler that calls the base handler lets the widget do its own work.
    BOOL SubclassWindow(QWidget* widget);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    // Becomes the window of a dialog's control without taking its input (DDX_Control).
    BOOL AttachDlgItem(UINT nID, CWnd* pParent);
    virtual BOOL DestroyWindow();

    QWidget* GetWidget() const
    {
        return m_pWidget.data();
    }

    void SetWindowText(const char* text);
    void GetWindowText(CString& text) const;
    CString GetWindowText() const;
    int GetWindowTextLength() const;

    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    // A window at the size its contents ask for, within its screen, never below the smallest size
    // they take.
    void SizeToContents();
    // The size a window may take on its screen: the screen's room less the frame the window
    // manager puts around a window (as around a window of the program already shown; before the
    // first, a title bar).
    static QSize ScreenRoom(const QWidget* widget);

    int GetDlgCtrlID() const
    {
        return m_nID;
    }
    void SetDlgCtrlID(int nID);
    // The child control with this id (a control without its own CWnd gets one owned by this window).
    CWnd* GetDlgItem(int nID) const;
    HWND GetDlgItemHandle(int nID) const override;
    // The CWnd of a child widget: its own, else one made on demand and owned by this window.
    CWnd* WrapChild(QWidget* child) const;
    CWnd* GetParent() const
    {
        return m_pParent;
    }
    // The window that receives the notifications; the parent unless set.
    CWnd* GetOwner() const
    {
        return m_pOwner ? m_pOwner : m_pParent;
    }
    void SetOwner(CWnd* pOwner)
    {
        m_pOwner = pOwner;
    }

    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont();

    // Scroll bars: a bar whose range is empty (min == max) is hidden and gives its room back
    // to the client area. Moving a bar sends WM_HSCROLL/WM_VSCROLL; the window sets the position.
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    void GetScrollRange(int nBar, int* pMinPos, int* pMaxPos) const;
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
    int GetScrollPos(int nBar) const;
    BOOL SetScrollInfo(int nBar, const SCROLLINFO* pInfo, BOOL bRedraw = TRUE);
    BOOL GetScrollInfo(int nBar, SCROLLINFO* pInfo, UINT nMask = SIF_ALL) const;

    void GetClientRect(RECT* rect) const;
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL bErase = TRUE);
    // Paints what is invalid now, at once.
    void UpdateWindow();
    // Moves the pixels of the rectangle (the client area when null) by the amounts; what the move
    // uncovers is invalidated. Child windows do not move. What was invalid before is not moved:
    // a window that changed its picture first calls UpdateWindow.
    void ScrollWindow(int xAmount, int yAmount, const RECT* lpRect = nullptr);
    // Both answer the window that had the focus before (null when none or not a window).
    CWnd* SetFocus();
    static CWnd* GetFocus();
    // The mouse goes to this window until ReleaseCapture; the previous capture window.
    CWnd* SetCapture();
    static CWnd* GetCapture();
    void ClientToScreen(POINT* pPoint) const;
    void ClientToScreen(RECT* pRect) const;
    void ScreenToClient(POINT* pPoint) const;
    void ScreenToClient(RECT* pRect) const;

    int MessageBox(const char* text, const char* caption = nullptr, UINT nType = MB_OK);

    // The window's menu bar: the window takes the menu's widget, the CMenu stays the caller's
    // and must live as long as the window (null removes the menu).
    BOOL SetMenu(CMenu* pMenu);
    CMenu* GetMenu() const
    {
        return m_pMenu;
    }

    // Dialog data exchange: loads the controls from the members (FALSE) or reads and checks them
    // (TRUE); FALSE when a check refused (its box was shown and the control has the focus).
    // Read while the window handles the user's typing, a value not yet valid is passed over
    // without a box: the checks come when the data is read to be stored.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    static CWnd* FromWidget(const QWidget* widget);

  protected:
    // Input handlers. The base handler does the default work (Default): for a window made by
    // Create nothing, for a subclassed control the control's own handling of the event; keys a
    // window does not want (WM_GETDLGCODE) and unhandled keys and wheel turns go on to the parent.
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    // nChar: the Unicode code point typed (control characters included, as Backspace 8).
    virtual void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual UINT OnGetDlgCode();
    // Points are in client coordinates; nFlags are the MK_ flags after the event.
    virtual void OnMouseMove(UINT nFlags, CPoint point);
    virtual void OnLButtonDown(UINT nFlags, CPoint point);
    virtual void OnLButtonUp(UINT nFlags, CPoint point);
    virtual void OnLButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnRButtonDown(UINT nFlags, CPoint point);
    virtual void OnRButtonUp(UINT nFlags, CPoint point);
    virtual void OnRButtonDblClk(UINT nFlags, CPoint point);
    // zDelta: whole notches (multiples of WHEEL_DELTA), positive away from the user; pt on the screen.
    virtual BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    // Sent before each mouse message while no window holds the capture; TRUE when the handler
    // set the cursor (SetCursor), else the window's own cursor shows.
    virtual BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    virtual void OnCaptureChanged(CWnd* pWnd);
    // pos on the screen; (-1, -1) when the menu was asked for from the keyboard.
    virtual void OnContextMenu(CWnd* pWnd, CPoint pos);
    virtual void OnSetFocus(CWnd* pOldWnd);
    virtual void OnKillFocus(CWnd* pNewWnd);
    // From the window's own scroll bars (pScrollBar null) or from a scrolling control.
    virtual void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    virtual void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    // The palette (system colours) or the system settings (font, style) changed.
    virtual void OnSysColorChange();
    virtual void OnSettingChange(UINT uFlags, const char* lpszSection);
    // The default handling of the message being handled.
    LRESULT Default();
    // Before a popup of the window's menu opens; the place to enable and check its items.
    virtual void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    // The mouse is over an item of the window's menu (nFlags 0xFFFF, nItemID 0: the menu closed).
    virtual void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);

    virtual void DoDataExchange(CDataExchange* pDX);

    virtual void OnClose();
    // Paints with a CPaintDC made on this window.
    virtual void OnPaint();
    virtual void OnSize(UINT nType, int cx, int cy);
    // Called after the widget of Create exists; returns -1 to fail the creation.
    virtual int OnCreate();
    virtual void OnDestroy();
    // The last call of DestroyWindow, after the widget is gone; a window that deletes itself
    // does so here.
    virtual void PostNcDestroy();

    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The widget Create makes; derived windows make their own kind.
    virtual QWidget* CreateWidget(QWidget* parent);

    // Makes the widget this window's (owned: deleted with the window; routed: input as messages).
    void BindWidget(QWidget* widget, bool owned, bool routed);
    // Makes the control of the item as this window, a child of pParentWnd placed at rect
    // (WS_VISIBLE shows it, WS_DISABLED disables it, WS_BORDER frames it); its
    // notifications go to the parent.
    BOOL CreateControl(const NDlg::CDlgItem& item, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void SetParentWnd(CWnd* pParent)
    {
        m_pParent = pParent;
    }
    // False once the object died (a handler may delete its own window object).
    std::shared_ptr<bool> AliveToken() const
    {
        return m_pAlive;
    }

  private:
    friend class CWndWidget;
    friend class CWndInput;
    BOOL TakeDlgItem(UINT nID, CWnd* pParent, bool routed);
    // Calls the handler of an input message; false for other messages.
    bool DispatchInput(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The default handling of input messages.
    bool DefInput(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // WM_GETTEXT, WM_GETTEXTLENGTH and WM_SETTEXT on the widget's text.
    bool HandleTextMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

    mutable std::map<const QWidget*, std::unique_ptr<CWnd>> m_ctrlWrappers;

    QPointer<QWidget> m_pWidget;
    bool m_bOwnsWidget = false;
    CWnd* m_pParent = nullptr;
    CWnd* m_pOwner = nullptr;
    CFont* m_pFont = nullptr;
    CMenu* m_pMenu = nullptr;
    int m_nID = 0;
    bool m_bRouted = false;

    // The message being handled, for Default; the depth tells nested messages apart.
    struct SCurrentMsg
    {
        UINT msg = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
    };
    SCurrentMsg m_current;
    int m_nMsgDepth = 0;
    // Change notifications of typing (EN_CHANGE, CBN_EDITCHANGE) being handled: an exchange
    // meanwhile refuses nothing (CDataExchange::m_bWhileTyping).
    int m_nTyping = 0;
    // Cleared when the object dies, so that a handler may delete its own window object.
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};

CWnd* AfxGetMainWnd();

namespace NPlat
{
// The window of a widget: its own CWnd, else the one its nearest window makes for it as a
// control; null for a widget outside every window.
CWnd* WndOf(QWidget* widget);
// Gives a widget a dialog control id (for widgets made without a CWnd).
void SetControlId(QWidget* widget, int nID);
int GetControlId(const QWidget* widget);
// The text a user sees in a control: edit and label text, button caption, else the title.
CString GetWidgetText(const QWidget* widget);
void SetWidgetText(QWidget* widget, const char* text);
} // namespace NPlat
