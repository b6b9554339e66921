/*
 * Checks NMldr::CMngr::FitIoToType, which rebuilds a module card's input and output rows to match
 * its type. Rows turns a fitted card into comparable TRow records in card order, while c_typCases
 * and AppendExpected give the rows each type must end with. The parameterized tests run every type
 * through three checks: an empty module, a module holding kept, duplicate and invalid rows, and a
 * second fit that must change nothing. The plain tests cover single types, the module's used flag,
 * type names that are not accepted, type-name case and an empty serial.
 */
#include "project/mldr_mngr.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{

using NMldr::CCard;

// Holds only the fields the fit decides. The defaulted == lets EXPECT_EQ compare whole vectors of
// rows.
struct TRow
{
    char cTyp;
    int nNr;
    int nNorm;
    int nUsed;
    std::string strBez;

    bool operator==(const TRow&) const = default;
};

// gtest finds this overload by argument-dependent lookup, so a failing comparison prints rows as
// text.
void PrintTo(const TRow& r, std::ostream* os)
{
    *os << r.cTyp << r.nNr << " norm " << r.nNorm << " used " << r.nUsed << " '" << r.strBez << "'";
}

std::vector<TRow> Rows(const CCard& card)
{
    std::vector<TRow> rows;
    for (const CCard::CIo& io : card.m_arrIo)
        rows.push_back({io.m_cTyp, io.m_nNr, io.m_nNorm, io.m_nBenutzt, io.m_strBez.Str()});
    return rows;
}

// The row gets a nonzero id, normal state 2 and used flag 1, so a row kept from the input can be
// told from one the fit generates from the table.
CCard::CIo Io(char cTyp, int nNr, const char* pszBez)
{
    CCard::CIo io;
    io.m_nId = 100 + nNr;
    io.m_cTyp = cTyp;
    // The number is stored as a BYTE. The largest number passed here is a Pelzan's surplus input
    // 25, which fits.
    io.m_nNr = static_cast<BYTE>(nNr);
    io.m_strBez = pszBez;
    io.m_nNorm = 2;
    io.m_nBenutzt = 1;
    return io;
}

// Module used flag 0 and normal state 2, so that rows taking them from the module show it.
CCard Module(const char* pszTyp, const char* pszSnr = "0012345")
{
    CCard card;
    card.m_strTyp = pszTyp;
    card.m_strSnr = pszSnr;
    card.m_nBenutzt = 0;
    card.m_nNorm = 2;
    return card;
}

// {number, normal state, used flag} of each input or output of a type, in position order.
struct TDesc
{
    int nNr;
    int nNorm;
    int nUsed;
};

// For example, Generated(4, 1, 0) gives {1,1,0}, {2,1,0}, {3,1,0} and {4,1,0}.
std::vector<TDesc> Generated(int nCount, int nNorm, int nUsed)
{
    std::vector<TDesc> v;
    for (int p = 1; p <= nCount; ++p)
        v.push_back({p, nNorm, nUsed});
    return v;
}

// The descs are in position order, and a number may differ from its position: Tirl's only output
// is position 1 but number 2.
struct TTypCase
{
    const char* pszTyp;
    std::vector<TDesc> ins;
    std::vector<TDesc> outs;
};

void PrintTo(const TTypCase& c, std::ostream* os)
{
    *os << c.pszTyp;
}

// The inputs and outputs each type must end with (module used flag 0, normal state 2).
const TTypCase c_typCases[] = {
    {"Kabo", Generated(4, 1, 0), {}},
    {"Tirl", {{1, 1, 1}, {2, 0, 1}, {3, 1, 0}}, {{2, 1, 1}}},
    {"Duvo", {{1, 1, 1}, {2, 1, 1}}, {{1, 0, 1}, {2, 0, 1}}},
    {"Pelwen", {}, Generated(24, 0, 0)},
    {"Pelzan", Generated(24, 1, 0), {}},
    {"Rusk", {{1, 1, 1}, {2, 0, 1}, {3, 1, 0}}, {{1, 0, 1}, {2, 1, 1}}},
    {"Tirlo", {{1, 1, 1}, {2, 0, 1}, {3, 1, 1}, {4, 0, 1}}, {{1, 1, 1}, {2, 1, 1}}},
    {"DISPQ", Generated(18, 0, 1), {{1, 1, 1}, {2, 1, 1}}},
};

// Appends descs[nFirst, nEnd). Each name is built from the serial, the kind and the position i+1,
// not from the number, so Tirl's output 2 is expected as "0012345-A1".
void AppendExpected(std::vector<TRow>& rows, char cTyp, const std::vector<TDesc>& descs, std::size_t nFirst,
                    std::size_t nEnd)
{
    for (std::size_t i = nFirst; i < nEnd; ++i)
    {
        const TDesc& d = descs[i];
        rows.push_back({cTyp, d.nNr, d.nNorm, d.nUsed, "0012345-" + std::string(1, cTyp) + std::to_string(i + 1)});
    }
}

class FitIoToType : public ::testing::TestWithParam<TTypCase>
{
};

// Inputs must come before outputs, and generated rows carry no id, value, MgId, MgCode or Nutz.
TEST_P(FitIoToType, EmptyModuleGetsEveryRowOfItsType)
{
    const TTypCase& c = GetParam();
    CCard card = Module(c.pszTyp);
    NMldr::CMngr::FitIoToType(card);

    std::vector<TRow> expected;
    AppendExpected(expected, 'E', c.ins, 0, c.ins.size());
    AppendExpected(expected, 'A', c.outs, 0, c.outs.size());
    EXPECT_EQ(Rows(card), expected);
    for (const CCard::CIo& io : card.m_arrIo)
    {
        EXPECT_EQ(io.m_nId, 0);
        EXPECT_EQ(io.m_nValue, 0);
        EXPECT_EQ(io.m_nMgId, 0);
        EXPECT_EQ(io.m_strMgCode, "");
        EXPECT_EQ(io.m_strNutz, "");
    }
}

// Keeps the first valid input and the last valid output; drops duplicates, numbers outside the
// type, markers and unknown kinds; appends the missing ones after the kept rows.
TEST_P(FitIoToType, KeepsValidRowsDropsTheRestAndAppendsMissing)
{
    const TTypCase& c = GetParam();
    CCard card = Module(c.pszTyp);
    // A type without inputs or outputs uses max 0 and first/last 1, so every row of that kind
    // pushed below is invalid for it.
    const int nMaxIn = c.ins.empty() ? 0 : c.ins.back().nNr;
    const int nMaxOut = c.outs.empty() ? 0 : c.outs.back().nNr;
    const int nFirstIn = c.ins.empty() ? 1 : c.ins.front().nNr;
    const int nLastOut = c.outs.empty() ? 1 : c.outs.back().nNr;

    // The output is pushed before the input, so the expected order shows that kept rows stay in
    // their own order and are not sorted by kind.
    card.m_arrIo.push_back(Io('M', 1, "Merker"));
    card.m_arrIo.push_back(Io('A', nLastOut, "kept output"));
    card.m_arrIo.push_back(Io('E', nFirstIn, "kept input"));
    card.m_arrIo.push_back(Io('E', nFirstIn, "duplicate input"));
    card.m_arrIo.push_back(Io('E', nMaxIn + 1, "surplus input"));
    card.m_arrIo.push_back(Io('E', 0, "input 0"));
    card.m_arrIo.push_back(Io('A', nLastOut, "duplicate output"));
    card.m_arrIo.push_back(Io('A', nMaxOut + 1, "surplus output"));
    card.m_arrIo.push_back(Io('A', 0, "output 0"));
    card.m_arrIo.push_back(Io('e', nFirstIn, "lower-case kind"));
    card.m_arrIo.push_back(Io('X', nFirstIn, "unknown kind"));
    NMldr::CMngr::FitIoToType(card);

    std::vector<TRow> expected;
    // Kept rows keep the norm 2, used 1 and names that Io gave them.
    if (!c.outs.empty())
        expected.push_back({'A', nLastOut, 2, 1, "kept output"});
    if (!c.ins.empty())
        expected.push_back({'E', nFirstIn, 2, 1, "kept input"});
    // Skips the first input and the last output, since the kept rows hold those numbers. For Tirl:
    // kept A2 and E1, then E2 and E3 appended, and no output appended.
    AppendExpected(expected, 'E', c.ins, c.ins.empty() ? 0 : 1, c.ins.size());
    AppendExpected(expected, 'A', c.outs, 0, c.outs.empty() ? 0 : c.outs.size() - 1);
    EXPECT_EQ(Rows(card), expected);
}

TEST_P(FitIoToType, FittedModuleStaysAsItIs)
{
    CCard card = Module(GetParam().pszTyp);
    NMldr::CMngr::FitIoToType(card);
    // Holds a copy so that the second fit can be compared with the first through CCard's ==.
    const CCard fitted = card;
    NMldr::CMngr::FitIoToType(card);
    EXPECT_TRUE(card == fitted);
}

INSTANTIATE_TEST_SUITE_P(EachType, FitIoToType, ::testing::ValuesIn(c_typCases),
                         [](const auto& info) { return std::string(info.param.pszTyp); });

TEST(FitIoToTypeCases, TirlOutputIsNumberTwoNamedByPosition)
{
    CCard card = Module("Tirl");
    NMldr::CMngr::FitIoToType(card);
    // Tirl makes 3 inputs and 1 output, so the output sits at index 3.
    ASSERT_EQ(card.m_arrIo.size(), 4u);
    EXPECT_EQ(card.m_arrIo[3].m_nNr, 2);
    EXPECT_EQ(card.m_arrIo[3].m_strBez, "0012345-A1");

    // Output 1 lies outside the type (the type's outputs begin after offset 1).
    CCard wrong = Module("Tirl");
    wrong.m_arrIo.push_back(Io('A', 1, "Ausgang 1"));
    NMldr::CMngr::FitIoToType(wrong);
    CCard::CIo io;
    EXPECT_FALSE(wrong.FindIo('A', 1, io));
    EXPECT_TRUE(wrong.FindIo('A', 2, io));
}

TEST(FitIoToTypeCases, DuvoWithDuplicateInputAndWrongOutput)
{
    CCard card = Module("Duvo");
    // The first E1 is kept and the second dropped. A5 lies beyond Duvo's two outputs, so A1 and A2
    // are generated with the table's norm 0 and used 1.
    card.m_arrIo.push_back(Io('E', 1, "first"));
    card.m_arrIo.push_back(Io('E', 1, "second"));
    card.m_arrIo.push_back(Io('E', 2, "third"));
    card.m_arrIo.push_back(Io('A', 5, "fourth"));
    NMldr::CMngr::FitIoToType(card);
    const std::vector<TRow> expected = {
        {'E', 1, 2, 1, "first"},
        {'E', 2, 2, 1, "third"},
        {'A', 1, 0, 1, "0012345-A1"},
        {'A', 2, 0, 1, "0012345-A2"},
    };
    EXPECT_EQ(Rows(card), expected);
}

TEST(FitIoToTypeCases, GeneratedRowsTakeTheModulesUsedFlag)
{
    CCard kabo = Module("Kabo");
    // With the module's used flag set to 1, Kabo's rows show 1 where the table, built with flag 0,
    // lists 0. The norm stays at Kabo's 1.
    kabo.m_nBenutzt = 1;
    NMldr::CMngr::FitIoToType(kabo);
    ASSERT_EQ(kabo.m_arrIo.size(), 4u);
    for (const CCard::CIo& io : kabo.m_arrIo)
    {
        EXPECT_EQ(io.m_nBenutzt, 1);
        EXPECT_EQ(io.m_nNorm, 1);
    }
}

TEST(FitIoToTypeCases, UnknownTypeLosesAllRows)
{
    // Lower-case "kabo" is rejected along with an empty and an unknown type, even though "PELZAN"
    // is accepted below.
    for (const char* pszTyp : {"", "Unbekannt", "kabo"})
    {
        CCard card = Module(pszTyp);
        card.m_arrIo.push_back(Io('E', 1, "E1"));
        card.m_arrIo.push_back(Io('A', 1, "A1"));
        NMldr::CMngr::FitIoToType(card);
        EXPECT_TRUE(card.m_arrIo.empty()) << pszTyp;
    }
}

TEST(FitIoToTypeCases, LowerCasePanelNameIsFitted)
{
    CCard card = Module("PELZAN");
    NMldr::CMngr::FitIoToType(card);
    EXPECT_EQ(card.m_arrIo.size(), 24u);
}

TEST(FitIoToTypeCases, ModuleWithoutSerialGetsNamesBeginningWithTheHyphen)
{
    // Rusk makes 3 inputs and 2 outputs. Index 4 is the second output, and its name has nothing
    // before the hyphen.
    CCard card = Module("Rusk", "");
    NMldr::CMngr::FitIoToType(card);
    ASSERT_EQ(card.m_arrIo.size(), 5u);
    EXPECT_EQ(card.m_arrIo[0].m_strBez, "-E1");
    EXPECT_EQ(card.m_arrIo[4].m_strBez, "-A2");
}

} // namespace
