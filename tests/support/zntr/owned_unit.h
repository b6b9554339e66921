// A central unit of a test that plays the module words and the outputs and inputs switched, with
// the program's owner of what is set in it: whatever switches an output or input does so through
// the owner (IZntrOwed::Switch), which sends it as SetOutput or SetInput of the test's unit. The
// owner's other lines are refused, as by a unit that is not there; a test overrides what it plays.
#pragma once

#include "link/wrtn_hooks.h"
#include "link/zntr_owed.h"

namespace NTest
{

class COwnedUnit : public IZntrWrtn, public IZntrModeLines
{
  public:
    IZntrOwed& Owed() override
    {
        return m_owed;
    }
    int SetInput(int /*nBus*/, int /*nInput*/, int /*nValue*/) override
    {
        return 0;
    }
    int SendSimulation(int /*nValue*/) override
    {
        return 0;
    }
    int SendManual(int /*nValue*/) override
    {
        return 0;
    }
    int SendLoglevel(int /*nLevel*/) override
    {
        return 0;
    }
    int SendPause(int /*nSeconds*/) override
    {
        return 0;
    }
    int SendExternalClear() override
    {
        return 0;
    }
    int SendExternal(int /*nBus*/, int /*nValue*/) override
    {
        return 0;
    }
    int SendExternalTimeout(int /*nSeconds*/) override
    {
        return 0;
    }
    int SendLogout() override
    {
        return 0;
    }
    int SendLogin() override
    {
        return -1;
    }
    int SetMaintenance(int /*nBus*/, int /*nValue*/) override
    {
        return 0;
    }
    int ClearMaintenance() override
    {
        return 0;
    }

  private:
    CZntrOwed m_owed{*this, *this};
};

} // namespace NTest
