// EncodeSearchQuery beside curl's and Qt's percent-encoding and beside a plain memcpy, on the
// same inputs in one run; the ratios and the figures with targets are printed after the table.
//
// The machine is a shared virtual one whose cores run at a speed that changes from second to
// second with the other guests' load, so every row, the "clock" row among them (a chain of
// dependent additions: the core's speed), runs once a round, in an order drawn afresh for each
// round, and each figure is read within the rounds (see TRounds in BenchSupport.h). Google
// Benchmark's repetitions, 30 of 20 ms each interleaved at random, read letters / memcpy 2.43
// and then 2.09 in two runs 20 s apart. The process keeps to one core, where the caches it warms
// stay its own.
#include <QByteArray>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sched.h>
#include <string>
#include <string_view>
#include <utility>

#include "BenchSupport.h"
#include "QueryEncoding.h"
#include "SearchEngines.h"

namespace {

constexpr size_t CMiB = size_t(1) << 20;

// Letters only.
std::string Letters() {
    static const char Alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::mt19937 Random(1);
    std::string S(CMiB, ' ');
    for (char& C : S)
        C = Alphabet[Random() % 52];
    return S;
}

// Text as people search for code: identifiers, spaces, and about one byte in ten that needs
// escaping (operators, brackets, quotes, line breaks).
std::string CodeText() {
    static const char Plain[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_().*-";
    static const char Escaped[] = "<>:;,/=&#\"[]{}^|~+?%\n\t";
    std::mt19937 Random(2);
    std::string S(CMiB, ' ');
    for (char& C : S) {
        const unsigned R = Random() % 100;
        if (R < 10)
            C = Escaped[Random() % (sizeof Escaped - 1)];
        else if (R < 25)
            C = ' ';
        else
            C = Plain[Random() % (sizeof Plain - 1)];
    }
    return S;
}

// Bytes 0x80 to 0xFF only.
std::string HighBytes() {
    std::string S(CMiB, ' ');
    for (size_t I = 0; I < S.size(); ++I)
        S[I] = char(0x80 + (I * 37) % 128);
    return S;
}

// A typical query, 64 bytes.
std::string Query64() {
    std::string S = "QTreeWidget::itemAt(QPoint) returns nullptr after scrollToItem ?";
    S.resize(64, ' ');
    return S;
}

const std::string& Input(const std::string& Name) {
    static const std::map<std::string, std::string> Inputs{{"letters", Letters()},
                                                           {"code", CodeText()},
                                                           {"high", HighBytes()},
                                                           {"query64", Query64()}};
    return Inputs.at(Name);
}

// Qt's encoder set to the same table: beyond its unreserved set it must leave
// ! $ ' ( ) * @ alone and encode "~"; spaces come out as %20 and become "+".
QByteArray QtEncode(const QByteArray& In) {
    static const QByteArray Exclude("!$'()*@");
    static const QByteArray Include("~");
    QByteArray R = In.toPercentEncoding(Exclude, Include);
    R.replace("%20", "+");
    return R;
}

// Each row's one iteration: its work on an input, Batch times over. One encoding of the 64-byte
// query takes about as long as reading the clock twice, so it runs 4,096 times an iteration
// (about 130 µs); a 1 MiB input once.
int BatchOf(const std::string& Name) {
    return Input(Name).size() < 4096 ? 4096 : 1;
}

using TOnce = std::function<void()>;

TOnce Zenquil(const std::string& In, int Batch) {
    return [&In, Batch] {
        for (int I = 0; I < Batch; ++I)
            benchmark::DoNotOptimize(EncodeSearchQuery(In));
    };
}

// The path for processors without AVX2, for reference.
TOnce Portable(const std::string& In, int Batch) {
    return [&In, Batch] {
        for (int I = 0; I < Batch; ++I)
            benchmark::DoNotOptimize(EncodeSearchQueryPortable(In));
    };
}

TOnce Curl(const std::string& In, int Batch) {
    const std::shared_ptr<CURL> Handle(curl_easy_init(), curl_easy_cleanup);
    return [&In, Batch, Handle] {
        for (int I = 0; I < Batch; ++I) {
            char* R = curl_easy_escape(Handle.get(), In.data(), int(In.size()));
            benchmark::DoNotOptimize(R);
            curl_free(R);
        }
    };
}

TOnce QtPercent(const std::string& S, int Batch) {
    const QByteArray In(S.data(), qsizetype(S.size()));
    return [In, Batch] {
        for (int I = 0; I < Batch; ++I)
            benchmark::DoNotOptimize(QtEncode(In));
    };
}

// The limit: the input copied into a buffer that already exists.
TOnce Memcpy(const std::string& In, int Batch) {
    const auto Out = std::make_shared<std::string>(In.size(), '\0');
    return [&In, Batch, Out] {
        for (int I = 0; I < Batch; ++I) {
            std::memcpy(Out->data(), In.data(), In.size());
            benchmark::DoNotOptimize(Out->data());
            benchmark::ClobberMemory();
        }
    };
}

// The least that an encoder returning a new string pays: the finished encoding copied into a
// new one. A reference line, not a contender: for a short query it is half of the time.
TOnce Result(const std::string& In, int Batch) {
    return [Encoded = EncodeSearchQuery(In), Batch] {
        for (int I = 0; I < Batch; ++I) {
            std::string Copy(Encoded.data(), Encoded.size());
            benchmark::DoNotOptimize(Copy.data());
        }
    };
}

// A search URL made around the encoding of the 64-byte query, as SearchURL makes it, beside
// the way it was made before: the encoding as a string of its own, appended to the text before
// it, then the text after it. Both make the same URL from the same parts.
const std::string CUrlBefore = "https://search.example/find?source=ide&q=", CUrlAfter = "&lang=en";

TOnce UrlJoined(const std::string& In, int Batch) {
    return [&In, Batch] {
        for (int I = 0; I < Batch; ++I)
            benchmark::DoNotOptimize(EncodeSearchQueryBetween(CUrlBefore, In, CUrlAfter));
    };
}

TOnce UrlAppended(const std::string& In, int Batch) {
    return [&In, Batch] {
        for (int I = 0; I < Batch; ++I) {
            std::string URL(CUrlBefore);
            URL += EncodeSearchQuery(In);
            URL += CUrlAfter;
            benchmark::DoNotOptimize(URL);
        }
    };
}

// A chain of dependent additions, one a cycle: how fast the core runs at the moment.
constexpr int CClockAdds = 100000;
void ClockOnce() {
    unsigned long Sum = 0;
    for (int I = 0; I < CClockAdds; ++I) {
        asm volatile("" : "+r"(Sum)); // one addition at a time, in a register
        ++Sum;
    }
    benchmark::DoNotOptimize(Sum);
}

// Keeps the process on the first core it may use: moved between cores, it left its warm
// caches behind at each move.
int PinToOneCore() {
    cpu_set_t Allowed;
    if (sched_getaffinity(0, sizeof Allowed, &Allowed) != 0)
        return -1;
    for (int Cpu = 0; Cpu < CPU_SETSIZE; ++Cpu)
        if (CPU_ISSET(Cpu, &Allowed)) {
            cpu_set_t One;
            CPU_ZERO(&One);
            CPU_SET(Cpu, &One);
            return sched_setaffinity(0, sizeof One, &One) == 0 ? Cpu : -1;
        }
    return -1;
}

const char* const CInputs[] = {"letters", "code", "high", "query64"};
const std::pair<const char*, TOnce (*)(const std::string&, int)> CEncoders[] = {
    {"Zenquil", Zenquil}, {"Portable", Portable}, {"Curl", Curl},
    {"Qt", QtPercent},    {"Memcpy", Memcpy},     {"Result", Result}};
const std::pair<const char*, TOnce (*)(const std::string&, int)> CUrlMakers[] = {
    {"UrlJoined", UrlJoined}, {"UrlAppended", UrlAppended}};

// Every row, the core's clock among them, runs once a round (see TRounds in BenchSupport.h);
// a round takes about 130 ms, so a run about 40 s. Three runs of 150 rounds read letters /
// memcpy 1.98, 1.80 and 1.82 at full speed; three of 300, 1.99, 1.97 and 1.89.
zqbench::TRounds Rows(300);

// EncodeSearchQuery, memcpy and the result's copy on one input are a group, which runs in one
// stretch of a round, as the two ways of making a URL do, so that a contender and its baseline
// meet the load of the same few milliseconds rather than of moments up to a round apart. The
// rounds' spread stays wide all the same (letters / memcpy 1.45 to 2.4 from the tenth to the
// ninetieth percentile of the rounds at full speed, grouped or not): the curl and Qt rows
// disturb the rows after them, with no remedy in more warm-up iterations; with the letters
// rows and the clock alone, the rounds read 1.95 to 2.1.
void MakeRows() {
    const auto Add = [](const std::string& Name, TOnce Once, const std::string& Group = {}) {
        if (Rows.Wants(Name)) {
            Rows.Rows.emplace_back(Name, nullptr, std::move(Once), nullptr);
            Rows.Rows.back().Group = Group;
        }
    };
    for (const char* In : CInputs)
        for (const auto& [Encoder, Make] : CEncoders) {
            const std::string_view E = Encoder;
            const bool Grouped = E == "Zenquil" || E == "Memcpy" || E == "Result";
            Add(std::string(Encoder) + "/" + In, Make(Input(In), BatchOf(In)), Grouped ? In : "");
        }
    for (const auto& [Maker, Make] : CUrlMakers)
        Add(std::string(Maker) + "/query64", Make(Input("query64"), BatchOf("query64")), "url");
    Add("Clock", ClockOnce);
}

// The turns of every row over the rounds the summary is reading.
std::map<std::string, zqbench::TRoundSamples> GRead;

// Reads the rounds for which Keep holds.
void ReadRounds(const std::vector<bool>& Keep) {
    GRead.clear();
    for (const zqbench::TRoundRow& R : Rows.Rows)
        if (!R.Turns.empty())
            GRead[R.Name] = zqbench::KeptRounds(R.Turns, Keep);
}

// A row's turns (seconds an iteration) in the rounds read, or nullptr when it did not run.
const zqbench::TRoundSamples* Turns(const std::string& Row) {
    const auto At = GRead.find(Row);
    return At == GRead.end() || At->second.empty() ? nullptr : &At->second;
}

// A row's figure scaled by Factor, or zeros when it did not run.
zqbench::TRoundFigure Scaled(const std::string& Row, double Factor) {
    const zqbench::TRoundSamples* T = Turns(Row);
    if (!T)
        return {};
    const zqbench::TRoundFigure F = zqbench::RoundFigure(*T);
    return {F.InRounds * Factor, F.Whole * Factor, F.FirstHalf * Factor, F.SecondHalf * Factor};
}
double Ns(const std::string& Row, const char* In) {
    return Scaled(Row, 1e9 / BatchOf(In)).InRounds;
}

// X / Y within the rounds, or zeros when either did not run.
zqbench::TRoundFigure Ratio(const std::string& X, const std::string& Y) {
    const zqbench::TRoundSamples *TX = Turns(X), *TY = Turns(Y);
    return TX && TY ? zqbench::RoundFigure(*TX, TY) : zqbench::TRoundFigure{};
}

// The encoder's rate on an input, GB/s: its bytes over the time, so that the median rate is
// the bytes over the median time, and a half's the bytes over that half's.
zqbench::TRoundFigure Rate(const char* In) {
    const zqbench::TRoundFigure S = Scaled(std::string("Zenquil/") + In, 1e9 / BatchOf(In));
    const double Bytes = double(Input(In).size());
    return S.InRounds ? zqbench::TRoundFigure{Bytes / S.InRounds, Bytes / S.Whole,
                                              Bytes / S.FirstHalf, Bytes / S.SecondHalf}
                      : zqbench::TRoundFigure{};
}

// The core's speed in each round, dependent additions per ns, from the clock row's turn.
std::vector<double> AddsPerNs() {
    std::vector<double> Speeds;
    if (const zqbench::TRoundRow* C = Rows.Find("Clock"))
        for (const std::vector<double>& Turn : C->Turns)
            Speeds.push_back(CClockAdds / zqbench::Median(Turn) * 1e-9);
    return Speeds;
}

// Each input's times, and each contender's time as a ratio to EncodeSearchQuery's.
void PrintTable() {
    std::printf("\n%-8s %11s %11s %11s %11s %11s %11s %9s %9s %9s %9s %9s %8s\n", "input",
                "Zenquil ns", "portable ns", "curl ns", "Qt ns", "memcpy ns", "result ns",
                "port/Zq", "curl/Zq", "Qt/Zq", "Zq/memcpy", "Zq/result", "Zq GB/s");
    for (const char* In : CInputs) {
        const std::string Of = std::string("/") + In, Zq = "Zenquil" + Of;
        if (!Turns(Zq))
            continue;
        std::printf("%-8s %11.0f %11.0f %11.0f %11.0f %11.0f %11.0f %8.1fx %8.1fx %8.1fx %8.2fx "
                    "%8.2fx %8.2f\n",
                    In, Ns(Zq, In), Ns("Portable" + Of, In), Ns("Curl" + Of, In), Ns("Qt" + Of, In),
                    Ns("Memcpy" + Of, In), Ns("Result" + Of, In),
                    Ratio("Portable" + Of, Zq).InRounds, Ratio("Curl" + Of, Zq).InRounds,
                    Ratio("Qt" + Of, Zq).InRounds, Ratio(Zq, "Memcpy" + Of).InRounds,
                    Ratio(Zq, "Result" + Of).InRounds, Rate(In).InRounds);
    }
    std::printf("(result: the encoding copied into a new string, the least that returning it "
                "costs)\n");
}

// The figures that have targets, each beside its target: within the rounds, of the whole
// run's medians, and in each half; and the search URL's two ways.
void PrintTargets() {
    const auto Line = [](const char* What, const zqbench::TRoundFigure& F, const char* Unit,
                         const char* Target, bool Met) {
        if (F.InRounds)
            std::printf("  %-22s %7.2f%-5s (%.2f); halves %.2f, %.2f  (target: %s, %s)\n", What,
                        F.InRounds, Unit, F.Whole, F.FirstHalf, F.SecondHalf, Target,
                        Met ? "met" : "MISSED");
    };
    const zqbench::TRoundFigure Letters = Ratio("Zenquil/letters", "Memcpy/letters"),
                                Code = Rate("code"), High = Rate("high"),
                                Query = Scaled("Zenquil/query64", 1e9 / BatchOf("query64"));
    Line("letters, times memcpy", Letters, "x", "at most 3", Letters.InRounds <= 3);
    Line("code text", Code, " GB/s", "at least 2", Code.InRounds >= 2);
    Line("high bytes", High, " GB/s", "at least 4", High.InRounds >= 4);
    Line("query64", Query, " ns", "at most 35", Query.InRounds <= 35);
    const zqbench::TRoundFigure Url = Ratio("UrlAppended/query64", "UrlJoined/query64");
    if (Url.InRounds)
        std::printf("  search URL around query64: made at once %.0f ns, the encoding appended "
                    "%.0f ns, appended/at once %.2fx (%.2f); halves %.2f, %.2f\n",
                    Ns("UrlJoined/query64", "query64"), Ns("UrlAppended/query64", "query64"),
                    Url.InRounds, Url.Whole, Url.FirstHalf, Url.SecondHalf);
}

// The summary reads the rounds in which the core ran at full speed, told by the clock row of
// the same round: the machine flips, for seconds at a time, into a state in which the clock
// runs at less than half its speed, and it slows the encoders more than memcpy (letters /
// memcpy read 1.85 at full speed and 2.55 in that state, in the same run), so that a figure
// read over all rounds moved with the share of the run that state took. A round is at full
// speed when its clock ran at least CFullSpeed of the run's fastest tenth's; the other rounds'
// figures follow.
constexpr double CFullSpeed = 0.8;

void PrintSummary() {
    std::printf("\n%zu rounds in %.0f s, every row once a round; figures are the median over the "
                "rounds of the figure within each round (in brackets, of the whole run's "
                "medians), then the same in each half of the run\n",
                Rows.Starts.size(), Rows.Starts.empty() ? 0.0 : Rows.Starts.back());
    const std::vector<double> Speeds = AddsPerNs();
    std::vector<bool> Full(Rows.Starts.size(), true), Slowed(Rows.Starts.size(), false);
    if (!Speeds.empty()) {
        std::vector<double> Sorted = Speeds;
        std::sort(Sorted.begin(), Sorted.end());
        const double Fast = Sorted[Sorted.size() * 9 / 10];
        std::vector<double> FullSpeeds, SlowSpeeds;
        for (size_t Round = 0; Round < Speeds.size(); ++Round) {
            Full[Round] = Speeds[Round] >= CFullSpeed * Fast;
            Slowed[Round] = !Full[Round];
            (Full[Round] ? FullSpeeds : SlowSpeeds).push_back(Speeds[Round]);
        }
        std::printf("the core's speed: %zu rounds at full speed, %.2f dependent additions per "
                    "ns; %zu slowed, %.2f\n",
                    FullSpeeds.size(), zqbench::Median(FullSpeeds), SlowSpeeds.size(),
                    zqbench::Median(SlowSpeeds));
        if (FullSpeeds.size() < Speeds.size() / 4)
            std::printf("(few rounds at full speed: the core may have been slowed all along, "
                        "and these figures with it)\n");
    }
    ReadRounds(Full);
    PrintTable();
    std::printf("\ntargets, over the rounds at full speed:\n");
    PrintTargets();
    std::printf("\nover all rounds:\n");
    ReadRounds(std::vector<bool>(Rows.Starts.size(), true));
    PrintTargets();
    if (std::count(Slowed.begin(), Slowed.end(), true) > 0) {
        std::printf("\nover the slowed rounds:\n");
        ReadRounds(Slowed);
        PrintTargets();
    }
}

// The comparisons are only fair while Qt's configured output is the same text, and the two
// ways of making a URL make the same one.
bool SameOutputs() {
    for (const char* Name : {"letters", "code", "high", "query64"}) {
        const std::string& S = Input(Name);
        if (QtEncode(QByteArray(S.data(), qsizetype(S.size()))).toStdString() !=
            EncodeSearchQuery(S)) {
            std::fprintf(stderr, "Qt's encoding differs from EncodeSearchQuery on %s\n", Name);
            return false;
        }
        if (EncodeSearchQueryBetween(CUrlBefore, S, CUrlAfter) !=
            CUrlBefore + EncodeSearchQuery(S) + CUrlAfter) {
            std::fprintf(stderr, "the URL made at once differs on %s\n", Name);
            return false;
        }
    }
    return true;
}

} // namespace

// Beside the library's flags, those of TRounds::TakeFlags (300 rounds unless --rounds says).
int main(int argc, char** argv) {
    if (!SameOutputs())
        return 1;
    const std::string& Code = Input("code");
    std::printf("code input: %.1f %% of its bytes escaped\n",
                100.0 * double(EncodeSearchQuery(Code).size() - Code.size()) / 2 /
                    double(Code.size()));
    const int Core = PinToOneCore();
    if (Core >= 0)
        std::printf("kept to core %d\n", Core);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const int Status = zqbench::RunRounds(Rows, argc, argv, "Encoders/rounds of every row",
                                          MakeRows, PrintSummary);
    Rows.Rows.clear(); // the curl rows' handles go before curl does
    curl_global_cleanup();
    return Status;
}
