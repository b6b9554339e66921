// What the settings windows need from the parts above the project model: the central unit sends
// changed parameters at its next step and names its serial number, and the current user's rights
// are asked. The application installs the one implementation.
#pragma once

#include "platform/base/cstring.h"

class IPropHooks
{
  public:
    virtual ~IPropHooks() = default;
    // The protocol parameters go to the central unit again at its next connection step.
    virtual void SetParamsPending() = 0;
    // The BACnet/IP parameters go to the central unit again at its next connection step.
    virtual void SetBacnetIpPending() = 0;
    // The serial-number text the central unit reported; empty when it reported none.
    virtual CString GetUnitSerial() const = 0;
    // True when the current user holds the right (1 to 4).
    virtual bool HasRight(int nRight) const = 0;
    // The login name of the current user; empty when nobody is logged in.
    virtual CString GetUserName() const
    {
        return CString();
    }
};

// Null until the application installs its hooks: nothing is made pending, no serial is known
// and no right is held.
void SetPropHooks(IPropHooks* pHooks);
IPropHooks* GetPropHooks();
