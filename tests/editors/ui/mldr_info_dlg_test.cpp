// The module information on a project database, driven through its controls: the module's
// fields, its rows in the input and output grids with their colours, the diagnosis, a normal
// state chosen in a grid and stored at once, an unknown serial, and the read flag of the module's
// live slot cleared on closing.
#include "editors/ui/mldr_info_dlg.h"

#include "link/zntr_mngr.h"
#include "tests/project/mldr_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/ctlg_grid.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/texts_whole.h"
#include "tests/support/ui/ui_input.h"

#include <QApplication>
#include <QComboBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class MldrInfoDlgTest : public NTest::CMldrFixture
{
  protected:
    void SetUp() override
    {
        CMldrFixture::SetUp();
        g_pMldrMngr = &Mngr();
        g_pZntrMngr = &m_zntr;
    }
    void TearDown() override
    {
        g_pZntrMngr = nullptr;
        g_pMldrMngr = nullptr;
        CMldrFixture::TearDown();
    }

    // A damper module at bus position 5: E1 and E2 normally on, E3 not used, A2 in any state.
    LONG MakeTirl()
    {
        NMldr::CCard card = NTest::TypedCard("Tirl", "0001234", 5);
        for (NMldr::CCard::CIo& io : card.m_arrIo)
        {
            io.m_strBez.Format("Klappe 12 %c%d", io.m_cTyp, io.m_nNr);
            io.m_nBenutzt = 1;
            io.m_nNorm = NMldr::eNormOn;
            if (io.m_cTyp == 'E' && io.m_nNr == 3)
                io.m_nBenutzt = 0;
            if (io.m_cTyp == 'A')
                io.m_nNorm = NMldr::eNormAny;
        }
        return Make(card);
    }

    // Each data row: identifier|number|normal|live|text colour.
    static std::vector<std::string> Rows(const CGrid& grid, int nIdBase)
    {
        std::vector<std::string> rows;
        for (int r = 1; r < grid.GetRowCount(); ++r)
        {
            CGridItemRec item;
            item.row = r;
            item.col = 1;
            item.mask = GVIF_FGCLR;
            grid.GetItem(&item);
            const char* color = item.textColor == CMldrInfoDlg::CLR_UNUSED      ? "grey"
                                : item.textColor == CMldrInfoDlg::CLR_AS_NORMAL ? "black"
                                : item.textColor == CMldrInfoDlg::CLR_DEVIATING ? "red"
                                                                                : "?";
            std::string row;
            for (int k = 0; k < 4; ++k)
                row += grid.GetCellTextById(r, nIdBase + k).Str() + "|";
            rows.push_back(row + color);
        }
        return rows;
    }

    // Opens the choice list of the row's "Sollwert" cell as the user does (a click that makes it
    // the focus cell, a second one on it) and takes the entry below the one shown.
    static void ChooseNextNorm(CGrid& grid, int nRow)
    {
        QWidget* w = grid.GetWidget();
        NTest::Click(w, NTest::CellCenter(grid, nRow, 3));
        NTest::PumpFor(0);
        NTest::Click(w, NTest::CellCenter(grid, nRow, 3));
        NTest::PumpFor(0);
        auto* list = qobject_cast<QComboBox*>(QApplication::focusWidget());
        ASSERT_NE(list, nullptr) << "no choice list";
        NTest::PressKey(list, Qt::Key_Down);
        NTest::PumpFor(20);
    }

    CZntrMngr m_zntr;
};

TEST_F(MldrInfoDlgTest, ShowsTheModuleItsRowsColouredAndTheDiagnosis)
{
    MakeTirl();
    m_zntr.GetMldr(5)->m_bAnswered = 1;
    // Damper closed (E1) while the relay (A2) is on, no supply input (E3).
    CMldrInfoDlg dlg("0001234", 0x1, 0x2);
    NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(NTest::TextOf(w, CMldrInfoDlg::IDC_SERIAL), "0001234");
        EXPECT_EQ(NTest::TextOf(w, CMldrInfoDlg::IDC_TYPE), "Tirl");
        EXPECT_EQ(NTest::TextOf(w, CMldrInfoDlg::IDC_BUS), "5");
        EXPECT_EQ(NTest::TextOf(w, CMldrInfoDlg::IDC_LOCATION), "Flur Nord");
        EXPECT_EQ(NTest::TextOf(w, CMldrInfoDlg::IDC_GROUP), "EG");
        EXPECT_EQ(Rows(dlg.m_gridIn, CMldrInfoDlg::COL_BEZ),
                  (std::vector<std::string>{"Klappe 12 E1|01|An|An|black", "Klappe 12 E2|02|An|Aus|red",
                                            "Klappe 12 E3|03|An|Aus|grey"}));
        EXPECT_EQ(Rows(dlg.m_gridOut, CMldrInfoDlg::COL_BEZ + CMldrInfoDlg::COL_OUT_OFFSET),
                  (std::vector<std::string>{"Klappe 12 A2|02|*|An|black"}));
        // Row data: the row's place in the module's rows.
        for (int r = 1; r < dlg.m_gridIn.GetRowCount(); ++r)
        {
            const DWORD nIndex = dlg.m_gridIn.GetRowData(r);
            ASSERT_LT(nIndex, dlg.m_card.m_arrIo.size());
            EXPECT_EQ(dlg.m_card.m_arrIo[nIndex].m_strBez, dlg.m_gridIn.GetCellTextById(r, CMldrInfoDlg::COL_BEZ));
        }
        EXPECT_EQ(dlg.m_strRemark, "Klappe ist geschlossen ! Stromausfall / Sicherung ?\r\n");
        EXPECT_TRUE(NTest::TextOf(w, CMldrInfoDlg::IDC_REMARK).startsWith("Klappe ist geschlossen ! Stromausfall"));
        EXPECT_EQ(m_zntr.GetMldr(5)->m_bAnswered, 1) << "still read while open";
        NTest::ClickButton(w, IDOK);
    });
}

TEST_F(MldrInfoDlgTest, ClosingLetsTheUnitReadTheModuleAgain)
{
    MakeTirl();
    m_zntr.GetMldr(5)->m_bAnswered = 1;
    m_zntr.GetMldr(6)->m_bAnswered = 1;
    {
        CMldrInfoDlg dlg("0001234", 0, 0);
    }
    EXPECT_EQ(m_zntr.GetMldr(5)->m_bAnswered, 0) << "bus position 5";
    EXPECT_EQ(m_zntr.GetMldr(6)->m_bAnswered, 1) << "other modules untouched";
}

TEST_F(MldrInfoDlgTest, ANormalStateChosenInTheGridIsStoredAtOnce)
{
    const LONG nId = MakeTirl();
    CMldrInfoDlg dlg("0001234", 0x1, 0x0);
    NTest::RunModal(dlg, [&](QWidget* w) {
        // E2: normally on, off now: red. "Aus" makes it black and is in the database at once.
        ChooseNextNorm(dlg.m_gridIn, 2);
        EXPECT_EQ(Rows(dlg.m_gridIn, CMldrInfoDlg::COL_BEZ)[1], "Klappe 12 E2|02|Aus|Aus|black");
        NMldr::CCard stored = Load(nId);
        NMldr::CCard::CIo io;
        ASSERT_TRUE(stored.FindIo('E', 2, io));
        EXPECT_EQ(io.m_nNorm, NMldr::eNormOff);

        // E1: on as it should be; "Aus" makes it red, "*" black again whatever its state.
        ChooseNextNorm(dlg.m_gridIn, 1);
        EXPECT_EQ(Rows(dlg.m_gridIn, CMldrInfoDlg::COL_BEZ)[0], "Klappe 12 E1|01|Aus|An|red");
        ChooseNextNorm(dlg.m_gridIn, 1);
        EXPECT_EQ(Rows(dlg.m_gridIn, CMldrInfoDlg::COL_BEZ)[0], "Klappe 12 E1|01|*|An|black");
        stored = Load(nId);
        ASSERT_TRUE(stored.FindIo('E', 1, io));
        EXPECT_EQ(io.m_nNorm, NMldr::eNormAny);

        // The output grid stores the same way; E3 stays grey whatever it is set to.
        const int nOutNorm = CMldrInfoDlg::COL_BEZ + CMldrInfoDlg::COL_OUT_OFFSET + 2;
        dlg.m_gridOut.SetCellTextById(1, nOutNorm, "An");
        ChooseNextNorm(dlg.m_gridOut, 1);
        stored = Load(nId);
        ASSERT_TRUE(stored.FindIo('A', 2, io));
        EXPECT_EQ(io.m_nNorm, NMldr::eNormOff);
        EXPECT_EQ(Rows(dlg.m_gridOut, nOutNorm - 2), (std::vector<std::string>{"Klappe 12 A2|02|Aus|Aus|black"}));
        EXPECT_EQ(Rows(dlg.m_gridIn, CMldrInfoDlg::COL_BEZ)[2], "Klappe 12 E3|03|An|Aus|grey");
        // Reloading the dialog's card leaves the manager on the module.
        EXPECT_EQ(dlg.m_card.m_nId, nId);
        NTest::ClickButton(w, IDOK);
    });
}

TEST_F(MldrInfoDlgTest, ARefusedStoreIsShownAndTheGridKeepsWhatIsStored)
{
    const LONG nId = MakeTirl();
    CMldrInfoDlg dlg("0001234", 0x1, 0x0);
    NTest::RunModal(dlg, [&](QWidget* w) {
        // The module manager no longer holds the module: the change is refused.
        Mngr().OnCloseCard();
        NTest::CMsgBoxAnswerer boxes({IDOK});
        ChooseNextNorm(dlg.m_gridIn, 2);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Boxes()[0].text,
                  "Der Sollwert konnte nicht gespeichert werden:\nDer Melder wurde nicht geändert.");
        EXPECT_EQ(Rows(dlg.m_gridIn, CMldrInfoDlg::COL_BEZ)[1], "Klappe 12 E2|02|An|Aus|red");
        NMldr::CCard::CIo io;
        ASSERT_TRUE(Load(nId).FindIo('E', 2, io));
        EXPECT_EQ(io.m_nNorm, NMldr::eNormOn);
        NTest::ClickButton(w, IDOK);
    });
}

TEST_F(MldrInfoDlgTest, AnUnknownSerialShowsEmptyGrids)
{
    MakeTirl();
    m_zntr.GetMldr(1)->m_bAnswered = 1;
    CMldrInfoDlg dlg("7654321", 0x3, 0x2);
    NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(NTest::TextOf(w, CMldrInfoDlg::IDC_SERIAL), "7654321");
        EXPECT_EQ(NTest::TextOf(w, CMldrInfoDlg::IDC_TYPE), "");
        EXPECT_EQ(dlg.m_gridIn.GetRowCount(), 1);
        EXPECT_EQ(dlg.m_gridOut.GetRowCount(), 1);
        EXPECT_EQ(dlg.m_gridIn.GetColumnCount(), 5);
        EXPECT_EQ(NTest::TextOf(w, CMldrInfoDlg::IDC_REMARK), "");
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(m_zntr.GetMldr(1)->m_bAnswered, 1) << "no bus position, no slot";
}

// The supply of a power module comes from the live slot of its bus position, the last one (1000)
// included; a module without a bus position has none.
TEST_F(MldrInfoDlgTest, SupplyFailureOfAPowerModuleFromItsLiveSlot)
{
    struct TCase
    {
        const char* snr;
        WORD nBus;
        const char* remark;
    };
    const TCase cases[] = {{"0000777", 7, "FEHLER: +24V Versorgung ausgefallen !!!\r\n"},
                           {"0001000", 1000, "FEHLER: +24V Versorgung ausgefallen !!!\r\n"},
                           {"0000778", 0, ""}};
    for (const TCase& c : cases)
    {
        Make(NTest::TypedCard("Pelwen", c.snr, c.nBus));
        if (c.nBus > 0)
            m_zntr.GetMldr(c.nBus)->m_bSupplyFail = 1;
    }
    for (const TCase& c : cases)
    {
        CMldrInfoDlg dlg(c.snr, 0, 0);
        NTest::RunModal(dlg, [&](QWidget* w) {
            EXPECT_EQ(NTest::TextOf(w, CMldrInfoDlg::IDC_REMARK).contains("+24V Versorgung ausgefallen"),
                      *c.remark != 0)
                << c.snr;
            NTest::ClickButton(w, IDOK);
        });
        EXPECT_EQ(dlg.m_strRemark, c.remark) << c.snr;
    }
}

TEST_F(MldrInfoDlgTest, Picture)
{
    MakeTirl();
    // No feedback while the relay is off.
    CMldrInfoDlg dlg("0001234", 0x0, 0x0);
    NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(NTest::ClippedTexts(w), std::vector<std::string>{});
        NTest::SavePicture(w, "mldr_info_dlg");
        NTest::ClickButton(w, IDOK);
    });
}

} // namespace
