// The protocol engine end to end: the real serial port on a pseudo-terminal, the simulated
// central unit on the other side, the fake clock for the deadlines.
#include "framework/crc16.h"
#include "framework/logfile.h"
#include "link/prot_dp.h"
#include "tests/link/pty_fixture.h"
#include "tests/support/zntr/sim_zntr.h"

#include <QCoreApplication>

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace
{
// Adds marker pings, counts of what the simulated unit received, and the upload sequence to the
// pty fixture; each helper waits through Run on the fixture's m_prot and m_sim.
class ProtPty : public NTest::PtyLinkTest
{
  protected:
    // Sends a ping as a marker and waits until the unit has it (and, unless it is silent, the
    // program has its answer): whatever was written or answered before has then arrived.
    void Sync(bool bAnswered = true)
    {
        // The pings are counted before sending, so the wait looks for a new ping rather than the
        // one from LinkUp or an earlier Sync.
        const int nPings = CountReceived("ping");
        ASSERT_TRUE(m_prot.SendCmd(0));
        ASSERT_TRUE(Run([&] {
            // With bAnswered false only the unit's receipt counts, for a silent unit or a link
            // that is down and will not answer.
            return CountReceived("ping") > nPings && (!bAnswered || (m_prot.GetLastLine() == "PONG" && Idle()));
        })) << m_sim.TranscriptText();
    }
    int CountReceived(const std::string& line) const
    {
        const auto r = m_sim.Received();
        return static_cast<int>(std::count(r.begin(), r.end(), line));
    }
    // An upload as the transfers do it: the announcement, its answer, then the block.
    void Upload(const std::vector<BYTE>& block)
    {
        // The announcement carries the block's full size, CRC bytes included. Waiting for Idle
        // means its answer is in before any block byte goes out.
        ASSERT_TRUE(m_prot.SendText(16, ("upload prg " + std::to_string(block.size())).c_str()));
        ASSERT_TRUE(Run([&] { return Idle(); })) << m_sim.TranscriptText();
        // The block count is taken first, so the wait sees this block arrive even when earlier
        // uploads left blocks in the simulator. The line starting with "CRC" is the unit's verdict
        // on the block.
        const std::size_t nBlocks = m_sim.Blocks().size();
        ASSERT_TRUE(m_prot.SendUploadBlock(block.data(), static_cast<int>(block.size())));
        ASSERT_TRUE(Run([&] { return m_sim.Blocks().size() > nBlocks && m_prot.GetLastLine().Find("CRC") == 0; }))
            << m_sim.TranscriptText();
    }
};

// Builds nData bytes of the pattern i * 7 + 3, cut to a byte, then appends the CRC-16 started from
// 0, low byte first and high byte second. BlockWithCrc(150) thus gives 152 bytes, which the unit's
// transcript reports as "152 bytes CRC OK".
std::vector<BYTE> BlockWithCrc(int nData)
{
    std::vector<BYTE> block;
    NLib::CCrc16 crc(0);
    for (int i = 0; i < nData; ++i)
    {
        block.push_back(static_cast<BYTE>(i * 7 + 3));
        crc.AddByte(block.back());
    }
    block.push_back(crc.GetLow());
    block.push_back(crc.GetHigh());
    return block;
}
} // namespace

TEST(SimZntr, ChecksUploadsWithTheModbusCrcFromZero)
{
    // The nine digits are the usual CRC check input, so a change of start value or bit order shows
    // up here as another number.
    EXPECT_EQ(NTest::CSimZntr::Crc16("123456789"), 0xBB3D);
}

TEST_F(ProtPty, PingBringsTheLinkUp)
{
    LinkUp();
    EXPECT_THAT(m_sim.Received(), ElementsAre("ping"));
    EXPECT_THAT(m_sim.Sent(), ElementsAre("PONG"));
    EXPECT_EQ(m_prot.GetLastLine(), "PONG");
}

TEST_F(ProtPty, LateAnswerAfterOneMissKeepsTheLink)
{
    LinkUp();
    // The unit takes "clear" but keeps its OK back, so the deadline passes with the line
    // unanswered.
    m_sim.HoldAnswers(true);
    ASSERT_TRUE(m_prot.SendText(10, "clear"));
    ASSERT_TRUE(Run([&] { return m_sim.HeldCount() == 1; }));
    // One second past ANSWER_SECONDS is the first miss: the line is written once more and the link
    // stays up.
    m_clock.Advance(CProt_DP::ANSWER_SECONDS + 1);
    ASSERT_TRUE(Run([&] { return CountReceived("clear") == 2; })) << "resent once after the deadline";
    // The held OK comes after the resend and is taken as the answer.
    m_sim.ReleaseHeld();
    ASSERT_TRUE(Run([&] { return Idle(); }));
    EXPECT_EQ(m_prot.GetLinkUp(), 1);
    m_sim.HoldAnswers(false);
    Sync();
    EXPECT_EQ(CountReceived("clear"), 2);
    // The answer reset the count of misses: the next command may miss once again.
    m_sim.SetSilent(true);
    // With the unit silent, "pause 10" misses once and is resent, yet the link stays up.
    ASSERT_TRUE(m_prot.SendText(10, "pause 10"));
    m_clock.Advance(CProt_DP::ANSWER_SECONDS + 1);
    ASSERT_TRUE(Run([&] { return CountReceived("pause 10") == 2; }));
    EXPECT_EQ(m_prot.GetLinkUp(), 1);
}

TEST_F(ProtPty, SilentUnitTakesTheLinkDownAtTheSecondMiss)
{
    LinkUp();
    m_sim.SetSilent(true);
    ASSERT_TRUE(m_prot.SendText(10, "clear"));
    // "pause 10" waits behind "clear", which is never answered, so it is never written.
    ASSERT_TRUE(m_prot.SendText(10, "pause 10"));
    m_clock.Advance(CProt_DP::ANSWER_SECONDS + 1);
    ASSERT_TRUE(Run([&] { return CountReceived("clear") == 2; }));
    // The second miss in a row takes the link down and drops the queue.
    m_clock.Advance(CProt_DP::ANSWER_SECONDS + 1);
    ASSERT_TRUE(Run([&] { return m_prot.GetLinkUp() == 0 && Idle(); }));
    Sync(false);
    EXPECT_EQ(CountReceived("pause 10"), 0) << "the queue was dropped";
}

TEST_F(ProtPty, UploadInChunksIsCheckedByTheUnit)
{
    LinkUp();
    const std::vector<BYTE> block = BlockWithCrc(150);
    Upload(block);
    ASSERT_EQ(m_sim.Blocks().size(), 1u);
    EXPECT_EQ(m_sim.Blocks()[0], std::string(block.begin(), block.end()));
    EXPECT_EQ(m_prot.GetLastLine(), "CRC OK");
    EXPECT_EQ(m_prot.GetUploadPercent(), 100);

    // Damaged on the way, and sent with a wrong check value: both refused.
    m_sim.CorruptNextBlock();
    // The simulator damages the block on the way, so the check value the unit computes no longer
    // matches the trailing bytes.
    Upload(block);
    EXPECT_EQ(m_prot.GetLastLine(), "CRC ERR");
    std::vector<BYTE> wrong = block;
    // Flipping the low bit of the last byte leaves the data whole but makes the CRC high byte
    // wrong.
    wrong.back() ^= 0x01;
    Upload(wrong);
    EXPECT_EQ(m_prot.GetLastLine(), "CRC ERR");
    EXPECT_THAT(m_sim.TranscriptText(), ::testing::HasSubstr("# 152 bytes CRC OK"));
}

TEST_F(ProtPty, UnsolicitedLineDoesNotAnswerALogin)
{
    LinkUp();
    m_sim.HoldAnswers(true);
    ASSERT_TRUE(m_prot.SendText(5, "login supervisor dp"));
    ASSERT_TRUE(Run([&] { return m_sim.HeldCount() == 1; }));
    // This report comes while the login waits; it must not be taken as the login's answer.
    m_sim.SendLine("POWER SUPPLY 012 SN 1234567 BROKEN");
    ASSERT_TRUE(Run([&] { return m_prot.GetLastLine().Find("POWER") == 0; }));
    EXPECT_EQ(m_prot.GetMode(), CProt_DP::MODE_WAIT) << "the login still waits for its answer";
    m_sim.ReleaseHeld();
    ASSERT_TRUE(Run([&] { return Idle(); }));
}

TEST_F(ProtPty, WrongAnswerLeavesTheVersionOpen)
{
    LinkUp();
    int nVersion = -1;
    m_sim.ScriptAnswer("version", {"QMT firmware"});
    ASSERT_TRUE(m_prot.SendCmd(1, 0, 0, &nVersion));
    ASSERT_TRUE(Run([&] { return m_prot.GetLastLine() == "QMT firmware"; }));
    EXPECT_EQ(nVersion, -1) << "a line that is no version leaves the number as it was";
    EXPECT_EQ(m_prot.GetMode(), CProt_DP::MODE_WAIT);
    // After the deadline the version is asked again, and the regular answer sets the number.
    m_clock.Advance(CProt_DP::ANSWER_SECONDS + 1);
    ASSERT_TRUE(Run([&] { return Idle(); })) << "the resend gets the real answer";
    EXPECT_EQ(nVersion, 50027);
}

TEST_F(ProtPty, BurstLongerThanTheLineBufferArrivesWhole)
{
    struct CCounter : IProtTerminal
    {
        void AddLine(const CString&) override
        {
            ++n;
        }
        int n = 0;
    } terminal;
    LinkUp();
    m_prot.SetTerminal(&terminal);
    std::vector<std::string> lines;
    for (int i = 1; i <= 500; ++i)
        lines.push_back(std::to_string(1000 + i).substr(1) + ": 1234567.Kabo  module found on the bus, scan goes on");
    lines.push_back("Es wurden 500 Module gefunden");
    m_sim.ScriptAnswer("scan", lines);
    ASSERT_TRUE(m_prot.SendText(10, "scan a 500"));
    ASSERT_TRUE(Run([&] { return m_prot.GetLastLine() == "Es wurden 500 Module gefunden"; }));
    // 500 numbered lines plus the closing line make 501.
    EXPECT_EQ(terminal.n, 501);
    // The counter is local to the test, so it is detached before it goes out of scope.
    m_prot.SetTerminal(nullptr);
}

TEST_F(ProtPty, PortHeldByAnotherOpenIsInUse)
{
    NPlat::CSerialPort other;
    // The fixture's m_port holds port 1 open, so a second open reports InUse until that one is
    // closed.
    EXPECT_EQ(other.Open(1), NPlat::EOpenResult::InUse);
    m_port.Close();
    EXPECT_EQ(other.Open(1), NPlat::EOpenResult::Ok);
}
