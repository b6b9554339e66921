// The simulation window against the simulated central unit on a pseudo-terminal: two modules on
// the bus (a Kabo at 1 with input 1 on, a Tirl at 2 with output 2 on) and one off it, the user
// logged in holding the simulation right.
#pragma once

#include "link/ui/sim_dlg.h"
#include "tests/editors/prop_hooks_fake.h"
#include "tests/link/inbt_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace NTest
{

class SimDlgTest : public InbtTest
{
  protected:
    void SetUp() override
    {
        InbtTest::SetUp();
        // The user logged in holds the simulation right.
        m_hooks.m_nRight = 4;
        m_pPrevHooks = GetPropHooks();
        SetPropHooks(&m_hooks);
        MakeMldr("Kabo", "0000101", 1);
        MakeMldr("Tirl", "0000102", 2);
        MakeMldr("Kabo", "0000103", 0); // not on the bus: not listed
        m_sim.SetModule(1, 101, "KABO", 0x1, 0);
        m_sim.SetModule(2, 102, "TIRL", 0, 0x2); // output 2
    }
    void TearDown() override
    {
        CSimDlg::CloseOpen();
        PumpFor(10);
        SetPropHooks(m_pPrevHooks);
        InbtTest::TearDown();
    }

    // The unit's I/O words in the central-unit manager's slots, as monitoring keeps them.
    void ReadLive()
    {
        m_pZntr->ReadMldrIo(1, false);
        m_pZntr->ReadMldrIo(2, false);
        ASSERT_TRUE(Pump([&] { return m_pZntr->GetMldr(1)->m_bAnswered && m_pZntr->GetMldr(2)->m_bAnswered; }));
    }
    bool Pump(const std::function<bool()>& cond)
    {
        return PumpUntil(
            [&] {
                m_prot.Pump();
                return cond();
            },
            10000);
    }
    bool Sent(const std::string& line)
    {
        const std::vector<std::string> r = m_sim.Received();
        return std::find(r.begin(), r.end(), line) != r.end();
    }
    static int RowOf(CSimDlg& dlg, const char* pszBez)
    {
        for (int r = 1; r < dlg.m_grid.GetRowCount(); ++r)
            if (dlg.m_grid.GetCellTextById(r, 1) == pszBez)
                return r;
        return 0;
    }
    static std::string Value(CSimDlg& dlg, int nRow)
    {
        return dlg.m_grid.GetCellTextById(nRow, 7).Str();
    }
    CSimDlg* Open()
    {
        auto* pDlg = new CSimDlg;
        EXPECT_TRUE(pDlg->Create());
        return pDlg;
    }
    // The window open with inputs simulated and outputs set (and the unit's links off).
    CSimDlg& OpenSimulating(bool bLinksOff = false)
    {
        CSimDlg& dlg = *Open();
        ClickButton(dlg.GetWidget(), CSimDlg::IDC_SIM_INPUTS);
        ClickButton(dlg.GetWidget(), CSimDlg::IDC_SET_OUTPUTS);
        if (bLinksOff)
            ClickButton(dlg.GetWidget(), CSimDlg::IDC_LINKS_OFF);
        return dlg;
    }
    // The row of the identifier double-clicked with the mouse, wherever it stands now.
    static void Toggle(CSimDlg& dlg, const char* pszBez)
    {
        const int nRow = RowOf(dlg, pszBez);
        ASSERT_GT(nRow, 0) << pszBez;
        DoubleClickCell(dlg.m_grid, nRow, 1);
    }

    CPropHooksFake m_hooks;
    IPropHooks* m_pPrevHooks = nullptr;
};

} // namespace NTest
