// The engine takes what has arrived before it writes a line: what a unit sends right after an
// answer, while the next line waits in the queue, must reach the engine whole and in order.
#include "framework/logfile.h"
#include "link/prot_dp.h"
#include "tests/link/pty_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/zntr/sim_zntr.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
// The lines the engine hands on (to the monitoring), in order; not its own.
class CHanded : public IProtWchn
{
  public:
    int OnLine(const CString& sLine, int nFlags) override
    {
        if (!(nFlags & eLineSent))
            m_lines.push_back(sLine.Str());
        return 0;
    }
    std::vector<std::string> m_lines;
};

class ProtPtyReentry : public NTest::PtyLinkTest
{
  protected:
    void SetUp() override
    {
        NTest::PtyLinkTest::SetUp();
        m_prot.SetWchn(&m_handed);
    }
    void TearDown() override
    {
        m_prot.SetWchn(nullptr);
        NTest::PtyLinkTest::TearDown();
    }
    CHanded m_handed;

    // The unit's lines as the engine took them, in order (from the communication log).
    std::vector<std::string> Taken() const
    {
        std::vector<std::string> lines;
        std::istringstream in(CommLog());
        std::string l;
        while (std::getline(in, l))
        {
            const auto pos = l.find("QMT: ");
            if (pos == std::string::npos)
                continue;
            l = l.substr(pos + 5);
            while (!l.empty() && (l.back() == '\r' || l.back() == ' '))
                l.pop_back();
            lines.push_back(l);
        }
        return lines;
    }
    static std::vector<std::string> Reports(int n, int nFirst = 0)
    {
        std::vector<std::string> r;
        for (int i = 0; i < n; ++i)
            r.push_back(NTest::CSimZntr::ChangeLine(4711000 + nFirst + i, 'E', 11 + (nFirst + i) % 50, 1, i % 2));
        return r;
    }
    // The lines from the first "OK" on.
    static std::vector<std::string> From(const std::vector<std::string>& all, const std::string& first)
    {
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i] == first)
                return {all.begin() + static_cast<std::ptrdiff_t>(i), all.end()};
        return {};
    }
};
} // namespace

// The answer to the first line comes with many reports after it (more than one read of the
// port), while a second line waits to be written.
TEST_F(ProtPtyReentry, ReportsAfterAnAnswerWhileALineWaits)
{
    LinkUp();
    std::vector<std::string> answer{"OK"};
    const std::vector<std::string> reports = Reports(30);
    answer.insert(answer.end(), reports.begin(), reports.end());
    m_sim.ScriptAnswer("clear", answer);
    ASSERT_TRUE(m_prot.SendText(10, "clear"));
    ASSERT_TRUE(m_prot.SendText(10, "pause 10"));
    ASSERT_TRUE(Run([&] { return Idle() && m_sim.Received().size() >= 3; })) << m_sim.TranscriptText();
    m_clock.Advance(CProt_DP::ANSWER_SECONDS + 2);
    NTest::PumpFor(50);
    m_prot.Pump();

    std::vector<std::string> expected = answer;
    expected.push_back("OK"); // "pause 10"
    EXPECT_EQ(From(Taken(), "OK"), expected) << CommLog();
    EXPECT_EQ(From(m_handed.m_lines, "OK"), expected);
    EXPECT_EQ(CommLog().find("without line end"), std::string::npos) << CommLog();
}

// Many reports wait in the port when a line is queued (the event loop has not run): none may
// be dropped.
TEST_F(ProtPtyReentry, ManyReportsWaitingWhenALineIsQueued)
{
    LinkUp();
    const std::vector<std::string> reports = Reports(140);
    for (const std::string& r : reports)
        m_sim.SendLine(r);
    ::usleep(50000); // at the device
    ASSERT_TRUE(m_prot.SendText(10, "clear"));
    ASSERT_TRUE(Run([&] { return Idle() && m_sim.Received().size() >= 2; })) << m_sim.TranscriptText();
    NTest::PumpFor(50);
    std::vector<std::string> expected = reports;
    expected.push_back("OK");
    EXPECT_EQ(From(m_handed.m_lines, reports.front()), expected)
        << m_handed.m_lines.size() << " handed, the first after PONG: " << m_handed.m_lines.at(1);
    EXPECT_EQ(CommLog().find("ring full"), std::string::npos) << CommLog();
}

// At the real line rate: the answer and a few reports after it arrive a few bytes at a time,
// while the next line waits; every report reaches the engine whole and in order.
class ProtPtyReentryBaud : public ProtPtyReentry, public ::testing::WithParamInterface<int>
{
};

INSTANTIATE_TEST_SUITE_P(Rate, ProtPtyReentryBaud, ::testing::Values(9600, 19200, 115200));

TEST_P(ProtPtyReentryBaud, ReportsAfterEachAnswerAtTheLineRate)
{
    LinkUp();
    m_sim.SetBaud(GetParam());
    std::vector<std::string> expected;
    for (int i = 0; i < 8; ++i)
    {
        std::vector<std::string> answer{"OK"};
        const std::vector<std::string> reports = Reports(3, i * 3);
        answer.insert(answer.end(), reports.begin(), reports.end());
        m_sim.ScriptAnswer("clear", answer);
        const std::size_t nBefore = m_sim.Received().size();
        ASSERT_TRUE(m_prot.SendText(10, "clear"));
        ASSERT_TRUE(m_prot.SendText(10, "pause 10"));
        ASSERT_TRUE(Run([&] { return Idle() && m_sim.Received().size() >= nBefore + 2 && !m_sim.Delaying(); }))
            << m_sim.TranscriptText();
        NTest::PumpFor(100);
        m_prot.Pump();
        expected.insert(expected.end(), answer.begin(), answer.end());
        expected.push_back("OK");
    }
    EXPECT_EQ(From(m_handed.m_lines, "OK"), expected);
    EXPECT_EQ(CommLog().find("without line end"), std::string::npos);
}
