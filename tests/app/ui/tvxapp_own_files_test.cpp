// "Speichern unter" and "Löschen" in the running program aimed at the program's own files (under
// any name that reaches them, also those of another installation), at a file of another program and
// at a folder: refused with one box, although every question would be answered "Ja", and every
// file stays as it was.
#include "app/ui/mainres.h"
#include "framework/logfile.h"
#include "platform/base/profile.h"
#include "platform/crypto/user_protect.h"
#include "tests/app/ui/tvxapp_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/filedlg_answerer.h"
#include "tests/support/msgbox_answerer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <string>
#include <vector>

using namespace NTest;

namespace
{

class TvxAppOwnFiles : public CTvxAppTest
{
  protected:
    void SetUp() override
    {
        CTvxAppTest::SetUp();
        ASSERT_TRUE(m_other.isValid());
        m_oldKey = NPlat::SetUserKeyFile(m_other.filePath("config/tvx4800.key").toStdString());
        ASSERT_TRUE(Start());
        // The project commands are met with monitoring off.
        ASSERT_TRUE(PumpUntil([this] { return m_app->g_bWchnOn != FALSE; }, 3000));
        Choose(ID_WCHN);
        ASSERT_FALSE(m_app->g_bWchnOn);
        ASSERT_TRUE(NPlat::ProtectUserData("geheim").has_value());
        // The link's pings to the silent unit would add to the communication log every second.
        g_logComm.m_bEnabled = false;
    }
    void TearDown() override
    {
        g_logComm.m_bEnabled = true;
        CTvxAppTest::TearDown();
        NPlat::SetUserKeyFile(m_oldKey);
    }
    // What must not change: the program folder and the folder of the key file and the links.
    Files AllFiles() const
    {
        Files files = FilesIn(Home());
        for (const auto& [name, bytes] : FilesIn(m_other.path()))
            files["other/" + name] = bytes;
        return files;
    }

    QTemporaryDir m_other;
    std::string m_oldKey;
};

TEST_F(TvxAppOwnFiles, SaveAsAndDeleteRefuseTheProgramsFilesAndForeignOnes)
{
    const QString own = "gehört zum Programm selbst";
    const QString foreign = "ist keine Projektdatenbank dieses Programms";
    QFile text(m_other.filePath("Fremd.mdb"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Kein Projekt, sondern die Datei eines anderen Programms.\n");
    text.close();
    ASSERT_EQ(::symlink(Home("TVX.USR").toUtf8().constData(), m_other.filePath("Benutzer.mdb").toUtf8().constData()),
              0);
    ASSERT_EQ(::symlink(Home().toUtf8().constData(), m_other.filePath("prog").toUtf8().constData()), 0);
    ASSERT_TRUE(QDir().mkpath(m_other.filePath("D")));
    ASSERT_TRUE(QDir().mkpath(m_other.filePath("Projekte.mdb")));
    ASSERT_TRUE(QDir().mkpath(Home("TVX/log")));
    QFile dayLog(Home("TVX/log/Dp261216.log"));
    ASSERT_TRUE(dayLog.open(QIODevice::WriteOnly));
    dayLog.write("261216 08:15:02 Meldung\r\n");
    dayLog.close();
    const QStringList logs = QDir(Home("LOG_Files")).entryList(QDir::Files);
    ASSERT_TRUE(logs.contains("UserInfo.log")) << logs.join(' ').toStdString();

    struct SCase
    {
        QString path;
        QString why;
    };
    std::vector<SCase> cases = {
        {Home("TVX.USR"), own},
        {Home("settings.ini"), own},
        {Home("TVX4800.conf"), own},
        {QString::fromStdString(NPlat::UserKeyFile()), own},
        {Home("tvx.usr"), own},
        {Home("LOG_Files/../Settings.INI"), own},
        {m_other.filePath("Benutzer.mdb"), own},
        {m_other.filePath("prog/TVX.USR"), own},
        {Home("LOG_Files/Anlage.mdb"), own},
        {Home("TVX4800.conf.lock"), own},
        {QString::fromUtf8(NPlat::UserProfileFile().GetString()), own},
        {m_other.filePath("D/TVX.USR"), own}, // another installation's, not started yet
        {Home("TVX/log/Dp261216.log"), own},  // the monitoring's day logs
        {Home("TVX/log/Dp991231.log"), own},
        {m_other.filePath("Fremd.mdb"), foreign},
        {m_other.filePath("Projekte.mdb"), "ist ein Ordner"},
    };
    for (const QString& log : logs)
        cases.push_back({Home("LOG_Files/" + log), own});
    ASSERT_TRUE(QFile::exists(Home("TVX4800.conf")));

    const auto before = AllFiles();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.path.toStdString());
        {
            CFileDlgAnswerer files;
            files.AnswerPath(c.path.toUtf8().constData());
            files.AnswerCancel();
            CMsgBoxAnswerer boxes;
            boxes.AnswerAlways(IDYES);
            Choose(ID_PROJECT_COPY);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_TRUE(QString::fromUtf8(boxes.Last().text.GetString()).contains(c.why))
                << boxes.Last().text.GetString();
            EXPECT_STREQ(boxes.Last().caption.GetString(), "Fehler");
            // The chooser asked again; the user cancelled it.
            EXPECT_EQ(files.Count(), 2);
        }
        // The open project is known by a name that reaches the file.
        const CString projectPath = m_app->m_strProjectPath;
        m_app->m_strProjectPath = c.path.toUtf8().constData();
        {
            CMsgBoxAnswerer boxes;
            boxes.AnswerAlways(IDYES);
            Choose(ID_PROJECT_DELETE);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_TRUE(QString::fromUtf8(boxes.Last().text.GetString()).contains(c.why))
                << boxes.Last().text.GetString();
            EXPECT_TRUE(QString::fromUtf8(boxes.Last().text.GetString()).contains("wird nicht gelöscht"));
        }
        m_app->m_strProjectPath = projectPath;
        EXPECT_TRUE(m_app->IsProjectLoaded());
        EXPECT_EQ(Changed(before, AllFiles()), std::vector<std::string>{});
    }
    EXPECT_FALSE(UserInfoLog().contains("kopiert"));
    EXPECT_FALSE(UserInfoLog().contains("gelöscht"));
}

} // namespace
