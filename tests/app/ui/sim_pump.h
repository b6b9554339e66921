// Helpers of the tests that drive the simulation window and the clock of a closing program.
#pragma once

#include "link/ui/sim_dlg.h"
#include "platform/base/clock.h"
#include "tests/support/event_loop.h"

#include <functional>

namespace NTest
{
// The simulation window's row of an identifier, 0 when it has none.
inline int SimRowOf(CSimDlg& dlg, const char* pszBez)
{
    for (int r = 1; r < dlg.m_grid.GetRowCount(); ++r)
        if (dlg.m_grid.GetCellTextById(r, 1) == pszBez)
            return r;
    return 0;
}

// The event loop with the clock going on a second at a time.
inline bool PumpWithClock(NPlat::CFakeClock& clock, const std::function<bool()>& done, int nSeconds)
{
    for (int i = 0; i < nSeconds && !done(); ++i)
    {
        PumpFor(20);
        clock.Advance(1);
    }
    return done();
}
} // namespace NTest
