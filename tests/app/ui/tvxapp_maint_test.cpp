// The program with its own maintenance scheduler: the thread starts with the program, opens the
// dialog of a run that is due once, under the activity lock, and ends when the program closes.
#include "maintenance/wrtn_mngr.h"
#include "platform/base/clock.h"
#include "tests/app/ui/tvxapp_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace NTest;

namespace
{

class TvxAppMaint : public CTvxAppTest
{
  protected:
    void SetUp() override
    {
        CTvxAppTest::SetUp();
    }
    // The program started with its own scheduler, whose run dialog notes the runs it opens.
    void StartWithScheduler()
    {
        m_bOwnMaint = true;
        ASSERT_TRUE(Start());
        ASSERT_TRUE(PumpUntil([&] { return m_app->IsMaintThreadRunning(); }));
        m_app->Maintenance().SetRunDlg([&](HWND, int nRunId, int& nHeldRunId, int& nHeldStatus) {
            m_opened.push_back(nRunId);
            m_bLockedWhileOpen = !m_app->TryLockActivity();
            nHeldRunId = nRunId;
            nHeldStatus = eWrtnStatusAborted;
        });
    }
    // A run of the open project marked to start by itself at nDue; its id. The scheduler is
    // told and its first wait cut short.
    int AutoRun(std::int64_t nDue)
    {
        CWrtnCard run;
        run.m_strName = "Nachts";
        run.m_tDatum = NLib::CDateTime::Now();
        run.m_nPrecision = 5;
        run.m_bAutoStart = TRUE;
        run.m_tNextMaintDate = NLib::CDateTime(nDue);
        int nCid = 0;
        EXPECT_TRUE(CWrtnMngr().OnMakeCard(&run, &nCid));
        NMaint::CMaintMsg reload;
        reload.nType = NMaint::eMaintMsgReload;
        m_app->SendToMaintThread(reload);
        m_app->Maintenance().Thread().WaitOrWake(0);
        return nCid;
    }

    NPlat::CFakeClock m_clock{NPlat::Now()};
    CMsgBoxAnswerer m_answers;
    std::vector<int> m_opened;
    bool m_bLockedWhileOpen = false;
};

TEST_F(TvxAppMaint, DueRunOpensOnceAndTheThreadEndsWithTheProgram)
{
    StartWithScheduler();
    const int nCid = AutoRun(NPlat::Now() - 60);
    ASSERT_TRUE(PumpUntil([&] { return !m_opened.empty(); }, 15000));
    PumpFor(1500);
    EXPECT_EQ(m_opened, (std::vector<int>{nCid})) << "once";
    EXPECT_TRUE(m_bLockedWhileOpen);
    EXPECT_TRUE(m_app->TryLockActivity()) << "released when the dialog closed";
    m_app->UnlockActivity();

    const int took = CloseAndExit();
    EXPECT_GE(took, 0);
    EXPECT_LT(took, 5000);
    EXPECT_FALSE(m_app->IsMaintThreadRunning());
}

} // namespace

namespace
{

// A run still to come in the project that was open is not started in the project opened after
// it: the scheduler reads the runs again when the project changes.
TEST_F(TvxAppMaint, ProjectChangeTakesTheRunsOfTheNewProject)
{
    StartWithScheduler();
    AutoRun(NPlat::Now() + 30);
    PumpFor(1500); // read by the scheduler
    m_app->CloseProject();
    ASSERT_EQ(m_app->ProjectInit("ANDERS", CString(Home("ANDERS.MDB").toUtf8().constData()), TRUE).Get(), 1);
    PumpFor(1500);
    m_clock.Advance(60);
    PumpFor(2500);
    EXPECT_TRUE(m_opened.empty());
}

} // namespace
