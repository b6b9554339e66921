// The module state display as the technician meets it: boxes in serpentine rows, coloured by
// the monitored states, broken ring connectors, symbols, the update mark, scrolling a long bus,
// the module information and the service functions that store the nominal states.
#include "tests/link/ui/mldr_state_fixture.h"

#include "tests/support/ui/ui_input.h"
#include "tests/support/zntr/sim_zntr.h"

#include <QImage>
#include <QScrollBar>

#include <array>
#include <functional>

using namespace NTest;

// Three columns: boxes 0 to 2 left to right, box 3 under box 2, box 5 under box 0; the
// connector from box 2 to box 3 runs down on the right.
TEST_F(MldrStateTest, BoxesRunInSerpentineRows)
{
    EXPECT_EQ(CMldrStateCtrl::ColumnsOf(97), 1);
    EXPECT_EQ(CMldrStateCtrl::ColumnsOf(183), 1);
    EXPECT_EQ(CMldrStateCtrl::ColumnsOf(184), 2);
    EXPECT_EQ(CMldrStateCtrl::ColumnsOf(5 * 86 + 12), 5);
    KaboBus(7);
    Open(3 * 86 + 12, 400);
    const QImage img = Paint();
    EXPECT_EQ(BoxOf(1), CRect(27, 11, 95, 79));
    EXPECT_EQ(BoxOf(2), CRect(113, 11, 181, 79));
    EXPECT_EQ(BoxOf(3), CRect(199, 11, 267, 79));
    EXPECT_EQ(BoxOf(4), CRect(199, 101, 267, 169));
    EXPECT_EQ(BoxOf(6), CRect(27, 101, 95, 169));
    EXPECT_EQ(BoxOf(7), CRect(27, 191, 95, 259));
    const CMldrStateCtrl::CMldr& box3 = *m_ctrl.GetBox(3);
    const CMldrStateCtrl::CMldr& box4 = *m_ctrl.GetBox(4);
    EXPECT_EQ(box3.m_ptRight.x, box4.m_ptRight.x);
    EXPECT_EQ(PixelAt(img, box3.m_ptRight.x, (box3.m_ptRight.y + box4.m_ptRight.y) / 2), c_black);
    EXPECT_EQ(Fill(img, 1), c_okStrong);
}

// A ring of 10 with segment A 4 and segment B 5: bus position 5 is out, the connectors into
// bus positions 5 and 6 are drawn broken; thin and black while the bus is being built.
TEST_F(MldrStateTest, ABrokenRingMarksTheConnectorsAroundTheGap)
{
    KaboBus(10);
    Open(3 * 86 + 12, 500);
    CProt_DP::CBusState& bus = m_prot.BusState();
    bus.m_nModules = 10;
    struct
    {
        const char* what;
        int nSegA, nSegB, nBusBuild;
        COLORREF into5, into6, into4;
    } const cases[] = {
        {"ring broken after 4", 4, 5, 8, c_red, c_red, c_black},
        {"segment B 0: no break marked", 4, 0, 8, c_black, c_black, c_black},
        {"bus being built", 4, 5, 3, c_black, c_black, c_black},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        bus.m_nSegA = c.nSegA;
        bus.m_nSegB = c.nSegB;
        m_zntr.SetBusBuild(c.nBusBuild);
        const QImage img = Paint();
        const CPoint p5 = ConnectorInto(5);
        const CPoint p6 = ConnectorInto(6);
        const CPoint p4 = ConnectorInto(4);
        EXPECT_EQ(PixelAt(img, p5.x, p5.y), c.into5);
        EXPECT_EQ(PixelAt(img, p6.x, p6.y), c.into6);
        EXPECT_EQ(PixelAt(img, p4.x, p4.y), c.into4);
        // The broken connector is 5 pixels wide.
        EXPECT_EQ(PixelAt(img, p5.x, p5.y + 2) == c_red, c.into5 == c_red);
    }
}

TEST_F(MldrStateTest, ColoursAndSymbolsTellTheStateOfEachModule)
{
    Bus({{1, "Kabo"},
         {2, "Kabo"},
         {3, "Kabo"},
         {4, "Kabo"},
         {5, "Kabo"},
         {6, "Kabo"},
         {7, "DISPQ"},
         {8, "Tirl"},
         {10, "Kabo"}});
    Slot(2).m_nInputs = 0x7;          // input 4 away from its normal state
    Slot(3).m_bChanged = 0;           // not reported
    Slot(4).m_bPresent = 0;           // reported, but missing from the bus
    m_prot.BusState().m_nModules = 9; // bus position 10 beyond the ring
    Slot(6).m_bSupplyFail = 1;        // power supply failed
    Slot(7).m_nInputs |= 1u << 16;    // display lamp on
    Slot(8).m_nOutputs &= ~0x2u;      // damper drive off
    Open(5 * 86 + 12, 400);
    const QImage img = Paint();
    Keep(img, "mldr_state_symbols.png");

    EXPECT_EQ(Fill(img, 1), c_okStrong);
    EXPECT_EQ(Fill(img, 2), c_devStrong);
    EXPECT_EQ(Fill(img, 3), c_unknown);
    EXPECT_EQ(Fill(img, 4), c_okPale);
    EXPECT_EQ(Fill(img, 10), c_okPale);
    EXPECT_EQ(Fill(img, 6), c_devStrong);
    for (int nBus : {4, 6, 10})
    {
        const CRect in = Inner(nBus);
        EXPECT_EQ(PixelAt(img, in.right - 8, in.bottom - 6), c_yellow) << "warning triangle at " << nBus;
    }
    for (int nBus : {4, 10})
    {
        const CRect in = Inner(nBus);
        EXPECT_EQ(PixelAt(img, in.left, in.top), c_black) << "cross at " << nBus;
    }
    EXPECT_EQ(PixelAt(img, Inner(7).right - 4, Inner(7).bottom - 4), c_lamp);
    EXPECT_EQ(PixelAt(img, Inner(8).right - 5, Inner(8).bottom - 5), c_black) << "open contact";
    // Bus position 9 has no module: an empty place on the chain.
    EXPECT_EQ(Fill(img, 9), GetSysColor(COLOR_BTNFACE));

    // A module missing from the bus never shows the damper's contact.
    Slot(8).m_bPresent = 0;
    const QImage missing = Paint();
    EXPECT_NE(PixelAt(missing, Inner(8).right - 5, Inner(8).bottom - 5), c_black);

    // Without a connection every box is pale.
    m_zntr.SetConnected(0);
    EXPECT_EQ(Fill(Paint(), 1), c_okPale);
}

// A module drops out of the ring and comes back, as the unit's status record tells it.
TEST_F(MldrStateTest, AModuleThatDropsOutOfTheRingAndComesBack)
{
    KaboBus(5);
    Open(5 * 86 + 12, 200);
    const auto status = [this](int nSegA, int nSegB) {
        std::array<std::uint8_t, 16> b{};
        b[1] = 5;
        b[3] = static_cast<std::uint8_t>(nSegA);
        b[5] = static_cast<std::uint8_t>(nSegB);
        b[10] = nSegB ? 0x30 : 0x10;
        Receive(NTest::CSimZntr::StatusLine(b));
    };
    status(5, 0);
    QImage img = Paint();
    EXPECT_EQ(Fill(img, 3), c_okStrong);

    status(2, 2);
    img = Paint();
    Keep(img, "mldr_state_ring_broken.png");
    EXPECT_EQ(Fill(img, 3), c_okPale);
    EXPECT_EQ(PixelAt(img, Inner(3).left, Inner(3).top), c_black);
    EXPECT_EQ(PixelAt(img, ConnectorInto(3).x, ConnectorInto(3).y), c_red);
    EXPECT_EQ(PixelAt(img, ConnectorInto(4).x, ConnectorInto(4).y), c_red);
    EXPECT_EQ(Fill(img, 2), c_okStrong);

    status(5, 0);
    img = Paint();
    EXPECT_EQ(Fill(img, 3), c_okStrong);
    EXPECT_EQ(PixelAt(img, ConnectorInto(3).x, ConnectorInto(3).y), c_black);
}

TEST_F(MldrStateTest, TheUpdateMarkFollowsTheLastChangedModule)
{
    KaboBus(6);
    Open(3 * 86 + 12, 300);
    Paint();
    m_ctrl.UpdateMldr(3);
    m_ctrl.UpdateMldr(3);
    EXPECT_EQ(m_ctrl.GetBox(3)->m_nUpdates, 2);
    m_ctrl.UpdateMldr(5);
    EXPECT_EQ(m_ctrl.GetBox(3)->m_nUpdates, 0);
    EXPECT_EQ(m_ctrl.GetBox(5)->m_nUpdates, 1);
    m_ctrl.UpdateMldr(7); // beyond the bus
    m_ctrl.UpdateMldr(0);
    EXPECT_EQ(m_ctrl.GetBox(5)->m_nUpdates, 1);
    const QImage img = Paint();
    EXPECT_EQ(PixelAt(img, Inner(5).right - 2, Inner(5).bottom - 2), RGB(255, 255, 128));
    EXPECT_EQ(PixelAt(img, Inner(3).right - 2, Inner(3).bottom - 2), c_okStrong);
}

TEST_F(MldrStateTest, ScrollingALongBus)
{
    KaboBus(4);
    Open(5 * 86 + 12, 300);
    int nMin = 0, nMax = 0;
    m_ctrl.GetScrollRange(SB_VERT, &nMin, &nMax);
    CRect client;
    m_ctrl.GetClientRect(&client);
    EXPECT_EQ(nMax, client.Height()) << "everything fits";
    m_ctrl.GetScrollRange(SB_HORZ, &nMin, &nMax);
    EXPECT_EQ(nMax, 0);
    EXPECT_EQ(m_ctrl.m_bScrollable, 1);
    m_ctrl.DestroyWindow();

    // 1000 modules in one column: 90,000 pixels, more than a scroll message's 16 bits hold.
    Exec("DELETE FROM MelderS");
    LongBus(1000);
    ASSERT_TRUE(m_ctrl.Create(CRect(0, 0, 120, 450), nullptr, 4711));
    m_ctrl.OnUpdate();
    m_ctrl.GetScrollRange(SB_VERT, &nMin, &nMax);
    EXPECT_EQ(nMax, 1000 * 90 - 1);

    QWidget* widget = m_ctrl.GetWidget();
    NTest::PressKey(widget, Qt::Key_End);
    Paint();
    EXPECT_FALSE(BoxOf(1000).IsRectEmpty());
    EXPECT_TRUE(BoxOf(1).IsRectEmpty()) << "only boxes drawn by the last painting can be hit";
    NTest::PressKey(widget, Qt::Key_Home);
    EXPECT_EQ(m_ctrl.GetScrollPos(SB_VERT), 0);
    NTest::PressKey(widget, Qt::Key_Down);
    EXPECT_EQ(m_ctrl.GetScrollPos(SB_VERT), 45);
    NTest::PressKey(widget, Qt::Key_PageDown);
    m_ctrl.GetClientRect(&client);
    EXPECT_EQ(m_ctrl.GetScrollPos(SB_VERT), 45 + client.Height());

    // A drag of the thumb to 80,000.
    QScrollBar* bar = widget->findChild<QScrollBar*>();
    for (QScrollBar* b : widget->findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Vertical)
            bar = b;
    ASSERT_NE(bar, nullptr);
    bar->setSliderPosition(80000);
    m_ctrl.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 80000 & 0xFFFF), 0);
    EXPECT_EQ(m_ctrl.GetScrollPos(SB_VERT), 80000);
    Paint();
    EXPECT_FALSE(BoxOf(80000 / 90 + 2).IsRectEmpty()); // the first box wholly below the top
}

TEST_F(MldrStateTest, ADoubleClickOpensTheModuleInformation)
{
    KaboBus(3);
    Open(3 * 86 + 12, 200);
    Paint();
    CRecWnd view;
    m_wchn.AddWnd(&view);
    NTest::DoubleClick(m_ctrl.GetWidget(), QPoint(BoxOf(2).CenterPoint().x, BoxOf(2).CenterPoint().y));
    NTest::DoubleClick(m_ctrl.GetWidget(), QPoint(5, 5)); // beside every box
    ASSERT_EQ(view.m_seen.size(), 1u);
    EXPECT_EQ(view.m_seen[0].nCode, 100);
    EXPECT_EQ(view.m_seen[0].nValue, 9);
    EXPECT_EQ(static_cast<CWchnStateRec*>(view.m_seen[0].pData)->m_sSerial, "0000002");
    m_wchn.RemoveWnd(&view);
}

// The monitoring rebuilds its records under the boxes: boxes without a record, a record at the
// last slot of the unit and ring counts beyond the bus draw without reaching outside a table.
TEST_F(MldrStateTest, BoxesAndRecordsOutOfStepDrawSafely)
{
    KaboBus(6);
    Open(3 * 86 + 12, 400);
    Paint();
    Exec("DELETE FROM MelderS WHERE MelderBus > 2");
    m_wchn.OnLoadMldr();
    ASSERT_EQ(m_ctrl.GetMldrCount(), 6) << "the boxes follow only at the next update";
    m_prot.BusState().m_nModules = 5000;
    m_prot.BusState().m_nSegA = -3;
    m_prot.BusState().m_nSegB = 7000;
    QImage img = Paint();
    EXPECT_EQ(Fill(img, 2), c_okStrong);
    EXPECT_EQ(Fill(img, 5), GetSysColor(COLOR_BTNFACE));
    m_ctrl.UpdateMldr(6);

    Exec("UPDATE MelderS SET MelderBus = 1000 WHERE MelderBus = 2");
    ReportAll();
    m_ctrl.OnUpdate();
    EXPECT_EQ(m_ctrl.GetMldrCount(), 1000);
    m_ctrl.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    img = Paint();
    EXPECT_EQ(Fill(img, 1000), c_okStrong);

    // The project closes: no bus any more.
    g_pWchnMngr = nullptr;
    m_ctrl.OnUpdate();
    EXPECT_EQ(m_ctrl.GetMldrCount(), 0);
    Paint();
}
