/*
 * Tests CDaoDatabase, a DAO-style database layer over SQLite files. Open and Create refuse what is
 * no project database, is missing, damaged, held by another program or no regular file, with an
 * error code and a German description, and leave the file as it was without a journal. Execute
 * binds parameters and runs one statement only, ExecuteEach writes all rows or none, text compares
 * without case and is limited to its field's length in characters, and ALTER TABLE takes the older
 * type words. Workspace transactions nest, each rollback undoing only its own level, and Close
 * rolls back what is open.
 */
#include "tests/platform/db/db_fixture.h"
#include "tests/support/special_files.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using NTest::CDbFixture;

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes; a missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // Creates or truncates the file and writes the bytes as they are.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string TestData(const char* name)
{
    // Test files come from the directory named by the TVX_TEST_DATA environment variable.
    return std::string(std::getenv("TVX_TEST_DATA")) + "/" + name;
}

using NTest::DaoErrorOf;

class DaoDatabase : public CDbFixture
{
  protected:
    void SetUp() override
    {
        CDbFixture::SetUp();
        // Name has room for 8 characters; the tests expect a breach of the check named "size:Name"
        // to come back as DAOERR_FIELD_TOO_SMALL naming the field.
        m_db.Execute("CREATE TABLE T (Id LONG, Name TEXT(8) COLLATE NOCASE CONSTRAINT \"size:Name\" "
                     "CHECK (length(Name) <= 8))");
    }
};

// One file Open must refuse: make builds it in a directory and returns its path, description is a
// part of the expected message and code the expected error code.
struct TForeignCase
{
    const char* label;
    std::function<std::string(const std::string& dir)> make; // returns the file's path
    const char* description;
    long code;
};

// A project file of 2,000 rows in several pages; returns its path.
std::string MakeProject(const std::string& dir, const char* name)
{
    const std::string path = dir + "/" + name;
    CDaoDatabase db;
    db.Create(path.c_str());
    db.Execute("CREATE TABLE T (Id LONG, Name TEXT(80))");
    // 2,000 generated rows of text fill several pages, so halving the file or damaging a later
    // page hits stored rows.
    db.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
               "INSERT INTO T SELECT i, printf('Zeile %d mit etwas Text', i) FROM n");
    db.Close();
    return path;
}

// Overwrites bytes of a file at an offset.
void Damage(const std::string& path, std::streamoff at, const std::string& bytes)
{
    // Opened for reading and writing, the file is not truncated: only the bytes written change.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(at);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(DaoDatabaseOpen, RefusesFilesThatAreNoProjectDatabaseAndLeavesThemUnchanged)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const TForeignCase cases[] = {
        {"text file",
         [](const std::string& d) {
             const std::string p = d + "/text.mdb";
             std::filesystem::copy_file(TestData("foreign_text_file.mdb"), p);
             return p;
         },
         "keine Projektdatenbank", DAOERR_NOT_A_PROJECT},
        {"Access file",
         [](const std::string& d) {
             const std::string p = d + "/access.mdb";
             std::filesystem::copy_file(TestData("foreign_access_header.mdb"), p);
             return p;
         },
         "keine Projektdatenbank", DAOERR_NOT_A_PROJECT},
        {"SQLite file of another program",
         [](const std::string& d) {
             const std::string p = d + "/other.db";
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE MelderS (x); INSERT INTO MelderS VALUES (1)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
             return p;
         },
         "keine Projektdatenbank", DAOERR_NOT_A_PROJECT},
        {"empty file",
         [](const std::string& d) {
             const std::string p = d + "/empty.mdb";
             WriteBytes(p, "");
             return p;
         },
         "keine Projektdatenbank", DAOERR_NOT_A_PROJECT},
        {"missing file", [](const std::string& d) { return d + "/missing.mdb"; }, "nicht gefunden",
         DAOERR_FILE_NOT_FOUND},
        {"truncated project file",
         [](const std::string& d) {
             const std::string p = MakeProject(d, "truncated.mdb");
             // Cuts the file to half its size, through its pages of rows.
             std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
             return p;
         },
         "ist beschädigt (database disk image is malformed)", DAOERR_DAMAGED},
        {"project file cut inside its last page",
         [](const std::string& d) {
             // The one row lies at the end of the last page: the cut takes the end of its text,
             // which would read back as zeros.
             const std::string p = d + "/cut.mdb";
             CDaoDatabase db;
             db.Create(p.c_str());
             db.Execute("CREATE TABLE T (Id LONG, Name TEXT(80))");
             db.Execute("INSERT INTO T VALUES (1, 'Klappe 12 offen')");
             db.Close();
             std::filesystem::resize_file(p, std::filesystem::file_size(p) - 4);
             return p;
         },
         "ist beschädigt (die Datei ist unvollständig)", DAOERR_DAMAGED},
        {"project file with a damaged page",
         [](const std::string& d) {
             const std::string p = MakeProject(d, "damaged.mdb");
             // With pages of 4096 bytes, this overwrites 64 bytes from byte 8 of the fourth page.
             Damage(p, 4096 * 3 + 8, std::string(64, '\xA5'));
             return p;
         },
         "ist beschädigt (On tree page", DAOERR_DAMAGED},
    };
    for (const TForeignCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::string path = c.make(base);
        const bool existed = std::filesystem::exists(path);
        // Existence and contents before, to check that a refused Open changes neither.
        const std::string before = existed ? ReadBytes(path) : "";
        // Its header alone tells a damaged project file from a foreign one.
        EXPECT_EQ(CDaoDatabase::IsProjectFile(path.c_str()), c.code == DAOERR_DAMAGED);
        CDaoDatabase db;
        try
        {
            db.Open(path.c_str());
            ADD_FAILURE() << "opened";
        }
        catch (const CDaoException& e)
        {
            EXPECT_NE(e.GetDescription().Find(c.description), -1) << e.GetDescription().GetString();
            EXPECT_EQ(e.GetErrorCode(), c.code);
            EXPECT_EQ(e.GetSource(), "DAO.Database");
        }
        EXPECT_FALSE(db.IsOpen());
        EXPECT_EQ(std::filesystem::exists(path), existed);
        if (existed)
        {
            EXPECT_EQ(ReadBytes(path), before);
        }
        // Nor may a refused Open leave a journal beside the file.
        EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    }
    // A sound project passes the header check; a directory does not.
    EXPECT_TRUE(CDaoDatabase::IsProjectFile(MakeProject(base, "sound.mdb").c_str()));
    EXPECT_FALSE(CDaoDatabase::IsProjectFile(base.c_str()));
}

TEST(DaoDatabaseOpen, AFileThatAnotherProgramHoldsIsInUseNotForeign)
{
    QTemporaryDir dir;
    const std::string path = MakeProject(dir.path().toStdString(), "busy.mdb");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // The exclusive lock keeps the file from being read, so Open must report it as in use rather
    // than as foreign or damaged.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    CDaoDatabase db;
    try
    {
        db.Open(path.c_str());
        ADD_FAILURE() << "opened";
    }
    catch (const CDaoException& e)
    {
        EXPECT_EQ(e.GetErrorCode(), DAOERR_IN_USE);
        EXPECT_NE(e.GetDescription().Find("wird gerade von einem anderen Programm benutzt"), -1)
            << e.GetDescription().GetString();
    }
    EXPECT_FALSE(db.IsOpen());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // With the lock released, the same file opens.
    db.Open(path.c_str());
    EXPECT_TRUE(db.IsOpen());
}

TEST_F(DaoDatabase, CreateRefusesAnExistingFileAndOpenFindsWhatWasWritten)
{
    m_db.Execute("INSERT INTO T VALUES (1, 'eins')");
    m_db.Close();
    CDaoDatabase other;
    // Create does not open an existing file; the same file then opens and shows the row written
    // before.
    EXPECT_EQ(DaoErrorOf([&] { other.Create(m_path.c_str()); }), DAOERR_FILE_EXISTS);
    other.Open(m_path.c_str());
    EXPECT_EQ(other.GetName(), m_path.c_str());
    CDaoRecordset rs(&other);
    rs.Open(dbOpenSnapshot, "SELECT Name FROM T");
    EXPECT_EQ(rs.GetFieldValue(0).bstrVal, "eins");
}

TEST_F(DaoDatabase, ExecuteAcceptsJetDeleteAndBindsParameters)
{
    // Values are bound, not spliced into the text, so quotes in them are stored as they are.
    m_db.Execute("INSERT INTO T VALUES (?, ?)", {1, "O'Brien"});
    m_db.Execute("INSERT INTO T VALUES (?, ?)", {2, "x' OR '1"});
    m_db.Execute("INSERT INTO T VALUES (3, 'drei')");
    EXPECT_EQ(Raw("SELECT Name FROM T WHERE Id = 1"), "O'Brien");
    EXPECT_EQ(Raw("SELECT Name FROM T WHERE Id = 2"), "x' OR '1");

    // The "DELETE * FROM" form is accepted as well as plain DELETE FROM.
    m_db.Execute("DELETE * FROM T WHERE Name = ?", {"x' OR '1"});
    EXPECT_EQ(m_db.GetRecordsAffected(), 1);
    m_db.Execute("DELETE * FROM T WHERE Id = 3");
    EXPECT_EQ(Count("T"), 1);
}

TEST_F(DaoDatabase, ExecuteRefusesASecondStatementAndWrongParameterCounts)
{
    m_db.Execute("INSERT INTO T VALUES (1, 'eins')");
    // A second statement makes the whole text refused, so the DROP never runs and the row remains.
    EXPECT_EQ(DaoErrorOf([&] { m_db.Execute("DELETE FROM T WHERE Id = 9; DROP TABLE T"); }), DAOERR_SYNTAX);
    // Too many and too few parameters for the placeholders both fail with some error and change
    // nothing.
    EXPECT_NE(DaoErrorOf([&] { m_db.Execute("DELETE FROM T WHERE Id = ?", {1, 2}); }), 0);
    EXPECT_NE(DaoErrorOf([&] { m_db.Execute("DELETE FROM T WHERE Id = ?"); }), 0);
    EXPECT_EQ(Count("T"), 1);
}

TEST_F(DaoDatabase, ExecuteEachWritesEveryRowOrNone)
{
    m_db.Execute("CREATE UNIQUE INDEX \"T:K_Name\" ON T (Name)");
    m_db.ExecuteEach("INSERT INTO T VALUES (?, ?)", {{1, "eins"}, {2, "zwei"}, {3, "drei"}});
    EXPECT_EQ(m_db.GetRecordsAffected(), 3);
    // The third row matches no Id, so two rows count as affected.
    m_db.ExecuteEach("UPDATE T SET Name = ? WHERE Id = ?", {{"one", 1}, {"two", 2}, {"none", 9}});
    EXPECT_EQ(m_db.GetRecordsAffected(), 2);
    const std::string rows = "SELECT group_concat(Id || Name, ',') FROM (SELECT * FROM T ORDER BY Id)";
    ASSERT_EQ(Raw(rows), "1one,2two,3drei");

    // A row the table refuses undoes the rows before it; so do two rows whose keys differ only
    // in the case of an umlaut, which only the check after the last row sees.
    EXPECT_NE(DaoErrorOf([&] {
                  // "viel zu lang" has 12 characters, over Name's 8, so the update of row 1 before
                  // it is undone.
                  m_db.ExecuteEach("UPDATE T SET Name = ? WHERE Id = ?", {{"uno", 1}, {"viel zu lang", 2}});
              }),
              0);
    EXPECT_EQ(DaoErrorOf([&] {
                  m_db.ExecuteEach("INSERT INTO T VALUES (?, ?)", {{4, "Jürgen"}, {5, "JÜRGEN"}});
              }),
              DAOERR_DUPLICATE_KEY);
    EXPECT_NE(DaoErrorOf([&] {
                  // {7} gives one value for two placeholders.
                  m_db.ExecuteEach("INSERT INTO T VALUES (?, ?)", {{6, "sechs"}, {7}});
              }),
              0)
        << "a row with too few parameters";
    // ExecuteEach takes no SELECT; it is refused as a syntax error.
    EXPECT_EQ(
        DaoErrorOf([&] { m_db.ExecuteEach("SELECT * FROM T WHERE Id = ?", std::vector<CDaoParams>{CDaoParams{1}}); }),
        DAOERR_SYNTAX);
    EXPECT_EQ(Raw(rows), "1one,2two,3drei");
}

TEST_F(DaoDatabase, TextComparesAndOrdersWithoutRegardToCase)
{
    m_db.Execute("CREATE UNIQUE INDEX \"T:K_Name\" ON T (Name)");
    for (const char* name : {"bert", "ADMIN", "Carl"})
        m_db.Execute("INSERT INTO T (Name) VALUES (?)", {name});
    // The column's NOCASE collation makes 'admin' match "ADMIN" and collide with it in the unique
    // index.
    EXPECT_EQ(Raw("SELECT Name FROM T WHERE Name = 'admin'"), "ADMIN");
    EXPECT_EQ(DaoErrorOf([&] { m_db.Execute("INSERT INTO T (Name) VALUES (?)", {"admin"}); }), DAOERR_DUPLICATE_KEY);

    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenSnapshot, "SELECT Name FROM T WHERE Name = ? ORDER BY Name", {"Admin"});
    EXPECT_EQ(rs.GetRecordCount(), 1);
    rs.Open(dbOpenSnapshot, "SELECT Name FROM T ORDER BY Name");
    std::string order;
    for (; !rs.IsEOF(); rs.MoveNext())
        order += rs.GetFieldValue(0).bstrVal.Str() + " ";
    // Ordered without case: a, b, c, though "bert" is lower case.
    EXPECT_EQ(order, "ADMIN bert Carl ");
}

TEST_F(DaoDatabase, CaseIsIgnoredForUmlautsToo)
{
    m_db.Execute("CREATE UNIQUE INDEX \"T:K_Name\" ON T (Name)");
    m_db.Execute("INSERT INTO T (Name) VALUES (?)", {"Jürgen Ä"});
    // SQLite's own NOCASE folds only ASCII letters, yet the unique index still refuses a key that
    // differs in ü and Ä.
    EXPECT_EQ(DaoErrorOf([&] { m_db.Execute("INSERT INTO T (Name) VALUES (?)", {"JÜRGEN ä"}); }), DAOERR_DUPLICATE_KEY);
    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenSnapshot, "SELECT Name FROM T WHERE Name = ? COLLATE TVX_NOCASE", {"jÜrgen ä"});
    EXPECT_EQ(rs.GetRecordCount(), 1);
    m_db.Execute("INSERT INTO T (Name) VALUES (?)", {"Zander"});
    m_db.Execute("INSERT INTO T (Name) VALUES (?)", {"jubel"});
    rs.Open(dbOpenSnapshot, "SELECT Name FROM T ORDER BY Name");
    std::string order;
    for (; !rs.IsEOF(); rs.MoveNext())
        order += rs.GetFieldValue(0).bstrVal.Str() + " ";
    // ü sorts with u, so "jubel" comes before "Jürgen Ä" because b comes before r.
    EXPECT_EQ(order, "jubel Jürgen Ä Zander ");
}

TEST_F(DaoDatabase, TextLongerThanItsFieldIsRefusedCountingCharacters)
{
    // length() counts characters, so 8 two-byte characters fit into 8.
    m_db.Execute("INSERT INTO T VALUES (1, ?)", {"Äöüßäöüß"}); // 8 characters, 16 bytes
    try
    {
        m_db.Execute("INSERT INTO T VALUES (2, ?)", {"123456789"});
        ADD_FAILURE() << "stored";
    }
    catch (const CDaoException& e)
    {
        EXPECT_EQ(e.GetErrorCode(), DAOERR_FIELD_TOO_SMALL);
        EXPECT_NE(e.GetDescription().Find("'Name'"), -1) << e.GetDescription().GetString();
    }
    // An update that makes any row too long is refused, and the earlier value stays.
    EXPECT_EQ(DaoErrorOf([&] { m_db.Execute("UPDATE T SET Name = Name || 'x'"); }), DAOERR_FIELD_TOO_SMALL);
    EXPECT_EQ(Raw("SELECT Name FROM T"), "Äöüßäöüß");
}

TEST_F(DaoDatabase, AlterTableTakesTheJetTypeWords)
{
    // Each type word with the field type and size it must give; brackets around names, ADD without
    // COLUMN and a closing semicolon are accepted too.
    const struct
    {
        const char* sql;
        short type;
        long size;
    } cases[] = {
        {"ALTER TABLE T ADD COLUMN Proj_Name STRING (80)", dbText, 80},
        {"ALTER TABLE T ADD COLUMN Opt_Wchn BYTE", dbByte, 1},
        {"ALTER TABLE T ADD COLUMN Prot_Timeout INTEGER", dbLong, 4},
        {"alter table T add column Wrtn_Lz1Min DATE", dbDate, 8},
        {"ALTER TABLE [T] ADD [Sgnt] TEXT(10);", dbText, 10},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sql);
        m_db.Execute(c.sql);
    }
    CDaoTableDef td(&m_db);
    td.Open("T");
    ASSERT_EQ(td.GetFieldCount(), 7);
    for (int i = 0; i < 5; ++i)
    {
        CDaoFieldInfo info;
        // Fields 0 and 1 are Id and Name, so the added fields start at index 2 in the order they
        // were added.
        td.GetFieldInfo(i + 2, info);
        EXPECT_EQ(info.m_nType, cases[i].type) << i;
        EXPECT_EQ(info.m_lSize, cases[i].size) << i;
    }
    m_db.Execute("INSERT INTO T (Proj_Name) VALUES ('Haus')");
    // An added text field also compares without case.
    EXPECT_EQ(Raw("SELECT Proj_Name FROM T WHERE Proj_Name = 'HAUS'"), "Haus");
    EXPECT_EQ(DaoErrorOf([&] { m_db.Execute("UPDATE T SET Sgnt = '12345678901'"); }), DAOERR_FIELD_TOO_SMALL);
}

TEST_F(DaoDatabase, NestedTransactionsUndoOnlyTheirOwnLevel)
{
    CDaoWorkspace& ws = *m_db.m_pWorkspace;
    ws.BeginTrans();
    m_db.Execute("INSERT INTO T VALUES (1, 'outer')");
    ws.BeginTrans();
    m_db.Execute("INSERT INTO T VALUES (2, 'inner')");
    // Undoes only the insert of row 2; row 1 of the outer level stays.
    ws.Rollback();
    ws.BeginTrans();
    m_db.Execute("INSERT INTO T VALUES (3, 'kept')");
    ws.CommitTrans();
    EXPECT_EQ(Raw("SELECT COUNT(*) FROM T"), "0"); // nothing visible outside before the outer commit
    ws.CommitTrans();
    EXPECT_EQ(Raw("SELECT group_concat(Id) FROM (SELECT Id FROM T ORDER BY Id)"), "1,3");

    ws.BeginTrans();
    ws.BeginTrans();
    m_db.Execute("DELETE FROM T");
    ws.CommitTrans();
    // The inner commit only merges into the outer level, so rolling that back restores both rows.
    ws.Rollback();
    EXPECT_EQ(Count("T"), 2);

    // With no transaction left, both a commit and a rollback are refused.
    EXPECT_EQ(DaoErrorOf([&] { ws.CommitTrans(); }), DAOERR_NO_TRANSACTION);
    EXPECT_EQ(DaoErrorOf([&] { ws.Rollback(); }), DAOERR_NO_TRANSACTION);
}

TEST_F(DaoDatabase, RolledBackTransactionLeavesTheFileAsItWas)
{
    m_db.Execute("INSERT INTO T VALUES (1, 'a')");
    const std::string before = ReadBytes(m_path);
    CDaoWorkspace& ws = *m_db.m_pWorkspace;
    ws.BeginTrans();
    m_db.Execute("UPDATE T SET Name = 'b'");
    ws.BeginTrans();
    m_db.Execute("INSERT INTO T VALUES (2, 'c')");
    ws.Rollback();
    ws.Rollback();
    // After both rollbacks the file is byte for byte the same, since nothing was written to it.
    EXPECT_TRUE(ReadBytes(m_path) == before) << "not even the change counter moves";
    EXPECT_EQ(Raw("SELECT group_concat(Name) FROM T"), "a");
}

TEST_F(DaoDatabase, CloseRollsBackAnOpenTransactionAndClosesRecordsets)
{
    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenDynaset, "SELECT * FROM T");
    m_db.m_pWorkspace->BeginTrans();
    m_db.Execute("INSERT INTO T VALUES (1, 'lost')");
    // Close rolls back the open transaction and closes the recordset opened on it; the database
    // refuses statements until it is opened again.
    m_db.Close();
    EXPECT_FALSE(rs.IsOpen());
    EXPECT_EQ(DaoErrorOf([&] { m_db.Execute("DELETE FROM T"); }), DAOERR_NOT_OPEN);
    m_db.Open(m_path.c_str());
    EXPECT_EQ(Count("T"), 0);
    m_db.m_pWorkspace->BeginTrans(); // the depth starts again at 0
    m_db.m_pWorkspace->CommitTrans();
}
} // namespace

// A FIFO, a character device, a socket or a link to one is no project database: neither Open nor
// Create nor the header check opens it (its open or its first read would wait for ever); nor is a
// project database opened whose journal beside it is such a file, which SQLite would read.
TEST(DaoDatabaseOpen, FileThatIsNoRegularFileIsRefusedUnopened)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    // CSpecialFiles makes the special files under base; an empty list of paths means none could be
    // made, and Error says why.
    NTest::CSpecialFiles files(base, base + "/P.MDB");
    ASSERT_FALSE(files.Paths().empty()) << files.Error();
    std::vector<std::string> paths = files.Paths();
    const std::string project = MakeProject(base, "sound.mdb");
    // A sound project whose journal is a FIFO: reading that journal would wait, so the project is
    // refused too.
    ASSERT_EQ(::mkfifo((project + "-journal").c_str(), 0600), 0);
    paths.push_back(project);
    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        NTest::CHangGuard guard("the database with " + path);
        // The header check passes only the sound project itself.
        EXPECT_EQ(CDaoDatabase::IsProjectFile(path.c_str()), path == project);
        for (const bool bCreate : {false, true})
        {
            CDaoDatabase db;
            try
            {
                if (bCreate)
                    db.Create(path.c_str());
                else
                    db.Open(path.c_str());
                ADD_FAILURE() << "opened";
            }
            catch (const CDaoException& e)
            {
                // Create reports these as no project database rather than as an existing file.
                EXPECT_EQ(e.GetErrorCode(), DAOERR_NOT_A_PROJECT);
                // The message names the file that is not regular: for the project, its journal.
                const std::string named = path == project ? project + "-journal" : path;
                EXPECT_EQ(e.GetDescription().Str(),
                          "Die Datei '" + named + "' ist keine Projektdatenbank dieses Programms.");
            }
            EXPECT_FALSE(db.IsOpen());
        }
    }
}
