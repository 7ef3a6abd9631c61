// Opening a 50 MB file in the IDE's editor area (a new tab, shown and painted, then scrolled to
// the end and painted again) against a bare QScintilla editor doing the same with the same
// file and margins, side by side in one run. Target: at most 1.2 times the bare editor. The
// editor shows a file this large without colouring (colouring to the end takes seconds), so
// the bare editor has no lexer either.
#include "BenchSupport.h"
#include "QtStartup.h"
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <Qsci/qsciscintilla.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EditorArea.h"
#include "EditorTab.h"

namespace {

using Clock = std::chrono::steady_clock;
QString BigFile;
std::map<std::string, std::vector<double>> Samples;

// What a user sees: the top of the file painted, then the end of it.
void PaintTopAndEnd(QsciScintilla* Editor) {
    Editor->viewport()->repaint();
    Editor->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
    Editor->viewport()->repaint();
}

void Record(benchmark::State& State, const char* Kind, Clock::duration Elapsed) {
    const double Seconds = std::chrono::duration<double>(Elapsed).count();
    State.SetIterationTime(Seconds);
    Samples[Kind].push_back(Seconds);
}

void Bare(benchmark::State& State) {
    for (auto _ : State) {
        auto Window = std::make_unique<QWidget>();
        Window->resize(1000, 700);
        Window->show();
        const Clock::time_point Start = Clock::now();
        auto* Editor = new QsciScintilla(Window.get());
        Editor->setUtf8(true);
        Editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        Editor->setMarginType(0, QsciScintilla::NumberMargin);
        Editor->setMarginWidth(0, QStringLiteral("9999999"));
        Editor->setCaretLineVisible(true);
        QFile File(BigFile);
        File.open(QIODevice::ReadOnly);
        Editor->setText(QString::fromUtf8(File.readAll()));
        Editor->setGeometry(0, 0, 1000, 700);
        Editor->show();
        PaintTopAndEnd(Editor);
        Record(State, "bare", Clock::now() - Start);
    }
}

void Ide(benchmark::State& State) {
    for (auto _ : State) {
        auto Area = std::make_unique<TEditorArea>();
        Area->resize(1000, 700);
        Area->show();
        const Clock::time_point Start = Clock::now();
        TEditorTab* Tab = Area->OpenFile(BigFile);
        if (!Tab) {
            State.SkipWithError("the file did not open");
            return;
        }
        PaintTopAndEnd(Tab);
        Record(State, "editor", Clock::now() - Start);
    }
}

} // namespace

int main(int argc, char** argv) {
    zqsupport::PrepareQtStart();
    QApplication App(argc, argv);
    QTemporaryDir Dir;
    BigFile = Dir.filePath(QStringLiteral("big.cpp"));
    {
        QFile F(BigFile);
        F.open(QIODevice::WriteOnly);
        QByteArray Block;
        for (int I = 0; I < 1000; ++I)
            Block += "    total += compute(value_" + QByteArray::number(I) +
                     ", \"caf\xc3\xa9 text\"); // a comment on the line\n";
        while (F.size() < 50 * 1024 * 1024)
            F.write(Block);
    }
    zqbench::RegisterTimed("Open50MB/bare QScintilla", 2, 8, Bare);
    zqbench::RegisterTimed("Open50MB/IDE editor area", 2, 8, Ide);
    if (zqbench::RunInterleaved(argc, argv))
        return 1;
    const double E = zqbench::Median(Samples["editor"]), B = zqbench::Median(Samples["bare"]);
    std::printf("\nopening a 50 MB file, medians of %zu samples each: editor area %.1f ms, bare "
                "QScintilla %.1f ms, ratio %.3f (%s 1.2x)\n",
                Samples["editor"].size(), E * 1e3, B * 1e3, E / B,
                E / B <= 1.2 ? "within" : "OVER");
    return 0;
}
