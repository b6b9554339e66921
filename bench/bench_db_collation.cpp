// What the umlaut-folding compare costs: a lookup of one identifier among 24,000 rows of
// "MelderEA" naming the program's collation (no index can serve it) against the same lookup on
// the file's NOCASE index, and storing one module among 1,000 (with the check of the unique
// serial) against the same insert through the SQLite C library. The "ratio" counters give the
// program's time over the peer's.
#include "bench/compare.h"
#include "bench/project_file.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

namespace
{
constexpr int kRows = 24000;
constexpr int kModules = 1000;

NBench::CProjectFile& File()
{
    static NBench::CProjectFile file([](CDbManager& m) {
        m.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                  "INSERT INTO MelderEA (MelderEAID, MelderSnr, Typ, Bez) "
                  "SELECT i, printf('%07d', i / 18), 'E', printf('Tür_%06d', i) FROM n",
                  {kRows}, TRUE);
        m.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                  "INSERT INTO MelderS (MelderID, MelderSNr, MelderTyp) SELECT i, printf('Ä%07d', i), 'Tirl' FROM n",
                  {kModules}, TRUE);
    });
    return file;
}

long Lookup(CDaoDatabase* db, const char* sql)
{
    CDaoRecordset rs(db);
    rs.Open(dbOpenSnapshot, sql, {"TÜR_012345"});
    return rs.IsEOF() ? 0 : rs.GetFieldValue(0).ToLong();
}

void BM_LookupFoldedOverIndexed(benchmark::State& state)
{
    CDaoDatabase* db = File().Db();
    NBench::Compare(
        state,
        [db] {
            benchmark::DoNotOptimize(Lookup(db, "SELECT MelderEAID FROM MelderEA WHERE Bez = ? COLLATE TVX_NOCASE"));
        },
        [db] { benchmark::DoNotOptimize(Lookup(db, "SELECT MelderEAID FROM MelderEA WHERE Bez = ?")); });
}
BENCHMARK(BM_LookupFoldedOverIndexed)->Unit(benchmark::kMicrosecond);

void BM_StoreModuleOverRawInsert(benchmark::State& state)
{
    CDaoDatabase* db = File().Db();
    sqlite3* raw = nullptr;
    sqlite3_open(File().Path().c_str(), &raw);
    NBench::Compare(
        state,
        [db] {
            db->Execute("INSERT INTO MelderS (MelderID, MelderSNr) VALUES (?, ?)", {kModules + 1, "Ö1"});
            db->Execute("DELETE FROM MelderS WHERE MelderID = ?", {kModules + 1});
        },
        [raw] {
            sqlite3_exec(raw, "INSERT INTO MelderS (MelderID, MelderSNr) VALUES (1001, 'Ö1')", nullptr, nullptr,
                         nullptr);
            sqlite3_exec(raw, "DELETE FROM MelderS WHERE MelderID = 1001", nullptr, nullptr, nullptr);
        });
    sqlite3_close(raw);
}
BENCHMARK(BM_StoreModuleOverRawInsert)->Unit(benchmark::kMicrosecond);
} // namespace
