// The link stack against the simulated central unit on a pseudo-terminal, in a profile folder of
// its own, stepped as the main view's timers step it on the fake clock.
#pragma once

#include "platform/base/profile.h"
#include "platform/serial/serialport.h"
#include "tests/link/link_stack_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/zntr/sim_zntr.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace NTest
{

class SimStackTest : public LinkStackTest
{
  protected:
    // The profile folder and the unit on COM1; the test adds its modules and wires the port.
    void SetUp() override
    {
        ASSERT_TRUE(m_profile.isValid());
        NPlat::SetProfileFolder(m_profile.path().toUtf8().constData());
        m_sim = std::make_unique<CSimZntr>(1);
        ASSERT_TRUE(m_sim->IsOk());
    }
    void TearDown() override
    {
        LinkStackTest::TearDown();
        NPlat::SetProfileFolder("");
    }

    // The event loop, and the main view's timers on the fake clock, one 200 ms tick a turn: the
    // pump and the transfer step each tick, the supervision every fifth. OnTurn runs before
    // cond on each turn. False when cond did not hold within nFakeSeconds of the clock.
    bool Run(const std::function<bool()>& cond, int nFakeSeconds)
    {
        int nTurns = 0;
        bool bMet = false;
        PumpUntil(
            [&] {
                OnTurn();
                bMet = cond();
                if (bMet || ++nTurns > nFakeSeconds * 5)
                    return true;
                m_clock.AdvanceMs(200);
                m_sim->ClockMoved();
                m_prot.Pump();
                m_zntr.OnTimer();
                if (nTurns % 5 == 0)
                    m_sup.SuperviseLink();
                return false;
            },
            240000);
        return bMet;
    }
    // What the test does on each turn of Run: m_turn.
    virtual void OnTurn()
    {
        if (m_turn)
            m_turn();
    }

    QTemporaryDir m_profile;
    std::unique_ptr<CSimZntr> m_sim;
    NPlat::CSerialPort m_port;
    std::function<void()> m_turn;
};

} // namespace NTest
