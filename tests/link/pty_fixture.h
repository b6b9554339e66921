// The protocol engine on the real serial port COM1, pointed at a pseudo-terminal by whoever plays
// the other side (the simulated central unit, a MODBUS slave, a 3964R partner), its communication
// log in a temporary folder; and the fixture with the simulated central unit on that side and the
// fake clock for the deadlines.
#pragma once

#include "link/prot_dp.h"
#include "platform/base/clock.h"
#include "platform/serial/serialport.h"
#include "tests/link/prot_under_test.h"
#include "tests/support/zntr/sim_zntr.h"

#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace NTest
{

class PtyEngineTest : public ::testing::Test
{
  protected:
    // Opens COM1 for the engine in the PC protocol.
    void SetUp() override;
    // Closes the port (and its lock file) before the derived fixture's pseudo-terminal goes,
    // whose number another test may take at once.
    void TearDown() override;

    // No line is written or waiting.
    bool Idle() const;
    // The communication log written so far.
    std::string CommLog() const;

    NPlat::CSerialPort m_port;
    NTest::CProtUnderTest m_prot;
    QTemporaryDir m_logDir;
};

class PtyLinkTest : public PtyEngineTest
{
  protected:
    void SetUp() override;

    // Runs the event loop and the pump (as the main view's timer does) until cond holds; the
    // limit is only there to end a failing test on a slow machine.
    bool Run(const std::function<bool()>& cond);
    // Brings the link up with a ping and its answer.
    void LinkUp();

    CSimZntr m_sim{1};
    NPlat::CFakeClock m_clock;
};

} // namespace NTest
