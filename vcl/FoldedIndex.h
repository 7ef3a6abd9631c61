#pragma once
// Positions looked up by name, letter case aside, for the string list and the INI file. The
// names stay where their owner keeps them: the table holds only positions and hashes, so
// building it allocates no string per name and a lookup folds nothing for ASCII names.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "Text.h"

namespace folded {

// Eight bytes at a time, mixed as they come; the bytes are those of the folded text.
struct TFoldedHasher {
    uint64_t H = 0x9E3779B97F4A7C15ull;
    void Mix(uint64_t Word) {
        H = (H ^ Word) * 0xFF51AFD7ED558CCDull;
        H ^= H >> 32;
    }
    void Bytes(const char* P, size_t N) {
        for (; N >= 8; P += 8, N -= 8) {
            uint64_t W;
            std::memcpy(&W, P, 8);
            Mix(W);
        }
        Mix(Tail(P, N) ^ (uint64_t(N) << 56));
    }
    // The last N < 8 bytes as a word, through loads that overlap rather than a copy byte by
    // byte, which the following load would have to wait for.
    static uint64_t Tail(const char* P, size_t N) {
        if (N >= 4) {
            uint32_t Lo, Hi;
            std::memcpy(&Lo, P, 4);
            std::memcpy(&Hi, P + N - 4, 4);
            return Lo | (uint64_t(Hi) << (8 * (N - 4)));
        }
        if (N == 0)
            return 0;
        const auto* B = reinterpret_cast<const unsigned char*>(P);
        return B[0] | (uint64_t(B[N / 2]) << (8 * (N / 2))) | (uint64_t(B[N - 1]) << (8 * (N - 1)));
    }
};

constexpr uint64_t HighBits = 0x8080808080808080ull;

// Upper-case ASCII letters of eight ASCII bytes made lower case in one go.
inline uint64_t LowerAscii8(uint64_t W) {
    constexpr uint64_t Ones = 0x0101010101010101ull;
    const uint64_t AtLeastA = W + (0x80 - 'A') * Ones;
    const uint64_t AboveZ = W + (0x80 - 'Z' - 1) * Ones;
    return W | (((AtLeastA & ~AboveZ) & (0x80 * Ones)) >> 2);
}

// FoldedHash(S), worked out in line for the usual name, ASCII and shorter than 16 bytes, the
// same steps as there; a call costs as much as that hash.
__attribute__((always_inline)) inline uint64_t QuickFoldedHash(std::string_view S) {
    const char* P = S.data();
    const size_t N = S.size();
    TFoldedHasher Hasher;
    if (N < 8) {
        const uint64_t W = TFoldedHasher::Tail(P, N);
        if (!(W & HighBits)) {
            Hasher.Mix(LowerAscii8(W) ^ (uint64_t(N) << 56));
            return Hasher.H;
        }
    } else if (N < 16) {
        uint64_t First;
        std::memcpy(&First, P, 8);
        const uint64_t Rest = TFoldedHasher::Tail(P + 8, N - 8);
        if (!((First | Rest) & HighBits)) {
            Hasher.Mix(LowerAscii8(First));
            Hasher.Mix(LowerAscii8(Rest) ^ (uint64_t(N - 8) << 56));
            return Hasher.H;
        }
    }
    return FoldedHash(S);
}

} // namespace folded

class TFoldedIndex {
public:
    size_t Count() const { return FCount; }
    void Reserve(size_t Names) {
        if (Names * 2 > FSize)
            Rehash(Names * 2);
    }

    // The position of Name, or -1. Same(Position, Name) tells whether the name at Position is
    // Name, letter case aside.
    template <class SameName> int Find(std::string_view Name, SameName&& Same) const {
        if (FCount == 0)
            return -1;
        const uint32_t Hash = uint32_t(folded::QuickFoldedHash(Name));
        for (size_t I = Hash & (FSize - 1);; I = (I + 1) & (FSize - 1)) {
            const TSlot& S = FSlots[I];
            if (S.Taken == Empty)
                return -1;
            if (S.Hash == Hash && Same(S.Taken - 1, Name))
                return int(S.Taken - 1);
        }
    }

    // Adds Position under Name unless the name is there already; false when it is.
    template <class SameName>
    __attribute__((always_inline)) bool Add(std::string_view Name, uint32_t Position,
                                            SameName&& Same) {
        return AddHashed(Name, HashOf(Name), Position, Same);
    }
    static uint32_t HashOf(std::string_view Name) {
        return uint32_t(folded::QuickFoldedHash(Name));
    }
    // Add with Name's HashOf worked out before.
    template <class SameName>
    __attribute__((always_inline)) bool AddHashed(std::string_view Name, uint32_t Hash,
                                                  uint32_t Position, SameName&& Same) {
        if ((FCount + 1) * 2 > FSize) [[unlikely]]
            Rehash(FSize == 0 ? 16 : FSize * 2);
        for (size_t I = Hash & (FSize - 1);; I = (I + 1) & (FSize - 1)) {
            TSlot& S = FSlots[I];
            if (S.Taken == Empty) {
                S = {Hash, Position + 1};
                ++FCount;
                return true;
            }
            if (S.Hash == Hash && Same(S.Taken - 1, Name))
                return false;
        }
    }

    // Has the slot where a name of that hash goes brought into the cache: filling a table
    // larger than the caches otherwise waits for memory at every name. Valid until it grows.
    void Prefetch(uint32_t Hash) const {
        if (FSize)
            __builtin_prefetch(&FSlots[Hash & (FSize - 1)], 1);
    }

private:
    // A slot holds its position plus one, so that an empty table is all zeros and is made
    // as cheaply as memory is cleared.
    static constexpr uint32_t Empty = 0;
    // Without member initialisers, so that a new table is cleared as plain memory.
    struct TSlot {
        uint32_t Hash;
        uint32_t Taken;
    };

    // At least MinSlots slots, a power of two; the stored hashes place the entries again.
    __attribute__((noinline)) void Rehash(size_t MinSlots) {
        size_t Size = 16;
        while (Size < MinSlots)
            Size *= 2;
        // Cleared in one go as memory; a vector's or an array's zero-fill goes slot by slot.
        std::unique_ptr<TSlot[]> Old = std::make_unique_for_overwrite<TSlot[]>(Size);
        std::memset(Old.get(), 0, Size * sizeof(TSlot));
        Old.swap(FSlots);
        const size_t OldSize = std::exchange(FSize, Size);
        for (size_t J = 0; J < OldSize; ++J) {
            const TSlot& S = Old[J];
            if (S.Taken == Empty)
                continue;
            size_t I = S.Hash & (Size - 1);
            while (FSlots[I].Taken != Empty)
                I = (I + 1) & (Size - 1);
            FSlots[I] = S;
        }
    }

    std::unique_ptr<TSlot[]> FSlots;
    size_t FSize = 0;
    size_t FCount = 0;
};
