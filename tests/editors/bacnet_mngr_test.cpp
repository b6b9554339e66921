/*
 * Tests the BACnet object list manager against a test database of modules (MelderS) and their rows
 * (MelderEA): the full rebuild (OnReassignObjects), the append (OnAddNewObjects), the refreshes,
 * the misfit check and the packing for the central unit. Most tests build a list first, then
 * change modules or rows with SQL, run the operation under test and compare query results with
 * snapshots taken before. Rows returns each result row's columns joined by commas and ends each
 * row with a semicolon, so whole tables compare as one string. Refused operations must show
 * exactly one message box, answered by CMsgBoxAnswerer, and must leave both tables as they were.
 */
#include "editors/bacnet_db.h"
#include "editors/bacnet_mngr.h"
#include "tests/editors/zntr_db.h"
#include "tests/support/msgbox_answerer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// The device and the notification classes, as the rows of the list read them.
const std::string c_strFixed =
    "1,8,1,QMT/S-BACnet Zentrale,Lüftungszentrale XYZ,0,0,0,0,0;"
    "2,15,1,fire_and_smoke_exhaust_flaps,event notifications for motorized flaps,0,0,0,0,0;"
    "3,15,2,QMB_PELZAN_field_bus_modules,event notifications for QMB/PELZAN modules,0,0,0,0,0;"
    "4,15,3,QMB_Kabo_field_bus_modules,event notifications for QMB/Kabo modules,0,0,0,0,0;"
    "5,15,4,internal flags,event notifications for the internal flags,0,0,0,0,0;"
    "6,15,5,general purpose events_1,event notifications group -1-,0,0,0,0,0;"
    "7,15,6,general purpose events_2,event notifications group -2-,0,0,0,0,0;"
    "8,15,7,general purpose events_3,event notifications group -3-,0,0,0,0,0;"
    "9,15,8,general purpose events_4,event notifications group -4-,0,0,0,0,0;"
    "10,15,9,general purpose events_5,event notifications group -5-,0,0,0,0,0;"
    "11,15,10,general purpose events_6,event notifications group -6-,0,0,0,0,0;";

// BV 1 to 5 from the record id n on.
std::string SystemFlags(int n)
{
    // Each text is instance, name and description; the description may itself hold a comma, which
    // the joined Rows output reproduces unchanged.
    const char* const flags[] = {"1,SYSTEM_ERROR,error flag, system not in operation !",
                                 "2,RINGBUS_ERROR,error flag, error on the ringbus !",
                                 "3,EXTERNAL flag,external access enabled for digital outputs",
                                 "4,CLEAR_ALL_EXTERNAL_Flags,used to clear all overriden flags",
                                 "5,MAINTENANCE flag,internal flag, maintenance of the flaps running"};
    std::string text;
    for (const char* pszFlag : flags)
        text += std::to_string(n++) + ",5," + pszFlag + ",0,0,3,0,0;";
    return text;
}

// Fixture with one manager over the test database; its helpers set up modules and rows in the
// layout the tests expect.
class BACnetList : public NTest::CZntrDb
{
  protected:
    std::string Objects()
    {
        // Every column, ordered by record id, so any change in numbering, naming or settings shows
        // up in the comparison.
        return Rows("SELECT * FROM BACnet_Objekte ORDER BY bac_Id");
    }
    // The BACnet columns of the rows: record id, event-enable, instance, description.
    std::string IoColumns()
    {
        return Rows("SELECT MelderEAID,BACeventEnable,BACobjectID,BACobjectDesc FROM MelderEA ORDER BY MelderEAID");
    }
    // A Tirl module at bus position 2 (rows 10 to 13).
    void AddTirl()
    {
        // AddModule takes id, serial number, type and bus position; AddRow takes record id, module
        // serial number, kind (E input, A output, M marker), identifier and number.
        AddModule(1, "0000011", "Tirl", 2);
        AddRow(10, "0000011", "E", "T-E1", 1);
        AddRow(11, "0000011", "E", "T-E2", 2);
        AddRow(12, "0000011", "E", "T-E3", 3);
        AddRow(13, "0000011", "A", "T-A2", 2);
    }
    // nRows inputs 1, 2, ... on one module at bus position 1 (record ids from 1001).
    void AddInputs(int nRows)
    {
        AddModule(9, "0000099", "Pelzan", 1);
        // The recursive CTE counts i from 1 to the bound nRows and inserts one input per step;
        // AddInputs(4096) gives record ids 1001 to 5096 named P1 to P4096.
        Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
             "INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,Nr) SELECT 1000 + i, '0000099', 'E', "
             "printf('P%d', i), i FROM n",
             {COleVariant(LONG(nRows))});
    }

    // A Tirl (inputs 1 to 3, output 2) with rows named "<name>-E1" and so on, record ids from
    // nFirstRow.
    void AddTirlAt(long nId, const char* pszSnr, const char* pszName, int nBus, long nFirstRow)
    {
        AddModule(nId, pszSnr, "Tirl", nBus);
        const std::string strName = pszName;
        for (int n = 1; n <= 3; ++n)
            AddRow(nFirstRow + n - 1, pszSnr, "E", (strName + "-E" + std::to_string(n)).c_str(), n);
        AddRow(nFirstRow + 3, pszSnr, "A", (strName + "-A2").c_str(), 2);
    }
    // KA at bus 1 (rows 110 to 113), KB at bus 2 (rows 120 to 123), the list rebuilt 1:1.
    void AddPair()
    {
        AddTirlAt(21, "0000021", "KA", 1, 110);
        AddTirlAt(22, "0000022", "KB", 2, 120);
        // An ASSERT in a void helper only leaves the helper, so callers wrap AddPair in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(m_mngr.OnReassignObjects());
    }
    void SetBus(const char* pszSnr, int nBus)
    {
        Exec("UPDATE MelderS SET MelderBus = ? WHERE MelderSNr = ?", {COleVariant(LONG(nBus)), pszSnr});
    }
    // The BI and BO objects: type, instance, name, bus position, number.
    std::string IoObjects()
    {
        // Ordered by type and instance, so the result shows which row each instance went to and at
        // which bus position.
        return Rows("SELECT bac_Type,bac_Inst,bac_Name,bac_BusNr,bac_IONr FROM BACnet_Objekte WHERE bac_Type IN (3,4) "
                    "ORDER BY bac_Type,bac_Inst");
    }
    // The instances the rows carry: identifier, instance.
    std::string Instances()
    {
        // Markers are left out; ordering by identifier keeps the result stable when record ids or
        // bus positions change.
        return Rows("SELECT Bez,BACobjectID FROM MelderEA WHERE Typ <> 'M' ORDER BY Bez");
    }

    CBACnetMngr m_mngr;
};

TEST_F(BACnetList, RebuildNumbersTheModulesInBusOrder)
{
    AddTirl();
    // The DISPQ module sits at bus 1 and the Tirl at bus 2, so the DISPQ objects get the lower
    // instances although the Tirl was added first.
    AddModule(2, "0000012", "DISPQ", 1);
    AddRow(20, "0000012", "E", "D-E1", 1);
    AddRow(21, "0000012", "E", "D-E2", 2);
    AddRow(22, "0000012", "E", "D-E3", 3);
    AddRow(23, "0000012", "A", "D-A1", 1);
    // At bus position 0 the Kabo module gets no object; row 30 keeps its old description,
    // event-enable 5 and instance 9.
    AddModule(3, "0000013", "Kabo", 0);
    AddRow(30, "0000013", "E", "K-E1", 1);
    // The markers are added out of record-id order with numbers 9 and 7; the list below gives
    // instance 6 to Merker A (id 40) and 7 to Merker B (id 41), so they follow record ids, not
    // numbers.
    AddRow(41, "", "M", "Merker B", 7);
    AddRow(40, "", "M", "Merker A", 9);
    // Row 10's four-letter description is replaced by the default while row 11's 'abcde' is kept,
    // and row 10's event-enable 2 becomes 7 like every rebuilt row.
    Exec("UPDATE MelderEA SET BACobjectDesc = 'abcd', BACeventEnable = 2 WHERE MelderEAID = 10");
    Exec("UPDATE MelderEA SET BACobjectDesc = 'abcde' WHERE MelderEAID = 11");
    Exec("UPDATE MelderEA SET BACobjectDesc = 'alt', BACeventEnable = 5, BACobjectID = 9 WHERE MelderEAID = 30");

    ASSERT_TRUE(m_mngr.OnReassignObjects());

    // Record ids continue after the eleven fixed rows: the BIs get 12 to 16, the BOs 17 and 18,
    // the flags 19 to 23, the markers 24 and 25. Input 3 of the DISPQ gets no object and its row
    // reads 0,0 below.
    EXPECT_EQ(Objects(), c_strFixed +
                             "12,3,1,D-E1,digital input QMB/DISPQ 0000012-E1,1,1,1,1,1;"
                             "13,3,2,D-E2,digital input QMB/DISPQ 0000012-E2,1,2,1,1,1;"
                             "14,3,3,T-E1,digital input QMB/Tirl 0000011-E1,2,1,1,1,1;"
                             "15,3,4,T-E2,abcde,2,2,1,1,1;"
                             "16,3,5,T-E3,current detector QMB/Tirl 0000011-E3,2,3,1,1,1;"
                             "17,4,1,D-A1,digital output QMB/DISPQ 0000012-A1,1,1,2,1,1;"
                             "18,4,2,T-A2,digital output QMB/Tirl 0000011-A2,2,2,2,1,1;" +
                             SystemFlags(19) +
                             "24,5,6,Merker A,general purpose flag 1,1,0,3,0,0;"
                             "25,5,7,Merker B,general purpose flag 2,2,0,3,0,0;");
    EXPECT_EQ(IoColumns(), "10,7,3,digital input QMB/Tirl 0000011-E1;"
                           "11,7,4,abcde;"
                           "12,7,5,current detector QMB/Tirl 0000011-E3;"
                           "13,7,2,digital output QMB/Tirl 0000011-A2;"
                           "20,7,1,digital input QMB/DISPQ 0000012-E1;"
                           "21,7,2,digital input QMB/DISPQ 0000012-E2;"
                           "22,0,0,;"
                           "23,7,1,digital output QMB/DISPQ 0000012-A1;"
                           "30,5,9,alt;"
                           "40,0,0,;41,0,0,;");

    // Packed for the central unit: the BIs, then the BOs, 5 bytes each.
    ASSERT_TRUE(m_mngr.OnUplObjectList());
    // Seven objects (five BIs, two BOs) at five bytes each give 35 pending bytes.
    ASSERT_EQ(m_zntr.GetPendBacnet(), 35u);
    EXPECT_EQ(Buffer(10), "E0 01 23 04 01 E0 02 23 08 01");
    // The BOs start at offset 25, after the five BIs of five bytes each.
    EXPECT_EQ(Hex(&m_zntr.GetTransferBuf()[25], 10), "E0 01 44 04 01 E0 02 44 08 02");
}

TEST_F(BACnetList, WithoutModulesOnTheBusOnlyTheFixedObjectsAndTheFlags)
{
    AddModule(3, "0000013", "Kabo", 0);
    AddRow(30, "0000013", "E", "K-E1", 1);
    AddRow(40, "", "M", "Merker A", 1);
    // The stale BI and BO rows are dropped by the rebuild, so the flags start right after the
    // fixed rows at 12 and the marker follows at 17.
    Exec("INSERT INTO BACnet_Objekte (bac_Id,bac_Type,bac_Inst,bac_Name) VALUES (12,3,1,'alt'),(40,4,9,'alt')");
    ASSERT_TRUE(m_mngr.OnReassignObjects());
    EXPECT_EQ(Objects(), c_strFixed + SystemFlags(12) + "17,5,6,Merker A,general purpose flag 1,1,0,3,0,0;");
}

TEST_F(BACnetList, AppendKeepsTheInstancesAndNumbersNewRowsAfterThem)
{
    AddTirl();
    ASSERT_TRUE(m_mngr.OnReassignObjects());
    // Changes made after the rebuild: row 11 gets its own settings and row 12 the instance 40,
    // which the append must keep.
    Exec("UPDATE MelderEA SET BACeventEnable = 3, BACobjectDesc = 'eigene' WHERE MelderEAID = 11");
    Exec("UPDATE MelderEA SET BACobjectID = 40 WHERE MelderEAID = 12");
    // The new Kabo rows are added with record ids 53, 51, 52, 50 against inputs 1 to 4.
    AddModule(4, "0000014", "Kabo", 5);
    AddRow(53, "0000014", "E", "K-E1", 1);
    AddRow(51, "0000014", "E", "K-E2", 2);
    AddRow(52, "0000014", "E", "K-E3", 3);
    AddRow(50, "0000014", "E", "K-E4", 4);
    AddRow(60, "", "M", "Merker A", 1);

    ASSERT_TRUE(m_mngr.OnAddNewObjects());

    // The append numbers new rows after the highest kept instance 40, in record-id order (50, 51,
    // 52, 53 give 41 to 44), and renumbers the record ids so the BO moves to 19 behind all BIs.
    EXPECT_EQ(Rows("SELECT bac_Id,bac_Type,bac_Inst,bac_Name,bac_Description,bac_BusNr,bac_IONr FROM BACnet_Objekte "
                   "WHERE bac_Id > 11 AND bac_Type <> 5 ORDER BY bac_Id"),
              "12,3,1,T-E1,digital input QMB/Tirl 0000011-E1,2,1;"
              "13,3,2,T-E2,eigene,2,2;"
              "14,3,40,T-E3,current detector QMB/Tirl 0000011-E3,2,3;"
              "15,3,41,K-E4,digital input QMB/Kabo 0000014-E4,5,4;"
              "16,3,42,K-E2,digital input QMB/Kabo 0000014-E2,5,2;"
              "17,3,43,K-E3,digital input QMB/Kabo 0000014-E3,5,3;"
              "18,3,44,K-E1,digital input QMB/Kabo 0000014-E1,5,1;"
              "19,4,1,T-A2,digital output QMB/Tirl 0000011-A2,2,2;");
    EXPECT_EQ(Rows("SELECT bac_Id,bac_Inst,bac_Name FROM BACnet_Objekte WHERE bac_Type = 5 ORDER BY bac_Id"),
              "20,1,SYSTEM_ERROR;21,2,RINGBUS_ERROR;22,3,EXTERNAL flag;23,4,CLEAR_ALL_EXTERNAL_Flags;"
              "24,5,MAINTENANCE flag;25,6,Merker A;");
    EXPECT_EQ(Rows("SELECT MelderEAID,BACeventEnable,BACobjectID FROM MelderEA WHERE MelderEAID IN (11,50,53) "
                   "ORDER BY MelderEAID"),
              "11,3,2;50,7,41;53,7,44;")
        << "a kept row keeps its event-enable bits; new rows get all";
    EXPECT_EQ(Rows("SELECT BACobjectDesc FROM MelderEA WHERE MelderEAID = 11"), "eigene;");
}

TEST_F(BACnetList, AppendToAListWithoutInputsAndOutputsRebuildsIt)
{
    AddTirl();
    AddRow(60, "", "M", "Merker A", 1);
    ASSERT_TRUE(m_mngr.OnReassignObjects());
    const std::string strRebuilt = Objects();
    const std::string strRows = IoColumns();
    // With every row's instance cleared and the table reset by InitObjectTable, the append has
    // nothing to keep and must produce exactly what the rebuild did.
    Exec("UPDATE MelderEA SET BACobjectID = 0, BACeventEnable = 0");
    m_mngr.InitObjectTable();
    ASSERT_TRUE(m_mngr.OnAddNewObjects());
    EXPECT_EQ(Objects(), strRebuilt);
    EXPECT_EQ(IoColumns(), strRows);
}

TEST_F(BACnetList, RebuildRefusesAnInstanceAbove4095AndKeepsTheOldList)
{
    // The 4096 inputs are first taken off the bus so the rebuild succeeds with the Tirl alone;
    // putting them back at bus 1 then makes P1 to P4096 need instances 1 to 4096.
    AddInputs(4096);
    Exec("UPDATE MelderS SET MelderBus = 0");
    AddTirl();
    ASSERT_TRUE(m_mngr.OnReassignObjects());
    Exec("UPDATE MelderS SET MelderBus = 1 WHERE MelderSNr = '0000099'");
    const std::string strList = Objects();
    const std::string strRows = IoColumns();
    NTest::CMsgBoxAnswerer boxes({IDOK});

    // The refused rebuild shows one box naming the first row that would need too high an instance
    // and the allowed range, and touches neither table.
    EXPECT_FALSE(m_mngr.OnReassignObjects());

    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_NE(boxes.Last().text.Str().find("'P4096' wäre die BACnet-Instanz 4096 nötig"), std::string::npos)
        << boxes.Last().text.Str();
    EXPECT_NE(boxes.Last().text.Str().find("1 bis 4095"), std::string::npos);
    EXPECT_EQ(Objects(), strList);
    EXPECT_EQ(IoColumns(), strRows);
}

TEST_F(BACnetList, AppendRefusesInstancesTheTableCannotCarry)
{
    AddInputs(3);
    ASSERT_TRUE(m_mngr.OnReassignObjects());
    const std::string strList = Objects();
    // Each case sets the kept instance of input 1, optionally adds input 4 (record 1004), and
    // expects the append to be refused with the named row and instance in the box.
    const struct
    {
        long nKept; // the instance of input 1
        long nNewRow;
        const char* pszText;
    } cases[] = {
        {4095, 1004, "'P4' wäre die BACnet-Instanz 4096 nötig"},
        {5000, 0, "'P1' wäre die BACnet-Instanz 5000 nötig"},
        {-3, 0, "'P1' wäre die BACnet-Instanz -3 nötig"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nKept);
        // The instance of row 1001 is overwritten by each case, so the cases do not depend on one
        // another's leftovers.
        Exec("UPDATE MelderEA SET BACobjectID = ? WHERE MelderEAID = 1001", {COleVariant(LONG(c.nKept))});
        if (c.nNewRow)
            AddRow(c.nNewRow, "0000099", "E", "P4", 4);
        const std::string strRows = IoColumns();
        NTest::CMsgBoxAnswerer boxes({IDOK});
        EXPECT_FALSE(m_mngr.OnAddNewObjects());
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_NE(boxes.Last().text.Str().find(c.pszText), std::string::npos) << boxes.Last().text.Str();
        // The list snapshot from before the loop still holds because each refused append leaves
        // the table unchanged.
        EXPECT_EQ(Objects(), strList);
        EXPECT_EQ(IoColumns(), strRows);
        if (c.nNewRow)
            Exec("DELETE FROM MelderEA WHERE MelderEAID = ?", {COleVariant(LONG(c.nNewRow))});
    }
}

TEST_F(BACnetList, ADatabaseErrorLeavesTheOldListWhole)
{
    AddTirl();
    ASSERT_TRUE(m_mngr.OnReassignObjects());
    const std::string strList = Objects();
    // Its default description would not fit the column.
    AddModule(5, "0000015", std::string(75, 'X').c_str(), 3);
    AddRow(70, "0000015", "E", "X-E1", 1);
    // Clearing all instances forces the rebuild to write every row again, so the failure happens
    // after work has begun.
    Exec("UPDATE MelderEA SET BACobjectID = 0");
    const std::string strRows = IoColumns();

    // The exception leaves the manager, and both tables still match the snapshots, so the
    // rebuild's writes are undone as a whole.
    EXPECT_THROW(m_mngr.OnReassignObjects(), CDaoException);

    EXPECT_EQ(Objects(), strList);
    EXPECT_EQ(IoColumns(), strRows);
}

TEST_F(BACnetList, RefreshFollowsNamesMarkersAndSettings)
{
    AddTirl();
    for (int n = 1; n <= 5; ++n)
        AddRow(100 + n, "", "M", ("Merker " + std::to_string(n)).c_str(), n);
    ASSERT_TRUE(m_mngr.OnReassignObjects());
    Exec("UPDATE MelderEA SET Bez = 'Tür Nord' WHERE MelderEAID = 10");
    Exec("UPDATE MelderEA SET Bez = 'Merker Zwei' WHERE MelderEAID = 102");
    AddRow(106, "", "M", "Merker 6", 6);
    AddRow(107, "", "M", "Merker 7", 7);
    AddRow(108, "", "M", "ohne Nummer", 0);
    // The device name and description come from the fixture's properties and are written into the
    // device object (record id 1) by the refresh.
    m_prop.m_bac.m_strDeviceName = "QMT/S-D4711";
    m_prop.m_bac.m_strDeviceDescr = "Halle 3";
    const std::string strIo =
        Rows("SELECT bac_Type,bac_Inst,bac_Description FROM BACnet_Objekte WHERE bac_Type IN (3,4)");

    // Refresh renames objects after their rows' identifiers but keeps instances and descriptions,
    // and rebuilds the BVs from the current markers.
    m_mngr.OnRefreshObjects();

    EXPECT_EQ(Rows("SELECT bac_Name,bac_Description FROM BACnet_Objekte WHERE bac_Id = 1"), "QMT/S-D4711,Halle 3;");
    EXPECT_EQ(Rows("SELECT bac_Inst,bac_Name FROM BACnet_Objekte WHERE bac_Type = 3 ORDER BY bac_Id"),
              "1,Tür Nord;2,T-E2;3,T-E3;");
    EXPECT_EQ(Rows("SELECT bac_Type,bac_Inst,bac_Description FROM BACnet_Objekte WHERE bac_Type IN (3,4)"), strIo)
        << "instances and descriptions stay";
    // The three BIs and one BO take record ids 12 to 15, so the flags start at 16; markers follow
    // by record id, including the one with number 0, and their flag numbers 1 to 8 also fill the
    // bus column.
    EXPECT_EQ(Rows("SELECT bac_Id,bac_Inst,bac_Name,bac_Description,bac_BusNr,bac_IOtype FROM BACnet_Objekte "
                   "WHERE bac_Type = 5 ORDER BY bac_Id"),
              "16,1,SYSTEM_ERROR,error flag, system not in operation !,0,3;"
              "17,2,RINGBUS_ERROR,error flag, error on the ringbus !,0,3;"
              "18,3,EXTERNAL flag,external access enabled for digital outputs,0,3;"
              "19,4,CLEAR_ALL_EXTERNAL_Flags,used to clear all overriden flags,0,3;"
              "20,5,MAINTENANCE flag,internal flag, maintenance of the flaps running,0,3;"
              "21,6,Merker 1,general purpose flag 1,1,3;"
              "22,7,Merker Zwei,general purpose flag 2,2,3;"
              "23,8,Merker 3,general purpose flag 3,3,3;"
              "24,9,Merker 4,general purpose flag 4,4,3;"
              "25,10,Merker 5,general purpose flag 5,5,3;"
              "26,11,Merker 6,general purpose flag 6,6,3;"
              "27,12,Merker 7,general purpose flag 7,7,3;"
              "28,13,ohne Nummer,general purpose flag 8,8,3;")
        << "one BV per marker by record id, as the rebuild and the EDE file have them";
}

TEST_F(BACnetList, RefreshLeavesAnEmptyListEmpty)
{
    AddRow(101, "", "M", "Merker 1", 1);
    // With no list built yet, a refresh adds nothing, not even the marker's BV.
    m_mngr.OnRefreshObjects();
    EXPECT_EQ(Objects(), "");
}

TEST_F(BACnetList, BusPositionsFollowTheModulesOfTheIdentifiers)
{
    AddTirl();
    ASSERT_TRUE(m_mngr.OnReassignObjects());
    Exec("UPDATE MelderS SET MelderBus = 8");
    // Only the BI and BO objects take the modules' new bus position 8; the BVs keep theirs.
    m_mngr.OnRefreshBusPos();
    EXPECT_EQ(Rows("SELECT DISTINCT bac_BusNr FROM BACnet_Objekte WHERE bac_Type IN (3,4)"), "8;");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM BACnet_Objekte WHERE bac_Type = 5 AND bac_BusNr = 8"), "0;");
}

// Bus positions swapped, then a module moved to a free position: each object stays on the row
// that carries its instance, and the table then publishes the instance for that row's point.
TEST_F(BACnetList, RefreshKeepsEachInstanceOnTheRowThatCarriesIt)
{
    ASSERT_NO_FATAL_FAILURE(AddPair());
    const std::string strInstances = Instances();
    SetBus("0000021", 2);
    SetBus("0000022", 1);
    Exec("UPDATE MelderEA SET Bez = 'Tür West' WHERE MelderEAID = 110");

    m_mngr.OnRefreshObjects();

    // KA, now at bus 2, keeps instances 1 to 3 and its new name, and KB at bus 1 keeps 4 to 6, so
    // instances stay with rows and the bus column follows the modules.
    EXPECT_EQ(IoObjects(), "3,1,Tür West,2,1;3,2,KA-E2,2,2;3,3,KA-E3,2,3;3,4,KB-E1,1,1;3,5,KB-E2,1,2;3,6,KB-E3,1,3;"
                           "4,1,KA-A2,2,2;4,2,KB-A2,1,2;");
    EXPECT_EQ(Rows("SELECT Bez,BACobjectID FROM MelderEA WHERE MelderEAID = 110"), "Tür West,1;");
    EXPECT_TRUE(NBACnetDb::ListMisfits().empty());
    ASSERT_TRUE(m_mngr.OnUplObjectList());
    // The first two BIs are at bus 2 after the swap.
    EXPECT_EQ(Buffer(10), "E0 01 23 04 02 E0 02 23 08 02") << "BI 1 and 2 at bus 2";
    // BI 4 sits at offset 15, after three BIs of five bytes.
    EXPECT_EQ(Hex(&m_zntr.GetTransferBuf()[15], 5), "E0 04 23 04 01") << "BI 4 at bus 1";
    // Six BIs at five bytes each put the BOs at offset 30.
    EXPECT_EQ(Hex(&m_zntr.GetTransferBuf()[30], 10), "E0 01 44 08 02 E0 02 44 08 01");

    // Moving KB to the free position 5 must move only its bus column.
    SetBus("0000022", 5);
    m_mngr.OnRefreshObjects();
    EXPECT_EQ(Rows("SELECT DISTINCT bac_BusNr FROM BACnet_Objekte WHERE bac_Name LIKE 'KB%'"), "5;");
    EXPECT_TRUE(NBACnetDb::ListMisfits().empty());
    // The old identifier is restored because Instances is ordered by identifier and compares with
    // the snapshot taken before the rename.
    Exec("UPDATE MelderEA SET Bez = 'KA-E1' WHERE MelderEAID = 110");
    EXPECT_EQ(Instances(), strInstances) << "no row changed its instance";
}

// A list that no longer fits its rows is not sent: the box names each misfit and asks for a
// rebuild; after the append the list fits again and goes.
TEST_F(BACnetList, UploadRefusesAListThatNoLongerFitsItsRows)
{
    // Each case applies a change to a freshly built pair and lists the misfit lines it must
    // produce; the first one must also appear in the upload box.
    const struct
    {
        const char* pszWhat;
        std::function<void()> change;
        std::vector<std::string> misfits;
    } cases[] = {
        {"swapped, not refreshed",
         [this] {
             SetBus("0000021", 2);
             SetBus("0000022", 1);
         },
         {"BI_1 \"KA-E1\" steht für Bus 1, Nr. 01; die Instanz trägt Eingang 01 \"KA-E1\" von Melder D0000021 auf "
          "Bus 2.",
          "BO_2 \"KB-A2\" steht für Bus 2, Nr. 02; die Instanz trägt Ausgang 02 \"KB-A2\" von Melder D0000022 auf "
          "Bus 1."}},
        {"deleted, another in its place",
         [this] {
             Exec("DELETE FROM MelderEA WHERE MelderSnr = '0000022'");
             Exec("DELETE FROM MelderS WHERE MelderSNr = '0000022'");
             AddTirlAt(23, "0000023", "KC", 2, 130);
         },
         {"BI_4 \"KB-E1\": kein Eingang eines Melders auf dem Bus trägt diese Instanz.",
          "BO_2 \"KB-A2\": kein Ausgang eines Melders auf dem Bus trägt diese Instanz.",
          "Eingang 01 \"KC-E1\" von Melder D0000023 auf Bus 2 hat noch keine BACnet-Instanz.",
          "Ausgang 02 \"KC-A2\" von Melder D0000023 auf Bus 2 hat noch keine BACnet-Instanz."}},
        {"another type",
         [this] {
             Exec("UPDATE MelderS SET MelderTyp = 'Kabo' WHERE MelderSNr = '0000022'");
             Exec("DELETE FROM MelderEA WHERE MelderEAID = 123");
             AddRow(124, "0000022", "E", "KB-E4", 4);
         },
         {"BO_2 \"KB-A2\": kein Ausgang eines Melders auf dem Bus trägt diese Instanz.",
          "Eingang 04 \"KB-E4\" von Melder D0000022 auf Bus 2 hat noch keine BACnet-Instanz."}},
        {"off the bus while another took its instances, back",
         [this] {
             SetBus("0000022", 0);
             AddTirlAt(23, "0000023", "KC", 3, 130);
             // An ASSERT inside the lambda only leaves it, which is why the call below is wrapped
             // in ASSERT_NO_FATAL_FAILURE.
             ASSERT_TRUE(m_mngr.OnReassignObjects());
             SetBus("0000022", 2);
         },
         {"BI_4 tragen mehrere Ein-/Ausgänge: Eingang 01 \"KB-E1\" von Melder D0000022 auf Bus 2, Eingang 01 "
          "\"KC-E1\" von Melder D0000023 auf Bus 3.",
          "BO_2 tragen mehrere Ein-/Ausgänge: Ausgang 02 \"KB-A2\" von Melder D0000022 auf Bus 2, Ausgang 02 "
          "\"KC-A2\" von Melder D0000023 auf Bus 3."}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        // All three tables are emptied so each case starts from the same pair.
        for (const char* pszTable : {"MelderS", "MelderEA", "BACnet_Objekte"})
            Exec((std::string("DELETE FROM ") + pszTable).c_str());
        ASSERT_NO_FATAL_FAILURE(AddPair());
        ASSERT_NO_FATAL_FAILURE(c.change());
        const std::vector<CString> misfits = NBACnetDb::ListMisfits();
        std::string strAll;
        for (const CString& m : misfits)
            strAll += m.Str() + "\n";
        for (const std::string& m : c.misfits)
            EXPECT_NE(strAll.find(m + "\n"), std::string::npos) << m << "\n" << strAll;
        m_zntr.SetPendBacnet(0);
        // Filling the buffer with 0xEE and zeroing the pending count shows afterwards that the
        // refused upload wrote nothing and queued nothing.
        FillBuffer(0xEE);
        {
            NTest::CMsgBoxAnswerer boxes({IDOK});
            EXPECT_FALSE(m_mngr.OnUplObjectList());
            ASSERT_EQ(boxes.Count(), 1);
            const std::string text = boxes.Last().text.Str();
            EXPECT_NE(text.find(c.misfits.front()), std::string::npos) << text;
            EXPECT_NE(text.find("nicht an die Zentrale gesendet"), std::string::npos) << text;
            EXPECT_NE(text.find("Instanzen 1:1 zuordnen"), std::string::npos) << text;
        }
        EXPECT_EQ(m_zntr.GetPendBacnet(), 0u);
        EXPECT_EQ(Buffer(1), "EE");
        EXPECT_NE(UserLog().find("Tabelle der BACnet Objekte nicht gesendet"), std::string::npos);

        NTest::CMsgBoxAnswerer given;
        // The append may show a box about instances it gave anew, so every box is answered;
        // afterwards the list must fit and upload.
        given.AnswerAlways(IDOK);
        ASSERT_TRUE(m_mngr.OnAddNewObjects());
        EXPECT_TRUE(NBACnetDb::ListMisfits().empty());
        EXPECT_TRUE(m_mngr.OnUplObjectList());
    }
}

// KB off the bus, KC took its instances in a rebuild, KB back and appended as commissioning
// does: KC keeps them, KB gets the next ones and the user is told which.
TEST_F(BACnetList, AppendGivesAnInstanceOnceAndTellsWhichRowsGotNewOnes)
{
    ASSERT_NO_FATAL_FAILURE(AddPair());
    SetBus("0000022", 0);
    AddTirlAt(23, "0000023", "KC", 3, 130);
    // KB is off the bus during this rebuild, so KC takes BI 4 to 6 and BO 2 while KB's rows still
    // carry them.
    ASSERT_TRUE(m_mngr.OnReassignObjects());
    // Row 121 (KB-E2) gets its own event-enable and description, which must survive the new
    // instance it receives.
    Exec("UPDATE MelderEA SET BACeventEnable = 3, BACobjectDesc = 'eigene' WHERE MelderEAID = 121");
    SetBus("0000022", 2);
    CString strGiven;
    NTest::CMsgBoxAnswerer boxes({IDOK});

    // The append keeps KC's instances, gives KB the next free ones (BI 7 to 9, BO 3) and writes
    // one line per changed row into strGiven.
    ASSERT_TRUE(m_mngr.OnAddNewObjects(&strGiven));

    EXPECT_EQ(IoObjects(), "3,1,KA-E1,1,1;3,2,KA-E2,1,2;3,3,KA-E3,1,3;3,4,KC-E1,3,1;3,5,KC-E2,3,2;3,6,KC-E3,3,3;"
                           "3,7,KB-E1,2,1;3,8,KB-E2,2,2;3,9,KB-E3,2,3;"
                           "4,1,KA-A2,1,2;4,2,KC-A2,3,2;4,3,KB-A2,2,2;");
    EXPECT_EQ(Rows("SELECT MelderEAID,BACeventEnable,BACobjectDesc FROM MelderEA WHERE MelderEAID = 121"),
              "121,3,eigene;")
        << "the row keeps its own settings";
    // strGiven separates lines with CR LF, while the box below shows the same lines ended by a
    // plain newline.
    const std::string strLines = "Eingang 01 \"KB-E1\" von Melder D0000022 auf Bus 2: BI_7 statt BI_4\r\n"
                                 "Eingang 02 \"KB-E2\" von Melder D0000022 auf Bus 2: BI_8 statt BI_5\r\n"
                                 "Eingang 03 \"KB-E3\" von Melder D0000022 auf Bus 2: BI_9 statt BI_6\r\n"
                                 "Ausgang 02 \"KB-A2\" von Melder D0000022 auf Bus 2: BO_3 statt BO_2\r\n";
    EXPECT_EQ(strGiven.Str(), strLines);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_NE(boxes.Last().text.Str().find("Eingang 01 \"KB-E1\" von Melder D0000022 auf Bus 2: BI_7 statt BI_4\n"),
              std::string::npos)
        << boxes.Last().text.Str();
    EXPECT_NE(UserLog().find("BACnet-Instanz neu vergeben: Ausgang 02 \"KB-A2\" von Melder D0000022 auf Bus 2: BO_3 "
                             "statt BO_2"),
              std::string::npos);
    EXPECT_TRUE(NBACnetDb::ListMisfits().empty());

    // Appended once more nothing changes and nobody is asked.
    const std::string strList = IoObjects();
    // The second append finds nothing to change, shows no box and empties strGiven.
    ASSERT_TRUE(m_mngr.OnAddNewObjects(&strGiven));
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(strGiven.IsEmpty());
    EXPECT_EQ(IoObjects(), strList);
}

// Appends only: a module off the bus keeps its instances reserved; one added meanwhile gets the
// numbers after them, and the module comes back to its own.
TEST_F(BACnetList, AppendLeavesTheInstancesOfAModuleOffTheBusFree)
{
    AddTirlAt(21, "0000021", "KA", 1, 110);
    AddTirlAt(22, "0000022", "KB", 2, 120);
    // Built only by appends: KA gets BI 1 to 3 and BO 1, KB BI 4 to 6 and BO 2.
    ASSERT_TRUE(m_mngr.OnAddNewObjects());
    SetBus("0000022", 0);
    AddTirlAt(23, "0000023", "KC", 3, 130);
    // With KB off the bus, its instances stay reserved, so KC gets BI 7 to 9 and BO 3 instead of
    // reusing them.
    ASSERT_TRUE(m_mngr.OnAddNewObjects());
    EXPECT_EQ(IoObjects(), "3,1,KA-E1,1,1;3,2,KA-E2,1,2;3,3,KA-E3,1,3;3,7,KC-E1,3,1;3,8,KC-E2,3,2;3,9,KC-E3,3,3;"
                           "4,1,KA-A2,1,2;4,3,KC-A2,3,2;");
    SetBus("0000022", 2);
    // KB comes back to its own instances, so nothing is given anew and no box is shown.
    ASSERT_TRUE(m_mngr.OnAddNewObjects()); // no box
    EXPECT_EQ(Instances(), "KA-A2,1;KA-E1,1;KA-E2,2;KA-E3,3;KB-A2,2;KB-E1,4;KB-E2,5;KB-E3,6;"
                           "KC-A2,3;KC-E1,7;KC-E2,8;KC-E3,9;");
    EXPECT_TRUE(NBACnetDb::ListMisfits().empty());
}

// A module that becomes a display module keeps no object for its channels, in the list as in
// the EDE file; its inputs 1 and 2 and its output keep theirs.
TEST_F(BACnetList, ADisplayModulesChannelsHaveNoObjectAfterAnAppend)
{
    ASSERT_NO_FATAL_FAILURE(AddPair());
    // Turning KB into a DISPQ makes its input 3 a channel without an object; the append drops BI 6
    // and keeps KB's E1, E2 and A2 with their instances.
    Exec("UPDATE MelderS SET MelderTyp = 'DISPQ' WHERE MelderSNr = '0000022'");
    ASSERT_TRUE(m_mngr.OnAddNewObjects());
    EXPECT_EQ(IoObjects(), "3,1,KA-E1,1,1;3,2,KA-E2,1,2;3,3,KA-E3,1,3;3,4,KB-E1,2,1;3,5,KB-E2,2,2;"
                           "4,1,KA-A2,1,2;4,2,KB-A2,2,2;");
    EXPECT_TRUE(NBACnetDb::ListMisfits().empty());
}

} // namespace
