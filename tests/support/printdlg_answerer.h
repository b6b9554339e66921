// Answers the print dialog in tests: records what each dialog was asked and returns the scripted
// answers in turn. A dialog beyond the script fails the test; without an answerer, any print
// dialog fails the test.
#pragma once

#include "platform/base/printdlg.h"

#include <deque>
#include <vector>

namespace NTest
{

class CPrintDlgAnswerer
{
  public:
    CPrintDlgAnswerer();
    ~CPrintDlgAnswerer();
    CPrintDlgAnswerer(const CPrintDlgAnswerer&) = delete;
    CPrintDlgAnswerer& operator=(const CPrintDlgAnswerer&) = delete;

    // OK with printing into this PDF file (all pages, or fromPage to toPage).
    void AnswerPdf(const char* path, int fromPage = 0, int toPage = 0);
    void AnswerCancel();
    void Answer(const NPlat::PrintDlgAnswer& answer);

    const std::vector<NPlat::PrintDlgArgs>& Dialogs() const
    {
        return m_dialogs;
    }
    int Count() const
    {
        return static_cast<int>(m_dialogs.size());
    }

  private:
    NPlat::PrintDlgAnswer OnDialog(const NPlat::PrintDlgArgs& args);

    std::deque<NPlat::PrintDlgAnswer> m_answers;
    std::vector<NPlat::PrintDlgArgs> m_dialogs;
    NPlat::PrintDlgHandler m_previous;
    NPlat::PrinterChoice m_savedChoice;
};

// Installed by the test main: a print dialog nobody expected fails the test.
void InstallFailingPrintDialog();

} // namespace NTest
