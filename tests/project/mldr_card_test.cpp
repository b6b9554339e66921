/*
 * Tests the module data layer directly, with no database: the state texts, the type table, the I/O
 * rows and cards, and the serial rules. The state and type checks turn codes into texts and back,
 * and show which inputs fall out of range. The row and card checks fix which fields take part in
 * equality, copying, lookup and the bit-to-value mapping. The serial checks fix how a serial's
 * text becomes a number, how it is stored, and when two serials name the same module.
 */
#include "project/mldr_card.h"
#include "project/mldr_mngr.h"
#include "project/mldr_typ.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using NMldr::CCard;
using NMldr::CTyp;

// StateToText maps only 0, 1 and 2, to "Aus", "An" and "*"; every other value, negative or above
// 2, gives "?".
TEST(MldrStateText, ToText)
{
    const struct
    {
        int nState;
        const char* pszText;
    } cases[] = {{0, "Aus"}, {1, "An"}, {2, "*"}, {3, "?"}, {5, "?"}, {-1, "?"}, {99, "?"}};
    for (const auto& c : cases)
        EXPECT_EQ(NMldr::StateToText(c.nState), c.pszText) << c.nState;
}

// StateFromText matches the three texts exactly and gives 99 for anything else, so the "?" that
// StateToText writes does not come back as a state.
TEST(MldrStateText, FromTextIsExactAndCaseSensitive)
{
    const struct
    {
        const char* pszText;
        int nState;
    } cases[] = {{"An", 1}, {"Aus", 0}, {"*", 2}, {"an", 99}, {"AUS", 99}, {"", 99}, {" An", 99}, {"?", 99}};
    for (const auto& c : cases)
        EXPECT_EQ(NMldr::StateFromText(c.pszText), c.nState) << c.pszText;
}

// The list order An, Aus, * is not the state order 0, 1, 2: entry 0 is "An", which is state 1, so
// a position in the list is not a state value.
TEST(MldrStateText, ChoiceListInOrder)
{
    const auto pList = NMldr::NewStateTextList();
    ASSERT_EQ(pList->GetSize(), 3);
    EXPECT_EQ((*pList)[0], "An");
    EXPECT_EQ((*pList)[1], "Aus");
    EXPECT_EQ((*pList)[2], "*");
}

TEST(MldrTyp, CodeFromName)
{
    const struct
    {
        const char* pszName;
        int nCode;
    } cases[] = {{"Kabo", 1},  {"Tirl", 2},  {"Duvo", 3},   {"Pelwen", 4}, {"Pelzan", 5}, {"Rusk", 6},
                 {"Tirlo", 7}, {"DISPQ", 8}, {"PELZAN", 5}, {"pelwen", 4}, {"kabo", 0},   {"TIRL", 0},
                 {"Dispq", 0}, {"Kabo ", 0}, {"", 0},       {"Tir", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CTyp::CodeFromName(c.pszName), c.nCode) << c.pszName;
}

TEST(MldrTyp, NameFromCode)
{
    // NameFromCode covers only codes 1 to 8; 0, 9 and negative codes give the empty name.
    EXPECT_EQ(CTyp::NameFromCode(1), "Kabo");
    EXPECT_EQ(CTyp::NameFromCode(8), "DISPQ");
    EXPECT_EQ(CTyp::NameFromCode(0), "");
    EXPECT_EQ(CTyp::NameFromCode(9), "");
    EXPECT_EQ(CTyp::NameFromCode(-1), "");
}

TEST(MldrTyp, EntryFromNameTakesTheTableName)
{
    // The entry keeps the table's spelling, not the text passed in.
    const CTyp typ("pelwen");
    EXPECT_EQ(typ.m_nCode, NMldr::eTypPelwen);
    EXPECT_EQ(typ.m_strName, "Pelwen");
    EXPECT_EQ(typ.m_nOutCount, 24);
    EXPECT_EQ(typ.m_nKind, 0);

    // An unknown name leaves a wholly empty entry: code none, no name, no counts, no row lists.
    const CTyp none("Unbekannt");
    EXPECT_EQ(none.m_nCode, NMldr::eTypNone);
    EXPECT_EQ(none.m_strName, "");
    EXPECT_EQ(none.m_nInCount + none.m_nOutCount, 0);
    EXPECT_TRUE(none.m_arrIn.empty() && none.m_arrOut.empty());
}

TEST(MldrTyp, BuildReplacesTheWholeEntry)
{
    // Tirl is checked for output offset 1 first, so the Duvo value 0 afterwards shows that Build
    // overwrote it rather than kept it.
    CTyp typ("Tirl");
    ASSERT_EQ(typ.m_nOutOffs, 1);
    typ.Build(NMldr::eTypDuvo);
    EXPECT_EQ(typ.m_strName, "Duvo");
    EXPECT_EQ(typ.m_nOutOffs, 0);
    EXPECT_EQ(typ.m_arrIn.size(), 2u);
    EXPECT_EQ(typ.m_arrOut.size(), 2u);

    // An unknown code leaves nothing of the type before.
    typ.Build(9);
    EXPECT_EQ(typ.m_nCode, NMldr::eTypNone);
    EXPECT_EQ(typ.m_strName, "");
    EXPECT_EQ(typ.m_nInCount + typ.m_nOutCount + typ.m_nInOffs + typ.m_nOutOffs, 0);
    EXPECT_TRUE(typ.m_arrIn.empty() && typ.m_arrOut.empty());
}

TEST(MldrTyp, TypeTableHoldsTheEightTypesInCodeOrder)
{
    std::vector<CTyp> table(3);
    // Handed three entries, GetTypeTable returns 1 and leaves exactly eight, with code i+1 at
    // index i.
    EXPECT_EQ(NMldr::CMngr::GetTypeTable(table), 1);
    const char* names[] = {"Kabo", "Tirl", "Duvo", "Pelwen", "Pelzan", "Rusk", "Tirlo", "DISPQ"};
    ASSERT_EQ(table.size(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(table[static_cast<std::size_t>(i)].m_nCode, i + 1);
        EXPECT_EQ(table[static_cast<std::size_t>(i)].m_strName, names[i]);
    }
}

// Every field gets a value other than its default, so each single change below makes a row that
// differs from this one.
CCard::CIo MakeIo()
{
    CCard::CIo io;
    io.m_nId = 17;
    io.m_strSnr = "0012345";
    io.m_cTyp = 'A';
    io.m_strBez = "Klappe 1";
    io.m_strNutz = "BSK 1";
    io.m_nBenutzt = 1;
    io.m_nNorm = 1;
    io.m_nNr = 2;
    io.m_nValue = 1;
    io.m_nMgId = 4;
    io.m_strMgCode = "Gruppe A";
    return io;
}

TEST(MldrIo, EqualityComparesEveryStoredFieldButNotTheValue)
{
    const CCard::CIo io = MakeIo();
    CCard::CIo other = io;
    // m_nValue is the only field == ignores, so two rows that differ only in their current value
    // are still equal.
    other.m_nValue = 0;
    EXPECT_TRUE(io == other);
    EXPECT_FALSE(io != other);

    const std::function<void(CCard::CIo&)> changes[] = {
        [](CCard::CIo& x) { x.m_nId = 18; },          [](CCard::CIo& x) { x.m_strSnr = "0012346"; },
        [](CCard::CIo& x) { x.m_cTyp = 'E'; },        [](CCard::CIo& x) { x.m_strBez = "klappe 1"; },
        [](CCard::CIo& x) { x.m_strNutz = "BSK 2"; }, [](CCard::CIo& x) { x.m_nBenutzt = 0; },
        [](CCard::CIo& x) { x.m_nNorm = 2; },         [](CCard::CIo& x) { x.m_nNr = 1; },
        [](CCard::CIo& x) { x.m_nMgId = 5; },         [](CCard::CIo& x) { x.m_strMgCode = "Gruppe B"; },
    };
    int i = 0;
    for (const auto& change : changes)
    {
        CCard::CIo changed = io;
        change(changed);
        // Each change touches one field; a change that still compared equal would show that field
        // is left out of ==.
        EXPECT_TRUE(io != changed) << "change " << i;
        ++i;
    }
}

CCard MakeCard()
{
    CCard card;
    card.m_nId = 7;
    card.m_strSnr = "0012345";
    card.m_strTyp = "Tirl";
    card.m_strDevType = "BSK";
    card.m_strOrt = "Keller";
    card.m_strGruppe = "G1";
    card.m_nBus = 3;
    card.m_nVdw = 2;
    card.m_nRegNr = 3;
    card.m_nNorm = 1;
    card.m_nBenutzt = 0;
    card.m_arrIo.push_back(MakeIo());
    return card;
}

TEST(MldrCard, ClearSetsTheEmptyModule)
{
    CCard card = MakeCard();
    card.Clear();
    EXPECT_EQ(card.m_nId, 0);
    EXPECT_EQ(card.m_strSnr, "");
    EXPECT_EQ(card.m_strTyp, "");
    EXPECT_EQ(card.m_strDevType, "");
    EXPECT_EQ(card.m_strOrt, "");
    EXPECT_EQ(card.m_strGruppe, "");
    EXPECT_EQ(card.m_nBus + card.m_nVdw + card.m_nRegNr + card.m_nNorm, 0);
    // m_nBenutzt goes to 1 on Clear, not 0, while every other number goes to 0 and every text and
    // the row list are emptied.
    EXPECT_EQ(card.m_nBenutzt, 1);
    EXPECT_TRUE(card.m_arrIo.empty());
}

TEST(MldrCard, AssignmentCopiesEverythingAndReplacesOldRows)
{
    const CCard card = MakeCard();
    CCard copy;
    copy.m_arrIo.resize(3);
    copy = card;
    EXPECT_TRUE(copy == card);
    // The three rows the target held before are replaced, not merged, and m_nValue is copied even
    // though == does not compare it.
    ASSERT_EQ(copy.m_arrIo.size(), 1u);
    EXPECT_EQ(copy.m_arrIo[0].m_nValue, 1);

    CCard constructed(card);
    EXPECT_TRUE(constructed == card);
}

TEST(MldrCard, EqualityLooksAtFieldsAndRowsInOrder)
{
    const CCard card = MakeCard();
    const std::function<void(CCard&)> changes[] = {
        [](CCard& x) { x.m_nId = 8; },
        [](CCard& x) { x.m_strSnr = "0012346"; },
        [](CCard& x) { x.m_strTyp = "Rusk"; },
        [](CCard& x) { x.m_strDevType = "ERK"; },
        [](CCard& x) { x.m_strOrt = "keller"; },
        [](CCard& x) { x.m_strGruppe = "G2"; },
        [](CCard& x) { x.m_nBus = 4; },
        [](CCard& x) { x.m_nVdw = 4; },
        [](CCard& x) { x.m_nRegNr = 4; },
        [](CCard& x) { x.m_nNorm = 0; },
        [](CCard& x) { x.m_nBenutzt = 1; },
        [](CCard& x) { x.m_arrIo.push_back(MakeIo()); },
        [](CCard& x) { x.m_arrIo[0].m_strBez = "Klappe 2"; },
    };
    int i = 0;
    for (const auto& change : changes)
    {
        CCard changed = card;
        change(changed);
        EXPECT_TRUE(changed != card) << "change " << i;
        ++i;
    }

    // Same rows in another order differ.
    CCard a = card;
    a.m_arrIo.push_back(MakeIo());
    a.m_arrIo[1].m_nNr = 3;
    CCard b = a;
    std::swap(b.m_arrIo[0], b.m_arrIo[1]);
    // Rows are compared by position, so the same two rows in swapped order make the cards differ.
    EXPECT_TRUE(a != b);

    // The actual values of rows do not count.
    CCard c = card;
    c.m_arrIo[0].m_nValue = 0;
    EXPECT_TRUE(c == card);
}

TEST(MldrCard, FindIoCopiesTheFirstMatch)
{
    CCard card = MakeCard();
    CCard::CIo second = MakeIo();
    second.m_strBez = "Zweite";
    card.m_arrIo.push_back(second);

    CCard::CIo found;
    // Two rows match 'A' with number 2; the earlier one, "Klappe 1", is the one copied.
    EXPECT_TRUE(card.FindIo('A', 2, found));
    EXPECT_EQ(found.m_strBez, "Klappe 1");

    CCard::CIo untouched = MakeIo();
    untouched.m_strBez = "vorher";
    EXPECT_FALSE(card.FindIo('E', 2, untouched));
    EXPECT_FALSE(card.FindIo('A', 3, untouched));
    // On a miss FindIo returns false and leaves the out row as it was.
    EXPECT_EQ(untouched.m_strBez, "vorher");
}

TEST(MldrCard, SetValuesTakesTheBitOfEachRowsNumber)
{
    CCard card;
    const struct
    {
        char cTyp;
        BYTE nNr;
    } rows[] = {{'E', 1}, {'E', 2}, {'E', 24}, {'E', 0}, {'A', 1}, {'A', 2}, {'M', 1}, {'E', 32}, {'E', 200}};
    for (const auto& r : rows)
    {
        CCard::CIo io;
        io.m_cTyp = r.cTyp;
        io.m_nNr = r.nNr;
        io.m_nValue = 1;
        card.m_arrIo.push_back(io);
    }

    // Input numbers n from 1 to 32 read bit n-1: E1 reads bit 0 (0), E2 bit 1 (1), E24 bit 23 (1),
    // E32 bit 31 (1); E0 reads bit 0, E200 has no bit and gives 0, and the A and M rows keep their
    // 1.
    EXPECT_EQ(card.SetInputValues(0x80800002u), 9);
    const BYTE afterInputs[] = {0, 1, 1, 0, 1, 1, 1, 1, 0};
    for (std::size_t i = 0; i < card.m_arrIo.size(); ++i)
        EXPECT_EQ(card.m_arrIo[i].m_nValue, afterInputs[i]) << "row " << i;

    // Only 'A' rows change here: A1 reads bit 0 and becomes 1, A2 reads bit 1 and becomes 0; every
    // E and M row keeps its value.
    EXPECT_EQ(card.SetOutputValues(0x00000001u), 9);
    const BYTE afterOutputs[] = {0, 1, 1, 0, 1, 0, 1, 1, 0};
    for (std::size_t i = 0; i < card.m_arrIo.size(); ++i)
        EXPECT_EQ(card.m_arrIo[i].m_nValue, afterOutputs[i]) << "row " << i;

    // Number 0 takes bit 0.
    card.SetInputValues(1);
    EXPECT_EQ(card.m_arrIo[0].m_nValue, 1);
    // E1 and E0 both read bit 0, so a mask of 1 sets both rows.
    EXPECT_EQ(card.m_arrIo[3].m_nValue, 1);
}

} // namespace

// A serial is a whole number the unit writes in its lines' seven places; leading zeros past
// them are no other number. SnrToStore keeps a serial's text unless it is longer than those places.
TEST(MldrSnr, OnlyNumbersTheUnitsLinesCarry)
{
    // A serial's number is its digits read as a whole number, 1 to 9999999 after leading zeros;
    // "00000000105" gives 105 and is stored padded to seven digits as "0000105".
    const struct
    {
        const char* text;
        long nNumber;
        const char* pszStored;
    } cases[] = {{"0012345", 12345, "0012345"},
                 {"1", 1, "1"},
                 {"012", 12, "012"},
                 {"9999999", 9999999, "9999999"},
                 {"09999999", 9999999, "9999999"},
                 {"00000000105", 105, "0000105"},
                 {"10000000", 0, "10000000"},
                 {"16777215", 0, "16777215"},
                 {"016777215", 0, "016777215"},
                 {"0", 0, "0"},
                 {"0000000", 0, "0000000"},
                 {"", 0, ""},
                 {"A1234", 0, "A1234"},
                 {"12 34", 0, "12 34"},
                 {" 105", 0, " 105"},
                 {"-5", 0, "-5"},
                 {"+5", 0, "+5"},
                 {"1e3", 0, "1e3"},
                 {"0x12", 0, "0x12"},
                 {"99999999999999999999999", 0, "99999999999999999999999"}};
    // Text longer than seven places is shortened only when its number is valid, so "10000000" and
    // "016777215" keep their text because their number is 0.
    for (const auto& c : cases)
    {
        EXPECT_EQ(NMldr::SnrNumber(c.text), c.nNumber) << c.text;
        EXPECT_EQ(NMldr::IsValidSnr(c.text), c.nNumber != 0) << c.text;
        EXPECT_EQ(NMldr::SnrToStore(c.text).Str(), c.pszStored) << c.text;
    }
    EXPECT_STREQ(NMldr::SnrRuleText().GetString(),
                 "Die Seriennummer muß eine ganze Zahl im Bereich 1 - 9999999 sein (nur Ziffern).");
}

// Two serials name one module when they are the same number, whatever the leading zeros; a text
// that is no number only as the same text.
TEST(MldrSnr, SameModuleBySerialNumber)
{
    const struct
    {
        const char* a;
        const char* b;
        bool bSame;
    } cases[] = {{"0000002", "2", true},   {"002", "0000002", true},
                 {"0", "0000000", true},   {"12", "120", false},
                 {"12", "0000021", false}, {"A12", "a12", true},
                 {"A12", "A012", false},   {"", "0", false},
                 {"", "", true},           {"99999999999", "099999999999", true},
                 {"Ä12", "ä12", true},     {"00000000105", "105", true}};
    // Digit texts compare by value past any length, so "99999999999" equals "099999999999", while
    // other texts compare ignoring case ("A12" and "a12", "Ä12" and "ä12") but keep their zeros,
    // so "A12" is not "A012".
    for (const auto& c : cases)
    {
        EXPECT_EQ(NMldr::SameSnr(c.a, c.b), c.bSame) << c.a << " " << c.b;
        // Each pair is also checked in reverse, since a same-module test must not depend on
        // argument order.
        EXPECT_EQ(NMldr::SameSnr(c.b, c.a), c.bSame) << c.b << " " << c.a;
    }
}
