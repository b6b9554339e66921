// The program's start on the offscreen platform up to its shown main window, with an empty
// project and the automatic login of settings.ini, against a bare Qt main window with the same
// menu bar, both in each iteration; "ratio" is the program's time over the bare window's.
// Closing either window is not timed. "login_hash_ms" is the part of the start that the automatic
// login spends checking the password against its salted slow hash; "ratio_without_login" leaves it
// out.
#include "app/core/login.h"
#include "app/core/settingsfile.h"
#include "app/ui/mainres.h"
#include "app/ui/tvxapp.h"
#include "platform/base/msgbox.h"
#include "platform/base/profile.h"
#include "platform/crypto/password_hash.h"
#include "platform/crypto/user_protect.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace
{
constexpr char kPassword[] = "Anf-4800";

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_startup";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Kept to the end of the process: Qt's own globals go before a static application would.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A program folder with settings.ini logging ADMIN in by itself; the first start makes the
// account and the empty default project.
class CHome
{
  public:
    CHome()
    {
        setenv("TVX_HOME", m_dir.path().toUtf8().constData(), 1);
        setenv(NUsr::kAdminPasswordVar, kPassword, 1);
        NPlat::SetProfileFolder(m_dir.filePath("profile").toUtf8().constData());
        NPlat::SetUserKeyFile(m_dir.filePath("user.key").toStdString());
        NPlat::SetMessageBoxHandler([](const NPlat::MsgBoxArgs&) { return IDOK; });
        CSettingsFile file;
        file.m_szWorkDir = m_dir.path().toUtf8().constData();
        file.m_strProjectName = "TVX";
        file.m_strProjectPath = m_dir.filePath("TVX.MDB").toUtf8().constData();
        file.m_strUser = "ADMIN";
        file.m_strPassword = kPassword;
        file.m_bAutoLogin = true;
        file.Save();
        StartAndClose();
    }
    ~CHome()
    {
        QDir::setCurrent(m_cwd);
    }

    // One start, timed up to the shown main window; the close is not timed.
    static std::chrono::steady_clock::duration StartAndClose()
    {
        const auto t0 = std::chrono::steady_clock::now();
        auto app = std::make_unique<CTvxApp>();
        const BOOL ok = app->InitInstance();
        QApplication::processEvents();
        const auto took = std::chrono::steady_clock::now() - t0;
        if (!ok || !app->m_pMainWnd)
            std::abort();
        app->CloseAllDocuments(FALSE);
        app->ExitInstance();
        app.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return took;
    }

  private:
    QString m_cwd = QDir::currentPath();
    QTemporaryDir m_dir;
};

void AddItems(QMenu* menu, const std::vector<NMenu::CMenuItem>& items)
{
    for (const NMenu::CMenuItem& item : items)
    {
        if (item.separator)
            menu->addSeparator();
        else if (item.popup)
            AddItems(menu->addMenu(QString::fromUtf8(item.text.c_str())), item.children);
        else
            menu->addAction(QString::fromUtf8(item.text.c_str()));
    }
}

// A plain Qt main window with the program's menu bar, shown maximised.
std::chrono::steady_clock::duration BareWindow()
{
    const auto t0 = std::chrono::steady_clock::now();
    auto window = std::make_unique<QMainWindow>();
    for (const NMenu::CMenuItem& popup : NApp::MainMenu().items)
        AddItems(window->menuBar()->addMenu(QString::fromUtf8(popup.text.c_str())), popup.children);
    window->setCentralWidget(new QWidget());
    window->showMaximized();
    QApplication::processEvents();
    const auto took = std::chrono::steady_clock::now() - t0;
    window.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return took;
}

void BM_StartToShownMainWindow(benchmark::State& state)
{
    App();
    CHome home;
    const std::string stored = NPlat::HashPassword(kPassword).value_or(std::string());
    std::chrono::steady_clock::duration tProgram{}, tPeer{}, tHash{};
    for (auto _ : state)
    {
        tProgram += CHome::StartAndClose();
        tPeer += BareWindow();
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(NPlat::VerifyPassword(kPassword, stored));
        tHash += std::chrono::steady_clock::now() - t0;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["program_ms"] = std::chrono::duration<double, std::milli>(tProgram).count() / n;
    state.counters["bare_qt_ms"] = std::chrono::duration<double, std::milli>(tPeer).count() / n;
    state.counters["login_hash_ms"] = std::chrono::duration<double, std::milli>(tHash).count() / n;
    state.counters["ratio"] = static_cast<double>(tProgram.count()) / static_cast<double>(tPeer.count());
    state.counters["ratio_without_login"] =
        static_cast<double>((tProgram - tHash).count()) / static_cast<double>(tPeer.count());
}
BENCHMARK(BM_StartToShownMainWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
