/*
 * Checks how controls placed on a CWnd's widget and tagged by SetControlId are reached by id: as a
 * handle for the text calls, as a CWnd wrapper, and through a CDataExchange. Each test gets a
 * fresh dialog from the fixture with an edit as 1001 and a button as 1002, both parented to the
 * dialog's widget.
 */
#include "platform/base/ddx.h"
#include "platform/base/exceptions.h"
#include "platform/ui/wnd.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <gtest/gtest.h>

namespace
{
struct DialogFixture : ::testing::Test
{
    CWnd dlg;
    QLineEdit* edit = nullptr;
    QPushButton* button = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(dlg.Create(nullptr, "Dialog", 0, CRect(0, 0, 300, 200), nullptr, 0));
        edit = new QLineEdit(dlg.GetWidget());
        NPlat::SetControlId(edit, 1001);
        button = new QPushButton(dlg.GetWidget());
        NPlat::SetControlId(button, 1002);
    }
};
} // namespace

TEST_F(DialogFixture, TextTravelsBothWaysByHandle)
{
    CDataExchange dx(&dlg, FALSE);
    const HWND h = dx.PrepareEditCtrl(1001);
    // PrepareEditCtrl records the control as the exchange's last one, and that must be the same
    // handle a plain lookup by id gives.
    EXPECT_EQ(dx.m_hWndLastControl, dlg.GetDlgItemHandle(1001));
    EXPECT_TRUE(SetWindowText(h, "Klappe Süd"));
    EXPECT_EQ(edit->text().toStdString(), "Klappe Süd");

    edit->setText("Zuluft Nord");
    char buf[32];
    // The count is in bytes without the terminator: "Zuluft Nord" is 11.
    EXPECT_EQ(GetWindowText(h, buf, sizeof buf), 11);
    EXPECT_STREQ(buf, "Zuluft Nord");
}

TEST_F(DialogFixture, ControlsAreFoundByIdWithTheirKindOfText)
{
    CWnd* item = dlg.GetDlgItem(1002);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(dlg.GetDlgItem(1002), item); // one wrapper per control
    item->SetWindowText("&Speichern");
    EXPECT_EQ(button->text().toStdString(), "&Speichern");
    EXPECT_EQ(::GetDlgItem(dlg.GetSafeHwnd(), 1001), dlg.GetDlgItemHandle(1001));
    EXPECT_EQ(dlg.GetDlgItem(4711), nullptr);
}

TEST_F(DialogFixture, MissingControlThrowsNotSupported)
{
    CDataExchange dx(&dlg, TRUE);
    EXPECT_THROW(dx.PrepareEditCtrl(4711), CNotSupportedException);
}

TEST_F(DialogFixture, GetTextNeverOverrunsOrSplitsACharacter)
{
    edit->setText("äöü"); // 6 bytes
    const HWND h = dlg.GetDlgItemHandle(1001);
    EXPECT_EQ(GetWindowTextLength(h), 6);
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    // A size of 4 leaves 3 bytes for text; "ä" takes 2 and "ö" would need 2 more, so the copy
    // stops after one whole character and returns 2.
    EXPECT_EQ(GetWindowText(h, buf, 4), 2); // room for 3 bytes: "ä" and the terminator
    EXPECT_STREQ(buf, "ä");
    // Index 4 lies past the size given, so it must keep its fill byte.
    EXPECT_EQ(buf[4], 'x');
    EXPECT_EQ(GetWindowText(h, buf, 0), 0);
}

TEST_F(DialogFixture, ControlMadeAnewInTheSamePlaceIsFound)
{
    // A control that dies and a new one that the allocator puts at the same address: the
    // window of the dead control must not stand in for the new one.
    alignas(QLineEdit) unsigned char place[sizeof(QLineEdit)];
    auto* first = new (place) QLineEdit(dlg.GetWidget());
    NPlat::SetControlId(first, 1003);
    ASSERT_NE(dlg.GetDlgItem(1003), nullptr);
    first->~QLineEdit();

    auto* second = new (place) QLineEdit(dlg.GetWidget());
    NPlat::SetControlId(second, 1003);
    second->setText("Klappe 7");
    CWnd* item = dlg.GetDlgItem(1003);
    ASSERT_NE(item, nullptr);
    // The wrapper must belong to the new widget, not one kept for the dead control at the same
    // address.
    EXPECT_EQ(item->GetWidget(), second);
    EXPECT_EQ(item->GetWindowText(), "Klappe 7");
    second->~QLineEdit();
}
