// The simulation window as the user meets it: rows toggled by double click between sorts by a
// heading click, one toggled back to its value, then closed by "&Beenden", the close box or the
// program (CloseOpen): every point goes back to its value before the window, nothing else is
// touched, judged by the lines the unit received. And the right of the user logged in now: each
// switch asks for it, a user change to a user without it closes the window, putting back. A row
// whose value came back without the window (its pending close, the unit's links) and is
// double-clicked again: the unit gets the value shown.
#include "link/ui/sim_dlg.h"
#include "link/zntr_mngr.h"
#include "tests/link/ui/sim_dlg_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using NTest::SimDlgTest;

// How the window is closed: "&Beenden", its close box, or the program (its close, a project
// switch, a user without the right).
enum class EClose
{
    eEnd,
    eCloseBox,
    eProgram,
};

struct SSortCase
{
    int nHeading; // GUI-ID of the heading clicked (twice: ascending, then descending)
    EClose close;
};

void PrintTo(const SSortCase& c, std::ostream* os)
{
    static const char* const s_close[] = {"Beenden", "CloseBox", "Program"};
    *os << "Heading" << c.nHeading << s_close[static_cast<int>(c.close)];
}

// The points the unit was told to set, the heading clicks and the unit settled.
class SimDlgPoints : public SimDlgTest
{
  protected:
    // The inputs and outputs the unit was told to set since the transcript was cleared
    // ("input 1 1 1"), sorted; the request numbers left out.
    std::vector<std::string> PointLines() const
    {
        static const std::regex s_point(R"(^\[\d+\] ((input|output) \d+ \d+ \d+)$)");
        std::vector<std::string> lines;
        for (const std::string& line : m_sim.Received())
        {
            std::smatch m;
            if (std::regex_match(line, m, s_point))
                lines.push_back(m[1]);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // A heading clicked with the mouse: the rows sort by that column.
    static void SortBy(CSimDlg& dlg, int nGuiId)
    {
        int nCol = 0;
        ASSERT_TRUE(dlg.m_grid.GetColumns().FindById(nGuiId, nCol));
        NTest::ClickCell(dlg.m_grid, 0, nCol);
    }
    // The unit has taken every line, and confirmed what was put back (the owner is asked as the
    // program's timer asks it).
    bool Settled()
    {
        m_pZntr->Owed().Pay();
        return m_prot.GetCmdIn() == m_prot.GetCmdOut() && !m_pZntr->Owed().IsOwed(0);
    }
};

class SimDlgSort : public SimDlgPoints, public ::testing::WithParamInterface<SSortCase>
{
};

} // namespace

// Input 1 of module 1 (on) and input 2 (off) toggled, the rows sorted, output 2 of module 2 (on)
// toggled on its new row, sorted the other way, input 2 toggled back to its value: closing puts
// back input 1 and output 2, to their values before the window, and touches no other point.
TEST_P(SimDlgSort, ClosingPutsBackEachPointWhereverItsRowStands)
{
    const SSortCase& c = GetParam();
    ReadLive();
    NTest::CMsgBoxAnswerer boxes;
    CSimDlg& dlg = OpenSimulating();
    QWidget* w = dlg.GetWidget();
    const std::vector<std::string> before = {Value(dlg, RowOf(dlg, "0000101.E1")), Value(dlg, RowOf(dlg, "0000101.E2")),
                                             Value(dlg, RowOf(dlg, "0000102.A2"))};
    ASSERT_EQ(before, (std::vector<std::string>{"An", "Aus", "An"}));

    Toggle(dlg, "0000101.E1");
    Toggle(dlg, "0000101.E2");
    SortBy(dlg, c.nHeading);
    Toggle(dlg, "0000102.A2");
    SortBy(dlg, c.nHeading);
    Toggle(dlg, "0000101.E2"); // back to its value before the window
    EXPECT_EQ(Value(dlg, RowOf(dlg, "0000101.E1")), "Aus");
    EXPECT_EQ(Value(dlg, RowOf(dlg, "0000101.E2")), "Aus");
    EXPECT_EQ(Value(dlg, RowOf(dlg, "0000102.A2")), "Aus");
    ASSERT_TRUE(Pump([&] { return m_sim.Inputs(1) == 0x0 && m_sim.Outputs(2) == 0x0 && Settled(); }))
        << m_sim.TranscriptText();
    EXPECT_EQ(boxes.Count(), 0);
    // The toggled rows show so, wherever they stand; the one toggled back does not.
    EXPECT_EQ(dlg.StateOf(RowOf(dlg, "0000101.E1")),
              CSimDlg::STATE_VALID | CSimDlg::STATE_TOGGLED | CSimDlg::STATE_VALUE);
    EXPECT_EQ(dlg.StateOf(RowOf(dlg, "0000101.E2")), CSimDlg::STATE_VALID);
    EXPECT_EQ(dlg.StateOf(RowOf(dlg, "0000102.A2")),
              CSimDlg::STATE_VALID | CSimDlg::STATE_TOGGLED | CSimDlg::STATE_VALUE);

    m_sim.ClearTranscript();
    switch (c.close)
    {
    case EClose::eEnd:
    case EClose::eCloseBox:
        dlg.KillTimer(1);
        if (c.close == EClose::eEnd)
            NTest::ClickButton(w, CSimDlg::IDC_CLOSE);
        else
            NTest::CloseBox(w);
        EXPECT_EQ(NTest::TextOf(w, CSimDlg::IDC_CLOSE), "Bitte warten");
        ASSERT_TRUE(Pump([&] { return m_sim.Inputs(1) == 0x1 && m_sim.Outputs(2) == 0x2; })) << m_sim.TranscriptText();
        for (int i = 0; i <= CSimDlg::CLOSE_WAIT_SECONDS && CSimDlg::GetOpen(); ++i)
            dlg.Tick();
        break;
    case EClose::eProgram:
        CSimDlg::CloseOpen(false);
        break;
    }
    ASSERT_TRUE(Pump([&] { return CSimDlg::GetOpen() == nullptr && Settled() && Sent("manual 0"); }))
        << m_sim.TranscriptText();
    EXPECT_EQ(PointLines(), (std::vector<std::string>{"input 1 1 1", "output 2 2 1"})) << m_sim.TranscriptText();
    EXPECT_EQ(m_sim.Inputs(1), 0x1u);
    EXPECT_EQ(m_sim.Outputs(2), 0x2u);
    EXPECT_FALSE(m_sim.Simulating());
    EXPECT_EQ(boxes.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Headings, SimDlgSort,
                         ::testing::Values(SSortCase{1, EClose::eEnd}, SSortCase{2, EClose::eCloseBox},
                                           SSortCase{3, EClose::eProgram}, SSortCase{4, EClose::eEnd},
                                           SSortCase{5, EClose::eCloseBox}, SSortCase{6, EClose::eProgram},
                                           SSortCase{7, EClose::eEnd}, SSortCase{7, EClose::eCloseBox},
                                           SSortCase{7, EClose::eProgram}, SSortCase{5, EClose::eProgram}),
                         [](const ::testing::TestParamInfo<SSortCase>& info) {
                             std::ostringstream os;
                             PrintTo(info.param, &os);
                             return os.str();
                         });

// A user without the simulation right: switching simulation, outputs or the unit's links on and a
// double click are refused with the box, nothing is sent; the same window for a user who holds it
// works. Switching off (a put-back) is left to every user.
TEST_F(SimDlgTest, EachSwitchAsksForTheRightOfTheUserLoggedInNow)
{
    ReadLive();
    CSimDlg* pDlg = Open();
    CSimDlg& dlg = *pDlg;
    QWidget* w = dlg.GetWidget();
    NTest::ClickButton(w, CSimDlg::IDC_SIM_INPUTS);
    Toggle(dlg, "0000101.E1");
    ASSERT_TRUE(Pump([&] { return m_sim.Inputs(1) == 0x0 && m_sim.Simulating(); })) << m_sim.TranscriptText();

    m_hooks.m_bRight = false;
    m_sim.ClearTranscript();
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    NTest::ClickButton(w, CSimDlg::IDC_SET_OUTPUTS);
    NTest::ClickButton(w, CSimDlg::IDC_LINKS_OFF);
    Toggle(dlg, "0000101.E2");
    Toggle(dlg, "0000101.E1");
    ASSERT_EQ(boxes.Count(), 4);
    for (const auto& box : boxes.Boxes())
        EXPECT_EQ(box.text, "Sie haben keine Berechtigung für diese Funktion !");
    EXPECT_FALSE(NTest::IsChecked(w, CSimDlg::IDC_SET_OUTPUTS));
    EXPECT_FALSE(NTest::IsChecked(w, CSimDlg::IDC_LINKS_OFF));
    EXPECT_EQ(Value(dlg, RowOf(dlg, "0000101.E2")), "Aus");
    // Switching simulation off puts back: no right asked.
    NTest::ClickButton(w, CSimDlg::IDC_SIM_INPUTS);
    EXPECT_EQ(boxes.Count(), 4);
    ASSERT_TRUE(Pump([&] { return Sent("simulation 0") && m_prot.GetCmdIn() == m_prot.GetCmdOut(); }))
        << m_sim.TranscriptText();
    EXPECT_EQ(m_sim.Received(), std::vector<std::string>{"simulation 0"}) << "nothing set";
    EXPECT_FALSE(m_sim.LinksOff());

    m_hooks.m_bRight = true;
    NTest::ClickButton(w, CSimDlg::IDC_LINKS_OFF);
    EXPECT_TRUE(NTest::IsChecked(w, CSimDlg::IDC_LINKS_OFF));
    ASSERT_TRUE(Pump([&] { return m_sim.LinksOff(); })) << m_sim.TranscriptText();
    EXPECT_EQ(boxes.Count(), 4);
}

// The user changes with the window open: to another user who holds the right the window stays
// as it is; to one who does not, it closes at once, putting back each point and switch it set.
TEST_F(SimDlgTest, UserWithoutTheRightClosesTheWindowPuttingBack)
{
    ReadLive();
    NTest::CMsgBoxAnswerer boxes;
    CSimDlg& dlg = OpenSimulating(true);
    CSimDlg* pDlg = &dlg;
    Toggle(dlg, "0000101.E1");
    Toggle(dlg, "0000102.A2");
    ASSERT_TRUE(Pump([&] {
        return m_sim.Inputs(1) == 0x0 && m_sim.Outputs(2) == 0x0 && m_sim.LinksOff() &&
               m_prot.GetCmdIn() == m_prot.GetCmdOut();
    })) << m_sim.TranscriptText();

    m_hooks.m_strUser = "TECHNIK";
    CSimDlg::UserChanged();
    EXPECT_EQ(CSimDlg::GetOpen(), pDlg) << "a user with the right keeps the window";

    m_hooks.m_strUser = "GAST";
    m_hooks.m_bRight = false;
    CSimDlg::UserChanged();
    EXPECT_EQ(CSimDlg::GetOpen(), nullptr);
    ASSERT_TRUE(Pump([&] {
        m_pZntr->Owed().Pay();
        return m_sim.Inputs(1) == 0x1 && m_sim.Outputs(2) == 0x2 && !m_sim.Simulating() && !m_sim.LinksOff() &&
               !m_pZntr->Owed().IsOwed(0);
    })) << m_sim.TranscriptText();
    EXPECT_EQ(boxes.Count(), 0) << "the link carried everything back";
}

namespace
{

// What stands in the unit between a point's first toggle and its next: put back by the pending
// close ("&Beenden"), or driven back by the unit itself (its links) and read so.
enum class EBetween
{
    eClosePending,
    eUnitDroveBack,
};

struct SAgainCase
{
    EBetween between;
    int nHeading; // GUI-ID of the heading clicked before the second double click
};

void PrintTo(const SAgainCase& c, std::ostream* os)
{
    *os << (c.between == EBetween::eClosePending ? "ClosePending" : "UnitDroveBack") << "Heading" << c.nHeading;
}

class SimDlgToggleAgain : public SimDlgPoints, public ::testing::WithParamInterface<SAgainCase>
{
};

} // namespace

// A point shows its value before the window again although the window still counts it as set;
// the user double-clicks it, the rows sorted meanwhile: the unit is told the value shown, and the
// close puts back the value before the window.
TEST_P(SimDlgToggleAgain, TheUnitGetsTheValueShown)
{
    const EBetween between = GetParam().between;
    ReadLive();
    NTest::CMsgBoxAnswerer boxes;
    CSimDlg& dlg = OpenSimulating();
    QWidget* w = dlg.GetWidget();
    dlg.KillTimer(1);
    Toggle(dlg, "0000102.A2");
    ASSERT_TRUE(Pump([&] { return m_sim.Outputs(2) == 0x0 && Settled(); })) << m_sim.TranscriptText();
    if (between == EBetween::eClosePending)
    {
        NTest::ClickButton(w, CSimDlg::IDC_CLOSE);
        ASSERT_TRUE(Pump([&] { return m_sim.Outputs(2) == 0x2 && Settled(); })) << m_sim.TranscriptText();
        dlg.Tick();
    }
    else
    {
        m_sim.SetModuleIo(2, 0, 0x2);
        m_pZntr->ReadMldrIo(2, false);
        ASSERT_TRUE(Pump([&] { return m_prot.GetCmdIn() == m_prot.GetCmdOut(); }));
        for (int i = 0; i < 3; ++i)
            dlg.Tick();
    }
    ASSERT_EQ(Value(dlg, RowOf(dlg, "0000102.A2")), "An");
    SortBy(dlg, GetParam().nHeading);
    m_sim.ClearTranscript();
    Toggle(dlg, "0000102.A2");
    EXPECT_EQ(Value(dlg, RowOf(dlg, "0000102.A2")), "Aus");
    EXPECT_EQ(dlg.StateOf(RowOf(dlg, "0000102.A2")), CSimDlg::STATE_VALID | CSimDlg::STATE_TOGGLED | CSimDlg::STATE_VALUE);
    NTest::SavePicture(w, "sim_dlg_again");
    ASSERT_TRUE(Pump([&] { return m_prot.GetCmdIn() == m_prot.GetCmdOut() && !m_sim.Received().empty(); }))
        << m_sim.TranscriptText();
    EXPECT_EQ(PointLines(), std::vector<std::string>{"output 2 2 0"}) << m_sim.TranscriptText();
    EXPECT_EQ(m_sim.Outputs(2), 0x0u);

    m_sim.ClearTranscript();
    NTest::ClickButton(w, CSimDlg::IDC_CLOSE);
    for (int i = 0; i <= CSimDlg::CLOSE_WAIT_SECONDS && CSimDlg::GetOpen(); ++i)
        dlg.Tick();
    ASSERT_TRUE(Pump([&] { return CSimDlg::GetOpen() == nullptr && Settled() && Sent("manual 0"); }))
        << m_sim.TranscriptText();
    EXPECT_EQ(PointLines(), std::vector<std::string>{"output 2 2 1"}) << m_sim.TranscriptText();
    EXPECT_EQ(m_sim.Outputs(2), 0x2u);
    EXPECT_EQ(boxes.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Between, SimDlgToggleAgain,
                         ::testing::Values(SAgainCase{EBetween::eClosePending, 7}, SAgainCase{EBetween::eClosePending, 1},
                                           SAgainCase{EBetween::eUnitDroveBack, 7},
                                           SAgainCase{EBetween::eUnitDroveBack, 3}),
                         [](const ::testing::TestParamInfo<SAgainCase>& info) {
                             std::ostringstream os;
                             PrintTo(info.param, &os);
                             return os.str();
                         });
