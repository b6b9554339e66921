// Sending the links from the link editor to the simulated central unit on a pseudo-terminal:
// the program the unit receives with its CRC, the reminder to send cleared only by the unit's
// acknowledgement, monitoring switched off for the send and on again on every way out.
#include "framework/logfile.h"
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "link/zntr_trf_hooks.h"
#include "logic/ui/vrkn_dlg.h"
#include "logic/vk_prg.h"
#include "logic/vrkn_send.h"
#include "platform/base/clock.h"
#include "platform/serial/serialport.h"
#include "tests/logic/ui/vrkn_dlg_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/program_boxes.h"
#include "tests/support/zntr/sim_zntr.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

using NTest::ClickCell;
using NTest::TypeIntoCell;
using ::testing::HasSubstr;

// The main view's side of the central-unit manager: monitoring is the host's switch.
class CView : public IZntrView
{
  public:
    explicit CView(NTest::CRecDlgHost& host) : m_host(host)
    {
    }
    BOOL WritePropCard() override
    {
        return TRUE;
    }
    bool IsWchnOn() const override
    {
        return m_host.IsWchnOn();
    }
    void SwitchWchnOn() override
    {
        if (!m_host.IsWchnOn())
            m_host.SwitchWchn();
    }
    void AttachWchn() override
    {
    }
    void Repaint() override
    {
    }
    void SetSyncBox(int) override
    {
    }
    void RefreshWaitCursor() override
    {
    }

  private:
    NTest::CRecDlgHost& m_host;
};

class CHost : public IZntrHost
{
  public:
    void ShowStatusReport(const CString& s) override
    {
        m_reports.push_back(s.Str());
    }
    void TakeSlotState(int) override
    {
    }
    void UpdateMldr(int) override
    {
    }
    std::vector<std::string> m_reports;
};

class VrknDlgSend : public NTest::CVrknDlgFixture
{
  protected:
    void SetUp() override
    {
        CVrknDlgFixture::SetUp();
        ASSERT_TRUE(m_sim.IsOk());
        ASSERT_TRUE(m_logDir.isValid());
        for (CLogFileRow* log : {&g_logComm, &g_logUserInfo})
            log->SetDirectory(m_logDir.path().toStdString().c_str());
        ASSERT_EQ(m_port.Open(1), NPlat::EOpenResult::Ok);
        m_port.SetEventTarget(m_prot.GetSafeHwnd());
        m_prot.SetPort(&m_port);
        m_prot.SetProtocol(CProt_DP::PROT_PC);
        g_pProt = &m_prot;
        m_pZntr = std::make_unique<CZntrMngr>();
        g_pZntrMngr = m_pZntr.get();
        m_prot.SetZntr(m_pZntr.get());
        m_pZntr->SetHost(&m_zntrHost);
        m_pZntr->SetView(&m_view);
        SetZntrVrknPrg(&GetVrknZntrPrg());
        m_prot.Reset();
        ASSERT_TRUE(m_prot.SendCmd(0));
        ASSERT_TRUE(NTest::PumpUntil(
            [&] {
                m_prot.Pump();
                return m_prot.GetLinkUp() == 1 && m_prot.GetCmdIn() == m_prot.GetCmdOut();
            },
            30000))
            << m_sim.TranscriptText();
        m_pZntr->SetConnected(1);
        m_sim.ClearTranscript();

        CVrknMngr mngr;
        Store(mngr, Link("Zuluft", {{"Horn", false}, {"Klappe", true}}, "NOT Taster OR Brand", 0, 30));
        m_host.m_bWchn = true;
    }
    void TearDown() override
    {
        SetZntrVrknPrg(nullptr);
        m_prot.SetZntr(nullptr);
        m_pZntr.reset();
        g_pZntrMngr = nullptr;
        g_pProt = nullptr;
        for (CLogFileRow* log : {&g_logComm, &g_logUserInfo})
            log->SetDirectory("");
        CVrknDlgFixture::TearDown();
    }

    // The main view's timers while the dialog is open: the engine's pump, and every second turn
    // the transfer step, on a clock that runs 100 ms a turn.
    bool StepUntil(const std::function<bool()>& cond, int nTurns = 3000)
    {
        for (int i = 0; i < nTurns; ++i)
        {
            NTest::PumpFor(1);
            m_clock.AdvanceMs(100);
            m_prot.Pump();
            if (i % 2 == 0)
                m_pZntr->OnTimer();
            if (cond())
                return true;
        }
        return false;
    }
    static bool UploadDone()
    {
        return !GetVrknZntrLink().IsVrknUploadRunning();
    }

    // "Senden" with the question about links left out answered: that box the nBox-th of the
    // test, its text in *pText.
    void SendAnswering(CVrknDlg& dlg, int nAnswer, int nBox, std::string* pText = nullptr)
    {
        m_boxes.Answer({nAnswer});
        MenuCommand(dlg, CVrknDlg::ID_VRKN_SEND);
        ASSERT_EQ(m_boxes.Count(), nBox);
        if (pText)
            *pText = m_boxes.Last().text.Str();
    }
    // Two seconds of the timers, and the unit got nothing: it keeps its program.
    void NothingSent()
    {
        StepUntil([] { return false; }, 20);
        EXPECT_TRUE(m_sim.Blocks().empty()) << m_sim.TranscriptText();
        EXPECT_EQ(m_sim.Received(), std::vector<std::string>{}) << "the unit keeps its program";
    }
    // The upload runs to its end; the unit got the stored links' program as one block.
    void ProgramSent()
    {
        ASSERT_TRUE(StepUntil(UploadDone)) << m_sim.TranscriptText();
        ASSERT_EQ(m_sim.Blocks().size(), 1U) << m_sim.TranscriptText();
        EXPECT_EQ(m_sim.Blocks().back(), ExpectedBlock());
    }
    // "&Beenden", and "&Nein" to storing: the reminder stays for the next opening.
    void ExitKeepingTheReminder(CVrknDlg& dlg)
    {
        m_boxes.Answer({IDNO});
        MenuCommand(dlg, CVrknDlg::ID_VRKN_EXIT);
    }

    // The upload block of the stored links: three bytes per instruction, the CRC low byte first.
    static std::string ExpectedBlock()
    {
        const std::vector<BYTE> block = NVkPrg::MakeUploadBlock(CompiledProgram());
        return std::string(block.begin(), block.end());
    }

    NTest::CSimZntr m_sim{1};
    NPlat::CFakeClock m_clock;
    NPlat::CSerialPort m_port;
    CProt_DP m_prot;
    QTemporaryDir m_logDir;
    std::unique_ptr<CZntrMngr> m_pZntr;
    CHost m_zntrHost;
    CView m_view{m_host};
};

TEST_F(VrknDlgSend, TheUnitGetsTheProgramAndOnlyItsAcknowledgementClearsTheReminder)
{
    const std::string block = ExpectedBlock();
    CVrknDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget* w) {
        // A change stored: the reminder is set.
        TypeIntoCell(dlg.m_grCtlg, 1, CVrknDlg::COL_DELAY, "20", false);
        ClickCell(dlg.m_grCtlg, 1, CVrknDlg::COL_NAME);
        NTest::ClickButton(w, CVrknDlg::IDC_SAVE);
        ASSERT_TRUE(GetVrknZntrPrg().IsVrknChanged());
        const std::string sent = ExpectedBlock();

        MenuCommand(dlg, CVrknDlg::ID_VRKN_SEND);
        EXPECT_EQ(m_host.m_switches, (std::vector<bool>{false})) << "monitoring off for the send";
        EXPECT_TRUE(GetVrknZntrLink().IsVrknUploadRunning());
        EXPECT_TRUE(GetVrknZntrPrg().IsVrknChanged()) << "not yet acknowledged";
        ASSERT_TRUE(StepUntil(UploadDone)) << m_sim.TranscriptText();

        ASSERT_EQ(m_sim.Blocks().size(), 1U) << m_sim.TranscriptText();
        EXPECT_EQ(m_sim.BlockKinds().back(), "prg");
        EXPECT_EQ(m_sim.Blocks().back(), sent);
        EXPECT_NE(sent, block) << "the stored change went up";
        EXPECT_TRUE(NTest::CSimZntr::BlockCrcOk(sent));
        const std::string announce = "upload prg " + std::to_string(sent.size());
        EXPECT_NE(m_sim.TranscriptText().find("> " + announce), std::string::npos) << m_sim.TranscriptText();
        EXPECT_NE(m_sim.TranscriptText().find("CRC OK"), std::string::npos);
        EXPECT_FALSE(GetVrknZntrPrg().IsVrknChanged()) << "acknowledged";
        EXPECT_EQ(m_host.m_switches, (std::vector<bool>{false, true})) << "monitoring back after the upload";
        EXPECT_EQ(m_zntrHost.m_reports,
                  (std::vector<std::string>{"Die Verknüpfungen wurden an die Zentrale übertragen !"}));
        // Nothing to ask at closing now.
        NTest::ClickButton(w, CVrknDlg::IDC_EXIT);
    });
    EXPECT_EQ(m_boxes.Count(), 0);
}

TEST_F(VrknDlgSend, ARefusedUploadKeepsTheReminderAndMonitoringComesBack)
{
    GetVrknZntrPrg().SetVrknChanged();
    m_sim.CorruptNextBlock();
    CVrknDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget*) {
        m_boxes.Answer({IDOK});
        MenuCommand(dlg, CVrknDlg::ID_VRKN_SEND);
        ASSERT_TRUE(StepUntil(UploadDone)) << m_sim.TranscriptText();
        EXPECT_NE(m_sim.TranscriptText().find("CRC ERR"), std::string::npos) << m_sim.TranscriptText();
        ASSERT_EQ(m_boxes.Count(), 1);
        EXPECT_EQ(m_boxes.Last().text, "Es ist ein Fehler bei der Übertragung der Verknüpfungen aufgetreten !!!");
        EXPECT_TRUE(GetVrknZntrPrg().IsVrknChanged());
        EXPECT_EQ(m_host.m_switches, (std::vector<bool>{false, true}));
        // Closing asks again; "&Nein" leaves the reminder for the next opening.
        ExitKeepingTheReminder(dlg);
    });
    EXPECT_EQ(m_boxes.Count(), 2);
    EXPECT_TRUE(GetVrknZntrPrg().IsVrknChanged());
}

TEST_F(VrknDlgSend, WhenNothingGoesUpMonitoringComesBackAtOnce)
{
    GetVrknZntrPrg().SetVrknChanged();
    CVrknDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget*) {
        // Not connected: nothing is sent, no message.
        m_pZntr->SetConnected(0);
        MenuCommand(dlg, CVrknDlg::ID_VRKN_SEND);
        EXPECT_EQ(m_host.m_switches, (std::vector<bool>{false, true}));
        EXPECT_FALSE(GetVrknZntrLink().GetWchnResume());
        EXPECT_EQ(m_boxes.Count(), 0);

        // Links that cannot be ordered: the message, and monitoring on again.
        m_pZntr->SetConnected(1);
        CVrknMngr mngr;
        Store(mngr, Link("Kaputt", {{"Lampe", false}}, "Fehlt"));
        m_boxes.Answer({IDOK});
        MenuCommand(dlg, CVrknDlg::ID_VRKN_SEND);
        ASSERT_EQ(m_boxes.Count(), 1);
        EXPECT_EQ(m_boxes.Last().text, "Unbekannter Eingang Fehlt in Verknüpfung Kaputt.");
        EXPECT_EQ(m_host.m_switches, (std::vector<bool>{false, true, false, true}));
        EXPECT_FALSE(GetVrknZntrLink().GetWchnResume());
        NothingSent();
        EXPECT_TRUE(GetVrknZntrPrg().IsVrknChanged());
        ExitKeepingTheReminder(dlg);
    });
}

// Links on a module the project holds without a bus position (not commissioned yet): before the
// program that leaves them out replaces the unit's, the user is told how many and which links
// are left out and why, and asked. "Nein" sends nothing; "Ja" sends the program without them.
TEST_F(VrknDlgSend, AProgramThatLeavesLinksOutIsSentOnlyWhenTheUserSaysSo)
{
    AddModule("0000009", 0);
    AddIo("Fenster", "E", 1, "0000009");
    AddIo("Sirene", "A", 1, "0000009");
    CVrknMngr mngr;
    Store(mngr, Link("Alarm", {{"Sirene", false}}, "Taster"));
    Store(mngr, Link("Lüftung", {{"Lampe", false}}, "Fenster OR Taster"));
    CVrknDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget*) {
        std::string text;
        ASSERT_NO_FATAL_FAILURE(SendAnswering(dlg, IDNO, 1, &text));
        EXPECT_EQ(m_boxes.Last().caption, "Warnung");
        EXPECT_EQ(m_boxes.Last().flags & MB_DEFBUTTON2, MB_DEFBUTTON2) << "not sending is the default";
        for (const char* part :
             {"Von 3 Verknüpfungen fehlen im Programm für die Zentrale 1, weil keiner ihrer Ausgänge "
              "auf einem Modul mit Busposition liegt:\nAlarm",
              "Bei 1 Verknüpfungen fehlen im Programm Ein- oder Ausgänge, weil ihre Module keine "
              "Busposition haben:\nLüftung (Fenster)",
              "Sollen die Verknüpfungen trotzdem an die Zentrale gesendet werden ?"})
            EXPECT_THAT(text, HasSubstr(part));
        NothingSent();
        EXPECT_EQ(m_host.m_switches, (std::vector<bool>{false, true})) << "monitoring back at once";

        ASSERT_NO_FATAL_FAILURE(SendAnswering(dlg, IDYES, 2));
        ASSERT_NO_FATAL_FAILURE(ProgramSent());
        // The program drives the two outputs on the bus, none of the module without position.
        std::set<std::string> outputs;
        for (const CVkInstr& instr : CompiledProgram())
            if (instr.m_nOpcode == eVkOutput)
                outputs.insert(std::to_string(instr.GetNumber()) + "." + std::to_string(instr.GetPoint()));
        EXPECT_EQ(outputs, (std::set<std::string>{"4.1", "4.2", "4.3"}));
        ExitKeepingTheReminder(dlg);
    });
}

// Every link on modules without a bus position: the program would hold no link. It is not sent
// without the question, which says so, and goes up when the user says "Ja".
TEST_F(VrknDlgSend, AnEmptyProgramIsNotSentWithoutTheQuestion)
{
    AddModule("0000009", 0);
    AddIo("Sirene", "A", 1, "0000009");
    CVrknMngr mngr;
    Exec("DELETE FROM vksF_VrknStack");
    Exec("DELETE FROM vkoF_VrknAusg");
    Exec("DELETE FROM vkF_Vrkn");
    Store(mngr, Link("Alarm", {{"Sirene", false}}, "Taster"));
    CVrknDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget*) {
        std::string text;
        ASSERT_NO_FATAL_FAILURE(SendAnswering(dlg, IDNO, 1, &text));
        for (const char* part : {"Von 1 Verknüpfungen fehlen im Programm für die Zentrale 1",
                                 "Das Programm enthält damit keine Verknüpfung: die Zentrale bearbeitet danach keine "
                                 "Verknüpfung mehr."})
            EXPECT_THAT(text, HasSubstr(part));
        NothingSent();

        // "Ja": the program the question announced replaces the unit's.
        ASSERT_NO_FATAL_FAILURE(SendAnswering(dlg, IDYES, 2));
        ASSERT_NO_FATAL_FAILURE(ProgramSent());
        // Only the outputs on the bus, which no link drives; none of the module without position.
        for (const CVkInstr& instr : CompiledProgram())
            if (instr.m_nOpcode == eVkOutput)
            {
                EXPECT_EQ(instr.GetNumber(), 4) << instr.GetPoint();
            }
        ExitKeepingTheReminder(dlg);
    });
}

// Many links left out, in the program's own box: on the smallest screen (1280 x 800) it shows
// whole with its buttons, names the counts and the first links, and "Nein" is its default.
TEST_F(VrknDlgSend, TheWarningOfManyLinksLeftOutFitsTheSmallestScreen)
{
    AddModule("0000009", 0);
    CVrknMngr mngr;
    for (int i = 1; i <= 30; ++i)
    {
        char szIo[48];
        char szName[48];
        std::snprintf(szIo, sizeof szIo, "KlappeTreppenhausNord%02d", i);
        AddIo(szIo, "A", (i - 1) % 16 + 1, "0000009");
        std::snprintf(szName, sizeof szName, "Entrauchung Treppenhaus Nord %02d", i);
        Store(mngr, Link(szName, {{szIo, false}}, "Taster"));
        // Each of these loses three detectors of the module without position.
        std::string condition = "Taster";
        int nIn = 0;
        for (const char* pszWhere : {"Flur", "Decke", "Boden"})
        {
            std::snprintf(szIo, sizeof szIo, "RauchmelderSued%s%02d", pszWhere, i);
            AddIo(szIo, "E", ++nIn, "0000009");
            condition += std::string(" OR ") + szIo;
        }
        std::snprintf(szIo, sizeof szIo, "BrandSued%02d", i);
        AddIo(szIo, "M", 10 + i);
        std::snprintf(szName, sizeof szName, "Brandmeldung Flur Sued %02d", i);
        Store(mngr, Link(szName, {{szIo, false}}, condition.c_str()));
    }
    QRect frame;
    QString text;
    QString def;
    int nShown = 0;
    CVrknDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget*) {
        {
            // The program's own box, answered "Nein".
            NTest::CProgramBoxes boxes("Nein", "vrkn_send_left_out");
            MenuCommand(dlg, CVrknDlg::ID_VRKN_SEND);
            nShown = boxes.Shown();
            frame = boxes.Frame();
            text = boxes.Text();
            def = boxes.DefaultButton();
        }
        ASSERT_EQ(nShown, 1);
        EXPECT_EQ(def, "Nein");
        EXPECT_LE(frame.width(), 1280) << frame.width() << " x " << frame.height();
        EXPECT_LE(frame.height(), 800) << frame.width() << " x " << frame.height();
        // The counts, the first few links of each kind and how many more there are.
        for (const char* part : {"Von 61 Verknüpfungen fehlen im Programm für die Zentrale 30, weil keiner ihrer "
                                 "Ausgänge auf einem Modul mit Busposition liegt:\nEntrauchung Treppenhaus Nord ",
                                 "Bei 30 Verknüpfungen fehlen im Programm Ein- oder Ausgänge, weil ihre Module keine "
                                 "Busposition haben:\nBrandmeldung Flur Sued ",
                                 " (RauchmelderSuedFlur", "... und 22 weitere",
                                 "Sollen die Verknüpfungen trotzdem an die Zentrale gesendet werden ?"})
            EXPECT_THAT(text.toStdString(), HasSubstr(part));
        NothingSent();
        ExitKeepingTheReminder(dlg);
    });
}

} // namespace
