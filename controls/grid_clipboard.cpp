// CGrid: the clipboard: the selected cells as plain text (cells split by tabs, rows by line
// feeds) and pasting such a text from a cell on (a row ends at any line break).
#include "controls/grid.h"

#include "platform/base/codec.h"
#include "platform/ui/clipboard.h"

namespace
{
// The lines of a text at its line ends (CR LF, or any line break alone: a cell holds one line);
// an empty last line goes.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (std::size_t pos = 0, len = 1; pos < text.size(); pos += len)
    {
        const char32_t cp = NPlat::Utf8Decode(text, pos, len);
        // A byte that is no UTF-8 stays a part of its line.
        if ((len == 1 && cp >= 0x80) || !NPlat::IsLineBreak(cp))
        {
            lines.back().append(text, pos, len);
            continue;
        }
        if (cp == U'\r' && pos + 1 < text.size() && text[pos + 1] == '\n')
            ++len;
        lines.emplace_back();
    }
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

std::vector<std::string> SplitCells(const std::string& line)
{
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return cells;
        start = tab + 1;
    }
}
} // namespace

std::unique_ptr<COleDataSource> CGrid::CopySelectionToData()
{
    const CGridCellRange bounds = GetSelectionBounds();
    if (!IsValid(bounds))
        return nullptr;
    std::string text;
    for (int r = bounds.minRow; r <= bounds.maxRow; ++r)
    {
        for (int c = bounds.minCol; c <= bounds.maxCol; ++c)
        {
            if (GetCellState(r, c) & GVIS_SELECTED)
            {
                const CString cell = GetCellText(r, c);
                text += cell.IsEmpty() ? std::string(" ") : cell.Str();
            }
            if (c < bounds.maxCol)
                text += '\t';
        }
        if (r < bounds.maxRow)
            text += '\n';
    }
    auto source = std::make_unique<COleDataSource>();
    source->CacheData(CF_TEXT, std::move(text));
    return source;
}

void CGrid::CopyToClipboard()
{
    if (const std::unique_ptr<COleDataSource> source = CopySelectionToData())
        source->SetClipboard();
}

void CGrid::CutToClipboard()
{
    if (!m_bEditable.Get())
        return;
    CopyToClipboard();
    ClearSelectedCells();
}

void CGrid::ClearSelectedCells()
{
    if (!m_bEditable.Get())
        return;
    const auto selected = m_selected;
    for (const auto& [key, cell] : selected)
    {
        if (!IsCellEditable(cell.row, cell.col) || KeepsChoice(cell.col))
            continue;
        SetCellState(cell.row, cell.col, GetCellState(cell.row, cell.col) & ~GVIS_SELECTED);
        // The owner hears of every cell emptied, as of the Delete key.
        if (GetCellText(cell.row, cell.col).IsEmpty())
            continue;
        SetCellText(cell.row, cell.col, CString(), 0);
        SendNotify(cell.row, cell.col, GRIDN_CELLCHANGED);
        m_bWasEdited = true;
    }
    InvalidateIfPainting();
}

int CGrid::LastPasteRow(int nRow) const
{
    if (!m_bRowLeaveQuery.Get())
        return m_nRows - 1;
    const int nEdited = m_nRecordRow > 0 ? m_nRecordRow : m_focus.row;
    return nRow >= m_nFixedRows && nRow == nEdited ? nRow : -1;
}

CGridCellPos CGrid::PasteTarget() const
{
    if (IsValid(m_focus))
        return m_focus;
    CGridCellPos target = GetTopLeftDataCell();
    if (m_bRowLeaveQuery.Get() && IsValid(target))
        target.row = m_nRecordRow;
    return target;
}

void CGrid::PasteFromClipboard()
{
    if (!m_bEditable.Get())
        return;
    const CGridCellPos target = PasteTarget();
    if (!IsValid(target))
        return;
    COleDataObject data;
    if (data.AttachClipboard())
        PasteData(target.row, target.col, &data);
}

BOOL CGrid::PasteData(int nRow, int nCol, COleDataObject* pDataObject)
{
    if (!IsValid(nRow, nCol) || !IsCellEditable(nRow, nCol) || !pDataObject || !pDataObject->IsDataAvailable(CF_TEXT))
        return FALSE;
    const int nLastRow = LastPasteRow(nRow);
    if (nLastRow < nRow)
        return FALSE;
    std::string text = pDataObject->GetData(CF_TEXT);
    if (const std::size_t end = text.find('\0'); end != std::string::npos)
        text.resize(end);

    // Cells outside the table, cells that may not be edited and choice cells are left alone;
    // each changed cell is reported to the owner as an edit is.
    const std::vector<std::string> lines = SplitLines(text);
    for (std::size_t n = 0; n < lines.size(); ++n)
    {
        const int row = nRow + static_cast<int>(n);
        if (row > nLastRow)
            break;
        const std::vector<std::string> cells = SplitCells(lines[n]);
        for (std::size_t k = 0; k < cells.size(); ++k)
        {
            const int col = nCol + static_cast<int>(k);
            if (col >= m_nCols)
                break;
            SetCellState(row, col, GetCellState(row, col) & ~GVIS_SELECTED);
            // A choice cell takes only what its list offers, by its list.
            if (!IsCellEditable(row, col) || m_columns.HasChoicesAt(col))
                continue;
            CString value(cells[k]);
            value.Trim(" ");
            if (value == GetCellText(row, col))
                continue;
            SendNotify(row, col, GRIDN_CELLCHANGED);
            m_bWasEdited = true;
            SetCellText(row, col, value, 0);
        }
    }
    InvalidateIfPainting();
    return TRUE;
}

BOOL CGrid::CanCopy() const
{
    return IsValid(GetSelectionBounds());
}

BOOL CGrid::CanCut() const
{
    return CanCopy() && m_bEditable.Get() ? TRUE : FALSE;
}

BOOL CGrid::CanPaste() const
{
    if (!IsValid(m_focus) || !IsCellEditable(m_focus.row, m_focus.col) || LastPasteRow(m_focus.row) < m_focus.row)
        return FALSE;
    COleDataObject data;
    return data.AttachClipboard() && data.IsDataAvailable(CF_TEXT) ? TRUE : FALSE;
}
