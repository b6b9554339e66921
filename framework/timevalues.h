// Points in time, spans and broken-down local dates, all on seconds since 1970 (64-bit) and
// the program's clock. Local-time conversions are thread-safe.
#pragma once

#include "framework/str.h"
#include "platform/base/ctime.h"

#include <compare>
#include <cstdint>
#include <string>

namespace NLib
{

class CYearMonth;

// Years of two digits: below 50 are 20xx, 50 to 99 are 19xx; 100 and above are kept.
int ExpandYear(int nYear);

// A span of time in seconds.
class CDuration
{
  public:
    CDuration() = default;
    explicit CDuration(std::int64_t nSeconds) : m_nSeconds(nSeconds)
    {
    }
    CDuration(std::int64_t nDays, int nHours, int nMinutes, int nSeconds);

    // Whole days, hours and minutes of the span (truncated towards 0).
    std::int64_t GetDays() const
    {
        return m_nSeconds / 86400;
    }
    std::int64_t GetHours() const
    {
        return m_nSeconds / 3600;
    }
    std::int64_t GetMinutes() const
    {
        return m_nSeconds / 60;
    }
    std::int64_t GetSeconds() const
    {
        return m_nSeconds;
    }
    bool IsPositive() const
    {
        return m_nSeconds > 0;
    }

    auto operator<=>(const CDuration&) const = default;

  private:
    std::int64_t m_nSeconds = 0;
};

// A point in time. 0 is the empty value, -1 the result of a failed conversion.
class CDateTime
{
  public:
    CDateTime() = default;
    CDateTime(std::int64_t nSeconds) : m_nTime(nSeconds)
    {
    }
    CDateTime(const CTime& t) : m_nTime(t.GetTime())
    {
    }
    // Local date and time; nDST: 0 standard time, 1 daylight saving, -1 decided by the system.
    CDateTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond, int nDST);
    // "day.month.year hour:minute:second", either part may be missing.
    explicit CDateTime(const CStr& text);
    // A date "day.month.year" or "year-month-day" and a time "hour:minute:second".
    CDateTime(const CStr& date, const CStr& time);

    static CDateTime Now();
    void SetNow();

    CTime ToCTime() const
    {
        return CTime(m_nTime);
    }
    CDuration AsDuration() const
    {
        return CDuration(m_nTime);
    }
    std::int64_t GetTime() const
    {
        return m_nTime;
    }

    // Local fields; year, month and day read 1900, 1 and 1 and the others 0 when the value
    // has no local time.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // 0 = Sunday.
    int GetDayOfWeek() const;

    auto operator<=>(const CDateTime&) const = default;
    CDuration operator-(const CDateTime& other) const
    {
        return CDuration(m_nTime - other.m_nTime);
    }
    CDateTime& operator+=(const CDuration& d)
    {
        m_nTime += d.GetSeconds();
        return *this;
    }
    CDateTime& operator-=(const CDuration& d)
    {
        m_nTime -= d.GetSeconds();
        return *this;
    }

    // "hh:mm:ss" or "hh:mm"; empty when the value has no local time (as all formatters).
    CStr FormatTime(bool bSeconds = true) const;
    // "dd.mm.yyyy" or "dd.mm.yy".
    CStr FormatDate(bool bFourDigitYear = true) const;
    // "hhmm".
    CStr FormatTimeCompact() const;
    // "yymmdd" or "yyyymmdd".
    CStr FormatDateCompact(bool bFourDigitYear) const;
    // The C run time's fixed English text, e.g. "Thu Mar  5 07:08:09 2026\n".
    CStr FormatLong() const;
    std::wstring FormatLongW() const;

    // Sets the computer's clock; false when the value has no local time or the process may
    // not set the clock.
    static bool SetLocalTime(std::int64_t nSeconds);

  protected:
    std::int64_t m_nTime = 0;
};

// A point in time with date parsing, day stepping and compact date formats.
class CDateTimeEx : public CDateTime
{
  public:
    enum
    {
        eParseYearFirst = 1, // compact texts start with the year
        eParseDST = 2        // kept for callers; daylight saving is always decided by the date
    };

    CDateTimeEx() = default;
    CDateTimeEx(const CDateTime& t) : CDateTime(t)
    {
    }
    CDateTimeEx(std::int64_t nSeconds) : CDateTime(nSeconds)
    {
    }
    CDateTimeEx(int nSeconds) : CDateTime(static_cast<std::int64_t>(nSeconds))
    {
    }
    // Rounded to the nearest whole second (halves away from zero); NaN, or a value beyond the
    // 64-bit range, is no time (-1, a failed conversion).
    explicit CDateTimeEx(double dSeconds);
    CDateTimeEx(const CStr& text, int nFlags);
    // Local midnight of the day.
    CDateTimeEx(int nDay, int nMonth, int nYear);

    // "d.m.y" (two- or four-digit year), or compact "ddmmyy", "ddmmyyyy"; with
    // eParseYearFirst "yymmdd", "yyyymmdd", "yyyy-mm-dd". Local midnight of that day;
    // 0 when nothing was read, -1 when the fields form no date. True when a date came out.
    bool Parse(const CStr& text, int nFlags);

    bool IsEmpty() const
    {
        return m_nTime == 0;
    }
    void Clear()
    {
        m_nTime = 0;
    }
    CYearMonth GetYearMonth() const;

    // bFourDigitYear/bCompact: "yyyymmdd", "dd.mm.yyyy", "yymmdd", "dd.mm.yy".
    CStr FormatDateEx(bool bFourDigitYear, bool bCompact) const;

    // Calendar days: the local time of day is kept across daylight-saving changes.
    void AddDays(int n);
    void SubDays(int n)
    {
        AddDays(-n);
    }
    CDateTimeEx PlusDays(int n) const;
    CDateTimeEx MinusDays(int n) const
    {
        return PlusDays(-n);
    }
    void NextDay()
    {
        AddDays(1);
    }
    void PrevDay()
    {
        AddDays(-1);
    }

    // Local midnight of the current day.
    static CDateTimeEx Today();
    // "dd.mm.yyyy" of the current day.
    static CStr TodayText();
};

// A pair of points in time.
class CPeriod
{
  public:
    CPeriod() = default;
    CPeriod(const CDateTime& from, const CDateTime& to) : m_from(from), m_to(to)
    {
    }

    // By the start, then by the end.
    auto operator<=>(const CPeriod&) const = default;
    bool IsValid() const
    {
        return m_from < m_to;
    }
    CDuration GetLength() const
    {
        return m_to - m_from;
    }
    // The later start and the earlier end.
    CPeriod Intersect(const CPeriod& other) const;
    // Starting before the other: [from, other.from]; else [other.to, to].
    CPeriod Outside(const CPeriod& other) const;

    CDateTime m_from;
    CDateTime m_to;
};

// A month of a year; month 0 is the empty value.
class CYearMonth
{
  public:
    CYearMonth() = default;
    CYearMonth(int nYear, int nMonth) : m_nYear(nYear), m_nMonth(nMonth)
    {
    }
    explicit CYearMonth(const CDateTime& t);
    // "month.year"; a text that names no month gives the empty value.
    explicit CYearMonth(const CStr& text);

    bool IsValid() const
    {
        return m_nMonth > 0;
    }
    int GetYear() const
    {
        return m_nYear;
    }
    int GetMonth() const
    {
        return m_nMonth;
    }
    // First and last second of the month (local time).
    CDateTime GetStart() const;
    CDateTime GetEnd() const;

    bool operator==(const CYearMonth&) const = default;
    std::strong_ordering operator<=>(const CYearMonth& other) const
    {
        return Index() <=> other.Index();
    }
    // Difference in months.
    int operator-(const CYearMonth& other) const
    {
        return Index() - other.Index();
    }
    void Next();
    void Prev();

  private:
    int Index() const
    {
        return m_nYear * 12 + m_nMonth;
    }
    int m_nYear = 0;
    int m_nMonth = 0;
};

// A local calendar day; all fields 0 is the empty value.
class CDay
{
  public:
    CDay() = default;
    CDay(int nYear, int nMonth, int nDay) : m_nYear(nYear), m_nMonth(nMonth), m_nDay(nDay)
    {
    }
    explicit CDay(const CDateTime& t);
    // 0 gives the empty day.
    explicit CDay(std::int64_t nSeconds);

    bool IsEmpty() const
    {
        return m_nYear == 0 && m_nMonth == 0 && m_nDay == 0;
    }
    int GetYear() const
    {
        return m_nYear;
    }
    int GetMonth() const
    {
        return m_nMonth;
    }
    int GetDay() const
    {
        return m_nDay;
    }
    // 00:00:00 and 23:59:59 of the day (local time).
    CDateTime GetStart() const;
    CDateTime GetEnd() const;

    // By the calendar day, also for fields out of their range (the 32nd of a month).
    std::strong_ordering operator<=>(const CDay& other) const
    {
        return Number() <=> other.Number();
    }
    // Difference in calendar days.
    int operator-(const CDay& other) const
    {
        return static_cast<int>(Number() - other.Number());
    }

    // Calendar days, whatever the length of the days in between.
    void AddDays(int n);
    void SubDays(int n)
    {
        AddDays(-n);
    }
    CDay PlusDays(int n) const;
    CDay MinusDays(int n) const
    {
        return PlusDays(-n);
    }
    void NextDay()
    {
        AddDays(1);
    }
    void PrevDay()
    {
        AddDays(-1);
    }

    // "dd.mm.yy" with the year as stored; empty when the day is 0.
    CStr Format() const;

  private:
    std::int64_t Number() const;
    int m_nYear = 0;
    int m_nMonth = 0;
    int m_nDay = 0;
};

// A local minute.
class CDayMinute
{
  public:
    CDayMinute() = default;
    CDayMinute(int nYear, int nMonth, int nDay, int nHour, int nMinute)
        : m_nYear(nYear), m_nMonth(nMonth), m_nDay(nDay), m_nHour(nHour), m_nMinute(nMinute)
    {
    }
    explicit CDayMinute(const CDateTime& t);
    explicit CDayMinute(std::int64_t nSeconds);

    int GetYear() const
    {
        return m_nYear;
    }
    int GetMonth() const
    {
        return m_nMonth;
    }
    int GetDay() const
    {
        return m_nDay;
    }
    int GetHour() const
    {
        return m_nHour;
    }
    int GetMinute() const
    {
        return m_nMinute;
    }
    // Second 0 and second 59 of the minute.
    CDateTime GetStart() const;
    CDateTime GetEnd() const;

    // By the local minute's start.
    std::strong_ordering operator<=>(const CDayMinute& other) const
    {
        return GetStart() <=> other.GetStart();
    }
    // Difference in whole minutes.
    std::int64_t operator-(const CDayMinute& other) const
    {
        return (GetStart() - other.GetStart()).GetMinutes();
    }
    void Next();
    void Prev();
    CDayMinute MinusMinutes(int n) const;

  private:
    void SetFrom(const CDateTime& t);
    int m_nYear = 0;
    int m_nMonth = 0;
    int m_nDay = 0;
    int m_nHour = 0;
    int m_nMinute = 0;
};

extern const CPeriod g_periodNull;
extern const CDateTime g_dateNull;

} // namespace NLib
