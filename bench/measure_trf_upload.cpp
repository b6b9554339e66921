// End-to-end measurement, not a test: a table of 256,000 bytes goes through the central-unit
// manager's transfer state machine to the simulated unit, whose line runs at 9600 baud. The
// program runs as the application does (the main view's 200 ms and 1000 ms timers on the real
// clock) and prints the total time against the line time of every byte the line carried in
// both directions, and the longest stall of the event loop while the table went up.
//
//   measure_trf_upload [bytes] [firmware ...]     (default: 256000 5.0.27 5.0.39)
//
// Firmware 5.0.27 sends the table as one block, 5.0.39 in blocks of 512 bytes.
#include "framework/logfile.h"
#include "link/link_supervisor.h"
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "platform/base/msgbox.h"
#include "platform/serial/serialport.h"
#include "tests/support/zntr/sim_zntr.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int BAUD = 9600;

class CHost : public IZntrHost, public ILinkDocHost
{
  public:
    void ShowStatusReport(const CString& s) override
    {
        std::printf("  status: %s\n", s.GetString());
    }
    void TakeSlotState(int) override
    {
    }
    void UpdateMldr(int) override
    {
    }
    int GetComPort() const override
    {
        return 1;
    }
    bool IsWchnOn() const override
    {
        return false;
    }
    bool IsTerminalOpen() const override
    {
        return false;
    }
    void SetStatusText(const CString&) override
    {
    }
};

// The main view's timers: the engine's pump and the transfer step every 200 ms, the link
// supervision every second.
class CView : public CMsgTarget
{
  public:
    CView(CProt_DP& prot, CZntrMngr& zntr, CLinkSupervisor& sup) : m_prot(prot), m_zntr(zntr), m_sup(sup)
    {
        RegisterHandle();
        SetTimer(1, 200);
        SetTimer(2, 1000);
    }

  protected:
    void OnTimer(UINT_PTR nId) override
    {
        if (nId == 1)
        {
            m_prot.Pump();
            m_zntr.OnTimer();
        }
        else
            m_sup.SuperviseLink();
    }

  private:
    CProt_DP& m_prot;
    CZntrMngr& m_zntr;
    CLinkSupervisor& m_sup;
};

// Runs the event loop until cond holds; false after limitMs.
bool RunUntil(const std::function<bool()>& cond, qint64 limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!cond())
    {
        if (t.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

bool Measure(unsigned nBytes, const std::string& firmware)
{
    NTest::CSimZntr sim(1);
    if (!sim.IsOk())
    {
        std::printf("no pseudo-terminal\n");
        return false;
    }
    sim.SetVersion(firmware);
    sim.SetBaud(BAUD);

    NPlat::CSerialPort port;
    CProt_DP prot;
    CZntrMngr zntr;
    CHost host;
    CLinkSupervisor sup;
    g_pProt = &prot;
    g_pZntrMngr = &zntr;
    prot.SetPort(&port);
    prot.SetZntr(&zntr);
    zntr.SetHost(&host);
    sup.SetLinkHost(&host);
    CView view(prot, zntr, sup);

    bool bOk = RunUntil(
        [&] {
            return sup.m_nLinkState == CLinkSupervisor::eLinkUp && zntr.GetInfoStep() == 3 &&
                   zntr.GetFwVersion() != 0 && prot.GetCmdIn() == prot.GetCmdOut();
        },
        60000);
    if (bOk)
    {
        for (unsigned i = 0; i < nBytes; ++i)
            zntr.GetTransferBuf()[i] = static_cast<BYTE>(i * 31 + 7);
        sim.ClearTranscript();

        // The event loop's longest stall while the table goes up.
        QElapsedTimer probeClock;
        probeClock.start();
        qint64 tLast = 0;
        qint64 nMaxGap = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 t = probeClock.elapsed();
            nMaxGap = std::max(nMaxGap, t - tLast);
            tLast = t;
        });
        probe.start(2);

        QElapsedTimer total;
        total.start();
        zntr.SetPendIoIds(nBytes);
        bOk = RunUntil(
            [&] {
                return zntr.GetTrfResult() != CZntrMngr::eTrfEnded && zntr.GetTrfResult() != CZntrMngr::eTrfRunning;
            },
            3600 * 1000);
        const double seconds = total.elapsed() / 1000.0;
        probe.stop();

        const std::int64_t nLine = sim.BytesIn() + sim.BytesOut();
        const double floor = nLine * 10.0 / BAUD;
        std::printf("firmware %s (%s): %u bytes of table, %lld bytes on the line (%lld to the unit, %lld back)\n",
                    firmware.c_str(), zntr.GetFwUpblock() ? "512-byte blocks" : "one block", nBytes,
                    static_cast<long long>(nLine), static_cast<long long>(sim.BytesIn()),
                    static_cast<long long>(sim.BytesOut()));
        std::printf("  result %d, total %.1f s, line-time floor %.1f s, ratio %.3f\n", zntr.GetTrfResult(), seconds,
                    floor, seconds / floor);
        std::printf("  longest stall of the event loop: %lld ms (one pump tick is 200 ms)\n",
                    static_cast<long long>(nMaxGap));
        bOk = bOk && zntr.GetTrfResult() == CZntrMngr::eTrfAcked;
    }
    else
        std::printf("firmware %s: the link did not come up\n", firmware.c_str());
    prot.SetZntr(nullptr);
    g_pZntrMngr = nullptr;
    g_pProt = nullptr;
    return bOk;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir logs;
    for (CLogFileRow* log : {&g_logComm, &g_logUserInfo, &g_logErrorAct})
        log->SetDirectory(logs.path().toStdString().c_str());
    g_logComm.SetName("comm");
    NPlat::SetMessageBoxHandler([](const NPlat::MsgBoxArgs& box) {
        std::printf("  box: %s\n", box.text.GetString());
        return IDOK;
    });

    const unsigned nBytes = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 256000;
    std::vector<std::string> firmware;
    for (int i = 2; i < argc; ++i)
        firmware.emplace_back(argv[i]);
    if (firmware.empty())
        firmware = {"5.0.27", "5.0.39"};
    bool bOk = true;
    for (const std::string& fw : firmware)
        bOk = Measure(nBytes, fw) && bOk;
    return bOk ? 0 : 1;
}
