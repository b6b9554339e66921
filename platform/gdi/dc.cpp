/*
 * Gives GDI-style drawing on a QPainter. It keeps the selected font, pen and brush, the colors,
 * the current position and a window-to-viewport mapping, and turns logical coordinates into device
 * pixels before drawing. A CDC borrows an active painter, owns a given one, or opens its own on a
 * paint device; Init then selects the default message font, the black pen and the white brush.
 * Drawing goes through ToDevice and ends mostly in FillPixels or PenLine, which draw nothing
 * without a painter. Text is measured by a CTextMeasure at the device font size and scaled back.
 * SaveDC and RestoreDC keep a stack of this state.
 */
#include "platform/gdi/dc.h"

#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <cstdlib>

// The saved pointers are not owned; the objects must still exist when RestoreDC selects them
// again.
struct CDC::SSaved
{
    CFont* pFont;
    CPen* pPen;
    CBrush* pBrush;
    COLORREF textColor, bkColor;
    int bkMode;
    CPoint pos;
    int mapMode;
    CPoint winOrg, vpOrg;
    CSize winExt, vpExt;
};

CDC::CDC()
{
    Init();
}

CDC::CDC(QPaintDevice* device)
{
    SetDevice(device);
    // Painting begins before Init, so Init finds the painter and sets its render hints.
    BeginPainting();
    Init();
}

// An inactive painter counts as none: nothing is drawn, and the device comes only from an active
// painter.
CDC::CDC(QPainter* painter) : m_painter(painter && painter->isActive() ? painter : nullptr)
{
    SetDevice(m_painter ? m_painter->device() : nullptr);
    Init();
}

CDC::CDC(std::unique_ptr<QPainter> painter) : m_ownPainter(std::move(painter))
{
    // An inactive owned painter is kept but not used, and EndPainting frees it.
    m_painter = m_ownPainter && m_ownPainter->isActive() ? m_ownPainter.get() : nullptr;
    SetDevice(m_painter ? m_painter->device() : nullptr);
    Init();
}

CDC::CDC(const CTextMeasure* measure) : m_measure(measure)
{
    Init();
}

CDC::~CDC()
{
    EndPainting();
}

void CDC::Init()
{
    // Without a measure of its own, text is measured by the shared FontMetrics measure.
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

void CDC::SetDevice(QPaintDevice* device)
{
    m_device = device;
    // A paged device (a printer or a PDF writer) marks this context as printing.
    m_bPrinting = dynamic_cast<QPagedPaintDevice*>(device) != nullptr;
}

bool CDC::BeginPainting()
{
    // A borrowed painter or one already open needs no begin.
    if (m_painter)
        return true;
    if (!m_device)
        return false;
    m_ownPainter = std::make_unique<QPainter>();
    // If begin fails, the painter is dropped and m_painter stays null, so later drawing does
    // nothing.
    if (!m_ownPainter->begin(m_device))
    {
        m_ownPainter.reset();
        return false;
    }
    m_painter = m_ownPainter.get();
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setBackgroundMode(Qt::TransparentMode);
    return true;
}

bool CDC::EndPainting()
{
    bool ok = true;
    // Only an owned painter is ended; a borrowed one stays open for its owner. Either way this
    // context draws nothing afterwards.
    if (m_ownPainter && m_ownPainter->isActive())
        ok = m_ownPainter->end();
    m_ownPainter.reset();
    m_painter = nullptr;
    return ok;
}

int CDC::GetDeviceCaps(int nIndex) const
{
    const QPaintDevice* dev = m_device;
    switch (nIndex)
    {
    case HORZRES:
        return dev ? dev->width() : 0;
    case VERTRES:
        return dev ? dev->height() : 0;
    case HORZSIZE:
        return dev ? dev->widthMM() : 0;
    case VERTSIZE:
        return dev ? dev->heightMM() : 0;
    case LOGPIXELSX:
        // Without a device, 96 dots per inch is assumed.
        return dev ? dev->logicalDpiX() : 96;
    case LOGPIXELSY:
        return dev ? dev->logicalDpiY() : 96;
    default:
        break;
    }
    if (!dev)
        return 0;
    const auto* paged = dynamic_cast<const QPagedPaintDevice*>(dev);
    if (!paged)
    {
        // A screen or an image: the whole surface is printable.
        if (nIndex == PHYSICALWIDTH)
            return dev->width();
        if (nIndex == PHYSICALHEIGHT)
            return dev->height();
        return 0;
    }
    // For a paged device, the full rectangle is the paper and the paint rectangle lies inside the
    // margins, both in pixels at the horizontal logical DPI; the physical offset is the left or
    // top margin.
    const QPageLayout layout = paged->pageLayout();
    const int dpi = dev->logicalDpiX();
    const QRect full = layout.fullRectPixels(dpi);
    const QRect paint = layout.paintRectPixels(dpi);
    switch (nIndex)
    {
    case PHYSICALWIDTH:
        return full.width();
    case PHYSICALHEIGHT:
        return full.height();
    case PHYSICALOFFSETX:
        return paint.left() - full.left();
    case PHYSICALOFFSETY:
        return paint.top() - full.top();
    default:
        return 0;
    }
}

// Mapping

int CDC::SetMapMode(int nMapMode)
{
    const int old = m_mapMode;
    // Only MM_TEXT and MM_ANISOTROPIC are taken; any other mode returns 0 and leaves the mode as
    // it was.
    if (nMapMode != MM_TEXT && nMapMode != MM_ANISOTROPIC)
        return 0;
    m_mapMode = nMapMode;
    if (nMapMode == MM_TEXT)
    {
        // MM_TEXT resets both extents to 1:1, so one logical unit is one pixel; the origins stay.
        m_winExt = CSize(1, 1);
        m_vpExt = CSize(1, 1);
    }
    return old;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    const CPoint old = m_winOrg;
    m_winOrg = CPoint(x, y);
    return old;
}

CPoint CDC::OffsetWindowOrg(int dx, int dy)
{
    return SetWindowOrg(m_winOrg.x + dx, m_winOrg.y + dy);
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    const CPoint old = m_vpOrg;
    m_vpOrg = CPoint(x, y);
    return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    return SetViewportOrg(m_vpOrg.x + dx, m_vpOrg.y + dy);
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    const CSize old = m_winExt;
    // Extents change only in anisotropic mode, and zero is refused because extents are divisors in
    // Scale. A refused call returns an empty size.
    if (m_mapMode != MM_ANISOTROPIC || cx == 0 || cy == 0)
        return CSize();
    m_winExt = CSize(cx, cy);
    return old;
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    const CSize old = m_vpExt;
    if (m_mapMode != MM_ANISOTROPIC || cx == 0 || cy == 0)
        return CSize();
    m_vpExt = CSize(cx, cy);
    return old;
}

bool CDC::IsIdentity() const
{
    // Both ratios must be 1:1, as equal extents such as 2:2 give, and the origins must coincide.
    return m_winExt == m_vpExt && m_winOrg == m_vpOrg;
}

namespace
{
// v * num / den, rounded to the nearest integer.
int Scale(int v, int num, int den)
{
    // Example: Scale(7, 3, 2) = lround(10.5) = 11, since halves round away from zero.
    return static_cast<int>(std::lround(static_cast<double>(v) * num / den));
}
} // namespace

CPoint CDC::ToDevice(int x, int y) const
{
    // Per axis, device = vpOrg + (logical - winOrg) * vpExt / winExt. With winOrg 0, winExt 1000,
    // vpExt 100 and vpOrg 10, x 250 maps to 35; a negative extent flips the axis.
    return {m_vpOrg.x + Scale(x - m_winOrg.x, m_vpExt.cx, m_winExt.cx),
            m_vpOrg.y + Scale(y - m_winOrg.y, m_vpExt.cy, m_winExt.cy)};
}

CRect CDC::ToDevice(const RECT& rect) const
{
    const CPoint tl = ToDevice(rect.left, rect.top);
    const CPoint br = ToDevice(rect.right, rect.bottom);
    return {tl.x, tl.y, br.x, br.y};
}

int CDC::WidthToDevice(int w) const
{
    // Absolute extents keep a flipped axis from giving negative widths. A positive width never
    // falls below one pixel: 3 logical units at 1000:100 scale to 0 and become 1.
    const int d = Scale(w, std::abs(m_vpExt.cx), std::abs(m_winExt.cx));
    return w > 0 ? std::max(1, d) : d;
}

int CDC::WidthToLogical(int w) const
{
    return Scale(w, std::abs(m_winExt.cx), std::abs(m_vpExt.cx));
}

int CDC::HeightToLogical(int h) const
{
    return Scale(h, std::abs(m_winExt.cy), std::abs(m_vpExt.cy));
}

void CDC::LPtoDP(POINT* points, int nCount) const
{
    for (int i = 0; points && i < nCount; ++i)
        points[i] = ToDevice(points[i].x, points[i].y);
}

void CDC::LPtoDP(RECT* rect) const
{
    if (rect)
        *rect = ToDevice(*rect);
}

void CDC::DPtoLP(POINT* points, int nCount) const
{
    for (int i = 0; points && i < nCount; ++i)
    {
        // The inverse of ToDevice: logical = winOrg + (device - vpOrg) * winExt / vpExt.
        points[i].x = m_winOrg.x + Scale(points[i].x - m_vpOrg.x, m_winExt.cx, m_vpExt.cx);
        points[i].y = m_winOrg.y + Scale(points[i].y - m_vpOrg.y, m_winExt.cy, m_vpExt.cy);
    }
}

void CDC::DPtoLP(RECT* rect) const
{
    if (!rect)
        return;
    POINT p[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    DPtoLP(p, 2);
    *rect = CRect(p[0].x, p[0].y, p[1].x, p[1].y);
}

LOGFONT CDC::DeviceLogFont() const
{
    LOGFONT lf = m_pFont->LogFont();
    if (!IsIdentity())
    {
        // Font sizes take the absolute ratio, so a negative lfHeight (a character height) keeps
        // its sign.
        lf.lfHeight = Scale(lf.lfHeight, std::abs(m_vpExt.cy), std::abs(m_winExt.cy));
        lf.lfWidth = Scale(lf.lfWidth, std::abs(m_vpExt.cx), std::abs(m_winExt.cx));
    }
    return lf;
}

CPen CDC::DevicePen() const
{
    // A width of 0 stays 0; any other width is scaled and is at least one pixel.
    return CPen(m_pPen->Style(), m_pPen->Width() > 0 ? WidthToDevice(m_pPen->Width()) : 0, m_pPen->Color());
}

int CDC::SaveDC()
{
    m_saved.push_back({m_pFont, m_pPen, m_pBrush, m_textColor, m_bkColor, m_bkMode, m_pos, m_mapMode, m_winOrg, m_vpOrg,
                       m_winExt, m_vpExt});
    // The returned id is the stack depth: 1 after the first save.
    return static_cast<int>(m_saved.size());
}

BOOL CDC::RestoreDC(int nSavedDC)
{
    const int n = static_cast<int>(m_saved.size());
    // A positive id names that save; a negative one counts back from the latest. With three saves,
    // -1 gives index 2 and 2 gives index 1. Restoring also drops every later save.
    const int index = nSavedDC < 0 ? n + nSavedDC : nSavedDC - 1;
    if (nSavedDC == 0 || index < 0 || index >= n)
        return FALSE;
    const SSaved s = m_saved[index];
    m_saved.resize(index);
    m_pFont = s.pFont;
    m_pPen = s.pPen;
    m_pBrush = s.pBrush;
    m_textColor = s.textColor;
    m_bkColor = s.bkColor;
    m_bkMode = s.bkMode;
    m_pos = s.pos;
    m_mapMode = s.mapMode;
    m_winOrg = s.winOrg;
    m_vpOrg = s.vpOrg;
    m_winExt = s.winExt;
    m_vpExt = s.vpExt;
    return TRUE;
}

namespace
{
// Selects a created object in place of the current one; answers the one selected before.
template <class T> T* Select(T*& current, T* object)
{
    T* old = current;
    // An object that is not created is ignored and the current one stays selected, yet the current
    // one is still returned.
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
    // Any other kind of object is not selected.
    return nullptr;
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    CGdiObject* stock = StockObject(nIndex);
    // An unknown stock index selects nothing and returns null.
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
    // Other modes are ignored; the old mode is returned either way.
    if (nMode == TRANSPARENT || nMode == OPAQUE)
        m_bkMode = nMode;
    return old;
}

int CDC::GetClipBox(RECT* rect) const
{
    CRect box;
    // Without a painter or device, the box stays empty.
    if (m_painter && m_painter->device())
    {
        const QPaintDevice* dev = m_painter->device();
        QRect r(0, 0, dev->width(), dev->height());
        if (m_painter->hasClipping())
            r = r.intersected(m_painter->clipBoundingRect().toAlignedRect());
        if (!r.isEmpty())
            box = CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    }
    // Emptiness is judged in device pixels, before the box is turned into logical units.
    const bool empty = box.IsRectEmpty();
    DPtoLP(&box);
    // A flipped mapping can swap the edges, so the box is put in order.
    box.NormalizeRect();
    if (rect)
        *rect = box;
    return empty ? NULLREGION : SIMPLEREGION;
}

void CDC::FillPixels(int l, int t, int r, int b, COLORREF color)
{
    // Right and bottom are exclusive; an empty or inverted rectangle draws nothing.
    if (m_painter && r > l && b > t)
        m_painter->fillRect(QRect(l, t, r - l, b - t), NPlat::ToQColor(color));
}

void CDC::FillSolidRect(const RECT& rect, COLORREF color)
{
    CRect r = ToDevice(rect);
    r.NormalizeRect();
    FillPixels(r.left, r.top, r.right, r.bottom, color);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    FillSolidRect(CRect(x, y, x + cx, y + cy), color);
}

void CDC::FillRect(const RECT& rect, CBrush* pBrush)
{
    // A hollow brush fills nothing.
    if (pBrush && !pBrush->IsHollow())
        FillSolidRect(rect, pBrush->Color());
}

void CDC::Hline(int x0, int x1, int y, COLORREF color)
{
    // Both end points are drawn: Hline(5, 2, y) fills x 2 to 5, four pixels.
    FillPixels(std::min(x0, x1), y, std::max(x0, x1) + 1, y + 1, color);
}

void CDC::Vline(int x, int y0, int y1, COLORREF color)
{
    FillPixels(x, std::min(y0, y1), x + 1, std::max(y0, y1) + 1, color);
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    CRect r = ToDevice(CRect(x1, y1, x2, y2));
    r.NormalizeRect();
    const bool pen = m_pPen->Style() != PS_NULL;
    // With a pen the fill stays inside the one-pixel border; without one, the last column and row
    // are left out.
    if (!m_pBrush->IsHollow())
    {
        if (pen)
            FillPixels(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, m_pBrush->Color());
        else
            FillPixels(r.left, r.top, r.right - 1, r.bottom - 1, m_pBrush->Color());
    }
    if (pen && r.Width() > 0 && r.Height() > 0)
    {
        // The border is at least one device pixel wide and is drawn as four strips inside the
        // rectangle.
        const int w = std::max(1, DevicePen().Width());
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

namespace
{
Qt::PenStyle QtPenStyle(int style)
{
    switch (style)
    {
    case PS_DASH:
        return Qt::DashLine;
    case PS_DOT:
        return Qt::DotLine;
    case PS_DASHDOT:
        return Qt::DashDotLine;
    case PS_DASHDOTDOT:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}
} // namespace

// Device coordinates; the pen's width is a device width.
void CDC::PenLine(int x0, int y0, int x1, int y1, const CPen& pen)
{
    // A line from a point to itself draws nothing.
    if (!m_painter || pen.Style() == PS_NULL || (x0 == x1 && y0 == y1))
        return;
    const COLORREF c = pen.Color();
    const int w = pen.Width();
    // Wide or patterned lines go to Qt with flat caps; one-pixel solid lines are set pixel by
    // pixel below.
    if (w > 1 || pen.Style() != PS_SOLID)
    {
        QPen qpen(NPlat::ToQColor(c), std::max(1, w), QtPenStyle(pen.Style()), Qt::FlatCap);
        m_painter->setPen(qpen);
        m_painter->drawLine(x0, y0, x1, y1);
        return;
    }
    // One pixel wide; the end pixel is left out.
    if (y0 == y1)
    {
        // The end is pulled one pixel back toward the start: from x 2 to 6, x 2 to 5 are drawn.
        Hline(x0, x1 > x0 ? x1 - 1 : x1 + 1, y0, c);
        return;
    }
    if (x0 == x1)
    {
        Vline(x0, y0, y1 > y0 ? y1 - 1 : y1 + 1, c);
        return;
    }
    // Bresenham's line; the loop stops on reaching the end, so the end pixel is never added. From
    // (0,0) to (3,1) it sets (0,0), (1,0) and (2,1).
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
    const CPoint from = ToDevice(m_pos.x, m_pos.y);
    const CPoint to = ToDevice(x, y);
    PenLine(from.x, from.y, to.x, to.y, DevicePen());
    // The new position is kept in logical coordinates.
    m_pos = CPoint(x, y);
    return TRUE;
}

BOOL CDC::Polyline(const POINT* points, int nCount)
{
    if (!points || nCount < 2)
        return FALSE;
    // The pen is converted once for all segments.
    const CPen pen = DevicePen();
    for (int i = 1; i < nCount; ++i)
    {
        const CPoint from = ToDevice(points[i - 1].x, points[i - 1].y);
        const CPoint to = ToDevice(points[i].x, points[i].y);
        PenLine(from.x, from.y, to.x, to.y, pen);
    }
    return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int nCount)
{
    if (!points || nCount < 2)
        return FALSE;
    QPolygon poly;
    for (int i = 0; i < nCount; ++i)
    {
        const CPoint p = ToDevice(points[i].x, points[i].y);
        poly << QPoint(p.x, p.y);
    }
    // The fill is drawn first, with no pen and the even-odd rule; the outline follows, closing
    // back to the first point.
    if (m_painter && !m_pBrush->IsHollow())
    {
        m_painter->save();
        m_painter->setPen(Qt::NoPen);
        m_painter->setBrush(NPlat::ToQColor(m_pBrush->Color()));
        m_painter->drawPolygon(poly, Qt::OddEvenFill);
        m_painter->restore();
    }
    const CPen pen = DevicePen();
    for (int i = 0; i < nCount; ++i)
    {
        const QPoint a = poly[i];
        // The last edge wraps around to the first point.
        const QPoint b = poly[(i + 1) % nCount];
        PenLine(a.x(), a.y(), b.x(), b.y(), pen);
    }
    return TRUE;
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    if (!m_painter)
        return FALSE;
    CRect r = ToDevice(CRect(x1, y1, x2, y2));
    r.NormalizeRect();
    if (r.IsRectEmpty())
        return FALSE;
    const CPen pen = DevicePen();
    m_painter->save();
    m_painter->setRenderHint(QPainter::Antialiasing, true);
    m_painter->setBrush(m_pBrush->IsHollow() ? QBrush(Qt::NoBrush) : QBrush(NPlat::ToQColor(m_pBrush->Color())));
    if (pen.Style() == PS_NULL)
        m_painter->setPen(Qt::NoPen);
    else
        m_painter->setPen(QPen(NPlat::ToQColor(pen.Color()), std::max(1, pen.Width())));
    // The outline runs inside the rectangle, as Win32 draws it.
    const double inset = pen.Style() == PS_NULL ? 0.0 : std::max(1, pen.Width()) / 2.0;
    // The corner ellipse is x3 by y3; its radii are half of each, both scaled by the horizontal
    // ratio. With a pen width of 3, the rectangle is inset by 1.5 on every side.
    m_painter->drawRoundedRect(QRectF(r.left + inset, r.top + inset, r.Width() - 2 * inset, r.Height() - 2 * inset),
                               WidthToDevice(x3) / 2.0, WidthToDevice(y3) / 2.0);
    m_painter->restore();
    return TRUE;
}

BOOL CDC::DrawEdge(RECT* rect, UINT nEdge, UINT nFlags)
{
    if (!rect)
        return FALSE;
    CRect r = ToDevice(*rect);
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
        // Once the rectangle is empty, no further border is drawn.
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
        // Each drawn side moves the rectangle in by a pixel, so the inner border lies just inside
        // the outer one.
        r.DeflateRect((nFlags & BF_LEFT) ? 1 : 0, (nFlags & BF_TOP) ? 1 : 0, (nFlags & BF_RIGHT) ? 1 : 0,
                      (nFlags & BF_BOTTOM) ? 1 : 0);
    }
    // With BF_ADJUST, the caller gets back the area left inside the drawn edges, in logical units.
    if (nFlags & BF_ADJUST)
    {
        DPtoLP(&r);
        *rect = r;
    }
    return TRUE;
}

CSize CDC::GetTextExtent(const CString& text) const
{
    // Measuring at the device font size and scaling back gives sizes in logical units.
    const CSize size = m_measure->GetTextExtent(DeviceLogFont(), text);
    return {WidthToLogical(size.cx), HeightToLogical(size.cy)};
}

CSize CDC::GetTextExtent(const char* text, int nCount) const
{
    return GetTextExtent(CString(text, nCount));
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const
{
    if (!tm)
        return FALSE;
    m_measure->GetTextMetrics(DeviceLogFont(), tm);
    // Under an identity mapping, device values are already logical.
    if (!IsIdentity())
    {
        tm->tmHeight = HeightToLogical(tm->tmHeight);
        tm->tmAscent = HeightToLogical(tm->tmAscent);
        tm->tmDescent = HeightToLogical(tm->tmDescent);
        tm->tmInternalLeading = HeightToLogical(tm->tmInternalLeading);
        tm->tmExternalLeading = HeightToLogical(tm->tmExternalLeading);
        tm->tmAveCharWidth = WidthToLogical(tm->tmAveCharWidth);
        tm->tmMaxCharWidth = WidthToLogical(tm->tmMaxCharWidth);
    }
    return TRUE;
}
