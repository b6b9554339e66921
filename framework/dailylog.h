// A log with one file per day, kept open while the day lasts, and the reader that loads such
// a file as lines. Files are code page 1252.
#pragma once

#include "framework/files.h"
#include "platform/base/cstring.h"

#include <vector>

namespace NLib
{

class CDailyLogFile
{
  public:
    // Files go to <base directory>/log (or log below the working directory), named prefix +
    // "%y%m%d" + ".log"; with bFixedName the one file prefix + ".log".
    CDailyLogFile(const char* pszBaseDir, int bFixedName, int nNumber, const char* pszPrefix);
    virtual ~CDailyLogFile();
    CDailyLogFile(const CDailyLogFile&) = delete;
    CDailyLogFile& operator=(const CDailyLogFile&) = delete;

    // Makes sure the log directory exists and opens today's file when it exists.
    bool Open();
    // Appends the text as it is (the caller supplies the line ends); the first write of a
    // new day goes to the new day's file.
    bool Write(const char* pszText);
    void Close();
    void BuildPath();
    // Today's local date, "%y%m%d".
    CString GetDateName() const;

    // The most bytes Load reads: the program's own logs start anew at 30 MB.
    static constexpr std::size_t LOAD_MAX = 64 * 1024 * 1024;
    // Reads a file of at most LOAD_MAX bytes into the lines; lines end at CR LF or LF. False
    // (pFault, when given, tells why) leaves the lines as they were.
    bool Load(const char* pszPath, NPlat::EFileFault* pFault = nullptr);
    int GetLineCount() const
    {
        return static_cast<int>(m_lines.size());
    }
    const CString& GetLine(int i) const
    {
        return m_lines.at(static_cast<std::size_t>(i));
    }
    // In characters; 0 without lines.
    int GetMaxLineLength() const
    {
        return m_nMaxLineLength;
    }

    CString GetBaseDir() const
    {
        return m_strBaseDir;
    }
    CString GetLogDir() const
    {
        return m_strLogDir;
    }
    CString GetPath() const
    {
        return m_strPath;
    }
    CString GetExt() const
    {
        return m_strExt;
    }
    // "dd.mm.yyyy" from the six digits behind the prefix in the loaded file's name.
    CString GetFileDate() const;

  private:
    bool OpenForAppend();

    CWinFile m_file;
    int m_bOpen = 0;
    CString m_strBaseDir;
    CString m_strPath;
    CString m_strLogDir;
    CString m_strFileName;
    CString m_strPrefix;
    CString m_strExt = "log";
    CString m_strDateName;
    int m_bFixedName = 0;
    int m_nNumber = 0;
    std::vector<CString> m_lines;
    int m_nMaxLineLength = 0;
};

} // namespace NLib
