// The commissioning dialog driven by control id against the simulated central unit: the modules
// found in the grid by bus position, the user's actions, the confirmation, success with the
// ring-bus test, the failures, the closing questions, the printout of what differs.
#include "link/ui/inbt_dlg.h"
#include "link/zntr_hooks.h"
#include "tests/link/inbt_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/pdf.h"
#include "tests/support/printdlg_answerer.h"
#include "tests/support/ui/columns_whole.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"
#include "tests/support/ui/grid_keys.h"

#include <QDir>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>

using NTest::CSimZntr;
using ::testing::HasSubstr;

namespace
{

class InbtDlgTest : public NTest::InbtTest
{
  protected:
    void SetUp() override
    {
        InbtTest::SetUp();
        m_pZntr->SetFwPc(1);         // 4.1.1: the ring-bus test is offered
        m_pZntr->SetFwBacnetList(0); // before 5.0.32: no tables after success
    }

    // Timer ticks of the dialog (the engine pumped in between) until cond holds.
    bool TickUntil(CInbtDlg& dlg, const std::function<bool()>& cond, int nTicks = 3000)
    {
        return InbtTest::TickUntil([&dlg] { dlg.Tick(); }, cond, nTicks);
    }
    // The rows of the grid: "text|text|..." per row, the columns by GUI-ID.
    static std::vector<std::string> Rows(const CGrid& grid, std::initializer_list<int> ids)
    {
        std::vector<std::string> rows;
        for (int r = 1; r < grid.GetRowCount(); ++r)
        {
            std::string s;
            for (int id : ids)
                s += (s.empty() ? "" : "|") + grid.GetCellTextById(r, id).Str();
            rows.push_back(s);
        }
        return rows;
    }
    // "&Start" clicked, ticks until commissioning halts for the user's decision (its box answered).
    void StartUntilHalt(CInbtDlg& dlg, QWidget* w, NTest::CMsgBoxAnswerer& boxes)
    {
        boxes.Answer({IDOK});
        const int nBoxes = boxes.Count();
        NTest::ClickButton(w, CInbtDlg::IDC_START);
        ASSERT_TRUE(TickUntil(dlg, [&] { return boxes.Count() == nBoxes + 1; })) << LogText();
        EXPECT_THAT(boxes.Last().text.Str(), HasSubstr("Die Inbetriebnahme wurde angehalten!"));
    }
    std::string BoxTexts(const NTest::CMsgBoxAnswerer& boxes) const
    {
        std::string s;
        for (const auto& b : boxes.Boxes())
            s += b.caption.Str() + ": " + b.text.Str() + "\n";
        return s;
    }
};

} // namespace

TEST_F(InbtDlgTest, BusThatDiffersIsShownDecidedAndTakenOver)
{
    MakeMldr("Kabo", "0000101", 1);
    MakeMldr("Tirl", "0000102", 2);
    MakeMldr("Rusk", "0000104", 4);
    m_sim.SetModule(1, 101, "KABO");
    m_sim.SetModule(2, 202, "TIRL"); // replaced
    m_sim.SetModule(4, 104, "RUSK");
    m_sim.SetModule(5, 105, "KABO"); // added
    m_sim.SetModule(7, 107, "KABO"); // added behind a gap

    NTest::CMsgBoxAnswerer boxes;
    CInbtDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_TRUE(NTest::IsEnabled(w, CInbtDlg::IDC_START));
        EXPECT_FALSE(NTest::IsEnabled(w, CInbtDlg::IDC_EXECUTE));
        boxes.Answer({IDOK}); // "angehalten"
        NTest::ClickButton(w, CInbtDlg::IDC_START);
        ASSERT_TRUE(TickUntil(dlg, [&] { return boxes.Count() == 1; })) << LogText();
        EXPECT_THAT(boxes.Last().text.Str(), HasSubstr("Die Inbetriebnahme wurde angehalten!"));
        EXPECT_EQ(m_pInbt->GetStep(), CInbtMngr::eStepWaitUser);
        EXPECT_TRUE(NTest::IsEnabled(w, CInbtDlg::IDC_EXECUTE));
        EXPECT_TRUE(NTest::IsEnabled(w, CInbtDlg::IDC_ABORT));
        EXPECT_FALSE(NTest::IsEnabled(w, CInbtDlg::IDC_START));
        // One row per module found, by bus position; the gap at 6 has no row.
        EXPECT_THAT(Rows(dlg.m_grid, {1, 2, 3, 4, 5}),
                    ::testing::ElementsAre("001|0000101|Kabo|OK|OK", "002|0000202|Tirl|Neue Seriennr.|ersetzen",
                                           "004|0000104|Rusk|OK|OK", "005|0000105|Kabo|Neuer Melder|anlegen",
                                           "007|0000107|Kabo|Neuer Melder|anlegen"));
        EXPECT_THAT(NTest::TextOf(w, CInbtDlg::IDC_LOG).toStdString(), HasSubstr("Melder werden geprüft..."));
        NTest::SavePicture(w, "inbt_dlg_decide.png");

        // The user skips the module at 7: the choices of a new module, then the choice.
        CStringArray choices;
        dlg.m_grid.SendNotify(5, 5, GRIDN_FILLCHOICES, &choices);
        ASSERT_EQ(choices.GetSize(), 2);
        EXPECT_EQ(choices[0], "anlegen");
        EXPECT_EQ(choices[1], "auslassen");
        dlg.m_grid.SetCellTextById(5, 5, "auslassen");
        dlg.m_grid.SendNotify(5, 5, GRIDN_ENDEDIT);
        EXPECT_EQ(m_pInbt->GetFound()[6].nAction, CInbtMngr::eActSkip);

        boxes.Answer({IDOK, IDOK, IDOK}); // success, ring-bus question, ring-bus success
        NTest::ClickButton(w, CInbtDlg::IDC_EXECUTE);
        ASSERT_TRUE(TickUntil(dlg, [&] { return m_pInbt->GetResult() == CInbtDlg::ePhaseComplete; }))
            << LogText() << BoxTexts(boxes);
        ASSERT_EQ(boxes.Count(), 4) << BoxTexts(boxes);
        EXPECT_THAT(boxes.Boxes()[1].text.Str(), HasSubstr("erfolgreich durchgeführt"));
        EXPECT_EQ(boxes.Boxes()[2].caption, "Busaufbauprüfung");
        EXPECT_THAT(boxes.Boxes()[3].text.Str(), HasSubstr("Gegenrichtung (Anschluss B nach A) erfolgreich"));
        const std::string log = NTest::TextOf(w, CInbtDlg::IDC_LOG).toStdString();
        EXPECT_THAT(log, HasSubstr("Inbetriebnahme erfolgreich."));
        EXPECT_THAT(log, HasSubstr("Inbetriebnahme beendet !"));
        EXPECT_TRUE(NTest::IsEnabled(w, CInbtDlg::IDC_CLOSE));
        NTest::SavePicture(w, "inbt_dlg_done.png");
        // Complete: closing asks nothing.
        NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
    });
    // 0000102's record, found nowhere, is the replaced module's now.
    EXPECT_EQ(BusTable(), "0000101:Kabo@1 0000104:Rusk@4 0000105:Kabo@5 0000202:Tirl@2");
    EXPECT_EQ(m_prot.GetPingInterval(), 10);
    // Success has the unit's BACnet/IP parameters sent.
    const std::vector<std::string> sent = m_sim.Received();
    EXPECT_TRUE(
        std::any_of(sent.begin(), sent.end(), [](const std::string& l) { return l.rfind("bacnet port", 0) == 0; }));
}

// The keys that could add, remove or empty rows and cells, on each kind of cell of the list of
// modules found: no row comes or goes, every module keeps an action its status offers, and the
// actions the commissioning carries out are those shown.
class InbtDlgKeys : public InbtDlgTest, public ::testing::WithParamInterface<NTest::EGridKey>
{
};

TEST_P(InbtDlgKeys, ActionsCarriedOutAreThoseShown)
{
    MakeMldr("Kabo", "0000101", 1);
    MakeMldr("Tirl", "0000102", 2);
    m_sim.SetModule(1, 101, "KABO");
    m_sim.SetModule(2, 202, "TIRL"); // replaced
    m_sim.SetModule(3, 103, "KABO"); // added
    NTest::CMsgBoxAnswerer boxes;
    std::string made;
    CInbtDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        StartUntilHalt(dlg, w, boxes);
        CGrid& grid = dlg.m_grid;
        const auto choicesOf = [&grid](int nRow, int nCol) {
            CStringArray list;
            grid.SendNotify(nRow, nCol, GRIDN_FILLCHOICES, &list);
            return list;
        };
        const NTest::SGridBefore before = NTest::Before(grid);
        for (const NTest::ECellKind kind : NTest::kCellKinds)
            if (NTest::PressOn(grid, {.nReadOnly = 4, .nChoice = 5}, kind, GetParam()))
            {
                EXPECT_EQ(NTest::NotHeld(grid, before, {}, choicesOf), std::vector<std::string>{})
                    << static_cast<int>(kind);
            }
        for (int r = 1; r < grid.GetRowCount(); ++r)
        {
            const int nBus = grid.GetCellIntById(r, 1);
            EXPECT_EQ(m_pInbt->GetFound()[static_cast<std::size_t>(nBus) - 1].nAction,
                      CInbtMngr::GetActionCode(grid.GetCellTextById(r, 5)))
                << "bus " << nBus;
            if (nBus == 3 && grid.GetCellTextById(r, 5) == "anlegen")
                made = " 0000103:Kabo@3";
        }
        boxes.AnswerAlways(IDOK);
        NTest::ClickButton(w, CInbtDlg::IDC_EXECUTE);
        ASSERT_TRUE(TickUntil(dlg, [&] { return m_pInbt->GetResult() == CInbtDlg::ePhaseComplete; }))
            << LogText() << BoxTexts(boxes);
        NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
    });
    // The new serial at 2 replaces 0000102 (the keys were pressed on the last row); the new
    // module at 3 is made when "anlegen" was shown for it.
    EXPECT_EQ(BusTable(), "0000101:Kabo@1" + made + " 0000202:Tirl@2");
}

INSTANTIATE_TEST_SUITE_P(Keys, InbtDlgKeys, ::testing::ValuesIn(NTest::kGridKeys),
                         [](const ::testing::TestParamInfo<NTest::EGridKey>& info) {
                             return std::string(NTest::KeyName(info.param));
                         });

// "anlegen" chosen in the grid for a module with a new serial: the module is made, the one that
// held its bus position leaves it, and commissioning runs to its end.
TEST_F(InbtDlgTest, NewSerialChosenToBeCreatedRunsToTheEnd)
{
    MakeMldr("Kabo", "0000101", 1);
    MakeMldr("Kabo", "0000102", 2);
    m_sim.SetModule(1, 101, "KABO");
    m_sim.SetModule(2, 109, "KABO");
    NTest::CMsgBoxAnswerer boxes;
    CInbtDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        ASSERT_NO_FATAL_FAILURE(StartUntilHalt(dlg, w, boxes));
        ASSERT_EQ(dlg.m_grid.GetCellTextById(2, 4), "Neue Seriennr.");
        ASSERT_EQ(dlg.m_grid.GetCellTextById(2, 5), "ersetzen");
        // The Delete key on the module's row heading or a read-only cell takes no module away
        // from what the decision acts on.
        const std::vector<std::string> shown = Rows(dlg.m_grid, {1, 2, 3, 4, 5});
        for (const int nCol : {0, 1})
            NTest::PressDelete(dlg.m_grid, 2, nCol);
        EXPECT_EQ(Rows(dlg.m_grid, {1, 2, 3, 4, 5}), shown);
        NTest::ChooseInCell(dlg.m_grid, 2, 5, "a");
        ASSERT_EQ(dlg.m_grid.GetCellTextById(2, 5), "anlegen");
        boxes.Answer({IDOK, IDOK, IDOK}); // success, ring-bus question, ring-bus success
        NTest::ClickButton(w, CInbtDlg::IDC_EXECUTE);
        ASSERT_TRUE(TickUntil(dlg, [&] { return m_pInbt->GetResult() == CInbtDlg::ePhaseComplete; }))
            << LogText() << BoxTexts(boxes);
        EXPECT_THAT(boxes.Boxes()[1].text.Str(), HasSubstr("erfolgreich durchgeführt"));
        EXPECT_THAT(NTest::TextOf(w, CInbtDlg::IDC_LOG).toStdString(), HasSubstr("Inbetriebnahme beendet !"));
        NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
    });
    EXPECT_EQ(BusTable(), "0000101:Kabo@1 0000102:Kabo@0 0000109:Kabo@2");
    EXPECT_EQ(NTest::InbtTest::Rows("SELECT COUNT(*) FROM MelderEA WHERE MelderSnr = '0000109'"), "4;");
}

// The user's decision carried out and the modules still differ (a module found at another
// position as a type the program does not know: it moves, then the type is a finding of its
// own, which can only be left out): commissioning stops there again, the same halt, told once;
// the rows stay for the next decision.
TEST_F(InbtDlgTest, HaltThatComesAgainAfterTheDecisionIsToldOnce)
{
    MakeMldr("Kabo", "0000101", 1);
    MakeMldr("Kabo", "0000109", 2);
    m_sim.SetModule(1, 101, "KABO");
    m_sim.SetModule(3, 109, "QXY");
    NTest::CMsgBoxAnswerer boxes;
    CInbtDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        ASSERT_NO_FATAL_FAILURE(StartUntilHalt(dlg, w, boxes));
        ASSERT_EQ(dlg.m_grid.GetCellTextById(2, 3), "QXY") << "the type as the unit wrote it";
        ASSERT_EQ(dlg.m_grid.GetCellTextById(2, 4), "falsche Bus-Nr.");
        ASSERT_EQ(dlg.m_grid.GetCellTextById(2, 5), "updaten");
        NTest::ClickButton(w, CInbtDlg::IDC_EXECUTE);
        ASSERT_FALSE(NTest::IsEnabled(w, CInbtDlg::IDC_EXECUTE));
        ASSERT_TRUE(TickUntil(dlg, [&] { return NTest::IsEnabled(w, CInbtDlg::IDC_EXECUTE); })) << LogText();
        TickUntil(
            dlg, [] { return false; }, 30);
        EXPECT_EQ(m_pInbt->GetStep(), CInbtMngr::eStepWaitUser) << "stopped there again";
        EXPECT_EQ(boxes.Count(), 1) << BoxTexts(boxes);
        const QString log = NTest::TextOf(w, CInbtDlg::IDC_LOG);
        EXPECT_EQ(log.count("Inbetriebnahme angehalten."), 1) << log.toStdString();
        EXPECT_EQ(dlg.m_grid.GetCellTextById(2, 4), "Abweichender Melder-Typ");
        EXPECT_EQ(dlg.m_grid.GetCellTextById(2, 5), "auslassen");
        CStringArray choices;
        dlg.m_grid.SendNotify(2, 5, GRIDN_FILLCHOICES, &choices);
        ASSERT_EQ(choices.GetSize(), 1);
        EXPECT_EQ(choices[0], "auslassen") << "nothing else can be done with a type the program does not know";
        EXPECT_THAT(log.toStdString(), HasSubstr("Bus-Nr. 003: Melder 0000109 meldet den Melder-Typ \"QXY\", den das "
                                                 "Programm nicht kennt; er kann nur ausgelassen werden."));
        NTest::SavePicture(w, "inbt_dlg_unknown_type");

        // Aborted and started again: a new run, its halt told again. The move is stored and no
        // program for it went out: every way out leaves the unit's links off and says so.
        const char* const pszOff = "Die Verknüpfungsbearbeitung der Zentrale bleibt abgeschaltet";
        boxes.Answer({IDOK});
        NTest::ClickButton(w, CInbtDlg::IDC_ABORT);
        EXPECT_THAT(boxes.Last().text.Str(), HasSubstr(pszOff));
        ASSERT_NO_FATAL_FAILURE(StartUntilHalt(dlg, w, boxes));
        boxes.Answer({IDOK});
        NTest::ClickButton(w, CInbtDlg::IDC_ABORT);
        boxes.Answer({IDYES, IDOK});
        NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
        EXPECT_THAT(boxes.Last().text.Str(), HasSubstr(pszOff));
    });
    EXPECT_EQ(boxes.Count(), 6) << BoxTexts(boxes);
    EXPECT_TRUE(m_sim.LinksOff());
}

TEST_F(InbtDlgTest, RingBusNotCorrectIsReportedAsAFailure)
{
    MakeMldr("Kabo", "0000101", 1);
    m_sim.SetModule(1, 101, "KABO");
    m_sim.ScriptAnswer("build B",
                       {"BUILDING UP RING BUS", "RING BUS NOT CORRECT", "SEGMENT A: 0 MODULE", "SEGMENT B: 1 MODULE"});
    NTest::CMsgBoxAnswerer boxes;
    CInbtDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        boxes.Answer({IDOK, IDOK, IDOK}); // success, ring-bus question, failure
        NTest::ClickButton(w, CInbtDlg::IDC_START);
        ASSERT_TRUE(TickUntil(dlg, [&] { return boxes.Count() == 3; })) << LogText();
        EXPECT_EQ(boxes.Last().text, "Die Inbetriebnahme ist fehlgeschlagen!");
        const std::string log = NTest::TextOf(w, CInbtDlg::IDC_LOG).toStdString();
        EXPECT_THAT(log, HasSubstr("NICHT korrekt"));
        EXPECT_THAT(log, HasSubstr("Inbetriebnahme fehlgeschlagen"));
        EXPECT_TRUE(NTest::IsEnabled(w, CInbtDlg::IDC_START));
        EXPECT_EQ(m_pInbt->GetResult(), CInbtMngr::eResIdle);
        // Not complete: closing asks.
        boxes.Answer({IDYES});
        NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
    });
    EXPECT_THAT(boxes.Last().text.Str(), HasSubstr("Die Inbetriebnahme ist noch aktiv!"));
}

// "Abbruch" switches the unit's link processing back on; with the line down the user is told
// that it stays off, again when the dialog closes.
TEST_F(InbtDlgTest, AbortSwitchesTheLinksBackOrTellsThatTheyStayOff)
{
    MakeMldr("Kabo", "0000101", 1);
    m_sim.SetModule(1, 101, "KABO");
    m_sim.SetModule(2, 102, "KABO"); // not in the project: the user decides
    NTest::CMsgBoxAnswerer boxes;
    CInbtDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        boxes.Answer({IDOK}); // "angehalten"
        NTest::ClickButton(w, CInbtDlg::IDC_START);
        ASSERT_TRUE(TickUntil(dlg, [&] { return boxes.Count() == 1; })) << LogText();
        ASSERT_TRUE(m_sim.LinksOff()) << "switched off for the scan";
        NTest::ClickButton(w, CInbtDlg::IDC_ABORT);
        ASSERT_TRUE(TickUntil(
            dlg, [&] { return !m_sim.LinksOff(); }, 100))
            << m_sim.TranscriptText();
        EXPECT_EQ(boxes.Count(), 1) << BoxTexts(boxes);

        // Once more, and the unit falls silent while the user decides.
        boxes.Answer({IDOK});
        NTest::ClickButton(w, CInbtDlg::IDC_START);
        ASSERT_TRUE(TickUntil(dlg, [&] { return boxes.Count() == 2; })) << LogText();
        ASSERT_TRUE(m_sim.LinksOff());
        m_sim.SetSilent(true);
        m_prot.SendText(10, "pause 1");
        ASSERT_TRUE(TickUntil(
            dlg, [&] { return m_prot.GetLinkUp() == 0; }, 200));
        boxes.Answer({IDOK});
        NTest::ClickButton(w, CInbtDlg::IDC_ABORT);
        // On a loaded machine the warning may come a tick after the click.
        ASSERT_TRUE(TickUntil(dlg, [&] { return boxes.Count() == 3; })) << BoxTexts(boxes);
        EXPECT_EQ(boxes.Last().caption, "Warnung");
        EXPECT_THAT(boxes.Last().text.Str(), HasSubstr("Verknüpfungsbearbeitung der Zentrale ist abgeschaltet"));
        boxes.Answer({IDYES, IDOK}); // the closing question, the note again
        NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
    });
    EXPECT_EQ(boxes.Count(), 5) << BoxTexts(boxes);
    EXPECT_TRUE(m_sim.LinksOff());
}

// The answer to the first "Abbruch" is still on its way when the user starts again: the second
// scan switches the links off anew, and the second "Abbruch" must switch them on again.
TEST_F(InbtDlgTest, SecondAbortSwitchesTheLinksBackWhenTheFirstAnswerCameLate)
{
    MakeMldr("Kabo", "0000101", 1);
    m_sim.SetModule(1, 101, "KABO");
    m_sim.SetModule(2, 102, "KABO");
    NTest::CMsgBoxAnswerer boxes;
    CInbtDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        ASSERT_NO_FATAL_FAILURE(StartUntilHalt(dlg, w, boxes));
        m_sim.HoldAnswers(true);
        NTest::ClickButton(w, CInbtDlg::IDC_ABORT);
        ASSERT_TRUE(TickUntil(
            dlg, [&] { return !m_sim.LinksOff(); }, 100))
            << m_sim.TranscriptText();
        // Started again before the unit's "OK" came.
        boxes.Answer({IDOK});
        NTest::ClickButton(w, CInbtDlg::IDC_START);
        m_sim.HoldAnswers(false);
        m_sim.ReleaseHeld();
        ASSERT_TRUE(TickUntil(dlg, [&] { return boxes.Count() == 2; })) << LogText();
        ASSERT_TRUE(m_sim.LinksOff());
        NTest::ClickButton(w, CInbtDlg::IDC_ABORT);
        EXPECT_TRUE(TickUntil(
            dlg, [&] { return !m_sim.LinksOff(); }, 100))
            << m_sim.TranscriptText();
        EXPECT_EQ(boxes.Count(), 2) << BoxTexts(boxes);
        boxes.Answer({IDYES}); // "noch aktiv"
        NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
    });
    EXPECT_EQ(boxes.Count(), 3) << BoxTexts(boxes);
    EXPECT_FALSE(m_sim.LinksOff());
}

namespace
{
// What the line does once the user has confirmed the module changes.
enum class EAfterUpdate
{
    CablePulled,        // pulled while the user decided, and left out
    PulledAndBack,      // pulled while the user decided, back before the link is given up
    ManualRefused,      // the unit refuses to switch its link processing back on, every time it is asked
    ManualRefusedTwice, // ... twice: asked again, it takes it the third time
    ParamsRefused,      // the unit has no use for the 3964R and MODBUS parameters
};

struct CAfterUpdateCase
{
    const char* name;
    EAfterUpdate what;
    std::vector<std::string> boxes; // after "Durchführen", each box by a text it holds
    bool bLinksOff;                 // the unit's link processing afterwards
    const char* pszLog;             // in the log
};

void PrintTo(const CAfterUpdateCase& c, std::ostream* os)
{
    *os << c.name;
}

class InbtDlgAfterUpdate : public InbtDlgTest, public ::testing::WithParamInterface<CAfterUpdateCase>
{
};
} // namespace

// The module changes are stored; what commissioning then sends the unit (the signature, the
// protocol and its parameters, link processing back on) must have been answered before the
// success is told. A line lost on the way ends in the failure, and the user is told when the
// unit's link processing stays off; never the success first.
TEST_P(InbtDlgAfterUpdate, SuccessOnlyOnceTheUnitAnsweredWhatFollowedTheUpdate)
{
    const CAfterUpdateCase& c = GetParam();
    MakeMldr("Kabo", "0000101", 1);
    MakeMldr("Kabo", "0000102", 2);
    m_sim.SetModule(1, 102, "KABO"); // the two swapped: the user confirms
    m_sim.SetModule(2, 101, "KABO");
    if (c.what == EAfterUpdate::ManualRefused || c.what == EAfterUpdate::ManualRefusedTwice)
        m_sim.ScriptAnswer("manual 0", {"ERROR"}, c.what == EAfterUpdate::ManualRefused ? 99 : 2);
    if (c.what == EAfterUpdate::ParamsRefused)
    {
        m_sim.ScriptAnswer("3964r", {"wrong command"});
        m_sim.ScriptAnswer("modbus", {"ERROR"});
    }
    NTest::CMsgBoxAnswerer boxes;
    CInbtDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        ASSERT_NO_FATAL_FAILURE(StartUntilHalt(dlg, w, boxes));
        if (c.what == EAfterUpdate::CablePulled || c.what == EAfterUpdate::PulledAndBack)
            m_sim.SetPulled(true);
        boxes.AnswerAlways(IDOK);
        NTest::ClickButton(w, CInbtDlg::IDC_EXECUTE);
        int nTicks = 0;
        ASSERT_TRUE(TickUntil(dlg,
                              [&] {
                                  if (++nTicks == 20 && c.what == EAfterUpdate::PulledAndBack)
                                      m_sim.SetPulled(false);
                                  return boxes.Count() == 1 + static_cast<int>(c.boxes.size());
                              }))
            << LogText() << BoxTexts(boxes);
        // Nothing follows.
        TickUntil(
            dlg, [] { return false; }, 100);
        ASSERT_EQ(boxes.Count(), 1 + static_cast<int>(c.boxes.size())) << BoxTexts(boxes);
        for (std::size_t i = 0; i < c.boxes.size(); ++i)
            EXPECT_THAT(boxes.Boxes()[i + 1].text.Str(), HasSubstr(c.boxes[i])) << i;
        EXPECT_THAT(NTest::TextOf(w, CInbtDlg::IDC_LOG).toStdString(), HasSubstr(c.pszLog));
        // The module changes the user confirmed are stored either way.
        EXPECT_EQ(BusTable(), "0000101:Kabo@2 0000102:Kabo@1");
        EXPECT_EQ(m_sim.LinksOff(), c.bLinksOff);
        boxes.Answer({IDYES}); // closing after a failure asks
        NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Lines, InbtDlgAfterUpdate,
    ::testing::Values(
        CAfterUpdateCase{"CablePulled",
                         EAfterUpdate::CablePulled,
                         {"Die Inbetriebnahme ist fehlgeschlagen!",
                          "Verknüpfungsbearbeitung der Zentrale ist abgeschaltet, weil keine Verbindung"},
                         true,
                         "Die Verbindung zur Zentrale ist unterbrochen."},
        CAfterUpdateCase{"PulledAndBackInTime",
                         EAfterUpdate::PulledAndBack,
                         {"erfolgreich durchgeführt", "normalen Busrichtung", "Gegenrichtung (Anschluss B nach A)"},
                         false,
                         "Inbetriebnahme erfolgreich."},
        CAfterUpdateCase{"LinksOnRefused",
                         EAfterUpdate::ManualRefused,
                         {"Die Zentrale hat \"manual 0\" 5-mal abgelehnt", "Die Inbetriebnahme ist fehlgeschlagen!",
                          "Verknüpfungsbearbeitung der Zentrale ist abgeschaltet, weil die Zentrale den Befehl zum "
                          "Einschalten abgelehnt hat"},
                         true,
                         "Die Zentrale hat nicht alle Daten übernommen."},
        CAfterUpdateCase{"LinksOnRefusedTwiceThenTaken",
                         EAfterUpdate::ManualRefusedTwice,
                         {"erfolgreich durchgeführt", "normalen Busrichtung", "Gegenrichtung (Anschluss B nach A)"},
                         false,
                         "Inbetriebnahme erfolgreich."},
        CAfterUpdateCase{"ParametersRefused",
                         EAfterUpdate::ParamsRefused,
                         {"erfolgreich durchgeführt", "normalen Busrichtung", "Gegenrichtung (Anschluss B nach A)"},
                         false,
                         "Die Zentrale hat \"3964r 20 30 40\" abgelehnt."}),
    [](const auto& info) { return std::string(info.param.name); });

// A bus of 200 modules with a few to decide among them (one replaced, two swapped, one reported
// as another type): at its opening size the window shows the action beside the longest status
// without scrolling sideways; the halt shows the first row to decide, selected; the log names
// every row to decide, the replacement too.
TEST_F(InbtDlgTest, LongBusShowsAndNamesTheRowsToDecide)
{
    {
        CDbTrans trans(g_pDbManager);
        for (int nBus = 1; nBus <= 200; ++nBus)
            MakeMldr("Tirl", std::to_string(1000 + nBus).c_str(), static_cast<WORD>(nBus));
        trans.Commit();
    }
    for (int nBus = 1; nBus <= 200; ++nBus)
    {
        long nSnr = 1000 + nBus;
        if (nBus == 120)
            nSnr = 5120; // replaced
        else if (nBus == 150 || nBus == 160)
            nSnr = 1310 - nBus; // swapped
        m_sim.SetModule(nBus, nSnr, nBus == 199 ? "TIRLO" : "TIRL");
    }
    // The scan's lines come as fast as a serial line carries them, in the time the program
    // measures (its clock moves 100 ms a tick), so that the verdict does not hang on the build's
    // speed.
    m_sim.SetBaud(38400, true);
    NTest::CMsgBoxAnswerer boxes;
    CInbtDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        // It opens as wide as the list's longest texts need, inside the smallest screen.
        NTest::PumpFor(20);
        const QSize opened = w->size();
        EXPECT_LE(w->frameGeometry().width(), 1280);
        EXPECT_LE(w->frameGeometry().height(), 800);
        ASSERT_NO_FATAL_FAILURE(StartUntilHalt(dlg, w, boxes));
        ASSERT_EQ(w->size(), opened);
        const CGrid& grid = dlg.m_grid;
        ASSERT_EQ(grid.GetRowCount(), 201);
        const int nRow = NTest::FindRow(grid, 1, "120");
        ASSERT_GT(nRow, 0);
        EXPECT_EQ(grid.GetSelectedRows(), std::vector<int>{nRow});
        EXPECT_EQ(grid.GetFocusCell().row, nRow);
        int nActionCol = 0;
        ASSERT_TRUE(grid.GetColumns().FindById(5, nActionCol));
        EXPECT_TRUE(grid.IsCellVisible(nRow, 1));
        EXPECT_TRUE(grid.IsCellVisible(nRow, nActionCol));
        for (int nCol = 1; nCol < grid.GetColumnCount(); ++nCol)
            EXPECT_EQ(NTest::ColumnNotInView(grid, nCol), std::vector<std::string>{});
        const std::string log = NTest::TextOf(w, CInbtDlg::IDC_LOG).toStdString();
        for (const char* pszLine :
             {"Bus-Nr. 120: Melder 0005120 an Stelle von Melder 0001120, den die Bussuche nicht gefunden hat (Neue "
              "Seriennr.; ersetzen).",
              "Bus-Nr. 150: Melder 0001160 steht im Projekt an Bus-Nr. 160 (falsche Bus-Nr.; updaten).",
              "Bus-Nr. 160: Melder 0001150 steht im Projekt an Bus-Nr. 150 (falsche Bus-Nr.; updaten).",
              "Bus-Nr. 199: Melder 0001199 wird als Tirlo gemeldet, im Projekt Tirl (Abweichender Melder-Typ; "
              "updaten)."})
            EXPECT_THAT(log, HasSubstr(pszLine));
        EXPECT_EQ(QString::fromStdString(log).count("\nBus-Nr. "), 4) << "only the rows to decide";
        NTest::SavePicture(w, "inbt_dlg_long_bus");
        NTest::ClickButton(w, CInbtDlg::IDC_ABORT);
        boxes.Answer({IDYES});
        NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
    });
}

// The adapter is pulled while the unit scans: the failure is told at once, as a lost line, not
// as a scan that ran out of time, and that the unit's link processing stays off; the scan is left
// out and no module changed.
TEST_F(InbtDlgTest, AdapterPulledDuringTheScanFailsAtOnceSayingWhy)
{
    MakeMldr("Kabo", "0000101", 1);
    m_sim.ScriptAnswer("scan a", {CSimZntr::ScanLine(1, 101, "KABO")});
    const std::string before = Stored();
    NTest::CMsgBoxAnswerer boxes;
    CInbtDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::ClickButton(w, CInbtDlg::IDC_START);
        ASSERT_TRUE(TickUntil(dlg, [&] { return m_pInbt->GetFoundCount() == 1; })) << LogText();
        boxes.Answer({IDOK, IDOK});
        m_sim.Unplug();
        ASSERT_TRUE(TickUntil(
            dlg, [&] { return boxes.Count() == 2; }, 50))
            << LogText();
        EXPECT_EQ(boxes.Boxes()[0].text, "Die Inbetriebnahme ist fehlgeschlagen!");
        EXPECT_THAT(boxes.Boxes()[1].text.Str(), HasSubstr("Verknüpfungsbearbeitung der Zentrale ist abgeschaltet"));
        EXPECT_THAT(NTest::TextOf(w, CInbtDlg::IDC_LOG).toStdString(),
                    HasSubstr("Die Verbindung zur Zentrale ist unterbrochen: die Schnittstelle ist nicht mehr "
                              "verfügbar."));
        EXPECT_TRUE(NTest::IsEnabled(w, CInbtDlg::IDC_START));
        boxes.AnswerAlways(IDYES); // closing asks; the links cannot be switched back on
        NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
    });
    EXPECT_EQ(Stored(), before);
}

TEST_F(InbtDlgTest, ClosingBeforeTheStartAsksAndStartNeedsTheLink)
{
    NTest::CMsgBoxAnswerer boxes;
    CInbtDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::PressEscape(w);
        NTest::PressEnter(w);
        boxes.Answer({IDNO});
        NTest::CloseBox(w);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().caption, "Übertragung");
        EXPECT_TRUE(w->isVisible()) << "No keeps the dialog open";
        m_prot.SetLinkUp(0);
        boxes.Answer({IDOK});
        NTest::ClickButton(w, CInbtDlg::IDC_START);
        ASSERT_EQ(boxes.Count(), 2);
        EXPECT_THAT(boxes.Last().text.Str(), HasSubstr("keine Schnittstellenverbindung"));
        EXPECT_EQ(m_pInbt->GetStep(), 0);
        boxes.Answer({IDYES});
        NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
    });
    EXPECT_EQ(boxes.Count(), 3);
}

TEST_F(InbtDlgTest, PrintLeavesOutTheMatchingRowsAndKeepsThemInTheGrid)
{
    MakeMldr("Kabo", "0000101", 1);
    m_sim.SetModule(1, 101, "KABO");
    m_sim.SetModule(3, 103, "RUSK");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("inbt.pdf");
    NTest::CMsgBoxAnswerer boxes;
    NTest::CPrintDlgAnswerer printDlg;
    CInbtDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        boxes.Answer({IDOK});
        NTest::ClickButton(w, CInbtDlg::IDC_START);
        ASSERT_TRUE(TickUntil(dlg, [&] { return boxes.Count() == 1; })) << LogText();
        const std::vector<std::string> before = Rows(dlg.m_grid, {1, 2, 3, 4, 5});
        printDlg.AnswerPdf(pdf.toUtf8().constData());
        NTest::ClickButton(w, CInbtDlg::IDC_PRINT);
        EXPECT_EQ(Rows(dlg.m_grid, {1, 2, 3, 4, 5}), before);
        EXPECT_EQ(dlg.m_grid.GetRowData(1), 1u);
        EXPECT_EQ(dlg.m_grid.GetRowData(2), 3u);
        boxes.Answer({IDYES});
        NTest::ClickButton(w, CInbtDlg::IDC_ABORT);
        NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
    });
    const std::string text = NTest::PdfText(pdf).toStdString();
    EXPECT_THAT(text, HasSubstr("0000103"));
    EXPECT_THAT(text, HasSubstr("Neuer Melder"));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("0000101")));
    EXPECT_EQ(BusTable(), "0000101:Kabo@1") << "aborted before the update";
}

namespace
{
// The table builders as the master-data editors give them: each puts a small table into the
// transfer buffer and requests its upload.
class CFakeBuilders : public IZntrEditors
{
  public:
    void CreateBACnetMngr() override
    {
    }
    void DeleteBACnetMngr() override
    {
    }
    void OnReassignObjects() override
    {
        m_calls += "reassign ";
    }
    CString OnAddNewObjects() override
    {
        m_calls += "append ";
        return CString();
    }
    bool OnUplObjectList() override
    {
        m_calls += "bacnet ";
        Table(IZntrEdit::eTableBacnet);
        return true;
    }
    void OnMldrUplEAKennung(CWnd*) override
    {
        m_calls += "ioids ";
        Table(IZntrEdit::eTableIoIds);
    }
    void OnMldrUplDispqTable(CWnd*) override
    {
        m_calls += "dispq ";
        Table(IZntrEdit::eTableDisplay);
    }
    void OnMldrUplDescription(CWnd*) override
    {
        m_calls += "descr ";
        Table(IZntrEdit::eTableDescr);
    }
    std::string m_calls;

  private:
    static void Table(IZntrEdit::ETable eTable)
    {
        std::vector<BYTE> table;
        for (int i = 0; i < 40; ++i)
            table.push_back(static_cast<BYTE>('A' + i % 26));
        g_pZntrMngr->QueueTable(eTable, table, false);
    }
};
} // namespace

TEST_F(InbtDlgTest, TablesFollowASuccessfulRunWithFirmware5032)
{
    MakeMldr("Kabo", "0000101", 1);
    m_sim.SetModule(1, 101, "KABO");
    // The connection information reads the version again.
    m_sim.SetVersion("5.0.32");
    m_pZntr->SetFwBacnetList(1);
    m_pZntr->SetFwDispq(1);
    CFakeBuilders builders;
    SetZntrEditors(&builders);
    NTest::CMsgBoxAnswerer boxes;
    CInbtDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_TRUE(NTest::IsChecked(w, CInbtDlg::IDC_DISPQ));
        EXPECT_TRUE(NTest::IsChecked(w, CInbtDlg::IDC_IOIDS));
        NTest::ClickButton(w, CInbtDlg::IDC_BACNET_1TO1);
        boxes.Answer({IDOK, IDCANCEL}); // success; no ring-bus test
        NTest::ClickButton(w, CInbtDlg::IDC_START);
        ASSERT_TRUE(TickUntil(dlg,
                              [&] {
                                  const int n = m_pInbt->GetResult();
                                  return n >= CInbtDlg::ePhaseTables && n < CInbtDlg::ePhaseComplete;
                              }))
            << LogText() << BoxTexts(boxes);
        // Closing while the tables go asks the question of the transfer; No keeps it open.
        boxes.Answer({IDNO});
        NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
        EXPECT_THAT(boxes.Last().text.Str(), HasSubstr("Die Übertragung der Datenbanktabbelen ist noch aktiv!"));
        ASSERT_TRUE(TickUntil(
            dlg, [&] { return m_pInbt->GetResult() == CInbtDlg::ePhaseComplete; }, 4000))
            << NTest::TextOf(w, CInbtDlg::IDC_LOG).toStdString();
        const std::string log = NTest::TextOf(w, CInbtDlg::IDC_LOG).toStdString();
        for (const char* psz :
             {"BACnet Objekte neu zuordnen...", "BACnet Objektlist erfolgreich übertragen...",
              "DISPQ Zuordnung erfolgreich übertragen...", "E/A Klartextbezeichner erfolgreich übertragen...",
              "BACnet Descriptions erfolgreich übertragen...", "Inbetriebnahme beendet !"})
            EXPECT_THAT(log, HasSubstr(psz));
        NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
    });
    SetZntrEditors(nullptr);
    EXPECT_EQ(builders.m_calls, "reassign bacnet dispq ioids descr ");
    EXPECT_EQ(m_sim.Blocks().size(), 4u) << m_sim.TranscriptText();
}

namespace
{

// A second close (the close box, "&Beenden" or Escape) handled while a box of the first close is
// open: the window closes once, without a crash.
enum class ESecond
{
    CloseBox,
    Button,
};

void PrintTo(ESecond way, std::ostream* os)
{
    *os << (way == ESecond::CloseBox ? "close_box" : "button");
}

class InbtDlgSecondClose : public InbtDlgTest, public ::testing::WithParamInterface<ESecond>
{
};

TEST_P(InbtDlgSecondClose, DuringTheLinksNoteOfTheFirstClose)
{
    MakeMldr("Kabo", "0000101", 1);
    m_sim.ScriptAnswer("scan a", {CSimZntr::ScanLine(1, 101, "KABO")});
    NTest::CMsgBoxAnswerer boxes;
    CInbtDlg dlg;
    std::vector<std::string> seen;
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::ClickButton(w, CInbtDlg::IDC_START);
        ASSERT_TRUE(TickUntil(dlg, [&] { return m_pInbt->GetFoundCount() == 1; })) << LogText();
        boxes.Answer({IDOK, IDOK});
        m_sim.Unplug();
        ASSERT_TRUE(TickUntil(
            dlg, [&] { return boxes.Count() == 2; }, 50))
            << LogText();
        // Now the close: its question, then its note; during the note a second close comes.
        bool bSecondSent = false;
        NPlat::MsgBoxHandler previous = NPlat::SetMessageBoxHandler([&](const NPlat::MsgBoxArgs& args) {
            seen.push_back(args.caption.Str() + ": " + args.text.Str());
            if (args.caption == "Warnung" && !bSecondSent)
            {
                bSecondSent = true;
                if (GetParam() == ESecond::CloseBox)
                    NTest::CloseBox(w);
                else
                    NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
            }
            return args.flags & MB_YESNO ? IDYES : IDOK;
        });
        NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
        NPlat::SetMessageBoxHandler(std::move(previous));
    });
    std::string all;
    for (const std::string& s : seen)
        all += s + "\n";
    EXPECT_EQ(
        std::count_if(seen.begin(), seen.end(), [](const std::string& s) { return s.rfind("Übertragung", 0) == 0; }), 1)
        << all;
}

INSTANTIATE_TEST_SUITE_P(Ways, InbtDlgSecondClose, ::testing::Values(ESecond::CloseBox, ESecond::Button),
                         [](const ::testing::TestParamInfo<ESecond>& info) {
                             return std::string(info.param == ESecond::CloseBox ? "close_box" : "button");
                         });

} // namespace
