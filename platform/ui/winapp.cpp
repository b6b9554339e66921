/*
 * Runs the application object. Main makes the QApplication if none exists, installs the widget
 * message box and file dialog, then calls InitInstance, Run and ExitInstance in that order. Run
 * drives Qt's event loop and imitates the Win32 idle phase: CIdleWatch marks input-like events,
 * and just before the dispatcher blocks, OnIdle is called with a rising count until it returns
 * FALSE. The CWinApp registers itself in g_pApp for AfxGetApp, owns the document templates and
 * routes the file and print commands.
 */
#include "platform/ui/winapp.h"

#include "platform/base/msgbox.h"
#include "platform/base/printdlg.h"
#include "platform/base/stdids.h"
#include "platform/ui/docview.h"
#include "platform/ui/filedlg.h"
#include "platform/ui/frame.h"
#include "platform/ui/wnd.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <clocale>
#include <memory>

namespace
{
CWinApp* g_pApp = nullptr;

// Icon values outside these four show no icon.
QMessageBox::Icon IconOf(UINT flags)
{
    switch (flags & MB_ICONMASK)
    {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The owner comes from the handle if it names a window, else the main window. exec keeps the box
// modal until it closes.
int ShowWidgetBox(const NPlat::MsgBoxArgs& a)
{
    // The box takes the mouse, as in Win32: the window that held it hears WM_CAPTURECHANGED.
    ReleaseCapture();
    CWnd* owner = nullptr;
    if (CMsgTarget* t = CMsgTarget::FromHandle(a.hOwner))
        owner = dynamic_cast<CWnd*>(t);
    if (!owner)
        owner = AfxGetMainWnd();
    QMessageBox box(IconOf(a.flags), QString::fromUtf8(a.caption.GetString()), QString::fromUtf8(a.text.GetString()),
                    QMessageBox::NoButton, owner ? owner->GetWidget() : nullptr);
    if (a.flags & MB_TOPMOST)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);

    // Each button's label, its Win32 result and its Qt role. Vector order is both the order
    // buttons are added and the index used for the default button.
    struct Button
    {
        const char* text;
        int id;
        QMessageBox::ButtonRole role;
    };
    std::vector<Button> buttons;
    switch (a.flags & MB_TYPEMASK)
    {
    case MB_OKCANCEL:
        buttons = {{"OK", IDOK, QMessageBox::AcceptRole}, {"Abbrechen", IDCANCEL, QMessageBox::RejectRole}};
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{"Abbrechen", IDABORT, QMessageBox::RejectRole},
                   {"Wiederholen", IDRETRY, QMessageBox::AcceptRole},
                   {"Ignorieren", IDIGNORE, QMessageBox::AcceptRole}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{"Ja", IDYES, QMessageBox::YesRole},
                   {"Nein", IDNO, QMessageBox::NoRole},
                   {"Abbrechen", IDCANCEL, QMessageBox::RejectRole}};
        break;
    case MB_YESNO:
        buttons = {{"Ja", IDYES, QMessageBox::YesRole}, {"Nein", IDNO, QMessageBox::NoRole}};
        break;
    case MB_RETRYCANCEL:
        buttons = {{"Wiederholen", IDRETRY, QMessageBox::AcceptRole}, {"Abbrechen", IDCANCEL, QMessageBox::RejectRole}};
        break;
    default:
        buttons = {{"OK", IDOK, QMessageBox::AcceptRole}};
        break;
    }
    std::vector<QPushButton*> made;
    for (const Button& b : buttons)
        made.push_back(box.addButton(QString::fromUtf8(b.text), b.role));
    // The default-button bits shifted down by 8 give a zero-based index. For example, 0x100 gives
    // 1, the second button. An index past the last button leaves Qt's own default.
    const std::size_t def = ((a.flags & MB_DEFMASK) >> 8);
    if (def < made.size())
        box.setDefaultButton(made[def]);
    box.exec();
    for (std::size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i])
            return buttons[i].id;
    // Closed by Escape or the title bar: the cancel-like answer.
    for (const Button& b : buttons)
        if (b.id == IDCANCEL || b.id == IDNO || b.id == IDABORT)
            return b.id;
    // Every set except the single-OK box contains a cancel-like id, so only that box gets here and
    // answers IDOK.
    return buttons.front().id;
}
} // namespace

// Notes the messages after which the idle update is due (input, posted messages, timers; not
// painting), as the message loop of Win32 does.
class CIdleWatch : public QObject
{
  public:
    explicit CIdleWatch(CWinApp* pApp) : m_pApp(pApp)
    {
    }
    // Returns false, so every event still reaches its target; the filter only sets the flag.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type())
        {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::MetaCall:
        case QEvent::Timer:
        case QEvent::Close:
        case QEvent::WindowActivate:
        case QEvent::FocusIn:
            m_pApp->m_bIdlePending = true;
            break;
        default:
            break;
        }
        return false;
    }

  private:
    CWinApp* m_pApp;
};

// The most recently constructed object becomes the one AfxGetApp returns, and ID_APP_EXIT is
// mapped for every application.
CWinApp::CWinApp(const char* lpszAppName) : m_pszAppName(lpszAppName ? lpszAppName : "TVX4800")
{
    g_pApp = this;
    NPlat::SetAppName(m_pszAppName);
    MapCommand(ID_APP_EXIT, &CWinApp::OnAppExit);
}

// Clearing the list deletes the owned templates. g_pApp is reset only if it still points here.
CWinApp::~CWinApp()
{
    m_templates.clear();
    if (g_pApp == this)
        g_pApp = nullptr;
}

// Returning FALSE ends Run's idle loop after one call per idle phase.
BOOL CWinApp::OnIdle(LONG)
{
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
        pFrame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    return FALSE;
}

void CWinApp::SetRegistryKey(const char* lpszRegistryKey)
{
    m_pszRegistryKey = lpszRegistryKey ? lpszRegistryKey : "";
}

void CWinApp::LoadStdProfileSettings(UINT)
{
}

// Takes ownership through unique_ptr; a null template is ignored.
void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    if (pTemplate)
        m_templates.emplace_back(pTemplate);
}

CDocTemplate* CWinApp::GetFirstDocTemplate() const
{
    return m_templates.empty() ? nullptr : m_templates.front().get();
}

// Only the first template opens files.
CDocument* CWinApp::OpenDocumentFile(const char* lpszFileName)
{
    CDocTemplate* pTemplate = GetFirstDocTemplate();
    return pTemplate ? pTemplate->OpenDocumentFile(lpszFileName) : nullptr;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    for (const auto& pTemplate : m_templates)
        pTemplate->CloseAllDocuments(bEndSession);
}

// Flags are ignored, and only the first non-empty plain argument is kept as the file to open.
void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL)
{
    if (bFlag || !pszParam || !*pszParam || !m_strFileName.IsEmpty())
        return;
    m_strFileName = pszParam;
    m_nShellCommand = FileOpen;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    for (int i = 1; i < m_argc; ++i)
    {
        const char* arg = m_argv[i];
        // A flag begins with '-'; '/' begins a path here.
        const bool flag = arg && arg[0] == '-' && arg[1] != 0;
        rCmdInfo.ParseParam(flag ? arg + 1 : arg, flag ? TRUE : FALSE, i == m_argc - 1 ? TRUE : FALSE);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand)
    {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        // Success for a new file means a main window now exists.
        return m_pMainWnd ? TRUE : FALSE;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) ? TRUE : FALSE;
    default:
        return TRUE;
    }
}

void CWinApp::OnFileNew()
{
    if (CDocTemplate* pTemplate = GetFirstDocTemplate())
        pTemplate->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "Alle Dateien (*.*)|*.*||",
                    m_pMainWnd);
    dlg.m_ofn.title = "Öffnen";
    if (dlg.DoModal() == IDOK)
        OpenDocumentFile(dlg.GetPathName());
}

void CWinApp::OnFilePrintSetup()
{
    NPlat::PrintDlgArgs args;
    args.hOwner = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    args.flags = PD_NOPAGENUMS | PD_NOSELECTION;
    args.current = NPlat::GetPrinterChoice();
    const NPlat::PrintDlgAnswer answer = NPlat::PrintDialog(args);
    if (answer.result == IDOK)
        NPlat::SetPrinterChoice(answer.choice);
}

void CWinApp::OnAppExit()
{
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

int CWinApp::Run()
{
    // Returns -1 without a Qt application, and 0 without a main window, without entering the loop.
    if (!QCoreApplication::instance())
        return -1;
    // The program ends with its main window, not with the last window of Qt.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setQuitOnLastWindowClosed(false);
    if (!m_pMainWnd)
        return 0;
    CIdleWatch watch(this);
    QCoreApplication::instance()->installEventFilter(&watch);
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QMetaObject::Connection idle;
    if (dispatcher)
        idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this]() {
            // The flag is cleared before OnIdle runs, so events during it schedule another round.
            // m_bInIdle stops re-entry if OnIdle spins a nested loop.
            if (!m_bIdlePending || m_bInIdle)
                return;
            m_bIdlePending = false;
            m_bInIdle = true;
            LONG count = 0;
            while (OnIdle(count++))
            {
            }
            m_bInIdle = false;
        });
    const int code = QCoreApplication::exec();
    // Undone before watch goes out of scope at return.
    QObject::disconnect(idle);
    QCoreApplication::instance()->removeEventFilter(&watch);
    return code;
}

int CWinApp::Main(int argc, char** argv)
{
    m_argc = argc;
    m_argv = argv;
    // Owned here and destroyed on return, after the deferred deletes; an existing Qt application
    // is left alone.
    std::unique_ptr<QApplication> qtApp;
    if (!QCoreApplication::instance())
        qtApp = std::make_unique<QApplication>(m_argc, m_argv);
    // Qt takes the C locale from the environment; numbers in files and protocol lines use '.'.
    std::setlocale(LC_NUMERIC, "C");
    RegisterHandle();
    InstallWidgetMessageBox();
    NPlat::InstallWidgetFileDialog();
    int code = 0;
    if (InitInstance())
        code = Run();
    const int exitCode = ExitInstance();
    // Windows that went while the loop ran out are deleted before the Qt application goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A non-zero code from Run takes precedence over ExitInstance's.
    return code != 0 ? code : exitCode;
}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

void InstallWidgetMessageBox()
{
    NPlat::SetMessageBoxHandler(&ShowWidgetBox);
}
