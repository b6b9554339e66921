// CPrinterDC: a device context on a printer (a printer of the system, a PDF file, or the printer
// a preview renders on), with the job calls StartDoc, StartPage, EndPage, EndDoc and AbortDoc.
// Drawing is possible between StartDoc and the end of the job.
#pragma once

#include "platform/gdi/dc.h"

#include <memory>

class QPrinter;

inline constexpr int SP_ERROR = -1;

class CPrinterDC : public CDC
{
  public:
    // A job on a printer of its own.
    explicit CPrinterDC(std::unique_ptr<QPrinter> printer);
    // A job on a printer owned by someone else (a preview's).
    explicit CPrinterDC(QPrinter* printer);
    // A job still open is aborted.
    ~CPrinterDC() override;

    QPrinter* GetPrinter() const
    {
        return m_printer;
    }

    // Begins the job; answers a value above 0, or SP_ERROR when the printer or the file cannot
    // be opened.
    int StartDoc(const char* docName);
    // Begins the next page; SP_ERROR outside a job or when the printer refuses the page.
    int StartPage();
    int EndPage();
    // Finishes the job; SP_ERROR when the output could not be completed.
    int EndDoc();
    // Drops the job; a PDF file begun by it is removed.
    int AbortDoc();

    int GetPageCount() const
    {
        return m_nPages;
    }

  private:
    // A PDF file of an unfinished job of its own printer goes.
    void RemoveOwnFile();

    std::unique_ptr<QPrinter> m_ownPrinter;
    QPrinter* m_printer = nullptr;
    bool m_bInDoc = false;
    bool m_bInPage = false;
    int m_nPages = 0;
};
