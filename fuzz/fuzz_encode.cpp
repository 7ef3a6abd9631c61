// The encoded query: only the pass-through characters, "+" and "%XX"; its length follows from
// the input; decoding it gives the input back up to the first zero byte. The block paths (the
// one this processor takes and the one for processors without AVX2) give exactly what the
// byte-by-byte encoding below gives, also between the parts of a URL and for the input
// repeated into a long query.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QueryEncoding.h"
#include "SearchEngines.h"

namespace {
bool PassesThrough(unsigned char C) {
    return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') ||
           std::strchr("!$'()*-.@_", C) != nullptr;
}
int HexValue(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    return -1; // lower-case digits are wrong too
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string In(reinterpret_cast<const char*>(Data), Size);
    const std::string Out = EncodeSearchQuery(In);
    const std::string Upto = In.substr(0, In.find('\0'));
    std::string ByteByByte;
    for (unsigned char C : Upto) {
        static const char Hex[] = "0123456789ABCDEF";
        if (PassesThrough(C))
            ByteByByte += char(C);
        else if (C == ' ')
            ByteByByte += '+';
        else
            ByteByByte.append({'%', Hex[C >> 4], Hex[C & 15]});
    }
    if (Out != ByteByByte || EncodeSearchQueryPortable(In) != ByteByByte)
        std::abort();
    // Put between the parts of a search URL, the same encoding.
    const std::string Before = "http://s.example/?q=", After = "&lang=en";
    if (EncodeSearchQueryBetween(Before, In, After) != Before + ByteByByte + After ||
        EncodeSearchQueryBetweenPortable(Before, In, After) != Before + ByteByByte + After)
        std::abort();
    // The text many times over, past the 8 KiB after which the measuring pass of long queries
    // empties its 8-bit counters (inputs that long are seldom made): the encoding repeated.
    // Only for texts of a block or more, so that the many short inputs stay fast to run.
    if (Upto.size() >= 32) {
        std::string Long, LongExpected;
        while (Long.size() < 9000) {
            Long += Upto;
            LongExpected += ByteByByte;
        }
        if (EncodeSearchQuery(Long) != LongExpected)
            std::abort();
    }
    size_t Expected = 0;
    for (unsigned char C : Upto)
        Expected += (PassesThrough(C) || C == ' ') ? 1 : 3;
    if (Out.size() != Expected || Out.size() > 3 * In.size())
        std::abort();
    std::string Decoded;
    for (size_t i = 0; i < Out.size(); ++i) {
        const unsigned char C = static_cast<unsigned char>(Out[i]);
        if (C == '+') {
            Decoded += ' ';
        } else if (C == '%') {
            if (i + 2 >= Out.size())
                std::abort();
            const int Hi = HexValue(Out[i + 1]), Lo = HexValue(Out[i + 2]);
            if (Hi < 0 || Lo < 0)
                std::abort();
            const unsigned char B = static_cast<unsigned char>(Hi * 16 + Lo);
            if (PassesThrough(B) || B == ' ' || B == 0)
                std::abort(); // escaped what should have passed
            Decoded += char(B);
            i += 2;
        } else if (PassesThrough(C)) {
            Decoded += char(C);
        } else {
            std::abort();
        }
    }
    if (Decoded != Upto)
        std::abort();
    return 0;
}
