// The central-unit manager as the maintenance sees it (IZntrWrtn): the manager's module slots,
// its request slots and its command lines; a command answers 1 only when the protocol engine
// queued its line. The manager installs it while it exists.
#pragma once

#include "link/wrtn_hooks.h"

class CZntrMngr;

class CZntrWrtn : public IZntrWrtn
{
  public:
    explicit CZntrWrtn(CZntrMngr& zntr) : m_z(zntr)
    {
    }

    DWORD GetSlotInputs(int nBus) const override;
    DWORD GetSlotOutputs(int nBus) const override;
    int SetOutput(int nBus, int nOutput, int nValue) override;
    int SendUpdate(int nBus) override;
    int ChkConnect(int nRole) override;
    int ReadIo(int nBus) override;
    int SetMaintenance(int nBus, int nValue) override;
    int GetMaintResult(int nRequest, int nBus) const override;
    int ReadModuleIo(int nBus) override;
    int GetModuleIoResult(int nRequest, int nBus, DWORD& nInputs, DWORD& nOutputs) const override;
    int ClearMaintenance() override;
    int SendExternal(int nBus, int nValue) override;
    int SendExternalClear() override;
    int SendLogout() override;
    bool HasMaintMarking() const override;
    int GetPlantReadCount() const override;
    CWrtnLine LastLine() const override;
    int GetLineFate(const CWrtnLine& line, std::int64_t& nSentMs, unsigned& nFaults) const override;
    bool IsLinkUp() const override;
    unsigned GetLineFaults() const override;
    void RequestStateQuery() override;

  private:
    int Lost(int nResult, int nRequest) const;

    CZntrMngr& m_z;
};
