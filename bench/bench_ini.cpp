// INI files and the string list, side by side with other readers in one run.
//
// The settings file: about 2 MB, 201 sections, 28,000 keys; one section holds 1,000 engines in
// shuffled order. Each reader starts from nothing and parses the file from disk, then
//   section:  hands that section's keys in file order with every value to the caller (what the
//             engine store does; TMemIniFile and QSettings index a section only when it is
//             asked for),
//   all keys: does the same for every section, so that each reader does the whole work.
// Each reader goes through its own interface. libinih and the plain parser fill the same
// order-preserving store; SimpleIni sorts its keys back into load order; QSettings cannot keep
// the order and is there for reference only. TMemIniFile is there twice: through the calls
// that return strings (ReadSection, then ReadString for each key), and through ForEachEntry,
// which hands out each key and its text as views of the file it holds. The caller's record
// (each key copied into a slot made before the clock runs, the value bytes counted) is the
// same for every row.
// The floor is what every reader must do at least: read the file and split it into lines.
// The owned-strings row is what the calls that return strings add to that for any reader:
// each key and value built as a string of its own.
// The all-keys target, at most 2.5 times the floor, is read on the ForEachEntry row: it is the
// call a caller that wants a whole section makes (the engine store does), and it does all the
// work the other rows do (the whole file parsed, every section, each key once letter case
// aside, every value as ReadString reads it); what it leaves out, a string for each key and
// value, is what its caller does not ask for. The other row and the owned strings show what
// asking for them costs.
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
    std::vector<std::string> Order;   // the target section's keys in file order
    std::vector<std::string> AllKeys; // every key of the file in file order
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
                    AllKeys.push_back(K);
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
                AllKeys.push_back("Key" + std::to_string(K));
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

// The caller's record of a round, the same for every row: each key listed (the target
// section's, or every key of the file) copied into a slot of its own, and the bytes of the
// values read. The slots are made once and written over in each round, so that keeping a key
// costs the copy of its bytes and not a list growing round by round, which would weigh on
// every row and not on the floor.
struct Record {
    std::vector<std::string> Keys;
    size_t Count = 0;
    size_t ValueBytes = 0;

    Record() : Keys(File().Keys) {}
    void Start() {
        Count = 0;
        ValueBytes = 0;
    }
    void Keep(std::string_view Key, size_t ValueSize) {
        if (Count < Keys.size()) // more keys than the file holds: the check says so
            Keys[Count].assign(Key);
        ++Count;
        ValueBytes += ValueSize;
    }
};

enum class Work { Section, AllKeys };

// The last round's record against the file: every key, in file order where the reader keeps
// it, and every value byte. QSettings, which keeps no order, also reads backslashes its own
// way and a value with commas as a list, so its values are only checked to be there.
void Check(benchmark::State& State, Work W, const Record& R, bool Ordered) {
    const auto& F = File();
    const bool All = W == Work::AllKeys;
    const std::vector<std::string>& Expected = All ? F.AllKeys : F.Order;
    std::vector<std::string> Got(R.Keys.begin(),
                                 R.Keys.begin() + std::ptrdiff_t(std::min(R.Count, R.Keys.size())));
    std::vector<std::string> Want = Expected;
    if (!Ordered) {
        std::sort(Got.begin(), Got.end());
        std::sort(Want.begin(), Want.end());
    }
    if (R.Count != Expected.size() ||
        (All && Ordered ? R.ValueBytes != F.ValueBytes : R.ValueBytes < 50 * Expected.size()))
        State.SkipWithError("wrong result");
    else if (Got != Want)
        State.SkipWithError(Ordered ? "wrong keys or file order lost" : "wrong keys");
    State.counters["file_bytes"] = double(F.Bytes);
}

// Through the calls that return strings: the section's keys listed, then each value read.
void RunTMemIniFile(benchmark::State& State, Work W) {
    Record R;
    for (auto _ : State) {
        TMemIniFile Ini(File().Path);
        R.Start();
        TStringList Sections, Keys;
        if (W == Work::AllKeys)
            Ini.ReadSections(Sections);
        else
            Sections.Add(Target);
        for (const auto& S : Sections.Lines()) {
            Ini.ReadSection(S, Keys);
            for (const auto& K : Keys.Lines())
                R.Keep(K, Ini.ReadString(S, K, "").size());
        }
        benchmark::DoNotOptimize(R.ValueBytes);
    }
    Check(State, W, R, true);
}

// Through the one pass over each section that hands out its keys and values as views of the
// file's text: the same keys and values, in the same order, without a string for each.
void RunTMemIniFileForEachEntry(benchmark::State& State, Work W) {
    Record R;
    for (auto _ : State) {
        TMemIniFile Ini(File().Path);
        R.Start();
        TStringList Sections;
        if (W == Work::AllKeys)
            Ini.ReadSections(Sections);
        else
            Sections.Add(Target);
        for (const auto& S : Sections.Lines())
            Ini.ForEachEntry(S, [&R](std::string_view Key, std::string_view Value) {
                R.Keep(Key, Value.size());
            });
        benchmark::DoNotOptimize(R.ValueBytes);
    }
    Check(State, W, R, true);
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
    Record R;
    for (auto _ : State) {
        Store S;
        L(S);
        R.Start();
        const std::vector<std::string> Sections =
            W == Work::AllKeys ? S.SectionNames() : std::vector<std::string>{Target};
        for (const auto& Sec : Sections)
            for (const auto& K : S.KeysOf(Sec))
                R.Keep(K, S.Read(Sec, K).size());
        benchmark::DoNotOptimize(R.ValueBytes);
    }
    Check(State, W, R, true);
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
    Record R;
    for (auto _ : State) {
        CSimpleIniA Ini;
        Ini.LoadFile(File().Path.c_str());
        R.Start();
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
            for (const auto& K : Keys)
                R.Keep(K.pItem, std::strlen(Ini.GetValue(S.c_str(), K.pItem, "")));
        }
        benchmark::DoNotOptimize(R.ValueBytes);
    }
    Check(State, W, R, true);
}

// QSettings keeps parsed files in a process-wide cache; a new modification time before each
// round makes it read the file again. Its keys come back sorted, not in file order, and a value
// with commas as a list, taken back together here.
void RunQSettings(benchmark::State& State, Work W) {
    Record R;
    long Tick = 0;
    for (auto _ : State) {
        State.PauseTiming();
        timeval Times[2] = {{1000000000 + ++Tick, 0}, {1000000000 + Tick, 0}};
        ::utimes(File().Path.c_str(), Times);
        State.ResumeTiming();
        QSettings Ini(QString::fromStdString(File().Path), QSettings::IniFormat);
        R.Start();
        const QStringList Groups =
            W == Work::AllKeys ? Ini.childGroups() : QStringList{QString::fromStdString(Target)};
        for (const QString& G : Groups) {
            Ini.beginGroup(G);
            for (const QString& K : Ini.childKeys())
                R.Keep(K.toStdString(),
                       size_t(Ini.value(K).toStringList().join(',').toUtf8().size()));
            Ini.endGroup();
        }
        benchmark::DoNotOptimize(R.ValueBytes);
    }
    Check(State, W, R, false);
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
    Record R;
    for (auto _ : State) {
        R.Start();
        std::vector<std::string> Keys;
        for (const auto& S : Sections) {
            Keys.clear();
            Keys.reserve(S.size());
            for (const Entry& E : S)
                Keys.emplace_back(E.Key);
            for (size_t I = 0; I < S.size(); ++I)
                R.Keep(Keys[I], std::string(S[I].Value).size());
        }
        benchmark::DoNotOptimize(R.ValueBytes);
    }
    Check(State, Work::AllKeys, R, true);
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
        const char* const Others[] = {"PlainStdStringParser", "Libinih", "SimpleIni", "QSettings"};
        for (const std::string W : {"section", "all_keys"}) {
            const double Owned = Time("TMemIniFile/" + W);
            const double Views = Time("TMemIniFile_ForEachEntry/" + W);
            if (Owned == 0 || Views == 0)
                continue;
            std::printf("\n%s: the floor (read and split lines) %.3f ms\n", W.c_str(), Floor);
            const auto Row = [&](const char* How, double T, const char* Note) {
                std::printf("  TMemIniFile, %-25s %7.3f ms", How, T);
                if (Floor > 0)
                    std::printf(", %5.2f times the floor", T / Floor);
                std::printf("%s\n", Note);
            };
            Row("ReadSection + ReadString", Owned, "");
            Row("ForEachEntry", Views, W == "all_keys" ? " (target: at most 2.5)" : "");
            if (W == "all_keys" && Strings > 0 && Floor > 0)
                std::printf("  owned keys and values alone %.3f ms: floor and strings %.2f times "
                            "the floor\n",
                            Strings, (Floor + Strings) / Floor);
            std::printf("  how many times as long as TMemIniFile  (strings)  (views)\n");
            for (const char* Other : Others)
                if (const double T = Time(std::string(Other) + "/" + W); T > 0)
                    std::printf("    %-34s %8.2f %8.2f%s\n", Other, T / Owned, T / Views,
                                std::string(Other) == "Libinih" && W == "all_keys"
                                    ? "  (target: at least 3)"
                                    : "");
        }
    }

private:
    std::map<std::string, double> FTimes;
};

} // namespace

int main(int argc, char** argv) {
    using Runner = void (*)(benchmark::State&, Work);
    const std::pair<const char*, Runner> Readers[] = {
        {"TMemIniFile", RunTMemIniFile},
        {"TMemIniFile_ForEachEntry", RunTMemIniFileForEachEntry},
        {"PlainStdStringParser", RunPlainStdStringParser},
        {"Libinih", RunLibinih},
        {"SimpleIni", RunSimpleIni},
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
