// Commissioning and the plant's logic against the simulated central unit: every way out of
// commissioning leaves the unit's link processing as it was before, and a link program that
// never goes out ends commissioning as a failure with its reason.
#include "framework/excp.h"
#include "link/zntr_hooks.h"
#include "tests/link/inbt_fixture.h"
#include "tests/support/msgbox_answerer.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <ostream>

using NTest::CSimZntr;
using ::testing::HasSubstr;

namespace
{
using NTest::InbtTest;

// A link program of n instructions.
class CProgram : public IZntrVrknPrg
{
  public:
    explicit CProgram(int n) : m_n(n)
    {
    }
    int BuildVrknPrg(std::vector<CZntrPrgInstr>& prg) override
    {
        prg.assign(static_cast<std::size_t>(m_n), CZntrPrgInstr{1, 2});
        return 0;
    }

  private:
    int m_n;
};

} // namespace

namespace NTest
{
// Commissioning with a link program installed for the central-unit manager.
class InbtPrgTest : public InbtTest
{
  protected:
    void TearDown() override
    {
        SetZntrVrknPrg(nullptr);
        InbtTest::TearDown();
    }
};
} // namespace NTest

namespace
{
// The "manual" lines the unit received, in order.
std::vector<std::string> ManualLines(const CSimZntr& sim)
{
    std::vector<std::string> lines;
    for (const std::string& l : sim.Received())
        if (l.rfind("manual", 0) == 0)
            lines.push_back(l);
    return lines;
}

enum class EWay
{
    Abort,         // "Abbruch" while the user decides on a new module
    Failure,       // the scan finds no module
    Success,       // no links: nothing to upload
    SuccessUpload, // the link program goes out
    OffBefore,     // link processing was off before; success
};

struct CWayCase
{
    const char* name;
    EWay way;
    bool bOffAfter; // the unit's link processing once commissioning is over
};

void PrintTo(const CWayCase& c, std::ostream* os)
{
    *os << c.name;
}

class InbtLinksBack : public NTest::InbtPrgTest, public ::testing::WithParamInterface<CWayCase>
{
};

} // namespace

TEST_P(InbtLinksBack, EveryWayOutLeavesTheLinkProcessingAsItWas)
{
    const CWayCase& c = GetParam();
    MakeMldr("Kabo", "0000101", 1);
    m_sim.SetModule(1, 101, "KABO");
    CProgram prg(3);
    switch (c.way)
    {
    case EWay::Abort:
        m_sim.SetModule(2, 102, "KABO"); // not in the project: the user must decide
        break;
    case EWay::Failure:
        m_sim.ScriptAnswer("scan a", {"Es wurden 0 Module gefunden"});
        break;
    case EWay::SuccessUpload:
        SetZntrVrknPrg(&prg);
        m_vrkn.m_sendToZntr = [&] { return m_pZntr->SendVrkn() == -1; };
        break;
    case EWay::OffBefore:
        // The user switched them off (the simulation window's switch); the program goes up too.
        m_pZntr->Owed().Hold(CWrtnOwed::Mode(CWrtnOwed::eManual, eWrtnHolderSim));
        ASSERT_TRUE(StepUntil([&] { return m_sim.LinksOff(); }, 100));
        SetZntrVrknPrg(&prg);
        m_vrkn.m_sendToZntr = [&] { return m_pZntr->SendVrkn() == -1; };
        break;
    case EWay::Success:
        break;
    }
    m_sim.ClearTranscript();

    Start();
    if (c.way == EWay::Abort)
    {
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; })) << LogText();
        EXPECT_TRUE(m_sim.LinksOff()) << "switched off for the scan";
        m_pInbt->Reset(); // what "Abbruch" does
    }
    else
    {
        // A failure holds its step.
        ASSERT_TRUE(
            StepUntil([&] { return m_pInbt->GetStep() == 0 || m_pInbt->GetResult() == CInbtMngr::eResFailed; }, 6000))
            << LogText();
        EXPECT_EQ(m_pInbt->GetResult(), c.way == EWay::Failure ? CInbtMngr::eResFailed : CInbtMngr::eResDone)
            << LogText();
    }
    const std::string expected = c.bOffAfter ? "manual 1" : "manual 0";
    ASSERT_TRUE(StepUntil(
        [&] {
            const std::vector<std::string> lines = ManualLines(m_sim);
            return lines.size() >= 2 && lines.back() == expected && m_prot.GetCmdIn() == m_prot.GetCmdOut() &&
                   m_pZntr->IsTrfAtRest();
        },
        300))
        << m_sim.TranscriptText() << LogText();
    EXPECT_EQ(ManualLines(m_sim).front(), "manual 1") << "the scan switched it off";
    EXPECT_EQ(m_sim.LinksOff(), c.bOffAfter);
    if (c.bOffAfter)
    {
        // Nothing switched them on: neither commissioning's way out nor the end of its upload.
        const std::vector<std::string> lines = ManualLines(m_sim);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "manual 0"), 0) << m_sim.TranscriptText();
        EXPECT_THAT(LogText(),
                    HasSubstr("Die Verknüpfungsbearbeitung bleibt abgeschaltet, wie vor der Inbetriebnahme."));
    }
    EXPECT_TRUE(m_pInbt->GetLinksNote().IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ways, InbtLinksBack,
                         ::testing::Values(CWayCase{"Abort", EWay::Abort, false},
                                           CWayCase{"Failure", EWay::Failure, false},
                                           CWayCase{"SuccessWithoutLinks", EWay::Success, false},
                                           CWayCase{"SuccessWithUpload", EWay::SuccessUpload, false},
                                           CWayCase{"OffBeforeStaysOff", EWay::OffBefore, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The link is lost while the user decides: the command cannot reach the unit, and the user is
// told that the links stay off; once the line is back, the next way out switches them on.
TEST_F(InbtTest, LinkProcessingLeftOffIsToldWhenTheLineIsDown)
{
    MakeMldr("Kabo", "0000101", 1);
    m_sim.SetModule(1, 101, "KABO");
    m_sim.SetModule(2, 102, "KABO");
    Start();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; })) << LogText();
    ASSERT_TRUE(m_sim.LinksOff());
    // The unit falls silent: a line left unanswered twice takes the link down.
    m_sim.SetSilent(true);
    m_prot.SendText(10, "pause 1");
    ASSERT_TRUE(StepUntil([&] { return m_prot.GetLinkUp() == 0; }, 200));
    m_sim.SetSilent(false);
    m_pInbt->Reset();
    EXPECT_THAT(m_pInbt->GetLinksNote().Str(), HasSubstr("Verknüpfungsbearbeitung der Zentrale ist abgeschaltet"));
    EXPECT_THAT(LogText(), HasSubstr("keine Verbindung zur Zentrale"));
    StepUntil([] { return false; }, 20);
    EXPECT_TRUE(m_sim.LinksOff());

    // The unit answers a ping again.
    ASSERT_TRUE(m_prot.SendCmd(0));
    ASSERT_TRUE(StepUntil([&] { return m_prot.GetLinkUp() == 1; }, 100));
    EXPECT_TRUE(m_pInbt->RestoreLinks());
    EXPECT_TRUE(m_pInbt->GetLinksNote().IsEmpty());
    ASSERT_TRUE(StepUntil([&] { return !m_sim.LinksOff(); }, 100)) << m_sim.TranscriptText();
}

namespace
{
enum class ERefusal
{
    DoesNotCompile,
    TooLarge,
    NotConnected,
};

struct CRefusalCase
{
    const char* name;
    ERefusal refusal;
    const char* pszReason;
};

void PrintTo(const CRefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class InbtUploadRefused : public NTest::InbtPrgTest, public ::testing::WithParamInterface<CRefusalCase>
{
};
} // namespace

TEST_P(InbtUploadRefused, LinkUploadThatNeverStartsIsAFailureWithItsReason)
{
    const CRefusalCase& c = GetParam();
    MakeMldr("Kabo", "0000101", 1);
    m_sim.SetModule(1, 101, "KABO");
    // 40,000 instructions take 120,002 bytes: more than the upload block holds.
    CProgram prg(c.refusal == ERefusal::TooLarge ? 40000 : 3);
    SetZntrVrknPrg(&prg);
    m_vrkn.m_sendToZntr = [&] {
        if (c.refusal == ERefusal::DoesNotCompile)
            throw NLib::CExcp("Converting to postfix notation failed.");
        return m_pZntr->SendVrkn() == -1;
    };
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);

    Start();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == 16; }, 4000)) << LogText();
    if (c.refusal == ERefusal::NotConnected)
        m_pZntr->SetConnected(0);
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == 0; }, 6000)) << LogText();

    EXPECT_EQ(m_pInbt->GetResult(), CInbtMngr::eResFailed) << LogText();
    EXPECT_THAT(LogText(), HasSubstr(std::string("Die Verknüpfungen konnten nicht übertragen werden: ") + c.pszReason));
    EXPECT_TRUE(m_sim.Blocks().empty()) << "no program went out";
    // The rest was sent, and the unit's old program runs again.
    ASSERT_TRUE(StepUntil([&] { return !m_sim.LinksOff() && m_prot.GetCmdIn() == m_prot.GetCmdOut(); }, 300))
        << m_sim.TranscriptText();
    const std::vector<std::string> sent = m_sim.Received();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "protocol dp"), sent.end());
}

INSTANTIATE_TEST_SUITE_P(Refusals, InbtUploadRefused,
                         ::testing::Values(CRefusalCase{"DoesNotCompile", ERefusal::DoesNotCompile,
                                                        "Converting to postfix notation failed."},
                                           CRefusalCase{"TooLarge", ERefusal::TooLarge,
                                                        "Das Verknüpfungsprogramm ist zu groß für die Zentrale."},
                                           CRefusalCase{"NotConnected", ERefusal::NotConnected,
                                                        "Es besteht keine Verbindung zur Zentrale."}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace
{
struct COffBeforeCase
{
    const char* name;
    bool bRefused; // the unit refuses the new program
};

void PrintTo(const COffBeforeCase& c, std::ostream* os)
{
    *os << c.name;
}

class InbtOffBeforeBusChanged : public NTest::InbtPrgTest, public ::testing::WithParamInterface<COffBeforeCase>
{
};
} // namespace

// The user switched the links off (the simulation window's switch) and the bus changed: the
// links stay off through commissioning and its upload. Once the user's switch lets go, they run
// only when the unit took the program for the bus as it is now.
TEST_P(InbtOffBeforeBusChanged, TheUsersSwitchAndTheHoldEachKeepTheLinksOff)
{
    const COffBeforeCase& c = GetParam();
    MakeMldr("Kabo", "0000101", 1);
    MakeMldr("Kabo", "0000102", 2);
    m_sim.SetModule(1, 102, "KABO"); // the two swapped: the user confirms
    m_sim.SetModule(2, 101, "KABO");
    CProgram prg(3);
    SetZntrVrknPrg(&prg);
    m_vrkn.m_sendToZntr = [&] { return m_pZntr->SendVrkn() == -1; };
    if (c.bRefused)
        m_sim.ScriptBlockAnswer({"CRC ERR"});
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    IZntrOwed& owed = m_pZntr->Owed();
    owed.Hold(CWrtnOwed::Mode(CWrtnOwed::eManual, eWrtnHolderSim));
    ASSERT_TRUE(StepUntil([&] { return m_sim.LinksOff(); }, 100));

    bool bRan = false;
    const auto watch = [&](const std::function<bool()>& cond) {
        return [&, cond] {
            bRan = bRan || !m_sim.LinksOff();
            return cond();
        };
    };
    Start();
    ASSERT_TRUE(StepUntil(watch([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; }))) << LogText();
    m_pInbt->ConfirmMldrChanges();
    ASSERT_TRUE(StepUntil(watch([&] {
                              return m_pInbt->GetStep() == 0 && m_pZntr->IsTrfAtRest() &&
                                     m_prot.GetCmdIn() == m_prot.GetCmdOut();
                          }),
                          6000))
        << LogText();
    EXPECT_FALSE(bRan) << m_sim.TranscriptText();
    EXPECT_EQ(m_pInbt->GetResult(), c.bRefused ? CInbtMngr::eResFailed : CInbtMngr::eResDone) << LogText();
    EXPECT_EQ(m_pZntr->GetPrgStale(), c.bRefused);
    if (c.bRefused)
    {
        EXPECT_THAT(m_pInbt->GetLinksNote().Str(), HasSubstr("bleibt abgeschaltet"));
    }
    else
    {
        EXPECT_THAT(LogText(),
                    HasSubstr("Die Verknüpfungsbearbeitung bleibt abgeschaltet, wie vor der Inbetriebnahme."));
    }

    // The simulation window switches them on again.
    owed.PutBack(CWrtnOwed::Mode(CWrtnOwed::eManual, eWrtnHolderSim));
    StepUntil(watch([] { return false; }), 300);
    EXPECT_EQ(m_sim.LinksOff(), c.bRefused) << m_sim.TranscriptText();
    EXPECT_EQ(bRan, !c.bRefused);
}

INSTANTIATE_TEST_SUITE_P(Programs, InbtOffBeforeBusChanged,
                         ::testing::Values(COffBeforeCase{"ProgramTaken", false},
                                           COffBeforeCase{"ProgramRefused", true}),
                         [](const auto& info) { return std::string(info.param.name); });
