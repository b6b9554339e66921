/*
 * Runs the program's menu and view commands. IsEnabled decides whether a command can be chosen,
 * based on the open project, the user's rights, the link and which window callbacks the host
 * supplied. Each On... handler checks again through MayRun before it acts. Windows are reached
 * through the std::function members of CAppWindows, and an empty one means the program has no such
 * window. Editors, maintenance windows and protocol tests run under CActivityLock, so the
 * automatic maintenance cannot start meanwhile. RunGuarded turns any exception into an error-log
 * line and a stop box. A factory reset hands its queued line to a CClearWatch, which polls the
 * protocol engine until the unit answers or time runs out.
 */
#include "app/core/tvxcmds.h"

#include "app/core/cmdids.h"
#include "app/core/login.h"
#include "app/core/projfiles.h"
#include "framework/dbmanager.h"
#include "framework/excp.h"
#include "framework/logfile.h"
#include "framework/values.h"
#include "link/zntr_mngr.h"
#include "platform/base/clock.h"
#include "platform/base/msgbox.h"
#include "platform/db/daoexception.h"
#include "project/prop_card.h"

#include <exception>
#include <new>

namespace NApp
{

namespace
{
// Shown by MayRun when the host gave no window for the command.
const char kUnavailable[] = "Diese Funktion ist in diesem Programm nicht verfügbar.";
const char kNoWrtnRight[] = "Der angemeldete Benutzer hat keine Berechtigung, das Wartungsmodul zu benutzen. "
                            "Fragen Sie bitte Ihren Programmadministrator.";
const char kWrtnLocked[] = "Das Wartungsprogramm ist zur Zeit wegen der automatischen Wartung gesperrt.";
const char kTestLocked[] = "Der Protokolltest ist zur Zeit wegen der automatischen Wartung gesperrt.";
const char kNotQueued[] = "Der Befehl konnte nicht an die Zentrale gesendet werden !\n\n"
                          "Bitte prüfen Sie die Verbindung zur Zentrale.";
const char kClearFailed[] = "Der CLEAR-Befehl konnte nicht an die Zentrale gesendet werden !!!";
// Timer id of CClearWatch's poll; OnTimer ignores every other id.
const UINT_PTR kClearTimer = 1;

// False while no protocol engine exists, so a true result also means g_pProt may be used.
bool LinkUp()
{
    return g_pProt && g_pProt->GetLinkUp();
}

void Log(const char* pszText)
{
    g_logUserInfo.Write(pszText);
}
} // namespace

// Returns at once when work succeeds. Otherwise exactly one "ErrorAct" line and one box owned by
// hOwner follow, and the caller goes on. That is why later steps such as AfterInbt or a test's
// closing log still run after a failed window.
void RunGuarded(HWND hOwner, const std::function<void()>& work)
{
    CString text;
    try
    {
        work();
        return;
    }
    catch (NLib::CExcp* p)
    {
        // Exceptions thrown as heap pointers are freed here once their text is copied; the next
        // handler covers those thrown by value.
        text = static_cast<const char*>(p->GetText());
        delete p;
    }
    catch (const NLib::CExcp& e)
    {
        text = static_cast<const char*>(e.GetText());
    }
    catch (const CDaoException& e)
    {
        text.Format("Fehler der Projektdatenbank:\n%s", e.GetDescription().GetString());
    }
    catch (const std::bad_alloc&)
    {
        // Must come before std::exception, from which std::bad_alloc derives; otherwise this
        // message would never appear.
        text = "Der Arbeitsspeicher reicht nicht aus.";
    }
    catch (const std::exception& e)
    {
        text.Format("Die Funktion wurde wegen eines Fehlers abgebrochen:\n%s", e.what());
    }
    catch (...)
    {
        text = "Die Funktion wurde wegen eines unbekannten Fehlers abgebrochen.";
    }
    // Logged before the box, so the line is written even if the user leaves the box open.
    g_logErrorAct.Write(text);
    NPlat::MessageBox(hOwner, text, "Fehler", MB_OK | MB_ICONSTOP);
}

// ---------------------------------------------------------------------------------------------
// The factory reset's line

CClearWatch::CClearWatch(HWND hOwner, CProt_DP::CLineTicket ticket)
    : m_hOwner(hOwner), m_ticket(ticket), m_tStart(NPlat::Now())
{
    // From here on, the line's fate is polled every 200 ms. OnFactoryReset also calls Check once
    // right away.
    RegisterHandle();
    SetTimer(kClearTimer, 200);
}

CClearWatch::~CClearWatch()
{
    // The watch lives in m_pClearWatch until the next factory reset replaces it, which ends its
    // polling.
    UnregisterHandle();
}

void CClearWatch::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kClearTimer)
        Check();
}

bool CClearWatch::Check()
{
    // After the outcome has been shown, further ticks do nothing. A tick may still be queued, and
    // the modal box below keeps dispatching messages.
    if (m_bEnded)
        return false;
    // Without a protocol engine the line counts as dropped, so the watch ends with the warning.
    const CProt_DP::ELineFate fate = g_pProt ? g_pProt->GetFate(m_ticket) : CProt_DP::LINE_DROPPED;
    // Keeps waiting only while the line is pending and fewer than LIMIT_SECONDS have passed. A
    // line still pending at the limit is reported like a dropped one.
    if (fate == CProt_DP::LINE_PENDING && NPlat::Now() - m_tStart < LIMIT_SECONDS)
        return true;
    m_bEnded = true;
    // The timer stops before the box, because MessageBox runs its own message loop.
    KillTimer(kClearTimer);
    if (fate == CProt_DP::LINE_ANSWERED)
    {
        Log("Werkseinstellungen der Zentrale hergestellt.");
        NPlat::MessageBox(m_hOwner, "Zentralendaten wurden gelöscht.", "Werksparameter eingestellt",
                          MB_OK | MB_ICONINFORMATION);
    }
    else
    {
        Log("CLEAR-Befehl von der Zentrale nicht beantwortet !");
        NPlat::MessageBox(m_hOwner,
                          "Die Zentrale hat den CLEAR-Befehl nicht beantwortet !\n\n"
                          "Die Daten der Zentrale wurden möglicherweise nicht gelöscht.",
                          "", MB_OK | MB_ICONWARNING);
    }
    // False means the watch has ended; true is returned only while the line is still pending.
    return false;
}

// ---------------------------------------------------------------------------------------------

CTvxCommands::CTvxCommands(ICmdHost& host, const CAppWindows& windows) : m_host(host), m_windows(windows)
{
}

CTvxCommands::~CTvxCommands() = default;

int CTvxCommands::Box(HWND hOwner, const char* pszText, const char* pszCaption, UINT nFlags)
{
    return NPlat::MessageBox(hOwner, pszText, pszCaption, nFlags);
}

bool CTvxCommands::HasBACnet() const
{
    return g_pZntrMngr && g_pZntrMngr->GetFwBacnet();
}

// With bView set, commissioning and simulation need the link up instead of a loaded project. The
// simulation's check for an already open window is also skipped. Each command also needs its
// window callback where one is named.
bool CTvxCommands::IsEnabled(UINT nID, bool bView) const
{
    const bool bProject = m_host.IsProjectLoaded();
    // HasRight returns a BOOL; it is compared with FALSE to give a bool.
    const auto right = [](int n) { return g_login.HasRight(n) != FALSE; };
    switch (nID)
    {
    case ID_VRKN:
        return bProject && right(NUsr::RIGHT_INBT) && m_windows.vrknDlg;
    case ID_MLDR:
        return bProject && right(NUsr::RIGHT_INBT) && m_windows.mldrDlg;
    case ID_MRKR:
        return bProject && right(NUsr::RIGHT_INBT) && m_windows.mrkrDlg;
    case ID_INBT:
        return right(NUsr::RIGHT_INBT) && (bView ? LinkUp() : bProject) && m_windows.inbtDlg;
    case ID_SIMULATION:
        return right(NUsr::RIGHT_SIM) && (bView ? LinkUp() : bProject && !m_host.IsSimDlgOpen());
    case ID_SETTINGS:
        return bProject && m_windows.propDlg;
    case ID_PROJECT_INFO:
        return static_cast<bool>(m_windows.projectInfoDlg);
    case ID_FACTORY_RESET:
        return right(NUsr::RIGHT_INBT);
    case ID_WRTN:
        // Outside bView, a user without the maintenance right, or an already open run dialog,
        // disables the command. With bView these two checks are skipped.
        if (!bView && (!right(NUsr::RIGHT_WRTN) || m_host.IsWrtnDlgOpen()))
            return false;
        return bProject && m_windows.wrtnProcSearch && m_windows.wrtnDlg;
    case ID_WRTN_GRP:
        return bProject && m_windows.wrtnGrpSearch && m_windows.wrtnGrpDlg;
    case ID_WRTN_TMPL:
        return bProject && m_windows.wrtnTmplSearch && m_windows.wrtnTmplDlg;
    case ID_WRTN_LOGS:
        return bProject && m_windows.wrtnFind && m_windows.wrtnDlg;
    case ID_TERMINAL:
        // The terminal is never enabled.
        return false;
    case ID_TEST_3964:
        return right(NUsr::RIGHT_INBT) && m_windows.test3964Dlg;
    case ID_TEST_MODBUS:
        return right(NUsr::RIGHT_INBT) && m_windows.testModbusDlg;
    case ID_TEST_PC:
        return right(NUsr::RIGHT_INBT) && m_windows.testPcDlg;
    case ID_LOGFILE:
    case ID_OPERATING_LOGS:
        return static_cast<bool>(m_windows.logViewer);
    case ID_BACNET_REBUILD:
        return HasBACnet() && right(NUsr::RIGHT_INBT);
    case ID_BACNET_OBJECTS:
        return bProject && HasBACnet() && right(NUsr::RIGHT_INBT) && m_windows.bacnetDlg;
    case ID_DATA_SYNC:
        // Firmware that has the data synchronisation, and the link up.
        return g_pZntrMngr && g_pZntrMngr->GetFwSync() && LinkUp();
    default:
        return false;
    }
}

// The checks run in order: window present, then a loaded project when bProject asks for one, then
// the right. Every false before the right check comes after a box. An nRight of 0 skips the right
// check.
bool CTvxCommands::MayRun(bool bProject, int nRight, bool bWindow, HWND hOwner)
{
    if (!bWindow)
    {
        Box(hOwner, kUnavailable, "Meldung", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (bProject && !m_host.IsProjectLoaded())
    {
        Box(hOwner, kTextNoProject, "Meldung", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return nRight == 0 || g_login.CheckRight(nRight);
}

bool CTvxCommands::MayRunWrtn(bool bWindows)
{
    if (!MayRun(true, 0, bWindows, m_host.MainWnd()))
        return false;
    // HasRight is used rather than CheckRight, so a missing maintenance right gets its own
    // message, kNoWrtnRight.
    if (g_login.HasRight(NUsr::RIGHT_WRTN))
        return true;
    NLib::InfoBox(kNoWrtnRight, m_host.MainWnd());
    return false;
}

// ---------------------------------------------------------------------------------------------
// Editors under the activity lock

void CTvxCommands::RunLocked(const char* pszLocked, const std::function<void()>& run)
{
    // The lock is held for the whole run and released when this scope ends. While another holder
    // has it, only the box for pszLocked appears.
    CActivityLock lock(m_host);
    if (!lock.IsLocked())
    {
        NLib::InfoBox(pszLocked, m_host.ViewWnd());
        return;
    }
    RunGuarded(m_host.ViewWnd(), run);
}

void CTvxCommands::OnVrkn()
{
    if (!MayRun(true, NUsr::RIGHT_INBT, static_cast<bool>(m_windows.vrknDlg), m_host.ViewWnd()))
        return;
    RunLocked("Die Verknüpfungen sind zur Zeit wegen der automatischen Wartung gesperrt.", [this] {
        Log("Verknüpfungen bearbeiten...");
        m_windows.vrknDlg();
    });
}

void CTvxCommands::OnMldr()
{
    if (!MayRun(true, NUsr::RIGHT_INBT, static_cast<bool>(m_windows.mldrDlg), m_host.ViewWnd()))
        return;
    RunLocked("Die Melderstammdaten sind zur Zeit wegen der automatischen Wartung gesperrt.", [this] {
        // While monitoring is on, it listens to the module editor for the dialog's duration.
        const bool bWchn = m_host.IsMonitoringOn();
        if (!bWchn)
        {
            Log("Melderstammdaten bearbeiten...");
            m_windows.mldrDlg();
            return;
        }
        m_host.WchnListensToMldr(true);
        try
        {
            m_windows.mldrDlg();
        }
        catch (...)
        {
            // Listening is switched off even when the dialog throws; the rethrow lets the outer
            // RunGuarded report the error.
            m_host.WchnListensToMldr(false);
            throw;
        }
        m_host.WchnListensToMldr(false);
    });
}

void CTvxCommands::OnMrkr()
{
    if (!MayRun(true, NUsr::RIGHT_INBT, static_cast<bool>(m_windows.mrkrDlg), m_host.ViewWnd()))
        return;
    RunLocked("Die Merkerstammdaten sind zur Zeit wegen der automatischen Wartung gesperrt.", [this] {
        Log("Merker bearbeiten...");
        m_windows.mrkrDlg();
    });
}

void CTvxCommands::OnInbt()
{
    if (!MayRun(true, NUsr::RIGHT_INBT, static_cast<bool>(m_windows.inbtDlg), m_host.ViewWnd()))
        return;
    RunLocked("Die Inbetriebnahme ist zur Zeit wegen der automatischen Wartung gesperrt.", [this] {
        Log("Inbetriebnahme gestartet...");
        // Monitoring is off during commissioning. Afterwards it is switched back only if it was on
        // before and is not on yet, because AfterInbt may already have switched it on.
        const bool bWchn = m_host.IsMonitoringOn();
        if (bWchn)
            m_host.SwitchMonitoring();
        // A separate guard, so AfterInbt and the restoring of monitoring still run after a failed
        // window.
        RunGuarded(m_host.ViewWnd(), m_windows.inbtDlg);
        m_host.AfterInbt();
        if (bWchn && !m_host.IsMonitoringOn())
            m_host.SwitchMonitoring();
    });
}

// ---------------------------------------------------------------------------------------------
// Settings, project information, factory reset, button 108

void CTvxCommands::OnSettings()
{
    if (!MayRun(true, 0, static_cast<bool>(m_windows.propDlg), m_host.ViewWnd()))
        return;
    Log("Einstellungen bearbeiten...");
    // Unlike MayRun's CheckRight, this refusal is both logged and shown in its own box.
    if (!g_login.HasRight(NUsr::RIGHT_INBT))
    {
        Log("Einstellungen bearbeiten : Zugriff verweigert !!!");
        Box(m_host.ViewWnd(), "Sie haben keine Berechtigung Einstellungen vorzunehmen !", "", MB_OK);
        return;
    }
    // The state-view option as it was before the dialog, passed to AfterSettings after an OK.
    const bool bStateView = GetLivePropCard().m_opt.m_bStateView != FALSE;
    RunGuarded(m_host.ViewWnd(), [this, bStateView] {
        if (m_windows.propDlg(m_host.ViewWnd()) == IDOK)
            m_host.AfterSettings(bStateView);
    });
}

void CTvxCommands::OnProjectInfo()
{
    if (!MayRun(false, 0, static_cast<bool>(m_windows.projectInfoDlg), m_host.ViewWnd()))
        return;
    Log("Projektinfo bearbeiten...");
    RunGuarded(m_host.ViewWnd(), m_windows.projectInfoDlg);
    m_host.RepaintView();
}

void CTvxCommands::OnFactoryReset()
{
    if (!MayRun(false, NUsr::RIGHT_INBT, true, m_host.ViewWnd()))
        return;
    const char kCaption[] = "Warnung, Zentrale soll gelöscht werden !";
    // Two confirmations are needed; cancelling either one sends nothing.
    if (Box(m_host.ViewWnd(), "Wollen Sie wirklich alle Daten in der QMT/S-Zentrale löschen ?", kCaption,
            MB_OKCANCEL | MB_ICONSTOP) != IDOK)
        return;
    if (Box(m_host.ViewWnd(), "Sind Sie wirklich sicher alle Daten zu löschen ? ", kCaption,
            MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    Log("Werkseinstellungen der angeschlossenen Zentrale herstellen (CLEAR-Befehl) !!!");
    // A non-zero result from SendClear, or a missing manager or engine, means the CLEAR was not
    // queued.
    if (!g_pZntrMngr || !g_pProt || g_pZntrMngr->SendClear() != 0)
    {
        Log("CLEAR-Befehl konnte nicht gesendet werden !");
        Box(m_host.ViewWnd(), kClearFailed, "", MB_OK | MB_ICONWARNING);
        return;
    }
    // The box that the data are deleted comes when the unit has answered.
    m_pClearWatch = std::make_unique<CClearWatch>(m_host.ViewWnd(), g_pProt->LastQueued());
    m_pClearWatch->Check();
}

bool CTvxCommands::OnIpChange()
{
    // False without a manager, or when neither the reset flag nor the build flag is set, so the
    // caller knows nothing was done.
    if (!g_pZntrMngr || (!g_pZntrMngr->GetResetFlag() && !g_pZntrMngr->GetBuildFlag()))
        return false;
    if (!MayRun(false, NUsr::RIGHT_INBT, true, m_host.ViewWnd()))
        return false;
    // Starts as "sent", so declining the restart shows no not-queued box.
    int nSent = 1;
    if (g_pZntrMngr->GetResetFlag())
    {
        if (Box(m_host.ViewWnd(),
                "Die Änderung der IP-Adresse wird erst nach einem Neustart wirksam !\n\n"
                "Möchten Sie nun die Zentrale neustarten ?\r\n",
                "", MB_YESNO | MB_ICONWARNING) == IDYES)
            nSent = g_pZntrMngr->SendReset();
        // The reset flag is cleared whether the user chose yes or no.
        g_pZntrMngr->SetResetFlag(0);
    }
    else
        nSent = g_pZntrMngr->SendBuild();
    // A send result of 0 means the command was not queued.
    if (nSent == 0)
        Box(m_host.ViewWnd(), kNotQueued, "", MB_OK | MB_ICONWARNING);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Maintenance

void CTvxCommands::SearchAndEdit(const char* pszLog, const std::function<INT_PTR(HWND, int&)>& search,
                                 const std::function<void(HWND, int)>& edit)
{
    // Both the search and the edit window must exist.
    if (!MayRunWrtn(search && edit))
        return;
    // Under the activity lock: a run that comes due meanwhile waits, for its dialog would free
    // the maintenance managers this window works with.
    RunLocked(kWrtnLocked, [&] {
        for (;;)
        {
            Log(pszLog);
            int nId = 0;
            // The search returns the chosen id in nId. Cancel ends the loop; any other result
            // opens the editor and then the search again.
            if (search(m_host.ViewWnd(), nId) == IDCANCEL)
                break;
            // A failed edit is reported and leads back to the search. nId is captured by value, so
            // it is fixed for this edit.
            RunGuarded(m_host.ViewWnd(), [this, &edit, nId] { edit(m_host.ViewWnd(), nId); });
        }
    });
}

void CTvxCommands::OnWrtnGrp()
{
    SearchAndEdit("Wartungsgruppen bearbeiten...", m_windows.wrtnGrpSearch, m_windows.wrtnGrpDlg);
}

void CTvxCommands::OnWrtnTmpl()
{
    SearchAndEdit("Wartungsvorlagen bearbeiten...", m_windows.wrtnTmplSearch, m_windows.wrtnTmplDlg);
}

void CTvxCommands::OnWrtnLogs()
{
    if (!MayRunWrtn(m_windows.wrtnFind && m_windows.wrtnDlg))
        return;
    RunLocked(kWrtnLocked, [this] {
        for (;;)
        {
            int nRun = 0;
            if (m_windows.wrtnFind(m_host.ViewWnd(), nRun) == IDCANCEL)
                break;
            // OK with no run means the chosen log could not be read; the search opens again.
            if (nRun == 0)
            {
                NLib::InfoBox("FEHLER: Das ausgewählte Wartungsprotokoll kann nicht eingelesen werden!",
                              m_host.ViewWnd());
                continue;
            }
            Log("Wartungsprotokoll gestartet...");
            // Stays IDOK when the log window throws, so the loop goes back to the search rather
            // than ending.
            INT_PTR nResult = IDOK;
            RunGuarded(m_host.ViewWnd(), [&] { nResult = m_windows.wrtnDlg(m_host.ViewWnd(), 1, nRun, 0); });
            if (nResult == IDCANCEL)
                break;
        }
    });
}

void CTvxCommands::OnWrtn()
{
    if (!MayRunWrtn(m_windows.wrtnProcSearch && m_windows.wrtnDlg))
        return;
    // The lock covers the whole loop, including the reload of the runs after each dialog.
    CActivityLock lock(m_host);
    if (!lock.IsLocked())
    {
        NLib::InfoBox(kWrtnLocked, m_host.ViewWnd());
        return;
    }
    for (;;)
    {
        Log("Wartungsläufe bearbeiten...");
        int nRun = 0;
        int nTmpl = 0;
        if (m_windows.wrtnProcSearch(m_host.ViewWnd(), nRun, nTmpl) == IDCANCEL)
            break;
        RunGuarded(m_host.ViewWnd(), [&] {
            if (g_pZntrMngr)
                g_pZntrMngr->SetPhase(1);
            Log("Wartungsmodus gestartet...");
            m_windows.wrtnDlg(m_host.ViewWnd(), 0, nRun, nTmpl);
        });
        // The runs are reloaded after every run dialog, even one that failed.
        m_host.ReloadMaintRuns();
    }
}

// ---------------------------------------------------------------------------------------------
// Protocol test windows

void CTvxCommands::RunTest(int nClass, const std::function<void()>& window, const std::function<void()>& before,
                           const std::function<void()>& after)
{
    if (!MayRun(false, NUsr::RIGHT_INBT, static_cast<bool>(window), m_host.MainWnd()))
        return;
    // When the user's level is too low for the test, nothing runs.
    if (!g_login.CheckUserLevel(nClass))
        return;
    // The window has the port to itself: a run that comes due meanwhile waits for the lock.
    RunLocked(kTestLocked, [&] {
        const bool bWchn = m_host.IsMonitoringOn();
        if (bWchn)
            m_host.SwitchMonitoring();
        // Before and window share one guard, so a failing preparation skips the window. After has
        // its own guard, so it runs in either case.
        RunGuarded(m_host.MainWnd(), [&] {
            before();
            window();
        });
        RunGuarded(m_host.MainWnd(), after);
        // Monitoring is switched back only if it was on and the test left it off.
        if (bWchn && !m_host.IsMonitoringOn())
            m_host.SwitchMonitoring();
    });
}

void CTvxCommands::OnTest3964()
{
    RunTest(
        NUsr::FUNC_TEST_3964R, m_windows.test3964Dlg,
        [] {
            Log("Funktion -3964R Protokolltest- gestartet...");
            // Only when ChkConnect reports above 0 is the pending command reset and quit sent.
            if (g_pZntrMngr && g_pZntrMngr->ChkConnect() > 0)
            {
                g_pZntrMngr->ResetCmd();
                g_pZntrMngr->OnQuit();
            }
        },
        [] { Log("Funktion -3964R Protokolltest- beendet..."); });
}

void CTvxCommands::OnTestModbus()
{
    RunTest(
        NUsr::FUNC_TEST_MODBUS, m_windows.testModbusDlg,
        [] {
            if (LinkUp())
            {
                if (g_pZntrMngr)
                    g_pZntrMngr->ResetCmd();
                // The window switches the line to MODBUS about a second after it opens: "quit"
                // goes alone, so it never waits behind an answer of the unit.
                g_pProt->EndSession(false);
            }
            Log("Funktion -MODBUS Protokolltest- gestartet...");
        },
        [] {
            Log("Funktion -MODBUS Protokolltest- beendet...");
            if (g_pProt)
            {
                // After the MODBUS window, the engine goes back to the PC protocol and restarts.
                g_pProt->SetProtocol(CProt_DP::PROT_PC);
                g_pProt->Reset();
            }
        });
}

void CTvxCommands::OnTestPc()
{
    if (!MayRun(false, NUsr::RIGHT_INBT, static_cast<bool>(m_windows.testPcDlg), m_host.MainWnd()))
        return;
    if (!g_login.CheckUserLevel(NUsr::FUNC_TEST_PC))
        return;
    RunLocked(kTestLocked, [this] { RunTestPc(); });
}

void CTvxCommands::RunTestPc()
{
    Log("Funktion -PC Protokoll testen- gestartet...");
    if (g_pProt)
    {
        // The engine is put on the PC protocol and reset before the window opens. Its ping
        // interval is raised for the test and set to 10 afterwards.
        g_pProt->SetProtocol(CProt_DP::PROT_PC);
        g_pProt->Reset();
        g_pProt->SetPingInterval(3600);
    }
    const bool bWchn = m_host.IsMonitoringOn();
    if (g_pZntrMngr)
        g_pZntrMngr->SetPhase(g_pZntrMngr->GetPhase() | CZntrMngr::PHASE_BUS_BUILD);
    // Unless the settings ask to watch the test, monitoring ignores its lines.
    if (!GetLivePropCard().m_opt.m_bWatchTestprot)
        m_host.SetMonitoringFlag(false);
    RunGuarded(m_host.MainWnd(), m_windows.testPcDlg);
    // Restored to the state from before the test, whatever the settings switched off.
    m_host.SetMonitoringFlag(bWchn);
    if (g_pZntrMngr)
        g_pZntrMngr->SetPhase(g_pZntrMngr->GetPhase() & static_cast<BYTE>(~CZntrMngr::PHASE_BUS_BUILD));
    if (g_pProt)
        g_pProt->SetPingInterval(10);
    Log("Funktion -PC Protokoll testen- beendet...");
}

// ---------------------------------------------------------------------------------------------
// Log viewer, BACnet

void CTvxCommands::OnLogFile()
{
    if (!MayRun(false, 0, static_cast<bool>(m_windows.logViewer), m_host.MainWnd()))
        return;
    // Copied before the window opens; the lambda uses it by reference while this call runs.
    const CString strProject = m_host.ProjectName();
    RunGuarded(m_host.MainWnd(), [this, &strProject] { m_windows.logViewer(strProject); });
}

void CTvxCommands::OnBACnetRebuild()
{
    if (!MayRun(false, NUsr::RIGHT_INBT, true, m_host.MainWnd()))
        return;
    // Without BACnet firmware or a connected unit, the command does nothing and shows no box.
    if (!HasBACnet() || !g_pZntrMngr->GetConnected())
        return;
    if (Box(m_host.MainWnd(),
            "Möchten Sie wirklich alle BACnet Objekte neu anlegen ?\n\n"
            "Sie können nun alle Instanzen der BACnet Objekte neu anlegen\n"
            "Hierbei werden alle Objektparameter wie z.B. der Alarmzustand\n"
            "auf die Werkseinstellung zurückgesetzt !\n\n"
            "HINWEIS: Zentrale führt einen Neustart aus !\n",
            "Alle BACnet Objekte neu anlegen", MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    // False from SendBacnetCmd means the command was not queued.
    if (!g_pZntrMngr->SendBacnetCmd("refreshnew"))
    {
        Box(m_host.MainWnd(), kNotQueued, "Alle BACnet Objekte neu anlegen", MB_OK | MB_ICONWARNING);
        return;
    }
    Log("BACnet Objekte neu angelegt...");
}

void CTvxCommands::OnBACnetObjects()
{
    if (!MayRun(true, NUsr::RIGHT_INBT, static_cast<bool>(m_windows.bacnetDlg), m_host.MainWnd()))
        return;
    RunGuarded(m_host.MainWnd(), m_windows.bacnetDlg);
}

void CTvxCommands::ResetBACnetAlarms()
{
    // Without BACnet firmware or a connected unit, the command does nothing and shows no box.
    if (!HasBACnet() || !g_pZntrMngr->GetConnected())
        return;
    const char kCaption[] = "BACnet Alarmmeldungen zurücksetzen";
    if (Box(m_host.MainWnd(),
            "Möchten Sie wirklich alle anstehenden BACnet Alarme zurücksetzen ?\n\n"
            "Sie können nun die Alarmvalues aller BACnet-Objekte so anpassen, daß "
            "keine Alarmmeldungen mehr anstehen. Der aktuelle Zustand Ihrer Anlage "
            "wird hiermit als Normalzustand übernommen.",
            kCaption, MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    // The stored alarm values follow the unit only when the unit gets the command.
    if (!g_pZntrMngr->SendBacnetCmd("clearalarm"))
    {
        Box(m_host.MainWnd(), kNotQueued, kCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    Log("BACnet Alarmmeldungen zurückgesetzt, Anlagenzustand übernommen...");
    // The bus state's value is cleared once the command has been queued.
    g_pProt->BusState().m_nStat1213 = 0;
    // Without an open database, only the unit and the bus state are changed.
    if (!g_pDbManager || !g_pDbManager->GetDatabase())
        return;
    // A row whose alarm value equals its value gets the opposite, so that no object is in alarm.
    CDbTrans trans(g_pDbManager);
    // Example: Value 5 with BACalarmVal -1 are both non-zero, so the alarm value becomes 0. Value
    // 0 with BACalarmVal 0 becomes -1. Value 0 with BACalarmVal -1 already differ and stay
    // unchanged.
    if (g_pDbManager->Execute("UPDATE MelderEA SET BACalarmVal = CASE WHEN Value <> 0 THEN 0 ELSE -1 END "
                              "WHERE (BACalarmVal <> 0) = (Value <> 0)",
                              TRUE))
        trans.Commit();
}

} // namespace NApp
