// Monitoring of a project of 250 modules with 24 inputs each. BM_WchnBurst: a burst of 10,000
// received lines taken by the monitoring manager (I/O changes looked up in the project, I/O
// state answers, acknowledgements, pings, other texts); the counter "of_line_time" is the time
// per line over the time the line takes on the wire at 9,600 baud. BM_StateOverPlain: a repaint of
// the state display with all 250 modules against painting 250 framed rectangles with the same
// three texts straight through QPainter; the counter "ratio" is the display's time over that.
#include "bench/offscreen_app.h"
#include "bench/project_file.h"
#include "framework/dbmanager.h"
#include "framework/logfile.h"
#include "link/prot_dp.h"
#include "link/ui/mldr_state_ctrl.h"
#include "link/wchn_mngr.h"
#include "link/zntr_mngr.h"
#include "platform/gdi/font.h"
#include "project/mldr_mngr.h"
#include "project/prop_card.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kModules = 250;
constexpr int kInputs = 24;
constexpr int kLines = 10000;
constexpr int kColumns = 20;

using NBench::App;

// Modules "1000001" to "1000250" of type Pelzan at bus positions 1 to 250, 24 inputs each.
NBench::CProjectFile& File()
{
    static NBench::CProjectFile file([](CDbManager& db) {
        db.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "INSERT INTO MelderS (MelderID, MelderSNr, MelderTyp, MelderOrt, MelderGruppe, MelderBus, "
                   "MelderBenutzt, MelderNorm, MelderDevType) "
                   "SELECT i, printf('%07d', 1000000 + i), 'Pelzan', 'Treppenhaus Nord ' || i, 'OG ' || (i % 7), i, "
                   "1, 1, '' FROM n",
                   {kModules}, TRUE);
        db.Execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                   "INSERT INTO MelderEA (MelderEAID, MelderSnr, Typ, Bez, EANutz, EABenutzt, Nr, Norm, Value, "
                   "io_MgId, io_MgCode) SELECT i + 1, printf('%07d', 1000001 + i / 24), 'E', "
                   "printf('BSK %07d-E%d', 1000001 + i / 24, i % 24 + 1), '', -1, i % 24 + 1, 1, 0, 0, '' FROM n",
                   {kModules * kInputs}, TRUE);
    });
    return file;
}

// The main view's side: monitoring on, rows kept as the message list would.
class CHost : public IWchnHost
{
  public:
    bool IsWchnOn() const override
    {
        return true;
    }
    void AddWchnRow(const CWchnRow& row) override
    {
        m_nRows += row.sMeldung.IsEmpty() ? 0 : 1;
    }
    void ShowWchnRows() override
    {
    }
    void BringToFront() override
    {
    }
    void UpdateMldr(int) override
    {
    }
    CString GetProjectName() const override
    {
        return "BENCH";
    }
    CString GetWorkDir() const override
    {
        return m_sWorkDir;
    }
    long long m_nRows = 0;
    CString m_sWorkDir;
};

// The open project with its module, central-unit and monitoring managers.
class CProject
{
  public:
    CProject()
    {
        SetLivePropCard(&m_prop);
        m_prop.m_wchn.m_bLogFile = FALSE;
        m_prop.m_wchn.m_bForeground = FALSE;
        m_prop.m_opt.m_bStateView = TRUE;
        g_pDbManager = &m_db;
        m_db.Init(&g_dbSchemaTvx);
        m_db.Open(File().Path().c_str());
        g_pProt = &m_prot;
        g_pZntrMngr = &m_zntr;
        m_pMldr = std::make_unique<NMldr::CMngr>();
        g_pMldrMngr = m_pMldr.get();
        g_pWchnMngr = &m_wchn;
        m_host.m_sWorkDir = m_dir.path().toStdString();
        m_wchn.SetHost(&m_host);
        m_wchn.OnLoadMldr();
        // Every module reported, in its normal state but for every seventh.
        for (int nBus = 1; nBus <= kModules; ++nBus)
        {
            CZntrMngr::CMldrSlot& slot = *m_zntr.GetMldr(nBus);
            slot.m_bPresent = 1;
            slot.m_nInputs = nBus % 7 ? 0xFFFFFF : 0xFFFFF0;
            m_wchn.TakeSlotState(nBus);
        }
        m_zntr.SetConnected(1);
        m_prot.BusState().m_nModules = kModules;
        m_prot.BusState().m_nSegA = kModules;
        for (int n = 1; n < CZntrMngr::REQ_SLOTS; ++n)
            m_zntr.SetReq(n, {CZntrMngr::eReqMldrIo, -1, (n % kModules) + 1, 0, 0, 1});
    }
    ~CProject()
    {
        m_wchn.SetHost(nullptr);
        g_pWchnMngr = nullptr;
        g_pMldrMngr = nullptr;
        m_pMldr.reset();
        g_pZntrMngr = nullptr;
        g_pProt = nullptr;
        m_db.Close();
        g_pDbManager = nullptr;
        SetLivePropCard(nullptr);
    }

    CPropCard m_prop;
    QTemporaryDir m_dir;
    CDbManager m_db;
    CProt_DP m_prot;
    CZntrMngr m_zntr;
    std::unique_ptr<NMldr::CMngr> m_pMldr; // on the open project
    CWchnMngr m_wchn;
    CHost m_host;
};

// The burst: 4 in 10 input changes, 2 I/O state answers, an acknowledgement, an answer to a
// ping, an error and a bus text.
std::vector<CString> Burst(double& bytesPerLine)
{
    std::vector<CString> lines;
    long long nBytes = 0;
    for (int k = 0; k < kLines; ++k)
    {
        CString s;
        const int nBus = k % kModules + 1;
        switch (k % 10)
        {
        case 0:
        case 1:
        case 2:
        case 3:
            s.Format("SN %07d: E%03d.%d=%d", 1000000 + nBus, nBus, k % kInputs + 1, (k / 10) & 1);
            break;
        case 4:
        case 5:
            s.Format("I:%08X O:%08X [%d]", 0xFFFFFF ^ (k & 0xF), 0, k % 99 + 1);
            break;
        case 6:
            s = "OK";
            break;
        case 7:
            s = "PONG";
            break;
        case 8:
            s = "ERROR 5";
            break;
        default:
            s = "BUS PORT A ACTIVATED";
            break;
        }
        nBytes += s.GetByteLength() + 2;
        lines.push_back(s);
    }
    bytesPerLine = static_cast<double>(nBytes) / kLines;
    return lines;
}

void RunBurst(benchmark::State& state, bool bLogFile)
{
    CProject project;
    project.m_prop.m_wchn.m_bLogFile = bLogFile ? TRUE : FALSE;
    if (bLogFile)
        project.m_wchn.Start();
    double bytesPerLine = 0;
    const std::vector<CString> lines = Burst(bytesPerLine);
    using Clock = std::chrono::steady_clock;
    Clock::duration tAll{};
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        for (const CString& s : lines)
            project.m_wchn.OnLine(s, CWchnMngr::eLineOther);
        tAll += Clock::now() - t0;
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    const double perLine =
        std::chrono::duration<double>(tAll).count() / static_cast<double>(state.iterations() * kLines);
    // Seconds per line on the wire: 10 bits per byte at 9,600 baud.
    const double wire = bytesPerLine * 10.0 / 9600.0;
    state.counters["per_line_us"] = perLine * 1e6;
    state.counters["of_line_time"] = perLine / wire;
}

void BM_WchnBurst(benchmark::State& state)
{
    RunBurst(state, false);
}
BENCHMARK(BM_WchnBurst)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the daily log written (every shown line is flushed to the disk at once).
void BM_WchnBurstLogged(benchmark::State& state)
{
    RunBurst(state, true);
}
BENCHMARK(BM_WchnBurstLogged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The display of all 250 modules, 20 to a row.
class CDisplay
{
  public:
    CDisplay()
    {
        m_ctrl.Create(CRect(0, 0, kColumns * CMldrStateCtrl::CELL_WIDTH + 12, 1200), nullptr, 1);
        CRect client;
        m_ctrl.GetClientRect(&client);
        QWidget* widget = m_ctrl.GetWidget();
        widget->resize(widget->width() + (widget->width() - client.Width()), widget->height());
        m_ctrl.OnUpdate();
        m_image = QImage(widget->size(), QImage::Format_RGB32);
    }
    // The control's own painting, as an invalidated display repaints (its scroll bar is not
    // part of that).
    void Paint()
    {
        m_ctrl.GetWidget()->render(&m_image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    }
    QSize Size() const
    {
        return m_image.size();
    }

  private:
    QApplication& m_app = App();
    CMldrStateCtrl m_ctrl;
    QImage m_image;
};

// The peer: the same boxes as framed rectangles with the bus number, type and serial texts.
class CPlain
{
  public:
    explicit CPlain(QSize size) : m_image(size, QImage::Format_RGB32)
    {
        m_type = Font(16, FW_BOLD);
        m_serial = Font(16, FW_NORMAL);
        m_bus = Font(12, FW_NORMAL);
    }
    void Paint()
    {
        QPainter p(&m_image);
        p.fillRect(m_image.rect(), QColor(240, 240, 240));
        p.setPen(Qt::black);
        for (int i = 0; i < kModules; ++i)
        {
            const int x = 27 + (i % kColumns) * CMldrStateCtrl::CELL_WIDTH;
            const int y = 11 + (i / kColumns) * CMldrStateCtrl::CELL_HEIGHT;
            const QRect inner(x + 7, y + 12, 54, 36);
            p.fillRect(inner, QColor(0, 255, 100));
            p.drawRect(inner.adjusted(-1, -1, 0, 0));
            p.setFont(m_bus);
            p.drawText(QRect(x + 7, y, 61, 12), Qt::AlignLeft | Qt::AlignTop, QString::number(i + 1));
            p.setFont(m_type);
            p.drawText(inner, Qt::AlignCenter, QStringLiteral("PZ"));
            p.setFont(m_serial);
            p.drawText(QRect(x + 1, y + 50, 67, 18), Qt::AlignHCenter | Qt::AlignTop,
                       QStringLiteral("D%1").arg(1000001 + i, 7, 10, QLatin1Char('0')));
        }
    }

  private:
    static QFont Font(int nHeight, LONG nWeight)
    {
        LOGFONT lf;
        lf.lfHeight = nHeight;
        lf.lfWeight = nWeight;
        std::strncpy(lf.lfFaceName, "Arial", LF_FACESIZE - 1);
        CFont font;
        font.CreateFontIndirect(&lf);
        return font.GetQFont();
    }

    QImage m_image;
    QFont m_type;
    QFont m_serial;
    QFont m_bus;
};

void BM_StateDisplay(benchmark::State& state)
{
    CProject project;
    CDisplay display;
    for (auto _ : state)
        display.Paint();
    state.SetItemsProcessed(state.iterations() * kModules);
}
BENCHMARK(BM_StateDisplay)->Unit(benchmark::kMillisecond);

void BM_PlainRectangles(benchmark::State& state)
{
    App();
    CPlain plain(QSize(kColumns * CMldrStateCtrl::CELL_WIDTH + 40, 1200));
    for (auto _ : state)
        plain.Paint();
    state.SetItemsProcessed(state.iterations() * kModules);
}
BENCHMARK(BM_PlainRectangles)->Unit(benchmark::kMillisecond);

// Both in each iteration; "ratio" is the display's time over the plain painting's.
void BM_StateOverPlain(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    CProject project;
    CDisplay display;
    CPlain plain(display.Size());
    Clock::duration tDisplay{}, tPlain{};
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        display.Paint();
        const auto t1 = Clock::now();
        plain.Paint();
        tDisplay += t1 - t0;
        tPlain += Clock::now() - t1;
    }
    state.counters["ratio"] = static_cast<double>(tDisplay.count()) / static_cast<double>(tPlain.count());
}
BENCHMARK(BM_StateOverPlain)->Unit(benchmark::kMillisecond);
} // namespace
