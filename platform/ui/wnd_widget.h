// The widget behind a CWnd made by Create: forwards Qt's events to the window and holds its
// scroll bars. CWndInput turns the input events of a routed widget into window messages.
#pragma once

#include "platform/ui/wnd.h"

#include <QCloseEvent>
#include <QPointer>
#include <QWidget>

class CWnd;
class QEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QScrollBar;
class QWheelEvent;

// A top-level Qt window of a CWnd (a dialog, a frame): its close box asks the window with
// WM_CLOSE, which closes it or keeps it. Release cuts the link when the window object goes first.
template <class TWidget> class CWndHost : public TWidget
{
  public:
    CWndHost(CWnd* owner, QWidget* parent) : TWidget(parent), m_pOwner(owner)
    {
    }
    void Release()
    {
        m_pOwner = nullptr;
    }
    CWnd* Owner() const
    {
        return m_pOwner;
    }

  protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        if (m_pOwner)
            m_pOwner->SendMessage(WM_CLOSE);
    }

  private:
    CWnd* m_pOwner;
};

class CWndInput : public QObject
{
  public:
    // The one filter, installed on every routed widget.
    static CWndInput& Instance();
    static void Route(QWidget* widget);
    static void Unroute(QWidget* widget);
    // The window that holds the capture, if it still lives.
    static CWnd* Capture();
    static CWnd* SetCapture(CWnd* pWnd);
    // Drops what the layer holds for a dying window (the capture, without a message).
    static void Forget(const CWnd* pWnd);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    CWndInput();
    // Sends the message; true when the window's handler asked for the default handling.
    // Sets bAlive false when the window or its widget died in the handler.
    bool Dispatch(CWnd* pWnd, UINT msg, WPARAM wParam, LPARAM lParam, bool& bAlive, LRESULT* pResult = nullptr);
    // Lets the widget handle the event itself, without passing it to its parent.
    static bool RunDefault(QWidget* widget, QEvent* event);
    bool OnKey(CWnd* pWnd, QWidget* widget, QKeyEvent* event);
    bool OnMouse(CWnd* pWnd, QWidget* widget, QMouseEvent* event);
    bool OnWheel(CWnd* pWnd, QWidget* widget, QWheelEvent* event);
    bool OnFocus(CWnd* pWnd, QWidget* widget, QEvent* event);
    bool OnContextMenu(CWnd* pWnd, QWidget* widget, QEvent* event);
    void SetCursorOf(CWnd* pWnd, QWidget* widget, UINT mouseMsg);
    // Sends the message to the window and every routed window inside it.
    void Broadcast(QWidget* window, UINT msg);

    QPointer<QWidget> m_lastFocus;
};

class CWndWidget : public QWidget
{
  public:
    CWndWidget(CWnd* owner, QWidget* parent);
    void Release()
    {
        m_pOwner = nullptr;
    }
    // The paint event being handled, else null.
    const QPaintEvent* CurrentPaintEvent() const
    {
        return m_pPaintEvent;
    }
    // The bar (SB_HORZ or SB_VERT), made on first use.
    QScrollBar* ScrollBar(int nBar);
    QScrollBar* FindScrollBar(int nBar) const
    {
        return m_bars[nBar ? 1 : 0];
    }
    // The range, page and position of a bar as the window set them.
    SCROLLINFO& Info(int nBar)
    {
        return m_info[nBar ? 1 : 0];
    }
    // The widget less the visible scroll bars.
    QRect ClientRect() const;
    void LayoutScrollBars();
    // Sends the bar's scroll message to the window.
    void SendScroll(int nBar, int nCode, int nPos);
    // The size the window asks a layout for; a negative width or height: QWidget's.
    void SetSizeHint(const QSize& size)
    {
        m_sizeHint = size;
        updateGeometry();
    }
    QSize sizeHint() const override
    {
        const QSize own = QWidget::sizeHint();
        return {m_sizeHint.width() >= 0 ? m_sizeHint.width() : own.width(),
                m_sizeHint.height() >= 0 ? m_sizeHint.height() : own.height()};
    }

    bool eventFilter(QObject* watched, QEvent* event) override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    CWnd* m_pOwner;
    const QPaintEvent* m_pPaintEvent = nullptr;
    QScrollBar* m_bars[2] = {nullptr, nullptr};
    SCROLLINFO m_info[2];
    QSize m_sizeHint{-1, -1};
};
