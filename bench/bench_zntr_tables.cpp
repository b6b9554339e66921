// The tables for the central unit over projects of modules with 24 rows each, half of them with
// 24 inputs and half with 24 outputs. "us_per_row" is the time per row of "MelderEA", "growth"
// the larger project's processor time over the smaller one's (2 would be linear).
// The identifier table of 1,000 and 2,000 modules (24,000 and 48,000 rows) is larger than the
// central unit's table area: the builder reads, lists and packs every row and then refuses
// the table, so the time is that of the whole work. The BACnet object list is built for 170
// and 340 modules: 340 modules give 4,080 inputs and 4,080 outputs, close to the 4,095
// instances per object type that the unit's table carries; a larger project is refused. The
// event-enable bits are set for the 600 inputs and outputs of 25 modules.
#include "bench/project_file.h"
#include "editors/bacnet_mngr.h"
#include "editors/zntr_tables.h"
#include "framework/dbmanager.h"
#include "framework/logfile.h"
#include "link/zntr_mngr.h"
#include "platform/base/msgbox.h"
#include "project/prop_card.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <map>
#include <memory>

namespace
{

constexpr int kRowsPerModule = 24;

std::unique_ptr<NBench::CProjectFile> MakeProject(int nModules)
{
    return std::make_unique<NBench::CProjectFile>([nModules](CDbManager& db) {
        const char szNumbers[] = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ";
        db.Execute((std::string(szNumbers) + "INSERT INTO MelderS (MelderID, MelderSNr, MelderTyp, MelderBus) "
                                             "SELECT i, printf('%07d', i), CASE WHEN i % 2 THEN 'Pelzan' ELSE "
                                             "'Pelwen' END, i FROM n")
                       .c_str(),
                   CDaoParams{COleVariant(static_cast<LONG>(nModules))}, TRUE);
        db.Execute((std::string(szNumbers) +
                    "INSERT INTO MelderEA (MelderEAID, MelderSnr, Typ, Bez, EABenutzt, Nr, Norm) "
                    "SELECT i, printf('%07d', (i + 23) / 24), CASE WHEN ((i + 23) / 24) % 2 THEN 'E' ELSE 'A' END, "
                    "printf('Klappe %d Etage %d Achse %d', i, i % 12, i % 24), -1, (i - 1) % 24 + 1, i % 2 FROM n")
                       .c_str(),
                   CDaoParams{COleVariant(static_cast<LONG>(nModules * kRowsPerModule))}, TRUE);
    });
}

NBench::CProjectFile& Project(int nModules)
{
    static std::map<int, std::unique_ptr<NBench::CProjectFile>> s_projects;
    auto& pProject = s_projects[nModules];
    if (!pProject)
        pProject = MakeProject(nModules);
    return *pProject;
}

// The program's objects around one run on a project: the central-unit manager, the settings,
// the log in a folder of its own, boxes answered without a screen.
class CRun
{
  public:
    explicit CRun(NBench::CProjectFile& project) : m_pPrevious(g_pDbManager)
    {
        g_pDbManager = &project.Manager();
        g_pZntrMngr = &m_zntr;
        m_zntr.SetFwVersion(50039);
        m_zntr.OnCmdDone(1);
        SetLivePropCard(&m_prop);
        g_logUserInfo.SetDirectory(m_logDir.path().toStdString().c_str());
        NPlat::SetMessageBoxHandler([](const NPlat::MsgBoxArgs&) { return IDOK; });
    }
    ~CRun()
    {
        NPlat::SetMessageBoxHandler(nullptr);
        g_logUserInfo.SetDirectory("");
        SetLivePropCard(nullptr);
        g_pZntrMngr = nullptr;
        g_pDbManager = m_pPrevious;
    }
    CRun(const CRun&) = delete;
    CRun& operator=(const CRun&) = delete;

    CZntrMngr m_zntr;

  private:
    CDbManager* m_pPrevious;
    CPropCard m_prop;
    QTemporaryDir m_logDir;
};

void IoNameTable(NBench::CProjectFile& project)
{
    CRun run(project);
    OnMldrUplEAKennung(nullptr);
}

void BACnetList(NBench::CProjectFile& project)
{
    CRun run(project);
    CBACnetMngr mngr;
    mngr.OnReassignObjects();
    mngr.OnUplObjectList();
}

// "&Events setzen" of the BACnet object list for every input and output.
void BACnetEventBits(NBench::CProjectFile& project)
{
    CRun run(project);
    CBACnetMngr mngr;
    mngr.SetEventBits(7, CBACnetMngr::eScopeInputs | CBACnetMngr::eScopeOutputs);
}

void Measure(benchmark::State& state, const std::function<void(NBench::CProjectFile&)>& build)
{
    const int nModules = static_cast<int>(state.range(0));
    NBench::CProjectFile& project = Project(nModules);
    for (auto _ : state)
        build(project);
    state.counters["us_per_row"] =
        benchmark::Counter(static_cast<double>(nModules * kRowsPerModule) * 1e-6,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_IoNameTable(benchmark::State& state)
{
    Measure(state, IoNameTable);
}
BENCHMARK(BM_IoNameTable)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_BACnetList(benchmark::State& state)
{
    Measure(state, BACnetList);
}
BENCHMARK(BM_BACnetList)->Arg(170)->Arg(340)->Unit(benchmark::kMillisecond);

// 25 modules: the 600 inputs and outputs of a mid-sized building.
void BM_BACnetEventBits(benchmark::State& state)
{
    Measure(state, BACnetEventBits);
}
BENCHMARK(BM_BACnetEventBits)->Arg(25)->Unit(benchmark::kMillisecond);

// The processor time of this thread, which other work on the machine does not stretch.
double ThreadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Both sizes in each iteration.
void Growth(benchmark::State& state, const std::function<void(NBench::CProjectFile&)>& build, int nSmall)
{
    double tSmall = 0, tLarge = 0;
    for (auto _ : state)
    {
        const double t0 = ThreadSeconds();
        build(Project(nSmall));
        const double t1 = ThreadSeconds();
        build(Project(2 * nSmall));
        tSmall += t1 - t0;
        tLarge += ThreadSeconds() - t1;
    }
    state.counters["growth"] = tLarge / tSmall;
}

void BM_IoNameTableGrowth(benchmark::State& state)
{
    Growth(state, IoNameTable, 1000);
}
BENCHMARK(BM_IoNameTableGrowth)->Unit(benchmark::kMillisecond);

void BM_BACnetListGrowth(benchmark::State& state)
{
    Growth(state, BACnetList, 170);
}
BENCHMARK(BM_BACnetListGrowth)->Unit(benchmark::kMillisecond);

} // namespace
