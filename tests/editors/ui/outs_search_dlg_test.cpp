// The output selection on a project database, driven through its controls: the list modes, the
// outputs the caller's group holds left out, the outputs the caller adds, the filter, choosing by
// double click and by "&Auswählen"; and the module selection without modules of a group.
#include "editors/ui/outs_search_dlg.h"

#include "tests/editors/zntr_db.h"
#include "tests/support/event_loop.h"
#include "tests/support/ui/columns_whole.h"
#include "tests/support/ui/ctlg_grid.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/texts_whole.h"
#include "tests/support/ui/ui_input.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Each test starts from a project database holding three modules and four outputs, with the
// catalog grid routed to this fixture's access object for the length of the test.
class OutsSearchDlgTest : public NTest::CZntrDb
{
  protected:
    void SetUp() override
    {
        CZntrDb::SetUp();
        // The previous catalog grid is kept so TearDown can put it back before the database goes
        // away.
        m_pPrevCtlg = NMr::SetCtlgGrid(&m_ctlg);
        AddModule(1, "0000011", "Tirl", 11);
        AddModule(2, "0000012", "Tirlo", 12);
        AddModule(3, "0000013", "Kabo", 13);
        // Gives module 2 a location, so rows of its outputs (serial 0000012) show "Flur Süd" and
        // the others show an empty location.
        Exec("UPDATE MelderS SET MelderOrt = 'Flur Süd' WHERE MelderID = 2");
        // The last argument is the output's group: 101 sits in group 7, 103 in group 8, and 102
        // and 104 in none (0).
        AddOut(101, "0000011", "Zuluft Klappe", 2, 7);
        AddOut(102, "0000012", "Abluft Nord", 1, 0);
        AddOut(103, "0000012", "Abluft Süd", 2, 8);
        AddOut(104, "0000013", "Kabo Ausgang", 2, 0); // no damper
    }
    void TearDown() override
    {
        NMr::SetCtlgGrid(m_pPrevCtlg);
        CZntrDb::TearDown();
    }
    // Adds an output row and then sets its group and a maintenance name of the identifier plus "
    // GLT", which the grid's maintenance-name column shows.
    void AddOut(long nId, const char* pszSnr, const char* pszBez, int nNr, long nGrp)
    {
        AddRow(nId, pszSnr, "A", pszBez, nNr);
        Exec("UPDATE MelderEA SET io_MgId = ?, EANutz = ? WHERE MelderEAID = ?",
             {COleVariant(LONG(nGrp)), (std::string(pszBez) + " GLT").c_str(), COleVariant(LONG(nId))});
    }
    // Each data row: output id|identifier|maintenance name|serial (module id)|location.
    static std::vector<std::string> GridRows(const CGrid& grid)
    {
        std::vector<std::string> rows;
        // Row 0 holds the headings, so a grid with only 1 row has no data; the data rows start at
        // 1.
        for (int r = 1; r < grid.GetRowCount(); ++r)
        {
            // Receives the number the serial cell carries besides its text, printed in brackets
            // after the serial.
            int nExtra = 0;
            const std::string snr = grid.GetCellTextById(r, COutsSearchDlg::COL_SNR, &nExtra).Str();
            rows.push_back(std::to_string(grid.GetRowData(r)) + "|" +
                           grid.GetCellTextById(r, COutsSearchDlg::COL_NAME).Str() + "|" +
                           grid.GetCellTextById(r, COutsSearchDlg::COL_NUTZ).Str() + "|" + snr + " (" +
                           std::to_string(nExtra) + ")|" + grid.GetCellTextById(r, COutsSearchDlg::COL_ORT).Str());
        }
        return rows;
    }

    CGridCtlgAccess m_ctlg;
    NMr::ICtlgGrid* m_pPrevCtlg = nullptr;
};

// One list mode with the output ids the grid must show for group 7.
struct SModeCase
{
    int nMode;
    std::vector<std::string> ids; // row data in key order
};

TEST_F(OutsSearchDlgTest, ListModesOfferTheDamperOutputs)
{
    // For group 7, "group" offers only 101; "all" offers 102, 103 and 101 but not 104; "outside"
    // offers 102 (group 0) and 103 (group 8).
    const SModeCase cases[] = {
        {COutsSearchDlg::eModeGroup, {"101"}},
        {COutsSearchDlg::eModeAll, {"102", "103", "101"}},
        {COutsSearchDlg::eModeOutside, {"102", "103"}},
    };
    for (const SModeCase& c : cases)
    {
        COutsSearchDlg dlg(nullptr, 7, c.nMode);
        std::vector<std::string> ids;
        // The lambda runs while the dialog is open; the rows are read there and Cancel then ends
        // the dialog.
        NTest::RunModal(dlg, [&](QWidget* w) {
            for (int r = 1; r < dlg.m_grid.GetRowCount(); ++r)
                ids.push_back(std::to_string(dlg.m_grid.GetRowData(r)));
            NTest::ClickButton(w, IDCANCEL);
        });
        EXPECT_EQ(ids, c.ids) << "mode " << c.nMode;
    }
}

TEST_F(OutsSearchDlgTest, ChosenOutputsLeftOutAddedOnesOfferedAndFilterNarrows)
{
    // "Abluft Nord" is in the caller's group already (not yet stored); "Zuluft Klappe" was taken
    // out of it and is offered again.
    COutsSearchDlg dlg(nullptr, 8, COutsSearchDlg::eModeGroup, {CString("Abluft Nord")}, {101, 999});
    std::vector<COutsSearchDlg::COut> chosen;
    // Group 8 offers 103; 102 drops out by its name; 101 is offered as an added id; id 999 adds no
    // row.
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Ausgänge auswählen");
        EXPECT_EQ(GridRows(dlg.m_grid), (std::vector<std::string>{"103|Abluft Süd|Abluft Süd GLT|0000012 (2)|Flur Süd",
                                                                  "101|Zuluft Klappe|Zuluft Klappe GLT|0000011 (1)|"}));
        EXPECT_TRUE(NTest::IsEnabled(w, IDOK));
        const QString png = NTest::SavePicture(w, "outs_search_dlg");
        EXPECT_GT(QImage(png).height(), 100);
        // The filter takes wildcards: "Zu*" keeps only the row whose identifier begins with "Zu".
        NTest::TypeInto(w, COutsSearchDlg::IDC_FILTER, "Zu*");
        EXPECT_EQ(GridRows(dlg.m_grid), (std::vector<std::string>{"101|Zuluft Klappe|Zuluft Klappe GLT|0000011 (1)|"}));
        // "X?" matches no output and leaves just the heading row.
        NTest::TypeInto(w, COutsSearchDlg::IDC_FILTER, "X?");
        EXPECT_EQ(dlg.m_grid.GetRowCount(), 1);
        EXPECT_FALSE(NTest::IsEnabled(w, IDOK)) << "nothing to choose";
        EXPECT_EQ(LOWORD(dlg.GetDefID()), IDCANCEL) << "Enter does not choose";
        // "*" brings both rows back before they are selected.
        NTest::TypeInto(w, COutsSearchDlg::IDC_FILTER, "*");
        // Both rows selected: the caller takes both.
        dlg.m_grid.SelectRange(1, 1, 2, 4);
        chosen = dlg.GetSelectedOutputs();
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(nResult, IDOK);
    // The dialog's result is the output of the first selected row, 103, and the list keeps grid
    // order, so 101 comes second.
    EXPECT_EQ(dlg.m_nResult, 103);
    ASSERT_EQ(chosen.size(), 2U);
    EXPECT_EQ(chosen[1].nIoId, 101);
    EXPECT_EQ(chosen[1].nMldrId, 1);
    EXPECT_STREQ(chosen[1].strSnr.GetString(), "0000011");
}

// Outputs named alike up to their last characters, without maintenance names, at an 80-character
// location: every column shows its heading and its texts whole (or can be scrolled to), and the
// object name is the maintenance name or, without one, the identifier.
TEST_F(OutsSearchDlgTest, LongTextsShowWholeAndEveryOutputHasAnObjectName)
{
    // An 80-character location put on module 2, so both of its outputs show it.
    const char* const pszOrt = "Gebäude Süd, 3. Obergeschoss, Technikzentrale Lüftung Nord-Ost, Achse C7 bis F12";
    Exec("UPDATE MelderS SET MelderOrt = ? WHERE MelderID = 2", {pszOrt});
    // With the maintenance names emptied, the maintenance-name column shows the identifier
    // instead.
    Exec("UPDATE MelderEA SET Bez = 'Klappe Büro Süd.A1', EANutz = '' WHERE MelderEAID = 102");
    Exec("UPDATE MelderEA SET Bez = 'Klappe Büro Süd.A2', EANutz = '' WHERE MelderEAID = 103");
    COutsSearchDlg dlg(nullptr, 0, COutsSearchDlg::eModeAll);
    std::vector<COutsSearchDlg::COut> chosen;
    NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(
            GridRows(dlg.m_grid),
            (std::vector<std::string>{std::string("102|Klappe Büro Süd.A1|Klappe Büro Süd.A1|0000012 (2)|") + pszOrt,
                                      std::string("103|Klappe Büro Süd.A2|Klappe Büro Süd.A2|0000012 (2)|") + pszOrt,
                                      "101|Zuluft Klappe|Zuluft Klappe GLT|0000011 (1)|"}));
        NTest::SavePicture(w, "outs_search_long");
        // No column narrower than its heading or texts and no clipped text: both checks return
        // empty lists.
        EXPECT_EQ(NTest::CutColumns(w), std::vector<std::string>{});
        EXPECT_EQ(NTest::ClippedTexts(w), std::vector<std::string>{});
        // Only the first row is selected, output 102, whose stored maintenance name is empty.
        dlg.m_grid.SelectRange(1, 1, 1, 4);
        chosen = dlg.GetSelectedOutputs();
        NTest::ClickButton(w, IDCANCEL);
    });
    ASSERT_EQ(chosen.size(), 1U);
    EXPECT_STREQ(chosen[0].strNutz.GetString(), "") << "the maintenance name as stored";
}

TEST_F(OutsSearchDlgTest, DoubleClickChoosesTheRow)
{
    COutsSearchDlg dlg(nullptr, 0, COutsSearchDlg::eModeAll);
    const long long nResult = NTest::RunModal(dlg, [&](QWidget*) {
        // The first click selects the cell in row 2 (output 103 in "all" mode); the double click
        // then chooses it and closes the dialog with IDOK.
        NTest::Click(dlg.m_grid.GetWidget(), NTest::CellCenter(dlg.m_grid, 2, 1));
        NTest::DoubleClick(dlg.m_grid.GetWidget(), NTest::CellCenter(dlg.m_grid, 2, 1));
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(dlg.m_nResult, 103);
}

TEST_F(OutsSearchDlgTest, ModuleSelectionOffersDamperModulesOutsideEveryGroup)
{
    AddModule(4, "0000015", "Tirlo", 15);
    AddModule(5, "0000016", "Rusk", 16);
    // Marks every module as in use and sets the same norm on all, so only group membership and
    // module type decide which are offered.
    Exec("UPDATE MelderS SET MelderBenutzt = -1, MelderNorm = 1");
    CMldrSearchDlg dlg;
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Melderauswahl");
        // The only data row is 0000015: modules 1 and 2 hold grouped outputs, and the Kabo and the
        // Rusk are not offered.
        ASSERT_EQ(dlg.m_grid.GetRowCount(), 2) << "0000011 and 0000012 hold outputs of groups";
        EXPECT_STREQ(dlg.m_grid.GetCellTextById(1, 1).GetString(), "0000015");
        EXPECT_STREQ(dlg.m_grid.GetCellTextById(1, 8).GetString(), "015");
        EXPECT_STREQ(dlg.m_grid.GetCellTextById(1, 7).GetString(), "Ja");
        // A double click on the only data row closes the dialog with IDOK and sets the module id
        // and serial it holds.
        NTest::DoubleClick(dlg.m_grid.GetWidget(), NTest::CellCenter(dlg.m_grid, 1, 1));
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(dlg.m_nResult, 4);
    EXPECT_STREQ(dlg.m_strSnr.GetString(), "0000015");
}

} // namespace
