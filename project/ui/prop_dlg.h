// The options sheet "Einstellungen": six pages over the project settings. It reads the settings
// row into its pages when it opens; OK checks the pages, copies them into the live settings,
// has the central unit take the parameters again and writes the row.
#pragma once

#include "platform/db/oledatetime.h"
#include "platform/ui/ipaddress.h"
#include "platform/ui/propsheet.h"

#include <memory>

class CPropCard;
class CPropDlg;
class CPropMngr;

// Page 144 "Protokollparameter".
class CPropProtDlg : public CPropertyPage
{
  public:
    enum
    {
        IDD = 144,
        IDC_PROT_NONE = 1080, // to 1083: kein, PC, 3964R, MODBUS
        IDC_PROT_PC = 1081,
        IDC_PROT_3964R = 1082,
        IDC_PROT_MODBUS = 1083,
        IDC_SPS_DB = 1108,
        IDC_SPS_EXT_DB = 1088,
        IDC_SPS_ERR_DB = 1089,
        IDC_SPS_NEXT_VDW = 1104,
        IDC_MODBUS_SA = 1118,
        IDC_MODBUS_RO = 1119,
        IDC_LAST_REG_NR = 1129,
    };
    CPropProtDlg();

    int m_nProtId = 0; // index of the radio, -1 none
    UINT m_nSpsDB = 0;
    UINT m_nSpsExtDB = 0;
    UINT m_nSpsErrDB = 0;
    UINT m_nSpsNextVdw = 0;
    UINT m_nModbusSA = 0;
    UINT m_nModbusRO = 0;
    UINT m_nLastRegNr = 0;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Page 143 "Serielle Schnittstelle".
class CPropRs232Dlg : public CPropertyPage
{
  public:
    enum
    {
        IDD = 143,
        IDC_COM_PORT = 1079,
        IDC_COM_TIMEOUT = 1204,
        IDC_LOGGING = 1341,
    };
    CPropRs232Dlg();

    UINT m_nComPort = 1;
    UINT m_nComTimeout = 120;
    int m_bLogging = 0;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Page 152 "Wartung".
class CPropWrtnDlg : public CPropertyPage
{
  public:
    enum
    {
        IDD = 152,
        IDC_LZ1_MIN = 1155,
        IDC_LZ1_MAX = 1156,
        IDC_LZ2_MIN = 1157,
        IDC_LZ2_MAX = 1158,
        IDC_ERK_LZ1_MIN = 1150,
        IDC_ERK_LZ1_MAX = 1151,
        IDC_ERK_LZ2_MIN = 1152,
        IDC_ERK_LZ2_MAX = 1153,
        IDC_TIMEOUT = 1179,
        IDC_RT1_END_WAIT = 1200,
        IDC_PRECISION_1S = 1137, // to 1140: 1s, 3s, 5s, 10s
        IDC_MAX_RUNTIME = 1154,
    };
    CPropWrtnDlg();

    COleDateTimeSpan m_tsLz1Min, m_tsLz1Max, m_tsLz2Min, m_tsLz2Max;
    COleDateTimeSpan m_tsErkLz1Min, m_tsErkLz1Max, m_tsErkLz2Min, m_tsErkLz2Max;
    COleDateTimeSpan m_tsTimeout;
    UINT m_nRt1EndWait = 0;
    int m_nPrecision = 0; // index of the radio
    int m_nMaxLaufzeit = 5;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Page 162 "Überwachung".
class CPropWchnDlg : public CPropertyPage
{
  public:
    enum
    {
        IDD = 162,
        IDC_WCHN = 1220,
        IDC_WATCH_SHOW_STATE = 1228,
        IDC_LOG_FILE = 1221,
        IDC_LOG_INT_CODE = 1225,
        IDC_FOREGROUND = 1226,
        IDC_LOG_ALL = 1222,
        IDC_BLOCK_UNUSED = 1227,
        IDC_VERIFY_NONE = 1316, // to 1319
        IDC_LOG_PRN = 1223,
        IDC_LOG_PRN_PORT = 1224,
    };
    CPropWchnDlg();

    int m_bWchn = 0;
    int m_bWatchShowState = 0;
    int m_bLogFile = 0;
    int m_bLogIntCode = 0;
    int m_bForeground = 0;
    int m_bLogAll = 0;
    int m_bBlockUnusedEAs = 0;
    int m_nVerify = 0;
    int m_bLogPrn = 0;
    UINT m_nLogPrnPort = 1;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Page 145 "Optionen".
class CPropOptDlg : public CPropertyPage
{
  public:
    enum
    {
        IDD = 145,
        IDC_STATE_VIEW = 1203,
        IDC_WATCH_TESTPROT = 1206,
        IDC_SHOW_IONAME2 = 1207,
        IDC_RECURS = 1128,
        IDC_DELETE_DIRECT = 1204,
        IDC_SYNCH = 1208,
        IDC_SYNCH_DEF = 1209,
        IDC_SYNCH_VK = 1210,
        IDC_SAMPLE = 1103,
        IDC_MODULS = 1097,
        IDC_SIGNATURE = 1096,
    };
    CPropOptDlg();

    int m_bStateView = 0;
    int m_bWatchTestprot = 0;
    int m_bShowIOname2 = 0;
    int m_bRecurs = 0;
    int m_bDeleteDirect = 0;
    int m_bSynch = 0;
    int m_bSynchDef = 0;
    int m_bSynchVK = 0;
    int m_bSample = 0;
    UINT m_nModuls = 0;
    CString m_strSgnt; // shown only

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Page 204 "BACnet Protocol".
class CPropBACnetDlg : public CPropertyPage
{
  public:
    enum
    {
        IDD = 204,
        IDC_DEVICE_NAME = 1287,
        IDC_DEVICE_DESCR = 1282,
        IDC_DEV_INSTANCE = 1109,
        IDC_UDP_PORT = 1283,
        IDC_DEV_LOCATION = 1288,
        IDC_DHCP = 1286,
        IDC_IP_ADDRESS = 1281,
        IDC_SUBNET = 1284,
        IDC_GATEWAY = 1285,
        IDC_MOTOR_ALARMING = 1130,
        IDC_ALARM_BC = 1131,
        IDC_COV_BROADCAST = 1132,
        IDC_AUTO_CLOCK = 1129,
    };
    explicit CPropBACnetDlg(CPropDlg& sheet);

    CString m_strDeviceName;
    CString m_strDeviceDescr;
    UINT m_nDevInstance = 1234;
    int m_nUDPport = 47808;
    CString m_strDevLocation;
    int m_bDHCPenabled = 0;
    DWORD m_nIPaddress = 0;
    DWORD m_nSubnet = 0;
    DWORD m_nIPgateway = 0;
    int m_bMotorAlarming = 0;
    int m_bAlarmBC = 0;
    int m_bCOVbroadcast = 0;
    int m_bAutoClockSet = 0;

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  private:
    void OnChanged();
    void OnClicked(UINT nID);
    void OnDhcp();
    void EnableAddresses();

    CPropDlg& m_sheet;
    CIPAddressCtrl m_ipAddress;
    CIPAddressCtrl m_ipSubnet;
    CIPAddressCtrl m_ipGateway;
};

class CPropDlg : public CPropertySheet
{
  public:
    // Makes the settings manager of the open project when there is none yet.
    explicit CPropDlg(const char* pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropDlg() override;

    // True once the user changed a BACnet/IP parameter on its page (the DHCP box aside).
    bool IsBacnetChanged() const
    {
        return m_bBacnetChanged;
    }
    void SetBacnetChanged()
    {
        m_bBacnetChanged = true;
    }

    CPropProtDlg m_prot;
    CPropRs232Dlg m_rs232;
    CPropWrtnDlg m_wrtn;
    CPropWchnDlg m_wchn;
    CPropOptDlg m_opt;
    CPropBACnetDlg m_bac;

  protected:
    BOOL OnInitDialog() override;
    // Stores the pages; the sheet stays open when they are refused.
    void OnOK() override;
    void OnCancel() override;

  private:
    // Copies the row into the pages.
    void LoadPages(const CPropCard& card);
    // Checks the pages and stores them; FALSE (nothing stored) when refused.
    BOOL Save();
    // The first refusal of the data blocks, else null.
    const char* CheckDataBlocks() const;
    void CopyPages(CPropCard& card) const;

    bool m_bBacnetChanged = false;
};
