// Answers message boxes in tests: records every box and returns the scripted answers in turn.
// A box beyond the script fails the test. Without an answerer, any box fails the test.
#pragma once

#include "platform/base/msgbox.h"

#include <deque>
#include <initializer_list>
#include <vector>

namespace NTest
{

class CMsgBoxAnswerer
{
  public:
    explicit CMsgBoxAnswerer(std::initializer_list<int> answers = {});
    ~CMsgBoxAnswerer();
    CMsgBoxAnswerer(const CMsgBoxAnswerer&) = delete;
    CMsgBoxAnswerer& operator=(const CMsgBoxAnswerer&) = delete;

    // Adds answers to the end of the script.
    void Answer(std::initializer_list<int> answers);
    // Every further box is answered with this (instead of failing).
    void AnswerAlways(int answer);

    const std::vector<NPlat::MsgBoxArgs>& Boxes() const
    {
        return m_boxes;
    }
    int Count() const
    {
        return static_cast<int>(m_boxes.size());
    }
    const NPlat::MsgBoxArgs& Last() const
    {
        return m_boxes.back();
    }

  private:
    int OnBox(const NPlat::MsgBoxArgs& args);

    std::deque<int> m_answers;
    int m_always = 0;
    std::vector<NPlat::MsgBoxArgs> m_boxes;
    NPlat::MsgBoxHandler m_previous;
};

// Installed by the test main: a box nobody expected fails the test.
void InstallFailingMessageBox();

} // namespace NTest
