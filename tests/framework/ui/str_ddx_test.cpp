/*
 * Checks that DDX_Str carries a string both ways between a CStr and the edit control with id 7.
 * Loading puts "ADMIN" into the QLineEdit. Saving reads back a 301-character text whose last
 * character is outside ASCII.
 */
#include "framework/str.h"
#include "platform/ui/wnd.h"

#include <QLineEdit>

#include <gtest/gtest.h>

TEST(StrDdx, LoadsAndSavesAnEditControl)
{
    CWnd dlg;
    ASSERT_TRUE(dlg.Create(nullptr, "Dialog", 0, CRect(0, 0, 100, 50), nullptr, 0));
    auto* edit = new QLineEdit(dlg.GetWidget());
    NPlat::SetControlId(edit, 7);

    NLib::CStr value("ADMIN");
    CDataExchange load(&dlg, FALSE);
    NLib::DDX_Str(&load, 7, value);
    EXPECT_EQ(edit->text().toStdString(), "ADMIN");

    edit->setText(QString::fromStdString(std::string(300, 'x') + "ß"));
    CDataExchange save(&dlg, TRUE);
    NLib::DDX_Str(&save, 7, value);
    // 300 'x' plus one 'ß' give 301, so the saved CStr counts characters, not UTF-8 bytes; 'ß'
    // alone takes two bytes.
    EXPECT_EQ(value.GetLength(), 301);
    EXPECT_EQ(value.GetAt(300), U'ß');
}
