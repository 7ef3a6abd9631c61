// From Ctrl+Shift+F1 on a word in the IDE's editor to the loopback server receiving the
// search, against Enter in the search window's query box with the same kind of query, side by
// side in one run with the same window and browser. Target: at most 1.1 times Enter.
#include "BenchSupport.h"
#include "LoopbackArrivals.h"
#include "QtStartup.h"
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EditorArea.h"
#include "EditorHost.h"
#include "EditorTab.h"
#include "Form.h"
#include "HostRegistry.h"
#include "IniFile.h"
#include "SearchEngines.h"
#include "ZenquilFrm.h"
#include "ZenquilMnu.h"

namespace {

using zqbench::Clock;
using zqbench::TLoopback;

std::unique_ptr<TLoopback> Server;
std::unique_ptr<TMemIniFile> SettingsFile;
// IDEIniFile takes this function's address, so whoever calls through it borrows the object;
// SettingsFile keeps ownership.
TCustomIniFile* Settings() {
    return SettingsFile.get();
}
std::unique_ptr<QMainWindow> MainWindow;
// Owned by MainWindow as its central widget, so this pointer dangles once MainWindow is reset.
TEditorArea* Editors = nullptr;
TEditorTab* Editor = nullptr;
// Shared by both rows, so no two searches use the same word: after "editor7" comes "editor8" or
// "window8". Each awaited target is therefore new, and neither an earlier request nor a page
// already shown can be taken for it.
int Serial = 0;
std::map<std::string, std::vector<double>> Samples;

// The time goes to the library in seconds as a manual iteration time, and is kept in Samples as
// well, from which main works out the medians.
void Record(benchmark::State& State, const char* Kind, Clock::duration Elapsed) {
    const double Seconds = std::chrono::duration<double>(Elapsed).count();
    State.SetIterationTime(Seconds);
    Samples[Kind].push_back(Seconds);
}

// The page of Target shown, before the next search starts.
void AwaitPage(const QByteArray& Target) {
    const QString Url = Server->Url(Target);
    // Sleeps until an event comes, then compares the whole address again. There is no timeout: it
    // returns only once the browser reports exactly this URL.
    while (ZenquilForm->FWebBrowser->GetWideStringProp(BrowserPropAddress) != Url)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void FromEditor(benchmark::State& State) {
    for (auto _ : State) {
        const QByteArray Word = "editor" + QByteArray::number(++Serial);
        Editor->setText(QString::fromLatin1("int " + Word + " = 1;\n"));
        // "int " takes columns 0 to 3, so column 6 falls inside the word, after its first two
        // letters.
        Editor->setCursorPosition(0, 6);
        MainWindow->activateWindow();
        Editor->setFocus();
        const QByteArray Target = "/s?q=" + Word;
        const Clock::time_point Start = Clock::now();
        QTest::keyClick(Editor, Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier);
        // The sample ends at the arrival of the request; the wait for the page comes after it and
        // is not counted.
        Record(State, "editor", Server->AwaitArrival(Target) - Start);
        AwaitPage(Target);
    }
}

void FromQueryBox(benchmark::State& State) {
    // Needs ZenquilForm to exist already, which the warm-up search in main sees to before the rows
    // run.
    QComboBox* Query = ZenquilForm->findChild<QComboBox*>(QStringLiteral("cmbxQuery"));
    for (auto _ : State) {
        const QByteArray Word = "window" + QByteArray::number(++Serial);
        Query->setEditText(QString::fromLatin1(Word));
        ZenquilForm->activateWindow();
        Query->setFocus();
        const QByteArray Target = "/s?q=" + Word;
        const Clock::time_point Start = Clock::now();
        // The key goes to the combo box's inner line edit, where a user's typing lands.
        QTest::keyClick(Query->lineEdit(), Qt::Key_Return);
        Record(State, "enter", Server->AwaitArrival(Target) - Start);
        AwaitPage(Target);
    }
}

} // namespace

int main(int argc, char** argv) {
    zqsupport::PrepareQtStart();
    QApplication App(argc, argv);
    Application = new TApplication;
    Server = std::make_unique<TLoopback>();
    SettingsFile = std::make_unique<TMemIniFile>("");
    // The query replaces %s, so "editor7" is requested as /s?q=editor7, the target the rows wait
    // for. The words are plain letters and digits, which percent-encoding leaves unchanged.
    SettingsFile->WriteString(CIniSearchEngines(), "Loop", FromWide(Server->Url("/s?q=%s")));
    IDEIniFile = &Settings;

    // The IDE's editor and its host side, with the package registered as the IDE does it.
    MainWindow = std::make_unique<QMainWindow>();
    Editors = new TEditorArea(MainWindow.get());
    MainWindow->setCentralWidget(Editors);
    new TEditorHost(MainWindow.get(), Editors);
    Register();
    Editor = Editors->NewFile();
    MainWindow->resize(800, 400);
    MainWindow->show();
    MainWindow->activateWindow();
    if (!QTest::qWaitForWindowActive(MainWindow.get())) {
        std::fprintf(stderr, "the main window did not become active\n");
        return 1;
    }
    // The window made and showing its first page, as after a first search.
    Editor->setText(QStringLiteral("warmup"));
    QTest::keyClick(Editor, Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier);
    Server->AwaitArrival("/s?q=warmup");
    AwaitPage("/s?q=warmup");

    zqbench::RegisterTimed("SearchToRequest/Enter in the query box", 25, 12, FromQueryBox);
    zqbench::RegisterTimed("SearchToRequest/Ctrl+Shift+F1 in the editor", 25, 12, FromEditor);
    if (zqbench::RunInterleaved(argc, argv))
        return 1;
    // Samples are in seconds, hence the 1e3 for milliseconds. Medians of 2.1 ms and 2.0 ms give a
    // ratio of 1.050, "within"; 2.3 ms and 2.0 ms give 1.150, "OVER".
    const double E = zqbench::Median(Samples["editor"]), Q = zqbench::Median(Samples["enter"]);
    std::printf("\nsearch to request, medians of %zu samples each: Ctrl+Shift+F1 %.3f ms, Enter "
                "in the query box %.3f ms, ratio %.3f (%s 1.1x)\n",
                Samples["editor"].size(), E * 1e3, Q * 1e3, E / Q,
                E / Q <= 1.1 ? "within" : "OVER");

    // The package and the host side are shut down while the main window, the settings and
    // Application still exist; the window goes next, and Application last.
    ZenquilMnuFinalization();
    host::ReleaseAll();
    MainWindow.reset();
    IDEIniFile = nullptr;
    delete Application;
    return 0;
}
