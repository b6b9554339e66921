/*
 * Does the grid's own heading handling first, then notifies the owner about sortable, non-fixed
 * columns.
 */
#include "maintenance/ui/wrtn_grid.h"

void CWrtnGrid::OnColumnHeadingClick(CGridCellPos cell)
{
    CGrid::OnColumnHeadingClick(cell);
    if (GetSortOnHeadingClick() && cell.col >= GetFixedColumnCount())
        SendNotify(0, cell.col, GRIDN_COLUMNCLICK);
}
