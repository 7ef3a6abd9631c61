#pragma once
// What the side-by-side benchmarks share: the median of samples, the ratio of two contenders
// run in rounds, and running the registered benchmarks with their repetitions interleaved at
// random, so that the machine's changing load falls on every contender alike.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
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

// One row's figure read as RoundRatios reads a ratio: the median over the rounds From to To of
// each round's median (InRounds), and the median of all their samples (Whole).
inline TRoundRatios RoundMedians(const TRoundSamples& X, size_t From = 0, size_t To = SIZE_MAX) {
    To = std::min(To, X.size());
    std::vector<double> InRounds;
    for (size_t Round = From; Round < To; ++Round)
        InRounds.push_back(Median(X[Round]));
    return {Median(std::move(InRounds)), Median(SamplesOf(X, From, To))};
}

// A figure of the rounds with the same figure read in each half of the run: halves that agree
// say that the run was long enough for the load's changes to even out; X / Y, or X alone
// without Y.
struct TRoundFigure {
    double InRounds, Whole, FirstHalf, SecondHalf;
};
inline TRoundFigure RoundFigure(const TRoundSamples& X, const TRoundSamples* Y = nullptr) {
    const size_t Rounds = Y ? std::min(X.size(), Y->size()) : X.size(), Half = Rounds / 2;
    const auto Of = [&](size_t From, size_t To) {
        return Y ? RoundRatios(X, *Y, From, To) : RoundMedians(X, From, To);
    };
    const TRoundRatios All = Of(0, Rounds);
    return {All.InRounds, All.Whole, Of(0, Half).InRounds, Of(Half, Rounds).InRounds};
}

// The rounds of X for which Keep holds, for a figure read over some rounds only (those in which
// the core ran at full speed, say).
inline TRoundSamples KeptRounds(const TRoundSamples& X, const std::vector<bool>& Keep) {
    TRoundSamples Kept;
    for (size_t Round = 0; Round < std::min(X.size(), Keep.size()); ++Round)
        if (Keep[Round])
            Kept.push_back(X[Round]);
    return Kept;
}

// Runs each of Kinds once a round, in an order drawn afresh every round, one round an iteration
// of State: the machine flips between a fast and a slow state for tens of seconds, and a ratio
// taken within a round compares runs that met the same one. Run(Kind, Ms) runs a kind once and
// gives its time in Ms, or a fault, which ends the benchmark; a round's manual time is the sum of
// its runs. False after a fault.
template <class TKind, class TRun>
bool RunKindsInRounds(benchmark::State& State, std::vector<TKind> Kinds, TRun Run) {
    std::mt19937 Random(std::random_device{}());
    for (auto _ : State) {
        std::shuffle(Kinds.begin(), Kinds.end(), Random);
        double Total = 0;
        for (const TKind& Kind : Kinds) {
            double Ms = 0;
            if (const char* Fault = Run(Kind, Ms)) {
                State.SkipWithError(Fault);
                return false;
            }
            Total += Ms;
        }
        State.SetIterationTime(Total / 1000);
    }
    return true;
}

using Clock = std::chrono::steady_clock;

// One row of a benchmark run in rounds (TRounds). A turn is a few counted iterations after one
// that is not (the first after another row's finds the caches holding that row's data); a row
// whose single iteration takes a turn's time or more, and so outlasts the effect of the load's
// short spells on a few short ones, runs once a turn.
struct TRoundRow {
    TRoundRow(std::string Name, std::function<void()> Before, std::function<void()> Once,
              std::function<const char*()> FaultFound)
        : Name(std::move(Name)), Before(std::move(Before)), Once(std::move(Once)),
          FaultFound(std::move(FaultFound)) {}
    std::string Name;
    std::function<void()> Before;            // ahead of each iteration, not timed; may be empty
    std::function<void()> Once;              // one iteration
    std::function<const char*()> FaultFound; // in the last iteration's result, or nullptr
    int Counted = 1, WarmUp = 0;             // iterations of a turn
    TRoundSamples Turns;                     // each round's counted iterations, seconds
    // The rows of one group run next to each other in a round; a row of none, on its own.
    std::string Group;

    double TimeOnce() const {
        if (Before)
            Before();
        const Clock::time_point Start = Clock::now();
        Once();
        return std::chrono::duration<double>(Clock::now() - Start).count();
    }
    void Turn() {
        for (int I = 0; I < WarmUp; ++I)
            TimeOnce();
        std::vector<double>& Times = Turns.emplace_back();
        for (int I = 0; I < Counted; ++I)
            Times.push_back(TimeOnce());
    }
    double MedianSeconds() const { return Median(SamplesOf(Turns)); }
    // Fitted to the time an iteration takes, from one after one not counted.
    void PlanTurn(double TurnSeconds) {
        TimeOnce();
        const double Seconds = TimeOnce();
        Counted = Seconds >= TurnSeconds ? 1 : std::clamp(int(TurnSeconds / Seconds), 3, 15);
        WarmUp = Seconds >= TurnSeconds ? 0 : 1;
    }
};

// Rows run in rounds, every row once in each, in an order drawn afresh for each round: the load
// of a shared machine moves over seconds, and rows run one after the other (or shuffled over the
// whole run) meet different spells of it; a ratio read within each round (RoundRatios) compares
// rows that met the same load.
struct TRounds {
    std::vector<TRoundRow> Rows;
    int Count;                      // rounds in a run
    double TurnSeconds = 0.005;     // what a turn of a short row is fitted to
    std::vector<std::string> Asked; // texts one of which a row's name holds, or none for all
    std::string DumpPath;           // where the rounds go when asked for
    std::vector<double> Starts;     // each round's start, seconds from the first round's

    explicit TRounds(int DefaultCount) : Count(DefaultCount) {}

    // Takes --rounds=N, --rows=A,B,... (the rows whose names hold one of those texts),
    // --turn-ms=T (what a short row's turn is fitted to) and --dump=FILE (each round's turns
    // written there) out of the command line; the rest is for the library.
    std::vector<char*> TakeFlags(int argc, char** argv) {
        std::vector<char*> Rest;
        for (int I = 0; I < argc; ++I) {
            const std::string_view A = argv[I];
            if (A.starts_with("--rounds=")) {
                Count = std::max(1, std::atoi(argv[I] + 9));
            } else if (A.starts_with("--turn-ms=")) {
                TurnSeconds = std::max(0.0, std::atof(argv[I] + 10)) / 1e3;
            } else if (A.starts_with("--dump=")) {
                DumpPath = A.substr(7);
            } else if (A.starts_with("--rows=")) {
                std::string_view List = A.substr(7);
                while (!List.empty()) {
                    const size_t Comma = std::min(List.find(','), List.size());
                    if (Comma)
                        Asked.emplace_back(List.substr(0, Comma));
                    List.remove_prefix(std::min(Comma + 1, List.size()));
                }
            } else {
                Rest.push_back(argv[I]);
            }
        }
        return Rest;
    }
    bool Wants(const std::string& Name) const {
        return Asked.empty() || std::any_of(Asked.begin(), Asked.end(), [&](const auto& Text) {
                   return Name.find(Text) != std::string::npos;
               });
    }
    // As many rounds as State has iterations; each row's median time becomes a counter
    // ("NAME_ms"). False, with State's error set, when a row's last result is wrong.
    bool Run(benchmark::State& State) {
        for (TRoundRow& R : Rows) {
            R.Turns.clear();
            R.PlanTurn(TurnSeconds);
        }
        std::mt19937 Random(std::random_device{}());
        std::vector<TRoundRow*> Order;
        for (TRoundRow& R : Rows)
            Order.push_back(&R);
        const bool Grouped = std::any_of(Rows.begin(), Rows.end(),
                                         [](const TRoundRow& R) { return !R.Group.empty(); });
        Starts.clear();
        const Clock::time_point First = Clock::now();
        for (auto _ : State) {
            Starts.push_back(std::chrono::duration<double>(Clock::now() - First).count());
            std::shuffle(Order.begin(), Order.end(), Random);
            if (Grouped)
                KeepGroupsTogether(Order);
            for (TRoundRow* R : Order)
                R->Turn();
        }
        for (const TRoundRow& R : Rows) {
            if (const char* Fault = R.FaultFound ? R.FaultFound() : nullptr) {
                State.SkipWithError((R.Name + ": " + Fault).c_str());
                return false;
            }
            State.counters[R.Name + "_ms"] = R.MedianSeconds() * 1e3;
        }
        return true;
    }
    // The rows of each group brought together where the group's first row is in the shuffled
    // Order, in their shuffled order: a contender and its baseline in one group meet the load
    // of the same few milliseconds, which on a shared machine moves within a round of many rows.
    static void KeepGroupsTogether(std::vector<TRoundRow*>& Order) {
        std::map<std::string, size_t> FirstAt;
        std::vector<std::pair<size_t, TRoundRow*>> Placed;
        for (size_t I = 0; I < Order.size(); ++I) {
            const std::string& G = Order[I]->Group;
            Placed.emplace_back(G.empty() ? I : FirstAt.emplace(G, I).first->second, Order[I]);
        }
        std::stable_sort(Placed.begin(), Placed.end(),
                         [](const auto& A, const auto& B) { return A.first < B.first; });
        for (size_t I = 0; I < Order.size(); ++I)
            Order[I] = Placed[I].second;
    }
    // The row of that name that ran, or nullptr.
    const TRoundRow* Find(const std::string& Name) const {
        for (const TRoundRow& R : Rows)
            if (R.Name == Name && !R.Turns.empty())
                return &R;
        return nullptr;
    }
    // Each round's start and every row's turn (its median, ms), one line a round, for a look at
    // how the load moved; when --dump asked for it.
    void Dump() const {
        if (DumpPath.empty())
            return;
        std::ofstream Out(DumpPath);
        Out << "round,start_s";
        for (const TRoundRow& R : Rows)
            Out << "," << R.Name;
        Out << "\n";
        for (size_t Round = 0; Round < Starts.size(); ++Round) {
            Out << Round << "," << Starts[Round];
            for (const TRoundRow& R : Rows)
                Out << "," << Median(R.Turns[Round]) * 1e3;
            Out << "\n";
        }
        if (!Out)
            std::fprintf(stderr, "could not write %s\n", DumpPath.c_str());
    }
};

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

// A program of rounds from start to end: Rounds' flags taken out of the command line, the rows
// Make adds run as one benchmark of Rounds.Count iterations named Name (Counters, when given,
// adding to its counters once no row's result was wrong), then Summary printed and the rounds
// dumped. 1, with a message, when no row is left to run or the library does not know an
// argument; 0 after the run.
inline int RunRounds(TRounds& Rounds, int argc, char** argv, const std::string& Name,
                     const std::function<void()>& Make, const std::function<void()>& Summary,
                     std::function<void(benchmark::State&)> Counters = nullptr) {
    std::vector<char*> Args = Rounds.TakeFlags(argc, argv);
    Make();
    if (Rounds.Rows.empty()) {
        std::fprintf(stderr, "no row's name holds any of the texts given with --rows\n");
        return 1;
    }
    benchmark::RegisterBenchmark(
        Name.c_str(),
        [&Rounds, Counters = std::move(Counters)](benchmark::State& State) {
            if (Rounds.Run(State) && Counters)
                Counters(State);
        })
        ->Iterations(Rounds.Count)
        ->Repetitions(1)
        ->Unit(benchmark::kMillisecond);
    if (RunInterleaved(int(Args.size()), Args.data()))
        return 1;
    Summary();
    Rounds.Dump();
    return 0;
}

} // namespace zqbench
