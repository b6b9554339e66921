// What the simulation window set in the central unit while the cable is out, and the user then
// switches to another project: the window promised to set it back once the unit answers again.
// Judged by what the unit received and holds once the cable is back, and what the user was told.
#include "app/core/cmdids.h"
#include "app/ui/tvxdoc.h"
#include "app/ui/tvxview.h"
#include "link/prot_dp.h"
#include "link/ui/sim_dlg.h"
#include "link/zntr_mngr.h"
#include "platform/base/clock.h"
#include "tests/app/ui/tvxapp_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/filedlg_answerer.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/zntr/sim_zntr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace NTest;

namespace
{

class TvxAppOwedProbe : public CTvxAppTest, public ::testing::WithParamInterface<bool>
{
  protected:
    static int RowOf(CSimDlg& dlg, const char* pszBez)
    {
        for (int r = 1; r < dlg.m_grid.GetRowCount(); ++r)
            if (dlg.m_grid.GetCellTextById(r, 1) == pszBez)
                return r;
        return 0;
    }
    // The event loop with the clock going on a second at a time.
    bool PumpWithClock(const std::function<bool()>& done, int nSeconds)
    {
        for (int i = 0; i < nSeconds && !done(); ++i)
        {
            PumpFor(20);
            m_clock.Advance(1);
        }
        return done();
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

INSTANTIATE_TEST_SUITE_P(Window, TvxAppOwedProbe, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("StillOpen") : std::string("ClosedBefore");
                         });

// Input 1 of module 1 and output 2 of module 2 simulated, simulation on, the unit's links off;
// the cable out; the window closed (its box says the program sets it back once the unit
// answers), or left open; then "Neu" makes another project the open one; the cable back. The
// unit gets every point back and the modes off (as the window's box promised), or the user is
// told at the switch what stays, without that promise.
TEST_P(TvxAppOwedProbe, ProjectSwitchKeepsWhatTheSimulationOwes)
{
    const bool bWindowOpen = GetParam();
    CSimZntr sim(1);
    ASSERT_TRUE(sim.IsOk());
    m_bOwnMaint = true;
    ASSERT_TRUE(Start("ADMIN", INITIAL_PASSWORD, true));
    CTvxDoc* pDoc = View()->GetDocument();
    ASSERT_TRUE(PumpUntil([&]() { return pDoc->m_nLinkState == CTvxDoc::eLinkUp; }, 15000));
    MakeModule(1);
    MakeModule(2);
    sim.SetModule(1, 1, "TIRL", 0x1, 0);
    sim.SetModule(2, 2, "TIRL", 0, 0x2);
    g_pZntrMngr->ReadMldrIo(1, false);
    g_pZntrMngr->ReadMldrIo(2, false);
    ASSERT_TRUE(
        PumpUntil([] { return g_pZntrMngr->GetMldr(1)->m_bAnswered && g_pZntrMngr->GetMldr(2)->m_bAnswered; }, 10000));
    m_answers.AnswerAlways(IDOK);
    Choose(ID_SIMULATION);
    CSimDlg* pSim = CSimDlg::GetOpen();
    ASSERT_NE(pSim, nullptr);
    QWidget* w = pSim->GetWidget();
    ClickButton(w, CSimDlg::IDC_SIM_INPUTS);
    ClickButton(w, CSimDlg::IDC_SET_OUTPUTS);
    ClickButton(w, CSimDlg::IDC_LINKS_OFF);
    pSim->ToggleRow(RowOf(*pSim, "K1.E1"));
    pSim->ToggleRow(RowOf(*pSim, "K2.A2"));
    ASSERT_TRUE(PumpUntil(
        [&] { return sim.Inputs(1) == 0x0 && sim.Outputs(2) == 0x0 && sim.Simulating() && sim.LinksOff(); }, 10000))
        << sim.TranscriptText();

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

    // Monitoring off, then another project.
    m_answers.AnswerAlways(IDYES);
    if (m_app->g_bWchnOn)
        Choose(ID_WCHN);
    ASSERT_FALSE(m_app->g_bWchnOn);
    CFileDlgAnswerer files;
    files.AnswerPath(Home("Neubau.mdb").toStdString().c_str());
    Choose(ID_PROJECT_NEW);
    ASSERT_STREQ(m_app->m_strProjectName.GetString(), "NEUBAU") << BoxTexts();
    EXPECT_EQ(CSimDlg::GetOpen(), nullptr);
    // Told at the switch what stays, without the promise that the program still sets it back.
    const bool bToldAtSwitch = BoxesNaming("K1.E1 (Bus-Nr. 001, Eingang 1 soll an sein)") > nToldBefore &&
                               m_answers.Boxes().back().text.Find("Das Programm stellt es zurück") < 0;

    // The cable back: the link comes up again as the program supervises it.
    sim.ClearTranscript();
    sim.SetPulled(false);
    const bool bBack = PumpWithClock(
        [&] {
            return g_pProt && g_pProt->GetLinkUp() && sim.Inputs(1) == 0x1 && sim.Outputs(2) == 0x2 &&
                   !sim.Simulating() && !sim.LinksOff();
        },
        180);
    EXPECT_TRUE(bBack || bToldAtSwitch) << "the unit still simulates K1.E1 and K2.A2 (inputs " << sim.Inputs(1)
                                        << ", outputs " << sim.Outputs(2) << ", simulation " << sim.Simulating()
                                        << ", links off " << sim.LinksOff()
                                        << ") and nobody was told at the switch\nlink up "
                                        << (g_pProt ? g_pProt->GetLinkUp() : -1) << "\n"
                                        << BoxTexts() << "unit after the cable came back:\n"
                                        << sim.TranscriptText();
    CloseAndExit(15000);
}

} // namespace
