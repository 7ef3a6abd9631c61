#pragma once
// An ordered, unsorted list of text lines with name=value access by the first "=".
#include <memory>
#include <string>
#include <vector>

#include "Text.h"

class VCL_EXPORT TStringList {
public:
    TStringList();
    ~TStringList();
    TStringList(const TStringList&);
    TStringList& operator=(const TStringList&);

    int Count() const { return int(FLines.size()); }
    const AnsiString& Strings(int Index) const; // throws Exception when out of range
    void SetStrings(int Index, const AnsiString& S);
    int Add(const AnsiString& S);
    int Add(AnsiString&& S) { return Append(std::move(S)); }
    // The text built where the list keeps it, without a string to copy or move from.
    int Add(std::string_view S) {
        if (FNameIndex || FLineIndex) // kept current
            return Append(AnsiString(S));
        FLines.emplace_back(S);
        return Count() - 1;
    }
    int Add(const char* S) { return Add(std::string_view(S)); }
    // Room for that many lines in all, so that filling a list allocates once.
    void Reserve(int Lines);
    void Insert(int Index, const AnsiString& S);
    void Delete(int Index);
    void Clear();
    void Exchange(int A, int B);
    // First line equal to S, letter case aside; -1 when none.
    int IndexOf(std::string_view S) const;

    // Name/value access. The name of a line is its text before the first "="; a line without
    // one has an empty name and an empty value and is never found by name. Names are compared
    // letter case aside.
    AnsiString Names(int Index) const;
    AnsiString ValueFromIndex(int Index) const;
    int IndexOfName(std::string_view Name) const;
    // The value of the first line of that name; empty when there is none.
    AnsiString Values(std::string_view Name) const;
    // Non-empty value: the first line of that name becomes Name=Value in place (the name as
    // now given), or a new line is appended. Empty value: the first line of that name goes.
    void SetValues(std::string_view Name, std::string_view Value);

    const std::vector<AnsiString>& Lines() const { return FLines; }

    // Fills a list anew, line by line, in the memory of the lines it held: loading a list
    // again from the same settings then allocates and frees nothing per line, where clearing
    // it first would free every line and allocate it again. Until End (or the end of the
    // refill) the list must not be used otherwise; then the lines not refilled go.
    class VCL_EXPORT TRefill {
    public:
        explicit TRefill(TStringList& List) : FList(List) { List.Changed(); }
        ~TRefill() { End(); }
        TRefill(const TRefill&) = delete;
        TRefill& operator=(const TRefill&) = delete;
        // Adds the line Name=Value.
        void Add(std::string_view Name, std::string_view Value);
        void End();

    private:
        TStringList& FList;
        size_t FFilled = 0;
        bool FEnded = false;
    };

private:
    int Append(AnsiString&& S);
    void Changed();
    std::vector<AnsiString> FLines;
    struct NameIndex;
    mutable std::unique_ptr<NameIndex> FNameIndex; // built on demand, dropped on change
    mutable std::unique_ptr<NameIndex> FLineIndex; // the same for whole lines (IndexOf)
};

using TStrings = TStringList;
