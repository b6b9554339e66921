/*
 * Drives OrderVrkn, MakeStatements, BuildVrknPrg and SendToZntr over a small I/O table. This shows
 * how stored links are ordered before they become the central unit's program. A link that reads an
 * identifier follows the link driving it, ties fall to name order, fixed order numbers follow in
 * ascending order, and a Rest pseudo-link may be added to drive the outputs and markers that no
 * enabled link drives. Cycles give FALSE with the unplaced links unless recursions are allowed;
 * faulty identifiers throw a message instead.
 */
#include "framework/excp.h"
#include "link/vrkn_hooks.h"
#include "logic/vrkn_mngr.h"
#include "logic/vrkn_zntr_prg.h"
#include "project/prop_card.h"
#include "tests/logic/link_db.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using NTest::Text;

// Modules 0001 at bus 1 (inputs In1 to In3, outputs Out1 to Out4) and 0002 off the bus
// (input Far); the markers Mk1 and Mk2.
class VrknOrdering : public NTest::CLinkDb
{
  protected:
    void SetUp() override
    {
        NTest::CLinkDb::SetUp();
        // Module 0002 is added with bus 0, which makes it the off-bus module that "Far" sits on.
        m_pMngr = std::make_unique<CVrknMngr>();
        AddModule("0001", 1);
        AddModule("0002", 0);
        for (int i = 1; i <= 4; ++i)
        {
            if (i <= 3)
                AddIo(("In" + std::to_string(i)).c_str(), "E", i, "0001");
            AddIo(("Out" + std::to_string(i)).c_str(), "A", i, "0001");
        }
        AddIo("Far", "E", 1, "0002");
        AddIo("Mk1", "M", 1);
        AddIo("Mk2", "M", 2);
    }
    void TearDown() override
    {
        m_pMngr.reset();
        NTest::CLinkDb::TearDown();
    }

    void Store(const CVrknCard& card, bool bDisabled = false)
    {
        // The card is copied so the disabled flag can be set. The base Store must be named in full
        // because this one-argument Store hides it.
        CVrknCard stored = card;
        stored.m_bDisabled = bDisabled;
        CLinkDb::Store(*m_pMngr, stored);
    }

    // The names in order, "FALSE" and the unplaced links with their missing identifiers, or
    // the error text.
    std::string Order(bool bRecurs = false, int nUnusedOuts = 2)
    {
        CPropCard settings;
        settings.m_opt.m_bRecurs = bRecurs;
        settings.m_nVkUnusedOuts = nUnusedOuts;
        std::vector<CVrknCard> cards(2);
        // unplaced starts with one entry, so a TRUE result that left it stale shows up as
        // "unplaced not emptied".
        std::vector<CVrknMngr::CVk> unplaced(1);
        try
        {
            // A TRUE result gives the names alone. FALSE appends each unplaced link with its
            // missing inputs before "/" and its outputs after it. A thrown CExcp becomes "error: "
            // and its text.
            const BOOL bDone = m_pMngr->OrderVrkn(cards, unplaced, settings);
            std::string out;
            for (const CVrknCard& card : cards)
                out += (out.empty() ? "" : " ") + card.m_strName.Str();
            if (bDone)
                return unplaced.empty() ? out : "unplaced not emptied";
            out += " | FALSE";
            for (const CVrknMngr::CVk& vk : unplaced)
            {
                out += " " + vk.m_strName.Str() + "(";
                for (const auto& in : vk.m_inputs)
                    out += in.m_strName.Str() + " ";
                out += "/";
                for (const auto& o : vk.m_outputs)
                    out += " " + o.m_strName.Str();
                out += ")";
            }
            return out;
        }
        catch (const NLib::CExcp& e)
        {
            return "error: " + std::string(e.GetText());
        }
    }

    std::unique_ptr<CVrknMngr> m_pMngr;
};

TEST_F(VrknOrdering, DependencyComesBeforeNameOrder)
{
    Store(Link("Z", {{"Out1", false}}, "In1"));
    Store(Link("B", {{"Out2", false}}, "Out1"));
    Store(Link("A", {{"Out3", false}}, "In2 AND In3"));
    // Pass one places A and Z in name order; B reads Out1, which Z drives, so it waits for pass
    // two.
    EXPECT_EQ(Order(), "A Z B");
}

TEST_F(VrknOrdering, IdentifiersProducedAndReadCompareWithoutCase)
{
    Store(Link("A", {{"Out2", false}}, "OUT1 AND mk1"));
    Store(Link("Z", {{"Out1", false}}, "In1"));
    Store(Link("M", {{"MK1", false}}, "In2"));
    Store(Link("Self", {{"out3", false}}, "OUT3 AND Out4"));
    Store(Link("W", {{"Out4", false}}, "In3"));
    // M, W and Z need nothing. Self reads its own out3 first, so it is ready. A waits for Out1
    // from Z, and its reads of OUT1 and mk1 match out1 and MK1 whatever the case.
    EXPECT_EQ(Order(), "M Self W Z A");
}

TEST_F(VrknOrdering, OwnOutputReadFirstMakesALinkReadyAndHidesTheInputsBehindIt)
{
    Store(Link("A", {{"Out1", false}}, "Out1 AND Out2"));
    Store(Link("B", {{"Out2", false}}, "In1"));
    Store(Link("C", {{"Out3", false}}, "Out3 AND In1"));
    // A reads its own Out1 before Out2, so it is ready before B drives Out2. C reads its own Out3,
    // and In1 is an input no link drives.
    EXPECT_EQ(Order(), "A B C");
}

TEST_F(VrknOrdering, LinksReadingEachOtherFailOrFollowInNameOrderWithRecursions)
{
    Store(Link("Q", {{"Out2", false}}, "Out1 AND In1"));
    Store(Link("P", {{"Out1", false}}, "Out2"));
    Store(Link("R", {{"Out3", false}}, "In1"));
    Store(Link("Fix", {{"Out4", false}}, "In2", 5));
    // Only R can be placed. P and Q each wait for the other, and both are listed in name order
    // with the output they wait for and the one they drive.
    EXPECT_EQ(Order(false), "R | FALSE P(Out2 / Out1) Q(Out1 / Out2)") << "no fixed links after a failure";
    // With recursions the unplaced links follow in name order, and the fixed link comes last.
    EXPECT_EQ(Order(true), "R P Q Fix");
}

TEST_F(VrknOrdering, WithoutGivenSettingsTheOpenProjectsRecordDecides)
{
    Store(Link("P", {{"Out1", false}}, "Out2"));
    Store(Link("Q", {{"Out2", false}}, "Out1"));
    CPropCard live;
    live.m_opt.m_bRecurs = TRUE;
    live.m_nVkUnusedOuts = 1;
    SetLivePropCard(&live);
    std::vector<CVrknCard> cards;
    std::vector<CVrknMngr::CVk> unplaced;
    // OrderVrkn without a settings argument takes the record set by SetLivePropCard: recursions
    // on, so P and Q are placed, and setting 1 adds Rest as the third card.
    const BOOL bDone = m_pMngr->OrderVrkn(cards, unplaced);
    SetLivePropCard(nullptr);
    EXPECT_TRUE(bDone);
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[2].m_strName, "Rest");
    EXPECT_EQ(Text(cards[2].m_condition), "1");
}

TEST_F(VrknOrdering, FixedPositionsFollowInAscendingOrder)
{
    Store(Link("A7", {{"Out1", false}}, "In1", 7));
    Store(Link("B2", {{"Out2", false}}, "Out1", 2));
    Store(Link("C30", {{"Out3", false}}, "In1", 30));
    Store(Link("Z", {{"Out4", false}}, "In2"));
    // Fixed links come after all others, in ascending order, whatever they read: B2 reads Out1,
    // which A7 drives, yet it comes first.
    EXPECT_EQ(Order(), "Z B2 A7 C30");
}

TEST_F(VrknOrdering, TwoEnabledLinksAtOneFixedPositionStopTheOrdering)
{
    // Stored before the store refused it, or by another program.
    Store(Link("Erste", {{"Out1", false}}, "In1", 5));
    Store(Link("Zweite", {{"Out2", false}}, "In2"));
    Exec("UPDATE vkF_Vrkn SET vk_Order = 5 WHERE vk_Kn = 'Zweite'");
    // Two enabled links at one fixed position stop the ordering with an error that names both.
    EXPECT_EQ(Order(), "error: Die Verknüpfungen 'Erste' und 'Zweite' haben dieselbe Reihenfolge-Nummer 5. "
                       "Berechnung nicht möglich !");
    Exec("UPDATE vkF_Vrkn SET vk_Disabled = 1 WHERE vk_Kn = 'Erste'");
    EXPECT_EQ(Order(), "Zweite") << "a disabled link is no part of the program";
}

TEST_F(VrknOrdering, RestDrivesTheOutputsAndMarkersNoLinkDrives)
{
    Store(Link("A", {{"Out1", false}, {"EXTERNAL", false}}, "In1"));
    // Out2 is driven only by the disabled link "Off", so it still counts as undriven for Rest.
    Store(Link("Off", {{"Out2", false}}, "In1"), true);
    CPropCard settings;
    for (int nUnused : {0, 1, 3})
    {
        settings.m_nVkUnusedOuts = nUnused;
        std::vector<CVrknCard> cards;
        std::vector<CVrknMngr::CVk> unplaced;
        ASSERT_TRUE(m_pMngr->OrderVrkn(cards, unplaced, settings));
        ASSERT_EQ(cards.size(), 2u);
        const CVrknCard& rest = cards[1];
        EXPECT_EQ(rest.m_nId, -1);
        EXPECT_EQ(rest.m_strName, "Rest");
        EXPECT_FALSE(rest.m_bDisabled);
        EXPECT_EQ(rest.m_nOrder, 0);
        EXPECT_EQ(rest.m_nDelay, 0);
        // The condition is 1 only for setting 1; for 0 and 3 it is 0.
        EXPECT_EQ(Text(rest.m_condition), nUnused == 1 ? "1" : "0") << nUnused;
        // Out2 is named by a disabled link; markers count as outputs.
        EXPECT_EQ(rest.m_outs, (std::vector<CVrknCard::COut>{CVrknCard::COut("Mk1"), CVrknCard::COut("Mk2"),
                                                             CVrknCard::COut("Out3"), CVrknCard::COut("Out4")}));
        EXPECT_EQ(Text(rest.GetPostfix()),
                  nUnused == 1 ? "1 = Out4 = Out3 = Mk2 = Mk1" : "0 = Out4 = Out3 = Mk2 = Mk1");
    }
    // With setting 2 no Rest is added.
    EXPECT_EQ(Order(false, 2), "A");
}

TEST_F(VrknOrdering, RestIsAddedAfterAFailureToo)
{
    Store(Link("P", {{"Out1", false}}, "Out2"));
    // Rest is added to the cards even though the ordering fails.
    EXPECT_EQ(Order(false, 0), "Rest | FALSE P(Out2 / Out1)");
}

TEST_F(VrknOrdering, DisabledLinksProduceNothingAndTheRestPseudoLinkDoesNotCount)
{
    Store(Link("A", {{"Out1", false}}, "In1"), true);
    Store(Link("B", {{"Out2", false}}, "Out1"));
    Store(Link("C", {{"Out3", false}}, "Mk1 OR In1"));
    Store(Link("D", {{"Out4", false}}, "In1 AND Mk2 AND Out4"));
    // Rest's markers do not satisfy C. D's own output Out4 comes after Mk2, its first unproduced
    // driven input, so it does not make D ready, and Out4 stays among D's missing outputs.
    EXPECT_EQ(Order(false, 0), "Rest | FALSE B(Out1 / Out2) C(Mk1 / Out3) D(Mk2 Out4 / Out4)");
}

TEST_F(VrknOrdering, FaultyIdentifiersStopTheOrderingWithTheirMessage)
{
    AddModule("0003", 3);
    AddIo("Lost", "E", 1, "0009");
    AddIo("LostOut", "A", 1, "0009");
    // Idle and IdleOut are added with the last flag false, which makes them the unused I/O that
    // the last two faulty cases name.
    AddIo("Idle", "E", 3, "0003", false);
    AddIo("IdleOut", "A", 3, "0003", false);
    AddIo("Odd", "X", 1, "0003");
    const struct
    {
        const char* pszOut;
        const char* pszCondition;
        const char* pszError;
    } cases[] = {
        {"Out1", "In1 AND Gone", "Unbekannter Eingang Gone in Verknüpfung L."},
        {"Gone", "In1", "Unbekannter Ausgang Gone in Verknüpfung L."},
        {"Out1", "Lost", "Das Modul SN0009 zum Eingang 'Lost' in Verknüpfung 'L' nicht vorhanden."},
        {"LostOut", "In1", "Das Modul SN0009 zum Ausgang 'LostOut' in Verknüpfung 'L' nicht vorhanden."},
        {"Out1", "Odd", "Unbekannter Symbol-Typ Odd in Verknüpfung L."},
        {"Odd", "In1", "Unbekannter Symbol-Typ Odd in Verknüpfung L."},
        {"Out1", "Idle", "Unbenutzter Eingang Idle in Verknüpfung L gefunden."},
        {"IdleOut", "In1", "Unbenutzter Ausgang IdleOut in Verknüpfung L gefunden."},
        {"Out1", "START", "Unbekannter Eingang START in Verknüpfung L."},
    };
    for (const auto& c : cases)
    {
        // Each case gets a database with only link L in it.
        m_pMngr->DeleteAll();
        Store(Link("L", {{c.pszOut, false}}, c.pszCondition));
        // Each fault throws before any ordering result and is reported through Order's "error: "
        // branch.
        EXPECT_EQ(Order(), std::string("error: ") + c.pszError) << c.pszCondition;
    }
    // Off the bus is no fault of the ordering.
    m_pMngr->DeleteAll();
    Store(Link("L", {{"Out1", false}}, "Far"));
    // Far sits on a module with bus 0, and that module is accepted.
    EXPECT_EQ(Order(), "L");
}

TEST_F(VrknOrdering, UnplacedTextNamesTheFirstThreeLinks)
{
    std::vector<CVrknMngr::CVk> unplaced(2);
    unplaced[0].m_strName = "A";
    unplaced[1].m_strName = "B";
    const std::string strHead = "Die Verknüpfungen weisen Rekursionen oder unverknüpfte Ausgänge auf. Berechnung nicht "
                                "möglich !\n\nVerknüpfungen: ";
    EXPECT_EQ(CVrknMngr::GetUnplacedText(unplaced).Str(), strHead + "A, B");
    unplaced.resize(4);
    unplaced[2].m_strName = "C";
    unplaced[3].m_strName = "D";
    // The text lists at most three names and adds "..." when there are more.
    EXPECT_EQ(CVrknMngr::GetUnplacedText(unplaced).Str(), strHead + "A, B, C, ...");
}

TEST_F(VrknOrdering, StatementsAreThePostfixFormsInOrderWithTheMarkersNumberedAnew)
{
    Exec("UPDATE MelderEA SET Nr = 9 WHERE Bez = 'Mk1'");
    Exec("UPDATE MelderEA SET Nr = 4 WHERE Bez = 'Mk2'");
    Store(Link("B", {{"Mk1", false}}, "Out1 AND NOT In2", 0, 3));
    Store(Link("A", {{"Out1", true}}, "In1"));
    CPropCard settings;
    settings.m_nVkUnusedOuts = 2;
    CPostfixExpressionList statements;
    // A is placed first because B reads Out1. With setting 2 there is no Rest, so there are two
    // statements.
    m_pMngr->MakeStatements(statements, settings);
    ASSERT_EQ(statements.GetCount(), 2);
    EXPECT_EQ(Text(statements.GetAt(0)), "In1 = NOT Out1");
    EXPECT_EQ(Text(statements.GetAt(1)), "DELAY:3 Out1 In2 NOT AND = Mk1");
    // The markers are numbered anew from 1: Mk2, once 4, becomes 1, and Mk1, once 9, becomes 2.
    EXPECT_EQ(Rows("SELECT Bez,Nr FROM MelderEA WHERE Typ = 'M' ORDER BY Nr"), "Mk2,1;Mk1,2;");

    Store(Link("C", {{"Out2", false}}, "Out3"));
    Store(Link("D", {{"Out3", false}}, "Out2"));
    try
    {
        // C and D read each other, so MakeStatements throws, with the same text GetUnplacedText
        // gives for them.
        m_pMngr->MakeStatements(statements, settings);
        ADD_FAILURE() << "no error";
    }
    catch (const NLib::CExcp& e)
    {
        std::vector<CVrknMngr::CVk> unplaced(2);
        unplaced[0].m_strName = "C";
        unplaced[1].m_strName = "D";
        EXPECT_EQ(CString(e.GetText()), CVrknMngr::GetUnplacedText(unplaced));
    }
}

TEST_F(VrknOrdering, TheCentralUnitGetsTheProgramOfTheStatementsLastPrepared)
{
    Store(Link("B", {{"Mk1", false}}, "Out1 AND NOT Far", 0, 3));
    Store(Link("A", {{"Out1", true}, {"EXTERNAL", false}}, "In1"));
    CPropCard settings;
    settings.m_nVkUnusedOuts = 1;
    CPostfixExpressionList statements;
    m_pMngr->MakeStatements(statements, settings);
    CVrknZntrPrg source;
    source.SetStatements(statements);
    // prg starts with two entries. The expected string shows they are replaced by the whole
    // program, and the 1 returned is checked as well.
    std::vector<CZntrPrgInstr> prg(2);
    EXPECT_EQ(source.BuildVrknPrg(prg), 1);
    std::string out;
    for (const CZntrPrgInstr& instr : prg)
        out += std::to_string(instr.byOpcode) + ":" + std::to_string(instr.nOperand) + " ";
    // A: In1 (bus 1, input 1) to EXTERNAL and NOT Out1; B: DELAY 3, Out1 AND NOT Far (off the
    // bus: AND's neutral 1) to Mk1; Rest: 1 to Mk2, Out2, Out3, Out4.
    EXPECT_EQ(out, "0:0 48:33 20:0 16:0 49:33 20:0 52:32 "
                   "0:0 53:769 49:33 51:1 17:0 20:0 50:32 "
                   "0:0 51:1 20:0 49:36 20:0 49:35 20:0 49:34 20:0 50:64 255:0 ");
}

TEST_F(VrknOrdering, SendingPreparesTheProgramAndAFailedOrderingLeavesItAsItWas)
{
    Store(Link("A", {{"Out1", false}}, "In1"));
    CPropCard settings;
    settings.m_nVkUnusedOuts = 2;
    // Without a central-unit manager nothing can go out, but the program is the new one.
    ASSERT_EQ(GetZntrVrkn(), nullptr);
    // SendToZntr returns 1 and stores the program even with no central-unit manager present.
    EXPECT_EQ(m_pMngr->SendToZntr(settings), 1);
    std::vector<CZntrPrgInstr> prg;
    GetVrknZntrPrg().BuildVrknPrg(prg);
    const std::vector<CZntrPrgInstr> sent = prg;
    EXPECT_FALSE(sent.empty());

    Store(Link("C", {{"Out2", false}}, "Out3"));
    Store(Link("D", {{"Out3", false}}, "Out2"));
    // The failed ordering throws, and the stored program stays the one built before, compared
    // instruction by instruction.
    EXPECT_THROW(m_pMngr->SendToZntr(settings), NLib::CExcp);
    GetVrknZntrPrg().BuildVrknPrg(prg);
    ASSERT_EQ(prg.size(), sent.size());
    for (size_t i = 0; i < prg.size(); ++i)
        EXPECT_TRUE(prg[i].byOpcode == sent[i].byOpcode && prg[i].nOperand == sent[i].nOperand) << i;
}

} // namespace
