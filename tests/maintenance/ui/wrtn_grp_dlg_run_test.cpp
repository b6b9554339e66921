// The links written in the group dialog evaluated by a maintenance run: the group made through
// the dialog's controls (name, dampers, preparation, condition and an ordinary link), then the
// run engine with the program's central-unit manager on a pseudo-terminal against the simulated
// central unit: the run waits while the condition is false, the preparation and the ordinary
// link switch their outputs, the dampers are tested.
#include "maintenance/ui/wrtn_grp_dlg.h"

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
#include <memory>
#include <string>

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

    std::unique_ptr<NTest::CGrpDlgEnv> m_pEnv;
    CWrtnMngr m_mngr;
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
    const CWrtnCard run = Run({nGroup}, 5, 40, 20);
    ASSERT_EQ(run.m_arrPos.size(), 2U);
    ASSERT_TRUE(m_mngr.Start(run));
    // Without the release the condition holds the dampers back; the preparation has run.
    RunUntil([&] { return m_mngr.GetRunCard().m_arrPos.at(0).m_nState == ePosWaitCond; }, 30);
    RunUntil([] { return false; }, 10);
    EXPECT_EQ(m_mngr.GetRunCard().m_arrPos.at(0).m_nState, ePosWaitCond) << m_sim.TranscriptText();
    EXPECT_EQ(m_sim.Outputs(1) | m_sim.Outputs(2), 0U) << "no damper switched";
    EXPECT_EQ(m_sim.Outputs(40), 0x1U) << "the fan on, no message";

    m_sim.SetModuleIo(40, 0x1, m_sim.Outputs(40));
    const int nTicks = RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; });
    ASSERT_LT(nTicks, 1500) << m_sim.TranscriptText();
    for (const CWrtnCard::CPos& p : m_mngr.GetRunCard().m_arrPos)
    {
        EXPECT_EQ(p.m_nStatus, eWrtnStatusOk) << p.m_strKlappe.Str();
        EXPECT_EQ(p.m_nState, ePosDone) << p.m_strKlappe.Str();
    }
    EXPECT_EQ(StoredStatus(run.m_nCid), eWrtnStatusOk);
    EXPECT_EQ(m_sim.Outputs(40), 0x3U) << "the ordinary link switched the message";
    EXPECT_EQ(m_sim.Outputs(1) | m_sim.Outputs(2), 0U) << "every damper back";
}

} // namespace
