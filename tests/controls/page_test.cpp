/*
 * Tests CPage drawing on a 4 x 2.5 inch white image at 600 pixels per inch, checking both the
 * returned rows and the page state and the pixels drawn. SetUp builds the image, a CDC over it and
 * a CPage over the DC. Image() destroys the page and then the DC so the drawing is finished before
 * pixels are read. InkBox and InkIn measure where ink landed. CStackingPage opens the protected
 * state stack, and one test drives the CPrinter back end directly with a hand-filled
 * CPageTextState.
 */
#include "controls/page.h"
#include "framework/logfile.h"
#include "platform/gdi/dc.h"
#include "tests/support/ui/image.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using NTest::InkBox;
using NTest::PixelAt;

namespace
{
// Colours compared against PixelAt.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A page of 4 x 2.5 inches at 600 pixels per inch on a white image.
class CPageTest : public ::testing::Test
{
  protected:
    // The check-box test calls SetUp again for each case. Resetting the page before the DC matters
    // because the page draws through the DC it was given.
    void SetUp() override
    {
        m_page.reset();
        m_dc.reset();
        m_image = QImage(2400, 1500, QImage::Format_RGB32);
        m_image.fill(Qt::white);
        // 23622 dots per metre is 600 dots per inch (600 / 0.0254).
        m_image.setDotsPerMeterX(23622);
        m_image.setDotsPerMeterY(23622);
        m_dc = std::make_unique<CDC>(&m_image);
        m_page = std::make_unique<CPage>(0, 0, 2400, 1500, m_dc.get());
    }
    // Ends the drawing so that the image can be read.
    const QImage& Image()
    {
        // m_page is null afterwards, so a test must do all its page calls before reading the
        // image.
        m_page.reset();
        m_dc.reset();
        return m_image;
    }
    static CRect InkIn(const QImage& img, const CRect& r)
    {
        // The copy starts at r's corner, so the box returned is relative to r and not to the
        // image, e.g. the check-box test adds 290 back.
        return InkBox(img.copy(r.left, r.top, r.Width(), r.Height()));
    }

    QImage m_image;
    std::unique_ptr<CDC> m_dc;
    std::unique_ptr<CPage> m_page;
};

// A page that saves its state itself.
class CStackingPage : public CPage
{
  public:
    using CPage::CPage;
    // Exposes the protected PushState and PopState so the test can fill the state stack.
    bool Push()
    {
        return PushState();
    }
    void Pop()
    {
        PopState();
    }
};
} // namespace

TEST_F(CPageTest, PrintAnswersTheNextRowAndSkipsWhatLiesBeyondTheEdges)
{
    m_page->SetBottomEdge(1000);
    m_page->SetRightEdge(2000);
    // A row below the bottom edge, or a column right of the right edge, draws nothing, and Print
    // returns the row it was given.
    EXPECT_EQ(m_page->Print(1200, 100, "%s", "unten"), 1200);
    EXPECT_EQ(m_page->Print(100, 2100, "%s", "rechts"), 100);
    EXPECT_EQ(InkBox(Image()), CRect());
}

TEST_F(CPageTest, RowsFollowTheTextAndColumnMinusOneContinuesTheLine)
{
    const int next = m_page->Print(100, 200, "Klappe %d", 12);
    EXPECT_EQ(m_page->m_state.m_rectLast.top, 100);
    // Print returns the row below the text: its top plus the height of the last text.
    EXPECT_EQ(next, 100 + m_page->m_state.m_nLastHeight);
    EXPECT_GT(m_page->m_state.m_nLastHeight, 70); // 10 points at 600 per inch: about 83 pixels
    const int end = m_page->m_state.m_nLastRight;
    EXPECT_EQ(m_page->GetNextColumn(FALSE, FALSE), end);
    // With TRUE as the first argument the column comes back in inches: end / 600.
    EXPECT_DOUBLE_EQ(m_page->GetNextColumn(TRUE, FALSE), end / 600.0);
    EXPECT_GT(m_page->GetNextColumn(FALSE, TRUE), end);

    // Column -1 continues right after the last text on the same row, so the returned row is
    // unchanged.
    EXPECT_EQ(m_page->Print(100, -1, "%s", " offen"), next);
    EXPECT_EQ(m_page->m_state.m_rectLast.left, end);
    // An empty text draws nothing and answers the bottom of the text before.
    EXPECT_EQ(m_page->Print(900, 200, "%s", ""), next);

    const QImage& img = Image();
    const CRect ink = InkBox(img);
    EXPECT_GE(ink.left, 200);
    // Ink reaching more than 50 pixels past the first text's end shows that the continued text was
    // drawn.
    EXPECT_GT(ink.right, end + 50); // " offen" lies right of "Klappe 12"
    EXPECT_LE(ink.bottom, next);
}

TEST_F(CPageTest, SizedTextSetsTheStyleForTheFollowingPrints)
{
    m_page->PrintSized(50, 0, PTF_BOLD | PTF_CENTER, 14, "%s", "WARTUNGSLAUF");
    // PrintSized stores its flags and size in the page state, and the following Print reuses them,
    // as the equal height shows.
    EXPECT_EQ(m_page->m_state.m_nFlags, PTF_BOLD | PTF_CENTER);
    EXPECT_EQ(m_page->m_state.m_nFontSize, 14);
    const int height14 = m_page->m_state.m_nLastHeight;
    m_page->Print(400, 0, "%s", "Lüftungsklappen");
    EXPECT_EQ(m_page->m_state.m_nLastHeight, height14);
    const CRect second = InkIn(Image(), CRect(0, 400, 2400, 400 + height14));
    // Centring on a 2400-pixel page puts the text's middle near 1200.
    EXPECT_NEAR(second.CenterPoint().x, 1200, 20);

    // The callers set the flags directly.
    CDC dc(&m_image);
    CPage page(0, 0, 2400, 1500, &dc);
    page.m_state.m_nFlags = PTF_RIGHT | PTF_CENTER; // centring wins
    page.Print(700, 0, "%s", "Mitte");
    // With both flags the text rectangle still starts at column 0 and is not pushed to the right
    // edge.
    EXPECT_EQ(page.m_state.m_rectLast.left, 0);
}

TEST_F(CPageTest, LineSpacingAddsAPartOfTheFontSize)
{
    // At row 0 the returned row is the height of one line.
    const int plain = m_page->Print(0, 0, "%s", "Zeile") - 0;
    // SetLineSpacing returns the previous spacing, and 0 leaves it unchanged.
    EXPECT_DOUBLE_EQ(m_page->SetLineSpacing(1.2), 1.0);
    EXPECT_DOUBLE_EQ(m_page->SetLineSpacing(0), 1.2); // 0 reads only
    // 10 points are 83 pixels; a fifth of them adds 16.
    EXPECT_EQ(m_page->Print(500, 0, "%s", "Zeile"), 500 + plain + 16);
    m_page->PrintSized(900, 0, PAGE_KEEP_STYLE, 20, "%s", "Zeile");
    // 20 points at 600 per inch are 166.67 units, and 166 comes back, so the fraction is dropped.
    EXPECT_EQ(m_page->InchesToUnits(20 / 72.0, true), 166);
}

TEST_F(CPageTest, EdgesAreReadWithZeroAndRestoredOneByOne)
{
    // 0 only reads the edge, which starts as the page's own size.
    EXPECT_EQ(m_page->SetBottomEdge(0), 1500);
    EXPECT_EQ(m_page->SetRightEdge(0), 2400);
    EXPECT_EQ(m_page->SetRightEdge(900), 2400);
    EXPECT_EQ(m_page->SetBottomEdge(700), 1500);
    // -1 restores the bottom edge that held before the last set: 700 goes back to 1500.
    EXPECT_EQ(m_page->SetBottomEdge(-1), 700);
    EXPECT_EQ(m_page->SetBottomEdge(0), 1500);
    // Each edge keeps its own saved value, so restoring the bottom edge leaves the right edge at
    // 900.
    EXPECT_EQ(m_page->SetRightEdge(0), 900); // only the bottom edge came back
    EXPECT_EQ(m_page->SetRightEdge(-1), 900);
    EXPECT_EQ(m_page->SetRightEdge(0), 2400);
    // Each setter returns the old value: the default font is "Times New Roman" and the default
    // size is 10.
    EXPECT_EQ(m_page->SetFontName("Arial"), "Times New Roman");
    EXPECT_EQ(m_page->SetFontName(nullptr), "Arial");
    EXPECT_EQ(m_page->SetFontSize(12), 10);
}

TEST_F(CPageTest, LinesAndBoxesKeepTheCurrentState)
{
    m_page->Print(10, 10, "%s", "vorher");
    // The state is copied so that the position and edges after drawing can be compared with it.
    const CPageTextState before = m_page->m_state;
    m_page->DrawBox(200, 100, 400, 600, 4, PFS_BLACK, PLS_DASH);
    m_page->DrawLine(600, 100, 600, 2000, 2, PLS_DOT);
    m_page->DrawBox(800, 100, 1000, 600, 2, PFS_GRAY, 0);
    EXPECT_EQ(m_page->m_state.m_x, before.m_x);
    EXPECT_EQ(m_page->m_state.m_y, before.m_y);
    EXPECT_EQ(m_page->m_state.m_nRight, before.m_nRight);
    EXPECT_EQ(m_page->m_state.m_nBottom, before.m_nBottom);
    // The fill and line styles used by the drawing are not left behind in the state.
    EXPECT_EQ(m_page->m_state.m_nFillStyle, 0u);
    EXPECT_EQ(m_page->m_state.m_nLineStyle, 0u);

    const QImage& img = Image();
    // (300, 300) lies inside the black box and (300, 900) inside the gray one, and x = 100 is the
    // gray box's outline.
    EXPECT_EQ(PixelAt(img, 300, 300), kBlack);
    EXPECT_EQ(PixelAt(img, 300, 900), RGB(128, 128, 128));
    EXPECT_EQ(PixelAt(img, 100, 900), kBlack); // outline
    // A dotted line over 1900 pixels must leave gaps: some black pixels, but far fewer than all.
    int dotted = 0;
    for (int x = 100; x < 2000; ++x)
        dotted += PixelAt(img, x, 600) == kBlack;
    EXPECT_GT(dotted, 100);
    EXPECT_LT(dotted, 1800);
}

TEST_F(CPageTest, CheckBoxesShowACrossOrAFilledSquare)
{
    struct SCase
    {
        const char* name;
        BOOL ticked;
        UINT fill;
        COLORREF centre, nearSide;
    };
    const SCase cases[] = {
        {"empty", FALSE, 0, kWhite, kWhite},
        {"cross", TRUE, 0, kBlack, kWhite},
        {"gray", TRUE, PFS_GRAY, RGB(128, 128, 128), RGB(128, 128, 128)},
    };
    for (const SCase& c : cases)
    {
        // Each case gets a fresh image and page.
        SetUp();
        m_page->SetFontSize(7);
        const UINT flags = m_page->m_state.m_nFlags;
        // The square is 10 points wide and the text begins two square widths to its right, as the
        // pixel checks below read it.
        const int next = m_page->PrintFramedText("Prüfungsfehler", c.ticked, 100, 200, 10, 0, 2, c.fill, 0x600);
        EXPECT_GT(next, 100) << c.name;
        // The page's own style is kept.
        EXPECT_EQ(m_page->m_state.m_nFontSize, 7) << c.name;
        EXPECT_EQ(m_page->m_state.m_nFlags, flags) << c.name;
        const QImage& img = Image();
        // A square of 10 points (83 pixels) at (200, 100), the text from 2 squares on.
        EXPECT_EQ(PixelAt(img, 200, 100), kBlack) << c.name;
        // 282 = 200 + 83 - 1 is the square's opposite corner.
        EXPECT_EQ(PixelAt(img, 282, 182), kBlack) << c.name;
        // The centre is black on the cross and gray when filled. Near the top side the cross
        // leaves white, while the fill stays gray.
        EXPECT_EQ(PixelAt(img, 241, 141), c.centre) << c.name;
        EXPECT_EQ(PixelAt(img, 241, 110), c.nearSide) << c.name;
        const CRect text = InkIn(img, CRect(290, 90, 2400, 300));
        // InkIn is relative to its rectangle, so 290 is added back before comparing with 200 + 2 *
        // 83.
        EXPECT_GE(text.left + 290, 200 + 2 * 83) << c.name;
    }
}

// Calls CPrinter::TextAt directly. The state points at the DC and at a TEXTMETRIC that receives
// the font's metrics.
TEST(CPrinterBackEnd, TextBoxesAndTextsSizedToThemselves)
{
    QImage img(1200, 600, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        CDC dc(&img);
        TEXTMETRIC tm;
        CPageTextState st;
        st.m_pDC = &dc;
        st.m_pTextMetric = &tm;
        st.m_nFontSize = 20;
        st.m_strText = "Alarm";
        // PTF_BOX with PFS_BLACK fills the rectangle 100..500 by 100..200 black, and the text is
        // drawn white on it.
        st.m_nFlags = PTF_BOX | PTF_SINGLELINE;
        st.m_nFillStyle = PFS_BLACK;
        st.m_x = 100;
        st.m_y = 100;
        st.m_nRight = 500;
        st.m_nBottom = 200;
        CPrinter printer;
        printer.TextAt(st, 1.0);
        EXPECT_EQ(st.m_rectLast.top, 100);
        EXPECT_GT(tm.tmHeight, 20);

        // A rectangle with right and bottom 0 is sized to the text first.
        st.m_nFlags = PTF_SINGLELINE;
        st.m_strText = "Kellergeschoss";
        st.m_x = 0;
        st.m_y = 0;
        st.m_nRight = 0;
        st.m_nBottom = 0;
        printer.TextAt(st, 1.0);
        EXPECT_EQ(st.m_rectLast.left, 0);
        EXPECT_GT(st.m_rectLast.right, 100);
        EXPECT_EQ(st.m_nLastRight, st.m_rectLast.right);
        EXPECT_EQ(st.m_nLastHeight, st.m_rectLast.Height());

        // An empty text changes nothing.
        const CRect last = st.m_rectLast;
        st.m_strText = "";
        printer.TextAt(st, 1.0);
        EXPECT_EQ(st.m_rectLast, last);
    }
    // White text on the black box.
    int white = 0;
    // More than 50 white pixels inside the box show the text. Fewer than half of its 398 x 98
    // interior pixels show the fill.
    for (int y = 101; y < 199; ++y)
        for (int x = 101; x < 499; ++x)
            white += PixelAt(img, x, y) == kWhite;
    EXPECT_EQ(PixelAt(img, 101, 101), kBlack);
    EXPECT_GT(white, 50);
    EXPECT_LT(white, 398 * 98 / 2);
    // The text sized at (0, 0) must put its ink into the top 90 rows.
    const CRect sized = InkBox(img.copy(0, 0, 1200, 90));
    EXPECT_LE(sized.top, 10);
}

TEST_F(CPageTest, AFullStateStackRefusesTheSaveAndLogs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Errors are logged into the temporary directory, and SetDirectory("") afterwards keeps later
    // tests from writing there.
    g_logErrorAct.SetDirectory(dir.path().toUtf8().constData());
    g_logErrorAct.SetName("ErrorAct");

    CStackingPage page(0, 0, 2400, 1500, m_dc.get());
    // Ten saves fit, and the eleventh is refused.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(page.Push()) << i;
    page.SetFontSize(30);
    EXPECT_FALSE(page.Push());
    // Drawing still keeps the state, although it cannot save it on the stack.
    page.DrawBox(10, 10, 50, 50, 1, PFS_BLACK, PLS_DOT);
    // DrawBox still puts the fill style back to 0 after a refused save.
    EXPECT_EQ(page.m_state.m_nFillStyle, 0u);
    EXPECT_EQ(page.m_state.m_nFontSize, 30);
    page.Pop();
    // Pop restores the tenth saved state, so size 30, which was never saved, is lost.
    EXPECT_EQ(page.m_state.m_nFontSize, 10);

    g_logErrorAct.SetDirectory("");
    QFile log(dir.filePath("ErrorAct.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Stapel ist voll"));
}

TEST_F(CPageTest, TextsAreNeverReadAsFormats)
{
    // Percent signs in a framed text are drawn as they stand.
    const int next = m_page->PrintFramedText("100 % %s %n", TRUE, 50, 50, 10, 0, 1, 0, 0);
    EXPECT_GT(next, 50);
    // A text longer than the buffer (5119 bytes and its end) is cut at a character boundary.
    std::string umlauts;
    for (int i = 0; i < 3000; ++i)
        umlauts += "ä";
    for (const std::string& head : {std::string(), std::string("a")})
    {
        m_page->Print(300, 0, "%s%s", head.c_str(), umlauts.c_str());
        // Without "a" the last byte would split an "ä"; with it, 2559 whole ones fit.
        EXPECT_EQ(std::string(m_page->m_state.m_strText.GetString()), head + umlauts.substr(0, 2 * 2559)) << head;
    }
}
