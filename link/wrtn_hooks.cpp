#include "link/wrtn_hooks.h"

#include "link/zntr_mngr.h"

namespace
{

// The central-unit manager of the open project, as the maintenance sees it.
class CZntrMngrWrtn : public IZntrWrtn
{
  public:
    DWORD GetSlotInputs(int nBus) const override
    {
        return g_pZntrMngr ? g_pZntrMngr->GetSlotInputs(nBus) : 0;
    }
    DWORD GetSlotOutputs(int nBus) const override
    {
        return g_pZntrMngr ? g_pZntrMngr->GetSlotOutputs(nBus) : 0;
    }
    int SetOutput(int nBus, int nOutput, int nValue) override
    {
        return g_pZntrMngr ? g_pZntrMngr->SetOutput(nBus, nOutput, nValue, false) : 0;
    }
    int SendUpdate(int nBus) override
    {
        return g_pZntrMngr ? g_pZntrMngr->SendUpdate(nBus, false) : 0;
    }
};

CZntrMngrWrtn s_zntr;
IZntrWrtn* s_pInstalled = nullptr;

} // namespace

IZntrWrtn& GetZntrWrtn()
{
    return s_pInstalled ? *s_pInstalled : s_zntr;
}

IZntrWrtn* SetZntrWrtn(IZntrWrtn* pUnit)
{
    IZntrWrtn* pPrevious = s_pInstalled;
    s_pInstalled = pUnit;
    return pPrevious;
}
