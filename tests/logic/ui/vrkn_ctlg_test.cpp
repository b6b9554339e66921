/*
 * Tests that the link manager fills the catalogue grid with one row per stored link, showing id,
 * name, disabled flag, order and delay, and that filling fails once no grid access is installed.
 */
#include "logic/vrkn_mngr.h"
#include "tests/logic/link_db.h"
#include "tests/support/ui/ctlg_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using VrknCtlg = NTest::CLinkDb;

TEST_F(VrknCtlg, OneRowPerLinkInNameOrder)
{
    NTest::CCtlgGrid grid(1041, {"Name", "Sperren", "Reihenfolge", "Verzögerung in Sek."});
    CVrknMngr mngr;
    CVrknCard fixed = Link("Zuluft", {{"A", false}}, "X", 4, 30);
    CVrknCard disabled = Link("abluft", {{"B", false}}, "Y");
    disabled.m_bDisabled = TRUE;
    int nFixed = 0, nDisabled = 0;
    ASSERT_TRUE(mngr.OnMakeCard(&fixed, &nFixed));
    mngr.OnCloseCard();
    ASSERT_TRUE(mngr.OnMakeCard(&disabled, &nDisabled));
    mngr.OnCloseCard();

    grid.Grid().SetRowCount(5);
    ASSERT_TRUE(mngr.OnFillCtlg(&grid.Grid()));
    const std::vector<std::string> rows = grid.Rows();
    ASSERT_EQ(rows.size(), 4u) << "the grid grows only as needed";
    // "abluft" comes before "Zuluft" although 'a' sorts after 'Z' by byte value, so the name order
    // ignores case; the disabled link shows "Ja" and order and delay 0.
    EXPECT_EQ(rows[0], std::to_string(nDisabled) + "|abluft|Ja|0|0");
    EXPECT_EQ(rows[1], std::to_string(nFixed) + "|Zuluft|Nein|4|30");

    NMr::SetCtlgGrid(nullptr);
    EXPECT_FALSE(mngr.OnFillCtlg(&grid.Grid())) << "no grid access installed";
}

} // namespace
