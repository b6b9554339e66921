// The text log writer: one line per call with a date and time prefix, a start banner, a size
// limit above which the content moves to an "_Old" file, optional weekday or date file names.
// The file is opened for each write and closed again. Every operation takes the writer's lock,
// so threads may write to one log; a line written by Write stays whole.
#pragma once

#include "framework/files.h"
#include "platform/base/cstring.h"
#include "platform/base/ctime.h"

#include <cstdint>
#include <mutex>

class CLogFileRow
{
  public:
    CLogFileRow();
    virtual ~CLogFileRow();
    CLogFileRow(const CLogFileRow&) = delete;
    CLogFileRow& operator=(const CLogFileRow&) = delete;

    // Fixes the base name: Open leaves the file name alone from now on.
    void SetName(const char* pszName);
    // The directory, with or without a trailing separator; empty is the working directory.
    void SetDirectory(const char* pszDir);
    // Makes sure the directory (one level) and an empty file exist.
    void Clear();
    // Prepares the file for appending: rolls it over when it is above the size limit and
    // writes the start banner in front of the writer's first line.
    bool Open();
    // One line (CR and LF in the text become blanks), then CR LF. Call only after Open.
    bool WriteLine(const char* pszText);
    bool Close();
    // Open, WriteLine, Close.
    bool Write(const char* pszText);
    // "Error: " and the text, then the last question and answer, then a dashed line; false.
    bool WriteError(const char* pszText);
    // Refreshes the stored time stamp and its texts.
    void UpdateTime();

    const CString& GetName() const
    {
        return m_strName;
    }
    const CString& GetPath() const
    {
        return m_strPath;
    }
    const CString& GetDirectory() const
    {
        return m_strDir;
    }
    const CString& GetWeekdayName() const
    {
        return m_strWeekday;
    }

    bool m_bBanner = true;
    bool m_bEnabled = true;
    bool m_bTimeStamp = true;
    bool m_bWeekdayName = false;
    bool m_bDateName = false;
    std::uint32_t m_nMaxSize = 50000000;
    int m_nLines = 0;
    CString m_strExt = ".log";
    CString m_strQuestion;
    CString m_strAnswer;

  private:
    void BuildPath();

    CString m_strName;
    CString m_strBase = "logfile";
    CString m_strPath;
    NLib::CWinFile m_logFile;
    CString m_strDir;
    CTime m_stamp;
    CString m_strDate;
    CString m_strTime;
    CString m_strWeekday;
    int m_nMonth = 0;
    int m_nDay = 0;
    int m_nWeekday = 0; // 1 = Sunday ... 7 = Saturday
    bool m_bNameFixed = false;
    std::recursive_mutex m_mutex;
};

// The program's three logs; the application gives them their names, limits and directory.
// They are never destroyed, so that threads still ending at exit can write to them.
extern CLogFileRow& g_logComm;     // the communication log, one file per weekday
extern CLogFileRow& g_logUserInfo; // "UserInfo": one line per user action
extern CLogFileRow& g_logErrorAct; // "ErrorAct"
