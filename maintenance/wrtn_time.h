// Points in time and spans of the maintenance runs as the database keeps them: DATETIME columns
// with OLE day numbers (a span as that many days after the base date), local time, whole seconds.
#pragma once

#include "framework/timevalues.h"
#include "platform/base/cstring.h"
#include "platform/db/oledatetime.h"

namespace NWrtnTime
{

// The empty point in time (0) is the day number 0.
DATE ToOle(const NLib::CDateTime& t);
// Rounded to the nearest second; the day number 0 is the empty point in time.
NLib::CDateTime FromOle(DATE dt);
COleDateTimeSpan ToOle(const NLib::CDuration& d);
NLib::CDuration FromOle(const COleDateTimeSpan& s);

// A span as the run windows and run times show it: minutes and seconds, "MM:SS"; spans of an
// hour or more keep their hours in the minutes ("75:30").
CString FormatSpan(const NLib::CDuration& d);
// "M:SS" (any number of minutes, seconds below 60) or "H:MM:SS"; false for any other text.
bool ParseSpan(const char* pszText, NLib::CDuration& d);
// A run time while it is measured: "HH:MM:SS".
CString FormatClock(const NLib::CDuration& d);
// A point in time as the run dialog shows it: "dd.mm.yyyy hh:mm:ss"; empty for none.
CString FormatDateTime(const NLib::CDateTime& t);
// "d.m.yyyy h:mm:ss" (seconds may be left out); false for a text that is no point in time.
bool ParseDateTime(const char* pszText, NLib::CDateTime& t);

} // namespace NWrtnTime
