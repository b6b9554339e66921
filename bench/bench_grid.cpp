// The grid: filling 24,000 rows of 8 columns by GUI-ID, in a shown window as the list windows
// fill theirs, against a shown QTableView over a minimal table model (time, and heap bytes per
// data cell), painting one screen of rows, sorting against Qt's sorting proxy model, and moving
// the focus one row down at the bottom of the window against painting the window anew. The
// "ratio" counters give the grid's time over the other's (both run in each iteration).
#include "bench/compare.h"
#include "bench/offscreen_app.h"
#include "controls/grid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QImage>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using NBench::App;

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

// A window of 800 x 600 pixels showing the 24,000 rows.
void Screen(CGrid& grid)
{
    grid.Create(CRect(0, 0, 800, 600), nullptr, 1);
    Setup(grid);
    Fill(grid);
    grid.StretchColumnsToWindow();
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

// The peer of the fill: a table model holding one text per cell and the record id per row, as
// little as a QTableView needs to show the same table.
class CTableModel final : public QAbstractTableModel
{
  public:
    CTableModel()
    {
        for (const char* title : {"Kennung", "Nr", "Typ", "Bus", "Seriennr", "Wartung", "Gruppe", "Text"})
            m_titles.push_back(QString::fromUtf8(title));
    }

    // The rows as the grid gets them: the same texts, made and handed over cell by cell.
    void Fill()
    {
        beginResetModel();
        m_cells.assign(static_cast<std::size_t>(kRows) * kCols, QString());
        m_rowData.assign(kRows, 0);
        for (int r = 0; r < kRows; ++r)
        {
            const int n = r + 1;
            Set(r, 0, QString::fromUtf8(("BSK " + std::to_string(n)).c_str()));
            Set(r, 1, QString::number(n).rightJustified(5, u'0'));
            Set(r, 2, QString::fromUtf8("Kabo"));
            Set(r, 3, n % 250 ? QString::number(n % 250) : QString());
            Set(r, 4, QString::fromUtf8("00A1B2C3"));
            Set(r, 5, QString::fromUtf8(n % 2 ? "Ja" : "Nein"));
            Set(r, 6, n % 17 ? QString::number(n % 17) : QString());
            Set(r, 7, QString::fromUtf8("Rauchabzug Treppenhaus"));
            m_rowData[static_cast<std::size_t>(r)] = static_cast<std::uint32_t>(n);
        }
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rowData.size());
    }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : kCols;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return m_cells[static_cast<std::size_t>(index.row()) * kCols + static_cast<std::size_t>(index.column())];
        if (role == Qt::TextAlignmentRole)
            return index.column() == 1 || index.column() == 3 ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                              : int(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < kCols)
            return m_titles[static_cast<std::size_t>(section)];
        return QAbstractTableModel::headerData(section, orientation, role);
    }

  private:
    void Set(int r, int c, QString text)
    {
        m_cells[static_cast<std::size_t>(r) * kCols + static_cast<std::size_t>(c)] = std::move(text);
    }

    std::vector<QString> m_titles;
    std::vector<QString> m_cells;
    std::vector<std::uint32_t> m_rowData;
};

// A shown window of 800 x 600 pixels filled as the list windows fill theirs: the columns set
// up, the rows filled with painting off, the columns stretched to the window (each as wide as
// its heading and widest text at least) and the picture brought up to date.
struct SShownGrid
{
    CGrid grid;
    SShownGrid()
    {
        grid.Create(CRect(0, 0, 800, 600), nullptr, 1);
        grid.GetWidget()->show();
        Setup(grid);
    }
    void Fill()
    {
        ::Fill(grid);
        grid.StretchColumnsToWindow();
        QCoreApplication::processEvents();
    }
};

// The peer: a shown QTableView of the same size over the model, filled and painted alike.
struct STableView
{
    CTableModel model;
    QTableView view;
    STableView()
    {
        view.resize(800, 600);
        view.setModel(&model);
        view.show();
    }
    void Fill()
    {
        model.Fill();
        QCoreApplication::processEvents();
    }
};

// Heap bytes in use, small blocks and mapped ones.
std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The heap that one filled table holds, per data cell. It is measured beside another filled table
// of its kind: the room that the grid keeps from tables that went goes to that one, and is not
// counted as this one's saving.
template <class T, class Fill> double BytesPerCell(Fill fill)
{
    auto other = std::make_unique<T>();
    fill(*other);
    const std::size_t before = HeapInUse();
    auto table = std::make_unique<T>();
    fill(*table);
    const std::size_t after = HeapInUse();
    table.reset();
    other.reset();
    return static_cast<double>(after - before) / (static_cast<double>(kRows) * kCols);
}

// The shown grid made, filled and gone against the shown QTableView over its model (the same);
// "program_B_per_cell" and "peer_B_per_cell" are the heap bytes per data cell of each filled
// window, "memory_ratio" the grid's over the peer's.
void BM_FillOverTableView(benchmark::State& state)
{
    App();
    NBench::Compare(
        state,
        [] {
            SShownGrid shown;
            shown.Fill();
            benchmark::DoNotOptimize(shown.grid.GetRowCount());
        },
        [] {
            STableView table;
            table.Fill();
            benchmark::DoNotOptimize(table.model.rowCount(QModelIndex()));
        });
    const double grid = BytesPerCell<SShownGrid>([](SShownGrid& g) { g.Fill(); });
    const double peer = BytesPerCell<STableView>([](STableView& t) { t.Fill(); });
    state.counters["program_B_per_cell"] = grid;
    state.counters["peer_B_per_cell"] = peer;
    state.counters["memory_ratio"] = grid / peer;
}
BENCHMARK(BM_FillOverTableView)->Unit(benchmark::kMillisecond);

void BM_PaintOneScreen(benchmark::State& state)
{
    App();
    CGrid grid;
    Screen(grid);
    grid.SetScrollPos(SB_VERT, 12000 * grid.GetRowHeight(1));
    QImage image(800, 600, QImage::Format_RGB32);
    for (auto _ : state)
    {
        CDC dc(&image);
        grid.PaintGrid(&dc);
    }
}
BENCHMARK(BM_PaintOneScreen)->Unit(benchmark::kMillisecond);
// Texts of the sort benchmark: the same pseudo-random words in both tables.
std::string Word(std::uint32_t& seed)
{
    std::string word;
    const int length = 4 + static_cast<int>(seed % 9);
    for (int i = 0; i < length; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        word += static_cast<char>('A' + (seed >> 24) % 58);
    }
    return word;
}

// Sorting 24,000 rows of 8 columns by one text column, by the first and the last column in
// turn, against a QSortFilterProxyModel over a QStandardItemModel with the same texts.
void BM_SortOverProxyModel(benchmark::State& state)
{
    App();
    CGrid grid;
    Setup(grid);
    grid.SetRedraw(FALSE);
    grid.SetRowCount(kRows + 1);
    QStandardItemModel model(kRows, kCols);
    std::uint32_t seed = 12345;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
        {
            const std::string word = Word(seed);
            grid.SetCellText(r + 1, c + 1, CString(word));
            model.setItem(r, c, new QStandardItem(QString::fromStdString(word)));
        }
    grid.SetRedraw(TRUE, TRUE);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    int turn = 0;
    NBench::Compare(
        state, [&] { benchmark::DoNotOptimize(grid.SortByColumn(turn % 2 ? kCols : 1, TRUE)); },
        [&] {
            proxy.sort(turn % 2 ? kCols - 1 : 0, Qt::AscendingOrder);
            benchmark::DoNotOptimize(proxy.index(0, 0).data());
            ++turn;
        });
}
BENCHMARK(BM_SortOverProxyModel)->Unit(benchmark::kMillisecond);

// Down on the last visible row of a shown grid of 24,000 rows (one row scrolled and the
// picture brought up to date) against painting the whole window anew.
void BM_DownAtTheBottomOverPaintingAScreen(benchmark::State& state)
{
    App();
    CGrid grid;
    Screen(grid);
    // Read-only: Down on the last row appends nothing.
    grid.SetReadOnly(TRUE);
    grid.ShowWindow(SW_SHOW);
    QApplication::setActiveWindow(grid.GetWidget());
    grid.SetFocus();
    QCoreApplication::processEvents();
    auto start = [&grid] {
        grid.SendMessage(WM_KEYDOWN, VK_HOME, 0);
        const int last = grid.GetVisibleDataRange(true).maxRow;
        grid.GoToCell(last, 1);
        grid.UpdateWindow();
    };
    start();
    NBench::Compare(
        state,
        [&] {
            if (grid.GetFocusCell().row >= kRows)
                start();
            grid.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
            grid.UpdateWindow();
        },
        [&] {
            grid.Invalidate();
            grid.UpdateWindow();
        });
}
BENCHMARK(BM_DownAtTheBottomOverPaintingAScreen)->Unit(benchmark::kMicrosecond);

} // namespace
