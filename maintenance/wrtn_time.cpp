/*
 * Converts between the program's time values and the OLE day numbers the database stores, and
 * turns spans and points in time into text for the run dialogs and back. Zero stands for "no time"
 * in both directions, so an empty value survives a store and a reload. Spans are parsed by
 * SplitFields into colon-separated numbers and points in time by sscanf. Both parsers check every
 * range and return false without writing the output when a check fails.
 */
#include "maintenance/wrtn_time.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace NWrtnTime
{

DATE ToOle(const NLib::CDateTime& t)
{
    // The empty point in time maps to 0.0, which is the value FromOle turns back into an empty
    // CDateTime.
    if (t.GetTime() == 0)
        return 0.0;
    return COleDateTime(t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond());
}

NLib::CDateTime FromOle(DATE dt)
{
    if (dt == 0.0)
        return NLib::CDateTime();
    // Before the base date the day counts back and its time forward (as OLE dates do).
    const double dDays = std::trunc(dt);
    // The fraction is taken as an absolute value, so a negative day number still yields a time of
    // day between 0 and 1.
    const double dTime = std::fabs(dt - dDays);
    long long nDay = static_cast<long long>(dDays);
    // Rounding can reach a full day. For example, dt = 2.9999999 gives 86399.99 seconds, which
    // rounds to 86400; the lines below then roll over to day 3 at 00:00:00.
    long long nSeconds = std::llround(dTime * 86400.0);
    if (nSeconds >= 86400)
    {
        nSeconds -= 86400;
        ++nDay;
    }
    const COleDateTime day(static_cast<DATE>(nDay));
    return NLib::CDateTime(day.GetYear(), day.GetMonth(), day.GetDay(), static_cast<int>(nSeconds / 3600),
                           static_cast<int>(nSeconds / 60 % 60), static_cast<int>(nSeconds % 60), -1);
}

COleDateTimeSpan ToOle(const NLib::CDuration& d)
{
    // A span is a fraction of a day: 90 seconds becomes 90 / 86400 days.
    return COleDateTimeSpan(static_cast<double>(d.GetSeconds()) / 86400.0);
}

NLib::CDuration FromOle(const COleDateTimeSpan& s)
{
    // llround undoes the division to the nearest whole second, so a value read from the database
    // that is slightly off still gives whole seconds.
    return NLib::CDuration(std::llround(s.m_span * 86400.0));
}

namespace
{

// Non-negative decimal fields separated by colons; false for anything else.
bool SplitFields(const char* pszText, std::vector<long long>& fields)
{
    // Only spaces are trimmed. For example, " 5:07 " gives {5, 7}, while "5:", ":5" and "1::2"
    // fail because one field is empty.
    fields.clear();
    std::string text = pszText ? pszText : "";
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    // This covers a null pointer, an empty text and a text of spaces only; when a non-space
    // exists, last is at or after first.
    if (first == std::string::npos)
        return false;
    text = text.substr(first, last - first + 1);
    std::size_t nStart = 0;
    for (;;)
    {
        const std::size_t nColon = text.find(':', nStart);
        const std::string field =
            text.substr(nStart, nColon == std::string::npos ? std::string::npos : nColon - nStart);
        // The cap of 9 digits keeps each field below 10^9, so std::stoll cannot overflow and
        // ParseSpan's multiplication by 3600 stays within long long.
        if (field.empty() || field.size() > 9 || field.find_first_not_of("0123456789") != std::string::npos)
            return false;
        fields.push_back(std::stoll(field));
        if (nColon == std::string::npos)
            return true;
        nStart = nColon + 1;
    }
}

} // namespace

CString FormatSpan(const NLib::CDuration& d)
{
    // A negative span prints as 00:00. Minutes are not wrapped into hours: 4530 s gives "75:30".
    const long long n = d.GetSeconds() < 0 ? 0 : d.GetSeconds();
    CString text;
    text.Format("%02lld:%02lld", n / 60, n % 60);
    return text;
}

bool ParseSpan(const char* pszText, NLib::CDuration& d)
{
    std::vector<long long> f;
    if (!SplitFields(pszText, f))
        return false;
    // With two fields the minutes are unbounded, so "90:00" is 5400 s. With three fields the hours
    // are unbounded and the minutes must be below 60, so "1:02:03" is 3723 s. Any other number of
    // fields fails.
    if (f.size() == 2 && f[1] < 60)
    {
        d = NLib::CDuration(f[0] * 60 + f[1]);
        return true;
    }
    if (f.size() == 3 && f[1] < 60 && f[2] < 60)
    {
        d = NLib::CDuration(f[0] * 3600 + f[1] * 60 + f[2]);
        return true;
    }
    return false;
}

CString FormatClock(const NLib::CDuration& d)
{
    const long long n = d.GetSeconds() < 0 ? 0 : d.GetSeconds();
    CString text;
    // Hours are not wrapped into days: 90000 s gives "25:00:00".
    text.Format("%02lld:%02lld:%02lld", n / 3600, n / 60 % 60, n % 60);
    return text;
}

CString FormatDateTime(const NLib::CDateTime& t)
{
    // A zero time gives an empty text, matching what FormatDateTime's header promises for "none".
    if (t.GetTime() == 0)
        return CString();
    return (t.FormatDate() + " " + t.FormatTime()).ToCString();
}

bool ParseDateTime(const char* pszText, NLib::CDateTime& t)
{
    int nDay = 0, nMonth = 0, nYear = 0, nHour = 0, nMinute = 0, nSecond = 0;
    char cRest = 0;
    // The trailing %c is read only when a non-space character follows the seconds, which makes
    // nRead 7 and rejects the text. A count of 5 means the seconds were left out, and nSecond
    // stays 0.
    const int nRead = std::sscanf(pszText ? pszText : "", " %d.%d.%d %d:%d:%d %c", &nDay, &nMonth, &nYear, &nHour,
                                  &nMinute, &nSecond, &cRest);
    if (nRead != 5 && nRead != 6)
        return false;
    // The ranges are checked before a CDateTime is built, so it never receives values out of
    // range. Years before 1970 fail here.
    if (nYear < 1970 || nYear > 9999 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31 || nHour < 0 || nHour > 23 ||
        nMinute < 0 || nMinute > 59 || nSecond < 0 || nSecond > 59)
        return false;
    const NLib::CDateTime value(nYear, nMonth, nDay, nHour, nMinute, nSecond, -1);
    // A day the month does not have (31.4.) comes back as another day.
    if (value.GetTime() <= 0 || value.GetDay() != nDay || value.GetMonth() != nMonth)
        return false;
    t = value;
    return true;
}

} // namespace NWrtnTime
