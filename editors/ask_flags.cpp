/*
 * Resolves a question's flag by index: the flags installed through SetAskFlags when there are
 * some, else a process-wide array that starts all TRUE.
 */
#include "editors/ask_flags.h"

#include "project/prop_card.h"

#include <array>
#include <cstddef>

namespace NAsk
{
namespace
{
IAskFlags* s_pFlags = nullptr;

std::array<BOOL, eCount>& OwnFlags()
{
    static std::array<BOOL, eCount> flags = [] {
        std::array<BOOL, eCount> a{};
        a.fill(TRUE);
        return a;
    }();
    return flags;
}
} // namespace

void SetAskFlags(IAskFlags* pFlags)
{
    s_pFlags = pFlags;
}

BOOL& AskFlag(int nAsk)
{
    // An index outside 0 to eCount - 1 falls back to the eReserve slot, so -1 and 7 both give flag
    // 5.
    const int n = nAsk >= 0 && nAsk < eCount ? nAsk : eReserve;
    if (s_pFlags)
        return s_pFlags->AskFlag(n);
    return OwnFlags()[static_cast<std::size_t>(n)];
}

BOOL CheckAskFlag(int nAsk)
{
    BOOL& bAsk = AskFlag(nAsk);
    // Writes FALSE through the reference, so the flag stays off after this call until something
    // sets it again.
    if (GetLivePropCard().m_opt.m_bDeleteDirect)
        bAsk = FALSE;
    return bAsk;
}

} // namespace NAsk
