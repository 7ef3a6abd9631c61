// The encoding of a query for the query part of a search URL, whole blocks of bytes at a time
// where the processor can, with a table of what each byte becomes as the reference for the
// rest. With AVX2 (checked at run time: the build targets baseline x86-64) two passes: the
// first finds the query's end (its first zero byte) and the encoded length, so the result is
// allocated once at its exact size and never cleared twice; the second writes it. Without,
// SSE2 blocks in one pass into room for the longest encoding.
#include "QueryEncoding.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "SearchEngines.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZQ_X86 1
#endif

namespace {

using Byte = unsigned char;

// The block writers run in loops whose output pointer must stay in a register.
#define ZQ_INLINE inline __attribute__((always_inline))

constexpr bool PassesThrough(int C) {
    return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') ||
           std::string_view("!$'()*-.@_").find(char(C)) != std::string_view::npos;
}

// ---- The reference: one byte at a time

// What a byte becomes, as four bytes in memory: up to three characters, then their count.
struct TEscape {
    char Text[3];
    unsigned char Length;
};

constexpr std::array<std::uint32_t, 256> MakeEscapes() {
    constexpr char Hex[] = "0123456789ABCDEF";
    std::array<std::uint32_t, 256> T{};
    for (int C = 0; C < 256; ++C) {
        TEscape E{};
        if (PassesThrough(C))
            E = {{char(C)}, 1};
        else if (C == ' ')
            E = {{'+'}, 1};
        else
            E = {{'%', Hex[C >> 4], Hex[C & 15]}, 3};
        T[C] = std::bit_cast<std::uint32_t>(E);
    }
    return T;
}

constexpr std::array<std::uint32_t, 256> CEscapes = MakeEscapes();

constexpr unsigned LengthOf(std::uint32_t Escape) {
    return std::endian::native == std::endian::little ? Escape >> 24 : Escape & 0xFF;
}

// Stores all four bytes of the entry: the spare ones are overwritten by what follows, so
// callers leave at least four bytes of room.
ZQ_INLINE void Put(Byte C, char*& Out) {
    const std::uint32_t Escape = CEscapes[C];
    std::memcpy(Out, &Escape, sizeof Escape);
    Out += LengthOf(Escape);
}

// Eight bytes from one load: reading each byte on its own behind the stores runs slower.
ZQ_INLINE void PutEight(const Byte* In, char*& Out) {
    std::uint64_t Bytes;
    std::memcpy(&Bytes, In, sizeof Bytes);
    constexpr bool Little = std::endian::native == std::endian::little;
#pragma GCC unroll 8
    for (int I = 0; I < 8; ++I)
        Put(static_cast<Byte>(Bytes >> (Little ? 8 * I : 56 - 8 * I)), Out);
}

// The block writers store up to this many bytes past the encoding they write; the result is
// allocated with that much room and cut to its length at the end.
constexpr size_t CStoreSlack = 16;

// Bytes one at a time, for the ends of queries; returns the end of what it wrote.
char* WriteBytes(const Byte* In, const Byte* End, char* Out) {
    for (; In != End; ++In)
        Put(*In, Out);
    return Out;
}

#if ZQ_X86
// ---- SSE2, which every x86-64 processor has

// Bytes of X within [Lo, Hi], through the signed compare that SSE2 has.
inline __m128i InRange(__m128i X, int Lo, int Hi) {
    return _mm_cmplt_epi8(_mm_add_epi8(X, _mm_set1_epi8(char(0x80 - Lo))),
                          _mm_set1_epi8(char(Hi - Lo - 127)));
}

// 0xFF for each byte that passes through: letters, digits and ! $ ' ( ) * - . @ _
inline __m128i PassMask(__m128i X) {
    __m128i M = _mm_or_si128(InRange(X, '0', '9'), InRange(X, '@', 'Z'));
    M = _mm_or_si128(M, InRange(X, 'a', 'z'));
    M = _mm_or_si128(M, InRange(X, '\'', '*'));
    M = _mm_or_si128(M, InRange(X, '-', '.'));
    M = _mm_or_si128(M, _mm_cmpeq_epi8(X, _mm_set1_epi8('!')));
    M = _mm_or_si128(M, _mm_cmpeq_epi8(X, _mm_set1_epi8('$')));
    return _mm_or_si128(M, _mm_cmpeq_epi8(X, _mm_set1_epi8('_')));
}

// A block of sixteen letters, digits and spaces, the most common in a query, is stored at
// once, spaces turned into "+"; any other block goes byte by byte. Stores up to three bytes
// past the block's encoding.
ZQ_INLINE void WriteBlockSse2(const Byte* In, char*& Out) {
    const __m128i X = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In));
    const __m128i Kept = PassMask(X);
    // Letters alone are checked first: the space test costs a quarter more on them.
    if (_mm_movemask_epi8(Kept) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out), X);
        Out += 16;
        return;
    }
    const __m128i Spaces = _mm_cmpeq_epi8(X, _mm_set1_epi8(' '));
    if (_mm_movemask_epi8(_mm_or_si128(Kept, Spaces)) == 0xFFFF) {
        const __m128i Plus = _mm_and_si128(Spaces, _mm_set1_epi8('+' - ' '));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out), _mm_add_epi8(X, Plus));
        Out += 16;
    } else {
        PutEight(In, Out);
        PutEight(In + 8, Out);
    }
}

char* WriteSse2(const Byte* In, size_t Size, char* Out) {
    const Byte* const End = In + Size;
    for (; End - In >= 16; In += 16)
        WriteBlockSse2(In, Out);
    return WriteBytes(In, End, Out);
}

// ---- AVX2, 32 bytes at a time

// Byte classes from two table lookups, one by each half of the byte: a byte passes through
// when the class bits of its high half and of its low half meet. Bits 0-5 are the pass-through
// sets of the high halves 2 to 7, bit 6 is the space; bytes from 0x80 up and the control
// characters meet nothing and are escaped.
constexpr Byte CHigh[16] = {0, 0, 0x41, 0x02, 0x04, 0x08, 0x10, 0x20, 0, 0, 0, 0, 0, 0, 0, 0};

constexpr std::array<Byte, 16> MakeLowClasses() {
    std::array<Byte, 16> T{};
    for (int Lo = 0; Lo < 16; ++Lo)
        for (int Hi = 2; Hi < 8; ++Hi) {
            const int C = Hi * 16 + Lo;
            if (PassesThrough(C))
                T[size_t(Lo)] |= Byte(1 << (Hi - 2));
            if (C == ' ')
                T[size_t(Lo)] |= 0x40;
        }
    return T;
}
constexpr std::array<Byte, 16> CLow = MakeLowClasses();
constexpr char CHexDigits[] = "0123456789ABCDEF";

// How four bytes spread into their encoding, indexed by which of them are escaped: from the
// vector [4 first characters | 4 high digits | 4 low digits], each byte takes its first
// character, and an escaped one its two digits after it.
struct TSpread {
    alignas(16) Byte Shuffle[16];
    unsigned Length;
};

constexpr std::array<TSpread, 16> MakeSpreads() {
    std::array<TSpread, 16> T{};
    for (unsigned Mask = 0; Mask < 16; ++Mask) {
        TSpread& S = T[Mask];
        unsigned At = 0;
        for (unsigned I = 0; I < 4; ++I) {
            S.Shuffle[At++] = Byte(I);
            if (Mask & (1u << I)) {
                S.Shuffle[At++] = Byte(4 + I);
                S.Shuffle[At++] = Byte(8 + I);
            }
        }
        S.Length = At;
        while (At < 16)
            S.Shuffle[At++] = 0x80; // zero
    }
    return T;
}
constexpr std::array<TSpread, 16> CSpreads = MakeSpreads();

#define ZQ_AVX2 __attribute__((target("avx2,popcnt")))

struct TClasses {
    __m256i Escaped; // 0xFF where a byte becomes "%XX"
    __m256i Spaces;  // 0xFF where it is a space
};

ZQ_AVX2 ZQ_INLINE TClasses ClassifyAvx2(__m256i X) {
    const __m256i Nibble = _mm256_set1_epi8(0x0F);
    const __m256i Low = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i*)CLow.data()));
    const __m256i High = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i*)CHigh));
    const __m256i Lo = _mm256_and_si256(X, Nibble);
    const __m256i Hi = _mm256_and_si256(_mm256_srli_epi16(X, 4), Nibble);
    const __m256i Class =
        _mm256_and_si256(_mm256_shuffle_epi8(Low, Lo), _mm256_shuffle_epi8(High, Hi));
    return {_mm256_cmpeq_epi8(Class, _mm256_setzero_si256()),
            _mm256_cmpeq_epi8(Class, _mm256_set1_epi8(0x40))};
}

// Where the query ends and how long its encoding is.
struct TMeasure {
    size_t Length = 0;   // bytes before the first zero byte
    size_t Escaped = 0;  // of those, bytes that become "%XX"
    bool Spaces = false; // whether any of them is a space
    size_t Encoded() const { return Length + 2 * Escaped; }
};

TMeasure MeasureFrom(const Byte* In, size_t Size, TMeasure M) {
    for (size_t I = M.Length; I < Size && In[I]; ++I, ++M.Length) {
        M.Escaped += LengthOf(CEscapes[In[I]]) == 3;
        M.Spaces |= In[I] == ' ';
    }
    return M;
}

ZQ_AVX2 TMeasure MeasureAvx2(const Byte* In, size_t Size) {
    if (Size < 32)
        return MeasureFrom(In, Size, TMeasure());
    TMeasure M;
    // Counts the block at From whose bytes in Fresh are not counted yet; false at the end.
    const auto Count = [&](size_t From, unsigned Fresh) ZQ_AVX2 {
        const __m256i X = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(In + From));
        const unsigned Zeros =
            unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(X, _mm256_setzero_si256())));
        const TClasses C = ClassifyAvx2(X);
        unsigned Counted = Fresh;
        if (Zeros) {
            M.Length = From + unsigned(std::countr_zero(Zeros));
            Counted &= (Zeros & (0u - Zeros)) - 1; // those before the first zero
        }
        M.Escaped += unsigned(_mm_popcnt_u32(unsigned(_mm256_movemask_epi8(C.Escaped)) & Counted));
        M.Spaces |= (unsigned(_mm256_movemask_epi8(C.Spaces)) & Counted) != 0;
        return Zeros == 0;
    };
    // Long queries 64 bytes a round with the counts kept in the vector: eight bits a byte hold
    // up to 255, so they are summed into 64-bit counts every 127 rounds.
    size_t At = 0;
    __m256i Escapes = _mm256_setzero_si256(), Sums = _mm256_setzero_si256();
    __m256i Spaces = _mm256_setzero_si256();
    for (unsigned Rounds = 0; At + 64 <= Size; At += 64) {
        const __m256i X = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(In + At));
        const __m256i Y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(In + At + 32));
        const __m256i Lowest = _mm256_min_epu8(X, Y);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(Lowest, _mm256_setzero_si256())))
            break; // the end is in these bytes
        const TClasses A = ClassifyAvx2(X), B = ClassifyAvx2(Y);
        Escapes = _mm256_sub_epi8(_mm256_sub_epi8(Escapes, A.Escaped), B.Escaped);
        Spaces = _mm256_or_si256(Spaces, _mm256_or_si256(A.Spaces, B.Spaces));
        if (++Rounds == 127) {
            Sums = _mm256_add_epi64(Sums, _mm256_sad_epu8(Escapes, _mm256_setzero_si256()));
            Escapes = _mm256_setzero_si256();
            Rounds = 0;
        }
    }
    Sums = _mm256_add_epi64(Sums, _mm256_sad_epu8(Escapes, _mm256_setzero_si256()));
    M.Escaped = size_t(_mm256_extract_epi64(Sums, 0) + _mm256_extract_epi64(Sums, 1) +
                       _mm256_extract_epi64(Sums, 2) + _mm256_extract_epi64(Sums, 3));
    M.Spaces = !_mm256_testz_si256(Spaces, Spaces);
    for (; At + 32 <= Size; At += 32)
        if (!Count(At, ~0u))
            return M;
    // The rest as the query's last 32 bytes, of which those counted already are left out.
    if (At < Size && !Count(Size - 32, ~0u << (At - (Size - 32))))
        return M;
    M.Length = Size;
    return M;
}

// Sixteen bytes' encoding from their first characters and digits, four bytes at a time
// through the spread table. Stores up to twelve bytes past the encoding.
ZQ_AVX2 ZQ_INLINE void SpreadHalf(__m128i First, __m128i HighDigit, __m128i LowDigit,
                                  unsigned Escaped, char*& Out) {
    const __m128i FH0 = _mm_unpacklo_epi32(First, HighDigit),
                  FH1 = _mm_unpackhi_epi32(First, HighDigit);
    const __m128i LL0 = _mm_unpacklo_epi32(LowDigit, LowDigit),
                  LL1 = _mm_unpackhi_epi32(LowDigit, LowDigit);
    const __m128i Groups[4] = {_mm_unpacklo_epi64(FH0, LL0), _mm_unpackhi_epi64(FH0, LL0),
                               _mm_unpacklo_epi64(FH1, LL1), _mm_unpackhi_epi64(FH1, LL1)};
#pragma GCC unroll 4
    for (int G = 0; G < 4; ++G) {
        const TSpread& S = CSpreads[(Escaped >> (4 * G)) & 15];
        const __m128i Shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(S.Shuffle));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out), _mm_shuffle_epi8(Groups[G], Shuffle));
        Out += S.Length;
    }
}

// A block with nothing to escape is one store, spaces turned into "+" in the vector; any
// other block is spread with shuffles. Stores up to twelve bytes past the block's encoding.
// With Written, the block's first bytes are written already and Out stands after them.
ZQ_AVX2 ZQ_INLINE void WriteBlockAvx2(const Byte* In, char*& Out, unsigned Written = 0) {
    const __m256i X = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(In));
    const TClasses C = ClassifyAvx2(X);
    const __m256i Kept =
        _mm256_add_epi8(X, _mm256_and_si256(C.Spaces, _mm256_set1_epi8('+' - ' ')));
    const unsigned Escaped = unsigned(_mm256_movemask_epi8(C.Escaped));
    if (Written)
        Out -= Written + 2 * unsigned(_mm_popcnt_u32(Escaped & ((1u << Written) - 1)));
    if (Escaped == 0) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out), Kept);
        Out += 32;
        return;
    }
    const __m256i Nibble = _mm256_set1_epi8(0x0F);
    const __m256i Hex = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i*)CHexDigits));
    const __m256i First = _mm256_blendv_epi8(Kept, _mm256_set1_epi8('%'), C.Escaped);
    const __m256i HighDigit =
        _mm256_shuffle_epi8(Hex, _mm256_and_si256(_mm256_srli_epi16(X, 4), Nibble));
    const __m256i LowDigit = _mm256_shuffle_epi8(Hex, _mm256_and_si256(X, Nibble));
    SpreadHalf(_mm256_castsi256_si128(First), _mm256_castsi256_si128(HighDigit),
               _mm256_castsi256_si128(LowDigit), Escaped & 0xFFFF, Out);
    SpreadHalf(_mm256_extracti128_si256(First, 1), _mm256_extracti128_si256(HighDigit, 1),
               _mm256_extracti128_si256(LowDigit, 1), Escaped >> 16, Out);
}

ZQ_AVX2 void WriteAvx2(const Byte* In, size_t Size, char* Out) {
    const Byte* const End = In + Size;
    if (Size < 32)
        return (void)WriteBytes(In, End, Out);
    for (; End - In >= 32; In += 32)
        WriteBlockAvx2(In, Out);
    // The rest as the last 32 bytes of the query: the bytes already written are written again,
    // the same, which costs less than taking the rest one byte at a time.
    if (In != End)
        WriteBlockAvx2(End - 32, Out, unsigned(In - (End - 32)));
}

bool HasAvx2() {
    static const bool Has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    }();
    return Has;
}

#else
// ---- Other processors: eight bytes per load

char* WriteEights(const Byte* In, size_t Size, char* Out) {
    const Byte* const End = In + Size;
    for (; End - In >= 8; In += 8)
        PutEight(In, Out);
    return WriteBytes(In, End, Out);
}
#endif

} // namespace

// Without AVX2 a pass to measure costs more than it saves: the result gets room for the
// longest encoding and is cut to what was written.
AnsiString EncodeSearchQueryPortable(const AnsiString& Query) {
    const auto* In = reinterpret_cast<const Byte*>(Query.data());
    const void* Zero = std::memchr(In, 0, Query.size());
    const size_t Length = Zero ? size_t(static_cast<const Byte*>(Zero) - In) : Query.size();
    AnsiString Result(3 * Length + CStoreSlack, '\0');
#if ZQ_X86
    char* const End = WriteSse2(In, Length, Result.data());
#else
    char* const End = WriteEights(In, Length, Result.data());
#endif
    Result.resize(size_t(End - Result.data()));
    return Result;
}

AnsiString EncodeSearchQuery(const AnsiString& Query) {
#if ZQ_X86
    if (HasAvx2()) {
        const auto* In = reinterpret_cast<const Byte*>(Query.data());
        const TMeasure M = MeasureAvx2(In, Query.size());
        // Nothing to change: the query is its own encoding, one copy.
        if (M.Escaped == 0 && !M.Spaces)
            return AnsiString(Query.data(), M.Length);
        AnsiString Result(M.Encoded() + CStoreSlack, '\0');
        WriteAvx2(In, M.Length, Result.data());
        Result.resize(M.Encoded());
        return Result;
    }
#endif
    return EncodeSearchQueryPortable(Query);
}
