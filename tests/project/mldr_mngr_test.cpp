#include "tests/project/mldr_fixture.h"

#include "framework/excp.h"
#include "framework/mr.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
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

// The number the id gives is held by another module, as the same text ("%03d") or with other
// digits: the new module takes the next number no module has, never the other's number (the unit
// knows modules by number alone) and never the database's refusal of a second equal text.
TEST_F(MldrMngr, ModuleWithoutSerialNeverTakesAnotherModulesNumber)
{
    LONG nNext = Make(NTest::TypedCard("Kabo", "")) + 1;
    const auto text = [](const char* pszFormat, LONG n) {
        char sz[16];
        std::snprintf(sz, sizeof sz, pszFormat, static_cast<int>(n));
        return std::string(sz);
    };
    const struct
    {
        std::vector<std::pair<const char*, int>> held; // format and offset from the new id
        int nTaken;                                    // offset of the number the module gets
    } cases[] = {
        {{{"%07d", 0}}, 1}, {{{"%03d", 0}}, 1}, {{{"%d", 0}}, 1}, {{{"%03d", 0}, {"%07d", 1}, {"%d", 2}}, 3},
        {{{"%07d", 1}}, 0},
    };
    for (const auto& c : cases)
    {
        Exec("DELETE FROM MelderS");
        Exec("DELETE FROM MelderEA");
        LONG nHolder = 900;
        for (const auto& [pszFormat, nOffset] : c.held)
            Exec("INSERT INTO MelderS (MelderID,MelderSNr,MelderTyp) VALUES (?,?,'Kabo')",
                 {COleVariant(nHolder++), CString(text(pszFormat, nNext + nOffset).c_str())});
        const std::string expected = text("%03d", nNext + c.nTaken);
        SCOPED_TRACE(expected);
        const LONG nId = Make(NTest::TypedCard("Kabo", ""));
        ASSERT_EQ(nId, nNext);
        const CCard loaded = Load(nId);
        EXPECT_EQ(loaded.m_strSnr, expected.c_str());
        EXPECT_EQ(loaded.m_arrIo.front().m_strBez, (expected + "-E1").c_str());
        Mngr().OnCloseCard();
        ++nNext;
    }
}

// A serial another module has, as text or as number, is refused before anything is written, in
// German and naming that module; with the serial of a module of its own it stores.
TEST_F(MldrMngr, SerialAnotherModuleHasIsRefusedNamingIt)
{
    CCard holder = NTest::TypedCard("Tirl", "0000011", 3);
    holder.m_strOrt = "Keller";
    Make(holder);
    const LONG nOther = Make(NTest::TypedCard("Kabo", "0000012"));
    const std::string stored = Stored();
    for (const char* pszSnr : {"0000011", "11", "011"})
    {
        SCOPED_TRACE(pszSnr);
        const std::string refusal = std::string("Melder bereits vorhanden.\r\n\nDie Seriennummer ") + pszSnr +
                                    " hat schon der Melder D0000011 (Tirl, Bus-Nr. 003, Einbauort Keller).\r\n\n"
                                    "Speichern nicht möglich.";
        CCard made = NTest::TypedCard("Kabo", pszSnr);
        Mngr().OnCloseCard();
        try
        {
            Mngr().OnMakeCard(&made, nullptr);
            ADD_FAILURE() << "made";
        }
        catch (const NLib::CExcp& e)
        {
            EXPECT_STREQ(e.GetText(), refusal.c_str());
        }
        CCard changed = Load(nOther);
        changed.m_strSnr = pszSnr;
        try
        {
            Mngr().OnModifyCard(&changed);
            ADD_FAILURE() << "modified";
        }
        catch (const NLib::CExcp& e)
        {
            EXPECT_STREQ(e.GetText(), refusal.c_str());
        }
        EXPECT_EQ(Stored(), stored);
        NMldr::CCard* pCard = nullptr;
        Mngr().GetCard(&pCard);
        EXPECT_EQ(pCard->m_strSnr, "0000012") << "the manager holds the module as stored";
    }
    CCard changed = Load(nOther);
    changed.m_strSnr = "12";
    EXPECT_TRUE(Mngr().OnModifyCard(&changed));
}

// An identifier the store gives that another module's row, a marker or another row of the card
// has is refused naming that row, nothing stored: the links and the unit's tables would not tell
// the two apart. The module editor's check finds the same row for its box. An identifier the
// store keeps is not its business, nor one its own rows pass among themselves.
TEST_F(MldrMngr, IdentifierAnotherRowHasIsRefusedNamingIt)
{
    // The module that was 0000102 before its serial was replaced keeps rows named by the old one.
    CCard replaced = NTest::TypedCard("Tirl", "0000202", 2);
    for (CCard::CIo& io : replaced.m_arrIo)
        io.m_strBez.Format("0000102-%c%d", io.m_cTyp, io.m_nNr);
    Make(replaced);
    Exec("INSERT INTO MelderEA (MelderEAID, MelderSnr, Typ, Bez, Nr, EABenutzt) VALUES (900, '', 'M', 'Merker 1', 3, "
         "1)");
    const LONG nOther = Make(NTest::TypedCard("Kabo", "0000012"));
    Exec("UPDATE MelderEA SET Bez = 'Alt doppelt' WHERE Bez IN ('0000012-E4', '0000202-E9')");
    Exec("INSERT INTO MelderEA (MelderEAID, MelderSnr, Typ, Bez, Nr) VALUES (901, '', 'E', 'Alt doppelt', 1)");
    const std::string stored = Stored();

    CCard made = NTest::TypedCard("Tirl", "0000102", 3);
    EXPECT_EQ(Mngr().CheckUnique(made), 2);
    EXPECT_STREQ(Mngr().IoNameTakenText(made),
                 "Falsche Daten.\r\n\nDie Kennung \"0000102-E1\" ist schon vergeben (Eingang 01 von Melder D0000202)."
                 "\r\n\nSpeichern nicht möglich.");
    try
    {
        Mngr().OnMakeCard(&made, nullptr);
        ADD_FAILURE() << "made";
    }
    catch (const NLib::CExcp& e)
    {
        EXPECT_STREQ(e.GetText(), "Die Kennung \"0000102-E1\" ist schon vergeben (Eingang 01 von Melder D0000202)."
                                  "\r\n\nDer Melder wurde nicht gespeichert.");
    }
    Mngr().OnCloseCard();
    EXPECT_EQ(Stored(), stored);

    const struct
    {
        const char* pszBez;
        const char* pszOwner;
    } cases[] = {{"merker 1", "Merker 003"},
                 {" 0000102-A2 ", "Ausgang 02 von Melder D0000202"},
                 {"Alt doppelt ", "Eingang 01 ohne Melder"},
                 {"0000012-e2", "Eingang 02 von Melder D0000012"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszBez);
        CCard changed = Load(nOther);
        for (CCard::CIo& io : changed.m_arrIo)
            if (io.m_nNr == 1)
                io.m_strBez = c.pszBez;
        EXPECT_EQ(Mngr().CheckUnique(changed), 2);
        // The identifier given is named before the one the module had already.
        EXPECT_THAT(Mngr().IoNameTakenText(changed).Str(),
                    ::testing::HasSubstr(std::string("ist schon vergeben (") + c.pszOwner + ")."));
        try
        {
            Mngr().OnModifyCard(&changed);
            ADD_FAILURE() << "modified";
        }
        catch (const NLib::CExcp& e)
        {
            EXPECT_THAT(e.GetText().ToCString().Str(),
                        ::testing::HasSubstr(std::string("ist schon vergeben (") + c.pszOwner + ")."));
        }
        EXPECT_EQ(Stored(), stored);
    }

    // Its own rows may swap and pass on their names, and a name it keeps that another row has as
    // well is left.
    const struct
    {
        const char* pszChange;
        int nFrom[3]; // row 1, 2, 3 takes the name rule of this position
        const char* pszRows;
    } moves[] = {{"swap", {2, 1, 3}, "1,0000012-E2;2,0000012-E1;3,0000012-E3;4,Alt doppelt;"},
                 {"chain", {2, 3, 1}, "1,0000012-E2;2,0000012-E3;3,0000012-E1;4,Alt doppelt;"}};
    for (const auto& m : moves)
    {
        SCOPED_TRACE(m.pszChange);
        CCard moved = Load(nOther);
        for (CCard::CIo& io : moved.m_arrIo)
            if (io.m_nNr >= 1 && io.m_nNr <= 3)
                io.m_strBez.Format("0000012-E%d", m.nFrom[io.m_nNr - 1]);
        EXPECT_EQ(Mngr().CheckUnique(moved), 2) << "the name it keeps";
        EXPECT_TRUE(Mngr().OnModifyCard(&moved));
        EXPECT_EQ(Rows("SELECT Nr,Bez FROM MelderEA WHERE MelderSnr = '0000012' ORDER BY Nr"), m.pszRows);
        Exec("UPDATE MelderEA SET Bez = '0000012-E' || Nr WHERE MelderSnr = '0000012' AND Nr < 4");
    }
}

// Rows commissioning adds by the naming rule take the first free "_n" after the name when
// another row has it; stored rows and free names stay as they are.
TEST_F(MldrMngr, NewRowsTakeAFreeNameBesideAReplacedModule)
{
    CCard replaced = NTest::TypedCard("Tirl", "0000202", 2);
    for (CCard::CIo& io : replaced.m_arrIo)
        io.m_strBez.Format("0000102-%c%d", io.m_cTyp, io.m_nNr);
    Make(replaced);
    Exec("INSERT INTO MelderEA (MelderEAID, MelderSnr, Typ, Bez, Nr) VALUES (901, '', 'M', '0000102-E2_2', 1)");

    CCard made = NTest::TypedCard("Tirl", "0000102", 3);
    made.m_arrIo[2].m_strBez = "0000102-E2_3"; // a name the user gave, free
    Mngr().FreeNewIoNames(made);
    std::string names;
    for (const CCard::CIo& io : made.m_arrIo)
        names += std::string(1, io.m_cTyp) + std::to_string(io.m_nNr) + ":" + io.m_strBez.Str() + " ";
    EXPECT_EQ(names, "E1:0000102-E1_2 E2:0000102-E2_4 E3:0000102-E2_3 A2:0000102-A1 ");
    EXPECT_EQ(Mngr().CheckUnique(made), 0);

    // A type change adds rows by the rule beside the module's own stored ones: only the new
    // rows whose name another module has move aside.
    Make(made);
    ASSERT_TRUE(Mngr().SetTypeBySnr("0000102", NMldr::eTypTirlo));
    EXPECT_EQ(Rows("SELECT Typ,Nr,Bez FROM MelderEA WHERE MelderSnr = '0000102' ORDER BY Typ,Nr"),
              "A,1,0000102-A1;A,2,0000102-A2_2;E,1,0000102-E1_2;E,2,0000102-E2_4;E,3,0000102-E2_3;E,4,0000102-E4;");
    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA GROUP BY Bez COLLATE TVX_NOCASE HAVING COUNT(*) > 1"), "");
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

// A store that would delete rows links read, or empty their identifiers, is refused with the
// rows and links named; nothing is written and the manager keeps the module as stored. Rows no
// link reads may go.
TEST_F(MldrMngr, StoreKeepsEveryRowThatLinksRead)
{
    const LONG nId = Make(NTest::TypedCard("Pelzan", "0000021"));
    m_links.m_used = {{"0000021-E24", "Lüftung"}, {"0000021-E2", "Vorbereitung (Wartungsgruppe WG 1)"}};
    const std::string stored = Stored();
    struct SCase
    {
        const char* what;
        std::function<void(CCard&)> change;
        const char* lines;
    };
    const SCase cases[] = {
        {"type change",
         [](CCard& c) {
             c.m_strTyp = "Kabo";
             NMldr::CMngr::FitIoToType(c);
         },
         "0000021-E24 in der Verknüpfung 'Lüftung'"},
        {"emptied",
         [](CCard& c) {
             for (CCard::CIo& io : c.m_arrIo)
                 if (io.m_strBez == "0000021-E2")
                     io.m_strBez.Empty();
         },
         "0000021-E2 in der Verknüpfung 'Vorbereitung (Wartungsgruppe WG 1)'"},
        {"row dropped", [](CCard& c) { std::erase_if(c.m_arrIo, [](const CCard::CIo& io) { return io.m_nNr >= 2; }); },
         "0000021-E2 in der Verknüpfung 'Vorbereitung (Wartungsgruppe WG 1)'\r\n0000021-E24 in der Verknüpfung "
         "'Lüftung'"},
    };
    for (const SCase& c : cases)
    {
        CCard card = Load(nId);
        c.change(card);
        try
        {
            Mngr().OnModifyCard(&card);
            ADD_FAILURE() << c.what << " stored";
        }
        catch (const NMldr::CIoUsedExcp& e)
        {
            EXPECT_STREQ(e.GetText(),
                         (std::string("Der Melder kann nicht gespeichert werden: diese Ein-/Ausgänge entfielen oder "
                                      "verlören ihre Kennung, werden aber noch benutzt:\r\n\n") +
                          c.lines + "\r\n\nBitte zuerst aus den Verknüpfungen entfernen.")
                             .c_str())
                << c.what;
        }
        EXPECT_EQ(Stored(), stored) << c.what;
        EXPECT_TRUE(m_links.m_renames.empty()) << c.what;
        NMldr::CCard* pCard = nullptr;
        Mngr().GetCard(&pCard);
        EXPECT_EQ(pCard->m_arrIo.size(), 24U) << c.what << ": the manager holds the module as stored";
    }
    // Without E24 read by a link, the type change drops the rows.
    m_links.m_used.erase("0000021-E24");
    CCard card = Load(nId);
    card.m_strTyp = "Kabo";
    NMldr::CMngr::FitIoToType(card);
    ASSERT_TRUE(Mngr().OnModifyCard(&card));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM MelderEA"), "4;");
}

// A type change names the kept rows by the rule for their place on the new type; rows the user
// named keep their names.
TEST_F(MldrMngr, ChangedTypeRenamesRowsNamedByTheRule)
{
    struct SCase
    {
        const char* from;
        const char* to;
        const char* renamed; // the output 2 named by the user: keeps its name
        std::vector<std::string> names;
    };
    const SCase cases[] = {
        {"Tirl", "Tirlo", nullptr, {"1-E1", "1-E2", "1-E3", "1-A2", "1-E4", "1-A1"}},
        {"Tirl", "Tirlo", "Klappe Süd", {"1-E1", "1-E2", "1-E3", "Klappe Süd", "1-E4", "1-A1"}},
        {"Tirlo", "Tirl", nullptr, {"1-E1", "1-E2", "1-E3", "1-A1"}},
        {"Rusk", "Tirl", nullptr, {"1-E1", "1-E2", "1-E3", "1-A1"}},
        {"Tirl", "Rusk", nullptr, {"1-E1", "1-E2", "1-E3", "1-A2", "1-A1"}},
        {"Kabo", "Pelzan", nullptr, {"1-E1", "1-E2", "1-E3", "1-E4"}},
    };
    for (const SCase& c : cases)
    {
        CCard card = NTest::TypedCard(c.from, "1");
        for (CCard::CIo& io : card.m_arrIo)
            if (c.renamed && io.m_cTyp == 'A' && io.m_nNr == 2)
                io.m_strBez = c.renamed;
        NMldr::CMngr::ChangeType(card, c.to);
        EXPECT_EQ(card.m_strTyp, c.to);
        std::vector<std::string> names;
        for (const CCard::CIo& io : card.m_arrIo)
            names.push_back(io.m_strBez.Str());
        if (std::string(c.to) == "Pelzan")
            names.resize(4);
        EXPECT_EQ(names, c.names) << c.from << " -> " << c.to;
        EXPECT_EQ(Mngr().CheckUnique(card), 0) << c.from << " -> " << c.to;
    }
}

// The module's own stored rows do not hold names against it: a Tirl stored as a Tirlo, its output
// renamed in the links to the name it has on the Tirlo.
TEST_F(MldrMngr, TirlStoredAsTirloFollowsItsOutputInTheLinks)
{
    const LONG nId = Make(NTest::TypedCard("Tirl", "0000031"));
    CCard card = Load(nId);
    NMldr::CMngr::ChangeType(card, "Tirlo");
    ASSERT_EQ(Mngr().CheckUnique(card), 0);
    ASSERT_TRUE(Mngr().OnModifyCard(&card));
    EXPECT_EQ(m_links.m_renames, (std::vector<std::pair<std::string, std::string>>{{"0000031-A1", "0000031-A2"}}));
    EXPECT_EQ(Rows("SELECT Typ,Nr,Bez FROM MelderEA ORDER BY Typ,Nr"),
              "A,1,0000031-A1;A,2,0000031-A2;E,1,0000031-E1;E,2,0000031-E2;E,3,0000031-E3;E,4,0000031-E4;");
    // Another module's row still holds its name against it.
    Mngr().OnCloseCard();
    const LONG nOther = Make(NTest::TypedCard("Kabo", "0000032"));
    CCard other = Load(nOther);
    other.m_arrIo.front().m_strBez = "0000031-A1";
    EXPECT_EQ(Mngr().CheckUnique(other), 2);
}

// A serial another module has, as text or as the same number: CheckUnique refuses it and the
// refusal names that module.
TEST_F(MldrMngr, SerialOfAnotherModuleIsFoundAndNamed)
{
    CCard first = NTest::TypedCard("Tirl", "0000011", 3);
    first.m_strOrt = "Keller";
    Make(first);
    const LONG nId = Make(NTest::TypedCard("Kabo", ""));
    for (const char* pszSnr : {"0000011", "11", "011"})
    {
        CCard card = Load(nId);
        card.m_strSnr = pszSnr;
        EXPECT_EQ(Mngr().CheckUnique(card), 1) << pszSnr;
        EXPECT_STREQ(Mngr().SnrTakenText(card).GetString(),
                     (std::string("Melder bereits vorhanden.\r\n\nDie Seriennummer ") + pszSnr +
                      " hat schon der Melder D0000011 (Tirl, Bus-Nr. 003, Einbauort Keller).\r\n\nSpeichern nicht "
                      "möglich.")
                         .c_str());
    }
    CCard card = Load(nId);
    card.m_strSnr = "0000012";
    EXPECT_EQ(Mngr().CheckUnique(card), 0);
}
