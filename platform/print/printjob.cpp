/*
 * Drives a print job for an IPrintClient. DoPreparePrinting shows the print dialog and stores the
 * chosen printer and page range, MakePrinter builds a QPrinter from that stored choice, and
 * RunPrintJob opens a CPrinterDC on it and runs PrintPages over the range. The client's hooks are
 * called in a fixed order: OnPreparePrinting, then OnBeginPrinting, then OnPrepareDC and OnPrint
 * for each page, and OnEndPrinting once before the document is ended. Each failure is shown to the
 * user in a message box that names the PDF file or the printer.
 */
#include "platform/print/printjob.h"

#include "platform/base/msgbox.h"
#include "platform/print/printerdc.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

BOOL IPrintClient::OnPreparePrinting(CPrintInfo* pInfo)
{
    return NPlat::DoPreparePrinting(pInfo);
}

void IPrintClient::OnBeginPrinting(CDC*, CPrintInfo*)
{
}

void IPrintClient::OnPrepareDC(CDC*, CPrintInfo* pInfo)
{
    // While the max page is still the 0xFFFF default, only page 1 is printed; a client that sets a
    // max page prints up to that page.
    if (pInfo)
        pInfo->m_bContinuePrinting = pInfo->GetMaxPage() != 0xFFFF || pInfo->m_nCurPage == 1;
}

void IPrintClient::OnEndPrinting(CDC*, CPrintInfo*)
{
}

namespace NPlat
{
namespace
{
void Report(HWND hOwner, const CString& text)
{
    MessageBox(hOwner, text.GetString(), nullptr, MB_OK | MB_ICONEXCLAMATION);
}

CString Quoted(const char* text)
{
    return CString("\"") + CString(text) + CString("\"");
}

bool PrinterExists(const CString& name)
{
    // The printer list is checked at this moment, so a printer that was remembered but has since
    // been removed is caught.
    return !QPrinterInfo::printerInfo(QString::fromUtf8(name.GetString())).isNull();
}

QPageSize PageSizeByKey(const CString& key)
{
    const QString wanted = QString::fromUtf8(key.GetString());
    // Every page size id is scanned for a key that matches case-insensitively; no match gives an
    // invalid QPageSize, which MakePrinter ignores.
    for (int id = 0; id <= QPageSize::LastPageSize; ++id)
    {
        const auto pageId = static_cast<QPageSize::PageSizeId>(id);
        if (QPageSize::key(pageId).compare(wanted, Qt::CaseInsensitive) == 0)
            return QPageSize(pageId);
    }
    return {};
}
} // namespace

BOOL DoPreparePrinting(CPrintInfo* pInfo)
{
    if (!pInfo)
        return FALSE;
    // Preview and direct printing skip the dialog and keep the stored printer choice and the full
    // page range.
    if (pInfo->m_bPreview || pInfo->m_bDirect)
        return TRUE;
    PrintDlgArgs args;
    args.hOwner = pInfo->m_hOwner;
    args.flags = pInfo->m_dwFlags;
    args.minPage = static_cast<int>(pInfo->GetMinPage());
    args.maxPage = static_cast<int>(pInfo->GetMaxPage());
    args.current = GetPrinterChoice();
    const PrintDlgAnswer answer = PrintDialog(args);
    if (answer.result != IDOK)
        return FALSE;
    const PrinterChoice& choice = answer.choice;
    if (choice.IsPdf() && choice.pdfFile.IsEmpty())
    {
        Report(pInfo->m_hOwner, "Für den Ausdruck in eine PDF-Datei ist kein Dateiname angegeben.");
        return FALSE;
    }
    if (!choice.IsPdf() && !PrinterExists(choice.printer))
    {
        Report(pInfo->m_hOwner, CString("Der Drucker ") + Quoted(choice.printer) + CString(" ist nicht verfügbar."));
        return FALSE;
    }
    // The choice is stored only after both checks pass, so a refused dialog leaves the earlier
    // printer in place.
    SetPrinterChoice(choice);
    if (!(pInfo->m_dwFlags & PD_NOPAGENUMS) && answer.fromPage > 0)
    {
        // A reversed range shrinks to one page: from 5 to 3 becomes 5..5.
        const int to = answer.toPage >= answer.fromPage ? answer.toPage : answer.fromPage;
        pInfo->SetPageRange(static_cast<UINT>(answer.fromPage), static_cast<UINT>(to));
    }
    return TRUE;
}

std::unique_ptr<QPrinter> MakePrinter(const PrinterChoice& choice, bool bForPreview)
{
    std::unique_ptr<QPrinter> printer;
    if (choice.IsPdf())
    {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        // PDF output is fixed at 600 dpi and starts as A4, which the chosen paper below can
        // replace.
        printer->setResolution(600);
        printer->setPageSize(QPageSize(QPageSize::A4));
        // A preview renders without writing a file, so no output name is set.
        if (!bForPreview)
            printer->setOutputFileName(QString::fromUtf8(choice.pdfFile.GetString()));
    }
    else
    {
        const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromUtf8(choice.printer.GetString()));
        if (info.isNull())
            return nullptr;
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        printer->setCopyCount(std::max(1, choice.copies));
    }
    const QPageSize paper = PageSizeByKey(choice.paper);
    if (!choice.paper.IsEmpty() && paper.isValid())
        printer->setPageSize(paper);
    printer->setPageOrientation(choice.orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                         : QPageLayout::Portrait);
    return printer;
}

bool PrintPages(IPrintClient& client, CPrinterDC& dc, CPrintInfo& info)
{
    const UINT to = info.GetToPage();
    // m_nCurPage serves as the loop variable so OnPrepareDC and OnPrint see the page being drawn.
    // With the default range 1..0xFFFF, the loop is ended by m_bContinuePrinting, which the base
    // OnPrepareDC clears after page 1.
    for (info.m_nCurPage = info.GetFromPage(); info.m_nCurPage <= to; ++info.m_nCurPage)
    {
        client.OnPrepareDC(&dc, &info);
        if (!info.m_bContinuePrinting)
            break;
        if (dc.StartPage() < 0)
            return false;
        // The printable area in device pixels is turned into logical units after OnPrepareDC, so
        // the client's mapping applies to m_rectDraw.
        info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        dc.DPtoLP(&info.m_rectDraw);
        client.OnPrint(&dc, &info);
        if (dc.EndPage() < 0)
            return false;
    }
    return true;
}

BOOL RunPrintJob(IPrintClient& client, const char* docName, HWND hOwner)
{
    CPrintInfo info;
    info.m_hOwner = hOwner;
    if (!client.OnPreparePrinting(&info))
        return FALSE;
    const PrinterChoice choice = GetPrinterChoice();
    // MakePrinter returns null for a printer that has vanished; StartDoc then fails, and the
    // printer error below is reported.
    CPrinterDC dc(MakePrinter(choice));
    // The PDF file named, and why it was not written.
    const auto notWritten = [&choice, &dc] {
        const EFileFault fault = dc.GetFileFault();
        CString text = CString("Die Datei ") + Quoted(choice.pdfFile) + CString(" kann nicht geschrieben werden");
        if (fault != EFileFault::eNone)
            text += CString(": ") + FileFaultReason(fault);
        return text + CString(".");
    };
    client.OnBeginPrinting(&dc, &info);
    if (dc.StartDoc(docName) < 0)
    {
        // OnEndPrinting still runs after a failed start, so every OnBeginPrinting is paired with
        // one.
        client.OnEndPrinting(&dc, &info);
        if (choice.IsPdf())
            Report(hOwner, notWritten());
        else
            Report(hOwner, CString("Der Drucker ") + Quoted(choice.printer) + CString(" kann nicht drucken."));
        return FALSE;
    }
    const bool pagesOk = PrintPages(client, dc, info);
    client.OnEndPrinting(&dc, &info);
    // EndDoc is reached only when every page succeeded; after a page failure the job is aborted
    // instead, which removes any partial PDF file.
    if (!pagesOk || dc.EndDoc() < 0)
    {
        if (!pagesOk)
            dc.AbortDoc();
        if (choice.IsPdf())
            Report(hOwner, notWritten() + CString("\n\nDer Ausdruck wurde abgebrochen."));
        else
            Report(hOwner, "Beim Drucken ist ein Fehler aufgetreten; der Ausdruck wurde abgebrochen.");
        return FALSE;
    }
    return TRUE;
}

} // namespace NPlat
