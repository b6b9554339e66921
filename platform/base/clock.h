// The one clock of the program. Everything that depends on time reads it, so tests can
// replace it with a fake clock that moves only when told.
#pragma once

#include "platform/base/wintypes.h"

#include <atomic>
#include <cstdint>
#include <ctime>

namespace NPlat
{

class IClock
{
  public:
    virtual ~IClock() = default;
    // Seconds since 1970 (UTC).
    virtual std::int64_t Now() const = 0;
    // A monotonic millisecond counter.
    virtual std::int64_t TickMs() const = 0;
};

std::int64_t Now();
std::int64_t TickMs();

// Installs a clock (nullptr: the system clock); returns the previous one.
IClock* SetClock(IClock* clock);

// Local time of a point in time; thread-safe.
std::tm LocalTime(std::int64_t t);
// Point in time of a local time (daylight saving decided by the system when tm_isdst < 0).
std::int64_t MakeLocalTime(std::tm tm);

// A clock for tests: starts at the given time and moves only when told.
class CFakeClock : public IClock
{
  public:
    explicit CFakeClock(std::int64_t start = 1700000000, bool install = true);
    ~CFakeClock() override;
    CFakeClock(const CFakeClock&) = delete;
    CFakeClock& operator=(const CFakeClock&) = delete;

    std::int64_t Now() const override;
    std::int64_t TickMs() const override;

    void Set(std::int64_t secondsSince1970);
    void Advance(std::int64_t seconds);
    void AdvanceMs(std::int64_t ms);

  private:
    std::atomic<std::int64_t> m_ms;   // wall time in ms since 1970
    std::atomic<std::int64_t> m_tick; // monotonic ms
    IClock* m_pPrevious = nullptr;
    bool m_bInstalled = false;
};

} // namespace NPlat

// Win32 tick counter from the program's clock (wraps after 49.7 days, as Win32's does).
DWORD GetTickCount();
// Sleeps the calling thread (real time, not the program's clock).
void Sleep(DWORD ms);
