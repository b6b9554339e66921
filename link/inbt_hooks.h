// What commissioning asks of the logic links and the markers, which sit above the link folder.
// The logic links implement it; the application installs it. Without it commissioning checks
// no links, renumbers no markers and sends no link program.
#pragma once

#include "framework/mr.h"
#include "platform/base/cstring.h"

#include <vector>

class IInbtVrkn
{
  public:
    // A link the ordering could not place, with the identifiers it reads and drives.
    struct CUnplaced
    {
        CString sName;
        std::vector<CString> inputs;
        std::vector<CString> outputs;
    };

    virtual ~IInbtVrkn() = default;
    // Makes the marker and the link manager where none exists, with pListener registered as
    // a listener of each one made; Close deletes what Open made.
    virtual void Open(NMr::CMngr* pListener) = 0;
    virtual void Close(NMr::CMngr* pListener) = 0;
    // Numbers the markers anew, 1 to n in the order of their numbers.
    virtual void RenumberMarkers() = 0;
    // Orders the enabled links: TRUE when every link found its place, else FALSE with the
    // links left over. Throws NLib::CExcp for a link that names an unknown input, output or
    // module.
    virtual BOOL OrderVrkn(std::vector<CUnplaced>& unplaced) = 0;
    // Compiles the links and has the central-unit manager upload the program: true when the
    // upload started or there is nothing to send (the central-unit manager's transfer state
    // tells the two apart), false when the manager refused it (no connection, another transfer
    // running, a program too large). Throws NLib::CExcp when the links do not compile.
    // sLeftOut: which links the program leaves out and why, for the user (empty: none).
    virtual bool SendToZntr(CString& sLeftOut) = 0;
    // One of the keyword outputs EXTERNAL, SIMULATION, MANUAL, START (with case).
    virtual bool IsKeyword(const CString& sText) const = 0;
};

void SetInbtVrkn(IInbtVrkn* pVrkn);
IInbtVrkn* GetInbtVrkn();
