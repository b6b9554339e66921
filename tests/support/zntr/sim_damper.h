// A motorised damper as the simulated central unit plays it: two end-switch inputs that open and
// close a set time after the damper's output changes, with the faults a technician meets (a
// damper that never arrives, one that returns, both switches at once). Times run on the
// program's millisecond clock.
#pragma once

#include <cstdint>
#include <utility>

namespace NTest
{

class CSimDamper
{
  public:
    enum class EFault
    {
        eNone,
        eStuck,  // leaves its end and never reaches the other
        eBounce, // the switch it left closes again at nReach, the other never
        eBoth,   // both switches change together at nReach
    };
    // Output nOutput drives the damper. Its end switch nHomeIn is made while it rests with the
    // output off, nAwayIn while it rests with the output on. After a change of the output the
    // switch it leaves opens nLeave seconds later and the one it travels to closes after nReach;
    // nLeaveMs and nReachMs, when not 0, give those times in milliseconds instead.
    struct CConfig
    {
        int nOutput = 2;
        int nHomeIn = 1;
        int nAwayIn = 2;
        int nLeave = 2;
        int nReach = 10;
        EFault fault = EFault::eNone;
        int nLeaveMs = 0;
        int nReachMs = 0;
    };

    CSimDamper() = default;
    // At rest at the end its output stands for.
    CSimDamper(const CConfig& cfg, bool bOutputOn);

    const CConfig& Config() const
    {
        return m_cfg;
    }
    // The output changed to bOn at nowMs (the program's millisecond clock).
    void OnOutput(bool bOn, std::int64_t nowMs);
    // The input word with this damper's end switches as they stand at nowMs.
    std::uint32_t Apply(std::uint32_t word, std::int64_t nowMs) const;

  private:
    // (home made, away made) at nowMs.
    std::pair<bool, bool> Switches(std::int64_t nowMs) const;

    CConfig m_cfg;
    bool m_bHome = true; // the switches when the output last changed
    bool m_bAway = false;
    bool m_bToAway = false; // where the damper travels
    bool m_bChanged = false;
    std::int64_t m_tChangedMs = 0;
};

} // namespace NTest
