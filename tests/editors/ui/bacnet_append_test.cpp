// Commissioning's append to a BACnet object list that has lost every input and output object
// (all modules off the bus when the list was last built): the rows keep the instances they carry
// when the modules come back, in another order, through commissioning or the module editor, and
// nothing is renumbered without a word; judged by the list, the table the simulated unit took and
// the EDE file. Two modules at one bus position in an older file: the dialog sends no table that
// would put two objects on one point.
#include "tests/editors/ui/bacnet_points_fixture.h"

#include <gmock/gmock.h>

#include <string>

namespace
{

using NTest::BACnetPoints;
using NTest::Joined;
using NTest::TPoints;
using ::testing::HasSubstr;

class BACnetAppend : public BACnetPoints, public ::testing::WithParamInterface<bool>
{
};

TEST_P(BACnetAppend, ModulesBackInAnotherOrderKeepTheirInstances)
{
    const bool bThroughTheEditor = GetParam();
    const TPoints before = Reference();
    // Both off the bus, the list built 1:1 in the dialog: it has no input or output object left,
    // the rows keep theirs.
    StoreBus(m_nKA, 0);
    StoreBus(m_nKB, 0);
    TPoints shown;
    OpenListAndSend(shown, true);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM BACnet_Objekte WHERE bac_Type IN (3, 4)"), "0;");
    // Back the other way round.
    m_sim.SetModule(1, 102, "TIRL");
    m_sim.SetModule(2, 101, "TIRL");
    if (bThroughTheEditor)
    {
        StoreBus(m_nKB, 1);
        StoreBus(m_nKA, 2);
    }
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    EXPECT_EQ(Rows("SELECT MelderSNr || '@' || MelderBus FROM MelderS ORDER BY MelderID"), "0000101@2;0000102@1;");
    EXPECT_EQ(m_strInbtBoxes.find("neue bekommen"), std::string::npos) << m_strInbtBoxes;
    EXPECT_EQ(m_strInbtLog.find("BACnet-Instanzen neu vergeben"), std::string::npos) << m_strInbtLog;
    EXPECT_EQ(Joined(Reference()), Joined(before)) << "every row keeps its instance";
    ExpectEveryViewAgrees();
}

INSTANTIATE_TEST_SUITE_P(Back, BACnetAppend, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "ThroughTheEditor" : "FoundByCommissioning");
});

// A project that never had objects: the append builds the list in bus order, as the rebuild does.
TEST_F(BACnetPoints, AppendToAListThatNeverHadObjectsNumbersInBusOrder)
{
    Exec("UPDATE MelderEA SET BACobjectID = 0");
    Exec("DELETE FROM BACnet_Objekte WHERE bac_Type IN (3, 4)");
    const LONG nKC = Tirl("KC", "0000103", 3);
    ASSERT_NE(nKC, 0);
    m_sim.SetModule(3, 103, "TIRL");
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    EXPECT_THAT(Reference(), ::testing::Contains("BI_1 D0000101.E1 KA.E1"));
    EXPECT_THAT(Reference(), ::testing::Contains("BI_7 D0000103.E1 KC.E1"));
    EXPECT_THAT(Reference(), ::testing::Contains("BO_3 D0000103.A2 KC.A2"));
    ExpectEveryViewAgrees();
}

// KB at KA's bus position, as an older file may hold it: the refreshed list has two objects on
// each of KA's points; the dialog sends nothing and names both modules.
TEST_F(BACnetPoints, TwoModulesAtOneBusPositionAreNotSent)
{
    Exec("UPDATE MelderS SET MelderBus = 1 WHERE MelderID = ?", {COleVariant(m_nKB)});
    TPoints shown;
    const std::size_t nTables = BacnetTables();
    const std::string boxes = OpenListAndSend(shown);
    EXPECT_EQ(BacnetTables(), nTables) << "nothing sent";
    EXPECT_THAT(boxes, HasSubstr("Die BACnet-Objektliste passt nicht mehr zu den Ein- und Ausgängen der Melder"));
    EXPECT_THAT(boxes, HasSubstr("BI_1 \"KA.E1\" und BI_4 \"KB.E1\" stehen für einen Punkt: Eingang 01 an Bus 1. Die "
                                 "Busposition 1 ist mehrfach belegt: Melder D0000101 und Melder D0000102. Prüfen Sie "
                                 "die Melder-Stammdaten."));
    EXPECT_THAT(boxes, HasSubstr("BO_1 \"KA.A2\" und BO_2 \"KB.A2\" stehen für einen Punkt: Ausgang 02 an Bus 1."));
    EXPECT_THAT(boxes, HasSubstr("Die Objektliste wurde nicht an die Zentrale gesendet."));
}

} // namespace
