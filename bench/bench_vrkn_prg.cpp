// Ordering and compiling the links into the central unit's program: 2,000 links over 1,000
// modules and 4,000 over 2,000. Each link drives one output and reads an input and the output
// of the link before it, and the names run against that chain, so every placement waits for the
// one before. "growth" is the time of the larger project over the smaller one's (2 would be
// linear).
#include "bench/project_file.h"
#include "framework/dbmanager.h"
#include "logic/vk_prg.h"
#include "logic/vrkn_io_data.h"
#include "logic/vrkn_mngr.h"
#include "project/prop_card.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace
{

// A project of nModules modules (two inputs, two outputs each) and 2 * nModules links.
std::unique_ptr<NBench::CProjectFile> MakeProject(int nModules)
{
    return std::make_unique<NBench::CProjectFile>([nModules](CDbManager& db) {
        auto exec = [&db](const std::string& strSql, const COleVariant& count) {
            db.Execute(strSql.c_str(), CDaoParams{count}, TRUE);
        };
        const COleVariant modules(static_cast<LONG>(nModules));
        const COleVariant links(static_cast<LONG>(2 * nModules));
        const char szNumbers[] = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ";
        exec(std::string(szNumbers) + "INSERT INTO MelderS (MelderID, MelderSNr, MelderTyp, MelderBus) "
                                      "SELECT i, printf('%07d', i), 'Duvo', i FROM n",
             modules);
        exec(std::string(szNumbers) +
                 "INSERT INTO MelderEA (MelderEAID, MelderSnr, Typ, Bez, EABenutzt, Nr) "
                 "SELECT i, printf('%07d', (i + 3) / 4), CASE WHEN i % 4 < 2 THEN 'E' ELSE 'A' END, "
                 "printf('%s%d_%d', CASE WHEN i % 4 < 2 THEN 'In' ELSE 'Out' END, (i + 3) / 4, i % 2 + 1), "
                 "-1, i % 2 + 1 FROM n",
             COleVariant(static_cast<LONG>(4 * nModules)));
        // Link k (from 1) drives Out<module>_<k % 2 + 1> of module (k + 1) / 2 and reads that
        // module's first input and the output of link k - 1; its name sorts before link k - 1.
        const char szOut[] = "printf('Out%d_%d', (i + 1) / 2, i % 2 + 1)";
        const char szPrevOut[] = "printf('Out%d_%d', i / 2, (i - 1) % 2 + 1)";
        exec(std::string(szNumbers) + "INSERT INTO vkF_Vrkn (vk_Id, vk_Kn, vk_Disabled, vk_Order, vk_Delay) "
                                      "SELECT i, printf('L%06d', 1000000 - i), 0, 0, 0 FROM n",
             links);
        exec(std::string(szNumbers) + "INSERT INTO vkoF_VrknAusg (vko_VkId, vko_OutKn, vko_Not) SELECT i, " + szOut +
                 ", 0 FROM n",
             links);
        exec(std::string(szNumbers) + "INSERT INTO vksF_VrknStack (vks_VkId, vks_Ix, vks_ItTyp, vks_ItVal, vks_Not) "
                                      "SELECT i, 1, 5, printf('In%d_1', (i + 1) / 2), 0 FROM n",
             links);
        exec(std::string(szNumbers) +
                 "INSERT INTO vksF_VrknStack (vks_VkId, vks_Ix, vks_ItTyp, vks_ItVal, vks_Not) "
                 "SELECT i, 2, 7, 'AND', 0 FROM n WHERE i > 1 UNION ALL "
                 "SELECT i, 3, 5, " +
                 szPrevOut + ", 0 FROM n WHERE i > 1",
             links);
    });
}

NBench::CProjectFile& Project(int nModules)
{
    static std::unique_ptr<NBench::CProjectFile> small = MakeProject(1000);
    static std::unique_ptr<NBench::CProjectFile> large = MakeProject(2000);
    return nModules == 1000 ? *small : *large;
}

// Orders the links and compiles them; the program's length.
std::size_t OrderAndCompile(NBench::CProjectFile& project)
{
    CDbManager* pPrevious = g_pDbManager;
    g_pDbManager = &project.Manager();
    CPropCard settings;
    CPostfixExpressionList statements;
    {
        CVrknMngr mngr;
        mngr.MakeStatements(statements, settings);
    }
    CVrknIoData io;
    CVkPrg prg;
    NVkPrg::BuildVrknPrg(prg, statements, io);
    g_pDbManager = pPrevious;
    return prg.size();
}

void BM_OrderAndCompile(benchmark::State& state)
{
    NBench::CProjectFile& project = Project(static_cast<int>(state.range(0)));
    std::size_t nInstr = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(nInstr = OrderAndCompile(project));
    state.counters["instructions"] = static_cast<double>(nInstr);
}
BENCHMARK(BM_OrderAndCompile)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// The processor time of this thread, which other work on the machine does not stretch.
double ThreadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Both sizes in each iteration; "growth" is the larger one's processor time over the smaller
// one's.
void BM_Growth(benchmark::State& state)
{
    double tSmall = 0, tLarge = 0;
    for (auto _ : state)
    {
        const double t0 = ThreadSeconds();
        benchmark::DoNotOptimize(OrderAndCompile(Project(1000)));
        const double t1 = ThreadSeconds();
        benchmark::DoNotOptimize(OrderAndCompile(Project(2000)));
        tSmall += t1 - t0;
        tLarge += ThreadSeconds() - t1;
    }
    state.counters["growth"] = tLarge / tSmall;
}
BENCHMARK(BM_Growth)->Unit(benchmark::kMillisecond);

} // namespace
