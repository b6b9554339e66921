// One module per bus position: every store that sets a bus position (the module's store, the
// making of a module, the commissioning's bus, type and serial updates) refuses a position
// another module holds, naming both modules, and writes nothing.
#include "tests/project/mldr_fixture.h"

#include <functional>
#include <ostream>
#include <string>

namespace
{

using NMldr::CCard;

class MldrBus : public NTest::CMldrFixture
{
  public:
    void SetUp() override
    {
        CMldrFixture::SetUp();
        m_nKA = Module("0000101", 1, "KA");
        m_nKB = Module("0000102", 2, "KB");
    }
    LONG Module(const char* pszSnr, WORD nBus, const char* pszOrt)
    {
        CCard card = NTest::TypedCard("Tirl", pszSnr, nBus);
        card.m_strOrt = pszOrt;
        for (CCard::CIo& io : card.m_arrIo)
            io.m_strBez.Format("%s.%c%d", pszOrt, io.m_cTyp, io.m_nNr);
        return Make(card);
    }
    NMldr::CMngr& M()
    {
        return Mngr();
    }
    // KB at KA's position, as an older file may hold it.
    void BothAtOne()
    {
        Exec("UPDATE MelderS SET MelderBus = 1 WHERE MelderID = ?", {COleVariant(m_nKB)});
    }
    // The store of KB after edit.
    void StoreKB(const std::function<void(CCard&)>& edit)
    {
        CCard card = Load(m_nKB);
        edit(card);
        Mngr().OnModifyCard(&card);
    }

    LONG m_nKA = 0;
    LONG m_nKB = 0;
};

struct TBusCase
{
    const char* pszName;
    void (MldrBus::*before)(); // an older file's state
    std::function<void(MldrBus&)> store;
    const char* pszText;
};

std::ostream& operator<<(std::ostream& os, const TBusCase& c)
{
    return os << c.pszName;
}

class MldrBusTaken : public MldrBus, public ::testing::WithParamInterface<TBusCase>
{
};

TEST_P(MldrBusTaken, IsRefusedNamingBothModulesAndNothingIsWritten)
{
    if (GetParam().before)
        (this->*GetParam().before)();
    const std::string before = Stored();
    std::string text = "no refusal";
    try
    {
        GetParam().store(*this);
    }
    catch (const NMldr::CDuplicateExcp& e)
    {
        text = e.GetText().ToCString().Str();
    }
    EXPECT_EQ(text, GetParam().pszText);
    EXPECT_EQ(Stored(), before);
    Mngr().OnCloseCard();
}

const char c_szKBWouldJoinKA[] =
    "Die Busposition 1 wäre mehrfach belegt: Melder D0000102 (Tirl, Einbauort KB) und Melder D0000101 (Tirl, "
    "Einbauort KA). Prüfen Sie die Melder-Stammdaten.";

const TBusCase c_busCases[] = {
    {"ModuleStoredAtAnothersPosition", nullptr, [](MldrBus& t) { t.StoreKB([](CCard& card) { card.m_nBus = 1; }); },
     "Die Busposition 1 wäre mehrfach belegt: Melder D0000102 (Tirl, Einbauort KB) und Melder D0000101 (Tirl, "
     "Einbauort KA). Prüfen Sie die Melder-Stammdaten.\r\n\nDer Melder wurde nicht gespeichert."},
    {"ModuleMadeAtAnothersPosition", nullptr,
     [](MldrBus& t) {
         CCard card = NTest::TypedCard("Kabo", "0000103", 2);
         card.m_strOrt = "KC";
         LONG nId = 0;
         t.M().OnCloseCard();
         t.M().OnMakeCard(&card, &nId);
     },
     "Die Busposition 2 wäre mehrfach belegt: Melder D0000103 (Kabo, Einbauort KC) und Melder D0000102 (Tirl, "
     "Einbauort KB). Prüfen Sie die Melder-Stammdaten.\r\n\nDer Melder wurde nicht gespeichert."},
    {"CommissioningsBusUpdate", nullptr, [](MldrBus& t) { t.M().SetBusBySnr("0000102", 1); }, c_szKBWouldJoinKA},
    // A module an older file keeps at another's position is stored only off it.
    {"StoreOfAModuleAtAPositionHeldTwice", &MldrBus::BothAtOne,
     [](MldrBus& t) { t.StoreKB([](CCard& card) { card.m_strGruppe = "OG"; }); },
     "Die Busposition 1 wäre mehrfach belegt: Melder D0000102 (Tirl, Einbauort KB) und Melder D0000101 (Tirl, "
     "Einbauort KA). Prüfen Sie die Melder-Stammdaten.\r\n\nDer Melder wurde nicht gespeichert."},
    {"CommissioningsTypeUpdateAtAPositionHeldTwice", &MldrBus::BothAtOne,
     [](MldrBus& t) { t.M().SetTypeBySnr("0000102", NMldr::eTypTirlo); },
     "Die Busposition 1 wäre mehrfach belegt: Melder D0000102 (Tirlo, Einbauort KB) und Melder D0000101 (Tirl, "
     "Einbauort KA). Prüfen Sie die Melder-Stammdaten.\r\n\nDer Melder wurde nicht gespeichert."},
    // Which of the two the unit found there is not known.
    {"CommissioningsNewSerialAtAPositionHeldTwice", &MldrBus::BothAtOne,
     [](MldrBus& t) { t.M().SetSnrAtBus(1, "0000109"); },
     "Die Busposition 1 ist mehrfach belegt: Melder D0000101 (Tirl, Einbauort KA) und Melder D0000102 (Tirl, "
     "Einbauort KB). Prüfen Sie die Melder-Stammdaten."},
};

INSTANTIATE_TEST_SUITE_P(Stores, MldrBusTaken, ::testing::ValuesIn(c_busCases),
                         [](const ::testing::TestParamInfo<TBusCase>& info) {
                             return std::string(info.param.pszName);
                         });

// Off the bus any number of modules may be; a swap goes through a free position; a module an
// older file keeps at another's position is stored off it, and the other then too.
TEST_F(MldrBus, PositionsFreeAfterAMoveAndOffTheBusAreTaken)
{
    Module("0000103", 0, "KC");
    Module("0000104", 0, "KD");
    StoreKB([](CCard& card) { card.m_nBus = 0; });
    CCard ka = Load(m_nKA);
    ka.m_nBus = 2;
    EXPECT_TRUE(Mngr().OnModifyCard(&ka));
    StoreKB([](CCard& card) { card.m_nBus = 1; });
    EXPECT_TRUE(Mngr().SetBusBySnr("0000103", 3));
    EXPECT_TRUE(Mngr().SetBusBySnr("0000103", 3)) << "its own position";
    EXPECT_EQ(Rows("SELECT MelderSNr || '@' || MelderBus FROM MelderS ORDER BY MelderID"),
              "0000101@2;0000102@1;0000103@3;0000104@0;");

    Exec("UPDATE MelderS SET MelderBus = 1 WHERE MelderID = ?", {COleVariant(m_nKA)});
    StoreKB([](CCard& card) { card.m_nBus = 0; });
    CCard again = Load(m_nKA);
    again.m_strGruppe = "OG";
    EXPECT_TRUE(Mngr().OnModifyCard(&again));
    EXPECT_EQ(Rows("SELECT MelderSNr || '@' || MelderBus FROM MelderS ORDER BY MelderID"),
              "0000101@1;0000102@0;0000103@3;0000104@0;");
    Mngr().OnCloseCard();
}

} // namespace
