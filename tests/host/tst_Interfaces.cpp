// Reference counting and interface queries of the wizard, and the registry releasing what a
// package registered.
#include <QTest>

#include "HostRegistry.h"
#include "TestMain.h"
#include "ZenquilMnu.h"

namespace {
// A wizard that tells when it goes.
class TRecordingWizard : public TNotifierObject, public IOTAWizard {
public:
    // The flag belongs to the caller and is written in the destructor, so it has to outlive the
    // last reference to the wizard.
    TRecordingWizard(const char* Id, bool* Gone) : FId(Id), FGone(Gone) {}
    ~TRecordingWizard() override { *FGone = true; }
    AnsiString GetIDString() override { return FId; }
    AnsiString GetName() override { return FId; }
    TWizardFlags GetState() override { return WizardStateOf(WizardEnabled); }
    void Execute() override {}

protected:
    TInterfaceTable InterfaceTable() override {
        // The cast picks the IOTAWizard part of the object, so the address in the table matches
        // the interface it is listed under.
        return {{IOTAWizard::IID, static_cast<IOTAWizard*>(this)}};
    }

private:
    AnsiString FId;
    bool* FGone;
};
} // namespace

// Follows one reference count through queries and releases, then lets the registry hold the
// references. TRecordingWizard's flag makes the moment of destruction visible without touching the
// freed object.
class TstInterfaces : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { host::ReleaseAll(); }

    void queriesAnswerTheInterfaceTable() {
        // The object starts with a count of zero and the reference raises it to 1, so it is freed
        // when Ref goes out of scope.
        const TInterfaceRef<IOTAWizard> Ref(new TZenquil);
        IOTAWizard* W = Ref.get();
        // The interface does not offer RefCount, so a cross cast reaches the implementing class.
        auto* Obj = dynamic_cast<TNotifierObject*>(W);
        QCOMPARE(Obj->RefCount(), 1);

        void* Menu = nullptr;
        void* Wizard = nullptr;
        QCOMPARE(W->QueryInterface(IMenuWizard::IID, &Menu), QueryOk);
        QCOMPARE(W->QueryInterface(IOTAWizard::IID, &Wizard), QueryOk);
        // A successful query hands out a counted reference: 1 plus the two above makes 3, and both
        // must be given back.
        QCOMPARE(Obj->RefCount(), 3);
        // One method table at one place: the menu wizard is a wizard at the same address.
        QCOMPARE(Menu, Wizard);
        // The void pointer came from the IMenuWizard query, so it has to be cast back to that type
        // first; the upcast must then leave the address unchanged.
        QCOMPARE(static_cast<void*>(static_cast<IOTAWizard*>(static_cast<IMenuWizard*>(Menu))),
                 Menu);
        QCOMPARE(static_cast<IMenuWizard*>(Menu)->GetMenuText(), AnsiString("&Web search..."));
        static_cast<IMenuWizard*>(Menu)->_Release();
        static_cast<IOTAWizard*>(Wizard)->_Release();
        QCOMPARE(Obj->RefCount(), 1);

        void* Base = nullptr;
        void* Notifier = nullptr;
        QCOMPARE(W->QueryInterface(IBaseInterface::IID, &Base), QueryOk);
        QCOMPARE(W->QueryInterface(INotifier::IID, &Notifier), QueryOk);
        static_cast<IBaseInterface*>(Base)->_Release();
        static_cast<INotifier*>(Notifier)->_Release();

        // Starts as a non-null value, so the check below proves that a failed query clears the
        // target.
        void* None = reinterpret_cast<void*>(1);
        QCOMPARE(W->QueryInterface(QUuid::createUuid(), &None), QueryNoInterface);
        QCOMPARE(None, nullptr);
        // A null target gets its own result code and takes no reference, as the count of 1 on the
        // next line confirms.
        QCOMPARE(W->QueryInterface(IOTAWizard::IID, nullptr), QueryNullTarget);
        QCOMPARE(Obj->RefCount(), 1);
        // The empty notifier operations of the base are callable through the interface.
        W->AfterSave();
        W->BeforeSave();
        W->Destroyed();
        W->Modified();
    }

    void lastReleaseFreesTheObject() {
        bool Gone = false;
        auto* W = new TRecordingWizard("one", &Gone);
        // A fresh object has no owner yet, so the first _AddRef returns 1, and the release that
        // reaches 0 destroys it.
        QCOMPARE(W->_AddRef(), 1);
        QCOMPARE(W->_AddRef(), 2);
        QCOMPARE(W->_Release(), 1);
        QVERIFY(!Gone);
        QCOMPARE(W->_Release(), 0);
        QVERIFY(Gone);
    }

    void releasingAPackageDropsOnlyItsRegistrations() {
        bool GoneA = false, GoneB = false, GoneLoose = false;
        int A = 0, B = 0;
        {
            const host::TPackageScope Scope("a.so");
            // The test keeps no reference of its own; the registry's is the one that keeps the
            // wizard alive.
            RegisterPackageWizard(new TRecordingWizard("a", &GoneA));
            RegisterDesktopFormClass({"TA", {}, {}, {}}, "A", "A");
            host::StandardRegisterFieldAddress("A", &A);
        }
        {
            const host::TPackageScope Scope("b.so");
            RegisterPackageWizard(new TRecordingWizard("b", &GoneB));
            RegisterDesktopFormClass({"TB", {}, {}, {}}, "B", "B");
            host::StandardRegisterFieldAddress("B", &B);
        }
        // Registered outside both scopes, so its package name is empty and releasing "a.so" passes
        // it by.
        RegisterPackageWizard(new TRecordingWizard("loose", &GoneLoose));
        QCOMPARE(host::Wizards().size(), size_t(3));
        QCOMPARE(host::Wizards()[0].Package, AnsiString("a.so"));
        QCOMPARE(host::Wizards()[2].Package, AnsiString());
        // Found although it was registered as "B": names are matched without regard to case, for
        // field addresses and form classes alike.
        QCOMPARE(host::FindFieldAddress("b"), static_cast<void*>(&B));
        QVERIFY(host::FindDesktopFormClass("a"));

        host::ReleasePackage("a.so");
        QVERIFY(GoneA); // the IDE's reference was the last one
        QVERIFY(!GoneB && !GoneLoose);
        QCOMPARE(host::Wizards().size(), size_t(2));
        QVERIFY(!host::FindDesktopFormClass("A"));
        QVERIFY(!host::FindFieldAddress("A"));
        QVERIFY(host::FindDesktopFormClass("B"));
        QCOMPARE(host::FindFieldAddress("B"), static_cast<void*>(&B));

        // Also frees the wizard that belongs to no package, which no release by package name has
        // reached here.
        host::ReleaseAll();
        QVERIFY(GoneB && GoneLoose);
    }

    void unsetRoutinesAndNullArgumentsAreHarmless() {
        // No RecordingHost is built in this test, so the three routine pointers are still unset.
        QVERIFY(!IDEIniFile);
        QVERIFY(!RegisterFieldAddress);
        QVERIFY(!UnregisterFieldAddress);
        RegisterPackageWizard(nullptr);
        FocusWindow(nullptr);
        QVERIFY(host::Wizards().empty());
        // Without a host to ask, the bounds come back as a null rectangle.
        QVERIFY(MainWindowBounds().isNull());
    }
};
ZQ_TEST(TstInterfaces)

#include "tst_Interfaces.moc"
