// The grid under the mouse on a shown window: clicks and what the owner hears, border drags,
// double clicks, dragging a selection past the edge, the wheel; and the picture after scrolling.
#include "tests/controls/grid_shown_fixture.h"
#include "tests/support/keep_output.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <set>

using NTest::CShownGrid;
using NTest::SNote;

namespace
{
void Drag(CShownGrid& g, QPoint from, QPoint to)
{
    NTest::MouseMove(g.W(), from);
    NTest::MousePress(g.W(), from);
    NTest::MouseMove(g.W(), to, Qt::LeftButton);
    NTest::MouseRelease(g.W(), to);
    NTest::PumpFor(0);
}
} // namespace

TEST(GridMouse, ClicksAndWhatTheOwnerHears)
{
    CShownGrid g(GRIDF_SELECTSORT);
    g.Click(2, 2);
    g.m_dlg.m_notes.clear();
    // Another cell of the focus row: the row is left and entered, and entered once more.
    g.Click(2, 3);
    EXPECT_EQ(g.m_dlg.m_notes,
              (std::vector<SNote>{{GRIDN_ROWLEFT, 2, 2, 2}, {GRIDN_ROWENTERED, 2, 3, 3}, {GRIDN_ROWENTERED, 2, 3, 3}}));
    // The focus cell: nothing until the release starts the edit.
    g.m_dlg.m_notes.clear();
    g.Click(2, 3);
    EXPECT_EQ(g.Codes(), std::vector<int>{GRIDN_BEGINEDIT});
    EXPECT_TRUE(g.m_grid.IsEditing());
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(2, 3));

    // Every release on a cell posts the command to the owner.
    NTest::PumpFor(10);
    EXPECT_EQ(g.m_dlg.m_commands.size(), 3u);
    EXPECT_EQ(g.m_dlg.m_commands.back(), std::make_pair(77, g.m_grid.GetSafeHwnd()));
}

TEST(GridMouse, RefusedRowLeaveKeepsFocusAndSelection)
{
    CShownGrid g(GRIDF_ASKROWLEAVE);
    g.Click(2, 2);
    g.m_dlg.m_bRefuseLeave = true;
    g.m_dlg.m_notes.clear();
    g.Click(5, 3);
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(2, 2));
    const CGridCellRange sel = g.m_grid.GetSelectionBounds();
    EXPECT_EQ(sel.minRow, 2);
    EXPECT_EQ(sel.maxRow, 2);
    EXPECT_EQ(g.Codes(), std::vector<int>{GRIDN_ROWLEAVEQUERY});
}

TEST(GridMouse, DraggingSelectsAndCtrlClickAdds)
{
    CShownGrid g(GRIDF_SELECTSORT);
    Drag(g, g.At(2, 2), g.At(4, 3));
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(4, 3));
    std::set<CGridCellPos> cells;
    g.m_grid.GetSelectedCells(cells);
    EXPECT_EQ(cells.size(), 6u);
    EXPECT_TRUE(cells.count({2, 2}) && cells.count({4, 3}));

    g.Click(6, 5, Qt::ControlModifier);
    g.m_grid.GetSelectedCells(cells);
    EXPECT_EQ(cells.size(), 7u);
    EXPECT_TRUE(cells.count({6, 5}));
    // A plain click starts afresh.
    g.Click(7, 1);
    g.m_grid.GetSelectedCells(cells);
    EXPECT_EQ(cells, (std::set<CGridCellPos>{{7, 1}}));
}

TEST(GridMouse, DraggingPastTheBottomScrollsAndSelects)
{
    CShownGrid g(GRIDF_SELECTSORT);
    const QPoint start = g.At(4, 2);
    NTest::MousePress(g.W(), start);
    // The pointer below the window: every tick moves the focus a row down.
    const QPoint below(start.x(), g.W()->height() + 30);
    QCursor::setPos(g.W()->mapToGlobal(below));
    ASSERT_TRUE(NTest::PumpUntil([&] { return g.m_grid.GetFocusCell().row >= 14; }, 3000));
    NTest::MouseRelease(g.W(), below);
    const int row = g.m_grid.GetFocusCell().row;
    NTest::PumpFor(60);
    EXPECT_EQ(g.m_grid.GetFocusCell().row, row) << "the release stops it";
    EXPECT_GT(g.TopRow(), 1);
    EXPECT_TRUE(g.m_grid.IsCellVisible(row, 2));
    const CGridCellRange sel = g.m_grid.GetSelectionBounds();
    EXPECT_EQ(sel.minRow, 4);
    EXPECT_EQ(sel.minCol, 2);
    EXPECT_GE(sel.maxRow, row - 1);
}

TEST(GridMouse, ColumnBorderDrag)
{
    CShownGrid g(GRIDF_SELECTSORT);
    CRect col1;
    ASSERT_TRUE(g.m_grid.GetCellRect(0, 1, &col1));
    const QPoint border(col1.right - 1, 10);
    // Hovering over the border shows the sizing cursor.
    NTest::MouseMove(g.W(), border);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZEWE));

    g.m_dlg.m_commands.clear();
    Drag(g, border, QPoint(col1.left + 80, 10));
    EXPECT_EQ(g.m_grid.GetColumnWidth(1), 80);
    EXPECT_EQ(g.m_grid.GetColumnWidth(2), CShownGrid::kColWidth);
    NTest::PumpFor(10);
    EXPECT_EQ(g.m_dlg.m_commands.size(), 1u) << "also a resize posts the command";

    // Just right of column 2's left edge the drag still sizes column 1.
    CRect col2;
    ASSERT_TRUE(g.m_grid.GetCellRect(0, 2, &col2));
    Drag(g, QPoint(col2.left + 1, 10), QPoint(col1.left + 100, 10));
    EXPECT_EQ(g.m_grid.GetColumnWidth(1), 100);

    // Released where it went down: nothing changes.
    Drag(g, QPoint(col1.left + 101, 10), QPoint(col1.left + 101, 10));
    EXPECT_EQ(g.m_grid.GetColumnWidth(1), 100);
    NTest::MouseMove(g.W(), g.At(3, 3));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
}

// A pointer that rests on a heading border, right after a border drag or moved there, leaves the
// keyboard alone: the selection follows the keys and a typed character opens the edit.
TEST(GridMouse, PointerRestingOnABorderLeavesTheKeyboardAlone)
{
    CShownGrid g(GRIDF_SELECTSORT);
    const auto selected = [&g] {
        std::set<CGridCellPos> cells;
        g.m_grid.GetSelectedCells(cells);
        return cells;
    };
    CRect col1;
    ASSERT_TRUE(g.m_grid.GetCellRect(0, 1, &col1));
    Drag(g, QPoint(col1.right - 1, 10), QPoint(col1.left + 80, 10));
    ASSERT_EQ(g.m_grid.GetColumnWidth(1), 80);
    ASSERT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZEWE)) << "the pointer rests on the border it dragged";
    g.Key(Qt::Key_Down);
    g.Key(Qt::Key_Right);
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(1, 1));
    EXPECT_EQ(selected(), (std::set<CGridCellPos>{{1, 1}}));
    g.Type("x");
    ASSERT_TRUE(g.m_grid.IsEditing());
    g.Key(Qt::Key_Return, Qt::NoModifier, "\r");
    NTest::PumpFor(10);
    EXPECT_EQ(g.m_grid.GetCellText(1, 1), "x");

    CRect col2;
    ASSERT_TRUE(g.m_grid.GetCellRect(0, 2, &col2));
    g.Click(3, 3);
    NTest::MouseMove(g.W(), QPoint(col2.right - 1, 10));
    ASSERT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZEWE));
    g.Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::set<CGridCellPos>{{3, 3}, {4, 3}}));
    g.Type("y");
    ASSERT_TRUE(g.m_grid.IsEditing());
    g.Key(Qt::Key_Escape);
    NTest::PumpFor(10);
    // The pointer still rests there: a press drags the border.
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZEWE));
    Drag(g, QPoint(col2.right - 1, 10), QPoint(col2.left + 70, 10));
    EXPECT_EQ(g.m_grid.GetColumnWidth(2), 70);
}

TEST(GridMouse, RowBorderDragAndDoubleClickFits)
{
    CShownGrid g(GRIDF_SELECTSORT);
    CRect row2;
    ASSERT_TRUE(g.m_grid.GetCellRect(2, 0, &row2));
    Drag(g, QPoint(8, row2.bottom - 1), QPoint(8, row2.top + 35));
    EXPECT_EQ(g.m_grid.GetRowHeight(2), 35);
    // The row heading holds the focus now; its border still drags.
    ASSERT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(2, 0));
    Drag(g, QPoint(8, row2.top + 33), QPoint(8, row2.top + 25));
    EXPECT_EQ(g.m_grid.GetRowHeight(2), 25);

    // A double click on a column border fits the column to its widest text.
    g.m_grid.SetCellTextById(3, 2, "ein sehr langer Text über die Spalte hinaus");
    CDC measure(&CTextMeasure::FontMetrics());
    int widest = 0;
    for (int r = 0; r < g.m_grid.GetRowCount(); ++r)
        widest = std::max<int>(widest, g.m_grid.MeasureCell(r, 2, &measure).cx);
    CRect col2;
    ASSERT_TRUE(g.m_grid.GetCellRect(0, 2, &col2));
    const QPoint border(col2.right - 1, 10);
    NTest::MouseMove(g.W(), border);
    NTest::DoubleClick(g.W(), border);
    EXPECT_EQ(g.m_grid.GetColumnWidth(2), widest);
    EXPECT_GT(widest, CShownGrid::kColWidth);
}

TEST(GridMouse, DoubleClicks)
{
    CShownGrid g(GRIDF_SELECTSORT);
    NTest::DoubleClick(g.W(), g.At(3, 2));
    NTest::PumpFor(0);
    EXPECT_TRUE(g.m_grid.IsEditing());
    const std::vector<int> codes = g.Codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), GRIDN_DBLCLICK), codes.end());
    EXPECT_EQ(g.m_dlg.m_notes.back().row, 3);

    // Row mode: a double click on a column heading opens nothing and tells row 0.
    CShownGrid r(GRIDF_ROWSELECT | GRIDF_READONLY);
    NTest::DoubleClick(r.W(), r.At(0, 2));
    NTest::PumpFor(0);
    ASSERT_FALSE(r.m_dlg.m_notes.empty());
    EXPECT_EQ(r.m_dlg.m_notes.back(), (SNote{GRIDN_DBLCLICK, 0, 2, 2}));
    EXPECT_FALSE(r.m_grid.IsEditing());
}

TEST(GridMouse, WheelPartsSentToTheGridAddUp)
{
    // A wheel message of a third of a notch at a time, as a high-resolution wheel sends them.
    CShownGrid g;
    for (int i = 0; i < 2; ++i)
        g.m_grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-40)), 0);
    NTest::PumpFor(10);
    EXPECT_EQ(g.TopRow(), 3) << "two thirds of a notch: two lines";
    g.m_grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-40)), 0);
    NTest::PumpFor(10);
    EXPECT_EQ(g.TopRow(), 4);
}

TEST(GridMouse, WheelPageSetting)
{
    NPlat::SetWheelScrollLines(-1);
    CShownGrid g;
    NPlat::SetWheelScrollLines(2);
    NTest::Wheel(g.W(), g.At(11, 2), -120);
    NTest::PumpFor(20);
    EXPECT_EQ(g.TopRow(), 9);
    // The setting is read again when the settings change.
    g.m_grid.SendMessage(WM_SETTINGCHANGE);
    NPlat::SetWheelScrollLines(std::nullopt);
    NTest::Wheel(g.W(), g.At(11, 2), 120);
    NTest::PumpFor(20);
    EXPECT_EQ(g.TopRow(), 7);
}

// The window as shown (its backing store) against the grid painted anew.
void Compare(CShownGrid& g, const char* name)
{
    NTest::PumpFor(0);
    QWidget* window = g.m_dlg.GetWidget();
    const QRect area = g.W()->geometry();
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(window->winId(), area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage fresh = g.W()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString file = QCoreApplication::applicationDirPath() + "/" + name;
    shown.save(file);
    NTest::KeepOutput(file);
    ASSERT_EQ(shown.size(), fresh.size());
    EXPECT_TRUE(shown == fresh) << name;
}

TEST(GridMouse, ScrolledPictureEqualsAFreshOne)
{
    // What the window shows after keys and scrolling is what painting it anew gives.
    CShownGrid g(GRIDF_SELECTSORT);
    g.m_grid.SetCellTextById(9, 2, "neu");
    g.Click(8, 2);
    g.Key(Qt::Key_Down);
    g.Key(Qt::Key_Down);
    g.Key(Qt::Key_Right, Qt::ShiftModifier);
    g.Key(Qt::Key_Right, Qt::ShiftModifier);
    g.Key(Qt::Key_Right, Qt::ShiftModifier);
    Compare(g, "grid_selection.png");
    NTest::Wheel(g.W(), QPoint(200, 100), 120);
    NTest::PumpFor(30);
    Compare(g, "grid_scrolled.png");
}

// A column wider than the grid (a pick list with one long entry) stays shown from its start when
// a row is double-clicked or clicked and typed into, and a heading click that sorts leaves the
// columns where they are: the first letters stay in view.
TEST(GridMouse, AColumnWiderThanTheGridStaysShownFromItsStart)
{
    for (const int nOver : {3, 150})
    {
        CShownGrid g(GRIDF_ROWSELECT | GRIDF_SELECTSORT, 12);
        CRect client;
        g.m_grid.GetClientRect(&client);
        const int area = client.Width() - g.m_grid.GetFixedColumnsWidth();
        g.m_grid.SetColumnWidth(1, area + nOver);
        g.m_grid.UpdateScrollBars();
        g.m_grid.SetCellTextById(5, 1, "Zuluftklappe Treppenhaus Nord");
        NTest::DoubleClick(g.W(), g.At(5, 1));
        NTest::PumpFor(0);
        EXPECT_EQ(g.m_grid.GetScrollPos(SB_HORZ), 0) << nOver;
        CRect cell;
        ASSERT_TRUE(g.m_grid.GetCellRect(5, 1, &cell));
        EXPECT_EQ(cell.left, g.m_grid.GetFixedColumnsWidth()) << nOver;
        // Typed into: the edit opens over the cell shown.
        g.Type("A");
        EXPECT_TRUE(g.m_grid.IsEditing()) << nOver;
        EXPECT_EQ(g.m_grid.GetScrollPos(SB_HORZ), 0) << nOver;
        g.Key(Qt::Key_Escape);
        g.Click(0, 1);
        EXPECT_EQ(g.m_grid.GetScrollPos(SB_HORZ), 0) << nOver;
    }
}

// A grid scrolled to the end of its bar, its first column drawn cut off: a cell of a column to
// the left of it, brought into view (a window putting the focus on a row's first cell), shows
// from its start.
TEST(GridMouse, ACellLeftOfAColumnCutAtTheBarEndComesIntoViewWhole)
{
    CShownGrid g(GRIDF_ROWSELECT, 12);
    // Columns of 180, 320, 124, 150 and 150 in 400 pixels: at the bar's end the third column is
    // cut off at the left.
    for (const auto& [nCol, nWidth] : {std::pair{1, 180}, {2, 320}, {3, 124}, {4, 150}, {5, 150}})
        g.m_grid.SetColumnWidth(nCol, nWidth);
    g.m_grid.UpdateScrollBars();
    g.m_grid.EnsureCellVisible(3, 5);
    ASSERT_TRUE(g.m_grid.IsCellVisible(3, 5));
    ASSERT_GT(g.m_grid.GetTopLeftDataCell().col, 2);
    for (const int nCol : {1, 2})
    {
        g.m_grid.EnsureCellVisible(3, 5);
        g.m_grid.EnsureCellVisible(3, nCol);
        CRect cell;
        ASSERT_TRUE(g.m_grid.GetCellRect(3, nCol, &cell)) << nCol;
        EXPECT_EQ(cell.left, g.m_grid.GetFixedColumnsWidth()) << nCol;
        g.Click(3, nCol);
        EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(3, nCol));
    }
}
