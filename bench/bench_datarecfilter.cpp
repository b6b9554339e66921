// The row filter of the search dialogs: building the index from a grid of 24,000 records and
// refilling the grid for a pattern, as every keystroke in a search box does.
#include "bench/offscreen_app.h"
#include "controls/datarecfilter.h"
#include "controls/grid.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{
using NBench::App;

constexpr int kRecords = 24000;

// A shown search grid of identifiers ("BSK 1" ... "BSK 24000", every tenth "Lüfter n") with their
// places.
void Fill(CGrid& grid)
{
    grid.Create(CRect(0, 0, 600, 400), nullptr, 1);
    grid.SetupColumns(GRIDF_READONLY | GRIDF_SELECTSORT,
                      {new CGridColumnDesc(1, "Bezeichnung", 0, 0, 0), new CGridColumnDesc(2, "Ort", 0, 0, 0), nullptr});
    grid.SetRowCount(kRecords + 1);
    for (int r = 1; r <= kRecords; ++r)
    {
        grid.SetCellTextById(r, 1, CString(r % 10 ? "BSK " : "Lüfter ") + CString(std::to_string(r)));
        grid.SetCellTextById(r, 2, "Treppenhaus Nord");
        grid.SetRowData(r, static_cast<DWORD>(r));
    }
}

void BM_BuildFromGrid(benchmark::State& state)
{
    App();
    CGrid grid;
    Fill(grid);
    CDataRecFilter filter(&grid, 1, 2, "");
    for (auto _ : state)
        filter.Build();
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_BuildFromGrid)->Unit(benchmark::kMillisecond);

void Apply(benchmark::State& state, const char* pattern)
{
    App();
    CGrid grid;
    Fill(grid);
    CDataRecFilter filter(&grid, 1, 2, "");
    filter.Build();
    for (auto _ : state)
    {
        filter.Apply(pattern);
        benchmark::DoNotOptimize(grid.GetRowCount());
    }
    state.counters["rows"] = grid.GetRowCount() - 1;
}
void BM_ApplyEverything(benchmark::State& state)
{
    Apply(state, "");
}
void BM_ApplyATenth(benchmark::State& state)
{
    Apply(state, "lü");
}
void BM_ApplyNothing(benchmark::State& state)
{
    Apply(state, "x");
}
BENCHMARK(BM_ApplyEverything)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyATenth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyNothing)->Unit(benchmark::kMillisecond);
} // namespace
