/*
 * Keeps the installed grid access in one atomic pointer, so installing it and reading it see whole
 * values; SetCtlgRow works through whichever access it is handed.
 */
#include "framework/ctlggrid.h"

#include <atomic>

namespace NMr
{

namespace
{
std::atomic<ICtlgGrid*> g_pCtlgGrid{nullptr};
}

void SetCtlgRow(ICtlgGrid& access, CGrid& grid, int nRow, DWORD nData)
{
    // For example, nRow 4 needs 5 rows: a 3-row grid grows to 5, and a 10-row grid is left as it
    // is.
    if (access.GetRowCount(grid) < nRow + 1)
        access.SetRowCount(grid, nRow + 1);
    access.SetRowData(grid, nRow, nData);
}

ICtlgGrid* SetCtlgGrid(ICtlgGrid* pAccess)
{
    return g_pCtlgGrid.exchange(pAccess);
}

ICtlgGrid* GetCtlgGrid()
{
    return g_pCtlgGrid.load();
}

} // namespace NMr
