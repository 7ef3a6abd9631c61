// Kate's start with the Zenquil plugin enabled against the same Kate with it disabled: the same
// program, configuration, session and file, in fresh processes, from starting the process to
// its main window shown on the display, and the memory of its process tree then (proportional
// and resident set sizes). No Web Search window is open, so the web engine must not be mapped.
// Needs an X display (tests/common/on_private_display.py gives one) and kate on PATH.
#include "BenchSupport.h"
#include "ProcessTree.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct TSample {
    double Ms = 0;
    double PssMb = 0;
    double RssMb = 0;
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
    for (int Pid : Tree(int(Child.processId()))) {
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

void Start(benchmark::State& State, const char* Kind) {
    const bool PluginOn = std::strcmp(Kind, "with_plugin") == 0;
    const QString Home = Homes->filePath(QString::fromLatin1(Kind));
    std::vector<TSample>& Mine = Samples[Kind];
    for (auto _ : State) {
        Configure(Home, PluginOn);
        TSample S;
        if (!RunSample(Home, S)) {
            State.SkipWithError("Kate's main window did not show");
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
    const double Target = 1.05;
    const auto Verdict = [&](double R) { return R <= Target ? "within 1.05x" : "OVER 1.05x"; };
    const double WT = Of("with_plugin", &TSample::Ms), BT = Of("without_plugin", &TSample::Ms);
    const double WP = Of("with_plugin", &TSample::PssMb),
                 BP = Of("without_plugin", &TSample::PssMb);
    const double WR = Of("with_plugin", &TSample::RssMb),
                 BR = Of("without_plugin", &TSample::RssMb);
    std::printf("\nmedians: Kate with Zenquil %.1f ms, PSS %.1f MB, RSS %.1f MB; "
                "without %.1f ms, PSS %.1f MB, RSS %.1f MB\n",
                WT, WP, WR, BT, BP, BR);
    std::printf("ratios (with / without): time %.3f (%s), PSS %.3f (%s), RSS %.3f (%s)\n", WT / BT,
                Verdict(WT / BT), WP / BP, Verdict(WP / BP), WR / BR, Verdict(WR / BR));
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
    for (const char* Kind : {"without_plugin", "with_plugin"})
        zqbench::RegisterTimed(std::string("StartToMainWindow/") + Kind, 1, 15, Start, Kind);
    if (zqbench::RunInterleaved(argc, argv))
        return 1;
    PrintRatios();
    return WebEngineSeen ? 1 : 0;
}
