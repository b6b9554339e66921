// The BACnet objects after the bus changes a project goes through, made through the module
// editor's store, the identifier import or commissioning, the list then built anew by
// commissioning (appending, or 1:1) or by the object list dialog's "Instanzen 1:1 zuordnen":
// the object list the dialog shows, the table it sends, the table commissioning sends (both as
// the simulated central unit takes them on a pseudo-terminal) and the EDE file as Python's csv
// module reads it agree object by object (type and instance, module, point, identifier), and
// no instance is published twice. A list that no longer fits its rows is not sent by the
// dialog, and the box says why.
#include "tests/editors/ui/bacnet_points_fixture.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace
{

using NTest::BACnetPoints;
using NTest::Joined;
using NTest::TPoints;
using NTest::Twice;
using ::testing::HasSubstr;

struct SPointCase
{
    const char* pszWhat;
    void (BACnetPoints::*change)();
    // The list still fits its rows after the change: the dialog sends it.
    bool bFits;
    // The list built anew by the dialog's "Instanzen 1:1 zuordnen", else by commissioning
    // appending to it.
    bool bDialog1to1;
    // What the rebuild tells of rows given another instance ("" nothing).
    const char* pszGiven;
    // Every object afterwards.
    TPoints after;
};

void PrintTo(const SPointCase& c, std::ostream* os)
{
    *os << c.pszWhat;
}

class BACnetPointsAfter : public BACnetPoints, public ::testing::WithParamInterface<SPointCase>
{
};

TEST_P(BACnetPointsAfter, ListTablesAndEdeAgreeObjectByObject)
{
    const SPointCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE((this->*c.change)());

    // Before any rebuild: the dialog sends only a list that fits, and then sends what it shows
    // and what the EDE file names; the EDE file never names an instance twice.
    const TPoints ede = EdePoints();
    EXPECT_EQ(Twice(ede), "");
    TPoints shown;
    const std::size_t nTables = BacnetTables();
    std::string boxes = OpenListAndSend(shown);
    if (c.bFits)
    {
        EXPECT_EQ(boxes, "");
        ASSERT_EQ(BacnetTables(), nTables + 1);
        EXPECT_EQ(Joined(shown), Joined(Reference()));
        EXPECT_EQ(Joined(LastTable()), Joined(Reference()));
        EXPECT_EQ(Joined(ede), Joined(Reference()));
    }
    else
    {
        EXPECT_THAT(boxes, HasSubstr("Die BACnet-Objektliste passt nicht mehr zu den Ein- und Ausgängen der Melder"));
        EXPECT_THAT(boxes, HasSubstr("Die Objektliste wurde nicht an die Zentrale gesendet."));
        EXPECT_EQ(BacnetTables(), nTables) << "nothing sent";
        // Every object the EDE file names is one the rows carry once.
        for (const std::string& p : ede)
            EXPECT_THAT(Reference(), ::testing::Contains(p));
    }

    // The list built anew, then every view after it.
    if (c.bDialog1to1)
    {
        boxes = OpenListAndSend(shown, true);
        EXPECT_EQ(boxes, "Möchten Sie wirklich die Standardzuordnung einstellen ?\r\n\n");
    }
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    EXPECT_EQ(m_strInbtBoxes.find("BACnet-Objektliste passt nicht"), std::string::npos) << m_strInbtBoxes;
    EXPECT_THAT(m_strInbtLog, HasSubstr("BACnet Objektlist erfolgreich übertragen"));
    if (*c.pszGiven)
    {
        EXPECT_THAT(m_strInbtBoxes, HasSubstr(c.pszGiven));
        EXPECT_THAT(m_strInbtLog, HasSubstr(c.pszGiven));
    }
    else
        EXPECT_EQ(m_strInbtBoxes.find("neue bekommen"), std::string::npos) << m_strInbtBoxes;

    const TPoints reference = Reference();
    EXPECT_EQ(Joined(reference), Joined(Sorted(c.after)));
    EXPECT_EQ(Twice(reference), "");
    EXPECT_EQ(Joined(LastTable()), Joined(reference)) << "commissioning's table";
    EXPECT_EQ(Joined(EdePoints()), Joined(reference));
    boxes = OpenListAndSend(shown);
    EXPECT_EQ(boxes, "");
    EXPECT_EQ(Joined(shown), Joined(reference));
    EXPECT_EQ(Joined(LastTable()), Joined(reference)) << "the dialog's table";
}

// The inputs of KA (serial 101) and KB (102) as the first rebuild numbered them.
const TPoints c_kaIn = {"BI_1 D0000101.E1 KA.E1", "BI_2 D0000101.E2 KA.E2", "BI_3 D0000101.E3 KA.E3"};
const TPoints c_kbIn = {"BI_4 D0000102.E1 KB.E1", "BI_5 D0000102.E2 KB.E2", "BI_6 D0000102.E3 KB.E3"};

TPoints Cat(std::initializer_list<TPoints> parts)
{
    TPoints all;
    for (const TPoints& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

const SPointCase c_pointCases[] = {
    {"SwappedThroughTheEditor", &BACnetPoints::SwapThroughTheEditor, true, false, "",
     Cat({c_kaIn, c_kbIn, {"BO_1 D0000101.A2 KA.A2", "BO_2 D0000102.A2 KB.A2"}})},
    {"SwappedOnTheBusFoundByCommissioning", &BACnetPoints::SwapOnTheBus, true, false, "",
     Cat({c_kaIn, c_kbIn, {"BO_1 D0000101.A2 KA.A2", "BO_2 D0000102.A2 KB.A2"}})},
    {"MovedToAFreePosition", &BACnetPoints::MoveToAFreePosition, true, false, "",
     Cat({c_kaIn, c_kbIn, {"BO_1 D0000101.A2 KA.A2", "BO_2 D0000102.A2 KB.A2"}})},
    {"DeletedAnotherPutInItsPlace", &BACnetPoints::DeleteAndPutAnotherInItsPlace, false, false, "",
     Cat({c_kaIn,
          {"BI_4 D0000103.E1 KC.E1", "BI_5 D0000103.E2 KC.E2", "BI_6 D0000103.E3 KC.E3", "BO_1 D0000101.A2 KA.A2",
           "BO_2 D0000103.A2 KC.A2"}})},
    {"DeletedAnotherPutInItsPlaceRebuiltInTheDialog", &BACnetPoints::DeleteAndPutAnotherInItsPlace, false, true, "",
     Cat({c_kaIn,
          {"BI_4 D0000103.E1 KC.E1", "BI_5 D0000103.E2 KC.E2", "BI_6 D0000103.E3 KC.E3", "BO_1 D0000101.A2 KA.A2",
           "BO_2 D0000103.A2 KC.A2"}})},
    // The rows keep their instances under the new serial.
    {"ReplacedOnTheBusFoundByCommissioning", &BACnetPoints::ReplaceOnTheBus, true, false, "",
     Cat({c_kaIn,
          {"BI_4 D0000103.E1 KB.E1", "BI_5 D0000103.E2 KB.E2", "BI_6 D0000103.E3 KB.E3", "BO_1 D0000101.A2 KA.A2",
           "BO_2 D0000103.A2 KB.A2"}})},
    {"AnotherType", &BACnetPoints::ChangeTheType, false, false, "",
     Cat({c_kaIn,
          c_kbIn,
          {"BI_7 D0000102.E4 KB.E4", "BO_1 D0000101.A2 KA.A2", "BO_2 D0000102.A2 KB.A2", "BO_3 D0000102.A1 KB.A1"}})},
    {"OffTheBusWhileAnotherTookItsInstances", &BACnetPoints::OffTheBusWhileAnotherTookItsInstances, false, false,
     "Eingang 01 \"KB.E1\" von Melder D0000102 auf Bus 2: BI_7 statt BI_4",
     Cat({c_kaIn,
          {"BI_4 D0000103.E1 KC.E1", "BI_5 D0000103.E2 KC.E2", "BI_6 D0000103.E3 KC.E3", "BI_7 D0000102.E1 KB.E1",
           "BI_8 D0000102.E2 KB.E2", "BI_9 D0000102.E3 KB.E3", "BO_1 D0000101.A2 KA.A2", "BO_2 D0000103.A2 KC.A2",
           "BO_3 D0000102.A2 KB.A2"}})},
    {"OffTheBusAndBackAppendsOnly", &BACnetPoints::OffTheBusAndBackAppendsOnly, false, false, "",
     Cat({c_kaIn,
          c_kbIn,
          {"BI_7 D0000103.E1 KC.E1", "BI_8 D0000103.E2 KC.E2", "BI_9 D0000103.E3 KC.E3", "BO_1 D0000101.A2 KA.A2",
           "BO_2 D0000102.A2 KB.A2", "BO_3 D0000103.A2 KC.A2"}})},
    // The project has KB off the bus until commissioning finds it back: the list fits till then.
    {"OffTheBusAndBackThroughCommissioning", &BACnetPoints::OffTheBusAndBackThroughCommissioning, true, false,
     "Ausgang 02 \"KB.A2\" von Melder D0000102 auf Bus 2: BO_3 statt BO_2",
     Cat({c_kaIn,
          {"BI_4 D0000103.E1 0000103-E1", "BI_5 D0000103.E2 0000103-E2", "BI_6 D0000103.E3 0000103-E3",
           "BI_7 D0000102.E1 KB.E1", "BI_8 D0000102.E2 KB.E2", "BI_9 D0000102.E3 KB.E3", "BO_1 D0000101.A2 KA.A2",
           "BO_2 D0000103.A2 0000103-A1", "BO_3 D0000102.A2 KB.A2"}})},
    {"IdentifiersSwappedByTheImport",
     &BACnetPoints::RenameThroughTheImport,
     true,
     false,
     "",
     {"BI_1 D0000101.E1 KB.E1", "BI_2 D0000101.E2 KA.E2", "BI_3 D0000101.E3 KA.E3", "BI_4 D0000102.E1 KA.E1",
      "BI_5 D0000102.E2 KB.E2", "BI_6 D0000102.E3 KB.E3", "BO_1 D0000101.A2 KA.A2", "BO_2 D0000102.A2 Abluft Süd"}},
};

INSTANTIATE_TEST_SUITE_P(Changes, BACnetPointsAfter, ::testing::ValuesIn(c_pointCases),
                         [](const ::testing::TestParamInfo<SPointCase>& info) { return info.param.pszWhat; });

// The markers as BVs, BV 5 + k for the k-th marker by record id, in the list the dialog shows
// and in the EDE file alike, each once: built by commissioning, after a marker is deleted
// through the marker editor's store (before the numbers are made dense), after they are made
// dense as sending the links does, with a marker added, and after commissioning again.
TEST_F(BACnetPoints, MarkerValuesFollowTheMarkers)
{
    CMrkrMngr markers;
    const auto make = [&markers](const char* pszName) {
        CMrkrCard card;
        card.m_strName = pszName;
        int nId = 0;
        EXPECT_TRUE(markers.OnMakeCard(&card, &nId));
        markers.OnCloseCard();
        return nId;
    };
    make("Merker A");
    const int nB = make("Merker B");
    make("Merker C");
    const auto agree = [this](const char* pszWhat, const std::string& values) {
        SCOPED_TRACE(pszWhat);
        TPoints shown;
        TPoints shownValues;
        EXPECT_EQ(OpenListAndSend(shown, false, &shownValues), "");
        EXPECT_EQ(Joined(shownValues), values);
        EXPECT_EQ(Joined(EdeValues()), values);
        EXPECT_EQ(Joined(shown), Joined(Reference()));
    };
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    agree("built", "BV_6 Merker A\nBV_7 Merker B\nBV_8 Merker C\n");

    ASSERT_TRUE(markers.OnTakeCard(nB));
    ASSERT_TRUE(markers.OnDeleteCard());
    markers.OnCloseCard();
    agree("B deleted", "BV_6 Merker A\nBV_7 Merker C\n");

    CMrkrMngr::RenumberMarkers();
    agree("renumbered", "BV_6 Merker A\nBV_7 Merker C\n");

    make("Merker D");
    agree("D added", "BV_6 Merker A\nBV_7 Merker C\nBV_8 Merker D\n");

    ASSERT_NO_FATAL_FAILURE(Commission(false));
    agree("commissioned", "BV_6 Merker A\nBV_7 Merker C\nBV_8 Merker D\n");
}

// The description table the module editor sends after an input was renamed in its store, before
// the object list was opened again: each row gets the description of its own object.
TEST_F(BACnetPoints, DescriptionTableAfterARenameInTheModuleEditor)
{
    Store(m_nKA, [](NMldr::CCard& card) {
        for (NMldr::CCard::CIo& io : card.m_arrIo)
            if (io.m_strBez == "KA.E1")
                io.m_strBez = "Zuluft Nord";
    });
    const std::size_t nTables = Blocks("description");
    m_editors.OnMldrUplDescription(nullptr);
    ASSERT_TRUE(StepUntil([&] { return m_pZntr->IsTrfAtRest() && Blocks("description") > nTables; }, 600))
        << m_sim.TranscriptText();
    EXPECT_EQ(DescriptionsSent(), Rows("SELECT Bez || ':' || BACobjectDesc FROM MelderEA ORDER BY MelderEAID"));
    EXPECT_THAT(DescriptionsSent(), HasSubstr("Zuluft Nord:digital input QMB/Tirl 0000101-E1;"));
}

// The object list at 1280 x 800 after the bus positions were swapped, sorted by "Object name"
// descending with two clicks on its heading: the alarm value chosen for KB.E1 and the
// description typed for KA.E2 reach their own rows, and the table sent sets the alarm bit of
// KB.E1's instance alone.
TEST_F(BACnetPoints, SortedListAt1280x800EditsReachTheirOwnRows)
{
    ASSERT_NO_FATAL_FAILURE(SwapThroughTheEditor());
    ASSERT_EQ(Rows("SELECT COUNT(*) FROM MelderEA WHERE BACalarmVal <> 0"), "0;");
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDYES);
    CBACnetDlg dlg;
    QString strPicture;
    std::vector<std::string> names;
    NTest::RunModal(dlg, [&](QWidget* w) {
        w->resize(1280, 800);
        NTest::PumpFor(0);
        CGrid& grid = dlg.m_grid;
        int nNameCol = 0;
        int nAlarmCol = 0;
        int nDescrCol = 0;
        ASSERT_TRUE(grid.GetColumns().FindById(CBACnetMngr::eColName, nNameCol));
        ASSERT_TRUE(grid.GetColumns().FindById(CBACnetMngr::eColAlarm, nAlarmCol));
        ASSERT_TRUE(grid.GetColumns().FindById(CBACnetMngr::eColDescr, nDescrCol));
        for (int i = 0; i < 2; ++i)
            NTest::ClickCell(grid, 0, nNameCol);
        for (int r = 1; r < grid.GetRowCount(); ++r)
            names.push_back(grid.GetCellTextById(r, CBACnetMngr::eColName).Str());
        const int nKB = NTest::FindRow(grid, CBACnetMngr::eColName, "KB.E1");
        ASSERT_GT(nKB, 0);
        NTest::ChooseInCell(grid, nKB, nAlarmCol, "t");
        EXPECT_EQ(grid.GetCellTextById(nKB, CBACnetMngr::eColAlarm), "TRUE");
        const int nKA = NTest::FindRow(grid, CBACnetMngr::eColName, "KA.E2");
        ASSERT_GT(nKA, 0);
        NTest::TypeIntoCell(grid, nKA, nDescrCol, "Klappe Nord offen");
        grid.EnsureCellVisible(nKB, nNameCol);
        strPicture = NTest::SavePicture(w, "bacnet_sorted_1280x800");
        NTest::ClickButton(w, CBACnetDlg::IDC_SEND);
        NTest::ClickButton(w, IDCANCEL);
    });
    ASSERT_TRUE(StepUntil([&] { return m_pZntr->IsTrfAtRest() && BacnetTables() > 1; }, 600)) << m_sim.TranscriptText();
    EXPECT_FALSE(strPicture.isEmpty());
    // Descending by name: KB.E1 (BI_4) stands above KA.E1 (BI_1), which it follows in the list.
    const auto at = [&names](const char* pszName) { return std::find(names.begin(), names.end(), pszName); };
    EXPECT_LT(at("KB.E1"), at("KA.E1"));
    EXPECT_LT(at("KA.E2"), at("KA.E1"));
    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE BACalarmVal <> 0 ORDER BY Bez"), "KB.E1;");
    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE BACobjectDesc = 'Klappe Nord offen'"), "KA.E2;");
    EXPECT_EQ(AlarmsSent(), "BI_4 ");
    EXPECT_EQ(Joined(LastTable()), Joined(Reference()));
    EXPECT_EQ(boxes.Count(), 0);
}

// Three modules' bus positions turned round (KA to KB's, KB to KC's, KC to KA's) through the
// module editor's store, then the object list opened and sent: each instance goes out for the
// point its row carries, as the EDE file names it, none twice.
TEST_F(BACnetPoints, ChainOfThreeBusMovesSentFromTheDialog)
{
    const LONG nKC = Tirl("KC", "0000103", 3);
    m_sim.SetModule(3, 103, "TIRL");
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    const TPoints before = Reference();
    ASSERT_THAT(before, ::testing::Contains("BI_7 D0000103.E1 KC.E1"));
    StoreBus(m_nKA, 0);
    StoreBus(nKC, 1);
    StoreBus(m_nKB, 3);
    StoreBus(m_nKA, 2);
    m_sim.SetModule(1, 103, "TIRL");
    m_sim.SetModule(2, 101, "TIRL");
    m_sim.SetModule(3, 102, "TIRL");
    ASSERT_EQ(Joined(Reference()), Joined(before)) << "the rows keep their instances";
    TPoints shown;
    const std::size_t nTables = BacnetTables();
    EXPECT_EQ(OpenListAndSend(shown), "");
    ASSERT_EQ(BacnetTables(), nTables + 1);
    EXPECT_EQ(Joined(shown), Joined(before));
    EXPECT_EQ(Joined(LastTable()), Joined(before));
    EXPECT_EQ(Joined(EdePoints()), Joined(before));
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    EXPECT_EQ(Joined(Reference()), Joined(before));
    EXPECT_EQ(Joined(LastTable()), Joined(before)) << "commissioning's table";
    EXPECT_EQ(Joined(EdePoints()), Joined(before));
}

// The module that held the highest instances deleted: the list the dialog would send names
// objects no row carries, so it is refused; a module added and appended by commissioning gets
// instances no other row holds, and every view agrees.
TEST_F(BACnetPoints, HighestInstancesDeletedThenAppended)
{
    Mngr().OnCloseCard();
    ASSERT_TRUE(Mngr().OnTakeCard(m_nKB));
    ASSERT_TRUE(Mngr().OnDeleteCard());
    Mngr().OnCloseCard();
    m_sim.RemoveModule(2);
    const TPoints onlyKA = Reference();
    EXPECT_EQ(Joined(EdePoints()), Joined(onlyKA));
    TPoints shown;
    const std::size_t nTables = BacnetTables();
    const std::string boxes = OpenListAndSend(shown);
    EXPECT_THAT(boxes, HasSubstr("Die Objektliste wurde nicht an die Zentrale gesendet."));
    EXPECT_EQ(BacnetTables(), nTables);
    Tirl("KC", "0000103", 3);
    m_sim.SetModule(3, 103, "TIRL");
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    EXPECT_EQ(Reference().size(), 8U);
    ExpectEveryViewAgrees();
}

// KB off the bus, the list rebuilt 1:1 (KB's rows keep BI 4 to 6 and BO 2, KA gets the first),
// KC added and appended: KC's instances come after KB's, KB comes back and nothing is twice.
TEST_F(BACnetPoints, AppendAfterARebuildWithAModuleOffTheBus)
{
    StoreBus(m_nKB, 0);
    m_sim.RemoveModule(2);
    ASSERT_NO_FATAL_FAILURE(Commission(true));
    Tirl("KC", "0000103", 3);
    m_sim.SetModule(3, 103, "TIRL");
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    StoreBus(m_nKB, 2);
    m_sim.SetModule(2, 102, "TIRL");
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    EXPECT_EQ(Reference().size(), 12U);
    ExpectEveryViewAgrees();
}

// A project file made before instances were given once: KB.E1 carries BI 1 as KA.E1 does. The
// dialog refuses to send and names both rows; the EDE file names neither; commissioning's append
// gives one of them a new instance, tells the user, and sends a table without twins.
TEST_F(BACnetPoints, InstanceTwiceInAnOldProjectFile)
{
    g_pDbManager->GetDatabase()->Execute("UPDATE MelderEA SET BACobjectID = 1 WHERE Bez = 'KB.E1'");
    ASSERT_EQ(Rows("SELECT COUNT(*) FROM MelderEA WHERE BACobjectID = 1 AND Typ = 'E'"), "2;");
    for (const std::string& p : EdePoints())
        EXPECT_EQ(p.find("E1 "), std::string::npos) << p;
    TPoints shown;
    const std::size_t nTables = BacnetTables();
    const std::string boxes = OpenListAndSend(shown);
    EXPECT_THAT(boxes, HasSubstr("Die BACnet-Objektliste passt nicht mehr zu den Ein- und Ausgängen der Melder"));
    EXPECT_THAT(boxes, HasSubstr("BI_1 tragen mehrere Ein-/Ausgänge"));
    EXPECT_THAT(boxes, HasSubstr("Die Objektliste wurde nicht an die Zentrale gesendet."));
    EXPECT_EQ(BacnetTables(), nTables) << "nothing sent";
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    EXPECT_THAT(m_strInbtBoxes, HasSubstr("statt BI_1")) << m_strInbtBoxes;
    ExpectEveryViewAgrees();
}

// The same turn of three modules made on the bus and found by commissioning, appending and 1:1.
TEST_F(BACnetPoints, ChainOfThreeBusMovesFoundByCommissioning)
{
    Tirl("KC", "0000103", 3);
    m_sim.SetModule(3, 103, "TIRL");
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    const TPoints before = Reference();
    m_sim.SetModule(1, 103, "TIRL");
    m_sim.SetModule(2, 101, "TIRL");
    m_sim.SetModule(3, 102, "TIRL");
    for (bool b1to1 : {false, true})
    {
        SCOPED_TRACE(b1to1 ? "1:1" : "appended");
        ASSERT_NO_FATAL_FAILURE(Commission(b1to1));
        EXPECT_EQ(Rows("SELECT MelderSNr || '@' || MelderBus FROM MelderS ORDER BY MelderBus"),
                  "0000103@1;0000101@2;0000102@3;");
        const TPoints reference = Reference();
        if (!b1to1)
        {
            EXPECT_EQ(Joined(reference), Joined(before));
        }
        EXPECT_EQ(Reference().size(), 12U);
        ExpectEveryViewAgrees();
    }
}

// The same twin, the list naming KB.E1 for BI 1 and KB off the bus until commissioning finds it
// back: the row the list names keeps the instance, KA.E1 gets a new one and the user is told.
TEST_F(BACnetPoints, InstanceTwiceTheListNamingTheSecondRow)
{
    StoreBus(m_nKB, 0);
    m_sim.RemoveModule(2);
    g_pDbManager->GetDatabase()->Execute("UPDATE MelderEA SET BACobjectID = 1 WHERE Bez = 'KB.E1'");
    g_pDbManager->GetDatabase()->Execute(
        "UPDATE BACnet_Objekte SET bac_Name = 'KB.E1', bac_BusNr = 2 WHERE bac_Type = 3 AND bac_Inst = 1");
    m_sim.SetModule(2, 102, "TIRL");
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    EXPECT_THAT(m_strInbtBoxes, HasSubstr("\"KA.E1\" von Melder D0000101 auf Bus 1: BI_")) << m_strInbtBoxes;
    const TPoints reference = Reference();
    EXPECT_THAT(reference, ::testing::Contains("BI_1 D0000102.E1 KB.E1"));
    EXPECT_EQ(Reference().size(), 8U);
    ExpectEveryViewAgrees();
}

} // namespace
