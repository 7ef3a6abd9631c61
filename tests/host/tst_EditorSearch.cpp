// Searching the editor's selection: the text taken, the menu items and their states, and the
// search itself, which must be the one Enter in the query box makes.
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "HostRegistry.h"
#include "IniFile.h"
#include "RecordingHost.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "ZenquilFrm.h"
#include "ZenquilMnu.h"

namespace {
TMemIniFile* TheSettings = nullptr;
TCustomIniFile* SettingsForTest() {
    return TheSettings;
}
TEditorContext Context(const AnsiString& Selected, const AnsiString& Word) {
    TEditorContext C;
    C.HasEditor = true;
    C.SelectedText = Selected;
    C.WordAtCaret = Word;
    C.FileName = "/src/a.cpp";
    return C;
}
QStringList Opened(const zqtest::RecordingOpener& Opener) {
    QStringList Urls;
    for (const QStringList& Call : Opener.Calls())
        Urls << Call.join(QLatin1Char('|'));
    return Urls;
}
} // namespace

class TstEditorSearch : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    std::unique_ptr<TMemIniFile> FSettings;
    TEditorContext FContext;

    static const TEditorActionEntry& Registered(int I) {
        return host::EditorActions().at(size_t(I)).Entry;
    }
    void Update(int I) {
        const TEditorActionEntry& E = Registered(I);
        E.Update(E.Action, FContext);
    }

private slots:
    void initTestCase() { qputenv("VCL_DISABLE_WEBENGINE", "1"); }
    void init() {
        FSettings = std::make_unique<TMemIniFile>(FromWide(FDir.filePath("s.ini")));
        FSettings->WriteString("Zenquil SearchEngines", "One", "http://one.invalid/?q=%s");
        FSettings->WriteString("Zenquil SearchEngines", "Two & Co", "http://two.invalid/%s/x");
        FSettings->WriteString("Zenquil SearchEngines", "Three", "http://three.invalid/?s=%s");
        TheSettings = FSettings.get();
        IDEIniFile = &SettingsForTest;
        FContext = {};
    }
    void cleanup() {
        ZenquilMnuFinalization();
        host::ReleaseAll();
        IDEIniFile = nullptr;
        TheSettings = nullptr;
    }

    void textToSearch_data() {
        QTest::addColumn<QByteArray>("selected");
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("word") << QByteArray() << QByteArray("QString") << QByteArray("QString");
        QTest::newRow("selection over word")
            << QByteArray("two words") << QByteArray("two") << QByteArray("two words");
        QTest::newRow("first line trimmed") << QByteArray("\t  error: no match  \r\nsecond line\n")
                                            << QByteArray("x") << QByteArray("error: no match");
        QTest::newRow("blank selection")
            << QByteArray("   \nnext") << QByteArray("caret") << QByteArray("caret");
        QTest::newRow("nothing") << QByteArray() << QByteArray() << QByteArray();
        const QByteArray Long = QByteArray(999, 'a') + "\xc3\xa9" + "tail";
        QTest::newRow("cut before a character") << Long << QByteArray() << QByteArray(999, 'a');
        QTest::newRow("exactly 1000") << QByteArray(998, 'b') + "\xc3\xa9" << QByteArray()
                                      << QByteArray(998, 'b') + "\xc3\xa9";
    }
    void textToSearch() {
        QFETCH(QByteArray, selected);
        QFETCH(QByteArray, word);
        QFETCH(QByteArray, expected);
        QCOMPARE(QByteArray::fromStdString(
                     EditorSearchText(Context(selected.toStdString(), word.toStdString()))),
                 expected);
    }

    void menuText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("menu");
        QTest::newRow("short") << "QString"
                               << "Search the Web for \"QString\"";
        QTest::newRow("ampersand") << "a&b"
                                   << "Search the Web for \"a&&b\"";
        QTest::newRow("40") << QString(40, 'x')
                            << "Search the Web for \"" + QString(40, 'x') + "\"";
        QTest::newRow("41") << QString(41, 'x')
                            << "Search the Web for \"" + QString(39, 'x') + QChar(0x2026) + "\"";
        QTest::newRow("umlauts") << QString(50, QChar(0xE4))
                                 << "Search the Web for \"" + QString(39, QChar(0xE4)) +
                                        QChar(0x2026) + "\"";
    }
    void menuText() {
        QFETCH(QString, text);
        QFETCH(QString, menu);
        QCOMPARE(EditorSearchMenuText(FromWide(text)), menu);
    }

    // The items say what they search and are off with nothing to search; the submenu lists
    // the other engines.
    void itemsFollowTheEditor() {
        RecordingHost Host;
        host::Hooks().EditorContext = [this] { return FContext; };
        Register();
        QCOMPARE(host::EditorActions().size(), size_t(2));
        QAction* Search = Registered(0).Action;
        QAction* With = Registered(1).Action;
        QCOMPARE(Search->shortcut(), QKeySequence("Ctrl+Shift+F1"));
        QVERIFY(Registered(0).Places & InEditorContextMenu);
        QCOMPARE(Registered(1).Places, unsigned(InEditorContextMenu));
        QVERIFY(With->menu());
        QCOMPARE(With->text(), QString("Search &With"));

        FContext = Context("", "needle");
        Update(0);
        Update(1);
        QCOMPARE(Search->text(), QString("Search the Web for \"needle\""));
        QVERIFY(Search->isEnabled());
        QVERIFY(With->isEnabled());
        QStringList Engines;
        for (QAction* A : With->menu()->actions())
            Engines << A->text();
        QCOMPARE(Engines, QStringList({"Two && Co", "Three"}));

        FContext = Context("", "");
        Update(0);
        Update(1);
        QVERIFY(!Search->isEnabled());
        QVERIFY(!With->isEnabled());
        // Triggered anyway (a stale shortcut), it opens nothing.
        Search->trigger();
        QVERIFY(!ZenquilForm);
    }

    // The shortcut's search is Enter's: the same URL, the query in the box and its history,
    // the window shown through the host as the menu item does.
    void searchIsTheQueryBoxSearch() {
        zqtest::RecordingOpener Opener;
        RecordingHost Host;
        host::Hooks().EditorContext = [this] { return FContext; };
        // Shown as the IDE shows it (the window fills its engine box when shown).
        host::Hooks().FocusWindow = [&Host](TForm* F) {
            Host.Focused.push_back(F);
            F->show();
        };
        Register();
        FContext = Context("caf\xc3\xa9 & cr\xc3\xa8me\nmore", "");
        Update(0);
        Registered(0).Action->trigger();
        QVERIFY(ZenquilForm);
        QCOMPARE(Host.Focused, std::vector<TForm*>{ZenquilForm});
        QVERIFY(Opener.WaitForCalls(1));
        const QStringList FromEditor = Opened(Opener);
        QCOMPARE(FromEditor, QStringList{"http://one.invalid/?q=caf%C3%A9+%26+cr%C3%A8me"});
        auto* Query = ZenquilForm->findChild<QComboBox*>("cmbxQuery");
        QCOMPARE(Query->currentText(), QString::fromUtf8("café & crème"));
        QCOMPARE(Query->count(), 1);

        // The same query typed and sent with Enter goes to the same place.
        Query->setEditText(QString::fromUtf8("café & crème"));
        ZenquilForm->activateWindow();
        QTest::keyClick(Query->lineEdit(), Qt::Key_Return);
        QVERIFY(Opener.WaitForCalls(2));
        QCOMPARE(Opened(Opener).at(1), FromEditor.at(0));
        QCOMPARE(Query->count(), 1);

        // Search With: that engine, which becomes the one chosen, as a pick in the box does.
        Update(1);
        QMenu* With = Registered(1).Action->menu();
        With->actions().at(1)->trigger(); // "Three"
        QVERIFY(Opener.WaitForCalls(3));
        QCOMPARE(Opened(Opener).at(2), "http://three.invalid/?s=caf%C3%A9+%26+cr%C3%A8me");
        QCOMPARE(ZenquilForm->findChild<QComboBox*>("cmbxEngines")->currentText(),
                 QString("Three"));
        QCOMPARE(Host.Focused.size(), size_t(2));
    }

    // The engine is the one the user chose in the editor: a selection that starts with
    // an engine's keyword, or is only that keyword, is searched as it stands.
    void aKeywordInTheSelectionIsText() {
        FSettings->WriteString("Zenquil Search Engine Keywords", "Three", "th");
        zqtest::RecordingOpener Opener;
        RecordingHost Host;
        host::Hooks().EditorContext = [this] { return FContext; };
        host::Hooks().FocusWindow = [](TForm* F) { F->show(); };
        Register();
        FContext = Context("th word", "");
        Update(0);
        Registered(0).Action->trigger();
        QVERIFY(Opener.WaitForCalls(1));
        QCOMPARE(Opened(Opener).at(0), "http://one.invalid/?q=th+word");
        FContext = Context("", "th");
        Update(1);
        Registered(1).Action->menu()->actions().at(0)->trigger(); // "Two & Co"
        QVERIFY(Opener.WaitForCalls(2));
        QCOMPARE(Opened(Opener).at(1), "http://two.invalid/th/x");
    }

    // A search from an editor in another window leaves a watch that gives the focus back to
    // the editor for a while. It goes with the search window: nothing holding the add-in's
    // code may stay with the application's own objects, which the application frees after
    // the package is closed (a timer left with the event dispatcher crashed the IDE's exit).
    void searchLeavesNothingOfItsOwnBehind() {
        zqtest::RecordingOpener Opener;
        RecordingHost Host;
        host::Hooks().EditorContext = [this] { return FContext; };
        host::Hooks().FocusWindow = [](TForm* F) { F->show(); };
        QWidget EditorWindow;
        auto* Editor = new QLineEdit(&EditorWindow);
        EditorWindow.show();
        EditorWindow.activateWindow();
        Editor->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&EditorWindow));
        QCOMPARE(QApplication::focusWidget(), Editor);
        QAbstractEventDispatcher* Dispatcher = QAbstractEventDispatcher::instance();
        const QObjectList Before = Dispatcher->children();
        Register();
        FContext = Context("word", "");
        Update(0);
        Registered(0).Action->trigger();
        QVERIFY(Opener.WaitForCalls(1));
        QVERIFY(ZenquilForm && ZenquilForm->window() != &EditorWindow);
        ZenquilMnuFinalization();
        QVERIFY(!ZenquilForm);
        QCOMPARE(Dispatcher->children(), Before);
    }

    void unloadTakesTheActionsAway() {
        RecordingHost Host;
        host::Hooks().EditorContext = [this] { return FContext; };
        Register();
        QCOMPARE(host::EditorActions().size(), size_t(2));
        const QPointer<QAction> Search = Registered(0).Action;
        ZenquilMnuFinalization();
        QVERIFY(host::EditorActions().empty());
        QVERIFY(!Search);
    }
};

ZQ_TEST(TstEditorSearch)
#include "tst_EditorSearch.moc"
