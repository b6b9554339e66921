// The monitoring manager on a project database with modules, beside the real protocol engine
// on a fake port and the central-unit manager, on the fake clock in a fixed time zone. The main
// view's side records what the manager shows.
#pragma once

#include "link/prot_dp.h"
#include "link/wchn_mngr.h"
#include "link/zntr_mngr.h"
#include "platform/base/clock.h"
#include "platform/base/msgtarget.h"
#include "tests/framework/fixtures.h"
#include "tests/project/mldr_fixture.h"
#include "tests/support/serial/fake_serial_port.h"

#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

namespace NTest
{

class CRecWchnHost : public IWchnHost
{
  public:
    bool IsWchnOn() const override
    {
        return m_bOn;
    }
    void AddWchnRow(const CWchnRow& row) override
    {
        m_rows.push_back(row);
    }
    void ShowWchnRows() override
    {
        ++m_nShown;
    }
    void BringToFront() override
    {
        ++m_nFront;
    }
    void UpdateMldr(int nBus) override
    {
        m_updated.push_back(nBus);
    }
    CString GetProjectName() const override
    {
        return m_sProject;
    }
    CString GetWorkDir() const override
    {
        return m_sWorkDir;
    }

    bool m_bOn = true;
    std::vector<CWchnRow> m_rows;
    int m_nShown = 0;
    int m_nFront = 0;
    std::vector<int> m_updated;
    CString m_sProject = "TESTPROJ";
    CString m_sWorkDir;
};

// The central-unit manager's host as the application wires it: module states go to the
// monitoring, repaints to the state display (recorded).
class CZntrToWchn : public IZntrHost
{
  public:
    void ShowStatusReport(const CString&) override
    {
    }
    void TakeSlotState(int nBus) override
    {
        if (g_pWchnMngr)
            g_pWchnMngr->TakeSlotState(nBus);
    }
    void UpdateMldr(int nBus) override
    {
        m_updated.push_back(nBus);
    }

    std::vector<int> m_updated;
};

// A window that records the monitoring notifications it is sent.
class CRecWnd : public CMsgTarget
{
  public:
    CRecWnd()
    {
        RegisterHandle();
    }
    ~CRecWnd() override
    {
        UnregisterHandle();
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (wParam == WM_MNGR_NOTIFY)
            m_seen.push_back(*reinterpret_cast<const NMr::CNotifyRec*>(lParam));
        return TRUE;
    }
    std::vector<NMr::CNotifyRec> m_seen;
};

class WchnTest : public CMldrFixture
{
  protected:
    WchnTest();
    void SetUp() override;
    void TearDown() override;

    // Stores a module of the type at the bus position (0: not on the bus). Its rows are named
    // "<serial>.<kind letter><number>" and have the type's normal states and used flags; edit
    // changes the card before it is stored.
    void AddModule(const char* pszTyp, const char* pszSnr, int nBus,
                   const std::function<void(NMldr::CCard&)>& edit = {});
    // The row of a module by kind letter and number.
    static NMldr::CCard::CIo& Row(NMldr::CCard& card, char cTyp, int nNr);
    // The unit sends the line (CR LF appended); the engine takes it.
    void Receive(const std::string& sLine);
    // Today's monitoring log, as bytes in code page 1252.
    std::string LogText() const;
    std::string LogPath() const;

    CTimeZone m_tz;
    NPlat::CFakeClock m_clock;
    QTemporaryDir m_work;
    CFakeSerialPort m_port;
    CProt_DP m_prot;
    CZntrMngr m_zntr;
    CZntrToWchn m_zntrHost;
    CWchnMngr m_wchn;
    CRecWchnHost m_host;
};

} // namespace NTest
