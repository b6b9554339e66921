// The status page of the main view: the panel with the project and the firmware, the data
// synchronisation box, the plant-state line and the buttons under them.
#include "app/core/login.h"
#include "app/ui/tvxapp.h"
#include "app/ui/tvxview.h"
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/paintdc.h"

#include <QFontMetrics>
#include <QWidget>

#include <cstring>
#include <utility>

namespace
{
const COLORREF kOrange = RGB(254, 105, 0);
const COLORREF kPanel = RGB(235, 235, 235);
const COLORREF kGreen = RGB(0, 180, 0);
const COLORREF kRed = RGB(255, 50, 50);
const COLORREF kBlack = RGB(0, 0, 0);

// "Courier New" whose character cell is the height in pixels.
void MakeFont(CFont& font, int nHeight, LONG nWeight)
{
    LOGFONT lf;
    lf.lfHeight = nHeight;
    lf.lfWeight = nWeight;
    lf.lfCharSet = ANSI_CHARSET;
    // A fixed-pitch face is asked for along with the name, so characters of equal count take equal
    // width on the page.
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    std::strncpy(lf.lfFaceName, "Courier New", LF_FACESIZE - 1);
    font.CreateFontIndirect(&lf);
}

void Text(CDC& dc, const CString& text, CRect rc, COLORREF color = kBlack)
{
    dc.SetTextColor(color);
    // The page's rectangles are a little lower than the fonts: room for the descenders.
    rc.bottom += 6;
    dc.DrawText(text, &rc, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
}
} // namespace

void CPlantStateLine::Set(int nState)
{
    // An unchanged state returns here, so setting the same value again causes no repaint; only the
    // line's own rectangle is invalidated, and only once m_pWnd is set.
    if (nState == m_nState)
        return;
    m_nState = nState;
    if (m_pWnd)
        m_pWnd->InvalidateRect(&m_rc);
}

void CPlantStateLine::GetText(CString& strText, COLORREF& color) const
{
    // The default is a line of 34 spaces in black, kept whenever none of the cases below picks a
    // text.
    strText = CString(std::string(34, ' ').c_str());
    color = RGB(0, 0, 0);
    // The not-read state returns before the bus is looked at, so neither a ring-bus fault nor a
    // bus build can replace its text.
    if (m_nState == STATE_NOT_READ)
    {
        strText = "Anlagenzustand wird nicht abgefragt !";
        color = RGB(205, 80, 80);
        return;
    }
    const CProt_DP::CBusState bus = g_pProt ? g_pProt->GetBusState() : CProt_DP::CBusState{};
    // Only with every module reached does m_nState choose a text: 1 gives the green line, -1 the
    // red one, any other value keeps the blanks; the links-off note is appended to whichever text
    // stands.
    if (bus.m_nModules == bus.m_nReached)
    {
        if (m_nState == 1)
        {
            strText = "Anlage in Ordnung";
            color = RGB(0, 128, 0);
        }
        else if (m_nState == -1)
        {
            strText = "Anlage nicht im Sollzustand !";
            color = RGB(205, 0, 0);
        }
        if (bus.m_bLinksOff)
            strText += " (Verknüpfungen abgeschaltet !)";
    }
    // k counts the modules outside both segments. Example: n = 10, a = 3, b = 5 gives k = 2 and
    // the text "Module 4 und 5", from a + 1 = 4 and n - b = 5.
    const int n = bus.m_nModules;
    const int a = bus.m_nSegA;
    const int b = bus.m_nSegB;
    const int k = n - a - b;
    // These checks run only with more than two modules; with k = 0 and both segments non-empty,
    // the orange text replaces the state text set above.
    if (n > 2)
    {
        if (k == 1)
            strText.Format("Ringbusstörung, Modul an Busnummer %d ausser Betrieb !!!", a + 1);
        else if (k == 2)
            strText.Format("Ringbusstörung, Module %d und %d ausser Betrieb !!!", a + 1, n - b);
        else if (k != 0)
            strText.Format("Ringbusstörung, Module %d bis %d ausser Betrieb !!!", a + 1, n - b);
        if (k != 0)
            color = RGB(205, 0, 0);
        else if (a != 0 && b != 0)
        {
            strText = "Anlage in Betrieb mit Ringbusstörung !";
            color = RGB(254, 105, 0);
        }
    }
    // A bus-build value from 1 to 7 overrides every text chosen above, except the not-read case
    // that already returned.
    if (g_pZntrMngr && g_pZntrMngr->GetBusBuild() >= 1 && g_pZntrMngr->GetBusBuild() <= 7)
    {
        strText = "Ringbus wird aufgebaut...";
        color = RGB(254, 105, 0);
    }
}

void CPlantStateLine::Draw(CDC* pDC, const CRect& rcSyncText) const
{
    // With m_bShow off, GetText is not called and only the 34 blanks are drawn.
    CString text = CString(std::string(34, ' ').c_str());
    COLORREF color = RGB(0, 0, 0);
    if (m_bShow)
        GetText(text, color);
    CFont font;
    MakeFont(font, 25, FW_EXTRABOLD);
    CFont* old = pDC->SelectObject(&font);
    CRect rc = m_rc;
    // When the line would run into the synchronisation box, it is cut to end 10 px left of the
    // box's text area.
    if (!rcSyncText.IsRectEmpty() && rc.right > rcSyncText.left)
        rc.right = rcSyncText.left - 10;
    Text(*pDC, text, rc, color);
    pDC->SelectObject(old);
}

CString CTvxView::GetFirmwareLine() const
{
    // The connection check comes first: without the manager or with a firmware version below 1, a
    // pending report is not shown; otherwise the report wins while m_nReportSecs is non-zero.
    if (!g_pZntrMngr || g_pZntrMngr->GetFwVersion() < 1)
        return "keine Verbindung zur Zentrale...";
    if (m_nReportSecs != 0)
        return m_strReport;
    return CString(g_pZntrMngr->GetFwBacnet() ? "QMT/S-BACnet Firmware V" : "QMT/S Firmware V") +
           g_pZntrMngr->GetFwVersionText();
}

void CTvxView::OnPaint()
{
    // Later parts draw over earlier ones: the orange ground, the panel, the sync box only when
    // m_nSyncBox is set, and the plant line only with the state-view option.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, kOrange);
    PaintPanel(dc, client);
    if (m_nSyncBox)
        PaintSyncBox(dc);
    if (GetLivePropCard().m_opt.m_bStateView)
    {
        m_plantLine.SetShow(m_bStateMode);
        m_plantLine.Draw(&dc, m_rcSyncText);
    }
    // The buttons are laid out again on each paint, so their labels, enabling and visibility
    // follow the current login and manager state.
    LayoutButtons();
}

void CTvxView::PreparePageFonts()
{
    // These pairs match what Draw, PaintPanel and PaintSyncBox pass to MakeFont; a size changed
    // there but not here is loaded on the first paint instead.
    for (const auto& [nHeight, nWeight] : {std::pair<int, LONG>{25, FW_EXTRABOLD}, {20, FW_NORMAL}, {16, FW_NORMAL}})
    {
        CFont font;
        MakeFont(font, nHeight, nWeight);
        static_cast<void>(QFontMetrics(font.GetQFont()).height()); // loads the font
    }
}

void CTvxView::PaintPanel(CDC& dc, const CRect& client)
{
    // The panel starts at the fixed x = 275, is 170 px high and inset 5 px at top and right; it is
    // kept in m_rcPanel for later use.
    m_rcPanel = CRect(275, client.top + 5, client.right - 5, client.top + 175);
    dc.FillSolidRect(m_rcPanel, kPanel);
    // Dark top and left edges with light right and bottom edges give the panel a sunken frame.
    dc.FillSolidRect(m_rcPanel.left, m_rcPanel.top, m_rcPanel.Width(), 1, RGB(50, 50, 50));
    dc.FillSolidRect(m_rcPanel.left, m_rcPanel.top, 1, m_rcPanel.Height(), RGB(50, 50, 50));
    dc.FillSolidRect(m_rcPanel.right - 1, m_rcPanel.top, 1, m_rcPanel.Height(), RGB(180, 180, 180));
    dc.FillSolidRect(m_rcPanel.left, m_rcPanel.bottom - 1, m_rcPanel.Width(), 1, RGB(180, 180, 180));
    dc.SetBkColor(kPanel);
    dc.SetBkMode(TRANSPARENT);

    // The synchronisation box beside the status line (collapsed when there is no room).
    const int right = m_rcPanel.right - 4;
    // Example: panel right 1195 gives right 1191; a gap of 400 puts left at 791. A gap of at least
    // right falls back to 730; fewer than 20 px of width collapses the box to zero, so
    // PaintSyncBox draws nothing.
    int left = m_nStatusGap < right ? right - m_nStatusGap : 730;
    if (right < left + 20)
        left = right;
    m_rcSync = CRect(left, 8, right, 135);
    m_rcSyncText = m_rcSync;
    if (!m_rcSyncText.IsRectEmpty())
    {
        // Only a non-empty box gets the inset, so a collapsed box leaves an empty text area and
        // Draw does not cut the plant line.
        m_rcSyncText.left += 7;
        m_rcSyncText.top += 4;
        m_rcSyncText.right -= 4;
        m_rcSyncText.bottom -= 4;
    }
    m_rcSyncResult = m_rcSyncText;
    // The results take the right quarter: a 400 px text area starts them 100 px from its right
    // edge.
    m_rcSyncResult.left = m_rcSyncText.right - m_rcSyncText.Width() / 4;

    CFont big;
    CFont small;
    MakeFont(big, 20, FW_NORMAL);
    MakeFont(small, 16, FW_NORMAL);
    CFont* old = dc.SelectObject(&small);
    Text(dc, "Projektname:", CRect(m_rcPanel.left + 5, 13, 377, 28));
    dc.SelectObject(&big);
    const CPropCard& prop = GetLivePropCard();
    CString project;
    project.Format("%s  %s", prop.m_strProjName.GetString(), prop.m_strProjLocation.GetString());
    Text(dc, project, CRect(380, 10, m_rcPanel.right - 3, 33));
    // The firmware line ends at x = 1000 at most, even in wide windows.
    Text(dc, GetFirmwareLine(), CRect(380, 50, std::min(1000, static_cast<int>(m_rcPanel.right) - 3), 68));
    dc.SelectObject(old);
}

void CTvxView::PaintSyncBox(CDC& dc)
{
    if (m_rcSync.IsRectEmpty() || !g_pZntrMngr)
        return;
    const CZntrMngr& z = *g_pZntrMngr;
    CPen pen(PS_SOLID, 1, RGB(180, 180, 180));
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush fill(kPanel);
    CBrush* oldBrush = dc.SelectObject(&fill);
    dc.RoundRect(m_rcSync.left, m_rcSync.top, m_rcSync.right, m_rcSync.bottom, 8, 8);
    CFont font;
    MakeFont(font, 16, FW_NORMAL);
    CFont* oldFont = dc.SelectObject(&font);

    int y = m_rcSyncText.top;
    // Each row is 17 px high; a result is drawn in its own colour in the right column only when
    // non-empty.
    const auto line = [&](const CString& text, const CString& result, COLORREF color) {
        Text(dc, text, CRect(m_rcSyncText.left, y, m_rcSyncResult.left, y + 17));
        if (!result.IsEmpty())
            Text(dc, result, CRect(m_rcSyncResult.left, y, m_rcSyncResult.right, y + 17), color);
        y += 17;
    };
    Text(dc, "Abgleich der Stammdaten", CRect(m_rcSyncText.left, y, m_rcSyncText.right, y + 17));
    // The heading takes 20 px, 3 px more than a row.
    y += 20;

    CString result;
    COLORREF color = kBlack;
    // A result is judged only for a previous project name longer than 2 characters; equal names
    // are checked first, then an unknown unit, then an unchanged project.
    if (z.GetPrevUnitProject().GetLength() > 2)
    {
        if (z.GetNamesEqual())
        {
            result = "identisch !";
            color = kGreen;
        }
        else if (z.GetUnitUnknown())
        {
            result = "NEUE ZENTRALE !";
            color = kRed;
        }
        else if (z.GetUnitProject() == z.GetPrevUnitProject())
        {
            result = "Geändert !";
            color = kGreen;
        }
        else
        {
            result = "FALSCH !";
            color = kRed;
        }
    }
    line(CString("Projekt: ") + z.GetPrevUnitProject(), result, color);

    // Steps 0, 10 and 20 have their own texts; any other step counts as started, with the result
    // "gestartet" here but none for the table.
    switch (z.GetSyncIoStep())
    {
    case 0:
        line("letzte E/A Zustände abgleichen...", "", kBlack);
        break;
    case 10:
        line("E/A Zustände wurden übertragen...", "OK", kGreen);
        break;
    case 20:
        line("E/A Zustände wurden NICHT übertragen !!!", "FEHLER !", kRed);
        break;
    default:
        line("Übertragung der E/A Zustände gestartet...", "gestartet", kBlack);
        break;
    }
    switch (z.GetSyncTableStep())
    {
    case 0:
        line("Modultabelle an Zentrale senden...", "", kBlack);
        break;
    case 10:
        line("Modultabelle wurde überprüft...", "OK", kGreen);
        break;
    case 20:
        line("Modultabelle wurde NICHT übertragen !!!", "FEHLER !", kRed);
        break;
    default:
        line("Übertragung der Modultabelle gestartet...", "", kBlack);
        break;
    }
    // One empty row separates the transfer rows from the parameter rows.
    y += 17;
    // Example: a sync state of 53 shows the parameter row without a result; 60 adds "OK" and the
    // final row.
    if (z.GetSyncState() > 50)
        line("Parameter einstellen...", z.GetSyncState() > 55 ? "OK" : "", kGreen);
    if (z.GetSyncState() > 55)
        line("Synchronisation beendet !", "", kBlack);

    // The old objects are selected back before the local font, brush and pen are destroyed.
    dc.SelectObject(oldFont);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

void CTvxView::LayoutButtons()
{
    // The service right is read once and used for both buttons.
    const bool service = g_login.HasRight(NUsr::RIGHT_INBT) != FALSE;
    if (QWidget* w = m_btnParam.GetWidget())
    {
        w->setGeometry(380, 142, 200, 25);
        // In state mode button 107 takes the plant state and is shown only to service users;
        // otherwise it is the parameter button, enabled with BACnet firmware but always hidden.
        if (m_bStateMode)
        {
            m_btnParam.SetWindowText("Anlagenzustand übernehmen");
            m_btnParam.EnableWindow(CanTakePlantState() ? TRUE : FALSE);
            w->setVisible(service);
        }
        else
        {
            m_btnParam.SetWindowText("QMT/S Parameter");
            m_btnParam.EnableWindow(g_pZntrMngr && g_pZntrMngr->GetFwBacnet());
            w->setVisible(false);
        }
    }
    if (QWidget* w = m_btnReserve2.GetWidget())
    {
        w->setGeometry(595, 142, 200, 25);
        // Button 108 is shown only to service users while a reset or build flag is set; the reset
        // flag chooses the restart label.
        const bool asks = g_pZntrMngr && (g_pZntrMngr->GetResetFlag() || g_pZntrMngr->GetBuildFlag());
        if (service && asks)
        {
            m_btnReserve2.SetWindowText(g_pZntrMngr->GetResetFlag() ? "Zentrale neustarten" : "Fehler Quittieren");
            m_btnReserve2.EnableWindow(TRUE);
            w->setVisible(true);
        }
        else
            w->setVisible(false);
    }
}
