#include "editors/bacnet_mngr.h"
#include "tests/editors/zntr_db.h"

#include <gtest/gtest.h>

#include <string>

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

class BACnetList : public NTest::CZntrDb
{
  protected:
    std::string Objects()
    {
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
        Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
             "INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,Nr) SELECT 1000 + i, '0000099', 'E', "
             "printf('P%d', i), i FROM n",
             {COleVariant(LONG(nRows))});
    }

    CBACnetMngr m_mngr;
};

TEST_F(BACnetList, RebuildNumbersTheModulesInBusOrder)
{
    AddTirl();
    AddModule(2, "0000012", "DISPQ", 1);
    AddRow(20, "0000012", "E", "D-E1", 1);
    AddRow(21, "0000012", "E", "D-E2", 2);
    AddRow(22, "0000012", "E", "D-E3", 3);
    AddRow(23, "0000012", "A", "D-A1", 1);
    AddModule(3, "0000013", "Kabo", 0);
    AddRow(30, "0000013", "E", "K-E1", 1);
    AddRow(41, "", "M", "Merker B", 7);
    AddRow(40, "", "M", "Merker A", 9);
    Exec("UPDATE MelderEA SET BACobjectDesc = 'abcd', BACeventEnable = 2 WHERE MelderEAID = 10");
    Exec("UPDATE MelderEA SET BACobjectDesc = 'abcde' WHERE MelderEAID = 11");
    Exec("UPDATE MelderEA SET BACobjectDesc = 'alt', BACeventEnable = 5, BACobjectID = 9 WHERE MelderEAID = 30");

    ASSERT_TRUE(m_mngr.OnReassignObjects());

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
    ASSERT_EQ(m_zntr.GetPendBacnet(), 35u);
    EXPECT_EQ(Buffer(10), "E0 01 23 04 01 E0 02 23 08 01");
    EXPECT_EQ(Hex(&m_zntr.GetTransferBuf()[25], 10), "E0 01 44 04 01 E0 02 44 08 02");
}

TEST_F(BACnetList, WithoutModulesOnTheBusOnlyTheFixedObjectsAndTheFlags)
{
    AddModule(3, "0000013", "Kabo", 0);
    AddRow(30, "0000013", "E", "K-E1", 1);
    AddRow(40, "", "M", "Merker A", 1);
    Exec("INSERT INTO BACnet_Objekte (bac_Id,bac_Type,bac_Inst,bac_Name) VALUES (12,3,1,'alt'),(40,4,9,'alt')");
    ASSERT_TRUE(m_mngr.OnReassignObjects());
    EXPECT_EQ(Objects(), c_strFixed + SystemFlags(12) + "17,5,6,Merker A,general purpose flag 1,1,0,3,0,0;");
}

TEST_F(BACnetList, AppendKeepsTheInstancesAndNumbersNewRowsAfterThem)
{
    AddTirl();
    ASSERT_TRUE(m_mngr.OnReassignObjects());
    Exec("UPDATE MelderEA SET BACeventEnable = 3, BACobjectDesc = 'eigene' WHERE MelderEAID = 11");
    Exec("UPDATE MelderEA SET BACobjectID = 40 WHERE MelderEAID = 12");
    AddModule(4, "0000014", "Kabo", 5);
    AddRow(53, "0000014", "E", "K-E1", 1);
    AddRow(51, "0000014", "E", "K-E2", 2);
    AddRow(52, "0000014", "E", "K-E3", 3);
    AddRow(50, "0000014", "E", "K-E4", 4);
    AddRow(60, "", "M", "Merker A", 1);

    ASSERT_TRUE(m_mngr.OnAddNewObjects());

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
    Exec("UPDATE MelderEA SET BACobjectID = 0, BACeventEnable = 0");
    m_mngr.InitObjectTable();
    ASSERT_TRUE(m_mngr.OnAddNewObjects());
    EXPECT_EQ(Objects(), strRebuilt);
    EXPECT_EQ(IoColumns(), strRows);
}

TEST_F(BACnetList, RebuildRefusesAnInstanceAbove4095AndKeepsTheOldList)
{
    AddInputs(4096);
    Exec("UPDATE MelderS SET MelderBus = 0");
    AddTirl();
    ASSERT_TRUE(m_mngr.OnReassignObjects());
    Exec("UPDATE MelderS SET MelderBus = 1 WHERE MelderSNr = '0000099'");
    const std::string strList = Objects();
    const std::string strRows = IoColumns();
    NTest::CMsgBoxAnswerer boxes({IDOK});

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
        Exec("UPDATE MelderEA SET BACobjectID = ? WHERE MelderEAID = 1001", {COleVariant(LONG(c.nKept))});
        if (c.nNewRow)
            AddRow(c.nNewRow, "0000099", "E", "P4", 4);
        const std::string strRows = IoColumns();
        NTest::CMsgBoxAnswerer boxes({IDOK});
        EXPECT_FALSE(m_mngr.OnAddNewObjects());
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_NE(boxes.Last().text.Str().find(c.pszText), std::string::npos) << boxes.Last().text.Str();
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
    Exec("UPDATE MelderEA SET BACobjectID = 0");
    const std::string strRows = IoColumns();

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
    m_prop.m_bac.m_strDeviceName = "QMT/S-D4711";
    m_prop.m_bac.m_strDeviceDescr = "Halle 3";
    const std::string strIo =
        Rows("SELECT bac_Type,bac_Inst,bac_Description FROM BACnet_Objekte WHERE bac_Type IN (3,4)");

    m_mngr.OnRefreshObjects();

    EXPECT_EQ(Rows("SELECT bac_Name,bac_Description FROM BACnet_Objekte WHERE bac_Id = 1"), "QMT/S-D4711,Halle 3;");
    EXPECT_EQ(Rows("SELECT bac_Inst,bac_Name FROM BACnet_Objekte WHERE bac_Type = 3 ORDER BY bac_Id"),
              "1,Tür Nord;2,T-E2;3,T-E3;");
    EXPECT_EQ(Rows("SELECT bac_Type,bac_Inst,bac_Description FROM BACnet_Objekte WHERE bac_Type IN (3,4)"), strIo)
        << "instances and descriptions stay";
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
              "27,12,Merker 7,general purpose flag 7,7,3;");
}

TEST_F(BACnetList, RefreshLeavesAnEmptyListEmpty)
{
    AddRow(101, "", "M", "Merker 1", 1);
    m_mngr.OnRefreshObjects();
    EXPECT_EQ(Objects(), "");
}

TEST_F(BACnetList, BusPositionsFollowTheModulesOfTheIdentifiers)
{
    AddTirl();
    ASSERT_TRUE(m_mngr.OnReassignObjects());
    Exec("UPDATE MelderS SET MelderBus = 8");
    m_mngr.OnRefreshBusPos();
    EXPECT_EQ(Rows("SELECT DISTINCT bac_BusNr FROM BACnet_Objekte WHERE bac_Type IN (3,4)"), "8;");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM BACnet_Objekte WHERE bac_Type = 5 AND bac_BusNr = 8"), "0;");
}

} // namespace
