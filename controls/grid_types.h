// The grid's value types: cell positions and ranges, cells, the masked item record, the
// notification record and the codes and flags owners use.
#pragma once

#include "framework/ctlggrid.h"
#include "platform/base/cstring.h"
#include "platform/gdi/gdi.h"

#include <cstdint>

// Cell state bits
inline constexpr UINT GVIS_FOCUSED = 0x1;
inline constexpr UINT GVIS_SELECTED = 0x2;
inline constexpr UINT GVIS_READONLY = 0x8;

// Masks of CGridItemRec
inline constexpr UINT GVIF_TEXT = 0x1;
inline constexpr UINT GVIF_PARAM = 0x4;
inline constexpr UINT GVIF_STATE = 0x8;
inline constexpr UINT GVIF_BKCLR = 0x10;
inline constexpr UINT GVIF_FGCLR = 0x20;
inline constexpr UINT GVIF_FORMAT = 0x40;
inline constexpr UINT GVIF_FONT = 0x80;

// A colour argument that says: leave the colour as it is.
inline constexpr COLORREF CLR_LEAVE = 0xFFFFFFFF;

// Grid flags of CGrid::SetupColumns
inline constexpr UINT GRIDF_READONLY = 1;
inline constexpr UINT GRIDF_ASKROWLEAVE = 2;
inline constexpr UINT GRIDF_ROWSELECT = 4;
inline constexpr UINT GRIDF_SELECTSORT = 8;

// Column flags
inline constexpr UINT GRIDCOL_READONLY = 1;
inline constexpr UINT GRIDCOL_CHOICES = 2;
inline constexpr UINT GRIDCOL_RIGHT = 8;
inline constexpr UINT GRIDCOL_CENTER = 0x10;
// A text too wide for the column shows its start and its end with "..." between, so that texts
// that differ only at their end read apart; a stretched column may then be narrower than its
// widest text (down to its heading) instead of scrolling sideways.
inline constexpr UINT GRIDCOL_ELIDE = 0x20;

// Notification codes
inline constexpr int GRIDN_ROWDELETED = -97;
inline constexpr int GRIDN_ROWDELETING = -98;
inline constexpr int GRIDN_CELLCHANGED = -99;
inline constexpr int GRIDN_ROWLEAVEQUERY = -100;
inline constexpr int GRIDN_FILLCHOICES = -101;
inline constexpr int GRIDN_DBLCLICK = -102;
inline constexpr int GRIDN_ROWENTERED = -103;
inline constexpr int GRIDN_ROWLEFT = -104;
inline constexpr int GRIDN_BEGINEDIT = -105;
inline constexpr int GRIDN_ENDEDIT = -106;
inline constexpr int GRIDN_COLUMNCLICK = -108;

struct CGridCellPos
{
    int row = -1;
    int col = -1;

    constexpr CGridCellPos() = default;
    constexpr CGridCellPos(int nRow, int nCol) : row(nRow), col(nCol)
    {
    }
    constexpr bool operator==(const CGridCellPos& o) const
    {
        return row == o.row && col == o.col;
    }
    constexpr bool operator!=(const CGridCellPos& o) const
    {
        return !(*this == o);
    }
    constexpr bool operator<(const CGridCellPos& o) const
    {
        return row != o.row ? row < o.row : col < o.col;
    }
};

struct CGridCellRange
{
    int minRow = -1;
    int minCol = -1;
    int maxRow = -1;
    int maxCol = -1;
};

// The font of a cell, read and assigned as a LOGFONT. Each font is kept once for the whole
// program; cells hold only its number, so that the many cells with the grid's font share it.
class CGridCellFont
{
  public:
    CGridCellFont() = default;
    CGridCellFont(const LOGFONT& font) : m_nId(Share(font))
    {
    }
    CGridCellFont& operator=(const LOGFONT& font)
    {
        m_nId = Share(font);
        return *this;
    }
    operator const LOGFONT&() const
    {
        return Get();
    }
    const LOGFONT& Get() const;
    bool operator==(const CGridCellFont& o) const
    {
        return m_nId == o.m_nId;
    }

  private:
    static std::uint32_t Share(const LOGFONT& font);
    std::uint32_t m_nId = 0;
};

struct CGridCellRec
{
    UINT state = 0;
    UINT format = 0;
    CString text;
    COLORREF backColor = CLR_GRID_DEFAULT;
    COLORREF textColor = CLR_GRID_DEFAULT;
    CGridCellFont font;
    int extra = 0;

    bool operator==(const CGridCellRec&) const = default;
};

struct CGridItemRec
{
    int row = 0;
    int col = 0;
    UINT mask = 0;
    UINT state = 0;
    UINT format = 0;
    CString text;
    COLORREF backColor = CLR_GRID_DEFAULT;
    COLORREF textColor = CLR_GRID_DEFAULT;
    int userValue = 0;
    LOGFONT font;
};

struct CGridNotifyRec
{
    NMHDR hdr;
    int guiId = 0;
    int row = 0;
    int col = 0;
    void* data = nullptr;
};
