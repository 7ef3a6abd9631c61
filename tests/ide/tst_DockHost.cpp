// The IDE's dock sites in-process: dock events around every change, whoever makes it.
#include <QAbstractButton>
#include <QMainWindow>
#include <QPointer>
#include <QTest>

#include "DockHost.h"
#include "TestMain.h"
#include "TestSupport.h"

// Docks, floats, drags, closes and restores a form in a real QMainWindow and checks which dock
// events the form receives. TDockRecorder writes its start and end events as short strings into
// Events, and the cases compare that list after changes made through TDockHost, through Qt itself
// or through the form's own commands. init connects the host hooks to the dock host before it
// creates the form, and cleanup frees the form before the dock host is released, so a case starts
// with a fresh window and an empty list.
class TDockRecorder : public TDockableForm {
    Q_OBJECT
public:
    using TDockableForm::TDockableForm;
    QStringList Events;

protected:
    // The handlers are given by name, so the two slots below must keep these names and stay slots.
    // The size set here is the one adoptingKeepsPositionAndSize expects to find again.
    void SetupLayout() override {
        setProperty("OnStartDock", QStringLiteral("FormStartDock"));
        setProperty("OnEndDock", QStringLiteral("FormEndDock"));
        resize(200, 150);
    }
public slots:
    void FormStartDock(QObject*, TDragDockObject*& DragObject) {
        // The start comes while the window is still where it was.
        Events << QStringLiteral("start ") + SiteName(DockedSite());
        // A failed check leaves only this slot, but QtTest still counts the running case as
        // failed.
        QVERIFY(DragObject && DragObject->Control == this);
    }
    void FormEndDock(QObject*, QObject* Target, int, int) {
        // A form that ends up floating has no site, so Target and DockedSite() are both null and
        // the event reads "end none".
        QCOMPARE(Target, static_cast<QObject*>(DockedSite()));
        Events << QStringLiteral("end ") + SiteName(qobject_cast<QWidget*>(Target));
    }

private:
    static QString SiteName(const QWidget* Site) {
        return Site ? Site->objectName() : QStringLiteral("none");
    }
};

class TstDockHost : public QObject {
    Q_OBJECT
    std::unique_ptr<QMainWindow> FMain;
    TDockHost* FDocks = nullptr;
    TDockRecorder* FForm = nullptr;

    QDockWidget* Container() const { return FDocks->ContainerOf(FForm); }

private slots:
    // The hooks look FDocks up when they are called, not when they are set, so they reach the dock
    // host of the current case.
    void init() {
        FMain = std::make_unique<QMainWindow>();
        FMain->setCentralWidget(new QWidget);
        FMain->setGeometry(0, 0, 600, 300);
        FMain->show();
        FDocks = new TDockHost(FMain.get());
        host::Hooks().FocusWindow = [this](TForm* F) { FDocks->Focus(F); };
        host::Hooks().PlaceWindow = [this](TDesktopForm* F, const host::TWindowPlacement& P) {
            FDocks->Place(F, P);
        };
        host::Hooks().DockActionsChanged = [this](TDockableForm* F) {
            FDocks->ApplyDockActions(F);
        };
        host::Hooks().FormDestroying = [this](TDesktopForm* F) { FDocks->Release(F); };
        FForm = TComponent::Create<TDockRecorder>(Application);
        // Just below the main window, which is placed at 0,0 with a height of 300.
        FForm->move(10, 320);
    }
    // The form goes first, while the FormDestroying hook can still reach FDocks. It is null
    // already when the case freed it itself.
    void cleanup() {
        if (FForm)
            FForm->Free();
        FForm = nullptr;
        FDocks->ReleaseAll();
        FMain.reset();
        host::ReleaseAll();
    }

    void adoptingKeepsPositionAndSize() {
        FocusWindow(FForm);
        QDockWidget* C = Container();
        QVERIFY(C && C->isFloating() && C->isVisible());
        QCOMPARE(C->pos(), QPoint(10, 320));
        QCOMPARE(FForm->size(), QSize(200, 150));
        QVERIFY(FForm->Floating());
        QVERIFY(FForm->Events.isEmpty()); // floating before and after: no dock operation
    }

    void theIdeDocksAndFloats() {
        // Three real changes give six entries: none to Left, Left to Bottom, Bottom to none. The
        // repeated Dock to Left in between adds nothing.
        FDocks->Dock(FForm, Qt::LeftDockWidgetArea);
        QCOMPARE(FForm->Events, (QStringList{"start none", "end Left"}));
        QCOMPARE(FForm->DockedSite(), FDocks->Site(Qt::LeftDockWidgetArea));
        QCOMPARE(FMain->dockWidgetArea(Container()), Qt::LeftDockWidgetArea);
        FDocks->Dock(FForm, Qt::LeftDockWidgetArea); // already there
        FDocks->Dock(FForm, Qt::BottomDockWidgetArea);
        FDocks->Float(FForm);
        QCOMPARE(FForm->Events, (QStringList{"start none", "end Left", "start Left", "end Bottom",
                                             "start Bottom", "end none"}));
        QVERIFY(Container()->isFloating());
        QVERIFY(FForm->Floating());
    }

    void floatingAgainGoesBackWhereItFloated() {
        FocusWindow(FForm);
        // A place other than the one init chose, so going back to the first floating position
        // would fail the check.
        Container()->move(40, 330);
        FDocks->Dock(FForm, Qt::RightDockWidgetArea);
        FDocks->Float(FForm);
        QCOMPARE(Container()->pos(), QPoint(40, 330));
    }

    void theUsersFloatButton() {
        FDocks->Dock(FForm, Qt::RightDockWidgetArea);
        // Drops the pair that docking itself recorded, so only the click is judged.
        FForm->Events.clear();
        // This is the object name Qt gives the float button in its own title bar.
        auto* Button = Container()->findChild<QAbstractButton*>("qt_dockwidget_floatbutton");
        QVERIFY(Button && Button->isVisible());
        QTest::mouseClick(Button, Qt::LeftButton);
        QTRY_COMPARE(FForm->Events, (QStringList{"start Right", "end none"}));
        QVERIFY(FForm->Floating());
    }

    void theUsersDoubleClickOnTheTitleIsOneOperation() {
        FDocks->Dock(FForm, Qt::RightDockWidgetArea);
        FForm->Events.clear();
        QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));
        // Until the layout has given the container some height, the point 20,6 need not lie on its
        // title.
        QTRY_VERIFY(Container()->height() > 20);
        // Through the window system, as a real double-click comes (press, release, press,
        // double-click, release), so the application's button state follows.
        const QPoint Title = Container()->mapTo(FMain.get(), QPoint(20, 6));
        QTest::mouseDClick(FMain->windowHandle(), Qt::LeftButton, {}, Title);
        QTRY_VERIFY(FForm->Events.size() >= 2);
        // The wait above ends at two events; this pause gives a wrong second pair time to arrive
        // before the list is compared.
        QTest::qWait(50);
        QCOMPARE(FForm->Events, (QStringList{"start Right", "end none"}));
        QVERIFY(FForm->Floating());
    }

    // Qt floats a docked window when a drag starts and docks it again at the drop; the window
    // sees one operation from the start to the drop, as the framework's drag would give it.
    void aDragIsOneOperationFromStartToDrop() {
        FDocks->Dock(FForm, Qt::RightDockWidgetArea);
        FForm->Events.clear();
        QVERIFY(QTest::qWaitForWindowExposed(FMain.get()));
        QTRY_VERIFY(Container()->height() > 20);
        const QPoint Title = Container()->mapTo(FMain.get(), QPoint(20, 6));
        // The button stays down through the next three calls, which is what makes them parts of
        // one drag. The steps in between leave only "start Right" in the list, and the end follows
        // the release.
        QTest::mousePress(FMain->windowHandle(), Qt::LeftButton, {}, Title);
        Container()->setFloating(true);
        FMain->addDockWidget(Qt::BottomDockWidgetArea, Container());
        Container()->setFloating(false);
        QCOMPARE(FForm->Events, QStringList{"start Right"});
        QTest::mouseRelease(FMain->windowHandle(), Qt::LeftButton, {}, Title);
        QTRY_COMPARE(FForm->Events, (QStringList{"start Right", "end Bottom"}));
        QCOMPARE(FForm->DockedSite(), FDocks->Site(Qt::BottomDockWidgetArea));
    }

    void qtRedockingIsReported() {
        FDocks->Dock(FForm, Qt::BottomDockWidgetArea);
        FDocks->Float(FForm);
        FForm->Events.clear();
        // Nothing here goes through TDockHost, so the events show that it notices changes Qt makes
        // by itself.
        Container()->setFloating(false); // what a double-click on a floating title does
        QCOMPARE(FForm->Events, (QStringList{"start none", "end Bottom"}));
        QCOMPARE(FForm->DockedSite(), FDocks->Site(Qt::BottomDockWidgetArea));
    }

    void aWindowThatMayNotDockStaysFloating() {
        FDocks->Dock(FForm, Qt::LeftDockWidgetArea);
        FForm->Events.clear();
        // Switching the command off while docked floats the window at once, with its own pair of
        // events. After that neither Dock nor Qt's setFloating may dock it or add an event, until
        // the command is on again.
        FForm->DockableCmd->setChecked(false);
        QCOMPARE(FForm->Events, (QStringList{"start Left", "end none"}));
        QCOMPARE(Container()->allowedAreas(), Qt::NoDockWidgetArea);
        FDocks->Dock(FForm, Qt::LeftDockWidgetArea);
        Container()->setFloating(false);
        QVERIFY(Container()->isFloating());
        QCOMPARE(FForm->Events, (QStringList{"start Left", "end none"}));
        FForm->DockableCmd->setChecked(true);
        FDocks->Dock(FForm, Qt::LeftDockWidgetArea);
        QVERIFY(!FForm->Floating());
    }

    void stayOnTopAppliesToTheFloatingContainer() {
        FocusWindow(FForm);
        FForm->StayOnTopCmd->setChecked(true);
        QVERIFY(Container()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Qt hides a widget when its window flags change, so the container has to be shown again
        // afterwards.
        QVERIFY(Container()->isVisible());
        FForm->StayOnTopCmd->setChecked(false);
        QVERIFY(!Container()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void focusShowsAClosedContainer() {
        FDocks->Dock(FForm, Qt::RightDockWidgetArea);
        Container()->close(); // the user closes the dock
        QVERIFY(!FForm->isVisible());
        FocusWindow(FForm);
        QVERIFY(Container()->isVisible());
        QVERIFY(FForm->isVisible());
        // The cast gives both sides one pointer type, as QCOMPARE needs.
        QCOMPARE(FDocks->ActiveForm(), static_cast<TDesktopForm*>(FForm));
        // A form that hides itself takes its container along.
        FForm->Close();
        QVERIFY(!Container()->isVisible());
    }

    void restoringPlacesDockedOrFloating() {
        // The same form is placed three times in a row: docked at Bottom, floating at 50,60 with
        // size 210x160, then at a site name that does not exist.
        host::TWindowPlacement Docked{true, true, "Bottom", QRect(0, 0, 300, 120)};
        FForm->ApplyPlacement(Docked);
        QCOMPARE(FForm->DockedSite(), FDocks->Site(Qt::BottomDockWidgetArea));
        QVERIFY(FForm->isVisible());
        QCOMPARE(FForm->Events, (QStringList{"start none", "end Bottom"}));
        host::TWindowPlacement Floating{true, false, "", QRect(50, 60, 210, 160)};
        FForm->ApplyPlacement(Floating);
        QVERIFY(FForm->Floating());
        QCOMPARE(Container()->pos(), QPoint(50, 60));
        QCOMPARE(Container()->size(), QSize(210, 160));
        host::TWindowPlacement Unknown{true, true, "Top", QRect()};
        FForm->ApplyPlacement(Unknown); // no such site: it floats
        QVERIFY(FForm->Floating());
    }

    void aDestroyedFormTakesItsContainer() {
        FDocks->Dock(FForm, Qt::LeftDockWidgetArea);
        // Turns null when the container is deleted, which may happen only once the event loop
        // runs, hence the QTRY below.
        QPointer<QDockWidget> C = Container();
        FForm->Free();
        // Keeps cleanup from freeing the form a second time.
        FForm = nullptr;
        QTRY_VERIFY(!C);
    }
};
ZQ_TEST(TstDockHost)

#include "tst_DockHost.moc"
