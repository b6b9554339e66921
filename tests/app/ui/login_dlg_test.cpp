// The login dialog driven through its controls: wrong attempts, the name in upper case, the
// proposed name, cancelling; its picture.
#include "app/ui/login_dlg.h"
#include "tests/app/ui/user_fixture.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/texts_whole.h"

namespace
{

class CLoginDlgTest : public NTest::CUserDialogTest
{
  protected:
    void SetUp() override
    {
        NTest::CUserDialogTest::SetUp();
        // ANNA's password is "Pass1", so the "pass1" typed in the attempts below differs only in
        // case and is wrong.
        AddUser("ANNA", "Pass1", {NUsr::RIGHT_WRTN});
    }
    // Types the name and the password into their fields, then clicks OK as the user would.
    static void Attempt(QWidget* w, const char* name, const char* password)
    {
        NTest::TypeInto(w, CLoginDlg::IDC_USER, name);
        NTest::TypeInto(w, CLoginDlg::IDC_PASSWORD, password);
        NTest::ClickButton(w, IDOK);
    }
};

TEST_F(CLoginDlgTest, ThreeWrongAttemptsShowTheBoxTheFourthCloses)
{
    CLoginDlg dlg;
    // With three tries, each of the first three wrong attempts gets a box and the dialog stays
    // open. The fourth ends it with IDCANCEL and shows no box, so the count stays 3.
    dlg.SetTries(3);
    // One IDOK answer for each of the three expected boxes.
    NTest::CMsgBoxAnswerer boxes({IDOK, IDOK, IDOK});
    const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
        for (int i = 1; i <= 3; ++i)
        {
            Attempt(w, "anna", "pass1");
            EXPECT_EQ(boxes.Count(), i);
            EXPECT_TRUE(w->isVisible());
        }
        Attempt(w, "anna", "pass1");
    });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(boxes.Count(), 3);
    EXPECT_EQ(boxes.Last().caption, "Zugriff verweigert");
    EXPECT_EQ(boxes.Last().text, "Sie haben ein falsches Kennwort eingegeben.\r\n\r\nBitte beachten Sie die Gross- und "
                                 "Kleinschreibung bei der Eingabe");
    EXPECT_EQ(boxes.Last().flags, MB_OK);
    // After the refused attempts nobody is logged in, so the current user's id is still 0.
    EXPECT_EQ(g_login.g_curUser.m_nId, 0);
}

TEST_F(CLoginDlgTest, NameTypedInLowerCaseLogsInInUpperCase)
{
    CLoginDlg dlg;
    dlg.SetTries(3);
    // The preset name shows first, and the typed name replaces it in upper case.
    dlg.m_strUser = "MEIER";
    const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(NTest::TextOf(w, CLoginDlg::IDC_USER), "MEIER");
        NTest::TypeInto(w, CLoginDlg::IDC_USER, "anna");
        EXPECT_EQ(NTest::TextOf(w, CLoginDlg::IDC_USER), "ANNA");
        NTest::TypeInto(w, CLoginDlg::IDC_PASSWORD, "Pass1");
        // No text in the dialog may be cut off before its picture is saved.
        EXPECT_EQ(NTest::ClippedTexts(w), std::vector<std::string>{});
        NTest::SavePicture(w, "login_dialog");
        NTest::PressEnter(w);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(g_login.g_curUser.m_strName, "ANNA");
}

TEST_F(CLoginDlgTest, EscapeAndTheCloseBoxCancel)
{
    // Escape and the close box are checked in turn, each on a fresh dialog.
    for (const bool escape : {true, false})
    {
        CLoginDlg dlg;
        const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
            if (escape)
                NTest::PressEscape(w);
            else
                NTest::CloseBox(w);
        });
        EXPECT_EQ(result, IDCANCEL);
    }
    EXPECT_EQ(g_login.g_curUser.m_nId, 0);
}

TEST_F(CLoginDlgTest, WithoutTriesOneWrongAttemptEndsIt)
{
    CLoginDlg dlg;
    // SetTries is not called here, and a single wrong password ends the dialog with IDCANCEL.
    EXPECT_EQ(NTest::RunModal(dlg, [&](QWidget* w) { Attempt(w, "ANNA", "x"); }), IDCANCEL);
}

} // namespace
