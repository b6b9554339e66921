// The PC-protocol test window against the simulated central unit on a pseudo-terminal: lines
// typed and sent by button, answers shown as they come and bounded, CR and LF taken out of a
// typed line, the typed text kept while answers arrive. And the plain terminal window.
#include "link/ui/test_dp_dlg.h"
#include "platform/base/clock.h"
#include "tests/link/ui/line_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/zntr/sim_zntr.h"

#include <QLineEdit>
#include <QTimer>

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace
{

class TerminalWindow : public NTest::LineWindowTest
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sim.IsOk());
        NTest::LineWindowTest::SetUp();
        // The main view's timer pumps the engine.
        QObject::connect(&m_pump, &QTimer::timeout, &m_pump, [this] { m_prot.Pump(); });
        m_pump.start(20);
        m_prot.Reset();
        ASSERT_TRUE(m_prot.SendCmd(0));
        ASSERT_TRUE(NTest::PumpUntil([&] { return m_prot.GetLinkUp() == 1 && Idle(); })) << m_sim.TranscriptText();
    }
    // The unit has these lines and the window shows the answer.
    bool WaitAnswer(QWidget* w, const QString& answer)
    {
        return NTest::PumpUntil([&] { return NTest::TextOf(w, CTestDpDlg::IDC_ANSWER) == answer && Idle(); });
    }

    NTest::CSimZntr m_sim{1};
    NPlat::CFakeClock m_clock;
    QTimer m_pump;
};

TEST_F(TerminalWindow, OpensWithHelpUnsentAndSendsTypedLines)
{
    m_sim.ScriptAnswer("version", {"5.0.27 Build 12", "OK"});
    CTestDpDlg dlg;
    EXPECT_FALSE(CTestDpDlg::IsOpen());
    const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_TRUE(CTestDpDlg::IsOpen());
        EXPECT_EQ(NTest::TextOf(w, CTestDpDlg::IDC_CMD), "help");
        NTest::PumpFor(100);
        EXPECT_THAT(m_sim.Received(), ElementsAre("ping"));
        NTest::TypeInto(w, CTestDpDlg::IDC_CMD, "version");
        NTest::PressEnter(w); // the default button sends
        ASSERT_TRUE(WaitAnswer(w, "5.0.27 Build 12\r\nOK\r\n")) << m_sim.TranscriptText();
        EXPECT_EQ(NTest::TextOf(w, CTestDpDlg::IDC_CMD), "version");
        NTest::SavePicture(w, "pc_protocol_test_window");
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(CTestDpDlg::IsOpen());
    EXPECT_THAT(m_sim.Received(), ElementsAre("ping", "version"));
}

TEST_F(TerminalWindow, FixedButtonsReplaceTheLineAndSendIt)
{
    m_sim.ScriptAnswer("bacnet objects", {"BACNET OBJECTS: 0", "OK"});
    m_sim.ScriptAnswer("ipconfig all", {"IP 192.168.0.10", "OK"});
    CTestDpDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::ClickButton(w, CTestDpDlg::IDC_OBJECTS);
        EXPECT_EQ(NTest::TextOf(w, CTestDpDlg::IDC_CMD), "bacnet objects");
        ASSERT_TRUE(WaitAnswer(w, "BACNET OBJECTS: 0\r\nOK\r\n"));
        // The next send empties the answers first.
        NTest::ClickButton(w, CTestDpDlg::IDC_IPCONFIG);
        ASSERT_TRUE(WaitAnswer(w, "IP 192.168.0.10\r\nOK\r\n"));
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_THAT(m_sim.Received(), ElementsAre("ping", "bacnet objects", "ipconfig all"));
}

// A line typed by the technician is answered by whatever the unit prints, "OK" or not: the next
// line goes out at once.
TEST_F(TerminalWindow, AnyTextAnswersATypedLine)
{
    m_sim.ScriptAnswer("help", {"Befehle: ping version status"});
    m_sim.ScriptAnswer("status", {"STATUS 1"});
    CTestDpDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::ClickButton(w, CTestDpDlg::IDC_HELP);
        ASSERT_TRUE(WaitAnswer(w, "Befehle: ping version status\r\n")) << m_sim.TranscriptText();
        NTest::ClickButton(w, CTestDpDlg::IDC_STATUS);
        ASSERT_TRUE(WaitAnswer(w, "STATUS 1\r\n")) << m_sim.TranscriptText();
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_THAT(m_sim.Received(), ElementsAre("ping", "help", "status"));
}

TEST_F(TerminalWindow, LineEndsInATypedLineDoNotSplitIt)
{
    m_sim.ScriptAnswer("status", {"STATUS 1", "OK"});
    CTestDpDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        // Pasted text with a line end: it goes out as one line.
        NTest::ControlAs<QLineEdit>(w, CTestDpDlg::IDC_CMD)->setText("sta\r\ntus");
        NTest::ClickButton(w, CTestDpDlg::IDC_SEND);
        EXPECT_EQ(NTest::TextOf(w, CTestDpDlg::IDC_CMD), "status");
        ASSERT_TRUE(WaitAnswer(w, "STATUS 1\r\nOK\r\n"));
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_THAT(m_sim.Received(), ElementsAre("ping", "status"));
}

TEST_F(TerminalWindow, TypingGoesOnWhileAnswersArrive)
{
    CTestDpDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::TypeInto(w, CTestDpDlg::IDC_CMD, "scan a");
        m_sim.SendLine("QMT/S BUSFEHLER 3");
        ASSERT_TRUE(
            NTest::PumpUntil([&] { return NTest::TextOf(w, CTestDpDlg::IDC_ANSWER) == "QMT/S BUSFEHLER 3\r\n"; }));
        EXPECT_EQ(NTest::TextOf(w, CTestDpDlg::IDC_CMD), "scan a");
        NTest::ClickButton(w, IDOK);
    });
}

TEST_F(TerminalWindow, AnswersKeepTheNewestLinesOnly)
{
    CTestDpDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        for (int i = 0; i < CTestDpDlg::ANSWER_LINES + 50; ++i)
            dlg.AddLine(CString(("line " + std::to_string(i)).c_str()));
        const QString text = NTest::TextOf(w, CTestDpDlg::IDC_ANSWER);
        EXPECT_EQ(text.count("\r\n"), CTestDpDlg::ANSWER_LINES);
        EXPECT_TRUE(text.startsWith("line 50\r\n"));
        EXPECT_TRUE(text.endsWith(QString("line %1\r\n").arg(CTestDpDlg::ANSWER_LINES + 49)));
        NTest::ClickButton(w, IDOK);
    });
}

TEST(TerminalDlg, ShowsItsTextAndEndsWithBeenden)
{
    CTrmlDlg dlg;
    const long long result = NTest::RunModal(dlg, [](QWidget* w) {
        NTest::TypeInto(w, CTrmlDlg::IDC_TEXT, "Hallo Zentrale");
        NTest::SavePicture(w, "ascii_terminal");
        NTest::ClickButton(w, CTrmlDlg::IDC_END);
    });
    EXPECT_EQ(result, IDOK);
}

} // namespace
