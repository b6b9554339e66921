// The program: the one application object runs start-up, the message loop and shut-down.
#include "app/ui/closesignal.h"
#include "app/ui/tvxapp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    // Ctrl+C in the terminal or a logout closes the program as its close box does.
    NApp::CloseOnSignal();
    CTvxApp theApp;
    return theApp.Main(argc, argv);
}
