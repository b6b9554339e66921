// Scan lines of other forms than the unit's own, through commissioning: a form the unit wrote
// before its point is taken, a serial no module can have is refused.
#include "tests/link/inbt_fixture.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using NTest::CSimZntr;
using ::testing::HasSubstr;

namespace
{
// The project of every case: Tirl 0000101 at bus 1 and 0000102 at bus 2, nothing logged.
class InbtScanLine : public NTest::InbtTest
{
  protected:
    void TwoTirls()
    {
        Exec("DELETE FROM MelderS");
        Exec("DELETE FROM MelderEA");
        m_rec.m_log.clear();
        MakeMldr("Tirl", "0000101", 1);
        MakeMldr("Tirl", "0000102", 2);
    }
};

TEST_F(InbtScanLine, ScanLinesOfOtherFormsAreTakenOrRefusedByTheirSerial)
{
    const std::string l2 = CSimZntr::ScanLine(2, 102, "TIRL");
    const struct
    {
        const char* pszCase;
        std::string line1;
        bool bTaken;
    } cases[] = {
        {"the unit's form", "001: 0000101.    TIRL", true},
        {"seven digits and a blank, no point", "001: 0000101     TIRL", true},
        {"the type left-aligned with trailing blanks", "001: 0000101.TIRL    ", true},
        {"trailing blanks behind the type", "001: 0000101.    TIRL   ", true},
        {"serial 0000000", "001: 0000000.    TIRL", false},
        {"a short serial", "001: 101.    TIRL    ", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszCase);
        TwoTirls();
        m_sim.ScriptAnswer("scan a", {c.line1, l2, "Es wurden 2 Module gefunden"});
        const std::string before = Stored();
        Start();
        ASSERT_TRUE(StepUntil([&] {
            return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser || m_pInbt->GetResult() != CInbtMngr::eResIdle;
        })) << LogText();
        if (c.bTaken)
        {
            // The scan matches the project: commissioning runs through without a halt.
            EXPECT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
            ASSERT_EQ(m_pInbt->GetFoundCount(), 2) << LogText();
            EXPECT_EQ(m_pInbt->GetFound().at(0).sSerial, CString("0000101"));
            EXPECT_EQ(m_pInbt->GetFound().at(0).nType, 2);
            EXPECT_THAT(LogText(), ::testing::Not(HasSubstr("Ungültige Meldung")));
        }
        else
        {
            EXPECT_EQ(m_pInbt->GetResult(), CInbtMngr::eResFailed) << LogText();
            EXPECT_EQ(Stored(), before);
            EXPECT_THAT(LogText(), HasSubstr("Ungültige Meldung der Bussuche (Seriennummer nicht 7 Ziffern"));
        }
        m_pInbt->Reset();
    }
}

// A scan line cut mid-way whose rest comes only after the engine's answer deadline: the module is
// taken whole or the scan fails saying so, never a module of a cut serial.
TEST_F(InbtScanLine, ScanLineCutMidWayAndCompletedAfterTheDeadline)
{
    const struct
    {
        const char* pszCase;
        const char* pszHead;
        const char* pszRest;
    } cases[] = {
        {"cut in the serial", "002: 00001", "02.    TIRL\r\n"},
        {"cut behind the point", "002: 0000102.  ", "  TIRL\r\n"},
        {"cut before the line end", "002: 0000102.    TIRL", "\r\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszCase);
        TwoTirls();
        const std::string before = Stored();
        m_sim.ScriptAnswer("scan a", {CSimZntr::ScanLine(1, 101, "TIRL")});
        Start();
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetFoundCount() == 1; })) << LogText();
        m_sim.SendRaw(c.pszHead);
        // Well past the answer deadline (4 s) and a second one.
        StepUntil([] { return false; }, 100);
        m_sim.SendRaw(c.pszRest);
        m_sim.SendLine("Es wurden 2 Module gefunden");
        ASSERT_TRUE(StepUntil([&] {
            return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser || m_pInbt->GetResult() != CInbtMngr::eResIdle;
        })) << LogText();
        for (const CInbtMngr::CMldrRec& rec : m_pInbt->GetFound())
            if (!rec.sSerial.IsEmpty())
            {
                EXPECT_TRUE(rec.sSerial == CString("0000101") || rec.sSerial == CString("0000102"))
                    << rec.sSerial.Str() << "\n"
                    << LogText();
                EXPECT_EQ(rec.nType, 2) << rec.nBus << "\n" << LogText();
            }
        if (m_pInbt->GetResult() == CInbtMngr::eResFailed)
        {
            EXPECT_THAT(LogText(), HasSubstr("es wurde kein Melder geändert"));
            EXPECT_EQ(Stored(), before);
        }
        else
        {
            EXPECT_EQ(m_pInbt->GetFoundCount(), 2) << LogText();
        }
        m_pInbt->Reset();
    }
}

} // namespace
