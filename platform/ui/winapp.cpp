#include "platform/ui/winapp.h"

#include "platform/base/msgbox.h"
#include "platform/ui/filedlg.h"
#include "platform/ui/wnd.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <clocale>
#include <memory>

namespace
{
CWinApp* g_pApp = nullptr;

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
    return buttons.front().id;
}
} // namespace

CWinApp::CWinApp(const char* lpszAppName) : m_pszAppName(lpszAppName ? lpszAppName : "TVX4800")
{
    g_pApp = this;
    NPlat::SetAppName(m_pszAppName);
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
        g_pApp = nullptr;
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
    return QCoreApplication::instance() ? QCoreApplication::exec() : -1;
}

int CWinApp::Main(int argc, char** argv)
{
    m_argc = argc;
    m_argv = argv;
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
