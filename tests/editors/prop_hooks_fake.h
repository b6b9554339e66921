// The application's side of the settings as the editors ask it: the rights of the user and the
// user's name, set by the test.
#pragma once

#include "project/prop_hooks.h"

namespace NTest
{

class CPropHooksFake : public IPropHooks
{
  public:
    void SetParamsPending() override
    {
    }
    void SetBacnetIpPending() override
    {
    }
    CString GetUnitSerial() const override
    {
        return CString();
    }
    bool HasRight(int nRight) const override
    {
        return m_bRight && nRight == m_nRight;
    }
    CString GetUserName() const override
    {
        return m_strUser;
    }

    bool m_bRight = true; // the user holds the right m_nRight
    int m_nRight = 2;
    CString m_strUser = "MÜLLER";
};

} // namespace NTest
