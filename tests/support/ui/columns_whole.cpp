/*
 * Measures grid texts in the font each cell is drawn in and compares them with the room their
 * columns give, to report texts that show cut and columns that cannot be reached. TextWidth and
 * Room are the two sides of every comparison. CheckGrid walks one grid and appends its messages to
 * a shared list, which CutColumns fills from each visible grid of a window. ColumnNotInView,
 * HeadingsFit and TextFitsArea answer narrower questions about one grid with the same measures.
 */
#include "tests/support/ui/columns_whole.h"

#include "controls/grid.h"
#include "platform/gdi/font.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QWidget>

namespace NTest
{
namespace
{
// The pixels a text takes in the font; a heading is measured in bold, as it is drawn in the
// focus column.
int TextWidth(const CGrid& grid, int nRow, int nCol)
{
    LOGFONT lf;
    // A cell without a font of its own is measured in the grid's font.
    if (!grid.GetCellFont(nRow, nCol, &lf))
        lf = grid.GetGridFont();
    if (nRow < grid.GetFixedRowCount())
        lf.lfWeight = FW_SEMIBOLD;
    return QFontMetrics(NPlat::ToQFont(lf))
        .horizontalAdvance(QString::fromUtf8(grid.GetCellText(nRow, nCol).GetString()));
}

// The room a column gives a text: inside the cell's edges, a margin in from either side.
int Room(const CGrid& grid, int nWidth)
{
    // Example: a column 100 px wide with a margin of 4 leaves 100 - 8 - 2 = 90 px for its text.
    return nWidth - 2 * grid.GetMargin() - 2;
}

int DataArea(const CGrid& grid)
{
    CRect client;
    grid.GetClientRect(&client);
    return client.Width() - grid.GetFixedColumnsWidth();
}

void CheckGrid(const CGrid& grid, const QWidget* gridWidget, std::vector<std::string>& cut)
{
    CRect client;
    grid.GetClientRect(&client);
    const int nArea = client.Width() - grid.GetFixedColumnsWidth();
    const std::string who = std::to_string(NPlat::GetControlId(gridWidget)) + ", ";
    int nColumns = 0;
    // Only the scrolling columns are counted; the fixed columns are already outside the data area
    // nArea measures.
    for (int c = grid.GetFixedColumnCount(); c < grid.GetColumnCount(); ++c)
    {
        const int nWidth = grid.GetColumnWidth(c);
        nColumns += nWidth;
        const std::string title = grid.GetCellText(0, c).Str();
        const int nRoom = Room(grid, nWidth);
        // A column that elides its texts in the middle shows its heading whole.
        const CGridColumnDesc* pDesc = grid.GetColumns().GetAt(c);
        const bool bElides = pDesc && (pDesc->m_nFlags & GRIDCOL_ELIDE) != 0;
        // Such a column checks only its fixed heading rows; its data texts are allowed to be
        // elided.
        const int nRows = bElides ? grid.GetFixedRowCount() : grid.GetRowCount();
        for (int r = 0; r < nRows; ++r)
        {
            // A hidden row (height zero) shows nothing, so it cannot show a text cut.
            if (grid.GetRowHeight(r) == 0)
                continue;
            const int nNeeds = TextWidth(grid, r, c);
            if (nNeeds > nRoom)
            {
                cut.push_back(who + title + ": \"" + grid.GetCellText(r, c).Str() + "\" needs " +
                              std::to_string(nNeeds) + " px, has " + std::to_string(nRoom));
                // One message per column: the first cut text is enough to report that column.
                break;
            }
        }
    }
    // The columns fit side by side in the data area, so no bar is needed.
    if (nColumns <= nArea)
        return;
    // Wider than the grid: the grid's own bar scrolls to the last column.
    SCROLLINFO si;
    const QScrollBar* bar = nullptr;
    // Only direct children are searched; of several horizontal bars, the last one found is used.
    for (const QScrollBar* child : gridWidget->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
        if (child->orientation() == Qt::Horizontal)
            bar = child;
    // The bar must be visible to the grid and its range, nMax + 1 pixels, must reach the columns'
    // total width: columns 600 px wide need an nMax of at least 599.
    if (!bar || !bar->isVisibleTo(gridWidget) || !grid.GetScrollInfo(SB_HORZ, &si) || si.nMax + 1 < nColumns)
        cut.push_back(who + "the columns are " + std::to_string(nColumns) + " px wide in a grid of " +
                      std::to_string(nArea) + " without a bar to scroll to them");
}
} // namespace

std::vector<std::string> ColumnNotInView(const CGrid& grid, int nCol)
{
    std::vector<std::string> cut;
    const std::string title = grid.GetCellText(0, nCol).Str();
    const int nRoom = Room(grid, grid.GetColumnWidth(nCol));
    for (int r = 0; r < grid.GetRowCount(); ++r)
        if (grid.GetRowHeight(r) > 0 && TextWidth(grid, r, nCol) > nRoom)
            cut.push_back(title + ": \"" + grid.GetCellText(r, nCol).Str() + "\" needs " +
                          std::to_string(TextWidth(grid, r, nCol)) + " px, has " + std::to_string(nRoom));
    int nEnd = 0;
    // nEnd is the column's right edge measured from the first scrolling column, that is, where it
    // ends while the grid shows its first columns.
    for (int c = grid.GetFixedColumnCount(); c <= nCol; ++c)
        nEnd += grid.GetColumnWidth(c);
    if (nEnd > DataArea(grid))
        cut.push_back(title + " ends at " + std::to_string(nEnd) + " px of a data area of " +
                      std::to_string(DataArea(grid)));
    return cut;
}

bool HeadingsFit(const CGrid& grid)
{
    int nWidth = 0;
    for (int c = grid.GetFixedColumnCount(); c < grid.GetColumnCount(); ++c)
        nWidth += TextWidth(grid, 0, c) + 2 * grid.GetMargin() + 2;
    return nWidth <= DataArea(grid);
}

bool TextFitsArea(const CGrid& grid, const char* pszText)
{
    return QFontMetrics(NPlat::ToQFont(grid.GetGridFont())).horizontalAdvance(QString::fromUtf8(pszText)) <=
           Room(grid, DataArea(grid));
}

std::vector<std::string> CutColumns(QWidget* window)
{
    std::vector<std::string> cut;
    if (!window)
        return cut;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (const auto* grid = dynamic_cast<const CGrid*>(CWnd::FromWidget(w)); grid && w->isVisibleTo(window))
            CheckGrid(*grid, w, cut);
    return cut;
}

} // namespace NTest
