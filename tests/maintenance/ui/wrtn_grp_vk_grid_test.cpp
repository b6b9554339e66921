// The group's links in the editor's link grid.
#include "maintenance/wrtn_grp_vk_mngr.h"
#include "tests/maintenance/maint_db.h"
#include "tests/support/ui/ctlg_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Fills a fresh grid with one group's links through the link manager and reads each row back with
// its kind and row flag.
class WrtnGrpVkGrid : public NTest::CMaintDb
{
  protected:
    // Each row as "rowdata|name|disabled|order|delay|kind value|row flag".
    std::vector<std::string> Filled(int nGroupId)
    {
        NTest::CCtlgGrid grid(1041, {"Bezeichnung", "Aus", "Reihenf.", "Verz."});
        // The preset rows must not survive, so the expected lists contain only what FillGrid
        // writes.
        grid.Grid().SetRowCount(4); // rows of a previous group go
        CWrtnGrpVkCard card;
        CWrtnGrpVkMngr mngr(&card);
        EXPECT_TRUE(mngr.FillGrid(&grid.Grid(), eWgvKindLink, nGroupId));
        std::vector<std::string> rows = grid.Rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            int nValue = 0;
            // Column 1 carries a number beside its text, here the link's kind: 2 for the stored
            // links, 3 and 4 for the two standard rows.
            grid.Grid().GetCellTextById(static_cast<int>(i + 1), 1, &nValue);
            rows[i] +=
                "|" + std::to_string(nValue) + "|" + std::to_string(grid.Grid().GetRowFlag(static_cast<int>(i + 1)));
        }
        return rows;
    }
};

TEST_F(WrtnGrpVkGrid, GroupWithoutLinksShowsBothStandardRows)
{
    // A group with no stored links still gets "Vorbereitung" and "Bedingung" rows with rowdata 0
    // and row flag 1.
    EXPECT_EQ(Filled(5), (std::vector<std::string>{"0|Vorbereitung|Nein|0|0|3|1", "0|Bedingung|Nein|0|0|4|1"}));
}

TEST_F(WrtnGrpVkGrid, StoredLinksInNameOrderWithTheirKind)
{
    CWrtnGrpVkCard card;
    CWrtnGrpVkMngr mngr(&card);
    std::vector<int> ids;
    // Only group 5's links are shown, so "Fremd" of group 6 is left out. The stored "Bedingung"
    // takes the place of its standard row. The unstored "Vorbereitung" comes after the stored
    // links, which are sorted by name.
    for (CWrtnGrpVkCard link : {GroupLink("Zuluft", eWgvKindLink, 5, {{"Q1", false}}, "X", 2, 30),
                                GroupLink("Bedingung", eWgvKindCond, 5, {{"START", false}}, ""),
                                GroupLink("Abluft", eWgvKindLink, 5, {{"Q2", false}}, "X"),
                                GroupLink("Fremd", eWgvKindLink, 6, {{"Q3", false}}, "X")})
    {
        // Only Abluft is stored as disabled, which shows as "Ja" in its row.
        link.m_bDisabled = link.m_strName == "Abluft";
        int nId = 0;
        ASSERT_TRUE(mngr.OnMakeCard(&link, &nId));
        mngr.CloseSets(TRUE);
        ids.push_back(nId);
    }
    EXPECT_EQ(Filled(5), (std::vector<std::string>{
                             std::to_string(ids[2]) + "|Abluft|Ja|0|0|2|0",
                             std::to_string(ids[1]) + "|Bedingung|Nein|0|0|4|1",
                             std::to_string(ids[0]) + "|Zuluft|Nein|2|30|2|0",
                             "0|Vorbereitung|Nein|0|0|3|1",
                         }));
}

} // namespace
