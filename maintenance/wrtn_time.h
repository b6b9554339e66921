// Points in time and spans of the maintenance runs as the database keeps them: DATETIME columns
// with OLE day numbers (a span as that many days after the base date), local time, whole seconds.
#pragma once

#include "framework/timevalues.h"
#include "platform/db/oledatetime.h"

namespace NWrtnTime
{

// The empty point in time (0) is the day number 0.
DATE ToOle(const NLib::CDateTime& t);
// Rounded to the nearest second; the day number 0 is the empty point in time.
NLib::CDateTime FromOle(DATE dt);
COleDateTimeSpan ToOle(const NLib::CDuration& d);
NLib::CDuration FromOle(const COleDateTimeSpan& s);

} // namespace NWrtnTime
