// Every window where several rows can be selected, driven as a user does: the list sorted by a
// heading (ascending, or descending with a second click), rows chosen by Ctrl+click or
// Shift+click, the list sorted once more (the rows chosen move apart, or turn round), then the
// window's action. Exactly the rows shown selected are acted on, in the order shown, and what is
// stored afterwards is what was shown; a window that takes one row shows one row selected.
#include "editors/ask_flags.h"
#include "editors/ui/mldr_dlg.h"
#include "editors/ui/mrkr_dlg.h"
#include "editors/ui/outs_search_dlg.h"
#include "logic/ui/vrkn_dlg.h"
#include "logic/vrkn_mngr.h"
#include "logic/vrkn_zntr_prg.h"
#include "maintenance/ui/wrtn_grp_dlg.h"
#include "maintenance/ui/wrtn_grp_search_dlg.h"
#include "maintenance/ui/wrtn_tmpl_dlg.h"
#include "maintenance/wrtn_tmpl_mngr.h"
#include "tests/logic/symbol_text.h"
#include "tests/maintenance/ui/dlg_hosts.h"
#include "tests/maintenance/ui/grid_rows.h"
#include "tests/maintenance/ui/wrtn_grp_dlg_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"
#include "tests/support/ui/image.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using NTest::CLinkHost;

using NTest::ClickCell;
using Strings = std::vector<std::string>;

// One test case: the window to drive, which the test body matches by name, the heading sorted by
// first, whether it is clicked twice, and how the rows are chosen.
struct SMultiCase
{
    const char* pszWindow;
    int nCol;         // the heading sorted by first
    bool bDescending; // clicked twice
    bool bShift;      // rows chosen by Shift+click, else by Ctrl+click
};

// Gives gtest a readable value for each case; for example {"markers", 2, true, false} prints as
// "markers_column_2_descending_ctrl".
void PrintTo(const SMultiCase& c, std::ostream* os)
{
    *os << c.pszWindow << "_column_" << c.nCol << (c.bDescending ? "_descending" : "")
        << (c.bShift ? "_shift" : "_ctrl");
}

// The names in the order the program sorts names (without regard to case).
Strings Sorted(Strings names)
{
    // Compares character by character after tolower, so {"b", "A", "c"} becomes {"A", "b", "c"}.
    // The cast to unsigned char keeps bytes above 127, such as those of "Süd", valid for tolower.
    // std::sort is not stable, so names that differ only in case may come out in either order.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    });
    return names;
}

// The separator goes before every name added once the text is non-empty. So {"Flur", "Ost"} with
// ";" gives "Flur;Ost", and an empty list gives "".
std::string Join(const Strings& names, const char* pszSep)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : pszSep) + name;
    return text;
}

// Drops every name that appears in gone and keeps the rest in their order. For example, Dampers()
// without {"K-D2", "K-F1"} leaves {"K-D1", "K-F2", "K-N1", "K-S1"}.
Strings Without(Strings names, const Strings& gone)
{
    std::erase_if(names, [&](const std::string& n) { return std::find(gone.begin(), gone.end(), n) != gone.end(); });
    return names;
}

// Each case runs on a fresh base fixture. The body picks one Run method by the case's window name,
// and every Run method goes through Choose.
class MultiSelect : public NTest::CWrtnGrpDlgFixture, public ::testing::WithParamInterface<SMultiCase>
{
  protected:
    void SetUp() override
    {
        // The base set-up must come first; then a module 0000004 with two rows of type "A", K-D1
        // and K-D2, is added for the lists to offer.
        NTest::CWrtnGrpDlgFixture::SetUp();
        AddModule("0000004", 4, "Tirlo", "Dach", "ERK");
        AddIo("K-D1", "A", 1, "0000004");
        AddIo("K-D2", "A", 2, "0000004");
    }
    void TearDown() override
    {
        // The object returned by GetVrknZntrPrg is reset to a default-constructed one before the
        // base teardown, so what one case leaves there does not reach the next.
        GetVrknZntrPrg() = CVrknZntrPrg();
        NTest::CWrtnGrpDlgFixture::TearDown();
    }

    // The names of the rows shown selected (the key column's cells drawn selected), top to
    // bottom.
    static Strings ShownSelected(const CGrid& grid, int nKeyId)
    {
        Strings names;
        // Row 0 holds the headings, so data rows start at 1; only column 1's state is read to
        // decide whether a row is selected.
        for (int r = 1; r < grid.GetRowCount(); ++r)
            if (grid.GetCellState(r, 1) & GVIS_SELECTED)
                names.push_back(grid.GetCellTextById(r, nKeyId).Str());
        return names;
    }

    // The grid as drawn: a row is filled with the selection colour exactly where it is shown
    // selected (the focus cell is drawn as the focus: its row is looked at in another column).
    static void ExpectDrawnAsShown(const CGrid& grid, int nKeyId, const Strings& shown)
    {
        // The saved picture is named after the running test. Parameterised names contain '/',
        // which is replaced so the name stays one file name.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        const QImage img(NTest::SavePicture(grid.GetWidget(), QString::fromStdString("multi_select_" + name)));
        const CGridCellPos focus = grid.GetFocusCell();
        for (int r = 1; r < grid.GetRowCount(); ++r)
        {
            // The focus cell is drawn as the focus and not in the selection colour. When the focus
            // sits in column 1 of this row, column 2 is sampled instead.
            const int nCol = r == focus.row && focus.col == 1 ? 2 : 1;
            CRect rc;
            // Rows whose sampled cell is past the last column, scrolled out of view or without a
            // rectangle are skipped. In a one-column list that includes the focus row.
            if (nCol >= grid.GetColumnCount() || !grid.IsCellVisible(r, nCol) || !grid.GetCellRect(r, nCol, &rc))
                continue;
            const std::string key = grid.GetCellTextById(r, nKeyId).Str();
            const bool bShown = std::find(shown.begin(), shown.end(), key) != shown.end();
            // The pixel two in from the cell's top-left corner must be the system highlight colour
            // exactly when the row's key is among those shown selected.
            EXPECT_EQ(NTest::PixelAt(img, rc.left + 2, rc.top + 2) == GetSysColor(COLOR_HIGHLIGHT), bShown) << key;
        }
    }

    // Sorts by the case's heading, chooses rows, sorts again; the names shown selected then,
    // which are the rows chosen (in a window that takes one row: the last one clicked).
    Strings Choose(CGrid& grid, int nKeyId, bool bSingle = false)
    {
        const SMultiCase& c = GetParam();
        // Columns 1 to count-1 are data columns; column 0 is excluded from the count used for
        // cycling headings.
        const int nCols = grid.GetColumnCount() - 1;
        // One heading click sorts ascending; a second click on the same heading sorts descending.
        for (int i = 0; i < (c.bDescending ? 2 : 1); ++i)
            ClickCell(grid, 0, c.nCol);
        // A row count of 5 means the heading row plus data rows 1 to 4, which the clicks below
        // use.
        EXPECT_GE(grid.GetRowCount(), 5) << "rows enough to choose from";
        // Shift: click row 2, then Shift+click row 4, so rows 2, 3 and 4 are chosen. Ctrl: click
        // row 1, then Ctrl+click row 3, so rows 1 and 3 are chosen and row 2 is skipped.
        const int nFirst = c.bShift ? 2 : 1, nLast = c.bShift ? 4 : 3;
        ClickCell(grid, nFirst, 1);
        ClickCell(grid, nLast, 1, c.bShift ? Qt::ShiftModifier : Qt::ControlModifier);
        Strings chosen;
        for (int r = nFirst; r <= nLast; ++r)
            if (c.bShift || r != 2)
                chosen.push_back(grid.GetCellTextById(r, nKeyId).Str());
        // A window that takes one row keeps only the last row clicked: row 4 with Shift, row 3
        // with Ctrl.
        if (bSingle)
            chosen = {chosen.back()};
        // Sorted again by the next heading (a list of one column turns round): the rows chosen
        // go where their records go.
        ClickCell(grid, 0, nCols > 1 ? c.nCol % nCols + 1 : c.nCol);
        const Strings shown = ShownSelected(grid, nKeyId);
        // Both lists are compared sorted because the re-sort has moved the rows; the order shown
        // is returned for the window's action.
        EXPECT_EQ(Sorted(shown), Sorted(chosen)) << "the selection follows its rows";
        ExpectDrawnAsShown(grid, nKeyId, shown);
        return shown;
    }

    void RunGroupDampers();
    void RunGroupPickList(bool bOutputs);
    void RunLinkEditor(bool bOutputs);
    void RunOutputSelection();
    void RunGroupSelection();
    void RunTemplateGroups();
    void RunModuleSelection();
    void RunDeleteOne(const std::string& window);

    // The six dampers RunGroupDampers stores, already in the order Sorted gives, so
    // Without(Dampers(), ...) can be compared with a Sorted column directly.
    static Strings Dampers()
    {
        return {"K-D1", "K-D2", "K-F1", "K-F2", "K-N1", "K-S1"};
    }
    // What a link editor shows after the pick: the outputs chosen moved from the free outputs
    // (pFree) into the driven outputs after Horn, or the inputs chosen appended to the
    // condition after Taster, both in the order shown.
    static void ExpectTaken(const CGrid& outs, const CGrid& cond, const CGrid* pFree, int nKeyId, const Strings& chosen)
    {
        if (pFree)
        {
            // The driven outputs without Horn must equal the chosen rows in the order shown, and
            // no chosen name may still be found in the free list.
            EXPECT_EQ(Without(Column(outs, CVrknOutGrid::COL_NAME), {"Horn"}), chosen);
            for (const std::string& name : chosen)
                EXPECT_LT(NTest::FindRow(*pFree, nKeyId, name.c_str()), 0) << name << " not free";
            return;
        }
        // Empty operand cells are dropped before comparing. What remains must be Taster followed
        // by the chosen inputs in the order shown.
        Strings operands = Column(cond, CVrknCondGrid::COL_OPERAND);
        std::erase(operands, std::string());
        Strings expected{"Taster"};
        expected.insert(expected.end(), chosen.begin(), chosen.end());
        EXPECT_EQ(operands, expected);
    }
    // The condition stored: Taster and the inputs appended, joined by "und".
    static std::string Infix(const Strings& added)
    {
        // TRUE and FALSE are written as 1 and 0; for example {"K-D1", "TRUE"} gives "Taster AND
        // K-D1 AND 1".
        std::string infix = "Taster";
        for (const std::string& name : added)
            infix += " AND " + (name == "TRUE" ? std::string("1") : name == "FALSE" ? std::string("0") : name);
        return infix;
    }
    // A group link "Hupe" driving Horn from Taster in the group "Nord"; the group's id.
    int StoreNordWithHupe(std::initializer_list<const char*> dampers)
    {
        const int nId = StoreGroup("Nord", 0, dampers);
        StoreLink(GroupLink("Hupe", eWgvKindLink, nId, {{"Horn", false}}, "Taster"));
        return nId;
    }
    // The group's link "Hupe" as stored.
    std::string StoredHupe(int nGroupId)
    {
        const std::string all = StoredLinks(nGroupId);
        const std::size_t at = all.find("Hupe(2):");
        // Returns the text from "Hupe(2):" up to the next "; ", or to the end when none follows.
        // When "Hupe(2):" is missing, the whole text is returned so a failed comparison shows
        // everything stored.
        return at == std::string::npos ? all : all.substr(at, all.find("; ", at) - at);
    }
};

void MultiSelect::RunGroupDampers()
{
    // All six dampers form the group, so the damper grid has the rows Choose needs.
    const int nId = StoreGroup("Nord", 0, {"K-D1", "K-D2", "K-F1", "K-F2", "K-N1", "K-S1"});
    CWrtnGrpDlg dlg(nId, nullptr);
    Strings chosen;
    NTest::RunModal(dlg, [&](QWidget* w) {
        chosen = Choose(dlg.m_grDampers, CWrtnGrpDlg::COL_OBJ);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_REMOVE);
        // After removal the grid must hold exactly the dampers not chosen.
        EXPECT_EQ(Sorted(Column(dlg.m_grDampers, CWrtnGrpDlg::COL_OBJ)), Without(Dampers(), chosen));
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE);
    });
    std::string expected;
    // Members lists each remaining damper as "name,Nord;" in sorted order.
    for (const std::string& name : Without(Dampers(), chosen))
        expected += name + ",Nord;";
    EXPECT_EQ(Members(nId), expected);
}

void MultiSelect::RunGroupPickList(bool bOutputs)
{
    // A group link reads no marker that none of the group's links sets.
    if (!bOutputs)
        Exec("DELETE FROM MelderEA WHERE Typ = 'M'");
    // The group holds only K-N1, and its link Hupe drives Horn from Taster.
    const int nId = StoreNordWithHupe({"K-N1"});
    CWrtnGrpDlg dlg(nId, nullptr);
    Strings chosen;
    NTest::RunModal(dlg, [&](QWidget* w) {
        // Hupe is opened for editing first, so the pick lists belong to it.
        NTest::EnterLink(dlg, "Hupe");
        CGrid& list = bOutputs ? dlg.m_grFree : dlg.m_grInputs;
        const int nKeyId = bOutputs ? CWrtnGrpDlg::COL_FREE : CWrtnGrpDlg::COL_INPUT;
        chosen = Choose(list, nKeyId);
        NTest::ClickButton(w, bOutputs ? CWrtnGrpDlg::IDC_OUTS_OK : CWrtnGrpDlg::IDC_INPUTS_OK);
        ExpectTaken(dlg.m_grOuts, dlg.m_grCond, bOutputs ? &list : nullptr, nKeyId, chosen);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE_LINK);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
    });
    Strings outs{"Horn"};
    if (bOutputs)
        outs.insert(outs.end(), chosen.begin(), chosen.end());
    // Stored outputs are compared in sorted order. When inputs were picked, the outputs stay Horn
    // and the condition gains the chosen inputs.
    EXPECT_EQ(StoredHupe(nId), "Hupe(2): " + Join(Sorted(outs), " ") + " = " + Infix(bOutputs ? Strings{} : chosen));
}

void MultiSelect::RunLinkEditor(bool bOutputs)
{
    {
        // Alpha is stored through the manager in its own scope, so the manager is destroyed before
        // the dialog opens and the dialog finds exactly one link.
        CVrknCard card;
        card.m_strName = "Alpha";
        card.m_outs.emplace_back("Horn", false);
        card.m_condition.AddTail(CSymbol(CString("Taster")));
        CVrknMngr mngr;
        int nLink = 0;
        ASSERT_TRUE(mngr.OnMakeCard(&card, &nLink));
    }
    CLinkHost host;
    CVrknDlg dlg(nullptr, &host);
    Strings chosen;
    NTest::RunModal(dlg, [&](QWidget* w) {
        // An ASSERT inside the lambda returns only from the lambda, not from the test.
        ASSERT_EQ(dlg.CurRow(), 1) << "Alpha is edited";
        CGrid& list = bOutputs ? dlg.m_grFree : dlg.m_grInputs;
        const int nKeyId = bOutputs ? CVrknDlg::COL_FREE : CVrknDlg::COL_INPUT;
        chosen = Choose(list, nKeyId);
        // A double click on the row clicked last, which is among those shown selected.
        NTest::DoubleClickCell(list, list.GetFocusRow(), 1);
        ExpectTaken(dlg.m_grOuts, dlg.m_grCond, bOutputs ? &list : nullptr, nKeyId, chosen);
        NTest::ClickButton(w, CVrknDlg::IDC_SAVE);
        // IDNO is queued as the answer to the question that follows saving, before the exit button
        // is clicked.
        m_boxes.Answer({IDNO});
        NTest::ClickButton(w, CVrknDlg::IDC_EXIT);
    });
    const std::vector<CVrknCard> cards = NTest::StoredVrknCards();
    ASSERT_EQ(cards.size(), 1U);
    Strings expectedOuts{"Horn"};
    if (bOutputs)
        expectedOuts.insert(expectedOuts.end(), chosen.begin(), chosen.end());
    // Stored output order is not checked, only which outputs there are.
    EXPECT_EQ(Sorted(NTest::OutNames(cards[0])), Sorted(expectedOuts));
    EXPECT_EQ(NTest::Text(cards[0].m_condition), Infix(bOutputs ? Strings{} : chosen));
}

void MultiSelect::RunOutputSelection()
{
    const int nId = StoreGroup("Nord", 0, {"K-N1"});
    CWrtnGrpDlg dlg(nId, nullptr);
    Strings chosen;
    NTest::RunModal(dlg, [&](QWidget* w) {
        // The handler is registered before IDC_INSERT is clicked and runs when the search window
        // with this title opens.
        NTest::DriveNextModal("Ausgänge auswählen", [&](QWidget* search) {
            auto* pSearch = dynamic_cast<COutsSearchDlg*>(CWnd::FromWidget(search));
            ASSERT_NE(pSearch, nullptr);
            chosen = Choose(pSearch->m_grid, COutsSearchDlg::COL_NAME);
            NTest::ClickToClose(search, IDOK);
        });
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_INSERT);
        // The group keeps K-N1 and gains the chosen outputs.
        Strings members = chosen;
        members.push_back("K-N1");
        EXPECT_EQ(Sorted(Column(dlg.m_grDampers, CWrtnGrpDlg::COL_OBJ)), Sorted(members));
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE);
    });
    Strings members = chosen;
    members.push_back("K-N1");
    std::string expected;
    for (const std::string& name : Sorted(members))
        expected += name + ",Nord;";
    EXPECT_EQ(Members(nId), expected);
}

void MultiSelect::RunGroupSelection()
{
    // Five groups with no dampers fill the group search list with enough rows.
    const Strings groups{"Flur", "Nord", "Ost", "Süd", "West"};
    for (const std::string& name : groups)
        StoreGroup(name.c_str(), 0, {});
    CWrtnTmplDlg dlg(0, nullptr);
    Strings chosen;
    NTest::RunModal(dlg, [&](QWidget* w) {
        // The template needs a name; "Quartal" is also the key the query below looks for.
        NTest::TypeInto(w, CWrtnTmplDlg::IDC_NAME, "Quartal");
        NTest::DriveNextModal([&](QWidget* search) {
            auto* pSearch = dynamic_cast<CWrtnGrpSearchDlg*>(CWnd::FromWidget(search));
            ASSERT_NE(pSearch, nullptr);
            chosen = Choose(pSearch->m_grid, CWrtnGrpSearchDlg::COL_NAME);
            NTest::ClickToClose(search, IDOK);
        });
        NTest::ClickButton(w, CWrtnTmplDlg::IDC_INSERT);
        // The groups inserted appear in the template grid in the order the search list showed
        // them.
        EXPECT_EQ(NTest::GridRows(dlg.m_grpGrid, {CWrtnTmplDlg::COL_GROUP}), chosen) << "in the order shown";
        NTest::ClickButton(w, CWrtnTmplDlg::IDC_SAVE);
    });
    // Rows ends each value with ";", hence the trailing ";" after the joined names.
    EXPECT_EQ(Rows("SELECT wg_Kn FROM wgF_WrtnGrp WHERE wg_WtKn = 'Quartal' ORDER BY wg_Kn"),
              Join(Sorted(chosen), ";") + ";");
}

void MultiSelect::RunTemplateGroups()
{
    const Strings groups{"Flur", "Nord", "Ost", "Süd", "West"};
    int nTmpl = 0;
    {
        // The template "Quartal" is stored with all five groups before the dialog opens it.
        CWrtnTmplCard card;
        CWrtnTmplMngr mngr(&card);
        card.m_strName = "Quartal";
        for (const std::string& name : groups)
        {
            CWrtnGrpCard group;
            group.m_nId = StoreGroup(name.c_str(), 0, {});
            group.m_strName = name;
            card.m_groups.push_back(group);
        }
        ASSERT_TRUE(mngr.OnMakeCard(nullptr, &nTmpl));
    }
    CWrtnTmplDlg dlg(nTmpl, nullptr);
    Strings chosen;
    NTest::RunModal(dlg, [&](QWidget* w) {
        chosen = Choose(dlg.m_grpGrid, CWrtnTmplDlg::COL_GROUP);
        NTest::ClickButton(w, CWrtnTmplDlg::IDC_REMOVE);
        // The grid order after removal is not checked, only which groups remain.
        EXPECT_EQ(Sorted(NTest::GridRows(dlg.m_grpGrid, {CWrtnTmplDlg::COL_GROUP})), Without(groups, chosen));
        NTest::ClickButton(w, CWrtnTmplDlg::IDC_BEENDEN);
    });
    EXPECT_EQ(Rows("SELECT wg_Kn FROM wgF_WrtnGrp WHERE wg_WtKn = 'Quartal' ORDER BY wg_Kn"),
              Join(Without(groups, chosen), ";") + ";");
}

void MultiSelect::RunModuleSelection()
{
    CMldrSearchDlg dlg(nullptr);
    Strings chosen;
    NTest::RunModal(dlg, [&](QWidget* w) {
        // The module search takes one row, so Choose is called with bSingle and key column 1.
        chosen = Choose(dlg.m_grid, 1, true);
        ASSERT_EQ(chosen.size(), 1U);
        // The focus row, where the last click landed, is the one chosen.
        EXPECT_EQ(dlg.m_grid.GetCellTextById(dlg.m_grid.GetFocusRow(), 1).Str(), chosen[0]);
        NTest::ClickButton(w, CMldrSearchDlg::IDC_OK);
    });
    ASSERT_EQ(chosen.size(), 1U);
    // Both the serial number the dialog returns and the record behind its result id must be the
    // chosen module.
    EXPECT_EQ(dlg.m_strSnr.Str(), chosen[0]);
    EXPECT_EQ(Rows("SELECT MelderSNr FROM MelderS WHERE MelderID = ?", {COleVariant(dlg.m_nResult)}), chosen[0] + ";");
}

// A window that deletes one record: Ctrl+click and Shift+click show one row selected, and
// "&Löschen" asks for that one and deletes it.
void MultiSelect::RunDeleteOne(const std::string& window)
{
    // Pre-increment numbers the four markers 11 to 14.
    int nMarker = 10;
    for (const char* pszName : {"Abluft", "Zuluft", "Brand Nord", "Brand Süd"})
        AddIo(pszName, "M", ++nMarker);
    {
        // Each of the five links is closed with OnCloseCard before the next one is made with the
        // same manager.
        CVrknMngr mngr;
        for (const char* pszName : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"})
        {
            CVrknCard card;
            card.m_strName = pszName;
            card.m_outs.emplace_back("Horn", false);
            card.m_condition.AddTail(CSymbol(CString("Taster")));
            int nLink = 0;
            ASSERT_TRUE(mngr.OnMakeCard(&card, &nLink));
            mngr.OnCloseCard();
        }
    }
    // All three delete flags are set, so each window asks before deleting; the question is checked
    // after the dialog ends.
    NAsk::AskFlag(NAsk::eDeleteMldr) = TRUE;
    NAsk::AskFlag(NAsk::eDeleteMrkr) = TRUE;
    NAsk::AskFlag(NAsk::eDeleteVrkn) = TRUE;
    // The module list, the markers and the links each have their own query, so the snapshot and
    // the check read the table that window deletes from.
    const char* pszStored = window == "module_list" ? "SELECT MelderSNr FROM MelderS ORDER BY MelderSNr"
                            : window == "markers"   ? "SELECT Bez FROM MelderEA WHERE Typ = 'M' ORDER BY Bez"
                                                    : "SELECT vk_Kn FROM vkF_Vrkn ORDER BY vk_Kn";
    const std::string stored = Rows(pszStored);
    Strings chosen;
    QString question;
    // One sequence serves all three windows: pick one row, answer the delete question, delete,
    // check the row is gone, then exit.
    const auto drive = [&](CGrid& grid, int nKeyId, QWidget* w, int nDelete, int nExit) {
        chosen = Choose(grid, nKeyId, true);
        ASSERT_EQ(chosen.size(), 1U);
        EXPECT_EQ(grid.GetCellTextById(grid.GetFocusRow(), nKeyId).Str(), chosen[0]);
        // The answer must be registered before the delete button is clicked; it also records the
        // question's text.
        NTest::AnswerDelete(IDOK, &question);
        NTest::ClickButton(w, nDelete);
        // Pending events are pumped so the deletion shows in the grid before the row is searched
        // for.
        NTest::PumpFor(10);
        EXPECT_LT(NTest::FindRow(grid, nKeyId, chosen[0].c_str()), 0) << chosen[0] << " deleted";
        m_boxes.Answer({IDNO}); // the link editor's "an die Zentrale schicken ?"
        NTest::ClickButton(w, nExit);
    };
    NTest::CMldrHostWithRights mldrHost;
    CLinkHost linkHost;
    if (window == "module_list")
    {
        CMldrDlg dlg(nullptr, &mldrHost);
        NTest::RunModal(dlg, [&](QWidget* w) {
            drive(dlg.m_mldrGrid, CMldrDlg::COL_SNR, w, CMldrDlg::IDC_DELETE, CMldrDlg::IDC_EXIT);
        });
    }
    else if (window == "markers")
    {
        CMrkrDlg dlg;
        NTest::RunModal(dlg, [&](QWidget* w) {
            drive(dlg.m_grid, CMrkrDlg::COL_NAME, w, CMrkrDlg::IDC_DELETE, CMrkrDlg::IDC_EXIT);
        });
    }
    else
    {
        CVrknDlg dlg(nullptr, &linkHost);
        NTest::RunModal(dlg, [&](QWidget* w) {
            drive(dlg.m_grCtlg, CVrknDlg::COL_NAME, w, CVrknDlg::IDC_DELETE, CVrknDlg::IDC_EXIT);
        });
    }
    EXPECT_TRUE(question.startsWith("Möchten Sie d")) << question.toStdString();
    ASSERT_EQ(chosen.size(), 1U);
    // The first "name;" is erased from the snapshot; for example "Alpha;Beta;Delta;" with Beta
    // chosen gives "Alpha;Delta;".
    std::string expected = stored;
    const std::size_t at = expected.find(chosen[0] + ";");
    ASSERT_NE(at, std::string::npos) << chosen[0];
    expected.erase(at, chosen[0].size() + 1);
    EXPECT_EQ(Rows(pszStored), expected) << "only " << chosen[0] << " deleted";
}

TEST_P(MultiSelect, ExactlyTheRowsShownSelectedAreActedOn)
{
    // Any window name not matched above, module_selection in the case table, falls through to
    // RunModuleSelection.
    const std::string window = GetParam().pszWindow;
    if (window == "group_dampers")
        RunGroupDampers();
    else if (window == "group_free_outputs" || window == "group_inputs")
        RunGroupPickList(window == "group_free_outputs");
    else if (window == "link_free_outputs")
        RunLinkEditor(true);
    else if (window == "link_inputs")
        RunLinkEditor(false);
    else if (window == "output_selection")
        RunOutputSelection();
    else if (window == "group_selection")
        RunGroupSelection();
    else if (window == "template_groups")
        RunTemplateGroups();
    else if (window == "module_list" || window == "markers" || window == "links")
        RunDeleteOne(window);
    else
        RunModuleSelection();
}

// Each window's headings, each ascending with one way of choosing and descending with the
// other; the lists of one column both ways each.
std::vector<SMultiCase> Cases()
{
    // Each window with its number of data columns, which sets the headings a case may sort by
    // first.
    const struct
    {
        const char* pszWindow;
        int nCols;
    } windows[] = {{"group_dampers", 3},    {"group_free_outputs", 1}, {"group_inputs", 1},    {"link_free_outputs", 1},
                   {"link_inputs", 1},      {"output_selection", 4},   {"group_selection", 1}, {"template_groups", 1},
                   {"module_selection", 7}, {"module_list", 8},        {"markers", 3},         {"links", 4}};
    std::vector<SMultiCase> cases;
    for (const auto& w : windows)
        for (int nCol = 1; nCol <= w.nCols; ++nCol)
        {
            // Every heading appears ascending with Ctrl on odd columns and Shift on even ones, and
            // descending with the other way of choosing.
            cases.push_back({w.pszWindow, nCol, false, nCol % 2 == 0});
            cases.push_back({w.pszWindow, nCol, true, nCol % 2 != 0});
            // One-column lists add the two remaining combinations, so all four are run. That makes
            // 29 multi-column headings times 2 plus 6 lists times 4, which is 82 cases.
            if (w.nCols == 1)
            {
                cases.push_back({w.pszWindow, nCol, false, true});
                cases.push_back({w.pszWindow, nCol, true, false});
            }
        }
    return cases;
}

// No name generator is given, so gtest numbers the cases and shows each case's values through
// PrintTo.
INSTANTIATE_TEST_SUITE_P(Windows, MultiSelect, ::testing::ValuesIn(Cases()));

} // namespace
