// Refilling the window's engine box from the store (what showing the window does), from 10 to
// 13,000 engines, beside loading the list alone: the box must stay within the store's budget.
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "Form.h"
#include "HostServices.h"
#include "IniFile.h"
#include "QtStartup.h"
#include "SearchEngines.h"
#include "ZenquilFrm.h"

namespace {
std::unique_ptr<TMemIniFile> Settings;
TCustomIniFile* TheSettings() {
    return Settings.get();
}

void Fill(int Count) {
    Settings = std::make_unique<TMemIniFile>("");
    for (int i = 0; i < Count; ++i)
        Settings->WriteString(CIniSearchEngines(), "Engine " + std::to_string(i),
                              "http://search" + std::to_string(i) + ".example.org/?q=%s");
}

void BM_LoadSearchEngines(benchmark::State& State) {
    Fill(int(State.range(0)));
    TStringList List;
    for (auto _ : State) {
        LoadSearchEngines(List);
        benchmark::DoNotOptimize(List.Count());
    }
}

void BM_FillEngineBox(benchmark::State& State) {
    Fill(int(State.range(0)));
    TZenquilForm* Form = TComponent::Create<TZenquilForm>(Application);
    for (auto _ : State) {
        Form->SetSearchComboBox();
        benchmark::DoNotOptimize(Form);
    }
    Form->Free();
}
} // namespace

BENCHMARK(BM_LoadSearchEngines)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(13000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillEngineBox)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(13000)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    zqsupport::PrepareQtStart();
    qputenv("VCL_DISABLE_WEBENGINE", "1"); // the box is measured, not the browser
    QApplication App(argc, argv);
    TApplication Vcl;
    IDEIniFile = TheSettings;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    IDEIniFile = nullptr;
    return 0;
}
