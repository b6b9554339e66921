// The keys and commands that can add, remove or empty the rows and cells of a grid, pressed as a
// user presses them on each kind of cell of the grid's last row, and what the grid then shows
// that its window does not allow. For tests that link the grid (tvx_controls).
#pragma once

#include "controls/grid.h"
#include "tests/support/event_loop.h"
#include "tests/support/ui/grid_input.h"
#include "tests/support/ui/ui_input.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace NTest
{

enum class EGridKey
{
    DownOnLastRow,
    CtrlInsert,
    Delete,
    Backspace,
    CtrlX,
    CtrlV,
};

inline const char* KeyName(EGridKey key)
{
    switch (key)
    {
    case EGridKey::DownOnLastRow:
        return "Down_on_the_last_row";
    case EGridKey::CtrlInsert:
        return "Ctrl_Insert";
    case EGridKey::Delete:
        return "Delete";
    case EGridKey::Backspace:
        return "Backspace";
    case EGridKey::CtrlX:
        return "Ctrl_X";
    case EGridKey::CtrlV:
        return "Ctrl_V";
    }
    return "";
}

inline void PrintTo(EGridKey key, std::ostream* os)
{
    *os << KeyName(key);
}

inline constexpr EGridKey kGridKeys[] = {EGridKey::DownOnLastRow, EGridKey::CtrlInsert, EGridKey::Delete,
                                         EGridKey::Backspace,     EGridKey::CtrlX,      EGridKey::CtrlV};

// The kinds of cell, in the order the keys are pressed on them (those that change a text last).
enum class ECellKind
{
    Heading,
    ReadOnly,
    Choice,
    Text,
    Editing, // a text cell whose edit the user opened by typing (without one: a choice cell's list)
};

inline constexpr ECellKind kCellKinds[] = {ECellKind::Heading, ECellKind::ReadOnly, ECellKind::Choice, ECellKind::Text,
                                           ECellKind::Editing};

// The columns of a grid's kinds of cell (-1 where it has none), and what is typed into a text
// cell to open its edit.
struct SGridCells
{
    int nReadOnly = -1;
    int nText = -1;
    int nChoice = -1;
    const char* pszTyped = "Neu";
};

// What the clipboard holds for Ctrl+V: a line of more cells than a grid has, none of them a
// choice of any list.
inline constexpr const char* kPasted = "Eingefügt\tEingefügt\tEingefügt\tEingefügt\tEingefügt\tEingefügt\tEingefügt";

// The column of the kind (0 for the row heading); -1 when the grid has no such cell.
inline int KindColumn(const SGridCells& cells, ECellKind kind)
{
    switch (kind)
    {
    case ECellKind::Heading:
        return 0;
    case ECellKind::ReadOnly:
        return cells.nReadOnly;
    case ECellKind::Choice:
        return cells.nChoice;
    case ECellKind::Text:
        return cells.nText;
    case ECellKind::Editing:
        return cells.nText >= 0 ? cells.nText : cells.nChoice;
    }
    return -1;
}

// Presses the key on the cell of the kind in the grid's last data row as a user does: a click
// takes the focus there, or with bByKeys the keys do (End to the last row, the arrows to the
// column; a row heading is reached by the mouse only). A cell being edited has its edit opened
// first (typed into; a choice cell's list opened by a click, or a blank typed), and the edit ends
// afterwards as when the user clicks elsewhere. False when the grid has no such cell.
inline bool PressOn(CGrid& grid, const SGridCells& cells, ECellKind kind, EGridKey key, bool bByKeys = false)
{
    const int nCol = KindColumn(cells, kind);
    const int nRow = grid.GetRowCount() - 1;
    if (nCol < 0 || nRow < 1 || (bByKeys && nCol < grid.GetFixedColumnCount()))
        return false;
    ActivateWindowOf(grid);
    if (bByKeys)
    {
        grid.SetFocus();
        PumpFor(0);
        PressKey(grid.GetWidget(), Qt::Key_End);
        for (int n = 0; n < grid.GetColumnCount() && grid.GetFocusCell().col != nCol; ++n)
            PressKey(grid.GetWidget(), grid.GetFocusCell().col < nCol ? Qt::Key_Right : Qt::Key_Left);
        PumpFor(0);
    }
    else if (grid.GetFocusCell() != CGridCellPos(nRow, nCol))
        ClickCell(grid, nRow, nCol);
    if (grid.GetFocusCell() != CGridCellPos(nRow, nCol))
        return true; // the window kept the focus in its row
    if (kind == ECellKind::Editing)
    {
        if (cells.nText >= 0)
            TypeText(grid.GetWidget(), QString::fromUtf8(cells.pszTyped).left(1));
        else if (bByKeys)
            TypeText(grid.GetWidget(), " "); // no choice begins with a blank: the list stays open
        else
            ClickCell(grid, nRow, nCol); // a click on the focus cell opens its list
        PumpFor(10);
        if (QWidget* edit = QApplication::focusWidget(); cells.nText >= 0 && edit && edit != grid.GetWidget())
            TypeText(edit, QString::fromUtf8(cells.pszTyped).mid(1));
    }
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid.GetWidget();
    switch (key)
    {
    case EGridKey::DownOnLastRow:
        PressKey(target, Qt::Key_Down);
        break;
    case EGridKey::CtrlInsert:
        PressKey(target, Qt::Key_Insert, Qt::ControlModifier);
        break;
    case EGridKey::Delete:
        PressKey(target, Qt::Key_Delete);
        break;
    case EGridKey::Backspace:
        PressKey(target, Qt::Key_Backspace, Qt::NoModifier, "\b");
        break;
    case EGridKey::CtrlX:
        PressKey(target, Qt::Key_X, Qt::ControlModifier);
        break;
    case EGridKey::CtrlV:
        QGuiApplication::clipboard()->setText(QString::fromUtf8(kPasted));
        PressKey(target, Qt::Key_V, Qt::ControlModifier);
        break;
    }
    PumpFor(10);
    // The edit ends as when the user clicks elsewhere: the grid takes the keyboard focus.
    if (grid.IsEditing() || QApplication::focusWidget() != grid.GetWidget())
    {
        grid.SetFocus();
        PumpFor(10);
    }
    return true;
}

// What a window's grid can hold: new rows (records not stored yet), rows fewer (the key takes
// rows away), choice cells left empty.
struct SGridHolds
{
    bool bNewRows = false;
    bool bRowsGo = false;
    bool bEmptyChoices = false;
};

// The data rows without a record id (row data 0): records not stored yet, and the entries a
// window shows whether they are stored or not.
inline int RowsWithoutRecord(const CGrid& grid)
{
    int nRows = 0;
    for (int r = 1; r < grid.GetRowCount(); ++r)
        nRows += grid.GetRowData(r) == 0 ? 1 : 0;
    return nRows;
}

// The grid as its window showed it before the keys: its rows, and those without a record id.
struct SGridBefore
{
    int nRows = 0;
    int nWithoutRecord = 0;
};

inline SGridBefore Before(const CGrid& grid)
{
    return {grid.GetRowCount(), RowsWithoutRecord(grid)};
}

// What the grid shows that its window cannot hold, one text each: a new-record row ("*", or a
// row more than before) where it holds none, a second record not stored yet where it holds them
// (a record list takes one new record at a time), a row less where its rows stay, an editable
// choice cell whose text its list does not offer (also in a new row, which shows what it will
// store). choicesOf gives a row's list where the window fills it when it opens (else the column's
// list counts).
inline std::vector<std::string> NotHeld(const CGrid& grid, const SGridBefore& before, const SGridHolds& holds,
                                        const std::function<CStringArray(int nRow, int nCol)>& choicesOf = {})
{
    std::vector<std::string> faults;
    if (!holds.bNewRows && grid.GetRowCount() > before.nRows)
        faults.push_back(std::to_string(grid.GetRowCount() - before.nRows) + " row(s) added");
    if (!holds.bRowsGo && grid.GetRowCount() < before.nRows)
        faults.push_back(std::to_string(before.nRows - grid.GetRowCount()) + " row(s) gone");
    if (const int nNew = RowsWithoutRecord(grid) - before.nWithoutRecord; holds.bNewRows && nNew > 1)
        faults.push_back(std::to_string(nNew) + " new rows");
    for (int r = 1; r < grid.GetRowCount(); ++r)
    {
        if (grid.GetCellText(r, 0) == "*")
        {
            if (!holds.bNewRows)
                faults.push_back("row " + std::to_string(r) + " is a new row");
            continue;
        }
        for (int c = 1; c < grid.GetColumnCount(); ++c)
        {
            // What the window wrote into a cell the user cannot change is the window's.
            if (!grid.GetColumns().HasChoicesAt(c) || !grid.IsCellEditable(r, c))
                continue;
            const CString text = grid.GetCellText(r, c);
            if (text.IsEmpty() && holds.bEmptyChoices)
                continue;
            CStringArray list;
            if (choicesOf)
                list.Copy(choicesOf(r, c));
            else if (const CStringArray* pList = grid.GetColumns().GetChoicesAt(c))
                list.Copy(*pList);
            bool bOffered = false;
            for (int i = 0; i < list.GetSize() && !bOffered; ++i)
                bOffered = list.GetAt(i) == text;
            if (!bOffered)
                faults.push_back("row " + std::to_string(r) + ", column " + std::to_string(c) + ": \"" + text.Str() +
                                 "\" is no choice");
        }
    }
    return faults;
}

} // namespace NTest
