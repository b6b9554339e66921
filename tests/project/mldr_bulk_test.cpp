// Bulk updates for commissioning and the iteration over all modules.
#include "tests/project/mldr_fixture.h"

#include "platform/db/daoexception.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{

using NMldr::CCard;

class MldrBulk : public NTest::CMldrFixture
{
  protected:
    // Modules "00000<bus>" at bus positions 4 to 11.
    void ModulesAt4To11()
    {
        for (int bus = 4; bus <= 11; ++bus)
            Make(NTest::TypedCard("Kabo", ("00000" + std::to_string(bus + 10)).c_str(), static_cast<WORD>(bus)));
    }
};

TEST_F(MldrBulk, ClearBusPositionsTakesTheRangeOffTheBus)
{
    const struct
    {
        int nFirst, nLast;
        std::string buses;
    } cases[] = {
        {5, 5, "4,0,6,7,8,9,10,11,"},
        {5, 9, "4,0,0,0,0,0,10,11,"},
        {5, 0, "4,0,0,0,0,0,0,0,"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nFirst) + " to " + std::to_string(c.nLast));
        Exec("DELETE FROM MelderS");
        Exec("DELETE FROM MelderEA");
        ModulesAt4To11();
        EXPECT_TRUE(Mngr().ClearBusPositions(c.nFirst, c.nLast));
        std::string buses = Rows("SELECT MelderBus FROM MelderS ORDER BY MelderSNr");
        std::replace(buses.begin(), buses.end(), ';', ',');
        EXPECT_EQ(buses, c.buses);
    }
}

TEST_F(MldrBulk, TypeAndBusBySerial)
{
    Make(NTest::TypedCard("Kabo", "0000001", 3));
    EXPECT_TRUE(Mngr().SetTypeBySnr("0000001", NMldr::eTypTirlo));
    EXPECT_TRUE(Mngr().SetBusBySnr("0000001", 9));
    EXPECT_EQ(Rows("SELECT MelderTyp,MelderBus FROM MelderS"), "Tirlo,9;");
    // A serial with a quote is only a value.
    EXPECT_TRUE(Mngr().SetBusBySnr("x' OR 'a'='a", 1));
    EXPECT_EQ(Rows("SELECT MelderBus FROM MelderS"), "9;");
}

// The unit reports seven digits; a module stored with fewer is the same module. Where two
// modules of old have one number, the one with the very text is meant.
TEST_F(MldrBulk, SerialOfTheUnitFindsTheModuleByItsNumber)
{
    const LONG nShort = Make(NTest::TypedCard("Kabo", "21", 3));
    Exec("INSERT INTO MelderS (MelderID,MelderSNr,MelderTyp,MelderBus) VALUES (900,'0000022',"
         "'Kabo',4), (901,'22','Kabo',5)");
    const struct
    {
        const char* pszSnr;
        LONG nId;
    } cases[] = {{"0000021", nShort}, {"021", nShort}, {"0000022", 900}, {"22", 901}, {"022", 900}, {"0000023", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszSnr);
        EXPECT_EQ(Mngr().FindIdBySnr(c.pszSnr), c.nId);
        Mngr().OnCloseCard();
        EXPECT_EQ(Mngr().OnTakeCardBySnr(c.pszSnr) != FALSE, c.nId != 0);
        NMldr::CCard* pCard = nullptr;
        Mngr().GetCard(&pCard);
        EXPECT_EQ(pCard->m_nId, c.nId);
    }
    Mngr().OnCloseCard();
    EXPECT_TRUE(Mngr().SetBusBySnr("0000021", 9));
    EXPECT_TRUE(Mngr().SetBusBySnr("0000023", 7)) << "no module: nothing to change";
    EXPECT_EQ(Rows("SELECT MelderSNr,MelderBus FROM MelderS ORDER BY MelderID"), "21,9;0000022,4;22,5;");
    // A new serial at a bus position that another module has as a number is refused.
    EXPECT_FALSE(Mngr().SetSnrAtBus(9, "0000022"));
    EXPECT_FALSE(Mngr().SetSnrAtBus(9, "022"));
    EXPECT_TRUE(Mngr().SetSnrAtBus(9, "0000021")) << "its own number";
}

// Commissioning's type update is the module editor's type change: the rows of the new type named
// by the rule, the links following the renamed row, and the module storable as the editor
// loads it; the current card stays.
TEST_F(MldrBulk, TypeUpdateGivesTheRowsOfTheNewTypeAsTheEditorDoes)
{
    const LONG nTirl = Make(NTest::TypedCard("Tirl", "0000031", 3));
    const LONG nKabo = Make(NTest::TypedCard("Kabo", "0000032", 4));
    ASSERT_TRUE(Mngr().OnTakeCard(nKabo));
    EXPECT_TRUE(Mngr().SetTypeBySnr("31", NMldr::eTypTirlo));
    NMldr::CCard* pCard = nullptr;
    Mngr().GetCard(&pCard);
    EXPECT_EQ(pCard->m_nId, nKabo) << "the current card stays";
    EXPECT_EQ(m_links.m_renames, (std::vector<std::pair<std::string, std::string>>{{"0000031-A1", "0000031-A2"}}));
    EXPECT_EQ(Rows("SELECT Typ,Nr,Bez FROM MelderEA WHERE MelderSnr = '0000031' ORDER BY Typ,Nr"),
              "A,1,0000031-A1;A,2,0000031-A2;E,1,0000031-E1;E,2,0000031-E2;E,3,0000031-E3;E,4,0000031-E4;");
    // As the module editor loads it: fitted to its type, unique, stored again.
    NMldr::CCard loaded = Load(nTirl);
    EXPECT_EQ(loaded.m_strTyp, "Tirlo");
    NMldr::CMngr::FitIoToType(loaded);
    EXPECT_EQ(loaded.m_arrIo.size(), 6U);
    EXPECT_EQ(Mngr().CheckUnique(loaded), 0);
    loaded.m_strOrt = "Schacht 2";
    EXPECT_TRUE(Mngr().OnModifyCard(&loaded));
    Mngr().OnCloseCard();

    // Back to a Tirl: output 1 goes, output 2 takes the rule's name again.
    m_links.m_renames.clear();
    EXPECT_TRUE(Mngr().SetTypeBySnr("0000031", NMldr::eTypTirl));
    EXPECT_EQ(m_links.m_renames, (std::vector<std::pair<std::string, std::string>>{{"0000031-A2", "0000031-A1"}}));
    EXPECT_EQ(Rows("SELECT Typ,Nr,Bez FROM MelderEA WHERE MelderSnr = '0000031' ORDER BY Typ,Nr"),
              "A,2,0000031-A1;E,1,0000031-E1;E,2,0000031-E2;E,3,0000031-E3;");
    EXPECT_FALSE(Mngr().SetTypeBySnr("0000031", NMldr::eTypNone)) << "no type to give it";
    EXPECT_EQ(Rows("SELECT MelderTyp FROM MelderS ORDER BY MelderID"), "Tirl;Kabo;");
}

// A type update that would drop a row links read, or whose store fails, changes nothing; the
// refusal and the database's failure reach the caller, and the current card stays.
TEST_F(MldrBulk, TypeUpdateThatCannotBeStoredChangesNothing)
{
    Make(NTest::TypedCard("Tirlo", "0000041", 3));
    const LONG nKabo = Make(NTest::TypedCard("Kabo", "0000042", 4));
    const std::string stored = Stored();
    ASSERT_TRUE(Mngr().OnTakeCard(nKabo));
    NMldr::CCard* pCard = nullptr;
    m_links.m_used["0000041-A1"] = "Klappe auf";
    EXPECT_THROW(Mngr().SetTypeBySnr("0000041", NMldr::eTypTirl), NMldr::CIoUsedExcp);
    Mngr().GetCard(&pCard);
    EXPECT_EQ(pCard->m_nId, nKabo);
    m_links.m_used.clear();
    Exec("CREATE TRIGGER fail BEFORE DELETE ON MelderEA BEGIN SELECT RAISE(ABORT, 'fail'); END");
    EXPECT_THROW(Mngr().SetTypeBySnr("0000041", NMldr::eTypTirl), CDaoException);
    Mngr().GetCard(&pCard);
    EXPECT_EQ(pCard->m_nId, nKabo);
    Exec("DROP TRIGGER fail");
    EXPECT_EQ(Stored(), stored);
}

TEST_F(MldrBulk, NewSerialAtABusPositionGoesEverywhereOrNowhere)
{
    Make(NTest::TypedCard("Tirl", "0000001", 3));
    Make(NTest::TypedCard("Kabo", "0000002", 4));
    Exec("INSERT INTO MelderEA (MelderEAID, MelderSnr, Typ, Bez, Nr) VALUES (900, '', 'M', 'Merker 1', 1)");
    Exec("INSERT INTO DISPQ_Zuordnung (Id, DISPQBusNr, DISPQSnr, DISPQ_Channel, MelderSnr, MelderBusNr) VALUES "
         "(1, 9, '0000001', 1, '0000002', 4), (2, 9, '0000009', 1, '0000001', 3)");
    const std::string stored = Stored();

    EXPECT_FALSE(Mngr().SetSnrAtBus(5, "0000005")) << "no module there";
    EXPECT_FALSE(Mngr().SetSnrAtBus(3, "0000002")) << "another module has it";
    EXPECT_FALSE(Mngr().SetSnrAtBus(3, "")) << "no serial";
    Exec("CREATE TRIGGER fail BEFORE UPDATE ON DISPQ_Zuordnung BEGIN SELECT RAISE(ABORT, 'fail'); END");
    EXPECT_FALSE(Mngr().SetSnrAtBus(3, "0000005")) << "a statement fails";
    EXPECT_EQ(Stored(), stored);
    Exec("DROP TRIGGER fail");

    EXPECT_TRUE(Mngr().SetSnrAtBus(3, "0000005"));
    EXPECT_EQ(Rows("SELECT MelderSNr FROM MelderS ORDER BY MelderBus"), "0000005;0000002;");
    EXPECT_EQ(Rows("SELECT DISTINCT MelderSnr FROM MelderEA ORDER BY MelderSnr"), ";0000002;0000005;");
    EXPECT_EQ(Rows("SELECT DISPQSnr,MelderSnr FROM DISPQ_Zuordnung ORDER BY Id"), "0000005,0000002;0000009,0000005;");
}

TEST_F(MldrBulk, ModuleWithoutSerialLeavesTheMarkersAlone)
{
    Exec("INSERT INTO MelderS (MelderID, MelderSNr, MelderTyp, MelderBus) VALUES (50, '', 'Kabo', 6)");
    Exec("INSERT INTO MelderEA (MelderEAID, MelderSnr, Typ, Bez, Nr) VALUES (900, '', 'M', 'Merker 1', 1)");
    EXPECT_TRUE(Mngr().SetSnrAtBus(6, "0000006"));
    EXPECT_EQ(Rows("SELECT MelderSnr,Bez FROM MelderEA"), ",Merker 1;");
}

TEST_F(MldrBulk, IterationInBusDataWordAndRegisterOrder)
{
    const struct
    {
        const char* pszSnr;
        WORD nBus, nVdw, nRegNr;
    } modules[] = {{"0000001", 3, 20, 2}, {"0000002", 1, 30, 3}, {"0000003", 0, 10, 1}, {"0000004", 2, 0, 4}};
    for (const auto& m : modules)
    {
        CCard card = NTest::TypedCard("Tirl", m.pszSnr, m.nBus);
        card.m_nVdw = m.nVdw;
        card.m_nRegNr = m.nRegNr;
        Make(card);
    }
    const auto walk = [&](BOOL bFirst, CCard& card) {
        std::string serials;
        for (BOOL b = bFirst; b; b = Mngr().NextCard(card))
            serials += std::string(card.m_strSnr.Str()) + "(" + std::to_string(card.m_arrIo.size()) + ") ";
        return serials;
    };
    CCard card;
    EXPECT_EQ(walk(Mngr().FirstCardFromBus(card, 1), card), "0000002(4) 0000004(4) 0000001(4) ");
    EXPECT_EQ(Mngr().GetMldrCount(), 3);
    // The last module stays the current card.
    CCard* pCurrent = nullptr;
    Mngr().GetCard(&pCurrent);
    EXPECT_EQ(pCurrent->m_strSnr, "0000001");
    Mngr().OnCloseCard();

    EXPECT_EQ(walk(Mngr().FirstCardByVdw(card), card), "0000004(4) 0000003(4) 0000001(4) 0000002(4) ");
    Mngr().OnCloseCard();
    EXPECT_EQ(walk(Mngr().FirstCardByRegNr(card), card), "0000003(4) 0000001(4) 0000002(4) 0000004(4) ");
    Mngr().OnCloseCard();

    // Nothing from bus position 4 on: no module, and the count stays.
    EXPECT_FALSE(Mngr().FirstCardFromBus(card, 4));
    EXPECT_EQ(Mngr().GetMldrCount(), 3);
    EXPECT_FALSE(Mngr().NextCard(card));
}

TEST_F(MldrBulk, ActualValuesBecomeNormalStatesOfTheGivenCard)
{
    CCard card = NTest::TypedCard("Kabo", "0000001");
    card.SetInputValues(0x5);
    EXPECT_FALSE(Mngr().TakeValuesAsNorm(card)) << "no current card";
    Load(Make(card));
    EXPECT_TRUE(Mngr().TakeValuesAsNorm(card));
    std::string norms;
    for (const CCard::CIo& io : card.m_arrIo)
        norms += std::to_string(io.m_nNorm);
    EXPECT_EQ(norms, "1010");
}

} // namespace
