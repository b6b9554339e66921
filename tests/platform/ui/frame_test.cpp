#include "platform/ui/ctrlbars.h"
#include "platform/ui/docview.h"
#include "platform/ui/frame.h"
#include "platform/ui/winapp.h"
#include "tests/platform/ui/frame_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/ui_input.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace NTest;

namespace
{
// The test program with its document opened: frame, view and document exist.
class FrameTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_app.AddTemplate();
        m_pDoc = dynamic_cast<CTestDoc*>(m_app.OpenDocumentFile("projekt.mdb"));
        ASSERT_NE(m_pDoc, nullptr);
        m_pFrame = dynamic_cast<CTestFrame*>(m_app.m_pMainWnd);
        ASSERT_NE(m_pFrame, nullptr);
        m_pView = dynamic_cast<CTestView*>(m_pFrame->GetActiveView());
        ASSERT_NE(m_pView, nullptr);
        m_pFrame->GetWidget()->resize(640, 400);
        m_log.lines.clear();
    }
    void TearDown() override
    {
        if (m_app.m_pMainWnd)
            m_app.CloseAllDocuments(FALSE);
        PumpFor(1);
    }
    // The menu's popup that holds the command.
    CMenu* PopupOf(UINT nID)
    {
        CMenu* menu = m_pFrame->GetMenu();
        for (int i = 0; i < menu->GetMenuItemCount(); ++i)
            if (CMenu* popup = menu->GetSubMenu(i); popup && popup->FindAction(nID))
                return popup;
        return nullptr;
    }
    // Opens the popup as the user does: its items are updated first.
    CMenu* OpenPopup(UINT nID)
    {
        CMenu* popup = PopupOf(nID);
        Q_EMIT popup->GetQMenu()->aboutToShow();
        return popup;
    }

    CLog m_log;
    CTestApp m_app{m_log};
    CTestDoc* m_pDoc = nullptr;
    CTestFrame* m_pFrame = nullptr;
    CTestView* m_pView = nullptr;
};

struct RouteCase
{
    const char* name;
    UINT id;
    const char* ranBy; // null: nobody
};

void PrintTo(const RouteCase& c, std::ostream* os)
{
    *os << c.name;
}

class FrameRoute : public FrameTest, public ::testing::WithParamInterface<RouteCase>
{
};
} // namespace

// A command from the menu, the toolbar or an accelerator goes to the view, its document, the
// frame and the application, in this order; the first that handles it runs it.
TEST_P(FrameRoute, FirstHandlerOnTheRouteRuns)
{
    const RouteCase& c = GetParam();
    const LRESULT handled = m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
    if (c.ranBy)
    {
        EXPECT_EQ(handled, 1);
        ASSERT_EQ(m_log.lines.size(), 1u);
        EXPECT_EQ(m_log.Last(), Ran(c.ranBy, c.id));
    }
    else
    {
        EXPECT_EQ(handled, 0);
        EXPECT_TRUE(m_log.lines.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, FrameRoute,
                         ::testing::Values(RouteCase{"view", ID_T_VIEW, "view"}, RouteCase{"doc", ID_T_DOC, "doc"},
                                           RouteCase{"frame", ID_T_FRAME, "frame"}, RouteCase{"app", ID_T_APP, "app"},
                                           RouteCase{"all_four", ID_T_ALL, "view"},
                                           RouteCase{"doc_and_frame", ID_T_DOC_FRAME, "doc"},
                                           RouteCase{"frame_and_app", ID_T_FRAME_APP, "frame"},
                                           RouteCase{"nobody", ID_T_NONE, nullptr}),
                         [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

// A command sent to the view itself goes to the view and its document only.
TEST_F(FrameTest, CommandToTheViewStaysWithViewAndDocument)
{
    m_pView->SendMessage(WM_COMMAND, ID_T_DOC_FRAME, 0);
    m_pView->SendMessage(WM_COMMAND, ID_T_FRAME, 0);
    EXPECT_EQ(m_log.lines, std::vector<std::string>{Ran("doc", ID_T_DOC_FRAME)});
}

// The view's update handler disables a command the application runs: from the menu or an
// accelerator it is not run until the handler enables it.
TEST_F(FrameTest, DisabledCommandIsNotRun)
{
    m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_T_LOCKED, 1), 0);
    EXPECT_TRUE(m_log.lines.empty());
    m_pView->m_bLocked = false;
    m_pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_T_LOCKED, 1), 0);
    EXPECT_EQ(m_log.lines, std::vector<std::string>{Ran("app", ID_T_LOCKED)});
}

// Before a popup opens its items are enabled, checked and named by the update handlers; an
// item no target handles is greyed. A chosen item runs its command once the menu has closed.
TEST_F(FrameTest, PopupItemsAreUpdatedBeforeTheyShow)
{
    CMenu* popup = OpenPopup(ID_T_VIEW);
    EXPECT_EQ(popup->GetMenuState(ID_T_VIEW, MF_BYCOMMAND), MF_ENABLED);
    EXPECT_EQ(popup->GetMenuState(ID_T_NONE, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(popup->GetMenuState(ID_T_LOCKED, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(popup->GetMenuState(ID_APP_EXIT, MF_BYCOMMAND), MF_ENABLED);
    CString text;
    popup->GetMenuString(ID_T_CHECKED, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "&Haken aus");

    popup->FindAction(ID_T_CHECKED)->trigger();
    EXPECT_TRUE(m_log.lines.empty()) << "the command is posted, not run inside the menu";
    PumpUntil([&] { return !m_log.lines.empty(); });
    EXPECT_EQ(m_log.Last(), Ran("frame", ID_T_CHECKED));

    m_pView->m_bLocked = false;
    popup = OpenPopup(ID_T_VIEW);
    EXPECT_EQ(popup->GetMenuState(ID_T_LOCKED, MF_BYCOMMAND), MF_ENABLED);
    EXPECT_EQ(popup->GetMenuState(ID_T_CHECKED, MF_BYCOMMAND), MF_CHECKED);
    popup->GetMenuString(ID_T_CHECKED, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "&Haken an");
}

// The prompt of the item under the mouse shows in the message pane; "Bereit" when the menu closes.
TEST_F(FrameTest, MenuPromptInTheMessagePane)
{
    CMenu* popup = OpenPopup(ID_T_VIEW);
    popup->FindAction(ID_T_VIEW)->hover();
    EXPECT_EQ(m_pFrame->m_wndStatusBar.GetPaneText(0), "Führt den Befehl der Ansicht aus");
    Q_EMIT popup->GetQMenu()->aboutToHide();
    EXPECT_EQ(m_pFrame->m_wndStatusBar.GetPaneText(0), "Bereit");
}

// On idle the toolbar buttons and the status-bar panes follow their update handlers.
TEST_F(FrameTest, IdleUpdatesToolbarAndStatusBar)
{
    CToolBar& bar = m_pFrame->m_wndToolBar;
    ASSERT_EQ(bar.GetCount(), 5);
    EXPECT_EQ(bar.GetButtonStyle(1), TBBS_SEPARATOR);
    EXPECT_EQ(bar.GetButtonAction(0)->toolTip(), "Ansicht");

    m_app.OnIdle(0);
    EXPECT_EQ(bar.GetButtonStyle(bar.CommandToIndex(ID_T_VIEW)), 0u);
    EXPECT_EQ(bar.GetButtonStyle(bar.CommandToIndex(ID_T_LOCKED)), TBBS_DISABLED);
    EXPECT_EQ(bar.GetButtonStyle(bar.CommandToIndex(ID_T_NONE)), TBBS_DISABLED);
    EXPECT_EQ(m_pFrame->m_wndStatusBar.GetPaneText(1), "&Haken aus");

    m_pView->m_bLocked = false;
    m_pFrame->m_nChecked = 1;
    m_app.OnIdle(0);
    EXPECT_EQ(bar.GetButtonStyle(bar.CommandToIndex(ID_T_LOCKED)), 0u);
    EXPECT_EQ(bar.GetButtonStyle(bar.CommandToIndex(ID_T_CHECKED)), TBBS_CHECKED);
    EXPECT_EQ(m_pFrame->m_wndStatusBar.GetPaneText(1), "&Haken an");
    EXPECT_TRUE(m_pFrame->m_wndStatusBar.GetPaneStyle(1) & SBPS_POPOUT);

    bar.GetButtonAction(bar.CommandToIndex(ID_T_LOCKED))->trigger();
    PumpUntil([&] { return !m_log.lines.empty(); });
    EXPECT_EQ(m_log.Last(), Ran("app", ID_T_LOCKED));
}

// Run's loop updates the bars whenever the queue runs empty after a message, and ends with the
// main window.
TEST_F(FrameTest, RunLoopUpdatesOnIdleAndEndsWithTheMainWindow)
{
    CToolBar& bar = m_pFrame->m_wndToolBar;
    const int locked = bar.CommandToIndex(ID_T_LOCKED);
    m_app.OnIdle(0);
    ASSERT_EQ(bar.GetButtonStyle(locked), TBBS_DISABLED);
    UINT seen = 0xFFFF;
    QTimer::singleShot(0, [&] {
        m_pView->m_bLocked = false;
        m_pView->PostMessage(WM_NULL);
        QTimer::singleShot(50, [&] {
            seen = bar.GetButtonStyle(locked);
            m_pFrame->SendMessage(WM_CLOSE);
        });
    });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(m_app.Run(), 0);
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
}

// An accelerator key of the frame sends its command through the same route.
TEST_F(FrameTest, AcceleratorRunsItsCommand)
{
    QWidget* w = m_pFrame->GetWidget();
    w->show();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == w; }));
    PressKey(m_pView->GetWidget(), Qt::Key_U, Qt::ControlModifier);
    PressKey(m_pView->GetWidget(), Qt::Key_L, Qt::ControlModifier);
    PressKey(m_pView->GetWidget(), Qt::Key_F6);
    PumpUntil([&] { return m_log.lines.size() >= 2; }, 500);
    PumpFor(20);
    EXPECT_EQ(m_log.lines, (std::vector<std::string>{Ran("view", ID_T_VIEW), Ran("frame", ID_T_FRAME)}))
        << "Ctrl+L is disabled by the view";
}

// "&Symbolleiste" and "&Statusleiste" are checked while their bars show and switch them.
TEST_F(FrameTest, ViewMenuSwitchesTheBars)
{
    m_pFrame->GetWidget()->show();
    CMenu* popup = OpenPopup(ID_VIEW_TOOLBAR);
    EXPECT_EQ(popup->GetMenuState(ID_VIEW_TOOLBAR, MF_BYCOMMAND), MF_CHECKED);
    m_pFrame->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR, 0);
    EXPECT_FALSE(m_pFrame->m_wndToolBar.IsVisible());
    popup = OpenPopup(ID_VIEW_TOOLBAR);
    EXPECT_EQ(popup->GetMenuState(ID_VIEW_TOOLBAR, MF_BYCOMMAND), MF_UNCHECKED);
    EXPECT_EQ(popup->GetMenuState(ID_VIEW_STATUS_BAR, MF_BYCOMMAND), MF_CHECKED);
}

// The message pane stretches; indicator panes keep their widths at the right.
TEST_F(FrameTest, StatusBarPanes)
{
    CStatusBar& bar = m_pFrame->m_wndStatusBar;
    m_pFrame->GetWidget()->show();
    ASSERT_EQ(bar.GetCount(), 3);
    EXPECT_EQ(bar.GetPaneText(2), "UF");
    EXPECT_EQ(bar.CommandToIndex(ID_INDICATOR_CAPS), 2);
    bar.SetPaneInfo(1, ID_T_CHECKED, SBPS_NORMAL, 100);
    CRect r0, r1, r2;
    bar.GetItemRect(0, &r0);
    bar.GetItemRect(1, &r1);
    bar.GetItemRect(2, &r2);
    EXPECT_LT(r0.right, r1.left);
    EXPECT_LT(r1.right, r2.left);
    EXPECT_GE(r1.Width(), 100);
    EXPECT_LE(r2.right, bar.GetWidget()->width());
    EXPECT_GE(r2.right, bar.GetWidget()->width() - 4);
    m_pFrame->GetWidget()->resize(800, 400);
    PumpFor(1);
    CRect wider;
    bar.GetItemRect(0, &wider);
    EXPECT_EQ(wider.Width(), r0.Width() + 160);
    EXPECT_TRUE(bar.SetPaneText(1, "Zeit"));
    EXPECT_FALSE(bar.SetPaneText(3, "keine"));
}

// Closing asks the document; when it allows, the view goes before the document and the frame,
// and the application has no main window any more.
TEST_F(FrameTest, CloseAsksTheDocumentThenDestroysViewDocumentFrame)
{
    m_pDoc->m_bRefuseClose = true;
    m_pFrame->SendMessage(WM_CLOSE);
    EXPECT_EQ(m_log.lines, std::vector<std::string>{"can close"});
    ASSERT_EQ(m_app.m_pMainWnd, m_pFrame);

    m_pDoc->m_bRefuseClose = false;
    m_log.lines.clear();
    m_pFrame->SendMessage(WM_CLOSE);
    EXPECT_EQ(m_log.lines, (std::vector<std::string>{"can close", "view deleted", "frame deleted", "doc deleted"}));
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
}

// File Open on the single-document program reuses the document and its frame; the view is
// initialised for the new file.
TEST_F(FrameTest, SecondOpenReusesDocumentAndFrame)
{
    CDocument* pDoc = m_app.OpenDocumentFile("/tmp/zwei.mdb");
    EXPECT_EQ(pDoc, m_pDoc);
    EXPECT_EQ(m_app.m_pMainWnd, m_pFrame);
    EXPECT_EQ(m_pDoc->GetPathName(), "/tmp/zwei.mdb");
    EXPECT_EQ(m_pDoc->GetTitle(), "zwei.mdb");
    EXPECT_EQ(m_log.lines, (std::vector<std::string>{"open /tmp/zwei.mdb", "initial update"}));
}

TEST(FrameLayout, PictureOfTheTestFrame)
{
    CLog log;
    CTestApp app(log);
    app.AddTemplate();
    ASSERT_NE(app.OpenDocumentFile("bild.mdb"), nullptr);
    auto* pFrame = dynamic_cast<CTestFrame*>(app.m_pMainWnd);
    pFrame->GetWidget()->resize(520, 240);
    pFrame->m_wndStatusBar.SetPaneText(0, "Bereit");
    app.OnIdle(0);
    pFrame->GetWidget()->show();
    PumpFor(20);
    const QString path = SavePicture(pFrame->GetWidget(), "test_frame");
    EXPECT_FALSE(path.isEmpty());
    app.CloseAllDocuments(FALSE);
    PumpFor(1);
}

// A frame made ahead, hidden, is the one the next document opens in; until then the template
// has no document. A template that goes first takes it along.
TEST(FrameAhead, TheNextDocumentOpensInTheFrameMadeAhead)
{
    CLog log;
    {
        CTestApp app(log);
        app.AddTemplate();
        auto* pTemplate = dynamic_cast<CSingleDocTemplate*>(app.GetFirstDocTemplate());
        ASSERT_NE(pTemplate, nullptr);
        CFrameWnd* pAhead = pTemplate->MakeFrameAhead();
        ASSERT_NE(pAhead, nullptr);
        EXPECT_FALSE(pAhead->GetWidget()->isVisible());
        EXPECT_EQ(pTemplate->GetFirstDoc(), nullptr);
        EXPECT_EQ(pTemplate->MakeFrameAhead(), nullptr) << "one is waiting";

        CDocument* pDoc = app.OpenDocumentFile("projekt.mdb");
        ASSERT_NE(pDoc, nullptr);
        EXPECT_EQ(app.m_pMainWnd, pAhead);
        EXPECT_EQ(pTemplate->GetFirstDoc(), pDoc);
        EXPECT_EQ(pTemplate->GetFrameAhead(), nullptr);
        EXPECT_NE(dynamic_cast<CTestView*>(pAhead->GetActiveView()), nullptr);
        EXPECT_EQ(pTemplate->MakeFrameAhead(), nullptr) << "a document is open";
        app.CloseAllDocuments(FALSE);
        PumpFor(1);
    }
    QPointer<QWidget> widget;
    {
        CTestApp unused(log);
        unused.AddTemplate();
        CFrameWnd* pAhead = dynamic_cast<CSingleDocTemplate*>(unused.GetFirstDocTemplate())->MakeFrameAhead();
        ASSERT_NE(pAhead, nullptr);
        widget = pAhead->GetWidget();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());
}
