/*
 * Tests the marker manager on a fresh project database: how new markers are numbered, that only
 * one marker is current at a time, which renames reach the link services, that refused or failed
 * writes leave the rows as they were, name clashes with other rows, and renumbering. The MrkrMngr
 * fixture installs a recording link service before it creates the manager, and in TearDown it
 * destroys the manager before it restores the previous service. MrkrLinks installs the real link
 * services, so a rename can be checked in the link tables. Results are read back as
 * semicolon-ended rows through Markers() and Rows().
 */
#include "editors/mrkr_mngr.h"
#include "logic/vrkn_io_services.h"
#include "logic/vrkn_mngr.h"
#include "tests/editors/mrkr_db.h"
#include "tests/editors/store_link.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

// Records what the marker manager asks of the links.
class CRecordingLinks : public NMldr::IVrknServices
{
  public:
    // Always answers FALSE, so no identifier counts as used by a link in these tests.
    BOOL IsUsed(const CString&, CString&) override
    {
        return FALSE;
    }
    // The renames of identifiers the links could name; a new identifier renames nothing.
    CString RenameIos(const NMldr::TIoRenames& renames) override
    {
        // Pairs with an empty old identifier are dropped, so m_renames holds only (old, new) pairs
        // as std::string that the tests can compare whole.
        for (const auto& [strOld, strNew] : renames)
            if (!strOld.IsEmpty())
                m_renames.emplace_back(strOld.Str(), strNew.Str());
        return CString();
    }
    // Grows across calls; tests clear it before each step whose renames they compare.
    std::vector<std::pair<std::string, std::string>> m_renames;
};

class MrkrMngr : public NTest::CMrkrDb
{
  protected:
    void SetUp() override
    {
        NTest::CMrkrDb::SetUp();
        // The previous service is saved before the recording one is installed, so TearDown can put
        // it back.
        m_pPrevious = NMldr::GetVrknServices();
        NMldr::SetVrknServices(&m_links);
        m_pMngr = std::make_unique<CMrkrMngr>();
    }
    void TearDown() override
    {
        // The manager goes first, so it never outlives the recording service it was given.
        m_pMngr.reset();
        NMldr::SetVrknServices(m_pPrevious);
        NTest::CMrkrDb::TearDown();
    }

    CMrkrCard Current()
    {
        // The card is dereferenced without a check, so GetCard has to set the pointer; after a
        // delete it yields a card with m_nId 0.
        CMrkrCard* pCard = nullptr;
        m_pMngr->GetCard(&pCard);
        return *pCard;
    }

    CRecordingLinks m_links;
    NMldr::IVrknServices* m_pPrevious = nullptr;
    std::unique_ptr<CMrkrMngr> m_pMngr;
};

TEST_F(MrkrMngr, NewMarkerTakesTheNextNumberAndIsUsed)
{
    // An input with number 7 does not count: markers are numbered among themselves, so the first
    // marker still gets 1.
    AddIo(500, "E", "Taster", 7, "1234567");
    int nNext = 0;
    EXPECT_EQ(m_pMngr->GetNextNr(&nNext), 1) << "no markers yet";

    // Made with the used flag off; the check below shows that making a marker turns it on.
    CMrkrCard card = Marker("Merker A", FALSE);
    int nId = 0;
    ASSERT_TRUE(m_pMngr->OnMakeCard(&card, &nId));
    EXPECT_GT(nId, 0);
    EXPECT_EQ(card.m_nNr, 1);
    EXPECT_TRUE(card.m_bUsed);
    EXPECT_EQ(Current().m_nId, nId) << "the new marker is current";
    // While the new marker is current, a second make is refused and sets the id to 0.
    EXPECT_FALSE(m_pMngr->OnMakeCard(&card, &nId)) << "refused while a marker is current";
    EXPECT_EQ(nId, 0);
    m_pMngr->OnCloseCard();
    EXPECT_TRUE(m_links.m_renames.empty()) << "a new marker renames nothing in the links";

    // With the only marker moved to 9, the next marker gets 10.
    Exec("UPDATE MelderEA SET Nr = 9 WHERE Typ = 'M'");
    Make(*m_pMngr, "Merker B");
    EXPECT_EQ(Markers(), "Merker A,-1,9;Merker B,-1,10;");
    // Empty text columns read as empty and numeric ones as 0.
    EXPECT_EQ(Rows("SELECT MelderSnr,EANutz,Norm,Value,BACobjectName FROM MelderEA WHERE Bez = 'Merker B'"), ",,0,0,;")
        << "the other columns stay empty";
}

TEST_F(MrkrMngr, FailedMakeLeavesNoRow)
{
    Make(*m_pMngr, "Merker A");
    const std::string before = Markers();
    // 81 characters, more than the column takes, so the database write throws.
    CMrkrCard tooLong = Marker(std::string(81, 'x').c_str());
    // Starts at 7 so the check below shows that the failed make writes 0.
    int nId = 7;
    EXPECT_THROW(m_pMngr->OnMakeCard(&tooLong, &nId), CDaoException);
    EXPECT_EQ(nId, 0);
    EXPECT_EQ(Markers(), before);
    // Make expects success, so a second make going through shows the failed one left no marker
    // current.
    EXPECT_EQ(Make(*m_pMngr, "Merker B") > 0, true) << "no marker left current";
}

TEST_F(MrkrMngr, TakesOnlyOneMarker)
{
    AddIo(500, "E", "Taster", 7, "1234567");
    const int nId = Make(*m_pMngr, "Merker A");
    // Id 0, an input's id and an unknown id are each refused.
    EXPECT_FALSE(m_pMngr->OnTakeCard(0));
    EXPECT_FALSE(m_pMngr->OnTakeCard(500)) << "an input is no marker";
    EXPECT_FALSE(m_pMngr->OnTakeCard(nId + 100));
    ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
    CMrkrCard expected = Marker("Merker A");
    expected.m_nId = nId;
    expected.m_nNr = 1;
    EXPECT_EQ(Current(), expected);
    EXPECT_FALSE(m_pMngr->OnTakeCard(nId)) << "refused while a marker is current";
}

TEST_F(MrkrMngr, ChangedIdentifierIsRenamedInTheLinks)
{
    const int nId = Make(*m_pMngr, "Merker A");
    const struct
    {
        const char* pszName;
        bool bRenamed;
    } cases[] = {{"Merker B", true}, {"merker b", true}, {"merker b", false}};
    std::string old = "Merker A";
    for (const auto& c : cases)
    {
        m_links.m_renames.clear();
        ASSERT_TRUE(m_pMngr->OnTakeCard(nId));
        CMrkrCard card = Current();
        card.m_strName = c.pszName;
        // The used flag is stored as given, which Markers() shows as 0.
        card.m_bUsed = FALSE;
        ASSERT_TRUE(m_pMngr->OnModifyCard(&card));
        m_pMngr->OnCloseCard();
        using TRenames = std::vector<std::pair<std::string, std::string>>;
        const TRenames expected = c.bRenamed ? TRenames{{old, c.pszName}} : TRenames{};
        EXPECT_EQ(m_links.m_renames, expected) << c.pszName;
        EXPECT_EQ(Markers(), std::string(c.pszName) + ",0,1;");
        // Carried into the next case, whose rename starts from this name.
        old = c.pszName;
    }
}

TEST_F(MrkrMngr, RefusedModifyWritesNothing)
{
    const int nA = Make(*m_pMngr, "Merker A");
    const int nB = Make(*m_pMngr, "Merker B");
    const std::string before = Markers();
    CMrkrCard card = Marker("Neu");
    EXPECT_FALSE(m_pMngr->OnModifyCard(&card)) << "no current marker";
    ASSERT_TRUE(m_pMngr->OnTakeCard(nA));
    // B's id on the card while A is current: the modify is refused.
    card.m_nId = nB;
    EXPECT_FALSE(m_pMngr->OnModifyCard(&card)) << "the card of another marker";
    EXPECT_FALSE(m_pMngr->OnModifyCard(nullptr));
    EXPECT_EQ(Markers(), before);
    EXPECT_TRUE(m_links.m_renames.empty());
}

TEST_F(MrkrMngr, DeleteRemovesTheRowOrNothing)
{
    AddIo(500, "E", "Taster", 1, "1234567");
    const int nA = Make(*m_pMngr, "Merker A");
    Make(*m_pMngr, "Merker B");
    EXPECT_FALSE(m_pMngr->OnDeleteCard()) << "no current marker";

    // The trigger aborts every delete on MelderEA, so the delete throws and both markers stay.
    Exec("CREATE TRIGGER NoDelete BEFORE DELETE ON MelderEA BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    ASSERT_TRUE(m_pMngr->OnTakeCard(nA));
    EXPECT_THROW(m_pMngr->OnDeleteCard(), CDaoException);
    EXPECT_EQ(Markers(), "Merker A,-1,1;Merker B,-1,2;");

    Exec("DROP TRIGGER NoDelete");
    // The marker is still current after the failed delete, so it is deleted again without a fresh
    // OnTakeCard.
    EXPECT_TRUE(m_pMngr->OnDeleteCard()) << "still current after the failure";
    EXPECT_EQ(Current().m_nId, 0);
    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA ORDER BY Bez"), "Merker B;Taster;");
}

TEST_F(MrkrMngr, NameIsUsedByAnyOtherRow)
{
    AddIo(500, "E", "Taster", 1, "1234567");
    AddIo(501, "A", "Klappe 'Nörd'", 1, "1234567");
    const int nId = Make(*m_pMngr, "Merker A");
    const struct
    {
        const char* pszName;
        int nId;
        int nUsed;
    } cases[] = {
        {"Taster", 0, 1},       {"taster", 0, 1},        {"Klappe 'Nörd'", 0, 1}, {"KLAPPE 'NÖRD'", 0, 1},
        {"Klappe 'Süd'", 0, 0}, {"Klappe 'Nord'", 0, 0}, {"Merker A", nId, 0},    {"Merker A", 0, 1},
    };
    for (const auto& c : cases)
    {
        CMrkrCard card = Marker(c.pszName);
        card.m_nId = c.nId;
        EXPECT_EQ(m_pMngr->IsNameUsed(card), c.nUsed) << c.pszName << " " << c.nId;
    }
}

TEST_F(MrkrMngr, RenumberingMakesTheNumbersDense)
{
    CString strName = "unverändert";
    // Returns 1 even when there are no markers.
    EXPECT_EQ(CMrkrMngr::RenumberMarkers(), 1) << "no markers";
    // A number no marker holds gives 0 and leaves strName as it was.
    EXPECT_EQ(CMrkrMngr::GetNameByNr(1, strName), 0);
    EXPECT_EQ(strName, "unverändert");

    AddIo(500, "E", "Taster", 4, "1234567");
    AddIo(510, "M", "Zwölf", 12);
    AddIo(511, "M", "Vier", 4);
    AddIo(512, "M", "Neun", 9);
    AddIo(513, "M", "Auch neun", 9);
    // A number held by two markers also gives 0.
    EXPECT_EQ(CMrkrMngr::GetNameByNr(9, strName), 0) << "two markers carry 9";
    EXPECT_EQ(CMrkrMngr::RenumberMarkers(), 1);
    // Ties are broken by MelderEAID: "Neun" (512) comes before "Auch neun" (513), and 12 becomes
    // 4.
    EXPECT_EQ(Markers(), "Vier,-1,1;Neun,-1,2;Auch neun,-1,3;Zwölf,-1,4;");
    EXPECT_EQ(Rows("SELECT Nr FROM MelderEA WHERE Typ = 'E'"), "4;") << "inputs keep their numbers";
    EXPECT_EQ(CMrkrMngr::GetNameByNr(4, strName), 1);
    EXPECT_EQ(strName, "Zwölf");
}

// With the links' own services: the rename lands in the links, and only together with the marker.
class MrkrLinks : public NTest::CMrkrDb
{
  protected:
    void SetUp() override
    {
        NTest::CMrkrDb::SetUp();
        m_pPrevious = NMldr::GetVrknServices();
        NMldr::SetVrknServices(&m_services);
    }
    void TearDown() override
    {
        NMldr::SetVrknServices(m_pPrevious);
        NTest::CMrkrDb::TearDown();
    }

    CVrknIoServices m_services;
    NMldr::IVrknServices* m_pPrevious = nullptr;
};

TEST_F(MrkrLinks, RenameReachesTheLinksOrNothingChanges)
{
    // A local manager, destroyed at the end of the test before TearDown restores the services.
    CMrkrMngr mngr;
    const int nId = Make(mngr, "Merker A");
    // The marker is the output of one link and the operand of the other, so the rename has to
    // reach both tables.
    NTest::StoreLink("Setzen", "Merker A", "Taster");
    NTest::StoreLink("Lesen", "Horn", "Merker A");
    const std::string linksBefore = Rows("SELECT vko_OutKn FROM vkoF_VrknAusg ORDER BY vko_OutKn") + "|" +
                                    Rows("SELECT vks_ItVal FROM vksF_VrknStack ORDER BY vks_ItVal");

    // The marker's own row cannot be written: the links keep the old identifier too.
    Exec("CREATE TRIGGER NoUpdate BEFORE UPDATE ON MelderEA BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    ASSERT_TRUE(mngr.OnTakeCard(nId));
    CMrkrCard card = Marker("Merker B");
    EXPECT_THROW(mngr.OnModifyCard(&card), CDaoException);
    EXPECT_EQ(Rows("SELECT vko_OutKn FROM vkoF_VrknAusg ORDER BY vko_OutKn") + "|" +
                  Rows("SELECT vks_ItVal FROM vksF_VrknStack ORDER BY vks_ItVal"),
              linksBefore);

    Exec("DROP TRIGGER NoUpdate");
    // The marker stayed current after the throw, so the same card is modified again.
    ASSERT_TRUE(mngr.OnModifyCard(&card));
    EXPECT_EQ(Rows("SELECT vko_OutKn FROM vkoF_VrknAusg ORDER BY vko_OutKn"), "Horn;Merker B;");
    EXPECT_EQ(Rows("SELECT vks_ItVal FROM vksF_VrknStack ORDER BY vks_ItVal"), "Merker B;Taster;");
    CString strLink;
    // The real service finds the new identifier and names the link "Setzen".
    EXPECT_TRUE(m_services.IsUsed("Merker B", strLink));
    EXPECT_EQ(strLink, "Setzen");
}

} // namespace
