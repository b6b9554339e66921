// The work factor of a stored password hash: one hash and one check should take some tens of
// milliseconds, slow for a guesser and still quick at a login.
#include "platform/crypto/password_hash.h"

#include <benchmark/benchmark.h>

namespace
{

void BM_HashPassword(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(NPlat::HashPassword("geheim12"));
}
BENCHMARK(BM_HashPassword)->Unit(benchmark::kMillisecond);

void BM_VerifyPassword(benchmark::State& state)
{
    const auto stored = NPlat::HashPassword("geheim12");
    for (auto _ : state)
        benchmark::DoNotOptimize(NPlat::VerifyPassword("geheim12", stored.value_or("")));
}
BENCHMARK(BM_VerifyPassword)->Unit(benchmark::kMillisecond);

} // namespace
