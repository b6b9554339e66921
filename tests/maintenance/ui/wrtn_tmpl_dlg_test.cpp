// The template editor and the template selection driven through their controls: a template
// made from groups picked in the group selection, its dampers, storing with its checks and a
// store the database refuses, removing groups, deleting with the question, leaving with changes,
// and the selection with its filter, its modes and its delete.
#include "editors/ask_flags.h"
#include "maintenance/ui/wrtn_tmpl_dlg.h"
#include "maintenance/ui/wrtn_tmpl_search_dlg.h"

#include "editors/ui/confirm_boxes.h"
#include "maintenance/ui/wrtn_grp_search_dlg.h"
#include "maintenance/wrtn_grp_mngr.h"
#include "maintenance/wrtn_tmpl_mngr.h"
#include "tests/maintenance/maint_db.h"
#include "tests/maintenance/ui/grid_rows.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/ctlg_grid.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/texts_whole.h"
#include "tests/support/ui/ui_input.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using NTest::GridRows;

// Nord and Süd belong to no template and can be picked. Ost belongs to template 77 "Andere", so it
// is never offered and must stay assigned through every store. K-N1 is in Nord, and K-S1 and K-S2
// are in Süd.
class WrtnTmplDlgTest : public NTest::CMaintDb
{
  protected:
    void SetUp() override
    {
        NTest::CMaintDb::SetUp();
        m_nNord = AddGroup("Nord");
        m_nSued = AddGroup("Süd");
        m_nOst = AddGroup("Ost", 77, "Andere");
        AddModule("0000001", 1, "Tirl", "Keller Nord");
        AddModule("0000003", 3, "Tirlo", "Flur Süd");
        AddIo("K-N1", "A", 2, "0000001", true, m_nNord, "Nord");
        AddIo("K-S1", "A", 1, "0000003", true, m_nSued, "Süd");
        AddIo("K-S2", "A", 2, "0000003", true, m_nSued, "Süd");
    }

    // A template of these groups stored as the editor would; its id.
    int StoreTemplate(const char* pszName, std::initializer_list<std::pair<int, const char*>> groups)
    {
        // The manager is built around the card and stores it through OnMakeCard(nullptr, …). The
        // groups go in with only their id and name.
        CWrtnTmplCard card;
        CWrtnTmplMngr mngr(&card);
        card.m_strName = pszName;
        for (const auto& [nId, pszGroup] : groups)
        {
            CWrtnGrpCard g;
            g.m_nId = nId;
            g.m_strName = pszGroup;
            card.m_groups.push_back(g);
        }
        int nId = 0;
        EXPECT_TRUE(mngr.OnMakeCard(nullptr, &nId));
        return nId;
    }

    // Every group with its template: "name:template/template name ".
    std::string Assignment()
    {
        // One row per group in id order, columns joined by "," and rows ended by ";". For example,
        // "Ost,77,Andere;" is a group with its template id and name, and "Nord,0,;" is a free
        // group.
        return Rows("SELECT wg_Kn,wg_WtId,wg_WtKn FROM wgF_WrtnGrp ORDER BY wg_Id");
    }

    // In the group selection that "&Einfügen" opens: picks the rows (by their names) and chooses.
    static void PickGroups(std::vector<std::string> names)
    {
        // This registers the handling of the next modal dialog, so it must come before the click
        // that opens the group selection. The names are copied because the lambda runs after
        // PickGroups returns.
        NTest::DriveNextModal([names](QWidget* w) {
            auto* pDlg = dynamic_cast<CWrtnGrpSearchDlg*>(CWnd::FromWidget(w));
            ASSERT_NE(pDlg, nullptr);
            bool bFirst = true;
            for (const std::string& name : names)
                for (int r = 1; r < pDlg->m_grid.GetRowCount(); ++r)
                    if (pDlg->m_grid.GetCellTextById(r, CWrtnGrpSearchDlg::COL_NAME).Str() == name)
                    {
                        // The first match is a plain click and later matches add with Ctrl, so
                        // several groups are chosen at once. A name that is not listed is silently
                        // skipped.
                        NTest::Click(pDlg->m_grid.GetWidget(), NTest::CellCenter(pDlg->m_grid, r, 1), Qt::LeftButton,
                                     bFirst ? Qt::NoModifier : Qt::ControlModifier);
                        bFirst = false;
                    }
            NTest::PumpFor(0);
            NTest::ClickButton(w, IDOK);
        });
    }

    // Selects a row of the template's group grid and lets the click settle before a button reads
    // the selection.
    static void SelectGroupRow(CWrtnTmplDlg& dlg, int nRow)
    {
        NTest::Click(dlg.m_grpGrid.GetWidget(), NTest::CellCenter(dlg.m_grpGrid, nRow, 1));
        NTest::PumpFor(0);
    }

    int m_nNord = 0, m_nSued = 0, m_nOst = 0;
};

// Template id 0 opens an empty template. "&Speichern" is enabled only after an edit.
TEST_F(WrtnTmplDlgTest, NewTemplateFromPickedGroupsShowsTheirDampersAndIsStored)
{
    NTest::CMsgBoxAnswerer boxes;
    auto pDlg = std::make_unique<CWrtnTmplDlg>(0, nullptr);
    CWrtnTmplDlg& dlg = *pDlg;
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Wartungsvorlage für motorische Klappen");
        EXPECT_FALSE(NTest::IsEnabled(w, CWrtnTmplDlg::IDC_SAVE)) << "nothing changed yet";
        NTest::TypeInto(w, CWrtnTmplDlg::IDC_NAME, "Keller und Flur");
        NTest::TypeInto(w, CWrtnTmplDlg::IDC_DESCR, "Alle Klappen im Untergeschoss");
        EXPECT_TRUE(NTest::IsEnabled(w, CWrtnTmplDlg::IDC_SAVE));

        PickGroups({"Nord", "Süd"});
        NTest::ClickButton(w, CWrtnTmplDlg::IDC_INSERT);
        EXPECT_EQ(GridRows(dlg.m_grpGrid, {CWrtnTmplDlg::COL_GROUP}), (std::vector<std::string>{"Nord", "Süd"}));
        // Every damper of the inserted groups is listed with its 3-digit bus address, type,
        // channel, place and group.
        EXPECT_EQ(GridRows(dlg.m_mldrGrid, {CWrtnTmplDlg::COL_OBJ, CWrtnTmplDlg::COL_BUS, CWrtnTmplDlg::COL_TYPE,
                                            CWrtnTmplDlg::COL_NR, CWrtnTmplDlg::COL_ORT, CWrtnTmplDlg::COL_GRP}),
                  (std::vector<std::string>{"K-N1|001|Tirl|2|Keller Nord|Nord", "K-S1|003|Tirlo|1|Flur Süd|Süd",
                                            "K-S2|003|Tirlo|2|Flur Süd|Süd"}));
        // "&Neu" is disabled in the editor of a template that is not yet stored.
        EXPECT_FALSE(NTest::IsEnabled(w, CWrtnTmplDlg::IDC_NEW));
        EXPECT_TRUE(NTest::ClippedTexts(w).empty());
        const QString png = NTest::SavePicture(w, "wrtn_tmpl_dlg");
        EXPECT_FALSE(QImage(png).isNull());
        NTest::ClickButton(w, CWrtnTmplDlg::IDC_SAVE);
    });
    EXPECT_EQ(nResult, IDOK);
    pDlg.reset();
    // No message box came, and storing assigned both groups to the new template by id and name,
    // while Ost kept its own.
    EXPECT_EQ(g_pWrtnTmplMngr, nullptr) << "the dialog deleted the manager";
    EXPECT_EQ(boxes.Count(), 0);
    const std::string id = Rows("SELECT wt_Id FROM wtF_WrtnTmpl WHERE wt_Kn = 'Keller und Flur'");
    ASSERT_FALSE(id.empty());
    // The trailing ";" of Rows is cut off to leave the bare id.
    const std::string t = id.substr(0, id.size() - 1);
    EXPECT_EQ(Rows("SELECT wt_Descriptor FROM wtF_WrtnTmpl"), "Alle Klappen im Untergeschoss;");
    EXPECT_EQ(Assignment(), "Nord," + t + ",Keller und Flur;Süd," + t + ",Keller und Flur;Ost,77,Andere;");
}

// Nord is already in the template's list, so inserting it again only brings up the message. The
// list, m_bChanged and the disabled "&Speichern" stay as they were, and leaving asks nothing.
TEST_F(WrtnTmplDlgTest, GroupAlreadyInTheListIsReportedAndChangesNothing)
{
    const int nId = StoreTemplate("T", {{m_nNord, "Nord"}});
    NTest::CMsgBoxAnswerer boxes({IDOK});
    CWrtnTmplDlg dlg(nId, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        // The group is freed behind the editor's back, so the selection offers it again.
        Exec("UPDATE wgF_WrtnGrp SET wg_WtId = 0, wg_WtKn = '' WHERE wg_Id = ?",
             {COleVariant(static_cast<LONG>(m_nNord))});
        PickGroups({"Nord"});
        NTest::ClickButton(w, CWrtnTmplDlg::IDC_INSERT);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_STREQ(boxes.Last().text.GetString(), "Wartungsgruppe 'Nord' bereits vorhanden.");
        EXPECT_STREQ(boxes.Last().caption.GetString(), "Meldung");
        EXPECT_EQ(GridRows(dlg.m_grpGrid, {1}), (std::vector<std::string>{"Nord"}));
        EXPECT_FALSE(dlg.m_bChanged);
        EXPECT_FALSE(NTest::IsEnabled(w, CWrtnTmplDlg::IDC_SAVE));
        NTest::ClickButton(w, CWrtnTmplDlg::IDC_BEENDEN); // no question: nothing changed
    });
}

// Removing a group other than the last stores the template at once, with no box. Removing the last
// is refused with a warning, and what the dialog shows then differs from what is stored.
TEST_F(WrtnTmplDlgTest, RemovingStoresAtOnceButNeverTheLastGroup)
{
    const int nId = StoreTemplate("T", {{m_nNord, "Nord"}, {m_nSued, "Süd"}});
    const std::string t = std::to_string(nId);
    NTest::CMsgBoxAnswerer boxes;
    CWrtnTmplDlg dlg(nId, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        SelectGroupRow(dlg, 1);
        NTest::ClickButton(w, CWrtnTmplDlg::IDC_REMOVE);
        EXPECT_EQ(boxes.Count(), 0);
        EXPECT_EQ(Assignment(), "Nord,0,;Süd," + t + ",T;Ost,77,Andere;") << "stored at once";
        EXPECT_EQ(GridRows(dlg.m_mldrGrid, {1}), (std::vector<std::string>{"K-S1", "K-S2"}));

        // Queues IDOK as the answer to the next message box.
        boxes.Answer({IDOK});
        SelectGroupRow(dlg, 1);
        NTest::ClickButton(w, CWrtnTmplDlg::IDC_REMOVE);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_STREQ(boxes.Last().text.GetString(), "Keine Wartungsgruppe zugeordnet.\r\n\nSpeichern nicht möglich.");
        EXPECT_STREQ(boxes.Last().caption.GetString(), "Fehlerhafte Eingabe");
        EXPECT_EQ(boxes.Last().flags & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(Assignment(), "Nord,0,;Süd," + t + ",T;Ost,77,Andere;") << "nothing stored";
        EXPECT_TRUE(dlg.m_bChanged) << "what the dialog shows is not stored";

        // Leaving asks; "&Nein" leaves without storing.
        NTest::DriveNextModal([](QWidget* box) {
            EXPECT_EQ(box->windowTitle(), "Eintrag speichern");
            NTest::ClickButton(box, IDCANCEL);
        });
        NTest::ClickButton(w, CWrtnTmplDlg::IDC_BEENDEN);
    });
    EXPECT_EQ(Assignment(), "Nord,0,;Süd," + t + ",T;Ost,77,Andere;");
}

TEST_F(WrtnTmplDlgTest, StoreTheDatabaseRefusesIsReportedAndTheDialogStays)
{
    const int nId = StoreTemplate("T", {{m_nNord, "Nord"}});
    // The trigger aborts every update of the templates table, so storing the renamed template
    // fails.
    Exec("CREATE TRIGGER fail BEFORE UPDATE ON wtF_WrtnTmpl BEGIN SELECT RAISE(ABORT,'gesperrt'); END");
    const std::string before = Rows("SELECT * FROM wtF_WrtnTmpl") + Assignment();
    NTest::CMsgBoxAnswerer boxes({IDOK, IDOK});
    CWrtnTmplDlg dlg(nId, nullptr);
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::TypeInto(w, CWrtnTmplDlg::IDC_NAME, "Neu");
        NTest::ClickButton(w, CWrtnTmplDlg::IDC_SAVE);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_TRUE(boxes.Last().text.Str().starts_with("Die Wartungsvorlage konnte nicht gespeichert werden."))
            << boxes.Last().text.Str();
        // Neither the template nor the group assignment changed, so the failed store left no
        // partial write.
        EXPECT_EQ(Rows("SELECT * FROM wtF_WrtnTmpl") + Assignment(), before);
        EXPECT_TRUE(dlg.m_bChanged);
        EXPECT_EQ(NTest::TextOf(w, CWrtnTmplDlg::IDC_NAME), "Neu") << "the edit stays";

        // Leaving with the change: "&Ja" tries again, fails again, and the dialog stays.
        NTest::DriveNextModal([](QWidget* box) { NTest::ClickButton(box, IDOK); });
        // Escape leaves as "&Beenden" does. It asks, "&Ja" stores again, the store fails again,
        // and a second message box comes.
        NTest::PressEscape(w);
        EXPECT_EQ(boxes.Count(), 2);
        Exec("DROP TRIGGER fail");
        NTest::PressEnter(w); // Enter stores as "&Speichern"
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(Rows("SELECT wt_Kn FROM wtF_WrtnTmpl"), "Neu;");
}

// With "&Nein" the dialog stays and is then left through "&Beenden". With "&Ja" the delete itself
// ends the dialog. Both end with IDOK.
TEST_F(WrtnTmplDlgTest, DeleteAsksThenRemovesTheTemplateAndFreesItsGroups)
{
    const int nId = StoreTemplate("T", {{m_nNord, "Nord"}, {m_nSued, "Süd"}});
    // Silencing the question for links leaves this one.
    NAsk::AskFlag(NAsk::eDeleteVrkn) = FALSE;
    for (int nAnswer : {IDCANCEL, IDOK})
    {
        CWrtnTmplDlg dlg(nId, nullptr);
        bool bAsked = false;
        const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
            NTest::DriveNextModal([&](QWidget* box) {
                bAsked = true;
                EXPECT_EQ(box->windowTitle(), "Eintrag löschen");
                EXPECT_EQ(NTest::TextOf(box, CDeleteBox::IDC_TEXT),
                          "Möchten Sie die Wartungsvorlage wirklich löschen ?");
                NTest::ClickButton(box, nAnswer);
            });
            NTest::ClickButton(w, CWrtnTmplDlg::IDC_DELETE);
            if (nAnswer == IDCANCEL)
                NTest::ClickButton(w, CWrtnTmplDlg::IDC_BEENDEN);
        });
        EXPECT_TRUE(bAsked);
        EXPECT_EQ(nResult, IDOK);
    }
    NAsk::AskFlag(NAsk::eDeleteVrkn) = TRUE;
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM wtF_WrtnTmpl"), "0;");
    // Deleting the template frees its groups: template id 0 and an empty template name. Ost is
    // untouched.
    EXPECT_EQ(Assignment(), "Nord,0,;Süd,0,;Ost,77,Andere;");

    // The selection shown afterwards no longer lists it.
    CWrtnTmplSearchDlg search(nullptr, WTSF_NEW | WTSF_DELETE);
    NTest::RunModal(search, [&](QWidget* w) {
        // Row count 1 is the heading alone.
        EXPECT_EQ(search.m_grid.GetRowCount(), 1);
        NTest::ClickButton(w, IDCANCEL);
    });
}

// A template with no name but a group. Leaving asks, and "&Ja" tries to store, which fails its
// check on the empty name and keeps the dialog. The second attempt is answered "&Nein", so nothing
// is stored.
TEST_F(WrtnTmplDlgTest, LeavingAChangedTemplateAsksAndAFailedCheckKeepsTheDialog)
{
    NTest::CMsgBoxAnswerer boxes({IDOK});
    CWrtnTmplDlg dlg(0, nullptr);
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::TypeInto(w, CWrtnTmplDlg::IDC_DESCR, "ohne Namen");
        PickGroups({"Nord"});
        NTest::ClickButton(w, CWrtnTmplDlg::IDC_INSERT);
        NTest::DriveNextModal([](QWidget* box) { NTest::ClickButton(box, IDOK); });
        NTest::ClickButton(w, CWrtnTmplDlg::IDC_BEENDEN);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_STREQ(boxes.Last().text.GetString(),
                     "Die Bezeichnung darf nicht leer sein.\r\n\nSpeichern nicht möglich.");
        NTest::DriveNextModal([](QWidget* box) { NTest::ClickButton(box, IDCANCEL); });
        NTest::CloseBox(w); // as "&Beenden": asks, "&Nein" leaves
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM wtF_WrtnTmpl"), "0;");
    EXPECT_EQ(Assignment(), "Nord,0,;Süd,0,;Ost,77,Andere;");
}

// ------------------------------------------------------------------------------- selection

class WrtnTmplSearchDlgTest : public WrtnTmplDlgTest
{
  protected:
    // Four characters for "&Neu", "&Auswählen", "&Löschen" and the filter. For example, "1001"
    // means "&Neu" and the filter are enabled.
    static std::string Buttons(QWidget* w)
    {
        std::string out;
        for (int nId : {int(CWrtnTmplSearchDlg::IDC_NEW), IDOK, int(CWrtnTmplSearchDlg::IDC_DELETE),
                        int(CWrtnTmplSearchDlg::IDC_FILTER)})
            out += NTest::IsEnabled(w, nId) ? "1" : "0";
        return out;
    }
};

// Templates are listed by name with their description in column 2. With "x" nothing is shown, the
// filter stays usable and "&Neu" becomes the default. "b*" ignores case and matches Büro.
TEST_F(WrtnTmplSearchDlgTest, TemplatesByNameFilteredAndChosen)
{
    const int nB = StoreTemplate("Büro", {{m_nNord, "Nord"}});
    StoreTemplate("Aula", {{m_nSued, "Süd"}});
    Exec("UPDATE wtF_WrtnTmpl SET wt_Descriptor = 'erster Stock' WHERE wt_Kn = 'Büro'");
    CWrtnTmplSearchDlg dlg(nullptr, WTSF_NEW | WTSF_DELETE);
    EXPECT_EQ(NTest::RunModal(
                  dlg,
                  [&](QWidget* w) {
                      EXPECT_EQ(w->windowTitle(), "Wartungsvorlage auswählen");
                      EXPECT_EQ(GridRows(dlg.m_grid, {1, 2}), (std::vector<std::string>{"Aula|", "Büro|erster Stock"}));
                      EXPECT_EQ(Buttons(w), "1111");
                      EXPECT_EQ(LOWORD(dlg.GetDefID()), IDOK);
                      EXPECT_TRUE(NTest::ClippedTexts(w).empty());
                      NTest::SavePicture(w, "wrtn_tmpl_search");

                      NTest::TypeInto(w, CWrtnTmplSearchDlg::IDC_FILTER, "x");
                      EXPECT_EQ(Buttons(w), "1001");
                      EXPECT_EQ(LOWORD(dlg.GetDefID()), CWrtnTmplSearchDlg::IDC_NEW);
                      NTest::TypeInto(w, CWrtnTmplSearchDlg::IDC_FILTER, "b*");
                      EXPECT_EQ(GridRows(dlg.m_grid, {1}), (std::vector<std::string>{"Büro"}));
                      NTest::PressEnter(w);
                  }),
              IDOK);
    EXPECT_EQ(dlg.m_nTmplId, nB);

    CWrtnTmplSearchDlg fresh(nullptr, WTSF_NEW | WTSF_DELETE);
    EXPECT_EQ(NTest::RunModal(fresh, [&](QWidget* w) { NTest::ClickButton(w, CWrtnTmplSearchDlg::IDC_NEW); }), IDOK);
    // "&Neu" ends the selection with IDOK and template id 0, which asks for a new template.
    EXPECT_EQ(fresh.m_nTmplId, 0) << "a new template";
}

// "&Neu" and "&Löschen" stay disabled. Commands sent straight to the dialog create and delete
// nothing, as the final count shows. Emptying the filter brings the row back, and a double click
// chooses it.
TEST_F(WrtnTmplSearchDlgTest, ChoiceForARunNeverOffersNewOrDelete)
{
    const int nA = StoreTemplate("Aula", {{m_nSued, "Süd"}});
    CWrtnTmplSearchDlg dlg(nullptr, 4);
    EXPECT_EQ(NTest::RunModal(dlg,
                              [&](QWidget* w) {
                                  EXPECT_EQ(Buttons(w), "0101");
                                  NTest::TypeInto(w, CWrtnTmplSearchDlg::IDC_FILTER, "z");
                                  EXPECT_EQ(Buttons(w), "0001");
                                  // Enter reaches the default "&Neu", which is disabled, so the
                                  // dialog stays.
                                  NTest::PressEnter(w); // the default "&Neu" is disabled
                                  dlg.SendMessage(WM_COMMAND, CWrtnTmplSearchDlg::IDC_NEW, 0);
                                  dlg.SendMessage(WM_COMMAND, CWrtnTmplSearchDlg::IDC_DELETE, 0);
                                  NTest::TypeInto(w, CWrtnTmplSearchDlg::IDC_FILTER, "");
                                  EXPECT_EQ(Buttons(w), "0101");
                                  NTest::DoubleClick(dlg.m_grid.GetWidget(), NTest::CellCenter(dlg.m_grid, 1, 1));
                              }),
              IDOK);
    EXPECT_EQ(dlg.m_nTmplId, nA);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM wtF_WrtnTmpl"), "1;");
}

// Row 2 in name order is Büro. "&Nein" keeps it and "&Ja" deletes it, which also frees Nord, the
// group it held.
TEST_F(WrtnTmplSearchDlgTest, DeleteAsksAndRemovesTheRow)
{
    StoreTemplate("Aula", {{m_nSued, "Süd"}});
    StoreTemplate("Büro", {{m_nNord, "Nord"}});
    CWrtnTmplSearchDlg dlg(nullptr, WTSF_NEW | WTSF_DELETE);
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::Click(dlg.m_grid.GetWidget(), NTest::CellCenter(dlg.m_grid, 2, 1));
        NTest::PumpFor(0);
        NTest::DriveNextModal([](QWidget* box) { NTest::ClickButton(box, IDCANCEL); });
        NTest::ClickButton(w, CWrtnTmplSearchDlg::IDC_DELETE);
        EXPECT_EQ(GridRows(dlg.m_grid, {1}), (std::vector<std::string>{"Aula", "Büro"})) << "\"&Nein\" keeps it";
        NTest::DriveNextModal([](QWidget* box) { NTest::ClickButton(box, IDOK); });
        NTest::ClickButton(w, CWrtnTmplSearchDlg::IDC_DELETE);
        EXPECT_EQ(GridRows(dlg.m_grid, {1}), (std::vector<std::string>{"Aula"}));
        NTest::ClickButton(w, IDCANCEL);
    });
    EXPECT_EQ(Rows("SELECT wt_Kn FROM wtF_WrtnTmpl"), "Aula;");
    EXPECT_EQ(Rows("SELECT wg_WtId FROM wgF_WrtnGrp WHERE wg_Kn = 'Nord'"), "0;");
}

} // namespace
