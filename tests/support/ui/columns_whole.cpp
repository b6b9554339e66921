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
    if (!grid.GetCellFont(nRow, nCol, &lf))
        lf = grid.GetGridFont();
    if (nRow < grid.GetFixedRowCount())
        lf.lfWeight = FW_SEMIBOLD;
    return QFontMetrics(NPlat::ToQFont(lf))
        .horizontalAdvance(QString::fromUtf8(grid.GetCellText(nRow, nCol).GetString()));
}

void CheckGrid(const CGrid& grid, const QWidget* gridWidget, std::vector<std::string>& cut)
{
    CRect client;
    grid.GetClientRect(&client);
    const int nArea = client.Width() - grid.GetFixedColumnsWidth();
    const std::string who = std::to_string(NPlat::GetControlId(gridWidget)) + ", ";
    int nColumns = 0;
    for (int c = grid.GetFixedColumnCount(); c < grid.GetColumnCount(); ++c)
    {
        const int nWidth = grid.GetColumnWidth(c);
        nColumns += nWidth;
        const std::string title = grid.GetCellText(0, c).Str();
        // The text is drawn inside the cell's edges, a margin in from either side.
        const int nRoom = nWidth - 2 * grid.GetMargin() - 2;
        for (int r = 0; r < grid.GetRowCount(); ++r)
        {
            if (grid.GetRowHeight(r) == 0)
                continue;
            const int nNeeds = TextWidth(grid, r, c);
            if (nNeeds > nRoom)
            {
                cut.push_back(who + title + ": \"" + grid.GetCellText(r, c).Str() + "\" needs " +
                              std::to_string(nNeeds) + " px, has " + std::to_string(nRoom));
                break;
            }
        }
    }
    if (nColumns <= nArea)
        return;
    // Wider than the grid: the grid's own bar scrolls to the last column.
    SCROLLINFO si;
    const QScrollBar* bar = nullptr;
    for (const QScrollBar* child : gridWidget->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
        if (child->orientation() == Qt::Horizontal)
            bar = child;
    if (!bar || !bar->isVisibleTo(gridWidget) || !grid.GetScrollInfo(SB_HORZ, &si) || si.nMax + 1 < nColumns)
        cut.push_back(who + "the columns are " + std::to_string(nColumns) + " px wide in a grid of " +
                      std::to_string(nArea) + " without a bar to scroll to them");
}
} // namespace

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
