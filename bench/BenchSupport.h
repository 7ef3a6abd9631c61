#pragma once
// What the side-by-side benchmarks share: the median of samples, and running the registered
// benchmarks with their repetitions interleaved at random, so that the machine's changing load
// falls on every contender alike.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace zqbench {

inline double Median(std::vector<double> V) {
    std::sort(V.begin(), V.end());
    if (V.empty())
        return 0;
    return V.size() % 2 ? V[V.size() / 2] : (V[V.size() / 2 - 1] + V[V.size() / 2]) / 2;
}

// A benchmark that times itself (SetIterationTime), in milliseconds: Repetitions runs of
// Iterations each, which RunInterleaved mixes with the other contenders' runs.
template <class Function, class... Arguments>
benchmark::internal::Benchmark* RegisterTimed(const std::string& Name, int Iterations,
                                              int Repetitions, Function&& Run,
                                              Arguments&&... Args) {
    return benchmark::RegisterBenchmark(Name.c_str(), std::forward<Function>(Run),
                                        std::forward<Arguments>(Args)...)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(Iterations)
        ->Repetitions(Repetitions);
}

// Returns 1 for arguments the library does not know, 0 after the run. With a reporter, it
// prints the results.
inline int RunInterleaved(int argc, char** argv, benchmark::BenchmarkReporter* Reporter = nullptr) {
    std::vector<char*> Args(argv, argv + argc);
    static char Interleave[] = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(Args.begin(), Args.end(), [](const char* A) {
            return std::strstr(A, "random_interleaving") != nullptr;
        }))
        Args.insert(Args.begin() + 1, Interleave);
    int Count = int(Args.size());
    Args.push_back(nullptr);
    benchmark::Initialize(&Count, Args.data());
    if (benchmark::ReportUnrecognizedArguments(Count, Args.data()))
        return 1;
    if (Reporter)
        benchmark::RunSpecifiedBenchmarks(Reporter);
    else
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace zqbench
