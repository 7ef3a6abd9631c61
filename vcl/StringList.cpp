#include "StringList.h"

#include <optional>

#include "FoldedIndex.h"

namespace {

// A line's name is its text before the first "="; a line without one has no name, and no
// lookup by name finds it (not even the empty name, which "=value" has).
std::optional<std::string_view> NameOf(std::string_view Line) {
    const size_t Eq = Line.find('=');
    if (Eq == std::string_view::npos)
        return std::nullopt;
    return Line.substr(0, Eq);
}

// Below this size a scan is cheaper than building the index.
constexpr int IndexThreshold = 32;

} // namespace

// Folded name -> first line of that name (or whole line -> first such line). Appends keep it
// current; any other change drops it and the next lookup rebuilds it, so loading a list name by
// name, or adding lines that are looked up first, stays linear.
struct TStringList::NameIndex {
    TFoldedIndex First;
};

namespace {
// Whether line P of Lines has the name Name, letter case aside.
struct TLineHasName {
    const std::vector<AnsiString>& Lines;
    bool operator()(uint32_t P, std::string_view Name) const {
        const auto Own = NameOf(Lines[P]);
        return Own && SameText(*Own, Name);
    }
};
// Whether line P of Lines is Line, letter case aside.
struct TLineIs {
    const std::vector<AnsiString>& Lines;
    bool operator()(uint32_t P, std::string_view Line) const { return SameText(Lines[P], Line); }
};
} // namespace

TStringList::TStringList() = default;
TStringList::~TStringList() = default;
TStringList::TStringList(const TStringList& Other) : FLines(Other.FLines) {}

TStringList& TStringList::operator=(const TStringList& Other) {
    if (this != &Other) {
        FLines = Other.FLines;
        Changed();
    }
    return *this;
}

static void CheckIndex(int Index, int Count) {
    if (Index < 0 || Index >= Count)
        throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
}

const AnsiString& TStringList::Strings(int Index) const {
    CheckIndex(Index, Count());
    return FLines[size_t(Index)];
}

void TStringList::SetStrings(int Index, const AnsiString& S) {
    CheckIndex(Index, Count());
    FLines[size_t(Index)] = S;
    Changed();
}

int TStringList::Add(const AnsiString& S) {
    return Append(AnsiString(S));
}

void TStringList::Reserve(int Lines) {
    if (Lines > 0)
        FLines.reserve(size_t(Lines));
}

int TStringList::Append(AnsiString&& S) {
    FLines.push_back(std::move(S));
    const int Index = Count() - 1;
    if (FNameIndex)
        if (const auto Name = NameOf(FLines.back()))
            FNameIndex->First.Add(*Name, uint32_t(Index), TLineHasName{FLines});
    if (FLineIndex)
        FLineIndex->First.Add(FLines.back(), uint32_t(Index), TLineIs{FLines});
    return Index;
}

void TStringList::Insert(int Index, const AnsiString& S) {
    if (Index < 0 || Index > Count())
        throw Exception("List index out of bounds (" + std::to_string(Index) + ")");
    FLines.insert(FLines.begin() + Index, S);
    Changed();
}

void TStringList::Delete(int Index) {
    CheckIndex(Index, Count());
    FLines.erase(FLines.begin() + Index);
    Changed();
}

void TStringList::Clear() {
    FLines.clear();
    Changed();
}

void TStringList::Exchange(int A, int B) {
    CheckIndex(A, Count());
    CheckIndex(B, Count());
    std::swap(FLines[size_t(A)], FLines[size_t(B)]);
    Changed();
}

int TStringList::IndexOf(std::string_view S) const {
    if (!FLineIndex && Count() < IndexThreshold) {
        for (size_t I = 0; I < FLines.size(); ++I)
            if (SameText(FLines[I], S))
                return int(I);
        return -1;
    }
    if (!FLineIndex) {
        FLineIndex = std::make_unique<NameIndex>();
        FLineIndex->First.Reserve(FLines.size());
        for (size_t I = 0; I < FLines.size(); ++I)
            FLineIndex->First.Add(FLines[I], uint32_t(I), TLineIs{FLines});
    }
    return FLineIndex->First.Find(S, TLineIs{FLines});
}

AnsiString TStringList::Names(int Index) const {
    return AnsiString(NameOf(Strings(Index)).value_or(std::string_view()));
}

AnsiString TStringList::ValueFromIndex(int Index) const {
    const AnsiString& Line = Strings(Index);
    const size_t Eq = Line.find('=');
    return Eq == AnsiString::npos ? AnsiString() : Line.substr(Eq + 1);
}

int TStringList::IndexOfName(std::string_view Name) const {
    if (!FNameIndex && Count() < IndexThreshold) {
        for (size_t I = 0; I < FLines.size(); ++I)
            if (const auto Own = NameOf(FLines[I]); Own && SameText(*Own, Name))
                return int(I);
        return -1;
    }
    if (!FNameIndex) {
        FNameIndex = std::make_unique<NameIndex>();
        FNameIndex->First.Reserve(FLines.size());
        for (size_t I = 0; I < FLines.size(); ++I)
            if (const auto Own = NameOf(FLines[I]))
                FNameIndex->First.Add(*Own, uint32_t(I), TLineHasName{FLines});
    }
    return FNameIndex->First.Find(Name, TLineHasName{FLines});
}

AnsiString TStringList::Values(std::string_view Name) const {
    const int I = IndexOfName(Name);
    return I < 0 ? AnsiString() : ValueFromIndex(I);
}

void TStringList::SetValues(std::string_view Name, std::string_view Value) {
    const int I = IndexOfName(Name);
    if (Value.empty()) {
        if (I >= 0)
            Delete(I);
        return;
    }
    AnsiString Line;
    Line.reserve(Name.size() + 1 + Value.size());
    Line.append(Name).append(1, '=').append(Value);
    if (I >= 0) {
        // Same name letter case aside, so the name index still holds; the line index does not.
        FLines[size_t(I)] = std::move(Line);
        FLineIndex.reset();
    } else
        Append(std::move(Line));
}

void TStringList::TRefill::Add(std::string_view Name, std::string_view Value) {
    std::vector<AnsiString>& Lines = FList.FLines;
    const size_t Size = Name.size() + 1 + Value.size();
    AnsiString& Line = FFilled < Lines.size() ? Lines[FFilled] : Lines.emplace_back();
    // A line that does not fit would grow to twice its room, and one in far too much room
    // would keep it: either is made anew at its own size (swapped in, since a move from a short
    // string would copy into the old room and keep it).
    if (Size > Line.capacity() || Line.capacity() > 2 * Size + 16) {
        AnsiString Made;
        Made.reserve(Size);
        Line.swap(Made);
    }
    Line.assign(Name).append(1, '=').append(Value);
    ++FFilled;
}

void TStringList::TRefill::End() {
    if (FEnded)
        return;
    FEnded = true;
    FList.FLines.resize(FFilled);
    FList.Changed();
}

void TStringList::Changed() {
    FNameIndex.reset();
    FLineIndex.reset();
}
