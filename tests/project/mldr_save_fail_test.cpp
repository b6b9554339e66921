// A save that fails part way leaves the module as it was, in the file and in the manager.
#include "tests/project/mldr_fixture.h"

#include <string>

namespace
{

using NMldr::CCard;

class MldrSaveFail : public NTest::CMldrFixture
{
};

// The failing statement of each case is made by a trigger, or by the links' rename.
struct TFailCase
{
    const char* pszWhat;
    std::vector<const char*> triggers;
    bool bRenameThrows;
    bool bThrows; // else the save answers 0
};

const TFailCase c_failCases[] = {
    {"module row",
     {"CREATE TRIGGER fail BEFORE UPDATE ON MelderS BEGIN SELECT RAISE(ABORT, 'fail'); END"},
     false,
     true},
    {"stored row written",
     {"CREATE TRIGGER fail BEFORE UPDATE ON MelderEA WHEN NEW.Bez = 'Neu E1' BEGIN SELECT RAISE(ABORT, 'fail'); END"},
     false,
     true},
    {"dropped row deleted",
     {"CREATE TRIGGER fail BEFORE DELETE ON MelderEA BEGIN SELECT RAISE(ABORT, 'fail'); END"},
     false,
     true},
    {"new row inserted",
     {"CREATE TRIGGER fail BEFORE INSERT ON MelderEA BEGIN SELECT RAISE(ABORT, 'fail'); END"},
     false,
     true},
    {"identifier renamed in the links", {}, true, true},
    {"no new row id",
     {"CREATE TRIGGER fail BEFORE UPDATE ON idF_Id BEGIN SELECT RAISE(ABORT, 'fail'); END",
      "CREATE TRIGGER fail2 BEFORE INSERT ON idF_Id BEGIN SELECT RAISE(ABORT, 'fail'); END"},
     false,
     false},
};

TEST_F(MldrSaveFail, ModuleStaysExactlyAsItWas)
{
    for (const TFailCase& c : c_failCases)
    {
        SCOPED_TRACE(c.pszWhat);
        Mngr().OnCloseCard();
        Exec("DELETE FROM MelderS");
        Exec("DELETE FROM MelderEA");
        const LONG nId = Make(NTest::TypedCard("Tirl", "0012345", 3));
        const CCard before = Load(nId);

        // Tirl to Duvo: input 3 goes, output 1 comes (output 2 takes the rule's name of its
        // position), input 1 is renamed, the module moves.
        CCard card = before;
        card.m_nBus = 4;
        NMldr::CMngr::ChangeType(card, "Duvo");
        for (CCard::CIo& io : card.m_arrIo)
            if (io.m_cTyp == 'E' && io.m_nNr == 1)
                io.m_strBez = "Neu E1";
        for (const char* pszTrigger : c.triggers)
            Exec(pszTrigger);
        m_links.m_onRename = [&](const CString&, const CString&) {
            if (c.bRenameThrows)
                throw CDaoException(DAOERR_GENERAL, "Verknüpfung gesperrt", "test");
        };
        const std::string stored = Stored();

        // The links' failure comes with the German text of the rename.
        if (c.bRenameThrows)
            EXPECT_THROW(Mngr().OnModifyCard(&card), NLib::CExcp);
        else if (c.bThrows)
            EXPECT_THROW(Mngr().OnModifyCard(&card), CDaoException);
        else
            EXPECT_FALSE(Mngr().OnModifyCard(&card));
        EXPECT_EQ(Stored(), stored);
        CCard* pCurrent = nullptr;
        Mngr().GetCard(&pCurrent);
        EXPECT_TRUE(*pCurrent == before);

        // Once the fault is gone the same save goes through.
        Exec("DROP TRIGGER IF EXISTS fail");
        Exec("DROP TRIGGER IF EXISTS fail2");
        m_links.m_onRename = nullptr;
        EXPECT_TRUE(Mngr().OnModifyCard(&card));
        EXPECT_EQ(Rows("SELECT Typ,Nr,Bez FROM MelderEA ORDER BY Typ,Nr"),
                  "A,1,0012345-A1;A,2,0012345-A2;E,1,Neu E1;E,2,0012345-E2;");
    }
}

TEST_F(MldrSaveFail, FailedMakeLeavesNoModuleAndNoCard)
{
    Exec("CREATE TRIGGER fail BEFORE INSERT ON MelderEA BEGIN SELECT RAISE(ABORT, 'fail'); END");
    CCard card = NTest::TypedCard("Kabo", "0012345");
    LONG nId = 0;
    EXPECT_THROW(Mngr().OnMakeCard(&card, &nId), CDaoException);
    EXPECT_EQ(Rows("SELECT * FROM MelderS"), "");
    EXPECT_EQ(Rows("SELECT * FROM MelderEA"), "");
    CCard* pCurrent = nullptr;
    Mngr().GetCard(&pCurrent);
    EXPECT_EQ(pCurrent->m_nId, 0);
    Exec("DROP TRIGGER fail");
    EXPECT_TRUE(Mngr().OnMakeCard(&card, &nId));
}

TEST_F(MldrSaveFail, FailedDeleteKeepsModuleAndCard)
{
    const LONG nId = Make(NTest::TypedCard("Kabo", "0012345"));
    Load(nId);
    Exec("CREATE TRIGGER fail BEFORE DELETE ON MelderEA BEGIN SELECT RAISE(ABORT, 'fail'); END");
    const std::string stored = Stored();
    EXPECT_THROW(Mngr().OnDeleteCard(), CDaoException);
    EXPECT_EQ(Stored(), stored);
    CCard* pCurrent = nullptr;
    Mngr().GetCard(&pCurrent);
    EXPECT_EQ(pCurrent->m_nId, nId);
}

} // namespace
