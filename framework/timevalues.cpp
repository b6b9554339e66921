/*
 * Keeps time values as 64-bit seconds since 1970. CDateTime converts to and from local broken-down
 * time through CTime, parses dotted, dashed and compact texts field by field, and formats
 * fixed-width texts through snprintf. CDateTimeEx adds date-only parsing to local midnight, and
 * day stepping that rebuilds the time from local fields so that CTime settles the month overflow
 * and the daylight-saving choice. CDay counts calendar days on a proleptic Gregorian day number
 * without any clock conversion, while CYearMonth and CDayMinute rebuild their bounds through local
 * time. Failed conversions give -1, and the formatters give an empty text.
 */
#include "framework/timevalues.h"

#include "platform/base/clock.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace NLib
{

const CPeriod g_periodNull;
const CDateTime g_dateNull;

namespace
{
// Local broken-down time; false for values before 1970 and values the system cannot convert.
bool Local(std::int64_t t, std::tm& tm)
{
    return CTime(t).GetLocalTm(tm);
}

// Seconds of a local time; -1 when the fields form no time from 1970 on.
std::int64_t MakeTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond, int nDST)
{
    const std::int64_t t = CTime(nYear, nMonth, nDay, nHour, nMinute, nSecond, nDST).GetTime();
    // Every negative result of CTime collapses to -1, so callers see one failure value.
    return t < 0 ? -1 : t;
}

CStr Printf(const char* fmt, int a, int b, int c = 0)
{
    char buf[64];
    // Always passes three numbers; a format with fewer conversions ignores the extra ones, and
    // output longer than 63 characters is cut.
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return CStr(buf);
}

int Num(std::string_view s)
{
    // The copy adds the terminator that a string_view lacks; atoi reads the leading digits and
    // gives 0 for no number, e.g. "07x" gives 7 and "" gives 0.
    return std::atoi(std::string(s).c_str());
}

// The text between from and the next stop character (or the end); from moves behind it.
// False when the stop character is required and missing.
bool Field(std::string_view s, std::size_t& from, char stop, bool bRequired, int& value)
{
    // A previous field that ran to the end of the text leaves from at size()+1, so every later
    // field reports false.
    if (from > s.size())
        return false;
    const std::size_t end = s.find(stop, from);
    if (end == std::string_view::npos && bRequired)
        return false;
    const std::size_t stopAt = end == std::string_view::npos ? s.size() : end;
    value = Num(s.substr(from, stopAt - from));
    // Example: s "12.03.2026", from 3, stop '.': end 5, value Num("03") = 3, from 6.
    from = stopAt + 1;
    return true;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    // Rounds towards minus infinity for a positive b, e.g. FloorDiv(-1, 12) = -1 where plain
    // division gives 0.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Days since 1970-01-01 of a proleptic Gregorian date (the month may lie outside 1..12).
std::int64_t DayNumber(std::int64_t y, std::int64_t m, std::int64_t d)
{
    // Normalises the month into 1..12 with a year carry: month 13 gives the next year's month 1,
    // and month 0 the previous year's month 12.
    y += FloorDiv(m - 1, 12);
    m -= 12 * FloorDiv(m - 1, 12);
    // Counts years from March, so January and February belong to the previous year and the leap
    // day ends the counted year.
    y -= m <= 2;
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    // Days from March 1 to the first of the month: March gives 0 and January gives (153*10+2)/5 =
    // 306.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Trace for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080; 584388 + 135080 -
    // 719468 + 0 = 0.
    return era * 146097 + doe - 719468 + (d - 1);
}

void DateOfNumber(std::int64_t z, int& nYear, int& nMonth, int& nDay)
{
    // The inverse of DayNumber. Trace for z 0: era 4, doe 135080, yoe 369, doy 306, mp 10, which
    // gives day 1, month 1 and year 369 + 1600 + 1 = 1970.
    z += 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    nDay = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    nMonth = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    nYear = static_cast<int>(yoe + era * 400 + (nMonth <= 2));
}
} // namespace

int ExpandYear(int nYear)
{
    if (nYear < 50)
        return 2000 + nYear;
    if (nYear < 100)
        return 1900 + nYear;
    return nYear;
}

// Each part is widened before the multiplication, e.g. (1, 2, 3, 4) gives 86400 + 7200 + 180 + 4 =
// 93784.
CDuration::CDuration(std::int64_t nDays, int nHours, int nMinutes, int nSeconds)
    : m_nSeconds(nDays * 86400 + std::int64_t{nHours} * 3600 + std::int64_t{nMinutes} * 60 + nSeconds)
{
}

// ---- CDateTime

CDateTime::CDateTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond, int nDST)
    : m_nTime(MakeTime(nYear, nMonth, nDay, nHour, nMinute, nSecond, nDST))
{
}

CDateTime::CDateTime(const CStr& text)
{
    const std::string_view s(static_cast<const char*>(text));
    const std::size_t dot = s.find('.');
    // A date is only read when the first dot stands after one or two digits; a time needs a ':'
    // after the first character.
    const bool bDate = dot == 1 || dot == 2;
    bool bTime = s.find(':', 1) != std::string_view::npos;
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (bDate)
    {
        day = Num(s.substr(0, dot));
        std::size_t pos = dot + 1;
        // A return leaves m_nTime at 0, the empty value; the same holds for the other early
        // returns.
        if (!Field(s, pos, '.', true, month))
            return;
        // With no blank after the month, the text holds only a date, so any ':' is ignored.
        if (s.find(' ', pos) == std::string_view::npos)
            bTime = false;
        Field(s, pos, ' ', false, year);
        // Unlike ExpandYear, every two-digit year lands in 20xx, so "5.3.99" reads as 2099.
        if (year < 100)
            year += 2000;
    }
    if (bTime)
    {
        const std::size_t blank = s.find(' ');
        // Example: "05.03.2026 07:08:09" gives day 5, month 3, year 2026, then pos 11, hour 7,
        // minute 8, second 9.
        std::size_t pos = blank != std::string_view::npos && blank > 0 ? blank + 1 : 0;
        if (!Field(s, pos, ':', true, hour) || !Field(s, pos, ':', true, minute))
            return;
        Field(s, pos, ' ', false, second);
    }
    // Daylight saving follows the date, so a local text reads as the clock on the wall showed it.
    m_nTime = MakeTime(year, month, day, hour, minute, second, -1);
}

CDateTime::CDateTime(const CStr& date, const CStr& time)
{
    const std::string_view d(static_cast<const char*>(date));
    const std::string_view t(static_cast<const char*>(time));
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    std::size_t pos = 0;
    // A dotted date is day.month.year with two-digit years moved to 20xx; a dashed date is
    // year-month-day, with its year taken as written.
    if (d.find('.') != std::string_view::npos)
    {
        Field(d, pos, '.', true, day);
        if (!Field(d, pos, '.', true, month))
            return;
        Field(d, pos, ' ', false, year);
        if (year < 100)
            year += 2000;
    }
    else if (d.find('-') != std::string_view::npos)
    {
        Field(d, pos, '-', true, year);
        if (!Field(d, pos, '-', true, month))
            return;
        Field(d, pos, ' ', false, day);
    }
    else
        return;
    pos = 0;
    // The time text must hold at least two ':'-separated fields, or the value stays 0.
    if (!Field(t, pos, ':', true, hour) || !Field(t, pos, ':', true, minute))
        return;
    Field(t, pos, ' ', false, second);
    m_nTime = MakeTime(year, month, day, hour, minute, second, -1);
}

CDateTime CDateTime::Now()
{
    return CDateTime(NPlat::Now());
}

void CDateTime::SetNow()
{
    m_nTime = NPlat::Now();
}

int CDateTime::GetYear() const
{
    return ToCTime().GetYear();
}

int CDateTime::GetMonth() const
{
    return ToCTime().GetMonth();
}

int CDateTime::GetDay() const
{
    return ToCTime().GetDay();
}

int CDateTime::GetHour() const
{
    return ToCTime().GetHour();
}

int CDateTime::GetMinute() const
{
    return ToCTime().GetMinute();
}

int CDateTime::GetSecond() const
{
    return ToCTime().GetSecond();
}

int CDateTime::GetDayOfWeek() const
{
    return ToCTime().GetDayOfWeek() - 1;
}

CStr CDateTime::FormatTime(bool bSeconds) const
{
    std::tm tm{};
    if (!Local(m_nTime, tm))
        return CStr();
    return bSeconds ? Printf("%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec)
                    : Printf("%02d:%02d", tm.tm_hour, tm.tm_min);
}

CStr CDateTime::FormatDate(bool bFourDigitYear) const
{
    std::tm tm{};
    if (!Local(m_nTime, tm))
        return CStr();
    const int year = tm.tm_year + 1900;
    return bFourDigitYear ? Printf("%02d.%02d.%04d", tm.tm_mday, tm.tm_mon + 1, year)
                          : Printf("%02d.%02d.%02d", tm.tm_mday, tm.tm_mon + 1, year % 100);
}

CStr CDateTime::FormatTimeCompact() const
{
    std::tm tm{};
    if (!Local(m_nTime, tm))
        return CStr();
    return Printf("%02d%02d", tm.tm_hour, tm.tm_min);
}

CStr CDateTime::FormatDateCompact(bool bFourDigitYear) const
{
    std::tm tm{};
    if (!Local(m_nTime, tm))
        return CStr();
    const int year = tm.tm_year + 1900;
    return Printf(bFourDigitYear ? "%04d%02d%02d" : "%02d%02d%02d", bFourDigitYear ? year : year % 100, tm.tm_mon + 1,
                  tm.tm_mday);
}

CStr CDateTime::FormatLong() const
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    if (!Local(m_nTime, tm))
        return CStr();
    char buf[64];
    // %.3s cuts each name to three letters, and %3d pads the day with blanks, as in "Mar  5".
    std::snprintf(buf, sizeof buf, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[tm.tm_wday], kMonths[tm.tm_mon],
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
    return CStr(buf);
}

std::wstring CDateTime::FormatLongW() const
{
    const CStr text = FormatLong();
    const std::string_view s(static_cast<const char*>(text));
    // Widened byte by byte; the text holds only ASCII letters, digits and blanks, so each
    // character keeps its value.
    return std::wstring(s.begin(), s.end());
}

bool CDateTime::SetLocalTime(std::int64_t nSeconds)
{
    std::tm tm{};
    // A value without local time is refused before the clock is touched.
    if (!Local(nSeconds, tm))
        return false;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(nSeconds);
    ts.tv_nsec = 0;
    return clock_settime(CLOCK_REALTIME, &ts) == 0;
}

// ---- CDateTimeEx

namespace
{
// Whole seconds to the nearest (halves away from zero); a value the 64-bit seconds cannot hold,
// or no number at all, is a failed conversion (-1).
std::int64_t RoundSeconds(double dSeconds)
{
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    // 2^63 is exact as a double; the negated test also rejects NaN, because every comparison with
    // NaN is false.
    if (!(dSeconds >= -kLimit && dSeconds < kLimit))
        return -1;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::llround(dSeconds);
}
} // namespace

CDateTimeEx::CDateTimeEx(double dSeconds) : CDateTime(RoundSeconds(dSeconds))
{
}

CDateTimeEx::CDateTimeEx(const CStr& text, int nFlags)
{
    Parse(text, nFlags);
}

CDateTimeEx::CDateTimeEx(int nDay, int nMonth, int nYear) : CDateTime(nYear, nMonth, nDay, 0, 0, 0, -1)
{
}

bool CDateTimeEx::Parse(const CStr& text, int nFlags)
{
    const std::string_view s(static_cast<const char*>(text));
    int day = 0, month = 0, year = 0;
    const std::size_t dot = s.find('.');
    // A leading dot does not count as a dotted date, so ".5.26" falls to the compact forms.
    if (dot != std::string_view::npos && dot > 0)
    {
        day = Num(s.substr(0, dot));
        std::size_t pos = dot + 1;
        if (Field(s, pos, '.', true, month))
            year = ExpandYear(Num(s.substr(pos)));
        else
            month = 0;
    }
    else if (nFlags & eParseYearFirst)
    {
        switch (s.size())
        {
        case 6:
            year = ExpandYear(Num(s.substr(0, 2)));
            month = Num(s.substr(2, 2));
            day = Num(s.substr(4, 2));
            break;
        case 8:
            year = ExpandYear(Num(s.substr(0, 4)));
            month = Num(s.substr(4, 2));
            day = Num(s.substr(6, 2));
            break;
        // The fixed positions 5 and 8 skip the separators of "yyyy-mm-dd", whatever characters
        // they are.
        case 10:
            year = ExpandYear(Num(s.substr(0, 4)));
            month = Num(s.substr(5, 2));
            day = Num(s.substr(8, 2));
            break;
        default:
            break;
        }
    }
    else
    {
        // Lengths other than 6 and 8 leave month and year 0.
        day = Num(s.substr(0, 2));
        if (s.size() == 6)
        {
            month = Num(s.substr(2, 2));
            year = ExpandYear(Num(s.substr(4, 2)));
        }
        else if (s.size() == 8)
        {
            month = Num(s.substr(2, 2));
            year = ExpandYear(Num(s.substr(4, 4)));
        }
    }
    // A date names the local midnight of that day, whatever daylight saving is in force.
    m_nTime = MakeTime(year, month, day, 0, 0, 0, -1);
    // Both the empty 0 and the failed -1 report false.
    return m_nTime > 0;
}

CYearMonth CDateTimeEx::GetYearMonth() const
{
    return CYearMonth(static_cast<const CDateTime&>(*this));
}

CStr CDateTimeEx::FormatDateEx(bool bFourDigitYear, bool bCompact) const
{
    std::tm tm{};
    if (!Local(m_nTime, tm))
        return CStr();
    const int year = tm.tm_year + 1900;
    const int month = tm.tm_mon + 1;
    if (bFourDigitYear)
        return bCompact ? Printf("%04d%02d%02d", year, month, tm.tm_mday)
                        : Printf("%02d.%02d.%04d", tm.tm_mday, month, year);
    return bCompact ? Printf("%02d%02d%02d", year % 100, month, tm.tm_mday)
                    : Printf("%02d.%02d.%02d", tm.tm_mday, month, year % 100);
}

void CDateTimeEx::AddDays(int n)
{
    std::tm tm{};
    if (!Local(m_nTime, tm))
    {
        // Without local time, whole 86400-second days are added instead.
        m_nTime += std::int64_t{n} * 86400;
        return;
    }
    // The day field can leave the month's range; it goes to CTime unnormalised, with nDST -1, so
    // the wall-clock time stays across a daylight-saving change.
    m_nTime = MakeTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday + n, tm.tm_hour, tm.tm_min, tm.tm_sec, -1);
}

CDateTimeEx CDateTimeEx::PlusDays(int n) const
{
    CDateTimeEx t(*this);
    t.AddDays(n);
    return t;
}

CDateTimeEx CDateTimeEx::Today()
{
    const CDateTime now = CDateTime::Now();
    // Rebuilding from the fields drops the time of day.
    return CDateTimeEx(now.GetDay(), now.GetMonth(), now.GetYear());
}

CStr CDateTimeEx::TodayText()
{
    return CDateTime::Now().FormatDate(true);
}

// ---- CPeriod

CPeriod CPeriod::Intersect(const CPeriod& other) const
{
    // Disjoint periods give a start after the end, e.g. [1,2] with [5,6] gives [5,2]; IsValid then
    // returns false.
    return CPeriod(m_from < other.m_from ? other.m_from : m_from, m_to < other.m_to ? m_to : other.m_to);
}

CPeriod CPeriod::Outside(const CPeriod& other) const
{
    if (m_from < other.m_from)
        return CPeriod(m_from, other.m_from);
    // Only one side is returned, even when this period reaches past the other at both ends.
    return CPeriod(other.m_to, m_to);
}

// ---- CYearMonth

CYearMonth::CYearMonth(const CDateTime& t) : m_nYear(t.GetYear()), m_nMonth(t.GetMonth())
{
}

CYearMonth::CYearMonth(const CStr& text)
{
    CDateTimeEx first;
    // Prefixing day 1 lets Parse read "month.year": "3.26" becomes "01.3.26", 1 March 2026. A
    // failed parse leaves month 0, the empty value.
    if (first.Parse(CStr("01.") + text, 0))
        *this = CYearMonth(first);
}

CDateTime CYearMonth::GetStart() const
{
    return CDateTime(m_nYear, m_nMonth, 1, 0, 0, 0, -1);
}

CDateTime CYearMonth::GetEnd() const
{
    CYearMonth next(*this);
    next.Next();
    const CDateTime start = next.GetStart();
    // One second before the next month's start; a failed start (negative) is passed on unchanged.
    return start.GetTime() < 0 ? start : CDateTime(start.GetTime() - 1);
}

void CYearMonth::Next()
{
    if (++m_nMonth > 12)
    {
        m_nMonth = 1;
        ++m_nYear;
    }
}

void CYearMonth::Prev()
{
    if (--m_nMonth < 1)
    {
        m_nMonth = 12;
        --m_nYear;
    }
}

// ---- CDay

CDay::CDay(const CDateTime& t) : m_nYear(t.GetYear()), m_nMonth(t.GetMonth()), m_nDay(t.GetDay())
{
}

CDay::CDay(std::int64_t nSeconds)
{
    // 0 stays the empty day instead of becoming the local date of second 0.
    if (nSeconds != 0)
        *this = CDay(CDateTime(nSeconds));
}

CDateTime CDay::GetStart() const
{
    return CDateTime(m_nYear, m_nMonth, m_nDay, 0, 0, 0, -1);
}

CDateTime CDay::GetEnd() const
{
    return CDateTime(m_nYear, m_nMonth, m_nDay, 23, 59, 59, -1);
}

std::int64_t CDay::Number() const
{
    return DayNumber(m_nYear, m_nMonth, m_nDay);
}

void CDay::AddDays(int n)
{
    // Example: (2026, 1, 31) plus 1 gives (2026, 2, 1); out-of-range fields such as day 32 come
    // back normalised.
    DateOfNumber(Number() + n, m_nYear, m_nMonth, m_nDay);
}

CDay CDay::PlusDays(int n) const
{
    CDay d(*this);
    d.AddDays(n);
    return d;
}

CStr CDay::Format() const
{
    if (m_nDay == 0)
        return CStr();
    // %02d is only a minimum width, so a stored 2026 prints in full: "05.03.2026".
    return Printf("%02d.%02d.%02d", m_nDay, m_nMonth, m_nYear);
}

// ---- CDayMinute

CDayMinute::CDayMinute(const CDateTime& t)
{
    SetFrom(t);
}

CDayMinute::CDayMinute(std::int64_t nSeconds)
{
    SetFrom(CDateTime(nSeconds));
}

void CDayMinute::SetFrom(const CDateTime& t)
{
    m_nYear = t.GetYear();
    m_nMonth = t.GetMonth();
    m_nDay = t.GetDay();
    m_nHour = t.GetHour();
    m_nMinute = t.GetMinute();
}

CDateTime CDayMinute::GetStart() const
{
    return CDateTime(m_nYear, m_nMonth, m_nDay, m_nHour, m_nMinute, 0, -1);
}

CDateTime CDayMinute::GetEnd() const
{
    return CDateTime(m_nYear, m_nMonth, m_nDay, m_nHour, m_nMinute, 59, -1);
}

void CDayMinute::Next()
{
    // Stepping through seconds lets the fields roll over into the next hour, day, month and year.
    SetFrom(CDateTime(GetStart().GetTime() + 60));
}

void CDayMinute::Prev()
{
    SetFrom(CDateTime(GetStart().GetTime() - 60));
}

CDayMinute CDayMinute::MinusMinutes(int n) const
{
    // n is widened before the multiplication, so a large n cannot overflow int.
    return CDayMinute(CDateTime(GetStart().GetTime() - std::int64_t{n} * 60));
}

} // namespace NLib
