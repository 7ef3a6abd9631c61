#include "KateWindow.h"

#include <KActionCollection>
#include <KConfigGroup>
#include <KTextEditor/Document>
#include <KTextEditor/MainWindow>
#include <KTextEditor/View>
#include <KXMLGUIFactory>
#include <QAction>
#include <QApplication>
#include <QDomDocument>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>
#include <map>
#include <optional>
#include <set>

#include "DesktopForm.h"
#include "IniFile.h"
#include "KatePlugin.h"
#include "SessionState.h"

namespace {
constexpr const char* KVisible = "Visible";

// The XML GUI name of the menu with this caption: Kate's own menus ("&Tools" is "tools") take
// the actions in; another caption becomes a menu of its own.
QString MenuName(const AnsiString& Caption) {
    QString Name;
    for (const QChar C : ToWide(Caption).toLower())
        if (C.isLetterOrNumber())
            Name += C;
    return Name.isEmpty() ? QStringLiteral("tools") : Name;
}

QString ListName(const QString& Menu) {
    return QStringLiteral("zenquilkate_") + Menu;
}

std::vector<TEditorActionEntry> ActionsIn(unsigned Place) {
    std::vector<TEditorActionEntry> Found;
    for (const host::TEditorActionRecord& R : host::EditorActions())
        if (R.Entry.Action && (R.Entry.Places & Place))
            Found.push_back(R.Entry);
    return Found;
}

void UpdateAction(const TEditorActionEntry& E, const TEditorContext& Context) {
    if (E.Update)
        Dispatch(E.Action, [&] { E.Update(E.Action, Context); });
}
} // namespace

TKateWindow::TKateWindow(TKatePlugin* Plugin, KTextEditor::MainWindow* MainWindow)
    : QObject(MainWindow), FPlugin(Plugin), FMainWindow(MainWindow),
      FSession(std::make_unique<TMemIniFile>("")) {
    setComponentName(QStringLiteral("zenquilkate"), QStringLiteral("Zenquil"));
    int N = 0;
    for (const host::TWizardEntry& E : host::Wizards()) {
        const auto Menu = TInterfaceRef<IMenuWizard>::Adopt(Supports<IMenuWizard>(E.Wizard.get()));
        if (!Menu)
            continue;
        QAction* A =
            actionCollection()->addAction(QStringLiteral("zenquilkate_wizard_%1").arg(N++));
        A->setText(ToWide(Menu->GetMenuText()));
        // Looked up when chosen: a wizard its package released is never called.
        const AnsiString Id = E.Wizard->GetIDString();
        A->setData(ToWide(Id));
        connect(A, &QAction::triggered, this, [Id] {
            for (const host::TWizardEntry& W : host::Wizards())
                if (W.Wizard->GetIDString() == Id) {
                    const TInterfaceRef<IOTAWizard> Wizard = W.Wizard;
                    Dispatch(nullptr, [&] { Wizard->Execute(); });
                    return;
                }
        });
        FWizardActions.push_back(A);
    }
    RebuildMenus();
    for (KTextEditor::View* V : FMainWindow->views())
        WatchView(V);
    connect(FMainWindow, &KTextEditor::MainWindow::viewCreated, this, &TKateWindow::WatchView);
    // An added action's key must not be swallowed by an enabled state of another moment.
    qApp->installEventFilter(this);
}

bool TKateWindow::eventFilter(QObject* Obj, QEvent* E) {
    if (E->type() != QEvent::ShortcutOverride || !Obj->isWidgetType() ||
        static_cast<QWidget*>(Obj)->window() != FMainWindow->window())
        return false;
    const auto* K = static_cast<QKeyEvent*>(E);
    const QKeySequence Pressed(int(K->modifiers()) | K->key());
    std::optional<TEditorContext> Context;
    for (const TEditorActionEntry& A : ActionsIn(InEditorContextMenu | InHostMenu))
        if (A.Update && A.Action->shortcuts().contains(Pressed)) {
            if (!Context)
                Context = EditorContext();
            UpdateAction(A, *Context);
        }
    return false;
}

TKateWindow::~TKateWindow() {
    // Kate may delete the plugin before its views (at exit).
    if (TKatePlugin::Instance() == FPlugin)
        FPlugin->WindowGone(this);
    while (!FToolViews.empty()) {
        if (TDesktopForm* Form = FToolViews.back()->Form) {
            Release(Form); // takes the form out and drops the tool view
            continue;
        }
        delete FToolViews.back()->Container.data();
        FToolViews.pop_back();
    }
    for (const QPointer<QAction>& A : FInMainWindow)
        if (A)
            FMainWindow->window()->removeAction(A);
    if (FContextMenu)
        for (const QPointer<QAction>& A : FInContextMenu)
            if (A)
                FContextMenu->removeAction(A);
    if (factory())
        factory()->removeClient(this);
}

// ---------------------------------------------------------------------------------------------
// Menus and keys

void TKateWindow::RebuildMenus() {
    if (factory())
        factory()->removeClient(this);
    for (const QMetaObject::Connection& C : FMenuConnections)
        disconnect(C);
    FMenuConnections.clear();
    for (const QPointer<QAction>& A : FInMainWindow)
        if (A)
            FMainWindow->window()->removeAction(A);
    FInMainWindow.clear();

    // The menus and what goes into each: the wizards' items into Tools, the editor actions into
    // the menus they name.
    std::map<QString, QString> Captions{{QStringLiteral("tools"), QStringLiteral("&Tools")}};
    std::map<QString, QList<QAction*>> Lists;
    for (const TEditorActionEntry& E : ActionsIn(InHostMenu)) {
        const QString Name = MenuName(E.HostMenu);
        Captions.emplace(Name, ToWide(E.HostMenu));
        Lists[Name].append(E.Action);
    }
    QString Xml = QStringLiteral(
        "<!DOCTYPE gui SYSTEM \"kpartgui.dtd\">\n"
        "<gui name=\"zenquilkate\" version=\"1\" translationDomain=\"zenquilkate\"><MenuBar>");
    for (const auto& [Name, Caption] : Captions) {
        Xml +=
            QStringLiteral("<Menu name=\"%1\"><text>%2</text>").arg(Name, Caption.toHtmlEscaped());
        if (Name == QLatin1String("tools"))
            for (const QAction* A : FWizardActions)
                Xml += QStringLiteral("<Action name=\"%1\"/>").arg(A->objectName());
        Xml += QStringLiteral("<ActionList name=\"%1\"/></Menu>").arg(ListName(Name));
    }
    Xml += QStringLiteral("</MenuBar></gui>");
    setXMLGUIBuildDocument(QDomDocument());
    setXML(Xml);
    FMainWindow->guiFactory()->addClient(this);

    for (const auto& [Name, Actions] : Lists) {
        // KDE's shortcut settings take an action's key as the default it can be reset to.
        for (QAction* A : Actions)
            if (!A->property("defaultShortcuts").isValid())
                A->setProperty("defaultShortcuts", QVariant::fromValue(A->shortcuts()));
        plugActionList(ListName(Name), Actions);
        // Their keys work wherever the focus is in the main window.
        for (QAction* A : Actions) {
            FMainWindow->window()->addAction(A);
            FInMainWindow.emplace_back(A);
        }
    }
    for (const auto& Entry : Captions) {
        const QString Name = Entry.first;
        auto* Menu = qobject_cast<QMenu*>(factory() ? factory()->container(Name, this) : nullptr);
        if (!Menu)
            continue;
        FMenuConnections.push_back(connect(Menu, &QMenu::aboutToShow, this, [this, Name] {
            const TEditorContext Context = EditorContext();
            for (const TEditorActionEntry& E : ActionsIn(InHostMenu))
                if (MenuName(E.HostMenu) == Name)
                    UpdateAction(E, Context);
            if (Name != QLatin1String("tools"))
                return;
            for (QAction* A : FWizardActions)
                for (const host::TWizardEntry& W : host::Wizards())
                    if (ToWide(W.Wizard->GetIDString()) == A->data().toString()) {
                        const TWizardFlags S = W.Wizard->GetState();
                        A->setEnabled(S & WizardStateOf(WizardEnabled));
                        A->setCheckable(S & WizardStateOf(WizardChecked));
                        A->setChecked(S & WizardStateOf(WizardChecked));
                    }
        }));
    }
}

void TKateWindow::EditorActionsChanged() {
    if (FContextMenu)
        for (const QPointer<QAction>& A : FInContextMenu)
            if (A)
                FContextMenu->removeAction(A);
    FInContextMenu.clear();
    RebuildMenus();
}

void TKateWindow::WatchView(KTextEditor::View* View) {
    if (View)
        connect(View, &KTextEditor::View::contextMenuAboutToShow, this,
                &TKateWindow::ContextMenuAboutToShow, Qt::UniqueConnection);
}

void TKateWindow::ContextMenuAboutToShow(KTextEditor::View* View, QMenu* Menu) {
    if (!Menu)
        return;
    // The views may share one menu: what this window added last time goes first.
    if (FContextMenu)
        for (const QPointer<QAction>& A : FInContextMenu)
            if (A)
                FContextMenu->removeAction(A);
    FInContextMenu.clear();
    FContextMenu = Menu;
    const std::vector<TEditorActionEntry> Actions = ActionsIn(InEditorContextMenu);
    if (Actions.empty())
        return;
    const TEditorContext Context = ContextOf(View);
    if (!FSeparator) {
        FSeparator = new QAction(this);
        FSeparator->setSeparator(true);
    }
    Menu->addAction(FSeparator);
    FInContextMenu.emplace_back(FSeparator);
    for (const TEditorActionEntry& E : Actions) {
        UpdateAction(E, Context);
        Menu->addAction(E.Action);
        FInContextMenu.emplace_back(E.Action);
    }
}

// ---------------------------------------------------------------------------------------------
// The editor service

TEditorContext TKateWindow::ContextOf(KTextEditor::View* View) {
    TEditorContext C;
    if (!View || !View->document())
        return C;
    KTextEditor::Document* D = View->document();
    C.HasEditor = true;
    if (View->selection()) // asked without one, KTextEditor warns about an invalid range
        C.SelectedText = FromWide(View->selectionText());
    C.WordAtCaret = FromWide(D->wordAt(View->cursorPosition()));
    C.FileName = FromWide(D->url().isLocalFile() ? D->url().toLocalFile() : D->documentName());
    C.Language = FromWide(D->mode());
    return C;
}

TEditorContext TKateWindow::EditorContext() const {
    return ContextOf(FMainWindow->activeView());
}

void TKateWindow::ShowMessage(const QString& Text, bool Error) {
    FMainWindow->showMessage(
        {{QStringLiteral("text"), Text},
         {QStringLiteral("type"), Error ? QStringLiteral("Error") : QStringLiteral("Info")},
         {QStringLiteral("category"), QStringLiteral("Web Search")}});
}

// ---------------------------------------------------------------------------------------------
// Tool views

TKateWindow::TToolView* TKateWindow::ToolViewFor(TDesktopForm* Form, bool Create) {
    for (const auto& T : FToolViews)
        if (T->Form == Form)
            return T.get();
    if (!Create)
        return nullptr;
    // One tool view per window, made when the window is first shown: a Kate that never shows
    // it pays nothing for it.
    QString Id = QStringLiteral("zenquilkate_");
    for (const QChar C :
         ToWide(Form->DesktopSection.empty() ? AnsiString(Form->metaObject()->className())
                                             : Form->DesktopSection))
        Id += C.isLetterOrNumber() ? C.toLower() : QLatin1Char('_');
    QWidget* Container =
        FMainWindow->createToolView(FPlugin, Id, KTextEditor::MainWindow::Right,
                                    QIcon::fromTheme(QStringLiteral("internet-web-browser"),
                                                     QIcon::fromTheme(QStringLiteral("edit-find"))),
                                    Form->windowTitle());
    if (!Container)
        return nullptr;
    if (!Container->layout()) {
        auto* L = new QVBoxLayout(Container);
        L->setContentsMargins(0, 0, 0, 0);
    }
    auto T = std::make_unique<TToolView>();
    T->Container = Container;
    T->Form = Form;
    FToolViews.push_back(std::move(T));
    return FToolViews.back().get();
}

void TKateWindow::Embed(TToolView& T) {
    TDesktopForm* Form = T.Form;
    if (!Form || !T.Container || Form->parentWidget() == T.Container)
        return;
    QPointer<TDesktopForm> Guard(Form);
    TDragDockObject Drag{Form};
    TDragDockObject* DragObject = &Drag;
    Form->DoStartDock(DragObject);
    if (!Guard)
        return;
    Form->setParent(T.Container, Qt::Widget);
    T.Container->layout()->addWidget(Form);
    Form->SetDockedSite(T.Container);
    const QPoint At = Form->mapToGlobal(QPoint(0, 0));
    Form->DoEndDock(T.Container, At.x(), At.y());
}

QWidget* TKateWindow::ToolViewOf(TDesktopForm* Form) {
    TToolView* T = ToolViewFor(Form, true);
    if (!T)
        return nullptr;
    Embed(*T);
    return T->Container;
}

void TKateWindow::Focus(TForm* Form) {
    auto* D = dynamic_cast<TDesktopForm*>(Form);
    QWidget* Container = D ? ToolViewOf(D) : nullptr;
    if (!Container) {
        // Not a window Kate can dock: it is shown as a window of its own.
        QWidget* W = Form->window();
        W->show();
        W->raise();
        W->activateWindow();
        return;
    }
    FMainWindow->showToolView(Container);
    Form->show();
    // Once the menu that asked for it has closed and handed the focus back to the editor. The
    // control last used gets it back if it takes keys (the page inside the browser hands the
    // focus on to the form itself, where no key does anything).
    QTimer::singleShot(0, Form, [Form] {
        Form->window()->activateWindow();
        QWidget* Focus = Form->focusWidget();
        if (Focus && Form->isAncestorOf(Focus) && (Focus->focusPolicy() & Qt::TabFocus))
            Focus->setFocus(Qt::ActiveWindowFocusReason);
        else
            Form->SetFocus();
    });
}

void TKateWindow::Place(TDesktopForm* Form, const host::TWindowPlacement& P) {
    // Kate keeps where its tool views sit; the window only says whether it is shown.
    QWidget* Container = ToolViewOf(Form);
    if (!Container)
        return;
    Form->show();
    if (P.Visible)
        FMainWindow->showToolView(Container);
    else
        FMainWindow->hideToolView(Container);
}

void TKateWindow::Release(TDesktopForm* Form) {
    for (auto It = FToolViews.begin(); It != FToolViews.end(); ++It) {
        TToolView& T = **It;
        if (T.Form != Form)
            continue;
        // Out of Kate's widget before either goes: the form belongs to the add-in.
        if (T.Container && Form->parentWidget() == T.Container) {
            Form->hide();
            T.Container->layout()->removeWidget(Form);
            Form->setParent(nullptr);
            Form->SetDockedSite(nullptr);
        }
        QWidget* Container = T.Container;
        FToolViews.erase(It);
        delete Container;
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// The session

void TKateWindow::readSessionConfig(const KConfigGroup& Config) {
    katehost::ReadSessionState(Config, *FSession);
    if (FPlugin->HostWindow() == this)
        RestoreFromSession();
}

void TKateWindow::RestoreFromSession() {
    // A copy: creating a window runs package code, which may register more.
    const std::vector<host::TDesktopClassEntry> Classes = host::DesktopFormClasses();
    for (const host::TDesktopClassEntry& Entry : Classes) {
        const host::TWindowPlacement P = TDesktopForm::ReadPlacement(*FSession, Entry.Name);
        if (!P.Visible)
            continue;
        void* Address = host::FindFieldAddress(Entry.InstanceName);
        TDesktopForm* Form = Address && Entry.Class.Fetch ? Entry.Class.Fetch(Address) : nullptr;
        if (!Form) {
            if (!Dispatch(nullptr, [&] { Form = Entry.Class.Create(Application); }) || !Form)
                continue;
            if (Address && Entry.Class.Store)
                Entry.Class.Store(Address, Form);
        }
        QPointer<TDesktopForm> Guard(Form);
        // Shown before its state is loaded: the window fills its lists when it is shown.
        Place(Form, P);
        if (Guard)
            LoadStateOnceShown(Form);
    }
}

void TKateWindow::LoadStateOnceShown(TDesktopForm* Form) {
    auto Load = [Window = QPointer<TKateWindow>(this), Form = QPointer<TDesktopForm>(Form)] {
        if (Window && Form)
            Dispatch(Form, [&] { Form->LoadWindowState(Window->FSession.get()); });
    };
    if (Form->isVisible()) {
        Load();
        return;
    }
    // Kate reads its session before it shows the main window: the window's own show handler
    // (which fills its lists) runs first, the state is loaded right after it.
    struct TShowWatch : QObject {
        std::function<void()> Then;
        bool eventFilter(QObject* Obj, QEvent* E) override {
            if (E->type() == QEvent::Show) {
                Obj->removeEventFilter(this);
                QTimer::singleShot(0, Obj, Then);
                deleteLater();
            }
            return false;
        }
    };
    auto* Watch = new TShowWatch;
    Watch->setParent(Form);
    Watch->Then = Load;
    Form->installEventFilter(Watch);
}

void TKateWindow::writeSessionConfig(KConfigGroup& Config) {
    if (FPlugin->HostWindow() == this) {
        std::set<AnsiString> Saved;
        const std::vector<TForm*> Forms =
            Application ? Application->Forms() : std::vector<TForm*>{};
        for (TForm* F : Forms) {
            auto* W = dynamic_cast<TDesktopForm*>(F);
            if (!W || W->Destroying() || !W->SaveInDesktop || W->DesktopSection.empty())
                continue;
            W->StateToSave = true;
            Dispatch(W, [&] { W->SaveWindowState(FSession.get(), true); });
            W->StateToSave = false;
            Saved.insert(FoldCase(W->DesktopSection));
        }
        // A registered window that is gone is not brought back next time; its state stays.
        for (const host::TDesktopClassEntry& Entry : host::DesktopFormClasses())
            if (!Saved.count(FoldCase(Entry.Name)) && FSession->SectionExists(Entry.Name))
                FSession->WriteBool(Entry.Name, KVisible, false);
    }
    katehost::WriteSessionState(*FSession, Config);
}
