#include "app/core/tvxapp_core.h"

#include "app/core/progfolder.h"
#include "app/core/projfiles.h"
#include "app/core/settingsfile.h"
#include "app/core/usrmngr.h"
#include "framework/dbmanager.h"
#include "framework/excp.h"
#include "framework/files.h"
#include "framework/logfile.h"
#include "link/inbt_hooks.h"
#include "link/prot_dp.h"
#include "link/wchn_mngr.h"
#include "link/zntr_mngr.h"
#include "logic/vrkn_inbt.h"
#include "logic/vrkn_names.h"
#include "logic/vrkn_zntr_prg.h"
#include "platform/base/clock.h"
#include "platform/base/msgbox.h"
#include "platform/base/profile.h"
#include "platform/db/daoexception.h"
#include "platform/serial/serialport.h"
#include "project/io_find.h"
#include "project/mldr_mngr.h"
#include "project/prop_hooks.h"
#include "project/prop_mngr.h"
#include "project/vrkn_services.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <new>
#include <vector>

namespace
{
const char kDefaultName[] = "TVX";
const char kDefaultFile[] = "TVX.MDB";

// A relative path (the default "TVX.MDB" of a first start, kept so in settings.ini) names the
// file in the program folder, the working directory.
CString WholePath(const CString& strPath)
{
    const std::filesystem::path path(strPath.GetString());
    if (strPath.IsEmpty() || path.is_absolute())
        return strPath;
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(path, ec);
    return ec ? strPath : CString(whole.lexically_normal().string());
}

template <class T> void DeleteGlobal(T*& p)
{
    T* doomed = p;
    p = nullptr;
    delete doomed;
}
} // namespace

CTvxAppCore::CTvxAppCore()
{
    SetLivePropCard(&m_propCard);
    NAsk::SetAskFlags(this);
}

CTvxAppCore::~CTvxAppCore()
{
    if (&GetLivePropCard() == &m_propCard)
        SetLivePropCard(nullptr);
    NAsk::SetAskFlags(nullptr);
    if (m_pMaint && NMaint::GetMaintServices() == m_pMaint)
        NMaint::InstallMaintServices(nullptr);
}

BOOL& CTvxAppCore::AskFlag(int nAsk)
{
    return m_bAsk[nAsk >= 0 && nAsk < NAsk::eCount ? nAsk : NAsk::eReserve];
}

// ---------------------------------------------------------------- project open and close

NLib::CResult CTvxAppCore::ProjectInit(const CString& strName, const CString& strGivenPath, BOOL bCreate)
{
    if (!g_pDbManager)
    {
        Report("Database manager failed.", "Exception");
        return -7;
    }
    // The open project is known by its whole path, however it was named.
    const CString strPath = WholePath(strGivenPath);
    // The default project is made on first use.
    if (NLib::GetFileName(strPath).CompareNoCase(kDefaultFile) == 0 && !NLib::FileExists(strPath))
        bCreate = TRUE;
    try
    {
        g_pDbManager->Init(&g_dbSchemaTvx);
        if (bCreate)
            g_pDbManager->Create(strPath);
        else
            g_pDbManager->Open(strPath);
        g_pDbManager->CheckDb();
    }
    catch (const std::bad_alloc&)
    {
        Report("No memory available.", "Exception");
        return -1;
    }
    catch (const CDaoException& e)
    {
        // The owner stays (closed), so that the next project can be opened.
        Report(e.GetDescription(), e.GetSource());
        g_pDbManager->Close();
        return -1;
    }
    catch (const std::filesystem::filesystem_error&)
    {
        Report("File manager failed.", "Exception");
        return -1;
    }
    catch (NLib::CExcp* p)
    {
        Report(p->GetText(), "Exception");
        delete p;
        return -1;
    }
    catch (const NLib::CExcp& e)
    {
        Report(e.GetText(), "Exception");
        return -1;
    }
    catch (...)
    {
        Report("Database manager failed.", "Exception");
        return -7;
    }

    m_strProjectName = strName;
    m_strProjectPath = strPath;
    try
    {
        CreateProjectManagers(bCreate);
    }
    catch (const CDaoException& e)
    {
        Report(e.GetDescription(), e.GetSource());
        CloseProject();
        return -1;
    }
    catch (const NLib::CExcp& e)
    {
        Report(e.GetText(), "Exception");
        CloseProject();
        return -1;
    }
    catch (...)
    {
        Report("Database manager failed.", "Exception");
        CloseProject();
        return -7;
    }
    if (MainWndHandle())
        SetMainTitle(CString(TITLE_PREFIX) + strName);
    g_logComm.m_bEnabled = m_propCard.m_rs232.m_bLogging != FALSE;
    TellOddNames();
    RefreshViews();
    ReloadSchedulerRuns();
    return 1;
}

void CTvxAppCore::TellOddNames()
{
    // Rows of an older file whose identifiers differ only in case or blanks (links, runs and
    // tables refuse the names that do not find one of them), identifiers with characters no
    // window shows (no export writes a control character), and links whose names differ only
    // in case or blanks: the user is told at once, to rename them. The box names the first
    // few of each kind, so that it fits the smallest screen; the user log names them all.
    const auto reports = [](std::size_t nListed) {
        CDaoDatabase* pDb = g_pDbManager->GetDatabase();
        return std::vector<CString>{NMldr::IoTwinsReport(pDb, nListed), NMldr::IoOddCharsReport(pDb, nListed),
                                    NVrknNames::TwinsReport(pDb, nListed)};
    };
    const auto joined = [](const std::vector<CString>& texts) {
        CString strText;
        for (const CString& strReport : texts)
            if (!strReport.IsEmpty())
                strText += (strText.IsEmpty() ? "" : "\r\n\r\n") + strReport;
        return strText;
    };
    CString strAll;
    CString strBox;
    try
    {
        const std::vector<CString> all = reports(static_cast<std::size_t>(-1));
        strAll = joined(all);
        const auto nKinds = std::count_if(all.begin(), all.end(), [](const CString& s) { return !s.IsEmpty(); });
        if (nKinds > 0)
            strBox = joined(reports(std::max<std::size_t>(1, c_nOddNamesShown / static_cast<std::size_t>(nKinds))));
    }
    catch (const CDaoException& e)
    {
        g_logErrorAct.Write(
            ("Die Kennungen des Projekts konnten nicht geprüft werden: " + e.GetDescription()).GetString());
        return;
    }
    if (strAll.IsEmpty())
        return;
    g_logUserInfo.Write(strAll.GetString());
    if (strBox != strAll)
        strBox += "\r\n\r\nAlle stehen in der Logdatei \"UserInfo\" (Menü Protokoll, Logdatei).";
    NPlat::MessageBox(MainWndHandle(), strBox, "Warnung", MB_OK | MB_ICONWARNING);
}

void CTvxAppCore::CreateProjectManagers(BOOL bCreated)
{
    g_pPropMngr = new CPropMngr();
    g_pPropMngr->ChkDb();
    if (bCreated)
    {
        // A new project keeps the serial port of the one before.
        const CPropCard previous = m_propCard;
        g_pPropMngr->OnRead(m_propCard);
        m_propCard.m_rs232.m_nComPort = previous.m_rs232.m_nComPort;
        g_pPropMngr->OnWrite(m_propCard);
    }
    else
        g_pPropMngr->OnRead(m_propCard);
    g_pWchnMngr = new CWchnMngr();
    g_pWchnMngr->SetHost(this);
    g_pMldrMngr = new NMldr::CMngr();
    g_pZntrMngr = new CZntrMngr();
    g_pZntrMngr->SetHost(this);
    g_pZntrMngr->SetView(this);
    if (g_pProt)
    {
        g_pProt->SetZntr(g_pZntrMngr);
        g_pProt->SetWchn(g_pWchnMngr);
    }
    g_pWchnMngr->OnLoadMldr();
    g_pMldrMngr->LoadDispqTable();
    g_pMldrMngr->SyncDispqTable();
}

bool CTvxAppCore::PutBackStep()
{
    if (m_bPutBack)
        return true;
    if (m_nPutBackSteps++ == 0)
        OnProjectClosing();
    if (!g_pZntrMngr)
        return m_bPutBack = true;
    IZntrOwed& owed = g_pZntrMngr->Owed();
    owed.PutBackAll(0);
    owed.Pay();
    const std::int64_t nNow = NPlat::TickMs();
    const unsigned nAnswers = g_pProt ? g_pProt->GetAnswerCount() : 0;
    const std::size_t nOwed = owed.GetOwed(0).size();
    if (m_nPutBackSince == 0 || nAnswers != m_nPutBackAnswers || nOwed < m_nPutBackOwed)
    {
        // A unit that answers, however slowly, is waited for.
        if (m_nPutBackSince == 0)
            m_nPutBackSince = nNow;
        m_nPutBackHeardMs = nNow;
        m_nPutBackQuietSteps = 0;
        m_nPutBackAnswers = nAnswers;
    }
    else
        ++m_nPutBackQuietSteps;
    m_nPutBackOwed = nOwed;
    // The steps bound the wait too, whatever the clock does.
    const bool bHeard =
        nNow - m_nPutBackHeardMs < PUT_BACK_QUIET_MS && m_nPutBackQuietSteps < PUT_BACK_QUIET_MS / PUT_BACK_STEP_MS;
    if (owed.AwaitsUnit(0) && UnitMayAnswer() && bHeard && nNow - m_nPutBackSince < PUT_BACK_MS &&
        m_nPutBackSteps <= PUT_BACK_MS / PUT_BACK_STEP_MS)
        return false;
    m_bPutBack = true;
    if (owed.GetOwed(0).empty())
        return true;
    const CString strText = "Die Zentrale hat nicht bestätigt, dass zurückgestellt ist, was das Programm gesetzt hat." +
                            owed.Describe(0) + "\nBitte an der Zentrale prüfen und zurückstellen.";
    g_logErrorAct.Write(strText);
    NPlat::MessageBox(MainWndHandle(), strText, "Meldung", MB_OK | MB_ICONWARNING);
    return true;
}

void CTvxAppCore::PutBackAgain()
{
    m_bPutBack = false;
    m_nPutBackSince = 0;
    m_nPutBackSteps = 0;
    m_nPutBackQuietSteps = 0;
}

bool CTvxAppCore::UnitMayAnswer() const
{
    return g_pProt && g_pProt->GetLinkUp();
}

void CTvxAppCore::LetEventsIn(int nMs)
{
    QEventLoop loop;
    QTimer::singleShot(nMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void CTvxAppCore::CloseProject()
{
    // The owner of what the program set in the unit goes with the central-unit manager.
    while (!PutBackStep())
        LetEventsIn(PUT_BACK_STEP_MS);
    if (g_pProt)
    {
        g_pProt->SetZntr(nullptr);
        g_pProt->SetWchn(nullptr);
    }
    // The managers that the monitoring listens to outlive it here: it leaves them first.
    if (g_pWchnMngr)
    {
        if (g_pZntrMngr)
            g_pZntrMngr->RemoveListener(g_pWchnMngr);
        if (g_pMldrMngr)
            g_pMldrMngr->RemoveListener(g_pWchnMngr);
    }
    DeleteGlobal(g_pZntrMngr);
    DeleteGlobal(g_pWchnMngr);
    DeleteGlobal(g_pMldrMngr);
    DeleteGlobal(g_pPropMngr);
    if (g_pDbManager)
        g_pDbManager->Close();
    m_strProjectPath.Empty();
    m_strProjectName.Empty();
    if (MainWndHandle())
        SetMainTitle(TITLE_NO_PROJECT);
    PutBackAgain();
    ReloadSchedulerRuns();
}

void CTvxAppCore::ReloadSchedulerRuns()
{
    // The scheduler's runs are those of the project that was open when it read them.
    if (!IsMaintThreadRunning())
        return;
    NMaint::CMaintMsg msg;
    msg.nType = NMaint::eMaintMsgReload;
    SendToMaintThread(msg);
}

void CTvxAppCore::Report(const char* text, const char* caption)
{
    NPlat::MessageBox(MainWndHandle(), text, caption, MB_OK | MB_ICONEXCLAMATION);
}

// ---------------------------------------------------------------- lock, posts, maintenance

bool CTvxAppCore::TryLockActivity()
{
    if (m_nActivity.fetch_add(1) + 1 < 2)
        return true;
    m_nActivity.fetch_sub(1);
    return false;
}

int CTvxAppCore::UnlockActivity()
{
    int n = m_nActivity.fetch_sub(1) - 1;
    if (n < 0)
        n = m_nActivity.fetch_add(1) + 1;
    return n;
}

BOOL CTvxAppCore::PostToMainWnd(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(MainWndHandle(), msg, wParam, lParam);
}

void CTvxAppCore::PostToView(UINT msg, WPARAM wParam, LPARAM lParam)
{
    try
    {
        if (const HWND hView = ViewHandle())
            ::PostMessage(hView, msg, wParam, lParam);
    }
    catch (...)
    {
    }
}

void CTvxAppCore::SendToMaintThread(const NMaint::CMaintMsg& msg)
{
    if (m_pMaint)
        m_pMaint->PutMsg(msg);
}

bool CTvxAppCore::IsMaintThreadRunning() const
{
    return m_pMaint && m_pMaint->IsThreadRunning();
}

BOOL CTvxAppCore::StartMaintThread()
{
    if (!m_pMaint)
        return TRUE;
    if (!m_pMaint->ResetThread())
        return FALSE;
    m_pMaint->StartThread();
    return TRUE;
}

// ---------------------------------------------------------------- start-up and shut-down

BOOL CTvxAppCore::CreateOwners(NPlat::ISerialPort* pPort)
{
    try
    {
        g_pDbManager = new CDbManager();
        g_pDbManager->Init(&g_dbSchemaTvx);
        g_settings.m_szWorkDir = NLib::CStr(std::filesystem::current_path().string().c_str()).ToCString();
        NLib::CStr usr = NLib::JoinPath(NLib::CStr(g_settings.m_szWorkDir), "TVX.USR");
        if (!NLib::PathExists(usr))
        {
            // The first account can only be made in an existing user file, which only its owner
            // reads.
            NLib::CWinFile file;
            if (!file.CreatePrivate(usr))
            {
                CString text;
                text.Format("Die Benutzerdatei %s kann nicht angelegt werden.", static_cast<const char*>(usr));
                NPlat::MessageBox(nullptr, text, "Fehler", MB_OK | MB_ICONSTOP);
                return FALSE;
            }
        }
        else if (NLib::CRecFile file; !file.Open(usr, NUsr::CMngr::REC_SIZE))
        {
            // Without its user file nobody can log in: a FIFO, a device or a file without rights
            // in its place is named, and the program ends.
            NPlat::MessageBox(nullptr, NPlat::FileFaultText(usr, file.GetFault(), false), "Fehler",
                              MB_OK | MB_ICONSTOP);
            return FALSE;
        }
        g_pUsrMngr = new NUsr::CMngr();
        g_pUsrMngr->SetFile(kDefaultName);
        NMldr::SetVrknServices(&m_vrknServices);
        SetZntrVrknPrg(&GetVrknZntrPrg());
        SetInbtVrkn(&GetInbtVrknLinks());
        SetPropHooks(&m_propHooks);
        SetZntrEditors(&m_zntrEditors);
        m_pProt = new CProt_DP();
        g_pProt = m_pProt;
        g_pProt->SetApp(this);
        if (pPort)
        {
            g_pProt->SetPort(pPort);
            pPort->SetEventTarget(g_pProt->GetSafeHwnd());
        }
    }
    catch (const std::exception& e)
    {
        CString text;
        text.Format("Das Programm kann nicht gestartet werden:\n%s", e.what());
        NPlat::MessageBox(nullptr, text, "Fehler", MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    return TRUE;
}

void CTvxAppCore::SetupLogs()
{
    const NLib::CStr dir = NLib::JoinPath(NLib::CStr(g_settings.m_szWorkDir), "LOG_Files");
    NLib::CreateDir(dir);
    g_logComm.m_bBanner = true;
    g_logComm.m_bWeekdayName = true;
    g_logComm.SetDirectory(dir);
    g_logComm.m_nMaxSize = 30000000;
    NPlat::SetSerialLogHandler([](const CString& line) { g_logComm.Write(line); });
    g_logUserInfo.m_bBanner = false;
    g_logUserInfo.m_nMaxSize = 20000000;
    g_logUserInfo.SetDirectory(dir);
    g_logUserInfo.SetName("UserInfo");
    g_logErrorAct.m_bBanner = false;
    g_logErrorAct.m_nMaxSize = 20000000;
    g_logErrorAct.SetDirectory(dir);
    g_logErrorAct.SetName("ErrorAct");
}

void CTvxAppCore::ChooseProject(CString& strName, CString& strPath)
{
    const CString strStored = NPlat::GetProfileString(NApp::kLastProjectSection, "Path", "");
    strName = NPlat::GetProfileString(NApp::kLastProjectSection, "Name", kDefaultName);
    strPath = strStored.IsEmpty() ? CString(kDefaultFile) : strStored;
    const bool bIni = g_settings.Load();
    // A settings.ini that is there but is no file to read (a FIFO, a device, no rights) is named:
    // the start goes on without it.
    if (const NPlat::EFileFault fault = g_settings.GetLoadFault();
        !bIni && fault != NPlat::EFileFault::eNone && fault != NPlat::EFileFault::eMissing)
    {
        const CString text = NPlat::FileFaultText(g_settings.m_strFile, fault, false) +
                             "\n\nDas Programm startet ohne die Einstellungen dieser Datei.";
        g_logUserInfo.Write(text);
        NPlat::MessageBox(MainWndHandle(), text, NPlat::GetAppName(), MB_OK | MB_ICONEXCLAMATION);
    }
    if (bIni)
    {
        strName = g_settings.m_strProjectName;
        strPath = g_settings.m_strProjectPath;
    }
    m_bFirstStart = strStored.IsEmpty() && (!bIni || g_settings.m_strProjectPath.IsEmpty());
    // A path without a name is the project in that file: without a name it would count as none.
    if (strName.IsEmpty() && !strPath.IsEmpty())
        strName = NApp::ProjectNameOf(strPath);
    g_settings.m_strProjectName = strName;
    g_settings.m_strProjectPath = NApp::RememberedProjectPath(strPath);
    g_settings.Save();
}

void CTvxAppCore::WriteStartBanner(const CString& strPath)
{
    CString line;
    // An empty suffix: the version is followed directly by the blank.
    line.Format("========== START - TVX-SOFTWARE V%1d.%1d.%1d%s ==========", 3, 4, 21, "");
    g_logUserInfo.Write(line);
    line.Format("Projektdatenbank: %s", strPath.GetString());
    g_logUserInfo.Write(line);
}

void CTvxAppCore::CheckProjectFile(CString& strName, CString& strPath)
{
    const CString strDefault = NLib::JoinPath(NLib::CStr(g_settings.m_szWorkDir), kDefaultFile).ToCString();
    CString text;
    if (strPath.GetLength() > 1 && NLib::PathExists(NLib::CStr(strPath)))
    {
        text = NApp::TargetRefusal(strPath, NApp::ETargetUse::eStart);
        // A damaged project database is told by its open. So is a default file that is none:
        // there is nothing to fall back to.
        std::error_code ec;
        if (text.IsEmpty() || std::filesystem::equivalent(WholePath(strPath).GetString(), strDefault.GetString(), ec))
            return;
    }
    // At the first start there is nothing to miss: the default project is made.
    else if (!m_bFirstStart)
        text.Format("Die Projektdatenbank: %s konnte nicht gefunden werden !", strPath.GetString());
    if (!text.IsEmpty())
    {
        text += "\n\nEs wird stattdessen die Standarddatei " + CString(kDefaultFile) + " geladen.";
        g_logUserInfo.Write(text);
        NPlat::MessageBox(MainWndHandle(), text, NPlat::GetAppName(), MB_OK | MB_ICONEXCLAMATION);
    }
    strName = kDefaultName;
    strPath = strDefault;
    NPlat::WriteProfileString(NApp::kLastProjectSection, "Name", strName);
    NPlat::WriteProfileString(NApp::kLastProjectSection, "Path", NApp::RememberedProjectPath(strPath));
}

void CTvxAppCore::ShutDown()
{
    if (m_pMaint)
        m_pMaint->CloseThread();
    CloseProject();
    DeleteGlobal(g_pUsrMngr);
    DeleteGlobal(g_pDbManager);
    if (m_pProt)
    {
        if (NPlat::ISerialPort* pPort = m_pProt->GetPort())
        {
            pPort->SetEventTarget(nullptr);
            pPort->Close();
        }
        if (g_pProt == m_pProt)
            g_pProt = nullptr;
        delete m_pProt;
        m_pProt = nullptr;
    }
    if (NMldr::GetVrknServices() == &m_vrknServices)
        NMldr::SetVrknServices(nullptr);
    if (GetZntrEditors() == &m_zntrEditors)
        SetZntrEditors(nullptr);
    if (GetZntrVrknPrg() == &GetVrknZntrPrg())
        SetZntrVrknPrg(nullptr);
    SetInbtVrkn(nullptr);
    if (GetPropHooks() == &m_propHooks)
        SetPropHooks(nullptr);
    g_logUserInfo.Write("========== EXIT - TVX-SOFTWARE  ==========");
    g_logComm.Write("========== EXIT - TVX-SOFTWARE  ==========");
}

// ---------------------------------------------------------------- what the engine and manager ask

void CTvxAppCore::ShowStatusReport(const CString& sText)
{
    ShowReport(sText);
}

CString CTvxAppCore::GetProjectName() const
{
    return m_strProjectName;
}

bool CTvxAppCore::IsOptSynch() const
{
    return m_propCard.m_opt.m_bSynch != FALSE;
}

void CTvxAppCore::TakeSlotState(int nBus)
{
    if (g_pWchnMngr)
        g_pWchnMngr->TakeSlotState(nBus);
}

CString CTvxAppCore::GetWorkDir() const
{
    return g_settings.m_szWorkDir;
}

BOOL CTvxAppCore::WritePropCard()
{
    if (!g_pPropMngr)
        return FALSE;
    try
    {
        return g_pPropMngr->OnWrite(m_propCard);
    }
    catch (const CDaoException& e)
    {
        Report(e.GetDescription(), e.GetSource());
        return FALSE;
    }
}

bool CTvxAppCore::IsWchnOn() const
{
    return g_bWchnOn != FALSE;
}

int CTvxAppCore::GetComPort() const
{
    return m_propCard.m_rs232.m_nComPort;
}

// ---------------------------------------------------------------- the windows (none here)

bool CTvxAppCore::IsTerminalOpen() const
{
    return false;
}

void CTvxAppCore::SetStatusText(const CString&)
{
}

void CTvxAppCore::SwitchWchnOn()
{
}

void CTvxAppCore::AttachWchn()
{
}

void CTvxAppCore::Repaint()
{
}

void CTvxAppCore::UpdateMldr(int)
{
}

void CTvxAppCore::AddWchnRow(const CWchnRow&)
{
}

void CTvxAppCore::ShowWchnRows()
{
}

void CTvxAppCore::BringToFront()
{
}

void CTvxAppCore::SetSyncBox(int)
{
}

void CTvxAppCore::RefreshWaitCursor()
{
    // A wait cursor stays over the whole program while its object lives: nothing to restore.
}

HWND CTvxAppCore::MainWndHandle() const
{
    return nullptr;
}

HWND CTvxAppCore::ViewHandle() const
{
    return nullptr;
}

void CTvxAppCore::SetMainTitle(const CString&)
{
}

void CTvxAppCore::RefreshViews()
{
}

void CTvxAppCore::ShowReport(const CString&)
{
}
