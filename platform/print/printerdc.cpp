#include "platform/print/printerdc.h"

#include <QPrinter>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace
{
namespace fs = std::filesystem;

// Reads n bytes at a position; fewer at the end of the file, none on an error.
std::string ReadAt(int fd, off_t nPos, std::size_t n)
{
    std::string bytes(n, '\0');
    std::size_t nGot = 0;
    while (nGot < n)
    {
        const ssize_t done = ::pread(fd, bytes.data() + nGot, n - nGot, nPos + static_cast<off_t>(nGot));
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return std::string();
        if (done == 0)
            break;
        nGot += static_cast<std::size_t>(done);
    }
    bytes.resize(nGot);
    return bytes;
}

// Whether every object of the cross-reference table stands where the table says, at the
// position the trailer gives: a write lost on the way shifts what follows it, and a file cut
// short lacks its end.
bool PdfIsWhole(int fd)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || st.st_size < 64)
        return false;
    const off_t nSize = st.st_size;
    const off_t nTailAt = nSize > 1024 ? nSize - 1024 : 0;
    std::string tail = ReadAt(fd, nTailAt, static_cast<std::size_t>(nSize - nTailAt));
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == ' '))
        tail.pop_back();
    static constexpr std::string_view kEof = "%%EOF";
    const std::size_t nStart = tail.rfind("startxref");
    if (tail.size() < kEof.size() || tail.compare(tail.size() - kEof.size(), kEof.size(), kEof) != 0 ||
        nStart == std::string::npos)
        return false;
    const long long nXref = std::atoll(tail.c_str() + nStart + 9);
    if (nXref <= 0 || nXref >= nTailAt + static_cast<off_t>(nStart))
        return false;
    // The table: "xref", then sections of a first number and a count, each with its 20-byte rows.
    const std::string table = ReadAt(fd, static_cast<off_t>(nXref), static_cast<std::size_t>(nSize - nXref));
    if (table.compare(0, 4, "xref") != 0)
        return false;
    const char* p = table.c_str() + 4;
    const char* const pEnd = table.c_str() + table.size();
    int nObjects = 0;
    for (;;)
    {
        char* pNext = nullptr;
        const long nFirst = std::strtol(p, &pNext, 10);
        if (pNext == p)
            break;
        p = pNext;
        const long nCount = std::strtol(p, &pNext, 10);
        if (pNext == p || nFirst < 0 || nCount < 0)
            return false;
        p = pNext;
        while (p < pEnd && (*p == ' ' || *p == '\r' || *p == '\n'))
            ++p;
        for (long i = 0; i < nCount; ++i, p += 20)
        {
            if (pEnd - p < 20)
                return false;
            if (p[17] != 'n')
                continue;
            const long long nAt = std::atoll(p);
            const std::string head = std::to_string(nFirst + i) + " ";
            if (nAt <= 0 || nAt >= nXref || ReadAt(fd, static_cast<off_t>(nAt), head.size()) != head)
                return false;
            ++nObjects;
        }
    }
    return nObjects > 0 && std::string_view(p, static_cast<std::size_t>(pEnd - p)).find("trailer") != std::string::npos;
}

// A name of passage beside the target, made here so that nothing else stands under it.
CString MakePart(const fs::path& target, NPlat::EFileFault& fault)
{
    for (int n = 0; n < 100; ++n)
    {
        const fs::path part =
            target.parent_path() / ("." + target.filename().string() + "." +
                                    std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(n) + ".part");
        struct stat st
        {
        };
        if (::lstat(part.c_str(), &st) == 0)
            continue; // a job's of another time
        const int fd = NPlat::OpenRegularFile(part.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666, fault);
        if (fd >= 0)
        {
            // A target that is there keeps its rights.
            if (::stat(target.c_str(), &st) == 0)
                ::fchmod(fd, st.st_mode & 07777);
            ::close(fd);
            return CString(part.string());
        }
        return CString();
    }
    fault = NPlat::EFileFault::eFailed;
    return CString();
}
} // namespace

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
    m_fault = NPlat::EFileFault::eNone;
    m_printer->setDocName(QString::fromUtf8(docName ? docName : ""));
    if (!BeginOwnFile())
        return SP_ERROR;
    if (!BeginPainting())
    {
        if (m_fault == NPlat::EFileFault::eNone && !m_strPart.IsEmpty())
            m_fault = NPlat::EFileFault::eFailed;
        RemoveOwnFile();
        return SP_ERROR;
    }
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
        return PageFailed();
    ++m_nPages;
    m_bInPage = true;
    return 1;
}

int CPrinterDC::EndPage()
{
    if (!m_bInDoc || !m_bInPage)
        return SP_ERROR;
    m_bInPage = false;
    return m_printer->printerState() == QPrinter::Error ? PageFailed() : 1;
}

int CPrinterDC::PageFailed()
{
    // The PDF engine fails a page when its file takes no more.
    if (!m_strPart.IsEmpty())
        m_fault = NPlat::EFileFault::eNotWhole;
    return SP_ERROR;
}

int CPrinterDC::EndDoc()
{
    if (!m_bInDoc)
        return SP_ERROR;
    m_bInPage = false;
    m_bInDoc = false;
    // The printer's state does not see the file's write errors: the file itself is judged.
    const bool ok = EndPainting() && m_printer->printerState() != QPrinter::Error && FinishOwnFile();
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

bool CPrinterDC::BeginOwnFile()
{
    m_strTarget.Empty();
    m_strPart.Empty();
    if (!m_ownPrinter || m_printer->outputFormat() != QPrinter::PdfFormat || m_printer->outputFileName().isEmpty())
        return true;
    // A link is followed: the file it leads to is replaced, the link stays.
    const fs::path named(m_printer->outputFileName().toStdString());
    std::error_code ec;
    fs::path target = fs::weakly_canonical(named, ec);
    if (ec)
        target = named;
    const NPlat::EFileFault kind = NPlat::CheckRegularFile(target.c_str());
    if (kind != NPlat::EFileFault::eNone && kind != NPlat::EFileFault::eMissing)
    {
        m_fault = kind;
        return false;
    }
    m_strPart = MakePart(target, m_fault);
    if (m_strPart.IsEmpty())
        return false;
    m_strTarget = CString(target.string());
    m_printer->setOutputFileName(QString::fromUtf8(m_strPart.GetString()));
    return true;
}

bool CPrinterDC::FinishOwnFile()
{
    if (m_strPart.IsEmpty())
        return true;
    NPlat::EFileFault fault;
    const int fd = NPlat::OpenRegularFile(m_strPart.GetString(), O_RDONLY, 0, fault);
    if (fd < 0)
    {
        m_fault = fault;
        return false;
    }
    // What the system still holds goes to the disk first: a write it fails is seen here.
    bool bWhole = ::fsync(fd) == 0;
    m_fault = bWhole ? NPlat::EFileFault::eNone : NPlat::FaultOfErrno(errno);
    if (bWhole && !PdfIsWhole(fd))
    {
        bWhole = false;
        m_fault = NPlat::EFileFault::eNotWhole;
    }
    ::close(fd);
    if (!bWhole)
        return false;
    if (::rename(m_strPart.GetString(), m_strTarget.GetString()) != 0)
    {
        m_fault = NPlat::FaultOfErrno(errno);
        return false;
    }
    m_strPart.Empty();
    return true;
}

void CPrinterDC::RemoveOwnFile()
{
    if (m_strPart.IsEmpty())
        return;
    ::unlink(m_strPart.GetString());
    m_strPart.Empty();
}
