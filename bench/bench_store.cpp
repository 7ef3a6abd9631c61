// Loading the engine list from a settings file on disk, read afresh in each load as the IDE
// reads it at start, from 1,000 to 104,000 engines (the largest public shortcut lists are
// about 13,000), into the same list again and into a new one; and saving it into a settings
// file in memory. The summary gives each load's cost per engine against its cost at 1,000: a
// load that grows faster than the list shows there (target: at most 1.3 at 104,000).
//
// The loads run in rounds, every size once a round in an order drawn afresh (see TRounds in
// BenchSupport.h), and the ratio is read within each round, where both sizes met the same load
// of the machine. Run one after the other for half a second each, as they once were, the sizes
// met different states of a shared machine, whose memory-heavy spells last tens of seconds: the
// ratio at 104,000 moved from 1.31 to 1.56 and once 2.03 between runs of the same code.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BenchSupport.h"

#include "HostServices.h"
#include "IniFile.h"
#include "SearchEngines.h"

namespace {

TMemIniFile* GSettings = nullptr;
TCustomIniFile* Settings() {
    return GSettings;
}

// Engines as users collect them: varied names, some non-ASCII, templates of usual length.
TStringList MakeEngines(int Count) {
    TStringList L;
    for (int I = 0; I < Count; ++I) {
        const std::string N = std::to_string(I);
        const std::string Name = (I % 7 == 0   ? "Suche \xC3\x84rger "
                                  : I % 3 == 0 ? "docs "
                                               : "Engine ") +
                                 N;
        L.Add(Name + "=https://search" + N + ".example.org/find?q=%s&lang=en&src=zenquil");
    }
    return L;
}

// A settings file that exists for one benchmark and is never written to disk.
struct TSettingsScope {
    QTemporaryDir Dir;
    TMemIniFile Ini{Dir.filePath("settings.ini").toStdString()};
    TSettingsScope() {
        GSettings = &Ini;
        IDEIniFile = Settings;
    }
    ~TSettingsScope() {
        IDEIniFile = nullptr;
        GSettings = nullptr;
    }
};

// A settings file on disk that holds N engines, for as long as the benchmark runs.
struct TStoredEngines {
    QTemporaryDir Dir;
    const std::string Path = Dir.filePath("settings.ini").toStdString();
    explicit TStoredEngines(int N) {
        TMemIniFile Ini(Path);
        GSettings = &Ini;
        IDEIniFile = Settings;
        SaveSearchEngines(MakeEngines(N));
        Ini.UpdateFile();
        IDEIniFile = nullptr;
        GSettings = nullptr;
    }
};

// Reads the file from disk into a new settings file and loads List from it, as the window
// does when it opens and after the engines were configured.
void LoadFromDisk(const TStoredEngines& Stored, TStringList& List) {
    TMemIniFile Ini(Stored.Path);
    GSettings = &Ini;
    IDEIniFile = Settings;
    LoadSearchEngines(List);
    benchmark::DoNotOptimize(List.Count());
    IDEIniFile = nullptr;
    GSettings = nullptr;
}

// The sizes each load runs at, and the one the others are read against.
constexpr int CSizes[] = {1000, 4000, 13000, 52000, 104000};
constexpr int CNewListSizes[] = {1000, 104000};
constexpr int CBaseSize = 1000;

// Every load a row of the rounds: into the same list again, as the window loads after the
// engines were configured, and into a list made for each load, as the window loads when it
// opens (the list goes outside the timing, as the window's goes long after).
zqbench::TRounds Loads(200);

std::string RowName(const char* Kind, int N) {
    return std::string(Kind) + "/" + std::to_string(N);
}

void MakeLoads() {
    for (const int N : CSizes) {
        if (!Loads.Wants(RowName("Load", N)))
            continue;
        auto Stored = std::make_shared<const TStoredEngines>(N);
        auto List = std::make_shared<TStringList>();
        Loads.Rows.emplace_back(
            RowName("Load", N), nullptr, [Stored, List] { LoadFromDisk(*Stored, *List); },
            [List, N]() -> const char* {
                return List->Count() == N ? nullptr : "the engines did not come back";
            });
    }
    for (const int N : CNewListSizes) {
        if (!Loads.Wants(RowName("LoadIntoNewList", N)))
            continue;
        auto Stored = std::make_shared<const TStoredEngines>(N);
        auto List = std::make_shared<std::unique_ptr<TStringList>>();
        auto Last = std::make_shared<std::unique_ptr<TStringList>>();
        // The last load's list goes before the clock runs, the one before it with it.
        Loads.Rows.emplace_back(
            RowName("LoadIntoNewList", N), [List, Last] { *Last = std::move(*List); },
            [Stored, List] {
                *List = std::make_unique<TStringList>();
                LoadFromDisk(*Stored, **List);
            },
            [List, N]() -> const char* {
                return (*List)->Count() == N ? nullptr : "the engines did not come back";
            });
    }
}

void Save(benchmark::State& State) {
    const int N = int(State.range(0));
    TSettingsScope Scope;
    const TStringList Engines = MakeEngines(N);
    for (auto _ : State)
        SaveSearchEngines(Engines);
    State.SetComplexityN(N);
    State.SetItemsProcessed(int64_t(State.iterations()) * N);
}

// Each load's cost per engine at each size, and as a multiple of its cost at 1,000 engines
// within each round (in brackets, the ratio of the whole run's medians).
void PrintSummary() {
    std::printf("\n%zu rounds; ratios are the median over the rounds of the ratio within each "
                "round (ratio of the whole run's medians)\n",
                Loads.Starts.size());
    for (const char* Kind : {"Load", "LoadIntoNewList"}) {
        const zqbench::TRoundRow* Base = Loads.Find(RowName(Kind, CBaseSize));
        if (!Base)
            continue;
        std::printf("\n%s from disk, per engine:\n",
                    std::string_view(Kind) == "Load" ? "Load" : "Load (a list made for each load)");
        for (const zqbench::TRoundRow& R : Loads.Rows) {
            if (R.Name.rfind(std::string(Kind) + "/", 0) != 0)
                continue;
            const int N = std::atoi(R.Name.c_str() + std::string_view(Kind).size() + 1);
            const zqbench::TRoundRatios Ratio = zqbench::RoundRatios(R.Turns, Base->Turns);
            const double PerBase = double(CBaseSize) / N;
            std::printf("  %7d engines  %8.1f ns  %5.2f (%.2f) times the cost at 1,000%s\n", N,
                        R.MedianSeconds() * 1e9 / N, Ratio.InRounds * PerBase,
                        Ratio.Whole * PerBase,
                        std::string_view(Kind) == "Load" && N == 104000
                            ? (Ratio.InRounds * PerBase <= 1.3 ? "  (target: at most 1.3, met)"
                                                               : "  (target: at most 1.3, OVER)")
                            : "");
        }
    }
}

} // namespace

BENCHMARK(Save)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(13000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// Beside the library's flags, those of TRounds::TakeFlags (200 rounds unless --rounds says).
int main(int argc, char** argv) {
    return zqbench::RunRounds(Loads, argc, argv, "Loads/rounds of every size", MakeLoads,
                              PrintSummary);
}
