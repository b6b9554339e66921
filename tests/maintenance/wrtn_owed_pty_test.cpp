// What a maintenance run sets in the central unit is put back, whatever becomes of the link:
// the program's central-unit manager and protocol engine on a pseudo-terminal, the simulated
// unit with two motorised dampers on the fake clock. The cable is pulled at each step of a run
// (before the login, during it, each state of a damper's test, the put-back, the logout, the
// final store), for 5 s, 12 s or for good, and the run goes on, is stopped, or its window is
// closed 0.5 s or 1.5 s after the cable is back; then the program goes on without the window.
// Judged by what the unit received and holds: no output or marking before the program had the
// unit's confirmation of the maintenance login; at the end every output as it was, no module
// marked, the unit logged out, or the user told which is not; no healthy damper judged on the
// outage. And a unit whose every answer comes late, within the answer deadline.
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
#include <tuple>
#include <vector>

namespace
{

using NTest::CSimZntr;
using NTest::SwitchedWithoutLogin;

// Where in the run the cable is pulled: before the login, during it (the unit took it, its answer
// is lost), the first damper in one of its test's states (the EWrtnPosState values), the last
// damper's put-back (its marking cleared), the logout (the unit took it, its answer is lost), the
// final store (everything confirmed back).
enum : int
{
    eAtBeforeLogin = -1,
    eAtDuringLogin = -2,
    eAtPutBack = 100,
    eAtLogout = 101,
    eAtStore = 102,
};

// What the user does once the cable is pulled.
enum class EAct
{
    eGoOn,      // the run goes on
    eStop,      // "Sto&p" 2 s into the outage
    eClose500,  // the window closed 0.5 s after the cable is back
    eClose1500, // ... 1.5 s after
};

struct CCase
{
    int nAt;
    int nSeconds; // 0: for good
    EAct act;
};

const char* NameOf(EAct a)
{
    switch (a)
    {
    case EAct::eGoOn:
        return "GoOn";
    case EAct::eStop:
        return "Stop";
    case EAct::eClose500:
        return "Close500";
    default:
        return "Close1500";
    }
}

std::string NameOf(const CCase& c)
{
    std::string at;
    switch (c.nAt)
    {
    case eAtBeforeLogin:
        at = "BeforeLogin";
        break;
    case eAtDuringLogin:
        at = "DuringLogin";
        break;
    case eAtPutBack:
        at = "PutBack";
        break;
    case eAtLogout:
        at = "Logout";
        break;
    case eAtStore:
        at = "Store";
        break;
    default:
        at = "Damper" + std::to_string(c.nAt);
        break;
    }
    return at + "_" + (c.nSeconds ? std::to_string(c.nSeconds) + "s" : std::string("ForGood")) + "_" + NameOf(c.act);
}

void PrintTo(const CCase& c, std::ostream* os)
{
    *os << NameOf(c);
}

std::vector<CCase> Cases()
{
    std::vector<int> at = {eAtBeforeLogin, eAtDuringLogin};
    for (int nState : {ePosPrepare, ePosWaitCond, ePosMark, ePosVerifyMark, ePosOutputSet, ePosReadStart, ePosLz1Moved,
                       ePosLz1First, ePosLz1Second, ePosLz1WaitStop, ePosLz2Moved, ePosLz2First, ePosLz2Second})
        at.push_back(nState);
    for (int n : {eAtPutBack, eAtLogout, eAtStore})
        at.push_back(n);
    std::vector<CCase> cases;
    for (int nAt : at)
    {
        for (int nSeconds : {5, 12})
            for (EAct act : {EAct::eGoOn, EAct::eStop, EAct::eClose500, EAct::eClose1500})
                cases.push_back({nAt, nSeconds, act});
        // Without the cable's return the two closing times are one.
        for (EAct act : {EAct::eGoOn, EAct::eStop, EAct::eClose500})
            cases.push_back({nAt, 0, act});
    }
    return cases;
}

class WrtnOwedPty : public NTest::CWrtnOwedPtyTest
{
  protected:
    // Lines the program wrote twice in a row (one it did not take the answer of).
    static int Repeats(const std::vector<std::string>& lines)
    {
        int n = 0;
        for (std::size_t i = 1; i < lines.size(); ++i)
            n += lines[i] == lines[i - 1] ? 1 : 0;
        return n;
    }
};

class WrtnOwedPtyPulled : public WrtnOwedPty, public ::testing::WithParamInterface<CCase>
{
  protected:
    // The run up to the moment the cable is pulled; false when the run never got there.
    bool RunToThePull(int nAt)
    {
        const auto state = [this](int i) { return m_mngr.GetRunCard().m_arrPos.at(i).m_nState; };
        switch (nAt)
        {
        case eAtBeforeLogin:
            return m_mngr.Start(m_run);
        case eAtDuringLogin:
            // The unit takes the login; its answer is lost with the cable.
            return m_mngr.Start(m_run) && StepLosingTheAnswer("login maintenance dp");
        case eAtPutBack:
            // The last damper's next tick clears its module's marking.
            return m_mngr.Start(m_run) && RunUntil([&] { return state(1) == ePosUnmarked; }, 200) < 200;
        case eAtLogout:
            // The end's first step sends the logout; the unit takes it, its answer is lost.
            return m_mngr.Start(m_run) && RunUntil([&] { return m_mngr.GetRunState() == eWrtnEnd; }, 300) < 300 &&
                   StepLosingTheAnswer("logout");
        case eAtStore:
            return m_mngr.Start(m_run) &&
                   RunUntil(
                       [&] { return m_mngr.GetRunState() == eWrtnEnd && m_sim.LastTaken() == "login supervisor dp"; },
                       300) < 300;
        default:
            return m_mngr.Start(m_run) && RunUntil([&] { return state(0) == nAt; }, 200) < 200;
        }
    }
    // A step whose line the unit takes; the cable is pulled before its answer comes.
    bool StepLosingTheAnswer(const char* pszLine)
    {
        m_sim.HoldAnswers(true);
        m_mngr.Step();
        const bool bTaken = NTest::PumpUntil([&] { return m_sim.LastTaken() == pszLine; }, 5000);
        m_sim.SetPulled(true);
        m_sim.ReleaseHeld();
        m_sim.HoldAnswers(false);
        m_clock.Advance(1);
        return bTaken;
    }
    // The window closes: "Sto&p" with its countdown ignored, then the close steps the run every
    // 100 ms until it is idle.
    void CloseTheWindow()
    {
        m_mngr.RequestAbort();
        m_mngr.ClearMarkings();
        m_mngr.Close();
        for (int i = 0; i < 100 && m_mngr.GetRunState() != eWrtnIdle; ++i)
            TickMs(100);
    }
};

INSTANTIATE_TEST_SUITE_P(At, WrtnOwedPtyPulled, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CCase>& info) { return NameOf(info.param); });

TEST_P(WrtnOwedPtyPulled, WhatTheRunSetIsPutBackOrTheUserTold)
{
    const CCase c = GetParam();
    Begin({2, 1, 2, 2, 8});
    if (c.nAt == eAtBeforeLogin)
        m_sim.SetPulled(true);
    ASSERT_TRUE(RunToThePull(c.nAt)) << m_sim.TranscriptText();
    m_sim.SetPulled(true);
    const int nOutage = c.nSeconds ? c.nSeconds : 12;
    if (c.act == EAct::eStop)
    {
        RunUntil([] { return false; }, 2);
        m_mngr.RequestAbort();
        m_mngr.ClearMarkings(); // after the countdown
        RunUntil([] { return false; }, nOutage - 2);
    }
    else
        RunUntil([] { return false; }, nOutage);
    m_sim.SetPulled(c.nSeconds == 0);
    if (c.act == EAct::eClose500 || c.act == EAct::eClose1500)
    {
        TickMs(c.act == EAct::eClose500 ? 500 : 1500);
        CloseTheWindow();
    }
    else
        RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 300);
    ASSERT_EQ(m_mngr.GetRunState(), eWrtnIdle) << m_sim.TranscriptText();
    // The program goes on without the run's window.
    Program(60);

    EXPECT_EQ(SwitchedWithoutLogin(m_sim.Transcript()), std::vector<std::string>{}) << m_sim.TranscriptText();
    for (const CWrtnCard::CPos& p : m_mngr.GetRunCard().m_arrPos)
        EXPECT_TRUE(p.m_nStatus == eWrtnStatusOk || p.m_nStatus == eWrtnStatusLinkLost ||
                    p.m_nStatus == eWrtnStatusNew || p.m_nStatus == eWrtnStatusAborted)
            << p.m_strKlappe.Str() << ": " << CWrtnCard::GetStatusText(p.m_nStatus).Str();
    if (c.nSeconds != 0)
    {
        for (int nBus : {1, 2})
        {
            EXPECT_EQ(m_sim.Outputs(nBus), 0u) << nBus << "\n" << m_sim.TranscriptText();
            EXPECT_EQ(m_sim.Maintenance(nBus), 0) << nBus << "\n" << m_sim.TranscriptText();
        }
        EXPECT_EQ(m_sim.LoginRole(), "supervisor") << m_sim.TranscriptText();
        EXPECT_FALSE(GetZntrWrtn().Owed().IsOwed(0)) << GetZntrWrtn().Owed().Describe(0).Str();
        return;
    }
    // For good: what the unit still holds is named to the user.
    const std::string told = m_mngr.GetNotPutBack().Str();
    const std::vector<std::string> messages = Messages();
    if (!told.empty())
    {
        EXPECT_NE(std::find(messages.begin(), messages.end(), told), messages.end()) << told;
    }
    for (int nBus : {1, 2})
    {
        const std::string strBus = "Bus-Nr. 00" + std::to_string(nBus);
        if (m_sim.Outputs(nBus) != 0)
        {
            EXPECT_NE(told.find("K0" + std::to_string(nBus) + " (" + strBus + ", Ausgang 2 soll aus sein)"),
                      std::string::npos)
                << told;
        }
        if (m_sim.Maintenance(nBus) != 0)
        {
            EXPECT_NE(told.find("gekennzeichnet sein können:"), std::string::npos) << told;
            EXPECT_NE(told.find("\n    " + strBus), std::string::npos) << told;
        }
    }
    if (m_sim.LoginRole() == "maintenance")
    {
        EXPECT_NE(told.find("für die Wartung angemeldet"), std::string::npos) << told;
    }
}

// The unit answers every line late, within the answer deadline, and reports its dampers' end
// switches as they change: an answer never outweighs a change the unit reported after the line
// was sent. Both dampers are healthy, each switched once each way, the plant put back, nothing
// reported as left.
class WrtnOwedPtyLate : public WrtnOwedPty, public ::testing::WithParamInterface<int>
{
};

INSTANTIATE_TEST_SUITE_P(Ms, WrtnOwedPtyLate, ::testing::Values(1000, 2000, 3500));

TEST_P(WrtnOwedPtyLate, LateAnswersGiveNoVerdict)
{
    NTest::CSimDamper::CConfig move;
    move.nLeaveMs = 2000;
    move.nReachMs = 6500;
    Begin(move);
    m_sim.SetReportSwitches(true);
    m_sim.SetAnswerDelay(GetParam());
    ASSERT_TRUE(m_mngr.Start(m_run));
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 400), 400) << m_sim.TranscriptText();
    Program(10);

    for (const CWrtnCard::CPos& p : m_mngr.GetRunCard().m_arrPos)
    {
        SCOPED_TRACE(p.m_strKlappe.Str());
        EXPECT_EQ(p.m_nStatus, eWrtnStatusOk) << CWrtnCard::GetStatusText(p.m_nStatus).Str();
        for (const NLib::CDuration& rt : {p.m_tsRuntime1, p.m_tsRuntime2})
            EXPECT_GE(rt.GetSeconds(), 7) << "never shorter than the damper took";
    }
    EXPECT_EQ(StoredStatus(m_run.m_nCid), eWrtnStatusOk);
    EXPECT_TRUE(m_mngr.GetNotPutBack().IsEmpty()) << m_mngr.GetNotPutBack().Str() << m_sim.TranscriptText();
    const std::vector<std::string> received = m_sim.Received();
    for (int nBus : {1, 2})
        for (int nValue : {0, 1})
        {
            const std::string tail = " output " + std::to_string(nBus) + " 2 " + std::to_string(nValue);
            EXPECT_EQ(std::count_if(received.begin(), received.end(),
                                    [&](const std::string& l) {
                                        return l.size() > tail.size() &&
                                               l.compare(l.size() - tail.size(), tail.size(), tail) == 0;
                                    }),
                      1)
                << tail << "\n"
                << m_sim.TranscriptText();
            EXPECT_EQ(m_sim.Outputs(nBus), 0u);
            EXPECT_EQ(m_sim.Maintenance(nBus), 0);
        }
    EXPECT_EQ(Repeats(received), 0) << m_sim.TranscriptText();
    EXPECT_EQ(m_sim.LoginRole(), "supervisor");
    EXPECT_EQ(m_prot.GetLinkUp(), 1) << "never lost";
    EXPECT_EQ(SwitchedWithoutLogin(m_sim.Transcript()), std::vector<std::string>{});
}

} // namespace
