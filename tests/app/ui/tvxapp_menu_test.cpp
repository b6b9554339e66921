// The commands of the menus in the running program, as a user meets them: which are enabled,
// that a command refuses when it is reached without its right or window, the project files
// through the menu "&Datei", the factory reset and the About box.
#include "app/core/login.h"
#include "app/core/usrmngr.h"
#include "app/ui/about_dlg.h"
#include "app/ui/mainfrm.h"
#include "app/ui/mainres.h"
#include "app/ui/tvxview.h"
#include "editors/mrkr_mngr.h"
#include "link/prot_dp.h"
#include "link/ui/sim_dlg.h"
#include "link/zntr_mngr.h"
#include "logic/ui/vrkn_dlg.h"
#include "logic/vrkn_mngr.h"
#include "platform/base/profile.h"
#include "tests/app/core/usrfile_fixture.h"
#include "tests/app/ui/tvxapp_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/filedlg_answerer.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/serial/fake_serial_port.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/ui_input.h"

#include <QApplication>
#include <QFile>
#include <QMenu>

#include <ostream>

using namespace NTest;

namespace
{

// The text a forced command shows for a window the program lacks; the table test compares it for
// rows whose bWindow is set.
const char kUnavailable[] = "Diese Funktion ist in diesem Programm nicht verfügbar.";

// Each test starts on a new project with OTTO logged in in place of the admin and monitoring
// switched off.
class TvxAppMenu : public CTvxAppTest
{
  protected:
    void SetUp() override
    {
        CTvxAppTest::SetUp();
        ASSERT_TRUE(Start());
        // The bEnabled column of kMenu is judged with this user's rights.
        AddUser(*g_pUsrMngr, "OTTO", "Geheim-1", {NUsr::RIGHT_WRTN, NUsr::RIGHT_INBT, NUsr::RIGHT_SIM});
        ASSERT_TRUE(g_login.CheckLogin("OTTO", "Geheim-1"));
        // A new project switches monitoring on at the start; these commands are met with it off.
        ASSERT_TRUE(PumpUntil([] { return TvxApp()->g_bWchnOn != FALSE; }, 3000));
        // ID_WCHN toggles monitoring; it was seen on just before, so this turns it off, as the
        // assert checks.
        Choose(ID_WCHN);
        ASSERT_FALSE(m_app->g_bWchnOn);
    }
    // The command reached its handler past the menu's state (as a stray post would).
    void Force(UINT nID)
    {
        // OnCmdMsg is called directly, so the handler runs whatever state the menu item has; the
        // expectation is that some handler took the command.
        EXPECT_TRUE(Frame()->OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr));
    }
    CString Title() const
    {
        // The tests compare this title as "TVX4800-Projekt:" followed by the project name, or by
        // "nicht geladen !" when no project is open.
        return AfxGetMainWnd()->GetWindowText();
    }
    std::string ProjectPath(const char* name) const
    {
        // Project files are made in the test's program folder.
        return Home(name).toStdString();
    }
};

// ------------------------------------------------------------------------------- the table

struct SMenuCase
{
    const char* name;
    UINT nID;
    bool bEnabled; // in this program, with a project, rights 1, 2 and 4, monitoring off
    bool bWindow;  // opens a window another part provides (none does yet): refuses when forced
};

// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const SMenuCase& c, std::ostream* os)
{
    *os << c.name;
}

// The name of each row becomes the test name suffix, so names must be unique and use only letters,
// digits and underscores, hence "Oeffnen" and "Ueberwachung".
const SMenuCase kMenu[] = {
    {"Datei_Neu", ID_PROJECT_NEW, true, false},
    {"Datei_Oeffnen", ID_PROJECT_OPEN, true, false},
    {"Datei_SpeichernUnter", ID_PROJECT_COPY, true, false},
    {"Datei_Loeschen", ID_PROJECT_DELETE, true, false},
    {"Ansicht_Ueberwachung", ID_WCHN, true, false},
    {"Ansicht_Zustand", ID_SHOW_STATE, true, false},
    {"Ansicht_Protokoll", ID_SHOW_PROTOCOL, true, false},
    {"Ansicht_Projektinformationen", ID_PROJECT_INFO, true, false},
    {"Stammdaten_Melder", ID_MLDR, true, false},
    {"Stammdaten_Verknuepfung", ID_VRKN, true, false},
    {"Stammdaten_Merker", ID_MRKR, true, false},
    {"Stammdaten_BACnetObjekte", ID_BACNET_OBJECTS, false, false},
    {"Stammdaten_BACnetNeuAnlegen", ID_BACNET_REBUILD, false, false},
    {"Stammdaten_Einstellungen", ID_SETTINGS, true, false},
    {"Funktionen_Inbetriebnahme", ID_INBT, false, false}, // only with the unit linked
    {"Funktionen_Wartung", ID_WRTN, true, false},
    {"Funktionen_Wartungsgruppen", ID_WRTN_GRP, true, false},
    {"Funktionen_Wartungsvorlagen", ID_WRTN_TMPL, true, false},
    {"Funktionen_Werkseinstellung", ID_FACTORY_RESET, true, false},
    {"Funktionen_Datenabgleich", ID_DATA_SYNC, false, false}, // no firmware known, the unit not linked
    {"Protokoll_PC", ID_TEST_PC, true, false},
    {"Protokoll_3964R", ID_TEST_3964, true, false},
    {"Protokoll_Modbus", ID_TEST_MODBUS, true, false},
    {"Protokoll_Wartungsprotokolle", ID_WRTN_LOGS, true, false},
    {"Protokoll_Betriebsprotokolle", ID_OPERATING_LOGS, true, false},
    {"Protokoll_Logdatei", ID_LOGFILE, true, false},
    {"Hilfe_Info", ID_APP_ABOUT, true, false},
};

class TvxAppMenuTable : public TvxAppMenu, public ::testing::WithParamInterface<SMenuCase>
{
};

TEST_P(TvxAppMenuTable, EnabledAsTheProgramCanDoIt)
{
    const SMenuCase& c = GetParam();
    // MenuEnabled opens the popup first, so the state compared is the one its update sets.
    EXPECT_EQ(MenuEnabled(c.nID), c.bEnabled);
    if (!c.bWindow)
        return;
    // A window this program does not have: refused inside, nothing written to the log.
    CMsgBoxAnswerer boxes({IDOK});
    Force(c.nID);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_STREQ(boxes.Last().text.GetString(), kUnavailable);
}

// Each instance is named after its row, for example
// Menus/TvxAppMenuTable.EnabledAsTheProgramCanDoIt/Datei_Neu.
INSTANTIATE_TEST_SUITE_P(Menus, TvxAppMenuTable, ::testing::ValuesIn(kMenu),
                         [](const ::testing::TestParamInfo<SMenuCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------------------- project files

TEST_F(TvxAppMenu, NewProjectFromTheMenuBecomesTheOpenProject)
{
    CFileDlgAnswerer files;
    // The project name becomes the file's base name in capitals, NEUBAU, while the profile keeps
    // only the file name, "Neubau.mdb".
    files.AnswerPath(ProjectPath("Neubau.mdb").c_str());
    Choose(ID_PROJECT_NEW);
    EXPECT_STREQ(m_app->m_strProjectName.GetString(), "NEUBAU");
    EXPECT_STREQ(Title().GetString(), "TVX4800-Projekt:  NEUBAU");
    EXPECT_STREQ(NPlat::GetProfileString("Last Project", "Path", "").GetString(), "Neubau.mdb");
    // Exactly one chooser was shown, and its title is "Neu".
    ASSERT_EQ(files.Count(), 1);
    EXPECT_STREQ(files.Choosers().front().title.GetString(), "Neu");
    EXPECT_TRUE(UserInfoLog().contains("Neues Projekt NEUBAU angelegt..."));
}

// Ctrl+N and Ctrl+O are the project's "Neu" and "Öffnen": their file choosers ask, and the
// message list stays as it was (the framework's document commands would empty it).
TEST_F(TvxAppMenu, CtrlNAndCtrlOChooseAProjectFile)
{
    QWidget* w = Frame()->GetWidget();
    // Key shortcuts reach only the active window, so the frame is activated and the test waits for
    // it before pressing.
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == w; }));
    View()->AddMessage("Meldung vor den Tasten");
    // The row count is taken before the keys; if it is the same afterwards, neither key emptied
    // the message list.
    const int nRows = View()->m_grid.GetRowCount();
    CFileDlgAnswerer files;
    // One cancel is queued for each of the two choosers the keys open.
    files.AnswerCancel();
    files.AnswerCancel();
    PressKey(View()->GetWidget(), Qt::Key_N, Qt::ControlModifier);
    PumpFor(50);
    PressKey(View()->GetWidget(), Qt::Key_O, Qt::ControlModifier);
    PumpFor(50);
    ASSERT_EQ(files.Count(), 2);
    EXPECT_STREQ(files.Choosers()[0].title.GetString(), "Neu");
    EXPECT_STREQ(files.Choosers()[1].filter.GetString(), "Projektdateien (*.mdb)|*.mdb|Alle Dateien (*.*)|*.*|");
    // OFN_FILEMUSTEXIST on the second chooser: "Öffnen" takes only a file that exists.
    EXPECT_EQ(files.Choosers()[1].flags & OFN_FILEMUSTEXIST, static_cast<DWORD>(OFN_FILEMUSTEXIST));
    EXPECT_EQ(View()->m_grid.GetRowCount(), nRows);
    // Both choosers were cancelled, so the project TVX is still the open one.
    EXPECT_STREQ(Title().GetString(), "TVX4800-Projekt:  TVX");
}

TEST_F(TvxAppMenu, CopyThenDeleteLeavesNoProjectAndGreysTheCommandsThatNeedOne)
{
    CFileDlgAnswerer files;
    files.AnswerPath(ProjectPath("Kopie.mdb").c_str());
    // IDYES answers the copy's box; the copy then becomes the open project, as the title shows.
    CMsgBoxAnswerer boxes({IDYES});
    Choose(ID_PROJECT_COPY);
    EXPECT_STREQ(Title().GetString(), "TVX4800-Projekt:  KOPIE");
    EXPECT_TRUE(QFile::exists(Home("Kopie.mdb")));

    // IDYES is queued for the question "Projekt KOPIE wirklich löschen ?" checked below.
    boxes.Answer({IDYES});
    Choose(ID_PROJECT_DELETE);
    EXPECT_STREQ(boxes.Last().text.GetString(), "Projekt KOPIE wirklich löschen ?");
    EXPECT_FALSE(QFile::exists(Home("Kopie.mdb")));
    // With no project loaded, copy and delete are greyed, while "Öffnen" stays enabled to load
    // one.
    EXPECT_STREQ(Title().GetString(), "TVX4800-Projekt: nicht geladen !");
    EXPECT_FALSE(MenuEnabled(ID_PROJECT_COPY));
    EXPECT_FALSE(MenuEnabled(ID_PROJECT_DELETE));
    EXPECT_TRUE(MenuEnabled(ID_PROJECT_OPEN));
}

TEST_F(TvxAppMenu, ProjectCommandsWithoutRightTwoOrWhileMonitoring)
{
    // The flag is set directly, without the command, only for the menu check, and is reset at
    // once.
    m_app->g_bWchnOn = TRUE;
    EXPECT_FALSE(MenuEnabled(ID_PROJECT_NEW));
    EXPECT_FALSE(MenuEnabled(ID_PROJECT_OPEN));
    m_app->g_bWchnOn = FALSE;

    AddUser(*g_pUsrMngr, "ANNA", "Geheim-2", {NUsr::RIGHT_WRTN});
    // ANNA has only RIGHT_WRTN, so each project command and the factory reset must be greyed.
    ASSERT_TRUE(g_login.CheckLogin("ANNA", "Geheim-2"));
    for (const UINT id : {ID_PROJECT_NEW, ID_PROJECT_OPEN, ID_PROJECT_COPY, ID_PROJECT_DELETE, ID_FACTORY_RESET})
        EXPECT_FALSE(MenuEnabled(id)) << id;
    // A posted command is not run; reached all the same, the command refuses.
    CMsgBoxAnswerer boxes;
    // Sent through the frame's command routing with the item greyed, no handler shows a box; Force
    // below reaches the handler itself, which answers with the box about rights.
    Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_PROJECT_DELETE, 1), 0);
    PumpFor(50);
    EXPECT_EQ(boxes.Count(), 0);
    boxes.Answer({IDOK});
    Force(ID_PROJECT_DELETE);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_STREQ(boxes.Last().text.GetString(), "Sie haben keine Berechtigung für diese Funktion !");
    // The refused delete left the project open.
    EXPECT_FALSE(m_app->m_strProjectName.IsEmpty());
}

// ------------------------------------------------------------------------------- factory reset

TEST_F(TvxAppMenu, FactoryResetTellsOfTheDeletedDataOnlyAfterTheAnswer)
{
    // The port may already be open from the start, so it is opened only when it is not.
    if (!m_pFakePort->IsOpen())
        m_pFakePort->Open(1);
    // With the link up, the reset goes out to the unit over the fake port.
    g_pProt->SetLinkUp(1);
    // Lines on their way before (the supervision's keep-alive ping) are answered first.
    ASSERT_TRUE(PumpUntil(
        [&] {
            // The queue is empty when GetCmdIn equals GetCmdOut; until then each line written is
            // cleared and answered "OK\r\n", so earlier commands drain first.
            if (g_pProt->GetCmdIn() == g_pProt->GetCmdOut())
                return true;
            if (!m_pFakePort->Written().empty())
            {
                m_pFakePort->ClearWrites();
                m_pFakePort->Deliver("OK\r\n");
            }
            return false;
        },
        5000));
    // Writes are cleared so the search for "clear\r\n" sees only what the reset sends.
    m_pFakePort->ClearWrites();
    // Two boxes come up before the unit has answered, and both get OK.
    CMsgBoxAnswerer boxes({IDOK, IDOK});
    Choose(ID_FACTORY_RESET);
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_NE(m_pFakePort->Written().find("clear\r\n"), std::string::npos);
    PumpFor(300);
    // The third box, the success notice, must wait for the unit's reply.
    EXPECT_EQ(boxes.Count(), 2) << "no success while the unit has not answered";

    // The answer for the third box is queued before the reply that brings it up is delivered.
    boxes.Answer({IDOK});
    m_pFakePort->Deliver("OK\r\n");
    EXPECT_TRUE(PumpUntil([&] { return boxes.Count() == 3; }, 3000));
    EXPECT_STREQ(boxes.Last().text.GetString(), "Zentralendaten wurden gelöscht.");
}

TEST_F(TvxAppMenu, SimulationOpensOneWindowThatGoesWithTheProject)
{
    // Without a link the item is greyed; SetLinkUp(1) below enables it.
    EXPECT_FALSE(MenuEnabled(ID_SIMULATION)) << "only with the unit linked";
    if (!m_pFakePort->IsOpen())
        m_pFakePort->Open(1);
    g_pProt->SetLinkUp(1);
    ASSERT_TRUE(MenuEnabled(ID_SIMULATION));
    CMsgBoxAnswerer boxes({IDOK}); // the new project has no modules on the bus
    Choose(ID_SIMULATION);
    CSimDlg* pSim = CSimDlg::GetOpen();
    ASSERT_NE(pSim, nullptr);
    EXPECT_TRUE(m_app->g_bWchnOn) << "the simulation switches monitoring on";
    Choose(ID_SIMULATION);
    EXPECT_EQ(CSimDlg::GetOpen(), pSim) << "a second choice brings the open one forward";
    // Monitoring is off again, so CloseProject asks nothing and must close the simulation window
    // by itself.
    Choose(ID_WCHN); // closing later asks nothing

    TvxApp()->CloseProject();
    EXPECT_EQ(CSimDlg::GetOpen(), nullptr);
}

// ------------------------------------------------------------------------------- settings

TEST_F(TvxAppMenu, SettingsOpenTheOptionsSheetOnlyWithRightTwo)
{
    QString caption;
    // The handler notes the dialog's caption and closes it with Escape, so Choose returns with the
    // dialog gone.
    DriveNextModal([&](QWidget* w) {
        caption = w->windowTitle();
        PressEscape(w);
    });
    Choose(ID_SETTINGS);
    // An empty caption after the wait fails the comparison below.
    PumpUntil([&] { return !caption.isEmpty(); }, 5000);
    EXPECT_EQ(caption, "Einstellungen");
    EXPECT_TRUE(UserInfoLog().contains("Einstellungen bearbeiten..."));

    AddUser(*g_pUsrMngr, "ANNA", "Geheim-2", {NUsr::RIGHT_WRTN});
    ASSERT_TRUE(g_login.CheckLogin("ANNA", "Geheim-2"));
    // The item depends only on an open project; the right is tested inside the command, which
    // shows the box and logs the refusal.
    EXPECT_TRUE(MenuEnabled(ID_SETTINGS)) << "enabled with a project; the command tests the right";
    CMsgBoxAnswerer boxes({IDOK});
    Choose(ID_SETTINGS);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_STREQ(boxes.Last().text.GetString(), "Sie haben keine Berechtigung Einstellungen vorzunehmen !");
    EXPECT_TRUE(UserInfoLog().contains("Einstellungen bearbeiten : Zugriff verweigert !!!"));
}

TEST_F(TvxAppMenu, MarkersOpenTheMarkerEditorAndAreLogged)
{
    QString caption;
    DriveNextModal([&](QWidget* w) {
        caption = w->windowTitle();
        PressEscape(w);
    });
    Choose(ID_MRKR);
    PumpUntil([&] { return !caption.isEmpty(); }, 5000);
    // The extra pump lets the editor finish closing, so its manager is already gone when it is
    // checked.
    PumpFor(50);
    EXPECT_EQ(caption, "Merkerstammdaten");
    EXPECT_TRUE(UserInfoLog().contains("Merker bearbeiten..."));
    EXPECT_EQ(g_pMrkrMngr, nullptr) << "the editor's manager went with it";
}

TEST_F(TvxAppMenu, LinksOpenTheLinkEditorWhichSwitchesMonitoringForASend)
{
    QString caption;
    DriveNextModal([&](QWidget* w) {
        caption = w->windowTitle();
        PressEscape(w);
    });
    Choose(ID_VRKN);
    PumpUntil([&] { return !caption.isEmpty(); }, 5000);
    PumpFor(50);
    EXPECT_EQ(caption, "Verknüpfungen");
    EXPECT_TRUE(UserInfoLog().contains("Verknüpfungen bearbeiten..."));
    EXPECT_EQ(g_pVrknMngr, nullptr) << "the editor's manager went with it";

    // Sending with monitoring on switches it off through the main view and, the unit not
    // linked, on again at once.
    Choose(ID_WCHN);
    ASSERT_TRUE(m_app->g_bWchnOn);
    // Counts are taken before the send; each must grow by exactly one.
    const int nOn = UserInfoLog().count("Überwachungsmodus aktiviert...");
    const int nOff = UserInfoLog().count("Überwachungsmodus beendet...");
    bool bSent = false;
    DriveNextModal([&](QWidget* w) {
        // The dialog is reached through its CWnd so the send command goes straight to it before
        // Escape closes it.
        CDialog* pDlg = dynamic_cast<CDialog*>(CWnd::FromWidget(w));
        ASSERT_NE(pDlg, nullptr);
        pDlg->SendMessage(WM_COMMAND, CVrknDlg::ID_VRKN_SEND, 0);
        bSent = true;
        PressEscape(w);
    });
    Choose(ID_VRKN);
    PumpUntil([&] { return bSent; }, 5000);
    PumpFor(50);
    EXPECT_TRUE(m_app->g_bWchnOn);
    EXPECT_EQ(UserInfoLog().count("Überwachungsmodus beendet..."), nOff + 1);
    EXPECT_EQ(UserInfoLog().count("Überwachungsmodus aktiviert..."), nOn + 1);
    // Monitoring is switched off again, as the other tests expect.
    Choose(ID_WCHN);
}

// ------------------------------------------------------------------------------- test windows, log viewer

TEST_F(TvxAppMenu, PcProtocolTestWindowIsLoggedAroundItsRun)
{
    bool shown = false;
    DriveNextModal([&](QWidget* w) {
        shown = true;
        PressEscape(w);
    });
    Choose(ID_TEST_PC);
    PumpUntil([&] { return shown; }, 5000);
    PumpFor(100);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(UserInfoLog().contains("Funktion -PC Protokoll testen- gestartet..."));
    EXPECT_TRUE(UserInfoLog().contains("Funktion -PC Protokoll testen- beendet..."));
    // The ping interval is read after the test window has closed.
    EXPECT_EQ(g_pProt->GetPingInterval(), 10);
}

TEST_F(TvxAppMenu, LogViewerWithoutAChosenFileGoesAgain)
{
    CFileDlgAnswerer files;
    // A cancelled chooser ends the command: only one chooser is counted.
    files.AnswerCancel();
    Choose(ID_LOGFILE);
    EXPECT_EQ(files.Count(), 1);
    // Anything posted after the command runs here, before TearDown.
    PumpFor(50);
}

// ------------------------------------------------------------------------------- About

TEST_F(TvxAppMenu, AboutBoxFromTheMenu)
{
    QString version;
    DriveNextModal([&](QWidget* w) {
        // The version text is read and a picture saved while the box is open, before OK closes it.
        version = TextOf(w, CAboutDlg::IDC_VERSION);
        SavePicture(w, "about_from_menu");
        ClickButton(w, IDOK);
    });
    Choose(ID_APP_ABOUT);
    PumpUntil([&] { return !version.isEmpty(); }, 3000);
    EXPECT_EQ(version, "Version 3.4.21");
}

} // namespace
