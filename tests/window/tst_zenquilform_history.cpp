// The window's own browser history and its Back, Forward and Refresh actions, through the
// real browser and a loopback server with pages that link to each other.
#include <QTest>
#include <QToolButton>

#include "HostMessages.h"
#include "TestMain.h"
#include "tst_zenquilform.h"

using namespace zqwindow;

class TstZenquilHistory : public QObject {
    Q_OBJECT
    zqtest::LoopbackServer Server;
    std::unique_ptr<Settings> S;
    WindowPtr F;

    QString Location() const { return F->FWebBrowser->GetWideStringProp(BrowserPropAddress); }
    QStringList History() const {
        QStringList Paths;
        const QString Root = Server.Url(QString());
        for (const AnsiString& Url : F->FHistory->Lines())
            Paths << ToWide(Url).mid(Root.size());
        return Paths;
    }
    QToolButton* Button(const char* Name) const { return Child<QToolButton>(F.get(), Name); }

    // Runs Step and waits until the server has been asked once more and the browser shows
    // Path (the page's own address, or the history entry now current when Path is empty).
    bool Await(const std::function<void()>& Step, const QString& Path = QString()) {
        const qsizetype Before = Server.Requests().size();
        Step();
        const QString Url =
            Path.isEmpty() ? ToWide(F->FHistory->Strings(F->FHistoryIndex)) : Server.Url(Path);
        return zqtest::WaitFor([&] { return Server.Requests().size() > Before; }) &&
               zqtest::WaitFor([&] { return Location() == Url; });
    }
    // A user's click into the page, whose link fills it, repeated until the page has taken it.
    bool FollowLink(const QString& Path) {
        QWidget* Input = F->FWebBrowser->Widget()->focusProxy();
        if (!Input)
            return false;
        for (int Try = 0; Try < 50; ++Try) {
            QTest::mouseClick(Input, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
            if (zqtest::WaitFor([&] { return Location() == Server.Url(Path); }, 200))
                return true;
        }
        return false;
    }
    // Waits until the idle updates have given the button the state.
    static bool Becomes(QToolButton* B, bool Enabled) {
        return zqtest::WaitFor([&] { return B->isEnabled() == Enabled; }, 2000);
    }

private slots:
    void init() {
        const QByteArray Link = "<html><body style='margin:0'><a href='/A' style='display:block;"
                                "width:400px;height:400px'>to A</a></body></html>";
        for (const char* Page : {"/A", "/B", "/C", "/D", "/a"})
            Server.Pages[Page] = Link;
        Server.Pages["/F"] = "<html><body><iframe src='/frame'></iframe></body></html>";
        Server.Redirects.clear();
        Server.ClearRequests();
        S = std::make_unique<Settings>();
        S->SetEngines({{"Pages", Server.Url("/%s")}});
        F = NewWindow();
        zqtest::RecordedExceptions().clear();
    }
    void cleanup() {
        F.reset();
        S.reset();
        QVERIFY(zqtest::RecordedExceptions().empty());
    }

    // Steps: a letter searches for that page, "<" and ">" press Back and Forward, "@A"
    // follows the page's link to A.
    void sequences_data() {
        QTest::addColumn<QString>("Steps");
        QTest::addColumn<QStringList>("Expected");
        QTest::addColumn<int>("Index");
        QTest::addColumn<bool>("Back");
        QTest::addColumn<bool>("Forward");
        QTest::newRow("first") << "A" << QStringList{"/A"} << 0 << false << false;
        QTest::newRow("three") << "A B C" << QStringList{"/A", "/B", "/C"} << 2 << true << false;
        QTest::newRow("back") << "A B C <" << QStringList{"/A", "/B", "/C"} << 1 << true << true;
        QTest::newRow("new page drops forward")
            << "A B C < D" << QStringList{"/A", "/B", "/D"} << 2 << true << false;
        QTest::newRow("back from it")
            << "A B C < D <" << QStringList{"/A", "/B", "/D"} << 1 << true << true;
        QTest::newRow("two backs, new page")
            << "A B C < < D" << QStringList{"/A", "/D"} << 1 << true << false;
        QTest::newRow("link to earlier")
            << "A B C @A" << QStringList{"/A", "/B", "/C"} << 0 << false << true;
        QTest::newRow("forward after it")
            << "A B C @A >" << QStringList{"/A", "/B", "/C"} << 1 << true << true;
        QTest::newRow("letter case") << "A B a" << QStringList{"/A", "/B"} << 0 << false << true;
        QTest::newRow("same page") << "A B B" << QStringList{"/A", "/B"} << 1 << true << false;
    }
    void sequences() {
        QFETCH(QString, Steps);
        QFETCH(QStringList, Expected);
        QFETCH(int, Index);
        QFETCH(bool, Back);
        QFETCH(bool, Forward);
        for (const QString& Step : Steps.split(QLatin1Char(' '))) {
            if (Step == QLatin1String("<") || Step == QLatin1String(">")) {
                QToolButton* B = Button(Step == QLatin1String("<") ? "btnBack" : "btnForward");
                QVERIFY(Becomes(B, true));
                QVERIFY2(Await([&] { QTest::mouseClick(B, Qt::LeftButton); }), qPrintable(Step));
            } else if (Step.startsWith(QLatin1Char('@'))) {
                QVERIFY(FollowLink(QLatin1Char('/') + Step.mid(1)));
            } else {
                QVERIFY2(Await([&] { TypeAndEnter(F.get(), Step); }, QLatin1Char('/') + Step),
                         qPrintable(Step));
            }
        }
        QCOMPARE(History(), Expected);
        QCOMPARE(F->FHistoryIndex, Index);
        QVERIFY(Becomes(Button("btnBack"), Back));
        QVERIFY(Becomes(Button("btnForward"), Forward));
        // Enabled once the page is committed and the application has gone idle.
        QVERIFY(Becomes(Button("btnRefresh"), true));
    }

    // A frame inside a page is no page of the history: Back from the next page opens the
    // page that held the frame.
    void frames() {
        QVERIFY(Await([&] { TypeAndEnter(F.get(), "F"); }, "/F"));
        QVERIFY(zqtest::WaitFor([&] { return Server.Requests().contains("/frame"); }));
        QVERIFY(Await([&] { TypeAndEnter(F.get(), "B"); }, "/B"));
        QCOMPARE(History(), QStringList({"/F", "/B"}));
        QVERIFY(Becomes(Button("btnBack"), true));
        QVERIFY(Await([&] { QTest::mouseClick(Button("btnBack"), Qt::LeftButton); }, "/F"));
        QCOMPARE(F->FHistoryIndex, 0);
    }

    // A server's redirect takes the place of the address it came from: Back and Forward open
    // the pages themselves.
    void redirects() {
        Server.Redirects["/r1"] = "/P1";
        Server.Redirects["/r2"] = "/P2";
        Server.Redirects["/r3"] = "/P3";
        QVERIFY(Await([&] { TypeAndEnter(F.get(), "A"); }, "/A"));
        QVERIFY(Await([&] { TypeAndEnter(F.get(), "r1"); }, "/P1"));
        QVERIFY(Await([&] { TypeAndEnter(F.get(), "r2"); }, "/P2"));
        QCOMPARE(History(), QStringList({"/A", "/P1", "/P2"}));
        Server.ClearRequests();
        for (const auto& [Name, Path] : {std::pair{"btnBack", "/P1"}, std::pair{"btnBack", "/A"},
                                         std::pair{"btnForward", "/P1"}}) {
            QVERIFY(Becomes(Button(Name), true));
            // Named anew for the lambda: clang 14 cannot capture a structured binding.
            QWidget* const Clicked = Button(Name);
            QVERIFY2(Await([&] { QTest::mouseClick(Clicked, Qt::LeftButton); }, Path), Path);
        }
        QCOMPARE(Server.Requests(), QStringList({"/P1", "/A", "/P1"}));
        QCOMPARE(F->FHistoryIndex, 1);

        // A redirect to a page the history holds already goes to that entry.
        QVERIFY(Await([&] { TypeAndEnter(F.get(), "r3"); }, "/P3")); // drops /P2
        Server.Redirects["/r4"] = "/A";
        QVERIFY(Await([&] { TypeAndEnter(F.get(), "r4"); }, "/A"));
        QCOMPARE(History(), QStringList({"/A", "/P1", "/P3"}));
        QCOMPARE(F->FHistoryIndex, 0);
    }

    // Back, Forward and Refresh open only http and https addresses: a page the browser came to
    // otherwise (here a data: page, which asks the server for /loaded) is refused with a
    // message in the IDE, and nothing is opened.
    void opensOnlyWebPages() {
        const QString Data = "data:text/html,<img src='" + Server.Url("/loaded") + "'>";
        const auto Loaded = [&] { return Server.Requests().count("/loaded"); };
        QVERIFY(Await([&] { TypeAndEnter(F.get(), "A"); }, "/A"));
        F->FWebBrowser->Navigate(Data);
        QVERIFY(zqtest::WaitFor([&] { return Loaded() == 1; }));
        QVERIFY(zqtest::WaitFor([&] { return Location().startsWith("data:"); }));
        QCOMPARE(History().size(), 2);
        const QString Refused = "error: \"" + Location() +
                                "\" was not opened: Web Search opens only http and https "
                                "addresses.";

        zqtest::HostMessages Messages;
        QVERIFY(Becomes(Button("btnRefresh"), true));
        QTest::mouseClick(Button("btnRefresh"), Qt::LeftButton);
        QCOMPARE(Messages.Lines(), QStringList{Refused});

        QVERIFY(Await([&] { TypeAndEnter(F.get(), "B"); }, "/B"));
        QVERIFY(Becomes(Button("btnBack"), true));
        QTest::mouseClick(Button("btnBack"), Qt::LeftButton); // to the data: page
        QCOMPARE(Messages.Lines(), QStringList({Refused, Refused}));
        QVERIFY(Await([&] { QTest::mouseClick(Button("btnBack"), Qt::LeftButton); }, "/A"));
        QVERIFY(Becomes(Button("btnForward"), true));
        QTest::mouseClick(Button("btnForward"), Qt::LeftButton); // to the data: page again
        QCOMPARE(Messages.Lines(), QStringList({Refused, Refused, Refused}));
        zqtest::WaitFor([] { return false; }, 300);
        QCOMPARE(Loaded(), 1);
        QCOMPARE(Location(), Server.Url("/A"));
    }

    // Nothing is enabled before a page, while the area is hidden, or without a browser.
    void enabling() {
        for (const char* Name : {"btnRefresh", "btnBack", "btnForward"})
            QVERIFY2(Becomes(Button(Name), false), Name);
        QVERIFY(Await([&] { TypeAndEnter(F.get(), "A"); }, "/A"));
        QVERIFY(Becomes(Button("btnRefresh"), true));
        QVERIFY(Await([&] { TypeAndEnter(F.get(), "B"); }, "/B"));
        QVERIFY(Becomes(Button("btnBack"), true));
        Button("btnUpDown")->click();
        for (const char* Name : {"btnRefresh", "btnBack", "btnForward"})
            QVERIFY2(Becomes(Button(Name), false), Name);
        Button("btnUpDown")->click();
        QVERIFY(Becomes(Button("btnRefresh"), true));
        QVERIFY(Becomes(Button("btnBack"), true));

        WindowPtr Bare = NewWindow(true, true);
        Application->Idle();
        for (const char* Name : {"actnRefresh", "actnBack", "actnForward"})
            QVERIFY2(!Action(Bare.get(), Name)->isEnabled(), Name);
    }

    void refreshReloads() {
        QVERIFY(Await([&] { TypeAndEnter(F.get(), "A"); }, "/A"));
        QVERIFY(Becomes(Button("btnRefresh"), true));
        QVERIFY(Await([&] { QTest::mouseClick(Button("btnRefresh"), Qt::LeftButton); }, "/A"));
        QCOMPARE(Server.Requests(), QStringList({"/A", "/A"}));
        QCOMPARE(History(), QStringList{"/A"});
        QCOMPARE(F->FHistoryIndex, 0);
    }

    // Back and Forward move the index first; the browser opens the entry only while it is
    // visible, asked afresh each time.
    void visibleAskedAfresh() {
        for (const char* Page : {"A", "B", "C"})
            QVERIFY(Await([&] { TypeAndEnter(F.get(), Page); }, QLatin1Char('/') + Page));
        F->SetWebBrowserShowing(false);
        F->actnBackExecute(nullptr);
        QCOMPARE(F->FHistoryIndex, 1);
        zqtest::WaitFor([] { return false; }, 300);
        QCOMPARE(Server.Requests().size(), 3);
        F->SetWebBrowserShowing(true);
        QVERIFY(Await([&] { F->actnBackExecute(nullptr); }, "/A"));
        QCOMPARE(F->FHistoryIndex, 0);
        QCOMPARE(History(), QStringList({"/A", "/B", "/C"}));
    }
};

ZQ_TEST(TstZenquilHistory)
#include "tst_zenquilform_history.moc"
