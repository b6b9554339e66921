// Property sheets: two pages, the second made when first shown; leaving a page checks it and a
// refusal keeps it; OK reads every page that was shown, Escape changes nothing.
#include "platform/ui/dlgdata.h"
#include "platform/ui/propsheet.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"

#include <QTabWidget>

#include <gtest/gtest.h>

namespace
{

// Tests a property sheet with two pages: a serial port page whose port number must be 1 to 99 plus
// a log check, and a monitoring page with a check and three radio buttons. CSettingsSheet owns
// both pages as members. The tests run it through NTest::RunModal. They check that the second page
// has no widget until its tab is shown. They also check that switching tabs or pressing OK
// validates the port page, and that a refusal keeps that page active and the sheet open.
const NDlg::CDlgTemplate& PortTemplate()
{
    using namespace NDlg;
    static const CDlgTemplate res{143, "Serielle Schnittstelle", {
        Field("COM-Port Nummer", Edit(1079).Chars(4)),
        Check(1341, "in Logdatei mitschneiden"),
    }};
    return res;
}

const NDlg::CDlgTemplate& WatchTemplate()
{
    using namespace NDlg;
    static const CDlgTemplate res{162, "Überwachung", {
        Check(1220, "Überwachung beim Start aktivieren"),
        Group("Pegeländerung überprüfen für", {
            Radio(1316, "kein Modul"), Radio(1317, "PELZAN-Module"), Radio(1318, "alle Modultypen"),
        }),
    }};
    return res;
}

class CPortPage : public CPropertyPage
{
  public:
    CPortPage() : CPropertyPage(PortTemplate())
    {
    }
    UINT m_nPort = 1;
    int m_nLog = 0;
    int m_nOk = 0;

  protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, 1079, m_nPort);
        // This range check runs when the page is saved. Typing 100 fails it, which causes the
        // second test's message box and keeps the sheet on the page, both for the tab switch and
        // for OK.
        DDV_MinMaxUInt(pDX, m_nPort, 1, 99);
        DDX_Check(pDX, 1341, m_nLog);
    }
    // Only counts the calls: 1 after an OK that succeeds, 0 when OK is refused and the sheet is
    // then left with Escape.
    void OnOK() override
    {
        ++m_nOk;
    }
};

class CWatchPage : public CPropertyPage
{
  public:
    CWatchPage() : CPropertyPage(WatchTemplate())
    {
    }
    int m_nOn = 1;
    // DDX_Radio counts from 1316, so 2 checks 1318 at first, and clicking 1316 stores 0.
    int m_nVerify = 2;

  protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Check(pDX, 1220, m_nOn);
        DDX_Radio(pDX, 1316, m_nVerify);
    }
};

class CSettingsSheet : public CPropertySheet
{
  public:
    CSettingsSheet() : CPropertySheet("Einstellungen")
    {
        // Pages are added in this order, so tab 0 is the port page, tab 1 the monitoring page, and
        // the port page is the one active at the start.
        AddPage(&m_port);
        AddPage(&m_watch);
    }
    CPortPage m_port;
    CWatchPage m_watch;
};

QTabWidget* Tabs(QWidget* w)
{
    return w->findChild<QTabWidget*>();
}

TEST(PropertySheet, SecondPageIsMadeWhenShownAndOKReadsBoth)
{
    CSettingsSheet sheet;
    const long long result = NTest::RunModal(sheet, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Einstellungen");
        ASSERT_EQ(Tabs(w)->count(), 2);
        EXPECT_EQ(Tabs(w)->tabText(0), "Serielle Schnittstelle");
        EXPECT_EQ(Tabs(w)->tabText(1), "Überwachung");
        EXPECT_EQ(sheet.GetActivePage(), &sheet.m_port);
        EXPECT_EQ(NTest::TextOf(w, 1079), "1");
        EXPECT_EQ(sheet.m_watch.GetWidget(), nullptr);

        NTest::TypeInto(w, 1079, "7");
        Tabs(w)->setCurrentIndex(1);
        EXPECT_EQ(sheet.GetActivePage(), &sheet.m_watch);
        EXPECT_TRUE(NTest::IsChecked(w, 1318));
        NTest::SavePicture(w, "propsheet_watch");
        NTest::ClickButton(w, 1316);
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(sheet.m_port.m_nPort, 7u);
    EXPECT_EQ(sheet.m_watch.m_nVerify, 0);
    EXPECT_EQ(sheet.m_port.m_nOk, 1);
}

TEST(PropertySheet, PageWithWrongDataCannotBeLeft)
{
    CSettingsSheet sheet;
    // Two answers: one for the box of the refused tab switch, one for the box of the refused OK.
    NTest::CMsgBoxAnswerer boxes({IDOK, IDOK});
    const long long result = NTest::RunModal(sheet, [&](QWidget* w) {
        NTest::TypeInto(w, 1079, "100");
        Tabs(w)->setCurrentIndex(1);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, "Geben Sie eine ganze Zahl zwischen 1 und 99 ein.");
        EXPECT_EQ(Tabs(w)->currentIndex(), 0);
        EXPECT_EQ(sheet.GetActivePage(), &sheet.m_port);
        EXPECT_EQ(sheet.m_watch.GetWidget(), nullptr);
        // OK refuses in the same way and keeps the sheet open.
        NTest::ClickButton(w, IDOK);
        EXPECT_EQ(boxes.Count(), 2);
        EXPECT_TRUE(w->isVisible());
        NTest::PressEscape(w);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(sheet.m_port.m_nOk, 0);
}

} // namespace
