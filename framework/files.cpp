/*
 * Opens, reads and writes files through POSIX descriptors, and splits path texts. CWinFile owns
 * one descriptor from OpenWith to Close and records in m_fault why an open, read, write or flush
 * failed. CLineReader, the whole-file reader and the line readers build on its Read, and
 * CopyFileData uses two CWinFile objects. WriteFd is also used by the line printer. Path helpers
 * accept both separators and turn them into the platform's one through NativePath only when a
 * system call needs the path.
 */
#include "framework/files.h"

#include "platform/base/codec.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace NLib
{

// ---- CWinFile

CWinFile::CWinFile(const char* pszPath)
{
    // On failure the object stays closed; IsOpen and GetFault tell the caller.
    Open(pszPath);
}

CWinFile::~CWinFile()
{
    Close();
}

// Every open goes through here. Any file already held is closed first, so one object can be
// reopened. For a private file, O_TRUNC is held back from the open itself so that nothing is
// emptied before the mode is restricted.
bool CWinFile::OpenWith(const char* pszPath, int flags, int nReadOnly, bool bPrivate)
{
    Close();
    m_strPath = pszPath;
    m_nReadOnly = nReadOnly;
    // The mode only applies when the file is created: 0600 for a private file, 0666 otherwise
    // (narrowed by the process umask).
    const int fd = NPlat::OpenRegularFile(NativePath(pszPath), bPrivate ? flags & ~O_TRUNC : flags,
                                          bPrivate ? 0600 : 0666, m_fault);
    if (fd < 0)
        return false;
    // A private file is closed to others before it is emptied; one that cannot be keeps its text.
    struct stat st
    {
    };
    // Order matters: fstat first, then fchmod only when group or other bits (077) are set, then
    // ftruncate only when emptying was asked for. If the mode cannot be changed, the old content
    // is never cut.
    if (bPrivate && (::fstat(fd, &st) != 0 || ((st.st_mode & 077) && ::fchmod(fd, 0600) != 0) ||
                     ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0)))
    {
        // errno is read before close, which could change it.
        m_fault = NPlat::FaultOfErrno(errno);
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool CWinFile::Failed(bool bCreating)
{
    m_fault = NPlat::FaultOfErrno(errno, bCreating);
    return false;
}

bool CWinFile::Open(const char* pszPath)
{
    return OpenWith(pszPath, O_RDWR | O_CREAT, 0);
}

bool CWinFile::OpenRead(const char* pszPath)
{
    return OpenWith(pszPath, O_RDONLY, 1);
}

bool CWinFile::Create(const char* pszPath)
{
    return OpenWith(pszPath, O_RDWR | O_CREAT | O_TRUNC, 0);
}

bool CWinFile::CreatePrivate(const char* pszPath)
{
    return OpenWith(pszPath, O_RDWR | O_CREAT | O_TRUNC, 0, true);
}

void CWinFile::Close()
{
    if (m_fd >= 0)
    {
        ::close(m_fd);
        m_fd = -1;
    }
    m_nReadOnly = 0;
}

DWORD CWinFile::GetSize() const
{
    struct stat st
    {
    };
    // The sentinel shares the DWORD range, so a file of exactly 0xFFFFFFFF bytes reports the same
    // value as a closed file.
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || st.st_size >= 0xFFFFFFFF)
        return 0xFFFFFFFF;
    return static_cast<DWORD>(st.st_size);
}

std::int64_t CWinFile::GetPos() const
{
    // -1 both when closed and when lseek fails.
    return m_fd < 0 ? -1 : static_cast<std::int64_t>(::lseek(m_fd, 0, SEEK_CUR));
}

bool CWinFile::Seek(std::int64_t nPos)
{
    return m_fd >= 0 && nPos >= 0 && ::lseek(m_fd, static_cast<off_t>(nPos), SEEK_SET) >= 0;
}

bool CWinFile::IsAtEnd() const
{
    struct stat st
    {
    };
    // Compares the current offset with the size at this moment; a closed file or a failed fstat
    // gives false.
    return m_fd >= 0 && ::fstat(m_fd, &st) == 0 && GetPos() == static_cast<std::int64_t>(st.st_size);
}

bool CWinFile::Read(void* pBuffer, DWORD nCount, DWORD& nRead)
{
    nRead = 0;
    if (m_fd < 0)
        return false;
    ssize_t n;
    // A read interrupted by a signal is retried. A short read is still success, and the caller
    // loops for more.
    do
        n = ::read(m_fd, pBuffer, nCount);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return Failed();
    nRead = static_cast<DWORD>(n);
    return true;
}

bool WriteFd(int fd, const void* pBytes, std::size_t n)
{
    const char* p = static_cast<const char*>(pBytes);
    // Loops because write may accept fewer bytes than asked.
    while (n > 0)
    {
        const ssize_t done = ::write(fd, p, n);
        if (done < 0 && errno == EINTR)
            continue;
        // A write of zero bytes would loop forever; it is reported as a full device so that an
        // errno-based fault has a cause.
        if (done == 0)
            errno = ENOSPC;
        if (done <= 0)
            return false;
        p += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

bool CWinFile::Write(const void* pBuffer, DWORD nCount)
{
    if (m_fd < 0)
        return false;
    // WriteFd leaves errno set; Failed turns it into m_fault and still returns false.
    return WriteFd(m_fd, pBuffer, nCount) || Failed();
}

bool CWinFile::Write(const char* pszText)
{
    // A null text becomes an empty one: zero bytes are written and the call succeeds.
    const std::string bytes = NPlat::Utf8ToCp1252(pszText ? pszText : "");
    return Write(bytes.data(), static_cast<DWORD>(bytes.size()));
}

bool CWinFile::WriteLine(const char* pszText)
{
    // The two-argument call picks the byte overload, so the CR LF bytes are not converted.
    return Write(pszText) && Write("\r\n", 2);
}

bool CWinFile::Flush()
{
    return m_fd >= 0 && (::fsync(m_fd) == 0 || Failed());
}

// ---- CLineReader

CLineReader::CLineReader(const char* pszPath) : m_file(pszPath)
{
}

// The buffer persists between calls: m_nPos is the next unread byte and m_nEnd the filled length,
// so a line may span several refills, gathered in bytes. Example: when "ab\r" ends one buffer and
// the next starts with "\n", the first call returns "ab" and sets m_bAfterCr, and the refill skips
// that LF.
bool CLineReader::ReadLine(CStr& strLine)
{
    strLine.Empty();
    std::string bytes;
    for (;;)
    {
        if (m_nPos >= m_nEnd)
        {
            DWORD nRead = 0;
            m_nPos = m_nEnd = 0;
            // One byte is kept back for the terminator stored at m_buf[nRead]. A failed read ends
            // like the end of the file: what was gathered is handed back with false.
            if (!m_file.Read(m_buf.data(), static_cast<DWORD>(m_buf.size() - 1), nRead) || nRead == 0)
            {
                strLine = NPlat::Cp1252ToUtf8(bytes).c_str();
                return false;
            }
            m_nEnd = static_cast<int>(nRead);
            m_buf[nRead] = 0;
            // The LF of a CR LF pair that the buffer boundary split.
            if (m_bAfterCr && m_buf[0] == '\n')
                m_nPos = 1;
            m_bAfterCr = false;
        }
        int i = m_nPos;
        while (i < m_nEnd && m_buf[i] != '\r' && m_buf[i] != '\n')
            ++i;
        bytes.append(m_buf.data() + m_nPos, static_cast<std::size_t>(i - m_nPos));
        m_nPos = i;
        if (i < m_nEnd)
        {
            const char end = m_buf[i];
            ++m_nPos;
            if (end == '\r')
            {
                // A CR followed by LF in the same buffer consumes both. A CR at the very end of
                // the buffer cannot see its follower yet, so the flag defers the decision to the
                // next refill.
                if (m_nPos < m_nEnd && m_buf[m_nPos] == '\n')
                    ++m_nPos;
                else if (m_nPos >= m_nEnd)
                    m_bAfterCr = true;
            }
            strLine = NPlat::Cp1252ToUtf8(bytes).c_str();
            return true;
        }
    }
}

// ---- paths

bool IsPathSep(char32_t ch)
{
    return ch == '\\' || ch == '/';
}

CStr NativePath(const char* pszPath)
{
    std::string s(pszPath ? pszPath : "");
    for (char& c : s)
        if (c == '\\' || c == '/')
            c = kPathSep;
    return CStr(s.c_str());
}

namespace
{
int LastSep(const CStr& path)
{
    // The later of the two separators; callers read a negative result as none.
    return std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
}
} // namespace

CStr GetFileDir(const CStr& path)
{
    const int sep = LastSep(path);
    // "a/b\\c.txt" gives "a/b", because the backslash is the later separator.
    return sep < 0 ? path : path.Left(sep);
}

CStr GetFileName(const CStr& path)
{
    const int sep = LastSep(path);
    return sep < 0 ? path : path.Mid(sep + 1);
}

CStr GetFileTitle(const CStr& path)
{
    const CStr name = GetFileName(path);
    const int dot = name.ReverseFind('.');
    // Only the last dot counts: "x.tar.gz" gives "x.tar". A dot in a directory name is never seen,
    // because GetFileName has cut it off.
    return dot < 0 ? name : name.Left(dot);
}

CStr GetFileExt(const CStr& path)
{
    const CStr name = GetFileName(path);
    const int dot = name.ReverseFind('.');
    // "x.tar.gz" gives "gz"; "x." gives an empty text as well.
    return dot < 0 ? CStr() : name.Mid(dot + 1);
}

CStr StripDrive(const CStr& path)
{
    // The first colon anywhere counts, not only after a drive letter: "C:\\dir\\f.txt" becomes
    // "dir\\f.txt", and "a:b:c" becomes "b:c".
    const int colon = path.Find(U':');
    CStr rest = colon < 0 ? path : path.Mid(colon + 1);
    if (IsPathSep(rest.GetAt(0)))
        rest.CutLeft(1);
    return rest;
}

CStr GetDirNoDrive(const CStr& path)
{
    return GetFileDir(StripDrive(path));
}

CStr JoinPath(const CStr& dir, const CStr& name)
{
    if (dir.IsEmpty())
        return name;
    // A trailing separator of either kind is kept and no second one is added: "d/" and "f" give
    // "d/f".
    if (IsPathSep(dir.GetAt(dir.GetLength() - 1)))
        return dir + name;
    return dir + kPathSep + name;
}

CStr PathInFolder(const CStr& path, const CStr& folder)
{
    namespace fs = std::filesystem;
    if (path.IsEmpty() || folder.IsEmpty())
        return CStr();
    // Normalising removes "." and ".." lexically, so "sub/../x.txt" under "/p" becomes "/p/x.txt"
    // before any check. Only the parent directory and the folder pass through weakly_canonical, so
    // links among the folders are resolved while a link as the final name is kept.
    const fs::path home(static_cast<const char*>(NativePath(folder)));
    fs::path file(static_cast<const char*>(NativePath(path)));
    if (!file.is_absolute())
        file = home / file;
    file = file.lexically_normal();
    // A path ending in a separator names no file and is refused.
    if (!file.has_filename())
        return CStr();
    std::error_code ec;
    const fs::path dir = fs::weakly_canonical(file.parent_path(), ec);
    std::error_code ecHome;
    const fs::path base = fs::weakly_canonical(home, ecHome);
    if (ec || ecHome)
        return CStr();
    // Equal folders give ".", which is not empty; "/p/x.txt" in "/p" yields "./x.txt", normalised
    // to "x.txt". A first element ".." means the file lies outside the folder.
    const fs::path below = dir.lexically_relative(base);
    if (below.empty() || *below.begin() == "..")
        return CStr();
    return CStr((below / file.filename()).lexically_normal().string().c_str());
}

// The test is the open itself, so a file without read permission counts as missing. The descriptor
// is closed at once.
bool FileExists(const CStr& path)
{
    NPlat::EFileFault fault;
    const int fd = NPlat::OpenRegularFile(NativePath(path), O_RDONLY, 0, fault);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool IsSpecialFile(const CStr& path)
{
    // Only these three kinds count; a folder or a missing path gives false.
    switch (NPlat::CheckRegularFile(NativePath(path)))
    {
    case NPlat::EFileFault::eFifo:
    case NPlat::EFileFault::eDevice:
    case NPlat::EFileFault::eSocket:
        return true;
    default:
        return false;
    }
}

// Reads in 64 KiB blocks and checks the running total before appending, so a file that grows past
// nMax while it is read fails too. Example: with nMax 100,000, the second block of a 150,000-byte
// file would reach 131,072 and gives eTooLarge. Every failure leaves bytes empty; a read of zero
// bytes is the only way to true.
bool ReadWholeFile(const CStr& path, std::size_t nMax, std::string& bytes, NPlat::EFileFault& fault)
{
    bytes.clear();
    CWinFile file;
    if (!file.OpenRead(path))
    {
        fault = file.GetFault();
        return false;
    }
    fault = NPlat::EFileFault::eNone;
    std::vector<char> buf(65536);
    for (;;)
    {
        DWORD nRead = 0;
        if (!file.Read(buf.data(), static_cast<DWORD>(buf.size()), nRead))
        {
            fault = file.GetFault();
            break;
        }
        if (nRead == 0)
            return true;
        if (bytes.size() + nRead > nMax)
        {
            fault = NPlat::EFileFault::eTooLarge;
            break;
        }
        bytes.append(buf.data(), nRead);
    }
    bytes.clear();
    return false;
}

bool PathExists(const CStr& path)
{
    struct stat st
    {
    };
    // lstat does not follow a link, so a link whose target is gone still counts.
    return !path.IsEmpty() && ::lstat(NativePath(path), &st) == 0;
}

bool GetAccessTime(const CStr& path, std::int64_t& nSeconds)
{
    struct stat st
    {
    };
    // stat follows a link, so the time is the target's.
    if (::stat(NativePath(path), &st) != 0)
        return false;
    nSeconds = static_cast<std::int64_t>(st.st_atime);
    return true;
}

bool CreateDir(const CStr& path)
{
    // Mode 0777 is reduced by the process umask; missing parent folders are not created.
    return !path.IsEmpty() && ::mkdir(NativePath(path), 0777) == 0;
}

// Lines are split at LF only. A lone CR stays inside the line, and only a CR right before the LF
// is dropped in take. Lines already passed to fnLine stay delivered when a later block fails.
bool ReadTextLines(const CStr& path, std::size_t nMax,
                   const std::function<void(std::string&& line, bool bAscii)>& fnLine, NPlat::EFileFault* pFault)
{
    const auto fail = [pFault](NPlat::EFileFault why) {
        if (pFault)
            *pFault = why;
        return false;
    };
    CWinFile file;
    if (!file.OpenRead(path))
        return fail(file.GetFault());
    // GetSize gives 0xFFFFFFFF for a file of 4 GB or more, so such a file fails here for any
    // smaller nMax.
    if (static_cast<std::uint64_t>(file.GetSize()) > nMax)
        return fail(NPlat::EFileFault::eTooLarge);
    // Read in blocks; a line cut at the end of a block waits in `part` for the rest.
    std::vector<char> buf(65536);
    std::string part;
    // Converts only when a byte has its high bit set; plain ASCII is identical in code page 1252
    // and UTF-8.
    const auto take = [&fnLine](std::string_view line) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const bool ascii = std::all_of(line.begin(), line.end(), [](char c) { return (c & 0x80) == 0; });
        fnLine(ascii ? std::string(line) : NPlat::Cp1252ToUtf8(line), ascii);
    };
    std::size_t nTotal = 0;
    for (;;)
    {
        DWORD nRead = 0;
        if (!file.Read(buf.data(), static_cast<DWORD>(buf.size()), nRead))
            return fail(file.GetFault());
        if (nRead == 0)
            break;
        // Counted again per block, because the file may have grown after the size check.
        nTotal += nRead;
        if (nTotal > nMax)
            return fail(NPlat::EFileFault::eTooLarge);
        std::string_view block(buf.data(), nRead);
        for (std::size_t end = block.find('\n'); end != std::string_view::npos; end = block.find('\n'))
        {
            // A line wholly inside the block is handed over as a view, without copying it into
            // part.
            if (part.empty())
                take(block.substr(0, end));
            else
            {
                part.append(block.substr(0, end));
                take(part);
                part.clear();
            }
            block.remove_prefix(end + 1);
        }
        // The rest after the last LF waits for the next block: "ab" at the end of one block and
        // "c\n" at the start of the next make the line "abc".
        part.append(block);
    }
    // A file ending in LF leaves part empty, so it yields no empty last line.
    if (!part.empty())
        take(part);
    if (pFault)
        *pFault = NPlat::EFileFault::eNone;
    return true;
}

bool ReadTextFile(const CStr& path, std::size_t nMax, std::vector<std::string>& lines, NPlat::EFileFault* pFault)
{
    // Collected into a local vector, so lines is replaced only on success and keeps its contents
    // on failure.
    std::vector<std::string> read;
    if (!ReadTextLines(
            path, nMax, [&read](std::string&& line, bool) { read.push_back(std::move(line)); }, pFault))
        return false;
    lines = std::move(read);
    return true;
}

// The target is opened only after the source, so a missing source leaves the target untouched. A
// partly written target is not removed on failure.
CResult CopyFileData(const CStr& source, const CStr& target)
{
    CWinFile in;
    if (!in.OpenRead(source))
        return CResult(eCopySourceNotOpened);
    // A target with no file name gets the source's: "out/" with "in/a.txt" gives "out/a.txt".
    const CStr to = GetFileName(target).IsEmpty() ? JoinPath(target, GetFileName(source)) : target;
    CWinFile out;
    if (!out.Create(to))
        return CResult(eCopyTargetNotCreated);
    std::vector<char> buf(102400);
    for (;;)
    {
        DWORD nRead = 0;
        if (!in.Read(buf.data(), static_cast<DWORD>(buf.size()), nRead))
            return CResult(eCopyReadFailed);
        if (nRead == 0)
            break;
        if (!out.Write(buf.data(), nRead))
            return CResult(eCopyTargetNotWritten);
    }
    return CResult(1);
}

} // namespace NLib
