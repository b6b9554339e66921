// The maintenance commands of the running program, as a user meets them: the groups and the
// templates through the menu "&Funktionen".
#include "app/core/login.h"
#include "app/core/usrmngr.h"
#include "app/ui/mainres.h"
#include "framework/dbmanager.h"
#include "maintenance/ui/wrtn_grp_dlg.h"
#include "maintenance/ui/wrtn_grp_search_dlg.h"
#include "maintenance/ui/wrtn_tmpl_dlg.h"
#include "maintenance/ui/wrtn_tmpl_search_dlg.h"
#include "maintenance/wrtn_grp_mngr.h"
#include "maintenance/wrtn_grp_vk_mngr.h"
#include "maintenance/wrtn_tmpl_mngr.h"
#include "tests/app/core/usrfile_fixture.h"
#include "tests/app/ui/tvxapp_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace NTest;

namespace
{

class TvxAppWrtn : public CTvxAppTest
{
  protected:
    void SetUp() override
    {
        CTvxAppTest::SetUp();
        ASSERT_TRUE(Start());
        AddUser(*g_pUsrMngr, "OTTO", "Geheim-1", {NUsr::RIGHT_WRTN});
        ASSERT_TRUE(g_login.CheckLogin("OTTO", "Geheim-1"));
    }
    void Exec(const char* pszSql)
    {
        g_pDbManager->GetDatabase()->Execute(pszSql);
    }
};

// The selection window blocks inside each click until it closes. So every window's handler is
// registered before the click that opens it: selection, editor, groups dialog, and the selection
// again after saving.
TEST_F(TvxAppWrtn, TemplatesOpenTheSelectionAndTheEditorUntilTheSelectionCloses)
{
    // The group "Nord" starts with no template name. The test ends expecting "Erdgeschoss" there,
    // so saving the template fills in the group accepted in the groups dialog.
    Exec("INSERT INTO wgF_WrtnGrp (wg_Id,wg_Kn,wg_WtId,wg_WtKn,wg_StartDelay) VALUES (1,'Nord',0,'',0)");
    ASSERT_TRUE(MenuEnabled(ID_WRTN_TMPL));
    QString editor;
    bool bClosed = false;
    DriveNextModal([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Wartungsvorlage auswählen");
        DriveNextModal([&](QWidget* w2) {
            editor = w2->windowTitle();
            TypeInto(w2, CWrtnTmplDlg::IDC_NAME, "Erdgeschoss");
            DriveNextModal([](QWidget* groups) { ClickButton(groups, IDOK); });
            ClickButton(w2, CWrtnTmplDlg::IDC_INSERT);
            // After saving, the selection opens once more and lists the new template in row 1.
            // Cancelling it ends the whole run.
            DriveNextModal([&](QWidget* w3) {
                auto* pDlg = dynamic_cast<CWrtnTmplSearchDlg*>(CWnd::FromWidget(w3));
                ASSERT_NE(pDlg, nullptr);
                EXPECT_EQ(pDlg->m_grid.GetCellTextById(1, CWrtnTmplSearchDlg::COL_NAME), CString("Erdgeschoss"));
                bClosed = true;
                ClickButton(w3, IDCANCEL);
            });
            ClickButton(w2, CWrtnTmplDlg::IDC_SAVE);
        });
        ClickButton(w, CWrtnTmplSearchDlg::IDC_NEW);
    });
    Choose(ID_WRTN_TMPL);
    // The result is not asserted here. bClosed is checked below, so a timeout shows up as a failed
    // expectation rather than a stop.
    PumpUntil([&] { return bClosed; }, 10000);
    PumpFor(50);
    EXPECT_EQ(editor, "Wartungsvorlage für motorische Klappen");
    EXPECT_TRUE(bClosed);
    EXPECT_EQ(UserInfoLog().count("Wartungsvorlagen bearbeiten..."), 2);
    // The global template manager is null once the selection has closed.
    EXPECT_EQ(g_pWrtnTmplMngr, nullptr);
    CDaoRecordset rs(g_pDbManager->GetDatabase());
    rs.Open(dbOpenSnapshot, "SELECT wg_WtKn FROM wgF_WrtnGrp");
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.GetFieldValue(0).ToText(), CString("Erdgeschoss"));
}

// A group made as a user makes one: "&Neu" in the selection, the group dialog with a name and a
// damper from the output selection, stored; the selection again lists it.
TEST_F(TvxAppWrtn, GroupsOpenTheSelectionAndTheGroupDialogUntilTheSelectionCloses)
{
    // One module with one used output, "K1", gives the output selection a single damper. IDOK in
    // that dialog takes it into the group.
    Exec("INSERT INTO MelderS (MelderID,MelderSNr,MelderTyp,MelderBus,MelderOrt) VALUES "
         "(1,'0000001','Tirl',1,'Keller')");
    Exec("INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,EABenutzt,Nr,io_MgId,io_MgCode) VALUES "
         "(2,'0000001','A','K1',-1,2,0,'')");
    ASSERT_TRUE(MenuEnabled(ID_WRTN_GRP));
    QString editor;
    bool bClosed = false;
    DriveNextModal([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Wartungsgruppe auswählen");
        DriveNextModal([&](QWidget* w2) {
            editor = w2->windowTitle();
            TypeInto(w2, CWrtnGrpDlg::IDC_NAME, "Nord");
            DriveNextModal([](QWidget* outs) { ClickButton(outs, IDOK); });
            ClickButton(w2, CWrtnGrpDlg::IDC_INSERT);
            DriveNextModal([&](QWidget* w3) {
                auto* pDlg = dynamic_cast<CWrtnGrpSearchDlg*>(CWnd::FromWidget(w3));
                ASSERT_NE(pDlg, nullptr);
                EXPECT_EQ(pDlg->m_grid.GetCellTextById(1, CWrtnGrpSearchDlg::COL_NAME), CString("Nord"));
                bClosed = true;
                ClickButton(w3, IDCANCEL);
            });
            ClickButton(w2, CWrtnGrpDlg::IDC_SAVE);
        });
        ClickButton(w, CWrtnGrpSearchDlg::IDC_NEW);
    });
    // The run starts here. The chain of handlers registered above drives every dialog while Choose
    // blocks.
    Choose(ID_WRTN_GRP);
    PumpUntil([&] { return bClosed; }, 10000);
    PumpFor(50);
    EXPECT_EQ(editor, "Wartungsgruppen");
    EXPECT_TRUE(bClosed);
    EXPECT_EQ(UserInfoLog().count("Wartungsgruppen bearbeiten..."), 2);
    // The group manager and the group link manager are both null again after the selection closes.
    EXPECT_EQ(g_pWrtnGrpMngr, nullptr);
    EXPECT_EQ(g_pWrtnGrpVkMngr, nullptr);
    CDaoRecordset rs(g_pDbManager->GetDatabase());
    // Storing the group writes its name into the io_MgCode field of the chosen output "K1".
    rs.Open(dbOpenSnapshot, "SELECT io_MgCode FROM MelderEA WHERE Bez = 'K1'");
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.GetFieldValue(0).ToText(), CString("Nord"));
}

} // namespace
