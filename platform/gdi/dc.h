// CDC: a device context over QPainter with Win32 pixel rules: a rectangle's right and bottom
// lie outside it, LineTo leaves out its end pixel, a pen of width 0 draws one pixel wide.
// Coordinates, pen widths and font heights are logical units, mapped to device pixels by the
// mapping mode; text is measured and drawn in the font realised at its device size, and
// measures are answered in logical units.
#pragma once

#include "platform/base/cstring.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"

#include <memory>
#include <vector>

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

    // True on a paged device (a printer, also while it renders a preview).
    BOOL IsPrinting() const
    {
        return m_bPrinting ? TRUE : FALSE;
    }
    // HORZRES, VERTRES, LOGPIXELSX/Y, HORZSIZE, VERTSIZE and, on a paged device, the paper
    // (PHYSICALWIDTH/HEIGHT) and the offset of the printable area (PHYSICALOFFSETX/Y); 0 for
    // other indexes. Without a device: 96 pixels per inch and no size.
    int GetDeviceCaps(int nIndex) const;

    // Mapping: device = (logical - window origin) * viewport extent / window extent + viewport
    // origin. MM_TEXT sets both extents to (1, 1); extents change only in MM_ANISOTROPIC.
    int SetMapMode(int nMapMode);
    int GetMapMode() const
    {
        return m_mapMode;
    }
    CPoint SetWindowOrg(int x, int y);
    CPoint OffsetWindowOrg(int dx, int dy);
    CPoint GetWindowOrg() const
    {
        return m_winOrg;
    }
    CPoint SetViewportOrg(int x, int y);
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const
    {
        return m_vpOrg;
    }
    // A zero extent is refused (answers the empty size and changes nothing).
    CSize SetWindowExt(int cx, int cy);
    CSize GetWindowExt() const
    {
        return m_winExt;
    }
    CSize SetViewportExt(int cx, int cy);
    CSize GetViewportExt() const
    {
        return m_vpExt;
    }
    void LPtoDP(POINT* points, int nCount = 1) const;
    void LPtoDP(RECT* rect) const;
    void DPtoLP(POINT* points, int nCount = 1) const;
    void DPtoLP(RECT* rect) const;

    // Saves the selected objects, colours, modes, position and mapping; answers the number of
    // saved states (0 on failure). RestoreDC(-1) takes back the last one, RestoreDC(n) the
    // n-th and drops those saved after it.
    int SaveDC();
    BOOL RestoreDC(int nSavedDC);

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
    // Lines through the points with the current pen (the last end pixel left out); the current
    // position is neither used nor moved.
    BOOL Polyline(const POINT* points, int nCount);
    // The closed polygon: filled with the current brush, outlined with the current pen.
    BOOL Polygon(const POINT* points, int nCount);
    // A rectangle with corners rounded by an ellipse of x3 by y3, in the pen, filled with the brush.
    BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);

    // Formats: DT_LEFT/CENTER/RIGHT, DT_VCENTER and DT_BOTTOM (with DT_SINGLELINE only),
    // DT_WORDBREAK (with DT_EDITCONTROL a word wider than the rectangle is broken where the line
    // is full; without it the word stands alone on its line and is clipped), DT_SINGLELINE,
    // DT_NOCLIP, DT_CALCRECT, DT_NOPREFIX, DT_END_ELLIPSIS,
    // DT_PATH_ELLIPSIS (a line too wide keeps its start and its end, "..." between; before
    // DT_END_ELLIPSIS),
    // DT_EXPANDTABS (tab stops every eight average character widths).
    // Without DT_NOPREFIX "&&" shows "&" and a single "&" is dropped. Answers the text height.
    int DrawText(const CString& text, RECT* rect, UINT nFormat);
    int DrawText(const char* text, int nCount, RECT* rect, UINT nFormat);

    CSize GetTextExtent(const CString& text) const;
    CSize GetTextExtent(const char* text, int nCount) const;
    BOOL GetTextMetrics(TEXTMETRIC* tm) const;

  protected:
    // For DCs whose painter begins later (a print job): the device answers GetDeviceCaps and
    // makes the DC a printing one; BeginPainting starts a painter on it, EndPainting ends it
    // (false when the device could not finish its output).
    void SetDevice(QPaintDevice* device);
    bool BeginPainting();
    bool EndPainting();
    QPaintDevice* GetDevice() const
    {
        return m_device;
    }

  private:
    struct SSaved;
    void Init();
    void FillPixels(int l, int t, int r, int b, COLORREF color);
    void PenLine(int x0, int y0, int x1, int y1, const CPen& pen);
    void Hline(int x0, int x1, int y, COLORREF color);
    void Vline(int x, int y0, int y1, COLORREF color);
    int DrawTextDevice(const CString& text, RECT* rect, UINT nFormat, const CFont& font);

    // Logical to device: points, lengths along each axis, and back.
    bool IsIdentity() const;
    CPoint ToDevice(int x, int y) const;
    CRect ToDevice(const RECT& rect) const;
    int WidthToDevice(int w) const;
    int WidthToLogical(int w) const;
    int HeightToLogical(int h) const;
    // The selected font at its device size.
    LOGFONT DeviceLogFont() const;
    CPen DevicePen() const;

    std::unique_ptr<QPainter> m_ownPainter;
    QPainter* m_painter = nullptr;
    QPaintDevice* m_device = nullptr;
    const CTextMeasure* m_measure = nullptr;
    bool m_bPrinting = false;

    int m_mapMode = MM_TEXT;
    CPoint m_winOrg, m_vpOrg;
    CSize m_winExt{1, 1}, m_vpExt{1, 1};
    std::vector<SSaved> m_saved;

    CFont m_defaultFont;
    CFont* m_pFont = nullptr;
    CPen* m_pPen = nullptr;
    CBrush* m_pBrush = nullptr;
    COLORREF m_textColor = 0;
    COLORREF m_bkColor = 0xFFFFFF;
    int m_bkMode = OPAQUE;
    CPoint m_pos;
};
