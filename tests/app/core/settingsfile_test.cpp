/*
 * Tests CSettingsFile, which reads and writes an INI file with a project section and an auto-login
 * section, and keeps the auto-login password in a protected form through the NPlat user key. The
 * fixture moves the process into a fresh temporary working directory and points the user key file
 * into a second temporary folder. It does both before it builds the object, and TearDown restores
 * both. Tests write settings.ini by hand, call Load or Save, then compare fields, file bytes or
 * file modes.
 */
#include "app/core/settingsfile.h"
#include "platform/crypto/user_protect.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>

namespace
{

// Runs in a temporary working directory, with the user's key file in another temporary folder.
class SettingsFile : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Both folders are removed when the fixture is destroyed, so no test sees another test's
        // settings.ini or key file.
        ASSERT_TRUE(m_work.isValid() && m_config.isValid());
        // Kept so TearDown can return to the starting directory instead of leaving the process
        // inside a deleted folder.
        m_oldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_work.path()));
        // SetUserKeyFile hands back the key file in force before, which TearDown sets again.
        m_oldKey = NPlat::SetUserKeyFile(KeyFile());
        // Built only after the change of directory: the constructor takes the current directory as
        // m_szWorkDir and as the default project path, which
        // StartsWithTheWorkingDirectoryAndDefaults checks.
        m_pSettings = std::make_unique<CSettingsFile>();
    }
    void TearDown() override
    {
        NPlat::SetUserKeyFile(m_oldKey);
        QDir::setCurrent(m_oldDir);
    }
    std::string KeyFile() const
    {
        // The subfolder does not exist in the fresh m_config folder; the key file appears there
        // once a password is protected, as PlainPasswordIsUsedAndRewrittenProtected checks.
        return (m_config.path() + "/Varnox/tvx4800.key").toStdString();
    }
    void WriteIni(const QByteArray& lines)
    {
        // Bytes are written as given, with CRLF line ends as Save writes them; Truncate lets each
        // loop pass replace the file of the pass before.
        QFile f(m_work.filePath("settings.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines);
    }
    QByteArray ReadIni() const
    {
        QFile f(m_work.filePath("settings.ini"));
        // A missing file reads as an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The value of "login password    " as Save wrote it.
    QByteArray StoredPassword() const
    {
        // Returns the text between the prefix and the next CRLF, so a line "login password     =
        // abc" gives "abc". The "(missing)" result tells a left-out key apart from one written
        // with an empty value, which WithoutAUsableKeyThePasswordIsNotWritten expects.
        const QByteArray ini = ReadIni();
        const QByteArray prefix = "login password     = ";
        const qsizetype start = ini.indexOf(prefix);
        if (start < 0)
            return "(missing)";
        const qsizetype end = ini.indexOf("\r\n", start);
        return ini.mid(start + prefix.size(), end - start - prefix.size());
    }

    // Working directory of the test, where settings.ini is read and written.
    QTemporaryDir m_work;
    // Holds only the user key file, apart from the settings.
    QTemporaryDir m_config;
    QString m_oldDir;
    std::string m_oldKey;
    std::unique_ptr<CSettingsFile> m_pSettings;
};

TEST_F(SettingsFile, StartsWithTheWorkingDirectoryAndDefaults)
{
    const CSettingsFile& s = *m_pSettings;
    EXPECT_STREQ(s.m_szWorkDir, QDir::currentPath().toUtf8().constData());
    EXPECT_STREQ(s.m_strProjectName, "tvx");
    EXPECT_STREQ(s.m_strProjectPath, s.m_szWorkDir);
    EXPECT_TRUE(s.m_strProjectDir.IsEmpty());
    // Before any Save the file name is the bare name; after Save it is the full path, as
    // SaveWritesTheFiveKeysAndDropsEverythingElse checks.
    EXPECT_STREQ(s.m_strFile, "settings.ini");
    EXPECT_FALSE(s.m_bAutoLogin);
}

TEST_F(SettingsFile, OnlyTheExactSwitchTextsTurnAutoLoginOn)
{
    // Only 1, yes, true and TRUE turn auto login on. Other spellings, a trailing blank, an empty
    // value, or the key with a single blank before the equals sign all leave it off.
    const struct
    {
        const char* pszLine;
        bool bOn;
    } cases[] = {
        {"Enable Auto Login  = 1", true},    {"Enable Auto Login  = yes", true},  {"Enable Auto Login  = true", true},
        {"Enable Auto Login  = TRUE", true}, {"Enable Auto Login  = Yes", false}, {"Enable Auto Login  = True", false},
        {"Enable Auto Login  = 0", false},   {"Enable Auto Login  = 1 ", false},  {"Enable Auto Login  = ", false},
        {"Enable Auto Login = 1", false},  // key without its trailing blank
        {"login user name    = X", false}, // switch missing
    };
    for (const auto& c : cases)
    {
        WriteIni(QByteArray("[Auto Login]\r\n") + c.pszLine + "\r\n");
        // The flag is preset to the opposite of the expected result, so each case proves that Load
        // wrote it. The last case thus shows that a file without the switch turns auto login off,
        // whereas a missing file keeps it.
        m_pSettings->m_bAutoLogin = !c.bOn;
        ASSERT_TRUE(m_pSettings->Load()) << c.pszLine;
        EXPECT_EQ(m_pSettings->m_bAutoLogin, c.bOn) << c.pszLine;
    }
}

TEST_F(SettingsFile, ProjectDirectoryIsThePathUpToItsLastSeparator)
{
    // Both '/' and '\\' count as separators; a path with neither, the empty one included, gives an
    // empty directory.
    const struct
    {
        const char* pszPath;
        const char* pszDir;
    } cases[] = {
        {"TVX.MDB", ""},
        {"/home/anna/Projekte/TVX.MDB", "/home/anna/Projekte"},
        {"C:\\Projekte\\Halle 3\\TVX.MDB", "C:\\Projekte\\Halle 3"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        WriteIni(QByteArray("[Project]\r\nlast project name  = Halle\r\nlast project path  = ") + c.pszPath + "\r\n");
        ASSERT_TRUE(m_pSettings->Load());
        EXPECT_STREQ(m_pSettings->m_strProjectName, "Halle");
        EXPECT_STREQ(m_pSettings->m_strProjectPath, c.pszPath);
        EXPECT_STREQ(m_pSettings->m_strProjectDir, c.pszDir) << c.pszPath;
        // Save derives m_strProjectDir again from m_strProjectPath, so the "alt" set here is
        // replaced by the directory Load found.
        m_pSettings->m_strProjectPath = c.pszPath;
        m_pSettings->m_strProjectDir = "alt";
        m_pSettings->Save();
        EXPECT_STREQ(m_pSettings->m_strProjectDir, c.pszDir) << c.pszPath;
    }
}

TEST_F(SettingsFile, MissingFileEmptiesOnlyTheProject)
{
    CSettingsFile& s = *m_pSettings;
    s.m_strUser = "ADMIN";
    s.m_strPassword = "pw";
    s.m_bAutoLogin = true;
    // Load of a missing file returns false and clears project name and path, but leaves user,
    // password and the auto-login flag as they were.
    EXPECT_FALSE(s.Load());
    EXPECT_TRUE(s.m_strProjectName.IsEmpty());
    EXPECT_TRUE(s.m_strProjectPath.IsEmpty());
    EXPECT_STREQ(s.m_strUser, "ADMIN");
    EXPECT_STREQ(s.m_strPassword, "pw");
    EXPECT_TRUE(s.m_bAutoLogin);
    WriteIni("");
    EXPECT_FALSE(s.Load()) << "a file without lines is not read";
}

TEST_F(SettingsFile, SaveWritesTheFiveKeysAndDropsEverythingElse)
{
    // Unknown keys, a further section and a comment line, none of which Save may carry over.
    WriteIni("[Project]\r\nlast project name  = alt\r\nanother key = 5\r\n[Extra]\r\nfoo = bar\r\n; comment\r\n");
    CSettingsFile& s = *m_pSettings;
    ASSERT_TRUE(s.Load());
    s.m_strProjectName = "Halle";
    s.m_strProjectPath = "/p/TVX.MDB";
    s.m_strUser = "MEIER";
    // An empty password is still written, with nothing after the equals sign.
    s.m_strPassword.Empty();
    s.m_bAutoLogin = false;
    EXPECT_TRUE(s.Save());
    EXPECT_STREQ(s.m_strFile, (m_work.path() + "/settings.ini").toUtf8().constData());
    EXPECT_EQ(ReadIni(), QByteArray("[Project]\r\n"
                                    "last project name  = Halle\r\n"
                                    "last project path  = /p/TVX.MDB\r\n"
                                    "[Auto Login]\r\n"
                                    "login user name    = MEIER\r\n"
                                    "login password     = \r\n"
                                    "Enable Auto Login  = 0\r\n"));
    s.m_bAutoLogin = true;
    s.Save();
    EXPECT_TRUE(ReadIni().endsWith("Enable Auto Login  = 1\r\n"));
}

TEST_F(SettingsFile, PlainPasswordIsUsedAndRewrittenProtected)
{
    WriteIni(
        "[Auto Login]\r\nlogin user name    = MEIER\r\nlogin password     = geheim12\r\nEnable Auto Login  = 1\r\n");
    CSettingsFile& s = *m_pSettings;
    // A value that is not in protected form is taken as the password itself.
    ASSERT_TRUE(s.Load());
    EXPECT_STREQ(s.m_strPassword, "geheim12");

    // Save writes the protected form, which must not contain the plain text, and creates the key
    // file with mode 0600.
    s.Save();
    const QByteArray stored = StoredPassword();
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(ReadIni().contains("geheim12"));
    struct stat st = {};
    ASSERT_EQ(::stat(KeyFile().c_str(), &st), 0);
    // Only the permission bits are compared; st_mode also carries the file type.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A fresh object reading the same file gets the plain password back through the same key.
    CSettingsFile again;
    ASSERT_TRUE(again.Load());
    EXPECT_STREQ(again.m_strPassword, "geheim12");
    EXPECT_STREQ(again.m_strUser, "MEIER");
    EXPECT_TRUE(again.m_bAutoLogin);
}

// The file holds the automatic login's password: no other user of the machine reads it, whether
// it is made new or was there readable for all.
TEST_F(SettingsFile, OnlyItsOwnerCanReadIt)
{
    // mode gives 0 when stat fails, so a missing file also fails the 0600 check.
    const std::string path = m_work.filePath("settings.ini").toStdString();
    const auto mode = [&] {
        struct stat st = {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0u;
    };
    m_pSettings->m_strPassword = "geheim12";
    m_pSettings->m_bAutoLogin = true;
    ASSERT_TRUE(m_pSettings->Save());
    EXPECT_EQ(mode(), 0600u);

    // Widened to 0644 to stand for an existing file that all can read; the next Save must narrow
    // it to 0600 again and keep the password.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_TRUE(m_pSettings->Save());
    EXPECT_EQ(mode(), 0600u);
    CSettingsFile again;
    ASSERT_TRUE(again.Load());
    EXPECT_STREQ(again.m_strPassword, "geheim12");
}

TEST_F(SettingsFile, ValueProtectedByAnotherUserIsTakenAsPlainText)
{
    m_pSettings->m_strPassword = "geheim12";
    m_pSettings->Save();
    const QByteArray stored = StoredPassword();

    QTemporaryDir other;
    // From here on a different key is in force, which cannot turn the stored value back; Load then
    // keeps that value byte for byte as plain text.
    NPlat::SetUserKeyFile((other.path() + "/key").toStdString());
    ASSERT_TRUE(NPlat::ProtectUserData("the other user's own key")); // creates that key
    CSettingsFile theirs;
    ASSERT_TRUE(theirs.Load());
    EXPECT_EQ(QByteArray(theirs.m_strPassword.GetString()), stored);
    NPlat::SetUserKeyFile(KeyFile());
}

TEST_F(SettingsFile, WithoutAUsableKeyThePasswordIsNotWritten)
{
    // The key file is created, then made unusable by mode 0644; Save then writes the password key
    // with an empty value.
    ASSERT_TRUE(NPlat::ProtectUserData("x")); // creates the key file
    ASSERT_EQ(::chmod(KeyFile().c_str(), 0644), 0);
    m_pSettings->m_strPassword = "geheim12";
    m_pSettings->Save();
    EXPECT_EQ(StoredPassword(), QByteArray());
    EXPECT_FALSE(ReadIni().contains("geheim12"));
}

TEST_F(SettingsFile, ProtectedValueIsKeptAsItStandsWhileTheKeyIsUnusable)
{
    m_pSettings->m_strPassword = "geheim12";
    m_pSettings->Save();
    const QByteArray stored = StoredPassword();
    // The key turns unusable only after the value was stored.
    ASSERT_EQ(::chmod(KeyFile().c_str(), 0644), 0);

    CSettingsFile next;
    ASSERT_TRUE(next.Load());
    // Load takes the value as text, and Save writes back exactly the stored text.
    next.Save();
    EXPECT_EQ(StoredPassword(), stored);

    // With the key's mode restored, the value kept all along gives the password again.
    ASSERT_EQ(::chmod(KeyFile().c_str(), 0600), 0);
    CSettingsFile mended;
    ASSERT_TRUE(mended.Load());
    EXPECT_STREQ(mended.m_strPassword, "geheim12");
}

} // namespace
