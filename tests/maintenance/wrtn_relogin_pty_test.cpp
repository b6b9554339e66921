// The run's maintenance login against a link that comes and goes: the cable pulled several times
// in a row, pulled again while the new login is on its way, the new login refused, answered late
// or never, "Sto&p" while it waits; and the ordinary login of an editor's command while a run
// holds the maintenance login or still puts back under it. The program's manager and protocol
// engine on a pseudo-terminal, the simulated unit with two dampers; judged by the lines the unit
// took and what the user was told.
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "tests/maintenance/wrtn_pty_rig.h"
#include "tests/maintenance/wrtn_run_fixture.h"
#include "tests/support/zntr/sim_zntr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using NTest::CSimZntr;
using NTest::SwitchedWithoutLogin;

bool IsSwitch(const std::string& text)
{
    return text.find("] output") != std::string::npos || text.find("] maintenance") != std::string::npos;
}

// Outputs and markings sent from entry nFrom on before the unit answered a new maintenance login
// with "OK" (a unit that may have restarted unseen has none).
std::vector<std::string> SwitchedBeforeNewLogin(const std::vector<CSimZntr::CEntry>& t, std::size_t nFrom)
{
    std::vector<std::string> bad;
    bool bAsked = false;
    bool bConfirmed = false;
    for (std::size_t i = nFrom; i < t.size(); ++i)
    {
        const CSimZntr::CEntry& e = t[i];
        if (e.dir == '<')
        {
            if (bAsked)
                bConfirmed = CSimZntr::Words(e.text) == std::vector<std::string>{"OK"};
            bAsked = false;
            continue;
        }
        if (e.dir != '>')
            continue;
        if (e.text.rfind("login", 0) == 0 || e.text.rfind("logout", 0) == 0)
        {
            bAsked = e.text == "login maintenance dp";
            bConfirmed = false;
        }
        else if (IsSwitch(e.text) && !bConfirmed)
            bad.push_back(e.text);
    }
    return bad;
}

class WrtnReLogin : public NTest::CWrtnOwedPtyTest
{
  protected:
    std::string AllTold() const
    {
        std::string s;
        for (const std::string& m : Messages())
            s += m + "\n--\n";
        return s + "not put back: " + m_mngr.GetNotPutBack().Str();
    }
    // The cable out for nSeconds ticks of the run; true when the program saw the link down.
    bool Outage(int nSeconds, bool bRestartBehind = false)
    {
        m_sim.SetPulled(true);
        if (bRestartBehind)
            m_sim.SendRestart();
        bool bSeenDown = false;
        for (int i = 0; i < nSeconds; ++i)
        {
            Tick();
            bSeenDown = bSeenDown || m_prot.GetLinkUp() == 0;
        }
        m_sim.SetPulled(false);
        return bSeenDown;
    }
    void RunToFirstDamper()
    {
        Begin({2, 1, 2, 2, 8});
        ASSERT_TRUE(m_mngr.Start(m_run));
        ASSERT_LT(RunUntil([&] { return PosState(0) == ePosLz1Moved || PosState(0) == ePosLz1First; }, 200), 200)
            << m_sim.TranscriptText();
    }
    void ExpectPlantBackOrTold()
    {
        const std::string told = m_mngr.GetNotPutBack().Str();
        for (int nBus : {1, 2})
            if (m_sim.Outputs(nBus) != 0 || m_sim.Maintenance(nBus) != 0)
            {
                EXPECT_NE(told.find("Bus-Nr. 00" + std::to_string(nBus)), std::string::npos)
                    << "bus " << nBus << " left set, not told\n"
                    << AllTold() << "\n"
                    << m_sim.TranscriptText();
            }
        EXPECT_EQ(m_sim.LoginRole(), "supervisor") << m_sim.TranscriptText();
    }
};

// ---------------------------------------------------------------------------------------------
// The cable goes several times in a row (out, in, out, ...), the unit restarting behind the first
// outage or not. After each return no output or marking goes before a new "OK" to the login; the
// run ends, and a unit that answered whenever the cable was in is no failed login.

struct CFlap
{
    const char* name;
    std::vector<std::pair<int, int>> outIn; // seconds out, then seconds in
    bool bRestartBehind;
};

void PrintTo(const CFlap& c, std::ostream* os)
{
    *os << c.name;
}

class WrtnReLoginFlap : public WrtnReLogin, public ::testing::WithParamInterface<CFlap>
{
};

INSTANTIATE_TEST_SUITE_P(Cable, WrtnReLoginFlap,
                         ::testing::Values(CFlap{"ThreeShort", {{12, 2}, {12, 2}, {12, 0}}, false},
                                           CFlap{"ThreeShortRestart", {{12, 2}, {12, 2}, {12, 0}}, true},
                                           CFlap{"LongThenShort", {{40, 1}, {15, 0}}, true},
                                           CFlap{"LongLong", {{40, 1}, {40, 0}}, false},
                                           CFlap{"FiveQuick", {{12, 1}, {12, 1}, {12, 1}, {12, 1}, {12, 0}}, true}),
                         [](const ::testing::TestParamInfo<CFlap>& info) { return info.param.name; });

TEST_P(WrtnReLoginFlap, NoSwitchBeforeANewLoginAndNoFalseLoginError)
{
    const CFlap c = GetParam();
    RunToFirstDamper();
    const std::size_t nAtPull = m_sim.Transcript().size();
    bool bFirst = true;
    for (const auto& [nOut, nIn] : c.outIn)
    {
        EXPECT_TRUE(Outage(nOut, c.bRestartBehind && bFirst)) << "link not seen down";
        bFirst = false;
        for (int i = 0; i < nIn; ++i)
            Tick();
    }
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 300), 300) << m_sim.TranscriptText();
    Program(60);

    EXPECT_EQ(SwitchedWithoutLogin(m_sim.Transcript()), std::vector<std::string>{}) << m_sim.TranscriptText();
    EXPECT_EQ(SwitchedBeforeNewLogin(m_sim.Transcript(), nAtPull), std::vector<std::string>{})
        << m_sim.TranscriptText();
    EXPECT_FALSE(Told("Fehler bei der Anmeldung")) << AllTold() << "\n" << m_sim.TranscriptText();
    ExpectPlantBackOrTold();
}

// ---------------------------------------------------------------------------------------------
// The cable out for a while, back, and what the new login meets: pulled again the moment it
// went, the unit refusing it, answering it late, never answering the first, "Sto&p" while it
// waits.

enum class EMeet
{
    ePulledAgain,
    eRefused,
    eLate3500,
    eUnansweredOnce,
    eStop,
};

struct CMeet
{
    const char* name;
    EMeet meet;
    int nOutage;
};

void PrintTo(const CMeet& c, std::ostream* os)
{
    *os << c.name;
}

class WrtnReLoginMeets : public WrtnReLogin, public ::testing::WithParamInterface<CMeet>
{
  protected:
    void Meet(const CMeet& c);
};

INSTANTIATE_TEST_SUITE_P(NewLogin, WrtnReLoginMeets,
                         ::testing::Values(CMeet{"PulledAgain", EMeet::ePulledAgain, 40},
                                           CMeet{"PulledAgainShort", EMeet::ePulledAgain, 12},
                                           CMeet{"Late3500", EMeet::eLate3500, 40},
                                           CMeet{"UnansweredOnce", EMeet::eUnansweredOnce, 40},
                                           CMeet{"Stop", EMeet::eStop, 40}, CMeet{"StopShort", EMeet::eStop, 12}),
                         [](const ::testing::TestParamInfo<CMeet>& info) { return info.param.name; });

class WrtnReLoginRefused : public WrtnReLoginMeets
{
};

// The unit (not seen to restart) refuses the new login after the outage, which has ended the run:
// the login it confirmed before stands, and what the run switched is put back under it; nothing
// is told as refused that the unit was never sent.
INSTANTIATE_TEST_SUITE_P(NewLogin, WrtnReLoginRefused,
                         ::testing::Values(CMeet{"Refused", EMeet::eRefused, 40},
                                           CMeet{"RefusedShort", EMeet::eRefused, 12}),
                         [](const ::testing::TestParamInfo<CMeet>& info) { return info.param.name; });

TEST_P(WrtnReLoginMeets, NothingSwitchedWithoutItAndTheUserToldRight)
{
    Meet(GetParam());
}

TEST_P(WrtnReLoginRefused, TheConfirmedLoginStandsAndThePlantIsPutBack)
{
    Meet(GetParam());
    EXPECT_EQ(m_mngr.GetNotPutBack().Str().find("von der Zentrale abgelehnt"), std::string::npos)
        << m_mngr.GetNotPutBack().Str();
    for (int nBus : {1, 2})
    {
        EXPECT_EQ(m_sim.Outputs(nBus), 0u) << nBus << "\n" << m_sim.TranscriptText();
        EXPECT_EQ(m_sim.Maintenance(nBus), 0) << nBus << "\n" << m_sim.TranscriptText();
    }
}

void WrtnReLoginMeets::Meet(const CMeet& c)
{
    RunToFirstDamper();
    const std::size_t nAtPull = m_sim.Transcript().size();
    const int nLogins = Count("login maintenance dp");
    if (c.meet == EMeet::eRefused)
        m_sim.ScriptAnswer("login maintenance", {"ERROR"}, 50);
    if (c.meet == EMeet::eUnansweredOnce || c.meet == EMeet::eStop)
        m_sim.ScriptAnswer("login maintenance", {}, 1);
    ASSERT_TRUE(Outage(c.nOutage)) << "link not seen down";
    if (c.meet == EMeet::eLate3500)
        m_sim.SetAnswerDelay(3500);
    ASSERT_LT(RunUntil([&] { return Count("login maintenance dp") > nLogins; }, 30), 30) << "no new login\n"
                                                                                         << m_sim.TranscriptText();
    if (c.meet == EMeet::ePulledAgain)
        Outage(12);
    if (c.meet == EMeet::eStop)
    {
        m_mngr.RequestAbort();
        m_mngr.ClearMarkings();
    }
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 300), 300) << m_sim.TranscriptText();
    m_sim.SetAnswerDelay(0);
    Program(60);

    const std::vector<CSimZntr::CEntry> t = m_sim.Transcript();
    if (c.meet == EMeet::eRefused)
    {
        // A refused new login leaves the one the unit confirmed before (no restart, no other
        // login came between): the put-back goes under it; the login is not asked endlessly.
        for (std::size_t i = nAtPull; i < t.size() && !(t[i].dir == '>' && IsSwitch(t[i].text)); ++i)
        {
            EXPECT_NE(t[i].text, "login supervisor dp") << m_sim.TranscriptText();
            EXPECT_EQ(t[i].text.rfind("QMT/S ZENTRALE VERSION", 0), std::string::npos) << m_sim.TranscriptText();
        }
        EXPECT_LE(Count("login maintenance dp"), nLogins + 1 + 5) << m_sim.TranscriptText();
    }
    else
    {
        EXPECT_EQ(SwitchedWithoutLogin(t), std::vector<std::string>{}) << m_sim.TranscriptText();
        EXPECT_EQ(SwitchedBeforeNewLogin(t, nAtPull), std::vector<std::string>{}) << m_sim.TranscriptText();
    }
    EXPECT_FALSE(Told("Fehler bei der Anmeldung")) << AllTold() << "\n" << m_sim.TranscriptText();
    ExpectPlantBackOrTold();
}

// ---------------------------------------------------------------------------------------------
// An editor's command (its ordinary login) while the run holds the maintenance login: nothing
// reaches the unit, the connection is told; once the run is over the ordinary login goes again.

TEST_F(WrtnReLogin, OrdinaryLoginDuringTheRunSendsNothingAndWorksAfter)
{
    RunToFirstDamper();
    ASSERT_EQ(m_sim.LoginRole(), "maintenance");
    const std::size_t nAt = m_sim.Transcript().size();
    EXPECT_EQ(m_pZntr->ChkConnect(), 1);
    EXPECT_EQ(GetZntrWrtn().ChkConnect(), 1);
    EXPECT_EQ(m_pZntr->SendModbusPara(1, 0, false), 0);
    Tick();
    EXPECT_EQ(m_sim.LoginRole(), "maintenance") << m_sim.TranscriptText();
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 300), 300) << m_sim.TranscriptText();
    Program(10);
    const std::vector<CSimZntr::CEntry> t = m_sim.Transcript();
    // Between the call and the run's logout, no ordinary login.
    for (std::size_t i = nAt; i < t.size() && t[i].text != "logout"; ++i)
        EXPECT_NE(t[i].text, "login supervisor dp") << m_sim.TranscriptText();
    EXPECT_EQ(SwitchedWithoutLogin(t), std::vector<std::string>{}) << m_sim.TranscriptText();

    const int nBefore = Count("login supervisor dp");
    EXPECT_EQ(m_pZntr->ChkConnect(), 1);
    Program(2);
    EXPECT_EQ(Count("login supervisor dp"), nBefore + 1) << m_sim.TranscriptText();
}

// The run is over but what it marked is still being put back under its maintenance login (the
// unit refused the marking's clear once; it is asked again a little later). An editor's command
// then: its ordinary login must not take the maintenance login from under that put-back.

TEST_F(WrtnReLogin, OrdinaryLoginDuringThePutBackDoesNotDisplaceIt)
{
    Begin({2, 1, 2, 2, 8});
    ASSERT_TRUE(m_mngr.Start(m_run));
    ASSERT_LT(RunUntil([&] { return m_sim.Maintenance(1) != 0; }, 200), 200) << m_sim.TranscriptText();
    m_sim.RefuseMarking(1);
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 300), 300) << m_sim.TranscriptText();
    ASSERT_TRUE(GetZntrWrtn().Owed().IsOwed(eWrtnHolderRun)) << "nothing left to put back";
    m_sim.AcceptMarking(1);
    // The editor's command, as MODBUS parameters or a transfer start call it.
    m_pZntr->ChkConnect();
    Program(90);

    EXPECT_EQ(SwitchedWithoutLogin(m_sim.Transcript()), std::vector<std::string>{}) << m_sim.TranscriptText();
    EXPECT_EQ(m_sim.Maintenance(1), 0) << m_sim.TranscriptText();
    EXPECT_EQ(m_sim.LoginRole(), "supervisor") << m_sim.TranscriptText();
}

// ---------------------------------------------------------------------------------------------

const char* const c_banner = "QMT/S ZENTRALE VERSION 5.0.40";

// Outputs and markings the unit took after it announced a restart and before it answered a
// maintenance login with "OK" again.
std::vector<std::string> SwitchedAfterRestartWithoutLogin(const std::vector<CSimZntr::CEntry>& t)
{
    std::vector<std::string> bad;
    bool bRestarted = false;
    bool bAsked = false;
    for (const CSimZntr::CEntry& e : t)
    {
        if (e.dir == '<')
        {
            if (e.text.rfind("QMT/S ZENTRALE VERSION", 0) == 0)
                bRestarted = true;
            else if (bAsked && e.text == "OK")
                bRestarted = false;
            bAsked = false;
            continue;
        }
        if (e.dir != '>')
            continue;
        if (e.text.rfind("login", 0) == 0 || e.text.rfind("logout", 0) == 0)
            bAsked = e.text == "login maintenance dp";
        else if (bRestarted && IsSwitch(e.text))
            bad.push_back(e.text);
    }
    return bad;
}

// The re-login after a drop refused, against what comes next; the login kept for a put-back the
// unit refuses for good; a second run while the first one's put-back still needs the login.
class WrtnReLoginBreak : public WrtnReLogin
{
  protected:
    // Whatever stays set in the unit is named to the user.
    void ExpectBackOrTold()
    {
        const std::string told = m_mngr.GetNotPutBack().Str() + GetZntrWrtn().Owed().Describe(0).Str();
        for (int nBus : {1, 2})
            if (m_sim.Outputs(nBus) != 0 || m_sim.Maintenance(nBus) != 0)
            {
                EXPECT_NE(told.find("Bus-Nr. 00" + std::to_string(nBus)), std::string::npos)
                    << "bus " << nBus << " left set, not told\n"
                    << AllTold() << "\n"
                    << m_sim.TranscriptText();
            }
    }
    // A run of both dampers, ended while the unit refuses to clear module 1's marking.
    void EndWithMarkingRefused()
    {
        Begin({2, 1, 2, 2, 8});
        ASSERT_TRUE(m_mngr.Start(m_run));
        ASSERT_LT(RunUntil([&] { return m_sim.Maintenance(1) != 0; }, 200), 200) << m_sim.TranscriptText();
        m_sim.RefuseMarking(1);
        ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 300), 300) << m_sim.TranscriptText();
    }
    // Nothing of the run keeps the login; an editor's ordinary login reaches the unit.
    void ExpectOrdinaryLoginBack()
    {
        EXPECT_FALSE(GetZntrWrtn().Owed().HoldsLogin()) << GetZntrWrtn().Owed().Describe(0).Str();
        const int nBefore = Count("login supervisor dp");
        m_pZntr->ChkConnect();
        Program(2);
        EXPECT_EQ(Count("login supervisor dp"), nBefore + 1) << m_sim.TranscriptText();
    }
};

// ---------------------------------------------------------------------------------------------
// The re-login after a drop refused; then the unit is seen to restart: after the refusal (while
// the run goes on under the login that stood), or its banner comes just before the refusal.

enum class EThen
{
    eBannerAfter,
    eBannerBefore,
    eStopThenBanner,
    ePulledAgain,
};

struct CThen
{
    const char* name;
    EThen then;
    int nOutage;
    bool bRefuseMarking = false; // the unit refuses module 1's marking's clear for good
    bool bEarly = false;         // the cable goes before anything is switched: the run goes on
};

void PrintTo(const CThen& c, std::ostream* os)
{
    *os << c.name;
}

class WrtnReLoginRefusedThen : public WrtnReLoginBreak, public ::testing::WithParamInterface<CThen>
{
};

INSTANTIATE_TEST_SUITE_P(Drop, WrtnReLoginRefusedThen,
                         ::testing::Values(CThen{"BannerAfter", EThen::eBannerAfter, 12},
                                           CThen{"BannerAfter40", EThen::eBannerAfter, 40},
                                           CThen{"BannerAfterInPutBack", EThen::eBannerAfter, 40, true},
                                           CThen{"BannerBefore", EThen::eBannerBefore, 12},
                                           CThen{"BannerBefore40", EThen::eBannerBefore, 40},
                                           CThen{"StopThenBanner", EThen::eStopThenBanner, 12},
                                           CThen{"PulledAgain", EThen::ePulledAgain, 12},
                                           CThen{"PulledAgain40", EThen::ePulledAgain, 40},
                                           CThen{"EarlyBannerAfter", EThen::eBannerAfter, 12, false, true},
                                           CThen{"EarlyBannerBefore", EThen::eBannerBefore, 12, false, true},
                                           CThen{"EarlyPulledAgain", EThen::ePulledAgain, 12, false, true}),
                         [](const ::testing::TestParamInfo<CThen>& info) { return info.param.name; });

TEST_P(WrtnReLoginRefusedThen, NoSwitchAfterTheRestartAndToldRight)
{
    const CThen c = GetParam();
    if (c.bEarly)
    {
        Begin({2, 1, 2, 2, 8});
        ASSERT_TRUE(m_mngr.Start(m_run));
        ASSERT_LT(RunUntil([&] { return m_sim.Maintenance(1) != 0; }, 200), 200) << m_sim.TranscriptText();
    }
    else
        RunToFirstDamper();
    if (c.bRefuseMarking)
        m_sim.RefuseMarking(1);
    const int nLogins = Count("login maintenance dp");
    if (c.then == EThen::eBannerBefore)
        m_sim.ScriptAnswer("login maintenance", {c_banner, "ERROR"}, 1);
    m_sim.ScriptAnswer("login maintenance", {"ERROR"}, 50);
    ASSERT_TRUE(Outage(c.nOutage)) << "link not seen down";
    ASSERT_LT(RunUntil([&] { return Count("login maintenance dp") > nLogins; }, 30), 30) << m_sim.TranscriptText();
    Tick();
    Tick();
    if (c.then == EThen::eStopThenBanner)
    {
        m_mngr.RequestAbort();
        m_mngr.ClearMarkings();
        Tick();
    }
    // The run still tests dampers when the unit is seen to restart.
    const bool bRunning = c.bEarly;
    if (c.bEarly)
    {
        ASSERT_NE(m_mngr.GetRunState(), eWrtnIdle);
    }
    if (c.then == EThen::eBannerAfter || c.then == EThen::eStopThenBanner)
        m_sim.SendRestart();
    if (c.then == EThen::ePulledAgain)
        Outage(c.nOutage);
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 300), 300) << m_sim.TranscriptText();
    Program(120);

    const std::vector<CSimZntr::CEntry> t = m_sim.Transcript();
    EXPECT_EQ(SwitchedAfterRestartWithoutLogin(t), std::vector<std::string>{}) << m_sim.TranscriptText();
    // Each refused login is asked a few times at most (the engine tries a refused line 3 times).
    EXPECT_LE(Count("login maintenance dp"), nLogins + 3 * 3) << m_sim.TranscriptText();
    if (c.then == EThen::ePulledAgain)
    {
        EXPECT_FALSE(Told("Fehler bei der Anmeldung")) << AllTold() << "\n" << m_sim.TranscriptText();
        EXPECT_EQ(m_sim.Outputs(1) | m_sim.Outputs(2), 0u) << m_sim.TranscriptText();
        EXPECT_EQ(m_sim.Maintenance(1) | m_sim.Maintenance(2), 0) << m_sim.TranscriptText();
    }
    else if (bRunning)
    {
        // A refusal after a seen restart during the run is a failed login.
        EXPECT_TRUE(Told("Fehler bei der Anmeldung")) << AllTold() << "\n" << m_sim.TranscriptText();
    }
    ExpectBackOrTold();
    ExpectOrdinaryLoginBack();
}

// ---------------------------------------------------------------------------------------------
// The unit restarts behind the cable (its banner lost) and then refuses the new login: the
// program has seen no restart, so the login the unit confirmed stands for it. The put-back still
// goes: it only brings the plant back to its ordinary state (a unit that takes no output without
// the login would refuse it, and it would be named); the login is not asked endlessly.

TEST_F(WrtnReLoginBreak, UnseenRestartThenRefusedStillPutsThePlantBack)
{
    RunToFirstDamper();
    const int nLogins = Count("login maintenance dp");
    m_sim.ScriptAnswer("login maintenance", {"ERROR"}, 50);
    ASSERT_TRUE(Outage(40, true)) << "link not seen down";
    ASSERT_LT(RunUntil([&] { return Count("login maintenance dp") > nLogins; }, 30), 30) << m_sim.TranscriptText();
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 300), 300) << m_sim.TranscriptText();
    Program(60);

    for (int nBus : {1, 2})
    {
        EXPECT_EQ(m_sim.Outputs(nBus), 0u) << nBus << "\n" << m_sim.TranscriptText();
        EXPECT_EQ(m_sim.Maintenance(nBus), 0) << nBus << "\n" << m_sim.TranscriptText();
    }
    EXPECT_LE(Count("login maintenance dp"), nLogins + 1 + 5) << m_sim.TranscriptText();
    ExpectBackOrTold();
}

// ---------------------------------------------------------------------------------------------
// A put-back the unit refuses for good keeps the login only until it is given up; after that
// and after the run's logout the ordinary login works.

TEST_F(WrtnReLoginBreak, RefusedForGoodTheOrdinaryLoginComesBack)
{
    ASSERT_NO_FATAL_FAILURE(EndWithMarkingRefused());
    // While it is still asked: the maintenance login kept, an editor's login sends nothing.
    if (GetZntrWrtn().Owed().AwaitsUnit(0) || GetZntrWrtn().Owed().IsOwed(eWrtnHolderRun))
    {
        EXPECT_TRUE(GetZntrWrtn().Owed().HoldsLogin());
        const int nBefore = Count("login supervisor dp");
        m_pZntr->ChkConnect();
        Program(1);
        EXPECT_EQ(Count("login supervisor dp"), nBefore) << m_sim.TranscriptText();
    }
    Program(120);
    EXPECT_EQ(m_sim.LoginRole(), "supervisor") << m_sim.TranscriptText();
    EXPECT_NE(GetZntrWrtn().Owed().Describe(0).Str().find("(von der Zentrale abgelehnt)"), std::string::npos)
        << GetZntrWrtn().Owed().Describe(0).Str();
    ExpectOrdinaryLoginBack();
}

// The unit refuses the run's logout for good: it is given up too, and the ordinary login goes.

TEST_F(WrtnReLoginBreak, LogoutRefusedForGoodTheOrdinaryLoginComesBack)
{
    Begin({2, 1, 2, 2, 8});
    m_sim.ScriptAnswer("logout", {"ERROR"}, 100);
    ASSERT_TRUE(m_mngr.Start(m_run));
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 300), 300) << m_sim.TranscriptText();
    Program(180);
    EXPECT_LE(Count("logout"), 5 + 1) << m_sim.TranscriptText();
    ExpectOrdinaryLoginBack();
}

// ---------------------------------------------------------------------------------------------
// A second run started while the first one's put-back (a marking the unit refused a while) still
// needs the maintenance login.

TEST_F(WrtnReLoginBreak, SecondRunWhileThePutBackNeedsTheLogin)
{
    ASSERT_NO_FATAL_FAILURE(EndWithMarkingRefused());
    ASSERT_TRUE(GetZntrWrtn().Owed().IsOwed(eWrtnHolderRun)) << "nothing left to put back";
    const std::size_t nAt = m_sim.Transcript().size();
    ASSERT_TRUE(m_mngr.Start(m_run));
    Tick();
    Tick();
    m_sim.AcceptMarking(1);
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 400), 400) << m_sim.TranscriptText();
    Program(60);

    const std::vector<CSimZntr::CEntry> t = m_sim.Transcript();
    EXPECT_EQ(SwitchedWithoutLogin(t), std::vector<std::string>{}) << m_sim.TranscriptText();
    // No ordinary login between the second start and its logout.
    for (std::size_t i = nAt; i < t.size() && t[i].text != "logout"; ++i)
        EXPECT_NE(t[i].text, "login supervisor dp") << m_sim.TranscriptText();
    EXPECT_FALSE(Told("Fehler bei der Anmeldung")) << AllTold();
    for (int nBus : {1, 2})
    {
        EXPECT_EQ(m_sim.Outputs(nBus), 0u) << nBus << "\n" << m_sim.TranscriptText();
        EXPECT_EQ(m_sim.Maintenance(nBus), 0) << nBus << "\n" << m_sim.TranscriptText();
    }
    EXPECT_EQ(m_sim.LoginRole(), "supervisor") << m_sim.TranscriptText();
    ExpectOrdinaryLoginBack();
}

} // namespace
