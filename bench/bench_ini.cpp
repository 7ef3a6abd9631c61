// INI files and the string list, side by side with other readers in one run.
//
// The settings file: about 2 MB, 201 sections, 28,000 keys; one section holds 1,000 engines in
// shuffled order. Each reader starts from nothing and parses the file from disk, then
//   section:  lists that section's keys in file order and reads every value (what the engine
//             store does; TMemIniFile and QSettings index a section only when it is asked for),
//   all keys: lists every section, every section's keys, and reads every value, so that each
//             reader does the whole work.
// libinih and the plain parser fill the same order-preserving store; SimpleIni sorts its keys
// back into load order; QSettings cannot keep the order and is there for reference only. The
// floor is what every reader must do at least: read the file and split it into lines. The
// owned-strings row is what the all-keys work adds to that for any reader of this interface:
// each key and value built as a string of its own.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION // compiled here, with the same options as the rest
#include <QSettings>
#include <QStringList>
#include <SimpleIni.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <ini.h>
#include <map>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <unordered_map>
#include <utime.h>

#include "BenchSupport.h"
#include "IniFile.h"

namespace {

const std::string Target = "Zenquil SearchEngines";

struct Fixture {
    std::string Path;
    std::vector<std::string> Order; // the target section's keys in file order
    size_t Bytes = 0;
    size_t Keys = 0;       // in the whole file
    size_t ValueBytes = 0; // of all values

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
                for (const auto& K : Order) {
                    const std::string V = "http://search" + std::to_string(Rng() % 1000) +
                                          ".example.com/query.html?col=web&qt=%s&pw=100%25&la=en";
                    Text += K + "=" + V + "\n";
                    ++Keys;
                    ValueBytes += V.size();
                }
                Text += "\n";
                continue;
            }
            Text += "[Section " + std::to_string(S) + "]\n";
            if (S % 10 == 0)
                Text += "; keys of section " + std::to_string(S) + "\n";
            for (int K = 0; K < 135; ++K) {
                const std::string V = "value " + std::to_string(Rng()) + " for key " +
                                      std::to_string(K) + " of section " + std::to_string(S) +
                                      ", C:\\Program Files\\Tool";
                Text += "Key" + std::to_string(K) + "=" + V + "\n";
                ++Keys;
                ValueBytes += V.size();
            }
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

// What a reader did in its last round: the keys it listed (the target section's, or every
// key of the file), and how many value bytes it read.
struct Result {
    std::vector<std::string> Keys;
    size_t ValueBytes = 0;
};

enum class Work { Section, AllKeys };

void Check(benchmark::State& State, Work W, const Result& R, bool Ordered) {
    const auto& F = File();
    const bool All = W == Work::AllKeys;
    const size_t Keys = All ? F.Keys : F.Order.size();
    if (R.Keys.size() != Keys || (All ? R.ValueBytes != F.ValueBytes : R.ValueBytes < 50 * Keys))
        State.SkipWithError("wrong result");
    else if (Ordered && !All && R.Keys != F.Order)
        State.SkipWithError("file order lost");
    State.counters["file_bytes"] = double(F.Bytes);
}

void RunTMemIniFile(benchmark::State& State, Work W) {
    Result Last;
    for (auto _ : State) {
        TMemIniFile Ini(File().Path);
        Result R;
        TStringList Sections, Keys;
        if (W == Work::AllKeys)
            Ini.ReadSections(Sections);
        else
            Sections.Add(Target);
        for (const auto& S : Sections.Lines()) {
            Ini.ReadSection(S, Keys);
            for (const auto& K : Keys.Lines()) {
                R.ValueBytes += Ini.ReadString(S, K, "").size();
                R.Keys.push_back(K);
            }
        }
        benchmark::DoNotOptimize(R.ValueBytes);
        Last = std::move(R);
    }
    Check(State, W, Last, true);
}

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
    std::vector<std::string> SectionNames() const {
        std::vector<std::string> Out;
        for (const auto& S : Sections)
            if (!S.Entries.empty() || !S.Name.empty())
                Out.push_back(S.Name);
        return Out;
    }
};

template <class Load> void ListAndRead(benchmark::State& State, Work W, Load&& L) {
    Result Last;
    for (auto _ : State) {
        Store S;
        L(S);
        Result R;
        const std::vector<std::string> Sections =
            W == Work::AllKeys ? S.SectionNames() : std::vector<std::string>{Target};
        for (const auto& Sec : Sections)
            for (auto& K : S.KeysOf(Sec)) {
                R.ValueBytes += S.Read(Sec, K).size();
                R.Keys.push_back(std::move(K));
            }
        benchmark::DoNotOptimize(R.ValueBytes);
        Last = std::move(R);
    }
    Check(State, W, Last, true);
}

std::string Trimmed(const std::string& S, size_t B, size_t E) {
    while (B < E && std::isspace(static_cast<unsigned char>(S[B])))
        ++B;
    while (E > B && std::isspace(static_cast<unsigned char>(S[E - 1])))
        --E;
    return S.substr(B, E - B);
}

void RunPlainStdStringParser(benchmark::State& State, Work W) {
    ListAndRead(State, W, [](Store& S) {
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

void RunLibinih(benchmark::State& State, Work W) {
    ListAndRead(State, W, [](Store& S) {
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

void RunSimpleIni(benchmark::State& State, Work W) {
    Result Last;
    for (auto _ : State) {
        CSimpleIniA Ini;
        Ini.LoadFile(File().Path.c_str());
        Result R;
        std::vector<std::string> Sections;
        if (W == Work::AllKeys) {
            CSimpleIniA::TNamesDepend All;
            Ini.GetAllSections(All);
            All.sort(CSimpleIniA::Entry::LoadOrder());
            for (const auto& S : All)
                Sections.emplace_back(S.pItem);
        } else {
            Sections.push_back(Target);
        }
        for (const auto& S : Sections) {
            CSimpleIniA::TNamesDepend Keys;
            Ini.GetAllKeys(S.c_str(), Keys);
            Keys.sort(CSimpleIniA::Entry::LoadOrder());
            for (const auto& K : Keys) {
                R.Keys.emplace_back(K.pItem);
                R.ValueBytes += std::strlen(Ini.GetValue(S.c_str(), K.pItem, ""));
            }
        }
        benchmark::DoNotOptimize(R.ValueBytes);
        Last = std::move(R);
    }
    Check(State, W, Last, true);
}

// QSettings keeps parsed files in a process-wide cache; a new modification time before each
// round makes it read the file again. Its keys come back sorted, not in file order.
void RunQSettings(benchmark::State& State, Work W) {
    Result Last;
    long Tick = 0;
    for (auto _ : State) {
        State.PauseTiming();
        timeval Times[2] = {{1000000000 + ++Tick, 0}, {1000000000 + Tick, 0}};
        ::utimes(File().Path.c_str(), Times);
        State.ResumeTiming();
        QSettings Ini(QString::fromStdString(File().Path), QSettings::IniFormat);
        Result R;
        const QStringList Groups =
            W == Work::AllKeys ? Ini.childGroups() : QStringList{QString::fromStdString(Target)};
        for (const QString& G : Groups) {
            Ini.beginGroup(G);
            for (const QString& K : Ini.childKeys()) {
                R.Keys.push_back(K.toStdString());
                R.ValueBytes += size_t(Ini.value(K).toString().toUtf8().size());
            }
            Ini.endGroup();
        }
        benchmark::DoNotOptimize(R.ValueBytes);
        Last = std::move(R);
    }
    Check(State, W, Last, false);
}

// The floor: the file read into memory with one read and split into lines.
void RunFloor(benchmark::State& State) {
    size_t Lines = 0;
    for (auto _ : State) {
        const int Fd = ::open(File().Path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat St {};
        ::fstat(Fd, &St);
        std::string Text(size_t(St.st_size), '\0');
        const ssize_t N = ::read(Fd, Text.data(), Text.size());
        ::close(Fd);
        std::vector<std::string_view> Split;
        const std::string_view All(Text.data(), size_t(N > 0 ? N : 0));
        for (size_t Pos = 0; Pos < All.size();) {
            size_t End = All.find('\n', Pos);
            if (End == std::string_view::npos)
                End = All.size();
            Split.push_back(All.substr(Pos, End - Pos));
            Pos = End + 1;
        }
        benchmark::DoNotOptimize(Split.data());
        Lines = Split.size();
    }
    if (Lines < File().Keys)
        State.SkipWithError("lines lost");
    State.counters["file_bytes"] = double(File().Bytes);
}

// What the all-keys row's interface asks of any reader beyond the floor: every key and every
// value handed out as a string of its own, the keys of a section into one list, and the
// round's record of the keys as every row keeps it. The places of keys and values are found
// before the clock runs; only the strings are built.
void RunOwnedStrings(benchmark::State& State) {
    struct Entry {
        std::string_view Key, Value;
    };
    std::ifstream In(File().Path, std::ios::binary);
    const std::string Text{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    std::vector<std::vector<Entry>> Sections;
    for (size_t Pos = 0; Pos < Text.size();) {
        size_t End = Text.find('\n', Pos);
        if (End == std::string::npos)
            End = Text.size();
        const std::string_view Line(Text.data() + Pos, End - Pos);
        if (!Line.empty() && Line[0] == '[')
            Sections.emplace_back();
        else if (const size_t Eq = Line.find('=');
                 !Sections.empty() && Eq != std::string_view::npos && Line[0] != ';')
            Sections.back().push_back({Line.substr(0, Eq), Line.substr(Eq + 1)});
        Pos = End + 1;
    }
    Result Last;
    for (auto _ : State) {
        Result R;
        std::vector<std::string> Keys;
        for (const auto& S : Sections) {
            Keys.clear();
            Keys.reserve(S.size());
            for (const Entry& E : S)
                Keys.emplace_back(E.Key);
            for (size_t I = 0; I < S.size(); ++I) {
                R.ValueBytes += std::string(S[I].Value).size();
                R.Keys.push_back(Keys[I]);
            }
        }
        benchmark::DoNotOptimize(R.ValueBytes);
        Last = std::move(R);
    }
    Check(State, Work::AllKeys, Last, false);
}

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

// Prints how many times as fast TMemIniFile is than each other reader, for both kinds of
// work, and TMemIniFile's time as a multiple of the floor.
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
        const auto Time = [this](const std::string& Name) {
            const auto It = FTimes.find(Name);
            return It == FTimes.end() ? 0.0 : It->second;
        };
        const double Floor = Time("Floor_ReadAndSplitLines");
        const double Strings = Time("OwnedStrings/all_keys");
        for (const char* W : {"section", "all_keys"}) {
            const double Ours = Time(std::string("TMemIniFile/") + W);
            if (Ours == 0)
                continue;
            std::printf("\n%s: TMemIniFile %.3f ms", W, Ours);
            if (Floor > 0)
                std::printf(", %.2f times the floor (read and split lines, %.3f ms)", Ours / Floor,
                            Floor);
            std::printf("\n");
            for (const char* Other :
                 {"PlainStdStringParser", "Libinih", "SimpleIni", "QSettings"}) {
                const double T = Time(std::string(Other) + "/" + W);
                if (T > 0)
                    std::printf("  %-22s %6.2f times as fast\n", Other, T / Ours);
            }
            if (std::string(W) == "all_keys" && Strings > 0 && Floor > 0)
                std::printf("  owned keys and values alone %.3f ms: floor and strings %.2f times "
                            "the floor, TMemIniFile %.3f ms beyond both\n",
                            Strings, (Floor + Strings) / Floor, Ours - Floor - Strings);
        }
    }

private:
    std::map<std::string, double> FTimes;
};

} // namespace

int main(int argc, char** argv) {
    using Runner = void (*)(benchmark::State&, Work);
    const std::pair<const char*, Runner> Readers[] = {
        {"TMemIniFile", RunTMemIniFile}, {"PlainStdStringParser", RunPlainStdStringParser},
        {"Libinih", RunLibinih},         {"SimpleIni", RunSimpleIni},
        {"QSettings", RunQSettings},
    };
    for (const auto& [Name, Run] : Readers) {
        benchmark::RegisterBenchmark((std::string(Name) + "/section").c_str(), Run, Work::Section)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(Name) + "/all_keys").c_str(), Run, Work::AllKeys)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("Floor_ReadAndSplitLines", RunFloor)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OwnedStrings/all_keys", RunOwnedStrings)
        ->Unit(benchmark::kMillisecond);
    RatioReporter Reporter;
    return zqbench::RunInterleaved(argc, argv, &Reporter);
}
