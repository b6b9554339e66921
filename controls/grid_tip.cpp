// The title tip of the grid.
#include "controls/grid_tip.h"

#include "controls/grid.h"
#include "platform/ui/paintdc.h"
#include "platform/ui/wnd_widget.h"

#include <QApplication>

namespace
{
bool ProgramHasFocus()
{
    return QApplication::focusWidget() != nullptr;
}
} // namespace

BOOL CGridTipWnd::Create(CGrid* pGrid)
{
    m_pGrid = pGrid;
    if (!CWnd::Create("ZTitleTip", nullptr, 0, CRect(), nullptr, 0))
        return FALSE;
    GetWidget()->hide();
    return TRUE;
}

QWidget* CGridTipWnd::CreateWidget(QWidget*)
{
    auto* widget = new CWndWidget(this, nullptr);
    widget->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    widget->setAttribute(Qt::WA_ShowWithoutActivating);
    widget->setFocusPolicy(Qt::NoFocus);
    return widget;
}

void CGridTipWnd::Show(const CRect& rect, const CString& text, int nOffset)
{
    QWidget* widget = GetWidget();
    if (!widget || !m_pGrid || rect.IsRectEmpty() || widget->isVisible() || !ProgramHasFocus())
        return;
    m_hover = CRect(-1 - nOffset, -1, rect.Width() - nOffset, rect.Height() + 1);
    CRect screen = rect;
    m_pGrid->ClientToScreen(&screen);

    m_strText = CString(" ") + text + CString(" ");
    CDC* dc = m_pGrid->MeasureDC();
    CFont font;
    font.CreateFontIndirect(&m_pGrid->GetGridFont());
    CFont* old = dc->SelectObject(&font);
    const int width = dc->GetTextExtent(m_strText).cx;
    dc->SelectObject(old);
    // A text that fits its cell needs no tip.
    if (screen.left + nOffset + width + nOffset <= screen.right - nOffset)
        return;

    widget->setGeometry(screen.left, screen.top, width + 2 * nOffset, rect.Height());
    widget->show();
    Invalidate();
    SetCapture();
}

void CGridTipWnd::Hide()
{
    if (!GetWidget())
        return;
    if (GetCapture() == this)
        ReleaseCapture();
    GetWidget()->hide();
}

void CGridTipWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, GetSysColor(COLOR_INFOBK));
    if (!m_pGrid)
        return;
    CFont font;
    font.CreateFontIndirect(&m_pGrid->GetGridFont());
    CFont* old = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_INFOTEXT));
    CRect text = client;
    dc.DrawText(m_strText, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc.SelectObject(old);
    // The border
    CGdiObject* oldPen = dc.SelectStockObject(BLACK_PEN);
    CGdiObject* oldBrush = dc.SelectStockObject(HOLLOW_BRUSH);
    dc.Rectangle(client);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

void CGridTipWnd::PassOn(UINT msg, UINT nFlags, CPoint point)
{
    Hide();
    if (!m_pGrid)
        return;
    CPoint screen = point;
    ClientToScreen(&screen);
    QWidget* under = QApplication::widgetAt(QPoint(screen.x, screen.y));
    CWnd* target = under ? NPlat::WndOf(under) : nullptr;
    if (!target || target == this || !target->GetSafeHwnd())
        target = m_pGrid;
    CPoint client = screen;
    target->ScreenToClient(&client);
    // A button goes down there at once, before its release can arrive; a move may wait.
    if (msg == WM_MOUSEMOVE)
        target->PostMessage(msg, nFlags, MAKELPARAM(client.x, client.y));
    else
        target->SendMessage(msg, nFlags, MAKELPARAM(client.x, client.y));
}

void CGridTipWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!ProgramHasFocus())
        Hide();
    else if (!m_hover.PtInRect(point))
        PassOn(WM_MOUSEMOVE, nFlags, point);
}

LRESULT CGridTipWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        PassOn(msg, static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        Hide();
        if (m_pGrid)
            m_pGrid->PostMessage(msg, wParam, lParam);
        return 0;
    default:
        return CWnd::WindowProc(msg, wParam, lParam);
    }
}
