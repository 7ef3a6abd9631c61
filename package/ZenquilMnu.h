#pragma once
// Registration with the IDE and the menu wizard that opens the search window.
#include "PackageAPI.h"
#include "HostServices.h"

class TZenquil : public TNotifierObject, public IMenuWizard {
public:
    AnsiString GetIDString() override;
    AnsiString GetName() override;
    TWizardFlags GetState() override;
    void Execute() override;
    AnsiString GetMenuText() override;

protected:
    TInterfaceTable InterfaceTable() override;
};

// Called once by the IDE after loading the package.
PACKAGE_EXPORT void Register();
// The unit's unload step, run first when the package is unloaded.
void ZenquilMnuFinalization();
