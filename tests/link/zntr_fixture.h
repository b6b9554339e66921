// The central-unit manager on the real protocol engine, a fake port and the fake clock, with
// a recording application side and a listener that records the manager's notifications.
#pragma once

#include "framework/mr.h"
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "platform/base/clock.h"
#include "project/prop_card.h"
#include "tests/link/prot_under_test.h"
#include "tests/support/serial/fake_serial_port.h"

#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace NTest
{

class CRecHost : public IZntrHost
{
  public:
    void ShowStatusReport(const CString& s) override
    {
        m_reports.push_back(s.Str());
    }
    void TakeSlotState(int nBus) override
    {
        m_taken.push_back(nBus);
    }
    void UpdateMldr(int nBus) override
    {
        m_updated.push_back(nBus);
    }

    std::vector<std::string> m_reports;
    std::vector<int> m_taken;
    std::vector<int> m_updated;
};

// One change record as a listener of the manager saw it.
struct CSeenNotify
{
    int nCode = 0;
    int nValue = 0;
    int nMsgKind = -1; // the answer record's kind (value 10), else -1
    std::string text;  // the record's line, or the text of code 2
};

class CRecListener : public NMr::CMngr
{
  public:
    CRecListener() : NMr::CMngr(&m_card)
    {
    }
    void SetKind() override
    {
        m_nKind = NMr::eKindInbt;
    }
    BOOL OnNotify(const NMr::CNotifyRec* pRec) override;

    std::vector<CSeenNotify> m_seen;

  private:
    CZntrCard m_card;
};

class ZntrTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // The unit sends one line (CR LF appended) or raw bytes.
    void Answer(const std::string& line);
    void Receive(std::string_view bytes);
    // Brings the link up with a ping and its answer; clears the recorded writes.
    void LinkUp();
    // Runs the command, then answers "OK" to every line it writes (the next line goes out
    // after the answer to the one before); the lines written, CR LF included.
    // m_nLastCode: the request code of the line the command queued last.
    std::vector<std::string> Exchange(const std::function<void()>& command);

    NPlat::CFakeClock m_clock;
    CFakeSerialPort m_port;
    NTest::CProtUnderTest m_prot;
    CRecHost m_host;
    CPropCard m_prop; // the live settings
    CZntrMngr m_zntr;
    CRecListener m_listener;
    QTemporaryDir m_logDir;
    int m_nLastCode = -1;
};

} // namespace NTest
