// A package whose Register registers a wizard and then fails.
#include "PackageAPI.h"
#include "ToolsAPI.h"

namespace {
class TFailingWizard : public TNotifierObject, public IOTAMenuWizard {
public:
    AnsiString GetIDString() override { return "Test.Failing"; }
    AnsiString GetName() override { return "Test.Failing"; }
    TWizardState GetState() override { return WizardStateOf(wsEnabled); }
    void Execute() override {}
    AnsiString GetMenuText() override { return "&Failing"; }

protected:
    TInterfaceTable InterfaceTable() override {
        return {{IOTAMenuWizard::IID, static_cast<IOTAMenuWizard*>(this)},
                {IOTAWizard::IID, static_cast<IOTAWizard*>(this)}};
    }
};
} // namespace

PACKAGE_EXPORT void Register() {
    RegisterPackageWizard(new TFailingWizard);
    throw Exception("the test package refuses to register");
}
