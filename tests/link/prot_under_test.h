// The protocol engine with its text sender, its upload block, the test windows' terminal line,
// telegram and hold of the line open to the tests, which queue lines of any request code and send
// blocks directly.
#pragma once

#include "link/prot_dp.h"

namespace NTest
{

class CProtUnderTest : public CProt_DP
{
  public:
    using CProt_DP::HoldLineFor;
    using CProt_DP::SendBlock;
    using CProt_DP::SendTerminalLine;
    using CProt_DP::SendText;
    using CProt_DP::SendUploadBlock;
};

} // namespace NTest
