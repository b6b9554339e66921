// The central-unit manager's command lines, request slots and getters, and its module slots.
#include "link/wrtn_hooks.h"
#include "tests/link/zntr_fixture.h"

#include <gmock/gmock.h>

#include <ostream>
#include <type_traits>

using NTest::ZntrTest;
using ::testing::ElementsAre;

namespace
{
// One parameterised case: a command run on the manager, the text lines it must write in order, and
// the request code the engine's last queued line must carry.
struct CLineCase
{
    const char* name;
    // Runs inside Exchange after the link is up and the last request slot is set to 6, so a
    // numbered line goes out as [7].
    std::function<void(CZntrMngr&)> command;
    std::vector<std::string> lines; // as written, CR LF included
    int nCode;                      // engine request code of the last line
};

// Lets gtest print a failing case by its name instead of its raw bytes; the name generator at the
// instantiation uses the same name.
void PrintTo(const CLineCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZntrLines : public ZntrTest, public ::testing::WithParamInterface<CLineCase>
{
};

// Builds an owed record held by eWrtnHolderRun; nNr defaults to 0 for records that need no point
// number, such as the marking and login cases.
CWrtnOwed RunOwed(int nWhat, int nBus, int nNr = 0)
{
    CWrtnOwed o;
    o.nWhat = nWhat;
    o.nHolder = eWrtnHolderRun;
    o.nBus = nBus;
    o.nNr = nNr;
    return o;
}

// A point switched through the owner, as every part of the program switches one.
int Switch(CZntrMngr& z, int nWhat, int nBus, int nNr, int nValue)
{
    // Returns what the owner's Switch returns; the slot tests below read the request slot through
    // GetLastReqSlot rather than this value.
    return z.Owed().Switch(RunOwed(nWhat, nBus, nNr), nValue);
}

// The request slot taken by a case is 7.
std::vector<CLineCase> LineCases()
{
    // Setting the connected flag makes the 3964r and MODBUS parameter commands write the
    // supervisor login first; Exchange answers it with OK before the parameter line goes out.
    const auto connected = [](CZntrMngr& z) { z.SetConnected(1); };
    return {
        {"Loglevel",
         [](CZntrMngr& z) { z.Owed().Hold(CWrtnOwed::Mode(CWrtnOwed::eLoglevel, eWrtnHolderTrf, 3)); },
         {"loglevel 3\r\n"},
         10},
        {"ProtocolPcWithNewFirmware",
         [](CZntrMngr& z) {
             // With the PC firmware flag set, protocol 1 writes "protocol pc"; the next case sends
             // the same protocol without the flag and gets "protocol dp".
             z.SetFwPc(1);
             z.SendProtocol(1, false);
         },
         {"protocol pc\r\n"},
         10},
        {"ProtocolPcWithOldFirmware", [](CZntrMngr& z) { z.SendProtocol(1, false); }, {"protocol dp\r\n"}, 10},
        {"Protocol3964r", [](CZntrMngr& z) { z.SendProtocol(2, false); }, {"protocol 3964r\r\n"}, 10},
        {"ProtocolModbus", [](CZntrMngr& z) { z.SendProtocol(3, false); }, {"protocol modbus\r\n"}, 10},
        {"ProtocolNone", [](CZntrMngr& z) { z.SendProtocol(0, false); }, {"protocol dp\r\n"}, 10},
        {"Para3964rAfterLogin",
         [&](CZntrMngr& z) {
             connected(z);
             z.Send3964rPara(10, 11, 12, false);
         },
         {"login supervisor dp\r\n", "3964r 10 11 12\r\n"},
         10},
        {"ModbusParaCarriesTheRegisterOffset",
         [&](CZntrMngr& z) {
             connected(z);
             z.SendModbusPara(5, 100, false);
         },
         {"login supervisor dp\r\n", "modbus 5 100\r\n"},
         10},
        {"Clear", [](CZntrMngr& z) { z.SendClear(); }, {"clear\r\n"}, 10},
        {"ReadIo", [](CZntrMngr& z) { z.ReadIo(12, false); }, {"[7] io 12\r\n"}, 10},
        {"MaintenanceMark", [](CZntrMngr& z) { z.Owed().Mark(eWrtnHolderRun, 5); }, {"[7] maintenance 5 1\r\n"}, 10},
        {"MaintenanceMarkingPutBack",
         [](CZntrMngr& z) {
             // Putting back a marking of group 5 and paying writes the maintenance line with 0,
             // where Mark writes it with 1.
             z.Owed().PutBack(RunOwed(CWrtnOwed::eMarking, 5));
             z.Owed().Pay();
         },
         {"[7] maintenance 5 0\r\n"},
         10},
        {"MaintenanceGet", [](CZntrMngr& z) { z.ReadMaintenance(3, false); }, {"[7] maintenance get 3\r\n"}, 10},
        {"MaintenanceClear", [](CZntrMngr& z) { z.Owed().ClearMarkings(); }, {"[7] maintenance clear\r\n"}, 10},
        {"ModuleIo", [](CZntrMngr& z) { z.ReadMldrIo(7, false); }, {"[7] io 7\r\n"}, 10},
        {"Pause",
         [](CZntrMngr& z) { z.Owed().Hold(CWrtnOwed::Mode(CWrtnOwed::ePause, eWrtnHolderTrf, 10)); },
         {"pause 10\r\n"},
         10},
        {"ReadOutput32", [](CZntrMngr& z) { z.ReadOutput(12, 32, false); }, {"[7] output 12 32\r\n"}, 10},
        {"SetOutput", [](CZntrMngr& z) { Switch(z, CWrtnOwed::eOutput, 12, 3, 1); }, {"[7] output 12 3 1\r\n"}, 10},
        {"ReadInput", [](CZntrMngr& z) { z.ReadInput(12, 4, false); }, {"[7] input 12 4\r\n"}, 10},
        {"SetInput", [](CZntrMngr& z) { Switch(z, CWrtnOwed::eInput, 12, 4, 0); }, {"[7] input 12 4 0\r\n"}, 10},
        {"Update", [](CZntrMngr& z) { z.SendUpdate(9, false); }, {"[7] update 9\r\n"}, 10},
        {"ManualOn",
         [](CZntrMngr& z) { z.Owed().Hold(CWrtnOwed::Mode(CWrtnOwed::eManual, eWrtnHolderSim)); },
         {"manual 1\r\n"},
         10},
        {"Simulation",
         [](CZntrMngr& z) { z.Owed().Hold(CWrtnOwed::Mode(CWrtnOwed::eSimulation, eWrtnHolderSim)); },
         {"simulation 1\r\n"},
         10},
        {"ReadSignature", [](CZntrMngr& z) { z.ReadSignature(); }, {"signature\r\n"}, 2},
        {"WriteSignature", [](CZntrMngr& z) { z.WriteSignature("Anlage-1", false); }, {"signature Anlage-1\r\n"}, 2},
        {"LogoutThenOrdinaryLogin",
         [](CZntrMngr& z) {
             // Putting back the run's login and paying writes the logout and then the ordinary
             // supervisor login; the expected code 5 is that of the login, the last line.
             z.Owed().PutBack(RunOwed(CWrtnOwed::eLogin, 0));
             z.Owed().Pay();
         },
         {"logout\r\n", "login supervisor dp\r\n"},
         5},
        {"ExternalOfAModuleEnds", [](CZntrMngr& z) { z.Owed().CloseExternal(3); }, {"external 3 0\r\n"}, 7},
        {"ExternalTimeoutAtMost255",
         [](CZntrMngr& z) { z.Owed().SetExternalTimeout(300); },
         {"external timeout 255\r\n"},
         7},
        {"ExternalClear", [](CZntrMngr& z) { z.Owed().SendAgain(CWrtnOwed::eExternal); }, {"external clear\r\n"}, 7},
        {"EndOfCommissioning", [](CZntrMngr& z) { z.EndInbt(false); }, {"external clear\r\n"}, 7},
        {"BusBuildFromB", [](CZntrMngr& z) { z.StartBusBuild(TRUE, false); }, {"loglevel 0\r\n", "build B\r\n"}, 10},
        {"BusBuildFromA", [](CZntrMngr& z) { z.StartBusBuild(FALSE, false); }, {"loglevel 0\r\n", "build\r\n"}, 10},
        {"Reset", [](CZntrMngr& z) { z.SendReset(); }, {"reset\r\n"}, 10},
        {"Build", [](CZntrMngr& z) { z.SendBuild(); }, {"build\r\n"}, 10},
        {"Stop", [](CZntrMngr& z) { z.SendStop(); }, {"stop\r\n"}, 10},
        {"Bacnet", [](CZntrMngr& z) { z.SendBacnetCmd("clearalarm"); }, {"bacnet clearalarm\r\n"}, 10},
        {"LoginAsMaintenanceViaTheOwner", [](CZntrMngr& z) { z.Owed().LogIn(1); }, {"login maintenance dp\r\n"}, 5},
        {"LoginAsSupervisor", [](CZntrMngr& z) { z.ChkConnect(); }, {"login supervisor dp\r\n"}, 5},
    };
}
} // namespace

TEST_P(ZntrLines, CommandWritesItsLine)
{
    LinkUp();
    // The next request takes slot 7, the number every bracketed expected line carries.
    m_zntr.SetLastReqSlot(6);
    // Exchange answers OK to each line, so a command whose second line goes out only after the
    // first is answered, such as the login before a parameter line, completes here.
    const std::vector<std::string> written = Exchange([&] { GetParam().command(m_zntr); });
    EXPECT_EQ(written, GetParam().lines);
    // m_nLastCode comes from the engine's most recently filled command slot, not from the port.
    EXPECT_EQ(m_nLastCode, GetParam().nCode);
}

INSTANTIATE_TEST_SUITE_P(Commands, ZntrLines, ::testing::ValuesIn(LineCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Each command fills the request slot named by GetLastReqSlot with a kind code and two arguments,
// checked before any answer. Setting an output fills kind 11 with bus and point, while setting an
// input is expected to leave kind and both arguments at 0.
TEST_F(ZntrTest, RequestSlotsCarryKindAndArguments)
{
    struct
    {
        const char* name;
        std::function<int(CZntrMngr&)> command;
        // In nArg2, 99 is what the io and update requests hold, as they take only one argument.
        int nKind;
        int nArg1;
        int nArg2;
    } cases[] = {
        {"io", [](CZntrMngr& z) { return z.ReadIo(12, false); }, 21, 12, 99},
        {"maintenance set", [](CZntrMngr& z) { return z.Owed().Mark(eWrtnHolderRun, 5); }, 31, 5, 1},
        {"maintenance get", [](CZntrMngr& z) { return z.ReadMaintenance(3, false); }, 30, 0, 3},
        {"maintenance clear", [](CZntrMngr& z) { return z.Owed().ClearMarkings(); }, 32, 0, 0},
        {"module io", [](CZntrMngr& z) { return z.ReadMldrIo(7, false); }, 33, 7, 0},
        {"read output", [](CZntrMngr& z) { return z.ReadOutput(12, 3, false); }, 10, 12, 3},
        {"set output", [](CZntrMngr& z) { return Switch(z, CWrtnOwed::eOutput, 12, 3, 1); }, 11, 12, 3},
        {"read input", [](CZntrMngr& z) { return z.ReadInput(12, 4, false); }, 12, 12, 4},
        {"set input", [](CZntrMngr& z) { return Switch(z, CWrtnOwed::eInput, 12, 4, 1); }, 0, 0, 0},
        {"update", [](CZntrMngr& z) { return z.SendUpdate(9, false); }, 20, 9, 99},
    };
    LinkUp();
    for (const auto& c : cases)
    {
        // The command's return value is ignored; the slot is looked up by the last slot number the
        // manager handed out.
        c.command(m_zntr);
        const CZntrMngr::CReqSlot& r = m_zntr.GetReq(m_zntr.GetLastReqSlot());
        EXPECT_EQ(r.nKind, c.nKind) << c.name;
        EXPECT_EQ(r.nArg1, c.nArg1) << c.name;
        EXPECT_EQ(r.nArg2, c.nArg2) << c.name;
        // A slot's number equals its index, and no answer has been delivered, so bValid stays 0.
        EXPECT_EQ(r.nNumber, m_zntr.GetLastReqSlot()) << c.name;
        EXPECT_EQ(r.bValid, 0) << c.name;
    }
}

TEST_F(ZntrTest, RequestNumbersRunFrom1To99)
{
    LinkUp();
    std::vector<int> numbers;
    // 101 calls walk once through 1 to 99 and then wrap: call index 98 returns 99, index 99
    // returns 1 and index 100 returns 2, so 0 is skipped on the wrap.
    for (int i = 0; i < 101; ++i)
        numbers.push_back(m_zntr.Owed().ClearMarkings());
    EXPECT_EQ(numbers[0], 1);
    EXPECT_EQ(numbers[98], 99);
    EXPECT_EQ(numbers[99], 1) << "slot 0 is never handed out";
    EXPECT_EQ(numbers[100], 2);
}

// Arguments out of range make a command return 0 and write nothing. Some commands still advance
// the last request slot and others take none, as bSlotTaken records: output point 33 and io of
// module 0 take a slot, maintenance group 1001 and module io of module 0 or 1001 do not.
TEST_F(ZntrTest, NumbersOutOfRangeSendNothing)
{
    struct
    {
        const char* name;
        std::function<int(CZntrMngr&)> command;
        bool bSlotTaken;
    } cases[] = {
        {"output 33", [](CZntrMngr& z) { return z.ReadOutput(12, 33, false); }, true},
        {"input 33", [](CZntrMngr& z) { return z.ReadInput(12, 33, false); }, true},
        {"output of module 1001", [](CZntrMngr& z) { return z.ReadOutput(1001, 1, false); }, true},
        {"io of module 0", [](CZntrMngr& z) { return z.ReadIo(0, false); }, true},
        {"io of module 1001", [](CZntrMngr& z) { return z.ReadIo(1001, false); }, true},
        {"maintenance group 1001", [](CZntrMngr& z) { return z.Owed().Mark(eWrtnHolderRun, 1001); }, false},
        {"maintenance get group 0", [](CZntrMngr& z) { return z.ReadMaintenance(0, false); }, true},
        {"maintenance get group 21", [](CZntrMngr& z) { return z.ReadMaintenance(21, false); }, true},
        {"module io of module 0", [](CZntrMngr& z) { return z.ReadMldrIo(0, false); }, false},
        {"module io of module 1001", [](CZntrMngr& z) { return z.ReadMldrIo(1001, false); }, false},
    };
    LinkUp();
    for (const auto& c : cases)
    {
        // Compared after the call to tell whether a slot number was handed out.
        const int nBefore = m_zntr.GetLastReqSlot();
        EXPECT_EQ(c.command(m_zntr), 0) << c.name;
        EXPECT_TRUE(m_port.Writes().empty()) << c.name;
        EXPECT_EQ(m_zntr.GetLastReqSlot() != nBefore, c.bSlotTaken) << c.name;
    }
}

// GetMaintResult compares the slot's request with the group asked for: group 0 or 1001 is a bad
// argument even before the answer, a matching group follows the answer (pending, ok on "OK",
// failed on "ERROR"), and another group or a slot number of 0 or 100 gives eReqOther.
TEST_F(ZntrTest, MaintenanceResultFollowsTheAnswer)
{
    LinkUp();
    const int n = m_zntr.Owed().Mark(eWrtnHolderRun, 5);
    EXPECT_EQ(m_zntr.GetMaintResult(n, 5), CZntrMngr::eReqPending);
    EXPECT_EQ(m_zntr.GetMaintResult(n, 0), CZntrMngr::eReqBadArg) << "group 0 gives no result";
    EXPECT_EQ(m_zntr.GetMaintResult(n, 1001), CZntrMngr::eReqBadArg);
    Answer("OK");
    EXPECT_EQ(m_zntr.GetMaintResult(n, 5), CZntrMngr::eReqOk);
    EXPECT_EQ(m_zntr.GetMaintResult(n, 6), CZntrMngr::eReqOther) << "another group";
    EXPECT_EQ(m_zntr.GetMaintResult(0, 5), CZntrMngr::eReqOther) << "slot 0 is never a request";
    EXPECT_EQ(m_zntr.GetMaintResult(100, 5), CZntrMngr::eReqOther);

    const int n2 = m_zntr.Owed().Mark(eWrtnHolderRun, 6);
    Answer("ERROR");
    EXPECT_EQ(m_zntr.GetMaintResult(n2, 6), CZntrMngr::eReqFailed);
    const int n3 = m_zntr.ReadMldrIo(4, false);
    // The answer names the request number in brackets, as the module io line did when written.
    Answer(("[" + std::to_string(n3) + "] ERROR").c_str());
    DWORD nIn = 0;
    DWORD nOut = 0;
    // A numbered ERROR fails the module io request; the same slot asked as a maintenance request
    // gives eReqOther because it holds a module io request.
    EXPECT_EQ(m_zntr.GetMldrIoResult(n3, 4, nIn, nOut), CZntrMngr::eReqFailed) << "a numbered error is no success";
    EXPECT_EQ(m_zntr.GetMaintResult(n3, 4), CZntrMngr::eReqOther) << "the slot holds another request";
}

// Without LinkUp, Mark still hands out a request number but writes nothing, and its result reads
// failed at once. The other commands here return 1, whether connected or not.
TEST_F(ZntrTest, RequestTheEngineRefusesReadsAsFailed)
{
    // Link down: the engine takes no text line.
    const int n = m_zntr.Owed().Mark(eWrtnHolderRun, 5);
    EXPECT_GT(n, 0);
    EXPECT_TRUE(m_port.Writes().empty());
    EXPECT_EQ(m_zntr.GetMaintResult(n, 5), CZntrMngr::eReqFailed);
    EXPECT_EQ(m_zntr.SendClear(), 1);
    // The clear command is still recorded as the manager's current command.
    EXPECT_EQ(m_zntr.GetCmd(), CZntrMngr::eCmdClear);
    EXPECT_EQ(m_zntr.SendProtocol(3, false), 1) << "a switch the unit never got";
    m_zntr.SetConnected(1);
    EXPECT_EQ(m_zntr.Send3964rPara(1, 2, 3, false), 1);
    m_zntr.SetConnected(0);
    EXPECT_EQ(m_zntr.SendModbusPara(1, 0, false), 1) << "not connected";
}

TEST_F(ZntrTest, UnansweredRequestFailsWhenTheLinkIsLost)
{
    LinkUp();
    const int nSet = m_zntr.Owed().Mark(eWrtnHolderRun, 5);
    const int nGet = m_zntr.ReadMaintenance(2, false);
    // Each turn moves the fake clock by 5 and pumps the engine twice; the loop stops as soon as
    // the link is down, after at most 4 turns.
    for (int i = 0; i < 4 && m_prot.GetLinkUp(); ++i)
    {
        m_clock.Advance(5); // a miss; the line is written once more, then the link goes down
        m_prot.Pump();
        m_prot.Pump();
    }
    ASSERT_EQ(m_prot.GetLinkUp(), 0);
    // Only two lines reach the port before the link goes down, yet both queued requests end
    // failed.
    EXPECT_EQ(m_port.Writes().size(), 2u);
    int nValue = -1;
    BOOL bFlag = TRUE;
    EXPECT_EQ(m_zntr.GetMaintResult(nSet, 5), CZntrMngr::eReqFailed);
    EXPECT_EQ(m_zntr.GetMaintGetResult(nGet, 2, nValue, bFlag), CZntrMngr::eReqFailed);
    // The failed read leaves the output value untouched at -1.
    EXPECT_EQ(nValue, -1);
}

// Only the io request sent with notify true reaches the listener: one record with code 3, value
// 10, kind eRequest and its line without CR LF. The engine's own status line sent next gives no
// record. The number is 1 because this is the first request handed out.
TEST_F(ZntrTest, NotifyTellsTheListenersWhatIsSent)
{
    LinkUp();
    m_zntr.ReadIo(12, true);
    m_prot.SendText(10, "status reg1");
    ASSERT_EQ(m_listener.m_seen.size(), 1u);
    EXPECT_EQ(m_listener.m_seen[0].nCode, 3);
    EXPECT_EQ(m_listener.m_seen[0].nValue, 10);
    EXPECT_EQ(m_listener.m_seen[0].nMsgKind, CZntrMsg::eRequest);
    EXPECT_EQ(m_listener.m_seen[0].text, "[1] io 12");
}

TEST_F(ZntrTest, WriteSignatureOfFewerThanFiveCharactersUsesTheTime)
{
    LinkUp();
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so the stamp built below reads 03, 02, 24,
    // 14, 05: day, month, two-digit year, hour, minute.
    tm.tm_year = 124;
    tm.tm_mon = 1;
    tm.tm_mday = 3;
    tm.tm_hour = 14;
    tm.tm_min = 5;
    tm.tm_isdst = -1;
    m_clock.Set(NPlat::MakeLocalTime(tm));
    // Three characters are fewer than five, so the text is replaced by the time stamp, both as the
    // stored signature and as the written line.
    m_zntr.WriteSignature("abc", false);
    EXPECT_EQ(m_zntr.GetSignature(), "0302241405");
    EXPECT_THAT(m_port.Writes(), ElementsAre("signature 0302241405\r\n"));
}

TEST_F(ZntrTest, DisconnectClearsEveryFirmwareFlag)
{
    // Firmware version 50039 followed by a completed command turns firmware flags on; the
    // maintenance-group flag is checked as proof before the disconnect.
    m_zntr.SetFwVersion(50039);
    m_zntr.OnCmdDone(1);
    ASSERT_EQ(m_zntr.GetFwMaintGroups(), 1);
    m_zntr.SetPendBacnetIp(1);
    m_zntr.SetPendParams(1);
    m_zntr.SetTransfer(1);
    m_zntr.SetZntrSteps(0x1001);
    // Each of the 16 values read afterwards (firmware flags, connection, answer bits, transfer,
    // pending flags and step bits) must be 0.
    m_zntr.DisConnect();
    for (int f : {m_zntr.GetFwPc(), m_zntr.GetFwDispq(), m_zntr.GetFwBacnet(), m_zntr.GetFwVerify(), m_zntr.GetFwSync(),
                  m_zntr.GetFwStatusReg(), m_zntr.GetFwFastBlock(), m_zntr.GetFwBacnetList(), m_zntr.GetFwMaintGroups(),
                  m_zntr.GetFwUpblock(), m_zntr.GetConnected(), m_zntr.GetAnswerBits(), m_zntr.GetTransfer(),
                  m_zntr.GetPendBacnetIp(), m_zntr.GetPendParams(), m_zntr.GetZntrSteps()})
        EXPECT_EQ(f, 0);
}

TEST_F(ZntrTest, ResetCmdLeavesTheTableTransferWords)
{
    // The command and every result word are set first, so the reset's effect shows in each word.
    m_zntr.SetCmd(CZntrMngr::eCmdWchnOn);
    for (int i = 0; i < CZntrMngr::RESULT_WORDS; ++i)
        m_zntr.SetResult(i, 0);
    m_zntr.ResetCmd();
    EXPECT_EQ(m_zntr.GetCmd(), 0);
    std::vector<int> results;
    for (int i = 0; i < CZntrMngr::RESULT_WORDS; ++i)
        results.push_back(m_zntr.GetResult(i));
    // ResetCmd sets the result words to -1 except indices 3 and 4, which keep the 0 put there;
    // eight words are expected.
    EXPECT_THAT(results, ElementsAre(-1, -1, -1, 0, 0, -1, -1, -1));
}

TEST_F(ZntrTest, ModuleCountOnlyFrom2To999)
{
    // SetMldrCount clamps to 2..999: 1 reads back as 2 and 1000 as 999.
    for (const auto& [nSet, nExpected] : std::vector<std::pair<int, int>>{{2, 2}, {1, 2}, {999, 999}, {1000, 999}})
    {
        m_zntr.SetMldrCount(nSet);
        EXPECT_EQ(m_zntr.GetMldrCount(), nExpected) << nSet;
    }
}

TEST(ZntrMldrSlot, ModuleTypeFromItsTypeText)
{
    // "Tirlo" and "QMB-TIRLO2" both give 7 while "tirl" gives 2; unknown and empty text give 0.
    const std::pair<const char*, int> cases[] = {
        {"KABO", 1},   {"Tirlo", 7}, {"tirl", 2},       {"RUSK", 6}, {"Duvo", 3}, {"PelWen", 4},
        {"PELZAN", 5}, {"dispq", 8}, {"QMB-TIRLO2", 7}, {"XYZ", 0},  {"", 0},
    };
    for (const auto& [text, nType] : cases)
    {
        CZntrMngr::CMldrSlot s;
        // Both flags are set first so that clearing by an unknown type shows in m_bPresent.
        s.m_bPresent = s.m_bSupplyFail = 1;
        s.SetModuleType(text);
        EXPECT_EQ(s.m_nType, nType) << text;
        EXPECT_EQ(s.m_bPresent, nType ? 1 : 0) << text << ": an unknown type clears the live flags";
    }
}

TEST(ZntrMldrSlot, WordsAndBits)
{
    CZntrMngr::CMldrSlot s;
    // The hex text is parsed into the input word, which is returned, and m_bChanged is set.
    EXPECT_EQ(s.SetInputsHex("8000000f"), 0x8000000Fu);
    EXPECT_EQ(s.m_bChanged, 1);
    s.m_bChanged = 0;
    // Text with a non-hex digit leaves both the word and m_bChanged as they were.
    EXPECT_EQ(s.SetInputsHex("12G4"), 0x8000000Fu) << "not hexadecimal: unchanged";
    EXPECT_EQ(s.m_bChanged, 0);

    // Points 1 to 32 map to bits 0 to 31: point 32 sets 0x80000000 and point 1 sets 0x1, while
    // points 0, 33 and -5 change nothing and GetOutputBit gives -1 for them.
    s.SetOutputBit(32, TRUE);
    s.SetOutputBit(1, TRUE);
    s.SetOutputBit(33, TRUE);
    s.SetOutputBit(0, TRUE);
    s.SetOutputBit(-5, TRUE);
    EXPECT_EQ(s.m_nOutputs, 0x80000001u);
    EXPECT_EQ(s.GetOutputBit(32), 1);
    EXPECT_EQ(s.GetOutputBit(2), 0);
    EXPECT_EQ(s.GetOutputBit(0), -1);
    EXPECT_EQ(s.GetOutputBit(33), -1);
    // Clearing input point 32 drops the top bit: 0x8000000F becomes 0x0000000F.
    s.SetInputBit(32, FALSE);
    EXPECT_EQ(s.m_nInputs, 0x0000000Fu);

    const BYTE raw[4] = {0x01, 0x02, 0x03, 0x84};
    // The four bytes are taken least significant first: 01 02 03 84 give 0x84030201.
    s.SetOutputsRaw(raw);
    EXPECT_EQ(s.m_nOutputs, 0x84030201u);
    // Serial numbers are kept as number and as seven-digit zero-padded text: 4711 gives "0004711",
    // and "0012345" gives 12345.
    s.SetSerialNr(4711);
    EXPECT_EQ(s.m_sSerial, "0004711");
    s.SetSerial("0012345");
    EXPECT_EQ(s.m_nSerial, 12345);
}

// The manager's constructor calls CreateBACnetMngr on the registered editors and its destructor
// DeleteBACnetMngr. It starts with the transfer idle, a poll countdown of 50, a module count of 1,
// below what SetMldrCount accepts, and a transfer buffer of TRANSFER_BUF entries.
TEST(ZntrLife, ManagerMakesAndDeletesTheBACnetObjectManager)
{
    // Records only the create and delete calls; the other callbacks do nothing.
    class CEditors : public IZntrEditors
    {
      public:
        void CreateBACnetMngr() override
        {
            m_calls.push_back("create");
        }
        void DeleteBACnetMngr() override
        {
            m_calls.push_back("delete");
        }
        void OnReassignObjects() override
        {
        }
        CString OnAddNewObjects() override
        {
            return CString();
        }
        bool OnUplObjectList() override
        {
            return false;
        }
        void OnMldrUplEAKennung(CWnd*) override
        {
        }
        void OnMldrUplDispqTable(CWnd*) override
        {
        }
        void OnMldrUplDescription(CWnd*) override
        {
        }
        std::vector<std::string> m_calls;
    } editors;
    // Registered before the manager is built so its constructor finds the editors, and removed
    // only after the inner scope has destroyed it.
    SetZntrEditors(&editors);
    {
        CZntrMngr zntr;
        EXPECT_THAT(editors.m_calls, ElementsAre("create"));
        EXPECT_EQ(zntr.GetTrfState(), CZntrMngr::eTrfIdle);
        EXPECT_EQ(zntr.GetPollCountdown(), 50);
        EXPECT_EQ(zntr.GetMldrCount(), 1);
        EXPECT_EQ(zntr.GetTransferBuf().size(), static_cast<std::size_t>(CZntrMngr::TRANSFER_BUF));
    }
    SetZntrEditors(nullptr);
    EXPECT_THAT(editors.m_calls, ElementsAre("create", "delete"));
}

// The lines that change the unit's state have no sender but the owner's: neither the manager
// nor the maintenance's side of it offers one.
// clang-format off
template <class T> concept ManagerSendsStateLines =
    requires(T& z) { z.SetMaintenance(5, 1, false); } || requires(T& z) { z.ClearMaintenance(false); } ||
    requires(T& z) { z.SendExternal(5, 0, false); } || requires(T& z) { z.SendExternalTimeout(30, false); } ||
    requires(T& z) { z.SendLogout(false); } || requires(T& z) { z.SendManual(TRUE, false); } ||
    requires(T& z) { z.SendLoglevel(5, false); } || requires(T& z) { z.SendPause(10, false); } ||
    requires(T& z) { z.SendSimulation(1); } || requires(T& z) { z.SendExternalClear(false); } ||
    requires(T& z) { z.LogIn(4); } || requires(T& z) { z.ChkConnect(4); };
// Each concept holds if any listed call compiles for T, or, on the unit side, if T converts to
// IZntrModeLines&; the negated assertions below then stop the build once such a member appears. A
// requires-expression checks access from here, so only members callable from outside count.
template <class T> concept UnitSideSendsStateLines =
    requires(T& w) { w.SetMaintenance(5, 1); } || requires(T& w) { w.ClearMaintenance(); } ||
    requires(T& w) { w.SendExternal(5, 0); } || requires(T& w) { w.SendLogout(); } ||
    requires(T& w) { w.SendManual(1); } || requires(T& w) { w.ChkConnect(4); } ||
    std::is_convertible_v<T&, IZntrModeLines&>;
// Of the protocol engine, only the central-unit manager sends text lines and upload blocks, and
// only the PC-protocol test window's terminal sends what the technician typed, only the MODBUS
// test window a raw telegram.
template <class T> concept EngineTakesTextOrUploadBlocks =
    requires(T& p, const BYTE* b) { p.SendUploadBlock(b, 1); } || requires(T& p) { p.SendText(10, "manual 1"); } ||
    requires(T& p) { p.SendTerminalLine("manual 1"); } || requires(T& p, const BYTE* b) { p.SendBlock(b, 1); };
// clang-format on
static_assert(!ManagerSendsStateLines<CZntrMngr>);
// The same check covers both unit-side interfaces, the concrete class and the editing interface.
static_assert(!UnitSideSendsStateLines<IZntrWrtn>);
static_assert(!UnitSideSendsStateLines<CZntrWrtn>);
static_assert(!UnitSideSendsStateLines<IZntrEdit>);
// Covers the engine's text, terminal, upload-block and raw-block senders.
static_assert(!EngineTakesTextOrUploadBlocks<CProt_DP>);

// The maintenance reaches the manager while it lives; once it is gone, the maintenance finds no
// unit instead of the gone manager.
TEST(ZntrLife, MaintenanceReachesTheManagerWhileItLives)
{
    // SetZntrWrtn returns the one registered before; nullptr here means no manager was registered
    // when the test starts.
    ASSERT_EQ(SetZntrWrtn(nullptr), nullptr);
    {
        CZntrMngr zntr;
        // Module 5's inputs and firmware 50032 with a completed command give the unit side
        // something to read through the manager.
        zntr.GetMldr(5)->m_nInputs = 0x3;
        zntr.SetFwVersion(50032);
        zntr.OnCmdDone(1);
        EXPECT_EQ(GetZntrWrtn().GetSlotInputs(5), 0x3u);
        EXPECT_TRUE(GetZntrWrtn().HasMaintMarking());
    }
    // After the manager's destruction the hook is empty, and the unit side answers 0 or false, -1
    // for the connection check and the login, and 0 for closing an external.
    EXPECT_EQ(GetZntrMngrWrtn(), nullptr);
    EXPECT_EQ(GetZntrWrtn().GetSlotInputs(5), 0u);
    EXPECT_FALSE(GetZntrWrtn().HasMaintMarking());
    EXPECT_EQ(GetZntrWrtn().ChkConnect(), -1);
    EXPECT_EQ(GetZntrWrtn().Owed().LogIn(1), -1);
    EXPECT_EQ(GetZntrWrtn().Owed().CloseExternal(5), 0);
}

// A table upload starts only with the link up: link down returns 1, sets result word eResVdw to 1
// and leaves the transfer idle; link up returns 0 and moves the transfer state to 60 for the
// data-word table or 50 for the register-number table.
TEST_F(ZntrTest, ProtocolTableUploadIsRequestedOnlyWithTheLinkUp)
{
    EXPECT_EQ(m_zntr.SendVdwTable(), 1) << "link down";
    EXPECT_EQ(m_zntr.GetResult(CZntrMngr::eResVdw), 1);
    EXPECT_EQ(m_zntr.GetTrfState(), CZntrMngr::eTrfIdle);
    LinkUp();
    EXPECT_EQ(m_zntr.SendVdwTable(), 0);
    EXPECT_EQ(m_zntr.GetResult(CZntrMngr::eResVdw), 0);
    EXPECT_EQ(m_zntr.GetTrfState(), 60);
    EXPECT_EQ(m_zntr.GetVdwResult(), CZntrMngr::eTrfRequested);
    m_zntr.SetTrfState(CZntrMngr::eTrfIdle); // the data-word table has gone
    EXPECT_EQ(m_zntr.SendRegNrTable(), 0);
    EXPECT_EQ(m_zntr.GetTrfState(), 50);
    EXPECT_EQ(m_zntr.GetRegNrResult(), CZntrMngr::eTrfRequested);
    // With the register-number result running, a second request returns 1.
    m_zntr.SetRegNrResult(CZntrMngr::eTrfRunning);
    EXPECT_EQ(m_zntr.SendRegNrTable(), 1) << "the table is on its way";
    // The module side's table hook points at this manager.
    EXPECT_EQ(NMldr::GetZntrTables(), &m_zntr);
}

// While a run keeps the maintenance login, an ordinary login (an editor's command, a transfer's
// start) would take the run's rights in the unit: nothing goes, the connection is told as it is.
// Once the run let go, its logout goes, then the ordinary login, which the others send again.
TEST_F(ZntrTest, TheOrdinaryLoginWaitsWhileARunKeepsTheMaintenanceLogin)
{
    LinkUp();
    m_zntr.SetConnected(1);
    IZntrOwed& owed = m_zntr.Owed();
    // The run holder's login counts as confirmed only after the OK answer and a Pay.
    ASSERT_EQ(owed.LogIn(eWrtnHolderRun), 1);
    Answer("OK");
    owed.Pay();
    ASSERT_EQ(owed.GetLogin(eWrtnHolderRun), eWrtnLoginConfirmed);
    m_port.ClearWrites();
    // While the run holds the login, the ordinary connection check writes nothing and reports 1
    // when connected, also through the unit-side hook, and -1 when not.
    EXPECT_EQ(m_zntr.ChkConnect(), 1);
    EXPECT_EQ(GetZntrWrtn().ChkConnect(), 1);
    m_zntr.SetConnected(0);
    EXPECT_EQ(m_zntr.ChkConnect(), -1);
    m_zntr.SetConnected(1);
    EXPECT_TRUE(m_port.Writes().empty()) << m_port.Writes().front();

    // Letting go of all the run holds and paying writes the logout; each OK answer lets the next
    // line go, and a further Pay ends the login hold.
    owed.PutBackAll(eWrtnHolderRun);
    owed.Pay();
    Answer("OK");
    Answer("OK");
    owed.Pay();
    EXPECT_FALSE(owed.HoldsLogin());
    EXPECT_THAT(m_port.Writes(), ElementsAre("logout\r\n", "login supervisor dp\r\n"));
    m_port.ClearWrites();
    // The next ordinary check writes the supervisor login again.
    EXPECT_EQ(m_zntr.ChkConnect(), 1);
    EXPECT_THAT(m_port.Writes(), ElementsAre("login supervisor dp\r\n"));
}
