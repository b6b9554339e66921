// The ordering of links that name one identifier in texts with and without the blanks around
// it, as a row an older file stored with a no-break space meets a link typed without it.
#include "framework/excp.h"
#include "logic/vrkn_mngr.h"
#include "project/prop_card.h"
#include "tests/logic/link_db.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

class VrknOrderingBlanks : public NTest::CLinkDb
{
  protected:
    void SetUp() override
    {
        NTest::CLinkDb::SetUp();
        m_pMngr = std::make_unique<CVrknMngr>();
        AddModule("0001", 1);
        AddIo("In1", "E", 1, "0001");
        AddIo("Out1", "A", 1, "0001");
        AddIo("Out2", "A", 2, "0001");
        AddIo("Mk1", "M", 1);
    }
    void TearDown() override
    {
        m_pMngr.reset();
        NTest::CLinkDb::TearDown();
    }
    std::string Order()
    {
        CPropCard settings;
        settings.m_nVkUnusedOuts = 2;
        std::vector<CVrknCard> cards;
        std::vector<CVrknMngr::CVk> unplaced;
        try
        {
            const BOOL bDone = m_pMngr->OrderVrkn(cards, unplaced, settings);
            std::string out;
            for (const CVrknCard& card : cards)
                out += (out.empty() ? "" : " ") + card.m_strName.Str();
            return bDone ? out : out + " | FALSE";
        }
        catch (const NLib::CExcp& e)
        {
            return "error: " + std::string(e.GetText());
        }
    }
    std::unique_ptr<CVrknMngr> m_pMngr;
};

// "A" reads what "Z" drives: "Z" comes first whatever blanks or case the texts carry.
TEST_F(VrknOrderingBlanks, ALinkReadingAnotherOnesOutputFollowsItWhateverTheBlanks)
{
    const struct
    {
        const char* pszName;
        const char* pszDriven; // the text "Z" drives
        const char* pszRead;   // the text "A" reads
        const char* pszRow;    // the row's stored text, for the output
    } cases[] = {
        {"plain", "Out1", "Out1", "Out1"},
        {"case", "OUT1", "out1", "Out1"},
        {"read_with_nbsp", "Out1", "Out1\u00A0", "Out1\u00A0"},
        {"driven_with_nbsp", "Out1\u00A0", "Out1", "Out1\u00A0"},
        {"marker_read_with_blank", "Mk1", "Mk1 ", "Mk1 "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        Exec("DELETE FROM vksF_VrknStack");
        Exec("DELETE FROM vkoF_VrknAusg");
        Exec("DELETE FROM vkF_Vrkn");
        const bool bMarker = std::string(c.pszDriven).rfind("Mk", 0) == 0;
        Exec(bMarker ? "UPDATE MelderEA SET Bez = ? WHERE Bez LIKE 'Mk1%'" : "UPDATE MelderEA SET Bez = ? WHERE Bez LIKE 'Out1%'",
             {CString(c.pszRow)});
        Store(*m_pMngr, Link("Z", {{c.pszDriven, false}}, "In1"));
        Store(*m_pMngr, Link("A", {{"Out2", false}}, "X"));
        // The operand as the link editor's pick list takes it: the stored text of the row.
        Exec("UPDATE vksF_VrknStack SET vks_ItVal = ? WHERE vks_ItVal = 'X'", {CString(c.pszRead)});
        EXPECT_EQ(Order(), "Z A");
        // What the user is told when the program is made for the unit.
        CPropCard settings;
        settings.m_nVkUnusedOuts = 2;
        CPostfixExpressionList statements;
        std::string strError;
        try
        {
            m_pMngr->MakeStatements(statements, settings);
        }
        catch (const NLib::CExcp& e)
        {
            strError = e.GetText().ToCString().Str();
        }
        EXPECT_EQ(strError, "");
    }
}

} // namespace
