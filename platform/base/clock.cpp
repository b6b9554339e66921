/*
 * Gives the whole program one clock: Now and TickMs forward to the installed IClock held in the
 * atomic g_pClock, or to the system clock while it is null. SetClock swaps the clock in and hands
 * back the previous one, never null, so the result can be passed straight back to restore it.
 * CFakeClock installs itself when constructed with install set and restores its predecessor when
 * destroyed. Nested fakes therefore need to be destroyed in the reverse order of their creation.
 * GetTickCount and Sleep provide the Win32 calls on top of this.
 */
#include "platform/base/clock.h"

#include <chrono>
#include <thread>

namespace NPlat
{
namespace
{
class CSystemClock : public IClock
{
  public:
    std::int64_t Now() const override
    {
        using namespace std::chrono;
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    }
    std::int64_t TickMs() const override
    {
        using namespace std::chrono;
        // The epoch of steady_clock is not fixed; only differences between two readings carry
        // meaning.
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

// Never destroyed: what runs while the program exits (its last log lines) still reads the time.
IClock* SystemClock()
{
    static IClock* const pClock = new CSystemClock;
    return pClock;
}

std::atomic<IClock*> g_pClock{nullptr}; // null: the system clock

IClock* Clock()
{
    IClock* pClock = g_pClock.load();
    return pClock ? pClock : SystemClock();
}
} // namespace

std::int64_t Now()
{
    return Clock()->Now();
}

std::int64_t TickMs()
{
    return Clock()->TickMs();
}

IClock* SetClock(IClock* clock)
{
    // Passing the system clock stores null, so Clock() and SetClock treat it the same way as
    // nullptr.
    IClock* pPrevious = g_pClock.exchange(clock == SystemClock() ? nullptr : clock);
    return pPrevious ? pPrevious : SystemClock();
}

std::tm LocalTime(std::int64_t t)
{
    std::tm tm{};
    const std::time_t tt = static_cast<std::time_t>(t);
    // localtime_r writes into the local tm and not into shared static storage.
    localtime_r(&tt, &tm);
    return tm;
}

std::int64_t MakeLocalTime(std::tm tm)
{
    // tm is taken by value, so the normalisation mktime does to its fields never reaches the
    // caller's copy; mktime returns -1 when the time cannot be represented.
    return static_cast<std::int64_t>(std::mktime(&tm));
}

// The tick counter starts at its own fixed value whatever start is; only AdvanceMs moves it.
CFakeClock::CFakeClock(std::int64_t start, bool install) : m_ms(start * 1000), m_tick(1000000)
{
    if (install)
    {
        m_pPrevious = SetClock(this);
        m_bInstalled = true;
    }
}

CFakeClock::~CFakeClock()
{
    if (m_bInstalled)
        SetClock(m_pPrevious);
}

std::int64_t CFakeClock::Now() const
{
    const std::int64_t ms = m_ms.load();
    // Rounds toward negative infinity: -1500 ms gives -2 seconds, and 1500 ms gives 1.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

std::int64_t CFakeClock::TickMs() const
{
    return m_tick.load();
}

void CFakeClock::Set(std::int64_t secondsSince1970)
{
    // Only wall time jumps; the tick stays, so it remains monotonic even when the time is set
    // backwards.
    m_ms = secondsSince1970 * 1000;
}

void CFakeClock::Advance(std::int64_t seconds)
{
    AdvanceMs(seconds * 1000);
}

void CFakeClock::AdvanceMs(std::int64_t ms)
{
    m_ms += ms;
    m_tick += ms;
}

} // namespace NPlat

DWORD GetTickCount()
{
    // Truncating to 32 bits produces the wrap described in the header.
    return static_cast<DWORD>(NPlat::TickMs());
}

void Sleep(DWORD ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
