// Keyboard and screen readers: every control of the window and the three dialogs has an
// accessible name, Tab goes through them in the layouts' order, and every function the mouse
// reaches has a key too (shortcuts, accelerators, F2 and Alt+arrows in the engine list, the
// links of the About dialog, the popup menus from the menu key and Shift+F10).
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "EngineChoiceFrm.h"
#include "SearchAboutFrm.h"
#include "SearchEditFrm.h"
#include "SearchEngineFrm.h"
#include "TestMain.h"
#include "tst_zenquilform.h"

using namespace zqwindow;

namespace {

// Parts of a control that screen readers reach through the control: a combo box's edit and
// list, a scroll area's viewport, header and scroll bars, the page inside the browser.
bool InnerPart(const QWidget* W, const QWidget* Form) {
    for (const QWidget* P = W->parentWidget(); P && P != Form; P = P->parentWidget())
        if (qobject_cast<const QComboBox*>(P) || qobject_cast<const QAbstractScrollArea*>(P) ||
            P->inherits("QWebEngineView"))
            return true;
    return false;
}

// Controls the user can reach (focusable or a button) without a name of their own, both as
// set in the layout and as a screen reader gets it.
QStringList Unnamed(QWidget* Form) {
    QStringList Result;
    for (QWidget* W : Form->findChildren<QWidget*>()) {
        if (W->isWindow() || !W->isVisibleTo(Form) || InnerPart(W, Form))
            continue;
        // A control that hands its focus to a part inside (the browser) counts as well.
        const QWidget* Proxy = W->focusProxy();
        if (W->focusPolicy() == Qt::NoFocus && !qobject_cast<QAbstractButton*>(W) &&
            !(Proxy && Proxy->focusPolicy() != Qt::NoFocus))
            continue;
        QAccessibleInterface* A = QAccessible::queryAccessibleInterface(W);
        if (W->accessibleName().trimmed().isEmpty() || !A ||
            A->text(QAccessible::Name).trimmed().isEmpty())
            Result << (W->objectName().isEmpty() ? QString::fromLatin1(W->metaObject()->className())
                                                 : W->objectName());
    }
    return Result;
}

// The named control that has the focus (a combo box for its edit).
QString FocusName() {
    for (QWidget* W = QApplication::focusWidget(); W; W = W->parentWidget())
        if (!W->objectName().isEmpty() && !W->objectName().startsWith(QLatin1String("qt_")))
            return W->objectName();
    return {};
}

// The letters after "&" in the texts, each once per group of controls shown together.
QStringList Clashes(const QStringList& Texts) {
    QStringList Seen, Result;
    for (const QString& T : Texts) {
        const qsizetype At = T.indexOf(QLatin1Char('&'));
        if (At < 0 || At + 1 >= T.size())
            continue;
        const QString Letter = T.mid(At + 1, 1).toLower();
        if (Seen.contains(Letter))
            Result << T;
        Seen << Letter;
    }
    return Result;
}

QStringList Names(const QTreeWidget* List) {
    QStringList Result;
    for (int I = 0; I < List->topLevelItemCount(); ++I)
        Result << List->topLevelItem(I)->text(0);
    return Result;
}

template <class T> struct FreeLater {
    void operator()(T* F) const { TComponent::Free(F); }
};
template <class T> using FormPtr = std::unique_ptr<T, FreeLater<T>>;

template <class T> FormPtr<T> Shown() {
    FormPtr<T> F(TComponent::Create<T>(nullptr));
    F->show();
    F->activateWindow();
    if (!QTest::qWaitForWindowActive(F.get()))
        qWarning("the dialog did not become active");
    return F;
}

// The focus in W's window, which offscreen does not come back by itself after a dialog.
bool FocusOn(QWidget* W) {
    QWidget* Window = W->window();
    Window->activateWindow();
    if (!Window->isActiveWindow())
        QApplication::setActiveWindow(Window);
    W->setFocus(Qt::OtherFocusReason);
    return zqtest::WaitFor([W] { return W->hasFocus(); }, 2000);
}

bool MenuShows(QMenu* Menu) {
    const bool Shows = zqtest::WaitFor([Menu] { return Menu->isVisible(); }, 2000);
    Menu->hide();
    return Shows;
}

// The request Qt makes of the menu key: a context-menu event of the keyboard at the focus.
void MenuKey() {
    QWidget* Focus = QApplication::focusWidget();
    QVERIFY(Focus);
    const QPoint At = Focus->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent Request(QContextMenuEvent::Keyboard, At, Focus->mapToGlobal(At));
    QApplication::sendEvent(Focus, &Request);
}

} // namespace

class TstKeyboardAndScreenReaders : public QObject {
    Q_OBJECT
    zqtest::LoopbackServer Server;

private slots:
    void init() { zqtest::RecordedExceptions().clear(); }
    void cleanup() { QVERIFY(zqtest::RecordedExceptions().empty()); }

    void everyControlHasAName() {
        Settings S;
        WindowPtr W = NewWindow();
        QVERIFY(W->FWebBrowser);
        QCOMPARE(Unnamed(W.get()), QStringList());
        QCOMPARE(Unnamed(Shown<TSearchEngineForm>().get()), QStringList());
        QCOMPARE(Unnamed(Shown<TSearchEditForm>().get()), QStringList());
        QCOMPARE(Unnamed(Shown<TAboutForm>().get()), QStringList());
        QCOMPARE(Unnamed(Shown<TEngineChoiceForm>().get()), QStringList());
        // The items of the popup menus speak for themselves.
        for (QMenu* Menu : W->findChildren<QMenu*>())
            for (QAction* A : Menu->actions())
                QVERIFY2(A->isSeparator() || !A->text().isEmpty(), qPrintable(A->objectName()));
    }

    void tabGoesInTheLayoutsOrder_data() {
        QTest::addColumn<QString>("Form");
        QTest::addColumn<QStringList>("Order");
        QTest::newRow("search window") << "window" << QStringList{"cmbxEngines", "cmbxQuery"};
        QTest::newRow("configure")
            << "configure"
            << QStringList{"lstvwSearchEngines", "chkbxUseSameWindow", "btnOk",        "btnCancel",
                           "btnInsert",          "btnDelete",          "btnAbout",     "btnImport",
                           "btnExport",          "btnPresets",         "btnFetchIcons"};
        QTest::newRow("editor") << "editor" << QStringList{"edtEngineName",  "memUrl",
                                                           "edtPreview",     "edtKeyword",
                                                           "edtSuggestions", "chkbxSuggestions",
                                                           "btnOk",          "btnCancel"};
        QTest::newRow("about") << "about" << QStringList{"Label6", "Label2", "Label8"};
    }
    void tabGoesInTheLayoutsOrder() {
        QFETCH(QString, Form);
        QFETCH(QStringList, Order);
        Settings S;
        WindowPtr W;
        FormPtr<TForm> D;
        QWidget* F = nullptr;
        if (Form == QLatin1String("window")) {
            W = NewWindow(true, true);
            F = W.get();
        } else {
            D.reset(Form == QLatin1String("configure")
                        ? static_cast<TForm*>(Shown<TSearchEngineForm>().release())
                    : Form == QLatin1String("editor")
                        ? static_cast<TForm*>(Shown<TSearchEditForm>().release())
                        : static_cast<TForm*>(Shown<TAboutForm>().release()));
            F = D.get();
        }
        F->findChild<QWidget*>(Order.first())->setFocus(Qt::OtherFocusReason);
        QStringList Visited{FocusName()};
        for (int I = 0; I < Order.size(); ++I) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            Visited << FocusName();
        }
        // Round the form and back to the first.
        QCOMPARE(Visited, Order + QStringList{Order.first()});
    }

    // Within each group shown together no two "&" letters are the same, in English and in
    // German.
    void acceleratorsAreUnique() {
        for (const bool German : {false, true}) {
            QTranslator Catalogue;
            if (German) {
                QVERIFY(Catalogue.load(QStringLiteral(ZENQUIL_TRANSLATIONS_DIR "/zenquil_de.qm")));
                QCoreApplication::installTranslator(&Catalogue);
            }
            Settings S;
            for (const auto& D : {FormPtr<TForm>(TComponent::Create<TSearchEngineForm>(nullptr)),
                                  FormPtr<TForm>(TComponent::Create<TSearchEditForm>(nullptr))}) {
                QStringList Texts;
                for (QAbstractButton* B :
                     D->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
                    Texts << B->text();
                QVERIFY2(Clashes(Texts).isEmpty(), qPrintable(Clashes(Texts).join(", ")));
            }
            WindowPtr W = NewWindow(false);
            for (QMenu* Menu : W->findChildren<QMenu*>()) {
                QStringList Texts;
                for (QAction* A : Menu->actions())
                    Texts << A->text();
                QVERIFY2(Clashes(Texts).isEmpty(), qPrintable(Clashes(Texts).join(", ")));
            }
            // The IDE's menu bar and its Window menu with the window's two dock actions.
            const auto T = [](const char* Context, const char* Text) {
                return QCoreApplication::translate(Context, Text);
            };
            const QStringList Bar{T("TIdeMainWindow", "&File"), T("TIdeMainWindow", "&View"),
                                  T("TIdeMainWindow", "&Tools"), T("TIdeMainWindow", "&Window"),
                                  T("TIdeMainWindow", "&Help")};
            const QStringList WindowMenu{T("TIde", "&Float"),
                                         T("TIde", "Dock &Left"),
                                         T("TIde", "Dock &Right"),
                                         T("TIde", "Dock &Bottom"),
                                         T("TDockableForm", "&Dockable"),
                                         T("TDockableForm", "Stay on &Top")};
            QVERIFY2(Clashes(Bar).isEmpty(), qPrintable(Clashes(Bar).join(", ")));
            QVERIFY2(Clashes(WindowMenu).isEmpty(), qPrintable(Clashes(WindowMenu).join(", ")));
            QCoreApplication::removeTranslator(&Catalogue);
        }
    }

    // The buttons that take no focus have keys: Ctrl+, configures, Ctrl+B shows and hides
    // the browser area, Alt+G (from "&Go") searches.
    void buttonsWithoutFocusHaveKeys() {
        Settings S;
        S.SetEngines({{"Pages", Server.Url("/%s")}});
        WindowPtr W = NewWindow();
        QComboBox* Box = Query(W.get());
        QVERIFY(FocusOn(Box));

        QString Opened;
        zqtest::AnswerNextModal([&](QWidget* Modal) {
            Opened = Modal->objectName();
            static_cast<TForm*>(Modal)->Close();
        });
        // A button's key presses it as a click would, after showing it pressed.
        QTest::keyClick(Box, Qt::Key_Comma, Qt::ControlModifier);
        QVERIFY(zqtest::WaitFor([&] { return !Opened.isEmpty(); }));
        QCOMPARE(Opened, QStringLiteral("SearchEngineForm"));
        QVERIFY(FocusOn(Box));

        QVERIFY(W->FWebBrowserShowing);
        QTest::keyClick(Box, Qt::Key_B, Qt::ControlModifier);
        QVERIFY(zqtest::WaitFor([&] { return !W->FWebBrowserShowing; }));
        QTest::keyClick(Box, Qt::Key_B, Qt::ControlModifier);
        QVERIFY(zqtest::WaitFor([&] { return W->FWebBrowserShowing; }));

        Server.ClearRequests();
        Box->setEditText(QStringLiteral("key"));
        QTest::keyClick(Box, Qt::Key_G, Qt::AltModifier);
        QVERIFY(zqtest::WaitFor([&] { return Server.Requests().contains("/key"); }));
    }

    // Docked, the window shares its top-level window with the editor: the buttons' keys and
    // Alt+G (from "&Go") are the window's own and never reach it from a control outside.
    void buttonKeysStayInTheWindow() {
        Settings S;
        S.SetEngines({{"Pages", Server.Url("/%s")}});
        WindowPtr W = NewWindow();
        QWidget Host;
        auto* Outside = new QLineEdit(&Host);
        auto* Layout = new QVBoxLayout(&Host);
        Layout->addWidget(Outside);
        W->setParent(&Host);
        Layout->addWidget(W.get());
        Host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Host));
        Outside->setFocus();
        QVERIFY(zqtest::WaitFor([&] { return Outside->hasFocus(); }));
        QVERIFY(W->FWebBrowserShowing);
        QComboBox* Box = Query(W.get());
        Box->setEditText(QStringLiteral("alt"));
        Server.ClearRequests();
        QTest::keyClick(Outside, Qt::Key_B, Qt::ControlModifier);
        QTest::keyClick(Outside, Qt::Key_G, Qt::AltModifier);
        QTest::qWait(300);
        QVERIFY(W->FWebBrowserShowing);
        QCOMPARE(Box->findText(QStringLiteral("alt")), -1); // not searched, so not in the history
        QVERIFY(Server.Requests().isEmpty());
        QVERIFY(FocusOn(Box));
        QTest::keyClick(Box, Qt::Key_G, Qt::AltModifier);
        QVERIFY(zqtest::WaitFor([&] { return Server.Requests().contains("/alt"); }));
        QTest::keyClick(Box, Qt::Key_B, Qt::ControlModifier);
        QVERIFY(zqtest::WaitFor([&] { return !W->FWebBrowserShowing; }));
        W->setParent(nullptr);
    }

    // Alt+Left, Alt+Right and F5 are the Back, Forward and Refresh buttons.
    void browserButtonsHaveKeys() {
        Settings S;
        S.SetEngines({{"Pages", Server.Url("/%s")}});
        WindowPtr W = NewWindow();
        const auto Location = [&] { return W->FWebBrowser->GetWideStringProp(BrowserPropAddress); };
        for (const char* Page : {"one", "two"}) {
            TypeAndEnter(W.get(), QString::fromLatin1(Page));
            QVERIFY(zqtest::WaitFor([&] { return Location() == Server.Url("/" + QString(Page)); }));
        }
        QComboBox* Box = Query(W.get());
        auto* Back = Child<QToolButton>(W.get(), "btnBack");
        QVERIFY(zqtest::WaitFor([Back] { return Back->isEnabled(); }));
        QTest::keyClick(Box, Qt::Key_Left, Qt::AltModifier);
        QVERIFY(zqtest::WaitFor([&] { return Location() == Server.Url("/one"); }));

        auto* Forward = Child<QToolButton>(W.get(), "btnForward");
        QVERIFY(zqtest::WaitFor([Forward] { return Forward->isEnabled(); }));
        QTest::keyClick(Box, Qt::Key_Right, Qt::AltModifier);
        QVERIFY(zqtest::WaitFor([&] { return Location() == Server.Url("/two"); }));

        auto* Refresh = Child<QToolButton>(W.get(), "btnRefresh");
        QVERIFY(zqtest::WaitFor([Refresh] { return Refresh->isEnabled(); }));
        const qsizetype Before = Server.Requests().count("/two");
        QTest::keyClick(Box, Qt::Key_F5);
        QVERIFY(zqtest::WaitFor([&] { return Server.Requests().count("/two") > Before; }));
    }

    // F2 edits the selected engine, Alt+Up and Alt+Down move it; OK stores the new order.
    void engineListFromTheKeyboard() {
        Settings S;
        S.SetEngines({{"A", "a%s"}, {"B", "b%s"}, {"C", "c%s"}});
        FormPtr<TSearchEngineForm> D = Shown<TSearchEngineForm>();
        QTreeWidget* List = D->lstvwSearchEngines;
        List->setFocus();
        QVERIFY(zqtest::WaitFor([List] { return List->hasFocus(); }, 2000));
        QCOMPARE(List->currentItem()->text(0), QStringLiteral("A"));

        QTest::keyClick(List, Qt::Key_Down, Qt::AltModifier);
        QTest::keyClick(List, Qt::Key_Down, Qt::AltModifier);
        QTest::keyClick(List, Qt::Key_Down, Qt::AltModifier); // at the bottom already
        QCOMPARE(Names(List), QStringList({"B", "C", "A"}));
        QCOMPARE(List->currentItem()->text(0), QStringLiteral("A"));
        QTest::keyClick(List, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(Names(List), QStringList({"B", "A", "C"}));
        QCOMPARE(List->selectedItems().value(0), List->topLevelItem(1));

        zqtest::AnswerNextModal([](QWidget* Modal) {
            auto* Editor = qobject_cast<TSearchEditForm*>(Modal);
            QVERIFY(Editor);
            QCOMPARE(Editor->edtEngineName->text(), QStringLiteral("A"));
            Editor->edtEngineName->setText(QStringLiteral("Renamed"));
            Editor->btnOk->click();
        });
        QTest::keyClick(List, Qt::Key_F2);
        QCOMPARE(Names(List), QStringList({"B", "Renamed", "C"}));
    }

    // Tab reaches the links, Space and Enter open the focused one; only a link the keyboard
    // brought the focus to is marked.
    void aboutLinksFromTheKeyboard() {
        zqtest::RecordingOpener Opener;
        FormPtr<TAboutForm> D = Shown<TAboutForm>();
        D->Label6->setFocus(Qt::ActiveWindowFocusReason);
        QVERIFY(zqtest::WaitFor([&] { return D->Label6->hasFocus(); }, 2000));
        const QString Plain = D->Label2->styleSheet();
        QVERIFY(D->Label6->palette().color(QPalette::WindowText) == QColor(0, 0, 255));
        QTest::keyClick(D->Label6, Qt::Key_Tab);
        QVERIFY(D->Label2->hasFocus());
        QVERIFY(D->Label2->styleSheet() != Plain);
        QTest::keyClick(D->Label2, Qt::Key_Space);
        QTest::keyClick(D->Label2, Qt::Key_Tab);
        QCOMPARE(D->Label2->styleSheet(), Plain);
        QTest::keyClick(D->Label8, Qt::Key_Return);
        QVERIFY(Opener.WaitForCalls(2));
        QCOMPARE(Opener.Calls()[0].value(0).contains("articles/zenquil"), true);
        QCOMPARE(Opener.Calls()[1].value(0), QStringLiteral("http://www.example.org/zenquil/"));
        QVERIFY(D->isVisible()); // the dialog stays
    }

    // The menu key (a context-menu request of the keyboard) and Shift+F10 open the popup menu
    // of the focused control's form or list.
    void popupMenusFromTheKeyboard() {
        Settings S;
        WindowPtr W = NewWindow(true, true);
        auto* Menu = Child<QMenu>(W.get(), "popRightClick");
        QComboBox* Engine = Engines(W.get());
        Engine->setFocus();
        QVERIFY(zqtest::WaitFor([Engine] { return Engine->hasFocus(); }, 2000));
        MenuKey();
        QVERIFY(MenuShows(Menu));
        QTest::keyClick(Engine, Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY(MenuShows(Menu));

        FormPtr<TSearchEngineForm> D = Shown<TSearchEngineForm>();
        QTreeWidget* List = D->lstvwSearchEngines;
        List->setFocus();
        QVERIFY(zqtest::WaitFor([List] { return List->hasFocus(); }, 2000));
        List->setCurrentItem(List->topLevelItem(2));
        MenuKey();
        QVERIFY(D->PopupMenu1->isVisible());
        // At the current row, not somewhere else on the screen.
        const QRect Row = List->visualItemRect(List->topLevelItem(2));
        const QPoint RowCentre = List->viewport()->mapToGlobal(Row.center());
        QVERIFY2(qAbs(D->PopupMenu1->pos().y() - RowCentre.y()) <= Row.height(),
                 qPrintable(QStringLiteral("menu at %1, row at %2")
                                .arg(D->PopupMenu1->pos().y())
                                .arg(RowCentre.y())));
        D->PopupMenu1->hide();
        QTest::keyClick(List, Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY(MenuShows(D->PopupMenu1));
    }
};

ZQ_TEST(TstKeyboardAndScreenReaders)
#include "tst_a11y.moc"
