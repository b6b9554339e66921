// The widget application of the benchmarks, on the offscreen platform unless another is set.
#pragma once

#include <QApplication>

#include <cstdlib>

namespace NBench
{

inline QApplication& App()
{
    static int argc = 1;
    static char name[] = "tvx_bench";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Kept to the end of the process: Qt's own globals go before a static application would.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

} // namespace NBench
