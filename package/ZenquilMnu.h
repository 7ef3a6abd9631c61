#pragma once
// Registration with the IDE and the menu wizard that opens the search window.
#include "EditorService.h"
#include "HostServices.h"
#include "PackageAPI.h"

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

// What a search from the editor looks for: the selection's first line, trimmed, or else the
// word at the caret; at most 1,000 bytes, cut at a character boundary.
AnsiString EditorSearchText(const TEditorContext& Context);
// The editor's menu text for that search: the text elided to 40 characters.
QString EditorSearchMenuText(const AnsiString& Text);

// Called once by the IDE after loading the package.
PACKAGE_EXPORT void Register();
// The unit's unload step, run first when the package is unloaded.
void ZenquilMnuFinalization();
