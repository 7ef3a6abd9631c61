/*
 * Runs the add-in inside Kate: the constructor prepares the application object, translations,
 * settings and hooks, then initialises and registers the package, and the destructor takes this
 * down in a fixed order. Between the two, calls from the add-in come in through the hooks and
 * IDEIniFile and are passed to a TKateWindow or to the settings. FWindows holds the windows in
 * order of creation, and the first one still alive answers for the host. With no window left,
 * hooks do nothing or return an empty value.
 */
#include "KatePlugin.h"

#include <KPluginFactory>
#include <KTextEditor/MainWindow>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>
#include <dlfcn.h>

#include "DesktopForm.h"
#include "DockableForm.h"
#include "Form.h"
#include "KateSettings.h"
#include "KateWindow.h"
#include "PackageAPI.h"
#include "ZenquilMnu.h"

// The package unit's entry points, linked into the plugin.
PACKAGE_EXPORT const TPackageInfo* DescribePackage();
PACKAGE_EXPORT void Initialize();
PACKAGE_EXPORT void Finalize();

K_PLUGIN_CLASS_WITH_JSON(TKatePlugin, "zenquilkate.json")

TKatePlugin* TKatePlugin::FInstance = nullptr;

namespace {
TCustomIniFile* SettingsForAddIn();

// The add-in's catalogues: in share/zenquil-kate/translations of the prefix the plugin is installed
// under (<prefix>/<libdir>/qt5/plugins/ktexteditor), or where the build tree puts them.
QString TranslationsFolder() {
    // The address of a function in this library lets dladdr name the file it was loaded from,
    // wherever that was installed.
    Dl_info Info{};
    if (dladdr(reinterpret_cast<void*>(&SettingsForAddIn), &Info) && Info.dli_fname) {
        QDir Dir = QFileInfo(QString::fromLocal8Bit(Info.dli_fname)).absoluteDir();
        // Each step goes up before it tests. From /usr/lib/qt5/plugins/ktexteditor the fourth step
        // reaches /usr; the fifth allows for one more level, as in
        // /usr/lib/<arch>/qt5/plugins/ktexteditor.
        for (int Up = 0; Up < 5 && Dir.cdUp(); ++Up)
            if (Dir.exists(QStringLiteral("share/zenquil-kate/translations")))
                return Dir.filePath(QStringLiteral("share/zenquil-kate/translations"));
    }
    return QStringLiteral(KATE_TRANSLATIONS_BUILD_DIR);
}
} // namespace

TKatePlugin::TKatePlugin(QObject* Parent, const QVariantList&) : KTextEditor::Plugin(Parent) {
    // Set first because SettingsForAddIn finds the settings through Instance(), and the package
    // may ask for them while Initialize runs below.
    FInstance = this;
    if (!Application)
        FOwnApplication = std::make_unique<TApplication>();
    auto Translator = std::make_unique<QTranslator>();
    // FTranslator takes ownership only when loading and installing both succeed; otherwise the
    // translator is deleted at the end of the constructor.
    if (Translator->load(QLocale(), QStringLiteral("zenquil"), QStringLiteral("_"),
                         TranslationsFolder()) &&
        QCoreApplication::installTranslator(Translator.get()))
        FTranslator = std::move(Translator);

    // An unreadable file makes this constructor call Report at once. No window exists yet, so that
    // message reaches stderr only.
    FSettings = std::make_unique<TKateSettings>(
        TKateSettings::DefaultFileName(),
        [this](const QString& Text, bool Error) { Report(Text, Error); });
    IDEIniFile = &SettingsForAddIn;
    RegisterFieldAddress = &host::StandardRegisterFieldAddress;
    UnregisterFieldAddress = &host::StandardUnregisterFieldAddress;
    InstallHooks();

    const host::TPackageScope Scope(PackageId);
    const TPackageInfo* Info = DescribePackage();
    // After this return FRegistered stays false, so the destructor skips Finalize but still
    // releases the hooks and settings set up above.
    if (!Info || Info->ApiVersion != PackageApiVersion) {
        Report(QStringLiteral("The Zenquil package was built for other host services."), true);
        return;
    }
    FRegistered = Dispatch(nullptr, [] {
        Initialize();
        Register();
    });
}

TKatePlugin::~TKatePlugin() {
    // As hostide unloads a package: its finalisation first (it frees its windows), then every
    // registration it made, then the hooks and the settings.
    if (FRegistered) {
        const host::TPackageScope Scope(PackageId);
        Dispatch(nullptr, [] { Finalize(); });
    }
    // Runs whether or not FRegistered is set, so registrations left by an Initialize that did not
    // complete are released as well.
    host::ReleasePackage(PackageId);
    // Windows Kate has not deleted yet let go of what they showed of the package.
    for (const QPointer<TKateWindow>& W : FWindows)
        if (W)
            W->EditorActionsChanged();
    host::ReleaseAll();
    IDEIniFile = nullptr;
    RegisterFieldAddress = nullptr;
    UnregisterFieldAddress = nullptr;
    // Destroying the settings writes pending changes and may call Report, which walks FWindows.
    // Left to member destruction it would come too late, since FWindows is declared after
    // FSettings and so destroyed before it.
    FSettings.reset();
    if (FTranslator)
        QCoreApplication::removeTranslator(FTranslator.get());
    FOwnApplication.reset();
    // A TKateWindow that outlives the plugin compares Instance() with its own plugin pointer
    // before calling WindowGone; the null here keeps it from calling into a deleted object.
    FInstance = nullptr;
}

namespace {
TCustomIniFile* SettingsForAddIn() {
    TKatePlugin* P = TKatePlugin::Instance();
    return P ? P->SettingsFile() : nullptr;
}
} // namespace

TCustomIniFile* TKatePlugin::SettingsFile() {
    return FSettings ? &FSettings->Fresh() : nullptr;
}

QObject* TKatePlugin::createView(KTextEditor::MainWindow* MainWindow) {
    auto* W = new TKateWindow(this, MainWindow);
    FWindows.emplace_back(W);
    return W;
}

TKateWindow* TKatePlugin::HostWindow() const {
    for (const QPointer<TKateWindow>& W : FWindows)
        if (W)
            return W;
    return nullptr;
}

// Called from the window's destructor, when its QPointer is not yet null, hence the comparison
// with Window besides the test for null.
void TKatePlugin::WindowGone(TKateWindow* Window) {
    FWindows.erase(
        std::remove_if(FWindows.begin(), FWindows.end(),
                       [&](const QPointer<TKateWindow>& W) { return !W || W == Window; }),
        FWindows.end());
}

void TKatePlugin::Report(const QString& Text, bool Error) {
    std::fprintf(stderr, "zenquil: %s\n", Text.toUtf8().constData());
    if (TKateWindow* W = HostWindow())
        W->ShowMessage(Text, Error);
}

// The lambdas look the host window up on each call, so when the first window closes the next one
// takes over without installing anything again.
void TKatePlugin::InstallHooks() {
    host::THooks& H = host::Hooks();
    H.FocusWindow = [this](TForm* F) {
        if (TKateWindow* W = HostWindow())
            W->Focus(F);
    };
    H.MainWindowBounds = [this] {
        TKateWindow* W = HostWindow();
        return W ? W->MainWindow()->window()->frameGeometry() : QRect();
    };
    H.PlaceWindow = [this](TDesktopForm* F, const host::TWindowPlacement& P) {
        if (TKateWindow* W = HostWindow())
            W->Place(F, P);
    };
    // Kate docks, hides and shows its tool views itself; the window's dock actions ask
    // nothing of it.
    H.DockActionsChanged = [](TDockableForm*) {};
    // Every window is asked, since the form may sit in any of them; Release does nothing in a
    // window that does not hold it.
    H.FormDestroying = [this](TDesktopForm* F) {
        for (const QPointer<TKateWindow>& W : FWindows)
            if (W)
                W->Release(F);
    };
    H.EditorContext = [this] {
        TKateWindow* W = HostWindow();
        return W ? W->EditorContext() : TEditorContext{};
    };
    H.EditorActionsChanged = [this] {
        for (const QPointer<TKateWindow>& W : FWindows)
            if (W)
                W->EditorActionsChanged();
    };
    H.Message = [this](const AnsiString& Text, bool Error) { Report(ToWide(Text), Error); };
}

#include "KatePlugin.moc"
