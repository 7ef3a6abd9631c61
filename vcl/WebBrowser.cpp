#include "WebBrowser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include "Form.h"
#include "LayerModule.h"
#include "ShellAndMessages.h"
#include "web/WebView.h"

static_assert(BrowserNavigateRedirect == vcl::web::RedirectNavigation);

namespace {

const char* const ModuleName = VCL_WEBENGINE_DEFAULT;

[[noreturn]] void CannotCreate(const QString& Why) {
    throw Exception("The web browser cannot be created: " + FromWide(Why));
}

bool SwitchedOff() {
    const QByteArray V = qgetenv("VCL_DISABLE_WEBENGINE");
    return !V.isEmpty() && V != "0";
}

// Loads the module and returns its entry point. The module is never closed: the web engine
// cannot be shut down and started again.
vcl::web::CreateFunction LoadModule() {
    if (SwitchedOff())
        CannotCreate(QStringLiteral("the web engine is switched off (VCL_DISABLE_WEBENGINE)"));
    QString Error;
    if (void* Entry = LoadLayerModule(ModuleName, "VCL_WEBENGINE_LIBRARY", vcl::web::CreateSymbol,
                                      QStringLiteral("web engine module"), &Error))
        return reinterpret_cast<vcl::web::CreateFunction>(Entry);
    CannotCreate(Error);
}

// Where a download goes: the user's answer to a save dialog that starts in the download folder.
QString AskWhereToSave(QWidget* Parent, const QString& SuggestedName) {
    QString Folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (Folder.isEmpty())
        Folder = QDir::homePath();
    const QString Name = QFileInfo(SuggestedName).fileName(); // never a path the site chose
    return QFileDialog::getSaveFileName(
        Parent, QCoreApplication::translate("TWebBrowser", "Save Download As"),
        Name.isEmpty() ? Folder : QDir(Folder).filePath(Name));
}

bool SystemBrowserMayOpen(const QUrl& U) {
    const QString Scheme = U.scheme().toLower();
    return U.isValid() && (Scheme == QLatin1String("http") || Scheme == QLatin1String("https"));
}

} // namespace

struct TWebBrowser::Impl {
    std::unique_ptr<vcl::web::View> View;
    // The control's Visible; applied to the widget once it has a parent (a widget without
    // one would show as a window of its own).
    bool Visible = true;
    // Kept to be applied again when the parent changes: alignment belongs to a parent.
    TAlign Align = alNone;

    QWidget* Widget() const { return View->Widget(); }
};

TWebBrowser::TWebBrowser(TComponent* AOwner) : TComponent(AOwner), D(std::make_unique<Impl>()) {
    const vcl::web::CreateFunction Create = LoadModule();
    QString Error;
    D->View.reset(Create(vcl::web::InterfaceVersion, &Error));
    if (!D->View)
        CannotCreate(Error);
    D->View->SetNavigationHandler([this](const vcl::web::NavigationRequest& R) {
        if (!OnBeforeNavigate2)
            return true;
        QWidget* Self = Widget();
        // The engine has no object per frame: a frame's navigation names no object.
        QObject* Disp = R.MainFrame ? Self : nullptr;
        QVariant URL(R.Url), Flags(R.Type), TargetFrameName{QString()}, PostData, Headers;
        bool Cancel = false;
        Dispatch(Self, [&] {
            OnBeforeNavigate2(Self, Disp, URL, Flags, TargetFrameName, PostData, Headers, Cancel);
        });
        return !Cancel;
    });
    D->View->SetLoadFinishedHandler([this](bool Ok) {
        if (OnPageLoaded)
            Dispatch(Widget(), [&] { OnPageLoaded(Ok); });
    });
    vcl::web::ViewHandlers H;
    H.NewWindow = [this](const QString& Url, bool UserInitiated) {
        // A window a script opens by itself is dropped, as a popup blocker would; one the
        // user asked for goes to the system's browser, where new windows belong.
        const QUrl U(Url);
        if (!UserInitiated || !SystemBrowserMayOpen(U))
            return;
        const QString Encoded = QString::fromUtf8(U.toEncoded());
        if (OnNewWindow)
            Dispatch(Widget(), [&] { OnNewWindow(Encoded); });
        else
            ShellExecuteA(Widget(), "open", U.toEncoded().constData(), nullptr, nullptr, SW_SHOW);
    };
    H.Progress = [this](bool Loading, int Percent) {
        if (OnLoadProgress)
            Dispatch(Widget(), [&] { OnLoadProgress(Loading, Percent); });
    };
    H.Title = [this](const QString& Title) {
        if (OnPageTitle)
            Dispatch(Widget(), [&] { OnPageTitle(Title); });
    };
    H.LoadFailed = [this](const QString& Url, vcl::web::LoadError Kind, const QString& Reason) {
        if (!OnLoadFailed || Kind == vcl::web::LoadError::None)
            return;
        const TLoadError K = Kind == vcl::web::LoadError::Network       ? TLoadError::Network
                             : Kind == vcl::web::LoadError::Certificate ? TLoadError::Certificate
                             : Kind == vcl::web::LoadError::HttpStatus  ? TLoadError::HttpStatus
                                                                        : TLoadError::Other;
        Dispatch(Widget(), [&] { OnLoadFailed(Url, K, Reason); });
    };
    H.Icon = [this](const QString& Url, const QIcon& Icon) {
        if (OnPageIcon)
            Dispatch(Widget(), [&] { OnPageIcon(Url, Icon); });
    };
    H.DownloadPath = [this](const QString&, const QString& SuggestedName) {
        return AskWhereToSave(Widget(), SuggestedName);
    };
    H.Download = [this](const vcl::web::DownloadProgress& P) {
        if (!OnDownload)
            return;
        TDownloadInfo D;
        D.Id = P.Id;
        D.URL = P.Url;
        D.FileName = P.Path;
        D.Received = P.Received;
        D.Total = P.Total;
        D.Status = TDownloadInfo::TStatus(int(P.Status));
        D.Error = P.Error;
        Dispatch(Widget(), [&] { OnDownload(D); });
    };
    H.PageRequestSent = [this](const QString& Url) {
        if (OnPageRequestSent)
            Dispatch(Widget(), [&] { OnPageRequestSent(Url); });
    };
    D->View->SetHandlers(std::move(H));
    // The page takes every key itself, Enter in its forms included: no dialog keys from it.
    if (QWidget* W = Widget())
        W->setProperty("WantKeys", true);
}

TWebBrowser::~TWebBrowser() = default;

QWidget* TWebBrowser::Widget() const {
    return D->Widget();
}

void TWebBrowser::SetParent(QWidget* Parent) {
    QWidget* W = Widget();
    if (!W)
        return;
    W->setParent(Parent);
    if (!Parent)
        return;
    W->setVisible(D->Visible);
    if (D->Align != alNone)
        vcl::SetAlign(W, D->Align);
}

void TWebBrowser::SetAlign(TAlign Align) {
    D->Align = Align;
    if (QWidget* W = Widget())
        vcl::SetAlign(W, Align);
}

void TWebBrowser::SetVisible(bool Visible) {
    D->Visible = Visible;
    QWidget* W = Widget();
    if (W && W->parentWidget())
        W->setVisible(Visible);
}

bool TWebBrowser::Visible() const {
    const QWidget* W = Widget();
    if (W && W->parentWidget())
        return !W->isHidden();
    return D->Visible;
}

int TWebBrowser::Height() const {
    const QWidget* W = Widget();
    return W ? W->height() : 0;
}

QString TWebBrowser::AddressToOpen(const QString& URL) {
    if (URL.trimmed().isEmpty())
        return {};
    // Qt's tolerant parser takes an address with one "%" that starts no escape for an
    // unencoded one and encodes every "%" again, the valid escapes too; only the lone ones
    // stand for themselves.
    QString Escaped;
    Escaped.reserve(URL.size());
    const auto IsHex = [&](qsizetype I) {
        if (I >= URL.size())
            return false;
        const char16_t C = URL.at(I).unicode();
        return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F');
    };
    for (qsizetype I = 0; I < URL.size(); ++I) {
        Escaped += URL.at(I);
        if (URL.at(I) == QLatin1Char('%') && !(IsHex(I + 1) && IsHex(I + 2)))
            Escaped += QLatin1String("25");
    }
    QUrl U(Escaped);
    // As the system's browser control does, an address without a scheme ("example.org")
    // is taken as the user would mean it.
    if (U.isRelative())
        U = QUrl::fromUserInput(Escaped);
    return U.isValid() ? QString::fromUtf8(U.toEncoded()) : QString();
}

void TWebBrowser::Navigate(const QString& URL) {
    const QString Address = AddressToOpen(URL);
    if (Address.isEmpty())
        throw Exception("Cannot navigate to \"" + FromWide(URL) + "\": not a valid address");
    D->View->Navigate(Address);
}

void TWebBrowser::RunScript(const QString& Script,
                            std::function<void(const QVariant& Result)> Done) {
    // The view goes with the control, and drops an answer that comes after it.
    D->View->RunScript(Script, [this, Done = std::move(Done)](const QVariant& Result) {
        if (Done)
            Dispatch(Widget(), [&] { Done(Result); });
    });
}

void TWebBrowser::Refresh() {
    D->View->Reload();
}

QString TWebBrowser::Title() const {
    return D->View->Title();
}

QString TWebBrowser::GetWideStringProp(int DispId) const {
    if (DispId == BrowserPropAddress)
        return D->View->Url();
    throw Exception("TWebBrowser has no string property " + std::to_string(DispId));
}

bool TWebBrowser::GetWordBoolProp(int DispId) const {
    if (DispId == BrowserPropVisible)
        return Visible();
    throw Exception("TWebBrowser has no Boolean property " + std::to_string(DispId));
}

bool TWebBrowser::Available() {
    try {
        LoadModule();
        return true;
    } catch (const Exception&) {
        return false;
    }
}
