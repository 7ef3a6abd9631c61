// Keywords: the rules a keyword follows, their section beside the engine list, and
// "keyword rest" typed into the search window.
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "SearchEngines.h"
#include "TestMain.h"
#include "tst_zenquilform.h"

using namespace zqwindow;

namespace {

// Turns test literals into the list type that the engine functions take. A call with texts in
// braces, such as Lines({"Docs=d"}), ends up here.
TStringList Lines(const QStringList& L) {
    TStringList Result;
    for (const QString& S : L)
        Result.Add(FromWide(S));
    return Result;
}

// The way back, so that results can be compared as Qt string lists and a failing comparison prints
// readable texts.
QStringList Lines(const TStringList& L) {
    QStringList Result;
    for (const AnsiString& S : L.Lines())
        Result << ToWide(S);
    return Result;
}

} // namespace

// The server is a member and serves all tests of the class, so requests of an earlier test would
// still be listed if init did not clear them.
class TstKeywords : public QObject {
    Q_OBJECT
    zqtest::LoopbackServer Server;

private slots:
    void init() {
        Server.ClearRequests();
        zqtest::RecordedExceptions().clear();
    }
    void cleanup() { QVERIFY(zqtest::RecordedExceptions().empty()); }

    // Which keyword an engine may have, given the other engines' keywords: the refusal names
    // the engine holding it.
    void refusal_data() {
        QTest::addColumn<QString>("Keyword");
        QTest::addColumn<QString>("Refusal");
        // The message repeats the keyword as it was typed, not as the other engine stores it: "D"
        // against "Docs=d" is refused with "D" in the text.
        const QString Taken =
            QStringLiteral("The keyword \"%1\" is already used by the engine \"%2\"");
        const QString Space = QStringLiteral("A keyword must not contain spaces");
        // An empty refusal means that the keyword is allowed. Having no keyword at all is allowed
        // too.
        QTest::newRow("free") << "gg"
                              << "";
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("taken") << "d" << Taken.arg("d", "Docs");
        QTest::newRow("taken, other case") << "D" << Taken.arg("D", "Docs");
        // "ÄRGER" collides with the stored "ärger", so the comparison has to fold case beyond
        // ASCII letters.
        QTest::newRow("taken, non-ASCII case") << "ÄRGER" << Taken.arg("ÄRGER", "Ärger");
        // Keywords are compared whole: "dd" is free although it begins with the taken "d".
        QTest::newRow("longer than one taken") << "dd"
                                               << "";
        QTest::newRow("space") << "g g" << Space;
        // A leading space is refused and not trimmed away. Tabs and the no-break space count as
        // spaces as well.
        QTest::newRow("leading space") << " g" << Space;
        QTest::newRow("tab") << "g\tg" << Space;
        QTest::newRow("no-break space") << "g\u00A0g" << Space;
        QTest::newRow("equals sign is fine") << "a=b"
                                             << "";
    }
    void refusal() {
        QFETCH(QString, Keyword);
        QFETCH(QString, Refusal);
        // Each entry is the engine's name, an equals sign and its keyword.
        const TStringList Others = Lines({"Docs=d", "Ärger=ärger"});
        QCOMPARE(ToWide(KeywordRefusal(Others, FromWide(Keyword))), Refusal);
    }

    // Keywords have a section of their own beside the other engine sections; the engine
    // list's section is written exactly as before, so an older reader sees only what it knows.
    void sectionsBesideTheEngineList() {
        Settings S;
        TStringList Engines = Lines({"Google=https://g.example/?q=%s", "Docs=https://d.example/"});
        SaveSearchEngines(Engines);
        // "Docs=" has no keyword and "=x" has no engine. Neither reaches the file, where the
        // section holds "Google=g" alone.
        SaveSearchEngineKeywords(Lines({"Google=g", "Docs=", "=x"}));
        SaveEngineSuggestions(Lines({"Google=https://g.example/complete?q=%s"}), TStringList());
        // The test reads the bytes on disk, so the settings held in memory have to be written out
        // first.
        S.File().UpdateFile();
        QFile File(S.Path("settings.ini"));
        QVERIFY(File.open(QIODevice::ReadOnly));
        // The file is opened without text mode and compared byte for byte, which fixes the order
        // of the sections, the blank lines between them and the line ends.
        QCOMPARE(File.readAll(), QByteArray("[Zenquil SearchEngines]\n"
                                            "Google=https://g.example/?q=%s\n"
                                            "Docs=https://d.example/\n"
                                            "\n"
                                            "[Zenquil Search Engine Keywords]\n"
                                            "Google=g\n"
                                            "\n"
                                            "[Zenquil Search Engine Suggestions]\n"
                                            "Google=https://g.example/complete?q=%s\n"));
        TStringList Read;
        LoadSearchEngineKeywords(Read);
        QCOMPARE(Lines(Read), QStringList{"Google=g"});
        // Saving replaces the section as a whole.
        SaveSearchEngineKeywords(Lines({"Docs=d"}));
        // Read still holds "Google=g" from the first load. The comparison therefore also shows
        // that loading replaces the contents of the list it is given.
        LoadSearchEngineKeywords(Read);
        QCOMPARE(Lines(Read), QStringList{"Docs=d"});
    }

    // "keyword rest" in the query box: what reaches the server, which engine the box then
    // shows, and what the history keeps. A first word that is no keyword is part of the query.
    void keywordSearch_data() {
        // An empty Request means that nothing may be sent. The engine shown then stays "First" and
        // the history stays empty.
        QTest::addColumn<QString>("Typed");
        QTest::addColumn<QString>("Request");
        QTest::addColumn<QString>("EngineShown");
        QTest::addColumn<QStringList>("History");
        // "d" selects Docs and only "two words" goes into its address, with the space sent as a
        // plus sign. The history keeps the whole line, keyword included.
        QTest::newRow("keyword") << "d two words"
                                 << "/docs?q=two+words"
                                 << "Docs" << QStringList{"d two words"};
        QTest::newRow("keyword, other case") << "D x"
                                             << "/docs?q=x"
                                             << "Docs" << QStringList{"D x"};
        // Only the first space separates the keyword from the rest. The second belongs to the
        // query, so " x" is sent as "+x".
        QTest::newRow("one space only") << "d  x"
                                        << "/docs?q=+x"
                                        << "Docs" << QStringList{"d  x"};
        QTest::newRow("unknown first word") << "z two"
                                            << "/first?q=z+two"
                                            << "First" << QStringList{"z two"};
        QTest::newRow("keyword within a word") << "dx y"
                                               << "/first?q=dx+y"
                                               << "First" << QStringList{"dx y"};
        // With a space in front the line does not start with a keyword, so all of " d x" goes to
        // the first engine as "+d+x".
        QTest::newRow("leading space") << " d x"
                                       << "/first?q=+d+x"
                                       << "First" << QStringList{" d x"};
        QTest::newRow("only the keyword") << "d"
                                          << ""
                                          << "First" << QStringList{};
        QTest::newRow("keyword and its space") << "d "
                                               << ""
                                               << "First" << QStringList{};
        // The keyword "old" is stored for an engine that is not in the list. It selects nothing,
        // and the word is searched for like any other.
        QTest::newRow("keyword of a gone engine") << "old x"
                                                  << "/first?q=old+x"
                                                  << "First" << QStringList{"old x"};
    }
    void keywordSearch() {
        QFETCH(QString, Typed);
        QFETCH(QString, Request);
        QFETCH(QString, EngineShown);
        QFETCH(QStringList, History);
        Settings S;
        S.SetEngines({{"First", Server.Url("/first?q=%s")}, {"Docs", Server.Url("/docs?q=%s")}});
        // The engines and keywords are stored before the window is created. "Gone" has a keyword
        // here but no entry among the engines above.
        SaveSearchEngineKeywords(Lines({"Docs=d", "Gone=old"}));
        WindowPtr F = NewWindow();
        TypeAndEnter(F.get(), Typed);
        if (Request.isEmpty()) {
            // The condition never holds, so this waits out its full time and gives an unwanted
            // request the chance to arrive before the list is checked.
            zqtest::WaitFor([] { return false; }, 300);
            QVERIFY(Server.Requests().isEmpty());
        } else {
            QVERIFY(zqtest::WaitFor([&] { return Server.Requests().contains(Request); }));
            // Waiting ends as soon as the expected request is there. Comparing the whole list then
            // shows that no other request came with it.
            QCOMPARE(Server.Requests(), QStringList{Request});
        }
        QCOMPARE(Engines(F.get())->currentText(), EngineShown);
        QCOMPARE(Items(Query(F.get())), History);
        QCOMPARE(Query(F.get())->currentText(), Typed);
    }
};

ZQ_TEST(TstKeywords)
#include "tst_keywords.moc"
