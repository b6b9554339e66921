// The options sheet: every page loads the row, takes a change and stores it; refused entries keep
// the sheet open and store nothing; the warning of a time-out of 0; DHCP and the BACnet flag.
#include "tests/project/ui/prop_ui_fixture.h"

#include "project/ui/prop_dlg.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"

#include <QLineEdit>
#include <QTabWidget>

#include <functional>
#include <string>

namespace
{

using NTest::ClickButton;
using NTest::IsChecked;
using NTest::TextOf;
using NTest::TypeInto;

// These are the exact messages the sheet must show; the refusal cases compare them character for
// character.
const char c_szExtDb[] = "Der erweiterte DB muß mindestens um 4 größer als der Standard-DB sein.";
const char c_szErrDb[] = "Der Fehler-DB muß mindestens um 4 größer als der erweiterte DB sein.";
// This warning is expected both when the serial page opens with a time-out of 0 and again on
// saving.
const char c_szTimeoutOff[] =
    "Die Schnittstellenüberwachung für externen Zugriff ist nun ausgeschaltet !\r\n"
    "Übersteuert die angeschlossene GLT/DDC ein Ausgangsregister, so bleibt dieser Ausgang immer so angesteuert.\r\n"
    "Nach Ablauf der Timeoutzeit erfolgt nun keine automatische Umschaltung in die Verknüpfungsberechnung !\r\n\r\n"
    "Wir empfehlen eine Timeoutzeit von 120 Sekunden.";

// These are the tab indices of the sheet, used both with setCurrentIndex and as the sheet's start
// page.
enum EPage
{
    ePageProt,
    ePageRs232,
    ePageWrtn,
    ePageWchn,
    ePageOpt,
    ePageBac,
};

// This relies on the first QTabWidget found being the sheet's page tabs.
void ShowPage(QWidget* w, int nPage)
{
    w->findChild<QTabWidget*>()->setCurrentIndex(nPage);
}

using PropSheet = NTest::CPropUiFixture;

// Each page is checked, photographed and edited, and then a single OK must store every edit
// together, signal each kind of pending change once and update the live record.
TEST_F(PropSheet, EveryPageLoadsTakesAChangeAndStoresIt)
{
    // Each value exercises a display rule: 3-second and 5-minute spans, precision 10, a run time
    // above 60, a stored printer port of 0, and an empty BACnet name and description.
    Store([](CPropCard& c) {
        c.m_prot.m_nProtId = 2;
        c.m_rs232.m_nComPort = 4;
        c.m_wrtn.m_tsLz1Min = COleDateTimeSpan(0, 0, 0, 3);
        c.m_wrtn.m_tsErkLz2Max = COleDateTimeSpan(0, 0, 5, 0);
        c.m_wrtn.m_nPrecision = 10;
        c.m_wrtn.m_nWrtnMaxLaufzeit = 61;
        c.m_wchn.m_nLogPrnPort = 0;
        c.m_wchn.m_nVerify = 1;
        c.m_strSgnt = "1412262010";
        c.m_bac.m_strDeviceName = "";
        c.m_bac.m_strDeviceDescr = "";
        c.m_bac.m_nIPaddress = 0xC0A8010A;  // 192.168.1.10
        c.m_bac.m_nSubnet = 0xFFFF0000;     // any mask shows as stored
        c.m_bac.m_nIPgateway = 0xC0A80101;  // 192.168.1.1
        c.m_bac.m_nDevInstance = 2;
    });
    // The serial feeds the default BACnet device name that is checked on the last page.
    m_hooks.m_strSerial = "0012345";
    CPropDlg sheet("Einstellungen");
    const long long result = NTest::RunModal(sheet, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Einstellungen");
        const auto* tabs = w->findChild<QTabWidget*>();
        // There must be exactly six tabs, with captions in EPage order.
        ASSERT_EQ(tabs->count(), 6);
        const char* captions[] = {"Protokollparameter", "Serielle Schnittstelle", "Wartung",
                                  "Überwachung",        "Optionen",               "BACnet Protocol"};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(tabs->tabText(i), captions[i]);

        EXPECT_TRUE(IsChecked(w, 1082));
        EXPECT_EQ(TextOf(w, 1108), "20");
        EXPECT_EQ(TextOf(w, 1088), "30");
        EXPECT_EQ(TextOf(w, 1089), "40");
        NTest::SavePicture(w, "prop_page_prot");
        // After the click on another protocol choice and the Modbus entries, the stored protocol
        // id reads 3 instead of 2.
        ClickButton(w, 1083);
        TypeInto(w, 1118, "17");
        TypeInto(w, 1119, "40000");

        ShowPage(w, ePageRs232);
        EXPECT_EQ(TextOf(w, 1079), "4");
        EXPECT_EQ(TextOf(w, 1204), "120");
        EXPECT_TRUE(IsChecked(w, 1341));
        NTest::SavePicture(w, "prop_page_rs232");
        TypeInto(w, 1079, "3");
        ClickButton(w, 1341);

        ShowPage(w, ePageWrtn);
        EXPECT_EQ(TextOf(w, 1155), "00:00:03");
        EXPECT_EQ(TextOf(w, 1153), "00:05:00");
        EXPECT_TRUE(IsChecked(w, 1140)); // 10 s
        EXPECT_EQ(TextOf(w, 1154), "5"); // above 60 minutes shows as 5
        NTest::SavePicture(w, "prop_page_wrtn");
        // "0:00:04" without a leading zero is accepted as 4 seconds, and "00:12:00" is stored as a
        // 720-second time-out.
        TypeInto(w, 1155, "0:00:04");
        TypeInto(w, 1179, "00:12:00");
        ClickButton(w, 1138);
        TypeInto(w, 1154, "7");

        ShowPage(w, ePageWchn);
        EXPECT_EQ(TextOf(w, 1224), "1"); // a stored 0 shows as 1
        EXPECT_TRUE(IsChecked(w, 1317));
        NTest::SavePicture(w, "prop_page_wchn");
        ClickButton(w, 1220);
        ClickButton(w, 1318);
        TypeInto(w, 1224, "2");

        ShowPage(w, ePageOpt);
        EXPECT_EQ(TextOf(w, 1096), "1412262010");
        EXPECT_TRUE(NTest::ControlAs<QLineEdit>(w, 1096)->isReadOnly());
        NTest::SavePicture(w, "prop_page_opt");
        ClickButton(w, 1128);
        TypeInto(w, 1097, "12");

        ShowPage(w, ePageBac);
        // With an empty stored name and description, the page shows defaults: the name is built
        // from the unit serial and the description is a fixed text; the instance shows 1234
        // although 2 is stored, and 1234 is what OK then stores.
        EXPECT_EQ(TextOf(w, 1287), "QMT/S-D0012345");
        EXPECT_EQ(TextOf(w, 1282), "QMT/S-BACnet Zentrale");
        EXPECT_EQ(TextOf(w, 1109), "1234");
        EXPECT_EQ(TextOf(w, 1281), "192.168.1.10");
        EXPECT_EQ(TextOf(w, 1284), "255.255.0.0");
        EXPECT_EQ(TextOf(w, 1285), "192.168.1.1");
        EXPECT_TRUE(NTest::IsEnabled(w, 1281));
        NTest::SavePicture(w, "prop_page_bacnet");
        // Nothing is pending before OK, and IsBacnetChanged turns true only once the mask is
        // edited.
        EXPECT_EQ(m_hooks.m_nBacnetIp, 0);
        EXPECT_FALSE(sheet.IsBacnetChanged());
        TypeInto(w, 1284, "255.255.255.128");
        EXPECT_TRUE(sheet.IsBacnetChanged());
        ClickButton(w, IDOK);
    });
    EXPECT_EQ(result, IDOK);

    const CPropCard c = Stored();
    EXPECT_EQ(c.m_prot.m_nProtId, 3);
    EXPECT_EQ(c.m_prot.m_nModbusSA, 17);
    EXPECT_EQ(c.m_prot.m_nModbusRO, 40000);
    EXPECT_EQ(c.m_rs232.m_nComPort, 3);
    EXPECT_EQ(c.m_rs232.m_bLogging, 0);
    EXPECT_EQ(c.m_wrtn.m_tsLz1Min.GetTotalSeconds(), 4);
    EXPECT_EQ(c.m_wrtn.m_tsTimeout.GetTotalSeconds(), 720);
    // The 5-minute span was never edited, so it stays at 300 seconds.
    EXPECT_EQ(c.m_wrtn.m_tsErkLz2Max.GetTotalSeconds(), 300);
    EXPECT_EQ(c.m_wrtn.m_nPrecision, 3);
    EXPECT_EQ(c.m_wrtn.m_nWrtnMaxLaufzeit, 7);
    EXPECT_EQ(c.m_wchn.m_bWchn, 0);
    EXPECT_EQ(c.m_wchn.m_nVerify, 2);
    EXPECT_EQ(c.m_wchn.m_nLogPrnPort, 2);
    EXPECT_EQ(c.m_opt.m_bRecurs, 0);
    EXPECT_EQ(c.m_opt.m_nModuls, 12);
    // The read-only signature comes back exactly as stored.
    EXPECT_EQ(c.m_strSgnt, "1412262010");
    EXPECT_EQ(c.m_bac.m_strDeviceName, "QMT/S-D0012345");
    EXPECT_EQ(c.m_bac.m_strDeviceDescr, "QMT/S-BACnet Zentrale");
    EXPECT_EQ(c.m_bac.m_nDevInstance, 1234);
    EXPECT_EQ(c.m_bac.m_nIPaddress, 0xC0A8010Au);
    EXPECT_EQ(c.m_bac.m_nSubnet, 0xFFFFFF80u);
    EXPECT_EQ(c.m_bac.m_nIPgateway, 0xC0A80101u);
    // The live record is the row; the unit takes both kinds of parameters; logging follows.
    EXPECT_EQ(m_live.m_prot.m_nProtId, 3);
    EXPECT_EQ(m_live.m_bac.m_nSubnet, 0xFFFFFF80u);
    // Each counter is 1: one parameter notification and one BACnet-IP notification for the whole
    // OK, not one per page; the unticked logging box also switches g_logComm off, and TearDown
    // switches it back on.
    EXPECT_EQ(m_hooks.m_nParams, 1);
    EXPECT_EQ(m_hooks.m_nBacnetIp, 1);
    EXPECT_FALSE(g_logComm.m_bEnabled);
}

// OK on the first page stores without the BACnet page ever being shown, so the address 3 must come
// back untouched and no BACnet-IP change may be signalled.
TEST_F(PropSheet, PagesNeverShownKeepTheirStoredAddresses)
{
    Store([](CPropCard& c) { c.m_bac.m_nIPaddress = 3; });
    CPropDlg sheet("Einstellungen");
    EXPECT_EQ(NTest::RunModal(sheet, [](QWidget* w) { ClickButton(w, IDOK); }), IDOK);
    EXPECT_EQ(Stored().m_bac.m_nIPaddress, 3u);
    EXPECT_EQ(m_hooks.m_nParams, 1);
    EXPECT_EQ(m_hooks.m_nBacnetIp, 0);
}

// Each refusal case holds a name for the test, the page to open, the input to enter and the exact
// message it must produce.
struct CRefusalCase
{
    const char* pszCase;
    int nPage;
    std::function<void(QWidget*)> enter;
    const char* pszMessage;
};

// gtest prints a parameter through this overload, so a failing case shows its name instead of raw
// bytes.
void PrintTo(const CRefusalCase& c, std::ostream* os)
{
    *os << c.pszCase;
}

class PropSheetRefusal : public NTest::CPropUiFixture, public ::testing::WithParamInterface<CRefusalCase>
{
};

// For every refused entry there must be one box, the sheet must stay visible, and Escape must then
// end it with IDCANCEL; the row is unchanged, no hook is called, and the live record keeps the
// defaults SpsDB 20 and COM port 1.
TEST_P(PropSheetRefusal, KeepsTheSheetOpenAndStoresNothing)
{
    const CRefusalCase& t = GetParam();
    const std::string before = Row();
    CPropDlg sheet("Einstellungen");
    NTest::CMsgBoxAnswerer boxes({IDOK});
    const long long result = NTest::RunModal(sheet, [&](QWidget* w) {
        ShowPage(w, t.nPage);
        t.enter(w);
        ClickButton(w, IDOK);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, t.pszMessage);
        EXPECT_TRUE(w->isVisible());
        NTest::PressEscape(w);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Row(), before);
    EXPECT_EQ(m_hooks.m_nParams, 0);
    EXPECT_EQ(m_live.m_prot.m_nSpsDB, 20);
    EXPECT_EQ(m_live.m_rs232.m_nComPort, 1);
}

// With the defaults shown in the first test (first block 20, extended 30), an extended block of 23
// is only 3 above 20 and is refused, as is 10; an error block of 33 is 3 above 30 and is refused
// by the same at-least-4 rule.
INSTANTIATE_TEST_SUITE_P(
    Entries, PropSheetRefusal,
    ::testing::Values(
        CRefusalCase{"extended block 3 above the first", ePageProt,
                     [](QWidget* w) { TypeInto(w, 1088, "23"); }, c_szExtDb},
        CRefusalCase{"extended block below the first", ePageProt,
                     [](QWidget* w) { TypeInto(w, 1088, "10"); }, c_szExtDb},
        CRefusalCase{"error block 3 above the extended", ePageProt,
                     [](QWidget* w) { TypeInto(w, 1089, "33"); }, c_szErrDb},
        CRefusalCase{"data block above a byte", ePageProt, [](QWidget* w) { TypeInto(w, 1108, "300"); },
                     "Geben Sie eine ganze Zahl zwischen 0 und 255 ein."},
        CRefusalCase{"COM port 100", ePageRs232, [](QWidget* w) { TypeInto(w, 1079, "100"); },
                     "Geben Sie eine ganze Zahl zwischen 1 und 99 ein."},
        CRefusalCase{"time that is none", ePageWrtn, [](QWidget* w) { TypeInto(w, 1156, "12:7x"); },
                     "Geben Sie ein Datum und/oder eine Uhrzeit ein."},
        CRefusalCase{"minute 60", ePageWrtn, [](QWidget* w) { TypeInto(w, 1179, "0:60:00"); },
                     "Geben Sie ein Datum und/oder eine Uhrzeit ein."},
        CRefusalCase{"mask with a gap", ePageBac, [](QWidget* w) { TypeInto(w, 1284, "255.0.255.0"); },
                     "Die Subnet Maske ist ungültig."},
        CRefusalCase{"address of the net itself", ePageBac, [](QWidget* w) { TypeInto(w, 1281, "192.168.0.0"); },
                     "Die IP Adresse ist ungültig."},
        CRefusalCase{"loopback address", ePageBac, [](QWidget* w) { TypeInto(w, 1281, "127.0.0.1"); },
                     "Die IP Adresse ist ungültig."},
        CRefusalCase{"gateway in another net", ePageBac, [](QWidget* w) { TypeInto(w, 1285, "10.0.0.1"); },
                     "Das IP Standardgateway liegt nicht im Netz der IP Adresse."},
        CRefusalCase{"gateway is the address", ePageBac, [](QWidget* w) { TypeInto(w, 1285, "192.168.0.30"); },
                     "Das IP Standardgateway ist ungültig."}),
    [](const ::testing::TestParamInfo<CRefusalCase>& info) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes '_'; for example, "COM port 100" becomes "COM_port_100".
        std::string name = info.param.pszCase;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// A first block of 0 lifts the at-least-4 spacing, so 1 and 2 are accepted and stored exactly as
// typed.
TEST_F(PropSheet, FirstDataBlockZeroLeavesTheOtherBlocksFree)
{
    CPropDlg sheet("Einstellungen");
    NTest::RunModal(sheet, [&](QWidget* w) {
        TypeInto(w, 1108, "0");
        TypeInto(w, 1088, "1");
        TypeInto(w, 1089, "2");
        ClickButton(w, IDOK);
    });
    const CPropCard c = Stored();
    EXPECT_EQ(c.m_prot.m_nSpsDB, 0);
    EXPECT_EQ(c.m_prot.m_nSpsExtDB, 1);
    EXPECT_EQ(c.m_prot.m_nSpsErrDB, 2);
}

TEST_F(PropSheet, TimeoutZeroWarnsWhenShownAndWhenSaved)
{
    Store([](CPropCard& c) { c.m_rs232.m_nComTimeout = 0; });
    // Opening straight onto the serial page with a stored time-out of 0 raises the warning before
    // the lambda runs.
    CPropDlg sheet("Einstellungen", nullptr, ePageRs232);
    // The answer changes nothing.
    NTest::CMsgBoxAnswerer boxes({IDCANCEL, IDCANCEL});
    const long long result = NTest::RunModal(sheet, [&](QWidget* w) {
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, c_szTimeoutOff);
        EXPECT_EQ(boxes.Last().caption, "Warnung");
        EXPECT_EQ(boxes.Last().flags, UINT(MB_OKCANCEL | MB_ICONWARNING));
        ClickButton(w, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // A second box appears on saving; Cancel answers to both boxes neither block OK nor change the
    // stored 0.
    EXPECT_EQ(boxes.Count(), 2);
    EXPECT_EQ(Stored().m_rs232.m_nComTimeout, 0);
}

// Ticking DHCP disables the three address fields; the store records DHCP but counts only as a
// parameter change, not as a BACnet-IP one.
TEST_F(PropSheet, DhcpBoxDisablesTheAddressesAndIsNoBacnetChange)
{
    CPropDlg sheet("Einstellungen", nullptr, ePageBac);
    NTest::RunModal(sheet, [&](QWidget* w) {
        ClickButton(w, 1286);
        for (int nID : {1281, 1284, 1285})
            EXPECT_FALSE(NTest::IsEnabled(w, nID));
        ClickButton(w, IDOK);
    });
    EXPECT_EQ(Stored().m_bac.m_bDHCPenabled, 1);
    EXPECT_EQ(m_hooks.m_nParams, 1);
    EXPECT_EQ(m_hooks.m_nBacnetIp, 0);
}

TEST_F(PropSheet, BacnetClicksAndEditsMarkTheParametersPending)
{
    // The name edit alone, or any one of these clicks alone, must mark BACnet-IP pending; the
    // counter is reset each round because the fixture keeps it across iterations.
    for (int nID : {1129, 1130, 1131, 1132, 1282})
    {
        SCOPED_TRACE(nID);
        m_hooks.m_nBacnetIp = 0;
        CPropDlg sheet("Einstellungen", nullptr, ePageBac);
        NTest::RunModal(sheet, [&](QWidget* w) {
            if (nID == 1282)
                TypeInto(w, nID, "Zentrale Halle 2");
            else
                ClickButton(w, nID);
            ClickButton(w, IDOK);
        });
        EXPECT_EQ(m_hooks.m_nBacnetIp, 1);
    }
}

TEST_F(PropSheet, FailedWriteKeepsTheSheetOpenAndTheLiveSettings)
{
    CPropDlg sheet("Einstellungen", nullptr, ePageRs232);
    NTest::CMsgBoxAnswerer boxes({IDOK});
    NTest::RunModal(sheet, [&](QWidget* w) {
        TypeInto(w, 1079, "9");
        // Dropping the table after the edit makes the write on OK fail while the sheet is still
        // open.
        Exec("DROP TABLE Prop");
        ClickButton(w, IDOK);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, "Die Einstellungen konnten nicht gespeichert werden.");
        EXPECT_TRUE(w->isVisible());
        NTest::PressEscape(w);
    });
    EXPECT_EQ(m_live.m_rs232.m_nComPort, 1);
    EXPECT_EQ(m_hooks.m_nParams, 0);
}

// With neither a settings manager nor a database manager, the sheet refuses to open, shows an
// error box and creates no manager; g_pDbManager is set back afterwards for the rest of the test.
TEST_F(PropSheet, WithoutAProjectTheSheetDoesNotOpen)
{
    delete g_pPropMngr;
    g_pPropMngr = nullptr;
    g_pDbManager = nullptr;
    NTest::CMsgBoxAnswerer boxes({IDOK});
    CPropDlg sheet("Einstellungen");
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Property manager not loaded.");
    EXPECT_EQ(boxes.Last().caption, "Fehler");
    EXPECT_EQ(g_pPropMngr, nullptr);
    g_pDbManager = &m_db;
}

// When only the settings manager is missing, constructing the sheet creates one, and Escape then
// cancels as usual.
TEST_F(PropSheet, SheetMakesTheSettingsManagerWhenThereIsNone)
{
    delete g_pPropMngr;
    g_pPropMngr = nullptr;
    CPropDlg sheet("Einstellungen");
    EXPECT_NE(g_pPropMngr, nullptr);
    EXPECT_EQ(NTest::RunModal(sheet, [](QWidget* w) { NTest::PressEscape(w); }), IDCANCEL);
}

} // namespace
