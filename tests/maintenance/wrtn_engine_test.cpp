// The run engine stepped on the fake clock against a central unit in memory whose dampers move:
// the damper's way through its test states with its run times and result, the masks of the
// channels, the faults and their results, the window, the marking, the abort and the end.
#include "framework/excp.h"
#include "maintenance/wrtn_time.h"
#include "tests/maintenance/wrtn_run_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using NTest::CSimDamper;

class WrtnEngine : public NTest::CWrtnRunDb
{
  protected:
    void SetUp() override
    {
        CWrtnRunDb::SetUp();
        m_mngr.AddListener(&m_log);
    }
    void TearDown() override
    {
        m_mngr.RemoveListener(&m_log);
        CWrtnRunDb::TearDown();
    }

    // One damper of a module type on bus 11 in a group of its own; its run.
    CWrtnCard OneDamper(const char* pszType = "Tirl", int nOutput = 2, const char* pszDevType = "BSK", int nEndWait = 0,
                        int nTimeout = 60)
    {
        DamperModule(11, pszType, pszDevType);
        const int nGroup = Group("G", {Damper("K1", 11, nOutput)});
        return Run({nGroup}, 1, nTimeout, nEndWait);
    }

    const CWrtnCard::CPos& Pos(int i) const
    {
        return m_mngr.GetRunCard().m_arrPos[static_cast<std::size_t>(i)];
    }

    CWrtnMngr m_mngr;
    NTest::CNtfLog m_log;
};

// A damper that opens (home switch off after 2 s, away on after 8 s) and closes back alike,
// looked at every second: the states, notifications and lines of its way, the run times from
// the output command to the look that saw the end switch, the result stored.
TEST_F(WrtnEngine, DamperGoesThroughItsTestAndIsJudged)
{
    const CWrtnCard run = OneDamper("Tirl", 2, "BSK", 50);
    m_unit.SetDamper(11, {2, 1, 2, 2, 8});
    ASSERT_TRUE(m_mngr.Start(run));
    EXPECT_FALSE(m_mngr.Start(run)) << "one run at a time";
    const std::int64_t t0 = NPlat::Now();
    RunToEnd(m_mngr);

    const CWrtnCard::CPos& p = m_mngr.GetRunCard().m_arrPos.at(0);
    EXPECT_EQ(p.m_nState, ePosDone);
    EXPECT_EQ(p.m_nStatus, eWrtnStatusOk);
    EXPECT_EQ(p.m_nAnfangswert, 0);
    // Switched on at t0+4, where run time 1 starts; the away switch seen at t0+12.
    EXPECT_EQ(p.m_tRt1Start.GetTime(), t0 + 4);
    EXPECT_EQ(p.m_tRt1Fc.GetTime(), t0 + 6);
    EXPECT_EQ(p.m_tRt1Sc.GetTime(), t0 + 12);
    EXPECT_EQ(p.m_tsRuntime1.GetSeconds(), 8);
    EXPECT_EQ(p.m_nRt1StInVect, 0x1u);
    EXPECT_EQ(p.m_nRt1FcInVect, 0x0u);
    EXPECT_EQ(p.m_nRt1ScInVect, 0x2u);
    // 50 % of 8 s after the away switch: switched back at t0+16, seen home at t0+24.
    EXPECT_EQ(p.m_tRt2Start.GetTime(), t0 + 16);
    EXPECT_EQ(p.m_tRt2Sc.GetTime(), t0 + 24);
    EXPECT_EQ(p.m_tsRuntime2.GetSeconds(), 8);
    EXPECT_EQ(p.m_nRt2ScInVect, 0x1u);

    const std::vector<int> expected = {1, 1, 1, 5, 6, 8, 7, 7, 7, 7, 7, 9, 10, 12, 11, 11, 11, 11, 11, 13, 14};
    EXPECT_EQ(m_log.CodesOf(0), expected);
    std::vector<std::string> sent = m_unit.Take();
    sent.erase(std::remove(sent.begin(), sent.end(), "update 11"), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"login maintenance", "io 11", "output 11 2 1", "output 11 2 0", "logout",
                                              "login supervisor"}));

    EXPECT_EQ(StoredStatus(run.m_nCid), eWrtnStatusOk);
    EXPECT_EQ(StoredPositions(run.m_nCid)["K1"], "8 1 8 8");
    EXPECT_EQ(m_mngr.GetRunState(), eWrtnIdle);
}

} // namespace

namespace
{

// Both channels of a Tirlo module in one group, moving at the same time: channel 1 drives
// output 1 and watches inputs 1 and 2, channel 2 output 2 and inputs 3 and 4. Each damper's
// switches are its own, though the other channel's change on the same looks.
TEST_F(WrtnEngine, ChannelsOfOneModuleWatchTheirOwnSwitches)
{
    DamperModule(11, "Tirlo");
    const int nGroup = Group("G", {Damper("K1", 11, 1), Damper("K2", 11, 2)});
    const CWrtnCard run = Run({nGroup}, 2);
    m_unit.SetDamper(11, {1, 1, 2, 3, 9});
    m_unit.SetDamper(11, {2, 3, 4, 2, 8});
    ASSERT_TRUE(m_mngr.Start(run));
    RunToEnd(m_mngr);

    struct
    {
        int nOutput, nFirst1, nSecond1, nFirst2, nSecond2;
    } const expected[] = {{1, 1, 2, 2, 1}, {2, 3, 4, 4, 3}};
    for (int i = 0; i < 2; ++i)
    {
        const CWrtnCard::CPos p = m_log.LastOf(i);
        const auto& e = expected[i];
        EXPECT_EQ(p.m_nStatus, eWrtnStatusOk) << i;
        EXPECT_EQ(std::vector<int>({p.m_nRt1FirstBit, p.m_nRt1SecondBit, p.m_nRt2FirstBit, p.m_nRt2SecondBit}),
                  std::vector<int>({e.nFirst1, e.nSecond1, e.nFirst2, e.nSecond2}))
            << i;
        EXPECT_EQ(m_unit.Count("output 11 " + std::to_string(e.nOutput)), 2) << i;
    }
}

// A damper still on its way when its test comes (its output put back just before, as after a
// run stopped by an outage): switched mid-way it would turn and be judged on that. It is
// switched once the unit reports it at an end, and judged in order; one that never reaches an
// end is switched after the run's time-out and gets its result as before.
TEST_F(WrtnEngine, DamperOnItsWayIsSwitchedOnceItRestsAtAnEnd)
{
    struct
    {
        CSimDamper::EFault fault;
        int nStatus;
        int nSwitchedAfter; // seconds after the put-back, at least
    } const cases[] = {{CSimDamper::EFault::eNone, eWrtnStatusOk, 8},
                       {CSimDamper::EFault::eStuck, eWrtnStatusTimeout, 20}};
    int nBus = 11;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(nBus);
        DamperModule(nBus, "Tirl");
        const std::string name = "K" + std::to_string(nBus);
        const CWrtnCard run = Run({Group(name.c_str(), {Damper(name.c_str(), nBus, 2)})}, 1, 20);
        // At rest away, put back home: it leaves after 2 s and arrives after 8.
        m_unit.m_outputs[nBus] = 2;
        m_unit.SetDamper(nBus, {2, 1, 2, 2, 8, c.fault});
        const std::int64_t t0 = NPlat::Now();
        m_unit.SetOutput(nBus, 2, 0);
        m_clock.Advance(3);
        m_unit.Take();
        ASSERT_TRUE(m_mngr.Start(run));
        ASSERT_LT(RunToEnd(m_mngr), 200);

        const CWrtnCard::CPos& p = m_mngr.GetRunCard().m_arrPos.at(0);
        EXPECT_EQ(p.m_nStatus, c.nStatus);
        EXPECT_EQ(p.m_nAnfangswert, 0);
        EXPECT_GE(p.m_tRt1Start.GetTime(), t0 + c.nSwitchedAfter) << "switched on its way";
        if (c.nStatus == eWrtnStatusOk)
        {
            EXPECT_EQ(p.m_nRt1StInVect, 0x1u) << "measured from home";
            EXPECT_EQ(p.m_tsRuntime1.GetSeconds(), 8);
            EXPECT_EQ(p.m_tsRuntime2.GetSeconds(), 8);
        }
        EXPECT_EQ(m_unit.GetSlotOutputs(nBus), 0u) << "the plant as it was";
        ++nBus;
    }
}

// Faults of one damper looked at every second: each ends the damper with its result, its output
// back at its initial value, and the run with the matching status.
TEST_F(WrtnEngine, FaultsGiveTheirResultsAndTheDamperGoesBack)
{
    struct
    {
        const char* pszWhat;
        CSimDamper::CConfig damper;
        int nTimeout;
        bool bRefuse;
        int nState;
        int nStatus;
        int nRuntime1;
    } const cases[] = {
        {"arrives at the time-out", {2, 1, 2, 2, 8}, 8, false, ePosDone, eWrtnStatusOk, 8},
        {"one second later", {2, 1, 2, 2, 10}, 8, false, ePosError, eWrtnStatusTimeout, 9},
        {"never arrives", {2, 1, 2, 2, 8, CSimDamper::EFault::eStuck}, 20, false, ePosError, eWrtnStatusTimeout, 21},
        {"returns to its end",
         {2, 1, 2, 2, 8, CSimDamper::EFault::eBounce},
         20,
         false,
         ePosError,
         eWrtnStatusFaulty,
         8},
        {"both switches at once",
         {2, 1, 2, 2, 2, CSimDamper::EFault::eBoth},
         20,
         false,
         ePosDone,
         eWrtnStatusFaulty,
         2},
        {"output refused", {2, 1, 2, 2, 8}, 20, true, ePosError, eWrtnStatusExtTimeout, 0},
    };
    int nBus = 10;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        ++nBus;
        DamperModule(nBus, "Tirl");
        const int nGroup = Group(c.pszWhat, {Damper(c.pszWhat, nBus, 2)});
        const CWrtnCard run = Run({nGroup}, 1, c.nTimeout);
        m_unit.SetDamper(nBus, c.damper);
        m_unit.m_bRefuseOutputs = c.bRefuse;
        CWrtnMngr mngr;
        ASSERT_TRUE(mngr.Start(run));
        RunToEnd(mngr);
        m_unit.m_bRefuseOutputs = false;
        const CWrtnCard::CPos& p = mngr.GetRunCard().m_arrPos.at(0);
        EXPECT_EQ(p.m_nStatus, c.nStatus);
        EXPECT_EQ(p.m_tsRuntime1.GetSeconds(), c.nRuntime1);
        EXPECT_EQ(p.m_nState, c.nState);
        EXPECT_EQ(m_unit.GetSlotOutputs(nBus) & 2u, 0u) << "the output is back at its initial value";
        EXPECT_EQ(StoredStatus(run.m_nCid), c.nStatus);
        m_unit.Take();
        m_clock.Advance(5);
    }
}

// Both switches between two looks: the states 2, 3 and 4 on one tick, the second end switch
// taken as the first.
TEST_F(WrtnEngine, BothSwitchesBetweenTwoLooks)
{
    const CWrtnCard run = OneDamper();
    m_unit.SetDamper(11, {2, 1, 2, 2, 2, CSimDamper::EFault::eBoth});
    ASSERT_TRUE(m_mngr.Start(run));
    RunToEnd(m_mngr);
    const CWrtnCard::CPos p = m_log.LastOf(0);
    EXPECT_EQ(p.m_tRt1Sc, p.m_tRt1Fc);
    EXPECT_EQ(p.m_nRt1FirstBit, 0);
    EXPECT_EQ(p.m_nRt1SecondBit, 0);
    const std::vector<int> codes = m_log.CodesOf(0);
    const auto it = std::find(codes.begin(), codes.end(), eWrtnNtfLz1First);
    ASSERT_NE(it, codes.end());
    EXPECT_EQ(*(it + 1), eWrtnNtfLz1Second) << "on the same tick";
}

// The device type picks the window: BSK (or none) 3..20 s, ERK 10..60 s; any other text fails.
TEST_F(WrtnEngine, DeviceTypeChoosesTheWindow)
{
    const char* const types[] = {"BSK", "", "ERK", "bsk"};
    const int statuses[] = {eWrtnStatusOk, eWrtnStatusOk, eWrtnStatusFaulty, eWrtnStatusFaulty};
    std::vector<LONG> dampers;
    for (int i = 0; i < 4; ++i)
    {
        DamperModule(11 + i, "Rusk", types[i]);
        dampers.push_back(Damper(("K" + std::to_string(i)).c_str(), 11 + i, 2));
        m_unit.SetDamper(11 + i, {2, 1, 2, 2, 8});
    }
    const int nGroup = Group("G", {dampers[0], dampers[1], dampers[2], dampers[3]});
    // One at a time: every run time is 8 s.
    ASSERT_TRUE(m_mngr.Start(Run({nGroup}, 1)));
    RunToEnd(m_mngr);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Pos(i).m_tsRuntime1.GetSeconds(), 8) << types[i];
        EXPECT_EQ(Pos(i).m_nStatus, statuses[i]) << types[i];
    }
}

// A window of 5 over 7 dampers in two groups: the second group's damper in the window waits
// until every damper of the first has left it.
TEST_F(WrtnEngine, WindowServesOneGroupAtATime)
{
    std::vector<LONG> a, b;
    for (int i = 0; i < 7; ++i)
    {
        DamperModule(11 + i, "Tirl");
        (i < 4 ? a : b).push_back(Damper(("K" + std::to_string(i)).c_str(), 11 + i, 2));
        m_unit.SetDamper(11 + i, {2, 1, 2, 2, 6});
    }
    const int nA = Group("A", {a[0], a[1], a[2], a[3]});
    const int nB = Group("B", {b[0], b[1], b[2]});
    ASSERT_TRUE(m_mngr.Start(Run({nA, nB}, 5)));
    RunToEnd(m_mngr);

    std::size_t nLastA = 0, nFirstB = m_log.m_ntfs.size();
    for (std::size_t n = 0; n < m_log.m_ntfs.size(); ++n)
    {
        const int i = m_log.m_ntfs[n].nIndex;
        if (i >= 0 && i < 4)
            nLastA = n;
        if (i >= 4 && nFirstB == m_log.m_ntfs.size())
            nFirstB = n;
    }
    EXPECT_LT(nLastA, nFirstB);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Pos(i).m_nStatus, eWrtnStatusOk) << i;
}

// While one damper waits after its run time 1, the others in the window are served: their
// run times are not stretched by its wait.
TEST_F(WrtnEngine, WaitAfterRunTimeOneDoesNotHoldTheOthers)
{
    DamperModule(11, "Tirl");
    DamperModule(12, "Tirl");
    const int nGroup = Group("G", {Damper("K1", 11, 2), Damper("K2", 12, 2)});
    m_unit.SetDamper(11, {2, 1, 2, 2, 8});
    m_unit.SetDamper(12, {2, 1, 2, 2, 10});
    // K1 waits 100 % of its run time 1 after it; K2 arrives meanwhile.
    ASSERT_TRUE(m_mngr.Start(Run({nGroup}, 2, 60, 100)));
    RunToEnd(m_mngr);
    EXPECT_EQ(Pos(0).m_nStatus, eWrtnStatusOk);
    EXPECT_EQ(Pos(1).m_nStatus, eWrtnStatusOk);
    // K1 waits about 8 s after its run time 1 while K2 arrives; K2 is still looked at every 2 s.
    EXPECT_LE(Pos(1).m_tsRuntime1.GetSeconds(), 11);
}

} // namespace

namespace
{

// With the firmware's marking every damper's module is marked before its output is switched
// and unmarked once the last of its dampers under test has left the window, whatever its type.
TEST_F(WrtnEngine, ModulesAreMarkedForTheirTestAndUnmarkedAfterIt)
{
    DamperModule(11, "Tirlo");
    DamperModule(12, "Tirl");
    const int nGroup = Group("G", {Damper("K1", 11, 1), Damper("K2", 11, 2), Damper("K3", 12, 2)});
    m_unit.SetDamper(11, {1, 1, 2, 2, 6});
    m_unit.SetDamper(11, {2, 3, 4, 2, 9});
    m_unit.SetDamper(12, {2, 1, 2, 2, 7});
    m_unit.m_bMarking = true;
    ASSERT_TRUE(m_mngr.Start(Run({nGroup}, 3)));
    RunToEnd(m_mngr);
    const std::vector<std::string> sent = m_unit.Take();
    const auto first = [&](const std::string& line) {
        return std::find(sent.begin(), sent.end(), line) - sent.begin();
    };
    const auto last = [&](const std::string& prefix) {
        std::ptrdiff_t n = -1;
        for (std::size_t i = 0; i < sent.size(); ++i)
            if (sent[i].rfind(prefix, 0) == 0)
                n = static_cast<std::ptrdiff_t>(i);
        return n;
    };
    for (int nBus : {11, 12})
    {
        const std::string bus = std::to_string(nBus);
        SCOPED_TRACE(bus);
        EXPECT_LT(first("maintenance " + bus + " 1"), first("output " + bus + (nBus == 11 ? " 1 1" : " 2 1")));
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "maintenance " + bus + " 0"), 1);
        EXPECT_GT(first("maintenance " + bus + " 0"), last("output " + bus)) << "after its last damper";
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Pos(i).m_nStatus, eWrtnStatusOk) << i;
}

// A marking the unit refuses, or never confirms within the run's time-out: a check error, the
// output untouched; a marking that may have happened is taken back.
TEST_F(WrtnEngine, MarkingNotConfirmedIsACheckError)
{
    struct
    {
        const char* pszWhat;
        int nAnswer;
        bool bUnmarked;
    } const cases[] = {{"refused", 1, false}, {"never answered", 2, true}};
    int nBus = 10;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        DamperModule(++nBus, "Tirl");
        const CWrtnCard run = Run({Group(c.pszWhat, {Damper(c.pszWhat, nBus, 2)})}, 1, 30);
        m_unit.m_bMarking = true;
        m_unit.m_nMarkAnswer = c.nAnswer;
        CWrtnMngr mngr;
        ASSERT_TRUE(mngr.Start(run));
        RunToEnd(mngr);
        const std::vector<std::string> sent = m_unit.Take();
        const std::string bus = std::to_string(nBus);
        EXPECT_EQ(mngr.GetRunCard().m_arrPos.at(0).m_nStatus, eWrtnStatusCheckError);
        EXPECT_EQ(StoredStatus(run.m_nCid), eWrtnStatusCheckError);
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "output " + bus + " 2 1"), 0);
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "maintenance " + bus + " 0"), c.bUnmarked ? 1 : 0);
        m_clock.Advance(5);
    }
}

// The group's condition turns false while its dampers are measured: the whole run is aborted,
// every damper under test goes back to its initial value, the run is stored as aborted.
TEST_F(WrtnEngine, LostConditionAbortsTheRun)
{
    DamperModule(11, "Tirl");
    DamperModule(12, "Tirl");
    AddModule("0000030", 30);
    AddIo("Tuer", "E", 1, "0000030");
    const int nGroup = Group("G", {Damper("K1", 11, 2), Damper("K2", 12, 2)});
    Condition(nGroup, "Tuer");
    m_unit.SetDamper(11, {2, 1, 2, 2, 30});
    m_unit.SetDamper(12, {2, 1, 2, 2, 30});
    m_unit.m_inputs[30] = 1;
    const CWrtnCard run = Run({nGroup}, 2);
    ASSERT_TRUE(m_mngr.Start(run));
    StepUntil(
        m_mngr, [&] { return Pos(0).m_nState == ePosLz1First && Pos(1).m_nState == ePosLz1First; }, 30);
    ASSERT_EQ(Pos(1).m_nState, ePosLz1First);
    EXPECT_EQ(m_unit.GetSlotOutputs(11) | m_unit.GetSlotOutputs(12), 2u);
    m_unit.Take();
    m_unit.m_inputs[30] = 0;
    RunToEnd(m_mngr);

    const std::vector<std::string> sent = m_unit.Take();
    for (const char* line : {"output 11 2 0", "output 12 2 0", "external clear", "logout"})
        EXPECT_NE(std::find(sent.begin(), sent.end(), line), sent.end()) << line;
    EXPECT_EQ(m_unit.GetSlotOutputs(11) | m_unit.GetSlotOutputs(12), 0u);
    EXPECT_EQ(StoredStatus(run.m_nCid), eWrtnStatusAborted);
    for (const auto& [name, row] : StoredPositions(run.m_nCid))
        EXPECT_EQ(row.substr(0, 4), "9 3 ") << name;
}

// The simulation window keeps the unit's external access open while a run is aborted: the run
// leaves it open (its own modules released one by one); once the window lets go, it is cleared.
TEST_F(WrtnEngine, AbortLeavesTheExternalAccessSomeoneHolds)
{
    DamperModule(11, "Tirl");
    AddModule("0000030", 30);
    AddIo("Tuer", "E", 1, "0000030");
    const int nGroup = Group("G", {Damper("K1", 11, 2)});
    Condition(nGroup, "Tuer");
    m_unit.SetDamper(11, {2, 1, 2, 2, 30});
    m_unit.m_inputs[30] = 1;
    const CWrtnCard run = Run({nGroup}, 2);
    ASSERT_TRUE(m_mngr.Start(run));
    // The simulation window takes external access while the run goes (no run starts under it).
    const CWrtnOwed sim = CWrtnOwed::Mode(CWrtnOwed::eExternal, eWrtnHolderSim);
    m_unit.Owed().Hold(sim);
    StepUntil(
        m_mngr, [&] { return Pos(0).m_nState == ePosLz1First; }, 30);
    m_unit.Take();
    m_unit.m_inputs[30] = 0;
    RunToEnd(m_mngr);
    EXPECT_EQ(m_unit.Count("external clear"), 0) << "the simulation window still holds it";
    EXPECT_EQ(StoredStatus(run.m_nCid), eWrtnStatusAborted);

    m_unit.Owed().PutBack(sim);
    EXPECT_EQ(m_unit.Count("external clear"), 1);
}

// An abort asked for while one damper waits for its group's condition and another (of the next
// group) has not begun: both are aborted; only the one whose initial value is known is sent it.
TEST_F(WrtnEngine, AbortSendsInitialValuesThatAreKnown)
{
    DamperModule(11, "Tirl");
    DamperModule(12, "Tirl");
    AddModule("0000030", 30);
    AddIo("Tuer", "E", 1, "0000030");
    const int nG1 = Group("G1", {Damper("K1", 11, 2)});
    const int nG2 = Group("G2", {Damper("K2", 12, 2)});
    Condition(nG1, "Tuer");
    const CWrtnCard run = Run({nG1, nG2}, 2);
    ASSERT_TRUE(m_mngr.Start(run));
    for (int i = 0; i < 6; ++i)
        m_mngr.Step();
    ASSERT_EQ(Pos(0).m_nState, ePosWaitCond);
    ASSERT_EQ(Pos(1).m_nState, ePosIdle);
    m_unit.Take();
    m_mngr.RequestAbort();
    RunToEnd(m_mngr);
    const std::vector<std::string> sent = m_unit.Take();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "output 11 2 0"), 1);
    EXPECT_EQ(
        std::count_if(sent.begin(), sent.end(), [](const std::string& s) { return s.rfind("output 12", 0) == 0; }), 0);
    for (const auto& [name, row] : StoredPositions(run.m_nCid))
        EXPECT_EQ(row.substr(0, 4), "9 3 ") << name;
}

// The run ends at once, nothing switched: the unit is not connected, the login is refused,
// nothing is selected, a group program cannot be built (a message, no exception for the timer).
// A login the unit took is followed by the logout and the ordinary login; one it refused leaves
// nothing to put back, and the run owes the unit nothing.
TEST_F(WrtnEngine, RunsThatEndAtOnce)
{
    DamperModule(11, "Tirl");
    AddModule("0000030", 30);
    const LONG nGeist = AddIo("Geist", "E", 1, "0000030");
    AddIo("Lampe", "A", 1, "0000030");
    const int nGroup = Group("G", {Damper("K1", 11, 2)});
    struct
    {
        const char* pszWhat;
        int nCode;     // the notification with a text, 0 none
        bool bRefused; // the unit refuses the login (else it is not connected, with nCode 98)
    } const cases[] = {{"not connected", eWrtnNtfLoginError, false},
                       {"login refused", eWrtnNtfLoginError, true},
                       {"nothing selected", 0, false},
                       {"program fails", eWrtnNtfRunError, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        CWrtnCard run = Run({nGroup}, 5);
        m_unit.m_bConnected = c.nCode != eWrtnNtfLoginError || c.bRefused;
        m_unit.m_bRefuseLogin = c.bRefused;
        if (c.nCode == 0)
            run.m_arrPos.at(0).m_bCheck = FALSE;
        if (c.nCode == eWrtnNtfRunError)
        {
            Link(nGroup, eWgvKindLink, "Licht", "Lampe", "Geist");
            Exec("DELETE FROM MelderEA WHERE MelderEAID = ?", {COleVariant(nGeist)});
        }
        CWrtnMngr mngr;
        NTest::CNtfLog log;
        mngr.AddListener(&log);
        ASSERT_TRUE(mngr.Start(run));
        EXPECT_NO_THROW(RunToEnd(mngr));
        mngr.RemoveListener(&log);
        EXPECT_EQ(mngr.GetRunState(), eWrtnIdle);
        const std::vector<std::string> sent = m_unit.Take();
        if (m_unit.m_bConnected && !c.bRefused)
        {
            EXPECT_EQ(sent.back(), "login supervisor");
            EXPECT_NE(std::find(sent.begin(), sent.end(), "logout"), sent.end());
        }
        else
            EXPECT_EQ(sent, std::vector<std::string>{"login maintenance"});
        EXPECT_TRUE(m_unit.Owed().GetOwed(eWrtnHolderRun).empty());
        EXPECT_TRUE(mngr.GetNotPutBack().IsEmpty()) << mngr.GetNotPutBack().GetString();
        EXPECT_EQ(
            std::count_if(sent.begin(), sent.end(), [](const std::string& s) { return s.rfind("output", 0) == 0; }), 0);
        const auto text = std::find_if(log.m_ntfs.begin(), log.m_ntfs.end(),
                                       [](const NTest::CNtfLog::CNtf& n) { return n.nValue == eWrtnNtfText; });
        if (c.nCode == 0)
            EXPECT_EQ(text, log.m_ntfs.end());
        else
        {
            ASSERT_NE(text, log.m_ntfs.end());
            EXPECT_EQ(text->nCode, c.nCode);
            EXPECT_NE(text->text.find(c.nCode == eWrtnNtfRunError ? "Geist" : "Anmeldung"), std::string::npos)
                << text->text;
        }
        EXPECT_EQ(StoredStatus(run.m_nCid), eWrtnStatusNew) << "can be started again";
        EXPECT_EQ(StoredPositions(run.m_nCid)["K1"], "0 0 0 0");
        m_unit.m_bConnected = true;
        m_unit.m_bRefuseLogin = false;
        m_clock.Advance(5);
    }
}

} // namespace

namespace
{

// The run's status from its positions' results, the first rule that applies: aborted, check
// error, output refused, time-out, faulty, still running (a check error), new, else in order.
TEST_F(WrtnEngine, RunStatusFromThePositionResults)
{
    DamperModule(11, "Tirl");
    DamperModule(12, "Tirl");
    const int nGroup = Group("G", {Damper("K1", 11, 2), Damper("K2", 12, 2)});
    struct
    {
        int nFirst, nSecond, nRun;
    } const cases[] = {
        {1, 1, eWrtnStatusOk},         {1, 5, eWrtnStatusFaulty},     {5, 4, eWrtnStatusTimeout},
        {4, 6, eWrtnStatusCheckError}, {6, 3, eWrtnStatusAborted},    {1, 7, eWrtnStatusExtTimeout},
        {7, 4, eWrtnStatusExtTimeout}, {2, 1, eWrtnStatusCheckError}, {0, 1, eWrtnStatusNew},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nFirst) + " " + std::to_string(c.nSecond));
        CWrtnCard run = Run({nGroup});
        for (int i = 0; i < 2; ++i)
        {
            CWrtnCard::CPos& p = run.m_arrPos.at(static_cast<std::size_t>(i));
            p.m_nState = ePosDone;
            p.m_nStatus = i == 0 ? c.nFirst : c.nSecond;
        }
        CWrtnMngr mngr;
        ASSERT_TRUE(mngr.Start(run));
        RunToEnd(mngr);
        EXPECT_EQ(StoredStatus(run.m_nCid), c.nRun);
        m_clock.Advance(5);
    }
}

// A run that started by itself moves its next date on by whole days past now, keeping its time
// of day, so that it does not start again at once; a date still to come stays. A run that met a
// dead link (its login, or a damper's test cut short by a line fault) keeps its date: it stays
// due, to be tried again.
TEST_F(WrtnEngine, NextDateMovesOnOnceTheRunTestedItsDampers)
{
    DamperModule(11, "Tirl");
    const int nGroup = Group("G", {Damper("K1", 11, 2)});
    m_unit.SetDamper(11, {2, 1, 2, 2, 8});
    enum ELink
    {
        eUp,
        eDownAtTheLogin,
        eFaultWhileItRuns,
    };
    struct
    {
        std::int64_t nNext;
        BOOL bAuto;
        ELink link;
        std::int64_t nStored; // from the date it starts at
    } const cases[] = {
        {-3 * 86400 - 3600, TRUE, eUp, 86400 - 3600},
        {0, TRUE, eUp, 86400},
        {600, TRUE, eUp, 600},
        {-3600, FALSE, eUp, -3600},
        {-3600, TRUE, eDownAtTheLogin, -3600},
        {-3600, TRUE, eFaultWhileItRuns, -3600},
    };
    for (const auto& c : cases)
    {
        const std::int64_t t0 = NPlat::Now();
        CWrtnCard run = Run({nGroup});
        run.m_bAutoStart = c.bAuto;
        run.m_tNextMaintDate = NLib::CDateTime(t0 + c.nNext);
        run.m_arrPos.at(0).m_bCheck = c.link == eFaultWhileItRuns ? TRUE : FALSE;
        {
            CWrtnMngr store;
            ASSERT_TRUE(store.OnTakeCard(run.m_nCid));
            ASSERT_TRUE(store.OnModifyCard(&run));
        }
        m_unit.m_bLinkDown = c.link == eDownAtTheLogin;
        CWrtnMngr mngr;
        ASSERT_TRUE(mngr.Start(run));
        if (c.link == eFaultWhileItRuns)
        {
            StepUntil(mngr, [&] { return mngr.GetRunCard().m_arrPos.at(0).m_nState == ePosLz1Moved; });
            ++m_unit.m_nLineFaults;
        }
        RunToEnd(mngr);
        EXPECT_EQ(mngr.MetADeadLink(), c.link == eFaultWhileItRuns);
        ASSERT_TRUE(mngr.OnTakeCard(run.m_nCid));
        EXPECT_EQ(mngr.GetRunCard().m_tNextMaintDate.GetTime() - t0, c.nStored) << c.nNext << " " << c.link;
        m_unit.m_bLinkDown = false;
        m_clock.Advance(20);
    }
}

} // namespace

namespace
{

// A damper whose module was taken off the bus after the run was made gets a result that says
// so, without a line to the unit for it; the dampers before and after it are tested, and the
// run's status tells that one could not be.
TEST_F(WrtnEngine, DamperWithoutBusPositionGetsItsResultAndTheRunGoesOn)
{
    DamperModule(11, "Tirl");
    DamperModule(12, "Tirl");
    DamperModule(13, "Tirl");
    const int nGroup = Group("G", {Damper("K1", 11, 2), Damper("K2", 12, 2), Damper("K3", 13, 2)});
    m_unit.SetDamper(11, {2, 1, 2, 2, 8});
    m_unit.SetDamper(13, {2, 1, 2, 2, 8});
    const CWrtnCard run = Run({nGroup}, 1);
    Exec("UPDATE MelderS SET MelderBus = 0 WHERE MelderSNr = '0000012'");
    ASSERT_TRUE(m_mngr.Start(run));
    RunToEnd(m_mngr);

    const std::map<std::string, std::string> stored = StoredPositions(run.m_nCid);
    EXPECT_EQ(stored.at("K2"), "10 8 0 0");
    EXPECT_EQ(stored.at("K1").substr(0, 4), "8 1 ");
    EXPECT_EQ(stored.at("K3").substr(0, 4), "8 1 ");
    EXPECT_EQ(StoredStatus(run.m_nCid), eWrtnStatusCheckError);
    EXPECT_EQ(CWrtnCard::GetStatusText(m_mngr.GetRunCard().m_arrPos.at(1).m_nStatus), "Modul ohne Busposition");
    for (const std::string& line : m_unit.Take())
        EXPECT_TRUE(line.find(" 12") == std::string::npos && line.find(" 0 ") == std::string::npos && line != "io 0")
            << line;
}

// A damper deleted from the project since the run was made: its stored bus position now holds
// another module, which is left alone; the position's result says why. A damper whose module
// moved on the bus is switched where its module stands now, and found by its identifier in any
// case and with blanks around its row's text.
TEST_F(WrtnEngine, DamperGoneFromTheProjectIsNotSwitched)
{
    DamperModule(11, "Tirl");
    DamperModule(12, "Tirl");
    const int nGroup = Group("G", {Damper("K1", 11, 2), Damper("K2", 12, 2)});
    const CWrtnCard run = Run({nGroup}, 2);
    Exec("DELETE FROM MelderEA WHERE Bez = 'K2'");
    Exec("DELETE FROM MelderS WHERE MelderSNr = '0000012'");
    AddModule("0000099", 12, "Kabo");
    AddIo("Lampe", "A", 2, "0000099");
    Exec("UPDATE MelderS SET MelderBus = 21 WHERE MelderSNr = '0000011'");
    Exec("UPDATE MelderEA SET Bez = ? WHERE Bez = 'K1'", {CString("k1\u00A0")});
    m_unit.SetDamper(21, {2, 1, 2, 2, 8});
    ASSERT_TRUE(m_mngr.Start(run));
    RunToEnd(m_mngr);

    const std::vector<std::string> sent = m_unit.Take();
    for (const std::string& line : sent)
        EXPECT_TRUE(line.find(" 12") == std::string::npos && line.find(" 11") == std::string::npos) << line;
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "output 21 2 1"), 1);
    const std::map<std::string, std::string> stored = StoredPositions(run.m_nCid);
    EXPECT_EQ(stored.at("K2"), "10 9 0 0");
    EXPECT_EQ(stored.at("K1").substr(0, 4), "8 1 ");
    EXPECT_EQ(CWrtnCard::GetStatusText(eWrtnStatusGone), "Klappe nicht mehr im Projekt");
    EXPECT_EQ(Rows("SELECT ModBusPos FROM Wartungspos WHERE Klappe = 'K1'"), "21;") << "stored where it stands";
}

// Two runs cannot start in the same second: the second one's first store fails, the run ends
// with nothing switched, and the message says why.
TEST_F(WrtnEngine, RunWhoseFirstStoreFailsSaysWhy)
{
    DamperModule(11, "Tirl");
    const int nGroup = Group("G", {Damper("K1", 11, 2)});
    const CWrtnCard first = Run({nGroup});
    const CWrtnCard second = Run({nGroup});
    Exec("UPDATE Wartung SET Datum = ?, Name = 'Frühjahr' WHERE Cid = ?",
         {COleVariant(COleDateTime(NWrtnTime::ToOle(NLib::CDateTime(NPlat::Now())))),
          COleVariant(static_cast<LONG>(first.m_nCid))});
    ASSERT_TRUE(m_mngr.Start(second));
    RunToEnd(m_mngr);

    const auto text = std::find_if(m_log.m_ntfs.begin(), m_log.m_ntfs.end(),
                                   [](const NTest::CNtfLog::CNtf& n) { return n.nValue == eWrtnNtfText; });
    ASSERT_NE(text, m_log.m_ntfs.end());
    EXPECT_EQ(text->nCode, eWrtnNtfRunError);
    EXPECT_NE(text->text.find("konnte nicht gespeichert werden"), std::string::npos) << text->text;
    EXPECT_NE(text->text.find("\"Frühjahr\" hat denselben Startzeitpunkt"), std::string::npos) << text->text;
    EXPECT_EQ(m_unit.Count("output"), 0);
    EXPECT_EQ(m_mngr.GetRunState(), eWrtnIdle);
    EXPECT_EQ(StoredStatus(second.m_nCid), eWrtnStatusNew) << "as it was";
}

// A run that has no damper at all tested nothing: it ends "neu", never "in Ordnung".
TEST_F(WrtnEngine, RunWithoutDampersIsNotInOrder)
{
    const CWrtnCard run = Run({Group("leer", {})});
    ASSERT_TRUE(run.m_arrPos.empty());
    ASSERT_TRUE(m_mngr.Start(run));
    RunToEnd(m_mngr);
    EXPECT_EQ(m_mngr.GetRunCard().m_nStatus, eWrtnStatusNew);
    EXPECT_EQ(StoredStatus(run.m_nCid), eWrtnStatusNew);
}

// The database refuses a damper's result on its tick (locked for a moment): the result is
// written at the end of the run all the same, and the run's status counts it.
TEST_F(WrtnEngine, ResultRefusedOnItsTickIsStoredAtTheEnd)
{
    const CWrtnCard run = OneDamper();
    m_unit.SetDamper(11, {2, 1, 2, 2, 8});
    Exec("CREATE TRIGGER busy BEFORE UPDATE ON Wartungspos WHEN NEW.State = 8 "
         "BEGIN SELECT RAISE(ABORT, 'database is locked'); END");
    ASSERT_TRUE(m_mngr.Start(run));
    StepUntil(m_mngr, [&] { return m_mngr.GetRunState() == eWrtnEnd; });
    ASSERT_EQ(m_mngr.GetRunState(), eWrtnEnd);
    EXPECT_EQ(StoredPositions(run.m_nCid)["K1"], "0 0 0 0") << "refused on its tick";
    Exec("DROP TRIGGER busy");
    RunToEnd(m_mngr);
    EXPECT_EQ(StoredPositions(run.m_nCid)["K1"], "8 1 8 8");
    EXPECT_EQ(StoredStatus(run.m_nCid), eWrtnStatusOk);
}

// The run cannot be read back at its end: its status comes from what the engine measured (a
// time-out here, never "in Ordnung" for a run it could not read), and the user is told that the
// result was not stored.
TEST_F(WrtnEngine, RunThatCannotBeReadBackKeepsItsResult)
{
    const CWrtnCard run = OneDamper("Tirl", 2, "BSK", 0, 5);
    m_unit.SetDamper(11, {2, 1, 2, 2, 8, CSimDamper::EFault::eStuck});
    ASSERT_TRUE(m_mngr.Start(run));
    StepUntil(m_mngr, [&] { return m_mngr.GetRunState() == eWrtnEnd; });
    ASSERT_EQ(m_mngr.GetRunState(), eWrtnEnd);
    Exec("ALTER TABLE Wartungspos RENAME TO WartungsposWeg");
    RunToEnd(m_mngr);
    Exec("ALTER TABLE WartungsposWeg RENAME TO Wartungspos");

    EXPECT_EQ(m_mngr.GetRunCard().m_nStatus, eWrtnStatusTimeout);
    ASSERT_EQ(m_mngr.GetRunCard().m_arrPos.size(), 1u);
    const auto done = std::find_if(m_log.m_ntfs.begin(), m_log.m_ntfs.end(), [](const NTest::CNtfLog::CNtf& n) {
        return n.nCode == eWrtnNtfDone && n.nValue == eWrtnNtfCard;
    });
    ASSERT_NE(done, m_log.m_ntfs.end());
    const auto text = std::find_if(m_log.m_ntfs.begin(), m_log.m_ntfs.end(),
                                   [](const NTest::CNtfLog::CNtf& n) { return n.nCode == eWrtnNtfRunError; });
    ASSERT_NE(text, m_log.m_ntfs.end());
    EXPECT_NE(text->text.find("nicht gespeichert"), std::string::npos) << text->text;
    EXPECT_EQ(StoredStatus(run.m_nCid), eWrtnStatusAborted) << "as stored while it ran";
}

} // namespace

namespace
{

// A damper that has left its group since the run was made (the run shows it without a group)
// has no condition to wait for: it is tested, and the run ends.
TEST_F(WrtnEngine, DamperWithoutGroupIsTested)
{
    DamperModule(11, "Tirl");
    DamperModule(12, "Tirl");
    const LONG nK2 = Damper("K2", 12, 2);
    const int nGroup = Group("G", {Damper("K1", 11, 2), nK2});
    m_unit.SetDamper(11, {2, 1, 2, 2, 8});
    m_unit.SetDamper(12, {2, 1, 2, 2, 8});
    const CWrtnCard made = Run({nGroup}, 2);
    Exec("UPDATE MelderEA SET io_MgId = 0, io_MgCode = '' WHERE MelderEAID = ?", {COleVariant(nK2)});
    CWrtnMngr runs;
    ASSERT_TRUE(runs.OnTakeCard(made.m_nCid));
    CWrtnCard run;
    runs.GetCard(&run);
    ASSERT_EQ(run.m_arrPos.at(1).m_nMaintGrpId, 0);

    ASSERT_TRUE(m_mngr.Start(run));
    RunToEnd(m_mngr, 300);
    EXPECT_EQ(m_mngr.GetRunState(), eWrtnIdle) << "K2 waited for a condition it has not";
    EXPECT_EQ(StoredPositions(made.m_nCid)["K2"], "8 1 8 8");
    EXPECT_EQ(StoredStatus(made.m_nCid), eWrtnStatusOk);
}

} // namespace

namespace
{

// The run's window is closed while dampers measure (its close box ends the dialog also then) and
// the manager goes with it: the run is stopped as "Sto&p" stops it, the dampers go back, the
// run is stored as aborted and the unit is logged back into its ordinary role. Its observers,
// gone with the window, are not told.
TEST_F(WrtnEngine, ManagerGoneWhileRunningStopsTheRun)
{
    DamperModule(11, "Tirl");
    DamperModule(12, "Tirl");
    const int nGroup = Group("G", {Damper("K1", 11, 2), Damper("K2", 12, 2)});
    m_unit.SetDamper(11, {2, 1, 2, 2, 30});
    m_unit.SetDamper(12, {2, 1, 2, 2, 30});
    m_unit.m_bMarking = true;
    const CWrtnCard run = Run({nGroup}, 2);
    NTest::CNtfLog log;
    {
        CWrtnMngr mngr;
        mngr.AddListener(&log);
        ASSERT_TRUE(mngr.Start(run));
        StepUntil(
            mngr, [&] { return mngr.GetRunCard().m_arrPos.at(1).m_nState == ePosLz1First; }, 40);
        ASSERT_EQ(m_unit.GetSlotOutputs(11) | m_unit.GetSlotOutputs(12), 2u);
        m_unit.Take();
        log.m_ntfs.clear();
    }
    EXPECT_TRUE(log.m_ntfs.empty());
    const std::vector<std::string> sent = m_unit.Take();
    for (const char* line : {"output 11 2 0", "output 12 2 0", "maintenance 11 0", "maintenance 12 0", "external clear",
                             "logout", "login supervisor"})
        EXPECT_NE(std::find(sent.begin(), sent.end(), line), sent.end()) << line;
    EXPECT_EQ(m_unit.GetSlotOutputs(11) | m_unit.GetSlotOutputs(12), 0u);
    EXPECT_EQ(StoredStatus(run.m_nCid), eWrtnStatusAborted);
    for (const auto& [name, row] : StoredPositions(run.m_nCid))
        EXPECT_EQ(row.substr(0, 4), "9 3 ") << name;
}

} // namespace

namespace
{

// "external bus 0" releases a module once its dampers are done: a Tirlo module on each finished
// channel; another module when the second of its positions finishes, never for a single one.
TEST_F(WrtnEngine, ModuleReleasedWhenItsDampersAreDone)
{
    struct
    {
        const char* pszType;
        std::vector<int> outputs; // the positions' outputs on module 11
        int nReleases;
    } const cases[] = {{"Tirlo", {1}, 1}, {"Tirlo", {1, 2}, 2}, {"Tirl", {2}, 0}, {"Tirl", {2, 2}, 1}};
    int nCase = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.pszType) + " " + std::to_string(c.outputs.size()));
        const int nBus = 11 + nCase++;
        DamperModule(nBus, c.pszType);
        const std::string name = "K" + std::to_string(nBus);
        const int nGroup = Group(name.c_str(), {Damper(name.c_str(), nBus, c.outputs[0])});
        CWrtnCard run = Run({nGroup}, 1);
        for (std::size_t i = 1; i < c.outputs.size(); ++i)
        {
            // A second position on the module (the same damper tested again for a Tirl).
            CWrtnCard::CPos pos = run.m_arrPos.at(0);
            pos.m_nId = 0;
            pos.m_nIOnum = c.outputs[i];
            if (c.outputs[i] != c.outputs[0])
            {
                pos.m_strKlappe += "b";
                Damper(pos.m_strKlappe.GetString(), nBus, c.outputs[i]);
            }
            run.m_arrPos.push_back(pos);
        }
        for (int nOutput : {1, 2})
            m_unit.SetDamper(nBus, {nOutput, nOutput == 1 ? 1 : 3, nOutput == 1 ? 2 : 4, 2, 8});
        if (std::string(c.pszType) == "Tirl")
            m_unit.SetDamper(nBus, {2, 1, 2, 2, 8});
        CWrtnMngr mngr;
        ASSERT_TRUE(mngr.Start(run));
        RunToEnd(mngr);
        const std::vector<std::string> sent = m_unit.Take();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "external " + std::to_string(nBus) + " 0"), c.nReleases);
        for (const CWrtnCard::CPos& p : mngr.GetRunCard().m_arrPos)
            EXPECT_EQ(p.m_nStatus, eWrtnStatusOk) << p.m_strKlappe.GetString();
        m_clock.Advance(5);
    }
}

} // namespace
