// From Enter in the search window's query box to the loopback server receiving the search,
// against a bare QWebEngineView navigating to the same kind of URL, side by side in one run,
// with the platform layer's browser control alone between the two. The ratios of the medians
// of all samples are printed after the usual table.
//
// The server notes each arrival on a thread of its own, as a real server in another process
// would: work on the main thread after the request has left is not counted, work before it
// is. Every kind starts from a settled event loop (the window's typed query already painted)
// and waits for its page to commit before the next search. The kinds take turns five searches
// at a time, in random order, so that the machine's changing load falls on each alike: in
// turns of 25, two runs on a shared machine differed by up to 11 %, in turns of five by 4 %.
#include "BenchSupport.h"
#include "LoopbackArrivals.h"
#include "QtStartup.h"
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QWebEngineHistory>
#include <QWebEngineView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Form.h"
#include "HostServices.h"
#include "IniFile.h"
#include "SearchEngines.h"
#include "ZenquilFrm.h"

namespace {

using zqbench::Clock;
using zqbench::TLoopback;

std::unique_ptr<TLoopback> Server;
std::unique_ptr<TMemIniFile> SettingsFile;
TCustomIniFile* Settings() {
    return SettingsFile.get();
}
TZenquilForm* Window = nullptr;
std::unique_ptr<QWidget> BareWindow;
QWebEngineView* BareView = nullptr;
std::unique_ptr<QWidget> ControlWindow;
std::unique_ptr<TWebBrowser> Control;
int Serial = 0;
// Every sample of each kind, for medians that one slow request cannot move.
std::map<std::string, std::vector<double>> Samples;

void Record(benchmark::State& State, const char* Kind, Clock::duration Elapsed) {
    const double Seconds = std::chrono::duration<double>(Elapsed).count();
    State.SetIterationTime(Seconds);
    Samples[Kind].push_back(Seconds);
}

void AwaitUntil(const std::function<bool()>& Done) {
    while (!Done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// What is already waiting is done before the clock starts: for the window, painting the query
// as typed, which a user's typing has long done when Enter comes.
void Settle() {
    QCoreApplication::processEvents();
}

void Bare(benchmark::State& State) {
    Window->hide();
    BareWindow->show();
    for (auto _ : State) {
        const QByteArray Target = "/s?q=bare" + QByteArray::number(++Serial);
        const QUrl Url(Server->Url(Target));
        Settle();
        const Clock::time_point Start = Clock::now();
        BareView->setUrl(Url);
        const Clock::time_point Arrived = Server->AwaitArrival(Target);
        Record(State, "bare", Arrived - Start);
        // The committed entry, as the window's and the control's loops wait for; url() holds
        // the address as soon as it is asked for, so waiting on it would start the next load
        // while this one is still in flight.
        AwaitUntil([&] { return BareView->page()->history()->currentItem().url() == Url; });
    }
    BareWindow->hide();
}

// The platform layer's browser control alone, in a bare window: what the layer adds.
void ControlOnly(benchmark::State& State) {
    Window->hide();
    ControlWindow->show();
    for (auto _ : State) {
        const QByteArray Target = "/s?q=control" + QByteArray::number(++Serial);
        const QString Url = Server->Url(Target);
        Settle();
        const Clock::time_point Start = Clock::now();
        Control->Navigate(Url);
        const Clock::time_point Arrived = Server->AwaitArrival(Target);
        Record(State, "control", Arrived - Start);
        AwaitUntil([&] { return Control->GetWideStringProp(BrowserPropAddress) == Url; });
    }
    ControlWindow->hide();
}

void Zenquil(benchmark::State& State) {
    Window->show();
    QComboBox* Query = Window->findChild<QComboBox*>(QStringLiteral("cmbxQuery"));
    Query->setFocus();
    for (auto _ : State) {
        const QByteArray Text = "window" + QByteArray::number(++Serial);
        const QByteArray Target = "/s?q=" + Text;
        Query->setEditText(QString::fromLatin1(Text));
        Settle();
        const Clock::time_point Start = Clock::now();
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent Release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(Query, &Press);
        QApplication::sendEvent(Query, &Release);
        const Clock::time_point Arrived = Server->AwaitArrival(Target);
        Record(State, "window", Arrived - Start);
        const QString Url = Server->Url(Target);
        AwaitUntil(
            [&] { return Window->FWebBrowser->GetWideStringProp(BrowserPropAddress) == Url; });
    }
}

void PrintRatios() {
    const double B = zqbench::Median(Samples["bare"]), C = zqbench::Median(Samples["control"]),
                 Z = zqbench::Median(Samples["window"]);
    std::printf("\nEnter to request (arrivals noted on the server's own thread), medians of %zu "
                "samples each: window %.3f ms, bare view %.3f ms, ratio %.3f (%+.1f %%, %s 1.05x); "
                "the browser control alone %.3f ms, ratio %.3f\n",
                Samples["window"].size(), Z * 1e3, B * 1e3, Z / B, (Z / B - 1) * 100,
                Z / B <= 1.05 ? "within" : "OVER", C * 1e3, C / B);
}

} // namespace

int main(int argc, char** argv) {
    zqsupport::PrepareQtStart();
    QApplication App(argc, argv);
    Application = new TApplication;

    Server = std::make_unique<TLoopback>();
    SettingsFile = std::make_unique<TMemIniFile>("");
    SettingsFile->WriteString(CIniSearchEngines(), "Loop", FromWide(Server->Url("/s?q=%s")));
    IDEIniFile = &Settings;
    Window = TComponent::Create<TZenquilForm>(Application);
    ::ZenquilForm = Window;
    BareWindow = std::make_unique<QWidget>();
    BareWindow->resize(Window->width(), Window->height());
    BareView = new QWebEngineView(BareWindow.get());
    BareView->setGeometry(0, 70, Window->width(), Window->height() - 70);
    ControlWindow = std::make_unique<QWidget>();
    ControlWindow->resize(Window->width(), Window->height() - 70);
    Control = std::make_unique<TWebBrowser>(nullptr);
    Control->SetAlign(alClient);
    Control->SetParent(ControlWindow.get());
    Control->OnBeforeNavigate2 = [](QObject*, QObject*, QVariant&, QVariant&, QVariant&, QVariant&,
                                    QVariant&, bool&) {};

    zqbench::RegisterTimed("EnterToRequest/bare QWebEngineView", 5, 200, Bare);
    zqbench::RegisterTimed("EnterToRequest/TWebBrowser alone", 5, 200, ControlOnly);
    zqbench::RegisterTimed("EnterToRequest/Zenquil window", 5, 200, Zenquil);
    if (zqbench::RunInterleaved(argc, argv))
        return 1;
    PrintRatios();

    Window->Free();
    Control.reset();
    ControlWindow.reset();
    BareWindow.reset();
    IDEIniFile = nullptr;
    delete Application;
    return 0;
}
