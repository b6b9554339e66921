// The list export and the import of inputs and outputs over a project of 1,000 modules with 24
// rows each, against a plain program on the SQLite C library: the export against reading the
// same rows and writing them with fprintf, the import against reading the same file with fgets
// and storing its rows in one transaction. "ratio" is the program's time over the peer's.
// The import's peer stores the same fields of the same rows into the same table, so that both
// do the same work in SQLite: MelderEA of a copy of the project file, with its indexes and
// checks, one UPDATE by row id per line (inserting into a narrow table without index costs about
// half as much per row). Both take the two files in turn, so that each run gives every row a new
// identifier, maintenance name and description: every run writes 24,000 rows (and the program
// renames them in the links).
#include "bench/compare.h"
#include "bench/project_file.h"
#include "editors/mldr_export.h"
#include "editors/mldr_import.h"
#include "framework/dbmanager.h"
#include "framework/logfile.h"
#include "logic/vrkn_io_services.h"
#include "platform/base/msgbox.h"
#include "project/prop_hooks.h"
#include "project/vrkn_services.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

constexpr int kModules = 1000;
constexpr int kRowsPerModule = 24;

const char kRowsQuery[] =
    "SELECT e.MelderEAID,s.MelderSNr,e.Bez,e.EANutz,e.Typ,e.Nr,e.EABenutzt,e.Norm,e.Value,e.BACobjectName,"
    "e.BACalarmVal,e.BACeventEnable,s.MelderBus,s.MelderOrt,s.MelderGruppe,e.BACobjectDesc,s.MelderTyp,"
    "s.MelderDevType FROM MelderS s JOIN MelderEA e ON e.MelderSnr = s.MelderSNr "
    "WHERE s.MelderBus > 0 AND e.Typ <> 'M' ORDER BY s.MelderBus,s.MelderID,e.MelderEAID";

NBench::CProjectFile& Project()
{
    static NBench::CProjectFile project([](CDbManager& db) {
        const std::string numbers = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ";
        db.Execute((numbers + "INSERT INTO MelderS (MelderID,MelderSNr,MelderTyp,MelderBus,MelderOrt,MelderGruppe) "
                              "SELECT i, printf('%07d', i), 'Tirl', i, printf('Geschoss %d, Achse %d', i / 50, i), "
                              "printf('Gruppe %d', i % 7) FROM n")
                       .c_str(),
                   CDaoParams{COleVariant(static_cast<LONG>(kModules))}, TRUE);
        db.Execute((numbers + "INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,EANutz,EABenutzt,Nr,Norm,Value,"
                              "BACobjectName,BACeventEnable,BACobjectID,BACobjectDesc) "
                              "SELECT i, printf('%07d', (i + 23) / 24), CASE WHEN i % 2 THEN 'E' ELSE 'A' END, "
                              "printf('Klappe %d Süd', i), printf('Wartung %d', i), -1, (i - 1) % 24 + 1, i % 2, 0, "
                              "printf('Objekt %d', i), 7, i, printf('digital input QMB/Tirl %d', i) FROM n")
                       .c_str(),
                   CDaoParams{COleVariant(static_cast<LONG>(kModules * kRowsPerModule))}, TRUE);
    });
    return project;
}

class CRightHooks : public IPropHooks
{
  public:
    void SetParamsPending() override
    {
    }
    void SetBacnetIpPending() override
    {
    }
    CString GetUnitSerial() const override
    {
        return CString();
    }
    bool HasRight(int) const override
    {
        return true;
    }
};

// The program's objects around the runs.
class CRun
{
  public:
    CRun()
    {
        g_pDbManager = &Project().Manager();
        SetPropHooks(&m_hooks);
        NMldr::SetVrknServices(&m_links);
        g_logUserInfo.SetDirectory(m_dir.path().toStdString().c_str());
        NPlat::SetMessageBoxHandler([](const NPlat::MsgBoxArgs&) { return IDOK; });
    }
    ~CRun()
    {
        NPlat::SetMessageBoxHandler(nullptr);
        g_logUserInfo.SetDirectory("");
        NMldr::SetVrknServices(nullptr);
        SetPropHooks(nullptr);
        g_pDbManager = nullptr;
    }
    std::string Path(const char* pszName) const
    {
        return m_dir.filePath(pszName).toStdString();
    }

  private:
    QTemporaryDir m_dir;
    CRightHooks m_hooks;
    CVrknIoServices m_links;
};

const char* Text(sqlite3_stmt* stmt, int nCol)
{
    const unsigned char* p = sqlite3_column_text(stmt, nCol);
    return p ? reinterpret_cast<const char*>(p) : "";
}

// The peer of the export: the same rows, written with fprintf in the list's form.
void ExportWithSqlite(sqlite3* db, const char* pszPath)
{
    FILE* file = std::fopen(pszPath, "wb");
    std::fputs("MelderID;S/N;E/A-Kennung;Wartungsnamen;E/A-Typ;E/A-Nr;benutzt;Sollwert;Istwert;BACnetObjectname;"
               "ObjectType;Instance;AlarmValue;EventEnable;BusPosition;Einbauort;Gruppe;BACnetDescription;Meldertype;"
               "Gerätetyp\r\n",
               file);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kRowsQuery, -1, &stmt, nullptr);
    long nInputs = 0, nOutputs = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
    {
        const bool bInput = std::strcmp(Text(stmt, 4), "E") == 0;
        std::fprintf(file, "%ld;D%s;%s;%s;%s;%02ld;%s;%d;%d;%s;%d;%ld;%d;%d;%d;%s;%s;%s;%s;%s\r\n",
                     static_cast<long>(sqlite3_column_int(stmt, 0)), Text(stmt, 1), Text(stmt, 2), Text(stmt, 3),
                     Text(stmt, 4), static_cast<long>(sqlite3_column_int(stmt, 5)),
                     sqlite3_column_int(stmt, 6) ? "Ja" : "Nein", sqlite3_column_int(stmt, 7) ? 1 : 0,
                     sqlite3_column_int(stmt, 8) ? 1 : 0, Text(stmt, 9), bInput ? 3 : 4,
                     bInput ? ++nInputs : ++nOutputs, sqlite3_column_int(stmt, 10) ? 1 : 0,
                     sqlite3_column_int(stmt, 11), sqlite3_column_int(stmt, 12), Text(stmt, 13), Text(stmt, 14),
                     Text(stmt, 15), Text(stmt, 16), Text(stmt, 17));
    }
    sqlite3_finalize(stmt);
    std::fclose(file);
}

// The peer of the import: the file's lines split at ";" and their identifier, maintenance name,
// BACnet name and description stored in the row with the line's id, in one transaction. The
// rows it stored.
int ImportWithSqlite(sqlite3* db, const char* pszPath)
{
    int nStored = 0;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "UPDATE MelderEA SET Bez = ?2,EANutz = ?3,BACobjectName = ?4,BACobjectDesc = ?5 "
                       "WHERE MelderEAID = ?1",
                       -1, &stmt, nullptr);
    FILE* file = std::fopen(pszPath, "rb");
    char szLine[4096];
    std::fgets(szLine, sizeof szLine, file); // the header
    std::vector<char*> fields;
    while (std::fgets(szLine, sizeof szLine, file))
    {
        fields.clear();
        for (char* p = szLine; p;)
        {
            fields.push_back(p);
            p = std::strchr(p, ';');
            if (p)
                *p++ = '\0';
        }
        if (fields.size() < 18)
            continue;
        sqlite3_bind_int(stmt, 1, std::atoi(fields[0]));
        sqlite3_bind_text(stmt, 2, fields[2], -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, fields[3], -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 4, fields[9], -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 5, fields[17], -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_DONE)
            nStored += sqlite3_changes(db);
        sqlite3_reset(stmt);
    }
    std::fclose(file);
    sqlite3_finalize(stmt);
    return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK ? nStored : 0;
}

void BM_ExportList(benchmark::State& state)
{
    CRun run;
    sqlite3* db = nullptr;
    sqlite3_open_v2(Project().Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const std::string strProgram = run.Path("program.csv"), strPeer = run.Path("peer.csv");
    NBench::Compare(
        state, [&] { WriteEAKennungFile(strProgram.c_str()); }, [&] { ExportWithSqlite(db, strPeer.c_str()); });
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kModules * kRowsPerModule);
}
BENCHMARK(BM_ExportList)->Unit(benchmark::kMillisecond);

// Two import files: the export with every identifier, maintenance name and description marked
// "A" or "B".
std::string MarkedFile(CRun& run, const std::string& strList, char cMark)
{
    FILE* in = std::fopen(strList.c_str(), "rb");
    const std::string strPath = run.Path(cMark == 'A' ? "a.csv" : "b.csv");
    FILE* out = std::fopen(strPath.c_str(), "wb");
    char szLine[4096];
    bool bHeader = true;
    while (std::fgets(szLine, sizeof szLine, in))
    {
        std::string line = szLine;
        if (!bHeader)
            for (const char* pszFrom : {"Klappe ", "Wartung ", "digital input "})
            {
                const std::size_t n = line.find(pszFrom);
                if (n != std::string::npos)
                    line.insert(n + std::strlen(pszFrom), 1, cMark);
            }
        bHeader = false;
        std::fputs(line.c_str(), out);
    }
    std::fclose(in);
    std::fclose(out);
    return strPath;
}

void BM_Import(benchmark::State& state)
{
    CRun run;
    const std::string strList = run.Path("list.csv");
    WriteEAKennungFile(strList.c_str());
    const std::string files[2] = {MarkedFile(run, strList, 'A'), MarkedFile(run, strList, 'B')};
    // The peer's copy of the project as it is before the first run.
    const std::string strPeerDb = run.Path("peer.mdb");
    std::filesystem::copy_file(Project().Path(), strPeerDb);
    sqlite3* db = nullptr;
    sqlite3_open_v2(strPeerDb.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    NMldrImport::TChoices choices;
    choices.bIoName = choices.bIoName2 = choices.bMarker = choices.bLocation = choices.bDescription = TRUE;
    int nRun = 0, nPeerRun = 0;
    int nImported = 0, nStored = 0;
    NBench::Compare(
        state,
        [&] {
            NMldrImport::CImport import;
            import.Start(files[nRun++ % 2].c_str());
            while (import.GetPhase() == NMldrImport::ePhaseImport)
                import.Step(choices);
            nImported = import.GetImported();
            import.Close();
        },
        [&] { nStored = ImportWithSqlite(db, files[nPeerRun++ % 2].c_str()); });
    sqlite3_close(db);
    if (nImported != kModules * kRowsPerModule || nStored != kModules * kRowsPerModule)
        state.SkipWithError("the import or its peer did not take every row");
    state.SetItemsProcessed(state.iterations() * kModules * kRowsPerModule);
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond);

} // namespace
