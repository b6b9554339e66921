/*
 * Runs NPlat::RunPrintJob end to end, with dialogs and message boxes answered by test helpers. The
 * output goes into a PDF in a temporary directory, which is then read back for page count, page
 * size and text. The tests check the order of the client's calls, page ranges, refused choices,
 * and the printer DC's device caps. They also check the file handling: the job writes beside the
 * target under a passage name and replaces the target only when the file is whole. Aborted or
 * short writes keep the old file, targets that are no regular file are refused, and links are
 * followed.
 */
#include "platform/print/printerdc.h"
#include "platform/print/printjob.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/pdf.h"
#include "tests/support/printdlg_answerer.h"
#include "tests/support/special_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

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
    // An nPages of 0 means the count is unknown, and OnBeginPrinting then sets no maximum page.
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
        // The text box starts 300 device units right of the printable area's left edge and spans y
        // 300 to 600.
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
    // Answers each print dialog the job opens and records the arguments it was opened with.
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
    // The job asks for all pages, copies through the device mode, and no selection.
    EXPECT_EQ(m_dialogs.Dialogs()[0].flags, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION);
    EXPECT_EQ(PdfPageCount(m_pdf), 3);
    // At 72 points per inch, 595 by 842 points is the A4 page.
    EXPECT_EQ(NTest::PdfPageSize(m_pdf), "595 x 842");
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(PdfText(m_pdf, page).contains(QString("Seite %1 von 3").arg(page))) << page;
    // The choice is the application's printer from now on.
    EXPECT_EQ(NPlat::GetPrinterChoice().pdfFile, Pdf().constData());
}

TEST_F(CPrintJobTest, OnlyThePagesOfTheChosenRange)
{
    // Choosing pages 2 to 3 of 4 prints just those two, so the PDF's first page holds the text of
    // page 2.
    m_dialogs.AnswerPdf(Pdf(), 2, 3);
    CPagesClient client(4);
    EXPECT_TRUE(NPlat::RunPrintJob(client, "Liste", nullptr));
    EXPECT_EQ(client.m_steps, (std::vector<std::string>{"begin", "2", "3", "end"}));
    EXPECT_EQ(PdfPageCount(m_pdf), 2);
    EXPECT_TRUE(PdfText(m_pdf, 1).contains("Seite 2 von 4"));
}

// Without SetMaxPage the job prints only page 1.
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
    // A default-constructed answer stands for cancel here: the cancel case expects no box and no
    // client calls.
    NPlat::PrintDlgAnswer cancel;
    NPlat::PrintDlgAnswer unknownPrinter;
    unknownPrinter.result = IDOK;
    unknownPrinter.choice.printer = "Kein solcher Drucker";
    NPlat::PrintDlgAnswer noFile;
    noFile.result = IDOK;
    NPlat::PrintDlgAnswer badFolder;
    badFolder.result = IDOK;
    badFolder.choice.pdfFile = (m_dir.path() + "/fehlt/liste.pdf").toUtf8().constData();
    // Only the missing folder fails after the job has started. There the client's begin and end
    // both run, but no page is printed.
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
        const std::vector<std::string> steps =
            c.began ? std::vector<std::string>{"begin", "end"} : std::vector<std::string>{};
        EXPECT_EQ(client.m_steps, steps) << c.name;
        // In every case, whether refused before or after starting, no file is left in the
        // directory.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0) << c.name;
        // The stored choice is left unchanged only for refusals before the job starts; the
        // missing-folder case does not check it.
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
    // A printer made from a PDF choice reports 600 dots per inch on both axes.
    EXPECT_EQ(portrait.GetDeviceCaps(LOGPIXELSX), 600);
    EXPECT_EQ(portrait.GetDeviceCaps(LOGPIXELSY), 600);
    // A4 (210 x 297 mm, in whole points) with a small unprintable margin all round.
    const int width = portrait.GetDeviceCaps(PHYSICALWIDTH);
    const int height = portrait.GetDeviceCaps(PHYSICALHEIGHT);
    // 210 mm at 600 dpi is about 4961 dots, and 297 mm about 7016. The tolerance of 4 covers
    // rounding the page to whole points.
    EXPECT_NEAR(width, 4961, 4);
    EXPECT_NEAR(height, 7016, 4);
    const int offX = portrait.GetDeviceCaps(PHYSICALOFFSETX);
    const int offY = portrait.GetDeviceCaps(PHYSICALOFFSETY);
    EXPECT_GT(offX, 0);
    // The printable size is the physical size less the offset on both sides.
    EXPECT_NEAR(portrait.GetDeviceCaps(HORZRES), width - 2 * offX, 3);
    EXPECT_NEAR(portrait.GetDeviceCaps(VERTRES), height - 2 * offY, 3);

    choice.orientation = DMORIENT_LANDSCAPE;
    CPrinterDC landscape(NPlat::MakePrinter(choice));
    // Landscape swaps the sides, so its physical width equals the portrait height.
    EXPECT_EQ(landscape.GetDeviceCaps(PHYSICALWIDTH), height);
    EXPECT_GT(landscape.GetDeviceCaps(HORZRES), landscape.GetDeviceCaps(VERTRES));
}

// The PDF is written under a name of passage and takes the target's place only when whole: an
// aborted job, or a DC that goes with its job open, leaves no file, and a target that was there
// byte for byte.
TEST_F(CPrintJobTest, AnAbortedJobLeavesNoFileAndTheOldOneAsItWas)
{
    NPlat::PrinterChoice choice;
    choice.pdfFile = Pdf().constData();
    // Hidden files are counted too, so the passage file is seen whatever its name.
    const auto files = [this] { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(); };
    for (const bool bOld : {false, true})
    {
        SCOPED_TRACE(bOld ? "over an old file" : "a new file");
        if (bOld)
        {
            QFile old(m_pdf);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("alt");
        }
        {
            CPrinterDC dc(NPlat::MakePrinter(choice));
            ASSERT_GT(dc.StartDoc("Liste"), 0);
            ASSERT_GT(dc.StartPage(), 0);
            CRect r(100, 100, 2000, 300);
            dc.DrawText("halb gedruckt", &r, DT_SINGLELINE);
            // While the job runs, one extra file lies beside the target, and a target that was
            // there stays unchanged.
            EXPECT_EQ(files(), bOld ? 2 : 1) << "the job writes beside the target";
            EXPECT_EQ(QFile::exists(m_pdf), bOld);
            EXPECT_GT(dc.AbortDoc(), 0);
            // After AbortDoc the DC refuses new pages with SP_ERROR.
            EXPECT_EQ(dc.StartPage(), SP_ERROR);
        }
        {
            // A job still open when its DC goes is aborted too.
            CPrinterDC dc(NPlat::MakePrinter(choice));
            ASSERT_GT(dc.StartDoc("Liste"), 0);
            dc.StartPage();
        }
        // Both the aborted job and the DC destroyed with its document open leave only the old
        // file, or nothing.
        EXPECT_EQ(files(), bOld ? 1 : 0);
        QFile left(m_pdf);
        EXPECT_EQ(left.open(QIODevice::ReadOnly) ? left.readAll() : QByteArray(),
                  bOld ? QByteArray("alt") : QByteArray());
    }
}

// The file written is what counts: a disk that takes only the first bytes (here a limit on the
// size of files, as a full disk refuses them) makes a PDF that is not whole, which is told and
// does not replace the target.
TEST_F(CPrintJobTest, APdfNotWrittenWholeIsToldAndTheOldFileStays)
{
    {
        QFile old(m_pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("alt");
    }
    // File size limits of 0, 2000 and 9000 bytes each cut the PDF short. CFileSizeLimit's scope
    // ends before the checks, so the limit is lifted while they read the file.
    for (const rlim_t nRoom : {rlim_t{0}, rlim_t{2000}, rlim_t{9000}})
    {
        SCOPED_TRACE(nRoom);
        m_dialogs.AnswerPdf(Pdf());
        CMsgBoxAnswerer boxes({IDOK});
        CPagesClient client(3);
        BOOL bPrinted = TRUE;
        {
            NTest::CFileSizeLimit full(nRoom);
            bPrinted = NPlat::RunPrintJob(client, "Liste", nullptr);
        }
        EXPECT_FALSE(bPrinted);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(std::string(boxes.Last().text.GetString()),
                  "Die Datei \"" + Pdf().toStdString() +
                      "\" kann nicht geschrieben werden: sie wurde nicht vollständig geschrieben (ist der Datenträger "
                      "voll?).\n\nDer Ausdruck wurde abgebrochen.");
        // Exactly one file remains, the old target, so no passage file is left beside it.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "nothing left beside it";
        QFile left(m_pdf);
        ASSERT_TRUE(left.open(QIODevice::ReadOnly));
        EXPECT_EQ(left.readAll(), QByteArray("alt"));
    }
    // With room again the same job replaces the file.
    m_dialogs.AnswerPdf(Pdf());
    CPagesClient client(3);
    EXPECT_TRUE(NPlat::RunPrintJob(client, "Liste", nullptr));
    EXPECT_EQ(PdfPageCount(m_pdf), 3);
}

// A target that is no regular file is not opened: the box says what it is, and the job prints
// nothing. A link to a regular file is followed: the file it leads to is replaced, with its
// rights, and the link stays.
TEST_F(CPrintJobTest, APdfTargetThatIsNoFileIsRefusedALinkIsFollowed)
{
    // CUnfitPaths makes paths in the directory that are no regular file. Each one carries its
    // kind, its path and the fault CheckRegularFile should report.
    NTest::CUnfitPaths unfit(m_dir.path().toStdString(), "Ausdruck", ".pdf");
    ASSERT_FALSE(unfit.Paths().empty()) << unfit.Error();
    for (const NTest::SUnfitPath& p : unfit.Paths())
    {
        SCOPED_TRACE(p.what);
        NTest::CHangGuard guard("printing into " + p.what);
        m_dialogs.AnswerPdf(p.path.c_str());
        CMsgBoxAnswerer boxes({IDOK});
        CPagesClient client(2);
        EXPECT_FALSE(NPlat::RunPrintJob(client, "Liste", nullptr));
        ASSERT_EQ(boxes.Count(), 1);
        // The box text is built from FileFaultReason for the expected fault.
        EXPECT_EQ(std::string(boxes.Last().text.GetString()),
                  "Die Datei \"" + p.path +
                      "\" kann nicht geschrieben werden: " + NPlat::FileFaultReason(p.fault).GetString() + ".");
        // The path still shows the same fault afterwards, so the job left it in place.
        EXPECT_EQ(NPlat::CheckRegularFile(p.path.c_str()), p.fault) << "left as it was";
    }
    // No name containing ".part" remains from any refused case.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".part").size(), 0)
        << "no file of passage left";

    const QString real = m_dir.filePath("echt.pdf");
    {
        QFile old(real);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("alt");
    }
    // The real file gets mode 0600 and a link to it is placed at the target. After printing, the
    // link must still be a link, the real file must hold the two pages, and its mode must still be
    // 0600.
    ASSERT_EQ(::chmod(real.toUtf8().constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(real, m_pdf));
    m_dialogs.AnswerPdf(Pdf());
    CPagesClient client(2);
    EXPECT_TRUE(NPlat::RunPrintJob(client, "Liste", nullptr));
    EXPECT_TRUE(QFileInfo(m_pdf).isSymLink());
    EXPECT_EQ(PdfPageCount(real), 2);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(real.toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
