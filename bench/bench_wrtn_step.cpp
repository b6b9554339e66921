// One tick of the maintenance run engine (CWrtnMngr::Step) while the dampers of its window are
// measured: runs of 100 and of 1,000 dampers, window 5. A tick serves one damper of the window,
// so its cost is the window's, not the run's: "ratio" is the 1,000-damper tick over the
// 100-damper one (1 when the run size does not count). BM_StepByWindow times the 1,000-damper
// run's tick with larger windows: the choice of the damper looks through the window at most.
#include "bench/compare.h"
#include "bench/project_file.h"
#include "framework/dbmanager.h"
#include "link/wrtn_hooks.h"
#include "maintenance/wrtn_grp_mngr.h"
#include "maintenance/wrtn_mngr.h"
#include "platform/base/clock.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// A unit whose dampers never move: every damper stays in its first run time.
class CStillUnit : public IZntrWrtn
{
  public:
    DWORD GetSlotInputs(int) const override
    {
        return 0x1;
    }
    DWORD GetSlotOutputs(int) const override
    {
        return 0;
    }
    int SendUpdate(int) override
    {
        return 1;
    }
    int ChkConnect() override
    {
        return 1;
    }
    int ReadIo(int) override
    {
        return 1;
    }
};

// 1,000 Tirl modules with one damper each, in 10 groups of 100.
std::unique_ptr<NBench::CProjectFile> MakeProject()
{
    return std::make_unique<NBench::CProjectFile>([](CDbManager& db) {
        const char szNumbers[] = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) ";
        db.Execute((std::string(szNumbers) + "INSERT INTO MelderS (MelderID, MelderSNr, MelderTyp, MelderBus, "
                                             "MelderDevType) SELECT i, printf('%07d', i), 'Tirl', i, 'BSK' FROM n")
                       .c_str(),
                   TRUE);
        db.Execute((std::string(szNumbers) + "INSERT INTO MelderEA (MelderEAID, MelderSnr, Typ, Bez, EABenutzt, Nr) "
                                             "SELECT 1000 + i, printf('%07d', i), 'A', printf('K%04d', i), -1, 2 "
                                             "FROM n")
                       .c_str(),
                   TRUE);
    });
}

struct CBench
{
    CBench()
    {
        g_pDbManager = &m_project->Manager();
        SetZntrWrtn(&m_unit);
        for (int g = 0; g < 10; ++g)
        {
            CWrtnGrpCard card;
            card.m_strName.Format("G%d", g);
            CWrtnGrpCard current;
            int nId = 0;
            CWrtnGrpMngr(&current).OnMakeCard(&card, &nId);
            m_groups.push_back(nId);
            const auto n = [](int i) { return COleVariant(static_cast<LONG>(i)); };
            m_project->Manager().Execute(
                "UPDATE MelderEA SET io_MgId = ?, io_MgCode = ? WHERE MelderEAID > ? AND MelderEAID <= ?",
                CDaoParams{n(nId), card.m_strName, n(1000 + 100 * g), n(1100 + 100 * g)}, TRUE);
        }
    }

    // A run of the first nGroups groups (100 dampers each), started and stepped until the whole
    // window measures.
    std::unique_ptr<CWrtnMngr> Running(int nGroups, int nWindow)
    {
        CWrtnCard card;
        card.m_strName.Format("Lauf%d", ++m_nRuns);
        card.m_nPrecision = nWindow;
        card.m_tsTimeout = NLib::CDuration(1000000000);
        std::vector<CWrtnGrpCard> groups(static_cast<std::size_t>(nGroups));
        for (int g = 0; g < nGroups; ++g)
            groups[static_cast<std::size_t>(g)].m_nId = m_groups[static_cast<std::size_t>(g)];
        auto pMngr = std::make_unique<CWrtnMngr>();
        pMngr->BuildPosList(card, groups);
        m_clock.Advance(1); // every run has a start time of its own
        pMngr->Start(card);
        for (int i = 0; i < 20 * nWindow; ++i)
            pMngr->Step();
        for (int i = 0; i < pMngr->GetActiveCount(); ++i)
            if (pMngr->GetActive(i).pPos->m_nState != ePosLz1Moved)
                throw std::runtime_error("the window does not measure");
        return pMngr;
    }

    NPlat::CFakeClock m_clock;
    std::unique_ptr<NBench::CProjectFile> m_project = MakeProject();
    CStillUnit m_unit;
    std::vector<int> m_groups;
    int m_nRuns = 0;
};

CBench& Bench()
{
    static CBench bench;
    return bench;
}

// One tick with a run of 1,000 dampers (program) and one with a run of 100 (peer).
void BM_StepByRunSize(benchmark::State& state)
{
    std::unique_ptr<CWrtnMngr> large = Bench().Running(10, 5);
    std::unique_ptr<CWrtnMngr> small = Bench().Running(1, 5);
    NBench::Compare(
        state, [&] { benchmark::DoNotOptimize(large->Step()); }, [&] { benchmark::DoNotOptimize(small->Step()); });
    state.counters["positions_program"] = static_cast<double>(large->GetRunCard().m_arrPos.size());
    state.counters["positions_peer"] = static_cast<double>(small->GetRunCard().m_arrPos.size());
}
BENCHMARK(BM_StepByRunSize);

// One tick of the 1,000-damper run with windows of 5, 20 and 50 dampers.
void BM_StepByWindow(benchmark::State& state)
{
    std::unique_ptr<CWrtnMngr> pMngr = Bench().Running(10, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(pMngr->Step());
}
BENCHMARK(BM_StepByWindow)->Arg(5)->Arg(20)->Arg(50);

} // namespace
