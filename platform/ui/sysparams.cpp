/*
 * Reports the scroll-bar size from the widget style and the wheel lines from a program setting in
 * g_wheelLines or else Qt's style hints. Fixed fallbacks apply when no suitable Qt application
 * exists.
 */
#include "platform/ui/sysparams.h"

#include <QApplication>
#include <QStyle>
#include <QStyleHints>

int GetSystemMetrics(int nIndex)
{
    if (nIndex != SM_CXVSCROLL && nIndex != SM_CYHSCROLL)
        return 0;
    // Without a widget application there is no style: the usual bar size.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
}

namespace NPlat
{
namespace
{
std::optional<int> g_wheelLines;
}

int GetWheelScrollLines()
{
    if (g_wheelLines)
        return *g_wheelLines < 0 ? WHEEL_PAGESCROLL : *g_wheelLines;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 3;
    return QGuiApplication::styleHints()->wheelScrollLines();
}

void SetWheelScrollLines(std::optional<int> lines)
{
    g_wheelLines = lines;
}
} // namespace NPlat
