#include "Ide.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSet>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <future>
#include <set>
#include <system_error>

#include "EditorArea.h"
#include "EditorHost.h"
#include "EditorTab.h"
#include "SafeSave.h"
#include "SignalQuit.h"

namespace {
// Sections and keys of the IDE's own files (the windows' keys are theirs).
constexpr const char* SPackages = "Packages";
constexpr const char* SOptions = "Options";
constexpr const char* KStatusBar = "StatusBar";
constexpr const char* SMainWindow = "Main Window";
constexpr const char* KLeft = "Left";
constexpr const char* KTop = "Top";
constexpr const char* KWidth = "Width";
constexpr const char* KHeight = "Height";
constexpr const char* KMaximized = "Maximized";
constexpr const char* KVisible = "Visible";

QString PlainText(QString Text) {
    return Text.remove(QLatin1Char('&'));
}

// An action of the menu bar by its text, depth first.
QAction* FindAction(const QList<QAction*>& Actions, const QString& Text) {
    for (QAction* A : Actions) {
        if (A->isSeparator())
            continue;
        if (A->text() == Text)
            return A;
        if (QMenu* M = A->menu())
            if (QAction* Found = FindAction(M->actions(), Text))
                return Found;
    }
    return nullptr;
}

// The layout of the IDE that quits last: the lock keeps two from mixing. A file that could not
// be read at start is not written over while it still cannot (the probe throws until it can).
void WriteDesktopFile(const QString& File, const std::string& Text, bool Unreadable) {
    CheckWritable(File);
    if (Unreadable) {
        const TMemIniFile Probe(FromWide(File));
    }
    const TFileLock Lock(File, TSettingsKeeper::LockWaitMs);
    if (Lock.Locked())
        RemoveStaleTemporaries(File);
    WriteFileAtomically(FromWide(File), Text);
}

// The main window at exit, where leak checkers find it.
TIdeMainWindow* WindowLeftToTheEnd = nullptr;
} // namespace

// ---------------------------------------------------------------------------------------------

TIdeMainWindow::TIdeMainWindow() {
    setObjectName(QStringLiteral("IdeMainWindow"));
    setWindowTitle(QStringLiteral("hostide"));
    FileMenu = menuBar()->addMenu(tr("&File"));
    EditMenu = menuBar()->addMenu(tr("&Edit"));
    ViewMenu = menuBar()->addMenu(tr("&View"));
    ToolsMenu = menuBar()->addMenu(tr("&Tools"));
    WindowMenu = menuBar()->addMenu(tr("&Window"));
    HelpMenu = menuBar()->addMenu(tr("&Help"));
    Editors = new TEditorArea(this);
    setCentralWidget(Editors);
    MessagesDock = new QDockWidget(tr("Messages"), this);
    MessagesDock->setObjectName(QStringLiteral("MessagesDock"));
    MessagesDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    MessagesDock->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
    Messages = new QPlainTextEdit(MessagesDock);
    Messages->setObjectName(QStringLiteral("Messages"));
    Messages->setReadOnly(true);
    Messages->setPlaceholderText(tr("Messages of the IDE and its packages appear here."));
    MessagesDock->setWidget(Messages);
    // A main window restored small stays that small: the tab bar, the editor and the dock
    // would otherwise insist on more room than the text pane alone did.
    Editors->setMinimumSize(120, 60);
    Messages->setMinimumSize(120, 24);
    addDockWidget(Qt::BottomDockWidgetArea, MessagesDock);
    statusBar()->showMessage(tr("Ready"));
}

void TIdeMainWindow::closeEvent(QCloseEvent* E) {
    if (TIde* Ide = TIde::Instance(); Ide && !Ide->Quitting()) {
        E->ignore();
        Ide->RequestQuit();
    }
}

// ---------------------------------------------------------------------------------------------

TIde* TIde::FInstance = nullptr;

TCustomIniFile* TIde::SettingsFile() {
    if (!FInstance || !FInstance->FSettings)
        return nullptr;
    // Between two uses by the add-in, never during one: what other IDEs wrote comes in now.
    return &FInstance->FSettings->Fresh();
}

TIde::TIde(TIdeOptions Options) : FOptions(std::move(Options)) {}

TIde::~TIde() {
    if (FStarted && !FShutDown)
        Shutdown();
}

void TIde::Trace(const QString& Text) const {
    if (!FOptions.Trace)
        return;
    std::fprintf(stdout, "trace: %s\n", Text.toUtf8().constData());
    std::fflush(stdout);
}

void TIde::Report(const QString& Text, bool Error) {
    std::fprintf(stderr, "hostide: %s\n", Text.toUtf8().constData());
    std::fflush(stderr);
    if (!FMainWindow)
        return;
    FMainWindow->Messages->appendPlainText(Text);
    FMainWindow->statusBar()->showMessage(Text, 15000);
    if (Error && FOptions.GuiErrors) {
        // Not modal: a message must never hold up start-up, the settings writer or a script.
        auto* Box = new QMessageBox(QMessageBox::Warning, QStringLiteral("hostide"), Text,
                                    QMessageBox::Ok, FMainWindow.get());
        Box->setAttribute(Qt::WA_DeleteOnClose);
        Box->setModal(false);
        Box->setWindowModality(Qt::NonModal);
        Box->show();
    }
}

void TIde::Start() {
    FInstance = this;
    FStarted = true;
    FSettingsFile = FOptions.SettingsFile.isEmpty() ? DefaultSettingsFile() : FOptions.SettingsFile;
    FDesktopFile = FOptions.DesktopFile.isEmpty() ? DefaultDesktopFile() : FOptions.DesktopFile;
    if (FOptions.SettingsFile.isEmpty() || FOptions.DesktopFile.isEmpty())
        QDir().mkpath(IdeConfigDirectory());

    FMainWindow = std::make_unique<TIdeMainWindow>();
    FDocks = new TDockHost(FMainWindow.get());
    FDocks->Trace = [this](const QString& T) { Trace(T); };
    if (!FOptions.GuiErrors && Application)
        Application->OnException = [this](QObject*, const std::exception& E) {
            Report(QString::fromUtf8(E.what()));
        };

    auto Report = [this](const QString& T) { this->Report(T); };
    auto Trace = [this](const QString& T) { this->Trace(T); };
    FSettings = std::make_unique<TSettingsKeeper>(FSettingsFile, Report, Trace);
    try {
        FDesktop = std::make_unique<TMemIniFile>(FromWide(FDesktopFile));
    } catch (const EIniFileException& E) {
        FDesktopUnreadable = true;
        FDesktop = std::make_unique<TMemIniFile>(FromWide(FDesktopFile), "");
        this->Report(QStringLiteral("%1. The IDE starts with the default layout and leaves the "
                                    "file as it is.")
                         .arg(QString::fromUtf8(E.what())));
    }

    IDEIniFile = &TIde::SettingsFile;
    RegisterFieldAddress = &host::StandardRegisterFieldAddress;
    UnregisterFieldAddress = &host::StandardUnregisterFieldAddress;
    host::THooks& H = host::Hooks();
    H.FocusWindow = [this](TForm* F) {
        if (auto* D = dynamic_cast<TDesktopForm*>(F))
            GiveDesktopState(D);
        FDocks->Focus(F);
    };
    H.MainWindowBounds = [this] { return FMainWindow->frameGeometry(); };
    H.PlaceWindow = [this](TDesktopForm* F, const host::TWindowPlacement& P) {
        FDocks->Place(F, P);
    };
    H.DockActionsChanged = [this](TDockableForm* F) { FDocks->ApplyDockActions(F); };
    H.FormDestroying = [this](TDesktopForm* F) { FDocks->Release(F); };
    H.Registered = [this](const char* Service, const AnsiString& Name) {
        this->Trace(QStringLiteral("%1 %2").arg(QString::fromLatin1(Service), ToWide(Name)));
    };
    H.Message = [this](const AnsiString& Text, bool Error) { this->Report(ToWide(Text), Error); };
    FEditorHost = new TEditorHost(FMainWindow.get(), FMainWindow->Editors);
    FEditorHost->Trace = Trace;

    FPackages = std::make_unique<TPackageManager>(Report, Trace, [this](const TLoadedPackage& P) {
        // Nothing may call into the package once its finalisation starts.
        RebuildToolsMenu(P.Id());
        FEditorHost->Rebuild(P.Id());
    });
    new TSignalQuit(
        [this](int Signal) {
            this->Trace(QStringLiteral("signal %1").arg(Signal));
            Quit();
        },
        this);

    BuildMenus();
    ApplyOptions();
    PlaceMainWindow();
    FMainWindow->show();
    // The messages take a strip at the bottom, the editor the rest.
    FMainWindow->resizeDocks({FMainWindow->MessagesDock},
                             {std::max(FMainWindow->height() / 6, 60)}, Qt::Vertical);
    {
        // What the packages add to the editor's menus is shown once they are all in.
        const TEditorHost::TBatch Batch(FEditorHost);
        LoadPackages();
        RebuildToolsMenu();
    }
    RestoreDesktop();
    OpenFiles();
    const QRect Main = FMainWindow->frameGeometry();
    this->Trace(QStringLiteral("ready main=%1,%2,%3,%4 settings=%5 desktop=%6")
                    .arg(Main.x())
                    .arg(Main.y())
                    .arg(Main.width())
                    .arg(Main.height())
                    .arg(FSettingsFile, FDesktopFile));

    // Chosen one after the other from the event loop, as a user would.
    FPendingMenus = FOptions.RunMenu;
    QTimer::singleShot(0, this, &TIde::RunNextMenu);
}

void TIde::BuildMenus() {
    TIdeMainWindow* W = FMainWindow.get();
    QAction* Exit = W->FileMenu->addAction(tr("E&xit"));
    Exit->setShortcut(QKeySequence::Quit);
    connect(Exit, &QAction::triggered, this, [this] { RequestQuit(); });
    W->Editors->FillMenus(W->FileMenu, Exit, W->EditMenu);
    W->Editors->Report = [this](const QString& Text, bool Error) { Report(Text, Error); };
    W->Editors->UseSettings([this] { return FSettings ? &FSettings->File() : nullptr; });

    QAction* ShowMessages = W->MessagesDock->toggleViewAction();
    ShowMessages->setText(tr("&Messages"));
    W->ViewMenu->addAction(ShowMessages);
    FStatusBarAction = W->ViewMenu->addAction(tr("&Status Bar"));
    FStatusBarAction->setCheckable(true);
    FStatusBarAction->setChecked(true);
    connect(FStatusBarAction, &QAction::toggled, this, [this](bool On) {
        FMainWindow->statusBar()->setVisible(On);
        FSettings->File().WriteBool(SOptions, KStatusBar, On);
    });

    // Docking from the keyboard: the window that last had the focus.
    FFloatAction = W->WindowMenu->addAction(tr("&Float"));
    FFloatAction->setCheckable(true);
    FFloatAction->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
    connect(FFloatAction, &QAction::triggered, this, [this] {
        TDockableForm* F = ActiveDockable();
        if (!F)
            return;
        if (F->Floating()) {
            // Back to the site it came from, or the right one.
            QDockWidget* C = FDocks->ContainerOf(F);
            const Qt::DockWidgetArea Area =
                C ? FMainWindow->dockWidgetArea(C) : Qt::NoDockWidgetArea;
            FDocks->Dock(F, Area == Qt::NoDockWidgetArea ? Qt::RightDockWidgetArea : Area);
        } else {
            FDocks->Float(F);
        }
        FDocks->Focus(F);
    });
    const std::pair<Qt::DockWidgetArea, QString> Sites[] = {
        {Qt::LeftDockWidgetArea, tr("Dock &Left")},
        {Qt::RightDockWidgetArea, tr("Dock &Right")},
        {Qt::BottomDockWidgetArea, tr("Dock &Bottom")}};
    int i = 0;
    for (const auto& [Area, Text] : Sites) {
        QAction* A = W->WindowMenu->addAction(Text);
        const Qt::DockWidgetArea Where = Area;
        connect(A, &QAction::triggered, this, [this, Where] {
            if (TDockableForm* F = ActiveDockable()) {
                FDocks->Dock(F, Where);
                FDocks->Focus(F);
            }
        });
        FDockActions[i++] = A;
    }
    connect(W->WindowMenu, &QMenu::aboutToShow, this, [this] { UpdateWindowMenu(); });
    connect(W->ToolsMenu, &QMenu::aboutToShow, this, [this] {
        for (TMenuEntry& E : FMenuEntries) {
            const TWizardFlags S = E.Wizard->GetState();
            E.Action->setEnabled(S & WizardStateOf(WizardEnabled));
            E.Action->setChecked(S & WizardStateOf(WizardChecked));
        }
    });

    QAction* About = W->HelpMenu->addAction(tr("&About hostide"));
    connect(About, &QAction::triggered, this, [this] {
        QString Text =
            QStringLiteral("hostide %1\n\nPackages:").arg(QCoreApplication::applicationVersion());
        for (const auto& P : FPackages->Packages())
            Text += QStringLiteral("\n%1 %2 (%3)").arg(P->Description, P->Version, P->Path);
        if (FPackages->Packages().empty())
            Text += tr(" none");
        QMessageBox::about(FMainWindow.get(), tr("About hostide"), Text);
    });
}

void TIde::ApplyOptions() {
    const bool StatusBar = FSettings->File().ReadBool(SOptions, KStatusBar, true);
    const QSignalBlocker Block(FStatusBarAction);
    FStatusBarAction->setChecked(StatusBar);
    FMainWindow->statusBar()->setVisible(StatusBar);
}

TDockableForm* TIde::ActiveDockable() const {
    if (auto* F = dynamic_cast<TDockableForm*>(FDocks->ActiveForm()); F && !F->Destroying())
        return F;
    if (Application)
        for (TForm* F : Application->Forms())
            if (auto* D = dynamic_cast<TDockableForm*>(F); D && D->isVisible() && !D->Destroying())
                return D;
    return nullptr;
}

void TIde::UpdateWindowMenu() {
    QMenu* M = FMainWindow->WindowMenu;
    // Everything after the four docking items is rebuilt: the active window's own dock
    // actions and the list of desktop windows.
    const QList<QAction*> All = M->actions();
    for (int i = 4; i < All.size(); ++i) {
        M->removeAction(All[i]);
        if (All[i]->parent() == M)
            delete All[i];
    }
    TDockableForm* F = ActiveDockable();
    const bool Dockable = F && F->DockableCmd->isChecked();
    FFloatAction->setEnabled(F && (Dockable || !F->Floating()));
    FFloatAction->setChecked(F && F->Floating());
    for (QAction* A : FDockActions)
        A->setEnabled(Dockable);
    if (F) {
        M->addSeparator();
        M->addAction(F->DockableCmd);
        M->addAction(F->StayOnTopCmd);
    }
    bool First = true;
    if (Application) {
        for (TForm* Form : Application->Forms()) {
            auto* D = dynamic_cast<TDesktopForm*>(Form);
            if (!D || D->Destroying())
                continue;
            if (First) {
                M->addSeparator();
                First = false;
            }
            QAction* A = M->addAction(D->windowTitle());
            QPointer<TDesktopForm> Target(D);
            connect(A, &QAction::triggered, this, [Target] {
                if (Target)
                    FocusWindow(Target);
            });
        }
    }
}

void TIde::RebuildToolsMenu(const host::TPackageId& Leaving) {
    QMenu* M = FMainWindow->ToolsMenu;
    M->clear();
    FMenuEntries.clear(); // releases the menu's references; the registry keeps its own
    for (const host::TWizardEntry& E : host::Wizards()) {
        if (!Leaving.empty() && E.Package == Leaving)
            continue;
        auto Menu = TInterfaceRef<IMenuWizard>::Adopt(Supports<IMenuWizard>(E.Wizard.get()));
        if (!Menu)
            continue;
        QAction* A = M->addAction(ToWide(Menu->GetMenuText()));
        const TWizardFlags S = Menu->GetState();
        A->setEnabled(S & WizardStateOf(WizardEnabled));
        A->setCheckable(S & WizardStateOf(WizardChecked));
        A->setChecked(S & WizardStateOf(WizardChecked));
        const TInterfaceRef<IMenuWizard> Wizard = Menu;
        connect(A, &QAction::triggered, this, [this, Wizard, A] {
            Trace(QStringLiteral("execute %1").arg(ToWide(Wizard->GetIDString())));
            Dispatch(A, [&] { Wizard->Execute(); });
        });
        FMenuEntries.push_back({A, std::move(Menu), E.Package});
    }
    if (FMenuEntries.empty())
        M->addAction(tr("(no add-ins loaded)"))->setEnabled(false);
}

void TIde::RunNextMenu() {
    if (FPendingMenus.isEmpty() || FQuitting)
        return;
    RunMenu(FPendingMenus.takeFirst());
    QTimer::singleShot(0, this, &TIde::RunNextMenu);
}

bool TIde::RunMenu(const QString& Text) {
    UpdateWindowMenu();
    QAction* A = FindAction(FMainWindow->menuBar()->actions(), Text);
    if (!A) {
        Report(QStringLiteral("There is no menu item \"%1\".").arg(Text));
        return false;
    }
    if (!A->isEnabled()) {
        Report(QStringLiteral("The menu item \"%1\" is disabled.").arg(PlainText(Text)));
        return false;
    }
    Trace(QStringLiteral("menu %1").arg(Text));
    A->trigger();
    return true;
}

void TIde::LoadPackages() {
    TMemIniFile& S = FSettings->File();
    TStringList Keys;
    S.ReadSection(SPackages, Keys);
    QStringList Paths;
    QSet<QString> Listed; // on or off: the list has the last word on an installed package
    for (const AnsiString& Path : Keys.Lines()) {
        Listed << QFileInfo(ToWide(Path)).canonicalFilePath();
        if (S.ReadBool(SPackages, Path, true))
            Paths << ToWide(Path);
    }
    Paths += FOptions.Packages;
    for (const QString& Path : Paths)
        FPackages->Load(Path);

    // The installed packages come last, so that a build of the same package given on the
    // command line or in the list takes the place of the installed copy instead of clashing
    // with it.
    for (const QString& Path : InstalledPackages()) {
        const QFileInfo File(Path);
        if (Listed.contains(File.canonicalFilePath()))
            continue;
        const auto& Loaded = FPackages->Packages();
        const auto Same = std::find_if(Loaded.begin(), Loaded.end(), [&](const auto& P) {
            return P->Path == File.canonicalFilePath() ||
                   QFileInfo(P->Path).fileName() == File.fileName();
        });
        if (Same != Loaded.end()) {
            Trace(QStringLiteral("package skipped %1 (loaded from %2)").arg(Path, (*Same)->Path));
            continue;
        }
        FPackages->Load(Path);
    }
}

void TIde::PlaceMainWindow() {
    const QScreen* Screen = QGuiApplication::primaryScreen();
    const QRect Area = Screen ? Screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // A strip across the top of the screen by default, leaving room below for tool windows.
    QRect R(Area.left(), Area.top(), Area.width() * 4 / 5, Area.height() * 9 / 20);
    if (FDesktop->SectionExists(SMainWindow)) {
        const int W = FDesktop->ReadInteger(SMainWindow, KWidth, R.width());
        const int H = FDesktop->ReadInteger(SMainWindow, KHeight, R.height());
        R = QRect(FDesktop->ReadInteger(SMainWindow, KLeft, R.left()),
                  FDesktop->ReadInteger(SMainWindow, KTop, R.top()), std::max(W, 200),
                  std::max(H, 100));
    }
    FMainWindow->resize(R.size());
    FMainWindow->move(host::FitOnScreen(R).topLeft());
    if (FDesktop->ReadBool(SMainWindow, KMaximized, false))
        FMainWindow->setWindowState(Qt::WindowMaximized);
}

void TIde::RestoreDesktop() {
    // A copy: creating a window runs package code, which may register more.
    const std::vector<host::TDesktopClassEntry> Classes = host::DesktopFormClasses();
    for (const host::TDesktopClassEntry& Entry : Classes) {
        const host::TWindowPlacement P = TDesktopForm::ReadPlacement(*FDesktop, Entry.Name);
        if (!P.Visible)
            continue;
        void* Address = host::FindFieldAddress(Entry.InstanceName);
        TDesktopForm* Form = Address && Entry.Class.Fetch ? Entry.Class.Fetch(Address) : nullptr;
        const bool Existing = Form != nullptr;
        if (!Form) {
            if (!Dispatch(nullptr, [&] { Form = Entry.Class.Create(Application); }) || !Form)
                continue;
            if (Address && Entry.Class.Store)
                Entry.Class.Store(Address, Form);
        }
        FStateGiven.insert(FoldCase(Entry.Name));
        LoadDesktopState(Form, P);
        Trace(QStringLiteral("restored %1 %2 %3")
                  .arg(ToWide(Entry.Name),
                       Existing ? QStringLiteral("existing") : QStringLiteral("created"),
                       P.Docked ? ToWide(P.DockSite) : QStringLiteral("floating")));
    }
}

void TIde::OpenFiles() {
    TEditorArea* Editors = FMainWindow->Editors;
    Editors->RestoreState(*FDesktop);
    for (const QString& File : FOptions.Files)
        Editors->OpenFile(File);
    if (Editors->Count() == 0)
        Editors->NewFile();
    TEditorTab* Current = Editors->Current();
    if (!Current)
        return;
    // The keyboard goes to the text, once restored tool windows have taken what they take.
    Current->setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(0, Current, [Current, this] {
        FMainWindow->activateWindow();
        Current->setFocus(Qt::OtherFocusReason);
    });
    Trace(QStringLiteral("editor %1")
              .arg(Current->FileName().isEmpty() ? Current->DisplayName() : Current->FileName()));
}

void TIde::LoadDesktopState(TDesktopForm* Form, const host::TWindowPlacement& P) {
    QPointer<TDesktopForm> Guard(Form);
    // Shown before its state is loaded: the window fills its lists when it is shown, and its
    // state refers to them.
    FDocks->Place(Form, P);
    if (Guard)
        Dispatch(Form, [&] { Form->LoadWindowState(FDesktop.get()); });
}

void TIde::GiveDesktopState(TDesktopForm* Form) {
    if (Form->Destroying() || !Form->SaveInDesktop || Form->DesktopSection.empty())
        return;
    // Once a session: a window made after the first one was destroyed starts afresh.
    if (!FStateGiven.insert(FoldCase(Form->DesktopSection)).second)
        return;
    // A window closed when the IDE last quit was not restored; the first one made for its
    // section gets that state now, as if it had been restored hidden, instead of writing its
    // empty state over it at exit.
    const AnsiString& Section = Form->DesktopSection;
    if (!FDesktop->SectionExists(Section))
        return;
    FDesktop->WriteBool(Section, KVisible, true); // it is being shown
    const host::TWindowPlacement P = TDesktopForm::ReadPlacement(*FDesktop, Section);
    LoadDesktopState(Form, P);
    Trace(QStringLiteral("restored %1 later %2")
              .arg(ToWide(Section), P.Docked ? ToWide(P.DockSite) : QStringLiteral("floating")));
}

void TIde::SaveDesktop() {
    TMemIniFile& D = *FDesktop;
    FMainWindow->Editors->SaveState(D);
    const bool Maximized = FMainWindow->isMaximized();
    const QRect Normal = Maximized ? FMainWindow->normalGeometry() : FMainWindow->geometry();
    const QPoint Pos = Maximized ? Normal.topLeft() : FMainWindow->pos();
    D.WriteInteger(SMainWindow, KLeft, Pos.x());
    D.WriteInteger(SMainWindow, KTop, Pos.y());
    D.WriteInteger(SMainWindow, KWidth, Normal.width());
    D.WriteInteger(SMainWindow, KHeight, Normal.height());
    D.WriteBool(SMainWindow, KMaximized, Maximized);

    std::set<AnsiString> Saved;
    const std::vector<TForm*> Forms = Application ? Application->Forms() : std::vector<TForm*>{};
    for (TForm* F : Forms) {
        auto* W = dynamic_cast<TDesktopForm*>(F);
        if (!W || W->Destroying() || !W->SaveInDesktop || W->DesktopSection.empty())
            continue;
        // The window writes its own keys only while the IDE says a desktop is being saved.
        W->StateToSave = true;
        Dispatch(W, [&] { W->SaveWindowState(&D, true); });
        W->StateToSave = false;
        Saved.insert(FoldCase(W->DesktopSection));
    }
    // A registered window that is gone is not brought back next time; its state stays.
    for (const host::TDesktopClassEntry& Entry : host::DesktopFormClasses())
        if (!Saved.count(FoldCase(Entry.Name)) && D.SectionExists(Entry.Name))
            D.WriteBool(Entry.Name, KVisible, false);
}

void TIde::StartDesktopWrite() {
    FDesktopText = FDesktop->ToText();
    try {
        FDesktopWrite = std::async(std::launch::async, WriteDesktopFile, FDesktopFile, FDesktopText,
                                   FDesktopUnreadable);
    } catch (const std::system_error&) {
        // No thread to be had: Shutdown writes it itself.
    }
}

bool TIde::WriteAtExit(const QString& What, const std::function<bool()>& Write) {
    while (!Write()) {
        if (!FOptions.GuiErrors)
            return false;
        const auto Answer = QMessageBox::warning(
            FMainWindow.get(), QStringLiteral("hostide"),
            QStringLiteral("The %1 could not be written. Try again?").arg(What),
            QMessageBox::Retry | QMessageBox::Discard, QMessageBox::Retry);
        if (Answer != QMessageBox::Retry)
            return false;
    }
    return true;
}

void TIde::RequestQuit() {
    if (FQuitting || !FMainWindow->Editors->ConfirmQuit())
        return;
    Quit();
}

void TIde::Quit() {
    if (FQuitting)
        return;
    FQuitting = true;
    // Taken now, while every window is where the user left it: quitting the event loop closes
    // the top-level windows, floating tool windows included.
    SaveDesktop();
    FDesktopSaved = true;
    // Written meanwhile: its syncs wait for the disk while the window is painted a last time and
    // the event loop ends.
    StartDesktopWrite();
    if (Application)
        Application->Terminate(); // ends modal runs too
    QCoreApplication::exit(0);    // even when a window refused to close
}

int TIde::Shutdown() {
    if (FShutDown || !FStarted)
        return 0;
    FShutDown = true;
    FQuitting = true;
    int Code = 0;
    if (!FDesktopSaved)
        SaveDesktop();
    const bool DesktopWritten = WriteAtExit(QStringLiteral("desktop file ") + FDesktopFile, [this] {
        try {
            bool Written = false;
            if (FDesktopWrite.valid()) {
                FDesktopWrite.get(); // throws what the write threw
                Written = true;
            }
            // Not handed over, again after a failure, and when the desktop changed after it was
            // handed over.
            if (std::string Now = FDesktop->ToText(); !Written || Now != FDesktopText) {
                FDesktopText = std::move(Now);
                WriteDesktopFile(FDesktopFile, FDesktopText, FDesktopUnreadable);
            }
            FDesktopUnreadable = false;
            Trace(QStringLiteral("desktop written %1").arg(FDesktopFile));
            return true;
        } catch (const std::exception& E) {
            Report(QStringLiteral("Could not write the desktop file %1: %2")
                       .arg(FDesktopFile, QString::fromUtf8(E.what())));
            return false;
        }
    });
    if (!DesktopWritten)
        Code = 1;

    FMenuEntries.clear();
    {
        const TEditorHost::TBatch Batch(FEditorHost);
        FPackages->UnloadAll();
    }

    if (!WriteAtExit(QStringLiteral("settings file ") + FSettingsFile,
                     [this] { return FSettings->Flush(); })) {
        Report(QStringLiteral("The changes to the settings file %1 are lost.").arg(FSettingsFile));
        Code = 1;
    }

    // Forms still alive belong to the application object, not to their containers.
    FDocks->ReleaseAll();
    host::ReleaseAll();
    IDEIniFile = nullptr;
    RegisterFieldAddress = nullptr;
    UnregisterFieldAddress = nullptr;
    if (Application && !FOptions.GuiErrors)
        Application->OnException = nullptr;
    if (FProcessEnds) {
        // Taking the window's widgets apart one by one frees memory the process's end gives
        // back anyway (about half a millisecond of every exit); everything with an effect
        // (the files, the packages, the hooks) is done above, and the application object
        // closes the window itself as it goes.
        WindowLeftToTheEnd = FMainWindow.release();
    }
    FMainWindow.reset();
    FSettings.reset();
    FInstance = nullptr;
    Trace(QStringLiteral("exit %1").arg(Code));
    return Code;
}

int TIde::Run() {
    Start();
    QApplication::exec();
    FProcessEnds = true;
    return Shutdown();
}
