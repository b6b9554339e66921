// Dialog resources: the items, and the controls and layouts made from them.
#include "platform/ui/dlgres.h"

#include "platform/ui/input.h"
#include "platform/ui/ipaddress_widget.h"
#include "platform/ui/line_edit.h"
#include "platform/ui/wnd.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace NPlat
{
namespace
{
// Counts the CQuietChange objects alive at the moment, so quiet scopes can nest: each one adds one
// on entry and takes one away on exit.
int g_nQuiet = 0;

// A function-local static is built on its first use, so SetBitmap works even if it runs during
// another file's static initialisation.
std::map<int, QPixmap>& Bitmaps()
{
    static std::map<int, QPixmap> bitmaps;
    return bitmaps;
}

std::map<int, QPixmap>& Icons()
{
    static std::map<int, QPixmap> icons;
    return icons;
}
} // namespace

// A later call with the same id replaces the earlier bitmap.
void SetBitmap(int nId, const QPixmap& bitmap)
{
    Bitmaps()[nId] = bitmap;
}

// An id that was never registered gives a null QPixmap, and the picture control then shows
// nothing.
QPixmap GetBitmap(int nId)
{
    const auto it = Bitmaps().find(nId);
    return it == Bitmaps().end() ? QPixmap() : it->second;
}

void SetIcon(int nId, const QPixmap& icon)
{
    Icons()[nId] = icon;
}

QPixmap GetIcon(int nId)
{
    const auto it = Icons().find(nId);
    return it == Icons().end() ? QPixmap() : it->second;
}

// Two nested CQuietChange scopes bring the count to 2, and when the inner one ends it drops to 1,
// so the outer change is still quiet.
bool InQuietChange()
{
    return g_nQuiet > 0;
}

CQuietChange::CQuietChange()
{
    ++g_nQuiet;
}

CQuietChange::~CQuietChange()
{
    --g_nQuiet;
}

} // namespace NPlat

namespace NDlg
{

// Each modifier changes and returns a copy, leaving the item it was called on unchanged, so calls
// chain, e.g. Edit(1180).Chars(16).Lines(3).
CDlgItem CDlgItem::Chars(int n) const
{
    CDlgItem copy = *this;
    copy.chars = n;
    return copy;
}

CDlgItem CDlgItem::Lines(int n) const
{
    CDlgItem copy = *this;
    copy.lines = n;
    return copy;
}

CDlgItem CDlgItem::Grow(int n) const
{
    CDlgItem copy = *this;
    copy.grow = n;
    return copy;
}

CDlgItem CDlgItem::Hidden() const
{
    CDlgItem copy = *this;
    copy.hidden = true;
    return copy;
}

// This only ORs WS_DISABLED into the style; MakeControl reads that bit and disables the widget.
CDlgItem CDlgItem::Disabled() const
{
    CDlgItem copy = *this;
    copy.style |= WS_DISABLED;
    return copy;
}

CDlgItem CDlgItem::NewGroup() const
{
    CDlgItem copy = *this;
    copy.groupStart = true;
    return copy;
}

namespace
{
// A null text becomes an empty string, and the initializer list of children is copied into the
// item's vector.
CDlgItem Make(EItem kind, int id = IDC_STATIC, const char* text = "", DWORD style = 0, Items children = {})
{
    CDlgItem item;
    item.kind = kind;
    item.id = id;
    item.text = text ? text : "";
    item.style = style;
    item.children = children;
    return item;
}
} // namespace

CDlgItem Column(Items items)
{
    return Make(EItem::Column, IDC_STATIC, "", 0, items);
}

CDlgItem Row(Items items)
{
    return Make(EItem::Row, IDC_STATIC, "", 0, items);
}

CDlgItem Group(const char* text, Items items)
{
    return Make(EItem::Group, IDC_STATIC, text, 0, items);
}

CDlgItem Group(int id, const char* text, Items items)
{
    return Make(EItem::Group, id, text, 0, items);
}

// A field always holds exactly one child, the control or layout beside the label; AddField reads
// it as children.front().
CDlgItem Field(const char* label, const CDlgItem& control)
{
    return Make(EItem::Field, IDC_STATIC, label, 0, {control});
}

CDlgItem Field(int labelId, const char* label, const CDlgItem& control)
{
    return Make(EItem::Field, labelId, label, 0, {control});
}

CDlgItem Buttons(Items buttons)
{
    return Make(EItem::Buttons, IDC_STATIC, "", 0, buttons);
}

CDlgItem ButtonColumn(Items buttons)
{
    return Make(EItem::ButtonColumn, IDC_STATIC, "", 0, buttons);
}

CDlgItem Stretch()
{
    return Make(EItem::Stretch);
}

CDlgItem Edit(int id, DWORD style)
{
    return Make(EItem::Edit, id, "", style);
}

CDlgItem Static(const char* text)
{
    return Make(EItem::Static, IDC_STATIC, text);
}

CDlgItem Static(int id, const char* text)
{
    return Make(EItem::Static, id, text);
}

// Only the id is stored here, and GetBitmap is called when the control is built, so the bitmap
// must be registered before Build or MakeChild runs.
CDlgItem Picture(int id, int bitmapId)
{
    CDlgItem item = Make(EItem::Picture, id);
    item.bitmap = bitmapId;
    return item;
}

CDlgItem Check(int id, const char* text, DWORD style)
{
    return Make(EItem::Check, id, text, style);
}

CDlgItem Radio(int id, const char* text)
{
    return Make(EItem::Radio, id, text);
}

CDlgItem Push(int id, const char* text, DWORD style)
{
    return Make(EItem::Push, id, text, style);
}

CDlgItem Combo(int id, DWORD style)
{
    return Make(EItem::Combo, id, "", style);
}

CDlgItem List(int id, DWORD style)
{
    return Make(EItem::List, id, "", style);
}

CDlgItem Progress(int id)
{
    return Make(EItem::Progress, id);
}

CDlgItem Spin(int id)
{
    return Make(EItem::Spin, id);
}

CDlgItem IpAddress(int id)
{
    return Make(EItem::IpAddress, id);
}

// The class name is kept in text; MakeControl copies it into the placeholder's "tvxClass"
// property.
CDlgItem Custom(int id, const char* className)
{
    return Make(EItem::Custom, id, className);
}

namespace
{

// Sends a control's notification to the owner, when it still lives.
void NotifyOwner(HWND hOwner, int nId, UINT code)
{
    // The owner is looked up by handle on every notification, so once it is gone the lookup gives
    // null and nothing is sent. The low word of wParam is the control id, the high word is the
    // code, and lParam is the control's handle found by that id.
    CMsgTarget* owner = CMsgTarget::FromHandle(hOwner);
    if (owner)
        owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nId), static_cast<WORD>(code)),
                           reinterpret_cast<LPARAM>(owner->GetDlgItemHandle(nId)));
}

// Tells the owner about a control's focus, as the Win32 controls do.
class CFocusNotifier : public QObject
{
  public:
    // The notifier's QObject parent is the control itself, so it is deleted together with the
    // control.
    CFocusNotifier(QObject* parent, HWND hOwner, int nId, UINT setCode, UINT killCode)
        : QObject(parent), m_hOwner(hOwner), m_nId(nId), m_setCode(setCode), m_killCode(killCode)
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            NotifyOwner(m_hOwner, m_nId, event->type() == QEvent::FocusIn ? m_setCode : m_killCode);
        // Returning false lets the focus event go on to the control as usual; the filter only
        // watches.
        return false;
    }

  private:
    HWND m_hOwner;
    int m_nId;
    UINT m_setCode;
    UINT m_killCode;
};

// A control that holds more than it shows (a grid, a list, a text of many lines): the characters
// and lines of its resource are the size it asks for, and it may be made smaller down to a few
// of them, what it holds then scrolling inside it. A window so never needs more room than the
// screen has for its lists.
class IScroller
{
  public:
    // A width or height of zero or less leaves that dimension as it was.
    virtual void SetPreferred(int nWidth, int nHeight) = 0;

  protected:
    // The protected non-virtual destructor keeps anyone from deleting a widget through an
    // IScroller pointer.
    ~IScroller() = default;
};

// Adds IScroller to a Qt widget class; MakeControl finds such widgets with dynamic_cast and sets
// their preferred and minimum sizes.
template <class TBase> class CScroller : public TBase, public IScroller
{
  public:
    using TBase::TBase;
    void SetPreferred(int nWidth, int nHeight) override
    {
        if (nWidth > 0)
            m_preferred.setWidth(nWidth);
        if (nHeight > 0)
            m_preferred.setHeight(nHeight);
        this->updateGeometry();
    }
    // Each dimension left at -1 falls back to the base widget's own hint, so setting only the
    // height keeps Qt's width.
    QSize sizeHint() const override
    {
        const QSize own = TBase::sizeHint();
        return {m_preferred.width() >= 0 ? m_preferred.width() : own.width(),
                m_preferred.height() >= 0 ? m_preferred.height() : own.height()};
    }

  private:
    QSize m_preferred{-1, -1};
};

// A text whose resource gives it a width in characters: at least that wide, and never narrower
// than the text it shows (which the dialog may set later).
class CLabel : public QLabel
{
  public:
    using QLabel::QLabel;
    void SetMinimumChars(int nWidth)
    {
        m_nMinWidth = nWidth;
        updateGeometry();
    }
    // The minimum is the larger of Qt's own hint and the width in characters. With the characters
    // at 80 px and a text 50 px wide, it gives 80; with a 120 px text, it gives 120.
    QSize minimumSizeHint() const override
    {
        QSize size = QLabel::minimumSizeHint();
        size.setWidth(std::max(size.width(), m_nMinWidth));
        return size;
    }
    QSize sizeHint() const override
    {
        QSize size = QLabel::sizeHint();
        size.setWidth(std::max(size.width(), m_nMinWidth));
        return size;
    }

  private:
    int m_nMinWidth = 0;
};

// The characters and lines a scrolling control keeps at the least.
constexpr int kScrollerMinChars = 12;
// Example from MakeControl: Lines(10) with a line spacing of 16 px asks for 10*16+8 = 168 px, but
// may shrink to min(10,3)*16+8 = 56 px.
constexpr int kScrollerMinLines = 3;

// Only direct children are checked, so a stretch inside a nested row does not count.
bool HasStretch(const CDlgItem& item)
{
    return std::any_of(item.children.begin(), item.children.end(),
                       [](const CDlgItem& c) { return c.kind == EItem::Stretch; });
}

class CBuilder
{
  public:
    // The owner's handle is taken once; each notification later looks the owner up by that handle.
    CBuilder(QWidget* top, CWnd* pOwner) : m_top(top), m_hOwner(pOwner ? pOwner->GetSafeHwnd() : nullptr)
    {
    }

    void AddItems(QBoxLayout* box, const std::vector<CDlgItem>& items, QWidget* parent);
    // A control, or a layout for a row or column given as a field's control.
    QWidget* MakeControl(const CDlgItem& item, QWidget* parent);

  private:
    QLayout* MakeLayout(const CDlgItem& item, QWidget* parent);
    void AddField(QFormLayout* form, QBoxLayout* row, const CDlgItem& field, QWidget* parent);
    void Wire(const CDlgItem& item, QWidget* w);
    int CharWidth(int n) const
    {
        return m_top->fontMetrics().averageCharWidth() * n;
    }
    int LineHeight(int n) const
    {
        return m_top->fontMetrics().lineSpacing() * n;
    }

    QWidget* m_top;
    HWND m_hOwner;
    // The radio group that the next radio button joins. Only MakeControl resets it, when it makes
    // a non-radio control, so layouts between radio buttons do not split a group. The QButtonGroup
    // belongs to the top widget.
    QButtonGroup* m_radios = nullptr;
};

// Fields that follow each other in a vertical box share one QFormLayout, so their labels and
// controls line up in two columns. Any other item ends the run, and the next field starts a new
// form. In a horizontal box no form is made, and each field adds its label and control side by
// side.
void CBuilder::AddItems(QBoxLayout* box, const std::vector<CDlgItem>& items, QWidget* parent)
{
    QFormLayout* form = nullptr;
    const bool across = box->direction() == QBoxLayout::LeftToRight;
    for (const CDlgItem& item : items)
    {
        if (item.kind == EItem::Field)
        {
            if (!form && !across)
            {
                form = new QFormLayout;
                form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
                box->addLayout(form);
            }
            // Exactly one of form and row is non-null here: row when the box runs across, form
            // otherwise.
            AddField(form, across ? box : nullptr, item, parent);
            continue;
        }
        form = nullptr;
        switch (item.kind)
        {
        case EItem::Stretch:
            box->addStretch();
            break;
        case EItem::Column:
        case EItem::Row:
        case EItem::Buttons:
        case EItem::ButtonColumn:
            box->addLayout(MakeLayout(item, parent), item.grow);
            break;
        default:
            box->addWidget(MakeControl(item, parent), item.grow);
            break;
        }
    }
}

// The label gets a control id only when a positive one is given; IDC_STATIC is -1.
void CBuilder::AddField(QFormLayout* form, QBoxLayout* row, const CDlgItem& field, QWidget* parent)
{
    auto* label = new QLabel(QString::fromStdString(field.text), parent);
    if (field.id > 0)
        NPlat::SetControlId(label, field.id);
    // A row or column as the field's content becomes a layout. A layout cannot be a buddy, so its
    // label's mnemonic then moves focus nowhere.
    const CDlgItem& content = field.children.front();
    const bool isLayout = content.kind == EItem::Row || content.kind == EItem::Column;
    QWidget* control = isLayout ? nullptr : MakeControl(content, parent);
    QLayout* layout = isLayout ? MakeLayout(content, parent) : nullptr;
    if (control)
        label->setBuddy(control);
    if (row)
    {
        row->addWidget(label);
        if (control)
            row->addWidget(control);
        else
            row->addLayout(layout);
    }
    else if (control)
        form->addRow(label, control);
    else
        form->addRow(label, layout);
}

// Group is built in MakeControl, not here. Column and any other kind fall to the vertical default.
QLayout* CBuilder::MakeLayout(const CDlgItem& item, QWidget* parent)
{
    QBoxLayout* box = nullptr;
    switch (item.kind)
    {
    case EItem::Row:
        box = new QHBoxLayout;
        AddItems(box, item.children, parent);
        break;
    case EItem::Buttons:
        // The buttons keep to the right, unless the row says where the room goes.
        box = new QHBoxLayout;
        // The stretch comes first, so the room goes to the left and the buttons end up at the
        // right.
        if (!HasStretch(item))
            box->addStretch();
        AddItems(box, item.children, parent);
        break;
    case EItem::ButtonColumn:
        box = new QVBoxLayout;
        AddItems(box, item.children, parent);
        // The stretch comes last, so the buttons stay at the top.
        if (!HasStretch(item))
            box->addStretch();
        break;
    default:
        box = new QVBoxLayout;
        AddItems(box, item.children, parent);
        break;
    }
    return box;
}

QWidget* CBuilder::MakeControl(const CDlgItem& item, QWidget* parent)
{
    const QString text = QString::fromStdString(item.text);
    QWidget* w = nullptr;
    // Any control other than a radio button ends the current radio group, so the next radio button
    // starts a new QButtonGroup.
    if (item.kind != EItem::Radio)
        m_radios = nullptr;
    switch (item.kind)
    {
    case EItem::Group: {
        auto* group = new QGroupBox(text, parent);
        auto* inner = new QVBoxLayout(group);
        AddItems(inner, item.children, group);
        w = group;
        break;
    }
    case EItem::Edit:
        // Multi-line edits become scrolling plain-text edits. With ES_AUTOHSCROLL the lines do not
        // wrap; without it they wrap at the widget width. Tab moves the focus instead of inserting
        // a tab.
        if (item.style & ES_MULTILINE)
        {
            auto* edit = new CScroller<QPlainTextEdit>(parent);
            edit->setReadOnly(item.style & ES_READONLY);
            edit->setTabChangesFocus(true);
            edit->setLineWrapMode((item.style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
            w = edit;
        }
        else
        {
            auto* edit = new QLineEdit(parent);
            edit->setReadOnly(item.style & ES_READONLY);
            if (item.style & ES_PASSWORD)
                edit->setEchoMode(QLineEdit::Password);
            // The validator accepts only digits, including the empty text, so typing a sign or a
            // letter is refused.
            if (item.style & ES_NUMBER)
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
            NPlat::KeepOneLine(edit);
            if (item.style & ES_RIGHT)
                edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            else if (item.style & ES_CENTER)
                edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            w = edit;
        }
        break;
    case EItem::Static:
        w = new CLabel(text, parent);
        break;
    case EItem::Picture: {
        auto* label = new QLabel(parent);
        label->setPixmap(NPlat::GetBitmap(item.bitmap));
        label->setAlignment(Qt::AlignCenter);
        w = label;
        break;
    }
    case EItem::Check:
        if (item.style & BS_PUSHLIKE)
        {
            auto* push = new QPushButton(text, parent);
            push->setCheckable(true);
            push->setAutoDefault(false);
            w = push;
        }
        else
            w = new QCheckBox(text, parent);
        break;
    case EItem::Radio: {
        auto* radio = new QRadioButton(text, parent);
        if (!m_radios || item.groupStart)
            m_radios = new QButtonGroup(m_top);
        // Buttons get ids 0, 1, 2 and so on within their group, in the order they are added.
        m_radios->addButton(radio, static_cast<int>(m_radios->buttons().size()));
        w = radio;
        break;
    }
    case EItem::Push: {
        auto* push = new QPushButton(text, parent);
        // Enter is the dialog's (its default button), not the focused button's.
        push->setAutoDefault(false);
        // BS_DEFPUSHBUTTON makes this the button that Enter presses anywhere in the dialog.
        push->setDefault(item.style & BS_DEFPUSHBUTTON);
        w = push;
        break;
    }
    case EItem::Combo: {
        auto* combo = new QComboBox(parent);
        // The two low bits hold the combo type: 0x2 (CBS_DROPDOWN) makes the combo editable, 0x3
        // (CBS_DROPDOWNLIST) or 0 makes it select-only.
        combo->setEditable((item.style & 0x3) == CBS_DROPDOWN);
        NPlat::KeepOneLine(combo->lineEdit());
        combo->setInsertPolicy(QComboBox::NoInsert);
        // This is a dynamic property. QComboBox itself does not sort by it; it only records the
        // CBS_SORT flag on the widget.
        combo->setProperty("tvxSorted", static_cast<bool>(item.style & CBS_SORT));
        w = combo;
        break;
    }
    case EItem::List: {
        auto* list = new CScroller<QListWidget>(parent);
        list->setProperty("tvxSorted", static_cast<bool>(item.style & LBS_SORT));
        w = list;
        break;
    }
    case EItem::Progress: {
        auto* bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        // The bar starts empty on a scale of 0 to 100.
        bar->setRange(0, 100);
        bar->setValue(0);
        w = bar;
        break;
    }
    case EItem::Spin:
        w = new QSpinBox(parent);
        break;
    case EItem::IpAddress:
        // It tells its owner itself (EN_CHANGE, IPN_FIELDCHANGED).
        w = new NPlat::CIpAddressWidget(parent, m_hOwner, item.id);
        break;
    default: {
        // The place of a custom control (a grid): its window takes the place and its sizes.
        w = new CScroller<QWidget>(parent);
        w->setProperty("tvxClass", text);
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        break;
    }
    }
    // Items without a positive id get no control id, and Wire gives them no notifications.
    if (item.id > 0)
        NPlat::SetControlId(w, item.id);
    if (item.style & WS_DISABLED)
        w->setEnabled(false);
    if (item.hidden)
        w->setHidden(true);
    // Scrolling controls ask for the full characters and lines but accept less. With Chars(40) at
    // an average width of 7 px, they ask for 280 px and may shrink to min(40,12)*7 = 84 px.
    if (auto* scroller = dynamic_cast<IScroller*>(w))
    {
        scroller->SetPreferred(item.chars > 0 ? CharWidth(item.chars) : -1,
                               item.lines > 0 ? LineHeight(item.lines) + 8 : -1);
        if (item.chars > 0)
            w->setMinimumWidth(CharWidth(std::min(item.chars, kScrollerMinChars)));
        if (item.lines > 0)
            w->setMinimumHeight(LineHeight(std::min(item.lines, kScrollerMinLines)) + 8);
    }
    else if (item.chars > 0)
    {
        // For a combo, the width is set in characters of content rather than pixels.
        if (auto* combo = qobject_cast<QComboBox*>(w))
        {
            combo->setMinimumContentsLength(item.chars);
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        }
        else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QSpinBox*>(w))
            w->setFixedWidth(CharWidth(item.chars) + 12);
        else if (auto* label = dynamic_cast<CLabel*>(w))
            label->SetMinimumChars(CharWidth(item.chars));
        else
            // Never narrower than its own text.
            w->setMinimumWidth(std::max(CharWidth(item.chars), w->minimumSizeHint().width()));
    }
    // For controls that do not scroll, lines set only a minimum height, so the control can still
    // grow.
    if (item.lines > 0 && !dynamic_cast<IScroller*>(w))
        w->setMinimumHeight(LineHeight(item.lines) + 8);
    Wire(item, w);
    return w;
}

// Forwards what the user does with a control to the owner as the Win32 notification.
void CBuilder::Wire(const CDlgItem& item, QWidget* w)
{
    // Controls without a positive id never notify the owner.
    const int id = item.id;
    const HWND h = m_hOwner;
    if (id <= 0)
        return;
    // This covers check boxes, radio buttons and push buttons. Qt emits clicked for user clicks,
    // not for setChecked, so the program checking a box sends nothing.
    if (auto* button = qobject_cast<QAbstractButton*>(w))
    {
        QObject::connect(button, &QAbstractButton::clicked, button, [h, id]() { NotifyOwner(h, id, BN_CLICKED); });
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w))
    {
        const bool upper = item.style & ES_UPPERCASE;
        // textEdited fires only when the user types, not on setText, so the upper-casing setText
        // below does not trigger it again. The cursor position is saved and restored because
        // setText moves the cursor to the end.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [h, id, edit, upper](const QString& typed) {
            if (upper)
            {
                // Letter by letter, as the edit control does (an ß stays an ß).
                QString up = typed;
                for (QChar& c : up)
                    c = c.toUpper();
                if (up != typed)
                {
                    const int pos = edit->cursorPosition();
                    edit->setText(up);
                    edit->setCursorPosition(pos);
                }
            }
            NotifyOwner(h, id, EN_CHANGE);
        });
        edit->installEventFilter(new CFocusNotifier(edit, m_hOwner, id, EN_SETFOCUS, EN_KILLFOCUS));
        return;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
    {
        // textChanged also fires when the program sets the text, so the owner is told only outside
        // a CQuietChange.
        QObject::connect(plain, &QPlainTextEdit::textChanged, plain, [h, id]() {
            if (!NPlat::InQuietChange())
                NotifyOwner(h, id, EN_CHANGE);
        });
        plain->installEventFilter(new CFocusNotifier(plain, m_hOwner, id, EN_SETFOCUS, EN_KILLFOCUS));
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(w))
    {
        // activated fires only when the user picks an entry, not when the program sets the index.
        QObject::connect(combo, &QComboBox::activated, combo, [h, id](int) { NotifyOwner(h, id, CBN_SELCHANGE); });
        if (QLineEdit* line = combo->lineEdit())
            QObject::connect(line, &QLineEdit::textEdited, combo,
                             [h, id](const QString&) { NotifyOwner(h, id, CBN_EDITCHANGE); });
        combo->installEventFilter(new CFocusNotifier(combo, m_hOwner, id, CBN_SETFOCUS, CBN_KILLFOCUS));
        return;
    }
    if (auto* list = qobject_cast<QListWidget*>(w))
    {
        // The selection signal also fires when the program selects items, so it is silenced inside
        // a CQuietChange.
        QObject::connect(list, &QListWidget::itemSelectionChanged, list, [h, id]() {
            if (!NPlat::InQuietChange())
                NotifyOwner(h, id, LBN_SELCHANGE);
        });
        QObject::connect(list, &QListWidget::itemDoubleClicked, list,
                         [h, id](QListWidgetItem*) { NotifyOwner(h, id, LBN_DBLCLK); });
        return;
    }
    if (auto* spin = qobject_cast<QSpinBox*>(w))
    {
        // A spin tells its owner as a scroll message, with itself as the bar.
        QObject::connect(spin, &QSpinBox::valueChanged, spin, [h, id](int value) {
            // The value is cast to a WORD in wParam's high word: 300 arrives as 300, and -1
            // arrives as 65535. The low word is SB_THUMBPOSITION.
            CMsgTarget* owner = CMsgTarget::FromHandle(h);
            if (owner && !NPlat::InQuietChange())
                owner->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(value)),
                                   reinterpret_cast<LPARAM>(owner->GetDlgItemHandle(id)));
        });
    }
}

} // namespace

// The builder measures characters and lines in this widget's font, and the new vertical layout
// becomes the widget's top layout.
void Build(QWidget* widget, const CDlgTemplate& res, CWnd* pOwner)
{
    widget->setWindowTitle(QString::fromStdString(res.caption));
    auto* top = new QVBoxLayout(widget);
    CBuilder builder(widget, pOwner);
    builder.AddItems(top, res.items, widget);
}

// Each call uses a fresh builder, so a radio button made this way starts its own QButtonGroup,
// owned by the parent widget. The control is returned unplaced, since no layout is set up.
QWidget* MakeChild(const CDlgItem& item, CWnd* pParent)
{
    QWidget* parent = pParent ? pParent->GetWidget() : nullptr;
    if (!parent)
        return nullptr;
    CBuilder builder(parent, pParent);
    return builder.MakeControl(item, parent);
}

} // namespace NDlg
