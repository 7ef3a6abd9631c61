// The editor service's registry: who added which action, the host told of each change, and a
// package's actions released with it.
#include <QAction>
#include <QTest>

#include "HostRegistry.h"
#include "TestMain.h"

// Checks the editor action registry and the two other host hooks that plug-in code calls through
// free functions, the editor context and the message line. init zeroes FChanges and hooks a
// counter into EditorActionsChanged, so a test can compare how many changes were told before and
// after a step. Registrations made while a TPackageScope is alive carry that package's name, which
// is what ReleasePackage later goes by. cleanup empties the registry so the next test starts
// without leftovers.
class TstEditorActions : public QObject {
    Q_OBJECT
    int FChanges = 0;

    static TEditorActionEntry Entry(QAction* A, unsigned Places = InEditorContextMenu) {
        TEditorActionEntry E;
        E.Action = A;
        E.Places = Places;
        return E;
    }

private slots:
    void init() {
        FChanges = 0;
        host::Hooks().EditorActionsChanged = [this] { ++FChanges; };
    }
    void cleanup() { host::ReleaseAll(); }

    void withoutAHostTheContextIsEmpty() {
        // With no hook installed the query still answers, with a context that has no editor and
        // empty texts.
        host::Hooks().EditorContext = nullptr;
        const TEditorContext C = ActiveEditorContext();
        QVERIFY(!C.HasEditor);
        QVERIFY(C.SelectedText.empty() && C.WordAtCaret.empty() && C.FileName.empty());
        host::Hooks().EditorContext = [] {
            TEditorContext C;
            C.HasEditor = true;
            C.WordAtCaret = "word";
            return C;
        };
        QCOMPARE(ActiveEditorContext().WordAtCaret, AnsiString("word"));
    }

    void registerUnregisterAndRelease() {
        QAction A("a"), B("b"), C("c");
        {
            const host::TPackageScope Scope("one");
            RegisterEditorAction(Entry(&A));
            RegisterEditorAction(Entry(&B, InHostMenu));
            // Registering again replaces, never doubles.
            RegisterEditorAction(Entry(&B, InHostMenu | InEditorContextMenu));
        }
        {
            const host::TPackageScope Scope("two");
            RegisterEditorAction(Entry(&C));
        }
        // A null action is dropped: the registry holds three entries afterwards.
        RegisterEditorAction(Entry(nullptr));
        // A, B, B again and C make the four; the null registration is not counted on.
        QVERIFY(FChanges >= 4); // at least one change told per registration
        FChanges = 0;
        const auto& R = host::EditorActions();
        QCOMPARE(R.size(), size_t(3));
        QCOMPARE(R[0].Entry.Action, &A);
        QCOMPARE(R[0].Package, host::TPackageId("one"));
        // B keeps its second place after being registered again; its Places value is the new one.
        QCOMPARE(R[1].Entry.Action, &B);
        QCOMPARE(R[1].Entry.Places, unsigned(InHostMenu | InEditorContextMenu));
        QCOMPARE(R[2].Entry.Action, &C);
        QCOMPARE(R[2].Package, host::TPackageId("two"));

        UnregisterEditorAction(&A);
        UnregisterEditorAction(&A); // not there any more: no change to tell
        QCOMPARE(FChanges, 1);
        // A is already gone, so B is what remains of "one", and its release brings the count from
        // 1 to 2.
        host::ReleasePackage("one");
        QCOMPARE(FChanges, 2);
        QCOMPARE(host::EditorActions().size(), size_t(1));
        QCOMPARE(host::EditorActions()[0].Entry.Action, &C);
        host::ReleasePackage("one"); // nothing of it left
        QCOMPARE(FChanges, 2);
    }

    void messagesReachTheHost() {
        std::vector<std::pair<AnsiString, bool>> Lines;
        host::Hooks().Message = [&](const AnsiString& Text, bool Error) {
            Lines.emplace_back(Text, Error);
        };
        ShowHostMessage("searched");
        // The first call left the error flag out and arrives as false, so an error has to be
        // marked explicitly.
        ShowHostMessage("failed", true);
        QCOMPARE(Lines.size(), size_t(2));
        QCOMPARE(Lines[0], std::make_pair(AnsiString("searched"), false));
        QCOMPARE(Lines[1], std::make_pair(AnsiString("failed"), true));
    }
};

ZQ_TEST(TstEditorActions)
#include "tst_EditorActions.moc"
