// Lookups, lists and checks of the module manager.
#include "tests/project/mldr_fixture.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using NMldr::CCard;

// The values of a lookup's answer, separated by blanks.
template <class... Ts> std::string Answer(const Ts&... values)
{
    // Prints each value through a fold over the pack. CString goes through Str(), and anything
    // else through unary +, so byte-sized numbers and BOOL print as digits: TRUE, "x" and WORD 7
    // give "1 x 7".
    std::ostringstream out;
    bool bFirst = true;
    const auto put = [&](const auto& v) {
        out << (bFirst ? "" : " ");
        bFirst = false;
        // decay_t strips const and the reference, so a const CString& argument takes the CString
        // branch.
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, CString>)
            out << v.Str();
        else
            out << +v;
    };
    (put(values), ...);
    return out.str();
}

// Marks rows without an id with "(no id)", and prints "null" when there is no array.
std::string Names(const NMldr::CMngr::TIoArray* pArray)
{
    if (!pArray)
        return "null";
    std::string out;
    for (const CCard::CIo& io : *pArray)
        out += std::string(io.m_strBez.Str()) + (io.m_nId ? "" : "(no id)") + ";";
    return out;
}

// A Tirl module on the bus, a Kabo module off it, markers, a row whose module is gone and a
// link that drives the Tirl's output.
class MldrLookup : public NTest::CMldrFixture
{
  protected:
    // Tirl sits on bus 7 with an umlaut name and a quoted name. Kabo sits off the bus with its
    // generated names "0000010-E1" to "-E4".
    void SetUp() override
    {
        NTest::CMldrFixture::SetUp();
        CCard tirl = NTest::TypedCard("Tirl", "0000020", 7);
        tirl.m_strOrt = "Treppenhaus";
        tirl.m_strGruppe = "OG";
        for (CCard::CIo& io : tirl.m_arrIo)
        {
            if (io.m_cTyp == 'E' && io.m_nNr == 1)
                io.m_strBez = "Klappe Süd E1";
            if (io.m_cTyp == 'E' && io.m_nNr == 2)
                io.m_strBez = "O'Neill E2";
            if (io.m_cTyp == 'A')
                io.m_strBez = "BSK Süd";
        }
        m_nTirl = Make(tirl);
        m_nKabo = Make(NTest::TypedCard("Kabo", "0000010", 0));
        // Two markers with an empty serial, 900 with EABenutzt -1 and 901 with 0, and row 902,
        // whose serial 0000099 has no module.
        Exec("INSERT INTO MelderEA (MelderEAID, MelderSnr, Typ, Bez, EABenutzt, Nr) VALUES "
             "(900, '', 'M', 'Merker 1', -1, 5), (901, '', 'M', 'Merker 0', 0, 6), "
             "(902, '0000099', 'A', 'Verwaist', -1, 1)");
        // The link names the Tirl output in lower case. BSK Süd still drops out of the unlinked
        // outputs below, so that match ignores case.
        Exec("INSERT INTO vkoF_VrknAusg (vko_VkId, vko_OutKn, vko_Not) VALUES (1, 'bsk süd', 0)");
    }

    LONG m_nTirl = 0;
    LONG m_nKabo = 0;
};

TEST_F(MldrLookup, AnswersAsATableOfCases)
{
    NMldr::CMngr& m = Mngr();
    // This id is checked again by the "id by name" and "row by id" cases.
    const LONG nE1 = m.GetIoIdByName("Klappe Süd E1");
    ASSERT_NE(nE1, 0);
    // Each lookup starts from out values it must leave alone when it finds nothing.
    const auto position = [&](const char* pszBez) {
        CString snr = "-", typ = "-";
        WORD nr = 99, bus = 99;
        const BOOL b = m.GetIoPosition(pszBez, snr, typ, nr, bus);
        return Answer(b, snr, typ, nr, bus);
    };
    const auto info = [&](const char* pszTyp, int nNr) {
        CString ort = "-", grp = "-", bez = "-";
        WORD norm = 99;
        int used = 99;
        const BOOL b = m.GetIoInfo("0000020", pszTyp, nNr, ort, grp, bez, norm, used);
        return Answer(b, ort, grp, bez, norm, used);
    };
    const auto nameByBus = [&](int nBus) {
        CString bez = "-", ort = "-";
        const BOOL b = m.GetIoNameByBus(nBus, "A", 2, bez, ort);
        return Answer(b, bez, ort);
    };
    // Each case pairs a label, a call and its expected Answer text, such as found flag, serial,
    // kind, number and bus for a position. In "1  M 5 99", the marker has an empty serial and the
    // bus keeps its 99.
    const struct
    {
        const char* pszWhat;
        std::function<std::string()> ask;
        std::string answer;
    } cases[] = {
        {"position of an input, any case and umlaut", [&] { return position("KLAPPE SÜD e1"); }, "1 0000020 E 1 7"},
        {"position of a row of a module off the bus", [&] { return position("0000010-E4"); }, "1 0000010 E 4 0"},
        {"position of a marker leaves the bus position", [&] { return position("Merker 1"); }, "1  M 5 99"},
        {"position of a row whose module is gone", [&] { return position("Verwaist"); }, "0 - - 99 99"},
        {"position of an identifier with a quote", [&] { return position("O'Neill E2"); }, "1 0000020 E 2 7"},
        {"information on an input", [&] { return info("e", 3); }, "1 Treppenhaus OG 0000020-E3 1 0"},
        {"information on a number the module lacks", [&] { return info("A", 1); }, "0 - - - 99 99"},
        {"name by bus position", [&] { return nameByBus(7); }, "1 BSK Süd Treppenhaus"},
        {"name at a bus position without module", [&] { return nameByBus(8); }, "0 - -"},
        {"bus position of a serial",
         [&] {
             WORD bus = 99;
             const BOOL b = m.GetBusBySnr("0000020", bus);
             return Answer(b, bus);
         },
         "1 7"},
        {"bus position of an unknown serial",
         [&] {
             WORD bus = 99;
             const BOOL b = m.GetBusBySnr("0000021", bus);
             return Answer(b, bus);
         },
         "0 99"},
        {"id by name", [&] { return Answer(m.GetIoIdByName("klappe süd E1") == nE1); }, "1"},
        {"id of an unknown name", [&] { return Answer(m.GetIoIdByName("nichts")); }, "0"},
        {"module by serial, without rows",
         [&] {
             // The row pushed in beforehand is gone in the answer's count of 0, so the read
             // replaces the card's rows.
             CCard card;
             card.m_arrIo.push_back(NTest::IoRow('E', 1, "alt"));
             const BOOL b = m.ReadCardBySnr("0000020", card);
             return Answer(b, card.m_nId == m_nTirl, card.m_strTyp, card.m_nBus, card.m_arrIo.size());
         },
         "1 1 Tirl 7 0"},
        {"row by name",
         [&] {
             CCard::CIo io;
             const BOOL b = m.ReadIoByName("bsk SÜD", io);
             // The kind is wrapped in CString so Answer prints the letter, not its code.
             return Answer(b, io.m_strSnr, CString(io.m_cTyp), io.m_nNr, io.m_nBenutzt);
         },
         "1 0000020 A 2 1"},
        {"row by id",
         [&] {
             CCard::CIo io;
             const BOOL b = m.ReadIoById(nE1, io);
             return Answer(b, io.m_strBez);
         },
         "1 Klappe Süd E1"},
        {"row by an unknown id",
         [&] {
             CCard::CIo io;
             io.m_strBez = "-";
             const BOOL b = m.ReadIoById(12345, io);
             return Answer(b, io.m_strBez);
         },
         "0 -"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.ask(), c.answer) << c.pszWhat;
}

TEST_F(MldrLookup, ListsOfFreeAndUsedRows)
{
    // A one-element array shows that each list replaces its content.
    auto pArray = std::make_unique<NMldr::CMngr::TIoArray>(1);
    EXPECT_TRUE(Mngr().GetUnlinkedOutputs(pArray));
    // Merker 0 is absent here but appears in the name list at 724.
    EXPECT_EQ(Names(pArray.get()), "Merker 1;Verwaist;");
    // The list is in name order. Tirl's E3 is absent, and it is the only row with used 0 in the
    // type table.
    EXPECT_TRUE(Mngr().GetUsedIos(pArray));
    EXPECT_EQ(Names(pArray.get()), "0000010-E1;0000010-E2;0000010-E3;0000010-E4;BSK Süd;Klappe Süd E1;Merker 1;"
                                   "O'Neill E2;Verwaist;");
    // "alt" is absent from the result, so the names are replaced, not appended.
    CStringArray names;
    names.Add("alt");
    Mngr().GetUnlinkedOutputNames(names);
    std::string joined;
    for (const CString& name : names)
        joined += std::string(name.Str()) + ";";
    EXPECT_EQ(joined, "Merker 0;Merker 1;Verwaist;");

    // Once every output is driven there is no list, and the previous one is gone.
    Exec("INSERT INTO vkoF_VrknAusg (vko_VkId, vko_OutKn, vko_Not) VALUES (2, 'MERKER 1', 0), (2, 'verwaist', 0)");
    EXPECT_FALSE(Mngr().GetUnlinkedOutputs(pArray));
    // The failed call also resets the caller's pointer.
    EXPECT_EQ(pArray, nullptr);
}

TEST_F(MldrLookup, UniquenessComparesAsTheDatabaseDoes)
{
    const CCard tirl = Load(m_nTirl);
    Mngr().OnCloseCard();
    EXPECT_EQ(Mngr().CheckUnique(tirl), 0) << "the module itself";

    CCard card;
    card.m_strSnr = "0000020";
    // Result 1 stands for a taken serial, and 2 for a taken identifier.
    EXPECT_EQ(Mngr().CheckUnique(card), 1);
    card.m_strSnr.Empty();
    card.m_arrIo = {NTest::IoRow('E', 1, ""), NTest::IoRow('E', 2, "")};
    // Empty identifiers clash neither with stored rows nor with each other.
    EXPECT_EQ(Mngr().CheckUnique(card), 0) << "empty serial and identifiers";
    card.m_arrIo[1].m_strBez = "KLAPPE SÜD e1";
    EXPECT_EQ(Mngr().CheckUnique(card), 2) << "held by another row";
    card.m_arrIo[0].m_strBez = "Neu Ö";
    card.m_arrIo[1].m_strBez = "neu ö";
    EXPECT_EQ(Mngr().CheckUnique(card), 2) << "twice in the card";

    // The row's own id is excluded, so its own name is not taken. A marker's name counts as taken
    // against id 0.
    EXPECT_FALSE(Mngr().IsIoNameTaken("Klappe Süd E1", Mngr().GetIoIdByName("Klappe Süd E1")));
    EXPECT_TRUE(Mngr().IsIoNameTaken("merker 0", 0));
}

TEST_F(MldrLookup, LinkChecksNameTheLinkThatUsesARow)
{
    // The fake matches on the exact text "BSK Süd".
    m_links.m_used["BSK Süd"] = "VK Lüftung";
    const CCard tirl = Load(m_nTirl);
    CString strMsg;
    EXPECT_TRUE(Mngr().CheckIoNotLinked(NTest::IoRow('E', 1, "Klappe Süd E1"), strMsg));
    EXPECT_FALSE(Mngr().CheckIoNotLinked(NTest::IoRow('A', 2, "BSK Süd"), strMsg));
    EXPECT_EQ(strMsg, "Der Ein-/Ausgang BSK Süd ist benutzt. Bitte zuerst aus der Verknüpfung 'VK Lüftung' entfernen.");
    // The card check names the used row and its link.
    EXPECT_FALSE(Mngr().CheckCardNotLinked(tirl, strMsg));
    EXPECT_EQ(strMsg,
              "Melder ist benutzt. Bitte zuerst den Ein-/Ausgang BSK Süd aus der Verknüpfung 'VK Lüftung' entfernen.");
    EXPECT_TRUE(Mngr().CheckCardNotLinked(Load(m_nKabo), strMsg));
}

} // namespace

// The rows read once for many lookups answer as the lookup of each one does: the row of the
// name's very text first, umlauts without regard to case.
TEST_F(MldrLookup, IdentifiersReadOnceAnswerAsTheirLookups)
{
    // Row 950's serial has no module, and it carries MgId 7 so the table's copy of that field can
    // be checked.
    Exec("INSERT INTO MelderEA (MelderEAID, MelderSnr, Typ, Nr, Bez, io_MgId) "
         "VALUES (950, '0000098', 'A', 1, 'Tür Nord', 7)");
    // The table is read once before the loop. Each name is then answered both from the table and
    // from the single-row lookups.
    const NMldr::CMngr::CIoTable ios = Mngr().ReadIoTable();
    for (const char* name : {"BSK Süd", "bsk süd", "TÜR NORD", "tür nord", "merker 1", "O'NEILL E2", "unbekannt", ""})
    {
        SCOPED_TRACE(name);
        NMldr::CCard::CIo io;
        const bool found = Mngr().ReadIoByName(name, io) != FALSE;
        const NMldr::CIoRef* pRow = ios.finder.Find(name);
        // Whether the name is found must agree, including for an unknown name and an empty one.
        ASSERT_EQ(pRow != nullptr, found);
        if (found)
        {
            const NMldr::CCard::CIo& read = ios.byId.at(pRow->nId);
            EXPECT_EQ(read.m_nId, io.m_nId);
            EXPECT_EQ(read.m_nMgId, io.m_nMgId);
            EXPECT_EQ(read.m_strBez, io.m_strBez);
        }
        EXPECT_EQ(pRow ? pRow->nId : 0, Mngr().GetIoIdByName(name));
    }
    EXPECT_EQ(ios.byId.at(ios.finder.Find("TÜR NORD")->nId).m_nMgId, 7);
}
