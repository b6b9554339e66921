/*
 * Covers CWnd basics and the application life cycle. It checks creation with parent and control
 * id, the client size, window text, enabling and showing; closing through OnClose, including the
 * case where the handler keeps the window open; that MessageBox reaches the answerer with the
 * window as owner; and that CWinApp::Main runs init, run with a posted message delivered, and
 * exit, returning ExitInstance's value.
 */
#include "platform/base/filedlg.h"
#include "platform/ui/winapp.h"
#include "platform/ui/wnd.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace
{
// Counts close and destroy calls; closing goes on to the base only when m_bKeepOpen is false.
class CClosable : public CWnd
{
  public:
    bool m_bKeepOpen = false;
    int m_nCloses = 0;
    int m_nDestroys = 0;

  protected:
    void OnClose() override
    {
        ++m_nCloses;
        if (!m_bKeepOpen)
            CWnd::OnClose();
    }
    void OnDestroy() override
    {
        ++m_nDestroys;
    }
};
} // namespace

TEST(Wnd, CreateTextEnableShow)
{
    CWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, "Haupt", 0, CRect(0, 0, 200, 100), nullptr, 0));
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, "Kind", 0, CRect(5, 5, 50, 25), &parent, 1001));
    EXPECT_EQ(child.GetDlgCtrlID(), 1001);
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(CWnd::FromWidget(child.GetWidget()), &child);
    CRect rc;
    child.GetClientRect(&rc);
    // A 45 by 20 client area, from the rectangle 5..50 by 5..25.
    EXPECT_EQ(rc, CRect(0, 0, 45, 20));

    parent.SetWindowText("TVX4800-Projekt: nicht geladen !");
    EXPECT_EQ(parent.GetWindowText(), "TVX4800-Projekt: nicht geladen !");
    EXPECT_EQ(parent.GetWindowTextLength(), 32);

    // EnableWindow returns whether the window was disabled before: FALSE on the first call, TRUE
    // on re-enabling.
    EXPECT_FALSE(child.EnableWindow(FALSE));
    EXPECT_FALSE(child.IsWindowEnabled());
    EXPECT_TRUE(child.EnableWindow(TRUE));
    parent.ShowWindow(SW_SHOW);
    EXPECT_TRUE(parent.IsWindowVisible());
    parent.ShowWindow(SW_HIDE);
    EXPECT_FALSE(parent.IsWindowVisible());
}

TEST(Wnd, CloseGoesThroughOnClose)
{
    CClosable w;
    ASSERT_TRUE(w.Create(nullptr, "x", 0, CRect(0, 0, 10, 10), nullptr, 0));
    w.ShowWindow(SW_SHOW);
    w.m_bKeepOpen = true;
    // A close from Qt also goes through OnClose, which keeps the window open here.
    w.GetWidget()->close();
    EXPECT_EQ(w.m_nCloses, 1);
    EXPECT_NE(w.GetWidget(), nullptr);
    // The handle is kept so that IsWindow can check it after the destroy.
    const HWND h = w.GetSafeHwnd();
    w.m_bKeepOpen = false;
    w.SendMessage(WM_CLOSE);
    EXPECT_EQ(w.m_nCloses, 2);
    EXPECT_EQ(w.m_nDestroys, 1);
    EXPECT_EQ(w.GetWidget(), nullptr);
    EXPECT_FALSE(IsWindow(h));
}

TEST(Wnd, MessageBoxGoesThroughTheOneFunction)
{
    CWnd w;
    ASSERT_TRUE(w.Create(nullptr, "x", 0, CRect(0, 0, 10, 10), nullptr, 0));
    // Answers the next box with IDOK and records its owner.
    NTest::CMsgBoxAnswerer answers({IDOK});
    EXPECT_EQ(w.MessageBox("Hinweis", "Info", MB_OK | MB_ICONINFORMATION), IDOK);
    EXPECT_EQ(answers.Last().hOwner, w.GetSafeHwnd());
}

TEST(WinApp, MainRunsInitRunExit)
{
    class CApp : public CWinApp
    {
      public:
        std::vector<std::string> m_calls;
        BOOL InitInstance() override
        {
            m_calls.push_back("init");
            // The posted WM_USER reaches DefWindowProc only once Run pumps, which makes "post"
            // come after "run".
            PostMessage(WM_USER); // delivered inside Run
            return TRUE;
        }
        int Run() override
        {
            m_calls.push_back("run");
            // Pumps until "post" has arrived, for at most 2000 ms.
            NTest::PumpUntil([&] { return m_calls.size() == 3; }, 2000);
            return 0;
        }
        int ExitInstance() override
        {
            m_calls.push_back("exit");
            return 3;
        }
        LRESULT DefWindowProc(UINT msg, WPARAM, LPARAM) override
        {
            if (msg == WM_USER)
                m_calls.push_back("post");
            return 0;
        }
    } app;
    char arg0[] = "tvx4800";
    char* argv[] = {arg0, nullptr};
    // The current handlers are saved and restored around Main so that later tests still have them.
    const NPlat::MsgBoxHandler keep = NPlat::SetMessageBoxHandler(nullptr);
    const NPlat::FileDlgHandler keepChooser = NPlat::SetFileDialogHandler(nullptr);
    // Main returns ExitInstance's value, 3.
    EXPECT_EQ(app.Main(1, argv), 3);
    NPlat::SetMessageBoxHandler(keep);
    NPlat::SetFileDialogHandler(keepChooser);
    EXPECT_EQ(app.m_calls, (std::vector<std::string>{"init", "run", "post", "exit"}));
    EXPECT_EQ(AfxGetApp(), &app);
}
