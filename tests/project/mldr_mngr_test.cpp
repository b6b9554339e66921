#include "tests/project/mldr_fixture.h"

#include "framework/mr.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using NMldr::CCard;

const char* const c_typNames[] = {"Kabo", "Tirl", "Duvo", "Pelwen", "Pelzan", "Rusk", "Tirlo", "DISPQ"};

// A module and its rows as text, the rows sorted by kind and number, so that the order of a load
// (by identifier) and of a card (by type) compare equal.
std::vector<std::string> Summary(const CCard& card)
{
    std::vector<std::string> rows;
    for (const CCard::CIo& io : card.m_arrIo)
    {
        char text[400];
        std::snprintf(text, sizeof text, "%c%02d %s '%s' used %d norm %d value %d", io.m_cTyp, io.m_nNr,
                      io.m_strBez.GetString(), io.m_strNutz.GetString(), io.m_nBenutzt, io.m_nNorm, io.m_nValue);
        rows.push_back(text);
    }
    std::sort(rows.begin(), rows.end());
    char head[400];
    std::snprintf(head, sizeof head, "%s %s dev '%s' ort '%s' grp '%s' bus %d vdw %d reg %d norm %d used %d",
                  card.m_strSnr.GetString(), card.m_strTyp.GetString(), card.m_strDevType.GetString(),
                  card.m_strOrt.GetString(), card.m_strGruppe.GetString(), card.m_nBus, card.m_nVdw, card.m_nRegNr,
                  card.m_nNorm, card.m_nBenutzt);
    rows.insert(rows.begin(), head);
    return rows;
}

// A listener manager that counts the notifications it gets.
class CListener : public NMr::CMngr
{
  public:
    CListener() : NMr::CMngr(nullptr)
    {
    }
    void SetKind() override
    {
    }
    BOOL OnNotify(const NMr::CNotifyRec* pRec) override
    {
        m_recs.push_back(*pRec);
        return TRUE;
    }
    std::vector<NMr::CNotifyRec> m_recs;
};

class MldrMngr : public NTest::CMldrFixture
{
  protected:
    long StoredRowsOf(const char* pszSnr)
    {
        CDaoRecordset rs(&Db());
        rs.Open(dbOpenSnapshot, "SELECT COUNT(*) FROM MelderEA WHERE MelderSnr = ?", {CString(pszSnr)});
        return rs.GetFieldValue(0).ToLong();
    }
};

TEST_F(MldrMngr, EachTypeRoundTripsAndChangesToTheNextType)
{
    for (int i = 0; i < 8; ++i)
    {
        const char* pszTyp = c_typNames[i];
        const char* pszNext = c_typNames[(i + 1) % 8];
        SCOPED_TRACE(std::string(pszTyp) + " -> " + pszNext);
        const std::string strSnr = "00100" + std::to_string(i);
        CCard card = NTest::TypedCard(pszTyp, strSnr.c_str(), static_cast<WORD>(i + 1));
        card.m_strDevType = "BSK";
        card.m_nVdw = static_cast<WORD>(300 + i);
        card.m_nRegNr = static_cast<WORD>(40 + i);
        card.m_arrIo.front().m_strNutz = "Klappe Süd";
        card.m_arrIo.front().m_nValue = 1;
        const LONG nId = Make(card);
        ASSERT_NE(nId, 0);

        CCard loaded = Load(nId);
        EXPECT_EQ(loaded.m_nId, nId);
        EXPECT_EQ(Summary(loaded), Summary(card));
        for (const CCard::CIo& io : loaded.m_arrIo)
            EXPECT_NE(io.m_nId, 0);

        // The type changes: the fit drops rows the new type lacks and adds the ones it has more;
        // one kept row gets a new identifier.
        CCard changed = loaded;
        changed.m_strTyp = pszNext;
        NMldr::CMngr::FitIoToType(changed);
        const std::string strOld = changed.m_arrIo.front().m_strBez.Str();
        const bool bStoredRow = changed.m_arrIo.front().m_nId != 0;
        const std::string strNew = "Neu-" + std::to_string(i);
        changed.m_arrIo.front().m_strBez = strNew.c_str();
        changed.m_strOrt = "Flur Süd";
        m_links.m_renames.clear();
        ASSERT_TRUE(Mngr().OnModifyCard(&changed));
        EXPECT_EQ(changed.m_nId, nId);
        for (const CCard::CIo& io : changed.m_arrIo)
            EXPECT_NE(io.m_nId, 0) << io.m_strBez.Str();
        // A kept row is renamed in the links; a row the type change made has nothing to rename.
        std::vector<std::pair<std::string, std::string>> renames;
        if (bStoredRow)
            renames.emplace_back(strOld, strNew);
        EXPECT_EQ(m_links.m_renames, renames);

        const CCard reloaded = Load(nId);
        EXPECT_EQ(Summary(reloaded), Summary(changed));
        EXPECT_EQ(StoredRowsOf(strSnr.c_str()), static_cast<long>(changed.m_arrIo.size()));
        Mngr().OnCloseCard();
    }
}

TEST_F(MldrMngr, RowsAddedAndDroppedByHandAreStoredAsTheCardHasThem)
{
    const LONG nId = Make(NTest::TypedCard("Tirl", "0012345"));
    CCard card = Load(nId);
    ASSERT_EQ(card.m_arrIo.size(), 4u);
    std::erase_if(card.m_arrIo, [](const CCard::CIo& io) { return io.m_cTyp == 'E' && io.m_nNr == 1; });
    card.m_arrIo.push_back(NTest::IoRow('E', 9, "Zusatz E9"));
    card.m_arrIo.push_back(NTest::IoRow('E', 0, "ohne Nummer"));
    ASSERT_TRUE(Mngr().OnModifyCard(&card));
    // Saved a second time without a load in between: the new row now has its id.
    ASSERT_TRUE(Mngr().OnModifyCard(&card));

    EXPECT_EQ(Rows("SELECT Typ,Nr,Bez FROM MelderEA ORDER BY Typ,Nr"),
              "A,2,0012345-A1;E,2,0012345-E2;E,3,0012345-E3;E,9,Zusatz E9;");
}

TEST_F(MldrMngr, ModuleWithoutSerialGetsItsIdAsSerial)
{
    CCard card = NTest::TypedCard("Kabo", "");
    ASSERT_EQ(card.m_arrIo.front().m_strBez, "-E1");
    const LONG nId = Make(card);
    char snr[16];
    std::snprintf(snr, sizeof snr, "%03d", static_cast<int>(nId));
    const CCard loaded = Load(nId);
    EXPECT_EQ(loaded.m_strSnr, snr);
    std::vector<std::string> names;
    for (const CCard::CIo& io : loaded.m_arrIo)
        names.push_back(io.m_strBez.Str());
    const std::string s(snr);
    EXPECT_EQ(names, (std::vector<std::string>{s + "-E1", s + "-E2", s + "-E3", s + "-E4"}));
}

TEST_F(MldrMngr, RefusesWhatItCannotDoAndChangesNothing)
{
    const LONG nA = Make(NTest::TypedCard("Kabo", "0000001"));
    const LONG nB = Make(NTest::TypedCard("Kabo", "0000002"));
    const std::string stored = Stored();
    CCard other = Load(nB);
    Mngr().OnCloseCard();

    EXPECT_FALSE(Mngr().OnDeleteCard()) << "no card";
    EXPECT_FALSE(Mngr().OnModifyCard(&other)) << "no card";
    EXPECT_FALSE(Mngr().OnTakeCard(0));
    EXPECT_FALSE(Mngr().OnTakeCard(999));
    EXPECT_FALSE(Mngr().OnTakeCardBySnr(""));
    EXPECT_FALSE(Mngr().OnTakeCardBySnr("0000009"));
    EXPECT_FALSE(Mngr().TakeCardByBus(0));

    ASSERT_TRUE(Mngr().OnTakeCard(nA));
    EXPECT_FALSE(Mngr().OnTakeCard(nB)) << "a card is current";
    EXPECT_FALSE(Mngr().OnTakeCardBySnr("0000002")) << "a card is current";
    EXPECT_FALSE(Mngr().OnMakeCard(&other, nullptr)) << "a card is current";
    EXPECT_FALSE(Mngr().OnModifyCard(nullptr));
    EXPECT_FALSE(Mngr().OnModifyCard(&other)) << "a card of another module";
    EXPECT_EQ(Stored(), stored);

    Mngr().OnCloseCard();
    EXPECT_TRUE(Mngr().OnTakeCardBySnr("0000002"));
}

TEST_F(MldrMngr, IdentifierIsRenamedInTheLinksBeforeTheRowIsWritten)
{
    const LONG nId = Make(NTest::TypedCard("Tirl", "0012345"));
    CCard card = Load(nId);
    std::string atRename;
    m_links.m_onRename = [&](const CString&, const CString&) {
        atRename = Rows("SELECT Bez FROM MelderEA WHERE Typ = 'A'");
    };
    for (CCard::CIo& io : card.m_arrIo)
        if (io.m_cTyp == 'A')
            io.m_strBez = "BSK Flur 1";
    ASSERT_TRUE(Mngr().OnModifyCard(&card));
    EXPECT_EQ(m_links.m_renames, (std::vector<std::pair<std::string, std::string>>{{"0012345-A1", "BSK Flur 1"}}));
    EXPECT_EQ(atRename, "0012345-A1;");
    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE Typ = 'A'"), "BSK Flur 1;");
}

TEST_F(MldrMngr, MarkersAndRowsOfNoModuleAreNeverTakenByAModule)
{
    Exec("INSERT INTO MelderEA (MelderEAID, MelderSnr, Typ, Bez, Nr) VALUES (900, '0012345', 'M', 'Merker 1', 1)");
    Exec("INSERT INTO MelderEA (MelderEAID, MelderSnr, Typ, Bez, Nr) VALUES (901, '', 'E', 'Rest E1', 1)");
    Exec("INSERT INTO MelderEA (MelderEAID, MelderSnr, Typ, Bez, Nr) VALUES (902, '', 'M', 'Merker 2', 2)");
    const LONG nId = Make(NTest::TypedCard("Kabo", "0012345"));
    const CCard loaded = Load(nId);
    EXPECT_EQ(loaded.m_arrIo.size(), 4u);
    EXPECT_TRUE(Mngr().OnDeleteCard());
    EXPECT_EQ(Rows("SELECT MelderEAID,MelderSnr,Bez FROM MelderEA ORDER BY MelderEAID"),
              "900,0012345,Merker 1;901,,Rest E1;902,,Merker 2;");
    EXPECT_EQ(Rows("SELECT * FROM MelderS"), "");
}

TEST_F(MldrMngr, DeleteTakesTheModuleAndItsRowsOnly)
{
    const LONG nA = Make(NTest::TypedCard("Tirl", "0000001"));
    Make(NTest::TypedCard("Kabo", "0000002"));
    Load(nA);
    EXPECT_TRUE(Mngr().OnDeleteCard());
    CCard* pCard = nullptr;
    Mngr().GetCard(&pCard);
    EXPECT_EQ(pCard->m_nId, 0);
    EXPECT_EQ(Rows("SELECT MelderSNr FROM MelderS"), "0000002;");
    EXPECT_EQ(Rows("SELECT DISTINCT MelderSnr FROM MelderEA"), "0000002;");
}

TEST_F(MldrMngr, SavesAndMakesAreToldToListenersDeletesAreNot)
{
    CListener listener;
    Mngr().AddListener(&listener);
    CCard card = NTest::TypedCard("Kabo", "0000001");
    LONG nId = 0;
    ASSERT_TRUE(Mngr().OnMakeCard(&card, &nId));
    ASSERT_EQ(listener.m_recs.size(), 1u);
    EXPECT_EQ(listener.m_recs[0].nKind, NMr::eKindMldr);
    EXPECT_EQ(listener.m_recs[0].nCode, 1);
    EXPECT_EQ(listener.m_recs[0].nValue, 0);
    ASSERT_TRUE(Mngr().OnModifyCard(&card));
    EXPECT_EQ(listener.m_recs.size(), 2u);
    ASSERT_TRUE(Mngr().OnDeleteCard());
    Mngr().OnMakeCard(nullptr, nullptr);
    EXPECT_EQ(listener.m_recs.size(), 2u);
    Mngr().RemoveListener(&listener);
}

TEST_F(MldrMngr, TakeByBusFindsTheFirstModuleThere)
{
    Make(NTest::TypedCard("Kabo", "0000007", 5));
    Make(NTest::TypedCard("Tirl", "0000003", 4));
    ASSERT_TRUE(Mngr().TakeCardByBus(4));
    CCard* pCard = nullptr;
    Mngr().GetCard(&pCard);
    EXPECT_EQ(pCard->m_strSnr, "0000003");
    Mngr().OnCloseCard();
    EXPECT_FALSE(Mngr().TakeCardByBus(6));
}

} // namespace
