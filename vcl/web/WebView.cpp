// The browser view over QtWebEngine. This module is the only code that links the web engine.
#include "WebView.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <exception>
#include <utility>

namespace {

using vcl::web::NavigationHandler;
using vcl::web::NavigationRequest;

static_assert(vcl::web::RedirectNavigation == QWebEnginePage::NavigationTypeRedirect);

class Page : public QWebEnginePage {
public:
    Page(QWebEngineProfile* Profile, QObject* Parent) : QWebEnginePage(Profile, Parent) {}
    NavigationHandler Handler;

protected:
    bool acceptNavigationRequest(const QUrl& Url, NavigationType Type, bool MainFrame) override {
        if (!Handler)
            return true;
        return Handler({QString::fromUtf8(Url.toEncoded()), int(Type), MainFrame});
    }

    // A link that asks for a new window (target="_blank", window.open) opens here instead, so
    // that it is not silently dropped and still passes through the navigation handler.
    QWebEnginePage* createWindow(WebWindowType) override { return this; }
};

class WebView final : public vcl::web::View {
public:
    WebView() {
        // A profile of its own, off the record: nothing reaches the disk, and two browsers
        // (or two tests) never share cookies, cache or history.
        auto* Profile = new QWebEngineProfile;
        FView = new QWebEngineView;
        FPage = new Page(Profile, FView);
        // The page's data goes before its profile is released, as the engine requires.
        Profile->setParent(FPage);
        FPage->settings()->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
        FPage->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        // A renderer that dies takes only its page with it and the next navigation starts a new
        // one; the page just goes blank, so leave a line saying why.
        QObject::connect(FPage, &QWebEnginePage::renderProcessTerminated, FPage,
                         [](QWebEnginePage::RenderProcessTerminationStatus Status, int Code) {
                             qWarning("vclweb: the page's renderer ended (status %d, code %d)",
                                      int(Status), Code);
                         });
        FView->setPage(FPage);
    }
    ~WebView() override { delete FView.data(); }

    QWidget* Widget() const override { return FView; }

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
        if (!FPage)
            return;
        QObject::disconnect(FPage, &QWebEnginePage::loadFinished, nullptr, nullptr);
        if (Handler)
            QObject::connect(FPage, &QWebEnginePage::loadFinished, FPage, std::move(Handler));
    }

    void RunScript(const QString& Script, vcl::web::ScriptResultHandler Done) override {
        if (!FPage)
            return;
        // The page may go before the engine answers; its answer is dropped then.
        const QPointer<Page> Alive(FPage.data());
        FPage->runJavaScript(Script, QWebEngineScript::ApplicationWorld,
                             [Alive, Done = std::move(Done)](const QVariant& Result) {
                                 if (Alive && Done)
                                     Done(Result);
                             });
    }

private:
    QPointer<QWebEngineView> FView;
    QPointer<Page> FPage;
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
