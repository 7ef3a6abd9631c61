// The IDE's start with one 1,000-line C++ file and the Zenquil package, to its main window
// shown with the file in the editor ("trace: ready"), against a bare QScintilla window opening
// the same file, in fresh processes, interleaved. Target: at most 1.3 times the bare window.
#include "BenchSupport.h"
#include "ProcessTree.h"
#include "QtStartup.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

QString Hostide, Package, Bare, SourceFile;
std::map<std::string, std::vector<double>> Samples;

// Milliseconds from starting the program to its Ready line, or a negative number.
double StartToReady(const QString& Program, const QStringList& Args, const QByteArray& Ready) {
    QProcess Child;
    const double Ms = zqbench::StartUntilReady(Child, Program, Args, Ready);
    zqbench::Stop(Child);
    return Ms;
}

void Start(benchmark::State& State, const char* Kind) {
    const bool Ide = std::strcmp(Kind, "hostide") == 0;
    for (auto _ : State) {
        QTemporaryDir Dir; // fresh settings and desktop: only the file on the command line
        const QStringList Args = Ide ? QStringList{"--trace",    "--no-gui-errors",
                                                   "--settings", Dir.filePath("s.ini"),
                                                   "--desktop",  Dir.filePath("s.dsk"),
                                                   "--package",  Package,
                                                   SourceFile}
                                     : QStringList{SourceFile};
        const double Ms = StartToReady(Ide ? Hostide : Bare, Args, Ide ? "trace: ready" : "ready");
        if (Ms < 0) {
            State.SkipWithError("the program did not get ready");
            return;
        }
        State.SetIterationTime(Ms / 1000);
        Samples[Kind].push_back(Ms);
    }
}

void WriteSource(const QString& Path) {
    QFile F(Path);
    F.open(QIODevice::WriteOnly);
    for (int I = 0; I < 1000; ++I)
        F.write(QByteArrayLiteral("static int value_") + QByteArray::number(I) + " = compute(" +
                QByteArray::number(I) + ", \"text\"); // line " + QByteArray::number(I + 1) + "\n");
}

} // namespace

int main(int argc, char** argv) {
    zqsupport::PrepareQtStart(); // for the programs it starts, which inherit the environment
    QCoreApplication App(argc, argv);
    Hostide = QStringLiteral(HOSTIDE_PATH);
    Bare = QStringLiteral(BARE_EDITOR_PATH);
    Package = QStringLiteral(ZENQUIL_PACKAGE);
    QTemporaryDir Dir;
    SourceFile = Dir.filePath(QStringLiteral("thousand.cpp"));
    WriteSource(SourceFile);
    for (const char* Kind : {"bare", "hostide"})
        zqbench::RegisterTimed(Kind == std::string("bare") ? "EditorStart/bare QScintilla window"
                                                           : "EditorStart/hostide with Zenquil",
                               3, 8, Start, Kind);
    if (zqbench::RunInterleaved(argc, argv))
        return 1;
    const double I = zqbench::Median(Samples["hostide"]), B = zqbench::Median(Samples["bare"]);
    std::printf("\nstart with a 1,000-line file, medians of %zu samples each: hostide with Zenquil "
                "%.1f ms, bare QScintilla window %.1f ms, ratio %.3f (%s 1.3x)\n",
                Samples["hostide"].size(), I, B, I / B, I / B <= 1.3 ? "within" : "OVER");
    return 0;
}
