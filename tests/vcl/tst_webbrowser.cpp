// The browser control against the real web engine and a loopback server.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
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

    void followedLinkIsReported() {
        Server.Pages["/links"] = QByteArray(LinkPage).replace("%1", "");
        QVERIFY(Open("/links"));
        QVERIFY(ClickPageUntil([&] { return SeenUrl(Server.Url("/linked")); }));
        QVERIFY(zqtest::WaitFor([&] { return Location() == Server.Url("/linked"); }));
        QVERIFY(Server.Requests().contains("/linked"));
    }

    // A link the user follows into a new window or tab goes to the system's browser as one
    // argument; the page stays, and only http and https addresses leave it. A window a
    // script opens by itself goes nowhere.
    void newWindowGoesToSystemBrowser_data() {
        QTest::addColumn<QByteArray>("Link");
        QTest::addColumn<QString>("Opened"); // what reaches the opener, or empty
        QTest::newRow("target _blank")
            << QByteArray("href='/linked?a=1&b=%C3%A9' target='_blank'") << "/linked?a=1&b=%C3%A9";
        QTest::newRow("window.open on click")
            << QByteArray("href='#' onclick=\"window.open('/opened');return false\"") << "/opened";
        QTest::newRow("file scheme")
            << QByteArray("href='file:///etc/passwd' target='_blank'") << QString();
    }
    void newWindowGoesToSystemBrowser() {
        QFETCH(QByteArray, Link);
        QFETCH(QString, Opened);
        zqtest::RecordingOpener Opener;
        Server.Pages["/links"] = "<html><body style='margin:0'><a " + Link +
                                 " style='display:block;width:400px;height:300px'>link</a>"
                                 "<script>window.open('/popup')</script></body></html>";
        QVERIFY(Open("/links"));
        const size_t Windows = QApplication::topLevelWidgets().size();
        if (Opened.isEmpty()) {
            for (int Click = 0; Click < 3; ++Click)
                QTest::mouseClick(Browser->Widget()->focusProxy(), Qt::LeftButton, {},
                                  QPoint(100, 100));
            QTest::qWait(500);
            // Says what reached the opener: this row has failed, rarely, in whole runs of the
            // suite, and what arrived tells a late call of an earlier row from a leak of this one.
            QStringList Got;
            for (const QStringList& Call : Opener.Calls())
                Got << Call.join(QLatin1Char(' '));
            QVERIFY2(Got.isEmpty(), qPrintable(Got.join(QStringLiteral("; "))));
        } else {
            QVERIFY(ClickPageUntil([&] { return !Opener.Calls().empty(); }));
            QTest::qWait(300);
            QCOMPARE(Opener.Calls(), std::vector<QStringList>{{Server.Url(Opened)}});
        }
        QCOMPARE(Location(), Server.Url("/links"));
        QCOMPARE(Server.Requests(), QStringList{"/links"});
        QVERIFY(size_t(QApplication::topLevelWidgets().size()) <= Windows); // no window of its own
    }

    // Loading shows from its start to its end; the title is the page's own.
    void progressAndTitle() {
        std::vector<std::pair<bool, int>> Progress;
        QStringList Titles;
        Browser->OnLoadProgress = [&](bool Loading, int Percent) {
            Progress.emplace_back(Loading, Percent);
        };
        Browser->OnPageTitle = [&](const QString& T) { Titles << T; };
        QCOMPARE(Browser->Title(), QString());
        Server.Pages["/titled"] = "<html><head><title>Results &amp; more</title></head></html>";
        QVERIFY(Open("/titled"));
        QVERIFY(zqtest::WaitFor([&] { return !Progress.empty() && !Progress.back().first; }));
        QCOMPARE(Progress.front(), std::make_pair(true, 0));
        QCOMPARE(Progress.back(), std::make_pair(false, 100));
        QVERIFY(zqtest::WaitFor([&] { return Titles.contains("Results & more"); }));
        QCOMPARE(Browser->Title(), QStringLiteral("Results & more"));
    }

    // A page that cannot be had is reported with its reason and the engine's error page shows;
    // a certificate nobody trusts is refused, so the page never reaches the server. A
    // navigation the handler refused is no failure.
    void failedPageIsReported_data() {
        QTest::addColumn<QString>("Case");
        QTest::addColumn<int>("Kind");
        QTest::newRow("connection refused") << "refused" << int(TLoadError::Network);
        QTest::newRow("untrusted certificate") << "certificate" << int(TLoadError::Certificate);
    }
    void failedPageIsReported() {
        QFETCH(QString, Case);
        QFETCH(int, Kind);
        struct Failure {
            QString Url;
            TLoadError Kind;
            QString Reason;
        };
        std::vector<Failure> Failures;
        Browser->OnLoadFailed = [&](const QString& U, TLoadError K, const QString& R) {
            Failures.push_back({U, K, R});
        };
        QString Url;
        std::unique_ptr<zqtest::LoopbackServer> Tls;
        std::unique_ptr<zqtest::RefusingPort> Closed;
        if (Case == "refused") {
            Closed = std::make_unique<zqtest::RefusingPort>();
            Url = Closed->Url("/gone");
        } else {
            Tls = std::make_unique<zqtest::LoopbackServer>(true);
            Url = Tls->Url("/secret");
        }
        Browser->Navigate(Url);
        QVERIFY(zqtest::WaitFor([&] { return !Failures.empty(); }));
        QCOMPARE(Failures.size(), size_t(1));
        QCOMPARE(Failures[0].Url, Url);
        QCOMPARE(int(Failures[0].Kind), Kind);
        QVERIFY(!Failures[0].Reason.isEmpty());
        if (Tls)
            QVERIFY(Tls->Requests().isEmpty());

        RefuseContaining = "/refused";
        Browser->Navigate(Server.Url("/refused"));
        QVERIFY(zqtest::WaitFor([&] { return SeenUrl(Server.Url("/refused")); }));
        QVERIFY(Open("/fine"));
        QCOMPARE(Failures.size(), size_t(1));
    }

    // A download asks where to save it, starting in the download folder with the site's
    // name for it, and is saved there and nowhere else; cancelling the question cancels it.
    void downloadAsksWhereToSave_data() {
        QTest::addColumn<QString>("Answer"); // "save", "cancel"
        QTest::addColumn<bool>("BrokenOff"); // the server stops half-way
        QTest::addColumn<int>("Status");
        QTest::newRow("saved") << "save" << false << int(TDownloadInfo::Done);
        QTest::newRow("dialog cancelled") << "cancel" << false << -1;
        QTest::newRow("broken off") << "save" << true << int(TDownloadInfo::Failed);
    }
    void downloadAsksWhereToSave() {
        QFETCH(QString, Answer);
        QFETCH(bool, BrokenOff);
        QFETCH(int, Status);
        QTemporaryDir Home, Elsewhere;
        EnvOverride HomeEnv("HOME", Home.path().toLocal8Bit());
        EnvOverride ConfigEnv("XDG_CONFIG_HOME", Home.filePath("config").toLocal8Bit());
        QDir(Home.path()).mkpath("Downloads");
        const QByteArray Bytes = QByteArray("report\0\xff", 8).repeated(5000);
        Server.Pages["/file"] = Bytes;
        Server.Headers["/file"] = "Content-Disposition: attachment; filename=\"../report.bin\"\r\n";
        if (BrokenOff)
            Server.Truncated << "/file";
        std::vector<TDownloadInfo> Reports;
        Browser->OnDownload = [&](const TDownloadInfo& D) { Reports.push_back(D); };
        const QString Target = Elsewhere.filePath("saved.bin");
        QString Offered;
        bool Asked = false;
        zqtest::AnswerNextModal([&](QWidget* Modal) {
            auto* Dialog = qobject_cast<QFileDialog*>(Modal);
            QVERIFY(Dialog);
            Asked = true;
            const QString Selected = Dialog->selectedFiles().value(0);
            Offered = QFileInfo(Selected).isAbsolute()
                          ? Selected
                          : QDir(Dialog->directory()).filePath(Selected);
            if (Answer == "save") {
                // The dialog leaves its name box alone while that has the focus, as it has once
                // the dialog is active (which may already be so on a busy machine).
                if (QWidget* Focused = Dialog->focusWidget())
                    Focused->clearFocus();
                Dialog->selectFile(Target);
                QCOMPARE(Dialog->selectedFiles().value(0), Target);
                static_cast<QDialog*>(Dialog)->accept();
            } else {
                Dialog->reject();
            }
        });
        Browser->Navigate(Server.Url("/file"));
        QVERIFY(zqtest::WaitFor([&] { return Asked; }));
        QCOMPARE(Offered, QDir(Home.path()).filePath("Downloads/report.bin"));
        if (Status < 0) {
            QTest::qWait(500);
            QVERIFY(Reports.empty());
            QVERIFY(QDir(Elsewhere.path()).isEmpty());
            QVERIFY(QDir(Home.filePath("Downloads")).isEmpty());
            return;
        }
        QVERIFY(zqtest::WaitFor(
            [&] { return !Reports.empty() && Reports.back().Status != TDownloadInfo::Running; },
            20000));
        QCOMPARE(int(Reports.back().Status), Status);
        QCOMPARE(Reports.back().FileName, Target);
        QCOMPARE(Reports.back().URL, Server.Url("/file"));
        QVERIFY(QDir(Home.filePath("Downloads")).isEmpty());
        if (Status == TDownloadInfo::Done) {
            QFile Saved(Target);
            QVERIFY(Saved.open(QIODevice::ReadOnly));
            QCOMPARE(Saved.readAll(), Bytes);
            QCOMPARE(Reports.back().Received, qint64(Bytes.size()));
        } else {
            QVERIFY(!Reports.back().Error.isEmpty());
            QVERIFY(!QFileInfo::exists(Target));
        }
        QCOMPARE(Location(), QString()); // the download is no page
    }

    // The page's own request is told once it is on its way, a redirect's too; the requests of
    // the page's parts (an image, a frame) are not, nor a navigation refused or one that needs
    // no request (a place within the page shown).
    void pageRequestIsReported() {
        Server.Pages["/outer"] = "<html><body><img src='/picture.png'><p id='below'>x</p>"
                                 "<iframe src='/inner'></iframe></body></html>";
        Server.Redirects["/from"] = "/outer";
        QStringList Sent;
        Browser->OnPageRequestSent = [&](const QString& Url) { Sent << Url; };
        Browser->Navigate(Server.Url("/from"));
        QVERIFY(zqtest::WaitFor([&] {
            return Server.Requests().contains("/inner") &&
                   Server.Requests().contains("/picture.png");
        }));
        QCOMPARE(Sent, QStringList({Server.Url("/from"), Server.Url("/outer")}));
        RefuseContaining = "/refused";
        Browser->Navigate(Server.Url("/refused"));
        Browser->Navigate(Server.Url("/outer#below"));
        QVERIFY(zqtest::WaitFor([&] { return Location() == Server.Url("/outer#below"); }));
        QVERIFY(Open("/after"));
        QCOMPARE(Sent,
                 QStringList({Server.Url("/from"), Server.Url("/outer"), Server.Url("/after")}));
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
