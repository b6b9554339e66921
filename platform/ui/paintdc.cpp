/*
 * Opens a QPainter on the window's widget only while that widget is handling a paint event,
 * clipped to the event's region within the client rect, and reports that clip box as rcPaint.
 */
#include "platform/ui/paintdc.h"

#include "platform/ui/wnd.h"
#include "platform/ui/wnd_widget.h"

#include <QPaintEvent>
#include <QPainter>

std::unique_ptr<QPainter> CPaintDC::Begin(CWnd* pWnd)
{
    auto* widget = pWnd ? dynamic_cast<CWndWidget*>(pWnd->GetWidget()) : nullptr;
    if (!widget || !widget->CurrentPaintEvent())
        return nullptr;
    auto painter = std::make_unique<QPainter>(widget);
    if (painter->isActive())
        painter->setClipRegion(widget->CurrentPaintEvent()->region().intersected(widget->ClientRect()));
    return painter;
}

CPaintDC::CPaintDC(CWnd* pWnd) : CDC(Begin(pWnd))
{
    CRect box;
    GetClipBox(&box);
    m_ps.rcPaint = box;
}
