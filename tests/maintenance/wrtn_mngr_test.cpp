// Maintenance runs with their positions stored, loaded and deleted on a project database; names,
// positions built from groups and the runs that start by themselves.
#include "maintenance/wrtn_grp_mngr.h"
#include "maintenance/wrtn_mngr.h"
#include "maintenance/wrtn_time.h"
#include "tests/maintenance/maint_db.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using NLib::CDateTime;
using NLib::CDuration;

// Fixture on a project database: three modules at bus positions 11, 12 and 13, each with one
// damper output assigned to a maintenance group, and a fresh manager for each test.
class WrtnMngr : public NTest::CMaintDb
{
  protected:
    // Groups 7 "Nord" (K1, K3) and 3 "Süd" (K2) of motorised dampers; group 5 without any.
    void SetUp() override
    {
        // The base fixture runs first so the tables exist before any module or output row is added
        // to them.
        NTest::CMaintDb::SetUp();
        AddModule("0000001", 11, "Tirl", "Keller", "BSK");
        AddModule("0000002", 12, "Rusk", "Dach", "ERK");
        AddModule("0000003", 13, "Tirlo", "Flur");
        AddIo("K1", "A", 2, "0000001", true, 7, "Nord");
        AddIo("K2", "A", 2, "0000002", true, 3, "Süd");
        AddIo("K3", "A", 1, "0000003", true, 7, "Nord");
        // The manager is made only after the rows are in place.
        m_pMngr = std::make_unique<CWrtnMngr>();
    }
    void TearDown() override
    {
        // The manager is released before the base fixture tears down the database, the reverse of
        // SetUp's order.
        m_pMngr.reset();
        NTest::CMaintDb::TearDown();
    }

    // Only the id is set; the positions tests show that dampers and group names come from the
    // output rows looked up by this id.
    static CWrtnGrpCard Group(int nId)
    {
        CWrtnGrpCard group;
        group.m_nId = nId;
        return group;
    }

    // A run of the groups with distinct windows for the two device types.
    CWrtnCard Run(const char* pszName, std::vector<int> groups = {7, 3}, std::int64_t nDatum = 1700000000)
    {
        // Every duration differs (BSK 10, 20, 11, 21 s; ERK 30, 40, 31, 41 s), so a value read
        // back shows which field it came from.
        CWrtnCard card;
        card.m_strName = pszName;
        card.m_tDatum = CDateTime(nDatum);
        card.m_nPrecision = 5;
        card.m_bsk = {CDuration(10), CDuration(20), CDuration(11), CDuration(21)};
        card.m_erk = {CDuration(30), CDuration(40), CDuration(31), CDuration(41)};
        card.m_tsTimeout = CDuration(90);
        card.m_nRt1EndWait = 50;
        card.m_nMtId = 4;
        card.m_strMtCode = "Jahr";
        card.m_bAutoStart = TRUE;
        // One day after the run's date: 1700000000 + 86400 = 1700086400, the key the automatic-run
        // test expects.
        card.m_tNextMaintDate = CDateTime(nDatum + 86400);
        std::vector<CWrtnGrpCard> list;
        for (int n : groups)
            list.push_back(Group(n));
        // EXPECT rather than ASSERT, because the helper must still return the card.
        EXPECT_TRUE(m_pMngr->BuildPosList(card, list));
        return card;
    }

    int Make(const CWrtnCard& card)
    {
        int nId = 0;
        // OnNewCard(0) then clears the current run; without it the next OnMakeCard is refused with
        // "a run is current", as the deletion test shows.
        EXPECT_TRUE(m_pMngr->OnMakeCard(&card, &nId));
        m_pMngr->OnNewCard(0);
        return nId;
    }

    CWrtnCard Load(int nId)
    {
        // OnTakeCard makes the stored run current, and GetCard copies it out.
        EXPECT_TRUE(m_pMngr->OnTakeCard(nId));
        CWrtnCard card;
        m_pMngr->GetCard(&card);
        return card;
    }

    static std::string Positions(const CWrtnCard& card)
    {
        // Yields "name/group " per position, e.g. "K2/3 K1/7 K3/7 ".
        std::string out;
        for (const CWrtnCard::CPos& p : card.m_arrPos)
            out += p.m_strKlappe.Str() + "/" + std::to_string(p.m_nMaintGrpId) + " ";
        return out;
    }

    std::string Everything()
    {
        // Both tables joined by "|", so an empty database reads as just "|".
        return Rows("SELECT * FROM Wartung ORDER BY Cid") + "|" + Rows("SELECT * FROM Wartungspos ORDER BY Id");
    }

    std::unique_ptr<CWrtnMngr> m_pMngr;
};

TEST_F(WrtnMngr, RunComesBackWithItsHeadAndPositions)
{
    CWrtnCard run = Run("Jahreswartung");
    run.m_arrPos[0].m_nStatus = eWrtnStatusOk;
    run.m_arrPos[0].m_nState = ePosDone;
    run.m_arrPos[0].m_tRt1Start = CDateTime(1700000100);
    run.m_arrPos[0].m_tsRuntime1 = CDuration(17);
    run.m_arrPos[0].m_nRt2ScInVect = 0x8003;
    const int nId = Make(run);
    // The user code is written straight into the table; the load must carry it back on the card.
    Exec("UPDATE Wartung SET UserCode = 'AB12'");
    const CWrtnCard card = Load(nId);

    EXPECT_EQ(card.m_nCid, nId);
    EXPECT_EQ(card.m_strName, Str("Jahreswartung"));
    EXPECT_EQ(card.m_strUserCode.ToCString(), Str("AB12")) << "the user who started it";
    EXPECT_EQ(card.m_tDatum, CDateTime(1700000000));
    EXPECT_EQ(card.m_nPrecision, 5);
    EXPECT_EQ(card.m_bsk.m_rt2Max.GetSeconds(), 21);
    EXPECT_EQ(card.m_erk.m_rt1Min.GetSeconds(), 30);
    EXPECT_EQ(card.m_tsTimeout.GetSeconds(), 90);
    EXPECT_EQ(card.m_nRt1EndWait, 50);
    EXPECT_EQ(card.m_nMtId, 4);
    EXPECT_EQ(card.m_strMtCode, Str("Jahr"));
    EXPECT_TRUE(card.m_bAutoStart);
    EXPECT_EQ(card.m_tNextMaintDate, CDateTime(1700086400));
    // The BSK window lives in the columns whose names begin with "Erk", the ERK window in the others.
    EXPECT_EQ(Rows("SELECT ROUND(ErkRt1WinMin * 86400), ROUND(Rt1WinMin * 86400) FROM Wartung"), "10,30;");

    // By group, then damper. The yes/no column of the initial value keeps a value never read
    // as true: a finished test reads it so, a position whose test never began reads it unknown.
    EXPECT_EQ(Positions(card), "K2/3 K1/7 K3/7 ");
    // Index 1 is K1 although the run listed group 7 first: positions come sorted by group id, 3
    // before 7, and then by damper.
    const CWrtnCard::CPos& k1 = card.m_arrPos[1];
    EXPECT_EQ(k1.m_nWrtnCid, nId);
    EXPECT_EQ(k1.m_nModBusPos, 11);
    EXPECT_EQ(k1.m_nIOnum, 2);
    EXPECT_EQ(k1.m_strModType, Str("Tirl"));
    EXPECT_EQ(k1.m_strDevType, Str("BSK"));
    EXPECT_EQ(k1.m_strModSerNr, Str("0000001"));
    EXPECT_EQ(k1.m_strModOrt, Str("Keller"));
    EXPECT_EQ(k1.m_strMaintName, Str("K1 Nutz"));
    EXPECT_EQ(k1.m_strGroupName, Str("Nord"));
    EXPECT_EQ(k1.m_nStatus, eWrtnStatusOk);
    EXPECT_EQ(k1.m_nState, ePosDone);
    EXPECT_EQ(k1.m_tRt1Start, CDateTime(1700000100));
    EXPECT_EQ(k1.m_tsRuntime1.GetSeconds(), 17);
    EXPECT_EQ(k1.m_nRt2ScInVect, 0x8003u);
    EXPECT_EQ(k1.m_nAnfangswert, 1);
    EXPECT_EQ(card.m_arrPos[0].m_nAnfangswert, -1);
    EXPECT_EQ(Rows("SELECT Anfangswert FROM Wartungspos WHERE Klappe = 'K2'"), "-1;") << "true";
    // Only position 0 was given a start time.
    EXPECT_EQ(card.m_arrPos[2].m_tRt1Start.GetTime(), 0) << "an empty time stays empty";

    // A damper moved to another group is shown with it; the store keeps the user code.
    Exec("UPDATE MelderEA SET io_MgId = 3, io_MgCode = 'Süd' WHERE Bez = 'K3'");
    CWrtnCard moved = Load(nId);
    EXPECT_EQ(Positions(moved), "K2/3 K1/7 K3/3 ");
    // Storing the reloaded card writes K3's new group 3 into its position row.
    EXPECT_TRUE(m_pMngr->OnModifyCard(&moved));
    EXPECT_EQ(Rows("SELECT MaintGrpId FROM Wartungspos WHERE Klappe = 'K3'"), "3;");
    EXPECT_EQ(Rows("SELECT UserCode FROM Wartung"), "AB12;");
    // Also after a store that failed.
    Exec("CREATE TRIGGER fail BEFORE UPDATE ON Wartungspos BEGIN SELECT RAISE(ABORT,'x'); END");
    EXPECT_FALSE(m_pMngr->OnModifyCard(&moved));
    Exec("DROP TRIGGER fail");
    // Called with no card it still reports success once the trigger is gone, and the user code
    // survives both stores.
    EXPECT_TRUE(m_pMngr->OnModifyCard(nullptr));
    EXPECT_EQ(Rows("SELECT UserCode FROM Wartung"), "AB12;");
}

TEST_F(WrtnMngr, StoreDeletesPositionsTheCardNoLongerHas)
{
    const int nId = Make(Run("R"));
    CWrtnCard card = Load(nId);
    // Dropping K2 from the card must delete its row; unchecking K1 must be stored as 0, while a
    // checked position reads -1.
    card.m_arrPos.erase(card.m_arrPos.begin());
    card.m_arrPos[0].m_bCheck = FALSE;
    ASSERT_TRUE(m_pMngr->OnModifyCard(&card));
    EXPECT_EQ(Rows("SELECT Klappe,[Check] FROM Wartungspos ORDER BY Klappe"), "K1,0;K3,-1;");

    // A card whose id is not the current run's is refused.
    card.m_nCid = nId + 1;
    EXPECT_FALSE(m_pMngr->OnModifyCard(&card)) << "the card of another run";
    CWrtnCard fresh;
    EXPECT_FALSE(m_pMngr->OnMakeCard(&fresh, nullptr)) << "a run is current";
}

TEST_F(WrtnMngr, NamesAreCheckedAndMadeUnique)
{
    // The dates are a second apart, because a new run on the date of another is refused
    // (FailedWrite's "the date of another run" case).
    Make(Run("N", {}, 1700000000));
    Make(Run("N_001", {}, 1700000001));
    Make(Run("Check", {}, 1700000002));
    Make(Run("O'Brien \"A\"", {}, 1700000003));
    EXPECT_EQ(Rows("SELECT Name FROM Wartung ORDER BY Cid"), "N;N_001;Check;O'Brien \"A\";") << "stored as typed";
    struct
    {
        const char* pszName;
        const char* pszUnique;
    } names[] = {
        {"N", "N_002"}, {"n", "n_002"}, {"Check", "Check_001"}, {"O'Brien \"A\"", "O'Brien \"A\"_001"}, {"Neu", "Neu"}};
    // The suffix counts past names already taken: "N" and "N_001" exist, so "N" becomes "N_002";
    // "n" gives "n_002", so the lookup ignores case; quotes are kept as typed; the unused "Neu"
    // stays as it is.
    for (const auto& n : names)
    {
        CString strName = n.pszName;
        m_pMngr->MakeUniqueName(strName);
        EXPECT_EQ(strName, Str(n.pszUnique));
    }

    CWrtnCard card;
    card.m_strName = "O'Brien \"A\"";
    // The return codes as tested: 1 for a name another run has, 0 for a free one, 2 for an empty
    // name (aborted or not), 3 for a card with status Ok whatever its name.
    EXPECT_EQ(m_pMngr->IsNameUsed(card), 1);
    card.m_strName = "Neu";
    EXPECT_EQ(m_pMngr->IsNameUsed(card), 0);
    card.m_strName.Empty();
    EXPECT_EQ(m_pMngr->IsNameUsed(card), 2);
    card.m_nStatus = eWrtnStatusAborted;
    EXPECT_EQ(m_pMngr->IsNameUsed(card), 2);
    card.m_nStatus = eWrtnStatusOk;
    card.m_strName = "N";
    EXPECT_EQ(m_pMngr->IsNameUsed(card), 3) << "whatever the name";
    // The first stored run has id 1.
    const CWrtnCard stored = Load(1);
    EXPECT_EQ(m_pMngr->IsNameUsed(stored), 0) << "its own name";
}

TEST_F(WrtnMngr, PositionsFromGroupsOneDamperEach)
{
    // Group 5 comes first and yields nothing; the groups after it still give their dampers.
    CWrtnCard card = Run("R", {5, 3, 7});
    EXPECT_EQ(Positions(card), "K2/3 K1/7 K3/7 ") << "a group without dampers does not end the list";
    for (const CWrtnCard::CPos& p : card.m_arrPos)
    {
        EXPECT_TRUE(p.m_bCheck);
        EXPECT_EQ(p.m_nAnfangswert, -1);
        EXPECT_EQ(p.m_nId, 0);
        EXPECT_EQ(p.m_nState, ePosIdle);
    }
    EXPECT_EQ(card.m_arrPos[2].m_nIOnum, 1) << "Tirlo output 1";
    CWrtnCard single;
    // A single run builds its position unchecked.
    single.m_bSingle = TRUE;
    m_pMngr->BuildPosList(single, {Group(3)});
    ASSERT_EQ(single.m_arrPos.size(), 1u);
    EXPECT_FALSE(single.m_arrPos[0].m_bCheck);
}

TEST_F(WrtnMngr, AutomaticRunsDueInTheSameSecondAreBothKept)
{
    // Each run has no positions; only its date, automatic flag and status differ.
    auto store = [this](const char* pszName, std::int64_t nDatum, bool bAuto, int nStatus) {
        CWrtnCard run = Run(pszName, {}, nDatum);
        run.m_bAutoStart = bAuto;
        run.m_nStatus = nStatus;
        return Make(run);
    };
    // A (automatic, new) and B (automatic, aborted) are expected back; C is not automatic and D is
    // finished, and neither is loaded.
    const int nA = store("A", 1700000000, true, eWrtnStatusNew);
    const int nB = store("B", 1700000001, true, eWrtnStatusAborted);
    store("C", 1700000002, false, eWrtnStatusNew);
    store("D", 1700000003, true, eWrtnStatusOk);
    // B due in the same second as A, half a second late: it rounds to the same second.
    Exec("UPDATE Wartung SET NextMaintDate = (SELECT NextMaintDate FROM Wartung WHERE Cid = ?) + 0.4 / 86400 WHERE "
         "Cid = ?",
         {COleVariant(static_cast<LONG>(nA)), COleVariant(static_cast<LONG>(nB))});
    // B's date now lies 0.4/86400 of a day, that is 0.4 s, after A's; rounded to the second, both
    // fall on key 1700086400.
    CWrtnAutoRunTable table;
    EXPECT_EQ(CWrtnMngr::LoadAutoStartRuns(table), 2);
    // The table keeps two entries under the same key, with A ahead of B.
    ASSERT_EQ(table.size(), 2u);
    auto it = table.begin();
    EXPECT_EQ(it->second.nRunId, nA);
    EXPECT_EQ(it->first, 1700086400);
    EXPECT_EQ(it->second.date.GetTime(), 1700086400);
    EXPECT_EQ((++it)->second.nRunId, nB);
    EXPECT_EQ(it->first, 1700086400);
    // A loaded run has state 0.
    EXPECT_EQ(it->second.nState, 0);
}

// A save or delete that fails part way leaves the file as it was, byte for byte, and the card.
TEST_F(WrtnMngr, FailedWriteLeavesTheDatabaseAsItWas)
{
    const int nId = Make(Run("R"));
    struct
    {
        const char* pszWhat;
        const char* pszTrigger;
        // The first case fails adding positions, the second is refused on R's date with no
        // trigger, the third fails on K3's row after the others are updated, and the fourth fails
        // deleting.
        int nOp; // 0 new run (1700000500), 3 new run on R's date, 1 store, 2 delete
    } cases[] = {
        {"a position added", "CREATE TRIGGER fail BEFORE INSERT ON Wartungspos BEGIN SELECT RAISE(ABORT,'x'); END", 0},
        {"the date of another run", "", 3},
        {"a position written",
         "CREATE TRIGGER fail BEFORE UPDATE ON Wartungspos WHEN NEW.Klappe = 'K3' BEGIN SELECT RAISE(ABORT,'x'); END",
         1},
        {"a position deleted", "CREATE TRIGGER fail BEFORE DELETE ON Wartungspos BEGIN SELECT RAISE(ABORT,'x'); END",
         2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        // The date case has no trigger, so its empty string is skipped.
        if (*c.pszTrigger)
            Exec(c.pszTrigger);
        // Snapshots of the file's bytes and of every row, taken before the failing call, to
        // compare after it.
        const std::string bytes = FileBytes();
        const std::string rows = Everything();
        switch (c.nOp)
        {
        case 0:
        case 3: {
            // The current run is cleared so the new run gets as far as writing instead of being
            // refused as "a run is current".
            m_pMngr->OnNewCard(0);
            const CWrtnCard run = Run("Neu", {7, 3}, c.nOp == 0 ? 1700000500 : 1700000000);
            EXPECT_FALSE(m_pMngr->OnMakeCard(&run, nullptr));
            CWrtnCard current;
            m_pMngr->GetCard(&current);
            // The failed insert leaves no row id on the current card or its first position.
            EXPECT_EQ(current.m_nCid, 0) << "no id of a row that is not there";
            EXPECT_EQ(current.m_arrPos[0].m_nId, 0);
            break;
        }
        case 1: {
            CWrtnCard card = Load(nId);
            // Every position and the head are changed, so a partial store would show in the rows.
            for (CWrtnCard::CPos& p : card.m_arrPos)
                p.m_nStatus = eWrtnStatusFaulty;
            card.m_strName = "Anders";
            EXPECT_FALSE(m_pMngr->OnModifyCard(&card));
            break;
        }
        default:
            Load(nId);
            // A failed delete throws rather than returning false.
            EXPECT_THROW(m_pMngr->OnDeleteCard(), CDaoException);
        }
        EXPECT_EQ(Everything(), rows);
        EXPECT_TRUE(FileBytes() == bytes) << "the file changed";
        // IF EXISTS because the date case created no trigger.
        Exec("DROP TRIGGER IF EXISTS fail");
    }
    Load(nId);
    // With the triggers gone, the same delete succeeds and removes the run along with its
    // positions.
    EXPECT_TRUE(m_pMngr->OnDeleteCard());
    EXPECT_EQ(Everything(), "|");
}

} // namespace
