// A project with motorised dampers in maintenance groups, the runs made of them, a central unit
// the run engine talks to (in memory, its dampers moving on the fake clock) and the engine's
// notifications as they come.
#pragma once

#include "link/wrtn_hooks.h"
#include "link/zntr_owed.h"
#include "maintenance/wrtn_grp_mngr.h"
#include "maintenance/wrtn_grp_vk_mngr.h"
#include "maintenance/wrtn_mngr.h"
#include "maintenance/wrtn_time.h"
#include "platform/base/clock.h"
#include "project/prop_card.h"
#include "tests/maintenance/maint_db.h"
#include "tests/support/zntr/sim_damper.h"

#include <QTemporaryDir>

#include <functional>

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace NTest
{

// The central unit as the run engine sees it: module words, its dampers, the lines it was sent
// ("login maintenance", "io 11", "output 11 2 1", ...), and the faults a test asks for.
class CRunUnit : public IZntrWrtn, public IZntrModeLines
{
  public:
    DWORD GetSlotInputs(int nBus) const override;
    DWORD GetSlotOutputs(int nBus) const override;
    int SetOutput(int nBus, int nOutput, int nValue) override;
    // No run simulates an input.
    int SetInput(int /*nBus*/, int /*nInput*/, int /*nValue*/) override
    {
        return 0;
    }
    int SendUpdate(int nBus) override;
    int ChkConnect() override;
    int SendLogin() override;
    int ReadIo(int nBus) override;
    int SetMaintenance(int nBus, int nValue) override;
    int GetMaintResult(int nRequest, int nBus) const override;
    int ReadModuleIo(int nBus) override;
    int GetModuleIoResult(int nRequest, int nBus, DWORD& nInputs, DWORD& nOutputs) const override;
    int SendExternal(int nBus, int nValue) override;
    int SendExternalTimeout(int nSeconds) override;
    int SendExternalClear() override;
    int SendSimulation(int nValue) override;
    int SendManual(int nValue) override;
    int SendLoglevel(int nLevel) override;
    int SendPause(int nSeconds) override;
    int SendLogout() override;
    int ClearMaintenance() override;
    bool HasMaintMarking() const override
    {
        return m_bMarking;
    }
    int GetPlantReadCount() const override
    {
        return m_nPlantReads;
    }
    bool IsLinkUp() const override
    {
        return !m_bLinkDown;
    }
    unsigned GetLineFaults() const override
    {
        return m_nLineFaults;
    }
    // Every line it took is answered "OK", but a refused login.
    CWrtnLine LastLine() const override
    {
        return CWrtnLine{static_cast<int>(m_all.size()) - 1, 0, 0};
    }
    int GetLineAnswer(const CWrtnLine& line) const override;
    IZntrOwed& Owed() override
    {
        return m_owed;
    }

    void SetDamper(int nBus, const CSimDamper::CConfig& cfg);
    // The lines sent since the last call.
    std::vector<std::string> Take();
    // Lines sent since the last Take that begin with the prefix.
    int Count(const std::string& prefix) const;

    std::map<int, DWORD> m_inputs; // besides the dampers' end switches
    std::map<int, DWORD> m_outputs;
    bool m_bConnected = true;
    bool m_bRefuseLogin = false; // "login maintenance" answered "ERROR"
    bool m_bMarking = false;
    bool m_bRefuseOutputs = false;
    // The link is down: lines are refused (a numbered request is taken and lost at once), the
    // words stand as last reported.
    bool m_bLinkDown = false;
    unsigned m_nLineFaults = 0;  // missed answers and dropped lines, as the protocol engine counts them
    int m_nMarkAnswer = 0;       // what GetMaintResult gives for every marking ("maintenance b 1")
    std::map<int, int> m_marked; // the modules' maintenance values as the unit keeps them
    int m_nPlantReads = 0;       // rounds of module states read
    std::vector<std::string> m_sent;

  private:
    int SendMode(const char* pszWord, int nValue);
    int Login(const std::string& sLine);
    void Sent(const std::string& line)
    {
        m_sent.push_back(line);
        m_all.push_back(line);
    }
    std::vector<std::string> m_all; // every line, for its answer
    std::map<std::pair<int, int>, CSimDamper> m_dampers;
    // The requests by number: 5 lost, or the value of a maintenance request; the words of an io
    // read as the unit answered it.
    std::map<int, int> m_requests;
    std::map<int, std::pair<DWORD, DWORD>> m_ioAnswers;
    std::map<int, DWORD> m_frozen; // the inputs last reported while the link is down
    int m_nRequest = 0;
    CZntrOwed m_owed{*this, *this};
};

// What the run manager notified: code, value and, for an entry, the position's index and state.
class CNtfLog : public NMr::CMngr
{
  public:
    struct CNtf
    {
        int nCode;
        int nValue;
        int nIndex;          // entries only, else -1
        int nState;          // entries only
        std::string text;    // texts only
        CWrtnCard::CPos pos; // entries only: the position as it was
        std::int64_t t;      // when (the program's clock)
    };
    CNtfLog() : NMr::CMngr(&m_card)
    {
    }
    void SetKind() override
    {
    }
    BOOL OnNotify(const NMr::CNotifyRec* pRec) override;
    // The codes notified for the position with that index, in order.
    std::vector<int> CodesOf(int nIndex) const;
    // The position with that index as it left the window (with what only memory keeps).
    CWrtnCard::CPos LastOf(int nIndex) const;
    // When the position with that index was first notified with the code; 0 never.
    std::int64_t TimeOf(int nIndex, int nCode) const;

    std::vector<CNtf> m_ntfs;

  private:
    struct CNoCard : NMr::CCard
    {
        void CopyFrom(const NMr::CCard&) override
        {
        }
        BOOL IsEqual(const NMr::CCard&) const override
        {
            return TRUE;
        }
    } m_card;
};

class CWrtnRunDb : public CMaintDb
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // A module of dampers at a bus position ("Tirl", "Rusk" or "Tirlo") and its serial.
    std::string DamperModule(int nBus, const char* pszType, const char* pszDevType = "BSK");
    // The damper output; its row id.
    LONG Damper(const char* pszName, int nBus, int nOutput);
    // A group of those dampers (row ids) with its standard links; its id.
    int Group(const char* pszName, const std::vector<LONG>& dampers, int nStartDelay = 0);
    // The group's condition ("Bedingung") reads this condition (notation of Syms).
    void Condition(int nGroupId, const char* pszCondition);
    // A link of the group: a preparation (eWgvKindPrep) or an ordinary link.
    void Link(int nGroupId, int nKind, const char* pszName, const char* pszOutput, const char* pszCondition);
    // A run of the groups, stored: window nWindow, time-out, wait after run time 1 in percent,
    // run-time windows for BSK (3 s..20 s, 3 s..20 s) and ERK (10 s..60 s both).
    CWrtnCard Run(std::initializer_list<int> groups, int nWindow = 5, int nTimeout = 60, int nEndWait = 0);
    // Steps the engine once a second until it is idle (at most nMaxTicks).
    int RunToEnd(CWrtnMngr& mngr, int nMaxTicks = 2000);
    // Steps the engine once a second until the condition holds (at most nMaxTicks).
    void StepUntil(CWrtnMngr& mngr, const std::function<bool()>& done, int nMaxTicks = 200);
    // The stored positions: "Klappe state status rt1 rt2", by name.
    std::map<std::string, std::string> StoredPositions(int nCid);
    int StoredStatus(int nCid);

    QTemporaryDir m_logDir;
    NPlat::CFakeClock m_clock;
    CRunUnit m_unit;
    IZntrWrtn* m_pPrevious = nullptr;
    CPropCard m_settings;
    int m_nRuns = 0;
};

// The run-time windows of the settings, in seconds: first and second run time, then the
// acknowledged ones.
inline void SetRunWindows(CPropCard::CWrtn& wrtn, int nMin, int nMax, int nErkMin, int nErkMax)
{
    const auto seconds = [](int n) { return NWrtnTime::ToOle(NLib::CDuration(n)); };
    wrtn.m_tsLz1Min = wrtn.m_tsLz2Min = seconds(nMin);
    wrtn.m_tsLz1Max = wrtn.m_tsLz2Max = seconds(nMax);
    wrtn.m_tsErkLz1Min = wrtn.m_tsErkLz2Min = seconds(nErkMin);
    wrtn.m_tsErkLz1Max = wrtn.m_tsErkLz2Max = seconds(nErkMax);
}

} // namespace NTest
