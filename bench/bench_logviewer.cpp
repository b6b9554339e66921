// The log viewer on a communication log at its size limit (30,000,000 bytes): the file chosen,
// loaded, its first page shown, then its last page. The peer reads the same file with a plain
// line reader into memory. BM_ViewerOverLineReader reports the ratio of the two times.
#include "app/ui/logfile_ui.h"
#include "bench/offscreen_app.h"
#include "platform/base/filedlg.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using NBench::App;

constexpr long long kBytes = 30000000;

// A communication log of kBytes: time-stamped lines sent and received.
const std::string& LogFile()
{
    static QTemporaryDir dir;
    static std::string path;
    if (path.empty())
    {
        path = QDir(dir.path()).filePath("Monday.log").toStdString();
        std::ofstream out(path, std::ios::binary);
        long long n = 0;
        char line[200];
        for (int i = 0; n < kBytes; ++i)
        {
            const int len = std::snprintf(line, sizeof line,
                                          "14.12.2026 %02d:%02d:%02d: %s [%d] io %d I:%08X O:%08X Ausgang geschaltet\r\n",
                                          i / 3600 % 24, i / 60 % 60, i % 60, i % 2 ? "<-" : "->", i % 100, i % 250 + 1,
                                          i * 7919u, i * 104729u);
            const long long take = std::min<long long>(len, kBytes - n);
            out.write(line, take);
            n += take;
        }
    }
    return path;
}

// Opens the file in a viewer and shows its first and its last page.
int ShowInViewer()
{
    NPlat::SetFileDialogHandler([](const NPlat::FileDlgArgs&) {
        NPlat::FileDlgAnswer answer;
        answer.result = IDOK;
        answer.path = LogFile().c_str();
        return answer;
    });
    auto* viewer = new CLogFileUI("Halle", nullptr);
    viewer->OpenFile();
    viewer->UpdateWindow();
    viewer->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    viewer->UpdateWindow();
    const int nLines = viewer->GetLineCount();
    viewer->DestroyWindow();
    return nLines;
}

std::size_t ReadLines()
{
    std::ifstream in(LogFile(), std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines.size();
}

void BM_Viewer(benchmark::State& state)
{
    App();
    LogFile();
    int nLines = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(nLines = ShowInViewer());
    state.SetBytesProcessed(state.iterations() * kBytes);
    state.counters["lines"] = nLines;
}
BENCHMARK(BM_Viewer)->Unit(benchmark::kMillisecond);

void BM_LineReader(benchmark::State& state)
{
    LogFile();
    std::size_t nLines = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(nLines = ReadLines());
    state.SetBytesProcessed(state.iterations() * kBytes);
    state.counters["lines"] = static_cast<double>(nLines);
}
BENCHMARK(BM_LineReader)->Unit(benchmark::kMillisecond);

// Both in each iteration; the counter "ratio" is the viewer's time over the line reader's.
void BM_ViewerOverLineReader(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    App();
    LogFile();
    Clock::duration tViewer{}, tReader{};
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(ShowInViewer());
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(ReadLines());
        tViewer += t1 - t0;
        tReader += Clock::now() - t1;
    }
    state.counters["ratio"] = static_cast<double>(tViewer.count()) / static_cast<double>(tReader.count());
}
BENCHMARK(BM_ViewerOverLineReader)->Unit(benchmark::kMillisecond);

} // namespace
