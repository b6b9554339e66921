// The record lists closed with Escape pressed twice quickly (the second before the first was
// handled) while a record is edited: one question to store, the window closes once, and what is
// stored is the edit (answered "&Ja") or nothing (answered "&Nein"). Also with the store refused
// by the database: the window stays open with a box, nothing half stored.
#include "editors/ask_flags.h"
#include "editors/ui/mldr_dlg.h"
#include "editors/ui/mrkr_dlg.h"
#include "logic/ui/vrkn_dlg.h"
#include "maintenance/ui/wrtn_grp_dlg.h"
#include "platform/base/msgbox.h"
#include "platform/ui/winapp.h"
#include "tests/maintenance/ui/dlg_hosts.h"
#include "tests/maintenance/ui/windows_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"
#include "tests/support/ui/grid_keys.h"
#include "tests/support/ui/ui_input.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using Strings = std::vector<std::string>;

// Answers the questions to store with the button and notes how many were asked.
class CStoreAnswers
{
  public:
    // Polls every 20 ms for a visible modal widget titled "Eintrag speichern". Each one found is
    // counted and closed with the button in m_nButton at that moment, so setting m_nButton later
    // changes the answer to every later question. The timer only fires while an event loop handles
    // timers, such as the pumping in the drivers or a modal dialog's own loop.
    explicit CStoreAnswers(int nButton) : m_nButton(nButton)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // The title check keeps the dialog under test, and any other modal box, from being
            // clicked or counted as a question to store.
            if (modal && modal->isVisible() && modal->windowTitle() == "Eintrag speichern")
            {
                // Counted before the click, so m_nAsked covers every question that appeared,
                // including one whose close did not take.
                ++m_nAsked;
                NTest::ClickToClose(modal, m_nButton);
            }
        });
        m_timer.start();
    }
    // Compared by the tests with the number of questions they allow: at most one, or two when the
    // store is refused.
    int m_nAsked = 0;
    // Public so the drivers can switch to IDCANCEL before their own close of a window left open,
    // so that close gives the edit up.
    int m_nButton;

  private:
    // Owned by the object, so the polling stops when the object is destroyed. The lambda captures
    // this, so the object must outlive every tick.
    QTimer m_timer;
};

// One parameter set of CloseTwiceEdited.
struct SCase
{
    const char* pszList;
    int nAnswer;           // IDOK "&Ja", IDCANCEL "&Nein"
    bool bRefused = false; // the database refuses the store
    // How many Escape presses DriveTimes sends: 2 for the quick double close, 1 for the refused
    // case that checks a single close.
    int nEscapes = 2;
};

// Builds the test name from the fields. For example, {"links", IDCANCEL} gives "links_no" and
// {"module_list", IDOK, true, 1} gives "module_list_yes_refused_once". Each list's cases differ in
// these suffixes, so the names stay unique.
std::string CaseName(const SCase& c)
{
    return std::string(c.pszList) + (c.nAnswer == IDOK ? "_yes" : "_no") + (c.bRefused ? "_refused" : "") +
           (c.nEscapes == 1 ? "_once" : "");
}

// Lets gtest print a case by its name in failure messages instead of as raw bytes.
void PrintTo(const SCase& c, std::ostream* os)
{
    *os << CaseName(c);
}

class CloseTwiceEdited : public NTest::CWindowsFixture, public ::testing::WithParamInterface<SCase>
{
  protected:
    // Sets every ask flag from 0 to NAsk::eCount - 1 to TRUE, so each test starts from the same
    // flags whatever an earlier test left. Every box recorded by m_boxes is answered IDOK.
    void SetUp() override
    {
        NTest::CWindowsFixture::SetUp();
        for (int nAsk = 0; nAsk < NAsk::eCount; ++nAsk)
            NAsk::AskFlag(nAsk) = TRUE;
        m_boxes.AnswerAlways(IDOK);
    }

    // The stored values of the column the list edits, read straight from the database. Link names
    // are sorted, so comparing before and after does not depend on the order of the cards.
    Strings Stored(const std::string& list, int nGroup)
    {
        if (list == "module_list")
            return StoredList("SELECT MelderOrt FROM MelderS");
        if (list == "markers")
            return StoredList("SELECT Bez FROM MelderEA WHERE Typ = 'M'");
        if (list == "links")
        {
            Strings names;
            for (const CVrknCard& card : NTest::StoredVrknCards())
                names.push_back(card.m_strName.Str());
            return Sorted(names);
        }
        // Reached for "group_links", and for any other list name: the link names of group nGroup.
        return StoredList("SELECT wgv_Kn FROM wgvF_Vrkn WHERE wgv_MdId = ?", {COleVariant(static_cast<LONG>(nGroup))});
    }
    // The table the list stores into, for a trigger that refuses its updates.
    static const char* Table(const std::string& list)
    {
        if (list == "module_list")
            return "MelderS";
        if (list == "markers")
            return "MelderEA";
        if (list == "links")
            return "vkF_Vrkn";
        // Reached for "group_links" and any other name. For "links" the trigger goes on vkF_Vrkn,
        // which is not the table Stored reads for that list.
        return "wgvF_Vrkn";
    }

    // Types into row 1's text cell, then Escape twice on the grid.
    void Drive(CGrid& g, int nCol, int nExit, QWidget* w)
    {
        // Uses the escape count of the current parameter.
        DriveTimes(g, nCol, nExit, w, GetParam().nEscapes);
    }
    // Picks the row whose text cell reads "Licht", or row 1 if none does; with several matches the
    // last one wins. Types "Q" into the grid and the rest into an in-place editor if one took
    // focus. It then records the text the grid shows, presses Escape nEscapes times and notes
    // whether the window closed.
    void DriveTimes(CGrid& g, int nCol, int nExit, QWidget* w, int nEscapes)
    {
        NTest::ActivateWindowOf(g);
        int nRow = 1;
        // Starts at 1 because row 0 is the heading; the group test clicks it to sort.
        for (int r = 1; r < g.GetRowCount(); ++r)
            if (g.GetCellText(r, nCol).Str() == "Licht")
                nRow = r;
        NTest::ClickCell(g, nRow, nCol);
        NTest::TypeText(g.GetWidget(), "Q");
        NTest::PumpFor(10);
        // Only when a separate editor widget took the focus does "uelle" go into it; otherwise
        // only "Q" reached the grid.
        if (QWidget* edit = QApplication::focusWidget(); edit && edit != g.GetWidget())
            NTest::TypeText(edit, "uelle");
        // Focus goes back to the grid before the text is read, because the Escape presses below
        // are sent to the grid's widget.
        g.SetFocus();
        NTest::PumpFor(20);
        // The expected stored value is whatever the cell shows here, not the typed string, so the
        // check does not depend on how the grid merges the keystrokes.
        m_shown = g.GetCellText(nRow, nCol).Str();
        // The presses follow each other with no pumping between them, so the second is queued
        // before the first is handled, which is the case under test.
        for (int i = 0; i < nEscapes; ++i)
            NTest::PressKey(g.GetWidget(), Qt::Key_Escape);
        // 600 ms leaves time for the question (answered within 20 ms), the store and any box to
        // run their course before visibility is read.
        NTest::PumpFor(600);
        m_bClosed = !w->isVisible();
        // A window still open is given up with "&Nein" and the exit button, so RunModal can
        // return. m_bClosed already holds the result, so this close does not change what is
        // checked.
        if (!m_bClosed)
        {
            m_pAnswers->m_nButton = IDCANCEL;
            NTest::ClickButton(w, nExit);
            NTest::PumpFor(100);
        }
    }

    // Builds the dialog for the list and runs it modal; Drive gets the shown window as its
    // callback argument. Any name other than the first three opens the group dialog of nGroup.
    void Open(const std::string& list, int nGroup)
    {
        if (list == "module_list")
        {
            CMldrDlg dlg(nullptr, &m_moduleHost);
            NTest::RunModal(dlg, [&](QWidget* w) {
                Drive(dlg.m_mldrGrid, ColOf(dlg.m_mldrGrid, CMldrDlg::COL_ORT), CMldrDlg::IDC_EXIT, w);
            });
        }
        else if (list == "markers")
        {
            CMrkrDlg dlg;
            NTest::RunModal(dlg, [&](QWidget* w) {
                Drive(dlg.m_grid, ColOf(dlg.m_grid, CMrkrDlg::COL_NAME), CMrkrDlg::IDC_EXIT, w);
            });
        }
        else if (list == "links")
        {
            CVrknDlg dlg(nullptr, &m_linkHost);
            NTest::RunModal(dlg, [&](QWidget* w) {
                Drive(dlg.m_grCtlg, ColOf(dlg.m_grCtlg, CVrknDlg::COL_NAME), CVrknDlg::IDC_EXIT, w);
            });
        }
        else
        {
            CWrtnGrpDlg dlg(nGroup, nullptr);
            NTest::RunModal(dlg, [&](QWidget* w) {
                Drive(dlg.m_grLinks, ColOf(dlg.m_grLinks, CWrtnGrpDlg::COL_LINK_NAME), CWrtnGrpDlg::IDC_EXIT, w);
            });
        }
    }

    CStoreAnswers* m_pAnswers = nullptr;
    std::string m_shown;
    bool m_bClosed = false;
};

// Checks one list per parameter set: at most one question to store (two when refused), one close,
// and either the shown edit stored once or the stored values unchanged.
TEST_P(CloseTwiceEdited, AsksOnceAndStoresWhatWasShown)
{
    const SCase& c = GetParam();
    const std::string list = c.pszList;
    int nGroup = 0;
    // Markers get two marker rows, numbers 2 and 3. Links and group links get their stored records
    // from the fixture's helpers, and the group helper's id picks the group to read and open.
    // module_list adds nothing here.
    if (list == "markers")
    {
        AddIo("Alarm", "M", 2);
        AddIo("Zuluft", "M", 3);
    }
    else if (list == "links")
        StoreAlphaAndBeta();
    else if (list == "group_links")
        nGroup = StoreNordWithLinks();
    // Read before the trigger exists, as the baseline for the "nothing stored" checks.
    const Strings before = Stored(list, nGroup);
    if (c.bRefused)
    {
        // With this trigger, every UPDATE on the list's table aborts with 'gesperrt', so a store
        // that updates rows fails; inserts are not affected.
        Exec(("CREATE TRIGGER refuse_update BEFORE UPDATE ON " + std::string(Table(list)) +
              " BEGIN SELECT RAISE(ABORT, 'gesperrt'); END")
                 .c_str());
    }
    // Must live until Open returns, since DriveTimes reaches it through m_pAnswers to switch to
    // "&Nein".
    CStoreAnswers answers(c.nAnswer);
    m_pAnswers = &answers;
    Open(list, nGroup);
    const Strings stored = Stored(list, nGroup);
    std::string boxes;
    for (const NPlat::MsgBoxArgs& box : m_boxes.Boxes())
        boxes += box.text.Str() + "\n";
    // The box texts are joined into the message, so a failure shows what the program said.
    EXPECT_LE(answers.m_nAsked, c.bRefused ? 2 : 1) << " questions to store; boxes:\n" << boxes;
    // A refused store must keep the window open, show a box and leave the stored values as they
    // were; the remaining checks do not apply.
    if (c.bRefused)
    {
        EXPECT_FALSE(m_bClosed) << "a refused store keeps the window open";
        EXPECT_FALSE(boxes.empty()) << "a refused store says why";
        EXPECT_EQ(stored, before) << boxes;
        return;
    }
    EXPECT_TRUE(m_bClosed);
    // Markers expect the edit stored even after "&Nein": as noted in Cases, the marker editor
    // stores on leaving and asks only after a failed store.
    if (c.nAnswer == IDOK || list == "markers")
    {
        // Exactly one stored copy of the shown text: the double close must neither drop the store
        // nor make it twice.
        EXPECT_EQ(std::count(stored.begin(), stored.end(), m_shown), 1) << "shown " << m_shown << "; boxes:\n" << boxes;
    }
    else
    {
        EXPECT_EQ(stored, before) << boxes;
    }
}

// Two cases for each of the four lists, plus two refused cases (double and single Escape) for the
// three lists other than markers: 4 × 2 + 3 × 2 = 14 cases.
std::vector<SCase> Cases()
{
    std::vector<SCase> cases;
    for (const char* pszList : {"module_list", "markers", "links", "group_links"})
    {
        cases.push_back({pszList, IDOK});
        cases.push_back({pszList, IDCANCEL});
        // The marker editor stores on leaving and asks only after a failed store: its own test.
        if (std::string(pszList) == "markers")
            continue;
        cases.push_back({pszList, IDOK, true});
        cases.push_back({pszList, IDOK, true, 1});
    }
    return cases;
}

// The naming lambda uses CaseName, so test names match the printed parameter.
INSTANTIATE_TEST_SUITE_P(Lists, CloseTwiceEdited, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SCase>& info) { return CaseName(info.param); });

} // namespace

namespace
{

// The group dialog's link list with a link not storable as shown (new without outputs, its name
// emptied), reached by the keys alone or after a sort, left by the window's close with "&Ja":
// refused with a box, the window stays, nothing stored; then "&Nein" closes it.
enum class EGrpWay
{
    KeysNewRow,         // Down on the last row, a name typed, Escape
    SortedNewRow,       // "Neue &Verknüpfung", a name typed, the heading clicked, "&Beenden"
    EmptiedName,        // Licht's name emptied in its edit, "&Beenden"
    RenamedGroupNewRow, // the group renamed, a new link without outputs, "&Beenden"
    SortedWithOutput,   // new link with Summer, sorted, "&Beenden": stored as shown
    OutputsRefused,     // as SortedWithOutput, the database refusing the link's outputs
};

// A group-dialog case: the name used as the test name, and the way the link list is left.
struct SGrpCase
{
    const char* pszName;
    EGrpWay way;
};

void PrintTo(const SGrpCase& c, std::ostream* os)
{
    *os << c.pszName;
}

// Like CloseTwiceEdited's setup, every ask flag is on and every recorded box is answered IDOK.
class GroupLinksAtClose : public NTest::CWindowsFixture, public ::testing::WithParamInterface<SGrpCase>
{
  protected:
    void SetUp() override
    {
        NTest::CWindowsFixture::SetUp();
        for (int nAsk = 0; nAsk < NAsk::eCount; ++nAsk)
            NAsk::AskFlag(nAsk) = TRUE;
        m_boxes.AnswerAlways(IDOK);
    }
};

TEST_P(GroupLinksAtClose, RefusedWithABoxOrStoredAsShown)
{
    const EGrpWay way = GetParam().way;
    // The group helper stores the group and returns the id the dialog opens; its stored link text
    // is the baseline for the refused ways.
    const int nGroup = StoreNordWithLinks();
    const std::string linksBefore = StoredLinks(nGroup);
    // Only inserts into the outputs table abort here, so the link record itself can still be
    // written. The final check that no 'Neu' link record exists covers that half-stored case.
    if (way == EGrpWay::OutputsRefused)
        Exec("CREATE TRIGGER refuse_outs BEFORE INSERT ON wgvoF_VrknAusg BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    CStoreAnswers answers(IDOK);
    bool bClosedAtYes = false;
    bool bClosed = false;
    Strings shown;
    CWrtnGrpDlg dlg(nGroup, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        CGrid& g = dlg.m_grLinks;
        const int nCol = ColOf(g, CWrtnGrpDlg::COL_LINK_NAME);
        // The group's name is changed first, so a change to the group is also pending when the new
        // link without outputs is refused.
        if (way == EGrpWay::RenamedGroupNewRow)
        {
            NTest::TypeInto(w, CWrtnGrpDlg::IDC_NAME, "Nord 2");
            NTest::PumpFor(10);
        }
        // A new row is made by keys alone: row 1, Ctrl+End to the last row, Down past it, then
        // "N", and "eu" plus Return if an editor opened.
        if (way == EGrpWay::KeysNewRow)
        {
            NTest::ClickCell(g, 1, nCol);
            NTest::PressKey(g.GetWidget(), Qt::Key_End, Qt::ControlModifier);
            NTest::PumpFor(10);
            NTest::PressKey(g.GetWidget(), Qt::Key_Down);
            NTest::PumpFor(50);
            // ASSERT inside the lambda returns only from the lambda, not from the test body.
            ASSERT_EQ(NTest::RowsWithoutRecord(g) >= 1, true);
            NTest::TypeText(g.GetWidget(), "N");
            NTest::PumpFor(10);
            if (QWidget* edit = QApplication::focusWidget(); edit && edit != g.GetWidget())
            {
                NTest::TypeText(edit, "eu");
                // Return with the text "\r" commits the editor's text to the cell.
                NTest::PressKey(edit, Qt::Key_Return, Qt::NoModifier, "\r");
            }
            NTest::PumpFor(20);
        }
        else if (way == EGrpWay::EmptiedName)
        {
            // Starts at 0, unlike DriveTimes, so ASSERT_GT fails when no "Licht" row exists
            // instead of emptying row 1.
            int nRow = 0;
            for (int r = 1; r < g.GetRowCount(); ++r)
                if (g.GetCellText(r, nCol).Str() == "Licht")
                    nRow = r;
            ASSERT_GT(nRow, 0);
            NTest::ClickCell(g, nRow, nCol);
            // "x" opens the editor; Ctrl+A, Backspace and Return then commit an empty name, which
            // the EXPECT below confirms on the grid.
            NTest::TypeText(g.GetWidget(), "x");
            NTest::PumpFor(10);
            QWidget* edit = QApplication::focusWidget();
            ASSERT_NE(edit, g.GetWidget());
            NTest::PressKey(edit, Qt::Key_A, Qt::ControlModifier);
            NTest::PressKey(edit, Qt::Key_Backspace);
            NTest::PressKey(edit, Qt::Key_Return, Qt::NoModifier, "\r");
            NTest::PumpFor(20);
            EXPECT_EQ(g.GetCellText(nRow, nCol).Str(), "");
        }
        else
        {
            // The remaining ways make the new link with the button and type "Neu" into the row
            // that has focus. The two output ways also pick "Summer" from the free outputs.
            NTest::ClickButton(w, CWrtnGrpDlg::IDC_NEW_LINK);
            NTest::PumpFor(10);
            NTest::TypeIntoCell(g, g.GetFocusRow(), nCol, "Neu", false);
            g.SetFocus();
            NTest::PumpFor(10);
            if (way == EGrpWay::SortedWithOutput || way == EGrpWay::OutputsRefused)
                NTest::Pick(dlg.m_grFree, CWrtnGrpDlg::COL_FREE, "Summer");
            // Clicks the heading to sort. If "Neu" still sits in the last row after one click, the
            // heading is clicked again, so the new row does not stay where it was added.
            if (way == EGrpWay::SortedNewRow || way == EGrpWay::SortedWithOutput || way == EGrpWay::OutputsRefused)
            {
                NTest::ClickCell(g, 0, nCol);
                NTest::PumpFor(50);
                if (g.GetCellText(g.GetRowCount() - 1, nCol).Str() == "Neu")
                    NTest::ClickCell(g, 0, nCol);
                NTest::PumpFor(50);
            }
        }
        shown = Column(g, CWrtnGrpDlg::COL_LINK_NAME);
        // Only the keys way closes with Escape on the grid; the others use "&Beenden".
        if (way == EGrpWay::KeysNewRow)
            NTest::PressKey(g.GetWidget(), Qt::Key_Escape);
        else
            NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
        NTest::PumpFor(300);
        // Whether the close answered with "&Ja" ended the window.
        bClosedAtYes = !w->isVisible();
        // When the window stayed, later questions get "&Nein" and the exit button is clicked,
        // twice if needed, so RunModal can return.
        if (!bClosedAtYes)
        {
            answers.m_nButton = IDCANCEL;
            NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
            NTest::PumpFor(300);
            bClosed = !w->isVisible();
            if (!bClosed)
                NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
        }
    });
    std::string boxes;
    for (const NPlat::MsgBoxArgs& box : m_boxes.Boxes())
        boxes += box.text.Str() + "\n";
    const std::string links = StoredLinks(nGroup);
    // Only the output way is storable: it must close at "&Ja" and its stored text must hold both
    // "Neu(2)" and "Summer".
    if (way == EGrpWay::SortedWithOutput)
    {
        EXPECT_TRUE(bClosedAtYes) << boxes;
        EXPECT_NE(links.find("Neu(2)"), std::string::npos) << links;
        EXPECT_NE(links.find("Summer"), std::string::npos) << links;
        return;
    }
    // Every other way must be refused with a box, leave the stored links as before, and leave no
    // wgvF_Vrkn record named 'Neu'.
    EXPECT_FALSE(bClosedAtYes) << "a link not storable as shown keeps the window open";
    EXPECT_FALSE(boxes.empty()) << "the refusal says why";
    EXPECT_EQ(links, linksBefore) << boxes;
    // Rows of a query with no result compare equal to the empty string here.
    EXPECT_EQ(Rows("SELECT wgv_Kn FROM wgvF_Vrkn WHERE wgv_Kn = 'Neu'"), "") << "no link record without its outputs";
}

// Six cases, one per EGrpWay, each named by its pszName.
INSTANTIATE_TEST_SUITE_P(GroupDialog, GroupLinksAtClose,
                         ::testing::Values(SGrpCase{"keys_new_row", EGrpWay::KeysNewRow},
                                           SGrpCase{"sorted_new_row", EGrpWay::SortedNewRow},
                                           SGrpCase{"emptied_name", EGrpWay::EmptiedName},
                                           SGrpCase{"renamed_group_new_row", EGrpWay::RenamedGroupNewRow},
                                           SGrpCase{"sorted_with_output", EGrpWay::SortedWithOutput},
                                           SGrpCase{"outputs_refused", EGrpWay::OutputsRefused}),
                         [](const ::testing::TestParamInfo<SGrpCase>& info) {
                             return std::string(info.param.pszName);
                         });

} // namespace

namespace
{

// The link editor's list: a link's name emptied in its edit, or a new row by Down on the last
// row with a name typed, then the close with "&Ja": refused with a box, the window stays, the
// stored links as they were; "&Nein" then closes it.
class LinkEditorAtClose : public NTest::CWindowsFixture, public ::testing::WithParamInterface<bool>
{
  protected:
    // Same setup as the other fixtures: all ask flags on, recorded boxes answered IDOK.
    void SetUp() override
    {
        NTest::CWindowsFixture::SetUp();
        for (int nAsk = 0; nAsk < NAsk::eCount; ++nAsk)
            NAsk::AskFlag(nAsk) = TRUE;
        m_boxes.AnswerAlways(IDOK);
    }
    // Each stored link as "name:output count", sorted. A change that only touches a link's outputs
    // therefore also shows in the comparison.
    Strings Names()
    {
        Strings names;
        for (const CVrknCard& card : NTest::StoredVrknCards())
            names.push_back(card.m_strName.Str() + ":" + std::to_string(card.m_outs.size()));
        return Sorted(names);
    }
};

TEST_P(LinkEditorAtClose, RefusedWithABoxAndNothingStored)
{
    // true empties the name of the link in row 1; false makes a new row with keys and types "Neu".
    const bool bEmptied = GetParam();
    StoreAlphaAndBeta();
    const Strings before = Names();
    CStoreAnswers answers(IDOK);
    bool bClosedAtYes = false;
    Strings shown;
    CVrknDlg dlg(nullptr, &m_linkHost);
    NTest::RunModal(dlg, [&](QWidget* w) {
        CGrid& g = dlg.m_grCtlg;
        const int nCol = ColOf(g, CVrknDlg::COL_NAME);
        NTest::ActivateWindowOf(g);
        // Focus is put on the grid so the key presses below reach it.
        g.SetFocus();
        NTest::PumpFor(10);
        if (bEmptied)
        {
            NTest::ClickCell(g, 1, nCol);
            NTest::TypeText(g.GetWidget(), "x");
            NTest::PumpFor(10);
            QWidget* edit = QApplication::focusWidget();
            ASSERT_NE(edit, g.GetWidget());
            NTest::PressKey(edit, Qt::Key_A, Qt::ControlModifier);
            NTest::PressKey(edit, Qt::Key_Backspace);
            NTest::PressKey(edit, Qt::Key_Return, Qt::NoModifier, "\r");
        }
        else
        {
            // Ctrl+End and Down move past the last link to get a row without a record, as in the
            // group dialog's keys way.
            NTest::PressKey(g.GetWidget(), Qt::Key_End, Qt::ControlModifier);
            NTest::PumpFor(10);
            NTest::PressKey(g.GetWidget(), Qt::Key_Down);
            NTest::PumpFor(50);
            NTest::TypeText(g.GetWidget(), "N");
            NTest::PumpFor(10);
            if (QWidget* edit = QApplication::focusWidget(); edit && edit != g.GetWidget())
            {
                NTest::TypeText(edit, "eu");
                NTest::PressKey(edit, Qt::Key_Return, Qt::NoModifier, "\r");
            }
        }
        NTest::PumpFor(20);
        for (int r = 1; r < g.GetRowCount(); ++r)
            shown.push_back(g.GetCellText(r, nCol).Str());
        // A single Escape: the check is the refusal at close, not the double press.
        NTest::PressKey(g.GetWidget(), Qt::Key_Escape);
        NTest::PumpFor(300);
        bClosedAtYes = !w->isVisible();
        // "&Nein" then closes the window, so RunModal returns and Names can be read afterwards.
        if (!bClosedAtYes)
        {
            answers.m_nButton = IDCANCEL;
            NTest::ClickButton(w, CVrknDlg::IDC_EXIT);
            NTest::PumpFor(300);
        }
    });
    std::string boxes;
    for (const NPlat::MsgBoxArgs& box : m_boxes.Boxes())
        boxes += box.text.Str() + "\n";
    // At "&Ja" the window must stay, a box must explain, and the stored names and output counts
    // must be unchanged.
    EXPECT_FALSE(bClosedAtYes);
    EXPECT_FALSE(boxes.empty());
    EXPECT_EQ(Names(), before);
}

INSTANTIATE_TEST_SUITE_P(LinkEditor, LinkEditorAtClose, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "emptied_name" : "keys_new_row");
                         });

} // namespace

namespace
{

// The marker editor whose store the database refuses, closed with Escape twice quickly; every
// box answered "&Nein" (the edit given up): the window closes once, the markers as stored.
class MarkerEditorRefusedTwice : public NTest::CWindowsFixture
{
};

// No CStoreAnswers here: only the boxes recorded by m_boxes are answered, and all with IDNO.
TEST_F(MarkerEditorRefusedTwice, ClosesOnceWithTheMarkersAsStored)
{
    AddIo("Alarm", "M", 2);
    AddIo("Zuluft", "M", 3);
    const Strings before = StoredList("SELECT Bez FROM MelderEA WHERE Typ = 'M'");
    // Every update of MelderEA aborts, so storing the edited marker name fails.
    Exec("CREATE TRIGGER refuse_update BEFORE UPDATE ON MelderEA BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    m_boxes.AnswerAlways(IDNO);
    bool bClosed = false;
    CMrkrDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        CGrid& g = dlg.m_grid;
        const int nCol = ColOf(g, CMrkrDlg::COL_NAME);
        NTest::ActivateWindowOf(g);
        NTest::ClickCell(g, 1, nCol);
        NTest::TypeText(g.GetWidget(), "Q");
        NTest::PumpFor(10);
        if (QWidget* edit = QApplication::focusWidget(); edit && edit != g.GetWidget())
            NTest::TypeText(edit, "uelle");
        g.SetFocus();
        NTest::PumpFor(20);
        NTest::PressKey(g.GetWidget(), Qt::Key_Escape);
        NTest::PressKey(g.GetWidget(), Qt::Key_Escape);
        NTest::PumpFor(600);
        // Closed must be true after the two Escapes; the exit click only runs so the modal can end
        // when the test fails.
        bClosed = !w->isVisible();
        if (!bClosed)
            NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
    });
    std::string boxes;
    for (const NPlat::MsgBoxArgs& box : m_boxes.Boxes())
        boxes += box.text.Str() + "\n";
    EXPECT_TRUE(bClosed) << boxes;
    // The edit given up leaves the two marker names as they were.
    EXPECT_EQ(StoredList("SELECT Bez FROM MelderEA WHERE Typ = 'M'"), before) << boxes;
}

} // namespace

namespace
{

// As above with the program's own message boxes (each runs its own event loop): "Nein" where
// a box offers it, else its default button.
TEST_F(MarkerEditorRefusedTwice, WithRealBoxesClosesOnceWithTheMarkersAsStored)
{
    AddIo("Alarm", "M", 2);
    AddIo("Zuluft", "M", 3);
    const Strings before = StoredList("SELECT Bez FROM MelderEA WHERE Typ = 'M'");
    Exec("CREATE TRIGGER refuse_update BEFORE UPDATE ON MelderEA BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    // Removes the current handler and keeps it, so the program's widget boxes show for real; it is
    // put back at the end of the test.
    NPlat::MsgBoxHandler previous = NPlat::SetMessageBoxHandler(nullptr);
    ::InstallWidgetMessageBox();
    std::vector<std::string> texts;
    QTimer answer;
    answer.setInterval(30);
    // Every 30 ms, a visible QMessageBox is answered. Its No button is tried first, and any button
    // reading "Nein" once '&' is removed overrides it. Without those, the default button is used,
    // else the first button. Each text is kept for the failure message.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible())
        {
            texts.push_back(box->text().toStdString());
            QAbstractButton* pButton = box->button(QMessageBox::No);
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove('&') == "Nein")
                    pButton = b;
            if (!pButton)
                pButton = box->defaultButton();
            if (!pButton && !box->buttons().isEmpty())
                pButton = box->buttons().first();
            if (pButton)
                pButton->click();
        }
    });
    answer.start();
    bool bClosed = false;
    {
        CMrkrDlg dlg;
        NTest::RunModal(dlg, [&](QWidget* w) {
            CGrid& g = dlg.m_grid;
            const int nCol = ColOf(g, CMrkrDlg::COL_NAME);
            NTest::ActivateWindowOf(g);
            NTest::ClickCell(g, 1, nCol);
            NTest::TypeText(g.GetWidget(), "Q");
            NTest::PumpFor(10);
            if (QWidget* edit = QApplication::focusWidget(); edit && edit != g.GetWidget())
                NTest::TypeText(edit, "uelle");
            g.SetFocus();
            NTest::PumpFor(20);
            NTest::PressKey(g.GetWidget(), Qt::Key_Escape);
            NTest::PressKey(g.GetWidget(), Qt::Key_Escape);
            // Longer than the faked-box test, because each real box runs its own event loop before
            // the next step goes on.
            NTest::PumpFor(1500);
            bClosed = !w->isVisible();
            if (!bClosed)
                NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
        });
    }
    // The timer is stopped before the old handler returns, so it cannot click boxes shown by later
    // code.
    answer.stop();
    NPlat::SetMessageBoxHandler(std::move(previous));
    EXPECT_TRUE(bClosed) << ::testing::PrintToString(texts);
    EXPECT_EQ(StoredList("SELECT Bez FROM MelderEA WHERE Typ = 'M'"), before);
}

} // namespace

namespace
{

// The group dialog: a new link typed, another link's row clicked, "&Nein" to storing it: the
// list shows no row for a link that is not stored.
class GroupNewLinkLeftWithNo : public NTest::CWindowsFixture
{
  protected:
    void SetUp() override
    {
        NTest::CWindowsFixture::SetUp();
        for (int nAsk = 0; nAsk < NAsk::eCount; ++nAsk)
            NAsk::AskFlag(nAsk) = TRUE;
        m_boxes.AnswerAlways(IDOK);
    }
};

// Every question to store is answered "&Nein". After the new link is given up, no row for it may
// stay in the list or in the database.
TEST_F(GroupNewLinkLeftWithNo, ShowsNoRowThatIsNotStored)
{
    const int nGroup = StoreNordWithLinks();
    CStoreAnswers answers(IDCANCEL);
    Strings afterNo, afterSecondClick, atClose;
    CWrtnGrpDlg dlg(nGroup, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        CGrid& g = dlg.m_grLinks;
        const int nCol = ColOf(g, CWrtnGrpDlg::COL_LINK_NAME);
        // Rows without a record before the new link, the baseline for counting new rows later.
        const int nFixed = NTest::RowsWithoutRecord(g);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_NEW_LINK);
        NTest::PumpFor(10);
        NTest::TypeIntoCell(g, g.GetFocusRow(), nCol, "Neu", false);
        g.SetFocus();
        NTest::PumpFor(10);
        const int nHupe = NTest::FindRow(g, CWrtnGrpDlg::COL_LINK_NAME, "Hupe");
        // Leaving the new row for Hupe's row brings up the question to store, answered "&Nein" by
        // the timer.
        NTest::ClickCell(g, nHupe, nCol);
        NTest::PumpFor(100);
        afterNo = Column(g, CWrtnGrpDlg::COL_LINK_NAME);
        // Hupe's row is looked up again, as dropping the unstored row may have moved it.
        NTest::ClickCell(g, NTest::FindRow(g, CWrtnGrpDlg::COL_LINK_NAME, "Hupe"), nCol);
        NTest::PumpFor(100);
        afterSecondClick = Column(g, CWrtnGrpDlg::COL_LINK_NAME);
        // "Neue &Verknüpfung" again: one new row, not a second.
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_NEW_LINK);
        NTest::PumpFor(20);
        // A second "Neue &Verknüpfung" must add exactly one row over the baseline, so no row is
        // left over from the link given up.
        EXPECT_EQ(NTest::RowsWithoutRecord(g) - nFixed, 1)
            << ::testing::PrintToString(Column(g, CWrtnGrpDlg::COL_LINK_NAME));
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
        NTest::PumpFor(100);
    });
    EXPECT_EQ(std::count(afterSecondClick.begin(), afterSecondClick.end(), "Neu"), 0)
        << "a link given up with \"&Nein\" still shown";
    EXPECT_EQ(StoredLinks(nGroup).find("Neu"), std::string::npos);
}

} // namespace

namespace
{

// Two closes by different ways while a record is edited and its store is refused: the window
// stays open with the edit; once the database takes it, a later close stores it and closes.
enum class ETwice
{
    EscapeEscape,       // Escape twice on the grid
    CloseBoxTwice,      // the close box (Alt+F4) twice
    EscapeThenButton,   // Escape, then "&Beenden" clicked before it is handled
    CloseBoxThenEscape, // the close box, then Escape
};

// One parameter set: the list and the pair of closes sent before either is handled.
struct STwiceCase
{
    const char* pszList;
    ETwice way;
};

// The way is printed by its enum value, e.g. 2 for EscapeThenButton.
void PrintTo(const STwiceCase& c, std::ostream* os)
{
    *os << c.pszList << " way " << static_cast<int>(c.way);
}

class CloseTwiceThenLater : public NTest::CWindowsFixture, public ::testing::WithParamInterface<STwiceCase>
{
  protected:
    void SetUp() override
    {
        NTest::CWindowsFixture::SetUp();
        for (int nAsk = 0; nAsk < NAsk::eCount; ++nAsk)
            NAsk::AskFlag(nAsk) = TRUE;
        m_boxes.AnswerAlways(IDOK);
    }
    // Like CloseTwiceEdited::Stored without markers, which these cases do not use.
    Strings Stored(const std::string& list, int nGroup)
    {
        if (list == "module_list")
            return StoredList("SELECT MelderOrt FROM MelderS");
        if (list == "links")
        {
            Strings names;
            for (const CVrknCard& card : NTest::StoredVrknCards())
                names.push_back(card.m_strName.Str());
            return Sorted(names);
        }
        return StoredList("SELECT wgv_Kn FROM wgvF_Vrkn WHERE wgv_MdId = ?", {COleVariant(static_cast<LONG>(nGroup))});
    }
    // The table refuse_update goes on, so every UPDATE made by the list's store aborts.
    static const char* Table(const std::string& list)
    {
        if (list == "module_list")
            return "MelderS";
        if (list == "links")
            return "vkF_Vrkn";
        return "wgvF_Vrkn";
    }
    // The two closes are sent with no pumping between them, so the second is queued while the
    // first is still pending.
    void Twice(QWidget* w, CGrid& g, int nExit)
    {
        switch (GetParam().way)
        {
        case ETwice::EscapeEscape:
            NTest::PressKey(g.GetWidget(), Qt::Key_Escape);
            NTest::PressKey(g.GetWidget(), Qt::Key_Escape);
            break;
        case ETwice::CloseBoxTwice:
            NTest::CloseBox(w);
            NTest::CloseBox(w);
            break;
        case ETwice::EscapeThenButton:
            NTest::PressKey(g.GetWidget(), Qt::Key_Escape);
            NTest::ClickButton(w, nExit);
            break;
        case ETwice::CloseBoxThenEscape:
            NTest::CloseBox(w);
            NTest::PressKey(g.GetWidget(), Qt::Key_Escape);
            break;
        }
    }
    // Types into Licht's (else row 1's) text cell, the two closes, then, the trigger dropped, a
    // later "&Beenden" answered "&Ja".
    void Drive(CGrid& g, int nCol, int nExit, QWidget* w)
    {
        NTest::ActivateWindowOf(g);
        int nRow = 1;
        for (int r = 1; r < g.GetRowCount(); ++r)
            if (g.GetCellText(r, nCol).Str() == "Licht")
                nRow = r;
        NTest::ClickCell(g, nRow, nCol);
        NTest::TypeText(g.GetWidget(), "Q");
        NTest::PumpFor(10);
        if (QWidget* edit = QApplication::focusWidget(); edit && edit != g.GetWidget())
            NTest::TypeText(edit, "uelle");
        g.SetFocus();
        NTest::PumpFor(20);
        m_shown = g.GetCellText(nRow, nCol).Str();
        Twice(w, g, nExit);
        NTest::PumpFor(600);
        // The state after the refusal is recorded first; the later close would change it.
        m_bOpenAfterRefusal = w->isVisible();
        m_nAskedAtRefusal = m_pAnswers->m_nAsked;
        m_shownAfterRefusal = g.GetCellText(nRow, nCol).Str();
        // A window already closed leaves nothing more to drive; the test then fails on
        // m_bOpenAfterRefusal.
        if (!w->isVisible())
            return;
        // The trigger's name matches the one the test creates, so it is dropped here and the later
        // store can succeed.
        Exec("DROP TRIGGER refuse_update");
        // Answers are still IDOK, so this close should store the edit and end the window.
        NTest::ClickButton(w, nExit);
        NTest::PumpFor(300);
        m_bClosedLater = !w->isVisible();
        // If even that close fails, "&Nein" and another exit let RunModal return; m_bClosedLater
        // stays false.
        if (!m_bClosedLater)
        {
            m_pAnswers->m_nButton = IDCANCEL;
            NTest::ClickButton(w, nExit);
            NTest::PumpFor(300);
        }
    }
    CStoreAnswers* m_pAnswers = nullptr;
    std::string m_shown, m_shownAfterRefusal;
    bool m_bOpenAfterRefusal = false, m_bClosedLater = false;
    int m_nAskedAtRefusal = 0;
};

TEST_P(CloseTwiceThenLater, RefusedStaysThenStoresAtALaterClose)
{
    const std::string list = GetParam().pszList;
    int nGroup = 0;
    if (list == "links")
        StoreAlphaAndBeta();
    else if (list == "group_links")
        nGroup = StoreNordWithLinks();
    const Strings before = Stored(list, nGroup);
    Exec(("CREATE TRIGGER refuse_update BEFORE UPDATE ON " + std::string(Table(list)) +
          " BEGIN SELECT RAISE(ABORT, 'gesperrt'); END")
             .c_str());
    CStoreAnswers answers(IDOK);
    m_pAnswers = &answers;
    if (list == "module_list")
    {
        CMldrDlg dlg(nullptr, &m_moduleHost);
        NTest::RunModal(dlg, [&](QWidget* w) {
            Drive(dlg.m_mldrGrid, ColOf(dlg.m_mldrGrid, CMldrDlg::COL_ORT), CMldrDlg::IDC_EXIT, w);
        });
    }
    else if (list == "links")
    {
        CVrknDlg dlg(nullptr, &m_linkHost);
        NTest::RunModal(dlg, [&](QWidget* w) {
            Drive(dlg.m_grCtlg, ColOf(dlg.m_grCtlg, CVrknDlg::COL_NAME), CVrknDlg::IDC_EXIT, w);
        });
    }
    else
    {
        CWrtnGrpDlg dlg(nGroup, nullptr);
        NTest::RunModal(dlg, [&](QWidget* w) {
            Drive(dlg.m_grLinks, ColOf(dlg.m_grLinks, CWrtnGrpDlg::COL_LINK_NAME), CWrtnGrpDlg::IDC_EXIT, w);
        });
    }
    std::string boxes;
    for (const NPlat::MsgBoxArgs& box : m_boxes.Boxes())
        boxes += box.caption.Str() + ": " + box.text.Str() + "\n";
    EXPECT_TRUE(m_bOpenAfterRefusal) << boxes;
    // Up to two questions are allowed at the refusal, one for each of the two closes.
    EXPECT_LE(m_nAskedAtRefusal, 2) << boxes;
    EXPECT_EQ(m_shownAfterRefusal, m_shown) << "the edit kept after the refusal";
    EXPECT_TRUE(m_bClosedLater) << "a later close works; boxes:\n" << boxes;
    const Strings stored = Stored(list, nGroup);
    // The later close must store the shown text exactly once, not lose it and not store it twice.
    EXPECT_EQ(std::count(stored.begin(), stored.end(), m_shown), 1)
        << "shown " << m_shown << " stored " << ::testing::PrintToString(stored) << "; boxes:\n"
        << boxes;
}

// Three lists times four ways: 12 cases.
std::vector<STwiceCase> TwiceCases()
{
    std::vector<STwiceCase> cases;
    for (const char* pszList : {"module_list", "links", "group_links"})
        for (ETwice way : {ETwice::EscapeEscape, ETwice::CloseBoxTwice, ETwice::EscapeThenButton,
                           ETwice::CloseBoxThenEscape})
            cases.push_back({pszList, way});
    return cases;
}

std::string TwiceName(const ::testing::TestParamInfo<STwiceCase>& info)
{
    // Indexed by the ETwice value, so the order must follow the enum's declaration. For example,
    // {"links", ETwice::EscapeThenButton} gives "links_esc_then_button".
    static const char* const ways[] = {"esc_esc", "closebox_twice", "esc_then_button", "closebox_then_esc"};
    return std::string(info.param.pszList) + "_" + ways[static_cast<int>(info.param.way)];
}

INSTANTIATE_TEST_SUITE_P(Lists, CloseTwiceThenLater, ::testing::ValuesIn(TwiceCases()), TwiceName);

} // namespace

namespace
{

// A record edited, another row clicked: the question to store the edit opens; a close (Escape
// pressed meanwhile) is handled in its loop. Every question answered "&Ja": the window closes
// once or stays, without a crash, and the edit is stored once.
class CloseDuringRowChange : public NTest::CWindowsFixture, public ::testing::WithParamInterface<const char*>
{
  protected:
    void SetUp() override
    {
        NTest::CWindowsFixture::SetUp();
        for (int nAsk = 0; nAsk < NAsk::eCount; ++nAsk)
            NAsk::AskFlag(nAsk) = TRUE;
        m_boxes.AnswerAlways(IDOK);
    }
    // Edits row 1, then clicks row 2 to bring up the question to store. The first time the
    // question shows, the timer presses Escape on the grid instead of answering, so the close is
    // handled inside the question's loop. Each question after that is answered "&Ja" and counted.
    void Drive(CGrid& g, int nCol, QWidget* w)
    {
        NTest::ActivateWindowOf(g);
        NTest::ClickCell(g, 1, nCol);
        NTest::TypeText(g.GetWidget(), "Q");
        NTest::PumpFor(10);
        if (QWidget* edit = QApplication::focusWidget(); edit && edit != g.GetWidget())
            NTest::TypeText(edit, "uelle");
        g.SetFocus();
        NTest::PumpFor(20);
        // Row 1 is used as is, with no search for "Licht", and its shown text is what must be
        // stored once.
        m_shown = g.GetCellText(1, nCol).Str();
        bool bEscaped = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal->windowTitle() != "Eintrag speichern")
                return;
            // bEscaped makes the Escape happen only once; it is copied to m_bEscaped to prove the
            // question came at the row change.
            if (!bEscaped)
            {
                bEscaped = true;
                NTest::PressKey(g.GetWidget(), Qt::Key_Escape);
                return;
            }
            ++m_nAsked;
            NTest::ClickToClose(modal, IDOK);
        });
        timer.start();
        NTest::ClickCell(g, 2, nCol);
        // The timer runs only during this pumping and is stopped before the local it captures goes
        // out of scope.
        NTest::PumpFor(600);
        timer.stop();
        m_bEscaped = bEscaped;
        if (w->isVisible())
        {
            NTest::ClickButton(w, CVrknDlg::IDC_EXIT);
            NTest::PumpFor(300);
        }
    }
    std::string m_shown;
    int m_nAsked = 0;
    bool m_bEscaped = false;
};

// Runs the list's dialog, reads the stored names and expects the shown edit exactly once.
TEST_P(CloseDuringRowChange, NoCrashAndTheEditStoredOnce)
{
    const std::string list = GetParam();
    int nGroup = 0;
    Strings stored;
    if (list == "links")
    {
        StoreAlphaAndBeta();
        CVrknDlg dlg(nullptr, &m_linkHost);
        NTest::RunModal(dlg, [&](QWidget* w) { Drive(dlg.m_grCtlg, ColOf(dlg.m_grCtlg, CVrknDlg::COL_NAME), w); });
        for (const CVrknCard& card : NTest::StoredVrknCards())
            stored.push_back(card.m_strName.Str());
    }
    else if (list == "group_links")
    {
        nGroup = StoreNordWithLinks();
        CWrtnGrpDlg dlg(nGroup, nullptr);
        NTest::RunModal(dlg,
                        [&](QWidget* w) { Drive(dlg.m_grLinks, ColOf(dlg.m_grLinks, CWrtnGrpDlg::COL_LINK_NAME), w); });
        stored =
            StoredList("SELECT wgv_Kn FROM wgvF_Vrkn WHERE wgv_MdId = ?", {COleVariant(static_cast<LONG>(nGroup))});
    }
    else
    {
        CMldrDlg dlg(nullptr, &m_moduleHost);
        NTest::RunModal(dlg,
                        [&](QWidget* w) { Drive(dlg.m_mldrGrid, ColOf(dlg.m_mldrGrid, CMldrDlg::COL_ORT), w); });
        stored = StoredList("SELECT MelderOrt FROM MelderS");
    }
    EXPECT_TRUE(m_bEscaped) << "the question to store came at the row change";
    // The stored names and the number of questions answered are printed on failure.
    EXPECT_EQ(std::count(stored.begin(), stored.end(), m_shown), 1)
        << "shown " << m_shown << " stored " << ::testing::PrintToString(stored) << " asked " << m_nAsked;
}

// (The group dialog stores a link's edit at the row change without a question.)
INSTANTIATE_TEST_SUITE_P(Lists, CloseDuringRowChange, ::testing::Values("module_list", "links"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
