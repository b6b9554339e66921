// Every message box of the program goes through NPlat::MessageBox. The widget layer installs
// the real box; tests install an answerer that records the boxes and returns scripted answers.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/seam.h"
#include "platform/base/wintypes.h"

namespace NPlat
{

struct MsgBoxArgs
{
    HWND hOwner = nullptr;
    CString text;
    CString caption;
    UINT flags = 0;
};

using MsgBoxHandler = CSeam<int(const MsgBoxArgs&)>::Handler;

// Shows a box and returns the button id (IDOK, IDYES, ...).
int MessageBox(HWND hOwner, const char* text, const char* caption, UINT flags);

// The boxes and modal windows being shown on this thread, each with its own event loop that
// runs what came meanwhile. A CModalLoop counts one while it lives.
int ModalLoopsOpen();
class CModalLoop
{
  public:
    CModalLoop();
    ~CModalLoop();
    CModalLoop(const CModalLoop&) = delete;
    CModalLoop& operator=(const CModalLoop&) = delete;
};

// Installs the handler that shows boxes; returns the previous one.
MsgBoxHandler SetMessageBoxHandler(MsgBoxHandler handler);

// The caption AfxMessageBox uses (the application's name).
void SetAppName(const char* name);
CString GetAppName();

} // namespace NPlat

int AfxMessageBox(const char* text, UINT nType = MB_OK, UINT nIDHelp = 0);
