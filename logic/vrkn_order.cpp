#include "logic/vrkn_order.h"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>

namespace NVrknOrder
{
namespace
{

// The passes without rescanning: each link waits on its first driven input that is not
// produced (its blocker), and is looked at again only when that identifier is produced. The
// ready links are kept ordered by list position, so a pass is a walk from one ready link to
// the next one behind it.
class COrderer
{
  public:
    explicit COrderer(const std::vector<CVrknMngr::CVk>& links) : m_links(links), m_state(links.size())
    {
        for (std::size_t i = 0; i < links.size(); ++i)
        {
            CLink& link = m_state[i];
            for (const CVrknMngr::CTerm& term : links[i].m_inputs)
                if (term.m_bDriven)
                    link.inputs.push_back(Intern(term));
            for (const CVrknMngr::CTerm& term : links[i].m_outputs)
            {
                const int nName = Intern(term);
                link.outputs.push_back(nName);
                if (term.m_bDriven)
                    link.ownDriven.push_back(nName);
            }
        }
        m_produced.assign(m_ids.size(), false);
        m_waiting.resize(m_ids.size());
        for (std::size_t i = 0; i < links.size(); ++i)
            Update(static_cast<int>(i));
    }

    CResult Run()
    {
        CResult result;
        for (bool bPlaced = true; bPlaced;)
        {
            bPlaced = false;
            int nCursor = -1;
            for (auto it = m_ready.upper_bound(nCursor); it != m_ready.end(); it = m_ready.upper_bound(nCursor))
            {
                nCursor = *it;
                Place(nCursor);
                result.placed.push_back(nCursor);
                bPlaced = true;
            }
        }
        for (std::size_t i = 0; i < m_links.size(); ++i)
            if (!m_state[i].bPlaced)
                Leftover(static_cast<int>(i), result);
        return result;
    }

  private:
    struct CLink
    {
        std::vector<int> inputs;    // driven inputs, in condition order
        std::vector<int> outputs;   // every output
        std::vector<int> ownDriven; // the driven outputs
        std::size_t nBlocker = 0;   // index of the first input not produced
        bool bPlaced = false;
    };

    // A term is the row its name finds, as the link compiler finds it; a name of no row is
    // itself, as written.
    static std::string Key(const CVrknMngr::CTerm& term)
    {
        return term.m_nRow != 0 ? "\x01" + std::to_string(term.m_nRow) : term.m_strName.Str();
    }

    int Intern(const CVrknMngr::CTerm& term)
    {
        return m_ids.try_emplace(Key(term), static_cast<int>(m_ids.size())).first->second;
    }

    // Moves the link's blocker past what is produced and files the link as ready or waiting.
    void Update(int nLink)
    {
        CLink& link = m_state[static_cast<std::size_t>(nLink)];
        while (link.nBlocker < link.inputs.size() && m_produced[static_cast<std::size_t>(link.inputs[link.nBlocker])])
            ++link.nBlocker;
        bool bReady = link.nBlocker == link.inputs.size();
        if (!bReady)
        {
            const int nName = link.inputs[link.nBlocker];
            bReady = std::find(link.ownDriven.begin(), link.ownDriven.end(), nName) != link.ownDriven.end();
            m_waiting[static_cast<std::size_t>(nName)].push_back(nLink);
        }
        if (bReady)
            m_ready.insert(nLink);
        else
            m_ready.erase(nLink);
    }

    void Place(int nLink)
    {
        CLink& link = m_state[static_cast<std::size_t>(nLink)];
        link.bPlaced = true;
        m_ready.erase(nLink);
        for (int nName : link.outputs)
        {
            const std::size_t n = static_cast<std::size_t>(nName);
            if (m_produced[n])
                continue;
            m_produced[n] = true;
            std::vector<int> waiting;
            waiting.swap(m_waiting[n]);
            for (int nOther : waiting)
            {
                const CLink& other = m_state[static_cast<std::size_t>(nOther)];
                // Entries of links that moved on since they were filed are stale.
                if (!other.bPlaced && other.nBlocker < other.inputs.size() && other.inputs[other.nBlocker] == nName)
                    Update(nOther);
            }
        }
    }

    void Leftover(int nLink, CResult& result) const
    {
        const CVrknMngr::CVk& vk = m_links[static_cast<std::size_t>(nLink)];
        CVrknMngr::CVk missing;
        missing.m_nId = vk.m_nId;
        missing.m_strName = vk.m_strName;
        for (const CVrknMngr::CTerm& term : vk.m_inputs)
            if (term.m_bDriven && !IsProduced(term))
                missing.m_inputs.push_back(term);
        for (const CVrknMngr::CTerm& term : vk.m_outputs)
            if (!IsProduced(term))
                missing.m_outputs.push_back(term);
        result.pending.push_back(nLink);
        result.missing.push_back(missing);
    }

    bool IsProduced(const CVrknMngr::CTerm& term) const
    {
        auto it = m_ids.find(Key(term));
        return it != m_ids.end() && m_produced[static_cast<std::size_t>(it->second)];
    }

    const std::vector<CVrknMngr::CVk>& m_links;
    std::vector<CLink> m_state;
    std::unordered_map<std::string, int> m_ids;
    std::vector<bool> m_produced;
    std::vector<std::vector<int>> m_waiting; // per identifier: links whose blocker it is
    std::set<int> m_ready;
};

} // namespace

CResult Order(const std::vector<CVrknMngr::CVk>& pending)
{
    return COrderer(pending).Run();
}

} // namespace NVrknOrder
