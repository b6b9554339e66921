// The run engine stepped on the fake clock against a central unit in memory whose dampers move:
// the damper's way through its test states with its run times and result, the masks of the
// channels, the faults and their results, the window, the marking, the abort and the end.
#include "framework/excp.h"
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
// looked at every second: the states, notifications and lines of the Part's way, the run times
// from the look after the switch to the look that saw it, the result stored.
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
    // Switched on at t0+4, run time 1 counted from the next tick; the away switch seen at t0+12.
    EXPECT_EQ(p.m_tRt1Start.GetTime(), t0 + 5);
    EXPECT_EQ(p.m_tRt1Fc.GetTime(), t0 + 6);
    EXPECT_EQ(p.m_tRt1Sc.GetTime(), t0 + 12);
    EXPECT_EQ(p.m_tsRuntime1.GetSeconds(), 7);
    EXPECT_EQ(p.m_nRt1StInVect, 0x1u);
    EXPECT_EQ(p.m_nRt1FcInVect, 0x0u);
    EXPECT_EQ(p.m_nRt1ScInVect, 0x2u);
    // 50 % of 7 s after the away switch: switched back at t0+16, seen home at t0+24.
    EXPECT_EQ(p.m_tRt2Start.GetTime(), t0 + 17);
    EXPECT_EQ(p.m_tRt2Sc.GetTime(), t0 + 24);
    EXPECT_EQ(p.m_tsRuntime2.GetSeconds(), 7);
    EXPECT_EQ(p.m_nRt2ScInVect, 0x1u);

    const std::vector<int> expected = {1, 1, 1, 5, 6, 8, 7, 7, 7, 7, 7, 9, 10, 12, 11, 11, 11, 11, 11, 13, 14};
    EXPECT_EQ(m_log.CodesOf(0), expected);
    std::vector<std::string> sent = m_unit.Take();
    sent.erase(std::remove(sent.begin(), sent.end(), "update 11"), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"login maintenance", "io 11", "output 11 2 1", "output 11 2 0", "logout",
                                              "login supervisor"}));

    EXPECT_EQ(StoredStatus(run.m_nCid), eWrtnStatusOk);
    EXPECT_EQ(StoredPositions(run.m_nCid)["K1"], "8 1 7 7");
    EXPECT_EQ(m_mngr.GetRunState(), eWrtnIdle);
}

} // namespace
