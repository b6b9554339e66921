/*
 * Prints a three-page maintenance protocol for 60 dampers into a PDF and checks the page count,
 * the page size and the texts found on each page. CProtocolPrint gives the page count in
 * OnBeginPrinting, and OnPrint draws one page with CPage. Every page gets a bold centred title
 * with a rule, a table header, up to 25 rows and a foot. Page 1 alone also gets three framed check
 * boxes and a gray note box. The print-dialog answerer turns the job's dialog into PDF output, and
 * page 1 is also rendered to a PNG.
 */
#include "controls/page.h"
#include "platform/print/printjob.h"
#include "tests/support/keep_output.h"
#include "tests/support/pdf.h"
#include "tests/support/printdlg_answerer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// A maintenance protocol of 60 dampers, 25 to a page: a head with a rule, check boxes with
// labels on page 1, a table with rules and a foot on every page.
class CProtocolPrint : public IPrintClient
{
  public:
    static constexpr int kRows = 60;
    static constexpr int kRowsPerPage = 25;

    void OnBeginPrinting(CDC*, CPrintInfo* pInfo) override
    {
        // Rounds up: (60 + 24) / 25 = 3 pages, and the last one holds rows 51 to 60.
        pInfo->SetMaxPage((kRows + kRowsPerPage - 1) / kRowsPerPage);
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        const CRect& r = pInfo->m_rectDraw;
        const int W = r.Width();
        CPage page(r.left, r.top, r.right, r.bottom, pDC);
        page.SetFontName("Arial");
        // PrintSized returns the row below the printed text, so y starts under the title, and each
        // later step builds on it.
        int y = page.PrintSized(40, 0, PTF_BOLD | PTF_CENTER, 12, "%s", "Wartung von motorischen Lüftungsklappen");
        page.DrawLine(y + 20, 100, y + 20, W - 100, 4);
        y += 60;
        // Only page 1 carries the check boxes and the note. The test expects "Prüfungsfehler" to
        // be absent from page 2.
        if (pInfo->m_nCurPage == 1)
        {
            // The wider spacing applies only to the framed texts. It is set back to 1.0 before the
            // table so the rows keep their plain height.
            page.SetLineSpacing(1.4);
            const struct
            {
                const char* label;
                BOOL ticked;
                UINT fill;
            } boxes[] = {{"In Ordnung", TRUE, 0}, {"Wartung läuft...", FALSE, 0}, {"Prüfungsfehler", TRUE, PFS_GRAY}};
            for (const auto& b : boxes)
                y = page.PrintFramedText(b.label, b.ticked, y, 200, 10, 0, 1, b.fill, 0x600) + 40;
            page.SetLineSpacing(1.0);
            page.DrawBox(y, 200, y + 120, 2000, 3, PFS_LTGRAY, 0);
            page.PrintSized(y + 20, 240, PTF_ITALIC | PTF_SINGLELINE, 9, "%s", "Ausdruck enthält nur ausgewählte Ergebnisse");
            y += 200;
        }
        // The status column starts at four fifths of the page width.
        const int xObj = 400, xSt = W - W / 5;
        page.PrintSized(y, 100, PTF_BOLD | PTF_SINGLELINE, 10, "%s", "Nr.");
        page.Print(y, xObj, "%s", "Objektname  /  Wartungsname");
        y = page.Print(y, xSt, "%s", "Status") + 8;
        page.DrawLine(y, 100, y, W - 100, 6);
        page.SetFontSize(10);
        // The flags are set directly so every row text stays single-line at size 10 without
        // another PrintSized call.
        page.m_state.m_nFlags = PTF_SINGLELINE;
        // The page's first row number, e.g. page 2 gives (2 - 1) * 25 + 1 = 26.
        const int first = (static_cast<int>(pInfo->m_nCurPage) - 1) * kRowsPerPage + 1;
        // Stops after 25 rows or at row 60, whichever comes first, so page 3 prints rows 51 to 60.
        for (int i = first; i < first + kRowsPerPage && i <= kRows; ++i)
        {
            const int top = y;
            page.Print(y + 8, 100, " %3d", i);
            page.Print(y + 8, xObj, "BSK-%03d Kellergeschoß", i);
            // Every seventh damper is "Fehlerhaft". Row 7 puts that word on page 1, and row 35 is
            // checked on page 2.
            y = page.Print(y + 8, xSt, " %s", i % 7 == 0 ? "Fehlerhaft" : "In Ordnung") + 8;
            page.DrawLine(y, 100, y, W - 100, 1);
            // Vertical rules run from the row's top to its bottom at the four column edges, so the
            // cells close up row by row.
            for (int x : {100, xObj, xSt, W - 100})
                page.DrawLine(top, x, y, x, 1);
        }
        // The foot sits 150 units above the bottom of the drawing area on every page and carries
        // "Seite n / 3".
        const int foot = r.bottom - 150;
        page.DrawLine(foot, 100, foot, W - 100, 1);
        page.PrintSized(foot + 15, 100, PTF_SINGLELINE, 7, "Seite %u / %u", pInfo->m_nCurPage, pInfo->GetMaxPage());
    }
};
} // namespace

TEST(PagePrintout, APdfWithTextLinesBoxesCheckBoxesAndATableOverThreePages)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath("Wartungsprotokoll.pdf");
    NTest::CPrintDlgAnswerer dialogs;
    dialogs.AnswerPdf(pdf.toUtf8().constData());
    CProtocolPrint client;
    // RunPrintJob calls the client's OnBeginPrinting and OnPrint, and the answerer sends the
    // output to the PDF path.
    ASSERT_TRUE(NPlat::RunPrintJob(client, "Tvx-Wartung (Drucken)", nullptr));

    EXPECT_EQ(NTest::PdfPageCount(pdf), 3);
    // 595 x 842 points is the A4 size.
    EXPECT_EQ(NTest::PdfPageSize(pdf), "595 x 842");
    const QString page1 = NTest::PdfText(pdf, 1);
    for (const char* text : {"Wartung von motorischen Lüftungsklappen", "In Ordnung", "Wartung läuft...",
                             "Prüfungsfehler", "Ausdruck enthält nur ausgewählte Ergebnisse", "Objektname",
                             "BSK-001 Kellergeschoß", "BSK-025 Kellergeschoß", "Fehlerhaft", "Seite 1 / 3"})
        EXPECT_TRUE(page1.contains(QString::fromUtf8(text))) << text;
    // Page 1 ends with row 25, so row 26 must not leak onto it.
    EXPECT_FALSE(page1.contains("BSK-026"));
    const QString page2 = NTest::PdfText(pdf, 2);
    EXPECT_TRUE(page2.contains("BSK-026") && page2.contains("BSK-050") && page2.contains("Seite 2 / 3"));
    // Page 2 must hold neither its neighbours' rows nor the check boxes of page 1.
    EXPECT_FALSE(page2.contains("BSK-025") || page2.contains("BSK-051") || page2.contains("Prüfungsfehler"));
    const QString page3 = NTest::PdfText(pdf, 3);
    EXPECT_TRUE(page3.contains("BSK-051") && page3.contains("BSK-060") && page3.contains("Seite 3 / 3"));
    EXPECT_FALSE(page3.contains("BSK-061"));
    // A row's texts stand on one line of the page.
    for (const QString& line : page2.split('\n'))
    {
        // " %3d" prints 35 as "  35", so the number, the object name and the status must come out
        // on one text line.
        if (line.contains("BSK-035"))
        {
            EXPECT_TRUE(line.contains(" 35") && line.contains("Fehlerhaft")) << line.toStdString();
        }
    }

    const QString png = dir.filePath("Wartungsprotokoll-1");
    // The PNG path has no extension; ".png" is added to it when the file is kept.
    EXPECT_TRUE(NTest::PdfPageToPng(pdf, 1, png, 80));
    // The files are handed to KeepOutput before QTemporaryDir removes its directory at the end of
    // the test.
    NTest::KeepOutput(pdf);
    NTest::KeepOutput(png + ".png");
}
