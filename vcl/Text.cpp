#include "Text.h"

#include "FoldedIndex.h"

#include <QChar>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

inline unsigned char AsciiLower(unsigned char C) {
    return (C >= 'A' && C <= 'Z') ? C + 32 : C;
}

// A folded code point, or an invalid byte kept as itself. Bytes that are not valid UTF-8 never
// equal a code point, so broken text compares bytewise and never crashes the comparison.
constexpr uint32_t InvalidByte = 0x80000000u;

inline bool IsCont(unsigned char C) {
    return (C & 0xC0) == 0x80;
}

// Decodes one token at S[I] (strict UTF-8: no overlongs, no surrogates, nothing above
// U+10FFFF) and advances I past it.
uint32_t NextToken(std::string_view S, size_t& I) {
    const auto* P = reinterpret_cast<const unsigned char*>(S.data());
    const size_t N = S.size();
    const unsigned char C = P[I];
    if (C < 0x80) {
        ++I;
        return C;
    }
    uint32_t Cp = 0;
    size_t Len = 0;
    uint32_t Min = 0;
    if (C >= 0xC2 && C <= 0xDF) {
        Len = 2;
        Cp = C & 0x1F;
        Min = 0x80;
    } else if (C >= 0xE0 && C <= 0xEF) {
        Len = 3;
        Cp = C & 0x0F;
        Min = 0x800;
    } else if (C >= 0xF0 && C <= 0xF4) {
        Len = 4;
        Cp = C & 0x07;
        Min = 0x10000;
    }
    if (Len == 0 || I + Len > N) {
        ++I;
        return InvalidByte | C;
    }
    for (size_t K = 1; K < Len; ++K) {
        if (!IsCont(P[I + K])) {
            ++I;
            return InvalidByte | C;
        }
        Cp = (Cp << 6) | (P[I + K] & 0x3F);
    }
    if (Cp < Min || Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF)) {
        ++I;
        return InvalidByte | C;
    }
    I += Len;
    return Cp;
}

inline uint32_t Fold(uint32_t T) {
    if (T & InvalidByte)
        return T;
    if (T < 0x80)
        return AsciiLower(static_cast<unsigned char>(T));
    return QChar::toCaseFolded(char32_t(T));
}

// Writes token T as FoldCase writes it, at most four bytes, and returns the end.
char* PutToken(char* Out, uint32_t T) {
    if (T & InvalidByte) {
        *Out++ = char(T & 0xFF);
    } else if (T < 0x80) {
        *Out++ = char(T);
    } else if (T < 0x800) {
        *Out++ = char(0xC0 | (T >> 6));
        *Out++ = char(0x80 | (T & 0x3F));
    } else if (T < 0x10000) {
        *Out++ = char(0xE0 | (T >> 12));
        *Out++ = char(0x80 | ((T >> 6) & 0x3F));
        *Out++ = char(0x80 | (T & 0x3F));
    } else {
        *Out++ = char(0xF0 | (T >> 18));
        *Out++ = char(0x80 | ((T >> 12) & 0x3F));
        *Out++ = char(0x80 | ((T >> 6) & 0x3F));
        *Out++ = char(0x80 | (T & 0x3F));
    }
    return Out;
}

// S folded into Out, which has room for twice its size: a token of one byte stays one byte, and
// none takes more than four. Returns the end.
char* FoldInto(std::string_view S, char* Out) {
    for (size_t I = 0; I < S.size();) {
        const auto C = static_cast<unsigned char>(S[I]);
        if (C < 0x80) {
            *Out++ = char(AsciiLower(C));
            ++I;
        } else {
            Out = PutToken(Out, Fold(NextToken(S, I)));
        }
    }
    return Out;
}

// S folded, handed to Use. A name is folded on the stack: a string built for it costs more than
// hashing it. Longer text is folded into memory of its own, not cleared first.
template <class Use> decltype(auto) WithFolded(std::string_view S, Use&& U) {
    char Small[256];
    if (2 * S.size() <= sizeof Small)
        return U(std::string_view(Small, size_t(FoldInto(S, Small) - Small)));
    const auto Large = std::make_unique_for_overwrite<char[]>(2 * S.size());
    return U(std::string_view(Large.get(), size_t(FoldInto(S, Large.get()) - Large.get())));
}

} // namespace

bool SameText(std::string_view A, std::string_view B) {
    // Names and queries are nearly always ASCII: compare bytes until the first non-ASCII one,
    // which is a character boundary in both strings.
    size_t I = 0;
    const size_t N = std::min(A.size(), B.size());
    for (; I < N; ++I) {
        const auto Ca = static_cast<unsigned char>(A[I]);
        const auto Cb = static_cast<unsigned char>(B[I]);
        if ((Ca | Cb) & 0x80)
            break;
        if (AsciiLower(Ca) != AsciiLower(Cb))
            return false;
    }
    if (I == N)
        return A.size() == B.size();
    size_t Ia = I, Ib = I;
    while (Ia < A.size() && Ib < B.size()) {
        if (Fold(NextToken(A, Ia)) != Fold(NextToken(B, Ib)))
            return false;
    }
    return Ia == A.size() && Ib == B.size();
}

bool SameText(const QString& A, const QString& B) {
    const qsizetype N = std::min(A.size(), B.size());
    const QChar* Pa = A.constData();
    const QChar* Pb = B.constData();
    for (qsizetype I = 0; I < N; ++I) {
        const char16_t Ca = Pa[I].unicode(), Cb = Pb[I].unicode();
        // Everything before is ASCII, so I starts a character in both.
        if ((Ca | Cb) >= 0x80)
            return SameText(FromWide(A.mid(I)), FromWide(B.mid(I)));
        if (AsciiLower(static_cast<unsigned char>(Ca)) !=
            AsciiLower(static_cast<unsigned char>(Cb)))
            return false;
    }
    return A.size() == B.size();
}

AnsiString FoldCase(std::string_view S) {
    return WithFolded(S, [](std::string_view Folded) { return AnsiString(Folded); });
}

uint64_t FoldedHash(std::string_view S) {
    using namespace folded;
    TFoldedHasher Hasher;
    const char* P = S.data();
    size_t N = S.size();
    for (; N >= 8; P += 8, N -= 8) {
        uint64_t W;
        std::memcpy(&W, P, 8);
        if (W & HighBits)
            break;
        Hasher.Mix(LowerAscii8(W));
    }
    if (N < 8) {
        const uint64_t W = TFoldedHasher::Tail(P, N);
        if (!(W & HighBits)) {
            Hasher.Mix(LowerAscii8(W) ^ (uint64_t(N) << 56));
            return Hasher.H;
        }
    }
    // Text beyond ASCII: the rest folded as FoldCase folds it. The ASCII words before stand as
    // they would in the folded text, since a whole word of ASCII folds to itself lowered.
    WithFolded(std::string_view(P, N),
               [&](std::string_view Folded) { Hasher.Bytes(Folded.data(), Folded.size()); });
    return Hasher.H;
}

QString ToReadableWide(std::string_view S) {
    QString Out;
    Out.reserve(qsizetype(S.size()));
    for (size_t I = 0; I < S.size();) {
        const uint32_t T = NextToken(S, I);
        if (!(T & InvalidByte)) {
            if (QChar::requiresSurrogates(T)) {
                Out += QChar(QChar::highSurrogate(T));
                Out += QChar(QChar::lowSurrogate(T));
            } else {
                Out += QChar(char16_t(T));
            }
        } else if (const uint32_t Byte = T & 0xFF; Byte >= 0xA0) {
            Out += QChar(char16_t(Byte));
        } else {
            Out += QLatin1String("\\x") + QString::number(Byte, 16).toUpper();
        }
    }
    return Out;
}
