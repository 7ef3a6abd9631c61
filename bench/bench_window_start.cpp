// Creating and showing the search window with its browser, against a bare QWebEngineView in a
// bare window: the time to the window on screen, and the memory of the whole process tree
// (proportional set size of the process and its web engine processes). The web engine starts
// once per process, so every sample is a fresh child. The times run from the child's start
// (exec), so that loading the libraries counts on both sides: the bare child links the web
// engine and loads it before main, while the window's child, like the IDE, does not link it
// and loads the layer's web engine module when the window asks for a browser. The time from
// the application object to the window is printed too.
#include "BenchSupport.h"
#include "QtStartup.h"
#include <QApplication>
#include <QDir>
#include <QProcess>
#if !defined(ZQ_WINDOW_CHILD)
#include <QWebEngineView>
#endif
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <time.h>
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

double MonotonicMs() {
    timespec T{};
    clock_gettime(CLOCK_MONOTONIC, &T);
    return double(T.tv_sec) * 1e3 + double(T.tv_nsec) / 1e6;
}

// Prints "ms-from-exec ms-from-application pss-kb processes"; Launched is the parent's
// monotonic clock in milliseconds just before it started this process.
int RunChild(int argc, char** argv, bool Zenquil, double Launched) {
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
#if defined(ZQ_WINDOW_CHILD)
        return 2;
#else
        Bare = std::make_unique<QWidget>();
        Bare->resize(205, 370);
        auto* View = new QWebEngineView(Bare.get());
        View->setGeometry(0, 70, 205, 300);
        Bare->show();
        Shown = Bare.get();
#endif
    }
    while (!Shown->windowHandle() || !Shown->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    const double Ms = std::chrono::duration<double, std::milli>(Clock::now() - Start).count();
    const double FromExec = MonotonicMs() - Launched;

    Settle(1500); // let the engine's processes start and settle
    const auto [Pss, Processes] = TreePssKb();
    std::printf("%.3f %.3f %ld %d\n", FromExec, Ms, Pss, Processes);
    std::fflush(stdout);

    if (Window)
        Window->Free();
    Bare.reset();
    IDEIniFile = nullptr;
    delete Application;
    return 0;
}

#if !defined(ZQ_WINDOW_CHILD)
// ---- In the benchmark

struct TSample {
    double Ms = 0;        // from exec
    double InProcess = 0; // from the application object
    long PssKb = 0;
    int Processes = 0;
};
std::map<std::string, std::vector<TSample>> Samples;

bool RunSample(const char* Kind, TSample& S) {
    QProcess Child;
    Child.setStandardErrorFile(QProcess::nullDevice()); // the engine's start-up chatter
    const bool Zenquil = std::strcmp(Kind, "zenquil") == 0;
    const QString Program =
        Zenquil ? QStringLiteral(WINDOW_CHILD_PATH) : QCoreApplication::applicationFilePath();
    const QString Since = QString::number(MonotonicMs(), 'f', 3);
    Child.start(Program, {QStringLiteral("--child=") + QString::fromLatin1(Kind), Since});
    if (!Child.waitForFinished(60000) || Child.exitCode() != 0)
        return false;
    std::istringstream Out(Child.readAllStandardOutput().toStdString());
    return bool(Out >> S.Ms >> S.InProcess >> S.PssKb >> S.Processes);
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
    const auto InProcess = [](const TSample& S) { return S.InProcess; };
    const auto Mb = [](const TSample& S) { return double(S.PssKb) / 1024; };
    const double ZT = Of("zenquil", Ms), BT = Of("bare", Ms);
    const double ZI = Of("zenquil", InProcess), BI = Of("bare", InProcess);
    const double ZM = Of("zenquil", Mb), BM = Of("bare", Mb);
    std::printf("\nmedians of %zu: from exec, window %.1f ms, bare web view window %.1f ms; from "
                "the application object, window %.1f ms, bare %.1f ms (the bare child has the "
                "web engine loaded by then); PSS window %.1f MB, bare %.1f MB\n",
                Samples["zenquil"].size(), ZT, BT, ZI, BI, ZM, BM);
    std::printf("ratios (window / bare): time from exec %.3f, from the application object %.3f, "
                "memory %.3f (no target is set for these; they are read for reference)\n",
                ZT / BT, ZI / BI, ZM / BM);
}

#endif

} // namespace

int main(int argc, char** argv) {
    for (int I = 1; I + 1 < argc; ++I) {
        const double Since = std::atof(argv[I + 1]);
        if (std::strcmp(argv[I], "--child=zenquil") == 0)
            return RunChild(argc, argv, true, Since);
        if (std::strcmp(argv[I], "--child=bare") == 0)
            return RunChild(argc, argv, false, Since);
    }
#if defined(ZQ_WINDOW_CHILD)
    return 2;
#else
    QCoreApplication App(argc, argv);
    for (const char* Kind : {"bare", "zenquil"})
        zqbench::RegisterTimed(std::string("CreateAndShow/") + Kind, 1, 30, Start, Kind);
    if (zqbench::RunInterleaved(argc, argv))
        return 1;
    PrintRatios();
    return 0;
#endif
}
