// Login at the start and by the dialog: the check of name and password, the first
// administrator account, right 3 of ADMIN, the automatic login, the level test, the commands.
#include "app/core/login.h"
#include "app/core/settingsfile.h"
#include "framework/logfile.h"
#include "platform/base/profile.h"
#include "platform/crypto/user_protect.h"
#include "tests/app/core/usrfile_fixture.h"
#include "tests/support/msgbox_answerer.h"

#include <QFile>

#include <cstdlib>

namespace
{

// Eight characters, the most the login field takes (see the too-long test), so this can serve as
// the initial ADMIN password without being refused at start.
const char kInitial[] = "Start#24";

// The windows of the login, as far as the tests need them.
class CFakeUi : public NUsr::ILoginUi
{
  public:
    // Each call to the windows as a string, in call order; a dialog entry carries the proposed
    // name and the number of tries, e.g. "dialog ANNA 3".
    std::vector<std::string> m_calls;
    // What every login dialog returns; left FALSE, a dialog never logs anyone in, as the start
    // test without a settings file expects.
    BOOL m_bDialogAnswer = FALSE;
    BOOL RunLoginDlg(const NLib::CStr& strProposed, int nTries) override
    {
        m_calls.push_back("dialog " + std::string(strProposed) + " " + std::to_string(nTries));
        return m_bDialogAnswer;
    }
    void RunUserAdmin() override
    {
        m_calls.push_back("admin");
    }
    void RefreshView() override
    {
        m_calls.push_back("refresh");
    }
};

class CLoginTest : public NTest::CUsrFileTest
{
  protected:
    void SetUp() override
    {
        // The base SetUp runs first; writing only the header then leaves the user file with no
        // accounts, so every test starts from an empty file.
        NTest::CUsrFileTest::SetUp();
        WriteFile(NTest::UsrHeader());
        // Login finds accounts through the global manager, so it must point at the fixture's
        // manager before any check runs.
        g_pUsrMngr = &m_mngr;
        // Profile, user log and key file all go into the test's folder, so the stored last user
        // and the log text belong to this test alone; the old key file is kept for TearDown.
        NPlat::SetProfileFolder(m_dir.filePath("profile").toUtf8().constData());
        g_logUserInfo.SetDirectory(m_dir.path().toUtf8().constData());
        m_oldKey = NPlat::SetUserKeyFile(m_dir.filePath("key").toUtf8().constData());
        // An initial password left in the environment would let CheckLogin create ADMIN in tests
        // that expect no account.
        unsetenv(NUsr::kAdminPasswordVar);
        // g_login is global and outlives each test, so its current user is cleared and the fake
        // windows are installed here.
        g_login.g_curUser.Clear();
        g_login.SetUi(&m_ui);
    }
    void TearDown() override
    {
        // TearDown undoes each global SetUp changed, so no later test sees this fixture's windows,
        // user, manager, variable, key file or log folder.
        g_login.SetUi(nullptr);
        g_login.g_curUser.Clear();
        g_pUsrMngr = nullptr;
        unsetenv(NUsr::kAdminPasswordVar);
        NPlat::SetUserKeyFile(m_oldKey);
        g_logUserInfo.SetDirectory("");
    }
    int AddUser(const char* name, const char* password, std::initializer_list<int> rights)
    {
        return NTest::AddUser(m_mngr, name, password, rights);
    }
    QString LogText() const
    {
        // Reads the whole user log as Latin-1; a log that cannot be opened yields empty text.
        QFile f(QString::fromUtf8(g_logUserInfo.GetPath().GetString()));
        f.open(QIODevice::ReadOnly);
        return QString::fromLatin1(f.readAll());
    }

    CFakeUi m_ui;
    std::string m_oldKey;
};

TEST_F(CLoginTest, EmptyFileAndTheInitialPasswordMakeTheAdministrator)
{
    // With the variable set, only the exact pair of ADMIN and that password creates the account; a
    // wrong password or another name leaves the file empty and nobody logged in.
    setenv(NUsr::kAdminPasswordVar, kInitial, 1);
    EXPECT_FALSE(g_login.CheckLogin("ADMIN", "anders"));
    EXPECT_FALSE(g_login.CheckLogin("MEIER", kInitial));
    EXPECT_EQ(g_login.g_curUser.m_nId, 0);
    EXPECT_TRUE(Records().empty());

    // The first successful login stores ADMIN with id 1, level 1 and rights 1 to 4, and writes
    // ADMIN into the profile as the name to propose.
    ASSERT_TRUE(g_login.CheckLogin("ADMIN", kInitial));
    const NUsr::CCard& cur = g_login.g_curUser;
    EXPECT_EQ(cur.m_nId, 1);
    EXPECT_EQ(cur.m_strName, "ADMIN");
    EXPECT_EQ(cur.m_strFullName, "Administrator, alle Rechte");
    EXPECT_EQ(cur.m_nLevel, 1);
    EXPECT_EQ(cur.m_rights, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(NPlat::GetProfileString("Login", "User"), "ADMIN");
    // Stored once, with its password as a hash, and never created twice.
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_NE(Records().front().m_strPassword, kInitial);
    EXPECT_TRUE(g_login.CheckLogin("ADMIN", kInitial));
    EXPECT_FALSE(g_login.CheckLogin("ADMIN", "anders"));
    EXPECT_EQ(Records().size(), 1u);
    // No password is written to the log.
    EXPECT_TRUE(LogText().contains("Anmeldung des Users : -ADMIN-"));
    EXPECT_FALSE(LogText().contains(kInitial));
}

TEST_F(CLoginTest, WithoutTheInitialPasswordNoAccountIsMade)
{
    // An unset variable and an empty one both count as no initial password; the null case skips
    // setenv and relies on the unsetenv in SetUp.
    for (const char* setting : {static_cast<const char*>(nullptr), ""})
    {
        if (setting)
            setenv(NUsr::kAdminPasswordVar, setting, 1);
        EXPECT_FALSE(g_login.CheckLogin("ADMIN", ""));
        EXPECT_FALSE(g_login.CheckLogin("ADMIN", "admin"));
    }
    EXPECT_TRUE(Records().empty());
    EXPECT_EQ(g_login.g_curUser.m_nId, 0);
}

TEST_F(CLoginTest, AdminAlwaysHoldsRightThreeInMemoryOnly)
{
    AddUser("ADMIN", "geheim", {NUsr::RIGHT_WRTN});
    ASSERT_TRUE(g_login.CheckLogin("ADMIN", "geheim"));
    // Right 3 (RIGHT_USR) is granted to ADMIN in the current user only: the stored record still
    // holds just RIGHT_WRTN.
    EXPECT_TRUE(g_login.HasRight(NUsr::RIGHT_USR));
    EXPECT_FALSE(Records().front().HasRight(NUsr::RIGHT_USR));
    // Another account gets only what it holds.
    AddUser("MEIER", "m1", {NUsr::RIGHT_WRTN});
    ASSERT_TRUE(g_login.CheckLogin("MEIER", "m1"));
    EXPECT_FALSE(g_login.HasRight(NUsr::RIGHT_USR));
    // Each successful login writes its name into the profile as the proposed user, so MEIER
    // replaces ADMIN.
    EXPECT_EQ(NPlat::GetProfileString("Login", "User"), "MEIER");
}

TEST_F(CLoginTest, NamesAndPasswordsAreCaseSensitive)
{
    setenv(NUsr::kAdminPasswordVar, kInitial, 1);
    AddUser("ADMIN", "Geheim", {1, 2, 3, 4});
    ASSERT_TRUE(g_login.CheckLogin("ADMIN", "Geheim"));
    EXPECT_FALSE(g_login.CheckLogin("admin", "Geheim"));
    // Lower case admin is refused even with the initial password: it is not another spelling of
    // ADMIN.
    EXPECT_FALSE(g_login.CheckLogin("admin", kInitial));
    EXPECT_FALSE(g_login.CheckLogin("ADMIN", "geheim"));
    // A failed check changes neither the user nor the proposed name.
    EXPECT_EQ(g_login.g_curUser.m_strName, "ADMIN");
    EXPECT_EQ(NUsr::CLogin::ProposedName(), "ADMIN");
    EXPECT_EQ(Records().size(), 1u);
}

TEST_F(CLoginTest, AutomaticLoginWithAWrongPasswordFallsBackToTheDialog)
{
    AddUser("ANNA", "richtig", {1});
    // The settings file names ANNA with a wrong password and has automatic login on; Save writes
    // it into the work folder, the test's folder, which path then points at.
    CSettingsFile ini;
    ini.m_szWorkDir = m_dir.path().toUtf8().constData();
    ini.m_strUser = "ANNA";
    ini.m_strPassword = "falsch";
    ini.m_bAutoLogin = true;
    ini.Save("settings.ini");
    const NLib::CStr path = m_dir.filePath("settings.ini").toUtf8().constData();

    // Exactly one box is expected and answered with OK; the dialog then succeeds, so the start
    // still logs in after proposing ANNA with 3 tries.
    NTest::CMsgBoxAnswerer boxes({IDOK});
    m_ui.m_bDialogAnswer = TRUE;
    EXPECT_TRUE(g_login.LoginAtStart(path));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text,
              "Automatic Login\n\nDas Passwort oder der Benutzername sind falsch !\nBitte überprüfen "
              "Sie die Konfigurationsdatei.\nDas Programm kann nicht gestartet werden.");
    EXPECT_EQ(m_ui.m_calls, std::vector<std::string>{"dialog ANNA 3"});
    // After the failed automatic login, the global settings have automatic login switched off, and
    // the log names the user but never the password that was tried.
    EXPECT_FALSE(g_settings.m_bAutoLogin);
    EXPECT_TRUE(LogText().contains("AUTO-Login des Benutzers: ANNA..."));
    EXPECT_FALSE(LogText().contains("falsch"));

    // With the right password no dialog is needed.
    m_ui.m_calls.clear();
    ini.m_strPassword = "richtig";
    ini.Save("settings.ini");
    EXPECT_TRUE(g_login.LoginAtStart(path));
    EXPECT_TRUE(m_ui.m_calls.empty());
    EXPECT_EQ(g_login.g_curUser.m_strName, "ANNA");
}

TEST_F(CLoginTest, WithoutAutomaticLoginTheDialogProposesTheLastUser)
{
    // Without a registry value the dialog proposes ADMIN.
    EXPECT_FALSE(g_login.LoginAtStart(m_dir.filePath("kein.ini").toUtf8().constData()));
    NPlat::WriteProfileString("Login", "User", "MEIER");
    // OnLogin proposes the last user from the profile, now MEIER, and refreshes the view
    // afterwards even though the dialog answered FALSE.
    g_login.OnLogin();
    EXPECT_EQ(m_ui.m_calls, (std::vector<std::string>{"dialog ADMIN 3", "dialog MEIER 3", "refresh"}));
}

// An initial password longer than the login field could never be typed: without an account
// ADMIN the start ends with a box before the login dialog; 8 characters (umlauts counted as one)
// go on to the dialog, and so does any length once ADMIN exists.
TEST_F(CLoginTest, InitialPasswordTooLongForTheLoginFieldIsRefusedAtStart)
{
    // No settings file exists here, so no automatic login is tried and each start goes to the
    // length check and then the dialog.
    const std::string noIni = m_dir.filePath("kein.ini").toStdString();
    // Nine characters, one over the limit: with no ADMIN record the start shows the error box and
    // stops before any dialog or account.
    setenv(NUsr::kAdminPasswordVar, "Anfang-49", 1);
    NTest::CMsgBoxAnswerer boxes({IDOK});
    EXPECT_FALSE(g_login.LoginAtStart(noIni.c_str()));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Das Anfangskennwort des Benutzers ADMIN (TVX_ADMIN_PASSWORD) ist länger als 8 "
                                 "Zeichen und kann bei der Anmeldung nicht eingegeben werden.\n\nBitte legen Sie "
                                 "ein Anfangskennwort mit höchstens 8 Zeichen fest. Das Programm wird beendet.");
    EXPECT_EQ(boxes.Last().caption, "Fehler");
    EXPECT_TRUE(m_ui.m_calls.empty());
    EXPECT_TRUE(Records().empty());

    // Eight characters although the umlaut takes two bytes in UTF-8, so this start reaches the
    // dialog.
    setenv(NUsr::kAdminPasswordVar, "Änderung", 1);
    EXPECT_FALSE(g_login.LoginAtStart(noIni.c_str()));
    EXPECT_EQ(m_ui.m_calls, (std::vector<std::string>{"dialog ADMIN 3"}));

    // Once ADMIN is stored the length is no longer checked: the dialog opens again, two calls in
    // all, and no second box appears.
    AddUser("ADMIN", "kurz", {1, 2, 3, 4});
    setenv(NUsr::kAdminPasswordVar, "Anfang-49", 1);
    EXPECT_FALSE(g_login.LoginAtStart(noIni.c_str()));
    EXPECT_EQ(m_ui.m_calls.size(), 2u);
    EXPECT_EQ(boxes.Count(), 1);
}

// One user level and the function classes it passes; CheckUserLevel is tried with every class from
// 0 to 7, and each class not listed must be refused with a box.
struct SLevelCase
{
    int nLevel;
    std::vector<int> allowed; // the classes 1..7 that pass
};

// Lets gtest name each parameter by its level in failure output instead of printing raw bytes.
void PrintTo(const SLevelCase& c, std::ostream* os)
{
    *os << "level " << c.nLevel;
}

class CUserLevel : public CLoginTest, public ::testing::WithParamInterface<SLevelCase>
{
};

TEST_P(CUserLevel, AllowsItsClassesAndRefusesTheOthersWithTheBox)
{
    g_login.g_curUser.m_nLevel = static_cast<SHORT>(GetParam().nLevel);
    for (int nClass = 0; nClass <= 7; ++nClass)
    {
        // Class 0 is in no list, so every level must refuse it. A fresh answerer is made for each
        // class, and an OK is queued only when a refusal box is expected.
        const bool allowed = std::count(GetParam().allowed.begin(), GetParam().allowed.end(), nClass) > 0;
        NTest::CMsgBoxAnswerer boxes;
        if (!allowed)
            boxes.Answer({IDOK});
        EXPECT_EQ(g_login.CheckUserLevel(nClass), allowed ? TRUE : FALSE) << "class " << nClass;
        if (!allowed)
        {
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().text, "Sie haben keine Berechtigung für diese Funktion !");
        }
    }
}

// Levels 0 and 5 pass nothing, level 1 passes classes 1 to 6, levels 2 and 4 pass only 1, and
// level 3 passes 1 to 3, so no level passes class 7.
INSTANTIATE_TEST_SUITE_P(Levels, CUserLevel,
                         ::testing::Values(SLevelCase{0, {}}, SLevelCase{1, {1, 2, 3, 4, 5, 6}}, SLevelCase{2, {1}},
                                           SLevelCase{3, {1, 2, 3}}, SLevelCase{4, {1}}, SLevelCase{5, {}}));

TEST_F(CLoginTest, UserAdministrationTestsTheRightItself)
{
    NTest::CMsgBoxAnswerer boxes({IDOK});
    // Without RIGHT_USR, OnUserAdmin shows the refusal box and never opens the administration;
    // after AddRight on the current user it opens it.
    g_login.OnUserAdmin();
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(m_ui.m_calls.empty());
    EXPECT_FALSE(g_login.CanUserAdmin());
    g_login.g_curUser.AddRight(NUsr::RIGHT_USR);
    g_login.OnUserAdmin();
    EXPECT_EQ(m_ui.m_calls, std::vector<std::string>{"admin"});
}

} // namespace
