/*
 * Finds what changed between two in-memory copies of a settings file and applies just that to a
 * third, the only copy it modifies. MergeSettings picks the sections whose entries differ;
 * MergeSection reads each into key tables looked up by folded name, works out the resulting keys
 * and then their order, and only after that touches the target. It edits single keys where the
 * order allows and rewrites the section otherwise. Nothing is read from or written to disk here.
 */
#include "SettingsMerge.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// A position in Index serves Items and Folded alike, so the two must grow together. MergeSection
// also fills one with Index alone, for OrderWithin; Find must not be called on that one.
struct TKeys {
    std::vector<std::pair<AnsiString, AnsiString>> Items; // name and value, in file order
    std::vector<AnsiString> Folded;                       // the names letter case aside
    std::unordered_map<AnsiString, size_t> Index;         // folded name to position

    const std::pair<AnsiString, AnsiString>* Find(const AnsiString& Folded) const {
        const auto It = Index.find(Folded);
        return It == Index.end() ? nullptr : &Items[It->second];
    }
};

TKeys ReadKeys(const TMemIniFile& File, const AnsiString& Section) {
    TKeys K;
    if (!File.SectionExists(Section))
        return K;
    File.ForEachEntry(Section, [&K](std::string_view Name, std::string_view Value) {
        AnsiString F = FoldCase(Name);
        // Runs before the two additions below, while the size is still the position about to be
        // filled. Should a name come twice, emplace keeps the first position.
        K.Index.emplace(F, K.Items.size());
        K.Folded.push_back(std::move(F));
        K.Items.emplace_back(AnsiString(Name), AnsiString(Value));
    });
    return K;
}

// Keys of Of in the order of Of, keeping only those that In holds.
std::vector<AnsiString> OrderWithin(const TKeys& Of, const TKeys& In) {
    std::vector<AnsiString> Out;
    for (const AnsiString& F : Of.Folded)
        if (In.Index.count(F))
            Out.push_back(F);
    return Out;
}

// Puts every key of Wanted missing from Order after the nearest key before it in Sequence that
// Order already has, or at the front.
void PlaceMissing(std::vector<AnsiString>& Order, const std::set<AnsiString>& Wanted,
                  const std::vector<AnsiString>& Sequence) {
    std::set<AnsiString> Placed(Order.begin(), Order.end());
    // Keys just placed count as neighbours too, so runs keep their order: Order a,c with Sequence
    // a,x,y,c puts x after a, then y after x.
    for (size_t I = 0; I < Sequence.size(); ++I) {
        const AnsiString& Key = Sequence[I];
        if (!Wanted.count(Key) || Placed.count(Key))
            continue;
        auto At = Order.begin();
        for (size_t J = I; J-- > 0;)
            if (Placed.count(Sequence[J])) {
                At = std::find(Order.begin(), Order.end(), Sequence[J]) + 1;
                break;
            }
        Order.insert(At, Key);
        Placed.insert(Key);
    }
}

void MergeSection(const AnsiString& Section, const TKeys& Base, const TKeys& Ours,
                  TMemIniFile& Theirs) {
    const TKeys Disk = ReadKeys(Theirs, Section);

    // The result: Theirs, less what Ours removed, with what Ours added or changed.
    std::unordered_map<AnsiString, std::pair<AnsiString, AnsiString>> Result;
    for (size_t I = 0; I < Disk.Items.size(); ++I)
        Result.emplace(Disk.Folded[I], Disk.Items[I]);
    std::vector<AnsiString> Removed;
    // erase returns 0 for a key Theirs no longer has, so Removed names only keys that Disk.Find is
    // sure to return when they are deleted below.
    for (const AnsiString& F : Base.Folded)
        if (!Ours.Index.count(F) && Result.erase(F))
            Removed.push_back(F);
    std::vector<AnsiString> Changed;
    for (size_t I = 0; I < Ours.Items.size(); ++I) {
        const auto* Was = Base.Find(Ours.Folded[I]);
        if (!Was || *Was != Ours.Items[I]) {
            Result[Ours.Folded[I]] = Ours.Items[I];
            Changed.push_back(Ours.Folded[I]);
        }
    }
    if (Removed.empty() && Changed.empty() && OrderWithin(Ours, Base) == OrderWithin(Base, Ours))
        return;

    std::set<AnsiString> Wanted;
    for (const auto& [F, Item] : Result)
        Wanted.insert(F);
    std::vector<AnsiString> Order;
    // Only keys both sides hold are compared, so additions and removals are no reordering: Base
    // a,b,c against Ours a,n,c gives a,c both ways.
    const bool Reordered = OrderWithin(Ours, Base) != OrderWithin(Base, Ours);
    TKeys Kept; // the result's keys, for OrderWithin
    for (const AnsiString& F : Wanted)
        Kept.Index.emplace(F, 0);
    // With Base a,b, Ours b,a and Disk a,x,b the order starts as b,a and x goes in after a: b,a,x.
    if (Reordered) {
        Order = OrderWithin(Ours, Kept);
        PlaceMissing(Order, Wanted, Disk.Folded);
    } else {
        Order = OrderWithin(Disk, Kept);
        PlaceMissing(Order, Wanted, Ours.Folded);
    }

    // Theirs' lines stay untouched when the order allows: its surviving keys in its order,
    // new ones after them.
    std::vector<AnsiString> Surviving = OrderWithin(Disk, Kept);
    // Holds when the surviving keys lead in their old order: a,b fits a,b,n, while a,n,b makes the
    // section be rewritten.
    const bool InPlace = std::equal(Surviving.begin(), Surviving.end(), Order.begin());
    if (InPlace) {
        for (const AnsiString& F : Removed)
            Theirs.DeleteKey(Section, Disk.Find(F)->first);
        for (const AnsiString& F : Order) {
            const auto& [Name, Value] = Result.at(F);
            const auto* Now = Disk.Find(F);
            if (!Now || *Now != std::pair(Name, Value))
                Theirs.WriteString(Section, Name, Value);
        }
    } else {
        Theirs.EraseSection(Section);
        for (const AnsiString& F : Order)
            Theirs.WriteString(Section, Result.at(F).first, Result.at(F).second);
    }
    if (Order.empty())
        Theirs.EraseSection(Section);
}

} // namespace

void MergeSettings(const TMemIniFile& Base, const TMemIniFile& Ours, TMemIniFile& Theirs) {
    TStringList Names;
    std::vector<AnsiString> Sections;
    std::set<AnsiString> Seen;
    // Base adds the sections Ours erased. A section only Theirs has is never visited and so stays
    // as it is.
    for (const TMemIniFile* F : {&Ours, &Base}) {
        F->ReadSections(Names);
        for (const AnsiString& S : Names.Lines())
            if (Seen.insert(FoldCase(S)).second)
                Sections.push_back(S);
    }
    for (const AnsiString& S : Sections) {
        const TKeys B = ReadKeys(Base, S);
        const TKeys O = ReadKeys(Ours, S);
        // Items compares the order as well, so a section that was merely reordered is merged too.
        if (B.Items != O.Items)
            MergeSection(S, B, O, Theirs);
    }
}
