// The six pages of the options sheet: their resources and data exchange.
#include "platform/base/msgbox.h"
#include "platform/ui/dlgdata.h"
#include "project/ui/prop_dlg.h"
#include "project/prop_ipcheck.h"

#include <cstdio>
#include <regex>
#include <string>

namespace
{

// Shown when a time field does not match the pattern or is out of range.
const char c_szBadTime[] = "Geben Sie ein Datum und/oder eine Uhrzeit ein.";
// Shown whenever the serial page's data exchange finds a timeout of 0.
const char c_szTimeoutOff[] =
    "Die Schnittstellenüberwachung für externen Zugriff ist nun ausgeschaltet !\r\n"
    "Übersteuert die angeschlossene GLT/DDC ein Ausgangsregister, so bleibt dieser Ausgang immer so angesteuert.\r\n"
    "Nach Ablauf der Timeoutzeit erfolgt nun keine automatische Umschaltung in die Verknüpfungsberechnung !\r\n\r\n"
    "Wir empfehlen eine Timeoutzeit von 120 Sekunden.";

// A time span shown as a time of day ("hh:mm:ss"); read back from "h:mm" or "h:mm:ss".
void DDX_TimeOfDay(CDataExchange* pDX, int nIDC, COleDateTimeSpan& value)
{
    // The control is prepared first, so that a refusal refers to this edit.
    const HWND hCtrl = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate)
    {
        // The span is folded into one day, negatives included: 90000 s shows as "01:00:00", and
        // -3600 s shows as "23:00:00".
        const long long nSecs = ((value.GetTotalSeconds() % 86400) + 86400) % 86400;
        char sz[16];
        std::snprintf(sz, sizeof sz, "%02d:%02d:%02d", static_cast<int>(nSecs / 3600),
                      static_cast<int>(nSecs / 60 % 60), static_cast<int>(nSecs % 60));
        ::SetWindowText(hCtrl, sz);
        return;
    }
    // Text longer than 63 characters is cut.
    char sz[64] = {};
    ::GetWindowText(hCtrl, sz, sizeof sz);
    // Surrounding spaces are allowed and the seconds are optional: " 7:5 " reads as 07:05:00,
    // while "7.05" or "7:05:00:00" is refused.
    static const std::regex re(R"(\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*)");
    std::cmatch m;
    if (!std::regex_match(sz, m, re))
    {
        pDX->Refuse(c_szBadTime);
        return;
    }
    // stoi gets only one or two digits here, so it cannot overflow.
    const int h = std::stoi(m[1].str());
    const int min = std::stoi(m[2].str());
    const int s = m[3].matched ? std::stoi(m[3].str()) : 0;
    // The pattern admits values up to 99, so the ranges are checked here: "24:00" and "12:60" are
    // refused.
    if (h > 23 || min > 59 || s > 59)
    {
        pDX->Refuse(c_szBadTime);
        return;
    }
    // The day part is always 0, so a span of a day or more cannot be entered.
    value = COleDateTimeSpan(0, h, min, s);
}

// Exchanges the check state with the int members that the pages use for their boxes.
void DDX_Bool(CDataExchange* pDX, int nIDC, int& value)
{
    DDX_Check(pDX, nIDC, value);
}

// Each template is built once, on first use, and shared by every page of that kind.
const NDlg::CDlgTemplate& ProtTemplate()
{
    using namespace NDlg;
    using C = CPropProtDlg;
    static const CDlgTemplate res{C::IDD, "Protokollparameter", {
        Group("Protokoll", {
            Row({Radio(C::IDC_PROT_NONE, "&kein"), Radio(C::IDC_PROT_PC, "&PC"), Radio(C::IDC_PROT_3964R, "&3964R"),
                 Radio(C::IDC_PROT_MODBUS, "&MODBUS"), Stretch()}),
        }),
        Group("3964R", {
            Field("Erster Datenbaustein", Edit(C::IDC_SPS_DB).Chars(6)),
            Field("Erster erweiterter Datenbaustein", Edit(C::IDC_SPS_EXT_DB).Chars(6)),
            Field("Fehler-Datenbaustein", Edit(C::IDC_SPS_ERR_DB).Chars(6)),
            Field("Letztes vergebenes Datenwort", Edit(C::IDC_SPS_NEXT_VDW).Chars(6)),
        }),
        Group("MODBUS", {
            Field("Slave Adresse", Edit(C::IDC_MODBUS_SA).Chars(6)),
            Field("Register Offset", Edit(C::IDC_MODBUS_RO).Chars(6)),
            Field("Letzte vergebene Registernummer", Edit(C::IDC_LAST_REG_NR).Chars(6)),
        }),
        Stretch(),
    }};
    return res;
}

const NDlg::CDlgTemplate& Rs232Template()
{
    using namespace NDlg;
    using C = CPropRs232Dlg;
    static const CDlgTemplate res{C::IDD, "Serielle Schnittstelle", {
        Field("COM-Port Nummer", Edit(C::IDC_COM_PORT).Chars(4)),
        Check(C::IDC_LOGGING, "in Logdatei mitschneiden"),
        Group("Externer Zugriff", {
            Field("Timeoutzeit für externen Zugriff durch MODBUS oder 3964R in Sekunden",
                  Edit(C::IDC_COM_TIMEOUT).Chars(6)),
        }),
        Stretch(),
    }};
    return res;
}

const NDlg::CDlgTemplate& WrtnTemplate()
{
    using namespace NDlg;
    using C = CPropWrtnDlg;
    static const CDlgTemplate res{C::IDD, "Wartung", {
        Group("BSK", {
            Field("", Row({Static("minimal").Chars(9), Static("maximal").Chars(9), Stretch()})),
            Field("Zeitfenster Laufzeit 1 [Sek.]",
                  Row({Edit(C::IDC_LZ1_MIN).Chars(9), Edit(C::IDC_LZ1_MAX).Chars(9), Stretch()})),
            Field("Zeitfenster Laufzeit 2 [Sek.]",
                  Row({Edit(C::IDC_LZ2_MIN).Chars(9), Edit(C::IDC_LZ2_MAX).Chars(9), Stretch()})),
        }),
        Group("ERK", {
            Field("", Row({Static("minimal").Chars(9), Static("maximal").Chars(9), Stretch()})),
            Field("Zeitfenster Laufzeit 1 [Sek.]",
                  Row({Edit(C::IDC_ERK_LZ1_MIN).Chars(9), Edit(C::IDC_ERK_LZ1_MAX).Chars(9), Stretch()})),
            Field("Zeitfenster Laufzeit 2 [Sek.]",
                  Row({Edit(C::IDC_ERK_LZ2_MIN).Chars(9), Edit(C::IDC_ERK_LZ2_MAX).Chars(9), Stretch()})),
        }),
        Field("Timeout", Row({Edit(C::IDC_TIMEOUT).Chars(9), Static("sec."), Stretch()})),
        Field("Wartezeit nach LZ1", Row({Edit(C::IDC_RT1_END_WAIT).Chars(5), Static("%"), Stretch()})),
        Group("Auflösung der Messung", {
            Row({Radio(C::IDC_PRECISION_1S, "1s"), Radio(C::IDC_PRECISION_1S + 1, "3s"),
                 Radio(C::IDC_PRECISION_1S + 2, "5s"), Radio(C::IDC_PRECISION_1S + 3, "10s"), Stretch()}),
        }),
        Group("Laufzeitüberwachung :", {
            Field("max. Klappenlaufzeit", Row({Edit(C::IDC_MAX_RUNTIME).Chars(5), Static("min."), Stretch()})),
        }),
        Stretch(),
    }};
    return res;
}

const NDlg::CDlgTemplate& WchnTemplate()
{
    using namespace NDlg;
    using C = CPropWchnDlg;
    static const CDlgTemplate res{C::IDD, "Überwachung", {
        Check(C::IDC_WCHN, "Überwachung beim Start aktivieren"),
        Check(C::IDC_WATCH_SHOW_STATE, "Zustandsanzeige beim Start anzeigen"),
        Check(C::IDC_LOG_FILE, "Logdatei schreiben"),
        Check(C::IDC_LOG_INT_CODE, "Interne E/A-Kodierung anzeigen"),
        Check(C::IDC_FOREGROUND, "Bei Meldungseingang in den Vordergrund"),
        Group("Meldungfilter", {
            Check(C::IDC_LOG_ALL, "Interne Meldungen protokollieren"),
            Check(C::IDC_BLOCK_UNUSED, "Pegeländerungen unbenutzter\nEin- u. Ausgänge ausblenden"),
        }),
        Group("Pegeländerung überprüfen für", {
            Radio(C::IDC_VERIFY_NONE, "kein Modul"),
            Radio(C::IDC_VERIFY_NONE + 1, "PELZAN-Module"),
            Radio(C::IDC_VERIFY_NONE + 2, "PELZAN, Kabo, Duvo"),
            Radio(C::IDC_VERIFY_NONE + 3, "alle Modultypen"),
        }),
        Check(C::IDC_LOG_PRN, "Protokolldruck zeilenweise auf Endlospapier"),
        Field("LPT-Port", Edit(C::IDC_LOG_PRN_PORT).Chars(3)),
        Stretch(),
    }};
    return res;
}

const NDlg::CDlgTemplate& OptTemplate()
{
    using namespace NDlg;
    using C = CPropOptDlg;
    static const CDlgTemplate res{C::IDD, "Optionen", {
        Check(C::IDC_STATE_VIEW, "Zustandsanzeige"),
        Check(C::IDC_WATCH_TESTPROT, "Testprotokoll auch Überwachen"),
        Check(C::IDC_SHOW_IONAME2, "Wartungsname anzeigen"),
        Check(C::IDC_RECURS, "Rekursionen in Verknüpfungen zulassen"),
        Check(C::IDC_DELETE_DIRECT, "Löschen u. Speichern ohne Nachfragen"),
        Group("Synchronisation", {
            Check(C::IDC_SYNCH, "automatische Datensynchronisation"),
            Check(C::IDC_SYNCH_DEF, "Sollzustände der E/A's senden"),
            Check(C::IDC_SYNCH_VK, "Verknüpfungen übertragen"),
        }),
        Group("Info", {
            Check(C::IDC_SAMPLE, "Stichleitung Bus A"),
            Field("Module", Edit(C::IDC_MODULS).Chars(5)),
            Field("Signature", Edit(C::IDC_SIGNATURE, ES_READONLY).Chars(14)),
        }),
        Stretch(),
    }};
    return res;
}

const NDlg::CDlgTemplate& BACnetTemplate()
{
    using namespace NDlg;
    using C = CPropBACnetDlg;
    static const CDlgTemplate res{C::IDD, "BACnet Protocol", {
        Group("Gerät", {
            Field("Gerätename", Edit(C::IDC_DEVICE_NAME).Chars(30)),
            Field("Bezeichnung", Edit(C::IDC_DEVICE_DESCR).Chars(30)),
            Field("Einbauort", Edit(C::IDC_DEV_LOCATION).Chars(30)),
            Field("Device Instance", Edit(C::IDC_DEV_INSTANCE).Chars(10)),
            Field("UDP Port (47808)", Edit(C::IDC_UDP_PORT).Chars(7)),
        }),
        Group("Netzwerk", {
            Check(C::IDC_DHCP, "IP automatisch beziehen (DHCP)"),
            Field("IP Adresse (statisch)", IpAddress(C::IDC_IP_ADDRESS)),
            Field("Subnet Maske", IpAddress(C::IDC_SUBNET)),
            Field("IP Standardgateway", IpAddress(C::IDC_GATEWAY)),
        }),
        Group("Alarme", {
            Check(C::IDC_MOTOR_ALARMING, "spezielles Alarming für Motormodule"),
            Check(C::IDC_ALARM_BC, "Alarme an alle Geräte senden"),
            Check(C::IDC_COV_BROADCAST, "COV's an alle Geräte senden"),
            Check(C::IDC_AUTO_CLOCK, "Uhrzeit automatisch synchronisieren"),
        }),
        Stretch(),
    }};
    return res;
}

} // namespace

CPropProtDlg::CPropProtDlg() : CPropertyPage(ProtTemplate())
{
}

void CPropProtDlg::DoDataExchange(CDataExchange* pDX)
{
    // The four radios 1080 to 1083 give index 0 to 3, or -1 when none is set.
    DDX_Radio(pDX, IDC_PROT_NONE, m_nProtId);
    // The data blocks are bytes and the numbers words at the central unit: larger values are refused.
    DDX_Text(pDX, IDC_SPS_DB, m_nSpsDB);
    DDV_MinMaxUInt(pDX, m_nSpsDB, 0, 255);
    DDX_Text(pDX, IDC_SPS_EXT_DB, m_nSpsExtDB);
    DDV_MinMaxUInt(pDX, m_nSpsExtDB, 0, 255);
    DDX_Text(pDX, IDC_SPS_ERR_DB, m_nSpsErrDB);
    DDV_MinMaxUInt(pDX, m_nSpsErrDB, 0, 255);
    DDX_Text(pDX, IDC_SPS_NEXT_VDW, m_nSpsNextVdw);
    DDV_MinMaxUInt(pDX, m_nSpsNextVdw, 0, 65535);
    DDX_Text(pDX, IDC_MODBUS_SA, m_nModbusSA);
    DDV_MinMaxUInt(pDX, m_nModbusSA, 0, 65535);
    DDX_Text(pDX, IDC_MODBUS_RO, m_nModbusRO);
    DDV_MinMaxUInt(pDX, m_nModbusRO, 0, 65535);
    DDX_Text(pDX, IDC_LAST_REG_NR, m_nLastRegNr);
    DDV_MinMaxUInt(pDX, m_nLastRegNr, 0, 65535);
}

CPropRs232Dlg::CPropRs232Dlg() : CPropertyPage(Rs232Template())
{
}

void CPropRs232Dlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_COM_PORT, m_nComPort);
    // COM ports 1 to 99.
    DDV_MinMaxUInt(pDX, m_nComPort, 1, 99);
    DDX_Text(pDX, IDC_COM_TIMEOUT, m_nComTimeout);
    // Seconds 0 to 1200. The warning below explains what 0 means.
    DDV_MinMaxUInt(pDX, m_nComTimeout, 0, 1200);
    DDX_Bool(pDX, IDC_LOGGING, m_bLogging);
    // The warning appears on loading as well as on saving whenever the timeout is 0. Its answer is
    // not read, and the 0 stays.
    if (m_nComTimeout == 0)
        NPlat::MessageBox(GetSafeHwnd(), c_szTimeoutOff, "Warnung", MB_OKCANCEL | MB_ICONWARNING);
}

CPropWrtnDlg::CPropWrtnDlg() : CPropertyPage(WrtnTemplate())
{
}

void CPropWrtnDlg::DoDataExchange(CDataExchange* pDX)
{
    // Each time window is shown as hh:mm:ss and read back through DDX_TimeOfDay.
    DDX_TimeOfDay(pDX, IDC_LZ1_MIN, m_tsLz1Min);
    DDX_TimeOfDay(pDX, IDC_LZ1_MAX, m_tsLz1Max);
    DDX_TimeOfDay(pDX, IDC_LZ2_MIN, m_tsLz2Min);
    DDX_TimeOfDay(pDX, IDC_LZ2_MAX, m_tsLz2Max);
    DDX_TimeOfDay(pDX, IDC_ERK_LZ1_MIN, m_tsErkLz1Min);
    DDX_TimeOfDay(pDX, IDC_ERK_LZ1_MAX, m_tsErkLz1Max);
    DDX_TimeOfDay(pDX, IDC_ERK_LZ2_MIN, m_tsErkLz2Min);
    DDX_TimeOfDay(pDX, IDC_ERK_LZ2_MAX, m_tsErkLz2Max);
    DDX_TimeOfDay(pDX, IDC_TIMEOUT, m_tsTimeout);
    DDX_Text(pDX, IDC_RT1_END_WAIT, m_nRt1EndWait);
    DDV_MinMaxUInt(pDX, m_nRt1EndWait, 0, 999);
    // The radios 1137 to 1140 give index 0 to 3, the order that PrecisionIndex and
    // PrecisionSeconds use.
    DDX_Radio(pDX, IDC_PRECISION_1S, m_nPrecision);
    DDX_Text(pDX, IDC_MAX_RUNTIME, m_nMaxLaufzeit);
    // Minutes 0 to 60. LoadPages shows stored values above 60 as 5, so such a value is not refused
    // here.
    DDV_MinMaxInt(pDX, m_nMaxLaufzeit, 0, 60);
}

CPropWchnDlg::CPropWchnDlg() : CPropertyPage(WchnTemplate())
{
}

void CPropWchnDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Bool(pDX, IDC_WCHN, m_bWchn);
    DDX_Bool(pDX, IDC_WATCH_SHOW_STATE, m_bWatchShowState);
    DDX_Bool(pDX, IDC_LOG_FILE, m_bLogFile);
    DDX_Bool(pDX, IDC_LOG_INT_CODE, m_bLogIntCode);
    DDX_Bool(pDX, IDC_FOREGROUND, m_bForeground);
    DDX_Bool(pDX, IDC_LOG_ALL, m_bLogAll);
    DDX_Bool(pDX, IDC_BLOCK_UNUSED, m_bBlockUnusedEAs);
    // The radios 1316 to 1319 give index 0 to 3.
    DDX_Radio(pDX, IDC_VERIFY_NONE, m_nVerify);
    DDX_Bool(pDX, IDC_LOG_PRN, m_bLogPrn);
    DDX_Text(pDX, IDC_LOG_PRN_PORT, m_nLogPrnPort);
    // Only LPT1 and LPT2.
    DDV_MinMaxUInt(pDX, m_nLogPrnPort, 1, 2);
}

CPropOptDlg::CPropOptDlg() : CPropertyPage(OptTemplate())
{
}

void CPropOptDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Bool(pDX, IDC_STATE_VIEW, m_bStateView);
    DDX_Bool(pDX, IDC_WATCH_TESTPROT, m_bWatchTestprot);
    DDX_Bool(pDX, IDC_SHOW_IONAME2, m_bShowIOname2);
    DDX_Bool(pDX, IDC_RECURS, m_bRecurs);
    DDX_Bool(pDX, IDC_DELETE_DIRECT, m_bDeleteDirect);
    DDX_Bool(pDX, IDC_SYNCH, m_bSynch);
    DDX_Bool(pDX, IDC_SYNCH_DEF, m_bSynchDef);
    DDX_Bool(pDX, IDC_SYNCH_VK, m_bSynchVK);
    DDX_Bool(pDX, IDC_SAMPLE, m_bSample);
    DDX_Text(pDX, IDC_MODULS, m_nModuls);
    // Module count 0 to 999; CopyPages stores it as a WORD.
    DDV_MinMaxUInt(pDX, m_nModuls, 0, 999);
    // The signature is exchanged for display only: the template makes the edit read-only, and
    // CopyPages does not take it back.
    DDX_Text(pDX, IDC_SIGNATURE, m_strSgnt);
}

CPropBACnetDlg::CPropBACnetDlg(CPropDlg& sheet) : CPropertyPage(BACnetTemplate()), m_sheet(sheet)
{
    // Editing any of these five edits marks the BACnet data of the sheet as changed.
    for (int nID : {IDC_DEV_INSTANCE, IDC_UDP_PORT, IDC_DEVICE_DESCR, IDC_DEV_LOCATION, IDC_DEVICE_NAME})
        MapControl(EN_CHANGE, nID, &CPropBACnetDlg::OnChanged);
    // The range 1129 to 1132 covers the four alarm boxes, with 1130 and 1131 lying between its
    // ends.
    MapControlRange(BN_CLICKED, IDC_AUTO_CLOCK, IDC_COV_BROADCAST, &CPropBACnetDlg::OnClicked);
    // The DHCP box has its own handler and does not mark a change.
    MapControl(BN_CLICKED, IDC_DHCP, &CPropBACnetDlg::OnDhcp);
}

void CPropBACnetDlg::DoDataExchange(CDataExchange* pDX)
{
    // The IP controls are attached first, so that they are in place for the address exchange
    // below.
    DDX_Control(pDX, IDC_IP_ADDRESS, m_ipAddress);
    DDX_Control(pDX, IDC_SUBNET, m_ipSubnet);
    DDX_Control(pDX, IDC_GATEWAY, m_ipGateway);
    DDX_Text(pDX, IDC_DEVICE_NAME, m_strDeviceName);
    DDV_MaxChars(pDX, m_strDeviceName, 60);
    DDX_Text(pDX, IDC_DEVICE_DESCR, m_strDeviceDescr);
    DDV_MaxChars(pDX, m_strDeviceDescr, 80);
    DDX_Text(pDX, IDC_DEV_INSTANCE, m_nDevInstance);
    // Instance 1 to 5000000. LoadPages shows stored values below 3 as 1234.
    DDV_MinMaxUInt(pDX, m_nDevInstance, 1, 5000000);
    DDX_Text(pDX, IDC_UDP_PORT, m_nUDPport);
    DDV_MinMaxInt(pDX, m_nUDPport, 1, 65535);
    DDX_Text(pDX, IDC_DEV_LOCATION, m_strDevLocation);
    DDV_MaxChars(pDX, m_strDevLocation, 60);
    DDX_Bool(pDX, IDC_DHCP, m_bDHCPenabled);
    DDX_IPAddress(pDX, IDC_IP_ADDRESS, m_nIPaddress);
    DDX_IPAddress(pDX, IDC_SUBNET, m_nSubnet);
    DDX_IPAddress(pDX, IDC_GATEWAY, m_nIPgateway);
    // The addresses are checked only when saving with a static address; with DHCP on, they are
    // taken as entered.
    if (pDX->m_bSaveAndValidate && !m_bDHCPenabled)
        if (const NPropIp::CRefusal refusal = NPropIp::Check(m_nIPaddress, m_nSubnet, m_nIPgateway); refusal.pszText)
        {
            // nField 0, 1 or 2 picks the address, mask or gateway control, so the refusal refers
            // to the field it names.
            pDX->PrepareCtrl(refusal.nField == 0 ? IDC_IP_ADDRESS : refusal.nField == 1 ? IDC_SUBNET : IDC_GATEWAY);
            pDX->Refuse(refusal.pszText);
        }
    DDX_Bool(pDX, IDC_MOTOR_ALARMING, m_bMotorAlarming);
    DDX_Bool(pDX, IDC_ALARM_BC, m_bAlarmBC);
    DDX_Bool(pDX, IDC_COV_BROADCAST, m_bCOVbroadcast);
    DDX_Bool(pDX, IDC_AUTO_CLOCK, m_bAutoClockSet);
    // Runs in both directions, so the address controls follow the DHCP value just loaded or read.
    EnableAddresses();
}

BOOL CPropBACnetDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // A field change in any of the three address controls, reported as IPN_FIELDCHANGED with the
    // control ID in wParam, marks the BACnet data as changed.
    const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
    if (nm && nm->code == IPN_FIELDCHANGED &&
        (wParam == IDC_IP_ADDRESS || wParam == IDC_SUBNET || wParam == IDC_GATEWAY))
        OnChanged();
    // Every notification still goes on to the base handling.
    return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

void CPropBACnetDlg::OnChanged()
{
    m_sheet.SetBacnetChanged();
}

void CPropBACnetDlg::OnClicked(UINT)
{
    // The ID is not needed: any of the four alarm boxes counts as a change.
    m_sheet.SetBacnetChanged();
}

void CPropBACnetDlg::OnDhcp()
{
    // The member is flipped on each click, so EnableAddresses sees the new state before the next
    // data exchange reads the box.
    m_bDHCPenabled = m_bDHCPenabled ? 0 : 1;
    EnableAddresses();
}

void CPropBACnetDlg::EnableAddresses()
{
    // GetDlgItem gives null while the page window does not exist, and then nothing is changed.
    for (int nID : {IDC_IP_ADDRESS, IDC_SUBNET, IDC_GATEWAY})
        if (CWnd* pCtrl = GetDlgItem(nID))
            pCtrl->EnableWindow(!m_bDHCPenabled);
}
