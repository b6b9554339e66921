/*
 * Tests of the grid's row and column model through the CGridTest fixture, whose owner records each
 * notification as an SNote and can be told to refuse a deletion or a row leave. The fixture's grid
 * starts with the heading row and four columns, the fixed heading column included. The
 * expectations show that Fill(n) gives n data rows, with "Name r" in column 1 and record 100 + r
 * on row r. The tests check column setup, access by GUI-ID, the "*" rows without a record, how
 * cells, focus and selection follow their rows through inserts and deletes, and the order of the
 * owner's notifications.
 */
#include "tests/controls/grid_fixture.h"
#include "tests/support/msgbox_answerer.h"

#include <climits>

using NTest::CGridTest;
using NTest::SNote;

TEST_F(CGridTest, SetupColumnsBuildsHeadingsAndColumnCells)
{
    EXPECT_EQ(m_grid.GetRowCount(), 1);
    EXPECT_EQ(m_grid.GetFixedRowCount(), 1);
    EXPECT_EQ(m_grid.GetColumnCount(), 4);
    EXPECT_EQ(m_grid.GetFixedColumnCount(), 1);
    EXPECT_EQ(m_grid.GetCellText(0, 2), "Nr");
    EXPECT_EQ(m_grid.GetCellFormat(0, 1), 0x8024u);
    EXPECT_EQ(m_grid.GetCellFormat(0, 2), 0x8026u);
    EXPECT_EQ(m_grid.GetColumnWidth(0), 16);
    // The new data row takes its formats and read-only state from the headings and columns as they
    // are at this moment.
    m_grid.SetRowCount(2);
    // Data cells take the heading's alignment and the column's read-only flag.
    EXPECT_EQ(m_grid.GetCellFormat(1, 2), 0x8026u);
    EXPECT_TRUE(m_grid.IsCellReadOnly(1, 3));
    EXPECT_FALSE(m_grid.IsCellEditable(1, 3));
    EXPECT_TRUE(m_grid.IsCellEditable(1, 1));
    // The row flag makes even a writable column uneditable, so editability depends on both the
    // column and the row.
    m_grid.SetRowFlag(1, TRUE);
    EXPECT_FALSE(m_grid.IsCellEditable(1, 1));
}

TEST_F(CGridTest, DuplicateGuiIdIsRefusedOnce)
{
    // Two answers are queued: one for the duplicate in SetupColumns and one for the repeated
    // AddColumn further down.
    NTest::CMsgBoxAnswerer answers({IDOK, IDOK});
    // Only the third descriptor repeats a GUI-ID and only it is refused, so the grid keeps the
    // heading column plus A and B; the nullptr ends the list.
    m_grid.SetupColumns(GRIDF_READONLY, {new CGridColumnDesc(1, "A", 0, 0, 0), new CGridColumnDesc(2, "B", 0, 0, 0),
                                         new CGridColumnDesc(1, "C", 0, 0, 0), nullptr});
    ASSERT_EQ(answers.Count(), 1);
    EXPECT_EQ(answers.Last().text, "System");
    EXPECT_EQ(answers.Last().caption, "The same GUI-ID as before.");
    EXPECT_EQ(m_grid.GetColumnCount(), 3);
    EXPECT_EQ(m_grid.GetColumns().GetIdAt(2), 2);
    EXPECT_TRUE(m_grid.IsReadOnly());

    // AddColumn applies the same rule: GUI-ID 2 already exists, so a second box shows and the
    // count stays at three.
    m_grid.AddColumn(2, "again", 0, 0, 0);
    EXPECT_EQ(answers.Count(), 2);
    EXPECT_EQ(m_grid.GetColumnCount(), 3);
    m_grid.AddColumn(7, "Sieben", 0, 40, GRIDCOL_CENTER);
    EXPECT_EQ(m_grid.GetColumnCount(), 4);
    EXPECT_EQ(m_grid.GetCellText(0, 3), "Sieben");
    // GRIDCOL_CENTER gives the new heading a format that differs from the plain headings of
    // SetupColumns.
    EXPECT_EQ(m_grid.GetCellFormat(0, 3), 0x8025u);
}

TEST_F(CGridTest, NewRecordRowRules)
{
    // SetRowCount: every new data row is a "*" row without record.
    m_grid.SetRowCount(10);
    // Row 0 is the heading row, so rows 1 to 9 are the new data rows.
    for (int r = 1; r < 10; ++r)
    {
        EXPECT_EQ(m_grid.GetCellText(r, 0), "*");
        EXPECT_EQ(m_grid.GetRowHeight(r), m_grid.GetDefaultRowHeight());
        EXPECT_EQ(m_grid.GetRowData(r), 0u);
        EXPECT_FALSE(m_grid.GetRowFlag(r));
    }
    // Data in a data column ends the "*"; the heading column itself does not.
    m_grid.SetCellText(3, 0, "*");
    EXPECT_EQ(m_grid.GetCellText(3, 0), "*");
    // Text in a data column (GUI-ID 2) clears the "*", while the same text written straight into
    // column 0 kept it.
    m_grid.SetCellTextById(3, 2, "x");
    EXPECT_EQ(m_grid.GetCellText(3, 0), "");

    // InsertRow before a "*" row inserts nothing and answers that row; -1 always appends.
    EXPECT_EQ(m_grid.InsertRow("x", 4), 4);
    // The row count stays at 10, which shows that nothing was inserted before the "*" row.
    EXPECT_EQ(m_grid.GetRowCount(), 10);
    // Appending with -1 returns the new last index, 10, even though "*" rows already exist.
    EXPECT_EQ(m_grid.InsertRow("x", -1), 10);
    EXPECT_EQ(m_grid.GetRowCount(), 11);
    EXPECT_EQ(m_grid.GetCellText(10, 0), "x");
    EXPECT_EQ(m_grid.GetRowHeight(10), 16 + 20); // the bold text measure with margins

    // Row data moves with its row when a row is inserted before it.
    m_grid.SetRowData(3, 33);
    // The new row takes index 3 with record 0 and pushes the old row 3, record 33 included, down
    // to index 4.
    EXPECT_EQ(m_grid.InsertRow("neu", 3), 3);
    EXPECT_EQ(m_grid.GetRowData(3), 0u);
    EXPECT_EQ(m_grid.GetRowData(4), 33u);

    m_grid.SetRowCount(0);
    // Zero rows leaves no heading row, so the fixed row count drops to 0 with it.
    EXPECT_EQ(m_grid.GetFixedRowCount(), 0);
}

TEST_F(CGridTest, InsertRowIntoHeadingOnlyGrid)
{
    // With only the heading row, appending gives row 1, and the empty text leaves it marked "*".
    EXPECT_EQ(m_grid.InsertRow("", -1), 1);
    EXPECT_EQ(m_grid.GetCellText(1, 0), "*");
    EXPECT_EQ(m_grid.GetRowData(1), 0u);
    EXPECT_FALSE(m_grid.GetRowFlag(1));
}

// Every cell stays with its row and column while rows and columns come and go, and a row made
// again after the table shrank starts as a new row, with nothing of the cells that were there.
TEST_F(CGridTest, CellsStayInPlaceWhileTheTableChangesShape)
{
    Fill(4);
    // Each row gets its own number text, a back colour equal to its row number and a read-only
    // name cell, so any cell that lands on the wrong row shows up.
    const auto mark = [&](int r) {
        m_grid.SetCellTextById(r, 2, CString(std::to_string(r)));
        m_grid.SetCellBackColor(r, 2, static_cast<COLORREF>(r));
        m_grid.SetCellReadOnly(r, 1);
    };
    for (int r = 1; r <= 4; ++r)
        mark(r);
    const auto expectRow = [&](int r, const char* name, const char* nr) {
        SCOPED_TRACE(r);
        EXPECT_EQ(m_grid.GetCellText(r, 1), name);
        EXPECT_EQ(m_grid.GetCellText(r, 2), nr);
        EXPECT_EQ(m_grid.GetCellFormat(r, 2), 0x8026u);
    };

    ASSERT_TRUE(m_grid.DeleteRow(2));
    // The reinserted row 2 must be blank and editable, with nothing left from the deleted row,
    // while rows 3 and 4 keep their marks.
    EXPECT_EQ(m_grid.InsertRow("neu", 2), 2);
    expectRow(1, "Name 1", "1");
    expectRow(2, "", "");
    EXPECT_TRUE(m_grid.IsCellEditable(2, 1));
    expectRow(3, "Name 3", "3");
    expectRow(4, "Name 4", "4");
    // Record 104 still sits on row 4 after the delete and the insert, which each shifted it by
    // one.
    EXPECT_EQ(m_grid.GetRowData(4), 104u);

    // A fifth column: the cells before it keep their texts, colours and states.
    m_grid.AddColumn(9, "Neu", 0, 30, GRIDCOL_READONLY);
    // GUI-ID 9 takes column index 4, behind the existing columns.
    ASSERT_EQ(m_grid.GetColumnCount(), 5);
    m_grid.SetCellTextById(4, 9, "vier");
    expectRow(4, "Name 4", "4");
    EXPECT_EQ(m_grid.GetCellText(0, 4), "Neu");
    // The new column's GRIDCOL_READONLY covers data rows that already existed, while row 3's
    // read-only name cell set by mark survives the added column.
    EXPECT_TRUE(m_grid.IsCellReadOnly(3, 4));
    EXPECT_TRUE(m_grid.IsCellReadOnly(3, 1));
    CGridItemRec item;
    item.row = 3;
    item.col = 2;
    item.mask = GVIF_BKCLR;
    ASSERT_TRUE(m_grid.GetItem(&item));
    EXPECT_EQ(item.backColor, 3u);
    // Back to three columns: the fourth and fifth go, the rest stays.
    ASSERT_TRUE(m_grid.SetColumnCount(3));
    // Column index 4 is gone, so reading it gives an empty text.
    EXPECT_EQ(m_grid.GetCellText(4, 4), "");
    expectRow(4, "Name 4", "4");

    // Shrunk and grown again: new rows, nothing left of the old cells.
    m_grid.SetRowCount(2);
    // Shrinking to two rows keeps the heading and row 1; growing to five makes rows 2 to 4 new "*"
    // rows.
    m_grid.SetRowCount(5);
    expectRow(1, "Name 1", "1");
    for (int r = 2; r <= 4; ++r)
    {
        expectRow(r, "", "");
        EXPECT_EQ(m_grid.GetCellText(r, 0), "*");
        EXPECT_TRUE(m_grid.IsCellEditable(r, 1));
        EXPECT_EQ(m_grid.GetCellState(r, 2), 0u);
        item.row = r;
        // The item keeps column 2 and the GVIF_BKCLR mask from the earlier GetItem call; only its
        // row changes.
        ASSERT_TRUE(m_grid.GetItem(&item));
        EXPECT_EQ(item.backColor, CLR_GRID_DEFAULT);
    }
}

TEST_F(CGridTest, CellsByGuiId)
{
    Fill(1);
    const struct
    {
        int value;
        BOOL blank;
        int width;
        const char* text;
    } numbers[] = {
        {7, FALSE, 3, "007"},
        {0, TRUE, 3, ""},
        {0, FALSE, 0, "0"},
        {0, FALSE, 3, "000"},
        {-7, FALSE, 3, "-07"},
        {42, TRUE, 0, "42"},
        {123456, FALSE, 3, "123456"},
        {-5, FALSE, -4, "-5"},
        {INT_MIN, FALSE, 0, "-2147483648"},
        {INT_MAX, TRUE, 12, "002147483647"},
        // The width goes up to 20.
        {-5, FALSE, 30, "-0000000000000000005"},
    };
    for (const auto& n : numbers)
    {
        m_grid.SetCellNumberById(1, 2, n.value, n.blank, n.width);
        EXPECT_EQ(m_grid.GetCellTextById(1, 2), n.text) << n.value << " " << n.width;
    }

    const struct
    {
        const char* text;
        int value;
    } ints[] = {{"  -12abc", -12}, {"abc", 0}, {"+5", 5}, {"", 0}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}};
    for (const auto& i : ints)
    {
        m_grid.SetCellTextById(1, 1, i.text);
        EXPECT_EQ(m_grid.GetCellIntById(1, 1), i.value) << i.text;
    }

    // The last argument is an extra integer kept with the cell and handed back through the
    // pointer; the "&" is stored as written.
    m_grid.SetCellTextById(1, 1, "A&B", 12);
    int extra = 0;
    EXPECT_EQ(m_grid.GetCellTextById(1, 1, &extra), "A&B");
    EXPECT_EQ(extra, 12);
    m_grid.SetCellStrById(1, 1, NLib::CStr("Klappe"), 3);
    EXPECT_EQ(m_grid.GetCellTextById(1, 1, &extra), "Klappe");
    EXPECT_EQ(extra, 3);
    m_grid.SetCellYesNoById(1, 3, TRUE);
    EXPECT_EQ(m_grid.GetCellTextById(1, 3), "Ja");
    EXPECT_TRUE(m_grid.GetCellYesById(1, 3));
    // GetCellYesById matches "Ja" exactly, so the lower-case "ja" reads as no.
    m_grid.SetCellTextById(1, 3, "ja");
    EXPECT_FALSE(m_grid.GetCellYesById(1, 3));

    // A GUI-ID the grid does not hold: nothing happens, empty answers.
    m_grid.SetCellTextById(1, 99, "x");
    EXPECT_EQ(m_grid.GetCellTextById(1, 99), "");
    EXPECT_EQ(m_grid.GetCellIntById(1, 99), 0);
    EXPECT_FALSE(m_grid.RedrawCellById(1, 99));
    // Index 4 is past the last column (0 to 3): the unknown GUI-ID wrote nowhere, and writing by
    // that index fails.
    EXPECT_EQ(m_grid.GetCellText(1, 4), "");
    EXPECT_FALSE(m_grid.SetCellText(1, 4, "x"));
}

TEST_F(CGridTest, RowColorsLeaveAColourOfMinusOne)
{
    Fill(1);
    m_grid.SetCellBackColor(1, 2, RGB(1, 2, 3));
    // CLR_LEAVE as the back colour leaves each cell's own back colour, while the text colour goes
    // to the row's data cells.
    EXPECT_TRUE(m_grid.SetRowColors(1, RGB(200, 0, 0), CLR_LEAVE));
    CGridItemRec item;
    item.row = 1;
    item.col = 2;
    item.mask = GVIF_BKCLR | GVIF_FGCLR;
    ASSERT_TRUE(m_grid.GetItem(&item));
    EXPECT_EQ(item.textColor, RGB(200, 0, 0));
    EXPECT_EQ(item.backColor, RGB(1, 2, 3));
    EXPECT_EQ(m_grid.GetCellRec(1, 0)->textColor, CLR_GRID_DEFAULT); // heading column untouched
    // Row 5 does not exist after Fill(1).
    EXPECT_FALSE(m_grid.SetRowColors(5, 0, 0));
}

TEST_F(CGridTest, FocusMovesNotifyTheOwner)
{
    Fill(3);
    m_grid.SetFocusCell(2, 1);
    m_grid.SetFocusCell(2, 3); // same row: nothing
    m_grid.SetFocusCell(3, 1);
    m_grid.SetFocusCell(-1, -1);
    // ROWENTERED comes only when the row changes, ROWLEFT carries the column the focus had then
    // (3), and focus -1,-1 leaves the row without entering another.
    const std::vector<SNote> expected = {
        {GRIDN_ROWENTERED, 2, 1, 1}, {GRIDN_ROWLEFT, 2, 3, 3}, {GRIDN_ROWENTERED, 3, 1, 1}, {GRIDN_ROWLEFT, 3, 1, 1}};
    EXPECT_EQ(m_owner.m_notes, expected);
    // The owner saw the grid's id, 77, on the notifications.
    EXPECT_EQ(m_owner.m_nLastId, 77u);
    // Clearing the focus also clears the focused bit on the cell that had it.
    EXPECT_EQ(m_grid.GetCellState(3, 1) & GVIS_FOCUSED, 0u);

    // GetFocusRowData: 0 on no cell, on the heading row and on a row without record.
    EXPECT_EQ(m_grid.GetFocusRowData(), 0u);
    m_grid.SetFocusCellQuiet(0, 1);
    // The heading row has no record, so the answer is 0.
    EXPECT_EQ(m_grid.GetFocusRowData(), 0u);
    m_grid.SetFocusCellQuiet(2, 1);
    EXPECT_EQ(m_grid.GetFocusRowData(), 102u);
    // With row 2's record cleared, the focus row counts as a row without a record.
    m_grid.SetRowData(2, 0);
    EXPECT_EQ(m_grid.GetFocusRowData(), 0u);
}

TEST_F(CGridTest, RowLeaveQueryAsksOnlyWhenSwitchedOn)
{
    Fill(2);
    // Without GRIDF_ASKROWLEAVE the grid allows leaving and sends the owner nothing.
    EXPECT_TRUE(m_grid.QueryRowLeave(1));
    EXPECT_TRUE(m_owner.m_notes.empty());

    // SetupColumns replaces the columns with a single one, and Fill then rebuilds the rows for
    // them.
    m_grid.SetupColumns(GRIDF_ASKROWLEAVE, {new CGridColumnDesc(1, "A", 0, 0, 0)});
    Fill(2);
    EXPECT_TRUE(m_grid.AsksRowLeave());
    m_owner.m_bRefuseLeave = true;
    EXPECT_FALSE(m_grid.QueryRowLeave(1));
    EXPECT_TRUE(m_grid.QueryRowLeave(0)); // not a data row: not asked
    EXPECT_EQ(m_owner.m_notes, (std::vector<SNote>{{GRIDN_ROWLEAVEQUERY, 1, 0, 0}}));
}

TEST_F(CGridTest, DeleteRowAsksThenReports)
{
    Fill(3);
    // The owner hears ROWDELETING before the row goes and ROWDELETED after; record 103 moves up to
    // row 2.
    EXPECT_TRUE(m_grid.DeleteRow(2));
    EXPECT_EQ(m_owner.m_notes, (std::vector<SNote>{{GRIDN_ROWDELETING, 2, 0, 0}, {GRIDN_ROWDELETED, 2, 0, 0}}));
    EXPECT_EQ(m_grid.GetRowCount(), 3);
    EXPECT_EQ(m_grid.GetRowData(2), 103u);

    m_owner.m_notes.clear();
    m_owner.m_bRefuseDelete = true;
    // A refused deletion sends only ROWDELETING and keeps every row.
    EXPECT_FALSE(m_grid.DeleteRow(1));
    EXPECT_EQ(m_owner.m_notes, (std::vector<SNote>{{GRIDN_ROWDELETING, 1, 0, 0}}));
    EXPECT_EQ(m_grid.GetRowCount(), 3);
    EXPECT_FALSE(m_grid.DeleteRow(3));
}

TEST_F(CGridTest, DeleteRowKeepsFocusAndSelectionOnTheirRows)
{
    // Focus on row 3 (record 103), selected cells (3,1), (3,2) and (4,2).
    const struct
    {
        int deleted;
        CGridCellPos focus;
        std::set<CGridCellPos> selected;
    } cases[] = {
        {1, {2, 1}, {{2, 1}, {2, 2}, {3, 2}}}, // above: everything moves up with its rows
        {3, {-1, -1}, {{3, 2}}},               // at: the focus goes with the row
        {5, {3, 1}, {{3, 1}, {3, 2}, {4, 2}}}, // below: nothing moves
    };
    for (const auto& c : cases)
    {
        // Each case refills five rows, so the deletions do not add up across cases.
        Fill(5);
        m_grid.SetFocusCell(3, 1);
        for (const CGridCellPos& cell : {CGridCellPos(3, 1), CGridCellPos(3, 2), CGridCellPos(4, 2)})
            m_grid.SetCellState(cell.row, cell.col, m_grid.GetCellState(cell.row, cell.col) | GVIS_SELECTED);
        const DWORD focusRecord = 103;

        ASSERT_TRUE(m_grid.DeleteRow(c.deleted));
        EXPECT_EQ(m_grid.GetFocusCell(), c.focus) << "deleted " << c.deleted;
        // A focus of -1 has no row whose record could be checked.
        if (c.focus.row > 0)
        {
            EXPECT_EQ(m_grid.GetRowData(c.focus.row), focusRecord);
        }
        std::set<CGridCellPos> selected;
        m_grid.GetSelectedCells(selected);
        EXPECT_EQ(selected, c.selected) << "deleted " << c.deleted;
        // The cells say the same as the focus and the selected-cells map.
        for (int r = 0; r < m_grid.GetRowCount(); ++r)
            for (int col = 0; col < m_grid.GetColumnCount(); ++col)
            {
                // The state bits and the selected-cells set must agree both ways: no bit without
                // an entry, and no entry without a bit.
                const UINT state = m_grid.GetCellState(r, col);
                EXPECT_EQ((state & GVIS_SELECTED) != 0, selected.count({r, col}) == 1) << r << "," << col;
                EXPECT_EQ((state & GVIS_FOCUSED) != 0, CGridCellPos(r, col) == c.focus) << r << "," << col;
            }
        // Resetting leaves no highlight behind.
        m_grid.ResetSelection();
        for (int r = 0; r < m_grid.GetRowCount(); ++r)
            for (int col = 0; col < m_grid.GetColumnCount(); ++col)
                EXPECT_EQ(m_grid.GetCellState(r, col) & (GVIS_SELECTED | GVIS_FOCUSED), 0u);
    }
}

TEST_F(CGridTest, DeleteFocusRowMovesTheFocus)
{
    const struct
    {
        int rows, focusRow, newFocusRow;
        std::vector<SNote> notes;
    } cases[] = {
        {3, 2, 2, {{GRIDN_ROWDELETING, 2, 0, 0}, {GRIDN_ROWDELETED, 2, 0, 0}, {GRIDN_ROWENTERED, 2, 1, 1}}},
        {3, 3, 2, {{GRIDN_ROWDELETING, 3, 0, 0}, {GRIDN_ROWDELETED, 3, 0, 0}, {GRIDN_ROWENTERED, 2, 1, 1}}},
        // The last data row: the focus does not go to the heading row.
        {1, 1, -1, {{GRIDN_ROWDELETING, 1, 0, 0}, {GRIDN_ROWDELETED, 1, 0, 0}}},
    };
    for (const auto& c : cases)
    {
        Fill(c.rows);
        m_grid.SetFocusCell(c.focusRow, 1);
        m_owner.m_notes.clear();
        m_grid.DeleteFocusRow();
        EXPECT_EQ(m_owner.m_notes, c.notes) << "focus row " << c.focusRow;
        EXPECT_EQ(m_grid.GetFocusRowIndex(), c.newFocusRow);
    }
    // A refused deletion leaves the focus.
    Fill(2);
    m_grid.SetFocusCell(1, 1);
    m_owner.m_bRefuseDelete = true;
    m_grid.DeleteFocusRow();
    EXPECT_EQ(m_grid.GetFocusCell(), CGridCellPos(1, 1));
    // Three rows are the heading row and both data rows.
    EXPECT_EQ(m_grid.GetRowCount(), 3);
}

TEST_F(CGridTest, DeleteNonFixedRowsFromTheBottom)
{
    Fill(2);
    // Rows go from the bottom up, each with its own ROWDELETING and ROWDELETED pair, and the
    // heading row stays.
    EXPECT_TRUE(m_grid.DeleteNonFixedRows());
    EXPECT_EQ(m_grid.GetRowCount(), 1);
    EXPECT_EQ(m_owner.m_notes, (std::vector<SNote>{{GRIDN_ROWDELETING, 2, 0, 0},
                                                   {GRIDN_ROWDELETED, 2, 0, 0},
                                                   {GRIDN_ROWDELETING, 1, 0, 0},
                                                   {GRIDN_ROWDELETED, 1, 0, 0}}));
}

TEST_F(CGridTest, InsertRowLeavesTheFocusRow)
{
    Fill(2);
    m_grid.SetFocusCell(1, 2);
    m_owner.m_notes.clear();
    m_grid.InsertRow("", -1);
    EXPECT_EQ(m_owner.m_notes, (std::vector<SNote>{{GRIDN_ROWLEFT, 1, 2, 2}}));
    EXPECT_EQ(m_grid.GetFocusCell(), CGridCellPos());
}

TEST(Grid, WithoutWindowNothingIsSent)
{
    NTest::COwner owner;
    CGrid grid;
    grid.SetOwner(&owner);
    grid.SetupColumns(0, {new CGridColumnDesc(1, "A", 0, 0, 0)});
    grid.SetRowCount(3);
    // The grid has no window, so SendNotify returns 0 and DeleteRow goes ahead without asking the
    // owner.
    EXPECT_EQ(grid.SendNotify(1, 1, GRIDN_DBLCLICK), 0);
    EXPECT_TRUE(grid.DeleteRow(1));
    EXPECT_TRUE(owner.m_notes.empty());
    EXPECT_EQ(grid.GetRowCount(), 2);
}

TEST_F(CGridTest, RowDataAndFlagOutsideTheTableAreRefused)
{
    Fill(2);
    EXPECT_FALSE(m_grid.SetRowData(5, 77));
    EXPECT_FALSE(m_grid.SetRowFlag(5, TRUE));
    EXPECT_FALSE(m_grid.SetRowData(-1, 77));
    // Rows made later start without record and writable, not with what was refused.
    m_grid.SetRowCount(6);
    EXPECT_EQ(m_grid.GetRowData(5), 0u);
    EXPECT_FALSE(m_grid.GetRowFlag(5));
}

TEST(Grid, SelectedCellsKeepRowsPast65535Apart)
{
    CGrid grid;
    grid.SetupColumns(0, {new CGridColumnDesc(1, "A", 0, 0, 0), nullptr});
    // 65538 rows reach index 65537, beyond 16 bits, and the selected set must still tell row 1 and
    // row 65537 apart.
    grid.SetRowCount(65538);
    grid.SetCellState(1, 1, GVIS_SELECTED);
    grid.SetCellState(65537, 1, GVIS_SELECTED);
    std::set<CGridCellPos> cells;
    grid.GetSelectedCells(cells);
    EXPECT_EQ(cells, (std::set<CGridCellPos>{{1, 1}, {65537, 1}}));
    // State 0 takes the cell out of the selected set.
    grid.SetCellState(1, 1, 0);
    grid.GetSelectedCells(cells);
    EXPECT_EQ(cells, (std::set<CGridCellPos>{{65537, 1}}));
}
