// The module state display: the window, its boxes, scrolling, keys and mouse, and the service
// functions that take the present state as the nominal state.
#include "link/ui/mldr_state_ctrl.h"

#include "framework/dbmanager.h"
#include "framework/excp.h"
#include "framework/logfile.h"
#include "link/wchn_mngr.h"
#include "platform/base/msgbox.h"
#include "platform/db/daoexception.h"
#include "platform/ui/input.h"
#include "project/mldr_mngr.h"
#include "project/prop_card.h"

// Bus position of the box that carries the update mark, 0 for none; it is static, so each display
// moves the same mark.
int CMldrStateCtrl::s_nLastUpdated = 0;

namespace
{
// The right that allows the service functions: commissioning and links.
constexpr int c_nServiceRight = 2;
} // namespace

CMldrStateCtrl::CMldrStateCtrl()
{
    // The fonts, pens and brushes are made before any window exists, so Draw can use m_tools from
    // the first paint.
    MakeTools();
}

CMldrStateCtrl::~CMldrStateCtrl() = default;

QWidget* CMldrStateCtrl::CreateWidget(QWidget* parent)
{
    QWidget* widget = CWnd::CreateWidget(parent);
    // The painting fills what it paints.
    widget->setAttribute(Qt::WA_OpaquePaintEvent);
    // Click focus lets a click make the control the key target, which OnLButtonUp then takes with
    // SetFocus.
    widget->setFocusPolicy(Qt::ClickFocus);
    return widget;
}

BOOL CMldrStateCtrl::Create(const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwStyle)
{
    // The window must exist before the scroll range is set, since UpdateScrollRange reads the
    // client rectangle.
    if (!CWnd::Create("MldrStateClass", nullptr, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    UpdateScrollRange();
    return TRUE;
}

int CMldrStateCtrl::ColumnsOf(int nClientWidth)
{
    // 12 pixels of margin come off before dividing into 86-pixel cells; width 400 gives (400 - 12)
    // / 86 = 4 columns, and any width under 98 still gives 1, so no caller divides by zero.
    return std::max(1, (nClientWidth - 12) / CELL_WIDTH);
}

void CMldrStateCtrl::UpdateScrollRange()
{
    // Called before the widget exists (from SetBoxCount), it does nothing; Create calls it again
    // once the window is there.
    if (!GetWidget())
        return;
    CRect client;
    GetClientRect(&client);
    const int nCols = ColumnsOf(client.Width());
    // Rows round up: 10 boxes in 4 columns give (10 + 3) / 4 = 3 rows.
    const int nRows = (GetMldrCount() + nCols - 1) / nCols;
    const int nWidth = nCols * CELL_WIDTH;
    const int nHeight = nRows * CELL_HEIGHT;
    // The vertical bar keeps a range even when everything fits, so it stays where it is.
    const int nMaxV = client.Height() < nHeight ? nHeight - 1 : client.Height();
    // ColumnsOf keeps the columns inside any width of 86 or more, so a horizontal range appears
    // only for narrower clients; width 60 gives range 85.
    const int nMaxH = client.Width() < nWidth ? nWidth - 1 : 0;
    // As nMaxV is the client height when everything fits, this is 1 for any client with a height,
    // so the keys scroll even without overflow.
    m_bScrollable = nMaxV != 0 || nMaxH != 0 ? 1 : 0;

    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    si.nMax = nMaxV;
    // The page is the visible size, clamped at 0 so that a negative size does not wrap in the
    // unsigned field.
    si.nPage = static_cast<UINT>(std::max(0, client.Height()));
    SetScrollInfo(SB_VERT, &si, TRUE);
    si.nMax = nMaxH;
    si.nPage = static_cast<UINT>(std::max(0, client.Width()));
    SetScrollInfo(SB_HORZ, &si, TRUE);
}

void CMldrStateCtrl::SetBoxCount(int nCount)
{
    // With the same count the boxes keep their rectangles and marks, and the range is not
    // recomputed.
    if (nCount == GetMldrCount())
        return;
    // Growing keeps the boxes already there with their marks; new boxes start unmarked with empty
    // rectangles. Negative counts become 0.
    m_boxes.resize(static_cast<std::size_t>(std::max(0, nCount)));
    // Every box is renumbered, so m_nBus is always its index plus one.
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        m_boxes[i].m_nBus = static_cast<WORD>(i + 1);
    // A longer or shorter bus needs its scroll range at once, not at the next resize.
    UpdateScrollRange();
}

void CMldrStateCtrl::OnUpdate()
{
    CWaitCursor wait;
    // Without a project there is no bus to draw.
    if (!g_pWchnMngr)
    {
        SetBoxCount(0);
        return;
    }
    // The records are reloaded only when the live property card enables the state view; the box
    // count is taken either way.
    if (GetLivePropCard().m_opt.m_bStateView)
        g_pWchnMngr->OnLoadMldr();
    // Only the low 16 bits of the highest bus position become the number of boxes.
    SetBoxCount(g_pWchnMngr->GetMaxBus() & 0xFFFF);
}

const CMldrStateCtrl::CMldr* CMldrStateCtrl::GetBox(int nBus) const
{
    // Bus positions are 1-based; 0, negatives and positions past the last box give nullptr.
    return nBus >= 1 && nBus <= GetMldrCount() ? &m_boxes[static_cast<std::size_t>(nBus - 1)] : nullptr;
}

void CMldrStateCtrl::UpdateMldr(WORD nBus)
{
    if (nBus == 0)
    {
        // 0 repaints the whole window and leaves the update mark where it is.
        Invalidate(TRUE);
        return;
    }
    if (nBus > GetMldrCount())
        return;
    CMldr& box = m_boxes[nBus - 1u];
    // The count stops at UPDATES_MAX (30000), so a module that updates again and again never
    // overflows it.
    box.m_nUpdates = std::min(box.m_nUpdates + 1, UPDATES_MAX);
    InvalidateRect(&box.m_rc, TRUE);
    // The previously marked position loses its mark unless it is this one; it is checked against
    // this control's count because the static is shared with every display.
    const int p = s_nLastUpdated;
    if (p > 0 && p != nBus && p <= GetMldrCount())
    {
        CMldr& last = m_boxes[static_cast<std::size_t>(p - 1)];
        last.m_nUpdates = 0;
        InvalidateRect(&last.m_rc, TRUE);
    }
    // Stored even when unchanged, so a run of updates to one module keeps the mark on it alone.
    s_nLastUpdated = nBus;
}

int CMldrStateCtrl::BoxAt(CPoint pt) const
{
    // Boxes left out of the last paint have empty rectangles and never match, so only drawn boxes
    // can be hit.
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        if (m_boxes[i].HitTest(pt))
            return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Size, scrolling, keys, mouse

void CMldrStateCtrl::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A new width can change the column count and so the row count; both ranges are recomputed.
    UpdateScrollRange();
}

void CMldrStateCtrl::OnVScroll(UINT nSBCode, UINT, CWnd*)
{
    SCROLLINFO si;
    // SIF_ALL also fetches the page, range and 32-bit track position that the cases below use.
    GetScrollInfo(SB_VERT, &si, SIF_ALL);
    const int nOld = si.nPos;
    int nPos = nOld;
    switch (static_cast<int>(nSBCode))
    {
    case SB_LINEUP:
        nPos -= SCROLL_LINE;
        break;
    case SB_LINEDOWN:
        nPos += SCROLL_LINE;
        break;
    case SB_PAGEUP:
        nPos -= static_cast<int>(si.nPage);
        break;
    case SB_PAGEDOWN:
        nPos += static_cast<int>(si.nPage);
        break;
    case SB_TOP:
        nPos = si.nMin;
        break;
    case SB_BOTTOM:
        nPos = si.nMax;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The 32-bit track position: a long bus is taller than a message's 16 bits.
        nPos = si.nTrackPos;
        break;
    default:
        break;
    }
    // Whether to repaint depends on the position the bar reports afterwards, not on nPos, so a
    // request that leaves the bar where it was, such as line-up at the top, does not repaint.
    SetScrollPos(SB_VERT, nPos, TRUE);
    if (GetScrollPos(SB_VERT) != nOld)
        Invalidate(TRUE);
}

void CMldrStateCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // With nothing to scroll, keys are not handled at all, not even passed to the base class.
    if (!m_bScrollable)
        return;
    int nCode = -1;
    switch (static_cast<int>(nChar))
    {
    case VK_PRIOR:
        nCode = SB_PAGEUP;
        break;
    case VK_NEXT:
        nCode = SB_PAGEDOWN;
        break;
    case VK_END:
        nCode = SB_BOTTOM;
        break;
    case VK_HOME:
        nCode = SB_TOP;
        break;
    case VK_UP:
        nCode = SB_LINEUP;
        break;
    case VK_DOWN:
        nCode = SB_LINEDOWN;
        break;
    default:
        break;
    }
    // Keys become the scroll bar's own codes, so OnVScroll handles keys and bar alike; other keys
    // leave nCode at -1.
    if (nCode >= 0)
        SendMessage(WM_VSCROLL, MAKEWPARAM(static_cast<WORD>(nCode), 0), 0);
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CMldrStateCtrl::OnLButtonDown(UINT, CPoint)
{
    // The capture makes the matching button-up arrive here even when the button is released
    // outside.
    SetCapture();
}

void CMldrStateCtrl::OnLButtonUp(UINT, CPoint)
{
    ReleaseCapture();
    // Focus is taken on release, so later arrow and page keys reach OnKeyDown.
    SetFocus();
}

void CMldrStateCtrl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // Box index i stands for bus position i + 1.
    const int i = BoxAt(point);
    if (i >= 0 && g_pWchnMngr)
        g_pWchnMngr->ShowMldrInfo(i + 1);
    CWnd::OnLButtonDblClk(nFlags, point);
}

// ---------------------------------------------------------------------------------------------
// Service functions: the present state as the nominal state

bool CMldrStateCtrl::ServiceAllowed()
{
    // Both a host and the right are needed; with no host the refusal box is shown as well.
    if (m_pHost && m_pHost->HasUserRight(c_nServiceRight))
        return true;
    MessageBox("Sie haben keine Berechtigung für diese Funktion !", "Meldung", MB_OK | MB_ICONINFORMATION);
    return false;
}

void CMldrStateCtrl::OnRButtonUp(UINT nFlags, CPoint point)
{
    CWnd::OnRButtonUp(nFlags, point);
    // The option and project tests come before ServiceAllowed, so the refusal box appears only
    // where service functions are enabled.
    if (!GetLivePropCard().m_opt.m_bServiceFunc || !g_pWchnMngr || !ServiceAllowed())
        return;
    const int i = BoxAt(point);
    if (i >= 0)
    {
        // A box without a state record (an empty place) ends the click without a question, and the
        // whole-plant question is not asked either.
        const CWchnStateRec* pRec = g_pWchnMngr->GetStateRec(i + 1);
        if (!pRec)
            return;
        // A copy is taken, so the steps after the modal question do not read through the manager's
        // pointer.
        const CWchnStateRec rec = *pRec;
        CString sText;
        sText.Format("Möchten Sie den aktuellen Zustand der Ein- und Ausgänge des\nMelders QMB/%s D%s jetzt als "
                     "Sollzustand übernehmen ?",
                     rec.m_sTyp.GetString(), rec.m_sSerial.GetString());
        if (MessageBox(sText, "Als Sollzustand übernehmen ?", MB_ICONQUESTION | MB_YESNO) != IDYES)
            return;
        TakeSollStateOf(rec);
        UpdateMldr(0);
        return;
    }
    // A click outside every box asks about the whole plant, twice; only two Yes answers store
    // anything.
    if (MessageBox("Möchten Sie den aktuellen Zustand der Ein- und Ausgänge ALLER Melder\njetzt als Sollzustand "
                   "automatisch übernehmen ?",
                   "Sollzustand der kompletten Anlage speichern ?", MB_ICONWARNING | MB_YESNO) != IDYES)
        return;
    if (MessageBox("Sind Sie sicher, daß alle Melderzustände dem gewünschten Sollzustand entsprechen\nund Sie den "
                   "aktuellen Anlagenzustand übernehmen möchten ?",
                   "Sollzustand der kompletten Anlage wirklich speichern ?", MB_ICONERROR | MB_YESNO) != IDYES)
        return;
    // TakeSollState tests the right again itself, since it can also be called from outside.
    TakeSollState();
    // Repaints every box, whether or not TakeSollState stored anything.
    UpdateMldr(0);
}

void CMldrStateCtrl::TakeSollStateOf(const CWchnStateRec& rec)
{
    // Without the module manager nothing is stored and no message appears.
    if (!g_pMldrMngr)
        return;
    NMldr::CMngr& mngr = *g_pMldrMngr;
    // A card opened before is closed first, so OnTakeCardBySnr opens the card of this serial.
    mngr.OnCloseCard();
    NMldr::CCard* pCard = nullptr;
    if (mngr.OnTakeCardBySnr(rec.m_sSerial) && mngr.GetCard(&pCard) && pCard)
    {
        // The work is done on a copy; the stored card changes only through OnModifyCard.
        NMldr::CCard card = *pCard;
        card.SetInputValues(rec.m_nInputs);
        card.SetOutputValues(rec.m_nOutputs);
        // norms[k] pairs with m_arrIo[k] and is taken before TakeValuesAsNorm overwrites the rows.
        std::vector<int> norms;
        for (const NMldr::CCard::CIo& io : card.m_arrIo)
            norms.push_back(io.m_nNorm);
        mngr.TakeValuesAsNorm(card);
        // A row that is deliberately not supervised ("any state") stays so.
        for (std::size_t k = 0; k < card.m_arrIo.size(); ++k)
            if (norms[k] == NMldr::eNormAny)
                card.m_arrIo[k].m_nNorm = NMldr::eNormAny;
        CString sError;
        // Database and library exceptions both become the error text, so a failed store shows a
        // box instead of leaving the handler; a false return gives the fixed text.
        try
        {
            if (!mngr.OnModifyCard(&card))
                sError = "Der Melder wurde nicht geändert.";
        }
        catch (const CDaoException& e)
        {
            sError = e.GetDescription();
        }
        catch (const NLib::CExcp& e)
        {
            sError = e.GetText().ToCString();
        }
        if (!sError.IsEmpty())
            MessageBox(CString("Der Sollzustand des Melders konnte nicht gespeichert werden:\n") + sError, "Fehler",
                       MB_OK | MB_ICONERROR);
    }
    // Closed on every path, also when no card of that serial was found.
    mngr.OnCloseCard();
}

bool CMldrStateCtrl::TakeSollState()
{
    // Tested first, so a missing right returns false before the wait cursor and the log line.
    if (!ServiceAllowed())
        return false;
    CWaitCursor wait;
    g_logUserInfo.Write("Zustandaanzeige: aktuellen Anlagenzustand als Sollzustand übernehmen...");
    // This comes after the log line, so a missing database leaves a log entry while nothing
    // changed.
    if (!g_pDbManager || !g_pDbManager->GetDatabase())
        return false;
    // Inputs and outputs 1 to 32 of every module, markers too: the normal state follows the
    // actual value unless it is 2, the BACnet alarm value is the opposite of the actual value.
    {
        CDbTrans trans(g_pDbManager);
        // NULLs count as 0 and rows with Nr up to 32 are taken. The first statement sets Norm to 1
        // for a non-zero value and to 0 otherwise, only where it differs: Norm 0 with Value 1
        // becomes 1, and Norm 2 is untouched. The second sets BACalarmVal to 0 for a non-zero
        // value and to -1 otherwise, only where both are equally non-zero: Value 1 with
        // BACalarmVal -1 becomes 0.
        if (!g_pDbManager->Execute("UPDATE MelderEA SET Norm = CASE WHEN COALESCE(Value,0) <> 0 THEN 1 ELSE 0 END "
                                   "WHERE COALESCE(Nr,0) <= 32 AND COALESCE(Norm,0) <> 2 "
                                   "AND (COALESCE(Norm,0) <> 0) <> (COALESCE(Value,0) <> 0)",
                                   TRUE) ||
            !g_pDbManager->Execute(
                "UPDATE MelderEA SET BACalarmVal = CASE WHEN COALESCE(Value,0) <> 0 THEN 0 ELSE -1 END "
                "WHERE COALESCE(Nr,0) <= 32 "
                "AND (COALESCE(BACalarmVal,0) <> 0) = (COALESCE(Value,0) <> 0)",
                TRUE))
            return false;
        // Commit is reached only when both statements succeeded.
        trans.Commit();
    }
    // The plant is shown in order only with its nominal states stored.
    if (g_pWchnMngr)
        g_pWchnMngr->TakeActualAsSoll();
    if (m_pHost)
        m_pHost->ResetBACnetAlarms();
    return true;
}
