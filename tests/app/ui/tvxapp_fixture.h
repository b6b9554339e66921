// The whole program in a test: a fresh program folder (TVX_HOME), the registry in a temporary
// folder, the installation's initial password, and CTvxApp started with the login dialog answered
// through its controls and ended as the user ends it.
#pragma once

#include "app/ui/tvxapp.h"
#include "tests/support/ui/dialog_driver.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class CMenu;
class CTvxView;

namespace NTest
{

class CFakeSerialPort;

// A module of the open project of the type at the bus position, serial "000000<bus>", its rows
// named "K<bus>.E1", "K<bus>.A2" and so on.
void MakeModule(int nBus, const char* pszType = "Tirl");

class CTvxAppTest : public ::testing::Test
{
  protected:
    static constexpr const char* INITIAL_PASSWORD = "Anf-4800"; // the dialogs take 8 characters

    void SetUp() override;
    void TearDown() override;

    // Starts the program (InitInstance) with the login dialog answered by name and password; the
    // port is a fake one that opens and stays silent unless bRealPort.
    BOOL Start(const char* user = "ADMIN", const char* password = INITIAL_PASSWORD, bool bRealPort = false);
    // The same for a start that ends before the login dialog (nothing answers it).
    BOOL StartWithoutLogin(bool bRealPort = false);
    // Closes the main window as its close box does and waits up to maxMs for it to go; then
    // ExitInstance. The milliseconds it took to the closed window, or -1 when it stayed.
    int CloseAndExit(int maxMs = 10000);
    // Ends a program whose start-up failed (ExitInstance only).
    void ExitAfterFailedStart();

    CMainFrame* Frame() const;
    // The popup of the menu bar that holds the command, opened as the user opens it.
    CMenu* OpenPopupOf(UINT nID);
    bool MenuEnabled(UINT nID);
    // Chooses the item of the menu and lets the posted command run.
    void Choose(UINT nID);
    CTvxView* View() const;
    QString Home(const QString& name = QString()) const
    {
        return name.isEmpty() ? m_home.path() : m_home.filePath(name);
    }
    // Points settings.ini of the program folder at a project, as a user edits it.
    void SetLastProject(const char* name, const QString& path);
    // The lines of the user-activity log so far (of the program folder given, else of m_home).
    QString UserInfoLog(const QString& folder = QString()) const;
    // Every file below the folder (symbolic links as they point) with its bytes.
    using Files = std::map<std::string, QByteArray>;
    static Files FilesIn(const QString& folder);
    // The names of the files made, changed or gone between two looks.
    static std::vector<std::string> Changed(const Files& before, const Files& after);

    QTemporaryDir m_home;
    QTemporaryDir m_profile;
    std::unique_ptr<CTvxApp> m_app;
    CFakeSerialPort* m_pFakePort = nullptr;     // owned by the application
    NMaint::IMaintServices* m_pMaint = nullptr; // given to the application by Start
    bool m_bOwnMaint = false;                   // Start keeps the application's own instead
    QByteArray m_oldCwd;
    bool m_bExited = true;
};

} // namespace NTest
