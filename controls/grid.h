// CGrid: the list and editor control: a table of text cells with fixed heading rows and
// columns, painted by the grid itself and scrolled by pixels; columns are addressed by the
// application's GUI-ID, every row carries a record id and a read-only flag, and the owner
// learns what happens through WM_NOTIFY with a CGridNotifyRec.
//
// The class is split over several files: grid.cpp (window, font, colours), grid_cells.cpp
// (cell store and table size), grid_layout.cpp (sizes, fitting, geometry, scroll bars),
// grid_paint.cpp (painting), grid_rows.cpp (column layer, rows, notifications), grid_focus.cpp
// (focus cell, selected cells, heading clicks, sorting), grid_keys.cpp (keyboard),
// grid_mouse.cpp (mouse and resizing), grid_scroll.cpp (scrolling and the wheel), grid_edit.cpp
// (in-place editing; the editors are in grid_editors.h), grid_clipboard.cpp (clipboard and the
// title tip, grid_tip.h) and grid_print.cpp (the grid's own printout).
#pragma once

#include "controls/grid_columns.h"
#include "controls/grid_tip.h"
#include "controls/grid_types.h"
#include "framework/str.h"
#include "framework/values.h"
#include "platform/gdi/dc.h"
#include "platform/ui/wnd.h"

#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

class CDataExchange;
class CGridEditor;
class COleDataObject;
class COleDataSource;
class CPrintInfo;

class CGrid : public CWnd
{
  public:
    CGrid(int nRows = 0, int nCols = 0, int nFixedRows = 0, int nFixedCols = 0);
    ~CGrid() override;

    // Creates the grid's child window.
    BOOL Create(const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwStyle = 0);
    // The measure used for fitting and row heights; null restores the font metrics.
    void SetTextMeasure(const CTextMeasure* pMeasure);

    // Table size
    int GetRowCount() const
    {
        return m_nRows;
    }
    int GetColumnCount() const
    {
        return m_nCols;
    }
    int GetFixedRowCount() const
    {
        return m_nFixedRows;
    }
    int GetFixedColumnCount() const
    {
        return m_nFixedCols;
    }
    BOOL SetRowCount(int nRows);
    BOOL SetColumnCount(int nCols);
    BOOL SetFixedRowCount(int nFixedRows);
    BOOL SetFixedColumnCount(int nFixedCols);

    // Sizes in pixels; -1 for an index outside the table
    int GetRowHeight(int nRow) const;
    int GetColumnWidth(int nCol) const;
    BOOL SetRowHeight(int nRow, int nHeight);
    BOOL SetColumnWidth(int nCol, int nWidth);
    int GetAllColumnsWidth() const;
    int GetAllRowsHeight() const;
    int GetFixedRowsHeight() const;
    int GetFixedColumnsWidth() const;
    int GetDefaultRowHeight() const
    {
        return m_nDefRowHeight;
    }
    int GetDefaultColumnWidth() const
    {
        return m_nDefColWidth;
    }
    int GetMargin() const
    {
        return m_nMargin;
    }
    // The width the column's heading and its widest text need. Kept until a text, a font or a
    // row of the column changes, so that layouts measure nothing new.
    int TextWidth(int nCol);
    BOOL FitColumnToText(int nCol);
    BOOL FitRowToText(int nRow);
    void FitAllColumnsToText();
    // Every data column but the last fitted to its texts; the last one takes the room left.
    void FitColumnsToText();
    // The columns fill the window: the columns of width 0 share the room left; when none has
    // width 0, the columns that shared it the last time, or every data column once a width was
    // set with SetColumnWidth. No column is made narrower than its heading and widest text; what
    // is still too wide for the window scrolls sideways. When the window's width changes later,
    // the same columns share its room again.
    void StretchColumnsToWindow();
    // The grid asks its window's layout for the width that shows each column as wide as its
    // heading and its widest text (the frame and a vertical bar left room for): the window opens as
    // wide as its columns need, as far as its screen allows, and may still be made smaller.
    void AskForColumnsWidth();
    // The grid is never made narrower than its headings need; wider texts scroll sideways.
    void KeepHeadingsInView();

    // Cells
    // The cell's record, made when the cell has none yet; null outside the table.
    CGridCellRec* GetCellRec(int nRow, int nCol) const;
    virtual CString GetCellText(int nRow, int nCol, int* pExtra = nullptr) const;
    UINT GetCellState(int nRow, int nCol) const;
    BOOL SetCellState(int nRow, int nCol, UINT nState);
    UINT GetCellFormat(int nRow, int nCol) const;
    BOOL SetCellBackColor(int nRow, int nCol, COLORREF color);
    BOOL SetCellTextColor(int nRow, int nCol, COLORREF color);
    BOOL GetCellFont(int nRow, int nCol, LOGFONT* pFont) const;
    BOOL SetCellFont(int nRow, int nCol, const LOGFONT& font);
    BOOL GetItem(CGridItemRec* pItem) const;
    BOOL SetItem(const CGridItemRec* pItem);
    BOOL IsValid(int nRow, int nCol) const
    {
        return nRow >= 0 && nRow < m_nRows && nCol >= 0 && nCol < m_nCols ? TRUE : FALSE;
    }
    BOOL IsValid(const CGridCellPos& cell) const
    {
        return IsValid(cell.row, cell.col);
    }
    BOOL IsValid(const CGridCellRange& range) const;

    // Painting
    void SetGridLines(int nMode);
    int GetGridLines() const
    {
        return m_nGridLines;
    }
    void SetRedraw(BOOL bAllow, BOOL bResetScrollBars = FALSE);
    BOOL RedrawCell(int nRow, int nCol, CDC* pDC = nullptr);
    virtual void PaintGrid(CDC* pDC);
    virtual bool PaintHeadingCell(CDC* pDC, int nRow, int nCol, CRect rect, bool bErase);
    virtual bool PaintDataCell(CDC* pDC, int nRow, int nCol, CRect rect, bool bErase);
    virtual CSize MeasureCell(int nRow, int nCol, CDC* pDC);
    const LOGFONT& GetGridFont() const
    {
        return m_logFont;
    }

    // Geometry in client coordinates
    CGridCellPos GetTopLeftDataCell() const;
    CGridCellRange GetVisibleDataRange(bool bFullyVisible = false) const;
    CGridCellPos GetCellFromPoint(CPoint point, bool bAllowFixed = true) const;
    bool GetCellOrigin(int nRow, int nCol, CPoint* pOrigin) const;
    // Right and bottom are the last pixel inside the cell.
    bool GetCellRect(int nRow, int nCol, CRect* pRect) const;
    bool IsCellVisible(int nRow, int nCol) const;
    void UpdateScrollBars();

    // Column layer
    // Builds the grid anew: the row-heading column, then the descriptors up to the first null;
    // the grid takes every descriptor.
    BOOL SetupColumns(UINT nFlags, std::initializer_list<CGridColumnDesc*> columns);
    void AddColumn(int nGuiId, const char* title, int nMaxEdit, int nWidth, UINT nFlags,
                   CStringArray* pChoices = nullptr);
    void ApplyColumnDesc(const CGridColumnDesc* pDesc, int nCol);
    const CGridColumnSet& GetColumns() const
    {
        return m_columns;
    }

    // Cells by GUI-ID; a GUI-ID the grid does not hold does nothing or answers the empty value
    void SetCellTextById(int nRow, int nGuiId, const CString& text, int nExtra = 0);
    void SetCellStrById(int nRow, int nGuiId, const NLib::CStr& text, int nExtra = 0);
    void SetCellNumberById(int nRow, int nGuiId, int nValue, BOOL bBlankForZero = FALSE, int nWidth = 0);
    void SetCellYesNoById(int nRow, int nGuiId, BOOL bYes);
    void SetRowHeadingText(int nRow, const CString& text);
    CString GetCellTextById(int nRow, int nGuiId, int* pExtra = nullptr) const;
    int GetCellIntById(int nRow, int nGuiId) const;
    BOOL GetCellYesById(int nRow, int nGuiId) const;
    BOOL RedrawCellById(int nRow, int nGuiId, CDC* pDC = nullptr);

    BOOL SetCellText(int nRow, int nCol, const CString& text, int nExtra = 0);
    void SetCellReadOnly(int nRow, int nCol);
    BOOL IsCellReadOnly(int nRow, int nCol) const;
    BOOL IsReadOnly() const
    {
        return m_bEditable.Get() ? FALSE : TRUE;
    }
    void SetReadOnly(BOOL bReadOnly)
    {
        m_bEditable.Set(bReadOnly ? FALSE : TRUE);
    }
    BOOL IsEditable() const
    {
        return m_bEditable.Get();
    }
    BOOL SetRowColors(int nRow, COLORREF textColor, COLORREF backColor);

    // Rows
    int InsertRow(const char* heading, int nBefore = -1);
    BOOL DeleteRow(int nRow);
    void DeleteFocusRow();
    BOOL DeleteNonFixedRows();
    BOOL SetRowData(int nRow, DWORD nData);
    DWORD GetRowData(int nRow) const;
    BOOL SetRowFlag(int nRow, BOOL bFlag);
    BOOL GetRowFlag(int nRow) const;
    // A row for a record not stored yet: in a grid that allows new rows one made by the keys or by
    // InsertRow without a heading (a window's "&Neu"), which stays one wherever it goes (a sort),
    // also when the window writes into it, until the window gives it a record id (SetRowData) or it
    // goes; in any grid a row still "*" without a record id. A row the window filled with data 0
    // (an entry it always shows, stored or not) is none. A grid that allows new rows holds at most
    // one: no key makes a second, and InsertRow without a heading answers the one there is.
    bool IsNewRecordRow(int nRow) const;
    // The new-record row; -1 while there is none.
    int FindNewRecordRow() const;
    int GetFocusRow() const;
    DWORD GetFocusRowData() const;
    BOOL IsValidRow(int nRow) const
    {
        return nRow >= 0 && nRow < m_nRows ? TRUE : FALSE;
    }
    // The first data row holding the record id; -1 when none does (0, no record, is never found).
    int FindRowByData(DWORD nData) const;

    // The owner's record row: the row whose record the owner shows and edits, a stored record
    // (its id in the row data) or a new one not stored yet (row data 0); 0 while there is none.
    // The grid keeps it on its record wherever the rows go: a sort moves it with the row, an
    // insertion or deletion above it shifts it, the deletion of the row itself (also by a smaller
    // row count) ends it (0). It is apart from the focus, which may leave the row and come back
    // to it: a row entered is the owner's record again when IsRecordRow says so. With the
    // row-leave query on, a key or a click that takes the focus into another row while no row has
    // the focus asks to leave the record row (GRIDN_ROWLEAVEQUERY for it).
    void SetRecordRow(int nRow);
    int GetRecordRow() const
    {
        return m_nRecordRow;
    }
    bool IsRecordRow(int nRow) const
    {
        return nRow > 0 && nRow == m_nRecordRow;
    }
    // The record id of the record row; 0 for a new record or without a record row.
    DWORD GetRecordRowData() const
    {
        return GetRowData(m_nRecordRow);
    }

    // What the window lets the user do to the grid's rows and cells beyond typing into a cell and
    // choosing in its list. Nothing is allowed until the window says so (Allow); every window
    // declares it for each of its grids, and a new SetupColumns keeps it.
    static constexpr UINT DELETE_KEY_KEEPS_ROW = 0;
    static constexpr UINT DELETE_KEY_REMOVES_ROW = 0xFFFFFFFF;
    struct CAllow
    {
        // Down on the last row and Tab on its last cell append a "*" row (a record not stored
        // yet), also in an empty list, once the row left lets the focus go; Ctrl+Insert inserts
        // one before the focus row (not while the row leave is asked). Only while the grid holds
        // no record not stored yet (IsNewRecordRow).
        bool bNewRows = false;
        // The Delete key on a row heading, or in row mode on a read-only cell: DELETE_KEY_KEEPS_ROW
        // keeps the row; the id of the window's own delete command sends that command as its
        // button does (nothing while the button is disabled); DELETE_KEY_REMOVES_ROW removes the
        // row after asking the owner (GRIDN_ROWDELETING).
        UINT nDeleteKey = DELETE_KEY_KEEPS_ROW;
        // Delete and Ctrl+X empty a choice cell. Without it a choice cell holds only what its list
        // offers: the keys leave it alone. A paste never writes into a choice cell.
        bool bEmptyChoices = false;
        // Ctrl+click, Shift+click, Shift with a key and Ctrl+A select several rows. Without it one
        // row is selected, the one they reach, for a window that acts on one row: what it shows
        // selected is what it takes.
        bool bSeveralRows = false;
    };
    void Allow(const CAllow& allow)
    {
        m_allow = allow;
    }
    const CAllow& GetAllowed() const
    {
        return m_allow;
    }

    // Editing state
    BOOL WasEdited() const
    {
        return m_bWasEdited ? TRUE : FALSE;
    }
    BOOL AsksRowLeave() const
    {
        return m_bRowLeaveQuery.Get();
    }
    BOOL QueryRowLeave(int nRow);
    BOOL IsCellEditable(int nRow, int nCol) const;

    // Sends WM_NOTIFY to the owner; 0 without a window or an owner.
    LRESULT SendNotify(int nRow, int nCol, int nCode, void* pData = nullptr);

    // Focus cell and selected cells
    CGridCellPos SetFocusCellPos(CGridCellPos cell);
    CGridCellPos SetFocusCell(int nRow, int nCol)
    {
        return SetFocusCellPos(CGridCellPos(nRow, nCol));
    }
    CGridCellPos GoToCell(int nRow, int nCol)
    {
        return SetFocusCell(nRow, nCol);
    }
    CGridCellPos GetFocusCell() const
    {
        return m_focus;
    }
    int GetFocusRowIndex() const
    {
        return m_focus.row;
    }
    void SetFocusCellQuiet(int nRow, int nCol)
    {
        m_focus = CGridCellPos(nRow, nCol);
    }
    // Scrolls until the cell lies in the client area.
    void EnsureCellVisible(int nRow, int nCol);
    void ResetSelection();
    // Selects the cells of the range (every selected cell outside it is deselected unless
    // bKeep); nothing while selection is switched off or for a range outside the table.
    void SelectRange(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol, BOOL bPaintNow = TRUE, BOOL bKeep = FALSE);
    // The whole row, repainted later.
    void SelectRow(int nRow);
    void GetSelectedCells(std::set<CGridCellPos>& cells) const;
    CGridCellRange GetSelectionBounds() const;
    // The data rows shown selected (a selected cell in them; hidden rows, of height 0, left out),
    // top to bottom as the user sees them. Never a range from the first to the last: rows left
    // out by Ctrl+click or moved apart by a sort are not among them.
    std::vector<int> GetSelectedRows() const;
    // The record ids (row data) of those rows, in the same order: what a command on several rows
    // acts on, as they stay valid while it moves rows or fills the list anew.
    std::vector<DWORD> GetSelectedRowData() const;
    // The rows a command on one row (a double click) acts on: the rows shown selected when the
    // row is one of them, else the row alone; none for a row outside the data rows.
    std::vector<int> GetSelectedRowsWith(int nRow) const;
    // Every non-fixed cell.
    void SelectAllCells();
    // Ctrl+A.
    virtual void SelectAllCommand();
    void EnableSelection(BOOL bEnable);
    BOOL IsSelectionEnabled() const
    {
        return m_bSelectionEnabled.Get();
    }
    BOOL IsRowMode() const
    {
        return m_bRowMode.Get();
    }

    // Heading clicks: a row heading selects rows (the corner all); a column heading selects
    // columns or, in row mode with sorting on, sorts by the column (a second click the other way).
    virtual void OnRowHeadingClick(CGridCellPos cell);
    virtual void OnColumnHeadingClick(CGridCellPos cell);
    // Sorts the non-fixed rows by the column's text as the program compares names (the database
    // collation TVX_NOCASE: without regard to case, umlauts with their letters); rows keep their
    // record id, flag and height, and the focus, the selection and the record row stay on their
    // rows. A heading click that sorts leaves the focus where it is rather than resetting it: the
    // row shown selected stays the record the owner edits.
    BOOL SortByColumn(int nCol, BOOL bAscending);
    // The rows from first to last (-1: the last row); FALSE for a column outside the table or
    // fewer than two rows.
    BOOL SortRange(int nCol, BOOL bAscending, int nFirstRow, int nLastRow = -1);
    int GetSortColumn() const
    {
        return m_nSortColumn;
    }
    // Whether a heading click in row mode sorts (GRIDF_SELECTSORT sets it).
    BOOL GetSortOnHeadingClick() const
    {
        return m_bSortOnHeadingClick.Get();
    }
    void SetSortOnHeadingClick(BOOL bSort)
    {
        m_bSortOnHeadingClick.Set(bSort);
    }
    BOOL IsSortAscending() const
    {
        return m_bSortAscending ? TRUE : FALSE;
    }

    // In-place editing. The first key tells how the edit started: 1 the mouse, 13 Enter,
    // 8 Backspace, a navigation key (33 to 40) with GRID_KEY_MOVED_ON when editing moves on
    // from the neighbouring cell, else the character typed (also one of the same code as a
    // navigation key, such as "(").
    static constexpr UINT GRID_KEY_MOVED_ON = 0x80000000;
    virtual void BeginCellEdit(int nRow, int nCol, UINT nFirstKey);
    virtual void StoreEditedText(int nRow, int nCol, const CString& text, int nExtra);
    // Whether an edit box or choice list is open over a cell.
    bool IsEditing() const;

    // Clipboard (plain text: cells split by tabs, rows by line feeds)
    virtual void ClearSelectedCells();
    // The selected cells' text, null when the selection is not one valid range.
    virtual std::unique_ptr<COleDataSource> CopySelectionToData();
    // The text's lines go into the rows from nRow down, their cells into the columns from nCol
    // on; in a list that asks before its focus leaves a row only the first line, and only into
    // the record edited (the owner stores one record at a time: a line pasted into another
    // record's row would show there without being stored).
    virtual BOOL PasteData(int nRow, int nCol, COleDataObject* pDataObject);
    virtual void CutToClipboard();
    virtual void CopyToClipboard();
    virtual void PasteFromClipboard();
    // What the Copy, Cut and Paste commands may do now.
    BOOL CanCopy() const;
    BOOL CanCut() const;
    BOOL CanPaste() const;

    // Printing: the print dialog and the whole job; FALSE when nothing was printed. A grid
    // without data rows asks nothing and says so in a box.
    BOOL Print();
    virtual void BeginPrintJob(CDC* pDC, CPrintInfo* pInfo);
    virtual void PrintPage(CDC* pDC, CPrintInfo* pInfo);
    virtual void EndPrintJob(CDC* pDC, CPrintInfo* pInfo);
    virtual void PrintHeadingRows(CDC* pDC, CPrintInfo* pInfo);
    virtual void PrintPageTitle(CDC* pDC, CPrintInfo* pInfo);
    virtual void PrintPageNumber(CDC* pDC, CPrintInfo* pInfo);

  protected:
    // The cell a new position of the table starts with.
    virtual CGridCellRec NewCell(int nRow, int nCol);
    virtual void FreeCell(CGridCellRec* pCell, int nRow, int nCol);
    virtual void OpenEditBox(const CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nCol, const CString& text,
                             int nMaxLength, UINT nFirstKey);
    virtual void OpenChoiceList(const CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nCol,
                                const CStringArray* pChoices, const CString& text, UINT nFirstKey);

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnSysColorChange() override;
    int OnCreate() override;
    void OnDestroy() override;
    QWidget* CreateWidget(QWidget* parent) override;

    UINT OnGetDlgCode() override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    void OnCaptureChanged(CWnd* pWnd) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;

  private:
    friend class CGridEditor;
    friend class CGridTipWnd;
    friend class CGridChoiceList;

    // Mouse modes
    enum EMouseMode
    {
        MOUSE_NONE = 0,
        MOUSE_SELECT_ALL = 1,
        MOUSE_SELECT_COLUMNS = 2,
        MOUSE_SELECT_ROWS = 3,
        MOUSE_SELECT_CELLS = 4,
        MOUSE_OVER_ROW_BORDER = 6,
        MOUSE_SIZING_ROW = 7,
        MOUSE_OVER_COLUMN_BORDER = 8,
        MOUSE_SIZING_COLUMN = 9,
        MOUSE_PREPARE_EDIT = 10,
    };

    // Selection by the mouse mode, from the selection start to the cell.
    void ApplySelectionMode(CGridCellPos cell);
    // Keys
    bool MoveByKey(UINT nChar, bool bShift, CGridCellPos& next, bool& bWrapped);
    // The first data row from nRow on in the direction nStep that has a height (rows of
    // height 0 are hidden), or -1.
    int ShownRowFrom(int nRow, int nStep) const;
    bool DeleteKey(CGridCellPos& next);
    // Whether the cell is a choice cell that may not be emptied: it holds only what its list
    // offers.
    bool KeepsChoice(int nCol) const
    {
        return !m_allow.bEmptyChoices && m_columns.HasChoicesAt(nCol);
    }
    // The rows a paste from nRow on may write: all rows below it; in a list that asks before its
    // focus leaves a row (it stores one record at a time) only the record edited, the record row
    // or without one the focus row, and nothing from any other row. -1 when none.
    int LastPasteRow(int nRow) const;
    // Where Ctrl+V pastes: the focus cell, without one the top-left data cell, in the record row
    // of a list that stores one record at a time.
    CGridCellPos PasteTarget() const;
    // Whether the keys may add a new-record row now.
    bool CanAddNewRecordRow() const;
    int AppendNewRecordRow();
    // The bits of a row's flags: the window's flag (GetRowFlag), the new-record row.
    static constexpr DWORD ROW_FLAG = 1;
    static constexpr DWORD ROW_NEW_RECORD = 2;
    // Mouse: the border under a point in the headings (MOUSE_OVER_... or MOUSE_NONE), and the
    // column or row a border drag sizes.
    int HoverMode(CPoint point) const;
    // Whether the mouse is at work (selecting, sizing, about to edit); a pointer that only rests
    // on a border is not, and leaves the keyboard alone.
    bool IsMouseBusy() const
    {
        return m_nMouseMode != MOUSE_NONE && m_nMouseMode != MOUSE_OVER_ROW_BORDER &&
               m_nMouseMode != MOUSE_OVER_COLUMN_BORDER;
    }
    int SizedColumn(CPoint point) const;
    int SizedRow(CPoint point) const;
    void SetHoverCursor();
    void MoveTrackLine(int nPos);
    // Scrolling (nBar SB_HORZ or SB_VERT): the position with the first row or column drawn at
    // it, one line step from such a state, and moving the cells to a position.
    struct SScrollState;
    const std::vector<int>& Sizes(int nBar) const;
    SScrollState ScrollState(int nBar) const;
    SScrollState ScrollStateAt(int nBar, int nPos) const;
    int LastScrollPos(int nBar) const;
    void StepLine(int nBar, SScrollState& s, bool bForward) const;
    // The pixels of data rows (columns) before the first one drawn at the area's start.
    int DrawnFrom(int nBar) const;
    CRect ScrollArea(int nBar) const;
    void BeforeScroll();
    // Scrolls the row (SB_VERT) or column (SB_HORZ) into view.
    void EnsureVisible(int nBar, int nIndex);
    // Whether the column is drawn from inside only because the bar is at its end.
    bool IsCutAtBarEnd(int nCol) const;
    void Scroll(int nBar, UINT nSBCode);
    void ScrollTo(int nBar, int nPos);
    // Editing
    void EditorGone(CGridEditor* pEditor);
    void EndEdit(const CGridItemRec& item);
    // Printing: the first row of each page.
    std::vector<int> PageStarts() const;
    CFont* PrintFont();
    // The print font in bold, made in the caller's font object, selected; the font before.
    CFont* SelectBoldPrintFont(CDC* pDC, CFont& bold);

    // The top-left data column, and the pixels of it scrolled out at the left (only a column
    // wider than the data area is shown from inside).
    int TopColumn(int* pScrolledIn) const;
    // Stretches the columns to the client width, sharing the room among m_stretchTargets.
    void Stretch();
    // The column shows a text too wide for it elided in the middle (GRIDCOL_ELIDE).
    bool Elides(int nCol) const;
    // The window's width whose client area, with a vertical bar, is as wide as the columns.
    int WindowWidthFor(int nColumnsWidth) const;
    void OnSetFont(CFont* pFont);
    void ReadSysColors();
    void RemoveAll();
    // Frees the cells of one row (they leave the selected-cells map) and removes the row.
    void EraseRow(int nRow);
    // The cell as it is, without making a record for it; null outside the table.
    const CGridCellRec* Cell(int nRow, int nCol) const
    {
        if (!IsValid(nRow, nCol))
            return nullptr;
        const SRow& row = m_rows[static_cast<std::size_t>(nRow)];
        return row.cells ? &row.cells[nCol] : &m_newRows[row.nNew][static_cast<std::size_t>(nCol)];
    }
    // The cell's record for a change; the row's records are made on its first change.
    CGridCellRec* StoredCell(int nRow, int nCol);
    // The row made by NewCell for every column, with the text of its heading cell when given:
    // true when it equals pLike (cells then stay unfilled), else false with the row in cells.
    bool NewRowCells(int nRow, const CString* pHeading, const std::vector<CGridCellRec>* pLike,
                     std::vector<CGridCellRec>& cells);
    // A row that keeps the given cells: shared with the rows made alike, or records of its own.
    struct SRow;
    SRow MakeRow(std::vector<CGridCellRec>& cells);
    // Room in the record blocks for one row's records, copied from cells (m_nCols of them); the
    // row's room given back.
    CGridCellRec* NewRecords(const CGridCellRec* cells);
    void FreeRecords(CGridCellRec* records);
    void MoveRowsUp(int nDeleted);
    CDC* MeasureDC();
    CSize MeasureText(const CString& text);
    // Fitting: the width a cell's text needs (a heading measured whole, a data cell as the sum
    // of its characters' widths in its font), the characters' widths of a font, and what makes
    // the widths kept for TextWidth stale (a column, -1 every column; the measure or the fonts).
    // The widths of the characters of one font (in bold for the row headings), each measured
    // when first met.
    struct SCharWidths
    {
        CGridCellFont cellFont;
        bool bBold = false;
        CFont font;
        int low[256]; // below 256 by code point, -1 until measured
        std::unordered_map<char32_t, int> high;
    };
    int CellTextWidth(int nRow, int nCol, const CGridCellRec& cell);
    SCharWidths& CharWidths(const CGridCellFont& cellFont, bool bBold);
    void ColumnTextsChanged(int nCol);
    void MeasureChanged();
    void RedrawHeadings(int nRow, int nCol, int nOldRow, int nOldCol);
    bool CanPaint() const
    {
        return m_bRedraw && GetWidget();
    }
    void InvalidateIfPainting();
    static std::uint64_t CellKey(int nRow, int nCol)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(nCol)) << 32) | static_cast<std::uint32_t>(nRow);
    }
    int ScrollPos(int nBar) const;
    int ScrollMax(int nBar) const
    {
        return nBar == SB_VERT ? m_nVScrollMax : m_nHScrollMax;
    }

    // Colours and options
    int m_nGridLines = 3;
    COLORREF m_crText = 0;
    COLORREF m_crTextBk = 0;
    COLORREF m_crGridBk = 0;
    COLORREF m_crFixedText = 0;
    COLORREF m_crFixedBk = 0;
    COLORREF m_crGridLine = 0x7F7F7F;
    COLORREF m_crSysText = 0, m_crSysWindow = 0, m_crSysFace = 0, m_crSysShadow = 0;
    NLib::CBool m_bEditable{1};
    NLib::CBool m_bRowMode{0};
    bool m_bRedraw = true;
    NLib::CBool m_bSelectionEnabled{1};
    NLib::CBool m_bSortOnHeadingClick{1};

    // Table
    int m_nRows = 0, m_nFixedRows = 0, m_nCols = 0, m_nFixedCols = 0;
    std::vector<int> m_rowHeights;
    std::vector<int> m_colWidths;
    int m_nMargin = 0;
    int m_nDefColWidth = 30;
    int m_nDefRowHeight = 14;
    int m_nVScrollMax = 0, m_nHScrollMax = 0;
    // The columns keep to the window's width: set by StretchColumnsToWindow, with the columns
    // that share the room and the client width they were stretched to.
    bool m_bStretched = false;
    std::vector<int> m_stretchTargets;
    int m_nStretchedWidth = 0;
    LOGFONT m_logFont;
    CGridCellFont m_cellFont; // the grid font as cells hold it
    CFont m_font;
    // The cell store. A row gets records for its cells when something is stored in one of them;
    // until then it reads the cells it was made with, which rows made alike share.
    struct SRow
    {
        CGridCellRec* cells = nullptr; // the row's m_nCols records, or none
        std::uint32_t nNew = 0;        // the row's cells in m_newRows while it has no records
    };
    std::vector<SRow> m_rows;
    std::vector<std::vector<CGridCellRec>> m_newRows;
    // The rows' records, in blocks with room for many rows each: a row's records stay where they
    // are until the row goes, and room given back is used again.
    std::vector<std::unique_ptr<std::byte[]>> m_recordBlocks;
    std::size_t m_nRowsInLastBlock = 0;
    std::vector<CGridCellRec*> m_freeRecords;

    CGridCellPos m_focus;
    int m_nRecordRow = 0;
    // The row a move of the focus leaves: the focus row, or while no row has the focus the record
    // row.
    int LeavingRow() const
    {
        return m_focus.row > 0 ? m_focus.row : m_nRecordRow;
    }
    std::map<std::uint64_t, CGridCellPos> m_selected;
    std::map<std::uint64_t, CGridCellPos> m_prevSelected;
    CGridCellPos m_selStart;
    int m_nSortColumn = -1;
    bool m_bSortAscending = true;
    bool m_bWantsTab = true;

    // Mouse
    int m_nMouseMode = MOUSE_NONE;
    CPoint m_ptButtonDown;
    CPoint m_ptLast;
    CGridCellPos m_cellButtonDown;
    int m_nSizedIndex = -1;
    // The tracking line of a border drag (x or y in client coordinates), -1 when none.
    int m_nTrackLine = -1;
    UINT_PTR m_nTimerId = 0;
    int m_nWheelLines = 3;
    // Wheel turns of less than one scroll step, kept for the next turn.
    int m_nWheelRest = 0;

    // The open editor and the cell as it was when the edit began.
    CGridEditor* m_pEditor = nullptr;
    // Every editor still alive (an ended one lives until its close arrives).
    std::set<CGridEditor*> m_editors;
    CGridCellPos m_editCell;
    CString m_strEditText;
    int m_nEditExtra = 0;

    CGridTipWnd m_titleTip;

    // Print job
    std::unique_ptr<CFont> m_pPrintFont;
    int m_nPrintCharW = 0, m_nPrintCharH = 0;
    int m_nPageWidth = 0, m_nPageHeight = 0;
    int m_nLogPageWidth = 0, m_nLogPageHeight = 0;
    int m_nPageRowsHeight = 0;

    bool m_bWasEdited = false;
    CAllow m_allow;
    std::vector<DWORD> m_rowData;
    std::vector<DWORD> m_rowFlags;
    NLib::CBool m_bRowLeaveQuery{0};
    CGridColumnSet m_columns;

    const CTextMeasure* m_pMeasure = nullptr;
    std::unique_ptr<CDC> m_measureDC;
    std::vector<std::unique_ptr<SCharWidths>> m_charWidths;
    // Per column the width TextWidth answered; -1 (or no entry) when it is to be measured.
    std::vector<int> m_colTextWidths;
};

// In a dialog's data exchange: the grid takes the place of the dialog's custom control with this
// id (position, size, id, tab order); nothing when the grid has its window already. A missing
// control or a failed creation throws CNotSupportedException.
void DDX_Grid(CDataExchange* pDX, int nIDC, CGrid& grid);
