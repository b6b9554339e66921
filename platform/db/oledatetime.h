// Points in time and spans as OLE day numbers: days since 30.12.1899 00:00, the time of day as
// the fraction. The database stores Date/Time fields in this form.
#pragma once

#include "platform/base/cstring.h"

using DATE = double;

class COleDateTimeSpan
{
  public:
    COleDateTimeSpan() = default;
    explicit COleDateTimeSpan(double dblSpanDays) : m_span(dblSpanDays)
    {
    }
    COleDateTimeSpan(long lDays, int nHours, int nMins, int nSecs);

    void SetDateTimeSpan(long lDays, int nHours, int nMins, int nSecs);

    // Whole seconds, rounded to the nearest second.
    long long GetTotalSeconds() const;
    long GetDays() const;
    int GetHours() const;
    int GetMinutes() const;
    int GetSeconds() const;

    COleDateTimeSpan operator+(const COleDateTimeSpan& o) const
    {
        return COleDateTimeSpan(m_span + o.m_span);
    }
    COleDateTimeSpan operator-(const COleDateTimeSpan& o) const
    {
        return COleDateTimeSpan(m_span - o.m_span);
    }
    auto operator<=>(const COleDateTimeSpan& o) const = default;

    double m_span = 0.0;
};

class COleDateTime
{
  public:
    COleDateTime() = default;
    COleDateTime(DATE dt) : m_dt(dt)
    {
    }
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);

    // FALSE (and the value unchanged) when a part is out of range.
    BOOL SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);

    // -1 for a value outside 01.01.100 to 31.12.9999.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;

    // The local time now, from the program's clock.
    static COleDateTime GetCurrentTime();

    // "dd.mm.yyyy hh:mm:ss"; the date alone at midnight, the time alone on day 0; empty for a
    // value that is no date.
    CString Format() const;

    operator DATE() const
    {
        return m_dt;
    }
    COleDateTime operator+(const COleDateTimeSpan& s) const;
    COleDateTime operator-(const COleDateTimeSpan& s) const;
    COleDateTimeSpan operator-(const COleDateTime& o) const;
    bool operator==(const COleDateTime& o) const
    {
        return m_dt == o.m_dt;
    }
    bool operator<(const COleDateTime& o) const;

    DATE m_dt = 0.0;

  private:
    struct TParts
    {
        int year, month, day, hour, minute, second;
    };
    TParts Split() const;
};
