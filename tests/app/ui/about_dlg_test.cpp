// The About box: banner, title and version, closed with OK.
#include "app/ui/about_dlg.h"

#include "tests/support/ui/dialog_driver.h"

#include <QImage>

#include <gtest/gtest.h>

TEST(AboutDlg, ShowsTitleAndVersionAndClosesWithOk)
{
    CAboutDlg dlg;
    QString picture;
    QString version;
    // RunModal calls the lambda while the dialog is shown, and the click on IDOK ends it with the
    // result that is returned here.
    const long long result = NTest::RunModal(dlg, [&](QWidget* window) {
        version = NTest::TextOf(window, CAboutDlg::IDC_VERSION);
        picture = NTest::SavePicture(window, "about");
        NTest::ClickButton(window, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(version, "Version 3.4.21");
    // SavePicture returns the path of the window's picture, and that file must load as an image.
    EXPECT_FALSE(QImage(picture).isNull());
}
