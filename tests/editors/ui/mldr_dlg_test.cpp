// The module editor on a project database, driven through its controls as a user does: the
// columns of the configured protocol, a module of each type created and stored, identifiers and
// normal states edited in the I/O grid with the keyboard, a type change, a renamed identifier
// followed by its link, deleting with the confirmation and the refusal of a linked module, the
// used flags checked against the links, the register range, and "&Beenden" after a refused store.
#include "editors/ui/mldr_dlg.h"

#include "controls/grid_ctlg.h"
#include "editors/ask_flags.h"
#include "editors/mldr_export.h"
#include "editors/ui/confirm_boxes.h"
#include "editors/ui/flap_status_dlg.h"
#include "editors/ui/mldr_import_dlg.h"
#include "logic/vrkn_io_services.h"
#include "logic/vrkn_mngr.h"
#include "project/prop_hooks.h"
#include "tests/editors/prop_hooks_fake.h"
#include "tests/editors/ui/mldr_dlg_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/filedlg_answerer.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/ui_input.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using NTest::MldrDlgTest;

namespace
{

// Reads the heading row (row 0) from column 1 to the last column, leaving out column 0, so the
// lists compared below start with the first data column; a grid with a single column yields an
// empty list.
std::vector<std::string> Titles(const CGrid& grid)
{
    std::vector<std::string> titles;
    for (int c = 1; c < grid.GetColumnCount(); ++c)
        titles.push_back(grid.GetCellText(0, c).Str());
    return titles;
}

} // namespace

// The editor's menu: its two popups with their commands in order (separators left out).
TEST(MldrDlgMenu, PopupsHoldTheCommandsInTheirOrder)
{
    using TItems = std::vector<std::pair<UINT, std::string>>;
    // Each popup's title with its items as (command id, text) pairs in menu order; no separator
    // appears here because the loop below skips every item whose id is 0.
    const std::vector<std::pair<std::string, TItems>> expected = {
        {"&Melder",
         {{32798, "&Neu"},
          {32799, "&Speichern"},
          {32800, "&Löschen"},
          {32801, "Melderliste &Drucken"},
          {32802, "&Beenden"},
          {32860, "BACnet EDE Projektdatei erzeugen"},
          {32855, "Export aller E/A Kennungen"},
          {32856, "Import aller E/A Kennungen"}}},
        {"&Transfer",
         {{32849, "E/A-Kennung an Zentrale senden"},
          {32864, "BACnet-Description an Zentrale senden"},
          {32852, "Zuordnung DISPQ-Module an Zentrale senden"},
          {32813, "&Sende Registernr. an Zentrale"},
          {32812, "&Sende Datenworte an Zentrale"},
          {32840, "1:1-Registerzuordnung für MODBUS einstellen"},
          {32839, "Standard-Datenwortzuordnung für 3964R einstellen"},
          {32854, "Zuordnung ALLER QMB/DISPQ Module löschen"}}}};
    CMenu menu;
    // ASSERT stops the test if the menu resource cannot be loaded, so the loops never run over an
    // empty menu.
    ASSERT_TRUE(menu.LoadMenu(CMldrDlg::Menu()));
    // The menu's resource id is checked on its own, apart from its contents.
    EXPECT_EQ(CMldrDlg::Menu().id, 150);
    std::vector<std::pair<std::string, TItems>> actual;
    for (int p = 0; p < menu.GetMenuItemCount(); ++p)
    {
        CString strTitle;
        // MF_BYPOSITION reads the title of the top-level item at position p, which is the popup's
        // own name such as "&Melder".
        menu.GetMenuString(p, strTitle, MF_BYPOSITION);
        TItems items;
        // Every top-level item is expected to be a popup; a plain command there would give nullptr
        // and end the test.
        CMenu* pPopup = menu.GetSubMenu(p);
        ASSERT_NE(pPopup, nullptr);
        for (int i = 0; i < pPopup->GetMenuItemCount(); ++i)
            if (const UINT nID = pPopup->GetMenuItemID(i); nID != 0)
            {
                CString strText;
                // Here the text is read by command id (MF_BYCOMMAND), so it belongs to the item
                // with that id.
                pPopup->GetMenuString(nID, strText, MF_BYCOMMAND);
                items.emplace_back(nID, strText.Str());
            }
        actual.emplace_back(strTitle.Str(), items);
    }
    // The whole structure is compared at once, so an item that is moved, renamed, added or lost
    // shows up as one difference.
    EXPECT_EQ(actual, expected);
}

TEST_F(MldrDlgTest, ColumnsFollowTheConfiguredProtocol)
{
    struct SCase
    {
        LONG nProt;
        std::vector<std::string> tail; // the titles after "Bus-Nr."
    };
    // The PC protocol adds no column after "Bus-Nr.", 3964R adds three and MODBUS one.
    const SCase cases[] = {{CPropCard::eProtPC, {}},
                           {CPropCard::eProt3964R, {"SPS-DB", "SPS-DW", "Erweit.-DB"}},
                           {CPropCard::eProtModbus, {"Reg-Nr."}}};
    // The expected rows show what this module is made with: location "Flur", group "EG", normal
    // "An", used "Ja", bus 3.
    MakeModule("Tirl", "0000011", 3);
    // The expected 3964R row fits 258 = 1 × 256 + 2: the data word shows as 002 and the blocks as
    // 10 + 1 = 11 and 40 + 1 = 41; MODBUS shows the register 7 as "007".
    Exec("UPDATE MelderS SET MelderVdw = 258, MelderRegNr = 7");
    m_prop.m_prot.m_nSpsDB = 10;
    m_prop.m_prot.m_nSpsExtDB = 40;
    for (const SCase& c : cases)
    {
        // A new dialog is built for each case after the protocol is set, so each one builds its
        // columns for that protocol.
        m_prop.m_prot.m_nProtId = c.nProt;
        CMldrDlg dlg(nullptr, &m_host);
        // The body drives the open dialog through its window w and closes it with "&Beenden",
        // which lets RunModal return.
        NTest::RunModal(dlg, [&](QWidget* w) {
            // The eight headings all three protocols share; the protocol's own tail is appended
            // after them.
            std::vector<std::string> expected{"Seriennr", "Meldertyp", "Klappe",  "Einbauort",
                                              "Gruppe",   "Normal",    "Benutzt", "Bus-Nr."};
            expected.insert(expected.end(), c.tail.begin(), c.tail.end());
            EXPECT_EQ(Titles(dlg.m_mldrGrid), expected) << "protocol " << c.nProt;
            // The bus number is shown with three digits ("003"); the row differs only in its
            // protocol columns.
            const char* pszRow = c.nProt == CPropCard::eProt3964R    ? "0000011|Tirl||Flur|EG|An|Ja|003|11|002|41"
                                 : c.nProt == CPropCard::eProtModbus ? "0000011|Tirl||Flur|EG|An|Ja|003|007"
                                                                     : "0000011|Tirl||Flur|EG|An|Ja|003";
            // MldrRow joins the cells of a module row with '|'; row 1 is the first module below
            // the heading row.
            EXPECT_EQ(MldrRow(dlg, 1), pszRow);
            NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
        });
    }
}

TEST_F(MldrDlgTest, NewModuleOfEachTypeIsStoredWithTheRowsOfItsType)
{
    // The keys a user types on the type cell of a new row: a letter searches the list.
    struct SType
    {
        // The type name the keys must land on, checked before storing.
        const char* typ;
        // nIn and nOut are the counts of input ('E') and output ('A') rows stored for this type,
        // checked after the dialog closes.
        int nIn;
        int nOut;
        // The keys imply the list order: "Pelzan" follows "Pelwen" under P, and the second and
        // third entries from R are "Tirlo" and "DISPQ".
        std::vector<std::string> keys;
    };
    const SType types[] = {{"Kabo", 4, 0, {"K"}},
                           {"Tirl", 3, 1, {"T"}},
                           {"Duvo", 2, 2, {"D"}},
                           {"Pelwen", 0, 24, {"P"}},
                           {"Pelzan", 24, 0, {"P", "Down"}},
                           {"Rusk", 3, 2, {"R"}},
                           {"Tirlo", 4, 2, {"R", "Down"}},
                           {"DISPQ", 18, 2, {"R", "Down", "Down"}}};
    CMldrDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget* w) {
        int n = 0;
        for (const SType& t : types)
        {
            // "&Neu" appends a row at the end and makes it current, which the ASSERT checks before
            // typing into it.
            NTest::ClickButton(w, CMldrDlg::IDC_NEW);
            const int nRow = dlg.m_mldrGrid.GetRowCount() - 1;
            ASSERT_EQ(dlg.CurRow(), nRow);
            CString strSnr;
            // The serial is built from the running count: n = 1 gives "0000101", n = 6 (Rusk)
            // gives "0000106".
            strSnr.Format("00001%02d", ++n);
            // Column 1 is the serial, column 2 the type and column 8 the bus number, the positions
            // of the grid's headings.
            TypeIntoCell(dlg.m_mldrGrid, nRow, 1, strSnr.GetString());
            ChooseByKeys(dlg.m_mldrGrid, nRow, 2, t.keys);
            // The type is checked before storing, so a wrong key sequence fails here rather than
            // in the counts below.
            ASSERT_STREQ(dlg.m_mldrGrid.GetCellTextById(nRow, CMldrDlg::COL_TYP).GetString(), t.typ);
            // The bus number equals the running count, so the sixth module, Rusk, gets bus 6.
            TypeIntoCell(dlg.m_mldrGrid, nRow, 8, std::to_string(n));
            NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
            // The I/O rows are gathered only to be printed if the store fails.
            std::string io;
            for (int r = 1; r < dlg.m_ioGrid.GetRowCount(); ++r)
                io += IoRow(dlg, r) + ";";
            // m_bModified is cleared only by a store that went through; on failure the message
            // shows the module row and its I/O rows.
            ASSERT_FALSE(dlg.m_bModified) << t.typ << " " << MldrRow(dlg, nRow) << " " << io;
            // The stored row carries non-zero row data in the grid.
            EXPECT_NE(dlg.m_mldrGrid.GetRowData(nRow), 0U);
        }
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    // SUM over a comparison counts the matching rows, so each type must give exactly "nIn,nOut;",
    // for example "4,0;" for Kabo.
    for (const SType& t : types)
        EXPECT_EQ(Rows("SELECT SUM(Typ = 'E'), SUM(Typ = 'A') FROM MelderEA JOIN MelderS ON MelderEA.MelderSnr = "
                       "MelderS.MelderSNr WHERE MelderTyp = ?",
                       {t.typ}),
                  std::to_string(t.nIn) + "," + std::to_string(t.nOut) + ";")
            << t.typ;
    // Normal state and used flag as the new row shows them: normally on and used.
    EXPECT_EQ(Rows("SELECT MelderSNr,MelderTyp,MelderBus,MelderNorm,MelderBenutzt FROM MelderS WHERE MelderTyp = "
                   "'Rusk'"),
              "0000106,Rusk,6,1,1;");
}

// A new module, made by "&Neu" or by Down on the last row, shows the type, normal state and used
// flag it is stored with ("Kabo", "An", "Ja"); a choice list opened there and left with Escape
// keeps what it showed. Stored with only its serial typed, it is stored so, with the Kabo's rows.
TEST_F(MldrDlgTest, NewModuleShowsWhatItIsStoredWith)
{
    // The new row is made by "&Neu" in the first pass and by Down on the last row in the second.
    for (const bool bByKey : {false, true})
    {
        // Both tables are emptied at the start of each pass, so the second pass holds only the
        // module it makes.
        Exec("DELETE FROM MelderEA");
        Exec("DELETE FROM MelderS");
        if (bByKey)
            MakeModule("Tirl", "0000011", 3);
        CMldrDlg dlg(nullptr, &m_host);
        NTest::RunModal(dlg, [&](QWidget* w) {
            CGrid& g = dlg.m_mldrGrid;
            if (bByKey)
            {
                FocusCell(g, 1, 1);
                // Down on the last (and only) module row appends a new row rather than moving.
                NTest::PressKey(g.GetWidget(), Qt::Key_Down);
                // Pending events are processed so the appended row exists before the row count is
                // read.
                NTest::PumpFor(0);
            }
            else
                NTest::ClickButton(w, CMldrDlg::IDC_NEW);
            const int nRow = g.GetRowCount() - 1;
            ASSERT_EQ(dlg.CurRow(), nRow) << bByKey;
            // Reads the type, normal and used cells of the new row as "type|normal|used".
            const auto choices = [&] {
                return g.GetCellTextById(nRow, CMldrDlg::COL_TYP).Str() + "|" +
                       g.GetCellTextById(nRow, CMldrDlg::COL_NORM).Str() + "|" +
                       g.GetCellTextById(nRow, CMldrDlg::COL_USED).Str();
            };
            EXPECT_EQ(choices(), "Kabo|An|Ja") << bByKey;
            // The cell is focused first and then clicked, which opens its choice list as a
            // QComboBox holding the keyboard focus.
            FocusCell(g, nRow, CMldrDlg::COL_NORM);
            NTest::Click(g.GetWidget(), NTest::CellCenter(g, nRow, CMldrDlg::COL_NORM));
            NTest::PumpFor(0);
            auto* list = qobject_cast<QComboBox*>(QApplication::focusWidget());
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->currentText(), "An");
            NTest::PressKey(list, Qt::Key_Escape);
            // Events are pumped for a while after Escape so the list is closed before the cells
            // are read again.
            NTest::PumpFor(10);
            EXPECT_EQ(choices(), "Kabo|An|Ja") << bByKey;
            // Only the serial is typed; type, normal state and used flag stay as the row showed
            // them.
            TypeIntoCell(g, nRow, CMldrDlg::COL_SNR, "0000201");
            NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
            EXPECT_FALSE(dlg.m_bModified) << bByKey;
            EXPECT_EQ(choices(), "Kabo|An|Ja") << bByKey;
            // Four Kabo rows plus the heading row give five.
            EXPECT_EQ(dlg.m_ioGrid.GetRowCount(), 5) << "the Kabo's rows";
            NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
        });
        // Stored values: "An" as 1 and "Ja" as 1.
        EXPECT_EQ(Rows("SELECT MelderTyp,MelderNorm,MelderBenutzt FROM MelderS WHERE MelderSNr = '0000201'"),
                  "Kabo,1,1;")
            << bByKey;
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM MelderEA WHERE MelderSnr = '0000201'"), "4;") << "stored with its rows";
    }
}

TEST_F(MldrDlgTest, IdentifiersAndNormalStatesEditedWithTheKeyboardAreStored)
{
    MakeModule("Tirl", "0000011", 3);
    // With the maintenance name column hidden, the EANutz value set below is not in the grid and
    // must survive the store untouched.
    m_prop.m_opt.m_bShowIOname2 = FALSE;
    Exec("UPDATE MelderEA SET EANutz = 'GLT-Name', BACobjectName = 'Objekt' WHERE Nr = 1 AND Typ = 'E'");
    // The data word and register number are set to values the edit must not change.
    Exec("UPDATE MelderS SET MelderVdw = 7, MelderRegNr = 9");
    CMldrDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget* w) {
        // A Tirl has three inputs and one output: four rows plus the heading row.
        ASSERT_EQ(dlg.m_ioGrid.GetRowCount(), 5);
        // IoIndex finds the I/O grid row showing this identifier; a value of 0 or less means it is
        // missing.
        const int nRow = IoIndex(dlg, "0000011.E1");
        ASSERT_GT(nRow, 0);
        // An I/O row reads identifier, direction, number, normal state, used flag and an empty
        // last cell; the identifier starts as serial ".E1".
        EXPECT_EQ(IoRow(dlg, nRow), "0000011.E1|Eingang|01|Aus|Ja|");
        TypeIntoCell(dlg.m_ioGrid, nRow, 1, "Klappe Flur ZU");
        // Column 4 is the normal state; "*" is stored as Norm 2, as the check after closing shows.
        ChooseInCell(dlg.m_ioGrid, nRow, 4, "*");
        EXPECT_TRUE(dlg.m_bModified);
        // "&Speichern" is enabled while there are unstored edits and disabled again once they are
        // stored.
        EXPECT_TRUE(NTest::IsEnabled(w, CMldrDlg::IDC_SAVE));
        NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
        EXPECT_FALSE(NTest::IsEnabled(w, CMldrDlg::IDC_SAVE));
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Rows("SELECT Bez,Norm,EANutz,BACobjectName FROM MelderEA WHERE Nr = 1 AND Typ = 'E'"),
              "Klappe Flur ZU,2,GLT-Name,Objekt;")
        << "the hidden maintenance name and the BACnet name stay";
    EXPECT_EQ(Rows("SELECT MelderVdw,MelderRegNr FROM MelderS"), "7,9;") << "the numbers of the other protocols stay";
}

TEST_F(MldrDlgTest, ChangedTypeReplacesTheRowsAtOnce)
{
    // The Kabo starts with its four inputs, five grid rows with the heading.
    MakeModule("Kabo", "0000011", 3);
    CMldrDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget* w) {
        ASSERT_EQ(dlg.m_ioGrid.GetRowCount(), 5);
        // P lands on the first P entry, "Pelwen", with 24 outputs and no inputs.
        ChooseByKeys(dlg.m_mldrGrid, 1, 2, {"P"});
        // The I/O grid is rebuilt on the type change itself: 24 rows plus the heading.
        EXPECT_EQ(dlg.m_ioGrid.GetRowCount(), 25) << "before storing";
        // Row 24 is the last of the 24 outputs, numbered 24.
        EXPECT_EQ(IoRow(dlg, 24), "0000011-A24|Ausgang|24|Aus|Ja|");
        NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    // A count of 24 shows the Kabo's four inputs were replaced, not kept beside the new rows.
    EXPECT_EQ(Rows("SELECT COUNT(*),MIN(Typ) FROM MelderEA"), "24,A;");
}

TEST_F(MldrDlgTest, RenamedIdentifierIsFollowedByItsLinkAndStoredOnLeavingTheRow)
{
    MakeModule("Tirl", "0000011", 3);
    MakeModule("Tirl", "0000012", 4);
    // The link "Klappe auf" refers to the module's second input by its identifier.
    StoreLink("Klappe auf", "0000011.E2");
    CMldrDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget* w) {
        TypeIntoCell(dlg.m_ioGrid, IoIndex(dlg, "0000011.E2"), 1, "Flur AUF");
        // Leaving the row stores it without a question once the question is switched off.
        NAsk::AskFlag(NAsk::eSaveMldr) = FALSE;
        // Clicking the second module's row leaves row 1, which stores the renamed identifier.
        ClickRow(dlg.m_mldrGrid, 2);
        EXPECT_EQ(dlg.CurRow(), 2);
        EXPECT_FALSE(dlg.m_bModified);
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    CString strLink;
    // After the rename the link refers to the new name, and the old identifier is no longer used
    // by any link.
    EXPECT_TRUE(m_links.IsUsed("Flur AUF", strLink));
    EXPECT_STREQ(strLink.GetString(), "Klappe auf");
    EXPECT_FALSE(m_links.IsUsed("0000011.E2", strLink));
}

TEST_F(MldrDlgTest, DeleteAsksAndALinkedModuleIsRefused)
{
    MakeModule("Tirl", "0000011", 3);
    MakeModule("Kabo", "0000012", 4);
    StoreLink("Lüftung", "0000011.E1");
    CMldrDlg dlg(nullptr, &m_host);
    // The answerer records each message box shown while it lives and answers it from its queue.
    NTest::CMsgBoxAnswerer boxes;
    NTest::RunModal(dlg, [&](QWidget* w) {
        // The delete confirmation and the following message box are answered separately:
        // AnswerDeleteBox for the confirmation, boxes for the refusal.
        AnswerDeleteBox(IDOK);
        boxes.Answer({IDOK});
        // The current module is 0000011, whose first input is linked, so the delete is refused
        // with one box.
        NTest::ClickButton(w, CMldrDlg::IDC_DELETE);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_STREQ(boxes.Last().text.GetString(),
                     "Melder ist benutzt. Bitte zuerst den Ein-/Ausgang 0000011.E1 aus der Verknüpfung 'Lüftung' "
                     "entfernen.");
        // Heading row plus both modules: nothing was deleted.
        EXPECT_EQ(dlg.m_mldrGrid.GetRowCount(), 3);
        // The Kabo module is not linked and can be deleted.
        ClickRow(dlg.m_mldrGrid, 2);
        // "&Nein" keeps it.
        AnswerDeleteBox(IDCANCEL);
        NTest::ClickButton(w, CMldrDlg::IDC_DELETE);
        // Answered with IDCANCEL the module stays.
        EXPECT_EQ(dlg.m_mldrGrid.GetRowCount(), 3);
        AnswerDeleteBox(IDOK);
        NTest::ClickButton(w, CMldrDlg::IDC_DELETE);
        EXPECT_EQ(dlg.m_mldrGrid.GetRowCount(), 2);
        // After the delete the remaining module's row becomes current.
        EXPECT_EQ(dlg.CurRow(), 1);
        EXPECT_EQ(dlg.m_card.m_strSnr, CString("0000011")) << "the remaining module is the card";
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Rows("SELECT MelderSNr FROM MelderS"), "0000011;");
    // The deleted module's I/O rows are removed with it.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM MelderEA WHERE MelderSnr = '0000012'"), "0;");
}

TEST_F(MldrDlgTest, UsedFlagsAreCheckedAgainstTheLinks)
{
    MakeModule("Tirl", "0000011", 3);
    StoreLink("Lüftung", "0000011.E1");
    CMldrDlg dlg(nullptr, &m_host);
    NTest::CMsgBoxAnswerer boxes;
    NTest::RunModal(dlg, [&](QWidget* w) {
        // The module not used while one of its inputs is linked: refused, back to "Ja".
        boxes.Answer({IDOK});
        // Column 7 of the module grid is "Benutzt"; N chooses "Nein".
        ChooseByKeys(dlg.m_mldrGrid, 1, 7, {"N"});
        ASSERT_EQ(boxes.Count(), 1);
        // The refused choice is put back in the cell.
        EXPECT_STREQ(dlg.m_mldrGrid.GetCellTextById(1, CMldrDlg::COL_USED).GetString(), "Ja");
        // The linked row alone: refused as well.
        boxes.Answer({IDOK});
        // Column 5 of the I/O grid is the used flag.
        ChooseByKeys(dlg.m_ioGrid, IoIndex(dlg, "0000011.E1"), 5, {"N"});
        ASSERT_EQ(boxes.Count(), 2);
        EXPECT_STREQ(boxes.Last().text.GetString(),
                     "Der Ein-/Ausgang 0000011.E1 ist benutzt. Bitte zuerst aus der Verknüpfung 'Lüftung' entfernen.");
        EXPECT_STREQ(dlg.m_ioGrid.GetCellTextById(IoIndex(dlg, "0000011.E1"), CMldrDlg::IO_USED).GetString(), "Ja");
        // Another row not used: the module stays used.
        const int nE2 = IoIndex(dlg, "0000011.E2");
        // The second input is not linked, so "Nein" is taken for it without a box.
        ChooseByKeys(dlg.m_ioGrid, nE2, 5, {"N"});
        EXPECT_STREQ(dlg.m_ioGrid.GetCellTextById(nE2, CMldrDlg::IO_USED).GetString(), "Nein");
        EXPECT_STREQ(dlg.m_mldrGrid.GetCellTextById(1, CMldrDlg::COL_USED).GetString(), "Ja");
        NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    // The used flag is stored as -1 for "Ja" and 0 for "Nein": the two untouched inputs keep -1,
    // the second gets 0.
    EXPECT_EQ(Rows("SELECT Nr,EABenutzt FROM MelderEA WHERE Typ = 'E' ORDER BY Nr"), "1,-1;2,0;3,-1;");
}

TEST_F(MldrDlgTest, UnusedModuleTakesAllItsRowsAlong)
{
    MakeModule("Kabo", "0000011", 3);
    CMldrDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget* w) {
        // Setting the module to "Nein" sets every one of its I/O rows to "Nein" as well, checked
        // row by row below.
        ChooseByKeys(dlg.m_mldrGrid, 1, 7, {"N"});
        for (int r = 1; r < dlg.m_ioGrid.GetRowCount(); ++r)
            EXPECT_STREQ(dlg.m_ioGrid.GetCellTextById(r, CMldrDlg::IO_USED).GetString(), "Nein");
        NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    // DISTINCT gives one row only if every stored flag is 0.
    EXPECT_EQ(Rows("SELECT DISTINCT EABenutzt FROM MelderEA"), "0;");
}

TEST_F(MldrDlgTest, RegisterNumberAboveTheRangeKeepsTheRow)
{
    // The MODBUS protocol adds "Reg-Nr." as grid column 9.
    m_prop.m_prot.m_nProtId = CPropCard::eProtModbus;
    MakeModule("Tirl", "0000011", 3);
    MakeModule("Tirl", "0000012", 4);
    CMldrDlg dlg(nullptr, &m_host);
    NTest::CMsgBoxAnswerer boxes({IDOK});
    NTest::RunModal(dlg, [&](QWidget* w) {
        // 1000 lies one above the highest accepted register number 999.
        TypeIntoCell(dlg.m_mldrGrid, 1, 9, "1000");
        ClickRow(dlg.m_mldrGrid, 2);
        // The check runs when the row is left, and the click on row 2 is refused with one box.
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_STREQ(boxes.Last().text.GetString(), "Die Register Number muß im Bereich 1 - 999 liegen.");
        EXPECT_EQ(dlg.m_mldrGrid.GetFocusCell().row, 1) << "the row is kept";
        EXPECT_EQ(dlg.CurRow(), 1);
        // An empty cell (0) is taken.
        TypeIntoCell(dlg.m_mldrGrid, 1, 9, "");
        NAsk::AskFlag(NAsk::eSaveMldr) = FALSE;
        ClickRow(dlg.m_mldrGrid, 2);
        EXPECT_EQ(dlg.CurRow(), 2);
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    // Only the first refusal showed a box; the empty cell and the store without a question showed
    // none.
    EXPECT_EQ(boxes.Count(), 1);
}

// A number cell that holds no number or one out of its range is refused when the row is left and
// when it is stored: the cell shows the stored number again, the row keeps its other edits and
// nothing is stored.
TEST_F(MldrDlgTest, WrongNumbersAreRefusedAndTheRowKeepsItsOtherEdits)
{
    struct SCase
    {
        LONG nProt;
        // The grid column of the checked number: 8 for the bus, 9 and 10 for the protocol's first
        // and second column.
        int nCol; // grid position
        const char* typed;
        const char* text;
        // The text the cell must show again after the refusal, the stored number in the grid's
        // format.
        const char* shown;
    };
    // "-5" lies below the bus range and "4x" is refused although it starts with a digit; the 3964R
    // block range starts at the configured 10.
    const SCase cases[] = {
        {CPropCard::eProtPC, 8, "-5", "Die Bus-Nr. muß im Bereich 1 - 999 liegen.", "003"},
        {CPropCard::eProtPC, 8, "4x", "Die Bus-Nr. muß im Bereich 1 - 999 liegen.", "003"},
        {CPropCard::eProt3964R, 9, "x", "Der SPS-DB muß im Bereich 10 - 265 liegen.", "11"},
        {CPropCard::eProt3964R, 9, "5", "Der SPS-DB muß im Bereich 10 - 265 liegen.", "11"},
        {CPropCard::eProt3964R, 10, "300", "Das SPS-DW muß im Bereich 0 - 255 liegen.", "002"},
        {CPropCard::eProtModbus, 9, "12a", "Die Register Number muß im Bereich 1 - 999 liegen.", "007"},
        {CPropCard::eProtModbus, 9, "1000", "Die Register Number muß im Bereich 1 - 999 liegen.", "007"},
    };
    MakeModule("Tirl", "0000011", 3);
    MakeModule("Tirl", "0000012", 4);
    // Only the first module gets the data word 258 and register 7, which give the shown values
    // "11", "002" and "007".
    Exec("UPDATE MelderS SET MelderVdw = 258, MelderRegNr = 7 WHERE MelderSNr = '0000011'");
    m_prop.m_prot.m_nSpsDB = 10;
    for (const SCase& c : cases)
    {
        m_prop.m_prot.m_nProtId = c.nProt;
        CMldrDlg dlg(nullptr, &m_host);
        // One OK for the refusal when the row is left and one for the refusal when storing.
        NTest::CMsgBoxAnswerer boxes({IDOK, IDOK});
        NTest::RunModal(dlg, [&](QWidget* w) {
            // The edits are thrown away when the editor closes.
            AnswerSaveBox(IDCANCEL);
            // Column 4 is the location; this edit must stay in the row after the number is
            // refused.
            TypeIntoCell(dlg.m_mldrGrid, 1, 4, "Keller");
            TypeIntoCell(dlg.m_mldrGrid, 1, c.nCol, c.typed);
            ClickRow(dlg.m_mldrGrid, 2);
            ASSERT_EQ(boxes.Count(), 1) << c.typed;
            EXPECT_STREQ(boxes.Last().text.GetString(), c.text);
            // The box's caption is the application's name.
            EXPECT_STREQ(boxes.Last().caption.GetString(), NPlat::GetAppName().GetString());
            EXPECT_EQ(dlg.CurRow(), 1) << "the row is kept";
            EXPECT_EQ(dlg.m_mldrGrid.GetFocusCell().row, 1);
            EXPECT_EQ(dlg.m_mldrGrid.GetCellText(1, c.nCol).Str(), c.shown);
            EXPECT_STREQ(dlg.m_mldrGrid.GetCellTextById(1, CMldrDlg::COL_ORT).GetString(), "Keller")
                << "the other edit stays";
            // "&Speichern" refuses it too.
            TypeIntoCell(dlg.m_mldrGrid, 1, c.nCol, c.typed);
            NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
            ASSERT_EQ(boxes.Count(), 2);
            EXPECT_STREQ(boxes.Last().text.GetString(), c.text);
            // The refused store leaves the edits unstored.
            EXPECT_TRUE(dlg.m_bModified);
            NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
        });
        // Nothing reached the database: the stored location, bus and numbers are unchanged for
        // every case.
        EXPECT_EQ(Rows("SELECT MelderOrt,MelderBus,MelderVdw,MelderRegNr FROM MelderS WHERE MelderSNr = '0000011'"),
                  "Flur,3,258,7;")
            << c.typed;
    }
}

TEST_F(MldrDlgTest, ExitWithARefusedStoreStaysOpenWithTheEdits)
{
    MakeModule("Tirl", "0000011", 3);
    // The trigger aborts each UPDATE of MelderS with its message, so every store of a changed
    // module fails.
    Exec("CREATE TRIGGER refuse BEFORE UPDATE ON MelderS BEGIN SELECT RAISE(ABORT, 'schreibgeschützt'); END");
    CMldrDlg dlg(nullptr, &m_host);
    NTest::CMsgBoxAnswerer boxes({IDOK});
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        TypeIntoCell(dlg.m_mldrGrid, 1, 4, "Keller");
        // The save question is answered yes, so "&Beenden" tries the store, which the trigger
        // refuses.
        AnswerSaveBox(IDOK);
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
        // Events are pumped so the store and its error box happen before the checks.
        NTest::PumpFor(50);
        ASSERT_EQ(boxes.Count(), 1);
        // The database's error text is part of the box's text.
        EXPECT_NE(boxes.Last().text.Find("schreibgeschützt"), -1) << boxes.Last().text.Str();
        EXPECT_TRUE(w->isVisible()) << "the editor stays open";
        EXPECT_TRUE(dlg.m_bModified);
        EXPECT_STREQ(dlg.m_mldrGrid.GetCellTextById(1, CMldrDlg::COL_ORT).GetString(), "Keller");
        // "&Nein" throws the edit away: the row shows what is stored, and the editor closes.
        AnswerSaveBox(IDCANCEL);
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    // RunModal returns the dialog's result, IDOK even after the edits were thrown away.
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(Rows("SELECT MelderOrt FROM MelderS"), "Flur;");
}

TEST_F(MldrDlgTest, PicturesOfADamperModuleAndADisplayModule)
{
    MakeModule("Tirlo", "0000011", 3);
    MakeModule("DISPQ", "0000012", 4);
    // With the maintenance name shown, the I/O grid gets "Wartungsname" as its last heading.
    m_prop.m_opt.m_bShowIOname2 = TRUE;
    CMldrDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Stammdaten der Melder");
        // The first row is the Tirlo module, for which the assignment button is hidden.
        EXPECT_FALSE(NTest::Control(w, CMldrDlg::IDC_ASSIGN)->isVisible()) << "a damper module";
        EXPECT_EQ(Titles(dlg.m_ioGrid).back(), "Wartungsname");
        // SavePicture returns the path of the written image; its width shows the window was drawn
        // at a usable size.
        const QString tirlo = NTest::SavePicture(w, "mldr_dlg_tirlo");
        EXPECT_GT(QImage(tirlo).width(), 700);
        // Row 2 is the DISPQ module, which shows all three assignment buttons.
        ClickRow(dlg.m_mldrGrid, 2);
        for (int nID : {CMldrDlg::IDC_ASSIGN, CMldrDlg::IDC_AUTO_ASSIGN, CMldrDlg::IDC_CLEAR_ASSIGN})
            EXPECT_TRUE(NTest::Control(w, nID)->isVisible()) << nID;
        // A DISPQ has 18 inputs and 2 outputs: 20 rows plus the heading.
        EXPECT_EQ(dlg.m_ioGrid.GetRowCount(), 21);
        NTest::SavePicture(w, "mldr_dlg_dispq");
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
}

// The display module's row brings 18 I/O rows (the I/O grid gets a scroll bar) and the
// assignment buttons; a click on its location and the keys typed after it edit that cell, and
// so on leaving it for a damper module's row. The keys go where the keyboard focus is, as a
// keyboard sends them. The window as drawn: the editor lies over the clicked cell, the I/O
// grid's heading row stays as it was drawn before the typing.
TEST_F(MldrDlgTest, ClickAndTypingEditTheLocationOfADisplayModuleRow)
{
    MakeModule("Tirlo", "0000011", 3);
    MakeModule("DISPQ", "0000012", 4);
    MakeModule("Kabo", "0000013", 5);
    CMldrDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget* w) {
        CGrid& grid = dlg.m_mldrGrid;
        // The I/O grid's headings before any typing, compared after each step.
        const std::vector<std::string> headings = Titles(dlg.m_ioGrid);
        // A part of the window as the last picture drew it.
        const auto part = [&](const QString& path, const CWnd& wnd, int nHeight) {
            const QWidget* pWidget = wnd.GetWidget();
            return QImage(path).copy(QRect(pWidget->mapTo(w, QPoint(0, 0)), QSize(pWidget->width(), nHeight)));
        };
        // Cuts from a saved picture the location cell (column 4) of the given row; GetCellRect
        // fails if the cell cannot be placed.
        const auto cell = [&](const QString& path, int nRow) {
            CRect rc;
            EXPECT_TRUE(grid.GetCellRect(nRow, 4, &rc));
            const QPoint at = grid.GetWidget()->mapTo(w, QPoint(rc.left, rc.top));
            return QImage(path).copy(QRect(at, QSize(rc.Width(), rc.Height())));
        };
        int nStep = 0;
        // The steps go DISPQ, Kabo, then DISPQ again, so the I/O grid changes between 21 and 5
        // rows from step to step.
        for (const auto& [nRow, text] : {std::pair<int, const char*>{2, "Pforte"}, {3, "Keller"}, {2, "Foyer"}})
        {
            const QString step = QString::number(++nStep);
            NTest::Click(grid.GetWidget(), NTest::CellCenter(grid, nRow, 4));
            NTest::PumpFor(10);
            // The click alone must move the focus cell to the clicked location cell.
            ASSERT_EQ(grid.GetFocusCell(), CGridCellPos(nRow, 4));
            const QString clicked = NTest::SavePicture(w, "mldr_dlg_dispq_clicked_" + step);
            // One character at a time goes to the current focus widget with a pump after each, so
            // each key lands where the focus is at that moment.
            for (const QChar c : QString(text))
            {
                NTest::TypeText(QApplication::focusWidget(), QString(c));
                NTest::PumpFor(0);
            }
            // The editor is the clicked cell's, and the typing shows in that cell only.
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            const QWidget* pEditor = QApplication::focusWidget();
            // The focus widget must lie inside the module grid, and its rectangle must cover the
            // clicked cell's centre.
            const bool bInGrid = grid.GetWidget()->isAncestorOf(pEditor);
            EXPECT_TRUE(bInGrid) << text;
            if (bInGrid)
            {
                EXPECT_TRUE(QRect(pEditor->mapTo(grid.GetWidget(), QPoint(0, 0)), pEditor->size())
                                .contains(NTest::CellCenter(grid, nRow, 4)))
                    << text;
            }
            const QString typing = NTest::SavePicture(w, "mldr_dlg_dispq_typing_" + step);
            // Only the I/O grid's heading row is compared, as tall as its row 0.
            const int nHeadingHeight = dlg.m_ioGrid.GetRowHeight(0);
            EXPECT_EQ(part(typing, dlg.m_ioGrid, nHeadingHeight), part(clicked, dlg.m_ioGrid, nHeadingHeight)) << text;
            // The typed text must show in the clicked cell.
            EXPECT_NE(cell(typing, nRow), cell(clicked, nRow)) << text;
            // Return with the text "\r" ends the edit as the keyboard sends it.
            NTest::PressKey(QApplication::focusWidget(), Qt::Key_Return, Qt::NoModifier, "\r");
            NTest::PumpFor(10);
            const QString entered = NTest::SavePicture(w, "mldr_dlg_dispq_entered_" + step);
            EXPECT_EQ(part(entered, dlg.m_ioGrid, nHeadingHeight), part(clicked, dlg.m_ioGrid, nHeadingHeight)) << text;
            EXPECT_EQ(grid.GetCellText(nRow, 4).Str(), text);
            EXPECT_EQ(Titles(dlg.m_ioGrid), headings);
            EXPECT_EQ(dlg.m_ioGrid.GetCellText(0, 0).Str(), "");
            EXPECT_TRUE(dlg.m_bModified) << text;
            // The assignment button shows only on the DISPQ row, row 2.
            EXPECT_EQ(NTest::Control(w, CMldrDlg::IDC_ASSIGN)->isVisible(), nRow == 2) << text;
            // Each step is stored, so the next click starts without unstored edits.
            NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
            EXPECT_FALSE(dlg.m_bModified) << text;
        }
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    // The last text typed for row 2 ("Foyer") replaced "Pforte"; the Tirlo keeps its location.
    EXPECT_EQ(Rows("SELECT MelderSNr,MelderOrt FROM MelderS ORDER BY MelderSNr"),
              "0000011,Flur;0000012,Foyer;0000013,Keller;");
}

TEST_F(MldrDlgTest, WithoutTheRightNothingIsStored)
{
    MakeModule("Tirl", "0000011", 3);
    // The fixture's host reports that the user lacks the right.
    m_host.m_bRight = false;
    CMldrDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_FALSE(NTest::IsEnabled(w, CMldrDlg::IDC_NEW));
        EXPECT_FALSE(NTest::IsEnabled(w, CMldrDlg::IDC_DELETE));
        TypeIntoCell(dlg.m_mldrGrid, 1, 4, "Keller");
        EXPECT_FALSE(NTest::IsEnabled(w, CMldrDlg::IDC_SAVE));
        // The commands are sent directly, past the disabled buttons, and must still neither store
        // nor delete.
        dlg.SendMessage(WM_COMMAND, CMldrDlg::ID_MLDR_SAVE, 0);
        dlg.SendMessage(WM_COMMAND, CMldrDlg::ID_MLDR_DELETE, 0);
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Rows("SELECT MelderOrt FROM MelderS"), "Flur;") << "left as after \"&Nein\"";
}

TEST_F(MldrDlgTest, ImportThatChangesAModuleClosesTheEditorAndKeepsItsChoices)
{
    MakeModule("Tirl", "0000011", 3);
    const std::string strFile = InDir("export.csv");
    // The file is written from the database as it stands.
    ASSERT_TRUE(WriteEAKennungFile(strFile.c_str()));
    // The location changed in the file.
    std::string text = FileBytes(strFile);
    // The search resumes at the inserted ";Keller;", which holds no ";Flur;", so each place is
    // replaced once.
    for (std::size_t p = 0; (p = text.find(";Flur;", p)) != std::string::npos;)
        text.replace(p, 6, ";Keller;");
    // Truncate clears the old contents before the changed text is written.
    QFile out(QString::fromStdString(strFile));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text.data(), static_cast<qint64>(text.size()));
    out.close();

    // The import asks the application for the user's right.
    struct CHooks : IPropHooks
    {
        void SetParamsPending() override
        {
        }
        void SetBacnetIpPending() override
        {
        }
        CString GetUnitSerial() const override
        {
            return CString();
        }
        bool HasRight(int) const override
        {
            return true;
        }
    } hooks;
    // The local hooks are installed for the import and removed with nullptr before they go out of
    // scope.
    SetPropHooks(&hooks);
    CMldrDlg dlg(nullptr, &m_host);
    bool bLocationPreset = false;
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        // The driver runs on the next modal dialog, the import dialog opened by the menu command
        // below.
        NTest::DriveNextModal([&](QWidget* imp) {
            EXPECT_EQ(imp->windowTitle(), "Import von Melderdaten");
            // Records whether the location option was checked when the dialog opened.
            bLocationPreset = NTest::IsChecked(imp, CMldrImportDlg::IDC_LOCATION);
            NTest::ClickButton(imp, CMldrImportDlg::IDC_ALARM_VALUE);
            NTest::TypeInto(imp, CMldrImportDlg::IDC_FILE, QString::fromStdString(strFile));
            NTest::ClickButton(imp, CMldrImportDlg::IDC_START);
            // The start button is enabled again once the import has finished; the wait gives up
            // after 10000 ms.
            EXPECT_TRUE(NTest::PumpUntil([&] { return NTest::IsEnabled(imp, CMldrImportDlg::IDC_START); }, 10000));
            NTest::ClickButton(imp, IDOK);
        });
        EXPECT_TRUE(NTest::ChooseMenuItem(w, CMldrDlg::ID_IMPORT_EAKENNUNG));
        // A module changed by the import closes the editor on its own.
        EXPECT_TRUE(NTest::PumpUntil([&] { return !w->isVisible(); }, 5000)) << "the editor closes";
    });
    SetPropHooks(nullptr);
    EXPECT_EQ(nResult, IDOK);
    EXPECT_TRUE(bLocationPreset);
    EXPECT_EQ(Rows("SELECT MelderOrt FROM MelderS"), "Keller;");
}

// The import may change the rows of the module shown: the editor stores or throws away its edits
// first and shows the module anew afterwards, so that storing it does not write the old
// identifiers back. An import that changed modules closes the editor however its dialog ends.
TEST_F(MldrDlgTest, ImportShowsTheModuleAnewAndChangedModulesCloseTheEditor)
{
    MakeModule("Tirl", "0000011", 3);
    // The link refers to the first input, whose identifier the file below renames.
    StoreLink("Lüftung", "0000011.E1");
    NTest::CPropHooksFake hooks;
    SetPropHooks(&hooks);
    const std::string strFile = InDir("export.csv");
    ASSERT_TRUE(WriteEAKennungFile(strFile.c_str()));
    // Replaces only the first occurrence of from in the file and writes the file anew.
    const auto replace = [&](const std::string& from, const std::string& to) {
        std::string text = FileBytes(strFile);
        text.replace(text.find(from), from.size(), to);
        QFile out(QString::fromStdString(strFile));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.data(), static_cast<qint64>(text.size()));
    };
    replace("0000011.E1;", "Neu E1;");
    // bLocation sets the location option to that value, bEscape ends the import dialog with Escape
    // instead of OK.
    const auto runImport = [&](bool bLocation, bool bEscape) {
        NTest::DriveNextModal("Import von Melderdaten", [&, bLocation, bEscape](QWidget* imp) {
            if (NTest::IsChecked(imp, CMldrImportDlg::IDC_LOCATION) != bLocation)
                NTest::ClickButton(imp, CMldrImportDlg::IDC_LOCATION);
            NTest::TypeInto(imp, CMldrImportDlg::IDC_FILE, QString::fromStdString(strFile));
            NTest::ClickButton(imp, CMldrImportDlg::IDC_START);
            EXPECT_TRUE(NTest::PumpUntil([&] { return NTest::IsEnabled(imp, CMldrImportDlg::IDC_START); }, 10000));
            if (bEscape)
                NTest::PressEscape(imp);
            else
                NTest::ClickButton(imp, IDOK);
        });
    };

    CMldrDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget* w) {
        // The edit is made before the import; the save question is answered yes, so it is stored
        // first.
        TypeIntoCell(dlg.m_mldrGrid, 1, 4, "Keller");
        AnswerSaveBox(IDOK);
        // Without the location option no module is changed, so the editor must stay open.
        runImport(false, false);
        EXPECT_TRUE(NTest::ChooseMenuItem(w, CMldrDlg::ID_IMPORT_EAKENNUNG));
        // Waits until no modal dialog other than the editor is open.
        EXPECT_TRUE(NTest::PumpUntil(
            [&] { return !QApplication::activeModalWidget() || QApplication::activeModalWidget() == w; }, 5000));
        ASSERT_TRUE(w->isVisible()) << "no module changed";
        EXPECT_GT(IoIndex(dlg, "Neu E1"), 0) << "the imported identifier is shown";
        EXPECT_FALSE(dlg.m_bModified);
        EXPECT_STREQ(dlg.m_mldrGrid.GetCellTextById(1, CMldrDlg::COL_ORT).GetString(), "Keller");
        // The editor is made the active window again so the typing below reaches it.
        QApplication::setActiveWindow(w);
        // Column 5 is the group.
        TypeIntoCell(dlg.m_mldrGrid, 1, 5, "OG");
        NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    // The store after the import did not write the old identifier back.
    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE Typ = 'E' AND Nr = 1"), "Neu E1;") << "the import stays";
    EXPECT_EQ(Rows("SELECT MelderOrt,MelderGruppe FROM MelderS"), "Keller,OG;");
    CString strLink;
    // The link follows the identifier renamed by the import.
    EXPECT_TRUE(m_links.IsUsed("Neu E1", strLink));

    // A changed location, the import dialog ended with Escape: the editor closes.
    ASSERT_TRUE(WriteEAKennungFile(strFile.c_str()));
    replace(";Keller;", ";Dach;");
    CMldrDlg again(nullptr, &m_host);
    const long long nResult = NTest::RunModal(again, [&](QWidget* w) {
        runImport(true, true);
        EXPECT_TRUE(NTest::ChooseMenuItem(w, CMldrDlg::ID_IMPORT_EAKENNUNG));
        EXPECT_TRUE(NTest::PumpUntil([&] { return !w->isVisible(); }, 5000)) << "the editor closes";
    });
    SetPropHooks(nullptr);
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(Rows("SELECT MelderOrt FROM MelderS"), "Dach;");
}

TEST_F(MldrDlgTest, ExportsFromTheMenuWriteTheirFiles)
{
    MakeModule("Tirl", "0000011", 3);
    // The file dialogs are answered in order: the first path for the identifier export, the second
    // for the EDE file.
    NTest::CFileDlgAnswerer files;
    files.AnswerPath(InDir("liste.csv").c_str());
    files.AnswerPath(InDir("ede.csv").c_str());
    CMldrDlg dlg(nullptr, &m_host);
    NTest::CMsgBoxAnswerer boxes;
    // Every message box is answered with OK, however many appear.
    boxes.AnswerAlways(IDOK);
    NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_TRUE(NTest::ChooseMenuItem(w, CMldrDlg::ID_EXPORT_EAKENNUNG));
        EXPECT_TRUE(NTest::ChooseMenuItem(w, CMldrDlg::ID_EXPORT_EDE));
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    // Both exports asked for a file name.
    EXPECT_EQ(files.Count(), 2);
    EXPECT_NE(FileBytes(InDir("liste.csv")).find("0000011.E1"), std::string::npos);
    EXPECT_NE(FileBytes(InDir("ede.csv")).find("VERSION_OF_LAYOUT"), std::string::npos);
}

TEST_F(MldrDlgTest, ChangedDisplayAssignmentAsksToSendBeforeTheEditorCloses)
{
    // Row 2 is the DISPQ module, sorted after 0000011, as the check on m_bDispq below confirms.
    MakeModule("DISPQ", "0000900", 2);
    MakeModule("Tirl", "0000011", 3);
    CMldrDlg dlg(nullptr, &m_host);
    // IDNO declines the send asked for on the first "&Beenden".
    NTest::CMsgBoxAnswerer boxes({IDNO});
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        ClickRow(dlg.m_mldrGrid, 2);
        ASSERT_TRUE(dlg.m_bDispq);
        NTest::DriveNextModal([](QWidget* flap) {
            // Channel 1 of the flap status dialog is set to the Tirl module's entry.
            auto* combo = NTest::ControlAs<QComboBox>(flap, CFlapStatusDlg::ChannelId(1));
            combo->setCurrentIndex(combo->findText("0000011  Tirl   (E1,E2)"));
            NTest::ClickButton(flap, IDOK);
        });
        NTest::ClickButton(w, CMldrDlg::IDC_ASSIGN);
        // A manual assignment marks the assignment as changed.
        EXPECT_EQ(dlg.m_bDispqChanged, 1);
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_STREQ(boxes.Last().caption.GetString(), "Anzeigezuordnung an Zentrale senden");
        EXPECT_TRUE(w->isVisible()) << "the first \"&Beenden\" asks and stays";
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    EXPECT_EQ(nResult, IDOK);
    // The stored assignment of channel 1: the Tirl's serial, its bus 3, I/O id 1 and active.
    EXPECT_EQ(Rows("SELECT MelderSnr,MelderBusNr,MelderEAID,Active FROM DISPQ_Zuordnung WHERE DISPQ_Channel = 1"),
              "0000011,3,1,1;");
}

TEST_F(MldrDlgTest, AssignmentCommandsOfADisplayModule)
{
    MakeModule("DISPQ", "0000900", 2);
    MakeModule("Tirlo", "0000011", 3);
    CMldrDlg dlg(nullptr, &m_host);
    NTest::CMsgBoxAnswerer boxes;
    NTest::RunModal(dlg, [&](QWidget* w) {
        ClickRow(dlg.m_mldrGrid, 2);
        // IDYES confirms the automatic assignment.
        boxes.Answer({IDYES});
        NTest::ClickButton(w, CMldrDlg::IDC_AUTO_ASSIGN);
        EXPECT_EQ(dlg.m_bDispqChanged, 0) << "the automatic assignment does not mark it";
        // The automatic assignment made two active rows.
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM DISPQ_Zuordnung WHERE Active = 1"), "2;");
        // Clearing shows two boxes, answered with OK and then yes; the last one is the question.
        boxes.Answer({IDOK, IDYES});
        NTest::ClickButton(w, CMldrDlg::IDC_CLEAR_ASSIGN);
        EXPECT_STREQ(boxes.Last().text.GetString(),
                     "Möchten Sie die Zuordnung für das DISPQ Module [2] SN 0000900 wirklich löschen ?\n\n");
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM DISPQ_Zuordnung"), "0;");
        // Deleting all needs a connected unit with BACnet: nothing happens without one.
        NTest::ClickButton(w, CMldrDlg::IDC_AUTO_ASSIGN);
        m_zntr.SetConnected(0);
        EXPECT_TRUE(NTest::ChooseMenuItem(w, CMldrDlg::ID_DELETE_ALL_DISPQ));
        // The count stays at 3: neither the second automatic assignment nor the command without a
        // connection showed a box.
        EXPECT_EQ(boxes.Count(), 3);
        m_zntr.SetConnected(1);
        boxes.Answer({IDOK});
        // With a connection the command shows one box and removes every assignment.
        EXPECT_TRUE(NTest::ChooseMenuItem(w, CMldrDlg::ID_DELETE_ALL_DISPQ));
        EXPECT_EQ(boxes.Count(), 4);
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM DISPQ_Zuordnung"), "0;");
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    // Both the clearing of one module and the deletion of all are written to the user log.
    EXPECT_NE(UserLog().find("Zuordnung des QMB/DISPQ Modules [2] SN 0000900 gelöscht..."), std::string::npos);
    EXPECT_NE(UserLog().find("Zuordnung der QMB/DISPQ vollständig gelöscht..."), std::string::npos);
}

// The unit as the editor asks it: unreachable (-1) or connected (0).
class CUnit : public IMldrDlgZntr
{
  public:
    // nConnect is what every call of ChkConnect returns.
    explicit CUnit(int nConnect) : m_nConnect(nConnect)
    {
    }
    // Counts each time the editor asks for the connection.
    int ChkConnect() override
    {
        ++m_nAsked;
        return m_nConnect;
    }
    bool HasBacnet() const override
    {
        // The unit never reports BACnet.
        return false;
    }
    int m_nConnect;
    // The number of ChkConnect calls, checked by the tests.
    int m_nAsked = 0;
};

TEST_F(MldrDlgTest, DataWordsAreRefusedWithoutTheRightOrTheUnit)
{
    m_prop.m_prot.m_nProtId = CPropCard::eProt3964R;
    MakeModule("Tirl", "0000011", 3);
    MakeModule("Tirl", "0000012", 4);
    // The same bus position, as an older file holds it: no store makes that.
    Exec("UPDATE MelderS SET MelderBus = 3");
    struct SCase
    {
        bool bRight;
        const char* text;
    };
    // Without the right the send is refused before the unit is asked; with it the unit is asked
    // once and answers -1.
    const SCase cases[] = {{false, "Sie haben keine Berechtigung zum Transfer dieser Daten an die Zentrale !"},
                           {true, "Keine Verbindung zur Zentrale ."}};
    for (const SCase& c : cases)
    {
        m_host.m_bRight = c.bRight;
        CUnit unit(-1);
        // The editor gets the unit as its third argument and asks it instead of the default.
        CMldrDlg dlg(nullptr, &m_host, &unit);
        NTest::CMsgBoxAnswerer boxes({IDOK});
        NTest::RunModal(dlg, [&](QWidget* w) {
            EXPECT_TRUE(NTest::ChooseMenuItem(w, CMldrDlg::ID_SEND_DATAWORDS));
            NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
        });
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_STREQ(boxes.Last().text.GetString(), c.text);
        EXPECT_EQ(unit.m_nAsked, c.bRight ? 1 : 0);
        // The transfer state stays 1 in both cases.
        EXPECT_EQ(m_zntr.GetTrfState(), 1) << "nothing sent";
    }
}

// Two modules sharing a bus position or a number: the send stops with the editor's own text
// before any number is filled in, for either protocol.
TEST_F(MldrDlgTest, SharedBusPositionOrNumberStopsTheSendWithTheEditorsText)
{
    struct SCase
    {
        const char* what;
        int nProt;
        UINT nCmd;
        int nSecondBus;
        // Both modules get the same data word and register number before the send.
        int nVdw; // data word and register number of both modules before the send
        int nRegNr;
    };
    // The first two cases set the second bus to 3, the first module's bus; the last two keep buses
    // 3 and 4 but share the number 7.
    const SCase cases[] = {
        {"3964R, one bus position", CPropCard::eProt3964R, CMldrDlg::ID_SEND_DATAWORDS, 3, 0, 0},
        {"MODBUS, one bus position", CPropCard::eProtModbus, CMldrDlg::ID_SEND_REGNR, 3, 0, 0},
        {"3964R, one data word", CPropCard::eProt3964R, CMldrDlg::ID_SEND_DATAWORDS, 4, 7, 0},
        {"MODBUS, one register", CPropCard::eProtModbus, CMldrDlg::ID_SEND_REGNR, 4, 0, 7},
    };
    for (const SCase& c : cases)
    {
        Exec("DELETE FROM MelderEA");
        Exec("DELETE FROM MelderS");
        m_prop.m_prot.m_nProtId = c.nProt;
        MakeModule("Tirl", "0000011", 3);
        MakeModule("Tirl", "0000012", 4);
        // One bus position, as an older file holds it: no store makes that.
        Exec("UPDATE MelderS SET MelderBus = ? WHERE MelderSNr = '0000012'", {COleVariant(LONG(c.nSecondBus))});
        Exec("UPDATE MelderS SET MelderVdw = ?, MelderRegNr = ?",
             {COleVariant(LONG(c.nVdw)), COleVariant(LONG(c.nRegNr))});
        // The numbers as stored before the send, ordered by MelderID, compared after it.
        const std::string before = Rows("SELECT MelderVdw,MelderRegNr FROM MelderS ORDER BY MelderID");
        // The unit reports connected (0), so the send gets as far as checking the modules.
        CUnit unit(0);
        CMldrDlg dlg(nullptr, &m_host, &unit);
        NTest::CMsgBoxAnswerer boxes({IDOK});
        NTest::RunModal(dlg, [&](QWidget* w) {
            EXPECT_TRUE(NTest::ChooseMenuItem(w, c.nCmd)) << c.what;
            NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
        });
        ASSERT_EQ(boxes.Count(), 1) << c.what;
        EXPECT_STREQ(boxes.Last().text.GetString(),
                     "Die Melder-Stammdaten sind Fehlerhaft. Prüfen Sie die Eindeutigkeit der Busposition.")
            << c.what;
        // The send stopped before it wrote any number back.
        EXPECT_EQ(Rows("SELECT MelderVdw,MelderRegNr FROM MelderS ORDER BY MelderID"), before)
            << c.what << ": no number filled in";
        EXPECT_EQ(m_zntr.GetTrfState(), 1) << c.what << ": nothing sent";
    }
}
