// The project of the module benchmarks: 1,000 modules with 24 rows each.
#pragma once

#include "bench/project_file.h"

namespace NBench
{

inline constexpr int kMldrModules = 1000;
inline constexpr int kMldrRowsPerModule = 24;

// Modules "1000001" to "1001000" of type Pelzan at bus positions 1 to 1000, 24 inputs each.
inline CProjectFile& MldrProjectFile()
{
    // Static, so the file is built and filled once, on the first call, and every later caller
    // shares the same project and its database.
    static CProjectFile file([](CDbManager& db) {
        // Numbers i from 1 to kMldrModules give MelderID and bus position i and serial 1000000 +
        // i, so module 1 is "1000001".
        db.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "INSERT INTO MelderS (MelderID, MelderSNr, MelderTyp, MelderOrt, MelderGruppe, MelderBus, "
                   "MelderBenutzt, MelderVdw, MelderRegNr, MelderNorm, MelderDevType) "
                   "SELECT i, printf('%07d', 1000000 + i), 'Pelzan', 'Treppenhaus Nord ' || i, 'OG ' || (i % 7), i, "
                   "1, i - 1, i, i % 3, '' FROM n",
                   {kMldrModules}, TRUE);
        // Counting from 0 lets i / 24 pick the module and i % 24 + 1 the row number: i = 25 gives
        // MelderEAID 26, module "1000002", Nr 2, Bez "1000002-E2".
        db.Execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                   "INSERT INTO MelderEA (MelderEAID, MelderSnr, Typ, Bez, EANutz, EABenutzt, Nr, Norm, Value, "
                   "io_MgId, io_MgCode) SELECT i + 1, printf('%07d', 1000001 + i / 24), 'E', "
                   "printf('%07d-E%d', 1000001 + i / 24, i % 24 + 1), '', -1, i % 24 + 1, 1, 0, 0, '' FROM n",
                   {kMldrModules * kMldrRowsPerModule}, TRUE);
    });
    return file;
}

} // namespace NBench
