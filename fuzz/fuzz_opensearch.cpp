// Any bytes as a description: either a clear refusal or an engine that can be searched with
// (an http or https address with a place for the query), and that engine written as a
// description reads back as itself.
#include <cstdint>
#include <cstdlib>

#include "OpenSearch.h"

namespace {
bool Searchable(const AnsiString& Search) {
    const QString Address = ToWide(Search).trimmed();
    return Search.find("%s") != AnsiString::npos &&
           (Address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
            Address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const QByteArray Document(reinterpret_cast<const char*>(Data), qsizetype(Size));
    TOpenSearchEngine Engine;
    try {
        Engine = ReadOpenSearchDescription(Document);
    } catch (const EOpenSearchError&) {
        return 0;
    }
    if (Engine.Name.empty() || !Searchable(Engine.SearchString) ||
        (!Engine.Suggestions.empty() && !Searchable(Engine.Suggestions)))
        std::abort();
    QByteArray Written;
    try {
        Written = WriteOpenSearchDescription(Engine);
    } catch (const EOpenSearchError&) {
        return 0; // a name or address with control characters
    }
    const TOpenSearchEngine Back = ReadOpenSearchDescription(Written);
    if (Back.Name != Engine.Name || Back.SearchString != Engine.SearchString ||
        Back.Suggestions != Engine.Suggestions)
        std::abort();
    return 0;
}
