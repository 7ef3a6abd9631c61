// A package whose Register registers a wizard and then fails.
#include "PackageAPI.h"
#include "HostServices.h"

namespace {
// Offers a host a package that fails halfway: Register hands over a complete wizard and then
// throws, so the host is left holding something from a package it must turn away.
class TFailingWizard : public TNotifierObject, public IMenuWizard {
public:
    AnsiString GetIDString() override { return "Test.Failing"; }
    AnsiString GetName() override { return "Test.Failing"; }
    TWizardFlags GetState() override { return WizardStateOf(WizardEnabled); }
    void Execute() override {}
    AnsiString GetMenuText() override { return "&Failing"; }

protected:
    TInterfaceTable InterfaceTable() override {
        return {{IMenuWizard::IID, static_cast<IMenuWizard*>(this)},
                {IOTAWizard::IID, static_cast<IOTAWizard*>(this)}};
    }
};
} // namespace

PACKAGE_EXPORT void Register() {
    // The wizard goes in before the throw; the other way round, the failure would leave nothing to
    // take back.
    RegisterPackageWizard(new TFailingWizard);
    throw Exception("the test package refuses to register");
}
