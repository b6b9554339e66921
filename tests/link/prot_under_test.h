// The protocol engine with its text sender open to the tests, which queue lines of any request
// code directly.
#pragma once

#include "link/prot_dp.h"

namespace NTest
{

class CProtUnderTest : public CProt_DP
{
  public:
    using CProt_DP::SendText;
};

} // namespace NTest
