// What the simulation window set in the central unit when the user switches to another project:
// with the link up it goes back, confirmed, before the project's central-unit manager goes, also
// from a unit that answers slowly; with the cable out the user is told at the switch what stays
// set. Judged by what the unit received
// and holds, and what the user was told.
#include "app/core/cmdids.h"
#include "app/ui/tvxdoc.h"
#include "app/ui/tvxview.h"
#include "link/prot_dp.h"
#include "link/ui/sim_dlg.h"
#include "link/zntr_mngr.h"
#include "platform/base/clock.h"
#include "tests/app/ui/sim_pump.h"
#include "tests/app/ui/tvxapp_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/filedlg_answerer.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/zntr/sim_zntr.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace NTest;

namespace
{

class TvxAppOwedSwitch : public CTvxAppTest
{
  protected:
    // The program started against the unit, modules 1 and 2 read; the simulation window with
    // inputs simulated, outputs set and the unit's links off; input 1 of module 1 (1 -> 0) and
    // output 2 of module 2 (1 -> 0) toggled, as the unit confirms.
    CSimDlg* SimulateTwoPoints(CSimZntr& sim)
    {
        m_bOwnMaint = true;
        if (!Start("ADMIN", INITIAL_PASSWORD, true))
            return nullptr;
        CTvxDoc* pDoc = View()->GetDocument();
        if (!PumpUntil([&]() { return pDoc->m_nLinkState == CTvxDoc::eLinkUp; }, 15000))
            return nullptr;
        MakeModule(1);
        MakeModule(2);
        sim.SetModule(1, 1, "TIRL", 0x1, 0);
        sim.SetModule(2, 2, "TIRL", 0, 0x2);
        g_pZntrMngr->ReadMldrIo(1, false);
        g_pZntrMngr->ReadMldrIo(2, false);
        if (!PumpUntil([] { return g_pZntrMngr->GetMldr(1)->m_bAnswered && g_pZntrMngr->GetMldr(2)->m_bAnswered; },
                       10000))
            return nullptr;
        m_answers.AnswerAlways(IDOK);
        Choose(ID_SIMULATION);
        CSimDlg* pSim = CSimDlg::GetOpen();
        if (!pSim)
            return nullptr;
        QWidget* w = pSim->GetWidget();
        ClickButton(w, CSimDlg::IDC_SIM_INPUTS);
        ClickButton(w, CSimDlg::IDC_SET_OUTPUTS);
        ClickButton(w, CSimDlg::IDC_LINKS_OFF);
        pSim->ToggleRow(RowOf(*pSim, "K1.E1"));
        pSim->ToggleRow(RowOf(*pSim, "K2.A2"));
        if (!PumpUntil(
                [&] { return sim.Inputs(1) == 0x0 && sim.Outputs(2) == 0x0 && sim.Simulating() && sim.LinksOff(); },
                10000))
            return nullptr;
        return pSim;
    }
    // Monitoring off, then "Neu" makes the project NEUBAU the open one.
    void NewProject()
    {
        m_answers.AnswerAlways(IDYES);
        if (m_app->g_bWchnOn)
            Choose(ID_WCHN);
        ASSERT_FALSE(m_app->g_bWchnOn);
        CFileDlgAnswerer files;
        files.AnswerPath(Home("Neubau.mdb").toStdString().c_str());
        Choose(ID_PROJECT_NEW);
        ASSERT_STREQ(m_app->m_strProjectName.GetString(), "NEUBAU") << BoxTexts();
    }
    static int RowOf(CSimDlg& dlg, const char* pszBez)
    {
        return NTest::SimRowOf(dlg, pszBez);
    }
    bool PumpWithClock(const std::function<bool()>& done, int nSeconds)
    {
        return NTest::PumpWithClock(m_clock, done, nSeconds);
    }
    int BoxesNaming(const char* pszPart) const
    {
        return static_cast<int>(std::count_if(m_answers.Boxes().begin(), m_answers.Boxes().end(),
                                              [&](const auto& b) { return b.text.Find(pszPart) >= 0; }));
    }
    std::string BoxTexts() const
    {
        std::string text;
        for (const auto& b : m_answers.Boxes())
            text += std::string(b.text.Str()) + "\n--\n";
        return text;
    }

    NPlat::CFakeClock m_clock{NPlat::Now()};
    CMsgBoxAnswerer m_answers;
};

class TvxAppOwedSwitchDown : public TvxAppOwedSwitch, public ::testing::WithParamInterface<bool>
{
};

INSTANTIATE_TEST_SUITE_P(Window, TvxAppOwedSwitchDown, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("StillOpen") : std::string("ClosedBefore");
                         });

// The two points simulated, the cable out; the window closed (its box says the program sets it
// back once the unit answers), or left open; then "Neu" makes another project the open one: the
// user is told at the switch what stays set in the unit, without that promise.
TEST_P(TvxAppOwedSwitchDown, ProjectSwitchKeepsWhatTheSimulationOwes)
{
    const bool bWindowOpen = GetParam();
    CSimZntr sim(1);
    ASSERT_TRUE(sim.IsOk());
    CSimDlg* pSim = SimulateTwoPoints(sim);
    ASSERT_NE(pSim, nullptr) << sim.TranscriptText();
    QWidget* w = pSim->GetWidget();

    sim.SetPulled(true);
    ASSERT_TRUE(PumpWithClock([&] { return g_pProt->GetLinkUp() == 0; }, 120));
    if (!bWindowOpen)
    {
        ClickButton(w, CSimDlg::IDC_CLOSE);
        for (int i = 0; i <= CSimDlg::CLOSE_WAIT_SECONDS && CSimDlg::GetOpen(); ++i)
            pSim->Tick();
        ASSERT_TRUE(PumpUntil([] { return CSimDlg::GetOpen() == nullptr; }, 5000));
        ASSERT_EQ(BoxesNaming("K1.E1 (Bus-Nr. 001, Eingang 1 soll an sein)"), 1) << BoxTexts();
        ASSERT_TRUE(g_pZntrMngr->Owed().IsOwed(0));
    }
    const int nToldBefore = BoxesNaming("K1.E1 (Bus-Nr. 001, Eingang 1 soll an sein)");

    NewProject();
    EXPECT_EQ(CSimDlg::GetOpen(), nullptr);
    // Told at the switch what stays, without the promise that the program still sets it back:
    // the owner of it goes with the project.
    ASSERT_GT(BoxesNaming("K1.E1 (Bus-Nr. 001, Eingang 1 soll an sein)"), nToldBefore) << BoxTexts();
    const CString strTold = m_answers.Boxes().back().text;
    EXPECT_EQ(strTold.Find("Das Programm stellt es zurück"), -1) << strTold.Str();
    for (const char* pszPart : {"K2.A2 (Bus-Nr. 002, Ausgang 2 soll an sein)", "im Simulationsbetrieb",
                                "Verknüpfungen der Zentrale", "Bitte an der Zentrale prüfen"})
        EXPECT_NE(strTold.Find(pszPart), -1) << pszPart << "\n" << strTold.Str();
    CloseAndExit(15000);
}

// With the link up, the switch puts back what the simulation set before the central-unit manager
// goes: every point, simulation mode and the unit's links, confirmed by the unit, no box.
TEST_F(TvxAppOwedSwitch, ProjectSwitchWithTheLinkUpPutsBackFirst)
{
    CSimZntr sim(1);
    ASSERT_TRUE(sim.IsOk());
    ASSERT_NE(SimulateTwoPoints(sim), nullptr) << sim.TranscriptText();
    NewProject();
    EXPECT_EQ(CSimDlg::GetOpen(), nullptr);
    // Judged at once: nothing was pumped since the switch returned.
    EXPECT_EQ(sim.Inputs(1), 0x1u) << sim.TranscriptText();
    EXPECT_EQ(sim.Outputs(2), 0x2u) << sim.TranscriptText();
    EXPECT_FALSE(sim.Simulating());
    EXPECT_FALSE(sim.LinksOff());
    EXPECT_EQ(BoxesNaming("Die Zentrale hat nicht bestätigt"), 0) << BoxTexts();
    CloseAndExit(15000);
}

class TvxAppOwedSwitchLate : public TvxAppOwedSwitch, public ::testing::WithParamInterface<int>
{
};

// Each answer this many milliseconds late (the link never lost).
INSTANTIATE_TEST_SUITE_P(LateMs, TvxAppOwedSwitchLate, ::testing::Values(2000, 3500));

// A unit that answers every line late but answers: the switch waits for all of it, past the
// seconds a silent unit is given, so every point, simulation mode and the unit's links are back
// when "Neu" returns and no box names anything.
TEST_P(TvxAppOwedSwitchLate, ProjectSwitchWaitsForAUnitThatAnswersSlowly)
{
    CSimZntr sim(1);
    ASSERT_TRUE(sim.IsOk());
    ASSERT_NE(SimulateTwoPoints(sim), nullptr) << sim.TranscriptText();
    sim.SetAnswerDelay(GetParam());
    // The program's clock goes at its real pace while the switch waits.
    QTimer clockTimer;
    QObject::connect(&clockTimer, &QTimer::timeout, [&] {
        m_clock.AdvanceMs(20);
        sim.ClockMoved();
    });
    clockTimer.start(20);
    NewProject();
    clockTimer.stop();

    SCOPED_TRACE(sim.TranscriptText());
    EXPECT_EQ(sim.Inputs(1), 0x1u);
    EXPECT_EQ(sim.Outputs(2), 0x2u);
    EXPECT_FALSE(sim.Simulating());
    EXPECT_FALSE(sim.LinksOff());
    EXPECT_EQ(BoxesNaming("Die Zentrale hat nicht bestätigt"), 0) << BoxTexts();
    CloseAndExit(15000);
}

} // namespace
