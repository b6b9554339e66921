/*
 * Tests NUsr::CCard as a plain value: its list of rights, equality over every field, Clear and
 * CopyFrom. Rights form an ordered list in which AddRight appends only a right not yet held, and
 * RemoveRight reports whether one was removed. CopyFrom and IsEqual take the base NMr::CCard and
 * are expected to throw NLib::CExcp when handed another class derived from it.
 */
#include "app/core/usrcard.h"

#include "framework/excp.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

// Every field differs from a default card, so each single change in the equality test makes a
// difference.
NUsr::CCard Sample()
{
    NUsr::CCard card;
    card.m_nId = 7;
    card.m_strName = "MEIER";
    card.m_strFullName = "Meier, Wartung";
    card.m_strPassword = "pbkdf2-sha256$...";
    card.m_nLevel = 1;
    card.m_strText5 = "fünf";
    card.m_strText6 = "sechs";
    card.m_rights = {NUsr::RIGHT_WRTN, NUsr::RIGHT_SIM};
    return card;
}

TEST(UsrCard, RightsAreAddedOnceRemovedAndKeptInOrder)
{
    struct CStep
    {
        char op; // '+' add, '-' remove
        int nRight;
        BOOL bResult; // of a removal
        std::vector<int> after;
    };
    const CStep steps[] = {
        {'+', 2, TRUE, {2}},       {'+', 1, TRUE, {2, 1}},    {'+', 2, TRUE, {2, 1}}, // already held: unchanged
        {'-', 3, FALSE, {2, 1}},   {'+', 4, TRUE, {2, 1, 4}}, {'-', 1, TRUE, {2, 4}},
        {'+', 1, TRUE, {2, 4, 1}}, // added again: at the end
    };
    NUsr::CCard card;
    for (const auto& s : steps)
    {
        if (s.op == '+')
            card.AddRight(s.nRight);
        else
            EXPECT_EQ(card.RemoveRight(s.nRight), s.bResult) << s.nRight;
        EXPECT_EQ(card.m_rights, s.after);
        // HasRight must agree with the list after every step, for held and unheld rights 1 to 4
        // alike.
        for (int r = 1; r <= 4; ++r)
            EXPECT_EQ(card.HasRight(r) != 0, std::find(s.after.begin(), s.after.end(), r) != s.after.end());
    }
}

TEST(UsrCard, EveryFieldAndTheOrderOfRightsCountForEquality)
{
    const NUsr::CCard base = Sample();
    // Each lambda changes one thing. Some changes are slight: only the case of the name, only the
    // umlaut in Text5, or only the order of the same two rights.
    const std::vector<std::function<void(NUsr::CCard&)>> changes = {
        [](NUsr::CCard& c) { c.m_nId = 8; },
        [](NUsr::CCard& c) { c.m_strName = "meier"; },
        [](NUsr::CCard& c) { c.m_strFullName = ""; },
        [](NUsr::CCard& c) { c.m_strPassword = "x"; },
        [](NUsr::CCard& c) { c.m_nLevel = 0; },
        [](NUsr::CCard& c) { c.m_strText5 = "funf"; },
        [](NUsr::CCard& c) { c.m_strText6 = ""; },
        [](NUsr::CCard& c) {
            c.m_rights = {NUsr::RIGHT_SIM, NUsr::RIGHT_WRTN};
        },
        [](NUsr::CCard& c) { c.RemoveRight(NUsr::RIGHT_SIM); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i)
    {
        // Each copy is checked equal first, then unequal in both directions after its change, then
        // equal again once CopyFrom has restored it.
        NUsr::CCard other = base;
        EXPECT_TRUE(other.IsEqual(base));
        changes[i](other);
        EXPECT_FALSE(other.IsEqual(base)) << "change " << i;
        EXPECT_FALSE(base.IsEqual(other)) << "change " << i;
        other.CopyFrom(base);
        EXPECT_TRUE(other.IsEqual(base)) << "change " << i;
    }
}

TEST(UsrCard, ClearEmptiesEveryField)
{
    NUsr::CCard card = Sample();
    card.Clear();
    EXPECT_TRUE(card.IsEqual(NUsr::CCard()));
    EXPECT_EQ(card.m_nId, 0);
    EXPECT_EQ(card.m_nLevel, 0);
    EXPECT_TRUE(card.m_rights.empty());
}

class COtherCard : public NMr::CCard
{
  public:
    // Accepts anything, so any refusal in the test below can only come from NUsr::CCard.
    void CopyFrom(const NMr::CCard&) override
    {
    }
    BOOL IsEqual(const NMr::CCard&) const override
    {
        return TRUE;
    }
};

TEST(UsrCard, OtherCardClassesAreRefused)
{
    NUsr::CCard card = Sample();
    const COtherCard other;
    // Returns the exception's text, or "no exception" if none was thrown, so a missing throw fails
    // the comparison instead of ending the test.
    const auto text = [](const std::function<void()>& fn) {
        try
        {
            fn();
        }
        catch (const NLib::CExcp& e)
        {
            return std::string(e.GetText());
        }
        return std::string("no exception");
    };
    EXPECT_EQ(text([&] { card.CopyFrom(other); }), "Copy From exception");
    EXPECT_EQ(text([&] { card.IsEqual(other); }), "Is Equal exception");
    // A refused copy must leave the card as Sample() built it.
    EXPECT_TRUE(card.IsEqual(Sample())) << "a refused copy changes nothing";
}

} // namespace
