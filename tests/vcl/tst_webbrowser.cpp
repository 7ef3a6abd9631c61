// The browser control against the real web engine and a loopback server.
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <csignal>
#include <memory>
#include <optional>
#include <vector>

#include "Form.h"
#include "TestMain.h"
#include "TestSupport.h"

using zqtest::EnvOverride;
#include "WebBrowser.h"

namespace {

bool WebEngineLoaded() {
    QFile Maps(QStringLiteral("/proc/self/maps"));
    return Maps.open(QIODevice::ReadOnly) &&
           Maps.readAll().contains("libQt" QT_STRINGIFY(QT_VERSION_MAJOR) "WebEngineCore");
}

struct Navigation {
    QString Url;
    int Flags;
    bool Frame; // the navigating object was none: a frame inside the page
};

const QByteArray LinkPage = "<html><body style='margin:0'><a href='/linked' %1 "
                            "style='display:block;width:400px;height:300px'>link</a></body></html>";

} // namespace

class TstWebBrowser : public QObject {
    Q_OBJECT
    zqtest::LoopbackServer Server;
    std::unique_ptr<QWidget> Host;
    std::unique_ptr<TWebBrowser> Browser;
    std::vector<Navigation> Seen;
    // What the handler does besides recording: refuse or fail on some addresses.
    QString RefuseContaining, ThrowContaining;

    QString Location() const { return Browser->GetWideStringProp(BrowserPropAddress); }

    // Navigates and waits until the server served Path and the control shows it.
    bool Open(const QString& Path) {
        Browser->Navigate(Server.Url(Path));
        return zqtest::WaitFor([&] { return Server.Requests().contains(Path); }) &&
               zqtest::WaitFor([&] { return Location() == Server.Url(Path); });
    }

    bool SeenUrl(const QString& Url) const {
        for (const Navigation& N : Seen)
            if (N.Url == Url)
                return true;
        return false;
    }

    // A user's click in the middle of the page, repeated until the page has taken one.
    bool ClickPageUntil(const std::function<bool()>& Done) {
        QWidget* Input = Browser->Widget()->focusProxy();
        if (!Input)
            return false;
        for (int Try = 0; Try < 50; ++Try) {
            QTest::mouseClick(Input, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
            if (zqtest::WaitFor(Done, 200))
                return true;
        }
        return false;
    }

private slots:
    void init() {
        Host = std::make_unique<QWidget>();
        Host->resize(400, 300);
        Host->show();
        Browser = std::make_unique<TWebBrowser>(nullptr);
        Browser->SetAlign(alClient);
        Browser->SetParent(Host.get());
        Browser->OnBeforeNavigate2 = [this](QObject*, QObject* pDisp, QVariant& URL,
                                            QVariant& Flags, QVariant&, QVariant&, QVariant&,
                                            bool& Cancel) {
            const QString U = URL.toString();
            Seen.push_back({U, Flags.toInt(), pDisp == nullptr});
            if (!RefuseContaining.isEmpty() && U.contains(RefuseContaining))
                Cancel = true;
            if (!ThrowContaining.isEmpty() && U.contains(ThrowContaining))
                throw Exception("handler failed on " + FromWide(U));
        };
        Seen.clear();
        RefuseContaining.clear();
        ThrowContaining.clear();
        Server.ClearRequests();
        Server.Pages.clear();
        zqtest::RecordedExceptions().clear();
    }
    void cleanup() {
        Browser.reset();
        Host.reset();
    }

    void navigateRequestsExactUrl_data() {
        QTest::addColumn<QString>("Path");
        QTest::newRow("words") << "/search?q=two+words";
        QTest::newRow("percent") << "/s?col=nowebdsp&qt=50%25+off&qs=&pw=100%25";
        QTest::newRow("utf-8") << "/s?q=%C3%A9t%C3%A9&x=%26%3D%23";
    }
    void navigateRequestsExactUrl() {
        QFETCH(QString, Path);
        QCOMPARE(Location(), QString());
        QVERIFY(Open(Path));
        QCOMPARE(Server.Requests(), QStringList{Path});
        QCOMPARE(Seen.size(), size_t(1));
        QCOMPARE(Seen[0].Url, Server.Url(Path));
        QVERIFY(!Seen[0].Frame);
    }

    // A "%" that starts no escape leaves every other escape as it is (Qt's tolerant parsing
    // would encode them all again); the lone one reaches the server encoded or as itself.
    void lonePercentKeepsTheEscapes_data() {
        QTest::addColumn<QString>("Path");
        QTest::addColumn<QString>("Encoded"); // the lone "%" as "%25"
        QTest::newRow("second %s") << "/s?q=a%26b&r=%s"
                                   << "/s?q=a%26b&r=%25s";
        QTest::newRow("upper-case S") << "/s?q=a%26b&r=%S"
                                      << "/s?q=a%26b&r=%25S";
        QTest::newRow("at the end") << "/s?q=100%25%3D&pw=100%"
                                    << "/s?q=100%25%3D&pw=100%25";
        QTest::newRow("one hex digit") << "/s?q=%C3%A9&x=%A"
                                       << "/s?q=%C3%A9&x=%25A";
    }
    void lonePercentKeepsTheEscapes() {
        QFETCH(QString, Path);
        QFETCH(QString, Encoded);
        Browser->Navigate(Server.Url(Path));
        QVERIFY(zqtest::WaitFor([&] { return !Server.Requests().isEmpty(); }));
        QVERIFY2(Server.Requests() == QStringList{Encoded} ||
                     Server.Requests() == QStringList{Path},
                 qPrintable(Server.Requests().join(QLatin1Char(' '))));
    }

    void addressWithoutSchemeIsCompleted() {
        Browser->Navigate(QStringLiteral("127.0.0.1:%1/bare").arg(Server.Port()));
        QVERIFY(zqtest::WaitFor([&] { return Server.Requests() == QStringList{"/bare"}; }));
        QVERIFY(zqtest::WaitFor([&] { return Location() == Server.Url("/bare"); }));
    }

    void invalidAddressThrows_data() {
        QTest::addColumn<QString>("Url");
        QTest::newRow("empty") << QString();
        QTest::newRow("blank") << "   ";
        QTest::newRow("bad port") << "http://127.0.0.1:99999999/";
    }
    void invalidAddressThrows() {
        QFETCH(QString, Url);
        QVERIFY_THROWS_EXCEPTION(Exception, Browser->Navigate(Url));
        QVERIFY(Seen.empty());
    }

    void framesAreReported() {
        Server.Pages["/outer"] = "<html><body><iframe src='/inner'></iframe></body></html>";
        QVERIFY(Open("/outer"));
        QVERIFY(zqtest::WaitFor([&] { return Server.Requests().contains("/inner"); }));
        QCOMPARE(Seen.size(), size_t(2));
        QCOMPARE(Seen[0].Url, Server.Url("/outer"));
        QVERIFY(!Seen[0].Frame);
        QCOMPARE(Seen[1].Url, Server.Url("/inner"));
        QVERIFY(Seen[1].Frame);
        // A frame does not change the page's address.
        QCOMPARE(Location(), Server.Url("/outer"));
    }

    // A server's redirect is reported as a navigation of its own, to where it leads.
    void redirectsAreReported() {
        Server.Redirects["/from"] = "/to";
        Browser->Navigate(Server.Url("/from"));
        QVERIFY(zqtest::WaitFor([&] { return Location() == Server.Url("/to"); }));
        QCOMPARE(Server.Requests(), QStringList({"/from", "/to"}));
        QCOMPARE(Seen.size(), size_t(2));
        QCOMPARE(Seen[0].Url, Server.Url("/from"));
        QVERIFY(Seen[0].Flags != BrowserNavigateRedirect);
        QCOMPARE(Seen[1].Url, Server.Url("/to"));
        QCOMPARE(Seen[1].Flags, BrowserNavigateRedirect);
        QVERIFY(!Seen[1].Frame);
    }

    // A link the user clicks, in the same window or asking for a new one: both are shown
    // here and pass through the event first.
    void followedLinkIsReported_data() {
        QTest::addColumn<QByteArray>("Target");
        QTest::newRow("same window") << QByteArray();
        QTest::newRow("new window") << QByteArray("target='_blank'");
    }
    void followedLinkIsReported() {
        QFETCH(QByteArray, Target);
        Server.Pages["/links"] = QByteArray(LinkPage).replace("%1", Target);
        QVERIFY(Open("/links"));
        QVERIFY(ClickPageUntil([&] { return SeenUrl(Server.Url("/linked")); }));
        QVERIFY(zqtest::WaitFor([&] { return Location() == Server.Url("/linked"); }));
        QVERIFY(Server.Requests().contains("/linked"));
    }

    void cancelRefusesNavigation() {
        QVERIFY(Open("/first"));
        RefuseContaining = "/refused";
        Browser->Navigate(Server.Url("/refused"));
        QVERIFY(zqtest::WaitFor([&] { return SeenUrl(Server.Url("/refused")); }));
        QTest::qWait(300);
        QCOMPARE(Location(), Server.Url("/first"));
        QVERIFY(Open("/after"));
        QVERIFY(!Server.Requests().contains("/refused"));
    }

    void handlerErrorStaysInLayer() {
        ThrowContaining = "/fails";
        QVERIFY(Open("/fails")); // the navigation goes ahead
        QCOMPARE(zqtest::RecordedExceptions(),
                 std::vector<std::string>{"handler failed on " + FromWide(Server.Url("/fails"))});
    }

    // The engine passes a reload through the same check, as a reload (its navigation type 4).
    void refreshRequestsAgain() {
        Browser->Refresh(); // nothing shown yet: nothing to reload
        QVERIFY(Open("/page"));
        Server.ClearRequests();
        Seen.clear();
        Browser->Refresh();
        QVERIFY(zqtest::WaitFor([&] { return Server.Requests() == QStringList{"/page"}; }));
        QCOMPARE(Seen.size(), size_t(1));
        QCOMPARE(Seen[0].Url, Server.Url("/page"));
        QCOMPARE(Seen[0].Flags, 4);
        QCOMPARE(Location(), Server.Url("/page"));
    }

    void crashedRendererIsSurvived() {
        QVERIFY(Open("/before"));
        QVERIFY(zqtest::KillRenderer(Browser->Widget()));
        QVERIFY(Open("/after"));
        QVERIFY(SeenUrl(Server.Url("/after")));
    }

    void propertiesAndVisibility() {
        QCOMPARE(Browser->Widget()->geometry(), Host->rect());
        QVERIFY(Browser->GetWordBoolProp(BrowserPropVisible));
        Browser->SetVisible(false);
        QVERIFY(!Browser->GetWordBoolProp(BrowserPropVisible));
        QVERIFY(Browser->Widget()->isHidden());
        Browser->SetVisible(true);
        QVERIFY(Browser->GetWordBoolProp(BrowserPropVisible));
        QVERIFY_THROWS_EXCEPTION(Exception, Browser->GetWideStringProp(BrowserPropVisible));
        QVERIFY_THROWS_EXCEPTION(Exception, Browser->GetWordBoolProp(BrowserPropAddress));
    }

    // The widget belongs to its parent too: when the parent goes first, the control stays safe.
    void outlivesItsWidget() {
        QVERIFY(Open("/page"));
        Host.reset();
        QCOMPARE(Browser->Widget(), nullptr);
        QCOMPARE(Location(), QString());
        Browser->Navigate(Server.Url("/gone"));
        Browser->Refresh();
        QCOMPARE(Browser->Height(), 0);
        QTest::qWait(100);
        QVERIFY(!Server.Requests().contains("/gone"));
    }

    void creationFailsCleanly_data() {
        QTest::addColumn<QByteArray>("Variable");
        QTest::addColumn<QByteArray>("Value");
        QTest::newRow("switched off") << QByteArray("VCL_DISABLE_WEBENGINE") << QByteArray("1");
        QTest::newRow("no module")
            << QByteArray("VCL_WEBENGINE_LIBRARY") << QByteArray("/nonexistent/libvclweb.so");
        QTest::newRow("not a module")
            << QByteArray("VCL_WEBENGINE_LIBRARY") << QByteArray("libc.so.6");
    }
    void creationFailsCleanly() {
        QFETCH(QByteArray, Variable);
        QFETCH(QByteArray, Value);
        EnvOverride Env(Variable.constData(), Value);
        TComponent Owner(nullptr);
        const qsizetype Windows = QApplication::topLevelWidgets().size();
        try {
            new TWebBrowser(&Owner);
            QFAIL("created");
        } catch (const Exception& E) {
            QVERIFY2(E.Message().starts_with("The web browser cannot be created: "), E.what());
        }
        QCOMPARE(Owner.ComponentCount(), 0);
        QCOMPARE(QApplication::topLevelWidgets().size(), Windows);
        QVERIFY(!TWebBrowser::Available());
    }
};
ZQ_TEST(TstWebBrowser)

// Checks that need a process of their own: the test runs again in a fresh copy of this
// program, which does the work.
class TstWebEngineProcess : public QObject {
    Q_OBJECT

    static bool InChild() { return qEnvironmentVariableIsSet("ZQTEST_WEB_CHILD"); }

    static void RunInChild(const QMap<QString, QString>& Env = {}) {
        QProcess Child;
        QProcessEnvironment E = QProcessEnvironment::systemEnvironment();
        E.insert(QStringLiteral("ZQTEST_WEB_CHILD"), QStringLiteral("1"));
        for (auto I = Env.begin(); I != Env.end(); ++I)
            E.insert(I.key(), I.value());
        Child.setProcessEnvironment(E);
        Child.setProcessChannelMode(QProcess::MergedChannels);
        Child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("-class"), QStringLiteral("TstWebEngineProcess"),
                     QString::fromLatin1(QTest::currentTestFunction())});
        QVERIFY(Child.waitForFinished(120000));
        const QByteArray Output = Child.readAll();
        QVERIFY2(Child.exitStatus() == QProcess::NormalExit && Child.exitCode() == 0,
                 Output.constData());
    }

private slots:
    // The engine costs its load time and memory only in programs that show a browser.
    void engineLoadsWithFirstBrowser() {
        if (!InChild())
            return RunInChild();
        QVERIFY(!WebEngineLoaded());
        TComponent Owner(nullptr);
        new TWebBrowser(&Owner);
        QVERIFY(WebEngineLoaded());
    }

    // Without its helper process the engine would abort the program; creation throws instead.
    void missingHelperProcessThrows() {
        if (!InChild())
            return RunInChild({{QStringLiteral("QTWEBENGINEPROCESS_PATH"),
                                QStringLiteral("/nonexistent/QtWebEngineProcess")}});
        TComponent Owner(nullptr);
        try {
            new TWebBrowser(&Owner);
            QFAIL("created");
        } catch (const Exception& E) {
            QVERIFY2(E.Message().find("helper process") != std::string::npos, E.what());
        }
        QCOMPARE(Owner.ComponentCount(), 0);
    }
};
ZQ_TEST(TstWebEngineProcess)

#include "tst_webbrowser.moc"
