// The grid painted on the offscreen platform with the real fonts: a heading row, 300 rows
// and a "*" row, saved as grid.png beside the test program.
#include "tests/controls/grid_fixture.h"
#include "tests/support/ui/image.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QImage>
#include <QPixmap>
#include <QWidget>

using NTest::PixelAt;

namespace
{
class CGridPicture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The grid takes the font of the window it sits in.
        ASSERT_TRUE(m_parent.Create(nullptr, "Dialog", 0, CRect(0, 0, 500, 320), nullptr, 0));
        LOGFONT lf;
        lf.lfHeight = -13;
        NPlat::SetFaceName(lf, "Arial");
        m_font.CreateFontIndirect(&lf);
        m_parent.SetFont(&m_font);
        ASSERT_TRUE(m_grid.Create(CRect(0, 0, 480, 300), &m_parent, 5));
        m_grid.SetOwner(&m_owner);
        m_grid.SetupColumns(GRIDF_ROWSELECT, {new CGridColumnDesc(1, "Kennung", 0, 0, 0),
                                              new CGridColumnDesc(2, "Nr", 0, 60, GRIDCOL_RIGHT),
                                              new CGridColumnDesc(3, "Wartung", 0, 0, GRIDCOL_CENTER), nullptr});
        m_grid.SetRedraw(FALSE);
        m_grid.SetRowCount(302); // rows 1..300 hold records, row 301 is the "*" row
        for (int r = 1; r <= 300; ++r)
        {
            m_grid.SetCellTextById(r, 1, CString("BSK Keller & Flur ") + CString(std::to_string(r)));
            m_grid.SetCellNumberById(r, 2, r, FALSE, 4);
            m_grid.SetCellYesNoById(r, 3, r % 2);
            m_grid.SetRowData(r, static_cast<DWORD>(r));
        }
        m_grid.SetRedraw(TRUE, TRUE);
        m_grid.StretchColumnsToWindow();
        m_grid.SetCellTextColor(2, 1, RGB(200, 0, 0));
        m_grid.SetCellBackColor(4, 3, RGB(255, 255, 0));
        for (int c = 1; c < 4; ++c)
            m_grid.SetCellState(3, c, GVIS_SELECTED);
        m_grid.SetFocusCell(5, 2);
    }

    QImage Render(const char* name)
    {
        const QImage img = m_grid.GetWidget()->grab().toImage();
        img.save(QCoreApplication::applicationDirPath() + "/" + name);
        return img;
    }

    NTest::COwner m_owner;
    CFont m_font;
    CWnd m_parent;
    CGrid m_grid;
};

bool HasPixel(const QImage& img, const CRect& r, COLORREF color)
{
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x)
            if (PixelAt(img, x, y) == color)
                return true;
    return false;
}
} // namespace

TEST_F(CGridPicture, HeadingLinesTextAndHighlights)
{
    const QImage img = Render("grid.png");
    CRect heading, cell, selected, focus, yellow;
    ASSERT_TRUE(m_grid.GetCellRect(0, 3, &heading));
    ASSERT_TRUE(m_grid.GetCellRect(2, 1, &cell));
    ASSERT_TRUE(m_grid.GetCellRect(3, 3, &selected));
    ASSERT_TRUE(m_grid.GetCellRect(5, 2, &focus));
    ASSERT_TRUE(m_grid.GetCellRect(4, 3, &yellow));

    // Heading background beside the centred title.
    EXPECT_EQ(PixelAt(img, heading.left + 3, heading.top + 3), GetSysColor(COLOR_BTNFACE));
    // The grid line on the last pixel of a data column, and under a data row.
    EXPECT_EQ(PixelAt(img, cell.right, cell.CenterPoint().y), 0x7F7F7Fu);
    EXPECT_EQ(PixelAt(img, cell.CenterPoint().x, cell.bottom), 0x7F7F7Fu);
    // The cell's own text colour, the grid's text colour elsewhere, the window colour around.
    EXPECT_TRUE(HasPixel(img, cell, RGB(200, 0, 0)));
    CRect other;
    m_grid.GetCellRect(6, 1, &other);
    EXPECT_FALSE(HasPixel(img, other, RGB(200, 0, 0)));
    EXPECT_EQ(PixelAt(img, cell.right - 2, cell.top + 1), GetSysColor(COLOR_WINDOW));
    // Selected cells in the highlight colour, a cell with its own background, the focus cell
    // inverted inside a black frame.
    EXPECT_EQ(PixelAt(img, selected.left + 2, selected.top + 2), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(PixelAt(img, yellow.left + 2, yellow.top + 2), RGB(255, 255, 0));
    EXPECT_EQ(PixelAt(img, focus.left, focus.top), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(img, focus.left + 2, focus.top + 2), GetSysColor(COLOR_WINDOW) ^ 0xFFFFFF);
    // The parent's "Arial" drawn in its metric twin.
    EXPECT_EQ(m_grid.GetGridFont().lfHeight, -13);
    EXPECT_EQ(QFontInfo(NPlat::ToQFont(m_grid.GetGridFont())).family(), "Liberation Sans");
    // The vertical scroll bar took its room: the client is narrower than the window.
    CRect client;
    m_grid.GetClientRect(&client);
    EXPECT_LT(client.Width(), 480);
}

TEST_F(CGridPicture, LastScreenShowsTheNewRecordRow)
{
    int lo = 0, hi = 0;
    m_grid.GetScrollRange(SB_VERT, &lo, &hi);
    m_grid.SetScrollPos(SB_VERT, hi);
    const QImage img = Render("grid_end.png");
    CRect star;
    ASSERT_TRUE(m_grid.GetCellRect(301, 0, &star));
    EXPECT_EQ(m_grid.GetCellText(301, 0), "*");
    // The small "*" in the narrow heading column: ink darker than every edge colour.
    star.DeflateRect(2, 2);
    int ink = 0;
    for (int y = star.top; y <= star.bottom; ++y)
        for (int x = star.left; x <= star.right; ++x)
            ink += qGray(img.pixel(x, y)) < 110;
    EXPECT_GT(ink, 0);
    // Below the last row the grid background.
    CRect client;
    m_grid.GetClientRect(&client);
    const int below = star.bottom + 2 + 1;
    if (below < client.bottom)
    {
        EXPECT_EQ(PixelAt(img, client.right - 3, below), GetSysColor(COLOR_WINDOW));
    }
}

TEST_F(CGridPicture, FocusRowHeadingIsRaisedAndHeadingsKeepTheirOwnColour)
{
    ASSERT_NE(GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNHIGHLIGHT));
    // Raised: the outer light edge, then the highlight one pixel in. Thin: the highlight on the
    // outside, the heading background inside.
    auto raised = [this](const QImage& img, int row) {
        CRect r;
        m_grid.GetCellRect(row, 0, &r);
        return PixelAt(img, r.left, r.top) == GetSysColor(COLOR_3DLIGHT) &&
               PixelAt(img, r.left + 1, r.top + 1) == GetSysColor(COLOR_BTNHIGHLIGHT);
    };
    auto thin = [this](const QImage& img, int row) {
        CRect r;
        m_grid.GetCellRect(row, 0, &r);
        return PixelAt(img, r.left, r.top) == GetSysColor(COLOR_BTNHIGHLIGHT) &&
               PixelAt(img, r.left + 1, r.top + 1) == GetSysColor(COLOR_BTNFACE);
    };
    QImage img = Render("grid_focus5.png");
    EXPECT_TRUE(raised(img, 5));
    EXPECT_TRUE(thin(img, 7));

    m_grid.SetFocusCell(7, 2);
    m_grid.SetCellBackColor(0, 1, RGB(0, 128, 255));
    img = Render("grid_focus7.png");
    EXPECT_TRUE(thin(img, 5));
    EXPECT_TRUE(raised(img, 7));
    CRect heading;
    m_grid.GetCellRect(0, 1, &heading);
    EXPECT_EQ(PixelAt(img, heading.right - 3, heading.top + 3), RGB(0, 128, 255));
}

// A text wider than the whole grid: its column is scrolled into from the left, under the row
// headings, until its end shows at the right edge; one pixel further the next column begins.
TEST_F(CGridPicture, ColumnWiderThanTheGridScrollsToItsEnd)
{
    m_grid.SetCellTextById(2, 1,
                           "Gebäude Süd, 3. Obergeschoss, Technikzentrale Lüftung Nord-Ost, Achse C7 bis F12, "
                           "Brandabschnitt 7 Ende");
    m_grid.StretchColumnsToWindow();
    CRect client;
    m_grid.GetClientRect(&client);
    const int nArea = client.Width() - m_grid.GetFixedColumnsWidth();
    const int nWidth = m_grid.GetColumnWidth(1);
    ASSERT_GT(nWidth, nArea);
    int lo = 0, hi = 0;
    m_grid.GetScrollRange(SB_HORZ, &lo, &hi);
    EXPECT_EQ(hi, m_grid.GetAllColumnsWidth() - m_grid.GetFixedColumnsWidth() - 1);

    m_grid.SetScrollPos(SB_HORZ, 10);
    CRect start;
    ASSERT_TRUE(m_grid.GetCellRect(2, 1, &start));
    EXPECT_EQ(start.left, m_grid.GetFixedColumnsWidth() - 10);
    m_grid.SetScrollPos(SB_HORZ, nWidth - nArea);
    const QImage img = Render("grid_wide_end.png");
    CRect cell;
    ASSERT_TRUE(m_grid.GetCellRect(2, 1, &cell));
    EXPECT_EQ(cell.right, client.right - 1);
    EXPECT_EQ(m_grid.GetCellFromPoint(CPoint(client.right - 2, cell.top + 2)), CGridCellPos(2, 1));
    // The end of the text in the last pixels of the cell; the row heading over the column's start.
    int ink = 0;
    for (int y = cell.top + 2; y < cell.bottom - 1; ++y)
        for (int x = cell.right - 4 * m_grid.GetMargin(); x < cell.right - m_grid.GetMargin(); ++x)
            ink += qGray(img.pixel(x, y)) < 110;
    EXPECT_GT(ink, 0);
    EXPECT_EQ(PixelAt(img, m_grid.GetFixedColumnsWidth() / 2, cell.top + 3), GetSysColor(COLOR_BTNFACE));

    m_grid.SetScrollPos(SB_HORZ, nWidth - nArea + 1);
    EXPECT_EQ(m_grid.GetTopLeftDataCell().col, 2);
}
