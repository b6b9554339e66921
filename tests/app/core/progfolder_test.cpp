// The program folder: where an installation keeps its registry values, and which paths name the
// program's own files however they are written.
#include "app/core/progfolder.h"

#include "app/core/settingsfile.h"
#include "framework/logfile.h"
#include "platform/base/profile.h"
#include "platform/crypto/user_protect.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace
{

// An environment variable set for one test and put back after it.
class CEnv
{
  public:
    CEnv(const char* name, const QByteArray& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~CEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    CEnv(const CEnv&) = delete;
    CEnv& operator=(const CEnv&) = delete;

  private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

class CProgramFolderTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldCwd = QDir::currentPath();
        NPlat::SetProfileFolder(m_dir.filePath("user").toUtf8().constData());
    }
    void TearDown() override
    {
        QDir::setCurrent(m_oldCwd);
        NPlat::SetProfileFolder(m_dir.filePath("user").toUtf8().constData());
    }
    QString Path(const QString& name) const
    {
        return m_dir.filePath(name);
    }

    QTemporaryDir m_dir;
    QString m_oldCwd;
};

// With TVX_HOME the registry values live in the folder, so two folders remember two projects;
// without it they stay in the user's profile and the folder is the user's data folder.
TEST_F(CProgramFolderTest, RegistryValuesLiveInTheFolderOnlyWithTvxHome)
{
    const QString user = QString::fromUtf8(NPlat::ProfileFile().GetString());
    CEnv data("XDG_DATA_HOME", Path("data").toUtf8());
    for (const char* home : {"A", "B"})
    {
        CEnv env("TVX_HOME", Path(home).toUtf8());
        CString error;
        ASSERT_TRUE(NApp::EnterProgramFolder(error)) << error.GetString();
        EXPECT_EQ(QDir::currentPath(), Path(home));
        EXPECT_EQ(QString::fromUtf8(NPlat::ProfileFile().GetString()), Path(home) + "/TVX4800.conf");
        EXPECT_EQ(NPlat::GetProfileString("Last Project", "Path", ""), "");
        ASSERT_TRUE(NPlat::WriteProfileString("Last Project", "Path", (Path(home) + "/TVX.MDB").toUtf8().constData()));
    }
    {
        CEnv env("TVX_HOME", QByteArray());
        NPlat::SetProfileFolder(m_dir.filePath("user").toUtf8().constData());
        CString error;
        ASSERT_TRUE(NApp::EnterProgramFolder(error)) << error.GetString();
        EXPECT_EQ(QDir::currentPath(), Path("data/Varnox/tvx4800"));
        EXPECT_EQ(QString::fromUtf8(NPlat::ProfileFile().GetString()), user);
        EXPECT_EQ(NPlat::GetProfileString("Last Project", "Path", ""), "");
    }
    NPlat::SetProfileFile((Path("A") + "/TVX4800.conf").toUtf8().constData());
    EXPECT_EQ(QString::fromUtf8(NPlat::GetProfileString("Last Project", "Path", "").GetString()), Path("A/TVX.MDB"));
}

// An installation that kept its values in the user's profile (before they moved into its folder)
// takes them along once, but not the last project, which its settings.ini names; a fresh folder
// takes nothing.
TEST_F(CProgramFolderTest, AnEarlierInstallationTakesTheUsersValuesAlongOnce)
{
    ASSERT_TRUE(NPlat::WriteProfileString("Login", "User", "MEIER"));
    ASSERT_TRUE(NPlat::WriteProfileString("Last Project", "Path", "/anderswo/ANLAGE.MDB"));
    ASSERT_TRUE(QDir().mkpath(Path("A")));
    QFile usr(Path("A/TVX.USR"));
    ASSERT_TRUE(usr.open(QIODevice::WriteOnly));
    usr.close();
    const auto enter = [this](const char* home) {
        CEnv env("TVX_HOME", Path(home).toUtf8());
        CString error;
        EXPECT_TRUE(NApp::EnterProgramFolder(error)) << error.GetString();
    };
    const struct
    {
        const char* home;
        const char* user;
    } cases[] = {{"A", "MEIER"}, {"B", ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.home);
        NPlat::SetProfileFolder(Path("user").toUtf8().constData());
        enter(c.home);
        EXPECT_STREQ(NPlat::GetProfileString("Login", "User", "").GetString(), c.user);
        EXPECT_STREQ(NPlat::GetProfileString("Last Project", "Path", "").GetString(), "");
    }
    // Once: the folder's own values stay its own from then on.
    NPlat::SetProfileFolder(Path("user").toUtf8().constData());
    ASSERT_TRUE(NPlat::WriteProfileString("Login", "User", "SCHULZE"));
    enter("A");
    EXPECT_STREQ(NPlat::GetProfileString("Login", "User", "").GetString(), "MEIER");
}

// Every way of naming the program's files is taken for them; files beside them are not.
class CProgramFileTest : public CProgramFolderTest
{
  protected:
    void SetUp() override
    {
        CProgramFolderTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(Path("home/LOG_Files")));
        ASSERT_TRUE(QDir().mkpath(Path("home/ANLAGE/log")));
        ASSERT_TRUE(QDir().mkpath(Path("config")));
        for (const char* name : {"home/settings.ini", "home/TVX.USR", "home/LOG_Files/UserInfo.log", "home/TVX.MDB",
                                 "config/tvx4800.key", "home/ANLAGE/log/Dp261216.log"})
        {
            QFile f(Path(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        m_oldSettings = g_settings;
        g_settings.m_szWorkDir = Path("home").toUtf8().constData();
        m_oldKey = NPlat::SetUserKeyFile(Path("config/tvx4800.key").toStdString());
        NPlat::SetProfileFile(Path("home/TVX4800.conf").toUtf8().constData());
        g_logUserInfo.SetDirectory(Path("home/LOG_Files").toUtf8().constData());
    }
    void TearDown() override
    {
        g_logUserInfo.SetDirectory("");
        NPlat::SetUserKeyFile(m_oldKey);
        g_settings = m_oldSettings;
        CProgramFolderTest::TearDown();
    }

    CSettingsFile m_oldSettings;
    std::string m_oldKey;
};

TEST_F(CProgramFileTest, AnyNameOfTheProgramsFilesIsTheirs)
{
    ASSERT_EQ(::symlink(Path("home/TVX.USR").toUtf8().constData(), Path("usr.mdb").toUtf8().constData()), 0);
    ASSERT_EQ(::symlink(Path("home").toUtf8().constData(), Path("alias").toUtf8().constData()), 0);
    ASSERT_EQ(::link(Path("home/settings.ini").toUtf8().constData(), Path("hard.mdb").toUtf8().constData()), 0);
    ASSERT_EQ(::symlink(Path("home/LOG_Files/Monday.log").toUtf8().constData(), Path("later.mdb").toUtf8().constData()),
              0);
    QDir::setCurrent(Path("home"));
    const struct
    {
        const char* path; // below the test's folder, or as typed when it starts with '='
        bool bOwn;
    } cases[] = {
        {"home/settings.ini", true},
        {"home/TVX.USR", true},
        {"home/TVX4800.conf", true}, // not made yet
        {"home/TVX4800.conf.lock", true},
        {"user/Varnox/TVX4800.conf", true}, // the user's profile, beside the installation's
        {"user/Varnox/TVX4800.conf.lock", true},
        {"config/tvx4800.key", true},
        {"home/LOG_Files/UserInfo.log", true},
        {"home/LOG_Files/Monday.log", true}, // a log of another day, not made yet
        {"home/LOG_Files/", true},
        {"home/tvx.usr", true},
        {"home/SETTINGS.INI", true},
        {"home/log_files/Neu.mdb", true},
        {"home/LOG_Files/../TVX.USR", true},
        {"home/./settings.ini", true},
        {"alias/TVX.USR", true},
        {"alias/LOG_Files/Neu.mdb", true},
        {"usr.mdb", true},
        {"hard.mdb", true},
        {"later.mdb", true},
        {"=TVX.USR", true},
        {"=../home/settings.ini", true},
        // Named like the program's files: those of another installation.
        {"other/TVX.USR", true},
        {"other/Settings.ini", true},
        {"other/tvx4800.conf", true},
        {"other/TVX4800.conf.lock", true},
        {"other/tvx4800.key", true},
        // The monitoring's day logs of every project, made or not.
        {"home/ANLAGE/log/Dp261216.log", true},
        {"home/Halle Nord/LOG/Dp991231.log", true},
        {"home/ANLAGE/log/", true},
        {"alias/ANLAGE/log/Dp261216.log", true},
        {"home/TVX.MDB", false},
        {"home/Anlage.mdb", false},
        {"home/settings.ini.mdb", false},
        {"home/TVX.USR.mdb", false},
        {"home/LOG_Files2/Neu.mdb", false},
        {"config/Anlage.mdb", false},
        {"other/TVX.MDB", false},
        {"other/TVX.USR.mdb", false},
        {"home/ANLAGE/Anlage.mdb", false},
        {"home/ANLAGE/log.mdb", false},
        {"home/ANLAGE/logs/Dp261216.log", false},
        {"home/log/Dp261216.log", false},
        {"other/ANLAGE/log/Dp261216.log", false},
        {"=Anlage.mdb", false},
        {"", false},
    };
    for (const auto& c : cases)
    {
        const std::string path = c.path[0] == '=' ? std::string(c.path + 1)
                                 : *c.path        ? Path(c.path).toStdString()
                                                  : std::string();
        EXPECT_EQ(NApp::IsProgramFile(path.c_str()), c.bOwn) << path;
    }
}

} // namespace

// A project inside the program folder is remembered relative to it, so that a copy of the folder
// opens its own copy; one outside by its whole path. The folders are compared with their links
// resolved, the file itself is not followed.
TEST_F(CProgramFileTest, ProjectInsideTheFolderIsRememberedRelativeToIt)
{
    ASSERT_TRUE(QDir().mkpath(Path("home/Projekte")));
    ASSERT_TRUE(QDir().mkpath(Path("other")));
    ASSERT_EQ(::symlink(Path("home").toUtf8().constData(), Path("alias").toUtf8().constData()), 0);
    ASSERT_EQ(::symlink(Path("other/P.MDB").toUtf8().constData(), Path("home/Link.MDB").toUtf8().constData()), 0);
    const struct
    {
        QString given;
        QString remembered;
    } cases[] = {
        {Path("home/P.MDB"), "P.MDB"},
        {"P.MDB", "P.MDB"},
        {"TVX.MDB", "TVX.MDB"},
        {Path("home/Projekte/P.MDB"), "Projekte/P.MDB"},
        {Path("home/Projekte/../P.MDB"), "P.MDB"},
        {Path("alias/Projekte/P.MDB"), "Projekte/P.MDB"},
        {Path("home/Link.MDB"), "Link.MDB"},
        {Path("other/P.MDB"), Path("other/P.MDB")},
        {Path("home/../other/P.MDB"), Path("other/P.MDB")},
        {"../other/P.MDB", Path("other/P.MDB")},
        {Path("homeX/P.MDB"), Path("homeX/P.MDB")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QString::fromUtf8(NApp::RememberedProjectPath(c.given.toUtf8().constData()).GetString()),
                  c.remembered)
            << c.given.toStdString();
}
