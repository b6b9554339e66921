// The central-unit manager end to end: the protocol engine on the real serial port over a
// pseudo-terminal, the simulated central unit on the other side.
#include "link/zntr_mngr.h"
#include "tests/link/pty_fixture.h"
#include "tests/link/zntr_fixture.h"
#include "tests/support/event_loop.h"

#include <gtest/gtest.h>

namespace
{
class ZntrPty : public NTest::PtyLinkTest
{
  protected:
    void SetUp() override
    {
        PtyLinkTest::SetUp();
        g_pProt = &m_prot;
        m_prot.SetZntr(&m_zntr);
        m_zntr.SetHost(&m_host);
        m_sim.SetModule(1, 101, "KABO");
        m_sim.SetModule(2, 102, "TIRL", 0x5, 0x1);
        m_sim.SetModule(3, 103, "RUSK");
    }
    void TearDown() override
    {
        m_prot.SetZntr(nullptr);
        g_pProt = nullptr;
        PtyLinkTest::TearDown();
    }

    NTest::CRecHost m_host;
    CZntrMngr m_zntr;
};
} // namespace

TEST_F(ZntrPty, NumberedRequestsArePolledToTheirAnswers)
{
    LinkUp();
    const int nIo = m_zntr.ReadMldrIo(2, false);
    DWORD nIn = 0;
    DWORD nOut = 0;
    ASSERT_TRUE(Run([&] { return m_zntr.GetMldrIoResult(nIo, 2, nIn, nOut) != CZntrMngr::eReqPending; }))
        << m_sim.TranscriptText();
    EXPECT_EQ(m_zntr.GetMldrIoResult(nIo, 2, nIn, nOut), CZntrMngr::eReqOk);
    EXPECT_EQ(nIn, 0x5u);
    EXPECT_EQ(nOut, 0x1u);

    const int nSet = m_zntr.SetMaintenance(3, 1, false);
    const int nGet = m_zntr.ReadMaintenance(3, false);
    int nValue = -1;
    BOOL bFlag = FALSE;
    ASSERT_TRUE(Run([&] { return m_zntr.GetMaintGetResult(nGet, 3, nValue, bFlag) != CZntrMngr::eReqPending; }))
        << m_sim.TranscriptText();
    EXPECT_EQ(m_zntr.GetMaintResult(nSet, 3), CZntrMngr::eReqOk);
    EXPECT_EQ(m_zntr.GetMaintGetResult(nGet, 3, nValue, bFlag), CZntrMngr::eReqOk);
    EXPECT_EQ(nValue, 1);
    EXPECT_EQ(m_sim.Maintenance(3), 1);

    // An output set on the unit comes back as a change line.
    m_zntr.SetOutput(2, 4, 1, false);
    ASSERT_TRUE(Run([&] { return m_zntr.m_mldr[1].GetOutputBit(4) == 1; })) << m_sim.TranscriptText();
    EXPECT_EQ(m_sim.Outputs(2), 0x9u);
}

TEST_F(ZntrPty, UnitThatNeverAnswersGivesAFailure)
{
    LinkUp();
    m_sim.SetSilent(true);
    const int nSet = m_zntr.SetMaintenance(3, 1, false);
    int nResult = CZntrMngr::eReqPending;
    for (int i = 0; i < 6 && nResult == CZntrMngr::eReqPending; ++i)
    {
        NTest::PumpFor(20);
        m_prot.Pump();
        nResult = m_zntr.GetMaintResult(nSet, 3);
        EXPECT_NE(nResult, CZntrMngr::eReqOk);
        m_clock.Advance(CProt_DP::ANSWER_SECONDS + 1);
        m_prot.Pump();
    }
    EXPECT_EQ(m_zntr.GetMaintResult(nSet, 3), CZntrMngr::eReqFailed) << m_sim.TranscriptText();
    EXPECT_EQ(m_prot.m_bLinkUp, 0);
    EXPECT_EQ(m_sim.Maintenance(3), 1) << "the unit took the line but never said so";
}

TEST_F(ZntrPty, JunkLineBeforeTheUsersNameShiftsNoAnswer)
{
    LinkUp();
    m_sim.ScriptAnswer("whoami", {"\x15\x03#\x7F", "supervisor"});
    ASSERT_TRUE(m_prot.SendCmd(3));
    m_zntr.SendPause(10, false);
    m_zntr.ClearMaintenance(false);
    const int nSet = m_zntr.SetMaintenance(4, 0, false);
    ASSERT_TRUE(Run([&] { return m_zntr.GetMaintResult(nSet, 4) != CZntrMngr::eReqPending && Idle(); }))
        << m_sim.TranscriptText();
    EXPECT_EQ(m_zntr.m_sWhoami, "supervisor");
    EXPECT_EQ(m_zntr.GetMaintResult(nSet, 4), CZntrMngr::eReqOk);
    EXPECT_EQ(m_prot.m_bLinkUp, 1);
    // Every line went out once: nothing was answered by another line's answer and resent.
    EXPECT_EQ(m_sim.Received(),
              (std::vector<std::string>{"ping", "whoami", "pause 10", "[1] maintenance clear", "[2] maintenance 4 0"}));
}

TEST_F(ZntrPty, BusBuildScanAndStatusRecord)
{
    LinkUp();
    m_zntr.m_bConnected = 1;
    m_zntr.StartBusBuild(FALSE, false);
    ASSERT_TRUE(Run([&] { return m_zntr.m_nBusBuild == CZntrMngr::eBusEnded && Idle(); })) << m_sim.TranscriptText();
    EXPECT_EQ(m_prot.m_busState.m_nModules, 3);
    EXPECT_EQ(m_prot.m_busState.m_nSegA, 3);
    EXPECT_EQ(m_zntr.m_bBuildFlag, 0) << "a whole ring";
    EXPECT_EQ(m_zntr.m_mldr[2].m_nType, 6);
    EXPECT_EQ(m_zntr.m_mldr[2].m_sSerial, "0000103");

    for (int nStep = 1; nStep <= 5; ++nStep)
    {
        ASSERT_EQ(m_zntr.ScanStep(nStep), 0) << nStep;
        ASSERT_TRUE(Run([&] { return Idle(); })) << m_sim.TranscriptText();
    }
    EXPECT_EQ(m_zntr.m_nScanCount, 3);
    CZntrMsg rec;
    ASSERT_TRUE(Run([&] { return m_zntr.ReadScanResult(rec) == 0; })) << m_sim.TranscriptText();
    EXPECT_EQ(rec.nNumber, 3);
    EXPECT_EQ(rec.sType, "RUSK    ");

    m_sim.SetStatusBytes({0, 0, 0, 0, 0x11, 0, 0, 0});
    m_prot.m_busState.m_nSegA = 0;
    m_zntr.SendText("status reg1", false);
    ASSERT_TRUE(Run([&] { return m_prot.m_busState.m_nSegA == 3 && Idle(); })) << m_sim.TranscriptText();
    EXPECT_EQ(m_prot.m_busState.m_bLinksOff, 1);
    EXPECT_EQ(m_prot.m_busState.m_bPortA, 1);
}
