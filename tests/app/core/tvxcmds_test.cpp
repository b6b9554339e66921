// What the menu commands do apart from their windows: each command's update rule and its own
// test of right, project and window, the activity lock, the factory reset reported only when
// the unit answered, monitoring and protocol around the test windows, the maintenance loops,
// the BACnet commands.
#include "app/core/tvxcmds.h"

#include "app/core/cmdids.h"
#include "app/core/login.h"
#include "framework/dbmanager.h"
#include "framework/excp.h"
#include "framework/logfile.h"
#include "link/zntr_mngr.h"
#include "platform/base/clock.h"
#include "project/prop_card.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/serial/fake_serial_port.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Box texts shared by several tests; kNoWrtnRight is the refusal of the rows with right 1 in the
// table.
const char kNoRight[] = "Sie haben keine Berechtigung für diese Funktion !";
const char kUnavailable[] = "Diese Funktion ist in diesem Programm nicht verfügbar.";
const char kNoProject[] = "Es ist kein Projekt geladen !";
const char kNoWrtnRight[] = "Der angemeldete Benutzer hat keine Berechtigung, das Wartungsmodul zu benutzen. "
                            "Fragen Sie bitte Ihren Programmadministrator.";

// Host double: it counts the activity lock, keeps the project and monitoring flags in public
// fields that tests set directly, and appends the calls the commands make to m_calls in order.
class CHost : public NApp::ICmdHost
{
  public:
    HWND MainWnd() const override
    {
        return nullptr;
    }
    HWND ViewWnd() const override
    {
        return nullptr;
    }
    bool IsProjectLoaded() const override
    {
        return m_bProject;
    }
    CString ProjectName() const override
    {
        return "ANLAGE";
    }
    bool IsMonitoringOn() const override
    {
        return m_bWchn;
    }
    // Records each switch, unlike SetMonitoringFlag, so tests see exactly when a command turned
    // monitoring off and on.
    void SwitchMonitoring() override
    {
        m_bWchn = !m_bWchn;
        m_calls.push_back(m_bWchn ? "monitoring on" : "monitoring off");
    }
    void SetMonitoringFlag(bool bOn) override
    {
        m_bWchn = bOn;
    }
    void WchnListensToMldr(bool bListen) override
    {
        m_calls.push_back(bListen ? "listens" : "listens no more");
    }
    // One holder at a time: a test that takes the lock first stands for an automatic maintenance
    // run, and commands that need the lock are then refused.
    bool TryLockActivity() override
    {
        if (m_nLock > 0)
            return false;
        ++m_nLock;
        return true;
    }
    void UnlockActivity() override
    {
        // m_nLock back at 0 after a command shows that the command released the lock it took.
        --m_nLock;
    }
    bool IsWrtnDlgOpen() const override
    {
        return false;
    }
    bool IsSimDlgOpen() const override
    {
        return false;
    }
    void ReloadMaintRuns() override
    {
        m_calls.push_back("reload runs");
    }
    void AfterInbt() override
    {
        m_calls.push_back("after commissioning");
    }
    void AfterSettings(bool bStateViewBefore) override
    {
        m_calls.push_back(bStateViewBefore ? "after settings, state view was on" : "after settings");
    }
    void RepaintView() override
    {
    }

    // Read by IsProjectLoaded; tests set it false to see commands refuse.
    bool m_bProject = true;
    bool m_bWchn = false;
    // Number of lock holders: 0 free, 1 held.
    int m_nLock = 0;
    // Calls in order, compared as a whole by the tests.
    std::vector<std::string> m_calls;
};

class CCommandsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Both logs write into the temporary folder, where Log reads the user-activity one;
        // TearDown sets the directories back to empty.
        g_logUserInfo.SetDirectory(m_dir.path().toUtf8().constData());
        g_logErrorAct.SetDirectory(m_dir.path().toUtf8().constData());
        // Commands read options such as the state view and the test-protocol watch from this
        // property card.
        SetLivePropCard(&m_prop);
        // The protocol talks through the fake port, and bytes passed to Deliver reach the protocol
        // through the event target.
        m_port.Open(1);
        m_prot.SetPort(&m_port);
        m_port.SetEventTarget(m_prot.GetSafeHwnd());
        // Commands reach the protocol and the unit manager through these globals, so TearDown
        // clears them before the fixture's objects go away.
        g_pProt = &m_prot;
        m_prot.SetZntr(&m_zntr);
        g_pZntrMngr = &m_zntr;
        g_login.g_curUser.Clear();
        // All three rights at level 1 let every row of the table run; refusal tests take rights
        // away or raise the level.
        for (const int r : {NUsr::RIGHT_WRTN, NUsr::RIGHT_INBT, NUsr::RIGHT_SIM})
            g_login.g_curUser.AddRight(r);
        g_login.g_curUser.m_nLevel = 1;
        // BACnet firmware reported, which the BACnet commands need in order to be enabled.
        m_zntr.SetFwBacnet(1);
        LinkUp();
        FillWindows();
    }
    void TearDown() override
    {
        g_login.g_curUser.Clear();
        g_pZntrMngr = nullptr;
        m_prot.SetZntr(nullptr);
        g_pProt = nullptr;
        SetLivePropCard(nullptr);
        g_logUserInfo.SetDirectory("");
        g_logErrorAct.SetDirectory("");
    }
    void LinkUp()
    {
        // Command 0 answered with PONG brings the link up. The write log is then cleared so tests
        // compare only what a command itself sends, such as the factory reset's single clear line.
        ASSERT_TRUE(m_prot.SendCmd(0));
        m_port.Deliver("PONG\r\n");
        ASSERT_EQ(m_prot.GetLinkUp(), 1);
        m_port.ClearWrites();
    }
    // Every window records that it ran; the search dialogs are cancelled.
    void FillWindows()
    {
        // Makes a callback that records the given window name in m_ran when opened.
        auto rec = [this](const char* name) { return [this, name] { m_ran.push_back(name); }; };
        m_windows.mldrDlg = rec("mldr");
        m_windows.vrknDlg = rec("vrkn");
        m_windows.mrkrDlg = rec("mrkr");
        m_windows.bacnetDlg = rec("bacnet");
        m_windows.inbtDlg = rec("inbt");
        m_windows.projectInfoDlg = rec("info");
        m_windows.testPcDlg = rec("pc");
        m_windows.test3964Dlg = rec("3964");
        m_windows.testModbusDlg = rec("modbus");
        // OK, so the settings command goes on to AfterSettings.
        m_windows.propDlg = [this](HWND) {
            m_ran.push_back("prop");
            return static_cast<INT_PTR>(IDOK);
        };
        // Records the text it is given; with the host's project name the table expects "log
        // ANLAGE".
        m_windows.logViewer = [this](const CString& s) { m_ran.push_back(std::string("log ") + s.GetString()); };
        // Each search answers IDCANCEL, so each maintenance loop ends after its first search.
        m_windows.wrtnGrpSearch = [this](HWND, int&) {
            m_ran.push_back("grp search");
            return static_cast<INT_PTR>(IDCANCEL);
        };
        m_windows.wrtnGrpDlg = [this](HWND, int n) { m_ran.push_back("grp " + std::to_string(n)); };
        m_windows.wrtnTmplSearch = [this](HWND, int&) {
            m_ran.push_back("tmpl search");
            return static_cast<INT_PTR>(IDCANCEL);
        };
        m_windows.wrtnTmplDlg = [this](HWND, int n) { m_ran.push_back("tmpl " + std::to_string(n)); };
        m_windows.wrtnFind = [this](HWND, int&) {
            m_ran.push_back("find");
            return static_cast<INT_PTR>(IDCANCEL);
        };
        m_windows.wrtnProcSearch = [this](HWND, int&, int&) {
            m_ran.push_back("proc search");
            return static_cast<INT_PTR>(IDCANCEL);
        };
        // Records mode, run and template, and answers OK.
        m_windows.wrtnDlg = [this](HWND, int nMode, int nRun, int nTmpl) {
            m_ran.push_back("run " + std::to_string(nMode) + " " + std::to_string(nRun) + " " + std::to_string(nTmpl));
            return static_cast<INT_PTR>(IDOK);
        };
    }
    // Reads the whole user-activity log; gives an empty string when it has not been written yet.
    QString Log() const
    {
        QFile f(QString::fromUtf8(g_logUserInfo.GetPath().GetString()));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    // Advanced by tests to let protocol time pass, as in the unanswered factory reset.
    NPlat::CFakeClock m_clock;
    NTest::CFakeSerialPort m_port;
    CProt_DP m_prot;
    CPropCard m_prop;
    CZntrMngr m_zntr;
    CHost m_host;
    NApp::CAppWindows m_windows;
    // Declared after m_host and m_windows, which it is built from; assigning m_windows later
    // changes what the commands see, which WithoutItsWindowDisabledAndRefusedInside relies on.
    NApp::CTvxCommands m_cmds{m_host, m_windows};
    std::vector<std::string> m_ran;
};

// ------------------------------------------------------------------------------- the table

struct SCmd
{
    // Test name as well, so it holds ASCII letters only.
    const char* name;
    UINT nID;
    // Called as (m_cmds.*run)().
    void (NApp::CTvxCommands::*run)();
    int nRight;          // the right the command tests itself (0: none)
    bool bProject;       // needs an open project
    const char* window;  // what the command opens (recorded by the window)
    const char* logLine; // its line in the user-activity log ("" none)
};

// Lets gtest print a parameter by its name instead of its raw bytes.
void PrintTo(const SCmd& c, std::ostream* os)
{
    *os << c.name;
}

// Every row runs through CCommandTableTest, rows with a right also through CCommandRightTest, and
// rows that need a project through CCommandProjectTest. Right 1 marks the maintenance commands;
// right 2 marks the editors, settings, protocol tests and BACnet objects.
const SCmd kCmds[] = {
    {"Verknuepfung", ID_VRKN, &NApp::CTvxCommands::OnVrkn, 2, true, "vrkn", "Verknüpfungen bearbeiten..."},
    {"Melder", ID_MLDR, &NApp::CTvxCommands::OnMldr, 2, true, "mldr", "Melderstammdaten bearbeiten..."},
    {"Merker", ID_MRKR, &NApp::CTvxCommands::OnMrkr, 2, true, "mrkr", "Merker bearbeiten..."},
    {"Inbetriebnahme", ID_INBT, &NApp::CTvxCommands::OnInbt, 2, true, "inbt", "Inbetriebnahme gestartet..."},
    {"Einstellungen", ID_SETTINGS, &NApp::CTvxCommands::OnSettings, 2, true, "prop", "Einstellungen bearbeiten..."},
    {"Projektinformationen", ID_PROJECT_INFO, &NApp::CTvxCommands::OnProjectInfo, 0, false, "info",
     "Projektinfo bearbeiten..."},
    {"Wartungsgruppen", ID_WRTN_GRP, &NApp::CTvxCommands::OnWrtnGrp, 1, true, "grp search",
     "Wartungsgruppen bearbeiten..."},
    {"Wartungsvorlagen", ID_WRTN_TMPL, &NApp::CTvxCommands::OnWrtnTmpl, 1, true, "tmpl search",
     "Wartungsvorlagen bearbeiten..."},
    {"Wartungsprotokolle", ID_WRTN_LOGS, &NApp::CTvxCommands::OnWrtnLogs, 1, true, "find", ""},
    {"Wartung", ID_WRTN, &NApp::CTvxCommands::OnWrtn, 1, true, "proc search", "Wartungsläufe bearbeiten..."},
    {"PcProtokoll", ID_TEST_PC, &NApp::CTvxCommands::OnTestPc, 2, false, "pc",
     "Funktion -PC Protokoll testen- gestartet..."},
    {"Protokoll3964R", ID_TEST_3964, &NApp::CTvxCommands::OnTest3964, 2, false, "3964",
     "Funktion -3964R Protokolltest- gestartet..."},
    {"ModbusProtokoll", ID_TEST_MODBUS, &NApp::CTvxCommands::OnTestModbus, 2, false, "modbus",
     "Funktion -MODBUS Protokolltest- gestartet..."},
    {"Logdatei", ID_LOGFILE, &NApp::CTvxCommands::OnLogFile, 0, false, "log ANLAGE", ""},
    {"BACnetObjekte", ID_BACNET_OBJECTS, &NApp::CTvxCommands::OnBACnetObjects, 2, true, "bacnet", ""},
};

// Parameterised over the rows of kCmds, with the whole fixture set up again for each.
class CCommandTableTest : public CCommandsTest, public ::testing::WithParamInterface<SCmd>
{
};

TEST_P(CCommandTableTest, EnabledRunsItsWindowAndWritesItsLine)
{
    const SCmd& c = GetParam();
    // With every right granted and the link up, each row is enabled with true as the second
    // argument.
    EXPECT_TRUE(m_cmds.IsEnabled(c.nID, true));
    (m_cmds.*c.run)();
    ASSERT_FALSE(m_ran.empty());
    EXPECT_EQ(m_ran.front(), c.window);
    // An empty logLine means the command has no line to check.
    if (*c.logLine)
    {
        EXPECT_TRUE(Log().contains(QString::fromUtf8(c.logLine))) << Log().toStdString();
    }
    EXPECT_EQ(m_host.m_nLock, 0) << "the activity lock is released after the command";
}

// The commands that test a right, and those that need a project.
std::vector<SCmd> Where(bool (*pred)(const SCmd&))
{
    // Copies the rows that pred accepts, in table order.
    std::vector<SCmd> out;
    for (const SCmd& c : kCmds)
        if (pred(c))
            out.push_back(c);
    return out;
}

// Separate subclasses let each suite take its own subset of kCmds through Where.
class CCommandRightTest : public CCommandTableTest
{
};
class CCommandProjectTest : public CCommandTableTest
{
};

TEST_P(CCommandRightTest, WithoutItsRightDisabledAndRefusedInside)
{
    const SCmd& c = GetParam();
    // Rebuilds the user at level 1 with every right but the row's own, so only the missing right
    // can cause the refusal.
    g_login.g_curUser.Clear();
    g_login.g_curUser.m_nLevel = 1;
    for (const int r : {NUsr::RIGHT_WRTN, NUsr::RIGHT_INBT, NUsr::RIGHT_SIM})
        if (r != c.nRight)
            g_login.g_curUser.AddRight(r);
    // Right-1 rows are not checked here: the maintenance commands stay enabled in the view and
    // refuse inside, as UpdateRulesBeyondTheWindows shows.
    if (c.nRight == 2 && c.nID != ID_SETTINGS) // the settings refuse with their own box
    {
        EXPECT_FALSE(m_cmds.IsEnabled(c.nID, true));
    }
    // Answers the one expected box with OK; Count tells how many boxes were shown.
    NTest::CMsgBoxAnswerer boxes({IDOK});
    (m_cmds.*c.run)();
    EXPECT_TRUE(m_ran.empty());
    ASSERT_EQ(boxes.Count(), 1);
    // Maintenance rows show kNoWrtnRight, the settings show their own text, and all other rows
    // show kNoRight.
    const char* expected = c.nRight == 1          ? kNoWrtnRight
                           : c.nID == ID_SETTINGS ? "Sie haben keine Berechtigung Einstellungen vorzunehmen !"
                                                  : kNoRight;
    EXPECT_STREQ(boxes.Last().text.GetString(), expected);
}

TEST_P(CCommandProjectTest, WithoutAProjectDisabledAndRefusedInside)
{
    const SCmd& c = GetParam();
    m_host.m_bProject = false;
    // Without a project these rows are disabled even with false as the second argument.
    EXPECT_FALSE(m_cmds.IsEnabled(c.nID, false));
    NTest::CMsgBoxAnswerer boxes({IDOK});
    (m_cmds.*c.run)();
    EXPECT_TRUE(m_ran.empty());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_STREQ(boxes.Last().text.GetString(), kNoProject);
}

TEST_P(CCommandTableTest, WithoutItsWindowDisabledAndRefusedInside)
{
    const SCmd& c = GetParam();
    // An empty CAppWindows has no callbacks, so no command has a window to open.
    m_windows = NApp::CAppWindows{};
    EXPECT_FALSE(m_cmds.IsEnabled(c.nID, true));
    EXPECT_FALSE(m_cmds.IsEnabled(c.nID, false));
    NTest::CMsgBoxAnswerer boxes({IDOK});
    (m_cmds.*c.run)();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_STREQ(boxes.Last().text.GetString(), kUnavailable);
    // The && *c.logLine keeps rows without a log line from being judged by a search for an empty
    // text.
    EXPECT_FALSE(Log().contains(QString::fromUtf8(c.logLine)) && *c.logLine);
}

std::string CmdName(const ::testing::TestParamInfo<SCmd>& info)
{
    return info.param.name;
}

// All three suites share the prefix Menus and take their test names from CmdName.
INSTANTIATE_TEST_SUITE_P(Menus, CCommandTableTest, ::testing::ValuesIn(kCmds), CmdName);
INSTANTIATE_TEST_SUITE_P(Menus, CCommandRightTest,
                         ::testing::ValuesIn(Where([](const SCmd& c) { return c.nRight != 0; })), CmdName);
INSTANTIATE_TEST_SUITE_P(Menus, CCommandProjectTest,
                         ::testing::ValuesIn(Where([](const SCmd& c) { return c.bProject; })), CmdName);

TEST_F(CCommandsTest, UpdateRulesBeyondTheWindows)
{
    // Commissioning and simulation: in the view the link must be up, else a project.
    m_prot.SetLinkUp(0);
    // With the link down, commissioning and simulation are off with true but stay on with false,
    // where the open project decides.
    EXPECT_FALSE(m_cmds.IsEnabled(ID_INBT, true));
    EXPECT_TRUE(m_cmds.IsEnabled(ID_INBT, false));
    EXPECT_FALSE(m_cmds.IsEnabled(ID_SIMULATION, true));
    EXPECT_TRUE(m_cmds.IsEnabled(ID_SIMULATION, false));
    m_prot.SetLinkUp(1);
    EXPECT_TRUE(m_cmds.IsEnabled(ID_SIMULATION, true));
    // The terminal never; the factory reset with right 2 alone.
    EXPECT_FALSE(m_cmds.IsEnabled(ID_TERMINAL, true));
    // The factory reset stays enabled without a project.
    m_host.m_bProject = false;
    EXPECT_TRUE(m_cmds.IsEnabled(ID_FACTORY_RESET, true));
    // BACnet only with firmware that has it.
    EXPECT_TRUE(m_cmds.IsEnabled(ID_BACNET_REBUILD, false));
    m_zntr.SetFwBacnet(0);
    EXPECT_FALSE(m_cmds.IsEnabled(ID_BACNET_REBUILD, false));
    EXPECT_FALSE(m_cmds.IsEnabled(ID_BACNET_OBJECTS, false));
    // Maintenance runs for the application: right 1.
    m_host.m_bProject = true;
    g_login.g_curUser.Clear();
    g_login.g_curUser.AddRight(NUsr::RIGHT_INBT);
    EXPECT_FALSE(m_cmds.IsEnabled(ID_WRTN, false));
    EXPECT_TRUE(m_cmds.IsEnabled(ID_WRTN, true)) << "the view enables it and refuses inside";
}

// ------------------------------------------------------------------------------- activity lock

TEST_F(CCommandsTest, EditorRefusedWhileTheMaintenanceHoldsTheLock)
{
    ASSERT_TRUE(m_host.TryLockActivity()); // an automatic run
    // One OK for each refusal box.
    NTest::CMsgBoxAnswerer boxes({IDOK, IDOK});
    m_cmds.OnVrkn();
    m_cmds.OnWrtn();
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_STREQ(boxes.Boxes()[0].text.GetString(),
                 "Die Verknüpfungen sind zur Zeit wegen der automatischen Wartung gesperrt.");
    EXPECT_STREQ(boxes.Boxes()[1].text.GetString(),
                 "Das Wartungsprogramm ist zur Zeit wegen der automatischen Wartung gesperrt.");
    EXPECT_TRUE(m_ran.empty());
    EXPECT_EQ(m_host.m_nLock, 1) << "the run keeps its lock";
    m_host.UnlockActivity();
    // Once the lock is free, the same command opens its window.
    m_cmds.OnVrkn();
    EXPECT_EQ(m_ran, (std::vector<std::string>{"vrkn"}));
}

// The maintenance windows hold the activity lock while they are open, so that a run that comes
// due waits (its dialog would free their managers); an automatic run's lock refuses them.
TEST_F(CCommandsTest, MaintenanceWindowsHoldTheLock)
{
    std::vector<int> locks;
    // Notes the lock count while the search is open; 1 means the command held the lock around its
    // window.
    m_windows.wrtnGrpSearch = [&](HWND, int&) {
        locks.push_back(m_host.m_nLock);
        return static_cast<INT_PTR>(IDCANCEL);
    };
    // All three maintenance windows share the recording callback.
    m_windows.wrtnTmplSearch = m_windows.wrtnGrpSearch;
    m_windows.wrtnFind = m_windows.wrtnGrpSearch;
    const std::vector<void (NApp::CTvxCommands::*)()> commands = {
        &NApp::CTvxCommands::OnWrtnGrp, &NApp::CTvxCommands::OnWrtnTmpl, &NApp::CTvxCommands::OnWrtnLogs};
    for (auto run : commands)
        (m_cmds.*run)();
    EXPECT_EQ(locks, (std::vector<int>{1, 1, 1}));
    // Released again after each command.
    EXPECT_EQ(m_host.m_nLock, 0);

    ASSERT_TRUE(m_host.TryLockActivity()); // an automatic run
    // Three refusals, one per command, all with the same text.
    NTest::CMsgBoxAnswerer boxes({IDOK, IDOK, IDOK});
    for (auto run : commands)
        (m_cmds.*run)();
    ASSERT_EQ(boxes.Count(), 3);
    for (const auto& box : boxes.Boxes())
        EXPECT_STREQ(box.text.GetString(),
                     "Das Wartungsprogramm ist zur Zeit wegen der automatischen Wartung gesperrt.");
    EXPECT_EQ(locks.size(), 3u) << "no window opened";
    EXPECT_EQ(m_host.m_nLock, 1) << "the run keeps its lock";
}

TEST_F(CCommandsTest, ModuleEditorWhileMonitoringHasTheMonitoringListenAndWritesNoLine)
{
    m_host.m_bWchn = true;
    // The dialog fails with a library exception, and its text becomes the box text.
    m_windows.mldrDlg = [] { throw NLib::CExcp("Melder kaputt"); };
    NTest::CMsgBoxAnswerer boxes({IDOK});
    m_cmds.OnMldr();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_STREQ(boxes.Last().text.GetString(), "Melder kaputt");
    // Monitoring is told to listen before the window and to stop after it, although the window
    // threw.
    EXPECT_EQ(m_host.m_calls, (std::vector<std::string>{"listens", "listens no more"}));
    // In this case the log holds no editor line.
    EXPECT_FALSE(Log().contains("Melderstammdaten"));
    EXPECT_EQ(m_host.m_nLock, 0);
}

TEST_F(CCommandsTest, CommissioningSwitchesMonitoringOffAroundIt)
{
    m_host.m_bWchn = true;
    // Records whether monitoring was on while the window was open.
    m_windows.inbtDlg = [this] { m_ran.push_back(m_host.m_bWchn ? "inbt, monitoring on" : "inbt, monitoring off"); };
    m_cmds.OnInbt();
    EXPECT_EQ(m_ran, (std::vector<std::string>{"inbt, monitoring off"}));
    // Monitoring is switched off before the window and back on after AfterInbt, both times through
    // SwitchMonitoring.
    EXPECT_EQ(m_host.m_calls, (std::vector<std::string>{"monitoring off", "after commissioning", "monitoring on"}));
}

TEST_F(CCommandsTest, SettingsTellTheViewWhatTheStateViewWas)
{
    // The state view is on before the dialog, and AfterSettings receives that earlier value.
    m_prop.m_opt.m_bStateView = TRUE;
    m_cmds.OnSettings();
    EXPECT_EQ(m_host.m_calls, (std::vector<std::string>{"after settings, state view was on"}));
    m_host.m_calls.clear();
    // After a cancelled dialog the settings command makes no AfterSettings call.
    m_windows.propDlg = [](HWND) { return static_cast<INT_PTR>(IDCANCEL); };
    m_cmds.OnSettings();
    EXPECT_TRUE(m_host.m_calls.empty());
}

// ------------------------------------------------------------------------------- factory reset

TEST_F(CCommandsTest, FactoryResetReportsDeletedOnlyWhenTheUnitAnswered)
{
    // Two OKs confirm both questions; the result box comes later, from the watch.
    NTest::CMsgBoxAnswerer boxes({IDOK, IDOK});
    m_cmds.OnFactoryReset();
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_STREQ(boxes.Boxes()[0].text.GetString(), "Wollen Sie wirklich alle Daten in der QMT/S-Zentrale löschen ?");
    EXPECT_EQ(boxes.Boxes()[0].flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONSTOP));
    EXPECT_STREQ(boxes.Boxes()[1].text.GetString(), "Sind Sie wirklich sicher alle Daten zu löschen ? ");
    EXPECT_STREQ(boxes.Boxes()[1].caption.GetString(), "Warnung, Zentrale soll gelöscht werden !");
    // Only the clear command goes out, since LinkUp cleared the earlier writes.
    EXPECT_EQ(m_port.Writes(), (std::vector<std::string>{"clear\r\n"}));
    EXPECT_TRUE(Log().contains("Werkseinstellungen der angeschlossenen Zentrale herstellen (CLEAR-Befehl) !!!"));
    // The command leaves a watch behind that waits for the unit's answer.
    ASSERT_NE(m_cmds.GetClearWatch(), nullptr);
    EXPECT_TRUE(m_cmds.GetClearWatch()->Check()) << "queued is not done: no box yet";
    EXPECT_EQ(boxes.Count(), 2);

    // One more OK for the result box that the answer brings.
    boxes.Answer({IDOK});
    m_port.Deliver("OK\r\n");
    // With the OK delivered, Check returns false and shows the deleted box; a later Check shows no
    // second box.
    EXPECT_FALSE(m_cmds.GetClearWatch()->Check());
    ASSERT_EQ(boxes.Count(), 3);
    EXPECT_STREQ(boxes.Last().text.GetString(), "Zentralendaten wurden gelöscht.");
    EXPECT_STREQ(boxes.Last().caption.GetString(), "Werksparameter eingestellt");
    EXPECT_FALSE(m_cmds.GetClearWatch()->Check());
    EXPECT_EQ(boxes.Count(), 3) << "one box only";
}

TEST_F(CCommandsTest, FactoryResetThatTheUnitNeverAnsweredIsNoSuccess)
{
    // Two confirmations and the final box.
    NTest::CMsgBoxAnswerer boxes({IDOK, IDOK, IDOK});
    m_cmds.OnFactoryReset();
    for (int i = 0; i < 3; ++i)
    {
        // Three steps of 5 on the fake clock, each with a Pump, end with the link down for the
        // unanswered command.
        m_clock.Advance(5);
        m_prot.Pump();
    }
    EXPECT_EQ(m_prot.GetLinkUp(), 0);
    // The watch ends without the success box, and the third box reports the missing answer
    // instead.
    EXPECT_FALSE(m_cmds.GetClearWatch()->Check());
    ASSERT_EQ(boxes.Count(), 3);
    EXPECT_NE(boxes.Last().text.Find("nicht beantwortet"), -1);
}

TEST_F(CCommandsTest, FactoryResetWithTheLinkDownSaysSoAndCancelledDoesNothing)
{
    // Cancel at the first question ends the command: one box, nothing sent, no log line.
    NTest::CMsgBoxAnswerer boxes({IDCANCEL});
    m_cmds.OnFactoryReset();
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(m_port.Writes().empty());
    EXPECT_FALSE(Log().contains("CLEAR"));

    m_prot.SetLinkUp(0);
    // With the link down, both questions are answered and a third box says the command could not
    // be sent; no watch is left behind.
    boxes.Answer({IDOK, IDOK, IDOK});
    m_cmds.OnFactoryReset();
    ASSERT_EQ(boxes.Count(), 4);
    EXPECT_STREQ(boxes.Last().text.GetString(), "Der CLEAR-Befehl konnte nicht an die Zentrale gesendet werden !!!");
    EXPECT_EQ(m_cmds.GetClearWatch(), nullptr);
}

// ------------------------------------------------------------------------------- test windows

TEST_F(CCommandsTest, TestWindowSwitchesMonitoringBackOnAfterAFailure)
{
    m_host.m_bWchn = true;
    // The window answers, pumps the protocol and then throws.
    m_windows.testModbusDlg = [this] {
        m_ran.push_back(m_host.m_bWchn ? "modbus, monitoring on" : "modbus, monitoring off");
        m_port.Deliver("OK\r\n");
        m_prot.Pump();
        throw NLib::CExcp("Schnittstelle belegt");
    };
    NTest::CMsgBoxAnswerer boxes({IDOK});
    m_cmds.OnTestModbus();
    EXPECT_EQ(m_ran, (std::vector<std::string>{"modbus, monitoring off"}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_STREQ(boxes.Last().text.GetString(), "Schnittstelle belegt");
    // Monitoring is back on although the window failed.
    EXPECT_TRUE(m_host.m_bWchn);
    EXPECT_EQ(m_port.Writes(), (std::vector<std::string>{"quit\r\n"}))
        << "the PC connection ends first, with \"quit\" alone: the window turns the line soon";
    // The protocol is back on PROT_PC and the end line is logged despite the exception.
    EXPECT_EQ(m_prot.GetProtocol(), CProt_DP::PROT_PC);
    EXPECT_TRUE(Log().contains("Funktion -MODBUS Protokolltest- beendet..."));
}

// The protocol test windows have the port to themselves: they hold the activity lock while open,
// so that a run that comes due waits; an automatic run's lock refuses them before anything is
// sent.
TEST_F(CCommandsTest, TestWindowsHoldTheLock)
{
    // Notes the lock count while each test window is open.
    std::vector<int> locks;
    auto rec = [&] { locks.push_back(m_host.m_nLock); };
    m_windows.testPcDlg = rec;
    m_windows.test3964Dlg = rec;
    m_windows.testModbusDlg = rec;
    const std::vector<void (NApp::CTvxCommands::*)()> commands = {
        &NApp::CTvxCommands::OnTestPc, &NApp::CTvxCommands::OnTest3964, &NApp::CTvxCommands::OnTestModbus};
    for (auto run : commands)
        (m_cmds.*run)();
    EXPECT_EQ(locks, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(m_host.m_nLock, 0);

    ASSERT_TRUE(m_host.TryLockActivity()); // an automatic run
    // The first loop's writes are dropped, so the check below sees only what the refused commands
    // send.
    m_port.ClearWrites();
    NTest::CMsgBoxAnswerer boxes({IDOK, IDOK, IDOK});
    for (auto run : commands)
        (m_cmds.*run)();
    ASSERT_EQ(boxes.Count(), 3);
    for (const auto& box : boxes.Boxes())
        EXPECT_STREQ(box.text.GetString(), "Der Protokolltest ist zur Zeit wegen der automatischen Wartung gesperrt.");
    EXPECT_EQ(locks.size(), 3u) << "no window opened";
    EXPECT_TRUE(m_port.Writes().empty()) << "the run's connection stays";
    EXPECT_EQ(m_prot.GetProtocol(), CProt_DP::PROT_PC);
    EXPECT_EQ(m_host.m_nLock, 1) << "the run keeps its lock";
}

TEST_F(CCommandsTest, LevelOfTheUserDecidesTheTestWindows)
{
    // Level 2 allows only the PC test, so the other two show kNoRight while the PC test still
    // opens; at level 1 from SetUp all three open.
    g_login.g_curUser.m_nLevel = 2; // the PC test only
    NTest::CMsgBoxAnswerer boxes({IDOK, IDOK});
    m_cmds.OnTest3964();
    m_cmds.OnTestModbus();
    m_cmds.OnTestPc();
    EXPECT_EQ(m_ran, (std::vector<std::string>{"pc"}));
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_STREQ(boxes.Last().text.GetString(), kNoRight);
}

TEST_F(CCommandsTest, PcTestPingsRarelyAndHidesItsLinesFromMonitoring)
{
    m_host.m_bWchn = true;
    // With the test-protocol watch off, monitoring is off while the window is open.
    m_prop.m_opt.m_bWatchTestprot = FALSE;
    m_windows.testPcDlg = [this] {
        // Records the ping interval, monitoring and the bus-build phase bit as seen inside the
        // window.
        m_ran.push_back("ping " + std::to_string(m_prot.GetPingInterval()) + (m_host.m_bWchn ? " watched" : "") +
                        ((m_zntr.GetPhase() & CZntrMngr::PHASE_BUS_BUILD) ? " phase" : ""));
    };
    m_cmds.OnTestPc();
    // Inside the window, pings are 3600 apart and the bus-build phase bit is set; afterwards the
    // interval is 10, monitoring is on again and the bit is cleared.
    EXPECT_EQ(m_ran, (std::vector<std::string>{"ping 3600 phase"}));
    EXPECT_EQ(m_prot.GetPingInterval(), 10);
    EXPECT_TRUE(m_host.m_bWchn);
    EXPECT_EQ(m_zntr.GetPhase() & CZntrMngr::PHASE_BUS_BUILD, 0);

    m_ran.clear();
    // With the watch option on, monitoring stays on inside the window.
    m_prop.m_opt.m_bWatchTestprot = TRUE;
    m_cmds.OnTestPc();
    EXPECT_EQ(m_ran, (std::vector<std::string>{"ping 3600 watched phase"}));
}

// ------------------------------------------------------------------------------- maintenance

TEST_F(CCommandsTest, RunLogsShowAnUnreadableRunAndEndWithTheRunDialogsCancel)
{
    // The first search picks run 0, which cannot be read; the second picks run 7.
    std::vector<int> found = {0, 7};
    m_windows.wrtnFind = [&](HWND, int& nRun) {
        nRun = found.front();
        found.erase(found.begin());
        return static_cast<INT_PTR>(IDOK);
    };
    // Cancel in the run dialog ends the command, so the find callback is not called a third time.
    m_windows.wrtnDlg = [this](HWND, int nMode, int nRun, int) {
        m_ran.push_back("run " + std::to_string(nMode) + " " + std::to_string(nRun));
        return static_cast<INT_PTR>(IDCANCEL);
    };
    NTest::CMsgBoxAnswerer boxes({IDOK});
    // Run 0 gives only the error box, and run 7 opens in mode 1.
    m_cmds.OnWrtnLogs();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_STREQ(boxes.Last().text.GetString(),
                 "FEHLER: Das ausgewählte Wartungsprotokoll kann nicht eingelesen werden!");
    EXPECT_EQ(m_ran, (std::vector<std::string>{"run 1 7"}));
    // One log line for the whole command, although the find window opened twice.
    EXPECT_EQ(Log().count("Wartungsprotokoll gestartet..."), 1);
}

TEST_F(CCommandsTest, MaintenanceRunShowsAFailedPassAndGoesOn)
{
    int nPass = 0;
    m_windows.wrtnProcSearch = [&](HWND, int& nRun, int& nTmpl) {
        nRun = 3;
        nTmpl = 9;
        // OK on the first two passes, cancel on the third.
        return static_cast<INT_PTR>(++nPass <= 2 ? IDOK : IDCANCEL);
    };
    m_windows.wrtnDlg = [&](HWND, int nMode, int nRun, int nTmpl) -> INT_PTR {
        m_ran.push_back("run " + std::to_string(nMode) + " " + std::to_string(nRun) + " " + std::to_string(nTmpl));
        // The first pass fails with a standard exception; its message is shown and the loop goes
        // on.
        if (nPass == 1)
            throw std::runtime_error("Lesefehler");
        return IDOK;
    };
    NTest::CMsgBoxAnswerer boxes({IDOK});
    m_cmds.OnWrtn();
    // Both passes open run 3 with template 9 in mode 0.
    EXPECT_EQ(m_ran, (std::vector<std::string>{"run 0 3 9", "run 0 3 9"}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_NE(boxes.Last().text.Find("Lesefehler"), -1);
    // The runs are reloaded after each pass, the failed one included.
    EXPECT_EQ(m_host.m_calls, (std::vector<std::string>{"reload runs", "reload runs"}));
    EXPECT_EQ(m_zntr.GetPhase(), 1);
    EXPECT_EQ(Log().count("Wartungsläufe bearbeiten..."), 3) << "one line before each search";
    // The lock is free after the loop, although one pass threw.
    EXPECT_EQ(m_host.m_nLock, 0);
}

TEST_F(CCommandsTest, GroupsOpenTheChosenGroupUntilTheSearchIsCancelled)
{
    int nPass = 0;
    // The first pass chooses group 42 and the second cancels.
    m_windows.wrtnGrpSearch = [&](HWND, int& nId) {
        nId = 42;
        return static_cast<INT_PTR>(++nPass == 1 ? IDOK : IDCANCEL);
    };
    m_cmds.OnWrtnGrp();
    EXPECT_EQ(m_ran, (std::vector<std::string>{"grp 42"}));
    // One log line before each of the two searches.
    EXPECT_EQ(Log().count("Wartungsgruppen bearbeiten..."), 2);
}

// ------------------------------------------------------------------------------- BACnet

TEST_F(CCommandsTest, BACnetRebuildOnlyConnectedAndConfirmed)
{
    m_cmds.OnBACnetRebuild(); // not connected: nothing, no box
    EXPECT_TRUE(m_port.Writes().empty());

    m_zntr.SetConnected(1);
    // Cancel on the first try sends nothing; OK on the second sends the rebuild.
    NTest::CMsgBoxAnswerer boxes({IDCANCEL, IDOK});
    m_cmds.OnBACnetRebuild();
    EXPECT_TRUE(m_port.Writes().empty());
    m_cmds.OnBACnetRebuild();
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_STREQ(boxes.Last().caption.GetString(), "Alle BACnet Objekte neu anlegen");
    EXPECT_NE(boxes.Last().text.Find("HINWEIS: Zentrale führt einen Neustart aus !\n"), -1);
    EXPECT_EQ(m_port.Writes(), (std::vector<std::string>{"bacnet refreshnew\r\n"}));
    EXPECT_TRUE(Log().contains("BACnet Objekte neu angelegt..."));
}

class CBACnetAlarmTest : public CCommandsTest
{
  protected:
    void SetUp() override
    {
        // The base SetUp runs first, so protocol and unit are wired before the database.
        CCommandsTest::SetUp();
        // A fresh database file in the temporary folder with the application schema; commands
        // reach it through g_pDbManager.
        m_db.Init(&g_dbSchemaTvx);
        m_db.Create((m_dir.path() + "/alarm.mdb").toUtf8().constData());
        m_db.CheckDb();
        g_pDbManager = &m_db;
        // (value, alarm value): alike in the first and third row
        const int rows[][3] = {{1, 1, -1}, {2, 0, -1}, {3, 0, 0}, {4, 1, 0}};
        for (const auto& r : rows)
        {
            CDaoParams params;
            // Each row gives id, value and alarm value, bound in that order to the three
            // placeholders.
            params.Add(COleVariant(static_cast<LONG>(r[0])));
            params.Add(COleVariant(static_cast<LONG>(r[1])));
            params.Add(COleVariant(static_cast<LONG>(r[2])));
            ASSERT_TRUE(m_db.Execute("INSERT INTO MelderEA (MelderEAID, MelderSnr, Typ, Value, BACalarmVal) "
                                     "VALUES (?, 'D0000001', 'E', ?, ?)",
                                     params, FALSE));
        }
        // Connected, with BACnet firmware from the base SetUp; the bus status of 5 lets tests see
        // whether a reset set it to 0.
        m_zntr.SetConnected(1);
        m_prot.BusState().m_nStat1213 = 5;
    }
    void TearDown() override
    {
        // Global cleared before the database closes, in reverse order of SetUp.
        g_pDbManager = nullptr;
        m_db.Close();
        CCommandsTest::TearDown();
    }
    std::vector<int> AlarmValues()
    {
        // Read ordered by id, so index i holds row i+1.
        CDaoRecordset rs(m_db.GetDatabase());
        rs.Open(dbOpenSnapshot, "SELECT BACalarmVal FROM MelderEA ORDER BY MelderEAID");
        std::vector<int> values;
        for (; !rs.IsEOF(); rs.MoveNext())
            values.push_back(rs.GetFieldValue(0).ToLong());
        return values;
    }

    CDbManager m_db;
};

TEST_F(CBACnetAlarmTest, AlarmValuesThatEqualTheValueTurnOver)
{
    // One OK for the confirmation.
    NTest::CMsgBoxAnswerer boxes({IDOK});
    m_cmds.ResetBACnetAlarms();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_STREQ(boxes.Last().caption.GetString(), "BACnet Alarmmeldungen zurücksetzen");
    EXPECT_EQ(m_port.Writes(), (std::vector<std::string>{"bacnet clearalarm\r\n"}));
    // Rows 1 and 3, where value and alarm value are alike, flip from -1 to 0 and from 0 to -1;
    // rows 2 and 4 keep -1 and 0.
    EXPECT_EQ(AlarmValues(), (std::vector<int>{0, -1, -1, 0}));
    // The bus status is reset as well.
    EXPECT_EQ(m_prot.GetBusState().m_nStat1213, 0);
    EXPECT_TRUE(Log().contains("BACnet Alarmmeldungen zurückgesetzt, Anlagenzustand übernommen..."));
}

TEST_F(CBACnetAlarmTest, NothingStoredWhenTheUnitCannotBeTold)
{
    m_prot.SetLinkUp(0);
    // Two boxes are shown, while the database, the bus status and the log stay as they were.
    NTest::CMsgBoxAnswerer boxes({IDOK, IDOK});
    m_cmds.ResetBACnetAlarms();
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(AlarmValues(), (std::vector<int>{-1, -1, 0, 0}));
    EXPECT_EQ(m_prot.GetBusState().m_nStat1213, 5);
    EXPECT_FALSE(Log().contains("zurückgesetzt"));
}

TEST_F(CBACnetAlarmTest, CancelledOrWithoutBACnetNothingHappens)
{
    NTest::CMsgBoxAnswerer boxes({IDCANCEL});
    m_cmds.ResetBACnetAlarms();
    // Without BACnet firmware no box shows at all, so the single cancel answer covers both calls.
    m_zntr.SetFwBacnet(0);
    m_cmds.ResetBACnetAlarms();
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(m_port.Writes().empty());
    EXPECT_EQ(AlarmValues(), (std::vector<int>{-1, -1, 0, 0}));
}

} // namespace
