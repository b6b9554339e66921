/*
 * Stands in for the platform file chooser. The constructor installs a handler that sends each
 * chooser to OnChooser, which records the arguments and takes the next scripted answer. The
 * destructor puts the earlier handler back.
 */
#include "tests/support/filedlg_answerer.h"

#include <gtest/gtest.h>

namespace NTest
{

CFileDlgAnswerer::CFileDlgAnswerer()
{
    // The lambda captures this, so the answerer must outlive every chooser opened while it is
    // installed.
    m_previous = NPlat::SetFileDialogHandler([this](const NPlat::FileDlgArgs& a) { return OnChooser(a); });
}

CFileDlgAnswerer::~CFileDlgAnswerer()
{
    NPlat::SetFileDialogHandler(std::move(m_previous));
}

void CFileDlgAnswerer::AnswerPath(const char* path)
{
    NPlat::FileDlgAnswer answer;
    answer.result = IDOK;
    answer.path = path;
    m_answers.push_back(answer);
}

void CFileDlgAnswerer::AnswerCancel()
{
    // A default-built answer is the cancel answer, the same value an unexpected chooser gets.
    m_answers.push_back(NPlat::FileDlgAnswer{});
}

NPlat::FileDlgAnswer CFileDlgAnswerer::OnChooser(const NPlat::FileDlgArgs& args)
{
    m_choosers.push_back(args);
    if (m_answers.empty())
    {
        ADD_FAILURE() << "unexpected file chooser [" << args.title.GetString() << "]";
        return {};
    }
    NPlat::FileDlgAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void InstallFailingFileDialog()
{
    NPlat::SetFileDialogHandler([](const NPlat::FileDlgArgs& a) {
        ADD_FAILURE() << "file chooser without answerer [" << a.title.GetString() << "]";
        return NPlat::FileDlgAnswer{};
    });
}

} // namespace NTest
