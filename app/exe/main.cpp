// The program: the one application object runs start-up, the message loop and shut-down.
#include "app/ui/tvxapp.h"

int main(int argc, char** argv)
{
    CTvxApp theApp;
    return theApp.Main(argc, argv);
}
