// The owner of what the program has set in the central unit, on a unit that answers when the
// test says: the order it puts things back in, what it holds back, and how it goes on when the
// link is down, a line is refused, or the unit has not answered "version" in this connection.
#include "link/zntr_owed.h"
#include "platform/base/clock.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

// Lines go out while the link is up; each waits for the answer the test gives it. Requests are
// numbered by their line; an output takes its value when the unit gets the line.
class CSlowUnit : public IZntrWrtn, public IZntrModeLines
{
  public:
    DWORD GetSlotInputs(int /*nBus*/) const override
    {
        return 0;
    }
    DWORD GetSlotOutputs(int nBus) const override
    {
        const auto it = m_outputs.find(nBus);
        return it == m_outputs.end() ? 0 : it->second;
    }
    int SetOutput(int nBus, int nOutput, int nValue) override
    {
        if (!Line("output " + std::to_string(nBus) + " " + std::to_string(nOutput) + " " + std::to_string(nValue)))
            return 0;
        const DWORD mask = DWORD(1) << (nOutput - 1);
        m_outputs[nBus] = nValue ? (m_outputs[nBus] | mask) : (m_outputs[nBus] & ~mask);
        return 1;
    }
    int SetInput(int nBus, int nInput, int nValue) override
    {
        return Line("input " + std::to_string(nBus) + " " + std::to_string(nInput) + " " + std::to_string(nValue));
    }
    int SendUpdate(int /*nBus*/) override
    {
        return 0;
    }
    int ChkConnect() override
    {
        return Login("login supervisor");
    }
    int SendLogin() override
    {
        return Login("login maintenance");
    }
    int Login(const std::string& sLine)
    {
        if (!Line(sLine))
            return -1;
        return m_bConnected ? 1 : -1;
    }
    int SetMaintenance(int nBus, int nValue) override
    {
        return Line("maintenance " + std::to_string(nBus) + " " + std::to_string(nValue)) ? Count() : 0;
    }
    int GetMaintResult(int nRequest, int /*nBus*/) const override
    {
        const int nAnswer = m_answers.at(static_cast<std::size_t>(nRequest - 1));
        return nAnswer == eWrtnAnswerOk ? 0 : nAnswer == eWrtnAnswerPending ? 2 : nAnswer == eWrtnAnswerRefused ? 1 : 5;
    }
    int ReadModuleIo(int nBus) override
    {
        return Line("io " + std::to_string(nBus)) ? Count() : 0;
    }
    int GetModuleIoResult(int nRequest, int nBus, DWORD& nInputs, DWORD& nOutputs) const override
    {
        nInputs = 0;
        nOutputs = GetSlotOutputs(nBus);
        return GetMaintResult(nRequest, nBus);
    }
    int SendSimulation(int nValue) override
    {
        return Line("simulation " + std::to_string(nValue));
    }
    int SendLogout() override
    {
        return Line("logout");
    }
    int SendManual(int nValue) override
    {
        return Line("manual " + std::to_string(nValue));
    }
    int SendLoglevel(int nLevel) override
    {
        return Line("loglevel " + std::to_string(nLevel));
    }
    int SendPause(int nSeconds) override
    {
        return Line("pause " + std::to_string(nSeconds));
    }
    int SendExternalClear() override
    {
        return Line("external clear");
    }
    int SendExternal(int nBus, int nValue) override
    {
        return Line("external " + std::to_string(nBus) + " " + std::to_string(nValue));
    }
    int SendExternalTimeout(int nSeconds) override
    {
        return Line("external timeout " + std::to_string(nSeconds));
    }
    int ClearMaintenance() override
    {
        return Line("maintenance clear") ? Count() : 0;
    }
    bool IsPrgStale() const override
    {
        return m_bStale;
    }
    void TellUser(const CString& strText) override
    {
        m_told.push_back(strText.Str());
    }
    CWrtnLine LastLine() const override
    {
        return CWrtnLine{Count() - 1, 0, 0};
    }
    int GetLineAnswer(const CWrtnLine& line) const override
    {
        return m_answers.at(static_cast<std::size_t>(line.nSlot));
    }
    bool IsLinkUp() const override
    {
        return m_bUp;
    }

    // Every line waiting for its answer gets this one.
    void Answer(int nAnswer = eWrtnAnswerOk)
    {
        for (int& n : m_answers)
            if (n == eWrtnAnswerPending)
                n = nAnswer;
    }
    // The lines since the last call.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out(m_lines.begin() + static_cast<std::ptrdiff_t>(m_nTaken), m_lines.end());
        m_nTaken = m_lines.size();
        return out;
    }

    bool m_bUp = true;
    bool m_bConnected = true;
    bool m_bQueueFull = false;
    bool m_bStale = false;
    std::vector<std::string> m_told;
    std::map<int, DWORD> m_outputs;

  private:
    int Count() const
    {
        return static_cast<int>(m_lines.size());
    }
    bool Line(const std::string& line)
    {
        if (!m_bUp || m_bQueueFull)
            return false;
        m_lines.push_back(line);
        m_answers.push_back(eWrtnAnswerPending);
        return true;
    }

    std::vector<std::string> m_lines;
    std::vector<int> m_answers;
    std::size_t m_nTaken = 0;
};

CWrtnOwed What(int nWhat, int nHolder, int nBus = 0, int nNr = 0, int nValue = 0)
{
    CWrtnOwed o;
    o.nWhat = nWhat;
    o.nHolder = nHolder;
    o.nBus = nBus;
    o.nNr = nNr;
    o.nValue = nValue;
    o.strName = "K" + CString(std::to_string(nBus).c_str());
    return o;
}

using TLines = std::vector<std::string>;

class ZntrOwed : public ::testing::Test
{
  protected:
    // The run logged in for maintenance, the unit confirmed it.
    bool LoggedIn()
    {
        if (m_owed.LogIn(eWrtnHolderRun) != 1)
            return false;
        m_unit.Answer();
        m_owed.Pay();
        m_unit.Take();
        return m_owed.GetLogin(eWrtnHolderRun) == eWrtnLoginConfirmed;
    }

    NPlat::CFakeClock m_clock{1700000000};
    CSlowUnit m_unit;
    CZntrOwed m_owed{m_unit, m_unit};
};

// A run's outputs and markings go back first, while it is logged in; its logout follows once the
// unit confirmed them. What the simulation window holds is not sent until it lets go, and then
// by itself.
TEST_F(ZntrOwed, TheLogoutFollowsWhatTheHolderSwitchedAndHeldPointsWait)
{
    ASSERT_EQ(m_owed.LogIn(eWrtnHolderRun), 1);
    EXPECT_EQ(m_unit.Take(), TLines{"login maintenance"});
    m_owed.Pay();
    EXPECT_EQ(m_owed.GetLogin(eWrtnHolderRun), eWrtnLoginWaiting);
    m_unit.Answer();
    m_owed.Pay();
    EXPECT_EQ(m_owed.GetLogin(eWrtnHolderRun), eWrtnLoginConfirmed);

    m_unit.m_outputs[11] = 0x2;
    m_owed.Hold(What(CWrtnOwed::eInput, eWrtnHolderSim, 3, 1, 1));
    m_owed.PutBack(What(CWrtnOwed::eOutput, eWrtnHolderRun, 11, 2, 0));
    m_owed.PutBack(What(CWrtnOwed::eMarking, eWrtnHolderRun, 12));
    m_owed.PutBack(What(CWrtnOwed::eLogin, eWrtnHolderRun));
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), (TLines{"output 11 2 0", "io 11", "maintenance 12 0"}));
    EXPECT_TRUE(m_owed.IsOwed(eWrtnHolderRun));
    EXPECT_FALSE(m_owed.IsOwed(eWrtnHolderSim)) << "held, not let go of";
    const CString strText = m_owed.Describe(0);
    EXPECT_NE(strText.Find("K11 (Bus-Nr. 011, Ausgang 2 soll aus sein)"), -1) << strText.Str();
    EXPECT_NE(strText.Find("gekennzeichnet sein können:\n    Bus-Nr. 012"), -1) << strText.Str();
    EXPECT_NE(strText.Find("für die Wartung angemeldet"), -1) << strText.Str();
    EXPECT_EQ(strText.Find("Eingang"), -1) << "a held point is not owed";

    m_unit.Answer();
    m_owed.Pay();
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), (TLines{"logout", "login supervisor"}));
    m_unit.Answer();
    m_owed.Pay();
    EXPECT_FALSE(m_owed.IsOwed(eWrtnHolderRun));
    EXPECT_EQ(m_unit.Take(), TLines{});

    m_owed.PutBackAll(eWrtnHolderSim);
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), (TLines{"input 3 1 1", "io 3"}));
    EXPECT_TRUE(m_owed.IsOwed(eWrtnHolderSim));
}

// A point switched through the owner is held with where it stood before the holder first switched
// it: switched again it keeps that, and let go of it goes back to it, named under its kind while
// the link is down. A holder logged in for maintenance switches nothing before the unit confirmed
// the login; a point off the bus is never switched. A point the unit would not take back, switched
// anew, goes back to where it stood then.
TEST_F(ZntrOwed, ASwitchedPointGoesBackToWhereItStoodBeforeTheFirstSwitch)
{
    using W = CWrtnOwed;
    W fan = What(W::eOutput, eWrtnHolderRun, 40, 1, 0);
    fan.strName = "Luefter";
    fan.bLink = true;
    ASSERT_EQ(m_owed.LogIn(eWrtnHolderRun), 1);
    m_unit.Take();
    EXPECT_EQ(m_owed.Switch(fan, 1), 0) << "the login not confirmed yet";
    EXPECT_EQ(m_owed.PutBackValue(fan), -1);
    m_unit.Answer();
    m_owed.Pay();
    EXPECT_EQ(m_owed.Switch(fan, 1), 1);
    W now = fan;
    now.nValue = 1;
    EXPECT_EQ(m_owed.Switch(now, 0), 1);
    EXPECT_EQ(m_owed.Switch(now, 1), 1);
    EXPECT_EQ(m_owed.Switch(What(W::eOutput, eWrtnHolderRun, 0, 1, 0), 1), 0) << "off the bus";
    EXPECT_EQ(m_unit.Take(), (TLines{"output 40 1 1", "output 40 1 0", "output 40 1 1"}));
    EXPECT_EQ(m_owed.PutBackValue(fan), 0);
    EXPECT_TRUE(m_owed.Holds(eWrtnHolderRun));
    EXPECT_FALSE(m_owed.IsOwed(eWrtnHolderRun)) << "held, not owed";

    m_unit.Answer();
    m_unit.m_bUp = false;
    m_owed.PutBackAll(eWrtnHolderRun);
    m_owed.Pay();
    EXPECT_NE(m_owed.Describe(eWrtnHolderRun)
                  .Find("Ausgänge der Verknüpfungen der Wartungsgruppen, die noch geschaltet sein können:\n    "
                        "Luefter (Bus-Nr. 040, Ausgang 1 soll aus sein)"),
              -1)
        << m_owed.Describe(eWrtnHolderRun).Str();
    // Back: the login asked again (the unit may have restarted unseen), then the fan.
    m_unit.m_bUp = true;
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), TLines{"login maintenance"});
    m_unit.Answer();
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), (TLines{"output 40 1 0", "io 40"}));
    m_unit.Answer();
    m_clock.AdvanceMs(CZntrOwed::RETRY_MS);
    m_owed.Pay();
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), (TLines{"logout", "login supervisor"}));

    // The unit will not take the simulated input back; switched anew it goes back to where it
    // stood just before.
    const W input = What(W::eInput, eWrtnHolderSim, 3, 1, 0);
    ASSERT_EQ(m_owed.Switch(input, 1), 1);
    m_owed.PutBack(input);
    for (int i = 0;
         i < 200 && !m_owed.Describe(eWrtnHolderSim).IsEmpty() && m_owed.Describe(eWrtnHolderSim).Find("abgelehnt") < 0;
         ++i)
    {
        m_owed.Pay();
        m_unit.Answer(eWrtnAnswerRefused);
        m_clock.AdvanceMs(1000);
    }
    ASSERT_NE(m_owed.Describe(eWrtnHolderSim).Find("(von der Zentrale abgelehnt)"), -1);
    EXPECT_EQ(m_owed.PutBackValue(input), -1);
    W still = input;
    still.nValue = 1;
    ASSERT_EQ(m_owed.Switch(still, 0), 1);
    EXPECT_EQ(m_owed.PutBackValue(input), 1);
}

// A module marked anew is the holder's again: its marking owed from before goes no more, another
// holder's and another module's stay owed.
TEST_F(ZntrOwed, AModuleMarkedAnewIsNoLongerOwedItsMarking)
{
    m_unit.m_bUp = false;
    m_owed.PutBack(What(CWrtnOwed::eMarking, eWrtnHolderRun, 12));
    m_owed.PutBack(What(CWrtnOwed::eMarking, eWrtnHolderRun, 13));
    m_owed.PutBack(What(CWrtnOwed::eMarking, eWrtnHolderSim, 12));
    m_owed.Pay();
    m_unit.m_bUp = true;
    EXPECT_EQ(m_owed.Mark(eWrtnHolderRun, 12), 1);
    EXPECT_EQ(m_unit.Take(), TLines{"maintenance 12 1"});
    EXPECT_FALSE(m_owed.Has(What(CWrtnOwed::eMarking, eWrtnHolderRun, 12)));
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), (TLines{"maintenance 13 0", "maintenance 12 0"}));
}

// Nothing goes while the link is down; once it is up, what is owed goes at once. A refused line
// and one the unit did not take are asked again a little later, not on every call. A logout goes
// out whether or not the unit has answered "version" in this connection. A login lost with the
// link goes again once the link is up.
TEST_F(ZntrOwed, WhatTheLinkOrTheUnitDidNotTakeIsAskedAgainLater)
{
    m_unit.m_bUp = false;
    m_owed.PutBack(What(CWrtnOwed::eSimulation, eWrtnHolderSim));
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), TLines{});
    m_unit.m_bUp = true;
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), TLines{"simulation 0"});
    m_unit.Answer(eWrtnAnswerRefused);
    m_owed.Pay();
    m_clock.AdvanceMs(CZntrOwed::RETRY_MS - 100);
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), TLines{}) << "not at once";
    m_clock.AdvanceMs(100);
    m_unit.m_bQueueFull = true;
    m_owed.Pay();
    m_unit.m_bQueueFull = false;
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), TLines{}) << "the queue refused it just now";
    m_clock.AdvanceMs(CZntrOwed::RETRY_MS);
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), TLines{"simulation 0"});
    m_unit.Answer();
    m_owed.Pay();
    EXPECT_FALSE(m_owed.IsOwed(0));

    ASSERT_EQ(m_owed.LogIn(eWrtnHolderRun), 1);
    m_unit.Answer(eWrtnAnswerLost);
    m_unit.m_bUp = false;
    m_owed.Pay();
    EXPECT_EQ(m_owed.LogIn(eWrtnHolderSim), -1) << "no link, no login";
    m_unit.m_bUp = true;
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), (TLines{"login maintenance", "login maintenance"}));
    EXPECT_EQ(m_owed.GetLogin(eWrtnHolderRun), eWrtnLoginWaiting);

    m_unit.m_bConnected = false;
    m_owed.PutBack(What(CWrtnOwed::eLogin, eWrtnHolderRun));
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), (TLines{"logout", "login supervisor"}));
    m_unit.Answer();
    m_owed.Pay();
    EXPECT_FALSE(m_owed.IsOwed(0));
}

// A put-back the unit refuses is asked again at growing spans, a few times, then no more: it
// stays named as refused, nothing waits for it, and the holder's logout goes.
TEST_F(ZntrOwed, ARefusedPutBackIsAskedAFewTimesThenLeftToTheUserAndTheLogoutGoes)
{
    ASSERT_TRUE(LoggedIn());
    m_owed.PutBack(What(CWrtnOwed::eMarking, eWrtnHolderRun, 12));
    m_owed.PutBack(What(CWrtnOwed::eLogin, eWrtnHolderRun));
    std::vector<std::int64_t> sentAtMs;
    for (std::int64_t nMs = 0; nMs <= 120000; nMs += 200)
    {
        m_owed.Pay();
        for (const std::string& line : m_unit.Take())
        {
            if (line == "maintenance 12 0")
                sentAtMs.push_back(nMs);
            else
                EXPECT_TRUE(line == "logout" || line == "login supervisor") << line;
        }
        if (nMs == 1000)
        {
            EXPECT_FALSE(m_owed.AwaitsUnit(eWrtnHolderRun)) << "refused once: nothing waits for it";
        }
        m_unit.Answer(eWrtnAnswerRefused);
        m_clock.AdvanceMs(200);
    }
    EXPECT_EQ(sentAtMs, (std::vector<std::int64_t>{0, 2000, 6000, 14000, 30000}));
    EXPECT_FALSE(m_owed.IsOwed(eWrtnHolderRun)) << "nothing is asked any more";
    const CString strText = m_owed.Describe(eWrtnHolderRun);
    EXPECT_NE(strText.Find("gekennzeichnet sein können:\n    Bus-Nr. 012 (von der Zentrale abgelehnt)"), -1)
        << strText.Str();
    EXPECT_NE(strText.Find("noch für die Wartung angemeldet sein (von der Zentrale abgelehnt)"), -1)
        << "the logout was refused too: " << strText.Str();

    // Set again by a holder, it is the holder's again and asked anew once let go of.
    m_owed.Hold(What(CWrtnOwed::eMarking, eWrtnHolderRun, 12));
    EXPECT_EQ(m_owed.Describe(eWrtnHolderRun).Find("Bus-Nr. 012"), -1);
}

// A restart of the unit ends the maintenance login: an output or marking owed meanwhile waits
// until a new login is confirmed, which goes out once the link is up. A login the unit refuses
// leaves them to the user, and the logout goes.
TEST_F(ZntrOwed, AfterARestartNothingIsSwitchedBeforeTheLoginIsConfirmedAgain)
{
    ASSERT_TRUE(LoggedIn());
    m_unit.m_outputs[11] = 0x2;

    m_unit.m_bUp = false;
    m_owed.UnitRestarted();
    EXPECT_EQ(m_owed.GetLogin(eWrtnHolderRun), eWrtnLoginWaiting);
    m_owed.PutBack(What(CWrtnOwed::eOutput, eWrtnHolderRun, 11, 2, 0));
    m_owed.Pay();
    m_unit.m_bUp = true;
    m_owed.Pay();
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), TLines{"login maintenance"}) << "the output waits for the login";
    m_unit.Answer();
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), (TLines{"output 11 2 0", "io 11"}));
    m_unit.Answer();
    m_owed.Pay();
    EXPECT_FALSE(m_owed.IsOwed(eWrtnHolderRun));

    // Lost again, this time for good: the unit refuses the new login.
    m_unit.m_outputs[11] = 0x2;
    m_owed.UnitRestarted();
    m_owed.PutBack(What(CWrtnOwed::eOutput, eWrtnHolderRun, 11, 2, 0));
    m_owed.PutBack(What(CWrtnOwed::eLogin, eWrtnHolderRun));
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), TLines{"login maintenance"});
    m_unit.Answer(eWrtnAnswerRefused);
    for (int i = 0; i < 3; ++i)
    {
        m_owed.Pay();
        m_clock.AdvanceMs(CZntrOwed::RETRY_MS);
    }
    EXPECT_EQ(m_unit.Take(), (TLines{"logout", "login supervisor"})) << "no output without the login";
    EXPECT_NE(m_owed.Describe(0).Find("K11 (Bus-Nr. 011, Ausgang 2 soll aus sein) (von der Zentrale abgelehnt)"), -1)
        << m_owed.Describe(0).Str();
}

// A put-back on its way when the unit restarts: its line was taken out of the queue, so the
// restarted unit's words still show the output on. That is no refusal: it goes again as soon as
// the new login is confirmed.
TEST_F(ZntrOwed, APutBackOnItsWayAtARestartGoesAgainOnceTheNewLoginIsConfirmed)
{
    ASSERT_TRUE(LoggedIn());
    m_unit.m_outputs[11] = 0x2;
    m_owed.PutBack(What(CWrtnOwed::eOutput, eWrtnHolderRun, 11, 2, 0));
    m_owed.Pay();
    ASSERT_EQ(m_unit.Take(), (TLines{"output 11 2 0", "io 11"}));

    m_unit.m_outputs[11] = 0x2;
    m_owed.UnitRestarted();
    m_unit.Answer();
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), TLines{"login maintenance"});
    m_unit.Answer();
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), (TLines{"output 11 2 0", "io 11"}));
    m_unit.Answer();
    m_owed.Pay();
    EXPECT_FALSE(m_owed.IsOwed(eWrtnHolderRun)) << m_owed.Describe(0).Str();
}

// The unit's modes: what it must hold is what its holders hold, sent at once and one line at a
// time; the highest log level and pause count, the links stay off while any holder or the hold
// for a program that does not fit the bus keeps them off, unless the user runs them anyway.
TEST_F(ZntrOwed, ModesAreWhatTheHoldsMakeThemOneLineAtATime)
{
    using W = CWrtnOwed;
    m_owed.Hold(W::Mode(W::eLoglevel, eWrtnHolderTrf, 5));
    m_owed.Hold(W::Mode(W::ePause, eWrtnHolderTrf, 360));
    m_owed.Hold(W::Mode(W::eManual, eWrtnHolderTrf));
    EXPECT_EQ(m_unit.Take(), (TLines{"loglevel 5", "pause 360", "manual 1"}));
    m_owed.Hold(W::Mode(W::eManual, eWrtnHolderSim));
    m_owed.Hold(W::Mode(W::eLoglevel, eWrtnHolderSync, 2));
    EXPECT_EQ(m_unit.Take(), TLines{}) << "the unit holds it already";
    EXPECT_EQ(m_owed.ModeState(W::eManual), eWrtnModeOnItsWay);
    m_unit.Answer();
    m_owed.Pay();
    EXPECT_EQ(m_owed.ModeState(W::eManual), eWrtnModeHeld);

    // The transfer lets go: the links stay off by the user's switch, the log level drops to the
    // other holder's, the pause ends.
    for (int nWhat : {W::ePause, W::eManual, W::eLoglevel})
        m_owed.PutBack(W::Mode(nWhat, eWrtnHolderTrf));
    EXPECT_EQ(m_unit.Take(), (TLines{"pause 0", "loglevel 2"}));
    EXPECT_EQ(m_owed.Wanted(W::eManual), 1);
    EXPECT_TRUE(m_owed.IsOwed(eWrtnHolderTrf)) << "until the unit confirms";
    m_unit.Answer();
    m_owed.Pay();
    EXPECT_FALSE(m_owed.IsOwed(eWrtnHolderTrf));

    // A change while a line is on its way goes after its answer.
    m_owed.PutBack(W::Mode(W::eManual, eWrtnHolderSim));
    m_owed.Hold(W::Mode(W::eManual, eWrtnHolderSim));
    m_owed.PutBack(W::Mode(W::eManual, eWrtnHolderSim));
    EXPECT_EQ(m_unit.Take(), TLines{"manual 0"});
    m_unit.Answer();
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), TLines{});

    // The hold for a program that does not fit keeps them off; the user's "on" wins while held.
    m_unit.m_bStale = true;
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), TLines{"manual 1"});
    m_unit.Answer();
    m_owed.Hold(W::Mode(W::eManual, eWrtnHolderSim, 0));
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), TLines{"manual 0"});
    m_unit.Answer();
    m_owed.PutBackAll(eWrtnHolderSim);
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), TLines{"manual 1"});
    m_unit.Answer();
    m_owed.Pay();
    EXPECT_FALSE(m_owed.IsOwed(0));

    // A pause runs out by itself: nothing is sent when it has.
    m_owed.Hold(W::Mode(W::ePause, eWrtnHolderInbt, 10));
    EXPECT_EQ(m_unit.Take(), TLines{"pause 10"});
    m_unit.Answer();
    m_clock.AdvanceMs(11000);
    m_owed.Pay();
    m_owed.PutBack(W::Mode(W::ePause, eWrtnHolderInbt));
    EXPECT_EQ(m_unit.Take(), TLines{});
    m_owed.SendAgain(W::ePause);
    EXPECT_EQ(m_unit.Take(), TLines{"pause 0"}) << "unless asked for again";
}

// What the unit must hold goes again when the link returns, unless the unit confirmed it since,
// and after a restart of the unit; what the link lost goes again too. What the unit refuses is
// asked a few times, then the user is told and it is no longer sent, until another value is
// wished.
TEST_F(ZntrOwed, ModesGoAgainAfterTheLinkOrARestartAndRefusalsAreTold)
{
    using W = CWrtnOwed;
    m_owed.Pay();
    m_owed.Hold(W::Mode(W::eManual, eWrtnHolderTrf));
    m_owed.Hold(W::Mode(W::eLoglevel, eWrtnHolderTrf, 5));
    m_unit.Answer();
    m_owed.Pay();
    ASSERT_EQ(m_unit.Take(), (TLines{"manual 1", "loglevel 5"}));

    // The link goes: letting go sends nothing; back, the modes as they must be go.
    m_unit.m_bUp = false;
    m_owed.Pay();
    m_owed.PutBack(W::Mode(W::eLoglevel, eWrtnHolderTrf));
    m_owed.Pay();
    EXPECT_EQ(m_owed.ModeState(W::eLoglevel), eWrtnModeNoLink);
    EXPECT_NE(m_owed.Describe(eWrtnHolderTrf).Find("ohne Änderungsmeldungen"), -1);
    m_unit.m_bUp = true;
    m_owed.Pay();
    EXPECT_EQ(m_unit.Take(), (TLines{"manual 1", "loglevel 0"}));
    m_unit.Answer();
    m_owed.Pay();

    // The unit restarts: its links run again, so "manual 1" goes again.
    m_owed.UnitRestarted();
    EXPECT_EQ(m_unit.Take(), TLines{"manual 1"});
    m_unit.Answer();
    m_owed.Pay();

    // Refused every time: asked at growing spans, then told once and no more.
    m_owed.PutBack(W::Mode(W::eManual, eWrtnHolderTrf));
    std::vector<std::int64_t> sentAtMs;
    for (std::int64_t nMs = 0; nMs <= 60000; nMs += 200)
    {
        m_owed.Pay();
        for (const std::string& line : m_unit.Take())
            if (line == "manual 0")
                sentAtMs.push_back(nMs);
        m_unit.Answer(eWrtnAnswerRefused);
        m_clock.AdvanceMs(200);
    }
    EXPECT_EQ(sentAtMs, (std::vector<std::int64_t>{0, 2000, 6000, 14000, 30000}));
    EXPECT_EQ(m_owed.ModeState(W::eManual), eWrtnModeRefused);
    EXPECT_TRUE(m_unit.m_told.empty()) << "no box inside a step";
    m_owed.TellWaiting();
    ASSERT_EQ(m_unit.m_told.size(), 1u);
    EXPECT_NE(m_unit.m_told[0].find("\"manual 0\" 5-mal abgelehnt"), std::string::npos) << m_unit.m_told[0];
    EXPECT_NE(m_unit.m_told[0].find("können noch abgeschaltet sein"), std::string::npos) << m_unit.m_told[0];
    // Wished otherwise, it is asked anew.
    m_owed.Hold(W::Mode(W::eManual, eWrtnHolderSim));
    EXPECT_EQ(m_unit.Take(), TLines{"manual 1"});
}

} // namespace
