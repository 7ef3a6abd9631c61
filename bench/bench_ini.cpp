// INI files and the string list, side by side with other readers in one run.
//
// The settings file: about 2 MB, 201 sections; one of them holds 1,000 engines in shuffled
// order. Each reader starts from nothing, parses the file, lists that section's keys in file
// order and reads every value. libinih and the plain parser fill the same order-preserving
// store; SimpleIni sorts its keys back into load order; QSettings cannot keep the order and
// is there for reference only.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION // compiled here, with the same options as the rest
#include <QSettings>
#include <QStringList>
#include <SimpleIni.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ini.h>
#include <map>
#include <random>
#include <sys/time.h>
#include <unordered_map>
#include <utime.h>

#include "IniFile.h"

namespace {

const std::string Target = "Zenquil SearchEngines";

struct Fixture {
    std::string Path;
    std::vector<std::string> Order; // the target section's keys in file order
    size_t Bytes = 0;

    Fixture() {
        const auto Dir =
            std::filesystem::temp_directory_path() / ("zq-bench-ini-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Dir);
        Path = (Dir / "settings.ini").string();
        std::mt19937 Rng(2024);
        for (int I = 0; I < 1000; ++I)
            Order.push_back("Engine " + std::to_string(I));
        std::shuffle(Order.begin(), Order.end(), Rng);

        std::string Text = "; Settings of the host IDE\n\n";
        for (int S = 0; S < 201; ++S) {
            if (S == 100) {
                Text += "[" + Target + "]\n";
                for (const auto& K : Order)
                    Text += K + "=http://search" + std::to_string(Rng() % 1000) +
                            ".example.com/query.html?col=web&qt=%s&pw=100%25&la=en\n";
                Text += "\n";
                continue;
            }
            Text += "[Section " + std::to_string(S) + "]\n";
            if (S % 10 == 0)
                Text += "; keys of section " + std::to_string(S) + "\n";
            for (int K = 0; K < 135; ++K)
                Text += "Key" + std::to_string(K) + "=value " + std::to_string(Rng()) +
                        " for key " + std::to_string(K) + " of section " + std::to_string(S) +
                        ", C:\\Program Files\\Tool\n";
            Text += "\n";
        }
        std::ofstream(Path, std::ios::binary) << Text;
        Bytes = Text.size();
    }
    ~Fixture() { std::filesystem::remove_all(std::filesystem::path(Path).parent_path()); }
};

const Fixture& File() {
    static const Fixture F;
    return F;
}

void Check(benchmark::State& State, const std::vector<std::string>& Keys, size_t ValueBytes,
           bool Ordered) {
    const auto& F = File();
    if (Keys.size() != F.Order.size() || ValueBytes < 50 * Keys.size())
        State.SkipWithError("wrong result");
    else if (Ordered && Keys != F.Order)
        State.SkipWithError("file order lost");
    State.counters["file_bytes"] = double(F.Bytes);
}

void BM_TMemIniFile(benchmark::State& State) {
    std::vector<std::string> Last;
    size_t Bytes = 0;
    for (auto _ : State) {
        TMemIniFile Ini(File().Path);
        TStringList Keys;
        Ini.ReadSection(Target, Keys);
        Bytes = 0;
        for (const auto& K : Keys.Lines())
            Bytes += Ini.ReadString(Target, K, "").size();
        benchmark::DoNotOptimize(Bytes);
        Last = Keys.Lines();
    }
    Check(State, Last, Bytes, true);
}
BENCHMARK(BM_TMemIniFile)->Unit(benchmark::kMillisecond);

// An order-preserving store as a program would keep one: sections and keys in file order,
// looked up through maps of lower-cased names.
struct Store {
    struct Section {
        std::string Name;
        std::vector<std::pair<std::string, std::string>> Entries;
        std::unordered_map<std::string, size_t> Index;
    };
    std::vector<Section> Sections;
    std::unordered_map<std::string, size_t> Index;

    static std::string Lower(std::string S) {
        for (char& C : S)
            C = char(std::tolower(static_cast<unsigned char>(C)));
        return S;
    }
    Section& Enter(const std::string& Name) {
        auto [It, Added] = Index.try_emplace(Lower(Name), Sections.size());
        if (Added)
            Sections.push_back({Name, {}, {}});
        return Sections[It->second];
    }
    void Add(Section& S, std::string Key, std::string Value) {
        if (S.Index.try_emplace(Lower(Key), S.Entries.size()).second)
            S.Entries.emplace_back(std::move(Key), std::move(Value));
    }
    const Section* Find(const std::string& Name) const {
        const auto It = Index.find(Lower(Name));
        return It == Index.end() ? nullptr : &Sections[It->second];
    }
    std::string Read(const std::string& Sec, const std::string& Key) const {
        const Section* S = Find(Sec);
        if (!S)
            return {};
        const auto It = S->Index.find(Lower(Key));
        return It == S->Index.end() ? std::string() : S->Entries[It->second].second;
    }
    std::vector<std::string> KeysOf(const std::string& Sec) const {
        std::vector<std::string> Out;
        if (const Section* S = Find(Sec))
            for (const auto& E : S->Entries)
                Out.push_back(E.first);
        return Out;
    }
};

template <class Load> void ListAndRead(benchmark::State& State, Load&& L) {
    std::vector<std::string> Last;
    size_t Bytes = 0;
    for (auto _ : State) {
        Store S;
        L(S);
        auto Keys = S.KeysOf(Target);
        Bytes = 0;
        for (const auto& K : Keys)
            Bytes += S.Read(Target, K).size();
        benchmark::DoNotOptimize(Bytes);
        Last = std::move(Keys);
    }
    Check(State, Last, Bytes, true);
}

std::string Trimmed(const std::string& S, size_t B, size_t E) {
    while (B < E && std::isspace(static_cast<unsigned char>(S[B])))
        ++B;
    while (E > B && std::isspace(static_cast<unsigned char>(S[E - 1])))
        --E;
    return S.substr(B, E - B);
}

void BM_PlainStdStringParser(benchmark::State& State) {
    ListAndRead(State, [](Store& S) {
        std::ifstream In(File().Path, std::ios::binary);
        std::string Line;
        Store::Section* Cur = &S.Enter("");
        while (std::getline(In, Line)) {
            const std::string T = Trimmed(Line, 0, Line.size());
            if (T.empty() || T[0] == ';' || T[0] == '#')
                continue;
            if (T[0] == '[') {
                const size_t Close = T.find(']');
                Cur = &S.Enter(Trimmed(T, 1, Close == std::string::npos ? T.size() : Close));
                continue;
            }
            const size_t Eq = T.find('=');
            if (Eq != std::string::npos)
                S.Add(*Cur, Trimmed(T, 0, Eq), Trimmed(T, Eq + 1, T.size()));
        }
    });
}
BENCHMARK(BM_PlainStdStringParser)->Unit(benchmark::kMillisecond);

void BM_Libinih(benchmark::State& State) {
    ListAndRead(State, [](Store& S) {
        struct Ctx {
            Store* S;
            Store::Section* Cur = nullptr;
        } C{&S};
        ini_parse(
            File().Path.c_str(),
            [](void* User, const char* Section, const char* Name, const char* Value) {
                auto* C = static_cast<Ctx*>(User);
                if (!C->Cur || C->Cur->Name != Section)
                    C->Cur = &C->S->Enter(Section);
                C->S->Add(*C->Cur, Name, Value);
                return 1;
            },
            &C);
    });
}
BENCHMARK(BM_Libinih)->Unit(benchmark::kMillisecond);

void BM_SimpleIni(benchmark::State& State) {
    std::vector<std::string> Last;
    size_t Bytes = 0;
    for (auto _ : State) {
        CSimpleIniA Ini;
        Ini.LoadFile(File().Path.c_str());
        CSimpleIniA::TNamesDepend Keys;
        Ini.GetAllKeys(Target.c_str(), Keys);
        Keys.sort(CSimpleIniA::Entry::LoadOrder());
        std::vector<std::string> Names;
        Bytes = 0;
        for (const auto& K : Keys) {
            Names.emplace_back(K.pItem);
            Bytes += std::strlen(Ini.GetValue(Target.c_str(), K.pItem, ""));
        }
        benchmark::DoNotOptimize(Bytes);
        Last = std::move(Names);
    }
    Check(State, Last, Bytes, true);
}
BENCHMARK(BM_SimpleIni)->Unit(benchmark::kMillisecond);

// QSettings keeps parsed files in a process-wide cache; a new modification time before each
// round makes it read the file again. Its keys come back sorted, not in file order.
void BM_QSettings_Reference(benchmark::State& State) {
    std::vector<std::string> Last;
    size_t Bytes = 0;
    long Tick = 0;
    for (auto _ : State) {
        State.PauseTiming();
        timeval Times[2] = {{1000000000 + ++Tick, 0}, {1000000000 + Tick, 0}};
        ::utimes(File().Path.c_str(), Times);
        State.ResumeTiming();
        QSettings Ini(QString::fromStdString(File().Path), QSettings::IniFormat);
        Ini.beginGroup(QString::fromStdString(Target));
        const QStringList Keys = Ini.childKeys();
        std::vector<std::string> Names;
        Bytes = 0;
        for (const QString& K : Keys) {
            Names.push_back(K.toStdString());
            Bytes += size_t(Ini.value(K).toString().size());
        }
        benchmark::DoNotOptimize(Bytes);
        Last = std::move(Names);
    }
    Check(State, Last, Bytes, false);
}
BENCHMARK(BM_QSettings_Reference)->Unit(benchmark::kMillisecond);

// The engine list loaded name by name, as the engine store does, and saved back.
std::vector<std::pair<std::string, std::string>> Engines(int N) {
    std::vector<std::pair<std::string, std::string>> Out;
    for (int I = 0; I < N; ++I)
        Out.emplace_back("Engine " + std::to_string(I * 7919 % N),
                         "http://search" + std::to_string(I) + ".example.com/?q=%s");
    return Out;
}

void BM_StringList_SetValues(benchmark::State& State) {
    const auto E = Engines(int(State.range(0)));
    for (auto _ : State) {
        TStringList L;
        for (const auto& [Name, Url] : E)
            L.SetValues(Name, Url);
        benchmark::DoNotOptimize(L.Count());
    }
    State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_StringList_SetValues)
    ->RangeMultiplier(10)
    ->Range(13, 13000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_TMemIniFile_SaveEngines(benchmark::State& State) {
    const auto E = Engines(int(State.range(0)));
    TMemIniFile Ini("");
    for (auto _ : State) {
        Ini.EraseSection(Target);
        for (const auto& [Name, Url] : E)
            Ini.WriteString(Target, Name, Url);
        benchmark::DoNotOptimize(Ini.ToText().size());
    }
    State.SetComplexityN(State.range(0));
}
BENCHMARK(BM_TMemIniFile_SaveEngines)
    ->RangeMultiplier(10)
    ->Range(13, 13000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Prints how many times as fast TMemIniFile is than each other reader.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& Runs) override {
        // With repetitions the median stands for the benchmark.
        for (const Run& R : Runs)
            if (!R.error_occurred &&
                (R.run_type == Run::RT_Iteration || R.aggregate_name == "median"))
                FTimes[R.run_name.str()] = R.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(Runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto Ours = FTimes.find("BM_TMemIniFile");
        if (Ours == FTimes.end())
            return;
        std::printf("\nParse, list and read, TMemIniFile against:\n");
        for (const char* Other :
             {"BM_PlainStdStringParser", "BM_Libinih", "BM_SimpleIni", "BM_QSettings_Reference"}) {
            const auto It = FTimes.find(Other);
            if (It != FTimes.end())
                std::printf("  %-26s %6.2f times as fast\n", Other + 3, It->second / Ours->second);
        }
    }

private:
    std::map<std::string, double> FTimes;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    return 0;
}
