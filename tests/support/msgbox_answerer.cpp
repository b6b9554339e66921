/*
 * Stands in for the platform message box. The constructor installs a handler that sends each box
 * to OnBox, and the destructor restores the handler that was there before.
 */
#include "tests/support/msgbox_answerer.h"

#include <gtest/gtest.h>

namespace NTest
{

CMsgBoxAnswerer::CMsgBoxAnswerer(std::initializer_list<int> answers) : m_answers(answers)
{
    m_previous = NPlat::SetMessageBoxHandler([this](const NPlat::MsgBoxArgs& a) { return OnBox(a); });
}

CMsgBoxAnswerer::~CMsgBoxAnswerer()
{
    NPlat::SetMessageBoxHandler(std::move(m_previous));
}

void CMsgBoxAnswerer::Answer(std::initializer_list<int> answers)
{
    m_answers.insert(m_answers.end(), answers);
}

void CMsgBoxAnswerer::AnswerAlways(int answer)
{
    m_always = answer;
}

int CMsgBoxAnswerer::OnBox(const NPlat::MsgBoxArgs& args)
{
    m_boxes.push_back(args);
    // Scripted answers are used first, in turn. After them comes the AnswerAlways value if it is
    // non-zero. Otherwise the test fails and the box gets IDCANCEL.
    if (!m_answers.empty())
    {
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    // Zero means no fallback is set, so AnswerAlways(0) still lets an unscripted box fail the
    // test.
    if (m_always)
        return m_always;
    ADD_FAILURE() << "unexpected message box [" << args.caption.GetString() << "] " << args.text.GetString();
    return IDCANCEL;
}

void InstallFailingMessageBox()
{
    NPlat::SetMessageBoxHandler([](const NPlat::MsgBoxArgs& a) {
        ADD_FAILURE() << "message box without answerer [" << a.caption.GetString() << "] " << a.text.GetString();
        return IDCANCEL;
    });
}

} // namespace NTest
