// The program's start on the offscreen platform up to its shown main window, with an empty
// project and the automatic login of settings.ini, against a bare Qt main window with the same
// menu bar; "ratio" is the program's time over the bare window's.
//
// BM_ProcessStartToShownMainWindow: what a user waits for, from launching the process to its
// shown main window, the program (the main of tvx4800 from the same libraries) against a bare
// Qt widgets program, one after the other in each iteration. The process's end is not timed.
//
// BM_StartToShownMainWindow: the program's own part of that time, in this process once the Qt
// application exists: CTvxApp::InitInstance against constructing the bare window. Closing either
// window is not timed. "login_hash_ms" is one check of the password against its salted slow hash,
// which the automatic login runs on a thread while the main window's pictures are drawn.
#include "app/core/login.h"
#include "app/core/settingsfile.h"
#include "app/ui/tvxapp.h"
#include "bench/menu_bar.h"
#include "bench/offscreen_app.h"
#include "platform/base/msgbox.h"
#include "platform/base/profile.h"
#include "platform/crypto/password_hash.h"
#include "platform/crypto/user_protect.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
using NBench::App;
constexpr char kPassword[] = "Anf-4800";
using Clock = std::chrono::steady_clock;

// A program folder with settings.ini logging ADMIN in by itself; the first start makes the
// account and the empty default project. The environment points the programs started from here
// at the same folder, profile and key file.
class CHome
{
  public:
    CHome()
    {
        const QString config = m_dir.filePath("config");
        setenv("TVX_HOME", m_dir.path().toUtf8().constData(), 1);
        setenv("XDG_CONFIG_HOME", config.toUtf8().constData(), 1);
        setenv(NUsr::kAdminPasswordVar, kPassword, 1);
        NPlat::SetProfileFolder(config.toUtf8().constData());
        NPlat::SetUserKeyFile(NPlat::DefaultUserKeyFile());
        NPlat::SetMessageBoxHandler([](const NPlat::MsgBoxArgs&) { return IDOK; });
        SetAutoLogin(true);
        StartAndClose();
    }

    void SetAutoLogin(bool bAuto)
    {
        CSettingsFile file;
        file.m_szWorkDir = m_dir.path().toUtf8().constData();
        file.m_strProjectName = "TVX";
        file.m_strProjectPath = m_dir.filePath("TVX.MDB").toUtf8().constData();
        file.m_strUser = "ADMIN";
        file.m_strPassword = kPassword;
        file.m_bAutoLogin = bAuto;
        file.Save();
    }
    ~CHome()
    {
        QDir::setCurrent(m_cwd);
    }

    // One start, timed up to the shown main window; the close is not timed.
    static Clock::duration StartAndClose()
    {
        const auto t0 = Clock::now();
        auto app = std::make_unique<CTvxApp>();
        const BOOL ok = app->InitInstance();
        QApplication::processEvents();
        const auto took = Clock::now() - t0;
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

// A plain Qt main window with the program's menu bar, shown maximised.
Clock::duration BareWindow()
{
    const auto t0 = Clock::now();
    auto window = std::make_unique<QMainWindow>();
    NBench::AddMainMenu(window->menuBar());
    window->setCentralWidget(new QWidget());
    window->showMaximized();
    QApplication::processEvents();
    const auto took = Clock::now() - t0;
    window.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return took;
}

double Ms(Clock::duration d, double n)
{
    return std::chrono::duration<double, std::milli>(d).count() / n;
}

[[noreturn]] void Fail(const char* what, const char* path)
{
    std::fprintf(stderr, "%s: %s\n", path, what);
    std::abort();
}

// The program to launch: the environment variable of that name (to compare two builds), else the
// one built with this benchmark.
const char* ProgramPath(const char* pszVar, const char* pszBuilt)
{
    const char* path = std::getenv(pszVar);
    return path && *path ? path : pszBuilt;
}

// Launches the program at path and times it up to the "shown" line on its standard output; then
// waits for its end (not timed). Its error output goes to /dev/null.
Clock::duration LaunchToShown(const char* path)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        Fail("no pipe", path);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(path), nullptr};
    pid_t pid = 0;
    const auto t0 = Clock::now();
    const int spawned = posix_spawn(&pid, path, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0)
        Fail("cannot be started", path);
    std::string out;
    Clock::duration took{};
    for (;;)
    {
        pollfd pfd{fds[0], POLLIN, 0};
        // A program that hangs (a box waiting for an answer) ends the benchmark.
        if (poll(&pfd, 1, 60000) <= 0)
        {
            kill(pid, SIGKILL);
            Fail("no shown main window within a minute", path);
        }
        char buf[256];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            Fail("ended without a shown main window", path);
        out.append(buf, static_cast<size_t>(n));
        if (out.find("shown\n") != std::string::npos)
        {
            took = Clock::now() - t0;
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail("did not end cleanly", path);
    return took;
}

// The program and its bare peer launched one after the other in each iteration.
void LaunchBoth(benchmark::State& state, const char* pszProgram, const char* pszBare)
{
    Clock::duration tProgram{}, tBare{};
    for (auto _ : state)
    {
        tProgram += LaunchToShown(pszProgram);
        tBare += LaunchToShown(pszBare);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["program_ms"] = Ms(tProgram, n);
    state.counters["bare_ms"] = Ms(tBare, n);
    state.counters["ratio"] = static_cast<double>(tProgram.count()) / static_cast<double>(tBare.count());
}

void BM_ProcessStartToShownMainWindow(benchmark::State& state)
{
    App();
    CHome home;
    LaunchBoth(state, ProgramPath("TVX_START_PROGRAM", TVX_START_PROGRAM),
               ProgramPath("TVX_START_BARE", TVX_START_BARE));
}
BENCHMARK(BM_ProcessStartToShownMainWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

// Launching the program without automatic login up to its shown login dialog, against a bare Qt
// program showing a dialog with the same fields.
void BM_ProcessStartToLoginDialog(benchmark::State& state)
{
    App();
    CHome home;
    home.SetAutoLogin(false);
    LaunchBoth(state, ProgramPath("TVX_START_LOGIN", TVX_START_LOGIN),
               ProgramPath("TVX_START_BARE_DIALOG", TVX_START_BARE_DIALOG));
}
BENCHMARK(BM_ProcessStartToLoginDialog)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StartToShownMainWindow(benchmark::State& state)
{
    App();
    CHome home;
    const std::string stored = NPlat::HashPassword(kPassword).value_or(std::string());
    Clock::duration tProgram{}, tPeer{}, tHash{};
    for (auto _ : state)
    {
        tProgram += CHome::StartAndClose();
        tPeer += BareWindow();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(NPlat::VerifyPassword(kPassword, stored));
        tHash += Clock::now() - t0;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["program_ms"] = Ms(tProgram, n);
    state.counters["bare_qt_ms"] = Ms(tPeer, n);
    state.counters["login_hash_ms"] = Ms(tHash, n);
    state.counters["ratio"] = static_cast<double>(tProgram.count()) / static_cast<double>(tPeer.count());
}
BENCHMARK(BM_StartToShownMainWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
