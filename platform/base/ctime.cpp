/*
 * Turns broken-down local fields into seconds through NPlat::MakeLocalTime and back through
 * GetLocalTm. Every getter and Format call GetLocalTm on each use, so each call converts anew. A
 * value that fails GetLocalTm reads as a zeroed tm with day 1.
 */
#include "platform/base/ctime.h"

#include "platform/base/clock.h"

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    std::tm tm{};
    tm.tm_year = nYear - 1900;
    tm.tm_mon = nMonth - 1;
    tm.tm_mday = nDay;
    tm.tm_hour = nHour;
    tm.tm_min = nMin;
    tm.tm_sec = nSec;
    tm.tm_isdst = nDST;
    m_time = NPlat::MakeLocalTime(tm);
}

CTime CTime::GetCurrentTime()
{
    return CTime(NPlat::Now());
}

bool CTime::GetLocalTm(std::tm& tm) const
{
    // Times before 1970 have no local time, as on the platform the program was made for.
    if (m_time >= 0)
    {
        tm = NPlat::LocalTime(m_time);
        // A day of 0 cannot be a real date, so it marks a conversion that failed.
        if (tm.tm_mday != 0)
            return true;
    }
    tm = std::tm{};
    tm.tm_mday = 1;
    return false;
}

namespace
{
int Field(const CTime& t, int std::tm::*field)
{
    std::tm tm{};
    t.GetLocalTm(tm);
    return tm.*field;
}
} // namespace

int CTime::GetYear() const
{
    return Field(*this, &std::tm::tm_year) + 1900;
}

int CTime::GetMonth() const
{
    return Field(*this, &std::tm::tm_mon) + 1;
}

int CTime::GetDay() const
{
    return Field(*this, &std::tm::tm_mday);
}

int CTime::GetHour() const
{
    return Field(*this, &std::tm::tm_hour);
}

int CTime::GetMinute() const
{
    return Field(*this, &std::tm::tm_min);
}

int CTime::GetSecond() const
{
    return Field(*this, &std::tm::tm_sec);
}

int CTime::GetDayOfWeek() const
{
    return Field(*this, &std::tm::tm_wday) + 1;
}

CString CTime::Format(const char* pszFormat) const
{
    std::tm tm{};
    if (!pszFormat || !GetLocalTm(tm))
        return CString();
    char buf[256];
    // strftime returns 0 when the text doesn't fit in 256 bytes or is empty, and either case gives
    // an empty CString.
    const std::size_t n = std::strftime(buf, sizeof buf, pszFormat, &tm);
    return CString(buf, static_cast<int>(n));
}
