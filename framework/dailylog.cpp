/*
 * Keeps a date-named log file open for appending and moves to a new file when the local date
 * changes. Open prepares the directory and opens today's file if it exists. Write checks the date
 * on every call and opens the file only when needed, and Close releases it. Load is separate: it
 * reads any file into lines and points the path fields at that file, and GetFileDate reads the
 * date back from the loaded name.
 */
#include "framework/dailylog.h"

#include "platform/base/ctime.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace NLib
{

CDailyLogFile::CDailyLogFile(const char* pszBaseDir, int bFixedName, int nNumber, const char* pszPrefix)
    : m_strBaseDir(pszBaseDir), m_strPrefix(pszPrefix), m_bFixedName(bFixedName), m_nNumber(nNumber)
{
    // An empty base directory gives the relative "log" below the working directory.
    m_strLogDir = m_strBaseDir.IsEmpty() ? CString("log") : JoinPath(m_strBaseDir, "log").ToCString();
    BuildPath();
}

CDailyLogFile::~CDailyLogFile()
{
    Close();
}

void CDailyLogFile::BuildPath()
{
    // Until Open or Write sets m_strDateName it is empty, so the path is prefix + ".log", which is
    // the name a fixed-name log keeps.
    m_strFileName = m_strPrefix + m_strDateName + "." + m_strExt;
    m_strPath = JoinPath(m_strLogDir, m_strFileName).ToCString();
}

CString CDailyLogFile::GetDateName() const
{
    return CTime::GetCurrentTime().Format("%y%m%d");
}

bool CDailyLogFile::Open()
{
    if (!m_strLogDir.IsEmpty())
    {
        std::error_code ec;
        const std::filesystem::path dir(NativePath(m_strLogDir).operator const char*());
        // An existing path that is not a directory fails, as does a missing one that cannot be
        // created; the error_code overloads report failure instead of throwing.
        if (std::filesystem::exists(dir, ec) ? !std::filesystem::is_directory(dir, ec)
                                             : !std::filesystem::create_directories(dir, ec))
            return false;
    }
    // A fixed-name log is not opened here; its first Write opens it.
    if (m_bFixedName)
        return true;
    m_strDateName = GetDateName();
    BuildPath();
    // Closing first releases any handle to the previous day's file before today's is opened.
    Close();
    // A file that does not exist yet is created by the first Write.
    return !FileExists(m_strPath) || OpenForAppend();
}

bool CDailyLogFile::OpenForAppend()
{
    // Seeking to the size places every write at the end; on failure the file is closed and m_bOpen
    // stays 0.
    if (!m_file.Open(m_strPath) || !m_file.Seek(m_file.GetSize()))
    {
        m_file.Close();
        return false;
    }
    m_bOpen = 1;
    return true;
}

bool CDailyLogFile::Write(const char* pszText)
{
    if (!m_bFixedName)
    {
        // Also after Close: a new day always writes to the new day's file.
        const CString name = GetDateName();
        if (name != m_strDateName)
        {
            Close();
            m_strDateName = name;
            BuildPath();
        }
    }
    // A failed open only fails this Write, and the next Write tries to open again.
    if (!m_bOpen && !OpenForAppend())
        return false;
    // Flushing after each write puts every line in the file at once rather than only when it is
    // closed.
    return m_file.Write(pszText) && m_file.Flush();
}

void CDailyLogFile::Close()
{
    if (m_bOpen)
        m_file.Close();
    m_bOpen = 0;
}

bool CDailyLogFile::Load(const char* pszPath, NPlat::EFileFault* pFault)
{
    std::vector<CString> lines;
    int nMax = 0;
    const bool bRead = ReadTextLines(
        pszPath, LOAD_MAX,
        [&](std::string&& line, bool bAscii) {
            // ASCII lines use their byte count; other lines are measured after conversion to
            // CString, where -1 signals that step.
            const int nLength = bAscii ? static_cast<int>(line.size()) : -1;
            lines.emplace_back(std::move(line));
            nMax = std::max(nMax, nLength < 0 ? lines.back().GetLength() : nLength);
        },
        pFault);
    // Nothing is assigned until the read succeeds, so a failed Load keeps the previous lines and
    // paths.
    if (!bRead)
        return false;
    m_lines = std::move(lines);
    m_nMaxLineLength = nMax;
    const CStr native = NativePath(pszPath);
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(native.operator const char*(), ec);
    // If the absolute path cannot be formed, the path as given is kept.
    const CString fullPath = ec ? CString(native) : CString(full.string());
    m_strFileName = GetFileName(fullPath).ToCString();
    m_strPath = fullPath;
    // ReverseFind gives -1 without a separator, so a bare file name keeps the previous log
    // directory.
    if (std::max(fullPath.ReverseFind('/'), fullPath.ReverseFind('\\')) > 0)
        m_strLogDir = GetFileDir(fullPath).ToCString();
    return true;
}

CString CDailyLogFile::GetFileDate() const
{
    const CString digits = m_strFileName.Mid(m_strPrefix.GetLength(), 6);
    const int year = std::atoi(digits.Mid(0, 2));
    const int month = std::atoi(digits.Mid(2, 2));
    const int day = std::atoi(digits.Mid(4, 2));
    CString text;
    // Two-digit years up to 50 count as 20xx and the rest as 19xx, so "07" gives 2007 and "87"
    // gives 1987; digits that are not numbers read as 0.
    text.Format("%02d.%02d.%04d", day, month, year <= 50 ? 2000 + year : 1900 + year);
    return text;
}

} // namespace NLib
