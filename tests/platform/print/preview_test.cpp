/*
 * Drives CPrintPreviewWnd with a client that announces three pages and logs each call in m_steps.
 * Opening the preview begins the job and draws every page. CTestPreview replaces the print and end
 * hooks with counters, so the buttons can be clicked without printing. The tests find the buttons
 * by control id and check their texts and their enabling at the page and zoom limits. They also
 * cover two-page mode, and check that closing by button, Escape or the window's close box ends the
 * job exactly once.
 */
#include "platform/gdi/dc.h"
#include "platform/print/printpreview.h"
#include "tests/support/event_loop.h"
#include "tests/support/keep_output.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Three pages, each with its number in large letters; records the steps.
class CThreePages : public IPrintClient
{
  public:
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override
    {
        // "begin preview" is logged only when the DC reports printing and the info is flagged as
        // preview, so the log shows what kind of DC the preview hands over.
        m_steps.push_back(pInfo->m_bPreview && pDC->IsPrinting() ? "begin preview" : "begin");
        // The preview's page count comes from this SetMaxPage(3); GetPageCount reaches 3 only once
        // the pages have been drawn.
        pInfo->SetMaxPage(3);
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        m_steps.push_back(std::to_string(pInfo->m_nCurPage));
        LOGFONT lf;
        lf.lfHeight = -400;
        NPlat::SetFaceName(lf, "Arial");
        CFont font;
        font.CreateFontIndirect(&lf);
        // The old font and pen are selected back before the local CFont and CPen are destroyed at
        // the end of OnPrint, so the DC is not left holding them.
        CFont* old = pDC->SelectObject(&font);
        CString text;
        text.Format("Seite %u", pInfo->m_nCurPage);
        CRect r = pInfo->m_rectDraw;
        pDC->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        pDC->SelectObject(old);
        // The hollow brush lets the frame drawn next leave the page number visible.
        pDC->SelectStockObject(HOLLOW_BRUSH);
        CPen pen(PS_SOLID, 20, RGB(0, 0, 0));
        CPen* oldPen = pDC->SelectObject(&pen);
        pDC->Rectangle(pInfo->m_rectDraw);
        pDC->SelectObject(oldPen);
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override
    {
        m_steps.push_back("end");
    }
    std::vector<std::string> m_steps;
};

class CTestPreview : public CPrintPreviewWnd
{
  public:
    using CPrintPreviewWnd::CPrintPreviewWnd;
    int m_nPrintClicks = 0;
    bool m_bEnded = false;

  protected:
    void OnPreviewPrint() override
    {
        ++m_nPrintClicks;
    }
    void OnEndPrintPreview() override
    {
        m_bEnded = true;
    }
};

// Maps a control id to its Qt button. It returns null when no such item exists or the item is not
// a button.
QAbstractButton* Button(CWnd& wnd, int id)
{
    CWnd* item = wnd.GetDlgItem(id);
    return item ? qobject_cast<QAbstractButton*>(item->GetWidget()) : nullptr;
}

bool Enabled(CWnd& wnd, int id)
{
    QAbstractButton* b = Button(wnd, id);
    return b && b->isEnabled();
}

// Fails the test when the button is missing or disabled, because click() on a disabled button
// would quietly do nothing.
void Click(CWnd& wnd, int id)
{
    QAbstractButton* b = Button(wnd, id);
    ASSERT_NE(b, nullptr) << id;
    ASSERT_TRUE(b->isEnabled()) << id;
    b->click();
}
} // namespace

TEST(PrintPreview, PagesForwardAndBackZoomsAndCloses)
{
    CThreePages client;
    CTestPreview preview(client);
    ASSERT_TRUE(preview.Open("Tvx-Wartung (Seitenansicht)"));
    // The pages are drawn while the event loop runs, so PumpUntil keeps the loop going until all
    // three are counted.
    ASSERT_TRUE(NTest::PumpUntil([&] { return preview.GetPageCount() == 3; }));
    EXPECT_EQ(client.m_steps, (std::vector<std::string>{"begin preview", "1", "2", "3"}));
    EXPECT_EQ(preview.GetWindowText(), "Tvx-Wartung (Seitenansicht)");
    EXPECT_TRUE(preview.GetWidget()->isMaximized());

    const struct
    {
        int id;
        const char* text;
    } texts[] = {{AFX_ID_PREVIEW_PRINT, "&Drucken..."}, {AFX_ID_PREVIEW_NEXT, "&Nächste"},
                 {AFX_ID_PREVIEW_PREV, "&Vorherige"},   {AFX_ID_PREVIEW_NUMPAGE, "&Zwei Seiten"},
                 {AFX_ID_PREVIEW_ZOOMIN, "Ver&größern"}, {AFX_ID_PREVIEW_ZOOMOUT, "Ver&kleinern"},
                 {AFX_ID_PREVIEW_CLOSE, "&Schließen"}};
    // Each text carries an "&" before the mnemonic letter, as the dialog ids expect.
    for (const auto& t : texts)
        EXPECT_EQ(Button(preview, t.id)->text(), QString::fromUtf8(t.text)) << t.id;

    // Page by page: each button only where there is a page to go to.
    EXPECT_EQ(preview.GetCurrentPage(), 1);
    EXPECT_FALSE(Enabled(preview, AFX_ID_PREVIEW_PREV));
    Click(preview, AFX_ID_PREVIEW_NEXT);
    Click(preview, AFX_ID_PREVIEW_NEXT);
    EXPECT_EQ(preview.GetCurrentPage(), 3);
    EXPECT_FALSE(Enabled(preview, AFX_ID_PREVIEW_NEXT));
    Click(preview, AFX_ID_PREVIEW_PREV);
    EXPECT_EQ(preview.GetCurrentPage(), 2);
    EXPECT_TRUE(Enabled(preview, AFX_ID_PREVIEW_NEXT) && Enabled(preview, AFX_ID_PREVIEW_PREV));

    // Zoom in twice, out once; the limits disable their buttons.
    EXPECT_FALSE(Enabled(preview, AFX_ID_PREVIEW_ZOOMOUT));
    Click(preview, AFX_ID_PREVIEW_ZOOMIN);
    Click(preview, AFX_ID_PREVIEW_ZOOMIN);
    // Two zoom-ins reach the top state 2, and zoom-in is disabled there. Two zoom-outs return to
    // 0, where zoom-out is disabled.
    EXPECT_EQ(preview.GetZoomState(), 2);
    EXPECT_FALSE(Enabled(preview, AFX_ID_PREVIEW_ZOOMIN));
    Click(preview, AFX_ID_PREVIEW_ZOOMOUT);
    Click(preview, AFX_ID_PREVIEW_ZOOMOUT);
    EXPECT_EQ(preview.GetZoomState(), 0);
    EXPECT_EQ(preview.GetCurrentPage(), 2); // zooming keeps the page

    // Two pages side by side as in a book: 1 alone, then 2 and 3.
    Click(preview, AFX_ID_PREVIEW_NUMPAGE);
    EXPECT_TRUE(preview.IsTwoPages());
    EXPECT_EQ(Button(preview, AFX_ID_PREVIEW_NUMPAGE)->text(), "&Eine Seite");
    EXPECT_EQ(preview.GetCurrentPage(), 2);
    // In book layout page 1 stands alone and pages 2 and 3 form the last spread. So from page 2
    // Next is disabled, and Prev leads back to page 1.
    EXPECT_FALSE(Enabled(preview, AFX_ID_PREVIEW_NEXT));
    Click(preview, AFX_ID_PREVIEW_PREV);
    EXPECT_EQ(preview.GetCurrentPage(), 1);
    Click(preview, AFX_ID_PREVIEW_NEXT);
    EXPECT_EQ(preview.GetCurrentPage(), 2);
    // PumpFor gives the view time to paint before grab() takes the screenshot that KeepOutput
    // keeps.
    NTest::PumpFor(50);
    QTemporaryDir dir;
    const QString png = dir.filePath("Seitenansicht.png");
    preview.GetWidget()->grab().save(png);
    NTest::KeepOutput(png);
    Click(preview, AFX_ID_PREVIEW_NUMPAGE);
    EXPECT_FALSE(preview.IsTwoPages());

    Click(preview, AFX_ID_PREVIEW_PRINT);
    EXPECT_EQ(preview.m_nPrintClicks, 1);
    // Pages shown again are drawn again, but the job began only once.
    EXPECT_EQ(std::count(client.m_steps.begin(), client.m_steps.end(), "begin preview"), 1);

    Click(preview, AFX_ID_PREVIEW_CLOSE);
    EXPECT_TRUE(preview.m_bEnded);
    EXPECT_EQ(client.m_steps.back(), "end");
    // Closing destroys the widget, so GetWidget answers null. After pumping, no top-level window
    // may still be visible.
    EXPECT_EQ(preview.GetWidget(), nullptr);
    NTest::PumpFor(20);
    const QWidgetList tops = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(tops.begin(), tops.end(), [](QWidget* w) { return w->isVisible(); }));
}

TEST(PrintPreview, EscapeAndTheCloseBoxEndThePreviewOnce)
{
    // Escape and the window's close box must each call OnEndPrintPreview and the client's
    // OnEndPrinting once. A later ClosePreview must not end the job a second time.
    for (bool escape : {true, false})
    {
        CThreePages client;
        CTestPreview preview(client);
        ASSERT_TRUE(preview.Open("Seitenansicht"));
        ASSERT_TRUE(NTest::PumpUntil([&] { return preview.GetPageCount() == 3; }));
        if (escape)
        {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(preview.GetWidget(), &key);
        }
        else
            preview.GetWidget()->close();
        EXPECT_TRUE(preview.m_bEnded) << escape;
        EXPECT_EQ(std::count(client.m_steps.begin(), client.m_steps.end(), "end"), 1) << escape;
        preview.ClosePreview();
        EXPECT_EQ(std::count(client.m_steps.begin(), client.m_steps.end(), "end"), 1) << escape;
    }
}
