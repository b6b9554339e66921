/*
 * Defines the 62 columns of table Prop and maps each column index to the CPropCard member that
 * holds it. The column table carries the DAO type and size and three kinds of defaults: one for
 * rows that already exist when a column is added, one set as the field default at creation, and
 * one written into a new first row. Column(i) and Member(card, i) share one index, and the manager
 * reads and writes fields by that position. A column can therefore be added only at the end, and
 * each new table row must match the Member case of the same index.
 */
#include "project/prop_columns.h"

#include "platform/db/daodatabase.h"

#include <array>
#include <stdexcept>

namespace NProp
{
namespace
{

// Short aliases for the DAO field types, so that each table row fits on one line.
constexpr short B = dbBoolean;
constexpr short I = dbInteger;
constexpr short L = dbLong;
constexpr short D = dbDate;
constexpr short T = dbText;
constexpr std::nullopt_t none = std::nullopt;

// The order is the field order of the table: AddMissingColumns checks existing fields by position,
// so a new column goes at the end only. Date/Time nNew values are seconds; Wrtn_Lz2Max 5 * 60 is
// written as a 300-second span. For Boolean and Long columns the size does not limit anything.
// Prot_Timeout, Wrtn_MaxRuntime and Wchn_Verify take their creation default from the card, which
// gives 120, 5 and 1. An existing row that receives "300" for Wrtn_MaxRuntime reads back as 5,
// because OnRead replaces any value above 60 with 5.
const std::array<TColumn, c_nColumns> c_columns = {{
    {"Sgnt", T, 10, nullptr, nullptr, false, none},
    {"Prot_Id", I, 2, nullptr, nullptr, false, 1},
    {"Prot_SpsDB", I, 2, nullptr, nullptr, false, 20},
    {"Prot_SpsExtDB", I, 2, nullptr, nullptr, false, 30},
    {"Prot_SpsErrDB", I, 2, nullptr, nullptr, false, 40},
    {"Rs232_ComPort", I, 2, nullptr, nullptr, false, 1},
    {"Opt_Wchn", B, 1, nullptr, nullptr, false, 1},
    {"Opt_Moduls", I, 2, nullptr, nullptr, false, 0},
    {"Opt_Sample", B, 1, nullptr, nullptr, false, 0},
    {"Prot_SpsNextVdw", I, 2, nullptr, nullptr, false, 0},
    {"Prot_ModbusSA", I, 2, nullptr, nullptr, false, 16},
    {"Prot_ModbusRO", I, 2, nullptr, nullptr, false, 0},
    {"Opt_Recurs", B, 1, nullptr, nullptr, false, 1},
    {"Prot_LastRegNr", I, 2, nullptr, nullptr, false, 0},
    {"Opt_LogFile", B, 1, nullptr, nullptr, false, 1},
    {"Opt_LogAll", B, 1, nullptr, nullptr, false, 0},
    {"Wrtn_Lz1Min", D, 8, nullptr, nullptr, false, 3},
    {"Wrtn_Lz1Max", D, 8, nullptr, nullptr, false, 20},
    {"Wrtn_Lz2Min", D, 8, nullptr, nullptr, false, 10},
    {"Wrtn_Lz2Max", D, 8, nullptr, nullptr, false, 5 * 60},
    {"Wrtn_Timeout", D, 8, nullptr, nullptr, false, 10 * 60},
    {"Wrtn_Rt1EndWait", L, 4, nullptr, nullptr, false, 20},
    {"Wrtn_Precision", L, 4, nullptr, nullptr, false, 5},
    {"Opt_StateView", B, 1, "1", "1", false, none},
    {"Prot_Timeout", I, 2, "120", nullptr, true, none},
    {"Wchn_LogPrn", B, 1, "0", "0", false, none},
    {"Wchn_LogPrnPort", I, 2, "1", "1", false, none},
    {"Wchn_LogIntCode", B, 1, "1", "1", false, none},
    {"Wchn_DeleteDirect", B, 1, "0", nullptr, false, none},
    {"Proj_Name", T, 80, "Bitte Projektname eintragen !", "Projektname ?", false, none},
    {"Proj_Location", T, 80, nullptr, nullptr, false, none},
    {"Proj_Contact", T, 80, nullptr, nullptr, false, none},
    {"VK_UnusedOuts", I, 2, nullptr, nullptr, false, none},
    {"Wchn_Foreground", B, 1, "0", "0", false, none},
    {"Wchn_BlockUnusedEAs", B, 1, "0", nullptr, false, none},
    {"Wchn_WatchTestprot", B, 1, "1", "1", false, none},
    {"Wchn_ServiceFunc", B, 1, "0", nullptr, false, none},
    {"Wchn_WatchShowState", B, 1, "0", nullptr, false, none},
    {"BAC_DHCPenabled", B, 1, "0", "0", false, none},
    {"BAC_AutoClockSet", B, 1, "1", "1", false, none},
    {"BAC_DeviceDescr", T, 80, "QMT/S-BACnet controller", "QMT/S-BACnet Zentrale", false, none},
    {"BAC_IPaddress", L, 1, "0xC0A8001E", nullptr, false, none},
    {"BAC_Subnet", L, 1, "0xFFFFFF00", nullptr, false, none},
    {"BAC_IPgateway", L, 1, "0xC0A80001", nullptr, false, none},
    {"BAC_DevInstance", L, 1, "1234", nullptr, false, none},
    {"BAC_UDPport", L, 1, "47808", nullptr, false, none},
    {"Wrtn_MaxRuntime", L, 1, "300", nullptr, true, none},
    {"Wchn_Verify", L, 1, "1", nullptr, true, none},
    {"BAC_MotorAlarming", B, 1, "1", "1", false, none},
    {"Opt_ShowIOname2", B, 1, "1", nullptr, false, none},
    {"Opt_Synch", B, 1, "0", "0", false, none},
    {"BAC_AlarmBC", B, 1, "0", "0", false, none},
    {"Opt_SynchDef", B, 1, "0", nullptr, false, none},
    {"Opt_SynchVK", B, 1, "1", nullptr, false, none},
    {"BAC_COVbroadcast", B, 1, "0", "0", false, none},
    {"BAC_DeviceName", T, 80, nullptr, "QMT/S-BACnet", false, none},
    {"BAC_DevLocation", T, 80, "Lüftungszentrale xyz", "Lüftungszentrale xyz", false, none},
    {"RS232_Logging", B, 1, "1", "1", false, none},
    {"Wrtn_ErkLz1Min", D, 8, nullptr, nullptr, false, 10},
    {"Wrtn_ErkLz1Max", D, 8, nullptr, nullptr, false, 5 * 60},
    {"Wrtn_ErkLz2Min", D, 8, nullptr, nullptr, false, 3},
    {"Wrtn_ErkLz2Max", D, 8, nullptr, nullptr, false, 20},
}};

} // namespace

// at() throws std::out_of_range for any index outside 0 to 61.
const TColumn& Column(int i)
{
    return c_columns.at(static_cast<std::size_t>(i));
}

// The pointer type picks the conversion in ValueOf and ReadInto: case 1 gives a LONG, and case 2
// gives a BYTE that is truncated when read. A column's name prefix does not always name the
// sub-record: Prot_Timeout goes to m_rs232.m_nComTimeout, and Wchn_DeleteDirect goes to m_opt.
TMember Member(CPropCard& c, int i)
{
    // clang-format off
    switch (i)
    {
    case 0: return &c.m_strSgnt;
    case 1: return &c.m_prot.m_nProtId;
    case 2: return &c.m_prot.m_nSpsDB;
    case 3: return &c.m_prot.m_nSpsExtDB;
    case 4: return &c.m_prot.m_nSpsErrDB;
    case 5: return &c.m_rs232.m_nComPort;
    case 6: return &c.m_wchn.m_bWchn;
    case 7: return &c.m_opt.m_nModuls;
    case 8: return &c.m_opt.m_bSample;
    case 9: return &c.m_prot.m_nSpsNextVdw;
    case 10: return &c.m_prot.m_nModbusSA;
    case 11: return &c.m_prot.m_nModbusRO;
    case 12: return &c.m_opt.m_bRecurs;
    case 13: return &c.m_prot.m_nLastRegNr;
    case 14: return &c.m_wchn.m_bLogFile;
    case 15: return &c.m_wchn.m_bLogAll;
    case 16: return &c.m_wrtn.m_tsLz1Min;
    case 17: return &c.m_wrtn.m_tsLz1Max;
    case 18: return &c.m_wrtn.m_tsLz2Min;
    case 19: return &c.m_wrtn.m_tsLz2Max;
    case 20: return &c.m_wrtn.m_tsTimeout;
    case 21: return &c.m_wrtn.m_nRt1EndWait;
    case 22: return &c.m_wrtn.m_nPrecision;
    case 23: return &c.m_opt.m_bStateView;
    case 24: return &c.m_rs232.m_nComTimeout;
    case 25: return &c.m_wchn.m_bLogPrn;
    case 26: return &c.m_wchn.m_nLogPrnPort;
    case 27: return &c.m_wchn.m_bLogIntCode;
    case 28: return &c.m_opt.m_bDeleteDirect;
    case 29: return &c.m_strProjName;
    case 30: return &c.m_strProjLocation;
    case 31: return &c.m_strProjContact;
    case 32: return &c.m_nVkUnusedOuts;
    case 33: return &c.m_wchn.m_bForeground;
    case 34: return &c.m_wchn.m_bBlockUnusedEAs;
    case 35: return &c.m_opt.m_bWatchTestprot;
    case 36: return &c.m_opt.m_bServiceFunc;
    case 37: return &c.m_wchn.m_bWatchShowState;
    case 38: return &c.m_bac.m_bDHCPenabled;
    case 39: return &c.m_bac.m_bAutoClockSet;
    case 40: return &c.m_bac.m_strDeviceDescr;
    case 41: return &c.m_bac.m_nIPaddress;
    case 42: return &c.m_bac.m_nSubnet;
    case 43: return &c.m_bac.m_nIPgateway;
    case 44: return &c.m_bac.m_nDevInstance;
    case 45: return &c.m_bac.m_nUDPport;
    case 46: return &c.m_wrtn.m_nWrtnMaxLaufzeit;
    case 47: return &c.m_wchn.m_nVerify;
    case 48: return &c.m_bac.m_bMotorAlarming;
    case 49: return &c.m_opt.m_bShowIOname2;
    case 50: return &c.m_opt.m_bSynch;
    case 51: return &c.m_bac.m_bAlarmBC;
    case 52: return &c.m_opt.m_bSynchDef;
    case 53: return &c.m_opt.m_bSynchVK;
    case 54: return &c.m_bac.m_bCOVbroadcast;
    case 55: return &c.m_bac.m_strDeviceName;
    case 56: return &c.m_bac.m_strDevLocation;
    case 57: return &c.m_rs232.m_bLogging;
    case 58: return &c.m_wrtn.m_tsErkLz1Min;
    case 59: return &c.m_wrtn.m_tsErkLz1Max;
    case 60: return &c.m_wrtn.m_tsErkLz2Min;
    case 61: return &c.m_wrtn.m_tsErkLz2Max;
    // Reached for any index past 61 or below 0, matching Column.
    default: throw std::out_of_range("Prop column");
    }
    // clang-format on
}

} // namespace NProp
