/*
 * Implements the IP address control as a QFrame holding four digit-only line edits with dot labels
 * between them, plus the CIPAddressCtrl wrapper and DDX_IPAddress, which reach that frame through
 * the CWnd's widget. The frame keeps the index of the current field and, for each field, the text
 * it held when entered. LeaveField compares against that text to decide whether to send
 * IPN_FIELDCHANGED, and Notify lets the owner rewrite the value. Program setters update the
 * remembered text together with the field, so they raise no notification. Keys on a field pass
 * through eventFilter; keys that reach the frame itself are forwarded once to the current field.
 */
#include "platform/ui/ipaddress.h"

#include "platform/base/ddx.h"
#include "platform/base/exceptions.h"
#include "platform/ui/dlgres.h"
#include "platform/ui/ipaddress_widget.h"
#include "platform/ui/line_edit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace NPlat
{

CIpAddressWidget::CIpAddressWidget(QWidget* parent, HWND hOwner, int nId) : QFrame(parent), m_hOwner(hOwner), m_nId(nId)
{
    // One box like an edit: the fields and dots sit on the edit's background.
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 2, 3, 2);
    row->setSpacing(0);
    // Each field is fixed to the advance of four digits, one more than the three the validator
    // admits.
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("0000"));
    for (int i = 0; i < 4; ++i)
    {
        if (i > 0)
        {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setBackgroundRole(QPalette::Base);
            row->addWidget(dot);
        }
        auto* field = new QLineEdit(this);
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setFixedWidth(width);
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), field));
        // KeepOneLine wraps the field's current validator, so the digit validator must already be
        // set here.
        NPlat::KeepOneLine(field);
        // Tab leaves the control; only the first field is on the way.
        field->setFocusPolicy(i == 0 ? Qt::StrongFocus : Qt::ClickFocus);
        // Focus changes and keys of every field come to eventFilter first.
        field->installEventFilter(this);
        // textEdited fires only for user edits, so setText in the setters sends no EN_CHANGE.
        QObject::connect(field, &QLineEdit::textEdited, this, [this, i, field](const QString&) {
            Notify(EN_CHANGE, i);
            // A full field moves on.
            if (i < 3 && field->text().size() == 3 && field->cursorPosition() == 3)
                FocusField(i + 1);
        });
        m_fields[static_cast<std::size_t>(i)] = field;
        row->addWidget(field);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    // Focusing the control focuses the first field.
    setFocusProxy(m_fields[0]);
}

int CIpAddressWidget::Field(int nField) const
{
    const QString text = m_fields.at(static_cast<std::size_t>(nField))->text();
    // The text is not clamped until the field is left, so "300" reads as 255 here.
    return text.isEmpty() ? -1 : std::min(text.toInt(), 255);
}

int CIpAddressWidget::FilledCount() const
{
    int n = 0;
    for (int i = 0; i < 4; ++i)
        n += Field(i) >= 0 ? 1 : 0;
    return n;
}

DWORD CIpAddressWidget::Address() const
{
    DWORD address = 0;
    for (int i = 0; i < 4; ++i)
        address = (address << 8) | static_cast<DWORD>(std::max(Field(i), 0));
    return address;
}

void CIpAddressWidget::SetAddress(DWORD dwAddress)
{
    for (int i = 0; i < 4; ++i)
    {
        // Field i takes byte 3 - i, so 0xC0A80001 gives "192", "168", "0", "1".
        const QString text = QString::number((dwAddress >> (8 * (3 - i))) & 0xFF);
        m_fields[static_cast<std::size_t>(i)]->setText(text);
        m_entered[static_cast<std::size_t>(i)] = text;
    }
}

void CIpAddressWidget::Clear()
{
    for (int i = 0; i < 4; ++i)
    {
        m_fields[static_cast<std::size_t>(i)]->clear();
        m_entered[static_cast<std::size_t>(i)].clear();
    }
}

void CIpAddressWidget::FocusField(int nField)
{
    if (nField < 0 || nField > 3)
        return;
    // The old field is left first, so it is clamped and reported before the focus moves. Its later
    // FocusOut finds the remembered text equal and reports nothing again.
    if (nField != m_nCurrent)
        LeaveField(m_nCurrent);
    QLineEdit* field = m_fields[static_cast<std::size_t>(nField)];
    m_nCurrent = nField;
    // The text is recorded before setFocus; the FocusIn that follows sees m_nCurrent already set
    // and keeps it.
    m_entered[static_cast<std::size_t>(nField)] = field->text();
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

QString CIpAddressWidget::Text() const
{
    QStringList parts;
    for (const QLineEdit* field : m_fields)
        parts << field->text();
    return parts.join(QLatin1Char('.'));
}

void CIpAddressWidget::SetText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i)
    {
        bool ok = false;
        // A missing part, a part that is not a number, or a negative part becomes a blank field;
        // "300" becomes "255".
        const int value = i < parts.size() ? parts[i].trimmed().toInt(&ok) : -1;
        const QString t = ok && value >= 0 ? QString::number(std::min(value, 255)) : QString();
        m_fields[static_cast<std::size_t>(i)]->setText(t);
        m_entered[static_cast<std::size_t>(i)] = t;
    }
}

int CIpAddressWidget::IndexOf(const QObject* field) const
{
    for (int i = 0; i < 4; ++i)
        if (m_fields[static_cast<std::size_t>(i)] == field)
            return i;
    return -1;
}

void CIpAddressWidget::LeaveField(int nField)
{
    QLineEdit* field = m_fields[static_cast<std::size_t>(nField)];
    // A value such as "999" becomes "255"; setText raises no EN_CHANGE.
    if (!field->text().isEmpty() && field->text().toInt() > 255)
        field->setText(QStringLiteral("255"));
    if (field->text() == m_entered[static_cast<std::size_t>(nField)])
        return;
    m_entered[static_cast<std::size_t>(nField)] = field->text();
    Notify(IPN_FIELDCHANGED, nField);
}

void CIpAddressWidget::Notify(UINT code, int nField)
{
    CMsgTarget* owner = CMsgTarget::FromHandle(m_hOwner);
    if (!owner)
        return;
    // The owner is looked up by handle on every call, so nothing is sent once it is gone.
    const HWND hSelf = owner->GetDlgItemHandle(m_nId);
    if (code == EN_CHANGE)
    {
        owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_nId), static_cast<WORD>(EN_CHANGE)),
                           reinterpret_cast<LPARAM>(hSelf));
        return;
    }
    NMIPADDRESS nm;
    nm.hdr.hwndFrom = hSelf;
    nm.hdr.idFrom = static_cast<UINT_PTR>(m_nId);
    nm.hdr.code = code;
    nm.iField = nField;
    // Blank is -1 and the value is clamped, as in Field.
    nm.iValue = Field(nField);
    const int before = nm.iValue;
    owner->SendMessage(WM_NOTIFY, static_cast<WPARAM>(m_nId), reinterpret_cast<LPARAM>(&nm));
    // The dialog may have put another value.
    if (nm.iValue != before)
    {
        // The owner's value is written back and also remembered, so it is not reported again; a
        // negative value blanks the field, and a value above 255 becomes 255.
        const QString text = nm.iValue < 0 ? QString() : QString::number(std::min(nm.iValue, 255));
        m_fields[static_cast<std::size_t>(nField)]->setText(text);
        m_entered[static_cast<std::size_t>(nField)] = text;
    }
}

bool CIpAddressWidget::eventFilter(QObject* watched, QEvent* event)
{
    const int i = IndexOf(watched);
    // Events of other objects, such as the frame itself, pass through.
    if (i < 0)
        return QFrame::eventFilter(watched, event);
    QLineEdit* field = m_fields[static_cast<std::size_t>(i)];
    switch (event->type())
    {
    case QEvent::FocusIn:
        // Entering a field by mouse records its text here; FocusField has already done so.
        if (i != m_nCurrent)
        {
            m_nCurrent = i;
            m_entered[static_cast<std::size_t>(i)] = field->text();
        }
        break;
    case QEvent::FocusOut:
        LeaveField(i);
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // With a selection neither flag is set, so the arrow keys and Backspace then work inside
        // the field.
        const bool atStart = field->cursorPosition() == 0 && !field->hasSelectedText();
        const bool atEnd = field->cursorPosition() == field->text().size() && !field->hasSelectedText();
        if (key->text() == QLatin1String(".") || key->text() == QLatin1String(" "))
        {
            // A dot after some digits goes on to the next field; otherwise it is swallowed.
            if (!field->text().isEmpty() && !field->hasSelectedText() && i < 3)
                FocusField(i + 1);
            // The dot or blank never reaches the field, even when it does not move on.
            return true;
        }
        if (key->key() == Qt::Key_Right && atEnd && i < 3)
        {
            FocusField(i + 1);
            // Setting the caret drops the selection FocusField made, leaving the caret at the
            // start of the next field.
            m_fields[static_cast<std::size_t>(i + 1)]->setCursorPosition(0);
            return true;
        }
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Backspace) && atStart && i > 0)
        {
            FocusField(i - 1);
            QLineEdit* previous = m_fields[static_cast<std::size_t>(i - 1)];
            // Backspace at the start only moves to the end of the previous field; it deletes
            // nothing.
            previous->setCursorPosition(static_cast<int>(previous->text().size()));
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void CIpAddressWidget::keyPressEvent(QKeyEvent* event)
{
    // Keys that reach the box go to the field being edited, except the dialog's keys, which go
    // on to the dialog; a key the field refuses comes back here and ends.
    switch (event->key())
    {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // An ignored key goes up to the dialog.
        event->ignore();
        return;
    default:
        break;
    }
    if (m_bForwarding)
    {
        event->accept();
        return;
    }
    m_bForwarding = true;
    // A key the field ignores comes back to this frame; the flag makes that second call accept it
    // instead of sending it on again.
    QApplication::sendEvent(m_fields[static_cast<std::size_t>(m_nCurrent)], event);
    m_bForwarding = false;
}

} // namespace NPlat

namespace
{
NPlat::CIpAddressWidget* Box(const CWnd* pWnd)
{
    // Null when there is no window or its widget is of another kind; the wrapper methods then do
    // nothing.
    return pWnd ? dynamic_cast<NPlat::CIpAddressWidget*>(pWnd->GetWidget()) : nullptr;
}
} // namespace

void CIPAddressCtrl::SetAddress(DWORD dwAddress)
{
    if (auto* box = Box(this))
        box->SetAddress(dwAddress);
}

void CIPAddressCtrl::SetAddress(BYTE nField0, BYTE nField1, BYTE nField2, BYTE nField3)
{
    SetAddress(MAKEIPADDRESS(nField0, nField1, nField2, nField3));
}

int CIPAddressCtrl::GetAddress(DWORD& dwAddress) const
{
    auto* box = Box(this);
    dwAddress = box ? box->Address() : 0;
    // Without a widget the address is 0 and no fields count as filled.
    return box ? box->FilledCount() : 0;
}

int CIPAddressCtrl::GetAddress(BYTE& nField0, BYTE& nField1, BYTE& nField2, BYTE& nField3) const
{
    DWORD address = 0;
    const int n = GetAddress(address);
    nField0 = FIRST_IPADDRESS(address);
    nField1 = SECOND_IPADDRESS(address);
    nField2 = THIRD_IPADDRESS(address);
    nField3 = FOURTH_IPADDRESS(address);
    return n;
}

void CIPAddressCtrl::ClearAddress()
{
    if (auto* box = Box(this))
        box->Clear();
}

BOOL CIPAddressCtrl::IsBlank() const
{
    auto* box = Box(this);
    // A control without a widget counts as blank.
    return !box || box->FilledCount() == 0 ? TRUE : FALSE;
}

void CIPAddressCtrl::SetFieldFocus(WORD nField)
{
    // FocusField ignores any field outside 0 to 3.
    if (auto* box = Box(this))
        box->FocusField(nField);
}

void DDX_IPAddress(CDataExchange* pDX, int nIDC, DWORD& value)
{
    // A control whose widget is not the address box raises CNotSupportedException.
    auto* box = Box(dynamic_cast<CWnd*>(CMsgTarget::FromHandle(pDX->PrepareCtrl(nIDC))));
    if (!box)
        throw CNotSupportedException();
    if (pDX->m_bSaveAndValidate)
        value = box->Address();
    else
        box->SetAddress(value);
}
