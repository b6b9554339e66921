/*
 * Wraps a Qt widget in a Win32-style window object. Messages go through WindowProc, then
 * DefWindowProc, to overridable handlers such as OnClose, OnPaint and OnSize. Create makes a
 * CWndWidget host that turns Qt close, resize and paint events, and its own lazily made scroll
 * bars, into WM_CLOSE, OnSize, WM_PAINT and WM_HSCROLL/WM_VSCROLL for its owner. A widget finds
 * its CWnd through a property that BindWidget sets and Detach clears. Scroll state lives in the
 * host's SCROLLINFO per bar, and SetScrollInfo derives the Qt bar's range and visibility from it.
 * DestroyWindow runs OnDestroy, detaches, deletes an owned widget and then calls PostNcDestroy.
 */
#include "platform/ui/wnd.h"

#include "platform/base/ddx.h"
#include "platform/base/exceptions.h"
#include "platform/base/msgbox.h"
#include "platform/ui/dlgres.h"
#include "platform/ui/menu.h"
#include "platform/ui/paintdc.h"
#include "platform/ui/winapp.h"
#include "platform/ui/wnd_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace
{
// Property holding the bound CWnd pointer: set by BindWidget, read by FromWidget, cleared by
// Detach. Attach and SubclassWindow refuse a widget that already carries one.
const char* const kOwnerProperty = "tvxCWnd";
}

CWndWidget::CWndWidget(CWnd* owner, QWidget* parent) : QWidget(parent), m_pOwner(owner)
{
}

void CWndWidget::closeEvent(QCloseEvent* event)
{
    // The window decides: OnClose destroys it or keeps it.
    event->ignore();
    // A host without an owner drops the close request, so the widget stays open.
    if (m_pOwner)
        m_pOwner->SendMessage(WM_CLOSE);
}

void CWndWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Bars are placed before OnSize, so the reported size already leaves out any visible bar.
    LayoutScrollBars();
    if (m_pOwner)
    {
        const QRect client = ClientRect();
        // OnSize gets the client size, not the widget size: a 400x300 host with a visible vertical
        // bar whose hint is 16 wide reports 384x300.
        m_pOwner->OnSize(0, client.width(), client.height());
    }
}

void CWndWidget::paintEvent(QPaintEvent* event)
{
    if (!m_pOwner)
        return;
    // The event is kept only while the WM_PAINT handler runs and is reset right after it.
    m_pPaintEvent = event;
    m_pOwner->SendMessage(WM_PAINT);
    m_pPaintEvent = nullptr;
    // The corner between two scroll bars belongs to neither bar nor the client area.
    if (m_bars[0] && m_bars[1] && m_bars[0]->isVisibleTo(this) && m_bars[1]->isVisibleTo(this))
    {
        const QRect client = ClientRect();
        // The corner starts one past the client's right and bottom edges, and its size is what the
        // bars take: 400-384 = 16 wide.
        const QRect corner(client.right() + 1, client.bottom() + 1, width() - client.width(),
                           height() - client.height());
        if (event->region().intersects(corner))
            QPainter(this).fillRect(corner, palette().color(QPalette::Button));
    }
}

// A nonzero nBar means the vertical bar (slot 1), zero the horizontal one (slot 0). A bar is made
// on first request, hidden with an empty range until SetScrollInfo shows it.
QScrollBar* CWndWidget::ScrollBar(int nBar)
{
    QScrollBar*& bar = m_bars[nBar ? 1 : 0];
    if (!bar)
    {
        bar = new QScrollBar(nBar ? Qt::Vertical : Qt::Horizontal, this);
        bar->setRange(0, 0);
        bar->hide();
        // The thumb follows a drag, but the position is the window's: it sets it or not.
        bar->setTracking(false);
        bar->installEventFilter(this);
        QScrollBar* const self = bar;
        // Maps each user action to an SB_ code. Any other action, such as SliderNoAction, returns
        // without a message.
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, self, nBar](int action) {
            int code = -1;
            switch (action)
            {
            case QAbstractSlider::SliderSingleStepSub:
                code = SB_LINEUP;
                break;
            case QAbstractSlider::SliderSingleStepAdd:
                code = SB_LINEDOWN;
                break;
            case QAbstractSlider::SliderPageStepSub:
                code = SB_PAGEUP;
                break;
            case QAbstractSlider::SliderPageStepAdd:
                code = SB_PAGEDOWN;
                break;
            case QAbstractSlider::SliderToMinimum:
                code = SB_TOP;
                break;
            case QAbstractSlider::SliderToMaximum:
                code = SB_BOTTOM;
                break;
            case QAbstractSlider::SliderMove:
                code = SB_THUMBPOSITION;
                break;
            default:
                return;
            }
            // The bar's own move is undone and reported.
            const int track = self->sliderPosition();
            // The track position is read before the reset, which overwrites sliderPosition. The
            // thumb only stays moved if the handler sets the value, for example through
            // SetScrollPos.
            self->setSliderPosition(self->value());
            SendScroll(nBar, code, track);
        });
        // With tracking off, a drag reports every thumb position as SB_THUMBTRACK without changing
        // the bar's value.
        connect(bar, &QAbstractSlider::sliderMoved, this,
                [this, nBar](int pos) { SendScroll(nBar, SB_THUMBTRACK, pos); });
        connect(bar, &QAbstractSlider::sliderReleased, this, [this, self, nBar]() {
            SendScroll(nBar, SB_THUMBPOSITION, self->sliderPosition());
            // The handler may have changed the host's bars, so this bar is reset and SB_ENDSCROLL
            // sent only while it is still the one held.
            if (m_bars[nBar ? 1 : 0] != self)
                return;
            self->setSliderPosition(self->value());
            SendScroll(nBar, SB_ENDSCROLL, 0);
        });
    }
    return bar;
}

void CWndWidget::SendScroll(int nBar, int nCode, int nPos)
{
    // The code goes in the low word and the position in the high word, 16 bits each: SB_LINEDOWN
    // at position 5 gives MAKEWPARAM(SB_LINEDOWN, 5). The full position is available from
    // GetScrollInfo's nTrackPos.
    if (m_pOwner)
        m_pOwner->SendMessage(nBar ? WM_VSCROLL : WM_HSCROLL,
                              MAKEWPARAM(static_cast<WORD>(nCode), static_cast<WORD>(nPos)), 0);
}

bool CWndWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Only the host's own two bars are filtered here; every other object goes to the base filter.
    if (watched != m_bars[0] && watched != m_bars[1])
        return QWidget::eventFilter(watched, event);
    // The wheel turns over a bar reach the window like any other.
    if (event->type() == QEvent::Wheel)
        return CWndInput::Instance().eventFilter(this, event);
    // A click on an arrow or the trough ends with SB_ENDSCROLL (a drag of the thumb ends above).
    if (event->type() == QEvent::MouseButtonRelease && !static_cast<QScrollBar*>(watched)->isSliderDown() && m_pOwner)
        m_pOwner->PostMessage(watched == m_bars[1] ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    // Returning false lets the bar handle the release itself as well.
    return false;
}

QRect CWndWidget::ClientRect() const
{
    QRect r = rect();
    // isVisibleTo(this) rather than isVisible, so the client rect is right even while the host
    // itself is hidden.
    if (m_bars[1] && m_bars[1]->isVisibleTo(this))
        r.setRight(r.right() - m_bars[1]->sizeHint().width());
    if (m_bars[0] && m_bars[0]->isVisibleTo(this))
        r.setBottom(r.bottom() - m_bars[0]->sizeHint().height());
    return r;
}

void CWndWidget::LayoutScrollBars()
{
    const QRect client = ClientRect();
    if (m_bars[1])
        m_bars[1]->setGeometry(client.right() + 1, 0, width() - client.width(), client.height());
    if (m_bars[0])
        m_bars[0]->setGeometry(0, client.bottom() + 1, client.width(), height() - client.height());
}

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // The qualified call runs this class's DestroyWindow. Then the shared flag tells any
    // WindowProc still on the stack that the object is gone.
    CWnd::DestroyWindow();
    *m_pAlive = false;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The handler may destroy the window and delete this object.
    const std::shared_ptr<bool> alive = m_pAlive;
    // The outer message is saved so that nested SendMessage calls restore m_current for the
    // caller.
    const SCurrentMsg outer = m_current;
    m_current = {msg, wParam, lParam};
    ++m_nMsgDepth;
    // m_nTyping is above zero while an EN_CHANGE or CBN_EDITCHANGE from a control is being
    // dispatched. UpdateData uses it to mark a save as happening while typing.
    const bool bTyping =
        msg == WM_COMMAND && lParam != 0 && (HIWORD(wParam) == EN_CHANGE || HIWORD(wParam) == CBN_EDITCHANGE);
    if (bTyping)
        ++m_nTyping;
    LRESULT result = 0;
    // Input handling gets the first chance; only a message it does not consume reaches the message
    // map.
    if (!DispatchInput(msg, wParam, lParam, result))
        result = CMsgTarget::WindowProc(msg, wParam, lParam);
    // When the handler deleted this object, the destructor cleared the flag, and no member is
    // touched.
    if (*alive)
    {
        --m_nMsgDepth;
        m_current = outer;
        if (bTyping)
            --m_nTyping;
    }
    return result;
}

QWidget* CWnd::CreateWidget(QWidget* parent)
{
    // Create takes its host widget from here, with this object as owner.
    return new CWndWidget(this, parent);
}

// owned decides whether DestroyWindow deletes the widget; routed hands its input to CWndInput
// until Detach.
void CWnd::BindWidget(QWidget* widget, bool owned, bool routed)
{
    m_pWidget = widget;
    m_bOwnsWidget = owned;
    m_bRouted = routed;
    widget->setProperty(kOwnerProperty, QVariant::fromValue(static_cast<void*>(this)));
    // The ID is written only when nonzero, so an ID already on the widget survives.
    if (m_nID)
        NPlat::SetControlId(widget, m_nID);
    RegisterHandle();
    if (routed)
        CWndInput::Route(widget);
}

BOOL CWnd::Create(const char*, const char* lpszWindowName, DWORD, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // Fails when a widget is already bound. The class name and style arguments are ignored.
    if (m_pWidget)
        return FALSE;
    QWidget* parent = pParentWnd ? pParentWnd->GetWidget() : nullptr;
    QWidget* widget = CreateWidget(parent);
    m_pParent = pParentWnd;
    m_nID = static_cast<int>(nID);
    BindWidget(widget, true, true);
    const CRect r(rect);
    // An empty rect keeps Qt's default geometry.
    if (!r.IsRectEmpty())
        widget->setGeometry(r.left, r.top, r.Width(), r.Height());
    if (lpszWindowName)
        widget->setWindowTitle(QString::fromUtf8(lpszWindowName));
    // If OnCreate returns -1, the window is destroyed, including PostNcDestroy, and Create fails.
    if (OnCreate() == -1)
    {
        DestroyWindow();
        return FALSE;
    }
    // Only child widgets are shown here; a top-level window stays hidden until ShowWindow.
    if (parent)
        widget->show();
    return TRUE;
}

BOOL CWnd::Attach(QWidget* widget)
{
    // Attach binds without ownership and without input routing.
    if (!widget || m_pWidget || FromWidget(widget))
        return FALSE;
    BindWidget(widget, false, false);
    return TRUE;
}

BOOL CWnd::SubclassWindow(QWidget* widget)
{
    if (!widget || m_pWidget || FromWidget(widget))
        return FALSE;
    // With no ID set, the ID already on the widget is adopted.
    if (!m_nID)
        m_nID = NPlat::GetControlId(widget);
    BindWidget(widget, false, true);
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    return TakeDlgItem(nID, pParent, true);
}

BOOL CWnd::AttachDlgItem(UINT nID, CWnd* pParent)
{
    return TakeDlgItem(nID, pParent, false);
}

BOOL CWnd::TakeDlgItem(UINT nID, CWnd* pParent, bool routed)
{
    if (!pParent || m_pWidget)
        return FALSE;
    CWnd* item = pParent->GetDlgItem(static_cast<int>(nID));
    QWidget* widget = item ? item->GetWidget() : nullptr;
    // A wrapper made by GetDlgItem gives the control up; a window of its own keeps it.
    if (!widget || item == this || item->m_pParent != pParent || item->m_bOwnsWidget || item->m_bRouted ||
        pParent->m_ctrlWrappers.find(widget) == pParent->m_ctrlWrappers.end())
        return FALSE;
    // The parent's entry is removed before BindWidget, so the new binding is the last one set on
    // the widget.
    pParent->m_ctrlWrappers.erase(widget);
    m_pParent = pParent;
    m_nID = static_cast<int>(nID);
    BindWidget(widget, false, routed);
    return TRUE;
}

QWidget* CWnd::Detach()
{
    // Detach hands the widget back without deleting it, clearing the owner property, routing and
    // ownership.
    QWidget* widget = m_pWidget.data();
    if (widget)
    {
        widget->setProperty(kOwnerProperty, QVariant());
        if (m_bRouted)
            CWndInput::Unroute(widget);
    }
    m_bRouted = false;
    m_pWidget = nullptr;
    m_bOwnsWidget = false;
    UnregisterHandle();
    return widget;
}

BOOL CWnd::DestroyWindow()
{
    // With nothing bound, a repeated call returns FALSE and neither OnDestroy nor PostNcDestroy
    // runs again.
    if (!m_pWidget && !m_hWnd)
        return FALSE;
    if (m_pWidget)
        OnDestroy();
    m_ctrlWrappers.clear();
    m_pMenu = nullptr; // its widget goes with the window's
    CWndInput::Forget(this);
    // The widget and its ownership are read before Detach resets both.
    QWidget* widget = m_pWidget.data();
    const bool owned = m_bOwnsWidget;
    Detach();
    if (widget && owned)
    {
        if (auto* host = dynamic_cast<CWndWidget*>(widget))
            host->Release();
        delete widget;
    }
    // PostNcDestroy runs last, after the widget is gone.
    PostNcDestroy();
    return TRUE;
}

CWnd* CWnd::FromWidget(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    // A widget never bound, or detached since, has an empty property and yields null.
    return static_cast<CWnd*>(widget->property(kOwnerProperty).value<void*>());
}

void CWnd::SetWindowText(const char* text)
{
    if (m_pWidget)
        NPlat::SetWidgetText(m_pWidget, text);
}

void CWnd::GetWindowText(CString& text) const
{
    text = GetWindowText();
}

CString CWnd::GetWindowText() const
{
    return m_pWidget ? NPlat::GetWidgetText(m_pWidget) : CString();
}

int CWnd::GetWindowTextLength() const
{
    return GetWindowText().GetLength();
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    if (!m_pWidget)
        return FALSE;
    // As in Win32, the result is TRUE when the window was disabled before the call.
    const BOOL wasDisabled = m_pWidget->isEnabled() ? FALSE : TRUE;
    m_pWidget->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_pWidget && m_pWidget->isEnabled() ? TRUE : FALSE;
}

namespace
{
// Keeps a window inside its screen once the window manager has put its frame around it: a frame
// that takes more room than the screen has (where the frame of the program's other windows did
// not tell it, a maximised main window has none at its sides) makes the window smaller by as
// much, not below its smallest size, and moves it in. It goes after the first frame it saw.
class CKeepOnScreen : public QObject
{
  public:
    explicit CKeepOnScreen(QWidget* widget) : QObject(widget), m_widget(widget)
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // A zero-delay timer runs Keep after the event loop has processed the event, by which time
        // the window manager may have added the frame.
        if (watched == m_widget && (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize))
            QTimer::singleShot(0, this, [this] { Keep(); });
        return false;
    }

  private:
    void Keep()
    {
        const QRect frame = m_widget->frameGeometry();
        const QScreen* screen = m_widget->screen();
        // A frame equal to the geometry means no frame yet; the filter stays and waits for the
        // next event.
        if (!m_widget->isVisible() || frame == m_widget->geometry() || !screen)
            return;
        const QRect room = screen->availableGeometry();
        // With a 1920x1040 room and a 1930x1080 frame, over is 10x40, and the widget shrinks by
        // that but not below its minimum sizes.
        const QSize over(std::max(0, frame.width() - room.width()), std::max(0, frame.height() - room.height()));
        const QSize size =
            (m_widget->size() - over).expandedTo(m_widget->minimumSizeHint()).expandedTo(m_widget->minimumSize());
        if (size != m_widget->size())
            m_widget->resize(size);
        const QSize outer = size + (frame.size() - m_widget->geometry().size());
        // The frame's corner is clamped so that the frame of the new size fits. When it is larger
        // than the room, the room's top-left wins.
        const QPoint at(std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())),
                        std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
        if (at != frame.topLeft())
            m_widget->move(at);
        // After the first real frame the filter removes itself, so later moves by the user are
        // left alone.
        m_widget->removeEventFilter(this);
        deleteLater();
    }

    QWidget* m_widget;
};
} // namespace

QSize CWnd::ScreenRoom(const QWidget* widget)
{
    // Without a screen there is no bound, so the maximum widget size is returned.
    const QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    // Before any window is found, the guess is a frame of just the style's title bar height at the
    // top.
    QMargins frame(0, widget->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, widget), 0, 0);
    for (const QWidget* top : QApplication::topLevelWidgets())
    {
        if (top == widget || !top->isVisible() || top->isMinimized())
            continue;
        const QRect outer = top->frameGeometry(), inner = top->geometry();
        if (outer == inner)
            continue;
        // The first visible, unminimised other top-level window with a real frame supplies all
        // four margins. Room 1920x1040 with margins 1,30,1,1 gives 1918x1009.
        frame = {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                 outer.bottom() - inner.bottom()};
        break;
    }
    return screen->availableGeometry().size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

void CWnd::SizeToContents()
{
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    // Laid out first; Qt's own adjustment would keep a window to two thirds of the screen, and
    // a window's lists may be made smaller than they ask to be. A window opens with its frame no
    // larger than its screen, unless its smallest size is larger.
    widget->adjustSize();
    QSize size = widget->sizeHint();
    // An invalid size hint leaves the size unchanged.
    if (!size.isValid())
        return;
    size = size.boundedTo(ScreenRoom(widget));
    widget->resize(size.expandedTo(widget->minimumSizeHint()).expandedTo(widget->minimumSize()));
    // The property lets repeated calls attach only one CKeepOnScreen to a window.
    if (widget->isWindow() && !widget->property("tvxKeepOnScreen").toBool())
    {
        widget->setProperty("tvxKeepOnScreen", true);
        new CKeepOnScreen(widget);
    }
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    if (!m_pWidget)
        return FALSE;
    // Returns the visibility before the call. Codes not listed, such as SW_SHOW, just show the
    // widget.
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
    // A host reports its area without the bars; another widget reports its whole size, and no
    // widget an empty rect. The origin is always 0,0.
    if (auto* host = dynamic_cast<CWndWidget*>(m_pWidget.data()))
    {
        const QRect client = host->ClientRect();
        *rect = CRect(0, 0, client.width(), client.height());
    }
    else
        *rect = m_pWidget ? CRect(0, 0, m_pWidget->width(), m_pWidget->height()) : CRect();
}

void CWnd::Invalidate(BOOL)
{
    // The erase flag is ignored; update schedules a repaint of the whole widget.
    if (m_pWidget)
        m_pWidget->update();
}

void CWnd::InvalidateRect(const RECT* rect, BOOL bErase)
{
    // A null rect repaints everything, while an empty rect repaints nothing.
    if (!rect)
    {
        Invalidate(bErase);
        return;
    }
    const CRect r(*rect);
    if (m_pWidget && !r.IsRectEmpty())
        m_pWidget->update(r.left, r.top, r.Width(), r.Height());
}

void CWnd::UpdateWindow()
{
    // Pending update requests of the top-level window are delivered now, so the paint happens
    // before the return.
    if (m_pWidget && m_pWidget->isVisible())
        QCoreApplication::sendPostedEvents(m_pWidget->window(), QEvent::UpdateRequest);
}

void CWnd::ScrollWindow(int xAmount, int yAmount, const RECT* lpRect)
{
    if (!m_pWidget || (xAmount == 0 && yAmount == 0))
        return;
    CRect area;
    if (lpRect)
        area = CRect(*lpRect);
    else
        GetClientRect(&area);
    if (area.IsRectEmpty())
        return;
    m_pWidget->scroll(xAmount, yAmount, QRect(area.left, area.top, area.Width(), area.Height()));
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    // The font goes through messages, so a window's own WindowProc can handle it; DefWindowProc
    // keeps it in m_pFont.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont), bRedraw);
}

CFont* CWnd::GetFont()
{
    return reinterpret_cast<CFont*>(SendMessage(WM_GETFONT));
}

BOOL CWnd::SetScrollInfo(int nBar, const SCROLLINFO* pInfo, BOOL)
{
    auto* host = dynamic_cast<CWndWidget*>(m_pWidget.data());
    if (!host || !pInfo || (nBar != SB_HORZ && nBar != SB_VERT))
        return FALSE;
    SCROLLINFO& info = host->Info(nBar);
    if (pInfo->fMask & SIF_RANGE)
    {
        info.nMin = pInfo->nMin;
        // A max below min is raised to min.
        info.nMax = std::max(pInfo->nMin, pInfo->nMax);
    }
    if (pInfo->fMask & SIF_PAGE)
        info.nPage = pInfo->nPage;
    // As in Win32 the position runs up to max - page + 1.
    const int span = info.nMax - info.nMin + 1;
    const int page = std::min<int>(static_cast<int>(info.nPage), span);
    const int top = info.nPage ? std::max(info.nMin, info.nMax - page + 1) : info.nMax;
    if (pInfo->fMask & SIF_POS)
        info.nPos = pInfo->nPos;
    // The position is clamped on every call, including calls that change only the range or page.
    info.nPos = std::clamp(info.nPos, info.nMin, top);

    QScrollBar* bar = host->ScrollBar(nBar);
    const bool wasVisible = bar->isVisibleTo(host);
    {
        // Signals are blocked so that setting range and value sends no scroll messages back to the
        // window.
        const QSignalBlocker block(bar);
        bar->setRange(info.nMin, top);
        bar->setPageStep(std::max(1, page));
        bar->setValue(info.nPos);
    }
    // A bar shows only for a nonempty range with a page smaller than the span: page 100 over span
    // 100 hides it.
    const bool visible = info.nMax > info.nMin && (info.nPage == 0 || static_cast<int>(info.nPage) < span);
    if (visible != wasVisible)
    {
        bar->setVisible(visible);
        host->LayoutScrollBars();
        const QRect client = host->ClientRect();
        // A bar that appeared or vanished changes the client area, so OnSize is called directly
        // with the new size.
        OnSize(0, client.width(), client.height());
    }
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int nBar, SCROLLINFO* pInfo, UINT nMask) const
{
    auto* host = dynamic_cast<CWndWidget*>(m_pWidget.data());
    if (!pInfo)
        return FALSE;
    const QScrollBar* bar = host ? host->FindScrollBar(nBar) : nullptr;
    // Before the first SetScrollInfo there is no bar: the info is zeroed and the call fails.
    if (!bar)
    {
        *pInfo = SCROLLINFO{};
        pInfo->fMask = nMask;
        return FALSE;
    }
    *pInfo = host->Info(nBar);
    pInfo->fMask = nMask;
    // nTrackPos is the thumb's live position, which during a drag differs from nPos.
    pInfo->nTrackPos = bar->sliderPosition();
    return TRUE;
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
    SCROLLINFO si;
    // Only the range is set; page and position stay, and the position is clamped again.
    si.fMask = SIF_RANGE;
    si.nMin = nMinPos;
    si.nMax = nMaxPos;
    SetScrollInfo(nBar, &si, bRedraw);
}

void CWnd::GetScrollRange(int nBar, int* pMinPos, int* pMaxPos) const
{
    SCROLLINFO si;
    GetScrollInfo(nBar, &si, SIF_RANGE);
    if (pMinPos)
        *pMinPos = si.nMin;
    if (pMaxPos)
        *pMaxPos = si.nMax;
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw)
{
    // The old position is read before the change.
    const int old = GetScrollPos(nBar);
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = nPos;
    SetScrollInfo(nBar, &si, bRedraw);
    return old;
}

int CWnd::GetScrollPos(int nBar) const
{
    SCROLLINFO si;
    GetScrollInfo(nBar, &si, SIF_POS);
    // Without a bar this gives 0, from the zeroed info.
    return si.nPos;
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    // A save made during a typing notification is marked as such for the exchange routines.
    dx.m_bWhileTyping = bSaveAndValidate && m_nTyping > 0;
    try
    {
        DoDataExchange(&dx);
    }
    catch (const CUserException&)
    {
        // A CUserException from validation gives FALSE; any other exception passes to the caller.
        return FALSE;
    }
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*)
{
}

int CWnd::MessageBox(const char* text, const char* caption, UINT nType)
{
    // The window's handle becomes the owner of the box.
    return NPlat::MessageBox(m_hWnd, text, caption, nType);
}

BOOL CWnd::SetMenu(CMenu* pMenu)
{
    QWidget* widget = m_pWidget.data();
    if (!widget)
        return FALSE;
    QMenuBar* bar = pMenu ? pMenu->GetMenuBar() : nullptr;
    // A menu without a menu bar is refused, and the current menu stays.
    if (pMenu && !bar)
        return FALSE;
    if (m_pMenu && m_pMenu != pMenu)
    {
        // The old bar is hidden and unparented so that it is not deleted with this window, and its
        // owner is cleared.
        if (QMenuBar* old = m_pMenu->GetMenuBar())
        {
            old->hide();
            old->setParent(nullptr);
        }
        m_pMenu->SetOwner(nullptr);
    }
    m_pMenu = pMenu;
    if (!bar)
    {
        // A null menu removes the main window's menu bar.
        if (auto* main = qobject_cast<QMainWindow*>(widget))
            main->setMenuBar(nullptr);
        return TRUE;
    }
    pMenu->SetOwner(this);
    // The bar goes into the main window's slot, else the layout's menu bar slot, else it is placed
    // at the top, sized to the widget's current width.
    if (auto* main = qobject_cast<QMainWindow*>(widget))
        main->setMenuBar(bar);
    else if (QLayout* layout = widget->layout())
        layout->setMenuBar(bar);
    else
    {
        bar->setParent(widget);
        bar->move(0, 0);
        bar->resize(widget->width(), bar->sizeHint().height());
    }
    bar->show();
    return TRUE;
}

void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL)
{
}

void CWnd::OnMenuSelect(UINT, UINT, HMENU)
{
}

void CWnd::OnClose()
{
    DestroyWindow();
}

void CWnd::OnSize(UINT, int, int)
{
}

void CWnd::OnPaint()
{
    // Validates the area, as the default handling does.
    CPaintDC dc(this);
}

int CWnd::OnCreate()
{
    return 0;
}

void CWnd::OnDestroy()
{
}

void CWnd::PostNcDestroy()
{
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Text messages and the input defaults come first, then the window messages below, then the
    // base class.
    if (LRESULT result = 0; HandleTextMessage(msg, wParam, lParam, result) || DefInput(msg, wParam, lParam, result))
        return result;
    switch (msg)
    {
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_SETFONT:
        m_pFont = reinterpret_cast<CFont*>(wParam);
        // A nonzero lParam asks for a redraw with the new font.
        if (lParam)
            Invalidate();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_pFont);
    case WM_INITMENUPOPUP:
        // The low word of lParam is the popup's index, the high word the system-menu flag.
        OnInitMenuPopup(reinterpret_cast<CMenu*>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)),
                        HIWORD(static_cast<DWORD_PTR>(lParam)));
        return 0;
    case WM_MENUSELECT:
        OnMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
        return 0;
    default:
        break;
    }
    return CMsgTarget::DefWindowProc(msg, wParam, lParam);
}

CWnd* AfxGetMainWnd()
{
    CWinApp* app = AfxGetApp();
    // Null while there is no application object.
    return app ? app->m_pMainWnd : nullptr;
}
