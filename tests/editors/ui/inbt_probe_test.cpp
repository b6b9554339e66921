// Commissioning as a user meets it, against the simulated central unit on a pseudo-terminal with
// the real links: a display module off the bus for one run and back in the next, the cable
// pulled while "Ausführen" runs and a second run once it is plugged in again, stores the project
// file refuses while the modules are taken over. Judged by the project file, the program the
// links compile to and what the unit received.
#include "link/ui/inbt_dlg.h"
#include "logic/vk_prg.h"
#include "logic/vrkn_card.h"
#include "logic/vrkn_inbt.h"
#include "logic/vrkn_io_services.h"
#include "logic/vrkn_mngr.h"
#include "logic/vrkn_zntr_prg.h"
#include "link/zntr_hooks.h"
#include "project/mldr_mngr.h"
#include "link/wchn_mngr.h"
#include "tests/editors/prop_hooks_fake.h"
#include "tests/link/inbt_fixture.h"
#include "tests/link/wchn_fixture.h"
#include "tests/logic/symbol_text.h"
#include "tests/maintenance/compiled_programs.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"

#include <gmock/gmock.h>

#include <ostream>
#include <tuple>
#include <string>
#include <vector>

namespace
{

using ::testing::HasSubstr;

class InbtProbe : public NTest::InbtTest
{
  protected:
    void SetUp() override
    {
        InbtTest::SetUp();
        m_pZntr->SetFwPc(1);
        m_pZntr->SetFwBacnetList(0);
        m_pZntr->SetFwDispq(1);
        m_prop.m_nVkUnusedOuts = 2;
        m_pPrevServices = NMldr::GetVrknServices();
        NMldr::SetVrknServices(&m_services);
        m_pInbt.reset();
        SetInbtVrkn(&GetInbtVrknLinks());
        // The compiler the application installs: commissioning uploads the program it gives.
        SetZntrVrknPrg(&GetVrknZntrPrg());
        m_pInbt = std::make_unique<CInbtMngr>();
        g_pInbtMngr = m_pInbt.get();
        m_pInbt->AddListener(&m_rec);
    }
    void TearDown() override
    {
        m_pInbt.reset();
        g_pInbtMngr = nullptr;
        SetZntrVrknPrg(nullptr);
        NMldr::SetVrknServices(m_pPrevServices);
        InbtTest::TearDown();
    }

    void Module(const char* pszTyp, const char* pszSnr, WORD nBus, const char* pszOrt)
    {
        NMldr::CCard card = NTest::TypedCard(pszTyp, pszSnr, nBus);
        card.m_strOrt = pszOrt;
        Make(card);
    }
    static void StoreLink(const std::string& strName, const std::string& strOut, const std::string& strCondition)
    {
        CVrknCard card;
        card.m_strName = strName.c_str();
        card.m_outs.emplace_back(strOut.c_str(), false);
        card.m_condition = NTest::Syms(strCondition);
        int nId = 0;
        ASSERT_TRUE(CVrknMngr().OnMakeCard(&card, &nId));
    }
    // One run of commissioning without its dialog: started, every halt confirmed, until it ends.
    void RunConfirmed()
    {
        m_pInbt->Reset();
        Start();
        const auto ended = [&] {
            const int n = m_pInbt->GetResult();
            return n == CInbtMngr::eResDone || n == CInbtMngr::eResFailed || n == CInbtMngr::eResRingDone;
        };
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser || ended(); })) << LogText();
        if (m_pInbt->GetStep() == CInbtMngr::eStepWaitUser)
        {
            m_pInbt->ConfirmMldrChanges();
            ASSERT_TRUE(StepUntil(ended)) << LogText();
        }
    }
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
    // The link back up as the supervision's ping brings it: a ping every second until the
    // unit answers and the transfers are at rest.
    void LinkBackUp()
    {
        bool bUp = false;
        for (int i = 0; i < 600 && !bUp; ++i)
        {
            NTest::PumpFor(5);
            m_clock.AdvanceMs(100);
            m_prot.Pump();
            m_pZntr->OnTimer();
            if (i % 10 == 0 && m_prot.GetLinkUp() != 1)
                m_prot.SendCmd(0);
            bUp = m_prot.GetLinkUp() == 1 && m_pZntr->IsTrfAtRest();
        }
        ASSERT_TRUE(bUp) << m_sim.TranscriptText();
    }
    std::string BoxTexts(const NTest::CMsgBoxAnswerer& boxes) const
    {
        std::string s;
        for (const auto& b : boxes.Boxes())
            s += b.caption.Str() + ": " + b.text.Str() + "\n";
        return s;
    }

    CVrknIoServices m_services;
    NMldr::IVrknServices* m_pPrevServices = nullptr;
};

// A display module left off the bus by one run (its cable was loose) and found again by the
// next at its position: its channels are its own again, in the file and in the table the unit
// gets, as for a display module that only moved.
TEST_F(InbtProbe, DisplayOffTheBusForOneRunKeepsItsChannels)
{
    Module("Tirl", "0000105", 1, "Flur");
    Module("DISPQ", "300", 2, "Treppe");
    Exec("INSERT INTO DISPQ_Zuordnung (Id,DISPQBusNr,DISPQSnr,DISPQ_Channel,MelderSnr,MelderBusNr,MelderEAID,"
         "MelderType,Active) VALUES (1,2,'0000300',1,'0000105',1,1,'Tirl',1)");
    m_sim.SetModule(1, 105, "TIRL");
    ASSERT_NO_FATAL_FAILURE(RunConfirmed());
    ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    EXPECT_EQ(BusTable(), "0000105:Tirl@1 300:DISPQ@0");

    m_sim.SetModule(2, 300, "DISPQ");
    ASSERT_NO_FATAL_FAILURE(RunConfirmed());
    ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    EXPECT_EQ(BusTable(), "0000105:Tirl@1 300:DISPQ@2");
    EXPECT_EQ(Rows("SELECT DISTINCT DISPQBusNr FROM DISPQ_Zuordnung"), "2;");
    EXPECT_EQ(Rows("SELECT DISPQ_Channel,MelderSnr,MelderBusNr,MelderEAID,Active FROM DISPQ_Zuordnung WHERE "
                   "MelderEAID > 0"),
              "1,0000105,1,1,1;");
    // What the table for the unit is built from.
    g_pMldrMngr->LoadDispqTable(false);
    g_pMldrMngr->SyncDispqTable();
    std::string shown;
    for (const NMldr::CDispqRow& row : g_pMldrMngr->m_dispq)
        if (row.IsUsed())
            shown += std::to_string(row.m_nSnr) + "@" + std::to_string(row.m_nBus) + ";";
    EXPECT_EQ(shown, "300@2;");
}

// The cable pulled while the user's decision is carried out (a module inserted in front): the
// failure is told in German; once the cable is plugged in again, a second run finds the bus as
// the project has it and sends the links as they compile now: the damper of "Achse 1" is driven
// at the position its module has on the bus.
TEST_F(InbtProbe, CablePulledDuringExecuteThenASecondRunFinishes)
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
            boxes.Answer({IDOK});
            NTest::ClickButton(w, CInbtDlg::IDC_START);
            ASSERT_TRUE(TickUntil(dlg, [&] { return boxes.Count() == 1; })) << LogText();
            ASSERT_THAT(boxes.Last().text.Str(), HasSubstr("angehalten"));
            m_sim.SetPulled(true);
            boxes.AnswerAlways(IDOK);
            NTest::ClickButton(w, CInbtDlg::IDC_EXECUTE);
            ASSERT_TRUE(TickUntil(dlg, [&] { return BoxTexts(boxes).find("fehlgeschlagen") != std::string::npos; }))
                << LogText() << BoxTexts(boxes);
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

// The same cable pulled after the module table took the inserted module: the user is told the
// unit's links stay off until commissioning is repeated. The next start must not switch them on
// again with the program the unit still holds (written for the bus before the update: its
// output at bus 1 is now the new module's) before the scan switches them off.
TEST_F(InbtProbe, NextStartDoesNotSwitchTheStaleProgramOn)
{
    Module("Tirl", "101", 1, "Achse 1");
    StoreLink("Klappe 1", "101-A1", "101-E1 AND NOT 101-E2");
    m_sim.SetModule(1, 301, "TIRL");
    m_sim.SetModule(2, 101, "TIRL");
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    Start();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; })) << LogText();
    m_sim.SetPulled(true);
    m_pInbt->ConfirmMldrChanges();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetResult() == CInbtMngr::eResFailed; })) << LogText();
    ASSERT_EQ(BusTable(), "0000301:Tirl@1 101:Tirl@2");
    ASSERT_THAT(LogText(), HasSubstr("Die Verknüpfungen der Anlage arbeiten nicht."));
    m_sim.SetPulled(false);
    ASSERT_NO_FATAL_FAILURE(LinkBackUp());
    ASSERT_TRUE(m_sim.LinksOff());
    const std::size_t nBefore = m_sim.Received().size();
    m_pInbt->Reset();
    Start();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepScan; })) << LogText();
    const std::vector<std::string> all = m_sim.Received();
    const std::vector<std::string> sent(all.begin() + static_cast<std::ptrdiff_t>(nBefore), all.end());
    EXPECT_THAT(sent, ::testing::Not(::testing::Contains("manual 0"))) << LogText();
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

class InbtRefused : public InbtProbe, public ::testing::WithParamInterface<SRefusedCase>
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
        boxes.Answer({IDOK});
        NTest::ClickButton(w, CInbtDlg::IDC_START);
        ASSERT_TRUE(TickUntil(dlg, [&] { return boxes.Count() == 1; })) << LogText();
        boxes.AnswerAlways(IDOK);
        NTest::ClickButton(w, CInbtDlg::IDC_EXECUTE);
        ASSERT_TRUE(TickUntil(dlg, [&] { return BoxTexts(boxes).find("fehlgeschlagen") != std::string::npos; }))
            << LogText() << BoxTexts(boxes);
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
                     "Die Bus-Nummern der Anzeigemodul-Zuordnung konnten nicht angepasst werden."}),
    [](const auto& info) { return std::string(info.param.pszWhat); });

// The unit's change lines, as it writes them ("E002.01"), for Tirls stored with and without
// leading zeros: each names the module's row, location and group, black for the normal state of
// a Tirl's input 1 (on), red for the other; a module the project does not have gets the line.
TEST_F(InbtProbe, ChangeLinesNameTheRowWhateverDigitsAreStored)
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
