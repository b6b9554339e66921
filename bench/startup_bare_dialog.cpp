// The peer of the start to the login dialog: a bare Qt widgets program that shows a dialog with
// the login dialog's caption and fields.
#include "bench/shown_window.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    NBench::ExitWhenShown();
    QDialog dialog;
    dialog.setWindowTitle(QString::fromUtf8("Anmeldung zur TVX4800 Quarnel"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* group = new QGroupBox(QString::fromUtf8("Benutzerinformationen"));
    auto* fields = new QFormLayout(group);
    fields->addRow(QString::fromUtf8("Benutzername"), new QLineEdit());
    auto* password = new QLineEdit();
    password->setEchoMode(QLineEdit::Password);
    fields->addRow(QString::fromUtf8("Kennwort"), password);
    layout->addWidget(group);
    layout->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok));
    return dialog.exec();
}
