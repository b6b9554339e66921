// The project information dialog: the three texts load, change and are stored by a user with
// the commissioning right; others, Cancel, a too long text and a failed write store nothing.
#include "tests/project/ui/prop_ui_fixture.h"

#include "project/ui/project_info.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/ui_input.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

#include <string>

namespace
{

using NTest::TextOf;
using NTest::TypeInto;

class ProjectInfoDlg : public NTest::CPropUiFixture
{
  protected:
    void SetUp() override
    {
        NTest::CPropUiFixture::SetUp();
        Store([](CPropCard& c) {
            c.m_strProjName = "Klinikum Süd";
            c.m_strProjLocation = "Gebäude C, Lüftungszentrale";
            c.m_strProjContact = "Hr. Jäger";
        });
    }
};

TEST_F(ProjectInfoDlg, ShowsTheTextsAndStoresTheChange)
{
    ProjectInfo dlg;
    // The lambda drives the open dialog, and its final button press ends it, so the returned
    // result must equal the button it pressed.
    const long long result = NTest::RunModal(dlg, [](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Projektinformationen");
        EXPECT_EQ(TextOf(w, 1247), "Klinikum Süd");
        EXPECT_EQ(TextOf(w, 1248), "Gebäude C, Lüftungszentrale");
        EXPECT_EQ(TextOf(w, 1249), "Hr. Jäger");
        NTest::SavePicture(w, "project_info");
        TypeInto(w, 1247, "Klinikum Süd, Bauteil 2");
        TypeInto(w, 1249, "Fr. Öztürk");
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // Stored reads the row through a fresh manager, so this checks the database and not the
    // dialog's own copy; the location that was not typed over must come back unchanged.
    const CPropCard c = Stored();
    EXPECT_EQ(c.m_strProjName, "Klinikum Süd, Bauteil 2");
    EXPECT_EQ(c.m_strProjLocation, "Gebäude C, Lüftungszentrale");
    EXPECT_EQ(c.m_strProjContact, "Fr. Öztürk");
    // After a successful OK the live record carries the new text as well as the row.
    EXPECT_EQ(m_live.m_strProjName, "Klinikum Süd, Bauteil 2");
}

// Each text is a field of one line: Ctrl+V of the lines a spreadsheet put on the clipboard
// takes the first, and that is stored.
TEST_F(ProjectInfoDlg, APasteOfLinesStoresTheFirst)
{
    ProjectInfo dlg;
    NTest::RunModal(dlg, [](QWidget* w) {
        auto* edit = NTest::ControlAs<QLineEdit>(w, 1248);
        NTest::Click(edit, edit->rect().center());
        NTest::PressKey(edit, Qt::Key_A, Qt::ControlModifier);
        // The clipboard holds two CRLF-terminated lines, and Ctrl+A selected the old text first,
        // so the paste replaces it and only the first line may reach the single-line field.
        QGuiApplication::clipboard()->setText("Gebäude D, Technikzentrale\r\nGebäude E\r\n");
        NTest::PressKey(edit, Qt::Key_V, Qt::ControlModifier);
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(Stored().m_strProjLocation, "Gebäude D, Technikzentrale");
}

TEST_F(ProjectInfoDlg, CancelAndUsersWithoutTheRightStoreNothing)
{
    // Row joins every column as text, so any column changed by either pass shows up in the
    // comparison below.
    const std::string before = Row();
    for (const bool bRight : {true, false})
    {
        SCOPED_TRACE(bRight ? "Cancel" : "without right 2");
        // The fake hooks grant a right only for this exact number: 2 allows editing, so that pass
        // ends with Cancel; 1 makes the fields read-only, so even OK must store nothing.
        m_hooks.m_nRight = bRight ? 2 : 1;
        ProjectInfo dlg;
        const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
            EXPECT_EQ(NTest::ControlAs<QLineEdit>(w, 1247)->isReadOnly(), !bRight);
            TypeInto(w, 1247, "Anderes Projekt");
            NTest::ClickButton(w, bRight ? IDCANCEL : IDOK);
        });
        EXPECT_EQ(result, bRight ? IDCANCEL : IDOK);
        EXPECT_EQ(Row(), before);
        EXPECT_EQ(m_live.m_strProjName, "Klinikum Süd");
    }
}

TEST_F(ProjectInfoDlg, TooLongTextIsShownWholeAndRefusedWithNothingStored)
{
    // Seventy characters, more than the 60 the refusal names, are stored directly, so the dialog
    // must load and show a text it would refuse on OK.
    const std::string strLong(70, 'x');
    Store([&](CPropCard& c) { c.m_strProjName = strLong.c_str(); });
    const std::string before = Row();
    ProjectInfo dlg;
    // The answerer closes each message box with the listed answer and records it, so the refusal
    // can be checked while the dialog is still open.
    NTest::CMsgBoxAnswerer boxes({IDOK});
    const long long result = NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(TextOf(w, 1247).toStdString(), strLong);
        TypeInto(w, 1249, "Fr. Öztürk");
        NTest::ClickButton(w, IDOK);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, "Geben Sie nicht mehr als 60 Zeichen ein.");
        EXPECT_TRUE(w->isVisible());
        // Shortened, it is taken.
        TypeInto(w, 1247, "Klinikum Nord");
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // Both edits arrive in the one write after the shortened name passes, so the contact typed
    // before the refusal is not lost.
    EXPECT_EQ(Stored().m_strProjName, "Klinikum Nord");
    EXPECT_EQ(Stored().m_strProjContact, "Fr. Öztürk");
}

TEST_F(ProjectInfoDlg, FailedWriteKeepsTheDialogAndTheLiveTexts)
{
    ProjectInfo dlg;
    NTest::CMsgBoxAnswerer boxes({IDOK});
    NTest::RunModal(dlg, [&](QWidget* w) {
        TypeInto(w, 1247, "Neu");
        // Dropping the table while the dialog is open makes its write on OK fail.
        Exec("DROP TABLE Prop");
        NTest::ClickButton(w, IDOK);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, "Die Projektinformationen konnten nicht gespeichert werden.");
        EXPECT_TRUE(w->isVisible());
        NTest::PressEscape(w);
    });
    // Escape after the failed write leaves the live record as it was loaded.
    EXPECT_EQ(m_live.m_strProjName, "Klinikum Süd");
}

TEST_F(ProjectInfoDlg, WithoutAProjectNothingIsShownOrStored)
{
    // With no settings manager the three fields start empty and disabled, and OK still returns
    // IDOK without touching the live record.
    delete g_pPropMngr;
    g_pPropMngr = nullptr;
    ProjectInfo dlg;
    const long long result = NTest::RunModal(dlg, [](QWidget* w) {
        for (int nID : {1247, 1248, 1249})
        {
            EXPECT_EQ(TextOf(w, nID), "");
            EXPECT_FALSE(NTest::IsEnabled(w, nID));
        }
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_live.m_strProjName, "Klinikum Süd");
}

} // namespace
