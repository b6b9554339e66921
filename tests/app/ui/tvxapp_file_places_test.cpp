// The program's places that open a file by its name, in the running program, against things in
// the place of a file: a FIFO held open, a FIFO nobody reads, a device, links to /dev/zero, /dev/full
// and to the FIFO, a socket and a folder. At the start settings.ini (told, the start goes on) and
// TVX.USR (told, the program ends); "Protokoll > Logdatei"; "Neu", "Öffnen" and "Speichern unter".
// Each is refused with a box before anything waits on it, the thing stays as it was, and the
// program goes on answering until SIGTERM ends it. A step that blocks ends the test program after
// a time limit instead of hanging the suite. (The places below the windows, with the file without
// rights and the full disk: tests/platform/base/fileopen_test.cpp, tests/framework/files_test.cpp,
// tests/platform/print, tests/app/ui/logfile_ui_test.cpp, tests/editors, tests/logic.)
#include "app/core/cmdids.h"
#include "app/core/login.h"
#include "app/ui/closesignal.h"
#include "app/ui/mainfrm.h"
#include "tests/app/ui/tvxapp_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/filedlg_answerer.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/special_files.h"

#include <QFile>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

using namespace NTest;

namespace
{

class TvxAppFilePlaces : public CTvxAppTest
{
  protected:
    void SetUp() override
    {
        CTvxAppTest::SetUp();
        ASSERT_TRUE(m_other.isValid());
        m_pUnfit = std::make_unique<CUnfitPaths>(m_other.path().toStdString(), "x", ".mdb");
        ASSERT_FALSE(m_pUnfit->Paths().empty()) << m_pUnfit->Error();
    }
    void TearDown() override
    {
        CTvxAppTest::TearDown();
        m_pUnfit.reset();
    }
    // The first start (the default project, ADMIN), ended; the next starts log in by the stored
    // password.
    void FirstStart()
    {
        {
            CMsgBoxAnswerer boxes;
            ASSERT_TRUE(Start());
            EXPECT_GE(CloseAndExit(), 0);
        }
        qunsetenv(NUsr::kAdminPasswordVar);
    }
    // Puts the thing in the place of the program's file (the file itself aside) and back.
    void Swap(const QString& file, const std::string& thing, bool bIn)
    {
        const QString aside = file + ".echt";
        const std::string place = file.toStdString();
        if (bIn)
        {
            ASSERT_TRUE(QFile::rename(file, aside));
            ASSERT_EQ(std::rename(thing.c_str(), place.c_str()), 0);
        }
        else
        {
            ASSERT_EQ(std::rename(place.c_str(), thing.c_str()), 0);
            ASSERT_TRUE(QFile::rename(aside, file));
        }
    }
    QString Text(const CMsgBoxAnswerer& boxes) const
    {
        return QString::fromUtf8(boxes.Last().text.GetString());
    }

    QTemporaryDir m_other;
    std::unique_ptr<CUnfitPaths> m_pUnfit;
};

} // namespace

TEST_F(TvxAppFilePlaces, AStartTellsASettingsFileThatIsNoFileAndGoesOn)
{
    FirstStart();
    for (const SUnfitPath& p : m_pUnfit->Paths())
    {
        SCOPED_TRACE(p.what);
        Swap(Home("settings.ini"), p.path, true);
        {
            CMsgBoxAnswerer boxes({IDOK});
            {
                CHangGuard guard("the start with " + p.what + " as settings.ini");
                ASSERT_TRUE(Start("admin", INITIAL_PASSWORD));
            }
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(Text(boxes), QString::fromUtf8(NPlat::FileFaultText("settings.ini", p.fault, false).GetString()) +
                                       "\n\nDas Programm startet ohne die Einstellungen dieser Datei.");
            EXPECT_EQ(QString::fromUtf8(m_app->m_strProjectPath.GetString()), Home("TVX.MDB"));
            EXPECT_TRUE(m_app->IsProjectLoaded());
            EXPECT_GE(CloseAndExit(), 0);
        }
        EXPECT_EQ(NPlat::CheckRegularFile(Home("settings.ini").toUtf8().constData()), p.fault) << "not replaced";
        Swap(Home("settings.ini"), p.path, false);
    }
}

TEST_F(TvxAppFilePlaces, AStartEndsWithABoxWhenTheUserFileIsNoFile)
{
    FirstStart();
    for (const SUnfitPath& p : m_pUnfit->Paths())
    {
        SCOPED_TRACE(p.what);
        Swap(Home("TVX.USR"), p.path, true);
        {
            CMsgBoxAnswerer boxes({IDOK});
            {
                CHangGuard guard("the start with " + p.what + " as TVX.USR");
                EXPECT_FALSE(StartWithoutLogin());
            }
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(Text(boxes),
                      QString::fromUtf8(
                          NPlat::FileFaultText(Home("TVX.USR").toUtf8().constData(), p.fault, false).GetString()));
            EXPECT_STREQ(boxes.Last().caption.GetString(), "Fehler");
            EXPECT_EQ(m_app->m_pMainWnd, nullptr);
            ExitAfterFailedStart();
        }
        EXPECT_EQ(NPlat::CheckRegularFile(Home("TVX.USR").toUtf8().constData()), p.fault);
        Swap(Home("TVX.USR"), p.path, false);
    }
    // The user file back: the start goes as before.
    CMsgBoxAnswerer boxes;
    ASSERT_TRUE(Start("admin", INITIAL_PASSWORD));
    EXPECT_EQ(boxes.Count(), 0);
}

// The log viewer, "Neu", "Öffnen" and "Speichern unter" on each thing: a box each time, the open
// project stays, and the program still ends on SIGTERM.
TEST_F(TvxAppFilePlaces, TheCommandsRefuseWhatIsNoFileAndTheProgramStaysResponsive)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(PumpUntil([this] { return m_app->g_bWchnOn != FALSE; }, 3000));
    Choose(ID_WCHN);
    ASSERT_FALSE(m_app->g_bWchnOn);
    for (const SUnfitPath& p : m_pUnfit->Paths())
    {
        SCOPED_TRACE(p.what);
        CHangGuard guard("the commands on " + p.what);
        const QString path = QString::fromStdString(p.path);
        {
            CFileDlgAnswerer files;
            files.AnswerPath(p.path.c_str());
            CMsgBoxAnswerer boxes({IDOK});
            Choose(ID_LOGFILE);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(Text(boxes), QString::fromUtf8(NPlat::FileFaultText(p.path.c_str(), p.fault, false).GetString()));
        }
        {
            // The new project's name must be a name the program takes: the chooser asks again.
            CFileDlgAnswerer files;
            files.AnswerPath(p.path.c_str());
            files.AnswerCancel();
            CMsgBoxAnswerer boxes;
            boxes.AnswerAlways(IDOK);
            Choose(ID_PROJECT_NEW);
            ASSERT_GE(boxes.Count(), 1);
            EXPECT_STREQ(boxes.Last().caption.GetString(), "Fehler") << boxes.Last().text.GetString();
        }
        {
            CFileDlgAnswerer files;
            files.AnswerPath(p.path.c_str());
            CMsgBoxAnswerer boxes({IDOK});
            Choose(ID_PROJECT_OPEN);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_TRUE(Text(boxes).startsWith("Die Datei " + path) || Text(boxes).startsWith(path))
                << boxes.Last().text.GetString();
        }
        {
            CFileDlgAnswerer files;
            files.AnswerPath(p.path.c_str());
            files.AnswerCancel();
            CMsgBoxAnswerer boxes;
            boxes.AnswerAlways(IDYES);
            Choose(ID_PROJECT_COPY);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_TRUE(Text(boxes).contains(path)) << boxes.Last().text.GetString();
        }
        EXPECT_EQ(NPlat::CheckRegularFile(p.path.c_str()), p.fault) << "left as it was";
        EXPECT_EQ(QString::fromUtf8(m_app->m_strProjectPath.GetString()), Home("TVX.MDB"));
        EXPECT_TRUE(m_app->IsProjectLoaded());
    }
    EXPECT_FALSE(UserInfoLog().contains(" geöffnet..."));
    EXPECT_FALSE(UserInfoLog().contains(" kopiert..."));
    NApp::CloseOnSignal();
    ::raise(SIGTERM);
    ASSERT_TRUE(PumpUntil([this] { return m_app->m_pMainWnd == nullptr; }, 30000)) << "SIGTERM ends the program";
}
