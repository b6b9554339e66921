/*
 * Exercises the logic-link manager against a test database. A fixture stores two links over a
 * small set of input, output and marker rows. Each test then asks the manager, or the I/O
 * services, whether an identifier is used, renames identifiers, or reads the editor's choice
 * lists. Most steps build a new CVrknMngr, so what a step checks was stored by an earlier manager.
 * The expected strings show that lookups ignore case, that names come back sorted, and that rows
 * left by deleted links are removed when a lookup meets them.
 */
#include "logic/vrkn_io_services.h"
#include "logic/vrkn_mngr.h"
#include "tests/logic/link_db.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using NTest::Text;

// The two links share identifiers: Klappe'Nord' is an output of Lüftung and an operand of Alarm,
// and In1 is read by both, once written as in1. m_ids keeps their ids in the order stored:
// Lüftung, then Alarm.
class VrknUse : public NTest::CLinkDb
{
  protected:
    void SetUp() override
    {
        NTest::CLinkDb::SetUp();
        // The rows the links name: a rename renames what finds a renamed row.
        AddModule("0000001", 1);
        AddIo("In1", "E", 1, "0000001");
        AddIo("Klappe'Nord'", "A", 1, "0000001");
        AddIo("Horn", "A", 2, "0000001");
        AddIo("Hörner", "A", 3, "0000001");
        AddIo("M1", "M", 1);
        AddIo("M2", "M", 2);
        CVrknMngr mngr;
        // The true in an output pair appears as NOT before that output in the infix, as in
        // Lüftung's "NOT M1" in the rename test.
        for (const CVrknCard& card : {Link("Lüftung", {{"Klappe'Nord'", false}, {"M1", true}}, "In1 AND NOT M2"),
                                      Link("Alarm", {{"Horn", false}, {"Hörner", false}}, "Klappe'Nord' OR in1")})
        {
            int nId = 0;
            EXPECT_TRUE(mngr.OnMakeCard(&card, &nId));
            mngr.OnCloseCard();
            m_ids.push_back(nId);
        }
    }

    // Walks the stored cards and joins each name with its infix, e.g. "Lüftung: Klappe'Süd' = NOT
    // M1 = Eingang 1 AND NOT M2; ". The expected strings show the cards come in name order, Alarm
    // before Lüftung.
    std::string Infixes()
    {
        CVrknMngr mngr;
        std::string out;
        CVrknCard card;
        for (BOOL b = mngr.ReadFirstCard(card); b; b = mngr.ReadNextCard(card))
            out += card.m_strName.Str() + ": " + Text(card.GetInfix()) + "; ";
        return out;
    }

    std::vector<int> m_ids;
};

TEST_F(VrknUse, FindsOutputsAndOperands)
{
    // Each identifier, whether IsUsed finds it, and the link it reports; strLink is expected to be
    // empty when nothing uses the identifier.
    const struct
    {
        const char* pszIo;
        bool bUsed;
        const char* pszLink;
    } cases[] = {
        {"Klappe'Nord'", true, "Lüftung"}, // driven by Lüftung before it is read by Alarm
        {"M1", true, "Lüftung"},
        {"Horn", true, "Alarm"},
        {"HÖRNER", true, "Alarm"},
        {"M2", true, "Lüftung"},
        {"IN1", true, "Lüftung"}, // identifiers compare without regard to case
        {"klappe'nord'", true, "Lüftung"},
        {"NOT", false, ""}, // operator rows are not operands
        {"In2", false, ""},
    };
    CVrknMngr mngr;
    for (const auto& c : cases)
    {
        CString strLink;
        EXPECT_EQ(mngr.IsUsed(c.pszIo, strLink), c.bUsed) << c.pszIo;
        EXPECT_EQ(strLink, c.pszLink) << c.pszIo;
    }
}

TEST_F(VrknUse, RowsOfDeletedLinksAreRemovedAndHideNoRealUse)
{
    // An output row of a link id that has no link row comes first; Lüftung reads M2 all the same.
    Exec("INSERT INTO vkoF_VrknAusg (vko_VkId,vko_OutKn,vko_Not) VALUES (501,'M2',0)");
    CVrknMngr mngr;
    CString strLink;
    EXPECT_TRUE(mngr.IsUsed("M2", strLink));
    EXPECT_EQ(strLink, "Lüftung");
    // Answering the lookup also removed the output row of 501.
    EXPECT_EQ(Rows("SELECT vko_VkId FROM vkoF_VrknAusg WHERE vko_VkId = 501"), "");

    // Only rows of a deleted link name it: they go, and it counts as unused.
    Exec("INSERT INTO vksF_VrknStack (vks_VkId,vks_Ix,vks_ItTyp,vks_ItVal,vks_Not) VALUES (500,1,5,'Einsam',0)");
    Exec("INSERT INTO vksF_VrknStack (vks_VkId,vks_Ix,vks_ItTyp,vks_ItVal,vks_Not) VALUES (500,2,5,'Anderes',0)");
    Exec("INSERT INTO vkoF_VrknAusg (vko_VkId,vko_OutKn,vko_Not) VALUES (500,'Q',0)");
    // Cleared so the check below shows IsUsed leaves strLink empty on a false result rather than
    // keeping Lüftung.
    strLink.Empty();
    EXPECT_FALSE(mngr.IsUsed("Einsam", strLink));
    EXPECT_EQ(strLink, "");
    // Every row of 500 is gone, including Anderes and Q, which the lookup did not name.
    EXPECT_EQ(Rows("SELECT vks_VkId FROM vksF_VrknStack WHERE vks_VkId = 500"), "");
    EXPECT_EQ(Rows("SELECT vko_VkId FROM vkoF_VrknAusg WHERE vko_VkId = 500"), "");
}

TEST_F(VrknUse, RenameReachesOutputsAndOperandsOfEveryLink)
{
    CVrknMngr mngr;
    // RenameIo gives 1 whether or not a row matched: AND matches no operand and still gives 1. in1
    // and HÖRNER find In1 and Hörner regardless of case.
    EXPECT_EQ(mngr.RenameIo("Klappe'Nord'", "Klappe'Süd'"), 1);
    EXPECT_EQ(mngr.RenameIo("in1", "Eingang 1"), 1);
    EXPECT_EQ(mngr.RenameIo("HÖRNER", "Hupe"), 1);
    EXPECT_EQ(mngr.RenameIo("AND", "UND"), 1) << "no operand of that name";
    EXPECT_EQ(Infixes(), "Alarm: Horn = Hupe = Klappe'Süd' OR Eingang 1; "
                         "Lüftung: Klappe'Süd' = NOT M1 = Eingang 1 AND NOT M2; ");
    // The new name differs from the old one only in case, yet it is still written, here to
    // Lüftung's output row.
    EXPECT_EQ(mngr.RenameIo("M1", "m1"), 1);
    EXPECT_EQ(Rows("SELECT vko_OutKn FROM vkoF_VrknAusg WHERE vko_OutKn = 'm1'"), "m1;") << "a change of case too";
}

TEST_F(VrknUse, RenameFromAnEmptyIdentifierChangesNothing)
{
    // Appends an operand row with an empty value to Lüftung at index 9; renaming from an empty
    // name must leave it and every other row as they were.
    Exec("INSERT INTO vksF_VrknStack (vks_VkId,vks_Ix,vks_ItTyp,vks_ItVal,vks_Not) VALUES (?,9,5,'',0)",
         {COleVariant(LONG(m_ids[0]))});
    const std::string before = AllLinkRows();
    CVrknMngr mngr;
    EXPECT_EQ(mngr.RenameIo("", "Neuer Merker"), 1);
    EXPECT_EQ(AllLinkRows(), before);
}

TEST_F(VrknUse, ServicesUseTheEditorsManagerOrTheirOwn)
{
    // With g_pVrknMngr unset, the services answer through a manager of their own.
    CVrknIoServices services;
    CString strLink;
    EXPECT_TRUE(services.IsUsed("M2", strLink));
    EXPECT_EQ(strLink, "Lüftung");

    CVrknMngr editor;
    ASSERT_TRUE(editor.OnTakeCard(m_ids[1]));
    // While the editor holds Alarm, the rename goes through the editor's manager, which keeps
    // Alarm taken afterwards.
    g_pVrknMngr = &editor;
    EXPECT_EQ(services.RenameIos({{"Horn", "Sirene"}}), "");
    CVrknCard* pTaken = nullptr;
    editor.GetCard(&pTaken);
    EXPECT_EQ(pTaken->m_nId, m_ids[1]) << "the editor's link stays taken";
    // Cleared before the last checks, so IsUsed uses the services' own manager again and no later
    // test sees this local editor.
    g_pVrknMngr = nullptr;
    EXPECT_TRUE(services.IsUsed("Sirene", strLink));
    EXPECT_EQ(strLink, "Alarm");
}

// The editor's choice lists: free outputs and markers, usable operands, free keyword outputs.
class VrknEditorLists : public NTest::CLinkDb
{
  protected:
    // Out3 is added with false and appears in none of the lists below. In1 is an input, so it can
    // be an operand but never a free output.
    void SetUp() override
    {
        NTest::CLinkDb::SetUp();
        AddModule("0000001", 1);
        AddIo("In1", "E", 1, "0000001");
        AddIo("Out2", "A", 2, "0000001");
        AddIo("Out1", "A", 1, "0000001");
        AddIo("Out3", "A", 3, "0000001", false);
        AddIo("Mk1", "M", 1);
        AddIo("Mk2", "M", 2);
    }

    // An entry with id 0 is marked "(no id)", so a list missing ids fails to match; a null array
    // gives an empty string.
    static std::string Names(const std::unique_ptr<NMldr::CMngr::TIoArray>& pArray)
    {
        std::string out;
        if (pArray)
            for (const NMldr::CCard::CIo& io : *pArray)
                out += io.m_strBez.Str() + (io.m_nId != 0 ? ";" : "(no id);");
        return out;
    }
    static std::string Names(const CStringArray& names)
    {
        std::string out;
        for (int i = 0; i < names.GetSize(); ++i)
            out += names.GetAt(i).Str() + ";";
        return out;
    }
};

TEST_F(VrknEditorLists, FollowTheStoredLinks)
{
    CVrknMngr mngr;
    Store(mngr, Link("Licht", {{"Out1", false}}, "In1"));
    CVrknCard off = Link("Aus", {{"mk2", true}}, "In1");
    // Aus is disabled and names mk2 in lower case, yet Mk2 is missing from the free outputs: case
    // is ignored and disabled links still count.
    off.m_bDisabled = TRUE;
    Store(mngr, off);

    std::unique_ptr<NMldr::CMngr::TIoArray> pList;
    EXPECT_TRUE(mngr.GetUnlinkedOutputs(pList));
    EXPECT_EQ(Names(pList), "Mk1;Out2;") << "no input, no unused row, a disabled link's output counts as driven";
    EXPECT_TRUE(mngr.GetUsedIos(pList));
    EXPECT_EQ(Names(pList), "In1;Mk1;Mk2;Out1;Out2;");
    CStringArray keywords;
    // Filled first to show GetFreeKeywordOutputs replaces the array instead of appending to it.
    keywords.Add("stale");
    mngr.GetFreeKeywordOutputs(keywords);
    EXPECT_EQ(Names(keywords), "EXTERNAL;") << "the only keyword a link may drive";

    // A link driving the keyword takes it out; deleting the first link gives its output back.
    Store(mngr, Link("Extern", {{"EXTERNAL", false}}, "Mk1"));
    mngr.GetFreeKeywordOutputs(keywords);
    EXPECT_EQ(Names(keywords), "");
    std::vector<CVrknCard> cards;
    mngr.ReadAllCards(cards);
    ASSERT_EQ(cards.size(), 3U);
    // ReadAllCards returns the links in name order, so Licht, stored first, comes third after Aus
    // and Extern.
    ASSERT_EQ(cards[2].m_strName, "Licht");
    ASSERT_TRUE(mngr.OnTakeCard(cards[2].m_nId));
    ASSERT_TRUE(mngr.OnDeleteCard());
    EXPECT_TRUE(mngr.GetUnlinkedOutputs(pList));
    EXPECT_EQ(Names(pList), "Mk1;Out1;Out2;");
}

// The lists the editor reads in one pass agree with the lists read one by one, whatever case a
// link writes an identifier or a keyword in.
TEST_F(VrknEditorLists, OnePassListsAgreeWithTheSingleLists)
{
    CVrknMngr mngr;
    // An ASSERT failing inside this lambda returns only from the lambda, so the test goes on to
    // its next state.
    const auto expectAgree = [&](const char* pszWhen) {
        std::unique_ptr<NMldr::CMngr::TIoArray> pFull, pNames, pUnlinked, pFree;
        mngr.GetUsedIos(pFull);
        EXPECT_TRUE(mngr.GetUsedIoNames(pNames)) << pszWhen;
        ASSERT_TRUE(pFull && pNames) << pszWhen;
        ASSERT_EQ(pNames->size(), pFull->size()) << pszWhen;
        for (std::size_t i = 0; i < pFull->size(); ++i)
        {
            EXPECT_EQ((*pNames)[i].m_nId, (*pFull)[i].m_nId) << pszWhen;
            EXPECT_EQ((*pNames)[i].m_cTyp, (*pFull)[i].m_cTyp) << pszWhen;
            EXPECT_EQ((*pNames)[i].m_strBez, (*pFull)[i].m_strBez) << pszWhen;
        }
        CStringArray keywords, freeKeywords;
        mngr.GetUnlinkedOutputs(pUnlinked);
        mngr.GetFreeKeywordOutputs(keywords);
        // GetFreeOutputs works from the names already read and must agree with GetUnlinkedOutputs
        // on success and contents, and with GetFreeKeywordOutputs on the keywords.
        EXPECT_EQ(mngr.GetFreeOutputs(*pNames, freeKeywords, pFree) != FALSE, pUnlinked != nullptr) << pszWhen;
        EXPECT_EQ(Names(pFree), Names(pUnlinked)) << pszWhen;
        EXPECT_EQ(Names(freeKeywords), Names(keywords)) << pszWhen;
    };
    expectAgree("no link");
    // OUT1, mk2 and external differ in case from the rows and the keyword, so the agreement must
    // hold under case-insensitive matching.
    Store(mngr, Link("Licht", {{"OUT1", false}, {"mk2", true}}, "In1"));
    Store(mngr, Link("Extern", {{"external", false}}, "Mk1"));
    expectAgree("outputs and the keyword driven in other case");

    CStringArray freeKeywords;
    std::unique_ptr<NMldr::CMngr::TIoArray> pNames, pFree;
    mngr.GetUsedIoNames(pNames);
    ASSERT_TRUE(pNames);
    EXPECT_TRUE(mngr.GetFreeOutputs(*pNames, freeKeywords, pFree));
    // Out1 and Mk2 are driven despite the case, Out3 is left out and In1 is an input, which leaves
    // Mk1 and Out2. EXTERNAL is driven, so no keyword is free.
    EXPECT_EQ(Names(pFree), "Mk1;Out2;");
    EXPECT_EQ(Names(freeKeywords), "");
}

} // namespace
