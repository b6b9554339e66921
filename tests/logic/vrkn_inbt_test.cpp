// The links' side of commissioning: the managers it makes and deletes, the links left over by
// the ordering as commissioning lists them, the keyword outputs.
#include "editors/mrkr_mngr.h"
#include "logic/vrkn_inbt.h"
#include "tests/logic/link_db.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class VrknInbt : public NTest::CLinkDb
{
  protected:
    void SetUp() override
    {
        NTest::CLinkDb::SetUp();
        AddModule("0001", 1);
        AddIo("In1", "E", 1, "0001");
        AddIo("Out1", "A", 1, "0001");
        AddIo("Out2", "A", 2, "0001");
        m_pListener = std::make_unique<CMrkrMngr>();
    }
    void TearDown() override
    {
        m_pListener.reset();
        NTest::CLinkDb::TearDown();
    }
    CInbtVrkn m_links;
    std::unique_ptr<CMrkrMngr> m_pListener; // any manager listens
};
} // namespace

TEST_F(VrknInbt, ClosesOnlyTheManagersItMade)
{
    CVrknMngr editors;
    g_pVrknMngr = &editors;
    m_links.Open(m_pListener.get());
    ASSERT_NE(g_pMrkrMngr, nullptr);
    EXPECT_EQ(g_pVrknMngr, &editors);
    m_links.Close(m_pListener.get());
    EXPECT_EQ(g_pMrkrMngr, nullptr);
    EXPECT_EQ(g_pVrknMngr, &editors) << "the editor's link manager stays";
    g_pVrknMngr = nullptr;
}

TEST_F(VrknInbt, LinksLeftByTheOrderingAreListedWithTheirIdentifiers)
{
    m_links.Open(m_pListener.get());
    Store(*g_pVrknMngr, Link("P", {{"Out1", false}}, "Out2"));
    Store(*g_pVrknMngr, Link("Q", {{"Out2", false}}, "Out1 AND In1"));
    std::vector<IInbtVrkn::CUnplaced> unplaced;
    EXPECT_FALSE(m_links.OrderVrkn(unplaced));
    ASSERT_EQ(unplaced.size(), 2u);
    EXPECT_EQ(unplaced[0].sName, "P");
    ASSERT_FALSE(unplaced[0].inputs.empty());
    EXPECT_EQ(unplaced[0].inputs[0], "Out2");
    ASSERT_EQ(unplaced[0].outputs.size(), 1u);
    EXPECT_EQ(unplaced[0].outputs[0], "Out1");

    ASSERT_TRUE(g_pVrknMngr->DeleteAll());
    Store(*g_pVrknMngr, Link("R", {{"Out1", false}}, "In1"));
    EXPECT_TRUE(m_links.OrderVrkn(unplaced));
    EXPECT_TRUE(unplaced.empty());
    m_links.Close(m_pListener.get());
    EXPECT_EQ(g_pVrknMngr, nullptr);
}

TEST_F(VrknInbt, KeywordsAreTheFourOperandNamesWithCase)
{
    for (const char* psz : {"EXTERNAL", "SIMULATION", "MANUAL", "START"})
        EXPECT_TRUE(m_links.IsKeyword(psz)) << psz;
    EXPECT_FALSE(m_links.IsKeyword("external"));
    EXPECT_FALSE(m_links.IsKeyword("DELAY"));
}
