/*
 * Checks that a project database written through the manager passes the external sqlite shell's
 * integrity check, VACUUM and REINDEX. After reopening, the TVX_NOCASE collation must still find,
 * sort and refuse serials that differ only by case or umlaut. The fixture fills MelderS with five
 * such serials and MelderEA with three names.
 */
#include "tests/framework/db_fixture.h"
#include "tests/support/sqlite_shell.h"

namespace
{

using NTest::SqliteShell;

class ProjectFileTools : public NTest::CDbManagerFixture
{
  protected:
    void SetUp() override
    {
        CDbManagerFixture::SetUp();
        m_mngr.CheckDb();
        // One counter numbers both tables: the serials get ids 1 to 5 in list order, so "Ä1" is 2
        // and "ÖÜ" is 5, and the names get 6 to 8.
        int id = 0;
        for (const char* serial : {"b", "Ä1", "äb", "Äa", "ÖÜ"})
            ASSERT_TRUE(m_mngr.Execute("INSERT INTO MelderS (MelderID, MelderSNr, MelderTyp) VALUES (?, ?, 'Tirl')",
                                       {++id, serial}, FALSE));
        for (const char* name : {"Tür Süd", "TÜR NORD", "tür west"})
            ASSERT_TRUE(
                m_mngr.Execute("INSERT INTO MelderEA (MelderEAID, MelderSnr, Typ, Bez) VALUES (?, 'Ä1', 'E', ?)",
                               {++id, name}, FALSE));
    }

    // The module ids whose serial equals the text, as the program's lookups compare.
    std::string FindSerial(const char* serial)
    {
        CDaoRecordset rs(&Db());
        // The collation in the WHERE clause makes "ä1" match the stored "Ä1".
        rs.Open(dbOpenSnapshot, "SELECT MelderID FROM MelderS WHERE MelderSNr = ? COLLATE TVX_NOCASE ORDER BY MelderID",
                {serial});
        std::string ids;
        // Each id is followed by a space, so one match reads as "2 ".
        for (; !rs.IsEOF(); rs.MoveNext())
            ids += std::to_string(rs.GetFieldValue(0).ToLong()) + " ";
        return ids;
    }
};

TEST_F(ProjectFileTools, TheShellFindsTheFileSoundAndItsVacuumKeepsTheProgramsRules)
{
    // The manager is closed so the shell works on the file alone.
    m_mngr.Close();
    EXPECT_EQ(SqliteShell(m_path, "PRAGMA integrity_check"), "ok");
    // Empty shell output means the command finished without an error message.
    EXPECT_EQ(SqliteShell(m_path, "VACUUM"), "");
    EXPECT_EQ(SqliteShell(m_path, "REINDEX"), "");
    EXPECT_EQ(SqliteShell(m_path, "PRAGMA integrity_check"), "ok");

    m_mngr.Init(&g_dbSchemaTvx);
    m_mngr.Open(m_path.c_str());
    EXPECT_EQ(FindSerial("ä1"), "2 ");
    EXPECT_EQ(FindSerial("öü"), "5 ");
    // Umlauts sort with their letters.
    EXPECT_EQ(Rows("SELECT MelderSNr FROM MelderS ORDER BY MelderSNr COLLATE TVX_NOCASE"), "Ä1;Äa;äb;b;ÖÜ;");
    // 'ÄB' equals the stored "äb" under the collation, and 'öü' equals "ÖÜ", so both writes must
    // fail.
    EXPECT_FALSE(m_mngr.Execute("INSERT INTO MelderS (MelderID, MelderSNr) VALUES (9, 'ÄB')", FALSE));
    EXPECT_FALSE(m_mngr.Execute("UPDATE MelderS SET MelderSNr = 'öü' WHERE MelderID = 1", FALSE));
    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE Bez = 'TÜR SÜD' COLLATE TVX_NOCASE"), "Tür Süd;");
    m_mngr.Close();
    EXPECT_EQ(SqliteShell(m_path, "PRAGMA integrity_check"), "ok");
}

} // namespace
