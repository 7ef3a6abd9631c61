/*
 * Shows the actions that packages register with the host services in the editor's context menu and
 * in the menu bar. A change in the registry reaches Rebuild through a hook, at once or when the
 * last batch ends, and Rebuild takes out what it showed before and fills FShown and the menus
 * anew. The rest works from FShown: opening a menu or pressing a shortcut picks entries from it,
 * and UpdateActions runs their update callbacks with the active editor's context. Menus and
 * actions are held through QPointer, since others may delete them first.
 */
#include "EditorHost.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <utility>

#include "EditorArea.h"
#include "EditorTab.h"
#include "Form.h"

namespace {
// Captions are compared without their mnemonic marks, so "&Tools" and "Tools" name the same menu.
QString Plain(QString Caption) {
    return Caption.remove(QLatin1Char('&'));
}
} // namespace

TEditorHost::TEditorHost(QMainWindow* MainWindow, TEditorArea* Editors)
    : QObject(MainWindow), FMainWindow(MainWindow), FEditors(Editors) {
    host::THooks& H = host::Hooks();
    H.EditorContext = [this] { return Context(); };
    H.EditorActionsChanged = [this] {
        if (FBatches > 0)
            FChangedInBatch = true;
        else
            Rebuild();
    };
    FEditors->ExtendContextMenu = [this](QMenu* Menu, TEditorTab*) { ExtendContextMenu(Menu); };
}

TEditorHost::~TEditorHost() {
    if (FWatching)
        qApp->removeEventFilter(this);
    // These hooks capture this, so they must not outlive the object.
    host::THooks& H = host::Hooks();
    H.EditorContext = nullptr;
    H.EditorActionsChanged = nullptr;
    if (FEditors)
        FEditors->ExtendContextMenu = nullptr;
}

TEditorHost::TBatch::TBatch(TEditorHost* Host) : FHost(Host) {
    if (FHost)
        ++FHost->FBatches;
}

TEditorHost::TBatch::~TBatch() {
    // Batches nest: with two alive, the first to end takes the count from 2 to 1 and shows
    // nothing, the last takes it to 0. The flag is cleared before Rebuild runs, and without a
    // change there is no Rebuild.
    if (FHost && --FHost->FBatches == 0 && std::exchange(FHost->FChangedInBatch, false))
        FHost->Rebuild();
}

TEditorContext TEditorHost::Context() const {
    TEditorContext C;
    const TEditorTab* T = FEditors ? FEditors->Current() : nullptr;
    if (!T)
        return C;
    C.HasEditor = true;
    C.SelectedText = T->SelectedUtf8().toStdString();
    C.WordAtCaret = T->WordAtCaret().toStdString();
    // An editor without a file name gives its display name instead.
    C.FileName = FromWide(T->FileName().isEmpty() ? T->DisplayName() : T->FileName());
    C.Language = FromWide(T->Language());
    return C;
}

QMenu* TEditorHost::AddedMenu(const QString& Caption) const {
    for (const QPointer<QMenu>& M : FMadeMenus)
        if (M && Plain(M->title()) == Plain(Caption))
            return M;
    return nullptr;
}

QMenu* TEditorHost::HostMenu(const QString& Caption) {
    // The IDE's own menu of that caption, else one made for added actions before Window.
    QMenu* Found = nullptr;
    QAction* Before = nullptr;
    for (QAction* A : FMainWindow->menuBar()->actions()) {
        QMenu* M = A->menu();
        if (!M)
            continue;
        if (Plain(M->title()) == Plain(Caption)) {
            Found = M;
            break;
        }
        // Without a Window menu this stays null, and insertMenu then appends the new menu at the
        // end.
        if (!Before && Plain(M->title()) == Plain(tr("&Window")))
            Before = A;
    }
    if (!Found) {
        Found = new QMenu(Caption, FMainWindow->menuBar());
        Found->setObjectName(QStringLiteral("AddedMenu"));
        FMainWindow->menuBar()->insertMenu(Before, Found);
        FMadeMenus.emplace_back(Found);
    }
    // Rebuild asks for a menu once per action, again and again over a session. Connecting each
    // time would run every update several times on one opening.
    if (!std::count(FUpdatedMenus.begin(), FUpdatedMenus.end(), Found)) {
        FUpdatedMenus.emplace_back(Found);
        QMenu* M = Found;
        connect(M, &QMenu::aboutToShow, this, [this, M] {
            std::vector<const TShown*> Which;
            for (const TShown& S : FShown)
                if (S.Action && M->actions().contains(S.Action.data()))
                    Which.push_back(&S);
            UpdateActions(Which);
        });
    }
    return Found;
}

// Called directly, this acts at once even inside a batch: the unload callback needs a package's
// actions gone before its finalisation starts.
void TEditorHost::Rebuild(const host::TPackageId& Leaving) {
    if (!FEditors)
        return;
    for (auto& [Menu, Action] : FInMenus)
        if (Menu && Action)
            Menu->removeAction(Action);
    FInMenus.clear();
    for (TShown& S : FShown)
        if (S.Action) {
            FEditors->removeAction(S.Action);
            // An action that stays registered is connected again below; without this, one click
            // would be traced once per rebuild.
            disconnect(S.Action, nullptr, this, nullptr);
        }
    FShown.clear();

    for (const host::TEditorActionRecord& R : host::EditorActions()) {
        if ((!Leaving.empty() && R.Package == Leaving) || !R.Entry.Action)
            continue;
        FShown.push_back({R.Entry.Action, R.Entry});
        connect(R.Entry.Action, &QAction::triggered, this,
                [this, A = QPointer<QAction>(R.Entry.Action)] {
                    if (Trace && A)
                        Trace(QStringLiteral("editor action ") + A->text());
                });
        // An action may gain or lose its shortcut after it is shown.
        connect(R.Entry.Action, &QAction::changed, this, &TEditorHost::WatchShortcuts);
        // Its shortcut works wherever the focus is in the main window.
        FEditors->addAction(R.Entry.Action);
        if (R.Entry.Places & InHostMenu) {
            const QString Caption =
                R.Entry.HostMenu.empty() ? tr("&Tools") : ToWide(R.Entry.HostMenu);
            QMenu* M = HostMenu(Caption);
            // Only the IDE's own menus get a separator, recorded in FInMenus so that the next
            // rebuild removes it. A made menu holds none, so it can become empty and be deleted
            // below.
            if (!M->actions().isEmpty() && !AddedMenu(Caption))
                FInMenus.emplace_back(M, M->addSeparator());
            M->addAction(R.Entry.Action);
            FInMenus.emplace_back(M, R.Entry.Action);
        }
    }
    // Menus made for actions that are all gone go too.
    for (QPointer<QMenu>& M : FMadeMenus) {
        if (M && M->actions().isEmpty()) {
            delete M.data();
        }
    }
    std::erase_if(FMadeMenus, [](const QPointer<QMenu>& M) { return M.isNull(); });
    WatchShortcuts();
    std::vector<const TShown*> All;
    for (const TShown& S : FShown)
        All.push_back(&S);
    UpdateActions(All);
}

void TEditorHost::WatchShortcuts() {
    const bool Needed = std::any_of(FShown.begin(), FShown.end(), [](const TShown& S) {
        return S.Action && !S.Action->shortcuts().isEmpty();
    });
    if (Needed == FWatching)
        return;
    FWatching = Needed;
    // A shortcut's action is brought up to date just before Qt decides whether it may fire.
    if (Needed)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void TEditorHost::UpdateActions(const std::vector<const TShown*>& Which) {
    if (Which.empty())
        return;
    // Fetched once for all the actions, and only when there are some, as it copies the selected
    // text.
    const TEditorContext C = Context();
    for (const TShown* S : Which) {
        QAction* A = S->Action;
        if (A && S->Entry.Update)
            Dispatch(A, [&] { S->Entry.Update(A, C); });
    }
}

void TEditorHost::ExtendContextMenu(QMenu* Menu) {
    std::vector<const TShown*> Which;
    for (const TShown& S : FShown)
        if (S.Action && (S.Entry.Places & InEditorContextMenu))
            Which.push_back(&S);
    if (Which.empty())
        return;
    // Updated before they are added, so the menu opens with their current state.
    UpdateActions(Which);
    Menu->addSeparator();
    for (const TShown* S : Which)
        if (S->Action) // Update may have let go of it
            Menu->addAction(S->Action);
}

bool TEditorHost::eventFilter(QObject* Watched, QEvent* E) {
    if (E->type() != QEvent::ShortcutOverride || FShown.empty())
        return QObject::eventFilter(Watched, E);
    auto* Key = static_cast<QKeyEvent*>(E);
    // Key and modifiers together, so Ctrl+Shift+F does not match an action on Ctrl+F.
    const QKeySequence Pressed(Key->keyCombination());
    std::vector<const TShown*> Which;
    for (const TShown& S : FShown)
        if (S.Action && S.Action->shortcuts().contains(Pressed))
            Which.push_back(&S);
    UpdateActions(Which);
    // The key itself is not consumed here; it goes on to Qt's own shortcut handling.
    return QObject::eventFilter(Watched, E);
}
