// Runs the program's form and its peer one after the other in each iteration and reports both
// times and their ratio (the program's time over the peer's) as counters.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace NBench
{

inline void Compare(benchmark::State& state, const std::function<void()>& program, const std::function<void()>& peer)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration tProgram{}, tPeer{};
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        program();
        const auto t1 = Clock::now();
        peer();
        tProgram += t1 - t0;
        tPeer += Clock::now() - t1;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["program_us"] = std::chrono::duration<double, std::micro>(tProgram).count() / n;
    state.counters["peer_us"] = std::chrono::duration<double, std::micro>(tPeer).count() / n;
    state.counters["ratio"] = static_cast<double>(tProgram.count()) / static_cast<double>(tPeer.count());
}

} // namespace NBench
