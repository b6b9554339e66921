// Ends the program in order on SIGTERM, SIGINT or SIGHUP (the terminal's Ctrl+C, a logout): open
// boxes and dialogs are cancelled one after the other, then the main window is closed as its close
// box does it; without a main window the event loop ends.
#pragma once

namespace NApp
{
// Installs the handlers once; needs the Qt application.
void CloseOnSignal();
} // namespace NApp
