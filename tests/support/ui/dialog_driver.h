// Drives dialogs in tests as a user does, by control id: type into an edit, click a button,
// press Escape or Enter, close the window; runs a modal dialog with a driver inside its loop;
// renders a window to PNG.
#pragma once

#include <QString>

#include <functional>

class CDialog;
class QWidget;

namespace NTest
{

// The control with this id inside the window; null when there is none.
QWidget* Control(QWidget* window, int nID);
template <class T> T* ControlAs(QWidget* window, int nID)
{
    return qobject_cast<T*>(Control(window, nID));
}
// Replaces the text of an edit by typing it (so upper case and change notifications happen); an IP
// address control gets the keys from its first field on ("10.0.0.1" fills all four).
void TypeInto(QWidget* window, int nID, const QString& text);
QString TextOf(QWidget* window, int nID);
// Clicks a button, check box or radio button (nothing when it is disabled).
void ClickButton(QWidget* window, int nID);
bool IsEnabled(QWidget* window, int nID);
bool IsChecked(QWidget* window, int nID);
void PressEscape(QWidget* window);
void PressEnter(QWidget* window);
// The close box of the window's title bar.
void CloseBox(QWidget* window);
// Chooses the item of the window's own menu as the user does: the popup that holds it opens (its
// update rule runs), then the item is taken and its command runs. False when the window has no
// such item or it is greyed.
bool ChooseMenuItem(QWidget* window, unsigned nID);
// Runs dlg.DoModal(); drive runs inside the dialog's loop once it shows. A dialog still open a
// few seconds after the driver returned fails the test and is ended with IDCANCEL.
long long RunModal(CDialog& dlg, const std::function<void(QWidget* window)>& drive);
// Drives the next modal dialog that shows (the active modal widget), once, within timeoutMs; for
// a dialog that another one opens inside its own loop. After a driver that stopped at a fatal
// failure, its dialog and every modal dialog shown later in the test are ended with IDCANCEL.
void DriveNextModal(const std::function<void(QWidget* window)>& drive, int timeoutMs = 10000);
// The same for the next modal dialog with this title (another one open at the time, such as the
// dialog whose command opens the box, is passed over).
void DriveNextModal(const QString& title, const std::function<void(QWidget* window)>& drive, int timeoutMs = 10000);
// Renders the window into a PNG in the temporary folder (kept in TVX_TEST_OUTPUT when set);
// the file's path.
QString SavePicture(QWidget* window, const QString& name);

} // namespace NTest
