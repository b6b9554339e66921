#include "controls/grid.h"
#include "controls/grid_ctlg.h"
#include "logic/vrkn_mngr.h"
#include "tests/logic/link_db.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The link list of the link editor: name, disabled, order, delay (GUI-IDs 1 to 4).
class VrknCtlg : public NTest::CLinkDb
{
  protected:
    void SetUp() override
    {
        NTest::CLinkDb::SetUp();
        m_pPrevious = NMr::SetCtlgGrid(&m_access);
        ASSERT_TRUE(m_grid.Create(CRect(0, 0, 400, 200), nullptr, 1041));
        m_grid.SetupColumns(GRIDF_READONLY,
                            {new CGridColumnDesc(1, "Name", 80, 0, 0), new CGridColumnDesc(2, "Sperren", 0, 0, 0),
                             new CGridColumnDesc(3, "Reihenfolge", 0, 0, 0),
                             new CGridColumnDesc(4, "Verzögerung in Sek.", 0, 0, 0), nullptr});
    }
    void TearDown() override
    {
        NMr::SetCtlgGrid(m_pPrevious);
        NTest::CLinkDb::TearDown();
    }

    std::vector<std::string> GridRows() const
    {
        std::vector<std::string> rows;
        for (int r = 1; r < m_grid.GetRowCount(); ++r)
        {
            std::string row = std::to_string(m_grid.GetRowData(r));
            for (int id = 1; id <= 4; ++id)
                row += "|" + m_grid.GetCellTextById(r, id).Str();
            rows.push_back(row);
        }
        return rows;
    }

    CGridCtlgAccess m_access;
    NMr::ICtlgGrid* m_pPrevious = nullptr;
    CGrid m_grid;
};

TEST_F(VrknCtlg, OneRowPerLinkInNameOrder)
{
    CVrknMngr mngr;
    CVrknCard fixed = Link("Zuluft", {{"A", false}}, "X", 4, 30);
    CVrknCard disabled = Link("abluft", {{"B", false}}, "Y");
    disabled.m_bDisabled = TRUE;
    int nFixed = 0, nDisabled = 0;
    ASSERT_TRUE(mngr.OnMakeCard(&fixed, &nFixed));
    mngr.OnCloseCard();
    ASSERT_TRUE(mngr.OnMakeCard(&disabled, &nDisabled));
    mngr.OnCloseCard();

    m_grid.SetRowCount(5);
    ASSERT_TRUE(mngr.OnFillCtlg(&m_grid));
    const std::vector<std::string> rows = GridRows();
    ASSERT_EQ(rows.size(), 4u) << "the grid grows only as needed";
    EXPECT_EQ(rows[0], std::to_string(nDisabled) + "|abluft|Ja|0|0");
    EXPECT_EQ(rows[1], std::to_string(nFixed) + "|Zuluft|Nein|4|30");

    NMr::SetCtlgGrid(nullptr);
    EXPECT_FALSE(mngr.OnFillCtlg(&m_grid)) << "no grid access installed";
}

} // namespace
