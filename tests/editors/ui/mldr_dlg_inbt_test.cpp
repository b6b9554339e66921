// Commissioning against the simulated central unit on a pseudo-terminal, then the module editor
// on what it left: a Tirl the unit reports as a Tirlo shows the rows of a Tirlo named by the rule
// and is edited and stored like any module.
#include "controls/grid_ctlg.h"
#include "editors/ui/mldr_dlg.h"
#include "tests/link/inbt_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

class CEditorRights : public IMldrDlgHost
{
  public:
    bool HasRight(int nRight) const override
    {
        return nRight == CMldrDlg::c_nRightEdit;
    }
    bool CheckUserLevel(int) override
    {
        return true;
    }
};

class MldrDlgAfterInbtTest : public NTest::InbtTest
{
  protected:
    void SetUp() override
    {
        InbtTest::SetUp();
        m_pPrevCtlg = NMr::SetCtlgGrid(&m_ctlg);
    }
    void TearDown() override
    {
        NMr::SetCtlgGrid(m_pPrevCtlg);
        InbtTest::TearDown();
    }

    CGridCtlgAccess m_ctlg;
    NMr::ICtlgGrid* m_pPrevCtlg = nullptr;
    CEditorRights m_rights;
};

TEST_F(MldrDlgAfterInbtTest, TirlReportedAsTirloIsEditedAndStoredInTheModuleEditor)
{
    Make(NTest::TypedCard("Kabo", "0000101", 1));
    Make(NTest::TypedCard("Tirl", "0000102", 2));
    m_sim.SetModule(1, 101, "KABO");
    m_sim.SetModule(2, 102, "TIRLO");
    Start();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; })) << LogText();
    m_pInbt->ConfirmMldrChanges();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetResult() != CInbtMngr::eResIdle; })) << LogText();
    ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    m_pInbt.reset();
    Mngr().OnCloseCard();

    CMldrDlg dlg(nullptr, &m_rights);
    NTest::RunModal(dlg, [&](QWidget* w) {
        const int nRow = NTest::FindRow(dlg.m_mldrGrid, CMldrDlg::COL_SNR, "0000102");
        ASSERT_GT(nRow, 0);
        NTest::ClickCell(dlg.m_mldrGrid, nRow, CMldrDlg::COL_ORT);
        EXPECT_EQ(dlg.m_mldrGrid.GetCellTextById(nRow, CMldrDlg::COL_TYP), "Tirlo");
        // The rows of a Tirlo, each named once.
        std::set<std::string> names;
        for (int r = 1; r < dlg.m_ioGrid.GetRowCount(); ++r)
            names.insert(dlg.m_ioGrid.GetCellTextById(r, CMldrDlg::IO_BEZ).Str());
        EXPECT_EQ(names, (std::set<std::string>{"0000102-A1", "0000102-A2", "0000102-E1", "0000102-E2", "0000102-E3",
                                                "0000102-E4"}));
        NTest::TypeIntoCell(dlg.m_mldrGrid, nRow, CMldrDlg::COL_ORT, "Schacht Süd");
        const int nA1 = NTest::FindRow(dlg.m_ioGrid, CMldrDlg::IO_BEZ, "0000102-A1");
        ASSERT_GT(nA1, 0);
        NTest::TypeIntoCell(dlg.m_ioGrid, nA1, CMldrDlg::IO_BEZ, "Klappe 2 Motor");
        // Stored without a word: the test main fails any box.
        NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
        EXPECT_FALSE(dlg.m_bModified);
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Rows("SELECT MelderTyp,MelderOrt FROM MelderS WHERE MelderSNr = '0000102'"), "Tirlo,Schacht Süd;");
    EXPECT_EQ(Rows("SELECT Typ,Nr,Bez FROM MelderEA WHERE MelderSnr = '0000102' ORDER BY Typ,Nr"),
              "A,1,Klappe 2 Motor;A,2,0000102-A2;E,1,0000102-E1;E,2,0000102-E2;E,3,0000102-E3;E,4,0000102-E4;");
}

} // namespace
