// Register, the unload step and the wizard, against a recording host.
#include <QPointer>
#include <QTest>
#include <algorithm>

#include "DesktopForm.h"
#include "RecordingHost.h"
#include "SearchEngines.h"
#include "TestMain.h"
#include "ZenquilFrm.h"
#include "ZenquilMnu.h"

// Compares the log of a RecordingHost with the exact sequence of calls that Register and
// ZenquilMnuFinalization make. The host is built first, because its constructor argument decides
// whether the optional routines are set, and Register leaves out the field address when they are
// not. Later tests go through the registered wizard to query it or open the window, then unload
// and check that window, pointer and field address are gone. The order of the log entries is part
// of what is tested.
class TstRegistration : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // These tests are about the host; the window does without its browser here.
        qputenv("VCL_DISABLE_WEBENGINE", "1");
    }

    void registerInOrder_data() {
        QTest::addColumn<bool>("routines");
        QTest::addColumn<QStringList>("expected");
        // The search action's text has empty quotes because no update has yet put an editor's text
        // into it.
        QTest::newRow("routines set")
            << true
            << QStringList{"RegisterFieldAddress Zenquil", "RegisterDesktopFormClass Zenquil",
                           "RegisterPackageWizard Quarvel.WebSearch",
                           "RegisterEditorAction Search the Web for \"\"",
                           "RegisterEditorAction Search &With"};
        // Without the routines the field address step drops out, and the other registrations keep
        // their order.
        QTest::newRow("routines unset")
            << false
            << QStringList{"RegisterDesktopFormClass Zenquil",
                           "RegisterPackageWizard Quarvel.WebSearch",
                           "RegisterEditorAction Search the Web for \"\"",
                           "RegisterEditorAction Search &With"};
    }
    void registerInOrder() {
        QFETCH(bool, routines);
        QFETCH(QStringList, expected);
        RecordingHost Host(routines);
        Register();
        QStringList Got;
        for (const auto& L : RecordingHost::Log())
            Got << QString::fromStdString(L);
        QCOMPARE(Got, expected);
        if (routines) {
            QCOMPARE(RecordingHost::Fields().size(), size_t(1));
            // What is registered is the address of the global pointer, not of a window, so it is
            // valid before any window exists and the host can store a restored one there.
            QCOMPARE(RecordingHost::Fields()[0].second, static_cast<void*>(&ZenquilForm));
        }
        // The class is registered under the registration name for both texts.
        const auto& Classes = host::DesktopFormClasses();
        QCOMPARE(Classes.size(), size_t(1));
        QCOMPARE(Classes[0].Class.ClassName, AnsiString("TZenquilForm"));
        QCOMPARE(Classes[0].Name, AnsiString("Zenquil"));
        QCOMPARE(Classes[0].InstanceName, AnsiString("Zenquil"));
        // The host's reference is the only one: the package keeps none.
        const auto& Wizards = host::Wizards();
        QCOMPARE(Wizards.size(), size_t(1));
        // RefCount is not part of the wizard interface; the cross cast to the implementing class
        // gives access to it.
        auto* Wizard = dynamic_cast<TNotifierObject*>(Wizards[0].Wizard.get());
        QVERIFY(Wizard);
        // A second reference kept by the package would show as 2 and would keep the wizard alive
        // after the host let go of it.
        QCOMPARE(Wizard->RefCount(), 1);
    }

    void wizardOperations() {
        RecordingHost Host;
        Register();
        IOTAWizard* W = host::Wizards()[0].Wizard.get();
        QCOMPARE(W->GetIDString(), AnsiString("Quarvel.WebSearch"));
        QCOMPARE(W->GetName(), AnsiString("Quarvel.WebSearch"));
        QCOMPARE(W->GetState(), TWizardFlags(1));
        // The same wizard also answers as a menu wizard, which is where the menu text comes from.
        auto Menu = TInterfaceRef<IMenuWizard>::Adopt(Supports<IMenuWizard>(W));
        QVERIFY(Menu);
        QCOMPARE(Menu->GetMenuText(), AnsiString("&Web search..."));
    }

    void unloadWithdrawsAddressThenDestroysWindow_data() {
        QTest::addColumn<bool>("routines");
        QTest::addColumn<QStringList>("expected");
        // The address is withdrawn before the window is destroyed, so the host no longer holds a
        // way to the pointer while the window goes away.
        QTest::newRow("routines set")
            << true << QStringList{"UnregisterFieldAddress", "FormDestroy Zenquil"};
        QTest::newRow("routines unset") << false << QStringList{"FormDestroy Zenquil"};
    }
    void unloadWithdrawsAddressThenDestroysWindow() {
        QFETCH(bool, routines);
        QFETCH(QStringList, expected);
        RecordingHost Host(routines);
        Register();
        // Execute creates the window, without which the unload would have nothing to destroy.
        host::Wizards()[0].Wizard->Execute();
        // ZenquilForm is emptied by the unload, so a separate QPointer is needed to tell a deleted
        // window from one that was merely forgotten.
        QPointer<QWidget> Window = ZenquilForm;
        QVERIFY(Window);
        // Drops the entries of Register and Execute, leaving the unload's calls for the
        // comparison.
        RecordingHost::Log().clear();
        ZenquilMnuFinalization();
        QStringList Got;
        for (const auto& L : RecordingHost::Log())
            Got << QString::fromStdString(L);
        QCOMPARE(Got, expected);
        QVERIFY(!ZenquilForm);
        QVERIFY(!Window);
        QVERIFY(RecordingHost::Fields().empty());
    }

    void unloadWithoutWindow() {
        RecordingHost Host;
        Register();
        RecordingHost::Log().clear();
        ZenquilMnuFinalization();
        // With no window ever created the address is still withdrawn, and no FormDestroy entry may
        // follow.
        QCOMPARE(RecordingHost::Log(), std::vector<std::string>{"UnregisterFieldAddress"});
    }
};
ZQ_TEST(TstRegistration)

#include "tst_Registration.moc"
