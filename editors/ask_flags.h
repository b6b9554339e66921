// The editors' confirmation switches: one flag per question, kept by the application for the
// program run (it implements IAskFlags and installs itself at start-up). Without one installed
// the editors use flags of their own, all on at start.
#pragma once

#include "platform/base/wintypes.h"

namespace NAsk
{

// The flags by index.
enum EAsk
{
    eSaveMldr = 0,   // store a changed module
    eDeleteMldr = 1, // delete a module
    eDeleteMrkr = 2, // delete a marker
    eSaveVrkn = 3,   // store a changed link, maintenance group or group link
    eDeleteVrkn = 4, // delete a link, a maintenance group or a group link
    eReserve = 5,
    eDeleteWrtn = 6, // delete a maintenance template or run
    eCount = 7,
};

class IAskFlags
{
  public:
    virtual ~IAskFlags() = default;
    // The flag with that index (0 .. eCount - 1); TRUE while the question is to be asked.
    virtual BOOL& AskFlag(int nAsk) = 0;
};

void SetAskFlags(IAskFlags* pFlags);
// The flag with that index from the installed flags (or the editors' own).
BOOL& AskFlag(int nAsk);
// Clears the flag when the open project stores and deletes without asking; then the flag.
BOOL CheckAskFlag(int nAsk);

} // namespace NAsk
