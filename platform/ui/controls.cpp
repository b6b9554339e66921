/*
 * Gives the dialog control classes their operations by casting the window's bound widget to the
 * matching Qt widget and acting on it. A call on a window whose widget is missing or of another
 * kind does nothing, or returns 0 or the error value. CreateControl builds a child from a dialog
 * item description for controls made in code. Icon and bitmap resources are handed out as small
 * integer handles into a process-wide picture list, which CStatic resolves back when it shows
 * them. Most changes to entries, selection or position run under an NPlat::CQuietChange guard.
 */
#include "platform/ui/controls.h"

#include "platform/ui/dlgres.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBlock>

#include <map>
#include <tuple>
#include <vector>

namespace
{
template <class T> T* As(const CWnd* pWnd)
{
    // Null when the window has no widget or its widget is of another type; every caller checks for
    // that.
    return qobject_cast<T*>(pWnd->GetWidget());
}

QString Q(const char* text)
{
    // A null text becomes an empty string.
    return QString::fromUtf8(text ? text : "");
}

// The sorted position of a new text: after every entry that is not greater (case ignored).
int SortedIndex(const QStringList& texts, const QString& text)
{
    int i = 0;
    // A linear scan that stops at the first greater entry, so it gives the sorted place only when
    // the entries are already in order. Equal texts go after the existing ones: {"a","b","c"} with
    // "B" gives 2.
    while (i < texts.size() && QString::compare(texts[i], text, Qt::CaseInsensitive) <= 0)
        ++i;
    return i;
}

// The search of combo and list boxes: from after nStartAfter round to it, case ignored.
int Find(const QStringList& texts, int nStartAfter, const QString& text, bool exact)
{
    const int n = static_cast<int>(texts.size());
    // A start outside the list, such as -1, searches from 0. Otherwise the search starts after
    // nStartAfter and wraps round, so nStartAfter itself is checked last.
    const int start = nStartAfter >= 0 && nStartAfter < n ? nStartAfter + 1 : 0;
    // Example: {"Apple","banana","apricot"} with nStartAfter 0 and "ap" checks 1, then 2, and
    // returns 2. An empty list never enters the loop, so the modulo never divides by zero.
    for (int k = 0; k < n; ++k)
    {
        const int i = (start + k) % n;
        const bool match = exact ? QString::compare(texts[i], text, Qt::CaseInsensitive) == 0
                                 : texts[i].startsWith(text, Qt::CaseInsensitive);
        if (match)
            return i;
    }
    return -1;
}

QStringList Texts(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

QStringList Texts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}
} // namespace

namespace
{
// The pictures handed out as handles: handle n is entry n - 1.
std::vector<QPixmap>& Pictures()
{
    // Entries are never removed, so a handle keeps naming its picture for the life of the process.
    static std::vector<QPixmap> pictures;
    return pictures;
}

void* Handle(const std::tuple<int, int, int, int>& key, const QPixmap& picture)
{
    // Keys are (kind, id, cx, cy), with kind 0 for icons and 1 for bitmaps, so a repeated request
    // returns the handle it got the first time.
    static std::map<std::tuple<int, int, int, int>, std::size_t> handles;
    // A null picture is neither stored nor numbered, so a later call for the same key tries again.
    if (picture.isNull())
        return nullptr;
    // A new key gets the next number: the first picture is handle 1 and the second is handle 2. A
    // key already present keeps its number, and its picture is not stored again.
    auto [it, added] = handles.emplace(key, Pictures().size() + 1);
    if (added)
        Pictures().push_back(picture);
    return reinterpret_cast<void*>(it->second);
}

QPixmap PictureOf(const void* handle)
{
    const auto n = reinterpret_cast<std::size_t>(handle);
    // Handles outside 1..size, null included, give an empty pixmap, which clears a label.
    return n >= 1 && n <= Pictures().size() ? Pictures()[n - 1] : QPixmap();
}
} // namespace

namespace NPlat
{
HICON LoadIconRes(int nId, int cx, int cy)
{
    QPixmap icon = GetIcon(nId);
    // Scaled only when the size differs; keeping the aspect ratio can leave one side smaller than
    // asked.
    if (!icon.isNull() && (icon.width() != cx || icon.height() != cy))
        icon = icon.scaled(cx, cy, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return static_cast<HICON>(Handle({0, nId, cx, cy}, icon));
}

HBITMAP LoadBitmapRes(int nId)
{
    return static_cast<HBITMAP>(Handle({1, nId, 0, 0}, GetBitmap(nId)));
}
} // namespace NPlat

BOOL CWnd::CreateControl(const NDlg::CDlgItem& item, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // Fails when this window already has a widget or when there is no parent.
    if (GetWidget() || !pParentWnd)
        return FALSE;
    // Works on a copy so the caller's item is left as it was. Only WS_DISABLED is carried into the
    // item; WS_BORDER and WS_VISIBLE are applied to the made widget below.
    NDlg::CDlgItem control = item;
    control.id = static_cast<int>(nID);
    control.style |= dwStyle & WS_DISABLED;
    QWidget* widget = NDlg::MakeChild(control, pParentWnd);
    if (!widget)
        return FALSE;
    if (auto* frame = qobject_cast<QFrame*>(widget); frame && (dwStyle & WS_BORDER))
    {
        frame->setFrameShape(QFrame::Box);
        frame->setFrameShadow(QFrame::Plain);
    }
    const CRect r(rect);
    widget->setGeometry(r.left, r.top, r.Width(), r.Height());
    SetParentWnd(pParentWnd);
    SetDlgCtrlID(static_cast<int>(nID));
    BindWidget(widget, true, false);
    // The control stays hidden unless WS_VISIBLE is in the style.
    widget->setVisible((dwStyle & WS_VISIBLE) != 0);
    return TRUE;
}

BOOL CStatic::Create(const char* lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    const DWORD type = dwStyle & SS_TYPEMASK;
    // A picture static starts with no picture (0) and gets one later through SetIcon or SetBitmap.
    const NDlg::CDlgItem item = (type == SS_BITMAP || type == SS_ICON) ? NDlg::Picture(static_cast<int>(nID), 0)
                                                                       : NDlg::Static(static_cast<int>(nID), lpszText);
    if (!CreateControl(item, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    if (auto* label = qobject_cast<QLabel*>(GetWidget()))
        label->setAlignment((dwStyle & SS_CENTERIMAGE) || type == SS_ICON ? Qt::AlignCenter
                                                                          : Qt::AlignLeft | Qt::AlignVCenter);
    return TRUE;
}

HICON CStatic::SetIcon(HICON hIcon)
{
    const HICON previous = m_hIcon;
    m_hIcon = hIcon;
    // The icon and the bitmap are kept apart, but both show on the same label, so whichever of the
    // two was set last is what is seen.
    ShowPicture(hIcon);
    return previous;
}

HBITMAP CStatic::SetBitmap(HBITMAP hBitmap)
{
    const HBITMAP previous = m_hBitmap;
    m_hBitmap = hBitmap;
    ShowPicture(hBitmap);
    return previous;
}

void CStatic::ShowPicture(const void* handle)
{
    if (auto* label = As<QLabel>(this))
        label->setPixmap(PictureOf(handle));
}

BOOL CButton::Create(const char* lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // Only BS_AUTOCHECKBOX becomes a check box; any other type is passed to Push with its type
    // bits.
    const bool check = (dwStyle & BS_TYPEMASK) == BS_AUTOCHECKBOX;
    const NDlg::CDlgItem item = check ? NDlg::Check(static_cast<int>(nID), lpszCaption)
                                      : NDlg::Push(static_cast<int>(nID), lpszCaption, dwStyle & BS_TYPEMASK);
    return CreateControl(item, dwStyle, rect, pParentWnd, nID);
}

void CButton::SetCheck(int nCheck)
{
    if (auto* b = As<QAbstractButton>(this))
        b->setChecked(nCheck == 1);
}

int CButton::GetCheck() const
{
    auto* b = As<QAbstractButton>(this);
    return b && b->isChecked() ? 1 : 0;
}

void CEdit::SetLimitText(UINT nMax)
{
    if (auto* e = As<QLineEdit>(this))
        e->setMaxLength(nMax ? static_cast<int>(nMax) : 32767);
}

UINT CEdit::GetLimitText() const
{
    auto* e = As<QLineEdit>(this);
    // 0 for a multi-line edit or a window without a line edit.
    return e ? static_cast<UINT>(e->maxLength()) : 0;
}

void CEdit::SetSel(int nStart, int nEnd)
{
    if (auto* e = As<QLineEdit>(this))
    {
        if (nStart < 0)
            e->deselect();
        else
            e->setSelection(nStart, (nEnd < 0 ? static_cast<int>(e->text().size()) : nEnd) - nStart);
    }
    else if (auto* p = As<QPlainTextEdit>(this))
    {
        QTextCursor c = p->textCursor();
        const int end = static_cast<int>(p->toPlainText().size());
        // A negative start puts the cursor at the end with nothing selected. Both ends are clamped
        // into 0..length, so positions past the text land on its end.
        c.setPosition(std::clamp(nStart < 0 ? end : nStart, 0, end));
        if (nStart >= 0)
            c.setPosition(std::clamp(nEnd < 0 ? end : nEnd, 0, end), QTextCursor::KeepAnchor);
        p->setTextCursor(c);
    }
}

void CEdit::ReplaceSel(const char* text)
{
    const NPlat::CQuietChange quiet;
    if (auto* e = As<QLineEdit>(this))
        e->insert(Q(text));
    else if (auto* p = As<QPlainTextEdit>(this))
        p->insertPlainText(Q(text).replace("\r\n", "\n"));
}

BOOL CEdit::SetReadOnly(BOOL bReadOnly)
{
    if (auto* e = As<QLineEdit>(this))
        e->setReadOnly(bReadOnly);
    else if (auto* p = As<QPlainTextEdit>(this))
        p->setReadOnly(bReadOnly);
    else
        return FALSE;
    return TRUE;
}

int CEdit::GetLineCount() const
{
    if (auto* p = As<QPlainTextEdit>(this))
        return p->blockCount();
    // A single-line edit always counts one line; 0 when there is no widget.
    return GetWidget() ? 1 : 0;
}

void CEdit::LineScroll(int nLines)
{
    if (auto* p = As<QPlainTextEdit>(this))
        p->verticalScrollBar()->setValue(p->verticalScrollBar()->value() + nLines);
}

int CComboBox::AddString(const char* text)
{
    auto* b = As<QComboBox>(this);
    if (!b)
        return CB_ERR;
    // The "tvxSorted" property marks boxes whose entries are kept in order; other boxes append.
    const int i = b->property("tvxSorted").toBool() ? SortedIndex(Texts(b), Q(text)) : b->count();
    return InsertString(i, text);
}

int CComboBox::InsertString(int nIndex, const char* text)
{
    auto* b = As<QComboBox>(this);
    // An index past the end fails; -1 appends.
    if (!b || nIndex > b->count())
        return CB_ERR;
    const int i = nIndex < 0 ? b->count() : nIndex;
    const NPlat::CQuietChange quiet;
    // Adding to a list without a selection leaves it without one, as the control does.
    const int sel = b->currentIndex();
    b->insertItem(i, Q(text));
    if (sel < 0 && !b->isEditable())
        b->setCurrentIndex(-1);
    return i;
}

int CComboBox::DeleteString(int nIndex)
{
    auto* b = As<QComboBox>(this);
    if (!b || nIndex < 0 || nIndex >= b->count())
        return CB_ERR;
    const NPlat::CQuietChange quiet;
    b->removeItem(nIndex);
    // The number of entries left.
    return b->count();
}

void CComboBox::ResetContent()
{
    if (auto* b = As<QComboBox>(this))
    {
        const NPlat::CQuietChange quiet;
        b->clear();
    }
}

int CComboBox::GetCount() const
{
    auto* b = As<QComboBox>(this);
    return b ? b->count() : CB_ERR;
}

int CComboBox::GetCurSel() const
{
    auto* b = As<QComboBox>(this);
    return b ? b->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int nSelect)
{
    auto* b = As<QComboBox>(this);
    if (!b || nSelect >= b->count())
        return CB_ERR;
    const NPlat::CQuietChange quiet;
    // Any negative value clears the selection, and an editable box's typed text is emptied as
    // well.
    b->setCurrentIndex(nSelect < 0 ? -1 : nSelect);
    if (nSelect < 0 && b->isEditable())
        b->setEditText(QString());
    // Clearing the selection reports CB_ERR even though it took effect.
    return nSelect < 0 ? CB_ERR : nSelect;
}

void CComboBox::GetLBText(int nIndex, CString& text) const
{
    auto* b = As<QComboBox>(this);
    // An index outside the box gives an empty string.
    text = b && nIndex >= 0 && nIndex < b->count() ? CString(b->itemText(nIndex).toStdString()) : CString();
}

int CComboBox::FindString(int nStartAfter, const char* text) const
{
    auto* b = As<QComboBox>(this);
    return b ? Find(Texts(b), nStartAfter, Q(text), false) : CB_ERR;
}

int CComboBox::FindStringExact(int nStartAfter, const char* text) const
{
    auto* b = As<QComboBox>(this);
    return b ? Find(Texts(b), nStartAfter, Q(text), true) : CB_ERR;
}

int CComboBox::SelectString(int nStartAfter, const char* text)
{
    const int i = FindString(nStartAfter, text);
    // Uses the prefix search, so "ap" can select "Apple".
    return i == CB_ERR ? CB_ERR : SetCurSel(i);
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR nData)
{
    auto* b = As<QComboBox>(this);
    if (!b || nIndex < 0 || nIndex >= b->count())
        return CB_ERR;
    // Stored as qulonglong so a full pointer-sized value comes back unchanged.
    b->setItemData(nIndex, QVariant::fromValue<qulonglong>(nData));
    return 0;
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const
{
    auto* b = As<QComboBox>(this);
    // There is no range check here: an index outside the box gives an invalid QVariant, which
    // reads as 0.
    return b ? static_cast<DWORD_PTR>(b->itemData(nIndex).toULongLong()) : 0;
}

int CListBox::AddString(const char* text)
{
    auto* l = As<QListWidget>(this);
    if (!l)
        return LB_ERR;
    const int i = l->property("tvxSorted").toBool() ? SortedIndex(Texts(l), Q(text)) : l->count();
    return InsertString(i, text);
}

int CListBox::InsertString(int nIndex, const char* text)
{
    auto* l = As<QListWidget>(this);
    if (!l || nIndex > l->count())
        return LB_ERR;
    const int i = nIndex < 0 ? l->count() : nIndex;
    const NPlat::CQuietChange quiet;
    l->insertItem(i, Q(text));
    return i;
}

int CListBox::DeleteString(int nIndex)
{
    auto* l = As<QListWidget>(this);
    if (!l || nIndex < 0 || nIndex >= l->count())
        return LB_ERR;
    const NPlat::CQuietChange quiet;
    // takeItem hands the item over to the caller, so it is deleted here.
    delete l->takeItem(nIndex);
    return l->count();
}

void CListBox::ResetContent()
{
    if (auto* l = As<QListWidget>(this))
    {
        const NPlat::CQuietChange quiet;
        l->clear();
    }
}

int CListBox::GetCount() const
{
    auto* l = As<QListWidget>(this);
    return l ? l->count() : LB_ERR;
}

int CListBox::GetCurSel() const
{
    auto* l = As<QListWidget>(this);
    if (!l)
        return LB_ERR;
    const QList<QListWidgetItem*> sel = l->selectedItems();
    // The row of the first item in the selection, or LB_ERR when nothing is selected.
    return sel.isEmpty() ? LB_ERR : l->row(sel.front());
}

int CListBox::SetCurSel(int nSelect)
{
    auto* l = As<QListWidget>(this);
    if (!l || nSelect >= l->count())
        return LB_ERR;
    const NPlat::CQuietChange quiet;
    // The selection is cleared first, so a negative value leaves nothing selected and then reports
    // LB_ERR.
    l->clearSelection();
    if (nSelect < 0)
        return LB_ERR;
    // Moves the current row as well as selecting, so keyboard focus follows the selection.
    l->setCurrentRow(nSelect);
    l->item(nSelect)->setSelected(true);
    return nSelect;
}

int CListBox::GetText(int nIndex, CString& text) const
{
    auto* l = As<QListWidget>(this);
    if (!l || nIndex < 0 || nIndex >= l->count())
        return LB_ERR;
    text = CString(l->item(nIndex)->text().toStdString());
    // Returns the length of the text, as a byte count of the CString.
    return text.GetLength();
}

int CListBox::FindString(int nStartAfter, const char* text) const
{
    auto* l = As<QListWidget>(this);
    return l ? Find(Texts(l), nStartAfter, Q(text), false) : LB_ERR;
}

int CListBox::FindStringExact(int nStartAfter, const char* text) const
{
    auto* l = As<QListWidget>(this);
    return l ? Find(Texts(l), nStartAfter, Q(text), true) : LB_ERR;
}

int CListBox::SelectString(int nStartAfter, const char* text)
{
    const int i = FindString(nStartAfter, text);
    return i == LB_ERR ? LB_ERR : SetCurSel(i);
}

int CListBox::SetItemData(int nIndex, DWORD_PTR nData)
{
    auto* l = As<QListWidget>(this);
    if (!l || nIndex < 0 || nIndex >= l->count())
        return LB_ERR;
    // The number is kept under Qt::UserRole of the item, which GetItemData reads back.
    l->item(nIndex)->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(nData));
    return 0;
}

DWORD_PTR CListBox::GetItemData(int nIndex) const
{
    auto* l = As<QListWidget>(this);
    if (!l || nIndex < 0 || nIndex >= l->count())
        return 0;
    return static_cast<DWORD_PTR>(l->item(nIndex)->data(Qt::UserRole).toULongLong());
}

void CProgressCtrl::SetRange(short nLower, short nUpper)
{
    // The short range is widened to int; nothing else differs from SetRange32.
    SetRange32(nLower, nUpper);
}

void CProgressCtrl::SetRange32(int nLower, int nUpper)
{
    if (auto* p = As<QProgressBar>(this))
        p->setRange(nLower, nUpper);
}

int CProgressCtrl::SetPos(int nPos)
{
    auto* p = As<QProgressBar>(this);
    if (!p)
        return 0;
    // A value below the range, as a bar that has not been set yet reports, is taken as the lower
    // end.
    const int old = std::max(p->value(), p->minimum());
    // Positions outside the range are clamped to its nearer end.
    p->setValue(std::clamp(nPos, p->minimum(), p->maximum()));
    return old;
}

int CProgressCtrl::GetPos() const
{
    auto* p = As<QProgressBar>(this);
    return p ? std::max(p->value(), p->minimum()) : 0;
}

int CProgressCtrl::SetStep(int nStep)
{
    auto* p = As<QProgressBar>(this);
    if (!p)
        return 0;
    // The step lives in the "tvxStep" property, which StepIt shares, and is 10 until it is set.
    const int old = p->property("tvxStep").isValid() ? p->property("tvxStep").toInt() : 10;
    p->setProperty("tvxStep", nStep);
    return old;
}

int CProgressCtrl::StepIt()
{
    auto* p = As<QProgressBar>(this);
    if (!p)
        return 0;
    const int step = p->property("tvxStep").isValid() ? p->property("tvxStep").toInt() : 10;
    const int old = GetPos();
    int next = old + step;
    if (next > p->maximum())
        next = p->minimum() + (next - p->maximum());
    p->setValue(std::clamp(next, p->minimum(), p->maximum()));
    return old;
}

void CSpinButtonCtrl::SetRange32(int nLower, int nUpper)
{
    if (auto* s = As<QSpinBox>(this))
    {
        const NPlat::CQuietChange quiet;
        // A reversed range is put in order: (10, 0) becomes 0..10.
        s->setRange(std::min(nLower, nUpper), std::max(nLower, nUpper));
    }
}

int CSpinButtonCtrl::SetPos(int nPos)
{
    auto* s = As<QSpinBox>(this);
    if (!s)
        return 0;
    const int old = s->value();
    const NPlat::CQuietChange quiet;
    // QSpinBox keeps the value inside its range, so an out-of-range position is clamped and GetPos
    // then reports the clamped value.
    s->setValue(nPos);
    return old;
}

int CSpinButtonCtrl::GetPos() const
{
    auto* s = As<QSpinBox>(this);
    return s ? s->value() : 0;
}
