// Creating and showing the search window with its browser, against a bare QWebEngineView in a
// bare window: time from the application's start to the window on screen, and the memory of
// the whole process tree (proportional set size of this process and its web engine
// processes). The web engine starts once per process, so every sample is a fresh child.
#include "BenchSupport.h"
#include "QtStartup.h"
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Form.h"
#include "HostServices.h"
#include "IniFile.h"
#include "ZenquilFrm.h"

namespace {

using Clock = std::chrono::steady_clock;

// ---- In the child

long PssKb(int Pid) {
    std::ifstream In("/proc/" + std::to_string(Pid) + "/smaps_rollup");
    std::string Key;
    long Value = 0;
    while (In >> Key) {
        if (Key == "Pss:" && In >> Value)
            return Value;
        In.ignore(1 << 20, '\n');
    }
    return 0;
}

int ParentOf(int Pid) {
    std::ifstream In("/proc/" + std::to_string(Pid) + "/stat");
    std::string Stat((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    const size_t Close = Stat.rfind(')'); // the command name may hold spaces
    if (Close == std::string::npos)
        return -1;
    std::istringstream Rest(Stat.substr(Close + 2));
    char State;
    int Parent = -1;
    Rest >> State >> Parent;
    return Parent;
}

// This process and all its descendants: their summed PSS and their number.
std::pair<long, int> TreePssKb() {
    std::map<int, std::vector<int>> Children;
    for (const QString& Entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool Number = false;
        const int Pid = Entry.toInt(&Number);
        if (Number)
            Children[ParentOf(Pid)].push_back(Pid);
    }
    long Sum = 0;
    int Count = 0;
    std::vector<int> Todo{int(getpid())};
    while (!Todo.empty()) {
        const int Pid = Todo.back();
        Todo.pop_back();
        Sum += PssKb(Pid);
        ++Count;
        for (int C : Children[Pid])
            Todo.push_back(C);
    }
    return {Sum, Count};
}

TMemIniFile* ChildSettings = nullptr;
TCustomIniFile* Settings() {
    return ChildSettings;
}

void Settle(int Ms) {
    const Clock::time_point End = Clock::now() + std::chrono::milliseconds(Ms);
    while (Clock::now() < End)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Prints "milliseconds-to-shown pss-kb processes".
int RunChild(int argc, char** argv, bool Zenquil) {
    zqsupport::PrepareQtStart();
    QApplication App(argc, argv);
    const Clock::time_point Start = Clock::now();

    QWidget* Shown = nullptr;
    std::unique_ptr<QWidget> Bare;
    std::unique_ptr<TMemIniFile> SettingsFile;
    TZenquilForm* Window = nullptr;
    if (Zenquil) {
        Application = new TApplication;
        SettingsFile = std::make_unique<TMemIniFile>("");
        ChildSettings = SettingsFile.get();
        IDEIniFile = &Settings;
        Window = TComponent::Create<TZenquilForm>(Application);
        ::ZenquilForm = Window;
        Window->show();
        Shown = Window;
    } else {
        Bare = std::make_unique<QWidget>();
        Bare->resize(205, 370);
        auto* View = new QWebEngineView(Bare.get());
        View->setGeometry(0, 70, 205, 300);
        Bare->show();
        Shown = Bare.get();
    }
    while (!Shown->windowHandle() || !Shown->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    const double Ms = std::chrono::duration<double, std::milli>(Clock::now() - Start).count();

    Settle(1500); // let the engine's processes start and settle
    const auto [Pss, Processes] = TreePssKb();
    std::printf("%.3f %ld %d\n", Ms, Pss, Processes);
    std::fflush(stdout);

    if (Window)
        Window->Free();
    Bare.reset();
    IDEIniFile = nullptr;
    delete Application;
    return 0;
}

// ---- In the benchmark

struct TSample {
    double Ms = 0;
    long PssKb = 0;
    int Processes = 0;
};
std::map<std::string, std::vector<TSample>> Samples;

bool RunSample(const char* Kind, TSample& S) {
    QProcess Child;
    Child.setStandardErrorFile(QProcess::nullDevice()); // the engine's start-up chatter
    Child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child=") + QString::fromLatin1(Kind)});
    if (!Child.waitForFinished(60000) || Child.exitCode() != 0)
        return false;
    std::istringstream Out(Child.readAllStandardOutput().toStdString());
    return bool(Out >> S.Ms >> S.PssKb >> S.Processes);
}

void Start(benchmark::State& State, const char* Kind) {
    std::vector<TSample>& Mine = Samples[Kind];
    for (auto _ : State) {
        TSample S;
        if (!RunSample(Kind, S)) {
            State.SkipWithError("the child process failed");
            return;
        }
        State.SetIterationTime(S.Ms / 1000);
        Mine.push_back(S);
    }
    State.counters["PSS_MB"] = double(Mine.back().PssKb) / 1024;
    State.counters["processes"] = Mine.back().Processes;
}

void PrintRatios() {
    const auto Of = [](const char* Kind, auto Field) {
        std::vector<double> V;
        for (const TSample& S : Samples[Kind])
            V.push_back(Field(S));
        return zqbench::Median(V);
    };
    const auto Ms = [](const TSample& S) { return S.Ms; };
    const auto Mb = [](const TSample& S) { return double(S.PssKb) / 1024; };
    const double ZT = Of("zenquil", Ms), BT = Of("bare", Ms);
    const double ZM = Of("zenquil", Mb), BM = Of("bare", Mb);
    std::printf("\nmedians: window %.1f ms, %.1f MB; bare web view window %.1f ms, %.1f MB\n", ZT,
                ZM, BT, BM);
    std::printf("ratios (window / bare): time %.3f, memory %.3f\n", ZT / BT, ZM / BM);
}

} // namespace

int main(int argc, char** argv) {
    for (int I = 1; I < argc; ++I) {
        if (std::strcmp(argv[I], "--child=zenquil") == 0)
            return RunChild(argc, argv, true);
        if (std::strcmp(argv[I], "--child=bare") == 0)
            return RunChild(argc, argv, false);
    }
    QCoreApplication App(argc, argv);
    for (const char* Kind : {"bare", "zenquil"})
        benchmark::RegisterBenchmark((std::string("CreateAndShow/") + Kind).c_str(), Start, Kind)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(10);
    if (zqbench::RunInterleaved(argc, argv))
        return 1;
    PrintRatios();
    return 0;
}
