// Kate's start with the Zenquil plugin enabled against the same Kate with it disabled: the same
// program, configuration, session and file, in fresh processes, from starting the process to
// its main window shown on the display, and the memory of its process tree then: the pages the
// tree holds resident, each counted once, with its proportional and resident set sizes beside.
// No Web Search window is open, so the web engine must not be mapped. Each round starts Kate
// once each way, in an order drawn afresh, and the ratios are read within each round, where
// both met the same load. Needs an X display (tests/common/on_private_display.py gives one) and
// kate on PATH.
#include "BenchSupport.h"
#include "ProcessTree.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct TSample {
    double Ms = 0;
    double PssMb = 0;
    double RssMb = 0;
    double ResidentMb = 0; // each page once, or negative where the kernel does not tell
};
std::map<std::string, std::vector<TSample>> Samples;
bool WebEngineSeen = false;
QString Plugins; // the tree's plugin folder, on QT_PLUGIN_PATH for both contenders

using zqbench::Field;
using zqbench::ReadProc;
using zqbench::Tree;

// A visible window of the process on the display, asked the same way for both contenders.
bool MainWindowShown(qint64 Pid) {
    QProcess Search;
    Search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--pid"), QString::number(Pid), QStringLiteral("--name"),
                  QStringLiteral("Kate")});
    return Search.waitForFinished(5000) && !Search.readAllStandardOutput().trimmed().isEmpty();
}

// A configuration of its own per contender, laid anew before each start: Kate's settings and
// the session both say whether the plugin is on; the language server plugin is off in both.
void Configure(const QString& Home, bool PluginOn) {
    const QByteArray Enabled = QByteArray("[Kate Plugins]\nzenquilkate=") +
                               (PluginOn ? "true" : "false") + "\nlspclientplugin=false\n";
    QDir().mkpath(Home + "/config");
    QDir().mkpath(Home + "/data/kate/sessions");
    for (const QString& Path :
         {Home + "/config/katerc", Home + "/data/kate/sessions/bench.katesession"}) {
        QFile F(Path);
        if (F.open(QIODevice::WriteOnly | QIODevice::Truncate))
            F.write(Enabled);
    }
    QFile Sample(Home + "/sample.txt");
    if (Sample.open(QIODevice::WriteOnly | QIODevice::Truncate))
        Sample.write("int main() {\n    return searchword + 1;\n}\n");
}

bool RunSample(const QString& Home, TSample& S) {
    QProcess Child;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Home + "/config");
    Env.insert(QStringLiteral("XDG_DATA_HOME"), Home + "/data");
    Env.insert(QStringLiteral("XDG_CACHE_HOME"), Home + "/cache");
    Env.insert(QStringLiteral("QT_PLUGIN_PATH"), Plugins);
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    Env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    Child.setProcessEnvironment(Env);
    Child.setStandardOutputFile(QProcess::nullDevice());
    Child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer Clock;
    Clock.start();
    Child.start(QStringLiteral("kate"), {QStringLiteral("-n"), QStringLiteral("-s"),
                                         QStringLiteral("bench"), Home + "/sample.txt"});
    if (!Child.waitForStarted(10000))
        return false;
    while (!MainWindowShown(Child.processId())) {
        if (Clock.elapsed() > 60000 || Child.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(5);
    }
    S.Ms = double(Clock.nsecsElapsed()) / 1e6;
    long Pss = 0, Rss = 0;
    const std::vector<int> Pids = Tree(int(Child.processId()));
    S.ResidentMb = double(zqbench::ResidentOnceKb(Pids)) / 1024;
    for (int Pid : Pids) {
        const QByteArray Rollup = ReadProc(QStringLiteral("/proc/%1/smaps_rollup").arg(Pid));
        Pss += Field(Rollup, "Pss:");
        Rss += Field(Rollup, "Rss:");
        if (ReadProc(QStringLiteral("/proc/%1/maps").arg(Pid)).contains("libQt5WebEngineCore"))
            WebEngineSeen = true;
    }
    S.PssMb = double(Pss) / 1024;
    S.RssMb = double(Rss) / 1024;
    Child.terminate();
    if (!Child.waitForFinished(30000))
        Child.kill();
    Child.waitForFinished(5000);
    return true;
}

QTemporaryDir* Homes = nullptr;
const char* const CKinds[] = {"without_plugin", "with_plugin"};

// Each round starts both kinds, in an order drawn afresh: the machine's load moves over
// seconds, and a start with the plugin and one without, run next to each other, meet the same.
constexpr int CRounds = 40;

void Rounds(benchmark::State& State) {
    const bool Ran = zqbench::RunKindsInRounds(
        State, std::vector<const char*>(std::begin(CKinds), std::end(CKinds)),
        [](const char* Kind, double& Ms) -> const char* {
            const QString Home = Homes->filePath(QString::fromLatin1(Kind));
            Configure(Home, std::strcmp(Kind, "with_plugin") == 0);
            TSample S;
            if (!RunSample(Home, S))
                return "Kate's main window did not show";
            Ms = S.Ms;
            Samples[Kind].push_back(S);
            return nullptr;
        });
    if (!Ran)
        return;
    for (const char* Kind : CKinds) {
        const TSample& Last = Samples[Kind].back();
        State.counters[std::string(Kind) + "_resident_MB"] = Last.ResidentMb;
        State.counters[std::string(Kind) + "_PSS_MB"] = Last.PssMb;
        State.counters[std::string(Kind) + "_RSS_MB"] = Last.RssMb;
    }
}

void PrintRatios() {
    // A kind's figure, one sample a round, as the rounds statistic takes it.
    const auto Of = [](const char* Kind, double TSample::*Field) {
        zqbench::TRoundSamples Rounds;
        for (const TSample& S : Samples[Kind])
            Rounds.push_back({S.*Field});
        return Rounds;
    };
    const auto Median = [](const zqbench::TRoundSamples& R) {
        return zqbench::Median(zqbench::SamplesOf(R));
    };
    const double Target = 1.05;
    const auto Verdict = [&](double R) { return R <= Target ? "within 1.05x" : "OVER 1.05x"; };
    const auto WT = Of("with_plugin", &TSample::Ms), BT = Of("without_plugin", &TSample::Ms);
    const auto WM = Of("with_plugin", &TSample::ResidentMb),
               BM = Of("without_plugin", &TSample::ResidentMb);
    const auto WP = Of("with_plugin", &TSample::PssMb), BP = Of("without_plugin", &TSample::PssMb);
    const auto WR = Of("with_plugin", &TSample::RssMb), BR = Of("without_plugin", &TSample::RssMb);
    std::printf("\nmedians of %zu rounds: Kate with Zenquil %.1f ms, resident pages of the process "
                "tree, each once, %.1f MB, PSS %.1f MB, RSS %.1f MB; without %.1f ms, %.1f MB, "
                "PSS %.1f MB, RSS %.1f MB\n",
                WT.size(), Median(WT), Median(WM), Median(WP), Median(WR), Median(BT), Median(BM),
                Median(BP), Median(BR));
    const zqbench::TRoundFigure T = zqbench::RoundFigure(WT, &BT),
                                M = zqbench::RoundFigure(WM, &BM),
                                P = zqbench::RoundFigure(WP, &BP),
                                R = zqbench::RoundFigure(WR, &BR);
    const auto Line = [&](const char* What, const zqbench::TRoundFigure& F, const char* Note) {
        std::printf("  %-26s %.3f (%.3f; halves %.3f, %.3f) %s\n", What, F.InRounds, F.Whole,
                    F.FirstHalf, F.SecondHalf, Note);
    };
    std::printf("ratios (with / without) within each round (of the whole run's medians; halves of "
                "the run):\n");
    Line("time to the main window", T, Verdict(T.InRounds));
    if (Median(WM) > 0 && Median(BM) > 0)
        Line("resident pages, each once", M, Verdict(M.InRounds));
    else
        std::printf("  resident pages, each once: not told (the kernel gives the pages' frames "
                    "only to a process with CAP_SYS_ADMIN)\n");
    Line("PSS", P, "(for reference: it moves with what other programs map)");
    Line("RSS", R, "(for reference: it counts a page once for each process that maps it)");
    std::printf("web engine mapped at start: %s\n", WebEngineSeen ? "YES (fault)" : "no");
}

} // namespace

int main(int argc, char** argv) {
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication App(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_kate_start needs an X display: run it through "
                             "tests/common/on_private_display.py\n");
        return 2;
    }
    Plugins = QStringLiteral(KATE_PLUGINS_DIR);
    QTemporaryDir Dir;
    Homes = &Dir;
    benchmark::RegisterBenchmark("StartToMainWindow/rounds of without and with the plugin", Rounds)
        ->UseManualTime()
        ->Iterations(CRounds)
        ->Repetitions(1)
        ->Unit(benchmark::kMillisecond);
    if (zqbench::RunInterleaved(argc, argv))
        return 1;
    PrintRatios();
    return WebEngineSeen ? 1 : 0;
}
