// Answers file and folder choosers in tests: records what each chooser was asked and returns
// the scripted answers in turn. A chooser beyond the script fails the test; without an answerer,
// any chooser fails the test.
#pragma once

#include "platform/base/filedlg.h"

#include <deque>
#include <vector>

namespace NTest
{

class CFileDlgAnswerer
{
  public:
    CFileDlgAnswerer();
    ~CFileDlgAnswerer();
    CFileDlgAnswerer(const CFileDlgAnswerer&) = delete;
    CFileDlgAnswerer& operator=(const CFileDlgAnswerer&) = delete;

    // OK with this path chosen.
    void AnswerPath(const char* path);
    void AnswerCancel();

    const std::vector<NPlat::FileDlgArgs>& Choosers() const
    {
        return m_choosers;
    }
    int Count() const
    {
        return static_cast<int>(m_choosers.size());
    }

  private:
    NPlat::FileDlgAnswer OnChooser(const NPlat::FileDlgArgs& args);

    std::deque<NPlat::FileDlgAnswer> m_answers;
    std::vector<NPlat::FileDlgArgs> m_choosers;
    NPlat::FileDlgHandler m_previous;
};

// Installed by the test main: a chooser nobody expected fails the test.
void InstallFailingFileDialog();

} // namespace NTest
