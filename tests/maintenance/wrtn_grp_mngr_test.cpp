// Maintenance groups with their dampers and standard links, stored, loaded, checked and deleted
// on a project database.
#include "maintenance/wrtn_grp_mngr.h"
#include "maintenance/wrtn_grp_vk_mngr.h"
#include "tests/maintenance/maint_db.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// This fixture sets up three modules and five output rows in the maintenance database, and builds
// a group manager that works on m_card.
class WrtnGrpMngr : public NTest::CMaintDb
{
  protected:
    void SetUp() override
    {
        NTest::CMaintDb::SetUp();
        // Motorised dampers: output 2 of Tirl and Rusk, outputs 1 and 2 of Tirlo.
        AddModule("0000001", 1, "Tirl", "Keller");
        AddModule("0000002", 2, "Rusk", "Dach");
        AddModule("0000003", 3, "Tirlo", "Flur");
        // AddIo returns the id of the output row, which the tests use as the damper's io id.
        m_nK1 = AddIo("K1", "A", 2, "0000001");
        m_nK2 = AddIo("K2", "A", 2, "0000002");
        m_nK3 = AddIo("K3", "A", 1, "0000003");
        m_nK4 = AddIo("K4", "A", 2, "0000003");
        m_nNoDamper = AddIo("Lampe", "A", 1, "0000001");
        m_pMngr = std::make_unique<CWrtnGrpMngr>(&m_card);
    }
    void TearDown() override
    {
        // The manager is released before the base fixture tears down the database it works on.
        m_pMngr.reset();
        NTest::CMaintDb::TearDown();
    }

    // Only the io id and the name are set here; location and serial number are filled in when the
    // manager loads a group, as the first test checks.
    static CWrtnGrpCard::CKlappe Klappe(LONG nIoId, const char* pszBez)
    {
        CWrtnGrpCard::CKlappe k;
        k.m_nIoId = nIoId;
        k.m_strBez = pszBez;
        return k;
    }

    // Makes a group with these dampers and lets it go; its id.
    int Make(const char* pszName, std::initializer_list<std::pair<LONG, const char*>> dampers, int nDelay = 0)
    {
        CWrtnGrpCard card;
        card.m_strName = pszName;
        card.m_nStartDelay = nDelay;
        for (const auto& [nId, pszBez] : dampers)
            card.AddKlappe(Klappe(nId, pszBez));
        int nId = 0;
        EXPECT_TRUE(m_pMngr->OnMakeCard(&card, &nId));
        m_pMngr->OnNewCard(0);
        return nId;
    }

    // The membership of every output row: "Bez=id/name ".
    std::string Members()
    {
        std::string out;
        CDaoRecordset rs(&Db());
        // Rows are ordered by Bez so the string can be compared whole; a row outside any group
        // shows as "0/" with an empty code.
        rs.Open(dbOpenSnapshot, "SELECT Bez,io_MgId,io_MgCode FROM MelderEA ORDER BY Bez");
        for (; !rs.IsEOF(); rs.MoveNext())
            out += rs.GetFieldValue(0).ToText().Str() + "=" + rs.GetFieldValue(1).ToText().Str() + "/" +
                   rs.GetFieldValue(2).ToText().Str() + " ";
        return out;
    }

    // The dampers of the current card: "Bez#id@Ort/Snr ".
    std::string Dampers()
    {
        std::string out;
        // Output follows the container's key order: the first test adds K4, K1, K3 and expects K1,
        // K3, K4.
        for (const auto& [strBez, k] : m_card.m_klappen)
            out +=
                strBez.Str() + "#" + std::to_string(k.m_nIoId) + "@" + k.m_strOrt.Str() + "/" + k.m_strSnr.Str() + " ";
        return out;
    }

    std::string Everything()
    {
        // Groups, memberships and all group link rows are joined with '|' into one snapshot that
        // is compared before and after a refused or failed write.
        return Rows("SELECT * FROM wgF_WrtnGrp ORDER BY wg_Id") + "|" + Members() + "|" + AllGroupLinkRows();
    }

    LONG m_nK1 = 0, m_nK2 = 0, m_nK3 = 0, m_nK4 = 0, m_nNoDamper = 0;
    CWrtnGrpCard m_card;
    std::unique_ptr<CWrtnGrpMngr> m_pMngr;
};

TEST_F(WrtnGrpMngr, GroupComesBackWithItsDampersDelayAndTemplate)
{
    const int nId = Make("Nord", {{m_nK4, "K4"}, {m_nK1, "K1"}, {m_nK3, "K3"}}, 45);
    EXPECT_GT(nId, 0);
    // Make sets no template, so the template columns are written directly to check that loading
    // reads them back.
    Exec("UPDATE wgF_WrtnGrp SET wg_WtId = 9, wg_WtKn = 'Jahreswartung'");
    ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
    EXPECT_EQ(m_card.m_strName, Str("Nord"));
    EXPECT_EQ(m_card.m_nStartDelay, 45);
    EXPECT_EQ(m_card.m_nTmplId, 9);
    EXPECT_EQ(m_card.m_strTmplName, Str("Jahreswartung"));
    EXPECT_EQ(Dampers(), "K1#" + std::to_string(m_nK1) + "@Keller/0000001 K3#" + std::to_string(m_nK3) +
                             "@Flur/0000003 K4#" + std::to_string(m_nK4) + "@Flur/0000003 ");
    // K2 and Lampe belong to no group, so they show as "=0/".
    EXPECT_EQ(Members(), "K1=" + std::to_string(nId) + "/Nord K2=0/ K3=" + std::to_string(nId) +
                             "/Nord K4=" + std::to_string(nId) + "/Nord Lampe=0/ ");
    // Only the condition link is stored: the preparation link has no output yet.
    EXPECT_EQ(Rows("SELECT wgv_Kn,wgv_MdType,wgv_MdId FROM wgvF_Vrkn"), "Bedingung,4," + std::to_string(nId) + ";");
    EXPECT_EQ(Rows("SELECT wgvo_OutKn,wgvo_Not FROM wgvoF_VrknAusg"), "START,0;");
    // Both id 0 and an id that does not exist are refused.
    EXPECT_FALSE(m_pMngr->OnTakeCard(0));
    EXPECT_FALSE(m_pMngr->OnTakeCard(nId + 100));
}

TEST_F(WrtnGrpMngr, StoreMovesDampersAndCarriesTheName)
{
    const int nSued = Make("Süd", {{m_nK2, "K2"}});
    const int nNord = Make("Nord", {{m_nK1, "K1"}, {m_nK3, "K3"}});
    // A row that names the group but is no damper output (its module became another type).
    Exec("UPDATE MelderEA SET io_MgId = ?, io_MgCode = 'Nord' WHERE MelderEAID = ?",
         {COleVariant(static_cast<LONG>(nNord)), COleVariant(m_nNoDamper)});
    ASSERT_TRUE(m_pMngr->OnTakeCard(nNord));
    // Lampe names the group, but it is not an output the loader counts as a damper, so it is left
    // out of the card.
    EXPECT_EQ(m_card.m_klappen.count(Str("Lampe")), 0u) << "not loaded";

    // K3 goes, K2 comes from "Süd", K1 stays; a quote in the name and a change of case only.
    CWrtnGrpCard card = m_card;
    card.m_klappen.erase(Str("K3"));
    card.AddKlappe(Klappe(m_nK2, "K2"));
    // The new name includes a quote, which the SQL writes must handle.
    card.m_strName = "NORD's";
    ASSERT_TRUE(m_pMngr->OnModifyCard(&card));
    const std::string n = std::to_string(nNord);
    // K3 is freed, K2 has moved over from Süd, and the stray Lampe row no longer names the group
    // after the store.
    EXPECT_EQ(Members(), "K1=" + n + "/NORD's K2=" + n + "/NORD's K3=0/ K4=0/ Lampe=0/ ");
    ASSERT_TRUE(m_pMngr->OnTakeCard(nSued));
    EXPECT_TRUE(m_card.m_klappen.empty()) << "the damper left its other group";

    // The card still holds K1 and K2; this time only the case of the name differs from the stored
    // "NORD's".
    card.m_strName = "Nord";
    ASSERT_TRUE(m_pMngr->OnTakeCard(nNord));
    ASSERT_TRUE(m_pMngr->OnModifyCard(&card));
    EXPECT_EQ(Members(), "K1=" + n + "/Nord K2=" + n + "/Nord K3=0/ K4=0/ Lampe=0/ ") << "the case alone changed";
}

TEST_F(WrtnGrpMngr, NameCheckInItsOrder)
{
    Make("Nord's", {{m_nK1, "K1"}});
    Make("", {}); // a blank group of "&Neu"
    // The checks run in a fixed order. An empty name is reported even when a damper is present.
    // The name comparison ignores case, since "NORD'S" collides with "Nord's". A free name with no
    // damper gives eWgCheckNoDamper.
    struct
    {
        const char* pszName;
        bool bDamper;
        EWrtnGrpCheck nExpected;
    } cases[] = {
        {"", false, eWgCheckNoName},      {"", true, eWgCheckNoName}, {"NORD'S", false, eWgCheckNameUsed},
        {"Süd", false, eWgCheckNoDamper}, {"Süd", true, eWgCheckOk},
    };
    for (const auto& c : cases)
    {
        CWrtnGrpCard card;
        card.m_strName = c.pszName;
        if (c.bDamper)
            card.AddKlappe(Klappe(m_nK2, "K2"));
        EXPECT_EQ(m_pMngr->IsNameUsed(card), c.nExpected) << c.pszName << " " << c.bDamper;
    }
    // A stored group's own name does not count against it.
    ASSERT_TRUE(m_pMngr->FindBlank(nullptr));
    CDaoRecordset rs(&Db());
    // The quote in the name is doubled inside the SQL literal.
    rs.Open(dbOpenSnapshot, "SELECT wg_Id FROM wgF_WrtnGrp WHERE wg_Kn = 'Nord''s'");
    ASSERT_TRUE(m_pMngr->OnTakeCard(rs.GetFieldValue(0).ToLong()));
    // Once the stored group is current, its own name no longer counts as already used.
    EXPECT_EQ(m_pMngr->IsNameUsed(m_card), eWgCheckOk);
}

TEST_F(WrtnGrpMngr, StoreOfAnotherGroupIsRefused)
{
    const int nA = Make("A", {{m_nK1, "K1"}});
    const int nB = Make("B", {{m_nK2, "K2"}});
    const std::string before = Everything();
    CWrtnGrpCard card;
    card.m_strName = "X";
    EXPECT_FALSE(m_pMngr->OnModifyCard(&card)) << "no current group";
    ASSERT_TRUE(m_pMngr->OnTakeCard(nA));
    card.m_nId = nB;
    // A card carrying another group's id is refused, the database stays unchanged and A remains
    // the current group.
    EXPECT_FALSE(m_pMngr->OnModifyCard(&card));
    EXPECT_EQ(Everything(), before);
    EXPECT_EQ(m_card.m_strName, Str("A"));
}

TEST_F(WrtnGrpMngr, DeleteFreesTheDampersAndRemovesEveryLink)
{
    const int nId = Make("Nord", {{m_nK1, "K1"}, {m_nK3, "K3"}});
    const int nOther = Make("Süd", {{m_nK2, "K2"}});
    CWrtnGrpVkCard link;
    CWrtnGrpVkMngr links(&link);
    // Two links point to the group, a general link and a preparation link, on top of the standard
    // link that Make wrote.
    for (CWrtnGrpVkCard l : {GroupLink("L", eWgvKindLink, nId, {{"Q", false}}, "X"),
                             GroupLink("Vorbereitung", eWgvKindPrep, nId, {{"Q", false}}, "1")})
    {
        ASSERT_TRUE(links.OnMakeCard(&l, nullptr));
        links.CloseSets(TRUE);
    }
    ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
    EXPECT_TRUE(m_pMngr->OnDeleteCard());
    // After the delete there is no current group, so its id is 0.
    EXPECT_EQ(m_card.m_nId, 0);
    EXPECT_EQ(Rows("SELECT wg_Id FROM wgF_WrtnGrp"), std::to_string(nOther) + ";");
    EXPECT_EQ(Members(), "K1=0/ K2=" + std::to_string(nOther) + "/Süd K3=0/ K4=0/ Lampe=0/ ");
    // Only Süd's standard link is left, and it owns the single remaining output row.
    EXPECT_EQ(Rows("SELECT wgv_MdId FROM wgvF_Vrkn"), std::to_string(nOther) + ";");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM wgvoF_VrknAusg"), "1;");
    EXPECT_FALSE(m_pMngr->OnTakeCard(nId)) << "a second delete is refused at the take";
    EXPECT_FALSE(m_pMngr->OnDeleteCard());
}

// A store, make or delete that fails part way leaves the file as it was, byte for byte.
TEST_F(WrtnGrpMngr, FailedWriteLeavesTheDatabaseAsItWas)
{
    const int nId = Make("Nord", {{m_nK1, "K1"}, {m_nK3, "K3"}}, 20);
    // Each case installs a trigger that aborts one step of a store (0), a make (1) or a delete
    // (2).
    struct
    {
        const char* pszWhat;
        const char* pszTrigger;
        int nOp; // 0 store, 1 make, 2 delete
    } cases[] = {
        {"a damper assigned",
         "CREATE TRIGGER fail BEFORE UPDATE ON MelderEA WHEN NEW.Bez = 'K2' BEGIN SELECT RAISE(ABORT,'x'); END", 0},
        {"the new name carried",
         "CREATE TRIGGER fail BEFORE UPDATE ON MelderEA WHEN NEW.io_MgCode = 'West' AND OLD.io_MgCode = 'Nord' BEGIN "
         "SELECT RAISE(ABORT,'x'); END",
         0},
        {"the standard link made",
         "CREATE TRIGGER fail BEFORE INSERT ON wgvoF_VrknAusg BEGIN SELECT RAISE(ABORT,'x'); END", 1},
        {"a link deleted", "CREATE TRIGGER fail BEFORE DELETE ON wgvF_Vrkn BEGIN SELECT RAISE(ABORT,'x'); END", 2},
        {"the dampers freed",
         "CREATE TRIGGER fail BEFORE UPDATE ON MelderEA WHEN NEW.io_MgId = 0 BEGIN SELECT RAISE(ABORT,'x'); END", 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        Exec(c.pszTrigger);
        // The snapshots are taken after the trigger exists, so only the failed write itself could
        // change the file.
        const std::string bytes = FileBytes();
        const std::string rows = Everything();
        // K2 and the name West are what fire the two store triggers; a make of this card inserts
        // the standard link output that the third trigger blocks.
        CWrtnGrpCard changed;
        changed.m_strName = "West";
        changed.AddKlappe(Klappe(m_nK1, "K1"));
        changed.AddKlappe(Klappe(m_nK2, "K2"));
        switch (c.nOp)
        {
        case 0: {
            ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
            const CWrtnGrpCard before = m_card;
            // The database exception comes back out of the manager, and the current card must keep
            // the name and damper count it loaded.
            EXPECT_THROW(m_pMngr->OnModifyCard(&changed), CDaoException);
            EXPECT_EQ(m_card.m_strName, before.m_strName) << "the current group is as it was";
            EXPECT_EQ(m_card.m_klappen.size(), before.m_klappen.size());
            break;
        }
        case 1:
            // The current card is cleared first so the write is a make; after the failure the card
            // still has no id.
            m_pMngr->OnNewCard(0);
            EXPECT_THROW(m_pMngr->OnMakeCard(&changed, nullptr), CDaoException);
            EXPECT_EQ(m_card.m_nId, 0);
            break;
        default:
            ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
            EXPECT_THROW(m_pMngr->OnDeleteCard(), CDaoException);
            // The failed delete leaves the group current.
            EXPECT_EQ(m_card.m_nId, nId);
        }
        EXPECT_EQ(Everything(), rows);
        EXPECT_TRUE(FileBytes() == bytes) << "the file changed";
        // Dropping the trigger and clearing the card gives the next case the same starting state.
        Exec("DROP TRIGGER fail");
        m_pMngr->OnNewCard(0);
    }
}

} // namespace
