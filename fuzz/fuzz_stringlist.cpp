// The list's name/value operations against a plain model of the same rules.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "StringList.h"

namespace {
const char* const Pieces[] = {"a", "A", "\xC3\xA4", "\xC3\x84", "=",
                              "b", " ", "\xC3\x9F", "SS",       ""};

// A line without "=" has no name and is never found by one.
int ModelIndexOfName(const std::vector<std::string>& M, const std::string& Name) {
    for (size_t i = 0; i < M.size(); ++i) {
        const size_t Eq = M[i].find('=');
        if (Eq != std::string::npos && SameText(M[i].substr(0, Eq), Name))
            return int(i);
    }
    return -1;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TStringList List;
    std::vector<std::string> Model;
    size_t i = 0;
    auto Next = [&] { return i < Size ? Data[i++] : 0; };
    auto Text = [&] {
        std::string S;
        for (int n = Next() % 4; n > 0; --n)
            S += Pieces[Next() % 10];
        return S;
    };
    while (i < Size) {
        const int Op = Next() % 5;
        const std::string Name = Text();
        const std::string NameNoEq = Name.substr(0, Name.find('='));
        if (Op == 0) { // set a value
            const std::string Value = Text();
            List.SetValues(NameNoEq, Value);
            const int At = ModelIndexOfName(Model, NameNoEq);
            if (Value.empty()) {
                if (At >= 0)
                    Model.erase(Model.begin() + At);
            } else if (At >= 0) {
                Model[size_t(At)] = NameNoEq + "=" + Value;
            } else {
                Model.push_back(NameNoEq + "=" + Value);
            }
        } else if (Op == 1) { // add a raw line
            List.Add(Name);
            Model.push_back(Name);
        } else if (Op == 2 && !Model.empty()) { // delete a line
            const size_t At = Next() % Model.size();
            List.Delete(int(At));
            Model.erase(Model.begin() + long(At));
        } else if (Op == 3 && Model.size() > 1) { // exchange two lines
            const size_t A = Next() % Model.size(), B = Next() % Model.size();
            List.Exchange(int(A), int(B));
            std::swap(Model[A], Model[B]);
        } else if (Op == 4) { // fill anew, in the memory of the lines there were
            TStringList::TRefill Refill(List);
            Model.clear();
            for (int n = Next() % 8; n > 0; --n) {
                // Long enough at times to live on the heap, so that lines grow and shrink.
                const std::string Value = Text() + std::string(Next() % 64, 'v');
                Refill.Add(NameNoEq, Value);
                Model.push_back(NameNoEq + "=" + Value);
            }
        }
        if (List.Lines() != Model)
            std::abort();
        const int At = ModelIndexOfName(Model, NameNoEq);
        std::string Expected;
        if (At >= 0) {
            const std::string& Line = Model[size_t(At)];
            const size_t Eq = Line.find('=');
            Expected = Eq == std::string::npos ? "" : Line.substr(Eq + 1);
        }
        if (List.IndexOfName(NameNoEq) != At || List.Values(NameNoEq) != Expected)
            std::abort();
    }
    return 0;
}
