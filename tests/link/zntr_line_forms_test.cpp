// Every form of line the central unit writes, written here character by character as the unit
// writes it (not through the simulated unit, not from the reader), through the program's
// readers: the answer record, the monitoring's class, and what the manager's handlers make of
// the line, judged field by field.
#include "framework/crc16.h"
#include "link/wchn_mngr.h"
#include "tests/link/zntr_fixture.h"

#include <gmock/gmock.h>

#include <array>
#include <cstdio>
#include <string>

using NTest::ZntrTest;

namespace
{

// The status record: "[STAT1]", 16 bytes and their CRC-16 (start value 0) high byte first, each
// as two hexadecimal digits.
std::string StatusRecord(const std::array<BYTE, 16>& bytes)
{
    NLib::CCrc16 crc(0);
    std::string line = "[STAT1]";
    char pair[3];
    for (BYTE b : bytes)
    {
        crc.AddByte(b);
        std::snprintf(pair, sizeof pair, "%02X", b);
        line += pair;
    }
    for (BYTE b : {crc.GetHigh(), crc.GetLow()})
    {
        std::snprintf(pair, sizeof pair, "%02X", b);
        line += pair;
    }
    return line;
}

const std::array<BYTE, 16> c_status{0x00, 0x0C, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00,
                                    0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00};

} // namespace

// The answer record and the monitoring's class of each form.
TEST(ZntrLineForms, EveryFormGivesItsAnswerRecord)
{
    // What a line's record holds beyond its kind: nothing unless a row says so.
    struct CForm
    {
        std::string line;
        int nKind;
        int nNumber = 0;
        const char* serial = "";
        const char* type = "";
        const char* letter = "";
        int nIoNr = 0;
        int nValue = 0;
        int nReqNr = -1;
        DWORD nInputs = 0;
        DWORD nOutputs = 0;
        int nClass = -1;
    };
    const CForm cases[] = {
        // A module of a scan: three places of bus position, ": ", seven of serial, the point, the
        // type right-aligned in eight places.
        {.line = "001: 0000101.    Tirl", .nKind = 5, .nNumber = 1, .serial = "0000101", .type = "Tirl"},
        {.line = "012: 0004711.    KABO", .nKind = 5, .nNumber = 12, .serial = "0004711", .type = "KABO"},
        {.line = "103: 0000103.    RUSK", .nKind = 5, .nNumber = 103, .serial = "0000103", .type = "RUSK"},
        {.line = "104: 0000104.    DUVO", .nKind = 5, .nNumber = 104, .serial = "0000104", .type = "DUVO"},
        {.line = "100: 0000100.  PELWEN", .nKind = 5, .nNumber = 100, .serial = "0000100", .type = "PELWEN"},
        {.line = "101: 0001001.  PELZAN", .nKind = 5, .nNumber = 101, .serial = "0001001", .type = "PELZAN"},
        {.line = "102: 0000102.   DISPQ", .nKind = 5, .nNumber = 102, .serial = "0000102", .type = "DISPQ"},
        {.line = "999: 9999999.   TIRLO", .nKind = 5, .nNumber = 999, .serial = "9999999", .type = "TIRLO"},
        // A module of a bus build with fewer or more places: no scan line.
        {.line = "1: 0000001.KABO", .nKind = 1},
        {.line = "1000: 0001000.    KABO", .nKind = 1},
        // An input or output changed.
        {.line = "SN 0000005: E007.01=1",
         .nKind = 7,
         .nNumber = 7,
         .serial = "0000005",
         .letter = "E",
         .nIoNr = 1,
         .nValue = 1,
         .nClass = 8},
        {.line = "SN 0004711: A012.32=0",
         .nKind = 7,
         .nNumber = 12,
         .serial = "0004711",
         .letter = "A",
         .nIoNr = 32,
         .nClass = 8},
        // What the reader took before the point: a blank behind the serial. A change line whose
        // serial ends in a point, not ": ", is none of the unit's: its serial names no module.
        {.line = "001: 0000101 TIRL    ", .nKind = 5, .nNumber = 1, .serial = "0000101", .type = "TIRL    "},
        {.line = "SN 0000101.E001.01=1", .nKind = 7, .serial = "0000101.E001.01=1"},
        // The I/O words of a module, as the answer to a numbered read and alone.
        {.line = "I:8000000F O:00000003 [1]",
         .nKind = 6,
         .nReqNr = 1,
         .nInputs = 0x8000000F,
         .nOutputs = 0x3,
         .nClass = 2},
        {.line = "I:0000000F O:00000001", .nKind = 6, .nInputs = 0xF, .nOutputs = 0x1, .nClass = 2},
        // The status record, read-back data, its check line, a maintenance flag.
        {.line = StatusRecord(c_status), .nKind = 100, .nClass = 2},
        {.line = "[2]00112233445566778899AABBCCDDEEFF", .nKind = 100, .nReqNr = 2, .nClass = 2},
        {.line = "[ CRC] 1B3C", .nKind = 100, .nClass = 2},
        {.line = "[7] MAINTENANCE 3 = 1", .nKind = 100, .nReqNr = 7, .nClass = 2},
        // Power supplies.
        {.line = "POWER SUPPLY 003 SN 0004711 BROKEN", .nKind = 1},
        {.line = "VERSORGUNGSSPANNUNG 003 SN 0004711 WIEDERHERGESTELLT", .nKind = 1},
        // Banners and the bus build's texts.
        {.line = "QMT/S ZENTRALE VERSION 5.0.27", .nKind = 1, .nClass = 6},
        {.line = "QMT/S CONTROLLER VERSION 5.0.27", .nKind = 1, .nClass = 6},
        {.line = "PROJECT : ANLAGE.MDB", .nKind = 1},
        {.line = "BUILDING UP RING BUS", .nKind = 1, .nClass = 2}, // begins with "build"
        {.line = "SEGMENT A: 012 MODULE", .nKind = 1},
        {.line = "Es wurden 6 Module gefunden", .nKind = 1},
        // Answers.
        {.line = "5.0.27", .nKind = 1},
        {.line = "PONG", .nKind = 8, .nClass = 1},
        {.line = "OK", .nKind = 9, .nClass = 2},
        {.line = "ERROR", .nKind = 4},
        {.line = "CRC OK", .nKind = 1, .nClass = 2},
        {.line = "CRC ERR", .nKind = 1},
    };
    CWchnMngr wchn;
    for (const auto& c : cases)
    {
        CZntrMsg rec;
        CZntrMngr::MsgToRec(c.line.c_str(), rec);
        EXPECT_EQ(rec.nKind, c.nKind) << c.line;
        EXPECT_EQ(rec.nNumber, c.nNumber) << c.line;
        EXPECT_EQ(rec.sSerial, c.serial) << c.line;
        EXPECT_EQ(rec.sType, c.type) << c.line;
        EXPECT_EQ(rec.sLetter, c.letter) << c.line;
        EXPECT_EQ(rec.nIoNr, c.nIoNr) << c.line;
        EXPECT_EQ(rec.nValue, c.nValue) << c.line;
        EXPECT_EQ(rec.nReqNr, c.nReqNr) << c.line;
        EXPECT_EQ(rec.nInputs, c.nInputs) << c.line;
        EXPECT_EQ(rec.nOutputs, c.nOutputs) << c.line;
        EXPECT_EQ(rec.sText, c.line.c_str()) << c.line;
        EXPECT_EQ(wchn.ClassifyLine(c.line.c_str()), c.nClass) << c.line;
    }
}

// A module line of a scan or a bus build, however many places its bus position has: the slot of
// that position gets the serial and the type and is present.
TEST_F(ZntrTest, ModuleLinesOfEveryWidthFillTheirSlot)
{
    struct
    {
        const char* line;
        int nBus;
        long nSerial;
        int nType;
    } cases[] = {
        {"001: 0000101.    Tirl", 1, 101, 2},
        {"012: 0004711.    KABO", 12, 4711, 1},
        {"103: 0000103.    RUSK", 103, 103, 6},
        {"104: 0000104.    DUVO", 104, 104, 3},
        {"100: 0000100.  PELWEN", 100, 100, 4},
        {"101: 0001001.  PELZAN", 101, 1001, 5},
        {"102: 0000102.   DISPQ", 102, 102, 8},
        {"999: 9999999.   TIRLO", 999, 9999999, 7},
        {"2: 0000002.KABO", 2, 2, 1},
        {"13: 0000013.TIRL", 13, 13, 2},
        {"1000: 0001000.    KABO", 1000, 1000, 1},
    };
    LinkUp();
    for (const auto& c : cases)
    {
        // Each line on its own, not chained to the one before into the segments of a bus build.
        m_clock.Advance(16);
        Answer(c.line);
        const CZntrMngr::CMldrSlot& s = *m_zntr.GetMldr(c.nBus);
        EXPECT_EQ(s.m_nSerial, c.nSerial) << c.line;
        CString sSerial;
        sSerial.Format("%07ld", c.nSerial);
        EXPECT_EQ(s.m_sSerial, sSerial) << c.line;
        EXPECT_EQ(s.m_nType, c.nType) << c.line;
        EXPECT_EQ(s.m_bPresent, 1) << c.line;
        EXPECT_EQ(m_zntr.GetBusBuild(), CZntrMngr::eBusReported) << c.line;
    }
}

// A change line: the bit of its letter and number in the slot of its bus position.
TEST_F(ZntrTest, ChangeLinesOfTheUnitSetTheirBit)
{
    struct
    {
        const char* line;
        int nBus;
        DWORD nInputs;
        DWORD nOutputs;
    } cases[] = {
        {"SN 0000005: E007.01=1", 7, 0x1, 0},
        {"SN 0000005: E007.16=1", 7, 0x8000, 0},
        {"SN 0004711: A012.32=1", 12, 0, 0x80000000},
        {"SN 0004711: A012.02=1", 12, 0, 0x2},
    };
    LinkUp();
    for (const auto& c : cases)
    {
        CZntrMngr::CMldrSlot& s = *m_zntr.GetMldr(c.nBus);
        s.m_nInputs = s.m_nOutputs = 0;
        Answer(c.line);
        EXPECT_EQ(s.m_nInputs, c.nInputs) << c.line;
        EXPECT_EQ(s.m_nOutputs, c.nOutputs) << c.line;
    }
}

// Power supplies fail and come back, in both languages.
TEST_F(ZntrTest, PowerSupplyLinesOfTheUnit)
{
    struct
    {
        const char* line;
        int nBus;
        BYTE nFailed;
    } cases[] = {
        {"POWER SUPPLY 003 SN 0004711 BROKEN", 3, 1},
        {"POWER SUPPLY 003 SN 0004711 REPAIRED", 3, 0},
        {"VERSORGUNGSSPANNUNG 012 SN 0000012 AUSGEFALLEN", 12, 1},
        {"VERSORGUNGSSPANNUNG 012 SN 0000012 WIEDERHERGESTELLT", 12, 0},
    };
    LinkUp();
    m_zntr.SetMldrCount(20);
    for (const auto& c : cases)
    {
        Answer(c.line);
        EXPECT_EQ(m_zntr.GetMldr(c.nBus)->m_bSupplyFail, c.nFailed) << c.line;
    }
}

// The status record, an I/O answer, read-back data with its check line, the banners.
TEST_F(ZntrTest, RecordsAnswersAndBannersOfTheUnit)
{
    LinkUp();
    Answer(StatusRecord(c_status));
    const CProt_DP::CBusState& bus = m_prot.GetBusState();
    EXPECT_EQ(bus.m_nModules, 12);
    EXPECT_EQ(bus.m_nSegA, 12);
    EXPECT_EQ(bus.m_nSegB, 0);
    EXPECT_EQ(bus.m_bPortA, 1);
    EXPECT_EQ(bus.m_bLinksOff, 1);

    ASSERT_EQ(m_zntr.ReadMldrIo(12, false), 1);
    Answer("I:8000000F O:00000003 [1]");
    EXPECT_EQ(m_zntr.GetMldr(12)->m_nInputs, 0x8000000Fu);
    EXPECT_EQ(m_zntr.GetMldr(12)->m_nOutputs, 0x3u);
    EXPECT_EQ(m_zntr.GetMldr(12)->m_bAnswered, 1);

    Answer("[2]00112233445566778899AABBCCDDEEFF");
    Answer("[ CRC] 1B3C");
    EXPECT_EQ(m_zntr.GetTransferBuf()[CZntrMngr::READBACK_OFFSET + 32], 0x00);
    EXPECT_EQ(m_zntr.GetTransferBuf()[CZntrMngr::READBACK_OFFSET + 47], 0xFF);
    EXPECT_EQ(m_zntr.GetReadBackLen(), 48);
    EXPECT_EQ(m_zntr.GetReadBackCrc(), 0x1B3C);

    Answer("PROJECT : ANLAGE.MDB");
    EXPECT_EQ(m_zntr.GetPrevUnitProject(), "ANLAGE.MDB");
    m_prot.SetLinkUp(0);
    Answer("QMT/S ZENTRALE VERSION 5.0.27");
    EXPECT_EQ(m_prot.GetLinkUp(), 1);
    EXPECT_EQ(m_zntr.GetUnitProject(), "") << "a restart forgets the project the unit named";
}
