// The link supervision on the protocol engine, a fake port with a unit behind it, and the fake
// clock moved one second per step (the main view's 1000 ms timer).
#include "tests/link/link_stack_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace
{
// Each test runs the whole link stack on a fake port with a fake unit behind it; SetUp wires the
// stack to that port, so the supervision finds it from its very first step.
class LinkSupervision : public NTest::LinkStackTest
{
  protected:
    void SetUp() override
    {
        Wire(m_port);
    }
    // One second: the clock moves on, the supervision steps, the unit answers.
    int Second()
    {
        // The order follows one timer tick. The clock moves first, so the supervision sees the
        // second gone by. Then the supervision steps. The unit polls last, so its answer is read
        // only on the next step.
        m_clock.Advance(1);
        const int nState = m_sup.SuperviseLink();
        m_unit.Poll();
        return nState;
    }
    // Keeps the state of each of the n seconds in order, so a test can compare a whole run at
    // once.
    std::vector<int> Seconds(int n)
    {
        std::vector<int> states;
        for (int i = 0; i < n; ++i)
            states.push_back(Second());
        return states;
    }
    // Two seconds bring the link up: the first opens the port and pings, the second finds the
    // unit's answer. Any other result stops the test.
    void LinkUp()
    {
        ASSERT_EQ(Second(), CLinkSupervisor::eLinkUndecided);
        ASSERT_EQ(Second(), CLinkSupervisor::eLinkUp);
    }
    int Pings() const
    {
        // Counts every ping the unit received since the test began, so tests compare against a
        // count taken earlier rather than expect a total.
        return static_cast<int>(std::count(m_unit.m_lines.begin(), m_unit.m_lines.end(), "ping"));
    }

    NTest::CFakeSerialPort m_port;
    // Declared after m_port because it is built from m_port, and members are built in declaration
    // order.
    NTest::CFakeUnit m_unit{m_port};
};
} // namespace

TEST_F(LinkSupervision, FirstStepsOpenThePortAndFindTheUnit)
{
    EXPECT_EQ(Second(), CLinkSupervisor::eLinkUndecided);
    EXPECT_EQ(m_port.OpenedPort(), 1);
    EXPECT_THAT(m_doc.m_status, ElementsAre("COM1, 9600 baud, 8 NO"));
    EXPECT_EQ(m_sup.m_bFirstResult, 1);
    EXPECT_EQ(Pings(), 1);
    EXPECT_EQ(Second(), CLinkSupervisor::eLinkUp);
    EXPECT_EQ(m_sup.m_bFirstResult, 0);
    EXPECT_EQ(m_zntr.GetConnected(), 1);
    // The connection information is asked at once.
    EXPECT_THAT(m_unit.m_lines, ::testing::IsSupersetOf({"version", "whoami", "external", "signature"}));
    EXPECT_EQ(m_zntr.GetFwVersion(), 50027);
}

TEST_F(LinkSupervision, SilentUnitIsMissedAndPingedEverySixSeconds)
{
    m_unit.m_bSilent = true;
    // Seconds 6 and 12 report a different state from the rest, and thirteen seconds hold three
    // pings, six seconds apart.
    EXPECT_THAT(Seconds(13), ElementsAre(2, 2, 2, 2, 2, 0, 2, 2, 2, 2, 2, 0, 2));
    EXPECT_EQ(Pings(), 3);
    EXPECT_EQ(m_sup.m_bFirstResult, 0);
    EXPECT_EQ(m_zntr.GetConnected(), 0);
}

TEST_F(LinkSupervision, QuietLineIsPingedOnTheEleventhSecond)
{
    LinkUp();
    const int nPings = Pings();
    // Ten seconds without a line leave the ping count unchanged; only the eleventh second sends a
    // ping.
    Seconds(10);
    EXPECT_EQ(Pings(), nPings);
    EXPECT_EQ(Second(), CLinkSupervisor::eLinkUp);
    EXPECT_EQ(Pings(), nPings + 1);
}

TEST_F(LinkSupervision, LineEveryFiveSecondsOrTheTerminalMeansNoPing)
{
    LinkUp();
    const int nPings = Pings();
    // With a line every fifth second, the line is never quiet for ten seconds, so thirty seconds
    // pass without a ping.
    for (int i = 1; i <= 30; ++i)
    {
        Second();
        if (i % 5 == 0)
            m_port.Deliver("BUS PORT A ACTIVATED\r\n");
    }
    EXPECT_EQ(Pings(), nPings);
    // With the test window open there are no pings at all, even on a quiet line.
    m_doc.m_bTerminal = true;
    Seconds(30);
    EXPECT_EQ(Pings(), nPings) << "the PC-protocol test window is open";
}

// The unit answers the ping only after the supervision counted the link down, and the line is
// busy from then on: the link is found up again at once, not only once the line is quiet.
TEST_F(LinkSupervision, LateAnswerAfterTheLinkWasCountedDownBringsItUp)
{
    LinkUp();
    m_unit.m_bSilent = true;
    // At most forty seconds, so a supervision that never counts the link down ends the test at the
    // assert below instead of looping.
    for (int i = 0; i < 40 && m_sup.m_nLinkState != CLinkSupervisor::eLinkDown; ++i)
    {
        Second();
        m_prot.Pump(); // the main view's pump: the missed deadlines take the link down
    }
    ASSERT_EQ(m_sup.m_nLinkState, CLinkSupervisor::eLinkDown);
    // The answer reaches the engine directly, outside a step, so the engine's link is up before
    // the supervision steps again.
    m_port.Deliver("PONG\r\n");
    ASSERT_EQ(m_prot.GetLinkUp(), 1);
    m_unit.m_bSilent = false;
    std::vector<int> states;
    for (int i = 0; i < 3; ++i)
    {
        states.push_back(Second());
        // A line after each second keeps the line busy, so only the late answer, not a quiet
        // spell, can bring the link back up.
        m_port.Deliver("BUS PORT A ACTIVATED\r\n");
    }
    EXPECT_EQ(states.back(), CLinkSupervisor::eLinkUp);
    EXPECT_EQ(m_zntr.GetConnected(), 1);
}

TEST_F(LinkSupervision, PortChangeIsUndecidedAndOpensTheNewPort)
{
    LinkUp();
    // Changing the port number in the document host is enough: the next step reopens on the new
    // port and reports it.
    m_doc.m_nPort = 2;
    EXPECT_EQ(Second(), CLinkSupervisor::eLinkUndecided);
    EXPECT_EQ(m_port.OpenedPort(), 2);
    EXPECT_EQ(m_sup.m_nComPort, 2);
    EXPECT_EQ(m_doc.m_status.back(), "COM2, 9600 baud, 8 NO");
}

namespace
{
// One way a port can fail to open, with the message box text expected for it.
struct COpenCase
{
    NPlat::EOpenResult result;
    const char* pszBox;
};
// Names the parameter by its result in test output instead of printing its raw bytes.
void PrintTo(const COpenCase& c, std::ostream* os)
{
    *os << (c.result == NPlat::EOpenResult::InUse ? "InUse" : "Failed");
}

class PortThatDoesNotOpen : public LinkSupervision, public ::testing::WithParamInterface<COpenCase>
{
};
} // namespace

TEST_P(PortThatDoesNotOpen, IsReportedOnceAndTriedAgain)
{
    m_port.SetOpenResult(GetParam().result);
    // Only one IDOK is queued, so the box below must appear exactly once.
    m_boxes.Answer({IDOK});
    EXPECT_EQ(Second(), CLinkSupervisor::eLinkUndecided);
    ASSERT_EQ(m_boxes.Count(), 1);
    EXPECT_EQ(m_boxes.Last().text, CString(GetParam().pszBox));
    EXPECT_THAT(m_doc.m_status, ElementsAre("COM1 kann nicht geöffnet werden !"));
    // Later attempts say nothing; the port opens once it is free.
    Second();
    // From here on the open would succeed, yet seconds 3 to 5 leave the port closed. It opens only
    // at second 6, five seconds after the attempt at the first.
    m_port.SetOpenResult(NPlat::EOpenResult::Ok);
    Seconds(3);
    EXPECT_FALSE(m_port.IsOpen()) << "tried again after five seconds";
    Second();
    EXPECT_TRUE(m_port.IsOpen());
    EXPECT_EQ(Second(), CLinkSupervisor::eLinkUp);
    EXPECT_EQ(m_boxes.Count(), 1);
    // Two status texts: the failure, and the port line written once the port opened. The silent
    // retries add none.
    EXPECT_EQ(m_doc.m_status.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PortThatDoesNotOpen,
    ::testing::Values(
        COpenCase{NPlat::EOpenResult::InUse,
                  "Die serielle Schnittstelle COM1 wird durch eine\r\n    andere Anwendung bereits verwendet !"},
        COpenCase{NPlat::EOpenResult::Failed, "Die serielle Schnittstelle COM1 lässt sich nicht öffnen !"}));

TEST_F(LinkSupervision, LostAdapterIsReopenedWhenItComesBack)
{
    LinkUp();
    m_port.SetOpenResult(NPlat::EOpenResult::Failed);
    // Opens fail from now on, standing for an adapter that is away; closing the port is how the
    // fake reports the lost device.
    m_port.Close(); // the port reports the device lost and closes
    EXPECT_EQ(Second(), CLinkSupervisor::eLinkDown);
    EXPECT_EQ(m_doc.m_status.back(), "Die Verbindung über COM1 ist unterbrochen !");
    EXPECT_EQ(m_prot.GetLinkUp(), 0);
    EXPECT_EQ(m_zntr.GetConnected(), 0);
    EXPECT_THAT(Seconds(12), ::testing::Each(0)) << "down while the adapter is away, without a box";
    m_port.SetOpenResult(NPlat::EOpenResult::Ok);
    // Within seven seconds of the adapter's return the port is open and the link up again, without
    // a box.
    const std::vector<int> states = Seconds(7);
    EXPECT_EQ(states.back(), CLinkSupervisor::eLinkUp);
    EXPECT_TRUE(m_port.IsOpen());
    EXPECT_EQ(m_boxes.Count(), 0);
}

TEST_F(LinkSupervision, CloseIsAskedWhileMonitoringRuns)
{
    // With the link down, closing is allowed without asking.
    EXPECT_TRUE(m_sup.CanCloseWhileWatching()) << "link down";
    LinkUp();
    EXPECT_TRUE(m_sup.CanCloseWhileWatching()) << "monitoring off";
    m_doc.m_bWchn = true;
    // Two answers are queued. The first call gets No and refuses to close; the second gets Yes and
    // allows it, which leaves m_bCloseFree at 1.
    m_boxes.Answer({IDNO, IDYES});
    EXPECT_FALSE(m_sup.CanCloseWhileWatching());
    EXPECT_TRUE(m_sup.CanCloseWhileWatching());
    ASSERT_EQ(m_boxes.Count(), 2);
    EXPECT_EQ(m_boxes.Last().text,
              CString("Die Überwachung ist noch eingeschaltet.\n\nMöchten Sie trotzdem beenden ?"));
    EXPECT_EQ(m_boxes.Last().caption, CString("Meldung"));
    EXPECT_EQ(m_boxes.Last().flags & MB_YESNO, MB_YESNO);
    EXPECT_EQ(m_sup.m_bCloseFree, 1);
}

TEST_F(LinkSupervision, TimerWhileTheBoxIsOpenDoesNotStepAgain)
{
    m_port.SetOpenResult(NPlat::EOpenResult::Failed);
    int nBoxes = 0;
    bool bOpenedInBox = false;
    // While this handler runs, the box stands open. The nested timer steps must report undecided
    // and must not open the port, although opening would now succeed.
    const NPlat::MsgBoxHandler previous = NPlat::SetMessageBoxHandler([&](const NPlat::MsgBoxArgs&) {
        ++nBoxes;
        m_port.SetOpenResult(NPlat::EOpenResult::Ok);
        // The 1000 ms timer keeps firing while the box is open.
        for (int i = 0; i < 8; ++i)
        {
            m_clock.Advance(1);
            EXPECT_EQ(m_sup.SuperviseLink(), CLinkSupervisor::eLinkUndecided);
        }
        bOpenedInBox = m_port.IsOpen();
        return IDOK;
    });
    Second();
    // The previous handler is put back so that later tests see the usual box answerer.
    NPlat::SetMessageBoxHandler(previous);
    EXPECT_EQ(nBoxes, 1);
    EXPECT_FALSE(bOpenedInBox);
}
