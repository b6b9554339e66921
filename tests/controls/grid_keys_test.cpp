// The grid operated with keys and the mouse on a shown window: where the focus goes, what is
// selected and where the grid scrolls, case by case.
#include "platform/ui/controls.h"
#include "tests/controls/grid_shown_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>

#include <functional>

using NTest::CShownGrid;
using NTest::SNote;

namespace
{

// One scripted case: the flags the shown grid is built with, the input it gets, and the focus
// cell, selection bounds and scroll position expected once the input has been handled.
struct SSequence
{
    const char* name;
    UINT flags;
    std::function<void(CShownGrid&)> act;
    CGridCellPos focus;
    CGridCellRange selection; // (-1, -1, -1, -1): nothing selected
    int topRow;
    // The leftmost data column in view after the act. Most cases never scroll sideways, so it
    // defaults to 1.
    int leftCol = 1;
};

// Lets gtest print a parameter by its sentence instead of as raw bytes, both in failure output and
// in the case listing.
std::ostream& operator<<(std::ostream& os, const SSequence& s)
{
    return os << s.name;
}

// Used where nothing may be selected. The test then checks only that the grid's own bounds are
// invalid, not their values.
constexpr CGridCellRange kNone{-1, -1, -1, -1};
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
// Cells can be selected.
constexpr UINT kSel = GRIDF_SELECTSORT;

// Searches the grid widget's children for a visible scroll bar of the given orientation and
// returns nullptr when none shows, so a case acts on the bar a user would see.
QScrollBar* Bar(CShownGrid& g, Qt::Orientation o)
{
    for (QScrollBar* bar : g.W()->findChildren<QScrollBar*>())
        if (bar->orientation() == o && bar->isVisible())
            return bar;
    return nullptr;
}

// Each case runs on a fresh default grid. The expectations show 50 data rows, five data columns
// and eight rows in view, e.g. End sets the top row to 43 so that rows 43 to 50 fill the view.
const SSequence kSequences[] = {
    {"Down without focus enters the row heading of row 1",
     0,
     [](CShownGrid& g) { g.Key(Qt::Key_Down); },
     {1, 0},
     kNone,
     1},
    {"arrows",
     kSel,
     [](CShownGrid& g) {
         // From (2,2), two Rights reach column 4, Down reaches row 3 and Left goes back to column
         // 3, so focus and selection end on the single cell (3,3).
         g.Click(2, 2);
         g.Key(Qt::Key_Right);
         g.Key(Qt::Key_Right);
         g.Key(Qt::Key_Down);
         g.Key(Qt::Key_Left);
     },
     {3, 3},
     {3, 3, 3, 3},
     1},
    {"Left and Up stop at the first data cell",
     kSel,
     [](CShownGrid& g) {
         // (1,1) is the first data cell. Neither Left nor Up enters the row or column heading, so
         // the focus stays there.
         g.Click(1, 1);
         g.Key(Qt::Key_Left);
         g.Key(Qt::Key_Up);
     },
     {1, 1},
     {1, 1, 1, 1},
     1},
    {"Down at the bottom scrolls the next row in and one more",
     kSel,
     [](CShownGrid& g) {
         // Row 8 is the last row in view. Down to row 9 moves the top from 1 to 3, one row more
         // than needed.
         g.Click(8, 1);
         g.Key(Qt::Key_Down);
     },
     {9, 1},
     {9, 1, 9, 1},
     3},
    {"Page Down moves by the rows scrolled",
     kSel,
     [](CShownGrid& g) {
         // From row 2 with the top at 1, Page Down scrolls the top to 9, eight rows, and moves the
         // focus by the same eight rows to row 10.
         g.Click(2, 1);
         g.Key(Qt::Key_PageDown);
     },
     {10, 1},
     {10, 1, 10, 1},
     9},
    {"Page Up at the top goes to the first row",
     kSel,
     [](CShownGrid& g) {
         g.Click(5, 1);
         g.Key(Qt::Key_PageUp);
     },
     {1, 1},
     {1, 1, 1, 1},
     1},
    {"Page Down at the bottom goes to the last row",
     kSel,
     [](CShownGrid& g) {
         // End goes to row 50 and Up to row 49. Page Down can't move a full page from there, so it
         // stops on the last row, 50.
         g.Click(2, 1);
         g.Key(Qt::Key_End);
         g.Key(Qt::Key_Up);
         g.Key(Qt::Key_PageDown);
     },
     {50, 1},
     {50, 1, 50, 1},
     43},
    {"End",
     kSel,
     [](CShownGrid& g) {
         g.Click(2, 3);
         g.Key(Qt::Key_End);
     },
     {50, 3},
     {50, 3, 50, 3},
     43},
    {"Home after End",
     kSel,
     [](CShownGrid& g) {
         g.Click(2, 3);
         g.Key(Qt::Key_End);
         g.Key(Qt::Key_Home);
     },
     {1, 3},
     {1, 3, 1, 3},
     1},
    {"Ctrl+End and Ctrl+Home move like End and Home",
     kSel,
     [](CShownGrid& g) {
         g.Click(2, 3);
         g.Key(Qt::Key_End, kCtrl);
         g.Key(Qt::Key_Home, kCtrl);
         g.Key(Qt::Key_End, kCtrl);
     },
     {50, 3},
     {50, 3, 50, 3},
     43},
    {"Tab onto a column that starts inside the window does not scroll",
     kSel,
     [](CShownGrid& g) {
         g.Click(1, 1);
         // Three Tabs from column 1 reach column 4. The expected left column stays 1 because that
         // column already starts inside the window.
         for (int i = 0; i < 3; ++i)
             g.Key(Qt::Key_Tab, Qt::NoModifier, "\t");
     },
     {1, 4},
     {1, 4, 1, 4},
     1,
     1},
    {"Tab onto a hidden column scrolls it in",
     kSel,
     [](CShownGrid& g) {
         g.Click(1, 1);
         // A fourth Tab reaches column 5, and the view scrolls one column so that column 2 is the
         // leftmost.
         for (int i = 0; i < 4; ++i)
             g.Key(Qt::Key_Tab, Qt::NoModifier, "\t");
     },
     {1, 5},
     {1, 5, 1, 5},
     1,
     2}, // at the bar's end: column 2 shown from inside, the last one ends at the edge
    {"Tab on the last column wraps to the next row and scrolls back left",
     kSel,
     [](CShownGrid& g) {
         g.Click(1, 1);
         // The fifth Tab passes the last column and lands on column 1 of row 2. The view scrolls
         // back to column 1, and the expected top row of 2 shows it also moved one row down.
         for (int i = 0; i < 5; ++i)
             g.Key(Qt::Key_Tab, Qt::NoModifier, "\t");
     },
     {2, 1},
     {2, 1, 2, 1},
     2,
     1},
    {"Shift+Tab on the first column wraps to the end of the row above",
     kSel,
     [](CShownGrid& g) {
         g.Click(3, 1);
         g.Key(Qt::Key_Backtab, kShift);
     },
     {2, 5},
     {2, 5, 2, 5},
     1,
     2}, // at the bar's end: column 2 shown from inside, the last one ends at the edge
    {"Shift+Down selects cells from the start",
     kSel,
     [](CShownGrid& g) {
         g.Click(2, 2);
         g.Key(Qt::Key_Down, kShift);
         g.Key(Qt::Key_Right, kShift);
         g.Key(Qt::Key_Down, kShift);
     },
     {4, 3},
     {2, 2, 4, 3},
     1},
    {"Shift+Down in row mode selects rows 2 to 5",
     GRIDF_ROWSELECT,
     [](CShownGrid& g) {
         // In row mode each Shift+Down extends the selection by a whole row. Three presses from
         // row 2 select rows 2 to 5 across all five columns, while the focus keeps column 2.
         g.Click(2, 2);
         for (int i = 0; i < 3; ++i)
             g.Key(Qt::Key_Down, kShift);
     },
     {5, 2},
     {2, 1, 5, 5},
     1},
    {"a plain arrow drops the Shift selection",
     kSel,
     [](CShownGrid& g) {
         // Shift+Down selects rows 2 to 3. The plain Down then moves on to row 4, and the
         // selection shrinks to that focus cell.
         g.Click(2, 2);
         g.Key(Qt::Key_Down, kShift);
         g.Key(Qt::Key_Down);
     },
     {4, 2},
     {4, 2, 4, 2},
     1},
    {"Shift+click spans from the focus",
     kSel,
     [](CShownGrid& g) {
         // The rectangle spans from the earlier focus (2,2) to the clicked cell (4,3), and the
         // clicked cell becomes the focus.
         g.Click(2, 2);
         g.Click(4, 3, kShift);
     },
     {4, 3},
     {2, 2, 4, 3},
     1},
    {"column heading selects the column", kSel, [](CShownGrid& g) { g.Click(0, 2); }, {-1, -1}, {1, 2, 50, 2}, 1},
    {"row heading selects the row and takes the focus",
     kSel,
     [](CShownGrid& g) { g.Click(3, 0); },
     {3, 0},
     {3, 1, 3, 5},
     1},
    {"corner selects everything", kSel, [](CShownGrid& g) { g.Click(0, 0); }, {-1, -1}, {1, 1, 50, 5}, 1},
    {"Ctrl+A selects everything",
     kSel,
     [](CShownGrid& g) {
         // Ctrl+A selects all 50 rows and 5 columns but leaves the focus where the click put it.
         g.Click(2, 2);
         g.Key(Qt::Key_A, kCtrl);
     },
     {2, 2},
     {1, 1, 50, 5},
     1},
    {"wheel notch down scrolls three rows",
     0,
     [](CShownGrid& g) {
         // A delta of -120 is one notch toward the user. It is expected to scroll three rows,
         // moving the top from 1 to 4 without setting a focus.
         NTest::Wheel(g.W(), g.At(2, 2), -120);
         NTest::PumpFor(20);
     },
     {-1, -1},
     kNone,
     4},
    {"two half notches make one",
     0,
     [](CShownGrid& g) {
         // Two deltas of -60 add up to one notch, so the result must equal the full-notch case:
         // top row 4.
         NTest::Wheel(g.W(), g.At(2, 2), -60);
         NTest::Wheel(g.W(), g.At(2, 2), -60);
         NTest::PumpFor(20);
     },
     {-1, -1},
     kNone,
     4},
    {"scroll-bar page",
     0,
     [](CShownGrid& g) {
         // A page step on the vertical bar scrolls eight rows like Page Down (top 1 to 9), but
         // unlike the key it sets no focus.
         Bar(g, Qt::Vertical)->triggerAction(QAbstractSlider::SliderPageStepAdd);
         NTest::PumpFor(0);
     },
     {-1, -1},
     kNone,
     9},
    {"scroll-bar thumb dragged to row 11",
     0,
     [](CShownGrid& g) {
         QScrollBar* bar = Bar(g, Qt::Vertical);
         bar->setSliderDown(true);
         // The slider counts in pixels: 10 rows of kRowHeight lie above row 11, which makes row 11
         // the top. Pressing the slider before the move and releasing it afterwards makes this a
         // thumb drag rather than a plain value change.
         bar->setSliderPosition(10 * CShownGrid::kRowHeight);
         bar->setSliderDown(false);
         NTest::PumpFor(0);
     },
     {-1, -1},
     kNone,
     11},
    {"horizontal scroll-bar line",
     0,
     [](CShownGrid& g) {
         // One line step on the horizontal bar scrolls by one column, moving the left column from
         // 1 to 2.
         Bar(g, Qt::Horizontal)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
         NTest::PumpFor(0);
     },
     {-1, -1},
     kNone,
     1,
     2},
};

// Empty fixture. Each instance gets one SSequence through GetParam.
class CGridSequence : public ::testing::TestWithParam<SSequence>
{
};

TEST_P(CGridSequence, EndsWhereTheUserExpects)
{
    const SSequence& s = GetParam();
    // A new grid for every case, so no focus, selection or scroll state carries over between
    // cases.
    CShownGrid g(s.flags);
    s.act(g);
    // The streamed row and column keep a failing comparison readable, whether or not CGridCellPos
    // can print itself.
    EXPECT_EQ(g.m_grid.GetFocusCell(), s.focus) << g.m_grid.GetFocusCell().row << "," << g.m_grid.GetFocusCell().col;
    const CGridCellRange sel = g.m_grid.GetSelectionBounds();
    // A negative minRow marks the kNone cases.
    if (s.selection.minRow < 0)
        EXPECT_FALSE(g.m_grid.IsValid(sel));
    else
    {
        EXPECT_EQ(sel.minRow, s.selection.minRow);
        EXPECT_EQ(sel.minCol, s.selection.minCol);
        EXPECT_EQ(sel.maxRow, s.selection.maxRow);
        EXPECT_EQ(sel.maxCol, s.selection.maxCol);
        // Exactly the cells of the range are selected.
        std::set<CGridCellPos> cells;
        g.m_grid.GetSelectedCells(cells);
        // Matching bounds alone would also pass for a partly filled rectangle. The count must
        // equal the area, e.g. rows 2 to 4 by columns 2 to 3 need 3 × 2 = 6 cells.
        EXPECT_EQ(static_cast<int>(cells.size()), (sel.maxRow - sel.minRow + 1) * (sel.maxCol - sel.minCol + 1));
    }
    // The scroll position is compared exactly, because several cases differ from each other only
    // here.
    EXPECT_EQ(g.TopRow(), s.topRow);
    EXPECT_EQ(g.LeftCol(), s.leftCol);
    // The focus cell, when it is a data cell, shows.
    if (g.m_grid.IsValid(s.focus) && s.focus.col > 0)
    {
        // This holds even where topRow is reached in an unexpected way, so scrolling to the focus
        // is checked on its own.
        EXPECT_TRUE(g.m_grid.IsCellVisible(s.focus.row, s.focus.col));
    }
}

// Each instance is named from its case sentence through NTest::CaseName, so gtest lists a failure
// by that name rather than by an index.
INSTANTIATE_TEST_SUITE_P(Grid, CGridSequence, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return NTest::CaseName(info.param.name); });

} // namespace

namespace
{
using NTest::COwner;

// Turns a braced list into the same vector type as m_notes, so EXPECT_EQ can compare the two and
// print both.
std::vector<SNote> Notes(std::initializer_list<SNote> notes)
{
    return notes;
}

TEST(GridKeys, FocusMovesTellTheOwnerWhichRowWasLeftAndEntered)
{
    CShownGrid g;
    // The leave note names row 0, column 0 and GUI-ID 0. The enter note names row 1 at its
    // heading, column 0, also with GUI-ID 0.
    g.Key(Qt::Key_Down);
    // Without a focus the keys start from (0, 0).
    EXPECT_EQ(g.m_dlg.m_notes, Notes({{GRIDN_ROWLEFT, 0, 0, 0}, {GRIDN_ROWENTERED, 1, 0, 0}}));
    g.m_dlg.m_notes.clear();
    // From the heading (1,0) to (1,1) the row stays the same, so neither a leave note nor an enter
    // note may be sent.
    g.Key(Qt::Key_Right);
    EXPECT_TRUE(g.m_dlg.m_notes.empty()) << "a move within the row says nothing";
    g.Key(Qt::Key_Down);
    // Both notes carry the focus column and its GUI-ID, here column 1 with GUI-ID 1.
    EXPECT_EQ(g.m_dlg.m_notes, Notes({{GRIDN_ROWLEFT, 1, 1, 1}, {GRIDN_ROWENTERED, 2, 1, 1}}));
}

TEST(GridKeys, RefusedRowLeaveKeepsTheFocus)
{
    // With GRIDF_ASKROWLEAVE the grid first sends GRIDN_ROWLEAVEQUERY. The dialog's m_bRefuseLeave
    // flag makes it answer no.
    CShownGrid g(GRIDF_ASKROWLEAVE);
    g.Click(2, 2);
    g.m_dlg.m_bRefuseLeave = true;
    g.m_dlg.m_notes.clear();
    g.Key(Qt::Key_Down);
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(2, 2));
    // Only the query may be sent: no GRIDN_ROWLEFT and no GRIDN_ROWENTERED, since the row was
    // never left.
    EXPECT_EQ(g.Codes(), std::vector<int>{GRIDN_ROWLEAVEQUERY});
    // Within the row no question is asked.
    g.Key(Qt::Key_Right);
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(2, 3));
    EXPECT_EQ(g.Codes(), std::vector<int>{GRIDN_ROWLEAVEQUERY});
}

TEST(GridKeys, NewRecordRowsByTabDownAndCtrlInsert)
{
    // Three data rows, so GetRowCount gives 4 including the heading row, and column 5 holds the
    // last cell of each row.
    CShownGrid g(0, 3);
    // Tab on the last cell of a stored record appends a "*" row and enters it.
    g.Click(3, 5);
    g.Key(Qt::Key_Tab, Qt::NoModifier, "\t");
    ASSERT_EQ(g.m_grid.GetRowCount(), 5);
    EXPECT_EQ(g.m_grid.GetCellText(4, 0), "*");
    EXPECT_EQ(g.m_grid.GetRowData(4), 0u);
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(4, 1));
    // On a "*" row neither Tab on its last cell nor Down appends another.
    g.Click(4, 5);
    g.Key(Qt::Key_Tab, Qt::NoModifier, "\t");
    g.Key(Qt::Key_Down);
    EXPECT_EQ(g.m_grid.GetRowCount(), 5);
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(4, 5));
    // Nor once it holds a text (its heading no longer "*") while its record is not stored.
    g.Type("Neu");
    // Return commits "Neu" into (4,5). The expectations below show the heading emptied while the
    // row data is still 0.
    g.Key(Qt::Key_Return, Qt::NoModifier, "\r");
    g.Key(Qt::Key_Down);
    g.Key(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(g.m_grid.GetCellText(4, 5), "Neu");
    EXPECT_EQ(g.m_grid.GetCellText(4, 0), "");
    EXPECT_EQ(g.m_grid.GetRowCount(), 5);

    // Nor does Ctrl+Insert while that record is not stored; once it is, Ctrl+Insert puts a "*" row
    // in place of the focus row, and the focus stays on that row.
    g.Click(2, 3);
    // Refused because row 4 still holds a record that is not stored.
    g.Key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(g.m_grid.GetRowCount(), 5);
    // Storing row 4 lifts the block. The next Ctrl+Insert puts the "*" row at 2 and pushes the old
    // row 2, data 102, down to row 3.
    g.m_grid.SetRowData(4, 104);
    g.Key(Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(g.m_grid.GetRowCount(), 6);
    EXPECT_EQ(g.m_grid.GetCellText(2, 0), "*");
    EXPECT_EQ(g.m_grid.GetRowData(2), 0u);
    EXPECT_EQ(g.m_grid.GetRowData(3), 102u);
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(2, 3));
}

// A list takes one record not stored yet at a time, wherever it stands, and one below any other
// row: a row the window shows without a record id (an entry it always shows) is none, nor is an
// empty list. Down on the last row after each start; the rows the list then holds below the heading
// and which of them is the new one; -1: the focus did not move.
TEST(GridKeys, OneNewRecordRowAtATime)
{
    // Start helper: Ctrl+Insert on row 2 puts a "*" row there, and "neu" is written into it. This
    // leaves an unstored record that is not the last row.
    const auto newRow = [](CShownGrid& g) {
        g.Click(2, 1);
        g.Key(Qt::Key_Insert, Qt::ControlModifier);
        g.m_grid.SetCellText(2, 1, "neu");
    };
    // nRows counts the data rows at the start, nRowsAfter the data rows after the two Downs, and
    // nNewRow is the expected new "*" row or -1.
    const struct
    {
        const char* pszCase;
        UINT nFlags;
        int nRows;
        std::function<void(CShownGrid&)> start;
        int nRowsAfter;
        int nNewRow;
    } cases[] = {
        {"an empty list", 0, 0, [](CShownGrid&) {}, 1, 1},
        {"an empty list asking the row leave", GRIDF_ASKROWLEAVE, 0, [](CShownGrid&) {}, 1, 1},
        {"below an entry without a record id", GRIDF_ASKROWLEAVE, 3, [](CShownGrid& g) { g.m_grid.SetRowData(3, 0); },
         4, 4},
        {"a new row written into, sorted up", GRIDF_ROWSELECT | GRIDF_SELECTSORT, 3,
         [&](CShownGrid& g) {
             // Clicking the heading of column 1 sorts "neu" up to row 1, so the unstored record is
             // no longer the one the Downs start from.
             newRow(g);
             g.Click(0, 1);
             EXPECT_EQ(g.m_grid.GetCellText(1, 1), "neu");
         },
         4, -1},
        {"a new row stored meanwhile", 0, 3,
         [&](CShownGrid& g) {
             newRow(g);
             // Row data 200 turns row 2 into a stored record. Nothing unstored remains, so the
             // Down at the end adds row 5.
             g.m_grid.SetRowData(2, 200);
         },
         5, 5},
        {"a window's own new row", GRIDF_ASKROWLEAVE, 3,
         [](CShownGrid& g) {
             // InsertRow(nullptr) is expected to return the row already inserted, so the list
             // still holds only one such row.
             const int nRow = g.m_grid.InsertRow(nullptr, 1);
             g.m_grid.SetCellText(nRow, 1, "neu");
             EXPECT_EQ(g.m_grid.InsertRow(nullptr), nRow) << "a second \"&Neu\" goes to the first";
         },
         4, -1},
        {"the row leave refused", GRIDF_ASKROWLEAVE, 3, [](CShownGrid& g) { g.m_dlg.m_bRefuseLeave = true; }, 3, -1},
    };
    for (const auto& c : cases)
    {
        CShownGrid g(c.nFlags, c.nRows);
        c.start(g);
        // GetRowCount includes the heading row 0, so nLast is the last data row. An empty list
        // gives 0 and gets no click, so its Downs start without a focus.
        const int nLast = g.m_grid.GetRowCount() - 1;
        if (nLast > 0)
            g.Click(nLast, 2);
        const CGridCellPos before = g.m_grid.GetFocusCell();
        // The second Down checks that a "*" row just appended doesn't add yet another.
        g.Key(Qt::Key_Down);
        g.Key(Qt::Key_Down);
        EXPECT_EQ(g.m_grid.GetRowCount() - 1, c.nRowsAfter) << c.pszCase;
        // For -1 cases it is enough that the focus did not move at all.
        if (c.nNewRow < 0)
        {
            EXPECT_EQ(g.m_grid.GetFocusCell(), before) << c.pszCase;
            continue;
        }
        EXPECT_EQ(g.m_grid.GetCellText(c.nNewRow, 0), "*") << c.pszCase;
        EXPECT_EQ(g.m_grid.GetRowData(c.nNewRow), 0u) << c.pszCase;
        EXPECT_EQ(g.m_grid.GetFocusCell().row, c.nNewRow) << c.pszCase;
    }
}

TEST(GridKeys, NoNewRowsInReadOnlyOrAskingGrids)
{
    // Neither Down on the last row nor Ctrl+Insert may add a row to a read-only grid, and the
    // focus stays on row 3.
    CShownGrid readOnly(GRIDF_READONLY, 3);
    readOnly.Click(3, 1);
    readOnly.Key(Qt::Key_Down);
    readOnly.Key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(readOnly.m_grid.GetRowCount(), 4);
    EXPECT_EQ(readOnly.m_grid.GetFocusCell(), CGridCellPos(3, 1));

    // A grid that asks before leaving a row gets no "*" row from Ctrl+Insert either.
    CShownGrid asking(GRIDF_ASKROWLEAVE, 3);
    asking.Click(2, 1);
    asking.Key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(asking.m_grid.GetRowCount(), 4);
}

TEST(GridKeys, DeleteEmptiesACellOrDeletesTheRow)
{
    // The expectations show four data rows, row data 100 + row, and cell texts such as "r2c2".
    CShownGrid g(0, 4);
    g.Click(2, 2);
    g.m_dlg.m_notes.clear();
    g.Key(Qt::Key_Delete);
    EXPECT_EQ(g.m_grid.GetCellText(2, 2), "");
    EXPECT_TRUE(g.m_grid.WasEdited());
    // The note names row 2, column 2 and that column's GUI-ID, 2.
    EXPECT_EQ(g.m_dlg.m_notes, Notes({{GRIDN_CELLCHANGED, 2, 2, 2}}));

    // On the row heading: the owner is asked, then the row goes; the focus stays on row 2.
    g.Click(2, 0);
    g.m_dlg.m_notes.clear();
    // Row 3, data 103, moves up to row 2. The owner first gets the question, then the deletion
    // note, then the enter note for the row that now stands at 2.
    g.Key(Qt::Key_Delete);
    EXPECT_EQ(g.m_grid.GetRowCount(), 4);
    EXPECT_EQ(g.m_grid.GetRowData(2), 103u);
    EXPECT_EQ(g.Codes(), (std::vector<int>{GRIDN_ROWDELETING, GRIDN_ROWDELETED, GRIDN_ROWENTERED}));
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(2, 0));

    // The last row: the focus goes to the row above.
    g.Click(3, 0);
    // Row 3 is now the last row. Once it is gone the focus moves up to the heading of row 2.
    g.Key(Qt::Key_Delete);
    EXPECT_EQ(g.m_grid.GetRowCount(), 3);
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(2, 0));

    // A refusal keeps the row.
    g.m_dlg.m_bRefuseDelete = true;
    // m_bRefuseDelete makes the dialog answer no to GRIDN_ROWDELETING, so row count and focus stay
    // the same.
    g.Key(Qt::Key_Delete);
    EXPECT_EQ(g.m_grid.GetRowCount(), 3);
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(2, 0));
}

TEST(GridKeys, DeleteOnAReadOnlyCellOfARowModeGridDeletesTheRow)
{
    CShownGrid g(GRIDF_ROWSELECT, 3);
    // In row mode, Delete on the read-only cell (2,2) removes the whole row: four data rows become
    // three, and row 2 then holds the old row 3's data, 103.
    g.m_grid.SetCellReadOnly(2, 2);
    g.Click(2, 2);
    g.Key(Qt::Key_Delete);
    EXPECT_EQ(g.m_grid.GetRowCount(), 3);
    EXPECT_EQ(g.m_grid.GetRowData(2), 103u);
    // In a read-only grid Delete does nothing.
    CShownGrid r(GRIDF_ROWSELECT | GRIDF_READONLY, 3);
    r.Click(2, 2);
    // The read-only grid keeps both the row and the cell's text.
    r.Key(Qt::Key_Delete);
    EXPECT_EQ(r.m_grid.GetRowCount(), 4);
    EXPECT_EQ(r.m_grid.GetCellText(2, 2), "r2c2");
}

// A grid does what its window allows and nothing more: until the window says so no key or click
// adds a row, removes one, empties a choice cell or selects a second row, and a paste never
// writes into a choice cell. Each case once as the grid starts and once allowed.
TEST(GridKeys, NothingHappensThatTheWindowDidNotAllow)
{
    using CAllow = CGrid::CAllow;
    // Used as the GUI-ID in AddColumn and SetCellTextById and as the column index in Click.
    constexpr int kChoice = 6;
    const struct
    {
        const char* pszCase;
        CAllow allow;
        std::function<void(CShownGrid&)> act;
        int nRows;                 // data rows afterwards
        const char* pszChoice;     // the choice cell of row 2 afterwards
        std::vector<int> selected; // the rows shown selected afterwards
    } cases[] = {
        {"Down on the last row", {}, [](CShownGrid& g) { g.Click(4, 1), g.Key(Qt::Key_Down); }, 4, "Ja", {4}},
        {"Down on the last row, allowed",
         {.bNewRows = true},
         [](CShownGrid& g) { g.Click(4, 1), g.Key(Qt::Key_Down); },
         5,
         "Ja",
         {5}},
        {"Tab on the last cell",
         {},
         [](CShownGrid& g) { g.Click(4, kChoice), g.Key(Qt::Key_Tab, {}, "\t"); },
         4,
         "Ja",
         {4}},
        {"Ctrl+Insert", {}, [](CShownGrid& g) { g.Click(2, 1), g.Key(Qt::Key_Insert, kCtrl); }, 4, "Ja", {2}},
        {"Delete on the row heading", {}, [](CShownGrid& g) { g.Click(2, 0), g.Key(Qt::Key_Delete); }, 4, "Ja", {2}},
        {"Delete on a read-only cell", {}, [](CShownGrid& g) { g.Click(2, 2), g.Key(Qt::Key_Delete); }, 4, "Ja", {2}},
        {"Delete on a read-only cell, allowed",
         {.nDeleteKey = CGrid::DELETE_KEY_REMOVES_ROW},
         [](CShownGrid& g) { g.Click(2, 2), g.Key(Qt::Key_Delete); },
         3,
         "Nein", // row 3 moved up
         {2}},
        {"Delete on a choice cell",
         {},
         [](CShownGrid& g) { g.Click(2, kChoice), g.Key(Qt::Key_Delete); },
         4,
         "Ja",
         {2}},
        {"Delete on a choice cell, allowed",
         {.bEmptyChoices = true},
         [](CShownGrid& g) { g.Click(2, kChoice), g.Key(Qt::Key_Delete); },
         4,
         "",
         {2}},
        {"Ctrl+X on the row", {}, [](CShownGrid& g) { g.Click(2, 1), g.Key(Qt::Key_X, kCtrl); }, 4, "Ja", {2}},
        {"Ctrl+X on the row, allowed",
         {.bEmptyChoices = true},
         [](CShownGrid& g) { g.Click(2, 1), g.Key(Qt::Key_X, kCtrl); },
         4,
         "",
         {2}},
        {"Ctrl+V onto the choice cell",
         {.bEmptyChoices = true},
         [](CShownGrid& g) {
             // Even with bEmptyChoices, pasting text onto the choice cell leaves its "Ja".
             QGuiApplication::clipboard()->setText("Nein");
             g.Click(2, kChoice), g.Key(Qt::Key_V, kCtrl);
         },
         4,
         "Ja",
         {2}},
        {"Ctrl+V over the choice cell",
         {},
         [](CShownGrid& g) {
             // Pasted at column 4, the tab-separated fields go to columns 4, 5 and 6, so "Nein"
             // would land in the choice column. It must stay "Ja".
             QGuiApplication::clipboard()->setText("neu\t\tNein");
             g.Click(2, 4), g.Key(Qt::Key_V, kCtrl);
         },
         4,
         "Ja",
         {2}},
        {"Ctrl+click", {}, [](CShownGrid& g) { g.Click(2, 1), g.Click(4, 1, kCtrl); }, 4, "Ja", {4}},
        {"Ctrl+click, allowed",
         {.bSeveralRows = true},
         [](CShownGrid& g) { g.Click(2, 1), g.Click(4, 1, kCtrl); },
         4,
         "Ja",
         {2, 4}},
        {"Shift+click", {}, [](CShownGrid& g) { g.Click(2, 1), g.Click(4, 1, kShift); }, 4, "Ja", {4}},
        {"Shift+Down", {}, [](CShownGrid& g) { g.Click(2, 1), g.Key(Qt::Key_Down, kShift); }, 4, "Ja", {3}},
        {"Shift on the row headings", {}, [](CShownGrid& g) { g.Click(2, 0), g.Click(4, 0, kShift); }, 4, "Ja", {4}},
        {"Ctrl+A", {}, [](CShownGrid& g) { g.Click(2, 1), g.Key(Qt::Key_A, kCtrl); }, 4, "Ja", {2}},
        {"Ctrl+A, allowed",
         {.bSeveralRows = true},
         [](CShownGrid& g) { g.Click(2, 1), g.Key(Qt::Key_A, kCtrl); },
         4,
         "Ja",
         {1, 2, 3, 4}},
    };
    for (const auto& c : cases)
    {
        // A fresh row-mode grid with four data rows and the case's allowances.
        CShownGrid g(GRIDF_ROWSELECT, 4, c.allow);
        // release gives up the unique_ptr's hold, so the array is not freed here when pChoices
        // goes out of scope.
        auto pChoices = std::make_unique<CStringArray>();
        pChoices->Add("Ja");
        pChoices->Add("Nein");
        g.m_grid.AddColumn(kChoice, "Wart.", 0, 60, GRIDCOL_CHOICES, pChoices.release());
        for (int col = 1; col <= CShownGrid::kDataCols; ++col)
            g.m_grid.SetColumnWidth(col, 60);
        // Odd rows get "Nein" and even rows "Ja". Row 2 starts as "Ja" and row 3 as "Nein", which
        // is why removing row 2 leaves "Nein" there.
        for (int r = 1; r <= 4; ++r)
            g.m_grid.SetCellTextById(r, kChoice, r % 2 ? "Nein" : "Ja");
        // Read-only (2,2) is the target of the two "Delete on a read-only cell" cases.
        g.m_grid.SetCellReadOnly(2, 2);
        c.act(g);
        EXPECT_EQ(g.m_grid.GetRowCount() - 1, c.nRows) << c.pszCase;
        EXPECT_EQ(g.m_grid.GetCellTextById(2, kChoice), c.pszChoice) << c.pszCase;
        EXPECT_EQ(g.m_grid.GetSelectedRows(), c.selected) << c.pszCase;
        // Whatever a case did, row data 0 must go with a "*" heading, and every other row must
        // have a heading other than "*".
        for (int r = 1; r < g.m_grid.GetRowCount(); ++r)
            EXPECT_EQ(g.m_grid.GetRowData(r) == 0, g.m_grid.GetCellText(r, 0) == "*") << c.pszCase << ", row " << r;
    }
}

// A window that deletes its records itself gets the Delete key on a row as its delete command
// (nothing while that command's button is disabled); one whose rows are fixed keeps them. An
// editable cell is still emptied.
TEST(GridKeys, DeleteOnARowIsTheWindowsCommandOrNothing)
{
    // Used both as the delete command given to the grid and as the button's id.
    constexpr UINT kCmd = 1037;
    const struct
    {
        const char* pszCase;
        UINT nCmd;
        int nButton; // -1 no button, 0 disabled, 1 enabled
        size_t nCommands;
    } cases[] = {
        {"command without a button", kCmd, -1, 1},
        {"command of an enabled button", kCmd, 1, 1},
        {"command of a disabled button", kCmd, 0, 0},
        {"rows kept", CGrid::DELETE_KEY_KEEPS_ROW, -1, 0},
    };
    for (const auto& c : cases)
    {
        CShownGrid g(GRIDF_ROWSELECT, 4);
        g.m_grid.SetCellReadOnly(2, 2);
        // nDeleteKey holds either the command id or DELETE_KEY_KEEPS_ROW, depending on the case.
        g.m_grid.Allow({.nDeleteKey = c.nCmd});
        CButton button;
        if (c.nButton >= 0)
        {
            // Only cases with a button create one, and its enabled state is set right after.
            button.Create("&Löschen", 0, CRect(450, 10, 530, 40), &g.m_dlg, kCmd);
            button.EnableWindow(c.nButton ? TRUE : FALSE);
        }
        // The row heading and the read-only cell both count as Delete on the row. In every case
        // neither of them changes rows, row data or text, or sends a note.
        for (const CGridCellPos cell : {CGridCellPos(2, 0), CGridCellPos(2, 2)})
        {
            g.Click(cell.row, cell.col);
            g.m_dlg.m_commands.clear();
            g.m_dlg.m_notes.clear();
            g.Key(Qt::Key_Delete);
            // Five rows: the heading row plus the four data rows.
            EXPECT_EQ(g.m_grid.GetRowCount(), 5) << c.pszCase;
            EXPECT_EQ(g.m_grid.GetRowData(2), 102u) << c.pszCase;
            EXPECT_EQ(g.m_grid.GetCellText(2, 2), "r2c2") << c.pszCase;
            EXPECT_TRUE(g.m_dlg.m_notes.empty()) << c.pszCase;
            ASSERT_EQ(g.m_dlg.m_commands.size(), c.nCommands) << c.pszCase;
            if (c.nCommands)
            {
                EXPECT_EQ(g.m_dlg.m_commands[0].first, static_cast<int>(kCmd)) << c.pszCase;
            }
        }
        // An editable cell is emptied whatever the delete setting is.
        g.Click(3, 3);
        g.Key(Qt::Key_Delete);
        EXPECT_EQ(g.m_grid.GetCellText(3, 3), "") << c.pszCase;
    }
}

TEST(GridKeys, FocusCellIsMarkedOnlyWhileTheGridHasTheKeyboardFocus)
{
    CShownGrid g;
    g.Click(2, 2);
    // GVIS_FOCUSED is one bit of the cell state, so the test masks it out.
    EXPECT_TRUE(g.m_grid.GetCellState(2, 2) & GVIS_FOCUSED);
    // A focusable child of the dialog takes the keyboard focus away from the grid.
    QWidget other(g.m_dlg.GetWidget());
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.setFocus();
    NTest::PumpFor(0);
    EXPECT_FALSE(g.m_grid.GetCellState(2, 2) & GVIS_FOCUSED);
    // When the grid gets the focus back, the same cell is marked again. The focus cell stays (2,2)
    // all along.
    g.m_grid.SetFocus();
    NTest::PumpFor(0);
    EXPECT_TRUE(g.m_grid.GetCellState(2, 2) & GVIS_FOCUSED);
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(2, 2));
}

TEST(GridKeys, TabStaysInTheGridCtrlTabGoesOn)
{
    CShownGrid g;
    // A second focus target in the dialog, so a Tab the grid passed on would move the focus there.
    QWidget other(g.m_dlg.GetWidget());
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    g.Click(1, 1);
    g.Key(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(1, 2));
    EXPECT_TRUE(g.W()->hasFocus());
    // Ctrl+Tab is the dialog's: the grid does not move.
    g.Key(Qt::Key_Tab, Qt::ControlModifier, "\t");
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(1, 2));
}
} // namespace

// Rows of height 0 are hidden (the user administration hides deleted accounts so): no key puts
// the focus on one, whether it stands among the rows or at an end.
TEST(GridKeys, KeysPassOverHiddenRows)
{
    // After this loop only rows 2 and 5 are shown.
    CShownGrid g(GRIDF_READONLY, 6);
    for (const int row : {1, 3, 4, 6})
        g.m_grid.SetRowHeight(row, 0);
    g.Click(2, 2);
    const struct
    {
        Qt::Key key;
        int row;
    } steps[] = {
        {Qt::Key_Up, 2},  {Qt::Key_Down, 5}, {Qt::Key_Down, 5},     {Qt::Key_Up, 2},
        {Qt::Key_End, 5}, {Qt::Key_Home, 2}, {Qt::Key_PageDown, 5}, {Qt::Key_PageUp, 2},
    };
    // From row 2: Up has no shown row above it and stays. Down skips rows 3 and 4 to reach 5, and
    // a second Down stays because row 6 is hidden. End and Page Down stop at 5, Home and Page Up
    // at 2.
    for (const auto& step : steps)
    {
        g.Key(step.key);
        EXPECT_EQ(g.m_grid.GetFocusCell().row, step.row) << "after key " << step.key;
    }
    g.Click(5, 5);
    // (5,5) is the last shown cell because row 6 is hidden, so Tab has nowhere to go.
    g.Key(Qt::Key_Tab);
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(5, 5)) << "Tab at the last shown cell stays";
    g.Click(5, 1);
    // From (5,1) the wrap skips hidden rows 4 and 3 and lands on the last column of row 2.
    g.Key(Qt::Key_Tab, kShift);
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(2, 5)) << "Shift+Tab wraps to the shown row above";
}
