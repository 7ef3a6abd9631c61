// Refilling the window's engine box from the store (what showing the window does), from 10 to
// 13,000 engines, beside loading the list alone and beside a bare Qt combo box filled with the
// same names after the same load, each size once a round in an order drawn afresh (see TRounds
// in BenchSupport.h). The summary reads each ratio within the rounds.
//
// The box is measured twice: with no icon folder (FillEngineBox) and with a folder that holds
// the icons of one site in four (FillEngineBoxWithIcons, every engine a site of its own, so
// that no icon is shared and each is read: the most a list of that many sites reads). Both
// cases have a cache folder of their own (XDG_CACHE_HOME), set before each iteration, so that
// what the user's own cache holds moves no figure; the load and the bare box read no icon.
//
// No target is set. The load alone does less than the box: the box also clears and refills a
// Qt combo box, reads the engine suggestions, keeps the chosen engine and gives each entry its
// site's icon, so box / load says what showing the list costs over reading it, not a budget;
// and the bare box does not read suggestions or set icons, so box / bare box says what those
// add over the least a combo box of these names costs.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "BenchSupport.h"
#include "Form.h"
#include "HostServices.h"
#include "IniFile.h"
#include "QtStartup.h"
#include "SearchEngines.h"
#include "ZenquilFrm.h"

namespace {

// The settings file of the row running: each size has one of its own.
TMemIniFile* GSettings = nullptr;
TCustomIniFile* TheSettings() {
    return GSettings;
}

std::shared_ptr<TMemIniFile> Filled(int Count) {
    auto Settings = std::make_shared<TMemIniFile>("");
    for (int i = 0; i < Count; ++i)
        Settings->WriteString(CIniSearchEngines(), "Engine " + std::to_string(i),
                              "http://search" + std::to_string(i) + ".example.org/?q=%s");
    return Settings;
}

constexpr int CSizes[] = {10, 100, 1000, 13000};
constexpr int CIconEvery = 4; // the sites with an icon: search0, search4, ...

// The cache folders: "none" has no icon folder, "icons-N" the icons of one site in four of
// the list of N engines.
std::unique_ptr<QTemporaryDir> GCaches;
QByteArray CacheOf(const QString& Case) {
    return QDir(GCaches->path()).filePath(Case).toLocal8Bit();
}
QString IconsCase(int N) {
    return QStringLiteral("icons-%1").arg(N);
}
void MakeCaches() {
    GCaches = std::make_unique<QTemporaryDir>();
    QDir().mkpath(QString::fromLocal8Bit(CacheOf(QStringLiteral("none"))));
    QImage Icon(16, 16, QImage::Format_ARGB32);
    Icon.fill(Qt::darkCyan);
    for (const int N : CSizes) {
        const QDir Icons(QString::fromLocal8Bit(CacheOf(IconsCase(N))) +
                         QLatin1String("/zenquil/icons"));
        QDir().mkpath(Icons.path());
        for (int i = 0; i < N; i += CIconEvery)
            Icon.save(Icons.filePath(QStringLiteral("search%1.example.org.png").arg(i)), "PNG");
    }
}

// The box of 13,000 engines takes some 15 ms with no icon folder and 150 ms with icons (half a
// second each when every engine tried its own file), so a round takes about 0.3 s.
zqbench::TRounds Rows(40);
std::vector<TZenquilForm*> Forms; // freed after the run

std::string RowName(const char* Kind, int N) {
    return std::string(Kind) + "/" + std::to_string(N);
}

// Each size's rows share its settings file, put in place before each iteration; the box keeps
// its own window, and the bare box its own combo box, so that each clears the entries of its
// own size.
void MakeRows() {
    for (const int N : CSizes) {
        const auto Settings = Filled(N);
        const auto In = [Settings](const QString& Cache) {
            return [Settings, Folder = CacheOf(Cache)] {
                GSettings = Settings.get();
                qputenv("XDG_CACHE_HOME", Folder);
            };
        };
        const auto Before = In(QStringLiteral("none"));
        if (Rows.Wants(RowName("Load", N))) {
            auto List = std::make_shared<TStringList>();
            Rows.Rows.emplace_back(
                RowName("Load", N), Before,
                [List] {
                    LoadSearchEngines(*List);
                    benchmark::DoNotOptimize(List->Count());
                },
                [List, N]() -> const char* {
                    return List->Count() == N ? nullptr : "the engines did not come back";
                });
        }
        for (const auto& [Kind, Cache, Icons] :
             {std::tuple("FillEngineBox", QStringLiteral("none"), 0),
              std::tuple("FillEngineBoxWithIcons", IconsCase(N),
                         (N + CIconEvery - 1) / CIconEvery)}) {
            if (!Rows.Wants(RowName(Kind, N)))
                continue;
            In(Cache)();
            TZenquilForm* Form = Forms.emplace_back(TComponent::Create<TZenquilForm>(Application));
            const int Expected = Icons; // clang 14 cannot capture a structured binding
            Rows.Rows.emplace_back(
                RowName(Kind, N), In(Cache),
                [Form] {
                    Form->SetSearchComboBox();
                    benchmark::DoNotOptimize(Form);
                },
                [Form, Expected]() -> const char* {
                    const auto* Box = Form->findChild<QComboBox*>(QStringLiteral("cmbxEngines"));
                    int Shown = 0;
                    for (int I = 0; I < Box->count(); ++I)
                        Shown += !Box->itemIcon(I).isNull();
                    return Shown == Expected ? nullptr : "the box showed other icons than cached";
                });
        }
        if (Rows.Wants(RowName("BareBox", N))) {
            auto List = std::make_shared<TStringList>();
            auto Box = std::make_shared<QComboBox>();
            Rows.Rows.emplace_back(
                RowName("BareBox", N), Before,
                [List, Box] {
                    Box->clear();
                    LoadSearchEngines(*List);
                    for (int I = 0; I < List->Count(); ++I)
                        Box->addItem(QString::fromStdString(List->Names(I)));
                    Box->setCurrentIndex(0);
                },
                [Box, N]() -> const char* {
                    return Box->count() == N ? nullptr : "the box lost engines";
                });
        }
    }
}

void PrintSummary() {
    std::printf("\n%zu rounds; ratios are the median over the rounds of the ratio within each "
                "round (of the whole run's medians; halves of the run); no target is set, see "
                "the top of bench_engine_box.cpp; \"icons\": the box with one site in %d "
                "holding an icon\n",
                Rows.Starts.size(), CIconEvery);
    std::printf("\n%7s %10s %10s %12s %12s %-32s %-32s\n", "engines", "load ms", "box ms",
                "bare box ms", "box ns each", "box / load", "box / bare box");
    for (const char* Kind : {"FillEngineBox", "FillEngineBoxWithIcons"}) {
        if (std::string_view(Kind) != "FillEngineBox")
            std::printf("icons:\n");
        for (const int N : CSizes) {
            const zqbench::TRoundRow* Load = Rows.Find(RowName("Load", N));
            const zqbench::TRoundRow* Box = Rows.Find(RowName(Kind, N));
            const zqbench::TRoundRow* Bare = Rows.Find(RowName("BareBox", N));
            if (!Box)
                continue;
            const auto Ms = [](const zqbench::TRoundRow* R) {
                return R ? R->MedianSeconds() * 1e3 : 0;
            };
            const auto Ratio = [&](const zqbench::TRoundRow* Y) {
                static char Text[64];
                if (!Y)
                    return "-";
                const zqbench::TRoundFigure F = zqbench::RoundFigure(Box->Turns, &Y->Turns);
                std::snprintf(Text, sizeof Text, "%.2f (%.2f; %.2f, %.2f)", F.InRounds, F.Whole,
                              F.FirstHalf, F.SecondHalf);
                return static_cast<const char*>(Text);
            };
            std::printf("%7d %10.3f %10.3f %12.3f %12.0f", N, Ms(Load), Ms(Box), Ms(Bare),
                        Ms(Box) * 1e6 / N);
            std::printf(" %-32s", Ratio(Load));
            std::printf(" %-32s\n", Ratio(Bare));
        }
    }
}

} // namespace

// Beside the library's flags, those of TRounds::TakeFlags (40 rounds unless --rounds says).
int main(int argc, char** argv) {
    zqsupport::PrepareQtStart();
    qputenv("VCL_DISABLE_WEBENGINE", "1"); // the box is measured, not the browser
    QApplication App(argc, argv);
    TApplication Vcl;
    IDEIniFile = TheSettings;
    MakeCaches();
    const int Status = zqbench::RunRounds(Rows, argc, argv, "EngineBox/rounds of every size",
                                          MakeRows, PrintSummary);
    Rows.Rows.clear(); // the bare boxes go while the application still exists
    for (TZenquilForm* Form : Forms)
        Form->Free();
    IDEIniFile = nullptr;
    return Status;
}
