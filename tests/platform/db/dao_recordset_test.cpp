/*
 * Tests CDaoRecordset over a small database: the fixture builds a six-field Rows table with three
 * rows, and each test opens a snapshot, dynaset or table recordset to check navigation, typed
 * reads, edits, deletes, finds and how each recordset type reacts to changes made through
 * m_db.Execute. Failures are checked by error code through DaoErrorOf. Stored data is checked
 * around the recordset, either with Raw straight from the SQLite file or with Count and Ids
 * through fresh snapshots.
 */
#include "tests/platform/db/db_fixture.h"

#include <functional>

namespace
{
using NTest::DaoErrorOf;

class DaoRecordset : public NTest::CDbFixture
{
  protected:
    // The table must be appended before the inserts run. Rows get only Id and Name ('a', 'b', 'c'
    // for Id 1 to 3, as 'a' + i - 1). Every other field takes the default given to Field: "0" for
    // all but Name, whose default is empty.
    void SetUp() override
    {
        CDbFixture::SetUp();
        CDaoTableDef td(&m_db);
        td.Create("Rows");
        for (const CDaoFieldInfo& f : {NTest::Field("Id", dbLong, 4, "0"), NTest::Field("Name", dbText, 10),
                                       NTest::Field("Used", dbBoolean, 1, "0"), NTest::Field("Kind", dbByte, 1, "0"),
                                       NTest::Field("Bus", dbInteger, 2, "0"), NTest::Field("Stamp", dbDate, 8, "0")})
            td.CreateField(f);
        td.Append();
        for (int i = 1; i <= 3; ++i)
            m_db.Execute("INSERT INTO Rows (Id, Name) VALUES (?, ?)", {i, CString(std::string(1, char('a' + i - 1)))});
    }

    // Joins the first column of every row as decimal digits with no separator, for example "123"
    // for the default query. Returns "" when nothing matches.
    std::string Ids(const char* sql = "SELECT Id FROM Rows ORDER BY Id")
    {
        CDaoRecordset rs(&m_db);
        rs.Open(dbOpenSnapshot, sql);
        std::string ids;
        for (; !rs.IsEOF(); rs.MoveNext())
            ids += std::to_string(rs.GetFieldValue(0).ToLong());
        return ids;
    }
};

TEST_F(DaoRecordset, WalksRowsWithBofAndEof)
{
    CDaoRecordset rs(&m_db);
    // The bound 1 leaves only Id 2 and 3. The count of 2 is read right after Open, while the
    // recordset still stands on the first row.
    rs.Open(dbOpenDynaset, "SELECT * FROM Rows WHERE Id > ? ORDER BY Id", {1});
    EXPECT_EQ(rs.GetRecordCount(), 2);
    EXPECT_FALSE(rs.IsBOF());
    // "ID" finds the field named Id, so lookup by name ignores case.
    EXPECT_EQ(rs.GetFieldValue("ID").ToLong(), 2);
    rs.MoveLast();
    EXPECT_EQ(rs.GetFieldValue(0).ToLong(), 3);
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    // Past the end, both moving on and reading fail with no current record; the position does not
    // wrap to the start.
    EXPECT_EQ(DaoErrorOf([&] { rs.MoveNext(); }), DAOERR_NO_CURRENT_RECORD);
    EXPECT_EQ(DaoErrorOf([&] { rs.GetFieldValue(0); }), DAOERR_NO_CURRENT_RECORD);
    rs.MoveFirst();
    // MovePrev from the first row leaves it before the start, so BOF becomes true.
    rs.MovePrev();
    EXPECT_TRUE(rs.IsBOF());

    // Reopening the same object replaces the previous result. An empty result is at BOF and EOF at
    // once.
    rs.Open(dbOpenSnapshot, "SELECT * FROM Rows WHERE Id > 9");
    EXPECT_TRUE(rs.IsBOF());
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(rs.GetRecordCount(), 0);
    EXPECT_EQ(DaoErrorOf([&] { rs.MoveFirst(); }), DAOERR_NO_CURRENT_RECORD);
    // An unknown name reports item not found, not no current record, even on an empty result.
    EXPECT_EQ(DaoErrorOf([&] { rs.GetFieldValue("Nope"); }), DAOERR_ITEM_NOT_FOUND);
}

TEST_F(DaoRecordset, ReadsEachFieldAsItsDaoType)
{
    // Stamp 45382.5 is a day number that the expected value below reads as 2024-03-31 12:00. Row 2
    // gets Used = 7 to show how a non-zero boolean reads.
    m_db.Execute("UPDATE Rows SET Used = 1, Kind = 200, Bus = -5, Stamp = 45382.5 WHERE Id = 1");
    m_db.Execute("UPDATE Rows SET Used = 7 WHERE Id = 2");
    CDaoRecordset rs(&m_db);
    // COUNT(*) grouped by the unique Id is 1 for each row, and column N is expected as a Long.
    rs.Open(dbOpenSnapshot, "SELECT Id, Name, Used, Kind, Bus, Stamp, COUNT(*) AS N FROM Rows GROUP BY Id");
    // Each expected value carries the VARIANT type for its DAO field type: Long, text, VT_BOOL,
    // byte, short and date.
    const COleVariant expected[] = {
        COleVariant(LONG{1}),   COleVariant("a"),       COleVariant(short{1}, VT_BOOL),
        COleVariant(BYTE{200}), COleVariant(short{-5}), COleVariant(COleDateTime(2024, 3, 31, 12, 0, 0)),
        COleVariant(LONG{1})};
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(rs.GetFieldValue(i) == expected[i]) << i << " " << rs.GetFieldValue(i).ToText().GetString();
    EXPECT_EQ(rs.GetFieldValue("Used").boolVal, VARIANT_TRUE);
    rs.MoveNext();
    EXPECT_EQ(rs.GetFieldValue("Used").boolVal, VARIANT_TRUE); // any non-zero value is true
    rs.MoveNext();
    // Row 3 still holds its default of 0 and reads as false.
    EXPECT_EQ(rs.GetFieldValue("Used").boolVal, VARIANT_FALSE);
}

TEST_F(DaoRecordset, AddNewWritesOnlyTheSetFieldsAndKeepsThePosition)
{
    CDaoRecordset rs(&m_db);
    // No row has Id 4, so the recordset opens empty, standing at EOF.
    rs.Open(dbOpenDynaset, "SELECT * FROM Rows WHERE Id = ?", {4});
    ASSERT_TRUE(rs.IsEOF());
    rs.AddNew();
    rs.SetFieldValue("Id", COleVariant(LONG{4}));
    rs.SetFieldValue(2, COleVariant(short{1}, VT_BOOL));
    // A three-second span goes into the Date field. Raw below shows it stored as a real day
    // fraction, which times 86400 gives 3.0.
    rs.SetFieldValue(5, COleVariant(COleDateTimeSpan(0, 0, 0, 3)));
    rs.Update();
    EXPECT_TRUE(rs.IsEOF()); // the row that was current before AddNew stays current
    // Name, Kind and Bus were never set, so they hold the table defaults: empty text and zeros.
    // The boolean true is stored as -1.
    EXPECT_EQ(Raw("SELECT Id, Name, Used, Kind, Bus, typeof(Stamp), Stamp * 86400 FROM Rows WHERE Id = 4"),
              "4||-1|0|0|real|3.0");
    // The new row appears in the recordset only after Requery, since the result was empty when it
    // was opened.
    rs.Requery();
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.GetFieldValue(5).vt, VT_DATE);
    EXPECT_EQ(COleDateTime(rs.GetFieldValue(5).date).GetSecond(), 3);
    EXPECT_EQ(rs.GetFieldValue(1).bstrVal, "");
}

TEST_F(DaoRecordset, EditWritesTheCurrentRowAndFailedUpdateKeepsTheRow)
{
    CDaoRecordset rs(&m_db);
    // MoveNext puts the recordset on Id 2.
    rs.Open(dbOpenDynaset, "SELECT Id, Name FROM Rows ORDER BY Id");
    rs.MoveNext();
    rs.Edit();
    // The apostrophe must come back unchanged, both from the edit buffer and from the file.
    rs.SetFieldValue(1, "O'Neill");
    EXPECT_EQ(rs.GetFieldValue(1).bstrVal, "O'Neill"); // the edit buffer
    rs.Update();
    EXPECT_EQ(Raw("SELECT Name FROM Rows WHERE Id = 2"), "O'Neill");
    EXPECT_EQ(rs.GetFieldValue(1).bstrVal, "O'Neill");

    rs.Edit();
    // "elf Zeichen" has 11 characters, one more than Name's size of 10. Update fails, the edit
    // stays in progress, and only CancelUpdate ends it with the stored value unchanged.
    rs.SetFieldValue(1, "elf Zeichen");
    EXPECT_EQ(DaoErrorOf([&] { rs.Update(); }), DAOERR_FIELD_TOO_SMALL);
    EXPECT_EQ(rs.GetEditMode(), dbEditInProgress);
    rs.CancelUpdate();
    EXPECT_EQ(Raw("SELECT Name FROM Rows WHERE Id = 2"), "O'Neill");

    rs.Edit();
    // SetFieldValue accepts a text for the Long field Id; the mismatch surfaces only at Update.
    EXPECT_EQ(DaoErrorOf([&] { rs.SetFieldValue("Id", COleVariant("zwei")); }), 0);
    EXPECT_NE(DaoErrorOf([&] { rs.Update(); }), 0); // a text is no value for a Long field
    rs.CancelUpdate();
    // After CancelUpdate there is no edit buffer, so setting a field needs Edit or AddNew first.
    EXPECT_EQ(DaoErrorOf([&] { rs.SetFieldValue(1, "x"); }), DAOERR_UPDATE_WITHOUT_EDIT);
}

TEST_F(DaoRecordset, DeletingEveryRowInALoopLeavesTheTableEmpty)
{
    CDaoRecordset rs(&m_db);
    // MoveNext then Delete removes Id 2 while the recordset stays on it. Reading that row fails
    // until the next move.
    rs.Open(dbOpenDynaset, "SELECT * FROM Rows ORDER BY Id");
    rs.MoveNext();
    rs.Delete();
    EXPECT_EQ(DaoErrorOf([&] { rs.GetFieldValue(0); }), DAOERR_RECORD_DELETED);
    rs.MoveNext();
    EXPECT_EQ(rs.GetFieldValue(0).ToLong(), 3); // the row after the deleted one
    // Delete followed by MoveNext visits each remaining row, Id 1 and then 3, until EOF.
    rs.MoveFirst();
    while (!rs.IsEOF())
    {
        rs.Delete();
        rs.MoveNext();
    }
    EXPECT_EQ(Count("Rows"), 0);
}

TEST_F(DaoRecordset, DynasetSeesLaterChangesSnapshotKeepsItsCopy)
{
    // Both recordsets are opened before the changes below.
    CDaoRecordset dyn(&m_db), snap(&m_db);
    dyn.Open(dbOpenDynaset, "SELECT Id, Name FROM Rows ORDER BY Id");
    snap.Open(dbOpenSnapshot, "SELECT Id, Name FROM Rows ORDER BY Id");
    m_db.Execute("UPDATE Rows SET Name = 'neu' WHERE Id = 1");
    m_db.Execute("DELETE FROM Rows WHERE Id = 2");
    m_db.Execute("INSERT INTO Rows (Id) VALUES (9)");
    // The dynaset reads the current value of its row, while the snapshot keeps the value it copied
    // at Open.
    EXPECT_EQ(dyn.GetFieldValue(1).bstrVal, "neu");
    EXPECT_EQ(snap.GetFieldValue(1).bstrVal, "a");
    dyn.MoveNext();
    snap.MoveNext();
    // Row 2 was deleted under the dynaset, so moving onto it gives record deleted. The snapshot
    // still reads 2.
    EXPECT_EQ(DaoErrorOf([&] { dyn.GetFieldValue(0); }), DAOERR_RECORD_DELETED);
    EXPECT_EQ(snap.GetFieldValue(0).ToLong(), 2);
    // Before Requery the count is the three original rows, with row 9 not yet seen. After Requery
    // it is 1, 3 and 9, again three.
    EXPECT_EQ(dyn.GetRecordCount(), 3); // new rows come with Requery
    dyn.Requery();
    EXPECT_EQ(dyn.GetRecordCount(), 3);
    // A snapshot is read-only, so Edit fails.
    EXPECT_EQ(DaoErrorOf([&] { snap.Edit(); }), DAOERR_READ_ONLY);
}

// For steps 0 to 3 the snapshot stands on Id 1, 2 or 3, or past the end, while the table changes.
// It must read only the rows it copied at Open.
TEST_F(DaoRecordset, ASnapshotKeepsTheRowsOfTheMomentItRanWhereverItStands)
{
    // Stands on row 0, 1, 2 or after the end when the table changes.
    for (int steps = 0; steps <= 3; ++steps)
    {
        SCOPED_TRACE(steps);
        // Each round rebuilds Ids 1 to 3, so every round starts from the same rows.
        m_db.Execute("DELETE FROM Rows");
        for (int i = 1; i <= 3; ++i)
            m_db.Execute("INSERT INTO Rows (Id, Name) VALUES (?, 'x')", {i});
        CDaoRecordset rs(&m_db);
        rs.Open(dbOpenSnapshot, "SELECT Id FROM Rows ORDER BY Id");
        for (int i = 0; i < steps; ++i)
            rs.MoveNext();
        // The delete and insert inside the transaction are rolled back. The committed Id + 10 then
        // changes every row, so reading 1, 2, 3 shows the snapshot did not read the table again.
        m_db.m_pWorkspace->BeginTrans();
        m_db.Execute("DELETE FROM Rows WHERE Id = 2");
        m_db.Execute("INSERT INTO Rows (Id) VALUES (0)");
        m_db.m_pWorkspace->Rollback();
        m_db.Execute("UPDATE Rows SET Id = Id + 10");
        // With 3 steps the recordset is past the end and has no row to read.
        if (steps < 3)
        {
            EXPECT_EQ(rs.GetFieldValue(0).ToLong(), steps + 1);
        }
        EXPECT_EQ(rs.GetRecordCount(), 3);
        rs.MoveFirst();
        std::string ids;
        for (; !rs.IsEOF(); rs.MoveNext())
            ids += std::to_string(rs.GetFieldValue(0).ToLong());
        EXPECT_EQ(ids, "123");
    }
}

TEST_F(DaoRecordset, RollbackIsSeenByAnOpenDynaset)
{
    CDaoRecordset rs(&m_db);
    // The dynaset stands on Id 1, whose Name is 'a'.
    rs.Open(dbOpenDynaset, "SELECT Id, Name FROM Rows WHERE Id = 1");
    m_db.m_pWorkspace->BeginTrans();
    rs.Edit();
    rs.SetFieldValue(1, "weg");
    rs.Update();
    EXPECT_EQ(rs.GetFieldValue(1).bstrVal, "weg");
    // After the rollback the dynaset reads the restored 'a', not the value it wrote itself.
    m_db.m_pWorkspace->Rollback();
    EXPECT_EQ(rs.GetFieldValue(1).bstrVal, "a");
}

TEST_F(DaoRecordset, ANullFieldReadsAsNullAndAZeroAsItsValue)
{
    // Row 4 holds NULL in every field but Id, and row 5 holds the zero of each type. The computed
    // columns check that expressions over NULL stay NULL.
    m_db.Execute("INSERT INTO Rows (Id, Name, Used, Kind, Bus, Stamp) VALUES (4, NULL, NULL, NULL, NULL, NULL)");
    m_db.Execute("INSERT INTO Rows (Id, Name, Used, Kind, Bus, Stamp) VALUES (5, '', 0, 0, 0, 0)");
    const char* sql = "SELECT Name, Used, Kind, Bus, Stamp, Bus * 1.5 AS Expr, Name || '' AS Joined, Id - 5 AS Diff "
                      "FROM Rows WHERE Id >= 4 ORDER BY Id";
    // Computed zeros take types from their expressions: Bus * 1.5 is a double, Name || '' a text,
    // Id - 5 a Long.
    const COleVariant zeros[] = {COleVariant(""),
                                 COleVariant(short{0}, VT_BOOL),
                                 COleVariant(BYTE{0}),
                                 COleVariant(short{0}),
                                 COleVariant(COleDateTime(0.0)),
                                 COleVariant(0.0),
                                 COleVariant(""),
                                 COleVariant(LONG{0})};
    // Read straight from the query, from the recordset's copy, and through a dynaset.
    for (const int type : {dbOpenSnapshot, dbOpenDynaset})
        for (const bool copied : {false, true})
        {
            SCOPED_TRACE(std::to_string(type) + (copied ? " copied" : " live"));
            CDaoRecordset rs(&m_db);
            rs.Open(type, sql);
            // In the copied case GetRecordCount runs before any field is read, and the checks
            // after it must give the same results as in the live case.
            if (copied)
            {
                ASSERT_EQ(rs.GetRecordCount(), 2);
            }
            for (int i = 0; i < 7; ++i)
                EXPECT_TRUE(rs.GetFieldValue(i).IsNull()) << i;
            // Id - 5 on row 4 is -1, a Long, because Id itself is not NULL.
            EXPECT_TRUE(rs.GetFieldValue(7) == COleVariant(LONG{-1}));
            rs.MoveNext();
            for (int i = 0; i < 8; ++i)
                EXPECT_TRUE(rs.GetFieldValue(i) == zeros[i]) << i << " " << rs.GetFieldValue(i).vt;
        }
}

TEST_F(DaoRecordset, ADynasetOverOneTableUnderAnotherNameWritesItsOwnRow)
{
    CDaoRecordset rs(&m_db);
    // The alias r and the descending order give rows 3 then 2. GetFieldName below returns the
    // column name without the alias.
    rs.Open(dbOpenDynaset, "SELECT r.Name, r.Id FROM Rows AS r WHERE r.Id >= ? ORDER BY r.Id DESC", {2});
    ASSERT_TRUE(rs.CanUpdate());
    EXPECT_EQ(CString(rs.GetFieldName(0)), "Name");
    EXPECT_EQ(rs.GetFieldCount(), 2);
    // MoveNext moves to Id 2, so the edit must reach row 2 of Rows through the alias.
    rs.MoveNext();
    rs.Edit();
    rs.SetFieldValue("Name", COleVariant("zwei"));
    rs.Update();
    // Only row 2 carries the new name.
    EXPECT_EQ(Ids("SELECT Id FROM Rows WHERE Name = 'zwei'"), "2");
    EXPECT_EQ(rs.GetFieldValue("Name").ToText(), "zwei");
}

TEST_F(DaoRecordset, OnlySingleTableRowsCanBeChanged)
{
    // Grouped, distinct, self-joined and computed results all open as dynasets but stay read-only,
    // and AddNew on them fails with read only.
    const char* readOnly[] = {"SELECT Name, COUNT(*) FROM Rows GROUP BY Name", "SELECT DISTINCT Name FROM Rows",
                              "SELECT a.Id, b.Name FROM Rows a, Rows b WHERE a.Id = b.Id", "SELECT Id + 1 FROM Rows"};
    for (const char* sql : readOnly)
    {
        CDaoRecordset rs(&m_db);
        rs.Open(dbOpenDynaset, sql);
        EXPECT_FALSE(rs.CanUpdate()) << sql;
        EXPECT_EQ(DaoErrorOf([&] { rs.AddNew(); }), DAOERR_READ_ONLY) << sql;
    }
    CDaoRecordset rs(&m_db);
    // dbOpenTable takes a table name rather than a query.
    rs.Open(dbOpenTable, "Rows");
    EXPECT_TRUE(rs.CanUpdate());
    CDaoRecordset query(&m_db);
    // A statement other than SELECT is refused as a syntax error and does not run, so all three
    // rows remain.
    EXPECT_EQ(DaoErrorOf([&] { query.Open(dbOpenDynaset, "DELETE FROM Rows"); }), DAOERR_SYNTAX);
    EXPECT_EQ(Count("Rows"), 3);
}

TEST_F(DaoRecordset, FindFirstComparesTextWithoutCase)
{
    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenDynaset, "SELECT * FROM Rows ORDER BY Id");
    // "B" finds "b" on row Id 2.
    EXPECT_TRUE(rs.FindFirst("Name", COleVariant("B")));
    EXPECT_EQ(rs.GetFieldValue("Id").ToLong(), 2);
    // The row is changed through m_db after Open, and FindFirst still sees the new text.
    m_db.Execute("UPDATE Rows SET Name = 'TÜR' WHERE Id = 3");
    EXPECT_TRUE(rs.FindFirst("Name", COleVariant("tür"))); // as the database compares
    EXPECT_EQ(rs.GetFieldValue("Id").ToLong(), 3);
    EXPECT_TRUE(rs.FindFirst("Id", COleVariant(LONG{3})));
    // A failed find returns false and leaves the recordset on its current row, Id 3.
    EXPECT_FALSE(rs.FindFirst("Id", COleVariant(LONG{7})));
    EXPECT_EQ(rs.GetFieldValue("Id").ToLong(), 3);
}
} // namespace
