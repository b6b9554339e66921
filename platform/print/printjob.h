// Print jobs: the print dialog with the printer it chooses, and the page loop that hands each
// page to the one who draws it (the steps of a view's printing).
#pragma once

#include "platform/base/printdlg.h"
#include "platform/gdi/printinfo.h"

#include <memory>

class CDC;
class CPrinterDC;
class QPrinter;

class IPrintClient
{
  public:
    virtual ~IPrintClient() = default;
    // First step; FALSE ends the job before anything is printed. The base asks the print
    // dialog (NPlat::DoPreparePrinting).
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    // Once before the first page: fonts, metrics, the page count (SetMaxPage).
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    // Before each page. The base goes on while the page count is known, else after page 1.
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo);
    // One page: m_nCurPage and m_rectDraw tell which and where.
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo) = 0;
    // Once after the last page, also after a failed start.
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
};

namespace NPlat
{

// Asks the print dialog with pInfo's flags, page limits and owner. OK keeps the choice as the
// application's printer and the chosen page range in pInfo; a printer that is not there (or a
// PDF choice without a file) is reported in a box and counts as Cancel. A preview and a direct
// job (m_bDirect) ask nothing: they use the application's printer.
BOOL DoPreparePrinting(CPrintInfo* pInfo);

// A printer for the choice: a PDF file at 600 pixels per inch (A4 unless a paper is chosen),
// or the printer of the system; null when the system has no printer of that name. A printer
// for a preview writes no file.
std::unique_ptr<QPrinter> MakePrinter(const PrinterChoice& choice, bool bForPreview = false);

// The pages of pInfo's range on an open job: OnPrepareDC, StartPage, the drawing rectangle,
// OnPrint, EndPage; false when the printer refused a page.
bool PrintPages(IPrintClient& client, CPrinterDC& dc, CPrintInfo& info);

// A whole job: OnPreparePrinting, OnBeginPrinting, StartDoc, the pages, OnEndPrinting, EndDoc.
// TRUE when every page went out. Cancel prints nothing; a failure is reported in a box, and a
// PDF file the job began is removed.
BOOL RunPrintJob(IPrintClient& client, const char* docName, HWND hOwner);

// Installs the print dialog of the widget layer (the system's printers and a PDF file) and
// makes the system's default printer the application's printer when there is one (asked when
// the printer is first needed).
void InstallWidgetPrintDialog();

} // namespace NPlat
