// EncodeSearchQuery beside curl's and Qt's percent-encoding and beside a plain memcpy, on the
// same inputs in one run; the ratios are printed after the usual table.
//
// The machine is a shared virtual one whose cores run at a speed that changes from second to
// second with the other guests' load (a chain of dependent additions ran at 1.5 to 2.5 per
// nanosecond within one minute), so one run of each benchmark, taken one after the other,
// compared an encoder at one speed with memcpy at another: the code row moved by 40 % between
// runs. Each benchmark is therefore repeated many times in short runs, all of them interleaved
// at random, the median stands for it, and the process keeps to one core, where the caches it
// warms stay its own. The "clock" row, interleaved with the rest, gives the core's speed over
// the same time, to read the absolute figures by.
#include <QByteArray>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <map>
#include <memory>
#include <random>
#include <sched.h>
#include <set>
#include <string>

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

void Zenquil(benchmark::State& State, const std::string& Name) {
    const std::string& In = Input(Name);
    for (auto _ : State)
        benchmark::DoNotOptimize(EncodeSearchQuery(In));
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(In.size()));
}

// The path for processors without AVX2, for reference.
void Portable(benchmark::State& State, const std::string& Name) {
    const std::string& In = Input(Name);
    for (auto _ : State)
        benchmark::DoNotOptimize(EncodeSearchQueryPortable(In));
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(In.size()));
}

void Curl(benchmark::State& State, const std::string& Name) {
    const std::string& In = Input(Name);
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> Handle(curl_easy_init(),
                                                                     curl_easy_cleanup);
    for (auto _ : State) {
        char* R = curl_easy_escape(Handle.get(), In.data(), int(In.size()));
        benchmark::DoNotOptimize(R);
        curl_free(R);
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(In.size()));
}

void QtPercent(benchmark::State& State, const std::string& Name) {
    const std::string& S = Input(Name);
    const QByteArray In(S.data(), qsizetype(S.size()));
    for (auto _ : State)
        benchmark::DoNotOptimize(QtEncode(In));
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(In.size()));
}

// The limit: the input copied into a buffer that already exists.
void Memcpy(benchmark::State& State, const std::string& Name) {
    const std::string& In = Input(Name);
    std::string Out(In.size(), '\0');
    for (auto _ : State) {
        std::memcpy(Out.data(), In.data(), In.size());
        benchmark::DoNotOptimize(Out.data());
        benchmark::ClobberMemory();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(In.size()));
}

// The least that an encoder returning a new string pays: the finished encoding copied into a
// new one. A reference line, not a contender: for a short query it is half of the time.
void Result(benchmark::State& State, const std::string& Name) {
    const std::string Encoded = EncodeSearchQuery(Input(Name));
    for (auto _ : State) {
        std::string Copy(Encoded.data(), Encoded.size());
        benchmark::DoNotOptimize(Copy.data());
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Input(Name).size()));
}

// A search URL made around the encoding of the 64-byte query, as SearchURL makes it, beside
// the way it was made before: the encoding as a string of its own, appended to the text before
// it, then the text after it. Both make the same URL from the same parts.
const std::string CUrlBefore = "https://search.example/find?source=ide&q=", CUrlAfter = "&lang=en";

void UrlJoined(benchmark::State& State, const std::string& Name) {
    const std::string& In = Input(Name);
    for (auto _ : State)
        benchmark::DoNotOptimize(EncodeSearchQueryBetween(CUrlBefore, In, CUrlAfter));
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(In.size()));
}

void UrlAppended(benchmark::State& State, const std::string& Name) {
    const std::string& In = Input(Name);
    for (auto _ : State) {
        std::string URL(CUrlBefore);
        URL += EncodeSearchQuery(In);
        URL += CUrlAfter;
        benchmark::DoNotOptimize(URL);
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(In.size()));
}

// A chain of dependent additions, one a cycle: how fast the core runs at the moment.
void Clock(benchmark::State& State) {
    constexpr int CAdds = 100000;
    for (auto _ : State) {
        unsigned long Sum = 0;
        for (int I = 0; I < CAdds; ++I) {
            asm volatile("" : "+r"(Sum)); // one addition at a time, in a register
            ++Sum;
        }
        benchmark::DoNotOptimize(Sum);
    }
    State.SetItemsProcessed(int64_t(State.iterations()) * CAdds);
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

// Prints the usual table, then each input's times as ratios to EncodeSearchQuery's.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    // With repetitions, the median stands for a benchmark; otherwise its single run.
    void ReportRuns(const std::vector<Run>& Runs) override {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs) {
            const bool Median = R.run_type == Run::RT_Aggregate && R.aggregate_name == "median";
            if (!Median && R.run_type != Run::RT_Iteration)
                continue;
            const std::string Name = R.run_name.function_name; // "Zenquil/letters"
            if (Name == "Clock") {
                if (Median)
                    FAddsPerNs = R.counters.at("items_per_second") * 1e-9;
                continue;
            }
            const size_t Slash = Name.find('/');
            const std::string Input = Name.substr(Slash + 1), Encoder = Name.substr(0, Slash);
            if (!Median && FFromMedian.count(Name))
                continue;
            if (Median)
                FFromMedian.insert(Name);
            FNs[Input][Encoder] =
                R.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(R.time_unit);
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (FAddsPerNs > 0)
            std::printf("\nthe core's speed meanwhile: %.2f dependent additions per ns\n",
                        FAddsPerNs);
        std::printf("\n%-8s %12s %12s %12s %12s %12s %10s %10s %10s %10s %10s\n", "input",
                    "Zenquil ns", "curl ns", "Qt ns", "memcpy ns", "result ns", "curl/Zq", "Qt/Zq",
                    "Zq/memcpy", "Zq/result", "Zq GB/s");
        for (const char* In : {"letters", "code", "high", "query64"}) {
            auto& T = FNs[In];
            const double Z = T["Zenquil"];
            std::printf("%-8s %12.0f %12.0f %12.0f %12.0f %12.0f %9.1fx %9.1fx %9.2fx %9.2fx "
                        "%10.2f\n",
                        In, Z, T["Curl"], T["Qt"], T["Memcpy"], T["Result"], T["Curl"] / Z,
                        T["Qt"] / Z, Z / T["Memcpy"], Z / T["Result"],
                        double(Input(In).size()) / Z);
        }
        std::printf("(result: the encoding copied into a new string, the least that returning "
                    "it costs)\n");
        const auto Rate = [&](const char* In) {
            return double(Input(In).size()) / FNs[In]["Zenquil"];
        };
        std::printf("\ntargets: letters %.2fx memcpy (at most 3); code %.2f GB/s (at least 2); "
                    "high bytes %.2f GB/s (at least 4); query64 %.0f ns (at most 35)\n",
                    FNs["letters"]["Zenquil"] / FNs["letters"]["Memcpy"], Rate("code"),
                    Rate("high"), FNs["query64"]["Zenquil"]);
        auto& Q = FNs["query64"];
        if (Q["UrlJoined"] > 0)
            std::printf("\nsearch URL around query64: made at once %.0f ns, the encoding "
                        "appended %.0f ns, appended/at once %.2fx\n",
                        Q["UrlJoined"], Q["UrlAppended"], Q["UrlAppended"] / Q["UrlJoined"]);
    }

private:
    std::map<std::string, std::map<std::string, double>> FNs;
    std::set<std::string> FFromMedian;
    double FAddsPerNs = 0;
};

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

int main(int argc, char** argv) {
    if (!SameOutputs())
        return 1;
    const std::string& Code = Input("code");
    std::printf("code input: %.1f %% of its bytes escaped\n",
                100.0 * double(EncodeSearchQuery(Code).size() - Code.size()) / 2 /
                    double(Code.size()));
    // Short runs, many of them: 30 of 20 ms each gave medians that two runs, minutes apart at
    // a load of 5, repeated within a few per cent.
    constexpr int CRepetitions = 30;
    constexpr double CSecondsPerRun = 0.02;
    for (const char* In : {"letters", "code", "high", "query64"}) {
        const std::string Name = In;
        const auto Unit = Name == "query64" ? benchmark::kNanosecond : benchmark::kMicrosecond;
        const std::pair<const char*, void (*)(benchmark::State&, const std::string&)> Encoders[] = {
            {"Zenquil", Zenquil}, {"Portable", Portable}, {"Curl", Curl},
            {"Qt", QtPercent},    {"Memcpy", Memcpy},     {"Result", Result}};
        for (const auto& [Encoder, Run] : Encoders)
            benchmark::RegisterBenchmark((std::string(Encoder) + "/" + Name).c_str(), Run, Name)
                ->Unit(Unit)
                ->Repetitions(CRepetitions)
                ->MinTime(CSecondsPerRun)
                ->ReportAggregatesOnly(true);
    }
    const std::pair<const char*, void (*)(benchmark::State&, const std::string&)> UrlMakers[] = {
        {"UrlJoined/query64", UrlJoined}, {"UrlAppended/query64", UrlAppended}};
    for (const auto& [Name, Run] : UrlMakers)
        benchmark::RegisterBenchmark(Name, Run, std::string("query64"))
            ->Unit(benchmark::kNanosecond)
            ->Repetitions(CRepetitions)
            ->MinTime(CSecondsPerRun)
            ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("Clock", Clock)
        ->Repetitions(CRepetitions)
        ->MinTime(CSecondsPerRun)
        ->ReportAggregatesOnly(true);
    const int Core = PinToOneCore();
    if (Core >= 0)
        std::printf("kept to core %d\n", Core);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    TRatioReporter Reporter;
    const int Status = zqbench::RunInterleaved(argc, argv, &Reporter);
    curl_global_cleanup();
    return Status;
}
