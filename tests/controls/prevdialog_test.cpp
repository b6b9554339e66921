/*
 * Drives CPrevDialog printing and preview from a modal dialog with Print and Preview buttons.
 * CProtocolDlg maps the two buttons to OnFilePrint and OnFilePrintPreview, draws two pages, and
 * records each begin, page and end call in m_steps. The fixture makes a window the application's
 * main window, so the tests can see a job disable and re-enable it. The print-dialog answerer
 * chooses PDF output or a cancel. The tests check the order of steps, the job count, the enabled
 * windows, the preview's buttons and page moves, and how a preview ends.
 */
#include "controls/page.h"
#include "controls/prevdialog.h"
#include "platform/gdi/dc.h"
#include "platform/ui/winapp.h"
#include "tests/support/event_loop.h"
#include "tests/support/pdf.h"
#include "tests/support/printdlg_answerer.h"
#include "tests/support/ui/dialog_driver.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The template's push buttons carry these ids, and the constructor routes them with MapCommand.
constexpr int IDC_PRINT = 1145;
constexpr int IDC_PREVIEW = 1146;

const NDlg::CDlgTemplate& ProtocolTemplate()
{
    using namespace NDlg;
    // Built once and kept for the program's life, since every CProtocolDlg is made from it.
    static const CDlgTemplate res{151, "Wartungslauf", {
        Static("Wartungslauf BSK Keller"),
        Buttons({Push(IDC_PRINT, "&Drucken"), Push(IDC_PREVIEW, "Sei&tenansicht"), Push(IDCANCEL, "&Schließen")}),
    }};
    return res;
}

// A printable dialog of two pages, recording the steps it is given.
class CProtocolDlg : public CPrevDialog
{
  public:
    explicit CProtocolDlg(CWnd* pParent = nullptr) : CPrevDialog(ProtocolTemplate(), pParent)
    {
        MapCommand(IDC_PRINT, &CProtocolDlg::OnPrintProtocol);
        MapCommand(IDC_PREVIEW, &CProtocolDlg::OnPreviewProtocol);
    }
    void OnPrintProtocol()
    {
        // The title is set before each command, and the preview test finds it as the preview
        // window's text.
        m_strTitle = "Tvx-Wartung (Drucken)";
        OnFilePrint();
    }
    void OnPreviewProtocol()
    {
        m_strTitle = "Tvx-Wartung (Seitenansicht)";
        OnFilePrintPreview();
    }
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override
    {
        // The base class runs first. The main window's state is read afterwards, and the print
        // test expects it to be disabled at that point.
        CPrevDialog::OnBeginPrinting(pDC, pInfo);
        m_bMainEnabledWhilePrinting = AfxGetMainWnd()->IsWindowEnabled() != FALSE;
        m_steps.push_back(pInfo->m_bPreview ? "begin preview" : "begin");
        // Every job, printed or previewed, has two pages.
        pInfo->SetMaxPage(2);
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        // The page number goes into m_steps, so the tests see the calls in order.
        m_steps.push_back(std::to_string(pInfo->m_nCurPage));
        const CRect& r = pInfo->m_rectDraw;
        CPage page(r.left, r.top, r.right, r.bottom, pDC);
        page.PrintSized(r.Height() / 10, 0, PTF_BOLD | PTF_CENTER, 14, "%s", "WARTUNGSLAUF");
        page.PrintSized(r.Height() / 5, 0, PTF_CENTER, 12, "Seite %u von %u", pInfo->m_nCurPage, pInfo->GetMaxPage());
    }
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override
    {
        CPrevDialog::OnEndPrinting(pDC, pInfo);
        m_steps.push_back("end");
    }
    std::vector<std::string> m_steps;
    // Starts true so that only a real OnBeginPrinting call can record false.
    bool m_bMainEnabledWhilePrinting = true;
};

// The application with a main window, which a print job disables while it runs.
class CPrevDialogTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The main window must exist and be set as the application's main window before any dialog
        // prints.
        ASSERT_TRUE(m_main.Create(nullptr, "TVX4800-Projekt: Test", 0, CRect(0, 0, 400, 300), nullptr, 0));
        m_app.m_pMainWnd = &m_main;
        m_pdf = m_dir.filePath("Wartung.pdf");
    }
    void TearDown() override
    {
        // Clears the application's pointer before the fixture's windows are destroyed.
        m_app.m_pMainWnd = nullptr;
    }
    bool PdfExists() const
    {
        return QFile::exists(m_pdf);
    }

    QTemporaryDir m_dir;
    CWinApp m_app{"TVX4800"};
    CWnd m_main;
    QString m_pdf;
    NTest::CPrintDlgAnswerer m_dialogs;
};
} // namespace

TEST_F(CPrevDialogTest, PrintsThroughThePrintDialogAndGivesEverythingBack)
{
    m_dialogs.AnswerPdf(m_pdf.toUtf8().constData());
    CProtocolDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::ClickButton(w, IDC_PRINT);
        // ClickButton returns only after the whole job has run, so all four steps are already
        // there.
        EXPECT_EQ(dlg.m_steps, (std::vector<std::string>{"begin", "1", "2", "end"}));
        EXPECT_FALSE(dlg.m_bMainEnabledWhilePrinting);
        EXPECT_EQ(dlg.GetPrintJobCount(), 0);
        EXPECT_FALSE(dlg.IsPrintOpen());
        // After the job, the main window and the dialog are enabled again.
        EXPECT_TRUE(m_main.IsWindowEnabled());
        EXPECT_TRUE(dlg.IsWindowEnabled());
        EXPECT_EQ(dlg.GetPreviewWnd(), nullptr);
        NTest::PressEscape(w);
    });
    EXPECT_EQ(NTest::PdfPageCount(m_pdf), 2);
    EXPECT_TRUE(NTest::PdfText(m_pdf, 2).contains("Seite 2 von 2"));

    // The count of jobs never goes below 0.
    dlg.OnEndPrinting(nullptr, nullptr);
    EXPECT_EQ(dlg.GetPrintJobCount(), 0);
}

TEST_F(CPrevDialogTest, ACancelledPrintLeavesNothingBehind)
{
    // The cancelled print must leave the main window as it found it, enabled or disabled.
    for (bool mainEnabled : {true, false})
    {
        m_main.EnableWindow(mainEnabled ? TRUE : FALSE);
        m_dialogs.AnswerCancel();
        CProtocolDlg dlg;
        NTest::RunModal(dlg, [&](QWidget* w) {
            NTest::ClickButton(w, IDC_PRINT);
            EXPECT_TRUE(dlg.m_steps.empty());
            EXPECT_FALSE(dlg.IsPrintOpen());
            EXPECT_EQ(dlg.GetPrintJobCount(), 0);
            EXPECT_EQ(m_main.IsWindowEnabled() != FALSE, mainEnabled);
            EXPECT_TRUE(dlg.IsWindowEnabled());
            EXPECT_EQ(dlg.GetPreviewWnd(), nullptr);
            NTest::PressEscape(w);
        });
        // A cancel writes no PDF.
        EXPECT_FALSE(PdfExists());
    }
}

TEST_F(CPrevDialogTest, ThePreviewPagesAndItsPrintButtonPrintsFromTheDialog)
{
    CProtocolDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::ClickButton(w, IDC_PREVIEW);
        CPrintPreviewWnd* preview = dlg.GetPreviewWnd();
        ASSERT_NE(preview, nullptr);
        // The preview fills its pages while events are pumped, so the test waits until both pages
        // are there.
        ASSERT_TRUE(NTest::PumpUntil([&] { return preview->GetPageCount() == 2; }));
        EXPECT_EQ(preview->GetWindowText(), "Tvx-Wartung (Seitenansicht)");
        EXPECT_EQ(dlg.m_steps, (std::vector<std::string>{"begin preview", "1", "2"}));
        // The preview holds one open job until it is closed.
        EXPECT_EQ(dlg.GetPrintJobCount(), 1);
        // The main window and the dialog wait while the preview is open.
        EXPECT_FALSE(m_main.IsWindowEnabled());
        EXPECT_FALSE(dlg.IsWindowEnabled());

        QWidget* pw = preview->GetWidget();
        // On the first page "previous" is disabled, and on the last page "next" is.
        EXPECT_FALSE(NTest::IsEnabled(pw, AFX_ID_PREVIEW_PREV));
        NTest::ClickButton(pw, AFX_ID_PREVIEW_NEXT);
        EXPECT_EQ(preview->GetCurrentPage(), 2);
        EXPECT_FALSE(NTest::IsEnabled(pw, AFX_ID_PREVIEW_NEXT));
        EXPECT_TRUE(NTest::IsEnabled(pw, AFX_ID_PREVIEW_PREV));
        NTest::SavePicture(pw, "Seitenansicht Wartungslauf");

        // Print while the preview is open only brings the preview to the front.
        dlg.OnFilePrint();
        // No print dialog was asked for.
        EXPECT_EQ(m_dialogs.Count(), 0);
        EXPECT_EQ(dlg.GetPreviewWnd(), preview);

        // The preview's print button closes it and prints the dialog for real.
        m_dialogs.AnswerPdf(m_pdf.toUtf8().constData());
        NTest::ClickButton(pw, AFX_ID_PREVIEW_PRINT);
        EXPECT_EQ(dlg.GetPreviewWnd(), nullptr);
        // The real print runs after the preview has closed, so events are pumped until the dialog
        // was answered and the job closed.
        EXPECT_TRUE(NTest::PumpUntil([&] { return m_dialogs.Count() == 1 && !dlg.IsPrintOpen(); }));
        // The preview's job ends with "end" before the real job begins.
        EXPECT_EQ(dlg.m_steps, (std::vector<std::string>{"begin preview", "1", "2", "end", "begin", "1", "2", "end"}));
        EXPECT_EQ(dlg.GetPrintJobCount(), 0);
        EXPECT_TRUE(m_main.IsWindowEnabled());
        EXPECT_TRUE(dlg.IsWindowEnabled());
        NTest::PressEscape(w);
    });
    EXPECT_EQ(NTest::PdfPageCount(m_pdf), 2);
}

TEST_F(CPrevDialogTest, ClosingThePreviewOrTheDialogEndsThePreview)
{
    for (bool closeDialog : {false, true})
    {
        CProtocolDlg dlg;
        NTest::RunModal(dlg, [&](QWidget* w) {
            NTest::ClickButton(w, IDC_PREVIEW);
            CPrintPreviewWnd* preview = dlg.GetPreviewWnd();
            ASSERT_NE(preview, nullptr);
            ASSERT_TRUE(NTest::PumpUntil([&] { return preview->GetPageCount() == 2; }));
            if (closeDialog)
            {
                // Ending the dialog with the preview open must still end the preview's job.
                dlg.EndDialog(IDCANCEL);
                return;
            }
            NTest::ClickButton(preview->GetWidget(), AFX_ID_PREVIEW_CLOSE);
            EXPECT_EQ(dlg.GetPreviewWnd(), nullptr);
            EXPECT_TRUE(dlg.IsWindowEnabled());
            NTest::PressEscape(w);
        });
        // Either way the last step is "end", the job count is back to 0, the main window is
        // enabled and no PDF is written.
        EXPECT_EQ(dlg.m_steps.back(), "end") << closeDialog;
        EXPECT_EQ(dlg.GetPrintJobCount(), 0) << closeDialog;
        EXPECT_TRUE(m_main.IsWindowEnabled()) << closeDialog;
        EXPECT_FALSE(PdfExists());
    }
}
