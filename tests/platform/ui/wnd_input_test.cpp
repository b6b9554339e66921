// Input reaching windows: keys, characters, buttons, moves and the wheel arrive at the handlers
// as window messages; dialog keys, capture, cursor, focus, scroll bars and palette changes.
#include "platform/ui/wnd.h"
#include "tests/support/event_loop.h"
#include "tests/support/ui/ui_input.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QScrollBar>
#include <QWidget>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// Builds the held-modifier suffix from GetKeyState, where a negative value means the key is down,
// in the order S, C, A used by the expected strings (for example "KEYDOWN 65 1 0 S"); it is read
// inside the handler, so it reflects the state at delivery.
std::string Mods()
{
    std::string s;
    if (GetKeyState(VK_SHIFT) < 0)
        s += " S";
    if (GetKeyState(VK_CONTROL) < 0)
        s += " C";
    if (GetKeyState(VK_MENU) < 0)
        s += " A";
    return s;
}

// Upper-case hexadecimal without a prefix, so a key-up's flags read "C000" and a plain first
// key-down reads "0".
std::string Hex(UINT v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", v);
    return buf;
}

// Keeps the sign of each coordinate, so a drag outside the window logs "-5,140".
std::string Pt(CPoint p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// Writes down every handler call.
class CRecorder : public CWnd
{
  public:
    // Each handler appends exactly one line; tests compare the whole vector, so order and count
    // both matter.
    std::vector<std::string> m_log;
    // Returned by OnGetDlgCode; the default lets arrows and typed characters reach the handlers,
    // while tests set 0, or add DLGC_WANTTAB | DLGC_WANTALLKEYS, to decide who gets Tab and
    // Escape.
    UINT m_nDlgCode = DLGC_WANTARROWS | DLGC_WANTCHARS;
    HCURSOR m_hCursor = nullptr; // set by OnSetCursor when not null
    // Run by OnLButtonDown after its log line, so a callback that destroys the window still leaves
    // the down entry logged.
    std::function<void()> m_onLButtonDown;

    // The fixture clears after SetUp so that the focus messages caused by setup are not in any
    // test's log.
    void Clear()
    {
        m_log.clear();
    }

  protected:
    // One line as "NAME vkey repeat flags mods"; pressing 'a' gives "KEYDOWN 65 1 0": virtual key
    // 65, repeat 1 and no flags on a first press.
    void Key(const char* name, UINT nChar, UINT nRep, UINT nFlags)
    {
        m_log.push_back(std::string(name) + " " + std::to_string(nChar) + " " + std::to_string(nRep) + " " +
                        Hex(nFlags) + Mods());
    }
    void OnKeyDown(UINT c, UINT r, UINT f) override
    {
        Key("KEYDOWN", c, r, f);
    }
    void OnKeyUp(UINT c, UINT r, UINT f) override
    {
        Key("KEYUP", c, r, f);
    }
    // Only the character code is logged, so 'a' gives "CHAR 97" and Ctrl+C gives "CHAR 3".
    void OnChar(UINT c, UINT, UINT) override
    {
        m_log.push_back("CHAR " + std::to_string(c));
    }
    void OnSysKeyDown(UINT c, UINT r, UINT f) override
    {
        Key("SYSKEYDOWN", c, r, f);
    }
    void OnSysKeyUp(UINT c, UINT r, UINT f) override
    {
        Key("SYSKEYUP", c, r, f);
    }
    void OnSysChar(UINT c, UINT, UINT) override
    {
        m_log.push_back("SYSCHAR " + std::to_string(c));
    }
    UINT OnGetDlgCode() override
    {
        return m_nDlgCode;
    }
    // Flags are logged in decimal as MK_ bits: left button 1, shift 4, control 8, so a
    // shift-click's down reads 5 (1+4) and its up 4.
    void Mouse(const char* name, UINT nFlags, CPoint p)
    {
        m_log.push_back(std::string(name) + " " + std::to_string(nFlags) + " " + Pt(p));
    }
    void OnMouseMove(UINT f, CPoint p) override
    {
        Mouse("MOUSEMOVE", f, p);
    }
    // Nothing follows the callback, which may have destroyed this window.
    void OnLButtonDown(UINT f, CPoint p) override
    {
        Mouse("LBUTTONDOWN", f, p);
        if (m_onLButtonDown)
            m_onLButtonDown();
    }
    void OnLButtonUp(UINT f, CPoint p) override
    {
        Mouse("LBUTTONUP", f, p);
    }
    void OnLButtonDblClk(UINT f, CPoint p) override
    {
        Mouse("LBUTTONDBLCLK", f, p);
    }
    void OnRButtonDown(UINT f, CPoint p) override
    {
        Mouse("RBUTTONDOWN", f, p);
    }
    void OnRButtonUp(UINT f, CPoint p) override
    {
        Mouse("RBUTTONUP", f, p);
    }
    // Returning TRUE marks the wheel as handled, and the table tests find nothing of it in the
    // parent's log.
    BOOL OnMouseWheel(UINT f, short zDelta, CPoint) override
    {
        m_log.push_back("MOUSEWHEEL " + std::to_string(f) + " " + std::to_string(zDelta));
        return TRUE;
    }
    // Logs whether the cursor window is this one, the hit-test code and the triggering message in
    // hex; a left click in the client area reads "SETCURSOR self 1 201" (HTCLIENT,
    // WM_LBUTTONDOWN), and a move reads "... 200".
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override
    {
        m_log.push_back(std::string("SETCURSOR ") + (pWnd == this ? "self " : "other ") + std::to_string(nHitTest) +
                        " " + Hex(message));
        // With no cursor chosen the base decides; the cursor test expects the arrow again and the
        // widget's own cursor unset.
        if (!m_hCursor)
            return CWnd::OnSetCursor(pWnd, nHitTest, message);
        ::SetCursor(m_hCursor);
        return TRUE;
    }
    // Logs the control id of the window taking the capture, or "0" when capture is released with
    // no successor.
    void OnCaptureChanged(CWnd* pWnd) override
    {
        m_log.push_back(std::string("CAPTURECHANGED ") + (pWnd ? std::to_string(pWnd->GetDlgCtrlID()) : "0"));
    }
    // The position is logged as received; a menu asked for from the keyboard arrives as -1,-1 in
    // the table.
    void OnContextMenu(CWnd* pWnd, CPoint pos) override
    {
        m_log.push_back(std::string("CONTEXTMENU ") + (pWnd == this ? "self " : "other ") + Pt(pos));
    }
    // Logs the id of the window that lost focus (0 if none), then lets the base do its default
    // focus work.
    void OnSetFocus(CWnd* pOld) override
    {
        m_log.push_back("SETFOCUS " + std::to_string(pOld ? pOld->GetDlgCtrlID() : 0));
        CWnd::OnSetFocus(pOld);
    }
    void OnKillFocus(CWnd* pNew) override
    {
        m_log.push_back("KILLFOCUS " + std::to_string(pNew ? pNew->GetDlgCtrlID() : 0));
        CWnd::OnKillFocus(pNew);
    }
    // The tracking position is read apart from nPos, so a log such as "VSCROLL 5 40 track 40"
    // shows both; " control" marks a message from a scroll bar control rather than the window's
    // own bar.
    void OnVScroll(UINT nCode, UINT nPos, CWnd* pBar) override
    {
        SCROLLINFO si;
        GetScrollInfo(SB_VERT, &si, SIF_TRACKPOS);
        m_log.push_back("VSCROLL " + std::to_string(nCode) + " " + std::to_string(nPos) + " track " +
                        std::to_string(si.nTrackPos) + (pBar ? " control" : ""));
        // Only while following does the window move its bar; otherwise a dragged thumb returns to
        // the kept position, as the scroll test shows at 40 after a drag to 70.
        if (m_bFollowThumb && (nCode == SB_THUMBTRACK || nCode == SB_THUMBPOSITION))
            SetScrollPos(SB_VERT, static_cast<int>(nPos));
    }
    void OnSysColorChange() override
    {
        m_log.push_back("SYSCOLORCHANGE");
    }
    void OnSettingChange(UINT, const char*) override
    {
        m_log.push_back("SETTINGCHANGE");
    }

  public:
    bool m_bFollowThumb = false;
};

// A top-level window with two recording children, shown and active.
class CInput : public ::testing::Test
{
  protected:
    // The top-level window takes no focus and both children take strong focus, so Tab moves
    // between them; pumping after show and after SetFocus lets activation and focus settle before
    // the logs are cleared.
    void SetUp() override
    {
        ASSERT_TRUE(m_top.Create(nullptr, "Eingabe", 0, CRect(0, 0, 400, 300), nullptr, 0));
        // Child b sits 140 pixels below a, so the capture test's point (20,30) in b becomes
        // (20,170) in a.
        ASSERT_TRUE(m_a.Create(nullptr, nullptr, 0, CRect(10, 10, 210, 110), &m_top, 1001));
        ASSERT_TRUE(m_b.Create(nullptr, nullptr, 0, CRect(10, 150, 210, 250), &m_top, 1002));
        m_top.GetWidget()->setFocusPolicy(Qt::NoFocus);
        m_a.GetWidget()->setFocusPolicy(Qt::StrongFocus);
        m_b.GetWidget()->setFocusPolicy(Qt::StrongFocus);
        m_top.ShowWindow(SW_SHOW);
        QApplication::setActiveWindow(m_top.GetWidget());
        NTest::PumpFor(10);
        m_a.SetFocus();
        NTest::PumpFor(10);
        m_a.Clear();
        m_b.Clear();
        m_top.Clear();
    }
    // Gives up any capture a test left so it is not held once the windows go.
    void TearDown() override
    {
        ReleaseCapture();
    }
    // The widget of the focused child a, to which the table sends every input.
    QWidget* A()
    {
        return m_a.GetWidget();
    }

    CRecorder m_top;
    CRecorder m_a;
    CRecorder m_b;
};

// name becomes the test name, act sends the input to a's widget, and expected is a's whole log
// afterwards.
struct SInputCase
{
    const char* name;
    std::function<void(QWidget*)> act;
    std::vector<std::string> expected;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const SInputCase& c, std::ostream* os)
{
    *os << c.name;
}

// Key-up flags 0xC000 carry the previous-state and transition bits; extended keys such as arrows
// and Delete add 0x100, and Alt adds 0x2000, giving "SYSKEYUP 70 1 E000 A". An umlaut has no
// virtual key, so it arrives only as "CHAR 228".
const SInputCase kInputCases[] = {
    {"letter",
     [](QWidget* w) { NTest::PressKey(w, Qt::Key_A, Qt::NoModifier, "a"); },
     {"KEYDOWN 65 1 0", "CHAR 97", "KEYUP 65 1 C000"}},
    {"shifted letter",
     [](QWidget* w) { NTest::PressKey(w, Qt::Key_A, Qt::ShiftModifier, "A"); },
     {"KEYDOWN 65 1 0 S", "CHAR 65", "KEYUP 65 1 C000 S"}},
    {"control letter types its control character",
     [](QWidget* w) { NTest::PressKey(w, Qt::Key_C, Qt::ControlModifier); },
     {"KEYDOWN 67 1 0 C", "CHAR 3", "KEYUP 67 1 C000 C"}},
    {"arrow is an extended key without character",
     [](QWidget* w) { NTest::PressKey(w, Qt::Key_Down); },
     {"KEYDOWN 40 1 100", "KEYUP 40 1 C100"}},
    {"delete types nothing",
     [](QWidget* w) { NTest::PressKey(w, Qt::Key_Delete, Qt::NoModifier, "\x7f"); },
     {"KEYDOWN 46 1 100", "KEYUP 46 1 C100"}},
    {"backspace types 8",
     [](QWidget* w) { NTest::PressKey(w, Qt::Key_Backspace); },
     {"KEYDOWN 8 1 0", "CHAR 8", "KEYUP 8 1 C000"}},
    {"umlaut without a virtual key",
     [](QWidget* w) { NTest::PressKey(w, Qt::Key_Adiaeresis, Qt::NoModifier, "ä"); },
     {"CHAR 228"}},
    {"keypad digit",
     [](QWidget* w) { NTest::PressKey(w, Qt::Key_5, Qt::KeypadModifier, "5"); },
     {"KEYDOWN 101 1 0", "CHAR 53", "KEYUP 101 1 C000"}},
    {"alt key goes the system way",
     [](QWidget* w) { NTest::PressKey(w, Qt::Key_F, Qt::AltModifier, "f"); },
     {"SYSKEYDOWN 70 1 2000 A", "SYSCHAR 102", "SYSKEYUP 70 1 E000 A"}},
    {"click",
     [](QWidget* w) { NTest::Click(w, QPoint(5, 6)); },
     {"SETCURSOR self 1 201", "LBUTTONDOWN 1 5,6", "LBUTTONUP 0 5,6"}},
    {"shift click",
     [](QWidget* w) { NTest::Click(w, QPoint(5, 6), Qt::LeftButton, Qt::ShiftModifier); },
     {"SETCURSOR self 1 201", "LBUTTONDOWN 5 5,6", "LBUTTONUP 4 5,6"}},
    {"control click",
     [](QWidget* w) { NTest::Click(w, QPoint(5, 6), Qt::LeftButton, Qt::ControlModifier); },
     {"SETCURSOR self 1 201", "LBUTTONDOWN 9 5,6", "LBUTTONUP 8 5,6"}},
    {"double click",
     [](QWidget* w) { NTest::DoubleClick(w, QPoint(50, 60)); },
     {"SETCURSOR self 1 201", "LBUTTONDOWN 1 50,60", "LBUTTONUP 0 50,60", "LBUTTONDBLCLK 1 50,60",
      "LBUTTONUP 0 50,60"}},
    {"right click",
     [](QWidget* w) { NTest::Click(w, QPoint(7, 8), Qt::RightButton); },
     {"SETCURSOR self 1 204", "RBUTTONDOWN 2 7,8", "RBUTTONUP 0 7,8"}},
    {"move", [](QWidget* w) { NTest::MouseMove(w, QPoint(30, 40)); }, {"SETCURSOR self 1 200", "MOUSEMOVE 0 30,40"}},
    {"drag outside keeps negative coordinates",
     [](QWidget* w) { NTest::MouseMove(w, QPoint(-5, 140), Qt::LeftButton); },
     {"SETCURSOR self 1 200", "MOUSEMOVE 1 -5,140"}},
    {"one notch", [](QWidget* w) { NTest::Wheel(w, QPoint(5, 5), 120); }, {"MOUSEWHEEL 0 120"}},
    {"two notches down with control",
     [](QWidget* w) { NTest::Wheel(w, QPoint(5, 5), -240, Qt::ControlModifier); },
     {"MOUSEWHEEL 8 -240"}},
    {"context menu key",
     [](QWidget* w) {
         // A keyboard-reason menu event; the handler is expected to get -1,-1 whatever point is
         // given here.
         QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(1, 1), w->mapToGlobal(QPoint(1, 1)));
         QApplication::sendEvent(w, &e);
     },
     {"CONTEXTMENU self -1,-1"}},
};

class CInputTable : public CInput, public ::testing::WithParamInterface<SInputCase>
{
};

// Beside a's exact log, the parent must have logged nothing, so no input was passed on to it.
TEST_P(CInputTable, ReachesTheHandlers)
{
    GetParam().act(A());
    EXPECT_EQ(m_a.m_log, GetParam().expected);
    // gtest builds the message only on failure, when the log has an entry, so front() is never
    // called on an empty vector.
    EXPECT_TRUE(m_top.m_log.empty()) << m_top.m_log.front();
}

// gtest names may hold only letters, digits and underscores, so every other character becomes '_',
// e.g. "shifted letter" becomes "shifted_letter"; the unsigned char cast keeps isalnum defined for
// bytes above 127.
INSTANTIATE_TEST_SUITE_P(Events, CInputTable, ::testing::ValuesIn(kInputCases),
                         [](const ::testing::TestParamInfo<SInputCase>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST_F(CInput, WheelPartsAddUpToWholeNotches)
{
    // A touch pad: 15 at a time; the eighth part completes the notch.
    for (int i = 0; i < 7; ++i)
        NTest::Wheel(A(), QPoint(5, 5), 15);
    // Seven parts add up to 105, short of 120, so no message has been sent yet.
    EXPECT_TRUE(m_a.m_log.empty());
    NTest::Wheel(A(), QPoint(5, 5), 15);
    EXPECT_EQ(m_a.m_log, std::vector<std::string>{"MOUSEWHEEL 0 120"});

    // What is left over is kept; a turn the other way starts afresh.
    m_a.Clear();
    // The 100 is dropped when the turn reverses; -60 and -60 then make one notch of -120.
    NTest::Wheel(A(), QPoint(5, 5), 100);
    NTest::Wheel(A(), QPoint(5, 5), -60);
    NTest::Wheel(A(), QPoint(5, 5), -60);
    EXPECT_EQ(m_a.m_log, std::vector<std::string>{"MOUSEWHEEL 0 -120"});
    m_a.Clear();
    // 200 sends one notch and keeps 80; adding 40 makes 120, the second notch.
    NTest::Wheel(A(), QPoint(5, 5), 200);
    NTest::Wheel(A(), QPoint(5, 5), 40);
    EXPECT_EQ(m_a.m_log, (std::vector<std::string>{"MOUSEWHEEL 0 120", "MOUSEWHEEL 0 120"}));
}

// Writes down the key presses that reach a widget after its children.
class CKeySpy : public QObject
{
  public:
    std::vector<int> m_keys;
    // Returns false so the key goes on; the spy only watches.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            m_keys.push_back(static_cast<QKeyEvent*>(e)->key());
        return false;
    }
};

TEST_F(CInput, TabAndEscapeGoToTheDialogUnlessTheWindowWantsThem)
{
    CKeySpy parent;
    m_top.GetWidget()->installEventFilter(&parent);

    // Not wanted: Tab moves the focus on, Escape goes up to the parent as a key of the dialog,
    // not as a message of either window.
    m_a.m_nDlgCode = 0;
    m_b.m_nDlgCode = 0;
    // With dialog code 0, Tab produces no key messages in a; focus moves to b, and a logs only the
    // loss naming b's id.
    NTest::PressKey(A(), Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(m_a.m_log, std::vector<std::string>{"KILLFOCUS 1002"});
    EXPECT_EQ(CWnd::GetFocus(), &m_b);
    m_b.Clear();
    NTest::PressKey(m_b.GetWidget(), Qt::Key_Escape, Qt::NoModifier, "\x1b");
    // The Escape is seen by the filter on the top-level widget, so it went up to the parent.
    EXPECT_EQ(parent.m_keys, std::vector<int>{Qt::Key_Escape});
    EXPECT_TRUE(m_b.m_log.empty());
    EXPECT_TRUE(m_top.m_log.empty());

    // Wanted: the window keeps them.
    parent.m_keys.clear();
    // With both flags set, Tab and Escape become ordinary key messages with characters 9 and 27,
    // and focus stays in b.
    m_b.m_nDlgCode = DLGC_WANTTAB | DLGC_WANTALLKEYS;
    NTest::PressKey(m_b.GetWidget(), Qt::Key_Tab, Qt::NoModifier, "\t");
    NTest::PressKey(m_b.GetWidget(), Qt::Key_Escape, Qt::NoModifier, "\x1b");
    EXPECT_EQ(CWnd::GetFocus(), &m_b);
    EXPECT_EQ(m_b.m_log, (std::vector<std::string>{"KEYDOWN 9 1 0", "CHAR 9", "KEYUP 9 1 C000", "KEYDOWN 27 1 0",
                                                   "CHAR 27", "KEYUP 27 1 C000"}));
    EXPECT_TRUE(parent.m_keys.empty());
    m_top.GetWidget()->removeEventFilter(&parent);
}

TEST_F(CInput, FocusMessagesNameTheOtherWindow)
{
    m_b.SetFocus();
    NTest::PumpFor(5);
    EXPECT_EQ(m_a.m_log, std::vector<std::string>{"KILLFOCUS 1002"});
    EXPECT_EQ(m_b.m_log, std::vector<std::string>{"SETFOCUS 1001"});
    EXPECT_EQ(CWnd::GetFocus(), &m_b);
    // SetFocus returns the window that held focus before, here b.
    EXPECT_EQ(m_a.SetFocus(), &m_b);
}

TEST_F(CInput, CaptureTakesTheMouseFromOtherWindows)
{
    // SetCapture returns the previous capture window, none at first.
    EXPECT_EQ(m_a.SetCapture(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), &m_a);
    // A move over the other window arrives at the capture window, in its own coordinates,
    // without a cursor question.
    NTest::MouseMove(m_b.GetWidget(), QPoint(20, 30), Qt::LeftButton);
    EXPECT_TRUE(m_b.m_log.empty());
    EXPECT_EQ(m_a.m_log, std::vector<std::string>{"MOUSEMOVE 1 20,170"});

    m_a.Clear();
    // Moving the capture to b returns a and tells a with b's id; the release then tells b with 0.
    EXPECT_EQ(m_b.SetCapture(), &m_a);
    EXPECT_EQ(m_a.m_log, std::vector<std::string>{"CAPTURECHANGED 1002"});
    ReleaseCapture();
    EXPECT_EQ(m_b.m_log, std::vector<std::string>{"CAPTURECHANGED 0"});
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(CInput, ClippedCursorKeepsThePointsInside)
{
    // a's client rectangle 0..50, turned into screen coordinates for ClipCursor.
    CRect clip(0, 0, 50, 50);
    m_a.ClientToScreen(&clip);
    ClipCursor(&clip);
    // Clamped to (49,0): the right and bottom edges are exclusive, and -10 is lifted to the top.
    // Without the clip the same move arrives as 80,-10.
    NTest::MouseMove(A(), QPoint(80, -10), Qt::LeftButton);
    ClipCursor(nullptr);
    NTest::MouseMove(A(), QPoint(80, -10), Qt::LeftButton);
    EXPECT_EQ(m_a.m_log, (std::vector<std::string>{"SETCURSOR self 1 200", "MOUSEMOVE 1 49,0", "SETCURSOR self 1 200",
                                                   "MOUSEMOVE 1 80,-10"}));
}

TEST_F(CInput, CursorSetByTheWindowShowsUntilItLeavesItToTheDefault)
{
    m_a.m_hCursor = LoadCursor(nullptr, IDC_SIZEWE);
    NTest::MouseMove(A(), QPoint(5, 5));
    // IDC_SIZEWE shows as Qt::SizeHorCursor while the handler keeps setting it.
    EXPECT_EQ(A()->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZEWE));
    m_a.m_hCursor = nullptr;
    NTest::MouseMove(A(), QPoint(6, 5));
    EXPECT_EQ(A()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(A()->testAttribute(Qt::WA_SetCursor));
}

TEST_F(CInput, ScrollBarReportsAndTheWindowDecidesThePosition)
{
    SCROLLINFO si;
    // Range 0..99 with a page of 10; SetScrollInfo makes the bar appear as a child QScrollBar.
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMax = 99;
    si.nPage = 10;
    m_a.SetScrollInfo(SB_VERT, &si);
    QScrollBar* bar = A()->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);

    // A page click is reported; the window did not move, so neither does the bar.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A page click reports code 3 (SB_PAGEDOWN) with the bar value unchanged at 0, because the
    // window did not move it.
    EXPECT_EQ(m_a.m_log, std::vector<std::string>{"VSCROLL 3 10 track 0"});
    EXPECT_EQ(bar->value(), 0);

    // A drag: the thumb follows, the window hears the tracking position, then the end.
    m_a.Clear();
    m_a.m_bFollowThumb = true;
    // Pressing, moving and releasing the thumb gives thumb tracking (5), then the final thumb
    // position (4), then the end of scrolling (8) with position 0.
    bar->setSliderDown(true);
    bar->setSliderPosition(40);
    bar->setSliderDown(false);
    EXPECT_EQ(m_a.m_log,
              (std::vector<std::string>{"VSCROLL 5 40 track 40", "VSCROLL 4 40 track 40", "VSCROLL 8 0 track 40"}));
    EXPECT_EQ(bar->value(), 40);
    EXPECT_EQ(m_a.GetScrollPos(SB_VERT), 40);

    // A drag the window does not follow ends where the window keeps it.
    m_a.m_bFollowThumb = false;
    bar->setSliderDown(true);
    bar->setSliderPosition(70);
    bar->setSliderDown(false);
    // Not followed, the 70 is dropped and both the value and the thumb return to 40.
    EXPECT_EQ(bar->value(), 40);
    EXPECT_EQ(bar->sliderPosition(), 40);

    // The wheel over the bar reaches the window.
    m_a.Clear();
    NTest::Wheel(bar, QPoint(2, 2), -120);
    EXPECT_EQ(m_a.m_log, std::vector<std::string>{"MOUSEWHEEL 0 -120"});
}

TEST_F(CInput, PaletteAndSettingChangesReachEveryWindowOnce)
{
    // Setting the palette and putting it back are two changes, so every window logs SYSCOLORCHANGE
    // twice, once each.
    const QPalette keep = QApplication::palette();
    QPalette changed = keep;
    changed.setColor(QPalette::Base, QColor(250, 240, 200));
    QApplication::setPalette(changed);
    NTest::PumpFor(5);
    QApplication::setPalette(keep);
    NTest::PumpFor(5);
    EXPECT_EQ(m_a.m_log, (std::vector<std::string>{"SYSCOLORCHANGE", "SYSCOLORCHANGE"}));
    EXPECT_EQ(m_top.m_log, m_a.m_log);
    EXPECT_EQ(m_b.m_log, m_a.m_log);

    m_a.Clear();
    m_b.Clear();
    m_top.Clear();
    const QFont font = QApplication::font();
    QFont larger = font;
    larger.setPointSize(font.pointSize() + 3);
    // A font change and its undo arrive as two SETTINGCHANGE messages in each window.
    QApplication::setFont(larger);
    NTest::PumpFor(5);
    QApplication::setFont(font);
    NTest::PumpFor(5);
    EXPECT_EQ(m_a.m_log, (std::vector<std::string>{"SETTINGCHANGE", "SETTINGCHANGE"}));
    EXPECT_EQ(m_top.m_log, m_a.m_log);
    EXPECT_EQ(m_b.m_log, m_a.m_log);
}

TEST_F(CInput, WheelAndContextMenuLeftToTheDefaultGoToTheParent)
{
    // A window without handlers of its own hands both on.
    CWnd plain;
    // A plain CWnd beside a; lacking handlers of its own, it passes the wheel and the menu to
    // m_top.
    ASSERT_TRUE(plain.Create(nullptr, nullptr, 0, CRect(220, 10, 300, 60), &m_top, 1003));
    NTest::Wheel(plain.GetWidget(), QPoint(3, 3), 120);
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(3, 3), plain.GetWidget()->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(plain.GetWidget(), &e);
    ASSERT_EQ(m_top.m_log.size(), 2u);
    EXPECT_EQ(m_top.m_log[0], "MOUSEWHEEL 0 120");
    // The parent is given the global point and sees a window other than itself, hence "other" and
    // screen coordinates.
    const QPoint global = plain.GetWidget()->mapToGlobal(QPoint(3, 3));
    EXPECT_EQ(m_top.m_log[1], "CONTEXTMENU other " + std::to_string(global.x()) + "," + std::to_string(global.y()));
}

TEST_F(CInput, AWindowMayDieInItsOwnHandler)
{
    // Destroying inside the button-down handler: afterwards the widget is gone and no LBUTTONUP is
    // logged.
    m_a.m_onLButtonDown = [this] { m_a.DestroyWindow(); };
    NTest::Click(A(), QPoint(5, 5));
    EXPECT_EQ(m_a.GetWidget(), nullptr);
    EXPECT_EQ(m_a.m_log, (std::vector<std::string>{"SETCURSOR self 1 201", "LBUTTONDOWN 1 5,5"}));
}

// An edit whose digits are eaten by its character handler; everything else is typed as usual.
class CNoDigits : public CWnd
{
  protected:
    // Digits never reach the base handler, so the control never types them.
    void OnChar(UINT nChar, UINT nRep, UINT nFlags) override
    {
        if (nChar < '0' || nChar > '9')
            CWnd::OnChar(nChar, nRep, nFlags);
    }
    // Home is swallowed before the control sees it.
    void OnKeyDown(UINT nChar, UINT nRep, UINT nFlags) override
    {
        if (nChar != VK_HOME)
            CWnd::OnKeyDown(nChar, nRep, nFlags);
    }
};

TEST_F(CInput, SubclassedControlDoesItsOwnWorkOnlyWhenTheHandlerLetsIt)
{
    // The edit gets id 1010 as a child of m_top, and SubclassDlgItem finds it by that id.
    auto* edit = new QLineEdit(m_top.GetWidget());
    NPlat::SetControlId(edit, 1010);
    CNoDigits sub;
    ASSERT_TRUE(sub.SubclassDlgItem(1010, &m_top));
    EXPECT_EQ(m_top.GetDlgItem(1010), &sub);
    // "a1b2" leaves "ab" with the cursor at 2; Home is eaten so the cursor stays at 2, while End
    // from 0 moves it to 2.
    NTest::TypeText(edit, "a1b2");
    EXPECT_EQ(edit->text(), "ab");
    // Home is eaten, End is not.
    NTest::PressKey(edit, Qt::Key_Home);
    EXPECT_EQ(edit->cursorPosition(), 2);
    edit->setCursorPosition(0);
    NTest::PressKey(edit, Qt::Key_End);
    EXPECT_EQ(edit->cursorPosition(), 2);
    // A control already taken is not given up twice.
    CNoDigits second;
    // A control already bound to a window cannot be bound a second time.
    EXPECT_FALSE(second.SubclassDlgItem(1010, &m_top));
}

} // namespace
