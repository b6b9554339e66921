// What the logic links ask of the central-unit manager: the upload of the link program that
// they have put into the compiler (IZntrVrknPrg, link/zntr_hooks.h), and what the link editor's
// send watches. The manager of the open project installs itself while it exists; without one
// nothing is sent.
#pragma once

class IZntrVrkn
{
  public:
    virtual ~IZntrVrkn() = default;
    // Compiles the link program and starts its upload: -1 started or nothing to send, 1 not
    // connected or refused (another transfer runs, the program is too large).
    virtual int SendVrkn() = 0;
    // The unit answered in this connection.
    virtual bool IsConnected() const = 0;
    // Set: monitoring is switched on again once the link program has gone up (the flag is
    // cleared then).
    virtual int GetRestoreWchn() const = 0;
    virtual void SetRestoreWchn(int bRestore) = 0;
    // The link program is on its way to the unit, from the request to the end of the upload.
    virtual bool IsVrknUploadRunning() const = 0;
};

namespace NZntrHooks
{
inline IZntrVrkn* s_pVrkn = nullptr;
} // namespace NZntrHooks

// The unit the logic links talk to (nullptr: none).
inline IZntrVrkn* GetZntrVrkn()
{
    return NZntrHooks::s_pVrkn;
}

inline void SetZntrVrkn(IZntrVrkn* pVrkn)
{
    NZntrHooks::s_pVrkn = pVrkn;
}
