// The main view: its upper part is the status page it draws itself (project, firmware of the
// central unit, the data-synchronisation box, the plant state, the monitoring status, the next
// maintenance); its lower part is the message list of the monitoring. It owns the timers of
// the program's background work: every 200 ms the protocol pump and the state icon, every
// second the link supervision and the countdowns, every 750 ms while monitoring is on the
// monitoring display.
#pragma once

#include "controls/grid.h"
#include "link/prot_dp.h"
#include "link/ui/mldr_state_ctrl.h"
#include "link/wchn_hooks.h"
#include "platform/base/cstring.h"
#include "platform/ui/controls.h"
#include "platform/ui/docview.h"

#include <cstdint>

class CTvxDoc;

// Command and control ids of the view
inline constexpr UINT IDC_BTN_PARAM = 107;    // "QMT/S Parameter" / "Anlagenzustand übernehmen"
inline constexpr UINT IDC_BTN_RESERVE2 = 108; // "Reserve2" / "Zentrale neustarten" / "Fehler Quittieren"
inline constexpr UINT IDC_BTN_RESERVE3 = 109;
inline constexpr UINT IDC_AUTOSCROLL = 1079;
inline constexpr UINT IDC_MSG_LIST = 1080;
inline constexpr UINT IDC_STATE_CTRL = 1081;

// The plant-state line of the status page.
class CPlantStateLine
{
  public:
    // The state 34: the plant state is not read.
    static constexpr int STATE_NOT_READ = 34;

    // Stores the state; repaints the line when it changed.
    void Set(int nState);
    void SetShow(BOOL bShow)
    {
        m_bShow = bShow;
    }
    void SetRect(const CRect& rc)
    {
        m_rc = rc;
    }
    // The line's text and colour for the ring-bus state (also without showing it).
    void GetText(CString& strText, COLORREF& color) const;
    // Draws the line; rcSyncText is the synchronisation box's text area (empty: no box).
    void Draw(CDC* pDC, const CRect& rcSyncText) const;

    int m_nState = 0;
    CRect m_rc;
    CWnd* m_pWnd = nullptr;
    BOOL m_bShow = 0;
};

class CTvxView : public CView, public IMldrStateHost
{
  public:
    // The view's timers
    static constexpr UINT_PTR TIMER_WCHN = 1;
    static constexpr UINT_PTR TIMER_SECOND = 2;
    static constexpr UINT_PTR TIMER_PUMP = 3;
    // Seconds a status report stays on the status page.
    static constexpr int REPORT_SECONDS = 15;

    CTvxView();
    ~CTvxView() override;

    CTvxDoc* GetDocument() const;

    // The next-maintenance line (seconds since 1970, 0 none).
    void ShowNextWrtn(std::int64_t tDate);
    // While monitoring is on, the monitoring manager listens to the managers and notifies the view.
    void AttachWchn();
    // The monitoring manager listens no more and the view is no longer its window.
    void DetachWchn();
    // The data-synchronisation box (bit 0: shown); the view lays itself out anew.
    void SetSyncBox(int nBits);
    // A report on the status page for 15 seconds.
    void ShowStatusReport(const CString& strText);
    const CString& GetReport() const
    {
        return m_strReport;
    }
    int GetReportSeconds() const
    {
        return m_nReportSecs;
    }
    // The second line of the status page: the firmware, the report or the missing connection.
    CString GetFirmwareLine() const;
    // Places and labels the buttons 107 and 108.
    void LayoutButtons();
    // Lays the page out anew for the window's size and repaints it.
    void Relayout();
    // The timers 2 and 3 (again after a close was refused).
    void StartTimers();
    // The view's part in the program: the posts of other threads and its timers. Done when the
    // view is made, or for one made ahead (while the login's password check runs) when it first
    // shows the document.
    void TakeUp();
    bool TimersRunning() const
    {
        return m_nTimerPump != 0;
    }
    // Appends a row to the message list: the heading "%d.%m.%Y, %H:%M:%S" of now and the text
    // in the column "Meldung".
    int AddMessage(const CString& strText, COLORREF crText = RGB(0, 0, 0));
    // A row of the monitoring: appended to the message list; then shown, and with automatic
    // scrolling on, the list scrolled to its end.
    int AddWchnRow(const CWchnRow& row);
    void ShowWchnRows();

    // The state display's side: the current user's rights, the BACnet alarm reset.
    bool HasUserRight(int nRight) const override;
    void ResetBACnetAlarms() override;

    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, void* pHint) override;

    BOOL m_bStateMode = 0;
    CStatic m_stLogo;
    CStatic m_stStatus;
    CStatic m_stNextWrtn;
    UINT_PTR m_nTimerPump = 0;
    UINT_PTR m_nTimerSecond = 0;
    UINT_PTR m_nTimerWchn = 0;
    int m_nSyncBox = 0;
    CRect m_rcSync;
    CRect m_rcPanel;
    CPlantStateLine m_plantLine;
    CButton m_btnParam;
    CButton m_btnReserve2;
    CButton m_btnReserve3;
    CButton m_chkAutoScroll;
    CGrid m_grid;
    CMldrStateCtrl m_stateCtrl;

  protected:
    void OnDraw(CDC* pDC) override;
    int OnCreate() override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    // The commands of the menus and buttons that the view handles (what they do is
    // CTvxCommands').
    void OnVrkn();
    void OnMldr();
    void OnMrkr();
    void OnInbt();
    void OnSimulation();
    void OnSettings();
    void OnProjectInfo();
    void OnFactoryReset();
    void OnWrtnGrp();
    void OnWrtnTmpl();
    void OnWrtnLogs();
    void OnWrtn();
    void OnIpChange();
    void OnNothing();
    // Monitoring on and off, the state display and the message list, button 107, check box 1079.
    void OnWchn();
    void OnUpdateWchn(CCmdUI* pCmdUI);
    void OnShowState();
    void OnUpdateShowState(CCmdUI* pCmdUI);
    void OnShowProtocol();
    void OnUpdateShowProtocol(CCmdUI* pCmdUI);
    void OnTakePlantState();
    // Button 107 may take the plant state: monitoring on, a poll pass done, more than 30
    // deviating inputs and outputs.
    bool CanTakePlantState() const;
    void OnAutoScroll();
    // The view's update rule (it takes precedence over the application's while the view is active).
    void OnUpdateCmd(CCmdUI* pCmdUI);

  private:
    void OnTimerPump();
    void OnTimerSecond();
    // Tells the maintenance scheduler when the link to the central unit goes up or down.
    void TellSchedulerTheLink();
    void OnTimerWchn();
    // The part of the 750 ms tick for the state display (with Opt_StateView on).
    void OnTimerStateView();
    void WchnOn();
    void WchnOff();
    // The module information of a state record (monitoring notification 100/9).
    void ShowMldrInfo(const CWchnStateRec& rec);
    // The message list's columns, stretched to the window.
    void SetupMessageList();
    void SizeMessageColumns();
    // The parts of the status page.
    void PaintPanel(CDC& dc, const CRect& client);
    // Builds the status page's fonts ahead: the font layer keeps them, and the first paint
    // finds them loaded.
    static void PreparePageFonts();
    void PaintSyncBox(CDC& dc);

    CString m_strReport;
    int m_nReportSecs = 0;
    int m_nStatusGap = 0;  // room OnSize leaves beside the monitoring status line
    int m_nWchnTicks = 0;  // 750 ms ticks since the monitoring text was set
    int m_nStat1213 = 89;  // the ring-bus status word last shown
    int m_nStateTicks = 0; // 750 ms ticks for the state display's ring-bus check
    CRect m_rcSyncText;
    CRect m_rcSyncResult;
    bool m_bInSecond = false; // the 1 s tick runs (a box of it may be open)
    int m_nLinkTold = -1;     // the link state the maintenance scheduler was told last (1 up)
    bool m_bTakenUp = false;
};
