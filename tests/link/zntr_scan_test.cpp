// The scan steps of commissioning, the lines the scan brings, and monitoring on the unit.
#include "tests/link/zntr_fixture.h"
#include "tests/support/zntr/sim_zntr.h"

#include <gmock/gmock.h>

using NTest::CSimZntr;
using NTest::ZntrTest;
using ::testing::ElementsAre;

TEST_F(ZntrTest, ScanStepsSendTheirLinesAndReadTheModuleCount)
{
    LinkUp();
    m_zntr.SetConnected(1);
    m_prop.m_opt.m_nModuls = 12;
    EXPECT_EQ(m_zntr.ScanStep(1), 0);
    EXPECT_EQ(m_zntr.GetCmd(), CZntrMngr::eCmdScanSteps);
    Answer("OK");
    Answer("OK");
    EXPECT_EQ(m_zntr.ScanStep(2), 0);
    Answer("OK");
    EXPECT_EQ(m_zntr.ScanStep(3), 0);
    Answer(" 3 Module");
    m_listener.m_seen.clear();
    EXPECT_EQ(m_zntr.ScanStep(4), 0);
    EXPECT_EQ(m_zntr.GetScanCount(), 3);
    ASSERT_GE(m_listener.m_seen.size(), 3u);
    EXPECT_EQ(m_listener.m_seen[0].nCode, 4) << "the answer that came";
    EXPECT_EQ(m_listener.m_seen[0].text, " 3 Module");
    EXPECT_EQ(m_listener.m_seen[1].nCode, 2);
    EXPECT_EQ(m_listener.m_seen[1].text, "Verknüpfungsbearbeitung abschalten...");
    Answer("OK");
    EXPECT_EQ(m_zntr.ScanStep(5), 0);
    EXPECT_EQ(m_zntr.GetCmd(), CZntrMngr::eCmdScanRunning);
    EXPECT_THAT(m_port.Writes(), ElementsAre("login supervisor dp\r\n", "loglevel 0\r\n", "pause 10\r\n",
                                             "scan reset\r\n", "manual 1\r\n", "scan a 12\r\n"));
    EXPECT_EQ(m_zntr.Owed().Wanted(CWrtnOwed::eManual), 1);
}

// ScanStep returns 2 while the unit is not connected. It returns -1 while another command (here
// monitoring) holds the unit, and in that case it writes no line, which is why the writes are
// cleared first.
TEST_F(ZntrTest, ScanWithoutConnectionOrDuringAnotherCommand)
{
    LinkUp();
    EXPECT_EQ(m_zntr.ScanStep(1), 2) << "the unit is not connected";
    m_zntr.ResetCmd();
    m_zntr.SetCmd(CZntrMngr::eCmdWchnOn);
    m_port.ClearWrites();
    Answer("OK");
    EXPECT_EQ(m_zntr.ScanStep(2), -1);
    EXPECT_TRUE(m_port.Writes().empty());
}

// Each ReadScanResult call takes one line. It returns 2 for a module line and fills rec from it, 1
// when no new line is left or the line names no module, and 0 for the end line, after which the
// command is eCmdScanEnded.
TEST_F(ZntrTest, ScanResultsComeFromTheLinesSinceTheLastCall)
{
    LinkUp();
    m_zntr.SetConnected(1);
    m_zntr.ScanStep(1);
    m_zntr.ScanStep(5);
    ASSERT_EQ(m_zntr.GetCmd(), CZntrMngr::eCmdScanRunning);
    CZntrMsg rec;
    // Lines that come before the first call are read too.
    Answer("OK");
    Answer(CSimZntr::ScanLine(1, 101, "KABO"));
    Answer(CSimZntr::ScanLine(2, 102, "TIRLO"));
    // The clear lets the checks below count what each call forwards to the listeners. The first
    // call passes on both the "OK" and the first module line (two entries), and the second call
    // adds only its own module line.
    m_listener.m_seen.clear();
    // Each module line in turn: none is lost when several came since the last call.
    EXPECT_EQ(m_zntr.ReadScanResult(rec), 2);
    EXPECT_EQ(rec.nNumber, 1);
    EXPECT_EQ(rec.sSerial, "0000101");
    ASSERT_EQ(m_listener.m_seen.size(), 2u);
    EXPECT_EQ(m_listener.m_seen[1].text, CSimZntr::ScanLine(1, 101, "KABO"));
    EXPECT_EQ(m_listener.m_seen[1].nMsgKind, CZntrMsg::eModule);
    EXPECT_EQ(m_zntr.ReadScanResult(rec), 2);
    EXPECT_EQ(rec.nNumber, 2);
    EXPECT_EQ(rec.sSerial, "0000102");
    EXPECT_EQ(rec.sType, "TIRLO");
    EXPECT_EQ(m_listener.m_seen.size(), 3u);
    // The parser takes only bus positions from 1 up, so this line with position 000 is returned as
    // 1 (no module) even though it has a serial and a type.
    EXPECT_EQ(m_zntr.ReadScanResult(rec), 1) << "nothing new";
    Answer("000: 0000103.    KABO");
    EXPECT_EQ(m_zntr.ReadScanResult(rec), 1) << "bus position 0 is no module";
    Answer("Es wurden 2 Module gefunden");
    EXPECT_EQ(m_zntr.ReadScanResult(rec), 0);
    EXPECT_EQ(m_zntr.GetCmd(), CZntrMngr::eCmdScanEnded);
}

// StartWchn resets the poll passes to 0 and sends "loglevel 0". A second call while monitoring
// runs returns the stored start result instead of starting again. With another command running, it
// returns that stored result, here set to -1. StopWchn clears the command to 0.
TEST_F(ZntrTest, MonitoringStartsOnceAndStops)
{
    LinkUp();
    m_zntr.SetPollPasses(4);
    EXPECT_EQ(m_zntr.StartWchn(), 0);
    EXPECT_EQ(m_zntr.GetCmd(), CZntrMngr::eCmdWchnOn);
    EXPECT_EQ(m_zntr.GetPollPasses(), 0);
    EXPECT_THAT(m_port.Writes(), ElementsAre("loglevel 0\r\n"));
    // The owner of the unit's modes shows its lines to the listeners (commissioning's log).
    ASSERT_EQ(m_listener.m_seen.size(), 1u);
    EXPECT_EQ(m_listener.m_seen[0].nCode, 3);
    // The result of the first start is kept, so a repeated start returns that value without
    // writing another line.
    EXPECT_EQ(m_zntr.StartWchn(), 0) << "running: the earlier result";
    m_zntr.SetCmd(CZntrMngr::eCmdScanRunning);
    m_zntr.SetResult(CZntrMngr::eResWchnStart, -1);
    EXPECT_EQ(m_zntr.StartWchn(), -1) << "another command runs";
    EXPECT_EQ(m_zntr.StopWchn(), 0);
    EXPECT_EQ(m_zntr.GetCmd(), 0);
}
