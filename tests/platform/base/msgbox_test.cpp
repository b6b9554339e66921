/*
 * Checks that an answerer, while it lives, takes the place of the message boxes of
 * NPlat::MessageBox and AfxMessageBox: it answers from its list in turn, records each box, and
 * gives the boxes back to the previous answerer when it ends.
 */
#include "platform/base/msgbox.h"
#include "tests/support/msgbox_answerer.h"

#include <gtest/gtest.h>

TEST(MsgBox, AnswererRecordsBoxesAndAnswersInTurn)
{
    // The first box gets IDYES, the second IDNO.
    NTest::CMsgBoxAnswerer answers({IDYES, IDNO});
    EXPECT_EQ(NPlat::MessageBox(nullptr, "Wirklich löschen?", "Frage", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(AfxMessageBox("Zweite Frage", MB_YESNO), IDNO);
    ASSERT_EQ(answers.Count(), 2);
    EXPECT_EQ(answers.Boxes()[0].text, "Wirklich löschen?");
    EXPECT_EQ(answers.Boxes()[0].caption, "Frage");
    EXPECT_EQ(answers.Boxes()[0].flags, MB_YESNO | MB_ICONQUESTION);
    // A box shown without a caption gets the application's name.
    EXPECT_EQ(answers.Last().caption, NPlat::GetAppName());
}

TEST(MsgBox, AnswererRestoresPreviousHandler)
{
    {
        NTest::CMsgBoxAnswerer outer;
        outer.AnswerAlways(IDOK);
        {
            NTest::CMsgBoxAnswerer inner({IDCANCEL});
            EXPECT_EQ(AfxMessageBox("inner", MB_OKCANCEL), IDCANCEL);
        }
        EXPECT_EQ(AfxMessageBox("outer", MB_OKCANCEL), IDOK);
        // The inner box went only to the inner answerer.
        EXPECT_EQ(outer.Count(), 1);
    }
}
