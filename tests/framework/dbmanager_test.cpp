/*
 * Checks CDbManager on a database that CheckDb has already brought to the schema. GetNewId hands
 * out ids by probing the table and keeps the next candidate in idF_Id. BeginTrans, CommitTrans,
 * Rollback and the CDbTrans guard nest transaction levels. Execute reports failure by its result
 * and, on request, in a box. Names and values compare without regard to case.
 */
#include "framework/logfile.h"
#include "tests/framework/db_fixture.h"

#include <QFile>

namespace
{
using NTest::CMsgBoxAnswerer;

class DbManager : public NTest::CDbManagerFixture
{
  protected:
    void SetUp() override
    {
        CDbManagerFixture::SetUp();
        m_mngr.CheckDb();
    }

    // ASSERT_TRUE in this void helper only returns from the helper, so the calling test goes on
    // after a failure.
    void AddLink(int id, const char* name)
    {
        ASSERT_TRUE(m_mngr.Execute("INSERT INTO vkF_Vrkn (vk_Id, vk_Kn) VALUES (?, ?)", {id, name}, FALSE));
    }
};

TEST_F(DbManager, GetNewIdStepsOverIdsInUseAndStoresTheNext)
{
    const struct
    {
        const char* label;
        std::vector<int> used; // ids the table holds
        int stored;            // "id_Id" before, 0 for no row
        int expected;
    } cases[] = {
        {"empty table, no id row", {}, 0, 1},
        {"ids 1 to 3, no id row", {1, 2, 3}, 0, 4},
        {"id row behind ids taken by an import", {2, 3, 5}, 2, 4},
        {"id row ahead of the table", {1}, 10, 10},
        // The highest Long is the last id: the next search starts again at 1.
        {"id row at the highest id", {1}, INT32_MAX, INT32_MAX},
        {"highest id taken", {1, INT32_MAX}, INT32_MAX, 2},
    };
    // For example, stored 2 with 2, 3 and 5 taken probes 2 and 3, then returns 4 and stores 5.
    // Stored INT32_MAX, when taken, wraps to 1, which is also taken, so it returns 2 and stores 3.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_mngr.Execute("DELETE FROM wgF_WrtnGrp", FALSE);
        m_mngr.Execute("DELETE FROM idF_Id", FALSE);
        for (int id : c.used)
            m_mngr.Execute("INSERT INTO wgF_WrtnGrp (wg_Id) VALUES (?)", {id}, FALSE);
        if (c.stored)
            m_mngr.Execute("INSERT INTO idF_Id VALUES ('wgF_WrtnGrp', 0, ?)", {c.stored}, FALSE);
        int id = -1;
        ASSERT_TRUE(m_mngr.GetNewId("wgF_WrtnGrp", "wg_Id", &id));
        EXPECT_EQ(id, c.expected);
        // The stored next id wraps from INT32_MAX back to 1.
        const int nNext = c.expected == INT32_MAX ? 1 : c.expected + 1;
        EXPECT_EQ(Rows("SELECT id_File, id_Status, id_Id FROM idF_Id"), "wgF_WrtnGrp,0," + std::to_string(nNext) + ";");
    }
    int id = 0;
    ASSERT_TRUE(m_mngr.GetNewId("WGF_WRTNGRP", "wg_Id", &id)); // table names compare without case
    // After the last case the id row holds 3, so the upper-case name finds that row and returns 3.
    EXPECT_EQ(id, 3);
}

TEST_F(DbManager, GetNewIdCreatesAMissingIdTable)
{
    m_mngr.Execute("DROP TABLE idF_Id", TRUE);
    int id = 0;
    ASSERT_TRUE(m_mngr.GetNewId("Wartung", "Cid", &id));
    EXPECT_EQ(id, 1);
    // The recreated id table gets this table's row with the next candidate, 2.
    EXPECT_EQ(Rows("SELECT id_File, id_Id FROM idF_Id"), "Wartung,2;");
}

TEST_F(DbManager, AProbeThatFailsIsAnErrorNotAFreeId)
{
    m_mngr.Execute("INSERT INTO idF_Id VALUES ('Gone', 0, 7)", FALSE);
    int id = -1;
    // The table Gone does not exist and NoSuchField is no column, so the probe fails: id stays -1
    // and the stored 7 does not advance.
    EXPECT_FALSE(m_mngr.GetNewId("Gone", "g_Id", &id));
    EXPECT_FALSE(m_mngr.GetNewId("MelderS", "NoSuchField", &id));
    EXPECT_EQ(id, -1);
    EXPECT_EQ(Rows("SELECT id_File, id_Id FROM idF_Id"), "Gone,7;");
}

TEST_F(DbManager, AnInnerRollbackUndoesOnlyItsOwnLevel)
{
    m_mngr.BeginTrans();
    AddLink(1, "outer");
    m_mngr.BeginTrans();
    AddLink(2, "inner");
    // Only the inner level is undone: row 2 goes, row 1 stays, and the outer level stays open for
    // row 3.
    EXPECT_TRUE(m_mngr.Rollback());
    AddLink(3, "after");
    EXPECT_TRUE(m_mngr.CommitTrans());
    EXPECT_EQ(Rows("SELECT vk_Id FROM vkF_Vrkn ORDER BY vk_Id"), "1;3;");

    {
        CDbTrans outer(&m_mngr);
        AddLink(4, "kept");
        {
            // Leaving this scope without Commit rolls back its level, so row 5 is undone while row
            // 4 commits with the outer guard.
            CDbTrans inner(&m_mngr); // left without Commit
            AddLink(5, "dropped");
        }
        outer.Commit();
    }
    EXPECT_EQ(Rows("SELECT vk_Id FROM vkF_Vrkn ORDER BY vk_Id"), "1;3;4;");

    try
    {
        CDbTrans save(&m_mngr);
        AddLink(6, "lost");
        // Unwinding destroys the uncommitted guard, which rolls row 6 back and leaves rows 1, 3
        // and 4.
        throw CDaoException(DAOERR_GENERAL, "Fehler", "Test");
    }
    catch (const CDaoException&)
    {
    }
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM vkF_Vrkn"), "3;");
}

TEST_F(DbManager, AnEndWithoutABeginIsRefusedLoggedAndTheDepthStaysRight)
{
    g_logErrorAct.SetDirectory(m_dir.path().toUtf8().constData());
    g_logErrorAct.SetName("ErrorAct");
    // With no level open, both calls return false and log a line, and the depth stays at zero.
    EXPECT_FALSE(m_mngr.CommitTrans());
    EXPECT_FALSE(m_mngr.Rollback());
    QFile log(m_dir.filePath("ErrorAct.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("CDbManager::CommitTrans ohne offene Transaktion abgewiesen")) << text.constData();
    EXPECT_TRUE(text.contains("CDbManager::Rollback ohne offene Transaktion abgewiesen"));
    // Reset so that later tests do not log into this temporary folder.
    g_logErrorAct.SetDirectory("");
    // The next begin opens a real transaction: its rollback undoes the write.
    m_mngr.BeginTrans();
    AddLink(1, "eins");
    EXPECT_TRUE(m_mngr.Rollback());
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM vkF_Vrkn"), "0;");
}

TEST_F(DbManager, ExecuteReportsFailuresByResultAndOnRequestInABox)
{
    EXPECT_FALSE(m_mngr.Execute("DELETE FROM NoSuchTable", FALSE));
    CMsgBoxAnswerer boxes({IDOK});
    EXPECT_FALSE(m_mngr.Execute("DELETE FROM NoSuchTable", TRUE));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_NE(boxes.Last().text.Find("NoSuchTable"), -1);
    EXPECT_EQ(boxes.Last().caption, "DAO.Database");
    EXPECT_EQ(boxes.Last().flags, UINT{MB_ICONWARNING | MB_OK});

    // The DELETE * form is accepted, and a delete that matches no row still succeeds.
    EXPECT_TRUE(m_mngr.Execute("DELETE * FROM vkoF_VrknAusg WHERE vko_VkId = 1", FALSE));
    m_mngr.Close();
    // An Execute on the closed manager fails.
    EXPECT_FALSE(m_mngr.Execute("DELETE FROM vkF_Vrkn", FALSE));
}

TEST_F(DbManager, NamesCompareWithoutCaseAndQuotesStayAsTheyAre)
{
    AddLink(1, "ADMIN");
    // Refused although the id is new, so vk_Kn stays unique without regard to case.
    EXPECT_FALSE(m_mngr.Execute("INSERT INTO vkF_Vrkn (vk_Id, vk_Kn) VALUES (2, 'admin')", FALSE));
    EXPECT_EQ(Rows("SELECT vk_Id FROM vkF_Vrkn WHERE vk_Kn = 'admin'"), "1;");

    AddLink(3, "Tür 'Nord'");
    // Quotes inside parameters are kept as data.
    ASSERT_TRUE(m_mngr.Execute("UPDATE vkoF_VrknAusg SET vko_OutKn = ? WHERE vko_OutKn = ?", {"A'1", "x"}, FALSE));
    CDaoRecordset rs(m_mngr.GetDatabase());
    {
        // CDbQuery opens rs with the parameter for this scope, and leaving the scope closes it.
        // The lower-case value finds the stored name with its quotes intact.
        CDbQuery query(&rs, "SELECT vk_Id, vk_Kn FROM vkF_Vrkn WHERE vk_Kn = ?", {"tür 'nord'"});
        ASSERT_FALSE(rs.IsEOF());
        EXPECT_EQ(rs.GetFieldValue(1).bstrVal, "Tür 'Nord'");
        EXPECT_TRUE(rs.CanUpdate());
    }
    EXPECT_FALSE(rs.IsOpen());
}

TEST_F(DbManager, AlterTableWithTheTypeWordsAddsFieldsOfTheRightKind)
{
    const struct
    {
        int type;
        int size;
        short readType; // the type the added field reads back as
    } cases[] = {
        {dbBoolean, 1, dbByte}, {dbInteger, 2, dbLong}, {dbLong, 4, dbLong}, {dbDate, 8, dbDate}, {dbText, 80, dbText}};
    int i = 0;
    for (const auto& c : cases)
    {
        std::string sql = "ALTER TABLE wtF_WrtnTmpl ADD COLUMN F" + std::to_string(i) + " " +
                          std::string(CDbManager::GetTypeName(c.type));
        if (c.type == dbText)
            sql += " (" + std::to_string(c.size) + ")";
        ASSERT_TRUE(m_mngr.Execute(sql.c_str(), FALSE)) << sql;
        // wtF_WrtnTmpl starts with three fields, so the i-th added field sits at 3 + i.
        const CDaoFieldInfo info = FieldAt("wtF_WrtnTmpl", 3 + i++);
        EXPECT_EQ(info.m_nType, c.readType) << sql;
        if (c.type == dbText)
        {
            EXPECT_EQ(info.m_lSize, c.size);
        }
    }
    // A type code that GetTypeName does not map yields an empty name.
    EXPECT_EQ(CDbManager::GetTypeName(12), "");
}
} // namespace

TEST_F(DbManager, WithoutAnOpenDatabaseNothingCrashes)
{
    // With the manager closed, CheckDb returns false. A table definition on a null or closed
    // database throws CDaoException instead of crashing.
    m_mngr.Close();
    EXPECT_FALSE(m_mngr.CheckDb());
    CDaoDatabase closed;
    CDaoTableDef td(nullptr);
    EXPECT_THROW(td.Open("MelderS"), CDaoException);
    CDaoTableDef onClosed(&closed);
    EXPECT_THROW(onClosed.Open("MelderS"), CDaoException);
}
