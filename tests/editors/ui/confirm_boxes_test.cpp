// The editors' two questions under their ask flags: the answer, the check box that counts only
// with "&Ja", Escape as "&Nein", and the project setting that silences them for good.
#include "editors/ui/confirm_boxes.h"

#include "editors/ask_flags.h"
#include "project/prop_card.h"
#include "tests/support/event_loop.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/texts_whole.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{

// How a case ends the box: Yes and No click the two buttons, Escape presses the key, and CloseBox
// closes the window from its frame.
enum class EPress
{
    Yes,
    No,
    Escape,
    CloseBox,
};

struct SAskCase
{
    const char* name;
    bool bTick;
    EPress press;
    bool bGoOn;      // delete: goes on; save: stores (else throws the edits away)
    BOOL bFlagAfter; // the ask flag afterwards
};

// Google Test finds this overload by argument lookup and prints only the case name when a
// parameterized test fails.
void PrintTo(const SAskCase& c, std::ostream* os)
{
    *os << c.name;
}

// Only ticking together with Yes silences the question: YesTicked ends with the flag FALSE, while
// NoTicked and EscapeTicked are ticked too and still end with TRUE.
const SAskCase kCases[] = {
    {"Yes", false, EPress::Yes, true, TRUE},
    {"YesTicked", true, EPress::Yes, true, FALSE},
    {"NoTicked", true, EPress::No, false, TRUE},
    {"EscapeTicked", true, EPress::Escape, false, TRUE},
    {"CloseBox", false, EPress::CloseBox, false, TRUE},
};

class AskRules : public ::testing::TestWithParam<SAskCase>
{
  protected:
    // Arms both questions and turns off the project's delete-at-once setting, so that every case
    // opens a box.
    void SetUp() override
    {
        GetLivePropCard().m_opt.m_bDeleteDirect = FALSE;
        NAsk::AskFlag(NAsk::eDeleteVrkn) = TRUE;
        NAsk::AskFlag(NAsk::eSaveVrkn) = TRUE;
    }
    // The flags and the project setting outlive a test, so they are armed again for the tests that
    // follow.
    void TearDown() override
    {
        SetUp();
    }

    // Answers the next box as the case says; its caption and text.
    static void Answer(const SAskCase& c, int nCheck, std::string* pCaption, std::string* pText, int nText)
    {
        // The handler is registered before the question is asked, because the box runs modally and
        // the call would block until it closes.
        NTest::DriveNextModal([=](QWidget* w) {
            *pCaption = w->windowTitle().toStdString();
            *pText = NTest::TextOf(w, nText).toStdString();
            // Each box opens with its check box clear, even after an earlier case ticked it.
            EXPECT_FALSE(NTest::IsChecked(w, nCheck));
            if (c.bTick)
                NTest::ClickButton(w, nCheck);
            switch (c.press)
            {
            case EPress::Yes:
                NTest::ClickButton(w, IDOK);
                break;
            case EPress::No:
                NTest::ClickButton(w, IDCANCEL);
                break;
            case EPress::Escape:
                NTest::PressEscape(w);
                break;
            case EPress::CloseBox:
                NTest::CloseBox(w);
                break;
            }
        });
    }
};

TEST_P(AskRules, DeleteBox)
{
    const SAskCase& c = GetParam();
    std::string caption, text;
    // The save flag is left armed here, so the check below shows that answering the delete box
    // never touches it.
    Answer(c, CDeleteBox::IDC_DONT_ASK, &caption, &text, CDeleteBox::IDC_TEXT);
    EXPECT_EQ(NAsk::ConfirmDelete(NAsk::eDeleteVrkn, "Möchten Sie die Verknüpfung wirklich löschen ?", nullptr),
              c.bGoOn ? TRUE : FALSE);
    EXPECT_EQ(caption, "Eintrag löschen");
    EXPECT_EQ(text, "Möchten Sie die Verknüpfung wirklich löschen ?");
    EXPECT_EQ(NAsk::AskFlag(NAsk::eDeleteVrkn), c.bFlagAfter);
    EXPECT_TRUE(NAsk::AskFlag(NAsk::eSaveVrkn)) << "each question has its own flag";
}

TEST_P(AskRules, SaveBox)
{
    const SAskCase& c = GetParam();
    std::string caption, text;
    Answer(c, CAskSaving::IDC_DONT_ASK, &caption, &text, CAskSaving::IDC_TEXT);
    // IDOK stores the edits and IDCANCEL throws them away; No, Escape and the frame close all give
    // IDCANCEL.
    EXPECT_EQ(NAsk::AskSave(NAsk::eSaveVrkn, nullptr), c.bGoOn ? IDOK : IDCANCEL);
    EXPECT_EQ(caption, "Eintrag speichern");
    EXPECT_EQ(text, "Sollen die Änderungen gespeichert werden ?");
    EXPECT_EQ(NAsk::AskFlag(NAsk::eSaveVrkn), c.bFlagAfter);
}

// The names of the cases become the test names, for example Answers/AskRules.DeleteBox/YesTicked.
INSTANTIATE_TEST_SUITE_P(Answers, AskRules, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SAskCase>& info) { return std::string(info.param.name); });

// A silenced question asks no more, and the project's setting silences both until the flags are
// armed again, also after the setting goes off.
TEST(AskFlags, SilencedQuestionsStoreAndDeleteAtOnce)
{
    // With the flag cleared, no handler is registered and no box opens; the call returns TRUE at
    // once.
    NAsk::AskFlag(NAsk::eDeleteMldr) = FALSE;
    EXPECT_TRUE(NAsk::ConfirmDelete(NAsk::eDeleteMldr, "Möchten Sie den Melder wirklich löschen ?", nullptr));

    NAsk::AskFlag(NAsk::eSaveMldr) = TRUE;
    NAsk::AskFlag(NAsk::eDeleteMldr) = TRUE;
    // With the setting on, both questions return at once and their flags end cleared. The answer
    // to the save question at the end is still IDOK after the setting goes off, because the flags
    // stay cleared.
    GetLivePropCard().m_opt.m_bDeleteDirect = TRUE;
    EXPECT_EQ(NAsk::AskSave(NAsk::eSaveMldr, nullptr), IDOK);
    EXPECT_TRUE(NAsk::ConfirmDelete(NAsk::eDeleteMldr, "Möchten Sie den Melder wirklich löschen ?", nullptr));
    GetLivePropCard().m_opt.m_bDeleteDirect = FALSE;
    EXPECT_FALSE(NAsk::AskFlag(NAsk::eSaveMldr));
    EXPECT_FALSE(NAsk::AskFlag(NAsk::eDeleteMldr));
    EXPECT_EQ(NAsk::AskSave(NAsk::eSaveMldr, nullptr), IDOK);
    // This test has no fixture to tear it down, so it arms the flags again itself.
    NAsk::AskFlag(NAsk::eSaveMldr) = TRUE;
    NAsk::AskFlag(NAsk::eDeleteMldr) = TRUE;
}

// Every question the editors ask shows whole in its box, with the check box and both buttons.
struct SBoxText
{
    const char* name;
    bool bSave; // CAskSaving, else CDeleteBox
    const char* text;
};

void PrintTo(const SBoxText& c, std::ostream* os)
{
    *os << c.name;
}

class BoxPicture : public ::testing::TestWithParam<SBoxText>
{
};

TEST_P(BoxPicture, TextShowsWhole)
{
    const SBoxText& c = GetParam();
    CAskSaving save;
    CDeleteBox del;
    // Only the delete box takes its text from m_strText; the save box shows its own fixed
    // question, which the "save" row repeats.
    CConfirmBox& box = c.bSave ? static_cast<CConfirmBox&>(save) : del;
    if (!c.bSave)
        box.m_strText = c.text;
    // The two ids come from different classes; casting both to int gives the conditional one type.
    const int nText = c.bSave ? static_cast<int>(CAskSaving::IDC_TEXT) : static_cast<int>(CDeleteBox::IDC_TEXT);
    NTest::RunModal(box, [&](QWidget* w) {
        EXPECT_EQ(NTest::TextOf(w, nText).toStdString(), c.text);
        // An empty list means no text in the box is cut off.
        EXPECT_EQ(NTest::ClippedTexts(w), std::vector<std::string>{});
        NTest::SavePicture(w, QString("confirm_") + c.name);
        // Escape ends the modal loop so that RunModal returns.
        NTest::PressEscape(w);
    });
}

const SBoxText kBoxTexts[] = {
    {"save", true, "Sollen die Änderungen gespeichert werden ?"},
    {"delete", false, "Möchten Sie den Eintrag wirklich löschen ?"},
    {"delete_module", false, "Möchten Sie den Melder wirklich löschen ?"},
    {"delete_marker", false, "Möchten Sie den Merker wirklich löschen ?"},
    {"delete_link", false, "Möchten Sie die Verknüpfung wirklich löschen ?"},
    {"delete_group", false, "Möchten Sie die Wartungsgruppe wirklich löschen ?"},
};

INSTANTIATE_TEST_SUITE_P(Texts, BoxPicture, ::testing::ValuesIn(kBoxTexts),
                         [](const ::testing::TestParamInfo<SBoxText>& info) { return std::string(info.param.name); });

} // namespace
