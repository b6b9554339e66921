// The Delete key in every grid of the program where it could take a row away: on a row heading
// and on a read-only cell. A window whose rows are its records asks as its own delete command
// does ("&Nein" keeps the row, "&Ja" deletes the record and its row); one whose rows are what it
// stores or runs keeps them; the link's outputs and condition lose the row and store without it.
// Afterwards the window stores (or starts): what is stored equals what is shown.
#include "editors/ask_flags.h"
#include "editors/bacnet_mngr.h"
#include "editors/ui/bacnet_dlg.h"
#include "editors/ui/mldr_dlg.h"
#include "editors/ui/mldr_info_dlg.h"
#include "editors/ui/mrkr_dlg.h"
#include "link/zntr_mngr.h"
#include "logic/ui/vrkn_dlg.h"
#include "logic/vrkn_io_services.h"
#include "logic/vrkn_mngr.h"
#include "logic/vrkn_zntr_prg.h"
#include "maintenance/ui/wrtn_dlg.h"
#include "maintenance/ui/wrtn_grp_dlg.h"
#include "maintenance/ui/wrtn_tmpl_dlg.h"
#include "maintenance/wrtn_tmpl_mngr.h"
#include "project/vrkn_services.h"
#include "tests/logic/symbol_text.h"
#include "tests/maintenance/ui/dlg_hosts.h"
#include "tests/maintenance/ui/grid_rows.h"
#include "tests/maintenance/ui/windows_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using NTest::ClickCell;
using NTest::PressDelete;
using Strings = std::vector<std::string>;

// One parametrised case: the grid the Delete key is pressed in, and whether it lands on the row
// heading or on a read-only cell of the row.
struct SDeleteCase
{
    // Grid name; the test body picks a Run method by exact match or by the "group_" or "run_"
    // prefix, and any other name runs the template case.
    const char* pszGrid;
    bool bHeading; // on the row heading, else on a read-only cell
};

// gtest calls this to print a parameter in its messages; {"markers", false} prints as
// markers_read_only_cell.
void PrintTo(const SDeleteCase& c, std::ostream* os)
{
    *os << c.pszGrid << (c.bHeading ? "_row_heading" : "_read_only_cell");
}

// Each case opens one window modally over the fixture's stored data, presses Delete in it, then
// compares what is stored with what the window showed.
class DeleteKey : public NTest::CWindowsFixture, public ::testing::WithParamInterface<SDeleteCase>
{
  protected:
    void SetUp() override
    {
        NTest::CWindowsFixture::SetUp();
        // The delete flags for modules and markers are set TRUE, which the module-list and marker
        // cases rely on to get the question that ExpectAsked answers.
        NAsk::AskFlag(NAsk::eDeleteMldr) = TRUE;
        NAsk::AskFlag(NAsk::eDeleteMrkr) = TRUE;
    }

    // The cell the case presses Delete on in the row: its heading, or the read-only column.
    int Target(int nReadOnlyCol) const
    {
        // Column 0 is the row heading; with bHeading false and a read-only column of 3, Delete
        // goes to cell (row, 3).
        return GetParam().bHeading ? 0 : nReadOnlyCol;
    }
    // Delete in a grid that keeps its rows: no question, no row less, nothing changed.
    void ExpectKept(CGrid& grid, int nRow, int nCol)
    {
        // Every data cell and the count of message boxes are taken before the key, so a changed
        // cell or any new box fails the case.
        const Strings before = Rows(grid);
        const int nBoxes = m_boxes.Count();
        PressDelete(grid, nRow, nCol);
        EXPECT_EQ(Rows(grid), before);
        EXPECT_EQ(m_boxes.Count(), nBoxes);
    }
    // Delete in a grid of records: the window's question, "&Nein" keeps the row, "&Ja" deletes it.
    void ExpectAsked(CGrid& grid, int nKeyId, const std::string& key, int nCol)
    {
        const Strings before = Rows(grid);
        QString text;
        // The first press is answered IDCANCEL and the question's text is captured; an empty text
        // means no question came, and the rows must be unchanged.
        NTest::AnswerDelete(IDCANCEL, &text);
        // The row is found again by its key on each press rather than kept as an index.
        PressDelete(grid, NTest::FindRow(grid, nKeyId, key.c_str()), nCol);
        // Pumps the event loop so the question is shown and answered before the checks run.
        NTest::PumpFor(10);
        EXPECT_FALSE(text.isEmpty()) << "the window's question";
        EXPECT_EQ(Rows(grid), before);
        // The second press is answered IDOK, after which the key must no longer be found (FindRow
        // gives a negative row).
        NTest::AnswerDelete(IDOK);
        PressDelete(grid, NTest::FindRow(grid, nKeyId, key.c_str()), nCol);
        NTest::PumpFor(10);
        EXPECT_LT(NTest::FindRow(grid, nKeyId, key.c_str()), 0) << key << " deleted";
    }
    // Builds one string per data row, joining the cells from column 1 onward with "|" and skipping
    // the heading row and heading column; cells "A" and "B" give "A|B|".
    static Strings Rows(const CGrid& grid)
    {
        Strings rows;
        for (int r = 1; r < grid.GetRowCount(); ++r)
        {
            std::string row;
            for (int c = 1; c < grid.GetColumnCount(); ++c)
                row += grid.GetCellText(r, c).Str() + "|";
            rows.push_back(row);
        }
        return rows;
    }

    // Each Run method drives one window for one family of grid names, and most check the store
    // once the window has closed.
    void RunModuleList();
    void RunModuleIo();
    void RunModuleInfo();
    void RunMarkers();
    void RunBACnet();
    void RunLinkEditor(const std::string& grid);
    void RunGroupDialog(const std::string& grid);
    void RunRunDialog(const std::string& grid);
    void RunTemplate();
};

void DeleteKey::RunModuleList()
{
    CMldrDlg dlg(nullptr, &m_moduleHost);
    NTest::RunModal(dlg, [&](QWidget* w) {
        // The display module's "Klappe" is read-only.
        ExpectAsked(dlg.m_mldrGrid, CMldrDlg::COL_SNR, "0000005", Target(ColOf(dlg.m_mldrGrid, CMldrDlg::COL_DEVTYPE)));
        // Compared while the window is still open, so the deletion must already be stored, not
        // only shown.
        EXPECT_EQ(Sorted(Column(dlg.m_mldrGrid, CMldrDlg::COL_SNR)), StoredList("SELECT MelderSNr FROM MelderS"));
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    // After Exit, exactly the three remaining module numbers are stored.
    EXPECT_EQ(StoredList("SELECT MelderSNr FROM MelderS"), (Strings{"0000001", "0000002", "0000003"}));
}

void DeleteKey::RunModuleIo()
{
    Strings shown;
    CMldrDlg dlg(nullptr, &m_moduleHost);
    NTest::RunModal(dlg, [&](QWidget* w) {
        // Clicking column 1 of module 0000005's row selects it for the input/output grid used
        // below.
        ClickCell(dlg.m_mldrGrid, NTest::FindRow(dlg.m_mldrGrid, CMldrDlg::COL_SNR, "0000005"), 1);
        CGrid& io = dlg.m_ioGrid;
        ExpectKept(io, 2, Target(ColOf(io, CMldrDlg::IO_TYP)));
        // A change stored: every identifier shown is stored.
        NTest::TypeIntoCell(io, 1, ColOf(io, CMldrDlg::IO_BEZ), "Taster Nord");
        NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
        shown = Sorted(Column(io, CMldrDlg::IO_BEZ));
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    EXPECT_EQ(StoredList("SELECT Bez FROM MelderEA WHERE MelderSnr = '0000005'"), shown);
    // "Rauchmelder" is shown and stored exactly once: the save neither dropped nor doubled it.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Rauchmelder"), 1);
}

void DeleteKey::RunModuleInfo()
{
    CMldrInfoDlg dlg("0000005", 0, 0, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        // Both the input and output grids are tried, each at row 1.
        for (CGrid* pGrid : {&dlg.m_gridIn, &dlg.m_gridOut})
            ExpectKept(*pGrid, 1, Target(1));
        // Data rows of both grids, headings excluded, add up to the card's input/output entries,
        // so no row was lost from view.
        EXPECT_EQ(dlg.m_gridIn.GetRowCount() - 1 + dlg.m_gridOut.GetRowCount() - 1,
                  static_cast<int>(dlg.m_card.m_arrIo.size()));
        NTest::ClickButton(w, IDOK);
    });
}

void DeleteKey::RunMarkers()
{
    // With these two markers added, deleting "Alarm" must leave "Brand" and "Zuluft" stored.
    AddIo("Alarm", "M", 2);
    AddIo("Zuluft", "M", 3);
    CMrkrDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        ExpectAsked(dlg.m_grid, CMrkrDlg::COL_NAME, "Alarm", Target(ColOf(dlg.m_grid, CMrkrDlg::COL_NR)));
        EXPECT_EQ(Sorted(Column(dlg.m_grid, CMrkrDlg::COL_NAME)),
                  StoredList("SELECT Bez FROM MelderEA WHERE Typ = 'M'"));
        NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
    });
    EXPECT_EQ(StoredList("SELECT Bez FROM MelderEA WHERE Typ = 'M'"), (Strings{"Brand", "Zuluft"}));
}

void DeleteKey::RunBACnet()
{
    {
        CBACnetMngr mngr;
        // The manager lives in its own block so it is destroyed before the window opens; a failed
        // reassignment stops the case.
        ASSERT_TRUE(mngr.OnReassignObjects());
    }
    CBACnetDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        ExpectKept(dlg.m_grid, 2, Target(ColOf(dlg.m_grid, CBACnetMngr::eColObject)));
        // The grid's data rows must equal the table's row count, returned by Rows as "N;".
        EXPECT_EQ(std::to_string(dlg.m_grid.GetRowCount() - 1) + ";",
                  CMaintDb::Rows("SELECT COUNT(*) FROM BACnet_Objekte"));
        NTest::ClickButton(w, IDCANCEL);
    });
}

void DeleteKey::RunLinkEditor(const std::string& grid)
{
    // Links Alpha and Beta are stored; the window must open on row 1, Alpha.
    StoreAlphaAndBeta();
    Strings outs, cond;
    CVrknDlg dlg(nullptr, &m_linkHost);
    NTest::RunModal(dlg, [&](QWidget* w) {
        ASSERT_EQ(dlg.CurRow(), 1) << "Alpha";
        // The link list is only tried at column 0, its one read-only cell.
        if (grid == "links")
            ExpectAsked(dlg.m_grCtlg, CVrknDlg::COL_NAME, "Beta", 0);
        else if (grid == "link_outputs")
        {
            PressDelete(dlg.m_grOuts, 2, Target(1));
            // The output taken out of row 2 must be offered again in the free grid.
            EXPECT_GT(NTest::FindRow(dlg.m_grFree, CVrknDlg::COL_FREE, "Lampe"), 0) << "free again";
        }
        else
            PressDelete(dlg.m_grCond, 1, Target(ColOf(dlg.m_grCond, CVrknCondGrid::COL_OPERAND)));
        outs = Sorted(Column(dlg.m_grOuts, CVrknOutGrid::COL_NAME));
        cond = Column(dlg.m_grCond, CVrknCondGrid::COL_OPERAND);
        // Empty operand cells are dropped, so cond holds only the operands still shown.
        std::erase(cond, std::string());
        // Outputs and condition lose their row without any question.
        EXPECT_EQ(m_boxes.Count(), 0);
        NTest::ClickButton(w, CVrknDlg::IDC_SAVE);
        // IDNO is queued for a message box that Exit may show.
        m_boxes.Answer({IDNO});
        NTest::ClickButton(w, CVrknDlg::IDC_EXIT);
    });
    const std::vector<CVrknCard> cards = NTest::StoredVrknCards();
    Strings names;
    for (const CVrknCard& card : cards)
        names.push_back(card.m_strName.Str());
    // Only Alpha is left when Beta was deleted; otherwise both links stay stored.
    EXPECT_EQ(names, grid == "links" ? Strings{"Alpha"} : (Strings{"Alpha", "Beta"}));
    ASSERT_FALSE(cards.empty());
    EXPECT_EQ(Sorted(NTest::OutNames(cards[0])), outs) << "the outputs shown";
    // With both operands left the full condition is expected, with one the single operand; cond
    // {"Taster"} expects "Taster".
    EXPECT_EQ(NTest::Text(cards[0].m_condition), cond.size() == 2 ? "Taster AND Rauchmelder" : cond.at(0));
}

void DeleteKey::RunGroupDialog(const std::string& grid)
{
    const int nId = StoreNordWithLinks();
    Strings dampers, outs, cond;
    CWrtnGrpDlg dlg(nId, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        // This branch returns from the lambda after saving, so the Exit click and box check below
        // are skipped for it.
        if (grid == "group_dampers")
        {
            // As "&Entfernen": the damper leaves the group when it is stored.
            const int nRow = NTest::FindRow(dlg.m_grDampers, CWrtnGrpDlg::COL_OBJ, "K-S1");
            PressDelete(dlg.m_grDampers, nRow, Target(ColOf(dlg.m_grDampers, CWrtnGrpDlg::COL_SNR)));
            dampers = Sorted(Column(dlg.m_grDampers, CWrtnGrpDlg::COL_OBJ));
            // K-S1 is gone; the three other dampers stay in view and, after the save, as members.
            EXPECT_EQ(dampers, (Strings{"K-F1", "K-F2", "K-N1"}));
            EXPECT_EQ(m_boxes.Count(), 0);
            NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE);
            return;
        }
        if (grid == "group_links")
            ExpectAsked(dlg.m_grLinks, CWrtnGrpDlg::COL_LINK_NAME, "Licht", 0);
        else
        {
            // Link "Hupe" is entered so its outputs and condition fill the grids used below.
            NTest::EnterLink(dlg, "Hupe");
            if (grid == "group_link_outputs")
                PressDelete(dlg.m_grOuts, 2, Target(1));
            else
                PressDelete(dlg.m_grCond, 1, Target(ColOf(dlg.m_grCond, CVrknCondGrid::COL_OPERAND)));
            outs = Sorted(Column(dlg.m_grOuts, CVrknOutGrid::COL_NAME));
            cond = Column(dlg.m_grCond, CVrknCondGrid::COL_OPERAND);
            std::erase(cond, std::string());
            NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE_LINK);
        }
        EXPECT_EQ(m_boxes.Count(), 0);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
    });
    if (grid == "group_dampers")
    {
        // Members lists each stored member as "object,group;".
        EXPECT_EQ(Members(nId), "K-F1,Nord;K-F2,Nord;K-N1,Nord;");
        return;
    }
    const std::string links = StoredLinks(nId);
    if (grid == "group_links")
    {
        EXPECT_EQ(links.find("Licht"), std::string::npos) << links;
        // Link "Licht" is gone while "Hupe" is stored unchanged.
        EXPECT_NE(links.find("Hupe(2): Horn Lampe = Taster AND Rauchmelder;"), std::string::npos) << links;
        return;
    }
    std::string outText;
    // Joins the shown outputs each with a leading space; {"Horn"} expects "Hupe(2): Horn = Taster
    // AND Rauchmelder;".
    for (const std::string& out : outs)
        outText += " " + out;
    const std::string condText = cond.size() == 2 ? "Taster AND Rauchmelder" : cond.at(0);
    EXPECT_NE(links.find("Hupe(2):" + outText + " = " + condText + ";"), std::string::npos) << links;
}

void DeleteKey::RunRunDialog(const std::string& grid)
{
    StoreQuartalForARun();
    Strings shown;
    CWrtnDlg dlg(eWrtnDlgRun, 0, 7, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::TypeInto(w, CWrtnDlg::IDC_NAME, "Quartal 1");
        if (grid == "run_dampers")
            ExpectKept(dlg.m_grid, 2, Target(ColOf(dlg.m_grid, CWrtnDlg::COL_OBJ)));
        else
            ExpectKept(dlg.m_grpGrid, 2, Target(ColOf(dlg.m_grpGrid, CWrtnDlg::COL_GRP_NAME)));
        // The damper grid is read in both run cases, since the run stores the dampers it shows.
        shown = Sorted(Column(dlg.m_grid, CWrtnDlg::COL_OBJ));
        NTest::ClickButton(w, CWrtnDlg::IDC_SAVE);
    });
    EXPECT_EQ(shown, (Strings{"K-F1", "K-F2", "K-N1"}));
    // Stored positions must equal the dampers shown, in sorted order.
    EXPECT_EQ(StoredList("SELECT Klappe FROM Wartungspos"), shown) << "the run tests what it shows";
}

void DeleteKey::RunTemplate()
{
    const int nTmpl = StoreQuartalTemplate();
    CWrtnTmplDlg dlg(nTmpl, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        // Neither grid of the template loses a row, asks, or changes a cell.
        ExpectKept(dlg.m_grpGrid, 2, Target(1));
        ExpectKept(dlg.m_mldrGrid, 2, Target(1));
        NTest::ClickButton(w, CWrtnTmplDlg::IDC_BEENDEN);
    });
    // The template's stored groups stay exactly "Flur" and "Nord".
    EXPECT_EQ(StoredList(("SELECT wg_Kn FROM wgF_WrtnGrp WHERE wg_WtId = " + std::to_string(nTmpl)).c_str()),
              (Strings{"Flur", "Nord"}));
}

TEST_P(DeleteKey, WhatIsStoredOrRunIsWhatIsShown)
{
    // Each case runs one Run method, chosen by grid name.
    const std::string grid = GetParam().pszGrid;
    if (grid == "module_list")
        RunModuleList();
    else if (grid == "module_io")
        RunModuleIo();
    else if (grid == "module_info")
        RunModuleInfo();
    else if (grid == "markers")
        RunMarkers();
    else if (grid == "bacnet_objects")
        RunBACnet();
    else if (grid == "links" || grid == "link_outputs" || grid == "link_condition")
        RunLinkEditor(grid);
    else if (grid.rfind("group_", 0) == 0)
        RunGroupDialog(grid);
    else if (grid.rfind("run_", 0) == 0)
        RunRunDialog(grid);
    else
        RunTemplate();
}

// The link lists have no read-only cell but the row heading.
const SDeleteCase c_deleteCases[] = {
    {"module_list", true},
    {"module_list", false},
    {"module_io", true},
    {"module_io", false},
    {"module_info", true},
    {"module_info", false},
    {"markers", true},
    {"markers", false},
    {"bacnet_objects", true},
    {"bacnet_objects", false},
    {"links", true},
    {"link_outputs", true},
    {"link_outputs", false},
    {"link_condition", true},
    {"link_condition", false},
    {"group_dampers", true},
    {"group_dampers", false},
    {"group_links", true},
    {"group_link_outputs", true},
    {"group_link_outputs", false},
    {"group_link_condition", true},
    {"group_link_condition", false},
    {"run_dampers", true},
    {"run_dampers", false},
    {"run_groups", true},
    {"run_groups", false},
    {"template", true},
    {"template", false},
};

// Each table entry becomes one test of the suite.
INSTANTIATE_TEST_SUITE_P(Grids, DeleteKey, ::testing::ValuesIn(c_deleteCases));

} // namespace
