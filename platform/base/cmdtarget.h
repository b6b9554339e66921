// Command routing without a screen. A CCmdTarget keeps a map of handlers: command handlers
// (a menu item, toolbar button or accelerator, CN_COMMAND; or a control's notification code)
// and update handlers (CN_UPDATE_COMMAND_UI), which enable, check and label what shows the
// command through a CCmdUI. OnCmdMsg finds the handler; windows route it further (a frame asks
// its view, the view its document, then the frame itself and the application).
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

#include <functional>
#include <vector>

inline constexpr int CN_COMMAND = 0;
inline constexpr int CN_UPDATE_COMMAND_UI = -1;

class CCmdTarget;

// Given to OnCmdMsg to ask whether a handler exists without running it.
struct AFX_CMDHANDLERINFO
{
    CCmdTarget* pTarget = nullptr;
};

// What an update handler changes: a menu item, a toolbar button or a status-bar pane. The
// base records nothing; each kind of user-interface element derives its own.
class CCmdUI
{
  public:
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE);
    // 0 clear, 1 checked, 2 indeterminate
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(const char* lpszText);
    // The next target on the route decides as well.
    void ContinueRouting()
    {
        m_bContinueRouting = TRUE;
    }

    // Runs the update handler of m_nID on the target. With bDisableIfNoHandler a command that
    // no update handler enabled or disabled is enabled exactly when some target handles it.
    // TRUE when an update handler ran.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    UINT m_nIndexMax = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
};

// Records what the update handler set; used to ask a command's state, and before a command runs
// (a disabled command is not run).
class CCmdUIState : public CCmdUI
{
  public:
    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int nCheck = 1) override;
    void SetText(const char* lpszText) override;

    BOOL m_bEnabled = TRUE;
    int m_nCheck = 0;
    BOOL m_bTextSet = FALSE;
    CString m_strText;
};

class CCmdTarget
{
  public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Runs the handler of the command (nCode CN_COMMAND or a control notification code) or of
    // its update (CN_UPDATE_COMMAND_UI, pExtra the CCmdUI). With pHandlerInfo only tells
    // whether this target has a handler. TRUE when handled.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  protected:
    // The map, declared in the constructor: a derived class's entries come before its base's.
    template <class T> void MapCommand(int nID, void (T::*pfn)())
    {
        MapControl(0, nID, pfn);
    }
    template <class T> void MapCommandRange(int nFirst, int nLast, void (T::*pfn)(UINT))
    {
        MapControlRange(0, nFirst, nLast, pfn);
    }
    template <class T> void MapControl(UINT nCode, int nID, void (T::*pfn)())
    {
        T* self = static_cast<T*>(this);
        AddEntry(static_cast<int>(nCode), nID, nID, [self, pfn](UINT, CCmdUI*) { (self->*pfn)(); });
    }
    template <class T> void MapControlRange(UINT nCode, int nFirst, int nLast, void (T::*pfn)(UINT))
    {
        T* self = static_cast<T*>(this);
        AddEntry(static_cast<int>(nCode), nFirst, nLast, [self, pfn](UINT nID, CCmdUI*) { (self->*pfn)(nID); });
    }
    template <class T> void MapUpdate(int nID, void (T::*pfn)(CCmdUI*))
    {
        MapUpdateRange(nID, nID, pfn);
    }
    template <class T> void MapUpdateRange(int nFirst, int nLast, void (T::*pfn)(CCmdUI*))
    {
        T* self = static_cast<T*>(this);
        AddEntry(CN_UPDATE_COMMAND_UI, nFirst, nLast, [self, pfn](UINT, CCmdUI* pCmdUI) { (self->*pfn)(pCmdUI); });
    }

  private:
    struct SEntry
    {
        int nCode;
        int nFirst;
        int nLast;
        std::function<void(UINT, CCmdUI*)> fn;
    };
    void AddEntry(int nCode, int nFirst, int nLast, std::function<void(UINT, CCmdUI*)> fn);

    std::vector<SEntry> m_cmdMap;
};
