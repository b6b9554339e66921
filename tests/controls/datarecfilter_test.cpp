/*
 * Tests CDataRecFilter, which builds a key index either from the rows of a read-only grid or from
 * a database query, and then rebuilds the grid's rows for a search pattern. Build fills the index,
 * and Apply reshows the matching records in key order with row 1 selected. RemoveRow and AddRecord
 * change the index and the grid together. The database fixture creates table R in a temporary
 * database and sets the global manager pointer that the query-based filter uses.
 */
#include "controls/datarecfilter.h"
#include "framework/dbmanager.h"
#include "platform/db/dao.h"
#include "tests/controls/grid_fixture.h"

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace
{
// One grid row: id goes into the row data, key into column 1 and text2 into column 2.
struct SRow
{
    DWORD id;
    const char* key;
    const char* text2;
};

// The search grid of a dialog (read-only, selecting rows) with four columns.
class CRecFilterTest : public NTest::CGridTest
{
  protected:
    void SetUp() override
    {
        CGridTest::SetUp();
        // Four columns with ids 1 to 4 are set up, but FillGrid only writes columns 1 and 2.
        m_grid.SetupColumns(GRIDF_READONLY | GRIDF_SELECTSORT,
                            {new CGridColumnDesc(1, "Bezeichnung", 0, 0, 0), new CGridColumnDesc(2, "Ort", 0, 0, 0),
                             new CGridColumnDesc(3, "Nr", 0, 0, 0), new CGridColumnDesc(4, "Aktiv", 0, 0, 0), nullptr});
    }
    void FillGrid(const std::vector<SRow>& rows)
    {
        // One row more than the data, because row 0 is the heading.
        m_grid.SetRowCount(static_cast<int>(rows.size()) + 1);
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            const int r = static_cast<int>(i) + 1;
            m_grid.SetRowData(r, rows[i].id);
            m_grid.SetCellTextById(r, 1, rows[i].key);
            m_grid.SetCellTextById(r, 2, rows[i].text2);
        }
    }
    // Row data of every row below the heading, in the order the grid shows them now.
    std::vector<DWORD> ShownIds() const
    {
        std::vector<DWORD> ids;
        for (int r = 1; r < m_grid.GetRowCount(); ++r)
            ids.push_back(m_grid.GetRowData(r));
        return ids;
    }
    std::vector<std::string> ShownTexts(int nGuiId) const
    {
        std::vector<std::string> texts;
        for (int r = 1; r < m_grid.GetRowCount(); ++r)
            texts.emplace_back(m_grid.GetCellTextById(r, nGuiId).GetString());
        return texts;
    }
    // True only when at least one cell is selected and every selected cell is on row 1.
    bool RowOneSelected() const
    {
        std::set<CGridCellPos> cells;
        m_grid.GetSelectedCells(cells);
        return !cells.empty() &&
               std::all_of(cells.begin(), cells.end(), [](const CGridCellPos& c) { return c.row == 1; });
    }
};

// Keys that repeat (BSK-01), differ only in case (a/A), begin with umlauts, are empty (id 17),
// plus one row with id 0.
const std::vector<SRow> kGridRows = {
    {11, "B", "Halle"},       {12, "a", "Dach"},        {13, "A", "Keller"},   {14, "Ölklappe 1", "Küche"},
    {15, "BSK-01", "Flur"},   {16, "BSK-01", "Treppe"}, {17, "", "ohne Name"}, {0, "ohne Id", "neu"},
    {18, "Übergang", "Gang"}, {19, "bsk-02", "Lager"},
};
} // namespace

TEST_F(CRecFilterTest, PatternsOverAGridWithDuplicateKeysUmlautsAndEmptyKeys)
{
    FillGrid(kGridRows);
    CDataRecFilter filter(&m_grid, 1, 2, "");
    EXPECT_TRUE(filter.Build());
    EXPECT_EQ(filter.GetRecordCount(), 9); // the row without an id is not a record
    EXPECT_FALSE(filter.IsEmpty());

    struct SCase
    {
        const char* pattern;
        // in key order: names as the program sorts them (case aside, umlauts with their letters;
        // keys apart only in case in byte order), records of one key as entered
        std::vector<DWORD> ids;
    };
    // Matching is case-blind and anchored at the key's start: "b" finds B, BSK-01, BSK-01 and
    // bsk-02 but not Übergang. Order worked through: "" (17), then A (13) before a (12) by byte
    // order, B (11), BSK-01 (15, 16), bsk-02 (19), Ölklappe sorted as O (14), Übergang sorted as U
    // (18).
    const SCase cases[] = {
        {"", {17, 13, 12, 11, 15, 16, 19, 14, 18}},
        {"*", {17, 13, 12, 11, 15, 16, 19, 14, 18}},
        {"b", {11, 15, 16, 19}},
        {"bsk*1", {15, 16}},
        {"?sk", {15, 16, 19}},
        {"a", {13, 12}},
        {"öl", {14}},
        {"ÜBER", {18}},
        {"*klappe", {14}},
        {"x", {}},
    };
    for (const SCase& c : cases)
    {
        filter.Apply(c.pattern);
        EXPECT_EQ(ShownIds(), c.ids) << c.pattern;
        // Row 1 is selected whenever anything matches, and nothing is selected on no match.
        EXPECT_EQ(RowOneSelected(), !c.ids.empty()) << c.pattern;
    }
    filter.Apply("bsk");
    EXPECT_EQ(ShownTexts(1), (std::vector<std::string>{"BSK-01", "BSK-01", "bsk-02"}));
    EXPECT_EQ(ShownTexts(2), (std::vector<std::string>{"Flur", "Treppe", "Lager"}));
    EXPECT_EQ(m_grid.GetCellText(1, 0), ""); // no "*" heading left on a shown record
}

TEST_F(CRecFilterTest, RowsWithoutIdsGiveAnEmptyIndex)
{
    // Both rows have id 0, so none of them becomes a record.
    FillGrid({{0, "eins", ""}, {0, "zwei", ""}});
    CDataRecFilter filter(&m_grid, 1, "");
    filter.Build();
    EXPECT_TRUE(filter.IsEmpty());
    filter.Apply("");
    // Only the heading row is left.
    EXPECT_EQ(m_grid.GetRowCount(), 1);
}

TEST_F(CRecFilterTest, RemovingAndAddingKeepIndexAndGridInStep)
{
    FillGrid(kGridRows);
    CDataRecFilter filter(&m_grid, 1, "");
    filter.Build();
    filter.Apply("bsk");
    ASSERT_EQ(ShownIds(), (std::vector<DWORD>{15, 16, 19}));

    NLib::CStr key;
    // RemoveRow gives back the record's id and hands out its key through the reference.
    EXPECT_EQ(filter.RemoveRow(1, key), 15);
    EXPECT_EQ(key, "BSK-01");
    EXPECT_EQ(ShownIds(), (std::vector<DWORD>{16, 19}));
    // The count drops from 9 to 8.
    EXPECT_EQ(filter.GetRecordCount(), 8);
    filter.Apply("bsk");
    EXPECT_EQ(ShownIds(), (std::vector<DWORD>{16, 19})); // the other record of the key stays

    // The owner keeps its row: nothing is removed.
    m_owner.m_bRefuseDelete = true;
    // A refused delete returns 0 and leaves both the index and the grid count unchanged.
    EXPECT_EQ(filter.RemoveRow(1, key), 0);
    EXPECT_EQ(filter.GetRecordCount(), 8);
    m_owner.m_bRefuseDelete = false;

    // TRUE shows the record at once. It lands on row 3, after the shown 16 and 19.
    const int row = filter.AddRecord(30, "BSK-00", TRUE);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(m_grid.GetRowData(row), 30u);
    EXPECT_EQ(m_grid.GetCellTextById(row, 1), "BSK-00");
    // FALSE indexes the record without showing it, and then -1 comes back.
    EXPECT_EQ(filter.AddRecord(31, "Zuluft", FALSE), -1);
    filter.Apply("");
    EXPECT_EQ(ShownIds().front(), 17u);
    // Worked order: 17, 13, 12, 11, then 30 at index 4, ahead of 16.
    EXPECT_EQ(ShownIds()[4], 30u); // "BSK-00" before "BSK-01"
    // An id entered again moves to its new key.
    filter.AddRecord(31, "Abluft", FALSE);
    filter.Apply("zu");
    // The old key Zuluft no longer finds id 31.
    EXPECT_EQ(ShownIds(), std::vector<DWORD>{});
    filter.Apply("ab");
    EXPECT_EQ(ShownIds(), std::vector<DWORD>{31});
}

class CRecFilterDbTest : public CRecFilterTest
{
  protected:
    void SetUp() override
    {
        CRecFilterTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // The manager needs the schema before Create. The global pointer is set afterwards so the
        // filter's queries go to this database.
        m_mngr.Init(&g_dbSchemaTvx);
        m_mngr.Create(m_dir.filePath("TVX.MDB").toUtf8().constData());
        g_pDbManager = &m_mngr;
        ASSERT_TRUE(m_mngr.Execute("CREATE TABLE R (Id LONG, Kn TEXT(40), Datum DATETIME, Nr LONG, Aktiv BIT)", TRUE));
        Insert(1, "Zuluft", COleDateTime(2024, 3, 5, 0, 0, 0), 7, true);
        Insert(2, "Abluft", COleDateTime(2023, 12, 24, 14, 30, 0), -3, false);
        Insert(3, "Zuluft", COleDateTime(2024, 1, 1, 0, 0, 0), 0, true);
        Insert(4, "", COleDateTime(2024, 1, 1, 0, 0, 0), 1, true);
        // Id 5 gets a NULL key, beside id 4's empty string, so both kinds of missing key are
        // present.
        ASSERT_TRUE(m_mngr.Execute("INSERT INTO R (Id, Kn) VALUES (5, NULL)", TRUE));
    }
    void TearDown() override
    {
        // The global pointer is cleared before Close so nothing uses a closed manager.
        g_pDbManager = nullptr;
        m_mngr.Close();
    }
    void Insert(int id, const char* key, const COleDateTime& date, int nr, bool active)
    {
        // Values are bound as parameters. The bool is passed as VT_BOOL so the BIT column receives
        // a boolean.
        ASSERT_TRUE(m_mngr.Execute("INSERT INTO R (Id, Kn, Datum, Nr, Aktiv) VALUES (?, ?, ?, ?, ?)",
                                   CDaoParams{COleVariant(static_cast<LONG>(id)), COleVariant(key), COleVariant(date),
                                              COleVariant(static_cast<LONG>(nr)),
                                              COleVariant(static_cast<LONG>(active), VT_BOOL)},
                                   TRUE));
    }

    QTemporaryDir m_dir;
    CDbManager m_mngr;
};

TEST_F(CRecFilterDbTest, AQueryGivesIdsKeysAndTextsByFieldType)
{
    // Each column id is paired with the field type that decides how its text is formatted.
    CDataRecFilter filter(&m_grid, 1, dbText, 2, dbDate, 3, dbLong, 4, dbBoolean);
    EXPECT_TRUE(filter.Build("SELECT Id, Kn, Datum, Nr, Aktiv FROM R ORDER BY Id"));
    // Rows with an empty key are not indexed; both records of "Zuluft" are.
    EXPECT_EQ(filter.GetRecordCount(), 3);
    filter.Apply("");
    // Abluft sorts before Zuluft. Zuluft's two records keep query order, 1 then 3.
    EXPECT_EQ(ShownIds(), (std::vector<DWORD>{2, 1, 3}));
    EXPECT_EQ(ShownTexts(1), (std::vector<std::string>{"Abluft", "Zuluft", "Zuluft"}));
    // A date with a time shows the time. A midnight date shows the date only.
    EXPECT_EQ(ShownTexts(2), (std::vector<std::string>{"24.12.2023 14:30:00", "05.03.2024", "01.01.2024"}));
    EXPECT_EQ(ShownTexts(3), (std::vector<std::string>{"-3", "7", "0"}));
    // Booleans show as "Ja" and "Nein".
    EXPECT_EQ(ShownTexts(4), (std::vector<std::string>{"Nein", "Ja", "Ja"}));

    // The stored query is built again with the data of now.
    Insert(6, "Brandfall", COleDateTime(2024, 6, 1, 0, 0, 0), 2, false);
    // Rebuild reruns the stored query, so the new row counts: 3 + 1 = 4.
    filter.Rebuild();
    EXPECT_EQ(filter.GetRecordCount(), 4);
}

TEST_F(CRecFilterDbTest, AFailingQueryReachesTheCaller)
{
    CDataRecFilter filter(&m_grid, 1, "SELECT Id, Kn FROM Fehlt");
    // The database exception from the missing table passes out of Build uncaught.
    EXPECT_THROW(filter.Build(), CDaoException);
    // After the failed build the index holds nothing.
    EXPECT_TRUE(filter.IsEmpty());
}
