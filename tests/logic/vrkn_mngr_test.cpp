/*
 * Tests the link manager's card cycle against a test database. OnMakeCard stores a link and leaves
 * it taken, OnTakeCard takes a stored one, OnModifyCard and OnDeleteCard act only on the taken
 * link, and OnCloseCard releases it; a second take or make is refused while one is held. Each link
 * is checked three ways: as read back, as rows in its output and symbol tables, and as the infix
 * and postfix statements built from it. Writes that fail because of an over-long name or a delete
 * trigger must throw and leave every row as it was. The name and order checks of CheckCard and of
 * the store itself are tried case by case.
 */
#include "framework/excp.h"
#include "logic/calculator.h"
#include "logic/vrkn_mngr.h"
#include "tests/logic/link_db.h"
#include "tests/support/msgbox_answerer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using NTest::Syms;
using NTest::Text;

class VrknMngr : public NTest::CLinkDb
{
  protected:
    // The manager is made after the base SetUp, and TearDown destroys it before the base teardown,
    // so its whole life lies inside the base fixture's.
    void SetUp() override
    {
        NTest::CLinkDb::SetUp();
        m_pMngr = std::make_unique<CVrknMngr>();
    }
    void TearDown() override
    {
        m_pMngr.reset();
        NTest::CLinkDb::TearDown();
    }

    // Stores a new link and releases it; its id.
    int Store(const CVrknCard& card)
    {
        int nId = 0;
        // OnMakeCard leaves the new link taken, so the OnCloseCard that follows is needed; without
        // it the next take or make on this manager is refused.
        EXPECT_TRUE(m_pMngr->OnMakeCard(&card, &nId));
        m_pMngr->OnCloseCard();
        return nId;
    }

    CVrknCard Taken(int nId)
    {
        // A failed read is reported by EXPECT_TRUE, but the default card is still returned, so a
        // caller's later checks run against an empty card.
        CVrknCard card;
        EXPECT_TRUE(m_pMngr->ReadCard(card, nId));
        return card;
    }

    std::unique_ptr<CVrknMngr> m_pMngr;
};

TEST_F(VrknMngr, StoredLinkComesBackWithOutputsInNameOrder)
{
    // The outputs are given as B then A on purpose, so the read-back shows that they come back
    // sorted by name whatever order they were given in.
    CVrknCard card = Link("Alarm", {{"B", true}, {"A", false}}, "X AND ( Y OR 1 )", 3, 5);
    card.m_bDisabled = TRUE;
    int nId = 0;
    ASSERT_TRUE(m_pMngr->OnMakeCard(&card, &nId));
    EXPECT_GT(nId, 0);
    CVrknCard* pCurrent = nullptr;
    m_pMngr->GetCard(&pCurrent);
    EXPECT_EQ(pCurrent->m_nId, nId) << "the new link is taken";
    EXPECT_FALSE(m_pMngr->OnTakeCard(nId)) << "refused while a link is taken";
    m_pMngr->OnCloseCard();

    ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
    m_pMngr->GetCard(&pCurrent);
    const CVrknCard& got = *pCurrent;
    EXPECT_EQ(got.m_strName, "Alarm");
    EXPECT_TRUE(got.m_bDisabled);
    EXPECT_EQ(got.m_nOrder, 3);
    EXPECT_EQ(got.m_nDelay, 5);
    // Each output keeps its own NOT flag through the store: A is stored without it and B with it,
    // as the vko_Not column below also shows.
    EXPECT_EQ(got.m_outs, (std::vector<CVrknCard::COut>{CVrknCard::COut("A"), CVrknCard::COut("B", TRUE)}));
    EXPECT_EQ(Text(got.m_condition), "X AND ( Y OR 1 )");
    EXPECT_EQ(NTest::Lines(got.m_condition), "0 0 0 0 0 0 0");
    EXPECT_EQ(got.m_condition.GetAt(5), CSymbol(eSymValue, "1", 1, 0)) << "a constant keeps its text";
    // Infix lists DELAY, then the outputs in name order each followed by =, then the condition.
    // Postfix puts the condition first and then the outputs in reverse, so B comes before A.
    EXPECT_EQ(Text(got.GetInfix()), "DELAY:5 A = NOT B = X AND ( Y OR 1 )");
    EXPECT_EQ(Text(got.GetPostfix()), "DELAY:5 X Y 1 OR AND = NOT B = A");

    const std::string id = std::to_string(nId);
    // One output row per output, with its NOT flag as 0 or 1, keyed by the new link's id.
    EXPECT_EQ(Rows("SELECT vko_VkId,vko_OutKn,vko_Not FROM vkoF_VrknAusg ORDER BY vko_OutKn"),
              id + ",A,0;" + id + ",B,1;");
    // One stack row per token, numbered from 1 in infix order, with its type code, its text and a
    // NOT flag. Seven tokens give seven rows.
    EXPECT_EQ(Rows("SELECT vks_Ix,vks_ItTyp,vks_ItVal,vks_Not FROM vksF_VrknStack ORDER BY vks_Ix"),
              "1,5,X,0;2,7,AND,0;3,2,(,0;4,5,Y,0;5,8,OR,0;6,6,1,0;7,3,),0;");
}

TEST_F(VrknMngr, DelayKeepsItsValueButTheStatementCarriesTheLowByte)
{
    const int nId = Store(Link("Lang", {{"Q", false}}, "A", 0, 300));
    const CVrknCard card = Taken(nId);
    EXPECT_EQ(card.m_nDelay, 300);
    // The delay of 300 is stored whole, but the statement carries 300 mod 256, which is 300 − 256
    // = 44.
    EXPECT_EQ(Text(card.GetInfix()), "DELAY:44 Q = A");
    EXPECT_EQ(Text(Link("Kurz", {{"Q", false}}, "A", 0, 0).GetInfix()), "Q = A") << "no delay symbol for 0";
}

TEST_F(VrknMngr, ModifyReplacesOutputsAndConditionOfThatLinkOnly)
{
    const int nOther = Store(Link("Andere", {{"P", false}}, "C"));
    const int nId = Store(Link("Alarm", {{"B", true}, {"A", false}}, "X AND Y"));
    // A snapshot of the other link's output and stack rows, taken before the modify, so that the
    // check after it can prove they were not touched.
    const std::string otherRows = Rows("SELECT * FROM vkoF_VrknAusg WHERE vko_VkId = ?", {COleVariant(LONG(nOther))}) +
                                  Rows("SELECT * FROM vksF_VrknStack WHERE vks_VkId = ?", {COleVariant(LONG(nOther))});

    ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
    CVrknCard changed = Link("Alarm 2", {{"C", false}}, "NOT Z");
    // The modify replaces the name, the outputs and the condition of the taken link.
    ASSERT_TRUE(m_pMngr->OnModifyCard(&changed));
    m_pMngr->OnCloseCard();

    const CVrknCard got = Taken(nId);
    EXPECT_EQ(got.m_strName, "Alarm 2");
    EXPECT_EQ(got.m_outs, std::vector<CVrknCard::COut>{CVrknCard::COut("C")});
    EXPECT_EQ(Text(got.m_condition), "NOT Z");
    // NOT Z is two tokens, so the old four-token stack of X AND Y must have been removed rather
    // than overwritten in part.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM vksF_VrknStack WHERE vks_VkId = ?", {COleVariant(LONG(nId))}), "2;");
    EXPECT_EQ(Rows("SELECT * FROM vkoF_VrknAusg WHERE vko_VkId = ?", {COleVariant(LONG(nOther))}) +
                  Rows("SELECT * FROM vksF_VrknStack WHERE vks_VkId = ?", {COleVariant(LONG(nOther))}),
              otherRows);
}

TEST_F(VrknMngr, RefusedModifyStoresNothing)
{
    const int nOther = Store(Link("Andere", {{"P", false}}, "C"));
    const int nId = Store(Link("Alarm", {{"A", false}}, "X"));
    const std::string before = AllLinkRows();
    CVrknCard changed = Link("Neu", {{"Q", false}}, "Y");

    // Each refusal below returns FALSE without throwing: no link taken, a null card, a card
    // carrying another link's id, and an empty name.
    EXPECT_FALSE(m_pMngr->OnModifyCard(&changed)) << "no link taken";
    ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
    EXPECT_FALSE(m_pMngr->OnModifyCard(nullptr));
    changed.m_nId = nOther;
    EXPECT_FALSE(m_pMngr->OnModifyCard(&changed)) << "the card of another link";
    changed.m_nId = 0;
    changed.m_strName.Empty();
    EXPECT_FALSE(m_pMngr->OnModifyCard(&changed)) << "no name";
    EXPECT_EQ(AllLinkRows(), before);
    CVrknCard* pCurrent = nullptr;
    m_pMngr->GetCard(&pCurrent);
    // The refusals also leave the taken card as it was, not only the stored rows.
    EXPECT_EQ(pCurrent->m_strName, "Alarm");

    // Deleted by another manager since it was taken: no outputs are written for it.
    CVrknMngr().DeleteAll();
    changed.m_strName = "Neu";
    EXPECT_FALSE(m_pMngr->OnModifyCard(&changed));
    // AllLinkRows gives the same text as after DeleteAll, so the refused modify wrote no rows for
    // the deleted link.
    EXPECT_EQ(AllLinkRows(), "||");
}

TEST_F(VrknMngr, FailedWriteRollsBackAndKeepsTheCurrentLink)
{
    const int nId = Store(Link("Alarm", {{"A", false}}, "X AND Y"));
    const std::string before = AllLinkRows();
    ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
    // The second output is longer than its column: the write fails after the first went in.
    CVrknCard changed = Link("Alarm", {{"B", false}, {"C", false}}, "Z");
    changed.m_outs[1].m_strName = CString(std::string(81, 'x'));
    // The failure escapes as an exception rather than a FALSE result. Even so, the row of the
    // first output, which did go in, is rolled back.
    EXPECT_THROW(m_pMngr->OnModifyCard(&changed), CDaoException);
    EXPECT_EQ(AllLinkRows(), before);
    CVrknCard* pCurrent = nullptr;
    m_pMngr->GetCard(&pCurrent);
    // The taken card still holds the old condition, so the manager's state is not half updated.
    EXPECT_EQ(Text(pCurrent->m_condition), "X AND Y");

    // The link stays taken after the throw, so a later make is refused until OnCloseCard is
    // called.
    EXPECT_FALSE(m_pMngr->OnMakeCard(&changed, nullptr)) << "a link is still taken";
}

TEST_F(VrknMngr, FailedMakeLeavesNoLinkBehind)
{
    Store(Link("Alarm", {{"A", false}}, "X"));
    const std::string before = AllLinkRows();
    CVrknCard bad = Link("Zweiter", {{CString(std::string(81, 'x')), false}}, "Y");
    int nId = 99;
    EXPECT_THROW(m_pMngr->OnMakeCard(&bad, &nId), CDaoException);
    // nId is reset from 99 to 0 even though the call threw.
    EXPECT_EQ(nId, 0);
    CVrknCard same = Link("alarm", {{"B", false}}, "Y");
    EXPECT_THROW(m_pMngr->OnMakeCard(&same, &nId), CDaoException) << "names are unique without regard to case";
    CVrknCard nameless = Link("", {{"B", false}}, "Y");
    // An empty name is refused with FALSE and no exception, unlike the two database failures
    // above.
    EXPECT_FALSE(m_pMngr->OnMakeCard(&nameless, &nId));
    EXPECT_EQ(AllLinkRows(), before);
    // A successful Store here shows that none of the failed makes left a link taken.
    EXPECT_EQ(Store(Link("Zweiter", {{"B", false}}, "Y")) > 0, true) << "the manager is free again";
}

TEST_F(VrknMngr, DeleteRemovesTheLinkWithItsRowsOrNothing)
{
    const int nKeep = Store(Link("Bleibt", {{"P", false}}, "C"));
    const int nId = Store(Link("Weg", {{"A", false}, {"B", true}}, "X OR Y"));
    // OnDeleteCard needs a taken link and returns FALSE without one.
    EXPECT_FALSE(m_pMngr->OnDeleteCard()) << "no link taken";

    // The last of the three deletes fails: the first two are undone.
    Exec("CREATE TRIGGER NoDelete BEFORE DELETE ON vksF_VrknStack BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    const std::string before = AllLinkRows();
    ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
    // The delete throws and the link stays taken, which is why the retry below needs no new
    // OnTakeCard.
    EXPECT_THROW(m_pMngr->OnDeleteCard(), CDaoException);
    EXPECT_EQ(AllLinkRows(), before);

    Exec("DROP TRIGGER NoDelete");
    EXPECT_TRUE(m_pMngr->OnDeleteCard()) << "the link is still taken";
    // OnTakeCard succeeds only because the successful delete released the taken link.
    EXPECT_TRUE(m_pMngr->OnTakeCard(nKeep)) << "and released after the delete";
    const std::string keep = std::to_string(nKeep);
    EXPECT_EQ(Rows("SELECT vk_Id FROM vkF_Vrkn"), keep + ";");
    EXPECT_EQ(Rows("SELECT DISTINCT vko_VkId FROM vkoF_VrknAusg"), keep + ";");
    EXPECT_EQ(Rows("SELECT DISTINCT vks_VkId FROM vksF_VrknStack"), keep + ";");
}

TEST_F(VrknMngr, CheckFindsWhatForbidsStoringWithItsMessage)
{
    // Link "Lüftung" holds order 7, the value the name and order cases below collide with.
    const int nId = Store(Link("Lüftung", {{"A", false}}, "X", 7));
    const struct
    {
        const char* pszWhat;
        CVrknCard card;
        EVrknCheck eResult;
        const char* pszText;
    } cases[] = {
        {"name of another link, order negative", Link("LÜFTUNG", {{"A", false}}, "X", -1), eVrknCheckNameUsed,
         "Verknüpfung bereits vorhanden.\r\n\nSpeichern nicht möglich."},
        {"name of another link with blanks at its ends", Link("  lüftung ", {{"A", false}}, "X"), eVrknCheckNameUsed,
         "Verknüpfung bereits vorhanden.\r\n\nSpeichern nicht möglich."},
        {"name with a control character", Link("Neu\x01", {{"A", false}}, "X", -1), eVrknCheckNameInvalid,
         "Der Name enthält ungültige Zeichen.\r\n\nSpeichern nicht möglich."},
        {"name that code page 1252 cannot hold", Link("Ventil \xCE\xA9", {{"A", false}}, "X"), eVrknCheckNameInvalid,
         "Der Name enthält ungültige Zeichen.\r\n\nSpeichern nicht möglich."},
        {"order negative", Link("Neu", {{"A", false}}, "X", -1), eVrknCheckOrderInvalid,
         "Die Reihenfolge-Nummer ist ungültig.\r\n\nSpeichern nicht möglich."},
        {"order of another link", Link("Neu", {{"A", false}}, "X", 7), eVrknCheckOrderUsed,
         "Die Reihenfolge-Nummer wurde bereits vergeben.\r\n\nSpeichern nicht möglich."},
        {"no condition", Link("Neu", {}, "", 0), eVrknCheckNoCondition,
         "Verknüpfung ohne Eingänge.\r\n\nSpeichern nicht möglich."},
        {"no output", Link("Neu", {}, "X", 8), eVrknCheckNoOutput,
         "Verknüpfung ohne Ausgang.\r\n\nSpeichern nicht möglich."},
        {"new link", Link("Neu", {{"A", false}}, "X", 8), eVrknCheckOk, "Falsche Daten.\r\n\nSpeichern nicht möglich."},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(m_pMngr->CheckCard(c.card), c.eResult) << c.pszWhat;
        EXPECT_EQ(CVrknMngr::GetCheckText(c.eResult), c.pszText) << c.pszWhat;
    }
    // With the link's own id set, its name and order 7 do not count as taken, so it passes as
    // itself.
    CVrknCard self = Link("Lüftung", {{"A", false}}, "X", 7);
    self.m_nId = nId;
    EXPECT_EQ(m_pMngr->CheckCard(self), eVrknCheckOk) << "its own name and order";
}

TEST_F(VrknMngr, StoreRefusesAFixedPositionTakenAndNamesItCannotWriteAndTrimsBlanks)
{
    const int nFixed = Store(Link("Lüftung", {{"A", false}}, "X", 7));
    const int nOther = Store(Link("Andere", {{"B", false}}, "Y", 3));
    CVrknCard withNul = Link("Neu", {{"A", false}}, "X");
    // Built from a std::string with an explicit length of 8, so the NUL stays inside the name;
    // building it from a C string would stop at the NUL.
    withNul.m_strName = CString(std::string("Neu\0Zwei", 8));
    const struct
    {
        const char* pszWhat;
        CVrknCard card;
    } cases[] = {
        {"fixed position of another link", Link("Neu", {{"A", false}}, "X", 7)},
        {"control character", Link("Neu\tZwei", {{"A", false}}, "X")},
        {"NUL inside", withNul},
        {"outside code page 1252", Link("Ventil \xCE\xA9", {{"A", false}}, "X")},
        {"only blanks", Link("   ", {{"A", false}}, "X")},
    };
    const std::string before = AllLinkRows();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        int nId = 99;
        // The store refuses each case with FALSE, no exception and nId reset to 0, and
        // OnModifyCard on the other link refuses it the same way.
        EXPECT_FALSE(m_pMngr->OnMakeCard(&c.card, &nId));
        EXPECT_EQ(nId, 0);
        ASSERT_TRUE(m_pMngr->OnTakeCard(nOther));
        EXPECT_FALSE(m_pMngr->OnModifyCard(&c.card));
        m_pMngr->OnCloseCard();
        EXPECT_EQ(AllLinkRows(), before);
    }

    // Its own position, and names stored without the blanks at their ends.
    ASSERT_TRUE(m_pMngr->OnTakeCard(nFixed));
    const CVrknCard renamed = Link(" Lüftung Nord  ", {{"A", false}}, "X", 7);
    EXPECT_TRUE(m_pMngr->OnModifyCard(&renamed));
    m_pMngr->OnCloseCard();
    const int nNew = Store(Link("  Zuluft", {{"C", false}}, "Z"));
    // Both OnModifyCard and OnMakeCard trim the blanks at the ends: " Lüftung Nord  " comes back
    // as "Lüftung Nord" and "  Zuluft" as "Zuluft".
    EXPECT_EQ(Taken(nFixed).m_strName, "Lüftung Nord");
    EXPECT_EQ(Taken(nNew).m_strName, "Zuluft");
}

TEST_F(VrknMngr, WalkGivesEveryLinkInNameOrderAndReleasesTheLast)
{
    Store(Link("Mitte", {{"A", false}}, "X"));
    CVrknCard disabled = Link("anfang", {{"B", false}}, "Y");
    disabled.m_bDisabled = TRUE;
    Store(disabled);
    Store(Link("Zuletzt", {{"C", false}}, "Z"));

    std::vector<std::string> names;
    CVrknCard card;
    // The walk ignores case: "anfang" comes before "Mitte", though 'a' (97) sorts after 'M' (77)
    // in plain byte order. The disabled link is walked too.
    for (BOOL b = m_pMngr->ReadFirstCard(card); b; b = m_pMngr->ReadNextCard(card))
        names.push_back(card.m_strName.Str() + ":" + Text(card.GetInfix()));
    EXPECT_EQ(names, (std::vector<std::string>{"anfang:B = Y", "Mitte:A = X", "Zuletzt:C = Z"}));
    // Past the end ReadNextCard stays FALSE, and the manager holds no link, so OnTakeCard on the
    // last card read succeeds.
    EXPECT_FALSE(m_pMngr->ReadNextCard(card));
    EXPECT_TRUE(m_pMngr->OnTakeCard(card.m_nId));

    m_pMngr->OnCloseCard();
    EXPECT_TRUE(m_pMngr->DeleteAll());
    // ReadFirstCard gives FALSE on an empty table.
    EXPECT_FALSE(m_pMngr->ReadFirstCard(card)) << "no links";
}

TEST_F(VrknMngr, DeleteAllIsAllOrNothing)
{
    Store(Link("Eins", {{"A", false}}, "X"));
    Store(Link("Zwei", {{"B", true}}, "Y AND Z"));
    Exec("CREATE TRIGGER NoDelete BEFORE DELETE ON vksF_VrknStack BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    const std::string before = AllLinkRows();
    // The answerer returns IDOK to each message box and counts them, so the test sees the box
    // without a user.
    NTest::CMsgBoxAnswerer boxes{IDOK};
    // DeleteAll catches the database error itself: it shows one box and returns FALSE instead of
    // throwing, and it leaves all rows.
    EXPECT_FALSE(m_pMngr->DeleteAll());
    EXPECT_EQ(boxes.Count(), 1) << "the database error is shown";
    EXPECT_EQ(AllLinkRows(), before);

    Exec("DROP TRIGGER NoDelete");
    EXPECT_TRUE(m_pMngr->DeleteAll());
    EXPECT_EQ(AllLinkRows(), "||");
}

TEST_F(VrknMngr, MissingOutputAndSymbolTablesAreCreatedWithTheirKeys)
{
    // The old manager is dropped first, so the new one is made while both tables are missing.
    m_pMngr.reset();
    Exec("DROP TABLE vkoF_VrknAusg");
    Exec("DROP TABLE vksF_VrknStack");
    m_pMngr = std::make_unique<CVrknMngr>();
    m_mngr.CheckDb(); // the tables match the built-in description: no reorganisation question
    // X and A were written by Store as stack row 1 and output A, so the inserts below repeat keys
    // that are already present.
    const int nId = Store(Link("Alarm", {{"A", true}}, "X"));
    EXPECT_EQ(Text(Taken(nId).GetInfix()), "NOT A = X");
    // Both inserts must throw on the recreated keys: the link id with the output name, and the
    // link id with the stack index.
    EXPECT_THROW(
        Exec("INSERT INTO vkoF_VrknAusg (vko_VkId,vko_OutKn,vko_Not) VALUES (?,'A',0)", {COleVariant(LONG(nId))}),
        CDaoException);
    EXPECT_THROW(
        Exec("INSERT INTO vksF_VrknStack (vks_VkId,vks_Ix,vks_ItTyp) VALUES (?,1,5)", {COleVariant(LONG(nId))}),
        CDaoException);
}

} // namespace
