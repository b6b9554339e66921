// The service functions of the state display (the present state as the nominal state) and the
// pictures of a bus with mixed states, gaps and of a long bus.
#include "tests/link/ui/mldr_state_fixture.h"

#include "framework/logfile.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/ui_input.h"

#include <QFile>

#include <string>

using namespace NTest;

namespace
{
class MldrServiceTest : public MldrStateTest
{
  protected:
    void SetUp() override
    {
        MldrStateTest::SetUp();
        Bus({{1, "Tirl"}, {2, "Kabo"}});
        Open(3 * 86 + 12, 200);
        Paint();
    }
    void RightClick(QPoint pt)
    {
        NTest::Click(m_ctrl.GetWidget(), pt, Qt::RightButton);
    }
    QPoint On(int nBus)
    {
        return QPoint(BoxOf(nBus).CenterPoint().x, BoxOf(nBus).CenterPoint().y);
    }
    // Nr, Norm, Value, BACalarmVal (as 0 or 1) of the rows of a serial, ordered by id.
    std::string RowsOf(const char* pszSnr)
    {
        return Rows("SELECT Typ,Nr,Norm,Value,BACalarmVal <> 0 FROM MelderEA WHERE MelderSnr = ? ORDER BY MelderEAID",
                    {COleVariant(pszSnr)});
    }
};
} // namespace

TEST_F(MldrServiceTest, RefusedWithoutTheSettingOrTheRight)
{
    const std::string before = Stored();
    m_prop.m_opt.m_bServiceFunc = FALSE;
    RightClick(On(1)); // nothing at all
    m_prop.m_opt.m_bServiceFunc = TRUE;
    m_stateHost.m_nRight = 4;
    CMsgBoxAnswerer boxes({IDOK, IDOK});
    RightClick(On(1));
    m_ctrl.TakeSollState(); // the view's command: tested here too
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_STREQ(boxes.Boxes()[0].text, "Sie haben keine Berechtigung für diese Funktion !");
    EXPECT_STREQ(boxes.Boxes()[1].text, "Sie haben keine Berechtigung für diese Funktion !");
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(m_stateHost.m_nResets, 0);
}

// One module: its reported words become the normal states of its rows; rows that may take any
// state keep it.
TEST_F(MldrServiceTest, OneModuleTakesItsPresentState)
{
    Exec("UPDATE MelderEA SET Norm = 2 WHERE Bez = '0000001.E2'");
    m_wchn.GetStateRec(1)->m_nInputs = 0x6;  // inputs 2 and 3 on, 1 off
    m_wchn.GetStateRec(1)->m_nOutputs = 0x0; // output 2 off
    const std::string kabo = RowsOf("0000002");

    CMsgBoxAnswerer boxes({IDNO, IDYES});
    RightClick(On(1));
    EXPECT_EQ(RowsOf("0000001"), "E,1,1,0,0;E,2,2,0,0;E,3,1,0,0;A,2,1,0,0;") << "No: nothing stored";
    RightClick(On(1));
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_STREQ(boxes.Last().text, "Möchten Sie den aktuellen Zustand der Ein- und Ausgänge des\nMelders QMB/Tirl "
                                    "D0000001 jetzt als Sollzustand übernehmen ?");
    EXPECT_STREQ(boxes.Last().caption, "Als Sollzustand übernehmen ?");
    EXPECT_EQ(boxes.Last().flags, static_cast<UINT>(MB_ICONQUESTION | MB_YESNO));
    EXPECT_EQ(RowsOf("0000001"), "E,1,0,0,0;E,2,2,1,0;E,3,1,1,0;A,2,0,0,0;");
    EXPECT_EQ(RowsOf("0000002"), kabo);
    NMldr::CCard* pCard = nullptr;
    Mngr().GetCard(&pCard);
    EXPECT_TRUE(!pCard || pCard->m_nId == 0) << "no module left current";
}

// The whole plant: two questions, then every row's normal state follows its actual value and
// the BACnet alarm value its opposite; normal state 2 stays, rows beyond 32 are left.
TEST_F(MldrServiceTest, ThePlantTakesItsPresentStateInOneGo)
{
    Exec("DELETE FROM MelderEA");
    const char* const rows[] = {
        "INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,Nr,Norm,Value,BACalarmVal) "
        "VALUES (1,'0000001','E','a',1,1,0,0)",
        "INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,Nr,Norm,Value,BACalarmVal) "
        "VALUES (2,'0000001','E','b',2,0,1,-1)",
        "INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,Nr,Norm,Value,BACalarmVal) "
        "VALUES (3,'0000001','A','c',1,2,1,0)",
        "INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,Nr,Norm,Value,BACalarmVal) "
        "VALUES (4,'0000001','A','d',2,2,0,-1)",
        "INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,Nr,Norm,Value,BACalarmVal) "
        "VALUES (5,'0000002','E','e',33,1,0,0)",
        "INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,Nr,Norm,Value,BACalarmVal) "
        "VALUES (6,'','M','f',1,0,1,0)",
        "INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,Nr,Norm,Value,BACalarmVal) "
        "VALUES (7,'0000002','E','g',3,1,1,0)",
    };
    for (const char* psz : rows)
        Exec(psz);
    m_wchn.GetStateRec(2)->m_nInputs = 0x1;

    CMsgBoxAnswerer boxes({IDYES, IDNO, IDYES, IDYES});
    RightClick(QPoint(3, 3)); // beside the boxes; the second question answered No
    EXPECT_EQ(m_stateHost.m_nResets, 0);
    RightClick(QPoint(3, 3));
    ASSERT_EQ(boxes.Count(), 4);
    EXPECT_STREQ(boxes.Boxes()[0].caption, "Sollzustand der kompletten Anlage speichern ?");
    EXPECT_EQ(boxes.Boxes()[0].flags, static_cast<UINT>(MB_ICONWARNING | MB_YESNO));
    EXPECT_STREQ(boxes.Boxes()[1].text, "Sind Sie sicher, daß alle Melderzustände dem gewünschten Sollzustand "
                                        "entsprechen\nund Sie den aktuellen Anlagenzustand übernehmen möchten ?");
    EXPECT_STREQ(boxes.Boxes()[1].caption, "Sollzustand der kompletten Anlage wirklich speichern ?");

    EXPECT_EQ(Rows("SELECT MelderEAID,Norm,BACalarmVal <> 0 FROM MelderEA ORDER BY MelderEAID"),
              "1,0,1;2,1,0;3,2,0;4,2,1;5,1,0;6,1,0;7,1,0;");
    EXPECT_EQ(m_wchn.GetStateRec(2)->m_nSollInputs, 0x1u) << "the records take the actual words too";
    EXPECT_EQ(m_stateHost.m_nResets, 1);
}

// A write that fails half way leaves every row as it was.
TEST_F(MldrServiceTest, TheNominalStatesAreStoredInOneTransaction)
{
    Exec("UPDATE MelderEA SET Value = 1, Norm = 0, BACalarmVal = -1");
    Exec("CREATE TRIGGER refuse BEFORE UPDATE OF BACalarmVal ON MelderEA BEGIN SELECT RAISE(ABORT, 'locked'); END");
    const std::string before = Stored();
    CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    m_ctrl.TakeSollState();
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(boxes.Count(), 1) << "the database error is shown";
    EXPECT_EQ(m_stateHost.m_nResets, 0);

    // One module: the refused write is shown and its rows stay.
    for (const char* pszWhat : {"INSERT", "UPDATE", "DELETE"})
        Exec((std::string("CREATE TRIGGER refuse") + pszWhat + " BEFORE " + pszWhat +
              " ON MelderEA BEGIN SELECT RAISE(ABORT, 'locked'); END")
                 .c_str());
    m_wchn.GetStateRec(1)->m_nInputs = 0x0;
    CMsgBoxAnswerer one({IDYES, IDOK});
    RightClick(On(1));
    ASSERT_EQ(one.Count(), 2);
    EXPECT_EQ(std::string(one.Last().text).rfind("Der Sollzustand des Melders konnte nicht gespeichert werden:\n", 0),
              0u)
        << one.Last().text;
    EXPECT_EQ(Stored(), before);
}

// The pictures to look at: a bus with every state, gaps and a broken ring; a long bus.
TEST_F(MldrStateTest, PicturesOfABus)
{
    std::vector<std::pair<int, const char*>> modules;
    const char* const types[] = {"Kabo", "Tirl", "Duvo", "Pelwen", "Pelzan", "Rusk", "Tirlo", "DISPQ"};
    for (int nBus = 1; nBus <= 30; ++nBus)
        if (nBus != 9 && nBus != 17 && nBus != 18)
            modules.emplace_back(nBus, types[nBus % 8]);
    Bus(modules);
    Slot(1).m_nOutputs = 0;        // damper drive off, deviating
    Slot(4).m_bChanged = 0;        // not reported
    Slot(7).m_nInputs |= 1u << 16; // display lamp
    Slot(11).m_bSupplyFail = 1;    // power supply failed
    Slot(13).m_bPresent = 0;       // out of the ring
    Slot(14).m_bPresent = 0;
    Slot(20).m_nInputs ^= 0x3; // two inputs away
    CProt_DP::CBusState& bus = m_prot.BusState();
    bus.m_nModules = 30;
    bus.m_nSegA = 12;
    bus.m_nSegB = 16;
    bus.m_bPortA = 1;
    bus.m_bPortB = 1;
    Open(8 * 86 + 12, 380);
    m_ctrl.UpdateMldr(20);
    const QImage img = Paint();
    Keep(img, "mldr_state_mixed.png");
    EXPECT_EQ(Fill(img, 13), c_okPale);
    EXPECT_EQ(Fill(img, 20), c_devStrong);
    EXPECT_EQ(Fill(img, 4), c_unknown);
    EXPECT_EQ(Fill(img, 9), GetSysColor(COLOR_BTNFACE));

    // 250 modules, scrolled to the end of the bus.
    m_ctrl.DestroyWindow();
    Exec("DELETE FROM MelderS");
    Exec("DELETE FROM MelderEA");
    LongBus(250);
    bus.m_nModules = 250;
    bus.m_nSegA = 250;
    bus.m_nSegB = 0;
    Open(10 * 86 + 12, 560);
    m_ctrl.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    const QImage end = Paint();
    Keep(end, "mldr_state_long_bus_end.png");
    EXPECT_FALSE(BoxOf(250).IsRectEmpty());
    EXPECT_EQ(Fill(end, 250), c_okStrong);
}

// The plant's nominal states refused by the database: the monitoring keeps showing the plant as
// it was, deviating, and the box says so.
TEST_F(MldrServiceTest, RefusedStoreLeavesThePlantShownAsItWas)
{
    m_wchn.GetStateRec(1)->m_nInputs ^= 0x1; // a module away from its nominal state
    const DWORD soll = m_wchn.GetStateRec(1)->m_nSollInputs;
    ASSERT_NE(m_wchn.GetStateRec(1)->m_nInputs, soll);
    ASSERT_EQ(m_wchn.GetPlantState(), -1);
    Exec("CREATE TRIGGER refuse BEFORE UPDATE ON MelderEA BEGIN SELECT RAISE(ABORT, 'locked'); END");
    const std::string before = Stored();

    CMsgBoxAnswerer boxes({IDYES, IDYES, IDOK});
    RightClick(QPoint(3, 3)); // beside the boxes: the whole plant
    ASSERT_EQ(boxes.Count(), 3) << "the refused write is shown";
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(m_wchn.GetStateRec(1)->m_nSollInputs, soll);
    EXPECT_EQ(m_wchn.GetPlantState(), -1) << "the plant is not shown in order";
    EXPECT_EQ(m_stateHost.m_nResets, 0);
}
