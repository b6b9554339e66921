// The in-place editors of the grid: the edit box and the choice list.
#include "controls/grid_editors.h"

#include "controls/grid.h"
#include "platform/ui/line_edit.h"
#include "platform/ui/sysparams.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>

namespace
{
QString CharText(UINT nChar)
{
    const char32_t c = static_cast<char32_t>(nChar);
    return QString::fromUcs4(&c, 1);
}
} // namespace

// ---- CGridEditor

CGridEditor::CGridEditor(CGrid* pGrid, int nRow, int nCol, const CString& initial, bool bExitOnArrows)
    : m_pGrid(pGrid), m_nRow(nRow), m_nCol(nCol), m_strInitial(initial), m_bExitOnArrows(bExitOnArrows)
{
}

BOOL CGridEditor::CreateEditor(const CRect& rect, UINT nID)
{
    const CRect area(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
    if (!Create(nullptr, nullptr, 0, area, m_pGrid, nID))
        return FALSE;
    SetOwner(m_pGrid);
    // A window that goes with its parent's (a dialog closed under the edit) takes the editor
    // object along.
    QObject::connect(GetWidget(), &QObject::destroyed, GetWidget(), [this] {
        if (m_bDestroying)
            return;
        // The widget is on its way out already: it is let go, not deleted once more.
        m_bDestroying = true;
        Detach();
        PostNcDestroy();
    });
    return TRUE;
}

UINT CGridEditor::OnGetDlgCode()
{
    // Every key is the editor's: Tab, Enter and Escape end the edit instead of reaching the dialog.
    return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void CGridEditor::EndWithKey(UINT nKey)
{
    if (m_bEnded)
        return;
    m_nLastKey = nKey;
    // The focus change ends the edit; what the grid's owner does then (a question in a box of its
    // own) may close the editor, which then is gone.
    const QPointer<QWidget> widget = GetWidget();
    m_pGrid->SetFocus();
    // Without a focus change (a window that is not active) the edit ends here.
    if (widget)
        Finish();
}

void CGridEditor::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    Finish();
}

void CGridEditor::OnSysChar(UINT, UINT, UINT)
{
    // Dropped: no menu mnemonics while editing.
}

void CGridEditor::Finish()
{
    if (m_bEnded)
        return;
    m_bEnded = true;
    CGridEditEndRec rec;
    rec.hdr.hwndFrom = GetSafeHwnd();
    rec.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    rec.hdr.code = static_cast<UINT>(GRIDN_ENDEDIT);
    rec.item.row = m_nRow;
    rec.item.col = m_nCol;
    rec.item.mask = GVIF_TEXT | GVIF_PARAM;
    rec.item.text = CurrentText();
    rec.item.state = rec.item.text == m_strInitial ? 0 : 1;
    rec.item.userValue = static_cast<int>(m_nLastKey);

    PostMessage(WM_CLOSE);
    CGrid* grid = m_pGrid;
    const UINT key = m_nLastKey;
    const QPointer<QWidget> widget = GetWidget();
    // The owner may ask a question in a box of its own, whose loop closes the editor: from here
    // on the editor may be gone.
    grid->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&rec));
    // Out of sight at once; the window goes when its close arrives.
    if (widget && !widget->hasFocus())
        widget->hide();
    // Enter moves on like Tab.
    if (key == VK_TAB || key == VK_RETURN)
        grid->PostMessage(WM_KEYDOWN, VK_TAB, 0);
}

void CGridEditor::OnClose()
{
    const QPointer<QWidget> widget = GetWidget();
    if (!m_bEnded)
    {
        // Closed while it still has the focus (a choice made): the grid takes the focus.
        if (widget && widget->hasFocus())
            m_pGrid->SetFocus();
        if (widget)
            Finish();
    }
    // The end of the edit may have closed the editor already.
    if (widget)
        DestroyWindow();
}

void CGridEditor::OnDestroy()
{
    m_bDestroying = true;
    CWnd::OnDestroy();
}

void CGridEditor::PostNcDestroy()
{
    m_pGrid->EditorGone(this);
    delete this;
}

// ---- CGridEditBox

CGridEditBox::CGridEditBox(CGrid* pGrid, int nRow, int nCol, const CString& text, UINT nFirstKey)
    : CGridEditor(pGrid, nRow, nCol, text, nFirstKey != 1), m_nFirstKey(nFirstKey)
{
}

QWidget* CGridEditBox::CreateWidget(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    NPlat::KeepOneLine(edit);
    return edit;
}

QLineEdit* CGridEditBox::Edit() const
{
    return static_cast<QLineEdit*>(GetWidget());
}

BOOL CGridEditBox::Open(const CRect& rect, DWORD dwStyle, UINT nID, int nMaxLength)
{
    if (!CreateEditor(rect, nID))
        return FALSE;
    QLineEdit* edit = Edit();
    edit->setFont(NPlat::ToQFont(m_pGrid->GetGridFont()));
    edit->setAlignment((dwStyle & GRID_EDIT_RIGHT)    ? Qt::AlignRight | Qt::AlignVCenter
                       : (dwStyle & GRID_EDIT_CENTER) ? Qt::AlignHCenter | Qt::AlignVCenter
                                                      : Qt::AlignLeft | Qt::AlignVCenter);
    if (nMaxLength > 0)
        edit->setMaxLength(nMaxLength);
    edit->setText(QString::fromUtf8(m_strInitial.GetString()));
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this] { Widen(); });
    SetFocus();

    switch (m_nFirstKey)
    {
    case 1:
    case VK_RETURN:
        edit->end(false);
        break;
    case VK_BACK:
        edit->end(false);
        edit->backspace();
        break;
    default:
        edit->selectAll();
        // A typed character replaces the text (also a blank or "("); control characters and a
        // navigation key moving on type nothing.
        if (m_nFirstKey >= 0x20 && !(m_nFirstKey & CGrid::GRID_KEY_MOVED_ON))
            edit->insert(CharText(m_nFirstKey));
        break;
    }
    return TRUE;
}

CString CGridEditBox::CurrentText() const
{
    return GetWidget() ? CString(Edit()->text().toStdString()) : m_strInitial;
}

void CGridEditBox::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    switch (nChar)
    {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if (m_bExitOnArrows || GetKeyState(VK_CONTROL) < 0)
            EndWithKey(nChar);
        else
            CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    case VK_TAB:
    case VK_RETURN:
        EndWithKey(nChar);
        return;
    case VK_ESCAPE:
        Edit()->setText(QString::fromUtf8(m_strInitial.GetString()));
        EndWithKey(nChar);
        return;
    default:
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
}

void CGridEditBox::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_TAB || nChar == VK_RETURN || nChar == VK_ESCAPE)
        EndWithKey(nChar);
    else
        CWnd::OnKeyUp(nChar, nRepCnt, nFlags);
}

void CGridEditBox::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == '\t' || nChar == '\r')
        return;
    CWnd::OnChar(nChar, nRepCnt, nFlags);
}

void CGridEditBox::Widen()
{
    QLineEdit* edit = Edit();
    if (!edit || !m_pGrid->GetWidget())
        return;
    const int frame = 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    const int needed = QFontMetrics(edit->font()).horizontalAdvance(edit->text()) + 5 + frame + 4;
    if (needed <= edit->width())
        return;
    CRect client;
    m_pGrid->GetClientRect(&client);
    const int width = std::min(needed, static_cast<int>(client.right) - edit->x());
    if (width > edit->width())
        edit->resize(width, edit->height());
}

// ---- CGridChoiceList

CGridChoiceList::CGridChoiceList(CGrid* pGrid, int nRow, int nCol, const CString& text)
    : CGridEditor(pGrid, nRow, nCol, text, true)
{
}

QWidget* CGridChoiceList::CreateWidget(QWidget* parent)
{
    return new QComboBox(parent);
}

QComboBox* CGridChoiceList::Combo() const
{
    return static_cast<QComboBox*>(GetWidget());
}

BOOL CGridChoiceList::Open(const CRect& rect, DWORD, UINT nID, const CStringArray* pChoices, UINT nFirstKey)
{
    // The list is as wide as its widest entry with a scroll bar and two blanks.
    CDC* dc = m_pGrid->MeasureDC();
    CFont font;
    font.CreateFontIndirect(&m_pGrid->GetGridFont());
    CFont* old = dc->SelectObject(&font);
    int widest = 0;
    if (pChoices)
        for (int i = 0; i < pChoices->GetSize(); ++i)
            widest = std::max<int>(widest, dc->GetTextExtent(pChoices->GetAt(i)).cx);
    const int width = widest + GetSystemMetrics(SM_CXVSCROLL) + 2 * dc->GetTextExtent(" ").cx;
    dc->SelectObject(old);

    CRect area = rect;
    if (area.Width() < width)
        area.right = area.left + width;
    if (!CreateEditor(area, nID))
        return FALSE;
    QComboBox* combo = Combo();
    combo->setFont(NPlat::ToQFont(m_pGrid->GetGridFont()));
    combo->setMaxVisibleItems(m_nListRows);
    combo->view()->setMinimumWidth(width);
    if (pChoices)
        for (int i = 0; i < pChoices->GetSize(); ++i)
            combo->addItem(QString::fromUtf8(pChoices->GetAt(i).GetString()));

    const QString cell = QString::fromUtf8(m_strInitial.GetString());
    // An empty cell chooses nothing: leaving the list then leaves the cell empty.
    int found = -1;
    for (int i = 0; i < combo->count() && found < 0 && !cell.isEmpty(); ++i)
        if (combo->itemText(i).startsWith(cell, Qt::CaseInsensitive))
            found = i;
    combo->setCurrentIndex(found);
    if (found < 0)
        combo->setPlaceholderText(cell);
    QObject::connect(combo, &QComboBox::activated, combo, [this](int index) { OnSelChange(index); });
    SetFocus();

    // A printable first key chooses the first entry that begins with it.
    if (nFirstKey >= 0x20 && !(nFirstKey & CGrid::GRID_KEY_MOVED_ON))
    {
        const QString typed = CharText(nFirstKey);
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemText(i).startsWith(typed, Qt::CaseInsensitive))
            {
                if (i != combo->currentIndex())
                {
                    combo->setCurrentIndex(i);
                    OnSelChange(i);
                }
                break;
            }
    }
    return TRUE;
}

CString CGridChoiceList::CurrentText() const
{
    if (!GetWidget())
        return m_strInitial;
    const QComboBox* combo = Combo();
    return combo->currentIndex() < 0 ? m_strInitial : CString(combo->currentText().toStdString());
}

void CGridChoiceList::OnSelChange(int nIndex)
{
    if (IsEnded() || nIndex < 0)
        return;
    m_pGrid->SetCellText(m_nRow, m_nCol, CString(Combo()->itemText(nIndex).toStdString()), 0);
    PostMessage(WM_CLOSE);
}

void CGridChoiceList::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    switch (nChar)
    {
    case VK_TAB:
    case VK_LEFT:
    case VK_RIGHT:
        EndWithKey(nChar);
        return;
    default:
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
}

void CGridChoiceList::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    switch (nChar)
    {
    case VK_ESCAPE:
        Combo()->setCurrentIndex(-1);
        Combo()->setPlaceholderText(QString::fromUtf8(m_strInitial.GetString()));
        EndWithKey(nChar);
        return;
    case VK_TAB:
    case VK_RETURN:
        EndWithKey(nChar);
        return;
    default:
        CWnd::OnKeyUp(nChar, nRepCnt, nFlags);
        return;
    }
}

void CGridChoiceList::OnKillFocus(CWnd* pNewWnd)
{
    // The dropped list takes the focus for a while; the edit goes on.
    if (QApplication::activePopupWidget() || (GetWidget() && GetWidget()->hasFocus()))
    {
        CWnd::OnKillFocus(pNewWnd);
        return;
    }
    CGridEditor::OnKillFocus(pNewWnd);
}
