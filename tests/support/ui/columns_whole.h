// Picture tests of list windows: whether every column of every grid in a window shows its heading
// and its widest text whole, and whether the grid lets the user scroll to every column.
#pragma once

#include <string>
#include <vector>

class CGrid;
class QWidget;

namespace NTest
{

// What keeps a text of a grid of the window from showing whole, as "grid id, column title: what"
// (empty when every column shows its texts whole and can be scrolled to; a column that elides its
// texts in the middle, its heading).
std::vector<std::string> CutColumns(QWidget* window);

// What keeps a column from showing its heading and every text whole while the grid shows its
// first columns: a text wider than the column, the column reaching past the grid's client area
// (empty when it shows them whole).
std::vector<std::string> ColumnNotInView(const CGrid& grid, int nCol);
// Whether the grid's data area holds every column at its heading's width: each heading would show
// at once, whole.
bool HeadingsFit(const CGrid& grid);
// Whether the text shows whole in the grid's data area (a column that starts there).
bool TextFitsArea(const CGrid& grid, const char* pszText);

} // namespace NTest
