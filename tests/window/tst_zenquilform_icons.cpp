// The engines' site icons: kept in the cache folder when a page of the engine's site has given
// one, shown in the engine box at once at the next start without asking any server, fetched
// only when the user asks in Configure Search Engines; a missing or broken one shows none.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "EngineIcons.h"
#include "HostRegistry.h"
#include "SearchEngineFrm.h"
#include "TestMain.h"
#include "tst_zenquilform.h"

using namespace zqwindow;

namespace {

QByteArray PngIcon(QColor Color) {
    QImage Image(16, 16, QImage::Format_ARGB32);
    Image.fill(Color);
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    Image.save(&Buffer, "PNG");
    return Bytes;
}

} // namespace

class TstZenquilIcons : public QObject {
    Q_OBJECT
    zqtest::LoopbackServer Server;
    std::unique_ptr<QTemporaryDir> Cache;
    std::unique_ptr<EnvOverride> CacheEnv;
    std::unique_ptr<Settings> S;

    QString IconFile() const {
        return QDir(Cache->path())
            .filePath(QStringLiteral("zenquil/icons/127.0.0.1_%1.png").arg(Server.Port()));
    }

private slots:
    void init() {
        Cache = std::make_unique<QTemporaryDir>();
        CacheEnv = std::make_unique<EnvOverride>("XDG_CACHE_HOME", Cache->path().toLocal8Bit());
        S = std::make_unique<Settings>();
        S->SetEngines({{"Loop", Server.Url("/search?q=%s")},
                       {"Elsewhere", QStringLiteral("http://elsewhere.invalid/?q=%s")}});
        Server.Pages.clear();
        Server.ClearRequests();
    }
    void cleanup() {
        S.reset();
        CacheEnv.reset();
        Cache.reset();
    }

    void sitesAreFileNames_data() {
        QTest::addColumn<QString>("Address");
        QTest::addColumn<QString>("Site");
        QTest::newRow("host") << "https://Search.Example.org/s?q=%s"
                              << "search.example.org";
        QTest::newRow("port") << "http://127.0.0.1:8080/?q=%s"
                              << "127.0.0.1_8080";
        QTest::newRow("default port") << "https://example.org:443/%s"
                                      << "example.org";
        QTest::newRow("international") << "http://bücher.example/?q=%s"
                                       << "xn--bcher-kva.example";
        QTest::newRow("file") << "file:///etc/passwd" << QString();
        QTest::newRow("no scheme") << "example.org/?q=%s" << QString();
        QTest::newRow("IPv6") << "http://[::1]:8080/?q=%s" << QString();
    }
    void sitesAreFileNames() {
        QFETCH(QString, Address);
        QFETCH(QString, Site);
        QCOMPARE(EngineIconSite(Address), Site);
    }

    // A search whose page gives the site's icon keeps it; the next start shows it at once and
    // asks no server for it.
    void pageIconKeptAndShownAtNextStart() {
        Server.Pages["/favicon.ico"] = PngIcon(Qt::red);
        {
            WindowPtr F = NewWindow();
            QVERIFY(F->FWebBrowser);
            QVERIFY(Engines(F.get())->itemIcon(0).isNull());
            QVERIFY(Server.IconRequests().isEmpty()); // opening the window asks nothing
            TypeAndEnter(F.get(), "icons");
            QVERIFY(zqtest::WaitFor([&] { return !Engines(F.get())->itemIcon(0).isNull(); }));
            QVERIFY(Engines(F.get())->itemIcon(1).isNull());
        }
        QImage Stored(IconFile());
        QVERIFY(!Stored.isNull());
        QCOMPARE(Stored.pixelColor(8, 8), QColor(Qt::red));

        Server.ClearRequests();
        WindowPtr Again = NewWindow();
        const QIcon Shown = Engines(Again.get())->itemIcon(0);
        QVERIFY(!Shown.isNull());
        QCOMPARE(Shown.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
        QTest::qWait(300);
        QVERIFY(Server.IconRequests().isEmpty());
        QVERIFY(Server.Requests().isEmpty());
    }

    // A cached file that is no image is no icon, and nothing breaks.
    void brokenCacheShowsNone() {
        QVERIFY(QDir().mkpath(QFileInfo(IconFile()).path()));
        QFile Broken(IconFile());
        QVERIFY(Broken.open(QIODevice::WriteOnly));
        Broken.write("\x89PNG not really");
        Broken.close();
        WindowPtr F = NewWindow();
        QVERIFY(Engines(F.get())->itemIcon(0).isNull());
        QCOMPARE(Engines(F.get())->count(), 2);
    }

    // Fetch Icons asks each site once, when the user asks; a readable icon shows in the list
    // and is kept, a broken one shows none and is not kept.
    void fetchIconsWhenAsked_data() {
        QTest::addColumn<QByteArray>("Served");
        QTest::addColumn<bool>("Kept");
        QTest::newRow("icon") << PngIcon(Qt::blue) << true;
        QTest::newRow("broken") << QByteArray("<html>not an icon</html>") << false;
    }
    void fetchIconsWhenAsked() {
        QFETCH(QByteArray, Served);
        QFETCH(bool, Kept);
        Server.Pages["/favicon.ico"] = Served;
        std::vector<std::string> Told;
        host::Hooks().Message = [&](const AnsiString& Text, bool) { Told.push_back(Text); };
        auto* D = TComponent::Create<TSearchEngineForm>(nullptr);
        QTreeWidget* L = D->lstvwSearchEngines;
        zqtest::AnswerNextModal([&](QWidget*) {
            QTest::qWait(200);
            QVERIFY(Server.IconRequests().isEmpty()); // opening the list asks nothing
            QTest::mouseClick(D->btnFetchIcons, Qt::LeftButton);
            QVERIFY(zqtest::WaitFor([&] { return !Told.empty(); }));
            D->Close();
        });
        D->ShowModal();
        host::Hooks().Message = nullptr;
        QCOMPARE(Server.IconRequests(), QStringList{"/favicon.ico"});
        QCOMPARE(!L->topLevelItem(0)->icon(0).isNull(), Kept);
        QVERIFY(L->topLevelItem(1)->icon(0).isNull());
        QCOMPARE(QFileInfo::exists(IconFile()), Kept);
        QCOMPARE(Told, std::vector<std::string>{Kept ? "Site icons: 1 of 2 sites gave one"
                                                     : "Site icons: 0 of 2 sites gave one"});
        TComponent::Free(D);
    }
};
ZQ_TEST(TstZenquilIcons)

#include "tst_zenquilform_icons.moc"
