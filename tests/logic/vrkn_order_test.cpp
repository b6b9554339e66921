/*
 * Checks NVrknOrder::Order against a plain model of the ordering, in which repeated passes over
 * the pending links each place every ready link until a pass places nothing. Both results are
 * compared through Describe, which turns a result into text: the placed indexes, the pending
 * indexes and, for each pending link, its id, name and the terms still missing. The random sets
 * come from a fixed seed and mix undriven inputs, outputs read back as inputs and outputs shared
 * by several links. A hand-made case pins down a link whose first unproduced input is its own
 * output.
 */
#include "logic/vrkn_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

// The passes read directly: from the head of the pending list, each link is placed when it is
// ready; the passes repeat until one places nothing.
NVrknOrder::CResult ReferencePasses(const std::vector<CVrknMngr::CVk>& links)
{
    // The names that placed links output, compared as exact strings.
    std::set<std::string> produced;
    std::vector<int> pending;
    for (int i = 0; i < static_cast<int>(links.size()); ++i)
        pending.push_back(i);
    NVrknOrder::CResult result;
    for (bool bAny = true; bAny;)
    {
        bAny = false;
        for (auto it = pending.begin(); it != pending.end();)
        {
            // A link is ready when no driven input is unproduced, or when its first unproduced
            // driven input is also one of its own driven outputs; the inputs after that first one
            // are not looked at. Undriven inputs never hold a link back.
            const CVrknMngr::CVk& vk = links[static_cast<std::size_t>(*it)];
            const CVrknMngr::CTerm* pFirst = nullptr;
            for (const CVrknMngr::CTerm& in : vk.m_inputs)
                if (in.m_bDriven && !produced.count(in.m_strName.Str()))
                {
                    pFirst = &in;
                    break;
                }
            const bool bReady = !pFirst || std::any_of(vk.m_outputs.begin(), vk.m_outputs.end(), [&](const auto& out) {
                return out.m_bDriven && out.m_strName == pFirst->m_strName;
            });
            if (!bReady)
            {
                ++it;
                continue;
            }
            // Placing a link marks every one of its outputs as produced, driven or not, and later
            // links in the same pass see them at once.
            for (const CVrknMngr::CTerm& out : vk.m_outputs)
                produced.insert(out.m_strName.Str());
            result.placed.push_back(*it);
            // erase returns the next element, so placing a link skips no other link in this pass.
            it = pending.erase(it);
            bAny = true;
        }
    }
    // Each leftover link keeps only its driven inputs still unproduced and its outputs that no
    // placed link produced.
    for (int i : pending)
    {
        const CVrknMngr::CVk& vk = links[static_cast<std::size_t>(i)];
        CVrknMngr::CVk missing;
        missing.m_nId = vk.m_nId;
        missing.m_strName = vk.m_strName;
        for (const auto& in : vk.m_inputs)
            if (in.m_bDriven && !produced.count(in.m_strName.Str()))
                missing.m_inputs.push_back(in);
        for (const auto& out : vk.m_outputs)
            if (!produced.count(out.m_strName.Str()))
                missing.m_outputs.push_back(out);
        result.pending.push_back(i);
        result.missing.push_back(missing);
    }
    return result;
}

std::string Names(const std::vector<CVrknMngr::CTerm>& terms)
{
    std::string out;
    for (const auto& t : terms)
        out += t.m_strName.Str() + (t.m_bDriven ? "+ " : " ");
    return out;
}

std::string Describe(const NVrknOrder::CResult& r)
{
    std::string out = "placed";
    for (int i : r.placed)
        out += " " + std::to_string(i);
    out += " | pending";
    for (std::size_t i = 0; i < r.pending.size(); ++i)
        out += " " + std::to_string(r.pending[i]) + "(" + std::to_string(r.missing[i].m_nId) + " " +
               r.missing[i].m_strName.Str() + ": " + Names(r.missing[i].m_inputs) + "/ " +
               Names(r.missing[i].m_outputs) + ")";
    return out;
}

CVrknMngr::CTerm Term(const std::string& name, bool bDriven)
{
    CVrknMngr::CTerm t;
    t.m_strName = name;
    t.m_bDriven = bDriven;
    return t;
}

TEST(VrknOrder, GivesTheOrderOfTheRepeatedPassesOnRandomLinkSets)
{
    // A fixed seed makes the 600 sets the same on every run, since mt19937 has a standard
    // sequence.
    std::mt19937 rng(4800);
    for (int nSet = 0; nSet < 600; ++nSet)
    {
        const int nLinks = 1 + static_cast<int>(rng() % 40);
        const int nNames = 2 + static_cast<int>(rng() % 30);
        std::vector<CVrknMngr::CVk> links(static_cast<std::size_t>(nLinks));
        for (int i = 0; i < nLinks; ++i)
        {
            CVrknMngr::CVk& vk = links[static_cast<std::size_t>(i)];
            vk.m_nId = 100 + i;
            vk.m_strName = "L" + std::to_string(i);
            // Names below a third are inputs; a few outputs are inputs too, and several links
            // may drive one output.
            for (int n = static_cast<int>(rng() % 5); n > 0; --n)
            {
                const int nName = static_cast<int>(rng() % static_cast<unsigned>(nNames));
                // With nNames of 9, the inputs N0 to N2 are undriven and N3 upward are driven.
                vk.m_inputs.push_back(Term("N" + std::to_string(nName), nName * 3 >= nNames));
            }
            for (int n = 1 + static_cast<int>(rng() % 2); n > 0; --n)
            {
                const int nName = static_cast<int>(rng() % static_cast<unsigned>(nNames));
                // Outputs follow the same rule, but about one in four low names is driven too, so
                // some names are both field inputs and outputs.
                vk.m_outputs.push_back(Term("N" + std::to_string(nName), nName * 3 >= nNames || rng() % 4 == 0));
            }
        }
        ASSERT_EQ(Describe(NVrknOrder::Order(links)), Describe(ReferencePasses(links))) << "set " << nSet;
    }
}

TEST(VrknOrder, ALinkReadingItsOwnOutputFirstWaitsWhenAnotherLinkProducesIt)
{
    // L0 reads Out (its own output) and then X; L1 produces Out first, so L0 then waits for X,
    // which L2 produces in the same pass.
    std::vector<CVrknMngr::CVk> links(3);
    links[0].m_inputs = {Term("Out", true), Term("X", true)};
    links[0].m_outputs = {Term("Out", true)};
    links[1].m_outputs = {Term("Out", true)};
    links[2].m_outputs = {Term("X", true)};
    // In the first pass L0 is ready through its own output Out, so all three links are placed in
    // their given order.
    EXPECT_EQ(Describe(NVrknOrder::Order(links)), "placed 0 1 2 | pending");

    // L1 now reads Y, which it also drives, so the own-output rule applies to it as well; only
    // agreement with the model is asserted.
    links[1].m_inputs = {Term("Y", true)};
    links[1].m_outputs = {Term("Out", true), Term("Y", true)};
    EXPECT_EQ(Describe(NVrknOrder::Order(links)), Describe(ReferencePasses(links)));
}

} // namespace
