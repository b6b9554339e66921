#include "logic/vrkn_io_services.h"
#include "logic/vrkn_mngr.h"
#include "tests/logic/link_db.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using NTest::Text;

class VrknUse : public NTest::CLinkDb
{
  protected:
    void SetUp() override
    {
        NTest::CLinkDb::SetUp();
        CVrknMngr mngr;
        for (const CVrknCard& card : {Link("Lüftung", {{"Klappe'Nord'", false}, {"M1", true}}, "In1 AND NOT M2"),
                                      Link("Alarm", {{"Horn", false}, {"Hörner", false}}, "Klappe'Nord' OR in1")})
        {
            int nId = 0;
            EXPECT_TRUE(mngr.OnMakeCard(&card, &nId));
            mngr.OnCloseCard();
            m_ids.push_back(nId);
        }
    }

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
    EXPECT_EQ(Rows("SELECT vko_VkId FROM vkoF_VrknAusg WHERE vko_VkId = 501"), "");

    // Only rows of a deleted link name it: they go, and it counts as unused.
    Exec("INSERT INTO vksF_VrknStack (vks_VkId,vks_Ix,vks_ItTyp,vks_ItVal,vks_Not) VALUES (500,1,5,'Einsam',0)");
    Exec("INSERT INTO vksF_VrknStack (vks_VkId,vks_Ix,vks_ItTyp,vks_ItVal,vks_Not) VALUES (500,2,5,'Anderes',0)");
    Exec("INSERT INTO vkoF_VrknAusg (vko_VkId,vko_OutKn,vko_Not) VALUES (500,'Q',0)");
    strLink.Empty();
    EXPECT_FALSE(mngr.IsUsed("Einsam", strLink));
    EXPECT_EQ(strLink, "");
    EXPECT_EQ(Rows("SELECT vks_VkId FROM vksF_VrknStack WHERE vks_VkId = 500"), "");
    EXPECT_EQ(Rows("SELECT vko_VkId FROM vkoF_VrknAusg WHERE vko_VkId = 500"), "");
}

TEST_F(VrknUse, RenameReachesOutputsAndOperandsOfEveryLink)
{
    CVrknMngr mngr;
    EXPECT_EQ(mngr.RenameIo("Klappe'Nord'", "Klappe'Süd'"), 1);
    EXPECT_EQ(mngr.RenameIo("in1", "Eingang 1"), 1);
    EXPECT_EQ(mngr.RenameIo("HÖRNER", "Hupe"), 1);
    EXPECT_EQ(mngr.RenameIo("AND", "UND"), 1) << "no operand of that name";
    EXPECT_EQ(Infixes(), "Alarm: Horn = Hupe = Klappe'Süd' OR Eingang 1; "
                         "Lüftung: Klappe'Süd' = NOT M1 = Eingang 1 AND NOT M2; ");
    EXPECT_EQ(mngr.RenameIo("M1", "m1"), 1);
    EXPECT_EQ(Rows("SELECT vko_OutKn FROM vkoF_VrknAusg WHERE vko_OutKn = 'm1'"), "m1;") << "a change of case too";
}

TEST_F(VrknUse, RenameFromAnEmptyIdentifierChangesNothing)
{
    Exec("INSERT INTO vksF_VrknStack (vks_VkId,vks_Ix,vks_ItTyp,vks_ItVal,vks_Not) VALUES (?,9,5,'',0)",
         {COleVariant(LONG(m_ids[0]))});
    const std::string before = AllLinkRows();
    CVrknMngr mngr;
    EXPECT_EQ(mngr.RenameIo("", "Neuer Merker"), 1);
    EXPECT_EQ(AllLinkRows(), before);
}

TEST_F(VrknUse, ServicesUseTheEditorsManagerOrTheirOwn)
{
    CVrknIoServices services;
    CString strLink;
    EXPECT_TRUE(services.IsUsed("M2", strLink));
    EXPECT_EQ(strLink, "Lüftung");

    CVrknMngr editor;
    ASSERT_TRUE(editor.OnTakeCard(m_ids[1]));
    g_pVrknMngr = &editor;
    EXPECT_EQ(services.RenameIo("Horn", "Sirene"), 1);
    CVrknCard* pTaken = nullptr;
    editor.GetCard(&pTaken);
    EXPECT_EQ(pTaken->m_nId, m_ids[1]) << "the editor's link stays taken";
    g_pVrknMngr = nullptr;
    EXPECT_TRUE(services.IsUsed("Sirene", strLink));
    EXPECT_EQ(strLink, "Alarm");
}

} // namespace
