// The module state display: painting of the chain and of one module box.
#include "link/ui/mldr_state_ctrl.h"

#include "link/wchn_mngr.h"
#include "link/zntr_mngr.h"
#include "platform/gdi/dc.h"
#include "platform/ui/paintdc.h"
#include "project/mldr_typ.h"

#include <cstring>

namespace
{
constexpr COLORREF c_crBlack = RGB(0, 0, 0);
// Strong and pale pairs: strong for a module on the bus of a connected unit, pale when the unit
// manager is missing or not connected, or the module is not on the bus.
constexpr COLORREF c_crOkStrong = RGB(0, 255, 100);
constexpr COLORREF c_crOkPale = RGB(210, 255, 210);
constexpr COLORREF c_crDevStrong = RGB(255, 120, 120);
constexpr COLORREF c_crDevPale = RGB(255, 210, 210);
// Fill for a module that is neither OK nor online.
constexpr COLORREF c_crUnknown = RGB(238, 233, 191);
constexpr COLORREF c_crGrey = RGB(128, 128, 128);
constexpr COLORREF c_crWarning = RGB(255, 245, 0);
constexpr COLORREF c_crMark = RGB(255, 255, 128);
constexpr COLORREF c_crLamp = RGB(237, 207, 61);
constexpr COLORREF c_crLabelOn = RGB(254, 105, 0);
constexpr COLORREF c_crLabelOnText = RGB(255, 255, 255);
constexpr COLORREF c_crLabelOff = RGB(255, 230, 180);
constexpr COLORREF c_crLabelOffText = RGB(140, 140, 140);
constexpr COLORREF c_crLabelFrame = RGB(50, 50, 50);
// Colour of the wide connector pen where the ring is broken.
constexpr COLORREF c_crBroken = RGB(255, 0, 0);

// The ring-bus state the drawing reads: the engine's live one.
const CProt_DP::CBusState& LiveBusState()
{
    // A default state, used while no protocol engine exists, so that callers always get a
    // reference.
    static const CProt_DP::CBusState s_none;
    return g_pProt ? g_pProt->GetBusState() : s_none;
}

void Line(CDC& dc, int x0, int y0, int x1, int y1)
{
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

void Pixel(CDC& dc, int x, int y, COLORREF cr)
{
    dc.FillSolidRect(x, y, 1, 1, cr);
}

// The inner rectangle of a box: the coloured field.
CRect InnerOf(const CRect& rc)
{
    // The field is inset 7 pixels at the sides, 12 at the top for the bus number and 20 at the
    // bottom for the serial; a box (27,11)-(95,79) gives (34,23)-(88,59).
    return CRect(rc.left + 7, rc.top + 12, rc.right - 7, rc.bottom - 20);
}
} // namespace

void CMldrStateCtrl::MakeTools()
{
    const auto font = [](CFont& f, int nHeight, LONG nWeight) {
        LOGFONT lf;
        lf.lfHeight = nHeight;
        lf.lfWeight = nWeight;
        std::strncpy(lf.lfFaceName, "Arial", LF_FACESIZE - 1);
        f.CreateFontIndirect(&lf);
    };
    // Each font is set up from a height in logical units, a weight and the Arial face.
    font(m_tools.type, 16, FW_BOLD);
    font(m_tools.serial, 16, FW_NORMAL);
    font(m_tools.bus, 12, FW_NORMAL);
    // Weight 800 is the extra bold of the labels.
    font(m_tools.label, 15, 800);
    m_tools.black.CreatePen(PS_SOLID, 1, c_crBlack);
    m_tools.grey.CreatePen(PS_SOLID, 1, c_crGrey);
    m_tools.mark.CreatePen(PS_SOLID, 1, c_crMark);
    m_tools.frame.CreatePen(PS_SOLID, 1, c_crLabelFrame);
    m_tools.warning.CreateSolidBrush(c_crWarning);
    m_tools.lamp.CreateSolidBrush(c_crLamp);
    m_tools.labelOn.CreateSolidBrush(c_crLabelOn);
    m_tools.labelOff.CreateSolidBrush(c_crLabelOff);
}

BOOL CMldrStateCtrl::CMldr::HitTest(CPoint pt) const
{
    // The whole box counts, bus number and serial included; an empty rectangle never matches.
    return m_rc.PtInRect(pt);
}

void CMldrStateCtrl::CMldr::Draw(CDC* pDC)
{
    CDC& dc = *pDC;
    // The saved state is restored on both return paths, so the pens, fonts and colours chosen here
    // do not carry over to the next box or connector.
    const int nSaved = dc.SaveDC();
    const CRect rc = m_rc;
    const CRect in = InnerOf(rc);
    // OnPaint sets m_pTools before each call.
    CTools& t = *m_pTools;
    dc.SelectObject(&t.black);
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
    dc.SetTextColor(c_crBlack);

    CWchnStateRec* pState = m_pState;
    // Without a record the box shows its own bus position.
    const int nBus = pState ? pState->m_nBus : m_nBus;
    CString sText;
    sText.Format("%d", nBus);
    CRect rcText(rc.left + 7, rc.top, rc.right, rc.bottom);
    dc.SelectObject(&t.bus);
    dc.DrawText(sText, &rcText, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);

    const int y = (in.top + in.bottom) / 2;
    // The connection points lie 2 pixels outside the box at the field's mid-height, the same
    // points OnPaint sets before the call.
    m_ptLeft = CPoint(rc.left - 2, y);
    m_ptRight = CPoint(rc.right + 2, y);

    if (!pState)
    {
        // A bus position without a module: an empty place on the chain.
        dc.SelectObject(&t.grey);
        // An empty place gets a grey frame and stubs only: no fill, type or serial.
        const POINT frame[] = {{in.left - 1, in.top - 1},
                               {in.right, in.top - 1},
                               {in.right, in.bottom},
                               {in.left - 1, in.bottom},
                               {in.left - 1, in.top - 1}};
        dc.Polyline(frame, 5);
        Line(dc, m_ptLeft.x, y, in.left - 1, y);
        // The right stub runs to rc.right + 3, one pixel past the connection point.
        Line(dc, in.right + 1, y, rc.right + 3, y);
        dc.RestoreDC(nSaved);
        return;
    }

    const CZntrMngr::CMldrSlot* pSlot = CWchnMngr::SlotOf(nBus);
    const CProt_DP::CBusState& bus = LiveBusState();
    const bool bOnline = pState->m_bOnline != 0;
    // An online module counts as not on the bus when it has no slot, its slot is not present, or
    // its position lies past the module count the ring reports; a count of 0 does not limit. With
    // 20 modules, position 23 is not on the bus.
    const bool bNotOnBus = bOnline && (!pSlot || !pSlot->m_bPresent || (bus.m_nModules != 0 && nBus > bus.m_nModules));
    // Pale when there is no unit manager, the unit is not connected, or the module is not on the
    // bus.
    const bool bPale = !g_pZntrMngr || !g_pZntrMngr->GetConnected() || bNotOnBus;

    // OK comes before online; a module that is neither stays in the unknown colour.
    COLORREF crFill = c_crUnknown;
    if (pState->IsOk())
        crFill = bPale ? c_crOkPale : c_crOkStrong;
    else if (bOnline)
        crFill = bPale ? c_crDevPale : c_crDevStrong;
    dc.FillSolidRect(in, crFill);

    // A supply failure or a module not on the bus gets the warning triangle; only the latter is
    // also crossed out.
    bool bWarning = pSlot && pSlot->m_bSupplyFail;
    if (bNotOnBus)
    {
        Line(dc, in.left, in.top, in.right, in.bottom);
        Line(dc, in.left, in.bottom - 1, in.right, in.top - 1);
        bWarning = true;
    }
    if (bWarning)
    {
        dc.SelectObject(&t.warning);
        const POINT tri[] = {
            {in.right - 3, in.bottom - 4}, {in.right - 21, in.bottom - 4}, {in.right - 12, in.bottom - 19}};
        dc.Polygon(tri, 3);
        // The triangle holds a dot and a stroke above it.
        Pixel(dc, in.right - 12, in.bottom - 7, RGB(7, 0, 0));
        Line(dc, in.right - 12, in.bottom - 9, in.right - 12, in.bottom - 15);
        dc.SelectStockObject(NULL_BRUSH);
    }

    // The damper's open contact and the display's lamp, only for a module on the bus.
    const bool bSymbols = bOnline && !bNotOnBus;
    const int nTyp = NMldr::CTyp::CodeFromName(pState->m_sTyp);
    const DWORD nOut = pState->m_nOutputs;
    // The open contact appears for Tirl and Rusk types when output bit 0x2 is clear, and for Tirlo
    // unless both low bits are set; Tirlo with outputs 0x1 shows it.
    const bool bContact = bSymbols && (((nTyp == NMldr::eTypTirl || nTyp == NMldr::eTypRusk) && !(nOut & 0x2)) ||
                                       (nTyp == NMldr::eTypTirlo && (nOut & 0x3) != 0x3));
    // The lamp appears for the Dispq type when input bit 16 is set.
    const bool bLamp = bSymbols && nTyp == NMldr::eTypDispq && (pState->m_nInputs & (DWORD{1} << 16));

    // The type text is centred in the field; it moves left as far as it must to keep clear of
    // the open contact at the right.
    rcText = CRect(in.left, in.top - 2, in.right, in.bottom);
    dc.SelectObject(&t.type);
    UINT nAlign = DT_CENTER;
    if (bContact)
    {
        const int w = dc.GetTextExtent(pState->m_sTyp).cx;
        const int x = in.left + (in.Width() - w) / 2;
        // Field width 54 with text width 40: centred, the text would end at left + 47, past right
        // - 10 = left + 44, so it starts at left + 4, aligned left.
        if (x + w > in.right - 10)
        {
            rcText.left = std::max<LONG>(in.left + 1, in.right - 10 - w);
            nAlign = DT_LEFT;
        }
    }
    // The text background takes the field colour, so the opaque text leaves no button-face patch
    // in the field.
    dc.SetBkColor(crFill);
    dc.SetTextColor(bNotOnBus ? c_crGrey : c_crBlack);
    dc.DrawText(pState->m_sTyp, &rcText, nAlign | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    if (bContact)
    {
        // h is the field height less 12; the contact stroke rises from the bottom right toward
        // that height.
        const int h = in.bottom - in.top - 12;
        const POINT contact[] = {
            {in.right - 5, in.bottom - 4}, {in.right - 5, in.bottom - 7}, {in.right - 9, in.bottom - h + 4}};
        dc.Polyline(contact, 3);
        Line(dc, in.right - 5, in.bottom - h, in.right - 5, in.bottom - h + 4);
    }
    if (bLamp)
    {
        dc.SelectObject(&t.lamp);
        dc.Rectangle(in.right - 9, in.bottom - 8, in.right - 2, in.bottom - 2);
        dc.SelectStockObject(NULL_BRUSH);
        const int x = in.right - 6;
        const int t = in.bottom - 8;
        Line(dc, x, t + 2, x, t + 5);
        Pixel(dc, x - 1, t + 3, c_crGrey);
        Pixel(dc, x + 1, t + 3, c_crGrey);
        const POINT bulb[] = {{x - 2, t},     {x - 2, t - 1}, {x - 1, t - 3},
                              {x + 1, t - 3}, {x + 2, t - 1}, {x + 2, t + 1}};
        dc.Polyline(bulb, 6);
    }

    // The frame is drawn after the symbols, over the field's edge, with the black pen still
    // selected.
    const POINT frame[] = {{in.left - 1, in.top - 1},
                           {in.right, in.top - 1},
                           {in.right, in.bottom},
                           {in.left - 1, in.bottom},
                           {in.left - 1, in.top - 1}};
    dc.Polyline(frame, 5);
    dc.SelectObject(&t.grey);
    // The grey shadow lies one pixel outside the frame at the bottom and the right.
    const POINT shadow[] = {{in.left, in.bottom + 1}, {in.right + 1, in.bottom + 1}, {in.right + 1, in.top - 1}};
    dc.Polyline(shadow, 3);

    // The update mark sits in the field's bottom-right corner.
    if (m_nUpdates != 0)
    {
        dc.SelectObject(&t.mark);
        const POINT mark[] = {{in.right - 1, in.bottom - 5},
                              {in.right - 1, in.bottom - 1},
                              {in.right - 5, in.bottom - 1},
                              {in.right - 1, in.bottom - 5}};
        dc.Polyline(mark, 4);
        Line(dc, in.right - 1, in.bottom - 4, in.right - 4, in.bottom - 1);
        Pixel(dc, in.right - 2, in.bottom - 2, c_crMark);
        dc.SelectObject(&t.black);
    }

    // The stubs are always black, whatever pen the mark left selected.
    dc.SelectObject(&t.black);
    Line(dc, m_ptLeft.x, y, in.left, y);
    Line(dc, in.right, y, rc.right + 3, y);

    // The serial goes under the field, prefixed with "D", on the button-face background.
    rcText = CRect(rc.left + 1, in.bottom + 2, rc.right, rc.bottom);
    dc.SelectObject(&t.serial);
    dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
    dc.SetTextColor(c_crBlack);
    dc.DrawText(CString("D") + pState->m_sSerial, &rcText, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    dc.RestoreDC(nSaved);
}

void CMldrStateCtrl::DrawLabel(CDC& dc, const char* pszText, const CRect& rc, bool bActive)
{
    // Active ports get the strong fill with white text, inactive ones the pale fill with grey
    // text; the pen is the one the caller selected.
    dc.SelectObject(bActive ? &m_tools.labelOn : &m_tools.labelOff);
    dc.Rectangle(rc);
    dc.SelectObject(&m_tools.label);
    // Transparent text keeps the label's fill; the caller's SaveDC undoes the mode.
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(bActive ? c_crLabelOnText : c_crLabelOffText);
    CRect rcText = rc;
    dc.DrawText(pszText, -1, &rcText, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void CMldrStateCtrl::OnPaint()
{
    CPaintDC dc(this);
    // Only the invalid part is cleared; boxes outside it keep their pixels.
    dc.FillSolidRect(dc.m_ps.rcPaint, GetSysColor(COLOR_BTNFACE));
    // Boxes are made on the first paint when OnUpdate has not yet set a count.
    if (m_boxes.empty() && g_pWchnMngr)
        SetBoxCount(g_pWchnMngr->GetMaxBus() & 0xFFFF);

    const int nSaved = dc.SaveDC();
    // While the bus is being built (values 1 to 7), broken connectors are drawn thin and black
    // like all others; otherwise they are 5 pixels wide and red.
    const bool bBuilding = g_pZntrMngr && g_pZntrMngr->GetBusBuild() >= 1 && g_pZntrMngr->GetBusBuild() <= 7;
    CPen penConnector(PS_SOLID, bBuilding ? 1 : 5, bBuilding ? c_crBlack : c_crBroken);

    CRect client;
    GetClientRect(&client);
    const CRect paint = dc.m_ps.rcPaint;
    const int nCount = GetMldrCount();
    const int nCols = ColumnsOf(client.Width());
    const int nPos = GetScrollPos(SB_VERT);
    // All rectangles are emptied first, so boxes scrolled out of view can no longer be hit and
    // GetBox reports them as not drawn.
    for (CMldr& box : m_boxes)
        box.m_rc.SetRectEmpty();

    const CProt_DP::CBusState& bus = LiveBusState();
    bool bDrawn = false;
    CPoint ptOut;
    // Rows above the client area are not walked.
    for (int i = std::max(0, nPos / CELL_HEIGHT) * nCols; i < nCount; ++i)
    {
        // The connector into box i is broken when both segment counts are set and i is m_nSegA or
        // m_nModules - m_nSegB; 20 modules with 7 and 5 mark the connectors into indexes 7 and 15.
        const bool bBroken =
            bus.m_nSegA != 0 && bus.m_nSegB != 0 && (i == bus.m_nSegA || i == bus.m_nModules - bus.m_nSegB);
        dc.SelectObject(bBroken ? &penConnector : &m_tools.black);
        const int nRow = i / nCols;
        const int nCol = i % nCols;
        // Row top, an 11-pixel margin less the scroll position; row 2 at nPos 200 lies at 180 -
        // 200 + 11 = -9.
        const int y = nRow * CELL_HEIGHT - nPos + 11;
        // At the first row below the client the walk stops; the last exit point is drawn down to
        // the bottom edge, so the chain visibly goes on.
        if (y >= client.bottom)
        {
            if (bDrawn)
                Line(dc, ptOut.x, ptOut.y, ptOut.x, client.bottom);
            break;
        }
        // A box wholly above the client is skipped, e.g. at y = -80, and does not start the chain.
        if (y + BOX_SIZE < client.top)
            continue;

        const bool bEven = nRow % 2 == 0;
        // Serpentine rows: even rows run left to right from x = 27, odd ones right to left, so the
        // first box of an odd row sits under the last of the even row above; with 4 columns both
        // lie at x = 285.
        const int x =
            bEven ? client.left + 27 + nCol * CELL_WIDTH : client.left + nCols * CELL_WIDTH - 59 - nCol * CELL_WIDTH;
        CMldr& box = m_boxes[static_cast<std::size_t>(i)];
        box.m_rc = CRect(x, y, x + BOX_SIZE, y + BOX_SIZE);
        box.m_pTools = &m_tools;
        // The points are set here, not only in Draw, so boxes outside the invalid area still give
        // connector ends.
        const int ym = (InnerOf(box.m_rc).top + InnerOf(box.m_rc).bottom) / 2;
        box.m_ptLeft = CPoint(x - 2, ym);
        box.m_ptRight = CPoint(x + BOX_SIZE + 2, ym);
        CRect rcHit;
        // Widened by 3 pixels on the left and 4 on the right to cover the stubs; boxes outside the
        // invalid area are not redrawn.
        if (rcHit.IntersectRect(CRect(box.m_rc.left - 3, box.m_rc.top, box.m_rc.right + 4, box.m_rc.bottom), paint))
        {
            // The box draws a copy of its module's record, taken now.
            CWchnStateRec rec;
            // Draw reads a local copy taken now, through m_pState, which is cleared again before
            // the local goes away.
            const CWchnStateRec* pRec = g_pWchnMngr ? g_pWchnMngr->GetStateRec(i + 1) : nullptr;
            if (pRec)
                rec = *pRec;
            box.m_pState = pRec ? &rec : nullptr;
            box.Draw(&dc);
            box.m_pState = nullptr;
        }

        // Even rows enter at the left and leave at the right, odd rows the other way round.
        const CPoint ptIn = bEven ? box.m_ptLeft : box.m_ptRight;
        const CPoint ptBoxOut = bEven ? box.m_ptRight : box.m_ptLeft;
        // The first drawn box that is not the bus start gets a line from the top edge, since the
        // chain comes from rows scrolled above.
        if (bDrawn)
            Line(dc, ptOut.x, ptOut.y, ptIn.x, ptIn.y);
        else if (i > 0)
            Line(dc, ptIn.x, client.top, ptIn.x, ptIn.y);
        ptOut = ptBoxOut;
        bDrawn = true;

        // "A" sits before the first box at its entry, "B" after the last box at its exit, on the
        // left when the last row is odd.
        if (i == 0 || i == nCount - 1)
        {
            // Saved separately, so the frame pen and the label's font and text mode do not carry
            // over to the next connector.
            const int nLabel = dc.SaveDC();
            dc.SelectObject(&m_tools.frame);
            if (i == 0)
            {
                DrawLabel(dc, "A", CRect(ptIn.x - 22, ptIn.y - 11, ptIn.x, ptIn.y + 11), bus.m_bPortA != 0);
                Line(dc, ptIn.x + 7, ptIn.y - 4, ptIn.x - 2, ptIn.y - 4);
                Line(dc, ptIn.x + 7, ptIn.y + 4, ptIn.x - 2, ptIn.y + 4);
            }
            if (i == nCount - 1)
            {
                const CPoint o = ptBoxOut;
                const CRect rcB =
                    bEven ? CRect(o.x, o.y - 11, o.x + 22, o.y + 11) : CRect(o.x - 22, o.y - 11, o.x, o.y + 11);
                DrawLabel(dc, "B", rcB, bus.m_bPortB != 0);
                // d mirrors the stubs to the side where the chain leaves the box.
                const int d = bEven ? 1 : -1;
                Line(dc, o.x - 7 * d, o.y - 4, o.x + 2 * d, o.y - 4);
                Line(dc, o.x - 7 * d, o.y + 4, o.x + 2 * d, o.y + 4);
            }
            dc.RestoreDC(nLabel);
        }
    }
    dc.RestoreDC(nSaved);
}
