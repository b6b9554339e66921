// The protocol engine on the real serial port over a pseudo-terminal, as the program's one
// engine (g_pProt), with a main frame that records its status texts; for the test windows.
#pragma once

#include "project/prop_card.h"
#include "tests/link/prot_fixture.h"
#include "tests/link/pty_fixture.h"

#include <string>

namespace NTest
{

class LineWindowTest : public PtyEngineTest
{
  protected:
    // Opens COM1 (pointed at a pseudo-terminal by the derived fixture) for the engine.
    void SetUp() override;
    void TearDown() override;
    // The user log written so far.
    std::string UserLog() const;

    CPropCard m_card;
    CFakeFrame m_frame;
};

// The line as "%02X " per byte.
std::string Hex(const std::string& bytes);

} // namespace NTest
