// The grid: filling 24,000 rows of 8 columns by GUI-ID, and painting one screen of rows.
#include "controls/grid.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{
QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_grid";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
    return app;
}

constexpr int kRows = 24000;
constexpr int kCols = 8;

void Setup(CGrid& grid)
{
    grid.SetupColumns(GRIDF_ROWSELECT,
                      {new CGridColumnDesc(1, "Kennung", 0, 0, 0), new CGridColumnDesc(2, "Nr", 0, 50, GRIDCOL_RIGHT),
                       new CGridColumnDesc(3, "Typ", 0, 60, 0), new CGridColumnDesc(4, "Bus", 0, 40, GRIDCOL_RIGHT),
                       new CGridColumnDesc(5, "Seriennr", 0, 80, 0), new CGridColumnDesc(6, "Wartung", 0, 50, 0),
                       new CGridColumnDesc(7, "Gruppe", 0, 60, 0), new CGridColumnDesc(8, "Text", 0, 0, 0), nullptr});
}

void Fill(CGrid& grid)
{
    grid.SetRedraw(FALSE);
    grid.SetRowCount(kRows + 1);
    for (int r = 1; r <= kRows; ++r)
    {
        grid.SetCellTextById(r, 1, CString("BSK ") + CString(std::to_string(r)));
        grid.SetCellNumberById(r, 2, r, FALSE, 5);
        grid.SetCellTextById(r, 3, "Kabo");
        grid.SetCellNumberById(r, 4, r % 250, TRUE, 0);
        grid.SetCellTextById(r, 5, "00A1B2C3");
        grid.SetCellYesNoById(r, 6, r % 2);
        grid.SetCellNumberById(r, 7, r % 17, TRUE, 0);
        grid.SetCellTextById(r, 8, "Rauchabzug Treppenhaus");
        grid.SetRowData(r, static_cast<DWORD>(r));
    }
    grid.SetRedraw(TRUE, TRUE);
}

void BM_FillRowsById(benchmark::State& state)
{
    App();
    for (auto _ : state)
    {
        CGrid grid;
        Setup(grid);
        Fill(grid);
        benchmark::DoNotOptimize(grid.GetRowCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_FillRowsById)->Unit(benchmark::kMillisecond);

void BM_PaintOneScreen(benchmark::State& state)
{
    App();
    CGrid grid;
    grid.Create(CRect(0, 0, 800, 600), nullptr, 1);
    Setup(grid);
    Fill(grid);
    grid.StretchColumnsToWindow();
    grid.SetScrollPos(SB_VERT, 12000 * grid.GetRowHeight(1));
    QImage image(800, 600, QImage::Format_RGB32);
    for (auto _ : state)
    {
        CDC dc(&image);
        grid.PaintGrid(&dc);
    }
}
BENCHMARK(BM_PaintOneScreen)->Unit(benchmark::kMillisecond);
} // namespace
