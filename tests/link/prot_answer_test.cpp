// Answer dispatch, protocol switch, MODBUS-RTU and 3964R framing, and the text helpers.
#include "tests/link/prot_fixture.h"

#include <gmock/gmock.h>

#include <cctype>
#include <ostream>
#include <string>

using NTest::ProtTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace
{
// One version line, the number it should leave in the result place, and whether that line answers
// the command.
struct CVersionCase
{
    const char* line;
    int nValue;     // stored in the result place
    bool bComplete; // the command is answered
};

// Test names and failure texts show the case, not the bytes of the record.
void PrintTo(const CVersionCase& c, std::ostream* os)
{
    *os << '"' << c.line << "\" -> " << c.nValue << (c.bComplete ? ", answered" : ", open");
}

// Parameter test names may hold only letters, digits and underscores, so every other character
// becomes an underscore: "10.2.3 build 7" gives 10_2_3_build_7. Two lines differing only in such
// characters would produce the same name.
std::string VersionCaseName(const ::testing::TestParamInfo<CVersionCase>& info)
{
    std::string name;
    for (const char* p = info.param.line; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

class ProtVersion : public ProtTest, public ::testing::WithParamInterface<CVersionCase>
{
};
} // namespace

TEST_P(ProtVersion, VersionAnswerSetsTheFirmwareNumber)
{
    LinkUp();
    int nVersion = -1;
    // Set to 50, so that a completed command is seen to put it back to 20.
    m_zntr.m_nPollCountdown = 50;
    // Code 1 with &nVersion as the result place, where the parsed version number is written.
    ASSERT_TRUE(m_prot.SendCmd(1, 0, 0, &nVersion));
    m_zntr.m_done.clear();
    Receive(std::string(GetParam().line) + "\r\n");
    EXPECT_EQ(nVersion, GetParam().nValue);
    if (GetParam().bComplete)
    {
        EXPECT_THAT(m_zntr.m_done, ElementsAre(1));
        EXPECT_EQ(m_zntr.m_nPollCountdown, 20);
    }
    else
    {
        EXPECT_TRUE(m_zntr.m_done.empty());
        EXPECT_EQ(m_prot.GetMode(), CProt_DP::MODE_WAIT);
    }
    // Answered or not, the line reaches monitoring with flag 8.
    EXPECT_EQ(m_wchn.m_lines.back(), std::make_pair(std::string(GetParam().line), 8));
}

// The number is major * 10000 + minor * 100 + patch, so 4.1.0 gives 40000 + 100 + 0 = 40100 and
// 10.2.3 gives 100203; text after the numbers is ignored. A three-digit major, a five-digit minor
// or a line that is no version leaves -1 and the command open. A patch of fourteen nines counts as
// 999999999 in the sum.
INSTANTIATE_TEST_SUITE_P(Versions, ProtVersion,
                         ::testing::Values(CVersionCase{"4.1.0", 40100, true}, CVersionCase{"5.0.27", 50027, true},
                                           CVersionCase{"10.2.3 build 7", 100203, true}, CVersionCase{"0.0.0", 0, true},
                                           CVersionCase{"123.4.5", -1, false}, CVersionCase{"1.23456.7", -1, false},
                                           CVersionCase{"PONG", -1, false}, CVersionCase{"OK", -1, false},
                                           CVersionCase{"5.0.99999999999999", 50000 + 999999999, true}),
                         VersionCaseName);

TEST_F(ProtTest, VersionWithoutResultPlaceStaysOpen)
{
    LinkUp();
    // Without a result place, the version line does not complete the command.
    ASSERT_TRUE(m_prot.SendCmd(1));
    m_zntr.m_done.clear();
    Receive("5.0.27\r\n");
    EXPECT_TRUE(m_zntr.m_done.empty());
}

TEST_F(ProtTest, ManagerLeavingForgetsResultPlaces)
{
    LinkUp();
    int nVersion = -1;
    ASSERT_TRUE(m_prot.SendCmd(1, 0, 0, &nVersion));
    m_prot.SetZntr(nullptr); // the project closes; nVersion stands for the manager's member
    Receive("5.0.27\r\n");
    // With the manager gone, the engine no longer writes into the result place it was given.
    EXPECT_EQ(nVersion, -1);
}

TEST_F(ProtTest, OkCompletesOnlyAsAWord)
{
    struct
    {
        const char* line;
        bool bComplete;
    } cases[] = {
        {"OK", true},
        {"ok", true},
        {"CRC OK", true},
        {"[12] OK.", true},
        {"Wrong Command", true},
        {"POWER SUPPLY 012 SN 1234567 BROKEN", false},
        {"TOKEN", false},
        {"OKAY", false},
        {"LOOK 3", false},
    };
    // Each case starts its own command. A line completes it only when OK stands as a word of its
    // own, in any case, or when the line is "Wrong Command". TOKEN, OKAY and LOOK hold the letters
    // inside a word and do not complete.
    LinkUp();
    for (const auto& c : cases)
    {
        ASSERT_TRUE(m_prot.SendText(5, "login supervisor dp"));
        m_zntr.m_done.clear();
        Receive(std::string(c.line) + "\r\n");
        EXPECT_EQ(!m_zntr.m_done.empty(), c.bComplete) << c.line;
        if (!c.bComplete)
            Receive("OK\r\n");
        ASSERT_EQ(m_prot.GetMode(), CProt_DP::MODE_LINE) << c.line;
    }
}

TEST_F(ProtTest, RequestCodesDecideWhatCompletes)
{
    struct
    {
        int nCode;
        const char* line;
        bool bComplete;
    } cases[] = {
        {10, "anything", true},  {3, "supervisor", true}, {7, "external access enabled", true},
        {2, "0101241200", true}, {16, "CRC ERR", false},  {5, "supervisor", false},
    };
    // Whether a line completes depends on the request code. Code 10 takes any line, codes 3 and 5
    // differ on the same "supervisor", and CRC ERR does not complete code 16. A line left open is
    // closed with OK.
    LinkUp();
    for (const auto& c : cases)
    {
        ASSERT_TRUE(m_prot.SendText(c.nCode, "x"));
        m_zntr.m_done.clear();
        Receive(std::string(c.line) + "\r\n");
        EXPECT_EQ(m_zntr.m_done, c.bComplete ? std::vector<int>{c.nCode} : std::vector<int>{}) << c.nCode;
        if (!c.bComplete)
            Receive("OK\r\n");
    }
}

// Monitoring learns of every line what it is: the answer to the line written (the version and
// the signature by their own flags), a line while an answer is awaited that is none, a line of
// the unit's own; and the report a command asked for, while it comes.
TEST_F(ProtTest, MonitoringTellsAnswersFromTheUnitsMessages)
{
    using W = IProtWchn;
    LinkUp();
    // The manager refuses this line, so it does not answer a command that waits.
    m_zntr.m_sRefused = "SN 0000001: E001.1=1";
    // Sends nothing when nCode is negative. It clears monitoring, feeds the line, and returns its
    // flag only if exactly that one line reached monitoring, else -1.
    const auto flagsOf = [&](int nCode, const char* pszCmd, const std::string& line) {
        if (nCode >= 0)
        {
            EXPECT_TRUE(m_prot.SendText(nCode, pszCmd));
        }
        m_wchn.m_lines.clear();
        Receive(line + "\r\n");
        return m_wchn.m_lines.size() == 1 && m_wchn.m_lines[0].first == line ? m_wchn.m_lines[0].second : -1;
    };
    EXPECT_EQ(flagsOf(3, "whoami", "guest"), W::eLineAnswer);
    EXPECT_EQ(flagsOf(2, "signature", "4800123"), W::eLineSignature);
    int nVersion = 0;
    ASSERT_TRUE(m_prot.SendCmd(1, 0, 0, &nVersion));
    EXPECT_EQ(flagsOf(-1, "", "5.0.40"), W::eLineVersion);
    EXPECT_EQ(flagsOf(10, "upblock 1", "upblock 1: waiting for 514 bytes"), W::eLineAnswer);
    // A change the unit reports while the command waits is its own message.
    EXPECT_EQ(flagsOf(10, "loglevel 0", "SN 0000001: E001.1=1"), W::eLineAwaited);
    EXPECT_EQ(flagsOf(-1, "", "OK"), W::eLineAnswer);
    EXPECT_EQ(flagsOf(-1, "", "RING BUS NOT CORRECT"), W::eLineOther) << "nothing asked";
    // The restart banner ends what was asked, yet the unit tells it on its own.
    EXPECT_EQ(flagsOf(10, "pause 0", "QMT/S ZENTRALE VERSION 5.0.40"), W::eLineAwaited);

    // A command's report: its lines after the answer, while they come.
    m_zntr.m_sReportCmd = "build";
    EXPECT_EQ(flagsOf(10, "build", "OK"), W::eLineAnswer);
    EXPECT_EQ(flagsOf(-1, "", "REP BUILDING UP RING BUS"), W::eLineAnswer);
    // After REPORT_SECONDS more, the report still takes a line; after REPORT_SECONDS + 1 more, it
    // has ended.
    m_clock.Advance(CProt_DP::REPORT_SECONDS);
    EXPECT_EQ(flagsOf(-1, "", "REP 1: 0000001.KABO"), W::eLineAnswer);
    m_clock.Advance(CProt_DP::REPORT_SECONDS + 1);
    EXPECT_EQ(flagsOf(-1, "", "REP RING BUS SUCCESSFULLY BUILT"), W::eLineOther) << "the report has ended";
}

// Lines that waited while a block went out reach monitoring one by one, each with its own flag.
TEST_F(ProtTest, LinesThatWaitedReachMonitoringEach)
{
    LinkUp();
    m_zntr.m_sRefused = "SN 0000001: E001.1=1";
    m_zntr.m_sReportCmd = "upload";
    // The upload's OK starts its report, so report lines count as answers.
    ASSERT_TRUE(m_prot.SendText(10, "upload prg 8"));
    Receive("OK\r\n");
    std::vector<BYTE> block(120, 1);
    ASSERT_TRUE(m_prot.SendUploadBlock(block.data(), 120));
    // Both lines arrive while the block is out and wait in the engine.
    Receive("REP CRC ERR\r\nSN 0000001: E001.1=1\r\n");
    m_wchn.m_lines.clear();
    // Each pump hands one waiting line on, so two pumps deliver both, each with its own flag: the
    // report line as an answer, the refused change as the unit's own line.
    m_prot.Pump();
    m_prot.Pump();
    EXPECT_EQ(m_wchn.m_lines,
              (std::vector<std::pair<std::string, int>>{{"REP CRC ERR", IProtWchn::eLineAnswer},
                                                        {"SN 0000001: E001.1=1", IProtWchn::eLineOther}}));
}

TEST_F(ProtTest, LineTheManagerDoesNotTakeLeavesTheCommandOpen)
{
    LinkUp();
    // The manager refuses a line holding OK as a word, so no code completes on it and the project
    // and serial stay as they were.
    m_zntr.m_sRefused = "#junk OK";
    for (int nCode : {2, 3, 5, 7, 8, 10, 30, 36})
    {
        ASSERT_TRUE(m_prot.SendText(nCode, "x"));
        m_zntr.m_done.clear();
        Receive("#junk OK\r\n");
        EXPECT_TRUE(m_zntr.m_done.empty()) << nCode;
        EXPECT_EQ(m_zntr.m_sUnitProject, "-") << nCode;
        EXPECT_TRUE(m_zntr.m_sUnitSerial.IsEmpty()) << nCode;
        Receive("OK\r\n");
        EXPECT_EQ(m_zntr.m_done, std::vector<int>{nCode});
        // Reset, so every code is checked from the same start.
        m_zntr.m_sUnitProject = "-";
        m_zntr.m_sUnitSerial.Empty();
    }
}

TEST_F(ProtTest, PongRaisesTheLinkAndLaterLinesCountAsPingAnswers)
{
    // A ping answered by ERROR: the line counts as the ping's answer but leaves the link down.
    ASSERT_TRUE(m_prot.SendCmd(0));
    Receive("ERROR\r\n");
    EXPECT_EQ(m_prot.GetLinkUp(), 0) << "any line answers a ping, only PONG raises the link";
    ASSERT_TRUE(m_prot.SendCmd(0));
    Receive("PONG\r\n");
    EXPECT_EQ(m_prot.GetLinkUp(), 1);
    // With the link down and nothing sent, an unsolicited PONG still raises it and reaches
    // monitoring with flag 2.
    m_prot.SetLinkUp(0);
    Receive("PONG\r\n"); // unsolicited, the ring idle
    EXPECT_EQ(m_prot.GetLinkUp(), 1);
    EXPECT_EQ(m_wchn.m_lines.back(), std::make_pair(std::string("PONG"), 2));
}

TEST_F(ProtTest, RestartBannerOnlyNearTheLineStart)
{
    struct
    {
        const char* line;
        bool bRestart;
    } cases[] = {
        {"Zentrale Version 5.0.27", false},          // no blank in front
        {"TVX-QM Zentrale Version 5.0.27", true},    // " ZENTRALE VERSION " at 6
        {"TVX4800 Zentrale Version 5.0.27", true},   // at 7
        {"TVX48000 Zentrale Version 5.0.27", false}, // at 8
        {" Controller Version 5.0.27", true},        {"QMT 480 Controller Version", true},
        {"QMT 4800 Controller Version", false},
    };
    // The banner words must follow a blank at index 7 or less, in any letter case. "TVX4800" is 7
    // characters long, so its blank is at 7 and counts, while "QMT 4800" puts the blank at 8. A
    // line that starts with the words has no blank in front of them.
    for (const auto& c : cases)
    {
        // The counters and the link are reset, so each case is judged on its own.
        m_zntr.m_nRestarts = 0;
        m_prot.SetLinkUp(0);
        m_prot.StoreLine(c.line);
        EXPECT_EQ(m_zntr.m_nRestarts, c.bRestart ? 1 : 0) << c.line;
        EXPECT_EQ(m_prot.GetLinkUp(), c.bRestart ? 1 : 0) << c.line;
    }
    // A banner clears the unit's project and the port A bit, and is reported to the app and the
    // user log.
    EXPECT_EQ(m_zntr.m_sUnitProject, "");
    EXPECT_EQ(m_prot.GetBusState().m_bPortA, 0);
    EXPECT_THAT(m_app.m_reports, ::testing::Contains("Neustart der Zentraleneinheit !"));
    EXPECT_THAT(UserLog(), HasSubstr("Neustart der Zentraleneinheit !!!"));
}

TEST_F(ProtTest, ProjectLineNamesTheUnitsProject)
{
    // The line must begin with "Project :". The name is stored upper-cased, the link is raised,
    // and the manager compares "Anlage" without its extension.
    m_prot.StoreLine("Project : anlage.mdb");
    EXPECT_EQ(m_prot.GetLinkUp(), 1);
    EXPECT_EQ(m_zntr.m_sUnitProject, "ANLAGE.MDB");
    EXPECT_THAT(m_zntr.m_compared, ElementsAre(std::make_pair(std::string("Anlage"), false)));
    m_prot.SetLinkUp(0);
    // Not at the line start, so neither the project nor the link changes.
    m_prot.StoreLine("my Project : other");
    EXPECT_EQ(m_zntr.m_sUnitProject, "ANLAGE.MDB");
    EXPECT_EQ(m_prot.GetLinkUp(), 0);
}

TEST_F(ProtTest, AnswersToProjectAndSerialQueries)
{
    LinkUp();
    // Codes 30 and 36 take the next line as the project or serial, upper-cased; code 9 answered
    // with bye closes the engine.
    m_prot.SetProtocol(CProt_DP::PROT_PC);
    ASSERT_EQ(m_prot.IsOpen(), 1);
    ASSERT_TRUE(m_prot.SendText(30, "parameter project"));
    Receive("Anlage.mdb\r\n");
    EXPECT_EQ(m_zntr.m_sUnitProject, "ANLAGE.MDB");
    ASSERT_EQ(m_zntr.m_compared.size(), 1u);
    ASSERT_TRUE(m_prot.SendText(36, "parameter serial"));
    Receive("sn 4711\r\n");
    EXPECT_EQ(m_zntr.m_sUnitSerial, "SN 4711");
    ASSERT_TRUE(m_prot.SendText(9, "quit"));
    Receive("bye\r\n");
    EXPECT_EQ(m_prot.IsOpen(), 0);
}

TEST_F(ProtTest, SynchronisationRequestIsReported)
{
    // With synchronisation enabled and requested, a PONG starts the data match, which is reported
    // to the app and the user log.
    m_app.m_bOptSynch = true;
    m_zntr.m_bSyncRequest = true;
    m_prot.StoreLine("PONG");
    EXPECT_THAT(m_app.m_reports, ElementsAre("Datenabgleich gestartet..."));
    EXPECT_THAT(UserLog(), HasSubstr("Datenabgleich gestartet..."));
}

TEST_F(ProtTest, ProtocolSwitchSetsTheLineAndThePingInterval)
{
    struct
    {
        int nProtocol;
        NPlat::EParity parity;
        int nPing;
    } cases[] = {{2, NPlat::EParity::Even, 1200}, {0, NPlat::EParity::None, 10}, {1, NPlat::EParity::None, 1200}};
    // Protocol 2 runs even parity, 0 and 1 none, all at 9600 baud with eight data bits. Each
    // switch sets its ping interval, drops the link and the 3964R state, and leaves the port open.
    for (const auto& c : cases)
    {
        m_prot.SetLinkUp(1);
        m_prot.Set3964State(4);
        EXPECT_EQ(m_prot.SetProtocol(c.nProtocol), c.nProtocol);
        EXPECT_EQ(m_port.GetParity(), c.parity);
        EXPECT_EQ(m_port.GetBaud(), 9600);
        EXPECT_EQ(m_port.GetDataBits(), 8);
        EXPECT_EQ(m_prot.GetPingInterval(), c.nPing);
        EXPECT_EQ(m_prot.GetLinkUp(), 0);
        EXPECT_EQ(m_prot.Get3964State(), -1);
        EXPECT_EQ(m_prot.IsOpen(), 1);
    }
    m_prot.SetLinkUp(1);
    m_prot.SetProtocol(1);
    EXPECT_EQ(m_prot.GetLinkUp(), 1) << "the same protocol again keeps the link";
    // An unknown protocol number is refused, and the current one is returned.
    EXPECT_EQ(m_prot.SetProtocol(7), 1);
}

TEST_F(ProtTest, ParityThePortCannotCarryIsLogged)
{
    // The fake port refuses the parity, and the engine logs the refusal.
    m_port.RefuseParity(true);
    m_prot.SetProtocol(2);
    EXPECT_THAT(CommLog(), HasSubstr("refused parity EVEN"));
}

TEST_F(ProtTest, ParseHexReadsUpToFourDigitsPerNumber)
{
    struct
    {
        const char* text;
        int nMax;
        std::vector<int> values;
    } cases[] = {
        {"0012 00FF", 10, {0x12, 0xFF}}, {"123456", 10, {0x1234, 0x6}}, {"  ab  Cd  ", 10, {0xAB, 0xCD}},
        {"12 34 56", 2, {0x12, 0x34}},   {"x1y2 z", 10, {0x12}},        {"", 10, {}},
        {"12345678", 1, {0x1234}},
    };
    // Each number takes at most four hex digits, so "123456" gives 0x1234 and 0x6. Blanks end a
    // number; other characters are skipped without ending it, so "x1y2 z" gives 0x12. nMax caps
    // how many numbers are stored.
    for (const auto& c : cases)
    {
        int values[10] = {};
        const int n = CProt_DP::ParseHex(c.text, values, c.nMax);
        EXPECT_EQ(std::vector<int>(values, values + n), c.values) << c.text;
    }
}

TEST_F(ProtTest, FindCmdWordLooksAtTheLineStart)
{
    struct
    {
        const char* text;
        int nResult;
    } cases[] = {{"ping", 1}, {"VERSION 2", 1}, {"Maintenance get 3", 1}, {"pin", -1}, {" ping", -1}, {"hello", -1}};
    // The command word must begin the text, in any case, and stand whole: "pin" and " ping" both
    // give -1.
    for (const auto& c : cases)
        EXPECT_EQ(CProt_DP::FindCmdWord(c.text), c.nResult) << c.text;
}

// --- MODBUS-RTU and 3964R on the line ---

namespace
{
// Each int becomes one char, so values from 0x80 up still land as that byte.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// The reply data followed by its block check character (exclusive or of all bytes).
std::string WithBcc(const std::string& data)
{
    // Starts at 0 and XORs in each byte: for 00 00 45 44 14 00 00 0A 10 03 that gives 0x0C, the
    // last byte the log shows below.
    char bcc = 0;
    for (char c : data)
        bcc = static_cast<char>(bcc ^ c);
    return data + bcc;
}
} // namespace

TEST_F(ProtTest, ModbusBytesGoOutAsGivenAndRepliesAreCollected)
{
    // A function 3 read of two registers from slave 1, with its CRC.
    const std::string request = Bytes({0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B});
    // Under the PC protocol raw bytes are only an upload's: a test window's telegram (or "manual
    // 1" as bytes) is refused.
    m_prot.SetLinkUp(1);
    const std::string manual = "manual 1\r\n";
    // Under the PC protocol, SendBlock refuses raw bytes whatever they hold: nothing is written
    // and nothing stays pending.
    EXPECT_FALSE(m_prot.SendBlock(reinterpret_cast<const BYTE*>(manual.data()), static_cast<int>(manual.size())));
    EXPECT_FALSE(m_prot.SendBlock(reinterpret_cast<const BYTE*>(request.data()), 8));
    EXPECT_THAT(Written(), IsEmpty());
    EXPECT_EQ(m_prot.GetBlockPending(), 0);
    EXPECT_THAT(CommLog(), HasSubstr("raw block refused under the PC protocol"));

    m_prot.SetProtocol(1);
    // Under MODBUS-RTU the upload path refuses instead, and SendBlock writes the bytes unchanged.
    EXPECT_FALSE(m_prot.SendUploadBlock(reinterpret_cast<const BYTE*>(request.data()), 8));
    EXPECT_THAT(Written(), IsEmpty());
    ASSERT_TRUE(m_prot.SendBlock(reinterpret_cast<const BYTE*>(request.data()), 8));
    EXPECT_THAT(Written(), ElementsAre(request));
    EXPECT_THAT(m_frame.m_texts.back(), HasSubstr("MODBUS: 8 bytes sended..."));
    EXPECT_EQ(m_frame.m_icons.back(), 195);

    const std::string reply = Bytes({0x01, 0x03, 0x04, 0x00, 0x0A, 0x0D, 0x0A, 0x5E, 0xA6});
    // Slave 1, function 3, byte count 4, two registers and the CRC: nine bytes, fed in two reads
    // and collected whole as one reply.
    Receive(reply.substr(0, 4));
    Receive(reply.substr(4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m_prot.GetLine()), m_prot.GetLineLen()), reply);
    EXPECT_EQ(m_prot.GetRecvIn(), 0) << "no lines in MODBUS-RTU";
}

TEST_F(ProtTest, RawRepliesNeverRunPastTheBuffer)
{
    // Three reads of 255 bytes overflow the buffer, which stops at LINE_BYTES while the log counts
    // what was dropped.
    m_prot.SetProtocol(1);
    for (int i = 0; i < 3; ++i)
        Receive(std::string(255, '\x55'));
    EXPECT_EQ(m_prot.GetLineLen(), CProt_DP::LINE_BYTES);
    EXPECT_THAT(CommLog(), HasSubstr("253 bytes dropped"));
}

TEST_F(ProtTest, Telegram3964RWaitsForDleThenGoesOut)
{
    m_prot.SetProtocol(2);
    // A fetch telegram as the test window frames it: data, DLE ETX, block check character.
    const std::string telegram = WithBcc(Bytes({0x00, 0x00, 0x45, 0x44, 0x14, 0x00, 0x00, 0x0A, 0x10, 0x03}));
    // The engine first sends STX alone and waits for the partner's DLE.
    ASSERT_TRUE(m_prot.Send3964R(reinterpret_cast<const BYTE*>(telegram.data()), 11, false));
    EXPECT_EQ(m_prot.Get3964State(), 0);
    EXPECT_THAT(Written(), ElementsAre(Bytes({0x02})));
    Receive(Bytes({0x41})); // not DLE: nothing happens
    EXPECT_THAT(Written(), ElementsAre(Bytes({0x02})));
    // A DLE moves the exchange to state 1, and the telegram follows unchanged.
    Receive(Bytes({0x10}));
    EXPECT_EQ(m_prot.Get3964State(), 1);
    EXPECT_THAT(Written(), ElementsAre(Bytes({0x02}), telegram));
    const std::string log = CommLog();
    EXPECT_THAT(log, HasSubstr("PC : 3964R send data block 11 bytes for -2 DW"));
    EXPECT_THAT(log, HasSubstr("PC : 3964R  STX"));
    EXPECT_THAT(log, HasSubstr("PC : 3964R  00 00 45 44 14 00 00 0A 10 03 0C"));
    m_prot.SetProtocol(0);
    // Back on the PC protocol, the call is refused.
    EXPECT_FALSE(m_prot.Send3964R(reinterpret_cast<const BYTE*>(telegram.data()), 11, false)) << "3964R only";
}

// The partner refuses the STX, or the telegram, with NAK: the exchange ends in state 9 and the
// telegram does not go out after it.
TEST_F(ProtTest, Nak3964REndsTheExchange)
{
    m_prot.SetProtocol(2);
    const std::string telegram = WithBcc(Bytes({0xFF, 0x00, 0x45, 0x44, 0x10, 0x03}));
    // The partner answers the STX with NAK.
    ASSERT_TRUE(m_prot.Send3964R(reinterpret_cast<const BYTE*>(telegram.data()), 7, true));
    Receive(Bytes({0x15}));
    EXPECT_EQ(m_prot.Get3964State(), 9);
    Receive(Bytes({0x10})); // a DLE after it takes nothing out
    EXPECT_THAT(Written(), ElementsAre(Bytes({0x02})));
    // The telegram went out, and its acknowledgement is a NAK.
    ASSERT_TRUE(m_prot.Send3964R(reinterpret_cast<const BYTE*>(telegram.data()), 7, true));
    Receive(Bytes({0x10}));
    ASSERT_EQ(m_prot.Get3964State(), 1);
    Receive(Bytes({0x15}));
    EXPECT_EQ(m_prot.Get3964State(), 9);
    EXPECT_THAT(Written(), ElementsAre(Bytes({0x02}), Bytes({0x02}), telegram));
    EXPECT_THAT(CommLog(), HasSubstr("PC : 3964R  NAK"));
}

// A unit that restarts while the line runs MODBUS-RTU or 3964R prints its banner in the PC
// protocol: the engine sees it among the raw bytes (also over two reads, after a telegram's
// bytes), the manager hears of the restart, and the line stays the test window's.
TEST_F(ProtTest, RestartBannerAmongRawBytesIsSeen)
{
    for (int nProtocol : {1, 2})
    {
        SCOPED_TRACE(nProtocol);
        m_prot.SetProtocol(0);
        m_prot.SetProtocol(nProtocol);
        const unsigned nRestarts = m_prot.GetRestarts();
        const int nManager = m_zntr.m_nRestarts;
        // The banner is split over two reads behind a few raw bytes, and nothing counts until the
        // line end arrives.
        Receive(Bytes({0x07, 0x03, 0x02, 0x00}) + "QMT/S ZENTRA");
        EXPECT_EQ(m_prot.GetRestarts(), nRestarts);
        Receive("LE VERSION 5.0.39\r\n");
        EXPECT_EQ(m_prot.GetRestarts(), nRestarts + 1);
        EXPECT_EQ(m_zntr.m_nRestarts, nManager + 1);
        EXPECT_EQ(m_prot.GetLinkUp(), 0) << "the engine does not speak the PC protocol now";
        EXPECT_EQ(m_prot.GetProtocol(), nProtocol);
        // Text in which the words stand too far in is no banner.
        Receive("REGISTER ZENTRALE VERSION 5\r\n");
        // "REGISTER" is eight characters, so its blank falls at index 8, too far in.
        EXPECT_EQ(m_prot.GetRestarts(), nRestarts + 1);
    }
    EXPECT_THAT(UserLog(), HasSubstr("Neustart der Zentraleneinheit !!!"));
    EXPECT_THAT(CommLog(), HasSubstr("QMT: restart banner in MODBUS: QMT/S ZENTRALE VERSION 5.0.39"));
}

// After the telegram the partner sends DLE STX, and the engine answers with a DLE. It collects the
// data, where 10 10 stands for one 10, up to DLE ETX and the check character. Only a matching
// check character earns a second DLE and state 7; otherwise the exchange ends in state 8 with one
// DLE. In the wrong case 41 ^ 10 ^ 03 = 0x52 is due but 00 arrives.
TEST_F(ProtTest, Reply3964RIsAcknowledgedWithItsCheckCharacter)
{
    struct
    {
        const char* name;
        std::vector<std::string> reads; // after the telegram went out (state 1)
        int nState;
        std::string acks;      // DLEs written by the engine
        std::string collected; // m_szLine afterwards
    } cases[] = {
        // DLE and STX in one read: DLE at once; data 10 10 is one data byte, 03 after it is data.
        {"DleStxTogether",
         {Bytes({0x10, 0x02}), WithBcc(Bytes({0x00, 0x10, 0x10, 0x03, 0x10, 0x03}))},
         7,
         Bytes({0x10, 0x10}),
         WithBcc(Bytes({0x00, 0x10, 0x10, 0x03, 0x10, 0x03}))},
        {"DleThenStxInPieces",
         {Bytes({0x10}), Bytes({0x02}), Bytes({0x41, 0x42, 0x10}), WithBcc(Bytes({0x41, 0x42, 0x10, 0x03})).substr(3)},
         7,
         Bytes({0x10, 0x10}),
         WithBcc(Bytes({0x41, 0x42, 0x10, 0x03}))},
        {"WrongCheckCharacter",
         {Bytes({0x10, 0x02}), Bytes({0x41, 0x10, 0x03, 0x00})},
         8,
         Bytes({0x10}),
         Bytes({0x41, 0x10, 0x03, 0x00})},
    };
    for (const auto& c : cases)
    {
        m_prot.SetProtocol(0);
        m_prot.SetProtocol(2);
        const std::string telegram = WithBcc(Bytes({0xFF, 0x00, 0x45, 0x44, 0x10, 0x03}));
        ASSERT_TRUE(m_prot.Send3964R(reinterpret_cast<const BYTE*>(telegram.data()), 7, true));
        Receive(Bytes({0x10}));
        ASSERT_EQ(m_prot.Get3964State(), 1) << c.name;
        // Only the DLEs sent during the reply are counted, not the STX and telegram before it.
        m_port.ClearWrites();
        for (const std::string& r : c.reads)
            Receive(r);
        EXPECT_EQ(m_prot.Get3964State(), c.nState) << c.name;
        EXPECT_EQ(m_port.Written(), c.acks) << c.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(m_prot.GetLine()), m_prot.GetLineLen()), c.collected)
            << c.name;
    }
    EXPECT_THAT(CommLog(), HasSubstr("PC : 3964R  DLE auf STX"));
    EXPECT_THAT(CommLog(), HasSubstr("PC : 3964R  DLE ende senden"));
    EXPECT_THAT(CommLog(), HasSubstr("QMT: 3964R  41 42 10"));
}

TEST_F(ProtTest, RawBytesAreNoLineAfterTheSwitchBack)
{
    for (int nProtocol : {1, 2})
    {
        m_prot.SetProtocol(nProtocol);
        // These bytes stay behind in the engine when the protocol switches back.
        Receive(Bytes({0x02, 0x41, 0x10, 0x03, 0x52})); // a reply nobody took
        m_prot.SetProtocol(0);
        m_zntr.m_parsed.clear();
        // Once ANSWER_SECONDS + 1 have passed, none of those raw bytes may stand in front of the
        // next line, so the PONG is parsed alone.
        PumpAfter(CProt_DP::ANSWER_SECONDS + 1);
        Receive("PONG\r\n");
        EXPECT_THAT(m_zntr.m_parsed, ElementsAre("PONG")) << nProtocol;
    }
}

TEST_F(ProtTest, DisconnectOfTheTestProtocolsEndsAtOnce)
{
    for (int nProtocol : {1, 2})
    {
        m_prot.SetProtocol(nProtocol);
        m_prot.SetLinkUp(1);
        // In the test protocols, Disconnect ends at once and returns 0, closing the engine and
        // clearing the 3964R state.
        EXPECT_EQ(m_prot.Disconnect(false), 0);
        EXPECT_EQ(m_prot.IsOpen(), 0);
        EXPECT_EQ(m_prot.Get3964State(), -1);
    }
    // A 3964R telegram waiting for DLE is dropped.
    m_prot.SetProtocol(2);
    const BYTE t[] = {0x00, 0x10, 0x03, 0x13};
    m_prot.Send3964R(t, 4, false);
    m_prot.Disconnect(false);
    // The writes are cleared after the disconnect, so a late DLE must write nothing: the waiting
    // telegram is gone.
    m_port.ClearWrites();
    Receive(Bytes({0x10}));
    EXPECT_TRUE(Written().empty());
}

TEST(ProtBusState, AnAssignedCopyIsTheSameAsAConstructedOne)
{
    // Copy construction and assignment must carry the same fields.
    CProt_DP::CBusState state;
    state.m_bStatBit2 = 1;
    state.m_bStatBit1 = 1;
    state.m_nModules = 12;
    state.m_byStat[2] = 0x25;
    const CProt_DP::CBusState constructed(state);
    CProt_DP::CBusState assigned;
    assigned = state;
    for (const CProt_DP::CBusState* p : {&constructed, static_cast<const CProt_DP::CBusState*>(&assigned)})
    {
        EXPECT_EQ(p->m_bStatBit2, 1);
        EXPECT_EQ(p->m_bStatBit1, 1);
        EXPECT_EQ(p->m_nModules, 12);
        EXPECT_EQ(p->m_byStat[2], 0x25);
    }
    // Assigning a fresh record starts it anew, status bit 2 included.
    assigned = CProt_DP::CBusState{};
    EXPECT_EQ(assigned.m_bStatBit2, 0);
    // A fresh record has m_nStat67 at 1.
    EXPECT_EQ(assigned.m_nStat67, 1);
}
