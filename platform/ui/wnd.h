// CWnd: a window of the program over a QWidget. The widget is created by Create (or
// attached), forwards its events to the virtual handlers, and dies with DestroyWindow.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/msgtarget.h"

#include <QPointer>

#include <map>
#include <memory>

class CFont;
class QWidget;

// Messages and codes of the windows layer
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
inline constexpr UINT WM_SETTINGCHANGE = 0x001A;
inline constexpr UINT WM_SETFONT = 0x0030; // wParam: CFont*, lParam: redraw
inline constexpr UINT WM_GETFONT = 0x0031; // answers the CFont* set last, or 0
inline constexpr UINT WM_HSCROLL = 0x0114; // wParam: MAKEWPARAM(code, position)
inline constexpr UINT WM_VSCROLL = 0x0115;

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

    // Creates a plain child (or top-level when pParent is null) window.
    virtual BOOL Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID);
    // Takes over an existing widget (not owned) as this window.
    BOOL Attach(QWidget* widget);
    QWidget* Detach();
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

    int GetDlgCtrlID() const
    {
        return m_nID;
    }
    void SetDlgCtrlID(int nID);
    // The child control with this id (a control without its own CWnd gets one owned by this window).
    CWnd* GetDlgItem(int nID) const;
    HWND GetDlgItemHandle(int nID) const override;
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
    void SetFocus();

    int MessageBox(const char* text, const char* caption = nullptr, UINT nType = MB_OK);

    static CWnd* FromWidget(const QWidget* widget);

  protected:
    virtual void OnClose();
    // Paints with a CPaintDC made on this window.
    virtual void OnPaint();
    virtual void OnSize(UINT nType, int cx, int cy);
    // Called after the widget of Create exists; returns -1 to fail the creation.
    virtual int OnCreate();
    virtual void OnDestroy();

    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The widget Create makes; derived windows make their own kind.
    virtual QWidget* CreateWidget(QWidget* parent);

  private:
    friend class CWndWidget;
    void BindWidget(QWidget* widget, bool owned);
    // WM_GETTEXT, WM_GETTEXTLENGTH and WM_SETTEXT on the widget's text.
    bool HandleTextMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

    mutable std::map<const QWidget*, std::unique_ptr<CWnd>> m_ctrlWrappers;

    QPointer<QWidget> m_pWidget;
    bool m_bOwnsWidget = false;
    CWnd* m_pParent = nullptr;
    CWnd* m_pOwner = nullptr;
    CFont* m_pFont = nullptr;
    int m_nID = 0;
};

CWnd* AfxGetMainWnd();

namespace NPlat
{
// Gives a widget a dialog control id (for widgets made without a CWnd).
void SetControlId(QWidget* widget, int nID);
// The text a user sees in a control: edit and label text, button caption, else the title.
CString GetWidgetText(const QWidget* widget);
void SetWidgetText(QWidget* widget, const char* text);
} // namespace NPlat
