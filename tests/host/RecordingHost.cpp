/*
 * Stands in for the IDE and writes down what it is asked to do. The constructor empties the shared
 * log and field list, optionally points the two routine variables at the free recorders, and
 * installs the hooks; the destructor runs the unload step and releases the registrations. Log and
 * fields are static because the free recorders have no host object to reach, while focused windows
 * are kept per host.
 */
#include "RecordingHost.h"

#include <algorithm>

#include "DesktopForm.h"
#include "ZenquilFrm.h"
#include "ZenquilMnu.h"

namespace {

void RecordRegister(const AnsiString& Name, void* Address) {
    RecordingHost::Log().push_back("RegisterFieldAddress " + Name);
    RecordingHost::Fields().emplace_back(Name, Address);
}
void RecordUnregister(void* Address) {
    RecordingHost::Log().push_back("UnregisterFieldAddress");
    // Entries are matched by address alone, so every name registered for that address goes at
    // once.
    auto& F = RecordingHost::Fields();
    F.erase(std::remove_if(F.begin(), F.end(), [&](const auto& E) { return E.second == Address; }),
            F.end());
}
} // namespace

std::vector<std::string>& RecordingHost::Log() {
    static std::vector<std::string> L;
    return L;
}
std::vector<std::pair<std::string, void*>>& RecordingHost::Fields() {
    static std::vector<std::pair<std::string, void*>> F;
    return F;
}

RecordingHost::RecordingHost(bool SetRoutines) {
    Log().clear();
    Fields().clear();
    if (SetRoutines) {
        RegisterFieldAddress = &RecordRegister;
        UnregisterFieldAddress = &RecordUnregister;
    }
    host::THooks& H = host::Hooks();
    H.Registered = [](const char* Service, const AnsiString& Name) {
        Log().push_back(std::string(Service) + " " + Name);
    };
    H.MainWindowBounds = [this] { return MainWindow; };
    H.FocusWindow = [this](TForm* F) {
        Log().push_back("FocusWindow");
        Focused.push_back(F);
    };
    H.FormDestroying = [](TDesktopForm* F) { Log().push_back("FormDestroy " + F->DesktopSection); };
}

// The routine variables are cleared last, so the unload step still runs with them set.
RecordingHost::~RecordingHost() {
    // What the IDE does when the package goes: its unload step, then its registrations.
    ZenquilMnuFinalization();
    host::ReleaseAll();
    RegisterFieldAddress = nullptr;
    UnregisterFieldAddress = nullptr;
}
