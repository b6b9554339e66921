// What a run set in the central unit, put back in the situations a live plant meets beyond a
// single pulled cable: two dampers failing at once while the cable goes during their put-back, a
// unit that refuses a put-back (for good, for a while, while the cable goes), a unit that
// restarts in the middle of a run (its maintenance login gone; twice, during the put-back,
// before "Sto&p", refusing the new login), and "Sto&p" against a unit whose every answer comes
// late. The program's manager
// and protocol engine on a pseudo-terminal, the simulated unit with two motorised dampers on the
// fake clock; judged by what the unit received and holds, and what the user was told.
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "tests/maintenance/wrtn_pty_rig.h"
#include "tests/maintenance/wrtn_run_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/zntr/sim_zntr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using NTest::CSimDamper;
using NTest::SwitchedWithoutLogin;

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

int CountEnding(const std::vector<std::string>& lines, const std::string& tail)
{
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return EndsWith(l, tail); }));
}

class WrtnOwedPlant : public NTest::CWrtnOwedPtyTest
{
  protected:
    // Every output as before, no module marked, logged out, nothing owed.
    void ExpectPlantBack()
    {
        for (int nBus : {1, 2})
        {
            EXPECT_EQ(m_sim.Outputs(nBus), 0u) << "output of bus " << nBus << "\n" << m_sim.TranscriptText();
            EXPECT_EQ(m_sim.Maintenance(nBus), 0) << "marking of bus " << nBus << "\n" << m_sim.TranscriptText();
        }
        EXPECT_EQ(m_sim.LoginRole(), "supervisor") << m_sim.TranscriptText();
        EXPECT_FALSE(GetZntrWrtn().Owed().IsOwed(0)) << GetZntrWrtn().Owed().Describe(0).Str();
    }
    // The lines the unit took after the nth line equal to `line`.
    std::vector<std::string> ReceivedAfter(const std::string& line, int nth) const
    {
        const std::vector<std::string> r = m_sim.Received();
        int n = 0;
        for (std::size_t i = 0; i < r.size(); ++i)
            if (r[i] == line && ++n == nth)
                return {r.begin() + static_cast<std::ptrdiff_t>(i) + 1, r.end()};
        return {};
    }
    std::string AllTold() const
    {
        std::string s;
        for (const std::string& m : Messages())
            s += m + "\n--\n";
        return s;
    }
};

// ---------------------------------------------------------------------------------------------
// Two dampers that stick at once; the cable goes as the first of them is switched back.

struct CTwoFaults
{
    const char* name;
    int nSeconds; // the outage; 0: for good
    bool bStop;   // "Sto&p" 2 s into the outage
};

void PrintTo(const CTwoFaults& c, std::ostream* os)
{
    *os << c.name;
}

class WrtnOwedTwoFaults : public WrtnOwedPlant, public ::testing::WithParamInterface<CTwoFaults>
{
};

INSTANTIATE_TEST_SUITE_P(Cut, WrtnOwedTwoFaults,
                         ::testing::Values(CTwoFaults{"Back5s", 5, false}, CTwoFaults{"Back12s", 12, false},
                                           CTwoFaults{"Back12sStop", 12, true}, CTwoFaults{"ForGood", 0, false}),
                         [](const ::testing::TestParamInfo<CTwoFaults>& info) { return info.param.name; });

TEST_P(WrtnOwedTwoFaults, BothFaultsStandAndThePlantGoesBack)
{
    const CTwoFaults c = GetParam();
    Begin({2, 1, 2, 2, 8, CSimDamper::EFault::eStuck});
    ASSERT_TRUE(m_mngr.Start(m_run));
    // Both switched, then the first put-back of a stuck damper goes out.
    ASSERT_LT(RunUntil(
                  [&] {
                      const std::vector<std::string> r = m_sim.Received();
                      return CountEnding(r, " output 1 2 0") + CountEnding(r, " output 2 2 0") > 0;
                  },
                  200),
              200)
        << m_sim.TranscriptText();
    EXPECT_EQ(CountEnding(m_sim.Received(), " output 1 2 1") + CountEnding(m_sim.Received(), " output 2 2 1"), 2)
        << "both switched at once\n"
        << m_sim.TranscriptText();
    m_sim.SetPulled(true);
    const int nOutage = c.nSeconds ? c.nSeconds : 12;
    if (c.bStop)
    {
        RunUntil([] { return false; }, 2);
        m_mngr.RequestAbort();
        m_mngr.ClearMarkings();
        RunUntil([] { return false; }, nOutage - 2);
    }
    else
        RunUntil([] { return false; }, nOutage);
    m_sim.SetPulled(c.nSeconds == 0);
    RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 300);
    ASSERT_EQ(m_mngr.GetRunState(), eWrtnIdle) << m_sim.TranscriptText();
    Program(60);

    EXPECT_EQ(SwitchedWithoutLogin(m_sim.Transcript()), std::vector<std::string>{}) << m_sim.TranscriptText();
    // Neither stuck damper is passed, and neither verdict is lost to the outage.
    for (const CWrtnCard::CPos& p : m_mngr.GetRunCard().m_arrPos)
        EXPECT_TRUE(p.m_nStatus == eWrtnStatusTimeout || p.m_nStatus == eWrtnStatusFaulty)
            << p.m_strKlappe.Str() << ": " << CWrtnCard::GetStatusText(p.m_nStatus).Str();
    if (c.nSeconds != 0)
    {
        ExpectPlantBack();
        return;
    }
    const std::string told = m_mngr.GetNotPutBack().Str();
    for (int nBus : {1, 2})
        if (m_sim.Outputs(nBus) != 0)
        {
            EXPECT_NE(told.find("K0" + std::to_string(nBus) + " (Bus-Nr. 00" + std::to_string(nBus)), std::string::npos)
                << told;
        }
    if (m_sim.LoginRole() == "maintenance")
    {
        EXPECT_NE(told.find("für die Wartung angemeldet"), std::string::npos) << told;
    }
}

// ---------------------------------------------------------------------------------------------
// A unit that refuses to clear a module's marking ("ERROR") once the run has marked it: the run
// cannot put it back. The user is told which module stays marked; the unit is not left logged in
// for maintenance behind it for ever, nor flooded with the refused line. A refusal that passes
// (the unit takes the line again after 10 s) leaves the plant back.

struct CRefusal
{
    const char* name;
    int nRefusedSeconds; // 0: for good
};

void PrintTo(const CRefusal& c, std::ostream* os)
{
    *os << c.name;
}

class WrtnOwedRefused : public WrtnOwedPlant, public ::testing::WithParamInterface<CRefusal>
{
};

INSTANTIATE_TEST_SUITE_P(Marking, WrtnOwedRefused, ::testing::Values(CRefusal{"For10s", 10}, CRefusal{"ForGood", 0}),
                         [](const ::testing::TestParamInfo<CRefusal>& info) { return info.param.name; });

TEST_P(WrtnOwedRefused, RefusedPutBackIsToldNotFloodedAndTheLoginEnds)
{
    const CRefusal c = GetParam();
    Begin({2, 1, 2, 2, 8});
    ASSERT_TRUE(m_mngr.Start(m_run));
    ASSERT_LT(RunUntil([&] { return m_sim.Maintenance(1) != 0; }, 200), 200) << m_sim.TranscriptText();
    m_sim.RefuseMarking(1);
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 300), 300) << m_sim.TranscriptText();
    const std::string told = m_mngr.GetNotPutBack().Str();
    if (c.nRefusedSeconds)
    {
        Program(c.nRefusedSeconds);
        m_sim.AcceptMarking(1);
        Program(30);
        ExpectPlantBack();
        return;
    }
    EXPECT_NE(told.find("gekennzeichnet sein können:\n    Bus-Nr. 001"), std::string::npos) << told;
    const std::size_t nBefore = m_sim.Received().size();
    Program(60);
    const std::vector<std::string> r = m_sim.Received();
    const std::vector<std::string> after(r.begin() + static_cast<std::ptrdiff_t>(nBefore), r.end());
    // The refused line asked again at most a few times a minute, not every two seconds.
    EXPECT_LE(CountEnding(after, " maintenance 1 0"), 5) << m_sim.TranscriptText();
    // The rest of the plant back, and the unit not left in maintenance.
    EXPECT_EQ(m_sim.Outputs(1) | m_sim.Outputs(2), 0u);
    EXPECT_EQ(m_sim.Maintenance(2), 0);
    EXPECT_EQ(m_sim.LoginRole(), "supervisor") << "the unit left logged in for maintenance\n" << m_sim.TranscriptText();
}

// ---------------------------------------------------------------------------------------------
// The unit restarts while the first damper runs (every login ends with it): with the cable in,
// after a 5 s outage (its banner seen), or behind a cable out 40 s (its banner lost, the link
// dropped); or the cable is out 40 s and the unit keeps running. Nothing is switched or marked
// again before the unit has confirmed a new maintenance login (after a dropped link it is asked
// again: the unit may have restarted unseen); at the end the plant is back and the unit logged out.

struct CRestart
{
    const char* name;
    int nOutage;          // seconds the cable is out
    bool bBehind = false; // the unit restarts while the cable is out
    bool bRestart = true;
};

void PrintTo(const CRestart& c, std::ostream* os)
{
    *os << c.name;
}

class WrtnOwedRestart : public WrtnOwedPlant, public ::testing::WithParamInterface<CRestart>
{
};

INSTANTIATE_TEST_SUITE_P(Unit, WrtnOwedRestart,
                         ::testing::Values(CRestart{"CableIn", 0}, CRestart{"After5sOutage", 5},
                                           CRestart{"Behind40sOutage", 40, true},
                                           CRestart{"NoRestart40sOutage", 40, false, false}),
                         [](const ::testing::TestParamInfo<CRestart>& info) { return info.param.name; });

TEST_P(WrtnOwedRestart, NothingSwitchedWithoutANewLogin)
{
    const CRestart c = GetParam();
    Begin({2, 1, 2, 2, 8});
    ASSERT_TRUE(m_mngr.Start(m_run));
    ASSERT_LT(RunUntil([&] { return PosState(0) == ePosLz1Moved || PosState(0) == ePosLz1First; }, 200), 200)
        << m_sim.TranscriptText();
    const std::size_t nAtPull = m_sim.Transcript().size();
    if (c.nOutage)
    {
        m_sim.SetPulled(true);
        if (c.bRestart && c.bBehind)
            m_sim.SendRestart();
        RunUntil([] { return false; }, c.nOutage);
        m_sim.SetPulled(false);
    }
    if (c.bRestart && !c.bBehind)
        m_sim.SendRestart();
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 300), 300) << m_sim.TranscriptText();
    Program(30);

    const std::vector<NTest::CSimZntr::CEntry> t = m_sim.Transcript();
    EXPECT_EQ(SwitchedWithoutLogin(t), std::vector<std::string>{}) << m_sim.TranscriptText();
    if (c.nOutage >= 40)
    {
        // A restart behind the cable leaves no banner: the login goes again before any switch.
        std::size_t nLogin = t.size();
        std::size_t nSwitch = t.size();
        for (std::size_t i = nAtPull; i < t.size(); ++i)
        {
            if (t[i].dir != '>')
                continue;
            if (t[i].text == "login maintenance dp" && nLogin == t.size())
                nLogin = i;
            if ((t[i].text.find("] output") != std::string::npos ||
                 t[i].text.find("] maintenance") != std::string::npos) &&
                nSwitch == t.size())
                nSwitch = i;
        }
        EXPECT_LT(nLogin, t.size()) << m_sim.TranscriptText();
        EXPECT_TRUE(nSwitch == t.size() || nLogin < nSwitch) << m_sim.TranscriptText();
    }
    ExpectPlantBack();
}

// ---------------------------------------------------------------------------------------------
// "Sto&p" while the first damper travels, against a unit whose every answer comes late within
// the deadline: the put-back goes once per output, no healthy damper is judged, nothing reported
// as left.

class WrtnOwedLateStop : public WrtnOwedPlant, public ::testing::WithParamInterface<int>
{
};

INSTANTIATE_TEST_SUITE_P(Ms, WrtnOwedLateStop, ::testing::Values(2000, 3500));

TEST_P(WrtnOwedLateStop, StopPutsBackOnceWithoutAVerdict)
{
    CSimDamper::CConfig move;
    move.nLeaveMs = 2000;
    move.nReachMs = 6500;
    Begin(move);
    m_sim.SetReportSwitches(true);
    m_sim.SetAnswerDelay(GetParam());
    ASSERT_TRUE(m_mngr.Start(m_run));
    ASSERT_LT(RunUntil([&] { return PosState(0) == ePosLz1First || PosState(0) == ePosLz1Second; }, 200), 200)
        << m_sim.TranscriptText();
    m_mngr.RequestAbort();
    m_mngr.ClearMarkings();
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 300), 300) << m_sim.TranscriptText();
    Program(20);

    for (const CWrtnCard::CPos& p : m_mngr.GetRunCard().m_arrPos)
        EXPECT_TRUE(p.m_nStatus == eWrtnStatusAborted || p.m_nStatus == eWrtnStatusNew)
            << p.m_strKlappe.Str() << ": " << CWrtnCard::GetStatusText(p.m_nStatus).Str();
    EXPECT_TRUE(m_mngr.GetNotPutBack().IsEmpty()) << m_mngr.GetNotPutBack().Str();
    const std::vector<std::string> r = m_sim.Received();
    for (int nBus : {1, 2})
        EXPECT_LE(CountEnding(r, " output " + std::to_string(nBus) + " 2 0"), 1) << m_sim.TranscriptText();
    EXPECT_EQ(SwitchedWithoutLogin(m_sim.Transcript()), std::vector<std::string>{}) << m_sim.TranscriptText();
    ExpectPlantBack();
    EXPECT_EQ(m_prot.GetLinkUp(), 1) << "never lost";
}

// ---------------------------------------------------------------------------------------------
// Two restarts in a row: the second while the program logs in again (the unit took the login
// and never answered it), or right after the unit confirmed the new login.

struct CTwice
{
    const char* name;
    bool bReLoginAnswered; // the second restart after the new login's "OK"
};

void PrintTo(const CTwice& c, std::ostream* os)
{
    *os << c.name;
}

class WrtnOwedRestartTwice : public WrtnOwedPlant, public ::testing::WithParamInterface<CTwice>
{
};

INSTANTIATE_TEST_SUITE_P(Second, WrtnOwedRestartTwice,
                         ::testing::Values(CTwice{"DuringReLogin", false}, CTwice{"AfterReLoginOk", true}),
                         [](const ::testing::TestParamInfo<CTwice>& info) { return info.param.name; });

TEST_P(WrtnOwedRestartTwice, NothingSwitchedWithoutALoginAndThePlantGoesBack)
{
    const CTwice c = GetParam();
    Begin({2, 1, 2, 2, 8});
    ASSERT_TRUE(m_mngr.Start(m_run));
    ASSERT_LT(RunUntil([&] { return PosState(0) == ePosLz1Moved || PosState(0) == ePosLz1First; }, 200), 200)
        << m_sim.TranscriptText();
    if (!c.bReLoginAnswered)
        m_sim.ScriptAnswer("login maintenance", {}, 1);
    m_sim.SendRestart();
    ASSERT_LT(RunUntil([&] { return Count("login maintenance dp") >= 2; }, 100), 100) << m_sim.TranscriptText();
    m_sim.SendRestart();
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 300), 300) << m_sim.TranscriptText();
    Program(60);

    EXPECT_EQ(SwitchedWithoutLogin(m_sim.Transcript()), std::vector<std::string>{}) << m_sim.TranscriptText();
    ExpectPlantBack();
}

// ---------------------------------------------------------------------------------------------
// "Sto&p" while the first damper is switched; the unit restarts on the put-back's first tick
// or a few ticks later.

class WrtnOwedRestartInPutBack : public WrtnOwedPlant, public ::testing::WithParamInterface<int>
{
};

INSTANTIATE_TEST_SUITE_P(TicksAfterStop, WrtnOwedRestartInPutBack, ::testing::Values(0, 1, 2));

TEST_P(WrtnOwedRestartInPutBack, ThePutBackWaitsForTheNewLoginAndEnds)
{
    Begin({2, 1, 2, 2, 8});
    ASSERT_TRUE(m_mngr.Start(m_run));
    ASSERT_LT(RunUntil([&] { return PosState(0) == ePosLz1First; }, 200), 200) << m_sim.TranscriptText();
    m_mngr.RequestAbort();
    m_mngr.ClearMarkings();
    Tick();
    for (int i = 0; i < GetParam(); ++i)
        Tick();
    m_sim.SendRestart();
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 300), 300) << m_sim.TranscriptText();
    Program(60);

    EXPECT_EQ(SwitchedWithoutLogin(m_sim.Transcript()), std::vector<std::string>{}) << m_sim.TranscriptText();
    ExpectPlantBack();
}

// ---------------------------------------------------------------------------------------------
// The unit restarts and "Sto&p" is pressed before it has confirmed the new login (it never
// answers the first one): no output line may go before a confirmed login. The damper is marked
// but not switched yet, or already switched.

struct CStopState
{
    const char* name;
    int nState;
};

void PrintTo(const CStopState& c, std::ostream* os)
{
    *os << c.name;
}

class WrtnOwedStopBeforeReLogin : public WrtnOwedPlant, public ::testing::WithParamInterface<CStopState>
{
};

INSTANTIATE_TEST_SUITE_P(At, WrtnOwedStopBeforeReLogin,
                         ::testing::Values(CStopState{"Marked", ePosVerifyMark}, CStopState{"OutputSet", ePosOutputSet},
                                           CStopState{"Moving", ePosLz1Moved}),
                         [](const ::testing::TestParamInfo<CStopState>& info) { return info.param.name; });

TEST_P(WrtnOwedStopBeforeReLogin, NoOutputBeforeTheLoginIsConfirmed)
{
    Begin({2, 1, 2, 2, 8});
    ASSERT_TRUE(m_mngr.Start(m_run));
    ASSERT_LT(RunUntil([&] { return PosState(0) == GetParam().nState; }, 200), 200) << m_sim.TranscriptText();
    m_sim.ScriptAnswer("login maintenance", {}, 1);
    m_sim.SendRestart();
    // The banner taken, then "Sto&p" before anything else happens.
    NTest::PumpFor(50);
    m_prot.Pump();
    m_mngr.RequestAbort();
    m_mngr.ClearMarkings();
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 300), 300) << m_sim.TranscriptText();
    Program(60);

    EXPECT_EQ(SwitchedWithoutLogin(m_sim.Transcript()), std::vector<std::string>{}) << m_sim.TranscriptText();
    ExpectPlantBack();
}

// ---------------------------------------------------------------------------------------------
// The unit refuses the new login after its restart: nothing is switched on it, the run ends as
// a failed login, the ordinary login goes, and the user is told what may stay set.

TEST_F(WrtnOwedPlant, ReLoginRefusedEndsTheRunWithoutSwitchingAndLogsOut)
{
    Begin({2, 1, 2, 2, 8});
    ASSERT_TRUE(m_mngr.Start(m_run));
    ASSERT_LT(RunUntil([&] { return PosState(0) == ePosLz1Moved || PosState(0) == ePosLz1First; }, 200), 200)
        << m_sim.TranscriptText();
    m_sim.ScriptAnswer("login maintenance", {"ERROR"}, 50);
    m_sim.SendRestart();
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 300), 300) << m_sim.TranscriptText();
    Program(60);

    EXPECT_EQ(SwitchedWithoutLogin(m_sim.Transcript()), std::vector<std::string>{}) << m_sim.TranscriptText();
    EXPECT_TRUE(Told("Fehler bei der Anmeldung")) << AllTold();
    // The refused login is not asked for again and again.
    EXPECT_LE(Count("login maintenance dp"), 1 + 5) << m_sim.TranscriptText();
    // The ordinary login goes after the refusal.
    const std::vector<std::string> after = ReceivedAfter("login maintenance dp", Count("login maintenance dp"));
    EXPECT_NE(std::find(after.begin(), after.end(), "login supervisor dp"), after.end()) << m_sim.TranscriptText();
    // What the unit may still hold is named.
    const std::string told = m_mngr.GetNotPutBack().Str();
    if (m_sim.Outputs(1) != 0)
    {
        EXPECT_NE(told.find("K01 (Bus-Nr. 001"), std::string::npos) << told << "\n" << AllTold();
    }
    EXPECT_TRUE(m_mngr.GetRunCard().m_arrPos.at(0).m_nStatus != eWrtnStatusOk);
}

// ---------------------------------------------------------------------------------------------
// The unit refuses to clear module 1's marking and takes it again at the 4th or the 5th try.

class WrtnOwedRefusedThenTaken : public WrtnOwedPlant, public ::testing::WithParamInterface<int>
{
};

INSTANTIATE_TEST_SUITE_P(Try, WrtnOwedRefusedThenTaken, ::testing::Values(4, 5));

TEST_P(WrtnOwedRefusedThenTaken, ThePlantGoesBack)
{
    const int nTakenAt = GetParam();
    Begin({2, 1, 2, 2, 8});
    ASSERT_TRUE(m_mngr.Start(m_run));
    ASSERT_LT(RunUntil([&] { return m_sim.Maintenance(1) != 0; }, 200), 200) << m_sim.TranscriptText();
    m_sim.RefuseMarking(1);
    bool bTaken = false;
    const auto refusals = [&] { return CountEnding(m_sim.Received(), " maintenance 1 0"); };
    for (int i = 0; i < 600 && m_mngr.GetRunState() != eWrtnIdle; ++i)
    {
        if (!bTaken && refusals() >= nTakenAt - 1)
        {
            m_sim.AcceptMarking(1);
            bTaken = true;
        }
        Tick();
    }
    ASSERT_EQ(m_mngr.GetRunState(), eWrtnIdle) << m_sim.TranscriptText();
    for (int i = 0; i < 120 && !bTaken; ++i)
    {
        if (refusals() >= nTakenAt - 1)
        {
            m_sim.AcceptMarking(1);
            bTaken = true;
        }
        Program(1);
    }
    ASSERT_TRUE(bTaken) << "refused only " << refusals() << " times\n" << m_sim.TranscriptText();
    Program(60);

    EXPECT_EQ(SwitchedWithoutLogin(m_sim.Transcript()), std::vector<std::string>{}) << m_sim.TranscriptText();
    ExpectPlantBack();
}

// ---------------------------------------------------------------------------------------------
// The unit refuses module 1's marking for good; the cable goes for 20 s while the program asks
// again. The refusal is still given up after a few tries, the rest goes back and the unit is
// logged out once the cable is back; what stays is named.

class WrtnOwedRefusedAndCut : public WrtnOwedPlant, public ::testing::WithParamInterface<int>
{
};

// Seconds after the run's end the cable goes.
INSTANTIATE_TEST_SUITE_P(CutAfter, WrtnOwedRefusedAndCut, ::testing::Values(0, 3, 10));

TEST_P(WrtnOwedRefusedAndCut, RefusalBoundedAndTheLogoutGoesWhenTheCableIsBack)
{
    Begin({2, 1, 2, 2, 8});
    ASSERT_TRUE(m_mngr.Start(m_run));
    ASSERT_LT(RunUntil([&] { return m_sim.Maintenance(1) != 0; }, 200), 200) << m_sim.TranscriptText();
    m_sim.RefuseMarking(1);
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 300), 300) << m_sim.TranscriptText();
    Program(GetParam());
    m_sim.SetPulled(true);
    Program(20);
    m_sim.SetPulled(false);
    Program(120);

    const std::vector<std::string> r = m_sim.Received();
    EXPECT_LE(CountEnding(r, " maintenance 1 0"), 5 + 2) << m_sim.TranscriptText();
    EXPECT_EQ(m_sim.Outputs(1) | m_sim.Outputs(2), 0u) << m_sim.TranscriptText();
    EXPECT_EQ(m_sim.Maintenance(2), 0) << m_sim.TranscriptText();
    EXPECT_EQ(m_sim.LoginRole(), "supervisor") << "left logged in for maintenance\n" << m_sim.TranscriptText();
    EXPECT_NE(GetZntrWrtn().Owed().Describe(0).Str().find("Bus-Nr. 001"), std::string::npos)
        << GetZntrWrtn().Owed().Describe(0).Str();
    EXPECT_EQ(SwitchedWithoutLogin(m_sim.Transcript()), std::vector<std::string>{}) << m_sim.TranscriptText();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The unit restarts and its banner waits unread in the port when the run takes its next step:
// the step must not switch or mark under the login the restart ended. Tried before each of the
// run's first steps.

class WrtnOwedBannerUnread : public WrtnOwedPlant, public ::testing::WithParamInterface<int>
{
};

INSTANTIATE_TEST_SUITE_P(BeforeStep, WrtnOwedBannerUnread, ::testing::Range(1, 9));

TEST_P(WrtnOwedBannerUnread, NothingIsSwitchedBeforeTheNewLogin)
{
    Begin({2, 1, 2, 2, 8});
    ASSERT_TRUE(m_mngr.Start(m_run));
    for (int i = 0; i < GetParam(); ++i)
        Tick();
    m_sim.SendRestart();
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 300), 300) << m_sim.TranscriptText();
    Program(60);

    EXPECT_EQ(SwitchedWithoutLogin(m_sim.Transcript()), std::vector<std::string>{}) << m_sim.TranscriptText();
    ExpectPlantBack();
}
