// The maintenance protocol of the run dialog: the choice of results, the damper grid filtered
// for them, the cover page with the run's head data and the pages of the damper list. Each page
// is laid out once in a measuring pass when the job begins, so that the page count is exact and
// every damper row is printed once, on as many pages as it takes.
#include "controls/page.h"
#include "controls/printer.h"
#include "framework/dbmanager.h"
#include "framework/values.h"
#include "maintenance/ui/wrtn_dlg.h"
#include "maintenance/ui/wrtn_print_dlg.h"
#include "maintenance/wrtn_db.h"
#include "platform/db/daoexception.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/printinfo.h"
#include "project/io_find.h"
#include "project/prop_card.h"

#include <QFileInfo>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// The results a protocol lists; the last entry has no check box and is always printed.
struct SResultFilter
{
    BOOL bPrint;
    const char* pszLabel;
    int nStatus;
};
SResultFilter l_filter[9] = {
    {TRUE, "In Ordnung", eWrtnStatusOk},
    {TRUE, "Fehlerhaft", eWrtnStatusFaulty},
    {TRUE, "Timeout", eWrtnStatusTimeout},
    {TRUE, "Neu", eWrtnStatusNew},
    {TRUE, "Wartung läuft...", eWrtnStatusRunning},
    {TRUE, "Abgebrochen", eWrtnStatusAborted},
    {TRUE, "Externer Zugriff-Timeout", eWrtnStatusExtTimeout},
    {TRUE, "Prüfungsfehler", eWrtnStatusCheckError},
    {TRUE, "Zustandsabfrage läuft noch...", -1},
};

// The print state of the job: the page is landscape; the head's and the body's rows; the first
// grid row of each damper page (index: page number).
bool l_bLandscape = false;
int l_nYrowDiff = 0;
int l_nBodyTop = 0;
int l_nBodyBottom = 0;
int l_nRowsPerPage = 0;
std::vector<int> l_anPageStartRow;

const UINT c_nLabelFlags = 0x600;

// Text and lines of one page, drawn on a CPage or, without one, only measured on the device
// context exactly as the page would place them.
class CLayout
{
  public:
    CLayout(CDC* pDC, const CRect& rect, CPage* pPage) : W(rect.Width()), H(rect.Height()), m_pDC(pDC), m_pPage(pPage)
    {
        if (m_pPage)
            m_pPage->SetFontName("Arial");
    }

    // Text at (x, y) with flags and size that stay the current style; returns the next row.
    int Sized(int y, int x, UINT nFlags, int nSize, const CString& text)
    {
        m_nFlags = nFlags;
        if (nSize > 0)
            m_nSize = nSize;
        if (m_pPage)
            return m_pPage->PrintSized(y, x, nFlags, nSize, "%s", text.GetString());
        return Measure(y, x, text);
    }
    // Text in the current style.
    int Text(int y, int x, const CString& text)
    {
        if (m_pPage)
            return m_pPage->Print(y, x, "%s", text.GetString());
        return Measure(y, x, text);
    }
    // Text of one table cell between the rules at x and xRight, a little off both, wrapped
    // inside them; with flags and size (0: the current style). The leading blank of the text is
    // the gap to the left rule.
    int Cell(int y, int x, int xRight, CString text, UINT nFlags = 0, int nSize = 0)
    {
        text.TrimLeft();
        const int nGap = std::max(1, W / 250);
        const int nKeep = m_nRight;
        m_nRight = std::max(x + 2 * nGap, xRight - nGap);
        const int nOldEdge = m_pPage ? m_pPage->SetRightEdge(m_nRight) : 0;
        const int nNext = nSize > 0 ? Sized(y, x + nGap, nFlags, nSize, text) : Text(y, x + nGap, text);
        if (m_pPage)
            m_pPage->SetRightEdge(nOldEdge);
        m_nRight = nKeep;
        return nNext;
    }
    void Line(int y1, int x1, int y2, int x2, int nPen)
    {
        if (m_pPage)
            m_pPage->DrawLine(y1, x1, y2, x2, nPen);
    }
    void Spacing(double dFactor)
    {
        m_dSpacing = dFactor;
        if (m_pPage)
            m_pPage->SetLineSpacing(dFactor);
    }
    int Framed(const char* pszLabel, BOOL bTicked, int y, int x, int nSize)
    {
        if (m_pPage)
            return m_pPage->PrintFramedText(pszLabel, bTicked, y, x, nSize, 0, 1, 0, c_nLabelFlags);
        const UINT nFlags = m_nFlags;
        const int nKeep = m_nSize;
        const int nNext = Sized(y, x + 2 * Units(nSize / 72.0, false), c_nLabelFlags, nSize, pszLabel);
        m_nFlags = nFlags;
        m_nSize = nKeep;
        return nNext;
    }

    const int W;
    const int H;

  private:
    int Units(double dInches, bool bVertical) const
    {
        if (dInches <= 0.0 || !m_pDC)
            return 0;
        return static_cast<int>(dInches * m_pDC->GetDeviceCaps(bVertical ? LOGPIXELSY : LOGPIXELSX));
    }
    // Where the page's text would end: its measured rectangle with the line spacing added.
    int Measure(int y, int x, const CString& text)
    {
        if (x > m_nRight || y > H || !m_pDC)
            return y;
        if (!text.IsEmpty())
        {
            LOGFONT lf;
            lf.lfHeight = -MulDiv(m_nSize, m_pDC->GetDeviceCaps(LOGPIXELSY), 72);
            lf.lfWeight = (m_nFlags & PTF_BOLD) ? FW_BOLD : FW_NORMAL;
            lf.lfItalic = (m_nFlags & PTF_ITALIC) ? 1 : 0;
            NPlat::SetFaceName(lf, "Arial");
            CFont font;
            font.CreateFontIndirect(&lf);
            CFont* pOld = m_pDC->SelectObject(&font);
            // As the page's printer lays the text out.
            const UINT nFormat = CPrinter::TextFormat(m_nFlags) | DT_CALCRECT;
            CRect rect(x, y, m_nRight, H);
            m_pDC->DrawText(text, &rect, nFormat);
            m_pDC->SelectObject(pOld);
            m_nLastBottom = rect.bottom;
        }
        int nNext = m_nLastBottom;
        if (m_dSpacing > 1.0)
            nNext += static_cast<int>(Units(m_nSize / 72.0, true) * (m_dSpacing - 1.0));
        return nNext;
    }

    CDC* m_pDC;
    CPage* m_pPage;
    int m_nRight = W; // where text wraps
    UINT m_nFlags = 0x420;
    int m_nSize = 10;
    double m_dSpacing = 1.0;
    int m_nLastBottom = 0;
};

// Head and foot of every page; sets the body's rows.
void PageFrame(CLayout& lay, int nPage, int nPages)
{
    const int T = lay.H / 300;
    const int L = lay.W / 300;
    int y = lay.Sized(T, 0, PTF_BOLD | PTF_CENTER, 7, "Wartung von motorischen Lüftungsklappen");
    const int yRight = lay.Sized(T, L, PTF_RIGHT, 7, "TVX4800 Quarnel    ");
    l_nYrowDiff = std::max(y, yRight);
    const int yRule = yRight + 3;
    lay.Line(yRule, L, yRule, lay.W - 2 * L, 1);
    l_nBodyTop = yRule + 8;

    l_nBodyBottom = lay.H - l_nYrowDiff - T - 8;
    lay.Line(l_nBodyBottom, L, l_nBodyBottom, lay.W - 2 * L, 1);
    y = l_nBodyBottom + 15;
    const NLib::CDateTime now = NLib::CDateTime::Now();
    CString strNow;
    strNow.Format("%02d.%02d.%04d  %02d:%02d   ", now.GetDay(), now.GetMonth(), now.GetYear(), now.GetHour(),
                  now.GetMinute());
    lay.Sized(y, L, PTF_BOLD | PTF_RIGHT, 7, strNow);
    CString strPage;
    strPage.Format("Seite %d / %d", nPage, nPages);
    lay.Sized(y, L, 0, 7, strPage);
}

// The maintenance name of a damper (the use text of the output row its name finds); empty when
// none (PreparePrint has refused a name of several rows).
CString MaintName(const CString& strKlappe)
{
    try
    {
        if (!g_pDbManager || !g_pDbManager->GetDatabase())
            return CString();
        CDaoDatabase* pDb = g_pDbManager->GetDatabase();
        const LONG nId = NMldr::FindIoId(pDb, strKlappe);
        if (nId == 0)
            return CString();
        CDaoRecordset rs(pDb);
        rs.Open(dbOpenSnapshot, "SELECT EANutz FROM MelderEA WHERE MelderEAID = ?", CDaoParams{COleVariant(nId)});
        return rs.IsEOF() ? CString() : rs.GetFieldValue(0).ToText();
    }
    catch (const CDaoException&)
    {
        return CString();
    }
    catch (const NMldr::CIoTwinsExcp&)
    {
        return CString();
    }
}

// Why the protocol is not printed: a damper whose name points at several rows (the printout
// would show another's maintenance name); empty when none does.
CString TwinsRefusal(const CGrid& grid)
{
    if (!g_pDbManager || !g_pDbManager->GetDatabase())
        return CString();
    const NMldr::CIoFinder rows = NMldr::CIoFinder::ReadAll(g_pDbManager->GetDatabase());
    std::vector<const NMldr::CIoRef*> twins;
    for (int r = 1; r < grid.GetRowCount(); ++r)
    {
        const CString strObj = grid.GetCellTextById(r, CWrtnDlg::COL_OBJ);
        if (!rows.Lookup(strObj, &twins) && !twins.empty())
            return "Das Protokoll wird nicht gedruckt: " + NMldr::IoTwinsText(strObj, twins);
    }
    return CString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Commands and the choice of results

void CWrtnDlg::OnPrintProtocol()
{
    m_strTitle = "Tvx-Wartung (Drucken)";
    if (PreparePrint())
        OnFilePrint();
}

void CWrtnDlg::OnPreviewProtocol()
{
    m_strTitle = "Tvx-Wartung (Seitenansicht)";
    if (PreparePrint())
        OnFilePrintPreview();
}

int CWrtnDlg::PreparePrint(bool bAsk)
{
    if (IsPrintOpen())
        return 1;
    if (bAsk)
    {
        CWrtnPrintDlg choice(this);
        for (int i = 0; i < CWrtnPrintDlg::RESULTS; ++i)
            choice.m_bResult[i] = l_filter[i].bPrint;
        if (choice.DoModal() != IDOK)
            return 0;
        for (int i = 0; i < CWrtnPrintDlg::RESULTS; ++i)
            l_filter[i].bPrint = choice.m_bResult[i];
    }

    try
    {
        if (const CString strRefusal = TwinsRefusal(m_grid); !strRefusal.IsEmpty())
        {
            MessageBox(strRefusal, "Warnung", MB_OK | MB_ICONWARNING);
            return 0;
        }
    }
    catch (const CDaoException& e)
    {
        MessageBox("Die Ein-/Ausgänge konnten nicht gelesen werden:\n" + e.GetDescription(), "Fehler",
                   MB_OK | MB_ICONERROR);
        return 0;
    }
    // The choices of the grid go into the run first: the rows come back from it afterwards.
    TakeGridChecks();
    int nNumber = 0;
    for (int r = 1; r < m_grid.GetRowCount();)
    {
        const int nCode = CWrtnCard::GetStatusCode(m_grid.GetCellTextById(r, COL_STATUS));
        BOOL bPrint = TRUE;
        for (const SResultFilter& f : l_filter)
            if (f.nStatus == nCode)
                bPrint = f.bPrint;
        if (!bPrint)
        {
            m_grid.DeleteRow(r);
            continue;
        }
        CString strNumber;
        strNumber.Format("%d", ++nNumber);
        m_grid.SetRowHeadingText(r, strNumber);
        ++r;
    }
    m_grid.FitColumnToText(0);
    const int nOld = m_grid.GetAllColumnsWidth();
    const int widths[3][2] = {{6, 50}, {7, 50}, {8, 120}};
    for (const auto& [nCol, nWidth] : widths)
        if (nCol < m_grid.GetColumnCount())
            m_grid.SetColumnWidth(nCol, nWidth);
    const int nNew = m_grid.GetAllColumnsWidth();
    if (nNew < nOld)
        m_grid.SetColumnWidth(1, m_grid.GetColumnWidth(1) + nOld - nNew);
    m_grid.Invalidate();
    return 1;
}

void CWrtnDlg::OnPrintFromPreview()
{
    m_strTitle = "Tvx-Wartung (Drucken)";
    if (PreparePrint(false))
        OnFilePrint();
}

// ---------------------------------------------------------------------------------------------
// The print job

void CWrtnDlg::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    CPrevDialog::OnBeginPrinting(pDC, pInfo);
    m_grid.BeginPrintJob(pDC, pInfo);
    pInfo->SetMaxPage(pInfo->GetMaxPage() + 1);
    m_grid.OnCalcMaxPages(pDC, pInfo);
}

void CWrtnDlg::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    CPrevDialog::OnEndPrinting(pDC, pInfo);
    m_grid.EndPrintJob(pDC, pInfo);
    // Every row back, from the run (the widened columns stay).
    FillDamperGrid();
}

void CWrtnDlg::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    const int nPage = static_cast<int>(pInfo->m_nCurPage);
    if (nPage == 1)
    {
        PrintCover(pDC, pInfo);
        return;
    }
    PrintPageFrame(pDC, pInfo);
    m_grid.OnPrintListe(pDC, pInfo);
}

void CWrtnDlg::PrintPageFrame(CDC* pDC, CPrintInfo* pInfo)
{
    CPage page(pInfo->m_rectDraw.left, pInfo->m_rectDraw.top, pInfo->m_rectDraw.right, pInfo->m_rectDraw.bottom, pDC,
               MM_TEXT);
    CLayout lay(pDC, pInfo->m_rectDraw, &page);
    PageFrame(lay, static_cast<int>(pInfo->m_nCurPage), static_cast<int>(pInfo->GetMaxPage()));
}

void CWrtnDlg::PrintCover(CDC* pDC, CPrintInfo* pInfo)
{
    const CRect& r = pInfo->m_rectDraw;
    CPage page(r.left, r.top, r.right, r.bottom, pDC, MM_TEXT);
    CLayout lay(pDC, r, &page);
    const int W = lay.W;
    const int H = lay.H;
    l_bLandscape = H < W;
    PageFrame(lay, 1, static_cast<int>(pInfo->GetMaxPage()));

    lay.Spacing(1.2);
    int y = l_bLandscape ? H / 13 : H / 10;
    y = lay.Sized(y, 0, PTF_BOLD | PTF_CENTER, 14, "WARTUNGSLAUF");
    y = lay.Sized(y + 20, 0, PTF_BOLD | PTF_CENTER, 12, "motorischer Lüftungsklappen");
    const int x1 = l_bLandscape ? W / 5 : W / 9;
    const int x2 = W / 5 + x1;
    y += l_bLandscape ? H / 13 : H / 10;

    // The values as the dialog shows them now, stored or not.
    auto text = [this](int nId) { return GetDlgItemText(nId); };
    auto row = [&](const char* pszLabel, const CString& value) {
        lay.Sized(y, x1, 0, 10, pszLabel);
        y = lay.Text(y, x2, value);
    };
    const CPropCard& prop = GetLivePropCard();
    if (!prop.m_strProjName.IsEmpty())
    {
        const CString strPath = g_pDbManager ? g_pDbManager->GetName().ToCString() : CString();
        CString strName = prop.m_strProjName;
        if (strName == "Projektname ?")
            strName =
                QFileInfo(QString::fromUtf8(strPath.GetString())).completeBaseName().toUpper().toUtf8().constData();
        const CString strLocation = prop.m_strProjLocation.IsEmpty() ? strPath : prop.m_strProjLocation;
        CString value;
        value.Format(" :     %s,  %s", strName.GetString(), strLocation.GetString());
        row("Projektname", value);
    }
    y += 15;
    const int yUser = y;
    CString value;
    value.Format(" :     %s", text(IDC_USER).GetString());
    row("Benutzer", value);
    l_nYrowDiff = y - yUser;
    value.Format(" :     %s", text(IDC_STATUS).GetString());
    row("Status", value);
    value.Format(" :     %s", text(IDC_DATUM).GetString());
    row("Datum der Wartung", value);
    y += l_nYrowDiff;
    value.Format(" :     %s min", text(IDC_TIMEOUT).GetString());
    row("Timeout", value);
    for (const auto& [pszLabel, nFirst] :
         {std::pair{"Grenzwerte BSK", int(IDC_BSK_RT1_MIN)}, std::pair{"Grenzwerte ERK", int(IDC_ERK_RT1_MIN)}})
    {
        const int* ids = nFirst == IDC_BSK_RT1_MIN ? &c_nWindowIds[0] : &c_nWindowIds[4];
        value.Format(" :     Laufzeit 1  %s .. %s min    Laufzeit 2  %s .. %s min", text(ids[0]).GetString(),
                     text(ids[1]).GetString(), text(ids[2]).GetString(), text(ids[3]).GetString());
        row(pszLabel, value);
    }
    value.Format(" :     %d  %%", atoi(text(IDC_RT1_END_WAIT).GetString()));
    row("Wartezeit LZ1 ", value);

    y += 2 * l_nYrowDiff;
    y = lay.Sized(y, x1, PTF_ITALIC, 9, "Der Ausdruck enthält nur folgende Ergebnisse");
    y += l_nYrowDiff;
    lay.Spacing(1.4);
    for (const SResultFilter& f : l_filter)
        y = lay.Framed(f.pszLabel, f.bPrint, y, x1, 10);
}

// ---------------------------------------------------------------------------------------------
// The damper list

namespace
{

// The columns of the damper list.
struct SColumns
{
    explicit SColumns(int W)
        : x0(W / 100), xObj(W / 40 + W / 100), xBus(4 * W / 10 + xObj), xOrt(W / 25 + xBus), xSt(W - W / 5),
          xLz2(xSt - W / 15), xLz1(xLz2 - W / 15), xR(W - W / 100)
    {
    }
    int x0, xObj, xBus, xOrt, xSt, xLz2, xLz1, xR;
};

// One page of the damper list from row nFirst on: its headings and the rows up to nEnd, or,
// with nEnd 0, as many as fit. Returns the row after the last one placed.
int ListPage(CWrtnGrid& grid, CLayout& lay, int nFirst, int nEnd)
{
    const int W = lay.W;
    const int H = lay.H;
    const SColumns c(W);
    l_bLandscape = H < W;
    lay.Spacing(1.2);

    auto title = [&grid](int nGuiId) {
        int nCol = 0;
        return grid.GetColumns().FindById(nGuiId, nCol) ? grid.GetCellText(0, nCol) : CString();
    };
    const int yHead = l_nBodyTop + 80;
    int yEnd = lay.Sized(yHead, c.xBus - 20, 0, 10, "Bus-Nr.");
    yEnd = std::max(yEnd, lay.Text(yHead, c.xOrt + 2 * c.x0, title(CWrtnDlg::COL_ORT)));
    yEnd = std::max(yEnd, lay.Text(yHead, c.xLz1, l_bLandscape ? title(CWrtnDlg::COL_RT1) : CString("  LZ 1")));
    yEnd = std::max(yEnd, lay.Text(yHead, c.xLz2, l_bLandscape ? title(CWrtnDlg::COL_RT2) : CString("  LZ 2")));
    yEnd = std::max(yEnd, lay.Text(yHead, c.xSt + c.x0, title(CWrtnDlg::COL_STATUS)));
    yEnd = std::max(yEnd, lay.Text(yHead, c.xObj, "Objektname  /  Wartungsname"));
    const int yRule = yEnd + 8;
    lay.Line(yRule, c.x0, yRule, c.xR, 6);
    const int h = std::max(1, yRule - yHead);
    int y = yRule + 8;
    lay.Line(y, c.x0, y, c.xR, 1);

    l_nRowsPerPage = std::max(1, (l_nBodyBottom - l_nBodyTop) / h - 2);
    const int nLimit = H - 3 * h - 100;
    int r = nFirst;
    auto more = [&](int n) {
        if (nEnd > 0)
            return r < nEnd && r < grid.GetRowCount();
        // Every page takes at least one row, also a page too small for the limits.
        return r < grid.GetRowCount() && (n == 0 || (n < l_nRowsPerPage && y < nLimit));
    };
    for (int n = 0; more(n); ++n, ++r)
    {
        const CString strObj = grid.GetCellTextById(r, CWrtnDlg::COL_OBJ);
        const CString strName = MaintName(strObj);
        const int yTop = y;
        y += 16;
        const bool bTested = NLib::CYesNoStr::IsYesText(grid.GetCellTextById(r, CWrtnDlg::COL_CHECK)) != FALSE;
        const CString strAnfang = grid.GetCellTextById(r, CWrtnDlg::COL_ANFANG);
        const bool bRelay = strAnfang == "Aus";
        // A damper whose output was never read: its initial state is not known.
        const bool bUnknown = strAnfang == NLib::COnOffStr(-1);
        int yLow = y;
        CString s;
        // Each text wraps inside its column.
        if (bTested)
        {
            s.Format(" %3d", r);
            yLow = std::max(yLow, lay.Sized(y, c.x0, 0, 8, s));
            yLow = std::max(yLow, lay.Cell(y, c.xObj, c.xBus, " " + strObj, 0, 10));
        }
        else
            yLow = std::max(yLow, lay.Cell(y, c.xObj, c.xBus, " " + strObj, PTF_ITALIC, 8));
        const int yLine = yLow;
        if (!strName.IsEmpty())
            yLow = std::max(yLow, lay.Cell(yLine, c.xObj, c.xBus, " " + strName));
        yLow = std::max(yLow, lay.Cell(y, c.xBus, c.xOrt, " " + grid.GetCellTextById(r, CWrtnDlg::COL_BUS)));
        yLow = std::max(yLow, lay.Cell(y, c.xOrt, c.xLz1, " " + grid.GetCellTextById(r, CWrtnDlg::COL_ORT)));
        if (bTested)
        {
            yLow = std::max(yLow, lay.Cell(y, c.xLz1, c.xLz2, "  " + grid.GetCellTextById(r, CWrtnDlg::COL_RT1)));
            yLow = std::max(yLow, lay.Cell(y, c.xLz2, c.xSt, "  " + grid.GetCellTextById(r, CWrtnDlg::COL_RT2)));
            const int yStatus = lay.Cell(y, c.xSt, c.xR, " " + grid.GetCellTextById(r, CWrtnDlg::COL_STATUS));
            yLow = std::max(yLow, yStatus);
            if (bRelay)
                yLow = std::max(yLow, lay.Cell(yStatus, c.xSt, c.xR, " Relais anfangs abgefallen !"));
            else if (bUnknown)
                yLow = std::max(yLow, lay.Cell(yStatus, c.xSt, c.xR, " Anfangszustand: " + strAnfang));
        }
        y = yLow + 8;
        lay.Line(y, c.x0, y, c.xR, 1);
        for (int x : {c.x0, c.xObj, c.xBus, c.xOrt, c.xLz1, c.xLz2, c.xSt, c.xR})
            lay.Line(y, x, yTop, x, 1);
        if (!bTested)
        {
            lay.Line(yTop, c.x0, y, c.xObj, 1);
            lay.Line(y, c.x0, yTop, c.xObj, 1);
        }
    }
    return r;
}

} // namespace

int CWrtnGrid::OnCalcMaxPages(CDC* pDC, CPrintInfo* pInfo)
{
    // The pages laid out once without ink: the page count is the one printed.
    CRect rect(0, 0, pDC ? pDC->GetDeviceCaps(HORZRES) : 0, pDC ? pDC->GetDeviceCaps(VERTRES) : 0);
    if (pDC)
        pDC->DPtoLP(&rect);
    CLayout frame(pDC, rect, nullptr);
    PageFrame(frame, 2, 0);
    l_anPageStartRow.assign(3, 1);
    int nPages = 1;
    int r = 1;
    for (;;)
    {
        CLayout list(pDC, rect, nullptr);
        const int nNext = ListPage(*this, list, r, 0);
        ++nPages;
        l_anPageStartRow.resize(static_cast<std::size_t>(nPages) + 2, 0);
        l_anPageStartRow[static_cast<std::size_t>(nPages)] = r;
        l_anPageStartRow[static_cast<std::size_t>(nPages) + 1] = nNext;
        // A page that takes no row ends the list (also a list without rows: one page of headings).
        if (nNext >= GetRowCount())
            break;
        r = nNext;
    }
    pInfo->SetMaxPage(static_cast<UINT>(nPages));
    return GetRowCount() - 1;
}

void CWrtnGrid::OnPrintListe(CDC* pDC, CPrintInfo* pInfo)
{
    const std::size_t nPage = pInfo->m_nCurPage;
    if (nPage + 1 >= l_anPageStartRow.size())
        return;
    CPage page(pInfo->m_rectDraw.left, pInfo->m_rectDraw.top, pInfo->m_rectDraw.right, pInfo->m_rectDraw.bottom, pDC,
               MM_TEXT);
    CLayout lay(pDC, pInfo->m_rectDraw, &page);
    page.SetTextColor(RGB(0, 0, 0));
    ListPage(*this, lay, l_anPageStartRow[nPage], l_anPageStartRow[nPage + 1]);
}
