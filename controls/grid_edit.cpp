// CGrid: in-place editing of cells through an edit box or a choice list.
#include "controls/grid.h"
#include "controls/grid_editors.h"

void CGrid::BeginCellEdit(int nRow, int nCol, UINT nFirstKey)
{
    // Scrolled into view first, since the visibility and rectangle checks below would otherwise
    // refuse a cell that is off screen.
    EnsureCellVisible(nRow, nCol);
    CRect rect;
    if (!IsValid(nRow, nCol) || !IsCellEditable(nRow, nCol) || !IsCellVisible(nRow, nCol) ||
        !GetCellRect(nRow, nCol, &rect) || !GetWidget())
        return;

    // Cleared here so that the flag records only the changes made during this edit.
    m_bWasEdited = false;
    SendNotify(nRow, nCol, GRIDN_BEGINEDIT);
    // The owner may have changed the grid on -105.
    if (!IsValid(nRow, nCol) || !GetCellRect(nRow, nCol, &rect))
        return;

    int extra = 0;
    const CString text = GetCellText(nRow, nCol, &extra);
    // Text and extra value are saved so that Escape in EndEdit can restore them, even after a
    // choice list has written a selection into the cell.
    m_editCell = CGridCellPos(nRow, nCol);
    m_strEditText = text;
    m_nEditExtra = extra;
    const UINT format = GetCellFormat(nRow, nCol);
    // Right alignment wins when the format has both flags, so DT_RIGHT|DT_CENTER opens a
    // right-aligned box.
    const DWORD style = (format & DT_RIGHT) ? GRID_EDIT_RIGHT : (format & DT_CENTER) ? GRID_EDIT_CENTER : 0;

    const CGridColumnDesc* desc = m_columns.GetAt(nCol);
    if (desc && desc->HasChoices())
    {
        CStringArray* choices = desc->m_pChoices.get();
        // The owner may fill the column's list before the choice list copies its entries.
        SendNotify(nRow, nCol, GRIDN_FILLCHOICES, choices);
        OpenChoiceList(rect, style, GRID_EDITOR_ID, nRow, nCol, choices, text, nFirstKey);
    }
    else
        OpenEditBox(rect, style, GRID_EDITOR_ID, nRow, nCol, text, desc ? desc->m_nMaxEdit : 0, nFirstKey);
}

void CGrid::OpenEditBox(const CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nCol, const CString& text,
                        int nMaxLength, UINT nFirstKey)
{
    auto* box = new CGridEditBox(this, nRow, nCol, text, nFirstKey);
    m_pEditor = box;
    // m_pEditor is the current editor, while m_editors holds every live editor until EditorGone
    // removes it, because a closing editor waits for its posted close and may still exist while a
    // newer one opens.
    m_editors.insert(box);
    // A box that could not be made has deleted itself.
    box->Open(rect, dwStyle, nID, nMaxLength);
}

void CGrid::OpenChoiceList(const CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nCol, const CStringArray* pChoices,
                           const CString& text, UINT nFirstKey)
{
    auto* list = new CGridChoiceList(this, nRow, nCol, text);
    m_pEditor = list;
    m_editors.insert(list);
    list->Open(rect, dwStyle, nID, pChoices, nFirstKey);
}

void CGrid::StoreEditedText(int nRow, int nCol, const CString& text, int nExtra)
{
    SetCellText(nRow, nCol, text, nExtra);
}

void CGrid::EditorGone(CGridEditor* pEditor)
{
    m_editors.erase(pEditor);
    // Cleared only when it still names this editor, so an older editor going away does not drop a
    // newer one.
    if (m_pEditor == pEditor)
        m_pEditor = nullptr;
}

bool CGrid::IsEditing() const
{
    return m_pEditor && !m_pEditor->IsEnded();
}

BOOL CGrid::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // Only the end notice from the editor child is handled here; every other notice goes to the
    // base class.
    if (hdr && hdr->idFrom == GRID_EDITOR_ID && static_cast<int>(hdr->code) == GRIDN_ENDEDIT)
    {
        if (GetWidget())
            EndEdit(reinterpret_cast<const CGridEditEndRec*>(lParam)->item);
        if (pResult)
            *pResult = 0;
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

void CGrid::EndEdit(const CGridItemRec& item)
{
    const int row = item.row, col = item.col;
    const UINT key = static_cast<UINT>(item.userValue);
    const bool sameCell = m_editCell == CGridCellPos(row, col);
    if (key == VK_ESCAPE)
    {
        // Escape leaves the cell as it was, also what a choice list wrote into it.
        if (sameCell)
            if (CGridCellRec* cell = GetCellRec(row, col))
            {
                cell->text = m_strEditText;
                cell->extra = m_nEditExtra;
            }
    }
    else if (item.state == 1 && IsValid(row, col))
    {
        SendNotify(row, col, GRIDN_CELLCHANGED);
        m_bWasEdited = true;
        StoreEditedText(row, col, item.text, 0);
    }
    if (sameCell)
        m_editCell = CGridCellPos();

    CRect rect;
    if (GetCellRect(row, col, &rect))
    {
        const CRect area(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
        InvalidateRect(&area);
    }
    // A navigation key moves on and edits the next cell with its text selected.
    if (key >= VK_PRIOR && key <= VK_DOWN)
    {
        // The grid handles the key as navigation first, so m_focus is already the next cell when
        // the new edit begins.
        SendMessage(WM_KEYDOWN, key, 0);
        if (IsValid(m_focus))
            BeginCellEdit(m_focus.row, m_focus.col, key | GRID_KEY_MOVED_ON);
    }
    // The owner hears of the end last, after a navigation key may already have opened the next
    // cell's editor.
    SendNotify(row, col, GRIDN_ENDEDIT);
}
