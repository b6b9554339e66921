// CGrid: the grid's own printout: every row, scaled to the page width, with the window's
// caption and the program's name on top, the heading rows on every page and a page footer.
#include "controls/grid.h"

#include "platform/base/ctime.h"
#include "platform/base/msgbox.h"
#include "platform/print/printjob.h"

namespace
{
constexpr const char* kMeasureText = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";

// The print job's steps, handed to the grid.
class CGridPrintClient : public IPrintClient
{
  public:
    explicit CGridPrintClient(CGrid& grid) : m_grid(grid)
    {
    }
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        pInfo->m_dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION;
        return IPrintClient::OnPreparePrinting(pInfo);
    }
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override
    {
        m_grid.BeginPrintJob(pDC, pInfo);
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        m_grid.PrintPage(pDC, pInfo);
    }
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override
    {
        m_grid.EndPrintJob(pDC, pInfo);
    }

  private:
    CGrid& m_grid;
};

// Grid lines around the cells of rows [first, last] drawn from the top of the drawing area:
// horizontal ones over the first row and under each row, vertical ones left of the first column
// and right of each column, as the grid-line mode says.
void PrintLines(CDC* pDC, int nMode, const std::vector<int>& heights, const std::vector<int>& widths)
{
    int bottom = 0, right = 0;
    for (const int h : heights)
        bottom += h;
    for (const int w : widths)
        right += w;
    if (nMode == 1 || nMode == 3)
    {
        int y = 0;
        pDC->MoveTo(0, y);
        pDC->LineTo(right, y);
        for (const int h : heights)
        {
            y += h;
            pDC->MoveTo(0, y - 1);
            pDC->LineTo(right, y - 1);
        }
    }
    if (nMode == 2 || nMode == 3)
    {
        int x = 0;
        pDC->MoveTo(x, 0);
        pDC->LineTo(x, bottom);
        for (const int w : widths)
        {
            x += w;
            pDC->MoveTo(x - 1, 0);
            pDC->LineTo(x - 1, bottom);
        }
    }
}
} // namespace

// Returns FALSE without opening a print job when only heading rows exist; otherwise it returns the
// result of the print job, which calls back into BeginPrintJob, PrintPage and EndPrintJob through
// CGridPrintClient.
BOOL CGrid::Print()
{
    // Without a data row there is no page to print: said so, nothing asked, nothing printed.
    if (m_nRows <= m_nFixedRows)
    {
        NPlat::MessageBox(GetSafeHwnd(), "Keine Daten vorhanden.", nullptr, MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }
    CGridPrintClient client(*this);
    return NPlat::RunPrintJob(client, NPlat::GetAppName().GetString(), GetSafeHwnd());
}

// The font is made once and kept in m_pPrintFont; BeginPrintJob replaces it with the job's font,
// and EndPrintJob drops it, so the next call here builds one again from m_logFont.
CFont* CGrid::PrintFont()
{
    // Without a print job's font the grid's own serves.
    if (!m_pPrintFont)
    {
        m_pPrintFont = std::make_unique<CFont>();
        m_pPrintFont->CreateFontIndirect(&m_logFont);
    }
    return m_pPrintFont.get();
}

// The caller owns bold and must keep it alive while it is selected; the returned font is the one
// to select back afterwards.
CFont* CGrid::SelectBoldPrintFont(CDC* pDC, CFont& bold)
{
    LOGFONT lf = PrintFont()->LogFont();
    lf.lfWeight = FW_BOLD;
    bold.CreateFontIndirect(&lf);
    pDC->SetBkMode(TRANSPARENT);
    return pDC->SelectObject(&bold);
}

// Packs the data rows onto pages, filling each page until the next row would pass
// m_nPageRowsHeight. With a page height of 100 and rows of 40, 40 and 40 from row 1 on, the starts
// are {1, 3}. A row taller than a page still gets a page of its own because a new page begins only
// when running > 0. The result is empty when there are no data rows.
std::vector<int> CGrid::PageStarts() const
{
    std::vector<int> starts;
    int running = 0;
    for (int r = m_nFixedRows; r < m_nRows; ++r)
    {
        const int height = m_rowHeights[static_cast<std::size_t>(r)];
        if (starts.empty() || (running > 0 && running + height > m_nPageRowsHeight))
        {
            starts.push_back(r);
            running = 0;
        }
        running += height;
    }
    return starts;
}

// Sets the page count and the measures that PageStarts and PrintPage use, so it has to run before
// the first page.
void CGrid::BeginPrintJob(CDC* pDC, CPrintInfo* pInfo)
{
    if (!pDC || !pInfo)
        return;
    if (m_nRows <= m_nFixedRows)
    {
        pInfo->SetMaxPage(0);
        return;
    }
    LOGFONT lf;
    lf.lfHeight = -9;
    lf.lfWeight = FW_NORMAL;
    NPlat::SetFaceName(lf, "Times New Roman");
    m_pPrintFont = std::make_unique<CFont>();
    m_pPrintFont->CreateFontIndirect(&lf);
    CFont* old = pDC->SelectObject(m_pPrintFont.get());

    // The average character width comes from the first 52 characters of kMeasureText, and the line
    // height from their extent; both are kept at 1 or more so the margins never collapse to zero.
    const CSize extent = pDC->GetTextExtent(kMeasureText, 52);
    m_nPrintCharW = std::max<int>(1, extent.cx / 52);
    m_nPrintCharH = std::max<int>(1, extent.cy);
    m_nPageWidth = std::max(1, pDC->GetDeviceCaps(HORZRES));
    m_nPageHeight = std::max(1, pDC->GetDeviceCaps(VERTRES));
    // The logical page is as wide as all the columns plus four character widths of margin on each
    // side. Its height keeps the printer's aspect ratio: with columns 1000 wide, w = 10 and a 4800
    // x 6600 device page, the width is 1080 and the height is 1080 * 6600 / 4800 = 1485.
    m_nLogPageWidth = GetAllColumnsWidth() + 8 * m_nPrintCharW;
    m_nLogPageHeight = MulDiv(m_nLogPageWidth, m_nPageHeight, m_nPageWidth);
    // The space left for data rows is the page minus the heading rows and six lines for the title,
    // the gap under it and the footer.
    m_nPageRowsHeight = m_nLogPageHeight - GetFixedRowsHeight() - 6 * m_nPrintCharH;

    pInfo->SetMaxPage(static_cast<UINT>(PageStarts().size()));
    pInfo->m_nCurPage = 1;
    pDC->SelectObject(old);
}

// Draws one page in logical units that the anisotropic mapping stretches over the whole device
// page, so the grid is scaled to the page width; each block is drawn from y = 0 after the window
// origin has been moved down past the blocks above it.
void CGrid::PrintPage(CDC* pDC, CPrintInfo* pInfo)
{
    if (!pDC || !pInfo || m_nLogPageWidth <= 0)
        return;
    const int w = m_nPrintCharW, h = m_nPrintCharH;
    CFont* oldFont = pDC->SelectObject(PrintFont());
    const int oldMode = pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowExt(m_nLogPageWidth, m_nLogPageHeight);
    pDC->SetViewportExt(m_nPageWidth, m_nPageHeight);
    // A window origin of -4w puts logical x = 0 four character widths in from the edge; the title
    // and footer rects are 8w narrower than the page, which leaves the same margin on the right.
    pDC->SetWindowOrg(-4 * w, 0);

    // The title, then one line of space
    pInfo->m_rectDraw.SetRect(0, 0, m_nLogPageWidth - 8 * w, 2 * h);
    PrintPageTitle(pDC, pInfo);
    // The first offset moves the origin below the two-line title; the second adds the blank line
    // under it.
    pDC->OffsetWindowOrg(0, -2 * h);
    pDC->OffsetWindowOrg(0, -h);

    pInfo->m_rectDraw.bottom = GetFixedRowsHeight();
    PrintHeadingRows(pDC, pInfo);
    pDC->OffsetWindowOrg(0, -GetFixedRowsHeight());

    const std::vector<int> starts = PageStarts();
    // m_nCurPage counts from 1 while starts counts from 0; a page past the last start prints only
    // its title, headings and footer.
    const std::size_t page = pInfo->m_nCurPage > 0 ? pInfo->m_nCurPage - 1 : 0;
    if (page < starts.size())
    {
        const int first = starts[page];
        const int end = page + 1 < starts.size() ? starts[page + 1] : m_nRows;
        std::vector<int> heights, widths(m_colWidths.begin(), m_colWidths.begin() + m_nCols);
        int y = 0;
        for (int r = first; r < end; ++r)
        {
            const int height = m_rowHeights[static_cast<std::size_t>(r)];
            int x = 0;
            for (int c = 0; c < m_nCols; ++c)
            {
                const int width = m_colWidths[static_cast<std::size_t>(c)];
                // Each cell's rect stops one pixel short of the next cell; PrintLines draws the
                // grid lines on those last pixels.
                PaintDataCell(pDC, r, c, CRect(x, y, x + width - 1, y + height - 1), false);
                x += width;
            }
            heights.push_back(height);
            y += height;
        }
        CPen pen(PS_SOLID, 0, m_crGridLine);
        CPen* oldPen = pDC->SelectObject(&pen);
        PrintLines(pDC, m_nGridLines, heights, widths);
        pDC->SelectObject(oldPen);
    }

    pInfo->m_rectDraw.SetRect(0, 0, m_nLogPageWidth - 8 * w, 2 * h);
    // A window origin of 2h - m_nLogPageHeight makes logical y = 0 fall two lines above the bottom
    // of the page, so the footer fills the page's last two lines.
    pDC->SetWindowOrg(-4 * w, 2 * h - m_nLogPageHeight);
    PrintPageNumber(pDC, pInfo);
    pDC->SetWindowOrg(0, 0);
    pDC->SetMapMode(oldMode);
    pDC->SelectObject(oldFont);
}

// Drops the job's font, so later screen work through PrintFont gets a font made from m_logFont
// again.
void CGrid::EndPrintJob(CDC*, CPrintInfo*)
{
    m_pPrintFont.reset();
}

// Draws the fixed rows from y = 0 with their grid lines; PrintPage calls it on each page, so the
// headings are repeated on each page.
void CGrid::PrintHeadingRows(CDC* pDC, CPrintInfo*)
{
    if (!pDC)
        return;
    CFont* oldFont = pDC->SelectObject(PrintFont());
    std::vector<int> heights(m_rowHeights.begin(), m_rowHeights.begin() + m_nFixedRows);
    std::vector<int> widths(m_colWidths.begin(), m_colWidths.begin() + m_nCols);
    int y = 0;
    for (int r = 0; r < m_nFixedRows; ++r)
    {
        int x = 0;
        for (int c = 0; c < m_nCols; ++c)
        {
            PaintHeadingCell(
                pDC, r, c,
                CRect(x, y, x + widths[static_cast<std::size_t>(c)] - 1, y + heights[static_cast<std::size_t>(r)] - 1),
                false);
            x += widths[static_cast<std::size_t>(c)];
        }
        y += heights[static_cast<std::size_t>(r)];
    }
    CPen pen(PS_SOLID, 0, m_crGridLine);
    CPen* oldPen = pDC->SelectObject(&pen);
    PrintLines(pDC, m_nGridLines, heights, widths);
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldFont);
}

void CGrid::PrintPageTitle(CDC* pDC, CPrintInfo* pInfo)
{
    if (!pDC || !pInfo)
        return;
    CFont bold;
    CFont* oldFont = SelectBoldPrintFont(pDC, bold);
    pDC->SetTextColor(0);
    CRect rect = pInfo->m_rectDraw;
    // The program's name and the caption share the same rect: the name is right-aligned and the
    // caption centred, each drawn into its own copy because DrawText may change the rect.
    pDC->DrawText(NPlat::GetAppName(), &rect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    // The caption of the nearest window around the grid that has one.
    CString caption;
    for (CWnd* parent = GetParent(); parent && caption.IsEmpty(); parent = parent->GetParent())
        caption = parent->GetWindowText();
    rect = pInfo->m_rectDraw;
    pDC->DrawText(caption, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    // The title is underlined along the bottom of its rect with a black pen; the old pen is
    // selected back before the font.
    CGdiObject* oldPen = pDC->SelectStockObject(BLACK_PEN);
    pDC->MoveTo(pInfo->m_rectDraw.left, pInfo->m_rectDraw.bottom);
    pDC->LineTo(pInfo->m_rectDraw.right, pInfo->m_rectDraw.bottom);
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldFont);
}

void CGrid::PrintPageNumber(CDC* pDC, CPrintInfo* pInfo)
{
    if (!pDC || !pInfo)
        return;
    CRect rect = pInfo->m_rectDraw;
    // The line over the footer uses whichever pen the DC has selected at this point.
    pDC->MoveTo(rect.left, rect.top);
    pDC->LineTo(rect.right, rect.top);

    CFont bold;
    CFont* oldFont = SelectBoldPrintFont(pDC, bold);
    // The text sits half a line below that line; DT_NOCLIP lets it reach past the rect.
    rect.OffsetRect(0, m_nPrintCharH / 2);

    CString page;
    page.Format("Page %u of %u", pInfo->m_nCurPage, pInfo->GetMaxPage());
    CRect left = rect;
    pDC->DrawText(page, &left, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    CRect right = rect;
    // "%c" writes the current date and time in the locale's usual form.
    pDC->DrawText(CTime::GetCurrentTime().Format("%c"), &right,
                  DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    pDC->SelectObject(oldFont);
}
