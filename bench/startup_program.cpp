// The program's own start as a process of its own: the main of tvx4800 with an application that
// writes "shown" to standard output once its main window is shown, and then ends without running
// the event loop (the shut-down is the program's own).
#include "app/ui/closesignal.h"
#include "app/ui/tvxapp.h"

#include <QApplication>

#include <cstdio>

namespace
{
class CStartOnlyApp : public CTvxApp
{
  public:
    BOOL InitInstance() override
    {
        const BOOL ok = CTvxApp::InitInstance();
        if (ok)
        {
            QApplication::processEvents();
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
        }
        return ok;
    }
    int Run() override
    {
        return 0;
    }
};
} // namespace

int main(int argc, char** argv)
{
    QApplication qtApp(argc, argv);
    NApp::CloseOnSignal();
    CStartOnlyApp theApp;
    return theApp.Main(argc, argv);
}
