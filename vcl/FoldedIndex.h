#pragma once
// Positions looked up by name, letter case aside, for the string list and the INI file. The
// names stay where their owner keeps them: the table holds only positions and hashes, so
// building it allocates no string per name and a lookup folds nothing for ASCII names.
#include <cstdint>
#include <string_view>
#include <vector>

#include "Text.h"

class TFoldedIndex {
public:
    size_t Count() const { return FCount; }
    void Reserve(size_t Names) {
        if (Names * 2 > FSlots.size())
            Rehash(Names * 2);
    }

    // The position of Name, or -1. Same(Position, Name) tells whether the name at Position is
    // Name, letter case aside.
    template <class SameName> int Find(std::string_view Name, SameName&& Same) const {
        if (FCount == 0)
            return -1;
        const uint32_t Hash = uint32_t(FoldedHash(Name));
        for (size_t I = Hash & (FSlots.size() - 1);; I = (I + 1) & (FSlots.size() - 1)) {
            const TSlot& S = FSlots[I];
            if (S.Taken == Empty)
                return -1;
            if (S.Hash == Hash && Same(S.Taken - 1, Name))
                return int(S.Taken - 1);
        }
    }

    // Adds Position under Name unless the name is there already; false when it is.
    template <class SameName> bool Add(std::string_view Name, uint32_t Position, SameName&& Same) {
        if ((FCount + 1) * 2 > FSlots.size())
            Rehash(FSlots.empty() ? 16 : FSlots.size() * 2);
        const uint32_t Hash = uint32_t(FoldedHash(Name));
        for (size_t I = Hash & (FSlots.size() - 1);; I = (I + 1) & (FSlots.size() - 1)) {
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

private:
    // A slot holds its position plus one, so that an empty table is all zeros and is made
    // as cheaply as memory is cleared.
    static constexpr uint32_t Empty = 0;
    struct TSlot {
        uint32_t Hash = 0;
        uint32_t Taken = Empty;
    };

    // At least MinSlots slots, a power of two; the stored hashes place the entries again.
    void Rehash(size_t MinSlots) {
        size_t Size = 16;
        while (Size < MinSlots)
            Size *= 2;
        std::vector<TSlot> Old(Size);
        Old.swap(FSlots);
        for (const TSlot& S : Old) {
            if (S.Taken == Empty)
                continue;
            size_t I = S.Hash & (Size - 1);
            while (FSlots[I].Taken != Empty)
                I = (I + 1) & (Size - 1);
            FSlots[I] = S;
        }
    }

    std::vector<TSlot> FSlots;
    size_t FCount = 0;
};
