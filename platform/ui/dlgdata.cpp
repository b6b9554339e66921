/*
 * Moves values between dialog controls and variables, and checks them. Each DDX_ function loads a
 * control from a variable or, when m_bSaveAndValidate is set, reads it back. Each DDV_ function
 * checks a value that has just been read. Controls are found through CDataExchange's PrepareCtrl
 * or PrepareEditCtrl. A control of the wrong kind throws CNotSupportedException. A rejected value
 * goes to Refuse, which fills in the message and hands it to CDataExchange::Refuse. Loading lists
 * and combo boxes runs under CQuietChange.
 */
#include "platform/ui/dlgdata.h"

#include "platform/base/exceptions.h"
#include "platform/ui/controls.h"
#include "platform/ui/dlgres.h"
#include "platform/ui/wnd.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace
{
// Refusal messages; Refuse fills in %1 and %2.
const char kNotANumber[] = "Geben Sie eine ganze Zahl ein.";
const char kNotPositive[] = "Geben Sie eine positive ganze Zahl ein.";
const char kRange[] = "Geben Sie eine ganze Zahl zwischen %1 und %2 ein.";
const char kTooLong[] = "Geben Sie nicht mehr als %1 Zeichen ein.";

CWnd* Ctrl(CDataExchange* pDX, int nIDC)
{
    // Resolves the handle from PrepareCtrl to its window object; the result is null when the
    // handle has none.
    return dynamic_cast<CWnd*>(CMsgTarget::FromHandle(pDX->PrepareCtrl(nIDC)));
}

template <class T> T* CtrlAs(CDataExchange* pDX, int nIDC)
{
    CWnd* ctrl = Ctrl(pDX, nIDC);
    auto* w = ctrl ? qobject_cast<T*>(ctrl->GetWidget()) : nullptr;
    // A missing control, or a widget of another kind, throws. For example, DDX_Check on an edit
    // fails instead of doing nothing.
    if (!w)
        throw CNotSupportedException();
    return w;
}

// Refuses the control's value (%1 and %2 filled in); returns only while the user types.
void Refuse(CDataExchange* pDX, const char* text, const std::string& a = {}, const std::string& b = {})
{
    std::string msg = text;
    // Only the first %1 and the first %2 are replaced.
    if (const auto p = msg.find("%1"); p != std::string::npos)
        msg.replace(p, 2, a);
    if (const auto p = msg.find("%2"); p != std::string::npos)
        msg.replace(p, 2, b);
    pDX->Refuse(msg.c_str());
}

// Reads a whole number as the dialogs take it: blanks around it, an optional sign, digits.
template <class T> void ExchangeNumber(CDataExchange* pDX, int nIDC, T& value)
{
    const HWND hCtrl = pDX->PrepareEditCtrl(nIDC);
    constexpr bool isSigned = std::is_signed_v<T>;
    if (!pDX->m_bSaveAndValidate)
    {
        // Loading writes the value as decimal text and reads nothing.
        const std::string text = isSigned ? std::to_string(static_cast<long long>(value))
                                          : std::to_string(static_cast<unsigned long long>(value));
        ::SetWindowText(hCtrl, text.c_str());
        return;
    }
    const int len = ::GetWindowTextLength(hCtrl);
    std::string text(static_cast<std::size_t>(len) + 1, '\0');
    ::GetWindowText(hCtrl, text.data(), len + 1);
    // The buffer is cut at its first NUL, because GetWindowText may copy fewer characters than it
    // has room for.
    text.resize(std::char_traits<char>::length(text.c_str()));
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    // Spaces and tabs are stripped at both ends; text that is all blanks becomes empty.
    const std::string s = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    // A minus sign is refused before parsing for unsigned types, because strtoll would accept it.
    if (!isSigned && !s.empty() && s[0] == '-')
    {
        Refuse(pDX, kNotPositive);
        return;
    }
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    // strtoll must take the whole trimmed text and see at least one digit, so "+" and "12a" fail.
    // Example for short: "40000" parses but exceeds 32767 and is refused. For BYTE, "300" is
    // refused. A refused value leaves the variable unchanged.
    const bool digits = !s.empty() && end == s.c_str() + s.size() && s.find_first_of("0123456789") != std::string::npos;
    if (!digits || errno != 0 || v < static_cast<long long>(std::numeric_limits<T>::min()) ||
        v > static_cast<long long>(std::numeric_limits<T>::max()))
    {
        Refuse(pDX, isSigned ? kNotANumber : kNotPositive);
        return;
    }
    value = static_cast<T>(v);
}

template <class T> void CheckRange(CDataExchange* pDX, T value, T minVal, T maxVal)
{
    // Nothing is checked while loading.
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    Refuse(pDX, kRange, std::to_string(minVal), std::to_string(maxVal));
}
} // namespace

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // A control object is attached only once. If it already has a widget, every later exchange
    // leaves it as it is.
    if (rControl.GetWidget())
        return;
    auto* dlg = dynamic_cast<CWnd*>(pDX->m_pDlgWnd);
    pDX->PrepareCtrl(nIDC);
    // Throws when the dialog is not a CWnd or the attach fails.
    if (!dlg || !rControl.AttachDlgItem(static_cast<UINT>(nIDC), dlg))
        throw CNotSupportedException();
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    const HWND hCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        const int len = ::GetWindowTextLength(hCtrl);
        std::string text(static_cast<std::size_t>(len) + 1, '\0');
        ::GetWindowText(hCtrl, text.data(), len + 1);
        // The CString is built from the C string, so it ends at the first NUL in the buffer.
        value = CString(text.c_str());
    }
    else
        ::SetWindowText(hCtrl, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeNumber(pDX, nIDC, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    ExchangeNumber(pDX, nIDC, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
    ExchangeNumber(pDX, nIDC, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, short& value)
{
    ExchangeNumber(pDX, nIDC, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value)
{
    ExchangeNumber(pDX, nIDC, value);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    auto* button = CtrlAs<QAbstractButton>(pDX, nIDC);
    auto* tri = qobject_cast<QCheckBox*>(button);
    if (pDX->m_bSaveAndValidate)
        value = tri && tri->checkState() == Qt::PartiallyChecked ? 2 : (button->isChecked() ? 1 : 0);
    else if (tri && value == 2)
    {
        tri->setTristate(true);
        tri->setCheckState(Qt::PartiallyChecked);
    }
    else
        button->setChecked(value == 1);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    auto* first = CtrlAs<QRadioButton>(pDX, nIDC);
    QButtonGroup* group = first->group();
    // The first radio button must belong to a QButtonGroup, or the call throws.
    if (!group)
        throw CNotSupportedException();
    if (pDX->m_bSaveAndValidate)
    {
        // value is the checked button's group id, or -1 when none is checked. Loading compares
        // value with the same ids.
        value = group->checkedId();
        return;
    }
    // The group lets go of its checked button for a moment to clear it.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(group->id(b) == value);
    group->setExclusive(true);
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    auto* box = CtrlAs<QComboBox>(pDX, nIDC);
    if (pDX->m_bSaveAndValidate)
        index = box->currentIndex();
    else
    {
        const NPlat::CQuietChange quiet;
        // An index out of range clears the selection (-1).
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
    }
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    auto* box = CtrlAs<QComboBox>(pDX, nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        value = CString(box->currentText().toStdString());
        return;
    }
    // Selects the first entry that begins with the text; an editable box shows the text itself.
    const NPlat::CQuietChange quiet;
    int found = -1;
    const QString text = QString::fromUtf8(value.GetString());
    for (int i = 0; i < box->count() && found < 0; ++i)
        if (box->itemText(i).startsWith(text, Qt::CaseInsensitive))
            found = i;
    if (found >= 0)
        box->setCurrentIndex(found);
    if (box->isEditable())
        box->setEditText(text);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    auto* list = CtrlAs<QListWidget>(pDX, nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        const QList<QListWidgetItem*> sel = list->selectedItems();
        // Nothing selected reads as -1.
        index = sel.isEmpty() ? -1 : list->row(sel.front());
        return;
    }
    const NPlat::CQuietChange quiet;
    list->clearSelection();
    // The selection is cleared first, so an index out of range leaves nothing selected.
    if (index >= 0 && index < list->count())
    {
        list->setCurrentRow(index);
        list->item(index)->setSelected(true);
    }
}

void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value)
{
    auto* list = CtrlAs<QListWidget>(pDX, nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        const QList<QListWidgetItem*> sel = list->selectedItems();
        value = sel.isEmpty() ? CString() : CString(sel.front()->text().toStdString());
        return;
    }
    const NPlat::CQuietChange quiet;
    list->clearSelection();
    const QString text = QString::fromUtf8(value.GetString());
    // Only the first entry that begins with the text is selected, ignoring case. When none
    // matches, nothing is selected.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(text, Qt::CaseInsensitive))
        {
            list->setCurrentRow(i);
            list->item(i)->setSelected(true);
            break;
        }
}

void DDV_MaxChars(CDataExchange* pDX, const char* value, int nChars)
{
    if (!pDX->m_bSaveAndValidate)
    {
        // Loading: the edit takes no more, but a longer text it holds stays whole (the check
        // refuses it when it is read back).
        auto* ctrl = dynamic_cast<CWnd*>(CMsgTarget::FromHandle(pDX->m_hWndLastControl));
        if (auto* edit = ctrl ? qobject_cast<QLineEdit*>(ctrl->GetWidget()) : nullptr)
            edit->setMaxLength(std::max(nChars, static_cast<int>(edit->text().size())));
        return;
    }
    // A null value counts as empty text.
    if (CString(value ? value : "").GetLength() > nChars)
        Refuse(pDX, kTooLong, std::to_string(nChars));
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    CheckRange(pDX, value, minVal, maxVal);
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    CheckRange(pDX, value, minVal, maxVal);
}

void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal)
{
    CheckRange(pDX, value, minVal, maxVal);
}

void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal)
{
    CheckRange(pDX, value, minVal, maxVal);
}

void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal)
{
    CheckRange(pDX, value, minVal, maxVal);
}

void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal)
{
    // Compares and prints the bounds as int.
    CheckRange<int>(pDX, value, minVal, maxVal);
}
