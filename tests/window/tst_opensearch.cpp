// Description documents: what an engine becomes (parameters, defaults, refusals and their
// reasons), and engines written as documents reading back as the same engines.
#include <QTest>

#include "OpenSearch.h"
#include "TestMain.h"

namespace {

// A description in the OpenSearch 1.1 namespace around Body.
QByteArray Doc(const QString& Body) {
    // Body is inserted as markup and is not escaped, so a literal ampersand in it has to be
    // written as &amp;amp;.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<OpenSearchDescription "
                           "xmlns=\"http://a9.com/-/&#115;pec/opensearch/1.1/\">\n") +
            Body + QStringLiteral("\n</OpenSearchDescription>\n"))
        .toUtf8();
}

// The smallest useful description: a name and one results address. Template lands inside an
// attribute and needs XML escaping by the caller. Extra goes between the two elements.
QString Results(const QString& Template, const QString& Extra = {}) {
    return QStringLiteral("<ShortName>Ex</ShortName>") + Extra +
           QStringLiteral("<Url type=\"text/html\" template=\"%1\"/>").arg(Template);
}

} // namespace

class TstOpenSearch : public QObject {
    Q_OBJECT

private slots:
    // Search and Suggestions are the addresses in the engine list's own form, where {searchTerms}
    // has become %s. An empty Suggestions means that the engine offers none.
    void read_data() {
        QTest::addColumn<QByteArray>("Document");
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("Search");
        QTest::addColumn<QString>("Suggestions");
        QTest::newRow("terms") << Doc(Results("https://ex.example/s?q={searchTerms}")) << "Ex"
                               << "https://ex.example/s?q=%s"
                               << "";
        // Known parameters are filled in whether or not a question mark makes them optional: UTF-8
        // for both encodings, * for the language, 10 for the count and 1 for the start index and
        // page.
        QTest::newRow("standard defaults")
            << Doc(Results("https://ex.example/s?q={searchTerms}&amp;ie={inputEncoding}&amp;oe={"
                           "outputEncoding?}&amp;hl={language}&amp;n={count}&amp;i={startIndex}"
                           "&amp;p={startPage?}"))
            << "Ex"
            << "https://ex.example/s?q=%s&ie=UTF-8&oe=UTF-8&hl=*&n=10&i=1&p=1"
            << "";
        // What the document states wins over the defaults: indexOffset 0 gives i=0 and pageOffset
        // 3 gives p=3. ISO-8859-1 is kept because no other input encoding is offered.
        QTest::newRow("the document's values")
            << Doc("<ShortName>Ex</ShortName><InputEncoding>ISO-8859-1</InputEncoding>"
                   "<OutputEncoding>UTF-8</OutputEncoding><Language>de-DE</Language>"
                   "<Url type=\"text/html\" indexOffset=\"0\" pageOffset=\"3\" "
                   "template=\"https://ex.example/?q={searchTerms}&amp;ie={inputEncoding}&amp;"
                   "oe={outputEncoding}&amp;hl={language}&amp;i={startIndex}&amp;p={startPage}\"/>")
            << "Ex"
            << "https://ex.example/?q=%s&ie=ISO-8859-1&oe=UTF-8&hl=de-DE&i=0&p=3"
            << "";
        // UTF-8 is taken although Shift_JIS comes first, and it is written in capitals whatever
        // its spelling in the document.
        QTest::newRow("UTF-8 chosen where offered")
            << Doc("<ShortName>Ex</ShortName><InputEncoding>Shift_JIS</InputEncoding>"
                   "<InputEncoding>utf-8</InputEncoding>"
                   "<Url type=\"text/html\" template=\"https://ex.example/?q={searchTerms}&amp;"
                   "ie={inputEncoding}\"/>")
            << "Ex"
            << "https://ex.example/?q=%s&ie=UTF-8"
            << "";
        // "a" and "c" consist of nothing but the unknown parameter and vanish with their
        // separators. "b" has text of its own and stays as b=x, and the fragment #top is kept.
        QTest::newRow("unknown optional dropped with its item")
            << Doc(Results("https://ex.example/s?a={geo:box?}&amp;q={searchTerms}&amp;b=x{"
                           "time:start?}&amp;c={other?}#top"))
            << "Ex"
            << "https://ex.example/s?q=%s&b=x#top"
            << "";
        // The first Url has another type and the second uses POST, so the third is taken. Its
        // charset suffix does not matter for the type. White space in the name is trimmed and runs
        // of it become one space.
        QTest::newRow("first text/html GET Url, others skipped")
            << Doc("<ShortName>\n    Spaced  Name\n  </ShortName>"
                   "<Url type=\"application/rss+xml\" template=\"https://ex.example/rss?q={"
                   "searchTerms}\"/>"
                   "<Url type=\"text/html\" method=\"post\" template=\"https://ex.example/post\"/>"
                   "<Url type=\"text/html; charset=UTF-8\" method=\"GET\" "
                   "template=\"https://ex.example/get?q={searchTerms}\"/>")
            << "Spaced Name"
            << "https://ex.example/get?q=%s"
            << "";
        QTest::newRow("suggestions")
            << Doc(Results("https://ex.example/s?q={searchTerms}") +
                   "<Url type=\"application/x-suggestions+json\" "
                   "template=\"https://ex.example/ac?q={searchTerms}&amp;hl={language?}\"/>")
            << "Ex"
            << "https://ex.example/s?q=%s"
            << "https://ex.example/ac?q=%s&hl=*";
        // An unusable suggestion address costs only the suggestions. The same scheme in the
        // results address refuses the whole document, as refuse_data shows.
        QTest::newRow("unusable suggestions left out")
            << Doc(Results("https://ex.example/s?q={searchTerms}") +
                   "<Url type=\"application/x-suggestions+json\" "
                   "template=\"javascript:alert({searchTerms})\"/>")
            << "Ex"
            << "https://ex.example/s?q=%s"
            << "";
        QTest::newRow("elements of other namespaces ignored")
            << Doc("<moz:SearchForm xmlns:moz=\"http://www.mozilla.org/2006/browser/search/\">"
                   "https://ex.example/</moz:SearchForm>" +
                   Results("https://ex.example/s?q={searchTerms}"))
            << "Ex"
            << "https://ex.example/s?q=%s"
            << "";
        // The replacement works on the finished bytes, so the name holds an escaped ampersand that
        // has to be read as a plain one. The entities in the description must not disturb the
        // reading.
        QTest::newRow("entities") << Doc(Results("https://ex.example/s?q={searchTerms}&amp;x=1",
                                                 "<Description>&lt;&amp;&gt;</Description>")
                                             .replace("<ShortName>Ex", "<ShortName>A &amp; B"))
                                  << "A & B"
                                  << "https://ex.example/s?q=%s&x=1"
                                  << "";
    }
    void read() {
        QFETCH(QByteArray, Document);
        QFETCH(QString, Name);
        QFETCH(QString, Search);
        QFETCH(QString, Suggestions);
        // Declared outside the try block so that the comparisons can follow it. A refusal ends the
        // test with the reader's own message.
        TOpenSearchEngine E;
        try {
            E = ReadOpenSearchDescription(Document);
        } catch (const EOpenSearchError& Error) {
            QFAIL(Error.what());
        }
        QCOMPARE(ToWide(E.Name), Name);
        QCOMPARE(ToWide(E.SearchString), Search);
        QCOMPARE(ToWide(E.Suggestions), Suggestions);
    }

    // A refused document names its fault.
    void refuse_data() {
        // Reason is only a part of the expected message, so the wording around it may change.
        QTest::addColumn<QByteArray>("Document");
        QTest::addColumn<QString>("Reason");
        QTest::newRow("not XML") << QByteArray("search engine, honestly") << "not well-formed XML";
        QTest::newRow("empty") << QByteArray() << "not well-formed XML";
        // Only the last closing tag is missing. The name and the address have been seen by then,
        // and the document still has to be refused, so the reader must go on to the end before it
        // accepts anything.
        QTest::newRow("broken XML") << Doc(Results("https://ex.example/?q={searchTerms}"))
                                           .replace("</OpenSearchDescription>", "")
                                    << "not well-formed XML";
        // Name and address are fine here. The namespace of version 1.0 alone is the ground for
        // refusal.
        QTest::newRow("wrong namespace")
            << QByteArray("<OpenSearchDescription xmlns=\"http://a9.com/-/&#115;pec/opensearch/1.0/\">"
                          "<ShortName>Ex</ShortName><Url type=\"text/html\" "
                          "template=\"https://ex.example/?q={searchTerms}\"/>"
                          "</OpenSearchDescription>")
            << "not an OpenSearch 1.1 description";
        QTest::newRow("no namespace")
            << QByteArray("<OpenSearchDescription><ShortName>Ex</ShortName>"
                          "</OpenSearchDescription>")
            << "not an OpenSearch 1.1 description";
        // The opposite case: the right namespace around a root element of another name.
        QTest::newRow("another root") << QByteArray("<html xmlns=\"http://a9.com/-/&#115;pec/"
                                                    "opensearch/1.1/\"/>")
                                      << "not an OpenSearch 1.1 description";
        QTest::newRow("no name") << Doc("<Url type=\"text/html\" "
                                        "template=\"https://ex.example/?q={searchTerms}\"/>")
                                 << "no name";
        QTest::newRow("no Url") << Doc("<ShortName>Ex</ShortName>") << "no address for results";
        QTest::newRow("only other types")
            << Doc("<ShortName>Ex</ShortName><Url type=\"application/atom+xml\" "
                   "template=\"https://ex.example/?q={searchTerms}\"/>")
            << "no address for results";
        // A text/html address that uses POST gets a reason of its own, different from having no
        // address at all.
        QTest::newRow("POST only") << Doc("<ShortName>Ex</ShortName><Url type=\"text/html\" "
                                          "method=\"POST\" template=\"https://ex.example/\"/>")
                                   << "only GET";
        QTest::newRow("no searchTerms")
            << Doc(Results("https://ex.example/?q=fixed")) << "no place for the search terms";
        // Without the question mark the parameter is required. It cannot be dropped like the
        // optional ones in read_data, and the message names it.
        QTest::newRow("required unknown")
            << Doc(Results("https://ex.example/?q={searchTerms}&amp;k={apiKey}"))
            << "parameter \"apiKey\"";
        QTest::newRow("javascript") << Doc(Results("javascript:location='//x/'+{searchTerms}"))
                                    << "not an http or https address";
        QTest::newRow("file") << Doc(Results("file:///etc/passwd?{searchTerms}"))
                              << "not an http or https address";
        QTest::newRow("relative") << Doc(Results("/s?q={searchTerms}"))
                                  << "not an http or https address";
        // The filler alone is 64 * 1024 = 65536 characters of one byte each, exactly 64 KiB. The
        // markup around it takes the document over the limit.
        QTest::newRow("over the cap")
            << Doc(Results("https://ex.example/?q={searchTerms}",
                           "<Description>" + QString(64 * 1024, QLatin1Char('x')) +
                               "</Description>"))
            << "larger than 64 KiB";
        // XML predefines only five entities, and &amp;xx; is not one of them. The fault sits in an
        // element that adds nothing to the engine, and the document is refused all the same.
        QTest::newRow("undeclared entity") << Doc(Results("https://ex.example/?q={searchTerms}",
                                                          "<Description>&xx;</Description>"))
                                           << "not well-formed XML";
    }
    void refuse() {
        QFETCH(QByteArray, Document);
        QFETCH(QString, Reason);
        try {
            ReadOpenSearchDescription(Document);
            // Reached only if the reader accepted the document without throwing.
            QFAIL("the document was taken");
        } catch (const EOpenSearchError& E) {
            QVERIFY2(ToWide(E.Message()).contains(Reason), E.what());
        }
    }

    // Every engine written and read back is the same engine, however odd its texts.
    void roundTrip_data() {
        // The texts have to come back unchanged, character for character, so the writer must
        // protect whatever an XML reader would otherwise alter.
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("Search");
        QTest::addColumn<QString>("Suggestions");
        QTest::newRow("plain") << "Google"
                               << "https://www.google.com/search?q=%s"
                               << "";
        QTest::newRow("markup and quotes") << "A <b> & \"c\" 'd'"
                                           << "https://x.example/?a=1&b=\"<>\"&q=%s"
                                           << "";
        QTest::newRow("non-ASCII") << "Suche für Ärger"
                                   << "https://ä.example/?q=%s&x=ü"
                                   << "";
        // The address has two places for the search terms and an escaped percent sign. Both %s
        // have to return as %s, and %25 must not be touched.
        QTest::newRow("percent signs") << "Q"
                                       << "http://q.example/?pw=100%25&q=%s&x=%s"
                                       << "";
        // An XML parser turns raw tabs and line breaks in an attribute into spaces, and a carriage
        // return is normalised as well. They survive only if they are written as character
        // references.
        QTest::newRow("line breaks and tabs") << "Two\tparts"
                                              << "https://x.example/?q=%s\nmore\r\n"
                                              << "";
        // read_data expects white space in a name to be tidied, while here the padding has to
        // survive. A change to how names are read or written has to satisfy both rows.
        QTest::newRow("spaces around") << "  padded name "
                                       << " https://x.example/?q=%s "
                                       << "";
        QTest::newRow("with suggestions") << "S"
                                          << "https://s.example/?q=%s"
                                          << "https://s.example/ac?q=%s&fmt=json";
    }
    void roundTrip() {
        QFETCH(QString, Name);
        QFETCH(QString, Search);
        QFETCH(QString, Suggestions);
        // The members are filled by position: name, search address, suggestions. Reordering them
        // in the struct would silently swap these texts.
        const TOpenSearchEngine E{FromWide(Name), FromWide(Search), FromWide(Suggestions)};
        // Kept outside the try block so that a failure can print the document in question. It is
        // still empty if the writer itself refused.
        QByteArray Written;
        try {
            Written = WriteOpenSearchDescription(E);
            const TOpenSearchEngine Back = ReadOpenSearchDescription(Written);
            QCOMPARE(ToWide(Back.Name), Name);
            QCOMPARE(ToWide(Back.SearchString), Search);
            QCOMPARE(ToWide(Back.Suggestions), Suggestions);
        } catch (const EOpenSearchError& Error) {
            QFAIL(qPrintable(QString::fromUtf8(Error.what()) + "\n" + QString::fromUtf8(Written)));
        }
    }

    // What a description cannot say is refused rather than written wrong.
    void writeRefuses_data() {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("Search");
        QTest::addColumn<QString>("Reason");
        // Without %s there is no spot for {searchTerms}, and the reader would refuse such a
        // document, as its "no searchTerms" row shows.
        QTest::newRow("no %s") << "Fixed"
                               << "https://x.example/fixed"
                               << "has no %s";
        // XML 1.0 has no way to express the bell character, not even as a character reference.
        // Tabs and line breaks are allowed and pass in roundTrip.
        QTest::newRow("control character") << "Bell\a"
                                           << "https://x.example/?q=%s"
                                           << "control characters";
    }
    void writeRefuses() {
        QFETCH(QString, Name);
        QFETCH(QString, Search);
        QFETCH(QString, Reason);
        try {
            WriteOpenSearchDescription({FromWide(Name), FromWide(Search), {}});
            QFAIL("the engine was written");
        } catch (const EOpenSearchError& E) {
            QVERIFY2(ToWide(E.Message()).contains(Reason), E.what());
        }
    }

    void fileNames_data() {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("File");
        QTest::newRow("plain") << "Google"
                               << "Google.xml";
        // Each run of spaces and signs between words becomes one hyphen, and the closing bracket
        // at the end leaves none: "Yahoo", "Search" and "old" are joined to Yahoo-Search-old.
        QTest::newRow("spaces and signs") << "Yahoo! Search (old)"
                                          << "Yahoo-Search-old.xml";
        // The dots and slashes in front disappear and the inner slash becomes a hyphen, so a name
        // that looks like a path yields a plain file name.
        QTest::newRow("no way out") << "../../etc/x"
                                    << "etc-x.xml";
        QTest::newRow("non-ASCII letters") << "Suche für Ärger"
                                           << "Suche-für-Ärger.xml";
        // A name without a single usable character falls back to a fixed one, so the result is not
        // a bare extension.
        QTest::newRow("nothing left") << "!!!"
                                      << "engine.xml";
    }
    void fileNames() {
        QFETCH(QString, Name);
        QFETCH(QString, File);
        QCOMPARE(OpenSearchFileName(FromWide(Name)), File);
    }
};

ZQ_TEST(TstOpenSearch)
#include "tst_opensearch.moc"
