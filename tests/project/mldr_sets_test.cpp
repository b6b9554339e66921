// The motorised-damper outputs and the rows of the modules on the bus, read row by row.
#include "tests/project/mldr_fixture.h"

#include <string>

namespace
{

// Tests the record sets that read motorised-damper outputs by group and the simulation rows of the
// modules on the bus. SetUp stores five typed modules on buses 0 to 5, a marker row that belongs
// to no module, and group numbers and codes on three outputs. Each test opens a set through the
// manager and then calls ReadRow until it answers false.
class MldrSets : public NTest::CMldrFixture
{
  protected:
    void SetUp() override
    {
        NTest::CMldrFixture::SetUp();
        // The third argument is the bus; the Tirl's id is kept to check m_nMldrId, and the Tirlo
        // on bus 0 is left out of the simulation rows.
        m_nTirl = Make(NTest::TypedCard("Tirl", "0000001", 1));
        Make(NTest::TypedCard("Rusk", "0000002", 2));
        Make(NTest::TypedCard("Tirlo", "0000003", 0));
        Make(NTest::TypedCard("Kabo", "0000004", 4));
        Make(NTest::TypedCard("Duvo", "0000005", 5));
        // The marker has an empty module number, so it joins no module's rows.
        Exec("INSERT INTO MelderEA (MelderEAID, MelderSnr, Typ, Bez, Nr) VALUES (900, '', 'M', 'Merker 1', 1)");
        Group("0000001-A1", 7, "Gruppe 7");
        Group("0000003-A1", 7, "Gruppe 7");
        Group("0000002-A2", 8, "Gruppe 8");
        // Only 0000001-A1 gets a usage text, and it is the first row that group 7 gives.
        Exec("UPDATE MelderEA SET EANutz = 'Klappe Flur' WHERE Bez = '0000001-A1'");
    }
    void Group(const char* pszBez, int nGrp, const char* pszCode)
    {
        Exec("UPDATE MelderEA SET io_MgId = ?, io_MgCode = ? WHERE Bez = ?",
             {COleVariant(static_cast<LONG>(nGrp)), CString(pszCode), CString(pszBez)});
    }
    // "identifier:number:group" of every row the set gives.
    std::string Read(NMldr::CMotoSet& set)
    {
        std::string out;
        // Each row ends with a space, so a set with no rows reads as "".
        while (set.ReadRow())
            out += std::string(set.m_strBez.Str()) + ":" + std::to_string(set.m_nNr) + ":" +
                   std::to_string(set.m_nMgId) + " ";
        return out;
    }

    LONG m_nTirl = 0;
};

TEST_F(MldrSets, DamperOutputsOfAGroupOfTheOthersOrAll)
{
    const struct
    {
        // By the expected rows, mode 0 gives group 7, mode 2 the outputs outside it (groups 8 and
        // 0), and mode 1 both.
        int nMode;
        std::string rows;
    } cases[] = {
        {0, "0000001-A1:2:7 0000003-A1:1:7 "},
        {2, "0000002-A2:2:8 0000003-A2:2:0 "},
        {1, "0000001-A1:2:7 0000002-A2:2:8 0000003-A1:1:7 0000003-A2:2:0 "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nMode);
        NMldr::CMotoSet set(&Db());
        EXPECT_TRUE(Mngr().OpenMotoSet(&set, 7, c.nMode));
        EXPECT_EQ(Read(set), c.rows);
        EXPECT_TRUE(set.m_bEnd);
    }
    NMldr::CMotoSet none(&Db());
    // With no rows in group 99 the open answers false and nothing can be read.
    EXPECT_FALSE(Mngr().OpenMotoSet(&none, 99, 0));
    EXPECT_FALSE(none.ReadRow());
}

TEST_F(MldrSets, DamperRowCarriesModuleAndRow)
{
    NMldr::CMotoSet set(&Db());
    ASSERT_TRUE(Mngr().OpenMotoSet(&set, 7, 0));
    ASSERT_TRUE(set.ReadRow());
    EXPECT_EQ(set.m_nBus, 1);
    EXPECT_EQ(set.m_strSnr, "0000001");
    EXPECT_EQ(set.m_strTyp, "Tirl");
    EXPECT_EQ(set.m_strOrt, "Flur Nord");
    EXPECT_EQ(set.m_strMgCode, "Gruppe 7");
    EXPECT_EQ(set.m_strNutz, "Klappe Flur");
    EXPECT_EQ(set.m_nMldrId, m_nTirl);
    EXPECT_EQ(set.m_nIoId, Mngr().GetIoIdByName("0000001-A1"));
    // m_bEnd turns true only once ReadRow has answered false, as the loop above checks.
    EXPECT_FALSE(set.m_bEnd);
}

TEST_F(MldrSets, SimulationRowsOfTheModulesOnTheBus)
{
    NMldr::CSimSet set(&Db());
    ASSERT_TRUE(Mngr().OpenSimSet(&set));
    int nRows = 0;
    std::string first;
    while (set.ReadRow())
    {
        if (nRows++ == 0)
            first = std::string(set.m_strBez.Str()) + " " + set.m_strIoTyp.Str() + std::to_string(set.m_nNr) + " bus " +
                    std::to_string(set.m_nBus) + " " + set.m_strTyp.Str();
    }
    // Tirl 4, Rusk 5, Kabo 4, Duvo 4 rows; the Tirlo is off the bus, the marker belongs to none.
    EXPECT_EQ(nRows, 17);
    EXPECT_EQ(first, "0000001-A1 A2 bus 1 Tirl");
    // Rewind answers false here, yet the next read starts again at the first row.
    EXPECT_FALSE(set.Rewind());
    EXPECT_TRUE(set.ReadRow());
    EXPECT_EQ(set.m_strBez, "0000001-A1");
}

} // namespace
