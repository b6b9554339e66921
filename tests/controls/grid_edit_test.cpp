// Editing cells in place on a shown grid: typing starts the edit, Enter stores and tells the
// owner, Escape leaves the cell as it was, navigation keys go on editing, choice lists offer
// their entries, and read-only cells refuse.
#include "tests/controls/grid_shown_fixture.h"
#include "tests/support/keep_output.h"

#include <QComboBox>
#include <QLineEdit>

using NTest::CShownGrid;
using NTest::SNote;

namespace
{
QLineEdit* EditBox()
{
    return qobject_cast<QLineEdit*>(QApplication::focusWidget());
}

QComboBox* ChoiceList()
{
    return qobject_cast<QComboBox*>(QApplication::focusWidget());
}

// A grid whose cell (2, 2) holds "xyz" with the extra value 7 and has the focus.
struct CEditGrid : CShownGrid
{
    CEditGrid() : CShownGrid(GRIDF_SELECTSORT)
    {
        m_grid.SetCellText(2, 2, "xyz", 7);
        Click(2, 2);
        m_dlg.m_notes.clear();
    }
    int Extra(int nRow, int nCol) const
    {
        int extra = -1;
        m_grid.GetCellText(nRow, nCol, &extra);
        return extra;
    }
    // The edit ended and left the cell as it was: no change reported.
    void ExpectUntouched() const
    {
        EXPECT_EQ(m_grid.GetCellText(2, 2), "xyz");
        EXPECT_EQ(Extra(2, 2), 7);
        EXPECT_FALSE(m_grid.WasEdited());
        EXPECT_EQ(Codes(), (std::vector<int>{GRIDN_BEGINEDIT, GRIDN_ENDEDIT}));
    }
};
} // namespace

TEST(GridEdit, TypingStartsEnterStoresAndMovesOn)
{
    CEditGrid g;
    g.Type("A");
    ASSERT_NE(EditBox(), nullptr);
    EXPECT_EQ(EditBox()->text(), "A") << "the typed character replaces the text";
    EXPECT_EQ(g.m_dlg.m_notes, (std::vector<SNote>{{GRIDN_BEGINEDIT, 2, 2, 2}}));
    g.Type("bc");
    g.Key(Qt::Key_Return, Qt::NoModifier, "\r");
    NTest::PumpFor(10);
    EXPECT_EQ(g.m_grid.GetCellText(2, 2), "Abc");
    EXPECT_EQ(g.Extra(2, 2), 0);
    EXPECT_TRUE(g.m_grid.WasEdited());
    EXPECT_EQ(g.Codes(), (std::vector<int>{GRIDN_BEGINEDIT, GRIDN_CELLCHANGED, GRIDN_ENDEDIT}));
    // Enter moves on like Tab, without editing the next cell.
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(2, 3));
    EXPECT_FALSE(g.m_grid.IsEditing());
    EXPECT_TRUE(g.W()->hasFocus());
}

// Every typed character is kept as the first of the edit, also a blank and those whose codes
// are the navigation keys' (Page Up to Down: 33 to 40).
class GridEditFirstCharacter : public ::testing::TestWithParam<const char*>
{
};

TEST_P(GridEditFirstCharacter, IsKept)
{
    const QString typed = QString::fromUtf8(GetParam());
    CEditGrid g;
    g.Type(typed);
    ASSERT_NE(EditBox(), nullptr);
    EXPECT_EQ(EditBox()->text(), typed);
    g.Key(Qt::Key_Return, Qt::NoModifier, "\r");
    NTest::PumpFor(10);
    EXPECT_EQ(g.m_grid.GetCellText(2, 2), CString(GetParam()));
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(2, 3));
}

INSTANTIATE_TEST_SUITE_P(Typed, GridEditFirstCharacter,
                         ::testing::Values("(12)", " 1", "!x", "\"a\"", "#3", "$5", "%6", "&7", "'8'", "Äa", "A"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::to_string(info.index) + "_" + NTest::CaseName(info.param);
                         });

TEST(GridEdit, EscapeLeavesTextAndExtraValue)
{
    CEditGrid g;
    g.Type("A");
    g.Key(Qt::Key_Escape);
    NTest::PumpFor(10);
    g.ExpectUntouched();
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(2, 2));
}

TEST(GridEdit, AnEditThatChangesNothingStoresNothing)
{
    CEditGrid g;
    // A click on the focus cell: the caret goes behind the text.
    g.Click(2, 2);
    ASSERT_NE(EditBox(), nullptr);
    EXPECT_EQ(EditBox()->text(), "xyz");
    EXPECT_EQ(EditBox()->cursorPosition(), 3);
    EXPECT_FALSE(EditBox()->hasSelectedText());
    g.Key(Qt::Key_Tab, Qt::NoModifier, "\t");
    NTest::PumpFor(10);
    g.ExpectUntouched();
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(2, 3));
}

TEST(GridEdit, BackspaceStartsWithTheLastCharacterGone)
{
    CEditGrid g;
    g.Key(Qt::Key_Backspace, Qt::NoModifier, "\b");
    ASSERT_NE(EditBox(), nullptr);
    EXPECT_EQ(EditBox()->text(), "xy");
}

TEST(GridEdit, ArrowKeysGoOnEditingOnlyWhenTheEditWasTyped)
{
    CEditGrid g;
    g.Type("Q");
    g.Key(Qt::Key_Down);
    NTest::PumpFor(10);
    EXPECT_EQ(g.m_grid.GetCellText(2, 2), "Q");
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(3, 2));
    ASSERT_NE(EditBox(), nullptr);
    EXPECT_EQ(EditBox()->text(), "r3c2");
    EXPECT_EQ(EditBox()->selectedText(), "r3c2");
    const std::vector<int> codes = g.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), GRIDN_BEGINEDIT), 2);

    // Started by the mouse, Down moves the caret only.
    g.Key(Qt::Key_Escape);
    NTest::PumpFor(10);
    g.Click(3, 2);
    ASSERT_NE(EditBox(), nullptr);
    EditBox()->setCursorPosition(1);
    g.Key(Qt::Key_Down);
    NTest::PumpFor(10);
    ASSERT_NE(EditBox(), nullptr);
    EXPECT_EQ(g.m_grid.GetFocusCell(), CGridCellPos(3, 2));
    EXPECT_EQ(EditBox()->cursorPosition(), 1);
}

// The owner asks a question (a box whose loop runs on) when an edit ended by Down leaves its row:
// the editor is gone when the question is answered, and the end of the edit goes on without it.
TEST(GridEdit, AQuestionWhileTheEditEndsLeavesNoEditorBehind)
{
    CShownGrid g(GRIDF_ASKROWLEAVE, 3);
    g.m_dlg.m_onNotify = [](const CGridNotifyRec& rec) {
        if (static_cast<int>(rec.hdr.code) == GRIDN_ROWLEAVEQUERY)
            NTest::PumpFor(50);
    };
    g.Click(3, 1);
    g.Type("Neu");
    ASSERT_TRUE(g.m_grid.IsEditing());
    g.Key(Qt::Key_Down);
    NTest::PumpFor(20);
    EXPECT_EQ(g.m_grid.GetCellText(3, 1), "Neu");
    EXPECT_EQ(g.m_grid.GetFocusCell().row, 4) << "the new row entered";
    g.m_grid.SetFocus();
    NTest::PumpFor(20);
    EXPECT_FALSE(g.m_grid.IsEditing());
}

TEST(GridEdit, MaximumLengthAndWideningBox)
{
    CEditGrid g;
    g.m_grid.AddColumn(6, "Nr", 10, 60, 0);
    g.m_grid.SetCellTextById(2, 6, "");
    g.m_grid.GoToCell(2, 1);
    g.m_grid.EnsureCellVisible(2, 6);
    g.m_grid.GoToCell(2, 6);
    g.Type("123456789012");
    ASSERT_NE(EditBox(), nullptr);
    EXPECT_EQ(EditBox()->text(), "1234567890");

    // Without a limit the box grows with its text, up to the grid's right edge.
    g.Key(Qt::Key_Escape);
    NTest::PumpFor(10);
    g.m_grid.GoToCell(2, 1);
    g.m_grid.EnsureCellVisible(2, 1);
    g.Type("Rauchabzug Treppenhaus Nord");
    ASSERT_NE(EditBox(), nullptr);
    EXPECT_EQ(EditBox()->text(), "Rauchabzug Treppenhaus Nord");
    EXPECT_GT(EditBox()->width(), CShownGrid::kColWidth);
    CRect client;
    g.m_grid.GetClientRect(&client);
    EXPECT_LE(EditBox()->geometry().right(), client.right);
}

TEST(GridEdit, ReadOnlyCellsRowsAndGridsRefuse)
{
    CEditGrid g;
    g.m_grid.SetCellReadOnly(2, 3);
    g.m_grid.SetRowFlag(4, TRUE);
    struct
    {
        int row, col;
    } cells[] = {{2, 3}, {4, 1}, {2, 0}};
    for (const auto& c : cells)
    {
        g.m_grid.GoToCell(c.row, c.col);
        g.m_dlg.m_notes.clear();
        g.Type("A");
        EXPECT_EQ(EditBox(), nullptr) << c.row << "," << c.col;
        EXPECT_TRUE(g.m_dlg.m_notes.empty());
        g.m_grid.SendMessage(WM_LBUTTONDBLCLK, 0, 0);
    }
    CShownGrid r(GRIDF_READONLY);
    r.Click(2, 2);
    r.Click(2, 2);
    r.Type("A");
    EXPECT_EQ(EditBox(), nullptr);
    EXPECT_EQ(r.m_grid.GetCellText(2, 2), "r2c2");
}

TEST(GridEdit, ScrollingEndsTheEdit)
{
    CEditGrid g;
    g.Type("neu");
    NTest::Wheel(g.W(), g.At(5, 1), -120);
    NTest::PumpFor(20);
    EXPECT_FALSE(g.m_grid.IsEditing());
    EXPECT_EQ(g.m_grid.GetCellText(2, 2), "neu");
    EXPECT_TRUE(g.W()->hasFocus());
}

TEST(GridEdit, ChoiceListOffersTheOwnersEntriesAndStoresTheChosenOne)
{
    CEditGrid g;
    auto* choices = new CStringArray;
    choices->Add("Kabo");
    choices->Add("Tirl");
    g.m_grid.AddColumn(7, "Typ", 0, 80, GRIDCOL_CHOICES, choices);
    const int kCol = g.m_grid.GetColumnCount() - 1;
    g.m_grid.SetRowCount(52);
    for (int r = 0; r < 52; ++r)
        g.m_grid.SetRowHeight(r, CShownGrid::kRowHeight);
    g.m_grid.SetCellTextById(9, 7, "Duvo");
    // The owner fills the list when it opens.
    g.m_dlg.m_choices = {"Rusk", "Duvo", "Pelwen"};
    g.m_grid.GoToCell(9, kCol);
    g.m_grid.EnsureCellVisible(9, kCol);
    g.m_dlg.m_notes.clear();
    // A click on the focus cell opens its list.
    g.Click(9, kCol);
    ASSERT_NE(ChoiceList(), nullptr);
    QStringList items;
    for (int i = 0; i < ChoiceList()->count(); ++i)
        items << ChoiceList()->itemText(i);
    EXPECT_EQ(items, (QStringList{"Rusk", "Duvo", "Pelwen"}));
    EXPECT_EQ(ChoiceList()->currentText(), "Duvo");
    EXPECT_EQ(g.Codes(), (std::vector<int>{GRIDN_BEGINEDIT, GRIDN_FILLCHOICES}));

    // Down chooses the next entry: it is in the cell at once and the list closes.
    g.Key(Qt::Key_Down);
    EXPECT_EQ(g.m_grid.GetCellTextById(9, 7), "Pelwen");
    NTest::PumpFor(20);
    EXPECT_EQ(ChoiceList(), nullptr);
    EXPECT_EQ(g.m_grid.GetCellTextById(9, 7), "Pelwen");
    EXPECT_TRUE(g.m_grid.WasEdited());
    EXPECT_EQ(g.Codes(), (std::vector<int>{GRIDN_BEGINEDIT, GRIDN_FILLCHOICES, GRIDN_CELLCHANGED, GRIDN_ENDEDIT}));

    // A list opened on an empty cell and left with Tab leaves it empty.
    g.m_grid.SetCellTextById(10, 7, "");
    g.m_grid.GoToCell(10, kCol);
    g.Click(10, kCol);
    ASSERT_NE(ChoiceList(), nullptr);
    g.m_dlg.m_notes.clear();
    g.Key(Qt::Key_Tab, Qt::NoModifier, "\t");
    NTest::PumpFor(10);
    EXPECT_EQ(g.m_grid.GetCellTextById(10, 7), "");
    ASSERT_FALSE(g.m_dlg.m_notes.empty());
    EXPECT_EQ(g.Codes().front(), GRIDN_ENDEDIT) << "no change reported";

    // On a "*" row the choice ends the "*".
    g.m_grid.SetRowCount(53);
    g.m_grid.SetRowHeight(52, CShownGrid::kRowHeight);
    ASSERT_EQ(g.m_grid.GetCellText(52, 0), "*");
    g.m_grid.GoToCell(52, kCol);
    g.m_grid.EnsureCellVisible(52, kCol);
    g.Type("p");
    NTest::PumpFor(20);
    EXPECT_EQ(g.m_grid.GetCellTextById(52, 7), "Pelwen");
    EXPECT_EQ(g.m_grid.GetCellText(52, 0), "");
}

TEST(GridEdit, AnOpenEditGoesWithItsWindow)
{
    // The dialog closes under the edit: the edit ends as the focus goes, and the editor goes
    // with the window (the leak check sees what stays behind).
    auto g = std::make_unique<CEditGrid>();
    g->Type("A");
    ASSERT_NE(EditBox(), nullptr);
    g->m_dlg.DestroyWindow();
    EXPECT_FALSE(g->m_grid.IsEditing());
    NTest::PumpFor(10);
    g.reset();

    // The grid goes first, its editor with it, before the editor's close arrives.
    auto h = std::make_unique<CEditGrid>();
    h->Type("B");
    h->Key(Qt::Key_Tab, Qt::NoModifier, "\t");
    h->Type("C");
    h.reset();
    NTest::PumpFor(10);
}

TEST(GridEdit, EditorsLieOverTheirCell)
{
    CEditGrid g;
    g.Type("Rauchmelder Süd");
    ASSERT_NE(EditBox(), nullptr);
    CRect cell;
    ASSERT_TRUE(g.m_grid.GetCellRect(2, 2, &cell));
    EXPECT_EQ(EditBox()->geometry().topLeft(), QPoint(cell.left, cell.top));
    EXPECT_EQ(EditBox()->height(), cell.Height() + 1);
    const QString file = QCoreApplication::applicationDirPath() + "/grid_edit.png";
    g.m_dlg.GetWidget()->grab().save(file);
    NTest::KeepOutput(file);

    g.Key(Qt::Key_Return, Qt::NoModifier, "\r");
    auto* choices = new CStringArray;
    for (const char* text : {"Ja", "Nein"})
        choices->Add(text);
    g.m_grid.AddColumn(6, "Wartung", 0, 60, GRIDCOL_CHOICES, choices);
    const int col = g.m_grid.GetColumnCount() - 1;
    g.m_grid.SetCellYesNoById(3, 6, TRUE);
    g.m_grid.GoToCell(3, col);
    g.m_grid.EnsureCellVisible(3, col);
    g.Click(3, col);
    ASSERT_NE(ChoiceList(), nullptr);
    // As wide as its widest entry needs, at least the cell.
    EXPECT_GE(ChoiceList()->width(), 60);
    const QString list = QCoreApplication::applicationDirPath() + "/grid_choices.png";
    g.m_dlg.GetWidget()->grab().save(list);
    NTest::KeepOutput(list);
}

// Typing and Delete with the focus on a heading cell (the corner after a key with no focus,
// a column heading, a row heading) change no heading and open no editor.
TEST(GridEdit, HeadingsAreNeverEdited)
{
    const struct
    {
        const char* pszCase;
        int row, col; // the focus; -1: none
        int key;
    } cases[] = {
        {"no focus, typed", -1, -1, 0},
        {"column heading, typed", 0, 2, 0},
        {"column heading, Delete", 0, 2, Qt::Key_Delete},
        {"corner, Delete", 0, 0, Qt::Key_Delete},
    };
    for (const auto& c : cases)
    {
        CShownGrid g(GRIDF_SELECTSORT, 4);
        g.m_grid.SetFocusCellQuiet(c.row, c.col);
        g.m_dlg.m_notes.clear();
        if (c.key)
            g.Key(c.key);
        else
            g.Type("Ab");
        EXPECT_EQ(EditBox(), nullptr) << c.pszCase;
        EXPECT_FALSE(g.m_grid.IsEditing()) << c.pszCase;
        const char* titles[] = {"", "Kennung", "Typ", "Ort"};
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(g.m_grid.GetCellText(0, col), titles[col]) << c.pszCase << ", column " << col;
        EXPECT_EQ(g.m_grid.GetRowCount(), 5) << c.pszCase;
        for (const SNote& n : g.m_dlg.m_notes)
            EXPECT_TRUE(n.code != GRIDN_BEGINEDIT && n.code != GRIDN_CELLCHANGED) << c.pszCase;
    }
}

// A grid that gets or loses a scroll bar (its client area changes size) while the user works
// in another grid of the window leaves the keyboard focus there: the typing edits the cell
// clicked. Its own edit ends when its size changes.
TEST(GridEdit, AGridThatChangesSizeTakesNoFocusFromAnother)
{
    CEditGrid g;
    CGrid other;
    other.Create(CRect(10, 220, 300, 300), &g.m_dlg, 78);
    other.SetupColumns(0, {new CGridColumnDesc(1, "E/A", 0, 80, 0), nullptr});
    other.SetRowCount(2);
    other.GetWidget()->show();
    NTest::PumpFor(10);
    g.Click(3, 2);
    ASSERT_TRUE(g.W()->hasFocus());
    // Enough rows for a vertical scroll bar, then few enough to lose it again.
    for (const int nRows : {40, 2})
    {
        other.SetRowCount(nRows);
        NTest::PumpFor(10);
        EXPECT_EQ(QApplication::focusWidget(), g.W()) << nRows << " rows";
    }
    g.Type("Pforte");
    g.Key(Qt::Key_Return, Qt::NoModifier, "\r");
    NTest::PumpFor(10);
    EXPECT_EQ(g.m_grid.GetCellText(3, 2), "Pforte");
    EXPECT_EQ(other.GetCellText(0, 1), "E/A");

    // An open edit of the grid resized ends, its text stored.
    g.Click(4, 2);
    g.Type("Flur");
    ASSERT_TRUE(g.m_grid.IsEditing());
    g.W()->resize(g.W()->width() - 40, g.W()->height());
    NTest::PumpFor(10);
    EXPECT_FALSE(g.m_grid.IsEditing());
    EXPECT_EQ(g.m_grid.GetCellText(4, 2), "Flur");
}
