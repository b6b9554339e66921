// CTime: a point in time in whole seconds since 1970, read from the program's clock and
// shown in local time.
#pragma once

#include "platform/base/cstring.h"

#include <cstdint>
#include <ctime>

class CTime
{
  public:
    CTime() = default;
    CTime(std::int64_t t) : m_time(t)
    {
    }
    // Local date and time; nDST: 0 standard time, 1 daylight saving, -1 decided by the system.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);

    // The current time of the program's clock.
    static CTime GetCurrentTime();

    std::int64_t GetTime() const
    {
        return m_time;
    }
    // Local broken-down time; false (and 1900-01-01 00:00:00) when the value has none.
    bool GetLocalTm(std::tm& tm) const;

    // Local fields; a value without local time reads 1900-01-01 00:00:00, a Sunday.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // 1 = Sunday ... 7 = Saturday.
    int GetDayOfWeek() const;

    // strftime of the local time; empty when the value has no local time.
    CString Format(const char* pszFormat) const;

    auto operator<=>(const CTime&) const = default;

  private:
    std::int64_t m_time = 0;
};
