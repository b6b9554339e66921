// GDI objects (fonts, pens, brushes), LOGFONT <-> QFont and text measuring.
#pragma once

#include "platform/base/cstring.h"
#include "platform/gdi/gdi.h"

#include <QFont>

class CGdiObject
{
  public:
    enum EKind
    {
        eFont,
        ePen,
        eBrush
    };
    explicit CGdiObject(EKind kind) : m_kind(kind)
    {
    }
    virtual ~CGdiObject() = default;
    EKind Kind() const
    {
        return m_kind;
    }
    // Whether the object was created (stock objects always are).
    bool IsCreated() const
    {
        return m_bCreated;
    }

  protected:
    bool m_bCreated = false;

  private:
    EKind m_kind;
};

class CFont : public CGdiObject
{
  public:
    CFont() : CGdiObject(eFont)
    {
    }
    BOOL CreateFontIndirect(const LOGFONT* lf);
    // The LOGFONT the font was made from; FALSE when it has not been created.
    int GetLogFont(LOGFONT* lf) const;
    const LOGFONT& LogFont() const
    {
        return m_lf;
    }
    const QFont& GetQFont() const
    {
        return m_font;
    }

  private:
    LOGFONT m_lf;
    QFont m_font;
};

class CPen : public CGdiObject
{
  public:
    CPen() : CGdiObject(ePen)
    {
    }
    CPen(int nStyle, int nWidth, COLORREF color) : CGdiObject(ePen)
    {
        CreatePen(nStyle, nWidth, color);
    }
    BOOL CreatePen(int nStyle, int nWidth, COLORREF color);
    int Style() const
    {
        return m_style;
    }
    // Width 0 draws one pixel wide, whatever the mapping.
    int Width() const
    {
        return m_width;
    }
    COLORREF Color() const
    {
        return m_color;
    }

  private:
    int m_style = PS_SOLID;
    int m_width = 0;
    COLORREF m_color = 0;
};

class CBrush : public CGdiObject
{
  public:
    CBrush() : CGdiObject(eBrush)
    {
    }
    explicit CBrush(COLORREF color) : CGdiObject(eBrush)
    {
        CreateSolidBrush(color);
    }
    BOOL CreateSolidBrush(COLORREF color);
    bool IsHollow() const
    {
        return m_bHollow;
    }
    COLORREF Color() const
    {
        return m_color;
    }

  private:
    friend CGdiObject* StockObject(int);
    COLORREF m_color = 0;
    bool m_bHollow = false;
};

// The stock pen or brush (BLACK_PEN, NULL_BRUSH, ...); null for an unknown index.
CGdiObject* StockObject(int nIndex);

namespace NPlat
{
// A LOGFONT as a Qt font: a negative height is the character height in pixels, a positive
// one the cell height; weights 400/600/700; "Courier New", "Arial" and "Times New Roman"
// resolve to the metric-compatible Liberation fonts.
QFont ToQFont(const LOGFONT& lf);
// The face name a LOGFONT face resolves to.
CString ResolveFaceName(const char* face);
// The system's message font (the application font) as a LOGFONT with a pixel height.
LOGFONT MessageLogFont();
void SetFaceName(LOGFONT& lf, const char* face);
} // namespace NPlat

// Measures text in a LOGFONT. Painting uses the font metrics; code that only lays out
// (fitting columns, row heights) takes the measure as a parameter so that it can be replaced.
class CTextMeasure
{
  public:
    virtual ~CTextMeasure() = default;
    // Single-line extent: advance width and line height.
    virtual CSize GetTextExtent(const LOGFONT& lf, const CString& text) const = 0;
    virtual void GetTextMetrics(const LOGFONT& lf, TEXTMETRIC* tm) const = 0;

    // The measure by the real font metrics.
    static const CTextMeasure& FontMetrics();
};
