/*
 * Builds the test program's resources (menu, accelerators, a toolbar strip and status strings) and
 * the document, view, frame and application classes that write each command they run into one
 * shared CLog. Each constructor maps the command IDs its OnCmd answers, and several classes map
 * the same IDs, such as ID_T_ALL. Update handlers in the view and frame set the state of
 * ID_T_LOCKED and ID_T_CHECKED from fields the tests change. The frame registers the resources in
 * its constructor, before OnCreate loads the toolbar from them.
 */
#include "tests/platform/ui/frame_fixture.h"

#include "platform/base/strres.h"
#include "platform/ui/dlgres.h"
#include "platform/ui/input.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>

namespace NTest
{

namespace
{
const NMenu::CMenuTemplate& TestMenu()
{
    using namespace NMenu;
    // A function-local static is built on the first call only, so the pointer GetMenuResource
    // hands out stays valid for the whole run.
    static const CMenuTemplate res{ID_T_RES,
                                   {
                                       Popup("&Datei",
                                             {
                                                 Item(ID_T_VIEW, "&Ansicht\tStrg+U"),
                                                 Item(ID_T_DOC, "&Dokument"),
                                                 Separator(),
                                                 Item(ID_T_NONE, "&Niemand"),
                                                 Item(ID_T_LOCKED, "&Gesperrt"),
                                                 Item(ID_T_CHECKED, "&Haken"),
                                                 Separator(),
                                                 Item(ID_APP_EXIT, "&Beenden"),
                                             }),
                                       Popup("&Ansicht",
                                             {
                                                 Item(ID_VIEW_TOOLBAR, "&Symbolleiste"),
                                                 Item(ID_VIEW_STATUS_BAR, "&Statusleiste"),
                                             }),
                                   }};
    return res;
}

const NMenu::CAccelTemplate& TestAccel()
{
    static const NMenu::CAccelTemplate res{ID_T_RES,
                                           {
                                               {FVIRTKEY | FCONTROL, 'U', ID_T_VIEW},
                                               {FVIRTKEY | FCONTROL, 'L', ID_T_LOCKED},
                                               {FVIRTKEY, VK_F1 + 5, ID_T_FRAME},
                                           }};
    return res;
}

const NMenu::CToolBarTemplate& TestToolBar()
{
    // Buttons are 16 by 16; the five entries hold one separator, so four images are needed,
    // matching the four cells of the strip made in RegisterResources.
    static const NMenu::CToolBarTemplate res{
        ID_T_RES, 16, 16, {ID_T_VIEW, ID_SEPARATOR, ID_T_LOCKED, ID_T_NONE, ID_T_CHECKED}};
    return res;
}

void RegisterResources()
{
    NPlat::SetStringRes(ID_T_RES, "Testprogramm");
    // The text before "\n" is the menu prompt shown in the message pane; the text after it is the
    // toolbar tooltip.
    NPlat::SetStringRes(ID_T_VIEW, "Führt den Befehl der Ansicht aus\nAnsicht");
    NPlat::SetStringRes(ID_T_LOCKED, "Gesperrter Befehl\nGesperrt");
    // One 16-pixel cell for each non-separator button: 4 * 16 = 64 pixels wide.
    QPixmap strip(4 * 16, 16);
    strip.fill(Qt::white);
    QPainter p(&strip);
    for (int i = 0; i < 4; ++i)
        p.fillRect(i * 16 + 3, 3, 10, 10, QColor::fromHsv(i * 80, 200, 200));
    p.end();
    NPlat::SetBitmap(ID_T_RES, strip);
}
} // namespace

// For example, "view" and 40001 give "view 40001", the form the tests compare log lines against.
std::string Ran(const char* who, UINT nID)
{
    return std::string(who) + " " + std::to_string(nID);
}

CTestDoc::CTestDoc(CLog& log) : m_log(log)
{
    MapCommandRange(ID_T_DOC, ID_T_DOC, &CTestDoc::OnCmd);
    // The range is inclusive: 40005 to 40006 covers ID_T_ALL and ID_T_DOC_FRAME.
    MapCommandRange(ID_T_ALL, ID_T_DOC_FRAME, &CTestDoc::OnCmd);
}

CTestDoc::~CTestDoc()
{
    m_log.Add("doc deleted");
}

void CTestDoc::OnCmd(UINT nID)
{
    m_log.Add(Ran("doc", nID));
}

BOOL CTestDoc::OnOpenDocument(const char* lpszPathName)
{
    m_log.Add(std::string("open ") + lpszPathName);
    return CDocument::OnOpenDocument(lpszPathName);
}

BOOL CTestDoc::CanCloseFrame(CFrameWnd*)
{
    // Logged before deciding, so a refused close still leaves "can close" in the log.
    m_log.Add("can close");
    return m_bRefuseClose ? FALSE : TRUE;
}

CTestView::CTestView(CLog& log) : m_log(log)
{
    MapCommandRange(ID_T_VIEW, ID_T_VIEW, &CTestView::OnCmd);
    MapCommandRange(ID_T_ALL, ID_T_ALL, &CTestView::OnCmd);
    // With m_bLocked true, its default, the update handler disables ID_T_LOCKED, even though the
    // application is the one that runs it.
    MapUpdate(ID_T_LOCKED, &CTestView::OnUpdateLocked);
}

CTestView::~CTestView()
{
    m_log.Add("view deleted");
}

void CTestView::OnInitialUpdate()
{
    m_log.Add("initial update");
    CView::OnInitialUpdate();
}

void CTestView::OnCmd(UINT nID)
{
    m_log.Add(Ran("view", nID));
}

void CTestView::OnUpdateLocked(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_bLocked);
}

CTestFrame::CTestFrame(CLog& log) : m_log(log)
{
    RegisterResources();
    MapCommandRange(ID_T_FRAME, ID_T_FRAME, &CTestFrame::OnCmd);
    // 40005 to 40007 covers ID_T_ALL, ID_T_DOC_FRAME and ID_T_FRAME_APP.
    MapCommandRange(ID_T_ALL, ID_T_FRAME_APP, &CTestFrame::OnCmd);
    MapCommandRange(ID_T_CHECKED, ID_T_CHECKED, &CTestFrame::OnCmd);
    MapUpdate(ID_T_CHECKED, &CTestFrame::OnUpdateChecked);
}

CTestFrame::~CTestFrame()
{
    m_log.Add("frame deleted");
}

const NMenu::CMenuTemplate* CTestFrame::GetMenuResource() const
{
    return &TestMenu();
}

const NMenu::CAccelTemplate* CTestFrame::GetAccelResource() const
{
    return &TestAccel();
}

int CTestFrame::OnCreate()
{
    if (CFrameWnd::OnCreate() == -1)
        return -1;
    // Pane 0 is the stretching message pane, pane 1 shows the text OnUpdateChecked sets, and pane
    // 2 is the caps indicator.
    static const UINT indicators[] = {ID_SEPARATOR, ID_T_CHECKED, ID_INDICATOR_CAPS};
    // Any failed step returns -1, which fails the frame's creation.
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                               WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY) ||
        !m_wndToolBar.LoadToolBar(TestToolBar()) || !m_wndStatusBar.Create(this) ||
        !m_wndStatusBar.SetIndicators(indicators, 3))
        return -1;
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    return 0;
}

void CTestFrame::OnCmd(UINT nID)
{
    // Counts every run; OnUpdateChecked uses the parity, so one run means checked and "&Haken an",
    // two means unchecked again.
    if (nID == ID_T_CHECKED)
        ++m_nChecked;
    m_log.Add(Ran("frame", nID));
}

void CTestFrame::OnUpdateChecked(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_nChecked % 2);
    pCmdUI->SetText(m_nChecked % 2 ? "&Haken an" : "&Haken aus");
}

CTestApp::CTestApp(CLog& log) : CWinApp("Testprogramm"), m_log(log)
{
    MapCommandRange(ID_T_APP, ID_T_APP, &CTestApp::OnCmd);
    MapCommandRange(ID_T_ALL, ID_T_ALL, &CTestApp::OnCmd);
    MapCommandRange(ID_T_FRAME_APP, ID_T_FRAME_APP, &CTestApp::OnCmd);
    MapCommandRange(ID_T_LOCKED, ID_T_LOCKED, &CTestApp::OnCmd);
}

void CTestApp::AddTemplate()
{
    // The factories capture a pointer to the application's log, so each document, frame and view
    // they create writes to the same CLog.
    CLog* log = &m_log;
    AddDocTemplate(new CSingleDocTemplate(
        ID_T_RES, [log]() { return new CTestDoc(*log); }, [log]() { return new CTestFrame(*log); },
        [log]() { return new CTestView(*log); }));
}

void CTestApp::OnCmd(UINT nID)
{
    m_log.Add(Ran("app", nID));
}

} // namespace NTest
