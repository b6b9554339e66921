// The marker editor on a project database, driven through its controls: a new marker stored with
// the next number and as used, a duplicate identifier refused, a changed row stored on leaving it
// (and the question when it cannot be), deleting with the confirmation and its ask flag, a marker
// in use kept (and kept used) with its link named, and Escape and the close box ending as "&Beenden" does.
#include "editors/ui/mrkr_dlg.h"

#include "controls/grid_ctlg.h"
#include "editors/ask_flags.h"
#include "editors/mrkr_mngr.h"
#include "editors/ui/confirm_boxes.h"
#include "logic/vrkn_io_services.h"
#include "logic/vrkn_mngr.h"
#include "maintenance/wrtn_grp_vk_mngr.h"
#include "maintenance/wrtn_io_services.h"
#include "platform/gdi/font.h"
#include "project/prop_card.h"
#include "tests/editors/mrkr_db.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/ctlg_grid.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"
#include "tests/support/ui/texts_whole.h"
#include "tests/support/ui/ui_input.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{

class MrkrDlgTest : public NTest::CMrkrDb
{
  protected:
    void SetUp() override
    {
        NTest::CMrkrDb::SetUp();
        m_pPrevCtlg = NMr::SetCtlgGrid(&m_ctlg);
        m_pPrevLinks = NMldr::GetVrknServices();
        NMldr::SetVrknServices(&m_links);
        NAsk::AskFlag(NAsk::eDeleteMrkr) = TRUE;
        GetLivePropCard().m_opt.m_bDeleteDirect = FALSE;
    }
    void TearDown() override
    {
        GetLivePropCard().m_opt.m_bDeleteDirect = FALSE;
        NAsk::AskFlag(NAsk::eDeleteMrkr) = TRUE;
        NMldr::SetVrknServices(m_pPrevLinks);
        NMr::SetCtlgGrid(m_pPrevCtlg);
        NTest::CMrkrDb::TearDown();
    }

    // Markers with the record ids 510, 511, ... in this order: identifier and number.
    void AddMarkers(std::initializer_list<std::pair<const char*, int>> markers)
    {
        int nId = 510;
        for (const auto& [pszName, nNr] : markers)
            AddIo(nId++, "M", pszName, nNr);
    }

    void StoreLink(const char* pszName, const char* pszOperand)
    {
        CVrknCard link;
        link.m_strName = pszName;
        link.m_outs.emplace_back("Lüfter");
        link.m_condition.AddTail(CSymbol(CString(pszOperand)));
        CVrknMngr links;
        ASSERT_TRUE(links.OnMakeCard(&link, nullptr));
    }

    // Each data row: record id|identifier|used|number.
    static std::vector<std::string> GridRows(const CGrid& grid)
    {
        std::vector<std::string> rows;
        for (int r = 1; r < grid.GetRowCount(); ++r)
            rows.push_back(std::to_string(grid.GetRowData(r)) + "|" +
                           grid.GetCellTextById(r, CMrkrDlg::COL_NAME).Str() + "|" +
                           grid.GetCellTextById(r, CMrkrDlg::COL_USED).Str() + "|" +
                           grid.GetCellTextById(r, CMrkrDlg::COL_NR).Str());
        return rows;
    }

    // Enters the row as the user does: a click on its number, then one on its identifier (a
    // click on the focus cell would open its edit).
    static void ClickRow(CGrid& grid, int nRow)
    {
        NTest::Click(grid.GetWidget(), NTest::CellCenter(grid, nRow, 3));
        NTest::PumpFor(0);
        NTest::Click(grid.GetWidget(), NTest::CellCenter(grid, nRow, 1));
        NTest::PumpFor(0);
    }

    // A click on a column's heading (a sort), nTimes.
    static void ClickHeading(CGrid& grid, int nCol, int nTimes = 1)
    {
        for (int i = 0; i < nTimes; ++i)
        {
            NTest::Click(grid.GetWidget(), NTest::CellCenter(grid, 0, nCol));
            NTest::PumpFor(0);
        }
    }

    // The editor opened again shows the rows it showed at its close (in any order).
    static void ExpectStoredAsShown(const std::vector<std::string>& atClose)
    {
        CMrkrDlg again;
        NTest::RunModal(again, [&](QWidget* w) {
            EXPECT_EQ(NTest::Sorted(GridRows(again.m_grid)), NTest::Sorted(atClose)) << "stored otherwise than shown";
            NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
        });
    }

    // Types the identifier into the focus row's cell as the user does: the first key opens the
    // edit, Enter ends it.
    static void TypeName(CGrid& grid, const QString& text)
    {
        NTest::TypeText(grid.GetWidget(), text.left(1));
        NTest::PumpFor(0);
        QWidget* edit = QApplication::focusWidget();
        ASSERT_NE(edit, nullptr);
        ASSERT_NE(edit, grid.GetWidget()) << "no edit box";
        NTest::TypeText(edit, text.mid(1));
        NTest::PressKey(edit, Qt::Key_Return, Qt::NoModifier, "\r");
        NTest::PumpFor(0);
    }

    // Answers the delete box: the check box ticked or not, then "&Ja" or "&Nein".
    static void AnswerDeleteBox(bool bTick, int nButton, QString* pText = nullptr)
    {
        NTest::DriveNextModal([=](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Eintrag löschen");
            if (pText)
                *pText = NTest::TextOf(w, CDeleteBox::IDC_TEXT);
            if (bTick)
                NTest::ClickButton(w, CDeleteBox::IDC_DONT_ASK);
            NTest::ClickButton(w, nButton);
        });
    }

    CGridCtlgAccess m_ctlg;
    CVrknIoServices m_links;
    NMr::ICtlgGrid* m_pPrevCtlg = nullptr;
    NMldr::IVrknServices* m_pPrevLinks = nullptr;
};

TEST_F(MrkrDlgTest, OpensWithTheMarkersByIdentifierAndOnlyNewAndExit)
{
    AddIo(500, "E", "Taster", 1, "1234567");
    AddMarkers({{"Zuluft", 2}, {"Abluft", 1}});
    CMrkrDlg dlg;
    ASSERT_NE(g_pMrkrMngr, nullptr);
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Merkerstammdaten");
        EXPECT_EQ(GridRows(dlg.m_grid), (std::vector<std::string>{"511|Abluft|Ja|001", "510|Zuluft|Ja|002"}));
        EXPECT_TRUE(NTest::IsEnabled(w, CMrkrDlg::IDC_NEW));
        EXPECT_TRUE(NTest::IsEnabled(w, CMrkrDlg::IDC_EXIT));
        EXPECT_FALSE(NTest::IsEnabled(w, CMrkrDlg::IDC_SAVE));
        EXPECT_FALSE(NTest::IsEnabled(w, CMrkrDlg::IDC_DELETE));
        EXPECT_EQ(dlg.m_grid.GetFocusCell().row, 2) << "the last row";
        ClickRow(dlg.m_grid, 1);
        EXPECT_TRUE(NTest::IsEnabled(w, CMrkrDlg::IDC_SAVE));
        EXPECT_TRUE(NTest::IsEnabled(w, CMrkrDlg::IDC_DELETE));
        EXPECT_EQ(NTest::ClippedTexts(w), std::vector<std::string>{});
        NTest::SavePicture(w, "mrkr_dlg");
        NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(g_pMrkrMngr, nullptr) << "the editor's manager goes with it";
}

TEST_F(MrkrDlgTest, NewMarkerGetsTheNextNumberAndIsStoredAsUsed)
{
    AddMarkers({{"Zuluft", 7}});
    CMrkrDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::ClickButton(w, CMrkrDlg::IDC_NEW);
        EXPECT_FALSE(NTest::IsEnabled(w, CMrkrDlg::IDC_NEW));
        EXPECT_FALSE(NTest::IsEnabled(w, CMrkrDlg::IDC_DELETE));
        EXPECT_TRUE(NTest::IsEnabled(w, CMrkrDlg::IDC_SAVE));
        ASSERT_EQ(dlg.m_grid.GetRowCount(), 3);
        EXPECT_EQ(dlg.m_grid.GetFocusCell().row, 2);
        TypeName(dlg.m_grid, "Brandfall");
        // "Nein" chosen before the first store does not count: a new marker is used.
        dlg.m_grid.SetCellTextById(2, CMrkrDlg::COL_USED, "Nein");
        NTest::ClickButton(w, CMrkrDlg::IDC_SAVE);
        EXPECT_TRUE(NTest::IsEnabled(w, CMrkrDlg::IDC_NEW));
        EXPECT_TRUE(NTest::IsEnabled(w, CMrkrDlg::IDC_DELETE));
        const std::vector<std::string> rows = GridRows(dlg.m_grid);
        ASSERT_EQ(rows.size(), 2U);
        EXPECT_EQ(rows[1].substr(rows[1].find('|')), "|Brandfall|Ja|008");
        EXPECT_NE(rows[1].substr(0, 2), "0|") << "the row carries the new record id";
        EXPECT_FALSE(dlg.m_bModified);
        NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Markers(), "Zuluft,-1,7;Brandfall,-1,8;");
}

// Also an input's identifier stored with a no-break space at its end (by an older version):
// the marker would look the same.
TEST_F(MrkrDlgTest, IdentifierOfAnInputIsRefusedAndNothingStored)
{
    for (const char* pszStored : {"Taster", "Taster\u00A0"})
    {
        SCOPED_TRACE(pszStored);
        AddIo(500, "E", pszStored, 1, "1234567");
        CMrkrDlg dlg;
        NTest::CMsgBoxAnswerer boxes({IDOK});
        NTest::RunModal(dlg, [&](QWidget* w) {
            NTest::ClickButton(w, CMrkrDlg::IDC_NEW);
            TypeName(dlg.m_grid, "Taster");
            NTest::ClickButton(w, CMrkrDlg::IDC_SAVE);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_STREQ(boxes.Last().text.GetString(), "Merker bereits vorhanden.\r\n\nSpeichern nicht möglich.");
            EXPECT_STREQ(boxes.Last().caption.GetString(), "Meldung");
            EXPECT_TRUE(dlg.m_bModified) << "the row stays changed";
            // Leaving it asks now; "Nein" throws the new marker away.
            boxes.Answer({IDOK, IDNO});
            NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
        });
        ASSERT_EQ(boxes.Count(), 3);
        EXPECT_STREQ(boxes.Last().text.GetString(), "Sollen die Änderungen gespeichert werden ?");
        EXPECT_EQ(Markers(), "");
        Exec("DELETE FROM MelderEA WHERE MelderEAID = 500");
    }
}

TEST_F(MrkrDlgTest, NewMarkerWithoutIdentifierIsRefused)
{
    CMrkrDlg dlg;
    NTest::CMsgBoxAnswerer boxes({IDOK});
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::ClickButton(w, CMrkrDlg::IDC_NEW);
        NTest::ClickButton(w, CMrkrDlg::IDC_SAVE);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_STREQ(boxes.Last().text.GetString(), "Bitte eine Kennung eingeben.\r\n\nSpeichern nicht möglich.");
        NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Markers(), "");
}

TEST_F(MrkrDlgTest, LeavingAChangedRowStoresItWithoutAQuestion)
{
    AddMarkers({{"Abluft", 1}, {"Zuluft", 2}});
    StoreLink("Lüftung", "Abluft");
    CMrkrDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        ClickRow(dlg.m_grid, 1);
        TypeName(dlg.m_grid, "Fortluft");
        EXPECT_TRUE(dlg.m_bModified);
        ClickRow(dlg.m_grid, 2);
        EXPECT_FALSE(dlg.m_bModified);
        EXPECT_EQ(dlg.CurRow(), 2);
        EXPECT_EQ(GridRows(dlg.m_grid), (std::vector<std::string>{"510|Fortluft|Ja|001", "511|Zuluft|Ja|002"}));
        NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Markers(), "Fortluft,-1,1;Zuluft,-1,2;");
    CString strLink;
    EXPECT_TRUE(m_links.IsUsed("Fortluft", strLink)) << "renamed in the link";
    EXPECT_STREQ(strLink.GetString(), "Lüftung");
}

// "&Speichern" greys once the marker is stored, as in the other editors, and comes back with the
// next edit.
TEST_F(MrkrDlgTest, SaveGreysAfterAStoreAndComesBackWithTheNextEdit)
{
    AddMarkers({{"Abluft", 1}});
    CMrkrDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        ClickRow(dlg.m_grid, 1);
        TypeName(dlg.m_grid, "Fortluft");
        ASSERT_TRUE(NTest::IsEnabled(w, CMrkrDlg::IDC_SAVE));
        NTest::ClickButton(w, CMrkrDlg::IDC_SAVE);
        EXPECT_FALSE(dlg.m_bModified);
        EXPECT_FALSE(NTest::IsEnabled(w, CMrkrDlg::IDC_SAVE)) << "nothing left to store";
        EXPECT_TRUE(NTest::IsEnabled(w, CMrkrDlg::IDC_NEW));
        EXPECT_TRUE(NTest::IsEnabled(w, CMrkrDlg::IDC_DELETE));
        // A new marker stored greys it as well.
        NTest::ClickButton(w, CMrkrDlg::IDC_NEW);
        EXPECT_TRUE(NTest::IsEnabled(w, CMrkrDlg::IDC_SAVE));
        TypeName(dlg.m_grid, "Zuluft");
        NTest::ClickButton(w, CMrkrDlg::IDC_SAVE);
        EXPECT_FALSE(NTest::IsEnabled(w, CMrkrDlg::IDC_SAVE));
        // The next edit of the stored marker.
        ClickRow(dlg.m_grid, dlg.CurRow());
        TypeName(dlg.m_grid, "Zuluft 2");
        EXPECT_TRUE(dlg.m_bModified);
        EXPECT_TRUE(NTest::IsEnabled(w, CMrkrDlg::IDC_SAVE));
        NTest::ClickButton(w, CMrkrDlg::IDC_SAVE);
        EXPECT_FALSE(NTest::IsEnabled(w, CMrkrDlg::IDC_SAVE));
        NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Markers(), "Fortluft,-1,1;Zuluft 2,-1,2;");
}

// A marker's identifier goes to the central unit in code page 1252: one with a character it lacks
// is refused where it is typed.
TEST_F(MrkrDlgTest, IdentifierOutsideCodePage1252IsRefusedWhereTyped)
{
    AddMarkers({{"Abluft", 1}});
    CMrkrDlg dlg;
    NTest::CMsgBoxAnswerer boxes({IDOK});
    NTest::RunModal(dlg, [&](QWidget* w) {
        ClickRow(dlg.m_grid, 1);
        TypeName(dlg.m_grid, "Abluft Ω");
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_STREQ(boxes.Last().text.GetString(),
                     "Der Text „Abluft Ω“ enthält das Zeichen „Ω“, das die Zentrale nicht darstellen kann.\r\n\n"
                     "Erlaubt sind nur die Zeichen des westeuropäischen Zeichensatzes (Windows-1252), ohne "
                     "Steuerzeichen.");
        EXPECT_STREQ(dlg.m_grid.GetCellTextById(1, CMrkrDlg::COL_NAME).GetString(), "Abluft");
        EXPECT_FALSE(dlg.m_bModified);
        NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Markers(), "Abluft,-1,1;");
}

TEST_F(MrkrDlgTest, SortingByAHeadingKeepsTheEditOnItsMarker)
{
    AddMarkers({{"Abluft", 1}, {"Zuluft", 2}});
    CMrkrDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        ClickRow(dlg.m_grid, 1);
        TypeName(dlg.m_grid, "Mitte");
        // Twice on "Kennung": ascending, then descending.
        ClickHeading(dlg.m_grid, CMrkrDlg::COL_NAME, 2);
        EXPECT_EQ(GridRows(dlg.m_grid), (std::vector<std::string>{"511|Zuluft|Ja|002", "510|Mitte|Ja|001"}));
        NTest::ClickButton(w, CMrkrDlg::IDC_SAVE);
        EXPECT_FALSE(dlg.m_bModified);
        NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Markers(), "Mitte,-1,1;Zuluft,-1,2;");
}

TEST_F(MrkrDlgTest, RenameToATakenIdentifierOnLeavingAsksAndNoKeepsTheStoredOne)
{
    AddMarkers({{"Abluft", 1}, {"Zuluft", 2}});
    CMrkrDlg dlg;
    NTest::CMsgBoxAnswerer boxes({IDOK, IDNO});
    NTest::RunModal(dlg, [&](QWidget* w) {
        ClickRow(dlg.m_grid, 1);
        TypeName(dlg.m_grid, "Zuluft");
        ClickRow(dlg.m_grid, 2);
        EXPECT_EQ(GridRows(dlg.m_grid), (std::vector<std::string>{"510|Abluft|Ja|001", "511|Zuluft|Ja|002"}));
        NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
    });
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_STREQ(boxes.Boxes()[1].text.GetString(), "Sollen die Änderungen gespeichert werden ?");
    EXPECT_EQ(Markers(), "Abluft,-1,1;Zuluft,-1,2;");
}

// A changed row that cannot be stored and "Abbrechen" on the question: the user stays on that
// row with his edit, asked once for each try to leave it (a click, a key, "&Neu", "&Beenden",
// Escape), and "&Löschen" deletes the row he sees selected.
TEST_F(MrkrDlgTest, CancelOnTheQuestionStaysOnTheChangedRow)
{
    AddMarkers({{"Abluft", 1}, {"Fortluft", 2}, {"Zuluft", 3}});
    CMrkrDlg dlg;
    NTest::CMsgBoxAnswerer boxes;
    NTest::RunModal(dlg, [&](QWidget* w) {
        CGrid& grid = dlg.m_grid;
        ClickRow(grid, 1);
        TypeName(grid, "Zuluft"); // the identifier of row 3
        const auto tryToLeave = [&](const char* how, const std::function<void()>& attempt) {
            SCOPED_TRACE(how);
            const int before = boxes.Count();
            boxes.Answer({IDOK, IDCANCEL});
            attempt();
            NTest::PumpFor(20);
            ASSERT_EQ(boxes.Count(), before + 2) << "the refusal, then the question once";
            EXPECT_STREQ(boxes.Boxes()[before].text.GetString(),
                         "Merker bereits vorhanden.\r\n\nSpeichern nicht möglich.");
            EXPECT_STREQ(boxes.Last().text.GetString(), "Sollen die Änderungen gespeichert werden ?");
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(grid.GetRowCount(), 4);
            EXPECT_EQ(dlg.CurRow(), 1);
            EXPECT_EQ(grid.GetFocusCell().row, 1);
            const CGridCellRange sel = grid.GetSelectionBounds();
            EXPECT_EQ(sel.minRow, 1);
            EXPECT_EQ(sel.maxRow, 1);
            EXPECT_EQ(grid.GetCellTextById(1, CMrkrDlg::COL_NAME), "Zuluft");
            EXPECT_TRUE(dlg.m_bModified);
        };
        tryToLeave("click", [&] { NTest::Click(grid.GetWidget(), NTest::CellCenter(grid, 3, 3)); });
        tryToLeave("key", [&] { NTest::PressKey(grid.GetWidget(), Qt::Key_Down); });
        tryToLeave("new", [&] { NTest::ClickButton(w, CMrkrDlg::IDC_NEW); });
        tryToLeave("exit", [&] { NTest::ClickButton(w, CMrkrDlg::IDC_EXIT); });
        tryToLeave("escape", [&] { NTest::PressEscape(w); });

        AnswerDeleteBox(false, IDOK);
        NTest::ClickButton(w, CMrkrDlg::IDC_DELETE);
        EXPECT_EQ(GridRows(grid), (std::vector<std::string>{"511|Fortluft|Ja|002", "512|Zuluft|Ja|003"}));
        NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Markers(), "Fortluft,-1,2;Zuluft,-1,3;");
}

// Long identifiers do not push "Benutzt" and "Nummer" out of view: the identifier column takes
// what the others leave, also when that is less than its texts want.
TEST_F(MrkrDlgTest, LongIdentifiersKeepUsedAndNumberInView)
{
    for (int i = 1; i <= 30; ++i)
    {
        char name[64];
        std::snprintf(name, sizeof(name), "Brandfallsteuerung_Treppenhaus_Nord_Abschnitt_%02d", i);
        AddIo(600 + i, "M", name, i);
    }
    CMrkrDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        CGrid& grid = dlg.m_grid;
        CRect client;
        grid.GetClientRect(&client);
        // The identifiers show from their first letter; "Benutzt" and "Nummer" lie to the right.
        CRect name;
        ASSERT_TRUE(grid.GetCellRect(30, CMrkrDlg::COL_NAME, &name));
        EXPECT_EQ(name.left, grid.GetFixedColumnsWidth());
        NTest::SavePicture(w, "mrkr_dlg_long_names");
        grid.SendMessage(WM_HSCROLL, SB_RIGHT, 0);
        CRect nr;
        ASSERT_TRUE(grid.GetCellRect(0, CMrkrDlg::COL_NR, &nr));
        EXPECT_LE(nr.right, client.right) << "\"Nummer\" ends inside the grid";
        QFont heading = NPlat::ToQFont(grid.GetGridFont());
        heading.setWeight(QFont::DemiBold);
        for (int col = CMrkrDlg::COL_NAME; col <= CMrkrDlg::COL_NR; ++col)
        {
            const QString title = QString::fromUtf8(grid.GetCellText(0, col).GetString());
            EXPECT_LE(QFontMetrics(heading).horizontalAdvance(title), grid.GetColumnWidth(col)) << title.toStdString();
        }
        EXPECT_GT(grid.GetColumnWidth(CMrkrDlg::COL_NAME), grid.GetColumnWidth(CMrkrDlg::COL_NR));
        EXPECT_EQ(NTest::ClippedTexts(w), std::vector<std::string>{});
        NTest::SavePicture(w, "mrkr_dlg_long_names_right");
        NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
    });
}

// A 47-character identifier stored, then a heading clicked: the list stays where it was, and a
// click on another marker's identifier with the keys typed after it renames that marker.
TEST_F(MrkrDlgTest, AfterAStoreAHeadingClickKeepsTheListAndTypingEditsTheCellClicked)
{
    AddMarkers({{"Abluft", 1}, {"Zuluft", 2}});
    const QString strLong = "Brandfallsteuerung_Treppenhaus_Nord_Abschnitt_1";
    ASSERT_EQ(strLong.size(), 47);
    CMrkrDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        CGrid& grid = dlg.m_grid;
        const auto type = [](const QString& text) {
            for (const QChar c : text)
            {
                NTest::TypeText(QApplication::focusWidget(), QString(c));
                NTest::PumpFor(0);
            }
            NTest::PressKey(QApplication::focusWidget(), Qt::Key_Return, Qt::NoModifier, "\r");
            NTest::PumpFor(10);
        };
        ClickRow(grid, 1);
        type(strLong);
        NTest::ClickButton(w, CMrkrDlg::IDC_SAVE);
        ASSERT_FALSE(dlg.m_bModified);
        const int nPos = grid.GetScrollPos(SB_HORZ);
        const CGridCellPos topLeft = grid.GetTopLeftDataCell();
        for (const int nCol : {CMrkrDlg::COL_NR, CMrkrDlg::COL_NAME})
        {
            ClickHeading(grid, nCol);
            EXPECT_EQ(grid.GetScrollPos(SB_HORZ), nPos) << nCol;
            EXPECT_EQ(grid.GetTopLeftDataCell().col, topLeft.col) << nCol;
        }
        const int nRow = NTest::FindRow(grid, CMrkrDlg::COL_NAME, "Zuluft");
        ASSERT_GT(nRow, 0);
        NTest::Click(grid.GetWidget(), NTest::CellCenter(grid, nRow, CMrkrDlg::COL_NAME));
        NTest::PumpFor(0);
        ASSERT_EQ(grid.GetFocusCell(), CGridCellPos(nRow, CMrkrDlg::COL_NAME));
        type("Zuluft Ost");
        EXPECT_TRUE(dlg.m_bModified);
        NTest::ClickButton(w, CMrkrDlg::IDC_SAVE);
        NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Markers(), strLong.toStdString() + ",-1,1;Zuluft Ost,-1,2;");
}

// An identifier of 47 wide letters ("Kennung" wider than the grid) typed and ended with Return:
// the focus goes to "Benutzt" and the grid scrolls no further than "Nummer" ends at its right
// edge, with no blank beyond it and the identifier's end still in view.
TEST_F(MrkrDlgTest, ReturnAfterALongIdentifierScrollsNoFurtherThanTheLastColumn)
{
    AddMarkers({{"BRANDFALLSTEUERUNG_TREPPENHAUS_NORD_ABSCHNITT_1", 1}});
    const QString strLong = "BRANDFALLSTEUERUNG_TREPPENHAUS_SUED_ABSCHNITT_1";
    ASSERT_EQ(strLong.size(), 47);
    CMrkrDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        CGrid& grid = dlg.m_grid;
        CRect client;
        grid.GetClientRect(&client);
        ASSERT_GT(grid.GetColumnWidth(CMrkrDlg::COL_NAME), client.Width() - grid.GetFixedColumnsWidth());
        ClickRow(grid, 1);
        TypeName(grid, strLong);
        NTest::PumpFor(10);
        ASSERT_EQ(grid.GetFocusCell(), CGridCellPos(1, CMrkrDlg::COL_USED));
        CRect used, nr;
        ASSERT_TRUE(grid.GetCellRect(1, CMrkrDlg::COL_USED, &used));
        ASSERT_TRUE(grid.GetCellRect(1, CMrkrDlg::COL_NR, &nr));
        EXPECT_EQ(nr.right, client.right - 1) << "\"Nummer\" ends at the grid's right edge";
        EXPECT_GT(used.left, grid.GetFixedColumnsWidth()) << "the identifier's end stays in view";
        EXPECT_EQ(grid.GetTopLeftDataCell().col, CMrkrDlg::COL_NAME);
        NTest::SavePicture(w, "mrkr_dlg_long_name_return");
        // Left goes back to the identifier and shows it from its first letter.
        NTest::PressKey(grid.GetWidget(), Qt::Key_Left);
        NTest::PumpFor(0);
        ASSERT_EQ(grid.GetFocusCell(), CGridCellPos(1, CMrkrDlg::COL_NAME));
        CRect name;
        ASSERT_TRUE(grid.GetCellRect(1, CMrkrDlg::COL_NAME, &name));
        EXPECT_EQ(name.left, grid.GetFixedColumnsWidth());
        NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Markers(), strLong.toStdString() + ",-1,1;");
}

TEST_F(MrkrDlgTest, MarkerUsedByALinkIsKeptWithTheLinkNamed)
{
    AddMarkers({{"Abluft", 1}});
    StoreLink("Lüftung Nord", "Abluft");
    CMrkrDlg dlg;
    NTest::CMsgBoxAnswerer boxes({IDOK});
    NTest::RunModal(dlg, [&](QWidget* w) {
        ClickRow(dlg.m_grid, 1);
        // An identifier edited but not stored does not hide the stored one from the check.
        TypeName(dlg.m_grid, "Frei");
        QString text;
        AnswerDeleteBox(false, IDOK, &text);
        NTest::ClickButton(w, CMrkrDlg::IDC_DELETE);
        EXPECT_EQ(text, "Möchten Sie den Merker wirklich löschen ?");
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_STREQ(boxes.Last().text.GetString(),
                     "Merker ist benutzt. Bitte zuerst Merker aus der Verknüpfung Lüftung Nord entfernen.");
        EXPECT_EQ(dlg.m_grid.GetRowCount(), 2);
        dlg.m_grid.SetCellTextById(1, CMrkrDlg::COL_NAME, "Abluft");
        dlg.m_bModified = FALSE;
        NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Markers(), "Abluft,-1,1;");
}

// "Benutzt" off for a marker that a maintenance group's link or a logic link reads is refused
// naming the link (and the group), the cell showing "Ja" again; a marker no link reads is stored
// as not used. The Delete key does not empty "Benutzt".
TEST_F(MrkrDlgTest, MarkerThatLinksReadCannotBeMarkedNotUsed)
{
    AddMarkers({{"Abluft", 1}, {"Frei", 2}, {"Zuluft", 3}});
    Exec("INSERT INTO wgF_WrtnGrp (wg_Id,wg_Kn,wg_WtId,wg_WtKn,wg_StartDelay) VALUES (7,'WG Nord',0,'',0)");
    CWrtnGrpVkCard groupLink;
    groupLink.Reset(eWgvKindPrep);
    groupLink.m_nGroupId = 7;
    groupLink.m_outs.emplace_back("Lüfter", FALSE);
    groupLink.m_condition.RemoveAll();
    groupLink.m_condition.AddTail(CSymbol(CString("Abluft")));
    CWrtnGrpVkCard current;
    CWrtnGrpVkMngr groupLinks(&current);
    int nLinkId = 0;
    ASSERT_TRUE(groupLinks.OnMakeCard(&groupLink, &nLinkId));
    StoreLink("Lüftung Süd", "Zuluft");
    CWrtnIoServices allLinks;
    NMldr::SetVrknServices(&allLinks);
    CMrkrDlg dlg;
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    NTest::RunModal(dlg, [&](QWidget* w) {
        const struct
        {
            int nRow;
            const char* refusal; // empty: stored as not used
        } cases[] = {
            {1, "Merker ist benutzt. Bitte zuerst Merker aus der Verknüpfung Vorbereitung (Wartungsgruppe WG Nord) "
                "entfernen."},
            {3, "Merker ist benutzt. Bitte zuerst Merker aus der Verknüpfung Lüftung Süd entfernen."},
            {2, ""},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.nRow);
            const int nBoxes = boxes.Count();
            ClickRow(dlg.m_grid, c.nRow);
            NTest::ChooseInCell(dlg.m_grid, c.nRow, CMrkrDlg::COL_USED, "n");
            if (*c.refusal)
            {
                ASSERT_EQ(boxes.Count(), nBoxes + 1);
                EXPECT_STREQ(boxes.Last().text.GetString(), c.refusal);
                EXPECT_EQ(boxes.Last().caption, "Meldung");
                EXPECT_EQ(dlg.m_grid.GetCellTextById(c.nRow, CMrkrDlg::COL_USED), "Ja");
                EXPECT_FALSE(dlg.m_bModified);
            }
            else
            {
                EXPECT_EQ(boxes.Count(), nBoxes);
                EXPECT_EQ(dlg.m_grid.GetCellTextById(c.nRow, CMrkrDlg::COL_USED), "Nein");
                NTest::ClickButton(w, CMrkrDlg::IDC_SAVE);
                EXPECT_EQ(boxes.Count(), nBoxes);
            }
        }
        // The Delete key leaves the choice as it is: nothing to store, nothing to refuse.
        ClickRow(dlg.m_grid, 1);
        NTest::PressDelete(dlg.m_grid, 1, CMrkrDlg::COL_USED);
        EXPECT_EQ(dlg.m_grid.GetCellTextById(1, CMrkrDlg::COL_USED), "Ja");
        const int nBoxes = boxes.Count();
        NTest::ClickButton(w, CMrkrDlg::IDC_SAVE);
        EXPECT_EQ(boxes.Count(), nBoxes);
        NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
    });
    NMldr::SetVrknServices(&m_links);
    EXPECT_EQ(Markers(), "Abluft,-1,1;Frei,0,2;Zuluft,-1,3;");
}

// The delete confirmation: its answer, its check box and the ask flag shared for the program run.
TEST_F(MrkrDlgTest, DeleteAsksUntilConfirmedWithTheCheckBox)
{
    AddMarkers({{"A", 1}, {"B", 2}, {"C", 3}});
    CMrkrDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        ClickRow(dlg.m_grid, 1);
        // Ticked but "&Nein": kept, and the question comes again.
        AnswerDeleteBox(true, IDCANCEL);
        NTest::ClickButton(w, CMrkrDlg::IDC_DELETE);
        EXPECT_EQ(dlg.m_grid.GetRowCount(), 4);
        EXPECT_TRUE(NAsk::AskFlag(NAsk::eDeleteMrkr));
        // Ticked and "&Ja": deleted, the next row current, and no more questions.
        AnswerDeleteBox(true, IDOK);
        NTest::ClickButton(w, CMrkrDlg::IDC_DELETE);
        EXPECT_FALSE(NAsk::AskFlag(NAsk::eDeleteMrkr));
        EXPECT_EQ(GridRows(dlg.m_grid), (std::vector<std::string>{"511|B|Ja|002", "512|C|Ja|003"}));
        EXPECT_EQ(dlg.CurRow(), 1);
        NTest::ClickButton(w, CMrkrDlg::IDC_DELETE);
        EXPECT_EQ(GridRows(dlg.m_grid), (std::vector<std::string>{"512|C|Ja|003"}));
        NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Markers(), "C,-1,3;");
}

TEST_F(MrkrDlgTest, StoringAndDeletingWithoutQuestionsDeletesAtOnce)
{
    AddMarkers({{"A", 1}});
    GetLivePropCard().m_opt.m_bDeleteDirect = TRUE;
    CMrkrDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        ClickRow(dlg.m_grid, 1);
        NTest::ClickButton(w, CMrkrDlg::IDC_DELETE);
        EXPECT_EQ(dlg.m_grid.GetRowCount(), 1);
        NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
    });
    EXPECT_EQ(Markers(), "");
    EXPECT_FALSE(NAsk::AskFlag(NAsk::eDeleteMrkr)) << "stays off when the setting goes off again";
}

// Two markers an older file left differing only in a trailing blank, each read by its own link,
// the list sorted by "Kennung" before the twin's row is chosen by a click: its delete is refused
// naming its own link only; a rename to its twin's identifier is refused; its rename takes only its
// own link along. A rename of the other marker the database refuses renames no link, and stored
// again once it takes writes, it takes that marker's link along.
TEST_F(MrkrDlgTest, TwinMarkersEachTakeOnlyTheirOwnLinks)
{
    AddMarkers({{"Merker 1", 1}, {"Merker 1 ", 2}, {"Abluft", 3}});
    StoreLink("L eins", "Merker 1");
    StoreLink("L zwei", "Merker 1 ");
    const auto operands = [this] {
        return Rows("SELECT vk_Kn,vks_ItVal FROM vksF_VrknStack JOIN vkF_Vrkn ON vk_Id = vks_VkId WHERE vks_ItTyp = ? "
                    "ORDER BY vk_Kn",
                    {COleVariant(static_cast<LONG>(eSymOperand))});
    };
    ASSERT_EQ(operands(), "L eins,Merker 1;L zwei,Merker 1 ;");
    const auto rowOf = [](const CGrid& grid, DWORD nId) {
        for (int r = 1; r < grid.GetRowCount(); ++r)
            if (grid.GetRowData(r) == nId)
                return r;
        return 0;
    };
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    CMrkrDlg dlg;
    NTest::RunModal(dlg, [&](QWidget* w) {
        // Twice on "Kennung": ascending, then descending.
        ClickHeading(dlg.m_grid, CMrkrDlg::COL_NAME, 2);
        ASSERT_EQ(GridRows(dlg.m_grid),
                  (std::vector<std::string>{"511|Merker 1 |Ja|002", "510|Merker 1|Ja|001", "512|Abluft|Ja|003"}));
        ClickRow(dlg.m_grid, rowOf(dlg.m_grid, 511));
        AnswerDeleteBox(false, IDOK);
        NTest::ClickButton(w, CMrkrDlg::IDC_DELETE);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_STREQ(boxes.Last().text.GetString(),
                     "Merker ist benutzt. Bitte zuerst Merker aus der Verknüpfung L zwei entfernen.");

        // The box took the activation; the user clicks into the list again.
        NTest::ActivateWindowOf(dlg.m_grid);
        ClickRow(dlg.m_grid, rowOf(dlg.m_grid, 511));
        TypeName(dlg.m_grid, "Merker 1");
        NTest::ClickButton(w, CMrkrDlg::IDC_SAVE);
        ASSERT_EQ(boxes.Count(), 2);
        EXPECT_STREQ(boxes.Last().text.GetString(), "Merker bereits vorhanden.\r\n\nSpeichern nicht möglich.");
        EXPECT_EQ(operands(), "L eins,Merker 1;L zwei,Merker 1 ;");

        ClickRow(dlg.m_grid, rowOf(dlg.m_grid, 511));
        TypeName(dlg.m_grid, "Merker Y");
        NTest::ClickButton(w, CMrkrDlg::IDC_SAVE);
        EXPECT_EQ(boxes.Count(), 2) << boxes.Last().text.Str();
        EXPECT_EQ(operands(), "L eins,Merker 1;L zwei,Merker Y;");

        Exec("CREATE TRIGGER refuse BEFORE UPDATE ON MelderEA BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
        ClickRow(dlg.m_grid, rowOf(dlg.m_grid, 510));
        TypeName(dlg.m_grid, "Merker X");
        NTest::ClickButton(w, CMrkrDlg::IDC_SAVE);
        ASSERT_EQ(boxes.Count(), 3);
        EXPECT_NE(boxes.Last().text.Str().find("Der Merker konnte nicht gespeichert werden"), std::string::npos)
            << boxes.Last().text.Str();
        EXPECT_EQ(operands(), "L eins,Merker 1;L zwei,Merker Y;") << "no link renamed";
        EXPECT_EQ(Markers(), "Merker 1,-1,1;Merker Y,-1,2;Abluft,-1,3;");
        Exec("DROP TRIGGER refuse");
        NTest::ClickButton(w, CMrkrDlg::IDC_SAVE);
        EXPECT_EQ(boxes.Count(), 3) << boxes.Last().text.Str();
        NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
    });
    EXPECT_EQ(operands(), "L eins,Merker X;L zwei,Merker Y;");
    EXPECT_EQ(Markers(), "Merker X,-1,1;Merker Y,-1,2;Abluft,-1,3;");
}

// Escape and the close box end as "&Beenden": a pending change is stored first.
struct SEndCase
{
    const char* name;
    std::function<void(QWidget*)> end;
};

void PrintTo(const SEndCase& c, std::ostream* os)
{
    *os << c.name;
}

class MrkrDlgEnd : public MrkrDlgTest, public ::testing::WithParamInterface<SEndCase>
{
};

TEST_P(MrkrDlgEnd, StoresThePendingChange)
{
    AddMarkers({{"Abluft", 1}});
    CMrkrDlg dlg;
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        ClickRow(dlg.m_grid, 1);
        TypeName(dlg.m_grid, "Fortluft");
        GetParam().end(w);
        NTest::PumpUntil([&] { return !w->isVisible(); }, 2000);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(Markers(), "Fortluft,-1,1;");
    EXPECT_EQ(g_pMrkrMngr, nullptr);
}

const SEndCase kEnds[] = {
    {"Escape", [](QWidget* w) { NTest::PressEscape(w); }},
    {"CloseBox", [](QWidget* w) { NTest::CloseBox(w); }},
    {"Exit", [](QWidget* w) { NTest::ClickButton(w, CMrkrDlg::IDC_EXIT); }},
};

INSTANTIATE_TEST_SUITE_P(Ends, MrkrDlgEnd, ::testing::ValuesIn(kEnds),
                         [](const ::testing::TestParamInfo<SEndCase>& info) { return std::string(info.param.name); });

} // namespace

// A paste (a column copied from a spreadsheet, Ctrl+V) stays in the marker edited: the other
// markers' rows show what they did, and what the list shows at the close, with "&Speichern" or
// by "&Beenden" alone (which stores the row it leaves), is what it shows when it opens again.
TEST_F(MrkrDlgTest, PasteStaysInTheMarkerEditedAndIsStoredAsShown)
{
    const NTest::SPasteCase cases[] = {
        {CMrkrDlg::COL_NAME, "Brandfall", "Brandfall"},
        {CMrkrDlg::COL_NAME, "Brandfall\nRauchabzug\nLüftung", "Brandfall"},
        {CMrkrDlg::COL_NAME, "Brandfall\tNein\t099\nRauchabzug\tNein\t098\n", "Brandfall"},
        {CMrkrDlg::COL_USED, "Nein\nNein", nullptr},
        {CMrkrDlg::COL_NR, "099\n098", nullptr},
    };
    for (const bool bSave : {true, false})
        for (const NTest::SPasteCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.pszText) + (bSave ? " stored" : " left"));
            Exec("DELETE FROM MelderEA");
            AddMarkers({{"Zuluft", 2}, {"Abluft", 1}, {"Fort", 3}});
            std::vector<std::string> atClose;
            {
                CMrkrDlg dlg;
                NTest::RunModal(dlg, [&](QWidget* w) {
                    NTest::PasteIntoRecord(dlg.m_grid, 1, c);
                    EXPECT_EQ(dlg.m_bModified != FALSE, c.pszShown != nullptr);
                    if (bSave && c.pszShown)
                        NTest::ClickButton(w, CMrkrDlg::IDC_SAVE);
                    atClose = GridRows(dlg.m_grid);
                    NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
                });
            }
            ExpectStoredAsShown(atClose);
        }
}

// Sorted by a heading click, a row clicked and two lines pasted into its identifier, sorted again
// and stored: the paste went into the marker the user saw in that row and nowhere else, and the
// list opened again shows what it showed.
TEST_F(MrkrDlgTest, PasteAfterASortGoesIntoTheMarkerOfTheRowClicked)
{
    AddMarkers({{"Zuluft", 2}, {"Abluft", 1}, {"Fort", 3}});
    std::vector<std::string> atClose;
    {
        CMrkrDlg dlg;
        NTest::RunModal(dlg, [&](QWidget* w) {
            // Twice on "Kennung": descending.
            ClickHeading(dlg.m_grid, CMrkrDlg::COL_NAME, 2);
            ASSERT_EQ(GridRows(dlg.m_grid),
                      (std::vector<std::string>{"510|Zuluft|Ja|002", "512|Fort|Ja|003", "511|Abluft|Ja|001"}));
            ClickRow(dlg.m_grid, 2);
            NTest::PasteIntoRecord(dlg.m_grid, 2, {CMrkrDlg::COL_NAME, "Brandfall\nRauchabzug\n", "Brandfall"});
            ClickHeading(dlg.m_grid, CMrkrDlg::COL_NAME);
            NTest::ClickButton(w, CMrkrDlg::IDC_SAVE);
            EXPECT_FALSE(dlg.m_bModified);
            atClose = GridRows(dlg.m_grid);
            NTest::ClickButton(w, CMrkrDlg::IDC_EXIT);
        });
    }
    EXPECT_EQ(NTest::Sorted(atClose),
              NTest::Sorted({"510|Zuluft|Ja|002", "512|Brandfall|Ja|003", "511|Abluft|Ja|001"}));
    ExpectStoredAsShown(atClose);
}
