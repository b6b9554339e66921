// The owner of what the program set in the unit tells the user that the unit refused "simulation
// 0" five times, and goes on while that box is open: a run that starts under the box (as a due
// run does) logs in, tests its dampers and logs out; a run under way when the box opens puts back
// its outputs and markings and logs out, all before the user presses OK. The program's manager
// and protocol engine on a pseudo-terminal, the simulated unit with two motorised dampers on the
// fake clock; judged by the lines the unit took while the box was open.
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "platform/base/msgbox.h"
#include "tests/maintenance/wrtn_pty_rig.h"
#include "tests/maintenance/wrtn_run_fixture.h"
#include "tests/support/zntr/sim_zntr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using NTest::SwitchedWithoutLogin;

class WrtnOwedBox : public NTest::CWrtnOwedPtyTest
{
  protected:
    void SetUp() override
    {
        CWrtnOwedPtyTest::SetUp();
        Begin({2, 1, 2, 2, 8});
        // The simulation window held simulation mode and let go of it; the unit will not end it.
        const CWrtnOwed sim = CWrtnOwed::Mode(CWrtnOwed::eSimulation, eWrtnHolderSim);
        m_pZntr->Owed().Hold(sim);
        Program(1);
        ASSERT_TRUE(m_sim.Simulating()) << m_sim.TranscriptText();
        m_sim.ScriptAnswer("simulation 0", {"ERROR"}, 99);
        m_pZntr->Owed().PutBack(sim);
        m_previous = NPlat::SetMessageBoxHandler([this](const NPlat::MsgBoxArgs& args) { return OnBox(args); });
    }
    void TearDown() override
    {
        NPlat::SetMessageBoxHandler(m_previous);
        CWrtnOwedPtyTest::TearDown();
    }

    // The box stays open while the program goes on: the run's window and the program's timer
    // run inside it, as the box's own loop runs them, until the run is idle (at most 3 minutes).
    int OnBox(const NPlat::MsgBoxArgs& args)
    {
        m_boxes.push_back(args.text.Str());
        if (m_boxes.size() > 1)
            return IDOK;
        m_nOpenedAt = m_sim.Transcript().size();
        m_nStateAtOpen = m_mngr.GetRunState();
        m_bMarkedAtOpen = m_sim.Maintenance(1) != 0 || m_sim.Maintenance(2) != 0;
        if (m_bStartUnderTheBox)
        {
            EXPECT_TRUE(m_mngr.Start(m_run));
        }
        Together([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 180);
        m_nClosedAt = m_sim.Transcript().size();
        m_bIdleUnderTheBox = m_mngr.GetRunState() == eWrtnIdle;
        m_bPlantBackUnderTheBox = m_sim.Outputs(1) == 0 && m_sim.Outputs(2) == 0 && m_sim.Maintenance(1) == 0 &&
                                  m_sim.Maintenance(2) == 0 && m_sim.LoginRole() == "supervisor";
        return IDOK;
    }
    // The lines the unit took while the box was open.
    std::vector<std::string> UnderTheBox() const
    {
        std::vector<std::string> lines;
        const std::vector<NTest::CSimZntr::CEntry>& t = m_sim.Transcript();
        for (std::size_t i = m_nOpenedAt; i < m_nClosedAt && i < t.size(); ++i)
            if (t[i].dir == '>')
                lines.push_back(t[i].text);
        return lines;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& tail)
    {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.size() >= tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0;
        });
    }
    void ExpectTheRunDoneUnderTheBox()
    {
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_NE(m_boxes[0].find("\"simulation 0\" 5-mal abgelehnt"), std::string::npos) << m_boxes[0];
        EXPECT_TRUE(m_bIdleUnderTheBox) << m_sim.TranscriptText();
        EXPECT_TRUE(m_bPlantBackUnderTheBox) << m_sim.TranscriptText();
        const std::vector<std::string> lines = UnderTheBox();
        for (const char* pszTail : {"maintenance 1 0", "maintenance 2 0", "output 1 2 0", "output 2 2 0"})
            EXPECT_TRUE(Has(lines, pszTail)) << pszTail << "\n" << m_sim.TranscriptText();
        EXPECT_TRUE(Has(lines, "logout")) << m_sim.TranscriptText();
        EXPECT_TRUE(Has(lines, "login supervisor dp")) << m_sim.TranscriptText();
        EXPECT_EQ(SwitchedWithoutLogin(m_sim.Transcript()), std::vector<std::string>{}) << m_sim.TranscriptText();
        for (const std::string& text : Messages())
            EXPECT_EQ(text.find("Fehler bei der Anmeldung"), std::string::npos) << text;
        const CWrtnCard& end = m_mngr.GetRunCard();
        ASSERT_EQ(end.m_arrPos.size(), 2u);
        for (const CWrtnCard::CPos& p : end.m_arrPos)
            EXPECT_EQ(p.m_nStatus, eWrtnStatusOk) << p.m_strKlappe.Str();
    }

    NPlat::MsgBoxHandler m_previous;
    std::vector<std::string> m_boxes;
    bool m_bStartUnderTheBox = false;
    std::size_t m_nOpenedAt = 0;
    int m_nStateAtOpen = eWrtnIdle;
    bool m_bMarkedAtOpen = false;
    std::size_t m_nClosedAt = 0;
    bool m_bIdleUnderTheBox = false;
    bool m_bPlantBackUnderTheBox = false;
};

// The run starts while the box is open: its login is confirmed, its dampers tested, and it ends
// logged out before OK.
TEST_F(WrtnOwedBox, ARunStartedUnderTheBoxRunsToItsEnd)
{
    m_bStartUnderTheBox = true;
    Together([&] { return !m_boxes.empty(); }, 120);
    ASSERT_FALSE(m_boxes.empty()) << m_sim.TranscriptText();
    EXPECT_TRUE(Has(UnderTheBox(), "login maintenance dp")) << m_sim.TranscriptText();
    ExpectTheRunDoneUnderTheBox();
}

// The box opens while a run tests both dampers: the run puts back what it switched and marked,
// and the unit is left, before OK.
TEST_F(WrtnOwedBox, ARunUnderWayPutsBackUnderTheBox)
{
    // Four refusals (at 0, 2, 6 and 14 s); the fifth comes at 30 s, while the run tests.
    Program(20);
    ASSERT_TRUE(m_boxes.empty());
    ASSERT_TRUE(m_mngr.Start(m_run));
    Together([&] { return !m_boxes.empty() || m_mngr.GetRunState() == eWrtnIdle; }, 120);
    ASSERT_EQ(m_boxes.size(), 1u) << m_sim.TranscriptText();
    EXPECT_EQ(m_nStateAtOpen, eWrtnRun);
    EXPECT_TRUE(m_bMarkedAtOpen) << "the box opened while the run tested";
    ExpectTheRunDoneUnderTheBox();
}

} // namespace
