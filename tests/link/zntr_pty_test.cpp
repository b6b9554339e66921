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

    const int nSet = m_zntr.Owed().Mark(eWrtnHolderRun, 3);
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
    CWrtnOwed output;
    output.nWhat = CWrtnOwed::eOutput;
    output.nHolder = eWrtnHolderSim;
    output.nBus = 2;
    output.nNr = 4;
    ASSERT_EQ(m_zntr.Owed().Switch(output, 1), 1);
    ASSERT_TRUE(Run([&] { return m_zntr.GetMldr(2)->GetOutputBit(4) == 1; })) << m_sim.TranscriptText();
    EXPECT_EQ(m_sim.Outputs(2), 0x9u);
}

TEST_F(ZntrPty, UnitThatNeverAnswersGivesAFailure)
{
    LinkUp();
    m_sim.SetSilent(true);
    const int nSet = m_zntr.Owed().Mark(eWrtnHolderRun, 3);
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
    EXPECT_EQ(m_prot.GetLinkUp(), 0);
    EXPECT_EQ(m_sim.Maintenance(3), 1) << "the unit took the line but never said so";
}

TEST_F(ZntrPty, JunkLineBeforeTheUsersNameShiftsNoAnswer)
{
    LinkUp();
    m_sim.ScriptAnswer("whoami", {"\x15\x03#\x7F", "supervisor"});
    ASSERT_TRUE(m_prot.SendCmd(3));
    m_prot.SendText(10, "pause 10");
    m_zntr.Owed().ClearMarkings();
    const int nSet = m_zntr.Owed().Mark(eWrtnHolderRun, 4);
    ASSERT_TRUE(Run([&] { return m_zntr.GetMaintResult(nSet, 4) != CZntrMngr::eReqPending && Idle(); }))
        << m_sim.TranscriptText();
    EXPECT_EQ(m_zntr.GetWhoami(), "supervisor");
    EXPECT_EQ(m_zntr.GetMaintResult(nSet, 4), CZntrMngr::eReqOk);
    EXPECT_EQ(m_prot.GetLinkUp(), 1);
    // Every line went out once: nothing was answered by another line's answer and resent.
    EXPECT_EQ(m_sim.Received(),
              (std::vector<std::string>{"ping", "whoami", "pause 10", "[1] maintenance clear", "[2] maintenance 4 1"}));
}

TEST_F(ZntrPty, BusBuildScanAndStatusRecord)
{
    LinkUp();
    m_zntr.SetConnected(1);
    m_zntr.StartBusBuild(FALSE, false);
    ASSERT_TRUE(Run([&] { return m_zntr.GetBusBuild() == CZntrMngr::eBusEnded && Idle(); })) << m_sim.TranscriptText();
    EXPECT_EQ(m_prot.GetBusState().m_nModules, 3);
    EXPECT_EQ(m_prot.GetBusState().m_nSegA, 3);
    EXPECT_EQ(m_zntr.GetBuildFlag(), 0) << "a whole ring";
    EXPECT_EQ(m_zntr.GetMldr(3)->m_nType, 6);
    EXPECT_EQ(m_zntr.GetMldr(3)->m_sSerial, "0000103");

    for (int nStep = 1; nStep <= 5; ++nStep)
    {
        ASSERT_EQ(m_zntr.ScanStep(nStep), 0) << nStep;
        ASSERT_TRUE(Run([&] { return Idle(); })) << m_sim.TranscriptText();
    }
    EXPECT_EQ(m_zntr.GetScanCount(), 3);
    CZntrMsg rec;
    CZntrMsg last;
    ASSERT_TRUE(Run([&] {
        const int nRead = m_zntr.ReadScanResult(rec);
        if (nRead == 2)
            last = rec;
        return nRead == 0;
    })) << m_sim.TranscriptText();
    EXPECT_EQ(last.nNumber, 3);
    EXPECT_EQ(last.sType, "RUSK");
    EXPECT_EQ(rec.sText, "Es wurden 3 Module gefunden") << "the end line, which names the count";

    m_sim.SetStatusBytes({0, 0, 0, 0, 0x11, 0, 0, 0});
    m_prot.BusState().m_nSegA = 0;
    m_prot.SendText(10, "status reg1");
    ASSERT_TRUE(Run([&] { return m_prot.GetBusState().m_nSegA == 3 && Idle(); })) << m_sim.TranscriptText();
    EXPECT_EQ(m_prot.GetBusState().m_bLinksOff, 1);
    EXPECT_EQ(m_prot.GetBusState().m_bPortA, 1);
}

// Lines the unit prints of its own accord between a request and its answer answer no request: a
// refused request is reported refused, the next one taken, and nothing waits for ever.
TEST_F(ZntrPty, LinesOfTheUnitsOwnAnswerNoRequest)
{
    LinkUp();
    m_sim.ScriptAnswer("[1] maintenance 3 1", {"BUS MODULE 12 SEARCHING", "I/O INFORMATION", "ERROR"});
    const int nFirst = m_zntr.Owed().Mark(eWrtnHolderRun, 3);
    const int nSecond = m_zntr.Owed().Mark(eWrtnHolderRun, 4);
    ASSERT_TRUE(Run([&] {
        return m_zntr.GetMaintResult(nFirst, 3) != CZntrMngr::eReqPending &&
               m_zntr.GetMaintResult(nSecond, 4) != CZntrMngr::eReqPending && Idle();
    })) << m_sim.TranscriptText();
    EXPECT_EQ(m_zntr.GetMaintResult(nFirst, 3), CZntrMngr::eReqFailed);
    EXPECT_EQ(m_zntr.GetMaintResult(nSecond, 4), CZntrMngr::eReqOk);
    EXPECT_EQ(m_sim.Maintenance(4), 1);
    EXPECT_EQ(m_sim.Received(), (std::vector<std::string>{"ping", "[1] maintenance 3 1", "[2] maintenance 4 1"}));
}

// The unit answers a line late, after it went out again: both answers belong to that line, and the
// requests behind it get their own.
TEST_F(ZntrPty, LateAnswerAfterAResendShiftsNoLaterAnswer)
{
    LinkUp();
    m_sim.HoldAnswers(true);
    const int nFirst = m_zntr.Owed().Mark(eWrtnHolderRun, 3);
    ASSERT_TRUE(Run([&] { return m_sim.Received().size() == 2; }));
    m_clock.Advance(CProt_DP::ANSWER_SECONDS + 1);
    ASSERT_TRUE(Run([&] { return m_sim.Received().size() == 3; })) << "the line goes again after its deadline";
    m_sim.ScriptAnswer("[2] maintenance 4 1", {"ERROR"});
    const int nSecond = m_zntr.Owed().Mark(eWrtnHolderRun, 4);
    const int nThird = m_zntr.Owed().Mark(eWrtnHolderRun, 5);
    m_sim.HoldAnswers(false);
    m_sim.ReleaseHeld(); // "OK" twice
    ASSERT_TRUE(Run([&] {
        return m_zntr.GetMaintResult(nThird, 5) != CZntrMngr::eReqPending &&
               m_zntr.GetMaintResult(nSecond, 4) != CZntrMngr::eReqPending && Idle();
    })) << m_sim.TranscriptText();
    EXPECT_EQ(m_zntr.GetMaintResult(nFirst, 3), CZntrMngr::eReqOk);
    EXPECT_EQ(m_zntr.GetMaintResult(nSecond, 4), CZntrMngr::eReqFailed);
    EXPECT_EQ(m_zntr.GetMaintResult(nThird, 5), CZntrMngr::eReqOk);
    EXPECT_EQ(m_sim.Received(), (std::vector<std::string>{"ping", "[1] maintenance 3 1", "[1] maintenance 3 1",
                                                          "[2] maintenance 4 1", "[3] maintenance 5 1"}));
    EXPECT_EQ(m_prot.GetLinkUp(), 1);
}

// Module words under the number of a maintenance request answer nothing: no module takes them,
// and the request waits for its own answer.
TEST_F(ZntrPty, IoAnswerToAnotherKindOfRequestChangesNoModule)
{
    LinkUp();
    m_sim.ScriptAnswer("[1] maintenance 7 1", {NTest::CSimZntr::IoAnswer(0xFF, 0xFF, 1)});
    const int nSet = m_zntr.Owed().Mark(eWrtnHolderRun, 7);
    ASSERT_TRUE(Run([&] { return m_prot.GetLastLine().Find("I:") == 0; })) << m_sim.TranscriptText();
    EXPECT_EQ(m_zntr.GetMaintResult(nSet, 7), CZntrMngr::eReqPending);
    // The line goes again after its deadline; the unit's own answer comes.
    m_clock.Advance(CProt_DP::ANSWER_SECONDS + 1);
    ASSERT_TRUE(Run([&] { return m_zntr.GetMaintResult(nSet, 7) != CZntrMngr::eReqPending && Idle(); }))
        << m_sim.TranscriptText();
    EXPECT_EQ(m_zntr.GetMaintResult(nSet, 7), CZntrMngr::eReqOk);
    const CZntrMngr::CMldrSlot& slot = *m_zntr.GetMldr(7);
    EXPECT_EQ(slot.m_nInputs, 0u);
    EXPECT_EQ(slot.m_nOutputs, 0u);
    EXPECT_EQ(slot.m_bAnswered, 0);
}

// A stray "OK" while the firmware version is asked: the version and its features stay, and the
// real answer is taken.
TEST_F(ZntrPty, StrayOkWhileTheVersionIsAskedKeepsTheVersion)
{
    LinkUp();
    m_sim.SetVersion("5.0.32");
    ASSERT_TRUE(m_zntr.AskFwVersion());
    ASSERT_TRUE(Run([&] { return m_zntr.GetFwVersion() == 50032 && Idle(); })) << m_sim.TranscriptText();
    ASSERT_EQ(m_zntr.GetFwBacnetList(), 1);

    m_sim.SetVersion("5.0.39");
    m_sim.ScriptAnswer("version", {"OK", "5.0.39"});
    ASSERT_TRUE(m_zntr.AskFwVersion());
    ASSERT_TRUE(Run([&] { return m_zntr.GetFwVersion() == 50039 && Idle(); })) << m_sim.TranscriptText();
    EXPECT_EQ(m_zntr.GetFwVersionText(), "5.0.39");
    EXPECT_EQ(m_zntr.GetFwBacnetList(), 1);
    EXPECT_EQ(m_zntr.GetFwUpblock(), 1);
    EXPECT_EQ(m_sim.Received(), (std::vector<std::string>{"ping", "version", "version"}));
}

// Power-supply lines mark the module at their bus position, and only a position on the bus.
TEST_F(ZntrPty, PowerSupplyLinesMarkOnlyAModuleOnTheBus)
{
    LinkUp();
    m_zntr.SetMldrCount(999);
    struct
    {
        const char* pszLine;
        int nBus; // the module marked, 0: none
    } const cases[] = {
        {"POWER SUPPLY 1012 SN 0001012 BROKEN", 0},
        {"POWER SUPPLY 2012 SN 0002012 BROKEN", 0},
        {"VERSORGUNGSSPANNUNG 012 SN 0000112 AUSGEFALLEN", 12},
        {"POWER SUPPLY  13 SN 0000113 BROKEN", 13},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszLine);
        std::vector<BYTE> before;
        for (int nBus = 1; nBus <= CZntrMngr::MLDR_SLOTS; ++nBus)
            before.push_back(m_zntr.GetMldr(nBus)->m_bSupplyFail);
        m_sim.SendLine(c.pszLine);
        ASSERT_TRUE(Run([&] { return m_prot.GetLastLine() == c.pszLine && m_prot.GetRecvPending() == 0; }));
        for (int nBus = 1; nBus <= CZntrMngr::MLDR_SLOTS; ++nBus)
        {
            const BYTE bNow = m_zntr.GetMldr(nBus)->m_bSupplyFail;
            EXPECT_EQ(bNow, nBus == c.nBus ? 1 : before[static_cast<std::size_t>(nBus - 1)]) << nBus;
        }
    }
}

// "update" acknowledged with "OK" and its module words coming later: the next request goes out at
// once, the words go to the update's module, and the next request keeps its own answer.
TEST_F(ZntrPty, UpdateAcknowledgedBeforeItsWordsShiftsNothing)
{
    LinkUp();
    m_sim.ScriptAnswer("[1] update 2", {"OK"});
    // The update's words come while the next request waits, then that request's answer.
    m_sim.ScriptAnswer("[2] maintenance 4 1", {NTest::CSimZntr::IoAnswer(0x7, 0x3, 1), "ERROR"});
    m_zntr.SendUpdate(2, false);
    const int nSet = m_zntr.Owed().Mark(eWrtnHolderRun, 4);
    ASSERT_TRUE(Run([&] { return m_zntr.GetMaintResult(nSet, 4) != CZntrMngr::eReqPending && Idle(); }))
        << m_sim.TranscriptText();
    EXPECT_EQ(m_zntr.GetMaintResult(nSet, 4), CZntrMngr::eReqFailed);
    EXPECT_EQ(m_zntr.GetMldr(2)->m_nInputs, 0x7u);
    EXPECT_EQ(m_zntr.GetMldr(2)->m_nOutputs, 0x3u);
    EXPECT_EQ(m_sim.Received(), (std::vector<std::string>{"ping", "[1] update 2", "[2] maintenance 4 1"}));
}

// "external" answered in words: the lines the unit prints of its own accord before that answer
// leave the line waiting, the answer itself completes it at once, and the next line gets its own.
TEST_F(ZntrPty, ExternalAnsweredInWordsWaitsOnlyForItsOwnAnswer)
{
    LinkUp();
    m_sim.ScriptAnswer("external 1 0", {});
    m_zntr.Owed().CloseExternal(1);
    m_sim.ScriptAnswer("[1] maintenance 3 1", {"ERROR"});
    const int nSet = m_zntr.Owed().Mark(eWrtnHolderRun, 3);
    ASSERT_TRUE(Run([&] { return m_sim.Received().size() == 2; }));
    for (const std::string& line :
         {std::string("BUS MODULE 12 SEARCHING"), std::string("I/O INFORMATION"),
          NTest::CSimZntr::ChangeLine(103, 'E', 3, 1, 1), std::string("POWER SUPPLY  3 SN 0000103 REPAIRED")})
    {
        m_sim.SendLine(line);
        ASSERT_TRUE(Run([&] { return m_prot.GetLastLine() == line.c_str() && m_prot.GetRecvPending() == 0; }));
        EXPECT_EQ(m_prot.GetMode(), CProt_DP::MODE_WAIT) << line << " completed the line";
    }
    EXPECT_EQ(m_sim.Received(), (std::vector<std::string>{"ping", "external 1 0"}));
    m_sim.SendLine("external access enabled");
    ASSERT_TRUE(Run([&] { return m_zntr.GetMaintResult(nSet, 3) != CZntrMngr::eReqPending && Idle(); }))
        << m_sim.TranscriptText();
    EXPECT_EQ(m_zntr.GetMaintResult(nSet, 3), CZntrMngr::eReqFailed);
    EXPECT_EQ(m_zntr.GetAnswerBits() & 8, 8) << "the external-access state taken";
    EXPECT_EQ(m_sim.Received(), (std::vector<std::string>{"ping", "external 1 0", "[1] maintenance 3 1"}));
    EXPECT_EQ(m_prot.GetLinkUp(), 1);
}
