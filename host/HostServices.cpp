/*
 * Keeps what packages register in one process-wide registry, and carries out focusing, window
 * bounds, editor context and messages through a hook when the host has set one, else by a plain
 * fallback. Each registration is stored with the package id current at that moment, which
 * TPackageScope sets, so that ReleasePackage can later take out that package's entries. Lookups by
 * name search from the newest entry back. The reference-counted notifier base stands apart from
 * the registry.
 */
#include "HostServices.h"

#include <QAction>
#include <QApplication>
#include <cstdio>
#include <algorithm>

#include "DesktopForm.h"
#include "HostRegistry.h"

const TGUID IBaseInterface::IID{"{7DCC0640-E3A4-4F2C-BB46-2AE106753CA1}"};
const TGUID INotifier::IID{"{44D04B6D-1D96-4D14-BE41-F8B797FA98BC}"};
const TGUID IOTAWizard::IID{"{B75C0CE0-EEA6-11D1-9504-00608CCBF153}"};
const TGUID IMenuWizard::IID{"{B75C0CE2-EEA6-11D1-9504-00608CCBF153}"};

// Null until the host sets them, so a caller has to test them before calling.
void (*RegisterFieldAddress)(const AnsiString& Name, void* Address) = nullptr;
void (*UnregisterFieldAddress)(void* Address) = nullptr;
TCustomIniFile* (*IDEIniFile)() = nullptr;

// ---------------------------------------------------------------------------------------------
// TNotifierObject

TQueryResult TNotifierObject::QueryInterface(const TGUID& IID, void** Obj) {
    if (!Obj)
        return QueryNullTarget;
    *Obj = nullptr;
    for (const TInterfaceEntry& E : InterfaceTable()) {
        if (E.IID == IID) {
            *Obj = E.Obj;
            break;
        }
    }
    // The two base interfaces are a fallback, tried only when the table gave no pointer for the
    // id.
    if (!*Obj) {
        if (IID == IBaseInterface::IID)
            *Obj = static_cast<IBaseInterface*>(this);
        else if (IID == INotifier::IID)
            *Obj = static_cast<INotifier*>(this);
        else
            return QueryNoInterface;
    }
    // This reference belongs to the caller, who gives it back with _Release. The failing paths
    // return earlier and add none.
    _AddRef();
    return QueryOk;
}

int TNotifierObject::_AddRef() {
    return ++FRefCount;
}

int TNotifierObject::_Release() {
    // Kept in a local because FRefCount is gone once the object has deleted itself.
    const int Count = --FRefCount;
    if (Count == 0)
        delete this;
    return Count;
}

// ---------------------------------------------------------------------------------------------
// Registries

namespace host {
namespace {
struct TRegistry {
    std::vector<TWizardEntry> Wizards;
    std::vector<TDesktopClassEntry> Classes;
    std::vector<TFieldAddressEntry> Fields;
    std::vector<TEditorActionRecord> EditorActions;
    TPackageId Current;
    THooks Hooks;
};
// Built on first use, so it is ready even for a registration made while static objects are still
// being initialised.
TRegistry& Registry() {
    static TRegistry R;
    return R;
}

// Moves the matching entries out of From and returns them, both parts in their old order: taking
// the a's from {a1, b1, a2} leaves {b1} and returns {a1, a2}. The order must survive because the
// lookups prefer the latest entry.
template <class V, class Pred> V TakeIf(V& From, Pred P) {
    V Taken;
    auto Keep =
        std::stable_partition(From.begin(), From.end(), [&](const auto& E) { return !P(E); });
    std::move(Keep, From.end(), std::back_inserter(Taken));
    From.erase(Keep, From.end());
    return Taken;
}
} // namespace

// The previous id is put back by the destructor, so scopes nest: with B opened inside A,
// registrations belong to A again once B ends. Scopes must therefore end in reverse order.
TPackageScope::TPackageScope(const TPackageId& Package)
    : FPrevious(std::exchange(Registry().Current, Package)) {}
TPackageScope::~TPackageScope() {
    Registry().Current = FPrevious;
}
const TPackageId& CurrentPackage() {
    return Registry().Current;
}

const std::vector<TWizardEntry>& Wizards() {
    return Registry().Wizards;
}
const std::vector<TDesktopClassEntry>& DesktopFormClasses() {
    return Registry().Classes;
}
const std::vector<TFieldAddressEntry>& FieldAddresses() {
    return Registry().Fields;
}

const TDesktopClassEntry* FindDesktopFormClass(std::string_view Name) {
    const auto& C = Registry().Classes;
    // The latest registration of a name wins.
    auto It = std::find_if(C.rbegin(), C.rend(),
                           [&](const TDesktopClassEntry& E) { return SameText(E.Name, Name); });
    // Points into the vector, so it holds only until the next class registration or release.
    return It == C.rend() ? nullptr : &*It;
}

void* FindFieldAddress(std::string_view Name) {
    const auto& F = Registry().Fields;
    auto It = std::find_if(F.rbegin(), F.rend(),
                           [&](const TFieldAddressEntry& E) { return SameText(E.Name, Name); });
    // A null result can only mean "not found", since StandardRegisterFieldAddress takes no null
    // address.
    return It == F.rend() ? nullptr : It->Address;
}

const TDesktopClassEntry* DesktopFormClassOf(const TDesktopForm* Form) {
    if (!Form)
        return nullptr;
    // This is the name of the object's own class, so a form of a derived class does not match an
    // entry for its base.
    const char* Name = Form->metaObject()->className();
    const auto& C = Registry().Classes;
    auto It = std::find_if(C.rbegin(), C.rend(),
                           [&](const TDesktopClassEntry& E) { return E.Class.ClassName == Name; });
    return It == C.rend() ? nullptr : &*It;
}

void StandardRegisterFieldAddress(const AnsiString& Name, void* Address) {
    if (!Address)
        return;
    // An address has one entry at most, and registering it again replaces the name. A name may
    // have several addresses: with "X" at P and then at Q, the lookup gives Q, and P again once Q
    // is unregistered.
    StandardUnregisterFieldAddress(Address);
    Registry().Fields.push_back({Name, Address, Registry().Current});
    if (Hooks().Registered)
        Hooks().Registered("RegisterFieldAddress", Name);
}

void StandardUnregisterFieldAddress(void* Address) {
    auto& F = Registry().Fields;
    F.erase(std::remove_if(F.begin(), F.end(),
                           [&](const TFieldAddressEntry& E) { return E.Address == Address; }),
            F.end());
}

// An empty id releases what was registered outside any package scope.
void ReleasePackage(const TPackageId& Package) {
    auto Mine = [&](const auto& E) { return E.Package == Package; };
    TakeIf(Registry().Fields, Mine);
    TakeIf(Registry().Classes, Mine);
    // The hook runs after the entries are gone, so a host that re-reads EditorActions() sees just
    // the remaining ones. It is not called when the package had none.
    if (!TakeIf(Registry().EditorActions, Mine).empty() && Registry().Hooks.EditorActionsChanged)
        Registry().Hooks.EditorActionsChanged();
    // Released outside the list: a wizard's destructor may look at the registry.
    auto Released = TakeIf(Registry().Wizards, Mine);
    Released.clear();
}

void ReleaseAll() {
    TRegistry& R = Registry();
    R.Fields.clear();
    R.Classes.clear();
    R.EditorActions.clear();
    // Cleared before the wizards are released, so their destructors can no longer call into the
    // host.
    R.Hooks = {};
    auto Released = std::move(R.Wizards);
    R.Wizards.clear();
    Released.clear();
}

THooks& Hooks() {
    return Registry().Hooks;
}

const std::vector<TEditorActionRecord>& EditorActions() {
    return Registry().EditorActions;
}

} // namespace host

// ---------------------------------------------------------------------------------------------
// Services

void RegisterPackageWizard(IOTAWizard* Wizard) {
    if (!Wizard)
        return;
    // Stored before the hook runs, so the hook already finds the wizard in Wizards(). Duplicates
    // are not filtered: registering a wizard twice makes two entries.
    host::Registry().Wizards.push_back({TInterfaceRef<IOTAWizard>(Wizard), host::CurrentPackage()});
    if (host::Hooks().Registered)
        host::Hooks().Registered("RegisterPackageWizard", Wizard->GetIDString());
}

void RegisterDesktopFormClass(const TDesktopFormClass& FormClass, const AnsiString& Name,
                              const AnsiString& InstanceName) {
    // An earlier entry of the same name stays in the list and is found again once the later one's
    // package is released.
    host::Registry().Classes.push_back({FormClass, Name, InstanceName, host::CurrentPackage()});
    if (host::Hooks().Registered)
        host::Hooks().Registered("RegisterDesktopFormClass", Name);
}

void FocusWindow(TForm* Form) {
    if (!Form)
        return;
    if (host::Hooks().FocusWindow) {
        host::Hooks().FocusWindow(Form);
        return;
    }
    // The outer window comes first: a docked form shows on screen only if the window around it is
    // shown.
    QWidget* Window = Form->window();
    Window->show();
    Form->show();
    Window->raise();
    Window->activateWindow();
    // Returns the focus to the child that had it last. If that is the form itself or there is
    // none, the form takes the focus.
    QWidget* Focus = Form->focusWidget();
    if (Focus && Form->isAncestorOf(Focus))
        Focus->setFocus(Qt::ActiveWindowFocusReason);
    else
        Form->setFocus(Qt::ActiveWindowFocusReason);
}

QRect MainWindowBounds() {
    return host::Hooks().MainWindowBounds ? host::Hooks().MainWindowBounds() : QRect();
}

TEditorContext ActiveEditorContext() {
    return host::Hooks().EditorContext ? host::Hooks().EditorContext() : TEditorContext{};
}

void RegisterEditorAction(const TEditorActionEntry& Entry) {
    if (!Entry.Action)
        return;
    // Registering an action again moves it to the end under the current package instead of listing
    // it twice. EditorActionsChanged then runs twice, for the removal and for the addition.
    UnregisterEditorAction(Entry.Action);
    host::Registry().EditorActions.push_back({Entry, host::CurrentPackage()});
    if (host::Hooks().Registered)
        host::Hooks().Registered("RegisterEditorAction", FromWide(Entry.Action->text()));
    if (host::Hooks().EditorActionsChanged)
        host::Hooks().EditorActionsChanged();
}

void UnregisterEditorAction(QAction* Action) {
    // The pointer is only compared, not followed. An action that was not registered changes
    // nothing and calls no hook.
    auto Taken = host::TakeIf(host::Registry().EditorActions,
                              [&](const host::TEditorActionRecord& R) { return R.Entry.Action == Action; });
    if (!Taken.empty() && host::Hooks().EditorActionsChanged)
        host::Hooks().EditorActionsChanged();
}

void ShowHostMessage(const AnsiString& Text, bool Error) {
    if (host::Hooks().Message) {
        host::Hooks().Message(Text, Error);
        return;
    }
    // Passed as an argument, not as the format, so that a percent sign in the text prints as it
    // stands.
    std::fprintf(stderr, "%s\n", Text.c_str());
}
