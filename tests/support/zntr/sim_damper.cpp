/*
 * Simulates a damper's two end switches from the output that drives it. OnOutput records a change
 * of direction and fixes the switch states as they stood at that moment. Switches derives both
 * states from the time since that change, the configured leave and reach times and the fault, and
 * Apply writes them into an input word.
 */
#include "tests/support/zntr/sim_damper.h"

namespace NTest
{

CSimDamper::CSimDamper(const CConfig& cfg, bool bOutputOn)
    : m_cfg(cfg), m_bHome(!bOutputOn), m_bAway(bOutputOn), m_bToAway(bOutputOn)
{
}

void CSimDamper::OnOutput(bool bOn, std::int64_t nowMs)
{
    // A repeated command for the current direction keeps the travel that is already under way.
    if (bOn == m_bToAway)
        return;
    // Taking the states at the moment of reversal lets a damper that is turned mid-travel start
    // from where it stood.
    const auto [bHome, bAway] = Switches(nowMs);
    m_bHome = bHome;
    m_bAway = bAway;
    m_bToAway = bOn;
    m_bChanged = true;
    m_tChangedMs = nowMs;
}

std::pair<bool, bool> CSimDamper::Switches(std::int64_t nowMs) const
{
    // The switch the damper leaves and the one it travels to, as they stood at the change.
    bool bLeft = m_bToAway ? m_bHome : m_bAway;
    bool bReached = m_bToAway ? m_bAway : m_bHome;
    if (m_bChanged)
    {
        const std::int64_t dt = nowMs - m_tChangedMs;
        // A non-zero millisecond setting wins over the seconds one, so nLeave 2 with nLeaveMs 0
        // gives 2000 ms.
        const bool bLeaving = dt >= (m_cfg.nLeaveMs != 0 ? m_cfg.nLeaveMs : std::int64_t(m_cfg.nLeave) * 1000);
        const bool bArrived = dt >= (m_cfg.nReachMs != 0 ? m_cfg.nReachMs : std::int64_t(m_cfg.nReach) * 1000);
        switch (m_cfg.fault)
        {
        case EFault::eNone:
            bLeft = bLeft && !bLeaving;
            bReached = bReached || bArrived;
            break;
        // Stuck: the damper leaves its end but never reaches the other.
        case EFault::eStuck:
            bLeft = bLeft && !bLeaving;
            break;
        // Bounce: the left switch closes again once the reach time has passed, and the far switch
        // never closes.
        case EFault::eBounce:
            bLeft = bArrived || (bLeft && !bLeaving);
            break;
        // Both: the left switch stays made until the far one makes, so both are made until then.
        case EFault::eBoth:
            bLeft = bLeft && !bArrived;
            bReached = bReached || bArrived;
            break;
        }
    }
    // (home, away): travelling away it left home, travelling home it left the away end.
    return m_bToAway ? std::pair{bLeft, bReached} : std::pair{bReached, bLeft};
}

std::uint32_t CSimDamper::Apply(std::uint32_t word, std::int64_t nowMs) const
{
    const auto [bHome, bAway] = Switches(nowMs);
    for (const auto& [nIn, bMade] : {std::pair{m_cfg.nHomeIn, bHome}, std::pair{m_cfg.nAwayIn, bAway}})
    {
        // Inputs count from 1, so nIn 1 is bit 0 of the word.
        const std::uint32_t mask = std::uint32_t(1) << (nIn - 1);
        word = bMade ? (word | mask) : (word & ~mask);
    }
    return word;
}

} // namespace NTest
