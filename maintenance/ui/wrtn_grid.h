// CWrtnGrid: the damper grid of the run dialog. A click on a column heading, while the grid
// sorts by headings, is told to the owner (GRIDN_COLUMNCLICK); the grid prints the damper list
// of the maintenance protocol.
#pragma once

#include "controls/grid.h"

class CWrtnGrid : public CGrid
{
  public:
    void OnColumnHeadingClick(CGridCellPos cell) override;

    // The protocol's page count on this page size into the print information (the cover page
    // counted); the number of rows looked at.
    int OnCalcMaxPages(CDC* pDC, CPrintInfo* pInfo);
    // The damper rows of one protocol page from the print state's next row on.
    void OnPrintListe(CDC* pDC, CPrintInfo* pInfo);
};
