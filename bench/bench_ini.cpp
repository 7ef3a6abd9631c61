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
// The rows run in rounds, each row once a round in an order drawn afresh, and the summary reads
// each ratio within the rounds (see TRounds in BenchSupport.h); the rows' medians over the whole
// run are printed beside it. The floor is what every reader must do at least: read the file and
// split it into lines. The owned-strings row is what the calls that return strings add to that for
// any reader: each key and value built as a string of its own. The all-keys target, at most 2.5
// times the floor, is read on the ForEachEntry row: it is the call a caller that wants a whole
// section makes (the engine store does), and it does all the work the other rows do (the whole file
// parsed, every section, each key once letter case aside, every value as ReadString reads it); what
// it leaves out, a string for each key and value, is what its caller does not ask for. The other
// row and the owned strings show what asking for them costs. The floor hands its lines to no
// caller, so the target compares it with the reader's own time: the row's time less the caller's
// record, which a row of its own measures alone in the same rounds (about as long as a quarter of
// the reader's).
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION // compiled here, with the same options as the rest
#include <QSettings>
#include <QStringList>
#include <SimpleIni.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ini.h>
#include <memory>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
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

// What is wrong with the last round's record against the file, or nullptr: every key, in file
// order where the reader keeps it, and every value byte. QSettings, which keeps no order, also
// reads backslashes its own way and a value with commas as a list, so its values are only
// checked to be there.
const char* Fault(Work W, const Record& R, bool Ordered) {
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
        return "wrong result";
    if (Got != Want)
        return Ordered ? "wrong keys or file order lost" : "wrong keys";
    return nullptr;
}

// Through the calls that return strings: the section's keys listed, then each value read.
void ReadTMemIniFile(Work W, Record& R) {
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

// Through the one pass over each section that hands out its keys and values as views of the
// file's text: the same keys and values, in the same order, without a string for each.
void ReadTMemIniFileForEachEntry(Work W, Record& R) {
    TMemIniFile Ini(File().Path);
    R.Start();
    TStringList Sections;
    if (W == Work::AllKeys)
        Ini.ReadSections(Sections);
    else
        Sections.Add(Target);
    for (const auto& S : Sections.Lines())
        Ini.ForEachEntry(
            S, [&R](std::string_view Key, std::string_view Value) { R.Keep(Key, Value.size()); });
    benchmark::DoNotOptimize(R.ValueBytes);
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

template <class Load> void ListAndRead(Work W, Record& R, Load&& L) {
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

std::string Trimmed(const std::string& S, size_t B, size_t E) {
    while (B < E && std::isspace(static_cast<unsigned char>(S[B])))
        ++B;
    while (E > B && std::isspace(static_cast<unsigned char>(S[E - 1])))
        --E;
    return S.substr(B, E - B);
}

void ReadPlainStdStringParser(Work W, Record& R) {
    ListAndRead(W, R, [](Store& S) {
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

void ReadLibinih(Work W, Record& R) {
    ListAndRead(W, R, [](Store& S) {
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

void ReadSimpleIni(Work W, Record& R) {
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

// QSettings keeps parsed files in a process-wide cache; a new modification time before each
// round (before the clock runs) makes it read the file again. Its keys come back sorted, not in
// file order, and a value with commas as a list, taken back together here.
void TouchFile() {
    static long Tick = 0;
    timeval Times[2] = {{1000000000 + ++Tick, 0}, {1000000000 + Tick, 0}};
    ::utimes(File().Path.c_str(), Times);
}

void ReadQSettings(Work W, Record& R) {
    QSettings Ini(QString::fromStdString(File().Path), QSettings::IniFormat);
    R.Start();
    const QStringList Groups =
        W == Work::AllKeys ? Ini.childGroups() : QStringList{QString::fromStdString(Target)};
    for (const QString& G : Groups) {
        Ini.beginGroup(G);
        for (const QString& K : Ini.childKeys())
            R.Keep(K.toStdString(), size_t(Ini.value(K).toStringList().join(',').toUtf8().size()));
        Ini.endGroup();
    }
    benchmark::DoNotOptimize(R.ValueBytes);
}

// The floor: the file read into memory with one read and split into lines; how many.
size_t ReadAndSplitLines() {
    const int Fd = ::open(File().Path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat St {};
    ::fstat(Fd, &St);
    // Memory that is not cleared first and starts on a cache line, as TMemIniFile reads into:
    // the kernel copies into memory off a 32-byte boundary several times slower, and where a
    // block lands is otherwise the allocator's chance.
    const size_t Size = size_t(St.st_size);
    const std::unique_ptr<char, decltype(&std::free)> Text(
        static_cast<char*>(std::aligned_alloc(64, (Size + 64) / 64 * 64)), &std::free);
    const ssize_t N = ::read(Fd, Text.get(), Size);
    ::close(Fd);
    std::vector<std::string_view> Split;
    const std::string_view All(Text.get(), size_t(N > 0 ? N : 0));
    for (size_t Pos = 0; Pos < All.size();) {
        size_t End = All.find('\n', Pos);
        if (End == std::string_view::npos)
            End = All.size();
        Split.push_back(All.substr(Pos, End - Pos));
        Pos = End + 1;
    }
    benchmark::DoNotOptimize(Split.data());
    return Split.size();
}

// What the all-keys row's interface asks of any reader beyond the floor: every key and every
// value handed out as a string of its own, the keys of a section into one list, and the
// round's record of the keys as every row keeps it. The places of keys and values are found
// once, before any clock runs; only the strings are built.
struct OwnedStrings {
    struct Entry {
        std::string_view Key, Value;
    };
    std::string Text;
    std::vector<std::vector<Entry>> Sections;

    OwnedStrings() {
        std::ifstream In(File().Path, std::ios::binary);
        Text.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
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
    }
    void Build(Record& R) const {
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
};

// The caller's record alone: every key of the file kept as the rows' caller keeps it, from a
// copy of the keys packed together before any clock runs, so that its bytes are at hand as
// they are for a reader that has just parsed them. Taken out of the ForEachEntry row, it leaves
// what the reader itself costs.
struct CallerRecordAlone {
    std::string Packed;
    std::vector<std::pair<std::string_view, size_t>> Entries; // key, its value's size
    CallerRecordAlone() {
        const auto& F = File();
        for (const auto& K : F.AllKeys)
            Packed += K;
        size_t At = 0;
        for (const auto& K : F.AllKeys) {
            Entries.emplace_back(std::string_view(Packed).substr(At, K.size()),
                                 F.ValueBytes / F.AllKeys.size());
            At += K.size();
        }
    }
    void Keep(Record& R) const {
        R.Start();
        for (const auto& [Key, ValueSize] : Entries)
            R.Keep(Key, ValueSize);
        benchmark::DoNotOptimize(R.ValueBytes);
    }
};

// The rows run in rounds (see TRounds); the summary reads each ratio within the rounds.
using zqbench::TRoundRow;
zqbench::TRounds RowRounds(150);

void MakeRows() {
    using Reader = void (*)(Work, Record&);
    const std::pair<const char*, Reader> Readers[] = {
        {"TMemIniFile", ReadTMemIniFile},
        {"TMemIniFile_ForEachEntry", ReadTMemIniFileForEachEntry},
        {"PlainStdStringParser", ReadPlainStdStringParser},
        {"Libinih", ReadLibinih},
        {"SimpleIni", ReadSimpleIni},
        {"QSettings", ReadQSettings},
    };
    const auto Want = [](const std::string& Name) { return RowRounds.Wants(Name); };
    for (const auto& [Reader, Read] : Readers)
        for (const auto& [Suffix, W] :
             {std::pair{"/section", Work::Section}, std::pair{"/all_keys", Work::AllKeys}}) {
            const std::string Name = std::string(Reader) + Suffix;
            if (!Want(Name))
                continue;
            auto R = std::make_shared<Record>();
            const bool Ordered = std::string_view(Reader) != "QSettings";
            RowRounds.Rows.emplace_back(
                Name, Ordered ? std::function<void()>() : std::function<void()>(TouchFile),
                [Read = Read, W = W, R] { Read(W, *R); },
                [W = W, R, Ordered] { return Fault(W, *R, Ordered); });
        }
    if (Want("Floor_ReadAndSplitLines")) {
        auto Lines = std::make_shared<size_t>(0);
        RowRounds.Rows.emplace_back(
            "Floor_ReadAndSplitLines", nullptr, [Lines] { *Lines = ReadAndSplitLines(); },
            [Lines]() -> const char* { return *Lines < File().Keys ? "lines lost" : nullptr; });
    }
    if (Want("CallerRecord/all_keys")) {
        auto Alone = std::make_shared<const CallerRecordAlone>();
        auto R = std::make_shared<Record>();
        RowRounds.Rows.emplace_back(
            "CallerRecord/all_keys", nullptr, [Alone, R] { Alone->Keep(*R); },
            [R]() -> const char* { return R->Count == File().Keys ? nullptr : "keys lost"; });
    }
    if (Want("OwnedStrings/all_keys")) {
        auto Strings = std::make_shared<const OwnedStrings>();
        auto R = std::make_shared<Record>();
        RowRounds.Rows.emplace_back(
            "OwnedStrings/all_keys", nullptr, [Strings, R] { Strings->Build(*R); },
            [R] { return Fault(Work::AllKeys, *R, true); });
    }
}

// How many times as fast TMemIniFile is than each other reader, for both kinds of work, and
// TMemIniFile's time as a multiple of the floor; ratios within each round, with the ratio of
// the whole run's medians in brackets.
void PrintSummary() {
    const TRoundRow* Floor = RowRounds.Find("Floor_ReadAndSplitLines");
    const TRoundRow* Strings = RowRounds.Find("OwnedStrings/all_keys");
    const TRoundRow* Caller = RowRounds.Find("CallerRecord/all_keys");
    if (Floor)
        std::printf("\n%zu rounds; ratios are the median over the rounds of the ratio within "
                    "each round (ratio of the whole run's medians)\n",
                    Floor->Turns.size());
    using zqbench::RoundRatios;
    const auto Ms = [](const TRoundRow& R) { return R.MedianSeconds() * 1e3; };
    const char* const Others[] = {"PlainStdStringParser", "Libinih", "SimpleIni", "QSettings"};
    for (const std::string W : {"section", "all_keys"}) {
        const TRoundRow* Owned = RowRounds.Find("TMemIniFile/" + W);
        const TRoundRow* Views = RowRounds.Find("TMemIniFile_ForEachEntry/" + W);
        if (!Owned && !Views)
            continue;
        std::printf("\n%s:", W.c_str());
        if (Floor)
            std::printf(" the floor (read and split lines) %.3f ms", Ms(*Floor));
        std::printf("\n");
        // The target is read on the reader's own time: the floor hands its lines to nobody,
        // so the caller's record, the same in every row, is taken out of the row within each
        // round where it was measured alone.
        const auto Line = [&](const char* How, const TRoundRow& R, const TRoundRow* Record) {
            std::printf("  TMemIniFile, %-25s %7.3f ms", How, Ms(R));
            if (Floor) {
                const zqbench::TRoundRatios F = RoundRatios(R.Turns, Floor->Turns);
                std::printf(", %5.2f (%.2f) times the floor", F.InRounds, F.Whole);
                if (Record) {
                    const size_t Half = Floor->Turns.size() / 2;
                    const zqbench::TRoundRatios Own =
                        RoundRatios(R.Turns, Floor->Turns, 0, SIZE_MAX, &Record->Turns);
                    std::printf(
                        "\n    less the caller's record (%.3f ms alone): %.2f (%.2f) times "
                        "the floor; halves of the run %.2f, %.2f  (target: at most 2.5)",
                        Ms(*Record), Own.InRounds, Own.Whole,
                        RoundRatios(R.Turns, Floor->Turns, 0, Half, &Record->Turns).InRounds,
                        RoundRatios(R.Turns, Floor->Turns, Half, SIZE_MAX, &Record->Turns)
                            .InRounds);
                }
            }
            std::printf("\n");
        };
        if (Owned)
            Line("ReadSection + ReadString", *Owned, nullptr);
        if (Views)
            Line("ForEachEntry", *Views, W == "all_keys" ? Caller : nullptr);
        if (W == "all_keys" && Strings && Floor)
            std::printf("  owned keys and values alone %.3f ms: floor and strings %.2f times "
                        "the floor\n",
                        Ms(*Strings), (Ms(*Floor) + Ms(*Strings)) / Ms(*Floor));
        if (!Owned || !Views)
            continue;
        std::printf("  how many times as long as TMemIniFile      (strings)         (views)\n");
        for (const char* Other : Others)
            if (const TRoundRow* O = RowRounds.Find(std::string(Other) + "/" + W)) {
                const zqbench::TRoundRatios S = RoundRatios(O->Turns, Owned->Turns),
                                            V = RoundRatios(O->Turns, Views->Turns);
                std::printf("    %-34s %7.2f (%6.2f) %7.2f (%6.2f)%s\n", Other, S.InRounds, S.Whole,
                            V.InRounds, V.Whole,
                            std::string(Other) == "Libinih" && W == "all_keys"
                                ? "  (target: at least 3)"
                                : "");
            }
    }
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

} // namespace

// Beside the library's flags, those of TRounds::TakeFlags (150 rounds unless --rounds says).
int main(int argc, char** argv) {
    return zqbench::RunRounds(
        RowRounds, argc, argv, "Readers/rounds of every row", MakeRows, PrintSummary,
        [](benchmark::State& State) { State.counters["file_bytes"] = double(File().Bytes); });
}
