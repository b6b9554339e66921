// The program folder: where an installation keeps its registry values.
#include "app/core/progfolder.h"

#include "platform/base/profile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

} // namespace
