#include "platform/print/printerdc.h"

#include <QFile>
#include <QPrinter>

CPrinterDC::CPrinterDC(std::unique_ptr<QPrinter> printer) : m_ownPrinter(std::move(printer))
{
    m_printer = m_ownPrinter.get();
    SetDevice(m_printer);
}

CPrinterDC::CPrinterDC(QPrinter* printer) : m_printer(printer)
{
    SetDevice(m_printer);
}

CPrinterDC::~CPrinterDC()
{
    if (m_bInDoc)
        AbortDoc();
    EndPainting();
}

int CPrinterDC::StartDoc(const char* docName)
{
    if (!m_printer || m_bInDoc)
        return SP_ERROR;
    m_printer->setDocName(QString::fromUtf8(docName ? docName : ""));
    if (!BeginPainting())
        return SP_ERROR;
    m_bInDoc = true;
    m_bInPage = false;
    m_nPages = 0;
    return 1;
}

int CPrinterDC::StartPage()
{
    if (!m_bInDoc)
        return SP_ERROR;
    if (m_bInPage)
        EndPage();
    // The painter opens the first page; every further one is asked for.
    if (m_nPages > 0 && !m_printer->newPage())
        return SP_ERROR;
    ++m_nPages;
    m_bInPage = true;
    return 1;
}

int CPrinterDC::EndPage()
{
    if (!m_bInDoc || !m_bInPage)
        return SP_ERROR;
    m_bInPage = false;
    return m_printer->printerState() == QPrinter::Error ? SP_ERROR : 1;
}

int CPrinterDC::EndDoc()
{
    if (!m_bInDoc)
        return SP_ERROR;
    m_bInPage = false;
    m_bInDoc = false;
    const bool ok = EndPainting() && m_printer->printerState() != QPrinter::Error;
    if (!ok)
        RemoveOwnFile();
    return ok ? 1 : SP_ERROR;
}

int CPrinterDC::AbortDoc()
{
    if (!m_bInDoc)
        return SP_ERROR;
    m_bInPage = false;
    m_bInDoc = false;
    m_printer->abort();
    EndPainting();
    RemoveOwnFile();
    return 1;
}

void CPrinterDC::RemoveOwnFile()
{
    const QString file = m_printer->outputFileName();
    if (m_ownPrinter && m_printer->outputFormat() == QPrinter::PdfFormat && !file.isEmpty())
        QFile::remove(file);
}
