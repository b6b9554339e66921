// A user's hand on a grid in a dialog: clicks and double clicks on cells, typing into a cell and
// choosing in a choice cell, the Delete key, a pick from a list by its text, and the answer to
// the next confirmation box. For tests that link the grid (tvx_controls).
#pragma once

#include "controls/grid.h"
#include "tests/support/event_loop.h"
#include "tests/support/ui/ctlg_grid.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/ui_input.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace NTest
{

// The first data row whose cell of the GUI-ID shows the text; -1 when none does.
inline int FindRow(const CGrid& grid, int nGuiId, const char* pszText)
{
    for (int r = 1; r < grid.GetRowCount(); ++r)
        if (grid.GetCellTextById(r, nGuiId) == pszText)
            return r;
    return -1;
}

// The grid's window active, as a desktop makes the window the user works in (after a box
// closed, a busy machine may not have given the activation back yet).
inline void ActivateWindowOf(CGrid& grid)
{
    QWidget* window = grid.GetWidget()->window();
    if (window->isActiveWindow())
        return;
    QApplication::setActiveWindow(window);
    PumpUntil([window] { return window->isActiveWindow(); }, 1000);
}

inline void ClickCell(CGrid& grid, int nRow, int nCol, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    ActivateWindowOf(grid);
    grid.EnsureCellVisible(nRow, nCol);
    PumpFor(0);
    Click(grid.GetWidget(), CellCenter(grid, nRow, nCol), Qt::LeftButton, mods);
    PumpFor(0);
}

inline void DoubleClickCell(CGrid& grid, int nRow, int nCol)
{
    grid.EnsureCellVisible(nRow, nCol);
    PumpFor(0);
    DoubleClick(grid.GetWidget(), CellCenter(grid, nRow, nCol));
    PumpFor(0);
}

// Double-clicks the row of the pick list that shows the text.
inline void Pick(CGrid& grid, int nGuiId, const char* pszText)
{
    const int r = FindRow(grid, nGuiId, pszText);
    ASSERT_GT(r, 0) << pszText;
    DoubleClickCell(grid, r, 1);
}

// Types into a cell as the user does: a click on it when it does not have the focus, the first
// key opens the edit, Enter ends it and moves on like Tab (from the last cell of the last row to
// a new row). Without bEnter the edit stays open until the focus goes.
inline void TypeIntoCell(CGrid& grid, int nRow, int nCol, const QString& text, bool bEnter = true)
{
    ActivateWindowOf(grid);
    if (grid.GetFocusCell() != CGridCellPos(nRow, nCol))
        ClickCell(grid, nRow, nCol);
    ASSERT_EQ(grid.GetFocusCell(), CGridCellPos(nRow, nCol)) << "the click was refused";
    TypeText(grid.GetWidget(), text.left(1));
    PumpFor(0);
    QWidget* edit = QApplication::focusWidget();
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit, grid.GetWidget()) << "no edit box";
    TypeText(edit, text.mid(1));
    if (!bEnter)
        return;
    PressKey(edit, Qt::Key_Return, Qt::NoModifier, "\r");
    // Enter moves on like Tab: the grid posts it to itself.
    PumpFor(10);
}

// A choice cell: opens its list and types the first letter of the entry (in lower case: a
// shifted key would leave the shift state to the keys the grid posts itself).
inline void ChooseInCell(CGrid& grid, int nRow, int nCol, const QString& letter)
{
    ActivateWindowOf(grid);
    if (grid.GetFocusCell() != CGridCellPos(nRow, nCol))
        ClickCell(grid, nRow, nCol);
    ASSERT_EQ(grid.GetFocusCell(), CGridCellPos(nRow, nCol)) << "the click was refused";
    TypeText(grid.GetWidget(), letter);
    PumpFor(10);
    // Enter closes the list and moves on like Tab.
    if (QWidget* list = QApplication::focusWidget(); list && list != grid.GetWidget())
        PressKey(list, Qt::Key_Return, Qt::NoModifier, "\r");
    PumpFor(10);
}

// The Delete key on a cell.
inline void PressDelete(CGrid& grid, int nRow, int nCol)
{
    if (grid.GetFocusCell() != CGridCellPos(nRow, nCol))
        ClickCell(grid, nRow, nCol);
    PressKey(grid.GetWidget(), Qt::Key_Delete);
    PumpFor(0);
}

// A paste as the user does it: the text is put on the clipboard (as a spreadsheet puts a block of
// cells there: tabs between cells, line ends between rows), the cell gets the focus with a click
// unless it has it, and Ctrl+V.
inline void PasteIntoCell(CGrid& grid, int nRow, int nCol, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    ActivateWindowOf(grid);
    if (grid.GetFocusCell() != CGridCellPos(nRow, nCol))
        ClickCell(grid, nRow, nCol);
    ASSERT_EQ(grid.GetFocusCell(), CGridCellPos(nRow, nCol)) << "the click was refused";
    PressKey(grid.GetWidget(), Qt::Key_V, Qt::ControlModifier);
    PumpFor(0);
}

// Every data row's cells joined by "|" (the row heading left out).
inline std::vector<std::string> AllRows(const CGrid& grid)
{
    std::vector<std::string> rows;
    for (int r = 1; r < grid.GetRowCount(); ++r)
    {
        std::string row;
        for (int c = 1; c < grid.GetColumnCount(); ++c)
            row += (c > 1 ? "|" : "") + grid.GetCellText(r, c).Str();
        rows.push_back(row);
    }
    return rows;
}

inline std::vector<std::string> Sorted(std::vector<std::string> rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A paste into a list of records: the column, the clipboard's text, and what the edited record's
// cell shows afterwards (null: what it showed before; the paste wrote nothing there).
struct SPasteCase
{
    int nGuiId;
    const char* pszText;
    const char* pszShown;
};

// Pastes the case's text into the record's row (a click on its cell, Ctrl+V) and checks what the
// list shows: the cell as the case says, every other row as before.
inline void PasteIntoRecord(CGrid& grid, int nRow, const SPasteCase& c)
{
    const std::vector<std::string> before = AllRows(grid);
    int nCol = 0;
    ASSERT_TRUE(grid.GetColumns().FindById(c.nGuiId, nCol)) << c.nGuiId;
    const std::string cellBefore = grid.GetCellText(nRow, nCol).Str();
    PasteIntoCell(grid, nRow, nCol, QString::fromUtf8(c.pszText));
    const std::vector<std::string> after = AllRows(grid);
    ASSERT_EQ(after.size(), before.size()) << c.pszText;
    for (std::size_t i = 0; i < before.size(); ++i)
    {
        if (static_cast<int>(i) + 1 != nRow)
        {
            EXPECT_EQ(after[i], before[i]) << c.pszText << ": another record's row changed";
        }
    }
    EXPECT_EQ(grid.GetCellText(nRow, nCol).Str(), c.pszShown ? c.pszShown : cellBefore) << c.pszText;
}

// Clicks the button that ends a modal dialog; the window under it is active again once it is
// gone, as on a desktop.
inline void ClickToClose(QWidget* modal, int nButton)
{
    const QPointer<QWidget> under = modal->parentWidget() ? modal->parentWidget()->window() : nullptr;
    ClickButton(modal, nButton);
    QTimer::singleShot(0, [under] {
        if (under)
            QApplication::setActiveWindow(under);
    });
}

// Answers the next modal dialog with this title (a confirmation box) with the button; its text
// (control nTextId) goes into *pText.
inline void AnswerModal(const QString& title, int nButton, QString* pText = nullptr, int nTextId = 0)
{
    DriveNextModal(title, [=](QWidget* modal) {
        if (pText)
            *pText = TextOf(modal, nTextId);
        ClickToClose(modal, nButton);
    });
}

} // namespace NTest
