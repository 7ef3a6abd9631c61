// Parse, write, parse again: the second reading holds exactly what the first did. Then every
// text read is written into a fresh file, which must give it back byte for byte. One pass over
// each section gives what listing its keys and reading each gives, whatever was done before.
// Every line scan the parser has (the fastest, the portable one, byte by byte) reads the text
// alike, and so it does the text with a line longer than the scan's runs put in its middle.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "IniFile.h"

namespace {
using Model = std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

Model Read(const TMemIniFile& Ini) {
    Model M;
    TStringList Sections, Keys;
    Ini.ReadSections(Sections);
    for (int i = 0; i < Sections.Count(); ++i) {
        auto& Entry = M.emplace_back(Sections.Strings(i), decltype(M)::value_type::second_type{});
        Ini.ReadSection(Sections.Strings(i), Keys);
        for (int k = 0; k < Keys.Count(); ++k)
            Entry.second.emplace_back(Keys.Strings(k),
                                      Ini.ReadString(Sections.Strings(i), Keys.Strings(k), ""));
    }
    return M;
}

// The same model from one pass over each section: it must equal what listing and reading
// give, on a file indexed by the listing (as Read leaves it) and on a fresh one.
Model Visit(const TMemIniFile& Ini) {
    Model M;
    TStringList Sections;
    Ini.ReadSections(Sections);
    for (const auto& S : Sections.Lines()) {
        auto& Entry = M.emplace_back(S, decltype(M)::value_type::second_type{});
        Ini.ForEachEntry(S, [&](std::string_view K, std::string_view V) {
            Entry.second.emplace_back(std::string(K), std::string(V));
        });
    }
    return M;
}
// What a parse of Text with Scan gives: what is read, the warnings, and the text written back.
struct Reading {
    Model M;
    std::vector<std::string> Warnings;
    std::string Written;
    bool operator==(const Reading&) const = default;
};
Reading ReadWith(TIniLineScan Scan, const std::string& Text) {
    SetIniLineScan(Scan);
    TMemIniFile Ini("");
    TStringList Warnings;
    Ini.SetText(Text, &Warnings);
    Reading R{Read(Ini), Warnings.Lines(), Ini.ToText()};
    SetIniLineScan(TIniLineScan::Fastest);
    return R;
}

void CompareScans(const std::string& Text) {
    const Reading ByteByByte = ReadWith(TIniLineScan::ByteByByte, Text);
    if (ReadWith(TIniLineScan::Fastest, Text) != ByteByByte ||
        ReadWith(TIniLineScan::Portable, Text) != ByteByByte)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    CompareScans(Text);
    CompareScans(Text.substr(0, Size / 2) + std::string(4500, Size ? Text[0] : '=') +
                 Text.substr(Size / 2));
    TMemIniFile First("");
    First.SetText(Text);
    TMemIniFile Unlisted("");
    Unlisted.SetText(Text);
    const Model Visited = Visit(Unlisted); // indexed as it goes
    const Model M = Read(First);
    if (Visited != M || Visit(First) != M || Visit(Unlisted) != M)
        std::abort();

    TMemIniFile Second("");
    Second.SetText(First.ToText());
    if (Read(Second) != M)
        std::abort();

    // Whatever the first reading produced, written anew, reads back exactly.
    TMemIniFile Fresh("");
    for (const auto& [Section, Keys] : M)
        for (const auto& [Key, Value] : Keys)
            if (!Key.empty() && !Section.empty() &&
                Fresh.ReadString(Section, Key, "\x01") == "\x01")
                Fresh.WriteString(Section, Key, Value);
    TMemIniFile Back("");
    Back.SetText(Fresh.ToText());
    if (Read(Back) != Read(Fresh) || Visit(Fresh) != Read(Fresh)) // written lines too
        std::abort();
    return 0;
}
