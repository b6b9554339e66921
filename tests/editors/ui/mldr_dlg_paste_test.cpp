// Pasting into the module editor as a user does (a column copied from a spreadsheet, Ctrl+V on a
// focused cell): the module list stores one module at a time, so a paste stays in the module
// edited, whatever column and however many lines; the module's own I/O rows, stored with it,
// take every line; a cell open for editing takes the first line of a paste. Judged by what the
// editor shows when it is opened again against what it showed when it closed, by what is
// stored, and by the question at the close.
#include "editors/ask_flags.h"
#include "tests/editors/ui/mldr_dlg_fixture.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/grid_input.h"

#include <QClipboard>
#include <QLineEdit>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

using NTest::MldrDlgTest;

namespace
{

struct SModulePaste
{
    LONG nProt;
    NTest::SPasteCase paste;
};

std::ostream& operator<<(std::ostream& os, const SModulePaste& c)
{
    return os << "protocol " << c.nProt << ", column " << c.paste.nGuiId << ", \"" << c.paste.pszText << "\"";
}

int ColumnOf(const CGrid& grid, int nGuiId)
{
    int nCol = 0;
    EXPECT_TRUE(grid.GetColumns().FindById(nGuiId, nCol)) << nGuiId;
    return nCol;
}

} // namespace

TEST_F(MldrDlgTest, PasteStaysInTheModuleEditedAndIsStoredAsShown)
{
    const SModulePaste cases[] = {
        {CPropCard::eProtPC, {CMldrDlg::COL_SNR, "0000301", "0000301"}},
        {CPropCard::eProtPC, {CMldrDlg::COL_SNR, "0000301\n0000302\n", "0000301"}},
        {CPropCard::eProtPC, {CMldrDlg::COL_SNR, "0000301\t\t\tKeller\n0000302\t\t\tDach", "0000301"}},
        {CPropCard::eProtPC, {CMldrDlg::COL_TYP, "Kabo\nKabo", nullptr}},
        {CPropCard::eProtPC, {CMldrDlg::COL_DEVTYPE, "BSK\nBSK", nullptr}},
        {CPropCard::eProtPC, {CMldrDlg::COL_ORT, "Keller", "Keller"}},
        {CPropCard::eProtPC, {CMldrDlg::COL_ORT, "Keller\nDach", "Keller"}},
        {CPropCard::eProtPC, {CMldrDlg::COL_GRUPPE, "UG\r\nOG\r\n", "UG"}},
        {CPropCard::eProtPC, {CMldrDlg::COL_NORM, "Aus\nAus", nullptr}},
        {CPropCard::eProtPC, {CMldrDlg::COL_USED, "Nein\nNein", nullptr}},
        {CPropCard::eProtPC, {CMldrDlg::COL_BUS, "7", "7"}},
        {CPropCard::eProtPC, {CMldrDlg::COL_BUS, "7\n8", "7"}},
        {CPropCard::eProtModbus, {CMldrDlg::COL_REGNR, "100\n101", "100"}},
        {CPropCard::eProt3964R, {CMldrDlg::COL_SPSDB, "12\n13", "12"}},
        {CPropCard::eProt3964R, {CMldrDlg::COL_SPSDW, "5\n6", "5"}},
        {CPropCard::eProt3964R, {CMldrDlg::COL_ERWDB, "50\n51", nullptr}},
    };
    m_prop.m_prot.m_nSpsDB = 10;
    m_prop.m_prot.m_nSpsExtDB = 40;
    for (const SModulePaste& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.nProt) + " " + c.paste.pszText);
        // Each case on the same three modules; "&Speichern", then "&Beenden" without a question.
        Exec("DELETE FROM MelderEA");
        Exec("DELETE FROM MelderS");
        MakeModule("Tirl", "0000011", 3);
        MakeModule("Tirl", "0000012", 4);
        MakeModule("Tirl", "0000013", 5);
        m_prop.m_prot.m_nProtId = c.nProt;
        std::vector<std::string> atClose;
        {
            CMldrDlg dlg(nullptr, &m_host);
            NTest::RunModal(dlg, [&](QWidget* w) {
                NTest::PasteIntoRecord(dlg.m_mldrGrid, 1, c.paste);
                EXPECT_EQ(dlg.m_bModified != FALSE, c.paste.pszShown != nullptr) << c;
                if (c.paste.pszShown)
                {
                    ASSERT_TRUE(NTest::IsEnabled(w, CMldrDlg::IDC_SAVE)) << c;
                    NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
                    EXPECT_FALSE(dlg.m_bModified) << c;
                }
                atClose = NTest::AllRows(dlg.m_mldrGrid);
                NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
            });
        }
        CMldrDlg again(nullptr, &m_host);
        NTest::RunModal(again, [&](QWidget* w) {
            EXPECT_EQ(NTest::Sorted(NTest::AllRows(again.m_mldrGrid)), NTest::Sorted(atClose))
                << c << ": stored otherwise than shown";
            NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
        });
    }
}

// "&Beenden" right after a paste asks; "&Nein" leaves every module as it was stored.
TEST_F(MldrDlgTest, PasteIsAskedAboutAtTheCloseAndGoesWithNo)
{
    const std::pair<int, const char*> pastes[] = {
        {CMldrDlg::COL_SNR, "0000301\n0000302"}, {CMldrDlg::COL_ORT, "Keller\nDach"}, {CMldrDlg::COL_BUS, "7\n8"}};
    for (const auto& paste : pastes)
    {
        const int nGuiId = paste.first;
        Exec("DELETE FROM MelderEA");
        Exec("DELETE FROM MelderS");
        MakeModule("Tirl", "0000011", 3);
        MakeModule("Tirl", "0000012", 4);
        const std::string stored = Rows("SELECT * FROM MelderS ORDER BY MelderID");
        CMldrDlg dlg(nullptr, &m_host);
        NTest::RunModal(dlg, [&](QWidget* w) {
            NTest::PasteIntoCell(dlg.m_mldrGrid, 1, ColumnOf(dlg.m_mldrGrid, nGuiId), paste.second);
            AnswerSaveBox(IDCANCEL);
            NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
        });
        EXPECT_EQ(Rows("SELECT * FROM MelderS ORDER BY MelderID"), stored) << nGuiId;
    }
}

// The I/O rows belong to the module and are stored with it: two lines pasted into the identifiers
// rename two rows, and both are stored, whatever ends the lines (a carriage return alone, as some
// programs put it on the clipboard, is a line end too, never a part of an identifier).
TEST_F(MldrDlgTest, PasteIntoTheIoRowsTakesEveryLine)
{
    for (const char* clip : {"Taster Flur\nTaster Keller\n", "Taster Flur\rTaster Keller\r"})
    {
        SCOPED_TRACE(clip);
        Exec("DELETE FROM MelderEA");
        Exec("DELETE FROM MelderS");
        MakeModule("Tirl", "0000011", 3);
        CString strIds;
        CMldrDlg dlg(nullptr, &m_host);
        NTest::RunModal(dlg, [&](QWidget* w) {
            ASSERT_GE(dlg.m_ioGrid.GetRowCount(), 3);
            strIds.Format("%lu,%lu", static_cast<unsigned long>(dlg.m_ioGrid.GetRowData(1)),
                          static_cast<unsigned long>(dlg.m_ioGrid.GetRowData(2)));
            NTest::PasteIntoCell(dlg.m_ioGrid, 1, 1, clip);
            EXPECT_EQ(dlg.m_ioGrid.GetCellTextById(1, CMldrDlg::IO_BEZ), "Taster Flur");
            EXPECT_EQ(dlg.m_ioGrid.GetCellTextById(2, CMldrDlg::IO_BEZ), "Taster Keller");
            EXPECT_TRUE(dlg.m_bModified);
            AnswerSaveBox(IDOK);
            NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
        });
        EXPECT_EQ(Rows(("SELECT Bez FROM MelderEA WHERE MelderEAID IN (" + strIds.Str() + ") ORDER BY Bez").c_str()),
                  "Taster Flur;Taster Keller;");
    }
}

// An open cell is a field of one line: Ctrl+V there takes the first line of what a spreadsheet
// put on the clipboard, where the caret stands, and "&Speichern" stores that line; the rows
// below keep their texts.
TEST_F(MldrDlgTest, PasteIntoAnOpenCellTakesItsFirstLine)
{
    const struct
    {
        bool bIo;        // the I/O grid's identifier, else the module's location
        bool bSelectAll; // else the paste goes after the cell's text
        const char* pszClip;
        const char* pszTaken;
    } cases[] = {
        {true, true, "Zuluft Nord\r\nAbluft Süd\r\n", "Zuluft Nord"},
        {true, false, "-Motor\nStörung", "-Motor"},
        {false, false, " 2\r\nDach\r\n", " 2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszClip);
        Exec("DELETE FROM MelderEA");
        Exec("DELETE FROM MelderS");
        MakeModule("Tirl", "0000011", 3);
        CString strIoId;
        std::string expected;
        CMldrDlg dlg(nullptr, &m_host);
        NTest::RunModal(dlg, [&](QWidget* w) {
            CGrid& grid = c.bIo ? dlg.m_ioGrid : dlg.m_mldrGrid;
            const int nCol =
                ColumnOf(grid, c.bIo ? static_cast<int>(CMldrDlg::IO_BEZ) : static_cast<int>(CMldrDlg::COL_ORT));
            strIoId.Format("%lu", static_cast<unsigned long>(dlg.m_ioGrid.GetRowData(1)));
            const std::string below = IoRow(dlg, 2);
            expected = (c.bSelectAll ? std::string() : grid.GetCellText(1, nCol).Str()) + c.pszTaken;
            // A click on the focus cell opens it with the caret after its text.
            FocusCell(grid, 1, nCol);
            NTest::Click(grid.GetWidget(), NTest::CellCenter(grid, 1, nCol));
            NTest::PumpFor(0);
            auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(edit, nullptr) << "no edit box";
            if (c.bSelectAll)
                NTest::PressKey(edit, Qt::Key_A, Qt::ControlModifier);
            QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pszClip));
            NTest::PressKey(edit, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(edit->text().toStdString(), expected);
            NTest::PressKey(edit, Qt::Key_Return, Qt::NoModifier, "\r");
            NTest::PumpFor(10);
            EXPECT_EQ(IoRow(dlg, 2), below);
            ASSERT_TRUE(NTest::IsEnabled(w, CMldrDlg::IDC_SAVE));
            NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
            NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
        });
        const std::string stored = c.bIo
                                       ? Rows(("SELECT Bez FROM MelderEA WHERE MelderEAID = " + strIoId.Str()).c_str())
                                       : Rows("SELECT MelderOrt FROM MelderS");
        EXPECT_EQ(stored, expected + ";");
    }
}
