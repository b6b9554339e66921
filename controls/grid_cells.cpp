// CGrid: the cell store and the table size.
#include "controls/grid.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

// Rows move their records when rows come and go; a copy would copy every text.
static_assert(std::is_nothrow_move_constructible_v<CGridCellRec> && std::is_nothrow_move_assignable_v<CGridCellRec>);

namespace
{
// Rows made alike share their cells up to this many kinds of row; a row unlike all of them gets
// records of its own at once.
constexpr std::size_t kSharedRowKinds = 16;
// Rows of records in one block.
constexpr std::size_t kBlockRows = 128;

// Blocks of grids that went, kept for the grids that come: a window closed with thousands of rows
// would give its blocks back to the heap at once, the heap hand them back to the system, and the
// next window take them again page by page. Up to kReservedBytes are kept.
constexpr std::size_t kReservedBytes = std::size_t{1} << 20;
struct SReservedBlocks
{
    std::mutex mutex;
    std::size_t nBytes = 0;
    std::vector<std::pair<std::size_t, std::unique_ptr<std::byte[]>>> blocks;
};
SReservedBlocks& Reserved()
{
    // Never destroyed: a grid that outlives the statics still gives its blocks here.
    static auto* reserved = new SReservedBlocks;
    return *reserved;
}

// A block of the size, kept or new.
std::unique_ptr<std::byte[]> TakeBlock(std::size_t nBytes)
{
    SReservedBlocks& reserved = Reserved();
    {
        const std::lock_guard lock(reserved.mutex);
        for (auto it = reserved.blocks.rbegin(); it != reserved.blocks.rend(); ++it)
            if (it->first == nBytes)
            {
                std::unique_ptr<std::byte[]> block = std::move(it->second);
                reserved.blocks.erase(std::next(it).base());
                reserved.nBytes -= nBytes;
                return block;
            }
    }
    return std::unique_ptr<std::byte[]>(new std::byte[nBytes]);
}

// Blocks of the size no longer used: kept while there is room, else freed.
void GiveBlocks(std::vector<std::unique_ptr<std::byte[]>>& blocks, std::size_t nBytes)
{
    SReservedBlocks& reserved = Reserved();
    const std::lock_guard lock(reserved.mutex);
    for (std::unique_ptr<std::byte[]>& block : blocks)
        if (reserved.nBytes + nBytes <= kReservedBytes)
        {
            reserved.blocks.emplace_back(nBytes, std::move(block));
            reserved.nBytes += nBytes;
        }
    blocks.clear();
}
const char* const kNewRow = "*";
} // namespace

CGridCellRec CGrid::NewCell(int nRow, int nCol)
{
    CGridCellRec cell;
    cell.font = m_cellFont;
    if (nRow > 0 && nCol > 0 && nCol < m_nCols)
    {
        // Data cells take the alignment of the cell above, so of their column heading.
        if (const CGridCellRec* above = Cell(nRow - 1, nCol))
            cell.format = above->format;
    }
    if (nRow > 0)
        if (const CGridColumnDesc* desc = m_columns.GetAt(nCol); desc && desc->IsReadOnlyColumn())
            cell.state |= GVIS_READONLY;
    return cell;
}

void CGrid::FreeCell(CGridCellRec* pCell, int nRow, int nCol)
{
    if (!pCell)
        return;
    if (Cell(nRow, nCol) == pCell)
        SetCellState(nRow, nCol, 0);
    else
        pCell->state = 0;
    pCell->text.Empty();
}

CGridCellRec* CGrid::GetCellRec(int nRow, int nCol) const
{
    // The grid hands out its own cells for change also from its const side; what the caller
    // writes into the text or the font is measured anew.
    auto* self = const_cast<CGrid*>(this);
    self->ColumnTextsChanged(nCol);
    return self->StoredCell(nRow, nCol);
}

CGridCellRec* CGrid::StoredCell(int nRow, int nCol)
{
    if (!IsValid(nRow, nCol))
        return nullptr;
    SRow& row = m_rows[static_cast<std::size_t>(nRow)];
    if (!row.cells)
        row.cells = NewRecords(m_newRows[row.nNew].data());
    return &row.cells[nCol];
}

CGridCellRec* CGrid::NewRecords(const CGridCellRec* cells)
{
    const auto cols = static_cast<std::size_t>(m_nCols);
    CGridCellRec* room = nullptr;
    if (!m_freeRecords.empty())
    {
        room = m_freeRecords.back();
        m_freeRecords.pop_back();
    }
    else
    {
        if (m_recordBlocks.empty() || m_nRowsInLastBlock == kBlockRows)
        {
            // Raw room: the records are made in it as rows need them.
            m_recordBlocks.push_back(TakeBlock(kBlockRows * cols * sizeof(CGridCellRec)));
            m_nRowsInLastBlock = 0;
        }
        room = reinterpret_cast<CGridCellRec*>(m_recordBlocks.back().get()) + m_nRowsInLastBlock * cols;
        ++m_nRowsInLastBlock;
    }
    try
    {
        std::uninitialized_copy_n(cells, cols, room);
    }
    catch (...)
    {
        m_freeRecords.push_back(room);
        throw;
    }
    return room;
}

void CGrid::FreeRecords(CGridCellRec* records)
{
    if (!records)
        return;
    std::destroy_n(records, static_cast<std::size_t>(m_nCols));
    m_freeRecords.push_back(records);
}

bool CGrid::NewRowCells(int nRow, const CString* pHeading, const std::vector<CGridCellRec>* pLike,
                        std::vector<CGridCellRec>& cells)
{
    cells.clear();
    bool same = pLike && pLike->size() == static_cast<std::size_t>(m_nCols);
    for (int c = 0; c < m_nCols; ++c)
    {
        CGridCellRec cell = NewCell(nRow, c);
        if (c == 0 && pHeading)
        {
            cell.text = *pHeading;
            cell.extra = 0;
        }
        const auto i = static_cast<std::size_t>(c);
        if (same && cell == (*pLike)[i])
            continue;
        if (same)
        {
            same = false;
            cells.assign(pLike->begin(), pLike->begin() + static_cast<std::ptrdiff_t>(i));
        }
        cells.push_back(std::move(cell));
    }
    return same;
}

CGrid::SRow CGrid::MakeRow(std::vector<CGridCellRec>& cells)
{
    SRow row;
    // The row before is most often made alike.
    for (std::size_t k = m_newRows.size(); k-- > 0;)
        if (m_newRows[k] == cells)
        {
            row.nNew = static_cast<std::uint32_t>(k);
            return row;
        }
    if (m_newRows.size() < kSharedRowKinds || cells.empty())
    {
        row.nNew = static_cast<std::uint32_t>(m_newRows.size());
        m_newRows.push_back(cells);
    }
    else
        row.cells = NewRecords(cells.data());
    return row;
}

BOOL CGrid::SetRowCount(int nRows)
{
    if (nRows < 0)
        return FALSE;
    if (nRows == m_nRows)
        return TRUE;
    ColumnTextsChanged(-1);
    if (nRows < m_nFixedRows)
        m_nFixedRows = nRows;
    if (m_focus.row >= nRows)
        SetFocusCell(-1, -1);

    for (int r = m_nRows - 1; r >= nRows; --r)
        EraseRow(r);

    const auto rows = static_cast<std::size_t>(nRows);
    m_rows.reserve(rows);
    m_rowHeights.resize(rows, m_nDefRowHeight);
    m_rowData.resize(rows, 0);
    m_rowFlags.resize(rows, 0);
    // Each new row with index >= fixed row count is a new-record row: "*" in its heading.
    const CString star(kNewRow);
    std::vector<CGridCellRec> cells;
    cells.reserve(static_cast<std::size_t>(m_nCols));
    for (int r = m_nRows; r < nRows; ++r)
    {
        // Most rows come out as the one made before them.
        const SRow before = m_rows.empty() ? SRow() : m_rows.back();
        const std::vector<CGridCellRec>* like = !m_rows.empty() && !before.cells ? &m_newRows[before.nNew] : nullptr;
        if (NewRowCells(r, r >= m_nFixedRows ? &star : nullptr, like, cells))
            m_rows.push_back(before);
        else
            m_rows.push_back(MakeRow(cells));
        m_nRows = r + 1;
    }
    if (CanPaint())
    {
        UpdateScrollBars();
        Invalidate();
    }
    return TRUE;
}

BOOL CGrid::SetColumnCount(int nCols)
{
    if (nCols < 0)
        return FALSE;
    if (nCols == m_nCols)
        return TRUE;
    ColumnTextsChanged(-1);
    if (nCols < m_nFixedCols)
        m_nFixedCols = nCols;
    if (m_focus.col >= nCols)
        SetFocusCell(-1, -1);

    for (int r = 0; r < m_nRows; ++r)
        if (CGridCellRec* cells = m_rows[static_cast<std::size_t>(r)].cells)
            for (int c = m_nCols - 1; c >= nCols; --c)
                FreeCell(&cells[c], r, c);
    // The records move to blocks for the new row width. New cells are made row by row, so that
    // each sees the one above it in its new shape; a row reads its own cells in the new shape
    // meanwhile. The rows without records are shared anew.
    const int oldCols = m_nCols;
    const auto kept = static_cast<std::size_t>(std::min(oldCols, nCols));
    const std::vector<std::vector<CGridCellRec>> oldNewRows = std::move(m_newRows);
    m_newRows.clear();
    std::vector<std::unique_ptr<std::byte[]>> oldBlocks = std::move(m_recordBlocks);
    m_recordBlocks.clear();
    m_freeRecords.clear();
    m_nRowsInLastBlock = 0;
    m_colWidths.resize(static_cast<std::size_t>(nCols), m_nDefColWidth);
    m_nCols = nCols;
    std::vector<CGridCellRec> cells;
    for (int r = 0; r < m_nRows; ++r)
    {
        SRow& row = m_rows[static_cast<std::size_t>(r)];
        const bool stored = row.cells != nullptr;
        cells.assign(static_cast<std::size_t>(nCols), CGridCellRec());
        if (stored)
        {
            std::move(row.cells, row.cells + kept, cells.begin());
            std::destroy_n(row.cells, static_cast<std::size_t>(oldCols));
        }
        else
            std::copy_n(oldNewRows[row.nNew].begin(), kept, cells.begin());
        row = SRow();
        if (nCols == 0)
        {
            row = MakeRow(cells);
            continue;
        }
        row.cells = NewRecords(cells.data());
        for (int c = oldCols; c < nCols; ++c)
            row.cells[c] = NewCell(r, c);
        if (!stored)
        {
            cells.assign(row.cells, row.cells + nCols);
            FreeRecords(row.cells);
            row = MakeRow(cells);
        }
    }
    if (CanPaint())
    {
        UpdateScrollBars();
        Invalidate();
    }
    return TRUE;
}

BOOL CGrid::SetFixedRowCount(int nFixedRows)
{
    if (nFixedRows < 0)
        return FALSE;
    if (m_nRows < nFixedRows && !SetRowCount(nFixedRows))
        return FALSE;
    if (m_focus.row < nFixedRows)
        SetFocusCell(-1, -1);
    if (m_nRecordRow < nFixedRows)
        m_nRecordRow = 0;
    // Headings and data are measured apart.
    ColumnTextsChanged(-1);
    m_nFixedRows = nFixedRows;
    InvalidateIfPainting();
    return TRUE;
}

BOOL CGrid::SetFixedColumnCount(int nFixedCols)
{
    if (nFixedCols < 0)
        return FALSE;
    if (m_nCols < nFixedCols && !SetColumnCount(nFixedCols))
        return FALSE;
    if (m_focus.col < nFixedCols)
        SetFocusCell(-1, -1);
    ColumnTextsChanged(-1);
    m_nFixedCols = nFixedCols;
    InvalidateIfPainting();
    return TRUE;
}

void CGrid::InvalidateIfPainting()
{
    if (CanPaint())
        Invalidate();
}

void CGrid::EraseRow(int nRow)
{
    // A row without records has no cell to free.
    if (CGridCellRec* cells = m_rows[static_cast<std::size_t>(nRow)].cells)
    {
        for (int c = 0; c < m_nCols; ++c)
            FreeCell(&cells[c], nRow, c);
        FreeRecords(cells);
    }
    m_rows.erase(m_rows.begin() + nRow);
    m_rowHeights.erase(m_rowHeights.begin() + nRow);
    m_rowData.erase(m_rowData.begin() + nRow);
    m_rowFlags.erase(m_rowFlags.begin() + nRow);
    --m_nRows;
    ColumnTextsChanged(-1);
    // The record row goes with its row, or moves up with it.
    if (m_nRecordRow == nRow)
        m_nRecordRow = 0;
    else if (m_nRecordRow > nRow)
        --m_nRecordRow;
}

void CGrid::RemoveAll()
{
    ResetSelection();
    for (int r = m_nRows - 1; r >= 0; --r)
        EraseRow(r);
    m_rowHeights.clear();
    m_colWidths.clear();
    m_rowData.clear();
    m_rowFlags.clear();
    m_rows.clear();
    m_newRows.clear();
    GiveBlocks(m_recordBlocks, kBlockRows * static_cast<std::size_t>(m_nCols) * sizeof(CGridCellRec));
    m_freeRecords.clear();
    m_nRowsInLastBlock = 0;
    m_selected.clear();
    m_columns.RemoveAll();
    m_bStretched = false;
    m_stretchTargets.clear();
    m_focus = CGridCellPos();
    m_nRecordRow = 0;
    m_nRows = m_nCols = m_nFixedRows = m_nFixedCols = 0;
    UpdateScrollBars();
}

BOOL CGrid::IsValid(const CGridCellRange& r) const
{
    return IsValid(r.minRow, r.minCol) && IsValid(r.maxRow, r.maxCol) && r.maxRow >= r.minRow && r.maxCol >= r.minCol
               ? TRUE
               : FALSE;
}

CString CGrid::GetCellText(int nRow, int nCol, int* pExtra) const
{
    const CGridCellRec* cell = Cell(nRow, nCol);
    if (!cell)
        return CString();
    if (pExtra)
        *pExtra = cell->extra;
    return cell->text;
}

UINT CGrid::GetCellState(int nRow, int nCol) const
{
    const CGridCellRec* cell = Cell(nRow, nCol);
    return cell ? cell->state : 0;
}

BOOL CGrid::SetCellState(int nRow, int nCol, UINT nState)
{
    if (!IsValid(nRow, nCol))
        return FALSE;
    // The selected-cells map holds exactly the cells with the selected bit.
    if (nState & GVIS_SELECTED)
        m_selected[CellKey(nRow, nCol)] = CGridCellPos(nRow, nCol);
    else if (!m_selected.empty())
        m_selected.erase(CellKey(nRow, nCol));
    SRow& row = m_rows[static_cast<std::size_t>(nRow)];
    if (row.cells)
        row.cells[nCol].state = nState;
    else if (m_newRows[row.nNew][static_cast<std::size_t>(nCol)].state != nState)
        StoredCell(nRow, nCol)->state = nState;
    return TRUE;
}

UINT CGrid::GetCellFormat(int nRow, int nCol) const
{
    const CGridCellRec* cell = Cell(nRow, nCol);
    return cell ? cell->format : 0;
}

BOOL CGrid::SetCellBackColor(int nRow, int nCol, COLORREF color)
{
    const CGridCellRec* cell = Cell(nRow, nCol);
    if (!cell)
        return FALSE;
    if (cell->backColor != color)
        StoredCell(nRow, nCol)->backColor = color;
    return TRUE;
}

BOOL CGrid::SetCellTextColor(int nRow, int nCol, COLORREF color)
{
    const CGridCellRec* cell = Cell(nRow, nCol);
    if (!cell)
        return FALSE;
    if (cell->textColor != color)
        StoredCell(nRow, nCol)->textColor = color;
    return TRUE;
}

BOOL CGrid::GetCellFont(int nRow, int nCol, LOGFONT* pFont) const
{
    const CGridCellRec* cell = Cell(nRow, nCol);
    if (!cell || !pFont)
        return FALSE;
    *pFont = cell->font;
    return TRUE;
}

BOOL CGrid::SetCellFont(int nRow, int nCol, const LOGFONT& font)
{
    const CGridCellRec* cell = Cell(nRow, nCol);
    if (!cell)
        return FALSE;
    const CGridCellFont shared(font);
    if (!(cell->font == shared))
    {
        StoredCell(nRow, nCol)->font = shared;
        ColumnTextsChanged(nCol);
    }
    return TRUE;
}

BOOL CGrid::GetItem(CGridItemRec* pItem) const
{
    const CGridCellRec* cell = pItem ? Cell(pItem->row, pItem->col) : nullptr;
    if (!cell)
        return FALSE;
    const UINT mask = pItem->mask;
    if (mask & GVIF_TEXT)
        pItem->text = cell->text;
    if (mask & GVIF_STATE)
        pItem->state = cell->state;
    if (mask & GVIF_BKCLR)
        pItem->backColor = cell->backColor;
    if (mask & GVIF_FGCLR)
        pItem->textColor = cell->textColor;
    if (mask & GVIF_FORMAT)
        pItem->format = cell->format;
    if (mask & GVIF_FONT)
        pItem->font = cell->font;
    return TRUE;
}

BOOL CGrid::SetItem(const CGridItemRec* pItem)
{
    if (!pItem || !Cell(pItem->row, pItem->col))
        return FALSE;
    const UINT mask = pItem->mask;
    if (mask & GVIF_STATE)
        SetCellState(pItem->row, pItem->col, pItem->state);
    if (!(mask & (GVIF_TEXT | GVIF_BKCLR | GVIF_FGCLR | GVIF_FORMAT | GVIF_FONT)))
        return TRUE;
    CGridCellRec* cell = StoredCell(pItem->row, pItem->col);
    if (mask & (GVIF_TEXT | GVIF_FONT))
        ColumnTextsChanged(pItem->col);
    if (mask & GVIF_TEXT)
        cell->text = pItem->text;
    if (mask & GVIF_BKCLR)
        cell->backColor = pItem->backColor;
    if (mask & GVIF_FGCLR)
        cell->textColor = pItem->textColor;
    if (mask & GVIF_FORMAT)
        cell->format = pItem->format;
    if (mask & GVIF_FONT)
        cell->font = pItem->font;
    return TRUE;
}
