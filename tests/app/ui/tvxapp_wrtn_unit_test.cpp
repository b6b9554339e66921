// Damper maintenance in the running program against the simulated central unit on a
// pseudo-terminal, its dampers moving on the fake clock: a template of two groups made from the
// menu, a run made from it, executed in the run dialog with every damper's progress, stopped in
// the middle and another run to its end, both stored, the protocol of the finished one opened;
// a run that comes due, which opens its dialog by itself once no editor is open; and a run whose
// unit is unplugged while a damper runs.
#include "app/ui/mainres.h"
#include "app/ui/tvxdoc.h"
#include "app/ui/tvxview.h"
#include "framework/dbmanager.h"
#include "link/prot_dp.h"
#include "link/wchn_mngr.h"
#include "link/wrtn_hooks.h"
#include "link/zntr_mngr.h"
#include "maintenance/ui/maint_proc_search_dlg.h"
#include "maintenance/ui/wrtn_dlg.h"
#include "maintenance/ui/wrtn_find_dlg.h"
#include "maintenance/ui/wrtn_grp_search_dlg.h"
#include "maintenance/ui/wrtn_tmpl_dlg.h"
#include "maintenance/ui/wrtn_tmpl_search_dlg.h"
#include "maintenance/wrtn_grp_mngr.h"
#include "maintenance/wrtn_mngr.h"
#include "maintenance/wrtn_time.h"
#include "platform/base/clock.h"
#include "project/mldr_mngr.h"
#include "project/prop_card.h"
#include "tests/app/ui/tvxapp_fixture.h"
#include "tests/app/ui/tvxapp_wrtn_unit_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/ctlg_grid.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/ui_input.h"
#include "tests/support/zntr/sim_zntr.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace NTest;

namespace
{

using C = CWrtnDlg;

TEST_F(TvxAppWrtnUnit, TemplateRunsStopAndEndAndTheProtocolFromTheMenu)
{
    // The template of both groups from the menu.
    bool bDone = false;
    DriveNextModal([&](QWidget* search) {
        DriveNextModal([&](QWidget* tmpl) {
            TypeInto(tmpl, CWrtnTmplDlg::IDC_NAME, "Quartal");
            DriveNextModal([](QWidget* groups) {
                auto* pDlg = dynamic_cast<CWrtnGrpSearchDlg*>(CWnd::FromWidget(groups));
                ASSERT_NE(pDlg, nullptr);
                Click(pDlg->m_grid.GetWidget(), CellCenter(pDlg->m_grid, 1, 1));
                Click(pDlg->m_grid.GetWidget(), CellCenter(pDlg->m_grid, 2, 1), Qt::LeftButton, Qt::ControlModifier);
                PumpFor(0);
                ClickButton(groups, IDOK);
            });
            ClickButton(tmpl, CWrtnTmplDlg::IDC_INSERT);
            DriveNextModal([&](QWidget* again) {
                bDone = true;
                ClickButton(again, IDCANCEL);
            });
            ClickButton(tmpl, CWrtnTmplDlg::IDC_SAVE);
        });
        ClickButton(search, CWrtnTmplSearchDlg::IDC_NEW);
    });
    Choose(ID_WRTN_TMPL);
    ASSERT_TRUE(PumpUntil([&] { return bDone; }, 20000));
    ASSERT_EQ(Rows("SELECT COUNT(*) FROM wgF_WrtnGrp WHERE wg_WtKn = 'Quartal'"), 2);

    // "&Wartung": a run from the template, stopped in the middle; then another to its end.
    bool bStopped = false;
    bool bEnded = false;
    const QString run = "Wartung von motorischen Klappen";
    DriveNextModal([&](QWidget* search) {
        DriveNextModal(run, [&](QWidget* w) {
            CWrtnDlg* pDlg = RunDlg(w);
            ASSERT_NE(pDlg, nullptr);
            EXPECT_EQ(w->windowTitle(), "Wartung von motorischen Klappen");
            StartRun(w);
            ASSERT_TRUE(TickUntil(*pDlg, [&] { return FirstDamperRuns(*pDlg); }))
                << pDlg->m_grid.GetCellTextById(1, C::COL_STATUS).GetString() << "\n"
                << m_sim.TranscriptText();
            SavePicture(w, "wrtn_dlg_from_menu");
            DriveNextModal("Wartungsabbruch", [](QWidget* countdown) { ClickButton(countdown, IDOK); });
            ClickButton(w, C::IDC_WRTN_STOP);
            ASSERT_TRUE(TickUntil(*pDlg, Idle, 10));
            // The stopped damper travels back to its end on the fake clock, which moves only
            // when told: switched again between its ends, it would never reach the other one
            // and the next run would end in "Timeout".
            for (int n = 0; n < 10 && (m_sim.Inputs(1) & 0x1) == 0; ++n)
                m_clock.Advance(1);
            ASSERT_NE(m_sim.Inputs(1) & 0x1, 0u) << "the stopped damper back at its end";
            bStopped = true;
            EXPECT_TRUE(StatusBecomes(w, "abgebrochen")) << TextOf(w, C::IDC_STATUS).toStdString();
            DriveNextModal("Wartungslauf auswählen", [&](QWidget* search2) {
                DriveNextModal(run, [&](QWidget* w2) {
                    CWrtnDlg* pDlg2 = RunDlg(w2);
                    ASSERT_NE(pDlg2, nullptr);
                    StartRun(w2);
                    ASSERT_TRUE(TickUntil(*pDlg2, Idle));
                    EXPECT_TRUE(StatusBecomes(w2, "in Ordnung")) << TextOf(w2, C::IDC_STATUS).toStdString();
                    EXPECT_EQ(pDlg2->m_grid.GetCellTextById(2, C::COL_STATUS), CString("in Ordnung"));
                    bEnded = true;
                    DriveNextModal("Wartungslauf auswählen", [](QWidget* search3) { ClickButton(search3, IDCANCEL); });
                    ClickButton(w2, C::IDC_WRTN_CLOSE);
                });
                NewRunFromTemplate(search2);
            });
            ClickButton(w, C::IDC_WRTN_CLOSE);
        });
        NewRunFromTemplate(search);
    });
    Choose(ID_WRTN);
    ASSERT_TRUE(PumpUntil([&] { return bEnded && !m_app->m_bWrtnDlgOpen; }, 60000));
    PumpFor(100);
    EXPECT_TRUE(bStopped);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Wartung"), 2) << "both stored";
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Wartung WHERE Status = 3"), 1);
    const int nDone = Rows("SELECT Cid FROM Wartung WHERE Status = 1");
    ASSERT_GT(nDone, 0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Wartungspos WHERE Status = 1 AND State = 8"), 2);
    EXPECT_EQ(m_sim.Outputs(1) & 0x2, 0u) << "the stopped damper back at its initial state";
    EXPECT_TRUE(UserInfoLog().contains("Wartungsmodus gestartet..."));

    // The protocol of the finished run, read-only.
    QString caption;
    DriveNextModal([&](QWidget* finder) {
        auto* pFind = dynamic_cast<CWrtnFindDlg*>(CWnd::FromWidget(finder));
        ASSERT_NE(pFind, nullptr);
        ASSERT_EQ(pFind->m_grid.GetRowCount(), 2) << "only the finished run";
        EXPECT_EQ(static_cast<int>(pFind->m_grid.GetRowData(1)), nDone);
        DriveNextModal("Protokoll der Wartung von motorischen Klappen", [&](QWidget* w) {
            caption = w->windowTitle();
            EXPECT_FALSE(IsEnabled(w, C::IDC_WRTN_START));
            EXPECT_FALSE(IsEnabled(w, C::IDC_SAVE));
            DriveNextModal("Wartungsauswahl", [](QWidget* again) { ClickButton(again, IDCANCEL); });
            ClickButton(w, C::IDC_WRTN_CLOSE);
        });
        ClickButton(finder, CWrtnFindDlg::IDC_OPEN);
    });
    Choose(ID_WRTN_LOGS);
    ASSERT_TRUE(PumpUntil([&] { return !caption.isEmpty() && !m_app->m_bWrtnDlgOpen; }, 15000));
    PumpFor(100);
    EXPECT_EQ(caption, "Protokoll der Wartung von motorischen Klappen");
    EXPECT_TRUE(UserInfoLog().contains("Wartungsprotokoll gestartet..."));
}

TEST_F(TvxAppWrtnUnit, DueRunWaitsWhileAnEditorIsOpenThenRunsByItself)
{
    // A run of both groups that starts by itself in half a minute.
    const CWrtnCard card = StoreRun("Nachts", true, NPlat::Now() + 30);
    NMaint::CMaintMsg reload;
    reload.nType = NMaint::eMaintMsgReload;
    m_app->SendToMaintThread(reload);
    m_app->Maintenance().Thread().WaitOrWake(0);
    // The status page names the next maintenance.
    const CTime due(card.m_tNextMaintDate.GetTime());
    const CString strNext =
        CString(" Nächste Wartung am ") + due.Format("%d.%m.%Y") + " um " + due.Format("%H:%M:%S") + " Uhr ";
    EXPECT_TRUE(PumpUntil([&] { return View()->m_stNextWrtn.GetWindowText() == strNext; }, 5000))
        << View()->m_stNextWrtn.GetWindowText().GetString();

    // The marker editor is open when the run comes due: the run waits.
    bool bWaited = false;
    DriveNextModal("Merkerstammdaten", [&](QWidget* editor) {
        m_clock.Advance(60);
        PumpFor(2500);
        bWaited = !m_app->m_bWrtnDlgOpen;
        PressEscape(editor);
    });
    bool bRan = false;
    DriveNextModal(
        "Wartung von motorischen Klappen",
        [&](QWidget* w) {
            CWrtnDlg* pDlg = RunDlg(w);
            ASSERT_NE(pDlg, nullptr);
            EXPECT_TRUE(m_app->m_bWrtnDlgOpen);
            // The scheduler starts it once the plant's states are read, and closes it at its end.
            ASSERT_TRUE(PumpWithClock([] { return !Idle(); }, 30000));
            ASSERT_TRUE(TickUntil(*pDlg, Idle));
            bRan = true;
            EXPECT_TRUE(PumpUntil([&] { return !w->isVisible(); }, 10000)) << "closed by the scheduler";
        },
        30000);
    Choose(ID_MRKR);
    ASSERT_TRUE(PumpUntil([&] { return bRan && !m_app->m_bWrtnDlgOpen; }, 30000));
    EXPECT_TRUE(LockFreed()) << "the scheduler let go of the lock";
    EXPECT_TRUE(bWaited);
    EXPECT_EQ(Rows("SELECT Status FROM Wartung WHERE Name = 'Nachts'"), eWrtnStatusOk);
    // It names the user logged in when it started.
    CDaoRecordset user(g_pDbManager->GetDatabase());
    user.Open(dbOpenSnapshot, "SELECT UserCode FROM Wartung WHERE Name = 'Nachts'");
    ASSERT_FALSE(user.IsEOF());
    EXPECT_STREQ(user.GetFieldValue(0).ToText().GetString(), "ADMIN");
    EXPECT_TRUE(UserInfoLog().contains("Wartungsmodus gestartet..."));
}

// The unit unplugged while the first damper runs: the run ends by itself, neither damper is
// judged on the lost link: the one that was running and the one that waited for the link get the
// outage result, and the run is stored as aborted, to be started again. The damper left switched
// is named in a box and in the status. The status column holds its texts whole.
TEST_F(TvxAppWrtnUnit, UnitUnpluggedMidRunEndsTheRunWithItsFailuresStored)
{
    StoreRun("Jetzt", false, NPlat::Now() + 86400);
    bool bClosed = false;
    int nStatusWidth = 0;
    int nFittedWidth = 0;
    DriveNextModal([&](QWidget* search) {
        DriveNextModal("Wartung von motorischen Klappen", [&](QWidget* w) {
            CWrtnDlg* pDlg = RunDlg(w);
            ASSERT_NE(pDlg, nullptr);
            StartRun(w);
            ASSERT_TRUE(TickUntil(*pDlg, [&] { return FirstDamperRuns(*pDlg); }))
                << pDlg->m_grid.GetCellTextById(1, C::COL_STATUS).GetString() << "\n"
                << m_sim.TranscriptText();
            m_sim.Unplug();
            ASSERT_TRUE(TickUntil(*pDlg, Idle, 200)) << "the run ends without the unit";
            EXPECT_EQ(TextOf(w, C::IDC_STATUS), "Anlage nicht zurückgestellt!");
            const auto box = std::find_if(m_answers.Boxes().begin(), m_answers.Boxes().end(), [](const auto& b) {
                return b.text.Find("Klappen, deren Ausgang noch geschaltet sein kann:") >= 0;
            });
            ASSERT_NE(box, m_answers.Boxes().end()) << "the user told";
            EXPECT_GE(box->text.Find(pDlg->m_grid.GetCellTextById(1, C::COL_OBJ) + " (Bus-Nr. "), 0)
                << box->text.GetString();
            EXPECT_EQ(pDlg->m_grid.GetCellTextById(1, C::COL_STATUS), CString("Verbindung unterbrochen"));
            EXPECT_EQ(pDlg->m_grid.GetCellTextById(2, C::COL_STATUS), CString("Verbindung unterbrochen"));
            SavePicture(w, "wrtn_dlg_unplugged");
            int nCol = 0;
            ASSERT_TRUE(pDlg->m_grid.GetColumns().FindById(C::COL_STATUS, nCol));
            nStatusWidth = pDlg->m_grid.GetColumnWidth(nCol);
            pDlg->m_grid.FitColumnToText(nCol);
            nFittedWidth = pDlg->m_grid.GetColumnWidth(nCol);
            EXPECT_TRUE(IsEnabled(w, C::IDC_WRTN_CLOSE));
            DriveNextModal("Wartungslauf auswählen", [&](QWidget* again) {
                bClosed = true;
                ClickButton(again, IDCANCEL);
            });
            ClickButton(w, C::IDC_WRTN_CLOSE);
        });
        PressEnter(search);
    });
    Choose(ID_WRTN);
    ASSERT_TRUE(PumpUntil([&] { return bClosed && !m_app->m_bWrtnDlgOpen; }, 60000));
    PumpFor(100);
    EXPECT_GE(nStatusWidth, nFittedWidth) << "a status text cut off";
    EXPECT_EQ(Rows("SELECT Status FROM Wartung WHERE Name = 'Jetzt'"), eWrtnStatusAborted);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Wartungspos WHERE Status = 10"), 2);
}

} // namespace

namespace
{

// A run comes due while the cable to the unit is pulled: its window opens, the login fails, the
// box names the run, and it is not tried again while the link is down. The cable comes back for
// good (0), or comes back and is pulled again as the run's window opens, once, twice, or for good
// (-1: pulled again once and never back), or once its first damper runs (100): the run is never
// used up on the dead link. Pulled before the login is confirmed, nothing is switched and the box
// names the run; pulled while a damper runs, the dampers get "Verbindung unterbrochen". Either
// way it stays due with its date. Once the cable stays in, the scheduler runs it to its end, and
// only then its date moves on.
class TvxAppWrtnFlap : public TvxAppWrtnUnit, public ::testing::WithParamInterface<int>
{
  protected:
    // The event loop with the clock going on a second at a time while the cable is pulled: no
    // line can be answered meanwhile.
    bool PumpPulled(const std::function<bool()>& done, int nSeconds)
    {
        for (int i = 0; i < nSeconds && !done(); ++i)
        {
            PumpFor(20);
            m_clock.Advance(1);
        }
        return done();
    }
    int LoginBoxes() const
    {
        return static_cast<int>(std::count_if(m_answers.Boxes().begin(), m_answers.Boxes().end(), [](const auto& b) {
            return b.text.Find("Fehler bei der Anmeldung an Zentrale.") == 0 &&
                   b.text.Find("Wartungslauf \"Nachts\"") > 0;
        }));
    }
    std::string BoxTexts() const
    {
        std::string text;
        for (const auto& b : m_answers.Boxes())
            text += std::string(b.text.Str()) + "\n--\n";
        return text;
    }
    // Lines that switched an output or marked a module.
    int Switched() const
    {
        const std::vector<std::string> lines = m_sim.Received();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("] output ") != std::string::npos || l.find("] maintenance ") != std::string::npos;
        }));
    }
    std::int64_t StoredNextDate()
    {
        CWrtnMngr mngr;
        EXPECT_TRUE(mngr.OnTakeCard(Rows("SELECT Cid FROM Wartung WHERE Name = 'Nachts'")));
        return mngr.GetRunCard().m_tNextMaintDate.GetTime();
    }
};

INSTANTIATE_TEST_SUITE_P(Drops, TvxAppWrtnFlap, ::testing::Values(0, 1, 2, -1, 100),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param < 0      ? std::string("ForGood")
                                    : info.param == 100 ? std::string("WhileADamperRuns")
                                                        : std::to_string(info.param);
                         });

TEST_P(TvxAppWrtnFlap, DueRunIsNotUsedUpOnADeadLink)
{
    CTvxDoc* pDoc = View()->GetDocument();
    const std::int64_t nDue = DueWhileTheCableIsPulled();
    // Its window opens on the dead link: the login fails.
    bool bFirst = false;
    DriveNextModal(
        "Wartung von motorischen Klappen",
        [&](QWidget* w) {
            bFirst = true;
            EXPECT_TRUE(PumpPulled([&] { return !w->isVisible(); }, 300)) << "closed";
        },
        30000);
    ASSERT_TRUE(PumpPulled([&] { return bFirst && !m_app->m_bWrtnDlgOpen; }, 600));
    EXPECT_EQ(LoginBoxes(), 1) << BoxTexts();
    PumpPulled([&] { return m_app->m_bWrtnDlgOpen; }, 30);
    EXPECT_FALSE(m_app->m_bWrtnDlgOpen) << "not while the link is down";
    const bool bMidRun = GetParam() == 100;
    const int nDrops = GetParam() < 0 || bMidRun ? 1 : GetParam();
    for (int i = 0; i < nDrops; ++i)
    {
        SCOPED_TRACE(i);
        // The cable back: the run is tried again; the cable is pulled as its window opens, and
        // stays out longer than the login is waited for.
        m_sim.SetPulled(false);
        bool bOpened = false;
        DriveNextModal(
            "Wartung von motorischen Klappen",
            [&](QWidget* w) {
                bOpened = true;
                if (bMidRun)
                {
                    EXPECT_TRUE(PumpWithClock([&] { return m_sim.Outputs(1) != 0; }, 30000)) << "a damper runs";
                }
                m_sim.SetPulled(true);
                EXPECT_TRUE(PumpPulled([&] { return !w->isVisible(); }, 600))
                    << "closed by the scheduler: " << TextOf(w, C::IDC_STATUS).toStdString() << " "
                    << (g_pWrtnMngr ? g_pWrtnMngr->GetRunState() : -1) << "\n"
                    << BoxTexts();
            },
            60000);
        ASSERT_TRUE(PumpWithClock([&] { return bOpened; }, 60000));
        ASSERT_TRUE(PumpPulled([&] { return !m_app->m_bWrtnDlgOpen; }, 600));
        EXPECT_EQ(Switched() != 0, bMidRun) << m_sim.TranscriptText();
        EXPECT_EQ(LoginBoxes(), bMidRun ? 1 : i + 2) << "the user told\n" << BoxTexts() << m_sim.TranscriptText();
        EXPECT_EQ(StoredNextDate(), nDue) << "still due";
        EXPECT_EQ(Rows("SELECT Status FROM Wartung WHERE Name = 'Nachts'"),
                  bMidRun ? eWrtnStatusAborted : eWrtnStatusNew);
    }
    if (GetParam() < 0)
    {
        // Never back: no further try, the run as it was, still due.
        PumpPulled([] { return false; }, 120);
        EXPECT_FALSE(m_app->m_bWrtnDlgOpen);
        EXPECT_EQ(Rows("SELECT Status FROM Wartung WHERE Name = 'Nachts'"), eWrtnStatusNew);
        EXPECT_EQ(StoredNextDate(), nDue);
        EXPECT_EQ(Switched(), 0);
        return;
    }
    // The cable back for good: the run runs to its end.
    m_sim.SetPulled(false);
    bool bRan = false;
    DriveNextModal(
        "Wartung von motorischen Klappen",
        [&](QWidget* w) {
            CWrtnDlg* pDlg = RunDlg(w);
            ASSERT_NE(pDlg, nullptr);
            ASSERT_TRUE(PumpWithClock([] { return !Idle(); }, 30000));
            ASSERT_TRUE(TickUntil(*pDlg, Idle));
            bRan = true;
            EXPECT_TRUE(PumpUntil([&] { return !w->isVisible(); }, 10000)) << "closed by the scheduler";
        },
        60000);
    ASSERT_TRUE(PumpWithClock([&] { return bRan && !m_app->m_bWrtnDlgOpen; }, 60000))
        << BoxTexts() << Rows("SELECT Status FROM Wartung WHERE Name = 'Nachts'") << " link " << pDoc->m_nLinkState
        << "\n"
        << m_sim.TranscriptText();
    EXPECT_EQ(Rows("SELECT Status FROM Wartung WHERE Name = 'Nachts'"), eWrtnStatusOk);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Wartungspos WHERE Status = 1"), 2);
    EXPECT_EQ(StoredNextDate(), nDue + 86400) << "moved on once, by a day";
    EXPECT_EQ(LoginBoxes(), bMidRun ? 1 : nDrops + 1);
    EXPECT_EQ(m_sim.Outputs(1) | m_sim.Outputs(2), 0u) << "the plant as it was";
    EXPECT_EQ(m_sim.LoginRole(), "supervisor");
    EXPECT_TRUE(LockFreed()) << "the scheduler let go of the lock";
}

} // namespace
