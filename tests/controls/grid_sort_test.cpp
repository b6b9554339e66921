// Sorting by a column: names as the program compares them, and everything that belongs to a row
// moves with it, the owner's record row too.
#include "tests/controls/grid_shown_fixture.h"

#include <algorithm>

using NTest::CGridTest;
using NTest::CShownGrid;
using NTest::SNote;

namespace
{
std::vector<std::string> Column(const CGrid& grid, int nCol)
{
    std::vector<std::string> texts;
    for (int r = grid.GetFixedRowCount(); r < grid.GetRowCount(); ++r)
        texts.push_back(grid.GetCellText(r, nCol).Str());
    return texts;
}
} // namespace

TEST_F(CGridTest, SortComparesNamesAsTheDatabaseAndRowsKeepWhatIsTheirs)
{
    const char* names[] = {"b", "B", "a", "Ä", "B"};
    m_grid.SetRowCount(6);
    for (int r = 1; r <= 5; ++r)
    {
        m_grid.SetCellTextById(r, 1, names[r - 1]);
        m_grid.SetCellTextById(r, 2, CString(std::to_string(r)));
        m_grid.SetRowData(r, static_cast<DWORD>(100 + r));
        m_grid.SetRowHeight(r, 20 + r);
    }
    m_grid.SetRowFlag(3, TRUE);
    m_grid.EnableSelection(TRUE);
    m_grid.SelectRange(3, 1, 3, 3);
    m_grid.SetFocusCell(3, 2);
    m_grid.SetRecordRow(3);
    m_owner.m_notes.clear();

    ASSERT_TRUE(m_grid.SortByColumn(1, TRUE));
    // Without regard to case, the umlaut with its letter (after it); equal texts keep their order.
    EXPECT_EQ(Column(m_grid, 1), (std::vector<std::string>{"a", "Ä", "b", "B", "B"}));
    EXPECT_EQ(Column(m_grid, 2), (std::vector<std::string>{"3", "4", "1", "2", "5"}));
    EXPECT_EQ(m_grid.GetRowData(3), 101u);
    EXPECT_EQ(m_grid.GetRowHeight(3), 21);
    EXPECT_EQ(m_grid.GetRowData(1), 103u);
    EXPECT_TRUE(m_grid.GetRowFlag(1));
    EXPECT_FALSE(m_grid.GetRowFlag(3));
    EXPECT_EQ(m_grid.GetRecordRow(), 1);

    ASSERT_TRUE(m_grid.SortByColumn(1, FALSE));
    EXPECT_EQ(Column(m_grid, 1), (std::vector<std::string>{"b", "B", "B", "Ä", "a"}));
    EXPECT_EQ(Column(m_grid, 2), (std::vector<std::string>{"1", "2", "5", "4", "3"}));
    // The focus, the selection and the record row went with the "a" row, the flag too; nobody
    // was told.
    EXPECT_EQ(m_grid.GetFocusCell(), CGridCellPos(5, 2));
    EXPECT_TRUE(m_grid.GetCellState(5, 2) & GVIS_FOCUSED);
    std::set<CGridCellPos> selected;
    m_grid.GetSelectedCells(selected);
    EXPECT_EQ(selected, (std::set<CGridCellPos>{{5, 1}, {5, 2}, {5, 3}}));
    EXPECT_TRUE(m_grid.GetRowFlag(5));
    EXPECT_EQ(m_grid.GetRecordRow(), 5);
    EXPECT_EQ(m_grid.GetRecordRowData(), 103u);
    EXPECT_TRUE(m_owner.m_notes.empty());

    // A sort of rows 1 to 2 by column 2 leaves the rest alone.
    ASSERT_TRUE(m_grid.SortRange(2, FALSE, 1, 2));
    EXPECT_EQ(Column(m_grid, 2), (std::vector<std::string>{"2", "1", "5", "4", "3"}));
}

TEST_F(CGridTest, GroupNamesSortWithTheirLetters)
{
    const char* names[] = {"Treppenhaus", "Ärztehaus", "arzt", "Übergang", "Ostflügel", "Straße", "Strasse 2"};
    m_grid.SetRowCount(8);
    for (int r = 1; r <= 7; ++r)
        m_grid.SetCellTextById(r, 1, names[r - 1]);
    ASSERT_TRUE(m_grid.SortByColumn(1, TRUE));
    EXPECT_EQ(Column(m_grid, 1), (std::vector<std::string>{"arzt", "Ärztehaus", "Ostflügel", "Straße", "Strasse 2",
                                                           "Treppenhaus", "Übergang"}));
}

// The owner's record row stays on its record while rows come and go.
TEST_F(CGridTest, RecordRowFollowsItsRecord)
{
    Fill(5);
    m_grid.SetRecordRow(3);
    EXPECT_TRUE(m_grid.IsRecordRow(3));
    EXPECT_EQ(m_grid.GetRecordRowData(), 103u);

    // A row inserted above pushes it down, one below leaves it.
    m_grid.InsertRow(nullptr, 1);
    EXPECT_EQ(m_grid.GetRecordRow(), 4);
    m_grid.InsertRow(nullptr, 5);
    EXPECT_EQ(m_grid.GetRecordRow(), 4);
    EXPECT_EQ(m_grid.GetRecordRowData(), 103u);
    // A row deleted above pulls it up; its own deletion ends it.
    ASSERT_TRUE(m_grid.DeleteRow(1));
    EXPECT_EQ(m_grid.GetRecordRow(), 3);
    ASSERT_TRUE(m_grid.DeleteRow(3));
    EXPECT_EQ(m_grid.GetRecordRow(), 0);
    EXPECT_EQ(m_grid.GetRecordRowData(), 0u);

    // By its id; a row count that drops it ends it; a new record (row data 0) is its row.
    m_grid.SetRecordRow(m_grid.FindRowByData(105));
    EXPECT_EQ(m_grid.GetRecordRowData(), 105u);
    m_grid.SetRecordRow(m_grid.FindRowByData(0));
    EXPECT_EQ(m_grid.GetRecordRow(), 0);
    const int nNew = m_grid.InsertRow(nullptr);
    m_grid.SetRecordRow(nNew);
    m_grid.SetCellTextById(nNew, 1, "Name 0");
    ASSERT_TRUE(m_grid.SortByColumn(1, FALSE));
    EXPECT_EQ(m_grid.GetRecordRow(), m_grid.GetRowCount() - 2) << "an empty row sorts last";
    EXPECT_EQ(m_grid.GetCellTextById(m_grid.GetRecordRow(), 1), "Name 0");
    EXPECT_EQ(m_grid.GetRecordRowData(), 0u);
    m_grid.SetRecordRow(m_grid.GetRowCount() - 1);
    m_grid.SetRowCount(2);
    EXPECT_EQ(m_grid.GetRecordRow(), 0);
    m_grid.SetRecordRow(7);
    EXPECT_EQ(m_grid.GetRecordRow(), 0) << "no such row";
}

TEST_F(CGridTest, SortRefusesWhatIsNotThere)
{
    Fill(3);
    EXPECT_FALSE(m_grid.SortRange(4, TRUE, 1));
    EXPECT_FALSE(m_grid.SortRange(-1, TRUE, 1));
    EXPECT_FALSE(m_grid.SortRange(1, TRUE, 3, 3));
    EXPECT_FALSE(m_grid.SortRange(1, TRUE, 2, 9));
    m_grid.SetRowCount(2);
    EXPECT_FALSE(m_grid.SortByColumn(1, TRUE));
}

TEST_F(CGridTest, SelectedRowsAbove65535StayApart)
{
    // Rows 1 and 65537 share their low 16 bits.
    m_grid.SetRedraw(FALSE);
    m_grid.SetRowCount(65538);
    m_grid.SetCellTextById(1, 1, "z");
    m_grid.SetCellTextById(65537, 1, "a");
    m_grid.EnableSelection(TRUE);
    m_grid.SelectRange(1, 1, 1, 1);
    m_grid.SelectRange(65537, 1, 65537, 1, TRUE, TRUE);
    std::set<CGridCellPos> selected;
    m_grid.GetSelectedCells(selected);
    EXPECT_EQ(selected, (std::set<CGridCellPos>{{1, 1}, {65537, 1}}));
    // After a sort they are still two cells, on their rows.
    ASSERT_TRUE(m_grid.SortByColumn(1, FALSE));
    m_grid.GetSelectedCells(selected);
    EXPECT_EQ(selected.size(), 2u);
    for (const CGridCellPos& cell : selected)
        EXPECT_TRUE(m_grid.GetCellState(cell.row, cell.col) & GVIS_SELECTED);
    EXPECT_EQ(m_grid.GetCellText(1, 1), "z");
    m_grid.ResetSelection();
    m_grid.GetSelectedCells(selected);
    EXPECT_TRUE(selected.empty());
}

TEST(GridSort, HeadingClicksSortInRowMode)
{
    CShownGrid g(GRIDF_ROWSELECT | GRIDF_SELECTSORT, 4);
    const char* types[] = {"Kabo", "Duvo", "Tirl", "Rusk"};
    for (int r = 1; r <= 4; ++r)
        g.m_grid.SetCellTextById(r, 2, types[r - 1]);
    g.m_grid.SetRowFlag(2, TRUE);

    // The focus row stays the record it was on through the sorts, and is not left.
    g.Click(3, 1);
    g.m_grid.SetRecordRow(3);
    g.m_dlg.m_notes.clear();

    g.Click(0, 2);
    EXPECT_EQ(Column(g.m_grid, 2), (std::vector<std::string>{"Duvo", "Kabo", "Rusk", "Tirl"}));
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(4, 1));
    EXPECT_EQ(g.m_grid.GetRecordRow(), 4);
    EXPECT_EQ(g.m_grid.GetFocusRowData(), 103u);
    EXPECT_TRUE(g.Codes().empty());
    EXPECT_EQ(g.m_grid.GetSortColumn(), 2);
    EXPECT_TRUE(g.m_grid.IsSortAscending());
    // "Duvo" was row 2: its record id and read-only flag came along.
    EXPECT_EQ(g.m_grid.GetRowData(1), 102u);
    EXPECT_TRUE(g.m_grid.GetRowFlag(1));

    g.Click(0, 2);
    EXPECT_EQ(Column(g.m_grid, 2), (std::vector<std::string>{"Tirl", "Rusk", "Kabo", "Duvo"}));
    EXPECT_FALSE(g.m_grid.IsSortAscending());

    g.Click(0, 1);
    EXPECT_EQ(Column(g.m_grid, 1), (std::vector<std::string>{"r1c1", "r2c1", "r3c1", "r4c1"}));
    EXPECT_TRUE(g.m_grid.IsSortAscending());

    // Without sorting a heading click in row mode does nothing.
    CShownGrid plain(GRIDF_ROWSELECT, 4);
    plain.m_grid.SetCellTextById(1, 1, "zz");
    plain.Click(0, 1);
    EXPECT_EQ(plain.m_grid.GetCellText(1, 1), "zz");
    EXPECT_FALSE(plain.m_grid.IsValid(plain.m_grid.GetSelectionBounds()));
}

// While no row has the focus, a key or a click into another row asks to leave the owner's
// record row; a refusal keeps the focus out of the other row.
TEST(GridSort, LeavingTheRecordRowWithoutFocusIsAsked)
{
    CShownGrid g(GRIDF_ASKROWLEAVE | GRIDF_SELECTSORT, 6);
    g.m_grid.SetRecordRow(3);
    g.m_dlg.m_bRefuseLeave = true;

    g.Click(5, 1);
    g.Key(Qt::Key_Down);
    EXPECT_EQ(g.m_grid.GetFocusRow(), 0);
    const std::vector<SNote> asked{{GRIDN_ROWLEAVEQUERY, 3, 0, 0}, {GRIDN_ROWLEAVEQUERY, 3, 0, 0}};
    EXPECT_EQ(g.m_dlg.m_notes, asked);

    // Back into the record row nothing is asked.
    g.m_dlg.m_notes.clear();
    g.Click(3, 1);
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(3, 1));
    const std::vector<int> codes = g.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), GRIDN_ROWLEAVEQUERY), 0);
}

// The rows shown selected after Ctrl+click, Shift+click and a sort: exactly those rows, top to
// bottom, with their record ids; never the range from the first to the last.
TEST(GridSort, SelectedRowsAreTheRowsShownSelected)
{
    CShownGrid g(GRIDF_ROWSELECT | GRIDF_SELECTSORT, 6);
    const char* types[] = {"Kabo", "Duvo", "Tirl", "Rusk", "Abo", "Pelwen"};
    for (int r = 1; r <= 6; ++r)
        g.m_grid.SetCellTextById(r, 2, types[r - 1]);
    g.Click(2, 1);
    g.Click(5, 1, Qt::ControlModifier);
    EXPECT_EQ(g.m_grid.GetSelectedRows(), (std::vector<int>{2, 5}));
    EXPECT_EQ(g.m_grid.GetSelectedRowData(), (std::vector<DWORD>{102, 105}));
    // Sorted by "Typ": Abo (105), Duvo (102), Kabo, Pelwen, Rusk, Tirl.
    g.Click(0, 2);
    EXPECT_EQ(g.m_grid.GetSelectedRows(), (std::vector<int>{1, 2}));
    EXPECT_EQ(g.m_grid.GetSelectedRowData(), (std::vector<DWORD>{105, 102}));
    // Descending: ..., Duvo (row 5), Abo (row 6); the row between the two first is not taken.
    g.Click(0, 2);
    EXPECT_EQ(g.m_grid.GetSelectedRowData(), (std::vector<DWORD>{102, 105}));
    g.Click(3, 1);
    g.Click(5, 1, Qt::ShiftModifier);
    EXPECT_EQ(g.m_grid.GetSelectedRows(), (std::vector<int>{3, 4, 5}));
    // A row of height 0 is not shown, so not shown selected.
    g.m_grid.SetRowHeight(4, 0);
    EXPECT_EQ(g.m_grid.GetSelectedRows(), (std::vector<int>{3, 5}));
    // A command on one row takes the selection when the row is in it, else the row alone.
    EXPECT_EQ(g.m_grid.GetSelectedRowsWith(5), (std::vector<int>{3, 5}));
    EXPECT_EQ(g.m_grid.GetSelectedRowsWith(1), (std::vector<int>{1}));
    EXPECT_TRUE(g.m_grid.GetSelectedRowsWith(0).empty());
    EXPECT_TRUE(g.m_grid.GetSelectedRowsWith(7).empty());
}

// A window that acts on one row: Ctrl+click, Shift+click, Shift+Down and Ctrl+A select only the
// row they reach.
TEST(GridSort, SingleSelectionShowsOneRowSelected)
{
    CShownGrid g(GRIDF_READONLY | GRIDF_ASKROWLEAVE | GRIDF_SELECTSORT, 6);
    g.m_grid.Allow({});
    g.Click(2, 1);
    g.Click(4, 1, Qt::ControlModifier);
    EXPECT_EQ(g.m_grid.GetSelectedRows(), (std::vector<int>{4}));
    g.Click(6, 1, Qt::ShiftModifier);
    EXPECT_EQ(g.m_grid.GetSelectedRows(), (std::vector<int>{6}));
    g.Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(g.m_grid.GetSelectedRows(), (std::vector<int>{5}));
    g.Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(g.m_grid.GetSelectedRows(), (std::vector<int>{5}));
    EXPECT_EQ(g.m_grid.GetFocusRow(), 5);
}
