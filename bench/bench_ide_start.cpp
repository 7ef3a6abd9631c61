// The IDE's start to its main window shown ("trace: ready"), with the Zenquil package loaded
// and no web window open, against a bare Qt main window program, in fresh processes: the time
// from starting the process to its ready line, and the memory of its process tree then
// (proportional and resident set sizes). The web engine must not be mapped at that point.
#include "BenchSupport.h"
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
#include <map>
#include <string>
#include <vector>

namespace {

struct TSample {
    double Ms = 0;
    double PssMb = 0;
    double RssMb = 0;
    bool WebEngine = false;
};
std::map<std::string, std::vector<TSample>> Samples;
bool WebEngineSeen = false;

QByteArray ReadProc(const QString& Path) {
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// The process and its descendants.
std::vector<int> Tree(int Root) {
    std::map<int, std::vector<int>> Children;
    for (const QString& E : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool Number = false;
        const int Pid = E.toInt(&Number);
        if (!Number)
            continue;
        const QByteArray Stat = ReadProc(QStringLiteral("/proc/%1/stat").arg(Pid));
        const QList<QByteArray> Rest = Stat.mid(Stat.lastIndexOf(')') + 2).split(' ');
        if (Rest.size() > 1)
            Children[Rest[1].toInt()].push_back(Pid);
    }
    std::vector<int> Out{Root};
    for (size_t I = 0; I < Out.size(); ++I)
        for (int C : Children[Out[I]])
            Out.push_back(C);
    return Out;
}

long Field(const QByteArray& Rollup, const char* Name) {
    const int At = Rollup.indexOf(Name);
    return At < 0 ? 0 : Rollup.mid(At + int(std::strlen(Name))).trimmed().split(' ')[0].toLong();
}

bool RunSample(const QString& Program, const QStringList& Args, const QByteArray& Ready,
               TSample& S) {
    QProcess Child;
    Child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer Clock;
    Clock.start();
    Child.start(Program, Args);
    QByteArray Out;
    while (!Out.contains(Ready)) {
        if (!Child.waitForReadyRead(30000))
            return false;
        Out += Child.readAllStandardOutput();
    }
    S.Ms = double(Clock.nsecsElapsed()) / 1e6;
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
    Child.terminate();
    if (!Child.waitForFinished(30000))
        Child.kill();
    return true;
}

QString Hostide, Package, Bare;

void Start(benchmark::State& State, const char* Kind) {
    const bool Ide = std::strcmp(Kind, "hostide") == 0;
    std::vector<TSample>& Mine = Samples[Kind];
    for (auto _ : State) {
        QTemporaryDir Dir; // fresh settings and desktop: no window to restore
        const QStringList Args = Ide ? QStringList{"--trace",    "--no-gui-errors",
                                                   "--settings", Dir.filePath("s.ini"),
                                                   "--desktop",  Dir.filePath("s.dsk"),
                                                   "--package",  Package}
                                     : QStringList{};
        TSample S;
        if (!RunSample(Ide ? Hostide : Bare, Args, Ide ? "trace: ready" : "ready", S)) {
            State.SkipWithError("the program did not get ready");
            return;
        }
        if (S.WebEngine) {
            WebEngineSeen = true;
            State.SkipWithError("the web engine is loaded before any window asked for it");
            return;
        }
        State.SetIterationTime(S.Ms / 1000);
        Mine.push_back(S);
    }
    if (!Mine.empty()) {
        State.counters["PSS_MB"] = Mine.back().PssMb;
        State.counters["RSS_MB"] = Mine.back().RssMb;
    }
}

void PrintRatios() {
    const auto Of = [](const char* Kind, double TSample::*Field) {
        std::vector<double> V;
        for (const TSample& S : Samples[Kind])
            V.push_back(S.*Field);
        return zqbench::Median(V);
    };
    const double Target = 1.3;
    const auto Verdict = [&](double R) { return R <= Target ? "within 1.3x" : "OVER 1.3x"; };
    const double IT = Of("hostide", &TSample::Ms), BT = Of("bare", &TSample::Ms);
    const double IP = Of("hostide", &TSample::PssMb), BP = Of("bare", &TSample::PssMb);
    const double IR = Of("hostide", &TSample::RssMb), BR = Of("bare", &TSample::RssMb);
    std::printf("\nmedians: hostide with Zenquil %.1f ms, PSS %.1f MB, RSS %.1f MB; "
                "bare main window %.1f ms, PSS %.1f MB, RSS %.1f MB\n",
                IT, IP, IR, BT, BP, BR);
    std::printf("ratios (hostide / bare): time %.3f (%s), PSS %.3f (%s), RSS %.3f (%s)\n", IT / BT,
                Verdict(IT / BT), IP / BP, Verdict(IP / BP), IR / BR, Verdict(IR / BR));
    std::printf("web engine mapped at ready: %s\n", WebEngineSeen ? "YES (fault)" : "no");
}

} // namespace

int main(int argc, char** argv) {
    zqsupport::PrepareQtStart(); // for the programs it starts, which inherit the environment
    QCoreApplication App(argc, argv);
    Hostide = QStringLiteral(HOSTIDE_PATH);
    Bare = QStringLiteral(BARE_MAINWINDOW_PATH);
    Package = QStringLiteral(ZENQUIL_PACKAGE);
    for (const char* Kind : {"bare", "hostide"})
        benchmark::RegisterBenchmark((std::string("StartToReady/") + Kind).c_str(), Start, Kind)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(20);
    if (zqbench::RunInterleaved(argc, argv))
        return 1;
    PrintRatios();
    return WebEngineSeen ? 1 : 0;
}
