/*
 * Loads the project settings row into the six pages of the options sheet and, on OK, checks the
 * pages, writes them back and updates the live settings card. OnInitDialog reads the row through
 * the global settings manager. LoadPages replaces stored values that are unset or out of range
 * with defaults. Save reads the active page, checks the data blocks and builds a copy of the live
 * card from the pages. It writes that copy as the row, and only then replaces the live card and
 * raises the pending flags in the property hooks. ForEachCheck and ForEachTime list the shared
 * fields once for both directions.
 */
#include "project/ui/prop_dlg.h"

#include "framework/dbmanager.h"
#include "framework/excp.h"
#include "framework/logfile.h"
#include "platform/base/msgbox.h"
#include "platform/db/dao.h"
#include "project/prop_hooks.h"
#include "project/prop_ipcheck.h"
#include "project/prop_mngr.h"

#include <cstdio>

namespace
{

const char c_szNoMngr[] = "Property manager not loaded.";
const char c_szExtDb[] = "Der erweiterte DB muß mindestens um 4 größer als der Standard-DB sein.";
const char c_szErrDb[] = "Der Fehler-DB muß mindestens um 4 größer als der erweiterte DB sein.";
const char c_szNotStored[] = "Die Einstellungen konnten nicht gespeichert werden.";

// LoadPages shows these when the stored address or gateway is below 5, or when the stored mask is
// no subnet mask.
constexpr DWORD c_nDefaultIp = 0xC0A8001E;
constexpr DWORD c_nDefaultGateway = 0xC0A80001;
constexpr DWORD c_nDefaultMask = 0xFFFFFF00;

// Measuring resolution in seconds and the index of its radio button.
int PrecisionIndex(LONG nSeconds)
{
    // The radios are 1 s, 3 s, 5 s and 10 s in that order. Any other stored value, e.g. 7, selects
    // the 1 s radio and is written back as 1.
    switch (nSeconds)
    {
    case 3: return 1;
    case 5: return 2;
    case 10: return 3;
    default: return 0;
    }
}

LONG PrecisionSeconds(int nIndex)
{
    static const LONG s_seconds[] = {1, 3, 5, 10};
    // Index 0 and -1 (no radio chosen) both give 1 s; index 2 gives 5 s.
    return nIndex >= 1 && nIndex <= 3 ? s_seconds[nIndex] : 1;
}

// The check boxes of the pages with their settings, for loading and storing alike.
template <class TDlg, class TCard, class F> void ForEachCheck(TDlg& d, TCard& c, F f)
{
    // The page members are int and the card members BOOL. One list serves LoadPages and CopyPages,
    // so a new box needs one line here and both directions follow.
    f(d.m_rs232.m_bLogging, c.m_rs232.m_bLogging);
    f(d.m_wchn.m_bWchn, c.m_wchn.m_bWchn);
    f(d.m_wchn.m_bWatchShowState, c.m_wchn.m_bWatchShowState);
    f(d.m_wchn.m_bLogFile, c.m_wchn.m_bLogFile);
    f(d.m_wchn.m_bLogIntCode, c.m_wchn.m_bLogIntCode);
    f(d.m_wchn.m_bForeground, c.m_wchn.m_bForeground);
    f(d.m_wchn.m_bLogAll, c.m_wchn.m_bLogAll);
    f(d.m_wchn.m_bBlockUnusedEAs, c.m_wchn.m_bBlockUnusedEAs);
    f(d.m_wchn.m_bLogPrn, c.m_wchn.m_bLogPrn);
    f(d.m_opt.m_bStateView, c.m_opt.m_bStateView);
    f(d.m_opt.m_bWatchTestprot, c.m_opt.m_bWatchTestprot);
    f(d.m_opt.m_bShowIOname2, c.m_opt.m_bShowIOname2);
    f(d.m_opt.m_bRecurs, c.m_opt.m_bRecurs);
    f(d.m_opt.m_bDeleteDirect, c.m_opt.m_bDeleteDirect);
    f(d.m_opt.m_bSynch, c.m_opt.m_bSynch);
    f(d.m_opt.m_bSynchDef, c.m_opt.m_bSynchDef);
    f(d.m_opt.m_bSynchVK, c.m_opt.m_bSynchVK);
    f(d.m_opt.m_bSample, c.m_opt.m_bSample);
    f(d.m_bac.m_bDHCPenabled, c.m_bac.m_bDHCPenabled);
    f(d.m_bac.m_bMotorAlarming, c.m_bac.m_bMotorAlarming);
    f(d.m_bac.m_bAlarmBC, c.m_bac.m_bAlarmBC);
    f(d.m_bac.m_bCOVbroadcast, c.m_bac.m_bCOVbroadcast);
    f(d.m_bac.m_bAutoClockSet, c.m_bac.m_bAutoClockSet);
}

// The time windows of the maintenance page with their settings.
template <class TDlg, class TCard, class F> void ForEachTime(TDlg& d, TCard& c, F f)
{
    // Same shape for the nine time spans of the maintenance page, which are copied unchanged.
    f(d.m_wrtn.m_tsLz1Min, c.m_wrtn.m_tsLz1Min);
    f(d.m_wrtn.m_tsLz1Max, c.m_wrtn.m_tsLz1Max);
    f(d.m_wrtn.m_tsLz2Min, c.m_wrtn.m_tsLz2Min);
    f(d.m_wrtn.m_tsLz2Max, c.m_wrtn.m_tsLz2Max);
    f(d.m_wrtn.m_tsErkLz1Min, c.m_wrtn.m_tsErkLz1Min);
    f(d.m_wrtn.m_tsErkLz1Max, c.m_wrtn.m_tsErkLz1Max);
    f(d.m_wrtn.m_tsErkLz2Min, c.m_wrtn.m_tsErkLz2Min);
    f(d.m_wrtn.m_tsErkLz2Max, c.m_wrtn.m_tsErkLz2Max);
    f(d.m_wrtn.m_tsTimeout, c.m_wrtn.m_tsTimeout);
}

} // namespace

CPropDlg::CPropDlg(const char* pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage), m_bac(*this)
{
    // The manager needs the project's database; without one the sheet refuses to open.
    if (!g_pPropMngr && g_pDbManager && g_pDbManager->GetDatabase())
        g_pPropMngr = new CPropMngr();
    // The order of AddPage is the order of the tabs, and so the meaning of iSelectPage.
    AddPage(&m_prot);
    AddPage(&m_rs232);
    AddPage(&m_wrtn);
    AddPage(&m_wchn);
    AddPage(&m_opt);
    AddPage(&m_bac);
}

CPropDlg::~CPropDlg() = default;

BOOL CPropDlg::OnInitDialog()
{
    // Without a manager the sheet cancels before any page is shown.
    if (!g_pPropMngr)
    {
        NPlat::MessageBox(GetSafeHwnd(), c_szNoMngr, "Fehler", MB_OK | MB_ICONWARNING);
        EndDialog(IDCANCEL);
        return FALSE;
    }
    // The pages start from the row in the database. Save starts from the live card, so settings
    // not on any page are stored as the live card holds them.
    CPropCard card;
    g_pPropMngr->OnRead(card);
    LoadPages(card);
    // The pages are loaded before the base initialization creates the first page, whose data
    // exchange then shows them.
    return CPropertySheet::OnInitDialog();
}

void CPropDlg::LoadPages(const CPropCard& card)
{
    ForEachCheck(*this, card, [](int& nPage, const BOOL& bSetting) { nPage = bSetting ? 1 : 0; });
    ForEachTime(*this, card, [](COleDateTimeSpan& page, const COleDateTimeSpan& setting) { page = setting; });
    m_prot.m_nProtId = card.m_prot.m_nProtId;
    m_prot.m_nSpsDB = card.m_prot.m_nSpsDB;
    m_prot.m_nSpsExtDB = card.m_prot.m_nSpsExtDB;
    m_prot.m_nSpsErrDB = card.m_prot.m_nSpsErrDB;
    m_prot.m_nSpsNextVdw = card.m_prot.m_nSpsNextVdw;
    m_prot.m_nModbusSA = card.m_prot.m_nModbusSA;
    m_prot.m_nModbusRO = card.m_prot.m_nModbusRO;
    m_prot.m_nLastRegNr = card.m_prot.m_nLastRegNr;

    m_rs232.m_nComPort = card.m_rs232.m_nComPort;
    m_rs232.m_nComTimeout = static_cast<UINT>(card.m_rs232.m_nComTimeout);

    const CPropCard::CWrtn& w = card.m_wrtn;
    m_wrtn.m_nRt1EndWait = static_cast<UINT>(w.m_nRt1EndWait);
    m_wrtn.m_nPrecision = PrecisionIndex(w.m_nPrecision);
    // A stored run time over 60 minutes, outside the page's 0..60 range, shows as 5.
    m_wrtn.m_nMaxLaufzeit = w.m_nWrtnMaxLaufzeit > 60 ? 5 : w.m_nWrtnMaxLaufzeit;

    const CPropCard::CWchn& c = card.m_wchn;
    m_wchn.m_nVerify = c.m_nVerify;
    // Port 0 shows as 1, the lower bound of the page's range 1..2.
    m_wchn.m_nLogPrnPort = c.m_nLogPrnPort == 0 ? 1 : static_cast<UINT>(c.m_nLogPrnPort);

    const CPropCard::COpt& o = card.m_opt;
    m_opt.m_nModuls = o.m_nModuls;
    m_opt.m_strSgnt = card.m_strSgnt;

    const CPropCard::CBac& b = card.m_bac;
    m_bac.m_strDeviceDescr = b.m_strDeviceDescr.IsEmpty() ? CString("QMT/S-BACnet Zentrale") : b.m_strDeviceDescr;
    m_bac.m_strDeviceName = b.m_strDeviceName;
    // A name under 3 characters is replaced by a fixed prefix plus the unit serial from the hooks;
    // without hooks only the prefix is used.
    if (b.m_strDeviceName.GetLength() < 3)
    {
        const IPropHooks* pHooks = GetPropHooks();
        m_bac.m_strDeviceName = CString("QMT/S-D") + (pHooks ? pHooks->GetUnitSerial() : CString());
    }
    m_bac.m_strDevLocation = b.m_strDevLocation;
    // Values below 5 count as unset and show defaults; e.g. a stored UDP port 0 shows as 47808,
    // and an instance below 3 shows as 1234.
    m_bac.m_nIPaddress = b.m_nIPaddress < 5 ? c_nDefaultIp : b.m_nIPaddress;
    m_bac.m_nIPgateway = b.m_nIPgateway < 5 ? c_nDefaultGateway : b.m_nIPgateway;
    // Any subnet mask shows as stored; what is none shows as 255.255.255.0.
    m_bac.m_nSubnet = NPropIp::IsNetMask(b.m_nSubnet) ? b.m_nSubnet : c_nDefaultMask;
    m_bac.m_nUDPport = b.m_nUDPport < 5 ? 47808 : b.m_nUDPport;
    m_bac.m_nDevInstance = b.m_nDevInstance < 3 ? 1234U : static_cast<UINT>(b.m_nDevInstance);
}

void CPropDlg::OnOK()
{
    // A refused or failed save keeps the sheet open with the entries for correction.
    if (!Save())
        return;
    // EndDialog comes first. The BACnet/IP parameters are marked pending only when a BACnet field
    // was changed on its page.
    EndDialog(IDOK);
    if (m_bBacnetChanged)
        if (IPropHooks* pHooks = GetPropHooks())
            pHooks->SetBacnetIpPending();
}

void CPropDlg::OnCancel()
{
    CPropertySheet::OnCancel();
}

const char* CPropDlg::CheckDataBlocks() const
{
    // Data block 0 turns both checks off. Example: DB 10 needs an extended DB of at least 14 and
    // then an error DB of at least 18; an extended DB of 13 is refused with c_szExtDb.
    if (m_prot.m_nSpsDB == 0)
        return nullptr;
    if (m_prot.m_nSpsExtDB < m_prot.m_nSpsDB + 4)
        return c_szExtDb;
    if (m_prot.m_nSpsErrDB < m_prot.m_nSpsExtDB + 4)
        return c_szErrDb;
    return nullptr;
}

void CPropDlg::CopyPages(CPropCard& card) const
{
    // Any nonzero check state is stored as TRUE.
    ForEachCheck(*this, card, [](const int& nPage, BOOL& bSetting) { bSetting = nPage ? TRUE : FALSE; });
    ForEachTime(*this, card, [](const COleDateTimeSpan& page, COleDateTimeSpan& setting) { setting = page; });
    // The -1 of an unselected radio is stored as 0, the first radio.
    card.m_prot.m_nProtId = m_prot.m_nProtId < 0 ? 0 : m_prot.m_nProtId;
    // The page ranges keep data blocks within 0..255 and the numbers within 0..65535 once their
    // controls were read, so these casts keep the values whole.
    card.m_prot.m_nSpsDB = static_cast<BYTE>(m_prot.m_nSpsDB);
    card.m_prot.m_nSpsExtDB = static_cast<BYTE>(m_prot.m_nSpsExtDB);
    card.m_prot.m_nSpsErrDB = static_cast<BYTE>(m_prot.m_nSpsErrDB);
    card.m_prot.m_nSpsNextVdw = static_cast<WORD>(m_prot.m_nSpsNextVdw);
    card.m_prot.m_nModbusSA = static_cast<WORD>(m_prot.m_nModbusSA);
    card.m_prot.m_nModbusRO = static_cast<WORD>(m_prot.m_nModbusRO);
    card.m_prot.m_nLastRegNr = static_cast<WORD>(m_prot.m_nLastRegNr);

    card.m_rs232.m_nComPort = static_cast<BYTE>(m_rs232.m_nComPort);
    card.m_rs232.m_nComTimeout = static_cast<LONG>(m_rs232.m_nComTimeout);

    CPropCard::CWrtn& w = card.m_wrtn;
    w.m_nRt1EndWait = static_cast<LONG>(m_wrtn.m_nRt1EndWait);
    // The radio index goes back to seconds; see PrecisionSeconds.
    w.m_nPrecision = PrecisionSeconds(m_wrtn.m_nPrecision);
    w.m_nWrtnMaxLaufzeit = m_wrtn.m_nMaxLaufzeit;

    CPropCard::CWchn& c = card.m_wchn;
    // Same as the protocol radio: no verify radio chosen is stored as 0.
    c.m_nVerify = m_wchn.m_nVerify < 0 ? 0 : m_wchn.m_nVerify;
    c.m_nLogPrnPort = static_cast<LONG>(m_wchn.m_nLogPrnPort);

    CPropCard::COpt& o = card.m_opt;
    o.m_nModuls = static_cast<WORD>(m_opt.m_nModuls);

    CPropCard::CBac& b = card.m_bac;
    b.m_strDeviceName = m_bac.m_strDeviceName;
    b.m_strDeviceDescr = m_bac.m_strDeviceDescr;
    b.m_strDevLocation = m_bac.m_strDevLocation;
    b.m_nDevInstance = static_cast<LONG>(m_bac.m_nDevInstance);
    b.m_nUDPport = m_bac.m_nUDPport;
    // The addresses only from a page that was shown (its controls were read).
    if (m_bac.GetWidget())
    {
        // Without this condition, the defaults that LoadPages put in for stored values below 5 or
        // for a mask that is none would reach the row although the user never saw them.
        b.m_nIPaddress = m_bac.m_nIPaddress;
        b.m_nSubnet = m_bac.m_nSubnet;
        b.m_nIPgateway = m_bac.m_nIPgateway;
    }
}

BOOL CPropDlg::Save()
{
    // The active page is read first, because its latest entries are not yet in its members; a
    // refusal there keeps the sheet open.
    if (CPropertyPage* pPage = GetActivePage(); pPage && !pPage->UpdateData(TRUE))
        return FALSE;
    if (const char* pszRefusal = CheckDataBlocks())
    {
        NPlat::MessageBox(GetSafeHwnd(), pszRefusal, nullptr, MB_OK);
        return FALSE;
    }
    // The row first: the live settings change only when it was written.
    CPropCard card = GetLivePropCard();
    CopyPages(card);
    // A missing manager counts as a failed write.
    if (!g_pPropMngr || !g_pPropMngr->OnWrite(card))
    {
        NPlat::MessageBox(GetSafeHwnd(), c_szNotStored, nullptr, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    // The live card is replaced only now, so a failed write leaves both the row and the live card
    // unchanged.
    GetLivePropCard() = card;
    if (IPropHooks* pHooks = GetPropHooks())
        pHooks->SetParamsPending();
    // Logging of the serial communication follows the stored box at once.
    g_logComm.m_bEnabled = card.m_rs232.m_bLogging != FALSE;
    return TRUE;
}
