#pragma once
// The IDE's side of the host services: what packages registered (and which package each came
// from), the hooks through which the IDE carries out FocusWindow and docking, and releasing
// everything a package registered when it is unloaded.
#include <QRect>
#include <functional>
#include <vector>

#include "HostExport.h"
#include "EditorService.h"
#include "HostServices.h"

class TDockableForm;

namespace host {

// Identifies a package: the IDE passes the same text while the package registers and when it
// releases it. Registrations made outside any package scope carry an empty id.
using TPackageId = AnsiString;

struct TWizardEntry {
    TInterfaceRef<IOTAWizard> Wizard;
    TPackageId Package;
};
struct TDesktopClassEntry {
    TDesktopFormClass Class;
    AnsiString Name;         // desktop section of its windows
    AnsiString InstanceName; // name of its field address
    TPackageId Package;
};
struct TEditorActionRecord {
    TEditorActionEntry Entry;
    TPackageId Package;
};
struct TFieldAddressEntry {
    AnsiString Name;
    void* Address;
    TPackageId Package;
};

// Registrations made while a scope lives are tagged with its package.
class HOST_EXPORT TPackageScope {
public:
    explicit TPackageScope(const TPackageId& Package);
    ~TPackageScope();
    TPackageScope(const TPackageScope&) = delete;
    TPackageScope& operator=(const TPackageScope&) = delete;

private:
    TPackageId FPrevious;
};
HOST_EXPORT const TPackageId& CurrentPackage();

HOST_EXPORT const std::vector<TWizardEntry>& Wizards();
HOST_EXPORT const std::vector<TDesktopClassEntry>& DesktopFormClasses();
HOST_EXPORT const std::vector<TFieldAddressEntry>& FieldAddresses();
HOST_EXPORT const std::vector<TEditorActionRecord>& EditorActions();
// The class registered for a desktop section, or nullptr.
HOST_EXPORT const TDesktopClassEntry* FindDesktopFormClass(std::string_view Name);
// The address registered under Name, or nullptr.
HOST_EXPORT void* FindFieldAddress(std::string_view Name);
// The registered class Form is an instance of (by class name), or nullptr.
HOST_EXPORT const TDesktopClassEntry* DesktopFormClassOf(const TDesktopForm* Form);

// The IDE's implementations of the two field-address routines; it points RegisterFieldAddress
// and UnregisterFieldAddress at these.
HOST_EXPORT void StandardRegisterFieldAddress(const AnsiString& Name, void* Address);
HOST_EXPORT void StandardUnregisterFieldAddress(void* Address);

// Drops every wizard (releasing the IDE's reference), window class and field address the
// package registered. Called after the package's finalisation and before its library closes.
HOST_EXPORT void ReleasePackage(const TPackageId& Package);
// Drops every registration and hook (the IDE at exit, tests between cases).
HOST_EXPORT void ReleaseAll();

// Where a desktop window sits: docked into a named dock site, or floating at Bounds (the
// outer window's position and size). Read from and written to the desktop file by the base
// desktop form.
struct TWindowPlacement {
    bool Visible = false;
    bool Docked = false;
    AnsiString DockSite; // "Left", "Right", "Bottom" in the stand-in IDE
    QRect Bounds;        // floating: outer window; docked: the window's size in its site
};

// What the IDE carries out for the host services; unset hooks fall back to plain window
// operations on the form itself (the form is then its own top-level window).
struct THooks {
    std::function<void(TForm* Form)> FocusWindow;
    std::function<QRect()> MainWindowBounds;
    // Docks or floats the window as given and applies the rest of the placement.
    std::function<void(TDesktopForm* Form, const TWindowPlacement& Placement)> PlaceWindow;
    // One of a dockable window's dock actions was toggled.
    std::function<void(TDockableForm* Form)> DockActionsChanged;
    // A desktop window's base destroy step ran (it is still whole).
    std::function<void(TDesktopForm* Form)> FormDestroying;
    // After each registration: the service ("RegisterPackageWizard", "RegisterDesktopFormClass",
    // "RegisterFieldAddress") and what was registered (wizard id, section, name).
    std::function<void(const char* Service, const AnsiString& Name)> Registered;
    // The editor service: the active editor's context, the added actions changed (one was
    // registered or released: the host re-reads EditorActions()), and a message line.
    std::function<TEditorContext()> EditorContext;
    std::function<void()> EditorActionsChanged;
    std::function<void(const AnsiString& Text, bool Error)> Message;
};
HOST_EXPORT THooks& Hooks();

} // namespace host

namespace host {
// Bounds moved onto the available area of the screen they overlap most (the primary screen
// when none): a window restored where no screen is any more must still be reachable.
HOST_EXPORT QRect FitOnScreen(const QRect& Bounds);
} // namespace host
