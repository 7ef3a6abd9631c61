#pragma once
// Strings, the base exception class and the letter-case helper of the platform layer.
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "VclExport.h"

// 8-bit text in the system code page, which on a Linux desktop is UTF-8.
using AnsiString = std::string;

class VCL_EXPORT Exception : public std::runtime_error {
public:
    explicit Exception(const AnsiString& Msg) : std::runtime_error(Msg) {}
    AnsiString Message() const { return what(); }
};

// Letter case aside, Unicode-aware (simple case folding per character, so "Ärger" equals
// "ärger" while "Straße" and "STRASSE" stay different). The string list, the query history
// and the browser history all compare through this one helper.
VCL_EXPORT bool SameText(std::string_view A, std::string_view B);
// The same comparison of Qt's text, without converting it unless it holds non-ASCII text.
VCL_EXPORT bool SameText(const QString& A, const QString& B);
// The folded form SameText compares, usable as a hash key.
VCL_EXPORT AnsiString FoldCase(std::string_view S);
// A hash of FoldCase(S), without building it for ASCII text: names that SameText finds equal
// hash alike.
VCL_EXPORT uint64_t FoldedHash(std::string_view S);

// Conversions at the boundary to Qt and the browser control, and nowhere else.
inline QString ToWide(std::string_view S) {
    return QString::fromUtf8(S.data(), qsizetype(S.size()));
}
inline AnsiString FromWide(const QString& S) {
    return S.toUtf8().toStdString();
}
// For showing text that may not be UTF-8 (a name in a file another program wrote): valid
// UTF-8 as it is, and each byte of no valid sequence as its Latin-1 character, or as "\xNN"
// where that would be a control character (0x80 to 0x9F).
VCL_EXPORT QString ToReadableWide(std::string_view S);
