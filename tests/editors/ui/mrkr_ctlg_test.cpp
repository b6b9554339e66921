/*
 * Checks that the marker manager fills a catalogue grid with one row per marker, ordered by
 * identifier, used shown as Ja or Nein and the number as three digits; an empty database gives no
 * rows.
 */
#include "editors/mrkr_mngr.h"
#include "tests/editors/mrkr_db.h"
#include "tests/support/ui/ctlg_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using MrkrCtlg = NTest::CMrkrDb;

TEST_F(MrkrCtlg, OneRowPerMarkerByIdentifier)
{
    NTest::CCtlgGrid grid(1069, {"Kennung", "Benutzt", "Nummer"});
    CMrkrMngr mngr;
    ASSERT_TRUE(mngr.OnFillCtlg(&grid.Grid()));
    EXPECT_TRUE(grid.Rows().empty()) << "no markers, no rows";

    AddIo(500, "E", "Taster", 4, "1234567");
    AddIo(510, "M", "Zwölf", 12);
    AddIo(511, "M", "Anfang", 4);
    Exec("UPDATE MelderEA SET EABenutzt = 0 WHERE MelderEAID = 510");
    ASSERT_TRUE(mngr.OnFillCtlg(&grid.Grid()));
    // The input 500 gets no row, and 510, set unused above, shows "Nein".
    EXPECT_EQ(grid.Rows(), (std::vector<std::string>{"511|Anfang|Ja|004", "510|Zwölf|Nein|012"}));
}

} // namespace
