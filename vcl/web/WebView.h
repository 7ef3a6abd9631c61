#pragma once
// What the platform layer sees of its web-engine module (vclweb). The layer never links the web
// engine: it loads the module the first time a browser is created and asks its one entry point
// for a view behind this interface.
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
};

// Changes whenever View does, so that a stale module is refused rather than misused.
constexpr int InterfaceVersion = 2;

// The module's entry point: a new view, or nullptr with the reason in *Error.
using CreateFunction = View* (*)(int Version, QString* Error);
constexpr const char* CreateSymbol = "vcl_web_create";

} // namespace vcl::web
