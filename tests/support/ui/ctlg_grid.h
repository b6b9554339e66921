// A grid for the managers' catalogues: the grid access installed for the life of the object, a
// grid with one column per title (GUI-IDs from 1), and its data rows as text.
#pragma once

#include "controls/grid.h"
#include "controls/grid_ctlg.h"

#include <QPoint>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace NTest
{

// The middle of a cell in the grid's window (where a user clicks it).
inline QPoint CellCenter(const CGrid& grid, int nRow, int nCol)
{
    CRect rect;
    EXPECT_TRUE(grid.GetCellRect(nRow, nCol, &rect)) << nRow << "," << nCol;
    return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

class CCtlgGrid
{
  public:
    CCtlgGrid(int nCtrlId, std::initializer_list<const char*> titles) : m_pPrevious(NMr::SetCtlgGrid(&m_access))
    {
        EXPECT_TRUE(m_grid.Create(CRect(0, 0, 400, 200), nullptr, nCtrlId));
        m_grid.SetupColumns(GRIDF_READONLY, {nullptr});
        for (const char* title : titles)
            m_grid.AddColumn(++m_nColumns, title, 0, 0, 0);
    }
    ~CCtlgGrid()
    {
        NMr::SetCtlgGrid(m_pPrevious);
    }
    CCtlgGrid(const CCtlgGrid&) = delete;
    CCtlgGrid& operator=(const CCtlgGrid&) = delete;

    CGrid& Grid()
    {
        return m_grid;
    }

    // Each data row as "rowdata|cell 1|cell 2|...".
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int r = 1; r < m_grid.GetRowCount(); ++r)
        {
            std::string row = std::to_string(m_grid.GetRowData(r));
            for (int id = 1; id <= m_nColumns; ++id)
                row += "|" + m_grid.GetCellTextById(r, id).Str();
            rows.push_back(row);
        }
        return rows;
    }

  private:
    CGridCtlgAccess m_access;
    NMr::ICtlgGrid* m_pPrevious;
    CGrid m_grid;
    int m_nColumns = 0;
};

} // namespace NTest
