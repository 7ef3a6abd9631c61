// From Enter in a query box to the loopback server receiving the search, side by side in one
// run. The target is read on the search window against a bare window that does the same work
// in plain Qt: an editable QComboBox above a QWebEngineView that, on Return, takes the box's
// text, percent-encodes it into the same address template and calls setUrl. Both boxes get the
// same key press, sent the same way, so Qt's delivery of the key to a box, which any query box
// pays, is on both sides. Between the two, the platform layer's browser control gets the same
// box and key and navigates in place of setUrl: what the control adds. A last row, for
// reference only, is setUrl with no box and no key, what this benchmark once compared
// against: it leaves the key's delivery on the window's side alone.
//
// Every view has an off-the-record profile of its own, as the layer's control has; with the
// default profile shared by two rows, the bare view came out slower than the window, which
// does more. The key's release follows once the request has arrived, for every row alike: a
// user's comes some 100 ms after the press, and sent at once, its repaint of the line edit's
// cursor landed before the request in every row.
//
// The server notes each arrival on a thread of its own, as a real server in another process
// would: work on the main thread after the request has left is not counted, work before it
// is. Each search waits for its page to commit and to finish loading, and the next starts
// 20 ms after the typed query was set, with the event loop waiting for events all that time: a
// user's Enter comes long after the last page and all it set off are done, and the query's painting
// is done too. Started at once from one pass of the loop, a search met what its kind's last page
// still had going in the engine, which differed by kind: window / bare came out 0.90-0.92 in runs
// that agreed (the bare view's last page cost it some 0.25 ms after setUrl, the window's none), and
// 5 ms after the page's load 1.05, with the window's own work on the loaded page still to come
// (it asks each loaded page for links to engine descriptions); after 20 or 50 ms, 1.003-1.019, and
// setUrl alone 2-5 % below both, as it should be.
//
// The samples spread widely (the fastest tenth near 0.9 ms, a tail past 2 ms on a shared
// machine), and the load moves over seconds: the medians of neighbouring turns of two kinds
// correlated at 0.5-0.8. So each round gives every kind one turn, in an order drawn afresh,
// and a ratio is read within each round, where both kinds met the same load: the median over
// the rounds of the ratio of the two turns' medians; the target is read on that one, and the
// ratio of the medians of all samples is printed beside it. Each turn starts with searches that are
// not counted, since the first two after a window is shown (and another hidden, whose engine goes
// on working on that for a while) took 20-40 % longer, whichever kind came before. With 1000
// samples per kind and the turns shuffled over the whole run, the ratio moved by 5-8 % from run to
// run; with 4500 in rounds, the ratio of all samples' medians by 4 % and the ratio within rounds by
// 1 %. With the settled start a round takes about 1.3 s, so a run has 200 rounds (2,000 samples
// a kind, about six minutes).
#include "BenchSupport.h"
#include "LoopbackArrivals.h"
#include "QtStartup.h"
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTimer>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Form.h"
#include "HostServices.h"
#include "IniFile.h"
#include "SearchEngines.h"
#include "ZenquilFrm.h"

namespace {

using zqbench::Clock;
using zqbench::TLoopback;

// Searches per turn that are counted, and those before them that are not.
constexpr int CSearchesPerTurn = 10;
constexpr int CWarmUpSearches = 2;
constexpr int CRounds = 200;
// How long the loop runs between setting a search's query and pressing Enter.
constexpr auto CSettle = std::chrono::milliseconds(20);

std::unique_ptr<TLoopback> Server;
std::unique_ptr<TMemIniFile> SettingsFile;
TCustomIniFile* Settings() {
    return SettingsFile.get();
}
int Serial = 0;

// One contender: a window, the query box the key goes to (none for the reference), how a
// search is started without a key (the reference), and whether the page at an address has
// committed.
struct TContender {
    TContender(const char* Kind, QWidget* Window) : Kind(Kind), Window(Window) {}
    const char* Kind;
    QWidget* Window;
    QComboBox* Query = nullptr;
    std::function<void(const QString&)> Navigate;
    std::function<bool(const QString&)> Shows;
    QUrl Loaded;                   // the address of the page that last finished loading
    zqbench::TRoundSamples Rounds; // seconds from Enter to the request, each round's turn's

    // Of all samples: a median that one slow request cannot move.
    double Median() const { return zqbench::Median(zqbench::SamplesOf(Rounds)); }
};
std::vector<TContender*> Contenders;

// A view with an off-the-record profile of its own, as the layer's control has.
QWebEngineView* PlainView(QWidget* Parent) {
    auto* View = new QWebEngineView(Parent);
    auto* Profile = new QWebEngineProfile;
    auto* Page = new QWebEnginePage(Profile, View);
    // The page's data goes before its profile is released, as the engine requires.
    Profile->setParent(Page);
    View->setPage(Page);
    return View;
}

// Return in a plain query box, taken before the box sees it, as the window's layer takes it:
// the box's text, percent-encoded into the address template, goes to Navigate. Left to the
// box, Return goes through its line edit's own handling (returnPressed, editingFinished and
// what hangs on them) first: that way the plain box took 8-11 % longer to the request than
// setUrl alone, against 6-7 % this way, and the window, which does more, came out level with
// it or faster (0.97-1.00).
class TReturnSearch : public QObject {
public:
    TReturnSearch(QComboBox* Query, QString Template, std::function<void(const QString&)> Navigate)
        : QObject(Query), FQuery(Query), FTemplate(std::move(Template)),
          FNavigate(std::move(Navigate)) {
        Query->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* E) override {
        if (E->type() != QEvent::KeyPress)
            return false;
        const int Key = static_cast<QKeyEvent*>(E)->key();
        if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
            return false;
        QString Url = FTemplate;
        Url.replace(QLatin1String("%s"),
                    QString::fromLatin1(QUrl::toPercentEncoding(FQuery->currentText())));
        FNavigate(Url);
        return true;
    }

private:
    QComboBox* FQuery;
    QString FTemplate; // "%s" where the query goes
    std::function<void(const QString&)> FNavigate;
};

// An editable combo box above Page in Window, searching on Return.
QComboBox* PlainQueryBox(QWidget* Window, QWidget* Page, const QString& Template,
                         std::function<void(const QString&)> Navigate) {
    auto* Query = new QComboBox(Window);
    Query->setEditable(true);
    Query->setGeometry(4, 4, Window->width() - 8, Query->sizeHint().height());
    Page->setGeometry(0, 70, Window->width(), Window->height() - 70);
    new TReturnSearch(Query, Template, std::move(Navigate));
    return Query;
}

void AwaitUntil(const std::function<bool()>& Done) {
    while (!Done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// What is waiting or comes within CSettle is done before the clock starts: painting the query as
// typed, and what the last page set off, which a user's typing has long seen done when Enter
// comes.
void Settle() {
    bool Due = false;
    QTimer::singleShot(CSettle, [&Due] { Due = true; });
    AwaitUntil([&Due] { return Due; });
}

// One search from a settled loop to its page's load; the time from Enter (or setUrl) to the
// request's arrival.
Clock::duration Search(const TContender& C) {
    const QByteArray Text = C.Kind + QByteArray::number(++Serial);
    const QByteArray Target = "/s?q=" + Text;
    const QString Url = Server->Url(Target);
    Clock::time_point Start;
    if (C.Query) {
        C.Query->setEditText(QString::fromLatin1(Text));
        Settle();
        Start = Clock::now();
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(C.Query, &Press);
    } else {
        Settle();
        Start = Clock::now();
        C.Navigate(Url);
    }
    const Clock::time_point Arrived = Server->AwaitArrival(Target);
    if (C.Query) {
        QKeyEvent Release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(C.Query, &Release);
    }
    AwaitUntil([&] { return C.Shows(Url) && C.Loaded == QUrl(Url); });
    return Arrived - Start;
}

// A turn of one kind: its window shown alone, searches not counted, then the counted ones.
void Turn(TContender& C, int Round) {
    for (TContender* Other : Contenders)
        if (Other != &C)
            Other->Window->hide();
    C.Window->show();
    C.Window->activateWindow();
    if (C.Query)
        C.Query->setFocus();
    for (int I = 0; I < CWarmUpSearches; ++I)
        Search(C);
    C.Rounds.resize(size_t(Round) + 1);
    for (int I = 0; I < CSearchesPerTurn; ++I)
        C.Rounds[size_t(Round)].push_back(std::chrono::duration<double>(Search(C)).count());
}

// Each round gives every kind one turn, in an order drawn afresh: the load of a shared machine
// moves over seconds (the medians of neighbouring turns of two kinds correlated at 0.5-0.8), and
// with the turns shuffled over the whole run, one kind could get more of a busy spell than
// another.
void Rounds(benchmark::State& State) {
    std::mt19937 Random(std::random_device{}());
    std::vector<TContender*> Order = Contenders;
    int Round = 0;
    for (auto _ : State) {
        std::shuffle(Order.begin(), Order.end(), Random);
        for (TContender* C : Order)
            Turn(*C, Round);
        ++Round;
    }
    for (TContender* C : Contenders)
        State.counters[std::string(C->Kind) + "_ms"] = C->Median() * 1e3;
}

// window, bare, control, setUrl in that order.
void PrintRatios() {
    const TContender &Z = *Contenders[0], &B = *Contenders[1], &C = *Contenders[2],
                     &R = *Contenders[3];
    std::printf("\nEnter to request (arrivals noted on the server's own thread), %zu samples per "
                "kind in %d rounds; ratios within each round (of all samples' medians):\n",
                zqbench::SamplesOf(Z.Rounds).size(), CRounds);
    std::printf("  %-40s %7.3f ms\n", "bare QComboBox and QWebEngineView", B.Median() * 1e3);
    using zqbench::RoundRatios;
    const zqbench::TRoundRatios ZB = RoundRatios(Z.Rounds, B.Rounds),
                                CB = RoundRatios(C.Rounds, B.Rounds),
                                ZR = RoundRatios(Z.Rounds, R.Rounds),
                                BR = RoundRatios(B.Rounds, R.Rounds),
                                First = RoundRatios(Z.Rounds, B.Rounds, 0, CRounds / 2),
                                Second = RoundRatios(Z.Rounds, B.Rounds, CRounds / 2);
    std::printf("  %-40s %7.3f ms  / bare %.3f (%.3f); first and second half of the rounds "
                "%.3f, %.3f\n",
                "Zenquil window", Z.Median() * 1e3, ZB.InRounds, ZB.Whole, First.InRounds,
                Second.InRounds);
    std::printf("  %-40s %7.3f ms  / bare %.3f (%.3f)\n", "TWebBrowser in the bare window",
                C.Median() * 1e3, CB.InRounds, CB.Whole);
    std::printf("  %-40s %7.3f ms  window / that %.3f (%.3f), bare / that %.3f (%.3f)\n",
                "reference only: setUrl, no box, no key", R.Median() * 1e3, ZR.InRounds, ZR.Whole,
                BR.InRounds, BR.Whole);
    std::printf("Window / bare, within each round: %.3f (%+.1f %%), %s 1.05x\n", ZB.InRounds,
                (ZB.InRounds - 1) * 100, ZB.InRounds <= 1.05 ? "within" : "OVER");
}

} // namespace

int main(int argc, char** argv) {
    zqsupport::PrepareQtStart();
    QApplication App(argc, argv);
    Application = new TApplication;

    Server = std::make_unique<TLoopback>();
    const QString Template = Server->Url("/s?q=%s");
    SettingsFile = std::make_unique<TMemIniFile>("");
    SettingsFile->WriteString(CIniSearchEngines(), "Loop", FromWide(Template));
    IDEIniFile = &Settings;
    // The browsers first, the window's last: the first made came out 1.5-2 % faster than the
    // same made later (window / bare 0.995-1.008 with the window's made first, 1.014-1.018
    // made last), so the bare view gets that place.
    std::unique_ptr<QWidget> BareWindow = std::make_unique<QWidget>();
    QWebEngineView* BareView = PlainView(BareWindow.get());
    std::unique_ptr<QWidget> ControlWindow = std::make_unique<QWidget>();
    auto Control = std::make_unique<TWebBrowser>(nullptr);
    Control->SetParent(ControlWindow.get());
    std::unique_ptr<QWidget> ReferenceWindow = std::make_unique<QWidget>();
    QWebEngineView* ReferenceView = PlainView(ReferenceWindow.get());
    auto* Window = TComponent::Create<TZenquilForm>(Application);
    ::ZenquilForm = Window;
    for (QWidget* Plain : {BareWindow.get(), ControlWindow.get(), ReferenceWindow.get()})
        Plain->resize(Window->size());

    TContender Zenquil("window", Window);
    Zenquil.Query = Window->findChild<QComboBox*>(QStringLiteral("cmbxQuery"));
    Zenquil.Shows = [Window](const QString& Url) {
        return Window->FWebBrowser->GetWideStringProp(BrowserPropAddress) == Url;
    };

    TContender Bare("bare", BareWindow.get());
    // The address comes encoded, as the layer's control takes it.
    Bare.Query =
        PlainQueryBox(BareWindow.get(), BareView, Template, [BareView](const QString& Url) {
            BareView->setUrl(QUrl(Url, QUrl::StrictMode));
        });
    Bare.Shows = [BareView](const QString& Url) {
        return BareView->page()->history()->currentItem().url() == QUrl(Url);
    };

    Control->OnBeforeNavigate2 = [](QObject*, QObject*, QVariant&, QVariant&, QVariant&, QVariant&,
                                    QVariant&, bool&) {};
    TContender ControlOnly("control", ControlWindow.get());
    ControlOnly.Query =
        PlainQueryBox(ControlWindow.get(), Control->Widget(), Template,
                      [Browser = Control.get()](const QString& Url) { Browser->Navigate(Url); });
    ControlOnly.Shows = [Browser = Control.get()](const QString& Url) {
        return Browser->GetWideStringProp(BrowserPropAddress) == Url;
    };

    ReferenceView->setGeometry(0, 70, Window->width(), Window->height() - 70);
    TContender Reference("setUrl", ReferenceWindow.get());
    Reference.Navigate = [ReferenceView](const QString& Url) { ReferenceView->setUrl(QUrl(Url)); };
    Reference.Shows = [ReferenceView](const QString& Url) {
        return ReferenceView->page()->history()->currentItem().url() == QUrl(Url);
    };

    Contenders = {&Zenquil, &Bare, &ControlOnly, &Reference};
    for (TContender* C : Contenders) {
        QWebEnginePage* Page = C->Window->findChild<QWebEngineView*>()->page();
        QObject::connect(Page, &QWebEnginePage::loadFinished, Page,
                         [C, Page](bool) { C->Loaded = Page->url(); });
    }
    benchmark::RegisterBenchmark("EnterToRequest/rounds of window, bare, control, setUrl", Rounds)
        ->Iterations(CRounds)
        ->Repetitions(1)
        ->Unit(benchmark::kMillisecond);
    if (zqbench::RunInterleaved(argc, argv))
        return 1;
    PrintRatios();

    Window->Free();
    Control.reset();
    ControlWindow.reset();
    BareWindow.reset();
    ReferenceWindow.reset();
    IDEIniFile = nullptr;
    delete Application;
    return 0;
}
