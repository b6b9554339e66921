// A run while the unit reports many changes of other modules at once (a busy plant): every
// report and answer must reach the engine whole, the healthy dampers pass, the plant goes back.
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "tests/maintenance/wrtn_pty_rig.h"
#include "tests/maintenance/wrtn_run_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/zntr/sim_zntr.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Each instance is given the number of change lines the simulated unit sends on every tick of the
// run.
class WrtnFloodProbe : public NTest::CWrtnOwedPtyTest, public ::testing::WithParamInterface<int>
{
};

// Three flood sizes are tried: 6, 15 and 40 change lines per tick.
INSTANTIATE_TEST_SUITE_P(Lines, WrtnFloodProbe, ::testing::Values(6, 15, 40));

TEST_P(WrtnFloodProbe, HealthyDampersPassWhileOtherModulesFlood)
{
    Begin({2, 1, 2, 2, 8});
    ASSERT_TRUE(m_mngr.Start(m_run));
    int nValue = 0;
    // The loop stops at 300 ticks or as soon as the run is idle again, whichever comes first; the
    // idle assertion below catches a run that never finishes.
    for (int nTick = 0; nTick < 300 && m_mngr.GetRunState() != eWrtnIdle; ++nTick)
    {
        for (int i = 0; i < GetParam(); ++i)
            m_sim.SendLine(NTest::CSimZntr::ChangeLine(4711050 + i, 'E', 50 + i % 20, 1 + i % 8, nValue));
        // The last argument flips between 0 and 1 each tick, so every tick's lines carry a value
        // different from the tick before.
        nValue = 1 - nValue;
        Tick();
    }
    ASSERT_EQ(m_mngr.GetRunState(), eWrtnIdle) << m_sim.TranscriptText();
    Program(20);
    for (const auto& p : m_mngr.GetRunCard().m_arrPos)
        EXPECT_EQ(p.m_nStatus, eWrtnStatusOk) << p.m_nStatus;
    // On both buses no output may be left set and maintenance must be off: the plant is back as it
    // was.
    for (int nBus : {1, 2})
    {
        EXPECT_EQ(m_sim.Outputs(nBus), 0u);
        EXPECT_EQ(m_sim.Maintenance(nBus), 0);
    }
    EXPECT_EQ(m_sim.LoginRole(), "supervisor");
    // The helper must return no entries at all; any entry it reports fails the test.
    EXPECT_EQ(NTest::SwitchedWithoutLogin(m_sim.Transcript()), std::vector<std::string>{});
    const std::vector<std::string> r = m_sim.Received();
    // Each of the two output commands must appear exactly once among the received lines, so a
    // lost, repeated or cut command all fail.
    for (const char* tail : {" output 1 2 1", " output 2 2 1"})
        EXPECT_EQ(std::count_if(r.begin(), r.end(),
                                [&](const std::string& l) {
                                    // The tail " output 1 2 1" is 13 characters long, so the size
                                    // check keeps the compare start valid and requires some text
                                    // before the tail.
                                    return l.size() > 13 && l.compare(l.size() - 13, 13, tail) == 0;
                                }),
                  1)
            << tail << "\n"
            << m_sim.TranscriptText();
}
} // namespace

namespace
{
// The reports come right behind the answer to the login and to the logout.
class WrtnFloodAfterAnswer : public NTest::CWrtnOwedPtyTest, public ::testing::WithParamInterface<const char*>
{
};

// The parameter names the command whose scripted answer has the flood lines appended right behind
// it.
INSTANTIATE_TEST_SUITE_P(Behind, WrtnFloodAfterAnswer, ::testing::Values("login", "logout", "version"));

TEST_P(WrtnFloodAfterAnswer, EveryLineWholeAndThePlantBack)
{
    Begin({2, 1, 2, 2, 8});
    std::vector<std::string> flood;
    for (int i = 0; i < 30; ++i)
        flood.push_back(NTest::CSimZntr::ChangeLine(4711050 + i, 'E', 50 + i % 20, 1 + i % 8, i % 2));
    // Login and logout answer "OK", while version answers with a version line instead.
    std::vector<std::string> answer{std::string(GetParam()) == "ping" ? "PONG" : "OK"};
    if (std::string(GetParam()) == "version")
        answer = {"QMT/S CONTROLLER VERSION 4.1"};
    // The flood lines come after the answer in the same reply, so the reader must split them off
    // the answer and keep each one whole.
    answer.insert(answer.end(), flood.begin(), flood.end());
    m_sim.ScriptAnswer(GetParam(), answer, 3);
    ASSERT_TRUE(m_mngr.Start(m_run));
    // RunUntil has to return below the 300 limit, meaning the run reached idle in time.
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 300), 300) << m_sim.TranscriptText();
    Program(30);
    for (const auto& p : m_mngr.GetRunCard().m_arrPos)
        EXPECT_EQ(p.m_nStatus, eWrtnStatusOk) << p.m_nStatus;
    for (int nBus : {1, 2})
    {
        EXPECT_EQ(m_sim.Outputs(nBus), 0u);
        EXPECT_EQ(m_sim.Maintenance(nBus), 0);
    }
    EXPECT_EQ(m_sim.LoginRole(), "supervisor") << m_sim.TranscriptText();
    EXPECT_EQ(NTest::SwitchedWithoutLogin(m_sim.Transcript()), std::vector<std::string>{});
    std::string log;
    // The text of every file in the log directory is joined into one string, so a match can come
    // from any of them.
    for (const QString& name : QDir(m_logDir.path()).entryList(QDir::Files))
    {
        QFile f(QDir(m_logDir.path()).filePath(name));
        if (f.open(QIODevice::ReadOnly))
            log += f.readAll().toStdString();
    }
    // No line may have been logged as arriving without its line end.
    EXPECT_EQ(log.find("without line end"), std::string::npos) << log;
    for (const std::string& l : flood)
        EXPECT_NE(log.find("QMT: " + l + "\r"), std::string::npos) << l << "\n" << log.substr(log.rfind("logout") - 600, 2600);
}
} // namespace
