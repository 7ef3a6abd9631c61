#pragma once
// What an add-in may call in the IDE: the wizard interfaces, registration of wizards, desktop
// window classes and field addresses, focusing a window, and the settings file.
#include <QRect>
#include <QUuid>
#include <atomic>
#include <functional>
#include <utility>
#include <vector>

#include "Component.h"
#include "HostExport.h"
#include "IniFile.h"
#include "Text.h"

class TForm;
class TDesktopForm;

using TGUID = QUuid;
using TQueryResult = long;
constexpr TQueryResult QueryOk = 0;
constexpr TQueryResult QueryNoInterface = long(0x80004002L);
constexpr TQueryResult QueryNullTarget = long(0x80004003L);

// The interfaces are virtual bases so that one implementation (TNotifierObject's reference
// counting and empty notifier operations) serves every interface an object lists, as the
// framework's interface tables do. A derived interface still shares its parent's method table:
// an IMenuWizard pointer is also a valid IOTAWizard pointer at the same address.
struct HOST_EXPORT IBaseInterface {
    static const TGUID IID; // {7DCC0640-E3A4-4F2C-BB46-2AE106753CA1}
    virtual TQueryResult QueryInterface(const TGUID& IID, void** Obj) = 0;
    virtual int _AddRef() = 0;
    virtual int _Release() = 0;

protected:
    ~IBaseInterface() = default;
};

struct HOST_EXPORT INotifier : virtual IBaseInterface {
    static const TGUID IID; // {44D04B6D-1D96-4D14-BE41-F8B797FA98BC}
    virtual void AfterSave() = 0;
    virtual void BeforeSave() = 0;
    virtual void Destroyed() = 0;
    virtual void Modified() = 0;

protected:
    ~INotifier() = default;
};

enum TWizardFlag { WizardEnabled = 0, WizardChecked = 1 };
using TWizardFlags = unsigned; // a set: bit n is member n
constexpr TWizardFlags WizardStateOf(TWizardFlag I) {
    return 1u << I;
}

struct HOST_EXPORT IOTAWizard : virtual INotifier {
    static const TGUID IID; // {B75C0CE0-EEA6-11D1-9504-00608CCBF153}
    virtual AnsiString GetIDString() = 0;
    virtual AnsiString GetName() = 0;
    virtual TWizardFlags GetState() = 0;
    virtual void Execute() = 0;

protected:
    ~IOTAWizard() = default;
};

struct HOST_EXPORT IMenuWizard : IOTAWizard {
    static const TGUID IID; // {B75C0CE2-EEA6-11D1-9504-00608CCBF153}
    virtual AnsiString GetMenuText() = 0;

protected:
    ~IMenuWizard() = default;
};

// Asks Obj for the interface I; the result carries a reference the caller must release (or
// hand to a TInterfaceRef with Adopt).
template <class I> I* Supports(IBaseInterface* Obj) {
    void* P = nullptr;
    if (Obj && Obj->QueryInterface(I::IID, &P) == QueryOk)
        return static_cast<I*>(P);
    return nullptr;
}

// Reference-counted base of wizards: answers queries for the interfaces its class lists in
// InterfaceTable (IBaseInterface and INotifier come with every object) and has the empty
// notifier operations. It frees itself when the last reference goes. A new object starts with
// no references: whoever stores the first one owns it.
class HOST_EXPORT TNotifierObject : public virtual INotifier {
public:
    TNotifierObject() = default;
    TNotifierObject(const TNotifierObject&) = delete;
    TNotifierObject& operator=(const TNotifierObject&) = delete;
    virtual ~TNotifierObject() = default;

    TQueryResult QueryInterface(const TGUID& IID, void** Obj) override;
    int _AddRef() override;
    int _Release() override;
    void AfterSave() override {}
    void BeforeSave() override {}
    void Destroyed() override {}
    void Modified() override {}

    int RefCount() const { return FRefCount.load(); }

protected:
    struct TInterfaceEntry {
        TGUID IID;
        void* Obj; // the object seen as that interface
    };
    using TInterfaceTable = std::vector<TInterfaceEntry>;
    // The interfaces of the class in table order (what it implements beyond INotifier).
    virtual TInterfaceTable InterfaceTable() { return {}; }

private:
    std::atomic<int> FRefCount{0};
};

// A holder of one interface reference.
template <class I> class TInterfaceRef {
public:
    TInterfaceRef() = default;
    explicit TInterfaceRef(I* P) : FP(P) {
        if (FP)
            FP->_AddRef();
    }
    // Takes over a reference the caller already holds (the result of a query).
    static TInterfaceRef Adopt(I* P) {
        TInterfaceRef R;
        R.FP = P;
        return R;
    }
    TInterfaceRef(const TInterfaceRef& O) : TInterfaceRef(O.FP) {}
    TInterfaceRef(TInterfaceRef&& O) noexcept : FP(std::exchange(O.FP, nullptr)) {}
    TInterfaceRef& operator=(TInterfaceRef O) noexcept {
        std::swap(FP, O.FP);
        return *this;
    }
    ~TInterfaceRef() { Reset(); }
    void Reset() {
        if (I* P = std::exchange(FP, nullptr))
            P->_Release();
    }
    I* get() const { return FP; }
    I* operator->() const { return FP; }
    explicit operator bool() const { return FP != nullptr; }

private:
    I* FP = nullptr;
};

// A desktop window class: its name, how to create one, and how to store one in (and read one
// from) a field address of that class's type.
struct HOST_EXPORT TDesktopFormClass {
    AnsiString ClassName;
    std::function<TDesktopForm*(TComponent* Owner)> Create;
    std::function<void(void* Address, TDesktopForm* Form)> Store;
    std::function<TDesktopForm*(void* Address)> Fetch;
};
template <class T> TDesktopFormClass DesktopFormClassOf(const char* ClassName) {
    return {ClassName,
            [](TComponent* Owner) -> TDesktopForm* { return TComponent::Create<T>(Owner); },
            [](void* Address, TDesktopForm* Form) {
                *static_cast<T**>(Address) = static_cast<T*>(Form);
            },
            [](void* Address) -> TDesktopForm* { return *static_cast<T**>(Address); }};
}

// The IDE holds a reference to the wizard from now until the package that registered it is
// unloaded; a menu wizard's menu text becomes an item that calls Execute.
HOST_EXPORT void RegisterPackageWizard(IOTAWizard* Wizard);
// Name is the desktop section the class's window keeps its state under; InstanceName is the
// name its field address is registered with.
HOST_EXPORT void RegisterDesktopFormClass(const TDesktopFormClass& FormClass,
                                          const AnsiString& Name, const AnsiString& InstanceName);
// Shows the window, brings it (or the dock site holding it) to the front and gives it the focus.
HOST_EXPORT void FocusWindow(TForm* Form);
// The IDE main window's frame on the screen (outer position and size); empty without one.
HOST_EXPORT QRect MainWindowBounds();

// Routine variables the IDE sets and a test may leave unset; callers test them first.
HOST_EXPORT extern void (*RegisterFieldAddress)(const AnsiString& Name, void* Address);
HOST_EXPORT extern void (*UnregisterFieldAddress)(void* Address);
HOST_EXPORT extern TCustomIniFile* (*IDEIniFile)();
