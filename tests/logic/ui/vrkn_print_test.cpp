// The link list printed from the link editor: 500 links into a PDF file, read back with
// pdftotext: every link once, no line lost at a page boundary or cut at the right edge, the
// header with the main window's caption and the footer on every page; the preview opens.
#include "framework/dbmanager.h"
#include "logic/ui/vrkn_dlg.h"
#include "platform/print/printpreview.h"
#include "platform/ui/winapp.h"
#include "tests/logic/ui/vrkn_dlg_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/pdf.h"
#include "tests/support/printdlg_answerer.h"
#include "tests/support/ui/dialog_driver.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

// An identifier as long as the table holds: a print line with it is wider than the page.
const char c_szLong[] = "Rauchmelder_Treppenhaus_Nord_Erdgeschoss_Zugang_Tiefgarage_Ebene_minus_zwei_Ost";

// The header as pdftotext lays it out (blanks may widen).
const QRegularExpression c_header("Varnox Projekt: TVX4800-Projekt:\\s+Parkhaus Süd");

// The words of a page with their right ends (pdftotext -bbox), in page order.
std::vector<std::pair<QString, double>> WordEnds(const QString& pdf, int nPage)
{
    QProcess process;
    process.start("pdftotext", {"-bbox", "-f", QString::number(nPage), "-l", QString::number(nPage), pdf, "-"});
    process.waitForFinished(30000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression word(
        "<word xMin=\"[0-9.]+\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
    std::vector<std::pair<QString, double>> words;
    for (auto it = word.globalMatch(html); it.hasNext();)
    {
        const QRegularExpressionMatch m = it.next();
        words.emplace_back(m.captured(2), m.captured(1).toDouble());
    }
    return words;
}

class VrknPrint : public NTest::CVrknDlgFixture
{
  protected:
    void SetUp() override
    {
        CVrknDlgFixture::SetUp();
        ASSERT_TRUE(m_main.Create(nullptr, "TVX4800-Projekt:  Parkhaus Süd", 0, CRect(0, 0, 400, 300), nullptr, 0));
        m_app.m_pMainWnd = &m_main;
        m_pdf = m_dir.filePath("Verknuepfungen.pdf");
        AddIo(c_szLong, "M", 3);
    }
    void TearDown() override
    {
        m_app.m_pMainWnd = nullptr;
        CVrknDlgFixture::TearDown();
    }

    // n links, every tenth with the long identifier twice in a nested condition.
    void StoreLinks(int n)
    {
        CVrknMngr mngr;
        CDbTrans trans(g_pDbManager);
        for (int i = 1; i <= n; ++i)
        {
            const std::string name = "Verknuepfung " + std::to_string(1000 + i);
            const std::string cond = i % 10 == 0 ? std::string("NOT ( ") + c_szLong + " OR Taster ) AND NOT " + c_szLong
                                                 : "Taster AND ( Rauchmelder OR NOT Brand )";
            Store(mngr, Link(name.c_str(), {{"Horn", i % 2 == 0}}, cond.c_str()));
        }
        trans.Commit();
    }

    // Prints through the editor's print command into the PDF file; the editor opened over the
    // main window, or without a parent.
    void Print(CWnd* pParent = nullptr)
    {
        const int nBefore = m_printDlgs.Count();
        m_printDlgs.AnswerPdf(m_pdf.toUtf8().constData());
        CVrknDlg dlg(pParent, &m_host);
        NTest::RunModal(dlg, [&](QWidget* w) {
            NTest::ClickButton(w, CVrknDlg::IDC_PRINT);
            EXPECT_EQ(dlg.GetPrintJobCount(), 0);
            NTest::ClickButton(w, CVrknDlg::IDC_EXIT);
        });
        ASSERT_EQ(m_printDlgs.Count(), nBefore + 1);
    }

    CWinApp m_app{"TVX4800"};
    CWnd m_main;
    QString m_pdf;
    NTest::CPrintDlgAnswerer m_printDlgs;
};

TEST_F(VrknPrint, FiveHundredLinksEachOnceAndWhole)
{
    StoreLinks(500);
    Print(&m_main);
    const int nPages = NTest::PdfPageCount(m_pdf);
    if (qEnvironmentVariableIsSet("TVX_TEST_OUTPUT"))
        QFile::copy(m_pdf, qEnvironmentVariable("TVX_TEST_OUTPUT") + "/vrkn_links.pdf");
    ASSERT_GT(nPages, 10);
    QString all;
    for (int p = 1; p <= nPages; ++p)
    {
        const QString page = NTest::PdfText(m_pdf, p);
        EXPECT_TRUE(page.contains(c_header)) << p;
        EXPECT_TRUE(page.contains(QString("Page %1 of %2").arg(p).arg(nPages))) << p;
        all += page;
        // Nothing goes past the right end of the footer's date (the right edge of the text).
        const auto words = WordEnds(m_pdf, p);
        ASSERT_FALSE(words.empty());
        const double dRight = words.back().second;
        for (const auto& [text, dEnd] : words)
            EXPECT_LE(dEnd, dRight + 0.5) << "page " << p << ": " << text.toStdString();
    }
    for (int i = 1; i <= 500; ++i)
    {
        const QRegularExpression name(QString("Verknüpfung:\\s+Verknuepfung %1\\b").arg(1000 + i));
        EXPECT_EQ(all.count(name), 1) << i;
    }
    // Every print line of a link once: the long identifier stands twice in every tenth link,
    // each time whole although its lines are wider than the page.
    EXPECT_EQ(all.count(c_szLong), 100);
    EXPECT_EQ(all.count(QRegularExpression("^ *Horn =", QRegularExpression::MultilineOption)), 250);
    EXPECT_EQ(all.count(QRegularExpression("NICHT Horn =")), 250);
    EXPECT_EQ(all.count(QRegularExpression("\\bTaster UND")), 450);
}

TEST_F(VrknPrint, WithoutLinksOnePageWithHeaderAndFooter)
{
    // The program opens the editor without a parent: the header still names the main window.
    for (CWnd* pParent : {static_cast<CWnd*>(&m_main), static_cast<CWnd*>(nullptr)})
    {
        Print(pParent);
        ASSERT_EQ(NTest::PdfPageCount(m_pdf), 1);
        const QString text = NTest::PdfText(m_pdf, 1);
        EXPECT_TRUE(text.contains(c_header)) << text.toStdString();
        EXPECT_TRUE(text.contains("Page 1 of 1"));
    }
}

TEST_F(VrknPrint, ThePreviewShowsThePages)
{
    StoreLinks(60);
    CVrknDlg dlg(&m_main, &m_host);
    NTest::RunModal(dlg, [&](QWidget* w) {
        MenuCommand(dlg, CVrknDlg::ID_VRKN_PREVIEW);
        CPrintPreviewWnd* pPreview = dlg.GetPreviewWnd();
        ASSERT_NE(pPreview, nullptr);
        ASSERT_TRUE(NTest::PumpUntil([&] { return pPreview->GetPageCount() >= 2; }));
        EXPECT_EQ(pPreview->GetWindowText(), "Tvx-Verknüpfungen (Seitenansicht)");
        NTest::SavePicture(pPreview->GetWidget(), "vrkn_preview");
        NTest::ClickButton(pPreview->GetWidget(), AFX_ID_PREVIEW_CLOSE);
        EXPECT_TRUE(NTest::PumpUntil([&] { return dlg.GetPreviewWnd() == nullptr; }));
        NTest::ClickButton(w, CVrknDlg::IDC_EXIT);
    });
}

} // namespace
