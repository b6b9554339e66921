// The widget behind a CWnd made by Create: forwards Qt's events to the window and holds its
// scroll bars.
#pragma once

#include "platform/ui/wnd.h"

#include <QWidget>

class CWnd;
class QPaintEvent;
class QScrollBar;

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

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    CWnd* m_pOwner;
    const QPaintEvent* m_pPaintEvent = nullptr;
    QScrollBar* m_bars[2] = {nullptr, nullptr};
    SCROLLINFO m_info[2];
};
