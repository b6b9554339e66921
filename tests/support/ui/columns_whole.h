// Picture tests of list windows: whether every column of every grid in a window shows its heading
// and its widest text whole, and whether the grid lets the user scroll to every column.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace NTest
{

// What keeps a text of a grid of the window from showing whole, as "grid id, column title: what"
// (empty when every column shows its texts whole and can be scrolled to).
std::vector<std::string> CutColumns(QWidget* window);

} // namespace NTest
