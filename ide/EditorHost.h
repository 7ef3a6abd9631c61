#pragma once
// The IDE's side of the editor service: the active editor's context for add-ins, and the
// actions they add shown in the editor's context menu and in the IDE's menus, with their
// shortcuts working, until the package that added them goes.
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

#include "EditorArea.h"
#include "HostRegistry.h"

class QAction;
class QMainWindow;
class QMenu;
class TEditorTab;

class TEditorHost : public QObject {
    Q_OBJECT
public:
    // Installs the editor hooks of the host services; the destructor takes them away.
    TEditorHost(QMainWindow* MainWindow, TEditorArea* Editors);
    ~TEditorHost() override;

    // The active editor now, as an add-in sees it.
    TEditorContext Context() const;
    // Shows what is registered now, leaving out the actions of Leaving (a package whose
    // finalisation is about to run: nothing may call into it any more).
    void Rebuild(const host::TPackageId& Leaving = {});
    // The menu of that caption in the menu bar that the IDE made for added actions, if any.
    QMenu* AddedMenu(const QString& Caption) const;

    // While one lives, changes to the registered actions are shown once, when the last one
    // goes: a package registers or releases its actions one at a time, and each change showed
    // them all anew (the menus refilled, every action's update run).
    class TBatch {
    public:
        explicit TBatch(TEditorHost* Host);
        ~TBatch();
        TBatch(const TBatch&) = delete;
        TBatch& operator=(const TBatch&) = delete;

    private:
        QPointer<TEditorHost> FHost;
    };

    // "editor action TEXT" each time an added action is chosen, for scripts.
    std::function<void(const QString&)> Trace;

private:
    struct TShown {
        QPointer<QAction> Action;
        TEditorActionEntry Entry;
    };
    void ExtendContextMenu(QMenu* Menu);
    void UpdateActions(const std::vector<const TShown*>& Which);
    bool eventFilter(QObject* Watched, QEvent* E) override;
    // Watches the keys only while an added action has a shortcut: every event of the
    // application passes the filter.
    void WatchShortcuts();
    QMenu* HostMenu(const QString& Caption);

    QMainWindow* FMainWindow;
    QPointer<TEditorArea> FEditors; // goes with the main window, perhaps before this
    std::vector<TShown> FShown;
    std::vector<QPointer<QMenu>> FMadeMenus;    // top-level menus made for added actions
    std::vector<QPointer<QMenu>> FUpdatedMenus; // menus whose opening updates their actions
    std::vector<std::pair<QPointer<QMenu>, QPointer<QAction>>> FInMenus;
    bool FWatching = false; // the application's events pass eventFilter
    int FBatches = 0;
    bool FChangedInBatch = false;
};
