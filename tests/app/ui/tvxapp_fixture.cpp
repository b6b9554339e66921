/*
 * Runs the whole program inside each test and puts everything back afterwards. SetUp points
 * TVX_HOME, the admin password variable and the profile folder at temporary folders, and clears
 * the global login and settings. TearDown ends a program that is still running, then restores the
 * globals, the log folders, the working directory and the environment. Start queues a handler that
 * fills in the login dialog, then StartWithoutLogin builds CTvxApp with its services and a fake
 * port and runs InitInstance. CloseAndExit and ExitAfterFailedStart set m_bExited, so TearDown
 * never ends the same program twice. The menu helpers find the popup that holds a command, emit
 * aboutToShow and only then read or trigger the item.
 */
#include "tests/app/ui/tvxapp_fixture.h"

#include "app/core/login.h"
#include "app/core/settingsfile.h"
#include "app/ui/login_dlg.h"
#include "app/ui/mainfrm.h"
#include "app/ui/tvxview.h"
#include "framework/logfile.h"
#include "platform/base/profile.h"
#include "project/mldr_mngr.h"
#include "tests/support/event_loop.h"
#include "tests/support/serial/fake_serial_port.h"
#include "tests/support/ui/dialog_driver.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace NTest
{

void CTvxAppTest::SetUp()
{
    ASSERT_TRUE(m_home.isValid());
    ASSERT_TRUE(m_profile.isValid());
    // TearDown sets the working directory back to this, so a change made during one test does not
    // reach the next.
    m_oldCwd = QDir::currentPath().toUtf8();
    qputenv("TVX_HOME", m_home.path().toUtf8());
    qputenv(NUsr::kAdminPasswordVar, INITIAL_PASSWORD);
    NPlat::SetProfileFolder(m_profile.path().toUtf8().constData());
    // The login and the settings are globals that outlive each CTvxApp; without this, a user or
    // settings from an earlier test would carry over.
    g_login.g_curUser.Clear();
    g_settings = CSettingsFile();
}

void CTvxAppTest::TearDown()
{
    // A program that failed its start has no main window, so it gets ExitInstance alone; a running
    // one is closed as its close box closes it.
    if (m_app && !m_bExited)
    {
        if (m_app->m_pMainWnd)
            CloseAndExit();
        else
            ExitAfterFailedStart();
    }
    m_app.reset();
    g_login.g_curUser.Clear();
    g_settings = CSettingsFile();
    // Clearing the directory stops the global logs from writing into this test's temporary folder
    // after the folder is gone.
    for (CLogFileRow* log : {&g_logComm, &g_logUserInfo, &g_logErrorAct})
        log->SetDirectory("");
    QDir::setCurrent(QString::fromUtf8(m_oldCwd));
    qunsetenv("TVX_HOME");
    qunsetenv(NUsr::kAdminPasswordVar);
}

BOOL CTvxAppTest::Start(const char* user, const char* password, bool bRealPort)
{
    const QString name = QString::fromUtf8(user);
    const QString pass = QString::fromUtf8(password);
    // The handler is queued before the start because InitInstance shows the login dialog modally
    // and returns only after it closes.
    DriveNextModal([name, pass](QWidget* w) {
        TypeInto(w, CLoginDlg::IDC_USER, name);
        TypeInto(w, CLoginDlg::IDC_PASSWORD, pass);
        ClickButton(w, IDOK);
    });
    return StartWithoutLogin(bRealPort);
}

BOOL CTvxAppTest::StartWithoutLogin(bool bRealPort)
{
    m_app = std::make_unique<CTvxApp>();
    if (!m_bOwnMaint)
        m_app->SetMaintServices(m_pMaint);
    if (!bRealPort)
    {
        auto port = std::make_unique<CFakeSerialPort>();
        // The application owns the port; m_pFakePort is valid only while m_app lives.
        m_pFakePort = port.get();
        m_app->SetSerialPort(std::move(port));
    }
    m_bExited = false;
    const BOOL ok = m_app->InitInstance();
    // The views' first layout and paint.
    PumpUntil([]() { return false; }, 50);
    return ok;
}

void MakeModule(int nBus, const char* pszType)
{
    NMldr::CCard card;
    card.m_strTyp = pszType;
    // For example, bus 3 gives the serial "0000003" and rows such as "K3.E1".
    card.m_strSnr.Format("%07d", nBus);
    card.m_nBus = static_cast<WORD>(nBus);
    NMldr::CMngr::FitIoToType(card);
    for (NMldr::CCard::CIo& io : card.m_arrIo)
        io.m_strBez.Format("K%d.%c%d", nBus, io.m_cTyp, io.m_nNr);
    LONG nId = 0;
    ASSERT_TRUE(g_pMldrMngr->OnMakeCard(&card, &nId));
    g_pMldrMngr->OnCloseCard();
}

void CTvxAppTest::SetLastProject(const char* name, const QString& path)
{
    CSettingsFile file;
    file.m_szWorkDir = Home().toUtf8().constData();
    file.m_strProjectName = name;
    file.m_strProjectPath = path.toUtf8().constData();
    ASSERT_TRUE(file.Save());
}

int CTvxAppTest::CloseAndExit(int maxMs)
{
    QElapsedTimer clock;
    clock.start();
    // took stays -1 when there is no main window or it is still open after maxMs; ExitInstance
    // runs in either case.
    int took = -1;
    if (CWnd* pMain = m_app->m_pMainWnd)
    {
        pMain->PostMessage(WM_CLOSE);
        if (PumpUntil([this]() { return m_app->m_pMainWnd == nullptr; }, maxMs))
            took = static_cast<int>(clock.elapsed());
    }
    m_app->ExitInstance();
    m_bExited = true;
    return took;
}

void CTvxAppTest::ExitAfterFailedStart()
{
    m_app->ExitInstance();
    m_bExited = true;
}

CMainFrame* CTvxAppTest::Frame() const
{
    return m_app ? m_app->GetMainFrame() : nullptr;
}

CTvxView* CTvxAppTest::View() const
{
    return m_app ? m_app->GetMainView() : nullptr;
}

QString CTvxAppTest::UserInfoLog(const QString& folder) const
{
    QString text;
    // Joins the files of LOG_Files whose names start with "UserInfo", in the iterator's order,
    // each read as Latin-1.
    QDirIterator it(QDir(folder.isEmpty() ? m_home.path() : folder).filePath("LOG_Files"), QDir::Files);
    while (it.hasNext())
    {
        const QString path = it.next();
        if (!QFileInfo(path).fileName().startsWith("UserInfo"))
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromLatin1(file.readAll());
    }
    return text;
}

CTvxAppTest::Files CTvxAppTest::FilesIn(const QString& folder)
{
    Files files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
    {
        const QString path = it.next();
        const QFileInfo info(path);
        QFile file(path);
        // Keys are paths relative to folder; a link is stored as "-> " and its target, and an
        // unreadable file as "?".
        files[QDir(folder).relativeFilePath(path).toStdString()] =
            info.isSymLink() ? ("-> " + info.symLinkTarget()).toUtf8()
                             : (file.open(QIODevice::ReadOnly) ? file.readAll() : "?");
    }
    return files;
}

std::vector<std::string> CTvxAppTest::Changed(const Files& before, const Files& after)
{
    std::vector<std::string> names;
    // Example: before {a, b}, after {b changed, c} gives a (gone) and b (changed) from this loop,
    // then c (new) from the next.
    for (const auto& [name, bytes] : before)
        if (const auto it = after.find(name); it == after.end() || it->second != bytes)
            names.push_back(name);
    for (const auto& [name, bytes] : after)
        if (!before.count(name))
            names.push_back(name);
    return names;
}

CMenu* CTvxAppTest::OpenPopupOf(UINT nID)
{
    CMenu* menu = Frame()->GetMenu();
    for (int i = 0; i < menu->GetMenuItemCount(); ++i)
        if (CMenu* popup = menu->GetSubMenu(i); popup && popup->FindAction(nID))
        {
            // Emitting aboutToShow lets the popup set its items' states as it does when the user
            // opens it, so MenuEnabled reads current states.
            Q_EMIT popup->GetQMenu()->aboutToShow();
            return popup;
        }
    return nullptr;
}

bool CTvxAppTest::MenuEnabled(UINT nID)
{
    CMenu* popup = OpenPopupOf(nID);
    return popup && (popup->GetMenuState(nID, MF_BYCOMMAND) & MF_GRAYED) == 0;
}

void CTvxAppTest::Choose(UINT nID)
{
    CMenu* popup = OpenPopupOf(nID);
    ASSERT_NE(popup, nullptr);
    popup->FindAction(nID)->trigger();
    // The pump lets the command posted by trigger run before Choose returns.
    PumpFor(50);
}

} // namespace NTest
