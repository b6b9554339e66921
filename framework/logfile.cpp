/*
 * Each public operation locks a recursive mutex, so Write can call Open, WriteLine and Close, and
 * WriteError can call Write, on the same thread without blocking itself. A line written through
 * Write therefore cannot be split by another thread. The file stays open only between Open and
 * Close. In weekday or date mode Open recomputes the base name from the current day, and it
 * rebuilds the path unless SetName has fixed it.
 */
#include "framework/logfile.h"

// The logs live as long as the process: threads that end while it exits still write to them.
CLogFileRow& g_logComm = *new CLogFileRow;
CLogFileRow& g_logUserInfo = *new CLogFileRow;
CLogFileRow& g_logErrorAct = *new CLogFileRow;

CLogFileRow::CLogFileRow()
{
    // Fills the date and time texts at once: the banner uses them, and otherwise only time-stamped
    // lines and the naming modes refresh them.
    UpdateTime();
}

CLogFileRow::~CLogFileRow()
{
    Close();
}

void CLogFileRow::BuildPath()
{
    m_strName = m_strBase + m_strExt;
    m_strPath = NLib::JoinPath(m_strDir, m_strName).ToCString();
}

void CLogFileRow::SetName(const char* pszName)
{
    std::lock_guard lock(m_mutex);
    m_bNameFixed = true;
    m_strBase = pszName;
    BuildPath();
}

void CLogFileRow::SetDirectory(const char* pszDir)
{
    std::lock_guard lock(m_mutex);
    m_strDir = pszDir;
    BuildPath();
}

void CLogFileRow::UpdateTime()
{
    std::lock_guard lock(m_mutex);
    static const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    m_stamp = CTime::GetCurrentTime();
    m_strDate = m_stamp.Format("%d.%m.%Y");
    m_strTime = m_stamp.Format("%H:%M:%S");
    m_nMonth = m_stamp.GetMonth();
    m_nDay = m_stamp.GetDay();
    m_nWeekday = m_stamp.GetDayOfWeek();
    // GetDayOfWeek counts 1 for Sunday to 7 for Saturday, so 4 picks "Wednesday"; any other value
    // gives "unknown".
    m_strWeekday = m_nWeekday >= 1 && m_nWeekday <= 7 ? kWeekdays[m_nWeekday - 1] : "unknown";
}

void CLogFileRow::Clear()
{
    std::lock_guard lock(m_mutex);
    // A failed Open is taken as a missing directory, which is created one level deep.
    if (!m_logFile.Open(m_strPath))
        NLib::CreateDir(m_strDir);
    // A non-empty file is recreated, which empties it; an empty file is left as it is.
    if (m_logFile.GetSize() != 0)
    {
        m_logFile.Close();
        m_logFile.Create(m_strPath);
    }
    m_logFile.Close();
}

bool CLogFileRow::Open()
{
    std::lock_guard lock(m_mutex);
    if (!m_bEnabled)
        return false;
    if (m_bWeekdayName || m_bDateName)
    {
        // The name follows the day of the line about to be written, not of the last one.
        UpdateTime();
        if (m_bWeekdayName)
            m_strBase = m_strWeekday;
        if (m_bDateName)
            m_strBase = m_stamp.Format("%Y_%m_%d");
    }
    if (!m_bNameFixed)
        BuildPath();

    if (!m_logFile.Open(m_strPath) && (!NLib::CreateDir(m_strDir) || !m_logFile.Open(m_strPath)))
        return false;
    // With the default limit of 50000000 bytes, a file of 50000001 bytes is copied to the base
    // name plus "_Old" and the extension.
    if (m_logFile.GetSize() > m_nMaxSize)
    {
        m_logFile.Close();
        const CString old = NLib::JoinPath(m_strDir, m_strBase + "_Old" + m_strExt).ToCString();
        // Only a complete copy lets the log start anew; otherwise it keeps its lines.
        if (NLib::CopyFileData(m_strPath, old).Get() == 1)
            m_logFile.Create(m_strPath);
        else
            m_logFile.Open(m_strPath);
    }
    if (!m_logFile.IsOpen())
        return false;
    m_logFile.Seek(m_logFile.GetSize());
    // Open does not reset m_nLines, so the banner goes only in front of the first line this writer
    // writes, not into every new file.
    if (m_bBanner && m_nLines == 0)
    {
        CString banner;
        banner.Format("%s %s: ================= start logging ====================", m_strDate.GetString(),
                      m_strTime.GetString());
        m_logFile.WriteLine(banner);
    }
    return true;
}

bool CLogFileRow::WriteLine(const char* pszText)
{
    std::lock_guard lock(m_mutex);
    if (!m_bEnabled)
        return false;
    CString line;
    if (m_bTimeStamp)
    {
        UpdateTime();
        line.Format("%s %s: ", m_strDate.GetString(), m_strTime.GetString());
    }
    line += pszText;
    // Blanking CR and LF keeps each call to exactly one line in the file.
    line.Replace(U'\r', U' ');
    line.Replace(U'\n', U' ');
    m_logFile.WriteLine(line);
    ++m_nLines;
    return true;
}

bool CLogFileRow::Close()
{
    std::lock_guard lock(m_mutex);
    m_logFile.Close();
    return true;
}

bool CLogFileRow::Write(const char* pszText)
{
    std::lock_guard lock(m_mutex);
    if (!Open())
        return false;
    WriteLine(pszText);
    Close();
    return true;
}

bool CLogFileRow::WriteError(const char* pszText)
{
    std::lock_guard lock(m_mutex);
    const bool bTimeStamp = m_bTimeStamp;
    Write(CString("Error: ") + pszText);
    m_bTimeStamp = false;
    CString line;
    line.Format("      last question: %s last answer: %s", m_strQuestion.GetString(), m_strAnswer.GetString());
    Write(line);
    // WriteLine turns the "\n" into a blank, so the separator is a blank followed by 69 dashes,
    // with no time stamp.
    Write(CString("\n") + CString('-', 69));
    m_bTimeStamp = bTimeStamp;
    return false;
}
