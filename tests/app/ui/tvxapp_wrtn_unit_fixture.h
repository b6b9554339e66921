// Damper maintenance in the running program against the simulated central unit on a
// pseudo-terminal: two dampers that travel 3 s (K1.A2 and K2.A2 on Tirl modules at bus positions 1
// and 2) in the groups "Nord" and "Süd", the settings' run-time windows, monitoring on with the
// plant's states read once, the program's own scheduler; the event loop with the fake clock, one
// second of a run dialog, runs stored for the tests.
#pragma once

#include "app/ui/tvxdoc.h"
#include "app/ui/tvxview.h"
#include "framework/dbmanager.h"
#include "link/prot_dp.h"
#include "link/wchn_mngr.h"
#include "link/wrtn_hooks.h"
#include "link/zntr_mngr.h"
#include "maintenance/ui/maint_proc_search_dlg.h"
#include "maintenance/ui/wrtn_dlg.h"
#include "maintenance/wrtn_grp_mngr.h"
#include "maintenance/wrtn_mngr.h"
#include "maintenance/wrtn_time.h"
#include "platform/base/clock.h"
#include "project/mldr_mngr.h"
#include "project/prop_card.h"
#include "tests/app/ui/tvxapp_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/ui_input.h"
#include "tests/support/zntr/sim_zntr.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace NTest
{

class TvxAppWrtnUnit : public CTvxAppTest
{
  protected:
    void SetUp() override
    {
        CTvxAppTest::SetUp();
        ASSERT_TRUE(m_sim.IsOk());
        m_answers.AnswerAlways(IDOK); // the runs' boxes, looked at by the tests that expect them
        m_bOwnMaint = true;           // the program's own scheduler
        ASSERT_TRUE(Start("ADMIN", INITIAL_PASSWORD, true));
        CTvxDoc* pDoc = View()->GetDocument();
        ASSERT_TRUE(
            PumpUntil([&] { return pDoc->m_nLinkState == CTvxDoc::eLinkUp && g_pZntrMngr->IsConnected(); }, 30000))
            << m_sim.TranscriptText();
        // Two dampers that travel 3 s, in the groups "Nord" and "Süd", on the first two bus
        // positions: monitoring reads every position up to the last module's before a run starts.
        for (int nBus : {1, 2})
        {
            NMldr::CCard card;
            card.m_strTyp = "Tirl";
            card.m_strSnr.Format("%07d", nBus);
            card.m_strOrt.Format("Raum %d", nBus);
            card.m_strDevType = "BSK";
            card.m_nBus = static_cast<WORD>(nBus);
            NMldr::CMngr::FitIoToType(card);
            for (NMldr::CCard::CIo& io : card.m_arrIo)
                io.m_strBez.Format("K%d.%c%d", nBus, io.m_cTyp, io.m_nNr);
            LONG nId = 0;
            ASSERT_TRUE(g_pMldrMngr->OnMakeCard(&card, &nId));
            g_pMldrMngr->OnCloseCard();
            m_sim.SetModule(nBus, nBus, "Tirl");
            m_sim.SetDamper(nBus, {2, 1, 2, 1, 3});
        }
        MakeGroup("Nord", "K1.A2");
        MakeGroup("Süd", "K2.A2");
        CPropCard::CWrtn& wrtn = m_app->m_propCard.m_wrtn;
        wrtn.m_tsLz1Min = wrtn.m_tsLz2Min = NWrtnTime::ToOle(NLib::CDuration(1));
        wrtn.m_tsLz1Max = wrtn.m_tsLz2Max = NWrtnTime::ToOle(NLib::CDuration(20));
        wrtn.m_tsTimeout = NWrtnTime::ToOle(NLib::CDuration(60));
        wrtn.m_nRt1EndWait = 0;
        // Monitoring reads every module's words once before a run may start.
        g_pWchnMngr->OnLoadMldr();
        ASSERT_TRUE(m_app->g_bWchnOn);
        ASSERT_TRUE(PumpWithClock([] { return GetZntrWrtn().GetPlantReadCount() > 0; }, 30000))
            << m_sim.TranscriptText();
    }

    void MakeGroup(const char* pszName, const char* pszDamper)
    {
        CWrtnGrpCard card;
        card.m_strName = pszName;
        NMldr::CCard::CIo io;
        ASSERT_TRUE(g_pMldrMngr->ReadIoByName(pszDamper, io));
        CWrtnGrpCard::CKlappe k;
        k.m_nIoId = io.m_nId;
        k.m_strBez = pszDamper;
        card.AddKlappe(k);
        CWrtnGrpCard current;
        ASSERT_TRUE(CWrtnGrpMngr(&current).OnMakeCard(&card, nullptr));
    }

    // The event loop with the fake clock going on at five times its pace. While the link is up and
    // the unit answers, the clock waits for the lines on their way: a slow machine lets no answer
    // deadline pass. A line lost while the cable was out is left to miss its deadline.
    bool PumpWithClock(const std::function<bool()>& done, int nMaxMs)
    {
        for (int n = 0; n < nMaxMs / 100 && !done(); ++n)
        {
            PumpFor(100);
            if (m_sim.Answering() && g_pProt->GetLinkUp())
                AwaitLines();
            m_clock.AdvanceMs(500);
        }
        return done();
    }
    // The lines queued so far answered or given up, however slow the machine.
    static void AwaitLines()
    {
        const CProt_DP::CLineTicket ticket = g_pProt->LastQueued();
        PumpUntil([&] { return ticket.nSlot < 0 || g_pProt->GetFate(ticket) != CProt_DP::LINE_PENDING; }, 10000);
    }
    // One second of the run dialog's run: the fake clock on, its timer, the unit's answers.
    void Tick(CWrtnDlg& dlg)
    {
        m_clock.Advance(1);
        dlg.SendMessage(WM_TIMER, 1);
        // The unit's answer to what the tick queued is in before the clock goes on.
        AwaitLines();
        PumpFor(40);
    }
    bool TickUntil(CWrtnDlg& dlg, const std::function<bool()>& done, int nMax = 300)
    {
        for (int i = 0; i < nMax && !done(); ++i)
            Tick(dlg);
        return done();
    }
    static bool Idle()
    {
        return g_pWrtnMngr && g_pWrtnMngr->GetRunState() == eWrtnIdle;
    }
    // The status line once the state query's texts, which the dialog's half-second timer shows
    // for a few of its ticks, have given way to the run's status; its ticks come sooner here.
    static bool StatusBecomes(QWidget* w, const char* pszText)
    {
        CWrtnDlg* pDlg = RunDlg(w);
        return PumpUntil(
            [&] {
                if (TextOf(w, CWrtnDlg::IDC_STATUS) == pszText)
                    return true;
                pDlg->SendMessage(WM_TIMER, 2); // the state query's timer
                PumpFor(20);
                return false;
            },
            20000);
    }
    // The first damper in its first run: "Start" in its first run-time column, or its time running
    // there once the dialog's own timer stepped the run between two ticks of the test.
    static bool FirstDamperRuns(CWrtnDlg& dlg)
    {
        if (dlg.m_card.m_arrPos.empty())
            return false;
        const CWrtnCard::CPos& pos = dlg.m_card.m_arrPos.front();
        const CString cell = dlg.m_grid.GetCellTextById(1, CWrtnDlg::COL_RT1);
        return cell == "Start" || (pos.m_tRt1Start.GetTime() != 0 && pos.m_tRt1Sc.GetTime() == 0 &&
                                   cell == NWrtnTime::FormatClock(pos.m_tsRuntime1));
    }
    static CWrtnDlg* RunDlg(QWidget* w)
    {
        return dynamic_cast<CWrtnDlg*>(CWnd::FromWidget(w));
    }
    // In the run dialog: the state query done, "S&tart".
    void StartRun(QWidget* w)
    {
        // The plant's states read (again): the clock goes on while the program polls.
        ASSERT_TRUE(PumpWithClock([&] { return IsEnabled(w, CWrtnDlg::IDC_WRTN_START); }, 30000));
        ClickButton(w, CWrtnDlg::IDC_WRTN_START);
        ASSERT_FALSE(Idle());
    }
    // In the run selection: "&Neu", then the template "Quartal" in the template selection.
    static void NewRunFromTemplate(QWidget* w)
    {
        DriveNextModal("Wartungsvorlage auswählen", [](QWidget* t) { PressEnter(t); });
        ClickButton(w, CMaintProcSearchDlg::IDC_NEW);
    }
    // A run of both groups with the fixture's run-time windows, stored; the card as stored.
    CWrtnCard StoreRun(const char* pszName, bool bAutoStart, std::int64_t nNextDate)
    {
        CWrtnCard card;
        card.m_strName = pszName;
        card.m_tDatum = NLib::CDateTime::Now();
        card.m_nPrecision = 5;
        card.m_bsk = {NLib::CDuration(1), NLib::CDuration(20), NLib::CDuration(1), NLib::CDuration(20)};
        card.m_tsTimeout = NLib::CDuration(60);
        card.m_bAutoStart = bAutoStart ? TRUE : FALSE;
        card.m_tNextMaintDate = NLib::CDateTime(nNextDate);
        CWrtnMngr mngr;
        std::vector<CWrtnGrpCard> groups(2);
        groups[0].m_nId = Rows("SELECT wg_Id FROM wgF_WrtnGrp WHERE wg_Kn = 'Nord'");
        groups[1].m_nId = Rows("SELECT wg_Id FROM wgF_WrtnGrp WHERE wg_Kn = 'Süd'");
        EXPECT_TRUE(mngr.BuildPosList(card, groups));
        EXPECT_TRUE(mngr.OnMakeCard(&card, nullptr));
        return card;
    }
    // The cable pulled and the link seen down; then the run "Nachts" of both groups comes due (it
    // was due 10 s ago); its due date.
    std::int64_t DueWhileTheCableIsPulled()
    {
        CTvxDoc* pDoc = View()->GetDocument();
        m_sim.SetPulled(true);
        EXPECT_TRUE(PumpWithClock([&] { return pDoc->m_nLinkState == CTvxDoc::eLinkDown; }, 30000));
        const std::int64_t nDue = StoreRun("Nachts", true, NPlat::Now() - 10).m_tNextMaintDate.GetTime();
        NMaint::CMaintMsg reload;
        reload.nType = NMaint::eMaintMsgReload;
        m_app->SendToMaintThread(reload);
        m_app->Maintenance().Thread().WaitOrWake(0);
        return nDue;
    }
    // The scheduler lets go of the activity lock on its thread, after the run's window closed.
    bool LockFreed()
    {
        if (!PumpUntil([&] { return m_app->TryLockActivity(); }, 10000))
            return false;
        m_app->UnlockActivity();
        return true;
    }
    int Rows(const char* pszSql)
    {
        CDaoRecordset rs(g_pDbManager->GetDatabase());
        rs.Open(dbOpenSnapshot, pszSql);
        return rs.IsEOF() ? -1 : rs.GetFieldValue(0).ToLong();
    }

    NPlat::CFakeClock m_clock{NPlat::Now()};
    CMsgBoxAnswerer m_answers;
    CSimZntr m_sim{1};
};

} // namespace NTest
