// Commands of the main window as the user gives them: each reaches the one that handles it
// (the view, the frame, the application); a command its update handler disables is not run; a
// command that needs a right tests it itself.
#include "app/core/login.h"
#include "app/core/usrmngr.h"
#include "app/ui/mainfrm.h"
#include "app/ui/mainres.h"
#include "app/ui/tvxview.h"
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "tests/app/core/usrfile_fixture.h"
#include "tests/app/ui/tvxapp_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"

#include <QAction>
#include <QMenu>

#include <functional>

using namespace NTest;

namespace
{
class TvxAppCmd : public CTvxAppTest
{
  protected:
    void SetUp() override
    {
        CTvxAppTest::SetUp();
        ASSERT_TRUE(Start());
    }
    // A user with the rights only, logged in instead of ADMIN.
    void LogInAs(const char* name, std::initializer_list<int> rights)
    {
        AddUser(*g_pUsrMngr, name, "Geheim-1", rights);
        ASSERT_TRUE(g_login.CheckLogin(name, "Geheim-1"));
    }
};

struct CmdCase
{
    const char* name;
    UINT id;
    // Runs inside the command (a box or dialog it opens), then checks what it did.
    std::function<void(CMsgBoxAnswerer& boxes)> check;
};

void PrintTo(const CmdCase& c, std::ostream* os)
{
    *os << c.name;
}

class TvxAppCmdRoute : public TvxAppCmd, public ::testing::WithParamInterface<CmdCase>
{
};
} // namespace

TEST_P(TvxAppCmdRoute, MenuCommandReachesItsHandler)
{
    const CmdCase& c = GetParam();
    EXPECT_TRUE(MenuEnabled(c.id));
    CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    c.check(boxes);
}

INSTANTIATE_TEST_SUITE_P(Handlers, TvxAppCmdRoute,
                         ::testing::Values(
                             // The view prints its message list; an empty list is refused with a box.
                             CmdCase{"view_print", ID_FILE_PRINT,
                                     [](CMsgBoxAnswerer& boxes) {
                                         AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
                                         ASSERT_EQ(boxes.Count(), 1);
                                         EXPECT_STREQ(boxes.Last().text.GetString(), "Keine Daten vorhanden.");
                                     }},
                             // The application runs the login dialog.
                             CmdCase{"app_login", ID_LOGIN,
                                     [](CMsgBoxAnswerer& boxes) {
                                         bool shown = false;
                                         DriveNextModal([&](QWidget* w) {
                                             shown = true;
                                             PressEscape(w);
                                         });
                                         AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_LOGIN, 0);
                                         EXPECT_TRUE(shown);
                                         EXPECT_EQ(boxes.Count(), 0);
                                         EXPECT_STREQ(static_cast<const char*>(g_login.g_curUser.m_strName), "ADMIN");
                                     }}),
                         [](const ::testing::TestParamInfo<CmdCase>& info) { return std::string(info.param.name); });

// A command chosen from the menu runs once the menu has closed.
TEST_F(TvxAppCmd, ChosenMenuItemRuns)
{
    g_pZntrMngr->SetFwSync(1);
    g_pProt->SetLinkUp(1);
    g_pZntrMngr->SetSyncState(0);
    Choose(ID_DATA_SYNC);
    EXPECT_NE(g_pZntrMngr->GetSyncState(), 0);
    // The unit goes again: closing asks nothing about it.
    g_pProt->SetLinkUp(0);
}

// "Datenabgleich mit Zentrale" is enabled only with firmware that has the data synchronisation
// and the link up; the frame then starts it, and a command that reaches it otherwise does not.
struct SSyncCase
{
    const char* name;
    int nFwSync;
    int nLinkUp;
    bool bEnabled;
};

void PrintTo(const SSyncCase& c, std::ostream* os)
{
    *os << c.name;
}

class TvxAppDataSync : public TvxAppCmd, public ::testing::WithParamInterface<SSyncCase>
{
};

TEST_P(TvxAppDataSync, OnlyWithItsFirmwareAndTheLinkUp)
{
    const SSyncCase& c = GetParam();
    g_pZntrMngr->SetFwSync(c.nFwSync);
    g_pProt->SetLinkUp(c.nLinkUp);
    g_pZntrMngr->SetSyncState(0);
    EXPECT_EQ(MenuEnabled(ID_DATA_SYNC), c.bEnabled);
    CMsgBoxAnswerer boxes;
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_DATA_SYNC, 0);
    EXPECT_EQ(g_pZntrMngr->GetSyncState(), c.bEnabled ? 1 : 0);
    EXPECT_EQ(boxes.Count(), 0);
    // The unit goes again: closing asks nothing about it.
    g_pProt->SetLinkUp(0);
}

INSTANTIATE_TEST_SUITE_P(States, TvxAppDataSync,
                         ::testing::Values(SSyncCase{"NoFirmwareLinkDown", 0, 0, false},
                                           SSyncCase{"FirmwareLinkDown", 1, 0, false},
                                           SSyncCase{"OlderFirmwareLinkUp", 0, 1, false},
                                           SSyncCase{"FirmwareLinkUp", 1, 1, true}),
                         [](const ::testing::TestParamInfo<SSyncCase>& info) { return std::string(info.param.name); });

// "Benutzer einrichten" without right 3: greyed, and an accelerator or a posted command does not
// run it; the command itself refuses the user when it is reached all the same.
TEST_F(TvxAppCmd, UserAdminWithoutTheRight)
{
    EXPECT_TRUE(MenuEnabled(ID_USER_ADMIN));
    LogInAs("OTTO", {NUsr::RIGHT_WRTN});
    EXPECT_FALSE(MenuEnabled(ID_USER_ADMIN));

    CMsgBoxAnswerer boxes;
    Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_USER_ADMIN, 1), 0);
    PumpFor(50);
    EXPECT_EQ(boxes.Count(), 0);

    boxes.Answer({IDOK});
    EXPECT_TRUE(m_app->OnCmdMsg(ID_USER_ADMIN, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_STREQ(boxes.Last().text.GetString(), "Sie haben keine Berechtigung für diese Funktion !");
}

// Commands whose windows the program does not have are greyed; so are print and preview
// without a project.
TEST_F(TvxAppCmd, CommandsWithoutAHandlerAreGreyed)
{
    EXPECT_TRUE(MenuEnabled(ID_FILE_PRINT));
    m_app->CloseProject();
    EXPECT_FALSE(MenuEnabled(ID_FILE_PRINT));
    CMsgBoxAnswerer boxes;
    Frame()->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_PRINT, 1), 0);
    EXPECT_EQ(boxes.Count(), 0);
}
