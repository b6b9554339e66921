/*
 * Tests how CPropMngr keeps the project settings in the single-row table Prop, and how the 3964R
 * address of a data word is derived. Each PropTable test gets a new database in a temporary
 * directory, registered as the global database manager, and a CPropMngr made on first use. ChkDb
 * creates the table, extends one with fewer columns and writes defaults into its row, accepts
 * extra columns and refuses a table whose column names differ. OnRead adds the row when there is
 * none and normalises what it reads, and OnWrite stores a card into the existing row. Helpers read
 * raw column values past the manager, so tests can compare what was stored with what was read
 * back.
 */
#include "framework/dbmanager.h"
#include "framework/excp.h"
#include "platform/db/dao.h"
#include "project/prop_columns.h"
#include "project/prop_mngr.h"
#include "tests/support/msgbox_answerer.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// The constructor takes days, hours, minutes and seconds, so only the seconds are set.
COleDateTimeSpan Seconds(int n)
{
    return COleDateTimeSpan(0, 0, 0, n);
}

// Every member set to a value that neither a cleared card nor a new row holds.
CPropCard OddSettings()
{
    CPropCard c;
    // Ten characters; the write test makes it eleven to get a write that fails.
    c.m_strSgnt = "2412261530";
    // The apostrophe checks that text is stored as it is; the round-trip test reads it back from
    // Proj_Name.
    c.m_strProjName = "Halle 'Nord'";
    // Letters outside ASCII have to survive the round trip too.
    c.m_strProjLocation = "Straße 5";
    c.m_strProjContact = "Hr. Meier";
    c.m_prot.m_nProtId = 3;
    c.m_prot.m_nSpsDB = 201;
    c.m_prot.m_nSpsExtDB = 202;
    c.m_prot.m_nSpsErrDB = 203;
    c.m_prot.m_nSpsNextVdw = 1001;
    c.m_prot.m_nModbusSA = 247;
    c.m_prot.m_nModbusRO = 40000;
    c.m_prot.m_nLastRegNr = 1003;
    c.m_rs232.m_nComPort = 7;
    c.m_rs232.m_nComTimeout = 333;
    c.m_rs232.m_bLogging = FALSE;
    c.m_wrtn.m_tsErkLz1Min = Seconds(11);
    c.m_wrtn.m_tsErkLz1Max = Seconds(12);
    c.m_wrtn.m_tsErkLz2Min = Seconds(13);
    c.m_wrtn.m_tsErkLz2Max = Seconds(14);
    c.m_wrtn.m_tsLz1Min = Seconds(15);
    c.m_wrtn.m_tsLz1Max = Seconds(16);
    c.m_wrtn.m_tsLz2Min = Seconds(17);
    c.m_wrtn.m_tsLz2Max = Seconds(18);
    // 1 day, 2 h, 3 min and 4 s, 93784 s in all, so a span above one day is compared as well.
    c.m_wrtn.m_tsTimeout = COleDateTimeSpan(1, 2, 3, 4);
    c.m_wrtn.m_nRt1EndWait = 999;
    c.m_wrtn.m_nPrecision = 10;
    // 59 stays just under 60: ReadingNormalisesAndTruncates shows 60 read back unchanged and 61
    // read as 5.
    c.m_wrtn.m_nWrtnMaxLaufzeit = 59;
    c.m_wchn.m_bWchn = FALSE;
    c.m_wchn.m_bLogFile = TRUE;
    c.m_wchn.m_bLogAll = FALSE;
    c.m_wchn.m_bLogPrn = TRUE;
    c.m_wchn.m_bLogIntCode = TRUE;
    c.m_wchn.m_bBlockUnusedEAs = TRUE;
    c.m_wchn.m_nLogPrnPort = 2;
    c.m_wchn.m_bForeground = FALSE;
    c.m_wchn.m_bWatchShowState = TRUE;
    c.m_wchn.m_nVerify = 3;
    c.m_opt.m_bSample = TRUE;
    c.m_opt.m_nModuls = 12;
    c.m_opt.m_bRecurs = TRUE;
    c.m_opt.m_bStateView = TRUE;
    c.m_opt.m_bDeleteDirect = TRUE;
    c.m_opt.m_bWatchTestprot = FALSE;
    c.m_opt.m_bServiceFunc = FALSE;
    c.m_opt.m_bShowIOname2 = TRUE;
    c.m_opt.m_bSynch = TRUE;
    c.m_opt.m_bSynchDef = TRUE;
    c.m_opt.m_bSynchVK = FALSE;
    c.m_nVkUnusedOuts = 2;
    c.m_bac.m_bDHCPenabled = TRUE;
    c.m_bac.m_bAutoClockSet = FALSE;
    c.m_bac.m_strDeviceDescr = "Beschreibung";
    c.m_bac.m_strDeviceName = "Gerät";
    c.m_bac.m_strDevLocation = "Dach";
    c.m_bac.m_nIPaddress = 0xC0A8001E;
    c.m_bac.m_nSubnet = 0xFFFF0000;
    c.m_bac.m_nIPgateway = 0x0A000001;
    c.m_bac.m_nDevInstance = 4194302;
    c.m_bac.m_nUDPport = 47809;
    c.m_bac.m_bMotorAlarming = FALSE;
    c.m_bac.m_bAlarmBC = TRUE;
    c.m_bac.m_bCOVbroadcast = TRUE;
    return c;
}

// Whole seconds of a span, so that rounding of the day fraction does not matter.
long long Secs(const COleDateTimeSpan& ts)
{
    return ts.GetTotalSeconds();
}

// Compares member by member so a failure names the member; spans go through Secs, so fractions of
// a second left by the day fraction do not count.
void ExpectSameSettings(const CPropCard& a, const CPropCard& b)
{
    EXPECT_EQ(a.m_strSgnt, b.m_strSgnt);
    EXPECT_EQ(a.m_strProjName, b.m_strProjName);
    EXPECT_EQ(a.m_strProjLocation, b.m_strProjLocation);
    EXPECT_EQ(a.m_strProjContact, b.m_strProjContact);
    EXPECT_EQ(a.m_prot.m_nProtId, b.m_prot.m_nProtId);
    EXPECT_EQ(a.m_prot.m_nSpsDB, b.m_prot.m_nSpsDB);
    EXPECT_EQ(a.m_prot.m_nSpsExtDB, b.m_prot.m_nSpsExtDB);
    EXPECT_EQ(a.m_prot.m_nSpsErrDB, b.m_prot.m_nSpsErrDB);
    EXPECT_EQ(a.m_prot.m_nSpsNextVdw, b.m_prot.m_nSpsNextVdw);
    EXPECT_EQ(a.m_prot.m_nModbusSA, b.m_prot.m_nModbusSA);
    EXPECT_EQ(a.m_prot.m_nModbusRO, b.m_prot.m_nModbusRO);
    EXPECT_EQ(a.m_prot.m_nLastRegNr, b.m_prot.m_nLastRegNr);
    EXPECT_EQ(a.m_rs232.m_nComPort, b.m_rs232.m_nComPort);
    EXPECT_EQ(a.m_rs232.m_nComTimeout, b.m_rs232.m_nComTimeout);
    EXPECT_EQ(a.m_rs232.m_bLogging, b.m_rs232.m_bLogging);
    EXPECT_EQ(Secs(a.m_wrtn.m_tsErkLz1Min), Secs(b.m_wrtn.m_tsErkLz1Min));
    EXPECT_EQ(Secs(a.m_wrtn.m_tsErkLz1Max), Secs(b.m_wrtn.m_tsErkLz1Max));
    EXPECT_EQ(Secs(a.m_wrtn.m_tsErkLz2Min), Secs(b.m_wrtn.m_tsErkLz2Min));
    EXPECT_EQ(Secs(a.m_wrtn.m_tsErkLz2Max), Secs(b.m_wrtn.m_tsErkLz2Max));
    EXPECT_EQ(Secs(a.m_wrtn.m_tsLz1Min), Secs(b.m_wrtn.m_tsLz1Min));
    EXPECT_EQ(Secs(a.m_wrtn.m_tsLz1Max), Secs(b.m_wrtn.m_tsLz1Max));
    EXPECT_EQ(Secs(a.m_wrtn.m_tsLz2Min), Secs(b.m_wrtn.m_tsLz2Min));
    EXPECT_EQ(Secs(a.m_wrtn.m_tsLz2Max), Secs(b.m_wrtn.m_tsLz2Max));
    EXPECT_EQ(Secs(a.m_wrtn.m_tsTimeout), Secs(b.m_wrtn.m_tsTimeout));
    EXPECT_EQ(a.m_wrtn.m_nRt1EndWait, b.m_wrtn.m_nRt1EndWait);
    EXPECT_EQ(a.m_wrtn.m_nPrecision, b.m_wrtn.m_nPrecision);
    EXPECT_EQ(a.m_wrtn.m_nWrtnMaxLaufzeit, b.m_wrtn.m_nWrtnMaxLaufzeit);
    EXPECT_EQ(a.m_wchn.m_bWchn, b.m_wchn.m_bWchn);
    EXPECT_EQ(a.m_wchn.m_bLogFile, b.m_wchn.m_bLogFile);
    EXPECT_EQ(a.m_wchn.m_bLogAll, b.m_wchn.m_bLogAll);
    EXPECT_EQ(a.m_wchn.m_bLogPrn, b.m_wchn.m_bLogPrn);
    EXPECT_EQ(a.m_wchn.m_bLogIntCode, b.m_wchn.m_bLogIntCode);
    EXPECT_EQ(a.m_wchn.m_bBlockUnusedEAs, b.m_wchn.m_bBlockUnusedEAs);
    EXPECT_EQ(a.m_wchn.m_nLogPrnPort, b.m_wchn.m_nLogPrnPort);
    EXPECT_EQ(a.m_wchn.m_bForeground, b.m_wchn.m_bForeground);
    EXPECT_EQ(a.m_wchn.m_bWatchShowState, b.m_wchn.m_bWatchShowState);
    EXPECT_EQ(a.m_wchn.m_nVerify, b.m_wchn.m_nVerify);
    EXPECT_EQ(a.m_opt.m_bSample, b.m_opt.m_bSample);
    EXPECT_EQ(a.m_opt.m_nModuls, b.m_opt.m_nModuls);
    EXPECT_EQ(a.m_opt.m_bRecurs, b.m_opt.m_bRecurs);
    EXPECT_EQ(a.m_opt.m_bStateView, b.m_opt.m_bStateView);
    EXPECT_EQ(a.m_opt.m_bDeleteDirect, b.m_opt.m_bDeleteDirect);
    EXPECT_EQ(a.m_opt.m_bWatchTestprot, b.m_opt.m_bWatchTestprot);
    EXPECT_EQ(a.m_opt.m_bServiceFunc, b.m_opt.m_bServiceFunc);
    EXPECT_EQ(a.m_opt.m_bShowIOname2, b.m_opt.m_bShowIOname2);
    EXPECT_EQ(a.m_opt.m_bSynch, b.m_opt.m_bSynch);
    EXPECT_EQ(a.m_opt.m_bSynchDef, b.m_opt.m_bSynchDef);
    EXPECT_EQ(a.m_opt.m_bSynchVK, b.m_opt.m_bSynchVK);
    EXPECT_EQ(a.m_nVkUnusedOuts, b.m_nVkUnusedOuts);
    EXPECT_EQ(a.m_bac.m_bDHCPenabled, b.m_bac.m_bDHCPenabled);
    EXPECT_EQ(a.m_bac.m_bAutoClockSet, b.m_bac.m_bAutoClockSet);
    EXPECT_EQ(a.m_bac.m_strDeviceDescr, b.m_bac.m_strDeviceDescr);
    EXPECT_EQ(a.m_bac.m_strDeviceName, b.m_bac.m_strDeviceName);
    EXPECT_EQ(a.m_bac.m_strDevLocation, b.m_bac.m_strDevLocation);
    EXPECT_EQ(a.m_bac.m_nIPaddress, b.m_bac.m_nIPaddress);
    EXPECT_EQ(a.m_bac.m_nSubnet, b.m_bac.m_nSubnet);
    EXPECT_EQ(a.m_bac.m_nIPgateway, b.m_bac.m_nIPgateway);
    EXPECT_EQ(a.m_bac.m_nDevInstance, b.m_bac.m_nDevInstance);
    EXPECT_EQ(a.m_bac.m_nUDPport, b.m_bac.m_nUDPport);
    EXPECT_EQ(a.m_bac.m_bMotorAlarming, b.m_bac.m_bMotorAlarming);
    EXPECT_EQ(a.m_bac.m_bAlarmBC, b.m_bac.m_bAlarmBC);
    EXPECT_EQ(a.m_bac.m_bCOVbroadcast, b.m_bac.m_bCOVbroadcast);
}

class PropTable : public ::testing::Test
{
  public:
    // Points the global g_pDbManager at this test's manager and creates a new, empty TVX.MDB in
    // the temporary directory, so no test sees another's tables.
    void SetUp() override
    {
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(m_dir.isValid());
        g_pDbManager = &m_dbManager;
        m_dbManager.Init(&g_dbSchemaTvx);
        m_dbManager.Create(m_dir.filePath("TVX.MDB").toStdString().c_str());
    }
    void TearDown() override
    {
        // The manager goes first, while the database is still open; the global is cleared last so
        // it does not outlive m_dbManager.
        m_pMngr.reset();
        m_dbManager.Close();
        g_pDbManager = nullptr;
    }

    CPropMngr& Mngr()
    {
        // Made on first use, so a test can reset m_pMngr and carry on with a new manager, as the
        // loops over cases do.
        if (!m_pMngr)
            m_pMngr = std::make_unique<CPropMngr>();
        return *m_pMngr;
    }

    CDaoDatabase* Db()
    {
        return m_dbManager.GetDatabase();
    }

    // A table "Prop" with the first nColumns columns; names[i] replaces the name of column i.
    void CreateProp(int nColumns, const std::vector<std::pair<int, const char*>>& names = {})
    {
        CDaoTableDef td(Db());
        td.Create("Prop");
        for (int i = 0; i < nColumns; ++i)
        {
            // Past the schema, n stays at the last schema column, so extra columns take that
            // column's type and size and are named Extra plus i.
            const int n = std::min(i, NProp::c_nColumns - 1);
            const NProp::TColumn& col = NProp::Column(n);
            std::string name = i < NProp::c_nColumns ? col.pszName : "Extra" + std::to_string(i);
            // A later pair for the same position wins; positions at or above nColumns are never
            // reached.
            for (const auto& [pos, pszName] : names)
                if (pos == i)
                    name = pszName;
            CDaoFieldInfo info;
            CDbManager::FillFieldInfo(info, name.c_str(), col.nType, col.nSize);
            td.CreateField(info);
        }
        // No index is made, unlike the table ChkDb creates with a primary unique index on Sgnt.
        td.Append();
        td.Close();
    }

    void Exec(const char* pszSql, const CDaoParams& params = {})
    {
        Db()->Execute(pszSql, params);
    }

    COleVariant Raw(const char* pszColumn)
    {
        // Reads the first row straight from the table, without CPropMngr's conversions; spans come
        // back as fractions of a day.
        CDaoRecordset rs(Db());
        rs.Open(dbOpenSnapshot, (std::string("SELECT ") + pszColumn + " FROM Prop").c_str());
        return rs.GetFieldValue(0);
    }

    long Rows()
    {
        CDaoRecordset rs(Db());
        rs.Open(dbOpenSnapshot, "SELECT COUNT(*) FROM Prop");
        return rs.GetFieldValue(0).ToLong();
    }

    std::vector<std::string> FieldNames()
    {
        CDaoTableDef td(Db());
        td.Open("Prop");
        std::vector<std::string> names;
        // Names in the table's column order, which ChkDb compares with the schema.
        for (int i = 0; i < td.GetFieldCount(); ++i)
        {
            CDaoFieldInfo info;
            td.GetFieldInfo(i, info);
            names.push_back(info.m_strName.Str());
        }
        return names;
    }

    QTemporaryDir m_dir;
    CDbManager m_dbManager;
    std::unique_ptr<CPropMngr> m_pMngr;
};

TEST_F(PropTable, EmptyDatabaseGetsTheTableAndOneNewRow)
{
    // On an empty database ChkDb creates the table with all its columns but no row.
    EXPECT_TRUE(Mngr().ChkDb());
    const std::vector<std::string> names = FieldNames();
    ASSERT_EQ(names.size(), 62u);
    EXPECT_EQ(names[0], "Sgnt");
    EXPECT_EQ(names[5], "Rs232_ComPort");
    EXPECT_EQ(names[23], "Opt_StateView");
    EXPECT_EQ(names[46], "Wrtn_MaxRuntime");
    EXPECT_EQ(names[57], "RS232_Logging");
    EXPECT_EQ(names[61], "Wrtn_ErkLz2Max");
    {
        CDaoTableDef td(Db());
        td.Open("Prop");
        ASSERT_EQ(td.GetIndexCount(), 1);
        CDaoIndexInfo index;
        td.GetIndexInfo(0, index);
        EXPECT_EQ(index.m_strName, "Sgnt");
        EXPECT_TRUE(index.m_bPrimary);
        EXPECT_TRUE(index.m_bUnique);
    }
    EXPECT_EQ(Rows(), 0);

    // Starting from a card whose every member differs shows that each one is read.
    CPropCard c = OddSettings();
    // OnRead finds no row, inserts one and reads it back, so every member of the odd card is
    // overwritten.
    EXPECT_TRUE(Mngr().OnRead(c));
    EXPECT_EQ(Rows(), 1);

    // Written into the new row:
    EXPECT_EQ(c.m_strSgnt, "new");
    EXPECT_EQ(c.m_prot.m_nProtId, 1);
    EXPECT_EQ(c.m_prot.m_nSpsDB, 20);
    EXPECT_EQ(c.m_prot.m_nSpsExtDB, 30);
    EXPECT_EQ(c.m_prot.m_nSpsErrDB, 40);
    EXPECT_EQ(c.m_rs232.m_nComPort, 1);
    EXPECT_EQ(c.m_wchn.m_bWchn, 1);
    EXPECT_EQ(c.m_opt.m_nModuls, 0);
    EXPECT_EQ(c.m_opt.m_bSample, 0);
    EXPECT_EQ(c.m_prot.m_nSpsNextVdw, 0);
    EXPECT_EQ(c.m_prot.m_nModbusSA, 16);
    EXPECT_EQ(c.m_prot.m_nModbusRO, 0);
    EXPECT_EQ(c.m_opt.m_bRecurs, 1);
    EXPECT_EQ(c.m_prot.m_nLastRegNr, 0);
    EXPECT_EQ(c.m_wchn.m_bLogFile, 1);
    EXPECT_EQ(c.m_wchn.m_bLogAll, 0);
    EXPECT_EQ(Secs(c.m_wrtn.m_tsLz1Min), 3);
    EXPECT_EQ(Secs(c.m_wrtn.m_tsLz1Max), 20);
    EXPECT_EQ(Secs(c.m_wrtn.m_tsLz2Min), 10);
    EXPECT_EQ(Secs(c.m_wrtn.m_tsLz2Max), 300);
    EXPECT_EQ(Secs(c.m_wrtn.m_tsTimeout), 600);
    EXPECT_EQ(c.m_wrtn.m_nRt1EndWait, 20);
    EXPECT_EQ(c.m_wrtn.m_nPrecision, 5);
    EXPECT_EQ(Secs(c.m_wrtn.m_tsErkLz1Min), 10);
    EXPECT_EQ(Secs(c.m_wrtn.m_tsErkLz1Max), 300);
    EXPECT_EQ(Secs(c.m_wrtn.m_tsErkLz2Min), 3);
    EXPECT_EQ(Secs(c.m_wrtn.m_tsErkLz2Max), 20);
    // The defaults of the table:
    EXPECT_EQ(c.m_opt.m_bStateView, 1);
    EXPECT_EQ(c.m_rs232.m_nComTimeout, 120);
    EXPECT_EQ(c.m_wchn.m_bLogPrn, 0);
    EXPECT_EQ(c.m_wchn.m_nLogPrnPort, 1);
    EXPECT_EQ(c.m_wchn.m_bLogIntCode, 1);
    EXPECT_EQ(c.m_opt.m_bDeleteDirect, 0);
    EXPECT_EQ(c.m_strProjName, "Projektname ?");
    EXPECT_EQ(c.m_strProjLocation, "");
    EXPECT_EQ(c.m_strProjContact, "");
    EXPECT_EQ(c.m_nVkUnusedOuts, 0);
    EXPECT_EQ(c.m_wchn.m_bForeground, 0);
    EXPECT_EQ(c.m_wchn.m_bBlockUnusedEAs, 0);
    EXPECT_EQ(c.m_opt.m_bWatchTestprot, 1);
    EXPECT_EQ(c.m_opt.m_bServiceFunc, 0);
    EXPECT_EQ(c.m_wchn.m_bWatchShowState, 0);
    EXPECT_EQ(c.m_bac.m_bDHCPenabled, 0);
    EXPECT_EQ(c.m_bac.m_bAutoClockSet, 1);
    EXPECT_EQ(c.m_bac.m_strDeviceDescr, "QMT/S-BACnet Zentrale");
    EXPECT_EQ(c.m_bac.m_nIPaddress, 0u);
    EXPECT_EQ(c.m_bac.m_nSubnet, 0u);
    EXPECT_EQ(c.m_bac.m_nIPgateway, 0u);
    EXPECT_EQ(c.m_bac.m_nDevInstance, 0);
    EXPECT_EQ(c.m_bac.m_nUDPport, 0);
    EXPECT_EQ(c.m_wrtn.m_nWrtnMaxLaufzeit, 5);
    EXPECT_EQ(c.m_wchn.m_nVerify, 1);
    EXPECT_EQ(c.m_bac.m_bMotorAlarming, 1);
    EXPECT_EQ(c.m_opt.m_bShowIOname2, 0);
    EXPECT_EQ(c.m_opt.m_bSynch, 0);
    EXPECT_EQ(c.m_bac.m_bAlarmBC, 0);
    EXPECT_EQ(c.m_opt.m_bSynchDef, 0);
    EXPECT_EQ(c.m_opt.m_bSynchVK, 0);
    EXPECT_EQ(c.m_bac.m_bCOVbroadcast, 0);
    EXPECT_EQ(c.m_bac.m_strDeviceName, "QMT/S-BACnet");
    EXPECT_EQ(c.m_bac.m_strDevLocation, "Lüftungszentrale xyz");
    EXPECT_EQ(c.m_rs232.m_bLogging, 1);

    // A second read finds the row.
    CPropCard again;
    EXPECT_TRUE(Mngr().OnRead(again));
    EXPECT_EQ(Rows(), 1);
    // A fresh card reads the same values, so the insert stored everything the first read returned.
    ExpectSameSettings(again, c);
}

TEST_F(PropTable, ReadOfAMissingTableCreatesIt)
{
    CPropCard c;
    // No ChkDb before: OnRead creates the missing table itself and then adds the row with
    // signature "new".
    EXPECT_TRUE(Mngr().OnRead(c));
    EXPECT_EQ(c.m_strSgnt, "new");
    EXPECT_EQ(FieldNames().size(), 62u);
}

TEST_F(PropTable, TableWithFortyColumnsGetsTheRestWithTheirDefaults)
{
    // Forty columns in schema order and one row with five values set; the other 35 columns hold
    // NULL.
    CreateProp(40);
    Exec("INSERT INTO Prop (Sgnt, Rs232_ComPort, Proj_Name, Wchn_DeleteDirect, BAC_AutoClockSet) "
         "VALUES (?, ?, ?, ?, ?)",
         CDaoParams{COleVariant("alt"), COleVariant(LONG(4)), COleVariant("Halle 3"), COleVariant(LONG(1)),
                    COleVariant(LONG(0))});

    // ChkDb appends columns 40 to 61 in schema order and writes a default into the existing row
    // for each that has one.
    EXPECT_TRUE(Mngr().ChkDb());
    std::vector<std::string> names = FieldNames();
    ASSERT_EQ(names.size(), 62u);
    for (int i = 0; i < 62; ++i)
        EXPECT_EQ(names[static_cast<std::size_t>(i)], NProp::Column(i).pszName) << i;
    EXPECT_EQ(Rows(), 1);

    // The default texts went into the existing row; columns without one stay empty.
    EXPECT_EQ(Raw("Wrtn_MaxRuntime").ToLong(), 300);
    EXPECT_EQ(static_cast<DWORD>(Raw("BAC_IPaddress").ToLong()), 0xC0A8001Eu);
    // Defaults for an extended table differ from those of a new row: compare this description, and
    // the UDP port 47808 read below, with the new row's values, where the port is 0.
    EXPECT_EQ(Raw("BAC_DeviceDescr").ToText(), "QMT/S-BACnet controller");
    EXPECT_TRUE(Raw("BAC_DeviceName").IsNull());
    EXPECT_TRUE(Raw("Wrtn_ErkLz1Min").IsNull());

    // Starting from the odd card shows that NULL columns also overwrite members: they read as 0 or
    // empty.
    CPropCard c = OddSettings();
    EXPECT_TRUE(Mngr().OnRead(c));
    // Kept:
    EXPECT_EQ(c.m_strSgnt, "alt");
    EXPECT_EQ(c.m_rs232.m_nComPort, 4);
    EXPECT_EQ(c.m_strProjName, "Halle 3");
    EXPECT_EQ(c.m_opt.m_bDeleteDirect, 1);
    EXPECT_EQ(c.m_bac.m_bAutoClockSet, 0);
    // Columns 0 to 39 without a value read as 0 or empty.
    EXPECT_EQ(c.m_strProjLocation, "");
    EXPECT_EQ(c.m_nVkUnusedOuts, 0);
    EXPECT_EQ(Secs(c.m_wrtn.m_tsLz1Min), 0);
    // Added:
    EXPECT_EQ(c.m_bac.m_strDeviceDescr, "QMT/S-BACnet controller");
    EXPECT_EQ(c.m_bac.m_nIPaddress, 0xC0A8001Eu);
    EXPECT_EQ(c.m_bac.m_nSubnet, 0xFFFFFF00u);
    EXPECT_EQ(c.m_bac.m_nIPgateway, 0xC0A80001u);
    EXPECT_EQ(c.m_bac.m_nDevInstance, 1234);
    EXPECT_EQ(c.m_bac.m_nUDPport, 47808);
    EXPECT_EQ(c.m_wrtn.m_nWrtnMaxLaufzeit, 5);
    EXPECT_EQ(c.m_wchn.m_nVerify, 1);
    EXPECT_EQ(c.m_bac.m_bMotorAlarming, 1);
    EXPECT_EQ(c.m_opt.m_bShowIOname2, 1);
    EXPECT_EQ(c.m_opt.m_bSynch, 0);
    EXPECT_EQ(c.m_opt.m_bSynchVK, 1);
    EXPECT_EQ(c.m_bac.m_strDeviceName, "");
    EXPECT_EQ(c.m_bac.m_strDevLocation, "Lüftungszentrale xyz");
    EXPECT_EQ(c.m_rs232.m_bLogging, 1);
    EXPECT_EQ(Secs(c.m_wrtn.m_tsErkLz1Min), 0);
    EXPECT_EQ(Secs(c.m_wrtn.m_tsErkLz2Max), 0);

    // The extended table is now complete: a second check changes nothing.
    EXPECT_TRUE(Mngr().ChkDb());
    EXPECT_EQ(FieldNames().size(), 62u);
    EXPECT_EQ(Raw("Wrtn_MaxRuntime").ToLong(), 300);
}

TEST_F(PropTable, TableWithMoreColumnsIsAcceptedUnchanged)
{
    // Seventy columns: the schema ones plus Extra columns past its end.
    CreateProp(70);
    EXPECT_TRUE(Mngr().ChkDb());
    EXPECT_EQ(FieldNames().size(), 70u);

    CPropCard c;
    EXPECT_TRUE(Mngr().OnRead(c));
    const CPropCard odd = OddSettings();
    // The extra columns do not disturb writing and reading back every member.
    EXPECT_TRUE(Mngr().OnWrite(odd));
    CPropCard back;
    EXPECT_TRUE(Mngr().OnRead(back));
    ExpectSameSettings(back, odd);
}

TEST_F(PropTable, ForeignTableIsRefused)
{
    // Each case renames one column; the table is refused at any width, narrower than, equal to or
    // wider than the schema.
    const struct
    {
        int nColumns;
        int nPos;
        const char* pszName;
    } cases[] = {
        {62, 5, "Rs232_Port"},                               // the sixth column under another name
        {62, 5, "rs232_ComPort"},                            // names compare with letter case
        {62, 0, "Signatur"},      {20, 5, "Rs232_ComPort2"}, // refused before anything is added
        {70, 61, "Wrtn_ErkLz2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // Each case begins with a new manager and a table rebuilt from scratch.
        m_pMngr.reset();
        Exec("DROP TABLE IF EXISTS Prop");
        CreateProp(c.nColumns, {{c.nPos, c.pszName}});
        try
        {
            Mngr().ChkDb();
            ADD_FAILURE() << "no exception";
        }
        catch (const NLib::CExcp& e)
        {
            EXPECT_EQ(e.GetText(), "Falsche Datenbank !!!");
        }
        // ChkDb leaves a refused table with exactly the columns it had.
        EXPECT_EQ(FieldNames().size(), static_cast<std::size_t>(c.nColumns));
    }
}

TEST_F(PropTable, ReadingNormalisesAndTruncates)
{
    // Each case writes one raw value and the member it must read as: a run time above 60 reads as
    // 5; COM port 300 and data block 276 come back less 256, as 44 and 20; -1 reads as 65535 for
    // the Modbus offset and as 1 for a flag; NULL reads as 0.
    const struct
    {
        const char* pszColumn;
        COleVariant stored;
        std::function<long long(const CPropCard&)> member;
        long long nExpected;
    } cases[] = {
        {"Wrtn_MaxRuntime", COleVariant(LONG(61)), [](const CPropCard& c) { return c.m_wrtn.m_nWrtnMaxLaufzeit; }, 5},
        {"Wrtn_MaxRuntime", COleVariant(LONG(60)), [](const CPropCard& c) { return c.m_wrtn.m_nWrtnMaxLaufzeit; }, 60},
        {"Wrtn_MaxRuntime", COleVariant(LONG(0)), [](const CPropCard& c) { return c.m_wrtn.m_nWrtnMaxLaufzeit; }, 0},
        {"Rs232_ComPort", COleVariant(LONG(300)), [](const CPropCard& c) { return c.m_rs232.m_nComPort; }, 44},
        {"Prot_SpsDB", COleVariant(LONG(276)), [](const CPropCard& c) { return c.m_prot.m_nSpsDB; }, 20},
        {"Prot_ModbusRO", COleVariant(LONG(-1)), [](const CPropCard& c) { return c.m_prot.m_nModbusRO; }, 65535},
        {"Opt_Recurs", COleVariant(LONG(-1)), [](const CPropCard& c) { return c.m_opt.m_bRecurs; }, 1},
        {"Wchn_Verify", COleVariant::Null(), [](const CPropCard& c) { return c.m_wchn.m_nVerify; }, 0},
        {"VK_UnusedOuts", COleVariant::Null(), [](const CPropCard& c) { return c.m_nVkUnusedOuts; }, 0},
        {"Wrtn_Timeout", COleVariant::Null(), [](const CPropCard& c) { return Secs(c.m_wrtn.m_tsTimeout); }, 0},
    };
    ASSERT_TRUE(Mngr().ChkDb());
    CPropCard c;
    // This first OnRead inserts the row that the cases then update in place.
    ASSERT_TRUE(Mngr().OnRead(c));
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.pszColumn);
        // Earlier updates stay in the row; each case checks only its own member.
        Exec((std::string("UPDATE Prop SET ") + t.pszColumn + " = ?").c_str(), CDaoParams{t.stored});
        // Starting from the odd card shows that the member came from the read and not from a
        // default of CPropCard.
        CPropCard read = OddSettings();
        ASSERT_TRUE(Mngr().OnRead(read));
        EXPECT_EQ(t.member(read), t.nExpected);
    }

    Exec("UPDATE Prop SET Proj_Location = NULL");
    CPropCard read = OddSettings();
    ASSERT_TRUE(Mngr().OnRead(read));
    EXPECT_EQ(read.m_strProjLocation, "");
}

TEST_F(PropTable, EveryColumnSurvivesTheRoundTrip)
{
    ASSERT_TRUE(Mngr().ChkDb());
    CPropCard c;
    // The row has to exist before OnWrite, which only updates it: without a row the write fails.
    ASSERT_TRUE(Mngr().OnRead(c));

    const CPropCard odd = OddSettings();
    EXPECT_TRUE(Mngr().OnWrite(odd));
    EXPECT_EQ(Rows(), 1);
    CPropCard back;
    ASSERT_TRUE(Mngr().OnRead(back));
    ExpectSameSettings(back, odd);

    // Each setting is stored under its own column.
    EXPECT_EQ(Raw("Rs232_ComPort").ToLong(), 7);
    // Column names do not follow the member groups: the COM timeout lives in Prot_Timeout,
    // m_bDeleteDirect in Wchn_DeleteDirect, m_bLogFile and m_bWchn in Opt_ columns.
    EXPECT_EQ(Raw("Prot_Timeout").ToLong(), 333);
    EXPECT_EQ(Raw("Wchn_DeleteDirect").ToLong() != 0, true);
    EXPECT_EQ(Raw("Opt_LogFile").ToLong() != 0, true);
    EXPECT_EQ(Raw("Opt_Wchn").ToLong(), 0);
    EXPECT_EQ(static_cast<DWORD>(Raw("BAC_IPaddress").ToLong()), 0xC0A8001Eu);
    // Spans are stored as fractions of a day: 15 s is 15 / 86400.
    EXPECT_DOUBLE_EQ(Raw("Wrtn_Lz1Min").ToDouble(), 15.0 / 86400.0);
    EXPECT_DOUBLE_EQ(Raw("Wrtn_ErkLz2Max").ToDouble(), 14.0 / 86400.0);
    EXPECT_EQ(Raw("Proj_Name").ToText(), "Halle 'Nord'");

    // A run time above 60 is written as it is and read as 5.
    CPropCard longRun = odd;
    longRun.m_wrtn.m_nWrtnMaxLaufzeit = 300;
    EXPECT_TRUE(Mngr().OnWrite(longRun));
    EXPECT_EQ(Raw("Wrtn_MaxRuntime").ToLong(), 300);
    ASSERT_TRUE(Mngr().OnRead(back));
    EXPECT_EQ(back.m_wrtn.m_nWrtnMaxLaufzeit, 5);
}

TEST_F(PropTable, FailedWriteIsReportedAndLeavesTheRow)
{
    // Four ways for OnWrite to fail: no row, an eleven-character signature, a table of only 40
    // columns and no table at all; each returns false and, where a row exists, leaves it as the
    // first read wrote it.
    const struct
    {
        const char* pszCase;
        std::function<void(PropTable&)> prepare;
        std::function<void(CPropCard&)> change;
        long nRows; // -1: no table
    } cases[] = {
        {"no row", [](PropTable& t) { t.Exec("DELETE FROM Prop"); }, [](CPropCard&) {}, 0},
        {"signature too long", [](PropTable&) {}, [](CPropCard& c) { c.m_strSgnt = "12345678901"; }, 1},
        {"column missing",
         [](PropTable& t) {
             t.Exec("DROP TABLE Prop");
             // The table is rebuilt with 40 columns and a row like a new one, so the write fails
             // on a missing column.
             t.CreateProp(40);
             t.Exec("INSERT INTO Prop (Sgnt, Proj_Name) VALUES ('new', 'Projektname ?')");
         },
         [](CPropCard&) {}, 1},
        {"no table", [](PropTable& t) { t.Exec("DROP TABLE Prop"); }, [](CPropCard&) {}, -1},
    };
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.pszCase);
        // Each case starts with a new manager, a complete table and the row written by OnRead.
        m_pMngr.reset();
        Exec("DROP TABLE IF EXISTS Prop");
        ASSERT_TRUE(Mngr().ChkDb());
        CPropCard c;
        ASSERT_TRUE(Mngr().OnRead(c));
        t.prepare(*this);

        CPropCard changed = OddSettings();
        t.change(changed);
        EXPECT_FALSE(Mngr().OnWrite(changed));
        // Without a table there are no rows to count.
        if (t.nRows < 0)
            continue;
        EXPECT_EQ(Rows(), t.nRows);
        if (t.nRows > 0)
        {
            // Values of the new row, not of the odd card: the failed write changed nothing.
            EXPECT_EQ(Raw("Sgnt").ToText(), "new");
            EXPECT_EQ(Raw("Proj_Name").ToText(), "Projektname ?");
        }
    }
}

TEST_F(PropTable, FailedReadLeavesTheRecord)
{
    // Forty columns and no ChkDb: OnRead throws CDaoException on this table.
    CreateProp(40);
    Exec("INSERT INTO Prop (Sgnt) VALUES ('alt')");
    const CPropCard odd = OddSettings();
    CPropCard c = odd;
    EXPECT_THROW(Mngr().OnRead(c), CDaoException);
    // Every member keeps its value, so a throw during the read leaves the caller's card as it was.
    ExpectSameSettings(c, odd);
}

} // namespace

namespace
{

TEST_F(PropTable, FailedDefaultIsShownAndTheCheckGoesOn)
{
    CreateProp(40);
    Exec("INSERT INTO Prop (Sgnt) VALUES ('alt')");
    // The trigger aborts every UPDATE on Prop, so writing each default into the existing row
    // fails, while adding the columns still works.
    Exec("CREATE TRIGGER PropLocked BEFORE UPDATE ON Prop BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    NTest::CMsgBoxAnswerer boxes;
    // Each message box is answered with OK so ChkDb can go on past every failure.
    boxes.AnswerAlways(IDOK);
    // False, as defaults could not be written, yet the check runs to the end.
    EXPECT_FALSE(Mngr().ChkDb());
    // One box for each of the 17 added columns with a default text; every column is added.
    EXPECT_EQ(boxes.Count(), 17);
    EXPECT_EQ(FieldNames().size(), 62u);
    // The row keeps its own signature.
    EXPECT_EQ(Raw("Sgnt").ToText(), "alt");
}

TEST_F(PropTable, ColumnThatCannotBeAddedStopsTheCheck)
{
    CreateProp(40);
    Exec("INSERT INTO Prop (Sgnt) VALUES ('alt')");
    // Another connection holds the write lock: adding a column fails.
    sqlite3* pOther = nullptr;
    ASSERT_EQ(sqlite3_open(m_dir.filePath("TVX.MDB").toStdString().c_str(), &pOther), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock on the file, so the first column ChkDb tries to add
    // fails.
    ASSERT_EQ(sqlite3_exec(pOther, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    EXPECT_FALSE(Mngr().ChkDb());
    // One box: the check stops at the first column it cannot add.
    EXPECT_EQ(boxes.Count(), 1);
    // The lock is released before the next check, which then succeeds.
    sqlite3_exec(pOther, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(pOther);

    // Nothing was added out of place: the next check completes the table.
    EXPECT_EQ(FieldNames().size(), 40u);
    EXPECT_TRUE(Mngr().ChkDb());
    const std::vector<std::string> names = FieldNames();
    ASSERT_EQ(names.size(), 62u);
    // Column 40 is the first one added, so the table resumes exactly where the stopped check left
    // it.
    EXPECT_EQ(names[40], "BAC_DeviceDescr");
    EXPECT_EQ(Raw("Sgnt").ToText(), "alt");
}

} // namespace

namespace
{

// The 3964R address of a data word under the live settings: data block, extended data block
// and word inside the block.
TEST(DataWordAddress, BlockAndWordUnderTheLiveSettings)
{
    CPropCard prop;
    prop.m_prot.m_nSpsDB = 10;
    prop.m_prot.m_nSpsExtDB = 40;
    // The Vdw functions read these live settings; the pointer is cleared after the loop so it does
    // not outlive prop.
    SetLivePropCard(&prop);
    // Block = base block + word / 256 and word in block = word % 256: 999 / 256 = 3 gives blocks
    // 13 and 43, and 999 - 768 = 231; word -1 gives -1 for all three.
    const struct
    {
        int nVdw, nDb, nErwDb, nDw;
    } cases[] = {{0, 10, 40, 0}, {255, 10, 40, 255}, {256, 11, 41, 0}, {999, 13, 43, 231}, {-1, -1, -1, -1}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(VdwToSpsDb(c.nVdw), c.nDb) << c.nVdw;
        EXPECT_EQ(VdwToErwDb(c.nVdw), c.nErwDb) << c.nVdw;
        EXPECT_EQ(VdwToSpsDw(c.nVdw), c.nDw) << c.nVdw;
    }
    SetLivePropCard(nullptr);
}

} // namespace
