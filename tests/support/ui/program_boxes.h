// The program's own message boxes in a test, as a user meets them: while the object lives the
// layer's widget box shows instead of the test's answerer; each box that shows is read, its
// picture saved, and answered with its button of the text given.
#pragma once

#include "platform/base/msgbox.h"

#include <QRect>
#include <QString>
#include <QTimer>

namespace NTest
{

class CProgramBoxes
{
  public:
    // strAnswer: the text of the button that answers (its first button when it has none of it);
    // strPicture: the name of the PNG of the last box (SavePicture).
    CProgramBoxes(const QString& strAnswer, const QString& strPicture);
    ~CProgramBoxes();
    CProgramBoxes(const CProgramBoxes&) = delete;
    CProgramBoxes& operator=(const CProgramBoxes&) = delete;

    // How many boxes showed; of the last: its frame, its text, its default button's text.
    int Shown() const
    {
        return m_nShown;
    }
    QRect Frame() const
    {
        return m_frame;
    }
    QString Text() const
    {
        return m_strText;
    }
    QString DefaultButton() const
    {
        return m_strDefault;
    }

  private:
    void Answer();

    NPlat::MsgBoxHandler m_previous;
    QString m_strAnswer;
    QString m_strPicture;
    QTimer m_timer;
    int m_nShown = 0;
    QRect m_frame;
    QString m_strText;
    QString m_strDefault;
};

} // namespace NTest
