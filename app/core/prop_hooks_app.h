// The application's side of the settings windows: the central unit of the open project and the
// rights of the current user (project/prop_hooks.h). Installed with SetPropHooks at start-up.
#pragma once

#include "project/prop_hooks.h"

class CAppPropHooks : public IPropHooks
{
  public:
    void SetParamsPending() override;
    void SetBacnetIpPending() override;
    CString GetUnitSerial() const override;
    bool HasRight(int nRight) const override;
    CString GetUserName() const override;
};
