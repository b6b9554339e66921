// CPage: one printed page on a printer or preview device context: formatted text rows, lines,
// boxes and check boxes in device units. Text operations change the current drawing state for
// good (a size or flags set by one call stay for the next); line and box operations keep it.
#pragma once

#include "controls/printer.h"
#include "platform/base/printdlg.h"

#include <array>
#include <cstdarg>

class CDC;

class CPage
{
  public:
    // The drawing rectangle of the page on the device context (not owned), which is set to the
    // mapping mode (MM_TEXT: device units). Times New Roman, 10 points, unclipped wrapping text.
    CPage(int nLeft, int nTop, int nRight, int nBottom, CDC* pDC, int nMapMode = MM_TEXT);
    virtual ~CPage();
    CPage(const CPage&) = delete;
    CPage& operator=(const CPage&) = delete;

    // Draws the text at the state's row and the column (-1: right after the last text) with
    // these flags (PAGE_KEEP_STYLE: the current ones) and size (0: the current one); returns the
    // next row. Nothing is drawn beyond the right or the bottom edge.
    virtual int OutputText(const char* pszText, int nColumn, UINT nFlags, int nSize);
    // printf-formatted text in the current style; returns the next row.
    virtual int Print(int nRow, int nColumn, const char* pszFormat, ...) TVX_PRINTF(4, 5);
    // The same with flags and size, which become the current style.
    virtual int PrintSized(int nRow, int nColumn, UINT nFlags, int nSize, const char* pszFormat, ...) TVX_PRINTF(6, 7);
    // A factor above 0 replaces the line spacing; returns the old one.
    virtual double SetLineSpacing(double dFactor);
    // Returns the old face name; a name (not null) becomes the current one.
    virtual CString SetFontName(const char* pszName);
    // The right end of the last text, plus the widest character of its font when asked, in
    // device units or in inches.
    virtual double GetNextColumn(BOOL bInches, BOOL bPlusChar);
    virtual COLORREF SetTextColor(COLORREF color);
    // Returns the old size in points.
    virtual int SetFontSize(int nPoints);
    // A value above 0 sets the edge, -1 restores its default; returns the edge before the call
    // (0 only reads it).
    virtual int SetRightEdge(int nValue);
    virtual int SetBottomEdge(int nValue);
    // A line from (x1, y1) to (x2, y2).
    virtual void DrawLine(int y1, int x1, int y2, int x2, int nPenWidth, UINT nLineStyle = PAGE_KEEP_STYLE);
    // A rectangle outlined with the pen and filled with the fill style.
    virtual void DrawBox(int nTop, int nLeft, int nBottom, int nRight, int nPenWidth, UINT nFillStyle = PAGE_KEEP_STYLE,
                         UINT nLineStyle = PAGE_KEEP_STYLE);
    // A square check box of the text's size at the column with the text beside it; ticked: a
    // cross, or the square filled when a fill style is given. Mode 0 is the only mode. Returns
    // the next row; the current style is kept.
    virtual int PrintFramedText(const char* pszText, BOOL bTicked, int nRow, int nColumn, int nSize, int nMode,
                                int nPenWidth, UINT nFillStyle, UINT nFlags);

    // DMORIENT_PORTRAIT or DMORIENT_LANDSCAPE: the application's printer when the page was built.
    int GetPrinterOrientation() const
    {
        return m_nOrientation;
    }

    // Inches to device units and back (truncated; 0 for 0 or less).
    int InchesToUnits(double dInches, bool bVertical) const;
    double UnitsToInches(int nUnits, bool bVertical) const;

    // The current drawing state; callers read and set its text flags (m_nFlags) directly.
    CPageTextState m_state;

  protected:
    // Saves the current state on a stack of ten; a save beyond it is refused and logged.
    bool PushState();
    // Takes back the state saved last; nothing when none is saved.
    void PopState();

  private:
    static constexpr int kStackSize = 10;
    static constexpr int kBufferSize = 5120;

    int PrintV(int nRow, int nColumn, UINT nFlags, int nSize, const char* pszFormat, va_list args);
    // Runs a drawing step on a saved state and takes the state back afterwards.
    template <class F> void KeepingState(F draw);

    CPrinter m_printer;
    std::array<CPageTextState, kStackSize> m_stack;
    int m_nStackTop = -1;
    int m_nLogPixelsX = 0;
    int m_nLogPixelsY = 0;
    int m_nLastRight = 0;
    TEXTMETRIC m_textMetric;
    double m_dLineSpacing = 1.0;
    char m_szBuffer[kBufferSize] = {};
    int m_nOrientation = DMORIENT_PORTRAIT;
};
