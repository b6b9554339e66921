/*
 * Connects the maintenance interface IZntrWrtn to the open project's central-unit manager,
 * g_pZntrMngr. Each call is passed on to that manager, and returns 0, -1 or the bad-argument
 * result when no manager exists. The commands SetOutput and SendUpdate do not use the manager's
 * own result. Instead, Queued reports whether a line reached the protocol engine's queue.
 * GetZntrWrtn gives the installed unit, or this adapter when none is installed.
 */
#include "link/wrtn_hooks.h"

#include "link/prot_dp.h"
#include "link/zntr_mngr.h"

namespace
{

// 1 when the command put a line into the protocol engine's queue, 0 when the engine refused it
// (the link is down, the queue is full): the manager's own result does not tell for every line.
template <class TSend> int Queued(TSend send)
{
    // Without a manager or protocol engine nothing can be queued, so the send is not called at
    // all.
    if (!g_pZntrMngr || !g_pProt)
        return 0;
    const CProt_DP::CLineTicket before = g_pProt->LastQueued();
    send(*g_pZntrMngr);
    const CProt_DP::CLineTicket after = g_pProt->LastQueued();
    // A change in either the slot or the sequence number means the send queued a new line. For
    // example, slot 3 seq 17 before and slot 3 seq 18 after gives 1; an unchanged ticket gives 0.
    return after.nSlot != before.nSlot || after.nSeq != before.nSeq ? 1 : 0;
}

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
        return Queued([&](CZntrMngr& z) { z.SetOutput(nBus, nOutput, nValue, false); });
    }
    int SendUpdate(int nBus) override
    {
        return Queued([&](CZntrMngr& z) { z.SendUpdate(nBus, false); });
    }
    int ChkConnect(int nRole) override
    {
        return g_pZntrMngr ? g_pZntrMngr->ChkConnect(nRole) : -1;
    }
    int ReadIo(int nBus) override
    {
        return g_pZntrMngr ? g_pZntrMngr->ReadIo(nBus, false) : 0;
    }
    int SetMaintenance(int nBus, int nValue) override
    {
        // A bus position the manager rejects is refused here, before any line is sent.
        if (!g_pZntrMngr || !CZntrMngr::IsValidBus(nBus))
            return 0;
        return g_pZntrMngr->SetMaintenance(nBus, nValue, false);
    }
    int GetMaintResult(int nRequest, int nBus) const override
    {
        return g_pZntrMngr ? g_pZntrMngr->GetMaintResult(nRequest, nBus) : CZntrMngr::eReqBadArg;
    }
    int ClearMaintenance() override
    {
        return g_pZntrMngr ? g_pZntrMngr->ClearMaintenance(true) : 0;
    }
    int SendExternal(int nBus, int nValue) override
    {
        return g_pZntrMngr ? g_pZntrMngr->SendExternal(nBus, nValue, false) : 0;
    }
    int SendExternalClear() override
    {
        return g_pZntrMngr ? g_pZntrMngr->SendExternalClear(true) : 0;
    }
    int SendLogout() override
    {
        return g_pZntrMngr ? g_pZntrMngr->SendLogout(false) : 0;
    }
    bool HasMaintMarking() const override
    {
        return g_pZntrMngr && g_pZntrMngr->GetFwMaintGroups() != 0;
    }
    int GetPlantReadCount() const override
    {
        return g_pZntrMngr ? g_pZntrMngr->GetPollPasses() : 0;
    }
    void RequestStateQuery() override
    {
        if (g_pZntrMngr)
            g_pZntrMngr->SetStateQuery(1);
    }
};

CZntrMngrWrtn s_zntr;
IZntrWrtn* s_pInstalled = nullptr;

} // namespace

IZntrWrtn& GetZntrWrtn()
{
    // A unit installed through SetZntrWrtn takes precedence; with none installed, the manager
    // adapter s_zntr answers.
    return s_pInstalled ? *s_pInstalled : s_zntr;
}

IZntrWrtn* SetZntrWrtn(IZntrWrtn* pUnit)
{
    // The previous unit is returned so that a caller, such as a test, can put it back afterwards.
    IZntrWrtn* pPrevious = s_pInstalled;
    s_pInstalled = pUnit;
    return pPrevious;
}
