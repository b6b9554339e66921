/*
 * Builds the main view's child windows, lays them out again on every resize, and runs its timers.
 * A 200 ms pump drives the protocol and the module manager. A one-second tick drives the link
 * supervision, the scheduler notice and the shutdown countdown. A monitoring tick writes the
 * unit's answer state and bus status. The view registers with the application through TakeUp,
 * either at creation or, when the main window is made ahead during the login, at its first initial
 * update. Menu commands mostly forward to the application's CTvxCommands, and printing hands the
 * message list's pages to the grid.
 */
#include "app/ui/tvxview.h"

#include "app/core/login.h"
#include "app/ui/mainfrm.h"
#include "app/ui/mainres.h"
#include "app/ui/tvxapp.h"
#include "app/ui/tvxdoc.h"
#include "framework/logfile.h"
#include "framework/mr.h"
#include "link/prot_dp.h"
#include "link/ui/sim_dlg.h"
#include "link/wchn_mngr.h"
#include "link/zntr_mngr.h"
#include "platform/base/clock.h"
#include "platform/base/ctime.h"
#include "platform/base/msgbox.h"
#include "platform/print/printjob.h"
#include "platform/print/viewprint.h"

#include <QWidget>

namespace
{
// The columns of the message list by GUI-ID.
enum
{
    // GUI-IDs by which SetupColumns and the cell setters address columns; the on-screen order is
    // set by SetupColumns, not by these numbers.
    eColMeldung = 2,
    eColOrt = 4,
    eColGruppe = 5,
    eColIntCode = 6,
};

void Place(CWnd& wnd, int x, int y, int cx, int cy)
{
    // Negative sizes become zero, so a tiny client area gives an empty widget; for example width 5
    // gives W - 10 = -5, placed as 0.
    if (QWidget* w = wnd.GetWidget())
        w->setGeometry(x, y, std::max(0, cx), std::max(0, cy));
}

void Show(CWnd& wnd, bool bShow)
{
    if (QWidget* w = wnd.GetWidget())
        w->setVisible(bShow);
}
} // namespace

CTvxView::CTvxView()
{
    // Each command ID is bound to its handler here; IDs without a binding go on to the base class.
    MapCommand(ID_FILE_PRINT, &CTvxView::OnFilePrint);
    MapCommand(ID_FILE_PRINT_DIRECT, &CTvxView::OnFilePrintDirect);
    MapCommand(ID_FILE_PRINT_PREVIEW, &CTvxView::OnFilePrintPreview);
    MapCommand(ID_VRKN, &CTvxView::OnVrkn);
    MapCommand(ID_MLDR, &CTvxView::OnMldr);
    MapCommand(ID_MRKR, &CTvxView::OnMrkr);
    MapCommand(ID_INBT, &CTvxView::OnInbt);
    MapCommand(ID_SIMULATION, &CTvxView::OnSimulation);
    MapCommand(ID_SETTINGS, &CTvxView::OnSettings);
    MapCommand(ID_PROJECT_INFO, &CTvxView::OnProjectInfo);
    MapCommand(ID_FACTORY_RESET, &CTvxView::OnFactoryReset);
    MapCommand(ID_WRTN_GRP, &CTvxView::OnWrtnGrp);
    MapCommand(ID_WRTN_TMPL, &CTvxView::OnWrtnTmpl);
    MapCommand(ID_WRTN_LOGS, &CTvxView::OnWrtnLogs);
    MapCommand(ID_WRTN, &CTvxView::OnWrtn);
    // Bound to an empty handler, so these commands are taken and do nothing.
    MapCommand(ID_WCHN_NOP, &CTvxView::OnNothing);
    MapCommand(IDC_BTN_RESERVE2, &CTvxView::OnIpChange);
    MapCommand(IDC_BTN_RESERVE3, &CTvxView::OnNothing);
    MapCommand(ID_WCHN, &CTvxView::OnWchn);
    MapUpdate(ID_WCHN, &CTvxView::OnUpdateWchn);
    MapCommand(ID_SHOW_STATE, &CTvxView::OnShowState);
    MapUpdate(ID_SHOW_STATE, &CTvxView::OnUpdateShowState);
    MapCommand(ID_SHOW_PROTOCOL, &CTvxView::OnShowProtocol);
    MapUpdate(ID_SHOW_PROTOCOL, &CTvxView::OnUpdateShowProtocol);
    MapCommand(IDC_BTN_PARAM, &CTvxView::OnTakePlantState);
    MapCommand(IDC_AUTOSCROLL, &CTvxView::OnAutoScroll);
    // These commands share one update handler, so their enabled state follows
    // CTvxCommands::IsEnabled.
    for (const UINT id : {ID_INBT, ID_SIMULATION, ID_WRTN, ID_WRTN_GRP, ID_WRTN_TMPL, ID_WRTN_LOGS, ID_PROJECT_INFO,
                          ID_TERMINAL, ID_DATA_SYNC})
        MapUpdate(static_cast<int>(id), &CTvxView::OnUpdateCmd);
}

CTvxView::~CTvxView()
{
    // The application drops the view's handle first, so other threads' posts no longer target it,
    // and the monitoring manager stops addressing it.
    if (CTvxApp* pApp = TvxApp())
        pApp->NoteView(nullptr);
    if (g_pWchnMngr)
        g_pWchnMngr->RemoveWnd(this);
    // The port goes with the view that receives its events.
    if (g_pProt)
        if (NPlat::ISerialPort* pPort = g_pProt->GetPort(); pPort && pPort->IsOpen())
            pPort->Close();
}

CTvxDoc* CTvxView::GetDocument() const
{
    return dynamic_cast<CTvxDoc*>(CView::GetDocument());
}

int CTvxView::OnCreate()
{
    // The rectangles here are only initial; OnSize places the controls again.
    m_stLogo.Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP, CRect(5, 5, 270, 175), this, 0xFFFF);
    m_stStatus.Create("Überwachung ausgeschaltet !", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(380, 115, 730, 135), this,
                      0xFFFF);
    m_stNextWrtn.Create("Es steht keine Wartung an.", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(380, 88, 700, 108), this,
                        0xFFFF);
    m_chkAutoScroll.Create("Automatisches Blättern", WS_CHILD | BS_AUTOCHECKBOX, CRect(380, 142, 600, 162), this,
                           IDC_AUTOSCROLL);
    // A failure of the grid or the state control returns -1, which aborts the view's creation.
    if (!m_grid.Create(CRect(5, 180, 400, 300), this, IDC_MSG_LIST, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP))
        return -1;
    if (!m_stateCtrl.Create(CRect(5, 180, 400, 300), this, IDC_STATE_CTRL,
                            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP))
        return -1;
    m_stateCtrl.SetHost(this);
    m_plantLine.m_pWnd = this;
    // Without an application, or when not made ahead, the view takes up its part at once.
    // Otherwise only the page fonts are prepared, and the timers wait for TakeUp.
    if (CTvxApp* pApp = TvxApp(); !pApp || !pApp->IsMakingAhead())
        TakeUp();
    else
        PreparePageFonts(); // while the password check runs
    m_btnParam.Create("QMT/S Parameter", WS_CHILD | WS_DISABLED | BS_PUSHBUTTON, CRect(380, 142, 580, 167), this,
                      IDC_BTN_PARAM);
    m_btnReserve2.Create("Reserve2", WS_CHILD | BS_PUSHBUTTON, CRect(595, 142, 795, 167), this, IDC_BTN_RESERVE2);
    m_btnReserve3.Create("Reserve3", WS_CHILD | BS_PUSHBUTTON, CRect(810, 142, 1010, 167), this, IDC_BTN_RESERVE3);
    return 0;
}

void CTvxView::TakeUp()
{
    // The flag keeps OnInitialUpdate from calling TakeUp a second time and starting the timers
    // twice.
    m_bTakenUp = true;
    if (CTvxApp* pApp = TvxApp())
        pApp->NoteView(this);
    StartTimers();
}

void CTvxView::StartTimers()
{
    m_nTimerSecond = SetTimer(TIMER_SECOND, 1000);
    m_nTimerPump = SetTimer(TIMER_PUMP, 200);
}

void CTvxView::OnDestroy()
{
    // The timers stop before the base destroy, so no tick reaches a view being torn down; the
    // stored IDs are zeroed with them.
    KillTimer(TIMER_WCHN);
    KillTimer(TIMER_SECOND);
    KillTimer(TIMER_PUMP);
    m_nTimerWchn = m_nTimerSecond = m_nTimerPump = 0;
    CView::OnDestroy();
}

void CTvxView::OnInitialUpdate()
{
    // A view made ahead whose TakeUp was never called takes up its part here.
    if (!m_bTakenUp)
        TakeUp();
    CView::OnInitialUpdate();
    m_stLogo.SetBitmap(NPlat::LoadBitmapRes(IDB_VIEW_LOGO));
    SetupMessageList();
    const CPropCard& prop = GetLivePropCard();
    CTvxApp* pApp = TvxApp();
    // Monitoring and the state display start by themselves as the settings say (not a second
    // time: the command switches them).
    if (prop.m_wchn.m_bWchn && !(pApp && pApp->g_bWchnOn))
        PostMessage(WM_COMMAND, ID_WCHN, 0);
    if (prop.m_wchn.m_bWatchShowState && !m_bStateMode)
        PostMessage(WM_COMMAND, ID_SHOW_STATE, 0);
}

void CTvxView::OnUpdate(CView*, LPARAM, void*)
{
    // Each document update refreshes the state control and adds the view to the monitoring
    // manager's windows.
    m_stateCtrl.OnUpdate();
    if (g_pWchnMngr)
        g_pWchnMngr->AddWnd(this);
    Invalidate();
}

void CTvxView::SetupMessageList()
{
    // With the internal-code option, four data columns are set, internal code first; without it,
    // three. Each list ends with a null entry, and column 0 is the time column titled below.
    if (GetLivePropCard().m_wchn.m_bLogIntCode)
        m_grid.SetupColumns(GRIDF_READONLY,
                            {new CGridColumnDesc(eColIntCode, "Interner-Code", 0, 320, GRIDCOL_READONLY),
                             new CGridColumnDesc(eColGruppe, "Gruppe", 0, 320, GRIDCOL_READONLY),
                             new CGridColumnDesc(eColOrt, "Ort", 0, 300, GRIDCOL_READONLY),
                             new CGridColumnDesc(eColMeldung, "Meldung", 0, 450, GRIDCOL_READONLY), nullptr});
    else
        m_grid.SetupColumns(GRIDF_READONLY,
                            {new CGridColumnDesc(eColGruppe, "Gruppe", 0, 350, GRIDCOL_READONLY),
                             new CGridColumnDesc(eColOrt, "Ort", 0, 300, GRIDCOL_READONLY),
                             new CGridColumnDesc(eColMeldung, "Meldung", 0, 400, GRIDCOL_READONLY), nullptr});
    m_grid.SetCellText(0, 0, "Zeit");
    // The messages as the unit sent them; nothing is chosen in the list.
    m_grid.Allow({});
    m_grid.EnableSelection(FALSE);
    SizeMessageColumns();
}

// Worked example with 4 columns stretched to a total of 1000 pixels. Column 0 gets 155, leaving
// 845. Column 1 gets 845/3 = 281, leaving 564. Columns 2 and 3 get 564/2 = 282 each. Remainders of
// the divisions are dropped.
void CTvxView::SizeMessageColumns()
{
    const int nCols = m_grid.GetColumnCount();
    // Fewer than two columns leave the widths as they are.
    if (nCols < 2)
        return;
    // Stretching first makes the summed widths equal the grid's current width.
    m_grid.StretchColumnsToWindow();
    // "Zeit" 155 pixels, the next a third of the rest, the others equal shares of what is left.
    int total = 0;
    for (int c = 0; c < nCols; ++c)
        total += m_grid.GetColumnWidth(c);
    m_grid.SetColumnWidth(0, 155);
    int rest = std::max(0, total - 155);
    const int first = rest / 3;
    m_grid.SetColumnWidth(1, first);
    rest -= first;
    const int others = nCols - 2;
    for (int c = 2; c < nCols; ++c)
        m_grid.SetColumnWidth(c, others > 0 ? rest / others : rest);
    m_grid.Invalidate();
}

int CTvxView::AddMessage(const CString& strText, COLORREF crText)
{
    CWchnRow row;
    // The row is stamped with the local time of insertion.
    row.sTime = CTime(NPlat::Now()).Format("%d.%m.%Y, %H:%M:%S");
    row.sMeldung = strText;
    row.crText = crText;
    const int nRow = AddWchnRow(row);
    m_grid.Invalidate();
    return nRow;
}

int CTvxView::AddWchnRow(const CWchnRow& r)
{
    // The time text fills the first column. A negative row means no insert: no cells are set, and
    // the value goes back to the caller.
    const int row = m_grid.InsertRow(r.sTime);
    if (row < 0)
        return row;
    m_grid.SetCellTextById(row, CWchnRow::eColMeldung, r.sMeldung);
    m_grid.SetCellTextById(row, CWchnRow::eColOrt, r.sOrt);
    m_grid.SetCellTextById(row, CWchnRow::eColGruppe, r.sGruppe);
    m_grid.SetCellTextById(row, CWchnRow::eColIntCode, r.sIntCode);
    // Black is the default, so colours are set cell by cell only for other colours.
    if (r.crText != RGB(0, 0, 0))
        for (int c = 0; c < m_grid.GetColumnCount(); ++c)
            m_grid.SetCellTextColor(row, c, r.crText);
    return row;
}

void CTvxView::ShowWchnRows()
{
    const CTvxDoc* pDoc = GetDocument();
    const int last = m_grid.GetRowCount() - 1;
    // Scrolls to the last row only when auto-scroll is on and at least one non-fixed row exists;
    // the grid is repainted either way.
    if (pDoc && pDoc->m_bAutoScroll && last >= m_grid.GetFixedRowCount())
        m_grid.EnsureCellVisible(last, 0);
    m_grid.Invalidate();
}

void CTvxView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    const int W = cx;
    const int H = cy;
    // Status width with W = 1000: 610 wide, or 350 with a sync box and a gap of 260. With W = 1500
    // and a sync box, the gap of 760 exceeds 550. The gap is then 1110/2 = 555 and the width 1110
    // - 555 - 5 = 550.
    int width = W - 390;
    if (m_nSyncBox)
        width = std::min(width, 350);
    m_nStatusGap = (W - 390) - width;
    if (m_nStatusGap > 550)
    {
        m_nStatusGap = (W - 390) / 2;
        width = (W - 390) - m_nStatusGap - 5;
    }
    Place(m_stStatus, 380, 115, width, 20);
    Show(m_stStatus, true);

    const CTvxApp* pApp = TvxApp();
    const bool wchnOn = pApp && pApp->g_bWchnOn;
    // The right-side controls never start left of x = 380 and stop 10 pixels from the right edge.
    // For example W = 500 gives x = 380 and width min(220, 110) = 110.
    int x = std::max(W - 230, 380);
    Place(m_chkAutoScroll, x, 142, std::min(220, W - 10 - x), 20);
    Show(m_chkAutoScroll, wchnOn && !m_bStateMode);

    x = std::max(W - 330, 380);
    Place(m_stNextWrtn, x, 88, std::min(320, W - 10 - x), 20);
    Show(m_stNextWrtn, !m_bStateMode);

    // Grid and state control share one rectangle; m_bStateMode decides which one is shown.
    Place(m_stateCtrl, 5, 180, W - 10, H - 185);
    Show(m_stateCtrl, m_bStateMode);
    Place(m_grid, 5, 180, W - 10, H - 185);
    Show(m_grid, !m_bStateMode);
    // Column widths are worked out again after the grid has its new width.
    SizeMessageColumns();
    m_plantLine.SetRect(CRect(380, 80, W - 10, 110));
}

void CTvxView::OnTimer(UINT_PTR nIDEvent)
{
    switch (nIDEvent)
    {
    case TIMER_PUMP:
        OnTimerPump();
        break;
    case TIMER_SECOND:
        OnTimerSecond();
        break;
    case TIMER_WCHN:
        // Monitoring ticks are ignored while monitoring is off.
        if (TvxApp() && TvxApp()->g_bWchnOn)
            OnTimerWchn();
        break;
    default:
        break;
    }
}

void CTvxView::OnTimerPump()
{
    CMainFrame* pFrame = TvxApp() ? TvxApp()->GetMainFrame() : nullptr;
    // The frame's state icon is refreshed on every pump tick.
    if (pFrame)
        pFrame->UpdateStateIcon();
    // A true result from Pump closes the frame only when one exists; otherwise the tick goes on to
    // the module manager.
    if (g_pProt && g_pProt->Pump() && pFrame)
    {
        // The disconnect of the close is done; the frame (and this view) may go now.
        pFrame->CloseWhenIdle();
        return;
    }
    if (!g_pZntrMngr)
        return;
    const std::shared_ptr<bool> alive = AliveToken();
    g_pZntrMngr->OnTimer();
    // A box of a transfer step may have run the program's loop, and a close with it.
    if (!*alive || !g_pZntrMngr)
        return;
    // The version-seen mark is cleared before the repaint, so each new version repaints once.
    if (g_pZntrMngr->GetVersionSeen())
    {
        g_pZntrMngr->SetVersionSeen(0);
        Invalidate();
    }
}

void CTvxView::OnTimerSecond()
{
    // A box of the supervision keeps its loop running: the next ticks wait for it.
    if (m_bInSecond)
        return;
    // The guard stays set while the supervision runs a box. If the view is gone afterwards, the
    // method returns without touching its members.
    m_bInSecond = true;
    const std::shared_ptr<bool> alive = AliveToken();
    if (CTvxDoc* pDoc = GetDocument())
        pDoc->SuperviseLink();
    if (!*alive)
        return;
    m_bInSecond = false;
    TellSchedulerTheLink();
    // The service-function option follows the login's right each second, so a change of login
    // applies within a second.
    GetLivePropCard().m_opt.m_bServiceFunc = g_login.HasRight(NUsr::RIGHT_INBT);
    // Counts the report's seconds down and repaints when it reaches zero; zero means no report is
    // running.
    if (m_nReportSecs != 0 && --m_nReportSecs == 0)
        Invalidate();
    // A non-zero shutdown count closes the frame when it reaches zero. For example 3 closes on the
    // third tick. Both timers are killed first, so no further tick arrives.
    if (g_nShutdown != 0 && --g_nShutdown == 0)
    {
        KillTimer(TIMER_SECOND);
        KillTimer(TIMER_PUMP);
        m_nTimerSecond = m_nTimerPump = 0;
        if (CMainFrame* pFrame = TvxApp() ? TvxApp()->GetMainFrame() : nullptr)
            pFrame->CloseWhenIdle();
    }
}

void CTvxView::TellSchedulerTheLink()
{
    // The scheduler tries a due run that could not reach the unit again once the link is up.
    CTvxApp* pApp = TvxApp();
    const CTvxDoc* pDoc = GetDocument();
    if (!pApp || !pDoc || !pApp->IsMaintThreadRunning())
        return;
    // Only changes are sent: m_nLinkTold holds the last value told, so the scheduler gets one
    // message per up or down transition.
    const int nUp = pDoc->m_nLinkState == CTvxDoc::eLinkUp ? 1 : 0;
    if (nUp == m_nLinkTold)
        return;
    m_nLinkTold = nUp;
    NMaint::CMaintMsg msg;
    msg.nType = NMaint::eMaintMsgLink;
    msg.nParam = nUp;
    pApp->SendToMaintThread(msg);
}

void CTvxView::OnTimerWchn()
{
    CTvxDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    // Whether the central unit answers, once the supervision has a verdict.
    if (!pDoc->m_bFirstResult)
    {
        // m_bAnswerShown keeps each answer state's message from repeating; one list entry appears
        // per transition.
        if (pDoc->m_nLinkState == CTvxDoc::eLinkUp && pDoc->m_bAnswerShown)
        {
            AddMessage("Zentrale antwortet wieder.");
            m_stStatus.SetWindowText(" Der Bus wird überwacht...");
            pDoc->m_bAnswerShown = 0;
        }
        else if (pDoc->m_nLinkState != CTvxDoc::eLinkUp && !pDoc->m_bAnswerShown)
        {
            AddMessage("Zentrale antwortet nicht...", RGB(255, 0, 0));
            m_stStatus.SetWindowText(" Zentrale antwortet nicht...");
            pDoc->m_bAnswerShown = 1;
        }
    }
    if (pDoc->m_nLinkState == CTvxDoc::eLinkUp && g_pProt)
    {
        const CProt_DP::CBusState& bus = g_pProt->GetBusState();
        // The status text is refreshed on every fourth tick or at once when the bus status
        // changes. Ticks 1 to 3 leave it, tick 4 rewrites it and resets the count.
        if (++m_nWchnTicks > 3 || bus.m_nStat1213 != m_nStat1213)
        {
            CString text = bus.m_bStatBit2 ? " Objektparameter speichern" : " Der Bus wird überwacht";
            // The suffix appears only while the poll pass count is exactly 1.
            if (g_pZntrMngr && g_pZntrMngr->GetPollPasses() == 1)
                text += ", Anlagenzustand eingelesen";
            m_stStatus.SetWindowText(text);
            m_nWchnTicks = 0;
            m_nStat1213 = bus.m_nStat1213;
        }
    }
    m_plantLine.SetShow(m_bStateMode);
    // A plant state is shown only while the module manager is connected and the monitoring manager
    // exists; otherwise it reads as not read.
    if (g_pZntrMngr && g_pZntrMngr->GetConnected() && g_pWchnMngr)
        m_plantLine.Set(g_pWchnMngr->GetPlantState());
    else
        m_plantLine.Set(CPlantStateLine::STATE_NOT_READ);
    if (GetLivePropCard().m_opt.m_bStateView)
        OnTimerStateView();
}

void CTvxView::ShowNextWrtn(std::int64_t tDate)
{
    CString text = "Es steht keine Wartung an.";
    // A date of 0 means no maintenance is due and keeps the default text.
    if (tDate != 0)
    {
        const CTime t(tDate);
        text = CString(" Nächste Wartung am ") + t.Format("%d.%m.%Y") + " um " + t.Format("%H:%M:%S") + " Uhr ";
    }
    m_stNextWrtn.SetWindowText(text);
    m_stNextWrtn.Invalidate();
}

void CTvxView::SetSyncBox(int nBits)
{
    // A non-zero value caps the status width in OnSize at 350.
    m_nSyncBox = nBits;
    Relayout();
}

void CTvxView::Relayout()
{
    CRect rc;
    GetClientRect(&rc);
    // Re-runs OnSize with the current client size, so changes of the sync box or the state mode
    // apply without a resize.
    OnSize(0, rc.Width(), rc.Height());
    Invalidate();
}

void CTvxView::ShowStatusReport(const CString& strText)
{
    // Starts the countdown that OnTimerSecond runs down; UpdateWindow repaints at once instead of
    // waiting for the message loop.
    m_nReportSecs = REPORT_SECONDS;
    m_strReport = strText;
    Invalidate();
    UpdateWindow();
}

BOOL CTvxView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // This command carries the next run's date as its lParam.
    if (wParam == NMaint::ID_WRTN_NEXT_DATE)
    {
        ShowNextWrtn(static_cast<std::int64_t>(lParam));
        return TRUE;
    }
    // Of the managers' change notices only the module information is the view's.
    if (wParam == WM_MNGR_NOTIFY)
    {
        // lParam carries a pointer to the notice record. Only the module-information notice with
        // its data is shown; every other notice is still taken and returns TRUE.
        const auto* pRec = reinterpret_cast<const NMr::CNotifyRec*>(lParam);
        if (pRec && pRec->nKind == NMr::eKindWchn && pRec->nCode == CWchnMngr::NOTIFY_MLDR_INFO_CODE &&
            pRec->nValue == CWchnMngr::NOTIFY_MLDR_INFO_VALUE && pRec->pData)
            ShowMldrInfo(*static_cast<const CWchnStateRec*>(pRec->pData));
        return TRUE;
    }
    return CView::OnCommand(wParam, lParam);
}

void CTvxView::OnDraw(CDC*)
{
}

BOOL CTvxView::OnPreparePrinting(CPrintInfo* pInfo)
{
    // With only fixed rows, that is just the header, printing is refused with a box.
    if (m_grid.GetRowCount() <= m_grid.GetFixedRowCount())
    {
        NPlat::MessageBox(GetSafeHwnd(), "Keine Daten vorhanden.", NPlat::GetAppName(), MB_OK);
        return FALSE;
    }
    return NPlat::DoPreparePrinting(pInfo);
}

void CTvxView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    m_grid.BeginPrintJob(pDC, pInfo);
}

void CTvxView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    m_grid.PrintPage(pDC, pInfo);
}

void CTvxView::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    m_grid.EndPrintJob(pDC, pInfo);
}

void CTvxView::OnFilePrint()
{
    NPlat::PrintView(this);
}

void CTvxView::OnFilePrintDirect()
{
    NPlat::PrintView(this, TRUE);
}

void CTvxView::OnFilePrintPreview()
{
    NPlat::PreviewView(this);
}

// ---------------------------------------------------------------------------------------------
// Commands

namespace
{
// Null when no application runs; each forwarding handler then does nothing.
NApp::CTvxCommands* Commands()
{
    CTvxApp* pApp = TvxApp();
    return pApp ? &pApp->Commands() : nullptr;
}
} // namespace

void CTvxView::OnVrkn()
{
    if (NApp::CTvxCommands* p = Commands())
        p->OnVrkn();
}

void CTvxView::OnMldr()
{
    if (NApp::CTvxCommands* p = Commands())
        p->OnMldr();
}

void CTvxView::OnMrkr()
{
    if (NApp::CTvxCommands* p = Commands())
        p->OnMrkr();
}

void CTvxView::OnInbt()
{
    if (NApp::CTvxCommands* p = Commands())
        p->OnInbt();
}

void CTvxView::OnSimulation()
{
    NApp::CTvxCommands* p = Commands();
    // Nothing happens unless the command is enabled; an open simulation dialog is brought forward
    // instead of a second one being made.
    if (!p || !p->IsEnabled(ID_SIMULATION, true))
        return;
    if (CSimDlg* pOpen = CSimDlg::GetOpen())
    {
        pOpen->ShowWindow(SW_SHOWNORMAL);
        pOpen->SetFocus();
        return;
    }
    // The simulation right is checked only when a new dialog is about to be made.
    if (!g_login.CheckRight(NUsr::RIGHT_SIM))
        return;
    CWnd* pMain = AfxGetMainWnd();
    // The simulated states are watched: monitoring on when it is off.
    if (!TvxApp()->g_bWchnOn && pMain)
        pMain->SendMessage(WM_COMMAND, ID_WCHN, 0);
    g_logUserInfo.Write("Simulation gestartet...");
    (new CSimDlg(pMain))->Create(pMain);
}

void CTvxView::OnSettings()
{
    if (NApp::CTvxCommands* p = Commands())
        p->OnSettings();
}

void CTvxView::OnProjectInfo()
{
    if (NApp::CTvxCommands* p = Commands())
        p->OnProjectInfo();
}

void CTvxView::OnFactoryReset()
{
    if (NApp::CTvxCommands* p = Commands())
        p->OnFactoryReset();
}

void CTvxView::OnWrtnGrp()
{
    if (NApp::CTvxCommands* p = Commands())
        p->OnWrtnGrp();
}

void CTvxView::OnWrtnTmpl()
{
    if (NApp::CTvxCommands* p = Commands())
        p->OnWrtnTmpl();
}

void CTvxView::OnWrtnLogs()
{
    if (NApp::CTvxCommands* p = Commands())
        p->OnWrtnLogs();
}

void CTvxView::OnWrtn()
{
    if (NApp::CTvxCommands* p = Commands())
        p->OnWrtn();
}

void CTvxView::OnIpChange()
{
    // Repaints only when the IP change reports true.
    if (NApp::CTvxCommands* p = Commands(); p && p->OnIpChange())
        Invalidate();
}

void CTvxView::OnNothing()
{
}

void CTvxView::OnUpdateCmd(CCmdUI* pCmdUI)
{
    NApp::CTvxCommands* p = Commands();
    // Disabled when no application runs.
    pCmdUI->Enable(p && p->IsEnabled(pCmdUI->m_nID, true));
}
