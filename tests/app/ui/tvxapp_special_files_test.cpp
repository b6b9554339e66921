// Files that are no regular files, named as the project: a FIFO, a character device, a socket,
// and a symbolic link to each. Opening or reading one may never end, so none is opened: the
// start names it in its box and opens the default project; "Öffnen", "Speichern unter" and
// "Löschen" refuse it with their box for a file that is no project database. A step that blocks
// ends the test program after a time limit instead of hanging the suite.
#include "app/core/settingsfile.h"
#include "app/ui/mainfrm.h"
#include "app/ui/mainres.h"
#include "framework/logfile.h"
#include "tests/app/ui/tvxapp_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/filedlg_answerer.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/special_files.h"

#include <QFile>
#include <QWidget>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

using namespace NTest;

namespace
{

const QString kForeign = " ist keine Projektdatenbank dieses Programms";

class TvxAppSpecialFiles : public CTvxAppTest
{
  protected:
    void SetUp() override
    {
        CTvxAppTest::SetUp();
        ASSERT_TRUE(m_other.isValid());
        // A FIFO as the program folder's "P.MDB", the others in another folder.
        m_pFiles = std::make_unique<CSpecialFiles>(m_other.path().toStdString(), Home("P.MDB").toStdString());
        ASSERT_FALSE(m_pFiles->Paths().empty()) << m_pFiles->Error();
        for (const std::string& path : m_pFiles->Paths())
            m_paths.push_back(QString::fromStdString(path));
    }
    void TearDown() override
    {
        g_logComm.m_bEnabled = true;
        CTvxAppTest::TearDown();
        m_pFiles.reset();
    }
    // The first start, which makes the default project and ADMIN; monitoring off afterwards, as the
    // project commands are met.
    void StartWithMonitoringOff()
    {
        ASSERT_TRUE(Start());
        ASSERT_TRUE(PumpUntil([this] { return m_app->g_bWchnOn != FALSE; }, 3000));
        Choose(ID_WCHN);
        ASSERT_FALSE(m_app->g_bWchnOn);
        g_logComm.m_bEnabled = false;
    }

    QTemporaryDir m_other;
    std::unique_ptr<CSpecialFiles> m_pFiles;
    std::vector<QString> m_paths;
};

} // namespace

TEST_F(TvxAppSpecialFiles, TheStartNamesTheFileAndOpensTheDefaultProject)
{
    {
        CMsgBoxAnswerer boxes;
        ASSERT_TRUE(Start());
        EXPECT_GE(CloseAndExit(), 0);
    }
    qunsetenv(NUsr::kAdminPasswordVar);
    std::vector<QString> named = m_paths;
    named.push_back("P.MDB"); // relative: in the program folder
    for (const QString& path : named)
    {
        SCOPED_TRACE(path.toStdString());
        SetLastProject("P", path);
        CMsgBoxAnswerer boxes({IDOK});
        {
            CHangGuard guard("the start with " + path.toStdString());
            ASSERT_TRUE(Start("admin", INITIAL_PASSWORD));
        }
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(QString::fromUtf8(boxes.Last().text.GetString()),
                  "Die Datei " + path + kForeign + ".\n\nEs wird stattdessen die Standarddatei TVX.MDB geladen.");
        EXPECT_EQ(QString::fromUtf8(m_app->m_strProjectPath.GetString()), Home("TVX.MDB"));
        EXPECT_EQ(Frame()->GetWidget()->windowTitle(), "TVX4800-Projekt:  TVX");
        EXPECT_GE(CloseAndExit(), 0);
    }
}

TEST_F(TvxAppSpecialFiles, OpenSaveAsAndDeleteRefuseTheFile)
{
    StartWithMonitoringOff();
    const QByteArray project = [this] {
        QFile file(Home("TVX.MDB"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const auto kind = [](const QString& path) {
        struct stat st
        {
        };
        return ::lstat(path.toUtf8().constData(), &st) == 0 ? st.st_mode : 0u;
    };
    for (const QString& path : m_paths)
    {
        SCOPED_TRACE(path.toStdString());
        const auto before = kind(path);
        CHangGuard guard("the project commands with " + path.toStdString());
        {
            CFileDlgAnswerer files;
            files.AnswerPath(path.toUtf8().constData());
            CMsgBoxAnswerer boxes({IDOK});
            Choose(ID_PROJECT_OPEN);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(QString::fromUtf8(boxes.Last().text.GetString()),
                      "Die Datei " + path + kForeign + ".\n\nBitte wählen Sie einen anderen Dateinamen.");
            EXPECT_STREQ(boxes.Last().caption.GetString(), "Fehler");
        }
        {
            CFileDlgAnswerer files;
            files.AnswerPath(path.toUtf8().constData());
            files.AnswerCancel();
            CMsgBoxAnswerer boxes;
            boxes.AnswerAlways(IDYES);
            Choose(ID_PROJECT_COPY);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(QString::fromUtf8(boxes.Last().text.GetString()),
                      "Die Datei " + path + kForeign +
                          " und wird nicht überschrieben.\n\nBitte wählen Sie einen anderen Dateinamen.");
            EXPECT_EQ(files.Count(), 2) << "the chooser asked again";
        }
        // The open project's file is such a file now (another program put it in its place).
        const CString projectPath = m_app->m_strProjectPath;
        m_app->m_strProjectPath = path.toUtf8().constData();
        {
            CMsgBoxAnswerer boxes;
            boxes.AnswerAlways(IDYES);
            Choose(ID_PROJECT_DELETE);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(QString::fromUtf8(boxes.Last().text.GetString()),
                      "Die Datei " + path + kForeign + " und wird nicht gelöscht.");
        }
        {
            // Saved under another name, it is no file to copy from.
            CFileDlgAnswerer files;
            files.AnswerPath(Home("KOPIE.MDB").toUtf8().constData());
            CMsgBoxAnswerer boxes;
            boxes.AnswerAlways(IDYES);
            Choose(ID_PROJECT_COPY);
            ASSERT_EQ(boxes.Count(), 2);
            EXPECT_EQ(QString::fromUtf8(boxes.Last().text.GetString()),
                      "Die Projektdatei " + path + " ist nicht vorhanden.\n\nDas Projekt wurde nicht kopiert.");
            EXPECT_FALSE(QFile::exists(Home("KOPIE.MDB")));
        }
        m_app->m_strProjectPath = projectPath;
        EXPECT_TRUE(m_app->IsProjectLoaded());
        EXPECT_EQ(QString::fromUtf8(m_app->m_strProjectPath.GetString()), Home("TVX.MDB"));
        EXPECT_EQ(kind(path), before) << "neither deleted nor replaced";
    }
    QFile file(Home("TVX.MDB"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().size(), project.size());
    EXPECT_FALSE(UserInfoLog().contains(" geöffnet..."));
    EXPECT_FALSE(UserInfoLog().contains(" kopiert..."));
    EXPECT_FALSE(UserInfoLog().contains(" gelöscht !"));
}
