#include "ZenquilMnu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <memory>

#include "SearchEngines.h"
#include "ZenquilFrm.h"

namespace {
AnsiString SMenuText() {
    return FromWide(QCoreApplication::translate("ZenquilMnu", "&Web search..."));
}

constexpr const char* WizardId = "Quarvel.WebSearch";

QString SSearchTheWebFor() {
    return QCoreApplication::translate("ZenquilMnu", "Search the Web for \"%1\"");
}
QString SSearchWith() {
    return QCoreApplication::translate("ZenquilMnu", "Search &With");
}
AnsiString SSearchMenu() {
    return FromWide(QCoreApplication::translate("ZenquilMnu", "&Search"));
}

constexpr size_t CMaxQueryBytes = 1000;
constexpr int CMenuTextLength = 40;

// The editor's search action and its submenu of the other engines, while the package is
// loaded.
std::unique_ptr<QAction> SearchAction;
std::unique_ptr<QMenu> SearchWithMenu;

// A main window tall enough would put the new window below the bottom of the screen, where
// nobody could see or reach it; it is moved up until it fits (no higher than the area's top).
void MoveUpOntoScreen(TZenquilForm* Form, const QRect& MainWindow) {
    const QScreen* Screen = QGuiApplication::screenAt(MainWindow.center());
    if (!Screen)
        Screen = QGuiApplication::primaryScreen();
    if (!Screen)
        return;
    const QRect Area = Screen->availableGeometry();
    const int Height = Form->frameGeometry().height();
    if (Form->y() + Height - 1 > Area.bottom())
        Form->move(Form->x(), std::max(Area.top(), Area.bottom() - Height + 1));
}
} // namespace

AnsiString TZenquil::GetIDString() {
    return WizardId;
}

AnsiString TZenquil::GetName() {
    return WizardId;
}

TWizardFlags TZenquil::GetState() {
    return WizardStateOf(WizardEnabled);
}

AnsiString TZenquil::GetMenuText() {
    return SMenuText();
}

TNotifierObject::TInterfaceTable TZenquil::InterfaceTable() {
    return {{IMenuWizard::IID, static_cast<IMenuWizard*>(this)},
            {IOTAWizard::IID, static_cast<IOTAWizard*>(this)}};
}

namespace {
// What the menu item does: the one window, made at its start place the first time, focused.
void ShowSearchWindow() {
    if (!ZenquilForm) {
        ZenquilForm = CreateSearchWindow(Application);
        const QRect MainWindow = MainWindowBounds();
        ZenquilForm->move(10, ZenquilForm->y());
        ZenquilForm->move(ZenquilForm->x(), MainWindow.y() + MainWindow.height() + 10);
        MoveUpOntoScreen(ZenquilForm, MainWindow);
    }
    FocusWindow(ZenquilForm);
}

// The engines by name and the place of the current one: the window's, or before there is
// one, the store's with the first chosen, as the window would choose.
std::pair<std::vector<AnsiString>, int> EnginesToSearchWith() {
    std::vector<AnsiString> Names;
    if (ZenquilForm && ZenquilForm->FSearchEngines && ZenquilForm->FSearchEngines->Count() > 0) {
        for (int I = 0; I < ZenquilForm->FSearchEngines->Count(); ++I)
            Names.push_back(ZenquilForm->FSearchEngines->Names(I));
        return {Names, ZenquilForm->CurrentEngine()};
    }
    TStringList Engines;
    LoadSearchEngines(Engines);
    for (int I = 0; I < Engines.Count(); ++I)
        Names.push_back(Engines.Names(I));
    return {Names, Names.empty() ? -1 : 0};
}

// The search the editor asks for, with the engine at that place (negative: the current one).
// The window searches as Enter in its query box does; the keys stay with the editor, so that
// the user goes on typing (and Esc there never reaches the window).
void SearchFromEditor(int Engine) {
    const AnsiString Query = EditorSearchText(ActiveEditorContext());
    if (Query.empty())
        return;
    const QPointer<QWidget> Editor = QApplication::focusWidget();
    ShowSearchWindow();
    if (!ZenquilForm)
        return;
    ZenquilForm->SearchFor(Query, Engine);
    if (!Editor)
        return;
    const QPointer<QWidget> Search = ZenquilForm->window();
    auto GiveBack = [Editor] {
        if (!Editor)
            return;
        Editor->window()->activateWindow();
        Editor->setFocus(Qt::OtherFocusReason);
    };
    GiveBack();
    if (!Search || Search == Editor->window())
        return;
    // A window of its own is activated when the window manager maps it, and again when the
    // browser remakes its native window: those activations, coming a moment after the search,
    // are given back, until a while has passed without one. The watch belongs to the window,
    // which goes with the package: on the IDE's editor it could outlive the package's code.
    auto* Watch = new QObject(ZenquilForm);
    auto* Quiet = new QTimer(Watch);
    Quiet->setSingleShot(true);
    QObject::connect(Quiet, &QTimer::timeout, Watch, [Watch] { Watch->deleteLater(); });
    // Giving the focus back from a window to the one it belongs to sets the X focus directly,
    // stamped with the last time the application has heard of; the window manager may have
    // just activated the search window at a later time, and the X server then ignores the
    // request without a word. So a give-back is checked a moment later, and asked for again
    // while the search window still has the focus.
    auto* Check = new QTimer(Watch);
    Check->setSingleShot(true);
    auto SearchActive = [Search] {
        return Search && Search->windowHandle() &&
               QGuiApplication::focusWindow() == Search->windowHandle();
    };
    auto GiveBackChecked = [GiveBack, Quiet, Check] {
        GiveBack();
        Quiet->start(800);
        Check->start(100);
    };
    QObject::connect(Check, &QTimer::timeout, Watch, [SearchActive, GiveBackChecked] {
        if (SearchActive())
            GiveBackChecked();
    });
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, Watch,
                     [Search, GiveBackChecked](QWindow* Now) {
                         if (!Search || !Now || Now != Search->windowHandle())
                             return;
                         GiveBackChecked();
                     });
    // A timer of the watch's own, not QTimer::singleShot: that one's timer belongs to the event
    // dispatcher and keeps this code's functor until it fires, also once the watch is gone and
    // after the package is closed, when the application frees it on its way out.
    auto* Expiry = new QTimer(Watch);
    Expiry->setSingleShot(true);
    QObject::connect(Expiry, &QTimer::timeout, Watch, [Watch] { Watch->deleteLater(); });
    Expiry->start(5000);
}

void UpdateEditorSearch(QAction* Action, const TEditorContext& Context) {
    const AnsiString Text = EditorSearchText(Context);
    Action->setText(EditorSearchMenuText(Text));
    Action->setEnabled(!Text.empty());
}

void UpdateSearchWith(QAction* Action, const TEditorContext& Context) {
    QMenu* Menu = SearchWithMenu.get();
    Menu->clear();
    const auto [Names, Current] = EnginesToSearchWith();
    for (int I = 0; I < int(Names.size()); ++I) {
        if (I == Current)
            continue;
        QString Name = ToWide(Names[I]);
        QAction* A = Menu->addAction(Name.replace(QLatin1Char('&'), QStringLiteral("&&")));
        QObject::connect(A, &QAction::triggered, A,
                         [A, I] { Dispatch(A, [I] { SearchFromEditor(I); }); });
    }
    Action->setEnabled(!EditorSearchText(Context).empty() && !Menu->isEmpty());
}

void RegisterEditorSearch() {
    if (SearchAction)
        return;
    SearchAction = std::make_unique<QAction>(EditorSearchMenuText({}));
    SearchAction->setObjectName(QStringLiteral("actnSearchSelection"));
    SearchAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F1));
    // Through the layer's guard: making the window can fail (its library missing), and the
    // message goes where every other failure's goes.
    QObject* Sender = SearchAction.get();
    QObject::connect(SearchAction.get(), &QAction::triggered, Sender,
                     [Sender] { Dispatch(Sender, [] { SearchFromEditor(-1); }); });
    SearchWithMenu = std::make_unique<QMenu>(SSearchWith());
    SearchWithMenu->setObjectName(QStringLiteral("mnuSearchWith"));

    TEditorActionEntry Search;
    Search.Action = SearchAction.get();
    Search.Places = InEditorContextMenu | InHostMenu;
    Search.HostMenu = SSearchMenu();
    Search.Update = UpdateEditorSearch;
    RegisterEditorAction(Search);
    TEditorActionEntry With;
    With.Action = SearchWithMenu->menuAction();
    With.Places = InEditorContextMenu;
    With.Update = UpdateSearchWith;
    RegisterEditorAction(With);
}

void UnregisterEditorSearch() {
    if (SearchWithMenu)
        UnregisterEditorAction(SearchWithMenu->menuAction());
    if (SearchAction)
        UnregisterEditorAction(SearchAction.get());
    SearchWithMenu.reset();
    SearchAction.reset();
}
} // namespace

AnsiString EditorSearchText(const TEditorContext& Context) {
    AnsiString Text = Context.SelectedText;
    Text = Text.substr(0, Text.find_first_of("\r\n"));
    const char* Blank = " \t\f\v";
    const size_t First = Text.find_first_not_of(Blank);
    Text = First == AnsiString::npos ? AnsiString()
                                     : Text.substr(First, Text.find_last_not_of(Blank) - First + 1);
    if (Text.empty())
        Text = Context.WordAtCaret;
    if (Text.size() > CMaxQueryBytes) {
        size_t Cut = CMaxQueryBytes;
        // Back to the first byte of the character that would be cut in two.
        while (Cut > 0 && (static_cast<unsigned char>(Text[Cut]) & 0xC0) == 0x80)
            --Cut;
        Text.resize(Cut);
    }
    return Text;
}

QString EditorSearchMenuText(const AnsiString& Text) {
    QString Word = ToWide(Text);
    if (Word.size() > CMenuTextLength) {
        int Keep = CMenuTextLength - 1;
        if (Word.at(Keep - 1).isHighSurrogate())
            --Keep;
        Word = Word.left(Keep) + QChar(0x2026);
    }
    return SSearchTheWebFor().arg(Word.replace(QLatin1Char('&'), QStringLiteral("&&")));
}

void TZenquil::Execute() {
    ShowSearchWindow();
}

void Register() {
    if (RegisterFieldAddress)
        RegisterFieldAddress(CIniSection(), &ZenquilForm);
    // Not DesktopFormClassOf<TZenquilForm>: its Create would construct the window here, and
    // this library holds none of the window's code.
    TDesktopFormClass WindowClass;
    WindowClass.ClassName = "TZenquilForm";
    WindowClass.Create = [](TComponent* Owner) -> TDesktopForm* {
        return CreateSearchWindow(Owner);
    };
    WindowClass.Store = [](void* Address, TDesktopForm* Form) {
        *static_cast<TZenquilForm**>(Address) = static_cast<TZenquilForm*>(Form);
    };
    WindowClass.Fetch = [](void* Address) -> TDesktopForm* {
        return *static_cast<TZenquilForm**>(Address);
    };
    RegisterDesktopFormClass(WindowClass, CIniSection(), CIniSection());
    // The IDE's reference keeps the wizard alive; ours lasts only for the call.
    const TInterfaceRef<IOTAWizard> Wizard(new TZenquil);
    RegisterPackageWizard(Wizard.get());
    RegisterEditorSearch();
}

void ZenquilMnuFinalization() {
    UnregisterEditorSearch();
    if (UnregisterFieldAddress)
        UnregisterFieldAddress(&ZenquilForm);
    if (ZenquilForm) {
        ZenquilForm->Free();
        ZenquilForm = nullptr;
    }
}
