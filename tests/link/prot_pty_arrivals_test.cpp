// The engine takes what the port holds before it writes a line: what a unit sends right after an
// answer while the next line waits, many reports waiting, the cable pulled and the adapter pulled
// while it reads, the ping's answer with reports behind it, a banner split over two reads, reports
// that arrive just as lines are written, and a box open while reports arrive.
#include "framework/logfile.h"
#include "link/prot_dp.h"
#include "tests/link/pty_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/zntr/sim_zntr.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace
{
class CHandedLines : public IProtWchn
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

// The engine on the pseudo-terminal with the lines it hands on recorded.
class ProtPtyHanded : public NTest::PtyLinkTest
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
    static std::vector<std::string> Reports(int n, int nFirst = 0)
    {
        std::vector<std::string> r;
        for (int i = 0; i < n; ++i)
            r.push_back(NTest::CSimZntr::ChangeLine(4711000 + nFirst + i, 'E', 11 + (nFirst + i) % 50, 1, i % 2));
        return r;
    }
    std::vector<std::string> HandedFrom(const std::string& first) const
    {
        const auto it = std::find(m_handed.m_lines.begin(), m_handed.m_lines.end(), first);
        return {it, m_handed.m_lines.end()};
    }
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
    // The lines from the first "OK" on.
    static std::vector<std::string> From(const std::vector<std::string>& all, const std::string& first)
    {
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i] == first)
                return {all.begin() + static_cast<std::ptrdiff_t>(i), all.end()};
        return {};
    }
    CHandedLines m_handed;
};

class ProtPtyTake : public ProtPtyHanded
{
};

class ProtPtyReentry : public ProtPtyHanded
{
};
} // namespace

// The cable is pulled while lines wait: the engine reads before each write and finds nothing;
// the port must stay open (it is not lost), and once the cable is back the link comes up again.
TEST_F(ProtPtyTake, CablePulledWhileLinesWaitKeepsThePort)
{
    LinkUp();
    m_sim.SetPulled(true);
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(m_prot.SendText(10, "clear"));
    for (int n = 0; n < 20; ++n)
    {
        NTest::PumpFor(20);
        m_prot.Pump();
        m_clock.Advance(CProt_DP::ANSWER_SECONDS + 1);
        m_prot.Pump();
    }
    EXPECT_TRUE(m_port.IsOpen()) << m_port.GetLastError().Str();
    EXPECT_EQ(m_prot.GetLinkUp(), 0);
    m_sim.SetPulled(false);
    const std::size_t nBefore = m_sim.Received().size();
    LinkUp();
    EXPECT_TRUE(m_port.IsOpen());
    EXPECT_GT(m_sim.Received().size(), nBefore);
}

// The adapter is pulled with reports waiting unread and lines queued: the read before the write
// finds the device gone; nothing is written, nothing is counted answered, and no crash.
TEST_F(ProtPtyTake, AdapterPulledWithReportsWaitingAndLinesQueued)
{
    LinkUp();
    for (const std::string& r : Reports(20))
        m_sim.SendLine(r);
    ::usleep(30000);
    m_sim.Unplug();
    ASSERT_TRUE(m_prot.SendText(10, "clear"));
    ASSERT_TRUE(m_prot.SendText(10, "pause 10"));
    const auto t = m_prot.LastQueued();
    for (int n = 0; n < 10; ++n)
    {
        NTest::PumpFor(20);
        m_prot.Pump();
        m_clock.Advance(CProt_DP::ANSWER_SECONDS + 1);
        m_prot.Pump();
    }
    EXPECT_FALSE(m_port.IsOpen());
    EXPECT_NE(m_prot.GetAnswer(t), CProt_DP::LINE_ANSWERED);
    EXPECT_NE(m_prot.GetAnswer(t), CProt_DP::LINE_PENDING);
}

// The supervision's ping is answered with "PONG" and reports right behind it, while a line waits
// behind the ping: every report is handed once, in order, before the waiting line's answer.
TEST_F(ProtPtyTake, PongWithReportsBehindItAndALineQueued)
{
    LinkUp();
    for (int round = 0; round < 5; ++round)
    {
        std::vector<std::string> answer{"PONG"};
        const std::vector<std::string> reports = Reports(25, round * 25);
        answer.insert(answer.end(), reports.begin(), reports.end());
        m_sim.ScriptAnswer("ping", answer);
        m_handed.m_lines.clear();
        const std::size_t nBefore = m_sim.Received().size();
        ASSERT_TRUE(m_prot.SendCmd(0));
        ASSERT_TRUE(m_prot.SendText(10, "clear"));
        ASSERT_TRUE(Run([&] { return Idle() && m_sim.Received().size() >= nBefore + 2; })) << m_sim.TranscriptText();
        NTest::PumpFor(50);
        m_prot.Pump();
        std::vector<std::string> expected = answer;
        expected.push_back("OK");
        EXPECT_EQ(HandedFrom("PONG"), expected) << "round " << round;
        EXPECT_EQ(m_prot.GetLinkUp(), 1);
    }
    EXPECT_EQ(CommLog().find("ring full"), std::string::npos);
    EXPECT_TRUE(m_port.IsOpen());
}

// The unit's restart banner arrives in two reads: its first half is in the port when a line is
// to be written, its second half only afterwards. The banner is handed whole, once, and not glued
// to the answer.
TEST_F(ProtPtyTake, BannerSplitAcrossTwoReads)
{
    LinkUp();
    m_handed.m_lines.clear();
    m_sim.HoldAnswers(true);
    m_sim.SendRaw("QMT/S ZENTRALE ");
    ::usleep(30000);
    ASSERT_TRUE(m_prot.SendText(10, "clear"));
    ASSERT_TRUE(Run([&] { return m_sim.LastTaken() == "clear"; }));
    m_sim.SendRaw("VERSION 4.20\r\n");
    ::usleep(30000);
    m_sim.HoldAnswers(false);
    m_sim.ReleaseHeld();
    ASSERT_TRUE(Run([&] { return Idle(); })) << m_sim.TranscriptText();
    NTest::PumpFor(50);
    const std::vector<std::string> expected{"QMT/S ZENTRALE VERSION 4.20"};
    const std::vector<std::string> handed = m_handed.m_lines;
    EXPECT_EQ(std::count(handed.begin(), handed.end(), expected[0]), 1) << CommLog();
}

// Reports are sent by the unit in the very moment each of many lines is written (no pause): all
// of them are handed once and in the order sent, and every line gets exactly its answer.
TEST_F(ProtPtyTake, ReportsAsEachLineIsWritten)
{
    LinkUp();
    m_handed.m_lines.clear();
    std::vector<std::string> sentReports;
    const std::size_t nBefore = m_sim.Received().size();
    for (int i = 0; i < 40; ++i)
    {
        const std::vector<std::string> r = Reports(3, i * 3);
        for (const std::string& s : r)
            m_sim.SendLine(s);
        sentReports.insert(sentReports.end(), r.begin(), r.end());
        ASSERT_TRUE(m_prot.SendText(10, "clear"));
        m_prot.Pump();
        if (i % 4 == 0)
            NTest::PumpFor(1);
    }
    ASSERT_TRUE(Run([&] { return Idle() && m_sim.Received().size() >= nBefore + 40; })) << m_sim.TranscriptText();
    NTest::PumpFor(100);
    m_prot.Pump();
    std::vector<std::string> reports;
    int nOk = 0;
    for (const std::string& l : m_handed.m_lines)
    {
        if (l == "OK")
            ++nOk;
        else if (l.rfind("SN ", 0) == 0)
            reports.push_back(l);
    }
    EXPECT_EQ(reports, sentReports);
    EXPECT_EQ(nOk, 40);
    EXPECT_EQ(m_sim.Received().size(), nBefore + 40) << "a line written twice";
    EXPECT_EQ(CommLog().find("ring full"), std::string::npos);
    EXPECT_TRUE(m_port.IsOpen());
}

// A box opened while a line from the unit is being handled (a nested event loop): the unit goes
// on reporting meanwhile. Every report is handed once, in the order the unit sent it.
namespace
{
class CBoxOnFirst : public IProtWchn
{
  public:
    int OnLine(const CString& sLine, int nFlags) override
    {
        if (nFlags & eLineSent)
            return 0;
        m_lines.push_back(sLine.Str());
        if (!m_bOpened && m_lines.back() == m_sTrigger)
        {
            m_bOpened = true;
            for (const std::string& s : m_during)
                m_pSim->SendLine(s);
            NTest::PumpFor(80); // the box is open
        }
        return 0;
    }
    std::vector<std::string> m_lines;
    std::vector<std::string> m_during;
    std::string m_sTrigger;
    NTest::CSimZntr* m_pSim = nullptr;
    bool m_bOpened = false;
};
} // namespace

TEST_F(ProtPtyTake, BoxOpenWhileReportsArrive)
{
    LinkUp();
    CBoxOnFirst box;
    box.m_pSim = &m_sim;
    const std::vector<std::string> before = Reports(6);
    box.m_during = Reports(6, 100);
    box.m_sTrigger = before.front();
    m_prot.SetWchn(&box);
    std::vector<std::string> answer = before;
    answer.push_back("OK");
    m_sim.ScriptAnswer("clear", answer);
    ASSERT_TRUE(m_prot.SendText(10, "clear"));
    ASSERT_TRUE(m_prot.SendText(10, "pause 10"));
    ASSERT_TRUE(Run([&] { return Idle() && m_sim.Received().size() >= 2 && box.m_bOpened; })) << m_sim.TranscriptText();
    NTest::PumpFor(100);
    m_prot.Pump();
    m_prot.SetWchn(&m_handed);

    std::vector<std::string> reports;
    for (const std::string& l : box.m_lines)
        if (l.rfind("SN ", 0) == 0)
            reports.push_back(l);
    std::vector<std::string> expected = before;
    expected.insert(expected.end(), box.m_during.begin(), box.m_during.end());
    EXPECT_EQ(reports, expected) << CommLog();
    EXPECT_EQ(std::count(box.m_lines.begin(), box.m_lines.end(), "OK"), 2) << CommLog();
}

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
