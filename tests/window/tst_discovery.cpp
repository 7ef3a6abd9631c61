// Search engines a page offers: the popup menu's "Add Search Engine" items for the page's
// description links, the engine editor filled in from the description, and what a refused
// description says.
#include <QContextMenuEvent>
#include <QMenu>
#include <QTcpServer>
#include <QTest>

#include "SearchEditFrm.h"
#include "TestMain.h"
#include "tst_zenquilform.h"

using namespace zqwindow;

namespace {

// Takes a search engine from a page's description link to the stored settings, using the real
// window and a loopback server. PageLinking and Description build what the server delivers,
// ShowPage loads it, and MenuTexts and PickFromMenu work the popup menu through synthetic events.
// A usable description ends in the engine editor and then in the settings file and the engine box;
// a refused one ends in RecordedExceptions. Server is shared by the tests, so init empties its
// pages and requests.
QByteArray Description(const QString& Name, const QString& Template) {
    // The template goes into the XML as it is, so callers write "&" as "&amp;". The arg call with
    // several strings replaces them in one pass, which keeps a "%" sequence inside an argument
    // from being taken for a placeholder.
    return QStringLiteral("<?xml version=\"1.0\"?><OpenSearchDescription "
                          "xmlns=\"http://a9.com/-/&#115;pec/opensearch/1.1/\"><ShortName>%1</ShortName>"
                          "<Url type=\"text/html\" template=\"%2\"/><Url "
                          "type=\"application/x-suggestions+json\" template=\"%3\"/>"
                          "</OpenSearchDescription>")
        .arg(Name, Template, Template + QStringLiteral("&amp;suggest=1"))
        .toUtf8();
}

// Links is raw markup placed in the head.
QByteArray PageLinking(const QString& Links) {
    return ("<html><head><title>t</title>" + Links + "</head><body>page</body></html>").toUtf8();
}

// The popup menu's item texts, as a right click on the window's top panel shows them.
QStringList MenuTexts(TZenquilForm* F) {
    auto* Menu = Child<QMenu>(F, "popRightClick");
    QWidget* W = Child(F, "pnlTop");
    QContextMenuEvent Click(QContextMenuEvent::Mouse, QPoint(2, 2), W->mapToGlobal(QPoint(2, 2)));
    // sendEvent returns after the panel has handled the event, so the actions read next are those
    // of this opening.
    QApplication::sendEvent(W, &Click);
    QStringList Texts;
    for (QAction* A : Menu->actions())
        if (!A->isSeparator() && A->isVisible())
            Texts << A->text();
    // The menu is closed again because ShowPage calls this repeatedly while it polls.
    Menu->hide();
    return Texts;
}

// Picks the popup menu's item Text with the mouse.
bool PickFromMenu(TZenquilForm* F, const QString& Text) {
    // Clicks the first action whose text equals Text exactly and returns true; without a match it
    // closes the menu and returns false, so callers must check the result.
    auto* Menu = Child<QMenu>(F, "popRightClick");
    QWidget* W = Child(F, "pnlTop");
    QContextMenuEvent Click(QContextMenuEvent::Mouse, QPoint(2, 2), W->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(W, &Click);
    for (QAction* A : Menu->actions()) {
        if (A->text() == Text) {
            // actionGeometry is in the menu's own coordinates, as mouseClick expects.
            QTest::mouseClick(Menu, Qt::LeftButton, {}, Menu->actionGeometry(A).center());
            return true;
        }
    }
    Menu->hide();
    return false;
}

} // namespace

class TstDiscovery : public QObject {
    Q_OBJECT
    zqtest::LoopbackServer Server;

    // Shows Path in the window's browser and waits until the page's offers are known.
    bool ShowPage(TZenquilForm* F, const QString& Path, const QString& Expected = {}) {
        F->FWebBrowser->Navigate(Server.Url(Path));
        // The address has to match first, or the menu could still be showing the offers of the
        // page before.
        if (!zqtest::WaitFor([&] {
                return F->FWebBrowser->GetWideStringProp(BrowserPropAddress) == Server.Url(Path);
            }))
            return false;
        // With Expected empty this succeeds at once, and only the address has been confirmed; a
        // caller that cares about the offers then has to wait for them itself.
        return zqtest::WaitFor(
            [&] { return Expected.isEmpty() ? true : MenuTexts(F).contains(Expected); });
    }

private slots:
    void init() {
        Server.ClearRequests();
        Server.Pages.clear();
        zqtest::RecordedExceptions().clear();
    }
    // A test that provokes an exception has to clear the record itself, as refusedDescriptions
    // does.
    void cleanup() { QVERIFY(zqtest::RecordedExceptions().empty()); }

    // The page's description links, http and https ones only, each once; the item fetches
    // the description and opens the editor filled in; OK stores the engine with the keyword
    // typed, and a search with that keyword reaches it.
    void addFromThePage() {
        Settings S;
        S.SetEngines({{"First", Server.Url("/first?q=%s")}});
        const QString Link =
            QStringLiteral("<link rel=\"%1\" type=\"%2\" href=\"%3\" title=\"%4\">");
        const QString Type = QStringLiteral("application/opensearchdescription+xml");
        // Seven links leave two offers. The second repeats the address of the first and is
        // dropped, the file and javascript links have the wrong scheme, and the last two have the
        // wrong rel or type.
        Server.Pages["/page"] =
            PageLinking(Link.arg("search", Type, "/loop.xml", "Loop Search") +
                        Link.arg("alternate search", "Application/OpenSearchDescription+XML",
                                 "/loop.xml", "Again") +
                        Link.arg("search", Type, "/other.xml", "") +
                        Link.arg("search", Type, "file:///etc/passwd", "Local") +
                        Link.arg("search", Type, "javascript:alert(1)", "Script") +
                        Link.arg("alternate", Type, "/alternate.xml", "Not search") +
                        Link.arg("search", "application/rss+xml", "/rss.xml", "Feed"));
        // The stored address becomes "/find?q=%s&n=10": {searchTerms} turns into %s, {count?} into
        // 10, and the optional parameter x, whose value is unknown, disappears together with its
        // name.
        Server.Pages["/loop.xml"] =
            Description("Loop", Server.Url("/find?q={searchTerms}&amp;n={count?}&amp;x={y?}"));
        WindowPtr F = NewWindow();
        // Before any page is shown there must be no offers, so those found later come from the
        // page.
        QVERIFY(MenuTexts(F.get()).filter("Add Search Engine").isEmpty());
        QVERIFY(ShowPage(F.get(), "/page", "Add Search Engine \"Loop Search\""));
        // The link to /other.xml has an empty title, so its item shows the host instead.
        QCOMPARE(
            MenuTexts(F.get()).filter("Add Search Engine"),
            QStringList({"Add Search Engine \"Loop Search\"", "Add Search Engine \"127.0.0.1\""}));

        QString NameShown, UrlShown;
        bool Answered = false;
        // The answer is arranged before the item is picked, and its longer time limit leaves room
        // for fetching the description before the editor opens.
        zqtest::AnswerNextModal(
            [&](QWidget* M) {
                auto* E = dynamic_cast<TSearchEditForm*>(M);
                // Any other dialog leaves Answered false, and the wait after the pick then fails.
                if (!E)
                    return;
                Answered = true;
                // The texts are copied out to be compared after the dialog has closed.
                NameShown = E->edtEngineName->text();
                UrlShown = E->memUrl->toPlainText();
                E->edtKeyword->setFocus();
                QTest::keyClicks(E->edtKeyword, QStringLiteral("lp"));
                QTest::keyClick(E->edtKeyword, Qt::Key_Return);
            },
            10000);
        QVERIFY(PickFromMenu(F.get(), "Add Search Engine \"Loop Search\""));
        // Waiting for the dialog to be gone as well lets the storing that follows OK finish before
        // the file is read.
        QVERIFY(zqtest::WaitFor([&] { return Answered && !QApplication::activeModalWidget(); }));
        QCOMPARE(NameShown, QStringLiteral("Loop"));
        QCOMPARE(UrlShown, Server.Url("/find?q=%s&n=10"));
        QVERIFY(Server.Requests().contains("/loop.xml"));
        QVERIFY(!Server.Requests().contains("/alternate.xml"));

        QCOMPARE(zqtest::SectionLines(S.File(), "Zenquil SearchEngines"),
                 QStringList({"First=" + Server.Url("/first?q=%s"),
                              "Loop=" + Server.Url("/find?q=%s&n=10")}));
        QCOMPARE(zqtest::SectionLines(S.File(), "Zenquil Search Engine Keywords"),
                 QStringList{"Loop=lp"});
        // The suggestions address keeps its own "suggest=1" after the same replacements.
        QCOMPARE(zqtest::SectionLines(S.File(), "Zenquil Search Engine Suggestions"),
                 QStringList{"Loop=" + Server.Url("/find?q=%s&n=10&suggest=1")});
        QCOMPARE(Items(Engines(F.get())), QStringList({"First", "Loop"}));
        QCOMPARE(Engines(F.get())->currentText(), QStringLiteral("Loop"));

        // With First selected, a request to /find can only come from the keyword "lp". The keyword
        // is cut off and the rest, "two words", is sent as "two+words".
        Engines(F.get())->setCurrentIndex(0);
        Server.ClearRequests();
        TypeAndEnter(F.get(), "lp two words");
        QVERIFY(
            zqtest::WaitFor([&] { return Server.Requests().contains("/find?q=two+words&n=10"); }));
    }

    // Another page drops the offers of the one before.
    void offersAreThePageShownNow() {
        Settings S;
        Server.Pages["/page"] = PageLinking(
            "<link rel=\"search\" type=\"application/opensearchdescription+xml\" href=\"/d.xml\" "
            "title=\"D\">");
        WindowPtr F = NewWindow();
        QVERIFY(ShowPage(F.get(), "/page", "Add Search Engine \"D\""));
        QVERIFY(ShowPage(F.get(), "/plain"));
        // ShowPage was given no expected item, so the disappearance of the old offer is awaited
        // here.
        QVERIFY(zqtest::WaitFor([&] { return MenuTexts(F.get()).filter("Add Search").isEmpty(); }));
    }

    // A description that cannot be used says why; nothing is added and no editor opens.
    void refusedDescriptions_data() {
        QTest::addColumn<QByteArray>("Body");
        QTest::addColumn<QString>("Reason");
        QTest::newRow("not XML") << QByteArray("a search engine, honestly")
                                 << "not well-formed XML";
        // The root element has the right name, so only the namespace can be the cause.
        QTest::newRow("wrong namespace")
            << QByteArray("<OpenSearchDescription xmlns=\"urn:other\"/>")
            << "not an OpenSearch 1.1 description";
        QTest::newRow("no searchTerms")
            << Description("X", "https://x.example/fixed") << "no place for the search terms";
        QTest::newRow("file template")
            << Description("X", "file:///etc/{searchTerms}") << "not an http or https address";
        // 70 KiB of spaces alone exceed the cap of 64 KiB. Spaces before an XML declaration are
        // also malformed, so getting this reason shows that the size is checked before the
        // parsing.
        QTest::newRow("over the cap")
            << QByteArray(70 * 1024, ' ') + Description("X", "https://x/?q={searchTerms}")
            << "larger than 64 KiB";
        // An empty Body makes the test link to the silent server.
        QTest::newRow("no answer") << QByteArray() << "within 5 seconds";
    }
    void refusedDescriptions() {
        QFETCH(QByteArray, Body);
        QFETCH(QString, Reason);
        Settings S;
        S.SetEngines({{"First", Server.Url("/first?q=%s")}});
        // A server that takes the connection and never answers.
        QTcpServer Silent;
        // Port 0 lets the system choose a free port, which serverPort then reports.
        QVERIFY(Silent.listen(QHostAddress::LocalHost, 0));
        const QString Href =
            Body.isEmpty() ? QStringLiteral("http://127.0.0.1:%1/d.xml").arg(Silent.serverPort())
                           : QStringLiteral("/d.xml");
        Server.Pages["/page"] = PageLinking(
            "<link rel=\"search\" type=\"application/opensearchdescription+xml\" href=\"" + Href +
            "\" title=\"D\">");
        Server.Pages["/d.xml"] = Body;
        WindowPtr F = NewWindow();
        QVERIFY(ShowPage(F.get(), "/page", "Add Search Engine \"D\""));
        QVERIFY(PickFromMenu(F.get(), "Add Search Engine \"D\""));
        // 8 seconds outlast the 5 that the fetch is given before it reports that no answer came.
        QVERIFY(zqtest::WaitFor([] { return !zqtest::RecordedExceptions().empty(); }, 8000));
        const QString Message = QString::fromStdString(zqtest::RecordedExceptions().front());
        // Cleared once the message is copied, since cleanup demands an empty record.
        zqtest::RecordedExceptions().clear();
        QVERIFY2(Message.startsWith("Cannot add the search engine from "), qPrintable(Message));
        QVERIFY2(Message.contains(Reason), qPrintable(Message));
        QVERIFY(!QApplication::activeModalWidget());
        // Both the file and the engine box must be as they were before the refusal.
        QCOMPARE(zqtest::SectionLines(S.File(), "Zenquil SearchEngines"),
                 QStringList{"First=" + Server.Url("/first?q=%s")});
        QCOMPARE(Items(Engines(F.get())), QStringList{"First"});
    }
};

ZQ_TEST(TstDiscovery)
#include "tst_discovery.moc"
