// Commissioning run after run as a user meets it, against the simulated central unit on a
// pseudo-terminal with the real links and the compiler the application installs: a display
// module off the bus for one run and back in the next, the cable pulled while "Ausführen" runs
// and the runs after it, stores the project file refuses while the modules are taken over, the
// unit's links held off while its program does not fit the bus (uploads that fail, another
// project, the project saved under a new name, registry values that refuse the hold).
// Judged by the project file, the program the links compile to and what the unit received.
#include "app/core/login.h"
#include "app/core/projfiles.h"
#include "app/core/settingsfile.h"
#include "editors/zntr_tables.h"
#include "framework/logfile.h"
#include "link/ui/inbt_dlg.h"
#include "link/wchn_mngr.h"
#include "logic/vk_prg.h"
#include "platform/base/profile.h"
#include "project/mldr_mngr.h"
#include "tests/app/core/project_host_fake.h"
#include "tests/editors/prop_hooks_fake.h"
#include "tests/editors/ui/inbt_links_fixture.h"
#include "tests/link/wchn_fixture.h"
#include "tests/maintenance/compiled_programs.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/ui/dialog_driver.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using ::testing::HasSubstr;

class InbtRuns : public NTest::InbtUpload
{
  protected:
    bool TickUntil(CInbtDlg& dlg, const std::function<bool()>& cond, int nTicks = 4000)
    {
        return InbtTest::TickUntil([&dlg] { dlg.Tick(); }, cond, nTicks);
    }
    // The link program the unit took last: opcode:operand per instruction of its last "prg"
    // block (three bytes each, the CRC left off).
    std::string ProgramReceived() const
    {
        std::string last;
        for (std::size_t i = 0; i < m_sim.Blocks().size(); ++i)
            if (m_sim.BlockKinds()[i] == "prg")
                last = m_sim.Blocks()[i];
        std::string out;
        for (std::size_t i = 0; i + 3 <= last.size() - std::min<std::size_t>(2, last.size()); i += 3)
        {
            const auto b = [&](std::size_t n) { return static_cast<unsigned>(static_cast<unsigned char>(last[n])); };
            out += std::to_string(b(i)) + ":" + std::to_string((b(i + 1) << 8) | b(i + 2)) + " ";
        }
        return out;
    }
    static std::string ProgramCompiled()
    {
        std::string out;
        for (const CVkInstr& instr : NTest::CompiledLinks())
            out += std::to_string(instr.m_nOpcode) + ":" + std::to_string(instr.m_nOperand & 0xFFFF) + " ";
        return out;
    }
    // Every output the compiled links drive, as "bus.point".
    static std::string OutputsDriven()
    {
        std::string out;
        for (const CVkInstr& instr : NTest::CompiledLinks())
            if (instr.m_nOpcode == eVkOutput)
                out += std::to_string(instr.GetNumber()) + "." + std::to_string(instr.GetPoint()) + " ";
        return out;
    }
    // In the dialog: "Start" until the halt, then (after before) "Durchführen" until the failure's box.
    void ExecuteUntilFailed(CInbtDlg& dlg, QWidget* w, NTest::CMsgBoxAnswerer& boxes,
                            const std::function<void()>& before = {})
    {
        boxes.Answer({IDOK});
        NTest::ClickButton(w, CInbtDlg::IDC_START);
        ASSERT_TRUE(TickUntil(dlg, [&] { return boxes.Count() == 1; })) << LogText();
        ASSERT_THAT(boxes.Last().text.Str(), HasSubstr("angehalten"));
        if (before)
            before();
        boxes.AnswerAlways(IDOK);
        NTest::ClickButton(w, CInbtDlg::IDC_EXECUTE);
        ASSERT_TRUE(TickUntil(dlg, [&] { return BoxTexts(boxes).find("fehlgeschlagen") != std::string::npos; }))
            << LogText() << BoxTexts(boxes);
    }
    std::string BoxTexts(const NTest::CMsgBoxAnswerer& boxes) const
    {
        std::string s;
        for (const auto& b : boxes.Boxes())
            s += b.caption.Str() + ": " + b.text.Str() + "\n";
        return s;
    }
};

// A display module (kept as "300") at bus 2 whose channel 1 shows the Tirl at bus 1, and a run
// that finds the display nowhere: it leaves the bus, its channels are kept for it.
class InbtDisplayOff : public InbtRuns
{
  protected:
    void SetUp() override
    {
        InbtRuns::SetUp();
        Module("Tirl", "0000105", 1, "Flur");
        m_nDisplay = Module("DISPQ", "300", 2, "Treppe");
        Exec("INSERT INTO DISPQ_Zuordnung (Id,DISPQBusNr,DISPQSnr,DISPQ_Channel,MelderSnr,MelderBusNr,MelderEAID,"
             "MelderType,Active) VALUES (1,2,'0000300',1,'0000105',1,1,'Tirl',1)");
        m_sim.SetModule(1, 105, "TIRL");
        ASSERT_NO_FATAL_FAILURE(RunConfirmed());
        ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
        ASSERT_EQ(BusTable(), "0000105:Tirl@1 300:DISPQ@0");
    }
    // The display's channel 1 as stored: display bus, channel, module, its bus, I/O, active.
    std::string Channel1()
    {
        return Rows("SELECT DISPQBusNr,DISPQ_Channel,MelderSnr,MelderBusNr,MelderEAID,Active FROM DISPQ_Zuordnung "
                    "WHERE DISPQ_Channel = 1 AND DISPQSnr = '0000300'");
    }
    // The first record of the display table the unit received: channel 1, display bus, serial.
    std::string DisplayRecordReceived()
    {
        m_sim.ClearTranscript();
        OnMldrUplDispqTable(nullptr);
        EXPECT_TRUE(StepUntil([&] { return m_pZntr->IsTrfAtRest() && !m_sim.Blocks().empty(); }, 600))
            << m_sim.TranscriptText();
        const auto kind = std::find(m_sim.BlockKinds().begin(), m_sim.BlockKinds().end(), "dispq");
        if (kind == m_sim.BlockKinds().end())
            return "no table";
        const std::string& block = m_sim.Blocks()[static_cast<std::size_t>(kind - m_sim.BlockKinds().begin())];
        if (block.size() < 38)
            return "short table";
        const auto word = [&](std::size_t n) {
            return std::to_string((static_cast<unsigned char>(block[n]) << 8) |
                                  static_cast<unsigned char>(block[n + 1]));
        };
        return word(0) + " @" + word(32) + " SN " + word(34) + ":" + word(36);
    }

    LONG m_nDisplay = 0;
};

struct SFoundCase
{
    const char* pszWhat;
    int nBus;                // where the display is found again
    const char* pszBusTable; // the modules afterwards
    const char* pszRecord;   // the unit's record: channel 1 word (0x8401: bus 1, input 1, active), bus, serial
};

void PrintTo(const SFoundCase& c, std::ostream* os)
{
    *os << c.pszWhat;
}

class InbtDisplayFound : public InbtDisplayOff, public ::testing::WithParamInterface<SFoundCase>
{
};

// Found again, at its position or behind a module made anew at it: its channels are its own
// again, in the file and in the table the unit gets, as for a display module that only moved.
TEST_P(InbtDisplayFound, TakesItsChannelsBack)
{
    const SFoundCase& c = GetParam();
    EXPECT_EQ(Channel1(), "0,1,0000105,1,1,1;") << "kept for it off the bus";
    EXPECT_EQ(DisplayRecordReceived(), "0 @0 SN 0:0") << "no record while it is off the bus";
    if (c.nBus > 2)
        m_sim.SetModule(2, 107, "TIRL");
    m_sim.SetModule(c.nBus, 300, "DISPQ");
    ASSERT_NO_FATAL_FAILURE(RunConfirmed());
    ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    EXPECT_EQ(BusTable(), c.pszBusTable);
    EXPECT_EQ(Channel1(), std::to_string(c.nBus) + ",1,0000105,1,1,1;");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DISPQ_Zuordnung WHERE DISPQBusNr <> ?", {COleVariant(LONG{c.nBus})}), "0;");
    EXPECT_EQ(DisplayRecordReceived(), c.pszRecord);
}

INSTANTIATE_TEST_SUITE_P(
    Display, InbtDisplayFound,
    ::testing::Values(SFoundCase{"AtItsPosition", 2, "0000105:Tirl@1 300:DISPQ@2", "33793 @2 SN 0:300"},
                      SFoundCase{"AtAnotherPosition", 3, "0000105:Tirl@1 0000107:Tirl@2 300:DISPQ@3",
                                 "33793 @3 SN 0:300"}),
    [](const auto& info) { return std::string(info.param.pszWhat); });

// Deleted while off the bus: its rows go with it.
TEST_F(InbtDisplayOff, DeletedItsRowsGo)
{
    Load(m_nDisplay);
    ASSERT_TRUE(Mngr().OnDeleteCard());
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DISPQ_Zuordnung"), "0;");
    EXPECT_EQ(DisplayRecordReceived(), "0 @0 SN 0:0");
}

// Found again while the file refuses its rows: the log names it, nothing changes, and the next
// run once the file takes them brings its channels back.
TEST_F(InbtDisplayOff, FoundAgainWhileTheFileRefusesItsRows)
{
    Exec("CREATE TRIGGER refuse BEFORE UPDATE OF DISPQBusNr ON DISPQ_Zuordnung BEGIN SELECT RAISE(ABORT, "
         "'Regel xyz'); END");
    m_sim.SetModule(2, 300, "DISPQ");
    ASSERT_NO_FATAL_FAILURE(RunConfirmed());
    EXPECT_EQ(m_pInbt->GetResult(), CInbtMngr::eResFailed) << LogText();
    EXPECT_THAT(LogText(), HasSubstr("Bus-Nr. 002: Die Anzeigemodul-Zuordnung von Melder 0000300 hat die "
                                     "Bus-Nummern nicht erhalten."));
    EXPECT_THAT(LogText(), HasSubstr("Es wurde kein Melder geändert."));
    EXPECT_THAT(LogText(), ::testing::Not(HasSubstr("Regel xyz")));
    EXPECT_EQ(BusTable(), "0000105:Tirl@1 300:DISPQ@0");
    EXPECT_EQ(Channel1(), "0,1,0000105,1,1,1;");

    Exec("DROP TRIGGER refuse");
    ASSERT_NO_FATAL_FAILURE(RunConfirmed());
    ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    EXPECT_EQ(BusTable(), "0000105:Tirl@1 300:DISPQ@2");
    EXPECT_EQ(Channel1(), "2,1,0000105,1,1,1;");
}

// The cable pulled while the user's decision is carried out (a module inserted in front): the
// failure is told in German; once the cable is plugged in again, a second run finds the bus as
// the project has it and sends the links as they compile now: the damper of "Achse 1" is driven
// at the position its module has on the bus.
TEST_F(InbtRuns, CablePulledDuringExecuteThenASecondRunFinishes)
{
    Module("Tirl", "101", 1, "Achse 1");
    Module("Tirl", "102", 2, "Achse 2");
    StoreLink("Klappe 1", "101-A1", "101-E1 AND NOT 101-E2");
    StoreLink("Klappe 2", "102-A1", "102-E1 AND NOT 102-E2");
    m_sim.SetModule(1, 301, "TIRL");
    m_sim.SetModule(2, 101, "TIRL");
    m_sim.SetModule(3, 102, "TIRL");
    NTest::CMsgBoxAnswerer boxes;
    {
        CInbtDlg dlg;
        NTest::RunModal(dlg, [&](QWidget* w) {
            ASSERT_NO_FATAL_FAILURE(ExecuteUntilFailed(dlg, w, boxes, [&] { m_sim.SetPulled(true); }));
            TickUntil(
                dlg, [] { return false; }, 50);
            EXPECT_THAT(BoxTexts(boxes), HasSubstr("Die Inbetriebnahme ist fehlgeschlagen!"));
            EXPECT_THAT(NTest::TextOf(w, CInbtDlg::IDC_LOG).toStdString(),
                        HasSubstr("Die Verbindung zur Zentrale ist unterbrochen."));
            EXPECT_TRUE(m_sim.LinksOff()) << "the old program must not run on the changed bus";
            // Plugged in again: the user starts once more, in the same window.
            m_sim.SetPulled(false);
            ASSERT_NO_FATAL_FAILURE(LinkBackUp());
            const int nBoxes = boxes.Count();
            NTest::ClickButton(w, CInbtDlg::IDC_START);
            ASSERT_TRUE(TickUntil(dlg, [&] { return m_pInbt->GetResult() == CInbtDlg::ePhaseComplete; }))
                << LogText() << BoxTexts(boxes);
            EXPECT_THAT(boxes.Boxes()[static_cast<std::size_t>(nBoxes)].text.Str(),
                        HasSubstr("erfolgreich durchgeführt"))
                << BoxTexts(boxes);
            NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
        });
    }
    EXPECT_EQ(Rows("SELECT MelderSNr,MelderBus,MelderOrt FROM MelderS ORDER BY MelderOrt,MelderSNr"),
              "0000301,1,;101,2,Achse 1;102,3,Achse 2;");
    EXPECT_EQ(OutputsDriven(), "2.2 3.2 ");
    EXPECT_EQ(ProgramReceived(), ProgramCompiled()) << m_sim.TranscriptText();
    EXPECT_FALSE(m_sim.LinksOff());
}

// The link editor's upload of the program is still ending (its wait after the unit took it)
// when "Start" is pressed: the run waits for it and then scans; the upload's end neither cuts
// into the new scan's commands nor switches the unit's pause or link processing back under it.
TEST_F(InbtRuns, StartPressedWhileTheProgramUploadEndsScansAfterIt)
{
    Module("Tirl", "101", 1, "Achse 1");
    StoreLink("Klappe 1", "101-A1", "101-E1 AND NOT 101-E2");
    m_sim.SetModule(1, 101, "TIRL");
    const std::size_t nBefore = m_sim.Received().size();
    CVrknMngr().SendToZntr(m_prop);
    ASSERT_TRUE(StepUntil([&] { return m_pZntr->GetTrfState() == ZNTR_MNGR_STATE_VK_7; }, 600))
        << m_sim.TranscriptText();
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    CInbtDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        ASSERT_FALSE(m_pZntr->IsTrfAtRest()) << "the program's upload is still ending";
        NTest::ClickButton(w, CInbtDlg::IDC_START);
        const auto second = [&] {
            const std::vector<std::string> all = m_sim.Received();
            return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(nBefore), all.end());
        };
        ASSERT_TRUE(TickUntil(
            dlg, [&] { return ::testing::Value(second(), ::testing::Contains("scan a")); }, 600))
            << LogText() << m_sim.TranscriptText();
        EXPECT_THAT(NTest::TextOf(w, CInbtDlg::IDC_LOG).toStdString(),
                    HasSubstr("Die Inbetriebnahme beginnt, sobald die Übertragung zur Zentrale beendet ist."));
        // The upload's end came before the new run's first line.
        const std::vector<std::string> lines = second();
        const auto end = std::find(lines.begin(), lines.end(), "loglevel 0");
        ASSERT_NE(end, lines.end()) << m_sim.TranscriptText();
        for (const char* psz : {"stop", "pause 10", "scan reset", "manual 1"})
            EXPECT_NE(std::find(end, lines.end(), psz), lines.end()) << psz << "\n" << m_sim.TranscriptText();
        ASSERT_TRUE(
            TickUntil(dlg, [&] { return BoxTexts(boxes).find("erfolgreich durchgeführt") != std::string::npos; }))
            << LogText() << BoxTexts(boxes);
        TickUntil(dlg, [&] { return m_pInbt->GetResult() == CInbtDlg::ePhaseComplete; });
        boxes.AnswerAlways(IDYES);
        NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
    });
    EXPECT_EQ(ProgramReceived(), ProgramCompiled()) << m_sim.TranscriptText();
    EXPECT_FALSE(m_sim.LinksOff());
}

// Tirl 101 at bus 1 whose output a link drives; the unit reports 0000301 at bus 1 and 101 at bus 2
// (a module inserted in front). Its links are on before commissioning; once the update is stored,
// the program it holds drives the output at bus 1, which is now 0000301's.
class InbtStaleBus : public InbtRuns
{
  protected:
    void SetUp() override
    {
        InbtRuns::SetUp();
        Module("Tirl", "101", 1, "Achse 1");
        StoreLink("Klappe 1", "101-A1", "101-E1 AND NOT 101-E2");
        m_sim.SetModule(1, 301, "TIRL");
        m_sim.SetModule(2, 101, "TIRL");
        ASSERT_FALSE(m_sim.LinksOff());
        m_boxes.AnswerAlways(IDOK);
    }
    void TearDown() override
    {
        NPlat::SetProfileFolder(m_profileDir.path().toUtf8().constData());
        InbtRuns::TearDown();
    }
    // The registry values refuse every write: their file is a folder.
    void BlockRegistryValues()
    {
        const QString strBlocked = m_profileDir.filePath("blocked.ini");
        ASSERT_TRUE(QDir().mkpath(strBlocked));
        NPlat::SetProfileFile(strBlocked.toUtf8().constData());
    }
    // Whether "manual 0" comes before the first program upload among the lines.
    static bool OnBeforeProgram(const std::vector<std::string>& sent)
    {
        const auto upload =
            std::find_if(sent.begin(), sent.end(), [](const std::string& l) { return l.rfind("upload prg", 0) == 0; });
        return std::find(sent.begin(), upload, "manual 0") != upload;
    }

    NTest::CMsgBoxAnswerer m_boxes;
};

// The unit refuses the new program (its answer, not the cable): the links stay off, whatever
// step of the transfer answered, and the user is told so.
struct SRefusal
{
    const char* pszWhat;
    bool bAnnounce; // the announcement refused, else the block
};

void PrintTo(const SRefusal& c, std::ostream* os)
{
    *os << c.pszWhat;
}

class InbtStaleRefused : public InbtStaleBus, public ::testing::WithParamInterface<SRefusal>
{
};

TEST_P(InbtStaleRefused, ProgramRefusedByTheUnitLeavesTheLinksOff)
{
    if (GetParam().bAnnounce)
        m_sim.ScriptAnswer("upload prg", {"ERROR"});
    else
        m_sim.ScriptBlockAnswer({"CRC ERR"});
    const std::size_t nBefore = m_sim.Received().size();
    ASSERT_NO_FATAL_FAILURE(RunConfirmed());
    ASSERT_NO_FATAL_FAILURE(Settle());
    ASSERT_EQ(BusTable(), "0000301:Tirl@1 101:Tirl@2");
    const std::vector<std::string> sent = SentSince(nBefore);
    ASSERT_TRUE(std::any_of(sent.begin(), sent.end(), [](const std::string& l) {
        return l.rfind("upload prg", 0) == 0;
    })) << m_sim.TranscriptText();
    EXPECT_THAT(sent, ::testing::Not(::testing::Contains("manual 0"))) << m_sim.TranscriptText();
    EXPECT_TRUE(m_sim.LinksOff()) << "the unit runs the program written for 101 at bus 1";
    EXPECT_TRUE(m_pZntr->GetPrgStale());
    EXPECT_THAT(m_pInbt->GetLinksNote().Str(), HasSubstr("bleibt abgeschaltet")) << LogText();
}

INSTANTIATE_TEST_SUITE_P(Unit, InbtStaleRefused,
                         ::testing::Values(SRefusal{"AnnouncementRefused", true}, SRefusal{"BlockRefused", false}),
                         [](const auto& info) { return std::string(info.param.pszWhat); });

// The same cable pulled after the module table took the inserted module: the user is told the
// unit's links stay off until commissioning is repeated. The unit still holds the program
// written for the bus before the update.
class InbtStaleProgram : public InbtStaleBus
{
  protected:
    void SetUp() override
    {
        InbtStaleBus::SetUp();
        ASSERT_NO_FATAL_FAILURE(MakeStale());
    }
    void MakeStale()
    {
        Start();
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; })) << LogText();
        m_sim.SetPulled(true);
        m_pInbt->ConfirmMldrChanges();
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetResult() == CInbtMngr::eResFailed; })) << LogText();
        ASSERT_EQ(BusTable(), "0000301:Tirl@1 101:Tirl@2");
        EXPECT_THAT(m_pInbt->GetLinksNote().Str(), HasSubstr("Die Verknüpfungen der Anlage arbeiten nicht."));
        m_pInbt->Reset(); // the dialog's failure
        m_sim.SetPulled(false);
        ASSERT_NO_FATAL_FAILURE(LinkBackUp());
        ASSERT_TRUE(m_sim.LinksOff());
        ASSERT_TRUE(m_pZntr->GetPrgStale());
        m_nBefore = m_sim.Received().size();
    }
};

// A new start in the same window does not switch the links on; its run does so only after the
// program for the bus as it is now went out.
TEST_F(InbtStaleProgram, ANewStartSwitchesTheLinksOnOnlyAfterTheProgramWentOut)
{
    const std::size_t nBlocks = m_sim.Blocks().size();
    m_pInbt->Reset();
    Start();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepScan; })) << LogText();
    EXPECT_THAT(Sent(), ::testing::Not(::testing::Contains("manual 0"))) << LogText();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetResult() == CInbtMngr::eResDone; })) << LogText();
    ASSERT_TRUE(StepUntil([&] { return !m_sim.LinksOff() && m_pZntr->IsTrfAtRest(); }, 600)) << m_sim.TranscriptText();
    ASSERT_GT(m_sim.Blocks().size(), nBlocks) << "a program went out";
    EXPECT_EQ(ProgramReceived(), ProgramCompiled());
    EXPECT_EQ(OutputsDriven(), "2.2 ");
    EXPECT_TRUE(m_pInbt->GetLinksNote().IsEmpty());
}

// The window closed and a new one opened (the manager that knew is gone): nothing switches the
// links on before the program for the new bus went out.
TEST_F(InbtStaleProgram, ANewWindowSwitchesNothingOnBeforeTheProgramWentOut)
{
    m_pInbt.reset();
    m_pInbt = std::make_unique<CInbtMngr>();
    g_pInbtMngr = m_pInbt.get();
    m_pInbt->AddListener(&m_rec);
    ASSERT_NO_FATAL_FAILURE(RunConfirmed());
    EXPECT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    const std::vector<std::string> sent = Sent();
    const auto upload =
        std::find_if(sent.begin(), sent.end(), [](const std::string& l) { return l.rfind("upload prg", 0) == 0; });
    ASSERT_NE(upload, sent.end()) << m_sim.TranscriptText();
    EXPECT_EQ(std::find(sent.begin(), upload, "manual 0"), upload) << m_sim.TranscriptText();
}

// The unit starts again while it still holds the program for the bus as it was: the data
// synchronisation runs to its end but leaves the links off and tells the user as commissioning
// does. Once a run has sent the program, the next restart's synchronisation switches them on.
TEST_F(InbtStaleProgram, SynchronisationAfterARestartSwitchesTheLinksOnOnlyAfterTheProgramWentOut)
{
    const int nBoxes = m_boxes.Count();
    ASSERT_NO_FATAL_FAILURE(Synchronise());
    EXPECT_THAT(Sent(), ::testing::Not(::testing::Contains("manual 0"))) << m_sim.TranscriptText();
    EXPECT_TRUE(m_sim.LinksOff());
    ASSERT_EQ(m_boxes.Count(), nBoxes + 1);
    EXPECT_EQ(m_boxes.Last().caption.Str(), "Warnung");
    EXPECT_THAT(m_boxes.Last().text.Str(), HasSubstr("Die Verknüpfungsbearbeitung der Zentrale bleibt abgeschaltet"));
    EXPECT_THAT(m_boxes.Last().text.Str(), HasSubstr("Wiederholen Sie die Inbetriebnahme."));

    ASSERT_NO_FATAL_FAILURE(RunConfirmed());
    ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    ASSERT_TRUE(StepUntil([&] { return m_pZntr->IsTrfAtRest(); }, 600)) << m_sim.TranscriptText();
    ASSERT_NO_FATAL_FAILURE(Synchronise());
    EXPECT_THAT(Sent(), ::testing::Contains("manual 0")) << m_sim.TranscriptText();
    EXPECT_FALSE(m_sim.LinksOff());
    EXPECT_EQ(m_boxes.Count(), nBoxes + 1);
}

// The display table uploaded from the module editor: its end switches no links on.
TEST_F(InbtStaleProgram, DisplayTableUploadLeavesTheLinksOff)
{
    Module("DISPQ", "0000900", 3, "Halle");
    UploadDisplayTable();
    ASSERT_THAT(Sent(), ::testing::Contains(::testing::StartsWith("upload dispq"))) << m_sim.TranscriptText();
    EXPECT_THAT(Sent(), ::testing::Not(::testing::Contains("manual 0"))) << m_sim.TranscriptText();
    EXPECT_TRUE(m_sim.LinksOff());
}

// The program closed and started again: the new managers know the unit's program does not fit.
// The synchronisation at connect leaves the links off and says why; a run stopped at its halt
// with "Abbruch" (the bus changed once more) switches nothing on; a run to its end switches them
// on only after the program went out, and the start after it knows nothing is held any more.
TEST_F(InbtStaleProgram, RestartedKeepsTheLinksOffUntilTheProgramWentOut)
{
    Restart();
    ASSERT_TRUE(m_pZntr->GetPrgStale());
    const int nBoxes = m_boxes.Count();
    ASSERT_NO_FATAL_FAILURE(Synchronise());
    EXPECT_THAT(Sent(), ::testing::Not(::testing::Contains("manual 0"))) << m_sim.TranscriptText();
    ASSERT_EQ(m_boxes.Count(), nBoxes + 1);
    EXPECT_THAT(m_boxes.Last().text.Str(), HasSubstr("Die Verknüpfungsbearbeitung der Zentrale bleibt abgeschaltet"));

    m_sim.SetModule(3, 302, "TIRL");
    m_nBefore = m_sim.Received().size();
    m_pInbt->Reset();
    Start();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser || Ended(); })) << LogText();
    ASSERT_EQ(m_pInbt->GetStep(), CInbtMngr::eStepWaitUser) << LogText();
    m_pInbt->Reset(); // Abbruch
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_THAT(Sent(), ::testing::Not(::testing::Contains("manual 0"))) << m_sim.TranscriptText();
    EXPECT_TRUE(m_sim.LinksOff());

    ASSERT_NO_FATAL_FAILURE(RunConfirmed());
    ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_FALSE(OnBeforeProgram(Sent())) << m_sim.TranscriptText();
    EXPECT_FALSE(m_sim.LinksOff()) << m_sim.TranscriptText();
    Restart();
    EXPECT_FALSE(m_pZntr->GetPrgStale());
}

// Closed and started again while stale, a run to its end: nothing switches links on before the
// program went out, and once it did, the plant's links work again.
TEST_F(InbtStaleProgram, RestartedThenRunToTheEnd)
{
    Restart();
    ASSERT_NO_FATAL_FAILURE(RunConfirmed());
    ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_FALSE(OnBeforeProgram(Sent())) << m_sim.TranscriptText();
    EXPECT_FALSE(m_sim.LinksOff()) << m_sim.TranscriptText();
}

// Another project opened on the same unit and then this one again: the hold goes with its
// project file. The other project's synchronisation switches the links on; this one's, opened
// again, does not.
TEST_F(InbtStaleProgram, AnotherProjectAndBackKeepsTheHoldWithItsProject)
{
    const std::string strThis = m_path;
    ASSERT_NO_FATAL_FAILURE(OpenProject(m_dir.filePath("ANDERE.MDB").toStdString()));
    EXPECT_FALSE(m_pZntr->GetPrgStale());
    const int nBoxes = m_boxes.Count();
    ASSERT_NO_FATAL_FAILURE(Synchronise());
    EXPECT_THAT(Sent(), ::testing::Contains("manual 0")) << m_sim.TranscriptText();
    EXPECT_EQ(m_boxes.Count(), nBoxes);

    ASSERT_NO_FATAL_FAILURE(OpenProject(strThis));
    EXPECT_TRUE(m_pZntr->GetPrgStale());
    ASSERT_NO_FATAL_FAILURE(Synchronise());
    EXPECT_THAT(Sent(), ::testing::Not(::testing::Contains("manual 0"))) << m_sim.TranscriptText();
    ASSERT_EQ(m_boxes.Count(), nBoxes + 1);
    EXPECT_THAT(m_boxes.Last().text.Str(), HasSubstr("Wiederholen Sie die Inbetriebnahme."));
}

// The same window, a new start with the bus changed once more and Abbruch at the halt, then
// a further start run to its end: links stay off until the program went out, and work after.
TEST_F(InbtStaleProgram, SameWindowAbortedThenRunToTheEnd)
{
    m_sim.SetModule(3, 302, "TIRL");
    m_pInbt->Reset();
    Start();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser || Ended(); })) << LogText();
    ASSERT_EQ(m_pInbt->GetStep(), CInbtMngr::eStepWaitUser) << LogText();
    m_pInbt->Reset();
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_THAT(Sent(), ::testing::Not(::testing::Contains("manual 0"))) << m_sim.TranscriptText();
    ASSERT_NO_FATAL_FAILURE(RunConfirmed());
    ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_FALSE(OnBeforeProgram(Sent())) << m_sim.TranscriptText();
    EXPECT_FALSE(m_sim.LinksOff()) << m_sim.TranscriptText();
}

// The link editor's own upload while the hold is on, failing in its several ways: nothing
// switches the links on, the hold stays.
struct SFailedSend
{
    const char* pszWhat;
    int nHow; // 0 announcement refused, 1 block refused, 2 the unit starts again instead of answering
};

void PrintTo(const SFailedSend& c, std::ostream* os)
{
    *os << c.pszWhat;
}

class InbtStaleEditorSend : public InbtStaleProgram, public ::testing::WithParamInterface<SFailedSend>
{
};

TEST_P(InbtStaleEditorSend, FailedUploadLeavesTheLinksOff)
{
    m_prop.m_opt.m_bSynch = TRUE;
    m_pZntr->SetFwSync(1);
    switch (GetParam().nHow)
    {
    case 0:
        m_sim.ScriptAnswer("upload prg", {"ERROR"});
        break;
    case 1:
        m_sim.ScriptBlockAnswer({"CRC ERR"});
        break;
    default:
        m_sim.ScriptBlockAnswer({"QMT/S ZENTRALE VERSION 5.0.27"});
        break;
    }
    ASSERT_NO_FATAL_FAILURE(LinkEditorSend());
    StepUntil([&] { return m_pZntr->GetSyncState() == 0 && m_pZntr->IsTrfAtRest(); }, 3000);
    ASSERT_NO_FATAL_FAILURE(Settle());
    const std::vector<std::string> sent = Sent();
    ASSERT_TRUE(Uploaded(sent)) << m_sim.TranscriptText();
    if (GetParam().nHow == 2)
    {
        ASSERT_THAT(sent, ::testing::Contains("synch stop")) << "the restart ran its synchronisation\n"
                                                             << m_sim.TranscriptText();
    }
    EXPECT_THAT(sent, ::testing::Not(::testing::Contains("manual 0"))) << m_sim.TranscriptText();
    EXPECT_TRUE(m_sim.LinksOff());
    EXPECT_TRUE(m_pZntr->GetPrgStale());
}

INSTANTIATE_TEST_SUITE_P(Unit, InbtStaleEditorSend,
                         ::testing::Values(SFailedSend{"AnnouncementRefused", 0}, SFailedSend{"BlockRefused", 1},
                                           SFailedSend{"RestartInsteadOfAnswer", 2}),
                         [](const auto& info) { return std::string(info.param.pszWhat); });

// Another project opened and its program uploaded by its link editor, then this one again: the
// unit holds the other project's program, which fits this bus no better. This project's hold
// stays, its synchronisation switches nothing on.
TEST_F(InbtStaleProgram, AnotherProjectsUploadLeavesThisHold)
{
    const std::string strThis = m_path;
    ASSERT_NO_FATAL_FAILURE(OpenProject(m_dir.filePath("ANDERE.MDB").toStdString()));
    Module("Tirl", "301", 1, "Andere");
    StoreLink("Andere 1", "301-A1", "301-E1");
    m_nBefore = m_sim.Received().size();
    ASSERT_NO_FATAL_FAILURE(LinkEditorSend());
    ASSERT_TRUE(Uploaded(Sent())) << m_sim.TranscriptText();

    ASSERT_NO_FATAL_FAILURE(OpenProject(strThis));
    EXPECT_TRUE(m_pZntr->GetPrgStale());
    ASSERT_NO_FATAL_FAILURE(Synchronise());
    EXPECT_THAT(Sent(), ::testing::Not(::testing::Contains("manual 0"))) << m_sim.TranscriptText();
}

// "Speichern unter" from the menu while the hold is on: the copy is the same project on the same
// unit, whose program still fits the bus as it was. The copy's synchronisation leaves the links
// off and says why, as the original's would.
TEST_F(InbtStaleProgram, SavedUnderANewNameKeepsTheHold)
{
    const CSettingsFile oldSettings = g_settings;
    g_settings.m_szWorkDir = m_dir.path().toUtf8().constData();
    g_login.g_curUser.Clear();
    g_login.g_curUser.AddRight(NUsr::RIGHT_INBT);
    NTest::CProjectHostFake host;
    host.m_name = "TVX";
    host.m_path = m_path.c_str();
    host.m_makeManagers = [this] { Restart(); };
    NTest::CProjectChooserFake chooser;
    const std::string strCopy = m_dir.filePath("KOPIE.MDB").toStdString();
    chooser.m_answers = {strCopy};
    m_boxes.Answer({IDYES});
    NApp::CProjectFiles(host, chooser).OnProjectCopy();
    g_login.g_curUser.Clear();
    g_settings = oldSettings;
    ASSERT_EQ(host.m_calls, (std::vector<std::string>{"close", "open KOPIE", "opened"}));
    ASSERT_EQ(m_mngr.GetDatabase()->GetName(), CString(strCopy.c_str()));

    EXPECT_TRUE(m_pZntr->GetPrgStale()) << "the copy of the project forgot the hold";
    const int nBoxes = m_boxes.Count();
    ASSERT_NO_FATAL_FAILURE(Synchronise());
    EXPECT_THAT(Sent(), ::testing::Not(::testing::Contains("manual 0"))) << m_sim.TranscriptText();
    EXPECT_TRUE(m_sim.LinksOff()) << "the unit runs the program written for 101 at bus 1";
    ASSERT_EQ(m_boxes.Count(), nBoxes + 1);
    EXPECT_THAT(m_boxes.Last().text.Str(), HasSubstr("Die Verknüpfungsbearbeitung der Zentrale bleibt abgeschaltet"));
}

// The registry values refuse the hold (their file is a folder): the user learns at once, by a
// box, the commissioning log and the user log, that it holds only while the program runs; it
// does hold meanwhile, also for managers made anew and the synchronisation after them.
class InbtStaleUnkept : public InbtStaleProgram
{
  protected:
    void SetUp() override
    {
        InbtStaleBus::SetUp();
        ASSERT_NO_FATAL_FAILURE(BlockRegistryValues());
        ASSERT_NO_FATAL_FAILURE(MakeStale());
    }
};

TEST_F(InbtStaleUnkept, TellsTheUserAndHoldsForThisRun)
{
    const std::string strNote = "Der Hinweis, dass die Verknüpfungen der Zentrale abgeschaltet bleiben müssen, "
                                "konnte nicht gespeichert werden";
    std::string boxes;
    for (const auto& box : m_boxes.Boxes())
        boxes += box.caption.Str() + ": " + box.text.Str() + "\n";
    EXPECT_THAT(boxes, HasSubstr("Warnung: " + strNote));
    EXPECT_THAT(LogText(), HasSubstr(strNote));
    QFile userLog(QString::fromUtf8(g_logUserInfo.GetPath().GetString()));
    ASSERT_TRUE(userLog.open(QIODevice::ReadOnly));
    EXPECT_THAT(QString::fromLatin1(userLog.readAll()).toStdString(), HasSubstr(strNote)); // kept in Latin-1

    Restart(); // the project opened again in this run
    ASSERT_TRUE(m_pZntr->GetPrgStale());
    ASSERT_NO_FATAL_FAILURE(Synchronise());
    EXPECT_THAT(Sent(), ::testing::Not(::testing::Contains("manual 0"))) << m_sim.TranscriptText();
    EXPECT_TRUE(m_sim.LinksOff());
}

// The box that tells the hold is not kept comes while "Durchführen" stores the update; the
// dialog's timer goes on while the user reads it. The run waits at its step: the modules are
// updated once, and once the box is closed the run goes on to the program's upload.
TEST_F(InbtStaleBus, UnkeptBoxHoldsTheRunWhileTheTimerGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(BlockRegistryValues());
    const std::string strNote = "konnte nicht gespeichert werden";
    const std::size_t nBefore = m_sim.Received().size();
    CInbtDlg dlg;
    int nTicksInBox = 0;
    int nStepAtBox = -1;
    std::vector<int> stepsInBox;
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::ClickButton(w, CInbtDlg::IDC_START);
        ASSERT_TRUE(TickUntil(dlg, [&] { return BoxTexts(m_boxes).find("angehalten") != std::string::npos; }))
            << LogText();
        const NPlat::MsgBoxHandler answer = NPlat::SetMessageBoxHandler([&](const NPlat::MsgBoxArgs& a) {
            // The user reads the box for a few seconds.
            if (nTicksInBox == 0 && a.text.Str().find(strNote) != std::string::npos)
                for (nStepAtBox = m_pInbt->GetStep(); nTicksInBox < 40; ++nTicksInBox)
                {
                    TickUntil(
                        dlg, [] { return true; }, 1);
                    stepsInBox.push_back(m_pInbt->GetStep());
                }
            return answer(a);
        });
        NTest::ClickButton(w, CInbtDlg::IDC_EXECUTE);
        TickUntil(dlg, [&] {
            const int n = m_pInbt->GetResult();
            return n == CInbtDlg::ePhaseComplete || n == CInbtMngr::eResFailed;
        });
        NPlat::SetMessageBoxHandler(answer);
        EXPECT_EQ(m_pInbt->GetResult(), CInbtDlg::ePhaseComplete) << LogText() << BoxTexts(m_boxes);
        EXPECT_THAT(BoxTexts(m_boxes), HasSubstr("erfolgreich durchgeführt")) << BoxTexts(m_boxes);
        NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
    });
    ASSERT_EQ(nTicksInBox, 40) << BoxTexts(m_boxes);
    EXPECT_THAT(stepsInBox, ::testing::Each(nStepAtBox)) << "the run stepped on while the box was open";
    const std::string log = LogText();
    EXPECT_EQ(log.find("Melder werden aktualisiert"), log.rfind("Melder werden aktualisiert")) << log;
    EXPECT_THAT(log, HasSubstr(strNote));
    EXPECT_EQ(BusTable(), "0000301:Tirl@1 101:Tirl@2");
    ASSERT_NO_FATAL_FAILURE(Settle());
    const std::vector<std::string> sent = SentSince(nBefore);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "scan a"), 1) << m_sim.TranscriptText();
    EXPECT_EQ(ProgramReceived(), ProgramCompiled()) << m_sim.TranscriptText();
    EXPECT_FALSE(OnBeforeProgram(sent)) << m_sim.TranscriptText();
    EXPECT_FALSE(m_sim.LinksOff());
}

// The hold was kept; then its file became one the user cannot write. A run to its end sends the
// program and switches the links on, but the hold stays in the file, and the next start would
// keep the links off: the user learns it at once, by a box, the commissioning log and the user
// log.
TEST_F(InbtStaleProgram, HoldEndedButItsFileIsReadOnlyTellsTheUser)
{
    const QString strProfile = QString::fromUtf8(NPlat::ProfileFile().GetString());
    const auto fileText = [strProfile] {
        QFile f(strProfile);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("unreadable");
    };
    const std::string strEntry = "Links%20Held%20Off";
    ASSERT_THAT(fileText(), HasSubstr(strEntry));
    ASSERT_TRUE(QFile::setPermissions(strProfile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    for (const QTemporaryDir* pDir : {&m_profileDir, &m_logDir, &m_dir})
        ASSERT_TRUE(NTest::GiveToOrdinaryUser(pDir->path().toStdString()));
    NTest::RunAsOrdinaryUser([&] {
        const std::string strNote = "Die Registrierung nimmt nicht an, dass die Verknüpfungen der Zentrale wieder "
                                    "eingeschaltet werden dürfen";
        const int nBoxes = m_boxes.Count();
        ASSERT_NO_FATAL_FAILURE(RunConfirmed());
        ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
        ASSERT_NO_FATAL_FAILURE(Settle());
        EXPECT_FALSE(m_sim.LinksOff()) << m_sim.TranscriptText();
        EXPECT_FALSE(m_pZntr->GetPrgStale());
        EXPECT_THAT(fileText(), HasSubstr(strEntry)) << "the file took the write after all";
        ASSERT_EQ(m_boxes.Count(), nBoxes + 1) << BoxTexts(m_boxes);
        EXPECT_EQ(m_boxes.Last().caption.Str(), "Warnung");
        EXPECT_THAT(m_boxes.Last().text.Str(), HasSubstr(strNote));
        EXPECT_THAT(m_boxes.Last().text.Str(), HasSubstr(strProfile.toStdString()));
        EXPECT_THAT(m_boxes.Last().text.Str(), HasSubstr("bleiben die Verknüpfungen der Anlage deshalb abgeschaltet"));
        EXPECT_THAT(LogText(), HasSubstr(strNote));
        QFile userLog(QString::fromUtf8(g_logUserInfo.GetPath().GetString()));
        ASSERT_TRUE(userLog.open(QIODevice::ReadOnly));
        EXPECT_THAT(QString::fromLatin1(userLog.readAll()).toStdString(), HasSubstr(strNote));
    });
}

// The hold stayed in a file the user could not write; the user did as the box says: the file
// made writable again and commissioning repeated (the bus as the last run left it). The run
// sends the program and the links work: the file must not keep the hold for the next start.
TEST_F(InbtStaleProgram, FileWritableAgainAndTheRunRepeatedEndsTheHold)
{
    const QString strProfile = QString::fromUtf8(NPlat::ProfileFile().GetString());
    const auto fileText = [strProfile] {
        QFile f(strProfile);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("unreadable");
    };
    const std::string strEntry = "Links%20Held%20Off";
    ASSERT_THAT(fileText(), HasSubstr(strEntry));
    ASSERT_TRUE(QFile::setPermissions(strProfile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    for (const QTemporaryDir* pDir : {&m_profileDir, &m_logDir, &m_dir})
        ASSERT_TRUE(NTest::GiveToOrdinaryUser(pDir->path().toStdString()));
    NTest::RunAsOrdinaryUser([&] {
        ASSERT_NO_FATAL_FAILURE(RunConfirmed());
        ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
        ASSERT_NO_FATAL_FAILURE(Settle());
        ASSERT_THAT(BoxTexts(m_boxes), HasSubstr("Geben Sie die Datei zum Schreiben frei"));
        ASSERT_THAT(fileText(), HasSubstr(strEntry));
        // As the box asks: the file writable, commissioning repeated.
        ASSERT_TRUE(QFile::setPermissions(strProfile,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        m_nBefore = m_sim.Received().size();
        ASSERT_NO_FATAL_FAILURE(RunConfirmed());
        ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
        ASSERT_NO_FATAL_FAILURE(Settle());
        ASSERT_TRUE(Uploaded(Sent())) << m_sim.TranscriptText();
        EXPECT_FALSE(m_sim.LinksOff());
        EXPECT_THAT(fileText(), ::testing::Not(HasSubstr("=1")))
            << "the next start reads the hold again and keeps the links off:\n"
            << fileText();
    });
}

// The same with the link editor's "Senden" in place of the repeated commissioning.
TEST_F(InbtStaleProgram, FileWritableAgainAndTheProgramSentEndsTheHold)
{
    const QString strProfile = QString::fromUtf8(NPlat::ProfileFile().GetString());
    const auto fileText = [strProfile] {
        QFile f(strProfile);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("unreadable");
    };
    ASSERT_TRUE(QFile::setPermissions(strProfile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    for (const QTemporaryDir* pDir : {&m_profileDir, &m_logDir, &m_dir})
        ASSERT_TRUE(NTest::GiveToOrdinaryUser(pDir->path().toStdString()));
    NTest::RunAsOrdinaryUser([&] {
        ASSERT_NO_FATAL_FAILURE(RunConfirmed());
        ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
        ASSERT_NO_FATAL_FAILURE(Settle());
        ASSERT_TRUE(QFile::setPermissions(strProfile,
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        m_nBefore = m_sim.Received().size();
        ASSERT_NO_FATAL_FAILURE(LinkEditorSend());
        ASSERT_TRUE(Uploaded(Sent())) << m_sim.TranscriptText();
        EXPECT_THAT(fileText(), ::testing::Not(HasSubstr("=1"))) << fileText();
    });
}

// The box that tells the ended hold stays in a read-only file comes from the unit's transfer
// while the commissioning dialog runs; the user reads it for a minute while the dialog's timer
// goes on. Closed, the run ends as a success: the program went out, the links work.
TEST_F(InbtStaleProgram, EndUnkeptBoxReadForAMinuteInTheDialog)
{
    const bool bSkipRing = false; // the ring-bus test in reverse asked for while the warning is open
    const QString strProfile = QString::fromUtf8(NPlat::ProfileFile().GetString());
    ASSERT_TRUE(QFile::setPermissions(strProfile, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    for (const QTemporaryDir* pDir : {&m_profileDir, &m_logDir, &m_dir})
        ASSERT_TRUE(NTest::GiveToOrdinaryUser(pDir->path().toStdString()));
    NTest::RunAsOrdinaryUser([&] {
        ASSERT_TRUE(StepUntil([&] { return m_pZntr->IsTrfAtRest(); }, 600));
        m_pInbt->Reset();
        const std::size_t nBefore = m_sim.Received().size();
        CInbtDlg dlg;
        int nTicksInBox = 0;
        std::vector<std::string> inBox;
        NTest::RunModal(dlg, [&](QWidget* w) {
            const NPlat::MsgBoxHandler answer = NPlat::SetMessageBoxHandler([&](const NPlat::MsgBoxArgs& a) {
                if (nTicksInBox == 0 && a.text.Str().find("Geben Sie die Datei") != std::string::npos)
                    for (; nTicksInBox < 600; ++nTicksInBox)
                        TickUntil(
                            dlg, [] { return true; }, 1);
                else if (nTicksInBox > 0 && nTicksInBox < 600)
                    inBox.push_back(a.text.Str());
                if (bSkipRing && a.text.Str().find("Gegenrichtung") != std::string::npos && (a.flags & MB_OKCANCEL))
                    return IDCANCEL;
                return answer(a);
            });
            // The bus is as the last run left it: no halt.
            NTest::ClickButton(w, CInbtDlg::IDC_START);
            TickUntil(dlg, [&] {
                const int n = m_pInbt->GetResult();
                return n == CInbtDlg::ePhaseComplete || BoxTexts(m_boxes).find("fehlgeschlagen") != std::string::npos;
            });
            NPlat::SetMessageBoxHandler(answer);
            EXPECT_EQ(m_pInbt->GetResult(), CInbtDlg::ePhaseComplete) << LogText() << BoxTexts(m_boxes);
            NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
        });
        EXPECT_EQ(nTicksInBox, 600) << BoxTexts(m_boxes);
        ASSERT_NO_FATAL_FAILURE(Settle());
        const std::vector<std::string> sent = SentSince(nBefore);
        EXPECT_THAT(BoxTexts(m_boxes), ::testing::Not(HasSubstr("fehlgeschlagen"))) << LogText();
        EXPECT_EQ(ProgramReceived(), ProgramCompiled()) << m_sim.TranscriptText();
        EXPECT_FALSE(OnBeforeProgram(sent)) << m_sim.TranscriptText();
        EXPECT_FALSE(m_sim.LinksOff()) << m_sim.TranscriptText();
        std::string s;
        for (const auto& t : inBox)
            s += t + "\n";
        std::printf("boxes while the warning was open:\n%s\nlog:\n%s\n", s.c_str(), LogText().c_str());
        std::string tail;
        for (const auto& l : sent)
            tail += l + "\n";
        std::printf("sent:\n%s\n", tail.c_str());
    });
}

// The box that tells the hold is not kept is open (the run waits at its step) while the cable
// is pulled and plugged in again. Closed, the run goes on: the modules are updated once and
// the program goes out, or the run fails and the links stay off; never links on without it.
TEST_F(InbtStaleBus, UnkeptBoxOpenWhileTheLinkDropsAndReturns)
{
    ASSERT_NO_FATAL_FAILURE(BlockRegistryValues());
    const std::size_t nBefore = m_sim.Received().size();
    CInbtDlg dlg;
    bool bDone = false;
    int nLinkUpAfter = -1;
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::ClickButton(w, CInbtDlg::IDC_START);
        ASSERT_TRUE(TickUntil(dlg, [&] { return BoxTexts(m_boxes).find("angehalten") != std::string::npos; }))
            << LogText();
        const NPlat::MsgBoxHandler answer = NPlat::SetMessageBoxHandler([&](const NPlat::MsgBoxArgs& a) {
            if (!bDone && a.text.Str().find("konnte nicht gespeichert") != std::string::npos)
            {
                bDone = true;
                m_sim.SetPulled(true);
                TickUntil(
                    dlg, [] { return false; }, 100);
                m_sim.SetPulled(false);
                int i = 0;
                TickUntil(
                    dlg,
                    [&] {
                        if (i++ % 10 == 0 && m_prot.GetLinkUp() != 1)
                            m_prot.SendCmd(0);
                        return m_prot.GetLinkUp() == 1;
                    },
                    600);
                nLinkUpAfter = m_prot.GetLinkUp();
            }
            return answer(a);
        });
        NTest::ClickButton(w, CInbtDlg::IDC_EXECUTE);
        TickUntil(dlg, [&] {
            const int n = m_pInbt->GetResult();
            return n == CInbtDlg::ePhaseComplete || BoxTexts(m_boxes).find("fehlgeschlagen") != std::string::npos;
        });
        NPlat::SetMessageBoxHandler(answer);
        NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
    });
    ASSERT_TRUE(bDone) << BoxTexts(m_boxes);
    EXPECT_EQ(nLinkUpAfter, 1);
    const std::string log = LogText();
    EXPECT_EQ(log.find("Melder werden aktualisiert"), log.rfind("Melder werden aktualisiert")) << log;
    EXPECT_EQ(BusTable(), "0000301:Tirl@1 101:Tirl@2");
    Settle();
    const std::vector<std::string> sent = SentSince(nBefore);
    std::printf("boxes:\n%s\nlog:\n%s\n", BoxTexts(m_boxes).c_str(), log.c_str());
    EXPECT_FALSE(OnBeforeProgram(sent)) << m_sim.TranscriptText();
    if (BoxTexts(m_boxes).find("fehlgeschlagen") != std::string::npos)
    {
        EXPECT_TRUE(m_sim.LinksOff()) << m_sim.TranscriptText();
        EXPECT_TRUE(m_pZntr->GetPrgStale());
    }
    else
    {
        EXPECT_EQ(ProgramReceived(), ProgramCompiled()) << m_sim.TranscriptText();
        EXPECT_FALSE(m_sim.LinksOff());
    }
}

struct SRefusedCase
{
    const char* pszWhat;
    const char* pszTrigger; // made before "Ausführen"
    const char* pszLine;    // the log names the module and what failed
};

void PrintTo(const SRefusedCase& c, std::ostream* os)
{
    *os << c.pszWhat;
}

class InbtRefused : public InbtRuns, public ::testing::WithParamInterface<SRefusedCase>
{
};

// The project file refuses a store while the user's decision is carried out: the log names the
// module and what failed in German, shows none of the database's words, and no module, row,
// link or display channel changes.
TEST_P(InbtRefused, RefusedStoreNamesTheModuleAndChangesNothing)
{
    const SRefusedCase& c = GetParam();
    Module("Tirl", "105", 1, "Achse 1");
    Module("Tirl", "106", 2, "Achse 2");
    Module("DISPQ", "300", 3, "Treppe");
    StoreLink("Klappe 1", "105-A1", "105-E1 AND NOT 106-E2");
    Exec("INSERT INTO DISPQ_Zuordnung (Id,DISPQBusNr,DISPQSnr,DISPQ_Channel,MelderSnr,MelderBusNr,MelderEAID,"
         "MelderType,Active) VALUES (1,3,'0000300',1,'0000105',1,1,'Tirl',1),(2,3,'0000300',2,'0000106',2,1,'Tirl',1)");
    // 105 replaced by 0000405, 106 moved to 3, the display to 2.
    m_sim.SetModule(1, 405, "TIRL");
    m_sim.SetModule(2, 300, "DISPQ");
    m_sim.SetModule(3, 106, "TIRL");
    const std::string before = Stored();
    const std::string program = NTest::ProgramText(NTest::CompiledLinks());
    Exec(c.pszTrigger);
    NTest::CMsgBoxAnswerer boxes;
    CInbtDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        ASSERT_NO_FATAL_FAILURE(ExecuteUntilFailed(dlg, w, boxes));
        const std::string log = NTest::TextOf(w, CInbtDlg::IDC_LOG).toStdString();
        EXPECT_THAT(log, HasSubstr(c.pszLine));
        EXPECT_THAT(log, HasSubstr("Es wurde kein Melder geändert."));
        EXPECT_THAT(log, ::testing::Not(HasSubstr("Regel xyz")));
        EXPECT_THAT(log, ::testing::Not(HasSubstr("constraint")));
        boxes.AnswerAlways(IDYES);
        NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
    });
    Exec("DROP TRIGGER refuse");
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(Rows("SELECT DISPQBusNr,DISPQSnr,DISPQ_Channel,MelderSnr,MelderBusNr FROM DISPQ_Zuordnung ORDER BY Id"),
              "3,0000300,1,0000105,1;3,0000300,2,0000106,2;");
    EXPECT_EQ(NTest::ProgramText(NTest::CompiledLinks()), program);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, InbtRefused,
    ::testing::Values(
        SRefusedCase{"RowsOfTheReplacedModule",
                     "CREATE TRIGGER refuse BEFORE UPDATE OF MelderSnr ON MelderEA BEGIN SELECT RAISE(ABORT, "
                     "'Regel xyz'); END",
                     "Bus-Nr. 001: Melder 0000105 wurde nicht durch den gefundenen Melder 0000405 ersetzt."},
        SRefusedCase{"ChannelsOfTheReplacedModule",
                     "CREATE TRIGGER refuse BEFORE UPDATE OF MelderSnr ON DISPQ_Zuordnung BEGIN SELECT RAISE(ABORT, "
                     "'Regel xyz'); END",
                     "Bus-Nr. 001: Melder 0000105 wurde nicht durch den gefundenen Melder 0000405 ersetzt."},
        SRefusedCase{"BusOfTheMovedModule",
                     "CREATE TRIGGER refuse BEFORE UPDATE OF MelderBus ON MelderS WHEN NEW.MelderBus = 3 BEGIN "
                     "SELECT RAISE(ABORT, 'Regel xyz'); END",
                     "Bus-Nr. 003: Melder 0000106 hat die Bus-Nr. nicht erhalten."},
        SRefusedCase{"ChannelsOfTheMovedDisplay",
                     "CREATE TRIGGER refuse BEFORE UPDATE OF DISPQBusNr ON DISPQ_Zuordnung BEGIN SELECT RAISE(ABORT, "
                     "'Regel xyz'); END",
                     "Bus-Nr. 002: Die Anzeigemodul-Zuordnung von Melder 0000300 hat die Bus-Nummern nicht erhalten."}),
    [](const auto& info) { return std::string(info.param.pszWhat); });

// The unit's change lines, as it writes them ("E002.01"), for Tirls stored with and without
// leading zeros: each names the module's row, location and group, black for the normal state of
// a Tirl's input 1 (on), red for the other; a module the project does not have gets the line.
TEST_F(InbtRuns, ChangeLinesNameTheRowWhateverDigitsAreStored)
{
    NTest::CPropHooksFake hooks;
    SetPropHooks(&hooks);
    m_prop.m_wchn.m_bLogFile = FALSE;
    m_prop.m_wchn.m_bLogPrn = FALSE;
    m_prop.m_wchn.m_bBlockUnusedEAs = FALSE;
    for (const auto& [pszSnr, nBus, pszOrt] :
         {std::tuple("105", 2, "Flur Nord"), std::tuple("0000106", 3, "Flur Süd"), std::tuple("00107", 4, "Keller")})
    {
        NMldr::CCard card = NTest::TypedCard("Tirl", pszSnr, static_cast<WORD>(nBus));
        card.m_strOrt = pszOrt;
        card.m_strGruppe = "G1";
        Make(card);
    }
    const struct
    {
        const char* pszLine;
        const char* pszRow; // "" for the raw line
        const char* pszOrt;
        bool bRed;
    } cases[] = {
        {"SN 0000105: E002.01=1", "105-E1", "Flur Nord", false},
        {"SN 0000105: E002.01=0", "105-E1", "Flur Nord", true},
        {"SN 0000106: E003.01=1", "0000106-E1", "Flur Süd", false},
        {"SN 0000107: E004.1=1", "00107-E1", "Keller", false},
        {"SN 0000108: E005.01=1", "", "", false},
    };
    NTest::CRecWchnHost host;
    CWchnMngr wchn;
    wchn.SetHost(&host);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszLine);
        host.m_rows.clear();
        wchn.OnLine(c.pszLine, 2);
        ASSERT_EQ(host.m_rows.size(), 1u);
        const CWchnRow& row = host.m_rows[0];
        EXPECT_EQ(row.sMeldung.Str(), *c.pszRow ? c.pszRow : c.pszLine);
        EXPECT_EQ(row.sOrt.Str(), c.pszOrt);
        if (*c.pszRow)
        {
            EXPECT_EQ(row.sGruppe.Str(), "G1");
            EXPECT_EQ(row.crText == RGB(0, 0, 0), !c.bRed);
        }
    }
    SetPropHooks(nullptr);
}

} // namespace

// A second window while the hold is on, and the unit refuses the program again: the scan's own
// switch is not taken for the user's, the links stay off all through, and the user is told so
// in a box, not only in the log.
TEST_F(InbtStaleProgram, ASecondWindowWhoseProgramIsRefusedAgainTellsTheLinksStayOff)
{
    ASSERT_TRUE(StepUntil([&] { return m_pZntr->IsTrfAtRest(); }, 600));
    m_pInbt->Reset();
    m_sim.ScriptBlockAnswer({"CRC ERR"});
    const std::size_t nBefore = m_sim.Received().size();
    const int nBoxes = m_boxes.Count();
    bool bRan = false;
    CInbtDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        // The bus is as the last run left it: no halt.
        NTest::ClickButton(w, CInbtDlg::IDC_START);
        TickUntil(dlg, [&] {
            bRan = bRan || !m_sim.LinksOff();
            return m_pInbt->GetStep() == 0 && m_pZntr->IsTrfAtRest() && m_boxes.Count() > nBoxes &&
                   BoxTexts(m_boxes).find("bleibt abgeschaltet") != std::string::npos;
        });
        TickUntil(
            dlg,
            [&] {
                bRan = bRan || !m_sim.LinksOff();
                return false;
            },
            100);
        m_boxes.AnswerAlways(IDYES);
        NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
    });
    const std::vector<std::string> sent = SentSince(nBefore);
    ASSERT_TRUE(std::any_of(sent.begin(), sent.end(), [](const std::string& l) {
        return l.rfind("upload prg", 0) == 0;
    })) << m_sim.TranscriptText();
    EXPECT_FALSE(bRan) << m_sim.TranscriptText();
    EXPECT_TRUE(m_sim.LinksOff());
    EXPECT_TRUE(m_pZntr->GetPrgStale());
    std::string shown;
    for (int i = nBoxes; i < m_boxes.Count(); ++i)
        shown += m_boxes.Boxes()[static_cast<std::size_t>(i)].caption.Str() + ": " +
                 m_boxes.Boxes()[static_cast<std::size_t>(i)].text.Str() + "\n";
    EXPECT_THAT(shown, HasSubstr("Die Verknüpfungsbearbeitung der Zentrale bleibt abgeschaltet")) << LogText();
    EXPECT_THAT(shown, ::testing::Not(HasSubstr("wie vor der Inbetriebnahme"))) << LogText();
    EXPECT_THAT(LogText(), ::testing::Not(HasSubstr("wie vor der Inbetriebnahme")));
}
