// The central unit's lines as the manager reads them: the answer record, module lines and bus
// texts, the status record, power supplies, read-back data, I/O answers and change lines.
// Lines arrive through the protocol engine as the unit sends them.
#include "framework/logfile.h"
#include "tests/link/zntr_fixture.h"
#include "tests/support/zntr/sim_zntr.h"

#include <QFile>

#include <gmock/gmock.h>

using NTest::CSimZntr;
using NTest::ZntrTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace
{
// Reads the whole communication log as it stands on disk, so that tests can search it for the
// messages the manager writes. If the file cannot be opened, it returns an empty string and every
// HasSubstr check on it fails.
std::string CommLog()
{
    QFile f(QString::fromStdString(g_logComm.GetPath().Str()));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// The present flags of bus positions 1 to n.
std::string Present(const CZntrMngr& z, int n)
{
    // Builds one character per position, starting at bus position 1, because GetMldr takes
    // positions that count from 1. For example, with modules at 1, 2 and 9 and n = 10, the result
    // is "1100000010".
    std::string s;
    for (int i = 0; i < n; ++i)
        s += z.GetMldr(i + 1)->m_bPresent ? '1' : '0';
    return s;
}
} // namespace

TEST(ZntrMsgToRec, LinesBecomeAnswerRecords)
{
    struct
    {
        const char* line;
        int nKind;
        int nSubKind;
        int nNumber;
        int nReqNr;
        const char* serial;
        const char* type;
    } cases[] = {
        {"[7] io 12", 100, 1, 12, 7, "", ""},
        {"[7] IO 12", 100, 1, 12, 7, "", ""},
        {"[7] update 9", 100, 2, 9, 7, "", ""},
        {"[12] MAINTENANCE 3 = 1", 100, 0, 0, 12, "", ""},
        {"[STAT1]000A000A0000000000000000000000001234", 100, 0, 0, -1, "", ""},
        {"[ CRC] 1B3C", 100, 0, 0, -1, "", ""},
        {"[] io 12", 100, 1, 12, -1, "", ""},
        {"012: 0004711 KABO    ", 5, 0, 12, -1, "0004711", "KABO    "},
        {"012: 0004711    TIRL", 5, 0, 12, -1, "0004711", "TIRL"},
        {"12: 0004711.KABO", 1, 0, 0, -1, "", ""},
        {"I:0000000F O:00000003 [5]", 6, 0, 0, 5, "", ""},
        {"OK", 9, 0, 0, -1, "", ""},
        {"ok 3", 9, 0, 0, -1, "", ""},
        {"off 3", 10, 0, 0, -1, "", ""},
        {"ERROR 17", 4, 0, 0, -1, "", ""},
        {"External access disabled", 4, 0, 0, -1, "", ""},
        {"PONG", 8, 0, 0, -1, "", ""},
        {"PONGS", 1, 0, 0, -1, "", ""},
        {"ping", 11, 0, 0, -1, "", ""},
        {"MAINTENANCE 3 = 1", 12, 0, 0, -1, "", ""},
        {"Zentrale bereit", 1, 0, 0, -1, "", ""},
        {"", 0, 0, 0, -1, "", ""},
    };
    // Each record is checked field by field, and sText must always hold the whole line unchanged.
    // This holds even for the empty line, which gives kind 0 and request number -1.
    for (const auto& c : cases)
    {
        CZntrMsg rec;
        CZntrMngr::MsgToRec(c.line, rec);
        EXPECT_EQ(rec.nKind, c.nKind) << c.line;
        EXPECT_EQ(rec.nSubKind, c.nSubKind) << c.line;
        EXPECT_EQ(rec.nNumber, c.nNumber) << c.line;
        EXPECT_EQ(rec.nReqNr, c.nReqNr) << c.line;
        EXPECT_EQ(rec.sSerial, c.serial) << c.line;
        EXPECT_EQ(rec.sType, c.type) << c.line;
        EXPECT_EQ(rec.sText, c.line) << c.line;
    }
}

TEST(ZntrMsgToRec, SerialNumberAndIoStateLines)
{
    CZntrMsg rec;
    // ChangeLine(4711, 'E', 12, 3, 1) gives the serial zero-padded to seven digits, the letter,
    // bus position 12, I/O number 3 and value 1, each in its own field.
    CZntrMngr::MsgToRec(CSimZntr::ChangeLine(4711, 'E', 12, 3, 1).c_str(), rec);
    EXPECT_EQ(rec.nKind, CZntrMsg::eSerial);
    EXPECT_EQ(rec.sSerial, "0004711");
    EXPECT_EQ(rec.sLetter, "E");
    EXPECT_EQ(rec.nNumber, 12);
    EXPECT_EQ(rec.nIoNr, 3);
    EXPECT_EQ(rec.nValue, 1);

    CZntrMngr::MsgToRec("on 1", rec);
    EXPECT_EQ(rec.nKind, CZntrMsg::eOnOff);
    EXPECT_EQ(rec.nOnOff, 1);
    // The input word is read on its own, so a damaged output word does not stop the input word
    // from being parsed.
    CZntrMngr::MsgToRec("I:8000000F O:0000ZZ03", rec);
    EXPECT_EQ(rec.nKind, CZntrMsg::eIoState);
    EXPECT_EQ(rec.nInputs, 0x8000000Fu);
    EXPECT_EQ(rec.nOutputs, 0u) << "a word that is not hexadecimal reads 0";
}

TEST_F(ZntrTest, ModuleLineFillsItsSlot)
{
    // A module line on a running link claims slot 12 and starts the bus build. It also raises the
    // reported module count to 12, and the slot is reported to the host as both taken and updated.
    LinkUp();
    Answer(CSimZntr::ModuleLine(12, 4711, "KABO"));
    const CZntrMngr::CMldrSlot& s = *m_zntr.GetMldr(12);
    EXPECT_EQ(s.m_sSerial, "0004711");
    EXPECT_EQ(s.m_nSerial, 4711);
    EXPECT_EQ(s.m_nType, 1);
    EXPECT_EQ(s.m_bPresent, 1);
    EXPECT_EQ(m_zntr.GetBusBuild(), CZntrMngr::eBusReported);
    EXPECT_TRUE(m_zntr.GetPhase() & CZntrMngr::PHASE_BUS_BUILD);
    EXPECT_EQ(m_zntr.GetConnected(), 1);
    EXPECT_EQ(m_prot.GetBusState().m_nModules, 12);
    EXPECT_THAT(m_host.m_taken, ElementsAre(12));
    EXPECT_THAT(m_host.m_updated, ElementsAre(12));
}

TEST_F(ZntrTest, DamagedModuleLinesChangeNothing)
{
    LinkUp();
    // The rejected lines are: position 1001 (out of range), position 0, a serial with a non-digit,
    // an empty serial, and a negative position.
    for (const char* line : {"1001: 0004711.KABO", "0: 0004711.KABO", "12: 47X1.KABO", "12: .KABO", "-3: 0004711.KABO"})
        Answer(line);
    for (int nBus = 1; nBus <= CZntrMngr::MLDR_SLOTS; ++nBus)
        ASSERT_TRUE(m_zntr.GetMldr(nBus)->m_sSerial.IsEmpty() && !m_zntr.GetMldr(nBus)->m_bPresent);
    EXPECT_EQ(m_zntr.GetBusBuild(), 0);
    EXPECT_EQ(m_zntr.GetConnected(), 0);
    EXPECT_TRUE(m_host.m_taken.empty());
    EXPECT_THAT(CommLog(), HasSubstr("module line ignored: 1001: 0004711.KABO"));
}

TEST_F(ZntrTest, BusBuildChainsTheSegmentsFromBothEnds)
{
    LinkUp();
    Answer("BUILDING UP RING BUS");
    EXPECT_EQ(m_zntr.GetBusBuild(), CZntrMngr::eBusStarted);
    // Positions 1, 2 and 3 arrive in an unbroken run from one end, and 10 then 9 from the other
    // end. So segment A is 3 and segment B is 2. The highest position seen, 10, becomes the module
    // count, and the 5 lines received give the reached count.
    for (int nBus : {1, 2, 3, 10, 9})
        Answer(CSimZntr::ModuleLine(nBus, 100 + nBus, "TIRL"));
    const CProt_DP::CBusState& bus = m_prot.GetBusState();
    EXPECT_EQ(bus.m_nSegA, 3);
    EXPECT_EQ(bus.m_nSegB, 2);
    EXPECT_EQ(bus.m_bPortA, 1);
    EXPECT_EQ(bus.m_bPortB, 1);
    EXPECT_EQ(bus.m_nModules, 10);
    EXPECT_EQ(bus.m_nReached, 5);
    // Positions 1 to 3 and 9 to 10 are present; 4 to 8 and 11 were never reported.
    EXPECT_EQ(Present(m_zntr, 11), "11100000110");

    Answer("RING BUS SUCCESSFULLY BUILT");
    EXPECT_EQ(m_zntr.GetBusBuild(), CZntrMngr::eBusEnded);
    EXPECT_EQ(m_zntr.GetBuildFlag(), 1) << "a ring reached from both ends is broken";
    EXPECT_THAT(m_host.m_reports, ElementsAre("Busaufbau gestartet...", "Busaufbau beendet"));
    // Segment lines replace the counts taken from the chain. A count of 1500 is rejected, so
    // segment A keeps the 4 from the line before.
    Answer("SEGMENT A: 4 MODULE");
    Answer("SEGMENT B:   6 MODULES");
    Answer("SEGMENT A: 1500 MODULE");
    EXPECT_EQ(bus.m_nSegA, 4);
    EXPECT_EQ(bus.m_nSegB, 6);
    Answer("QUIT KEY PRESSED");
    EXPECT_EQ(m_zntr.GetBuildFlag(), 0);

    // A new build start clears the presence flags and zeroes the bus counts and ports, so earlier
    // module lines do not carry over into the new build.
    Answer("STARTE BUS-AUFBAU AUS RICHTUNG A");
    EXPECT_EQ(Present(m_zntr, 11), "00000000000");
    EXPECT_EQ(bus.m_nModules + bus.m_nSegA + bus.m_nSegB + bus.m_bPortA + bus.m_bPortB, 0);
}

TEST_F(ZntrTest, ModuleLinesMoreThan15SecondsApartDoNotChain)
{
    LinkUp();
    Answer("BUILDING UP RING BUS");
    Answer(CSimZntr::ModuleLine(1, 101, "KABO"));
    // With a 16-second gap, module 2 no longer extends segment A, which stays at 1. It still
    // raises the module count to 2.
    m_clock.Advance(16);
    Answer(CSimZntr::ModuleLine(2, 102, "KABO"));
    EXPECT_EQ(m_prot.GetBusState().m_nSegA, 1);
    EXPECT_EQ(m_prot.GetBusState().m_nModules, 2);
}

TEST_F(ZntrTest, StatusRecordFillsTheBusStateOnlyWhenItsCheckHolds)
{
    // The record bytes, in the order they are sent. Byte 1 holds the module count of 12, which
    // shows that bytes 0 and 1 form one big-endian count. So tooMany below counts 0x03F4 = 1012
    // modules.
    std::array<std::uint8_t, 16> b{};
    b[1] = 12; // modules
    b[3] = 7;  // segment A
    b[5] = 5;  // segment B
    b[6] = 0x05;
    b[7] = 0x20;
    b[10] = 0x31; // port A, port B, links switched off
    // Bytes 11 to 13 are expected back as nibbles and pairs. From 0xA3, the low nibble is 3 and
    // the high nibble is 10. Bytes 11 and 12 together give 0xA344, and bytes 12 and 13 give
    // 0x4455.
    b[11] = 0xA3;
    b[12] = 0x44;
    b[13] = 0x55;
    std::array<std::uint8_t, 16> tooMany = b;
    tooMany[0] = 0x03; // 780 + 12 modules: more than the bus has
    tooMany[1] = 0xF4;
    std::string nonHex = CSimZntr::StatusLine(b);
    // Position 20 lies inside the hex part of the record, so this one non-hex character must make
    // the whole record be rejected.
    nonHex[20] = 'G';
    struct
    {
        std::string line;
        bool bTaken;
    } cases[] = {
        {CSimZntr::StatusLine(b, true), false},         {CSimZntr::StatusLine(b, false, "[STAT2]"), false},
        {CSimZntr::StatusLine(tooMany), false},         {nonHex, false},
        {CSimZntr::StatusLine(b).substr(0, 42), false}, {CSimZntr::StatusLine(b), true},
    };
    // The valid record comes last, so each rejected case before it is checked against a bus state
    // that is still all zero.
    LinkUp();
    for (const auto& c : cases)
    {
        Answer(c.line);
        const CProt_DP::CBusState& bus = m_prot.GetBusState();
        ASSERT_EQ(bus.m_nModules, c.bTaken ? 12 : 0) << c.line;
        if (!c.bTaken)
            continue;
        EXPECT_EQ(bus.m_nSegA, 7);
        EXPECT_EQ(bus.m_nSegB, 5);
        EXPECT_EQ(bus.m_nReached, 12);
        EXPECT_EQ(bus.m_nStat67, 0x120);
        EXPECT_EQ(bus.m_nStat6Field, 1);
        EXPECT_EQ(bus.m_bPortA, 1);
        EXPECT_EQ(bus.m_bPortB, 1);
        EXPECT_EQ(bus.m_bLinksOff, 1);
        EXPECT_EQ(bus.m_bStatBit1, 0);
        EXPECT_EQ(bus.m_nStat11Lo, 3);
        EXPECT_EQ(bus.m_nStat11Hi, 10);
        EXPECT_EQ(bus.m_nStat1112, 0xA344);
        EXPECT_EQ(bus.m_nStat1213, 0x4455);
        // The 12 reported modules mark positions 1 to 12 as present, and position 13 stays empty.
        EXPECT_EQ(Present(m_zntr, 13), "1111111111110");
        EXPECT_EQ(m_zntr.GetTransferBuf()[CZntrMngr::READBACK_OFFSET + 1], 12)
            << "the record is kept in the read-back area";
    }
    EXPECT_THAT(CommLog(), HasSubstr("status record with a wrong check ignored"));
    EXPECT_THAT(CommLog(), HasSubstr("status record with counts beyond the bus ignored"));
}

TEST_F(ZntrTest, PowerSupplyOfAModuleFailsAndComesBack)
{
    LinkUp();
    // Only positions 1 to 5 belong to the installation. So below, a supply line for 007 is
    // ignored, as are a line with no position and a line with position 000.
    m_zntr.SetMldrCount(5);
    Answer("POWER SUPPLY 003 SN 0004711 BROKEN");
    EXPECT_EQ(m_zntr.GetMldr(3)->m_bSupplyFail, 1);
    EXPECT_THAT(m_host.m_taken, ElementsAre(3));
    // The German restore line clears the same flag that the English failure line set.
    Answer("VERSORGUNGSSPANNUNG 003 SN 0004711 WIEDERHERGESTELLT");
    EXPECT_EQ(m_zntr.GetMldr(3)->m_bSupplyFail, 0);
    for (const char* line :
         {"POWER SUPPLY 007 SN 0004711 BROKEN", "POWER SUPPLY SN 0004711 BROKEN", "POWER SUPPLY 000 SN 0004711 BROKEN"})
        Answer(line);
    for (int nBus = 1; nBus <= CZntrMngr::MLDR_SLOTS; ++nBus)
        ASSERT_EQ(m_zntr.GetMldr(nBus)->m_bSupplyFail, 0);
}

TEST_F(ZntrTest, ReadBackDataAndItsCheckValue)
{
    LinkUp();
    // Block 2 holds 16 bytes, which land at read-back offsets 2 × 16 = 32 through 47. The
    // read-back length grows to the end of the highest block written: (2 + 1) × 16 = 48.
    Answer("[2]00112233445566778899AABBCCDDEEFF");
    const auto at = [&](int i) {
        return m_zntr.GetTransferBuf()[static_cast<std::size_t>(CZntrMngr::READBACK_OFFSET + i)];
    };
    EXPECT_EQ(at(32), 0x00);
    EXPECT_EQ(at(33), 0x11);
    EXPECT_EQ(at(47), 0xFF);
    EXPECT_EQ(m_zntr.GetReadBackLen(), 48);
    Answer("[ CRC] 1B3C");
    EXPECT_EQ(m_zntr.GetReadBackCrc(), 0x1B3C);
    // A trailing space and a non-hex digit each make the check-value line be rejected, so the
    // earlier value 0x1B3C is kept.
    Answer("[ CRC] 1B3C ");
    Answer("[ CRC] 1X3C");
    EXPECT_EQ(m_zntr.GetReadBackCrc(), 0x1B3C) << "a line of another length or with other characters";

    // One line has a non-hex character and the other has only 31 hex digits, so block 3 is written
    // by neither. Offset 48 stays 0 and the length stays 48.
    Answer("[3]00112233445566778899AABBCCDDEEFG");
    Answer("[3]00112233445566778899AABBCCDDEEF");
    EXPECT_EQ(at(48), 0);
    EXPECT_EQ(m_zntr.GetReadBackLen(), 48);
    EXPECT_EQ(m_zntr.GetReadBackCrc(), 0x1B3C);
}

TEST_F(ZntrTest, IoAnswerFillsTheModuleOfItsRequest)
{
    LinkUp();
    // ReadMldrIo returns the number of the request it queues. The answer carries that number in
    // brackets, and this is how the words are matched to module 12.
    const int n = m_zntr.ReadMldrIo(12, false);
    Answer(CSimZntr::IoAnswer(0x8000000F, 0x3, n));
    const CZntrMngr::CMldrSlot& s = *m_zntr.GetMldr(12);
    EXPECT_EQ(s.m_nInputs, 0x8000000Fu);
    EXPECT_EQ(s.m_nOutputs, 0x3u);
    EXPECT_EQ(s.m_bAnswered, 1);
    // A request that has been answered has its number set to -1, while the result stays readable
    // through GetMldrIoResult.
    EXPECT_EQ(m_zntr.GetReq(n).nNumber, -1);
    DWORD nIn = 0;
    DWORD nOut = 0;
    EXPECT_EQ(m_zntr.GetMldrIoResult(n, 12, nIn, nOut), CZntrMngr::eReqOk);
    EXPECT_EQ(nIn, 0x8000000Fu);
    EXPECT_EQ(nOut, 0x3u);
    // The result is tied to the module it was asked for, so reading it as module 13 gives
    // eReqOther.
    EXPECT_EQ(m_zntr.GetMldrIoResult(n, 13, nIn, nOut), CZntrMngr::eReqOther);

    // The same answer once more: another number now, no module changes.
    Answer(CSimZntr::IoAnswer(0x1, 0x1, n));
    // A second answer with the same number is marked -2 on the request, and the words it carries
    // are dropped.
    EXPECT_EQ(m_zntr.GetReq(n).nNumber, -2);
    EXPECT_EQ(s.m_nInputs, 0x8000000Fu);
}

TEST_F(ZntrTest, DamagedIoAnswersChangeNothing)
{
    LinkUp();
    const int n = m_zntr.ReadMldrIo(12, false);
    const std::string num = std::to_string(n);
    for (const std::string& line :
         {"I:0000000G O:00000003 [" + num + "]", "I:0000000F O:0000003 [" + num + "]",
          std::string("I:0000000F O:00000003 [150]"), std::string("I:0000000F O:00000003 [x1]")})
        Answer(line);
    // None of the damaged answers is taken. The module words stay zero and the request keeps its
    // own number without becoming valid.
    EXPECT_EQ(m_zntr.GetMldr(12)->m_nInputs, 0u);
    EXPECT_EQ(m_zntr.GetReq(n).nNumber, n);
    EXPECT_EQ(m_zntr.GetReq(n).bValid, 0);
    // No slot holds -2, so none of the damaged lines was treated as a repeated answer.
    for (int i = 0; i < CZntrMngr::REQ_SLOTS; ++i)
        ASSERT_NE(m_zntr.GetReq(i).nNumber, -2);
}

TEST_F(ZntrTest, ChangeLinesSetOneBitOfTheirModule)
{
    struct
    {
        std::string line;
        DWORD nInputs;
        DWORD nOutputs;
    } cases[] = {
        {CSimZntr::ChangeLine(4711, 'E', 12, 3, 1), 0x4, 0},
        {CSimZntr::ChangeLine(4711, 'A', 12, 32, 1), 0, 0x80000000},
        {CSimZntr::ChangeLine(4711, 'A', 12, 33, 1), 0, 0},
        {CSimZntr::ChangeLine(4711, 'E', 12, 0, 1), 0, 0},
        {CSimZntr::ChangeLine(4711, 'E', 1001, 3, 1), 0, 0},
        {"SN 0004711: E012.3=X", 0, 0},
        {"SN 0004711: X012.3=1", 0, 0},
    };
    LinkUp();
    for (const auto& c : cases)
    {
        // The words are cleared and m_bAnswered is set before each line, so each case shows only
        // what its own line changed. A line that sets a bit also clears m_bAnswered.
        m_zntr.GetMldr(12)->m_nInputs = 0;
        m_zntr.GetMldr(12)->m_nOutputs = 0;
        m_zntr.GetMldr(12)->m_bAnswered = 1;
        Answer(c.line);
        EXPECT_EQ(m_zntr.GetMldr(12)->m_nInputs, c.nInputs) << c.line;
        EXPECT_EQ(m_zntr.GetMldr(12)->m_nOutputs, c.nOutputs) << c.line;
        EXPECT_EQ(m_zntr.GetMldr(12)->m_bAnswered, c.nInputs | c.nOutputs ? 0 : 1) << c.line;
    }
    // Only the two lines that set a bit report the module to the host.
    EXPECT_THAT(m_host.m_updated, ElementsAre(12, 12));
}

TEST_F(ZntrTest, ResetOfTheModuleStatesKeepsTheWords)
{
    // With three modules in the installation, only slots 1 to 3 get their change and answer flags
    // reset.
    m_zntr.SetMldrCount(3);
    for (int nBus = 1; nBus <= CZntrMngr::MLDR_SLOTS; ++nBus)
    {
        CZntrMngr::CMldrSlot& s = *m_zntr.GetMldr(nBus);
        s.m_bChanged = s.m_bAnswered = 1;
        s.m_nInputs = 5;
    }
    m_zntr.SetPhase(CZntrMngr::PHASE_BUS_BUILD | 4);
    m_zntr.SetPollPasses(2);
    // The reset clears the bus-build bit of the phase, leaving 4, and sets the poll passes back to
    // zero. The input and output words of every slot are left as they are.
    m_zntr.ResetMldrStates();
    EXPECT_EQ(m_zntr.GetMldr(3)->m_bChanged + m_zntr.GetMldr(3)->m_bAnswered, 0);
    EXPECT_EQ(m_zntr.GetMldr(4)->m_bChanged, 1) << "only the modules of the installation";
    EXPECT_EQ(m_zntr.GetMldr(1)->m_nInputs, 5u);
    EXPECT_EQ(m_zntr.GetPhase(), 4);
    EXPECT_EQ(m_zntr.GetPollPasses(), 0);
}
