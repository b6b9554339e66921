// The protocol engine on the real serial port over a pseudo-terminal, the simulated central
// unit on the other side, the fake clock for the deadlines.
#pragma once

#include "link/prot_dp.h"
#include "platform/base/clock.h"
#include "platform/serial/serialport.h"
#include "tests/support/zntr/sim_zntr.h"

#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace NTest
{

class PtyLinkTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the event loop and the pump (as the main view's timer does) until cond holds; the
    // limit is only there to end a failing test on a slow machine.
    bool Run(const std::function<bool()>& cond);
    // No line is written or waiting.
    bool Idle() const;
    // Brings the link up with a ping and its answer.
    void LinkUp();

    CSimZntr m_sim{1};
    NPlat::CFakeClock m_clock;
    NPlat::CSerialPort m_port;
    CProt_DP m_prot;
    QTemporaryDir m_logDir;
};

} // namespace NTest
