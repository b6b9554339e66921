// What the master-data editors and their windows ask of the central-unit manager: the table
// area at the start of its transfer buffer, where a table waits with its length until the
// transfers send it; the firmware features the tables depend on; the connection; and the live
// state of a module. The manager of the open project installs itself while it exists; without
// one the editors build no table and show no live state. Tests may install a unit of their own.
#pragma once

#include "platform/base/wintypes.h"

#include <vector>

class IZntrEdit
{
  public:
    // The tables that wait in the area, one at a time.
    enum ETable
    {
        eTableIoIds,
        eTableDescr,
        eTableDisplay,
        eTableBacnet,
        TABLES
    };
    // Bytes of the area; a table with its CRC lies below.
    static constexpr int AREA_BYTES = 256000;

    virtual ~IZntrEdit() = default;

    // --- the table area ---
    // The length of the table that waits for its upload (0 when none).
    virtual DWORD GetPending(ETable eTable) const = 0;
    // Puts the table at the start of the area (at most AREA_BYTES - 2 bytes are taken), after
    // clearing the area when bClear, and sets its pending length.
    virtual void QueueTable(ETable eTable, const std::vector<BYTE>& table, bool bClear) = 0;
    // The table waits no more (its pending length 0).
    virtual void DropTable(ETable eTable) = 0;
    // An upload runs (it may be reading the area).
    virtual bool IsTransfer() const = 0;

    // --- the unit ---
    // Queues the ordinary login ("login supervisor dp"); 1 while the unit is connected, -1
    // otherwise. The maintenance login goes only through the owner of the unit's state; while a
    // holder keeps it, nothing is sent.
    virtual int ChkConnect() = 0;
    // The unit answered in this connection; its firmware speaks BACnet (5.0.0), takes the
    // display-module table (5.0.16); its version (a * 10000 + b * 100 + c, 0 before it answered).
    virtual bool IsConnected() const = 0;
    virtual bool HasFwBacnet() const = 0;
    virtual bool HasFwDispq() const = 0;
    virtual int GetFwVersion() const = 0;

    // --- the live state of a module (bus positions 1 to 1000; another reads false) ---
    // Its power supply failed.
    virtual bool IsSupplyFailed(int nBus) const = 0;
    // Its words are taken afresh from the unit's next answer.
    virtual void ForgetAnswer(int nBus) = 0;
};

namespace NZntrHooks
{
inline IZntrEdit* s_pEdit = nullptr;
} // namespace NZntrHooks

// The unit the editors talk to (nullptr: none).
inline IZntrEdit* GetZntrEdit()
{
    return NZntrHooks::s_pEdit;
}

inline void SetZntrEdit(IZntrEdit* pEdit)
{
    NZntrHooks::s_pEdit = pEdit;
}
