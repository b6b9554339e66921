/*
 * Tests the TVX_NOCASE collation of the database layer and the compare functions behind it in
 * NSqlite: letters compare without regard to case, umlauts sort right after their base letter yet
 * stay distinct from it, and ß is not ss. Unique indexes refuse keys that differ only in the case
 * of a letter, umlauts included, for inserts, updates and recordset writes, while the schema never
 * names the collation and stays readable by plain SQLite. Files of the earlier format, whose
 * indexes were sorted with umlauts folded, are sorted again when opened.
 */
#include "platform/db/sqlite_util.h"
#include "tests/platform/db/db_fixture.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using NTest::DaoErrorOf;

// Table K: a unique index on the name, a unique index on (Grp, Code), a plain index on Note.
class DaoCollation : public NTest::CDbFixture
{
  protected:
    void SetUp() override
    {
        CDbFixture::SetUp();
        CDaoTableDef td(&m_db);
        // Table K is built field by field with its three indexes and added with Append; the two
        // rows inserted after it carry umlauts in Name, Code and Note for the tests to collide
        // with.
        td.Create("K");
        for (const CDaoFieldInfo& f :
             {NTest::Field("Id", dbLong, 4, "0"), NTest::Field("Name", dbText, 20), NTest::Field("Grp", dbLong, 4, "0"),
              NTest::Field("Code", dbText, 8), NTest::Field("Note", dbText, 20)})
            td.CreateField(f);
        CDaoIndexInfo name;
        name.m_strName = "kK_Name";
        name.m_bUnique = TRUE;
        name.m_fields.push_back({"Name", FALSE});
        td.CreateIndex(name);
        CDaoIndexInfo code;
        code.m_strName = "kK_GrpCode";
        code.m_bUnique = TRUE;
        code.m_fields.push_back({"Grp", FALSE});
        code.m_fields.push_back({"Code", FALSE});
        td.CreateIndex(code);
        CDaoIndexInfo note;
        note.m_strName = "kK_Note";
        note.m_fields.push_back({"Note", FALSE});
        td.CreateIndex(note);
        td.Append();
        m_db.Execute("INSERT INTO K (Id, Name, Grp, Code, Note) VALUES (1, 'Äpfel', 1, 'ÖL', 'Über')");
        m_db.Execute("INSERT INTO K (Id, Name, Grp, Code, Note) VALUES (2, 'Birnen', 1, 'B', 'x')");
    }

    // Every row as "Id:Name:Grp:Code", in Id order.
    std::string Rows()
    {
        CDaoRecordset rs(&m_db);
        rs.Open(dbOpenSnapshot, "SELECT Id, Name, Grp, Code FROM K ORDER BY Id");
        std::string out;
        for (; !rs.IsEOF(); rs.MoveNext())
            out += rs.GetFieldValue(0).ToText().Str() + ":" + rs.GetFieldValue(1).ToText().Str() + ":" +
                   rs.GetFieldValue(2).ToText().Str() + ":" + rs.GetFieldValue(3).ToText().Str() + " ";
        return out;
    }
};

TEST_F(DaoCollation, LookupsAndSortedListsThatNameTheCollationFoldUmlauts)
{
    m_db.Execute("INSERT INTO K (Id, Name, Grp) VALUES (3, 'äa', 3)");
    m_db.Execute("INSERT INTO K (Id, Name, Grp) VALUES (4, 'Äb', 4)");
    CDaoRecordset rs(&m_db);
    // "äPFEL" differs from row 1's "Äpfel" only in case, so the collation finds that one row.
    rs.Open(dbOpenSnapshot, "SELECT Id FROM K WHERE Name = ? COLLATE TVX_NOCASE", {"äPFEL"});
    ASSERT_EQ(rs.GetRecordCount(), 1);
    EXPECT_EQ(rs.GetFieldValue(0).ToLong(), 1);

    // SQLite's own NOCASE puts "Äb" before "äa" (byte order of the umlauts).
    rs.Open(dbOpenSnapshot, "SELECT Name FROM K WHERE Id > 2 ORDER BY Name COLLATE TVX_NOCASE");
    std::string order;
    for (; !rs.IsEOF(); rs.MoveNext())
        order += rs.GetFieldValue(0).ToText().Str() + " ";
    // Folded, both start with "a"; the second letters a and b decide.
    EXPECT_EQ(order, "äa Äb ");

    // Umlauts sort with their letters: "Ärztehaus" before "Treppenhaus", right after "Arzt".
    m_db.Execute("INSERT INTO K (Id, Name, Grp) VALUES (5, 'Treppenhaus', 5)");
    m_db.Execute("INSERT INTO K (Id, Name, Grp) VALUES (6, 'Ärztehaus', 6)");
    m_db.Execute("INSERT INTO K (Id, Name, Grp) VALUES (7, 'Arzt', 7)");
    rs.Open(dbOpenSnapshot, "SELECT Name FROM K WHERE Id > 4 ORDER BY Name COLLATE TVX_NOCASE");
    order.clear();
    for (; !rs.IsEOF(); rs.MoveNext())
        order += rs.GetFieldValue(0).ToText().Str() + " ";
    EXPECT_EQ(order, "Arzt Ärztehaus Treppenhaus ");
}

// The order of the collation, and its equality: only the case of a letter makes no difference.
TEST(DaoCollationCompare, UmlautsSortWithTheirLettersAndStayThemselves)
{
    const struct
    {
        const char* a;
        const char* b;
        int nSign;
    } cases[] = {
        {"Ärztehaus", "Treppenhaus", -1},
        {"Apfel", "Äpfel", -1},
        {"Äpfel", "Arzt", -1},
        {"Äpfel", "äPFEL", 0},
        {"Straße", "Strasse", 1},
        {"Straße", "Strat", -1},
        {"Übergang", "Uhr", -1},
        {"Öl", "oel", 1},
        {"b", "B", 0},
        {"", "a", -1},
        {"Zelle", "zelle", 0},
        {"Zoo", "Ärger", 1},
    };
    for (const auto& c : cases)
    {
        const int n = NSqlite::CompareNoCase(c.a, c.b);
        // Reduces any result to -1, 0 or 1, since only its sign is compared.
        EXPECT_EQ((n > 0) - (n < 0), c.nSign) << c.a << " : " << c.b;
        // Swapping the arguments must give exactly the negated value, not just the opposite sign.
        EXPECT_EQ(NSqlite::CompareNoCase(c.b, c.a), -n) << c.b << " : " << c.a;
        // FoldNoCase gives equal texts exactly for the pairs that compare as equal, e.g. "Äpfel"
        // and "äPFEL" but not "Apfel" and "Äpfel".
        EXPECT_EQ(n == 0, NSqlite::FoldNoCase(c.a) == NSqlite::FoldNoCase(c.b)) << c.a << " : " << c.b;
    }
}

// The first of many texts that each equals, without keeping the folded texts: equal texts
// find the first, others (also those whose hash another text has) find themselves.
TEST(DaoCollationCompare, FirstEqualTextIsFoundAmongMany)
{
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i)
        texts.push_back("Klappe " + std::to_string(i) + " Süd");
    // 600 texts where the second 300 equal the first 300 in all but case, so "KLAPPE 5 SÜD" at 305
    // expects 5; of the last five, "äPFEL" expects the index of "Äpfel", while "Apfel" and
    // "Strasse" find themselves.
    for (int i = 0; i < 300; ++i)
        texts.push_back("KLAPPE " + std::to_string(i) + " SÜD");
    texts.insert(texts.end(), {"Äpfel", "Apfel", "äPFEL", "Straße", "Strasse"});
    const auto textOf = [&texts](std::size_t i) -> std::string_view { return texts[i]; };
    // Every text's hash and one hash for all: the same answers.
    for (const bool bOneHash : {false, true})
    {
        SCOPED_TRACE(bOneHash);
        // A constant hash of 7 puts every text in one bucket, so equal and unequal texts must be
        // told apart by comparing; the other run passes an empty function.
        NSqlite::CFirstNoCase first(texts.size(), textOf,
                                    bOneHash ? [](std::string_view) { return std::size_t{7}; }
                                             : std::function<std::size_t(std::string_view)>());
        for (std::size_t i = 0; i < texts.size(); ++i)
        {
            // Expected: the index of the first earlier text that compares equal, or i itself; Add
            // is fed the texts in index order.
            std::size_t nExpected = i;
            for (std::size_t j = 0; j < i && nExpected == i; ++j)
                if (NSqlite::CompareNoCase(texts[j], texts[i]) == 0)
                    nExpected = j;
            ASSERT_EQ(first.Add(texts[i], i), nExpected) << texts[i];
        }
    }
}

TEST_F(DaoCollation, UniqueIndexesRefuseKeysThatDifferOnlyInTheCaseOfUmlauts)
{
    // Each refused write must leave the rows exactly as this snapshot shows.
    const std::string before = Rows();
    // The writes: "äPFEL" and "äpfel" collide with row 1's "Äpfel"; "Ökö" and "öKÖ" are equal
    // without case, so the update fails at its second row and the change to row 1 is undone too;
    // "BIRNEN" collides with row 2; Grp 1 with "öl" collides with row 1's key (1, "ÖL") in the
    // two-field index.
    const struct
    {
        const char* pszWhat;
        std::function<void(CDaoDatabase&)> write;
    } refused[] = {
        {"insert", [](CDaoDatabase& db) { db.Execute("INSERT INTO K (Id, Name, Grp) VALUES (3, ?, 3)", {"äPFEL"}); }},
        {"update of one row", [](CDaoDatabase& db) { db.Execute("UPDATE K SET Name = ? WHERE Id = 2", {"äpfel"}); }},
        {"update whose second row collides",
         [](CDaoDatabase& db) { db.Execute("UPDATE K SET Name = CASE Id WHEN 1 THEN 'Ökö' ELSE 'öKÖ' END"); }},
        {"insert of selected rows",
         [](CDaoDatabase& db) { db.Execute("INSERT INTO K (Id, Name, Grp) SELECT 9, 'BIRNEN', 9"); }},
        {"second key field",
         [](CDaoDatabase& db) { db.Execute("INSERT INTO K (Id, Name, Grp, Code) VALUES (3, 'n', 1, 'öl')"); }},
        {"recordset AddNew",
         [](CDaoDatabase& db) {
             CDaoRecordset rs(&db);
             rs.Open(dbOpenDynaset, "SELECT * FROM K");
             rs.AddNew();
             rs.SetFieldValue("Id", COleVariant(LONG{3}));
             // "ÄPFEL" differs from row 1's "Äpfel" only in case.
             rs.SetFieldValue("Name", COleVariant("ÄPFEL"));
             rs.SetFieldValue("Grp", COleVariant(LONG{3}));
             rs.Update();
         }},
        {"recordset Edit",
         [](CDaoDatabase& db) {
             CDaoRecordset rs(&db);
             rs.Open(dbOpenDynaset, "SELECT * FROM K WHERE Id = 2");
             rs.Edit();
             // Row 2 has Grp 1, so Code "öl" collides with row 1's (1, "ÖL").
             rs.SetFieldValue("Code", COleVariant("öl"));
             rs.Update();
         }},
    };
    for (const auto& c : refused)
    {
        EXPECT_EQ(DaoErrorOf([&] { c.write(m_db); }), DAOERR_DUPLICATE_KEY) << c.pszWhat;
        EXPECT_EQ(Rows(), before) << c.pszWhat;
    }

    // What stays allowed: a row's own key in other case, the same code in another group, empty
    // (NULL) keys, duplicates in an index that is not unique.
    m_db.Execute("UPDATE K SET Name = 'ÄPFEL' WHERE Id = 1");
    m_db.Execute("INSERT INTO K (Id, Name, Grp, Code, Note) VALUES (3, 'n', 2, 'öl', 'über')");
    // Two NULL names and two NULL codes do not collide, and "Über", "über" and "ÜBER" share the
    // index on Note, which is not unique.
    m_db.Execute("INSERT INTO K (Id, Name, Grp, Code, Note) VALUES (4, NULL, 3, NULL, 'ÜBER')");
    m_db.Execute("INSERT INTO K (Id, Name, Grp, Code) VALUES (5, NULL, 3, NULL)");
    EXPECT_EQ(Count("K"), 5);
}

TEST_F(DaoCollation, ARefusedWriteInsideATransactionKeepsTheEarlierWrites)
{
    m_db.m_pWorkspace->BeginTrans();
    // The refused insert within the open transaction undoes only itself; the commit then keeps row
    // 3, whose NULL Code reads back as empty text.
    m_db.Execute("INSERT INTO K (Id, Name, Grp) VALUES (3, 'Öse', 3)");
    EXPECT_EQ(DaoErrorOf([&] { m_db.Execute("INSERT INTO K (Id, Name, Grp) VALUES (4, 'öse', 4)"); }),
              DAOERR_DUPLICATE_KEY);
    m_db.m_pWorkspace->CommitTrans();
    EXPECT_EQ(Rows(), "1:Äpfel:1:ÖL 2:Birnen:1:B 3:Öse:3: ");
}

TEST_F(DaoCollation, TheFileStaysReadableForToolsWithoutTheCollation)
{
    // Naming the collation in an index or a table is refused as a syntax error, whatever the case
    // of its letters, so no schema entry depends on it.
    EXPECT_EQ(DaoErrorOf([&] { m_db.Execute("CREATE INDEX \"K:x\" ON K (Note COLLATE tvx_nocase)"); }), DAOERR_SYNTAX);
    EXPECT_EQ(DaoErrorOf([&] { m_db.Execute("CREATE TABLE Z (a TEXT COLLATE TVX_NOCASE)"); }), DAOERR_SYNTAX);
    m_db.Execute("INSERT INTO K (Id, Name, Grp) VALUES (3, 'äa', 3)");
    m_db.Execute("INSERT INTO K (Id, Name, Grp) VALUES (4, 'Äb', 4)");
    m_db.Close();
    // Raw() reads through a plain connection that knows only SQLite's own collations.
    EXPECT_EQ(Raw("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%TVX%'"), "0");
    // With the two umlaut rows written, the unique index on Name still checks as sound under
    // SQLite's own collations.
    EXPECT_EQ(Raw("PRAGMA integrity_check"), "ok");
}

// Files of the earlier format had their text indexes sorted with umlauts folded, which SQLite's
// own NOCASE takes for damage; opening such a file for writing sorts them again.
TEST_F(DaoCollation, IndexesOfTheEarlierFormatAreSortedAgainWhenOpened)
{
    m_db.Close();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(m_path.c_str(), &raw), SQLITE_OK);
    // The same compare as TVX_NOCASE, as an SQLite collation callback over byte lengths.
    const auto fold = [](void*, int na, const void* a, int nb, const void* b) {
        return NSqlite::CompareNoCase(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(na)),
                                      std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(nb)));
    };
    // Redefines NOCASE for this connection only, so the indexes of K are sorted with umlauts
    // folded, as in the earlier format.
    sqlite3_create_collation_v2(raw, "NOCASE", SQLITE_UTF8, nullptr, fold, nullptr);
    // user_version 0 marks the file as of the earlier format; the two inserts put "äa" and "Äb" in
    // folded order, which plain NOCASE sorts the other way.
    ASSERT_EQ(sqlite3_exec(raw,
                           "PRAGMA user_version = 0; INSERT INTO K (Id, Name, Grp) VALUES (3, 'äa', 3); "
                           "INSERT INTO K (Id, Name, Grp) VALUES (4, 'Äb', 4)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    ASSERT_NE(Raw("PRAGMA integrity_check"), "ok");

    // Opening sorts the indexes again and raises user_version to 1; no row is lost.
    m_db.Open(m_path.c_str());
    EXPECT_EQ(Raw("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Raw("PRAGMA user_version"), "1");
    EXPECT_EQ(Count("K"), 4);
}

} // namespace
