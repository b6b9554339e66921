// Control ids and control texts of CWnd.
#include "platform/ui/wnd.h"

#include "platform/ui/dlgres.h"
#include "platform/ui/ipaddress_widget.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

#include <cstring>

namespace
{
// The id is stored as a dynamic property on the widget. A widget without the property reads as 0
// through toInt, so 0 means "no id".
const char* const kIdProperty = "tvxCtrlId";

// findChildren searches every descendant, not only direct children, and the first match wins when
// ids repeat. Id 0 is refused so that widgets with no id never match.
QWidget* FindChildById(const QWidget* parent, int nID)
{
    if (!parent || nID == 0)
        return nullptr;
    for (QWidget* child : parent->findChildren<QWidget*>())
        if (child->property(kIdProperty).toInt() == nID)
            return child;
    return nullptr;
}
} // namespace

namespace NPlat
{

void SetControlId(QWidget* widget, int nID)
{
    if (widget)
        widget->setProperty(kIdProperty, nID);
}

int GetControlId(const QWidget* widget)
{
    return widget ? widget->property(kIdProperty).toInt() : 0;
}

CWnd* WndOf(QWidget* widget)
{
    // The nearest widget that is a window or a control stands for the widget.
    QWidget* item = widget;
    // A control without its own CWnd is returned through the wrapper of its nearest ancestor CWnd,
    // so repeated calls give the same object. The result is null when no such ancestor exists.
    while (item && !CWnd::FromWidget(item) && GetControlId(item) == 0)
        item = item->parentWidget();
    if (!item)
        return nullptr;
    if (CWnd* own = CWnd::FromWidget(item))
        return own;
    for (QWidget* up = item->parentWidget(); up; up = up->parentWidget())
        if (CWnd* owner = CWnd::FromWidget(up))
            return owner->WrapChild(item);
    return nullptr;
}

// The text is taken by widget kind, and any other widget gives its window title. toStdString
// yields UTF-8, matching the fromUtf8 in SetWidgetText; a null widget gives an empty string.
CString GetWidgetText(const QWidget* widget)
{
    QString text;
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        text = edit->text();
    else if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        text = plain->toPlainText().replace('\n', "\r\n"); // lines end in CR LF, as in the edit control
    else if (auto* rich = qobject_cast<const QTextEdit*>(widget))
        text = rich->toPlainText().replace('\n', "\r\n");
    else if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    else if (auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (auto* combo = qobject_cast<const QComboBox*>(widget))
        text = combo->currentText();
    else if (auto* group = qobject_cast<const QGroupBox*>(widget))
        text = group->title();
    else if (auto* ip = dynamic_cast<const CIpAddressWidget*>(widget))
        text = ip->Text();
    else if (widget)
        text = widget->windowTitle();
    return CString(text.toStdString());
}

void SetWidgetText(QWidget* widget, const char* text)
{
    // Set by the program: the control tells no one.
    const CQuietChange quiet;
    const QString t = QString::fromUtf8(text ? text : "");
    QString lines = t;
    // Replacing "\r\n" first keeps a CR LF pair from becoming two breaks: "a\r\nb\rc" becomes
    // "a\nb\nc". Only the multi-line edits get this form; all other kinds receive the text
    // unchanged.
    lines.replace("\r\n", "\n").replace('\r', '\n');
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(t);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        plain->setPlainText(lines);
    else if (auto* rich = qobject_cast<QTextEdit*>(widget))
        rich->setPlainText(lines);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(t);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(t);
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        combo->setEditText(t);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(t);
    else if (auto* ip = dynamic_cast<CIpAddressWidget*>(widget))
        ip->SetText(t);
    else if (widget)
        widget->setWindowTitle(t);
}

} // namespace NPlat

void CWnd::SetDlgCtrlID(int nID)
{
    // Before a widget exists only m_nID is set; afterwards the id is mirrored onto the widget so
    // FindChildById can find it.
    m_nID = nID;
    if (m_pWidget)
        NPlat::SetControlId(m_pWidget, nID);
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    // The result is null when nID is 0 or no descendant carries the id.
    return WrapChild(FindChildById(m_pWidget, nID));
}

CWnd* CWnd::WrapChild(QWidget* child) const
{
    if (!child)
        return nullptr;
    if (CWnd* own = FromWidget(child))
        return own;
    // Wrappers are cached per widget and owned by this window, so the same control always yields
    // the same CWnd.
    auto& wrapper = m_ctrlWrappers[child];
    // A wrapper whose control died belongs to no one: a new control may have the same address.
    if (!wrapper || wrapper->GetWidget() != child)
    {
        // Replacing the unique_ptr destroys the stale wrapper.
        wrapper = std::make_unique<CWnd>();
        wrapper->m_pParent = const_cast<CWnd*>(this);
        wrapper->m_nID = NPlat::GetControlId(child);
        wrapper->Attach(child);
    }
    return wrapper.get();
}

HWND CWnd::GetDlgItemHandle(int nID) const
{
    CWnd* item = GetDlgItem(nID);
    return item ? item->GetSafeHwnd() : nullptr;
}

bool CWnd::HandleTextMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Returns true only for the three text messages and leaves result unset for any other message.
    switch (msg)
    {
    case WM_SETTEXT:
        SetWindowText(reinterpret_cast<const char*>(lParam));
        result = TRUE;
        return true;
    case WM_GETTEXTLENGTH:
        // The length is in UTF-8 bytes, not characters, so a buffer of result + 1 bytes holds the
        // whole WM_GETTEXT answer.
        result = GetWindowText().GetByteLength();
        return true;
    case WM_GETTEXT: {
        // Copies at most wParam - 1 bytes and a terminator; never cuts a character in half.
        char* buffer = reinterpret_cast<char*>(lParam);
        const std::size_t room = static_cast<std::size_t>(wParam);
        result = 0;
        if (!buffer || room == 0)
            return true;
        const CString whole = GetWindowText();
        const std::string& text = whole.Str();
        std::size_t n = std::min(text.size(), room - 1);
        // The cut point backs off continuation bytes (10xxxxxx). Example: "aé" is 61 C3 A9; with
        // wParam 3, n starts at 2, text[2] is a continuation byte, so only "a" is copied and
        // result is 1.
        while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        result = static_cast<LRESULT>(n);
        return true;
    }
    default:
        return false;
    }
}
