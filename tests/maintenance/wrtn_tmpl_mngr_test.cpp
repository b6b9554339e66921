// Maintenance templates stored, loaded, checked and deleted on a project database, with the
// assignment of their groups kept in the groups' rows.
#include "maintenance/wrtn_tmpl_mngr.h"
#include "tests/maintenance/maint_db.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// Each test starts with seven groups, G1 to G7, and a manager working on m_card.
class WrtnTmplMngr : public NTest::CMaintDb
{
  protected:
    void SetUp() override
    {
        NTest::CMaintDb::SetUp();
        for (const char* pszName : {"G1", "G2", "G3", "G4", "G5", "G6", "G7"})
            AddGroup(pszName);
        m_pMngr = std::make_unique<CWrtnTmplMngr>(&m_card);
    }
    void TearDown() override
    {
        // The manager is released before the database it uses is torn down.
        m_pMngr.reset();
        NTest::CMaintDb::TearDown();
    }

    void SetGroups(std::initializer_list<int> ids)
    {
        // Only id and name are set, with the name "G" followed by the id.
        m_card.m_groups.clear();
        for (int nId : ids)
        {
            CWrtnGrpCard group;
            group.m_nId = nId;
            group.m_strName = "G" + std::to_string(nId);
            m_card.m_groups.push_back(group);
        }
    }
    // Makes a template of these groups and lets it go; its id.
    int Make(const char* pszName, std::initializer_list<int> groups, const char* pszDescr = "")
    {
        // Closes first, because the manager refuses to take another template while one is current.
        m_pMngr->OnCloseCard();
        m_card.m_strName = pszName;
        m_card.m_strDescriptor = pszDescr;
        SetGroups(groups);
        int nId = 0;
        // Without a card argument, m_card itself is stored and receives the new id.
        EXPECT_TRUE(m_pMngr->OnMakeCard(nullptr, &nId));
        EXPECT_EQ(m_card.m_nId, nId);
        m_pMngr->OnCloseCard();
        return nId;
    }
    // Every group with its template: "id:template/name ".
    std::string Assignment()
    {
        // Free groups show as "id:0/" with an empty name.
        std::string out;
        CDaoRecordset rs(&Db());
        rs.Open(dbOpenSnapshot, "SELECT wg_Id,wg_WtId,wg_WtKn FROM wgF_WrtnGrp ORDER BY wg_Id");
        for (; !rs.IsEOF(); rs.MoveNext())
            out += rs.GetFieldValue(0).ToText().Str() + ":" + rs.GetFieldValue(1).ToText().Str() + "/" +
                   rs.GetFieldValue(2).ToText().Str() + " ";
        return out;
    }
    std::string CardGroups() const
    {
        std::string out;
        for (const CWrtnGrpCard& g : m_card.m_groups)
            out += std::to_string(g.m_nId) + "=" + g.m_strName.Str() + " ";
        return out;
    }

    CWrtnTmplCard m_card;
    std::unique_ptr<CWrtnTmplMngr> m_pMngr;
};

TEST_F(WrtnTmplMngr, TemplateComesBackWithItsGroupsByIdAndTheGroupsNameIt)
{
    // The apostrophe checks that the name is stored and read back as plain text.
    const int nId = Make("Nord's Keller", {5, 3}, "Klappen im Keller");
    EXPECT_EQ(Assignment(), "1:0/ 2:0/ 3:" + std::to_string(nId) + "/Nord's Keller 4:0/ 5:" + std::to_string(nId) +
                                "/Nord's Keller 6:0/ 7:0/ ");
    m_card.m_groups.clear();
    ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
    EXPECT_EQ(m_card.m_strName, CString("Nord's Keller"));
    EXPECT_EQ(m_card.m_strDescriptor, CString("Klappen im Keller"));
    // The groups come back ordered by id although they were given as {5, 3}.
    EXPECT_EQ(CardGroups(), "3=G3 5=G5 ");

    // One template at a time: another is refused until this one is closed.
    const int nOther = Make("C", {2});
    ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
    // Refused while nId is open, and the current card keeps nId.
    EXPECT_FALSE(m_pMngr->OnTakeCard(nOther));
    EXPECT_EQ(m_card.m_nId, nId);

    // A template that is gone leaves the card empty, without the groups of no template.
    m_pMngr->OnCloseCard();
    EXPECT_FALSE(m_pMngr->OnTakeCard(999));
    EXPECT_EQ(m_card.m_nId, 0);
    EXPECT_TRUE(m_card.m_groups.empty());
    // Id 0 is refused like an id that does not exist.
    EXPECT_FALSE(m_pMngr->OnTakeCard(0));
}

TEST_F(WrtnTmplMngr, StoringMovesOnlyTheGroupsThatChanged)
{
    const int nId = Make("Alt", {3, 5});
    ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
    m_card.m_strName = "Neu";
    SetGroups({5, 7});
    ASSERT_TRUE(m_pMngr->OnModifyCard(&m_card));
    const std::string t = std::to_string(nId);
    // 3 freed, 7 assigned under the new name, 5 keeps the name it was given.
    EXPECT_EQ(Assignment(), "1:0/ 2:0/ 3:0/ 4:0/ 5:" + t + "/Alt 6:0/ 7:" + t + "/Neu ");
    // The template row itself holds the new name.
    EXPECT_EQ(Rows("SELECT wt_Id,wt_Kn FROM wtF_WrtnTmpl"), t + ",Neu;");

    // A card of another template is refused; one without id gives its texts to the current one.
    CWrtnTmplCard other;
    other.m_nId = nId + 1;
    // The card's id differs from the current template's, so nothing is stored.
    EXPECT_FALSE(m_pMngr->OnModifyCard(&other));
    other.m_nId = 0;
    other.m_strName = "Anders";
    other.m_strDescriptor = "Text";
    // With id 0, the name and descriptor go to the current template, which keeps its id.
    ASSERT_TRUE(m_pMngr->OnModifyCard(&other));
    EXPECT_EQ(m_card.m_nId, nId);
    EXPECT_EQ(Rows("SELECT wt_Kn,wt_Descriptor FROM wtF_WrtnTmpl"), "Anders,Text;");
}

TEST_F(WrtnTmplMngr, ChecksInTheirOrder)
{
    // A template with the empty name exists, so the first case hits the name check before the
    // empty-name check.
    Make("", {1});
    Make("Süd", {2});
    struct
    {
        const char* pszName;
        std::initializer_list<int> groups;
        EWrtnTmplCheck expected;
    } cases[] = {
        {"", {3}, eWtCheckNameUsed}, // another template has the empty name too
        {"SÜD", {3}, eWtCheckNameUsed},
        {"x' OR '1'='1", {}, eWtCheckNoGroup},
        {"Nord", {3}, eWtCheckOk},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        m_card.m_strName = c.pszName;
        SetGroups(c.groups);
        EXPECT_EQ(m_pMngr->CheckCard(m_card), c.expected);
    }
    // With the other empty-named template gone, an empty name gives eWtCheckNoName.
    Exec("DELETE FROM wtF_WrtnTmpl WHERE wt_Kn = ''");
    m_card.m_strName = "";
    SetGroups({3});
    EXPECT_EQ(m_pMngr->CheckCard(m_card), eWtCheckNoName);
}

TEST_F(WrtnTmplMngr, DeleteFreesTheGroupsAndKeepsThem)
{
    const int nId = Make("A", {1, 2});
    const int nB = Make("B", {4});
    ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
    // Deleting clears the current id, removes only A's row and frees groups 1 and 2, while B keeps
    // group 4.
    ASSERT_TRUE(m_pMngr->OnDeleteCard());
    EXPECT_EQ(m_card.m_nId, 0);
    EXPECT_EQ(Rows("SELECT wt_Kn FROM wtF_WrtnTmpl"), "B;");
    EXPECT_EQ(Assignment(), "1:0/ 2:0/ 3:0/ 4:" + std::to_string(nB) + "/B 5:0/ 6:0/ 7:0/ ");
    // A second delete has no current template and fails.
    EXPECT_FALSE(m_pMngr->OnDeleteCard()) << "nothing current";
}

TEST_F(WrtnTmplMngr, FailedWriteLeavesTheDatabaseAsItWas)
{
    const int nId = Make("A", {1, 2});
    struct
    {
        const char* pszWhat;
        const char* pszTrigger;
        int nOp; // 0 new template, 1 store, 2 delete
    } cases[] = {
        {"a group assigned",
         "CREATE TRIGGER fail BEFORE UPDATE ON wgF_WrtnGrp WHEN NEW.wg_WtId <> 0 BEGIN "
         "SELECT RAISE(ABORT,'x'); END",
         0},
        {"a group freed",
         "CREATE TRIGGER fail BEFORE UPDATE ON wgF_WrtnGrp WHEN NEW.wg_WtId = 0 BEGIN "
         "SELECT RAISE(ABORT,'x'); END",
         1},
        {"the row written", "CREATE TRIGGER fail BEFORE UPDATE ON wtF_WrtnTmpl BEGIN SELECT RAISE(ABORT,'x'); END", 1},
        {"the groups freed on delete",
         "CREATE TRIGGER fail BEFORE UPDATE ON wgF_WrtnGrp BEGIN "
         "SELECT RAISE(ABORT,'x'); END",
         2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        // The trigger aborts the chosen update, so the write fails partway through.
        Exec(c.pszTrigger);
        // The file bytes and the rows are taken before the operation so its rollback can be
        // compared.
        const std::string bytes = FileBytes();
        const std::string rows = Rows("SELECT * FROM wtF_WrtnTmpl") + Assignment();
        m_pMngr->OnCloseCard();
        switch (c.nOp)
        {
        case 0:
            m_card.m_strName = "Neu";
            SetGroups({3});
            // Making the template throws, and the card gets no id of a row that was rolled back.
            EXPECT_ANY_THROW(m_pMngr->OnMakeCard(nullptr, nullptr));
            EXPECT_EQ(m_card.m_nId, 0) << "no id of a row that is gone";
            break;
        case 1:
            ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
            m_card.m_strName = "Anders";
            SetGroups({1});
            EXPECT_ANY_THROW(m_pMngr->OnModifyCard(&m_card));
            EXPECT_EQ(m_card.m_nId, nId) << "the edits stay for another try";
            break;
        case 2:
            ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
            EXPECT_ANY_THROW(m_pMngr->OnDeleteCard());
            EXPECT_EQ(m_card.m_nId, nId);
            break;
        }
        // Rows and group assignments are the same as before the failed write.
        EXPECT_EQ(Rows("SELECT * FROM wtF_WrtnTmpl") + Assignment(), rows);
        EXPECT_TRUE(FileBytes() == bytes) << "the file changed";
        // The trigger is dropped so the next case starts without it.
        Exec("DROP TRIGGER fail");
    }
    // A template deleted behind the manager's back is not written again.
    m_pMngr->OnCloseCard();
    ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
    // Removes the row while the manager still has it current.
    Exec("DELETE FROM wtF_WrtnTmpl");
    EXPECT_FALSE(m_pMngr->OnModifyCard(&m_card));
    EXPECT_FALSE(m_pMngr->OnDeleteCard());
    // Neither the store nor the delete brought a row back.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM wtF_WrtnTmpl"), "0;");
}

} // namespace
