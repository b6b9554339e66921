/*
 * Checks how the user manager fills the account list grid from the user file. SetUp installs the
 * fixture's CGridCtlgAccess through NMr::SetCtlgGrid and keeps the access it replaced, which
 * TearDown puts back. It also builds a grid with the single read-only column that Rows() reads.
 * Each test writes a file, calls OnFillCtlg and compares the rows as "id:name", taking the id from
 * the row data and the name from column 1.
 */
#include "app/core/usrmngr.h"
#include "controls/grid.h"
#include "controls/grid_ctlg.h"
#include "tests/app/core/usrfile_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The account list of the user administration: one read-only column "Benutzername" (GUI-ID 1).
class UsrCtlg : public NTest::CUsrFileTest
{
  protected:
    void SetUp() override
    {
        NTest::CUsrFileTest::SetUp();
        // SetCtlgGrid hands back the access it replaces. Restoring that in TearDown keeps this
        // fixture's access from outliving the test, including after a test sets the access to
        // null.
        m_pPrevious = NMr::SetCtlgGrid(&m_access);
        ASSERT_TRUE(m_grid.Create(CRect(0, 0, 300, 200), nullptr, 1244));
        m_grid.SetupColumns(GRIDF_READONLY, {new CGridColumnDesc(1, "Benutzername", 0, 0, GRIDCOL_READONLY), nullptr});
    }
    void TearDown() override
    {
        NMr::SetCtlgGrid(m_pPrevious);
    }
    // Each data row as "id:name".
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        // Row 0 is not a data row: a grid reset to one row holds an empty list.
        for (int r = 1; r < m_grid.GetRowCount(); ++r)
            rows.push_back(std::to_string(m_grid.GetRowData(r)) + ":" + m_grid.GetCellTextById(r, 1).Str());
        return rows;
    }

    CGridCtlgAccess m_access;
    NMr::ICtlgGrid* m_pPrevious = nullptr;
    CGrid m_grid;
};

// A deleted record (id 0) is still listed, with an empty name. The zero and endless records are
// skipped while the records after them are still listed, and the fill then returns FALSE with
// "Decoding error." as the last error text.
TEST_F(UsrCtlg, ListsEveryRecordThatDecodesAndReportsDamage)
{
    const struct
    {
        const char* pszWhat;
        QByteArray records;
        BOOL bResult;
        std::vector<std::string> rows;
        const char* pszError; // the last error text afterwards; null: not looked at
    } cases[] = {
        {"sound file",
         NTest::UsrRecord(1, "ADMIN") + NTest::UsrRecord(0, "") + NTest::UsrRecord(4, "MEIER"),
         TRUE,
         {"1:ADMIN", "0:", "4:MEIER"},
         ""},
        {"damaged record in the middle",
         NTest::UsrRecord(1, "ADMIN") + NTest::ZeroRecord() + NTest::UsrRecord(4, "MEIER") + NTest::EndlessRecord() +
             NTest::UsrRecord(6, "SIM"),
         FALSE,
         {"1:ADMIN", "4:MEIER", "6:SIM"},
         "Decoding error."},
        {"no user record", QByteArray(), FALSE, {}, nullptr},
    };
    for (const auto& c : cases)
    {
        WriteFile(NTest::UsrHeader() + c.records);
        // Each case starts from one row, so rows left by the previous case cannot show up; the
        // fill keeps surplus rows rather than removing them, as the next test shows.
        m_grid.SetRowCount(1);
        EXPECT_EQ(m_mngr.OnFillCtlg(&m_grid), c.bResult) << c.pszWhat;
        EXPECT_EQ(Rows(), c.rows) << c.pszWhat;
        if (c.pszError)
        {
            EXPECT_STREQ(m_mngr.GetLastErrorText(), c.pszError) << c.pszWhat;
        }
    }
}

TEST_F(UsrCtlg, GridGrowsOnlyAsNeeded)
{
    WriteFile(NTest::UsrHeader() + NTest::UsrRecord(2, "ZWEI"));
    m_grid.SetRowCount(4);
    ASSERT_TRUE(m_mngr.OnFillCtlg(&m_grid));
    // Four rows were there and one record was read, so row 1 is overwritten and the count stays 4.
    EXPECT_EQ(m_grid.GetRowCount(), 4);
    EXPECT_EQ(Rows().front(), "2:ZWEI");
}

TEST_F(UsrCtlg, NothingToFillWithoutFileGridOrAccess)
{
    // The failures come in order: no file, then a file but no grid, then no catalogue access. The
    // grid keeps its single row throughout.
    EXPECT_FALSE(m_mngr.OnFillCtlg(&m_grid)) << "no file";
    WriteFile(NTest::UsrHeader() + NTest::UsrRecord(1, "ADMIN"));
    EXPECT_FALSE(m_mngr.OnFillCtlg(nullptr));
    // TearDown puts the previous access back after this.
    NMr::SetCtlgGrid(nullptr);
    EXPECT_FALSE(m_mngr.OnFillCtlg(&m_grid));
    EXPECT_EQ(m_grid.GetRowCount(), 1);
}

} // namespace
