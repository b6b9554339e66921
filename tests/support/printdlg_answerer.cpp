/*
 * Stands in for the platform print dialog. The constructor saves the current printer choice and
 * installs a handler that sends each dialog to OnDialog, which records the arguments and hands out
 * the next scripted answer. The destructor restores both the handler and the saved choice.
 */
#include "tests/support/printdlg_answerer.h"

#include <gtest/gtest.h>

namespace NTest
{

CPrintDlgAnswerer::CPrintDlgAnswerer() : m_savedChoice(NPlat::GetPrinterChoice())
{
    m_previous = NPlat::SetPrintDialogHandler([this](const NPlat::PrintDlgArgs& a) { return OnDialog(a); });
}

CPrintDlgAnswerer::~CPrintDlgAnswerer()
{
    NPlat::SetPrintDialogHandler(std::move(m_previous));
    // The choices made in a test do not reach the next one.
    NPlat::SetPrinterChoice(m_savedChoice);
}

void CPrintDlgAnswerer::AnswerPdf(const char* path, int fromPage, int toPage)
{
    NPlat::PrintDlgAnswer answer;
    answer.result = IDOK;
    answer.choice.pdfFile = path;
    // The page bounds go into the answer as given; the defaults of 0 and 0 are what the header
    // calls all pages.
    answer.fromPage = fromPage;
    answer.toPage = toPage;
    m_answers.push_back(answer);
}

void CPrintDlgAnswerer::AnswerCancel()
{
    // A default answer is the cancel answer, the same one an unexpected dialog receives.
    m_answers.push_back(NPlat::PrintDlgAnswer{});
}

void CPrintDlgAnswerer::Answer(const NPlat::PrintDlgAnswer& answer)
{
    // Lets a test script any answer, for example a printer choice other than a PDF file.
    m_answers.push_back(answer);
}

NPlat::PrintDlgAnswer CPrintDlgAnswerer::OnDialog(const NPlat::PrintDlgArgs& args)
{
    m_dialogs.push_back(args);
    if (m_answers.empty())
    {
        ADD_FAILURE() << "unexpected print dialog";
        return {};
    }
    NPlat::PrintDlgAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void InstallFailingPrintDialog()
{
    NPlat::SetPrintDialogHandler([](const NPlat::PrintDlgArgs&) {
        ADD_FAILURE() << "print dialog without answerer";
        return NPlat::PrintDlgAnswer{};
    });
}

} // namespace NTest
