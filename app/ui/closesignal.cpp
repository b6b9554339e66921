#include "app/ui/closesignal.h"

#include "platform/ui/winapp.h"
#include "platform/ui/wnd.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    // Only what is safe in a signal handler: one byte to the event loop.
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

void CloseNow()
{
    // An open box or dialog first (the code that opened it goes on when it returns), then the
    // main window.
    if (QWidget* modal = QApplication::activeModalWidget())
    {
        modal->close();
        QTimer::singleShot(100, &CloseNow);
        return;
    }
    if (CWnd* pMain = AfxGetMainWnd())
    {
        pMain->PostMessage(WM_CLOSE);
        return;
    }
    QCoreApplication::quit();
}
} // namespace

namespace NApp
{

void CloseOnSignal()
{
    if (g_signalPipe[0] >= 0 || !QCoreApplication::instance())
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, []() {
        char buf[16];
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], buf, sizeof buf);
        CloseNow();
    });
    struct sigaction sa = {};
    sa.sa_handler = &OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

} // namespace NApp
