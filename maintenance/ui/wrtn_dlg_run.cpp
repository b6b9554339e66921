// The run dialog's run: the state query before a run may start, the engine stepped once a
// second, its notifications shown in the damper grid, "S&tart", "Sto&p" and closing during a
// run, and the messages to the scheduler.
#include "framework/excp.h"
#include "framework/values.h"
#include "link/wrtn_hooks.h"
#include "maintenance/maint_services.h"
#include "maintenance/ui/count_down_dlg.h"
#include "maintenance/ui/wrtn_dlg.h"
#include "maintenance/wrtn_mngr.h"
#include "maintenance/wrtn_time.h"
#include "platform/db/daoexception.h"
#include "platform/ui/input.h"
#include "platform/ui/winapp.h"
#include "project/prop_hooks.h"

#include <exception>

namespace
{

constexpr UINT_PTR TIMER_RUN = 1;
constexpr UINT_PTR TIMER_QUERY = 2;
// Closing during a run: the run's end is stepped this often (it waits a few seconds at most for
// the unit to confirm what it puts back).
constexpr UINT CLOSE_TICK_MS = 100;

// The timers and the steps of the state query; one run dialog exists at a time.
UINT_PTR l_nQueryTimer = 0;
UINT_PTR l_nRunTimer = 0;
int l_nQueryStep = 0;
int l_nQuerySettle = 0;

// The user logged in now, who starts the run (also one the scheduler starts); the run's column
// holds 10 characters, as many as a login name has.
NLib::CStr StartingUser()
{
    const IPropHooks* pHooks = GetPropHooks();
    return NLib::CStr(pHooks ? pHooks->GetUserName().Left(10) : CString());
}

} // namespace

bool CWrtnDlg::IsRunning() const
{
    return g_pWrtnMngr && g_pWrtnMngr->GetRunState() != eWrtnIdle;
}

void CWrtnDlg::SetStatusText(const CString& strText)
{
    m_strStatus = strText;
    SetDlgItemText(IDC_STATUS, strText);
}

void CWrtnDlg::StartQuery()
{
    // Every run asks for the plant's states anew.
    l_nQueryStep = 0;
    l_nQuerySettle = 0;
    l_nRunTimer = 0;
    l_nQueryTimer = SetTimer(TIMER_QUERY, 500);
    if (GetZntrWrtn().GetPlantReadCount() != 0)
        QueryDone();
}

void CWrtnDlg::QueryDone()
{
    if (m_bQueryDone)
        return;
    m_bQueryDone = true;
    NMaint::CMaintMsg msg;
    msg.nType = NMaint::eMaintMsgQueryDone;
    msg.hWnd = GetSafeHwnd();
    NMaint::SendToMaintThread(msg);
}

void CWrtnDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_QUERY)
        OnQueryTick();
    else if (nIDEvent == TIMER_RUN)
        OnRunTick();
    else
        CPrevDialog::OnTimer(nIDEvent);
}

void CWrtnDlg::OnQueryTick()
{
    if (l_nQuerySettle > 0)
        --l_nQuerySettle;
    switch (l_nQueryStep)
    {
    case 0:
        SetStatusText("Zustandsabfrage läuft...");
        l_nQueryStep = 5;
        Enable(IDC_WRTN_START, FALSE);
        break;
    case 5:
        if (GetZntrWrtn().GetPlantReadCount() == 0)
            break;
        QueryDone();
        SetStatusText("Zustandsabfrage fertig !");
        Enable(IDC_WRTN_START,
               !IsRunning() && (m_card.m_nStatus == eWrtnStatusNew || m_card.m_nStatus == eWrtnStatusAborted) ? TRUE
                                                                                                              : FALSE);
        l_nQueryStep = 10;
        l_nQuerySettle = 6;
        break;
    case 10:
        // The run's own status again; what the user typed meanwhile stays.
        if (l_nQuerySettle == 0)
        {
            SetStatusText(m_card.GetStatusText());
            l_nQueryStep = 20;
        }
        break;
    case 20:
        break;
    default:
        l_nQueryStep = 0;
        break;
    }
}

void CWrtnDlg::OnRunTick()
{
    // A box shown by a notification must not let the next tick step the engine inside it.
    if (m_bInTick || !g_pWrtnMngr)
        return;
    m_bInTick = true;
    int nState = eWrtnIdle;
    CString strError;
    try
    {
        nState = g_pWrtnMngr->Step();
    }
    catch (const CDaoException& e)
    {
        strError = e.GetDescription();
    }
    catch (const NLib::CExcp& e)
    {
        strError = static_cast<const char*>(e.GetText());
    }
    catch (const std::exception& e)
    {
        strError = e.what();
    }
    m_bInTick = false;
    if (!strError.IsEmpty())
    {
        KillTimer(TIMER_RUN);
        l_nRunTimer = 0;
        MessageBox("Die Wartung wurde wegen eines Fehlers beendet:\n" + strError, "Wartung", MB_OK | MB_ICONERROR);
        nState = g_pWrtnMngr ? g_pWrtnMngr->GetRunState() : eWrtnIdle;
        if (nState != eWrtnIdle)
        {
            // The engine ends the run on its next ticks.
            l_nRunTimer = SetTimer(TIMER_RUN, 1000);
            return;
        }
    }
    if (nState == eWrtnIdle)
        RunIdle();
    else
        ShowLink();
    ShowTold();
}

void CWrtnDlg::ShowTold()
{
    if (m_bTelling)
        return;
    m_bTelling = true;
    const std::shared_ptr<bool> alive = AliveToken();
    while (!m_told.empty())
    {
        const CString strText = m_told.front();
        m_told.erase(m_told.begin());
        MessageBox(strText, nullptr, MB_OK);
        if (!*alive)
            return;
    }
    m_bTelling = false;
}

void CWrtnDlg::ShowRunTimes(int nIndex, const CWrtnCard::CPos& from)
{
    CWrtnCard::CPos& pos = m_card.m_arrPos[static_cast<std::size_t>(nIndex)];
    pos.m_tsRuntime1 = from.m_tsRuntime1;
    pos.m_tsRuntime2 = from.m_tsRuntime2;
    const int nRow = IsPrintOpen() ? -1 : RowOfPos(static_cast<std::size_t>(nIndex));
    if (nRow < 1)
        return;
    m_grid.SetCellTextById(nRow, COL_RT1, NWrtnTime::FormatClock(pos.m_tsRuntime1));
    m_grid.SetCellTextById(nRow, COL_RT2, NWrtnTime::FormatClock(pos.m_tsRuntime2));
    m_grid.RedrawCellById(nRow, COL_RT1);
    m_grid.RedrawCellById(nRow, COL_RT2);
}

void CWrtnDlg::ShowLink()
{
    const bool bDown = g_pWrtnMngr && IsRunning() && g_pWrtnMngr->IsLinkDown();
    if (bDown == m_bLinkShown)
        return;
    m_bLinkShown = bDown;
    SetStatusText(bDown ? CString("Zentrale antwortet nicht !") : m_card.GetStatusText());
}

void CWrtnDlg::RunIdle()
{
    KillTimer(TIMER_RUN);
    l_nRunTimer = 0;
    // A run that ended with failures starts again for the dampers that failed; "S&tart" on a
    // run in order only goes grey.
    Enable(IDC_WRTN_START, TRUE);
    Enable(IDC_WRTN_CLOSE, TRUE);
    Enable(IDC_WRTN_STOP, FALSE);
    // The end of the run has shown its own status.
    m_bLinkShown = false;
    NMaint::CMaintMsg msg;
    msg.nType = NMaint::eMaintMsgRunIdle;
    msg.nId = m_card.m_nCid;
    msg.hWnd = GetSafeHwnd();
    // A run that could not reach the unit, or left dampers untested when the link was lost, is
    // tried again by the scheduler when the link is up, while it is due.
    msg.nParam = m_bUnitUnreached || (g_pWrtnMngr && g_pWrtnMngr->MetADeadLink()) ? NMaint::MAINT_RUN_UNREACHED : 1;
    NMaint::SendToMaintThread(msg);
    // The window was asked to close while the run ended.
    if (m_bClosing)
    {
        m_bClosing = false;
        PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDC_WRTN_CLOSE), BN_CLICKED), 0);
    }
}

void CWrtnDlg::OnStart()
{
    if (m_nMode == eWrtnDlgProtocol || IsRunning())
        return;
    Enable(IDC_SAVE, FALSE);
    if (m_card.m_nStatus == eWrtnStatusOk || m_card.m_nStatus == eWrtnStatusFaulty)
    {
        Enable(IDC_WRTN_START, FALSE);
        return;
    }
    // No damper is tested while the simulation holds the unit (simulated points, simulation
    // mode, external access, the unit's links off).
    if (CWrtnMngr::SimulationHoldsUnit())
    {
        Enable(IDC_SAVE, m_bModified);
        MessageBox("Die Wartung kann nicht gestartet werden, solange die Simulation in der Zentrale Ein- oder "
                   "Ausgänge, den Simulationsbetrieb, den externen Zugriff oder die Verknüpfungen gesetzt hat.\n"
                   "Bitte die Simulation zuerst beenden.",
                   "Wartung", MB_OK | MB_ICONWARNING);
        return;
    }
    CWaitCursor wait;
    if (!GetGuiData())
    {
        Enable(IDC_SAVE, m_bModified);
        return;
    }
    m_card.m_strUserCode = StartingUser();
    m_bUnitUnreached = false;
    if (!g_pWrtnMngr->Start(m_card))
    {
        MessageBox("Wartung konnte nicht gestartet werden.", nullptr, MB_OK);
        return;
    }
    Enable(IDC_WRTN_START, FALSE);
    Enable(IDC_WRTN_CLOSE, FALSE);
    Enable(IDC_WRTN_STOP, TRUE);
    if (l_nRunTimer == 0)
        l_nRunTimer = SetTimer(TIMER_RUN, 1000);
}

void CWrtnDlg::OnStop()
{
    StopRun(true);
}

void CWrtnDlg::StopRun(bool bWait)
{
    if (!IsRunning())
        return;
    {
        CWaitCursor wait;
        // A run that ends already is not aborted again.
        const int nState = g_pWrtnMngr->GetRunState();
        if (nState == eWrtnStart || nState == eWrtnRun)
            g_pWrtnMngr->RequestAbort();
    }
    Enable(IDC_WRTN_STOP, FALSE);
    Enable(IDC_WRTN_START, TRUE);
    Enable(IDC_WRTN_CLOSE, TRUE);
    m_grid.SetSortOnHeadingClick(TRUE);
    // The dampers return to their initial state; the timer ends the run meanwhile.
    if (bWait)
    {
        CCountDownDlg countdown(this);
        countdown.DoModal();
    }
    if (g_pWrtnMngr)
        g_pWrtnMngr->ClearMarkings();
}

bool CWrtnDlg::AbortRunForClose()
{
    if (!IsRunning())
        return true;
    // The run ends already; the window closes with it.
    if (m_bClosing)
        return false;
    // The system asks the program to end: the run stops as "Sto&p" stops it, without asking and
    // without the wait for the dampers, which the end of the program cannot give.
    const CWinApp* pApp = AfxGetApp();
    const bool bEnding = pApp && pApp->IsEndRequested();
    if (!bEnding && MessageBox("Die Wartung läuft noch.\r\n\nSoll sie abgebrochen werden ?", "Wartung",
                               MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    StopRun(!bEnding);
    if (!IsRunning())
        return true;
    // The abort and the end of the run on the timer, quickly, with the unit's answers let in:
    // what the run puts back is judged by the unit's confirmations, a few seconds at most. With
    // the link down no confirmation can come: what is not put back is reported at once, and put
    // back once the link returns, the window closed or not.
    m_bClosing = true;
    if (g_pWrtnMngr)
        g_pWrtnMngr->Close();
    KillTimer(TIMER_RUN);
    l_nRunTimer = SetTimer(TIMER_RUN, CLOSE_TICK_MS);
    return false;
}

void CWrtnDlg::OnExit()
{
    if (!AbortRunForClose())
        return;
    KillTimer(TIMER_RUN);
    l_nRunTimer = 0;
    if (!AskSave())
        return;
    KillTimer(TIMER_QUERY);
    l_nQueryTimer = 0;
    EndDialog(IDOK);
}

void CWrtnDlg::OnDestroy()
{
    KillTimer(TIMER_RUN);
    KillTimer(TIMER_QUERY);
    l_nRunTimer = 0;
    l_nQueryTimer = 0;
    CPrevDialog::OnDestroy();
    GetZntrWrtn().Owed().SendAgain(CWrtnOwed::eExternal);
}

BOOL CWrtnDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (wParam == WM_MNGR_NOTIFY)
    {
        if (const auto* pRec = reinterpret_cast<const NMr::CNotifyRec*>(lParam); pRec && pRec->nKind == NMr::eKindWrtn)
        {
            OnRunNotify(*pRec);
            return TRUE;
        }
    }
    switch (LOWORD(wParam))
    {
    case ID_FILE_PRINT:
        OnPrintFromPreview();
        return TRUE;
    case IDC_WRTN_START:
        OnStart();
        return TRUE;
    case IDC_WRTN_STOP:
        OnStop();
        return TRUE;
    default:
        return CPrevDialog::OnCommand(wParam, lParam);
    }
}

void CWrtnDlg::OnRunNotify(const NMr::CNotifyRec& rec)
{
    switch (rec.nValue)
    {
    case eWrtnNtfCard:
        if ((rec.nCode == eWrtnNtfDone || rec.nCode == eWrtnNtfPrepared) && rec.pData)
        {
            const CWrtnCard& ran = *static_cast<const CWrtnCard*>(rec.pData);
            m_card.TakeWhole(ran);
            m_card.m_strName = m_sName;
            // The engine has stored the run as it starts it.
            if (rec.nCode == eWrtnNtfPrepared)
            {
                m_bModified = FALSE;
                Enable(IDC_SAVE, FALSE);
            }
            SetGuiData();
            // A run that could not put the plant back says so in its status.
            if (rec.nCode == eWrtnNtfDone && g_pWrtnMngr && !g_pWrtnMngr->GetNotPutBack().IsEmpty())
                SetStatusText("Anlage nicht zurückgestellt!");
            // Results the project file refused stay here, to be printed and stored again.
            if (rec.nCode == eWrtnNtfDone && g_pWrtnMngr && g_pWrtnMngr->IsResultUnsaved())
            {
                m_bResultUnsaved = true;
                m_bModified = TRUE;
                Enable(IDC_SAVE, TRUE);
            }
            Invalidate();
        }
        break;
    case eWrtnNtfText:
        if ((rec.nCode == eWrtnNtfLoginError || rec.nCode == eWrtnNtfRunError) && rec.pData)
        {
            if (rec.nCode == eWrtnNtfLoginError)
                m_bUnitUnreached = true;
            // The box names the run: a run the scheduler started shows it without the user. It
            // opens after the tick, never inside the engine's step.
            CString strRun;
            strRun.Format("\n\nWartungslauf \"%s\"", m_sName.GetString());
            m_told.push_back(*static_cast<const CString*>(rec.pData) + strRun);
            if (!m_bInTick)
                ShowTold();
        }
        break;
    case eWrtnNtfEntry:
        OnPosNotify(rec.nCode, rec.pData);
        break;
    default:
        break;
    }
}

void CWrtnDlg::OnPosNotify(int nCode, const void* pData)
{
    const auto* pEntry = static_cast<const CWrtnMngr::CActive*>(pData);
    if (!pEntry || !pEntry->pPos || pEntry->nIndex < 0 ||
        static_cast<std::size_t>(pEntry->nIndex) >= m_card.m_arrPos.size())
        return;
    const CWrtnCard::CPos& from = *pEntry->pPos;
    CWrtnCard::CPos& pos = m_card.m_arrPos[static_cast<std::size_t>(pEntry->nIndex)];
    int nGuiId = 0;
    CString strCell;
    switch (nCode)
    {
    case eWrtnNtfPos:
        pos.m_nState = from.m_nState;
        nGuiId = COL_STATUS;
        strCell = CWrtnCard::CPos::GetStateText(from.m_nState, pEntry->nDelayLeft);
        break;
    case eWrtnNtfOutputSet:
        pos.m_nAnfangswert = from.m_nAnfangswert;
        nGuiId = COL_ANFANG;
        strCell = NLib::COnOffStr(from.m_nAnfangswert);
        break;
    case eWrtnNtfLz1Started:
        pos.m_nRt1StInVect = from.m_nRt1StInVect;
        pos.m_tRt1Start = from.m_tRt1Start;
        nGuiId = COL_RT1;
        strCell = "Start";
        break;
    case eWrtnNtfLz1Wait:
        pos.m_tsRuntime1 = from.m_tsRuntime1;
        nGuiId = COL_RT1;
        strCell = NWrtnTime::FormatClock(from.m_tsRuntime1);
        break;
    case eWrtnNtfLz1First:
        pos.m_nRt1FcInVect = from.m_nRt1FcInVect;
        pos.m_nRt1FirstBit = from.m_nRt1FirstBit;
        pos.m_tRt1Fc = from.m_tRt1Fc;
        break;
    case eWrtnNtfLz1Second:
        pos.m_nRt1ScInVect = from.m_nRt1ScInVect;
        pos.m_nRt1SecondBit = from.m_nRt1SecondBit;
        pos.m_tRt1Sc = from.m_tRt1Sc;
        pos.m_tsRuntime1 = from.m_tsRuntime1;
        nGuiId = COL_RT1;
        strCell = NWrtnTime::FormatClock(from.m_tsRuntime1);
        break;
    case eWrtnNtfLz2Started:
        pos.m_nRt2StInVect = from.m_nRt2StInVect;
        pos.m_tRt2Start = from.m_tRt2Start;
        nGuiId = COL_RT2;
        strCell = "Start";
        break;
    case eWrtnNtfLz2Wait:
        pos.m_tsRuntime2 = from.m_tsRuntime2;
        nGuiId = COL_RT2;
        strCell = NWrtnTime::FormatClock(from.m_tsRuntime2);
        break;
    case eWrtnNtfLz2First:
        pos.m_nRt2FcInVect = from.m_nRt2FcInVect;
        pos.m_nRt2FirstBit = from.m_nRt2FirstBit;
        pos.m_tRt2Fc = from.m_tRt2Fc;
        break;
    case eWrtnNtfLz2Second:
        pos.m_nRt2ScInVect = from.m_nRt2ScInVect;
        pos.m_nRt2SecondBit = from.m_nRt2SecondBit;
        pos.m_tRt2Sc = from.m_tRt2Sc;
        break;
    case eWrtnNtfDone:
        pos.m_nState = from.m_nState;
        pos.m_nPrevState = from.m_nPrevState;
        pos.m_nStatus = from.m_nStatus;
        nGuiId = COL_STATUS;
        strCell = CWrtnCard::GetStatusText(from.m_nStatus);
        // A time the outage cut short is not the damper's: it is not shown as one.
        if (from.m_nStatus == eWrtnStatusLinkLost)
            ShowRunTimes(pEntry->nIndex, from);
        break;
    default:
        return;
    }
    // While the protocol prints, the grid holds the chosen rows only; it is rebuilt afterwards.
    if (IsPrintOpen())
        return;
    // The position's row, also after the rows were sorted by a heading.
    const int nRow = RowOfPos(static_cast<std::size_t>(pEntry->nIndex));
    if (nRow < 1)
        return;
    if (nGuiId != 0)
    {
        m_grid.SetCellTextById(nRow, nGuiId, strCell);
        m_grid.RedrawCellById(nRow, nGuiId);
    }
    // Through its whole test the status column shows the phase the damper is in.
    if (nGuiId != COL_STATUS && nCode != eWrtnNtfDone)
    {
        pos.m_nState = from.m_nState;
        const CString strPhase = CWrtnCard::CPos::GetStateText(from.m_nState, pEntry->nDelayLeft);
        if (strPhase != CWrtnCard::CPos::GetStateText(ePosUnknown, 0) &&
            m_grid.GetCellTextById(nRow, COL_STATUS) != strPhase)
        {
            m_grid.SetCellTextById(nRow, COL_STATUS, strPhase);
            m_grid.RedrawCellById(nRow, COL_STATUS);
        }
    }
    // Most state texts are wider than the column's first width: it grows to hold them whole, and
    // the columns share the window again (those wider than their texts give room back), so that
    // the last column does not slide out of view.
    int nCol = 0;
    if (m_grid.GetColumns().FindById(COL_STATUS, nCol))
    {
        const int nWidth = m_grid.GetColumnWidth(nCol);
        m_grid.FitColumnToText(nCol);
        if (m_grid.GetColumnWidth(nCol) < nWidth)
            m_grid.SetColumnWidth(nCol, nWidth);
        else if (m_grid.GetColumnWidth(nCol) > nWidth)
            m_grid.StretchColumnsToWindow();
    }
}
