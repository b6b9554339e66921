// CPrinterDC: a device context on a printer (a printer of the system, a PDF file, or the printer
// a preview renders on), with the job calls StartDoc, StartPage, EndPage, EndDoc and AbortDoc.
// Drawing is possible between StartDoc and the end of the job. The PDF file of a job on a
// printer of its own is written under a name of passage beside its target and takes the target's
// place only when EndDoc finds it written whole: a failed job leaves the target as it was.
#pragma once

#include "platform/base/fileopen.h"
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
    // be opened (a PDF target that is no regular file is not opened: GetFileFault tells why).
    int StartDoc(const char* docName);
    // Begins the next page; SP_ERROR outside a job or when the printer refuses the page.
    int StartPage();
    int EndPage();
    // Finishes the job; SP_ERROR when the output could not be completed (a PDF file not written
    // whole included).
    int EndDoc();
    // Drops the job; a PDF file begun by it is removed.
    int AbortDoc();

    int GetPageCount() const
    {
        return m_nPages;
    }
    // Why the PDF file of the last job could not be written; eNone when it was, or for a printer.
    NPlat::EFileFault GetFileFault() const
    {
        return m_fault;
    }

  private:
    // The PDF file of a job of its own printer: the target checked, its name of passage made.
    bool BeginOwnFile();
    // The file written is judged and, when whole, put in the target's place.
    bool FinishOwnFile();
    // The file of passage of an unfinished job goes.
    void RemoveOwnFile();
    // A page the printer refused; SP_ERROR.
    int PageFailed();

    std::unique_ptr<QPrinter> m_ownPrinter;
    QPrinter* m_printer = nullptr;
    bool m_bInDoc = false;
    bool m_bInPage = false;
    int m_nPages = 0;
    CString m_strTarget; // the PDF file the job makes, its links resolved
    CString m_strPart;   // the file the printer writes until the job is done
    NPlat::EFileFault m_fault = NPlat::EFileFault::eNone;
};
