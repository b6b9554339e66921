// The grid's in-place editors: an edit box, or a drop-down choice list for columns with
// choices, laid over a cell. An editor takes the keyboard focus; when it loses it, it sends the
// grid its end record (WM_NOTIFY, id 8, code -106) and closes itself; it deletes itself when
// its window is gone.
#pragma once

#include "controls/grid_types.h"
#include "platform/ui/wnd.h"

class CGrid;
class QComboBox;
class QLineEdit;

// The control id of the in-place editors.
inline constexpr UINT GRID_EDITOR_ID = 8;

// Alignment bits of the editor style (as the edit control's).
inline constexpr DWORD GRID_EDIT_CENTER = 0x1;
inline constexpr DWORD GRID_EDIT_RIGHT = 0x2;

// The record an editor sends the grid when it ends: row, column, state 1 when the text
// changed, the final text and, as user value, the key that ended the edit (0, Tab, Enter,
// Escape or a navigation key).
struct CGridEditEndRec
{
    NMHDR hdr;
    CGridItemRec item;
};

class CGridEditor : public CWnd
{
  public:
    CGridEditor(CGrid* pGrid, int nRow, int nCol, const CString& initial, bool bExitOnArrows);
    // Makes the editor's window over the rectangle (grid client coordinates).
    BOOL CreateEditor(const CRect& rect, UINT nID);
    bool IsEnded() const
    {
        return m_bEnded;
    }

  protected:
    // The text the editor holds now.
    virtual CString CurrentText() const = 0;
    // Ends the edit with the key: the grid takes the keyboard focus, which ends the edit.
    void EndWithKey(UINT nKey);
    // Sends the end record once and closes; Tab and Enter move on in the grid as Tab.
    void Finish();

    UINT OnGetDlgCode() override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnClose() override;
    void OnDestroy() override;
    void PostNcDestroy() override;

    CGrid* m_pGrid;
    int m_nRow;
    int m_nCol;
    CString m_strInitial;
    UINT m_nLastKey = 0;
    bool m_bExitOnArrows;

  private:
    bool m_bEnded = false;
    bool m_bDestroying = false;
};

class CGridEditBox : public CGridEditor
{
  public:
    CGridEditBox(CGrid* pGrid, int nRow, int nCol, const CString& text, UINT nFirstKey);
    // The box over the cell with the grid's font, the text, the limit (0: none), then the first key.
    BOOL Open(const CRect& rect, DWORD dwStyle, UINT nID, int nMaxLength);

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    CString CurrentText() const override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;

  private:
    QLineEdit* Edit() const;
    // Widens the box when its text no longer fits, up to the grid's right edge.
    void Widen();

    UINT m_nFirstKey;
};

class CGridChoiceList : public CGridEditor
{
  public:
    CGridChoiceList(CGrid* pGrid, int nRow, int nCol, const CString& text);
    // The list over the cell with the choices in their order; the entry that begins with the
    // cell text is selected; then the first key is typed into it.
    BOOL Open(const CRect& rect, DWORD dwStyle, UINT nID, const CStringArray* pChoices, UINT nFirstKey);

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    CString CurrentText() const override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKillFocus(CWnd* pNewWnd) override;

  private:
    QComboBox* Combo() const;
    // A new entry was chosen: it goes into the cell at once and the list closes.
    void OnSelChange(int nIndex);

    int m_nListRows = 4;
};
