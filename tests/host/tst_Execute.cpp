// The menu wizard's Execute: one window, created at the start position, focused every time.
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include "DesktopForm.h"
#include "RecordingHost.h"
#include "TestMain.h"
#include "ZenquilFrm.h"
#include "ZenquilMnu.h"

// Drives the wizard's Execute through the host's registry and watches ZenquilForm, the pointer
// that decides whether a window is created or reused. Register has to run before Execute, because
// the wizard is fetched from the host's list. While the pointer is set, Execute focuses that
// window and leaves its position alone; once it is empty, the next call builds a window at the
// start position. The pointer can also be filled from outside, through the registered field
// address, and Execute must respect that too.
class TstExecute : public QObject {
    Q_OBJECT

    static IOTAWizard* Wizard() { return host::Wizards().at(0).Wizard.get(); }
    static QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

private slots:
    void initTestCase() { qputenv("VCL_DISABLE_WEBENGINE", "1"); }

    void twiceCreatesOneWindowAndKeepsItsPosition() {
        RecordingHost Host;
        Register();
        // Counted after Register, so the one extra form at the end can come from Execute alone.
        const size_t FormsBefore = Application->Forms().size();
        Wizard()->Execute();
        TZenquilForm* First = ZenquilForm;
        QVERIFY(First);
        QCOMPARE(First->Owner(), static_cast<TComponent*>(Application));
        // The start position is x 10 and 10 pixels below the main window: top 50 plus height 200
        // plus 10 gives 260.
        QCOMPARE(First->pos(), QPoint(10, 50 + 200 + 10));
        QCOMPARE(Host.Focused, std::vector<TForm*>{First});

        First->move(300, 310); // the user moves it
        Wizard()->Execute();
        QCOMPARE(ZenquilForm, First);
        QCOMPARE(First->pos(), QPoint(300, 310));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(Host.Focused, (std::vector<TForm*>{First, First}));
        QCOMPARE(Application->Forms().size(), FormsBefore + 1);
    }

    void windowRestoredBeforeFirstUseIsFocusedNotDuplicated() {
        RecordingHost Host;
        Register();
        // What the IDE does for a desktop: create through the class, store in the address.
        const host::TDesktopClassEntry& Class = host::DesktopFormClasses().at(0);
        TDesktopForm* Restored = Class.Class.Create(Application);
        // Store writes through the registered address, which is that of ZenquilForm, so the next
        // Execute finds a window and creates none.
        Class.Class.Store(RecordingHost::Fields().at(0).second, Restored);
        Restored->move(40, 45);
        QCOMPARE(static_cast<TDesktopForm*>(ZenquilForm), Restored);
        QCOMPARE(Class.Class.Fetch(RecordingHost::Fields().at(0).second), Restored);
        const size_t Forms = Application->Forms().size();

        Wizard()->Execute();
        QCOMPARE(static_cast<TDesktopForm*>(ZenquilForm), Restored);
        QCOMPARE(Application->Forms().size(), Forms);
        QCOMPARE(Host.Focused, std::vector<TForm*>{Restored});
        QCOMPARE(Restored->pos(), QPoint(40, 45));
    }

    void hiddenWindowIsShownAgainByTheDefaultFocus() {
        RecordingHost Host;
        // Must follow the construction of Host, whose own hook would otherwise record the focus
        // call without the default behaviour being tested.
        host::Hooks().FocusWindow = nullptr; // the host's own FocusWindow
        Register();
        Wizard()->Execute();
        TZenquilForm* Window = ZenquilForm;
        QVERIFY(Window->isVisible());
        Window->hide();
        Wizard()->Execute();
        QCOMPARE(ZenquilForm, Window);
        QVERIFY(Window->isVisible());
    }

    void afterDestructionTheNextWindowStartsAtTheStartPosition() {
        RecordingHost Host;
        Register();
        Wizard()->Execute();
        // A QPointer turns null when its object is destroyed, which shows that Free really deleted
        // the window.
        QPointer<TZenquilForm> First = ZenquilForm;
        First->move(333, 444);
        First->Free();
        QVERIFY(!First);
        QVERIFY(!ZenquilForm); // the window's destroy handler empties it

        Wizard()->Execute();
        QVERIFY(ZenquilForm);
        // The position 333, 444 died with the first window; nothing carries it over to the second.
        QCOMPARE(ZenquilForm->pos(), QPoint(10, 260));
    }

    // A main window low or tall enough would put the new window below the screen's bottom.
    void startPositionIsMovedUpOntoTheScreen_data() {
        QTest::addColumn<QRect>("mainWindow");
        const QRect A = Area();
        QTest::newRow("fits below") << QRect(A.left(), A.top(), 400, 100);
        // The second row starts the window at 30 pixels above the area's end, the third beyond it,
        // so both have to be moved up.
        QTest::newRow("partly below the bottom") << QRect(A.left(), A.top(), 400, A.height() - 40);
        QTest::newRow("wholly below the bottom") << QRect(A.left(), A.bottom() + 50, 400, 300);
    }
    void startPositionIsMovedUpOntoTheScreen() {
        QFETCH(QRect, mainWindow);
        RecordingHost Host;
        Host.MainWindow = mainWindow;
        Register();
        Wizard()->Execute();
        const int Height = ZenquilForm->frameGeometry().height();
        const int Wanted = mainWindow.y() + mainWindow.height() + 10;
        const QRect A = Area();
        // QRect's bottom is top + height - 1, hence the ones. With an area from 0 to 999, a window
        // 300 high and a wanted y of 970, the last row would be 1269, so y becomes 999 - 300 + 1 =
        // 700.
        const int Expected = Wanted + Height - 1 > A.bottom() ? A.bottom() - Height + 1 : Wanted;
        QCOMPARE(ZenquilForm->x(), 10);
        QCOMPARE(ZenquilForm->y(), Expected);
        QVERIFY(A.contains(QRect(ZenquilForm->pos(), ZenquilForm->frameGeometry().size())));
    }
};
ZQ_TEST(TstExecute)

#include "tst_Execute.moc"
