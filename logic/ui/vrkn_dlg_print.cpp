// The link editor's printout: the print lines of all links in a fixed-pitch font, a header
// with the project and a footer with the page and the date on every page.
#include "framework/excp.h"
#include "logic/ui/vrkn_dlg.h"
#include "logic/vrkn_mngr.h"
#include "platform/base/ctime.h"
#include "platform/db/daoexception.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/printinfo.h"
#include "platform/ui/input.h"

#include <algorithm>
#include <cstring>

namespace
{

const char c_szMeasure[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";
constexpr int c_nMeasureLen = 52;
// Page width in characters beyond the printed width, of which the left margin takes 8.
constexpr int c_nMarginChars = 12;
constexpr int c_nLeftChars = 8;
constexpr int c_nPageUnits = 600;

LOGFONT PrintFont(LONG nWeight)
{
    LOGFONT lf;
    lf.lfHeight = -12;
    lf.lfWeight = nWeight;
    std::strncpy(lf.lfFaceName, "Courier New", LF_FACESIZE - 1);
    return lf;
}

// The number of leading blanks.
int Indent(const CString& str)
{
    int n = 0;
    while (n < str.GetLength() && str[n] == ' ')
        ++n;
    return n;
}

} // namespace

void CVrknDlg::OnPrintCmd()
{
    if (!LeaveCard(false))
        return;
    m_strTitle = "Tvx-Verknüpfungen (Drucken)";
    OnFilePrint();
}

void CVrknDlg::OnPreview()
{
    if (!LeaveCard(false))
        return;
    m_strTitle = "Tvx-Verknüpfungen (Seitenansicht)";
    OnFilePrintPreview();
}

void CVrknDlg::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    CPrevDialog::OnBeginPrinting(pDC, pInfo);
    if (!pDC || !pInfo)
        return;
    CWaitCursor wait;
    m_printLines.RemoveAll();
    try
    {
        CVrknMngr mngr;
        mngr.GetPrintText(m_printLines);
    }
    catch (const NLib::CExcp& e)
    {
        MessageBox(CString(static_cast<const char*>(e.GetText())), "Fehler", MB_OK | MB_ICONERROR);
    }
    catch (const CDaoException& e)
    {
        MessageBox(e.GetDescription(), "Fehler", MB_OK | MB_ICONERROR);
    }
    // A job without lines still gets its font and metrics: its one page has header and footer.
    m_pPrintFont = std::make_unique<CFont>();
    const LOGFONT lf = PrintFont(0);
    m_pPrintFont->CreateFontIndirect(&lf);
    CFont* pOld = pDC->SelectObject(m_pPrintFont.get());
    const CSize extent = pDC->GetTextExtent(c_szMeasure, c_nMeasureLen);
    m_nCharW = std::max(1, static_cast<int>(extent.cx) / c_nMeasureLen);
    m_nLineH = std::max(1, static_cast<int>(extent.cy));
    m_nHorzRes = std::max(1, pDC->GetDeviceCaps(HORZRES));
    m_nVertRes = std::max(1, pDC->GetDeviceCaps(VERTRES));
    m_nPageW = c_nMarginChars * m_nCharW + c_nPageUnits;
    m_nPageH = static_cast<int>((static_cast<long long>(m_nPageW) * m_nVertRes + m_nHorzRes / 2) / m_nHorzRes);
    m_nBodyH = m_nPageH - 7 * m_nLineH;
    // Lines are measured as the pages draw them.
    const int nSaved = pDC->SaveDC();
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowExt(m_nPageW, m_nPageH);
    pDC->SetViewportExt(m_nHorzRes, m_nVertRes);
    WrapPrintLines(pDC, m_nPageW - c_nMarginChars * m_nCharW);
    pDC->RestoreDC(nSaved);
    pDC->SelectObject(pOld);

    // Every page holds as many whole lines as fit into the body; each line is on one page only.
    const int nPerPage = std::max(1, m_nBodyH / m_nLineH);
    const int nPages = std::max(1, (m_printLines.GetSize() + nPerPage - 1) / nPerPage);
    pInfo->SetMinPage(1);
    pInfo->SetMaxPage(static_cast<UINT>(nPages));
    pInfo->m_nCurPage = 1;
}

void CVrknDlg::WrapPrintLines(CDC* pDC, int nWidth)
{
    CStringArray wrapped;
    for (int i = 0; i < m_printLines.GetSize(); ++i)
    {
        CString strLine = m_printLines.GetAt(i);
        const int nIndent = std::min(Indent(strLine), 20);
        const CString strIndent(' ', nIndent + 2);
        bool bFirst = true;
        while (pDC->GetTextExtent(strLine).cx > nWidth)
        {
            // The longest head that fits, ended at a blank where there is one.
            int nFit = strLine.GetLength() - 1;
            while (nFit > 1 && pDC->GetTextExtent(strLine.Left(nFit)).cx > nWidth)
                --nFit;
            int nCut = nFit;
            for (int c = nFit; c > (bFirst ? nIndent : strIndent.GetLength()) + 1; --c)
                if (strLine[c - 1] == ' ')
                {
                    nCut = c;
                    break;
                }
            CString strHead = strLine.Left(nCut);
            strHead.TrimRight(" ");
            wrapped.Add(strHead);
            CString strRest = strLine.Mid(nCut);
            strRest.TrimLeft(" ");
            // A page narrower than the indent: the rest goes on as it is.
            if (strIndent.GetLength() + strRest.GetLength() >= strLine.GetLength())
            {
                strLine = strRest;
                break;
            }
            strLine = strIndent + strRest;
            bFirst = false;
        }
        wrapped.Add(strLine);
    }
    m_printLines.RemoveAll();
    for (int i = 0; i < wrapped.GetSize(); ++i)
        m_printLines.Add(wrapped.GetAt(i));
}

void CVrknDlg::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    if (!pDC || !pInfo || !m_pPrintFont)
        return;
    CFont* pOldFont = pDC->SelectObject(m_pPrintFont.get());
    pDC->SetMapMode(MM_ANISOTROPIC);
    pDC->SetWindowExt(m_nPageW, m_nPageH);
    pDC->SetViewportExt(m_nHorzRes, m_nVertRes);
    const int nLeft = -c_nLeftChars * m_nCharW;
    pDC->SetWindowOrg(nLeft, 0);
    const int nRight = m_nPageW - c_nMarginChars * m_nCharW;

    PrintHeader(pDC, CRect(0, 0, nRight, 2 * m_nLineH));
    pDC->SetWindowOrg(nLeft, -3 * m_nLineH);
    PrintColumnHeader(pDC, CRect(0, 0, nRight, m_nLineH));
    pDC->SetWindowOrg(nLeft, -4 * m_nLineH);

    const int nPerPage = std::max(1, m_nBodyH / m_nLineH);
    const int nFirst = (static_cast<int>(pInfo->m_nCurPage) - 1) * nPerPage;
    const int nEnd = std::min(m_printLines.GetSize(), nFirst + nPerPage);
    int nBottom = -1;
    for (int i = nFirst; i < nEnd; ++i)
    {
        const int nTop = nBottom + 1;
        nBottom = nTop + m_nLineH - 1;
        CRect rect(0, nTop, nRight, nBottom);
        // Not clipped: the lines were made to fit, and at small scales a clip takes the first
        // letter's edge.
        pDC->DrawText(m_printLines.GetAt(i), &rect, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_NOCLIP);
    }

    pDC->SetWindowOrg(nLeft, 2 * m_nLineH - m_nPageH);
    PrintFooter(pDC, CRect(0, 0, nRight, 2 * m_nLineH), pInfo);
    pDC->SetWindowOrg(0, 0);
    pDC->SelectObject(pOldFont);
}

void CVrknDlg::PrintHeader(CDC* pDC, const CRect& rect)
{
    CFont bold;
    const LOGFONT lf = PrintFont(FW_BOLD);
    bold.CreateFontIndirect(&lf);
    CFont* pOldFont = pDC->SelectObject(&bold);
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    // The main window's caption, also for an editor opened without a parent.
    CString strTitle = "Fendrax";
    if (CWnd* pMain = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd())
        strTitle = pMain->GetWindowText();
    CString strText;
    strText.Format("Varnox Projekt: %s", strTitle.GetString());
    CRect r = rect;
    pDC->DrawText(strText, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_NOCLIP);
    pDC->SetBkMode(nOldMode);
    pDC->SelectObject(pOldFont);
    CGdiObject* pOldPen = pDC->SelectStockObject(BLACK_PEN);
    pDC->MoveTo(rect.left, rect.bottom);
    pDC->LineTo(rect.right, rect.bottom);
    pDC->SelectObject(pOldPen);
}

void CVrknDlg::PrintColumnHeader(CDC*, const CRect&)
{
}

void CVrknDlg::PrintFooter(CDC* pDC, const CRect& rect, CPrintInfo* pInfo)
{
    CGdiObject* pOldPen = pDC->SelectStockObject(BLACK_PEN);
    pDC->MoveTo(rect.left, rect.top);
    pDC->LineTo(rect.right, rect.top);
    pDC->SelectObject(pOldPen);
    CFont bold;
    const LOGFONT lf = PrintFont(FW_BOLD);
    bold.CreateFontIndirect(&lf);
    CFont* pOldFont = pDC->SelectObject(&bold);
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    CRect r = rect;
    r.OffsetRect(0, m_nLineH / 2);
    CString strPage;
    strPage.Format("Page %u of %u", pInfo->m_nCurPage, pInfo->GetMaxPage());
    const UINT nFormat = DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX;
    pDC->DrawText(strPage, &r, nFormat | DT_LEFT);
    const CString strDate = CTime::GetCurrentTime().Format("%c");
    pDC->DrawText(strDate, &r, nFormat | DT_RIGHT);
    pDC->SetBkMode(nOldMode);
    pDC->SelectObject(pOldFont);
}

void CVrknDlg::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    CPrevDialog::OnEndPrinting(pDC, pInfo);
    m_pPrintFont.reset();
}
