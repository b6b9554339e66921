// CWnd: a window of the program over a QWidget. The widget is created by Create (or
// attached), forwards its events to the virtual handlers, and dies with DestroyWindow.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/msgtarget.h"

#include <QPointer>

class QWidget;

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
    void SetDlgCtrlID(int nID)
    {
        m_nID = nID;
    }
    CWnd* GetParent() const
    {
        return m_pParent;
    }

    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;
    void MoveWindow(int x, int y, int cx, int cy, BOOL bRepaint = TRUE);
    void MoveWindow(const RECT& rect, BOOL bRepaint = TRUE);
    void Invalidate(BOOL bErase = TRUE);
    void UpdateWindow();
    void SetFocus();

    int MessageBox(const char* text, const char* caption = nullptr, UINT nType = MB_OK);

    static CWnd* FromWidget(const QWidget* widget);

  protected:
    virtual void OnClose();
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

    QPointer<QWidget> m_pWidget;
    bool m_bOwnsWidget = false;
    CWnd* m_pParent = nullptr;
    int m_nID = 0;
};

CWnd* AfxGetMainWnd();
