// Maintenance runs end to end: the program's central-unit manager and protocol engine on a
// pseudo-terminal, the simulated central unit on the other side with its dampers moving on the
// fake clock, and the run engine stepped once a second as the run dialog's timer steps it.
#pragma once

#include "link/link_supervisor.h"
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "maintenance/wrtn_mngr.h"
#include "platform/base/clock.h"
#include "tests/maintenance/wrtn_run_fixture.h"
#include "tests/support/serial/counting_port.h"
#include "tests/support/zntr/sim_zntr.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace NTest
{

class CWrtnPtyRig
{
  protected:
    // The port opened to the simulated unit, the engine and manager made, the communication log
    // in the folder; the run manager and the clock the run is stepped with.
    void OpenRig(CWrtnMngr& mngr, NPlat::CFakeClock& clock, const std::string& logDir);
    void CloseRig();

    // The lines queued so far, also those queued while this waits (a window's own timer), are
    // answered or given up, or wait for an answer that comes only when the clock has gone on (a
    // slow unit's) or never (a silent unit, a pulled cable, an answer lost); nothing is on its
    // way on the line. False when that did not come within nMaxMs.
    bool Answered(int nMaxMs = 5000);
    // The link up and the unit's version read, as the program does once connected.
    void Connect();
    // The link supervised as the main view supervises it once a second: pings while it is
    // quiet, a restart of the protocol while it is down.
    void SuperviseLink();
    // One tick of the run dialog's timer a second: a step, the link supervised when asked for,
    // the clock on by a second.
    int Tick();
    int RunUntil(const std::function<bool()>& cond, int nMaxTicks = 1500);
    // A tick of nMs of the dialog's timer (the window closing steps the run every 100 ms); the
    // link supervised once a second of the clock.
    int TickMs(int nMs);
    // The program without the run's window for that long: the main view's timers, the engine
    // pumped and the central-unit manager stepped (it sends what the program owes the unit)
    // every 200 ms, the link supervised every second.
    void Program(int nSeconds);
    // The run's window and the program together, until cond holds (at most nMaxSeconds): every
    // 200 ms the engine pumped and the central-unit manager stepped, every second the run stepped
    // and the link supervised. The seconds it took.
    int Together(const std::function<bool()>& cond, int nMaxSeconds);
    // The clock on by nMs, only once the lines queued are answered and nothing is on its way
    // (Answered): the answer deadline is on that clock. What the unit sends because of it (late
    // answers, reports) is taken.
    void ClockOn(int nMs);

    CSimZntr m_sim{1};
    CCountingPort m_port;
    CProt_DP m_prot;
    std::unique_ptr<CZntrMngr> m_pZntr;

    std::unique_ptr<CLinkSupervisor> m_pSupervisor;

  private:
    // The link supervised once for each second the clock passed.
    void SuperviseOnTheSecond();
    // Every byte the program wrote has reached the unit, every byte the unit sent has been read
    // by the program (unless the program's port is closed: what was on its way is gone).
    bool NothingOnItsWay() const;

    std::int64_t m_nSupervisedMs = 0;
    CWrtnMngr* m_pMngr = nullptr;
    NPlat::CFakeClock* m_pClock = nullptr;
};

// A project of runs, the rig, the run manager and its notifications.
class CWrtnPtyTest : public CWrtnRunDb, protected CWrtnPtyRig
{
  protected:
    void SetUp() override;
    void TearDown() override;
    // The texts the run told the user.
    std::vector<std::string> Messages() const;

    CWrtnMngr m_mngr;
    CNtfLog m_log;
};

// Lines that switched an output or set or cleared a marking while the unit was not confirmed
// logged in for maintenance: before the login's "OK" (the program's lines go one at a time, so
// the unit's first line after a login is its answer), after a logout, or after the unit announced
// a restart (which ends every login) and before a new login's "OK".
std::vector<std::string> SwitchedWithoutLogin(const std::vector<CSimZntr::CEntry>& transcript);

// Two dampers "K01" and "K02" on output 2 of modules 1 and 2 in the group "Keller", the unit
// marking the modules under test.
class CWrtnOwedPtyTest : public CWrtnPtyTest
{
  protected:
    void SetUp() override;
    // Both dampers as given, the link up and supervised, the run of both (window 2) stored.
    void Begin(const CSimDamper::CConfig& move);
    // The test state of the run's damper i.
    int PosState(int i) const;
    // How often the unit took this line.
    int Count(const std::string& line) const;
    // A text the run told the user holds this part.
    bool Told(const std::string& part) const;

    int m_nGroup = 0;
    CWrtnCard m_run;
};

} // namespace NTest
