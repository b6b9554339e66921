// The peer of the program's start: a bare Qt widgets program that shows a main window with the
// program's menu bar, writes "shown" to standard output and ends.
#include "bench/menu_bar.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    NBench::AddMainMenu(window.menuBar());
    window.setCentralWidget(new QWidget());
    window.showMaximized();
    QApplication::processEvents();
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
    return 0;
}
