// Files and paths: the owner of one open file, a buffered line reader and functions on path
// texts. Paths accept "\" and "/" as separators; paths built here use the platform's one.
// Nothing throws; every failure is a result value.
#pragma once

#include "framework/str.h"
#include "framework/values.h"
#include "platform/base/fileopen.h"
#include "platform/base/wintypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace NLib
{

// The separator that built paths use.
#ifdef _WIN32
inline constexpr char kPathSep = '\\';
#else
inline constexpr char kPathSep = '/';
#endif

// One open file. Text written through Write(text) and WriteLine goes out in code page 1252.
// Only a regular file is opened (NPlat::OpenRegularFile): a FIFO, a device, a socket or a
// folder is refused, also behind a link, and GetFault tells why.
class CWinFile
{
  public:
    CWinFile() = default;
    // Opened like Open.
    explicit CWinFile(const char* pszPath);
    ~CWinFile();
    CWinFile(const CWinFile&) = delete;
    CWinFile& operator=(const CWinFile&) = delete;

    // Read and write; created when missing, kept when present.
    bool Open(const char* pszPath);
    // Read only; the file must exist.
    bool OpenRead(const char* pszPath);
    // Read and write; created or emptied.
    bool Create(const char* pszPath);
    // As Create, for a file that holds secrets: only its owner may read and write it (a file
    // that was there already is made so too).
    bool CreatePrivate(const char* pszPath);
    void Close();
    bool IsOpen() const
    {
        return m_fd >= 0;
    }

    // The size in bytes; 0xFFFFFFFF when no file is open (and for files of 4 GB and more).
    DWORD GetSize() const;
    std::int64_t GetPos() const;
    // Position from the start of the file.
    bool Seek(std::int64_t nPos);
    bool IsAtEnd() const;
    // One read; true when it succeeded (0 bytes at the end of the file).
    bool Read(void* pBuffer, DWORD nCount, DWORD& nRead);
    // True only when every byte was written.
    bool Write(const void* pBuffer, DWORD nCount);
    bool Write(const char* pszText);
    // The text, then CR LF when the text was written whole.
    bool WriteLine(const char* pszText);
    bool Flush();
    int IsReadOnly() const
    {
        return m_nReadOnly;
    }
    const CStr& GetPath() const
    {
        return m_strPath;
    }
    // Why the last open or write failed; eNone after one that succeeded.
    NPlat::EFileFault GetFault() const
    {
        return m_fault;
    }

  private:
    bool OpenWith(const char* pszPath, int flags, int nReadOnly, bool bPrivate = false);
    bool Failed(bool bCreating = false);

    int m_fd = -1;
    CStr m_strPath;
    int m_nReadOnly = 0;
    NPlat::EFileFault m_fault = NPlat::EFileFault::eNone;
};

// A file read line by line through a buffer of 1,024 bytes. Lines end at CR LF, LF or CR;
// the text is read as code page 1252.
class CLineReader
{
  public:
    CLineReader() = default;
    explicit CLineReader(const char* pszPath);

    CWinFile& File()
    {
        return m_file;
    }
    // The next line. False at the end of the file; a last line without a line end is then
    // left in strLine.
    bool ReadLine(CStr& strLine);

  private:
    CWinFile m_file;
    std::array<char, 1025> m_buf{};
    int m_nPos = 0;
    int m_nEnd = 0;
    bool m_bAfterCr = false; // the last line ended with a CR at the end of the buffer
};

// Writes all n bytes to an open file descriptor, going on after partial writes and
// interruptions; false when a write fails.
bool WriteFd(int fd, const void* pBytes, std::size_t n);

bool IsPathSep(char32_t ch);
// The path with every separator turned into the platform's one.
CStr NativePath(const char* pszPath);

// The text before the last separator; the whole path when it has none.
CStr GetFileDir(const CStr& path);
// The text after the last separator; the whole path when it has none.
CStr GetFileName(const CStr& path);
// The file name without its last dot and what follows.
CStr GetFileTitle(const CStr& path);
// The text after the last dot of the file name; empty when the file name has no dot.
CStr GetFileExt(const CStr& path);
// Without everything up to the first colon, then without one leading separator.
CStr StripDrive(const CStr& path);
CStr GetDirNoDrive(const CStr& path);
// The name alone for an empty directory, else directory and name with one separator between.
CStr JoinPath(const CStr& dir, const CStr& name);
// The file's path relative to the folder when it lies in it or in a folder below it, empty when
// it lies elsewhere (or a path cannot be resolved). The folders are compared with their links
// resolved; the file itself may be a link. A relative path is taken as relative to the folder.
CStr PathInFolder(const CStr& path, const CStr& folder);
// Whether a regular file (also through a link) is there and can be opened for reading. A FIFO,
// a device or a socket is none, and is not waited for.
bool FileExists(const CStr& path);
// Whether the path leads (also through a link) to something that is neither a regular file nor a
// folder: a FIFO, a device, a socket. Opening or reading one may wait for ever.
bool IsSpecialFile(const CStr& path);
// The whole file when it holds at most nMax bytes (also when it grows while it is read); false
// with the fault otherwise (eTooLarge for a larger one).
bool ReadWholeFile(const CStr& path, std::size_t nMax, std::string& bytes, NPlat::EFileFault& fault);
// Whether anything is there under the path: also a file the user cannot read, a directory or a
// link that leads nowhere.
bool PathExists(const CStr& path);
// The last access time in seconds since 1970.
bool GetAccessTime(const CStr& path, std::int64_t& nSeconds);
// Creates one directory level; false when it cannot be created or already exists.
bool CreateDir(const CStr& path);

// Reads a code page 1252 text file of at most nMax bytes as lines: a line ends at LF with a CR in
// front of it removed, and a last line without a line end is kept. False when the file cannot
// be read or holds more (pFault, when given, tells why; nothing is read then).
bool ReadTextFile(const CStr& path, std::size_t nMax, std::vector<std::string>& lines,
                  NPlat::EFileFault* pFault = nullptr);
// The same line by line, each as UTF-8 with whether it is plain ASCII (as many characters as
// bytes). A file larger than nMax is refused before its first line; one that grows past it while
// it is read ends there with false.
bool ReadTextLines(const CStr& path, std::size_t nMax,
                   const std::function<void(std::string&& line, bool bAscii)>& fnLine,
                   NPlat::EFileFault* pFault = nullptr);

enum
{
    eCopySourceNotOpened = -100,
    eCopyTargetNotCreated = -101,
    eCopyTargetNotWritten = -102,
    eCopyReadFailed = -1
};
// Copies a file; a target ending with a separator takes the source's file name.
// 1 or one of the codes above; after a failed read or write the target holds what was
// written so far.
CResult CopyFileData(const CStr& source, const CStr& target);

} // namespace NLib
