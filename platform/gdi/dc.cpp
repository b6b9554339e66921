#include "platform/gdi/dc.h"

#include <QPaintDevice>
#include <QPainter>

#include <cstdlib>

CDC::CDC()
{
    Init();
}

CDC::CDC(QPaintDevice* device)
{
    if (device)
    {
        m_ownPainter = std::make_unique<QPainter>(device);
        m_painter = m_ownPainter->isActive() ? m_ownPainter.get() : nullptr;
    }
    Init();
}

CDC::CDC(QPainter* painter) : m_painter(painter && painter->isActive() ? painter : nullptr)
{
    Init();
}

CDC::CDC(std::unique_ptr<QPainter> painter) : m_ownPainter(std::move(painter))
{
    m_painter = m_ownPainter && m_ownPainter->isActive() ? m_ownPainter.get() : nullptr;
    Init();
}

CDC::CDC(const CTextMeasure* measure) : m_measure(measure)
{
    Init();
}

CDC::~CDC() = default;

void CDC::Init()
{
    if (!m_measure)
        m_measure = &CTextMeasure::FontMetrics();
    const LOGFONT lf = NPlat::MessageLogFont();
    m_defaultFont.CreateFontIndirect(&lf);
    m_pFont = &m_defaultFont;
    m_pPen = static_cast<CPen*>(StockObject(BLACK_PEN));
    m_pBrush = static_cast<CBrush*>(StockObject(WHITE_BRUSH));
    if (m_painter)
    {
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setBackgroundMode(Qt::TransparentMode);
    }
}

namespace
{
// Selects a created object in place of the current one; answers the one selected before.
template <class T> T* Select(T*& current, T* object)
{
    T* old = current;
    if (object && object->IsCreated())
        current = object;
    return old;
}
} // namespace

CFont* CDC::SelectObject(CFont* pFont)
{
    return Select(m_pFont, pFont);
}

CPen* CDC::SelectObject(CPen* pPen)
{
    return Select(m_pPen, pPen);
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return Select(m_pBrush, pBrush);
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    if (!pObject)
        return nullptr;
    switch (pObject->Kind())
    {
    case CGdiObject::eFont:
        return SelectObject(static_cast<CFont*>(pObject));
    case CGdiObject::ePen:
        return SelectObject(static_cast<CPen*>(pObject));
    case CGdiObject::eBrush:
        return SelectObject(static_cast<CBrush*>(pObject));
    }
    return nullptr;
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    CGdiObject* stock = StockObject(nIndex);
    return stock ? SelectObject(stock) : nullptr;
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    const COLORREF old = m_textColor;
    m_textColor = color;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    const COLORREF old = m_bkColor;
    m_bkColor = color;
    return old;
}

int CDC::SetBkMode(int nMode)
{
    const int old = m_bkMode;
    if (nMode == TRANSPARENT || nMode == OPAQUE)
        m_bkMode = nMode;
    return old;
}

int CDC::GetClipBox(RECT* rect) const
{
    CRect box;
    if (m_painter && m_painter->device())
    {
        const QPaintDevice* dev = m_painter->device();
        QRect r(0, 0, dev->width(), dev->height());
        if (m_painter->hasClipping())
            r = r.intersected(m_painter->clipBoundingRect().toAlignedRect());
        if (!r.isEmpty())
            box = CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    }
    if (rect)
        *rect = box;
    return box.IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}

void CDC::FillPixels(int l, int t, int r, int b, COLORREF color)
{
    if (m_painter && r > l && b > t)
        m_painter->fillRect(QRect(l, t, r - l, b - t), NPlat::ToQColor(color));
}

void CDC::FillSolidRect(const RECT& rect, COLORREF color)
{
    FillPixels(rect.left, rect.top, rect.right, rect.bottom, color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    FillPixels(x, y, x + cx, y + cy, color);
}

void CDC::FillRect(const RECT& rect, CBrush* pBrush)
{
    if (pBrush && !pBrush->IsHollow())
        FillSolidRect(rect, pBrush->Color());
}

void CDC::Hline(int x0, int x1, int y, COLORREF color)
{
    FillPixels(std::min(x0, x1), y, std::max(x0, x1) + 1, y + 1, color);
}

void CDC::Vline(int x, int y0, int y1, COLORREF color)
{
    FillPixels(x, std::min(y0, y1), x + 1, std::max(y0, y1) + 1, color);
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    CRect r(x1, y1, x2, y2);
    r.NormalizeRect();
    const bool pen = m_pPen->Style() != PS_NULL;
    if (!m_pBrush->IsHollow())
    {
        if (pen)
            FillPixels(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, m_pBrush->Color());
        else
            FillPixels(r.left, r.top, r.right - 1, r.bottom - 1, m_pBrush->Color());
    }
    if (pen && r.Width() > 0 && r.Height() > 0)
    {
        const int w = std::max(1, m_pPen->Width());
        const COLORREF c = m_pPen->Color();
        FillPixels(r.left, r.top, r.right, r.top + w, c);
        FillPixels(r.left, r.bottom - w, r.right, r.bottom, c);
        FillPixels(r.left, r.top, r.left + w, r.bottom, c);
        FillPixels(r.right - w, r.top, r.right, r.bottom, c);
    }
    return TRUE;
}

BOOL CDC::Rectangle(const RECT& rect)
{
    return Rectangle(rect.left, rect.top, rect.right, rect.bottom);
}

CPoint CDC::MoveTo(int x, int y)
{
    const CPoint old = m_pos;
    m_pos = CPoint(x, y);
    return old;
}

void CDC::PenLine(int x0, int y0, int x1, int y1)
{
    if (!m_painter || m_pPen->Style() == PS_NULL || (x0 == x1 && y0 == y1))
        return;
    const COLORREF c = m_pPen->Color();
    const int w = m_pPen->Width();
    if (w > 1)
    {
        QPen pen(NPlat::ToQColor(c), w);
        m_painter->setPen(pen);
        m_painter->drawLine(x0, y0, x1, y1);
        return;
    }
    // One pixel wide; the end pixel is left out.
    if (y0 == y1)
    {
        Hline(x0, x1 > x0 ? x1 - 1 : x1 + 1, y0, c);
        return;
    }
    if (x0 == x1)
    {
        Vline(x0, y0, y1 > y0 ? y1 - 1 : y1 + 1, c);
        return;
    }
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    QPolygon points;
    int x = x0, y = y0;
    while (!(x == x1 && y == y1))
    {
        points << QPoint(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy)
        {
            err += dy;
            x += sx;
        }
        if (e2 <= dx)
        {
            err += dx;
            y += sy;
        }
    }
    m_painter->setPen(QPen(NPlat::ToQColor(c), 1));
    m_painter->drawPoints(points);
}

BOOL CDC::LineTo(int x, int y)
{
    PenLine(m_pos.x, m_pos.y, x, y);
    m_pos = CPoint(x, y);
    return TRUE;
}

BOOL CDC::DrawEdge(RECT* rect, UINT nEdge, UINT nFlags)
{
    if (!rect)
        return FALSE;
    CRect r(*rect);
    struct SBorder
    {
        UINT raised, sunken;
        int raisedTl, raisedBr, sunkenTl, sunkenBr;
    };
    // Outer border first, then the inner one a pixel further in.
    const SBorder borders[] = {
        {BDR_RAISEDOUTER, BDR_SUNKENOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT},
        {BDR_RAISEDINNER, BDR_SUNKENINNER, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
    };
    for (const SBorder& b : borders)
    {
        if (!(nEdge & (b.raised | b.sunken)) || r.IsRectEmpty())
            continue;
        const bool raised = (nEdge & b.raised) != 0;
        const COLORREF tl = GetSysColor(raised ? b.raisedTl : b.sunkenTl);
        const COLORREF br = GetSysColor(raised ? b.raisedBr : b.sunkenBr);
        if (nFlags & BF_LEFT)
            Vline(r.left, r.top, r.bottom - 1, tl);
        if (nFlags & BF_TOP)
            Hline(r.left, r.right - 1, r.top, tl);
        if (nFlags & BF_RIGHT)
            Vline(r.right - 1, r.top, r.bottom - 1, br);
        if (nFlags & BF_BOTTOM)
            Hline(r.left, r.right - 1, r.bottom - 1, br);
        r.DeflateRect((nFlags & BF_LEFT) ? 1 : 0, (nFlags & BF_TOP) ? 1 : 0, (nFlags & BF_RIGHT) ? 1 : 0,
                      (nFlags & BF_BOTTOM) ? 1 : 0);
    }
    if (nFlags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

CSize CDC::GetTextExtent(const CString& text) const
{
    return m_measure->GetTextExtent(m_pFont->LogFont(), text);
}

CSize CDC::GetTextExtent(const char* text, int nCount) const
{
    return GetTextExtent(CString(text, nCount));
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const
{
    if (!tm)
        return FALSE;
    m_measure->GetTextMetrics(m_pFont->LogFont(), tm);
    return TRUE;
}
