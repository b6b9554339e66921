// The clipboard of the grid (plain text: tabs between cells, line feeds between rows) and the
// title tip over cut-off texts.
#include "platform/ui/clipboard.h"
#include "tests/controls/grid_shown_fixture.h"
#include "tests/support/keep_output.h"

#include <QClipboard>
#include <QGuiApplication>

using NTest::CGridTest;
using NTest::CShownGrid;
using NTest::SNote;

namespace
{
void SetClipboardText(const char* text)
{
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
}

QString ClipboardText()
{
    return QGuiApplication::clipboard()->text();
}

// Pastes at a cell given the focus; the owner hears only the paste.
void Paste(CGrid& grid, NTest::COwner& owner, int nRow, int nCol)
{
    grid.SetFocusCell(nRow, nCol);
    owner.m_notes.clear();
    grid.PasteFromClipboard();
}
} // namespace

TEST_F(CGridTest, CopyWritesTabsLineFeedsBlanksAndANul)
{
    Fill(3);
    m_grid.EnableSelection(TRUE);
    m_grid.SetCellTextById(1, 1, "a");
    m_grid.SetCellTextById(1, 2, "");
    m_grid.SetCellTextById(2, 1, "c");
    m_grid.SetCellTextById(2, 2, "d");
    m_grid.SelectRange(1, 1, 2, 2);
    const std::unique_ptr<COleDataSource> data = m_grid.CopySelectionToData();
    ASSERT_NE(data, nullptr);
    const std::string* text = data->GetData(CF_TEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, std::string("a\t \nc\td\0", 8));

    // Unselected cells inside the bounds give nothing but their tab.
    m_grid.SelectRange(1, 1, 1, 1);
    m_grid.SelectRange(2, 2, 2, 2, TRUE, TRUE);
    EXPECT_EQ(*m_grid.CopySelectionToData()->GetData(CF_TEXT), std::string("a\t\n\td\0", 6));

    m_grid.ResetSelection();
    EXPECT_EQ(m_grid.CopySelectionToData(), nullptr);
    EXPECT_FALSE(m_grid.CanCopy());
}

TEST_F(CGridTest, ClipboardRoundTripOfABlock)
{
    Fill(6);
    m_grid.EnableSelection(TRUE);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            m_grid.SetCellText(r, c, CString(std::string(1, char('a' + 3 * (r - 1) + c - 1)) + " Ü"));
    m_grid.SetCellText(2, 2, "");
    // Column 3 is read-only in the fixture: unlock it for the round trip.
    m_grid.SetCellState(4, 3, 0);
    m_grid.SetCellState(5, 3, 0);
    m_grid.SetCellState(6, 3, 0);
    m_grid.SelectRange(1, 1, 3, 3);
    m_grid.CopyToClipboard();
    EXPECT_EQ(ClipboardText(), "a Ü\tb Ü\tc Ü\nd Ü\t \tf Ü\ng Ü\th Ü\ti Ü");

    Paste(m_grid, m_owner, 4, 1);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(m_grid.GetCellText(r + 3, c), m_grid.GetCellText(r, c)) << r << "," << c;
    // Each changed cell was reported as an edit is; the blank of the empty cell met an empty
    // cell, which did not change.
    EXPECT_EQ(m_owner.m_notes.size(), 8u);
    EXPECT_EQ(m_owner.m_notes.front(), (SNote{GRIDN_CELLCHANGED, 4, 1, 1}));
    EXPECT_TRUE(m_grid.WasEdited());
}

TEST_F(CGridTest, PasteSplitsAtTabsAndLineEndsOnlyAndStaysInsideTheTable)
{
    Fill(4);
    struct
    {
        const char* text;
        int row, col;
        std::vector<std::vector<const char*>> expected; // rows 1..2, columns 1..2 after pasting
    } cases[] = {
        // Commas are part of the text; an empty cell between tabs stays a column.
        {"1,5\t\t3", 1, 1, {{"1,5", ""}, {"Name 2", ""}}},
        // Windows line ends, blanks trimmed, a last line end ends nothing more.
        {" x \r\n y\r\n", 1, 1, {{"x", ""}, {"y", ""}}},
        // A line ends at any line break: a carriage return alone (older programs), the line and
        // paragraph separators, a form feed or vertical tab.
        {"x\ry\r", 1, 1, {{"x", ""}, {"y", ""}}},
        {"x\u2028y\u2029", 1, 1, {{"x", ""}, {"y", ""}}},
        {"x\fy\vz", 1, 1, {{"x", ""}, {"y", ""}}},
        // Beyond the last column and row the text is cut off.
        {"p\tq\tr\ts\n", 4, 2, {{"Name 1", ""}, {"Name 2", ""}}},
    };
    for (const auto& c : cases)
    {
        Fill(4);
        SetClipboardText(c.text);
        Paste(m_grid, m_owner, c.row, c.col);
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < 2; ++k)
                EXPECT_EQ(m_grid.GetCellText(r + 1, k + 1), c.expected[r][k]) << c.text << " " << r << "," << k;
    }
    // The cut-off case wrote what fits: "p" in (4, 2) and nothing into the read-only column 3.
    EXPECT_EQ(m_grid.GetCellText(4, 2), "p");
    EXPECT_EQ(m_grid.GetCellText(4, 3), "");
    EXPECT_EQ(m_grid.GetRowCount(), 5);
}

TEST_F(CGridTest, PasteLeavesReadOnlyCellsAndRefusesAReadOnlyTarget)
{
    Fill(2);
    m_grid.SetCellText(1, 3, "fest");
    SetClipboardText("a\tb\tc");
    Paste(m_grid, m_owner, 1, 1);
    EXPECT_EQ(m_grid.GetCellText(1, 1), "a");
    EXPECT_EQ(m_grid.GetCellText(1, 2), "b");
    EXPECT_EQ(m_grid.GetCellText(1, 3), "fest");
    EXPECT_EQ(m_owner.m_notes.size(), 2u);

    // A read-only target, row or grid takes nothing.
    Paste(m_grid, m_owner, 2, 3);
    EXPECT_EQ(m_grid.GetCellText(2, 3), "");
    m_grid.SetRowFlag(2, TRUE);
    Paste(m_grid, m_owner, 2, 1);
    EXPECT_EQ(m_grid.GetCellText(2, 1), "Name 2");
    EXPECT_FALSE(m_grid.CanPaste());
    m_grid.SetRowFlag(2, FALSE);
    m_grid.SetReadOnly(TRUE);
    Paste(m_grid, m_owner, 2, 1);
    EXPECT_EQ(m_grid.GetCellText(2, 1), "Name 2");
    EXPECT_FALSE(m_grid.CanPaste());
}

// A list that asks before its focus leaves a row stores one record at a time: a paste stays in
// the record edited, whatever the clipboard holds and wherever the rows have gone, and without a
// focus cell it goes into the record row, never into the row at the top.
TEST_F(CGridTest, PasteIntoAListOfRecordsStaysInTheRecordEdited)
{
    m_grid.SetupColumns(GRIDF_ASKROWLEAVE,
                        {new CGridColumnDesc(1, "Name", 0, 0, 0), new CGridColumnDesc(2, "Nr", 0, 50, 0),
                         new CGridColumnDesc(3, "Text", 0, 0, GRIDCOL_READONLY), nullptr});
    struct
    {
        const char* text;
        std::vector<const char*> rows; // column 1 of rows 1..4 after the paste at (2, 1)
        const char* nr;                // column 2 of row 2
    } cases[] = {
        {"a", {"Name 1", "a", "Name 3", "Name 4"}, ""},
        {"a\nb\nc", {"Name 1", "a", "Name 3", "Name 4"}, ""},
        {"a\t7\nb\t8\n", {"Name 1", "a", "Name 3", "Name 4"}, "7"},
        {"\nb", {"Name 1", "", "Name 3", "Name 4"}, ""},
    };
    for (const auto& c : cases)
    {
        Fill(4);
        m_grid.SetCellText(2, 2, "");
        m_grid.SetRecordRow(2);
        SetClipboardText(c.text);
        Paste(m_grid, m_owner, 2, 1);
        for (int r = 1; r <= 4; ++r)
            EXPECT_EQ(m_grid.GetCellText(r, 1), c.rows[static_cast<std::size_t>(r - 1)]) << c.text << " row " << r;
        EXPECT_EQ(m_grid.GetCellText(2, 2), c.nr) << c.text;
        for (const SNote& note : m_owner.m_notes)
            EXPECT_EQ(note.row, 2) << c.text << " " << note;
    }

    // Sorted, the record moves with its row and the paste follows it.
    Fill(4);
    m_grid.SetRecordRow(1);
    m_grid.SortByColumn(1, FALSE);
    const int nRecord = m_grid.GetRecordRow();
    ASSERT_EQ(m_grid.GetRowData(nRecord), 101u);
    SetClipboardText("x\ny");
    Paste(m_grid, m_owner, nRecord, 1);
    EXPECT_EQ(m_grid.GetCellText(nRecord, 1), "x");
    EXPECT_EQ(m_grid.GetCellText(nRecord - 1, 1), "Name 2");

    // A focus cell in another row than the record's takes nothing, and says so to the menu.
    m_grid.SetFocusCell(1, 1);
    EXPECT_FALSE(m_grid.CanPaste());
    m_owner.m_notes.clear();
    m_grid.PasteFromClipboard();
    EXPECT_EQ(m_grid.GetCellText(1, 1), "Name 4");
    EXPECT_TRUE(m_owner.m_notes.empty());

    // Without a focus cell Ctrl+V pastes into the record row (the top row is another record).
    m_grid.SetFocusCell(-1, -1);
    SetClipboardText("z\nw");
    m_grid.PasteFromClipboard();
    EXPECT_EQ(m_grid.GetCellText(1, 1), "Name 4");
    EXPECT_EQ(m_grid.GetCellText(nRecord, 1), "z");
    EXPECT_EQ(m_grid.GetCellText(nRecord - 1, 1), "Name 2");

    // Without a record row the focus row is the record edited.
    Fill(4);
    m_grid.SetRecordRow(0);
    SetClipboardText("p\nq");
    Paste(m_grid, m_owner, 3, 1);
    EXPECT_EQ(m_grid.GetCellText(3, 1), "p");
    EXPECT_EQ(m_grid.GetCellText(4, 1), "Name 4");
}

TEST_F(CGridTest, CutEmptiesTheEditableSelectedCellsAndTellsTheOwner)
{
    Fill(2);
    m_grid.EnableSelection(TRUE);
    m_grid.SetCellText(1, 3, "fest");
    m_grid.SelectRange(1, 1, 1, 3);
    m_owner.m_notes.clear();
    m_grid.CutToClipboard();
    EXPECT_EQ(ClipboardText(), "Name 1\t \tfest");
    EXPECT_EQ(m_grid.GetCellText(1, 1), "");
    EXPECT_EQ(m_grid.GetCellText(1, 3), "fest");
    EXPECT_EQ(m_owner.m_notes, (std::vector<SNote>{{GRIDN_CELLCHANGED, 1, 1, 1}}));
    EXPECT_TRUE(m_grid.WasEdited());

    // A read-only grid cuts nothing, and copies nothing either.
    SetClipboardText("vorher");
    m_grid.SetReadOnly(TRUE);
    m_grid.SelectRange(2, 1, 2, 1);
    m_grid.CutToClipboard();
    EXPECT_EQ(ClipboardText(), "vorher");
    EXPECT_EQ(m_grid.GetCellText(2, 1), "Name 2");
    EXPECT_TRUE(m_grid.CanCopy());
    EXPECT_FALSE(m_grid.CanCut());
}

TEST(GridClipboard, KeysOnAShownGrid)
{
    CShownGrid g(GRIDF_SELECTSORT);
    g.Click(1, 1);
    g.Click(2, 2, Qt::ShiftModifier);
    g.Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardText(), "r1c1\tr1c2\nr2c1\tr2c2");
    g.Click(5, 3);
    g.Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(g.m_grid.GetCellText(6, 4), "r2c2");
    EXPECT_FALSE(g.m_grid.IsEditing()) << "Ctrl+V types nothing into the cell";
    g.Click(1, 1);
    g.Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(g.m_grid.GetCellText(1, 1), "");
}

TEST(GridTitleTip, ShowsTheWholeTextOfACutOffCell)
{
    CShownGrid g(GRIDF_SELECTSORT);
    const CString text = "Rauchabzugsklappe Treppenhaus Nord, 3. Obergeschoss";
    g.m_grid.SetCellText(3, 2, text);
    auto tip = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowFlags().testFlag(Qt::ToolTip) && CWnd::FromWidget(w))
                return w;
        return static_cast<QWidget*>(nullptr);
    };
    ASSERT_NE(tip(), nullptr);
    // A text that fits shows nothing.
    NTest::MouseMove(g.W(), g.At(2, 2));
    EXPECT_FALSE(tip()->isVisible());
    NTest::MouseMove(g.W(), g.At(3, 2));
    ASSERT_TRUE(tip()->isVisible());
    CRect cell;
    ASSERT_TRUE(g.m_grid.GetCellRect(3, 2, &cell));
    EXPECT_EQ(tip()->pos(), g.W()->mapToGlobal(QPoint(cell.left, cell.top)));
    EXPECT_GT(tip()->width(), CShownGrid::kColWidth);
    const QString file = QCoreApplication::applicationDirPath() + "/grid_tip.png";
    tip()->grab().save(file);
    NTest::KeepOutput(file);

    // Moving within the cell keeps it; leaving the cell hides it and the grid hears the move.
    NTest::MouseMove(g.W(), g.At(3, 2) + QPoint(10, 0));
    EXPECT_TRUE(tip()->isVisible());
    NTest::MouseMove(g.W(), g.At(5, 2));
    EXPECT_FALSE(tip()->isVisible());

    // A heading cut off shows its tip too; a click goes through to the grid.
    g.m_grid.SetColumnWidth(3, 20);
    g.m_grid.SetCellText(0, 3, "Ortsangabe");
    NTest::MouseMove(g.W(), g.At(0, 3));
    EXPECT_TRUE(tip()->isVisible());
    g.Click(4, 1);
    NTest::PumpFor(10);
    EXPECT_FALSE(tip()->isVisible());
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(4, 1));
    EXPECT_EQ(CWnd::GetCapture(), nullptr) << "the click was a whole one for the grid";
}

namespace
{

QWidget* TipWidget()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowFlags().testFlag(Qt::ToolTip) && CWnd::FromWidget(w))
            return w;
    return nullptr;
}

QImage CellImage(CShownGrid& g, int nRow, int nCol, int nWidth)
{
    CRect rect;
    EXPECT_TRUE(g.m_grid.GetCellRect(nRow, nCol, &rect));
    return g.W()->grab(QRect(rect.left, rect.top, nWidth, rect.Height())).toImage();
}

} // namespace

// A pick list's one column that elides its long texts in the middle: the heading sorts by the
// whole texts, a click and the keys select by the whole texts, an elided cell shows its whole text
// as a tip, a text that fits exactly shows whole and without a tip.
TEST(GridElidedColumn, SortSelectTipAndExactFit)
{
    CShownGrid g(GRIDF_READONLY | GRIDF_ROWSELECT | GRIDF_SELECTSORT, 0);
    g.m_grid.SetupColumns(
        GRIDF_READONLY | GRIDF_ROWSELECT | GRIDF_SELECTSORT,
        {new CGridColumnDesc(1, "Datenpunkt-Kennung", 0, 0, GRIDCOL_READONLY | GRIDCOL_ELIDE), nullptr});
    g.m_grid.Allow({.bSeveralRows = true});
    const char* const texts[] = {"Zuluftklappe Büro Süd Ebene 3.A2", "Zuluftklappe Büro Süd Ebene 3.A1",
                                 "Äußere Rauchabzugsklappe Treppenhaus.E1", "Klappe"};
    g.m_grid.SetRowCount(5);
    for (int r = 1; r <= 4; ++r)
    {
        g.m_grid.SetCellTextById(r, 1, texts[r - 1]);
        g.m_grid.SetRowData(r, static_cast<DWORD>(100 + r));
        g.m_grid.SetRowHeight(r, CShownGrid::kRowHeight);
    }
    g.m_grid.SetRowHeight(0, CShownGrid::kRowHeight);
    g.W()->setGeometry(10, 10, 180, 200);
    g.m_grid.StretchColumnsToWindow();
    NTest::PumpFor(20);
    CRect client;
    g.m_grid.GetClientRect(&client);
    EXPECT_LE(g.m_grid.GetColumnWidth(0) + g.m_grid.GetColumnWidth(1), client.Width()) << "no sideways scrolling";
    EXPECT_NE(CellImage(g, 1, 1, g.m_grid.GetColumnWidth(1)), CellImage(g, 2, 1, g.m_grid.GetColumnWidth(1)))
        << "A2 and A1 read apart";
    const QString pic = QCoreApplication::applicationDirPath() + "/grid_elided.png";
    g.W()->grab().save(pic);
    NTest::KeepOutput(pic);

    // Sorted by its heading: by the whole texts.
    g.Click(0, 1);
    NTest::PumpFor(10);
    std::vector<std::string> order;
    for (int r = 1; r <= 4; ++r)
        order.push_back(g.m_grid.GetCellText(r, 1).Str());
    EXPECT_EQ(order, (std::vector<std::string>{"Äußere Rauchabzugsklappe Treppenhaus.E1", "Klappe",
                                               "Zuluftklappe Büro Süd Ebene 3.A1", "Zuluftklappe Büro Süd Ebene 3.A2"}))
        << "sorted as a user reads them (Ä with A)";
    // A click and Down select the rows by their whole texts.
    int nA1 = -1;
    for (int r = 1; r <= 4; ++r)
        if (g.m_grid.GetCellText(r, 1) == "Zuluftklappe Büro Süd Ebene 3.A1")
            nA1 = r;
    ASSERT_GT(nA1, 0);
    g.Click(nA1, 1);
    EXPECT_EQ(g.m_grid.GetFocusCell().row, nA1);
    g.Key(Qt::Key_Down);
    const std::vector<int> rows = g.m_grid.GetSelectedRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(g.m_grid.GetCellText(rows[0], 1), "Zuluftklappe Büro Süd Ebene 3.A2");

    // The tip: shown over an elided cell, not over one that fits.
    QWidget* tip = TipWidget();
    ASSERT_NE(tip, nullptr);
    int nShort = -1;
    for (int r = 1; r <= 4; ++r)
        if (g.m_grid.GetCellText(r, 1) == "Klappe")
            nShort = r;
    NTest::MouseMove(g.W(), g.At(nShort, 1));
    EXPECT_FALSE(tip->isVisible());
    NTest::MouseMove(g.W(), g.At(nA1, 1));
    EXPECT_TRUE(tip->isVisible()) << "an elided entry shows its whole text";
    NTest::MouseMove(g.W(), g.At(nShort, 1));
    NTest::PumpFor(10);

    // Exactly as wide as the column fits: no tip, and painted as in a wider column.
    for (int r = 1; r <= 4; ++r)
        g.m_grid.SetCellTextById(r, 1, r == nShort ? "Zuluftklappe Büro Süd" : "z");
    g.m_grid.FitColumnToText(1);
    const int nExact = g.m_grid.GetColumnWidth(1);
    g.m_grid.SetFocusCell(-1, -1);
    g.m_grid.ResetSelection();
    NTest::PumpFor(10);
    const QImage exact = CellImage(g, nShort, 1, nExact - 2);
    g.m_grid.SetColumnWidth(1, nExact + 60);
    NTest::PumpFor(10);
    EXPECT_EQ(CellImage(g, nShort, 1, nExact - 2), exact) << "a text that fits exactly shows whole";
    g.m_grid.SetColumnWidth(1, nExact);
    NTest::PumpFor(10);
    NTest::MouseMove(g.W(), g.At(nShort, 1));
    EXPECT_FALSE(tip->isVisible()) << "no tip for a text that fits";
}
