// CDC: a device context over QPainter with Win32 pixel rules: a rectangle's right and bottom
// lie outside it, LineTo leaves out its end pixel, a pen of width 0 draws one pixel wide.
#pragma once

#include "platform/base/cstring.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"

#include <memory>

class QPaintDevice;
class QPainter;

class CDC
{
  public:
    // A DC without a device: draws nothing, measures with the font metrics.
    CDC();
    // Paints on a device (a QImage, a QPixmap, a printer) until the DC is destroyed.
    explicit CDC(QPaintDevice* device);
    // Draws with a painter that is already active (a widget's paint event); not owned.
    explicit CDC(QPainter* painter);
    // Draws with a painter it owns from now on (inactive: draws nothing).
    explicit CDC(std::unique_ptr<QPainter> painter);
    // Draws nothing and measures through the given measure (not owned).
    explicit CDC(const CTextMeasure* measure);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    BOOL IsPrinting() const
    {
        return m_bPrinting ? TRUE : FALSE;
    }

    // Selecting answers the object selected before, to select back afterwards.
    CFont* SelectObject(CFont* pFont);
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CGdiObject* SelectObject(CGdiObject* pObject);
    CGdiObject* SelectStockObject(int nIndex);

    COLORREF SetTextColor(COLORREF color);
    COLORREF SetBkColor(COLORREF color);
    int SetBkMode(int nMode);

    // The clip box in logical units; NULLREGION when nothing can be painted.
    int GetClipBox(RECT* rect) const;

    void FillSolidRect(const RECT& rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FillRect(const RECT& rect, CBrush* pBrush);
    // Outline with the current pen inside the rectangle, inside filled with the current brush.
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(const RECT& rect);
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    CPoint GetCurrentPosition() const
    {
        return m_pos;
    }
    BOOL DrawEdge(RECT* rect, UINT nEdge, UINT nFlags);

    // Formats: DT_LEFT/CENTER/RIGHT, DT_VCENTER and DT_BOTTOM (with DT_SINGLELINE only),
    // DT_WORDBREAK, DT_SINGLELINE, DT_NOCLIP, DT_CALCRECT, DT_NOPREFIX, DT_END_ELLIPSIS.
    // Without DT_NOPREFIX "&&" shows "&" and a single "&" is dropped. Answers the text height.
    int DrawText(const CString& text, RECT* rect, UINT nFormat);
    int DrawText(const char* text, int nCount, RECT* rect, UINT nFormat);

    CSize GetTextExtent(const CString& text) const;
    CSize GetTextExtent(const char* text, int nCount) const;
    BOOL GetTextMetrics(TEXTMETRIC* tm) const;

  private:
    void Init();
    void FillPixels(int l, int t, int r, int b, COLORREF color);
    void PenLine(int x0, int y0, int x1, int y1);
    void Hline(int x0, int x1, int y, COLORREF color);
    void Vline(int x, int y0, int y1, COLORREF color);

    std::unique_ptr<QPainter> m_ownPainter;
    QPainter* m_painter = nullptr;
    const CTextMeasure* m_measure = nullptr;
    bool m_bPrinting = false;

    CFont m_defaultFont;
    CFont* m_pFont = nullptr;
    CPen* m_pPen = nullptr;
    CBrush* m_pBrush = nullptr;
    COLORREF m_textColor = 0;
    COLORREF m_bkColor = 0xFFFFFF;
    int m_bkMode = OPAQUE;
    CPoint m_pos;
};
