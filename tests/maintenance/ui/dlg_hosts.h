// The link editor's host as these tests need it (every right granted, monitoring off), and the
// links as the link editor stored them.
#pragma once

#include "logic/ui/vrkn_dlg.h"
#include "logic/vrkn_mngr.h"

#include <string>
#include <vector>

namespace NTest
{

class CLinkHost : public IVrknDlgHost
{
  public:
    bool HasUserRight(int) const override
    {
        return true;
    }
    bool IsWchnOn() const override
    {
        return false;
    }
    void SwitchWchn() override
    {
    }
};

// Every stored link, and the identifiers a link drives as stored.
inline std::vector<CVrknCard> StoredVrknCards()
{
    CVrknMngr mngr;
    std::vector<CVrknCard> cards;
    mngr.ReadAllCards(cards);
    return cards;
}

inline std::vector<std::string> OutNames(const CVrknCard& card)
{
    std::vector<std::string> names;
    for (const CVrknCard::COut& out : card.m_outs)
        names.push_back(out.m_strName.Str());
    return names;
}

} // namespace NTest
