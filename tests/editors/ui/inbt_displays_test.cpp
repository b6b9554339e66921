// Commissioning with display modules off the bus, as a user meets it, against the simulated
// central unit on a pseudo-terminal with the real links and the compiler the application
// installs: displays off the bus while others move, the module editor and the channel assignment
// acting on a display off the bus. Judged by the project file and the unit's display table.
#include "editors/ui/flap_status_dlg.h"
#include "project/mldr_mngr.h"
#include "tests/editors/ui/inbt_links_fixture.h"
#include "tests/support/ui/dialog_driver.h"

#include <QComboBox>

#include <gmock/gmock.h>

#include <string>

namespace
{

using ::testing::HasSubstr;

class InbtDisplays : public NTest::InbtUpload
{
  protected:
    std::string DispqRows(const char* pszSnr)
    {
        return Rows("SELECT DISPQBusNr,DISPQ_Channel,MelderSnr,MelderBusNr,MelderEAID FROM DISPQ_Zuordnung WHERE "
                    "CAST(DISPQSnr AS INTEGER) = CAST(? AS INTEGER) AND MelderEAID > 0 ORDER BY DISPQ_Channel",
                    {CString(pszSnr)});
    }
};

// Two displays with a channel each: "300" at bus 2 (shows the Tirl at 1), "400" at bus 3 (shows
// the Tirl at 4).
class InbtTwoDisplays : public InbtDisplays
{
  protected:
    void SetUp() override
    {
        InbtDisplays::SetUp();
        Module("Tirl", "0000105", 1, "Flur");
        Module("DISPQ", "300", 2, "Treppe");
        Module("DISPQ", "0000400", 3, "Keller");
        Module("Tirl", "0000106", 4, "Dach");
        Exec("INSERT INTO DISPQ_Zuordnung (Id,DISPQBusNr,DISPQSnr,DISPQ_Channel,MelderSnr,MelderBusNr,MelderEAID,"
             "MelderType,Active) VALUES (1,2,'0000300',1,'0000105',1,1,'Tirl',1),"
             "(2,3,'0000400',1,'0000106',4,1,'Tirl',1)");
    }
};

// "300" is found nowhere while "400" moved to bus 2 and the Tirl of bus 4 to bus 3, in one run;
// the next run finds "300" behind them. Each display keeps its own channel all along; the unit's
// table carries only the displays on the bus, at their positions.
TEST_F(InbtTwoDisplays, OneOffTheBusAndOneMovedInTheSameRun)
{
    m_sim.SetModule(1, 105, "TIRL");
    m_sim.SetModule(2, 400, "DISPQ");
    m_sim.SetModule(3, 106, "TIRL");
    ASSERT_NO_FATAL_FAILURE(RunConfirmed());
    ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    ASSERT_EQ(BusTable(), "0000105:Tirl@1 0000106:Tirl@3 0000400:DISPQ@2 300:DISPQ@0");
    EXPECT_EQ(DispqRows("0000300"), "0,1,0000105,1,1;");
    EXPECT_EQ(DispqRows("0000400"), "2,1,0000106,3,1;");
    Settle();
    EXPECT_EQ(UploadDisplayTable(), "400@2: 1=33795;") << "bus 3, input 1, active";

    m_sim.SetModule(4, 300, "DISPQ");
    ASSERT_NO_FATAL_FAILURE(RunConfirmed());
    ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    EXPECT_EQ(BusTable(), "0000105:Tirl@1 0000106:Tirl@3 0000400:DISPQ@2 300:DISPQ@4");
    EXPECT_EQ(DispqRows("0000300"), "4,1,0000105,1,1;");
    EXPECT_EQ(DispqRows("0000400"), "2,1,0000106,3,1;");
    Settle();
    EXPECT_EQ(UploadDisplayTable(), "400@2: 1=33795;300@4: 1=33793;");
}

// Both off the bus in one run, both found again in the next at each other's position.
TEST_F(InbtTwoDisplays, BothOffTheBusThenFoundSwapped)
{
    m_sim.SetModule(1, 105, "TIRL");
    m_sim.SetModule(4, 106, "TIRL");
    ASSERT_NO_FATAL_FAILURE(RunConfirmed());
    ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    ASSERT_EQ(BusTable(), "0000105:Tirl@1 0000106:Tirl@4 0000400:DISPQ@0 300:DISPQ@0");
    Settle();
    EXPECT_EQ(UploadDisplayTable(), "");

    m_sim.SetModule(2, 400, "DISPQ");
    m_sim.SetModule(3, 300, "DISPQ");
    ASSERT_NO_FATAL_FAILURE(RunConfirmed());
    ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    EXPECT_EQ(DispqRows("0000300"), "3,1,0000105,1,1;");
    EXPECT_EQ(DispqRows("0000400"), "2,1,0000106,4,1;");
    Settle();
    EXPECT_EQ(UploadDisplayTable(), "400@2: 1=33796;300@3: 1=33793;");
}

// One display "300" at bus 2 showing the Tirl at bus 1, and a run that finds it nowhere.
class InbtDisplayAway : public InbtDisplays
{
  protected:
    void SetUp() override
    {
        InbtDisplays::SetUp();
        Module("Tirl", "0000105", 1, "Flur");
        Module("Tirl", "0000106", 3, "Dach");
        m_nDisplay = Module("DISPQ", "300", 2, "Treppe");
        Exec("INSERT INTO DISPQ_Zuordnung (Id,DISPQBusNr,DISPQSnr,DISPQ_Channel,MelderSnr,MelderBusNr,MelderEAID,"
             "MelderType,Active) VALUES (1,2,'0000300',1,'0000105',1,1,'Tirl',1)");
        m_sim.SetModule(1, 105, "TIRL");
        m_sim.SetModule(3, 106, "TIRL");
        ASSERT_NO_FATAL_FAILURE(RunConfirmed());
        ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
        ASSERT_EQ(BusTable(), "0000105:Tirl@1 0000106:Tirl@3 300:DISPQ@0");
        Settle();
    }
    LONG m_nDisplay = 0;
};

// The display was exchanged while it was off the bus: the user types the new serial in the module
// editor, the next run finds it at bus 2; its channels are the new serial's, at bus 2, in the file
// and in the unit's table.
TEST_F(InbtDisplayAway, SerialReplacedInTheEditorThenFound)
{
    NMldr::CCard card = Load(m_nDisplay);
    card.m_strSnr = "0000500";
    ASSERT_TRUE(Mngr().OnModifyCard(&card));
    Mngr().OnCloseCard();
    EXPECT_EQ(DispqRows("0000500"), "0,1,0000105,1,1;");
    m_sim.SetModule(2, 500, "DISPQ");
    ASSERT_NO_FATAL_FAILURE(RunConfirmed());
    ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    EXPECT_EQ(BusTable(), "0000105:Tirl@1 0000106:Tirl@3 0000500:DISPQ@2");
    EXPECT_EQ(DispqRows("0000500"), "2,1,0000105,1,1;");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DISPQ_Zuordnung WHERE DISPQSnr <> '0000500'"), "0;");
    Settle();
    EXPECT_EQ(UploadDisplayTable(), "500@2: 1=33793;");
}

// A new display found at the old display's position while the old one stays off the bus: the
// new one is made anew without channels, the old one keeps its own.
TEST_F(InbtDisplayAway, AnotherDisplayAtItsPositionTakesNoneOfItsChannels)
{
    m_sim.SetModule(2, 500, "DISPQ");
    ASSERT_NO_FATAL_FAILURE(RunConfirmed());
    ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    EXPECT_THAT(BusTable(), HasSubstr("300:DISPQ@0"));
    EXPECT_THAT(BusTable(), HasSubstr("0000500:DISPQ@2"));
    EXPECT_EQ(DispqRows("0000300"), "0,1,0000105,1,1;");
    EXPECT_EQ(DispqRows("0000500"), "");
    Settle();
    EXPECT_EQ(UploadDisplayTable(), "");
}

// The module editor retypes the display off the bus: its channels go with the type; the unit's
// table gets nothing of it, also once a module of the new type is found at bus 2.
TEST_F(InbtDisplayAway, RetypedInTheEditor)
{
    NMldr::CCard card = Load(m_nDisplay);
    Mngr().ChangeType(card, "Tirl");
    ASSERT_TRUE(Mngr().OnModifyCard(&card));
    Mngr().OnCloseCard();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DISPQ_Zuordnung"), "0;");
    m_sim.SetModule(2, 300, "TIRL");
    ASSERT_NO_FATAL_FAILURE(RunConfirmed());
    ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DISPQ_Zuordnung"), "0;");
    Settle();
    EXPECT_EQ(UploadDisplayTable(), "");
}

// The channel assignment window opened for the display off the bus (as the module editor opens it:
// its bus position 0): a second channel chosen and stored; the unit's table has no record while it
// is off the bus, and both channels once it is found at bus 2.
TEST_F(InbtDisplayAway, ChannelsAssignedWhileOffTheBus)
{
    CFlapStatusDlg dlg;
    dlg.m_strDispSnr = "300";
    dlg.m_nDispBus = 0;
    NTest::RunModal(dlg, [&](QWidget* w) {
        auto* combo = NTest::ControlAs<QComboBox>(w, CFlapStatusDlg::ChannelId(2));
        EXPECT_EQ(NTest::ControlAs<QComboBox>(w, CFlapStatusDlg::ChannelId(1))->currentText().toStdString(),
                  "0000105  Tirl   (E1,E2)");
        const int i = combo->findText("0000106  Tirl   (E1,E2)");
        ASSERT_GE(i, 0);
        combo->setCurrentIndex(i);
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(DispqRows("0000300"), "0,1,0000105,1,1;0,2,0000106,3,1;");
    EXPECT_EQ(UploadDisplayTable(), "");

    m_sim.SetModule(2, 300, "DISPQ");
    ASSERT_NO_FATAL_FAILURE(RunConfirmed());
    ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    EXPECT_EQ(DispqRows("0000300"), "2,1,0000105,1,1;2,2,0000106,3,1;");
    Settle();
    EXPECT_EQ(UploadDisplayTable(), "300@2: 1=33793 2=33795;");
}

} // namespace
