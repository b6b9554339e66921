// What the module manager asks of the central-unit manager: its live module slots, and the
// commands that send the data-word and register tables with their protocol parameters. The
// central-unit manager implements it and installs itself while it exists; without one the
// module manager builds its tables and sends nothing.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

namespace NMldr
{

class IZntrTables
{
  public:
    virtual ~IZntrTables() = default;

    // --- the module slots, by bus position 1 to 1000 ---
    // The slot gets the serial text (and its number), the module type from the type text and
    // the BACnet notification class.
    virtual void SetSlotModule(int nBus, const CString& strSnr, const CString& strTyp, int nNtfClass) = 0;
    virtual CString GetSlotSerial(int nBus) const = 0;
    virtual DWORD GetSlotInputs(int nBus) const = 0;
    virtual DWORD GetSlotOutputs(int nBus) const = 0;
    virtual void SetSlotWords(int nBus, DWORD nInputs, DWORD nOutputs) = 0;

    // --- commands; results as the central-unit manager gives them ---
    virtual int ReadSignature() = 0;
    virtual int ResetCmd() = 0;
    // Request the upload of the table: 0 started, 1 refused.
    virtual int SendVdwTable() = 0;
    virtual int SendRegNrTable() = 0;
    // 0 when queued, 1 when not.
    virtual int Send3964rPara(int nBlock, int nExtBlock, int nErrBlock, bool bNotify) = 0;
    virtual int SendModbusPara(int nSlave, int nRegOffset, bool bNotify) = 0;
    virtual int SendProtocol(int nProtocol, bool bNotify) = 0;
};

void SetZntrTables(IZntrTables* pTables);
IZntrTables* GetZntrTables();

} // namespace NMldr
