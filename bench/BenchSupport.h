#pragma once
// What the side-by-side benchmarks share: the median of samples, the ratio of two contenders
// run in rounds, and running the registered benchmarks with their repetitions interleaved at
// random, so that the machine's changing load falls on every contender alike.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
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

// A contender's samples, one list for each round, by round.
using TRoundSamples = std::vector<std::vector<double>>;

// The samples of rounds From to To (not including To), in one list.
inline std::vector<double> SamplesOf(const TRoundSamples& Rounds, size_t From = 0,
                                     size_t To = SIZE_MAX) {
    std::vector<double> All;
    for (size_t Round = From; Round < std::min(To, Rounds.size()); ++Round)
        All.insert(All.end(), Rounds[Round].begin(), Rounds[Round].end());
    return All;
}

// X / Y over the rounds From to To that both ran: InRounds, the median over the rounds of the
// ratio of the two medians within a round, where both met the same load, is the figure; Whole,
// the ratio of the medians of all their samples in those rounds, is printed beside it to show
// how much the load's changes would have moved a figure read over the whole run. With Less,
// X's time less Less's, measured in the same rounds.
struct TRoundRatios {
    double InRounds, Whole;
};
inline TRoundRatios RoundRatios(const TRoundSamples& X, const TRoundSamples& Y, size_t From = 0,
                                size_t To = SIZE_MAX, const TRoundSamples* Less = nullptr) {
    To = std::min({To, X.size(), Y.size(), Less ? Less->size() : SIZE_MAX});
    std::vector<double> InRounds;
    for (size_t Round = From; Round < To; ++Round)
        InRounds.push_back((Median(X[Round]) - (Less ? Median((*Less)[Round]) : 0)) /
                           Median(Y[Round]));
    const double LessWhole = Less ? Median(SamplesOf(*Less, From, To)) : 0;
    return {Median(std::move(InRounds)),
            (Median(SamplesOf(X, From, To)) - LessWhole) / Median(SamplesOf(Y, From, To))};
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
