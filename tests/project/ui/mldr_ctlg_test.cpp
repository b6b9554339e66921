// The module catalogue grid.
#include "tests/project/mldr_fixture.h"

#include "controls/grid.h"
#include "controls/grid_ctlg.h"

#include <string>
#include <vector>

namespace
{

using NMldr::CCard;

class MldrCtlg : public NTest::CMldrFixture
{
  protected:
    void SetUp() override
    {
        NTest::CMldrFixture::SetUp();
        m_pPrevious = NMr::SetCtlgGrid(&m_access);
        ASSERT_TRUE(m_grid.Create(CRect(0, 0, 900, 300), nullptr, 1000));
    }
    void TearDown() override
    {
        NMr::SetCtlgGrid(m_pPrevious);
        NTest::CMldrFixture::TearDown();
    }

    // The columns with GUI-IDs 1 to nCount and the given further ones.
    void Columns(const std::vector<int>& extra, int nCount = 8)
    {
        m_grid.SetupColumns(GRIDF_ROWSELECT, {nullptr});
        for (int id = 1; id <= nCount; ++id)
            m_grid.AddColumn(id, "", 0, 50, 0);
        for (int id : extra)
            m_grid.AddColumn(id, "", 0, 50, 0);
    }

    // Each data row: "id|text of every column by GUI-ID from 1 to 12" with "*" after read-only cells.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> rows;
        for (int r = 1; r < m_grid.GetRowCount(); ++r)
        {
            std::string row = std::to_string(m_grid.GetRowData(r));
            for (int id = 1; id <= 12; ++id)
            {
                row += "|" + std::string(m_grid.GetCellTextById(r, id).Str());
                int nCol = 0;
                if (m_grid.GetColumns().FindById(id, nCol) && m_grid.IsCellReadOnly(r, nCol))
                    row += "*";
            }
            rows.push_back(row);
        }
        return rows;
    }

    void Modules()
    {
        CCard tirl = NTest::TypedCard("Tirl", "0000020", 7);
        tirl.m_strDevType = "BSK";
        tirl.m_nVdw = 300;
        tirl.m_nRegNr = 45;
        m_nTirl = Make(tirl);
        CCard kabo = NTest::TypedCard("Kabo", "0000010", 0);
        kabo.m_nBenutzt = 0;
        kabo.m_nNorm = 2;
        m_nKabo = Make(kabo);
        CCard tirlo = NTest::TypedCard("Tirlo", "0000030", 0);
        tirlo.m_nNorm = 0;
        m_nTirlo = Make(tirlo);
    }

    CGridCtlgAccess m_access;
    NMr::ICtlgGrid* m_pPrevious = nullptr;
    CGrid m_grid;
    LONG m_nTirl = 0, m_nKabo = 0, m_nTirlo = 0;
};

TEST_F(MldrCtlg, ShowsTheColumnsOfTheProtocolMode)
{
    Modules();
    const std::string tirl = std::to_string(m_nTirl), kabo = std::to_string(m_nKabo), tirlo = std::to_string(m_nTirlo);
    const struct
    {
        LONG nProt;
        std::vector<int> extra;
        std::vector<std::string> rows;
    } cases[] = {
        {CPropCard::eProtPC,
         {9, 10, 11, 12},
         {kabo + "|0000010|Kabo|*|Flur Nord|EG|*|Nein|||||", tirl + "|0000020|Tirl|BSK|Flur Nord|EG|An|Ja|007||||",
          tirlo + "|0000030|Tirlo||Flur Nord|EG|Aus|Ja|||||"}},
        // Data word 300: block 1 after the first and after the extended block, word 44. Data word
        // 0 is in the first blocks too; its word shows only on the bus.
        {CPropCard::eProt3964R,
         {9, 10, 11},
         {kabo + "|0000010|Kabo|*|Flur Nord|EG|*|Nein||20|50||",
          tirl + "|0000020|Tirl|BSK|Flur Nord|EG|An|Ja|007|21|51|044|",
          tirlo + "|0000030|Tirlo||Flur Nord|EG|Aus|Ja||20|50||"}},
        {CPropCard::eProtModbus,
         {12},
         {kabo + "|0000010|Kabo|*|Flur Nord|EG|*|Nein|||||", tirl + "|0000020|Tirl|BSK|Flur Nord|EG|An|Ja|007||||045",
          tirlo + "|0000030|Tirlo||Flur Nord|EG|Aus|Ja|||||"}},
    };
    m_prop.m_prot.m_nSpsDB = 20;
    m_prop.m_prot.m_nSpsExtDB = 50;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nProt);
        m_prop.m_prot.m_nProtId = c.nProt;
        Columns(c.extra);
        EXPECT_TRUE(Mngr().FillCtlg(&m_grid, nullptr, nullptr));
        EXPECT_EQ(Shown(), c.rows);
    }
}

TEST_F(MldrCtlg, DataWordCellsAreEmptyOnlyWhereTheyMeanNothing)
{
    // Block 0 and word 0 on the bus: the word shows, the blocks do not.
    CCard first = NTest::TypedCard("Tirl", "0000001", 1);
    Make(first);
    m_prop.m_prot.m_nProtId = CPropCard::eProt3964R;
    Columns({9, 10, 11});
    Mngr().FillCtlg(&m_grid, nullptr, nullptr);
    EXPECT_EQ(m_grid.GetCellTextById(1, 9), "");
    EXPECT_EQ(m_grid.GetCellTextById(1, 10), "");
    EXPECT_EQ(m_grid.GetCellTextById(1, 11), "000");
}

TEST_F(MldrCtlg, TypesAndAConditionChooseTheRowsAndTheGridOnlyGrows)
{
    Modules();
    Columns({});
    const std::string tirl = std::to_string(m_nTirl);
    CStringArray types;
    types.Add("Tirl");
    types.Add("Tirlo");
    // A value in the condition is a parameter; a quote in it is only text.
    EXPECT_TRUE(Mngr().FillCtlg(&m_grid, &types, "MelderBus > ? AND MelderOrt <> ?",
                                {COleVariant(static_cast<LONG>(0)), COleVariant("x' OR 'a'='a")}));
    EXPECT_EQ(Shown(), (std::vector<std::string>{tirl + "|0000020|Tirl|BSK|Flur Nord|EG|An|Ja|007||||"}));

    // Without types the condition does not apply; a grid with more rows keeps them.
    m_grid.SetRowCount(6);
    EXPECT_TRUE(Mngr().FillCtlg(&m_grid, nullptr, "MelderBus > 100"));
    EXPECT_EQ(m_grid.GetRowCount(), 6);
    EXPECT_EQ(m_grid.GetCellTextById(3, 1), "0000030");
}

TEST_F(MldrCtlg, AGridWithFewerColumnsGetsFewerContents)
{
    Modules();
    // Columns with GUI-IDs 1 to 3 and 8: the bus position is the 9th content, beyond the grid.
    Columns({8}, 3);
    Mngr().FillCtlg(&m_grid, nullptr, nullptr);
    EXPECT_EQ(m_grid.GetCellTextById(2, 1), "0000020");
    EXPECT_EQ(m_grid.GetCellTextById(2, 8), "");
}

} // namespace
