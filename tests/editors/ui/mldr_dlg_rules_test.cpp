// The module editor's rules on what may be stored, driven through its grids with clicks and keys:
// a type change or an emptied identifier that would leave links (also maintenance-group links)
// naming what no row has is refused with the links named; texts outside code page 1252 and
// serials the unit's tables cannot carry are refused where they are typed; a Tirl becomes a
// Tirlo with its rows named by the rule; a serial another module has is refused naming that
// module, and a new module without one takes a number no module has; the I/O rows keep the order the user saw after
// "&Speichern".
#include "editors/ui/mldr_dlg.h"

#include "maintenance/wrtn_grp_vk_mngr.h"
#include "maintenance/wrtn_io_services.h"
#include "tests/editors/ui/mldr_dlg_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/ui_input.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>

#include <gtest/gtest.h>

#include <iostream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The module editor with the program's answers about identifiers: the logic links and the links
// of the maintenance groups.
class MldrDlgRulesTest : public NTest::MldrDlgTest
{
  protected:
    void SetUp() override
    {
        MldrDlgTest::SetUp();
        NMldr::SetVrknServices(&m_allLinks);
    }

    // A maintenance group with a preparation link that reads the operand.
    void StoreGroupLink(const char* pszGroup, const char* pszOperand)
    {
        Exec("INSERT INTO wgF_WrtnGrp (wg_Id,wg_Kn,wg_WtId,wg_WtKn,wg_StartDelay) VALUES (7,?,0,'',0)",
             {CString(pszGroup)});
        CWrtnGrpVkCard link;
        link.Reset(eWgvKindPrep);
        link.m_nGroupId = 7;
        link.m_outs.emplace_back("Lüfter", FALSE);
        link.m_condition.RemoveAll();
        link.m_condition.AddTail(CSymbol(CString(pszOperand)));
        CWrtnGrpVkCard current;
        CWrtnGrpVkMngr links(&current);
        int nId = 0;
        ASSERT_TRUE(links.OnMakeCard(&link, &nId));
    }

    // The I/O grid's identifiers from top to bottom.
    static std::vector<std::string> IoNames(const CMldrDlg& dlg)
    {
        std::vector<std::string> names;
        for (int r = 1; r < dlg.m_ioGrid.GetRowCount(); ++r)
            names.push_back(dlg.m_ioGrid.GetCellTextById(r, CMldrDlg::IO_BEZ).Str());
        return names;
    }

    CWrtnIoServices m_allLinks;
};

TEST_F(MldrDlgRulesTest, TypeChangeThatDropsRowsLinksReadIsRefusedWithTheLinks)
{
    MakeModule("Pelzan", "0000021", 3);
    StoreLink("Lüftung", "0000021.E24");
    StoreGroupLink("WG Nord", "0000021.E23");
    const std::string before = Rows("SELECT MelderEAID,Bez FROM MelderEA ORDER BY MelderEAID");
    CMldrDlg dlg(nullptr, &m_host);
    NTest::CMsgBoxAnswerer boxes({IDOK});
    NTest::RunModal(dlg, [&](QWidget* w) {
        ASSERT_EQ(dlg.m_ioGrid.GetRowCount(), 25);
        ChooseByKeys(dlg.m_mldrGrid, 1, 2, {"K"});
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_STREQ(boxes.Last().text.GetString(),
                     "Der Meldertyp kann nicht auf Kabo geändert werden: diese Ein-/Ausgänge entfielen, werden aber "
                     "noch benutzt:\r\n\n0000021.E23 in der Verknüpfung 'Vorbereitung (Wartungsgruppe WG Nord)'\r\n"
                     "0000021.E24 in der Verknüpfung 'Lüftung'\r\n\nBitte zuerst aus den Verknüpfungen entfernen.");
        EXPECT_STREQ(boxes.Last().caption.GetString(), "Meldung");
        EXPECT_STREQ(dlg.m_mldrGrid.GetCellTextById(1, CMldrDlg::COL_TYP).GetString(), "Pelzan");
        EXPECT_EQ(dlg.m_ioGrid.GetRowCount(), 25) << "the rows stay";
        AnswerSaveBox(IDOK);
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Rows("SELECT MelderTyp FROM MelderS"), "Pelzan;");
    EXPECT_EQ(Rows("SELECT MelderEAID,Bez FROM MelderEA ORDER BY MelderEAID"), before);
}

// Rows that no link reads may go with a type change; the rows links read stay with their links.
TEST_F(MldrDlgRulesTest, TypeChangeKeepingTheLinkedRowsIsStored)
{
    MakeModule("Pelzan", "0000021", 3);
    StoreLink("Lüftung", "0000021.E2");
    StoreGroupLink("WG Nord", "0000021.E4");
    CMldrDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget* w) {
        ChooseByKeys(dlg.m_mldrGrid, 1, 2, {"K"});
        EXPECT_EQ(dlg.m_ioGrid.GetRowCount(), 5);
        NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
        EXPECT_FALSE(dlg.m_bModified);
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Rows("SELECT MelderTyp FROM MelderS"), "Kabo;");
    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE Typ <> 'M' ORDER BY Nr"),
              "0000021.E1;0000021.E2;0000021.E3;0000021.E4;");
}

// An identifier that links read is not emptied, whether its text is deleted in the edit box or
// with the Delete key on the cell; one no link reads is emptied in its cell, and the store refuses
// it with a box that names it.
TEST_F(MldrDlgRulesTest, IdentifierThatLinksReadCannotBeEmptied)
{
    MakeModule("Tirl", "0000011", 3);
    StoreLink("Klappe auf", "0000011.E2");
    StoreGroupLink("WG Süd", "0000011.E1");
    CMldrDlg dlg(nullptr, &m_host);
    NTest::CMsgBoxAnswerer boxes({IDOK, IDOK, IDOK});
    NTest::RunModal(dlg, [&](QWidget* w) {
        // All selected and deleted in the edit box.
        const int nE2 = IoIndex(dlg, "0000011.E2");
        FocusCell(dlg.m_ioGrid, nE2, 1);
        NTest::TypeText(dlg.m_ioGrid.GetWidget(), "x");
        NTest::PumpFor(0);
        QWidget* edit = QApplication::focusWidget();
        ASSERT_NE(edit, dlg.m_ioGrid.GetWidget());
        NTest::PressKey(edit, Qt::Key_Backspace);
        NTest::Click(dlg.m_ioGrid.GetWidget(), NTest::CellCenter(dlg.m_ioGrid, nE2, 0));
        NTest::PumpFor(0);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_STREQ(boxes.Last().text.GetString(),
                     "Die Kennung kann nicht geleert werden, solange sie benutzt wird:\r\n\n0000011.E2 in der "
                     "Verknüpfung 'Klappe auf'\r\n\nBitte zuerst aus der Verknüpfung entfernen.");
        EXPECT_STREQ(dlg.m_ioGrid.GetCellTextById(nE2, CMldrDlg::IO_BEZ).GetString(), "0000011.E2");
        // The Delete key on the cell.
        const int nE1 = IoIndex(dlg, "0000011.E1");
        TypeIntoCell(dlg.m_ioGrid, nE1, 1, "");
        ASSERT_EQ(boxes.Count(), 2);
        EXPECT_NE(boxes.Last().text.Find("0000011.E1 in der Verknüpfung 'Vorbereitung (Wartungsgruppe WG Süd)'"), -1)
            << boxes.Last().text.Str();
        EXPECT_STREQ(dlg.m_ioGrid.GetCellTextById(nE1, CMldrDlg::IO_BEZ).GetString(), "0000011.E1");
        // Input 3 is read by no link: it may be emptied in the cell, but not stored so (BACnet
        // objects and maintenance positions find it by its identifier); nothing is stored.
        const int nE3 = IoIndex(dlg, "0000011.E3");
        TypeIntoCell(dlg.m_ioGrid, nE3, 1, "");
        EXPECT_EQ(boxes.Count(), 2);
        NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
        ASSERT_EQ(boxes.Count(), 3);
        EXPECT_NE(boxes.Last().text.Find("Die Kennung \"0000011.E3\" kann nicht geleert werden"), -1)
            << boxes.Last().text.Str();
        EXPECT_TRUE(dlg.m_bModified);
        EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE Typ = 'E' ORDER BY Nr"), "0000011.E1;0000011.E2;0000011.E3;");
        // Named again, it is stored.
        TypeIntoCell(dlg.m_ioGrid, nE3, 1, "Taster Süd");
        NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
        EXPECT_EQ(boxes.Count(), 3);
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE Typ = 'E' ORDER BY Nr"), "0000011.E1;0000011.E2;Taster Süd;");
    EXPECT_EQ(Rows("SELECT vks_ItVal FROM vksF_VrknStack WHERE vks_ItTyp = 5"), "0000011.E2;");
    EXPECT_EQ(Rows("SELECT wgvs_ItVal FROM wgvsF_VrknStack WHERE wgvs_ItTyp = 5"), "0000011.E1;");
}

// A Tirl's output 2 is named "-A1" by the rule; on a Tirlo it becomes "-A2", and the output 1 the
// Tirlo adds is "-A1": storable, and the links follow the output they read.
TEST_F(MldrDlgRulesTest, TirlBecomesTirloWithItsRowsNamedByTheRule)
{
    NMldr::CCard tirl;
    tirl.m_strTyp = "Tirl";
    tirl.m_strSnr = "0000031";
    tirl.m_nBus = 5;
    NMldr::CMngr::FitIoToType(tirl);
    LONG nId = 0;
    ASSERT_TRUE(g_pMldrMngr->OnMakeCard(&tirl, &nId));
    g_pMldrMngr->OnCloseCard();
    StoreLink("Klappe zu", "0000031-A1");
    CMldrDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget* w) {
        // The cell's list opened with clicks, "Tirlo" typed into it and taken with Enter.
        FocusCell(dlg.m_mldrGrid, 1, 2);
        NTest::Click(dlg.m_mldrGrid.GetWidget(), NTest::CellCenter(dlg.m_mldrGrid, 1, 2));
        NTest::PumpFor(0);
        auto* list = qobject_cast<QComboBox*>(QApplication::focusWidget());
        ASSERT_NE(list, nullptr) << "no choice list";
        NTest::Click(list, list->rect().center());
        NTest::PumpFor(10);
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr) << "the list did not open";
        NTest::TypeText(list->view(), "Tirlo");
        NTest::PressKey(list->view(), Qt::Key_Return, Qt::NoModifier, "\r");
        NTest::PumpFor(10);
        ASSERT_STREQ(dlg.m_mldrGrid.GetCellTextById(1, CMldrDlg::COL_TYP).GetString(), "Tirlo");
        std::vector<std::string> rows;
        for (int r = 1; r < dlg.m_ioGrid.GetRowCount(); ++r)
            rows.push_back(IoRow(dlg, r));
        EXPECT_EQ(rows, (std::vector<std::string>{"0000031-A2|Ausgang|02|An|Ja|", "0000031-E1|Eingang|01|An|Ja|",
                                                  "0000031-E2|Eingang|02|Aus|Ja|", "0000031-E3|Eingang|03|An|Nein|",
                                                  "0000031-E4|Eingang|04|Aus|Ja|", "0000031-A1|Ausgang|01|An|Ja|"}));
        NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
        EXPECT_FALSE(dlg.m_bModified) << "stored";
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Rows("SELECT Typ,Nr,Bez FROM MelderEA ORDER BY Typ,Nr"),
              "A,1,0000031-A1;A,2,0000031-A2;E,1,0000031-E1;E,2,0000031-E2;E,3,0000031-E3;E,4,0000031-E4;");
    EXPECT_EQ(Rows("SELECT vks_ItVal FROM vksF_VrknStack WHERE vks_ItTyp = 5"), "0000031-A2;")
        << "the link reads the output it read before";
}

// Characters outside code page 1252 and control characters are refused where they are typed; the
// cell shows what it held.
TEST_F(MldrDlgRulesTest, TextsOutsideCodePage1252AreRefusedWhereTyped)
{
    struct SCase
    {
        bool bIoGrid;
        int nCol;
        const char* typed;
        const char* shown;
    };
    const SCase cases[] = {{true, 1, "Klappe Ω1", "0000011.E1"},
                           {true, 1, "Klappe Σ1", "0000011.E1"},
                           {false, 4, "Flur ΩΣ", "Flur"},
                           {false, 5, "EG ☃", "EG"}};
    MakeModule("Tirl", "0000011", 3);
    const std::string before = Rows("SELECT * FROM MelderEA ORDER BY MelderEAID") + Rows("SELECT * FROM MelderS");
    for (const SCase& c : cases)
    {
        CMldrDlg dlg(nullptr, &m_host);
        NTest::CMsgBoxAnswerer boxes({IDOK});
        NTest::RunModal(dlg, [&](QWidget* w) {
            CGrid& grid = c.bIoGrid ? dlg.m_ioGrid : dlg.m_mldrGrid;
            const int nRow = c.bIoGrid ? IoIndex(dlg, "0000011.E1") : 1;
            TypeIntoCell(grid, nRow, c.nCol, c.typed);
            ASSERT_EQ(boxes.Count(), 1) << c.typed;
            EXPECT_NE(boxes.Last().text.Find("Windows-1252"), -1) << boxes.Last().text.Str();
            EXPECT_NE(boxes.Last().text.Find(c.typed), -1) << boxes.Last().text.Str();
            EXPECT_EQ(grid.GetCellText(nRow, c.nCol).Str(), c.shown);
            EXPECT_FALSE(dlg.m_bModified);
            NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
        });
    }
    EXPECT_EQ(Rows("SELECT * FROM MelderEA ORDER BY MelderEAID") + Rows("SELECT * FROM MelderS"), before);
}

// A serial is a whole number the unit's tables carry; anything else typed is refused with what
// is allowed, also a text pasted past the edit when the row is stored.
// What is typed into the serial cell is stored or refused naming the range, never cut: the
// cell takes every character.
TEST_F(MldrDlgRulesTest, SerialsTheUnitCannotCarryAreRefused)
{
    MakeModule("Tirl", "0000011", 3);
    for (const char* typed : {"10000000", "016777215", "16777215", "A1234", "0", "00000000", "12 4"})
    {
        CMldrDlg dlg(nullptr, &m_host);
        NTest::CMsgBoxAnswerer boxes({IDOK});
        NTest::RunModal(dlg, [&](QWidget* w) {
            TypeIntoCell(dlg.m_mldrGrid, 1, 1, typed);
            ASSERT_EQ(boxes.Count(), 1) << typed;
            EXPECT_STREQ(boxes.Last().text.GetString(),
                         "Die Seriennummer muß eine ganze Zahl im Bereich 1 - 9999999 sein (nur Ziffern).");
            EXPECT_STREQ(dlg.m_mldrGrid.GetCellTextById(1, CMldrDlg::COL_SNR).GetString(), "0000011");
            NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
        });
        EXPECT_EQ(Rows("SELECT MelderSNr FROM MelderS"), "0000011;") << typed;
    }
    // The largest is taken as typed; leading zeros past the unit's seven places go, the number
    // stays; a short serial is kept as typed.
    const struct
    {
        const char* typed;
        const char* stored;
    } taken[] = {{"9999999", "9999999"}, {"000009999999", "9999999"}, {"00000000105", "0000105"}, {"105", "105"}};
    for (const auto& t : taken)
    {
        CMldrDlg dlg(nullptr, &m_host);
        NTest::RunModal(dlg, [&](QWidget* w) {
            TypeIntoCell(dlg.m_mldrGrid, 1, 1, t.typed);
            EXPECT_STREQ(dlg.m_mldrGrid.GetCellTextById(1, CMldrDlg::COL_SNR).GetString(), t.stored) << t.typed;
            NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
            NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
        });
        EXPECT_EQ(Rows("SELECT MelderSNr FROM MelderS"), std::string(t.stored) + ";") << t.typed;
        EXPECT_EQ(Rows("SELECT DISTINCT MelderSnr FROM MelderEA"), std::string(t.stored) + ";") << t.typed;
    }
}

// A module stored without serial and given the serial of another module: the box names that
// module; the same number written with other zeros counts as the same serial.
// A new module stored without a serial: the number its id gives (2, then 3) is held by another
// module, once with other digits and once as the very text; it takes the next number no module
// has, without a word.
TEST_F(MldrDlgRulesTest, NewModuleWithoutSerialTakesANumberNoModuleHas)
{
    MakeModule("Tirl", "0000002", 3);
    MakeModule("Kabo", "003", 4);
    CMldrDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::ClickButton(w, CMldrDlg::IDC_NEW);
        const int nRow = dlg.m_mldrGrid.GetRowCount() - 1;
        TypeIntoCell(dlg.m_mldrGrid, nRow, 4, "Keller");
        // Stored without a word: the test main fails any box.
        NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
        EXPECT_FALSE(dlg.m_bModified);
        EXPECT_STREQ(dlg.m_mldrGrid.GetCellTextById(nRow, CMldrDlg::COL_SNR).GetString(), "004");
        EXPECT_STREQ(dlg.m_ioGrid.GetCellTextById(1, CMldrDlg::IO_BEZ).GetString(), "004-E1");
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Rows("SELECT MelderSNr,MelderOrt FROM MelderS ORDER BY MelderID"), "0000002,Flur;003,Flur;004,Keller;");
}

TEST_F(MldrDlgRulesTest, SerialOfAnotherModuleNamesThatModule)
{
    MakeModule("Tirl", "0000011", 3);
    CMldrDlg dlg(nullptr, &m_host);
    NTest::CMsgBoxAnswerer boxes({IDOK, IDOK});
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::ClickButton(w, CMldrDlg::IDC_NEW);
        const int nRow = dlg.m_mldrGrid.GetRowCount() - 1;
        TypeIntoCell(dlg.m_mldrGrid, nRow, 4, "Keller");
        NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
        ASSERT_EQ(boxes.Count(), 0);
        ASSERT_STREQ(dlg.m_mldrGrid.GetCellTextById(nRow, CMldrDlg::COL_SNR).GetString(), "002");
        for (const char* typed : {"0000011", "11"})
        {
            TypeIntoCell(dlg.m_mldrGrid, nRow, 1, typed);
            NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
            EXPECT_STREQ(boxes.Last().text.GetString(),
                         (std::string("Melder bereits vorhanden.\r\n\nDie Seriennummer ") + typed +
                          " hat schon der Melder D0000011 (Tirl, Bus-Nr. 003, Einbauort Flur).\r\n\nSpeichern nicht "
                          "möglich.")
                             .c_str());
            EXPECT_TRUE(dlg.m_bModified);
        }
        EXPECT_EQ(boxes.Count(), 2);
        AnswerSaveBox(IDCANCEL);
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Rows("SELECT MelderSNr FROM MelderS ORDER BY MelderID"), "0000011;002;");
}

// A bus position another module holds, typed into the module's row: the store is refused naming
// both modules, and the file keeps both where they were.
TEST_F(MldrDlgRulesTest, BusPositionOfAnotherModuleNamesBothModules)
{
    MakeModule("Tirl", "0000011", 3);
    MakeModule("Kabo", "0000012", 4);
    const std::string before = Rows("SELECT * FROM MelderS ORDER BY MelderID") + Rows("SELECT * FROM MelderEA");
    CMldrDlg dlg(nullptr, &m_host);
    NTest::CMsgBoxAnswerer boxes({IDOK});
    NTest::RunModal(dlg, [&](QWidget* w) {
        int nBusCol = 0;
        ASSERT_TRUE(dlg.m_mldrGrid.GetColumns().FindById(CMldrDlg::COL_BUS, nBusCol));
        ClickRow(dlg.m_mldrGrid, 2);
        TypeIntoCell(dlg.m_mldrGrid, 2, nBusCol, "3");
        NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_STREQ(boxes.Last().text.GetString(),
                     "Die Busposition 3 wäre mehrfach belegt: Melder D0000012 (Kabo, Einbauort Flur) und Melder "
                     "D0000011 (Tirl, Einbauort Flur). Prüfen Sie die Melder-Stammdaten.\r\n\nDer Melder wurde "
                     "nicht gespeichert.");
        EXPECT_TRUE(dlg.m_bModified);
        AnswerSaveBox(IDCANCEL);
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Rows("SELECT * FROM MelderS ORDER BY MelderID") + Rows("SELECT * FROM MelderEA"), before);
}

// An identifier stored with a no-break space at its end (by an older version) counts as the one
// without it: typed for a row of another module it is refused as taken, naming that row; the
// module that holds it is stored after an edit, its row trimmed.
TEST_F(MldrDlgRulesTest, IdentifierStoredWithANoBreakSpaceCountsAsTheOneWithout)
{
    MakeModule("Tirl", "0000011", 3);
    MakeModule("Tirl", "0000012", 4);
    Exec("UPDATE MelderEA SET Bez = 'Klappe Süd\u00A0' WHERE Bez = '0000011.E1'");
    CMldrDlg dlg(nullptr, &m_host);
    NTest::CMsgBoxAnswerer boxes({IDOK});
    NTest::RunModal(dlg, [&](QWidget* w) {
        ClickRow(dlg.m_mldrGrid, 2);
        const int nE1 = IoIndex(dlg, "0000012.E1");
        TypeIntoCell(dlg.m_ioGrid, nE1, 1, "klappe süd");
        NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_STREQ(boxes.Last().text.GetString(),
                     "Falsche Daten.\r\n\nDie Kennung \"klappe süd\" ist schon vergeben (Eingang 01 von Melder "
                     "D0000011).\r\n\nSpeichern nicht möglich.");
        EXPECT_TRUE(dlg.m_bModified);
        TypeIntoCell(dlg.m_ioGrid, nE1, 1, "0000012.E1");
        NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
        ClickRow(dlg.m_mldrGrid, 1);
        TypeIntoCell(dlg.m_mldrGrid, 1, 4, "Keller");
        NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
        EXPECT_EQ(boxes.Count(), 1) << boxes.Last().text.Str();
        EXPECT_FALSE(dlg.m_bModified);
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Rows("SELECT MelderOrt FROM MelderS ORDER BY MelderID"), "Keller;Flur;");
    EXPECT_EQ(Rows("SELECT hex(Bez) FROM MelderEA WHERE Bez LIKE '%Süd%' OR Bez = '0000012.E1' ORDER BY MelderEAID"),
              "4B6C617070652053C3BC64;303030303031322E4531;");
}

// After "&Speichern" the rows stand as the user saw them: sorted by a heading, one renamed.
TEST_F(MldrDlgRulesTest, IoRowsKeepTheirOrderAfterSaving)
{
    MakeModule("Tirlo", "0000041", 3);
    CMldrDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget* w) {
        // Sorted by "E/A-Nr.", then input 1 renamed so that its name sorts last.
        NTest::Click(dlg.m_ioGrid.GetWidget(), NTest::CellCenter(dlg.m_ioGrid, 0, 3));
        NTest::PumpFor(0);
        const std::vector<std::string> sorted = IoNames(dlg);
        ASSERT_EQ(sorted.size(), 6U);
        ASSERT_NE(sorted, (std::vector<std::string>{"0000041.A1", "0000041.A2", "0000041.E1", "0000041.E2",
                                                    "0000041.E3", "0000041.E4"}))
            << "the heading click sorted the rows by their number";
        const int nE1 = IoIndex(dlg, "0000041.E1");
        TypeIntoCell(dlg.m_ioGrid, nE1, 1, "Zuluft Büro");
        std::vector<std::string> seen = IoNames(dlg);
        NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
        EXPECT_FALSE(dlg.m_bModified);
        EXPECT_EQ(IoNames(dlg), seen);
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE Typ = 'E' AND Nr = 1"), "Zuluft Büro;");
}

// The I/O grid's identifiers emptied and moved between rows before "&Speichern": every
// identifier left empty is named by one refusal, nothing is stored and the edits stay; named
// again, the rows are stored as shown.
// One identifier typed into the row of the input ("" empties it with the Delete key).
using TEdit = std::pair<int, std::string>;

struct SIoCase
{
    const char* pszName;
    std::vector<TEdit> edits;              // in order
    std::vector<std::string> refusedNames; // each named by the refusal's box; none: stored at once
    std::vector<TEdit> fixes;              // after the refusal
    const char* pszStored;                 // the inputs' identifiers at the end, by number
};

void PrintTo(const SIoCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class EmptiedIdentifiers : public MldrDlgRulesTest, public ::testing::WithParamInterface<SIoCase>
{
  protected:
    // The row of each input, as the grid opened (the edits do not move rows).
    int RowOfInput(const CMldrDlg&, int nNr) const
    {
        return m_rows.at(static_cast<std::size_t>(nNr - 1));
    }
    void NoteRows(const CMldrDlg& dlg)
    {
        for (const char* pszBez : {"0000011.E1", "0000011.E2", "0000011.E3"})
            m_rows.push_back(IoIndex(dlg, pszBez));
    }
    std::vector<int> m_rows;
    void Apply(CMldrDlg& dlg, const std::vector<TEdit>& edits)
    {
        for (const auto& [nNr, text] : edits)
        {
            const int nRow = RowOfInput(dlg, nNr);
            ASSERT_GT(nRow, 0) << "input " << nNr;
            TypeIntoCell(dlg.m_ioGrid, nRow, 1, text);
            EXPECT_EQ(dlg.m_ioGrid.GetCellTextById(nRow, CMldrDlg::IO_BEZ).Str(), text) << "input " << nNr;
        }
    }
};

TEST_P(EmptiedIdentifiers, AreRefusedNamingEachAndNothingIsStored)
{
    const SIoCase& c = GetParam();
    MakeModule("Tirl", "0000011", 3);
    const char* const pszInputs = "SELECT Bez FROM MelderEA WHERE MelderSnr = '0000011' AND Typ = 'E' ORDER BY Nr";
    const std::string before = Rows(pszInputs);
    ASSERT_EQ(before, "0000011.E1;0000011.E2;0000011.E3;");
    const std::string allBefore = Rows("SELECT MelderEAID,Bez,Norm,EABenutzt FROM MelderEA ORDER BY MelderEAID");
    CMldrDlg dlg(nullptr, &m_host);
    NTest::CMsgBoxAnswerer boxes({IDOK, IDOK, IDOK, IDOK});
    NTest::RunModal(dlg, [&](QWidget* w) {
        NoteRows(dlg);
        Apply(dlg, c.edits);
        EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().text.Str() : "");
        NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
        NTest::PumpFor(10);
        if (!c.refusedNames.empty())
        {
            ASSERT_EQ(boxes.Count(), 1) << "the store is refused with a box";
            const std::string text = boxes.Last().text.Str();
            for (const std::string& name : c.refusedNames)
                EXPECT_NE(text.find(name), std::string::npos) << "names " << name << ":\n" << text;
            EXPECT_TRUE(dlg.m_bModified) << "the edits stay";
            EXPECT_EQ(Rows("SELECT MelderEAID,Bez,Norm,EABenutzt FROM MelderEA ORDER BY MelderEAID"), allBefore)
                << "nothing stored";
            for (const auto& [nNr, text] : c.edits)
                if (const int nRow = RowOfInput(dlg, nNr); nRow > 0 && text.empty())
                {
                    EXPECT_EQ(dlg.m_ioGrid.GetCellTextById(nRow, CMldrDlg::IO_BEZ).Str(), "") << "input " << nNr;
                }
            Apply(dlg, c.fixes);
            NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
            NTest::PumpFor(10);
            EXPECT_EQ(boxes.Count(), 1) << boxes.Last().text.Str();
        }
        else
        {
            EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().text.Str() : "");
        }
        EXPECT_FALSE(dlg.m_bModified);
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Rows(pszInputs), c.pszStored);
}

const SIoCase kIoCases[] = {
    {"two_emptied",
     {{1, ""}, {3, ""}},
     {"0000011.E1", "0000011.E3"},
     {{1, "Taster 1"}, {3, "Taster 3"}},
     "Taster 1;0000011.E2;Taster 3;"},
    {"swapped_with_one_emptied_between",
     {{1, ""}, {2, "0000011.E1"}, {1, "0000011.E2"}},
     {},
     {},
     "0000011.E2;0000011.E1;0000011.E3;"},
    // Input 2 takes input 1's identifier, input 1 stays empty: the box must lead the user to
    // input 1, whose old identifier input 2 now shows.
    {"moved_leaving_one_empty",
     {{1, ""}, {2, "0000011.E1"}},
     {"0000011.E1"},
     {{1, "0000011.E2"}},
     "0000011.E2;0000011.E1;0000011.E3;"},
    {"emptied_and_typed_back", {{2, ""}, {2, "0000011.E2"}}, {}, {}, "0000011.E1;0000011.E2;0000011.E3;"},
    // Blanks only, a no-break space among them, are no identifier either.
    {"blanks_only",
     {{1, "   "}, {2, "\xC2\xA0 "}},
     {"0000011.E1", "0000011.E2"},
     {{1, "Taster 1"}, {2, "Taster 2"}},
     "Taster 1;Taster 2;0000011.E3;"},
    // All three emptied, one of them given another's identifier on the way.
    {"all_emptied_one_taken",
     {{1, ""}, {3, ""}, {2, "0000011.E3"}},
     {"0000011.E1", "0000011.E3"},
     {{1, "Taster 1"}, {2, "Taster 2"}, {3, "Taster 3"}},
     "Taster 1;Taster 2;Taster 3;"},
};

INSTANTIATE_TEST_SUITE_P(IoGrid, EmptiedIdentifiers, ::testing::ValuesIn(kIoCases),
                         [](const ::testing::TestParamInfo<SIoCase>& info) { return std::string(info.param.pszName); });

} // namespace

namespace
{

// The module's location and two identifiers changed (one of them emptied and named again),
// "&Speichern" with the database refusing the I/O rows: a box, the editor keeps the edits, and
// neither the module nor its rows nor the links are stored half.
TEST_F(MldrDlgRulesTest, StoreTheDatabaseRefusesStoresNothingHalf)
{
    MakeModule("Tirl", "0000011", 3);
    StoreLink("Klappe auf", "0000011.E2");
    const char* const pszAll = "SELECT MelderOrt FROM MelderS";
    const char* const pszIos = "SELECT MelderEAID,Bez,Norm,EABenutzt FROM MelderEA ORDER BY MelderEAID";
    const std::string modules = Rows(pszAll);
    const std::string ios = Rows(pszIos);
    const std::string links = Rows("SELECT vks_ItVal FROM vksF_VrknStack ORDER BY vks_ItVal");
    Exec("CREATE TRIGGER refuse_io BEFORE UPDATE ON MelderEA WHEN NEW.Bez = 'Taster 3' "
         "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    CMldrDlg dlg(nullptr, &m_host);
    NTest::CMsgBoxAnswerer boxes({IDOK, IDOK, IDOK, IDOK});
    NTest::RunModal(dlg, [&](QWidget* w) {
        TypeIntoCell(dlg.m_mldrGrid, 1, CMldrDlg::COL_ORT, "Neuer Ort");
        const int nE2 = IoIndex(dlg, "0000011.E2");
        const int nE3 = IoIndex(dlg, "0000011.E3");
        TypeIntoCell(dlg.m_ioGrid, nE2, 1, "Taster 2");
        TypeIntoCell(dlg.m_ioGrid, nE3, 1, "");
        TypeIntoCell(dlg.m_ioGrid, nE3, 1, "Taster 3");
        const int nBefore = boxes.Count();
        NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
        NTest::PumpFor(10);
        EXPECT_EQ(boxes.Count(), nBefore + 1) << "a box says the store failed";
        if (boxes.Count() > 0)
            std::cerr << "box: " << boxes.Last().text.Str() << "\n";
        EXPECT_TRUE(dlg.m_bModified) << "the edits stay";
        EXPECT_EQ(dlg.m_ioGrid.GetCellTextById(nE2, CMldrDlg::IO_BEZ).Str(), "Taster 2");
        EXPECT_EQ(Rows(pszAll), modules) << "the module stored half";
        EXPECT_EQ(Rows(pszIos), ios) << "the rows stored half";
        EXPECT_EQ(Rows("SELECT vks_ItVal FROM vksF_VrknStack ORDER BY vks_ItVal"), links) << "the links renamed half";
        AnswerSaveBox(IDCANCEL);
        NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Rows(pszAll), modules);
    EXPECT_EQ(Rows(pszIos), ios);
}

} // namespace

namespace
{

// Two identifiers emptied, then "&Beenden" (or another module's row clicked) with "&Ja" to
// storing: refused with one box naming both, the editor stays on the module with its edits.
class EmptiedAtLeaving : public MldrDlgRulesTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(EmptiedAtLeaving, AreRefusedNamingBothAndTheEditorStays)
{
    const bool bOtherRow = GetParam();
    MakeModule("Tirl", "0000011", 3);
    MakeModule("Tirl", "0000012", 4);
    const char* const pszIos = "SELECT MelderEAID,Bez FROM MelderEA ORDER BY MelderEAID";
    const std::string ios = Rows(pszIos);
    CMldrDlg dlg(nullptr, &m_host);
    NTest::CMsgBoxAnswerer boxes({IDOK, IDOK, IDOK, IDOK});
    bool bOpen = false;
    int nRowAfter = 0;
    NTest::RunModal(dlg, [&](QWidget* w) {
        int nModule = 0;
        for (int r = 1; r < dlg.m_mldrGrid.GetRowCount(); ++r)
            if (dlg.m_mldrGrid.GetCellTextById(r, CMldrDlg::COL_SNR).Str() == "0000011")
                nModule = r;
        ASSERT_GT(nModule, 0);
        FocusCell(dlg.m_mldrGrid, nModule, CMldrDlg::COL_ORT);
        NTest::PumpFor(10);
        TypeIntoCell(dlg.m_ioGrid, IoIndex(dlg, "0000011.E1"), 1, "");
        TypeIntoCell(dlg.m_ioGrid, IoIndex(dlg, "0000011.E3"), 1, "");
        AnswerSaveBox(IDOK);
        if (bOtherRow)
        {
            dlg.m_mldrGrid.SetFocus();
            NTest::Click(dlg.m_mldrGrid.GetWidget(),
                         NTest::CellCenter(dlg.m_mldrGrid, nModule == 1 ? 2 : 1, CMldrDlg::COL_ORT));
        }
        else
            NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
        NTest::PumpFor(100);
        bOpen = w->isVisible();
        nRowAfter = dlg.m_mldrGrid.GetFocusRow() == nModule ? 1 : 0;
        ASSERT_EQ(boxes.Count(), 1);
        const std::string text = boxes.Last().text.Str();
        EXPECT_NE(text.find("0000011.E1"), std::string::npos) << text;
        EXPECT_NE(text.find("0000011.E3"), std::string::npos) << text;
        if (bOpen)
        {
            AnswerSaveBox(IDCANCEL);
            NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
        }
    });
    EXPECT_TRUE(bOpen) << "the refusal keeps the editor open";
    EXPECT_EQ(nRowAfter, 1) << "the editor stays on the module";
    EXPECT_EQ(Rows(pszIos), ios);
}

INSTANTIATE_TEST_SUITE_P(IoGrid, EmptiedAtLeaving, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "other_row" : "close");
});

} // namespace
