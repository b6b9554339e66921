/*
 * Converts between civil dates and OLE day numbers and does the arithmetic on them. DaysFromCivil
 * and CivilFromDays count days from 1970-01-01, and kOleEpoch shifts that count so that 30.12.1899
 * is day 0. A negative OLE value carries its time of day as a positive fraction, so ordering and
 * every date sum go through ToLinear and back through FromLinear; equality alone compares the
 * stored value. Split is the one place that turns a value into parts, and each getter and Format
 * call it anew.
 */
#include "platform/db/oledatetime.h"

#include "platform/base/clock.h"

#include <cmath>

namespace
{
constexpr long long kSecondsPerDay = 86400;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, int m, int d)
{
    // Counts years from March, so a leap day falls at the end of the counted year; January and
    // February belong to the year before.
    y -= m <= 2 ? 1 : 0;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Example: 1970-01-01 gives 0 and 1899-12-30 gives -25569, the value kOleEpoch takes.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

const long long kOleEpoch = DaysFromCivil(1899, 12, 30);
constexpr double kMinDate = -657434.0; // 01.01.100
constexpr double kMaxDate = 2958465.0; // 31.12.9999

// An OLE date before the epoch keeps its time of day as a positive fraction (-1.25 is
// 29.12.1899 06:00); the linear form counts days straight through.
double ToLinear(double dt)
{
    // Example: -1.25 gives trunc -1 plus 0.25, so -0.75, which lies between -1 (29.12.1899 00:00)
    // and 0.
    if (dt >= 0)
        return dt;
    const double day = std::trunc(dt);
    return day + std::fabs(dt - day);
}

double FromLinear(double lin)
{
    if (lin >= 0)
        return lin;
    // Inverse of ToLinear: -0.75 floors to -1 with fraction 0.25 and gives -1.25 again; a whole
    // day such as -2.0 stays as it is.
    const double day = std::floor(lin);
    const double frac = lin - day;
    return frac == 0 ? day : day - frac;
}

bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12; SetDateTime checks the month before it calls this.
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}
} // namespace

COleDateTimeSpan::COleDateTimeSpan(long lDays, int nHours, int nMins, int nSecs)
{
    SetDateTimeSpan(lDays, nHours, nMins, nSecs);
}

void COleDateTimeSpan::SetDateTimeSpan(long lDays, int nHours, int nMins, int nSecs)
{
    // Computed in 64 bits so that large hour counts don't overflow int; 1 day, 6 hours, 0, 0 gives
    // 1.25.
    const long long secs = static_cast<long long>(nHours) * 3600 + static_cast<long long>(nMins) * 60 + nSecs;
    m_span = static_cast<double>(lDays) + static_cast<double>(secs) / kSecondsPerDay;
}

long long COleDateTimeSpan::GetTotalSeconds() const
{
    // Rounding absorbs the binary error of the fraction: 1.25 days gives 108000 seconds.
    return std::llround(m_span * kSecondsPerDay);
}

long COleDateTimeSpan::GetDays() const
{
    // Integer division truncates toward zero, so the parts of a negative span share its sign:
    // -90000 seconds give -1 day and -1 hour.
    return static_cast<long>(GetTotalSeconds() / kSecondsPerDay);
}

int COleDateTimeSpan::GetHours() const
{
    return static_cast<int>(GetTotalSeconds() % kSecondsPerDay / 3600);
}

int COleDateTimeSpan::GetMinutes() const
{
    return static_cast<int>(GetTotalSeconds() % 3600 / 60);
}

int COleDateTimeSpan::GetSeconds() const
{
    return static_cast<int>(GetTotalSeconds() % 60);
}

COleDateTime::COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
{
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
}

BOOL COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
{
    // The month is tested before DaysInMonth runs, because that function indexes its table by the
    // month. On failure m_dt is unchanged, so the constructor keeps its 0.0.
    if (nYear < 100 || nYear > 9999 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > DaysInMonth(nYear, nMonth) ||
        nHour < 0 || nHour > 23 || nMin < 0 || nMin > 59 || nSec < 0 || nSec > 59)
        return FALSE;
    const long long days = DaysFromCivil(nYear, nMonth, nDay) - kOleEpoch;
    const double frac = static_cast<double>(nHour * 3600 + nMin * 60 + nSec) / kSecondsPerDay;
    // Example: 01.01.1900 06:00 is 2 days after the epoch plus 0.25, so 2.25; dates before the
    // epoch pass through FromLinear.
    m_dt = FromLinear(static_cast<double>(days) + frac);
    return TRUE;
}

COleDateTime::TParts COleDateTime::Split() const
{
    // 01.01.100 to 31.12.9999; anything else (a damaged field) is no date.
    if (!(m_dt >= kMinDate && m_dt < kMaxDate + 1))
        return {-1, -1, -1, -1, -1, -1};
    const double lin = ToLinear(m_dt);
    long long days = static_cast<long long>(std::floor(lin));
    // The fraction is rounded to whole seconds. A value just under the next day rounds to 86400
    // and is carried into the day.
    long long secs = std::llround((lin - static_cast<double>(days)) * kSecondsPerDay);
    if (secs >= kSecondsPerDay)
    {
        ++days;
        secs -= kSecondsPerDay;
    }
    TParts p{};
    CivilFromDays(days + kOleEpoch, p.year, p.month, p.day);
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>(secs % 3600 / 60);
    p.second = static_cast<int>(secs % 60);
    return p;
}

int COleDateTime::GetYear() const
{
    return Split().year;
}

int COleDateTime::GetMonth() const
{
    return Split().month;
}

int COleDateTime::GetDay() const
{
    return Split().day;
}

int COleDateTime::GetHour() const
{
    return Split().hour;
}

int COleDateTime::GetMinute() const
{
    return Split().minute;
}

int COleDateTime::GetSecond() const
{
    return Split().second;
}

COleDateTime COleDateTime::GetCurrentTime()
{
    const std::tm tm = NPlat::LocalTime(NPlat::Now());
    // tm_sec may be 60 for a leap second, which SetDateTime would reject.
    return COleDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59));
}

CString COleDateTime::Format() const
{
    const TParts p = Split();
    if (p.year < 0)
        return CString();
    // At 30.12.1899 00:00 both hasDate and hasTime are false, so the date is printed rather than
    // an empty text.
    const bool hasTime = p.hour != 0 || p.minute != 0 || p.second != 0;
    const bool hasDate = !(p.year == 1899 && p.month == 12 && p.day == 30);
    CString s;
    if (hasDate || !hasTime)
        s.Format("%02d.%02d.%04d", p.day, p.month, p.year);
    if (hasTime)
    {
        if (!s.IsEmpty())
            s += " ";
        s.AppendFormat("%02d:%02d:%02d", p.hour, p.minute, p.second);
    }
    return s;
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& s) const
{
    // Adds in linear form: -1.25 (29.12.1899 06:00) plus 0.5 is -0.75 + 0.5 = -0.25 linear, which
    // FromLinear turns into -1.75, 29.12.1899 18:00.
    return COleDateTime(FromLinear(ToLinear(m_dt) + s.m_span));
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& s) const
{
    return COleDateTime(FromLinear(ToLinear(m_dt) - s.m_span));
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& o) const
{
    return COleDateTimeSpan(ToLinear(m_dt) - ToLinear(o.m_dt));
}

bool COleDateTime::operator<(const COleDateTime& o) const
{
    // Raw values do not order correctly before the epoch: -1.5 (29.12.1899 12:00) is below -1.25
    // (06:00) though it is later; in linear form they are -0.5 and -0.75.
    return ToLinear(m_dt) < ToLinear(o.m_dt);
}
