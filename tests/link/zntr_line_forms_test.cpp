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
    struct
    {
        std::string line;
        int nKind;
        int nNumber;
        const char* serial;
        const char* type;
        const char* letter;
        int nIoNr;
        int nValue;
        int nReqNr;
        DWORD nInputs;
        DWORD nOutputs;
        int nClass;
    } cases[] = {
        // A module of a scan: three places of bus position, ": ", seven of serial, the point, the
        // type right-aligned in eight places.
        {"001: 0000101.    Tirl", 5, 1, "0000101", "Tirl", "", 0, 0, -1, 0, 0, -1},
        {"012: 0004711.    KABO", 5, 12, "0004711", "KABO", "", 0, 0, -1, 0, 0, -1},
        {"103: 0000103.    RUSK", 5, 103, "0000103", "RUSK", "", 0, 0, -1, 0, 0, -1},
        {"104: 0000104.    DUVO", 5, 104, "0000104", "DUVO", "", 0, 0, -1, 0, 0, -1},
        {"100: 0000100.  PELWEN", 5, 100, "0000100", "PELWEN", "", 0, 0, -1, 0, 0, -1},
        {"101: 0001001.  PELZAN", 5, 101, "0001001", "PELZAN", "", 0, 0, -1, 0, 0, -1},
        {"102: 0000102.   DISPQ", 5, 102, "0000102", "DISPQ", "", 0, 0, -1, 0, 0, -1},
        {"999: 9999999.   TIRLO", 5, 999, "9999999", "TIRLO", "", 0, 0, -1, 0, 0, -1},
        // A module of a bus build with fewer or more places: no scan line.
        {"1: 0000001.KABO", 1, 0, "", "", "", 0, 0, -1, 0, 0, -1},
        {"1000: 0001000.    KABO", 1, 0, "", "", "", 0, 0, -1, 0, 0, -1},
        // An input or output changed.
        {"SN 0000005: E007.01=1", 7, 7, "0000005", "", "E", 1, 1, -1, 0, 0, 8},
        {"SN 0004711: A012.32=0", 7, 12, "0004711", "", "A", 32, 0, -1, 0, 0, 8},
        // What the reader took before the point: a blank behind the serial. A change line whose
        // serial ends in a point, not ": ", is none of the unit's: its serial names no module.
        {"001: 0000101 TIRL    ", 5, 1, "0000101", "TIRL    ", "", 0, 0, -1, 0, 0, -1},
        {"SN 0000101.E001.01=1", 7, 0, "0000101.E001.01=1", "", "", 0, 0, -1, 0, 0, -1},
        // The I/O words of a module, as the answer to a numbered read and alone.
        {"I:8000000F O:00000003 [1]", 6, 0, "", "", "", 0, 0, 1, 0x8000000F, 0x3, 2},
        {"I:0000000F O:00000001", 6, 0, "", "", "", 0, 0, -1, 0xF, 0x1, 2},
        // The status record, read-back data, its check line, a maintenance flag.
        {StatusRecord(c_status), 100, 0, "", "", "", 0, 0, -1, 0, 0, 2},
        {"[2]00112233445566778899AABBCCDDEEFF", 100, 0, "", "", "", 0, 0, 2, 0, 0, 2},
        {"[ CRC] 1B3C", 100, 0, "", "", "", 0, 0, -1, 0, 0, 2},
        {"[7] MAINTENANCE 3 = 1", 100, 0, "", "", "", 0, 0, 7, 0, 0, 2},
        // Power supplies.
        {"POWER SUPPLY 003 SN 0004711 BROKEN", 1, 0, "", "", "", 0, 0, -1, 0, 0, -1},
        {"VERSORGUNGSSPANNUNG 003 SN 0004711 WIEDERHERGESTELLT", 1, 0, "", "", "", 0, 0, -1, 0, 0, -1},
        // Banners and the bus build's texts.
        {"QMT/S ZENTRALE VERSION 5.0.27", 1, 0, "", "", "", 0, 0, -1, 0, 0, 6},
        {"QMT/S CONTROLLER VERSION 5.0.27", 1, 0, "", "", "", 0, 0, -1, 0, 0, 6},
        {"PROJECT : ANLAGE.MDB", 1, 0, "", "", "", 0, 0, -1, 0, 0, -1},
        {"BUILDING UP RING BUS", 1, 0, "", "", "", 0, 0, -1, 0, 0, 2}, // begins with "build"
        {"SEGMENT A: 012 MODULE", 1, 0, "", "", "", 0, 0, -1, 0, 0, -1},
        {"Es wurden 6 Module gefunden", 1, 0, "", "", "", 0, 0, -1, 0, 0, -1},
        // Answers.
        {"5.0.27", 1, 0, "", "", "", 0, 0, -1, 0, 0, -1},
        {"PONG", 8, 0, "", "", "", 0, 0, -1, 0, 0, 1},
        {"OK", 9, 0, "", "", "", 0, 0, -1, 0, 0, 2},
        {"ERROR", 4, 0, "", "", "", 0, 0, -1, 0, 0, -1},
        {"CRC OK", 1, 0, "", "", "", 0, 0, -1, 0, 0, 2},
        {"CRC ERR", 1, 0, "", "", "", 0, 0, -1, 0, 0, -1},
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
