#pragma once
// The host services over Kate: the plugin sets up what hostide sets up for a package (the
// layer's application object, the settings file, the registries' hooks), registers the add-in
// linked into it, and releases all of that again when Kate unloads it. Each Kate main window
// gets a TKateWindow (menus, the tool view, the editor views, the session).
#include <KTextEditor/Plugin>
#include <QPointer>
#include <memory>
#include <vector>

#include "HostRegistry.h"

class TApplication;
class TKateSettings;
class TKateWindow;
class QTranslator;

class TKatePlugin : public KTextEditor::Plugin {
    Q_OBJECT
public:
    TKatePlugin(QObject* Parent, const QVariantList& Args = {});
    ~TKatePlugin() override;

    QObject* createView(KTextEditor::MainWindow* MainWindow) override;

    static TKatePlugin* Instance() { return FInstance; }
    // The window that hosts the add-in's tool windows and answers for the active editor: the
    // first of Kate's main windows still open.
    TKateWindow* HostWindow() const;
    void WindowGone(TKateWindow* Window);
    // What IDEIniFile gives the add-in.
    TCustomIniFile* SettingsFile();

    static constexpr const char* PackageId = "Zenquil";

private:
    void InstallHooks();
    void Report(const QString& Text, bool Error);

    static TKatePlugin* FInstance;
    std::unique_ptr<TApplication> FOwnApplication;
    std::unique_ptr<TKateSettings> FSettings;
    std::unique_ptr<QTranslator> FTranslator;
    std::vector<QPointer<TKateWindow>> FWindows;
    bool FRegistered = false;
};
