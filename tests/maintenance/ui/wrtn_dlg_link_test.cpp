// The run dialog with the program's central-unit manager and protocol engine on a
// pseudo-terminal against the simulated central unit, the link supervised as the program
// supervises it: the window shows that the link is down while it is, a damper whose test the
// outage cut short shows and prints its own result, and closing during a run with the link up
// lets the unit's confirmations in before it judges whether the plant was put back.
#include "link/prot_dp.h"
#include "maintenance/ui/wrtn_dlg.h"
#include "maintenance/ui/wrtn_print_dlg.h"
#include "maintenance/wrtn_mngr.h"
#include "maintenance/wrtn_time.h"
#include "project/prop_card.h"
#include "tests/maintenance/ui/grid_rows.h"
#include "tests/maintenance/wrtn_pty_rig.h"
#include "tests/maintenance/wrtn_run_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/pdf.h"
#include "tests/support/printdlg_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/texts_whole.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using C = CWrtnDlg;

class WrtnDlgLink : public NTest::CWrtnRunDb, protected NTest::CWrtnPtyRig
{
  protected:
    void SetUp() override
    {
        CWrtnRunDb::SetUp();
        OpenRig(m_mngr, m_clock, m_logDir.path().toStdString());
        // Two dampers on modules 1 and 2 that take 8 s; the unit marks the modules under test.
        for (const int nBus : {1, 2})
        {
            DamperModule(nBus, "Tirl");
            m_sim.SetModule(nBus, nBus, "Tirl");
            m_sim.SetDamper(nBus, {2, 1, 2, 2, 8});
        }
        const LONG k1 = Damper("K1", 1, 2);
        const LONG k2 = Damper("K2", 2, 2);
        m_sim.SetVersion("5.0.40");
        Connect();
        SuperviseLink();
        // A template of their group; runs made from it with these windows.
        Group("Keller", {k1, k2});
        Exec("INSERT INTO wtF_WrtnTmpl (wt_Id,wt_Kn,wt_Descriptor) VALUES (5,'Keller','')");
        Exec("UPDATE wgF_WrtnGrp SET wg_WtId = 5, wg_WtKn = 'Keller'");
        CPropCard::CWrtn& wrtn = GetLivePropCard().m_wrtn;
        NTest::SetRunWindows(wrtn, 3, 20, 3, 20);
        wrtn.m_tsTimeout = NWrtnTime::ToOle(NLib::CDuration(40));
        wrtn.m_nRt1EndWait = 20;
        // The module words have been read once: the state query ends at once.
        m_pZntr->SetPollPasses(1);
    }
    void TearDown() override
    {
        CloseRig();
        CWrtnRunDb::TearDown();
    }

    // One second of the run dialog's run: its timer, the link supervised, the unit's answers, the
    // clock on.
    int TickUntil(CWrtnDlg& dlg, const std::function<bool()>& done, int nMaxTicks)
    {
        int n = 0;
        for (; n < nMaxTicks && !done(); ++n)
        {
            dlg.SendMessage(WM_TIMER, 1);
            m_pSupervisor->SuperviseLink();
            ClockOn(1000);
        }
        return n;
    }
    static const CWrtnCard::CPos& Pos(int nIndex)
    {
        return g_pWrtnMngr->GetRunCard().m_arrPos.at(static_cast<std::size_t>(nIndex));
    }
    // The run dialog of the template's run (a new one the first time).
    CWrtnDlg* OpenRun()
    {
        const int nRun = RunId();
        return new CWrtnDlg(eWrtnDlgRun, nRun, nRun == 0 ? 5 : 0, nullptr);
    }
    int RunId()
    {
        return std::atoi(Rows("SELECT COALESCE(MAX(Cid), 0) FROM Wartung").c_str());
    }
    // The run dialog's state query ended, "S&tart".
    void Start(CWrtnDlg& dlg, QWidget* w)
    {
        dlg.SendMessage(WM_TIMER, 2);
        dlg.SendMessage(WM_TIMER, 2);
        ASSERT_TRUE(NTest::IsEnabled(w, C::IDC_WRTN_START));
        NTest::ClickButton(w, C::IDC_WRTN_START);
        ASSERT_NE(g_pWrtnMngr->GetRunState(), eWrtnIdle);
    }
    bool PlantAsItWas() const
    {
        return m_sim.Outputs(1) == 0 && m_sim.Outputs(2) == 0 && m_sim.Maintenance(1) == 0 && m_sim.Maintenance(2) == 0;
    }

    CWrtnMngr m_mngr; // the rig's; the run dialog makes its own
};

// The cable pulled while both dampers run: the window says that the link is down while it is;
// when it is back, the dampers whose test it cut short show "Verbindung unterbrochen", are put
// back, and the protocol prints their result.
TEST_F(WrtnDlgLink, OutageIsShownAndItsResultPrinted)
{
    NTest::CMsgBoxAnswerer boxes;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath("Protokoll.pdf");
    NTest::CPrintDlgAnswerer printer;
    printer.AnswerPdf(pdf.toUtf8().constData());
    const std::unique_ptr<CWrtnDlg> pDlg(OpenRun());
    CWrtnDlg& dlg = *pDlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        Start(dlg, w);
        ASSERT_LT(TickUntil(
                      dlg, [] { return Pos(1).m_nState == ePosLz1First; }, 60),
                  60)
            << m_sim.TranscriptText();
        EXPECT_EQ(NTest::TextOf(w, C::IDC_STATUS), "Wartung läuft...");

        m_sim.SetPulled(true);
        ASSERT_LT(TickUntil(
                      dlg, [] { return g_pWrtnMngr->IsLinkDown(); }, 30),
                  30);
        TickUntil(
            dlg, [] { return false; }, 1);
        EXPECT_EQ(NTest::TextOf(w, C::IDC_STATUS), "Zentrale antwortet nicht !");
        for (const auto& t : NTest::ClippedTexts(w))
            ADD_FAILURE() << t;
        const auto* pStatus = qobject_cast<const QLineEdit*>(dlg.GetDlgItem(C::IDC_STATUS)->GetWidget());
        ASSERT_NE(pStatus, nullptr);
        EXPECT_LT(pStatus->fontMetrics().horizontalAdvance(pStatus->text()) + 8, pStatus->width()) << "shown whole";
        NTest::SavePicture(w, "wrtn_dlg_link_down");
        // A damper whose test the outage cut short shows no time as its own.
        for (int r = 1; r < dlg.m_grid.GetRowCount(); ++r)
        {
            if (dlg.m_grid.GetCellTextById(r, C::COL_STATUS) == "Verbindung unterbrochen")
            {
                EXPECT_EQ(dlg.m_grid.GetCellTextById(r, C::COL_RT1), CString("00:00:00"));
                EXPECT_EQ(dlg.m_grid.GetCellTextById(r, C::COL_RT2), CString("00:00:00"));
            }
        }

        m_sim.SetPulled(false);
        ASSERT_LT(TickUntil(
                      dlg, [] { return !g_pWrtnMngr->IsLinkDown(); }, 30),
                  30);
        // The next tick shows the run's status again.
        TickUntil(
            dlg, [] { return false; }, 1);
        EXPECT_EQ(NTest::TextOf(w, C::IDC_STATUS), "Wartung läuft...") << "the run's status again";
        ASSERT_LT(TickUntil(
                      dlg, [] { return g_pWrtnMngr->GetRunState() == eWrtnIdle; }, 200),
                  200);
        EXPECT_EQ(NTest::GridRows(dlg.m_grid, {C::COL_OBJ, C::COL_RT1, C::COL_RT2, C::COL_STATUS}),
                  (std::vector<std::string>{"K1|00:00|00:00|Verbindung unterbrochen",
                                            "K2|00:00|00:00|Verbindung unterbrochen"}));
        EXPECT_EQ(NTest::TextOf(w, C::IDC_STATUS), "abgebrochen") << "to be started again";
        EXPECT_TRUE(PlantAsItWas()) << m_sim.TranscriptText();
        for (const auto& t : NTest::ClippedTexts(w))
            ADD_FAILURE() << t;
        NTest::SavePicture(w, "wrtn_dlg_link_lost");

        NTest::DriveNextModal("Wartungsprotokoll drucken", [](QWidget* choice) {
            // Every result (the choice is kept from the protocols printed before).
            for (int i = 0; i < CWrtnPrintDlg::RESULTS; ++i)
                if (!NTest::IsChecked(choice, CWrtnPrintDlg::IDC_FIRST + i))
                    NTest::ClickButton(choice, CWrtnPrintDlg::IDC_FIRST + i);
            NTest::ClickButton(choice, IDOK);
        });
        NTest::ClickButton(w, C::IDC_PRINT);
        NTest::ClickButton(w, C::IDC_WRTN_CLOSE);
    });
    EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() > 0 ? boxes.Last().text.GetString() : "");
    ASSERT_GE(NTest::PdfPageCount(pdf), 2);
    const QString list = NTest::PdfText(pdf, 2).simplified();
    // Each damper's row with its result (the status wraps in its column).
    EXPECT_TRUE(list.contains(QRegularExpression("K1 001 Technik 00:00 00:00 Verbindung .*unterbrochen .*K2")))
        << list.toStdString();
    EXPECT_TRUE(list.contains(QRegularExpression("K2 002 Technik 00:00 00:00 Verbindung .*unterbrochen")))
        << list.toStdString();
    EXPECT_EQ(StoredStatus(RunId()), eWrtnStatusAborted);
    EXPECT_EQ(StoredPositions(RunId()), (std::map<std::string, std::string>{{"K1", "10 10 0 0"}, {"K2", "10 10 0 0"}}));
}

// Closing the window during a run with the link up, twenty times in different phases of the
// dampers' tests: the run is aborted, the plant put back, and closing waits for the unit to
// confirm it: no false alarm that the plant was not put back.
TEST_F(WrtnDlgLink, ClosingWithTheLinkUpRaisesNoFalseAlarm)
{
    NTest::CMsgBoxAnswerer boxes;
    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE(i);
        const std::unique_ptr<CWrtnDlg> pDlg(OpenRun());
        CWrtnDlg& dlg = *pDlg;
        NTest::RunModal(dlg, [&](QWidget* w) {
            Start(dlg, w);
            // Both dampers switched (marked, their outputs on), then a few seconds more.
            ASSERT_LT(TickUntil(
                          dlg, [] { return Pos(1).m_nState == ePosLz1Moved; }, 60),
                      60);
            TickUntil(
                dlg, [] { return false; }, i % 14);
            boxes.Answer({IDYES});
            NTest::DriveNextModal("Wartungsabbruch", [](QWidget* countdown) { NTest::ClickButton(countdown, IDOK); });
            NTest::CloseBox(w);
            EXPECT_TRUE(NTest::PumpUntil([&] { return !w->isVisible(); }, 5000)) << "closed when the run ended";
        });
        for (const NPlat::MsgBoxArgs& box : boxes.Boxes())
            EXPECT_EQ(box.text.Find("zurückgestellt"), -1) << box.text.GetString();
        EXPECT_EQ(boxes.Count(), i + 1) << "only the question";
        // The dampers travel back home before the next run.
        ClockOn(20000);
        EXPECT_TRUE(PlantAsItWas()) << m_sim.TranscriptText();
        ASSERT_EQ(StoredStatus(RunId()), eWrtnStatusAborted);
    }
}

} // namespace
