/*
 * Finds the texts of a window that do not show whole, and the controls that reach past a parent.
 * Labels, buttons and group titles are measured in their own font metrics against the room they
 * have: a label's contents rect less its margin, a button's contents sub-element from its style, a
 * group's width. ClippedTexts lists the cut texts and then appends what ControlsPastEdge finds, so
 * one control can be listed twice.
 */
#include "tests/support/ui/texts_whole.h"

#include "platform/ui/wnd.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>

namespace NTest
{
namespace
{
// The text as it shows: a single "&" marks a mnemonic, "&&" is one "&".
QString Shown(const QString& text)
{
    QString shown;
    for (int i = 0; i < text.size(); ++i)
    {
        // A '&' followed by another character is dropped and that character kept, so "&&" gives
        // "&" and "&File" gives "File"; a trailing '&' stays.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// Width and height the lines of the text take in the font.
QSize LinesSize(const QFontMetrics& fm, const QString& text)
{
    int width = 0;
    const QStringList lines = text.split('\n');
    for (const QString& line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    // The width is that of the widest line, and the height is one font height per '\n'-separated
    // line, so "a\nb" takes 2 * fm.height().
    return QSize(width, static_cast<int>(lines.size()) * fm.height());
}

bool Fits(QSize needed, QSize room)
{
    return needed.width() <= room.width() && needed.height() <= room.height();
}

bool LabelFits(const QLabel* label)
{
    // Empty labels and labels that show a pixmap count as fitting.
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return true;
    const QRect room =
        label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    QString text = label->text();
    // Rich text is measured as the plain text that the document makes of its HTML.
    if (Qt::mightBeRichText(text))
    {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setHtml(text);
        text = doc.toPlainText();
    }
    // Only a label that has a buddy and is not plain text has its '&' marks taken out before
    // measuring.
    if (label->textFormat() != Qt::PlainText && label->buddy())
        text = Shown(text);
    const QFontMetrics fm(label->font());
    if (label->wordWrap())
    {
        // A wrapped label is laid out in the room's width with a very tall height, so its needed
        // height grows with the lines it wraps into.
        const QRect needed = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text);
        return Fits(needed.size(), room.size());
    }
    return Fits(LinesSize(fm, text), room.size());
}

bool ButtonFits(const QAbstractButton* button)
{
    if (button->text().isEmpty())
        return true;
    const QFontMetrics fm(button->font());
    const QSize text = LinesSize(fm, Shown(button->text()));
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // The room the style draws the label in.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    const QRect room = button->style()->subElementRect(contents, &option, button);
    return Fits(text, room.size());
}

bool GroupTitleFits(const QGroupBox* group)
{
    if (group->title().isEmpty())
        return true;
    const QFontMetrics fm(group->font());
    // The shown title plus two average character widths must fit within the whole width of the
    // box.
    return fm.horizontalAdvance(Shown(group->title())) + 2 * fm.averageCharWidth() <= group->width();
}
// Whether the widget lies whole inside every widget it is in, up to the window. Widgets in a
// scrolled area's viewport are the area's content and scroll into view.
bool InsideItsParents(const QWidget* w, const QWidget* window)
{
    // The widget's rect is moved into each parent's coordinates in turn by adding the child's
    // position, and is then checked against that parent's own rect.
    QRect rect(QPoint(0, 0), w->size());
    // The walk stops at the window or at a widget without a parent.
    for (const QWidget* child = w; child != window && child->parentWidget(); child = child->parentWidget())
    {
        const QWidget* parent = child->parentWidget();
        // Once the walk reaches a scroll area's viewport, the widget counts as inside, whatever
        // part of it lies outside.
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
            area && area->viewport() == parent)
            return true;
        rect.translate(child->pos());
        if (!QRect(QPoint(0, 0), parent->size()).contains(rect))
            return false;
    }
    return true;
}

QString Who(const QWidget* w)
{
    // Controls with a positive id are named by that id, and the rest by their class name.
    const int id = NPlat::GetControlId(w);
    return id > 0 ? QString::number(id) : QString::fromLatin1(w->metaObject()->className());
}
} // namespace

std::vector<std::string> ControlsPastEdge(QWidget* window)
{
    std::vector<std::string> cut;
    if (!window)
        return cut;
    // Widgets found below the window that are windows themselves, and widgets hidden within the
    // window, are skipped.
    for (QWidget* w : window->findChildren<QWidget*>())
        if (!w->isWindow() && w->isVisibleTo(window) && !InsideItsParents(w, window))
            cut.push_back((Who(w) + ": past the edge").toStdString());
    return cut;
}

std::vector<std::string> ClippedTexts(QWidget* window)
{
    std::vector<std::string> clipped;
    if (!window)
        return clipped;
    for (QWidget* w : window->findChildren<QWidget*>())
    {
        if (!w->isVisibleTo(window))
            continue;
        QString text;
        bool fits = true;
        // Widgets of any other kind are not measured and count as fitting.
        if (const auto* label = qobject_cast<const QLabel*>(w))
            fits = LabelFits(label), text = label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            fits = ButtonFits(button), text = button->text();
        else if (const auto* group = qobject_cast<const QGroupBox*>(w))
            fits = GroupTitleFits(group), text = group->title();
        if (fits)
            continue;
        clipped.push_back((Who(w) + ": " + text).toStdString());
    }
    for (std::string& past : ControlsPastEdge(window))
        clipped.push_back(std::move(past));
    return clipped;
}

} // namespace NTest
