// Command queue, send pump, line assembly, receive ring and time-outs of the protocol engine.
#include "tests/link/prot_fixture.h"

#include <gmock/gmock.h>

#include <ostream>

using NTest::ProtTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace
{
struct CLineCase
{
    const char* name;
    std::vector<std::string> reads; // one port event each
    std::vector<std::string> lines; // lines stored, in order
};

// Test names and failure texts show the case, not the bytes of the record.
void PrintTo(const CLineCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProtLines : public ProtTest, public ::testing::WithParamInterface<CLineCase>
{
};

std::vector<std::string> StoredLines(const CProt_DP& prot)
{
    std::vector<std::string> out;
    for (int i = 0; i < prot.GetRecvIn(); ++i)
        out.push_back(prot.GetRecv(i).sText.Str());
    return out;
}
} // namespace

TEST_P(ProtLines, ReadsBecomeLines)
{
    for (const std::string& r : GetParam().reads)
        Receive(r);
    EXPECT_EQ(StoredLines(m_prot), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Assembly, ProtLines,
                         ::testing::Values(CLineCase{"TwoLinesInOneRead", {"OK\r\nPONG\r\n"}, {"OK", "PONG"}},
                                           CLineCase{"EmptyLinesStoreNothing", {"\r\n\r\n"}, {}},
                                           CLineCase{"LineOverTwoReads", {"PO", "NG\r"}, {"PONG"}},
                                           CLineCase{"CrAndLfAloneEndLines", {"A\rB\nC\r\n"}, {"A", "B", "C"}},
                                           CLineCase{"EndInTheNextRead", {"OK", "\r\n", "PONG\r\n"}, {"OK", "PONG"}},
                                           CLineCase{"Cp1252AndControlBytes",
                                                     {std::string("Temp \xE4\x00x\x1b\r\n", 10)},
                                                     {"Temp \xC3\xA4\xEF\xBF\xBDx\xEF\xBF\xBD"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProtTest, FirstLineIsStoredWhenTheNextOneBegins)
{
    Receive("OK\r\nP");
    EXPECT_THAT(StoredLines(m_prot), ElementsAre("OK"));
    Receive("ONG\r\n");
    EXPECT_THAT(StoredLines(m_prot), ElementsAre("OK", "PONG"));
}

TEST_F(ProtTest, OverlongLineIsCutAndLogged)
{
    Receive(std::string(600, 'X') + "\r\nPONG\r\n");
    ASSERT_EQ(m_prot.GetRecvIn(), 2);
    EXPECT_EQ(m_prot.GetRecv(0).sText, std::string(CProt_DP::LINE_CHARS, 'X').c_str());
    EXPECT_EQ(m_prot.GetRecv(1).sText, "PONG");
    EXPECT_THAT(CommLog(), HasSubstr("89 bytes cut off"));
}

TEST_F(ProtTest, LineWithoutEndDoesNotStickToTheNextLine)
{
    Receive("garbage");
    EXPECT_EQ(m_prot.GetRecvIn(), 0);
    PumpAfter(CProt_DP::ANSWER_SECONDS); // not yet overdue
    EXPECT_EQ(m_prot.GetRecvIn(), 0);
    PumpAfter(1);
    ASSERT_EQ(m_prot.GetRecvIn(), 1);
    EXPECT_EQ(m_prot.GetRecv(0).sText, "garbage");
    Receive("PONG\r\n");
    EXPECT_THAT(StoredLines(m_prot), ElementsAre("garbage", "PONG"));
    EXPECT_THAT(CommLog(), HasSubstr("without line end"));
}

TEST_F(ProtTest, OneLineAtATimeAndTheNextAfterTheAnswer)
{
    LinkUp();
    ASSERT_TRUE(m_prot.SendText(10, "loglevel 0"));
    ASSERT_TRUE(m_prot.SendText(10, "pause 10"));
    m_prot.Pump();
    EXPECT_THAT(Written(), ElementsAre("loglevel 0\r\n"));
    Receive("OK\r\n");
    EXPECT_THAT(Written(), ElementsAre("loglevel 0\r\n", "pause 10\r\n"));
    EXPECT_THAT(CommLog(), HasSubstr("PC : loglevel 0"));
    EXPECT_THAT(CommLog(), HasSubstr("QMT: OK"));
    EXPECT_EQ(m_wchn.m_lines.front(), std::make_pair(std::string("ping"), 16));
}

TEST_F(ProtTest, MissedDeadlinesResendOnceThenDropLinkAndQueue)
{
    LinkUp();
    ASSERT_TRUE(m_prot.SendText(10, "clear"));
    ASSERT_TRUE(m_prot.SendText(10, "pause 10"));
    PumpAfter(CProt_DP::ANSWER_SECONDS); // deadline reached, not passed
    EXPECT_THAT(Written(), ElementsAre("clear\r\n"));

    PumpAfter(1); // first miss: written once more
    m_prot.Pump();
    EXPECT_THAT(Written(), ElementsAre("clear\r\n", "clear\r\n"));
    EXPECT_EQ(m_prot.GetLinkUp(), 1);

    EXPECT_EQ(m_zntr.m_nLinkLost, 0);
    PumpAfter(5); // second miss in a row: link down, queue empty
    EXPECT_EQ(m_prot.GetLinkUp(), 0);
    EXPECT_EQ(m_zntr.m_nLinkLost, 1) << "the manager learns that the queued lines are gone";
    EXPECT_EQ(m_prot.GetCmdIn(), m_prot.GetCmdOut());
    m_prot.Pump();
    EXPECT_THAT(Written(), ElementsAre("clear\r\n", "clear\r\n"));
    EXPECT_FALSE(m_prot.SendText(10, "ping"));
}

TEST_F(ProtTest, FateOfAQueuedLine)
{
    LinkUp();
    ASSERT_TRUE(m_prot.SendText(10, "clear"));
    const CProt_DP::CLineTicket clear = m_prot.LastQueued();
    ASSERT_TRUE(m_prot.SendText(10, "pause 10"));
    const CProt_DP::CLineTicket pause = m_prot.LastQueued();
    EXPECT_EQ(m_prot.GetFate(clear), CProt_DP::LINE_PENDING) << "written, no answer yet";
    EXPECT_EQ(m_prot.GetFate(pause), CProt_DP::LINE_PENDING) << "not written yet";
    Receive("OK\r\n");
    EXPECT_EQ(m_prot.GetFate(clear), CProt_DP::LINE_ANSWERED);
    EXPECT_EQ(m_prot.GetFate(pause), CProt_DP::LINE_PENDING);

    PumpAfter(5);
    m_prot.Pump();
    PumpAfter(5); // two misses: the link drops with the queue
    EXPECT_EQ(m_prot.GetFate(pause), CProt_DP::LINE_DROPPED);
    EXPECT_EQ(m_prot.GetFate(clear), CProt_DP::LINE_ANSWERED);
    EXPECT_EQ(m_prot.GetFate(CProt_DP::CLineTicket{}), CProt_DP::LINE_DROPPED);

    LinkUp();
    ASSERT_TRUE(m_prot.SendText(10, "clear"));
    const CProt_DP::CLineTicket again = m_prot.LastQueued();
    m_prot.Reset();
    EXPECT_EQ(m_prot.GetFate(again), CProt_DP::LINE_DROPPED);
}

// When a line went out, and the line faults counted by then: a line that waits in the queue goes
// out when the one before it is answered; a missed deadline and lines dropped with the link are
// faults; what a line's slot tells survives a reset until a later line takes the slot.
TEST_F(ProtTest, WhenALineWentOutAndTheFaultsBeforeIt)
{
    LinkUp();
    ASSERT_TRUE(m_prot.SendText(10, "clear"));
    const CProt_DP::CLineTicket clear = m_prot.LastQueued();
    ASSERT_TRUE(m_prot.SendText(10, "pause 10"));
    const CProt_DP::CLineTicket pause = m_prot.LastQueued();
    const std::int64_t nClearMs = NPlat::TickMs();
    std::int64_t nMs = -1;
    unsigned nFaults = 99;
    ASSERT_TRUE(m_prot.GetWritten(clear, nMs, nFaults));
    EXPECT_EQ(nMs, nClearMs);
    EXPECT_EQ(nFaults, 0u);
    EXPECT_FALSE(m_prot.GetWritten(pause, nMs, nFaults)) << "waits behind clear";

    PumpAfter(5); // no answer: clear goes again
    m_prot.Pump();
    EXPECT_EQ(m_prot.GetLineFaults(), 1u);
    m_clock.Advance(1);
    Receive("OK\r\n");
    ASSERT_TRUE(m_prot.GetWritten(pause, nMs, nFaults));
    EXPECT_EQ(nMs, NPlat::TickMs());
    EXPECT_EQ(nFaults, 1u) << "the miss came before it went out";
    ASSERT_TRUE(m_prot.GetWritten(clear, nMs, nFaults));
    EXPECT_EQ(nMs, nClearMs) << "its first write";

    ASSERT_TRUE(m_prot.SendText(10, "pause 20"));
    const CProt_DP::CLineTicket dropped = m_prot.LastQueued();
    PumpAfter(5);
    m_prot.Pump();
    PumpAfter(5); // two misses: the link drops with the queue
    ASSERT_EQ(m_prot.GetLinkUp(), 0);
    EXPECT_EQ(m_prot.GetLineFaults(), 3u);
    EXPECT_FALSE(m_prot.GetWritten(dropped, nMs, nFaults)) << "never went out";
    EXPECT_EQ(m_prot.GetFate(dropped), CProt_DP::LINE_DROPPED);

    LinkUp();
    ASSERT_TRUE(m_prot.SendText(10, "clear"));
    m_prot.Reset(); // a line dropped unanswered
    EXPECT_EQ(m_prot.GetLineFaults(), 4u);
    EXPECT_TRUE(m_prot.GetWritten(pause, nMs, nFaults)) << "its slot still tells";
    LinkUp();
    for (int i = 0; i <= pause.nSlot; ++i)
    {
        ASSERT_TRUE(m_prot.SendText(10, "clear"));
        Receive("OK\r\n");
    }
    EXPECT_FALSE(m_prot.GetWritten(pause, nMs, nFaults)) << "its slot went to a later line";
    EXPECT_EQ(m_prot.GetFate(pause), CProt_DP::LINE_DROPPED);
    EXPECT_EQ(m_prot.GetLineFaults(), 4u);
}

TEST_F(ProtTest, AnswerBetweenMissesKeepsTheLinkUp)
{
    LinkUp();
    ASSERT_TRUE(m_prot.SendText(10, "clear"));
    PumpAfter(5);
    m_prot.Pump(); // resent
    Receive("OK\r\n");
    ASSERT_TRUE(m_prot.SendText(10, "pause 10"));
    PumpAfter(5);
    m_prot.Pump();
    EXPECT_EQ(m_prot.GetLinkUp(), 1) << "one miss after an answer is not two in a row";
}

TEST_F(ProtTest, LateAnswerAtThePumpAfterTheDeadlineIsNoMiss)
{
    LinkUp();
    ASSERT_TRUE(m_prot.SendText(10, "clear"));
    m_clock.Advance(5);
    Receive("OK\r\n"); // arrives just before the pump notices the deadline
    ASSERT_TRUE(m_prot.SendText(10, "pause 10"));
    PumpAfter(5);
    m_prot.Pump();
    EXPECT_EQ(m_prot.GetLinkUp(), 1);
    EXPECT_THAT(Written(), ElementsAre("clear\r\n", "pause 10\r\n", "pause 10\r\n"));
}

TEST_F(ProtTest, GivenUpSlotLeavesNothingStaleToWrite)
{
    LinkUp(); // "ping" in slot 0 answered
    m_port.FailWrites(2);
    ASSERT_TRUE(m_prot.SendText(10, "clear")); // try 1 fails
    m_prot.Pump();                             // try 2 fails
    m_prot.Pump();                             // third try: given up
    EXPECT_TRUE(Written().empty()) << "once the line is given up nothing else may go out";
    EXPECT_EQ(m_prot.GetCmdIn(), m_prot.GetCmdOut());

    m_port.FailWrites(2);
    ASSERT_TRUE(m_prot.SendText(10, "a"));
    m_prot.Pump();
    ASSERT_TRUE(m_prot.SendText(10, "b")); // "a" given up, "b" written at once
    EXPECT_THAT(Written(), ElementsAre("b\r\n"));
    EXPECT_EQ(m_prot.GetCmd(3).nTries, 1) << "the try of the line that is sent counts";
}

TEST_F(ProtTest, FailedWriteIsTriedAgainByTheNextPump)
{
    LinkUp();
    m_port.FailWrites(1);
    ASSERT_TRUE(m_prot.SendText(10, "clear"));
    EXPECT_TRUE(Written().empty());
    m_prot.Pump();
    EXPECT_THAT(Written(), ElementsAre("clear\r\n"));
}

TEST_F(ProtTest, FullQueueRefusesInsteadOfLosingLines)
{
    LinkUp();
    ASSERT_TRUE(m_prot.SendText(10, "line 0")); // written, waiting
    int nQueued = 1;
    while (m_prot.SendText(10, ("line " + std::to_string(nQueued)).c_str()))
        ++nQueued;
    EXPECT_EQ(nQueued, CProt_DP::CMD_SLOTS - 1);
    EXPECT_THAT(CommLog(), HasSubstr("command queue full"));
    for (int i = 1; i < 4; ++i)
        Receive("OK\r\n");
    EXPECT_THAT(Written(), ElementsAre("line 0\r\n", "line 1\r\n", "line 2\r\n", "line 3\r\n"));
}

TEST_F(ProtTest, QueueingRules)
{
    // Link down: text lines are refused, command words still go (the supervision pings so).
    EXPECT_FALSE(m_prot.SendText(10, "clear"));
    EXPECT_TRUE(m_prot.SendCmd(0));
    EXPECT_THAT(Written(), ElementsAre("ping\r\n"));
    // During a transfer command words are refused.
    m_zntr.m_bTransfer = true;
    EXPECT_FALSE(m_prot.SendCmd(1));
    m_zntr.m_bTransfer = false;
    // "modbus" carries its two numbers in hexadecimal, others carry none.
    Receive("PONG\r\n");
    ASSERT_TRUE(m_prot.SendCmd(4, 0x1F, 0));
    Receive("OK\r\n");
    ASSERT_TRUE(m_prot.SendCmd(4, 10, 255));
    Receive("OK\r\n");
    ASSERT_TRUE(m_prot.SendCmd(3, 5, 6));
    // Only the queries go as command words: "quit" ends the session only through EndSession,
    // and what changes the unit's state comes from the central-unit manager.
    for (int nIndex : {5, 6, 8, CProt_DP::CMD_QUIT, 10, 12, 13, 14, 15, 16, 20, 21, 22, 23, 25, 27})
        EXPECT_FALSE(m_prot.SendCmd(nIndex)) << g_szCmdWords[nIndex];
    EXPECT_THAT(Written(), ElementsAre("ping\r\n", "modbus 1F\r\n", "modbus A FF\r\n", "whoami\r\n"));
    EXPECT_FALSE(m_prot.SendCmd(m_prot.GetWords()));
    EXPECT_EQ(m_prot.GetWords(), 28);
}

TEST_F(ProtTest, ControlCharacterInACommandTextIsRefused)
{
    LinkUp();
    for (const char* text : {"loglevel 0\r\nclear", "a\nclear", "pause\r", "x\x1b", "bell\x07", "del\x7f"})
    {
        EXPECT_FALSE(m_prot.SendText(10, text)) << text;
    }
    m_prot.Pump();
    EXPECT_TRUE(Written().empty());
    EXPECT_THAT(CommLog(), HasSubstr("control character in: loglevel 0<0D><0A>clear"));
    EXPECT_TRUE(m_prot.SendText(10, "parameter hostname Zentrale S\xC3\xBC"
                                    "d"));
    EXPECT_THAT(Written(), ElementsAre("parameter hostname Zentrale S\xFC"
                                       "d\r\n"))
        << "sent in code page 1252";
}

TEST_F(ProtTest, BlocksGoOutInChunksOnePerPump)
{
    struct
    {
        int nTotal;
        bool bFast;
        std::vector<std::size_t> chunks;
    } cases[] = {{120, false, {50, 50, 20}}, {450, true, {200, 200, 50}}, {50, false, {50}}};
    for (const auto& c : cases)
    {
        m_port.ClearWrites();
        m_zntr.m_bFastBlock = c.bFast;
        std::vector<BYTE> block(static_cast<std::size_t>(c.nTotal));
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<BYTE>(i);
        ASSERT_TRUE(m_prot.SendUploadBlock(block.data(), c.nTotal)); // first chunk at once
        for (std::size_t i = 1; i < c.chunks.size(); ++i)
        {
            EXPECT_EQ(m_prot.GetBlockPending(), 1);
            m_prot.Pump();
        }
        EXPECT_EQ(m_prot.GetBlockPending(), 0);
        EXPECT_EQ(m_prot.GetUploadPercent(), 100);
        std::vector<std::size_t> sizes;
        for (const auto& w : Written())
            sizes.push_back(w.size());
        EXPECT_EQ(sizes, c.chunks) << c.nTotal;
        EXPECT_EQ(m_port.Written(), std::string(block.begin(), block.end()));
        EXPECT_THAT(CommLog(), HasSubstr(std::to_string(c.nTotal) + " bytes sended..."));
    }
    EXPECT_THAT(m_frame.m_texts.back(), HasSubstr("upload : 100 % of 50 bytes sended..."));
    std::vector<BYTE> tooLong(CProt_DP::BLOCK_MAX + 1);
    EXPECT_FALSE(m_prot.SendUploadBlock(tooLong.data(), static_cast<int>(tooLong.size())));
}

TEST_F(ProtTest, BlockOfAMultiBlockTransferShowsTheTransfersProgress)
{
    struct
    {
        int nTotal;
        int nDone;
        const char* text; // shown for the first chunk
    } cases[] = {
        {10000, 0, "upload : 1 % of 10000 bytes sended..."},
        {10000, 5000, "upload : 50 % of 10000 bytes sended..."},
        {10000, 9900, "upload : 100 % of 10000 bytes sended..."},
        {0, 0, "upload : 9 % of 514 bytes sended..."}, // no transfer total: the block's own
    };
    std::vector<BYTE> block(514, 0x11);
    for (const auto& c : cases)
    {
        m_prot.SetMultiTotal(c.nTotal);
        m_prot.SetMultiDone(c.nDone);
        m_frame.m_texts.clear();
        ASSERT_TRUE(m_prot.SendUploadBlock(block.data(), 514));
        ASSERT_GE(m_frame.m_texts.size(), 2u);
        EXPECT_EQ(m_frame.m_texts[1], c.text);
        while (m_prot.GetBlockPending())
            m_prot.Pump();
    }
}

TEST_F(ProtTest, BlockIsLoggedAsHexRows)
{
    std::vector<BYTE> block(18, 0xAB);
    ASSERT_TRUE(m_prot.SendUploadBlock(block.data(), 18));
    std::string fullRow = "PC :";
    for (int i = 0; i < 16; ++i)
        fullRow += " AB";
    const std::string log = CommLog();
    EXPECT_THAT(log, HasSubstr("PC :data block 18 bytes"));
    EXPECT_THAT(log, HasSubstr(fullRow + "\r\n"));
    EXPECT_THAT(log, HasSubstr("PC : AB AB\r\n"));
}

TEST_F(ProtTest, NoLineIsWrittenOrHandledWhileABlockGoesOut)
{
    LinkUp();
    m_zntr.m_done.clear();
    std::vector<BYTE> block(120, 1);
    ASSERT_TRUE(m_prot.SendUploadBlock(block.data(), 120)); // first chunk
    Receive("CRC OK\r\n");                                  // second chunk; the line waits
    ASSERT_TRUE(m_prot.SendText(10, "pause 0"));            // last chunk; the command waits
    EXPECT_EQ(Written().size(), 3u);
    EXPECT_EQ(m_prot.GetRecvPending(), 1);
    m_prot.Pump();
    EXPECT_EQ(Written().back(), "pause 0\r\n");
    EXPECT_EQ(m_prot.GetRecvPending(), 0);
    // The line that came before "pause 0" went out is not taken as its answer.
    EXPECT_THAT(m_zntr.m_done, ::testing::Not(::testing::Contains(10)));
    Receive("OK\r\n");
    EXPECT_THAT(m_zntr.m_done, ::testing::Contains(10));
}

TEST_F(ProtTest, WaitingLinesNeverExceedTheRing)
{
    std::vector<BYTE> block(50 * 200, 0);
    ASSERT_TRUE(m_prot.SendUploadBlock(block.data(), static_cast<int>(block.size()))); // lines wait meanwhile
    for (int i = 0; i < 150; ++i)
        Receive("L" + std::to_string(i) + "\r\n");
    EXPECT_EQ(m_prot.GetRecvPending(), CProt_DP::RECV_LINES);
    EXPECT_THAT(CommLog(), HasSubstr("receive ring full"));
    m_zntr.m_parsed.clear();
    m_prot.OnAnswer();
    ASSERT_EQ(m_zntr.m_parsed.size(), 100u) << "each waiting line handled once";
    EXPECT_EQ(m_zntr.m_parsed.front(), "L50");
    EXPECT_EQ(m_zntr.m_parsed.back(), "L149");
    EXPECT_EQ(m_prot.GetRecvPending(), 0);
}

TEST_F(ProtTest, SequenceNumbersWrapAndAnswerPendingCountsModulo)
{
    for (int i = 0; i < 999; ++i)
        m_prot.StoreLine("x"); // numbers 0 to 998
    EXPECT_EQ(m_prot.GetRecv((998) % 100).nSeq, 998u);
    ASSERT_TRUE(m_prot.SendCmd(0)); // number 999
    EXPECT_EQ(m_prot.GetCmd(0).nSeq, 999u);
    EXPECT_FALSE(m_prot.IsAnswerPending());
    Receive("PONG\r\n"); // number 0
    EXPECT_EQ(m_prot.GetRecv(999 % 100).nSeq, 0u);
    EXPECT_TRUE(m_prot.IsAnswerPending());
}

TEST_F(ProtTest, DisconnectWithTheLinkUpSaysQuitAndCompletesWhenTheQueueEmpties)
{
    LinkUp();
    m_prot.SetProtocol(CProt_DP::PROT_PC);
    m_prot.SetLinkUp(1);
    EXPECT_EQ(m_prot.Disconnect(true), 1);
    EXPECT_THAT(Written(), ElementsAre("loglevel 0\r\n"));
    EXPECT_FALSE(m_prot.Pump());
    Receive("OK\r\n");
    EXPECT_THAT(Written(), ElementsAre("loglevel 0\r\n", "quit\r\n"));
    Receive("OK\r\n");
    EXPECT_TRUE(m_prot.Pump());
    EXPECT_EQ(m_prot.GetLinkUp(), 0);
    EXPECT_EQ(m_prot.IsOpen(), 0);
    EXPECT_FALSE(m_prot.Pump()) << "completion is reported once";
}

// Ending the session for a test window: the manager's line first, then "quit"; the program goes
// on (no disconnect completes). With the link down or another protocol nothing goes.
TEST_F(ProtTest, EndSessionSaysQuitAfterTheManagersLineAndKeepsTheProgramOpen)
{
    for (int nProtocol : {CProt_DP::PROT_MODBUS, CProt_DP::PROT_3964R})
    {
        m_prot.SetProtocol(nProtocol);
        m_prot.SetLinkUp(1);
        EXPECT_FALSE(m_prot.EndSession()) << nProtocol;
    }
    m_prot.SetProtocol(CProt_DP::PROT_PC);
    EXPECT_FALSE(m_prot.EndSession()) << "link down";
    EXPECT_TRUE(Written().empty());
    LinkUp();
    EXPECT_TRUE(m_prot.EndSession());
    Receive("OK\r\n");
    EXPECT_THAT(Written(), ElementsAre("loglevel 0\r\n", "quit\r\n"));
    Receive("OK\r\n");
    for (int i = 0; i < 3; ++i)
    {
        m_clock.Advance(1);
        EXPECT_FALSE(m_prot.Pump()) << "no disconnect completes";
    }
}

// From the "quit" that ends the PC session for a test window until the window gives the line
// back, the unit hears no line of the PC protocol, whoever queues it: the supervision's ping, the
// idle poll, the manager's lines, the terminal, an upload.
TEST_F(ProtTest, NoPcLineGoesWhileATestWindowHoldsTheLine)
{
    for (int nProtocol : {CProt_DP::PROT_MODBUS, CProt_DP::PROT_3964R})
    {
        SCOPED_TRACE(nProtocol);
        m_prot.SetProtocol(CProt_DP::PROT_PC);
        LinkUp();
        ASSERT_TRUE(m_prot.EndSession(false));
        m_prot.HoldLineFor(nProtocol);
        EXPECT_FALSE(m_prot.SendCmd(0));
        EXPECT_FALSE(m_prot.SendText(10, "clock rtc 01.02.2024"));
        EXPECT_FALSE(m_prot.SendTerminalLine("status reg1"));
        const BYTE block[] = {1, 2, 3};
        EXPECT_FALSE(m_prot.SendUploadBlock(block, 3));
        Receive("OK\r\n"); // the answer to "quit": the link is still up
        m_zntr.m_bStatusReg = true;
        m_zntr.m_nPollCountdown = 1;
        m_prot.SetTicks(11);
        m_prot.Pump();
        m_clock.Advance(CProt_DP::ANSWER_SECONDS + 1);
        m_prot.Pump();
        EXPECT_THAT(Written(), ElementsAre("quit\r\n"));
        EXPECT_EQ(m_prot.GetBlockPending(), 0);
        // The line switched to the window's protocol: still nothing of the PC protocol.
        m_prot.SetProtocol(nProtocol);
        EXPECT_FALSE(m_prot.SendCmd(0));
        EXPECT_THAT(Written(), ElementsAre("quit\r\n"));
        // Given back, the line takes the PC protocol's lines again.
        m_prot.SetProtocol(CProt_DP::PROT_PC);
        m_prot.HoldLineFor(CProt_DP::PROT_PC);
        EXPECT_TRUE(m_prot.SendCmd(0));
        EXPECT_THAT(Written(), ElementsAre("quit\r\n", "ping\r\n"));
        Receive("PONG\r\n");
        m_zntr.m_bStatusReg = false;
        m_port.ClearWrites();
    }
    EXPECT_THAT(CommLog(), HasSubstr("line refused, the line runs MODBUS for the test window: ping"));
    EXPECT_THAT(CommLog(), HasSubstr("line refused, the line runs 3964R for the test window: upload block"));
}

TEST_F(ProtTest, DisconnectCompletesAfterTwoSecondsWithoutAnswer)
{
    LinkUp();
    m_prot.SetProtocol(CProt_DP::PROT_PC);
    m_prot.SetLinkUp(1);
    m_prot.Disconnect(true);
    EXPECT_FALSE(m_prot.Pump());
    m_clock.Advance(2);
    EXPECT_FALSE(m_prot.Pump());
    m_clock.Advance(1);
    EXPECT_TRUE(m_prot.Pump());
}

TEST_F(ProtTest, DisconnectWithTheLinkDownCompletesAtTheNextPump)
{
    m_prot.SetProtocol(CProt_DP::PROT_PC);
    EXPECT_EQ(m_prot.Disconnect(true), 0);
    EXPECT_FALSE(m_prot.Pump()); // the ring is found empty
    EXPECT_TRUE(m_prot.Pump());
    EXPECT_TRUE(Written().empty());
}

TEST_F(ProtTest, IdlePollAsksForTheStatusWhenTheCountdownRunsOut)
{
    LinkUp();
    m_zntr.m_bStatusReg = true;
    m_prot.SetTicks(11);
    m_zntr.m_nPollCountdown = 2;
    m_prot.Pump();
    EXPECT_TRUE(Written().empty());
    m_prot.Pump();
    m_prot.Pump();
    EXPECT_THAT(Written(), ElementsAre("status reg1\r\n"));
    // With the countdown at 0 and more than 10 idle seconds it starts again at 100.
    Receive("OK\r\n");
    m_clock.Advance(11);
    m_prot.Pump();
    EXPECT_EQ(m_zntr.m_nPollCountdown, 100);
    // A pending table holds the poll back.
    m_zntr.m_nPollCountdown = 1;
    m_zntr.m_bTablePending = true;
    m_prot.Pump();
    EXPECT_EQ(Written().size(), 1u);
}
