/*
 * Installs the Qt print dialog as the handler, then answers it by working its widgets. SetUp saves
 * the printer choice and the current handler, and TearDown puts both back so other tests are
 * unaffected. Run starts a polling timer before the modal PrintDialog call. The timer fires inside
 * the dialog's own event loop and hands the active QPrintDialog to the test's answer.
 */
#include "platform/print/printjob.h"
#include "tests/support/keep_output.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Qt's print dialog as the layer installs it, answered by the test through its widgets.
class CWidgetPrintDialogTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_savedChoice = NPlat::GetPrinterChoice();
        // SetPrintDialogHandler returns the handler it replaces. Clearing it first keeps the old
        // one for TearDown, before the Qt dialog is installed.
        m_previous = NPlat::SetPrintDialogHandler({});
        NPlat::InstallWidgetPrintDialog();
    }
    void TearDown() override
    {
        NPlat::SetPrintDialogHandler(m_previous);
        NPlat::SetPrinterChoice(m_savedChoice);
    }
    // Runs the dialog and lets answer() close it once it is shown.
    NPlat::PrintDlgAnswer Run(const NPlat::PrintDlgArgs& args, const std::function<void(QPrintDialog*)>& answer)
    {
        QTimer poll;
        poll.setInterval(20);
        // The timer stops before calling answer, so the dialog is answered only once even if it
        // stays the active modal widget.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* dlg = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()))
            {
                poll.stop();
                answer(dlg);
            }
        });
        poll.start();
        return NPlat::PrintDialog(args);
    }

    NPlat::PrinterChoice m_savedChoice;
    NPlat::PrintDlgHandler m_previous;
};

// Returns the first child button whose text matches exactly, mnemonic "&" included, or null.
QAbstractButton* ButtonByText(QWidget* dlg, const QString& text)
{
    for (QAbstractButton* b : dlg->findChildren<QAbstractButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}
} // namespace

TEST_F(CWidgetPrintDialogTest, OffersThePdfFileInGermanAndGivesTheChoiceBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    NPlat::PrintDlgArgs args;
    args.flags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION;
    args.current.pdfFile = dir.filePath("Liste.pdf").toUtf8().constData();
    args.current.orientation = DMORIENT_LANDSCAPE;
    const NPlat::PrintDlgAnswer answer = Run(args, [&](QPrintDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), "Drucken");
        QAbstractButton* print = ButtonByText(dlg, "&Drucken");
        EXPECT_NE(print, nullptr);
        const QString png = dir.filePath("Druckdialog.png");
        dlg->grab().save(png);
        NTest::KeepOutput(png);
        if (print)
            print->click();
        else
            dlg->accept();
    });
    // The answer returns the PDF path and landscape orientation that were passed in, with A4 as
    // the paper. With PD_ALLPAGES, fromPage stays 0.
    EXPECT_EQ(answer.result, IDOK);
    EXPECT_TRUE(answer.choice.IsPdf());
    EXPECT_EQ(answer.choice.pdfFile, args.current.pdfFile);
    EXPECT_EQ(answer.choice.orientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(answer.choice.paper, "A4");
    EXPECT_EQ(answer.fromPage, 0);
}

TEST_F(CWidgetPrintDialogTest, CancelAnswersCancel)
{
    NPlat::PrintDlgArgs args;
    // Rejecting the dialog answers IDCANCEL.
    const NPlat::PrintDlgAnswer answer = Run(args, [](QPrintDialog* dlg) { dlg->reject(); });
    EXPECT_EQ(answer.result, IDCANCEL);
}
