#pragma once
// Search engines as OpenSearch 1.1 description documents, the form in which sites and browsers
// share them: reading one into an engine of the list, and writing an engine as one.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <vector>

#include "Text.h"

// A document refused, with the reason in words for the user.
class EOpenSearchError : public Exception {
public:
    using Exception::Exception;
};

// One engine as a description gives it: the name, the search string (with "%s" where the
// encoded query goes) and the template of its suggestions (the same form), or empty.
struct TOpenSearchEngine {
    AnsiString Name;
    AnsiString SearchString;
    AnsiString Suggestions;
};

// The largest document read: descriptions are a few hundred bytes.
constexpr qint64 COpenSearchMaxSize = 64 * 1024;

// Reads a description. Throws EOpenSearchError when the document is larger than the cap, is
// not XML, is not an OpenSearch 1.1 description, has no name, has no result page address
// fetched with GET, needs a parameter that cannot be filled, has no place for the search
// terms, or leads anywhere but to an http or https address.
TOpenSearchEngine ReadOpenSearchDescription(const QByteArray& Document);

// Writes Engine as a description that reads back as the same engine. Throws EOpenSearchError
// when the search string has no "%s", which a description cannot express.
QByteArray WriteOpenSearchDescription(const TOpenSearchEngine& Engine);

// A file name for Engine's description, made of the name's letters and digits.
QString OpenSearchFileName(const AnsiString& EngineName);

// Reads the description in the file at Path: only a regular file, and no more than the cap.
// Throws EOpenSearchError naming the file and the reason.
TOpenSearchEngine ReadOpenSearchFile(const QString& Path);

// The folder of the preset engines shipped with the add-in, and those engines sorted by name
// (letter case aside); a file that cannot be read is left out with a warning.
QString PresetFolder();
std::vector<TOpenSearchEngine> PresetEngines();

// A page's link to the description of a search engine it offers.
struct TDescriptionLink {
    QString Title; // the link's title, or the address's host when it has none
    QUrl Url;
};

// A script to run on a page, and the links to descriptions read from what it gives back: only
// http and https ones, each address once.
QString DescriptionLinksScript();
std::vector<TDescriptionLink> DescriptionLinks(const QVariant& ScriptResult);

// The longest a description may take to arrive.
constexpr int COpenSearchTimeoutMs = 5000;

// Fetches the description at Url (http or https only, at most the cap, within the timeout) and
// reads it. Done runs with the engine or Failed with the reason, later, from the event loop,
// unless Context is gone by then.
void FetchOpenSearchDescription(QObject* Context, const QUrl& Url,
                                std::function<void(const TOpenSearchEngine& Engine)> Done,
                                std::function<void(const AnsiString& Reason)> Failed);
