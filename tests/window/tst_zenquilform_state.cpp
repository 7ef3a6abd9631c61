// The window's state in the IDE's desktop file: a real INI file on disk, saved and loaded
// back into a new window.
#include <QTest>
#include <QToolButton>

#include "TestMain.h"
#include "TestSupport.h"
#include "tst_zenquilform.h"

using namespace zqwindow;

namespace {

// The sections the window writes its own values to: single values in the first, the query history
// in the second, one key per entry.
const char* const CSection = "Zenquil";
const char* const CSaved = "Zenquil Saved Queries";

} // namespace

class TstZenquilState : public QObject {
    Q_OBJECT
    zqtest::LoopbackServer Server;
    // Made anew by init for each test and dropped by cleanup. Desktop() asks it for the path, so
    // it must exist before any desktop is opened.
    std::unique_ptr<Settings> S;

    std::unique_ptr<TMemIniFile> Desktop() const {
        // Each call opens the file again. Writes stay in the object's memory until UpdateFile, so
        // a later Desktop() sees only what was flushed.
        return std::make_unique<TMemIniFile>(FromWide(S->Path("desktop.ini")));
    }
    // A window as the IDE restores one: created, shown (which loads its engines), loaded.
    WindowPtr Restored(TMemIniFile* Desktop, bool NoBrowser = false) {
        WindowPtr W = NewWindow(true, NoBrowser);
        W->LoadWindowState(Desktop);
        return W;
    }

private slots:
    void init() {
        S = std::make_unique<Settings>();
        S->SetEngines({{"One", Server.Url("/one?q=%s")},
                       {"Two", Server.Url("/two?q=%s")},
                       {"Three", Server.Url("/three?q=%s")}});
        Server.ClearRequests();
        zqtest::RecordedExceptions().clear();
    }
    void cleanup() {
        // Dropped before the check, because a failing QVERIFY returns at once and would leave the
        // settings alive.
        S.reset();
        QVERIFY(zqtest::RecordedExceptions().empty());
    }

    // All five things go to the file and come back into a new window, and restoring them
    // starts no search.
    void roundTrip() {
        // Declared before either window, so it outlives both and its final check covers the saving
        // window as well as the restored one.
        zqtest::RecordingOpener Opener;
        {
            WindowPtr F = NewWindow();
            Engines(F.get())->setCurrentIndex(1);
            // The middle entry holds "=", brackets and ";", which have a meaning of their own in
            // INI files and must still come back as plain text.
            for (const char* Q : {"newest", "Older = [x]; y", "oldest"})
                Query(F.get())->addItem(QString::fromUtf8(Q));
            // Set after the items: the first item added to an empty combo box becomes current and
            // would replace the text.
            Query(F.get())->setEditText(QStringLiteral("last one"));
            // Hides the browser while searches stay in the same window, so the two flags are saved
            // with different values, true and false.
            Child<QToolButton>(F.get(), "btnUpDown")->click();
            F->StateToSave = true;
            auto D = Desktop();
            F->SaveWindowState(D.get(), true);
            D->UpdateFile();
            // The inner scope ends after this, so the window and its INI object are gone and
            // everything read below comes from the disk.
            QVERIFY(D->ValueExists(CSection, "Visible")); // the base's values first
        }
        auto D = Desktop();
        QCOMPARE(D->ReadString(CSection, "Last Query", ""), std::string("last one"));
        QCOMPARE(D->ReadString(CSection, "Last Search Engine", ""), std::string("Two"));
        // The defaults passed here and for the next value are the opposite of what is expected, so
        // a missing key fails the test.
        QCOMPARE(D->ReadBool(CSection, "Use Same Window", false), true);
        QCOMPARE(D->ReadBool(CSection, "WebBrowser Showing", true), false);
        QCOMPARE(zqtest::SectionLines(*D, CSaved),
                 QStringList({"0=newest", "1=Older = [x]; y", "2=oldest"}));

        WindowPtr F = Restored(D.get());
        QCOMPARE(Query(F.get())->currentText(), QStringLiteral("last one"));
        QCOMPARE(Items(Query(F.get())), QStringList({"newest", "Older = [x]; y", "oldest"}));
        QCOMPARE(Engines(F.get())->currentText(), QStringLiteral("Two"));
        QVERIFY(F->FUseSameWindow);
        QVERIFY(!F->FWebBrowserShowing);
        QVERIFY(F->FWebBrowser->Widget()->isHidden());
        // The condition is never true, so this just waits out 300 ms, giving a search started by
        // mistake time to reach the server or the opener.
        zqtest::WaitFor([] { return false; }, 300);
        QVERIFY(Server.Requests().isEmpty());
        QVERIFY(Opener.Calls().empty());
    }

    // A desktop without the window's sections.
    void noSections() {
        auto D = Desktop();
        WindowPtr F = NewWindow();
        // Everything is first moved away from its default, so the checks show what loading resets
        // (history, text, both flags) and what it leaves alone: with no saved engine name, "Three"
        // stays selected.
        Engines(F.get())->setCurrentIndex(2);
        Query(F.get())->addItem(QStringLiteral("dropped"));
        Query(F.get())->setEditText(QStringLiteral("dropped too"));
        F->SetUseSameWindow(false);
        F->SetWebBrowserShowing(false);
        F->LoadWindowState(D.get());
        QCOMPARE(Query(F.get())->currentText(), QString());
        QCOMPARE(Query(F.get())->count(), 0);
        QCOMPARE(Engines(F.get())->currentText(), QStringLiteral("Three"));
        QVERIFY(F->FUseSameWindow && F->FWebBrowserShowing);
        QVERIFY(F->FWebBrowser->Widget()->isVisible());
        QCOMPARE(F->ClientHeight(), 370);

        WindowPtr Bare = Restored(D.get(), true);
        QVERIFY(Bare->FUseSameWindow);
        QCOMPARE(Child(Bare.get(), "pnlTop")->height(), 48);
        QVERIFY(Child(Bare.get(), "btnUpDown")->isHidden());
    }

    void showingWithoutSameWindow() {
        auto D = Desktop();
        // The two values contradict each other: a browser showing although searches don't use the
        // same window. Loading lets the first win, so the browser stays hidden and the flag reads
        // false.
        D->WriteBool(CSection, "Use Same Window", false);
        D->WriteBool(CSection, "WebBrowser Showing", true);
        WindowPtr F = Restored(D.get());
        QVERIFY(!F->FUseSameWindow);
        QVERIFY(!F->FWebBrowserShowing);
        QVERIFY(F->FWebBrowser->Widget()->isHidden());
        QCOMPARE(Child(F.get(), "pnlTop")->height(), 48);
    }

    // The save flag decides only whether the history is written again; without StateToSave
    // the window writes and erases nothing of its own.
    void saveFlagAndStateToSave_data() {
        QTest::addColumn<bool>("StateToSave");
        QTest::addColumn<bool>("Flag");
        QTest::addColumn<QString>("LastQuery");
        QTest::addColumn<QStringList>("SavedQueries");
        QTest::newRow("flag set") << true << true << "now" << QStringList{"0=a", "1=b"};
        // The old entry "7=old" is gone here too: a clear flag still empties the section, it only
        // keeps "0=a" and "1=b" from being written.
        QTest::newRow("flag clear") << true << false << "now" << QStringList{};
        QTest::newRow("nothing to save") << false << true << "before" << QStringList{"7=old"};
    }
    void saveFlagAndStateToSave() {
        QFETCH(bool, StateToSave);
        QFETCH(bool, Flag);
        QFETCH(QString, LastQuery);
        QFETCH(QStringList, SavedQueries);
        {
            auto D = Desktop();
            D->WriteString(CSection, "Last Query", "before");
            // Two history entries are saved under keys 0 and 1, so a surviving key 7 can only be
            // this line left untouched.
            D->WriteString(CSaved, "7", "old");
            WindowPtr F = NewWindow();
            Query(F.get())->addItem(QStringLiteral("a"));
            Query(F.get())->addItem(QStringLiteral("b"));
            Query(F.get())->setEditText(QStringLiteral("now"));
            Engines(F.get())->setCurrentIndex(2);
            F->SetWebBrowserShowing(false);
            F->StateToSave = StateToSave;
            F->SaveWindowState(D.get(), Flag);
            D->UpdateFile();
        }
        auto D = Desktop();
        QCOMPARE(ToWide(D->ReadString(CSection, "Last Query", "")), LastQuery);
        QCOMPARE(zqtest::SectionLines(*D, CSaved), SavedQueries);
        QCOMPARE(D->ValueExists(CSection, "Last Search Engine"), StateToSave);
        QCOMPARE(D->ValueExists(CSection, "WebBrowser Showing"), StateToSave);
        // Without StateToSave the file holds only the "before" values put there above, so there is
        // no saved window to compare with.
        if (!StateToSave)
            return;
        // What was written comes back, the history only when it was written again.
        WindowPtr F = Restored(D.get());
        QCOMPARE(Query(F.get())->currentText(), QStringLiteral("now"));
        QCOMPARE(Engines(F.get())->currentText(), QStringLiteral("Three"));
        QCOMPARE(Query(F.get())->count(), Flag ? 2 : 0);
        QVERIFY(F->FUseSameWindow && !F->FWebBrowserShowing);
    }

    // Saved queries come back in the file's order of keys, duplicates kept, empty values
    // dropped, key names not parsed, no limit on their number.
    void savedQueries() {
        auto D = Desktop();
        // In file order the values are a, empty, a, b, c. The empty one under key 5 is dropped,
        // leaving a, a, b, c; sorting by key would have put c before the second a.
        AnsiString Text = "[Zenquil Saved Queries]\n0=a\n5=\n2=a\nx=b\n1=c\n";
        QStringList Expected{"a", "a", "b", "c"};
        // Keys 6 to 99 add 94 more, 98 entries in all.
        for (int I = 6; I < 100; ++I) {
            Text += std::to_string(I) + "=q" + std::to_string(I) + "\n";
            Expected << QStringLiteral("q%1").arg(I);
        }
        D->SetText(Text);
        WindowPtr F = Restored(D.get());
        QCOMPARE(Items(Query(F.get())), Expected);
        // The file has no "Last Query", so the text must be empty even though filling the box
        // could have selected its first entry.
        QCOMPARE(Query(F.get())->currentText(), QString());
    }

    // An unknown engine changes nothing; an absent desktop leaves only the base's step.
    void unknownEngineAndNoDesktop() {
        auto D = Desktop();
        D->WriteString(CSection, "Last Search Engine", "Gone");
        D->WriteString(CSection, "Last Query", "kept");
        WindowPtr F = NewWindow();
        Engines(F.get())->setCurrentIndex(1);
        F->LoadWindowState(D.get());
        QCOMPARE(Engines(F.get())->currentText(), QStringLiteral("Two"));
        // Unlike a desktop that lacks the sections, which clears the query, a null one leaves it:
        // "kept" is still there at the end.
        F->LoadWindowState(nullptr);
        // Set so that the save gets past this condition and has to cope with the null desktop
        // itself.
        F->StateToSave = true;
        F->SaveWindowState(nullptr, true);
        QCOMPARE(Query(F.get())->currentText(), QStringLiteral("kept"));
    }
};

ZQ_TEST(TstZenquilState)
#include "tst_zenquilform_state.moc"
