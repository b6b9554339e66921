// The BACnet object list dialog on a project with three modules, driven through its controls:
// the list with its colours and default descriptions, the save of edited rows (by sending and on
// leaving), the live alarm marking, the alarm reset's refill, and the event-enable bits set for
// groups of inputs and outputs through the events dialog.
#include "editors/ui/bacnet_dlg.h"

#include "controls/grid_ctlg.h"
#include "tests/editors/zntr_db.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/ctlg_grid.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"
#include "tests/support/ui/texts_whole.h"
#include "tests/support/ui/ui_input.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{

// Builds a project of three modules with their inputs and outputs, assigns the BACnet objects
// once, and sets the global event choices to known values. Those globals outlive the dialog and
// are checked by the event tests.
class BACnetDlgTest : public NTest::CZntrDb
{
  protected:
    void SetUp() override
    {
        NTest::CZntrDb::SetUp();
        // SetCtlgGrid returns the grid that was installed before, which TearDown puts back.
        m_pPrevCtlg = NMr::SetCtlgGrid(&m_ctlg);
        g_bBacEvtToOffnormal = g_bBacEvtToFault = g_bBacEvtToNormal = TRUE;
        // CancelledEventsDialogKeepsTheChoicesAndTheBits relies on these values: To-Fault on,
        // Inputs off.
        g_bBacEvtInputs = g_bBacEvtOutputs = g_bBacEvtSensors = FALSE;
        // Pelzan on bus position 1, Tirl on 2, Rusk without a bus position.
        AddModule(1, "0000011", "Tirl", 2);
        AddRow(10, "0000011", "E", "T-E1", 1);
        AddRow(11, "0000011", "E", "T-E2", 2);
        AddRow(12, "0000011", "E", "T-E3", 3);
        AddRow(13, "0000011", "A", "T-A2", 2);
        AddModule(2, "0000022", "Pelzan", 1);
        AddRow(20, "0000022", "E", "P-E3", 3);
        AddRow(21, "0000022", "A", "P-A1", 1);
        AddModule(3, "0000033", "Rusk", 0);
        AddRow(30, "0000033", "E", "R-E3", 3);
        AddRow(31, "0000033", "A", "R-A1", 1);
        CBACnetMngr mngr;
        // The objects are assigned from the rows as they are here; the updates below change only
        // values, alarm values and descriptions afterwards.
        ASSERT_TRUE(mngr.OnReassignObjects());
        // T-E1 is in alarm, T-E2 and T-A2 are not; P-A1 has a description too short to keep.
        Exec("UPDATE MelderEA SET Value = -1, BACalarmVal = -1 WHERE MelderEAID = 10");
        // The alarm value is TRUE but the value is 0, so T-E2 is not in alarm.
        Exec("UPDATE MelderEA SET Value = 0, BACalarmVal = -1 WHERE MelderEAID = 11");
        Exec("UPDATE MelderEA SET BACobjectDesc = 'abc' WHERE MelderEAID = 21");
        // T-A2 is on but its alarm value is unchanged, so its object is not marked as in alarm.
        Exec("UPDATE MelderEA SET Value = -1 WHERE MelderEAID = 13");
    }
    void TearDown() override
    {
        // Constructing the dialog leaves a global manager behind (checked in the first test); it
        // is deleted here so the next test starts without one.
        delete g_pBACnetMngr;
        g_pBACnetMngr = nullptr;
        NMr::SetCtlgGrid(m_pPrevCtlg);
        NTest::CZntrDb::TearDown();
    }

    // Turns a GUI column id into a grid column index; a missing id fails the test and gives 0.
    static int Col(const CGrid& grid, int nGuiId)
    {
        int nCol = 0;
        EXPECT_TRUE(grid.GetColumns().FindById(nGuiId, nCol));
        return nCol;
    }
    static COLORREF Back(const CGrid& grid, int nRow, int nGuiId)
    {
        const CGridCellRec* pCell = grid.GetCellRec(nRow, Col(grid, nGuiId));
        // Gives 0 when the cell has no record.
        return pCell ? pCell->backColor : 0;
    }
    static int RowOf(const CGrid& grid, const char* pszName)
    {
        // Row 0 is the header, so the search starts at 1.
        for (int r = 1; r < grid.GetRowCount(); ++r)
            if (grid.GetCellTextById(r, CBACnetMngr::eColName) == pszName)
                return r;
        ADD_FAILURE() << pszName << " not in the grid";
        // Gives row 1 after a miss so that callers still use a row that exists.
        return 1;
    }
    // ID|Objekt|Object name|Description|AlarmValue|EventEnable of a row.
    static std::string RowText(const CGrid& grid, int nRow)
    {
        std::string text;
        // Relies on the column ids eColId to eColEvent being consecutive, e.g.
        // "012|BI_1|P-E3|digital input …|FALSE|O F N".
        for (int nId = CBACnetMngr::eColId; nId <= CBACnetMngr::eColEvent; ++nId)
            text += (nId == CBACnetMngr::eColId ? "" : "|") + grid.GetCellTextById(nRow, nId).Str();
        return text;
    }
    std::string Io(long nId)
    {
        // Gives "alarm value,event bits,description;", e.g. "0,7,digital output QMB/Pelzan
        // 0000022-A1;".
        return Rows("SELECT BACalarmVal,BACeventEnable,BACobjectDesc FROM MelderEA WHERE MelderEAID = ?",
                    {COleVariant(LONG(nId))});
    }
    std::string EventBits()
    {
        return Rows("SELECT MelderEAID,BACeventEnable FROM MelderEA ORDER BY MelderEAID");
    }

    CGridCtlgAccess m_ctlg;
    NMr::ICtlgGrid* m_pPrevCtlg = nullptr;
};

TEST_F(BACnetDlgTest, ShowsTheListColouredAndStoresDefaultDescriptionsOnClosing)
{
    CBACnetDlg dlg;
    ASSERT_NE(g_pBACnetMngr, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "BACnet Objekte");
        const CGrid& grid = dlg.m_grid;
        // A header plus 22 objects. The 4 binary inputs and 2 outputs cover only the modules on
        // the bus, in bus order: Pelzan at bus 1 gives BI_1 and BO_1, Tirl gives BI_2 to BI_4 and
        // BO_2, and Rusk gets none.
        ASSERT_EQ(grid.GetRowCount(), 1 + 11 + 4 + 2 + 5);
        EXPECT_EQ(RowText(grid, 1).substr(0, 9), "001|DV_1|");
        EXPECT_EQ(RowText(grid, 1).substr(RowText(grid, 1).size() - 7), "||     ") << "no alarm value, no bits";
        // The event column shows bit 1 as O, bit 2 as F and bit 4 as N, so the 7 stored for P-A1
        // reads "O F N".
        EXPECT_EQ(RowText(grid, 12), "012|BI_1|P-E3|digital input QMB/Pelzan 0000022-E3|FALSE|O F N");
        const int nTE1 = RowOf(grid, "T-E1");
        const int nTE2 = RowOf(grid, "T-E2");
        const int nPA1 = RowOf(grid, "P-A1");
        EXPECT_EQ(RowText(grid, RowOf(grid, "T-E3")), "015|BI_4|T-E3|current detector QMB/Tirl 0000011-E3|FALSE|O F N");
        // The three-character "abc" gives way to the default description.
        EXPECT_EQ(RowText(grid, nPA1), "016|BO_1|P-A1|digital output QMB/Pelzan 0000022-A1|FALSE|O F N")
            << "a three-character description replaced";
        EXPECT_EQ(RowText(grid, 18).substr(0, 8), "018|BV_1");

        // The object cell shows the alarm colour when the value equals the alarm value; the other
        // cells keep the input colour.
        EXPECT_EQ(Back(grid, nTE1, CBACnetMngr::eColObject), CBACnetMngr::c_crAlarm) << "value equals alarm value";
        EXPECT_EQ(Back(grid, nTE1, CBACnetMngr::eColId), CBACnetMngr::c_crInput);
        EXPECT_EQ(Back(grid, nTE2, CBACnetMngr::eColObject), CBACnetMngr::c_crInput);
        EXPECT_EQ(Back(grid, nPA1, CBACnetMngr::eColObject), CBACnetMngr::c_crAlarm) << "off and alarm value off";
        EXPECT_EQ(Back(grid, nPA1, CBACnetMngr::eColAlarm), CBACnetMngr::c_crOutput);
        EXPECT_EQ(Back(grid, RowOf(grid, "T-A2"), CBACnetMngr::eColObject), CBACnetMngr::c_crOutput);
        EXPECT_EQ(Back(grid, 2, CBACnetMngr::eColId), CBACnetMngr::c_crOther);
        EXPECT_EQ(Back(grid, 2, CBACnetMngr::eColEvent), CBACnetMngr::c_crOther);
        EXPECT_EQ(Back(grid, 18, CBACnetMngr::eColAlarm), CBACnetMngr::c_crOther);
        EXPECT_EQ(Back(grid, nTE2, CBACnetMngr::eColEvent), CLR_GRID_DEFAULT);
        EXPECT_FALSE(NTest::Control(w, CBACnetDlg::IDC_REFRESH)->isVisible());
        EXPECT_EQ(NTest::ClippedTexts(w), std::vector<std::string>{});
        NTest::SavePicture(w, "bacnet_dlg");
        NTest::PressEscape(w);
    });
    // Closing with Escape without any edit still stores the default description, alarm value 0 and
    // bits 7.
    EXPECT_EQ(Io(21), "0,7,digital output QMB/Pelzan 0000022-A1;") << "stored without any edit";
    EXPECT_EQ(Rows("SELECT bac_Description FROM BACnet_Objekte WHERE bac_Name = 'P-A1'"),
              "digital output QMB/Pelzan 0000022-A1;");
}

TEST_F(BACnetDlgTest, SendingSavesTheEditedRowsAndQueuesTheTable)
{
    CBACnetDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        CGrid& grid = dlg.m_grid;
        const int nTE2 = RowOf(grid, "T-E2");
        grid.SetCellTextById(nTE2, CBACnetMngr::eColAlarm, "FALSE");
        // "- F -" is stored as 2: only the To-Fault bit.
        grid.SetCellTextById(nTE2, CBACnetMngr::eColEvent, "- F -");
        grid.SetCellTextById(nTE2, CBACnetMngr::eColDescr, "Rauchmelder O'Neill");
        // Five blanks and an empty cell save as 0.
        grid.SetCellTextById(RowOf(grid, "T-E1"), CBACnetMngr::eColEvent, "     ");
        grid.SetCellTextById(RowOf(grid, "T-A2"), CBACnetMngr::eColEvent, "");
        NTest::ClickButton(w, CBACnetDlg::IDC_SEND);
        EXPECT_EQ(RowText(grid, nTE2), "014|BI_3|T-E2|Rauchmelder O'Neill|FALSE|- F -") << "refilled from the store";
        NTest::ClickButton(w, IDCANCEL);
    });
    EXPECT_EQ(Io(11), "0,2,Rauchmelder O'Neill;");
    // T-E1's alarm value stays -1, and its blank event cell is stored as 0.
    EXPECT_EQ(Io(10), "-1,0,digital input QMB/Tirl 0000011-E1;");
    EXPECT_EQ(Io(13), "0,0,digital output QMB/Tirl 0000011-A2;");
    EXPECT_EQ(Rows("SELECT bac_Description FROM BACnet_Objekte WHERE bac_Name = 'T-E2'"), "Rauchmelder O'Neill;");
    EXPECT_EQ(m_zntr.GetPendBacnet(), 30u) << "six objects wait for their upload";
}

TEST_F(BACnetDlgTest, AnEditedDescriptionIsSavedOnLeaving)
{
    // Every input and output gets a description long enough to keep, so only the typed row can
    // differ.
    Exec("UPDATE MelderEA SET BACobjectDesc = 'digital input long enough' WHERE Typ = 'E' OR Typ = 'A'");
    CBACnetDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        CGrid& grid = dlg.m_grid;
        const int nRow = RowOf(grid, "T-E3");
        const int nCol = Col(grid, CBACnetMngr::eColDescr);
        grid.EnsureCellVisible(nRow, nCol);
        NTest::Click(grid.GetWidget(), NTest::CellCenter(grid, nRow, nCol));
        NTest::PumpFor(0);
        // Clicking into the row already sets m_bModified, before anything is typed.
        EXPECT_TRUE(dlg.m_bModified) << "entering a row counts as a change";
        grid.SetFocusCell(nRow, nCol);
        // Typing on the grid opens an edit box seeded with "S"; the rest goes into that box.
        NTest::TypeText(grid.GetWidget(), "S");
        NTest::PumpFor(0);
        QWidget* edit = QApplication::focusWidget();
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(edit, grid.GetWidget()) << "no edit box";
        NTest::TypeText(edit, "tromsensor Halle");
        NTest::PressKey(edit, Qt::Key_Return, Qt::NoModifier, "\r");
        NTest::PumpFor(0);
        NTest::CloseBox(w);
    });
    EXPECT_EQ(Io(12), "0,7,Stromsensor Halle;");
    EXPECT_EQ(Io(10), "-1,7,digital input long enough;") << "the other rows as they were";
}

// A description with a character code page 1252 lacks ("→"), which the unit would get as "?":
// typed, the cell refuses it with a box and shows what it held; pasted, the save refuses it
// naming the object, and the dialog stays open until it is mended. Nothing is stored meanwhile.
TEST_F(BACnetDlgTest, DescriptionTheUnitCannotTakeIsRefused)
{
    Exec("UPDATE MelderEA SET BACobjectDesc = 'digital input long enough' WHERE Typ = 'E' OR Typ = 'A'");
    // The objects take the rows' descriptions first, so the baseline holds what a save would
    // write.
    CBACnetMngr::OnRefreshObjects();
    const auto stored = [this] {
        return Rows("SELECT BACobjectDesc FROM MelderEA ORDER BY MelderEAID") +
               Rows("SELECT bac_Description FROM BACnet_Objekte ORDER BY bac_Id");
    };
    const std::string before = stored();
    CBACnetDlg dlg;
    // Answers both boxes, the cell's refusal and the save's refusal, with OK.
    NTest::CMsgBoxAnswerer boxes({IDOK, IDOK});
    bool bOpenAfterRefusal = false;
    NTest::RunModal(dlg, [&](QWidget* w) {
        CGrid& grid = dlg.m_grid;
        const int nRow = RowOf(grid, "T-E2");
        const int nCol = Col(grid, CBACnetMngr::eColDescr);
        NTest::TypeIntoCell(grid, nRow, nCol, QString::fromUtf8("Klappe → Nord"));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_NE(boxes.Last().text.Find("Der Text „Klappe → Nord“ enthält das Zeichen „→“, das die Zentrale nicht "
                                         "darstellen kann."),
                  -1)
            << boxes.Last().text.Str();
        // The refused text is replaced by what the cell held before.
        EXPECT_EQ(grid.GetCellTextById(nRow, CBACnetMngr::eColDescr), "digital input long enough");
        // Pasted past the edit: the save on closing refuses it and the dialog stays.
        grid.SetCellTextById(nRow, CBACnetMngr::eColDescr, "Zuluft → Süd");
        NTest::PressEscape(w);
        ASSERT_EQ(boxes.Count(), 2);
        EXPECT_NE(boxes.Last().text.Find("Die BACnet Objekte wurden nicht gespeichert:\nBI_3 \"T-E2\": Der Text "
                                         "„Zuluft → Süd“"),
                  -1)
            << boxes.Last().text.Str();
        // Read while the callback runs: the dialog is still open after the refused save.
        bOpenAfterRefusal = w->isVisible();
        EXPECT_EQ(stored(), before);
        grid.SetCellTextById(nRow, CBACnetMngr::eColDescr, "Zuluft Süd");
        NTest::PressEscape(w);
    });
    EXPECT_TRUE(bOpenAfterRefusal);
    EXPECT_EQ(Io(11).substr(Io(11).rfind(',') + 1), "Zuluft Süd;");
}

TEST_F(BACnetDlgTest, AnAlarmValueChosenReachesTheInputWithoutSaveAndMarksTheRow)
{
    Exec("UPDATE MelderEA SET BACobjectDesc = 'digital input long enough' WHERE Typ = 'E' OR Typ = 'A'");
    // T-E3's value is on and its alarm value off, so its object cell starts in the input colour.
    Exec("UPDATE MelderEA SET Value = -1, BACalarmVal = 0 WHERE MelderEAID = 12");
    CBACnetDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        CGrid& grid = dlg.m_grid;
        const int nRow = RowOf(grid, "T-E3");
        EXPECT_EQ(Back(grid, nRow, CBACnetMngr::eColObject), CBACnetMngr::c_crInput);
        grid.SetCellTextById(nRow, CBACnetMngr::eColAlarm, "TRUE");
        // Waits until the store shows the alarm value -1, without any save.
        EXPECT_TRUE(NTest::PumpUntil([&] { return Io(12).substr(0, 3) == "-1,"; }, 10000));
        EXPECT_EQ(Back(grid, nRow, CBACnetMngr::eColObject), CBACnetMngr::c_crAlarm);
        EXPECT_FALSE(dlg.m_bModified) << "stored by the live marking, not by a save";
        NTest::PressEscape(w);
    });
}

TEST_F(BACnetDlgTest, LiveMarkingHandlesMoreRowsPerTickForLongerLists)
{
    struct TCase
    {
        int nRows;
        int nPerTick;
    };
    // Up to 500 rows gives 10 per tick, 501 to 1500 gives 25, and more gives 40.
    for (const TCase& c : {TCase{1, 10}, TCase{500, 10}, TCase{501, 25}, TCase{1500, 25}, TCase{1501, 40}})
        EXPECT_EQ(CBACnetDlg::LiveRowsPerTick(c.nRows), c.nPerTick) << c.nRows;
}

TEST_F(BACnetDlgTest, ClearingTheAlarmsRefillsTheGridFromTheReset)
{
    int nResets = 0;
    // The reset callback flips the alarm value of every row whose value matches it. T-E1 (value
    // -1, alarm -1) gets 0, so its row refills as FALSE in the input colour.
    CBACnetDlg dlg(nullptr, [&] {
        ++nResets;
        Exec("UPDATE MelderEA SET BACalarmVal = CASE WHEN Value <> 0 THEN 0 ELSE -1 END "
             "WHERE (BACalarmVal <> 0) = (Value <> 0)");
    });
    NTest::RunModal(dlg, [&](QWidget* w) {
        const int nRow = RowOf(dlg.m_grid, "T-E1");
        ASSERT_EQ(Back(dlg.m_grid, nRow, CBACnetMngr::eColObject), CBACnetMngr::c_crAlarm);
        NTest::ClickButton(w, CBACnetDlg::IDC_CLEAR_ALARMS);
        EXPECT_EQ(nResets, 1);
        EXPECT_EQ(Back(dlg.m_grid, nRow, CBACnetMngr::eColObject), CBACnetMngr::c_crInput);
        EXPECT_EQ(dlg.m_grid.GetCellTextById(nRow, CBACnetMngr::eColAlarm), "FALSE");
        NTest::PressEscape(w);
    });
}

// A rebuild that makes the list shorter leaves no row of the old list behind: the grid has
// exactly the list's rows, and closing does not save an old row's edit back over the rebuild.
TEST_F(BACnetDlgTest, ShorterListAfterARebuildLeavesNoOldRowsBehind)
{
    CBACnetDlg dlg;
    // Answers Yes to the question that the assign button asks first.
    NTest::CMsgBoxAnswerer boxes({IDYES});
    std::string strStored;
    CString strLastName;
    NTest::RunModal(dlg, [&](QWidget* w) {
        CGrid& grid = dlg.m_grid;
        const int nLast = grid.GetRowCount() - 1;
        strLastName = grid.GetCellTextById(nLast, CBACnetMngr::eColName);
        // An edit left unsaved in the last row, which a rebuild throws away.
        const int nCol = Col(grid, CBACnetMngr::eColDescr);
        grid.EnsureCellVisible(nLast, nCol);
        grid.SetFocusCell(nLast, nCol);
        NTest::TypeText(grid.GetWidget(), "V");
        NTest::PumpFor(0);
        QWidget* edit = QApplication::focusWidget();
        ASSERT_NE(edit, grid.GetWidget()) << "no edit box";
        NTest::TypeText(edit, "erworfen");
        NTest::PressKey(edit, Qt::Key_Return, Qt::NoModifier, "\r");
        NTest::PumpFor(0);

        // The Pelzan module goes: two objects fewer after the rebuild.
        Exec("DELETE FROM MelderEA WHERE MelderSnr = '0000022'");
        Exec("DELETE FROM MelderS WHERE MelderSNr = '0000022'");
        NTest::ClickButton(w, CBACnetDlg::IDC_ASSIGN);
        const int nObjects = std::stoi(Rows("SELECT COUNT(*) FROM BACnet_Objekte").c_str());
        // nLast was the old object count, because row 0 is the header.
        EXPECT_EQ(nObjects, nLast - 2);
        EXPECT_EQ(grid.GetRowCount(), nObjects + 1);
        for (int r = 1; r < grid.GetRowCount(); ++r)
            EXPECT_NE(grid.GetCellTextById(r, CBACnetMngr::eColDescr), "Verworfen") << r;
        // Taken right after the rebuild and compared once the dialog has closed: closing must not
        // write the discarded edit back.
        strStored = Rows("SELECT bac_Description FROM BACnet_Objekte WHERE bac_Name = ?", {strLastName});
        NTest::PressEscape(w);
    });
    EXPECT_EQ(Rows("SELECT bac_Description FROM BACnet_Objekte WHERE bac_Name = ?", {strLastName}), strStored);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM MelderEA WHERE BACobjectDesc = 'Verworfen'"), "0;");
}

// Setting the event bits and saving the list each change every row or none: a row the database
// refuses leaves all rows as they were, and the box tells why.
struct TAllOrNoneCase
{
    // Also names the generated test.
    const char* pszName;
    // SQL that creates a trigger which refuses one row's update with the word "gesperrt".
    const char* pszTrigger;
    // Drives the dialog into the write that the trigger refuses.
    std::function<void(CBACnetDlg&, QWidget*)> act;
};

// Lets googletest print a case by its name.
std::ostream& operator<<(std::ostream& os, const TAllOrNoneCase& c)
{
    return os << c.pszName;
}

class BACnetAllOrNone : public BACnetDlgTest, public ::testing::WithParamInterface<TAllOrNoneCase>
{
};

TEST_P(BACnetAllOrNone, RefusedRowLeavesEveryRowAsItWas)
{
    // Every row starts with a description long enough to keep and event bits 0, so only the
    // action's writes could change the rows.
    Exec("UPDATE MelderEA SET BACobjectDesc = 'digital input long enough', BACeventEnable = 0");
    // The objects take the rows' descriptions before the database refuses a change.
    CBACnetMngr::OnRefreshObjects();
    Exec(GetParam().pszTrigger);
    const auto stored = [this] {
        return Rows("SELECT MelderEAID,BACalarmVal,BACeventEnable,BACobjectDesc FROM MelderEA ORDER BY MelderEAID") +
               Rows("SELECT bac_Id,bac_Description FROM BACnet_Objekte ORDER BY bac_Id");
    };
    CBACnetDlg dlg;
    NTest::CMsgBoxAnswerer boxes({IDOK});
    NTest::RunModal(dlg, [&](QWidget* w) {
        // Taken with the dialog open, so only what the action writes is compared.
        const std::string strBefore = stored();
        GetParam().act(dlg, w);
        EXPECT_EQ(boxes.Count(), 1);
        // Guarded so Last() is never read when no box came.
        if (boxes.Count() > 0)
        {
            EXPECT_NE(boxes.Last().text.Find("gesperrt"), -1) << boxes.Last().text.GetString();
        }
        EXPECT_EQ(stored(), strBefore);
        NTest::PressEscape(w);
    });
}

// The trigger refuses row 31 (R-A1), the last row by id; Inputs and Outputs are switched on from
// the state SetUp left, so every row would otherwise change.
const TAllOrNoneCase c_allOrNoneCases[] = {
    {"EventBits",
     "CREATE TRIGGER tvx_test_refuse BEFORE UPDATE OF BACeventEnable ON MelderEA WHEN NEW.MelderEAID = 31 "
     "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END",
     [](CBACnetDlg&, QWidget* w) {
         // The handler is registered before the click that opens the events dialog.
         NTest::DriveNextModal([](QWidget* e) {
             NTest::ClickButton(e, CBACnetEventDlg::IDC_INPUTS);
             NTest::ClickButton(e, CBACnetEventDlg::IDC_OUTPUTS);
             NTest::ClickButton(e, IDOK);
         });
         NTest::ClickButton(w, CBACnetDlg::IDC_EVENTS);
     }},
    {"SavedList",
     "CREATE TRIGGER tvx_test_refuse BEFORE UPDATE OF bac_Description ON BACnet_Objekte "
     "WHEN NEW.bac_Name = 'T-A2' BEGIN SELECT RAISE(ABORT, 'gesperrt'); END",
     [](CBACnetDlg& dlg, QWidget* w) {
         // An edit in a row saved before the refused one.
         for (int r = 1; r < dlg.m_grid.GetRowCount(); ++r)
             if (dlg.m_grid.GetCellTextById(r, CBACnetMngr::eColName) == "T-E2")
                 dlg.m_grid.SetCellTextById(r, CBACnetMngr::eColDescr, "Neu beschrieben");
         NTest::ClickButton(w, CBACnetDlg::IDC_SEND);
     }},
};

INSTANTIATE_TEST_SUITE_P(Saves, BACnetAllOrNone, ::testing::ValuesIn(c_allOrNoneCases),
                         [](const ::testing::TestParamInfo<TAllOrNoneCase>& info) {
                             return std::string(info.param.pszName);
                         });

TEST_F(BACnetDlgTest, StandardAssignmentAsksFirst)
{
    // Instance 9 differs from the standard one; after Yes, T-E1 goes back to BI_2, its place in
    // bus order.
    Exec("UPDATE BACnet_Objekte SET bac_Inst = 9 WHERE bac_Name = 'T-E1'");
    CBACnetDlg dlg;
    NTest::CMsgBoxAnswerer boxes({IDNO});
    NTest::RunModal(dlg, [&](QWidget* w) {
        const int nRow = RowOf(dlg.m_grid, "T-E1");
        NTest::ClickButton(w, CBACnetDlg::IDC_ASSIGN);
        EXPECT_EQ(dlg.m_grid.GetCellTextById(nRow, CBACnetMngr::eColObject), "BI_9") << "No keeps the list";
        boxes.Answer({IDYES});
        NTest::ClickButton(w, CBACnetDlg::IDC_ASSIGN);
        EXPECT_EQ(dlg.m_grid.GetCellTextById(nRow, CBACnetMngr::eColObject), "BI_2");
        NTest::PressEscape(w);
    });
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_STREQ(boxes.Last().text.GetString(), "Möchten Sie wirklich die Standardzuordnung einstellen ?\r\n");
}

// The events dialog's boxes as the user leaves them, and the event-enable bits of every row
// (record id, bits) afterwards; the rows start at 0.
struct TEventCase
{
    const char* pszName;
    // Stored as bit 1, 2 and 4 in that order, e.g. To-Off-Normal with To-Normal is 5.
    bool bits[3];   // to Off-Normal, to Fault, to Normal
    bool scopes[3]; // inputs, outputs, sensors
    // The expected EventBits(), one "id,bits;" per row.
    const char* pszBits;
};

std::ostream& operator<<(std::ostream& os, const TEventCase& c)
{
    return os << c.pszName;
}

class BACnetEvents : public BACnetDlgTest, public ::testing::WithParamInterface<TEventCase>
{
};

TEST_P(BACnetEvents, SetsTheBitsOfTheChosenGroup)
{
    const TEventCase& c = GetParam();
    Exec("UPDATE MelderEA SET BACobjectDesc = 'digital input long enough', BACeventEnable = 0");
    CBACnetDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        // A hand-made cell shows whether the grid was filled again.
        dlg.m_grid.SetCellTextById(1, CBACnetMngr::eColDescr, "unberührt");
        NTest::DriveNextModal([&](QWidget* e) {
            EXPECT_EQ(e->windowTitle(), "Alarming Events einstellen");
            const int ids[] = {CBACnetEventDlg::IDC_TO_OFFNORMAL, CBACnetEventDlg::IDC_TO_FAULT,
                               CBACnetEventDlg::IDC_TO_NORMAL,    CBACnetEventDlg::IDC_INPUTS,
                               CBACnetEventDlg::IDC_OUTPUTS,      CBACnetEventDlg::IDC_SENSORS};
            const bool want[] = {c.bits[0], c.bits[1], c.bits[2], c.scopes[0], c.scopes[1], c.scopes[2]};
            // Clicks only the boxes whose state differs, since they open with the global choices
            // that SetUp set.
            for (int n = 0; n < 6; ++n)
                if (NTest::IsChecked(e, ids[n]) != want[n])
                    NTest::ClickButton(e, ids[n]);
            EXPECT_EQ(NTest::ClippedTexts(e), std::vector<std::string>{});
            NTest::SavePicture(e, "bacnet_event_dlg");
            NTest::ClickButton(e, IDOK);
        });
        NTest::ClickButton(w, CBACnetDlg::IDC_EVENTS);
        const bool bAny = c.scopes[0] || c.scopes[1] || c.scopes[2];
        // The grid is refilled only when at least one group was chosen.
        EXPECT_EQ(dlg.m_grid.GetCellTextById(1, CBACnetMngr::eColDescr) == "unberührt", !bAny);
        NTest::PressEscape(w);
    });
    EXPECT_EQ(EventBits(), c.pszBits);
    // The choices are written back to the globals after OK.
    EXPECT_EQ(g_bBacEvtToFault, c.bits[1] ? TRUE : FALSE) << "the choices are kept";
    EXPECT_EQ(g_bBacEvtOutputs, c.scopes[1] ? TRUE : FALSE);
}

// Only To-Fault on the outputs: rows 13, 21 and 31 get 2, including Rusk's R-A1, which has no bus
// position.
const TEventCase c_eventCases[] = {
    {"FaultOnAllOutputsAlsoOffTheBus",
     {false, true, false},
     {false, true, false},
     "10,0;11,0;12,0;13,2;20,0;21,2;30,0;31,2;"},
    {"SensorsOnlyInput3OfTirlAndRuskOnTheBus",
     {true, true, true},
     {false, false, true},
     "10,0;11,0;12,7;13,0;20,0;21,0;30,0;31,0;"},
    {"InputsWinOverSensors", {true, false, true}, {true, false, true}, "10,5;11,5;12,5;13,0;20,5;21,0;30,5;31,0;"},
    {"InputsAndOutputs", {true, false, false}, {true, true, false}, "10,1;11,1;12,1;13,1;20,1;21,1;30,1;31,1;"},
    {"NoScopeChangesNothing", {true, true, true}, {false, false, false}, "10,0;11,0;12,0;13,0;20,0;21,0;30,0;31,0;"},
};

INSTANTIATE_TEST_SUITE_P(Scopes, BACnetEvents, ::testing::ValuesIn(c_eventCases),
                         [](const ::testing::TestParamInfo<TEventCase>& info) {
                             return std::string(info.param.pszName);
                         });

TEST_F(BACnetDlgTest, CancelledEventsDialogKeepsTheChoicesAndTheBits)
{
    const std::string strBefore = EventBits();
    CBACnetDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::DriveNextModal([&](QWidget* e) {
            NTest::ClickButton(e, CBACnetEventDlg::IDC_INPUTS);
            NTest::ClickButton(e, CBACnetEventDlg::IDC_TO_FAULT);
            NTest::ClickButton(e, IDCANCEL);
        });
        NTest::ClickButton(w, CBACnetDlg::IDC_EVENTS);
        NTest::PressEscape(w);
    });
    EXPECT_EQ(EventBits(), strBefore);
    // To-Fault stays on although it was clicked, because the dialog was cancelled.
    EXPECT_TRUE(g_bBacEvtToFault);
    EXPECT_FALSE(g_bBacEvtInputs);
}

} // namespace

namespace
{

// Two rows whose identifiers differ only in case or in the blanks around them, as an older file
// holds them, each with its own object: the description typed into one row of the list is stored
// for that row and its object, and the other row keeps its own.
TEST_F(BACnetDlgTest, RowsDifferingOnlyInBlanksKeepTheirOwnDescriptions)
{
    const struct
    {
        const char* pszName;
        const char* pszFirst;
        const char* pszSecond;
    } cases[] = {
        {"nbsp", "Tür", "Tür\u00A0"},
        {"blank", "Tür", "Tür "},
        {"case", "Tür", "TÜR"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // Removes the previous case's rows and module, so each case starts from the SetUp project.
        Exec("DELETE FROM MelderEA WHERE MelderEAID IN (40, 41)");
        Exec("DELETE FROM MelderS WHERE MelderID = 4");
        AddModule(4, "0000044", "Pelzan", 3);
        AddRow(40, "0000044", "E", c.pszFirst, 1);
        AddRow(41, "0000044", "E", c.pszSecond, 2);
        {
            CBACnetMngr mngr;
            // Assigned in a block, so this manager is gone before the dialog makes its own.
            ASSERT_TRUE(mngr.OnReassignObjects());
        }
        Exec("UPDATE MelderEA SET BACobjectDesc = 'erste Tür Nord', BACalarmVal = 0 WHERE MelderEAID = 40");
        Exec("UPDATE MelderEA SET BACobjectDesc = 'zweite Tür Süd', BACalarmVal = -1 WHERE MelderEAID = 41");
        // Both names have their own object, in id order.
        ASSERT_EQ(Rows("SELECT bac_Name FROM BACnet_Objekte WHERE bac_Name = ? OR bac_Name = ? ORDER BY bac_Id",
                       {CString(c.pszFirst), CString(c.pszSecond)}),
                  std::string(c.pszFirst) + ";" + c.pszSecond + ";");
        std::string strShownSecond;
        CBACnetDlg dlg;
        NTest::RunModal(dlg, [&](QWidget* w) {
            CGrid& grid = dlg.m_grid;
            const int nFirst = RowOf(grid, c.pszFirst);
            const int nSecond = RowOf(grid, c.pszSecond);
            strShownSecond = grid.GetCellTextById(nSecond, CBACnetMngr::eColDescr).Str() + "|" +
                             grid.GetCellTextById(nSecond, CBACnetMngr::eColAlarm).Str();
            grid.SetCellTextById(nFirst, CBACnetMngr::eColDescr, "Tür Nord geändert");
            NTest::ClickButton(w, CBACnetDlg::IDC_SEND);
            NTest::ClickButton(w, IDCANCEL);
        });
        // Read before the edit and the send, and compared after the dialog closes.
        EXPECT_EQ(strShownSecond, "zweite Tür Süd|TRUE") << "the second row shows its own values";
        EXPECT_EQ(Io(40), "0,7,Tür Nord geändert;") << "the edit of the first row is stored";
        EXPECT_EQ(Io(41), "-1,7,zweite Tür Süd;") << "the second row keeps its own";
        EXPECT_EQ(Rows("SELECT bac_Description FROM BACnet_Objekte WHERE bac_Name = ? OR bac_Name = ? ORDER BY bac_Id",
                       {CString(c.pszFirst), CString(c.pszSecond)}),
                  "Tür Nord geändert;zweite Tür Süd;");
    }
}

} // namespace

namespace
{

// The alarm value chosen in the row of "Tür\u00A0" reaches that row, not the row "Tür" an older
// file holds beside it.
TEST_F(BACnetDlgTest, AnAlarmValueChosenReachesItsOwnRowBesideABlankVariant)
{
    AddModule(4, "0000044", "Pelzan", 3);
    AddRow(40, "0000044", "E", "Tür", 1);
    AddRow(41, "0000044", "E", "Tür\u00A0", 2);
    {
        CBACnetMngr mngr;
        ASSERT_TRUE(mngr.OnReassignObjects());
    }
    Exec("UPDATE MelderEA SET BACobjectDesc = 'digital input long enough', BACalarmVal = 0, Value = 0 "
         "WHERE MelderEAID IN (40, 41)");
    CBACnetDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        CGrid& grid = dlg.m_grid;
        grid.SetCellTextById(RowOf(grid, "Tür\u00A0"), CBACnetMngr::eColAlarm, "TRUE");
        NTest::PumpUntil([&] { return Io(41).substr(0, 3) == "-1,"; }, 3000);
        NTest::PumpFor(500);
        NTest::PressEscape(w);
    });
    EXPECT_EQ(Io(41).substr(0, 3), "-1,");
    EXPECT_EQ(Io(40).substr(0, 2), "0,") << "the other row keeps its alarm value";
}

} // namespace
