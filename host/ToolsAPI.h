#pragma once
// What an add-in may call in the IDE: the wizard interfaces, registration of wizards, desktop
// window classes and field addresses, focusing a window, and the settings file.
#include <QUuid>
#include <atomic>
#include <functional>

#include "HostExport.h"
#include "IniFiles.h"
#include "SysUtils.h"

class TForm;
class TDesktopForm;
class TComponent;

using TGUID = QUuid;
using HRESULT = long;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_NOINTERFACE = long(0x80004002L);

struct HOST_EXPORT IInterface {
    virtual HRESULT QueryInterface(const TGUID& IID, void** Obj) = 0;
    virtual int _AddRef() = 0;
    virtual int _Release() = 0;

protected:
    ~IInterface() = default;
};

struct HOST_EXPORT IOTANotifier : IInterface {
    virtual void AfterSave() = 0;
    virtual void BeforeSave() = 0;
    virtual void Destroyed() = 0;
    virtual void Modified() = 0;

protected:
    ~IOTANotifier() = default;
};

enum TWizardStateItem { wsEnabled = 0, wsChecked = 1 };
using TWizardState = unsigned;  // a set: bit n is member n
constexpr TWizardState WizardStateOf(TWizardStateItem I) { return 1u << I; }

struct HOST_EXPORT IOTAWizard : IOTANotifier {
    static const TGUID IID;  // {B75C0CE0-EEA6-11D1-9504-00608CCBF153}
    virtual AnsiString GetIDString() = 0;
    virtual AnsiString GetName() = 0;
    virtual TWizardState GetState() = 0;
    virtual void Execute() = 0;

protected:
    ~IOTAWizard() = default;
};

struct HOST_EXPORT IOTAMenuWizard : IOTAWizard {
    static const TGUID IID;  // {B75C0CE2-EEA6-11D1-9504-00608CCBF153}
    virtual AnsiString GetMenuText() = 0;

protected:
    ~IOTAMenuWizard() = default;
};

HOST_EXPORT extern const TGUID IID_IInterface;

// Reference-counted base of wizards: answers queries for the interfaces it lists and has the
// empty notifier operations. It frees itself when the last reference goes.
class HOST_EXPORT TNotifierObject {
public:
    TNotifierObject() = default;
    virtual ~TNotifierObject() = default;
    int RefCount() const { return FRefCount.load(); }

protected:
    HRESULT DoQueryInterface(const TGUID& IID, void** Obj,
                             std::initializer_list<std::pair<TGUID, void*>> Table);
    int DoAddRef() { return ++FRefCount; }
    int DoRelease();

    void AfterSave() {}
    void BeforeSave() {}
    void Destroyed() {}
    void Modified() {}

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
    TInterfaceRef(const TInterfaceRef& O) : TInterfaceRef(O.FP) {}
    TInterfaceRef& operator=(TInterfaceRef O) {
        std::swap(FP, O.FP);
        return *this;
    }
    ~TInterfaceRef() {
        if (FP)
            FP->_Release();
    }
    I* get() const { return FP; }
    I* operator->() const { return FP; }
    explicit operator bool() const { return FP != nullptr; }

private:
    I* FP = nullptr;
};

// A desktop window class: its name and how to create one and store it in a field address.
struct HOST_EXPORT TDesktopFormClass {
    AnsiString ClassName;
    std::function<TDesktopForm*(TComponent* Owner)> Create;
    std::function<void(void* Address, TDesktopForm* Form)> Store;
};
template <class T> TDesktopFormClass DesktopFormClassOf(const char* ClassName) {
    return {ClassName, [](TComponent* Owner) -> TDesktopForm* { return TComponent::Create<T>(Owner); },
            [](void* Address, TDesktopForm* Form) {
                *static_cast<T**>(Address) = static_cast<T*>(Form);
            }};
}

HOST_EXPORT void RegisterPackageWizard(IOTAWizard* Wizard);
HOST_EXPORT void RegisterDesktopFormClass(const TDesktopFormClass& FormClass,
                                          const AnsiString& Name, const AnsiString& InstanceName);
HOST_EXPORT void FocusWindow(TForm* Form);

// Routine variables the IDE sets and a test may leave unset; callers test them first.
HOST_EXPORT extern void (*RegisterFieldAddress)(const AnsiString& Name, void* Address);
HOST_EXPORT extern void (*UnregisterFieldAddress)(void* Address);
HOST_EXPORT extern TCustomIniFile* (*IDEIniFile)();
