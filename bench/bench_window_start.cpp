// Creating and showing the search window with its browser, against a bare QWebEngineView in a
// bare window: the time to the window on screen, and the memory of the whole process tree (the
// pages the process and its web engine processes hold resident, each counted once, and their
// proportional set size beside it). The web engine starts once per process, so every sample is
// a fresh child. The times run from the child's start (exec), so that loading the libraries
// counts on both sides: the bare child links the web engine and loads it before main, while the
// window's child, like the IDE, does not link it and loads the layer's web engine module when
// the window asks for a browser. The time from the application object to the window is printed
// too.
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
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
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

// The physical pages that Pid's mappings hold resident, added to Pages; false when the kernel
// does not give their frame numbers (it gives them only to a process with CAP_SYS_ADMIN).
bool AddResidentPages(int Pid, std::set<uint64_t>& Pages) {
    const std::string Proc = "/proc/" + std::to_string(Pid);
    std::ifstream Maps(Proc + "/smaps");
    const int PageMap = ::open((Proc + "/pagemap").c_str(), O_RDONLY | O_CLOEXEC);
    if (PageMap < 0)
        return false;
    const long PageBytes = ::sysconf(_SC_PAGESIZE);
    bool Framed = true;
    std::string Line;
    uint64_t From = 0, To = 0;
    while (std::getline(Maps, Line)) {
        if (std::sscanf(Line.c_str(), "%" SCNx64 "-%" SCNx64, &From, &To) == 2)
            continue; // a mapping's first line; its Rss follows
        long RssKb = 0;
        if (std::sscanf(Line.c_str(), "Rss: %ld", &RssKb) != 1 || RssKb == 0)
            continue; // only mappings with resident pages are read, not the engine's reserves
        std::vector<uint64_t> Entries(size_t((To - From) / uint64_t(PageBytes)));
        const ssize_t Got = ::pread(PageMap, Entries.data(), Entries.size() * sizeof(uint64_t),
                                    off_t(From / uint64_t(PageBytes) * sizeof(uint64_t)));
        for (size_t I = 0; Got > 0 && I < size_t(Got) / sizeof(uint64_t); ++I) {
            const uint64_t Frame = Entries[I] & ((uint64_t(1) << 55) - 1);
            if (Entries[I] >> 63) { // present
                Framed = Framed && Frame != 0;
                Pages.insert(Frame);
            }
        }
    }
    ::close(PageMap);
    return Framed;
}

// This process and all its descendants: their summed PSS, the pages they hold resident counted
// once each (-1 where the kernel does not tell), and their number. PSS shares a page among all
// processes that map it, those of other programs too, so it falls when another program maps
// the same libraries: on a shared machine the window's and the bare side's PSS moved by 30 %
// and more between runs, the ratio by 9 %. The pages counted once depend on this tree alone.
struct TTreeMemory {
    long PssKb = 0, ResidentKb = 0;
    int Processes = 0;
};
TTreeMemory TreeMemory() {
    std::map<int, std::vector<int>> Children;
    for (const QString& Entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool Number = false;
        const int Pid = Entry.toInt(&Number);
        if (Number)
            Children[ParentOf(Pid)].push_back(Pid);
    }
    TTreeMemory Memory;
    std::set<uint64_t> Pages;
    bool Framed = true;
    std::vector<int> Todo{int(getpid())};
    while (!Todo.empty()) {
        const int Pid = Todo.back();
        Todo.pop_back();
        Memory.PssKb += PssKb(Pid);
        Framed = AddResidentPages(Pid, Pages) && Framed;
        ++Memory.Processes;
        for (int C : Children[Pid])
            Todo.push_back(C);
    }
    Memory.ResidentKb = Framed ? long(Pages.size()) * ::sysconf(_SC_PAGESIZE) / 1024 : -1;
    return Memory;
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

// Prints "ms-from-exec ms-from-application pss-kb resident-kb processes"; Launched is the parent's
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
    const TTreeMemory Memory = TreeMemory();
    std::printf("%.3f %.3f %ld %ld %d\n", FromExec, Ms, Memory.PssKb, Memory.ResidentKb,
                Memory.Processes);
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
    long ResidentKb = 0; // each page once, or -1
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
    return bool(Out >> S.Ms >> S.InProcess >> S.PssKb >> S.ResidentKb >> S.Processes);
}

// Each round starts one child of each kind, in an order drawn afresh, and the ratios are read
// within each round, where both met the same load: with the 60 children shuffled over the whole
// run, the ratio of the medians from exec came out 1.132-1.182 in four runs, and from the
// application object 1.57-1.71.
constexpr int CRounds = 30;

void Rounds(benchmark::State& State) {
    const bool Ran = zqbench::RunKindsInRounds(State, std::vector<const char*>{"bare", "zenquil"},
                                               [](const char* Kind, double& Ms) -> const char* {
                                                   TSample S;
                                                   if (!RunSample(Kind, S))
                                                       return "the child process failed";
                                                   Ms = S.Ms;
                                                   Samples[Kind].push_back(S);
                                                   return nullptr;
                                               });
    if (!Ran)
        return;
    for (const char* Kind : {"bare", "zenquil"}) {
        const TSample& Last = Samples[Kind].back();
        State.counters[std::string(Kind) + "_PSS_MB"] = double(Last.PssKb) / 1024;
        State.counters[std::string(Kind) + "_resident_MB"] = double(Last.ResidentKb) / 1024;
        State.counters[std::string(Kind) + "_processes"] = Last.Processes;
    }
}

void PrintRatios() {
    // A kind's figure, one sample a round, as the rounds statistic takes it.
    const auto Of = [](const char* Kind, auto Field) {
        zqbench::TRoundSamples Rounds;
        for (const TSample& S : Samples[Kind])
            Rounds.push_back({Field(S)});
        return Rounds;
    };
    const auto Ms = [](const TSample& S) { return S.Ms; };
    const auto InProcess = [](const TSample& S) { return S.InProcess; };
    const auto Mb = [](const TSample& S) { return double(S.PssKb) / 1024; };
    const auto ResidentMb = [](const TSample& S) { return double(S.ResidentKb) / 1024; };
    const auto Median = [](const zqbench::TRoundSamples& R) {
        return zqbench::Median(zqbench::SamplesOf(R));
    };
    const auto ZT = Of("zenquil", Ms), BT = Of("bare", Ms);
    const auto ZI = Of("zenquil", InProcess), BI = Of("bare", InProcess);
    const auto ZM = Of("zenquil", Mb), BM = Of("bare", Mb);
    const auto ZR = Of("zenquil", ResidentMb), BR = Of("bare", ResidentMb);
    std::printf("\nmedians of %zu: from exec, window %.1f ms, bare web view window %.1f ms; from "
                "the application object, window %.1f ms, bare %.1f ms (the bare child has the "
                "web engine loaded by then); resident pages of the process tree, each once, "
                "window %.1f MB, bare %.1f MB; PSS window %.1f MB, bare %.1f MB\n",
                Samples["zenquil"].size(), Median(ZT), Median(BT), Median(ZI), Median(BI),
                Median(ZR), Median(BR), Median(ZM), Median(BM));
    using zqbench::RoundRatios;
    const zqbench::TRoundRatios T = RoundRatios(ZT, BT), I = RoundRatios(ZI, BI),
                                R = RoundRatios(ZR, BR), M = RoundRatios(ZM, BM);
    std::printf("ratios (window / bare) within each round (of the whole run's medians): time from "
                "exec %.3f (%.3f), from the application object %.3f (%.3f), resident memory %.3f "
                "(%.3f), PSS %.3f (%.3f; it moves with what other programs map); no target is "
                "set for these, they are read for reference\n",
                T.InRounds, T.Whole, I.InRounds, I.Whole, R.InRounds, R.Whole, M.InRounds, M.Whole);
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
    benchmark::RegisterBenchmark("CreateAndShow/rounds of bare and window", Rounds)
        ->Iterations(CRounds)
        ->Repetitions(1)
        ->Unit(benchmark::kMillisecond);
    if (zqbench::RunInterleaved(argc, argv))
        return 1;
    PrintRatios();
    return 0;
#endif
}
