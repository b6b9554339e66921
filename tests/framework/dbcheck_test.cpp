/*
 * Checks CDbManager::CheckDb, which compares each table of the TVX schema with the one in the file
 * and creates or rebuilds it. A new file gets every table without a question. Tables that differ
 * in a way that counts raise one warning question for all of them, or none when
 * m_bReorgWithoutAsking is set. On Yes or without asking, each such table is rebuilt to the schema
 * with its rows copied and its _old copy removed. A failed copy is reported in a box and leaves
 * the table as it was, while a failure in creating the table raises CDaoException. Rows in a
 * MelderS_old copy left by an earlier run are merged, or, when keys clash, the side with more rows
 * wins and the ErrorAct log records which.
 */
#include "framework/logfile.h"
#include "platform/base/codec.h"
#include "tests/framework/db_fixture.h"

#include <QFile>

namespace
{
using NTest::CDbManagerFixture;
using NTest::CMsgBoxAnswerer;
using NTest::CTableVariant;

// The question must match this text exactly. Answering No leaves the differing tables unchanged.
const char* const kQuestion = "Datenbankreorganisation:\n\nDie Tabellenstruktur der Datenbank wird nun geändert.\n"
                              "Die Datenbank läßt sich danach mit älteren Programmversionen nicht mehr öffnen !\n\n";

// Unlike the fixture in the manager tests, this one does not run CheckDb in SetUp, so each test
// can shape its tables first.
class DbCheck : public CDbManagerFixture
{
  protected:
    // "MelderS" as an older program made it: "MelderTyp" with 40 characters, and two modules.
    void MakeOldMelderS(bool bIndexes = true)
    {
        // The schema's MelderS with its third field, MelderTyp, cut to 40, while a rebuild gives
        // it the schema's 80.
        CTableVariant old(
            SchemaTable("MelderS"), [](std::vector<TDbField>& f) { f[2].nSize = 40; }, bIndexes);
        m_mngr.CreateTable(&old.table);
        Db().Execute(
            "INSERT INTO MelderS (MelderID, MelderSNr, MelderTyp, MelderBus) VALUES (1, 'D0000001', 'Tirl', 3)");
        // Without indexes the second row repeats the first serial number, which a rebuild with the
        // schema's unique index cannot take; with indexes the serials differ.
        Db().Execute("INSERT INTO MelderS (MelderID, MelderSNr, MelderTyp, MelderBus) VALUES (2, ?, 'Rusk', 4)",
                     {bIndexes ? "D0000002" : "D0000001"});
    }
};

TEST_F(DbCheck, ANewFileGetsTheIdTableAndEveryTableWithoutAQuestion)
{
    m_mngr.CheckDb(); // a box would fail the test
    const char* const names[] = {"MelderS",        "MelderEA",      "vkF_Vrkn",       "vkoF_VrknAusg",
                                 "vksF_VrknStack", "Wartung",       "Wartungspos",    "DISPQ_Zuordnung",
                                 "wgF_WrtnGrp",    "wgvF_Vrkn",     "wgvoF_VrknAusg", "wgvsF_VrknStack",
                                 "wtF_WrtnTmpl",   "BACnet_Objekte"};
    int n = 0;
    for (const TDbTable* const* pp = g_dbSchemaTvx.ppTables; *pp; ++pp, ++n)
    {
        const TDbTable& t = **pp;
        // Asserted before names[n] is read, so a schema with more than 14 tables stops here
        // instead of reading past the array.
        ASSERT_LT(n, 14);
        EXPECT_STREQ(t.pszName, names[n]);
        CDaoTableDef td(&Db());
        td.Open(t.pszName);
        int nFields = 0;
        for (; t.pFields[nFields].pszName; ++nFields)
        {
            CDaoFieldInfo info;
            td.GetFieldInfo(nFields, info);
            EXPECT_EQ(info.m_strName, t.pFields[nFields].pszName);
            EXPECT_EQ(info.m_nType, t.pFields[nFields].nType) << t.pszName << "." << t.pFields[nFields].pszName;
            if (info.m_nType == dbText)
            {
                EXPECT_EQ(info.m_lSize, t.pFields[nFields].nSize) << t.pszName << "." << t.pFields[nFields].pszName;
            }
        }
        EXPECT_EQ(td.GetFieldCount(), nFields);
        int nIndexes = 0;
        for (; t.pIndexes[nIndexes].pszName; ++nIndexes)
        {
            CDaoIndexInfo info;
            td.GetIndexInfo(nIndexes, info);
            EXPECT_EQ(info.m_strName, t.pIndexes[nIndexes].pszName) << t.pszName;
            // A primary index reads back as unique, so either flag in the schema must give a
            // unique index.
            EXPECT_EQ(info.m_bUnique != 0, t.pIndexes[nIndexes].bUnique || t.pIndexes[nIndexes].bPrimary);
        }
        EXPECT_EQ(td.GetIndexCount(), nIndexes) << t.pszName;
    }
    EXPECT_EQ(n, 14);
    // The id table is not in the schema list, yet it exists after the check, and its first field
    // reads back with size 16.
    EXPECT_EQ(FieldAt("idF_Id", 0).m_lSize, 16);

    // A second check finds nothing to do.
    m_mngr.CheckDb();
    // Closing and reopening shows that the stored file, not just the open session, matches the
    // schema, since no box appears.
    m_mngr.Close();
    m_mngr.Init(&g_dbSchemaTvx);
    m_mngr.Open(m_path.c_str());
    m_mngr.CheckDb();
}

TEST_F(DbCheck, ADifferingTableIsRebuiltAfterOneQuestionAndKeepsItsRows)
{
    const struct
    {
        const char* label;
        int answer; // 0: reorganise without asking
        long size;  // of MelderTyp afterwards
    } cases[] = {{"Yes", IDYES, 80}, {"No", IDNO, 40}, {"without asking", 0, 80}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Each case starts from the old, narrower table again, because the previous case may have
        // rebuilt it.
        m_mngr.Execute("DROP TABLE MelderS", FALSE);
        MakeOldMelderS();
        m_mngr.m_bReorgWithoutAsking = c.answer == 0;
        CMsgBoxAnswerer boxes;
        if (c.answer)
            boxes.Answer({c.answer});
        m_mngr.CheckDb();
        // Without asking no box appears at all; otherwise exactly one appears.
        ASSERT_EQ(boxes.Count(), c.answer ? 1 : 0);
        if (c.answer)
        {
            EXPECT_EQ(boxes.Last().text, kQuestion);
            EXPECT_EQ(boxes.Last().flags, UINT{MB_ICONWARNING | MB_YESNO});
        }
        // After No the width stays 40, while Yes or no question gives 80. The rows survive either
        // way and no MelderS_old is left behind.
        EXPECT_EQ(FieldAt("MelderS", 2).m_lSize, c.size);
        EXPECT_EQ(Rows("SELECT MelderID, MelderSNr, MelderTyp, MelderBus FROM MelderS ORDER BY MelderID"),
                  "1,D0000001,Tirl,3;2,D0000002,Rusk,4;");
        EXPECT_FALSE(HasTable("MelderS_old"));
    }
    // The rebuilt table has its indexes again.
    EXPECT_NE(m_mngr.Execute("INSERT INTO MelderS (MelderID, MelderSNr) VALUES (3, 'd0000001')", FALSE), TRUE);
}

TEST_F(DbCheck, TwoDifferingTablesAskOnce)
{
    MakeOldMelderS();
    // A second differing table: MelderEA with its fourth field cut to 40.
    CTableVariant ea(SchemaTable("MelderEA"), [](std::vector<TDbField>& f) { f[3].nSize = 40; });
    m_mngr.CreateTable(&ea.table);
    CMsgBoxAnswerer boxes({IDYES});
    m_mngr.CheckDb();
    // One answer covers both rebuilds.
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_EQ(FieldAt("MelderS", 2).m_lSize, 80);
    EXPECT_EQ(FieldAt("MelderEA", 3).m_lSize, 80);
}

TEST_F(DbCheck, FieldDifferencesThatCountAndThoseThatDoNot)
{
    const struct
    {
        const char* label;
        std::function<void(std::vector<TDbField>&)> edit;
        bool differs;
    } cases[] = {
        {"an extra field at the end",
         [](auto& f) {
             // A field that the schema lacks, added at the end, does not count as a difference.
             f.push_back({"Extra", dbLong, 4});
         },
         false},
        {"a name that differs only in case", [](auto& f) { f[3].pszName = "BEZ"; }, false},
        {"missing trailing fields", [](auto& f) { f.resize(10); }, true},
        {"another type", [](auto& f) { f[8].nType = dbInteger; }, true},
        {"another name at the same position", [](auto& f) { f[4].pszName = "Nutzung"; }, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_mngr.Execute("DROP TABLE MelderEA", FALSE);
        // With bIndexes false the old table has no indexes, so only the field edit decides whether
        // a box appears.
        CTableVariant old(SchemaTable("MelderEA"), c.edit, false);
        m_mngr.CreateTable(&old.table);
        // Only three fields are filled, so the other fields must keep or take their defaults
        // through any rebuild.
        Db().Execute("INSERT INTO MelderEA (MelderEAID, Bez, Nr) VALUES (7, 'E1', 1)");
        CMsgBoxAnswerer boxes;
        if (c.differs)
            boxes.Answer({IDYES});
        m_mngr.CheckDb();
        EXPECT_EQ(boxes.Count(), c.differs ? 1 : 0);
        // Rows keep every field the old and new table share; new fields take their defaults.
        EXPECT_EQ(Rows("SELECT MelderEAID, Bez, Nr, EANutz, io_MgId, io_MgCode FROM MelderEA"), "7,E1,1,,0,;");
        if (c.differs)
        {
            // io_MgCode sits at position 17 after the rebuild to the schema, for example after the
            // trailing fields were cut at 10.
            EXPECT_EQ(FieldAt("MelderEA", 17).m_strName, "io_MgCode");
        }
    }
}

TEST_F(DbCheck, AnAutoIncrementFieldAnywhereCausesAReorganisation)
{
    // Made by SQL with wt_Id as COUNTER, which carries the auto-increment attribute.
    Db().Execute("CREATE TABLE wtF_WrtnTmpl (wt_Id COUNTER, wt_Kn TEXT(32), wt_Descriptor TEXT(128))");
    Db().Execute("INSERT INTO wtF_WrtnTmpl VALUES (5, 'Vorlage', '')");
    CMsgBoxAnswerer boxes({IDYES});
    m_mngr.CheckDb();
    EXPECT_EQ(boxes.Count(), 1);
    // The rebuilt wt_Id lacks the attribute, yet the copied row keeps its value 5.
    EXPECT_EQ(FieldAt("wtF_WrtnTmpl", 0).m_lAttributes & dbAutoIncrField, 0);
    EXPECT_EQ(Rows("SELECT wt_Id, wt_Kn FROM wtF_WrtnTmpl"), "5,Vorlage;");
}

TEST_F(DbCheck, AFailedCopyLeavesTheTableAndItsRowsAsTheyWere)
{
    // Two modules with the same serial number cannot go into the new table's unique index.
    MakeOldMelderS(false);
    // The first answer accepts the rebuild; the second closes the error box about the failed copy.
    CMsgBoxAnswerer boxes({IDYES, IDOK});
    m_mngr.CheckDb();
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().caption, "DAO.Database");
    EXPECT_EQ(boxes.Last().flags, UINT{MB_ICONWARNING | MB_OK});
    // The table keeps its old width and both duplicate rows, and the temporary copy is gone.
    EXPECT_EQ(FieldAt("MelderS", 2).m_lSize, 40);
    EXPECT_EQ(Rows("SELECT MelderID, MelderSNr FROM MelderS ORDER BY MelderID"), "1,D0000001;2,D0000001;");
    EXPECT_FALSE(HasTable("MelderS_old"));
    // The other tables were still checked.
    EXPECT_TRUE(HasTable("BACnet_Objekte"));
}

TEST_F(DbCheck, AFailureWhileCreatingLeavesTheTableAndRaises)
{
    MakeOldMelderS();
    CTableVariant broken(SchemaTable("MelderS"));
    // Index 1 now names field 42, which the table does not have, so building the new table fails
    // after the question was answered.
    broken.indexes[1].fields[0].nField = 42;
    const TDbTable* tables[] = {&broken.table, nullptr};
    const TDbSchema schema = {"TVX", tables};
    // The manager now checks a schema with this broken table only.
    m_mngr.Init(&schema);
    CMsgBoxAnswerer boxes({IDYES});
    EXPECT_THROW(m_mngr.CheckDb(), CDaoException);
    EXPECT_EQ(FieldAt("MelderS", 2).m_lSize, 40);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM MelderS"), "2;");
    EXPECT_FALSE(HasTable("MelderS_old"));
    // Nothing is left open: a later transaction starts and ends at the outer level.
    m_mngr.BeginTrans();
    Db().Execute("DELETE FROM MelderS");
    m_mngr.Rollback();
    // Still 2 rows: the rollback undid the delete.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM MelderS"), "2;");
}

TEST_F(DbCheck, RowsLeftInAnOldCopyByAnEarlierRunAreKept)
{
    MakeOldMelderS();
    CTableVariant earlier(
        SchemaTable("MelderS"), [](std::vector<TDbField>& f) { f.resize(6); }, false);
    earlier.name = "MelderS_old";
    earlier.table.pszName = earlier.name.c_str();
    m_mngr.CreateTable(&earlier.table);
    Db().Execute("INSERT INTO MelderS_old (MelderID, MelderSNr, MelderTyp) VALUES (9, 'D0000009', 'Duvo')");
    CMsgBoxAnswerer boxes({IDYES});
    m_mngr.CheckDb();
    // Row 9 from the copy joins rows 1 and 2 in the rebuilt table.
    EXPECT_EQ(Rows("SELECT MelderID, MelderTyp FROM MelderS ORDER BY MelderID"), "1,Tirl;2,Rusk;9,Duvo;");
    EXPECT_FALSE(HasTable("MelderS_old"));
    EXPECT_EQ(FieldAt("MelderS", 2).m_lSize, 80);
}

TEST_F(DbCheck, AnOldCopyThatSharesKeysWithTheTableLeavesTheCompleteCopy)
{
    const struct
    {
        const char* pszWhat;
        std::vector<int> oldIds; // rows of the old copy (type "Alt"); the table has 1 and 2
        const char* pszRows;     // afterwards
        const char* pszLog;
    } cases[] = {
        {"same rows in both",
         {1, 2},
         "1,Tirl;2,Rusk;",
         "Datenbankreorganisation MelderS: die Kopie MelderS_old mit 2 Zeilen verworfen, die Tabelle behält ihre 2 "
         "Zeilen"},
        {"old copy has more",
         {1, 2, 3},
         "1,Alt;2,Alt;3,Alt;",
         "Datenbankreorganisation MelderS: 2 Zeilen der Tabelle verworfen, die vollständigere Kopie MelderS_old (3 "
         "Zeilen) wird weitergeführt"},
        {"table has more",
         {2},
         "1,Tirl;2,Rusk;",
         "Datenbankreorganisation MelderS: die Kopie MelderS_old mit 1 Zeilen verworfen, die Tabelle behält ihre 2 "
         "Zeilen"},
    };
    // When the copy shares keys with the table, row count decides. With 2 against 2 or 1 against 2
    // the table keeps its rows, while 3 against 2 keeps the copy and drops the table's rows.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        // Both tables are dropped in each case, so earlier rebuilds or copies do not carry over.
        Db().Execute("DROP TABLE IF EXISTS MelderS");
        Db().Execute("DROP TABLE IF EXISTS MelderS_old");
        MakeOldMelderS();
        CTableVariant earlier(SchemaTable("MelderS"));
        earlier.name = "MelderS_old";
        earlier.table.pszName = earlier.name.c_str();
        m_mngr.CreateTable(&earlier.table);
        for (int id : c.oldIds)
            Db().Execute("INSERT INTO MelderS_old (MelderID, MelderSNr, MelderTyp) VALUES (?, ?, 'Alt')",
                         {id, CString("D000000" + std::to_string(id))});
        // The old log file is removed and the global log is pointed here, so the text read below
        // comes only from this case. The directory is reset after the check.
        QFile::remove(m_dir.filePath("ErrorAct.log"));
        g_logErrorAct.SetDirectory(m_dir.path().toUtf8().constData());
        g_logErrorAct.SetName("ErrorAct");

        CMsgBoxAnswerer boxes({IDYES});
        m_mngr.CheckDb();
        g_logErrorAct.SetDirectory("");
        EXPECT_EQ(boxes.Count(), 1);
        EXPECT_EQ(Rows("SELECT MelderID, MelderTyp FROM MelderS ORDER BY MelderID"), c.pszRows);
        EXPECT_FALSE(HasTable("MelderS_old"));
        EXPECT_EQ(FieldAt("MelderS", 2).m_lSize, 80);
        QFile log(m_dir.filePath("ErrorAct.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        // The expected text is converted with Utf8ToCp1252 before the search, matching the
        // encoding the log holds.
        EXPECT_TRUE(text.contains(NPlat::Utf8ToCp1252(c.pszLog).c_str())) << text.constData();
        // The next check finds the table as described.
        m_mngr.CheckDb();
        // The count stays 1, so the second check asked nothing.
        EXPECT_EQ(boxes.Count(), 1);
    }
}
} // namespace
