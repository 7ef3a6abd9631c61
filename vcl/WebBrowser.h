#pragma once
// The embedded browser control over QtWebEngine. The web engine lives in a library of its own
// (vclweb) that is loaded the first time a browser is created, so a program that never shows
// one does not pay for it. When it cannot be had the constructor throws Exception.
//
// Switched off by the environment variable VCL_DISABLE_WEBENGINE=1 (creation then fails as if
// the engine were not installed); VCL_WEBENGINE_LIBRARY names another library to load. Without
// it the library is looked for beside libvcl, then on the loader's search path.
//
// Each browser has a private, off-the-record profile. A renderer that crashes takes only its
// page down; the next Navigate starts a new one.
//
// A link that asks for a new window or tab goes to the system's browser (ShellExecuteA), when
// the user followed it and it is an http or https address; the page stays. A download is
// saved only where the user says in a save dialog, which offers the download folder.
#include <QIcon>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include "Component.h"
#include "ControlAliases.h"
#include "Text.h"

class QWidget;

// Dispatch numbers of the two properties callers read.
constexpr int BrowserPropAddress = 211;
constexpr int BrowserPropVisible = 402;
// The Flags of a navigation that is a server's redirect of the one before it.
constexpr int BrowserNavigateRedirect = 6;

enum class TLoadError { Network, Certificate, HttpStatus, Other };

struct TDownloadInfo {
    int Id = 0;       // one per download, for the life of the control
    QString URL;      // what is downloaded
    QString FileName; // where it is saved
    qint64 Received = 0;
    qint64 Total = -1; // -1 while unknown
    enum TStatus { Running, Done, Failed, Cancelled } Status = Running;
    QString Error; // for Failed
};

class VCL_EXPORT TWebBrowser : public TComponent {
public:
    // Raised before each navigation the control starts (frames included, and reloads and
    // server redirects, which the engine passes through the same check): Sender (the
    // control's widget), the navigating object (the widget for the page, nullptr for a frame
    // inside it), URL (a QString, fully encoded), Flags (the engine's navigation type as an
    // int; BrowserNavigateRedirect for a redirect, URL being where it leads),
    // TargetFrameName (empty), PostData and Headers (empty), Cancel (true refuses it).
    // Runs inside the layer's guard: an exception goes to Application->HandleException.
    using TBeforeNavigate2 = std::function<void(
        QObject* Sender, QObject* pDisp, QVariant& URL, QVariant& Flags, QVariant& TargetFrameName,
        QVariant& PostData, QVariant& Headers, bool& Cancel)>;

    // Throws Exception when the web engine cannot be had; nothing is left behind then.
    explicit TWebBrowser(TComponent* AOwner);
    ~TWebBrowser() override;

    // The control is created without a parent and shown (when Visible) once it has one.
    void SetParent(QWidget* Parent);
    void SetAlign(TAlign Align);
    void SetVisible(bool Visible);
    bool Visible() const;
    int Height() const;
    QWidget* Widget() const;

    // Opens AddressToOpen(URL); an empty or invalid address throws Exception.
    void Navigate(const QString& URL);
    // The address Navigate opens for URL, fully encoded; empty when URL is no valid address.
    // Escapes stay as they are, a "%" that starts none stands for itself, and an address
    // without a scheme is completed as typed by a user.
    static QString AddressToOpen(const QString& URL);
    // Reloads the page shown; nothing happens before the first page.
    void Refresh();
    // BrowserPropAddress: the address of the page shown, empty before the first one.
    // BrowserPropVisible: the control's Visible. Another number throws Exception.
    QString GetWideStringProp(int DispId) const;
    bool GetWordBoolProp(int DispId) const;

    // The page's title, empty before the first page.
    QString Title() const;

    TBeforeNavigate2 OnBeforeNavigate2;
    // The rest run inside the layer's guard too.
    // Loading: Percent from 0 to 100 while Loading; Loading false once it ended.
    std::function<void(bool Loading, int Percent)> OnLoadProgress;
    std::function<void(const QString& Title)> OnPageTitle;
    // A page that could not be shown (the engine's error page is shown in its place). A
    // certificate the engine does not trust is refused, never accepted.
    std::function<void(const QString& URL, TLoadError Kind, const QString& Reason)> OnLoadFailed;
    // The site icon of the page at URL, once the engine has it (null when the site has none).
    std::function<void(const QString& URL, const QIcon& Icon)> OnPageIcon;
    // A link the user followed into a new window or tab, an http or https address: when set,
    // it is handed this instead of going to the system's browser through ShellExecuteA.
    std::function<void(const QString& URL)> OnNewWindow;
    // A download's progress, from the moment the user chose where to save it to its end.
    std::function<void(const TDownloadInfo& Download)> OnDownload;

    // Runs Script on the page shown, in a world of its own that the page's scripts cannot reach;
    // Done gets the script's result later, inside the layer's guard, unless the control is gone.
    void RunScript(const QString& Script, std::function<void(const QVariant& Result)> Done);

    // Raised once the request for a page (the page itself, not its parts; a redirect's too)
    // has been handed to the network, inside the layer's guard: work that can wait until the
    // page is on its way waits for this. Not raised where no request goes out (an address
    // within the page shown, one the engine answers itself, a navigation refused).
    std::function<void(const QString& URL)> OnPageRequestSent;

    // Raised when a page has finished loading (Ok false when it could not be loaded), inside
    // the layer's guard.
    std::function<void(bool Ok)> OnPageLoaded;

    // Whether the web engine library can be loaded (loads it when it can; the engine itself
    // starts with the first browser).
    static bool Available();

    struct Impl;

private:
    std::unique_ptr<Impl> D;
};
