// The project settings: the one row of the table "Prop".
#pragma once

#include "framework/mr.h"
#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"
#include "platform/db/oledatetime.h"

class CPropCard : public NMr::CCard
{
  public:
    // The protocol through which a building-management system reaches the central unit.
    enum EProtId
    {
        eProtNone = 0,
        eProtPC = 1,
        eProt3964R = 2,
        eProtModbus = 3,
    };

    class CProt
    {
      public:
        BOOL Is3964R() const
        {
            return m_nProtId == eProt3964R;
        }
        BOOL IsModbus() const
        {
            return m_nProtId == eProtModbus;
        }

        LONG m_nProtId = eProtPC;
        BYTE m_nSpsDB = 0;
        BYTE m_nSpsExtDB = 0;
        BYTE m_nSpsErrDB = 0;
        WORD m_nSpsNextVdw = 0;
        WORD m_nModbusSA = 0;
        WORD m_nModbusRO = 0;
        WORD m_nLastRegNr = 0;
    };

    class CRs232
    {
      public:
        BYTE m_nComPort = 1;
        LONG m_nComTimeout = 120; // seconds
        BOOL m_bLogging = TRUE;
    };

    // Time windows of damper maintenance.
    class CWrtn
    {
      public:
        COleDateTimeSpan m_tsErkLz1Min;
        COleDateTimeSpan m_tsErkLz1Max;
        COleDateTimeSpan m_tsErkLz2Min;
        COleDateTimeSpan m_tsErkLz2Max;
        COleDateTimeSpan m_tsLz1Min;
        COleDateTimeSpan m_tsLz1Max;
        COleDateTimeSpan m_tsLz2Min;
        COleDateTimeSpan m_tsLz2Max;
        COleDateTimeSpan m_tsTimeout;
        LONG m_nRt1EndWait = 0;      // percent
        LONG m_nPrecision = 0;       // seconds
        LONG m_nWrtnMaxLaufzeit = 5; // minutes
    };

    // Monitoring.
    class CWchn
    {
      public:
        BOOL m_bWchn = TRUE;
        BOOL m_bLogFile = FALSE;
        BOOL m_bLogAll = TRUE;
        BOOL m_bLogPrn = FALSE;
        BOOL m_bLogIntCode = FALSE;
        BOOL m_bBlockUnusedEAs = FALSE;
        LONG m_nLogPrnPort = 1;
        BOOL m_bForeground = TRUE;
        BOOL m_bWatchShowState = FALSE;
        LONG m_nVerify = 1;
    };

    class COpt
    {
      public:
        BOOL m_bSample = FALSE;
        WORD m_nModuls = 0;
        BOOL m_bRecurs = FALSE;
        BOOL m_bStateView = FALSE;
        BOOL m_bDeleteDirect = FALSE;
        BOOL m_bWatchTestprot = TRUE;
        BOOL m_bServiceFunc = TRUE;
        BOOL m_bShowIOname2 = FALSE;
        BOOL m_bSynch = FALSE;
        BOOL m_bSynchDef = FALSE;
        BOOL m_bSynchVK = TRUE;
    };

    // BACnet/IP device parameters. Addresses hold the first octet in the most significant byte.
    class CBac
    {
      public:
        BOOL m_bDHCPenabled = FALSE;
        BOOL m_bAutoClockSet = TRUE;
        CString m_strDeviceDescr = "QMT/S-BACnet Zentrale";
        CString m_strDeviceName;
        CString m_strDevLocation = "Lüftungszentrale xyz";
        DWORD m_nIPaddress = 0xC0A8001E;
        DWORD m_nSubnet = 0xFFFFFF00;
        DWORD m_nIPgateway = 0xC0A80001;
        LONG m_nDevInstance = 1234;
        LONG m_nUDPport = 47808;
        BOOL m_bMotorAlarming = TRUE;
        BOOL m_bAlarmBC = FALSE;
        BOOL m_bCOVbroadcast = FALSE;
    };

    CPropCard();
    CPropCard(const CPropCard& other) = default;
    CPropCard& operator=(const CPropCard& other) = default;
    ~CPropCard() override;

    void Clear() override;
    void CopyFrom(const NMr::CCard& other) override;
    BOOL IsEqual(const NMr::CCard& other) const override;

    CString m_strSgnt; // signature of the project state last sent to the central unit
    CString m_strProjName;
    CString m_strProjLocation;
    CString m_strProjContact;
    CProt m_prot;
    CRs232 m_rs232;
    CWrtn m_wrtn;
    CWchn m_wchn;
    COpt m_opt;
    LONG m_nVkUnusedOuts = 0; // how links treat outputs that no link drives
    CBac m_bac;
};

// The settings of the open project: the application's record, installed at start-up. Until one is
// installed, a record with the default settings stands in.
CPropCard& GetLivePropCard();
void SetLivePropCard(CPropCard* pCard);

// The 3964R address of a data word under the live settings; -1 for a negative word.
// The data block: the first data block (Prot_SpsDB) plus the word / 256.
int VdwToSpsDb(int nVdw);
// The extended data block: Prot_SpsExtDB plus the word / 256.
int VdwToErwDb(int nVdw);
// The word inside its block: the word modulo 256.
int VdwToSpsDw(int nVdw);
// The data word of a data block and a word inside it: (block - Prot_SpsDB) * 256 + word, cut to
// 16 bits.
int SpsDbDwToVdw(int nDb, int nDw);
