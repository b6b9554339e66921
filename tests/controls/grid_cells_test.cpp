// The cell store: rows made alike share their cells until one of them changes, new rows start
// from the row above them, and a derived grid's NewCell decides every new cell.
#include "tests/controls/grid_fixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using NTest::CGridTest;

namespace
{
LOGFONT BigFont()
{
    LOGFONT lf;
    lf.lfHeight = -24;
    lf.lfWeight = FW_BOLD;
    NPlat::SetFaceName(lf, "Arial");
    return lf;
}

// Everything a cell holds, in one line.
std::string Describe(const CGrid& grid, int nRow, int nCol)
{
    CGridItemRec item;
    item.row = nRow;
    item.col = nCol;
    item.mask = GVIF_TEXT | GVIF_STATE | GVIF_BKCLR | GVIF_FGCLR | GVIF_FORMAT | GVIF_FONT;
    if (!grid.GetItem(&item))
        return "none";
    int extra = 0;
    grid.GetCellText(nRow, nCol, &extra);
    return std::string(item.text.GetString()) + "|" + std::to_string(extra) + "|" + std::to_string(item.state) + "|" +
           std::to_string(item.backColor) + "|" + std::to_string(item.textColor) + "|" + std::to_string(item.format) +
           "|" + std::to_string(item.font.lfHeight) + "|" + std::to_string(item.font.lfWeight);
}
} // namespace

TEST_F(CGridTest, AChangeStaysInItsCell)
{
    const struct
    {
        const char* what;
        std::function<void(CGrid&)> change;
    } changes[] = {
        {"text", [](CGrid& g) { g.SetCellText(2, 2, "x", 7); }},
        {"state", [](CGrid& g) { g.SetCellState(2, 2, GVIS_READONLY); }},
        {"read-only", [](CGrid& g) { g.SetCellReadOnly(2, 2); }},
        {"back colour", [](CGrid& g) { g.SetCellBackColor(2, 2, RGB(1, 2, 3)); }},
        {"text colour", [](CGrid& g) { g.SetCellTextColor(2, 2, RGB(4, 5, 6)); }},
        {"font", [](CGrid& g) { g.SetCellFont(2, 2, BigFont()); }},
        {"item",
         [](CGrid& g) {
             CGridItemRec item;
             item.row = 2;
             item.col = 2;
             item.mask = GVIF_FORMAT | GVIF_TEXT;
             item.format = DT_CENTER;
             item.text = "y";
             g.SetItem(&item);
         }},
        {"record", [](CGrid& g) { g.GetCellRec(2, 2)->backColor = RGB(7, 8, 9); }},
    };
    for (const auto& c : changes)
    {
        SCOPED_TRACE(c.what);
        m_grid.SetRowCount(1);
        m_grid.SetRowCount(5);
        const std::string before = Describe(m_grid, 2, 2);
        const std::string left = Describe(m_grid, 2, 1), right = Describe(m_grid, 2, 3);
        c.change(m_grid);
        const std::string changed = Describe(m_grid, 2, 2);
        EXPECT_NE(changed, before);
        for (const int r : {1, 3, 4})
            EXPECT_EQ(Describe(m_grid, r, 2), before) << r;
        EXPECT_EQ(Describe(m_grid, 2, 1), left);
        EXPECT_EQ(Describe(m_grid, 2, 3), right);
        // Only text stored through SetCellText ends the new-record row.
        const CString heading = m_grid.GetCellText(2, 0);
        EXPECT_EQ(heading, c.what == std::string("text") ? "" : "*");

        // Rows move with their cells, shared or not.
        ASSERT_TRUE(m_grid.SortByColumn(2, FALSE));
        int found = 0;
        for (int r = 1; r <= 4; ++r)
            if (Describe(m_grid, r, 2) == changed)
            {
                ++found;
                EXPECT_EQ(m_grid.GetCellText(r, 0), heading);
                EXPECT_EQ(Describe(m_grid, r, 1), left);
            }
            else
                EXPECT_EQ(Describe(m_grid, r, 2), before) << r;
        EXPECT_EQ(found, 1);
    }
}

TEST_F(CGridTest, NewRowsStartFromTheRowAbove)
{
    m_grid.SetRowCount(3);
    CGridItemRec item;
    item.row = 2;
    item.col = 2;
    item.mask = GVIF_FORMAT;
    item.format = DT_CENTER;
    ASSERT_TRUE(m_grid.SetItem(&item));
    m_grid.SetRowCount(5);
    EXPECT_EQ(m_grid.GetCellFormat(1, 2), 0x8026u);
    for (int r = 2; r <= 4; ++r)
        EXPECT_EQ(m_grid.GetCellFormat(r, 2), static_cast<UINT>(DT_CENTER)) << r;
    // Inserted before row 2 (a stored record): the format of row 1 above it.
    m_grid.SetCellText(2, 1, "Klappe");
    ASSERT_EQ(m_grid.InsertRow("neu", 2), 2);
    EXPECT_EQ(m_grid.GetCellFormat(2, 2), 0x8026u);
    EXPECT_EQ(m_grid.GetCellFormat(3, 2), static_cast<UINT>(DT_CENTER));
    // Read-only columns make read-only cells in every new row, the heading row aside.
    EXPECT_TRUE(m_grid.GetCellState(5, 3) & GVIS_READONLY);
    EXPECT_FALSE(m_grid.GetCellState(0, 3) & GVIS_READONLY);
}

TEST_F(CGridTest, TheGridFontReachesEveryCell)
{
    m_grid.SetRowCount(4);
    m_grid.SetCellText(2, 1, "mit Satz");
    m_grid.SetCellFont(3, 1, BigFont());
    LOGFONT lf;
    lf.lfHeight = -17;
    NPlat::SetFaceName(lf, "Courier New");
    CFont font;
    font.CreateFontIndirect(&lf);
    m_grid.SetFont(&font);
    for (int r = 0; r < 4; ++r)
    {
        LOGFONT cell;
        ASSERT_TRUE(m_grid.GetCellFont(r, 1, &cell));
        EXPECT_EQ(cell.lfHeight, -17) << r;
        EXPECT_STREQ(cell.lfFaceName, "Courier New") << r;
    }
    // Rows made after the change too.
    m_grid.SetRowCount(6);
    LOGFONT cell;
    ASSERT_TRUE(m_grid.GetCellFont(5, 2, &cell));
    EXPECT_EQ(cell.lfHeight, -17);
}

namespace
{
// A grid whose new cells carry their position as text.
class CNumberedGrid : public CGrid
{
  public:
    int m_nMade = 0;

  protected:
    CGridCellRec NewCell(int nRow, int nCol) override
    {
        ++m_nMade;
        CGridCellRec cell = CGrid::NewCell(nRow, nCol);
        cell.text = CString(std::to_string(nRow) + "/" + std::to_string(nCol));
        return cell;
    }
};
} // namespace

TEST(Grid, ADerivedNewCellDecidesEveryNewCell)
{
    CNumberedGrid grid;
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    grid.m_nMade = 0;
    grid.SetRowCount(40);
    EXPECT_EQ(grid.m_nMade, 39 * 3);
    for (int r = 1; r < 40; ++r)
        for (int c = 1; c < 3; ++c)
            ASSERT_EQ(grid.GetCellText(r, c), CString(std::to_string(r) + "/" + std::to_string(c)));
    // Column 0 of a new row holds the new-record mark instead.
    EXPECT_EQ(grid.GetCellText(7, 0), "*");
    grid.SetColumnCount(4);
    EXPECT_EQ(grid.GetCellText(39, 3), "39/3");
    EXPECT_EQ(grid.GetCellText(39, 2), "39/2");
}

// Rows over several blocks of records: deleted rows give their room back, inserted and stored
// rows take it again, a sort and a new column keep every row's texts.
TEST_F(CGridTest, ManyRowsKeepTheirTextsWhileRowsComeAndGo)
{
    std::vector<std::string> model(1); // the heading row
    m_grid.SetRowCount(301);
    for (int r = 1; r <= 300; ++r)
    {
        model.push_back("Zeile " + std::to_string(1000 + r));
        if (r % 5 != 0) // every fifth row keeps no record
            m_grid.SetCellText(r, 1, CString(model.back()));
        else
            model.back().clear();
    }
    for (int r = 300; r >= 1; r -= 3)
    {
        ASSERT_TRUE(m_grid.DeleteRow(r));
        model.erase(model.begin() + r);
    }
    for (int i = 0; i < 40; ++i)
    {
        // Before a new-record row nothing is inserted: that row is answered.
        const int rows = m_grid.GetRowCount();
        const int row = m_grid.InsertRow("x", 1 + i * 3);
        if (m_grid.GetRowCount() > rows)
            model.insert(model.begin() + row, std::string());
        model[static_cast<std::size_t>(row)] = "Neu " + std::to_string(500 + i);
        m_grid.SetCellText(row, 1, CString(model[static_cast<std::size_t>(row)]));
    }
    const auto expectModel = [&] {
        ASSERT_EQ(m_grid.GetRowCount(), static_cast<int>(model.size()));
        for (int r = 1; r < m_grid.GetRowCount(); ++r)
            ASSERT_EQ(m_grid.GetCellText(r, 1), CString(model[static_cast<std::size_t>(r)])) << r;
    };
    expectModel();
    ASSERT_TRUE(m_grid.SortByColumn(1, TRUE));
    std::stable_sort(model.begin() + 1, model.end());
    expectModel();
    m_grid.AddColumn(9, "Neu", 0, 30, 0);
    expectModel();
    EXPECT_EQ(m_grid.GetCellText(m_grid.GetRowCount() - 1, 4), "");
}
