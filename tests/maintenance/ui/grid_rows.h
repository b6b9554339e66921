// The data rows of a grid as text: the cells of the GUI-IDs joined by "|".
#pragma once

#include "controls/grid.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace NTest
{

inline std::vector<std::string> GridRows(const CGrid& grid, std::initializer_list<int> ids)
{
    std::vector<std::string> rows;
    for (int r = 1; r < grid.GetRowCount(); ++r)
    {
        std::string row;
        for (int id : ids)
            row += (id == *ids.begin() ? "" : "|") + grid.GetCellTextById(r, id).Str();
        rows.push_back(row);
    }
    return rows;
}

} // namespace NTest
