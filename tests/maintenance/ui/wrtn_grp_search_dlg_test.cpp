// The group selection driven through its controls: the groups by name, the filter, choosing by
// button, Enter and double click, "&Neu" (a blank group, reused), "&Löschen" after its question,
// and the mode that lists only the groups of no template.
#include "maintenance/ui/wrtn_grp_search_dlg.h"

#include "editors/ask_flags.h"
#include "editors/ui/confirm_boxes.h"
#include "maintenance/wrtn_grp_mngr.h"
#include "tests/maintenance/maint_db.h"
#include "tests/support/event_loop.h"
#include "tests/support/ui/ctlg_grid.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"
#include "tests/support/ui/ui_input.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Each test starts from the maintenance database with one module, one input on it and three
// groups. Nord and Nebengebäude belong to no template; Süd belongs to template 3. The ids come
// from m_nLastId, so in SetUp order they are Nord 1, Süd 2 and Nebengebäude 3.
class WrtnGrpSearchDlgTest : public NTest::CMaintDb
{
  protected:
    void SetUp() override
    {
        NTest::CMaintDb::SetUp();
        AddModule("0000001", 1, "Tirl", "Keller");
        AddIo("K1", "A", 2, "0000001");
        // The order of these three calls fixes the ids that the expected rows below are built
        // from.
        m_nNord = Group("Nord", 0);
        // Süd is the only group with a template, so the free-only mode must leave it out.
        m_nSued = Group("Süd", 3);
        m_nNeben = Group("Nebengebäude", 0);
    }

    // A group row of a template (0: none); its id.
    int Group(const char* pszName, int nTmplId)
    {
        // The id is set here rather than left to the database, so each test knows it. The
        // pre-increment makes the first group 1, and a Group call inside a test continues at 4.
        const int nId = ++m_nLastId;
        // Only the name and the template id vary; the template name stays empty and the start
        // delay stays 0.
        Exec("INSERT INTO wgF_WrtnGrp (wg_Id,wg_Kn,wg_WtId,wg_WtKn,wg_StartDelay) VALUES (?,?,?,'',0)",
             {COleVariant(static_cast<LONG>(nId)), CString(pszName), COleVariant(static_cast<LONG>(nTmplId))});
        return nId;
    }

    // The grid's rows as "id|name".
    static std::vector<std::string> GridRows(const CGrid& grid)
    {
        std::vector<std::string> rows;
        // Row 0 is the heading, so reading starts at row 1. Each row reads as rowdata and name,
        // for example "3|Nebengebäude".
        for (int r = 1; r < grid.GetRowCount(); ++r)
            rows.push_back(std::to_string(grid.GetRowData(r)) + "|" +
                           grid.GetCellTextById(r, CWrtnGrpSearchDlg::COL_NAME).Str());
        return rows;
    }

    // One character per button, in the order "&Auswählen", "&Neu", "&Löschen": "1" means enabled.
    // For example, "010" means only "&Neu" can be clicked.
    static std::string Buttons(QWidget* w)
    {
        std::string out;
        for (int nId : {IDOK, int(CWrtnGrpSearchDlg::IDC_NEW), int(CWrtnGrpSearchDlg::IDC_DELETE)})
            out += NTest::IsEnabled(w, nId) ? "1" : "0";
        return out;
    }

    // This counter is shared by SetUp and by every extra Group call in a test.
    int m_nLastId = 0;
    int m_nNord = 0, m_nSued = 0, m_nNeben = 0;
};

// The filter "x" matches nothing. In "n*d" the star spans any run of letters, case is ignored and
// the match need not cover the whole name, so Nebengebäude (N…d…) and Nord stay and Süd, with no
// n, goes.
TEST_F(WrtnGrpSearchDlgTest, FilterNarrowsTheListAndTheChoiceEndsWithItsId)
{
    CWrtnGrpSearchDlg dlg(nullptr, WGSF_NEW | WGSF_DELETE);
    // Constructing the dialog sets up the group manager before the dialog is shown.
    EXPECT_NE(g_pWrtnGrpMngr, nullptr);
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Wartungsgruppe auswählen");
        EXPECT_EQ(GridRows(dlg.m_grid),
                  (std::vector<std::string>{std::to_string(m_nNeben) + "|Nebengebäude",
                                            std::to_string(m_nNord) + "|Nord", std::to_string(m_nSued) + "|Süd"}));
        // With rows listed, all three buttons are enabled and "&Auswählen" is the default.
        EXPECT_EQ(Buttons(w), "111");
        EXPECT_EQ(LOWORD(dlg.GetDefID()), IDOK);
        const QString png = NTest::SavePicture(w, "wrtn_grp_search");
        EXPECT_FALSE(QImage(png).isNull());

        NTest::TypeInto(w, CWrtnGrpSearchDlg::IDC_FILTER, "x");
        EXPECT_TRUE(GridRows(dlg.m_grid).empty());
        EXPECT_EQ(Buttons(w), "010") << "nothing to choose or delete";
        // With the list empty, Enter falls to "&Neu", because nothing can be chosen.
        EXPECT_EQ(LOWORD(dlg.GetDefID()), CWrtnGrpSearchDlg::IDC_NEW);

        NTest::TypeInto(w, CWrtnGrpSearchDlg::IDC_FILTER, "n*d");
        EXPECT_EQ(GridRows(dlg.m_grid), (std::vector<std::string>{std::to_string(m_nNeben) + "|Nebengebäude",
                                                                  std::to_string(m_nNord) + "|Nord"}));
        // After "n*d", row 2 is Nord. PumpFor(0) lets the click's selection settle before Enter
        // reads it.
        NTest::Click(dlg.m_grid.GetWidget(), NTest::CellCenter(dlg.m_grid, 2, 1));
        NTest::PumpFor(0);
        NTest::PressEnter(w);
    });
    EXPECT_EQ(nResult, IDOK);
    // The choice is reported twice: as m_nGrpId and as the single id and name pair in m_selected.
    EXPECT_EQ(dlg.m_nGrpId, m_nNord);
    ASSERT_EQ(dlg.m_selected.size(), 1u);
    EXPECT_EQ(dlg.m_selected[0].first, m_nNord);
    EXPECT_EQ(dlg.m_selected[0].second, CString("Nord"));
}

// Names sort as the program compares them: umlauts with their letters, in the list and after a
// click on the heading.
TEST_F(WrtnGrpSearchDlgTest, NamesSortWithTheirLetters)
{
    // These names test the order. Ä counts as A, so "Ärztehaus" comes before "aufzug" (r before
    // u). Case is ignored, so the lowercase "aufzug" still comes before Nebengebäude.
    Group("Treppenhaus", 0);
    Group("Ärztehaus", 0);
    Group("aufzug", 0);
    CWrtnGrpSearchDlg dlg(nullptr, WGSF_NEW | WGSF_DELETE);
    NTest::RunModal(dlg, [&](QWidget* w) {
        auto names = [&] {
            std::vector<std::string> out;
            for (int r = 1; r < dlg.m_grid.GetRowCount(); ++r)
                out.push_back(dlg.m_grid.GetCellTextById(r, CWrtnGrpSearchDlg::COL_NAME).Str());
            return out;
        };
        const std::vector<std::string> sorted{"Ärztehaus", "aufzug", "Nebengebäude", "Nord", "Süd", "Treppenhaus"};
        EXPECT_EQ(names(), sorted);
        // The list already opens sorted by name, so the first click on the name heading leaves the
        // order as it is. The second click reverses it.
        NTest::ClickCell(dlg.m_grid, 0, 1);
        EXPECT_EQ(names(), sorted);
        NTest::ClickCell(dlg.m_grid, 0, 1);
        EXPECT_EQ(names(), std::vector<std::string>(sorted.rbegin(), sorted.rend()));
        NTest::ClickButton(w, IDCANCEL);
    });
}

// A double click on row 3, which is Süd in name order, ends the dialog with IDOK without any
// button. The inner block destroys the dialog before the manager pointer is checked.
TEST_F(WrtnGrpSearchDlgTest, DoubleClickChoosesAndCloseChoosesNothing)
{
    {
        CWrtnGrpSearchDlg dlg(nullptr, 3);
        EXPECT_EQ(NTest::RunModal(dlg,
                                  [&](QWidget*) {
                                      NTest::DoubleClick(dlg.m_grid.GetWidget(), NTest::CellCenter(dlg.m_grid, 3, 1));
                                      NTest::PumpFor(0);
                                  }),
                  IDOK);
        EXPECT_EQ(dlg.m_nGrpId, m_nSued);
    }
    EXPECT_EQ(g_pWrtnGrpMngr, nullptr) << "the dialog deletes the manager";
    CWrtnGrpSearchDlg dlg(nullptr, 3);
    // Cancel returns IDCANCEL.
    EXPECT_EQ(NTest::RunModal(dlg, [&](QWidget* w) { NTest::ClickButton(w, IDCANCEL); }), IDCANCEL);
}

// Two dialogs in a row each click "&Neu". The first creates a group with an empty name; the second
// gets that same id back instead of a new row.
TEST_F(WrtnGrpSearchDlgTest, NewMakesOneBlankGroupAndReusesIt)
{
    int nFirst = 0;
    for (int i = 0; i < 2; ++i)
    {
        CWrtnGrpSearchDlg dlg(nullptr, 3);
        EXPECT_EQ(NTest::RunModal(dlg, [&](QWidget* w) { NTest::ClickButton(w, CWrtnGrpSearchDlg::IDC_NEW); }), IDOK);
        EXPECT_GT(dlg.m_nGrpId, 0);
        if (i == 0)
            nFirst = dlg.m_nGrpId;
        EXPECT_EQ(dlg.m_nGrpId, nFirst) << "the blank group of the first \"&Neu\"";
    }
    // Rows ends every row with ";", so exactly one group with an empty name exists.
    EXPECT_EQ(Rows("SELECT wg_Id FROM wgF_WrtnGrp WHERE wg_Kn = ''"), std::to_string(nFirst) + ";");
    // The blank group comes with one stored link named "Bedingung".
    EXPECT_EQ(Rows("SELECT wgv_Kn FROM wgvF_Vrkn WHERE wgv_MdId = ?", {COleVariant(static_cast<LONG>(nFirst))}),
              "Bedingung;");
}

TEST_F(WrtnGrpSearchDlgTest, DeleteAsksThenRemovesTheGroupWithItsLinks)
{
    // Every input points at Nord, so deleting Nord must reset the input's group id to 0 and clear
    // its group code.
    Exec("UPDATE MelderEA SET io_MgId = ?, io_MgCode = 'Nord'", {COleVariant(static_cast<LONG>(m_nNord))});
    for (int nGroup : {m_nNord, m_nSued})
    {
        // Each group gets link 100 + its id with one "START" output. This lets the final queries
        // tell whose links survived.
        Exec("INSERT INTO wgvF_Vrkn (wgv_Id,wgv_Kn,wgv_Disabled,wgv_Order,wgv_Delay,wgv_MdType,wgv_MdId) VALUES "
             "(?,'Bedingung',0,0,0,4,?)",
             {COleVariant(static_cast<LONG>(100 + nGroup)), COleVariant(static_cast<LONG>(nGroup))});
        Exec("INSERT INTO wgvoF_VrknAusg (wgvo_VkId,wgvo_OutKn,wgvo_Not) VALUES (?,'START',0)",
             {COleVariant(static_cast<LONG>(100 + nGroup))});
    }
    // Silencing the templates' and runs' question leaves this one.
    NAsk::AskFlag(NAsk::eDeleteWrtn) = FALSE;
    CWrtnGrpSearchDlg dlg(nullptr, 3);
    int nAsked = 0;
    NTest::RunModal(dlg, [&](QWidget* w) {
        // Row 2 in name order is Nord.
        NTest::Click(dlg.m_grid.GetWidget(), NTest::CellCenter(dlg.m_grid, 2, 1));
        NTest::PumpFor(0);
        // "&Nein" with the check box ticked keeps the group and the question.
        NTest::DriveNextModal([&](QWidget* box) {
            ++nAsked;
            EXPECT_EQ(box->windowTitle(), "Eintrag löschen");
            EXPECT_EQ(NTest::TextOf(box, CDeleteBox::IDC_TEXT), "Möchten Sie die Wartungsgruppe wirklich löschen ?");
            NTest::ClickButton(box, CDeleteBox::IDC_DONT_ASK);
            NTest::ClickButton(box, IDCANCEL);
        });
        NTest::ClickButton(w, CWrtnGrpSearchDlg::IDC_DELETE);
        // The group is still listed and stored.
        EXPECT_EQ(GridRows(dlg.m_grid).size(), 3u) << "\"&Nein\" keeps it";
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM wgF_WrtnGrp"), "3;");

        // The second question still comes, because the tick given with "&Nein" was not kept.
        // nAsked reaches 2.
        NTest::DriveNextModal([&](QWidget* box) {
            ++nAsked;
            NTest::ClickButton(box, IDOK);
        });
        NTest::ClickButton(w, CWrtnGrpSearchDlg::IDC_DELETE);
        EXPECT_EQ(GridRows(dlg.m_grid), (std::vector<std::string>{std::to_string(m_nNeben) + "|Nebengebäude",
                                                                  std::to_string(m_nSued) + "|Süd"}));
        NTest::ClickButton(w, IDCANCEL);
    });
    // The flag is reset here so the tests that follow are asked again.
    NAsk::AskFlag(NAsk::eDeleteWrtn) = TRUE;
    EXPECT_EQ(nAsked, 2);
    // Süd (id 2) and Nebengebäude (id 3) are left.
    EXPECT_EQ(Rows("SELECT wg_Kn FROM wgF_WrtnGrp ORDER BY wg_Id"), "Süd;Nebengebäude;");
    // "0,;" means group id 0 and an empty group code.
    EXPECT_EQ(Rows("SELECT io_MgId,io_MgCode FROM MelderEA"), "0,;");
    EXPECT_EQ(Rows("SELECT wgv_MdId FROM wgvF_Vrkn"), std::to_string(m_nSued) + ";") << "Nord's links went with it";
    EXPECT_EQ(Rows("SELECT wgvo_VkId FROM wgvoF_VrknAusg"), std::to_string(100 + m_nSued) + ";");
}

// "&Ja" with the box ticked deletes the group and stops the question. The second delete then runs
// at once, with no box driven. Two deletes leave only Süd.
TEST_F(WrtnGrpSearchDlgTest, DeleteTickedNotToAskDeletesTheNextGroupAtOnce)
{
    CWrtnGrpSearchDlg dlg(nullptr, 3);
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::DriveNextModal([](QWidget* box) {
            NTest::ClickButton(box, CDeleteBox::IDC_DONT_ASK);
            NTest::ClickButton(box, IDOK);
        });
        NTest::ClickButton(w, CWrtnGrpSearchDlg::IDC_DELETE);
        EXPECT_EQ(GridRows(dlg.m_grid).size(), 2u);
        // The question is off for groups and links until the program restarts.
        NTest::Click(dlg.m_grid.GetWidget(), NTest::CellCenter(dlg.m_grid, 1, 1));
        NTest::PumpFor(0);
        NTest::ClickButton(w, CWrtnGrpSearchDlg::IDC_DELETE);
        EXPECT_EQ(GridRows(dlg.m_grid).size(), 1u);
        NTest::ClickButton(w, IDCANCEL);
    });
    // The tick switched off the links' question too. It is switched back on because the flag lasts
    // beyond this test.
    EXPECT_FALSE(NAsk::AskFlag(NAsk::eDeleteVrkn));
    NAsk::AskFlag(NAsk::eDeleteVrkn) = TRUE;
    EXPECT_EQ(Rows("SELECT wg_Kn FROM wgF_WrtnGrp"), "Süd;");
}

// Süd, which has a template, is not listed. "&Neu" and "&Löschen" stay disabled whether or not the
// filter matches, and "&Auswählen" is enabled while a row is shown.
TEST_F(WrtnGrpSearchDlgTest, FreeOnlyModeListsGroupsOfNoTemplateWithoutNewOrDelete)
{
    CWrtnGrpSearchDlg dlg(nullptr, WGSF_FREEONLY);
    NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(GridRows(dlg.m_grid), (std::vector<std::string>{std::to_string(m_nNeben) + "|Nebengebäude",
                                                                  std::to_string(m_nNord) + "|Nord"}));
        EXPECT_EQ(Buttons(w), "100");
        NTest::TypeInto(w, CWrtnGrpSearchDlg::IDC_FILTER, "No");
        EXPECT_EQ(GridRows(dlg.m_grid), (std::vector<std::string>{std::to_string(m_nNord) + "|Nord"}));
        EXPECT_EQ(Buttons(w), "100");
        // Clicking the disabled "&Neu" creates no group, as the final count shows.
        NTest::ClickButton(w, CWrtnGrpSearchDlg::IDC_NEW);
        NTest::ClickButton(w, IDCANCEL);
    });
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM wgF_WrtnGrp"), "3;") << "no new group";
}

} // namespace
