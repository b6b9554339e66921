// What the maintenance asks of the central-unit manager: the input and output words the unit
// last reported for a module, and the commands that switch an output and ask for fresh words.
// The manager's side forwards to g_pZntrMngr (link/wrtn_hooks.cpp); without a manager the words
// read 0 and the commands are refused. Tests install a unit of their own.
#pragma once

#include "platform/base/wintypes.h"

class IZntrWrtn
{
  public:
    virtual ~IZntrWrtn() = default;
    // Bus positions 1 to 1000 (bit k - 1 = input or output k); 0 for any other position.
    virtual DWORD GetSlotInputs(int nBus) const = 0;
    virtual DWORD GetSlotOutputs(int nBus) const = 0;
    // Queues "[%d] output %d %d %d"; 1 when queued, 0 when refused.
    virtual int SetOutput(int nBus, int nOutput, int nValue) = 0;
    // Queues "[%d] update %d": the unit reports the module's words again; 1 when queued.
    virtual int SendUpdate(int nBus) = 0;
};

// The unit the maintenance talks to: the one installed, else the central-unit manager's side.
IZntrWrtn& GetZntrWrtn();
// Installs a unit (nullptr: back to the central-unit manager); returns the previous one.
IZntrWrtn* SetZntrWrtn(IZntrWrtn* pUnit);
