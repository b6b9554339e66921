// The protocol engine, the central-unit manager with recording parts above it and the link
// supervision, wired as the application wires them, on a port of the test's choice.
#pragma once

#include "link/link_supervisor.h"
#include "link/zntr_mngr.h"
#include "platform/base/clock.h"
#include "tests/link/prot_fixture.h"
#include "tests/link/trf_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace NTest
{

class CRecDocHost : public ILinkDocHost
{
  public:
    int GetComPort() const override
    {
        return m_nPort;
    }
    bool IsWchnOn() const override
    {
        return m_bWchn;
    }
    bool IsTerminalOpen() const override
    {
        return m_bTerminal;
    }
    void SetStatusText(const CString& s) override
    {
        m_status.push_back(s.Str());
    }

    int m_nPort = 1;
    bool m_bWchn = false;
    bool m_bTerminal = false;
    std::vector<std::string> m_status;
};

class LinkStackTest : public ::testing::Test
{
  protected:
    // The engine works on this port (the supervision opens it).
    void Wire(NPlat::ISerialPort& port);
    void TearDown() override;

    NPlat::CFakeClock m_clock;
    CProtUnderTest m_prot;
    CFakeApp m_app;
    CRecHost m_host;
    CPropCard m_prop; // the live settings
    CRecView m_view;
    CFakeMldrData m_data;
    CZntrMngr m_zntr;
    CRecDocHost m_doc;
    CLinkSupervisor m_sup;
    QTemporaryDir m_logDir;
    CMsgBoxAnswerer m_boxes;
};

} // namespace NTest
