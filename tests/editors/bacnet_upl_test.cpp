#include "editors/bacnet_mngr.h"
#include "editors/zntr_editors.h"
#include "tests/editors/zntr_db.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class BACnetTable : public NTest::CZntrDb
{
  protected:
    void AddObject(long nId, int nType, long nInst, int nBus, int nIoNr, const char* pszName)
    {
        Exec("INSERT INTO BACnet_Objekte (bac_Id,bac_Type,bac_Inst,bac_Name,bac_BusNr,bac_IONr) VALUES (?,?,?,?,?,?)",
             {COleVariant(LONG(nId)), COleVariant(LONG(nType)), COleVariant(LONG(nInst)), pszName,
              COleVariant(LONG(nBus)), COleVariant(LONG(nIoNr))});
    }
    // A row of the module at the bus position (made when there is none; bus 0: a module off
    // the bus) that carries the instance.
    void AddAlarmRow(long nId, const char* pszBez, bool bAlarm, long nEventEnable, int nBus = 0,
                     const char* pszTyp = "E", int nNr = 1, long nInst = 0)
    {
        const std::string strSnr = std::to_string(1000 + nBus);
        if (Rows("SELECT COUNT(*) FROM MelderS WHERE MelderSNr = ?", {strSnr.c_str()}) == "0;")
            AddModule(nBus + 1, strSnr.c_str(), "Pelzan", nBus);
        Exec("INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,Nr,BACalarmVal,BACeventEnable,BACobjectID) "
             "VALUES (?,?,?,?,?,?,?,?)",
             {COleVariant(LONG(nId)), strSnr.c_str(), pszTyp, pszBez, COleVariant(LONG(nNr)),
              COleVariant(LONG(bAlarm ? -1 : 0)), COleVariant(LONG(nEventEnable)), COleVariant(LONG(nInst))});
    }
    std::string LogTail() const
    {
        const std::string strLog = UserLog();
        return strLog.substr(strLog.size() > 120 ? strLog.size() - 120 : 0);
    }

    CBACnetMngr m_mngr;
};

TEST_F(BACnetTable, FiveBytesPerInputAndOutputObjectInListOrder)
{
    const struct
    {
        long nId;
        int nType;
        long nInst;
        int nBus;
        int nIoNr;
        const char* pszName;
        const char* pszRecord;
    } objects[] = {
        {14, 3, 300, 513, 3, "Eingang 300", "F1 2C 23 0E 01"},
        {12, 4, 5, 1, 2, "Ausgang 5", "00 05 44 08 01"},
        {13, 3, 4095, 1000, 24, "Eingang 4095", "AF FF 23 63 E8"},
        // Event-enable bits above the third are not carried.
        {15, 3, 1, 1, 1, "Eingang neun", "20 01 23 04 01"},
        // A name that no row has exactly finds the one row of its identifier: without regard
        // to case, umlauts too, and without the blanks around them.
        {17, 3, 2, 3, 1, "tür", "30 02 23 04 03"},
        {19, 3, 8, 4, 1, "Rauch\u00A0", "50 08 23 04 04"},
    };
    for (const auto& o : objects)
        AddObject(o.nId, o.nType, o.nInst, o.nBus, o.nIoNr, o.pszName);
    AddObject(1, CBACnetMngr::eDevice, 1, 0, 0, "Zentrale");
    AddObject(18, CBACnetMngr::eBinaryValue, 6, 1, 0, "Eingang 300");
    AddAlarmRow(1, "Eingang 300", true, 7, 513, "E", 3, 300);
    AddAlarmRow(2, "Ausgang 5", false, 0, 1, "A", 2, 5);
    AddAlarmRow(3, "Eingang 4095", false, 5, 1000, "E", 24, 4095);
    AddAlarmRow(4, "Eingang neun", false, 9, 1, "E", 1, 1);
    AddAlarmRow(5, "TÜR", true, 1, 3, "E", 1, 2);
    AddAlarmRow(7, " RAUCH", true, 2, 4, "E", 1, 8);
    FillBuffer(0xEE);

    ASSERT_TRUE(m_mngr.OnUplObjectList());

    EXPECT_EQ(m_zntr.GetPendBacnet(), 30u);
    EXPECT_EQ(Buffer(30), "00 05 44 08 01 AF FF 23 63 E8 F1 2C 23 0E 01 20 01 23 04 01 30 02 23 04 03 50 08 23 04 04");
    EXPECT_EQ(m_zntr.GetTransferBuf()[CZntrMngr::TABLE_MAX - 1], 0) << "the area is cleared";
    EXPECT_EQ(m_zntr.GetTransferBuf()[CZntrMngr::TABLE_MAX], 0xEE);
    EXPECT_NE(UserLog().find("Tabelle der BACnet Objekte an BACnet-Zentrale gesendet ( Grösse: 30 byte )..."),
              std::string::npos);
}

// Rows an older file left differing only in a blank, a no-break space or case: each object takes
// the alarm value and event bits of the row of its very name; an object whose name is both rows'
// identifier but neither's text refuses the list, naming the rows, and nothing is queued.
TEST_F(BACnetTable, TwinRowsGiveEachObjectItsOwnRowOrRefuseTheList)
{
    const struct
    {
        const char* pszTwin;
        const char* pszNeither;
    } cases[] = {
        {"Klappe 1 ", "KLAPPE 1"}, {" Klappe 1", "KLAPPE 1"}, {"Klappe 1\u00A0", "KLAPPE 1"}, {"KLAPPE 1", "klappe 1"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszTwin);
        Exec("DELETE FROM BACnet_Objekte");
        Exec("DELETE FROM MelderEA");
        AddAlarmRow(1, "Klappe 1", true, 1, 1, "E", 1, 1);
        AddAlarmRow(2, c.pszTwin, false, 2, 1, "E", 2, 2);
        AddObject(11, CBACnetMngr::eBinaryInput, 1, 1, 1, "Klappe 1");
        AddObject(12, CBACnetMngr::eBinaryInput, 2, 1, 2, c.pszTwin);
        m_zntr.SetPendBacnet(0);
        ASSERT_TRUE(m_mngr.OnUplObjectList());
        EXPECT_EQ(Buffer(10), "30 01 23 04 01 40 02 23 08 01");

        // The twin's object named as neither row is: on its row's instance, but which row's
        // alarm value it takes is not decided.
        Exec("UPDATE BACnet_Objekte SET bac_Name = ? WHERE bac_Id = 12", {CString(c.pszNeither)});
        m_zntr.SetPendBacnet(0);
        NTest::CMsgBoxAnswerer boxes({IDOK});
        EXPECT_FALSE(m_mngr.OnUplObjectList());
        ASSERT_EQ(boxes.Count(), 1);
        const std::string strBox = boxes.Last().text.Str();
        EXPECT_NE(strBox.find("\"Klappe 1\" (Eingang 01 von Melder D1001)"), std::string::npos) << strBox;
        EXPECT_NE(strBox.find("\"" + std::string(c.pszTwin) + "\" (Eingang 02 von Melder D1001"), std::string::npos)
            << strBox;
        EXPECT_NE(strBox.find("Die Objektliste wurde nicht gesendet."), std::string::npos) << strBox;
        EXPECT_EQ(m_zntr.GetPendBacnet(), 0u);
    }
}

TEST_F(BACnetTable, AListWithoutInputsAndOutputsGivesAnEmptyTable)
{
    AddObject(1, CBACnetMngr::eDevice, 1, 0, 0, "Zentrale");
    m_zntr.SetPendBacnet(9);
    ASSERT_TRUE(m_mngr.OnUplObjectList());
    EXPECT_EQ(m_zntr.GetPendBacnet(), 0u);
    EXPECT_NE(LogTail().find("( Grösse: 0 byte )..."), std::string::npos);
}

TEST_F(BACnetTable, AnInstanceAbove4095IsRefusedNotWrappedOntoAnother)
{
    AddObject(12, 3, 17, 1, 1, "Eingang 17");
    AddObject(13, 3, 4113, 1000, 24, "Eingang 4113");
    AddAlarmRow(1, "Eingang 17", false, 0, 1, "E", 1, 17);
    AddAlarmRow(2, "Eingang 4113", false, 0, 1000, "E", 24, 4113);
    FillBuffer(0xEE);
    NTest::CMsgBoxAnswerer boxes({IDOK});

    EXPECT_FALSE(m_mngr.OnUplObjectList());

    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_NE(boxes.Last().text.Str().find("'Eingang 4113' hat die Instanz 4113"), std::string::npos);
    EXPECT_NE(boxes.Last().text.Str().find("0 bis 4095"), std::string::npos);
    EXPECT_EQ(m_zntr.GetPendBacnet(), 0u);
    EXPECT_EQ(Buffer(1), "EE");
    EXPECT_NE(LogTail().find("nicht gesendet"), std::string::npos);

    // Nor does it go while another table waits in the buffer.
    Exec("DELETE FROM BACnet_Objekte WHERE bac_Id = 13");
    Exec("DELETE FROM MelderEA WHERE MelderEAID = 2");
    m_zntr.SetPendDisplay(1900);
    boxes.Answer({IDOK});
    EXPECT_FALSE(m_mngr.OnUplObjectList());
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_EQ(m_zntr.GetPendBacnet(), 0u);
}

TEST_F(BACnetTable, TheManagerLivesWithTheCentralUnitsManager)
{
    CZntrEditors editors;
    SetZntrEditors(&editors);
    {
        CZntrMngr zntr;
        ASSERT_NE(g_pBACnetMngr, nullptr);
        CBACnetMngr* pMngr = g_pBACnetMngr;
        editors.CreateBACnetMngr();
        EXPECT_EQ(g_pBACnetMngr, pMngr) << "one manager";
    }
    EXPECT_EQ(g_pBACnetMngr, nullptr);
    SetZntrEditors(nullptr);
}

} // namespace
