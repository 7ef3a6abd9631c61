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
        return IconFileOf(QStringLiteral("127.0.0.1_%1").arg(Server.Port()));
    }
    QString IconFileOf(const QString& Site) const {
        return QDir(Cache->path()).filePath(QStringLiteral("zenquil/icons/%1.png").arg(Site));
    }
    void WriteIconFile(const QString& Site, const QByteArray& Bytes) const {
        QVERIFY(QDir().mkpath(QFileInfo(IconFileOf(Site)).path()));
        QFile File(IconFileOf(Site));
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write(Bytes);
    }
    // Padding engines of sites of their own, ahead of the list's: a long list reads the icon
    // folder's listing, a short one tries each site's file.
    void SetEnginesAfter(int Padding,
                         std::initializer_list<std::pair<const char*, QString>> Engines) {
        TMemIniFile& File = S->File();
        File.EraseSection(CIniSearchEngines());
        for (int I = 0; I < Padding; ++I)
            File.WriteString(CIniSearchEngines(), "Pad " + std::to_string(I),
                             "http://pad" + std::to_string(I) + ".example/?q=%s");
        for (const auto& [Name, Search] : Engines)
            File.WriteString(CIniSearchEngines(), Name, FromWide(Search));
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

    // Each engine shows its site's icon, the engines of one site the same file's; a site
    // without a file, a file that is no readable PNG, a folder that is not there: no icon. The
    // same in the window's engine box and in the Configure dialog's list, for a short list and
    // for a long one.
    void eachEngineShowsItsSitesIcon_data() {
        QTest::addColumn<int>("Padding");
        QTest::addColumn<bool>("Folder");
        QTest::newRow("short list") << 0 << true;
        QTest::newRow("long list") << 60 << true;
        QTest::newRow("no folder") << 0 << false;
        QTest::newRow("no folder, long list") << 60 << false;
    }
    void eachEngineShowsItsSitesIcon() {
        QFETCH(int, Padding);
        QFETCH(bool, Folder);
        SetEnginesAfter(Padding, {{"Shared A", QStringLiteral("http://shared.example/a?q=%s")},
                                  {"Shared B", QStringLiteral("https://Shared.example:443/b?%s")},
                                  {"No file", QStringLiteral("http://nofile.example/?q=%s")},
                                  {"Broken", QStringLiteral("http://broken.example/?q=%s")},
                                  {"Text", QStringLiteral("http://text.example/?q=%s")},
                                  {"Folder", QStringLiteral("http://folder.example/?q=%s")},
                                  {"No site", QStringLiteral("ftp://shared.example/%s")}});
        if (Folder) {
            WriteIconFile(QStringLiteral("shared.example"), PngIcon(Qt::red));
            WriteIconFile(QStringLiteral("broken.example"), "\x89PNG\r\n\x1a\n not really");
            WriteIconFile(QStringLiteral("text.example"), "an icon, it says");
            QVERIFY(QDir().mkpath(IconFileOf(QStringLiteral("folder.example"))));
        }
        const QStringList WithIcon =
            Folder ? QStringList{QStringLiteral("Shared A"), QStringLiteral("Shared B")}
                   : QStringList();
        const auto Check = [&](const QString& Name, const QIcon& Icon) {
            if (!WithIcon.contains(Name)) {
                QVERIFY2(Icon.isNull(), qPrintable(Name));
                return;
            }
            QVERIFY2(!Icon.isNull(), qPrintable(Name));
            QCOMPARE(Icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
        };

        WindowPtr F = NewWindow(true, true);
        const QComboBox* Box = Engines(F.get());
        QCOMPARE(Box->count(), Padding + 7);
        for (int I = 0; I < Box->count(); ++I)
            Check(Box->itemText(I), Box->itemIcon(I));

        auto* D = TComponent::Create<TSearchEngineForm>(nullptr);
        const QTreeWidget* L = D->lstvwSearchEngines;
        QCOMPARE(L->topLevelItemCount(), Padding + 7);
        for (int I = 0; I < L->topLevelItemCount(); ++I)
            Check(L->topLevelItem(I)->text(0), L->topLevelItem(I)->icon(0));
        TComponent::Free(D);
        QCOMPARE(QFileInfo::exists(QFileInfo(IconFileOf(QStringLiteral("x"))).path()), Folder);
    }

    // An icon stored while the window is open (as Fetch Icons stores them) shows the next time
    // the box is filled (the window shown again); a changed or deleted one shows as it is then:
    // nothing is kept from one filling to the next.
    void storedIconShowsAtNextFill_data() {
        QTest::addColumn<int>("Padding");
        QTest::newRow("short list") << 0;
        QTest::newRow("long list") << 60;
    }
    void storedIconShowsAtNextFill() {
        QFETCH(int, Padding);
        const QString Loop = Server.Url("/search?q=%s");
        SetEnginesAfter(Padding, {{"Loop", Loop}});
        WindowPtr F = NewWindow(true, true);
        const QComboBox* Box = Engines(F.get());
        const int Last = Box->count() - 1;
        QVERIFY(Box->itemIcon(Last).isNull());
        const auto Stored = [&](QColor Color) {
            QImage Image;
            QVERIFY(Image.loadFromData(PngIcon(Color)));
            QVERIFY(StoreEngineIcon(Loop, Image));
        };
        const auto ShownColor = [&] {
            F->hide();
            F->show();
            const QIcon Icon = Box->itemIcon(Last);
            return Icon.isNull() ? QColor() : Icon.pixmap(16, 16).toImage().pixelColor(8, 8);
        };
        Stored(Qt::red);
        QCOMPARE(ShownColor(), QColor(Qt::red));
        Stored(Qt::blue);
        QCOMPARE(ShownColor(), QColor(Qt::blue));
        QVERIFY(QFile::remove(IconFile()));
        QCOMPARE(ShownColor(), QColor());
        for (int I = 0; I < Last; ++I)
            QVERIFY(Box->itemIcon(I).isNull());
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
