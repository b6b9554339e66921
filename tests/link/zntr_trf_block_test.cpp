// The transfers that lay out their own block (link program, protocol tables, I/O states up and
// down) and the jobs of the idle state that only send lines.
#include "link/zntr_mngr.h"
#include "link/zntr_trf.h"
#include "platform/base/ctime.h"
#include "tests/link/trf_fixture.h"
#include "tests/support/zntr/sim_zntr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using NTest::TrfTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace
{
// Read-back lines of the bytes, 16 a line, and their check line (a wrong one when asked).
std::vector<std::string> ReadBackLines(const std::string& bytes, bool bGoodCheck = true)
{
    // Each row starts with "[n]" and holds up to 16 bytes as two hex digits each. For example, 20
    // bytes give "[0]" with 32 digits, then "[1]" with 8 digits, then the check line. An empty
    // string gives only the "[ CRC]" line.
    std::vector<std::string> lines;
    char hex[3];
    for (std::size_t row = 0; row * 16 < bytes.size(); ++row)
    {
        std::string line = "[" + std::to_string(row) + "]";
        for (std::size_t i = row * 16; i < std::min(bytes.size(), row * 16 + 16); ++i)
        {
            std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(bytes[i]));
            line += hex;
        }
        lines.push_back(line);
    }
    char crc[16];
    // XOR with 1 flips the lowest bit of the check value, so a bad check never matches the
    // simulator's own Crc16 of the same bytes.
    const unsigned nCrc = NTest::CSimZntr::Crc16(bytes) ^ (bGoodCheck ? 0 : 1);
    std::snprintf(crc, sizeof crc, "[ CRC] %04X", nCrc);
    lines.push_back(crc);
    return lines;
}

// 8 bytes a module: inputs and outputs, least significant byte first.
std::string IoRecords(int nCount, DWORD nInBase)
{
    // Module k gets an input word nInBase + k and an output word with the top bit set plus k, each
    // written as four bytes, lowest byte first. For k = 2 and base 0x100 the bytes are 02 01 00 00
    // then 02 00 00 80, so nCount modules take 8 * nCount bytes.
    std::string b;
    for (int k = 0; k < nCount; ++k)
        for (DWORD w : {nInBase + static_cast<DWORD>(k), 0x80000000u | static_cast<DWORD>(k)})
            for (int i = 0; i < 4; ++i)
                b += static_cast<char>((w >> (8 * i)) & 0xFF);
    return b;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Link program

class VrknUpload : public TrfTest
{
  protected:
    // The operand 0x12345 is wider than 16 bits, so the upload test can show that only bits 0 to
    // 15 go up. The signature starts at a fixed value so that the failure tests can check it is
    // left as it was.
    void SetUp() override
    {
        TrfTest::SetUp();
        m_prg.m_prg = {{17, 0x12345}, {48, 0x0203}};
        m_zntr.SetConnected(1);
        m_prop.m_strSgnt = "0101200000";
    }
};

// The upload starts with monitoring on and the restore flag set. The run must switch monitoring
// off for the send, pass through the transfer states, and switch it on again at the end.
TEST_F(VrknUpload, GoesUpAndSignsTheProject)
{
    m_zntr.SetCmd(CZntrMngr::eCmdWchnOn);
    m_zntr.SetRestoreWchn(1);
    ASSERT_EQ(m_zntr.SendVrkn(), -1);
    EXPECT_EQ(m_zntr.GetTrfResult(), CZntrMngr::eTrfRequested);
    ASSERT_TRUE(RunToRest());

    // The announced length in "upload prg 8" is the block's 6 bytes plus two, the same pattern as
    // "upload iodata 18" (16 + 2) and "upload rn 6" (4 + 2).
    EXPECT_THAT(m_states, ElementsAre(21, 22, 23, 24, 25, 28, 30, 200, 1)) << "from 20";
    EXPECT_THAT(m_unit.m_blocks, ElementsAre(WithCrc({17, 0x23, 0x45, 48, 0x02, 0x03})))
        << "opcode, then bits 8 to 15 and 0 to 7 of the operand";
    EXPECT_THAT(LinesStarting("upload"), ElementsAre("upload prg 8"));
    EXPECT_THAT(LinesStarting("manual"), ElementsAre("manual 1", "manual 0"));
    EXPECT_EQ(m_zntr.GetTrfResult(), CZntrMngr::eTrfAcked);
    EXPECT_EQ(m_zntr.GetTrfAcked(), 1);
    EXPECT_THAT(m_host.m_reports, ElementsAre("Die Verknüpfungen wurden an die Zentrale übertragen !"));

    // The new signature is the date and time, in the unit and in the project's settings.
    const std::vector<std::string> sig = LinesStarting("signature ");
    ASSERT_EQ(sig.size(), 1u);
    EXPECT_EQ(sig[0], "signature " + m_prop.m_strSgnt.Str());
    EXPECT_EQ(m_prop.m_strSgnt.GetLength(), 10);
    EXPECT_EQ(m_view.m_nWrites, 1);

    EXPECT_EQ(m_zntr.GetCmd(), CZntrMngr::eCmdWchnOn);
    EXPECT_EQ(m_zntr.GetRestoreWchn(), 0);
    EXPECT_EQ(m_view.m_nSwitchedOn, 1) << "monitoring switched off for the send comes back";
    EXPECT_EQ(m_zntr.GetTransfer(), 0);
}

namespace
{
// These are the three ways an upload can fail, used as the parameter of VrknUploadFailure.
enum class EVrknFail
{
    CrcErr,
    Silence,
    LinkLost,
};

void PrintTo(EVrknFail f, std::ostream* os)
{
    // The names are indexed by the enum's value, so their order must follow the enum's.
    static const char* const s_names[] = {"CrcErr", "Silence", "LinkLost"};
    *os << s_names[static_cast<int>(f)];
}
class VrknUploadFailure : public VrknUpload, public ::testing::WithParamInterface<EVrknFail>
{
};
} // namespace

// Every failure ends refused with exactly one box. No signature line is sent, the stored signature
// stays "0101200000", and the project settings are not written.
TEST_P(VrknUploadFailure, KeepsTheStoredSignature)
{
    m_boxes.AnswerAlways(IDOK);
    const EVrknFail f = GetParam();
    if (f == EVrknFail::CrcErr)
        m_unit.ScriptBlocks({{"CRC ERR"}});
    else
        m_unit.m_bSilentBlocks = true;
    ASSERT_EQ(m_zntr.SendVrkn(), -1);
    if (f == EVrknFail::LinkLost)
    {
        // The link is dropped only once the transfer has reached state VK_6, so the failure
        // happens in the middle of the upload rather than before it starts.
        ASSERT_TRUE(RunUntil([&] { return m_zntr.GetTrfState() == ZNTR_MNGR_STATE_VK_6; }));
        m_prot.SetLinkUp(0);
    }
    ASSERT_TRUE(RunToRest());

    EXPECT_EQ(m_zntr.GetTrfResult(), CZntrMngr::eTrfRefused);
    ASSERT_EQ(m_boxes.Count(), 1);
    const std::string sText = m_boxes.Last().text.Str();
    EXPECT_THAT(sText,
                ::testing::StartsWith("Es ist ein Fehler bei der Übertragung der Verknüpfungen aufgetreten !!!"));
    if (f == EVrknFail::Silence)
    {
        EXPECT_THAT(sText, HasSubstr("nicht geantwortet"));
    }
    if (f == EVrknFail::LinkLost)
    {
        EXPECT_THAT(sText, HasSubstr("unterbrochen"));
    }
    EXPECT_TRUE(LinesStarting("signature").empty());
    EXPECT_EQ(m_prop.m_strSgnt, "0101200000");
    EXPECT_EQ(m_view.m_nWrites, 0);
    EXPECT_EQ(m_zntr.GetTransfer(), 0);
}

INSTANTIATE_TEST_SUITE_P(Failures, VrknUploadFailure,
                         ::testing::Values(EVrknFail::CrcErr, EVrknFail::Silence, EVrknFail::LinkLost));

// Each refusal is checked in turn. Without a connection the call returns 1 and leaves
// eCmdVrknUpload set until ResetCmd. While another transfer state runs, it shows a box and returns
// 1. An empty program returns -1 without starting, and an oversized program returns 1 with a "too
// large" box.
TEST_F(VrknUpload, RefusedWithoutConnectionOrWhileAnotherTransferRuns)
{
    m_zntr.SetConnected(0);
    EXPECT_EQ(m_zntr.SendVrkn(), 1);
    EXPECT_EQ(m_zntr.GetCmd(), CZntrMngr::eCmdVrknUpload) << "until ResetCmd";
    EXPECT_EQ(m_zntr.GetResult(CZntrMngr::eResVrkn), 1);
    EXPECT_EQ(m_zntr.GetTrfState(), ZNTR_MNGR_STATE_IDLE);

    m_zntr.ResetCmd();
    m_zntr.SetConnected(1);
    m_boxes.Answer({IDOK});
    m_zntr.SetTrfState(ZNTR_MNGR_STATE_DISPQ_3);
    EXPECT_EQ(m_zntr.SendVrkn(), 1);
    EXPECT_EQ(m_boxes.Count(), 1);
    EXPECT_EQ(m_zntr.GetTrfState(), ZNTR_MNGR_STATE_DISPQ_3) << "the running upload is left alone";

    m_zntr.SetTrfState(ZNTR_MNGR_STATE_IDLE);
    m_prg.m_prg.clear();
    EXPECT_EQ(m_zntr.SendVrkn(), -1) << "nothing to send";
    EXPECT_EQ(m_zntr.GetTrfState(), ZNTR_MNGR_STATE_IDLE);

    // UPLOAD_BLOCK / 3 instructions at three bytes each already fill the whole block, and such a
    // program is refused as too large.
    m_prg.m_prg.assign(CZntrTrf::UPLOAD_BLOCK / 3, CZntrPrgInstr{});
    m_boxes.Answer({IDOK});
    EXPECT_EQ(m_zntr.SendVrkn(), 1);
    EXPECT_THAT(m_boxes.Last().text.Str(), HasSubstr("zu groß"));
    EXPECT_EQ(m_zntr.GetTrfState(), ZNTR_MNGR_STATE_IDLE);
}

// ---------------------------------------------------------------------------------------------
// Protocol tables

namespace
{
// Each case describes one table transfer: its start state, the manager's result setter and getter
// as member pointers, the fake data's table member, the announce line, the success report, and the
// error box text.
struct CProtCase
{
    const char* pszName;
    int nStart;
    void (CZntrMngr::*pSetResult)(int);
    int (CZntrMngr::*pGetResult)() const;
    std::vector<WORD> NTest::CFakeMldrData::*pTable;
    const char* pszAnnounce;
    const char* pszOk;
    const char* pszErr;
};

// The Modbus table starts at state 50 and the data-word table at 60. Each runs through start + 1
// to start + 4 and then back to idle (1).
const CProtCase s_prot[] = {
    {"Modbus", 50, &CZntrMngr::SetRegNrResult, &CZntrMngr::GetRegNrResult, &NTest::CFakeMldrData::m_regNr,
     "upload rn 6", "MODBUS Zuordnungstabelle übertragen !",
     "Es ist ein Fehler bei der Übertragung der \nMODBUS Zuordnungstabelle aufgetreten !!!"},
    {"DataWords", 60, &CZntrMngr::SetVdwResult, &CZntrMngr::GetVdwResult, &NTest::CFakeMldrData::m_vdw, "upload vdw 6",
     "Datenwortzuordnung für 3964R übertragen !",
     "Es ist ein Fehler bei der Übertragung der \n3964R-VDW Zuordnungstabelle aufgetreten !!!"},
};

void PrintTo(const CProtCase& c, std::ostream* os)
{
    *os << c.pszName;
}

// The fixture calls the case's member pointers on m_zntr, so one test body covers both tables.
class ProtTableUpload : public TrfTest, public ::testing::WithParamInterface<CProtCase>
{
  protected:
    // As the table's starter does.
    void Start()
    {
        m_zntr.SetTrfState(GetParam().nStart);
        (m_zntr.*GetParam().pSetResult)(CZntrMngr::eTrfRequested);
    }
    int Result() const
    {
        return (m_zntr.*GetParam().pGetResult)();
    }
};
} // namespace

TEST_P(ProtTableUpload, GoesUpHighByteFirst)
{
    const CProtCase& c = GetParam();
    // Each word goes up high byte first: 0x0102 becomes 01 02 and 0xA0B0 becomes A0 B0. The four
    // bytes are announced as 6 with their check.
    m_data.*c.pTable = {0x0102, 0xA0B0};
    m_zntr.SetCmd(CZntrMngr::eCmdWchnOn);
    Start();
    // The result is checked at start + 4, before the run returns to rest, because at rest the same
    // word reads ended instead of acked.
    ASSERT_TRUE(RunUntil([&] { return m_zntr.GetTrfState() == c.nStart + 4; }));
    EXPECT_EQ(Result(), CZntrMngr::eTrfAcked);
    ASSERT_TRUE(RunToRest());
    EXPECT_THAT(m_states, ElementsAre(c.nStart + 1, c.nStart + 2, c.nStart + 3, c.nStart + 4, 1));
    EXPECT_THAT(m_unit.m_blocks, ElementsAre(WithCrc({0x01, 0x02, 0xA0, 0xB0})));
    EXPECT_THAT(LinesStarting("upload"), ElementsAre(c.pszAnnounce));
    EXPECT_THAT(m_host.m_reports, ElementsAre(c.pszOk));
    EXPECT_EQ(Result(), CZntrMngr::eTrfEnded) << "at rest the word says ended";
    EXPECT_EQ(m_zntr.GetCmd(), CZntrMngr::eCmdWchnOn);
    EXPECT_EQ(m_view.m_nAttached, 1);
}

TEST_P(ProtTableUpload, RefusalIsShownInABox)
{
    const CProtCase& c = GetParam();
    m_boxes.AnswerAlways(IDOK);
    m_data.*c.pTable = {0x0102};
    m_unit.ScriptBlocks({{"CRC ERR"}});
    Start();
    ASSERT_TRUE(RunUntil([&] { return m_zntr.GetTrfState() == c.nStart + 4; }));
    EXPECT_EQ(Result(), CZntrMngr::eTrfRefused);
    ASSERT_EQ(m_boxes.Count(), 1);
    EXPECT_EQ(m_boxes.Last().text, CString(c.pszErr));
    ASSERT_TRUE(RunToRest());
    EXPECT_EQ(m_zntr.GetTransfer(), 0);
}

// With no words in the table, neither the announce line nor a block goes out, and the result goes
// straight to ended.
TEST_P(ProtTableUpload, EmptyTableEndsAtOnce)
{
    Start();
    ASSERT_TRUE(RunToRest());
    EXPECT_TRUE(m_unit.m_blocks.empty());
    EXPECT_TRUE(LinesStarting("upload").empty());
    EXPECT_EQ(Result(), CZntrMngr::eTrfEnded);
}

// The generator names each instance after pszName, so the test names end in Modbus or DataWords.
INSTANTIATE_TEST_SUITE_P(Tables, ProtTableUpload, ::testing::ValuesIn(s_prot),
                         [](const ::testing::TestParamInfo<CProtCase>& info) { return info.param.pszName; });

// ---------------------------------------------------------------------------------------------
// I/O states

TEST_F(TrfTest, IoStatesGoUpLeastSignificantByteFirst)
{
    // Only modules up to the count of 2 go up, at 8 bytes each (16 bytes, announced as 18). Module
    // 3's 0xFF is therefore left out. Each word goes lowest byte first, so 0x04030201 becomes 1,
    // 2, 3, 4.
    m_data.m_nCount = 2;
    m_zntr.GetMldr(1)->m_nInputs = 0x04030201;
    m_zntr.GetMldr(1)->m_nOutputs = 0x08070605;
    m_zntr.GetMldr(2)->m_nInputs = 0x11;
    m_zntr.GetMldr(3)->m_nInputs = 0xFF; // beyond the module count
    m_zntr.SetTrfState(ZNTR_MNGR_STATE_IOUP_START);
    ASSERT_TRUE(RunUntil([&] { return m_zntr.GetTrfState() == ZNTR_MNGR_STATE_IOUP_STOP; }));
    EXPECT_EQ(m_zntr.GetIoStateResult(), CZntrMngr::eTrfAcked);
    ASSERT_TRUE(RunToRest());
    EXPECT_THAT(LinesStarting("upload"), ElementsAre("upload iodata 18"));
    EXPECT_THAT(m_unit.m_blocks, ElementsAre(WithCrc({1, 2, 3, 4, 5, 6, 7, 8, 0x11, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_THAT(m_host.m_reports, ElementsAre("E/A Zustände übertragen !"));
    EXPECT_EQ(m_zntr.GetIoStateResult(), CZntrMngr::eTrfEnded);
}

// A refused block and a silent unit both end refused with the same report and no box. The reports
// are cleared on each pass, so each pass is checked on its own.
TEST_F(TrfTest, IoStatesRefusedOrUnansweredAreReportedWithoutABox)
{
    for (bool bSilent : {false, true})
    {
        m_host.m_reports.clear();
        if (bSilent)
            m_unit.m_bSilentBlocks = true;
        else
            m_unit.ScriptBlocks({{"CRC ERR"}});
        m_zntr.SetTrfState(ZNTR_MNGR_STATE_IOUP_START);
        ASSERT_TRUE(RunUntil([&] { return m_zntr.GetTrfState() == ZNTR_MNGR_STATE_IOUP_STOP; }));
        EXPECT_EQ(m_zntr.GetIoStateResult(), CZntrMngr::eTrfRefused);
        EXPECT_THAT(m_host.m_reports, ElementsAre("E/A Zustände konnten NICHT übertragen werden !!!"));
        ASSERT_TRUE(RunToRest());
    }
}

class IoDownload : public TrfTest
{
  protected:
    void SetUp() override
    {
        TrfTest::SetUp();
        m_zntr.SetConnected(1);
    }
    // This scripts the read-back lines the unit returns for "download iodata <part>".
    void Answer(int nPart, const std::vector<std::string>& lines)
    {
        m_unit.m_answers["download iodata " + std::to_string(nPart)] = lines;
    }
};

// Slot k takes record k - 1 of the part: slot 3 gets 0x102 with output 0x80000002, and slot 128
// gets 0x17F. All 128 slots of part 1 are filled and reported to the host, although the module
// count is 3.
TEST_F(IoDownload, PartGoesIntoTheModuleSlots)
{
    m_data.m_nCount = 3;
    Answer(1, ReadBackLines(IoRecords(128, 0x100)));
    m_zntr.StartIoDownload();
    ASSERT_TRUE(RunToRest());
    EXPECT_THAT(m_states, ElementsAre(92, 93, 94, 1)) << "from 90";
    EXPECT_THAT(LinesStarting("download"), ElementsAre("download iodata 1"));
    EXPECT_EQ(m_zntr.GetMldr(1)->m_nInputs, 0x100u);
    EXPECT_EQ(m_zntr.GetMldr(3)->m_nInputs, 0x102u);
    EXPECT_EQ(m_zntr.GetMldr(3)->m_nOutputs, 0x80000002u);
    EXPECT_EQ(m_zntr.GetMldr(128)->m_nInputs, 0x17Fu);
    EXPECT_EQ(m_zntr.GetMldr(3)->m_bAnswered, 1);
    EXPECT_EQ(m_host.m_taken.size(), 128u);
    EXPECT_EQ(m_zntr.GetIoStateResult(), CZntrMngr::eTrfEnded);
}

TEST_F(IoDownload, WrongCheckLeavesTheSlots)
{
    // A check line that does not match leaves every slot at 0 and reports nothing to the host.
    Answer(1, ReadBackLines(IoRecords(128, 0x100), false));
    m_zntr.StartIoDownload();
    ASSERT_TRUE(RunToRest());
    EXPECT_EQ(m_zntr.GetMldr(1)->m_nInputs, 0u);
    EXPECT_TRUE(m_host.m_taken.empty());
}

TEST_F(IoDownload, ModuleCountDecidesTheParts)
{
    // The download request lines are counted for each module count: 143 modules take one part, 144
    // take two, and 400 take four. The lines are cleared on each pass so that each count stands
    // alone.
    for (const auto& [nCount, nParts] : {std::pair{143, 1u}, std::pair{144, 2u}, std::pair{400, 4u}})
    {
        m_unit.m_lines.clear();
        m_data.m_nCount = nCount;
        m_zntr.StartIoDownload();
        ASSERT_TRUE(RunToRest());
        EXPECT_EQ(LinesStarting("download").size(), nParts) << nCount << " modules";
    }
}

TEST_F(IoDownload, RecordsBeyondTheBusAreLeftOut)
{
    // The last part brings far more than its 128 modules: 999 lines reach bus position 2382.
    m_data.m_nCount = 1000;
    const std::string small = IoRecords(2, 0);
    for (int nPart = 1; nPart <= 3; ++nPart)
        Answer(nPart, ReadBackLines(small));
    // Parts 1 to 3 bring two records each, so part 4 starts at bus position 3 * 128 + 1 = 385. Its
    // 1998 records fill 999 lines.
    Answer(4, ReadBackLines(IoRecords(1998, 0x4000)));
    m_zntr.StartIoDownload();
    ASSERT_TRUE(RunToRest());
    EXPECT_EQ(LinesStarting("download").size(), 4u);
    // Bus position 1000 is record 615 of part 4.
    EXPECT_EQ(m_zntr.GetMldr(1000)->m_nInputs, 0x4000u + 615);
    EXPECT_EQ(m_zntr.GetMldr(385)->m_nInputs, 0x4000u);
    EXPECT_EQ(m_host.m_taken.back(), 1000);
}

// ---------------------------------------------------------------------------------------------
// Jobs of the idle state that only send lines

TEST_F(TrfTest, BacnetParametersGoInThreeSteps)
{
    // The BACnet job runs from idle through states 120 to 122 and back to 1. The empty hostname
    // still goes out as "parameter hostname " with its trailing blank.
    m_zntr.SetPendBacnetIp(1);
    ASSERT_TRUE(RunToRest());
    EXPECT_THAT(m_states, ElementsAre(4, 120, 121, 122, 1));
    EXPECT_THAT(LinesStarting("parameter"),
                ElementsAre("parameter hostname ", "parameter description QMT/S-BACnet Zentrale",
                            "parameter location L\xFC"
                            "ftungszentrale xyz"))
        << "texts go in code page 1252";
    EXPECT_THAT(LinesStarting("bacnet"), ElementsAre("bacnet port 47808", "bacnet device 1234", "bacnet alarming 1",
                                                     "bacnet alarm-bc 0", "bacnet cov 0"));
    EXPECT_THAT(LinesStarting("ipconfig"), ElementsAre("ipconfig subnet 255.255.255.0", "ipconfig setgw 192.168.0.1",
                                                       "ipconfig setip 192.168.0.30"));
    // A restart is offered when the addresses differ from those sent before. After the first send
    // they always differ, because none were sent earlier.
    EXPECT_EQ(m_zntr.GetResetFlag(), 1) << "the first addresses sent differ from none";

    // The same addresses again: no restart offered; with DHCP only that.
    m_zntr.SetResetFlag(0);
    m_zntr.SetPendBacnetIp(1);
    ASSERT_TRUE(RunToRest());
    EXPECT_EQ(m_zntr.GetResetFlag(), 0);
    m_unit.m_lines.clear();
    m_prop.m_bac.m_bDHCPenabled = TRUE;
    m_zntr.SetPendBacnetIp(1);
    ASSERT_TRUE(RunToRest());
    // With DHCP on, "ipconfig DHCP 1" is the only ipconfig line; subnet, gateway and address are
    // not sent.
    EXPECT_THAT(LinesStarting("ipconfig"), ElementsAre("ipconfig DHCP 1"));
}

TEST_F(TrfTest, SettingWithAControlCharacterIsNotSent)
{
    // The device name with CR LF is the value missing from the expected lines. Its hostname line
    // is dropped whole, so "clear" never reaches the unit as a line of its own, while the other
    // parameters still go out.
    m_prop.m_bac.m_strDeviceName = "QMT\r\nclear";
    m_zntr.SetPendBacnetIp(1);
    ASSERT_TRUE(RunToRest());
    EXPECT_THAT(LinesStarting("parameter"),
                ElementsAre("parameter description QMT/S-BACnet Zentrale", "parameter location L\xFC"
                                                                           "ftungszentrale xyz"));
    EXPECT_TRUE(LinesStarting("clear").empty());
    ASSERT_EQ(m_host.m_reports.size(), 1u);
    EXPECT_THAT(m_host.m_reports[0], HasSubstr("Steuerzeichen"));
}

TEST_F(TrfTest, ClockIsSetOnceAfterAQuietWhile)
{
    // After 25 quiet seconds, one tick enters the clock state and the next tick sends the date and
    // time as two "clock rtc" lines. A further quiet while sends nothing more.
    m_zntr.SetZntrSteps(0x1000);
    m_clock.Advance(25);
    Tick();
    ASSERT_EQ(m_zntr.GetTrfState(), ZNTR_MNGR_STATE_CLOCK);
    Tick();
    const CTime now = CTime::GetCurrentTime();
    EXPECT_THAT(LinesStarting("clock"),
                ElementsAre("clock rtc " + now.Format("%d.%m.%Y").Str(), "clock rtc " + now.Format("%H:%M:%S").Str()));
    EXPECT_THAT(m_host.m_reports, ElementsAre("Uhrzeit synchronisiert..."));
    m_clock.Advance(25);
    Tick();
    Tick();
    EXPECT_EQ(LinesStarting("clock").size(), 2u) << "once per connection";
}

TEST_F(TrfTest, FlapRunTimeIsKeptWithinAnHour)
{
    // The run time is set in minutes and sent in seconds: 2 gives 120 and 60 gives 3600. A value
    // of 61 is above an hour, so 300 is sent and the setting is set back to 5.
    for (const auto& [nMinutes, pszLine] :
         {std::pair{2L, "parameter flapruntime 120"}, std::pair{60L, "parameter flapruntime 3600"},
          std::pair{61L, "parameter flapruntime 300"}})
    {
        m_unit.m_lines.clear();
        m_prop.m_wrtn.m_nWrtnMaxLaufzeit = nMinutes;
        m_zntr.SetPendParams(1);
        // The loop waits for the pending flag to clear and then ticks once more, so that the "poll
        // verify 1" line sent after the parameter is also seen.
        ASSERT_TRUE(RunUntil([&] { return m_zntr.GetPendParams() == 0; }));
        Tick();
        EXPECT_THAT(LinesStarting("parameter"), ElementsAre(pszLine));
        EXPECT_THAT(LinesStarting("poll"), ElementsAre("poll verify 1"));
    }
    EXPECT_EQ(m_prop.m_wrtn.m_nWrtnMaxLaufzeit, 5) << "a time above an hour is set back to 5 minutes";
}

// With monitoring on and phase 1, each poll line "[n] io <bus>" asks the next module and wraps
// after the module count. With 3 modules, two passes give 1, 2, 3, 1, 2, 3, and the phase then
// reads 4.
TEST_F(TrfTest, MonitoringPollAsksEveryModuleInTurn)
{
    m_zntr.SetConnected(1);
    m_zntr.SetMldrCount(3);
    m_zntr.SetCmd(CZntrMngr::eCmdWchnOn);
    m_zntr.SetPhase(1);
    ASSERT_TRUE(RunUntil([&] { return m_zntr.GetPollPasses() >= 2; }));
    std::vector<std::string> buses;
    for (const std::string& l : m_unit.m_lines)
        if (l.find("] io ") != std::string::npos)
            buses.push_back(l.substr(l.find("] io ") + 5));
    ASSERT_GE(buses.size(), 6u);
    EXPECT_THAT(std::vector<std::string>(buses.begin(), buses.begin() + 6), ElementsAre("1", "2", "3", "1", "2", "3"));
    EXPECT_EQ(m_zntr.GetPhase(), 4);

    // A maintenance run asks for the plant state: the poll starts over at the first module.
    m_zntr.SetStateQuery(1);
    // A state query is consumed in one tick. It resets the poll passes to 0, so the next io line
    // asks module 1 again.
    Tick();
    EXPECT_EQ(m_zntr.GetStateQuery(), 0);
    EXPECT_EQ(m_zntr.GetPollPasses(), 0);
    m_unit.m_lines.clear();
    ASSERT_TRUE(RunUntil([&] { return !m_unit.m_lines.empty(); }));
    EXPECT_THAT(m_unit.m_lines.front(), ::testing::EndsWith("] io 1"));
}

// A refused display-table block opens a box. The handler ticks 30 times, as the 200 ms timer
// would, and records the state and line count it saw. The state must stay DISPQ_END and no line
// may go out, which shows the timer does not re-enter the step while the box is open.
TEST_F(TrfTest, TimerWhileABoxIsOpenDoesNotStepAgain)
{
    PutTable(10);
    m_unit.ScriptBlocks({{"CRC ERR"}});
    m_zntr.SetPendDisplay(10);
    int nBoxes = 0;
    std::size_t nLines = 0;
    int nStateInBox = 0;
    const NPlat::MsgBoxHandler previous = NPlat::SetMessageBoxHandler([&](const NPlat::MsgBoxArgs&) {
        ++nBoxes;
        nLines = m_unit.m_lines.size();
        nStateInBox = m_zntr.GetTrfState();
        // The 200 ms timer keeps firing while the box is open.
        for (int i = 0; i < 30; ++i)
            Tick();
        return IDOK;
    });
    ASSERT_TRUE(RunUntil([&] { return nBoxes > 0; }));
    // The previous handler is restored so that later tests get the box answers they script.
    NPlat::SetMessageBoxHandler(previous);
    EXPECT_EQ(nBoxes, 1);
    EXPECT_EQ(nStateInBox, ZNTR_MNGR_STATE_DISPQ_END);
    EXPECT_EQ(m_zntr.GetTrfState(), ZNTR_MNGR_STATE_DISPQ_END) << "no step ran while the box was open";
    EXPECT_EQ(m_unit.m_lines.size(), nLines);
}
