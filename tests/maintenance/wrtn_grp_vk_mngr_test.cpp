// Group links stored, loaded, checked and deleted on a project database.
#include "maintenance/wrtn_grp_vk_mngr.h"
#include "tests/maintenance/maint_db.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using NTest::Syms;
using NTest::Text;

// Fixture on the test project database, whose card m_card is handed to the manager by address, so
// the manager's current link is read and changed through m_card and the tests check it there.
class WrtnGrpVkMngr : public NTest::CMaintDb
{
  protected:
    void SetUp() override
    {
        // The base is set up first, so the database exists before the manager is made on it.
        NTest::CMaintDb::SetUp();
        m_pMngr = std::make_unique<CWrtnGrpVkMngr>(&m_card);
    }
    void TearDown() override
    {
        // The manager is destroyed before the base tears down, so it never outlives the database
        // it works on.
        m_pMngr.reset();
        NTest::CMaintDb::TearDown();
    }

    // Stores a new link and lets it go; its id.
    int Store(const CWrtnGrpVkCard& card)
    {
        // Stays 0 if the make does not write an id, so a refused make gives 0 here.
        int nId = 0;
        EXPECT_TRUE(m_pMngr->OnMakeCard(&card, &nId));
        // Closing the sets after the make leaves the manager with no current link, which the
        // refusal test below relies on when it calls OnModifyCard right after two stores.
        m_pMngr->CloseSets(TRUE);
        return nId;
    }

    // Loads a stored link by id into a local card through ReadLinkById rather than OnTakeCard; a
    // failed read is reported, but a default card is still returned.
    CWrtnGrpVkCard Taken(int nId)
    {
        CWrtnGrpVkCard card;
        EXPECT_TRUE(m_pMngr->ReadLinkById(card, nId));
        return card;
    }

    // The outputs as "name" or "!name" with the row id, in order.
    static std::string Outs(const CWrtnGrpVkCard& card)
    {
        std::string out;
        // For outputs stored as Q2 negated then Q1, the first test expects "Q1#<Q1 row> !Q2#<Q2
        // row> ", with no "!" for plain outputs and a space after each.
        for (const CWrtnGrpVkCard::COut& o : card.m_outs)
            out += (o.m_bNot ? "!" : "") + o.m_strName.Str() + "#" + std::to_string(o.m_nIoId) + " ";
        return out;
    }

    // The manager's current link: OnTakeCard fills it, and OnMakeCard leaves the new id in it.
    CWrtnGrpVkCard m_card;
    std::unique_ptr<CWrtnGrpVkMngr> m_pMngr;
};

TEST_F(WrtnGrpVkMngr, LinksOfEveryKindComeBackAsStored)
{
    // The row ids from AddIo go into the expected output strings, since each output comes back
    // with the id of its row.
    const LONG nQ1 = AddIo("Q1", "A", 1, "0000001");
    const LONG nQ2 = AddIo("Q2", "A", 2, "0000001");
    // Each case holds a card to store and its outputs as Outs should return them; START has no row
    // of its own, so the condition link expects "START#0".
    struct
    {
        CWrtnGrpVkCard card;
        std::string outs;
    } cases[] = {
        {GroupLink("Lüftung", eWgvKindLink, 7, {{"Q2", true}, {"Q1", false}}, "X AND ( Y OR NOT 1 )", 3, 5),
         "Q1#" + std::to_string(nQ1) + " !Q2#" + std::to_string(nQ2) + " "},
        {GroupLink("Vorbereitung", eWgvKindPrep, 7, {{"Q1", false}}, "1"), "Q1#" + std::to_string(nQ1) + " "},
        {GroupLink("Bedingung", eWgvKindCond, 7, {{"START", false}}, ""), "START#0 "},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.card.m_strName.Str());
        // Only the link of the ordinary kind is stored disabled, so both values of the flag make
        // the round trip.
        c.card.m_bDisabled = c.card.m_nKind == eWgvKindLink;
        int nId = 0;
        ASSERT_TRUE(m_pMngr->OnMakeCard(&c.card, &nId));
        EXPECT_GT(nId, 0);
        // The make also loads the new link as the current one.
        EXPECT_EQ(m_card.m_nId, nId) << "the new link is current";
        // The sets are closed between make and take, and again at the end of each pass, so each
        // case starts with no current link.
        m_pMngr->CloseSets(TRUE);

        ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
        EXPECT_EQ(m_card.m_strName, c.card.m_strName);
        EXPECT_EQ(m_card.m_nKind, c.card.m_nKind);
        EXPECT_EQ(m_card.m_nGroupId, 7);
        EXPECT_EQ(m_card.m_nOrder, c.card.m_nOrder);
        EXPECT_EQ(m_card.m_nDelay, c.card.m_nDelay);
        // Compared as truth values, since a BOOL read back may be any nonzero value.
        EXPECT_EQ(m_card.m_bDisabled != 0, c.card.m_bDisabled != 0);
        EXPECT_EQ(Text(m_card.m_condition), Text(c.card.m_condition));
        EXPECT_EQ(Outs(m_card), c.outs) << "outputs by name, each with its row";
        m_pMngr->CloseSets(TRUE);
    }
    // Symbols as the tables keep them: the kind and the operand name or display text.
    EXPECT_EQ(Rows("SELECT wgvs_ItTyp,wgvs_ItVal,wgvs_Not FROM wgvsF_VrknStack WHERE wgvs_VkId = "
                   "(SELECT wgv_Id FROM wgvF_Vrkn WHERE wgv_Kn = 'Lüftung') ORDER BY wgvs_Ix"),
              "5,X,0;7,AND,0;2,(,0;5,Y,0;8,OR,0;4,NOT,0;6,1,0;3,),0;");
}

// Reset gives the standard card of the kind: name, condition and outputs, with id, group, order
// and delay set back.
TEST_F(WrtnGrpVkMngr, ResetGivesTheStandardLinkOfEachKind)
{
    CWrtnGrpVkCard card = GroupLink("x", eWgvKindLink, 3, {{"Q", true}}, "A AND B", 2, 9);
    // An id is set so the check below shows that Reset clears it as well.
    card.m_nId = 12;
    card.Reset(eWgvKindPrep);
    EXPECT_EQ(card.m_strName, Str("Vorbereitung"));
    // The preparation link gets a condition of one operand, TRUE, and no outputs.
    ASSERT_EQ(card.m_condition.GetCount(), 1);
    EXPECT_EQ(card.m_condition.GetHead().GetKind(), eSymOperand);
    EXPECT_EQ(card.m_condition.GetHead().GetText(), Str("TRUE"));
    EXPECT_TRUE(card.m_outs.empty());
    // Before Reset these four added up to 12 + 3 + 2 + 9 = 26, so a sum of 0 shows that all four
    // were set back together.
    EXPECT_EQ(card.m_nId + card.m_nGroupId + card.m_nOrder + card.m_nDelay, 0);

    // The condition link gets an empty condition and a single plain output, START.
    card.Reset(eWgvKindCond);
    EXPECT_EQ(card.m_strName, Str("Bedingung"));
    EXPECT_TRUE(card.m_condition.IsEmpty());
    ASSERT_EQ(card.m_outs.size(), 1u);
    EXPECT_EQ(card.m_outs[0].m_strName, Str("START"));
    EXPECT_FALSE(card.m_outs[0].m_bNot);

    // The ordinary kind keeps its kind but gets an empty name.
    card.Reset(eWgvKindLink);
    EXPECT_TRUE(card.m_strName.IsEmpty());
    EXPECT_EQ(card.m_nKind, eWgvKindLink);
}

// GetInfix puts "DELAY:n" first (only when the delay is above 0), then each output with "=" (NOT
// for a negated one), then the condition.
TEST_F(WrtnGrpVkMngr, InfixPutsDelayAndOutputsBeforeTheCondition)
{
    struct
    {
        // A delay of 300 is expected to show as 44, which is 300 − 256; delays of 0 and −3 give no
        // DELAY part.
        int nDelay;
        const char* pszInfix;
    } cases[] = {{5, "DELAY:5 A = NOT B = X AND Y"},
                 {300, "DELAY:44 A = NOT B = X AND Y"},
                 {0, "A = NOT B = X AND Y"},
                 {-3, "A = NOT B = X AND Y"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nDelay);
        const CWrtnGrpVkCard card =
            GroupLink("L", eWgvKindLink, 1, {{"A", false}, {"B", true}}, "X AND Y", 0, c.nDelay);
        EXPECT_EQ(Text(card.GetInfix()), c.pszInfix);
    }
    // Postfix gives the operands before their operator, with the parentheses resolved, and ends
    // with "=" and the output.
    const CWrtnGrpVkCard card = GroupLink("L", eWgvKindLink, 1, {{"A", false}}, "X AND ( Y OR Z )");
    EXPECT_EQ(Text(card.GetPostfix()), "X Y Z OR AND = A");
}

TEST_F(WrtnGrpVkMngr, StoringWithoutOutputsRemovesTheStoredOutputs)
{
    // Store closes the sets, so the link must be taken before it can be changed.
    const int nId = Store(GroupLink("Vorbereitung", eWgvKindPrep, 4, {{"Q1", false}, {"Q2", true}}, "1"));
    ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
    m_card.m_outs.clear();
    // Storing the current link with no outputs deletes its output rows, but the link row itself
    // stays.
    EXPECT_TRUE(m_pMngr->OnModifyCard(&m_card));
    // Only one link exists, so the whole output table is expected to be empty.
    EXPECT_EQ(Rows("SELECT * FROM wgvoF_VrknAusg"), "") << "the removed outputs are no longer driven";
    EXPECT_TRUE(Taken(nId).m_outs.empty());
    EXPECT_EQ(Rows("SELECT wgv_Kn FROM wgvF_Vrkn"), "Vorbereitung;");

    // A new link without outputs is not made.
    m_pMngr->CloseSets(TRUE);
    // −5 is a marker value: it must stay unchanged, because a make without outputs writes no id.
    int nNewId = -5;
    // The refused make still returns TRUE; only the row count shows that nothing was added.
    EXPECT_TRUE(m_pMngr->OnMakeCard(&m_card, &nNewId));
    EXPECT_EQ(nNewId, -5);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM wgvF_Vrkn"), "1;");
}

// OnModifyCard refuses when there is no current link, when the card carries another link's id, or
// when the name is empty; a refusal leaves the rows and m_card unchanged.
TEST_F(WrtnGrpVkMngr, StoreIsRefusedForAnotherLinkOrWithoutName)
{
    const int nA = Store(GroupLink("A", eWgvKindLink, 1, {{"Q1", false}}, "X"));
    const int nB = Store(GroupLink("B", eWgvKindLink, 1, {{"Q2", false}}, "Y"));
    // A snapshot of the link tables, compared after the three refusals.
    const std::string stored = AllGroupLinkRows();

    CWrtnGrpVkCard other = GroupLink("C", eWgvKindLink, 1, {{"Q3", false}}, "Z");
    // Store closed the sets, so no link is current here.
    EXPECT_FALSE(m_pMngr->OnModifyCard(&other)) << "no current link";
    ASSERT_TRUE(m_pMngr->OnTakeCard(nA));
    other.m_nId = nB;
    EXPECT_FALSE(m_pMngr->OnModifyCard(&other)) << "the card is another link";
    // With the id cleared, the remaining cause of refusal is the empty name.
    other.m_nId = 0;
    other.m_strName.Empty();
    EXPECT_FALSE(m_pMngr->OnModifyCard(&other)) << "no name";
    EXPECT_EQ(AllGroupLinkRows(), stored);
    EXPECT_EQ(m_card.m_strName, Str("A")) << "the current link is as it was";

    // A card without id is stored into the current link.
    other.m_strName = "C";
    // A card with id 0 is written over the current link nA, name included.
    EXPECT_TRUE(m_pMngr->OnModifyCard(&other));
    EXPECT_EQ(Taken(nA).m_strName, Str("C"));
}

// Each case fixes the fault found in the case before it, so the expected result shows which check
// CheckCard makes first.
TEST_F(WrtnGrpVkMngr, CheckCardTestsInItsOrder)
{
    // A nameless link row written directly into the table, so that the empty-name case meets
    // another link that also has no name.
    Exec("INSERT INTO wgvF_Vrkn (wgv_Id,wgv_Kn,wgv_MdType,wgv_MdId) VALUES (90,'',2,1)");
    Store(GroupLink("Lüftung", eWgvKindLink, 1, {{"Q1", false}}, "X"));
    Store(GroupLink("Klappen", eWgvKindLink, 2, {{"Q1", false}}, "X", 3));
    struct
    {
        const char* pszWhat;
        CWrtnGrpVkCard card;
        EWrtnGrpVkCheck nExpected;
    } cases[] = {
        {"empty name, another link without name too", GroupLink("", eWgvKindLink, 1, {}, "", -1), eWgvCheckNoName},
        {"name of another link of the group, other case", GroupLink("LÜFTUNG", eWgvKindPrep, 1, {}, "", -1),
         eWgvCheckNameUsed},
        {"name of a link of another group", GroupLink("Klappen", eWgvKindLink, 1, {{"Q", false}}, "X"), eWgvCheckOk},
        {"order below 0", GroupLink("Neu", eWgvKindLink, 1, {}, "", -1), eWgvCheckOrderInvalid},
        {"order of a link of another group", GroupLink("Neu", eWgvKindLink, 1, {}, "", 3), eWgvCheckOrderUsed},
        {"empty condition", GroupLink("Neu", eWgvKindLink, 1, {}, "", 4), eWgvCheckNoCondition},
        {"no output", GroupLink("Neu", eWgvKindLink, 1, {}, "X", 4), eWgvCheckNoOutput},
        {"complete", GroupLink("Neu", eWgvKindLink, 1, {{"Q", false}}, "X", 4), eWgvCheckOk},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_pMngr->CheckCard(c.card), c.nExpected) << c.pszWhat;

    // A stored link's own name and order do not count against it.
    CWrtnGrpVkCard own;
    // Reads Klappen, the only link of its kind in group 2, so the check below tests a stored link
    // against itself.
    m_pMngr->ReadFirstLink(own, eWgvKindLink, 2);
    EXPECT_EQ(m_pMngr->CheckCard(own), eWgvCheckOk);
}

// The central unit does not report markers: a link may read only the markers that it or
// another enabled link evaluated with it (same kind and group) sets.
TEST_F(WrtnGrpVkMngr, CheckCardRefusesAMarkerThatNoLinkOfItsProgramSets)
{
    // Markers have no module; E1 is a real input so the conditions below have something to read.
    AddIo("Mk1", "M", 1);
    AddIo("Mk2", "M", 2);
    AddIo("Mk3", "M", 3);
    AddIo("E1", "E", 1, "0000001");
    Store(GroupLink("Setzt", eWgvKindLink, 1, {{"Mk1", false}}, "E1"));
    // Sets Mk2 but is disabled, and the preparation link also sets Mk2 but is of another kind, so
    // no enabled link of the ordinary kind in group 1 sets Mk2.
    CWrtnGrpVkCard off = GroupLink("Aus", eWgvKindLink, 1, {{"Mk2", false}}, "E1");
    off.m_bDisabled = TRUE;
    Store(off);
    Store(GroupLink("Vorbereitung", eWgvKindPrep, 1, {{"Mk2", false}}, "1"));
    Store(GroupLink("Fremd", eWgvKindLink, 2, {{"Mk3", false}}, "E1"));
    // Reads Mk2, which nothing evaluated with it sets, but it is disabled itself.
    CWrtnGrpVkCard offReader = GroupLink("Neu", eWgvKindLink, 1, {{"Q", false}}, "Mk2", 4);
    offReader.m_bDisabled = TRUE;
    struct
    {
        const char* pszWhat;
        CWrtnGrpVkCard card;
        EWrtnGrpVkCheck nExpected;
        const char* pszMarker;
    } cases[] = {
        {"set by another link of the kind", GroupLink("Neu", eWgvKindLink, 1, {{"Q", false}}, "E1 AND NOT mk1", 4),
         eWgvCheckOk, ""},
        {"set by a disabled link and one of another kind",
         GroupLink("Neu", eWgvKindLink, 1, {{"Q", false}}, "E1 OR Mk2", 4), eWgvCheckUnsetMarker, "Mk2"},
        {"set in another group", GroupLink("Neu", eWgvKindLink, 1, {{"Q", false}}, "Mk3", 4), eWgvCheckUnsetMarker,
         "Mk3"},
        {"the condition link, which is evaluated alone",
         GroupLink("Bedingung", eWgvKindCond, 1, {{"START", false}}, "NOT Mk1"), eWgvCheckUnsetMarker, "Mk1"},
        {"set by the link itself", GroupLink("Neu", eWgvKindLink, 1, {{"Mk2", false}}, "NOT Mk2", 4), eWgvCheckOk, ""},
        {"a link without output drives nothing", GroupLink("Neu", eWgvKindLink, 1, {}, "Mk3", 4), eWgvCheckNoOutput,
         ""},
        {"a disabled link is not evaluated", offReader, eWgvCheckOk, ""},
    };
    for (const auto& c : cases)
    {
        // A fresh string in each pass; it stays empty unless a marker is refused, and then it
        // holds the marker's name as written in the condition.
        CString strMarker;
        EXPECT_EQ(m_pMngr->CheckCard(c.card, &strMarker), c.nExpected) << c.pszWhat;
        EXPECT_EQ(strMarker.Str(), c.pszMarker) << c.pszWhat;
    }
}

// The walk gives only the ordinary links of group 1; the condition link and the group-2 link are
// skipped.
TEST_F(WrtnGrpVkMngr, WalkGivesExactlyTheKindAndGroupInNameOrder)
{
    Store(GroupLink("b", eWgvKindLink, 1, {{"Q1", false}}, "X"));
    Store(GroupLink("A", eWgvKindLink, 1, {{"Q1", false}}, "X"));
    Store(GroupLink("Bedingung", eWgvKindCond, 1, {{"START", false}}, ""));
    Store(GroupLink("a2", eWgvKindLink, 2, {{"Q1", false}}, "X"));
    std::string names;
    CWrtnGrpVkCard card;
    // ReadFirstLink starts the walk and ReadNextLink goes on until it returns FALSE; each step
    // loads the next link into the given card.
    for (BOOL b = m_pMngr->ReadFirstLink(card, eWgvKindLink, 1); b; b = m_pMngr->ReadNextLink(card))
        names += card.m_strName.Str() + " ";
    EXPECT_EQ(names, "A b ");
    // Once the walk has ended, no link is current and a further ReadNextLink returns FALSE.
    EXPECT_EQ(m_card.m_nId, 0) << "the walk ends without a current link";
    EXPECT_FALSE(m_pMngr->ReadNextLink(card));
}

TEST_F(WrtnGrpVkMngr, DeletingTheGroupsLinksTakesEveryKindWithItsRows)
{
    Store(GroupLink("L", eWgvKindLink, 1, {{"Q1", false}}, "X AND Y"));
    Store(GroupLink("Vorbereitung", eWgvKindPrep, 1, {{"Q2", false}}, "1"));
    Store(GroupLink("Bedingung", eWgvKindCond, 1, {{"START", false}}, "Z"));
    const int nOther = Store(GroupLink("L", eWgvKindLink, 2, {{"Q1", false}}, "X"));
    // The call names the ordinary kind, yet the preparation and condition links of group 1 go too,
    // together with their output and symbol rows.
    EXPECT_TRUE(m_pMngr->DeleteGroupLinks(eWgvKindLink, 1));
    EXPECT_EQ(Rows("SELECT wgv_Id FROM wgvF_Vrkn"), std::to_string(nOther) + ";");
    EXPECT_EQ(Rows("SELECT DISTINCT wgvo_VkId FROM wgvoF_VrknAusg"), std::to_string(nOther) + ";");
    EXPECT_EQ(Rows("SELECT DISTINCT wgvs_VkId FROM wgvsF_VrknStack"), std::to_string(nOther) + ";");

    ASSERT_TRUE(m_pMngr->OnTakeCard(nOther));
    // Deleting the current link removes its rows and leaves no link current, so a second delete
    // returns FALSE.
    EXPECT_TRUE(m_pMngr->OnDeleteCard());
    EXPECT_EQ(AllGroupLinkRows(), "||");
    EXPECT_EQ(m_card.m_nId, 0);
    EXPECT_FALSE(m_pMngr->OnDeleteCard()) << "nothing current";
}

TEST_F(WrtnGrpVkMngr, ConstantAbove255KeepsItsNumber)
{
    const int nId = Store(GroupLink("L", eWgvKindLink, 1, {{"Q1", false}}, "X"));
    // Every symbol row, here the single operand X, becomes a constant 256; type 6 is the type that
    // the first test's rows show for the constant 1.
    Exec("UPDATE wgvsF_VrknStack SET wgvs_ItTyp = 6, wgvs_ItVal = '256'");
    ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
    ASSERT_EQ(m_card.m_condition.GetCount(), 1);
    EXPECT_EQ(ConstantText(m_card.m_condition.GetHead()), Str("256"));
    // 256 counts as true, so the value is not cut down to a byte.
    EXPECT_TRUE(IsConstantTrue(m_card.m_condition.GetHead()));
    // Storing it again must write the number 256 back, not a reduced value.
    EXPECT_TRUE(m_pMngr->OnModifyCard(&m_card));
    EXPECT_EQ(Rows("SELECT wgvs_ItVal FROM wgvsF_VrknStack"), "256;") << "stored again as it was";
}

// A store, make or delete that fails part way leaves the file as it was, byte for byte.
TEST_F(WrtnGrpVkMngr, FailedWriteLeavesTheDatabaseAsItWas)
{
    // The stored link has two outputs, a two-operand condition and a delay, so a store, make or
    // delete has several rows to write or remove.
    const int nId = Store(GroupLink("L", eWgvKindLink, 1, {{"Q1", false}, {"Q2", true}}, "X AND Y", 0, 7));
    struct
    {
        const char* pszWhat;
        const char* pszTrigger;
        // Each trigger aborts the first insert or delete on one table, partway through the chosen
        // operation.
        int nOp; // 0 store, 1 make, 2 delete
    } cases[] = {
        {"symbol written", "CREATE TRIGGER fail BEFORE INSERT ON wgvsF_VrknStack BEGIN SELECT RAISE(ABORT,'x'); END",
         0},
        {"output written", "CREATE TRIGGER fail BEFORE INSERT ON wgvoF_VrknAusg BEGIN SELECT RAISE(ABORT,'x'); END", 1},
        {"symbols deleted", "CREATE TRIGGER fail BEFORE DELETE ON wgvsF_VrknStack BEGIN SELECT RAISE(ABORT,'x'); END",
         2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        Exec(c.pszTrigger);
        // The file's bytes and the rows are taken before the operation, with the trigger already
        // in place.
        const std::string bytes = FileBytes();
        const std::string rows = AllGroupLinkRows();
        ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
        const CWrtnGrpVkCard before = m_card;
        CWrtnGrpVkCard changed = GroupLink("M", eWgvKindLink, 1, {{"Q3", false}}, "Z OR W");
        switch (c.nOp)
        {
        case 0:
            // The store throws CDaoException, and the current card is still the one that was
            // taken.
            EXPECT_THROW(m_pMngr->OnModifyCard(&changed), CDaoException);
            EXPECT_TRUE(m_card == before) << "the current link is as it was";
            break;
        case 1:
            // The make starts with no current link; a null id pointer is accepted, and after the
            // failure no link is current.
            m_pMngr->CloseSets(TRUE);
            EXPECT_THROW(m_pMngr->OnMakeCard(&changed, nullptr), CDaoException);
            EXPECT_EQ(m_card.m_nId, 0);
            break;
        default:
            // After a failed delete the link stays current.
            EXPECT_THROW(m_pMngr->OnDeleteCard(), CDaoException);
            EXPECT_EQ(m_card.m_nId, nId) << "the link is still current";
        }
        EXPECT_EQ(AllGroupLinkRows(), rows);
        EXPECT_TRUE(FileBytes() == bytes) << "the file changed";
        // The trigger is dropped and the sets are closed, so the next case starts clean with its
        // own take.
        Exec("DROP TRIGGER fail");
        m_pMngr->CloseSets(TRUE);
    }

    // The same output twice breaks the unique index: nothing of the store stays.
    const std::string rows = AllGroupLinkRows();
    ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
    // Q1 twice in one link breaks the unique index on outputs; the store throws, and neither the
    // output rows nor the symbol rows of the new condition are kept.
    CWrtnGrpVkCard twice = GroupLink("L", eWgvKindLink, 1, {{"Q1", false}, {"Q1", true}}, "Z");
    EXPECT_THROW(m_pMngr->OnModifyCard(&twice), CDaoException);
    EXPECT_EQ(AllGroupLinkRows(), rows);
}

TEST_F(WrtnGrpVkMngr, FreeOutputsAreTheUsedOnesNoLinkOfTheGroupDrives)
{
    AddIo("E1", "E", 1, "0000001");
    AddIo("Q1", "A", 1, "0000001");
    AddIo("Q2", "A", 2, "0000001");
    // The trailing false adds Q3 as unused, so neither list below includes it.
    AddIo("Q3", "A", 3, "0000001", false);
    AddIo("M1", "M", 1);
    // Stored with "q1" in lower case, yet it still marks Q1 as driven in group 1.
    Store(GroupLink("L", eWgvKindLink, 1, {{"q1", false}}, "E1"));
    Store(GroupLink("L", eWgvKindLink, 2, {{"Q2", false}}, "E1"));
    // Reads each row's field 1 into a list of names separated by spaces.
    auto names = [this](const CString& strSql) {
        std::string out;
        CDaoRecordset rs(&Db());
        rs.Open(dbOpenSnapshot, strSql);
        for (; !rs.IsEOF(); rs.MoveNext())
            out += rs.GetFieldValue(1).ToText().Str() + " ";
        return out;
    };
    // Group 1 drives Q1, so Q1 is not free, while Q2 is driven only in group 2; the input E1 and
    // the unused Q3 are left out, but the marker M1 is listed.
    EXPECT_EQ(names(CWrtnGrpVkMngr::GetFreeOutputsSql(1)), "M1 Q2 ");
    // Inputs, outputs and markers in use, with Q3 left out because it is unused.
    EXPECT_EQ(names(CWrtnGrpVkMngr::GetUsedIosSql()), "E1 M1 Q1 Q2 ");
}

} // namespace
