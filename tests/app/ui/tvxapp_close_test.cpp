// Closing the program: the maintenance thread is told to stop and waited for, the connection to
// the central unit is ended with "quit", and the window goes in bounded time, also when the
// thread never stops or a box of the link is open.
#include "app/ui/mainfrm.h"
#include "app/ui/tvxdoc.h"
#include "app/ui/tvxview.h"
#include "link/prot_dp.h"
#include "tests/app/ui/tvxapp_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/zntr/sim_zntr.h"

#include <QElapsedTimer>

#include <atomic>
#include <string>
#include <vector>

using namespace NTest;

namespace
{
// The maintenance's thread as the frame sees it: it stops some ticks after the stop message
// (never when bStuck).
class CFakeMaint : public NMaint::IMaintServices
{
  public:
    explicit CFakeMaint(bool bStuck = false) : m_bStuck(bStuck)
    {
    }
    BOOL ResetThread() override
    {
        m_log.push_back("reset");
        return TRUE;
    }
    void StartThread() override
    {
        m_log.push_back("start");
        m_bRunning = true;
    }
    void CloseThread() override
    {
        m_log.push_back("close");
        m_bRunning = false;
    }
    bool IsThreadRunning() const override
    {
        if (m_bRunning && m_nStopAsked > 0 && !m_bStuck && ++m_nAskedSinceStop > 3)
            m_bRunning = false;
        return m_bRunning;
    }
    void PutMsg(const NMaint::CMaintMsg& msg) override
    {
        m_log.push_back("msg " + std::to_string(msg.nType));
        if (msg.nType == NMaint::eMaintMsgStop)
            ++m_nStopAsked;
    }
    void RunDueRun(int, HWND, int&, bool&) override
    {
    }
    int LoadAutoStartRuns(LPARAM) override
    {
        return 0;
    }

    std::vector<std::string> m_log;
    int m_nStopAsked = 0;

  private:
    bool m_bStuck;
    mutable bool m_bRunning = false;
    mutable int m_nAskedSinceStop = 0;
};

class TvxAppClose : public CTvxAppTest
{
  protected:
    void SetUp() override
    {
        CTvxAppTest::SetUp();
    }
    CMsgBoxAnswerer m_answers;
};
} // namespace

// Closing tells the thread to stop, waits for it, then the window goes; the application closes
// the thread once more at its end.
TEST_F(TvxAppClose, WaitsForTheMaintenanceThread)
{
    CFakeMaint maint;
    m_pMaint = &maint;
    ASSERT_TRUE(Start());
    EXPECT_EQ(maint.m_log, (std::vector<std::string>{"reset", "start"}));
    const int took = CloseAndExit();
    EXPECT_GE(took, 0);
    EXPECT_LT(took, 5000);
    ASSERT_GE(maint.m_log.size(), 4u);
    EXPECT_EQ(maint.m_log[2], "msg 6");
    EXPECT_EQ(maint.m_log.back(), "close");
    EXPECT_FALSE(maint.IsThreadRunning());
}

// A thread that never stops holds the window for a bounded time only.
TEST_F(TvxAppClose, ThreadThatNeverStopsDoesNotHoldTheWindow)
{
    CFakeMaint maint(true);
    m_pMaint = &maint;
    ASSERT_TRUE(Start());
    const int took = CloseAndExit(15000);
    EXPECT_GE(took, 0);
    EXPECT_LT(took, 10000);
}

// With the port open and the central unit answering, closing sends "loglevel 0" and "quit",
// waits for them to go out, and ends in bounded time with the port closed.
TEST_F(TvxAppClose, PortOpenAgainstTheSimulatedUnit)
{
    CSimZntr sim(1);
    ASSERT_TRUE(sim.IsOk());
    CFakeMaint maint;
    m_pMaint = &maint;
    ASSERT_TRUE(Start("ADMIN", INITIAL_PASSWORD, true));
    CTvxDoc* pDoc = View()->GetDocument();
    ASSERT_NE(pDoc, nullptr);
    ASSERT_TRUE(PumpUntil([&]() { return pDoc->m_nLinkState == CTvxDoc::eLinkUp; }, 15000))
        << "the simulated unit was not reached";
    ASSERT_TRUE(g_pProt->IsOpen());

    const int took = CloseAndExit(15000);
    EXPECT_GE(took, 0);
    EXPECT_LT(took, 10000);
    bool quit = false;
    for (const CSimZntr::CEntry& e : sim.Transcript())
        quit = quit || (e.dir == '>' && e.text == "quit");
    EXPECT_TRUE(quit);
    EXPECT_EQ(g_pProt, nullptr);
}
