/*
 * Answers the program's message boxes from a timer. The constructor takes the current handler away
 * and installs the widget box; every 30 ms Answer looks for a visible modal QMessageBox, records
 * its frame, text and default button, saves its picture and clicks a button. The destructor stops
 * the timer before it puts the earlier handler back.
 */
#include "tests/support/ui/program_boxes.h"

#include "platform/ui/winapp.h"
#include "tests/support/ui/dialog_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace NTest
{

CProgramBoxes::CProgramBoxes(const QString& strAnswer, const QString& strPicture)
    : m_previous(NPlat::SetMessageBoxHandler(nullptr)), m_strAnswer(strAnswer), m_strPicture(strPicture)
{
    ::InstallWidgetMessageBox();
    m_timer.setInterval(30);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
    m_timer.start();
}

CProgramBoxes::~CProgramBoxes()
{
    m_timer.stop();
    NPlat::SetMessageBoxHandler(m_previous);
}

void CProgramBoxes::Answer()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    ++m_nShown;
    m_frame = box->frameGeometry();
    m_strText = box->text();
    m_strDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
    SavePicture(box, m_strPicture);
    // A box without a button of the answer's text is answered by its first button; a box with no
    // buttons gets a null pointer here and stays open.
    QAbstractButton* pAnswer = box->buttons().value(0);
    for (QAbstractButton* pButton : box->buttons())
        if (pButton->text() == m_strAnswer)
            pAnswer = pButton;
    if (pAnswer)
        pAnswer->click();
}

} // namespace NTest
