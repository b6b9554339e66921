// Reading 24,000 rows of "MelderEA" through a snapshot and through a dynaset recordset, against
// reading the same rows with the SQLite C library directly. BM_SnapshotOverRaw and
// BM_DynasetOverRaw report the ratio of the two times.
#include "bench/project_file.h"
#include "bench/raw_read.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <string>

namespace
{
constexpr int kRows = 24000;
// Ordered by id, so both readers walk the rows in the same order.
constexpr const char* kQuery = "SELECT * FROM MelderEA ORDER BY MelderEAID";

NBench::CProjectFile& File()
{
    // Built once and shared by every benchmark here, so the inserts run outside the timed loops.
    static NBench::CProjectFile file([](CDbManager& m) {
        // A recursive count from 1 to kRows inserts one row per number. i / 18 puts 18 rows on
        // each serial: row 36 gets serial 0000002, as do rows 37 to 53.
        m.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                  "INSERT INTO MelderEA (MelderEAID, MelderSnr, Typ, Bez, EANutz, EABenutzt, Nr, Norm, Value, "
                  "BACobjectName, BACeventEnable, BACobjectID, BACobjectDesc, io_MgId, io_MgCode) "
                  "SELECT i, printf('%07d', i / 18), 'E', printf('E_%06d', i), 'Klappe Flur Nord', -1, i % 18, "
                  "0, 1, '', 7, i, printf('digital input QMB/Tirl D%07d', i / 18), 0, '' FROM n",
                  {kRows}, TRUE);
    });
    return file;
}

// Every field of every row, as a manager reads them.
long long ReadWithLayer(CDaoDatabase* db, int nOpenType = dbOpenSnapshot)
{
    long long sum = 0;
    CDaoRecordset rs(db);
    rs.Open(nOpenType, kQuery);
    const short n = rs.GetFieldCount();
    for (; !rs.IsEOF(); rs.MoveNext())
        for (short i = 0; i < n; ++i)
        {
            const COleVariant v = rs.GetFieldValue(i);
            // Strings add their byte length and other values their long value, so every field is
            // read and the result depends on it.
            sum += v.vt == VT_BSTR ? v.bstrVal.GetByteLength() : v.ToLong();
        }
    return sum;
}

sqlite3* OpenRaw()
{
    sqlite3* db = nullptr;
    // Opened read-only, so the direct reads cannot change the file that the layer reads.
    sqlite3_open_v2(File().Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    return db;
}

void BM_SnapshotRecordset(benchmark::State& state)
{
    CDaoDatabase* db = File().Db();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadWithLayer(db));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SnapshotRecordset)->Unit(benchmark::kMillisecond);

void BM_RawSqlite(benchmark::State& state)
{
    sqlite3* db = OpenRaw();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadWithSqlite(db, kQuery));
    state.SetItemsProcessed(state.iterations() * kRows);
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqlite)->Unit(benchmark::kMillisecond);

// Both reads in each iteration; the counter "ratio" is the layer's time over SQLite's.
void LayerOverRaw(benchmark::State& state, int nOpenType)
{
    using Clock = std::chrono::steady_clock;
    CDaoDatabase* layer = File().Db();
    sqlite3* raw = OpenRaw();
    // Each reader's time is summed on its own across iterations; the layer reads first in every
    // iteration.
    Clock::duration tLayer{}, tRaw{};
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(ReadWithLayer(layer, nOpenType));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(ReadWithSqlite(raw, kQuery));
        tLayer += t1 - t0;
        tRaw += Clock::now() - t1;
    }
    sqlite3_close(raw);
    // Example: 40 ms in total for the layer and 10 ms for SQLite give a ratio of 4.
    state.counters["ratio"] = static_cast<double>(tLayer.count()) / static_cast<double>(tRaw.count());
}

void BM_SnapshotOverRaw(benchmark::State& state)
{
    LayerOverRaw(state, dbOpenSnapshot);
}
BENCHMARK(BM_SnapshotOverRaw)->Unit(benchmark::kMillisecond);

void BM_DynasetOverRaw(benchmark::State& state)
{
    LayerOverRaw(state, dbOpenDynaset);
}
BENCHMARK(BM_DynasetOverRaw)->Unit(benchmark::kMillisecond);
} // namespace
