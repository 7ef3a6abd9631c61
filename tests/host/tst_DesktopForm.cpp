// The base desktop and dockable forms: default handler binding, the base window values in the
// desktop file, and the dock actions.
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include "DockableForm.h"
#include "HostRegistry.h"
#include "TestMain.h"

namespace {
// One list shared by the handlers of all test forms; init empties it, so each test compares
// against its own calls only.
QStringList& Calls() {
    static QStringList C;
    return C;
}
} // namespace

class TTestDockable : public TDockableForm {
    Q_OBJECT
public:
    using TDockableForm::TDockableForm;
public slots:
    // Logged after the base step here, but before it in FormDestroy, so the base part is set up
    // first and torn down last.
    void FormCreate(QObject* Sender) override {
        TDockableForm::FormCreate(Sender);
        Calls() << "FormCreate";
    }
    void FormDestroy(QObject* Sender) override {
        Calls() << "FormDestroy";
        TDockableForm::FormDestroy(Sender);
    }
};

// A layout that binds the create event to a handler of its own.
class TLayoutBound : public TDockableForm {
    Q_OBJECT
public:
    using TDockableForm::TDockableForm;

protected:
    // Names the slot in the OnCreate property, which the default binding has to leave alone.
    // OwnCreate does not call FormCreate, so none of the base create step happens for this form.
    void SetupLayout() override { setProperty("OnCreate", QStringLiteral("OwnCreate")); }
public slots:
    void OwnCreate(QObject*) { Calls() << "OwnCreate"; }
};

// Adds no handlers, so creating and freeing it exercises what TDesktopForm does by itself.
class TBareDesktop : public TDesktopForm {
    Q_OBJECT
public:
    using TDesktopForm::TDesktopForm;
};

class TstDesktopForm : public QObject {
    Q_OBJECT

    template <class T> static T* Make(const char* Section = "Test") {
        T* F = TComponent::Create<T>(Application);
        // Set after creation because the create step fills in the class name. Forms made with the
        // same section share their stored values, which is how one form can load what another
        // saved.
        F->DesktopSection = Section;
        return F;
    }

private slots:
    void init() { Calls().clear(); }
    void cleanup() {
        host::ReleaseAll();
        // Works on a copy of the list, so freeing forms cannot disturb the loop. Only desktop
        // forms are freed; other forms of Application are left alone.
        const std::vector<TForm*> Forms = Application->Forms();
        for (TForm* F : Forms)
            if (dynamic_cast<TDesktopForm*>(F))
                F->Free();
    }

    void createAndDestroyAreBoundByDefault() {
        auto* F = TComponent::Create<TTestDockable>(Application);
        QCOMPARE(Calls(), QStringList{"FormCreate"});
        QCOMPARE(F->DesktopSection, AnsiString("TTestDockable")); // the base create step
        F->Free();
        QCOMPARE(Calls(), (QStringList{"FormCreate", "FormDestroy"}));
    }

    void aLayoutBindingWins() {
        auto* F = TComponent::Create<TLayoutBound>(Application);
        QCOMPARE(Calls(), QStringList{"OwnCreate"});
        QVERIFY(F->DesktopSection.empty()); // FormCreate did not run
        F->Free();
    }

    void aFormWithoutFormCreateStillCreates() {
        bool Destroyed = false;
        // The hook refers to a local variable, so the form is freed inside the test while that
        // variable still exists.
        host::Hooks().FormDestroying = [&](TDesktopForm*) { Destroyed = true; };
        auto* F = TComponent::Create<TBareDesktop>(Application);
        F->Free();
        QVERIFY(Destroyed);
    }

    void floatingBaseValuesRoundTrip() {
        TMemIniFile Desktop("");
        auto* A = Make<TTestDockable>();
        A->resize(220, 180);
        A->move(30, 40);
        A->show();
        A->StayOnTopCmd->setChecked(true);
        A->SaveWindowState(&Desktop, false);
        // Each default passed here differs from the expected value, so a key that was never
        // written fails the check instead of passing by accident.
        QCOMPARE(Desktop.ReadBool("Test", "Visible", false), true);
        QCOMPARE(Desktop.ReadBool("Test", "Docked", true), false);
        QCOMPARE(Desktop.ReadInteger("Test", "Left", 0), 30);
        QCOMPARE(Desktop.ReadInteger("Test", "Top", 0), 40);
        QCOMPARE(Desktop.ReadInteger("Test", "Width", 0), 220);
        QCOMPARE(Desktop.ReadInteger("Test", "Height", 0), 180);
        A->Free();

        auto* B = Make<TTestDockable>();
        B->LoadWindowState(&Desktop);
        QVERIFY(B->isVisible());
        QCOMPARE(B->pos(), QPoint(30, 40));
        QCOMPARE(B->size(), QSize(220, 180));
        // A new form starts with this action unchecked, so the checked state can only come from
        // the desktop. The window flag is checked as well, because loading must apply the state to
        // the window and not just to the action.
        QVERIFY(B->StayOnTopCmd->isChecked());
        QVERIFY(B->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void hiddenWindowLoadsHidden() {
        TMemIniFile Desktop("");
        auto* A = Make<TTestDockable>();
        // The form was never shown, so Visible is stored as false.
        A->SaveWindowState(&Desktop, true);
        QCOMPARE(Desktop.ReadBool("Test", "Visible", true), false);
        auto* B = Make<TTestDockable>("Test");
        // Shown first so that loading has to hide it; a form that was still hidden would pass even
        // if loading did nothing.
        B->show();
        B->LoadWindowState(&Desktop);
        QVERIFY(!B->isVisible());
    }

    void dockedBaseValuesGoThroughTheIde() {
        TMemIniFile Desktop("");
        QWidget Site;
        // The site is stored by its object name, so this is the text expected under DockSite
        // below.
        Site.setObjectName("Right");
        auto* A = Make<TTestDockable>();
        A->SetDockedSite(&Site);
        A->show();
        A->SaveWindowState(&Desktop, true);
        QCOMPARE(Desktop.ReadBool("Test", "Docked", false), true);
        QCOMPARE(Desktop.ReadString("Test", "DockSite", ""), AnsiString("Right"));

        std::vector<host::TWindowPlacement> Placed;
        // Collects the placement instead of carrying it out, so the test sees exactly what the
        // form hands over: one call, docked, visible and with the site's name.
        host::Hooks().PlaceWindow = [&](TDesktopForm*, const host::TWindowPlacement& P) {
            Placed.push_back(P);
        };
        auto* B = Make<TTestDockable>();
        B->LoadWindowState(&Desktop);
        QCOMPARE(Placed.size(), size_t(1));
        QVERIFY(Placed[0].Docked && Placed[0].Visible);
        QCOMPARE(Placed[0].DockSite, AnsiString("Right"));

        // Without the IDE there is nowhere to dock: the window stays a window of its own.
        host::Hooks().PlaceWindow = nullptr;
        // Loads the same section, which still says docked at Right, but now with no hook to pass
        // it to.
        auto* C = Make<TTestDockable>();
        C->LoadWindowState(&Desktop);
        QVERIFY(C->Floating());
        QVERIFY(C->isVisible());
    }

    void boundsWhereNoScreenIsComeBackOntoOne() {
        TMemIniFile Desktop("");
        // Both coordinates lie far outside any usual screen, one to the right and one above.
        // Loading has to move the window but keep its size: 200 by 150 must come back unchanged
        // and lie wholly within the primary screen's available area.
        Desktop.WriteInteger("Test", "Left", 50000);
        Desktop.WriteInteger("Test", "Top", -40000);
        Desktop.WriteInteger("Test", "Width", 200);
        Desktop.WriteInteger("Test", "Height", 150);
        auto* F = Make<TTestDockable>();
        F->LoadWindowState(&Desktop);
        const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(Area.contains(QRect(F->pos(), F->size())));
        QCOMPARE(F->size(), QSize(200, 150));
    }

    void noDesktopOrNoSectionDoesNothing() {
        auto* F = Make<TTestDockable>("");
        // Neither call has a desktop to work with; the test only needs them to return without
        // touching it.
        F->SaveWindowState(nullptr, true);
        F->LoadWindowState(nullptr);
        TMemIniFile Desktop("");
        F->SaveWindowState(&Desktop, true);
        // Counting sections shows that the save wrote nothing at all, not even under an empty
        // name.
        TStringList Sections;
        Desktop.ReadSections(Sections);
        QCOMPARE(Sections.Count(), 0);
        F->DesktopSection = "Missing";
        // A position set by hand, so that any move made by the load would show.
        F->move(12, 13);
        F->LoadWindowState(&Desktop); // a section the file does not hold changes nothing
        QCOMPARE(F->pos(), QPoint(12, 13));
    }

    void dockActions() {
        auto* F = Make<TTestDockable>();
        // The order is part of what is checked: DockableCmd comes first, then StayOnTopCmd.
        QCOMPARE(F->DockActionList.Count(), 2);
        QCOMPARE(F->DockActionList.Actions(0), F->DockableCmd);
        QCOMPARE(F->DockActionList.Actions(1), F->StayOnTopCmd);
        QCOMPARE(F->DockableCmd->objectName(), QString("DockableCmd"));
        QCOMPARE(F->StayOnTopCmd->objectName(), QString("StayOnTopCmd"));
        QVERIFY(F->DockableCmd->isCheckable() && F->DockableCmd->isChecked());
        QVERIFY(F->StayOnTopCmd->isCheckable() && !F->StayOnTopCmd->isChecked());

        // With the IDE taking part, it carries out both actions.
        std::vector<TDockableForm*> Told;
        host::Hooks().DockActionsChanged = [&](TDockableForm* D) { Told.push_back(D); };
        // Triggering a checkable action flips it, so DockableCmd goes from checked to unchecked
        // before the check below. The hook must be told once, with this form, and the stay-on-top
        // flag must remain off.
        F->DockableCmd->trigger();
        QVERIFY(!F->DockableCmd->isChecked());
        QCOMPARE(Told, std::vector<TDockableForm*>{F});
        QVERIFY(!F->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
};
ZQ_TEST(TstDesktopForm)

#include "tst_DesktopForm.moc"
