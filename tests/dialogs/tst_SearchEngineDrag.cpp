// Reordering the engines by dragging them with the mouse, through Qt's real drag loop. Qt's
// offscreen platform ends every drag at once, so TstSearchEngineForm runs this class in a
// child process under the minimal platform and under Xvfb.
#include <QDeadlineTimer>
#include <QDrag>
#include <QTest>
#include <QTimer>

#include "DialogTest.h"
#include "SearchEngineFrm.h"
#include "TestMain.h"

using dlgtest::Rows;
using dlgtest::SelectedRow;

namespace {

// Presses at From in the source view and moves until Qt's drag loop starts; the loop blocks,
// so a timer moves the mouse over To in the target's viewport and releases it there.
bool DragByMouse(QAbstractItemView* Source, QPoint From, QWidget* TargetViewport, QPoint To) {
    QWidget* SourceViewport = Source->viewport();
    bool Released = false;
    QTimer Poll;
    // After 5 seconds the timer releases the mouse even if no drag has begun, so the button does
    // not stay pressed. The expired deadline then makes the function return false.
    const QDeadlineTimer Deadline(5000);
    QObject::connect(&Poll, &QTimer::timeout, [&] {
        // The view creates its QDrag as its own child, so finding one means that the drag has
        // begun.
        if (!Source->findChild<QDrag*>() && !Deadline.hasExpired())
            return;
        Poll.stop();
        // Two moves, so that the target sees the mouse arrive exactly at To before the release.
        QTest::mouseMove(TargetViewport, To + QPoint(4, 0));
        QTest::mouseMove(TargetViewport, To);
        QTest::mouseRelease(TargetViewport, Qt::LeftButton, {}, To);
        Released = true;
    });
    // Has to run before the press: the move that starts the drag does not return until the drop is
    // over.
    Poll.start(10);
    QTest::mousePress(SourceViewport, Qt::LeftButton, {}, From);
    // Goes 5 pixels beyond the start distance, one at a time, and stops once the timer has
    // released the mouse.
    for (int D = 1; D <= QApplication::startDragDistance() + 5 && !Released; ++D)
        QTest::mouseMove(SourceViewport, From + QPoint(D, 0));
    // Waits longer than the 5-second deadline, so the timer's last tick still falls within the
    // wait and its references to these locals stay valid.
    zqtest::WaitFor([&] { return Released; }, 6000);
    return Released && Deadline.remainingTime() > 0;
}

} // namespace

// Drags rows of a shown dialog over a temporary store of five engines, A to E. DragByMouse() does
// the dragging between points from RowPoint(), and the tests compare the rows, the selection and
// the store afterwards.
class TstEngineDragByMouse : public QObject {
    Q_OBJECT
    std::unique_ptr<dlgtest::TTempSettings> Settings;
    TSearchEngineForm* F = nullptr;

    // Gives the centre of a row in viewport coordinates. A negative Row gives a point 30 pixels
    // under the last centre, so the list must hold at least one engine.
    QPoint RowPoint(int Row) const {
        QTreeWidget* L = F->lstvwSearchEngines;
        if (Row < 0) // below the last row
            return L->visualItemRect(L->topLevelItem(L->topLevelItemCount() - 1)).center() +
                   QPoint(0, 30);
        return L->visualItemRect(L->topLevelItem(Row)).center();
    }

private slots:
    void init() {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("offscreen drags end at once; TstSearchEngineForm::dragAndDropByMouse runs "
                  "this class under other platforms");
        zqtest::RecordedExceptions().clear();
        Settings = std::make_unique<dlgtest::TTempSettings>();
        // Stored before the form is created, which is when the form reads its list.
        Settings->Store({"A=a", "B=b", "C=c", "D=d", "E=e"});
        F = TComponent::Create<TSearchEngineForm>(nullptr);
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F));
    }
    void cleanup() {
        // The form goes first, so the settings outlive it.
        TComponent::Free(std::exchange(F, nullptr));
        Settings.reset();
        QVERIFY(zqtest::RecordedExceptions().empty());
    }

    void dragAnEngine_data() {
        QTest::addColumn<int>("From");
        QTest::addColumn<int>("Onto"); // -1: below the last row
        QTest::addColumn<QString>("After");
        QTest::addColumn<int>("SelectedAfter");
        // The engine lands in front of the row it is dropped on: without B the list is A C D E,
        // and B goes before E.
        QTest::newRow("B onto E") << 1 << 4 << "A C D B E" << 1;
        QTest::newRow("D onto A") << 3 << 0 << "D A B C E" << 3;
        QTest::newRow("E onto D, the row above") << 4 << 3 << "A B C E D" << 4;
        // In front of C is where B already stands, so the order stays.
        QTest::newRow("B onto C, the row below") << 1 << 2 << "A B C D E" << 1;
        QTest::newRow("B onto itself") << 1 << 1 << "A B C D E" << 1;
        QTest::newRow("B below the last row") << 1 << -1 << "A B C D E" << 1;
    }
    void dragAnEngine() {
        QFETCH(int, From);
        QFETCH(int, Onto);
        QFETCH(QString, After);
        QFETCH(int, SelectedAfter);
        QTreeWidget* L = F->lstvwSearchEngines;
        QVERIFY(DragByMouse(L, RowPoint(From), L->viewport(), RowPoint(Onto)));
        QStringList Expected;
        for (const QString& Name : After.split(QLatin1Char(' ')))
            Expected << Name + QLatin1Char('=') + Name.toLower();
        QCOMPARE(Rows(L), Expected);
        // The selection stays in its row, which now shows whichever engine moved into it.
        QCOMPARE(SelectedRow(L), SelectedAfter);
        QCOMPARE(L->topLevelItemCount(), 5);
    }

    void dragFromAnotherControlIsRefused() {
        QTreeWidget Other;
        Other.setWindowFlag(Qt::Window);
        // Item views do not start drags by default, so the foreign list has to be told to.
        Other.setDragEnabled(true);
        new QTreeWidgetItem(&Other, QStringList{QStringLiteral("X=x")});
        Other.setGeometry(F->frameGeometry().right() + 20, F->y(), 80, 100);
        Other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Other));
        QTreeWidget* L = F->lstvwSearchEngines;
        // A true result means that a drag began and the mouse was released over the list, so the
        // unchanged rows come from a refusal and not from a drag that never started.
        QVERIFY(DragByMouse(&Other, Other.visualItemRect(Other.topLevelItem(0)).center(),
                            L->viewport(), RowPoint(2)));
        QCOMPARE(Rows(L), (QStringList{"A=a", "B=b", "C=c", "D=d", "E=e"}));
        QCOMPARE(SelectedRow(L), 0);
        QCOMPARE(Other.topLevelItemCount(), 1);
    }

    void draggedOrderIsStoredOnOk() {
        // init() has shown the form without a modal run, so it is hidden before RunModal shows it
        // again.
        F->hide();
        const int R = dlgtest::RunModal(F, [&](QWidget*) {
            QTreeWidget* L = F->lstvwSearchEngines;
            DragByMouse(L, RowPoint(3), L->viewport(), RowPoint(0));
            QTest::mouseClick(F->btnOk, Qt::LeftButton);
        });
        QCOMPARE(R, int(mrOk));
        QCOMPARE(Settings->Stored(), (QStringList{"D=d", "A=a", "B=b", "C=c", "E=e"}));
    }
};

ZQ_TEST(TstEngineDragByMouse)
#include "tst_SearchEngineDrag.moc"
