#pragma once
// What the platform layer sees of its web-engine module (vclweb). The layer never links the web
// engine: it loads the module the first time a browser is created and asks its one entry point
// for a view behind this interface.
#include <QIcon>
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

namespace vcl::web {

// One navigation the engine is about to start, for the main frame or a frame inside the page.
struct NavigationRequest {
    QString Url;  // fully encoded, as the engine will request it
    int Type = 0; // QWebEnginePage::NavigationType
    bool MainFrame = true;
};
// The navigation type of a server's redirect (QWebEnginePage::NavigationTypeRedirect).
constexpr int RedirectNavigation = 6;

// Returns false to refuse the navigation.
using NavigationHandler = std::function<bool(const NavigationRequest&)>;
// A page has finished loading (Ok false when it could not be loaded).
using LoadFinishedHandler = std::function<void(bool Ok)>;
using ScriptResultHandler = std::function<void(const QVariant& Result)>;

// Why a page was not shown.
enum class LoadError { None, Network, Certificate, HttpStatus, Other };

// A download's state as the engine reports it, from the moment a place to save it was given.
struct DownloadProgress {
    int Id = 0;   // one per download, for the life of the view
    QString Url;  // what is downloaded, fully encoded
    QString Path; // where it is saved
    qint64 Received = 0;
    qint64 Total = -1; // -1 while unknown
    enum State { Running, Done, Failed, Cancelled } Status = Running;
    QString Error; // for Failed: the engine's reason
};

// What the page tells its owner besides navigations. Any of them may be empty.
struct ViewHandlers {
    // A link or script asking for a new window or tab; UserInitiated is false for a window
    // a script opened by itself.
    std::function<void(const QString& Url, bool UserInitiated)> NewWindow;
    // Loading: Percent from 0 to 100 while Loading, then Loading false once it ended.
    std::function<void(bool Loading, int Percent)> Progress;
    std::function<void(const QString& Title)> Title;
    // The page at Url could not be shown (the engine shows its own error page instead).
    std::function<void(const QString& Url, LoadError Kind, const QString& Reason)> LoadFailed;
    // The icon of the page at PageUrl (a null icon when the page has none).
    std::function<void(const QString& PageUrl, const QIcon& Icon)> Icon;
    // Asked before any download starts: the full path to save it at, or empty to refuse it.
    std::function<QString(const QString& Url, const QString& SuggestedName)> DownloadPath;
    std::function<void(const DownloadProgress& Download)> Download;
    // The request for the page itself (not one of its parts), a redirect's too, has been
    // handed to the network: called once it is on its way, never inside the engine's call.
    std::function<void(const QString& Url)> PageRequestSent;
};

class View {
public:
    virtual ~View() = default;
    // The view's widget, created without a parent; nullptr once Qt destroyed it with a parent.
    virtual QWidget* Widget() const = 0;
    // Throws nothing; an address that is not a URL is the caller's check.
    virtual void Navigate(const QString& Url) = 0;
    virtual void Reload() = 0;
    // Address of the page shown, fully encoded; empty before any page and for about:blank.
    virtual QString Url() const = 0;
    virtual void SetNavigationHandler(NavigationHandler Handler) = 0;
    virtual void SetLoadFinishedHandler(LoadFinishedHandler Handler) = 0;
    // Runs Script on the page shown in a world of its own, which the page's scripts cannot
    // reach or change; Done gets the result, and is not called once the view is gone.
    virtual void RunScript(const QString& Script, ScriptResultHandler Done) = 0;
    virtual void SetHandlers(ViewHandlers Handlers) = 0;
    // The title of the page shown, empty before any page.
    virtual QString Title() const = 0;
};

// Changes whenever View does, so that a stale module is refused rather than misused.
constexpr int InterfaceVersion = 4;

// The module's entry point: a new view, or nullptr with the reason in *Error.
using CreateFunction = View* (*)(int Version, QString* Error);
constexpr const char* CreateSymbol = "vcl_web_create";

} // namespace vcl::web
