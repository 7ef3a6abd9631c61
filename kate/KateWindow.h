#pragma once
// One Kate main window as the add-in's host: the wizards' items in the Tools menu, the added
// editor actions in the views' context menus and in the menus they name, the tool view the
// add-in's windows are shown in, the active view as the editor service's editor, and the
// windows' state in Kate's session.
#include <KTextEditor/SessionConfigInterface>
#include <KXMLGUIClient>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "EditorService.h"
#include "HostRegistry.h"

class QMenu;
class TDesktopForm;
class TForm;
class TMemIniFile;
class TKatePlugin;
namespace KTextEditor {
class MainWindow;
class View;
} // namespace KTextEditor

class TKateWindow : public QObject,
                    public KXMLGUIClient,
                    public KTextEditor::SessionConfigInterface {
    Q_OBJECT
    Q_INTERFACES(KTextEditor::SessionConfigInterface)
public:
    TKateWindow(TKatePlugin* Plugin, KTextEditor::MainWindow* MainWindow);
    ~TKateWindow() override;

    KTextEditor::MainWindow* MainWindow() const { return FMainWindow; }

    // The host hooks, carried out in this window.
    void Focus(TForm* Form);
    void Place(TDesktopForm* Form, const host::TWindowPlacement& P);
    void Release(TDesktopForm* Form);
    TEditorContext EditorContext() const;
    void EditorActionsChanged();
    void ShowMessage(const QString& Text, bool Error);
    // The tool view a form is shown in, made on first use; nullptr for a form of no registered
    // desktop class.
    QWidget* ToolViewOf(TDesktopForm* Form);

    bool eventFilter(QObject* Obj, QEvent* E) override;
    void readSessionConfig(const KConfigGroup& Config) override;
    void writeSessionConfig(KConfigGroup& Config) override;

private:
    struct TToolView {
        QPointer<QWidget> Container;
        QPointer<TDesktopForm> Form;
    };
    TToolView* ToolViewFor(TDesktopForm* Form, bool Create);
    void Embed(TToolView& T);
    static TEditorContext ContextOf(KTextEditor::View* View);
    void RestoreFromSession();
    void LoadStateOnceShown(TDesktopForm* Form);
    void RebuildMenus();
    void WatchView(KTextEditor::View* View);
    void ContextMenuAboutToShow(KTextEditor::View* View, QMenu* Menu);

    TKatePlugin* FPlugin;
    KTextEditor::MainWindow* FMainWindow;
    std::vector<std::unique_ptr<TToolView>> FToolViews;
    // The windows' state as read from and written to the session.
    std::unique_ptr<TMemIniFile> FSession;
    // The editor actions now in a context menu (removed before the next one opens) and in
    // Kate's menus and the main window (for their keys).
    QPointer<QMenu> FContextMenu;
    QAction* FSeparator = nullptr;
    std::vector<QPointer<QAction>> FInContextMenu;
    std::vector<QPointer<QAction>> FInMainWindow;
    std::vector<QAction*> FWizardActions;
    std::vector<QMetaObject::Connection> FMenuConnections;
};
