// Ends the program in order on SIGTERM, SIGINT or SIGHUP (the terminal's Ctrl+C, a logout): the
// application is told that the system asks it to end (CWinApp::RequestEnd: no window asks the user
// any more), open boxes and dialogs are closed one after the other, then the main window is closed
// as its close box does it, and any box its close opens; without a main window the event loop
// ends.
#pragma once

namespace NApp
{
// Installs the handlers once; needs the Qt application.
void CloseOnSignal();
} // namespace NApp
