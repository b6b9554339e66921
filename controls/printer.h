// CPrinter: the drawing back end of the print page. It turns one page state (device context,
// rectangle, font, text flags, fill and line style) into GDI calls.
#pragma once

#include "platform/base/cstring.h"
#include "platform/gdi/gdi.h"

class CDC;

// Text flags of a page
inline constexpr UINT PTF_BOLD = 0x01;
inline constexpr UINT PTF_ITALIC = 0x02;
inline constexpr UINT PTF_UNDERLINE = 0x04;
inline constexpr UINT PTF_STRIKEOUT = 0x08;
inline constexpr UINT PTF_BOX = 0x10; // a box with the fill style around the text's rectangle
inline constexpr UINT PTF_RIGHT = 0x40;
inline constexpr UINT PTF_CENTER = 0x80; // wins over PTF_RIGHT
inline constexpr UINT PTF_EXPANDTABS = 0x100;
inline constexpr UINT PTF_SINGLELINE = 0x200; // else the text wraps at words
inline constexpr UINT PTF_NOCLIP = 0x400;
inline constexpr UINT PTF_VCENTER = 0x800;

// Fill styles (tested in this order; none of them: hollow)
inline constexpr UINT PFS_GRAY = 0x01;
inline constexpr UINT PFS_LTGRAY = 0x02;
inline constexpr UINT PFS_DKGRAY = 0x04;
inline constexpr UINT PFS_BLACK = 0x08;

// Line styles (tested in this order; none of them: solid). Box outlines know dash and dot only.
inline constexpr UINT PLS_DASH = 0x02;
inline constexpr UINT PLS_DOT = 0x01;
inline constexpr UINT PLS_DASHDOT = 0x10;
inline constexpr UINT PLS_DASHDOTDOT = 0x20;

// Keeps the current style where a style is asked for.
inline constexpr UINT PAGE_KEEP_STYLE = 0xFFFF;

// The drawing state of a page; copied member by member.
struct CPageTextState
{
    CDC* m_pDC = nullptr;
    // Left and top of the next output, right and bottom edge of the printable area.
    int m_x = 0;
    int m_y = 0;
    int m_nRight = 0;
    int m_nBottom = 0;
    int m_nFontSize = 10; // points
    CString m_strText;
    UINT m_nFlags = 0x420; // unclipped, wrapping at words
    UINT m_nFillStyle = 0;
    UINT m_nLineStyle = 0;
    CString m_strFaceName = "Times New Roman";
    int m_nDefRight = 0;
    int m_nDefBottom = 0;
    // Where the last text ended: its right end, its height and the rectangle it took.
    int m_nLastRight = 0;
    int m_nLastHeight = 10;
    CRect m_rectLast;
    // The page's metrics of the font used last.
    TEXTMETRIC* m_pTextMetric = nullptr;
};

class CPrinter
{
  public:
    virtual ~CPrinter() = default;
    // The DrawText format of the text flags (PTF_*): a text that wraps breaks at blanks, and a
    // word too long for its line where the line is full, so that it is printed whole.
    static UINT TextFormat(UINT nFlags);
    // Draws the state's text in its rectangle (x, y, right, bottom) and stores where the text
    // ended. An empty text draws nothing and changes nothing.
    virtual void TextAt(CPageTextState& state, double dLineSpacing);
    // A straight line from (x, y) to (right, bottom).
    virtual void Polyline(CPageTextState& state, int nPenWidth);
    // The rectangle (x, y) - (right, bottom), outlined and filled.
    virtual void FilledPolygon(CPageTextState& state, int nPenWidth);
};
