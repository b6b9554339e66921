#include "platform/print/printerdc.h"
#include "platform/print/printjob.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/pdf.h"
#include "tests/support/printdlg_answerer.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using NTest::CMsgBoxAnswerer;
using NTest::CPrintDlgAnswerer;
using NTest::PdfPageCount;
using NTest::PdfText;

namespace
{
// Prints "Seite n von m" on each of m pages (m unknown when 0) and records the steps.
class CPagesClient : public IPrintClient
{
  public:
    explicit CPagesClient(int nPages) : m_nPages(nPages)
    {
    }
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override
    {
        m_steps.push_back("begin");
        m_bPrinting = pDC->IsPrinting() != FALSE;
        if (m_nPages > 0)
            pInfo->SetMaxPage(static_cast<UINT>(m_nPages));
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        m_steps.push_back(std::to_string(pInfo->m_nCurPage));
        m_rectDraw = pInfo->m_rectDraw;
        CString text;
        text.Format("Seite %u von %d", pInfo->m_nCurPage, m_nPages);
        CRect r(pInfo->m_rectDraw.left + 300, 300, pInfo->m_rectDraw.right, 600);
        pDC->DrawText(text, &r, DT_SINGLELINE | DT_NOPREFIX);
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override
    {
        m_steps.push_back("end");
    }

    int m_nPages;
    bool m_bPrinting = false;
    CRect m_rectDraw;
    std::vector<std::string> m_steps;
};

class CPrintJobTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_pdf = m_dir.filePath("Ausdruck Prüfung.pdf");
    }
    QByteArray Pdf() const
    {
        return m_pdf.toUtf8();
    }

    QTemporaryDir m_dir;
    QString m_pdf;
    CPrintDlgAnswerer m_dialogs;
};
} // namespace

TEST_F(CPrintJobTest, PrintsEveryPageIntoTheChosenPdf)
{
    m_dialogs.AnswerPdf(Pdf());
    CPagesClient client(3);
    EXPECT_TRUE(NPlat::RunPrintJob(client, "Tvx-Wartung (Drucken)", nullptr));

    EXPECT_EQ(client.m_steps, (std::vector<std::string>{"begin", "1", "2", "3", "end"}));
    EXPECT_TRUE(client.m_bPrinting);
    ASSERT_EQ(m_dialogs.Count(), 1);
    EXPECT_EQ(m_dialogs.Dialogs()[0].flags, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION);
    EXPECT_EQ(PdfPageCount(m_pdf), 3);
    EXPECT_EQ(NTest::PdfPageSize(m_pdf), "595 x 842");
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(PdfText(m_pdf, page).contains(QString("Seite %1 von 3").arg(page))) << page;
    // The choice is the application's printer from now on.
    EXPECT_EQ(NPlat::GetPrinterChoice().pdfFile, Pdf().constData());
}

TEST_F(CPrintJobTest, OnlyThePagesOfTheChosenRange)
{
    m_dialogs.AnswerPdf(Pdf(), 2, 3);
    CPagesClient client(4);
    EXPECT_TRUE(NPlat::RunPrintJob(client, "Liste", nullptr));
    EXPECT_EQ(client.m_steps, (std::vector<std::string>{"begin", "2", "3", "end"}));
    EXPECT_EQ(PdfPageCount(m_pdf), 2);
    EXPECT_TRUE(PdfText(m_pdf, 1).contains("Seite 2 von 4"));
}

TEST_F(CPrintJobTest, WithoutAPageCountOnlyTheFirstPage)
{
    m_dialogs.AnswerPdf(Pdf());
    CPagesClient client(0);
    EXPECT_TRUE(NPlat::RunPrintJob(client, "Liste", nullptr));
    EXPECT_EQ(client.m_steps, (std::vector<std::string>{"begin", "1", "end"}));
    EXPECT_EQ(PdfPageCount(m_pdf), 1);
}

TEST_F(CPrintJobTest, RefusedChoicesPrintNothing)
{
    struct SCase
    {
        const char* name;
        NPlat::PrintDlgAnswer answer;
        const char* box; // part of the box's text; null: no box
        bool began;      // the client's begin and end ran
    };
    NPlat::PrintDlgAnswer cancel;
    NPlat::PrintDlgAnswer unknownPrinter;
    unknownPrinter.result = IDOK;
    unknownPrinter.choice.printer = "Kein solcher Drucker";
    NPlat::PrintDlgAnswer noFile;
    noFile.result = IDOK;
    NPlat::PrintDlgAnswer badFolder;
    badFolder.result = IDOK;
    badFolder.choice.pdfFile = (m_dir.path() + "/fehlt/liste.pdf").toUtf8().constData();
    const SCase cases[] = {
        {"cancel", cancel, nullptr, false},
        {"unknown printer", unknownPrinter, "\"Kein solcher Drucker\" ist nicht verfügbar", false},
        {"PDF without a file", noFile, "kein Dateiname", false},
        {"folder missing", badFolder, "kann nicht geschrieben werden", true},
    };
    for (const SCase& c : cases)
    {
        const NPlat::PrinterChoice before = NPlat::GetPrinterChoice();
        CMsgBoxAnswerer boxes;
        if (c.box)
            boxes.Answer({IDOK});
        m_dialogs.Answer(c.answer);
        CPagesClient client(2);
        EXPECT_FALSE(NPlat::RunPrintJob(client, "Liste", nullptr)) << c.name;
        if (c.box)
        {
            ASSERT_EQ(boxes.Count(), 1) << c.name;
            EXPECT_NE(std::string(boxes.Last().text.GetString()).find(c.box), std::string::npos)
                << c.name << ": " << boxes.Last().text.GetString();
        }
        const std::vector<std::string> steps = c.began ? std::vector<std::string>{"begin", "end"}
                                                       : std::vector<std::string>{};
        EXPECT_EQ(client.m_steps, steps) << c.name;
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0) << c.name;
        if (!c.began)
        {
            EXPECT_EQ(NPlat::GetPrinterChoice().pdfFile, before.pdfFile) << c.name;
        }
    }
}

TEST_F(CPrintJobTest, PrinterDcKnowsItsPaperAndPrintableArea)
{
    NPlat::PrinterChoice choice;
    choice.pdfFile = Pdf().constData();
    CPrinterDC portrait(NPlat::MakePrinter(choice));
    EXPECT_TRUE(portrait.IsPrinting());
    EXPECT_EQ(portrait.GetDeviceCaps(LOGPIXELSX), 600);
    EXPECT_EQ(portrait.GetDeviceCaps(LOGPIXELSY), 600);
    // A4 (210 x 297 mm, in whole points) with a small unprintable margin all round.
    const int width = portrait.GetDeviceCaps(PHYSICALWIDTH);
    const int height = portrait.GetDeviceCaps(PHYSICALHEIGHT);
    EXPECT_NEAR(width, 4961, 4);
    EXPECT_NEAR(height, 7016, 4);
    const int offX = portrait.GetDeviceCaps(PHYSICALOFFSETX);
    const int offY = portrait.GetDeviceCaps(PHYSICALOFFSETY);
    EXPECT_GT(offX, 0);
    EXPECT_NEAR(portrait.GetDeviceCaps(HORZRES), width - 2 * offX, 3);
    EXPECT_NEAR(portrait.GetDeviceCaps(VERTRES), height - 2 * offY, 3);

    choice.orientation = DMORIENT_LANDSCAPE;
    CPrinterDC landscape(NPlat::MakePrinter(choice));
    EXPECT_EQ(landscape.GetDeviceCaps(PHYSICALWIDTH), height);
    EXPECT_GT(landscape.GetDeviceCaps(HORZRES), landscape.GetDeviceCaps(VERTRES));
}

TEST_F(CPrintJobTest, AnAbortedJobLeavesNoFile)
{
    NPlat::PrinterChoice choice;
    choice.pdfFile = Pdf().constData();
    {
        CPrinterDC dc(NPlat::MakePrinter(choice));
        ASSERT_GT(dc.StartDoc("Liste"), 0);
        ASSERT_GT(dc.StartPage(), 0);
        CRect r(100, 100, 2000, 300);
        dc.DrawText("halb gedruckt", &r, DT_SINGLELINE);
        EXPECT_TRUE(QFile::exists(m_pdf));
        EXPECT_GT(dc.AbortDoc(), 0);
        EXPECT_FALSE(QFile::exists(m_pdf));
        EXPECT_EQ(dc.StartPage(), SP_ERROR);
    }
    {
        // A job still open when its DC goes is aborted too.
        CPrinterDC dc(NPlat::MakePrinter(choice));
        ASSERT_GT(dc.StartDoc("Liste"), 0);
        dc.StartPage();
    }
    EXPECT_FALSE(QFile::exists(m_pdf));
}
