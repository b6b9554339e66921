// Window messages without a screen: a handle registry, SendMessage (dispatched at once),
// PostMessage (queued on the user-interface thread, safe from any thread) and timers.
// CWnd of the widget layer builds on it; managers and state machines only need this part.
#pragma once

#include "platform/base/cmdtarget.h"
#include "platform/base/wintypes.h"

#include <atomic>
#include <map>
#include <memory>

class QTimer;

class CMsgTarget : public CCmdTarget
{
  public:
    CMsgTarget();
    ~CMsgTarget() override;

    HWND GetSafeHwnd() const
    {
        return m_hWnd;
    }

    // Dispatches at once on the calling thread (the user-interface thread). A WM_COMMAND that
    // OnCommand handles answers 1.
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queues the message for the user-interface thread; FALSE when the target has no handle.
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    // Calls OnTimer(id) every elapse ms until KillTimer; setting a running id restarts it.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* unused = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

    static CMsgTarget* FromHandle(HWND hWnd);

    // The handle of the child control with this id (nullptr when there is none).
    virtual HWND GetDlgItemHandle(int nID) const;

  protected:
    // Gives the target a handle so that it can receive posts and timers.
    void RegisterHandle();
    // Drops the handle and every timer; posts still queued for it are dropped on arrival.
    void UnregisterHandle();

    // A command without a control (lParam 0: a menu item, toolbar button or accelerator) runs
    // only while its update handler leaves it enabled; then OnCmdMsg finds its handler.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual void OnTimer(UINT_PTR nIDEvent);
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

    // Read by PostMessage from any thread.
    std::atomic<HWND> m_hWnd{nullptr};

  private:
    std::map<UINT_PTR, std::unique_ptr<QTimer>> m_timers;
};

LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL IsWindow(HWND hWnd);
