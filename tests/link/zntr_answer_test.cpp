// Which line answers which request: numbered answers, the answer to "maintenance get", the
// commands that any line would complete, the version and the unit's project name.
#include "tests/link/zntr_fixture.h"
#include "tests/support/zntr/sim_zntr.h"

#include <gmock/gmock.h>

#include <functional>

using NTest::CSimZntr;
using NTest::ZntrTest;
using ::testing::ElementsAre;

namespace
{
// Builds the request-number prefix that numbered answers carry, e.g. Num(7) gives "[7]".
std::string Num(int n)
{
    return "[" + std::to_string(n) + "]";
}
} // namespace

TEST_F(ZntrTest, MaintenanceValueArrivesInItsSlot)
{
    LinkUp();
    // The returned request number is the slot that the group-3 answer must name to be taken.
    const int n = m_zntr.ReadMaintenance(3, false);
    int nValue = -1;
    BOOL bFlag = FALSE;
    // Until an answer names slot n, the result stays pending and nValue and bFlag are not checked.
    EXPECT_EQ(m_zntr.GetMaintGetResult(n, 3, nValue, bFlag), CZntrMngr::eReqPending);
    Answer(Num(n) + " MAINTENANCE 4 = 1");
    // Neither line completes group 3: the first names group 4, and the second carries a value that
    // is not a digit.
    Answer(Num(n) + " MAINTENANCE 3 = X");
    EXPECT_EQ(m_zntr.GetMaintGetResult(n, 3, nValue, bFlag), CZntrMngr::eReqPending)
        << "another group, a damaged value";
    Answer(Num(n) + " MAINTENANCE 3 = 1");
    // Only a well-formed group-3 answer completes the slot, giving value 1 and the flag set.
    EXPECT_EQ(m_zntr.GetMaintGetResult(n, 3, nValue, bFlag), CZntrMngr::eReqOk);
    EXPECT_EQ(nValue, 1);
    EXPECT_TRUE(bFlag);
    // The slot now holds group 3's answer, so asking it for group 4 gives eReqOther rather than
    // pending.
    EXPECT_EQ(m_zntr.GetMaintGetResult(n, 4, nValue, bFlag), CZntrMngr::eReqOther);
    EXPECT_EQ(m_zntr.GetMaintGetResult(n, 21, nValue, bFlag), CZntrMngr::eReqBadArg);

    const int n2 = m_zntr.ReadMaintenance(5, false);
    // The number and the words may touch, and '=' may have no spaces around it; the value 0 leaves
    // the flag false.
    Answer(Num(n2) + "MAINTENANCE 5=0");
    EXPECT_EQ(m_zntr.GetMaintGetResult(n2, 5, nValue, bFlag), CZntrMngr::eReqOk);
    EXPECT_EQ(nValue, 0);
    EXPECT_FALSE(bFlag);
    const int n3 = m_zntr.ReadMaintenance(6, false);
    // An unnumbered ERROR fails the request that is waiting, here n3.
    Answer("ERROR");
    EXPECT_EQ(m_zntr.GetMaintGetResult(n3, 6, nValue, bFlag), CZntrMngr::eReqFailed);
}

TEST_F(ZntrTest, AnswerWithoutNumberGoesToTheRequestBeingAnswered)
{
    LinkUp();
    // Both marks are queued, but the port shows only the first line written; the second waits
    // behind it.
    const int nFirst = m_zntr.Owed().Mark(eWrtnHolderRun, 3);
    const int nSecond = m_zntr.Owed().Mark(eWrtnHolderRun, 4);
    ASSERT_THAT(m_port.Writes(), ElementsAre(Num(nFirst) + " maintenance 3 1\r\n"));
    // An unnumbered OK goes to the line in progress (nFirst), which also lets nSecond go out next.
    Answer("OK");
    EXPECT_EQ(m_zntr.GetMaintResult(nFirst, 3), CZntrMngr::eReqOk);
    EXPECT_EQ(m_zntr.GetMaintResult(nSecond, 4), CZntrMngr::eReqPending) << "not the slot taken last";
    Answer("ERROR");
    EXPECT_EQ(m_zntr.GetMaintResult(nSecond, 4), CZntrMngr::eReqFailed);
    Answer("OK");
    // Once a slot has its answer, a later unnumbered line finds no request to complete and leaves
    // that answer unchanged.
    EXPECT_EQ(m_zntr.GetMaintResult(nSecond, 4), CZntrMngr::eReqFailed) << "a stray line changes no answer";
}

TEST_F(ZntrTest, UnsolicitedLinesCompleteNoRequest)
{
    // Only byte 1 is set, so StatusLine has some content to build from.
    std::array<std::uint8_t, 16> status{};
    status[1] = 1;
    LinkUp();
    const int n = m_zntr.Owed().Mark(eWrtnHolderRun, 3);
    // Each line is either one the unit sends unasked or an answer with another number, such as
    // "[77] OK"; none may finish request n or move the protocol out of MODE_WAIT.
    for (const std::string& line :
         {CSimZntr::ModuleLine(12, 4711, "KABO"), CSimZntr::ScanLine(12, 4711, "KABO"), CSimZntr::StatusLine(status),
          std::string("[2]00112233445566778899AABBCCDDEEFF"), CSimZntr::ChangeLine(4711, 'E', 12, 1, 1),
          std::string("PONG"), std::string("[77] OK"), std::string("ping"), std::string("PROJECT : ANLAGE.MDB")})
    {
        Answer(line);
        ASSERT_EQ(m_zntr.GetMaintResult(n, 3), CZntrMngr::eReqPending) << line;
        ASSERT_EQ(m_prot.GetMode(), CProt_DP::MODE_WAIT) << line << " completed the command";
    }
    // Only the answer that carries n completes the request and returns the protocol to MODE_LINE.
    Answer(Num(n) + " OK");
    EXPECT_EQ(m_zntr.GetMaintResult(n, 3), CZntrMngr::eReqOk);
    EXPECT_EQ(m_prot.GetMode(), CProt_DP::MODE_LINE);
}

// The switches and settings the unit may confirm in words instead of "OK": each line is complete
// on the words that name it, and still waits on the lines the unit prints of its own accord.
TEST_F(ZntrTest, SettingsConfirmedInWordsCompleteTheirLine)
{
    using FSend = std::function<void()>;
    // Each case builds its sender once, so every send writes exactly one line.
    const FSend ext = [&] { m_zntr.Owed().CloseExternal(1); };
    // The line text is captured by pointer, so each lambda sends the literal given in its case.
    const auto text = [&](const char* pszLine) { return FSend([this, pszLine] { m_prot.SendText(10, pszLine); }); };
    const struct
    {
        FSend send;
        std::string answer;
        // True when the answer's words alone complete the line; false when the line must still
        // wait for an OK.
        bool bTaken;
    } cases[] = {
        {ext, "external access enabled", true},
        {[&] { m_zntr.Owed().SetExternalTimeout(30); }, "EXTERNAL TIMEOUT 30 S", true},
        {[&] { m_zntr.Owed().SendAgain(CWrtnOwed::eExternal); }, "external flags cleared", true},
        {[&] { m_zntr.EndInbt(false); }, "External access cleared", true},
        {[&] { m_prot.SendCmd(7); }, "external access enabled", true},
        {ext, "external access disabled", true}, // refused
        {text("simulation 1"), "simulation on", true},
        {text("manual 1"), "Manual mode on", true},
        {text("loglevel 5"), "LOGLEVEL = 5", true},
        {text("synch start"), "Synchronisation started", true},
        {text("parameter hostname TVX1"), "hostname: TVX1", true},
        {text("ipconfig setip 192.168.0.30"), "IP address 192.168.0.30", true},
        {text("clock rtc 01.02.2024"), "RTC date set", true},
        {text("clock rtc 01.02.2024"), "Datum: 1.2.2024", true},
        {text("clock rtc 12:00:00"), "12:00:01", true},
        {text("parameter project ANLAGE.MDB"), "PROJECT : ANLAGE.MDB", true},
        // The unit's own lines.
        {ext, "BUS MODULE 12 SEARCHING", false},
        {ext, "I/O INFORMATION", false},
        {ext, CSimZntr::ChangeLine(4711, 'E', 12, 1, 1), false},
        {ext, "POWER SUPPLY 12 SN 0000112 BROKEN", false},
        {text("manual 1"), "I/O INFORMATION", false},
        {text("simulation 1"), CSimZntr::ChangeLine(4711, 'A', 12, 2, 0), false},
        {text("pause 12"), "BUS MODULE 12 SEARCHING", false},
        {text("clock rtc 01.02.2024"), "12:00:01 BUS MODULE 12 SEARCHING", false},
        {text("parameter project ANLAGE.MDB"), "PROJECT : HALLE.MDB", false},
        // A login and a numbered request are only acknowledged.
        {[&] { m_zntr.ChkConnect(); }, "login supervisor", false},
        {[&] { m_zntr.Owed().Mark(eWrtnHolderRun, 3); }, "MAINTENANCE 3 = 1", false},
    };
    LinkUp();
    for (const auto& c : cases)
    {
        m_port.ClearWrites();
        c.send();
        ASSERT_EQ(m_port.Writes().size(), 1u);
        // The last two characters are dropped (the "\r\n"), so "loglevel 5\r\n" is reported as
        // "loglevel 5".
        const std::string line = m_port.Writes()[0].substr(0, m_port.Writes()[0].size() - 2);
        Answer(c.answer);
        EXPECT_EQ(m_prot.GetMode() == CProt_DP::MODE_LINE, c.bTaken) << line << " <- " << c.answer;
        // A line that kept waiting is closed with OK, so the next case starts with the protocol in
        // line mode.
        if (m_prot.GetMode() != CProt_DP::MODE_LINE)
            Answer("OK");
        ASSERT_EQ(m_prot.GetMode(), CProt_DP::MODE_LINE) << line;
        // A second write would show that the line was sent again instead of being answered.
        EXPECT_EQ(m_port.Writes().size(), 1u) << line << " went out again";
    }
}

TEST_F(ZntrTest, JunkBeforeTheAnswerBecomesNoUserAndShiftsNoAnswer)
{
    LinkUp();
    ASSERT_TRUE(m_prot.SendCmd(3)); // whoami
    // This line queues behind whoami and stays unwritten until whoami is answered.
    ASSERT_TRUE(m_prot.SendText(10, "pause 10"));
    Receive(std::string("\x01\x7F#\xFE\r\n", 6));
    Answer(CSimZntr::ChangeLine(4711, 'E', 12, 1, 1));
    // Neither the junk bytes nor the change line count as whoami's answer, so the user stays
    // empty.
    EXPECT_TRUE(m_zntr.GetWhoami().IsEmpty());
    EXPECT_EQ(m_port.Writes().size(), 1u) << "whoami is still waiting for its answer";
    Answer("supervisor");
    EXPECT_EQ(m_zntr.GetWhoami(), "supervisor");
    // Answering whoami releases the queued "pause 10" as the second write.
    ASSERT_EQ(m_port.Writes().size(), 2u);
    EXPECT_EQ(m_port.Writes()[1], "pause 10\r\n");
    Answer("OK");
    EXPECT_EQ(m_prot.GetMode(), CProt_DP::MODE_LINE);
}

TEST_F(ZntrTest, SignatureIsTakenOnlyFromItsAnswer)
{
    struct
    {
        std::vector<std::string> lines;
        const char* signature;
    } cases[] = {
        {{"0101241200"}, "0101241200"},
        {{CSimZntr::ModuleLine(3, 4711, "KABO"), "0202241200"}, "0202241200"},
        {{"[STAT1]000100010000000000000000000000001234", "0303241200"}, "0303241200"},
        {{"QMT/S ZENTRALE VERSION 5.0.27", "0404241200"}, "0404241200"},
        {{std::string("0505\x01\x02\x03\x04", 8), "0505241200"}, "0505241200"},
        {{"ERROR"}, "0505241200"},
        {{"sig"}, "0505241200"},
    };
    LinkUp();
    for (const auto& c : cases)
    {
        // Clearing the bits first lets the check below show that this signature request set bit 4
        // again.
        m_zntr.SetAnswerBits(0);
        m_zntr.ReadSignature();
        // Only the last line of a case is the answer; the lines before it are unit output that
        // must not be taken as a signature.
        for (const std::string& line : c.lines)
            Answer(line);
        // The ERROR and "sig" cases keep the previous signature, and a line with control bytes is
        // never stored.
        EXPECT_EQ(m_zntr.GetSignature(), c.signature) << c.lines.back();
        EXPECT_EQ(m_zntr.GetAnswerBits(), 4) << c.lines.back();
        EXPECT_EQ(m_prot.GetMode(), CProt_DP::MODE_LINE) << c.lines.back();
    }
}

TEST_F(ZntrTest, ProjectNameAndSerialAreTakenOnlyFromTheirAnswers)
{
    LinkUp();
    // Presetting "X" makes any stray line that was taken as the project name visible.
    m_zntr.SetUnitProject("X");
    m_prot.SendText(36, "parameter serial");
    // A change report that arrives before the serial must not be taken as the serial.
    Answer(CSimZntr::ChangeLine(4711, 'A', 2, 1, 0));
    Answer("4711");
    EXPECT_EQ(m_zntr.GetUnitSerial(), "4711");
    m_prot.SendText(30, "parameter project");
    Answer(CSimZntr::ModuleLine(3, 4711, "KABO"));
    EXPECT_EQ(m_zntr.GetUnitProject(), "X");
    // A byte from code page 1252; the name is kept upper-cased as the previous unit project.
    Answer("L\xFC"
           "ftung.mdb"); // code page 1252
    EXPECT_EQ(m_zntr.GetPrevUnitProject(), "LÜFTUNG.MDB");
}

TEST_F(ZntrTest, VersionSwitchesTheFeatureFlags)
{
    struct
    {
        int nVersion;
        const char* flags; // Pc Bacnet Dispq Verify Sync FastBlock StatusReg BacnetList MaintGroups Upblock
    } cases[] = {
        {40100, "0000000000"}, {40101, "1000000000"}, {50025, "1111100000"},
        {50032, "1111111110"}, {50039, "1111111111"}, {40101, "1000000010"},
    };
    for (const auto& c : cases)
    {
        m_zntr.SetFwVersion(c.nVersion);
        // The sync request is raised before the command completes, so the check below shows that
        // OnCmdDone clears it.
        m_zntr.SetSyncRequest(1);
        m_zntr.OnCmdDone(1);
        std::string flags;
        for (int f : {m_zntr.GetFwPc(), m_zntr.GetFwBacnet(), m_zntr.GetFwDispq(), m_zntr.GetFwVerify(),
                      m_zntr.GetFwSync(), m_zntr.GetFwFastBlock(), m_zntr.GetFwStatusReg(), m_zntr.GetFwBacnetList(),
                      m_zntr.GetFwMaintGroups(), m_zntr.GetFwUpblock()})
            flags += f ? '1' : '0';
        // The last case repeats 40101 but expects the maintenance-groups flag to stay set, since
        // the 50039 case before it had set it; the other flags follow the version.
        EXPECT_EQ(flags, c.flags) << c.nVersion;
        EXPECT_EQ(m_zntr.GetSyncRequest(), 0);
        EXPECT_EQ(m_zntr.GetConnected(), 1);
    }
    // The text comes from the last version set: 40101 is 4*10000 + 1*100 + 1, giving "4.1.1".
    EXPECT_EQ(m_zntr.GetFwVersionText(), "4.1.1");
    EXPECT_EQ(m_zntr.GetAnswerBits(), 2);
}

TEST_F(ZntrTest, VersionAnswerThroughTheEngine)
{
    LinkUp();
    ASSERT_TRUE(m_zntr.AskFwVersion());
    Answer("5.0.27 (QMT/S)");
    // "5.0.27" is packed as 5*10000 + 0*100 + 27 = 50027, which turns on the status-register and
    // fast-block flags.
    EXPECT_EQ(m_zntr.GetFwVersion(), 50027);
    EXPECT_EQ(m_zntr.HasFwStatusReg(), true);
    EXPECT_EQ(m_zntr.HasFwFastBlock(), true);
    EXPECT_EQ(m_zntr.GetPollCountdown(), 20);
}

TEST_F(ZntrTest, RestartOfTheUnit)
{
    for (BOOL bSynch : {FALSE, TRUE})
    {
        m_prop.m_opt.m_bSynch = bSynch;
        m_zntr.SetSyncState(0);
        m_zntr.SetInfoStep(3);
        m_zntr.SetCmd(CZntrMngr::eCmdClear);
        LinkUp();
        // The unit's start banner restarts the session: sync is requested again, the info step
        // goes back to 0, and the clear command becomes the monitoring-on command.
        Answer("QMT/S ZENTRALE VERSION 5.0.27");
        EXPECT_EQ(m_zntr.GetSyncRequest(), 1);
        EXPECT_EQ(m_zntr.GetInfoStep(), 0);
        EXPECT_EQ(m_zntr.GetSyncState(), bSynch ? 1 : 0);
        EXPECT_EQ(m_zntr.GetCmd(), CZntrMngr::eCmdWchnOn) << "a factory reset has ended";
    }
}

TEST_F(ZntrTest, ProjectNameComparison)
{
    struct
    {
        const char* unit;
        bool bFwSync;
        const char* prev;
        int nEqual;
        int nUnknown;
        std::vector<std::string> written;
    } cases[] = {
        {"UNKNOWN", true, "UNKNOWN", 0, 1, {"parameter project ANLAGE.MDB\r\n"}},
        {"anlage.mdb", false, "ANLAGE.MDB", 1, 0, {}},
        {"Halle 2.mdb", false, "HALLE 2.MDB", 0, 0, {}},
    };
    LinkUp();
    for (const auto& c : cases)
    {
        m_port.ClearWrites();
        m_zntr.SetFwSync(c.bFwSync);
        m_zntr.SetUnitProject(c.unit);
        // The project name is upper-cased with ".MDB" appended, and the unit's old name moves to
        // the previous name, upper-cased.
        m_zntr.SetProjectName("Anlage", true);
        EXPECT_EQ(m_zntr.GetPrevUnitProject(), c.prev);
        EXPECT_EQ(m_zntr.GetUnitProject(), "ANLAGE.MDB");
        // The comparison ignores case, so "anlage.mdb" matches, while "Halle 2.mdb" does not.
        EXPECT_EQ(m_zntr.GetNamesEqual(), c.nEqual) << c.unit;
        EXPECT_EQ(m_zntr.GetUnitUnknown(), c.nUnknown) << c.unit;
        // Only the unknown unit with sync support gets the project name written to it.
        EXPECT_EQ(m_port.Writes(), c.written) << c.unit;
        // The write is answered so that the next case starts with no line outstanding.
        if (!c.written.empty())
            Answer("OK");
    }
    // The listener sees the one written command without its line ending.
    ASSERT_EQ(m_listener.m_seen.size(), 1u);
    EXPECT_EQ(m_listener.m_seen[0].text, "parameter project ANLAGE.MDB");
}

// Module words are as old as the request they answer: an input or output the unit reported
// changed after the request went out keeps the reported value, however late the answer comes;
// what it reported before the request takes the answer's value.
TEST_F(ZntrTest, ALateAnswerDoesNotUndoALaterChangeReport)
{
    LinkUp();
    // This input-1 report comes before the request, so the answer's value replaces it.
    Answer(CSimZntr::ChangeLine(11, 'E', 11, 1, 1));
    const int n = m_zntr.ReadMldrIo(11, false);
    Answer(CSimZntr::ChangeLine(11, 'E', 11, 2, 1));
    Answer(CSimZntr::ChangeLine(11, 'A', 11, 2, 1));
    // The answer gives inputs 0 and outputs 1. Input 1 takes the answer's 0 and input 2 keeps its
    // later report, making inputs 0x2; output 1 takes the answer and output 2 keeps its report,
    // making outputs 0x3.
    Answer(CSimZntr::IoAnswer(0x0, 0x1, n));
    DWORD nInputs = 0;
    DWORD nOutputs = 0;
    ASSERT_EQ(m_zntr.GetMldrIoResult(n, 11, nInputs, nOutputs), CZntrMngr::eReqOk);
    EXPECT_EQ(nInputs, 0x2u) << "input 1 as answered, input 2 as reported after the request";
    EXPECT_EQ(nOutputs, 0x3u) << "output 1 as answered, output 2 as reported after the request";
    // The next answer is newer than every report: its words are taken whole.
    const int n2 = m_zntr.ReadMldrIo(11, false);
    Answer(CSimZntr::IoAnswer(0x1, 0x0, n2));
    ASSERT_EQ(m_zntr.GetMldrIoResult(n2, 11, nInputs, nOutputs), CZntrMngr::eReqOk);
    EXPECT_EQ(nInputs, 0x1u);
    EXPECT_EQ(nOutputs, 0x0u);
}

// A refusal answers its line: a login the unit refuses is known as refused at once, not as a
// missed deadline that takes the link down; the next line is answered as done.
TEST_F(ZntrTest, ARefusalAnswersItsLine)
{
    LinkUp();
    for (const char* pszRefusal : {"ERROR", "wrong command"})
    {
        SCOPED_TRACE(pszRefusal);
        m_zntr.ChkConnect();
        // The ticket lets the login's own answer state be read after later lines have been queued.
        const CProt_DP::CLineTicket login = m_prot.LastQueued();
        EXPECT_EQ(m_prot.GetAnswer(login), CProt_DP::LINE_PENDING);
        Answer(pszRefusal);
        // The refusal settles the login at once, without waiting for its deadline.
        EXPECT_EQ(m_prot.GetAnswer(login), CProt_DP::LINE_REFUSED);
        m_zntr.Owed().Mark(eWrtnHolderRun, 3);
        const CProt_DP::CLineTicket next = m_prot.LastQueued();
        Answer("OK");
        EXPECT_EQ(m_prot.GetAnswer(next), CProt_DP::LINE_ANSWERED);
    }
    // No refusal counts as a line fault, and the link stays up.
    EXPECT_EQ(m_prot.GetLineFaults(), 0u);
    EXPECT_EQ(m_prot.GetLinkUp(), 1);
}
