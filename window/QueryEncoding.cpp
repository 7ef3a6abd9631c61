// The encoding of a query for the query part of a search URL, whole blocks of bytes at a time
// where the processor can, with a table of what each byte becomes as the reference for the
// rest. With AVX2 (checked at run time: the build targets baseline x86-64) a short query is
// written in one pass into a buffer on the stack and copied out at its length; a long one in
// two passes: the first finds the query's end (its first zero byte) and the encoded length, so
// the result is allocated once at its exact size; the second writes it. Without, SSE2 blocks
// in one pass into room for the longest encoding. A search URL's texts before and after the
// query go into the same string as its encoding.
#include "QueryEncoding.h"

#include <array>
#include <atomic>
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
constexpr size_t CStoreSlack = 24;

// Bytes one at a time, for the ends of queries; returns the end of what it wrote.
char* WriteBytes(const Byte* In, const Byte* End, char* Out) {
    for (; In != End; ++In)
        Put(*In, Out);
    return Out;
}

// Before, Middle and After in a string allocated once at their length.
AnsiString Joined(std::string_view Before, std::string_view Middle, std::string_view After) {
    AnsiString Result;
    Result.reserve(Before.size() + Middle.size() + After.size());
    Result.append(Before).append(Middle).append(After);
    return Result;
}

// Before, then Room bytes to write into (zeros), allocated once with room for After as well.
AnsiString RoomAfter(std::string_view Before, size_t Room, size_t After) {
    AnsiString Result;
    Result.reserve(Before.size() + Room + After);
    Result.append(Before);
    Result.resize(Before.size() + Room);
    return Result;
}

#if ZQ_X86
// The same up to the first zero byte, for the shortest queries.
char* WriteBytesToZero(const Byte* In, const Byte* End, char* Out) {
    for (; In != End && *In; ++In)
        Put(*In, Out);
    return Out;
}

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

// How eight bytes spread into their encoding, indexed by which of them are escaped: from the
// sixteen bytes [8 first characters | 8 low digits], where an escaped byte's first character
// is its high digit, each byte takes its first character, and an escaped one a "%" before it
// (an index with its top bit set, which the blend turns into "%") and its low digit after it.
// Eight bytes a lookup rather than four halve the lookups, the stores and the pointer steps
// of a block with escapes, which were most of its instructions; the table is 8 KiB.
struct TSpread {
    alignas(32) Byte Shuffle[32];
};

constexpr std::array<TSpread, 256> MakeSpreads() {
    std::array<TSpread, 256> T{};
    for (unsigned Mask = 0; Mask < 256; ++Mask) {
        TSpread& S = T[Mask];
        unsigned At = 0;
        for (unsigned I = 0; I < 8; ++I) {
            if (Mask & (1u << I))
                S.Shuffle[At++] = 0x80; // "%"
            S.Shuffle[At++] = Byte(I);
            if (Mask & (1u << I))
                S.Shuffle[At++] = Byte(8 + I);
        }
        while (At < 32)
            S.Shuffle[At++] = 0; // past the encoding: overwritten by what follows
    }
    return T;
}
constexpr std::array<TSpread, 256> CSpreads = MakeSpreads();

// A block of 32 escaped bytes becomes 96 bytes in a fixed pattern, "%", high digit, low digit
// for each; text in scripts other than Latin is mostly such blocks. Each half of the block
// makes three 16-byte rows; byte K of row R is the '%' or a digit of byte (16 R + K) / 3.
struct TEscapeRows {
    alignas(32) Byte High[3][32]; // where each row takes a high digit (top bit: nothing)
    alignas(32) Byte Low[3][32];  // where it takes a low digit
    alignas(32) Byte Percent[3][32];
};

constexpr TEscapeRows MakeEscapeRows() {
    TEscapeRows T{};
    for (unsigned Row = 0; Row < 3; ++Row)
        for (unsigned K = 0; K < 32; ++K) {
            // Both 16-byte lanes hold the same pattern: the shuffles stay within a lane.
            const unsigned At = 16 * Row + K % 16, Of = At / 3, Part = At % 3;
            T.High[Row][K] = Part == 1 ? Byte(Of) : 0x80;
            T.Low[Row][K] = Part == 2 ? Byte(Of) : 0x80;
            T.Percent[Row][K] = Part == 0 ? '%' : 0;
        }
    return T;
}
constexpr TEscapeRows CEscapeRows = MakeEscapeRows();

#define ZQ_AVX2 __attribute__((target("avx2,popcnt")))

// The vector constants of the block loops, read from a table once before a loop. Known to
// GCC as constants, each was built in three instructions, several of them anew at every block,
// and all of them before the first block of even a short query; read through a pointer that
// GCC cannot see through, they are loads, kept in registers or read again as operands.
struct TVectors {
    __m256i Nibble, LowClasses, HighClasses, SpaceClass, SpaceToPlus, HexDigits, Percent;
};

struct TVectorTable {
    alignas(32) Byte Nibble[32], LowClasses[32], HighClasses[32], SpaceClass[32],
        SpaceToPlus[32], HexDigits[32], Percent[32];
};

constexpr TVectorTable MakeVectorTable() {
    TVectorTable T{};
    for (size_t I = 0; I < 32; ++I) {
        T.Nibble[I] = 0x0F;
        T.LowClasses[I] = CLow[I % 16];
        T.HighClasses[I] = CHigh[I % 16];
        T.SpaceClass[I] = 0x40;
        T.SpaceToPlus[I] = '+' - ' ';
        T.HexDigits[I] = Byte(CHexDigits[I % 16]);
        T.Percent[I] = '%';
    }
    return T;
}
constexpr TVectorTable CVectorTable = MakeVectorTable();

ZQ_AVX2 ZQ_INLINE __m256i Load32(const void* P) {
    return _mm256_load_si256(static_cast<const __m256i*>(P));
}

ZQ_AVX2 ZQ_INLINE TVectors MakeVectors() {
    const TVectorTable* T = &CVectorTable;
    asm("" : "+r"(T));
    return {Load32(T->Nibble),     Load32(T->LowClasses),  Load32(T->HighClasses),
            Load32(T->SpaceClass), Load32(T->SpaceToPlus), Load32(T->HexDigits),
            Load32(T->Percent)};
}

struct TClasses {
    __m256i Escaped; // 0xFF where a byte becomes "%XX"
    __m256i Spaces;  // 0xFF where it is a space
};

// The lookup by the low half takes the byte itself: one from 0x80 up finds no class, as it
// should.
ZQ_AVX2 ZQ_INLINE TClasses ClassifyAvx2(__m256i X, const TVectors& V) {
    const __m256i Hi = _mm256_and_si256(_mm256_srli_epi16(X, 4), V.Nibble);
    const __m256i Class = _mm256_and_si256(_mm256_shuffle_epi8(V.LowClasses, X),
                                           _mm256_shuffle_epi8(V.HighClasses, Hi));
    return {_mm256_cmpeq_epi8(Class, _mm256_setzero_si256()),
            _mm256_cmpeq_epi8(Class, V.SpaceClass)};
}

// A bit for each zero byte of X.
ZQ_AVX2 ZQ_INLINE unsigned ZerosAvx2(__m256i X) {
    return unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(X, _mm256_setzero_si256())));
}

// Where the query ends and how long its encoding is.
struct TMeasure {
    size_t Length = 0;   // bytes before the first zero byte
    size_t Escaped = 0;  // of those, bytes that become "%XX"
    bool Spaces = false; // whether any of them is a space
    size_t Encoded() const { return Length + 2 * Escaped; }
};

// For long queries, which are not written on the stack.
ZQ_AVX2 TMeasure MeasureAvx2(const Byte* In, size_t Size) {
    const TVectors V = MakeVectors();
    TMeasure M;
    // Counts the block at From whose bytes in Fresh are not counted yet; false at the end.
    const auto Count = [&](size_t From, unsigned Fresh) ZQ_AVX2 {
        const __m256i X = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(In + From));
        const unsigned Zeros = ZerosAvx2(X);
        const TClasses C = ClassifyAvx2(X, V);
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
        if (ZerosAvx2(Lowest))
            break; // the end is in these bytes
        const TClasses A = ClassifyAvx2(X, V), B = ClassifyAvx2(Y, V);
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

ZQ_AVX2 ZQ_INLINE void Digits(__m256i X, const TVectors& V, __m256i& HighDigit, __m256i& LowDigit) {
    HighDigit =
        _mm256_shuffle_epi8(V.HexDigits, _mm256_and_si256(_mm256_srli_epi16(X, 4), V.Nibble));
    LowDigit = _mm256_shuffle_epi8(V.HexDigits, _mm256_and_si256(X, V.Nibble));
}

// Where a writer stands in the query and in its encoding. Returned rather than updated
// through a reference, which kept the output pointer in memory across the block loop.
struct TPlace {
    const Byte* In;
    char* Out;
};

// The writers below come in two kinds: one for a query whose end is known (a long one, which
// is measured first), and one for a short query, which stops at the first zero byte of the
// blocks it reads. A zero byte is in no class and so escaped: only blocks with escapes are
// looked at for it, and a short query needs no pass of its own to find its end.

// A run of all-escaped blocks from In, which is one, while a whole block follows; returns
// where the run ends. Each block is three rows of each half, then the rows put in order for
// three full-width stores. Not inlined: its nine constants would take the registers that the
// classification's constants need in the block loop, which then rebuilt them at every block.
template <bool ToFirstZero>
ZQ_AVX2 __attribute__((noinline)) TPlace WriteEscapedRunAvx2(const Byte* In, const Byte* End,
                                                             char* Out) {
    const TVectors V = MakeVectors();
    __m256i X = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(In));
    do {
        __m256i HighDigit, LowDigit;
        Digits(X, V, HighDigit, LowDigit);
        __m256i Rows[3];
#pragma GCC unroll 3
        for (int R = 0; R < 3; ++R)
            Rows[R] = _mm256_or_si256(
                _mm256_or_si256(_mm256_shuffle_epi8(HighDigit, Load32(CEscapeRows.High[R])),
                                _mm256_shuffle_epi8(LowDigit, Load32(CEscapeRows.Low[R]))),
                Load32(CEscapeRows.Percent[R]));
        auto* const O = reinterpret_cast<__m256i*>(Out);
        _mm256_storeu_si256(O, _mm256_permute2x128_si256(Rows[0], Rows[1], 0x20));
        _mm256_storeu_si256(O + 1, _mm256_blend_epi32(Rows[2], Rows[0], 0xF0));
        _mm256_storeu_si256(O + 2, _mm256_permute2x128_si256(Rows[1], Rows[2], 0x31));
        Out += 96;
        In += 32;
        if (End - In < 32)
            break;
        X = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(In));
    } while (_mm256_movemask_epi8(ClassifyAvx2(X, V).Escaped) == -1 &&
             !(ToFirstZero && ZerosAvx2(X)));
    return {In, Out};
}

// Eight bytes' encoding through the spread table. Stores up to 24 bytes past the encoding.
ZQ_AVX2 ZQ_INLINE char* SpreadEight(__m256i Source, unsigned Escaped, const TVectors& V,
                                    char* Out) {
    const __m256i Shuffle = Load32(CSpreads[Escaped].Shuffle);
    const __m256i Spread =
        _mm256_blendv_epi8(_mm256_shuffle_epi8(Source, Shuffle), V.Percent, Shuffle);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out), Spread);
    return Out + 8 + 2 * unsigned(_mm_popcnt_u32(Escaped));
}

// A block with nothing to escape is one store, spaces turned into "+" in the vector; a run of
// blocks of escapes only is the fixed pattern; any other block is spread with shuffles, eight
// bytes at a time. Returns where the next block starts, or End where the query ended in the
// block. Stores up to 24 bytes past the encoding. With Written, the block's first bytes are
// written already and Out stands after them.
// X is the block, which a caller may have read in its own way; otherwise it is read from In.
template <bool ToFirstZero>
ZQ_AVX2 ZQ_INLINE TPlace WriteBlockAvx2(const Byte* In, const Byte* End, char* Out,
                                        const TVectors& V, unsigned Written, __m256i X) {
    const TClasses C = ClassifyAvx2(X, V);
    const __m256i Kept = _mm256_add_epi8(X, _mm256_and_si256(C.Spaces, V.SpaceToPlus));
    const unsigned Escaped = unsigned(_mm256_movemask_epi8(C.Escaped));
    if (Written)
        Out -= Written + 2 * unsigned(_mm_popcnt_u32(Escaped & ((1u << Written) - 1)));
    if (Escaped == 0) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out), Kept);
        return {In + 32, Out + 32};
    }
    const unsigned Zeros = ToFirstZero ? ZerosAvx2(X) : 0;
    if (Escaped == ~0u && !Zeros)
        return WriteEscapedRunAvx2<ToFirstZero>(In, End, Out);
    __m256i HighDigit, LowDigit;
    Digits(X, V, HighDigit, LowDigit);
    // Each lane's two groups of eight as [first characters | low digits], each group then
    // copied into both lanes so that one in-lane shuffle can place all of its up to 24 bytes.
    const __m256i First = _mm256_blendv_epi8(Kept, HighDigit, C.Escaped);
    const __m256i Even = _mm256_unpacklo_epi64(First, LowDigit); // groups 0 and 2
    const __m256i Odd = _mm256_unpackhi_epi64(First, LowDigit);  // groups 1 and 3
    char* const Start = Out;
    Out = SpreadEight(_mm256_permute4x64_epi64(Even, 0x44), Escaped & 0xFF, V, Out);
    Out = SpreadEight(_mm256_permute4x64_epi64(Odd, 0x44), (Escaped >> 8) & 0xFF, V, Out);
    Out = SpreadEight(_mm256_permute4x64_epi64(Even, 0xEE), (Escaped >> 16) & 0xFF, V, Out);
    Out = SpreadEight(_mm256_permute4x64_epi64(Odd, 0xEE), Escaped >> 24, V, Out);
    if (Zeros) {
        // The query ends here: what was written for the bytes from its end on is left behind.
        const unsigned Before = (Zeros & (0u - Zeros)) - 1;
        return {End, Start + _mm_popcnt_u32(Before) + 2 * _mm_popcnt_u32(Escaped & Before)};
    }
    return {In + 32, Out};
}

template <bool ToFirstZero>
ZQ_AVX2 ZQ_INLINE TPlace WriteBlockAvx2(const Byte* In, const Byte* End, char* Out,
                                        const TVectors& V, unsigned Written = 0) {
    return WriteBlockAvx2<ToFirstZero>(In, End, Out, V, Written,
                                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(In)));
}

// A query of at least one block; returns the end of what it wrote. Inlined, as each short
// path's own: called, it cost a short query a second prologue, a sixteenth of its instructions.
template <bool ToFirstZero>
ZQ_AVX2 ZQ_INLINE char* WriteAvx2(const Byte* In, size_t Size, char* Out) {
    const Byte* const End = In + Size;
    const TVectors V = MakeVectors();
    TPlace At{In, Out};
    while (End - At.In >= 32)
        At = WriteBlockAvx2<ToFirstZero>(At.In, End, At.Out, V);
    // The rest as the last 32 bytes of the query: the bytes already written are written again,
    // the same, which costs less than taking the rest one byte at a time. Those bytes hold no
    // zero, or the loop would have ended at it.
    if (At.In != End)
        At = WriteBlockAvx2<ToFirstZero>(End - 32, End, At.Out, V, unsigned(At.In - (End - 32)));
    return At.Out;
}

// The indexes 0 to N - 1, then N of 0x80: the N from place K on are the shuffle that moves N
// bytes K places towards the start, with zeros after them.
template <size_t N> constexpr std::array<Byte, 2 * N> MakeSlide() {
    std::array<Byte, 2 * N> T{};
    for (size_t I = 0; I < 2 * N; ++I)
        T[I] = I < N ? Byte(I) : 0x80;
    return T;
}
constexpr std::array<Byte, 32> CSlide16 = MakeSlide<16>();
constexpr std::array<Byte, 16> CSlide8 = MakeSlide<8>();

ZQ_AVX2 ZQ_INLINE __m128i Load16(const Byte* P) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
}
ZQ_AVX2 ZQ_INLINE __m128i Load8(const Byte* P) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(P));
}

// Less than a block, from 8 bytes on, as a block with zeros after the query, which end it:
// read in two loads that overlap in the middle, the second shifted into place, so that nothing
// past the query is read. Copied into a block on the stack instead, it was read back before
// the copy's stores had reached the cache, which cost more than encoding it byte by byte.
ZQ_AVX2 ZQ_INLINE __m256i LoadShortAvx2(const Byte* In, size_t Size) {
    if (Size >= 16) {
        const __m128i Rest =
            _mm_shuffle_epi8(Load16(In + Size - 16), Load16(CSlide16.data() + 32 - Size));
        return _mm256_inserti128_si256(_mm256_castsi128_si256(Load16(In)), Rest, 1);
    }
    const __m128i Rest = _mm_shuffle_epi8(Load8(In + Size - 8), Load8(CSlide8.data() + 16 - Size));
    return _mm256_zextsi128_si256(_mm_unpacklo_epi64(Load8(In), Rest));
}

// Queries of up to this many bytes are not measured but written into a buffer on the stack.
constexpr size_t CShortQuery = 512;

// Short queries, most of them, are encoded into a buffer on the stack and copied out once at
// their length: a std::string cannot be allocated without being cleared, and for them a pass
// to measure the encoding first cost more than the copy. One of 8 to 31 bytes is written as
// one block, a shorter one byte by byte.
ZQ_AVX2 ZQ_INLINE char* WriteShortAvx2(const Byte* In, size_t Size, char* Out) {
    if (Size >= 32)
        return WriteAvx2<true>(In, Size, Out);
    if (Size < 8)
        return WriteBytesToZero(In, In + Size, Out);
    return WriteBlockAvx2<true>(nullptr, nullptr, Out, MakeVectors(), 0, LoadShortAvx2(In, Size))
        .Out;
}

constexpr size_t CShortRoom = 3 * CShortQuery + CStoreSlack;

// The encoding alone, and put between the texts of a URL. Not inlined into their callers,
// which then saved and restored the registers of the long queries' path for every short query.

ZQ_AVX2 __attribute__((noinline)) AnsiString EncodeShortAvx2(const Byte* In, size_t Size) {
    char Buffer[CShortRoom];
    return AnsiString(Buffer, WriteShortAvx2(In, Size, Buffer));
}

ZQ_AVX2 __attribute__((noinline)) AnsiString JoinShortAvx2(std::string_view Before, const Byte* In,
                                                           size_t Size, std::string_view After) {
    char Buffer[CShortRoom];
    const char* const End = WriteShortAvx2(In, Size, Buffer);
    return Joined(Before, std::string_view(Buffer, size_t(End - Buffer)), After);
}

// Longer ones are measured, so that the result is allocated once at its size, and written in
// place.
ZQ_AVX2 __attribute__((noinline)) AnsiString JoinLongAvx2(std::string_view Before, const Byte* In,
                                                          size_t Size, std::string_view After) {
    const TMeasure M = MeasureAvx2(In, Size);
    if (M.Length <= CShortQuery) // a zero byte early in a long text
        return JoinShortAvx2(Before, In, M.Length, After);
    // Nothing to change: the query is its own encoding, one copy.
    if (M.Escaped == 0 && !M.Spaces)
        return Joined(Before, std::string_view(reinterpret_cast<const char*>(In), M.Length), After);
    AnsiString Result = RoomAfter(Before, M.Encoded() + CStoreSlack, After.size());
    WriteAvx2<false>(In, M.Length, Result.data() + Before.size());
    Result.resize(Before.size() + M.Encoded());
    Result += After;
    return Result;
}

// The encoding alone of a long query, called without the empty texts around it, whose room on
// the stack each short query's call set up too.
ZQ_AVX2 __attribute__((noinline)) AnsiString EncodeLongAvx2(const Byte* In, size_t Size) {
    return JoinLongAvx2({}, In, Size, {});
}

// Whether the processor has AVX2: 1 or 0, found at the first query (-1 before). Not found as
// the library is loaded, which would put this file's code among what every start runs; nor in
// a guarded local, whose guard cost each query a test and the registers to keep across it.
// Threads that find it at once find the same.
std::atomic<signed char> GHasAvx2{-1};

void FindAvx2() {
    __builtin_cpu_init();
    GHasAvx2.store(__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt"),
                   std::memory_order_relaxed);
}

AnsiString EncodeFirstQuery(const AnsiString& Query);
AnsiString EncodeFirstQueryBetween(std::string_view Before, const AnsiString& Query,
                                   std::string_view After);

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

namespace {
// Without AVX2 a pass to measure costs more than it saves: the result gets room for the
// longest encoding and is cut to what was written.
size_t PortableLength(const AnsiString& Query) {
    const void* Zero = std::memchr(Query.data(), 0, Query.size());
    return Zero ? size_t(static_cast<const char*>(Zero) - Query.data()) : Query.size();
}

char* WritePortable(const AnsiString& Query, size_t Length, char* Out) {
    const auto* In = reinterpret_cast<const Byte*>(Query.data());
#if ZQ_X86
    return WriteSse2(In, Length, Out);
#else
    return WriteEights(In, Length, Out);
#endif
}
} // namespace

AnsiString EncodeSearchQueryPortable(const AnsiString& Query) {
    const size_t Length = PortableLength(Query);
    AnsiString Result(3 * Length + CStoreSlack, '\0');
    Result.resize(size_t(WritePortable(Query, Length, Result.data()) - Result.data()));
    return Result;
}

AnsiString EncodeSearchQueryBetweenPortable(std::string_view Before, const AnsiString& Query,
                                            std::string_view After) {
    const size_t Length = PortableLength(Query);
    AnsiString Result = RoomAfter(Before, 3 * Length + CStoreSlack, After.size());
    Result.resize(
        size_t(WritePortable(Query, Length, Result.data() + Before.size()) - Result.data()));
    Result += After;
    return Result;
}

// The first query finds whether the processor has AVX2 in a call of its own, and is then
// encoded anew: kept across the finding in the encoders themselves, the query cost every
// later one registers saved and restored.
AnsiString EncodeSearchQuery(const AnsiString& Query) {
#if ZQ_X86
    const auto* In = reinterpret_cast<const Byte*>(Query.data());
    switch (GHasAvx2.load(std::memory_order_relaxed)) {
    case 1:
        return Query.size() <= CShortQuery ? EncodeShortAvx2(In, Query.size())
                                           : EncodeLongAvx2(In, Query.size());
    case -1:
        return EncodeFirstQuery(Query);
    }
#endif
    return EncodeSearchQueryPortable(Query);
}

AnsiString EncodeSearchQueryBetween(std::string_view Before, const AnsiString& Query,
                                    std::string_view After) {
#if ZQ_X86
    const auto* In = reinterpret_cast<const Byte*>(Query.data());
    switch (GHasAvx2.load(std::memory_order_relaxed)) {
    case 1:
        return Query.size() <= CShortQuery ? JoinShortAvx2(Before, In, Query.size(), After)
                                           : JoinLongAvx2(Before, In, Query.size(), After);
    case -1:
        return EncodeFirstQueryBetween(Before, Query, After);
    }
#endif
    return EncodeSearchQueryBetweenPortable(Before, Query, After);
}

#if ZQ_X86
namespace {
__attribute__((noinline, cold)) AnsiString EncodeFirstQuery(const AnsiString& Query) {
    FindAvx2();
    return EncodeSearchQuery(Query);
}

__attribute__((noinline, cold)) AnsiString
EncodeFirstQueryBetween(std::string_view Before, const AnsiString& Query, std::string_view After) {
    FindAvx2();
    return EncodeSearchQueryBetween(Before, Query, After);
}
} // namespace
#endif
