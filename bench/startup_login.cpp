// The program's start as a process of its own, up to its shown login dialog: the main of tvx4800
// with a settings.ini without automatic login.
#include "app/ui/closesignal.h"
#include "app/ui/tvxapp.h"
#include "bench/shown_window.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    NApp::CloseOnSignal();
    NBench::ExitWhenShown();
    CTvxApp theApp;
    return theApp.Main(argc, argv);
}
