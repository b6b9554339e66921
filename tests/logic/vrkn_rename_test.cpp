// A module or marker saved with a changed identifier renames it in the links in the same
// transaction; a rename the database refuses keeps the module, the marker and the links.
#include "editors/mrkr_mngr.h"
#include "framework/excp.h"
#include "logic/vrkn_io_services.h"
#include "project/mldr_mngr.h"
#include "project/prop_card.h"
#include "tests/logic/link_db.h"
#include "tests/support/msgbox_answerer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace
{

using NTest::Text;

// Each test starts with one module of type "Duvo" with its points named from type letter and
// number, marker "Mk1" with record id 900, and link "Klappe" driving K.A1 and the negated Mk1 from
// "K.E1 AND NOT Mk1".
class VrknRename : public NTest::CLinkDb
{
  protected:
    void SetUp() override
    {
        NTest::CLinkDb::SetUp();
        NMldr::SetVrknServices(&m_services);
        SetLivePropCard(&m_prop);
        m_pMldr = std::make_unique<NMldr::CMngr>();

        NMldr::CCard card;
        card.m_strSnr = "0012345";
        card.m_strTyp = "Duvo";
        card.m_nBus = 3;
        NMldr::CMngr::FitIoToType(card);
        // A point of type 'E' and number 1 is named "K.E1", the name the link's condition reads.
        for (NMldr::CCard::CIo& io : card.m_arrIo)
            io.m_strBez.Format("K.%c%d", io.m_cTyp, io.m_nNr);
        LONG nId = 0;
        // OnMakeCard writes the new record id into nId; closing the card after it lets SaveModule
        // take the module again.
        ASSERT_TRUE(m_pMldr->OnMakeCard(&card, &nId));
        m_pMldr->OnCloseCard();
        m_nModule = nId;
        // The marker is inserted with the fixed id 900, the number the marker test takes it by.
        Exec("INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,EABenutzt,Nr) VALUES (900,'','M','Mk1',1,1)");

        CVrknMngr links;
        Store(links, Link("Klappe", {{"K.A1", false}, {"Mk1", true}}, "K.E1 AND NOT Mk1"));
    }
    void TearDown() override
    {
        m_pMldr.reset();
        // Released in the reverse order of SetUp.
        SetLivePropCard(nullptr);
        NMldr::SetVrknServices(nullptr);
        NTest::CLinkDb::TearDown();
    }

    // Each link's infix text followed by ";", in read order, e.g. "K.A1 = NOT Mk1 = K.E1 AND NOT
    // Mk1;".
    std::string Links()
    {
        CVrknMngr mngr;
        CVrknCard card;
        std::string out;
        for (BOOL b = mngr.ReadFirstCard(card); b; b = mngr.ReadNextCard(card))
            out += Text(card.GetInfix()) + ";";
        return out;
    }

    // The module saved with identifiers renamed {old, new}; the error text, or "saved".
    std::string SaveModule(std::initializer_list<std::pair<const char*, const char*>> renames)
    {
        // Takes the module afresh and edits a copy of its card, so only OnModifyCard can change
        // what is stored.
        m_pMldr->OnCloseCard();
        EXPECT_TRUE(m_pMldr->OnTakeCard(m_nModule));
        NMldr::CCard* pCard = nullptr;
        m_pMldr->GetCard(&pCard);
        NMldr::CCard card = *pCard;
        // Renames are tried in list order on each point, so {"a","b"},{"b","c"} turns a point
        // named "a" into "c".
        for (NMldr::CCard::CIo& io : card.m_arrIo)
            for (const auto& [pszOld, pszNew] : renames)
                if (io.m_strBez == pszOld)
                    io.m_strBez = pszNew;
        // A thrown error comes back as its text, so tests can compare messages; a false return
        // gives "refused".
        try
        {
            return m_pMldr->OnModifyCard(&card) ? "saved" : "refused";
        }
        catch (const NLib::CExcp& e)
        {
            return std::string(e.GetText());
        }
    }

    // The database refuses every change of a row of the table, with its reason.
    void FailUpdatesOf(const char* pszTable)
    {
        // The trigger is always named "fail", so a test must drop it before it blocks another
        // table.
        Exec((std::string("CREATE TRIGGER fail BEFORE UPDATE ON ") + pszTable +
              " BEGIN SELECT RAISE(ABORT, 'Verknüpfung gesperrt'); END")
                 .c_str());
    }
    std::string Stored()
    {
        // Modules, points and all link rows as one string, compared before and after a refused
        // save.
        return Rows("SELECT * FROM MelderS") + Rows("SELECT * FROM MelderEA ORDER BY MelderEAID") + AllLinkRows();
    }

    CVrknIoServices m_services;
    CPropCard m_prop;
    std::unique_ptr<NMldr::CMngr> m_pMldr;
    LONG m_nModule = 0;
};

// The real rename fails in either of its two tables.
const char* const c_failingTables[] = {"vkoF_VrknAusg", "vksF_VrknStack"};

// After one rename goes through, each table in turn blocks a second one. The refused save must
// throw one text holding the database's reason, show no box and leave every row unchanged.
TEST_F(VrknRename, ModuleSaveFollowsTheRenameOrKeepsEverything)
{
    EXPECT_EQ(SaveModule({{"K.E1", "Tür Süd"}}), "saved");
    EXPECT_EQ(Links(), "K.A1 = NOT Mk1 = Tür Süd AND NOT Mk1;");

    // Output K.A1 lives in the output table, input Tür Süd in the symbol table.
    for (const char* pszTable : c_failingTables)
    {
        SCOPED_TRACE(pszTable);
        FailUpdatesOf(pszTable);
        const std::string before = Stored();
        // Any box shown would be counted; the test expects none.
        NTest::CMsgBoxAnswerer boxes{IDOK};
        const std::string error = SaveModule({{"Tür Süd", "Tür Nord"}, {"K.A1", "Horn"}});
        EXPECT_NE(error.find("konnten in den Verknüpfungen nicht umbenannt werden"), std::string::npos) << error;
        EXPECT_NE(error.find("Verknüpfung gesperrt"), std::string::npos) << error << ": the database's reason";
        EXPECT_NE(error.find("Der Melder wurde nicht gespeichert."), std::string::npos) << error;
        EXPECT_EQ(boxes.Count(), 0) << "the caller shows the one text";
        EXPECT_EQ(Stored(), before);
        Exec("DROP TRIGGER fail");
    }
    // With the triggers dropped, the same two renames reach both output and condition.
    EXPECT_EQ(SaveModule({{"Tür Süd", "Tür Nord"}, {"K.A1", "Horn"}}), "saved");
    EXPECT_EQ(Links(), "Horn = NOT Mk1 = Tür Nord AND NOT Mk1;");
}

TEST_F(VrknRename, MarkerSaveFollowsTheRenameOrKeepsEverything)
{
    CMrkrMngr markers;
    const int nMarker = 900;
    // Same steps as SaveModule, for marker 900 and its name.
    const auto save = [&](const char* pszName) {
        markers.OnCloseCard();
        EXPECT_TRUE(markers.OnTakeCard(nMarker));
        CMrkrCard* pCard = nullptr;
        markers.GetCard(&pCard);
        CMrkrCard card = *pCard;
        card.m_strName = pszName;
        try
        {
            return markers.OnModifyCard(&card) ? std::string("saved") : std::string("refused");
        }
        catch (const NLib::CExcp& e)
        {
            return std::string(e.GetText());
        }
    };
    for (const char* pszTable : c_failingTables)
    {
        SCOPED_TRACE(pszTable);
        FailUpdatesOf(pszTable);
        const std::string before = Stored();
        NTest::CMsgBoxAnswerer boxes{IDOK};
        const std::string error = save("Merker Nord");
        EXPECT_NE(error.find("Verknüpfung gesperrt"), std::string::npos) << error;
        EXPECT_NE(error.find("Der Merker wurde nicht gespeichert."), std::string::npos) << error;
        EXPECT_EQ(boxes.Count(), 0);
        EXPECT_EQ(Stored(), before);
        // After the refusal, the manager's current card still has the old name.
        CMrkrCard* pCurrent = nullptr;
        markers.GetCard(&pCurrent);
        EXPECT_EQ(pCurrent->m_strName, "Mk1");
        Exec("DROP TRIGGER fail");
    }
    EXPECT_EQ(save("Merker Nord"), "saved");
    // The new marker name replaces Mk1 both as negated output and in the condition.
    EXPECT_EQ(Links(), "K.A1 = NOT Merker Nord = K.E1 AND NOT Merker Nord;");
}

} // namespace
