// Commissioning end to end: the project database with its module manager, the protocol engine
// on the real serial port over a pseudo-terminal, the simulated central unit on the other side,
// the central-unit manager and a commissioning manager stepped as the dialog's timer steps it.
#pragma once

#include "link/inbt_hooks.h"
#include "link/inbt_mngr.h"
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "platform/base/clock.h"
#include "platform/serial/serialport.h"
#include "tests/link/prot_under_test.h"
#include "tests/project/mldr_fixture.h"
#include "tests/support/zntr/sim_zntr.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace NTest
{

// What the commissioning manager told its observers.
class CInbtRecorder : public NMr::CMngr
{
  public:
    CInbtRecorder() : NMr::CMngr(&m_card)
    {
    }
    void SetKind() override
    {
        m_nKind = NMr::eKindWchn;
    }
    BOOL OnNotify(const NMr::CNotifyRec* pRec) override;

    std::vector<std::string> m_log;            // codes 6 and 7
    std::vector<CInbtMngr::CMldrRec> m_found;  // code 3
    std::vector<CInbtMngr::CChkRec> m_checked; // code 5, value 3
    std::vector<CInbtMngr::CVrknIosCrRec> m_ios;
    std::vector<CInbtMngr::CVrknRecCrRec> m_recs;
    std::vector<int> m_codes;

  private:
    CInbtCard m_card;
};

// The logic links as commissioning asks them: scripted answers, calls counted.
class CFakeInbtVrkn : public IInbtVrkn
{
  public:
    void Open(NMr::CMngr*) override
    {
    }
    void Close(NMr::CMngr*) override
    {
    }
    void RenumberMarkers() override
    {
        ++m_nRenumbered;
    }
    BOOL OrderVrkn(std::vector<CUnplaced>& unplaced) override;
    bool SendToZntr(CString& sLeftOut) override
    {
        ++m_nSent;
        sLeftOut = m_sLeftOut;
        return m_sendToZntr ? m_sendToZntr() : true; // no links: nothing to send
    }
    bool IsKeyword(const CString& s) const override
    {
        return s == "EXTERNAL" || s == "SIMULATION" || s == "MANUAL" || s == "START";
    }

    std::vector<CUnplaced> m_unplaced; // left over by the ordering
    const char* m_pszThrow = nullptr;  // the ordering throws this text
    std::function<bool()> m_sendToZntr;
    CString m_sLeftOut; // what the program leaves out, as SendToZntr tells it
    int m_nRenumbered = 0;
    int m_nSent = 0;
};

class InbtTest : public CMldrFixture
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Events, the engine's pump, then one step of the manager, until cond holds; false when
    // nTicks steps passed first.
    bool StepUntil(const std::function<bool()>& cond, int nTicks = 3000);
    // The same with tick in place of the manager's step (the commissioning dialog's timer).
    bool TickUntil(const std::function<void()>& tick, const std::function<bool()>& cond, int nTicks = 3000);
    // Starts commissioning as the dialog does.
    void Start();
    // A project module with its rows named "<serial>.E1" and so on.
    LONG MakeMldr(const char* pszTyp, const char* pszSnr, WORD nBus);
    // serial@bus per stored module in id order.
    std::string BusTable();
    std::string LogText() const;

    int m_nPumpMs = 1; // events waited for per step; 0: only what has come
    CSimZntr m_sim{1};
    NPlat::CFakeClock m_clock;
    NPlat::CSerialPort m_port;
    NTest::CProtUnderTest m_prot;
    QTemporaryDir m_logDir;
    QTemporaryDir m_profileDir; // the registry values of the run, not the user's
    std::unique_ptr<CZntrMngr> m_pZntr;
    std::unique_ptr<CInbtMngr> m_pInbt;
    CInbtRecorder m_rec;
    CFakeInbtVrkn m_vrkn;
};

} // namespace NTest
