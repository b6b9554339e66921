// The protocol engine on a fake port and the fake clock, with recording stand-ins for the
// parts it calls, and its communication log in a temporary folder.
#pragma once

#include "framework/logfile.h"
#include "link/prot_dp.h"
#include "platform/base/clock.h"
#include "tests/link/prot_under_test.h"
#include "tests/support/serial/fake_serial_port.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace NTest
{

class CFakeZntr : public IProtZntr
{
  public:
    bool IsTransfer() const override
    {
        return m_bTransfer;
    }
    bool HasFwStatusReg() const override
    {
        return m_bStatusReg;
    }
    bool HasFwFastBlock() const override
    {
        return m_bFastBlock;
    }
    int GetPollCountdown() const override
    {
        return m_nPollCountdown;
    }
    void SetPollCountdown(int n) override
    {
        m_nPollCountdown = n;
    }
    bool IsTablePending() const override
    {
        return m_bTablePending;
    }
    bool IsSyncRequested() const override
    {
        return m_bSyncRequest;
    }
    void OnZntrRestart() override
    {
        ++m_nRestarts;
    }
    void SetUnitProject(const CString& s) override
    {
        m_sUnitProject = s;
    }
    void SetProjectName(const CString& s, bool bNotify) override
    {
        m_compared.emplace_back(s.Str(), bNotify);
    }
    void SetUnitSerial(const CString& s) override
    {
        m_sUnitSerial = s;
    }
    void OnFoundModule(const CString& s) override
    {
        m_parsed.push_back(s.Str());
    }
    void OnFoundIOMsg(const CString&) override
    {
    }
    void OnRequestAnswer(const CString&, const CString&) override
    {
    }
    bool TakeAnswer(int, const CString&, const CString& sLine) override
    {
        return sLine != m_sRefused;
    }
    bool IsReportOf(const CString& sCmdLine, const CString& sLine) const override
    {
        return sCmdLine.Left(m_sReportCmd.GetLength()) == m_sReportCmd && sLine.Left(4) == "REP ";
    }
    void OnCmdDone(int nCode) override
    {
        m_done.push_back(nCode);
    }
    void OnLinkLost() override
    {
        ++m_nLinkLost;
    }
    void OnDisconnecting(bool bPutBack) override;

    NTest::CProtUnderTest* m_pProt = nullptr;
    bool m_bTransfer = false;
    bool m_bStatusReg = false;
    bool m_bFastBlock = false;
    bool m_bTablePending = false;
    bool m_bSyncRequest = false;
    int m_nPollCountdown = 50;
    int m_nRestarts = 0;
    int m_nLinkLost = 0;
    CString m_sRefused = "-";   // a line TakeAnswer does not take
    CString m_sReportCmd = "-"; // lines "REP ..." belong to the report of a command beginning so
    CString m_sUnitProject = "-";
    CString m_sUnitSerial;
    std::vector<std::pair<std::string, bool>> m_compared;
    std::vector<std::string> m_parsed; // every line the parsers saw, upper-cased
    std::vector<int> m_done;           // request codes of completed commands
};

class CFakeWchn : public IProtWchn
{
  public:
    int OnLine(const CString& s, int nFlags) override
    {
        m_lines.emplace_back(s.Str(), nFlags);
        return -1;
    }
    std::vector<std::pair<std::string, int>> m_lines;
};

class CFakeFrame : public IProtFrame
{
  public:
    void SetStatusText(const CString& s) override
    {
        m_texts.push_back(s.Str());
    }
    void PushStateIcon(int n) override
    {
        m_icons.push_back(n);
    }
    std::vector<std::string> m_texts;
    std::vector<int> m_icons;
};

class CFakeApp : public IProtApp
{
  public:
    void ShowStatusReport(const CString& s) override
    {
        m_reports.push_back(s.Str());
    }
    CString GetProjectName() const override
    {
        return "Anlage";
    }
    bool IsOptSynch() const override
    {
        return m_bOptSynch;
    }
    bool m_bOptSynch = false;
    std::vector<std::string> m_reports;
};

// The communication log and the user log written into the folder, and back to the default.
void PointLogsAt(const QTemporaryDir& dir);
void ResetLogs();

class ProtTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // The device sends bytes; the engine takes them as one port event.
    void Receive(std::string_view bytes);
    // Brings the link up with a ping and its answer; clears the recorded writes.
    void LinkUp();
    // Runs the pump after the clock moved on.
    void PumpAfter(int nSeconds);
    // Lines written to the port, in order.
    std::vector<std::string> Written() const;
    // The communication log and the user log as written so far.
    std::string CommLog() const;
    std::string UserLog() const;

    NPlat::CFakeClock m_clock;
    CFakeSerialPort m_port;
    CFakeZntr m_zntr;
    CFakeWchn m_wchn;
    CFakeFrame m_frame;
    CFakeApp m_app;
    NTest::CProtUnderTest m_prot;
    QTemporaryDir m_logDir;
};

} // namespace NTest
