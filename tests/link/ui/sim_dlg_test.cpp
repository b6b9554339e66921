// The simulation window against the simulated central unit: inputs and outputs set by double
// click, refused while their check box is clear, set back on closing after the wait; an empty
// bus; the window closed with its restore when the project closes.
#include "link/ui/sim_dlg.h"
#include "tests/link/ui/sim_dlg_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <ostream>
#include <string>

using ::testing::HasSubstr;

using NTest::SimDlgTest;

TEST_F(SimDlgTest, TogglesAndSetsEverythingBackOnClosing)
{
    ReadLive();
    CSimDlg* pDlg = Open();
    ASSERT_EQ(CSimDlg::GetOpen(), pDlg);
    CSimDlg& dlg = *pDlg;
    QWidget* w = dlg.GetWidget();
    // Every input and output of the modules on the bus, by identifier.
    ASSERT_EQ(dlg.m_grid.GetRowCount(), 1 + 4 + 4);
    EXPECT_EQ(dlg.m_grid.GetCellTextById(1, 1), "0000101.E1");
    const int nE1 = RowOf(dlg, "0000101.E1");
    const int nE2 = RowOf(dlg, "0000101.E2");
    const int nA1 = RowOf(dlg, "0000102.A2");
    EXPECT_EQ(Value(dlg, nE1), "An");
    EXPECT_EQ(Value(dlg, nE2), "Aus");
    EXPECT_EQ(Value(dlg, nA1), "An");
    dlg.Tick();
    EXPECT_EQ(dlg.StateOf(nE1), CSimDlg::STATE_VALID | CSimDlg::STATE_VALUE);

    // Refused while their check boxes are clear.
    {
        NTest::CMsgBoxAnswerer boxes({IDOK, IDOK});
        dlg.ToggleRow(nE1);
        dlg.ToggleRow(nA1);
        ASSERT_EQ(boxes.Count(), 2);
        EXPECT_EQ(boxes.Boxes()[0].text, "Simulation von Eingängen ist nicht aktiviert.");
        EXPECT_EQ(boxes.Boxes()[1].text, "Setzen von Ausgängen ist nicht freigegeben.");
    }
    NTest::ClickButton(w, CSimDlg::IDC_SIM_INPUTS);
    NTest::ClickButton(w, CSimDlg::IDC_SET_OUTPUTS);
    NTest::ClickButton(w, CSimDlg::IDC_LINKS_OFF);
    dlg.ToggleRow(nE1);
    dlg.ToggleRow(nA1);
    dlg.ToggleRow(nE2);
    dlg.ToggleRow(nE2); // twice: back at its value, nothing to set back
    EXPECT_EQ(Value(dlg, nE1), "Aus");
    ASSERT_TRUE(Pump([&] {
        return m_sim.Inputs(1) == 0x0 && m_sim.Outputs(2) == 0x0 && Sent("manual 1") &&
               m_prot.GetCmdIn() == m_prot.GetCmdOut();
    })) << m_sim.TranscriptText();
    EXPECT_TRUE(Sent("simulation 1"));
    EXPECT_EQ(dlg.StateOf(nE2), CSimDlg::STATE_VALID);
    NTest::SavePicture(w, "sim_dlg.png");

    // Closing sets back what was toggled, then waits for the unit, counting down. The count is
    // stepped here alone: the window's second timer, firing while a slow machine waits for the
    // unit, would count on its own.
    dlg.KillTimer(1);
    m_sim.ClearTranscript();
    NTest::ClickButton(w, CSimDlg::IDC_CLOSE);
    EXPECT_EQ(NTest::TextOf(w, CSimDlg::IDC_CLOSE), "Bitte warten");
    ASSERT_TRUE(Pump([&] { return m_sim.Inputs(1) == 0x1 && m_sim.Outputs(2) == 0x2 && Sent("external clear"); }))
        << m_sim.TranscriptText();
    const std::vector<std::string> restored = m_sim.Received();
    EXPECT_EQ(std::count_if(restored.begin(), restored.end(),
                            [](const std::string& l) {
                                return l.find("input") != std::string::npos || l.find("output") != std::string::npos;
                            }),
              2)
        << m_sim.TranscriptText();
    dlg.Tick();
    EXPECT_EQ(NTest::TextOf(w, CSimDlg::IDC_CLOSE), "19 sec");
    for (int i = 0; i < CSimDlg::CLOSE_WAIT_SECONDS; ++i)
        dlg.Tick();
    ASSERT_TRUE(Pump([&] { return CSimDlg::GetOpen() == nullptr; }));
    ASSERT_TRUE(Pump([&] { return Sent("simulation 0") && Sent("manual 0"); })) << m_sim.TranscriptText();
    EXPECT_FALSE(m_sim.Simulating());
    EXPECT_FALSE(m_sim.LinksOff());
}

// The title bar's close box is a way of closing like any other: what was toggled goes back.
TEST_F(SimDlgTest, CloseBoxSetsBackWhatWasToggled)
{
    ReadLive();
    CSimDlg* pDlg = Open();
    QWidget* w = pDlg->GetWidget();
    NTest::ClickButton(w, CSimDlg::IDC_SIM_INPUTS);
    NTest::ClickButton(w, CSimDlg::IDC_SET_OUTPUTS);
    pDlg->ToggleRow(RowOf(*pDlg, "0000101.E1"));
    pDlg->ToggleRow(RowOf(*pDlg, "0000102.A2"));
    ASSERT_TRUE(Pump([&] { return m_sim.Inputs(1) == 0x0 && m_sim.Outputs(2) == 0x0; })) << m_sim.TranscriptText();

    NTest::CloseBox(w);
    ASSERT_EQ(CSimDlg::GetOpen(), pDlg) << "it waits for the unit as Beenden does";
    EXPECT_EQ(NTest::TextOf(w, CSimDlg::IDC_CLOSE), "Bitte warten");
    ASSERT_TRUE(Pump([&] { return m_sim.Inputs(1) == 0x1 && m_sim.Outputs(2) == 0x2 && Sent("external clear"); }))
        << m_sim.TranscriptText();
    for (int i = 0; i <= CSimDlg::CLOSE_WAIT_SECONDS; ++i)
        pDlg->Tick();
    ASSERT_TRUE(Pump([&] { return CSimDlg::GetOpen() == nullptr; }));
    ASSERT_TRUE(Pump([&] { return Sent("simulation 0") && Sent("manual 0"); })) << m_sim.TranscriptText();
}

TEST_F(SimDlgTest, DoubleClickDuringTheWaitCancelsTheClose)
{
    ReadLive();
    CSimDlg& dlg = *Open();
    QWidget* w = dlg.GetWidget();
    NTest::ClickButton(w, CSimDlg::IDC_SIM_INPUTS);
    const int nE1 = RowOf(dlg, "0000101.E1");
    dlg.ToggleRow(nE1);
    NTest::ClickButton(w, CSimDlg::IDC_CLOSE);
    dlg.Tick();
    dlg.ToggleRow(nE1); // the user toggles again while the window waits
    EXPECT_EQ(dlg.m_nCloseCount, 0);
    EXPECT_EQ(NTest::TextOf(w, CSimDlg::IDC_CLOSE), "&Beenden");
    for (int i = 0; i < 25; ++i)
        dlg.Tick();
    EXPECT_EQ(CSimDlg::GetOpen(), &dlg) << "the user must press Beenden again";
}

TEST_F(SimDlgTest, ProjectClosingSetsBackAtOnce)
{
    ReadLive();
    CSimDlg& dlg = *Open();
    NTest::ClickButton(dlg.GetWidget(), CSimDlg::IDC_SET_OUTPUTS);
    dlg.ToggleRow(RowOf(dlg, "0000102.A2"));
    ASSERT_TRUE(Pump([&] { return m_sim.Outputs(2) == 0x0; }));
    CSimDlg::CloseOpen();
    EXPECT_EQ(CSimDlg::GetOpen(), nullptr);
    ASSERT_TRUE(Pump([&] { return m_sim.Outputs(2) == 0x2 && Sent("simulation 0") && Sent("manual 0"); }))
        << m_sim.TranscriptText();
}

TEST_F(SimDlgTest, ModuleWithoutLiveDataShowsAQuestionMarkAndCannotBeToggled)
{
    CSimDlg& dlg = *Open();
    NTest::ClickButton(dlg.GetWidget(), CSimDlg::IDC_SIM_INPUTS);
    const int nE1 = RowOf(dlg, "0000101.E1");
    EXPECT_EQ(Value(dlg, nE1), "?");
    m_sim.ClearTranscript();
    dlg.ToggleRow(nE1);
    NTest::PumpFor(50);
    m_prot.Pump();
    EXPECT_EQ(Value(dlg, nE1), "?");
    const std::vector<std::string> sent = m_sim.Received();
    EXPECT_FALSE(std::any_of(sent.begin(), sent.end(),
                             [](const std::string& l) { return l.find("input") != std::string::npos; }));
    // Data comes: the next refresh shows it.
    ReadLive();
    dlg.Tick();
    EXPECT_EQ(Value(dlg, nE1), "An");
}

TEST_F(SimDlgTest, NoModuleOnTheBusLeavesTheWindowEmpty)
{
    Exec("UPDATE MelderS SET MelderBus = 0");
    NTest::CMsgBoxAnswerer boxes({IDOK});
    CSimDlg& dlg = *Open();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Module können nicht eingelesen werden.");
    EXPECT_EQ(dlg.m_grid.GetRowCount(), 1);
    NTest::CloseBox(dlg.GetWidget());
    ASSERT_TRUE(Pump([&] { return CSimDlg::GetOpen() == nullptr; }));
}

// A unit that confirms the switches in words ("simulation on", "manual mode on", "external flags
// cleared"): every line of the window is answered at once, none waits for its deadline.
TEST_F(SimDlgTest, SwitchesAnsweredInWordsGoThroughAtOnce)
{
    ReadLive();
    m_sim.SetAnswersInWords(true);
    m_sim.ClearTranscript();
    CSimDlg* pDlg = Open();
    QWidget* w = pDlg->GetWidget();
    const auto idle = [&] {
        return m_prot.GetCmdIn() == m_prot.GetCmdOut() && m_prot.GetMode() == CProt_DP::MODE_LINE;
    };
    NTest::ClickButton(w, CSimDlg::IDC_SIM_INPUTS);
    NTest::ClickButton(w, CSimDlg::IDC_SET_OUTPUTS);
    NTest::ClickButton(w, CSimDlg::IDC_LINKS_OFF);
    NTest::ClickButton(w, CSimDlg::IDC_SET_OUTPUTS); // cleared: the outputs go back to the unit
    ASSERT_TRUE(Pump([&] { return Sent("external clear") && idle(); })) << m_sim.TranscriptText();
    EXPECT_TRUE(m_sim.LinksOff());
    NTest::CloseBox(w);
    ASSERT_TRUE(Pump([&] { return CSimDlg::GetOpen() == nullptr && Sent("manual 0") && idle(); }))
        << m_sim.TranscriptText();
    EXPECT_EQ(m_sim.Received(), (std::vector<std::string>{"simulation 1", "manual 1", "external clear", "simulation 0",
                                                          "external clear", "manual 0"}));
    EXPECT_FALSE(m_sim.LinksOff());
    EXPECT_EQ(m_prot.GetLinkUp(), 1);
}

// The cable pulled before "&Beenden": the window cannot set back what it simulated; it counts
// down, closes, and names what the unit may still simulate. Once the cable is back the program
// sends it, and simulation, external access and the unit's links are switched back.
TEST_F(SimDlgTest, WhatTheLinkDidNotCarryOnClosingGoesWhenItReturns)
{
    ReadLive();
    CSimDlg* pDlg = Open();
    QWidget* w = pDlg->GetWidget();
    NTest::ClickButton(w, CSimDlg::IDC_SIM_INPUTS);
    NTest::ClickButton(w, CSimDlg::IDC_SET_OUTPUTS);
    NTest::ClickButton(w, CSimDlg::IDC_LINKS_OFF);
    pDlg->ToggleRow(RowOf(*pDlg, "0000101.E1"));
    pDlg->ToggleRow(RowOf(*pDlg, "0000102.A2"));
    ASSERT_TRUE(Pump([&] {
        return m_sim.Inputs(1) == 0x0 && m_sim.Outputs(2) == 0x0 && m_sim.Simulating() && m_sim.LinksOff() &&
               m_prot.GetCmdIn() == m_prot.GetCmdOut();
    })) << m_sim.TranscriptText();
    pDlg->KillTimer(1);

    // The cable out: the engine misses its answer deadlines and takes the link down.
    m_sim.SetPulled(true);
    m_prot.SendCmd(0);
    ASSERT_TRUE(Pump([&] {
        m_clock.Advance(1);
        return m_prot.GetLinkUp() == 0;
    }));
    NTest::CMsgBoxAnswerer boxes({IDOK});
    NTest::ClickButton(w, CSimDlg::IDC_CLOSE);
    for (int i = 0; i <= CSimDlg::CLOSE_WAIT_SECONDS; ++i)
        pDlg->Tick();
    ASSERT_TRUE(Pump([&] { return CSimDlg::GetOpen() == nullptr; }));
    ASSERT_EQ(boxes.Count(), 1);
    const std::string text = boxes.Last().text.Str();
    for (const char* pszPart :
         {"Ein- und Ausgänge, die noch simuliert sein können:", "0000101.E1 (Bus-Nr. 001, Eingang 1 soll an sein)",
          "0000102.A2 (Bus-Nr. 002, Ausgang 2 soll an sein)", "Simulationsbetrieb", "externe Zugriff",
          "Verknüpfungen der Zentrale können noch abgeschaltet sein"})
        EXPECT_THAT(text, HasSubstr(pszPart));
    EXPECT_EQ(m_sim.Inputs(1) | m_sim.Outputs(2), 0x0u) << "the unit heard nothing of it";

    // The cable back, the link up again as the supervision brings it up: the program's timer
    // sends what it owes the unit.
    m_sim.SetPulled(false);
    m_prot.Reset();
    m_prot.SendCmd(0);
    ASSERT_TRUE(Pump([&] {
        m_pZntr->OnTimer();
        return m_sim.Inputs(1) == 0x1 && m_sim.Outputs(2) == 0x2 && !m_sim.Simulating() && !m_sim.LinksOff() &&
               !m_pZntr->Owed().IsOwed(0);
    })) << m_sim.TranscriptText();
    EXPECT_TRUE(Sent("external clear"));
}

namespace
{

// The unit holds a link program for the bus as it was before a stored module update (its links
// held off): the window's links switch, clicked nClicks times, then the window closed.
struct SStaleCase
{
    const char* pszWhat;
    int nClicks;
    bool bOn; // the user switched the links on again: warned first, then "manual 0" while the window holds them on
};

void PrintTo(const SStaleCase& c, std::ostream* os)
{
    *os << c.pszWhat;
}

class SimDlgStale : public SimDlgTest, public ::testing::WithParamInterface<SStaleCase>
{
};

// Only the user's own switch puts the links on, after a warning, and only while the window is
// open; closing the window gives them back to the hold.
TEST_P(SimDlgStale, LinksGoOnOnlyByTheUsersSwitchAfterAWarning)
{
    const SStaleCase& c = GetParam();
    ReadLive();
    m_pZntr->SetPrgStale(true);
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    m_sim.ClearTranscript();
    CSimDlg* pDlg = Open();
    QWidget* w = pDlg->GetWidget();
    for (int i = 0; i < c.nClicks; ++i)
    {
        NTest::ClickButton(w, CSimDlg::IDC_LINKS_OFF);
        // The main view's timer while the user moves on: the owner's lines go one after another.
        for (int n = 0; n < 5; ++n)
        {
            m_pZntr->OnTimer();
            NTest::PumpFor(20);
            m_prot.Pump();
        }
    }
    NTest::CloseBox(w);
    ASSERT_TRUE(Pump([&] { return CSimDlg::GetOpen() == nullptr && m_prot.GetCmdIn() == m_prot.GetCmdOut(); }))
        << m_sim.TranscriptText();
    for (int i = 0; i < 5; ++i)
    {
        m_pZntr->OnTimer();
        NTest::PumpFor(20);
        m_prot.Pump();
    }
    std::vector<std::string> manual;
    for (const std::string& l : m_sim.Received())
        if (l.rfind("manual", 0) == 0)
            manual.push_back(l);
    EXPECT_EQ(Sent("manual 0"), c.bOn) << m_sim.TranscriptText();
    ASSERT_FALSE(manual.empty()) << m_sim.TranscriptText();
    EXPECT_EQ(manual.back(), "manual 1") << m_sim.TranscriptText();
    EXPECT_TRUE(m_sim.LinksOff());
    EXPECT_FALSE(m_pZntr->Owed().IsOwed(0));
    ASSERT_EQ(boxes.Count(), c.bOn ? 1 : 0);
    if (c.bOn)
    {
        EXPECT_EQ(boxes.Last().caption.Str(), "Warnung");
        EXPECT_THAT(boxes.Last().text.Str(),
                    HasSubstr("Verknüpfungsprogramm für die geänderten Melder nicht erhalten"));
    }
}

INSTANTIATE_TEST_SUITE_P(Links, SimDlgStale,
                         ::testing::Values(SStaleCase{"NeverSwitched", 0, false},
                                           SStaleCase{"LeftOffAtClosing", 1, false},
                                           SStaleCase{"SwitchedOnAgain", 2, true}),
                         [](const auto& info) { return std::string(info.param.pszWhat); });

} // namespace
