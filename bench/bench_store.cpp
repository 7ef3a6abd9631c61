// Loading the engine list from a settings file on disk, read afresh in each round as the IDE
// reads it at start, from 1,000 to 104,000 engines (the largest public shortcut lists are
// about 13,000), into the same list again and into a new one; and saving it into a settings
// file in memory. The summary gives each load's cost per engine against its cost at 1,000: a
// load that grows faster than the list shows there.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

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

void CountEngines(benchmark::State& State, const TStringList& List) {
    const int N = int(State.range(0));
    if (List.Count() != N)
        State.SkipWithError("the engines did not come back");
    State.SetComplexityN(N);
    State.SetItemsProcessed(int64_t(State.iterations()) * N);
}

// Each round loads the same list again, as the window does after the engines were configured.
void Load(benchmark::State& State) {
    const TStoredEngines Stored(int(State.range(0)));
    TStringList List;
    for (auto _ : State)
        LoadFromDisk(Stored, List);
    CountEngines(State, List);
}

// Each round loads a list made for it, as the window does when it opens; the list goes
// outside the timing, as the window's goes long after.
void LoadIntoNewList(benchmark::State& State) {
    const TStoredEngines Stored(int(State.range(0)));
    std::unique_ptr<TStringList> Last;
    for (auto _ : State) {
        auto List = std::make_unique<TStringList>();
        LoadFromDisk(Stored, *List);
        State.PauseTiming();
        Last = std::move(List);
        State.ResumeTiming();
    }
    CountEngines(State, *Last);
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

// Each load's cost per engine at each size, and as a multiple of its cost at 1,000 engines.
class TPerEngineReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& Runs) override {
        for (const Run& R : Runs) {
            const std::string Name = R.run_name.str(); // "Load/1000"
            const size_t Slash = Name.find('/');
            const std::string Row = Name.substr(0, Slash);
            if (R.error_occurred || Slash == std::string::npos || Row.rfind("Load", 0) != 0 ||
                !(R.run_type == Run::RT_Iteration || R.aggregate_name == "median"))
                continue;
            const int N = std::stoi(Name.substr(Slash + 1));
            FNsPerEngine[Row][N] =
                R.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(R.time_unit) / N;
        }
        ConsoleReporter::ReportRuns(Runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [Row, Sizes] : FNsPerEngine) {
            const auto Base = Sizes.find(1000);
            if (Base == Sizes.end())
                continue;
            std::printf("\n%s from disk, per engine:\n",
                        Row == "Load" ? "Load" : (Row + " (a list made for each load)").c_str());
            for (const auto& [N, Ns] : Sizes)
                std::printf("  %7d engines  %8.1f ns  %5.2f times the cost at 1,000\n", N, Ns,
                            Ns / Base->second);
        }
    }

private:
    std::map<std::string, std::map<int, double>> FNsPerEngine;
};

} // namespace

BENCHMARK(Load)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(13000)
    ->Arg(52000)
    ->Arg(104000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);
BENCHMARK(LoadIntoNewList)
    ->Arg(1000)
    ->Arg(104000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);
BENCHMARK(Save)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(13000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

int main(int argc, char** argv) {
    TPerEngineReporter Reporter;
    return zqbench::RunInterleaved(argc, argv, &Reporter);
}
