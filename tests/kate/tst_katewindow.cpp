// The Kate adapter over a stand-in for Kate's main window (the object KTextEditor's MainWindow
// forwards to) with real KTextEditor documents and views: the wizard's Tools item, the editor
// service's context, the added actions in the context menu and in the menus they name, and
// what unloading leaves behind.
#include <KTextEditor/Document>
#include <KTextEditor/Editor>
#include <KTextEditor/MainWindow>
#include <KTextEditor/Plugin>
#include <KTextEditor/View>
#include <KXMLGUIFactory>
#include <KXmlGuiWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "EditorService.h"
#include "HostRegistry.h"
#include "KatePlugin.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "ZenquilFrm.h"

// What Kate's main window answers for KTextEditor::MainWindow.
class TStandInKate : public QObject {
    Q_OBJECT
public:
    // Window is borrowed, not owned, and has to outlive this object.
    explicit TStandInKate(KXmlGuiWindow* Window) : FWindow(Window) {}
    // Set by the test. Both views() and activeView() answer from it, so null stands for a window
    // with no editor open.
    KTextEditor::View* Active = nullptr;
    // Entries aren't taken out when their widget is deleted, so after unloading a test must not
    // follow one of these pointers.
    std::vector<QWidget*> ToolViews;
    std::vector<QVariantMap> Messages;

public Q_SLOTS:
    // KTextEditor::MainWindow calls these slots by name through the meta-object system. A renamed
    // slot or a changed parameter still compiles, and the call then fails at run time.
    QWidget* window() { return FWindow; }
    KXMLGUIFactory* guiFactory() { return FWindow->guiFactory(); }
    QList<KTextEditor::View*> views() {
        return Active ? QList<KTextEditor::View*>{Active} : QList<KTextEditor::View*>{};
    }
    KTextEditor::View* activeView() { return Active; }
    // The widget starts hidden, so finding it shown later proves that something asked for it. The
    // layout is there for the content that a plugin puts inside.
    QWidget* createToolView(KTextEditor::Plugin*, const QString& Id,
                            KTextEditor::MainWindow::ToolViewPosition, const QIcon&,
                            const QString& Text) {
        auto* W = new QWidget(FWindow);
        W->setObjectName(Id);
        W->setWindowTitle(Text);
        new QVBoxLayout(W);
        W->hide();
        ToolViews.push_back(W);
        return W;
    }
    bool showToolView(QWidget* W) {
        W->show();
        return true;
    }
    bool hideToolView(QWidget* W) {
        W->hide();
        return true;
    }
    bool showMessage(const QVariantMap& M) {
        Messages.push_back(M);
        return true;
    }

private:
    KXmlGuiWindow* FWindow;
};

namespace {
// Strips the mnemonic mark before comparing, so "&Search" is found as "Search". text() returns a
// copy, so the action keeps its own text. Null if the bar has no such menu.
QMenu* MenuTitled(QMenuBar* Bar, const QString& Title) {
    for (QAction* A : Bar->actions())
        if (A->menu() && A->text().remove('&') == Title)
            return A->menu();
    return nullptr;
}
// Accepts null and then returns an empty list, so MenuTitled() can be passed straight in even when
// the menu may be gone. Mnemonic marks stay in the texts.
QStringList Texts(QMenu* Menu) {
    QStringList T;
    if (Menu)
        for (QAction* A : Menu->actions())
            if (!A->isSeparator())
                T << A->text();
    return T;
}
} // namespace

// Qt Test calls init() before and cleanup() after each test function, so every test gets a new
// window, document and plugin. Only the Home folder is shared between them.
class TstKateWindow : public QObject {
    Q_OBJECT
    QTemporaryDir Home;
    std::unique_ptr<zqtest::EnvOverride> Config;
    std::unique_ptr<KXmlGuiWindow> Window;
    std::unique_ptr<TStandInKate> Kate;
    std::unique_ptr<KTextEditor::MainWindow> Wrapper;
    KTextEditor::Document* Doc = nullptr;
    KTextEditor::View* View = nullptr;
    std::unique_ptr<TKatePlugin> Plugin;
    // Deleted by hand, before Plugin. A test that unloads the plugin itself must set this to null,
    // since cleanup() deletes it again and only a null pointer makes that harmless.
    QObject* PluginView = nullptr;

private Q_SLOTS:
    void init() {
        // Comes first so that whatever is created below already finds its configuration folder in
        // Home and not in the user's own.
        Config = std::make_unique<zqtest::EnvOverride>("XDG_CONFIG_HOME",
                                                       QFile::encodeName(Home.path()));
        Window = std::make_unique<KXmlGuiWindow>();
        Window->setCentralWidget(new QWidget);
        Window->createGUI(QStringLiteral("/nonexistent/standin.rc"));
        Kate = std::make_unique<TStandInKate>(Window.get());
        Wrapper = std::make_unique<KTextEditor::MainWindow>(Kate.get());
        Doc = KTextEditor::Editor::instance()->createDocument(Window.get());
        Doc->setText(QStringLiteral("int main() {\n    return searchword + 1;\n}\n"));
        Doc->setMode(QStringLiteral("C++"));
        View = Doc->createView(Window->centralWidget(), Wrapper.get());
        Kate->Active = View;
        Plugin = std::make_unique<TKatePlugin>(nullptr);
        PluginView = Plugin->createView(Wrapper.get());
    }
    // Takes things down in the reverse order of init(): the plugin's view before the plugin, the
    // document before the wrapper, the wrapper before the object it forwards to, and that object
    // before the window it points to. View is only cleared, as it isn't the fixture's to delete.
    void cleanup() {
        delete PluginView;
        PluginView = nullptr;
        Plugin.reset();
        View = nullptr;
        delete Doc;
        Doc = nullptr;
        Wrapper.reset();
        Kate.reset();
        Window.reset();
        Config.reset();
    }

    void theWizardIsAToolsItemThatShowsTheWindowInAToolView() {
        QMenu* Tools = MenuTitled(Window->menuBar(), QStringLiteral("Tools"));
        QVERIFY(Tools);
        QAction* Item = nullptr;
        for (QAction* A : Tools->actions())
            if (A->text() == QLatin1String("&Web search..."))
                Item = A;
        QVERIFY2(Item, qPrintable(Texts(Tools).join(", ")));
        QVERIFY(Kate->ToolViews.empty()); // nothing is made before the window is asked for
        Item->trigger();
        QVERIFY(ZenquilForm);
        QCOMPARE(Kate->ToolViews.size(), size_t(1));
        QCOMPARE(ZenquilForm->parentWidget(), Kate->ToolViews[0]);
        // isHidden() rather than !isVisible(): the main window is never shown in this test, so its
        // children don't count as visible even after show().
        QVERIFY(!Kate->ToolViews[0]->isHidden()); // shown through Kate
        QCOMPARE(Kate->ToolViews[0]->windowTitle(), QStringLiteral("Web Search"));

        // Unloading destroys the window and drops its tool view and the menu item.
        QPointer<QWidget> Container = Kate->ToolViews[0];
        // Same order as in cleanup(), which runs after this and finds both pointers already null.
        delete PluginView;
        PluginView = nullptr;
        Plugin.reset();
        QVERIFY(!ZenquilForm);
        QVERIFY(!Container);
        QVERIFY(!Texts(MenuTitled(Window->menuBar(), QStringLiteral("Tools")))
                     .contains(QStringLiteral("&Web search...")));
        // These are process-wide, not members of the plugin, so anything left in them would carry
        // over into the next test.
        QVERIFY(host::Wizards().empty());
        QVERIFY(host::DesktopFormClasses().empty());
        QVERIFY(!IDEIniFile);
    }

    void theEditorContextIsTheActiveView() {
        View->setCursorPosition(KTextEditor::Cursor(1, 12)); // inside "searchword"
        TEditorContext C = ActiveEditorContext();
        QVERIFY(C.HasEditor);
        QCOMPARE(C.WordAtCaret, AnsiString("searchword"));
        QCOMPARE(C.SelectedText, AnsiString());
        QCOMPARE(C.Language, AnsiString("C++"));
        QVERIFY(!C.FileName.empty());
        // The end of the range is exclusive: columns 4 up to but not including 10 give "return".
        View->setSelection(KTextEditor::Range(1, 4, 1, 10));
        QCOMPARE(ActiveEditorContext().SelectedText, AnsiString("return"));
        // Nothing is told about the change, so the context has to be asked for anew on each call
        // and not remembered from the calls above.
        Kate->Active = nullptr;
        QVERIFY(!ActiveEditorContext().HasEditor);
    }

    void addedActionsShowInTheContextMenuAndTheirMenu() {
        QAction Action(QStringLiteral("Look it up"));
        Action.setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F1));
        std::vector<AnsiString> Seen;
        {
            // The registration has to happen while this scope is alive, so that it is made under
            // the plugin's package id. The block ends the scope before the menus are opened.
            const host::TPackageScope Scope(TKatePlugin::PackageId);
            // The callback records the word it was given and renames the action. "Look up
            // searchword" in a menu therefore shows that the callback ran before the menu was
            // read; without it the text would still be "Look it up".
            RegisterEditorAction({&Action, InEditorContextMenu | InHostMenu, "&Search",
                                  [&](QAction* A, const TEditorContext& C) {
                                      Seen.push_back(C.WordAtCaret);
                                      A->setText(ToWide("Look up " + C.WordAtCaret));
                                  }});
        }
        View->setCursorPosition(KTextEditor::Cursor(1, 12));
        QMenu Popup;
        Popup.addAction(QStringLiteral("Kate's own"));
        // Emitted by hand in place of a real right click. Popup plays the menu that the editor is
        // about to show.
        emit View->contextMenuAboutToShow(View, &Popup);
        // After Kate's own items (the add-in's own actions may be there too).
        QCOMPARE(Texts(&Popup).value(0), QStringLiteral("Kate's own"));
        QCOMPARE(Texts(&Popup).count(QStringLiteral("Look up searchword")), 1);
        QCOMPARE(Seen, std::vector<AnsiString>{"searchword"});
        // Shown again: added once, not twice.
        const int Shown = Texts(&Popup).size();
        // The same popup is used again on purpose. Shown counts whatever other actions are there
        // too, so the checks compare sizes relative to it and don't fix a number.
        emit View->contextMenuAboutToShow(View, &Popup);
        QCOMPARE(Texts(&Popup).size(), Shown);

        QMenu* Search = MenuTitled(Window->menuBar(), QStringLiteral("Search"));
        QVERIFY(Search);
        QVERIFY(Texts(Search).contains(QStringLiteral("Look up searchword")));
        // Its key asks for the state of the moment first.
        View->setCursorPosition(KTextEditor::Cursor(0, 1));
        // The window has to be on screen before the view can take the keyboard focus.
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        View->setFocus();
        // Qt sends ShortcutOverride to the focused widget before it looks for a matching shortcut,
        // which is the moment to refresh the action. Keys go to the view's focus proxy if it has
        // one, hence the choice of receiver.
        QKeyEvent Override(QEvent::ShortcutOverride, Qt::Key_F1,
                           Qt::ControlModifier | Qt::ShiftModifier);
        QApplication::sendEvent(View->focusProxy() ? View->focusProxy() : View, &Override);
        QCOMPARE(Seen.back(), AnsiString("int"));

        // Removed by the add-in: gone from both.
        UnregisterEditorAction(&Action);
        emit View->contextMenuAboutToShow(View, &Popup);
        // Exactly one entry fewer: the add-in's action leaves a popup it was already in, and the
        // others stay.
        QCOMPARE(Texts(&Popup).size(), Shown - 1);
        QVERIFY(!Texts(&Popup).contains(Action.text()));
        // The menu may vanish with its last item or stay without this one; both pass. The action's
        // current text is used because the callback has renamed it since, to "Look up int" at the
        // key press.
        QVERIFY(!MenuTitled(Window->menuBar(), QStringLiteral("Search")) ||
                !Texts(MenuTitled(Window->menuBar(), QStringLiteral("Search")))
                     .contains(Action.text()));
    }

    // The second argument, true, has to arrive as the type "Error", with the text unchanged.
    void messagesGoToKatesOutput() {
        ShowHostMessage("The system's browser could not be started", true);
        QCOMPARE(Kate->Messages.size(), size_t(1));
        QCOMPARE(Kate->Messages[0].value("type").toString(), QStringLiteral("Error"));
        QCOMPARE(Kate->Messages[0].value("text").toString(),
                 QStringLiteral("The system's browser could not be started"));
    }
};
ZQ_TEST(TstKateWindow)
#include "tst_katewindow.moc"
