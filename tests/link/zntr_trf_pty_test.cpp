// Transfers, connection information, data synchronisation and link supervision end to end: the
// real serial port over a pseudo-terminal with the simulated central unit on the other side,
// stepped as the main view's timers step them, on a fake clock that runs fast.
#include "platform/serial/serialport.h"
#include "tests/link/link_stack_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/zntr/sim_zntr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

using ::testing::HasSubstr;

namespace
{
// Fixture for the pseudo-terminal tests: one simulated unit on COM1 faces the real serial port,
// and the fake link program is registered in SetUp and unregistered in TearDown before the base
// fixture tears down.
class TrfPty : public NTest::LinkStackTest
{
  protected:
    void SetUp() override
    {
        // Plug comes before Wire, so the port is wired while a simulated unit is in place.
        Plug();
        Wire(m_port);
        SetZntrVrknPrg(&m_prg);
    }
    // A unit on COM1, with three modules on its bus.
    void Plug()
    {
        // The old unit is dropped before the new one for COM1 is built, so two never exist at
        // once; the tests call Plug again after Unplug to put the adapter back.
        m_sim.reset();
        m_sim = std::make_unique<NTest::CSimZntr>(1);
        ASSERT_TRUE(m_sim->IsOk());
        // Bus addresses 1 to 3 get module numbers 101 to 103; only the first two are given the two
        // extra values.
        m_sim->SetModule(1, 101, "KABO", 0x3, 0x1);
        m_sim->SetModule(2, 102, "TIRL", 0x5, 0x2);
        m_sim->SetModule(3, 103, "RUSK");
    }
    // Runs the event loop, and the main view's timers on the fake clock (50 ms a turn): the
    // engine's pump and the transfer step every 200 ms, the supervision every second.
    bool Run(const std::function<bool()>& cond, int nFakeSeconds = 120)
    {
        // Each turn advances the fake clock by 50 ms, so nFakeSeconds allows nFakeSeconds*20
        // turns; the default 120 gives 2400 turns.
        int nTurns = 0;
        return NTest::PumpUntil(
            [&] {
                // The condition is checked before the clock moves, so a condition that already
                // holds returns true without any step.
                if (cond())
                    return true;
                if (++nTurns > nFakeSeconds * 20)
                    return false;
                m_clock.AdvanceMs(50);
                // Every 4th turn (200 ms) pumps the engine and steps the transfer; every 20th turn
                // (1 s) runs the supervision.
                if (nTurns % 4 == 0)
                {
                    m_prot.Pump();
                    m_zntr.OnTimer();
                }
                if (nTurns % 20 == 0)
                    m_sup.SuperviseLink();
                return false;
            },
            120000);
    }
    void LinkUp()
    {
        // The link counts as usable only when the supervisor reports it up and the firmware
        // version has been read.
        ASSERT_TRUE(Run([&] { return m_sup.m_nLinkState == CLinkSupervisor::eLinkUp && m_zntr.GetFwVersion() != 0; }))
            << m_sim->TranscriptText();
    }
    void PutTable(unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
            m_zntr.GetTransferBuf()[i] = static_cast<BYTE>(i * 13 + 1);
    }
    std::string TableWithCrc(unsigned n) const
    {
        // The expected block is the n table bytes followed by their CRC16, low byte first. For
        // 3000 bytes that is 3002 bytes, the count the transcript shows for a refused block.
        std::string s(m_zntr.GetTransferBuf().begin(), m_zntr.GetTransferBuf().begin() + n);
        const std::uint16_t crc = NTest::CSimZntr::Crc16(s);
        return s + static_cast<char>(crc & 0xFF) + static_cast<char>(crc >> 8);
    }
    bool Received(const std::string& line) const
    {
        // This needs an exact, whole-line match; a line that only contains the text does not
        // count.
        const std::vector<std::string> r = m_sim->Received();
        return std::find(r.begin(), r.end(), line) != r.end();
    }

    void TearDown() override
    {
        SetZntrVrknPrg(nullptr);
        LinkStackTest::TearDown();
    }

    std::unique_ptr<NTest::CSimZntr> m_sim;
    NPlat::CSerialPort m_port;
    NTest::CFakeVrknPrg m_prg;
};
} // namespace

TEST_F(TrfPty, UploadAcceptedThenACorruptedOneRefused)
{
    LinkUp();
    PutTable(3000);
    m_zntr.SetPendIoIds(3000);
    ASSERT_TRUE(Run([&] { return m_zntr.GetTrfState() == ZNTR_MNGR_STATE_IOIDS_END; })) << m_sim->TranscriptText();
    EXPECT_EQ(m_zntr.GetTrfResult(), CZntrMngr::eTrfAcked);
    ASSERT_FALSE(m_sim->Blocks().empty());
    EXPECT_EQ(m_sim->Blocks().back(), TableWithCrc(3000));
    EXPECT_EQ(m_sim->BlockKinds().back(), "iolist1");
    ASSERT_TRUE(Run([&] { return m_zntr.GetTrfState() == ZNTR_MNGR_STATE_IDLE; }));

    // The IDOK answer is queued before the upload that fails, so the error box it raises is
    // answered.
    m_boxes.Answer({IDOK});
    m_sim->CorruptNextBlock();
    m_zntr.SetPendIoIds(3000);
    ASSERT_TRUE(Run([&] { return m_zntr.GetTrfState() == ZNTR_MNGR_STATE_IOIDS_END; })) << m_sim->TranscriptText();
    EXPECT_EQ(m_zntr.GetTrfResult(), CZntrMngr::eTrfRefused);
    ASSERT_EQ(m_boxes.Count(), 1);
    EXPECT_EQ(m_boxes.Last().text, CString("Es ist ein Fehler bei der Übertragung der E/A-Kennungen aufgetreten !"));
    // The transcript shows the block arrived whole, 3000 bytes plus the 2-byte CRC, and the unit
    // refused it for its checksum.
    EXPECT_THAT(m_sim->TranscriptText(), HasSubstr("# 3002 bytes CRC ERR"));
}

TEST_F(TrfPty, UnpluggedMidUploadIsReportedAndTheLinkRecovers)
{
    LinkUp();
    PutTable(20000);
    m_zntr.SetPendDisplay(20000);
    // Waiting past 10 percent of a 20000-byte table ensures the cable comes out while the block is
    // still going over the line.
    ASSERT_TRUE(Run([&] { return m_zntr.GetTrfState() == ZNTR_MNGR_STATE_DISPQ_3 && m_prot.GetUploadPercent() > 10; }));
    m_boxes.Answer({IDOK});
    m_sim->Unplug();
    ASSERT_TRUE(Run([&] { return m_boxes.Count() == 1; }));
    EXPECT_EQ(m_zntr.GetTrfResult(), CZntrMngr::eTrfRefused);
    EXPECT_THAT(m_boxes.Last().text.Str(), HasSubstr("Die Verbindung zur Zentrale ist unterbrochen."));
    // Losing the link is told twice: once in the transfer's box and once in the status of the
    // document.
    ASSERT_TRUE(Run([&] { return m_sup.m_nLinkState == CLinkSupervisor::eLinkDown; }));
    EXPECT_THAT(m_doc.m_status, ::testing::Contains("Die Verbindung über COM1 ist unterbrochen !"));

    // The adapter is plugged in again.
    Plug();
    ASSERT_TRUE(Run([&] { return m_sup.m_nLinkState == CLinkSupervisor::eLinkUp; })) << m_sim->TranscriptText();
    EXPECT_TRUE(Received("ping"));
    EXPECT_EQ(m_zntr.GetConnected(), 1);
    ASSERT_TRUE(Run([&] { return m_zntr.GetTrfState() == ZNTR_MNGR_STATE_IDLE; }));
    // The failed display table stays dropped once the link is back; it must be started again by
    // hand.
    EXPECT_EQ(m_zntr.GetPendDisplay(), 0u) << "the failed table does not start again by itself";
    EXPECT_EQ(m_boxes.Count(), 1);

    // Every kind of transfer works again: a table, the link program, the monitoring poll.
    PutTable(3000);
    m_zntr.SetPendIoIds(3000);
    ASSERT_TRUE(Run([&] { return m_zntr.GetTrfState() == ZNTR_MNGR_STATE_IOIDS_END; })) << m_sim->TranscriptText();
    EXPECT_EQ(m_zntr.GetTrfResult(), CZntrMngr::eTrfAcked);
    EXPECT_EQ(m_sim->Blocks().back(), TableWithCrc(3000));
    ASSERT_TRUE(Run([&] { return m_zntr.IsTrfAtRest(); }));
    // Two instructions are enough here; the check is only that the program route works again after
    // the reconnect.
    m_prg.m_prg = {{1, 0x0203}, {4, 0x0506}};
    ASSERT_EQ(m_zntr.SendVrkn(), -1);
    ASSERT_TRUE(Run([&] { return m_zntr.IsTrfAtRest() && m_zntr.GetTrfResult() != CZntrMngr::eTrfRequested; }))
        << m_sim->TranscriptText();
    EXPECT_EQ(m_zntr.GetTrfResult(), CZntrMngr::eTrfAcked);
    EXPECT_EQ(m_sim->BlockKinds().back(), "prg");
    m_zntr.StartWchn();
    // Only the second StartWchn call is checked; it must return 0.
    ASSERT_EQ(m_zntr.StartWchn(), 0);
    m_zntr.SetPhase(1);
    // A line matches only when it is strictly longer than pszEnd and ends with it.
    const auto polled = [&](const char* pszEnd) {
        const std::vector<std::string> r = m_sim->Received();
        return std::any_of(r.begin(), r.end(), [&](const std::string& l) {
            return l.size() > std::strlen(pszEnd) &&
                   l.compare(l.size() - std::strlen(pszEnd), std::string::npos, pszEnd) == 0;
        });
    };
    ASSERT_TRUE(Run([&] { return polled("] io 3"); })) << m_sim->TranscriptText();
    EXPECT_EQ(m_boxes.Count(), 1);
}

TEST_F(TrfPty, ConnectionInformationSynchronisationAndPresence)
{
    m_sim->SetVersion("5.0.32");
    m_sim->SetSerial("0004711");
    m_sim->SetProjectName("ANLAGE.MDB");
    m_prop.m_opt.m_bSynch = TRUE;
    m_data.m_nCount = 3;
    LinkUp();
    // The serial number arrives after the link is up, so the test waits for it before reading the
    // rest of the connection information.
    ASSERT_TRUE(Run([&] { return !m_zntr.GetUnitSerial().IsEmpty(); })) << m_sim->TranscriptText();
    EXPECT_EQ(m_zntr.GetFwVersionText(), "5.0.32");
    EXPECT_EQ(m_zntr.GetUnitSerial(), "0004711");
    EXPECT_EQ(m_zntr.GetWhoami(), "supervisor");
    EXPECT_EQ(m_zntr.GetSignature(), "0101241200");
    EXPECT_EQ(m_zntr.GetFwBacnetList(), 1);

    // The unit starts again: the project's last I/O states and parameters go to it.
    m_zntr.GetMldr(2)->m_nInputs = 0x77;
    // The restart starts a data synchronisation. The first wait sees it begin and the second sees
    // it end, so the checks below see its finished state.
    m_sim->SendRestart();
    ASSERT_TRUE(Run([&] { return m_zntr.GetSyncState() != 0; }));
    ASSERT_TRUE(Run([&] { return m_zntr.GetSyncState() == 0; })) << m_sim->TranscriptText();
    EXPECT_EQ(m_zntr.GetSyncIoStep(), 10);
    EXPECT_EQ(m_zntr.GetNamesEqual(), 1) << "the unit holds the open project";
    EXPECT_TRUE(Received("parameter project ANLAGE.MDB"));
    EXPECT_TRUE(Received("synch stop"));
    ASSERT_FALSE(m_sim->BlockKinds().empty());
    EXPECT_EQ(m_sim->BlockKinds().back(), "iodata");
    // Module 2's inputs start at byte 8, because each module takes 8 bytes in the iodata block,
    // inputs first and low byte first. 0x77 set above must therefore appear there.
    EXPECT_EQ(static_cast<unsigned char>(m_sim->Blocks().back()[8]), 0x77u);

    // The unit falls silent and comes back: the supervision notices both.
    m_sim->SetSilent(true);
    // While the unit is silent, the supervision must take the link down and the connected flag
    // must fall to 0.
    ASSERT_TRUE(Run([&] { return m_sup.m_nLinkState == CLinkSupervisor::eLinkDown; }));
    EXPECT_EQ(m_zntr.GetConnected(), 0);
    m_sim->SetSilent(false);
    ASSERT_TRUE(Run([&] { return m_sup.m_nLinkState == CLinkSupervisor::eLinkUp; }));
}

// A transfer on its way is not cut by the start of another: the protocol tables and the
// download of the I/O states are refused with a box until it has ended, then they go.
TEST_F(TrfPty, TransferOnItsWayIsNotCutByAnother)
{
    LinkUp();
    m_data.m_vdw = {0, 1, 2};
    m_data.m_regNr = {1, 2, 3};
    struct
    {
        const char* name;
        std::function<void()> start;
        // The state is used here only to pick which second sentence the refusal box must carry.
        int nFirstState; // where it goes once the first transfer has ended
    } const starters[] = {
        {"3964R data words", [&] { EXPECT_EQ(m_zntr.SendVdwTable(), 1); }, ZNTR_MNGR_STATE_VDW_TABLE_START},
        {"MODBUS registers", [&] { EXPECT_EQ(m_zntr.SendRegNrTable(), 1); }, ZNTR_MNGR_STATE_MODBUS_RN_START},
        {"I/O states", [&] { m_zntr.StartIoDownload(); }, ZNTR_MNGR_STATE_IODOWN_START},
    };
    for (const auto& c : starters)
    {
        SCOPED_TRACE(c.name);
        PutTable(20000);
        m_zntr.SetPendDisplay(20000);
        ASSERT_TRUE(Run([&] { return m_zntr.GetTrfState() == ZNTR_MNGR_STATE_DISPQ_3; }));
        // The count is taken before the start, so exactly one new box must follow the refused
        // start, while the display transfer stays in DISPQ_3.
        const int nBoxes = m_boxes.Count();
        m_boxes.Answer({IDOK});
        c.start();
        ASSERT_EQ(m_boxes.Count(), nBoxes + 1);
        EXPECT_EQ(m_boxes.Last().text, CString("Es läuft noch eine Übertragung zur Zentrale.\n\n") +
                                           (c.nFirstState == ZNTR_MNGR_STATE_IODOWN_START
                                                ? "Bitte lesen Sie die E/A Zustände, wenn sie beendet ist."
                                                : "Bitte senden Sie die Zuordnungstabelle, wenn sie beendet ist."));
        EXPECT_EQ(m_zntr.GetTrfState(), ZNTR_MNGR_STATE_DISPQ_3);
        // The display table arrives whole.
        ASSERT_TRUE(Run([&] { return m_zntr.GetTrfState() == ZNTR_MNGR_STATE_DISPQ_END; })) << m_sim->TranscriptText();
        EXPECT_EQ(m_zntr.GetTrfResult(), CZntrMngr::eTrfAcked);
        EXPECT_EQ(m_sim->Blocks().back(), TableWithCrc(20000));
        ASSERT_TRUE(Run([&] { return m_zntr.IsTrfAtRest(); }));
    }
    // At rest each one starts.
    ASSERT_EQ(m_zntr.SendVdwTable(), 0);
    EXPECT_EQ(m_zntr.GetTrfState(), ZNTR_MNGR_STATE_VDW_TABLE_START);
    ASSERT_TRUE(Run([&] { return m_zntr.GetTrfState() == ZNTR_MNGR_STATE_IDLE; })) << m_sim->TranscriptText();
    EXPECT_EQ(m_sim->BlockKinds().back(), "vdw");
    EXPECT_EQ(m_zntr.GetVdwResult(), CZntrMngr::eTrfEnded);
}

// The 512-byte route ends with the unit's verdict on its closing line.
TEST_F(TrfPty, ClosingLineOfTheBlockRouteIsJudgedByTheUnitsAnswer)
{
    m_sim->SetVersion("5.0.39");
    LinkUp();
    // Firmware 5.0.39 reports the upblock route, so the tables go in 512-byte blocks.
    ASSERT_EQ(m_zntr.GetFwUpblock(), 1);
    struct
    {
        // 1000 table bytes plus 2 CRC bytes give the 1002 in the announcement.
        std::vector<std::string> answer; // to "upblock iolist1 1002"
        int nResult;
    } const cases[] = {
        {{"CRC OK"}, CZntrMngr::eTrfAcked},    {{"OK"}, CZntrMngr::eTrfAcked},
        {{"CRC ERR"}, CZntrMngr::eTrfRefused}, {{"OK", "CRC ERR"}, CZntrMngr::eTrfRefused},
        {{"ERROR"}, CZntrMngr::eTrfRefused},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer.back());
        m_sim->ScriptAnswer("upblock iolist1", c.answer);
        const int nBoxes = m_boxes.Count();
        m_boxes.Answer({IDOK});
        PutTable(1000);
        m_zntr.SetPendIoIds(1000);
        ASSERT_TRUE(Run([&] { return m_zntr.GetTrfState() == ZNTR_MNGR_STATE_IOIDS_END; })) << m_sim->TranscriptText();
        EXPECT_EQ(m_zntr.GetTrfResult(), c.nResult);
        EXPECT_TRUE(Received("upblock iolist1 1002"));
        // A box is raised only for a refusal; an accepted block adds none.
        EXPECT_EQ(m_boxes.Count(), nBoxes + (c.nResult == CZntrMngr::eTrfRefused ? 1 : 0));
        ASSERT_TRUE(Run([&] { return m_zntr.IsTrfAtRest(); }));
    }
}
