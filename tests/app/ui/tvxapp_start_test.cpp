// The program's start-up on a program folder as a user meets it: the first start with the
// installation's password, the second start, a missing or damaged project, a refused login; and
// the database owner surviving a failed open.
#include "app/core/login.h"
#include "app/core/settingsfile.h"
#include "app/core/usrmngr.h"
#include "app/ui/mainfrm.h"
#include "app/ui/mainres.h"
#include "app/ui/tvxview.h"
#include "framework/dbmanager.h"
#include "link/zntr_mngr.h"
#include "platform/base/profile.h"
#include "project/mldr_mngr.h"
#include "tests/app/ui/tvxapp_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/filedlg_answerer.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/sqlite_shell.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/program_boxes.h"
#include "tests/support/ui/texts_whole.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <sys/stat.h>

using namespace NTest;

namespace
{
const char kFallBack[] = "\n\nEs wird stattdessen die Standarddatei TVX.MDB geladen.";

QString MissingText(const QString& path)
{
    return "Die Projektdatenbank: " + path + " konnte nicht gefunden werden !" + kFallBack;
}

QString OwnFileText(const QString& path)
{
    return "Die Datei " + path + " gehört zum Programm selbst und kann nicht als Projektdatei verwendet werden." +
           kFallBack;
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TvxAppStart : public CTvxAppTest
{
  protected:
    // A first start, then settings.ini names a copy of its project under the file name given.
    void FirstStartThenPointAt(const char* name, const QString& file)
    {
        {
            CMsgBoxAnswerer boxes;
            ASSERT_TRUE(Start());
            EXPECT_GE(CloseAndExit(), 0);
        }
        ASSERT_TRUE(QFile::copy(Home("TVX.MDB"), Home(file)));
        SetLastProject(name, Home(file));
        qunsetenv(NUsr::kAdminPasswordVar);
    }
    // A first start, monitoring switched off, then "Neu" makes the project file given in the
    // program folder and opens it.
    void FirstStartThenNew(const char* file)
    {
        ASSERT_TRUE(Start());
        ASSERT_TRUE(PumpUntil([this] { return m_app->g_bWchnOn != FALSE; }, 3000));
        Choose(ID_WCHN);
        CFileDlgAnswerer files;
        files.AnswerPath(Home(file).toUtf8().constData());
        Choose(ID_PROJECT_NEW);
        ASSERT_EQ(QString::fromUtf8(m_app->m_strProjectPath.GetString()), Home(file));
    }
    // A project database of this program, cut inside its first page: damaged.
    void Damage(const QString& file)
    {
        ASSERT_TRUE(QFile::resize(Home(file), 1000));
    }
};
} // namespace

// A fresh folder: the default project is made without a word about a missing one; ADMIN is made
// with the installation's password; the main window shows the status page under the project's
// title.
TEST_F(TvxAppStart, FirstStartMakesAdminAndTheDefaultProject)
{
    CMsgBoxAnswerer boxes; // any box fails the test
    ASSERT_TRUE(Start());
    EXPECT_EQ(boxes.Count(), 0);

    EXPECT_STREQ(static_cast<const char*>(g_login.g_curUser.m_strName), "ADMIN");
    EXPECT_TRUE(QFile::exists(Home("TVX.MDB")));
    // The files with the accounts and the automatic login are for the user's eyes only.
    for (const char* name : {"TVX.USR", "settings.ini"})
    {
        struct stat st = {};
        ASSERT_EQ(::stat(Home(name).toUtf8().constData(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
    EXPECT_STREQ(m_app->m_strProjectName.GetString(), "TVX");
    EXPECT_EQ(QString::fromUtf8(m_app->m_strProjectPath.GetString()), Home("TVX.MDB"));
    EXPECT_STREQ(NPlat::GetProfileString("Last Project", "Path", "").GetString(), "TVX.MDB")
        << "in the program folder: remembered relative to it";

    ASSERT_NE(Frame(), nullptr);
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(Frame()->GetWidget()->windowTitle(), "TVX4800-Projekt:  TVX");
    EXPECT_TRUE(View()->GetWidget()->isVisible());
    EXPECT_TRUE(View()->m_grid.GetWidget()->isVisible());
    EXPECT_TRUE(View()->TimersRunning());

    const QString log = UserInfoLog();
    EXPECT_TRUE(log.contains("========== START - TVX-SOFTWARE V3.4.21 ==========")) << log.toStdString();
    EXPECT_TRUE(log.contains("Projektdatenbank: TVX.MDB"));
    EXPECT_FALSE(log.contains("konnte nicht gefunden werden")) << log.toStdString();

    Frame()->GetWidget()->resize(1200, 700);
    Frame()->RecalcLayout();
    Frame()->OnIdleUpdateCmdUI();
    PumpFor(300); // the state icon follows its pane at the next tick
    EXPECT_EQ(ClippedTexts(Frame()->GetWidget()), std::vector<std::string>{});
    SavePicture(Frame()->GetWidget(), "main_window");

    EXPECT_GE(CloseAndExit(), 0);
    EXPECT_TRUE(UserInfoLog().contains("========== EXIT - TVX-SOFTWARE  =========="));
    EXPECT_EQ(g_pDbManager, nullptr);
    EXPECT_EQ(g_pUsrMngr, nullptr);
}

// Two installations started one after the other, each in a fresh folder of its own: each makes
// and opens its own default project, its log names that file, and the second leaves every file
// of the first as it was.
TEST_F(TvxAppStart, EachFreshFolderMakesAndOpensItsOwnProject)
{
    QTemporaryDir second;
    ASSERT_TRUE(second.isValid());
    for (const QString& folder : {Home(), second.path()})
    {
        SCOPED_TRACE(folder.toStdString());
        qputenv("TVX_HOME", folder.toUtf8());
        const Files first = FilesIn(Home());
        {
            CMsgBoxAnswerer boxes; // no box about a project gone missing
            ASSERT_TRUE(Start());
            EXPECT_EQ(std::string(m_app->m_strProjectPath.GetString()), (folder + "/TVX.MDB").toStdString());
            EXPECT_EQ(Frame()->GetWidget()->windowTitle(), "TVX4800-Projekt:  TVX");
            EXPECT_GE(CloseAndExit(), 0);
        }
        EXPECT_TRUE(QFile::exists(folder + "/TVX.MDB"));
        EXPECT_TRUE(QFile::exists(folder + "/TVX4800.conf"));
        const QString log = UserInfoLog(folder);
        EXPECT_TRUE(log.contains("Projektdatenbank: TVX.MDB\r\n")) << log.toStdString();
        EXPECT_FALSE(log.contains(folder == Home() ? second.path() : Home())) << log.toStdString();
        if (folder != Home())
        {
            EXPECT_EQ(Changed(first, FilesIn(Home())), std::vector<std::string>{});
        }
    }
    // The first folder still opens its own project by the path its registry values keep, relative
    // to the folder.
    qputenv("TVX_HOME", Home().toUtf8());
    ASSERT_TRUE(QFile::remove(Home("settings.ini")));
    CMsgBoxAnswerer boxes;
    const QString logBefore = UserInfoLog();
    ASSERT_TRUE(Start());
    EXPECT_EQ(QString::fromUtf8(m_app->m_strProjectPath.GetString()), Home("TVX.MDB"));
    const QString added = UserInfoLog().mid(logBefore.size());
    EXPECT_TRUE(added.contains("Projektdatenbank: TVX.MDB\r\n")) << added.toStdString();
    EXPECT_FALSE(added.contains(second.path())) << added.toStdString();
}

// "Neu" makes a project inside the program folder; the whole folder copied ("cp -a") and both
// started in turn: each opens its own project, names it in its log and title, and what is changed
// in one stays there.
TEST_F(TvxAppStart, CopiedProgramFolderOpensItsOwnProject)
{
    {
        CMsgBoxAnswerer boxes;
        ASSERT_NO_FATAL_FAILURE(FirstStartThenNew("P.MDB"));
        EXPECT_EQ(boxes.Count(), 0);
        EXPECT_GE(CloseAndExit(), 0);
    }
    qunsetenv(NUsr::kAdminPasswordVar);
    CSettingsFile file;
    ASSERT_TRUE(file.Load(Home("settings.ini").toUtf8().constData()));
    EXPECT_STREQ(file.m_strProjectPath.GetString(), "P.MDB");
    EXPECT_STREQ(NPlat::GetProfileString("Last Project", "Path", "").GetString(), "P.MDB");

    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    const QString copy = parent.filePath("A2");
    ASSERT_EQ(QProcess::execute("cp", {"-a", Home(), copy}), 0);
    const QByteArray original = Bytes(Home("P.MDB"));
    for (const QString& folder : {copy, Home()})
    {
        SCOPED_TRACE(folder.toStdString());
        const QString other = folder == copy ? Home() : copy;
        qputenv("TVX_HOME", folder.toUtf8());
        const QString logBefore = UserInfoLog(folder);
        CMsgBoxAnswerer boxes;
        ASSERT_TRUE(Start("admin", INITIAL_PASSWORD));
        EXPECT_EQ(QString::fromUtf8(m_app->m_strProjectPath.GetString()), folder + "/P.MDB");
        EXPECT_EQ(Frame()->GetWidget()->windowTitle(), "TVX4800-Projekt:  P");
        if (folder == copy)
            MakeModule(7);
        else
        {
            NMldr::CCard card;
            EXPECT_FALSE(g_pMldrMngr->FirstCardFromBus(card, 1)) << "the copy's module stayed in the copy";
            g_pMldrMngr->OnCloseCard();
        }
        EXPECT_GE(CloseAndExit(), 0);
        const QString added = UserInfoLog(folder).mid(logBefore.size());
        EXPECT_TRUE(added.contains("Projektdatenbank: P.MDB")) << added.toStdString();
        EXPECT_FALSE(added.contains(other)) << added.toStdString();
        if (folder == copy)
        {
            EXPECT_EQ(Bytes(Home("P.MDB")), original) << "the copy wrote the first folder's project";
        }
    }
}

// The unit's links held off for a project made by "Neu" inside the program folder: a copy of the
// whole folder ("cp -a") opens its copy of the project held off too, and a hold ended in the copy
// leaves the first folder's.
TEST_F(TvxAppStart, CopiedProgramFolderKeepsTheHoldOnTheLinks)
{
    {
        CMsgBoxAnswerer boxes;
        ASSERT_NO_FATAL_FAILURE(FirstStartThenNew("P.MDB"));
        ASSERT_NE(g_pZntrMngr, nullptr);
        ASSERT_TRUE(g_pZntrMngr->SetPrgStale(true));
        EXPECT_GE(CloseAndExit(), 0);
    }
    qunsetenv(NUsr::kAdminPasswordVar);
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    const QString copy = parent.filePath("A2");
    ASSERT_EQ(QProcess::execute("cp", {"-a", Home(), copy}), 0);
    for (const QString& folder : {copy, Home()})
    {
        SCOPED_TRACE(folder.toStdString());
        qputenv("TVX_HOME", folder.toUtf8());
        CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        ASSERT_TRUE(Start("admin", INITIAL_PASSWORD));
        ASSERT_EQ(QString::fromUtf8(m_app->m_strProjectPath.GetString()), folder + "/P.MDB");
        ASSERT_NE(g_pZntrMngr, nullptr);
        EXPECT_TRUE(g_pZntrMngr->GetPrgStale()) << "the project lost its hold on the links";
        if (folder == copy)
        {
            EXPECT_TRUE(g_pZntrMngr->SetPrgStale(false));
        }
        EXPECT_GE(CloseAndExit(), 0);
    }
}

// The second start opens the project that settings.ini names, without a box; the account made
// at the first start logs in with its password.
TEST_F(TvxAppStart, SecondStartOpensTheLastProject)
{
    FirstStartThenPointAt("ANLAGE", "ANLAGE.MDB");

    ASSERT_TRUE(Start("admin", INITIAL_PASSWORD));
    EXPECT_STREQ(m_app->m_strProjectName.GetString(), "ANLAGE");
    EXPECT_EQ(QString::fromUtf8(m_app->m_strProjectPath.GetString()), Home("ANLAGE.MDB"));
    EXPECT_EQ(Frame()->GetWidget()->windowTitle(), "TVX4800-Projekt:  ANLAGE");
}

// settings.ini that names a project's path but no name opens that project under the name of its
// file: a project the commands and the title count as open.
TEST_F(TvxAppStart, ProjectPathWithoutANameOpensThatProject)
{
    FirstStartThenPointAt("", "Halle Nord.mdb");

    ASSERT_TRUE(Start());
    EXPECT_TRUE(m_app->IsProjectLoaded());
    EXPECT_STREQ(m_app->m_strProjectName.GetString(), "HALLE NORD");
    EXPECT_EQ(QString::fromUtf8(m_app->m_strProjectPath.GetString()), Home("Halle Nord.mdb"));
    EXPECT_EQ(Frame()->GetWidget()->windowTitle(), "TVX4800-Projekt:  HALLE NORD");
    EXPECT_TRUE(MenuEnabled(ID_FILE_PRINT)) << "a project is open";
}

// A project file that is gone: the box, then the default project of the program folder; the
// registry names the fallback, settings.ini keeps what it had.
TEST_F(TvxAppStart, MissingProjectFallsBackToTheDefault)
{
    const QString gone = Home("WEG.MDB");
    SetLastProject("WEG", gone);
    CMsgBoxAnswerer boxes({IDOK});
    ASSERT_TRUE(Start());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(QString::fromUtf8(boxes.Last().text.GetString()), MissingText(gone));
    EXPECT_STREQ(m_app->m_strProjectName.GetString(), "TVX");
    EXPECT_EQ(QString::fromUtf8(m_app->m_strProjectPath.GetString()), Home("TVX.MDB"));
    EXPECT_STREQ(NPlat::GetProfileString("Last Project", "Name", "").GetString(), "TVX");
    CSettingsFile file;
    ASSERT_TRUE(file.Load(Home("settings.ini").toUtf8().constData()));
    EXPECT_EQ(QString::fromUtf8(file.m_strProjectPath.GetString()), "WEG.MDB")
        << "the same file, relative to the folder";
    EXPECT_TRUE(UserInfoLog().contains("konnte nicht gefunden werden"));
}

// settings.ini edited by hand to name the program's user file as the project: the start says so and
// takes the default project as for a project gone missing, and the user file stays as it was.
TEST_F(TvxAppStart, UserFileNamedAsTheProjectFallsBackToTheDefault)
{
    {
        CMsgBoxAnswerer boxes;
        ASSERT_TRUE(Start());
        EXPECT_GE(CloseAndExit(), 0);
    }
    qunsetenv(NUsr::kAdminPasswordVar);
    SetLastProject("TVX", Home("TVX.USR"));
    QFile usr(Home("TVX.USR"));
    ASSERT_TRUE(usr.open(QIODevice::ReadOnly));
    const QByteArray before = usr.readAll();
    usr.close();

    CMsgBoxAnswerer boxes({IDOK});
    ASSERT_TRUE(Start("admin", INITIAL_PASSWORD));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(QString::fromUtf8(boxes.Last().text.GetString()), OwnFileText(Home("TVX.USR")));
    EXPECT_EQ(QString::fromUtf8(m_app->m_strProjectPath.GetString()), Home("TVX.MDB"));
    EXPECT_GE(CloseAndExit(), 0);
    ASSERT_TRUE(usr.open(QIODevice::ReadOnly));
    EXPECT_EQ(usr.readAll(), before);
}

// The default project made at the first start and deleted since: it has gone missing, and the
// next start says so before it makes it again.
TEST_F(TvxAppStart, DefaultProjectGoneSinceTheFirstStartIsReported)
{
    {
        CMsgBoxAnswerer boxes;
        ASSERT_TRUE(Start());
        EXPECT_GE(CloseAndExit(), 0);
    }
    qunsetenv(NUsr::kAdminPasswordVar);
    ASSERT_TRUE(QFile::remove(Home("TVX.MDB")));
    CMsgBoxAnswerer boxes({IDOK});
    ASSERT_TRUE(Start("admin", INITIAL_PASSWORD));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(QString::fromUtf8(boxes.Last().text.GetString()), MissingText("TVX.MDB"));
    EXPECT_TRUE(QFile::exists(Home("TVX.MDB")));
    EXPECT_EQ(QString::fromUtf8(m_app->m_strProjectPath.GetString()), Home("TVX.MDB"));
    EXPECT_TRUE(UserInfoLog().contains("konnte nicht gefunden werden"));
}

// A damaged project database ends the start-up with the database's box and a clean exit: the
// user's project is not left for the default one, and settings.ini still names it.
TEST_F(TvxAppStart, DamagedProjectEndsTheStartCleanly)
{
    FirstStartThenPointAt("KAPUTT", "KAPUTT.MDB");
    Damage("KAPUTT.MDB");
    const QByteArray before = Bytes(Home("KAPUTT.MDB"));
    CMsgBoxAnswerer boxes({IDOK});
    EXPECT_FALSE(Start());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(QString::fromUtf8(boxes.Last().text.GetString()).contains("ist beschädigt"))
        << boxes.Last().text.GetString();
    EXPECT_EQ(boxes.Last().flags & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
    EXPECT_FALSE(m_app->IsProjectLoaded());
    ExitAfterFailedStart();
    EXPECT_EQ(g_pDbManager, nullptr);
    EXPECT_EQ(Bytes(Home("KAPUTT.MDB")), before);
    CSettingsFile file;
    ASSERT_TRUE(file.Load(Home("settings.ini").toUtf8().constData()));
    EXPECT_EQ(QString::fromUtf8(file.m_strProjectPath.GetString()), "KAPUTT.MDB");
}

// settings.ini names an existing file that is no project database of this program, or a file of
// the program (also of another installation), or a folder: the start says what it is and opens
// the default project instead of ending at every start; the file stays as it was.
TEST_F(TvxAppStart, NamedFileThatIsNoProjectFallsBackToTheDefault)
{
    FirstStartThenPointAt("ANLAGE", "ANLAGE.MDB");
    QTemporaryDir other; // another installation's folder, where a project was made as "TVX.USR"
    ASSERT_TRUE(other.isValid());
    ASSERT_TRUE(QFile::copy(Home("TVX.MDB"), other.filePath("TVX.USR")));
    const auto write = [](const QString& path, const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(Home("Fremd.mdb"), "Kein Projekt, sondern die Datei eines anderen Programms.\n");
    write(Home("Leer.mdb"), "");
    write(Home("TVX/log/Dp261216.log"), "261216 08:15:02 Meldung\r\n");
    const QString userProfile = QString::fromUtf8(NPlat::UserProfileFile().GetString());
    write(userProfile, "[Login]\nUser=MEIER\n");
    ASSERT_TRUE(QDir().mkpath(Home("Ordner")));
    const QString foreign = " ist keine Projektdatenbank dieses Programms.";
    const struct
    {
        QString path;
        QString text;
    } cases[] = {
        {Home("Fremd.mdb"), "Die Datei " + Home("Fremd.mdb") + foreign + kFallBack},
        {Home("Leer.mdb"), "Die Datei " + Home("Leer.mdb") + foreign + kFallBack},
        {other.filePath("TVX.USR"), OwnFileText(other.filePath("TVX.USR"))},
        {userProfile, OwnFileText(userProfile)},
        {Home("TVX/log/Dp261216.log"), OwnFileText(Home("TVX/log/Dp261216.log"))},
        {Home("Ordner"),
         Home("Ordner") + " ist ein Ordner und kann nicht als Projektdatei verwendet werden." + kFallBack},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path.toStdString());
        SetLastProject("ANLAGE", c.path);
        const QByteArray before = Bytes(c.path);
        CMsgBoxAnswerer boxes({IDOK});
        ASSERT_TRUE(Start("admin", INITIAL_PASSWORD));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(QString::fromUtf8(boxes.Last().text.GetString()), c.text);
        EXPECT_EQ(QString::fromUtf8(m_app->m_strProjectPath.GetString()), Home("TVX.MDB"));
        EXPECT_EQ(Frame()->GetWidget()->windowTitle(), "TVX4800-Projekt:  TVX");
        EXPECT_GE(CloseAndExit(), 0);
        EXPECT_EQ(Bytes(c.path), before);
    }
}

// The main window is made while the password check runs, hidden, and has no part in the program
// before the project is open: a box of the failing open has no owner, and the start that ends
// there leaves no window behind.
TEST_F(TvxAppStart, TheMainWindowMadeDuringTheLoginWaitsForTheProject)
{
    FirstStartThenPointAt("KAPUTT", "KAPUTT.MDB");
    Damage("KAPUTT.MDB");
    const auto hiddenFrames = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += dynamic_cast<CMainFrame*>(CWnd::FromWidget(w)) && !w->isVisible();
        return n;
    };
    int framesDuringBox = -1;
    HWND owner = reinterpret_cast<HWND>(1);
    auto previous = NPlat::SetMessageBoxHandler([&](const NPlat::MsgBoxArgs& args) {
        framesDuringBox = hiddenFrames();
        owner = args.hOwner;
        return IDOK;
    });
    EXPECT_FALSE(Start());
    NPlat::SetMessageBoxHandler(std::move(previous));
    EXPECT_EQ(framesDuringBox, 1);
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
    ExitAfterFailedStart();
    m_app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(hiddenFrames(), 0);
}

// Escape in the login dialog: nobody is logged in and the program ends before any project opens.
TEST_F(TvxAppStart, CancelledLoginEndsTheProgram)
{
    m_app = std::make_unique<CTvxApp>();
    DriveNextModal([](QWidget* w) { PressEscape(w); });
    m_bExited = false;
    EXPECT_FALSE(m_app->InitInstance());
    EXPECT_FALSE(m_app->IsProjectLoaded());
    EXPECT_FALSE(QFile::exists(Home("TVX.MDB")));
    ExitAfterFailedStart();
}

// A project that fails to open keeps the database owner: the next project opens.
TEST_F(TvxAppStart, FailedOpenKeepsTheDatabaseOwner)
{
    CMsgBoxAnswerer boxes;
    ASSERT_TRUE(Start());
    QFile bad(Home("KAPUTT.MDB"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(4096, 'x'));
    bad.close();

    m_app->CloseProject();
    EXPECT_EQ(Frame()->GetWidget()->windowTitle(), "TVX4800-Projekt: nicht geladen !");
    boxes.Answer({IDOK});
    EXPECT_EQ(m_app->ProjectInit("KAPUTT", Home("KAPUTT.MDB").toUtf8().constData(), FALSE).Get(), -1);
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_FALSE(m_app->IsProjectLoaded());
    ASSERT_NE(g_pDbManager, nullptr);

    EXPECT_EQ(m_app->ProjectInit("TVX", Home("TVX.MDB").toUtf8().constData(), FALSE).Get(), 1);
    EXPECT_TRUE(m_app->IsProjectLoaded());
    EXPECT_EQ(Frame()->GetWidget()->windowTitle(), "TVX4800-Projekt:  TVX");
}

// A project an older version left with two rows whose identifiers differ only in a trailing
// blank: opening it names both rows in a box and in the user log and asks to rename one; the
// project opens all the same. One without such rows opens without a box.
TEST_F(TvxAppStart, OpeningNamesRowsWhoseIdentifiersDifferOnlyInBlanks)
{
    CMsgBoxAnswerer boxes;
    ASSERT_TRUE(Start());
    const int nBoxes = boxes.Count();
    g_pDbManager->GetDatabase()->Execute(
        "INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Nr,Bez) VALUES (901,'0000011','A',2,'Klappe 1'),"
        "(902,'0000012','A',2,'Klappe 1 ')");
    m_app->CloseProject();
    boxes.Answer({IDOK});
    EXPECT_EQ(m_app->ProjectInit("TVX", Home("TVX.MDB").toUtf8().constData(), FALSE).Get(), 1);
    EXPECT_TRUE(m_app->IsProjectLoaded());
    ASSERT_EQ(boxes.Count(), nBoxes + 1);
    const QString text = QString::fromUtf8(boxes.Last().text.GetString());
    EXPECT_TRUE(text.contains("\"Klappe 1\" (Ausgang 02 von Melder D0000011) und \"Klappe 1 \" (Ausgang 02 von Melder "
                              "D0000012, Leerzeichen am Ende)"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Bitte benennen Sie jeweils alle bis auf einen um.")) << text.toStdString();
    EXPECT_TRUE(UserInfoLog().contains("(Ausgang 02 von Melder D0000012, Leerzeichen am Ende)"));

    g_pDbManager->GetDatabase()->Execute("UPDATE MelderEA SET Bez = 'Klappe 2' WHERE MelderEAID = 902");
    m_app->CloseProject();
    EXPECT_EQ(m_app->ProjectInit("TVX", Home("TVX.MDB").toUtf8().constData(), FALSE).Get(), 1);
    EXPECT_EQ(boxes.Count(), nBoxes + 1) << "no box";
}

// A project file the sqlite3 shell changed: links whose names differ only in a trailing blank
// or in case, identifiers with a carriage return, a tab and a no-break space. Opening it names
// them in one box and all of them in the user log; the project opens all the same.
TEST_F(TvxAppStart, OpeningNamesLinkTwinsAndIdentifiersWithCharactersNoWindowShows)
{
    CMsgBoxAnswerer boxes;
    ASSERT_TRUE(Start());
    const int nBoxes = boxes.Count();
    m_app->CloseProject();
    ASSERT_EQ(NTest::SqliteShell(Home("TVX.MDB").toStdString(),
                                 "INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Nr,Bez) VALUES "
                                 "(901,'0000011','A',1,'Klappe 1' || char(13)),(902,'0000011','A',2,'Klappe' || "
                                 "char(9) || '2'),(903,'0000011','A',3,'Klappe' || X'C2A0' || '3');"
                                 "INSERT INTO vkF_Vrkn (vk_Id,vk_Kn,vk_Disabled,vk_Order,vk_Delay) VALUES "
                                 "(1,'Zuluft',0,0,0),(2,'Zuluft ',-1,0,0),(3,'L' || X'C3BC' || 'ftung',0,0,0),"
                                 "(4,'L' || X'C39C' || 'FTUNG',0,0,0);"),
              "");
    boxes.Answer({IDOK});
    EXPECT_EQ(m_app->ProjectInit("TVX", Home("TVX.MDB").toUtf8().constData(), FALSE).Get(), 1);
    EXPECT_TRUE(m_app->IsProjectLoaded());
    ASSERT_EQ(boxes.Count(), nBoxes + 1);
    const QString text = QString::fromUtf8(boxes.Last().text.GetString());
    // Two of each kind in the box, all in the log.
    for (const char* pszNamed :
         {"\"Klappe 1[CR]\" (Ausgang 01 von Melder D0000011)", "\"Klappe[Tab]2\" (Ausgang 02 von Melder D0000011)",
          "... und 1 weitere", "'Zuluft' und 'Zuluft ' (gesperrt, Leerzeichen am Ende)", "'Lüftung' und 'LÜFTUNG'"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(pszNamed))) << pszNamed << "\n" << text.toStdString();
    for (const char* pszNamed :
         {"\"Klappe 1[CR]\" (Ausgang 01 von Melder D0000011)", "\"Klappe[Tab]2\" (Ausgang 02 von Melder D0000011)",
          "\"Klappe[NBSP]3\" (Ausgang 03 von Melder D0000011)",
          "'Zuluft' und 'Zuluft ' (gesperrt, Leerzeichen am Ende)", "'Lüftung' und 'LÜFTUNG'"})
        EXPECT_TRUE(UserInfoLog().contains(QString::fromUtf8(pszNamed))) << pszNamed;
    EXPECT_FALSE(text.contains(QString("[CR]") + '\r') || text.contains('\t')) << "the box shows no such character";
}

// Many of each kind, with long names: the box names the first few of each (fewer the more kinds
// it names) and fits the smallest screen (1280 x 800) with its button; the user log names them
// all.
TEST_F(TvxAppStart, TheBoxOfManyOddNamesFitsTheSmallestScreen)
{
    CMsgBoxAnswerer boxes;
    ASSERT_TRUE(Start());
    const auto sql = [](int nFrom, bool bAllKinds) {
        std::string strSql;
        for (int i = nFrom; i < nFrom + 12; ++i)
        {
            const std::string n = std::to_string(i);
            const std::string strId = std::to_string(900 + 4 * i);
            strSql += "INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Nr,Bez) VALUES (" + strId +
                      ",'0000011','A',1,'Entrauchungsklappe Treppenhaus Nord Obergeschoss " + n + "'),(" + strId +
                      "+1,'0000012','A',1,'Entrauchungsklappe Treppenhaus Nord Obergeschoss " + n + " ');";
            if (bAllKinds)
                strSql += "INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Nr,Bez) VALUES (" + strId +
                          "+2,'0000013','A',1,'Brandschutzklappe Lueftungszentrale Dach " + n + "' || char(13)),(" +
                          strId + "+3,'0000013','E',1,'Rauchmelder' || X'C2A0' || 'Lueftungszentrale Dach " + n +
                          "');INSERT INTO vkF_Vrkn (vk_Id,vk_Kn,vk_Disabled,vk_Order,vk_Delay) VALUES (" +
                          std::to_string(2 * i) + ",'Entrauchung Treppenhaus Nord Obergeschoss " + n + "',0,0,0),(" +
                          std::to_string(2 * i + 1) + ",'Entrauchung Treppenhaus Nord Obergeschoss " + n +
                          " ',-1,0,0);";
        }
        return strSql;
    };
    const struct
    {
        const char* pszName;
        std::string strSql;
        std::vector<const char*> shown;
        const char* pszNotShown;
    } cases[] = {
        {"twins_only",
         sql(1, false),
         {"Obergeschoss 5 \" (Ausgang 01 von Melder D0000012, Leerzeichen am Ende)", "... und 7 weitere"},
         "Obergeschoss 6 \""},
        {"every_kind",
         "DELETE FROM MelderEA WHERE MelderEAID > 900;" + sql(1, true),
         {"Obergeschoss 1 \" (Ausgang 01 von Melder D0000012, Leerzeichen am Ende)",
          "Dach 1[CR]\" (Ausgang 01 von Melder D0000013)",
          "'Entrauchung Treppenhaus Nord Obergeschoss 1 ' (gesperrt, Leerzeichen am Ende)", "... und 11 weitere",
          "... und 23 weitere"},
         "Obergeschoss 2 \""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        m_app->CloseProject();
        ASSERT_EQ(NTest::SqliteShell(Home("TVX.MDB").toStdString(), c.strSql.c_str()), "");
        QRect frame;
        QString text;
        int nShown = 0;
        {
            // The program's own box.
            NTest::CProgramBoxes boxes("OK", QString("odd_names_") + c.pszName);
            EXPECT_EQ(m_app->ProjectInit("TVX", Home("TVX.MDB").toUtf8().constData(), FALSE).Get(), 1);
            nShown = boxes.Shown();
            frame = boxes.Frame();
            text = boxes.Text();
        }
        ASSERT_EQ(nShown, 1);
        EXPECT_LE(frame.width(), 1280) << frame.width() << " x " << frame.height();
        EXPECT_LE(frame.height(), 800) << frame.width() << " x " << frame.height();
        for (const char* pszPart : c.shown)
            EXPECT_TRUE(text.contains(QString::fromUtf8(pszPart))) << pszPart << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains("Alle stehen in der Logdatei"));
        EXPECT_FALSE(text.contains(c.pszNotShown));
        EXPECT_TRUE(UserInfoLog().contains("Obergeschoss 12 \" (Ausgang 01 von Melder D0000012, Leerzeichen am Ende)"));
    }
    EXPECT_TRUE(UserInfoLog().contains(QString::fromUtf8("\"Rauchmelder[NBSP]Lueftungszentrale Dach 12\"")));
    EXPECT_TRUE(UserInfoLog().contains(
        QString::fromUtf8("'Entrauchung Treppenhaus Nord Obergeschoss 12 ' (gesperrt, Leerzeichen am Ende)")));
}
