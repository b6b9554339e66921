// Input for widget tests: key presses, typing, mouse buttons, moves and wheel turns sent to a
// widget as Qt events, the way the window system would deliver them.
#pragma once

#include <QPoint>
#include <QString>

class QWidget;

namespace NTest
{

// Press and release of one key; text is what the key types (empty for none).
void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString());
// Types each character with a press and release of its key.
void TypeText(QWidget* widget, const QString& text);

void MousePress(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                Qt::KeyboardModifiers mods = Qt::NoModifier);
void MouseRelease(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers mods = Qt::NoModifier);
void Click(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers mods = Qt::NoModifier);
// Press, release, double click, release: what a double click delivers.
void DoubleClick(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton);
void MouseMove(QWidget* widget, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton);
// One turn of the wheel by delta eighths of a degree (120 is one notch).
void Wheel(QWidget* widget, QPoint pos, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier);

} // namespace NTest
