// Input of the window layer: Qt's key, mouse, wheel, focus and context-menu events of a routed
// widget become window messages, which CWnd dispatches to its handlers. A handler that calls
// its base (Default) lets the widget do its own work; otherwise the event ends with the handler.
#include "platform/ui/input.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wnd_widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QWheelEvent>

#include <optional>
#include <unordered_map>

namespace
{

// The message whose handler is running for the router: DefWindowProc marks it defaulted.
struct SDefaultProbe
{
    // Dispatch sets these three fields to the window, the message and the window's m_nMsgDepth
    // plus one. DefInput marks bDefaulted only when all three match what it sees, so a nested
    // message that a handler sends (deeper, to another window, or of another kind) never marks the
    // outer one.
    const CWnd* pWnd = nullptr;
    UINT msg = 0;
    int nDepth = 0;
    bool bDefaulted = false;
};
// The probe of the innermost Dispatch. Dispatch saves the outer pointer and puts it back, so
// nested dispatches form a stack on the call stack. While it is null, DefInput marks nothing.
SDefaultProbe* g_pProbe = nullptr;

// The input state as of the last routed event, for GetKeyState.
bool g_bStateKnown = false;
// Until the first routed event GetKeyState asks QGuiApplication. After it, these hold what was
// down at the last routed event, not the live state.
Qt::KeyboardModifiers g_mods;
Qt::MouseButtons g_buttons;

// The capture is kept twice, as widget and as handle. Capture answers a window only while the
// handle still names a CWnd whose widget is this same widget, so a window destroyed or rebound
// meanwhile loses the capture.
QPointer<QWidget> g_captureWidget;
HWND g_hCapture = nullptr;
// The widget whose mouse message is being handled: SetCursor applies there.
QPointer<QWidget> g_cursorTarget;
// The handle last given to SetCursor. While it is null, GetCursor answers the arrow.
HCURSOR g_hCursor = nullptr;
// ClipCursor's rectangle with inclusive right and bottom edges. Mouse and wheel positions are
// clamped into it before they reach a handler.
std::optional<QRect> g_clip;
// Per window handle, the wheel delta not yet a whole notch. Forget erases the entry of a window
// that goes away.
std::unordered_map<HWND, int> g_wheelRest;

// Each key, mouse and wheel event calls this before dispatching, so GetKeyState inside a handler
// answers the state of the event being handled.
void RecordState(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    g_bStateKnown = true;
    g_mods = mods;
    g_buttons = buttons;
}

// Windows that Create makes use CWndWidget. Any other widget is a Qt control taken over by
// subclassing, and its own event handling is the default work.
bool IsOwnWidget(const QWidget* widget)
{
    return dynamic_cast<const CWndWidget*>(widget) != nullptr;
}

// Turns a handle carried in a WPARAM or LPARAM back into its CWnd. It answers null for a null
// handle or for a target that is not a CWnd.
CWnd* WndFromHandle(WPARAM h)
{
    return dynamic_cast<CWnd*>(CMsgTarget::FromHandle(reinterpret_cast<HWND>(h)));
}

HWND HandleOf(const CWnd* pWnd)
{
    return pWnd ? pWnd->GetSafeHwnd() : nullptr;
}

// Qt's codes for A to Z and 0 to 9 equal the Win32 virtual-key codes, so they pass through
// unchanged, except keypad digits, which become VK_NUMPAD0 and up. A key without a mapping answers
// 0, and OnKey then sends no key message for it, only its characters.
int VkOf(const QKeyEvent* e)
{
    const int key = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + (key - Qt::Key_0) : key;
    // F1 to F24 are contiguous in both code sets, so an offset maps them.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key)
    {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    case Qt::Key_Menu:
        return VK_APPS;
    // Asterisk and slash off the keypad answer 0: no key-down message is sent, but the typed
    // character still goes as WM_CHAR.
    case Qt::Key_Asterisk:
        return keypad ? VK_MULTIPLY : 0;
    case Qt::Key_Plus:
        return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus:
        return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Period:
        return keypad ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Comma:
        return keypad ? VK_DECIMAL : VK_OEM_COMMA;
    case Qt::Key_Slash:
        return keypad ? VK_DIVIDE : 0;
    default:
        return 0;
    }
}

bool IsExtendedKey(int vk)
{
    // PageUp, PageDown, End, Home and the four arrows lie contiguous from VK_PRIOR to VK_DOWN.
    // These keys, with Insert, Delete and keypad divide, get KF_EXTENDED in the message flags.
    return (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE || vk == VK_DIVIDE;
}

// The characters a key press types, as the keyboard translation of Win32 makes them.
std::vector<UINT> CharsOf(const QKeyEvent* e, int vk)
{
    const Qt::KeyboardModifiers mods = e->modifiers();
    // Ctrl with a letter types the control character: Ctrl+C gives 'C' - 'A' + 1 = 3. With Alt
    // also down, the event's own text is used instead.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && vk >= 'A' && vk <= 'Z')
        return {static_cast<UINT>(vk - 'A' + 1)};
    std::vector<UINT> chars;
    // toUcs4 gives one value per code point, so a character beyond the 16-bit range arrives as one
    // WM_CHAR rather than two halves.
    for (const char32_t c : e->text().toUcs4())
        if (c != 0x7F) // Delete types nothing
            chars.push_back(static_cast<UINT>(c));
    // When Qt supplies no text, Backspace, Tab, Enter and Escape still type their control
    // character. For the first three the key code doubles as the character.
    if (chars.empty())
        switch (vk)
        {
        case VK_BACK:
        case VK_TAB:
        case VK_RETURN:
        case VK_ESCAPE:
            chars.push_back(static_cast<UINT>(vk == VK_ESCAPE ? 0x1B : vk));
            break;
        default:
            break;
        }
    return chars;
}

// Keys that a dialog takes for itself unless the control wants them.
bool IsDialogKey(int key)
{
    switch (key)
    {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

// DLGC_WANTALLKEYS keeps every dialog key. DLGC_WANTTAB keeps only Tab and Shift+Tab, so a control
// answering just DLGC_WANTTAB still lets Enter and Escape go to the dialog.
bool Wants(int key, LRESULT code)
{
    if (code & DLGC_WANTALLKEYS)
        return true;
    return (key == Qt::Key_Tab || key == Qt::Key_Backtab) && (code & DLGC_WANTTAB);
}

// Built from the state after the event: on a left release, Qt's buttons() no longer holds the left
// button, so WM_LBUTTONUP carries no MK_LBUTTON. Alt has no MK_ flag.
UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    UINT flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// Each button's up and double-click messages follow its down message at +1 and +2. Any other
// button gives 0, and OnMouse then leaves the event to Qt.
UINT MouseMessage(QEvent::Type type, Qt::MouseButton button)
{
    UINT base = 0;
    switch (button)
    {
    case Qt::LeftButton:
        base = WM_LBUTTONDOWN;
        break;
    case Qt::RightButton:
        base = WM_RBUTTONDOWN;
        break;
    case Qt::MiddleButton:
        base = WM_MBUTTONDOWN;
        break;
    default:
        return 0;
    }
    switch (type)
    {
    case QEvent::MouseButtonPress:
        return base;
    case QEvent::MouseButtonRelease:
        return base + 1;
    case QEvent::MouseButtonDblClick:
        return base + 2;
    default:
        return 0;
    }
}

// QRect's right() and bottom() are inclusive, which matches how ClipCursor builds the rectangle.
QPoint Clipped(QPoint global)
{
    if (g_clip)
    {
        global.setX(std::clamp(global.x(), g_clip->left(), g_clip->right()));
        global.setY(std::clamp(global.y(), g_clip->top(), g_clip->bottom()));
    }
    return global;
}

Qt::CursorShape ShapeOf(HCURSOR h)
{
    // A cursor handle is the Qt shape plus one, so the arrow (shape 0) gets handle 1 and a handle
    // is never null for a real shape. A null handle shows no cursor at all.
    return h ? static_cast<Qt::CursorShape>(reinterpret_cast<std::uintptr_t>(h) - 1) : Qt::BlankCursor;
}

HCURSOR HandleOfShape(Qt::CursorShape shape)
{
    return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(shape) + 1);
}

// The keys a control of a kind keeps from the dialog, as the Win32 controls answer.
UINT DefaultDlgCode(const QWidget* widget)
{
    // Order matters: QPushButton and QRadioButton are tested before QAbstractButton, which would
    // also match them. Multi-line edits add DLGC_WANTALLKEYS so Enter and Tab stay inside. Line
    // edits and combo boxes let the dialog keys go.
    if (qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget))
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    if (qobject_cast<const QLineEdit*>(widget))
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (qobject_cast<const QComboBox*>(widget))
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    if (auto* push = qobject_cast<const QPushButton*>(widget))
        return DLGC_BUTTON | (push->isDefault() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    if (qobject_cast<const QRadioButton*>(widget))
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (qobject_cast<const QAbstractButton*>(widget))
        return DLGC_BUTTON;
    if (qobject_cast<const QLabel*>(widget))
        return DLGC_STATIC;
    return 0;
}

// The messages DefInput answers. DefInput gives up (false) on any other message.
bool IsInputMessage(UINT msg)
{
    switch (msg)
    {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_GETDLGCODE:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_SETCURSOR:
    case WM_CAPTURECHANGED:
    case WM_CONTEXTMENU:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- the router

CWndInput::CWndInput()
{
    // Qt reports the change of focus after the focus events: until then this is the widget that
    // had the focus, which is what WM_SETFOCUS names.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { m_lastFocus = now; });
    // The signal reports only later changes, so the current focus seeds the value.
    m_lastFocus = QApplication::focusWidget();
}

CWndInput& CWndInput::Instance()
{
    // Made on first use and never deleted, so the filter object is still there for any widget that
    // stays routed.
    static CWndInput* instance = new CWndInput;
    return *instance;
}

void CWndInput::Route(QWidget* widget)
{
    // With mouse tracking on, WM_MOUSEMOVE also arrives while no button is held.
    widget->installEventFilter(&Instance());
    widget->setMouseTracking(true);
}

void CWndInput::Unroute(QWidget* widget)
{
    // Mouse tracking is left as Route set it.
    widget->removeEventFilter(&Instance());
}

CWnd* CWndInput::Capture()
{
    if (!g_hCapture || !g_captureWidget)
        return nullptr;
    CWnd* pWnd = dynamic_cast<CWnd*>(CMsgTarget::FromHandle(g_hCapture));
    return pWnd && pWnd->GetWidget() == g_captureWidget ? pWnd : nullptr;
}

CWnd* CWndInput::SetCapture(CWnd* pWnd)
{
    CWnd* old = Capture();
    if (old == pWnd)
        return old;
    // Releases only a grab that is still this layer's, so a grab some other code made is left
    // alone.
    if (g_captureWidget && QWidget::mouseGrabber() == g_captureWidget)
        g_captureWidget->releaseMouse();
    g_hCapture = HandleOf(pWnd);
    g_captureWidget = pWnd ? pWnd->GetWidget() : nullptr;
    // Platforms without a pointer (offscreen, minimal) have nothing to grab.
    const QString platform = QGuiApplication::platformName();
    // Qt can grab the mouse only for a visible widget. An invisible capture window still gets the
    // messages that reach the layer, through OnMouse's redirection.
    if (g_captureWidget && g_captureWidget->isVisible() && platform != "offscreen" && platform != "minimal")
        g_captureWidget->grabMouse();
    // The loser is told after the new capture is in place; lParam carries the new capture's handle
    // (null on release), which DispatchInput turns back into a CWnd.
    if (old)
        old->SendMessage(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(g_hCapture));
    return old;
}

// For a window going away: drops its wheel remainder and, if it held the capture, the capture too.
// It sends no WM_CAPTURECHANGED.
void CWndInput::Forget(const CWnd* pWnd)
{
    if (!pWnd)
        return;
    g_wheelRest.erase(pWnd->GetSafeHwnd());
    if (g_hCapture != pWnd->GetSafeHwnd())
        return;
    if (g_captureWidget && QWidget::mouseGrabber() == g_captureWidget)
        g_captureWidget->releaseMouse();
    g_hCapture = nullptr;
    g_captureWidget = nullptr;
}

// Sends the message and answers true when the handler reached the default handling. bAlive is
// false when the handler destroyed the window or its widget: the handle and a guarded widget
// pointer are taken before the send, so the check holds after deletion. Callers must not touch
// pWnd once bAlive is false.
bool CWndInput::Dispatch(CWnd* pWnd, UINT msg, WPARAM wParam, LPARAM lParam, bool& bAlive, LRESULT* pResult)
{
    const HWND h = pWnd->GetSafeHwnd();
    const QPointer<QWidget> widget = pWnd->GetWidget();
    SDefaultProbe probe{pWnd, msg, pWnd->m_nMsgDepth + 1, false};
    SDefaultProbe* outer = g_pProbe;
    g_pProbe = &probe;
    const LRESULT result = pWnd->SendMessage(msg, wParam, lParam);
    // Put back at once, so a further Default of the outer handler marks the outer probe again.
    g_pProbe = outer;
    bAlive = IsWindow(h) && widget;
    if (pResult)
        *pResult = result;
    return probe.bDefaulted;
}

// Calling event() directly skips the event filters, so the event is not routed a second time. The
// answer true stops Qt's own delivery, which has then already happened.
bool CWndInput::RunDefault(QWidget* widget, QEvent* event)
{
    // A window of the layer has no behaviour of its own; a Qt control does its usual work.
    if (!IsOwnWidget(widget))
        static_cast<QObject*>(widget)->event(event);
    // Accepted even when a control ignored it, so Qt does not pass it on to the parent widget.
    event->accept();
    return true;
}

// Widgets without a CWnd, or bound without routing, pass through untouched (false).
bool CWndInput::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    CWnd* pWnd = widget ? CWnd::FromWidget(widget) : nullptr;
    if (!pWnd || !pWnd->m_bRouted)
        return false;
    switch (event->type())
    {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return OnKey(pWnd, widget, static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return OnMouse(pWnd, widget, static_cast<QMouseEvent*>(event));
    case QEvent::Wheel:
        return OnWheel(pWnd, widget, static_cast<QWheelEvent*>(event));
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        return OnFocus(pWnd, widget, event);
    case QEvent::ContextMenu:
        return OnContextMenu(pWnd, widget, event);
    case QEvent::ApplicationPaletteChange:
    case QEvent::ApplicationFontChange:
    case QEvent::ThemeChange:
        // Qt tells the top-level windows; the layer tells every window inside them too.
        if (widget->isWindow())
            Broadcast(widget, event->type() == QEvent::ApplicationPaletteChange ? WM_SYSCOLORCHANGE : WM_SETTINGCHANGE);
        // pWnd was found above, so this is false unless a broadcast handler unbound the widget,
        // which stops Qt's delivery.
        return !CWnd::FromWidget(widget);
    default:
        return false;
    }
}

void CWndInput::Broadcast(QWidget* window, UINT msg)
{
    // QPointers are collected first, so a widget that an earlier handler deleted is skipped rather
    // than used. The window comes first, then its descendants.
    QList<QPointer<QWidget>> widgets{window};
    for (QWidget* child : window->findChildren<QWidget*>())
        widgets.append(child);
    for (const QPointer<QWidget>& w : widgets)
    {
        CWnd* p = w ? CWnd::FromWidget(w) : nullptr;
        bool alive = true;
        // Only routed windows are told. Whether they survive does not change the walk.
        if (p && p->m_bRouted)
            Dispatch(p, msg, 0, 0, alive);
    }
}

bool CWndInput::OnKey(CWnd* pWnd, QWidget* widget, QKeyEvent* event)
{
    // Keys go to the focus window; one that a child inside this window passed on belongs to the
    // dialog, it is not a message of this window.
    if (QWidget* focus = QApplication::focusWidget(); focus && focus != widget && widget->isAncestorOf(focus))
        return false;
    const bool press = event->type() == QEvent::KeyPress;
    const Qt::KeyboardModifiers mods = event->modifiers();
    // The mouse buttons are read live, as a key event carries none.
    RecordState(mods, QGuiApplication::mouseButtons());
    const int vk = VkOf(event);
    bool alive = true;

    // Tab, Escape and Enter belong to the dialog unless the window asks for them.
    if (IsDialogKey(event->key()) && widget->parentWidget())
    {
        // Only a widget with a parent is asked; a top-level window has no dialog to give the key
        // to. Returning false lets Qt deliver the key as usual, so it can reach the dialog.
        LRESULT code = 0;
        Dispatch(pWnd, WM_GETDLGCODE, static_cast<WPARAM>(vk), 0, alive, &code);
        // The window died in its WM_GETDLGCODE handler, so the event must not go on to its widget.
        if (!alive)
            return true;
        if (!Wants(event->key(), code))
            return false;
    }

    // Alt without Ctrl makes the system messages; with Ctrl+Alt the plain key messages are sent.
    const bool sys = (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier);
    UINT flags = 0;
    if (IsExtendedKey(vk))
        flags |= KF_EXTENDED;
    if (mods & Qt::AltModifier)
        flags |= KF_ALTDOWN;
    if (!press)
        flags |= KF_UP | KF_REPEAT;
    else if (event->isAutoRepeat())
        flags |= KF_REPEAT;
    // The low word is the repeat count (always 1), the high word the KF_ flags, which
    // DispatchInput splits back into nRepCnt and nFlags. A release carries KF_UP | KF_REPEAT, the
    // key having been down before.
    const LPARAM lParam = MAKELPARAM(1, static_cast<int>(flags));

    // Starts true, so a key with no code and no characters still reaches the widget.
    bool wantDefault = true;
    if (vk)
    {
        const UINT msg = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        wantDefault = Dispatch(pWnd, msg, static_cast<WPARAM>(vk), lParam, alive);
        if (!alive)
            return true;
    }
    if (press)
        for (const UINT ch : CharsOf(event, vk))
        {
            const bool charDefault = Dispatch(pWnd, sys ? WM_SYSCHAR : WM_CHAR, ch, lParam, alive);
            if (!alive)
                return true;
            // The widget does its own work only if every message of the press reached its default;
            // one handler that consumes suppresses the widget's handling of the whole event.
            wantDefault = wantDefault && charDefault;
        }
    if (wantDefault)
        return RunDefault(widget, event);
    event->accept();
    return true;
}

// wParam is the window's own handle, and lParam has HTCLIENT in the low word and the mouse message
// in the high word, read back as nHitTest and message. When the handler defaults and answers
// FALSE, a layer window drops any cursor set before, while a Qt control keeps its own.
void CWndInput::SetCursorOf(CWnd* pWnd, QWidget* widget, UINT mouseMsg)
{
    bool alive = true;
    LRESULT set = FALSE;
    const bool wantDefault = Dispatch(pWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(pWnd->GetSafeHwnd()),
                                      MAKELPARAM(static_cast<int>(HTCLIENT), static_cast<int>(mouseMsg)), alive,
                                      &set);
    // Not set by the window: its own cursor (the arrow for windows of the layer).
    if (alive && wantDefault && !set && IsOwnWidget(widget))
        widget->unsetCursor();
}

bool CWndInput::OnMouse(CWnd* pWnd, QWidget* widget, QMouseEvent* event)
{
    // Unmapped buttons give 0, and the event goes to Qt unrouted.
    const UINT msg = event->type() == QEvent::MouseMove ? WM_MOUSEMOVE : MouseMessage(event->type(), event->button());
    if (!msg)
        return false;
    RecordState(event->modifiers(), event->buttons());

    // While a window holds the capture, every mouse message goes to it.
    CWnd* target = pWnd;
    QWidget* targetWidget = widget;
    CWnd* capture = Capture();
    // With another window holding the capture, the message goes there and the position is taken in
    // that widget's coordinates.
    if (capture && capture != pWnd)
    {
        target = capture;
        targetWidget = capture->GetWidget();
    }
    const QPoint global = event->globalPosition().toPoint();
    const QPoint clipped = Clipped(global);
    // The event's own local position is kept only when the target is this widget and clipping did
    // not move the point; otherwise the clipped screen point is mapped. Example: with a clip
    // ending at x = 99 and the pointer at x = 120, the handler sees the point of x = 99.
    const QPoint local =
        targetWidget == widget && clipped == global ? event->position().toPoint() : targetWidget->mapFromGlobal(clipped);

    // While the message is handled, SetCursor called from a handler applies to this widget; it is
    // cleared after.
    g_cursorTarget = targetWidget;
    bool alive = true;
    // WM_SETCURSOR precedes only moves and presses, and only while nothing holds the capture.
    if (!capture && (msg == WM_MOUSEMOVE || event->type() == QEvent::MouseButtonPress))
        SetCursorOf(target, targetWidget, msg);
    bool wantDefault = false;
    // The WM_SETCURSOR handler may have destroyed the target, so it is checked again.
    if (IsWindow(HandleOf(target)) && targetWidget)
        wantDefault = Dispatch(target, msg, MouseFlags(event->buttons(), event->modifiers()),
                               MAKELPARAM(local.x(), local.y()), alive);
    g_cursorTarget = nullptr;
    // If this window died or its widget now belongs to another CWnd, the event is swallowed.
    if (!IsWindow(HandleOf(pWnd)) || CWnd::FromWidget(widget) != pWnd)
        return true;
    // Only the event's own widget does its default work; a message redirected to the capture never
    // runs the source widget's handling.
    if (wantDefault && target == pWnd)
        return RunDefault(widget, event);
    event->accept();
    return true;
}

bool CWndInput::OnWheel(CWnd* pWnd, QWidget* widget, QWheelEvent* event)
{
    // Only vertical turns are routed; a purely horizontal one goes to Qt.
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return false;
    RecordState(event->modifiers(), event->buttons());
    CWnd* capture = Capture();
    CWnd* target = capture ? capture : pWnd;

    // Parts of a notch are added up; whole notches go to the window, the rest waits.
    int& rest = g_wheelRest[target->GetSafeHwnd()];
    // A change of direction drops the remainder. Example: rest 40 with delta 100 gives 140, whole
    // 120, rest 20; then delta -30 resets rest to 0, it becomes -30, whole is 0 and nothing is
    // sent.
    if ((rest > 0 && delta < 0) || (rest < 0 && delta > 0))
        rest = 0;
    rest += delta;
    const int whole = rest / WHEEL_DELTA * WHEEL_DELTA;
    rest -= whole;
    // Accepted even when nothing is sent, so part of a notch does not scroll a parent widget.
    event->accept();
    if (whole == 0)
        return true;

    const QPoint global = Clipped(event->globalPosition().toPoint());
    // Low word the MK_ flags, high word the signed delta in whole notches. Unlike the other mouse
    // messages, lParam is the clipped screen position.
    const WPARAM wParam = MAKEWPARAM(static_cast<WORD>(MouseFlags(event->buttons(), event->modifiers())),
                                     static_cast<WORD>(static_cast<SHORT>(whole)));
    bool alive = true;
    const bool wantDefault = Dispatch(target, WM_MOUSEWHEEL, wParam, MAKELPARAM(global.x(), global.y()), alive);
    // Checks the window of the event, which may differ from a capture target.
    if (!alive || !IsWindow(HandleOf(pWnd)))
        return true;
    if (wantDefault && target == pWnd)
        return RunDefault(widget, event);
    return true;
}

bool CWndInput::OnFocus(CWnd* pWnd, QWidget*, QEvent* event)
{
    bool alive = true;
    if (event->type() == QEvent::FocusIn)
    {
        // At FocusIn, m_lastFocus still names the widget that had the focus. WndOf may make a
        // wrapper for it; the window itself is reported as null.
        const CWnd* old = m_lastFocus ? NPlat::WndOf(m_lastFocus) : nullptr;
        Dispatch(pWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(HandleOf(old == pWnd ? nullptr : old)), 0, alive);
    }
    else
    {
        // At FocusOut the widget taking the focus is read from QApplication; the window itself is
        // reported as null.
        const CWnd* next = NPlat::WndOf(QApplication::focusWidget());
        Dispatch(pWnd, WM_KILLFOCUS, reinterpret_cast<WPARAM>(HandleOf(next == pWnd ? nullptr : next)), 0, alive);
    }
    // The widget always takes its focus events.
    return !alive;
}

bool CWndInput::OnContextMenu(CWnd* pWnd, QWidget* widget, QEvent* event)
{
    auto* menu = static_cast<QContextMenuEvent*>(event);
    // A keyboard request sends -1, which DispatchInput reads as the point (-1, -1).
    const LPARAM lParam = menu->reason() == QContextMenuEvent::Keyboard
                              ? static_cast<LPARAM>(-1)
                              : MAKELPARAM(menu->globalPos().x(), menu->globalPos().y());
    bool alive = true;
    const bool wantDefault =
        Dispatch(pWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(pWnd->GetSafeHwnd()), lParam, alive);
    if (!alive)
        return true;
    if (wantDefault)
        return RunDefault(widget, event);
    event->accept();
    return true;
}

// ---- CWnd: dispatch and default handling

bool CWnd::DispatchInput(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // lParam is split once in every reading: repeat count and flags for keys, hit test and mouse
    // message for WM_SETCURSOR, signed x and y for mouse points. Each case takes the one it needs.
    const UINT nRep = LOWORD(static_cast<DWORD_PTR>(lParam));
    const UINT nFlags = HIWORD(static_cast<DWORD_PTR>(lParam));
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const UINT mk = static_cast<UINT>(wParam);
    result = 0;
    switch (msg)
    {
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam), nRep, nFlags);
        return true;
    case WM_KEYUP:
        OnKeyUp(static_cast<UINT>(wParam), nRep, nFlags);
        return true;
    case WM_CHAR:
        OnChar(static_cast<UINT>(wParam), nRep, nFlags);
        return true;
    case WM_SYSKEYDOWN:
        OnSysKeyDown(static_cast<UINT>(wParam), nRep, nFlags);
        return true;
    case WM_SYSKEYUP:
        OnSysKeyUp(static_cast<UINT>(wParam), nRep, nFlags);
        return true;
    case WM_SYSCHAR:
        OnSysChar(static_cast<UINT>(wParam), nRep, nFlags);
        return true;
    case WM_GETDLGCODE:
        result = static_cast<LRESULT>(OnGetDlgCode());
        return true;
    case WM_MOUSEMOVE:
        OnMouseMove(mk, point);
        return true;
    case WM_LBUTTONDOWN:
        OnLButtonDown(mk, point);
        return true;
    case WM_LBUTTONUP:
        OnLButtonUp(mk, point);
        return true;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(mk, point);
        return true;
    case WM_RBUTTONDOWN:
        OnRButtonDown(mk, point);
        return true;
    case WM_RBUTTONUP:
        OnRButtonUp(mk, point);
        return true;
    case WM_RBUTTONDBLCLK:
        OnRButtonDblClk(mk, point);
        return true;
    case WM_MOUSEWHEEL:
        // The low word holds the MK_ flags, the signed high word the delta; the point here is on
        // the screen.
        result = OnMouseWheel(LOWORD(wParam), static_cast<short>(GET_WHEEL_DELTA_WPARAM(wParam)), point);
        return true;
    case WM_SETCURSOR:
        // Its answer goes back to SetCursorOf as the message result.
        result = OnSetCursor(WndFromHandle(wParam), nRep, nFlags);
        return true;
    case WM_CAPTURECHANGED:
        // The new capture's handle travels in lParam, not wParam.
        OnCaptureChanged(WndFromHandle(static_cast<WPARAM>(lParam)));
        return true;
    case WM_CONTEXTMENU:
        OnContextMenu(WndFromHandle(wParam), point);
        return true;
    case WM_SETFOCUS:
        OnSetFocus(WndFromHandle(wParam));
        return true;
    case WM_KILLFOCUS:
        OnKillFocus(WndFromHandle(wParam));
        return true;
    case WM_HSCROLL:
        // Code and position are the words of wParam; the bar's handle is in lParam, null for the
        // window's own bars.
        OnHScroll(LOWORD(wParam), HIWORD(wParam), WndFromHandle(static_cast<WPARAM>(lParam)));
        return true;
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam), HIWORD(wParam), WndFromHandle(static_cast<WPARAM>(lParam)));
        return true;
    case WM_SYSCOLORCHANGE:
        OnSysColorChange();
        return true;
    case WM_SETTINGCHANGE:
        OnSettingChange(static_cast<UINT>(wParam), reinterpret_cast<const char*>(lParam));
        return true;
    default:
        return false;
    }
}

bool CWnd::DefInput(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (!IsInputMessage(msg))
        return false;
    // Marking the probe is how Dispatch learns the handler called its base. The depth must equal,
    // so a nested message of the same kind on the same window does not mark the outer one.
    if (g_pProbe && g_pProbe->pWnd == this && g_pProbe->msg == msg && g_pProbe->nDepth == m_nMsgDepth)
        g_pProbe->bDefaulted = true;
    result = 0;
    QWidget* widget = m_pWidget.data();
    switch (msg)
    {
    case WM_GETDLGCODE:
        // By widget kind. A CWndWidget matches no kind and answers 0, so every dialog key goes to
        // the dialog.
        result = static_cast<LRESULT>(DefaultDlgCode(widget));
        break;
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
        // A window of the layer hands them on to its parent.
        if (IsOwnWidget(widget) && m_pParent)
            result = m_pParent->SendMessage(msg, wParam, lParam);
        break;
    default:
        break;
    }
    return true;
}

LRESULT CWnd::Default()
{
    // DefWindowProc is virtual, so an override in a derived window also handles the replayed
    // message.
    return DefWindowProc(m_current.msg, m_current.wParam, m_current.lParam);
}

void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    // Every base handler calls Default, so an override that leaves out the base call consumes the
    // input.
    Default();
}

void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnSysKeyUp(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnSysChar(UINT, UINT, UINT)
{
    Default();
}

UINT CWnd::OnGetDlgCode()
{
    // The base answer is DefInput's code for the widget kind; an override that does not call
    // Default decides alone which dialog keys it keeps.
    return static_cast<UINT>(Default());
}

void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonDblClk(UINT, CPoint)
{
    Default();
}

BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    // For a layer window, this is the parent's answer to the same wheel message.
    return static_cast<BOOL>(Default());
}

BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return static_cast<BOOL>(Default());
}

void CWnd::OnCaptureChanged(CWnd*)
{
    Default();
}

void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}

void CWnd::OnSetFocus(CWnd*)
{
    Default();
}

void CWnd::OnKillFocus(CWnd*)
{
    Default();
}

void CWnd::OnHScroll(UINT, UINT, CWnd*)
{
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CWnd*)
{
    Default();
}

void CWnd::OnSysColorChange()
{
    Default();
}

void CWnd::OnSettingChange(UINT, const char*)
{
    Default();
}

// ---- focus, capture, coordinates

CWnd* CWnd::SetFocus()
{
    // The old focus is read before the move, as the focus events then run.
    CWnd* old = GetFocus();
    if (m_pWidget)
        m_pWidget->setFocus(Qt::OtherFocusReason);
    return old;
}

CWnd* CWnd::GetFocus()
{
    // WndOf may make a wrapper owned by the nearest window; null when the focus is outside every
    // window.
    return NPlat::WndOf(QApplication::focusWidget());
}

CWnd* CWnd::SetCapture()
{
    // A window without a widget releases the capture instead of taking it.
    return CWndInput::SetCapture(m_pWidget ? this : nullptr);
}

CWnd* CWnd::GetCapture()
{
    return CWndInput::Capture();
}

void CWnd::ClientToScreen(POINT* pPoint) const
{
    // Without a widget the point is left unchanged.
    if (!pPoint || !m_pWidget)
        return;
    const QPoint p = m_pWidget->mapToGlobal(QPoint(pPoint->x, pPoint->y));
    pPoint->x = p.x();
    pPoint->y = p.y();
}

void CWnd::ClientToScreen(RECT* pRect) const
{
    if (!pRect)
        return;
    // Treats the rectangle as two POINTs, left and top, then right and bottom, relying on RECT
    // laying out its members in that order.
    ClientToScreen(reinterpret_cast<POINT*>(&pRect->left));
    ClientToScreen(reinterpret_cast<POINT*>(&pRect->right));
}

void CWnd::ScreenToClient(POINT* pPoint) const
{
    if (!pPoint || !m_pWidget)
        return;
    const QPoint p = m_pWidget->mapFromGlobal(QPoint(pPoint->x, pPoint->y));
    pPoint->x = p.x();
    pPoint->y = p.y();
}

void CWnd::ScreenToClient(RECT* pRect) const
{
    if (!pRect)
        return;
    ScreenToClient(reinterpret_cast<POINT*>(&pRect->left));
    ScreenToClient(reinterpret_cast<POINT*>(&pRect->right));
}

// ---- free functions

SHORT GetKeyState(int nVirtKey)
{
    const Qt::KeyboardModifiers mods = g_bStateKnown ? g_mods : QGuiApplication::keyboardModifiers();
    const Qt::MouseButtons buttons = g_bStateKnown ? g_buttons : QGuiApplication::mouseButtons();
    bool down = false;
    switch (nVirtKey)
    {
    case VK_SHIFT:
        down = mods & Qt::ShiftModifier;
        break;
    case VK_CONTROL:
        down = mods & Qt::ControlModifier;
        break;
    case VK_MENU:
        down = mods & Qt::AltModifier;
        break;
    case VK_LBUTTON:
        down = buttons & Qt::LeftButton;
        break;
    case VK_RBUTTON:
        down = buttons & Qt::RightButton;
        break;
    case VK_MBUTTON:
        down = buttons & Qt::MiddleButton;
        break;
    default:
        break;
    }
    // Only the high bit is reported, set while the key is down; every key not listed answers up.
    return down ? static_cast<SHORT>(0x8000) : SHORT(0);
}

BOOL ReleaseCapture()
{
    // The old capture window is told through WM_CAPTURECHANGED.
    CWndInput::SetCapture(nullptr);
    return TRUE;
}

HCURSOR LoadCursor(HINSTANCE, int nIdCursor)
{
    // The instance is ignored. An unknown id answers null, which SetCursor shows as no cursor.
    switch (nIdCursor)
    {
    case IDC_ARROW:
        return HandleOfShape(Qt::ArrowCursor);
    case IDC_IBEAM:
        return HandleOfShape(Qt::IBeamCursor);
    case IDC_WAIT:
        return HandleOfShape(Qt::WaitCursor);
    case IDC_CROSS:
        return HandleOfShape(Qt::CrossCursor);
    case IDC_UPARROW:
        return HandleOfShape(Qt::UpArrowCursor);
    case IDC_SIZENWSE:
        return HandleOfShape(Qt::SizeFDiagCursor);
    case IDC_SIZENESW:
        return HandleOfShape(Qt::SizeBDiagCursor);
    case IDC_SIZEWE:
        return HandleOfShape(Qt::SizeHorCursor);
    case IDC_SIZENS:
        return HandleOfShape(Qt::SizeVerCursor);
    case IDC_SIZEALL:
        return HandleOfShape(Qt::SizeAllCursor);
    case IDC_NO:
        return HandleOfShape(Qt::ForbiddenCursor);
    case IDC_HAND:
        return HandleOfShape(Qt::PointingHandCursor);
    default:
        return nullptr;
    }
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    const HCURSOR old = GetCursor();
    g_hCursor = hCursor;
    // The capture widget wins, then the widget whose mouse message is being handled, then the
    // widget under the pointer if it has a CWnd of its own. With none of these, only the handle is
    // recorded.
    QWidget* target = g_captureWidget ? g_captureWidget.data() : g_cursorTarget.data();
    if (!target)
    {
        QWidget* under = QApplication::widgetAt(QCursor::pos());
        const CWnd* pWnd = under ? CWnd::FromWidget(under) : nullptr;
        target = pWnd ? under : nullptr;
    }
    if (target)
        target->setCursor(ShapeOf(hCursor));
    return old;
}

HCURSOR GetCursor()
{
    return g_hCursor ? g_hCursor : HandleOfShape(Qt::ArrowCursor);
}

BOOL GetCursorPos(POINT* pPoint)
{
    if (!pPoint)
        return FALSE;
    const QPoint p = QCursor::pos();
    pPoint->x = p.x();
    pPoint->y = p.y();
    return TRUE;
}

BOOL ClipCursor(const RECT* pRect)
{
    if (pRect)
    {
        const CRect r(*pRect);
        // RECT's right and bottom are exclusive, QRect's inclusive: {0, 0, 100, 50} clamps x to
        // 0..99 and y to 0..49.
        g_clip = QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    }
    else
        g_clip.reset();
    return TRUE;
}

CWaitCursor::CWaitCursor()
{
    // Without a GUI application there is no override cursor; the destructor tests the same, so
    // each set is paired with one restore.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

CWaitCursor::~CWaitCursor()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}
