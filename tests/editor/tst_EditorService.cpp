// The IDE's side of the editor service: what an add-in is told of the active editor, and the
// actions it adds, in the context menu, a host menu and by shortcut, until its package goes.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include "EditorArea.h"
#include "EditorHost.h"
#include "EditorTab.h"
#include "HostRegistry.h"
#include "TestMain.h"
#include "TestSupport.h"

namespace {
QMenu* OpenContextMenu(TEditorTab* Tab) {
    QContextMenuEvent E(QContextMenuEvent::Mouse, QPoint(20, 10),
                        Tab->viewport()->mapToGlobal(QPoint(20, 10)));
    QApplication::sendEvent(Tab->viewport(), &E);
    for (QWidget* W : QApplication::topLevelWidgets())
        if (W->objectName() == "EditorContextMenu" && W->isVisible())
            return static_cast<QMenu*>(W);
    return nullptr;
}
QStringList Texts(const QList<QAction*>& Actions) {
    QStringList T;
    for (QAction* A : Actions)
        if (!A->isSeparator())
            T << A->text();
    return T;
}
QMenu* MenuBarMenu(QMainWindow* W, const QString& Title) {
    for (QAction* A : W->menuBar()->actions())
        if (A->menu() && A->menu()->title() == Title)
            return A->menu();
    return nullptr;
}
} // namespace

class TstEditorService : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    std::unique_ptr<QMainWindow> FWindow;
    TEditorArea* FArea = nullptr;
    TEditorHost* FHost = nullptr;
    std::vector<TEditorContext> FUpdates; // what each Update was told
    int FTriggered = 0;

    // An action as an add-in adds one: its text and state from the context it is given.
    std::unique_ptr<QAction> AddAction(const char* Package, unsigned Places, const char* Menu) {
        auto A = std::make_unique<QAction>("Look up");
        A->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F1));
        connect(A.get(), &QAction::triggered, this, [this] { ++FTriggered; });
        TEditorActionEntry E;
        E.Action = A.get();
        E.Places = Places;
        E.HostMenu = Menu;
        E.Update = [this](QAction* Action, const TEditorContext& C) {
            FUpdates.push_back(C);
            const AnsiString& Text = C.SelectedText.empty() ? C.WordAtCaret : C.SelectedText;
            Action->setText(QString("Look up \"%1\"").arg(ToWide(Text)));
            Action->setEnabled(!Text.empty());
        };
        const host::TPackageScope Scope(Package);
        RegisterEditorAction(E);
        return A;
    }
    TEditorTab* OpenText(const QString& Name, const QByteArray& Text) {
        QFile F(FDir.filePath(Name));
        F.open(QIODevice::WriteOnly);
        F.write(Text);
        F.close();
        return FArea->OpenFile(F.fileName());
    }

private slots:
    void init() {
        FWindow = std::make_unique<QMainWindow>();
        FArea = new TEditorArea(FWindow.get());
        FWindow->setCentralWidget(FArea);
        FWindow->menuBar()->addMenu("&File");
        FWindow->menuBar()->addMenu("&Tools")->addAction("&Web search...");
        FWindow->menuBar()->addMenu("&Window");
        FHost = new TEditorHost(FWindow.get(), FArea);
        FUpdates.clear();
        FTriggered = 0;
        FWindow->resize(600, 300);
        FWindow->show();
        FWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    }
    void cleanup() {
        FWindow.reset();
        host::ReleaseAll();
    }

    void contextOfTheActiveEditor() {
        QCOMPARE(ActiveEditorContext().HasEditor, false);
        TEditorTab* T = OpenText("ctx.py", "first_word  second\xc3\xa9t\xc3\xa9 third\nline two\n");
        T->setCursorPosition(0, 14); // inside "secondété"
        TEditorContext C = ActiveEditorContext();
        QVERIFY(C.HasEditor);
        QCOMPARE(C.WordAtCaret, AnsiString("second\xc3\xa9t\xc3\xa9"));
        QCOMPARE(C.SelectedText, AnsiString());
        QCOMPARE(ToWide(C.FileName), FDir.filePath("ctx.py"));
        QCOMPARE(C.Language, AnsiString("Python"));
        T->setSelection(0, 12, 1, 4);
        C = ActiveEditorContext();
        QCOMPARE(C.SelectedText, AnsiString("second\xc3\xa9t\xc3\xa9 third\nline"));
        // Between words, and at the very end, there is no word.
        T->setCursorPosition(0, 11);
        QCOMPARE(ActiveEditorContext().WordAtCaret, AnsiString());
        FArea->NewFile();
        C = ActiveEditorContext();
        QCOMPARE(ToWide(C.FileName), QString("Untitled 1"));
        QCOMPARE(C.WordAtCaret, AnsiString());
    }

    // The context menu and the host menu show the action as Update left it, with the context
    // of the moment; the shortcut fires with the state brought up to date first.
    void addedActionsAreShownUpdatedAndFire() {
        TEditorTab* T = OpenText("use.cpp", "alpha beta\n\n");
        const auto A = AddAction("pkg", InEditorContextMenu | InHostMenu, "&Search");
        QMenu* Search = MenuBarMenu(FWindow.get(), "&Search");
        QVERIFY(Search);
        // Made before the Window menu, as a menu of its own.
        const QList<QAction*> Bar = FWindow->menuBar()->actions();
        QCOMPARE(Bar.indexOf(Search->menuAction()) + 1,
                 Bar.indexOf(MenuBarMenu(FWindow.get(), "&Window")->menuAction()));

        T->setCursorPosition(0, 7);
        QMenu* Menu = OpenContextMenu(T);
        QVERIFY(Menu);
        QVERIFY(Texts(Menu->actions()).contains("Look up \"beta\""));
        QVERIFY(A->isEnabled());
        Menu->close();

        T->setCursorPosition(1, 0); // an empty line: nothing to look up
        emit Search->aboutToShow();
        QCOMPARE(A->text(), QString("Look up \"\""));
        QVERIFY(!A->isEnabled());
        QCOMPARE(FUpdates.back().WordAtCaret, AnsiString());

        // Stale state (disabled) does not keep the shortcut from working on a word.
        T->setCursorPosition(0, 1);
        T->setFocus();
        QTest::keyClick(T, Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(FTriggered, 1);
        QCOMPARE(A->text(), QString("Look up \"alpha\""));
        // And on nothing it does not fire.
        T->setCursorPosition(1, 0);
        QTest::keyClick(T, Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(FTriggered, 1);
    }

    // A shortcut an action is given after it was added is brought up to date before it fires
    // as well.
    void aShortcutGivenLaterUpdatesToo() {
        TEditorTab* T = OpenText("later.txt", "word\n");
        const auto A = AddAction("pkg", InEditorContextMenu, "");
        const QKeySequence Key = A->shortcut();
        A->setShortcut({});
        FHost->Rebuild(); // shown while it has none
        A->setEnabled(false);
        A->setShortcut(Key);
        T->setCursorPosition(0, 1);
        T->setFocus();
        QTest::keyClick(T, Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(FTriggered, 1);
        QCOMPARE(A->text(), QString("Look up \"word\""));
    }

    // An action only for the context menu shows nowhere else; one for the Tools menu goes
    // into the IDE's own menu after a separator.
    void places() {
        TEditorTab* T = OpenText("places.txt", "word\n");
        const auto OnlyMenu = AddAction("a", InEditorContextMenu, "");
        const auto OnlyTools = AddAction("b", InHostMenu, "&Tools");
        OnlyTools->setText("Tools item");
        QMenu* Tools = MenuBarMenu(FWindow.get(), "&Tools");
        QCOMPARE(Texts(Tools->actions()), QStringList({"&Web search...", "Tools item"}));
        QVERIFY(Tools->actions()[1]->isSeparator());
        QVERIFY(Tools->actions().contains(OnlyTools.get()));
        QVERIFY(!Tools->actions().contains(OnlyMenu.get()));
        // The IDE's own menu brings the added action up to date when it opens, too.
        emit Tools->aboutToShow();
        QCOMPARE(OnlyTools->text(), QString("Look up \"word\""));
        QMenu* Menu = OpenContextMenu(T);
        QVERIFY(Menu->actions().contains(OnlyMenu.get()));
        QVERIFY(!Menu->actions().contains(OnlyTools.get()));
        Menu->close();
    }

    // What a package adds while it registers (in a batch) is shown once it is all in, each
    // action updated once; a batch in which nothing changed leaves the menus as they are.
    void aBatchShowsItsChangesOnce() {
        OpenText("batch.txt", "word\n")->setCursorPosition(0, 1);
        std::unique_ptr<QAction> First, Second;
        {
            const TEditorHost::TBatch Batch(FHost);
            First = AddAction("pkg", InEditorContextMenu | InHostMenu, "&Search");
            Second = AddAction("pkg", InHostMenu, "&Search");
            QVERIFY(!MenuBarMenu(FWindow.get(), "&Search"));
        }
        QMenu* Search = MenuBarMenu(FWindow.get(), "&Search");
        QVERIFY(Search);
        QCOMPARE(Search->actions(), QList<QAction*>({First.get(), Second.get()}));
        QCOMPARE(FUpdates.size(), size_t(2));
        QCOMPARE(Second->text(), QString("Look up \"word\""));
        {
            const TEditorHost::TBatch Batch(FHost);
        }
        QCOMPARE(FUpdates.size(), size_t(2));
        QCOMPARE(MenuBarMenu(FWindow.get(), "&Search"), Search);
    }

    // Unloading the package takes its items away; an action its package deleted first leaves
    // nothing behind to call.
    void unloadRemovesEverything() {
        TEditorTab* T = OpenText("unload.txt", "word\n");
        auto Kept = AddAction("stays", InEditorContextMenu, "");
        Kept->setObjectName("kept");
        auto Gone = AddAction("goes", InEditorContextMenu | InHostMenu, "&Search");
        auto Deleted = AddAction("goes", InEditorContextMenu | InHostMenu, "&Search");
        Deleted.reset(); // the add-in's finalisation frees its action before the host lets go
        FHost->Rebuild("goes"); // as the IDE does just before a package's finalisation
        host::ReleasePackage("goes");
        QVERIFY(!MenuBarMenu(FWindow.get(), "&Search"));
        QMenu* Menu = OpenContextMenu(T);
        QVERIFY(Menu);
        QVERIFY(!Menu->actions().contains(Gone.get()));
        QVERIFY(Menu->actions().contains(Kept.get()));
        Menu->close();
        FUpdates.clear();
        T->setFocus();
        Gone->setText("gone");
        QTest::keyClick(T, Qt::Key_F1, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(FTriggered, 1);                 // the kept one only
        QCOMPARE(Gone->text(), QString("gone")); // never updated again
        QCOMPARE(host::EditorActions().size(), size_t(1));
        UnregisterEditorAction(Kept.get());
        QVERIFY(host::EditorActions().empty());
        Menu = OpenContextMenu(T);
        QVERIFY(!Menu->actions().contains(Kept.get()));
        Menu->close();
    }
};

ZQ_TEST(TstEditorService)
#include "tst_EditorService.moc"
