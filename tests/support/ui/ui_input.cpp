/*
 * Builds Qt key, mouse and wheel events and sends them to a widget with QApplication::sendEvent,
 * so each event is handled before the call returns. Mouse events carry the buttons held in
 * g_buttons: a press adds its button before sending, and a release removes it before sending.
 * MouseMove takes its buttons from the caller instead.
 */
#include "tests/support/ui/ui_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

namespace NTest
{

namespace
{
// The buttons held down across calls, shared by the press, release, click and double-click
// helpers.
Qt::MouseButtons g_buttons;

void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, g_buttons, mods);
    QApplication::sendEvent(widget, &event);
}
} // namespace

void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers mods, const QString& text)
{
    // The pointer becomes null if handling the press destroys the widget, and the release is then
    // not sent.
    QPointer<QWidget> target = widget;
    const bool hadFocus = widget->hasFocus();
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(widget, &press);
    // The release goes where the focus is now, as the keyboard's does.
    if (hadFocus)
        target = QApplication::focusWidget();
    if (!target)
        return;
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}

void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
    {
        const QChar upper = c.toUpper();
        // ASCII characters send Qt's code for their upper-case key, so 'a' sends Qt::Key_A with
        // the text "a"; other characters send Key_unknown and carry only their text.
        const int key = upper.unicode() < 0x80 ? int(upper.unicode()) : int(Qt::Key_unknown);
        // Only upper-case letters get Shift; for example '!' is sent without it.
        const Qt::KeyboardModifiers mods = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        PressKey(widget, key, mods, QString(c));
    }
}

void MousePress(QWidget* widget, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    g_buttons |= button;
    SendMouse(widget, QEvent::MouseButtonPress, pos, button, mods);
}

void MouseRelease(QWidget* widget, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    g_buttons &= ~Qt::MouseButtons(button);
    SendMouse(widget, QEvent::MouseButtonRelease, pos, button, mods);
}

void Click(QWidget* widget, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    const QPointer<QWidget> alive = widget;
    MousePress(widget, pos, button, mods);
    // If the press destroyed the widget, no release is sent, but the button is still cleared from
    // the held set.
    if (alive)
        MouseRelease(widget, pos, button, mods);
    else
        g_buttons &= ~Qt::MouseButtons(button);
}

void DoubleClick(QWidget* widget, QPoint pos, Qt::MouseButton button)
{
    Click(widget, pos, button);
    g_buttons |= button;
    // The second press of a double click arrives as MouseButtonDblClick, with the button held
    // again.
    SendMouse(widget, QEvent::MouseButtonDblClick, pos, button, Qt::NoModifier);
    MouseRelease(widget, pos, button);
}

void MouseMove(QWidget* widget, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void Wheel(QWidget* widget, QPoint pos, int delta, Qt::KeyboardModifiers mods)
{
    // The turn is vertical only: the angle delta is (0, delta) and there is no pixel delta.
    QWheelEvent event(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

} // namespace NTest
