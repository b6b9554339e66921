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

QTimer* g_pEndSteps = nullptr;
bool g_bMainClosed = false;

void StopEndSteps()
{
    g_pEndSteps->stop();
    g_pEndSteps->deleteLater();
    g_pEndSteps = nullptr;
    g_bMainClosed = false;
}

// One step of the end the system asked for, every 100 ms until the main window has gone: an open
// box or dialog first (the code that opened it goes on when it returns; the windows ask nothing
// now), then the main window, closed once as its close box closes it; a box its close opens is
// closed in turn. Without a main window the event loop ends.
void EndStep()
{
    // An application that was not asked to end (the one that was has gone) is left alone.
    const CWinApp* pApp = AfxGetApp();
    if (pApp && !pApp->IsEndRequested())
    {
        StopEndSteps();
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget())
    {
        modal->close();
        return;
    }
    if (CWnd* pMain = AfxGetMainWnd())
    {
        if (!g_bMainClosed)
            pMain->PostMessage(WM_CLOSE);
        g_bMainClosed = true;
        return;
    }
    StopEndSteps();
    QCoreApplication::quit();
}

void CloseNow()
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->RequestEnd();
    if (g_pEndSteps)
        return;
    g_pEndSteps = new QTimer(QCoreApplication::instance());
    QObject::connect(g_pEndSteps, &QTimer::timeout, &EndStep);
    g_pEndSteps->start(100);
    EndStep();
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
