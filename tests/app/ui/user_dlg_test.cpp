// The user administration driven through its controls and grid: choosing an account, new,
// save, delete, the questions before changes are lost, and the refusals that keep the file sound.
#include "app/ui/user_dlg.h"
#include "platform/crypto/password_hash.h"
#include "tests/app/ui/user_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/ctlg_grid.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/texts_whole.h"
#include "tests/support/ui/ui_input.h"

#include <QApplication>

#include <map>
#include <string>
#include <vector>

namespace
{

using D = CUserPara;

// Each test starts with four accounts, one of them deleted, and with ADMIN logged in. The ids kept
// are those AddUser returned, so tests can check that renames and saves stay on the same record.
class CUserParaTest : public NTest::CUserDialogTest
{
  protected:
    void SetUp() override
    {
        NTest::CUserDialogTest::SetUp();
        // ADMIN gets four rights, 1 to 4, so it is the only account with the right checked as
        // RIGHT_USR.
        m_nAdmin = AddUser("ADMIN", "a1", {1, 2, 3, 4});
        m_nMeier = AddUser("MEIER", "m1", {NUsr::RIGHT_WRTN});
        m_nGone = AddUser("WEG", "w1", {});
        m_nSchulz = AddUser("SCHULZ", "s1", {NUsr::RIGHT_INBT});
        // A deleted account stays in the file as an empty record.
        ASSERT_TRUE(m_mngr.OnTakeCard(m_nGone));
        // OnDeleteCard acts on the card taken just before, so the take must come first.
        ASSERT_TRUE(m_mngr.OnDeleteCard());
        // The login comes last, because CheckLogin needs the account and its password already
        // stored.
        LogInAs("ADMIN");
    }
    // The grid row showing the name, -1 when none does.
    static int RowOf(CUserPara& dlg, const char* name)
    {
        // Row 0 is the heading, so the search starts at 1. Column id 1 holds the account name, and
        // the first row whose text matches exactly is returned.
        for (int row = 1; row < dlg.m_grid.GetRowCount(); ++row)
            if (dlg.m_grid.GetCellTextById(row, 1) == name)
                return row;
        return -1;
    }
    // Moves the grid's focus cell directly, without a mouse event. ClickRow goes through a real
    // click instead.
    static void Choose(CUserPara& dlg, const char* name)
    {
        dlg.m_grid.SetFocusCell(RowOf(dlg, name), 1);
    }
    // A click on the account's row, as the user chooses it.
    static void ClickRow(CUserPara& dlg, const char* name)
    {
        const int row = RowOf(dlg, name);
        // A failing ASSERT here returns only from this helper, and the test goes on.
        ASSERT_GT(row, 0) << name;
        NTest::Click(dlg.m_grid.GetWidget(), NTest::CellCenter(dlg.m_grid, row, 1));
        // Pumping lets the queued click reach the dialog before the next step reads its controls.
        NTest::PumpFor(0);
    }
    // The login as the login dialog makes it, with the account's password.
    static void LogInAs(const char* name)
    {
        // The passwords must match those given to AddUser. CHEF and CHEFIN share "c1" because a
        // rename keeps the stored password. at() throws for a name not listed.
        const std::map<std::string, const char*> passwords = {
            {"ADMIN", "a1"}, {"MEIER", "m1"}, {"SCHULZ", "s1"}, {"CHEF", "c1"}, {"CHEFIN", "c1"}};
        ASSERT_TRUE(g_login.CheckLogin(name, passwords.at(name))) << name;
    }
    const NUsr::CCard* Stored(const char* name)
    {
        m_records = Records();
        for (const NUsr::CCard& c : m_records)
            if (c.m_strName == name)
                return &c;
        return nullptr;
    }

    int m_nAdmin = 0, m_nMeier = 0, m_nGone = 0, m_nSchulz = 0;
    std::vector<NUsr::CCard> m_records;
};

TEST_F(CUserParaTest, ListsTheAccountsAndShowsTheOneChosen)
{
    CUserPara dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        // Five rows: the heading plus all four records, the deleted one included.
        ASSERT_EQ(dlg.m_grid.GetRowCount(), 5);
        // The row data carries the record id.
        EXPECT_EQ(dlg.m_grid.GetRowData(1), static_cast<DWORD>(m_nAdmin));
        EXPECT_EQ(dlg.m_grid.GetRowHeight(3), 0); // the deleted account
        EXPECT_GT(dlg.m_grid.GetRowHeight(2), 0);
        EXPECT_TRUE(NTest::IsEnabled(w, D::IDC_NEW));
        EXPECT_FALSE(NTest::IsEnabled(w, D::IDC_SAVE));
        EXPECT_FALSE(NTest::IsEnabled(w, D::IDC_DELETE));

        // Choosing a row loads that account into the card controls.
        Choose(dlg, "MEIER");
        EXPECT_EQ(NTest::TextOf(w, D::IDC_NAME), "MEIER");
        // The stored password is never shown.
        EXPECT_EQ(NTest::TextOf(w, D::IDC_PASSWORD), "");
        EXPECT_EQ(NTest::TextOf(w, D::IDC_CONFIRM), "");
        EXPECT_TRUE(NTest::IsChecked(w, D::IDC_RIGHT_WRTN));
        EXPECT_FALSE(NTest::IsChecked(w, D::IDC_RIGHT_INBT));
        // Save stays off until something in the card is edited.
        EXPECT_FALSE(NTest::IsEnabled(w, D::IDC_SAVE));
        EXPECT_TRUE(NTest::IsEnabled(w, D::IDC_DELETE));
        NTest::SavePicture(w, "user_admin");
        EXPECT_EQ(NTest::ClippedTexts(w), std::vector<std::string>{});
        NTest::ClickButton(w, IDOK);
    });
}

TEST_F(CUserParaTest, NewAccountIsStoredInUpperCaseWithLevelOneAndHashedPassword)
{
    CUserPara dlg;
    const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
        // New turns itself off until the new account is saved, and puts the focus in the name
        // edit.
        NTest::ClickButton(w, D::IDC_NEW);
        EXPECT_FALSE(NTest::IsEnabled(w, D::IDC_NEW));
        EXPECT_EQ(QApplication::focusWidget(), NTest::Control(w, D::IDC_NAME));
        NTest::TypeInto(w, D::IDC_NAME, "krause");
        // Typed lower case comes out as upper case, and the grid row mirrors the name while it is
        // typed.
        EXPECT_EQ(NTest::TextOf(w, D::IDC_NAME), "KRAUSE");
        EXPECT_EQ(dlg.m_grid.GetCellTextById(dlg.CurRow(), 1), "KRAUSE");
        NTest::TypeInto(w, D::IDC_FULLNAME, "Karl Krause");
        NTest::TypeInto(w, D::IDC_PASSWORD, "k1");
        NTest::TypeInto(w, D::IDC_CONFIRM, "k1");
        NTest::ClickButton(w, D::IDC_RIGHT_INBT);
        NTest::ClickButton(w, D::IDC_SAVE);
        EXPECT_TRUE(NTest::IsEnabled(w, D::IDC_NEW));
        EXPECT_FALSE(NTest::IsEnabled(w, D::IDC_SAVE));
        EXPECT_EQ(NTest::TextOf(w, D::IDC_PASSWORD), "");
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    const NUsr::CCard* krause = Stored("KRAUSE");
    ASSERT_NE(krause, nullptr);
    // The fifth account made in the file gets id 5, with the deleted account counted among the
    // four before it.
    EXPECT_EQ(krause->m_nId, 5);
    // The full name is stored in upper case too.
    EXPECT_EQ(krause->m_strFullName, "KARL KRAUSE");
    EXPECT_EQ(krause->m_nLevel, 1);
    EXPECT_EQ(krause->m_rights, std::vector<int>{NUsr::RIGHT_INBT});
    // The password is stored as a hash, and the typed password still verifies against it.
    EXPECT_TRUE(NPlat::IsPasswordHash(static_cast<const char*>(krause->m_strPassword)));
    EXPECT_TRUE(NUsr::CMngr::VerifyPassword(*krause, "k1"));
}

struct SSaveRefusal
{
    // Text typed into the name edit of a new account.
    const char* name;
    const char* password;
    const char* confirm;
    // Expected text and caption of the single refusal box.
    const char* text;
    const char* caption;
};

// Names each case in gtest output by its name and message.
void PrintTo(const SSaveRefusal& c, std::ostream* os)
{
    *os << "name \"" << c.name << "\", " << c.text;
}

class CSaveRefused : public CUserParaTest, public ::testing::WithParamInterface<SSaveRefusal>
{
};

TEST_P(CSaveRefused, ShowsItsBoxAndStoresNothing)
{
    const std::vector<NUsr::CCard> before = Records();
    CUserPara dlg;
    NTest::CMsgBoxAnswerer boxes({IDOK, IDNO});
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::ClickButton(w, D::IDC_NEW);
        NTest::TypeInto(w, D::IDC_NAME, GetParam().name);
        NTest::TypeInto(w, D::IDC_PASSWORD, GetParam().password);
        NTest::TypeInto(w, D::IDC_CONFIRM, GetParam().confirm);
        NTest::ClickButton(w, D::IDC_SAVE);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, GetParam().text);
        EXPECT_EQ(boxes.Last().caption, GetParam().caption);
        // Save stays on, so the user can correct the entry.
        EXPECT_TRUE(NTest::IsEnabled(w, D::IDC_SAVE));
        NTest::ClickButton(w, IDCANCEL);
    });
    // The file holds no extra record.
    EXPECT_EQ(Records().size(), before.size());
}

// The third case types "meier". The duplicate check compares against the stored upper-case name,
// and the message shows MEIER.
INSTANTIATE_TEST_SUITE_P(
    Cases, CSaveRefused,
    ::testing::Values(SSaveRefusal{"neu", "abc", "abd", "Das Kennwort stimmt nicht mit der Bestätigung überein.",
                                   "Benutzerverwaltung"},
                      SSaveRefusal{"", "abc", "abc", "Bitte geben Sie einen Benutzernamen an !", "Eingabefehler"},
                      SSaveRefusal{"meier", "abc", "abc", "Der Benutzername MEIER ist bereits vergeben !",
                                   "Benutzerverwaltung"}));

TEST_F(CUserParaTest, ChangingAnAccountKeepsItsPasswordWhenTheEditsStayEmpty)
{
    CUserPara dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        Choose(dlg, "MEIER");
        // Ticking a right is enough to turn on Save.
        NTest::ClickButton(w, D::IDC_RIGHT_SIM);
        EXPECT_TRUE(NTest::IsEnabled(w, D::IDC_SAVE));
        NTest::ClickButton(w, D::IDC_SAVE);
        // No question comes up here, since the card was saved.
        Choose(dlg, "SCHULZ");
        NTest::TypeInto(w, D::IDC_PASSWORD, "neu");
        NTest::TypeInto(w, D::IDC_CONFIRM, "neu");
        NTest::ClickButton(w, D::IDC_SAVE);
        NTest::ClickButton(w, IDOK);
    });
    const NUsr::CCard meier = *Stored("MEIER");
    EXPECT_EQ(meier.m_nId, m_nMeier);
    // The added right is stored after the existing one.
    EXPECT_EQ(meier.m_rights, (std::vector<int>{NUsr::RIGHT_WRTN, NUsr::RIGHT_SIM}));
    // The empty password edits left MEIER's stored hash as it was.
    EXPECT_TRUE(NUsr::CMngr::VerifyPassword(meier, "m1"));
    EXPECT_TRUE(NUsr::CMngr::VerifyPassword(*Stored("SCHULZ"), "neu"));
}

// Leaving a changed account: Yes saves, No takes the stored one back, Cancel keeps it all.
struct SAskCase
{
    // The button the question box is answered with.
    int answer;
    const char* stored;   // the name stored afterwards
    const char* shownRow; // the account shown afterwards
};

void PrintTo(const SAskCase& c, std::ostream* os)
{
    *os << (c.answer == IDYES ? "Yes" : c.answer == IDNO ? "No" : "Cancel");
}

class CAskSave : public CUserParaTest, public ::testing::WithParamInterface<SAskCase>
{
};

TEST_P(CAskSave, DecidesWhatHappensToTheChanges)
{
    CUserPara dlg;
    NTest::CMsgBoxAnswerer boxes({GetParam().answer});
    NTest::RunModal(dlg, [&](QWidget* w) {
        Choose(dlg, "MEIER");
        const int row = dlg.CurRow();
        // The rename marks MEIER's card as changed.
        NTest::TypeInto(w, D::IDC_NAME, "maier");
        // Moving the focus to another row is what brings up the question.
        dlg.m_grid.SetFocusCell(RowOf(dlg, "SCHULZ"), 1);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, "Änderungen speichern ?");
        EXPECT_EQ(boxes.Last().caption, "Benutzerverwaltung");
        EXPECT_EQ(boxes.Last().flags, MB_YESNOCANCEL | MB_ICONQUESTION);
        // Yes and No both move on to SCHULZ. Cancel keeps the typed MAIER in the card.
        EXPECT_EQ(NTest::TextOf(w, D::IDC_NAME), GetParam().shownRow);
        if (GetParam().answer == IDCANCEL)
        {
            // Cancel puts the focus back on the old row and keeps the unsaved name shown in that
            // row.
            EXPECT_EQ(dlg.CurRow(), row);
            EXPECT_EQ(dlg.m_grid.GetFocusRow(), row);
            EXPECT_EQ(dlg.m_grid.GetCellTextById(row, 1), "MAIER");
            EXPECT_TRUE(NTest::IsEnabled(w, D::IDC_SAVE));
            // Closing with Cancel asks again; No then drops the change, so MEIER stays stored.
            boxes.Answer({IDNO});
        }
        else
            EXPECT_EQ(dlg.m_grid.GetCellTextById(row, 1), GetParam().stored);
        NTest::ClickButton(w, IDCANCEL);
    });
    // Yes stores MAIER under MEIER's record. No and Cancel leave MEIER, with the same id either
    // way.
    EXPECT_NE(Stored(GetParam().stored), nullptr);
    EXPECT_EQ(Stored(GetParam().stored)->m_nId, m_nMeier);
}

INSTANTIATE_TEST_SUITE_P(Answers, CAskSave,
                         ::testing::Values(SAskCase{IDYES, "MAIER", "SCHULZ"}, SAskCase{IDNO, "MEIER", "SCHULZ"},
                                           SAskCase{IDCANCEL, "MEIER", "MAIER"}));

// After a click on the heading sorts the accounts, the account shown keeps its row: its new
// name goes into that row, is stored under its own record, and "&Löschen" deletes it alone.
TEST_F(CUserParaTest, SortedListKeepsTheAccountShownOnItsRow)
{
    CUserPara dlg;
    // No answers are set, so any box is counted and the test fails if one appears.
    NTest::CMsgBoxAnswerer boxes;
    NTest::RunModal(dlg, [&](QWidget* w) {
        ClickRow(dlg, "SCHULZ");
        // Two clicks on the heading sort one way, then the other. Descending order puts SCHULZ on
        // row 1 and MEIER on row 2.
        NTest::Click(dlg.m_grid.GetWidget(), NTest::CellCenter(dlg.m_grid, 0, 1));
        NTest::PumpFor(0);
        NTest::Click(dlg.m_grid.GetWidget(), NTest::CellCenter(dlg.m_grid, 0, 1));
        NTest::PumpFor(0);
        ASSERT_EQ(dlg.m_grid.GetCellTextById(1, 1), "SCHULZ") << "sorted the other way round";
        EXPECT_EQ(dlg.m_grid.GetFocusRow(), 1);
        NTest::TypeInto(w, D::IDC_NAME, "schultz");
        EXPECT_EQ(dlg.m_grid.GetCellTextById(1, 1), "SCHULTZ");
        EXPECT_EQ(RowOf(dlg, "MEIER"), 2);
        NTest::ClickButton(w, D::IDC_SAVE);
        // After the save, row 1 still carries SCHULZ's record id.
        EXPECT_EQ(dlg.m_grid.GetRowData(1), static_cast<DWORD>(m_nSchulz));

        ClickRow(dlg, "MEIER");
        // One more heading click sorts the list again before the delete.
        NTest::Click(dlg.m_grid.GetWidget(), NTest::CellCenter(dlg.m_grid, 0, 1));
        NTest::PumpFor(0);
        NTest::ClickButton(w, D::IDC_DELETE);
        EXPECT_EQ(RowOf(dlg, "MEIER"), -1);
        EXPECT_GT(RowOf(dlg, "ADMIN"), 0);
        EXPECT_GT(RowOf(dlg, "SCHULTZ"), 0);
        NTest::ClickButton(w, IDCANCEL);
    });
    // The text of the last box is printed to show which one appeared.
    EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() > 0 ? boxes.Last().text : "");
    ASSERT_NE(Stored("SCHULTZ"), nullptr);
    EXPECT_EQ(Stored("SCHULTZ")->m_nId, m_nSchulz);
    EXPECT_EQ(Stored("MEIER"), nullptr);
    ASSERT_NE(Stored("ADMIN"), nullptr);
    EXPECT_EQ(Stored("ADMIN")->m_nId, m_nAdmin);
}

// The deleted account's hidden row sorts to the top: Up from the first account shown stays on
// it, and "&Löschen" goes on acting on that account.
TEST_F(CUserParaTest, KeysNeverChooseTheHiddenRowOfADeletedAccount)
{
    CUserPara dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        // One heading click sorts ascending, and the deleted record's empty name comes first as a
        // row of height 0.
        NTest::Click(dlg.m_grid.GetWidget(), NTest::CellCenter(dlg.m_grid, 0, 1));
        NTest::PumpFor(0);
        ASSERT_EQ(dlg.m_grid.GetRowHeight(1), 0) << "the deleted account's empty name sorts first";
        ClickRow(dlg, "ADMIN");
        // Each of these keys would reach the hidden row, yet the focus and the card stay on ADMIN.
        for (const int key : {Qt::Key_Up, Qt::Key_Home, Qt::Key_PageUp})
        {
            NTest::PressKey(dlg.m_grid.GetWidget(), key);
            NTest::PumpFor(0);
            EXPECT_EQ(dlg.m_grid.GetFocusRow(), RowOf(dlg, "ADMIN")) << key;
            EXPECT_EQ(NTest::TextOf(w, D::IDC_NAME), "ADMIN") << key;
        }
        // Down moves on normally, from ADMIN to MEIER.
        NTest::PressKey(dlg.m_grid.GetWidget(), Qt::Key_Down);
        NTest::PumpFor(0);
        EXPECT_EQ(NTest::TextOf(w, D::IDC_NAME), "MEIER");
        NTest::ClickButton(w, IDOK);
    });
}

TEST_F(CUserParaTest, DeletedAccountIsGoneAndHiddenNextTime)
{
    {
        CUserPara dlg;
        NTest::RunModal(dlg, [&](QWidget* w) {
            Choose(dlg, "MEIER");
            NTest::ClickButton(w, D::IDC_DELETE);
            // The deleted account's row leaves the grid within this session.
            EXPECT_EQ(RowOf(dlg, "MEIER"), -1);
            // With no account chosen, Delete is off and the card is cleared.
            EXPECT_FALSE(NTest::IsEnabled(w, D::IDC_DELETE));
            EXPECT_EQ(NTest::TextOf(w, D::IDC_NAME), "");
            NTest::ClickButton(w, IDOK);
        });
    }
    EXPECT_EQ(Stored("MEIER"), nullptr);
    EXPECT_EQ(Stored("SCHULZ")->m_nId, m_nSchulz);
    CUserPara again;
    NTest::RunModal(again, [&](QWidget* w) {
        // Opened again, the grid lists every record once more, with the deleted ones as rows of
        // height 0. MEIER's record is still row 2, and SCHULZ's is row 4.
        EXPECT_EQ(again.m_grid.GetRowCount(), 5);
        EXPECT_EQ(again.m_grid.GetRowHeight(2), 0);
        EXPECT_EQ(again.m_grid.GetRowData(4), static_cast<DWORD>(m_nSchulz));
        NTest::ClickButton(w, IDOK);
    });
}

TEST_F(CUserParaTest, OwnAccountAndLastUserAdministratorCannotBeDeleted)
{
    CUserPara dlg;
    // One IDOK for each of the two refusals.
    NTest::CMsgBoxAnswerer boxes({IDOK, IDOK});
    NTest::RunModal(dlg, [&](QWidget* w) {
        Choose(dlg, "ADMIN");
        NTest::ClickButton(w, D::IDC_DELETE);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, "Das eigene Benutzerkonto kann nicht gelöscht werden.");
        // Logged in as another user, ADMIN is still the only one who administers users.
        LogInAs("SCHULZ");
        // Choosing MEIER and then ADMIN makes the focus move again, so ADMIN is chosen anew under
        // the SCHULZ login.
        Choose(dlg, "MEIER");
        Choose(dlg, "ADMIN");
        NTest::ClickButton(w, D::IDC_DELETE);
        ASSERT_EQ(boxes.Count(), 2);
        EXPECT_EQ(boxes.Last().text,
                  "Das letzte Benutzerkonto mit dem Recht \"Benutzer anlegen u. ändern\" kann nicht gelöscht werden.");
        // The refused delete leaves ADMIN on row 1.
        EXPECT_EQ(RowOf(dlg, "ADMIN"), 1);
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_NE(Stored("ADMIN"), nullptr);
}

// The account logged in with is known by its record, not by its name: renamed and stored, then
// chosen again, it still cannot be deleted; nor after the name is given back. Another account
// given the login's old name is no own account.
TEST_F(CUserParaTest, OwnAccountRenamedStaysOwn)
{
    // CHEF also holds RIGHT_USR, so ADMIN is not the last such account, and any refusal here is
    // the one for the own account.
    AddUser("CHEF", "c1", {NUsr::RIGHT_INBT, NUsr::RIGHT_USR});
    LogInAs("CHEF");
    const std::vector<NUsr::CCard> before = Records();
    CUserPara dlg;
    NTest::CMsgBoxAnswerer boxes;
    NTest::RunModal(dlg, [&](QWidget* w) {
        // The first pass renames CHEF to CHEFIN. The second renames it back.
        for (const char* name : {"CHEFIN", "CHEF"})
        {
            SCOPED_TRACE(name);
            const int nBoxes = boxes.Count();
            // Picks the row under the name the account has before this pass.
            ClickRow(dlg, name == std::string("CHEF") ? "CHEFIN" : "CHEF");
            NTest::TypeInto(w, D::IDC_NAME, name);
            NTest::ClickButton(w, D::IDC_SAVE);
            // Renaming and saving the own account raises no box.
            ASSERT_EQ(boxes.Count(), nBoxes);
            ASSERT_NE(Stored(name), nullptr);
            // Choosing away and back reloads the renamed account from the file.
            ClickRow(dlg, "MEIER");
            ClickRow(dlg, name);
            // One IDOK is queued for the refusal expected next.
            boxes.Answer({IDOK});
            NTest::ClickButton(w, D::IDC_DELETE);
            ASSERT_EQ(boxes.Count(), nBoxes + 1);
            EXPECT_EQ(boxes.Last().text, "Das eigene Benutzerkonto kann nicht gelöscht werden.");
            EXPECT_GT(RowOf(dlg, name), 0) << "the row stays";
        }
        NTest::ClickButton(w, IDOK);
    });
    const std::vector<NUsr::CCard> after = Records();
    ASSERT_EQ(after.size(), before.size());
    // The ids are compared record by record. Deleted records read back with id 0, so this catches
    // any record being emptied.
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].m_nId, before[i].m_nId) << "no record emptied";
    ASSERT_NE(Stored("CHEF"), nullptr);

    // MEIER renamed to the login's name CHEF while CHEF is called otherwise: MEIER may go.
    CUserPara second;
    // No answers are set, and the count must stay 0.
    NTest::CMsgBoxAnswerer quiet;
    NTest::RunModal(second, [&](QWidget* w) {
        ClickRow(second, "CHEF");
        NTest::TypeInto(w, D::IDC_NAME, "CHEFIN");
        NTest::ClickButton(w, D::IDC_SAVE);
        ClickRow(second, "MEIER");
        NTest::TypeInto(w, D::IDC_NAME, "CHEF");
        NTest::ClickButton(w, D::IDC_SAVE);
        ClickRow(second, "CHEFIN");
        // CHEF is now MEIER's record, not the logged-in one, so the delete goes through without a
        // box.
        ClickRow(second, "CHEF");
        NTest::ClickButton(w, D::IDC_DELETE);
        EXPECT_EQ(quiet.Count(), 0);
        EXPECT_EQ(RowOf(second, "CHEF"), -1);
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_NE(Stored("CHEFIN"), nullptr);
    EXPECT_EQ(Stored("CHEF"), nullptr);
}

// What the file holds decides whether an account may go or lose right 3, not what is typed into
// the card shown: a name typed or the box of right 3 unticked must not let a user delete himself
// or leave nobody who can administer users.
struct SGuardCase
{
    const char* name;
    // Adds CHEF with RIGHT_USR, so ADMIN is not the last account with that right.
    bool chef; // CHEF, a second account with right 3, is there
    // Account logged in as, by the password table in LogInAs.
    const char* loggedIn;
    // Row chosen by its stored name.
    const char* row;
    const char* typedName; // null: the name stays
    bool untickRight3;
    int button;          // D::IDC_DELETE or D::IDC_SAVE
    const char* refusal; // null: done without a box
};

void PrintTo(const SGuardCase& c, std::ostream* os)
{
    *os << c.name;
}

class CAdminGuard : public CUserParaTest, public ::testing::WithParamInterface<SGuardCase>
{
};

TEST_P(CAdminGuard, TestsTheStoredAccount)
{
    const SGuardCase& c = GetParam();
    if (c.chef)
        AddUser("CHEF", "c1", {NUsr::RIGHT_INBT, NUsr::RIGHT_USR});
    LogInAs(c.loggedIn);
    const std::vector<NUsr::CCard> before = Records();
    CUserPara dlg;
    NTest::CMsgBoxAnswerer boxes;
    // An IDOK is queued only when a refusal box is expected.
    if (c.refusal)
        boxes.Answer({IDOK});
    NTest::RunModal(dlg, [&](QWidget* w) {
        ClickRow(dlg, c.row);
        // Checks that the card really shows the chosen account before it is edited.
        ASSERT_EQ(NTest::TextOf(w, D::IDC_NAME), c.row);
        if (c.untickRight3)
        {
            // The box must start ticked, so the click unticks it.
            ASSERT_TRUE(NTest::IsChecked(w, D::IDC_RIGHT_USR));
            NTest::ClickButton(w, D::IDC_RIGHT_USR);
        }
        if (c.typedName)
            NTest::TypeInto(w, D::IDC_NAME, c.typedName);
        NTest::ClickButton(w, c.button);
        if (c.refusal)
        {
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().text, c.refusal);
            EXPECT_EQ(boxes.Last().caption, "Benutzerverwaltung");
            // The edits stay for the user to put right.
            EXPECT_TRUE(NTest::IsEnabled(w, D::IDC_SAVE));
            // No answers the question about unsaved changes when Cancel closes the dialog.
            boxes.Answer({IDNO});
        }
        else
            EXPECT_EQ(boxes.Count(), 0);
        NTest::ClickButton(w, IDCANCEL);
    });
    const std::vector<NUsr::CCard> after = Records();
    // On a refusal, every record keeps its name and rights, compared in file order.
    if (c.refusal)
    {
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i)
        {
            EXPECT_EQ(after[i].m_strName, before[i].m_strName);
            EXPECT_EQ(after[i].m_rights, before[i].m_rights);
        }
    }
    else
    {
        // Looks under the typed name when a name was typed, else under the row's name.
        const NUsr::CCard* saved = Stored(c.typedName ? c.typedName : c.row);
        ASSERT_NE(saved, nullptr);
        // The stored right follows the box as it was left.
        EXPECT_EQ(saved->HasRight(NUsr::RIGHT_USR), !c.untickRight3);
    }
}

const char kOwn[] = "Das eigene Benutzerkonto kann nicht gelöscht werden.";
const char kLastDelete[] =
    "Das letzte Benutzerkonto mit dem Recht \"Benutzer anlegen u. ändern\" kann nicht gelöscht werden.";
const char kLastSave[] = "Nach dem Speichern hätte kein Benutzerkonto mehr das Recht \"Benutzer anlegen u. ändern\"."
                         "\n\nDas Benutzerkonto wurde nicht gespeichert.";

// The test name comes from each case's name field, which is why those names are single words
// without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, CAdminGuard,
                         ::testing::Values(SGuardCase{"OwnAccountWithItsNameRetyped", true, "CHEF", "CHEF", "CHEFIN",
                                                      false, D::IDC_DELETE, kOwn},
                                           SGuardCase{"LastAdministratorRenamedAndUnticked", false, "SCHULZ", "ADMIN",
                                                      "ALT", true, D::IDC_DELETE, kLastDelete},
                                           SGuardCase{"LastAdministratorSavedWithoutRight3", false, "ADMIN", "ADMIN",
                                                      "CHEFIN", true, D::IDC_SAVE, kLastSave},
                                           // ADMIN administers users by its name, with or without the stored right.
                                           SGuardCase{"AdminSavedWithoutRight3", false, "ADMIN", "ADMIN", nullptr, true,
                                                      D::IDC_SAVE, nullptr},
                                           SGuardCase{"SavedWhileAnotherAdministers", true, "ADMIN", "ADMIN", "CHEFIN",
                                                      true, D::IDC_SAVE, nullptr}),
                         [](const ::testing::TestParamInfo<SGuardCase>& info) { return std::string(info.param.name); });

} // namespace
