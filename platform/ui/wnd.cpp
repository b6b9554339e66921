#include "platform/ui/wnd.h"

#include "platform/base/msgbox.h"
#include "platform/ui/wnd_widget.h"
#include "platform/ui/winapp.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <QVariant>

namespace
{
const char* const kOwnerProperty = "tvxCWnd";
}

CWndWidget::CWndWidget(CWnd* owner, QWidget* parent) : QWidget(parent), m_pOwner(owner)
{
}

void CWndWidget::closeEvent(QCloseEvent* event)
{
    // The window decides: OnClose destroys it or keeps it.
    event->ignore();
    if (m_pOwner)
        m_pOwner->SendMessage(WM_CLOSE);
}

void CWndWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_pOwner)
        m_pOwner->OnSize(0, event->size().width(), event->size().height());
}

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    CWnd::DestroyWindow();
}

QWidget* CWnd::CreateWidget(QWidget* parent)
{
    return new CWndWidget(this, parent);
}

void CWnd::BindWidget(QWidget* widget, bool owned)
{
    m_pWidget = widget;
    m_bOwnsWidget = owned;
    widget->setProperty(kOwnerProperty, QVariant::fromValue(static_cast<void*>(this)));
    RegisterHandle();
}

BOOL CWnd::Create(const char*, const char* lpszWindowName, DWORD, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (m_pWidget)
        return FALSE;
    QWidget* parent = pParentWnd ? pParentWnd->GetWidget() : nullptr;
    QWidget* widget = CreateWidget(parent);
    m_pParent = pParentWnd;
    m_nID = static_cast<int>(nID);
    BindWidget(widget, true);
    const CRect r(rect);
    if (!r.IsRectEmpty())
        widget->setGeometry(r.left, r.top, r.Width(), r.Height());
    if (lpszWindowName)
        widget->setWindowTitle(QString::fromUtf8(lpszWindowName));
    if (OnCreate() == -1)
    {
        DestroyWindow();
        return FALSE;
    }
    if (parent)
        widget->show();
    return TRUE;
}

BOOL CWnd::Attach(QWidget* widget)
{
    if (!widget || m_pWidget)
        return FALSE;
    BindWidget(widget, false);
    return TRUE;
}

QWidget* CWnd::Detach()
{
    QWidget* widget = m_pWidget.data();
    if (widget)
        widget->setProperty(kOwnerProperty, QVariant());
    m_pWidget = nullptr;
    m_bOwnsWidget = false;
    UnregisterHandle();
    return widget;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_pWidget && !m_hWnd)
        return FALSE;
    if (m_pWidget)
        OnDestroy();
    QWidget* widget = m_pWidget.data();
    const bool owned = m_bOwnsWidget;
    Detach();
    if (widget && owned)
    {
        if (auto* host = dynamic_cast<CWndWidget*>(widget))
            host->Release();
        delete widget;
    }
    return TRUE;
}

CWnd* CWnd::FromWidget(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    return static_cast<CWnd*>(widget->property(kOwnerProperty).value<void*>());
}

void CWnd::SetWindowText(const char* text)
{
    if (m_pWidget)
        m_pWidget->setWindowTitle(QString::fromUtf8(text ? text : ""));
}

void CWnd::GetWindowText(CString& text) const
{
    text = GetWindowText();
}

CString CWnd::GetWindowText() const
{
    return m_pWidget ? CString(m_pWidget->windowTitle().toStdString()) : CString();
}

int CWnd::GetWindowTextLength() const
{
    return GetWindowText().GetLength();
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    if (!m_pWidget)
        return FALSE;
    const BOOL wasDisabled = m_pWidget->isEnabled() ? FALSE : TRUE;
    m_pWidget->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_pWidget && m_pWidget->isEnabled() ? TRUE : FALSE;
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    if (!m_pWidget)
        return FALSE;
    const BOOL wasVisible = m_pWidget->isVisible() ? TRUE : FALSE;
    switch (nCmdShow)
    {
    case SW_HIDE:
        m_pWidget->hide();
        break;
    case SW_SHOWMAXIMIZED:
        m_pWidget->showMaximized();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        m_pWidget->showMinimized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        m_pWidget->showNormal();
        break;
    default:
        m_pWidget->show();
        break;
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const
{
    return m_pWidget && m_pWidget->isVisible() ? TRUE : FALSE;
}

void CWnd::GetClientRect(RECT* rect) const
{
    if (!rect)
        return;
    *rect = m_pWidget ? CRect(0, 0, m_pWidget->width(), m_pWidget->height()) : CRect();
}

void CWnd::GetWindowRect(RECT* rect) const
{
    if (!rect)
        return;
    if (!m_pWidget)
    {
        *rect = CRect();
        return;
    }
    const QPoint tl = m_pWidget->mapToGlobal(QPoint(0, 0));
    *rect = CRect(tl.x(), tl.y(), tl.x() + m_pWidget->width(), tl.y() + m_pWidget->height());
}

void CWnd::MoveWindow(int x, int y, int cx, int cy, BOOL)
{
    if (m_pWidget)
        m_pWidget->setGeometry(x, y, cx, cy);
}

void CWnd::MoveWindow(const RECT& rect, BOOL bRepaint)
{
    const CRect r(rect);
    MoveWindow(r.left, r.top, r.Width(), r.Height(), bRepaint);
}

void CWnd::Invalidate(BOOL)
{
    if (m_pWidget)
        m_pWidget->update();
}

void CWnd::UpdateWindow()
{
    if (m_pWidget)
        m_pWidget->repaint();
}

void CWnd::SetFocus()
{
    if (m_pWidget)
        m_pWidget->setFocus();
}

int CWnd::MessageBox(const char* text, const char* caption, UINT nType)
{
    return NPlat::MessageBox(m_hWnd, text, caption, nType);
}

void CWnd::OnClose()
{
    DestroyWindow();
}

void CWnd::OnSize(UINT, int, int)
{
}

int CWnd::OnCreate()
{
    return 0;
}

void CWnd::OnDestroy()
{
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CLOSE)
    {
        OnClose();
        return 0;
    }
    return CMsgTarget::DefWindowProc(msg, wParam, lParam);
}

CWnd* AfxGetMainWnd()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}
