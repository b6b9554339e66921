// The unit's links held off while its program does not fit the bus (commissioning stored a bus
// update), against the simulated central unit on a pseudo-terminal: the unit starts again (its
// links run again), seen by its banner or unseen behind a pulled cable, with the data
// synchronisation on and off, or its links switched on by a line typed in the protocol test
// window. Judged by the unit's "manual" over time and by the boxes shown.
#include "project/prop_card.h"
#include "tests/link/sim_stack_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{

enum class ERestart
{
    Seen,         // the unit prints its banner
    BehindPulled, // while the cable is out for 5 s: the banner is lost, the link comes back
    Unseen,       // while the cable is out for a moment: only its status record tells
    Typed,        // no restart: "manual 0" typed in the protocol test window
};

struct CHoldCase
{
    const char* name;
    ERestart restart;
    bool bSync; // the data synchronisation after a restart
};

void PrintTo(const CHoldCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZntrHold : public NTest::SimStackTest, public ::testing::WithParamInterface<CHoldCase>
{
  protected:
    void SetUp() override
    {
        SimStackTest::SetUp();
        if (HasFatalFailure())
            return;
        m_sim->SetVersion("5.0.39");
        for (int nBus = 1; nBus <= 4; ++nBus)
            m_sim->SetModule(nBus, 100 + nBus, "KABO");
        Wire(m_port);
        m_boxes.AnswerAlways(IDOK);
    }

    // The unit's links recorded each turn, and a box shown meanwhile with the unit's links as it
    // was shown.
    void OnTurn() override
    {
        m_linksOff.push_back(m_sim->LinksOff());
        for (; m_nBoxesSeen < m_boxes.Boxes().size(); ++m_nBoxesSeen)
            m_shown.emplace_back(m_boxes.Boxes()[m_nBoxesSeen].text.Str(), m_sim->LinksOff());
        SimStackTest::OnTurn();
    }
    bool Up() const
    {
        return m_sup.m_nLinkState == CLinkSupervisor::eLinkUp && m_zntr.GetFwVersion() != 0;
    }

    std::vector<bool> m_linksOff;
    std::size_t m_nBoxesSeen = 0;
    std::vector<std::pair<std::string, bool>> m_shown;
};

} // namespace

TEST_P(ZntrHold, ARestartedUnitHasItsLinksSwitchedOffAgainAndTheUserIsToldTheTruth)
{
    const CHoldCase& c = GetParam();
    m_prop.m_opt.m_bSynch = c.bSync;
    ASSERT_TRUE(Run([&] { return Up(); }, 60)) << m_sim->TranscriptText();
    // Commissioning stored a bus update: the unit's links stay off until it takes a program.
    ASSERT_TRUE(m_zntr.SetPrgStale(true));
    ASSERT_TRUE(Run([&] { return m_sim->LinksOff(); }, 20)) << m_sim->TranscriptText();

    switch (c.restart)
    {
    case ERestart::Seen:
        m_sim->SendRestart();
        break;
    case ERestart::BehindPulled:
    case ERestart::Unseen: {
        m_sim->SetPulled(true);
        m_sim->SendRestart();
        const std::int64_t nBack = NPlat::TickMs() + (c.restart == ERestart::Unseen ? 400 : 5000);
        m_turn = [&, nBack] {
            if (NPlat::TickMs() >= nBack)
                m_sim->SetPulled(false);
        };
        break;
    }
    case ERestart::Typed:
        ASSERT_TRUE(m_prot.SendTerminalLine("manual 0"));
        ASSERT_TRUE(Run([&] { return !m_sim->LinksOff(); }, 5)) << m_sim->TranscriptText();
        break;
    }
    ASSERT_FALSE(m_sim->LinksOff()) << "the restarted unit runs its links";
    const std::size_t nFrom = m_linksOff.size();
    // Switched off again within the time the link needs to come back and the unit to be asked
    // (the status record comes every few seconds).
    ASSERT_TRUE(Run([&] { return m_sim->LinksOff() && Up(); }, 60)) << m_sim->TranscriptText();
    // With the synchronisation on, it ends meanwhile; either way the links stay off for the
    // next minute.
    const std::size_t nOffFrom = m_linksOff.size();
    Run([&] { return false; }, 60);
    EXPECT_TRUE(std::all_of(m_linksOff.begin() + static_cast<std::ptrdiff_t>(nOffFrom), m_linksOff.end(),
                            [](bool b) { return b; }))
        << "the links ran again\n"
        << m_sim->TranscriptText();
    EXPECT_LT(nOffFrom - nFrom, 30u * 5) << "the links ran for too long";
    EXPECT_EQ(m_zntr.GetSyncState(), 0);
    // What the boxes say of the links is what the unit held when they were shown.
    int nStayOff = 0;
    for (const auto& [text, bOff] : m_shown)
        if (text.find("bleibt abgeschaltet") != std::string::npos)
        {
            ++nStayOff;
            EXPECT_TRUE(bOff) << "told off while they ran: " << text;
        }
    if (c.bSync && c.restart == ERestart::Seen)
    {
        EXPECT_EQ(nStayOff, 1) << "the synchronisation's end tells that the links stay off";
    }
    EXPECT_TRUE(m_zntr.GetPrgStale());
}

INSTANTIATE_TEST_SUITE_P(Restarts, ZntrHold,
                         ::testing::Values(CHoldCase{"Seen", ERestart::Seen, false},
                                           CHoldCase{"SeenWithSync", ERestart::Seen, true},
                                           CHoldCase{"BehindPulledCable", ERestart::BehindPulled, false},
                                           CHoldCase{"Unseen", ERestart::Unseen, false},
                                           CHoldCase{"LinksOnTypedInTheTestWindow", ERestart::Typed, false}),
                         [](const ::testing::TestParamInfo<CHoldCase>& info) { return std::string(info.param.name); });

// The restarted unit refuses to switch its links off again: the synchronisation's end does not
// say they stay off; the user learns that the unit refused it.
TEST_F(ZntrHold, ARestartedUnitThatRefusesTheHoldIsNotToldOff)
{
    m_prop.m_opt.m_bSynch = true;
    ASSERT_TRUE(Run([&] { return Up(); }, 60)) << m_sim->TranscriptText();
    ASSERT_TRUE(m_zntr.SetPrgStale(true));
    ASSERT_TRUE(Run([&] { return m_sim->LinksOff(); }, 20)) << m_sim->TranscriptText();
    m_sim->ScriptAnswer("manual 1", {"ERROR"}, 99);
    m_sim->SendRestart();
    const auto told = [&](const char* psz) {
        return std::any_of(m_shown.begin(), m_shown.end(),
                           [&](const auto& b) { return b.first.find(psz) != std::string::npos; });
    };
    ASSERT_TRUE(Run([&] { return told("\"manual 1\" 5-mal abgelehnt") && m_zntr.GetSyncState() == 0; }, 300))
        << m_sim->TranscriptText();
    EXPECT_FALSE(m_sim->LinksOff());
    EXPECT_FALSE(told("bleibt abgeschaltet")) << "told off while they ran";
    EXPECT_TRUE(told("können noch eingeschaltet sein"));
}

// The unit refuses to switch its links on again, and the engine's status poll is queued while
// the owner's "manual 0" is written: the poll's answer does not answer that line. The owner never
// takes the links for on while the unit holds them off, and tells the refusal.
TEST_F(ZntrHold, ThePollQueuedBehindALineDoesNotAnswerForIt)
{
    ASSERT_TRUE(Run([&] { return Up(); }, 60)) << m_sim->TranscriptText();
    ASSERT_TRUE(m_zntr.HasFwStatusReg());
    IZntrOwed& owed = m_zntr.Owed();
    owed.Hold(CWrtnOwed::Mode(CWrtnOwed::eManual, eWrtnHolderInbt, 1));
    // Held, and the engine idle long enough to poll.
    ASSERT_TRUE(Run(
        [&] {
            return m_sim->LinksOff() && owed.ModeState(CWrtnOwed::eManual) == eWrtnModeHeld &&
                   m_prot.GetMode() == CProt_DP::MODE_LINE && m_prot.GetCmdIn() == m_prot.GetCmdOut() &&
                   m_prot.GetTicks() > 10;
        },
        20))
        << m_sim->TranscriptText();
    m_sim->ScriptAnswer("manual 0", {"ERROR"}, 99);
    m_sim->ClearTranscript();
    // The poll falls due on the pump that writes "manual 0".
    m_zntr.SetPollCountdown(1);
    owed.PutBack(CWrtnOwed::Mode(CWrtnOwed::eManual, eWrtnHolderInbt));
    ASSERT_EQ(m_zntr.GetPollCountdown(), 0);
    bool bTakenForOn = false;
    m_turn = [&] {
        bTakenForOn = bTakenForOn || (m_sim->LinksOff() && owed.ModeState(CWrtnOwed::eManual) == eWrtnModeHeld);
    };
    ASSERT_TRUE(Run([&] { return owed.ModeState(CWrtnOwed::eManual) == eWrtnModeRefused; }, 120))
        << m_sim->TranscriptText();
    const std::vector<std::string> received = m_sim->Received();
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0], "manual 0");
    EXPECT_EQ(received[1], "status reg1") << m_sim->TranscriptText();
    EXPECT_FALSE(bTakenForOn) << m_sim->TranscriptText();
    EXPECT_TRUE(m_sim->LinksOff());
    EXPECT_TRUE(std::any_of(m_shown.begin(), m_shown.end(), [](const auto& b) {
        return b.first.find("\"manual 0\" 5-mal abgelehnt") != std::string::npos;
    })) << m_sim->TranscriptText();
}
