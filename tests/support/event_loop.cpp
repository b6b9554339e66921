/*
 * Pumps the Qt event loop by polling: each round processes events for up to 10 ms, then sleeps 1
 * ms, with elapsed time measured by QElapsedTimer.
 */
#include "tests/support/event_loop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace NTest
{

bool PumpUntil(const std::function<bool()>& cond, int maxMs)
{
    QElapsedTimer t;
    t.start();
    // cond is checked before the timer, so a condition that already holds returns true even when
    // maxMs is 0.
    while (!cond())
    {
        if (t.elapsed() > maxMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void PumpFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

} // namespace NTest
