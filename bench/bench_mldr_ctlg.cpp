// The module catalogue of a project of 1,000 modules with 24 rows each: the module manager made on
// the open project and the catalogue grid filled, against reading the same rows and columns with
// the SQLite C library on an open connection. BM_CtlgOverRaw reports the ratio of the two times.
// Opening the file itself (with the layer's check of a sound file) is the same for every manager
// and is not part of either side.
#include "bench/mldr_project.h"
#include "bench/offscreen_app.h"
#include "bench/project_file.h"
#include "bench/raw_read.h"
#include "controls/grid.h"
#include "controls/grid_ctlg.h"
#include "framework/dbmanager.h"
#include "project/mldr_mngr.h"
#include "project/prop_card.h"

#include <QApplication>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace
{
constexpr int kModules = NBench::kMldrModules;
constexpr const char* kRawQuery = "SELECT MelderID,MelderSNr,MelderTyp,MelderDevType,MelderOrt,MelderGruppe,MelderNorm,"
                                  "MelderBenutzt,MelderBus,MelderVdw,MelderRegNr FROM MelderS ORDER BY MelderSNr";

using NBench::App;

NBench::CProjectFile& File()
{
    return NBench::MldrProjectFile();
}

// The catalogue grid of the module editor in 3964R mode.
class CCtlg
{
  public:
    CCtlg()
    {
        NMr::SetCtlgGrid(&m_access);
        m_grid.Create(CRect(0, 0, 1000, 600), nullptr, 1000);
        m_grid.SetupColumns(GRIDF_ROWSELECT, {nullptr});
        const char* titles[] = {"Seriennr", "Meldertyp", "Gerätetyp", "Einbauort", "Gruppe", "Norm",
                                "Benutzt",  "Bus",       "DB",        "ErwDB",     "DW"};
        for (int id = 1; id <= 11; ++id)
            m_grid.AddColumn(id, titles[id - 1], 0, 60, 0);
        m_prop.m_prot.m_nProtId = CPropCard::eProt3964R;
        m_prop.m_prot.m_nSpsDB = 20;
        m_prop.m_prot.m_nSpsExtDB = 50;
        SetLivePropCard(&m_prop);
        g_pDbManager = &m_db;
        m_db.Init(&g_dbSchemaTvx);
        m_db.Open(File().Path().c_str());
    }
    ~CCtlg()
    {
        m_db.Close();
        g_pDbManager = nullptr;
        SetLivePropCard(nullptr);
        NMr::SetCtlgGrid(nullptr);
    }

    // Empties the grid, as a new editor finds it.
    void Empty()
    {
        m_grid.SetRowCount(1);
    }
    // Makes the module manager on the open project and fills the grid; returns the grid's rows.
    int Fill()
    {
        NMldr::CMngr mngr;
        mngr.FillCtlg(&m_grid, nullptr, nullptr);
        return m_grid.GetRowCount();
    }

  private:
    QApplication& m_app = App(); // before the grid
    CGridCtlgAccess m_access;
    CGrid m_grid;
    CPropCard m_prop;
    CDbManager m_db;
};

// Reads every catalogue column of every module: texts as text, numbers as numbers.
class CRaw
{
  public:
    CRaw()
    {
        sqlite3_open_v2(File().Path().c_str(), &m_pDb, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~CRaw()
    {
        sqlite3_close(m_pDb);
    }
    long long Read()
    {
        return ReadWithSqlite(m_pDb, kRawQuery);
    }

  private:
    sqlite3* m_pDb = nullptr;
};

void BM_FillCatalogue(benchmark::State& state)
{
    CCtlg ctlg;
    for (auto _ : state)
    {
        state.PauseTiming();
        ctlg.Empty();
        state.ResumeTiming();
        benchmark::DoNotOptimize(ctlg.Fill());
    }
    state.SetItemsProcessed(state.iterations() * kModules);
}
BENCHMARK(BM_FillCatalogue)->Unit(benchmark::kMillisecond);

void BM_RawSqlite(benchmark::State& state)
{
    CRaw raw;
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.Read());
    state.SetItemsProcessed(state.iterations() * kModules);
}
BENCHMARK(BM_RawSqlite)->Unit(benchmark::kMillisecond);

// Both in each iteration; the counter "ratio" is the catalogue's time over SQLite's.
void BM_CtlgOverRaw(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    CCtlg ctlg;
    CRaw raw;
    Clock::duration tCtlg{}, tRaw{};
    for (auto _ : state)
    {
        ctlg.Empty();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(ctlg.Fill());
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(raw.Read());
        tCtlg += t1 - t0;
        tRaw += Clock::now() - t1;
    }
    state.counters["ratio"] = static_cast<double>(tCtlg.count()) / static_cast<double>(tRaw.count());
}
BENCHMARK(BM_CtlgOverRaw)->Unit(benchmark::kMillisecond);
} // namespace
