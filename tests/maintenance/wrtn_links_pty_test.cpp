// What a maintenance group's links switch during a run goes back when the run ends, however it
// ends: by itself, "Sto&p", the window's close box, the cable pulled for 12 s or 70 s or for good,
// the unit restarting. The group "Keller" of two dampers has a preparation that switches the fan
// on and closes the damper K02 (open before the run) for the other damper's test, and an ordinary
// link that switches a message on. The program's manager and protocol engine on a
// pseudo-terminal, the simulated unit with its motorised dampers on the fake clock; judged by the
// outputs the unit holds after the run and what the user was told.
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "tests/maintenance/wrtn_pty_rig.h"
#include "tests/maintenance/wrtn_run_fixture.h"
#include "tests/support/zntr/sim_zntr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using NTest::SwitchedWithoutLogin;

enum class EEnd
{
    eItself,   // the run to its end
    eStop,     // "Sto&p" while the first damper runs
    eClose,    // the run window's close box then
    ePull12,   // the cable pulled for 12 s then
    ePull70,   // ... for 70 s
    eForGood,  // ... for good, and "Sto&p"; plugged in again long after the run ended
    eRestart,  // the unit starts again then
    eRestart2, // ... and again on the first tick of "Sto&p" 5 s later
};

struct CEndCase
{
    const char* name;
    EEnd end;
};

void PrintTo(const CEndCase& c, std::ostream* os)
{
    *os << c.name;
}

class WrtnLinksPty : public NTest::CWrtnPtyTest, public ::testing::WithParamInterface<CEndCase>
{
  protected:
    void SetUp() override
    {
        CWrtnPtyTest::SetUp();
        AddModule("0000040", 40, "Kabo");
        AddIo("Freigabe", "E", 1, "0000040");
        AddIo("Luefter", "A", 1, "0000040");
        AddIo("Meldung", "A", 2, "0000040");
        m_sim.SetModule(40, 40, "KABO", 0x1, 0x0);
        std::vector<LONG> dampers;
        for (int nBus : {1, 2})
        {
            DamperModule(nBus, "Tirl");
            m_sim.SetModule(nBus, nBus, "TIRL");
            dampers.push_back(Damper(nBus == 1 ? "K01" : "K02", nBus, 2));
        }
        // K01 closed, K02 open: its output on, at rest at its open end.
        m_sim.SetModuleIo(2, 0, 0x2);
        for (int nBus : {1, 2})
            m_sim.SetDamper(nBus, {2, 1, 2, 2, 8});
        m_nGroup = Group("Keller", dampers);
        Link(m_nGroup, eWgvKindPrep, "Vorbereitung", "Luefter", "1");
        Link(m_nGroup, eWgvKindPrep, "K02 zu", "K02", "0");
        Link(m_nGroup, eWgvKindLink, "Melden", "Meldung", "1");
        m_sim.SetVersion("5.0.40"); // marks the modules under test
        Connect();
        SuperviseLink();
        // The plant's words read, as the run window's state query reads them before a start.
        for (int nBus : {1, 2, 40})
            m_pZntr->ReadIo(nBus, false);
        ASSERT_TRUE(Answered()) << m_sim.TranscriptText();
        ASSERT_EQ(GetZntrWrtn().GetSlotOutputs(2), 0x2u);
        m_run = Run({m_nGroup}, 2, 40, 20);
    }

    int PosState(int i) const
    {
        return m_mngr.GetRunCard().m_arrPos.at(static_cast<std::size_t>(i)).m_nState;
    }
    // The plant as it was before the run: the fan and the message off, K01 closed, K02 open, no
    // module marked, the program in its ordinary role.
    bool PlantAsBefore() const
    {
        return m_sim.Outputs(40) == 0 && m_sim.Outputs(1) == 0 && m_sim.Outputs(2) == 0x2 &&
               m_sim.Maintenance(1) == 0 && m_sim.Maintenance(2) == 0 && m_sim.LoginRole() == "supervisor";
    }
    void PullFor(int nSeconds)
    {
        m_sim.SetPulled(true);
        RunUntil([] { return false; }, nSeconds);
        m_sim.SetPulled(false);
    }

    int m_nGroup = 0;
    CWrtnCard m_run;
};

INSTANTIATE_TEST_SUITE_P(Ends, WrtnLinksPty,
                         ::testing::Values(CEndCase{"ByItself", EEnd::eItself}, CEndCase{"Stop", EEnd::eStop},
                                           CEndCase{"CloseBox", EEnd::eClose}, CEndCase{"Pulled12s", EEnd::ePull12},
                                           CEndCase{"Pulled70s", EEnd::ePull70},
                                           CEndCase{"PulledForGood", EEnd::eForGood},
                                           CEndCase{"Restart", EEnd::eRestart},
                                           CEndCase{"RestartTwice", EEnd::eRestart2}),
                         [](const ::testing::TestParamInfo<CEndCase>& info) { return std::string(info.param.name); });

TEST_P(WrtnLinksPty, EveryOutputGoesBackOrIsNamed)
{
    const EEnd end = GetParam().end;
    ASSERT_TRUE(m_mngr.Start(m_run));
    // K01 under test: its preparation has switched the fan on and closed K02, the ordinary link
    // the message on.
    ASSERT_LT(RunUntil(
                  [&] {
                      return PosState(0) == ePosLz1First && m_sim.Outputs(40) == 0x3 && m_sim.Outputs(2) == 0 &&
                             m_sim.Inputs(2) == 0x1;
                  },
                  200),
              200)
        << m_sim.TranscriptText();
    switch (end)
    {
    case EEnd::eStop:
        m_mngr.RequestAbort();
        m_mngr.ClearMarkings();
        break;
    case EEnd::eClose:
        m_mngr.Close();
        for (int i = 0; i < 100 && m_mngr.GetRunState() != eWrtnIdle; ++i)
            TickMs(CWrtnMngr::CLOSE_WAIT_MS / 30);
        break;
    case EEnd::ePull12:
        PullFor(12);
        break;
    case EEnd::ePull70:
        PullFor(70);
        break;
    case EEnd::eForGood:
        m_sim.SetPulled(true);
        RunUntil([] { return false; }, 3);
        m_mngr.RequestAbort();
        break;
    case EEnd::eRestart:
        m_sim.SendRestart();
        break;
    case EEnd::eRestart2:
        m_sim.SendRestart();
        RunUntil([] { return false; }, 5);
        m_mngr.RequestAbort();
        Tick();
        m_sim.SendRestart();
        break;
    case EEnd::eItself:
        break;
    }
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 400), 400) << m_sim.TranscriptText();

    if (end == EEnd::eForGood)
    {
        // Nothing could go back: the user is told what may still be switched, by name.
        const std::string text = m_mngr.GetNotPutBack().Str();
        for (const char* pszPart :
             {"Luefter (Bus-Nr. 040, Ausgang 1 soll aus sein)", "Meldung (Bus-Nr. 040, Ausgang 2 soll aus sein)",
              "K02 (Bus-Nr. 002, Ausgang 2 soll an sein)"})
            EXPECT_NE(text.find(pszPart), std::string::npos) << pszPart << "\n" << text;
        const std::vector<std::string> told = Messages();
        EXPECT_NE(std::find(told.begin(), told.end(), text), told.end()) << "told the user";
        EXPECT_EQ(m_sim.Outputs(40), 0x3u) << "the unit never heard of it";
        // The owner goes on: plugged in again, it puts them back.
        m_sim.SetPulled(false);
    }
    // The program's timer a while after the run (the link back up, the owner paying).
    Program(40);
    EXPECT_TRUE(PlantAsBefore()) << "outputs 40: " << m_sim.Outputs(40) << ", 1: " << m_sim.Outputs(1)
                                 << ", 2: " << m_sim.Outputs(2) << "\n"
                                 << m_sim.TranscriptText();
    EXPECT_FALSE(GetZntrWrtn().Owed().IsOwed(0)) << GetZntrWrtn().Owed().Describe(0).Str();
    EXPECT_EQ(SwitchedWithoutLogin(m_sim.Transcript()), std::vector<std::string>{}) << m_sim.TranscriptText();
    // A run told to have put everything back did: whatever it named was not back at its end.
    if (m_mngr.GetNotPutBack().IsEmpty())
    {
        for (const std::string& text : Messages())
            EXPECT_EQ(text.find("zurückgestellt"), std::string::npos) << text;
    }

    // Each damper tested from where it stood before the run: K02 open, although K01's preparation
    // had closed it.
    const std::map<std::string, int> before = {{"K01", 0}, {"K02", 1}};
    bool bK02Tested = false;
    for (const NTest::CNtfLog::CNtf& n : m_log.m_ntfs)
    {
        if (n.nIndex < 0 || n.pos.m_nAnfangswert < 0)
            continue;
        const std::string name = n.pos.m_strKlappe.Str();
        EXPECT_EQ(n.pos.m_nAnfangswert, before.at(name)) << name << " code " << n.nCode;
        bK02Tested = bK02Tested || (name == "K02" && n.nCode == eWrtnNtfOutputSet);
    }
    if (end == EEnd::eItself)
    {
        // The preparation holds K02 closed for every test of its group, its own too: it cannot
        // move and is not judged "in Ordnung".
        ASSERT_TRUE(bK02Tested);
        const CWrtnCard::CPos& k02 = m_mngr.GetRunCard().m_arrPos.at(1);
        EXPECT_EQ(k02.m_strKlappe, CString("K02"));
        EXPECT_NE(k02.m_nStatus, eWrtnStatusOk) << CWrtnCard::GetStatusText(k02.m_nStatus).Str();
        EXPECT_EQ(m_mngr.GetRunCard().m_arrPos.at(0).m_nStatus, eWrtnStatusOk);
    }
}

} // namespace
