// The central-unit manager as the maintenance and the simulation window see it (IZntrWrtn): the
// manager's module slots, its request slots and its command lines, and the owner of what the
// program has set in the unit; a command answers 1 only when the protocol engine queued its
// line. The manager installs it while it exists.
#pragma once

#include "link/wrtn_hooks.h"
#include "link/zntr_owed.h"

class CZntrMngr;

class CZntrWrtn : public IZntrWrtn
{
  public:
    explicit CZntrWrtn(CZntrMngr& zntr) : m_z(zntr), m_lines(zntr), m_owed(*this, m_lines)
    {
    }
    CZntrWrtn(const CZntrWrtn&) = delete;
    CZntrWrtn& operator=(const CZntrWrtn&) = delete;

    DWORD GetSlotInputs(int nBus) const override;
    DWORD GetSlotOutputs(int nBus) const override;
    int SendUpdate(int nBus) override;
    int ChkConnect() override;
    int ReadIo(int nBus) override;
    int GetMaintResult(int nRequest, int nBus) const override;
    int ReadModuleIo(int nBus) override;
    int GetModuleIoResult(int nRequest, int nBus, DWORD& nInputs, DWORD& nOutputs) const override;
    void TellUser(const CString& strText) override;
    bool HasMaintMarking() const override;
    int GetPlantReadCount() const override;
    CWrtnLine LastLine() const override;
    int GetLineFate(const CWrtnLine& line, std::int64_t& nSentMs, unsigned& nFaults) const override;
    int GetLineAnswer(const CWrtnLine& line) const override;
    IZntrOwed& Owed() override
    {
        return m_owed;
    }
    const IZntrOwed& Owed() const
    {
        return m_owed;
    }
    // What the owner's steps found the user must be told, shown now (the application's timer,
    // outside every step).
    void TellWaiting()
    {
        m_owed.TellWaiting();
    }
    bool IsLinkUp() const override;
    bool IsPrgStale() const override;
    CString PrgStaleNote() const override;
    unsigned GetLineFaults() const override;
    void RequestStateQuery() override;

  private:
    // The lines that change the unit's state (outputs and inputs too): only the owner has them.
    class CModeLines final : public IZntrModeLines
    {
      public:
        explicit CModeLines(CZntrMngr& zntr) : m_z(zntr)
        {
        }
        int SetOutput(int nBus, int nOutput, int nValue) override;
        int SetInput(int nBus, int nInput, int nValue) override;
        int SendSimulation(int nValue) override;
        int SendManual(int nValue) override;
        int SendLoglevel(int nLevel) override;
        int SendPause(int nSeconds) override;
        int SendExternalClear() override;
        int SendExternal(int nBus, int nValue) override;
        int SendExternalTimeout(int nSeconds) override;
        int SendLogout() override;
        int SendLogin() override;
        int SetMaintenance(int nBus, int nValue) override;
        int ClearMaintenance() override;

      private:
        CZntrMngr& m_z;
    };

    int Lost(int nResult, int nRequest) const;

    CZntrMngr& m_z;
    CModeLines m_lines;
    CZntrOwed m_owed;
};
