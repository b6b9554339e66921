// For the start-up programs: writes "shown" to standard output as soon as the first top-level
// window has been shown and its first events handled, and ends the process there.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace NBench
{

class CExitWhenShown : public QObject
{
  public:
    bool eventFilter(QObject* pObj, QEvent* pEvent) override
    {
        auto* widget = qobject_cast<QWidget*>(pObj);
        if (pEvent->type() == QEvent::Show && widget && widget->isWindow() && !m_bSeen)
        {
            m_bSeen = true;
            // After the window's posted events (layout, first paint).
            QTimer::singleShot(0, [] {
                QApplication::processEvents();
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

  private:
    bool m_bSeen = false;
};

inline void ExitWhenShown()
{
    static CExitWhenShown filter;
    qApp->installEventFilter(&filter);
}

} // namespace NBench
