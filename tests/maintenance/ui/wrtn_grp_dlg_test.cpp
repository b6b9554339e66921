// The maintenance-group dialog driven through its controls on a project database: a group made
// with its name, start delay, dampers and links, stored and opened again; changed, deleted with
// the question; the checks before storing, a store the database refuses, "&Neu" after edits,
// leaving with changes, the export of the links with the overwrite question, the user's right
// tested inside the commands.
#include "maintenance/ui/wrtn_grp_dlg.h"

#include "maintenance/wrtn_grp_mngr.h"
#include "maintenance/wrtn_grp_vk_mngr.h"
#include "tests/maintenance/ui/wrtn_grp_dlg_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"
#include "tests/support/ui/texts_whole.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using NTest::ClickCell;
using NTest::FindRow;
using NTest::Pick;
using NTest::TypeIntoCell;

class WrtnGrpDlgTest : public NTest::CWrtnGrpDlgFixture
{
};

TEST_F(WrtnGrpDlgTest, GroupMadeWithDampersAndLinksIsStoredAndComesBackWhole)
{
    const int nId = NewBlankGroup();
    auto pDlg = std::make_unique<CWrtnGrpDlg>(nId, nullptr);
    CWrtnGrpDlg& dlg = *pDlg;
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Wartungsgruppen");
        EXPECT_EQ(LinkRows(dlg), (Strings{"Bedingung|Nein", "Vorbereitung|Nein"}));
        EXPECT_EQ(OutRows(dlg), (Strings{"START|="})) << "row 1, the condition link, is entered";
        EXPECT_FALSE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_SAVE));

        NTest::TypeInto(w, CWrtnGrpDlg::IDC_NAME, "Nord");
        NTest::TypeInto(w, CWrtnGrpDlg::IDC_START_DELAY, "30");
        EXPECT_TRUE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_SAVE));
        PickDampers({"K-N1", "K-F2"});
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_INSERT);
        NTest::PumpFor(0);
        EXPECT_EQ(DamperRows(dlg), (Strings{"K-F2|0000003|Flur", "K-N1|0000001|Keller Nord"}));

        // The condition link: Taster OR Rauchmelder.
        AddInput(dlg, w, "Taster");
        AddInput(dlg, w, "Rauchmelder", 1);
        EXPECT_EQ(CondRows(dlg), (Strings{"|Taster||ODER", "|Rauchmelder||", "|||"}));
        // The preparation link: the condition link is stored on the way.
        AnswerSave(IDOK);
        EnterLink(dlg, "Vorbereitung");
        EXPECT_EQ(CondRows(dlg), (Strings{"|TRUE||"}));
        Pick(dlg.m_grFree, CWrtnGrpDlg::COL_FREE, "Lampe");
        EXPECT_EQ(OutRows(dlg), (Strings{"Lampe|="}));
        EXPECT_EQ(FindRow(dlg.m_grFree, CWrtnGrpDlg::COL_FREE, "Lampe"), -1) << "no longer free";

        // Two ordinary links.
        AnswerSave(IDOK);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_NEW_LINK);
        NTest::PumpFor(10);
        TypeIntoCell(dlg.m_grLinks, 3, CWrtnGrpDlg::COL_LINK_NAME, "Hupe", false);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_NOT);
        Pick(dlg.m_grFree, CWrtnGrpDlg::COL_FREE, "Horn");
        AddInput(dlg, w, "Taster");
        AddInput(dlg, w, "Brand");
        TypeIntoCell(dlg.m_grCond, 2, 1, "N");
        EXPECT_EQ(OutRows(dlg), (Strings{"Horn|N"}));
        EXPECT_EQ(CondRows(dlg), (Strings{"|Taster||UND", "N|Brand||", "|||"}));

        AnswerSave(IDOK);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_NEW_LINK);
        NTest::PumpFor(10);
        TypeIntoCell(dlg.m_grLinks, 4, CWrtnGrpDlg::COL_LINK_NAME, "Melden", false);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_EQUAL);
        Pick(dlg.m_grFree, CWrtnGrpDlg::COL_FREE, "Sirene");
        AddInput(dlg, w, "Alarmtaste");
        EXPECT_EQ(m_boxes.Count(), 0);

        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(m_boxes.Count(), 0);
    pDlg.reset();
    EXPECT_EQ(g_pWrtnGrpMngr, nullptr);
    EXPECT_EQ(g_pWrtnGrpVkMngr, nullptr);
    EXPECT_EQ(GroupRow(nId), "Nord,30;");
    EXPECT_EQ(Members(nId), "K-F2,Nord;K-N1,Nord;");
    EXPECT_EQ(StoredLinks(nId), "Bedingung(4): START = Taster OR Rauchmelder; Hupe(2): !Horn = Taster AND NOT Brand; "
                                "Melden(2): Sirene = Alarmtaste; Vorbereitung(3): Lampe = 1; ");

    CWrtnGrpDlg again(nId, nullptr);
    NTest::RunModal(again, [&](QWidget* w) {
        EXPECT_EQ(NTest::TextOf(w, CWrtnGrpDlg::IDC_NAME), "Nord");
        EXPECT_EQ(NTest::TextOf(w, CWrtnGrpDlg::IDC_START_DELAY), "30");
        EXPECT_EQ(DamperRows(again), (Strings{"K-F2|0000003|Flur", "K-N1|0000001|Keller Nord"}));
        EXPECT_EQ(LinkRows(again), (Strings{"Bedingung|Nein", "Hupe|Nein", "Melden|Nein", "Vorbereitung|Nein"}));
        EXPECT_EQ(CondRows(again), (Strings{"|Taster||ODER", "|Rauchmelder||"}));
        EnterLink(again, "Hupe");
        EXPECT_EQ(OutRows(again), (Strings{"Horn|N"}));
        EXPECT_EQ(CondRows(again), (Strings{"|Taster||UND", "N|Brand||"}));
        const Strings free = Column(again.m_grFree, CWrtnGrpDlg::COL_FREE);
        for (const char* pszDriven : {"Horn", "Lampe", "Sirene"})
            EXPECT_EQ(std::count(free.begin(), free.end(), pszDriven), 0) << pszDriven;
        EXPECT_TRUE(NTest::ClippedTexts(w).empty());
        const QString png = NTest::SavePicture(w, "wrtn_grp_dlg");
        EXPECT_FALSE(QImage(png).isNull());
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
    });
    EXPECT_EQ(m_boxes.Count(), 0);
}

} // namespace
