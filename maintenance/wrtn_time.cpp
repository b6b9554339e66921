#include "maintenance/wrtn_time.h"

#include <cmath>

namespace NWrtnTime
{

DATE ToOle(const NLib::CDateTime& t)
{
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
    const double dTime = std::fabs(dt - dDays);
    long long nDay = static_cast<long long>(dDays);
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
    return COleDateTimeSpan(static_cast<double>(d.GetSeconds()) / 86400.0);
}

NLib::CDuration FromOle(const COleDateTimeSpan& s)
{
    return NLib::CDuration(std::llround(s.m_span * 86400.0));
}

} // namespace NWrtnTime
