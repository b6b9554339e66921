#include "tests/controls/grid_fixture.h"

#include <QWidget>

#include <algorithm>
#include <functional>

using NTest::CGridTest;

namespace
{
std::vector<int> Widths(const CGrid& grid)
{
    std::vector<int> w;
    for (int c = 0; c < grid.GetColumnCount(); ++c)
        w.push_back(grid.GetColumnWidth(c));
    return w;
}
} // namespace

TEST_F(CGridTest, FontSetsMarginAndDefaultSizesForNewRowsOnly)
{
    // Blank 10 wide; 16 + 2 external leading + 2 x 10; 12 x 8 + 2 x 10.
    EXPECT_EQ(m_grid.GetMargin(), 10);
    EXPECT_EQ(m_grid.GetDefaultRowHeight(), 38);
    EXPECT_EQ(m_grid.GetDefaultColumnWidth(), 116);
    m_grid.SetRowCount(2);

    LOGFONT lf;
    lf.lfHeight = -24;
    NPlat::SetFaceName(lf, "Arial");
    CFont font;
    font.CreateFontIndirect(&lf);
    m_grid.SetFont(&font);
    EXPECT_EQ(m_grid.GetDefaultRowHeight(), 34 + 2 + 20);
    EXPECT_EQ(m_grid.GetRowHeight(1), 38);
    m_grid.SetRowCount(3);
    EXPECT_EQ(m_grid.GetRowHeight(2), 56);
    LOGFONT cellFont;
    ASSERT_TRUE(m_grid.GetCellFont(1, 1, &cellFont));
    EXPECT_EQ(cellFont.lfHeight, -24);
    EXPECT_EQ(reinterpret_cast<const CFont*>(m_grid.SendMessage(WM_GETFONT))->LogFont().lfHeight, -24);
}

TEST_F(CGridTest, SizesOutsideTheTable)
{
    EXPECT_EQ(m_grid.GetRowHeight(-1), -1);
    EXPECT_EQ(m_grid.GetColumnWidth(m_grid.GetColumnCount()), -1);
    EXPECT_FALSE(m_grid.SetRowHeight(0, -5));
    EXPECT_FALSE(m_grid.SetColumnWidth(4, 10));
    EXPECT_TRUE(m_grid.SetColumnWidth(1, 0));
    EXPECT_EQ(m_grid.GetAllColumnsWidth(), 16 + 0 + 50 + 0);
    EXPECT_EQ(m_grid.GetFixedColumnsWidth(), 16);
    EXPECT_EQ(m_grid.GetFixedRowsHeight(), 38);
}

// The headings "Name", "Nr" and "Text" need 84, 62 and 84 pixels in bold (11 per character and
// four margins of 10).
TEST_F(CGridTest, StretchShareTheFreeWidth)
{
    // The client is 400 wide.
    const struct
    {
        std::vector<int> before, after;
    } cases[] = {
        {{16, 0, 200, 0}, {16, 92, 200, 92}},       // 184 free over the two zero-width columns
        {{16, 100, 100, 100}, {16, 128, 128, 128}}, // no zero-width column: every data column
        {{16, 200, 150, 101}, {16, 175, 125, 84}},  // 67 too wide: columns give back down to their texts
        {{16, 0, 283, 0}, {16, 84, 216, 84}},       // shared columns as wide as their headings
        {{16, 10, 10, 10}, {16, 135, 113, 136}},    // too narrow columns first take their headings' width
    };
    for (const auto& c : cases)
    {
        for (int i = 0; i < 4; ++i)
            m_grid.SetColumnWidth(i, c.before[static_cast<std::size_t>(i)]);
        m_grid.StretchColumnsToWindow();
        EXPECT_EQ(Widths(m_grid), c.after) << c.before[1] << "," << c.before[2] << "," << c.before[3];
    }
}

// Texts wider than the window keep their columns wide: the grid scrolls sideways to them, and a
// window that grows shares its room among the same columns again.
TEST_F(CGridTest, StretchKeepsTextsWholeAndScrollsToThem)
{
    Fill(3);
    const CString strLong("Technikzentrale Nord im 3. Obergeschoss, Achse C");
    m_grid.SetCellTextById(2, 1, strLong);
    m_grid.SetCellTextById(1, 3, "Brandabschnitt 7 Achse C bis F");
    m_grid.SetColumnWidth(1, 0);
    m_grid.SetColumnWidth(3, 0);
    m_grid.StretchColumnsToWindow();
    // "Nr" keeps the width of its heading rather than its 50 pixels.
    const int nName = strLong.GetLength() * 10 + 40, nText = 30 * 10 + 40;
    EXPECT_EQ(Widths(m_grid), (std::vector<int>{16, nName, 62, nText}));
    SCROLLINFO si;
    ASSERT_TRUE(m_grid.GetScrollInfo(SB_HORZ, &si));
    EXPECT_EQ(si.nMax, nName + 62 + nText - 1);

    QWidget* pWidget = m_grid.GetWidget();
    pWidget->setAttribute(Qt::WA_DontShowOnScreen);
    pWidget->show();
    pWidget->resize(1200, 200);
    const int nShare = (1200 - 16 - nName - 62 - nText) / 2;
    EXPECT_EQ(Widths(m_grid), (std::vector<int>{16, nName + nShare, 62, nText + nShare}));
    pWidget->resize(600, 200);
    EXPECT_EQ(Widths(m_grid), (std::vector<int>{16, nName, 62, nText}));
}

TEST_F(CGridTest, FittingMeasuresHeadingsInBoldWithMargins)
{
    Fill(2); // "Name 1", "Name 2"
    m_grid.FitColumnsToText();
    // Column 1: "Name 1" 6 x 10 + 4 x 10 (the bold heading "Name" is 4 x 11 + 40);
    // column 2: the bold heading "Nr" 2 x 11 + 40; the last column takes what is left.
    EXPECT_EQ(Widths(m_grid), (std::vector<int>{16, 100, 62, 400 - 16 - 100 - 62}));

    EXPECT_TRUE(m_grid.FitColumnToText(0)); // no heading text left: only the margins
    EXPECT_EQ(m_grid.GetColumnWidth(0), 40);
    EXPECT_TRUE(m_grid.FitRowToText(1));
    EXPECT_EQ(m_grid.GetRowHeight(1), 16 + 20);
    EXPECT_FALSE(m_grid.FitColumnToText(9));
    EXPECT_FALSE(m_grid.FitRowToText(9));
}

// Each data cell is measured in its own font: a text met before in another font is measured
// anew, and the widest of all decides.
TEST_F(CGridTest, FittingMeasuresEachCellInItsOwnFont)
{
    const struct
    {
        int nBoldRow; // 0: none
        const char* texts[3];
        int nWidth;
    } cases[] = {
        {0, {"Name 1", "Name 1", "ab"}, 6 * 10 + 40},
        {2, {"Name 1", "Name 1", "ab"}, 6 * 11 + 40}, // the same text, in bold in row 2
        {1, {"ab", "Name 1", "Name 1"}, 6 * 10 + 40}, // the bold text is the short one
        {3, {"Name 12", "x", "Name 1"}, 7 * 10 + 40},
    };
    for (const auto& c : cases)
    {
        m_grid.SetRowCount(1);
        m_grid.SetRowCount(4);
        LOGFONT bold;
        ASSERT_TRUE(m_grid.GetCellFont(1, 1, &bold));
        bold.lfWeight = FW_BOLD;
        for (int r = 1; r <= 3; ++r)
        {
            m_grid.SetCellTextById(r, 1, c.texts[r - 1]);
            if (r == c.nBoldRow)
                m_grid.SetCellFont(r, 1, bold);
        }
        EXPECT_TRUE(m_grid.FitColumnToText(1));
        EXPECT_EQ(m_grid.GetColumnWidth(1), c.nWidth) << "bold row " << c.nBoldRow;
    }
}

TEST_F(CGridTest, GeometryAndHitTesting)
{
    Fill(20);
    m_grid.SetColumnWidth(1, 100);
    CRect r;
    ASSERT_TRUE(m_grid.GetCellRect(1, 1, &r));
    EXPECT_EQ(r, CRect(16, 38, 115, 75)); // right and bottom are the last pixel inside

    const struct
    {
        CPoint point;
        bool allowFixed;
        CGridCellPos cell;
    } cases[] = {
        {{0, 0}, true, {0, 0}},    {{15, 37}, true, {0, 0}},   {{16, 38}, true, {1, 1}},
        {{115, 75}, true, {1, 1}}, {{116, 76}, true, {2, 2}},  {{5, 50}, false, {1, -1}},
        {{-1, 50}, true, {1, -1}}, {{390, 50}, true, {1, -1}}, // right of the last column
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_grid.GetCellFromPoint(c.point, c.allowFixed), c.cell) << c.point.x << "," << c.point.y;

    // 20 rows of 38 in 162 data pixels: a vertical bar with its maximum at the sum - 1.
    int lo = 0, hi = 0;
    m_grid.GetScrollRange(SB_VERT, &lo, &hi);
    EXPECT_EQ(hi, 20 * 38 - 1);
    m_grid.SetScrollPos(SB_VERT, 3 * 38);
    EXPECT_EQ(m_grid.GetTopLeftDataCell(), CGridCellPos(4, 1));
    EXPECT_FALSE(m_grid.GetCellRect(2, 1, &r)); // scrolled out above
    ASSERT_TRUE(m_grid.GetCellRect(4, 1, &r));
    EXPECT_EQ(r.top, 38);
    EXPECT_TRUE(m_grid.GetCellRect(0, 1, &r)); // headings never scroll out
    const CGridCellRange vis = m_grid.GetVisibleDataRange();
    EXPECT_EQ(vis.minRow, 4);
    EXPECT_GT(vis.maxRow, vis.minRow);
    EXPECT_LE(m_grid.GetVisibleDataRange(true).maxRow, vis.maxRow);
}

TEST_F(CGridTest, HeadingOnlyGridKeepsItsRowsRangeAndScrollsToItsHeadings)
{
    Fill(20);
    int lo = 0, hi = 0;
    m_grid.GetScrollRange(SB_VERT, &lo, &hi);
    const int before = hi;
    m_grid.SetRowCount(1);
    m_grid.GetScrollRange(SB_VERT, &lo, &hi);
    EXPECT_EQ(hi, before);

    // Headings wider than the window still scroll sideways to the last one.
    for (int c = 1; c <= 3; ++c)
        m_grid.SetColumnWidth(c, 300);
    m_grid.UpdateScrollBars();
    m_grid.GetScrollRange(SB_HORZ, &lo, &hi);
    EXPECT_EQ(hi, 3 * 300 - 1);
    m_grid.SendMessage(WM_HSCROLL, SB_RIGHT, 0);
    EXPECT_EQ(m_grid.GetVisibleDataRange().maxCol, 3);
    m_grid.GetScrollRange(SB_VERT, &lo, &hi);
    EXPECT_EQ(hi, before);
}

// Every character 12 pixels wide.
class CWideMeasure : public NTest::CFixedMeasure
{
  public:
    CSize GetTextExtent(const LOGFONT& lf, const CString& text) const override
    {
        return {12 * text.GetLength(), NTest::CFixedMeasure::GetTextExtent(lf, text).cy};
    }
};

// A column's texts are measured once and kept; every change that can widen or narrow the column
// is measured anew at the next fit. Row 2 holds the widest text "Name 222" (8 x 10 + 40).
TEST_F(CGridTest, FittingFollowsEveryChangeOfTheColumnsTexts)
{
    struct SChange
    {
        const char* what;
        std::function<void(CGrid&)> change;
        int nWidth;
    };
    LOGFONT bold = m_grid.GetGridFont();
    bold.lfWeight = FW_BOLD;
    const SChange cases[] = {
        {"nothing", [](CGrid&) {}, 120},
        {"a wider text", [](CGrid& g) { g.SetCellTextById(1, 1, "Name 11111"); }, 140},
        {"the widest text shorter", [](CGrid& g) { g.SetCellTextById(2, 1, "N"); }, 100},
        {"the widest text through the item",
         [](CGrid& g) {
             CGridItemRec item;
             item.row = 2;
             item.col = 1;
             item.mask = GVIF_TEXT;
             item.text = "Nummer 2222";
             g.SetItem(&item);
         },
         150},
        {"the widest text through its record", [](CGrid& g) { g.GetCellRec(2, 1)->text = "N 2"; }, 100},
        {"a cell in bold", [&bold](CGrid& g) { g.SetCellFont(2, 1, bold); }, 8 * 11 + 40},
        {"the widest row deleted", [](CGrid& g) { g.DeleteRow(2); }, 100},
        {"the rows cut before the widest", [](CGrid& g) { g.SetRowCount(2); }, 100},
        {"a row inserted", [](CGrid& g) { g.SetCellTextById(g.InsertRow("", 1), 1, "Name 123456"); }, 150},
        {"another measure",
         [](CGrid& g) {
             static const CWideMeasure wider;
             g.SetTextMeasure(&wider);
         },
         8 * 12 + 40},
    };
    for (const SChange& c : cases)
    {
        Fill(3); // "Name 1", "Name 222", "Name 3"
        m_grid.SetCellTextById(2, 1, "Name 222");
        m_grid.SetTextMeasure(&m_measure);
        ASSERT_TRUE(m_grid.FitColumnToText(1));
        ASSERT_EQ(m_grid.GetColumnWidth(1), 120);
        c.change(m_grid);
        ASSERT_TRUE(m_grid.FitColumnToText(1));
        EXPECT_EQ(m_grid.GetColumnWidth(1), c.nWidth) << c.what;
        m_grid.SetRowCount(1);
    }
}

// In the program's fonts a text is as wide as its characters: fitting measures each character
// once and comes out at the width of the whole text, umlauts, pairs that other programs kern and
// the bold row headings included.
TEST(GridFitting, TextsAreAsWideAsTheirCharacters)
{
    CGrid grid;
    grid.SetupColumns(0, {new CGridColumnDesc(1, "Kennung", 0, 0, 0), nullptr});
    const char* const texts[] = {"Übergabe Tür Süd", "AVATAR Toilette LT",   "Wärmeübertrager Ölkessel",
                                 "«Brandabschnitt»", "€ 1.000,– „Zentrale“", "ff fi fl"};
    CDC measure(&CTextMeasure::FontMetrics());
    for (const char* text : texts)
    {
        grid.SetRowCount(1);
        grid.SetRowCount(2);
        grid.SetCellText(1, 1, text);
        grid.SetCellText(1, 0, text);
        for (int c = 0; c < 2; ++c)
        {
            ASSERT_TRUE(grid.FitColumnToText(c));
            EXPECT_EQ(grid.GetColumnWidth(c),
                      std::max<int>(grid.MeasureCell(0, c, &measure).cx, grid.MeasureCell(1, c, &measure).cx))
                << text << ", column " << c;
        }
    }
}
