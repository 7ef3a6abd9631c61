#include "IniFile.h"

#include "FoldedIndex.h"

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <new>
#include <sys/random.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <unordered_map>
#include <vector>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZQ_X86 1
#endif

// File format. Lines are "[section]", "key=value", comments (first non-blank character ";" or
// "#") and blank lines. Keys and values are stored as written, except where an ordinary line
// could not carry them:
//   "\n", "\r"  line breaks;  "\\"  a backslash, doubled only where it would otherwise start
//   an escape; "\=" an "=" in a key; "\]" a "]" in a section name.
// A key, value or section name that starts or ends with blanks, or would be misread (a key
// starting with ";", "#" or "[", text that is itself wrapped in double quotes), is wrapped in
// double quotes. Any other backslash is literal, so "C:\Program Files" stays as it is.

namespace {

enum class Field { Section, Key, Value };

inline bool IsBlank(char C) {
    return C == ' ' || C == '\t' || C == '\v' || C == '\f';
}

inline std::string_view Trim(std::string_view S) {
    size_t B = 0, E = S.size();
    while (B < E && IsBlank(S[B]))
        ++B;
    while (E > B && IsBlank(S[E - 1]))
        --E;
    return S.substr(B, E - B);
}

// The character after a backslash that makes an escape in this field.
inline bool IsEscapeChar(char C, Field F) {
    return C == '\\' || C == 'n' || C == 'r' || (F == Field::Key && C == '=') ||
           (F == Field::Section && C == ']');
}

void AppendEncoded(std::string& Out, std::string_view S, Field F) {
    const size_t Start = Out.size();
    for (size_t I = 0; I < S.size(); ++I) {
        const char C = S[I];
        switch (C) {
        case '\n':
            Out += "\\n";
            break;
        case '\r':
            Out += "\\r";
            break;
        case '\\': {
            // Doubled when the next written character would turn it into an escape; a key's or
            // section's last backslash would meet the "=" or "]" that closes it.
            bool Double;
            if (I + 1 < S.size()) {
                const char Next = S[I + 1];
                Double = Next == '\n' || Next == '\r' || IsEscapeChar(Next, F);
            } else {
                Double = F != Field::Value;
            }
            Out += Double ? "\\\\" : "\\";
            break;
        }
        case '=':
            Out += F == Field::Key ? "\\=" : "=";
            break;
        case ']':
            Out += F == Field::Section ? "\\]" : "]";
            break;
        default:
            Out += C;
        }
    }
    const std::string_view E(Out.data() + Start, Out.size() - Start);
    const bool Quote = (!S.empty() && (IsBlank(S.front()) || IsBlank(S.back()))) ||
                       (E.size() >= 2 && E.front() == '"' && E.back() == '"') ||
                       (F == Field::Key && !E.empty() &&
                        (E.front() == ';' || E.front() == '#' || E.front() == '['));
    if (Quote) {
        Out.insert(Out.begin() + std::ptrdiff_t(Start), '"');
        Out += '"';
    }
}

// Raw is the trimmed text as it stands in the file.
std::string Decode(std::string_view Raw, Field F) {
    if (Raw.size() >= 2 && Raw.front() == '"' && Raw.back() == '"')
        Raw = Raw.substr(1, Raw.size() - 2);
    std::string Out;
    Out.reserve(Raw.size());
    // The text between backslashes goes over in one piece.
    for (size_t I = 0; I < Raw.size();) {
        const size_t Slash = std::min(Raw.find('\\', I), Raw.size());
        Out.append(Raw.substr(I, Slash - I));
        if (Slash == Raw.size())
            break;
        if (Slash + 1 < Raw.size() && IsEscapeChar(Raw[Slash + 1], F)) {
            const char Next = Raw[Slash + 1];
            Out += Next == 'n' ? '\n' : Next == 'r' ? '\r' : Next;
            I = Slash + 2;
        } else {
            Out += '\\';
            I = Slash + 1;
        }
    }
    return Out;
}

// Text that reads back as itself: no escape, no quotes. A backslash that starts no escape,
// as in "C:\Program Files", is plain text.
inline bool IsPlain(std::string_view Raw, Field F) {
    if (Raw.size() >= 2 && Raw.front() == '"' && Raw.back() == '"')
        return false;
    for (size_t Slash = Raw.find('\\'); Slash != std::string_view::npos;
         Slash = Raw.find('\\', Slash + 1))
        if (Slash + 1 < Raw.size() && IsEscapeChar(Raw[Slash + 1], F))
            return false;
    return true;
}

inline bool IsQuoted(std::string_view Raw) {
    return Raw.size() >= 2 && Raw.front() == '"' && Raw.back() == '"';
}

// Where a line ends, and its first "=" and first backslash (npos when it has none).
struct LineScan {
    size_t End = std::string_view::npos;
    size_t FirstEq = std::string_view::npos;
    size_t FirstSlash = std::string_view::npos;
    bool ValueEscape = false; // a backslash before "\\", "n" or "r" anywhere in it
};

// Where the line breaks are in 64 bytes of text, and the stops: the breaks, "=" and
// backslashes, one bit per byte. The parser classifies each byte of the file once this way, a
// run of blocks at a time, and then finds each line's end and first "=" from the bits instead
// of searching the text again. The kinds of stop are told apart by their bytes where a line
// needs it: a mask for each would cost every block a mask more, for the few lines that ask.
struct BlockBits {
    uint64_t Breaks = 0, Stops = 0;
    uint64_t Escapes = 0; // backslashes before "\\", "n" or "r": escapes in a value
};

// The first set bit of Bits for the bytes From to To (not including To) of a run of blocks, or
// npos. The word of To is read even when To is at its start.
inline size_t FirstBit(const uint64_t* Bits, size_t From, size_t To) {
    size_t W = From >> 6;
    const size_t Last = To >> 6;
    uint64_t M = Bits[W] & (~uint64_t(0) << (From & 63));
    while (!M && W < Last)
        M = Bits[++W];
    if (W == Last)
        M &= (uint64_t(1) << (To & 63)) - 1;
    return M ? W * 64 + unsigned(std::countr_zero(M)) : std::string_view::npos;
}

// A run of up to 64 blocks of text, from the start of a line: in order, where each line's first
// stop is (its first "=", backslash or break) and, when that is not its break, where its break
// is, as positions from the run's start; and the bits, for the lines that need more than that.
// The line the run ends in may leave its first stop at the end.
constexpr size_t RunBlocks = 64;
struct RunLines {
    // The stops and the escapes, each kind in a list of its own, one more, empty, where a
    // search may look past the last block: a block's words side by side would be written as
    // one vector, put together from the masks at a cost higher than the stores.
    uint64_t StopBits[RunBlocks + 1], Escapes[RunBlocks + 1];
    // Written four at a time whether or not there are four more: room for those past the end.
    uint16_t Stops[2 * RunBlocks * 64 + 8];
    size_t StopCount = 0;
    bool AnyEscape = false;
};

using ReadRunFunction = void (*)(const char* P, size_t Bytes, RunLines& Out);

// The positions of M's bits after Base, appended to Out. Four are written in any case: 64 bytes
// of usual text hold fewer, and a loop that stopped at the last would guess its end wrong about
// once a word. Without a popcount instruction, the count grows one by one.
template <bool Popcount>
__attribute__((always_inline)) inline void AppendPositions(uint64_t M, unsigned Base, uint16_t* Out,
                                                           size_t& Count) {
    uint16_t* P = Out + Count;
    if constexpr (Popcount)
        Count += unsigned(std::popcount(M));
    const auto Next = [&](int K) __attribute__((always_inline)) {
        P[K] = uint16_t(Base + unsigned(std::countr_zero(M)));
        if constexpr (!Popcount)
            Count += M != 0;
        M &= M - 1;
    };
    Next(0);
    Next(1);
    Next(2);
    Next(3);
    for (P += 4; M; M &= M - 1) {
        *P++ = uint16_t(Base + unsigned(std::countr_zero(M)));
        if constexpr (!Popcount)
            ++Count;
    }
}

// A + B + Carry, Carry set to what goes out of the top.
inline uint64_t AddWithCarry(uint64_t A, uint64_t B, uint64_t& Carry) {
#if defined(ZQ_X86) && defined(__x86_64__)
    unsigned long long Sum;
    Carry = _addcarry_u64((unsigned char)Carry, A, B, &Sum);
    return Sum;
#else
    const uint64_t Sum = A + B, Total = Sum + Carry;
    Carry = (Sum < A) | (Total < Sum);
    return Total;
#endif
}

// What a run's reader does with each block's bits, whichever way they were found: they are
// kept for the lines that need more, and each line's first stop is found for every line at
// once: with the stops cleared and each line's start set, adding the two carries each start
// through the bytes up to its line's first stop, where the carry lands, a stop is left set.
// The blocks come in order, each taken as soon as it is classified, while its bits are still
// in registers.
template <bool Popcount> struct RunStops {
    RunLines& Out;
    size_t Count = 0;
    uint64_t StartFromBefore = 1, Carry = 0, Escapes = 0; // the run starts a line

    __attribute__((always_inline)) void Take(const BlockBits& B, size_t W) {
        Out.StopBits[W] = B.Stops;
        Out.Escapes[W] = B.Escapes;
        const uint64_t Stops = B.Stops;
        const uint64_t Starts = (B.Breaks << 1) | StartFromBefore;
        StartFromBefore = B.Breaks >> 63;
        AppendPositions<Popcount>((AddWithCarry(~Stops, Starts, Carry) & Stops) | B.Breaks,
                                  unsigned(W * 64), Out.Stops, Count);
        Escapes |= B.Escapes;
    }
    __attribute__((always_inline)) void Finish(size_t Blocks) {
        Out.StopBits[Blocks] = Out.Escapes[Blocks] = 0;
        Out.StopCount = Count;
        Out.AnyEscape = Escapes != 0;
    }
};

// The run of Bytes bytes from P (at most 64 blocks), which are followed by one readable byte:
// the next block's, or the text's terminating zero, which starts no escape, so that a
// backslash at a block's end is judged too. A last part block is read from a copy padded with
// zeros, which match nothing. Each block is classified by ClassifyBlock and taken at once.
template <bool Popcount, class Classify>
__attribute__((always_inline)) inline void ReadRunWith(const char* P, size_t Bytes, RunLines& Out,
                                                       Classify&& ClassifyBlock) {
    RunStops<Popcount> Run{Out};
    const size_t Full = Bytes / 64;
    for (size_t W = 0; W < Full; ++W)
        Run.Take(ClassifyBlock(P + W * 64), W);
    size_t Blocks = Full;
    if (Full * 64 < Bytes) {
        char Tail[65] = {};
        std::memcpy(Tail, P + Full * 64, Bytes - Full * 64);
        Run.Take(ClassifyBlock(Tail), Full);
        ++Blocks;
    }
    Run.Finish(Blocks);
}

#if defined(ZQ_X86)
// SSE2 is part of every x86-64; AVX2, checked at run time, does the same in half the steps.
__attribute__((always_inline)) inline BlockBits ClassifySse2(const char* P) {
    const __m128i Nl = _mm_set1_epi8('\n'), Eq = _mm_set1_epi8('='), Bs = _mm_set1_epi8('\\');
    const __m128i N = _mm_set1_epi8('n'), R = _mm_set1_epi8('r');
    BlockBits Bits;
    for (int K = 0; K < 64; K += 16) {
        const __m128i X = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + K));
        const __m128i Next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + K + 1));
        const __m128i Slash = _mm_cmpeq_epi8(X, Bs);
        const __m128i Escaped =
            _mm_or_si128(_mm_cmpeq_epi8(Next, Bs),
                         _mm_or_si128(_mm_cmpeq_epi8(Next, N), _mm_cmpeq_epi8(Next, R)));
        const __m128i Break = _mm_cmpeq_epi8(X, Nl);
        Bits.Breaks |= uint64_t(unsigned(_mm_movemask_epi8(Break))) << K;
        Bits.Stops |= uint64_t(unsigned(_mm_movemask_epi8(
                          _mm_or_si128(_mm_or_si128(Break, _mm_cmpeq_epi8(X, Eq)), Slash))))
                      << K;
        Bits.Escapes |= uint64_t(unsigned(_mm_movemask_epi8(_mm_and_si128(Slash, Escaped)))) << K;
    }
    return Bits;
}

#define ZQ_AVX2 __attribute__((target("avx2,popcnt,bmi,bmi2")))
ZQ_AVX2 inline __m256i Load32(const char* P) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P));
}
ZQ_AVX2 inline uint64_t Bits64(__m256i Lo, __m256i Hi) {
    return uint64_t(unsigned(_mm256_movemask_epi8(Lo))) |
           uint64_t(unsigned(_mm256_movemask_epi8(Hi))) << 32;
}
ZQ_AVX2 inline __m256i Any(__m256i A, __m256i B, __m256i C) {
    return _mm256_or_si256(_mm256_or_si256(A, B), C);
}
ZQ_AVX2 inline __m256i Escaped(__m256i Next) {
    return _mm256_or_si256(_mm256_cmpeq_epi8(Next, _mm256_set1_epi8('\\')),
                           _mm256_or_si256(_mm256_cmpeq_epi8(Next, _mm256_set1_epi8('n')),
                                           _mm256_cmpeq_epi8(Next, _mm256_set1_epi8('r'))));
}

ZQ_AVX2 __attribute__((always_inline)) inline BlockBits ClassifyAvx2(const char* P) {
    const __m256i Nl = _mm256_set1_epi8('\n'), Eq = _mm256_set1_epi8('='),
                  Bs = _mm256_set1_epi8('\\');
    const __m256i Lo = Load32(P), Hi = Load32(P + 32);
    const __m256i SlashLo = _mm256_cmpeq_epi8(Lo, Bs), SlashHi = _mm256_cmpeq_epi8(Hi, Bs);
    const __m256i BreakLo = _mm256_cmpeq_epi8(Lo, Nl), BreakHi = _mm256_cmpeq_epi8(Hi, Nl);
    return {Bits64(BreakLo, BreakHi),
            Bits64(Any(BreakLo, _mm256_cmpeq_epi8(Lo, Eq), SlashLo),
                   Any(BreakHi, _mm256_cmpeq_epi8(Hi, Eq), SlashHi)),
            Bits64(_mm256_and_si256(SlashLo, Escaped(Load32(P + 1))),
                   _mm256_and_si256(SlashHi, Escaped(Load32(P + 33))))};
}

void ReadRunSse2(const char* P, size_t Bytes, RunLines& Out) {
    ReadRunWith<false>(P, Bytes, Out, ClassifySse2);
}
// Every processor with AVX2 has the popcount and bit instructions too; they are asked for all
// the same.
ZQ_AVX2 void ReadRunAvx2(const char* P, size_t Bytes, RunLines& Out) {
    ReadRunWith<true>(P, Bytes, Out, [](const char* B) ZQ_AVX2 { return ClassifyAvx2(B); });
}

ReadRunFunction PickRunReader(TIniLineScan Scan) {
    __builtin_cpu_init();
    const bool Avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
                      __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    return Scan == TIniLineScan::Fastest && Avx2 ? ReadRunAvx2 : ReadRunSse2;
}
#else
inline BlockBits ClassifyBytes(const char* P) {
    BlockBits R;
    for (int K = 0; K < 64; ++K) {
        R.Breaks |= uint64_t(P[K] == '\n') << K;
        R.Stops |= uint64_t(P[K] == '\n' || P[K] == '=' || P[K] == '\\') << K;
        R.Escapes |= uint64_t(P[K] == '\\' && IsEscapeChar(P[K + 1], Field::Value)) << K;
    }
    return R;
}

void ReadRunBytes(const char* P, size_t Bytes, RunLines& Out) {
    ReadRunWith<false>(P, Bytes, Out, ClassifyBytes);
}

ReadRunFunction PickRunReader(TIniLineScan) {
    return ReadRunBytes;
}
#endif

// The run reader the parser uses; none: each line found and searched byte by byte.
std::atomic<ReadRunFunction> ReadRun = PickRunReader(TIniLineScan::Fastest);

// The line from Pos found and searched byte by byte: what the bits give, the plain way.
LineScan ScanPlainly(std::string_view All, size_t Pos) {
    LineScan Scan;
    Scan.End = std::min(All.find('\n', Pos), All.size());
    const std::string_view L = All.substr(0, Scan.End);
    Scan.FirstEq = L.find('=', Pos);
    Scan.FirstSlash = L.find('\\', Pos);
    for (size_t I = Scan.FirstSlash; I < Scan.End; I = L.find('\\', I + 1))
        if (I + 1 < All.size() && IsEscapeChar(All[I + 1], Field::Value)) {
            Scan.ValueEscape = true;
            break;
        }
    return Scan;
}

// What a byte is to the usual line's checks: a blank (1), a byte that starts a line of another
// kind when it comes first (2), a carriage return (4).
constexpr std::array<uint8_t, 256> UsualLineBytes = [] {
    std::array<uint8_t, 256> K{};
    for (const char C : {' ', '\t', '\v', '\f'})
        K[uint8_t(C)] = 1;
    for (const char C : {'[', ';', '#'})
        K[uint8_t(C)] = 2;
    K['\r'] = 4;
    return K;
}();

// First "=" that is not part of an escape, or npos.
size_t FindSeparator(std::string_view Line, size_t From) {
    const size_t Eq = Line.find('=', From);
    if (Eq == std::string_view::npos)
        return Eq;
    if (Line.substr(From, Eq - From).find('\\') == std::string_view::npos)
        return Eq;
    for (size_t I = From; I < Line.size(); ++I) {
        if (Line[I] == '\\' && I + 1 < Line.size() && IsEscapeChar(Line[I + 1], Field::Key))
            ++I;
        else if (Line[I] == '=')
            return I;
    }
    return std::string_view::npos;
}

enum class Kind : unsigned char { Blank, Comment, Key, Other };

// A file's text, followed by one zero byte that the classifier may read. Its memory is not
// cleared before the text is read into it: for a file of megabytes that pass costs as much as
// the read. It starts on a cache line: the kernel copies a file into memory that is not
// aligned to 32 bytes several times slower (here, on AMD Zen 3, an 8 MB file at 1.3 GB/s
// against 8-13), and the allocator's 16 bytes leave that to chance, or make it certain for a
// block as large as a big settings file, which it maps on its own right after a header.
struct TextBuffer {
    struct Release {
        void operator()(char* P) const { std::free(P); }
    };
    std::unique_ptr<char[], Release> Bytes;
    size_t Size = 0;

    TextBuffer() = default;
    explicit TextBuffer(std::string_view Text) {
        Allocate(Text.size());
        std::memcpy(Bytes.get(), Text.data(), Text.size());
        SetSize(Text.size());
    }
    // Room for Capacity bytes and the zero after them.
    void Allocate(size_t Capacity) {
        constexpr size_t Line = 64;
        void* P = std::aligned_alloc(Line, (Capacity + 1 + Line - 1) / Line * Line);
        if (!P)
            throw std::bad_alloc();
        Bytes.reset(static_cast<char*>(P));
    }
    void SetSize(size_t N) {
        Size = N;
        Bytes[N] = '\0';
    }
    std::string_view View() const { return Bytes ? std::string_view(Bytes.get(), Size) : ""; }
};

// Byte-wise equality, in line: names are short, and a call to memcmp costs more than the
// comparison itself. Forced, as are the section lookups that ReadString goes through: the
// compiler's choice moved with the size of their callers, and a call more, which adds a tenth
// to a ReadString, came and went with changes elsewhere in the file.
__attribute__((always_inline)) inline bool SameBytes(std::string_view A, std::string_view B) {
    const size_t N = A.size();
    if (N != B.size())
        return false;
    const char *X = A.data(), *Y = B.data();
    const auto Word = [](const char* P) {
        uint64_t W;
        std::memcpy(&W, P, 8);
        return W;
    };
    const auto Half = [](const char* P) {
        uint32_t W;
        std::memcpy(&W, P, 4);
        return W;
    };
    if (N >= 8 && N <= 16) // two words that overlap in the middle
        return ((Word(X) ^ Word(Y)) | (Word(X + N - 8) ^ Word(Y + N - 8))) == 0;
    if (N >= 4 && N < 8)
        return ((Half(X) ^ Half(Y)) | (Half(X + N - 4) ^ Half(Y + N - 4))) == 0;
    if (N < 4) {
        for (size_t I = 0; I < N; ++I)
            if (X[I] != Y[I])
                return false;
        return true;
    }
    return std::memcmp(X, Y, N) == 0;
}

// One line of the file. Lines as read stay views into the file's buffer; a line the program
// writes keeps its text in the file's store of written texts. Either way a line is plain data,
// so that a section's lines grow, move and go by the block.
struct Line {
    uint32_t Off = 0, Len = 0; // in the buffer; for a written line, Off is its text's slot
    uint32_t KeyBeg = 0, KeyLen = 0, ValBeg = 0, ValLen = 0; // trimmed, relative to the line
    Kind K = Kind::Blank;
    bool KeyPlain = true, ValPlain = true;
    bool Owned = false; // written, not read; an empty written line has no slot
};
static_assert(std::is_trivially_copyable_v<Line>);

// Blocks of lines as the parse writes them, each in one allocation.
struct FreeLines {
    void operator()(Line* P) const { std::free(P); }
};
using LineBlock = std::unique_ptr<Line, FreeLines>;

Line* AllocateLines(size_t N) {
    void* P = std::malloc(N * sizeof(Line));
    if (!P)
        throw std::bad_alloc();
    return static_cast<Line*>(P);
}

// A section's lines in file order. Those of a section the parse met once stay where it wrote
// them, in a block the file keeps, after the lines of the sections before it: a copy of each
// section's lines into memory of its own cost an eighth of the parse (the copy, the allocations,
// and the caches filled with lines twice). The section takes its lines into memory of its own
// when it first grows; lines change and go in place.
class LineList {
public:
    LineList() = default;
    LineList(LineList&& O) noexcept
        : FData(std::exchange(O.FData, nullptr)), FSize(std::exchange(O.FSize, 0)),
          FCapacity(std::exchange(O.FCapacity, 0)) {}
    LineList& operator=(LineList&& O) noexcept {
        if (this != &O) {
            Release();
            FData = std::exchange(O.FData, nullptr);
            FSize = std::exchange(O.FSize, 0);
            FCapacity = std::exchange(O.FCapacity, 0);
        }
        return *this;
    }
    ~LineList() { Release(); }

    // The N lines at P, in a block that stays while the list does; what the list held goes.
    void Borrow(Line* P, size_t N) {
        Release();
        FData = P;
        FSize = N;
        FCapacity = 0;
    }
    size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    Line* data() { return FData; }
    const Line* data() const { return FData; }
    Line* begin() { return FData; }
    Line* end() { return FData + FSize; }
    const Line* begin() const { return FData; }
    const Line* end() const { return FData + FSize; }
    Line& operator[](size_t I) { return FData[I]; }
    const Line& operator[](size_t I) const { return FData[I]; }
    const Line& back() const { return FData[FSize - 1]; }

    Line& emplace_back() {
        Reserve(FSize + 1);
        return FData[FSize++] = Line();
    }
    Line* insert(Line* At, const Line& L) {
        const size_t I = size_t(At - FData);
        Reserve(FSize + 1);
        std::memmove(FData + I + 1, FData + I, (FSize - I) * sizeof(Line));
        FData[I] = L;
        ++FSize;
        return FData + I;
    }
    Line* erase(Line* At) {
        std::memmove(At, At + 1, size_t(end() - At - 1) * sizeof(Line));
        --FSize;
        return At;
    }
    // Pred is asked once for each line, in order.
    template <class Pred> void erase_if(Pred&& P) {
        FSize = size_t(std::remove_if(begin(), end(), P) - begin());
    }
    // Kept out of the parse's loop, where the copy, drawn in, would be made line by line.
    __attribute__((noinline)) void append(const Line* P, size_t N) {
        Reserve(FSize + N);
        std::memcpy(FData + FSize, P, N * sizeof(Line));
        FSize += N;
    }

private:
    void Reserve(size_t N) {
        if (N <= FCapacity)
            return;
        const size_t Capacity = std::max({N, FSize * 2, size_t(8)});
        Line* P = AllocateLines(Capacity);
        if (FSize)
            std::memcpy(P, FData, FSize * sizeof(Line));
        Release();
        FData = P;
        FCapacity = Capacity;
    }
    void Release() {
        if (FCapacity) // borrowed lines have none
            std::free(FData);
    }
    Line* FData = nullptr;
    size_t FSize = 0, FCapacity = 0;
};

struct Section {
    std::string Name;
    bool HasHeader = false; // false only for the lines before the first header
    bool Erased = false;    // its keys and header are gone; its comments stay in place
    Line Header;
    LineList Lines;
    int KeyCount = 0;
    // First line of each key, letter case aside; built on demand.
    struct KeyIndex {
        TFoldedIndex First;
        bool Duplicates = false;
    };
    mutable std::unique_ptr<KeyIndex> Index;
    // The line after the key found last: readers go through a section in file order, and
    // checking that line first spares them a lookup in the index at every key.
    mutable size_t NextGuess = 0;
};

constexpr int MaxWarnings = 20;
// Up to this many keys, a section's key table (at least two slots of eight bytes a key) fits
// in a core's own cache.
constexpr int NearTableKeys = 8192;
// A visit's table of a section's keys: on the stack up to this many slots (8 KiB), and filled
// key by key up to this many (256 KiB, within a core's own cache).
constexpr size_t StackSlots = 2048;
constexpr size_t NearSlots = 65536;

} // namespace

struct TMemIniFile::Data {
    TextBuffer Buf;                // the text as read; lines not written since point into it
    std::vector<LineBlock> LineBlocks; // the parse's lines, that sections hold on to
    std::vector<Section> Sections; // [0] holds what comes before the first header
    TFoldedIndex SectionIndex;     // each section by name, letter case aside
    bool Bom = false;
    bool Crlf = false;
    bool Modified = false;
    // Texts of the lines written since the load, by slot; a slot freed by a line that went is
    // used again by the next line written.
    std::vector<std::string> Written;
    std::vector<uint32_t> FreeSlots;
    // Visits under way: the lines they go through must stay where they are.
    mutable int Visits = 0;
    void Changing() const {
        if (Visits)
            throw EIniFileException("The settings cannot be changed while a section is visited");
    }

    Data() {
        Sections.emplace_back();
        AddToSectionIndex("", 0);
    }

    std::string_view Text(const Line& L) const {
        if (L.Owned)
            return L.Len ? std::string_view(Written[L.Off]) : std::string_view();
        return std::string_view(Buf.Bytes.get() + L.Off, L.Len); // in the buffer by construction
    }

    // A slot for a line's text, empty.
    uint32_t NewSlot() {
        if (FreeSlots.empty()) {
            Written.emplace_back();
            return uint32_t(Written.size() - 1);
        }
        const uint32_t Slot = FreeSlots.back();
        FreeSlots.pop_back();
        return Slot;
    }
    // Called for every line that goes or is replaced, so that its text's memory goes with it.
    void Release(const Line& L) {
        if (L.Owned && L.Len) {
            std::string().swap(Written[L.Off]);
            FreeSlots.push_back(L.Off);
        }
    }
    Line MakeKeyLine(std::string_view Ident, std::string_view Value) {
        Line L;
        L.Owned = true;
        L.K = Kind::Key;
        L.Off = NewSlot();
        std::string& Own = Written[L.Off];
        AppendEncoded(Own, Ident, Field::Key);
        const std::string_view Key = Trim(Own);
        L.KeyBeg = uint32_t(Key.data() - Own.data());
        L.KeyLen = uint32_t(Key.size());
        L.KeyPlain = IsPlain(Key, Field::Key);
        Own += '=';
        const size_t VStart = Own.size();
        AppendEncoded(Own, Value, Field::Value);
        L.ValBeg = uint32_t(VStart);
        L.ValLen = uint32_t(Own.size() - VStart);
        L.ValPlain = IsPlain(std::string_view(Own).substr(VStart), Field::Value);
        L.Len = uint32_t(Own.size());
        return L;
    }
    Line MakeHeaderLine(std::string_view Name) {
        Line L;
        L.Owned = true;
        L.K = Kind::Other;
        L.Off = NewSlot();
        std::string& Own = Written[L.Off];
        Own = "[";
        AppendEncoded(Own, Name, Field::Section);
        Own += ']';
        L.Len = uint32_t(Own.size());
        return L;
    }
    // Within the line by construction.
    std::string_view RawKey(const Line& L) const {
        return std::string_view(Text(L).data() + L.KeyBeg, L.KeyLen);
    }
    std::string_view RawValue(const Line& L) const {
        return std::string_view(Text(L).data() + L.ValBeg, L.ValLen);
    }
    std::string Key(const Line& L) const {
        const std::string_view R = RawKey(L);
        return L.KeyPlain ? std::string(R) : Decode(R, Field::Key);
    }
    std::string Value(const Line& L) const {
        const std::string_view R = RawValue(L);
        return L.ValPlain ? std::string(R) : Decode(R, Field::Value);
    }
    bool KeyIs(const Line& L, std::string_view Ident) const {
        if (!L.KeyPlain)
            return SameText(Key(L), Ident);
        // Readers mostly ask with the name as listed, letter for letter.
        const std::string_view Raw = RawKey(L);
        return SameBytes(Raw, Ident) || SameText(Raw, Ident);
    }
    // Whether Name was new; the index keeps the first section of a name.
    bool AddToSectionIndex(std::string_view Name, uint32_t Position) {
        return SectionIndex.Add(Name, Position, [this](uint32_t P, std::string_view N) {
            return SameText(Sections[P].Name, N);
        });
    }

    void Parse(TextBuffer Text, const std::string& Source,
               const std::function<void(const std::string&)>& Warn);

    // The section found last, under the name exactly as asked: reading a section key by key
    // asks for the same one each time. Sections keep their places, so it stays right.
    std::string LastAsked;
    int LastFound = -1;

    __attribute__((always_inline)) Section* FindSection(std::string_view Name) {
        if (LastFound >= 0 && SameBytes(Name, LastAsked))
            return &Sections[size_t(LastFound)];
        return LookUpSection(Name);
    }
    // Kept apart, so that the check above stays small enough to sit in every caller.
    __attribute__((noinline)) Section* LookUpSection(std::string_view Name) {
        // Sections are mostly asked for by the name they were listed under, letter for letter.
        const int I = SectionIndex.Find(Name, [this](uint32_t P, std::string_view N) {
            return SameBytes(Sections[P].Name, N) || SameText(Sections[P].Name, N);
        });
        if (I < 0)
            return nullptr;
        LastAsked.assign(Name);
        LastFound = I;
        return &Sections[size_t(I)];
    }
    __attribute__((always_inline)) const Section* FindSection(std::string_view Name) const {
        return const_cast<Data*>(this)->FindSection(Name);
    }
    static bool Exists(const Section* S) {
        return S && !S->Erased && (S->HasHeader || S->KeyCount > 0);
    }
    __attribute__((always_inline)) const Section* Existing(std::string_view Name) const {
        const Section* S = FindSection(Name);
        return Exists(S) ? S : nullptr;
    }

    const Section::KeyIndex& IndexOf(const Section& S) const {
        if (!S.Index)
            BuildIndex(S, [](size_t, std::string_view) {});
        return *S.Index;
    }
    // Indexes S's keys and hands each key that is the first of its name to FirstKey, with its
    // line, in file order: the one pass that listing a section needs.
    template <class OnFirstKey> void BuildIndex(const Section& S, OnFirstKey&& FirstKey) const {
        auto Idx = std::make_unique<Section::KeyIndex>();
        Idx->First.Reserve(size_t(S.KeyCount));
        std::string Decoded;
        // A table that stays within a core's own cache is filled key by key: looking ahead
        // would only add steps to every key.
        if (S.KeyCount <= NearTableKeys) {
            for (size_t I = 0; I < S.Lines.size(); ++I) {
                const Line& L = S.Lines[I];
                if (L.K != Kind::Key)
                    continue;
                std::string_view Name = RawKey(L);
                if (!L.KeyPlain) [[unlikely]] {
                    Decoded = Key(L);
                    Name = Decoded;
                }
                if (AddKey(*Idx, S, Name, uint32_t(I)))
                    FirstKey(I, Name);
                else
                    Idx->Duplicates = true;
            }
            S.Index = std::move(Idx);
            return;
        }
        // A table beyond the caches: its slots are asked for a few keys ahead. The table has
        // its full size already, so the slots stay where they were asked for.
        KeysHashedAhead(
            S, [](std::string_view N) { return TFoldedIndex::HashOf(N); },
            [&](uint32_t Hash) { Idx->First.Prefetch(Hash); },
            [&](size_t I, std::string_view Name, uint32_t Hash) {
                if (Idx->First.AddHashed(
                        Name, Hash, uint32_t(I),
                        [&](uint32_t P, std::string_view N) { return KeyIs(S.Lines[P], N); }))
                    FirstKey(I, Name);
                else
                    Idx->Duplicates = true;
                return true;
            });
        S.Index = std::move(Idx);
    }

    // Name and the line's text, as ReadString reads it, handed to Visit.
    void HandOn(const Line& L, std::string_view Name, TIniEntryVisitor Visit) const {
        if (L.ValPlain) {
            Visit(Name, RawValue(L));
        } else {
            const std::string Decoded = Value(L);
            Visit(Name, Decoded);
        }
    }

    // Hands S's keys to Visit in file order with their texts, as ReadString reads them, as
    // long as no two of them can be the same name; returns the line of the first key that may
    // repeat one before it (S.Lines.size() when none does). A visit needs no more to tell
    // repeats apart: it asks for no key by name, so the section's index (positions too, kept
    // with the section, in memory the caches have not seen) waits for the first lookup. The
    // table holds 32 bits of each key's hash that its place in the table does not already
    // give, four bytes a key: two different names alike in all of those are so rare that the
    // exact way, from that key on, costs nothing in the usual file. Small tables live on the
    // stack, where the last one was.
    size_t VisitUntilRepeat(const Section& S, TIniEntryVisitor Visit) const {
        // A table on the stack is four times the keys, so that a key seldom finds its first
        // slot taken (and the loop seldom guesses wrong); a larger one twice.
        const size_t Keys = size_t(S.KeyCount);
        size_t Size = 16;
        while (Size < Keys * (Keys * 4 <= StackSlots ? 4 : 2))
            Size *= 2;
        uint32_t OnStack[StackSlots];
        std::unique_ptr<uint32_t[]> OnHeap;
        uint32_t* Table = OnStack;
        if (Size > StackSlots) {
            OnHeap = std::make_unique_for_overwrite<uint32_t[]>(Size);
            Table = OnHeap.get();
        }
        std::memset(Table, 0, Size * sizeof(uint32_t));
        // False when the hash was there already.
        const auto Enter = [Table, Mask = Size - 1](uint64_t Hash) {
            const uint32_t Tag = uint32_t(Hash >> 32) | (uint32_t(Hash >> 32) == 0); // 0: free
            for (size_t J = Hash & Mask;; J = (J + 1) & Mask) {
                if (Table[J] == 0) {
                    Table[J] = Tag;
                    return true;
                }
                if (Table[J] == Tag)
                    return false;
            }
        };
        const LineList& Lines = S.Lines;
        if (Size <= NearSlots) {
            // One loop with what it needs in registers and each call made in it: a line read
            // from the file and plain, as nearly all are, has its name and text taken from the
            // buffer directly, and any other is handed on out of the loop.
            const char* const Text = Buf.Bytes.get();
            const Line* const First = Lines.data();
            for (const Line *L = First, *End = First + Lines.size(); L != End; ++L) {
                if (L->K != Kind::Key)
                    continue;
                if (L->KeyPlain & L->ValPlain & !L->Owned) [[likely]] {
                    const std::string_view Name(Text + L->Off + L->KeyBeg, L->KeyLen);
                    if (!Enter(folded::QuickFoldedHash(Name)))
                        return size_t(L - First);
                    Visit(Name, std::string_view(Text + L->Off + L->ValBeg, L->ValLen));
                } else if (!HandOnUnusual(*L, Enter, Visit)) {
                    return size_t(L - First);
                }
            }
            return Lines.size();
        }
        // A table beyond the nearer caches: its slots are asked for a few keys ahead.
        return KeysHashedAhead(
            S, [](std::string_view N) { return folded::QuickFoldedHash(N); },
            [&](uint64_t Hash) { __builtin_prefetch(&Table[Hash & (Size - 1)], 1); },
            [&](size_t I, std::string_view Name, uint64_t Hash) {
                if (!Enter(Hash))
                    return false;
                HandOn(Lines[I], Name, Visit);
                return true;
            });
    }
    // A key line that is not plain or was written, entered and handed on as the visit's loop
    // does; false when its name may repeat one before it. Out of the loop.
    template <class OnEnter>
    __attribute__((noinline)) bool HandOnUnusual(const Line& L, OnEnter& Enter,
                                                 TIniEntryVisitor Visit) const {
        const std::string Decoded = L.KeyPlain ? std::string() : Key(L);
        const std::string_view Name = L.KeyPlain ? RawKey(L) : std::string_view(Decoded);
        if (!Enter(folded::QuickFoldedHash(Name)))
            return false;
        HandOn(L, Name, Visit);
        return true;
    }

    // Hands S's keys in file order to Each(line, name, hash), the name decoded when it has
    // escapes or quotes, until Each returns false; returns that key's line (S.Lines.size()
    // when it never does). The plain keys' hashes are worked out a few keys ahead and handed
    // to Prefetch then, so that a table beyond the caches is not waited for at every key.
    template <class HashOfName, class OnPrefetch, class OnKey>
    size_t KeysHashedAhead(const Section& S, HashOfName&& HashOf, OnPrefetch&& Prefetch,
                           OnKey&& Each) const {
        using Hash = decltype(HashOf(std::string_view()));
        const LineList& Lines = S.Lines;
        constexpr size_t Ahead = 8, RingSize = 16; // the ring holds at most Ahead + 1
        Hash Ring[RingSize];
        size_t Pushed = 0, Popped = 0, Next = 0;
        const auto LookAhead = [&] {
            while (Next < Lines.size() && Lines[Next].K != Kind::Key)
                ++Next;
            if (Next == Lines.size())
                return;
            const Line& L = Lines[Next++];
            const Hash H = L.KeyPlain ? HashOf(RawKey(L)) : Hash(0);
            if (L.KeyPlain)
                Prefetch(H);
            Ring[Pushed++ % RingSize] = H;
        };
        for (size_t K = 0; K < Ahead; ++K)
            LookAhead();
        std::string Decoded;
        for (size_t I = 0; I < Lines.size(); ++I) {
            const Line& L = Lines[I];
            if (L.K != Kind::Key)
                continue;
            LookAhead();
            Hash H = Ring[Popped++ % RingSize]; // this line's: keys go in file order
            std::string_view Name = RawKey(L);
            if (!L.KeyPlain) {
                Decoded = Key(L);
                Name = Decoded;
                H = HashOf(Name);
            }
            if (!Each(I, Name, H))
                return I;
        }
        return Lines.size();
    }

    // Line of the first key of that name, or -1.
    int FindKey(const Section& S, std::string_view Ident) const {
        if (!S.Index && S.KeyCount <= 8) {
            for (size_t I = 0; I < S.Lines.size(); ++I)
                if (S.Lines[I].K == Kind::Key && KeyIs(S.Lines[I], Ident))
                    return int(I);
            return -1;
        }
        const auto& Idx = IndexOf(S);
        // Without repeated keys a line of that name is the first one, wherever it is.
        // A comment or blank line or two may stand between keys; more are not looked through.
        size_t Guess = S.NextGuess;
        for (int Skipped = 0;
             Guess < S.Lines.size() && S.Lines[Guess].K != Kind::Key && Skipped < 4; ++Skipped)
            ++Guess;
        if (Guess < S.Lines.size() && S.Lines[Guess].K != Kind::Key)
            Guess = S.Lines.size();
        int Found;
        if (!Idx.Duplicates && Guess < S.Lines.size() && KeyIs(S.Lines[Guess], Ident))
            Found = int(Guess);
        else
            Found = Idx.First.Find(
                Ident, [&](uint32_t P, std::string_view N) { return KeyIs(S.Lines[P], N); });
        if (Found >= 0)
            S.NextGuess = size_t(Found) + 1;
        return Found;
    }
    __attribute__((always_inline)) bool AddKey(Section::KeyIndex& Idx, const Section& S,
                                               std::string_view Ident, uint32_t Position) const {
        return Idx.First.Add(Ident, Position,
                             [&](uint32_t P, std::string_view N) { return KeyIs(S.Lines[P], N); });
    }

    // New keys go after the section's last key, before the comments and blank lines that
    // usually introduce the next section. No key line moves, so the index stays valid.
    size_t InsertPosition(const Section& S) const {
        if (S.KeyCount == 0)
            return 0;
        size_t I = S.Lines.size();
        while (I > 0 && S.Lines[I - 1].K != Kind::Key)
            --I;
        return I;
    }

    bool EndsWithBlankLine() const {
        for (auto It = Sections.rbegin(); It != Sections.rend(); ++It) {
            if (!It->Lines.empty())
                return It->Lines.back().K == Kind::Blank;
            if (It->HasHeader && !It->Erased)
                return false;
        }
        return true; // nothing written yet
    }

    Section& AddSection(std::string_view Name) {
        if (!EndsWithBlankLine())
            for (auto It = Sections.rbegin(); It != Sections.rend(); ++It)
                if (!It->Lines.empty() || (It->HasHeader && !It->Erased)) {
                    It->Lines.emplace_back().Owned = true;
                    break;
                }
        Section& S = Sections.emplace_back();
        S.Name = std::string(Name);
        S.HasHeader = true;
        S.Header = MakeHeaderLine(Name);
        AddToSectionIndex(Name, uint32_t(Sections.size() - 1));
        return S;
    }
};

void TMemIniFile::Data::Parse(TextBuffer Text, const std::string& Source,
                              const std::function<void(const std::string&)>& Warn) {
    if (Text.Size > UINT32_MAX - 1)
        throw EIniFileException("\"" + Source + "\" is too large to read");
    Buf = std::move(Text);
    int Warnings = 0;
    auto Warning = [&](size_t LineNo, const std::string& Msg) {
        if (++Warnings > MaxWarnings) {
            if (Warnings == MaxWarnings + 1)
                Warn(Source + ": further warnings suppressed");
            return;
        }
        Warn(Source + ":" + std::to_string(LineNo) + ": " + Msg);
    };

    const std::string_view All = Buf.View();
    size_t TextStart = 0;
    if (All.substr(0, 3) == "\xEF\xBB\xBF") {
        Bom = true;
        TextStart = 3;
    }
    const size_t FirstNl = All.find('\n', TextStart);
    Crlf = FirstNl != std::string_view::npos && FirstNl > TextStart && All[FirstNl - 1] == '\r';

    Section* Cur = &Sections[0];
    size_t CurIndex = 0;
    bool EmptyHeader = false;
    bool InSection = false; // past a header, or past "[]", which names the keys before any
    // The lines of the section under way are written, by position (the call a vector's
    // append makes to check its room costs more than filling the line), into a block after
    // those of the sections before it, and the section keeps them there when it ends (see
    // LineList). A block too small for the lines of a run more is followed by a larger one,
    // where the section's lines so far move; one that no section holds lines of goes.
    Line* Block = nullptr;
    size_t BlockSize = 0, SectionStart = 0, PendingCount = 0;
    const auto MakeRoom = [&](size_t More) {
        if (SectionStart + PendingCount + More <= BlockSize) [[likely]]
            return;
        // Doubled up to a size the caches hold, and from there as large as needed.
        const size_t Size =
            std::max({std::min(BlockSize * 2, size_t(16384)), 2 * (PendingCount + More), size_t(256)});
        Line* const New = AllocateLines(Size);
        if (PendingCount)
            std::memcpy(New, Block + SectionStart, PendingCount * sizeof(Line));
        if (Block && SectionStart == 0)
            LineBlocks.pop_back();
        LineBlocks.emplace_back(New);
        Block = New;
        BlockSize = Size;
        SectionStart = 0;
    };
    auto NewLine = [&]() -> Line& {
        MakeRoom(1);
        return Block[SectionStart + PendingCount++] = Line();
    };
    auto EndSection = [&] {
        // A section met again adds its lines to what it has, and leaves the room to the next.
        if (!PendingCount)
            return;
        if (Cur->Lines.empty()) {
            Cur->Lines.Borrow(Block + SectionStart, PendingCount);
            SectionStart += PendingCount;
        } else {
            Cur->Lines.append(Block + SectionStart, PendingCount);
        }
        PendingCount = 0;
    };
    size_t LineNo = 0;
    // Any line: from Pos to End, where its break is (or the end of the text).
    auto OneLine = [&](size_t Pos, const LineScan Scan) {
        ++LineNo;
        size_t End = Scan.End;
        // Every carriage return before the break goes with it: the file never holds one there
        // as data (written text has "\r"), and one kept would be lost on the next rewrite.
        while (End > Pos && All[End - 1] == '\r')
            --End;
        const std::string_view L = All.substr(Pos, End - Pos);
        size_t First = 0;
        while (First < L.size() && IsBlank(L[First]))
            ++First;
        if (First < L.size() && L[First] == '[') {
            EndSection();
            Line Ln;
            Ln.Off = uint32_t(Pos);
            Ln.Len = uint32_t(L.size());
            size_t Close = std::string_view::npos;
            for (size_t I = First + 1; I < L.size(); ++I) {
                if (L[I] == '\\' && I + 1 < L.size() && IsEscapeChar(L[I + 1], Field::Section))
                    ++I;
                else if (L[I] == ']') {
                    Close = I;
                    break;
                }
            }
            std::string_view RawName;
            if (Close == std::string_view::npos) {
                Warning(LineNo, "section header without \"]\"");
                RawName = Trim(L.substr(First + 1));
            } else {
                RawName = Trim(L.substr(First + 1, Close - First - 1));
                const std::string_view Rest = Trim(L.substr(Close + 1));
                if (!Rest.empty() && Rest[0] != ';' && Rest[0] != '#')
                    Warning(LineNo, "text after the section header ignored");
            }
            std::string Name = IsPlain(RawName, Field::Section) ? std::string(RawName)
                                                                : Decode(RawName, Field::Section);
            const Section* Known = FindSection(Name);
            const uint32_t Position =
                Known ? uint32_t(Known - Sections.data()) : uint32_t(Sections.size());
            if (!Known) {
                Section& S = Sections.emplace_back();
                S.Name = std::move(Name);
                S.HasHeader = true;
                Ln.K = Kind::Other;
                S.Header = std::move(Ln);
                AddToSectionIndex(S.Name, Position);
            } else if (Position != 0) {
                Warning(LineNo, "section [" + Name + "] repeated; its keys join the first one");
            } else {
                EmptyHeader = true; // "[]" names the keys before any header
            }
            CurIndex = Position;
            Cur = &Sections[CurIndex];
            InSection = CurIndex != 0 || EmptyHeader;
            return;
        }
        // Filled where it stands: a line put together beside and copied over costs more.
        Line& Ln = NewLine();
        Ln.Off = uint32_t(Pos);
        Ln.Len = uint32_t(L.size());
        if (First == L.size()) {
            Ln.K = Kind::Blank;
        } else if (L[First] == ';' || L[First] == '#') {
            Ln.K = Kind::Comment;
        } else {
            // No backslash before the first "=": that is the separator and the key is plain.
            const bool KeyWithoutSlash = Scan.FirstSlash > Scan.FirstEq;
            const size_t Sep = KeyWithoutSlash ? (Scan.FirstEq < End ? Scan.FirstEq - Ln.Off
                                                                     : std::string_view::npos)
                                               : FindSeparator(L, First);
            if (Sep == std::string_view::npos) {
                Warning(LineNo, "line without \"=\" ignored");
                Ln.K = Kind::Other;
            } else {
                if (CurIndex == 0 && !EmptyHeader)
                    Warning(LineNo, "key outside any section");
                const std::string_view Key = Trim(L.substr(First, Sep - First));
                const std::string_view Value = Trim(L.substr(Sep + 1));
                Ln.K = Kind::Key;
                Ln.KeyBeg = uint32_t(Key.data() - L.data());
                Ln.KeyLen = uint32_t(Key.size());
                Ln.ValBeg = uint32_t(Value.data() - L.data());
                Ln.ValLen = uint32_t(Value.size());
                Ln.KeyPlain = KeyWithoutSlash ? !IsQuoted(Key) : IsPlain(Key, Field::Key);
                // Without a backslash that starts an escape anywhere on the line, the value
                // reads as it stands.
                Ln.ValPlain = !Scan.ValueEscape ? !IsQuoted(Value) : IsPlain(Value, Field::Value);
                ++Cur->KeyCount;
            }
        }
    };

    // The text in runs of up to 64 blocks of 64 bytes, each read from the start of the line under
    // way, so that a line lies whole in one run unless it is longer than a run; the line a run
    // ends in is read again with the next.
    const size_t Size = All.size();
    size_t LineStart = TextStart;
    const ReadRunFunction ReadRunOf = ReadRun.load(std::memory_order_relaxed);
    RunLines Run;
    // What OneLine needs of the line from From to End of the run: the bits tell where its
    // stops are, and their bytes which is which (the line holds no break before End).
    const auto Facts = [&Run, &LineStart, &All](size_t From, size_t End, size_t AbsoluteEnd) {
        LineScan Scan;
        Scan.End = AbsoluteEnd;
        const char* const Base = All.data() + LineStart;
        for (size_t Stop = FirstBit(Run.StopBits, From, End); Stop != std::string_view::npos;
             Stop = FirstBit(Run.StopBits, Stop + 1, End)) {
            if (Base[Stop] == '=') {
                if (Scan.FirstEq == std::string_view::npos)
                    Scan.FirstEq = LineStart + Stop;
            } else if (Scan.FirstSlash == std::string_view::npos) {
                Scan.FirstSlash = LineStart + Stop;
                Scan.ValueEscape =
                    FirstBit(Run.Escapes, Stop, End) != std::string_view::npos;
            }
            if (Scan.FirstEq != std::string_view::npos &&
                Scan.FirstSlash != std::string_view::npos)
                break;
        }
        return Scan;
    };
    while (LineStart < Size) {
        const size_t Left = Size - LineStart;
        if (!ReadRunOf) {
            const LineScan Scan = ScanPlainly(All, LineStart);
            OneLine(LineStart, Scan);
            LineStart = Scan.End + 1;
            continue;
        }
        const size_t Bytes = std::min(Left, RunBlocks * 64);
        ReadRunOf(All.data() + LineStart, Bytes, Run);
        // Room for every line of the run, so that the loop below need not ask.
        MakeRoom(Run.StopCount);
        const auto* const Base = reinterpret_cast<const unsigned char*>(All.data() + LineStart);
        const uint16_t* const Stops = Run.Stops;
        const size_t Count = Run.StopCount;
        size_t From = 0;
        for (size_t K = 0; K < Count;) {
            // The usual lines, "key=value" inside a section with nothing to trim, no carriage
            // return at its end and no backslash before the "=", taken in a loop of their own
            // with what they change held in registers; OneLine reads them the same.
            Line* Slot = Block + SectionStart + PendingCount;
            Line* const FirstSlot = Slot;
            if (InSection)
                for (; K + 1 < Count; K += 2) {
                    const size_t Eq = Stops[K], End = Stops[K + 1];     // stopped at "=": no
                    if (Base[Eq] != '=' || Eq == From || End <= Eq + 1) // backslash before it
                        break;
                    const unsigned char C = Base[From];
                    if ((UsualLineBytes[C] & 3) | (UsualLineBytes[Base[Eq - 1]] & 1) |
                        (UsualLineBytes[Base[Eq + 1]] & 1) | (UsualLineBytes[Base[End - 1]] & 5))
                        break;
                    const bool ValueEscape =
                        Run.AnyEscape &&
                        FirstBit(Run.Escapes, Eq, End) != std::string_view::npos;
                    const std::string_view Value(reinterpret_cast<const char*>(Base) + Eq + 1,
                                                 End - Eq - 1);
                    Line& Ln = *Slot++;
                    Ln.Off = uint32_t(LineStart + From);
                    Ln.Len = uint32_t(End - From);
                    Ln.KeyBeg = 0;
                    Ln.KeyLen = uint32_t(Eq - From);
                    Ln.ValBeg = uint32_t(Eq + 1 - From);
                    Ln.ValLen = uint32_t(End - Eq - 1);
                    Ln.K = Kind::Key;
                    Ln.KeyPlain = !(C == '"' && Eq - From >= 2 && Base[Eq - 1] == '"');
                    Ln.ValPlain = !ValueEscape ? !IsQuoted(Value) : IsPlain(Value, Field::Value);
                    Ln.Owned = false;
                    From = End + 1;
                }
            const size_t Usual = size_t(Slot - FirstSlot);
            PendingCount += Usual;
            LineNo += Usual;
            Cur->KeyCount += int(Usual);
            if (K == Count)
                break;
            // Any other line: a first stop that is its break, or one followed by its break.
            size_t End = Stops[K];
            if (Base[End] != '\n') {
                if (K + 1 == Count)
                    break; // the line the run ends in
                End = Stops[++K];
            }
            ++K;
            OneLine(LineStart + From, Facts(From, End, LineStart + End));
            From = End + 1;
        }
        if (Bytes == Left && From < Bytes) {
            // The last line, without a break.
            OneLine(LineStart + From, Facts(From, Bytes, Size));
            LineStart = Size;
        } else if (From == 0) {
            // A line longer than a run.
            const LineScan Scan = ScanPlainly(All, LineStart);
            OneLine(LineStart, Scan);
            LineStart = Scan.End + 1;
        } else {
            LineStart += From;
        }
    }
    EndSection();
}

// ---------------------------------------------------------------------------------------------

namespace {

bool ParseInteger(std::string_view S, long long& Out) {
    S = Trim(S);
    bool Negative = false;
    if (!S.empty() && (S[0] == '-' || S[0] == '+')) {
        Negative = S[0] == '-';
        S.remove_prefix(1);
    }
    int Base = 10;
    if (S.size() > 2 && S[0] == '0' && (S[1] == 'x' || S[1] == 'X')) {
        Base = 16;
        S.remove_prefix(2);
    } else if (S.size() > 1 && S[0] == '$') {
        Base = 16;
        S.remove_prefix(1);
    }
    if (S.empty())
        return false;
    unsigned long long V = 0;
    const auto [P, Ec] = std::from_chars(S.data(), S.data() + S.size(), V, Base);
    if (Ec != std::errc() || P != S.data() + S.size())
        return false;
    if (V > (unsigned long long)LLONG_MAX)
        return false;
    Out = Negative ? -(long long)V : (long long)V;
    return true;
}

} // namespace

bool TCustomIniFile::ReadBool(std::string_view Section, std::string_view Ident,
                              bool Default) const {
    const AnsiString S = ReadString(Section, Ident, "");
    const std::string_view T = Trim(S);
    long long N = 0;
    if (ParseInteger(T, N))
        return N != 0;
    for (const char* Yes : {"true", "yes", "on"})
        if (SameText(T, Yes))
            return true;
    for (const char* No : {"false", "no", "off"})
        if (SameText(T, No))
            return false;
    return Default;
}

void TCustomIniFile::ForEachEntry(std::string_view Section, TIniEntryVisitor Visit) const {
    TStringList Keys;
    ReadSection(Section, Keys);
    for (const AnsiString& Key : Keys.Lines())
        Visit(Key, ReadString(Section, Key, ""));
}

void TCustomIniFile::WriteBool(std::string_view Section, std::string_view Ident, bool Value) {
    WriteString(Section, Ident, Value ? "1" : "0");
}

int TCustomIniFile::ReadInteger(std::string_view Section, std::string_view Ident,
                                int Default) const {
    long long N = 0;
    if (!ParseInteger(ReadString(Section, Ident, ""), N) || N < INT_MIN || N > INT_MAX)
        return Default;
    return int(N);
}

void TCustomIniFile::WriteInteger(std::string_view Section, std::string_view Ident, int Value) {
    WriteString(Section, Ident, std::to_string(Value));
}

// ---------------------------------------------------------------------------------------------

namespace {

std::string ErrorText(int Err) {
    return std::strerror(Err);
}

// Far beyond any settings or desktop file; anything larger is not one, and reading it would
// only fill the memory.
constexpr off_t MaxFileSize = off_t(64) << 20;

[[noreturn]] void CannotRead(const std::string& Path, const std::string& Why) {
    throw EIniFileException("Cannot read \"" + Path + "\": " + Why);
}

std::string NotRegularText(mode_t Mode) {
    return S_ISDIR(Mode) ? "it is a directory" : "it is not a regular file";
}

// The whole file, or nothing when there is no file; other failures throw, since treating an
// unreadable file as empty would overwrite it on the next save. Only regular files are read:
// a FIFO or a device would block or never end.
bool ReadWholeFile(const std::string& Path, TextBuffer& Out) {
    struct stat St {};
    if (::stat(Path.c_str(), &St) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        CannotRead(Path, ErrorText(errno));
    }
    if (!S_ISREG(St.st_mode))
        CannotRead(Path, NotRegularText(St.st_mode)); // not even opened: opening a device can act
    // Non-blocking, so that a FIFO put there since the check cannot hold the program up.
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        CannotRead(Path, ErrorText(errno));
    }
    auto Fail = [&](const std::string& Why) {
        ::close(Fd);
        CannotRead(Path, Why);
    };
    if (::fstat(Fd, &St) != 0)
        Fail(ErrorText(errno));
    if (!S_ISREG(St.st_mode))
        Fail(NotRegularText(St.st_mode));
    const std::string TooLarge = "it is larger than " + std::to_string(MaxFileSize >> 20) + " MiB";
    if (St.st_size > MaxFileSize)
        Fail(TooLarge);
    // Straight into the text, in one read for a file that stays as fstat saw it: room for one
    // byte more shows the end (a file that has grown since gets more room as it goes).
    size_t Room = size_t(St.st_size) + 1;
    TextBuffer Text;
    Text.Allocate(Room);
    size_t Done = 0;
    for (;;) {
        if (Done == Room) {
            const size_t More = Room + std::max<size_t>(Room / 2, 65536);
            TextBuffer Larger;
            Larger.Allocate(More);
            std::memcpy(Larger.Bytes.get(), Text.Bytes.get(), Done);
            Text = std::move(Larger);
            Room = More;
        }
        const ssize_t N = ::read(Fd, Text.Bytes.get() + Done, Room - Done);
        if (N < 0 && errno == EINTR)
            continue;
        if (N < 0)
            Fail(ErrorText(errno));
        if (N == 0)
            break;
        Done += size_t(N);
        if (off_t(Done) > MaxFileSize) // grown while read
            Fail(TooLarge);
    }
    ::close(Fd);
    Text.SetSize(Done);
    Out = std::move(Text);
    return true;
}

// Whether the file that stat saw as St holds Text and nothing else.
bool HoldsExactly(const std::string& Path, const struct stat& St, std::string_view Text) {
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0)
        return false;
    struct stat Opened {};
    bool Same = ::fstat(Fd, &Opened) == 0 && Opened.st_dev == St.st_dev &&
                Opened.st_ino == St.st_ino && Opened.st_size == off_t(Text.size());
    char Buffer[16384];
    size_t Done = 0;
    while (Same) {
        const ssize_t N = ::read(Fd, Buffer, sizeof Buffer);
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0) {
            Same = N == 0 && Done == Text.size();
            break;
        }
        Same = Done + size_t(N) <= Text.size() &&
               std::memcmp(Buffer, Text.data() + Done, size_t(N)) == 0;
        Done += size_t(N);
    }
    ::close(Fd);
    return Same;
}

} // namespace

// Temporary file beside the target, written, synced and renamed over it: a crash or a full
// disk leaves either the old file or the new one, never a truncated one.
void WriteFileAtomically(const std::string& Path, std::string_view Text) {
    auto Fail = [&](const std::string& Why) {
        throw EIniFileException("Cannot write \"" + Path + "\": " + Why);
    };
    // Save through a link, so the link stays a link, also when its target is not there yet.
    const std::string Target = IniFileSaveTarget(Path);
    struct stat St {};
    const bool HaveOld = ::stat(Target.c_str(), &St) == 0;
    // Renaming over a device or a FIFO would replace it with a regular file.
    if (HaveOld && !S_ISREG(St.st_mode))
        Fail(NotRegularText(St.st_mode));
    // Already there byte for byte: replacing it would cost two syncs and change nothing.
    if (HaveOld && St.st_size == off_t(Text.size()) && HoldsExactly(Target, St, Text))
        return;

    std::string Temp;
    int Fd = -1;
    for (int Attempt = 0; Attempt < 100 && Fd < 0; ++Attempt) {
        // From the kernel, as Qt already asks it: std::random_device is code of the C++ runtime
        // that nothing else at exit runs, and the first save of a run made it resident (64 KB).
        // O_EXCL keeps the name unique; the number only makes a clash unlikely.
        unsigned Number = 0;
        if (::getrandom(&Number, sizeof Number, GRND_NONBLOCK) != ssize_t(sizeof Number))
            Number = unsigned(::getpid()) * 2654435761u + unsigned(Attempt) * 40503u;
        char Suffix[16];
        std::snprintf(Suffix, sizeof Suffix, ".%08x~", Number);
        Temp = Target + Suffix;
        Fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Fd < 0 && errno != EEXIST)
            Fail(ErrorText(errno));
    }
    if (Fd < 0)
        Fail("no temporary file could be created");

    auto Abandon = [&](int Err) {
        ::close(Fd);
        ::unlink(Temp.c_str());
        Fail(ErrorText(Err));
    };
    if (HaveOld) {
        // The file stays its owner's when root saves it; where the process may not give it
        // away, the new file is simply its own. The mode comes after: a change of owner clears
        // the set-ID bits.
        (void)::fchown(Fd, St.st_uid, St.st_gid);
        (void)::fchmod(Fd, St.st_mode & 07777);
    }
    size_t Done = 0;
    while (Done < Text.size()) {
        const ssize_t N = ::write(Fd, Text.data() + Done, Text.size() - Done);
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            Abandon(N < 0 ? errno : ENOSPC);
        Done += size_t(N);
    }
    if (::fsync(Fd) != 0)
        Abandon(errno);
    if (::close(Fd) != 0) {
        const int Err = errno;
        ::unlink(Temp.c_str());
        Fail(ErrorText(Err));
    }
    if (::rename(Temp.c_str(), Target.c_str()) != 0) {
        const int Err = errno;
        ::unlink(Temp.c_str());
        Fail(ErrorText(Err));
    }
    // Make the rename itself durable; a failure here no longer risks the data.
    const size_t Slash = Target.rfind('/');
    const std::string Dir = Slash == std::string::npos ? "."
                            : Slash == 0               ? "/"
                                                       : Target.substr(0, Slash);
    const int DirFd = ::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DirFd >= 0) {
        (void)::fsync(DirFd);
        ::close(DirFd);
    }
}

void SetIniLineScan(TIniLineScan Scan) {
    ReadRun.store(Scan == TIniLineScan::ByteByByte ? nullptr : PickRunReader(Scan),
                  std::memory_order_relaxed);
}

std::string IniFileSaveTarget(const std::string& Path) {
    std::string Target = Path;
    // As many links as the kernel follows in one path.
    for (int Hops = 0; Hops < 40; ++Hops) {
        struct stat St {};
        if (::lstat(Target.c_str(), &St) != 0 || !S_ISLNK(St.st_mode))
            return Target;
        std::string Link(size_t(St.st_size > 0 ? St.st_size : PATH_MAX), '\0');
        const ssize_t N = ::readlink(Target.c_str(), Link.data(), Link.size());
        if (N <= 0)
            return Target;
        Link.resize(size_t(N));
        if (Link.front() != '/') {
            const size_t Slash = Target.rfind('/');
            if (Slash != std::string::npos)
                Link = Target.substr(0, Slash + 1) + Link;
        }
        Target = std::move(Link);
    }
    return Target; // a loop: the save fails on it and says so
}

TMemIniFile::TMemIniFile(const AnsiString& FileName)
    : TCustomIniFile(FileName), D(std::make_unique<Data>()) {
    Reload();
}

TMemIniFile::TMemIniFile(const AnsiString& FileName, std::string_view Text)
    : TCustomIniFile(FileName), D(std::make_unique<Data>()) {
    D->Parse(TextBuffer(Text), FileName.empty() ? "(text)" : FileName,
             [](const std::string& W) { qWarning("%s", W.c_str()); });
}

TMemIniFile::~TMemIniFile() = default;

void TMemIniFile::Reload() {
    D->Changing();
    auto Fresh = std::make_unique<Data>();
    TextBuffer Text;
    if (!FileName().empty() && ReadWholeFile(FileName(), Text))
        Fresh->Parse(std::move(Text), FileName(),
                     [](const std::string& W) { qWarning("%s", W.c_str()); });
    D = std::move(Fresh);
}

void TMemIniFile::SetText(std::string_view Text, TStringList* Warnings) {
    D->Changing();
    if (Warnings)
        Warnings->Clear();
    auto Fresh = std::make_unique<Data>();
    Fresh->Parse(TextBuffer(Text), FileName().empty() ? "(text)" : FileName(),
                 [Warnings](const std::string& W) {
                     if (Warnings)
                         Warnings->Add(W);
                     else
                         qWarning("%s", W.c_str());
                 });
    D = std::move(Fresh);
    // Not what the file holds any more.
    D->Modified = true;
}

AnsiString TMemIniFile::ToText() const {
    std::string Out;
    Out.reserve(D->Buf.Size + 64);
    const char* Eol = D->Crlf ? "\r\n" : "\n";
    const std::string_view Bom = "\xEF\xBB\xBF";
    if (D->Bom)
        Out += Bom;
    for (const Section& S : D->Sections) {
        if (S.HasHeader && !S.Erased)
            Out.append(D->Text(S.Header)).append(Eol);
        for (const Line& L : S.Lines)
            Out.append(D->Text(L)).append(Eol);
    }
    // A first line that now starts with those bytes (its header erased) keeps them only
    // behind a mark of their own.
    if (!D->Bom && std::string_view(Out).substr(0, 3) == Bom)
        Out.insert(0, Bom);
    return Out;
}

void TMemIniFile::UpdateFile() {
    if (FileName().empty())
        throw EIniFileException("Cannot write the settings: no file name");
    WriteFileAtomically(FileName(), ToText());
    D->Modified = false;
}

bool TMemIniFile::Modified() const {
    return D->Modified;
}

bool TMemIniFile::SectionExists(std::string_view Section) const {
    return D->Existing(Section) != nullptr;
}

bool TMemIniFile::ValueExists(std::string_view Section, std::string_view Ident) const {
    const auto* S = D->Existing(Section);
    return S && D->FindKey(*S, Ident) >= 0;
}

AnsiString TMemIniFile::ReadString(std::string_view Section, std::string_view Ident,
                                   std::string_view Default) const {
    const auto* S = D->Existing(Section);
    // Reading a listed section key by key asks for the line after the last one found, as
    // written: that line answers without a lookup when no key of the section is repeated.
    if (S && S->Index && !S->Index->Duplicates && S->NextGuess < S->Lines.size()) {
        const Line& L = S->Lines[S->NextGuess];
        if (L.K == Kind::Key && L.KeyPlain && SameBytes(D->RawKey(L), Ident)) {
            ++S->NextGuess;
            return D->Value(L);
        }
    }
    const int I = S ? D->FindKey(*S, Ident) : -1;
    return I < 0 ? AnsiString(Default) : D->Value(S->Lines[size_t(I)]);
}

void TMemIniFile::WriteString(std::string_view SectionName, std::string_view Ident,
                              std::string_view Value) {
    D->Changing();
    Section* S = D->FindSection(SectionName);
    if (!S) {
        S = &D->AddSection(SectionName);
        D->Modified = true;
    } else if (S->Erased) {
        S->Erased = false;
        S->Name = std::string(SectionName);
        D->Release(S->Header);
        S->Header = D->MakeHeaderLine(SectionName);
        D->Modified = true;
    }
    const int I = D->FindKey(*S, Ident);
    if (I < 0) {
        const size_t At = D->InsertPosition(*S);
        S->Lines.insert(S->Lines.begin() + std::ptrdiff_t(At), D->MakeKeyLine(Ident, Value));
        ++S->KeyCount;
        if (S->Index)
            D->AddKey(*S->Index, *S, Ident, uint32_t(At));
        D->Modified = true;
        return;
    }
    Line& L = S->Lines[size_t(I)];
    // An unchanged entry keeps its line exactly as the file had it.
    if (D->Key(L) != Ident || D->Value(L) != Value) {
        D->Release(L);
        L = D->MakeKeyLine(Ident, Value);
        D->Modified = true;
    }
    // Later lines of the same key would shadow this value for readers that take the last one.
    if (S->Index && !S->Index->Duplicates)
        return;
    size_t Removed = 0;
    for (size_t J = size_t(I) + 1; J < S->Lines.size();) {
        if (S->Lines[J].K == Kind::Key && D->KeyIs(S->Lines[J], Ident)) {
            D->Release(S->Lines[J]);
            S->Lines.erase(S->Lines.begin() + std::ptrdiff_t(J));
            ++Removed;
        } else {
            ++J;
        }
    }
    if (Removed) {
        S->KeyCount -= int(Removed);
        S->Index.reset();
        D->Modified = true;
    }
}

void TMemIniFile::ReadSection(std::string_view Section, TStringList& Strings) const {
    Strings.Clear();
    const auto* S = D->Existing(Section);
    if (!S)
        return;
    Strings.Reserve(S->KeyCount);
    // A repeated key is listed once, where it first appears.
    if (!S->Index && S->KeyCount > 8) {
        D->BuildIndex(*S, [&](size_t, std::string_view Key) { Strings.Add(Key); });
        return;
    }
    for (size_t I = 0; I < S->Lines.size(); ++I) {
        const Line& L = S->Lines[I];
        if (L.K != Kind::Key)
            continue;
        AnsiString Key = D->Key(L);
        if ((S->Index && !S->Index->Duplicates) || D->FindKey(*S, Key) == int(I))
            Strings.Add(std::move(Key));
    }
}

void TMemIniFile::ForEachEntry(std::string_view Section, TIniEntryVisitor Visit) const {
    const auto* S = D->Existing(Section);
    if (!S)
        return;
    struct Visiting {
        const Data& D;
        explicit Visiting(const Data& D) : D(D) { ++D.Visits; }
        ~Visiting() { --D.Visits; }
    } Guard(*D);
    // The keys as ReadSection lists them: a repeated key once, where it first appears, with
    // the text of that line, as ReadString reads it.
    if (!S->Index && S->KeyCount > 8) {
        const size_t Repeat = D->VisitUntilRepeat(*S, Visit);
        // From a key that may repeat one before it, the exact way; the keys before it have
        // been handed out.
        if (Repeat < S->Lines.size())
            D->BuildIndex(*S, [&](size_t I, std::string_view Name) {
                if (I >= Repeat)
                    D->HandOn(S->Lines[I], Name, Visit);
            });
        return;
    }
    const bool EachFirst = S->Index && !S->Index->Duplicates;
    std::string Key;
    for (size_t I = 0; I < S->Lines.size(); ++I) {
        const Line& L = S->Lines[I];
        if (L.K != Kind::Key)
            continue;
        std::string_view Name = D->RawKey(L);
        if (!L.KeyPlain) {
            Key = D->Key(L);
            Name = Key;
        }
        if (EachFirst || D->FindKey(*S, Name) == int(I))
            D->HandOn(L, Name, Visit);
    }
}

void TMemIniFile::ReadSections(TStringList& Strings) const {
    Strings.Clear();
    for (const Section& S : D->Sections)
        if (Data::Exists(&S))
            Strings.Add(S.Name);
}

void TMemIniFile::EraseSection(std::string_view SectionName) {
    D->Changing();
    Section* S = D->FindSection(SectionName);
    if (!Data::Exists(S))
        return;
    // Comments and unparsed lines stay where they are; only the data goes.
    S->Lines.erase_if([this](const Line& L) {
        if (L.K != Kind::Key)
            return false;
        D->Release(L);
        return true;
    });
    S->KeyCount = 0;
    S->Index.reset();
    if (S->HasHeader)
        S->Erased = true;
    D->Modified = true;
}

void TMemIniFile::DeleteKey(std::string_view SectionName, std::string_view Ident) {
    D->Changing();
    Section* S = D->FindSection(SectionName);
    if (!Data::Exists(S) || D->FindKey(*S, Ident) < 0)
        return;
    const size_t Before = S->Lines.size();
    S->Lines.erase_if([&](const Line& L) {
        if (L.K != Kind::Key || !D->KeyIs(L, Ident))
            return false;
        D->Release(L);
        return true;
    });
    S->KeyCount -= int(Before - S->Lines.size());
    S->Index.reset();
    D->Modified = true;
}
