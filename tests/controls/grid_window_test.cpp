// The grid as a window among others: placed in a dialog in place of its custom control, and
// silent towards its owner once its window is gone.
#include "controls/grid.h"
#include "platform/base/ddx.h"
#include "platform/base/exceptions.h"
#include "tests/controls/grid_fixture.h"

#include <QWidget>

#include <memory>

using NTest::COwner;

namespace
{
constexpr int kGridId = 1001;

// A dialog window holding a custom control with the grid's id at (10, 20), 300 x 150.
class CGridInDialog : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dlg.Create(nullptr, "Dialog", 0, CRect(0, 0, 400, 300), nullptr, 0));
        m_place = new QWidget(m_dlg.GetWidget());
        m_place->setGeometry(10, 20, 300, 150);
        NPlat::SetControlId(m_place, kGridId);
    }
    void Exchange(CGrid& grid, int nID = kGridId)
    {
        CDataExchange dx(&m_dlg, FALSE);
        DDX_Grid(&dx, nID, grid);
    }

    COwner m_dlg;
    QWidget* m_place = nullptr;
};
} // namespace

TEST_F(CGridInDialog, ExchangeTakesThePlaceOfTheCustomControlOnce)
{
    CGrid grid;
    Exchange(grid);
    ASSERT_NE(grid.GetWidget(), nullptr);
    EXPECT_EQ(grid.GetWidget()->geometry(), QRect(10, 20, 300, 150));
    EXPECT_EQ(m_dlg.GetDlgItem(kGridId), &grid);
    EXPECT_EQ(grid.GetDlgCtrlID(), kGridId);
    EXPECT_TRUE(m_place->isHidden());

    // A second exchange leaves the window as it is.
    QWidget* widget = grid.GetWidget();
    Exchange(grid);
    EXPECT_EQ(grid.GetWidget(), widget);

    // The dialog is the owner that hears the grid.
    grid.SetupColumns(0, {new CGridColumnDesc(1, "A", 0, 0, 0), nullptr});
    grid.SetRowCount(3);
    EXPECT_TRUE(grid.DeleteRow(2));
    EXPECT_EQ(m_dlg.m_notes.size(), 2u);
    EXPECT_EQ(m_dlg.m_nLastId, static_cast<UINT_PTR>(kGridId));
}

TEST_F(CGridInDialog, ExchangeWithoutTheControlThrows)
{
    CGrid grid;
    EXPECT_THROW(Exchange(grid, kGridId + 1), CNotSupportedException);
    EXPECT_EQ(grid.GetWidget(), nullptr);
}

TEST_F(CGridInDialog, NothingReachesTheOwnerOnceTheWindowIsGone)
{
    // The dialog closes first and takes the grid's window with it; the grid object lives on.
    auto grid = std::make_unique<CGrid>();
    Exchange(*grid);
    grid->SetupColumns(0, {new CGridColumnDesc(1, "A", 0, 0, 0), nullptr});
    grid->SetRowCount(3);
    grid->SetFocusCell(1, 1);
    m_dlg.m_notes.clear();
    m_dlg.DestroyWindow();
    EXPECT_EQ(grid->GetWidget(), nullptr);
    EXPECT_TRUE(grid->DeleteRow(2));
    grid.reset();
    EXPECT_TRUE(m_dlg.m_notes.empty());
}

TEST(GridWindow, DestroyingTheGridTellsTheOwnerNothing)
{
    // A grid destroyed with its window still open: its owner may be half destroyed already.
    COwner owner;
    auto grid = std::make_unique<CGrid>();
    ASSERT_TRUE(grid->Create(CRect(0, 0, 200, 100), nullptr, 7));
    grid->SetOwner(&owner);
    grid->SetupColumns(0, {new CGridColumnDesc(1, "A", 0, 0, 0), nullptr});
    grid->SetRowCount(3);
    grid->SetFocusCell(2, 1);
    owner.m_notes.clear();
    grid.reset();
    EXPECT_TRUE(owner.m_notes.empty());
}
