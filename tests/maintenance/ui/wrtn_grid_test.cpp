// The runs listed into a grid: the runs that can be executed with their next date, and the
// protocols of executed runs.
#include "maintenance/wrtn_mngr.h"
#include "tests/maintenance/maint_db.h"
#include "tests/support/ui/ctlg_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class WrtnGrid : public NTest::CMaintDb
{
  protected:
    // Stores one run through CWrtnMngr and returns its id. Its date is 05.03.2024 14:07:09 plus
    // nDatum seconds (60 gives 14:08:09 in the expected rows), so the argument sets the order by
    // date. Every run gets the next maintenance date 01.04.2024 06:30.
    int Store(const char* pszName, int nStatus, bool bAuto, std::int64_t nDatum)
    {
        CWrtnCard run;
        run.m_strName = pszName;
        run.m_nStatus = nStatus;
        run.m_bAutoStart = bAuto;
        run.m_tDatum = NLib::CDateTime(2024, 3, 5, 14, 7, 9, -1);
        run.m_tDatum += NLib::CDuration(nDatum);
        run.m_tNextMaintDate = NLib::CDateTime(2024, 4, 1, 6, 30, 0, -1);
        CWrtnMngr mngr;
        int nId = 0;
        EXPECT_TRUE(mngr.OnMakeCard(&run, &nId));
        return nId;
    }
};

// Mode 1 lists A (new) and B (aborted) with a next-maintenance column, in date order, although B
// was stored first; A shows "Nein" there. Mode 2 lists the executed C (ok) and D (timeout) without
// that column.
TEST_F(WrtnGrid, RunsAndProtocolsByDate)
{
    const int nB = Store("B", eWrtnStatusAborted, true, 60);
    const int nA = Store("A", eWrtnStatusNew, false, 0);
    const int nC = Store("C", eWrtnStatusOk, true, 30);
    const int nD = Store("D", eWrtnStatusTimeout, false, 90);
    // A fresh manager reads only what the Store calls put in the database.
    CWrtnMngr mngr;
    {
        // This grid ends with its scope, before the second grid with the same first argument is
        // made.
        NTest::CCtlgGrid grid(1, {"Bezeichnung", "Datum", "Status", "Nächste Wartung"});
        ASSERT_TRUE(mngr.FillGrid(&grid.Grid(), 1));
        EXPECT_EQ(grid.Rows(), (std::vector<std::string>{
                                   std::to_string(nA) + "|A|05.03.2024 14:07:09|neu|Nein",
                                   std::to_string(nB) + "|B|05.03.2024 14:08:09|abgebrochen|01.04.24 06:30:00",
                               }));
    }
    NTest::CCtlgGrid grid(1, {"Bezeichnung", "Datum", "Status"});
    ASSERT_TRUE(mngr.FillGrid(&grid.Grid(), 2));
    EXPECT_EQ(grid.Rows(), (std::vector<std::string>{std::to_string(nC) + "|C|05.03.2024 14:07:39|in Ordnung",
                                                     std::to_string(nD) + "|D|05.03.2024 14:08:39|Timeout"}));
}

} // namespace
