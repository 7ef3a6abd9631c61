/*
 * Turns OpenSearch XML into an engine's address strings and back, and finds such documents in
 * files, preset folders, page links and on the network. Text from each source goes through
 * ReadOpenSearchDescription, where Parse collects the raw fields and Fill makes an address with
 * "%s" from a chosen Url. Writing goes the other way through ToTemplate. Problems are thrown as
 * EOpenSearchError by way of Refuse; the file reader adds the path to the reason, the preset
 * loader logs it and goes on, and the fetch hands it to a callback. No state is kept between
 * calls.
 */
#include "OpenSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "Fetch.h"
#include "SearchEngines.h"

namespace {

// The description format's namespace; one letter is written as an escape, as the shipped
// description files write it as a character reference.
const QString CNamespace = QStringLiteral("http://a9.com/-/\x73pec/opensearch/1.1/");
// Both types are compared exactly with what MediaType returns, so they must stay in lower case and
// without parameters.
const QString CResultType = QStringLiteral("text/html");
const QString CSuggestionType = QStringLiteral("application/x-suggestions+json");
const QString CUtf8 = QStringLiteral("UTF-8");
// Results per page when a template asks for a number: the description has no say in it.
constexpr int CDefaultCount = 10;
// Stands for a parameter left out until the query items around it are known; a description's
// text cannot hold it, as XML forbids the character.
constexpr QChar CDropped(0x0001);

// Does not return, so the code after a failed check may rely on what was checked.
[[noreturn]] void Refuse(const QString& Reason) {
    throw EOpenSearchError(FromWide(Reason));
}

// One Url element as the document gives it: Type is already cut down by MediaType, while Template
// still holds its parameters in braces and Method may be empty.
struct TUrl {
    QString Type, Template, Method;
    int IndexOffset = 1, PageOffset = 1;
};

// What Parse collects, before any choice between several Url elements or encodings. Urls keeps the
// document's order, on which the choice of the first usable one rests.
struct TDescription {
    QString ShortName;
    QStringList InputEncodings, OutputEncodings, Languages;
    std::vector<TUrl> Urls;
};

// Cuts the type at its first ";" so that "Text/HTML; charset=utf-8" gives "text/html". Without a
// ";" the index is -1, for which left() returns the whole text.
QString MediaType(QStringView Type) {
    return Type.left(Type.indexOf(QLatin1Char(';'))).trimmed().toString().toLower();
}

// A missing attribute or one that is not a whole number counts as 1, the standard's default; a
// given 0 is kept.
int Offset(const QXmlStreamAttributes& A, const char* Name) {
    bool Ok = false;
    const int V = A.value(QLatin1String(Name)).toInt(&Ok);
    return Ok ? V : 1;
}

// Walks the root's children once and then reads to the document's end. Errors of the XML reader
// are not checked on the way: they end the loops and are reported together afterwards.
TDescription Parse(const QByteArray& Document) {
    if (Document.size() > COpenSearchMaxSize)
        Refuse(QCoreApplication::translate("OpenSearch", "The description is larger than 64 KiB."));
    QXmlStreamReader Xml(Document);
    TDescription D;
    // False for a document with no root to read, which then falls through to the checks below.
    if (Xml.readNextStartElement()) {
        if (Xml.namespaceUri() != CNamespace ||
            Xml.name() != QLatin1String("OpenSearchDescription"))
            Refuse(QCoreApplication::translate(
                "OpenSearch", "The document is not an OpenSearch 1.1 description."));
        while (Xml.readNextStartElement()) {
            if (Xml.namespaceUri() != CNamespace) {
                // Passes over the element with everything in it. Otherwise the next call would
                // step into its children and take a nested one for a child of the root.
                Xml.skipCurrentElement();
                continue;
            }
            const QStringView Name = Xml.name();
            if (Name == QLatin1String("ShortName")) {
                // Markup inside the name is tolerated and its text kept, where the plain
                // readElementText() calls below raise an XML error at a child element. Of several
                // names the last one stays.
                D.ShortName = Xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (Name == QLatin1String("InputEncoding")) {
                D.InputEncodings << Xml.readElementText().trimmed();
            } else if (Name == QLatin1String("OutputEncoding")) {
                D.OutputEncodings << Xml.readElementText().trimmed();
            } else if (Name == QLatin1String("Language")) {
                D.Languages << Xml.readElementText().trimmed();
            } else if (Name == QLatin1String("Url")) {
                // The attributes are taken before skipCurrentElement() moves the reader on, as
                // they belong to the start tag it stands at.
                const QXmlStreamAttributes A = Xml.attributes();
                D.Urls.push_back({MediaType(A.value(QLatin1String("type"))),
                                  A.value(QLatin1String("template")).toString(),
                                  A.value(QLatin1String("method")).toString(),
                                  Offset(A, "indexOffset"), Offset(A, "pageOffset")});
                Xml.skipCurrentElement();
            } else {
                Xml.skipCurrentElement();
            }
        }
    }
    // The loop above stops at the root's end tag. Reading on finds errors after it, such as a
    // second root element, so that a document is accepted only when it is well-formed as a whole.
    while (!Xml.atEnd() && !Xml.hasError())
        Xml.readNext();
    if (Xml.hasError())
        Refuse(QCoreApplication::translate("OpenSearch",
                                           "The document is not well-formed XML (line %1: %2).")
                   .arg(Xml.lineNumber())
                   .arg(Xml.errorString()));
    // Blanks are trimmed just for this test; the name itself is returned as it was written.
    if (D.ShortName.trimmed().isEmpty())
        Refuse(QCoreApplication::translate("OpenSearch",
                                           "The description gives no name (ShortName)."));
    return D;
}

// The encoding the description asks for; UTF-8, which queries are sent in, where it is offered.
QString Encoding(const QStringList& Offered) {
    // For "ISO-8859-1" and "utf-8" the answer is "UTF-8", whatever their order and letter case;
    // for "ISO-8859-1" alone it is that one.
    if (Offered.isEmpty() || Offered.contains(CUtf8, Qt::CaseInsensitive))
        return CUtf8;
    return Offered.first();
}

// The template with its parameters filled in and "%s" for the search terms. Unknown optional
// parameters go, with their query item when they are all of its value; an unknown required
// one refuses the template.
QString Fill(const TUrl& Url, const TDescription& D) {
    // Gives the value of a parameter whose name has already lost its "?"; names are matched with
    // their letter case. No value means an unknown name, and the caller then decides by the "?"
    // whether to drop the parameter or refuse.
    const auto Value = [&](const QString& Name) -> std::optional<QString> {
        if (Name == QLatin1String("inputEncoding"))
            return Encoding(D.InputEncodings);
        if (Name == QLatin1String("outputEncoding"))
            return Encoding(D.OutputEncodings);
        // "*" is the standard's word for any language.
        if (Name == QLatin1String("language"))
            return D.Languages.isEmpty() ? QStringLiteral("*") : D.Languages.first();
        if (Name == QLatin1String("count"))
            return QString::number(CDefaultCount);
        if (Name == QLatin1String("startIndex"))
            return QString::number(Url.IndexOffset);
        if (Name == QLatin1String("startPage"))
            return QString::number(Url.PageOffset);
        return std::nullopt;
    };
    // The text between the braces may hold no brace itself, so in "{a{b}" just "{b}" is a
    // parameter and the first brace stays as text.
    static const QRegularExpression Parameter(QStringLiteral("\\{([^{}]*)\\}"));
    QString Filled;
    bool HasTerms = false;
    // The end of the last parameter handled: each round copies the plain text from here up to the
    // next match, and the text after the last match is added behind the loop.
    qsizetype At = 0;
    for (auto It = Parameter.globalMatch(Url.Template); It.hasNext();) {
        const QRegularExpressionMatch M = It.next();
        Filled += QStringView(Url.Template).mid(At, M.capturedStart() - At);
        At = M.capturedEnd();
        QString Name = M.captured(1);
        const bool Optional = Name.endsWith(QLatin1Char('?'));
        if (Optional)
            Name.chop(1);
        if (Name == QLatin1String("searchTerms")) {
            HasTerms = true;
            Filled += QLatin1String("%s");
        } else if (const std::optional<QString> V = Value(Name)) {
            // Values are encoded because they may come from the document: an "&" or "#" in a
            // language name would otherwise split the address. "UTF-8" comes out unchanged.
            Filled += ToWide(EncodeSearchQuery(FromWide(*V)));
        } else if (Optional) {
            Filled += CDropped;
        } else {
            Refuse(QCoreApplication::translate(
                       "OpenSearch",
                       "The description needs the parameter \"%1\", which cannot be filled in.")
                       .arg(Name));
        }
    }
    Filled += QStringView(Url.Template).mid(At);
    if (!HasTerms)
        Refuse(QCoreApplication::translate(
            "OpenSearch", "The description's address has no place for the search terms "
                          "({searchTerms})."));

    const qsizetype Query = Filled.indexOf(QLatin1Char('?'));
    if (Query >= 0 && Filled.contains(CDropped)) {
        // The fragment is set aside first, or it would count as part of the last item and keep
        // that item from matching.
        const qsizetype Fragment = Filled.indexOf(QLatin1Char('#'), Query);
        const QString Tail = Fragment >= 0 ? Filled.mid(Fragment) : QString();
        QStringList Items = Filled.mid(Query + 1, Fragment >= 0 ? Fragment - Query - 1 : -1)
                                .split(QLatin1Char('&'));
        const auto Gone = std::remove_if(Items.begin(), Items.end(), [](const QString& Item) {
            // An item without "=" is compared whole, since -1 + 1 starts at 0, so a bare "{foo?}"
            // goes too. One with other text beside the marker, such as "x=a{foo?}", stays.
            return Item.mid(Item.indexOf(QLatin1Char('=')) + 1) == QString(CDropped);
        });
        Items.erase(Gone, Items.end());
        Filled = Filled.left(Query + 1) + Items.join(QLatin1Char('&')) + Tail;
    }
    // Markers may remain in the path, in the fragment or beside other text in a value; there the
    // parameter simply becomes nothing.
    Filled.remove(CDropped);
    // A brace left over belongs to no parameter; escaped, it reads as itself once written out.
    Filled.replace(QLatin1Char('{'), QLatin1String("%7B"))
        .replace(QLatin1Char('}'), QLatin1String("%7D"));

    const QString Address = Filled.trimmed();
    if (!Address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !Address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        Refuse(QCoreApplication::translate(
                   "OpenSearch", "The description's address is not an http or https address: %1")
                   .arg(Url.Template));
    return Filled;
}

// A Url that names no method is fetched with GET.
bool IsGet(const TUrl& Url) {
    return Url.Method.isEmpty() ||
           Url.Method.compare(QLatin1String("get"), Qt::CaseInsensitive) == 0;
}

// The search string as a template: its braces escaped so that they read back as themselves,
// its first "%s" the search terms.
QString ToTemplate(const AnsiString& Search) {
    // The braces must be escaped before "{searchTerms}" is put in, or its own would be escaped
    // with them. An empty result tells the caller that there is no "%s".
    QString T = ToWide(Search);
    T.replace(QLatin1Char('{'), QLatin1String("%7B"))
        .replace(QLatin1Char('}'), QLatin1String("%7D"));
    const qsizetype Terms = T.indexOf(QLatin1String("%s"));
    if (Terms < 0)
        return {};
    return T.replace(Terms, 2, QLatin1String("{searchTerms}"));
}

// XML 1.0 has no place for most control characters, not even escaped.
bool FitsXml(const QString& Text) {
    for (const QChar C : Text)
        if (C.unicode() < 0x20 && C != QLatin1Char('\t') && C != QLatin1Char('\n') &&
            C != QLatin1Char('\r'))
            return false;
    return true;
}

} // namespace

// The results address is required and a failure to fill it refuses the document; the suggestions
// address is optional.
TOpenSearchEngine ReadOpenSearchDescription(const QByteArray& Document) {
    const TDescription D = Parse(Document);
    TOpenSearchEngine Engine;
    // Line breaks in a name are the document's layout; other blanks are the name's own.
    Engine.Name =
        FromWide(D.ShortName.contains(QLatin1Char('\n')) ? D.ShortName.simplified() : D.ShortName);
    bool SawResults = false;
    // The first GET address for results decides. If Fill refuses it, its exception ends the
    // reading, and later addresses are not tried.
    for (const TUrl& Url : D.Urls) {
        if (Url.Type != CResultType)
            continue;
        SawResults = true;
        if (IsGet(Url)) {
            Engine.SearchString = FromWide(Fill(Url, D));
            break;
        }
    }
    // Fill never returns an empty text, as it insists on "%s", so empty means that no Url was
    // chosen. SawResults tells a page offered by another method from no page at all.
    if (Engine.SearchString.empty())
        Refuse(SawResults
                   ? QCoreApplication::translate(
                         "OpenSearch", "The description's results are fetched with POST; only GET "
                                       "can be used.")
                   : QCoreApplication::translate(
                         "OpenSearch", "The description has no address for results (a Url of type "
                                       "text/html)."));
    for (const TUrl& Url : D.Urls) {
        if (Url.Type != CSuggestionType || !IsGet(Url))
            continue;
        try {
            Engine.Suggestions = FromWide(Fill(Url, D));
        } catch (const EOpenSearchError&) {
            // Suggestions are a convenience: the engine comes without them.
        }
        // Reached after a refused template as well, so just the first GET address for suggestions
        // is tried.
        break;
    }
    return Engine;
}

// Everything that can refuse the engine is checked before the first element is written.
QByteArray WriteOpenSearchDescription(const TOpenSearchEngine& Engine) {
    const QString Name = ToWide(Engine.Name);
    const QString Results = ToTemplate(Engine.SearchString);
    if (Results.isEmpty())
        Refuse(QCoreApplication::translate(
                   "OpenSearch",
                   "The engine \"%1\" has no %s in its search string, so it cannot be written as "
                   "a description.")
                   .arg(Name));
    // Empty when the engine has no suggestions or they lack "%s"; the document is then written
    // without that Url.
    const QString Suggestions = ToTemplate(Engine.Suggestions);
    if (!FitsXml(Name) || !FitsXml(Results) || !FitsXml(Suggestions))
        Refuse(QCoreApplication::translate(
                   "OpenSearch",
                   "The engine \"%1\" holds control characters, which a description cannot hold.")
                   .arg(Name));
    QByteArray Document;
    QXmlStreamWriter Xml(&Document);
    Xml.setAutoFormatting(true);
    Xml.writeStartDocument();
    // Must come before the root element, to which the declaration is then added; otherwise the
    // writer would make up a prefix for the elements.
    Xml.writeDefaultNamespace(CNamespace);
    Xml.writeStartElement(CNamespace, QStringLiteral("OpenSearchDescription"));
    Xml.writeTextElement(CNamespace, QStringLiteral("ShortName"), Name);
    // The standard requires a Description, and the engine has no other text for it. Parse skips
    // the element when reading.
    Xml.writeTextElement(CNamespace, QStringLiteral("Description"), Name);
    Xml.writeTextElement(CNamespace, QStringLiteral("InputEncoding"), CUtf8);
    // The attributes go to the empty element just begun, so they must follow it directly. The
    // writer escapes the "&" of an address itself.
    const auto WriteUrl = [&](const QString& Type, const QString& Template) {
        Xml.writeEmptyElement(CNamespace, QStringLiteral("Url"));
        Xml.writeAttribute(QStringLiteral("type"), Type);
        Xml.writeAttribute(QStringLiteral("method"), QStringLiteral("get"));
        Xml.writeAttribute(QStringLiteral("template"), Template);
    };
    WriteUrl(CResultType, Results);
    if (!Suggestions.isEmpty())
        WriteUrl(CSuggestionType, Suggestions);
    Xml.writeEndElement();
    Xml.writeEndDocument();
    return Document;
}

// Each run of other characters becomes one "-", and those at the ends are taken off: "Foo: Bar!"
// gives "Foo-Bar.xml". A name with nothing left gives "engine.xml". Different names can give the
// same file name, as "A B" and "A-B" do.
QString OpenSearchFileName(const AnsiString& EngineName) {
    QString Base;
    for (const QChar C : ToWide(EngineName)) {
        if (C.isLetterOrNumber() || C == QLatin1Char('-') || C == QLatin1Char('_'))
            Base += C;
        else if (!Base.endsWith(QLatin1Char('-')))
            Base += QLatin1Char('-');
    }
    while (Base.startsWith(QLatin1Char('-')))
        Base.remove(0, 1);
    while (Base.endsWith(QLatin1Char('-')))
        Base.chop(1);
    return (Base.isEmpty() ? QStringLiteral("engine") : Base.left(100)) + QStringLiteral(".xml");
}

TOpenSearchEngine ReadOpenSearchFile(const QString& Path) {
    // Throws by way of Refuse, so the code after a call to it does not run. Both texts go into one
    // arg() call, which leaves a "%2" in the path alone.
    const auto Fail = [&Path](const QString& Reason) {
        Refuse(QCoreApplication::translate("OpenSearch", "%1: %2")
                   .arg(QDir::toNativeSeparators(Path), Reason));
    };
    // Not a device or a pipe, which could be read for ever.
    if (!QFileInfo(Path).isFile())
        Fail(QCoreApplication::translate("OpenSearch", "not a file that can be read."));
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        Fail(File.errorString());
    // One byte more than the cap lets Parse see that a file is too large; with the cap alone, a
    // longer file would arrive cut off and look like broken XML.
    const QByteArray Document = File.read(COpenSearchMaxSize + 1);
    if (File.error() != QFileDevice::NoError)
        Fail(File.errorString());
    try {
        return ReadOpenSearchDescription(Document);
    } catch (const EOpenSearchError& E) {
        Fail(ToWide(E.Message()));
    }
    // Not reached, as Fail throws; the lambda is not marked as never returning, so the function
    // still needs a value here.
    return {};
}

QString PresetFolder() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/" ZENQUIL_PRESETS_DIR));
}

// Each file has its own try, so one bad preset does not cost the others. A missing folder lists no
// files and gives an empty result.
std::vector<TOpenSearchEngine> PresetEngines() {
    std::vector<TOpenSearchEngine> Engines;
    const QDir Folder(PresetFolder());
    for (const QString& Name : Folder.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        try {
            Engines.push_back(ReadOpenSearchFile(Folder.filePath(Name)));
        } catch (const EOpenSearchError& E) {
            qWarning("Zenquil: preset left out: %s", E.what());
        }
    }
    std::sort(Engines.begin(), Engines.end(),
              [](const auto& A, const auto& B) { return FoldCase(A.Name) < FoldCase(B.Name); });
    return Engines;
}

// Gives an array of [title, address] pairs, the form DescriptionLinks expects; href is the DOM's
// resolved address, not the attribute's text. The literals join into one line without breaks, so
// statements need their semicolons and a "//" comment would swallow the rest.
QString DescriptionLinksScript() {
    // Read in a world of its own, so the page's scripts cannot change what the DOM says.
    return QStringLiteral(
        "(function () {"
        "  var Found = [];"
        "  var Links = document.querySelectorAll('link[rel][type][href]');"
        "  for (var I = 0; I < Links.length; ++I) {"
        "    var L = Links[I];"
        "    if (L.type.trim().toLowerCase() !== 'application/opensearchdescription+xml')"
        "      continue;"
        "    if (L.rel.toLowerCase().split(/\\s+/).indexOf('search') < 0)"
        "      continue;"
        "    Found.push([String(L.title || ''), String(L.href)]);"
        "  }"
        "  return Found;"
        "})()");
}

// Entries of the wrong shape are passed over: a value that is no list converts to an empty one and
// fails the size test.
std::vector<TDescriptionLink> DescriptionLinks(const QVariant& ScriptResult) {
    std::vector<TDescriptionLink> Links;
    for (const QVariant& Entry : ScriptResult.toList()) {
        const QVariantList Pair = Entry.toList();
        if (Pair.size() != 2)
            continue;
        // Strict parsing makes a malformed address invalid instead of repairing it.
        const QUrl Url(Pair.at(1).toString(), QUrl::StrictMode);
        const QString Scheme = Url.scheme().toLower();
        if (!Url.isValid() || Url.host().isEmpty() ||
            (Scheme != QLatin1String("http") && Scheme != QLatin1String("https")))
            continue;
        // The first link to an address wins, and with it its title.
        if (std::any_of(Links.begin(), Links.end(),
                        [&](const TDescriptionLink& L) { return L.Url == Url; }))
            continue;
        const QString Title = Pair.at(0).toString().simplified();
        Links.push_back({Title.isEmpty() ? Url.host() : Title, Url});
    }
    return Links;
}

// Returns at once; each outcome is posted to Context, and a posted call is dropped if Context is
// destroyed before it runs. Either callback may be empty.
void FetchOpenSearchDescription(QObject* Context, const QUrl& Url,
                                std::function<void(const TOpenSearchEngine& Engine)> Done,
                                std::function<void(const AnsiString& Reason)> Failed) {
    // The answers come from the event loop, never from inside the network's signals: the
    // caller may open a modal dialog.
    const auto Fail = [Context, Failed](const QString& Reason) {
        QMetaObject::invokeMethod(
            Context,
            [Failed, Reason] {
                if (Failed)
                    Failed(FromWide(Reason));
            },
            Qt::QueuedConnection);
    };
    const QString Scheme = Url.scheme().toLower();
    if (Scheme != QLatin1String("http") && Scheme != QLatin1String("https")) {
        Fail(QCoreApplication::translate("OpenSearch",
                                         "only http and https addresses are fetched."));
        // Needed because this Fail merely posts the reason and returns, unlike the one in
        // ReadOpenSearchFile.
        return;
    }
    // One session per fetch, gone with it: no cookies or cache are kept between fetches.
    auto* Fetch = new TFetchSession(Context);
    TFetchOptions Options;
    Options.MaxRedirects = 5;
    Options.TransferTimeoutMs = COpenSearchTimeoutMs;
    Options.MaxBytes = COpenSearchMaxSize;
    Fetch->Get(Url, Options, [=](const TFetchAnswer& A) {
        // Deleted later rather than here, as this callback is still running on the session's
        // behalf.
        Fetch->deleteLater();
        if (A.Status == TFetchAnswer::TooLarge)
            return Fail(QCoreApplication::translate("OpenSearch",
                                                    "The description is larger than 64 KiB."));
        if (A.Status == TFetchAnswer::TimedOut)
            return Fail(
                QCoreApplication::translate(
                    "OpenSearch", "The site did not send the description within %1 seconds.")
                    .arg(COpenSearchTimeoutMs / 1000));
        if (A.Status != TFetchAnswer::Ok)
            return Fail(A.Error);
        try {
            // The engine is copied into the posted call, so nothing of the answer has to outlive
            // this callback.
            const TOpenSearchEngine Engine = ReadOpenSearchDescription(A.Body);
            QMetaObject::invokeMethod(
                Context,
                [Done, Engine] {
                    if (Done)
                        Done(Engine);
                },
                Qt::QueuedConnection);
        } catch (const EOpenSearchError& E) {
            Fail(ToWide(E.Message()));
        }
    });
}
