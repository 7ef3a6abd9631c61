// What the window makes of the page: its popup items, loading shown over the page's top edge,
// the page's title and address as the browser area's tooltip, and failed pages and downloads
// told in the IDE's messages.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QProgressBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>

#include "HostRegistry.h"
#include "TestMain.h"
#include "tst_zenquilform.h"

using namespace zqwindow;

class TstZenquilPage : public QObject {
    Q_OBJECT
    zqtest::LoopbackServer Server;
    std::unique_ptr<Settings> S;
    WindowPtr F;
    std::vector<std::pair<std::string, bool>> Messages; // what the IDE was told, and if an error

    QString Location() const { return F->FWebBrowser->GetWideStringProp(BrowserPropAddress); }
    bool Open(const QString& Path) {
        F->FWebBrowser->Navigate(Server.Url(Path));
        return zqtest::WaitFor([&] { return Location() == Server.Url(Path); });
    }
    QMenu* Popup() const { return Child<QMenu>(F.get(), "popRightClick"); }
    // The popup menu as the user opens it, then closed again.
    void ShowPopup() {
        Popup()->popup(F->mapToGlobal(QPoint(5, 5)));
        QVERIFY(zqtest::WaitFor([&] { return Popup()->isVisible(); }, 2000));
        Popup()->hide();
    }
    bool Told(const QString& Part, bool Error) const {
        for (const auto& [Text, IsError] : Messages)
            if (ToWide(Text).contains(Part) && IsError == Error)
                return true;
        return false;
    }

private slots:
    void init() {
        S = std::make_unique<Settings>();
        Server.Pages.clear();
        Server.Silent.clear();
        Server.Truncated.clear();
        Server.Headers.clear();
        Server.ClearRequests();
        Messages.clear();
        host::Hooks().Message = [this](const AnsiString& Text, bool Error) {
            Messages.emplace_back(Text, Error);
        };
        F = NewWindow();
        F->resize(500, 400);
        QVERIFY(F->FWebBrowser);
    }
    void cleanup() {
        F.reset();
        S.reset();
        host::Hooks().Message = nullptr;
    }

    // Open in Browser hands the page shown to the system's browser; Copy Address puts it on
    // the clipboard. Both wait for a page.
    void popupItemsTakeThePage() {
        zqtest::RecordingOpener Opener;
        QAction* OpenItem = Action(F.get(), "OpenInBrowser1");
        QAction* CopyItem = Action(F.get(), "CopyAddress1");
        QCOMPARE(OpenItem->text(), QStringLiteral("Open in &Browser"));
        QCOMPARE(CopyItem->text(), QStringLiteral("&Copy Address"));
        ShowPopup();
        QVERIFY(!OpenItem->isEnabled());
        QVERIFY(!CopyItem->isEnabled());

        const QString Path = "/results?q=a+b&x=%C3%A9";
        QVERIFY(Open(Path));
        ShowPopup();
        QVERIFY(OpenItem->isEnabled());
        OpenItem->trigger();
        QVERIFY(Opener.WaitForCalls(1));
        QCOMPARE(Opener.Calls(), std::vector<QStringList>{{Server.Url(Path)}});
        CopyItem->trigger();
        QCOMPARE(QApplication::clipboard()->text(), Server.Url(Path));
        QCOMPARE(Location(), Server.Url(Path)); // the page stays
    }

    // A hand-off that cannot start says so in the IDE, from the popup and from a new-window
    // link alike.
    void failedHandOffIsTold() {
        Server.Pages["/links"] = "<html><body style='margin:0'><a href='/elsewhere' "
                                 "target='_blank' style='display:block;width:400px;"
                                 "height:300px'>link</a></body></html>";
        QVERIFY(Open("/links"));
        EnvOverride NoOpener("VCL_OPENER", "/nonexistent/opener");
        Action(F.get(), "OpenInBrowser1")->trigger();
        QVERIFY(zqtest::WaitFor([&] { return Told(Server.Url("/links"), true); }));
        QWidget* Input = F->FWebBrowser->Widget()->focusProxy();
        QVERIFY(Input);
        for (int Try = 0; Try < 50 && !Told(Server.Url("/elsewhere"), true); ++Try) {
            QTest::mouseClick(Input, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
            zqtest::WaitFor([&] { return Told(Server.Url("/elsewhere"), true); }, 200);
        }
        QVERIFY(Told(Server.Url("/elsewhere"), true));
        QCOMPARE(Location(), Server.Url("/links"));
    }

    void popupItemsNeedABrowser() {
        F.reset();
        F = NewWindow(true, true);
        ShowPopup();
        QVERIFY(!Action(F.get(), "OpenInBrowser1")->isVisible());
        QVERIFY(!Action(F.get(), "CopyAddress1")->isVisible());
        QVERIFY(!Action(F.get(), "N2")->isVisible());
    }

    // A link into a new window reaches the system's browser from the window too; the page
    // and the window's history stay.
    void newWindowLinkGoesToSystemBrowser() {
        zqtest::RecordingOpener Opener;
        Server.Pages["/links"] = "<html><body style='margin:0'><a href='/elsewhere' "
                                 "target='_blank' style='display:block;width:400px;"
                                 "height:300px'>link</a></body></html>";
        QVERIFY(Open("/links"));
        const std::vector<AnsiString> History = F->FHistory->Lines();
        QWidget* Input = F->FWebBrowser->Widget()->focusProxy();
        QVERIFY(Input);
        for (int Try = 0; Try < 50 && Opener.Calls().empty(); ++Try) {
            QTest::mouseClick(Input, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
            zqtest::WaitFor([&] { return !Opener.Calls().empty(); }, 200);
        }
        QCOMPARE(Opener.Calls(), std::vector<QStringList>{{Server.Url("/elsewhere")}});
        QCOMPARE(Location(), Server.Url("/links"));
        QCOMPARE(F->FHistory->Lines(), History);
        QVERIFY(!Server.Requests().contains("/elsewhere"));
    }

    // While a page loads a thin bar runs along the page's top edge, over the page: the strip
    // above keeps its place and size. The bar goes once the page is there.
    void loadingShowsOverThePage() {
        QWidget* Page = F->FWebBrowser->Widget();
        QWidget* Strip = Child(F.get(), "pnlTop");
        const QRect StripBefore = Strip->geometry(), PageBefore = Page->geometry();
        auto* Bar = Child<QProgressBar>(F.get(), "pbLoading");
        QVERIFY(!Bar->isVisible());
        Server.Silent << "/slow";
        F->FWebBrowser->Navigate(Server.Url("/slow"));
        QVERIFY(zqtest::WaitFor([&] { return Bar->isVisible(); }));
        QCOMPARE(Bar->geometry().topLeft(), Page->geometry().topLeft());
        QCOMPARE(Bar->width(), Page->width());
        QVERIFY(Bar->height() <= 4);
        QCOMPARE(Strip->geometry(), StripBefore);
        QCOMPARE(Page->geometry(), PageBefore);
        QVERIFY(Open("/quick"));
        QVERIFY(zqtest::WaitFor([&] { return !Bar->isVisible(); }));
        QCOMPARE(Strip->geometry(), StripBefore);
    }

    // The tooltip shows the title as text, markup and all, and the address below it.
    void tooltipShowsTitleAndAddress() {
        QWidget* Page = F->FWebBrowser->Widget();
        Server.Pages["/titled"] =
            "<html><head><title>&lt;b&gt;Bold&lt;/b&gt; &amp; results</title></head></html>";
        QVERIFY(Open("/titled"));
        const QString Expected = "<b>Bold</b> & results\n" + Server.Url("/titled");
        QVERIFY(zqtest::WaitFor([&] {
            return QTextDocumentFragment::fromHtml(Page->toolTip()).toPlainText() == Expected;
        }));
        QVERIFY(Open("/untitled")); // a page without a title: its address alone
        QVERIFY(zqtest::WaitFor([&] {
            return QTextDocumentFragment::fromHtml(Page->toolTip()).toPlainText() ==
                   Server.Url("/untitled");
        }));
    }

    // A page that cannot be had is an error line in the IDE's messages, naming the page; a
    // certificate nobody trusts is refused and said so.
    void failedPageIsTold_data() {
        QTest::addColumn<bool>("Certificate");
        QTest::newRow("connection refused") << false;
        QTest::newRow("untrusted certificate") << true;
    }
    void failedPageIsTold() {
        QFETCH(bool, Certificate);
        QString Url;
        std::unique_ptr<zqtest::LoopbackServer> Tls;
        if (Certificate) {
            Tls = std::make_unique<zqtest::LoopbackServer>(true);
            Url = Tls->Url("/secure");
        }
        const zqtest::RefusingPort Closed;
        if (!Certificate)
            Url = Closed.Url("/down");
        F->FWebBrowser->Navigate(Url);
        QVERIFY(zqtest::WaitFor([&] { return !Messages.empty(); }));
        QCOMPARE(Messages.size(), size_t(1));
        QVERIFY(Told(Url, true));
        QCOMPARE(Told("certificate is not trusted", true), Certificate);
        if (Tls)
            QVERIFY(Tls->Requests().isEmpty());
    }

    // A download is saved where the user says, and its start and end are told.
    void downloadIsSavedAndTold() {
        QTemporaryDir Target;
        const QString Path = Target.filePath("paper.pdf");
        Server.Pages["/get"] = QByteArray(100000, 'x');
        Server.Headers["/get"] = "Content-Disposition: attachment; filename=paper.pdf\r\n";
        zqtest::AnswerNextModal([&](QWidget* Modal) {
            auto* Dialog = qobject_cast<QFileDialog*>(Modal);
            QVERIFY(Dialog);
            zqtest::TypeIntoFileDialog(Dialog, Path);
            static_cast<QDialog*>(Dialog)->accept();
        });
        F->FWebBrowser->Navigate(Server.Url("/get"));
        QVERIFY(zqtest::WaitFor([&] { return Told("Downloaded", false); }, 20000));
        QVERIFY(Told("Downloading " + Server.Url("/get") + " to " + Path, false));
        QVERIFY(Told("Downloaded " + Server.Url("/get") + " to " + Path, false));
        QFile Saved(Path);
        QVERIFY(Saved.open(QIODevice::ReadOnly));
        QCOMPARE(Saved.readAll(), Server.Pages["/get"]);
        QVERIFY(!Child<QProgressBar>(F.get(), "pbLoading")->isVisible());
    }

    void brokenDownloadIsTold() {
        QTemporaryDir Target;
        const QString Path = Target.filePath("part.bin");
        Server.Pages["/part"] = QByteArray(50000, 'y');
        Server.Headers["/part"] = "Content-Disposition: attachment; filename=part.bin\r\n";
        Server.Truncated << "/part";
        zqtest::AnswerNextModal([&](QWidget* Modal) {
            auto* Dialog = qobject_cast<QFileDialog*>(Modal);
            QVERIFY(Dialog);
            zqtest::TypeIntoFileDialog(Dialog, Path);
            static_cast<QDialog*>(Dialog)->accept();
        });
        F->FWebBrowser->Navigate(Server.Url("/part"));
        QVERIFY(zqtest::WaitFor([&] { return Told("failed", true); }, 20000));
        QVERIFY(Told("The download of " + Server.Url("/part") + " to " + Path + " failed", true));
        QVERIFY(!Told("Downloaded", false));
        Server.Truncated.clear();
    }
};
ZQ_TEST(TstZenquilPage)

#include "tst_zenquilform_page.moc"
