#pragma once
// The stand-in IDE: its main window with menus and dock sites, the settings and desktop files,
// and the packages it loads.
#include <QMainWindow>
#include <QPointer>
#include <future>
#include <memory>
#include <set>
#include <vector>

#include "DockHost.h"
#include "IdeOptions.h"
#include "Packages.h"
#include "SettingsKeeper.h"

class QDockWidget;
class QPlainTextEdit;
class TEditorArea;
class TEditorHost;
class QMenu;

class TIdeMainWindow : public QMainWindow {
    Q_OBJECT
public:
    TIdeMainWindow();
    QMenu* FileMenu;
    QMenu* EditMenu;
    QMenu* ViewMenu;
    QMenu* ToolsMenu;
    QMenu* WindowMenu;
    QMenu* HelpMenu;
    QPlainTextEdit* Messages;
    QDockWidget* MessagesDock;
    TEditorArea* Editors; // the central area

protected:
    // Closing the main window is File > Exit.
    void closeEvent(QCloseEvent* E) override;
};

class TIde : public QObject {
    Q_OBJECT
public:
    explicit TIde(TIdeOptions Options);
    ~TIde() override;

    // Settings, main window, packages, desktop windows; then the menu items of --run-menu are
    // chosen from the event loop.
    void Start();
    // Saves the desktop, unloads the packages and writes the settings. The exit code: 1 when a
    // file could not be written.
    int Shutdown();
    // Start, the event loop, Shutdown; the process is to end right after it.
    int Run();
    // File > Exit, closing the main window and SIGTERM: the desktop is taken as it is now, its
    // write begins and the event loop ends; Shutdown does the rest.
    void Quit();
    // File > Exit and closing the main window: the modified texts are asked about first.
    void RequestQuit();
    bool Quitting() const { return FQuitting; }
    static TIde* Instance() { return FInstance; }

    // A message for the user: stderr, the messages pane, the status bar, and (an error, with
    // GUI errors on) a box that does not block.
    void Report(const QString& Text, bool Error = true);
    void Trace(const QString& Text) const;
    // Chooses the menu item with that text (as shown, "&" included). False when there is none
    // or it is disabled.
    bool RunMenu(const QString& Text);

    TIdeMainWindow* MainWindow() const { return FMainWindow.get(); }
    TDockHost* Docks() const { return FDocks; }
    TSettingsKeeper* Settings() const { return FSettings.get(); }
    TMemIniFile* Desktop() const { return FDesktop.get(); }
    TPackageManager* Packages() const { return FPackages.get(); }
    TEditorHost* EditorHost() const { return FEditorHost; }
    QString SettingsFileName() const { return FSettingsFile; }
    QString DesktopFileName() const { return FDesktopFile; }

private:
    struct TMenuEntry {
        QAction* Action;
        TInterfaceRef<IMenuWizard> Wizard;
        host::TPackageId Package;
    };
    void RunNextMenu();
    void BuildMenus();
    void RebuildToolsMenu(const host::TPackageId& Leaving = {});
    void UpdateWindowMenu();
    TDockableForm* ActiveDockable() const;
    void LoadPackages();
    void RestoreDesktop();
    void OpenFiles();
    // Places the window as the desktop file says and calls its LoadWindowState.
    void LoadDesktopState(TDesktopForm* Form, const host::TWindowPlacement& P);
    // Before a window is first focused: the state the desktop file kept for its section.
    void GiveDesktopState(TDesktopForm* Form);
    void SaveDesktop();
    // Hands the desktop's text to a thread that writes it; Shutdown waits for it.
    void StartDesktopWrite();
    bool WriteAtExit(const QString& What, const std::function<bool()>& Write);
    void PlaceMainWindow();
    void ApplyOptions();
    static TCustomIniFile* SettingsFile();

    TIdeOptions FOptions;
    QString FSettingsFile;
    QString FDesktopFile;
    std::unique_ptr<TSettingsKeeper> FSettings;
    std::unique_ptr<TMemIniFile> FDesktop;
    std::unique_ptr<TIdeMainWindow> FMainWindow;
    TDockHost* FDocks = nullptr;
    std::unique_ptr<TPackageManager> FPackages;
    std::vector<TMenuEntry> FMenuEntries;
    QStringList FPendingMenus;
    TEditorHost* FEditorHost = nullptr; // a child of the main window
    QAction* FStatusBarAction = nullptr;
    QAction* FFloatAction = nullptr;
    QAction* FDockActions[3] = {};
    bool FStarted = false;
    bool FShutDown = false;
    bool FProcessEnds = false; // Run: the main window is not taken apart at Shutdown
    bool FQuitting = false;
    bool FDesktopSaved = false;
    // Desktop sections (folded) whose state a window of this session has been given.
    std::set<AnsiString> FStateGiven;
    bool FDesktopUnreadable = false; // at start: never written over before it can be read
    // The desktop's text as handed to the write, and that write (its end is waited for at the
    // latest as the object goes, std::async's future does).
    std::string FDesktopText;
    std::future<void> FDesktopWrite;
    static TIde* FInstance;
};
