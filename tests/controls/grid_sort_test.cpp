// Sorting by a column: byte order, and everything that belongs to a row moves with it.
#include "tests/controls/grid_shown_fixture.h"

using NTest::CGridTest;
using NTest::CShownGrid;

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

TEST_F(CGridTest, SortIsByteOrderAndRowsKeepWhatIsTheirs)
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
    m_owner.m_notes.clear();

    ASSERT_TRUE(m_grid.SortByColumn(1, TRUE));
    // Capitals before small letters, umlauts after z; equal texts keep their order.
    EXPECT_EQ(Column(m_grid, 1), (std::vector<std::string>{"B", "B", "a", "b", "Ä"}));
    EXPECT_EQ(Column(m_grid, 2), (std::vector<std::string>{"2", "5", "3", "1", "4"}));
    // Row 3 ("a") is now row 3 again by chance; check a row that moved: "b" went from 1 to 4.
    EXPECT_EQ(m_grid.GetRowData(4), 101u);
    EXPECT_EQ(m_grid.GetRowHeight(4), 21);
    EXPECT_EQ(m_grid.GetRowData(3), 103u);
    EXPECT_TRUE(m_grid.GetRowFlag(3));
    EXPECT_FALSE(m_grid.GetRowFlag(4));

    ASSERT_TRUE(m_grid.SortByColumn(1, FALSE));
    EXPECT_EQ(Column(m_grid, 1), (std::vector<std::string>{"Ä", "b", "a", "B", "B"}));
    EXPECT_EQ(Column(m_grid, 2), (std::vector<std::string>{"4", "1", "3", "2", "5"}));
    // The focus and the selection went with the "a" row, the flag too; nobody was told.
    EXPECT_EQ(m_grid.GetFocusCell(), CGridCellPos(3, 2));
    EXPECT_TRUE(m_grid.GetCellState(3, 2) & GVIS_FOCUSED);
    std::set<CGridCellPos> selected;
    m_grid.GetSelectedCells(selected);
    EXPECT_EQ(selected, (std::set<CGridCellPos>{{3, 1}, {3, 2}, {3, 3}}));
    EXPECT_TRUE(m_grid.GetRowFlag(3));
    EXPECT_TRUE(m_owner.m_notes.empty());

    // A sort of rows 1 to 2 by column 2 leaves the rest alone.
    ASSERT_TRUE(m_grid.SortRange(2, TRUE, 1, 2));
    EXPECT_EQ(Column(m_grid, 2), (std::vector<std::string>{"1", "4", "3", "2", "5"}));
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

    g.Click(0, 2);
    EXPECT_EQ(Column(g.m_grid, 2), (std::vector<std::string>{"Duvo", "Kabo", "Rusk", "Tirl"}));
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
