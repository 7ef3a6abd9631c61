// The browser view over QtWebEngine. This module is the only code that links the web engine.
#include "WebView.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <QWebEngineCertificateError>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#else
#include <QWebEngineDownloadItem>
#endif
#include <exception>
#include <map>
#include <memory>
#include <utility>

namespace {

using vcl::web::NavigationHandler;
using vcl::web::NavigationRequest;

static_assert(vcl::web::RedirectNavigation == QWebEnginePage::NavigationTypeRedirect);

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
using DownloadRequest = QWebEngineDownloadRequest;
#else
using DownloadRequest = QWebEngineDownloadItem;
#endif

class Page : public QWebEnginePage {
public:
    Page(QWebEngineProfile* Profile, QObject* Parent) : QWebEnginePage(Profile, Parent) {}
    NavigationHandler Handler;
    std::function<void(const QUrl& Url, bool UserInitiated)> NewWindow;
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 5 tells a failed load without its reason: the handler's refusals and the certificates
    // refused are remembered to tell them apart.
    bool Refused = false;
    QString CertificateProblem;
#endif

protected:
    bool acceptNavigationRequest(const QUrl& Url, NavigationType Type, bool MainFrame) override {
        if (!Handler)
            return true;
        const bool Accepted = Handler({QString::fromUtf8(Url.toEncoded()), int(Type), MainFrame});
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        if (MainFrame)
            Refused = !Accepted;
#endif
        return Accepted;
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // No window of the engine's own: a request for one reaches newWindowRequested, whose
    // handler decides where the address goes.
    QWebEnginePage* createWindow(WebWindowType) override {
        return nullptr;
    }
#else
    QWebEnginePage* createWindow(WebWindowType) override;

    // Refused outright: the engine then shows its error page.
    bool certificateError(const QWebEngineCertificateError& Error) override {
        CertificateProblem = Error.errorDescription();
        return false;
    }
#endif
};

// Sees every request of its page, on the UI thread (a page's interceptor runs there in Qt 5 as
// well), and tells when the page's own request has been handed on. The owner hears of it from
// the event loop: the engine sends the request only once this returns, and work the owner
// leaves for that moment must not delay it.
class PageRequestWatch final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    std::function<void(const QUrl& Url)> Sent;

    void interceptRequest(QWebEngineUrlRequestInfo& Info) override {
        // Called for each image, script and style sheet too: those cost one comparison.
        if (Info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame || !Sent)
            return;
        QMetaObject::invokeMethod(
            this, [this, Url = Info.requestUrl()] { Sent(Url); }, Qt::QueuedConnection);
    }
};

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
// Qt 5 needs a page for a new window before it says where that window goes: this one takes
// the first address asked of it, hands it on, and goes.
class WindowCatcher : public QWebEnginePage {
public:
    explicit WindowCatcher(Page* Opener)
        : QWebEnginePage(Opener->profile(), Opener), FOpener(Opener) {}

protected:
    bool acceptNavigationRequest(const QUrl& Url, NavigationType, bool) override {
        if (FOpener && FOpener->NewWindow && !FDone)
            FOpener->NewWindow(Url, true); // only the user's windows get this far (below)
        FDone = true;
        deleteLater();
        return false;
    }

private:
    QPointer<Page> FOpener;
    bool FDone = false;
};

QWebEnginePage* Page::createWindow(WebWindowType) {
    return new WindowCatcher(this);
}
#else
vcl::web::LoadError KindOf(QWebEngineLoadingInfo::ErrorDomain Domain) {
    using vcl::web::LoadError;
    switch (Domain) {
    case QWebEngineLoadingInfo::NoErrorDomain:
        return LoadError::None;
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
    case QWebEngineLoadingInfo::DnsErrorDomain:
    case QWebEngineLoadingInfo::HttpErrorDomain:
    case QWebEngineLoadingInfo::FtpErrorDomain:
        return LoadError::Network;
    case QWebEngineLoadingInfo::CertificateErrorDomain:
        return LoadError::Certificate;
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
        return LoadError::HttpStatus;
    case QWebEngineLoadingInfo::InternalErrorDomain:
        break;
    }
    return LoadError::Other;
}

// The network layer's code for a load that was stopped (refused by the handler, or replaced
// by another navigation): not a failure the user needs to hear of.
constexpr int AbortedCode = -3;
#endif

class WebView final : public vcl::web::View {
public:
    WebView() {
        // A profile of its own, off the record: nothing reaches the disk, and two browsers
        // (or two tests) never share cookies, cache or history.
        auto* Profile = new QWebEngineProfile;
        auto* View = new QWebEngineView;
        FView = View;
        FPage = new Page(Profile, View);
        // The page's data goes before its profile is released, as the engine requires.
        Profile->setParent(FPage);
        FPage->settings()->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
        FPage->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        // Qt 5 does not say whether the user asked for a new window; with this off the engine
        // itself refuses every one a script opens without the user's click.
        FPage->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
#endif
        // A renderer that dies takes only its page with it and the next navigation starts a new
        // one; the page just goes blank, so leave a line saying why.
        QObject::connect(FPage, &QWebEnginePage::renderProcessTerminated, FPage,
                         [](QWebEnginePage::RenderProcessTerminationStatus Status, int Code) {
                             qWarning("vclweb: the page's renderer ended (status %d, code %d)",
                                      int(Status), Code);
                         });
        // The page's, not the profile's: only this page's requests reach it.
        auto* Watch = new PageRequestWatch(FPage);
        Watch->Sent = [this](const QUrl& Url) {
            if (FHandlers.PageRequestSent)
                FHandlers.PageRequestSent(QString::fromUtf8(Url.toEncoded()));
        };
        FPage->setUrlRequestInterceptor(Watch);
        View->setPage(FPage);
        // Before any page the area shows the platform's colour for such areas, not a white
        // block under a dark palette; pages get the white the web assumes (their text is
        // black unless they say otherwise).
        FPage->setBackgroundColor(QApplication::palette().color(QPalette::Base));
        Connect(Profile);
    }
    ~WebView() override {
        *FAlive = false;
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        // Qt 5's engine may still call into a profile that had a download (it resumes a
        // broken one by itself) after its page is gone, and crashes when the profile is gone
        // too: such a profile is let go of and stays until the process ends (deleting it
        // later, with the application object, crashes the same way).
        if (FPage && !FAnswered.empty())
            FPage->profile()->setParent(nullptr);
#endif
        delete FView.data();
    }

    QWidget* Widget() const override {
        return FView;
    }

    void Navigate(const QString& Url) override {
        // The address comes fully encoded: strict parsing keeps every escape as it is.
        if (FPage)
            FPage->setUrl(QUrl(Url, QUrl::StrictMode));
    }

    void Reload() override {
        if (FPage)
            FPage->triggerAction(QWebEnginePage::Reload);
    }

    QString Url() const override {
        if (!FPage)
            return {};
        // The committed entry, not url(): that shows an address as soon as it is asked for,
        // and keeps showing it when the navigation is refused.
        const QWebEngineHistoryItem Current = FPage->history()->currentItem();
        const QUrl U = Current.isValid() ? Current.url() : QUrl();
        if (U.isEmpty() || U == QUrl(QStringLiteral("about:blank")))
            return {};
        return QString::fromUtf8(U.toEncoded());
    }

    void SetNavigationHandler(NavigationHandler Handler) override {
        if (FPage)
            FPage->Handler = std::move(Handler);
    }

    void SetLoadFinishedHandler(vcl::web::LoadFinishedHandler Handler) override {
        // Kept, not connected: one connection to the engine's signal serves every handler.
        FLoadFinished = std::move(Handler);
    }

    void RunScript(const QString& Script, vcl::web::ScriptResultHandler Done) override {
        if (!FPage)
            return;
        // The page may go before the engine answers, and the engine then answers while the
        // view is being destroyed; that answer is dropped.
        FPage->runJavaScript(Script, QWebEngineScript::ApplicationWorld,
                             [Alive = FAlive, Done = std::move(Done)](const QVariant& Result) {
                                 if (*Alive && Done)
                                     Done(Result);
                             });
    }

    void SetHandlers(vcl::web::ViewHandlers Handlers) override {
        FHandlers = std::move(Handlers);
    }

    QString Title() const override {
        if (!FPage || Url().isEmpty())
            return {};
        return FPage->title();
    }

private:
    void Connect(QWebEngineProfile* Profile) {
        using vcl::web::DownloadProgress;
        FPage->NewWindow = [this](const QUrl& Url, bool UserInitiated) {
            if (FHandlers.NewWindow)
                FHandlers.NewWindow(QString::fromUtf8(Url.toEncoded()), UserInitiated);
        };
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        QObject::connect(FPage, &QWebEnginePage::newWindowRequested, FPage,
                         [this](QWebEngineNewWindowRequest& Request) {
                             if (FPage && FPage->NewWindow)
                                 FPage->NewWindow(Request.requestedUrl(),
                                                  Request.isUserInitiated());
                         });
#endif
        QObject::connect(FPage, &QWebEnginePage::loadStarted, FPage, [this] {
            if (FPage->backgroundColor() != QColor(Qt::white))
                FPage->setBackgroundColor(Qt::white);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
            FPage->CertificateProblem.clear();
#endif
            if (FHandlers.Progress)
                FHandlers.Progress(true, 0);
        });
        QObject::connect(FPage, &QWebEnginePage::loadProgress, FPage, [this](int Percent) {
            if (FHandlers.Progress)
                FHandlers.Progress(true, Percent);
        });
        QObject::connect(FPage, &QWebEnginePage::loadFinished, FPage, [this](bool Ok) {
            if (FHandlers.Progress)
                FHandlers.Progress(false, 100);
            if (FLoadFinished)
                FLoadFinished(Ok);
            if (!FPage)
                return;
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
            if (Ok || FPage->Refused || !FHandlers.LoadFailed)
                return;
            const QString Url = QString::fromUtf8(FPage->requestedUrl().toEncoded());
            if (!FPage->CertificateProblem.isEmpty())
                FHandlers.LoadFailed(Url, vcl::web::LoadError::Certificate,
                                     FPage->CertificateProblem);
            else
                FHandlers.LoadFailed(Url, vcl::web::LoadError::Network,
                                     QStringLiteral("the server could not be reached"));
#else
                // The reason comes with loadingChanged.
#endif
        });
        QObject::connect(FPage, &QWebEnginePage::titleChanged, FPage, [this](const QString& T) {
            if (FHandlers.Title)
                FHandlers.Title(T);
        });
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        QObject::connect(FPage, &QWebEnginePage::loadingChanged, FPage,
                         [this](const QWebEngineLoadingInfo& I) {
                             if (I.status() != QWebEngineLoadingInfo::LoadFailedStatus ||
                                 I.errorCode() == AbortedCode || !FHandlers.LoadFailed)
                                 return;
                             FHandlers.LoadFailed(QString::fromUtf8(I.url().toEncoded()),
                                                  KindOf(I.errorDomain()), I.errorString());
                         });
        // Refused outright, never deferred: the engine then shows its error page and reports
        // the failed load like any other.
        QObject::connect(FPage, &QWebEnginePage::certificateError, FPage,
                         [](const QWebEngineCertificateError& Error) {
                             QWebEngineCertificateError(Error).rejectCertificate();
                         });
#endif
        QObject::connect(FPage, &QWebEnginePage::iconChanged, FPage, [this](const QIcon& Icon) {
            if (FHandlers.Icon && FPage)
                FHandlers.Icon(QString::fromUtf8(FPage->url().toEncoded()), Icon);
        });
        QObject::connect(Profile, &QWebEngineProfile::downloadRequested, FPage,
                         [this](DownloadRequest* Request) { Download(Request); });
    }

    // One download as the user answered for it. The engine asks again, with the same id, for
    // a download it resumes by itself after a break (even while the first question is open):
    // the one answer holds for all of them, up to a few resumptions.
    struct AnsweredDownload {
        bool Asking = true;
        bool BrokeWhileAsking = false;
        QString Path; // empty: refused
        int Id = 0;
        int Resumptions = 0;
        std::shared_ptr<bool> Ended = std::make_shared<bool>(false);
    };
    static constexpr int MaxResumptions = 3;

    void Download(DownloadRequest* Request) {
        using vcl::web::DownloadProgress;
        const QString Url = QString::fromUtf8(Request->url().toEncoded());
        const quint32 EngineId = Request->id();
        const auto Found = FAnswered.find(EngineId);
        if (Found != FAnswered.end()) {
            AnsweredDownload& A = Found->second;
            if (A.Asking)
                A.BrokeWhileAsking = true;
            if (A.Asking || A.Path.isEmpty() || *A.Ended) {
                Request->cancel();
                return;
            }
            if (++A.Resumptions > MaxResumptions) {
                Request->cancel();
                Broken(A, Url);
                return;
            }
            Accept(Request, A, Url);
            return;
        }
        FAnswered[EngineId] = AnsweredDownload();
        // Nothing is saved unless someone said where: without an answer it is refused.
        const QPointer<DownloadRequest> Guard(Request);
        const QString Path = FHandlers.DownloadPath
                                 ? FHandlers.DownloadPath(Url, Request->suggestedFileName())
                                 : QString();
        AnsweredDownload& A = FAnswered[EngineId];
        A.Asking = false;
        A.Path = Path;
        if (!Guard)
            return;
        if (Path.isEmpty()) {
            Request->cancel();
            return;
        }
        A.Id = ++FDownloads;
        if (A.BrokeWhileAsking) {
            Request->cancel();
            Broken(A, Url);
            return;
        }
        Accept(Request, A, Url);
    }

    void Broken(AnsweredDownload& A, const QString& Url) {
        *A.Ended = true;
        if (!FHandlers.Download)
            return;
        vcl::web::DownloadProgress P;
        P.Id = A.Id;
        P.Url = Url;
        P.Path = A.Path;
        P.Status = vcl::web::DownloadProgress::Failed;
        P.Error = QStringLiteral("the connection broke off");
        FHandlers.Download(P);
    }

    void Accept(DownloadRequest* Request, const AnsweredDownload& A, const QString& Url) {
        using vcl::web::DownloadProgress;
        const QFileInfo Target(A.Path);
        Request->setDownloadDirectory(Target.absolutePath());
        Request->setDownloadFileName(Target.fileName());
        // Its end is told once, however many signals follow it.
        const auto Report = [this, Request, Id = A.Id, Url, Path = A.Path, Ended = A.Ended] {
            if (!FHandlers.Download || *Ended)
                return;
            DownloadProgress P;
            P.Id = Id;
            P.Url = Url;
            P.Path = Path;
            P.Received = Request->receivedBytes();
            P.Total = Request->totalBytes();
            switch (Request->state()) {
            case DownloadRequest::DownloadCompleted:
                P.Status = DownloadProgress::Done;
                break;
            case DownloadRequest::DownloadCancelled:
                P.Status = DownloadProgress::Cancelled;
                break;
            case DownloadRequest::DownloadInterrupted:
                P.Status = DownloadProgress::Failed;
                P.Error = Request->interruptReasonString();
                break;
            default:
                P.Status = DownloadProgress::Running;
                break;
            }
            *Ended = P.Status != DownloadProgress::Running;
            FHandlers.Download(P);
        };
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        QObject::connect(Request, &DownloadRequest::receivedBytesChanged, FPage, Report);
#else
        QObject::connect(Request, &DownloadRequest::downloadProgress, FPage, Report);
#endif
        QObject::connect(Request, &DownloadRequest::stateChanged, FPage, Report);
        Request->accept();
    }

    // Held as a widget: it is asked for while the view is being destroyed, when it is no longer
    // a QWebEngineView.
    QPointer<QWidget> FView;
    // False from the moment the view starts to go.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    QPointer<Page> FPage;
    vcl::web::ViewHandlers FHandlers;
    vcl::web::LoadFinishedHandler FLoadFinished;
    int FDownloads = 0;
    std::map<quint32, AnsweredDownload> FAnswered; // by the engine's download id
};

QString LibraryExecutablesFolder() {
    // Qt 5 has location(), which Qt 6 replaced with path().
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    return QLibraryInfo::location(QLibraryInfo::LibraryExecutablesPath);
#else
    return QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath);
#endif
}

// The engine aborts the whole process when it cannot find its helper process, so look for it
// first, where the engine will, and refuse instead. Once the engine runs it has found it.
QString MissingHelper() {
    static bool Found = false;
    if (Found)
        return {};
    const QString Name = QStringLiteral("/QtWebEngineProcess");
    QStringList Candidates;
    const QString FromEnv = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    if (!FromEnv.isEmpty())
        Candidates << FromEnv;
    else
        Candidates << LibraryExecutablesFolder() + Name
                   << QCoreApplication::applicationDirPath() + Name;
    for (const QString& Path : std::as_const(Candidates)) {
        if (QFileInfo::exists(Path)) {
            Found = true;
            return {};
        }
    }
    return QStringLiteral("the web engine's helper process is missing (looked for %1)")
        .arg(Candidates.join(QStringLiteral(", ")));
}

} // namespace

extern "C" __attribute__((visibility("default"))) vcl::web::View* vcl_web_create(int Version,
                                                                                 QString* Error) {
    try {
        if (Version != vcl::web::InterfaceVersion) {
            *Error = QStringLiteral("the web engine module is of another version (%1, not %2)")
                         .arg(vcl::web::InterfaceVersion)
                         .arg(Version);
            return nullptr;
        }
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            *Error = QStringLiteral("the web engine needs a QApplication");
            return nullptr;
        }
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            *Error = QStringLiteral("the web engine can only be used from the GUI thread");
            return nullptr;
        }
        if (const QString Missing = MissingHelper(); !Missing.isEmpty()) {
            *Error = Missing;
            return nullptr;
        }
        return new WebView;
    } catch (const std::exception& E) {
        *Error = QString::fromUtf8(E.what());
    } catch (...) {
        *Error = QStringLiteral("the web engine failed to start");
    }
    return nullptr;
}
