// Loading and saving the engine list through an in-memory settings file, from a handful of
// engines to the size of the largest public shortcut lists.
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

#include "IniFile.h"
#include "SearchEngines.h"
#include "HostServices.h"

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

void Load(benchmark::State& State) {
    const int N = int(State.range(0));
    TSettingsScope Scope;
    SaveSearchEngines(MakeEngines(N));
    TStringList List;
    for (auto _ : State) {
        LoadSearchEngines(List);
        benchmark::DoNotOptimize(List.Count());
    }
    if (List.Count() != N)
        State.SkipWithError("the engines did not come back");
    State.SetComplexityN(N);
    State.SetItemsProcessed(int64_t(State.iterations()) * N);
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

} // namespace

BENCHMARK(Load)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(13000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);
BENCHMARK(Save)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(13000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
