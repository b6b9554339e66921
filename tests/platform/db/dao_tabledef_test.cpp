/*
 * Tests CDaoTableDef: creating tables with fields and indexes, reading their definitions back by
 * position or name, renaming, appends that fail, and field defaults as new rows take them. Index
 * builds a one-field index description, used by MakeTable and by the failing append. MakeTable
 * gives every table a primary index and a unique index under a caller-chosen name, so two tables
 * can share an index name.
 */
#include "tests/platform/db/db_fixture.h"

#include <functional>

namespace
{
using NTest::DaoErrorOf;

// Builds a one-field index; descending sets the sort order of that field.
CDaoIndexInfo Index(const char* name, const char* field, bool primary, bool unique, bool descending = false)
{
    CDaoIndexInfo info;
    info.m_strName = name;
    info.m_bPrimary = primary;
    info.m_bUnique = unique;
    info.m_fields.push_back({field, descending});
    return info;
}

class DaoTableDef : public NTest::CDbFixture
{
  protected:
    // Every table made here gets a primary unique index named Id and a unique descending index on
    // Kn under indexName.
    void MakeTable(const char* table, const char* indexName)
    {
        CDaoTableDef td(&m_db);
        td.Create(table);
        td.CreateField("Id", dbLong, 4);
        td.CreateField("Kn", dbText, 80);
        td.CreateIndex(Index("Id", "Id", true, true));
        td.CreateIndex(Index(indexName, "Kn", false, true, true));
        td.Append();
    }
};

TEST_F(DaoTableDef, FieldsReadBackByPositionWithTypeSizeAndAttributes)
{
    const struct
    {
        const char* name;
        short type;
        long size;
        // readSize is the size expected on reading back. It differs only for dbInteger, which is
        // created with size 4 and reads back as 2.
        long readSize;
    } fields[] = {{"B", dbBoolean, 1, 1}, {"Y", dbByte, 1, 1},   {"I", dbInteger, 4, 2},
                  {"L", dbLong, 4, 4},    {"D", dbDate, 8, 8},   {"T", dbText, 32, 32},
                  {"S", dbSingle, 4, 4},  {"F", dbDouble, 8, 8}, {"C", dbCurrency, 8, 8}};
    CDaoTableDef td(&m_db);
    td.Create("AllTypes");
    for (const auto& f : fields)
        td.CreateField(f.name, f.type, f.size);
    td.Append();
    td.Close();

    // Opening by the lower-case name works, and GetName returns the name as it was created.
    td.Open("alltypes");
    EXPECT_EQ(td.GetName(), "AllTypes");
    ASSERT_EQ(td.GetFieldCount(), 9);
    for (int i = 0; i < 9; ++i)
    {
        CDaoFieldInfo info;
        td.GetFieldInfo(i, info);
        EXPECT_EQ(info.m_strName, fields[i].name);
        EXPECT_EQ(info.m_nType, fields[i].type) << fields[i].name;
        EXPECT_EQ(info.m_lSize, fields[i].readSize) << fields[i].name;
        // Every created field reads back as updatable and not auto-increment.
        EXPECT_EQ(info.m_lAttributes & dbAutoIncrField, 0);
        EXPECT_EQ(info.m_lAttributes & dbUpdatableField, dbUpdatableField);
    }
    CDaoFieldInfo info;
    // Position 9 is one past the last of the nine fields.
    EXPECT_EQ(DaoErrorOf([&] { td.GetFieldInfo(9, info); }), DAOERR_ITEM_NOT_FOUND);
    EXPECT_EQ(DaoErrorOf([&] { td.GetFieldInfo("Nope", info); }), DAOERR_ITEM_NOT_FOUND);

    CDaoTableDef missing(&m_db);
    EXPECT_EQ(DaoErrorOf([&] { missing.Open("Nope"); }), DAOERR_ITEM_NOT_FOUND);
}

TEST_F(DaoTableDef, AnAutoIncrementColumnIsReported)
{
    // A COUNTER column made by SQL reads back as a Long with the auto-increment attribute.
    m_db.Execute("CREATE TABLE Old (Id COUNTER, Kn TEXT(10))");
    CDaoTableDef td(&m_db);
    td.Open("Old");
    CDaoFieldInfo info;
    td.GetFieldInfo(0, info);
    EXPECT_EQ(info.m_nType, dbLong);
    EXPECT_EQ(info.m_lAttributes & dbAutoIncrField, dbAutoIncrField);
}

TEST_F(DaoTableDef, IndexNamesBelongToTheirTable)
{
    // Both tables get an index named ioK_Kn.
    MakeTable("MelderEA", "ioK_Kn");
    MakeTable("vkF_Vrkn", "ioK_Kn");
    CDaoTableDef td(&m_db);
    td.Open("vkF_Vrkn");
    ASSERT_EQ(td.GetIndexCount(), 2);
    CDaoIndexInfo info;
    td.GetIndexInfo(0, info);
    EXPECT_EQ(info.m_strName, "Id");
    EXPECT_TRUE(info.m_bPrimary);
    td.GetIndexInfo(1, info);
    EXPECT_EQ(info.m_strName, "ioK_Kn");
    EXPECT_FALSE(info.m_bPrimary);
    EXPECT_TRUE(info.m_bUnique);
    ASSERT_EQ(info.m_fields.size(), 1u);
    EXPECT_EQ(info.m_fields[0].m_strName, "Kn");
    EXPECT_TRUE(info.m_fields[0].m_bDescending);

    // Renamed, the table keeps its indexes and their names; a new table may use them again.
    td.SetName("vkF_Vrkn_old");
    // After the rename, vkF_Vrkn is free, and MakeTable creates it again with the same index name.
    td.Close();
    MakeTable("vkF_Vrkn", "ioK_Kn");
    td.Open("vkF_Vrkn_old");
    td.GetIndexInfo(1, info);
    EXPECT_EQ(info.m_strName, "ioK_Kn");
    m_db.Execute("INSERT INTO vkF_Vrkn_old VALUES (1, 'A')");
    // 'a' collides with 'A' in the unique index on Kn, so that index compares text without regard
    // to case.
    EXPECT_EQ(DaoErrorOf([&] { m_db.Execute("INSERT INTO vkF_Vrkn_old VALUES (2, 'a')"); }), DAOERR_DUPLICATE_KEY);
}

TEST_F(DaoTableDef, AFailedAppendLeavesNoTable)
{
    CDaoTableDef td(&m_db);
    td.Create("Half");
    td.CreateField("Id", dbLong, 4);
    // The index names a field the table does not have. Append fails, and no part of the table is
    // stored.
    td.CreateIndex(Index("K", "NoSuchField", false, false));
    EXPECT_NE(DaoErrorOf([&] { td.Append(); }), 0);
    CDaoTableDef check(&m_db);
    EXPECT_EQ(DaoErrorOf([&] { check.Open("Half"); }), DAOERR_ITEM_NOT_FOUND);

    CDaoTableDef empty(&m_db);
    // A table with no fields cannot be appended.
    empty.Create("Empty");
    EXPECT_NE(DaoErrorOf([&] { empty.Append(); }), 0);
}

TEST_F(DaoTableDef, NewRowsTakeTheFieldDefaults)
{
    CDaoTableDef td(&m_db);
    td.Create("Prop");
    // The quoted default of Proj_Name reads back without its quotes. Opt_StateView's "1" is stored
    // as -1, the hexadecimal default as its signed 32-bit value, and VK_UnusedOuts, with no
    // default, stays NULL.
    for (const CDaoFieldInfo& f :
         {NTest::Field("Sgnt", dbText, 10), NTest::Field("Proj_Name", dbText, 80, "\"Projektname ?\""),
          NTest::Field("Opt_StateView", dbBoolean, 1, "1"), NTest::Field("BAC_IPaddress", dbLong, 4, "0xC0A8001E"),
          NTest::Field("VK_UnusedOuts", dbInteger, 2)})
        td.CreateField(f);
    td.Append();
    // A field added to the stored table takes its default in the rows that exist.
    m_db.Execute("INSERT INTO Prop (Sgnt) VALUES ('new')");
    // A field created after Append goes into the stored table.
    td.CreateField(NTest::Field("BAC_DevLocation", dbText, 80, "Lüftungszentrale xyz"));
    EXPECT_EQ(Raw("SELECT Sgnt, Proj_Name, Opt_StateView, BAC_IPaddress, VK_UnusedOuts, BAC_DevLocation FROM Prop"),
              "new|Projektname ?|-1|-1062731746|NULL|Lüftungszentrale xyz");

    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenSnapshot, "SELECT BAC_IPaddress FROM Prop");
    // Cast back to DWORD, the stored Long gives the same hexadecimal pattern as its default.
    EXPECT_EQ(static_cast<DWORD>(rs.GetFieldValue(0).lVal), 0xC0A8001Eu);
    CDaoFieldInfo info;
    td.GetFieldInfo(1, info);
    EXPECT_EQ(info.m_strDefaultValue, "Projektname ?");

    // "abc" is no valid default for a Long field and is refused as a syntax error.
    EXPECT_EQ(DaoErrorOf([&] { td.CreateField(NTest::Field("X", dbLong, 4, "abc")); }), DAOERR_SYNTAX);
}
} // namespace
