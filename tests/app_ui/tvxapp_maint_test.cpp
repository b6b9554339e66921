// The program with its own maintenance scheduler: the thread starts with the program, opens the
// dialog of a run that is due once, under the activity lock, and ends when the program closes.
#include "maintenance/wrtn_mngr.h"
#include "platform/base/clock.h"
#include "tests/app_ui/tvxapp_fixture.h"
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
        m_answers.AnswerAlways(IDOK); // the first start's missing default project
    }
    CMsgBoxAnswerer m_answers;
};

TEST_F(TvxAppMaint, DueRunOpensOnceAndTheThreadEndsWithTheProgram)
{
    m_bOwnMaint = true;
    ASSERT_TRUE(Start());
    ASSERT_TRUE(PumpUntil([&] { return m_app->IsMaintThreadRunning(); }));
    std::vector<int> opened;
    bool bLockedWhileOpen = false;
    m_app->Maintenance().SetRunDlg([&](HWND, int nRunId, int& nHeldRunId, int& nHeldStatus) {
        opened.push_back(nRunId);
        bLockedWhileOpen = !m_app->TryLockActivity();
        nHeldRunId = nRunId;
        nHeldStatus = eWrtnStatusAborted;
    });

    // A run marked to start by itself a minute ago.
    CWrtnCard run;
    run.m_strName = "Nachts";
    run.m_tDatum = NLib::CDateTime::Now();
    run.m_nPrecision = 5;
    run.m_bAutoStart = TRUE;
    run.m_tNextMaintDate = NLib::CDateTime(NPlat::Now() - 60);
    int nCid = 0;
    ASSERT_TRUE(CWrtnMngr().OnMakeCard(&run, &nCid));
    NMaint::CMaintMsg reload;
    reload.nType = NMaint::eMaintMsgReload;
    m_app->SendToMaintThread(reload);
    m_app->Maintenance().Thread().WaitOrWake(0); // the thread's first wait cut short

    ASSERT_TRUE(PumpUntil([&] { return !opened.empty(); }, 15000));
    PumpFor(1500);
    EXPECT_EQ(opened, (std::vector<int>{nCid})) << "once";
    EXPECT_TRUE(bLockedWhileOpen);
    EXPECT_TRUE(m_app->TryLockActivity()) << "released when the dialog closed";
    m_app->UnlockActivity();

    const int took = CloseAndExit();
    EXPECT_GE(took, 0);
    EXPECT_LT(took, 5000);
    EXPECT_FALSE(m_app->IsMaintThreadRunning());
}

} // namespace
