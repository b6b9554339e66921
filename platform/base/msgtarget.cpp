#include "platform/base/msgtarget.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace
{
std::mutex g_registryMutex;
std::unordered_map<std::uintptr_t, CMsgTarget*> g_registry;
std::atomic<std::uintptr_t> g_nextHandle{0x1000};

struct CPost
{
    HWND hWnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

std::uintptr_t Key(HWND h)
{
    return reinterpret_cast<std::uintptr_t>(h);
}

CMsgTarget* Lookup(HWND h)
{
    std::lock_guard lock(g_registryMutex);
    const auto it = g_registry.find(Key(h));
    return it == g_registry.end() ? nullptr : it->second;
}
} // namespace

CMsgTarget::CMsgTarget() = default;

CMsgTarget::~CMsgTarget()
{
    UnregisterHandle();
}

void CMsgTarget::RegisterHandle()
{
    if (m_hWnd.load())
        return;
    const std::uintptr_t key = g_nextHandle.fetch_add(1);
    {
        std::lock_guard lock(g_registryMutex);
        g_registry[key] = this;
    }
    m_hWnd.store(reinterpret_cast<HWND>(key));
}

void CMsgTarget::UnregisterHandle()
{
    m_timers.clear();
    const HWND h = m_hWnd.exchange(nullptr);
    if (!h)
        return;
    std::lock_guard lock(g_registryMutex);
    g_registry.erase(Key(h));
}

CMsgTarget* CMsgTarget::FromHandle(HWND hWnd)
{
    return hWnd ? Lookup(hWnd) : nullptr;
}

HWND CMsgTarget::GetDlgItemHandle(int) const
{
    return nullptr;
}

LRESULT CMsgTarget::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return WindowProc(msg, wParam, lParam);
}

BOOL CMsgTarget::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(m_hWnd.load(), msg, wParam, lParam);
}

UINT_PTR CMsgTarget::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void*)
{
    const HWND h = m_hWnd.load();
    if (!h || !QCoreApplication::instance())
        return 0;
    auto& timer = m_timers[nIDEvent];
    if (!timer)
    {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, [h, nIDEvent]() {
            if (CMsgTarget* target = Lookup(h))
                target->WindowProc(WM_TIMER, nIDEvent, 0);
        });
    }
    timer->start(static_cast<int>(std::max<UINT>(nElapse, 1)));
    return nIDEvent;
}

BOOL CMsgTarget::KillTimer(UINT_PTR nIDEvent)
{
    const auto it = m_timers.find(nIDEvent);
    if (it == m_timers.end())
        return FALSE;
    // A timer may be killed from its own handler: stop now, delete later.
    it->second->stop();
    QTimer* timer = it->second.release();
    m_timers.erase(it);
    timer->deleteLater();
    return TRUE;
}

LRESULT CMsgTarget::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_COMMAND:
        // As an MFC window: 1 when OnCommand handled the command (managers read this answer).
        if (OnCommand(wParam, lParam))
            return 1;
        break;
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (OnNotify(wParam, lParam, &result))
            return result;
        break;
    }
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        return 0;
    default:
        break;
    }
    return DefWindowProc(msg, wParam, lParam);
}

BOOL CMsgTarget::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    if (lParam == 0)
    {
        if (nID == 0)
            return FALSE;
        CCmdUIState state;
        state.m_nID = nID;
        OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
        if (!state.m_bEnabled)
            return TRUE; // a disabled command is not run
        nCode = CN_COMMAND;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CMsgTarget::OnNotify(WPARAM, LPARAM, LRESULT*)
{
    return FALSE;
}

void CMsgTarget::OnTimer(UINT_PTR)
{
}

LRESULT CMsgTarget::DefWindowProc(UINT, WPARAM, LPARAM)
{
    return 0;
}

LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CMsgTarget* target = CMsgTarget::FromHandle(hWnd);
    return target ? target->SendMessage(msg, wParam, lParam) : 0;
}

BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!hWnd || !app)
        return FALSE;
    // The call is queued under the registry lock and takes that lock on arrival before it reads
    // the post, so the arrival sees what the posting thread wrote before, and the posting thread is
    // done with the queued call. Qt's queue lock orders this too, but in an uninstrumented
    // library that ThreadSanitizer cannot see into. Queued calls arrive in the order they were
    // posted. The target is looked up again on arrival: a window that died in between gets nothing.
    std::lock_guard lock(g_registryMutex);
    if (g_registry.find(Key(hWnd)) == g_registry.end())
        return FALSE;
    QMetaObject::invokeMethod(
        app,
        [post = CPost{hWnd, msg, wParam, lParam}]() {
            std::unique_lock arrival(g_registryMutex);
            const CPost p = post;
            const auto it = g_registry.find(Key(p.hWnd));
            CMsgTarget* target = it == g_registry.end() ? nullptr : it->second;
            arrival.unlock();
            if (target)
                target->WindowProc(p.msg, p.wParam, p.lParam);
        },
        Qt::QueuedConnection);
    return TRUE;
}

BOOL IsWindow(HWND hWnd)
{
    return hWnd && Lookup(hWnd) ? TRUE : FALSE;
}
