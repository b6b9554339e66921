/*
 * Finds controls by their id below a window and acts on them through Qt as a user's keys and
 * clicks would, so the program's own handlers run. RunModal and DriveNextModal put a driver inside
 * a modal dialog's event loop: RunModal with a zero-time timer set before DoModal starts that
 * loop, DriveNextModal with a 20 ms poll for the active modal widget. After a driver stops at a
 * fatal failure, EndDialogsOfFailedTest keeps cancelling modal dialogs for the rest of that test,
 * so the test ends instead of waiting in a loop.
 */
#include "tests/support/ui/dialog_driver.h"

#include "platform/ui/dialog.h"
#include "platform/ui/ipaddress_widget.h"
#include "platform/ui/menu.h"
#include "tests/support/event_loop.h"
#include "tests/support/keep_output.h"
#include "tests/support/ui/ui_input.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <gtest/gtest.h>

namespace NTest
{

QWidget* Control(QWidget* window, int nID)
{
    if (!window)
        return nullptr;
    // Every descendant is searched, not only direct children; the first match in findChildren's
    // order is returned.
    for (QWidget* child : window->findChildren<QWidget*>())
        if (NPlat::GetControlId(child) == nID)
            return child;
    return nullptr;
}

void TypeInto(QWidget* window, int nID, const QString& text)
{
    QWidget* w = Control(window, nID);
    if (!w)
    {
        ADD_FAILURE() << "no control " << nID;
        return;
    }
    w->setFocus(Qt::TabFocusReason);
    // Selecting the old text first makes the typed text replace it rather than add to it; with an
    // empty text, Delete then removes the selection.
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->selectAll();
    else if (auto* ip = dynamic_cast<NPlat::CIpAddressWidget*>(w))
        ip->FocusField(0); // its first field, selected; dots move on to the next
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->selectAll();
    if (text.isEmpty())
        PressKey(w, Qt::Key_Delete);
    else
        TypeText(w, text);
}

QString TextOf(QWidget* window, int nID)
{
    return QString::fromUtf8(NPlat::GetWidgetText(Control(window, nID)).GetString());
}

void ClickButton(QWidget* window, int nID)
{
    auto* button = qobject_cast<QAbstractButton*>(Control(window, nID));
    if (!button)
    {
        ADD_FAILURE() << "no button " << nID;
        return;
    }
    // A click takes the focus first, as the mouse does.
    if (button->isEnabled() && (button->focusPolicy() & Qt::ClickFocus))
        button->setFocus(Qt::MouseFocusReason);
    button->click();
}

bool IsEnabled(QWidget* window, int nID)
{
    QWidget* w = Control(window, nID);
    return w && w->isEnabled();
}

bool IsChecked(QWidget* window, int nID)
{
    auto* button = qobject_cast<QAbstractButton*>(Control(window, nID));
    return button && button->isChecked();
}

void PressEscape(QWidget* window)
{
    QWidget* focus = QApplication::focusWidget();
    // The key goes to the focused control inside the window, which sees it first as with a real
    // key; without one, to the window itself.
    PressKey(focus && window->isAncestorOf(focus) ? focus : window, Qt::Key_Escape, Qt::NoModifier, "\x1b");
}

void PressEnter(QWidget* window)
{
    QWidget* focus = QApplication::focusWidget();
    PressKey(focus && window->isAncestorOf(focus) ? focus : window, Qt::Key_Return, Qt::NoModifier, "\r");
}

void CloseBox(QWidget* window)
{
    // sendEvent delivers at once, so the window's close handler has run when this returns.
    QCloseEvent event;
    QApplication::sendEvent(window, &event);
}

long long RunModal(CDialog& dlg, const std::function<void(QWidget* window)>& drive)
{
    bool driven = false;
    // A zero-time timer fires only once an event loop runs, here the one DoModal below enters, so
    // the driver runs inside the dialog; driven records that it ran at all.
    QTimer::singleShot(0, [&]() {
        driven = true;
        // The QPointer turns null if the dialog is deleted while it is driven, so each later use
        // checks it.
        const QPointer<QWidget> window = dlg.GetWidget();
        if (!window)
            return;
        // The dialog is the active window, as it is for a user, so that focus moves happen.
        QApplication::setActiveWindow(window);
        // Waits at most 1000 ms for the activation, which the platform may give late.
        PumpUntil([&]() { return !window || window->isActiveWindow(); }, 1000);
        if (window)
            drive(window);
        if (!window || !window->isVisible())
            return;
        // Still open: give pending work a moment, then end it.
        QTimer::singleShot(3000, [window]() {
            if (auto* box = qobject_cast<QDialog*>(window.data()); box && box->isVisible())
            {
                ADD_FAILURE() << "dialog still open after the driver";
                box->done(IDCANCEL);
            }
        });
    });
    // DoModal blocks here until the dialog ends; every timer above runs inside it.
    const long long result = dlg.DoModal();
    EXPECT_TRUE(driven) << "the dialog ended before the driver ran";
    return result;
}

QString SavePicture(QWidget* window, const QString& name)
{
    const QString dir = QDir(QDir::tempPath()).filePath("tvx_pictures");
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + ".png");
    // Texts set just before are laid out first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window->grab().save(path, "PNG");
    KeepOutput(path);
    return path;
}

namespace
{

// A driver that stopped at a fatal failure leaves its dialog open, and the program may open
// others no driver waits for (a selection shown again once the dialog closed): each is ended
// with IDCANCEL while the failed test lasts, so that the test ends instead of waiting in a
// dialog's loop until it is killed.
void EndDialogsOfFailedTest()
{
    // One timer per test: the test pointer stored in its property tells whether the current test
    // already has one, so repeated calls add none.
    static QPointer<QTimer> s_timer;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (s_timer && s_timer->property("test").value<const void*>() == test)
        return;
    // Parented to the application object, the timer outlives both the dialog and the driver.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setProperty("test", QVariant::fromValue(static_cast<const void*>(test)));
    s_timer = timer;
    const auto endModal = [timer, test]() {
        // Once gtest has moved on to another test, the timer stops and deletes itself.
        if (::testing::UnitTest::GetInstance()->current_test_info() != test)
        {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()); box && box->isVisible())
            box->done(IDCANCEL);
    };
    QObject::connect(timer, &QTimer::timeout, endModal);
    timer->start(100);
    // Runs once at once, so the dialog open now ends without waiting for the first 100 ms tick.
    endModal();
}

} // namespace

void DriveNextModal(const std::function<void(QWidget* window)>& drive, int timeoutMs)
{
    DriveNextModal(QString(), drive, timeoutMs);
}

void DriveNextModal(const QString& title, const std::function<void(QWidget* window)>& drive, int timeoutMs)
{
    // Both live on the heap because the lambda outlives this call; each is freed when a dialog is
    // found or the time runs out.
    auto* poll = new QTimer();
    auto* clock = new QElapsedTimer();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, [poll, clock, title, drive, timeoutMs]() {
        QWidget* modal = QApplication::activeModalWidget();
        // A dialog not yet shown, or one with another title, is passed over until timeoutMs has
        // gone.
        if (!modal || !modal->isVisible() || (!title.isEmpty() && modal->windowTitle() != title))
        {
            if (clock->elapsed() > timeoutMs)
            {
                ADD_FAILURE() << "no modal dialog showed " << title.toStdString();
                poll->deleteLater();
                delete clock;
            }
            return;
        }
        // Stopped before drive runs, so the poll does not fire again while a driver opens further
        // dialogs in nested loops.
        poll->stop();
        poll->deleteLater();
        delete clock;
        const QPointer<QWidget> window = modal;
        QApplication::setActiveWindow(window);
        PumpUntil([&]() { return !window || window->isActiveWindow(); }, 1000);
        if (window)
            drive(window);
        // HasFatalFailure also catches an ASSERT that returned from drive early.
        if (::testing::Test::HasFatalFailure())
            EndDialogsOfFailedTest();
    });
    poll->start(20);
}

bool ChooseMenuItem(QWidget* window, unsigned nID)
{
    CWnd* pWnd = CWnd::FromWidget(window);
    CMenu* pMenu = pWnd ? pWnd->GetMenu() : nullptr;
    for (int i = 0; pMenu && i < pMenu->GetMenuItemCount(); ++i)
        if (CMenu* pPopup = pMenu->GetSubMenu(i); pPopup && pPopup->FindAction(nID))
        {
            // Emitting aboutToShow runs the popup's update handlers, which set each item's enabled
            // state before it is checked.
            Q_EMIT pPopup->GetQMenu()->aboutToShow();
            QAction* pAction = pPopup->FindAction(nID);
            if (!pAction->isEnabled())
                return false;
            pAction->trigger();
            // Gives the command's posted work 50 ms to run before the caller checks its effect.
            PumpFor(50);
            return true;
        }
    return false;
}

} // namespace NTest
