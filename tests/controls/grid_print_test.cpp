// The grid's own printout into a PDF file: the caption and the program's name on top, the
// heading rows on every page, the rows in order, the page footer.
#include "platform/base/msgbox.h"
#include "platform/gdi/printinfo.h"
#include "platform/print/printerdc.h"
#include "platform/print/printjob.h"
#include "tests/controls/grid_shown_fixture.h"
#include "tests/support/keep_output.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/pdf.h"
#include "tests/support/printdlg_answerer.h"
#include "tests/support/special_files.h"
#include "tests/support/ui/image.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <sys/stat.h>

using NTest::CShownGrid;

namespace
{
// Rows 1..n, 41 of them fit on a page (rows of 20 over the A4 page at the grid's width).
class CGridPrint : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_pdf = m_dir.filePath("liste.pdf");
    }
    QTemporaryDir m_dir;
    QString m_pdf;
};
} // namespace

TEST_F(CGridPrint, EveryPageHasTitleHeadingsRowsAndFooter)
{
    CShownGrid g(GRIDF_ROWSELECT, 200);
    g.m_grid.SetCellTextById(7, 3, "Flur & Treppenhaus Süd");
    NTest::CPrintDlgAnswerer answers;
    answers.AnswerPdf(m_pdf.toUtf8().constData());
    ASSERT_TRUE(g.m_grid.Print());
    ASSERT_EQ(answers.Count(), 1);
    EXPECT_EQ(answers.Dialogs()[0].flags, 0x14000Cu);

    const int pages = NTest::PdfPageCount(m_pdf);
    ASSERT_GT(pages, 1);
    int nextRow = 1;
    for (int p = 1; p <= pages; ++p)
    {
        const QString text = NTest::PdfText(m_pdf, p);
        EXPECT_TRUE(text.contains("Melder bearbeiten")) << p;
        EXPECT_TRUE(text.contains(NPlat::GetAppName().GetString())) << p;
        EXPECT_TRUE(text.contains("Kennung") && text.contains("Gruppe")) << p;
        EXPECT_TRUE(text.contains(QString("Page %1 of %2").arg(p).arg(pages))) << p;
        // The rows go on where the page before ended, none twice, none left out.
        ASSERT_TRUE(text.contains(QString("r%1c1").arg(nextRow))) << p << " " << nextRow;
        while (nextRow <= 200 && text.contains(QString("r%1c1 ").arg(nextRow)))
            ++nextRow;
    }
    EXPECT_EQ(nextRow, 201);
    // The cell as on screen: its "&" is no mnemonic, what does not fit ends in an ellipsis.
    EXPECT_TRUE(NTest::PdfText(m_pdf, 1).contains("Flur & Treppenh..."));

    ASSERT_TRUE(NTest::PdfPageToPng(m_pdf, 1, m_dir.filePath("grid_print"), 60));
    NTest::KeepOutput(m_dir.filePath("grid_print.png"));
    NTest::KeepOutput(m_pdf);
}

// A list printed into a PDF that cannot be written whole (a full disk, here a limit on the size
// of files) or into a FIFO nobody reads is told, and the list printed there before stays.
TEST_F(CGridPrint, APdfThatCannotBeWrittenIsToldAndTheOldOneStays)
{
    CShownGrid g(GRIDF_ROWSELECT, 200);
    {
        NTest::CPrintDlgAnswerer answers;
        answers.AnswerPdf(m_pdf.toUtf8().constData());
        ASSERT_TRUE(g.m_grid.Print());
    }
    QFile old(m_pdf);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();
    const QString fifo = m_dir.filePath("fifo.pdf");
    ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
    for (const bool bFull : {true, false})
    {
        SCOPED_TRACE(bFull ? "full disk" : "FIFO");
        NTest::CHangGuard guard(bFull ? "the list onto a full disk" : "the list into a FIFO");
        NTest::CPrintDlgAnswerer answers;
        answers.AnswerPdf((bFull ? m_pdf : fifo).toUtf8().constData());
        NTest::CMsgBoxAnswerer boxes({IDOK});
        if (bFull)
        {
            NTest::CFileSizeLimit full(4096);
            EXPECT_FALSE(g.m_grid.Print());
        }
        else
        {
            EXPECT_FALSE(g.m_grid.Print());
        }
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_NE(boxes.Last().text.Find(bFull ? "kann nicht geschrieben werden: sie wurde nicht vollständig"
                                               : "kann nicht geschrieben werden: sie ist eine Pipe (FIFO)"),
                  -1)
            << boxes.Last().text;
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), before);
}

TEST_F(CGridPrint, CancelAndEmptyGridsPrintNothing)
{
    CShownGrid g(GRIDF_ROWSELECT, 3);
    NTest::CPrintDlgAnswerer answers;
    answers.AnswerCancel();
    EXPECT_FALSE(g.m_grid.Print());
    EXPECT_FALSE(QFile::exists(m_pdf));
}

// A grid without data rows has no page to print: it says so, asks for no printer and writes no
// file, and tells its caller that nothing was printed.
TEST_F(CGridPrint, GridWithoutDataRowsSaysSoAndPrintsNoPage)
{
    CShownGrid g(GRIDF_ROWSELECT, 0);
    NTest::CPrintDlgAnswerer answers;
    answers.AnswerPdf(m_pdf.toUtf8().constData());
    NTest::CMsgBoxAnswerer boxes({IDOK});
    EXPECT_FALSE(g.m_grid.Print());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_STREQ(boxes.Last().text.GetString(), "Keine Daten vorhanden.");
    EXPECT_EQ(answers.Count(), 0);
    EXPECT_FALSE(QFile::exists(m_pdf));
}

TEST(GridPrintParts, ARowTallerThanAPageMakesNoEmptyPage)
{
    CShownGrid g(0, 3);
    NPlat::PrinterChoice pdf;
    pdf.pdfFile = "unused.pdf";
    CPrinterDC dc(NPlat::MakePrinter(pdf, true));
    CPrintInfo info;
    g.m_grid.BeginPrintJob(&dc, &info);
    EXPECT_EQ(info.GetMaxPage(), 1u);
    g.m_grid.SetRowHeight(1, 5000);
    g.m_grid.BeginPrintJob(&dc, &info);
    EXPECT_EQ(info.GetMaxPage(), 2u) << "row 1 alone, then rows 2 and 3";
    g.m_grid.EndPrintJob(&dc, &info);
}

TEST(GridPrintParts, WithoutAPrintJobTheGridFontServes)
{
    // Heading rows and title drawn without BeginPrintJob: the grid's own font is used.
    CShownGrid g(0, 3);
    QImage image = NTest::WhiteImage(700, 100);
    {
        CDC dc(&image);
        CPrintInfo info;
        info.m_rectDraw.SetRect(0, 0, 600, 30);
        g.m_grid.PrintPageTitle(&dc, &info);
    }
    EXPECT_FALSE(NTest::InkBox(image).IsRectEmpty());
    QImage headings = NTest::WhiteImage(700, 100);
    {
        CDC dc(&headings);
        CPrintInfo info;
        g.m_grid.PrintHeadingRows(&dc, &info);
    }
    const CRect ink = NTest::InkBox(headings);
    EXPECT_EQ(ink.bottom, CShownGrid::kRowHeight);
    EXPECT_EQ(ink.right, g.m_grid.GetAllColumnsWidth());
}
