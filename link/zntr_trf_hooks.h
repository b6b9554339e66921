// What the transfers, the connection information and the data synchronisation of the
// central-unit manager ask of the parts above it. The application implements the view and hands
// it to the manager (CZntrMngr::SetView); without it nothing is shown or written. The module
// data is the open project's module manager unless another is given (CZntrMngr::SetMldrData).
#pragma once

#include "platform/base/wintypes.h"

#include <vector>

// The module data of the open project (the module manager).
class IZntrMldrData
{
  public:
    virtual ~IZntrMldrData() = default;
    // Modules of the installation: the I/O states go up and down for bus positions 1 to this.
    virtual int GetMldrCount() = 0;
    // The MODBUS register and 3964R data-word tables, entry by entry as they are sent.
    virtual void GetRegNrTable(std::vector<WORD>& table) = 0;
    virtual void GetVdwTable(std::vector<WORD>& table) = 0;
    // Fills the module slots with the project's last stored I/O states.
    virtual void CreateIOtable() = 0;
};

// The application, the main frame and the main view.
class IZntrView
{
  public:
    virtual ~IZntrView() = default;
    // Writes the live settings record into the table "Prop"; FALSE when that failed.
    virtual BOOL WritePropCard() = 0;
    // Monitoring is on; switch it on (the main window's command 32775); attach it again
    // after a transfer when it is on.
    virtual bool IsWchnOn() const = 0;
    virtual void SwitchWchnOn() = 0;
    virtual void AttachWchn() = 0;
    // Repaints the main view (also its synchronisation box).
    virtual void Repaint() = 0;
    // The synchronisation box of the main view: bit 0 shown; the view lays itself out anew.
    virtual void SetSyncBox(int nBits) = 0;
    // The application's wait cursor is refreshed after a transfer.
    virtual void RefreshWaitCursor() = 0;
};
