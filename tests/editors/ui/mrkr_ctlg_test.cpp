#include "controls/grid.h"
#include "controls/grid_ctlg.h"
#include "editors/mrkr_mngr.h"
#include "tests/editors/mrkr_db.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The marker editor's list: "Kennung", "Benutzt", "Nummer" (GUI-IDs 1 to 3).
class MrkrCtlg : public NTest::CMrkrDb
{
  protected:
    void SetUp() override
    {
        NTest::CMrkrDb::SetUp();
        m_pPrevious = NMr::SetCtlgGrid(&m_access);
        ASSERT_TRUE(m_grid.Create(CRect(0, 0, 400, 200), nullptr, 1069));
        m_grid.SetupColumns(GRIDF_ROWSELECT,
                            {new CGridColumnDesc(1, "Kennung", 50, 0, 0), new CGridColumnDesc(2, "Benutzt", 0, 0, 0),
                             new CGridColumnDesc(3, "Nummer", 0, 0, GRIDCOL_READONLY), nullptr});
    }
    void TearDown() override
    {
        NMr::SetCtlgGrid(m_pPrevious);
        NTest::CMrkrDb::TearDown();
    }

    std::vector<std::string> GridRows() const
    {
        std::vector<std::string> rows;
        for (int r = 1; r < m_grid.GetRowCount(); ++r)
        {
            std::string row = std::to_string(m_grid.GetRowData(r));
            for (int id = 1; id <= 3; ++id)
                row += "|" + m_grid.GetCellTextById(r, id).Str();
            rows.push_back(row);
        }
        return rows;
    }

    CGridCtlgAccess m_access;
    NMr::ICtlgGrid* m_pPrevious = nullptr;
    CGrid m_grid;
};

TEST_F(MrkrCtlg, OneRowPerMarkerByIdentifier)
{
    CMrkrMngr mngr;
    ASSERT_TRUE(mngr.OnFillCtlg(&m_grid));
    EXPECT_TRUE(GridRows().empty()) << "no markers, no rows";

    AddIo(500, "E", "Taster", 4, "1234567");
    AddIo(510, "M", "Zwölf", 12);
    AddIo(511, "M", "Anfang", 4);
    Exec("UPDATE MelderEA SET EABenutzt = 0 WHERE MelderEAID = 510");
    ASSERT_TRUE(mngr.OnFillCtlg(&m_grid));
    EXPECT_EQ(GridRows(), (std::vector<std::string>{"511|Anfang|Ja|004", "510|Zwölf|Nein|012"}));
}

} // namespace
