// The IDE's start with the Zenquil package loaded and no web window open, against a bare Qt
// main window program, in fresh processes, two ways:
//   to ready: from starting the process to its ready line ("trace: ready"), and the memory of
//             its process tree then (proportional and resident set sizes); the web engine must
//             not be mapped at that point;
//   to exit:  the whole process, from starting it to its end, each leaving from its first turn
//             of the event loop once its window has been painted (the IDE through its Exit
//             menu item, writing its desktop and settings files as every exit does), and the
//             process's peak resident set; the IDE both as the first time and again. Both run
//             in rounds, each kind once a round in an order drawn afresh; the time ratio is the
//             median over the rounds of the ratio within a round, with the ratio of the whole
//             run's medians beside it.
#include "BenchSupport.h"
#include "ProcessTree.h"
#include "QtStartup.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct TSample {
    double Ms = 0;
    double PssMb = 0;
    double RssMb = 0;
    bool WebEngine = false;
};
std::map<std::string, std::vector<TSample>> Samples;
bool WebEngineSeen = false;

using zqbench::Field;
using zqbench::ReadProc;
using zqbench::Tree;

bool RunSample(const QString& Program, const QStringList& Args, const QByteArray& Ready,
               TSample& S) {
    QProcess Child;
    S.Ms = zqbench::StartUntilReady(Child, Program, Args, Ready);
    if (S.Ms < 0) {
        zqbench::Stop(Child);
        return false;
    }
    long Pss = 0, Rss = 0;
    for (int Pid : Tree(int(Child.processId()))) {
        const QByteArray Rollup = ReadProc(QStringLiteral("/proc/%1/smaps_rollup").arg(Pid));
        Pss += Field(Rollup, "Pss:");
        Rss += Field(Rollup, "Rss:");
        if (ReadProc(QStringLiteral("/proc/%1/maps").arg(Pid)).contains("libQt6WebEngineCore"))
            S.WebEngine = true;
    }
    S.PssMb = double(Pss) / 1024;
    S.RssMb = double(Rss) / 1024;
    zqbench::Stop(Child);
    return true;
}

// Starts Program, waits for its end; the wall time and the peak resident set of the process.
bool RunToExit(const QString& Program, const QStringList& Args, TSample& S) {
    std::vector<QByteArray> Storage{Program.toLocal8Bit()};
    for (const QString& A : Args)
        Storage.push_back(A.toLocal8Bit());
    std::vector<char*> Argv;
    for (QByteArray& B : Storage)
        Argv.push_back(B.data());
    Argv.push_back(nullptr);
    posix_spawn_file_actions_t Files;
    posix_spawn_file_actions_init(&Files);
    posix_spawn_file_actions_addopen(&Files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&Files, 2, "/dev/null", O_WRONLY, 0);
    timespec Begin{}, End{};
    clock_gettime(CLOCK_MONOTONIC, &Begin);
    pid_t Pid = -1;
    const int Err = posix_spawn(&Pid, Argv[0], &Files, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Files);
    if (Err != 0)
        return false;
    int Status = 0;
    rusage Usage{};
    if (wait4(Pid, &Status, 0, &Usage) != Pid)
        return false;
    clock_gettime(CLOCK_MONOTONIC, &End);
    S.Ms = double(End.tv_sec - Begin.tv_sec) * 1e3 + double(End.tv_nsec - Begin.tv_nsec) / 1e6;
    S.RssMb = double(Usage.ru_maxrss) / 1024;
    return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

QString Hostide, Package, Bare;

// The to-ready rows wait for the trace's ready line; the exit rows start the IDE as a user
// does, without the trace, which is work of its own (about 1 % of the start).
QStringList IdeArgs(const QTemporaryDir& Dir, bool Trace = true) {
    QStringList Args{
        "--no-gui-errors", "--settings", Dir.filePath("s.ini"), "--desktop", Dir.filePath("s.dsk"),
        "--package",       Package};
    if (Trace)
        Args.prepend(QStringLiteral("--trace"));
    return Args;
}

// "hostide" starts with no settings or desktop file, as the first time, and writes both new
// at exit; "hostide-again" starts with the files an earlier run left, as every later time, and
// leaves them as they are when nothing changed.
const char* const ExitKinds[] = {"bare", "hostide", "hostide-again"};
constexpr int CExitRounds = 300;
const QStringList CExitByMenu{"--run-menu", "E&xit"};

bool RunExit(const char* Kind, const QTemporaryDir& Kept, TSample& S) {
    if (std::strcmp(Kind, "bare") == 0)
        return RunToExit(Bare, {"--exit"}, S);
    const QTemporaryDir Fresh;
    return RunToExit(
        Hostide,
        IdeArgs(std::strcmp(Kind, "hostide-again") == 0 ? Kept : Fresh, false) + CExitByMenu, S);
}

// Each kind runs once a round, in an order drawn afresh (zqbench::RunKindsInRounds).
void ExitRoundsOf(benchmark::State& State) {
    static QTemporaryDir Kept;
    TSample First;
    if (!RunToExit(Hostide, IdeArgs(Kept, false) + CExitByMenu, First)) {
        State.SkipWithError("the first run did not exit cleanly");
        return;
    }
    const bool Ran = zqbench::RunKindsInRounds(
        State, std::vector<const char*>(std::begin(ExitKinds), std::end(ExitKinds)),
        [](const char* Kind, double& Ms) -> const char* {
            TSample S;
            if (!RunExit(Kind, Kept, S))
                return "a program did not exit cleanly";
            Ms = S.Ms;
            Samples[std::string("exit ") + Kind].push_back(S);
            return nullptr;
        });
    if (!Ran)
        return;
    for (const char* Kind : ExitKinds)
        State.counters[std::string(Kind) + "_peak_RSS_MB"] =
            Samples[std::string("exit ") + Kind].back().RssMb;
}

// The to-ready rows run in rounds too, both programs once a round in an order drawn afresh:
// taken one program after the other, 20 times each, the ratio read 1.02 in one run and 1.31 in
// the next when the machine changed speed between the two.
constexpr int CReadyRounds = 40;
const char* const ReadyKinds[] = {"bare", "hostide"};

void ReadyRoundsOf(benchmark::State& State) {
    const bool Ran = zqbench::RunKindsInRounds(
        State, std::vector<const char*>(std::begin(ReadyKinds), std::end(ReadyKinds)),
        [](const char* Kind, double& Ms) -> const char* {
            TSample S;
            if (std::strcmp(Kind, "hostide") == 0) {
                const QTemporaryDir Dir; // fresh settings and desktop: no window to restore
                if (!RunSample(Hostide, IdeArgs(Dir), "trace: ready", S))
                    return "hostide did not get ready";
            } else if (!RunSample(Bare, {}, "ready", S)) {
                return "the bare program did not get ready";
            }
            if (S.WebEngine) {
                WebEngineSeen = true;
                return "the web engine is loaded before any window asked for it";
            }
            Ms = S.Ms;
            Samples[Kind].push_back(S);
            return nullptr;
        });
    if (!Ran)
        return;
    for (const char* Kind : ReadyKinds) {
        State.counters[std::string(Kind) + "_PSS_MB"] = Samples[Kind].back().PssMb;
        State.counters[std::string(Kind) + "_RSS_MB"] = Samples[Kind].back().RssMb;
    }
}

void PrintRatios() {
    const auto Of = [](const std::string& Kind, double TSample::*Field) {
        std::vector<double> V;
        for (const TSample& S : Samples[Kind])
            V.push_back(S.*Field);
        return zqbench::Median(V);
    };
    const double IT = Of("hostide", &TSample::Ms), BT = Of("bare", &TSample::Ms);
    const double IP = Of("hostide", &TSample::PssMb), BP = Of("bare", &TSample::PssMb);
    const double IR = Of("hostide", &TSample::RssMb), BR = Of("bare", &TSample::RssMb);
    // A kind's times, one a round, as the rounds statistic takes them.
    const auto Rounds = [](const std::string& Kind) {
        zqbench::TRoundSamples Ms;
        for (const TSample& S : Samples[Kind])
            Ms.push_back({S.Ms});
        return Ms;
    };
    using zqbench::RoundRatios;
    const zqbench::TRoundSamples RI = Rounds("hostide"), RB = Rounds("bare");
    const zqbench::TRoundRatios RW = RoundRatios(RI, RB);
    std::printf("\nto ready, %zu rounds: hostide with Zenquil %.1f ms, PSS %.1f MB, RSS %.1f MB; "
                "bare main window %.1f ms, PSS %.1f MB, RSS %.1f MB\n",
                RB.size(), IT, IP, IR, BT, BP, BR);
    std::printf("  ratios (hostide / bare): time %.3f within rounds (%.3f of the whole run's "
                "medians; halves %.3f, %.3f), PSS %.3f, RSS %.3f (no target; PSS moves with what "
                "other programs map)\n",
                RW.InRounds, RW.Whole, RoundRatios(RI, RB, 0, RB.size() / 2).InRounds,
                RoundRatios(RI, RB, RB.size() / 2).InRounds, IP / BP, IR / BR);
    const double XT = Of("exit hostide", &TSample::Ms), XB = Of("exit bare", &TSample::Ms);
    const double XR = Of("exit hostide", &TSample::RssMb), XBR = Of("exit bare", &TSample::RssMb);
    const double AT = Of("exit hostide-again", &TSample::Ms);
    const double AR = Of("exit hostide-again", &TSample::RssMb);
    const zqbench::TRoundSamples X = Rounds("exit hostide"), A = Rounds("exit hostide-again"),
                                 B = Rounds("exit bare");
    const size_t Half = B.size() / 2;
    const zqbench::TRoundRatios XW = RoundRatios(X, B), AW = RoundRatios(A, B);
    std::printf("to exit (whole process), %zu rounds: bare main window %.1f ms, peak RSS %.1f MB\n",
                B.size(), XB, XBR);
    std::printf("  hostide with Zenquil, first start %.1f ms, peak RSS %.1f MB\n", XT, XR);
    std::printf("  ratios (hostide / bare): wall %.3f within rounds (%.3f of the whole run's "
                "medians; halves %.3f, %.3f), peak RSS %.3f (targets: at most 1.10 and 1.05)\n",
                XW.InRounds, XW.Whole, RoundRatios(X, B, 0, Half).InRounds,
                RoundRatios(X, B, Half).InRounds, XR / XBR);
    std::printf("  hostide with Zenquil, later start (the files of an earlier run, unchanged) "
                "%.1f ms, peak RSS %.1f MB\n",
                AT, AR);
    std::printf("  ratios (hostide / bare): wall %.3f within rounds (%.3f of the whole run's "
                "medians; halves %.3f, %.3f), peak RSS %.3f (targets: at most 1.10 and 1.05)\n",
                AW.InRounds, AW.Whole, RoundRatios(A, B, 0, Half).InRounds,
                RoundRatios(A, B, Half).InRounds, AR / XBR);
    std::printf("web engine mapped at ready: %s\n", WebEngineSeen ? "YES (fault)" : "no");
}

} // namespace

int main(int argc, char** argv) {
    zqsupport::PrepareQtStart(); // for the programs it starts, which inherit the environment
    QCoreApplication App(argc, argv);
    Hostide = QStringLiteral(HOSTIDE_PATH);
    Bare = QStringLiteral(BARE_MAINWINDOW_PATH);
    Package = QStringLiteral(ZENQUIL_PACKAGE);
    benchmark::RegisterBenchmark("StartToReady/rounds of bare, hostide", ReadyRoundsOf)
        ->UseManualTime()
        ->Iterations(CReadyRounds)
        ->Repetitions(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("StartToExit/rounds of bare, hostide, hostide-again", ExitRoundsOf)
        ->UseManualTime()
        ->Iterations(CExitRounds)
        ->Repetitions(1)
        ->Unit(benchmark::kMillisecond);
    if (zqbench::RunInterleaved(argc, argv))
        return 1;
    PrintRatios();
    return WebEngineSeen ? 1 : 0;
}
