// The links written in the group dialog evaluated by a maintenance run: the group made through
// the dialog's controls (name, dampers, preparation, condition and an ordinary link), then a run
// of it executed in the run dialog, with the program's central-unit manager on a pseudo-terminal
// against the simulated central unit: the run waits while the condition is false, the
// preparation and the ordinary link switch their outputs, the dampers are tested, and the
// outputs the links switched are off again after the run.
#include "maintenance/ui/wrtn_dlg.h"
#include "maintenance/ui/wrtn_grp_dlg.h"

#include "maintenance/wrtn_time.h"
#include "project/prop_card.h"
#include "tests/maintenance/ui/grid_rows.h"
#include "tests/maintenance/ui/wrtn_grp_dlg_fixture.h"
#include "tests/maintenance/wrtn_pty_rig.h"
#include "tests/maintenance/wrtn_run_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using NTest::AddInput;
using NTest::AnswerSave;
using NTest::EnterLink;
using NTest::Pick;
using NTest::PickDampers;
using NTest::TypeIntoCell;

class WrtnGrpDlgRun : public NTest::CWrtnRunDb, protected NTest::CWrtnPtyRig
{
  protected:
    void SetUp() override
    {
        CWrtnRunDb::SetUp();
        m_pEnv = std::make_unique<NTest::CGrpDlgEnv>();
        OpenRig(m_mngr, m_clock, m_logDir.path().toStdString());
    }
    void TearDown() override
    {
        CloseRig();
        m_pEnv.reset();
        CWrtnRunDb::TearDown();
    }

    // One second of the run dialog's run: its timer, the lines it queued answered, the clock on.
    int TickUntil(CWrtnDlg& dlg, const std::function<bool()>& done, int nMaxTicks)
    {
        int n = 0;
        for (; n < nMaxTicks && !done(); ++n)
        {
            dlg.SendMessage(WM_TIMER, 1);
            ClockOn(1000);
        }
        return n;
    }

    std::unique_ptr<NTest::CGrpDlgEnv> m_pEnv;
    CWrtnMngr m_mngr; // the rig's; the run dialog makes its own
    NTest::CMsgBoxAnswerer m_boxes;
};

TEST_F(WrtnGrpDlgRun, RunEvaluatesTheLinksWrittenInTheDialog)
{
    // Module 40: the release input (off), the fan and the message output; two dampers.
    AddModule("0000040", 40, "Kabo");
    AddIo("Freigabe", "E", 1, "0000040");
    AddIo("Luefter", "A", 1, "0000040");
    AddIo("Meldung", "A", 2, "0000040");
    m_sim.SetModule(40, 40, "KABO", 0x0, 0x0);
    for (const int nBus : {1, 2})
    {
        DamperModule(nBus, "Tirl");
        m_sim.SetModule(nBus, nBus, "Tirl");
        m_sim.SetDamper(nBus, {2, 1, 2, 2, 8});
    }
    Damper("K1", 1, 2);
    Damper("K2", 2, 2);
    const int nGroup = Group("", {});

    CWrtnGrpDlg dlg(nGroup, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::TypeInto(w, CWrtnGrpDlg::IDC_NAME, "Keller");
        PickDampers({"K1", "K2"});
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_INSERT);
        NTest::PumpFor(0);
        // Condition: START = Freigabe.
        AddInput(dlg, w, "Freigabe");
        // Preparation: the fan on (its condition stays TRUE).
        AnswerSave(IDOK);
        EnterLink(dlg, "Vorbereitung");
        Pick(dlg.m_grFree, CWrtnGrpDlg::COL_FREE, "Luefter");
        // An ordinary link: the message while released.
        AnswerSave(IDOK);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_NEW_LINK);
        NTest::PumpFor(10);
        TypeIntoCell(dlg.m_grLinks, 3, 1, "Melden", false);
        Pick(dlg.m_grFree, CWrtnGrpDlg::COL_FREE, "Meldung");
        AddInput(dlg, w, "Freigabe");
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE);
    });
    ASSERT_EQ(m_boxes.Count(), 0);

    Connect();
    // A run made from a template of the group, with the program's settings for its windows.
    Exec("INSERT INTO wtF_WrtnTmpl (wt_Id,wt_Kn,wt_Descriptor) VALUES (5,'Keller','')");
    Exec("UPDATE wgF_WrtnGrp SET wg_WtId = 5, wg_WtKn = 'Keller'");
    CPropCard::CWrtn& wrtn = GetLivePropCard().m_wrtn;
    NTest::SetRunWindows(wrtn, 3, 20, 10, 60);
    wrtn.m_tsTimeout = NWrtnTime::ToOle(NLib::CDuration(40));
    wrtn.m_nRt1EndWait = 20;
    // The module words have been read once: the run dialog's state query ends at once.
    m_pZntr->SetPollPasses(1);
    CWrtnDlg runDlg(eWrtnDlgRun, 0, 5, nullptr);
    int nRun = 0;
    const auto damper = [](int nIndex) { return g_pWrtnMngr->GetRunCard().m_arrPos.at(nIndex); };
    NTest::RunModal(runDlg, [&](QWidget* w) {
        runDlg.SendMessage(WM_TIMER, 2);
        runDlg.SendMessage(WM_TIMER, 2);
        ASSERT_TRUE(NTest::IsEnabled(w, CWrtnDlg::IDC_WRTN_START));
        ASSERT_EQ(runDlg.m_grid.GetRowCount(), 3) << "both dampers of the group";
        NTest::ClickButton(w, CWrtnDlg::IDC_WRTN_START);
        // Without the release the condition holds the dampers back; the preparation has run.
        TickUntil(
            runDlg, [&] { return damper(0).m_nState == ePosWaitCond; }, 30);
        TickUntil(
            runDlg, [] { return false; }, 10);
        EXPECT_EQ(damper(0).m_nState, ePosWaitCond) << m_sim.TranscriptText();
        EXPECT_EQ(runDlg.m_grid.GetCellTextById(1, CWrtnDlg::COL_STATUS), CString("Warten auf Bedingung"));
        EXPECT_EQ(m_sim.Outputs(1) | m_sim.Outputs(2), 0U) << "no damper switched";
        EXPECT_EQ(m_sim.Outputs(40), 0x1U) << "the fan on, no message";

        m_sim.SetModuleIo(40, 0x1, m_sim.Outputs(40));
        bool bMessage = false;
        const int nTicks = TickUntil(
            runDlg,
            [&] {
                bMessage = bMessage || m_sim.Outputs(40) == 0x3U;
                return g_pWrtnMngr->GetRunState() == eWrtnIdle;
            },
            1500);
        ASSERT_LT(nTicks, 1500) << m_sim.TranscriptText();
        EXPECT_EQ(NTest::GridRows(runDlg.m_grid, {CWrtnDlg::COL_OBJ, CWrtnDlg::COL_STATUS}),
                  (std::vector<std::string>{"K1|in Ordnung", "K2|in Ordnung"}));
        EXPECT_TRUE(bMessage) << "the ordinary link switched the message during the run";
        EXPECT_EQ(m_sim.Outputs(40) & 0x3U, 0U) << "the fan and the message off again after the run";
        EXPECT_EQ(m_sim.Outputs(1) | m_sim.Outputs(2), 0U) << "every damper back";
        nRun = g_pWrtnMngr->GetRunCard().m_nCid;
        NTest::ClickButton(w, CWrtnDlg::IDC_WRTN_CLOSE);
    });
    EXPECT_EQ(m_boxes.Count(), 0);
    ASSERT_NE(nRun, 0);
    EXPECT_EQ(StoredStatus(nRun), eWrtnStatusOk);
    EXPECT_EQ(StoredPositions(nRun).size(), 2U);
}

} // namespace
