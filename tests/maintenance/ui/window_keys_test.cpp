// Every grid of every window that stores, runs or sends its rows, under each key and command that
// could add, remove or empty a row or a cell (Down on the last row, Ctrl+Insert, Delete,
// Backspace, Ctrl+X, Ctrl+V), pressed on each kind of cell of the last row: the row heading, a
// read-only cell, a choice cell, a text cell and a cell being edited, reached by a click (also
// after the list was sorted) or by the keys alone. A record list is also tried empty, and with a
// new record made by its "&Neu" and then left ("&Nein" to storing it) or sorted away from the end.
// After each key the grid shows nothing its window cannot hold (a new row only where the window
// adds records, and there one record not stored at a time, no row less where it keeps them, no
// choice cell outside its list); a record list holds its one new record after Down on its last
// row. Then the window stores or closes, and what is stored is what was shown, the rows the keys
// were not pressed on as they were. The record lists' new record is also deleted and left at the
// close with "&Ja" (stored as shown, or refused with a box and the window kept); Escape pressed
// twice closes each list once; the group dialog at its smallest size shows long link names whole.
#include "editors/ask_flags.h"
#include "editors/bacnet_mngr.h"
#include "editors/ui/bacnet_dlg.h"
#include "editors/ui/mldr_dlg.h"
#include "editors/ui/mldr_info_dlg.h"
#include "editors/ui/mrkr_dlg.h"
#include "link/zntr_mngr.h"
#include "logic/ui/vrkn_dlg.h"
#include "logic/vrkn_io_services.h"
#include "logic/vrkn_mngr.h"
#include "logic/vrkn_zntr_prg.h"
#include "maintenance/ui/wrtn_dlg.h"
#include "maintenance/ui/wrtn_grp_dlg.h"
#include "maintenance/ui/wrtn_tmpl_dlg.h"
#include "maintenance/wrtn_grp_vk_mngr.h"
#include "maintenance/wrtn_tmpl_mngr.h"
#include "project/mldr_card.h"
#include "project/vrkn_services.h"
#include "tests/logic/symbol_text.h"
#include "tests/maintenance/ui/dlg_hosts.h"
#include "tests/maintenance/ui/grid_rows.h"
#include "tests/maintenance/ui/windows_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/ui/columns_whole.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_keys.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace
{

using NTest::ECellKind;
using NTest::EGridKey;
using NTest::SGridCells;
using Strings = std::vector<std::string>;

// How the window is when the keys are pressed.
enum class EStart
{
    Opened,
    Sorted,       // the list sorted by its first column, descending, first
    ByKeys,       // as opened; the cells reached by the keys alone
    Empty,        // a record list without records
    NewRowLeft,   // a record list's "&Neu", typed into, another row clicked, "&Neu" again
    NewRowSorted, // a record list's "&Neu", typed into, then sorted away from the end
};

struct SKeyCase
{
    const char* pszGrid;
    NTest::SGridHolds holds; // what the window can hold
    EGridKey key;
    EStart start = EStart::Opened;
};

std::string CaseName(const SKeyCase& c)
{
    const char* const starts[] = {"_", "_sorted_", "_by_keys_", "_empty_", "_new_row_left_", "_new_row_sorted_"};
    return std::string(c.pszGrid) + starts[static_cast<int>(c.start)] + NTest::KeyName(c.key);
}

void PrintTo(const SKeyCase& c, std::ostream* os)
{
    *os << CaseName(c);
}

// A stored Boolean as the database gives it.
std::string Bool(bool b)
{
    return b ? "-1" : "0";
}

// Answers every question to store or to delete that shows while it lives with the button
// ("&Nein" by default, as a user who only tries the keys does) and notes the questions' titles.
class CAnswerQuestions
{
  public:
    explicit CAnswerQuestions(int nButton = IDCANCEL) : m_nButton(nButton)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible() &&
                (modal->windowTitle() == "Eintrag speichern" || modal->windowTitle() == "Eintrag löschen"))
            {
                m_asked.push_back(modal->windowTitle().toStdString());
                NTest::ClickToClose(modal, m_nButton);
            }
        });
        m_timer.start();
    }

    std::vector<std::string> m_asked; // the questions' titles, in order
    int m_nButton;

  private:
    QTimer m_timer;
};

class WindowKeys : public NTest::CWindowsFixture, public ::testing::WithParamInterface<SKeyCase>
{
  protected:
    void SetUp() override
    {
        NTest::CWindowsFixture::SetUp();
        Exec("UPDATE MelderEA SET Norm = 0");
        for (int nAsk = 0; nAsk < NAsk::eCount; ++nAsk)
            NAsk::AskFlag(nAsk) = TRUE;
        // A refusal's box, "an die Zentrale schicken ?" and the like.
        m_boxes.AnswerAlways(IDNO);
    }

    // The case's key on every kind of cell of the grid's last row (in an empty list on the grid
    // itself first); after each the grid shows nothing its window cannot hold, and the grid offers
    // new rows and empty choices as the window holds them.
    void PressEverywhere(CGrid& grid, const SGridCells& cells,
                         const std::function<CStringArray(int, int)>& choicesOf = {})
    {
        NoteOpened(grid);
        SortAsTheCase(grid);
        const NTest::SGridHolds& holds = GetParam().holds;
        EXPECT_EQ(grid.GetAllowed().bNewRows, holds.bNewRows);
        EXPECT_EQ(grid.GetAllowed().bEmptyChoices, holds.bEmptyChoices);
        const NTest::SGridBefore before{grid.GetRowCount(), m_nWithoutRecordAtOpen};
        const int nNewBefore = NTest::RowsWithoutRecord(grid) - m_nWithoutRecordAtOpen;
        if (grid.GetRowCount() == 1)
            PressOnEmpty(grid);
        for (const ECellKind kind : NTest::kCellKinds)
        {
            if (NTest::PressOn(grid, cells, kind, GetParam().key, GetParam().start == EStart::ByKeys))
            {
                EXPECT_EQ(NTest::NotHeld(grid, before, holds, choicesOf), Strings{})
                    << "kind " << static_cast<int>(kind);
            }
        }
        // Down on the last row leaves one record not stored; another key makes none (the window
        // may have stored its new one when the keys left its row).
        const int nNew = NTest::RowsWithoutRecord(grid) - m_nWithoutRecordAtOpen;
        if (holds.bNewRows && GetParam().key == EGridKey::DownOnLastRow)
        {
            EXPECT_EQ(nNew, 1) << "records not stored";
        }
        else if (holds.bNewRows)
        {
            EXPECT_LE(nNew, nNewBefore) << "records not stored";
        }
    }
    // The rows without a record id the grid shows as its window opened.
    void NoteOpened(const CGrid& grid)
    {
        if (m_nWithoutRecordAtOpen < 0)
            m_nWithoutRecordAtOpen = NTest::RowsWithoutRecord(grid);
    }
    // The case's key in an empty list with the keyboard focus.
    void PressOnEmpty(CGrid& grid)
    {
        NTest::ActivateWindowOf(grid);
        grid.SetFocus();
        NTest::PumpFor(0);
        if (GetParam().key == EGridKey::DownOnLastRow)
            NTest::PressKey(grid.GetWidget(), Qt::Key_Down);
        else if (GetParam().key == EGridKey::CtrlInsert)
            NTest::PressKey(grid.GetWidget(), Qt::Key_Insert, Qt::ControlModifier);
        NTest::PumpFor(10);
    }
    // A case that sorts first: the list sorted by its first column, descending (two clicks on its
    // heading), as a user sorts before he works in it; once per grid. With a new record, sorted so
    // that it is not the last row (ascending where descending leaves it there).
    void SortAsTheCase(CGrid& grid)
    {
        const EStart start = GetParam().start;
        if ((start != EStart::Sorted && start != EStart::NewRowSorted) || !m_sorted.insert(&grid).second)
            return;
        NTest::ClickCell(grid, 0, 1);
        NTest::ClickCell(grid, 0, 1);
        if (start == EStart::NewRowSorted && grid.GetRowData(grid.GetRowCount() - 1) == 0)
            NTest::ClickCell(grid, 0, 1);
    }
    // A case that starts with a new record: the window's "&Neu", the text typed into the cell of
    // the column, then another row clicked (the question to store it answered "&Nein") and "&Neu"
    // again, or the list sorted.
    void NewRowAsTheCase(CGrid& grid, QWidget* w, int nNewCmd, int nTextCol)
    {
        NoteOpened(grid);
        const EStart start = GetParam().start;
        if (start != EStart::NewRowLeft && start != EStart::NewRowSorted)
            return;
        NTest::ClickButton(w, nNewCmd);
        const int nRow = grid.GetFocusCell().row;
        ASSERT_GT(nRow, 0);
        ASSERT_EQ(grid.GetRowData(nRow), 0U);
        NTest::ClickCell(grid, nRow, nTextCol);
        NTest::TypeText(grid.GetWidget(), "N");
        NTest::PumpFor(10);
        if (QWidget* edit = QApplication::focusWidget(); edit && edit != grid.GetWidget())
            NTest::TypeText(edit, "eu");
        grid.SetFocus();
        NTest::PumpFor(10);
        if (start == EStart::NewRowLeft)
        {
            NTest::ClickCell(grid, nRow == 1 ? 2 : 1, nTextCol);
            NTest::PumpFor(50);
            NTest::ClickButton(w, nNewCmd);
            EXPECT_LE(NTest::RowsWithoutRecord(grid) - m_nWithoutRecordAtOpen, 1) << "records not stored";
        }
        else
            SortAsTheCase(grid);
    }
    bool StartsEmpty() const
    {
        return GetParam().start == EStart::Empty;
    }
    // The rows (key first, before the first ","), stored before and after: every row but the
    // one the keys were pressed on is as it was.
    static void ExpectOthersKept(const Strings& before, const Strings& after, const std::string& pressed)
    {
        for (const std::string& row : before)
        {
            if (row.substr(0, row.find(',')) != pressed)
            {
                EXPECT_NE(std::find(after.begin(), after.end(), row), after.end())
                    << row << " changed: " << ::testing::PrintToString(after);
            }
        }
    }

    // The rows of stored records (a row the user added and that is not stored yet left out).
    static Strings StoredRows(const CGrid& grid, std::initializer_list<int> ids)
    {
        Strings rows;
        const Strings all = NTest::GridRows(grid, ids);
        for (int r = 1; r < grid.GetRowCount(); ++r)
            if (grid.GetRowData(r) != 0)
                rows.push_back(all[static_cast<std::size_t>(r - 1)]);
        return Sorted(rows);
    }
    // The window's record still changed is stored. True when the window refused it: then a box
    // says why, and the window stores nothing when it closes (the user gives the change up).
    template <class TDlg> bool Refused(TDlg& dlg, QWidget* w, int nSave)
    {
        if (!dlg.m_bModified)
            return false;
        const int nBoxes = m_boxes.Count();
        NTest::ClickButton(w, nSave);
        if (!dlg.m_bModified)
            return false;
        EXPECT_GT(m_boxes.Count(), nBoxes) << "a refused store says why";
        return true;
    }
    std::string BoxTexts() const
    {
        std::string texts;
        for (const NPlat::MsgBoxArgs& box : m_boxes.Boxes())
            texts += box.text.Str() + "\n";
        return texts;
    }

    void RunModuleList();
    void RunModuleIo();
    void RunModuleInfo(bool bOutputs);
    void RunMarkers();
    void RunBACnet();
    void RunLinkEditor(const std::string& grid);
    void RunGroupDialog(const std::string& grid);
    void RunRunDialog(bool bGroups);
    void RunTemplate(bool bDampers);

    CAnswerQuestions m_questions;
    std::set<const CGrid*> m_sorted;
    int m_nWithoutRecordAtOpen = -1;
};

void WindowKeys::RunModuleList()
{
    if (StartsEmpty())
    {
        Exec("DELETE FROM MelderEA");
        Exec("DELETE FROM MelderS");
    }
    const char* const pszStored = "SELECT MelderSNr,MelderOrt,MelderNorm FROM MelderS";
    const Strings before = StoredList(pszStored);
    Strings shown;
    std::string pressed;
    bool bRefused = false;
    CMldrDlg dlg(nullptr, &m_moduleHost);
    NTest::RunModal(dlg, [&](QWidget* w) {
        CGrid& g = dlg.m_mldrGrid;
        NewRowAsTheCase(g, w, CMldrDlg::IDC_NEW, ColOf(g, CMldrDlg::COL_ORT));
        SortAsTheCase(g);
        pressed = g.GetCellTextById(g.GetRowCount() - 1, CMldrDlg::COL_SNR).Str();
        // The last module is a "Kabo": its "Klappe" is read-only.
        PressEverywhere(g, {.nReadOnly = ColOf(g, CMldrDlg::COL_DEVTYPE),
                            .nText = ColOf(g, CMldrDlg::COL_ORT),
                            .nChoice = ColOf(g, CMldrDlg::COL_NORM)});
        bRefused = Refused(dlg, w, CMldrDlg::IDC_SAVE);
        shown = StoredRows(g, {CMldrDlg::COL_SNR, CMldrDlg::COL_ORT, CMldrDlg::COL_NORM});
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    for (std::string& row : shown)
    {
        // The normal state as stored.
        const std::size_t at = row.rfind('|');
        row = row.substr(0, at) + "|" + std::to_string(NMldr::StateFromText(CString(row.substr(at + 1))));
        std::replace(row.begin(), row.end(), '|', ',');
    }
    EXPECT_EQ(StoredList(pszStored), bRefused ? before : Sorted(shown)) << BoxTexts();
    ExpectOthersKept(before, StoredList(pszStored), pressed);
}

void WindowKeys::RunModuleIo()
{
    const char* const pszStored = "SELECT Bez,Norm,EABenutzt FROM MelderEA WHERE MelderSnr = '0000005'";
    const Strings before = StoredList(pszStored);
    Strings opened, shown;
    std::string pressed;
    bool bRefused = false;
    CMldrDlg dlg(nullptr, &m_moduleHost);
    NTest::RunModal(dlg, [&](QWidget* w) {
        CGrid& io = dlg.m_ioGrid;
        // The rows as stored: identifier, normal state, used.
        const auto rows = [&io] {
            Strings rows;
            for (const std::string& row : NTest::GridRows(io, {CMldrDlg::IO_BEZ, CMldrDlg::IO_NORM, CMldrDlg::IO_USED}))
            {
                const std::size_t a = row.find('|'), b = row.rfind('|');
                rows.push_back(row.substr(0, a) + "," +
                               std::to_string(NMldr::StateFromText(CString(row.substr(a + 1, b - a - 1)))) + "," +
                               Bool(row.substr(b + 1) == "Ja"));
            }
            return Sorted(rows);
        };
        // The module's rows are those of its type.
        NTest::ClickCell(dlg.m_mldrGrid, NTest::FindRow(dlg.m_mldrGrid, CMldrDlg::COL_SNR, "0000005"), 1);
        opened = rows();
        SortAsTheCase(io);
        pressed = io.GetCellTextById(io.GetRowCount() - 1, CMldrDlg::IO_BEZ).Str();
        PressEverywhere(io, {.nReadOnly = ColOf(io, CMldrDlg::IO_TYP),
                             .nText = ColOf(io, CMldrDlg::IO_BEZ),
                             .nChoice = ColOf(io, CMldrDlg::IO_NORM)});
        bRefused = Refused(dlg, w, CMldrDlg::IDC_SAVE);
        shown = rows();
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    EXPECT_EQ(StoredList(pszStored), bRefused ? before : shown) << BoxTexts();
    if (!bRefused)
        ExpectOthersKept(opened, StoredList(pszStored), pressed);
}

void WindowKeys::RunModuleInfo(bool bOutputs)
{
    const char* const pszStored = "SELECT Bez,Norm FROM MelderEA WHERE MelderSnr = '0000005'";
    const Strings before = StoredList(pszStored);
    Strings shown;
    std::string pressed;
    CMldrInfoDlg dlg("0000005", 0x1, 0x2, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        CGrid& g = bOutputs ? dlg.m_gridOut : dlg.m_gridIn;
        const int nBase = CMldrInfoDlg::COL_BEZ + (bOutputs ? CMldrInfoDlg::COL_OUT_OFFSET : 0);
        // An edit changes only the row edited.
        SortAsTheCase(g);
        pressed = g.GetCellTextById(g.GetRowCount() - 1, nBase).Str();
        PressEverywhere(g, {.nReadOnly = ColOf(g, nBase), .nChoice = ColOf(g, nBase + 2)});
        for (const CGrid* pGrid : {&dlg.m_gridIn, &dlg.m_gridOut})
        {
            const int nId = CMldrInfoDlg::COL_BEZ + (pGrid == &dlg.m_gridOut ? CMldrInfoDlg::COL_OUT_OFFSET : 0);
            for (const std::string& row : NTest::GridRows(*pGrid, {nId, nId + 2}))
                shown.push_back(row.substr(0, row.find('|')) + "," +
                                std::to_string(NMldr::StateFromText(CString(row.substr(row.find('|') + 1)))));
        }
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(StoredList(pszStored), Sorted(shown));
    ExpectOthersKept(before, StoredList(pszStored), pressed);
}

void WindowKeys::RunMarkers()
{
    if (StartsEmpty())
        Exec("DELETE FROM MelderEA WHERE Typ = 'M'");
    else
    {
        AddIo("Alarm", "M", 2);
        AddIo("Zuluft", "M", 3);
    }
    const char* const pszStored = "SELECT Bez,EABenutzt FROM MelderEA WHERE Typ = 'M'";
    const Strings before = StoredList(pszStored);
    Strings shown;
    std::string pressed;
    bool bRefused = false;
    CMrkrDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        CGrid& g = dlg.m_grid;
        NewRowAsTheCase(g, w, CMrkrDlg::IDC_NEW, ColOf(g, CMrkrDlg::COL_NAME));
        SortAsTheCase(g);
        pressed = g.GetCellTextById(g.GetRowCount() - 1, CMrkrDlg::COL_NAME).Str();
        PressEverywhere(g, {.nReadOnly = ColOf(g, CMrkrDlg::COL_NR),
                            .nText = ColOf(g, CMrkrDlg::COL_NAME),
                            .nChoice = ColOf(g, CMrkrDlg::COL_USED)});
        bRefused = Refused(dlg, w, CMrkrDlg::IDC_SAVE);
        for (std::string row : StoredRows(g, {CMrkrDlg::COL_NAME, CMrkrDlg::COL_USED}))
            shown.push_back(row.substr(0, row.find('|')) + "," + Bool(row.substr(row.find('|') + 1) == "Ja"));
        NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
    });
    EXPECT_EQ(StoredList(pszStored), bRefused ? before : Sorted(shown)) << BoxTexts();
    ExpectOthersKept(before, StoredList(pszStored), pressed);
}

void WindowKeys::RunBACnet()
{
    {
        CBACnetMngr mngr;
        ASSERT_TRUE(mngr.OnReassignObjects());
    }
    Strings shown, stored;
    CBACnetDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        CGrid& g = dlg.m_grid;
        using M = CBACnetMngr;
        // Objects other than inputs and outputs have no alarm value and no event bits.
        const auto choicesOf = [&g](int nRow, int nCol) {
            CStringArray list;
            list.Copy(*g.GetColumns().GetChoicesAt(nCol));
            const CString strObject = g.GetCellTextById(nRow, M::eColObject);
            if (strObject.Find("BI_") != 0 && strObject.Find("BO_") != 0)
                list.Add(nCol == ColOf(g, M::eColAlarm) ? "" : M::EventEnableText(-1));
            return list;
        };
        PressEverywhere(
            g,
            {.nReadOnly = ColOf(g, M::eColObject), .nText = ColOf(g, M::eColDescr), .nChoice = ColOf(g, M::eColAlarm)},
            choicesOf);
        for (int r = 1; r < g.GetRowCount(); ++r)
        {
            const CString strObject = g.GetCellTextById(r, M::eColObject);
            if (strObject.Find("BI_") != 0 && strObject.Find("BO_") != 0)
                continue;
            shown.push_back(g.GetCellTextById(r, M::eColName).Str() + "," + g.GetCellTextById(r, M::eColDescr).Str() +
                            "," + Bool(g.GetCellTextById(r, M::eColAlarm) == "TRUE") + "," +
                            std::to_string(M::EventEnableValue(g.GetCellTextById(r, M::eColEvent))));
        }
        NTest::ClickButton(w, IDCANCEL);
    });
    for (const std::string& row : shown)
        stored.push_back(Rows("SELECT Bez,BACobjectDesc,BACalarmVal,BACeventEnable FROM MelderEA WHERE Bez = ?",
                              {CString(row.substr(0, row.find(',')))})
                             .substr(0, row.size()));
    EXPECT_EQ(Sorted(stored), Sorted(shown));
}

void WindowKeys::RunLinkEditor(const std::string& grid)
{
    if (!StartsEmpty())
        StoreAlphaAndBeta();
    // Per link: name|disabled: outputs (in name order: their order drives nothing) = condition.
    const auto outputs = [](Strings outs) {
        std::string text;
        for (const std::string& out : Sorted(std::move(outs)))
            text += " " + out;
        return text;
    };
    const auto storedLinks = [&outputs] {
        Strings links;
        for (const CVrknCard& card : NTest::StoredVrknCards())
        {
            Strings outs;
            for (const CVrknCard::COut& out : card.m_outs)
                outs.push_back((out.m_bNot ? "!" : "") + out.m_strName.Str());
            links.push_back(card.m_strName.Str() + "|" + (card.m_bDisabled ? "Ja" : "Nein") + ":" + outputs(outs) +
                            " = " + NTest::Text(card.m_condition));
        }
        return Sorted(links);
    };
    const Strings before = storedLinks();
    Strings shown;
    bool bRefused = false;
    CVrknDlg dlg(nullptr, &m_linkHost);
    NTest::RunModal(dlg, [&](QWidget* w) {
        if (grid == "links")
        {
            NewRowAsTheCase(dlg.m_grCtlg, w, CVrknDlg::IDC_NEW, ColOf(dlg.m_grCtlg, CVrknDlg::COL_NAME));
            PressEverywhere(dlg.m_grCtlg, {.nText = ColOf(dlg.m_grCtlg, CVrknDlg::COL_NAME),
                                           .nChoice = ColOf(dlg.m_grCtlg, CVrknDlg::COL_DISABLED)});
        }
        else if (grid == "link_outputs")
            PressEverywhere(dlg.m_grOuts, {.nReadOnly = 1, .nChoice = ColOf(dlg.m_grOuts, CVrknOutGrid::COL_NOT)});
        else if (grid == "link_condition")
            PressEverywhere(dlg.m_grCond, {.nReadOnly = ColOf(dlg.m_grCond, CVrknCondGrid::COL_OPERAND),
                                           .nText = ColOf(dlg.m_grCond, CVrknCondGrid::COL_PREFIX),
                                           .nChoice = ColOf(dlg.m_grCond, CVrknCondGrid::COL_OP),
                                           .pszTyped = "N"});
        else
            PressEverywhere(grid == "link_free_outputs" ? dlg.m_grFree : dlg.m_grInputs, {.nReadOnly = 1});
        bRefused = Refused(dlg, w, CVrknDlg::IDC_SAVE);
        // The links shown: the one edited with its outputs and condition, the others as stored.
        const Strings all = storedLinks();
        for (int r = 1; r < dlg.m_grCtlg.GetRowCount(); ++r)
        {
            if (dlg.m_grCtlg.GetRowData(r) == 0)
                continue;
            std::string link = NTest::GridRows(dlg.m_grCtlg, {CVrknDlg::COL_NAME, CVrknDlg::COL_DISABLED})
                                   .at(static_cast<std::size_t>(r - 1)) +
                               ":";
            if (r == dlg.CurRow())
            {
                Strings outs;
                for (const CVrknOutGrid::COutRow& out : dlg.m_grOuts.GetOutputs())
                    outs.push_back((out.bNot ? "!" : "") + out.strName.Str());
                link += outputs(outs) + " = " + NTest::Text(dlg.m_grCond.GetCondition());
            }
            else
                for (const std::string& stored : all)
                    if (stored.rfind(link, 0) == 0)
                        link = stored;
            shown.push_back(link);
        }
        NTest::ClickButton(w, CVrknDlg::IDC_EXIT);
    });
    EXPECT_EQ(storedLinks(), bRefused ? before : Sorted(shown)) << BoxTexts();
}

void WindowKeys::RunGroupDialog(const std::string& grid)
{
    const int nId = StoreNordWithLinks();
    const std::string before = StoredLinks(nId);
    Strings dampers, links;
    std::string edited;
    bool bRefused = false;
    CWrtnGrpDlg dlg(nId, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::EnterLink(dlg, "Licht");
        if (grid == "group_dampers")
            PressEverywhere(dlg.m_grDampers, {.nReadOnly = ColOf(dlg.m_grDampers, CWrtnGrpDlg::COL_SNR)});
        else if (grid == "group_links")
        {
            NewRowAsTheCase(dlg.m_grLinks, w, CWrtnGrpDlg::IDC_NEW_LINK,
                            ColOf(dlg.m_grLinks, CWrtnGrpDlg::COL_LINK_NAME));
            PressEverywhere(dlg.m_grLinks, {.nText = ColOf(dlg.m_grLinks, CWrtnGrpDlg::COL_LINK_NAME),
                                            .nChoice = ColOf(dlg.m_grLinks, CWrtnGrpDlg::COL_LINK_DISABLED)});
        }
        else if (grid == "group_link_outputs")
            PressEverywhere(dlg.m_grOuts, {.nReadOnly = 1, .nChoice = ColOf(dlg.m_grOuts, CVrknOutGrid::COL_NOT)});
        else if (grid == "group_link_condition")
            PressEverywhere(dlg.m_grCond, {.nReadOnly = ColOf(dlg.m_grCond, CVrknCondGrid::COL_OPERAND),
                                           .nText = ColOf(dlg.m_grCond, CVrknCondGrid::COL_PREFIX),
                                           .nChoice = ColOf(dlg.m_grCond, CVrknCondGrid::COL_OP),
                                           .pszTyped = "N"});
        else
            PressEverywhere(grid == "group_free_outputs" ? dlg.m_grFree : dlg.m_grInputs, {.nReadOnly = 1});
        const int nBoxes = m_boxes.Count();
        if (dlg.m_bLinkModified)
            NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE_LINK);
        if (dlg.m_bGroupModified)
            NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE);
        bRefused = dlg.m_bLinkModified || dlg.m_bGroupModified;
        if (bRefused)
        {
            EXPECT_GT(m_boxes.Count(), nBoxes) << "a refused store says why";
        }
        dampers = Sorted(Column(dlg.m_grDampers, CWrtnGrpDlg::COL_OBJ));
        links = StoredRows(dlg.m_grLinks, {CWrtnGrpDlg::COL_LINK_NAME});
        const int nRow = dlg.m_grLinks.GetRecordRow();
        if (nRow > 0 && dlg.m_grLinks.GetRowData(nRow) != 0)
        {
            edited = dlg.m_grLinks.GetCellTextById(nRow, CWrtnGrpDlg::COL_LINK_NAME).Str() + ":";
            for (const CVrknOutGrid::COutRow& out : dlg.m_grOuts.GetOutputs())
                edited += std::string(out.bNot ? " !" : " ") + out.strName.Str();
            edited += " = " + NTest::Text(dlg.m_grCond.GetCondition()) + ";";
        }
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
    });
    std::string members;
    for (const std::string& name : dampers)
        members += name + ",Nord;";
    EXPECT_EQ(Members(nId), members);
    if (bRefused)
    {
        EXPECT_EQ(StoredLinks(nId), before) << BoxTexts();
        return;
    }
    EXPECT_EQ(StoredList("SELECT wgv_Kn FROM wgvF_Vrkn WHERE wgv_MdId = ?", {COleVariant(static_cast<LONG>(nId))}),
              links);
    if (!edited.empty())
    {
        // "name(kind):" as stored, the kind left out.
        std::string all = StoredLinks(nId);
        for (std::size_t at = all.find('('); at != std::string::npos; at = all.find('('))
            all.erase(at, all.find(')', at) - at + 1);
        EXPECT_NE(all.find(edited), std::string::npos) << all << "\nshown: " << edited;
    }
}

void WindowKeys::RunRunDialog(bool bGroups)
{
    StoreQuartalForARun();
    Strings shown;
    std::string pressed;
    CWrtnDlg dlg(eWrtnDlgRun, 0, 7, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::TypeInto(w, CWrtnDlg::IDC_NAME, "Quartal 1");
        if (bGroups)
            PressEverywhere(dlg.m_grpGrid, {.nReadOnly = ColOf(dlg.m_grpGrid, CWrtnDlg::COL_GRP_NAME),
                                            .nChoice = ColOf(dlg.m_grpGrid, CWrtnDlg::COL_GRP_CHECK)});
        else
        {
            SortAsTheCase(dlg.m_grid);
            pressed = dlg.m_grid.GetCellTextById(dlg.m_grid.GetRowCount() - 1, CWrtnDlg::COL_OBJ).Str();
            PressEverywhere(dlg.m_grid, {.nReadOnly = ColOf(dlg.m_grid, CWrtnDlg::COL_OBJ),
                                         .nChoice = ColOf(dlg.m_grid, CWrtnDlg::COL_CHECK)});
        }
        for (const std::string& row : NTest::GridRows(dlg.m_grid, {CWrtnDlg::COL_OBJ, CWrtnDlg::COL_CHECK}))
            shown.push_back(row.substr(0, row.find('|')) + "," + Bool(row.substr(row.find('|') + 1) == "Ja"));
        NTest::ClickButton(w, CWrtnDlg::IDC_SAVE);
    });
    EXPECT_EQ(shown.size(), 3U);
    EXPECT_EQ(StoredList("SELECT Klappe,\"Check\" FROM Wartungspos"), Sorted(shown)) << "the run tests what it shows";
    // Every damper of the template is tested, but perhaps the one the keys were pressed on.
    ExpectOthersKept({"K-F1,-1", "K-F2,-1", "K-N1,-1"}, Sorted(shown), pressed);
}

void WindowKeys::RunTemplate(bool bDampers)
{
    const int nTmpl = StoreQuartalTemplate();
    Strings shown;
    CWrtnTmplDlg dlg(nTmpl, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        PressEverywhere(bDampers ? dlg.m_mldrGrid : dlg.m_grpGrid, {.nReadOnly = 1});
        shown = Sorted(NTest::GridRows(dlg.m_grpGrid, {CWrtnTmplDlg::COL_GROUP}));
        NTest::ClickButton(w, CWrtnTmplDlg::IDC_BEENDEN);
    });
    EXPECT_EQ(StoredList(("SELECT wg_Kn FROM wgF_WrtnGrp WHERE wg_WtId = " + std::to_string(nTmpl)).c_str()), shown);
}

TEST_P(WindowKeys, WhatIsStoredOrRunIsWhatIsShown)
{
    const std::string grid = GetParam().pszGrid;
    if (grid == "module_list")
        RunModuleList();
    else if (grid == "module_io")
        RunModuleIo();
    else if (grid.rfind("module_info", 0) == 0)
        RunModuleInfo(grid == "module_info_outputs");
    else if (grid == "markers")
        RunMarkers();
    else if (grid == "bacnet_objects")
        RunBACnet();
    else if (grid.rfind("link", 0) == 0)
        RunLinkEditor(grid);
    else if (grid.rfind("group_", 0) == 0)
        RunGroupDialog(grid);
    else if (grid.rfind("run_", 0) == 0)
        RunRunDialog(grid == "run_groups");
    else
        RunTemplate(grid == "template_dampers");
}

std::vector<SKeyCase> Cases()
{
    // The record lists add records at their end; the Delete key on a row asks there ("&Nein"
    // keeps it). A link's outputs and condition lose the row, as the group's dampers leave the
    // group; a link's operator may be empty.
    constexpr NTest::SGridHolds kNothing{}, kRecords{.bNewRows = true}, kRowsGo{.bRowsGo = true},
        kCondition{.bRowsGo = true, .bEmptyChoices = true};
    const struct
    {
        const char* pszGrid;
        NTest::SGridHolds holds;
    } grids[] = {{"module_list", kRecords},
                 {"module_io", kNothing},
                 {"module_info_inputs", kNothing},
                 {"module_info_outputs", kNothing},
                 {"markers", kRecords},
                 {"bacnet_objects", kNothing},
                 {"links", kRecords},
                 {"link_outputs", kRowsGo},
                 {"link_condition", kCondition},
                 {"link_free_outputs", kNothing},
                 {"link_inputs", kNothing},
                 {"group_dampers", kRowsGo},
                 {"group_links", kRecords},
                 {"group_link_outputs", kRowsGo},
                 {"group_link_condition", kCondition},
                 {"group_free_outputs", kNothing},
                 {"group_inputs", kNothing},
                 {"run_dampers", kNothing},
                 {"run_groups", kNothing},
                 {"template_groups", kNothing},
                 {"template_dampers", kNothing}};
    std::vector<SKeyCase> cases;
    for (const auto& g : grids)
        for (const EGridKey key : NTest::kGridKeys)
        {
            for (const EStart start : {EStart::Opened, EStart::Sorted, EStart::ByKeys})
                cases.push_back({g.pszGrid, g.holds, key, start});
            // A record list empty or with a new record, under the keys that add rows (a group
            // always shows its two standard links).
            if (!g.holds.bNewRows || (key != EGridKey::DownOnLastRow && key != EGridKey::CtrlInsert))
                continue;
            for (const EStart start : {EStart::Empty, EStart::NewRowLeft, EStart::NewRowSorted})
                if (start != EStart::Empty || std::string(g.pszGrid) != "group_links")
                    cases.push_back({g.pszGrid, g.holds, key, start});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Grids, WindowKeys, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SKeyCase>& info) { return CaseName(info.param); });

// The record lists (modules, markers, links, a group's links) under a user's ways with a new
// record: an empty list's new row given up with Escape and asked for again, a new row sorted
// away from the end and then Down or Ctrl+Insert, a new row deleted, a new row left at the
// window's close with "&Ja" or "&Nein" to storing it. The list holds one new record at a time,
// and what is stored is what was shown, or the store is refused with a box saying why.
enum class ENewRowWay
{
    EmptyEscapeDown,  // empty list: Down, Escape, Down
    SortedThenDown,   // "&Neu", typed, heading sorted, Down on the last row, Ctrl+Insert
    NewThenDelete,    // "&Neu", typed, "&Löschen", "&Ja"
    NewThenCloseYes,  // "&Neu", typed, "&Beenden", "&Ja" to storing
    NewThenCloseNo,   // "&Neu", typed, "&Beenden", "&Nein" to storing
};

struct SListCase
{
    const char* pszList;
    ENewRowWay way;
};

std::string ListCaseName(const SListCase& p)
{
    const char* const ways[] = {"empty_Escape_Down", "sorted_then_Down", "new_then_delete", "new_then_close_yes",
                                "new_then_close_no"};
    return std::string(p.pszList) + "_" + ways[static_cast<int>(p.way)];
}

void PrintTo(const SListCase& p, std::ostream* os)
{
    *os << ListCaseName(p);
}

// A record list: its grid, its buttons, the column typed into, what its records are stored as.
struct SList
{
    CGrid* pGrid = nullptr;
    int nNew = 0;
    int nDelete = 0;
    int nExit = 0;
    int nTextCol = 0;
};

class RecordLists : public NTest::CWindowsFixture, public ::testing::WithParamInterface<SListCase>
{
  protected:
    void SetUp() override
    {
        NTest::CWindowsFixture::SetUp();
        for (int nAsk = 0; nAsk < NAsk::eCount; ++nAsk)
            NAsk::AskFlag(nAsk) = TRUE;
        m_boxes.AnswerAlways(IDOK);
    }

    // The names stored (the column typed into), sorted.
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
        return StoredList("SELECT wgv_Kn FROM wgvF_Vrkn WHERE wgv_MdId = ?", {COleVariant(static_cast<LONG>(nGroup))});
    }
    // The names the grid shows, sorted.
    static Strings Shown(const SList& l)
    {
        Strings names;
        for (int r = 1; r < l.pGrid->GetRowCount(); ++r)
            names.push_back(l.pGrid->GetCellText(r, l.nTextCol).Str());
        return Sorted(names);
    }
    // The rows of records not stored yet: "*" or without a record id, the window's own entries
    // without a record id as it opened left out.
    int NewRows(const CGrid& grid) const
    {
        return NTest::RowsWithoutRecord(grid) - m_nFixed;
    }

    void Type(CGrid& grid, int nRow, int nCol, const char* pszText)
    {
        NTest::ClickCell(grid, nRow, nCol);
        NTest::TypeText(grid.GetWidget(), QString::fromUtf8(pszText).left(1));
        NTest::PumpFor(10);
        if (QWidget* edit = QApplication::focusWidget(); edit && edit != grid.GetWidget())
            NTest::TypeText(edit, QString::fromUtf8(pszText).mid(1));
        grid.SetFocus();
        NTest::PumpFor(10);
    }

    // The way with the list in its window.
    void Drive(const SList& l, QWidget* w, Strings& shownAtClose)
    {
        CGrid& g = *l.pGrid;
        m_nFixed = NTest::RowsWithoutRecord(g);
        NTest::ActivateWindowOf(g);
        const ENewRowWay way = GetParam().way;
        if (way == ENewRowWay::EmptyEscapeDown)
        {
            ASSERT_EQ(g.GetRowCount() - m_nFixed, 1) << "the list is empty";
            g.SetFocus();
            NTest::PumpFor(0);
            NTest::PressKey(g.GetWidget(), Qt::Key_Down);
            NTest::PumpFor(10);
            EXPECT_EQ(NewRows(g), 1) << "Down in the empty list";
            NTest::PressKey(QApplication::focusWidget() ? QApplication::focusWidget() : g.GetWidget(), Qt::Key_Escape);
            NTest::PumpFor(50);
            // Escape outside an edit closes the window as its "&Beenden" does.
            if (!w->isVisible())
            {
                RecordProperty("escape_closed", "yes");
                return;
            }
            const int nAfterEscape = g.GetRowCount();
            NTest::ActivateWindowOf(g);
            g.SetFocus();
            NTest::PumpFor(0);
            NTest::PressKey(g.GetWidget(), Qt::Key_End);
            NTest::PressKey(g.GetWidget(), Qt::Key_Down);
            NTest::PumpFor(10);
            EXPECT_LE(NewRows(g), 1) << "after Escape and Down: " << nAfterEscape << " -> " << g.GetRowCount();
            EXPECT_LE(g.GetRowCount() - m_nFixed, 2);
        }
        else
        {
            NTest::ClickButton(w, l.nNew);
            const int nRow = g.GetFocusCell().row;
            ASSERT_GT(nRow, 0);
            Type(g, nRow, l.nTextCol, "Probe");
            m_typed = g.GetCellText(nRow, l.nTextCol).Str();
            ASSERT_FALSE(m_typed.empty());
            EXPECT_EQ(NewRows(g), 1);
            if (way == ENewRowWay::SortedThenDown)
            {
                NTest::ClickCell(g, 0, l.nTextCol);
                NTest::PumpFor(50);
                if (g.GetRowData(g.GetRowCount() - 1) == 0)
                    NTest::ClickCell(g, 0, l.nTextCol);
                NTest::PumpFor(50);
                for (const bool bCtrlInsert : {false, true})
                {
                    NTest::ClickCell(g, g.GetRowCount() - 1, l.nTextCol);
                    NTest::PumpFor(50);
                    NTest::ActivateWindowOf(g);
                    g.SetFocus();
                    NTest::PumpFor(0);
                    if (bCtrlInsert)
                        NTest::PressKey(g.GetWidget(), Qt::Key_Insert, Qt::ControlModifier);
                    else
                        NTest::PressKey(g.GetWidget(), Qt::Key_Down);
                    NTest::PumpFor(50);
                    EXPECT_LE(NewRows(g), 1) << (bCtrlInsert ? "Ctrl+Insert" : "Down") << " after the sort";
                }
            }
            else if (way == ENewRowWay::NewThenDelete)
            {
                m_bDeleteEnabled = NTest::IsEnabled(w, l.nDelete);
                NTest::ClickButton(w, l.nDelete);
                NTest::PumpFor(50);
                if (m_bDeleteEnabled)
                {
                    EXPECT_EQ(NewRows(g), 0) << "the new row deleted: " << ::testing::PrintToString(Shown(l));
                }
            }
        }
        shownAtClose = Shown(l);
        NTest::ClickButton(w, l.nExit);
        NTest::PumpFor(50);
        if (w->isVisible() && m_pAnswers)
        {
            // The store refused: the window stays with a box that says why; then "&Nein".
            m_bRefusedAtClose = true;
            m_pAnswers->m_nButton = IDCANCEL;
            NTest::ClickButton(w, l.nExit);
            NTest::PumpFor(50);
        }
    }

    // The list's window opened, the drive given its list.
    void OpenList(const std::string& list, int nGroup, const std::function<void(const SList&, QWidget*)>& drive)
    {
        if (list == "module_list")
        {
            CMldrDlg dlg(nullptr, &m_moduleHost);
            NTest::RunModal(dlg, [&](QWidget* w) {
                drive({&dlg.m_mldrGrid, CMldrDlg::IDC_NEW, CMldrDlg::IDC_DELETE, CMldrDlg::IDC_EXIT,
                       ColOf(dlg.m_mldrGrid, CMldrDlg::COL_ORT)},
                      w);
            });
        }
        else if (list == "markers")
        {
            CMrkrDlg dlg;
            NTest::RunModal(dlg, [&](QWidget* w) {
                drive({&dlg.m_grid, CMrkrDlg::IDC_NEW, CMrkrDlg::IDC_DELETE, CMrkrDlg::IDC_EXIT,
                       ColOf(dlg.m_grid, CMrkrDlg::COL_NAME)},
                      w);
            });
        }
        else if (list == "links")
        {
            CVrknDlg dlg(nullptr, &m_linkHost);
            NTest::RunModal(dlg, [&](QWidget* w) {
                drive({&dlg.m_grCtlg, CVrknDlg::IDC_NEW, CVrknDlg::IDC_DELETE, CVrknDlg::IDC_EXIT,
                       ColOf(dlg.m_grCtlg, CVrknDlg::COL_NAME)},
                      w);
            });
        }
        else
        {
            CWrtnGrpDlg dlg(nGroup, nullptr);
            NTest::RunModal(dlg, [&](QWidget* w) {
                NTest::EnterLink(dlg, "Licht");
                drive({&dlg.m_grLinks, CWrtnGrpDlg::IDC_NEW_LINK, CWrtnGrpDlg::IDC_DELETE_LINK, CWrtnGrpDlg::IDC_EXIT,
                       ColOf(dlg.m_grLinks, CWrtnGrpDlg::COL_LINK_NAME)},
                      w);
            });
        }
    }

    int m_nFixed = 0;
    bool m_bDeleteEnabled = true;
    bool m_bRefusedAtClose = false;
    CAnswerQuestions* m_pAnswers = nullptr;
    std::string m_typed; // what the new row shows after the typing
};

TEST_P(RecordLists, OneNewRecordAndWhatIsStoredIsWhatWasShown)
{
    const std::string list = GetParam().pszList;
    const ENewRowWay way = GetParam().way;
    const bool bEmpty = way == ENewRowWay::EmptyEscapeDown;
    int nGroup = 0;
    if (list == "module_list" && bEmpty)
    {
        Exec("DELETE FROM MelderEA");
        Exec("DELETE FROM MelderS");
    }
    else if (list == "markers")
    {
        if (bEmpty)
            Exec("DELETE FROM MelderEA WHERE Typ = 'M'");
        else
        {
            AddIo("Alarm", "M", 2);
            AddIo("Zuluft", "M", 3);
        }
    }
    else if (list == "links" && !bEmpty)
        StoreAlphaAndBeta();
    else if (list == "group_links")
        nGroup = StoreNordWithLinks();
    const Strings before = Stored(list, nGroup);
    // "&Ja" to storing the new row at the close, else "&Nein"; "&Ja" to deleting it.
    CAnswerQuestions answers(way == ENewRowWay::NewThenCloseNo ? IDCANCEL : IDOK);
    m_pAnswers = &answers;
    Strings shown;
    OpenList(list, nGroup, [&](const SList& l, QWidget* w) { Drive(l, w, shown); });
    const Strings stored = Stored(list, nGroup);
    const std::string boxes = [this] {
        std::string texts;
        for (const NPlat::MsgBoxArgs& box : m_boxes.Boxes())
            texts += box.text.Str() + "\n";
        return texts;
    }();
    if (way == ENewRowWay::EmptyEscapeDown)
    {
        EXPECT_EQ(stored, before) << "nothing typed, nothing stored";
    }
    if (way == ENewRowWay::NewThenDelete)
    {
        // "&Löschen" waits for a stored record in some lists: the new row then stays.
        RecordProperty("delete_offered", m_bDeleteEnabled ? "yes" : "no");
    }
    if (m_bRefusedAtClose)
    {
        EXPECT_FALSE(boxes.empty()) << "a refused store says why";
    }
    if (way == ENewRowWay::NewThenCloseNo || m_bRefusedAtClose)
    {
        Strings kept = shown;
        if (const auto at = std::find(kept.begin(), kept.end(), m_typed); at != kept.end())
            kept.erase(at);
        // The group's standard links stay shown whether stored or not.
        if (list != "group_links")
        {
            EXPECT_EQ(stored, kept) << boxes;
        }
        EXPECT_EQ(std::count(stored.begin(), stored.end(), m_typed), 0) << boxes;
    }
    else if (way == ENewRowWay::NewThenCloseYes || (way == ENewRowWay::NewThenDelete && m_bDeleteEnabled))
    {
        if (list != "group_links")
        {
            EXPECT_EQ(stored, shown) << boxes;
        }
        EXPECT_EQ(std::count(stored.begin(), stored.end(), m_typed), way == ENewRowWay::NewThenCloseYes ? 1 : 0)
            << "shown " << ::testing::PrintToString(shown) << ", asked " << ::testing::PrintToString(answers.m_asked)
            << ", boxes: " << boxes;
    }
    EXPECT_GE(stored.size() + 1, before.size()) << "no stored record lost";
    if (way == ENewRowWay::NewThenCloseYes || way == ENewRowWay::NewThenCloseNo)
    {
        // The new row was changed: leaving it asks (or stores it at once, as the marker editor does).
        EXPECT_TRUE(list == "markers" || !answers.m_asked.empty()) << "no question at the close";
    }
    RecordProperty("asked", ::testing::PrintToString(answers.m_asked));
}

// Escape pressed twice quickly on a list's grid (the second before the window handled the
// first): the window closes once; what a close does twice must not reach a manager already gone.
class CloseTwice : public RecordLists
{
};

TEST_P(CloseTwice, ClosesTheWindowOnce)
{
    const std::string list = GetParam().pszList;
    int nGroup = 0;
    if (list == "markers")
    {
        AddIo("Alarm", "M", 2);
        AddIo("Zuluft", "M", 3);
    }
    else if (list == "links")
        StoreAlphaAndBeta();
    else if (list == "group_links")
        nGroup = StoreNordWithLinks();
    const Strings before = Stored(list, nGroup);
    bool bClosed = false;
    OpenList(list, nGroup, [&](const SList& l, QWidget* w) {
        NTest::ClickCell(*l.pGrid, 1, l.nTextCol);
        NTest::PumpFor(20);
        NTest::PressKey(l.pGrid->GetWidget(), Qt::Key_Escape);
        NTest::PressKey(l.pGrid->GetWidget(), Qt::Key_Escape);
        NTest::PumpFor(300);
        bClosed = !w->isVisible();
        if (!bClosed)
            NTest::ClickButton(w, l.nExit);
    });
    EXPECT_TRUE(bClosed) << "Escape closes the window as \"&Beenden\" does";
    EXPECT_EQ(Stored(list, nGroup), before);
}

INSTANTIATE_TEST_SUITE_P(Grids, CloseTwice,
                         ::testing::Values(SListCase{"module_list", ENewRowWay::NewThenCloseNo},
                                           SListCase{"markers", ENewRowWay::NewThenCloseNo},
                                           SListCase{"links", ENewRowWay::NewThenCloseNo},
                                           SListCase{"group_links", ENewRowWay::NewThenCloseNo}),
                         [](const ::testing::TestParamInfo<SListCase>& info) { return std::string(info.param.pszList); });

std::vector<SListCase> ListCases()
{
    std::vector<SListCase> cases;
    for (const char* pszList : {"module_list", "markers", "links", "group_links"})
        for (const ENewRowWay way : {ENewRowWay::EmptyEscapeDown, ENewRowWay::SortedThenDown, ENewRowWay::NewThenDelete, ENewRowWay::NewThenCloseYes,
                               ENewRowWay::NewThenCloseNo})
            if ((way != ENewRowWay::EmptyEscapeDown || std::string(pszList) != "group_links") &&
                (way != ENewRowWay::NewThenCloseNo || std::string(pszList) != "markers"))
                cases.push_back({pszList, way});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Grids, RecordLists, ::testing::ValuesIn(ListCases()),
                         [](const ::testing::TestParamInfo<SListCase>& info) { return ListCaseName(info.param); });

// The group dialog at its smallest size, with link names as long as a name may be (80 characters)
// that differ only at their end: its smallest size fits a 1280 x 800 screen (less its task bar),
// the list shows every name and its "Sperren" whole, and the link's grids hold their headings.
class GroupDialogSize : public NTest::CWindowsFixture
{
};

TEST_F(GroupDialogSize, LongLinkNamesShowWhole)
{
    Exec("DELETE FROM MelderEA WHERE Typ = 'M'");
    const int nId = StoreGroup("Nord", 0, {"K-N1", "K-S1"});
    const std::string stem = "Meldung an Leitwarte bei Störung im Brandabschnitt 7, Treppenhaus Süd, Ebene ";
    std::vector<std::string> names;
    for (const char* pszEnd : {"A1", "A2"})
    {
        std::string name = stem;
        while (QString::fromStdString(name).size() < 78)
            name += "W";
        name += pszEnd;
        ASSERT_EQ(QString::fromStdString(name).size(), 80);
        names.push_back(name);
        StoreLink(GroupLink(name.c_str(), eWgvKindLink, nId, {{pszEnd[1] == '1' ? "Horn" : "Lampe", false}}, "Taster"));
    }
    CWrtnGrpDlg dlg(nId, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        const QSize smallest = w->minimumSize().expandedTo(w->minimumSizeHint());
        EXPECT_LE(smallest.width(), 1280);
        EXPECT_LE(smallest.height(), 800 - 32);
        w->resize(smallest);
        NTest::PumpFor(50);
        NTest::SavePicture(w, "group_dialog_smallest_long_names");
        for (const int nGuiId : {CWrtnGrpDlg::COL_LINK_NAME, CWrtnGrpDlg::COL_LINK_DISABLED})
        {
            EXPECT_EQ(NTest::ColumnNotInView(dlg.m_grLinks, ColOf(dlg.m_grLinks, nGuiId)), Strings{})
                << "links at " << dlg.m_grLinks.GetWidget()->width() << " px";
        }
        for (const CGrid* pGrid : std::initializer_list<const CGrid*>{&dlg.m_grOuts, &dlg.m_grCond, &dlg.m_grFree, &dlg.m_grInputs})
        {
            EXPECT_TRUE(NTest::HeadingsFit(*pGrid))
                << "grid " << pGrid->GetDlgCtrlID() << " at " << pGrid->GetWidget()->width() << " px";
        }
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
    });
}

} // namespace
