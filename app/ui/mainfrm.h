// The main window: menu, toolbar and status bar with the status text, the communication-state
// icon, time and date. It starts due maintenance runs for the scheduler thread and runs the
// first half of closing: the thread is told to stop, the connection to the central unit is
// ended, and the window closes only when both are done (the second half runs in the view's
// timers).
#pragma once

#include "link/prot_hooks.h"
#include "platform/base/ctime.h"
#include "platform/ui/controls.h"
#include "platform/ui/frame.h"

class CTvxDoc;

// Seconds left of the close countdown; 0 while the program is not closing.
extern int g_nShutdown;

class CMainFrame : public CFrameWnd, public IProtFrame
{
  public:
    static constexpr int ICON_RING = 20;
    // After this many closes re-posted while the maintenance thread runs, the window closes anyway.
    static constexpr int CLOSE_RETRIES = 30;

    CMainFrame();
    ~CMainFrame() override;

    // --- IProtFrame ---
    // The status-text pane; an "upload :" text holds it for 3 seconds against other texts.
    void SetStatusText(const CString& sText) override;
    // Into the activity ring (the icons of lines received and sent).
    void PushStateIcon(int nIconId) override;

    void InitPanes();
    // The frame's part in the program: the protocol engine's status display and the posts of
    // other threads. Done when the frame is made, or for a frame made ahead (while the login's
    // password check runs) once the project is open.
    void TakeUp();
    // The communication-state icon; every 200 ms from the view.
    void UpdateStateIcon();
    // Closes now, or again in 100 ms while the maintenance thread still runs.
    void CloseWhenIdle();

    int m_nPaneState = 1;
    int m_nPaneStatus = 2;
    int m_nPaneDate = 4;
    int m_nPaneTime = 3;
    int m_nIconRepeat = 0;
    int m_nIcon = 192;
    CTime m_tStatus;
    CTime m_tHoldUntil;
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CStatic m_wndStateIcon;

  protected:
    const NMenu::CMenuTemplate* GetMenuResource() const override;
    const NMenu::CAccelTemplate* GetAccelResource() const override;
    int OnCreate() override;
    void OnClose() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR nIDEvent) override;

    void OnUpdateDate(CCmdUI* pCmdUI);
    void OnUpdateTime(CCmdUI* pCmdUI);
    void OnDataSync();
    void OnReadLastIoStates();

  private:
    CTvxDoc* Document() const;
    // The icon control covers the state pane.
    bool IconOnPane() const;
    // Shows the icon on the state pane.
    void ShowStateIcon(int nIcon);
    // Sets the pane's text and widens it to the text (it never shrinks).
    void SetPaneTextWidth(int nPane, const CString& text);
    // What the program set in the central unit goes back before the link is closed, as closing
    // the project puts it back (CTvxAppCore::PutBackStep, a step per call). False while it waits
    // for the unit: the close comes again.
    bool PutBackBeforeClosing();

    int m_ring[ICON_RING] = {};
    int m_nRingWrite = 0;
    int m_nRingRead = 0;
    int m_nIconShown = 0; // 0: forgotten, drawn again at the next choice
    std::int64_t m_tRingRead = 0;
    bool m_bHold = false;
    int m_nCloseRetries = 0;
};
