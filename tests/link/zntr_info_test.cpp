// The connection information and the data synchronisation, on the fake port and the fake clock.
#include "framework/logfile.h"
#include "link/zntr_mngr.h"
#include "tests/link/trf_fixture.h"

#include <QFile>

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using NTest::TrfTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace
{
// Every test starts from the fixture's fake port, clock and unit; SetUp then makes the manager
// forget the unit, so each test drives the information passes itself.
class ZntrInfo : public TrfTest
{
  protected:
    void SetUp() override
    {
        // The base SetUp must run first, because the resets below act on the manager and the fake
        // unit that it prepares.
        TrfTest::SetUp();
        // A unit just connected: nothing known of it.
        m_zntr.DisConnect();
        m_zntr.SetZntrSteps(0x1001);
        m_zntr.SetFwVersion(0);
        m_zntr.SetInfoStep(0);
        m_zntr.SetInfoWait(0);
        m_unit.m_sVersion = "5.0.32";
        // The fake unit's answers are looked up by the exact command line, so "parameter serial"
        // must match what the manager sends, character for character.
        m_unit.m_answers["whoami"] = {"supervisor"};
        m_unit.m_answers["signature"] = {"1311231200"};
        m_unit.m_answers["parameter serial"] = {"0004711"};
    }
    int Count(const std::string& line) const
    {
        // Counts exact whole lines only: "version" is not counted inside "version x", and a line
        // sent twice counts twice.
        return static_cast<int>(std::count(m_unit.m_lines.begin(), m_unit.m_lines.end(), line));
    }
};

// Whether the lines hold these ones in this order (others may stand between).
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted)
{
    // The search resumes just after the last match, so a wanted line listed twice needs two
    // separate occurrences, and an empty wanted list is always in order.
    auto it = lines.begin();
    for (const std::string& w : wanted)
    {
        it = std::find(it, lines.end(), w);
        if (it == lines.end())
            return false;
        ++it;
    }
    return true;
}

// Reads the user log written through g_logUserInfo; if the file cannot be opened it returns an
// empty string, so the HasSubstr checks fail instead of throwing.
std::string UserLog()
{
    QFile f(QString::fromStdString(g_logUserInfo.GetPath().Str()));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}
} // namespace

TEST_F(ZntrInfo, FirstPassThenTheGatedLines)
{
    // Every pass is one call followed by one poll of the fake unit, which answers the lines the
    // call queued.
    m_zntr.ReadZntrInfo();
    m_unit.Poll();
    EXPECT_THAT(m_unit.m_lines, ::testing::IsSupersetOf({"version", "whoami", "external", "signature"}));
    EXPECT_EQ(m_zntr.GetFwVersion(), 50032);
    EXPECT_EQ(m_zntr.GetFwBacnetList(), 1);
    EXPECT_EQ(m_zntr.GetFwUpblock(), 0);
    EXPECT_EQ(m_zntr.GetWhoami(), "supervisor");
    EXPECT_EQ(m_zntr.GetSignature(), "1311231200");
    // Three answer flags are expected set (2 | 4 | 8, that is 14), one for each gated answer the
    // first pass received.
    EXPECT_EQ(m_zntr.GetAnswerBits(), 2 | 4 | 8);
    EXPECT_EQ(m_zntr.GetInfoStep(), 1);

    // Cleared so that ElementsAre below sees only the second pass, in its exact order and count.
    m_unit.m_lines.clear();
    m_zntr.ReadZntrInfo();
    m_unit.Poll();
    EXPECT_THAT(m_unit.m_lines, ElementsAre("version", "status reg1", "parameter serial"));
    EXPECT_EQ(m_zntr.GetUnitSerial(), "0004711");
    EXPECT_EQ(m_zntr.GetInfoStep(), 3);
    EXPECT_EQ(m_zntr.GetInfoWait(), 40);
}

TEST_F(ZntrInfo, OldFirmwareGetsNeitherStatusNorSerial)
{
    // With this lower version the second pass sends only "version", as the ElementsAre below
    // checks.
    m_unit.m_sVersion = "4.1.1";
    m_zntr.ReadZntrInfo();
    m_unit.Poll();
    m_unit.m_lines.clear();
    m_zntr.ReadZntrInfo();
    m_unit.Poll();
    EXPECT_THAT(m_unit.m_lines, ElementsAre("version"));
    EXPECT_EQ(m_zntr.GetFwPc(), 1);
    EXPECT_EQ(m_zntr.GetFwBacnet(), 0);
}

TEST_F(ZntrInfo, IdleStateAsksAgainEveryFortyStepsWhileNoVersionCame)
{
    // Because "version" is answered with an error, the firmware version stays 0 and the idle state
    // keeps asking.
    m_unit.m_answers["version"] = {"wrong command"}; // a unit that knows no version
    m_unit.m_lines.clear();
    for (int i = 0; i < 104; ++i)
        Tick();
    // Steps 21 and 22 (the two passes), then 63 and 104.
    EXPECT_EQ(Count("version"), 4);
    EXPECT_EQ(Count("whoami"), 1);
    EXPECT_EQ(m_zntr.GetFwVersion(), 0);
}

TEST_F(ZntrInfo, SynchronisationRunsToItsEnd)
{
    m_unit.m_sVersion = "5.0.27";
    m_zntr.ReadZntrInfo();
    m_unit.Poll();
    m_unit.m_lines.clear();
    // TRUE is the BOOL macro, since the options field is a BOOL and not a bool.
    m_prop.m_opt.m_bSynch = TRUE;
    m_prop.m_wrtn.m_nWrtnMaxLaufzeit = 90;
    m_unit.m_answers["parameter project"] = {"ANLAGE.MDB"};
    m_data.m_nCount = 2;
    // The unit starts again: its banner starts the synchronisation.
    m_port.Deliver("QMT/S ZENTRALE VERSION 5.0.27\r\n");
    ASSERT_EQ(m_zntr.GetSyncState(), 1);
    // The bound on RunUntil makes a synchronisation that never reaches state 0 fail here instead
    // of looping forever.
    ASSERT_TRUE(RunUntil([&] { return m_zntr.GetSyncState() == 0; }, 1000));

    EXPECT_TRUE(InOrder(m_unit.m_lines, {"pause 240",
                                         "parameter project",
                                         "scan reset 60",
                                         "build reset 60",
                                         "synch start",
                                         "upload iodata 18",
                                         "build reset 10",
                                         "scan reset 10",
                                         "ipconfig subnet 255.255.255.0",
                                         "ipconfig setgw 192.168.0.1",
                                         "ipconfig setip 192.168.0.30",
                                         "bacnet port 47808",
                                         "bacnet device 1234",
                                         "parameter hostname ",
                                         "parameter description QMT/S-BACnet Zentrale",
                                         "bacnet alarming 1",
                                         "bacnet alarm-bc 0",
                                         "bacnet cov 0",
                                         "parameter flapruntime 300",
                                         "pause 0",
                                         "synch stop",
                                         "manual 0"}));
    EXPECT_EQ(m_zntr.GetSyncIoStep(), 10);
    EXPECT_EQ(m_zntr.GetSyncTableStep(), 10);
    EXPECT_EQ(m_zntr.GetSyncLinkStep(), 10);
    EXPECT_EQ(m_zntr.GetSyncRequest(), 0);
    EXPECT_EQ(m_zntr.GetPendBacnetIp(), 1) << "the BACnet/IP parameters follow by their own rules";
    EXPECT_EQ(m_data.m_nCreated, 1);
    // The sync box is expected twice, first with 1 when the synchronisation starts and then with 0
    // when it ends.
    EXPECT_THAT(m_view.m_syncBox, ElementsAre(1, 0));
    EXPECT_EQ(m_unit.m_blocks.size(), 1u);
    const std::string log = UserLog();
    EXPECT_THAT(log, HasSubstr("Datensynchronisation gestartet..."));
    EXPECT_THAT(log, HasSubstr("Datensynchronisation: letzte E/A Zust\xE4nde aus Projektdatei "))
        << "the log is in code page 1252";
    EXPECT_THAT(log, HasSubstr("Datensynchronisation abgeschlossen..."));
}

// The unit's program does not fit the bus, but the user runs its links anyway (the simulation
// window's switch, after its warning): the synchronisation's end leaves them on and does not
// tell the user they stay off.
TEST_F(ZntrInfo, SynchronisationEndTellsTheLinksAsTheyRun)
{
    m_unit.m_sVersion = "5.0.27";
    m_zntr.ReadZntrInfo();
    m_unit.Poll();
    m_boxes.AnswerAlways(IDOK);
    // Marks the unit's program as not fitting the bus, which by itself would keep the links off.
    ASSERT_TRUE(m_zntr.SetPrgStale(true));
    const CWrtnOwed on = CWrtnOwed::Mode(CWrtnOwed::eManual, eWrtnHolderSim, 0);
    m_zntr.Owed().Hold(on);
    // Waits until the unit has confirmed the simulation holder's manual 0, so the synchronisation
    // starts from links that are running.
    ASSERT_TRUE(RunUntil([&] { return m_zntr.Owed().ModeState(CWrtnOwed::eManual) == eWrtnModeHeld; }, 100));
    m_unit.m_lines.clear();
    // Taking the count first means the loop below looks only at boxes raised during the
    // synchronisation.
    const int nBoxes = m_boxes.Count();
    m_zntr.SetSyncState(1);
    ASSERT_TRUE(RunUntil([&] { return m_zntr.GetSyncState() == 0; }, 1000));

    EXPECT_EQ(Count("manual 1"), 0) << "the user runs them";
    for (int i = nBoxes; i < m_boxes.Count(); ++i)
        EXPECT_THAT(m_boxes.Boxes()[static_cast<std::size_t>(i)].text.GetString(),
                    ::testing::Not(HasSubstr("bleibt abgeschaltet")));
    // Lets go of the hold and the stale mark that this test set.
    m_zntr.Owed().PutBack(on);
    m_zntr.SetPrgStale(false);
}

TEST_F(ZntrInfo, SynchronisationGoesOnWhenTheStatesDoNotGoUp)
{
    m_unit.m_sVersion = "5.0.27";
    m_zntr.ReadZntrInfo();
    m_unit.Poll();
    // The fake unit leaves the data blocks unanswered, yet the synchronisation must still reach
    // state 0.
    m_unit.m_bSilentBlocks = true;
    m_zntr.SetSyncState(1);
    ASSERT_TRUE(RunUntil([&] { return m_zntr.GetSyncState() == 0; }, 1000));
    EXPECT_EQ(m_zntr.GetSyncIoStep(), 20) << "shown as not transferred";
    EXPECT_TRUE(InOrder(m_unit.m_lines, {"upload iodata 26", "synch stop"}));
}

TEST_F(ZntrInfo, SynchronisationWaitsForAnUploadOnItsWay)
{
    m_unit.m_sVersion = "5.0.27";
    m_zntr.ReadZntrInfo();
    m_unit.Poll();
    m_unit.m_lines.clear();
    // A table upload is already under way when the synchronisation is asked for, so the
    // synchronisation has to wait for it.
    PutTable(3000);
    m_zntr.SetPendDisplay(3000);
    Tick();
    m_zntr.SetSyncState(1);
    ASSERT_TRUE(RunUntil([&] { return m_zntr.GetSyncState() == 0; }, 2000));
    // The end of the table lets the unit pause on for the synchronisation, which ends it itself.
    EXPECT_TRUE(InOrder(m_unit.m_lines, {"upload dispq 3002", "pause 240", "upload iodata 26", "pause 0"}))
        << ::testing::PrintToString(m_unit.m_lines);
    // Two blocks are expected, the table first and then the synchronisation's I/O data, and both
    // must be acknowledged.
    ASSERT_EQ(m_unit.m_blocks.size(), 2u);
    EXPECT_TRUE(m_unit.m_blockOk[0] && m_unit.m_blockOk[1]);
    EXPECT_EQ(m_zntr.GetTrfResult(), CZntrMngr::eTrfAcked);
    EXPECT_EQ(m_zntr.GetSyncIoStep(), 10);
}

TEST_F(ZntrInfo, SynchronisationStopsWithoutTheFirmware)
{
    m_zntr.SetSyncState(1); // no version known: no synchronisation
    // Six ticks are enough for the manager to drop the request, because no firmware version is
    // known.
    for (int i = 0; i < 6; ++i)
        Tick();
    EXPECT_EQ(m_zntr.GetSyncState(), 0);
    // An empty box list shows that the user was never shown a start or an end.
    EXPECT_TRUE(m_view.m_syncBox.empty());
}
