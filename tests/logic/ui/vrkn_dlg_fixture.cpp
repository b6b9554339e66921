/*
 * Prepares the link editor's surroundings on a project database and reads its grids and stored
 * links back as text. SetUp installs the catalogue grid access, a property manager whose read card
 * becomes the live settings, both ask flags and an empty central-unit program, then adds the
 * modules, inputs, outputs and markers; TearDown resets them in reverse order and restores the
 * previous grid access. The grid readers join each row's cells in a fixed column order.
 */
#include "tests/logic/ui/vrkn_dlg_fixture.h"

#include "logic/vrkn_io_data.h"

#include "tests/support/event_loop.h"
#include "tests/support/ui/ctlg_grid.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/ui_input.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace NTest
{

void CVrknDlgFixture::SetUp()
{
    CLinkDb::SetUp();
    // The previous grid access is kept so TearDown can put it back.
    m_pPrevCtlg = NMr::SetCtlgGrid(&m_ctlg);
    m_pProps = std::make_unique<CPropMngr>();
    // The card is read first, then two options are overridden before it becomes the live card.
    ASSERT_TRUE(m_pProps->OnRead(m_prop));
    // Markers that no link drives are read by links: they follow in name order.
    m_prop.m_opt.m_bRecurs = TRUE;
    m_prop.m_opt.m_bDeleteDirect = FALSE;
    SetLivePropCard(&m_prop);
    g_pPropMngr = m_pProps.get();
    // Both flags are set here and again in TearDown, so a test that clears one does not carry it
    // into the next test.
    NAsk::AskFlag(NAsk::eSaveVrkn) = TRUE;
    NAsk::AskFlag(NAsk::eDeleteVrkn) = TRUE;
    GetVrknZntrPrg() = CVrknZntrPrg();
    AddProject();
}

void CVrknDlgFixture::TearDown()
{
    GetVrknZntrPrg() = CVrknZntrPrg();
    NAsk::AskFlag(NAsk::eSaveVrkn) = TRUE;
    NAsk::AskFlag(NAsk::eDeleteVrkn) = TRUE;
    // The global pointer and the live card are cleared before the manager is destroyed, so neither
    // points at a freed object.
    g_pPropMngr = nullptr;
    SetLivePropCard(nullptr);
    m_pProps.reset();
    NMr::SetCtlgGrid(m_pPrevCtlg);
    CLinkDb::TearDown();
}

void CVrknDlgFixture::AddProject()
{
    AddModule("0000003", 3);
    AddModule("0000004", 4);
    AddIo("Taster", "E", 1, "0000003");
    AddIo("Rauchmelder", "E", 2, "0000003");
    AddIo("Horn", "A", 1, "0000004");
    AddIo("Lampe", "A", 2, "0000004");
    AddIo("Klappe", "A", 3, "0000004");
    AddIo("Brand", "M", 1);
    AddIo("Alarmzustand", "M", 2);
}

std::vector<std::string> CVrknDlgFixture::Column(const CGrid& grid, int nGuiId)
{
    std::vector<std::string> texts;
    // Reading starts at row 1; row 0 is skipped.
    for (int r = 1; r < grid.GetRowCount(); ++r)
        texts.push_back(grid.GetCellTextById(r, nGuiId).Str());
    return texts;
}

namespace
{
std::vector<std::string> GridRows(const CGrid& grid, std::initializer_list<int> ids)
{
    std::vector<std::string> rows;
    for (int r = 1; r < grid.GetRowCount(); ++r)
    {
        std::string row;
        for (int nId : ids)
            row += (nId == *ids.begin() ? "" : "|") + grid.GetCellTextById(r, nId).Str();
        rows.push_back(row);
    }
    return rows;
}
} // namespace

std::vector<std::string> CVrknDlgFixture::CtlgRows(const CGrid& grid)
{
    return GridRows(grid, {CVrknDlg::COL_NAME, CVrknDlg::COL_DISABLED, CVrknDlg::COL_ORDER, CVrknDlg::COL_DELAY});
}

std::vector<std::string> CVrknDlgFixture::CondRows(const CGrid& grid)
{
    return GridRows(grid, {CVrknCondGrid::COL_PREFIX, CVrknCondGrid::COL_OPERAND, CVrknCondGrid::COL_SUFFIX,
                           CVrknCondGrid::COL_OP});
}

std::vector<std::string> CVrknDlgFixture::OutRows(const CGrid& grid)
{
    return GridRows(grid, {CVrknOutGrid::COL_NAME, CVrknOutGrid::COL_NOT});
}

CVkPrg CVrknDlgFixture::CompiledProgram()
{
    CVrknMngr mngr;
    CPostfixExpressionList statements;
    mngr.MakeStatements(statements);
    CVkPrg prg;
    CVrknIoData io;
    // The program is built from the stored links' statements with a default-constructed io data
    // object.
    NVkPrg::BuildVrknPrg(prg, statements, io);
    return prg;
}

void CVrknDlgFixture::ExitWithoutSending(CVrknDlg&, QWidget* w)
{
    // Counting before the click proves that exactly one box appeared, the send question, answered
    // with No.
    const int nBefore = m_boxes.Count();
    m_boxes.Answer({IDNO});
    NTest::ClickButton(w, CVrknDlg::IDC_EXIT);
    ASSERT_EQ(m_boxes.Count(), nBefore + 1);
    EXPECT_EQ(m_boxes.Last().caption, "Verknüpfungen an Zentrale senden");
}

void CVrknDlgFixture::MenuCommand(CVrknDlg& dlg, int nID)
{
    // The id goes in wParam with lParam 0, as a menu item sends it; pumping lets the queued events
    // run before the caller checks.
    dlg.SendMessage(WM_COMMAND, static_cast<WPARAM>(nID), 0);
    NTest::PumpFor(0);
}

std::string CVrknDlgFixture::StoredLinks()
{
    CVrknMngr mngr;
    std::vector<CVrknCard> cards;
    mngr.ReadAllCards(cards);
    std::string out;
    for (const CVrknCard& card : cards)
    {
        // A disabled link "abluft" with order 4 and delay 30 reads "abluft[disabled]#4+30:
        // <infix>; "; an order or delay of 0 adds no mark.
        out += card.m_strName.Str() + (card.m_bDisabled ? "[disabled]" : "");
        if (card.m_nOrder != 0)
            out += "#" + std::to_string(card.m_nOrder);
        if (card.m_nDelay != 0)
            out += "+" + std::to_string(card.m_nDelay);
        out += ": " + Text(card.GetInfix()) + "; ";
    }
    return out;
}

} // namespace NTest
