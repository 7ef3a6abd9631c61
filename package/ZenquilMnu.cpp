#include "ZenquilMnu.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "SearchEngines.h"
#include "ZenquilFrm.h"

namespace {
AnsiString SMenuText() {
    return FromWide(QCoreApplication::translate("ZenquilMnu", "&Web search..."));
}

constexpr const char* WizardId = "Quarvel.WebSearch";

// A main window tall enough would put the new window below the bottom of the screen, where
// nobody could see or reach it; it is moved up until it fits (no higher than the area's top).
void MoveUpOntoScreen(TZenquilForm* Form, const QRect& MainWindow) {
    const QScreen* Screen = QGuiApplication::screenAt(MainWindow.center());
    if (!Screen)
        Screen = QGuiApplication::primaryScreen();
    if (!Screen)
        return;
    const QRect Area = Screen->availableGeometry();
    const int Height = Form->frameGeometry().height();
    if (Form->y() + Height - 1 > Area.bottom())
        Form->move(Form->x(), std::max(Area.top(), Area.bottom() - Height + 1));
}
} // namespace

AnsiString TZenquil::GetIDString() {
    return WizardId;
}

AnsiString TZenquil::GetName() {
    return WizardId;
}

TWizardFlags TZenquil::GetState() {
    return WizardStateOf(WizardEnabled);
}

AnsiString TZenquil::GetMenuText() {
    return SMenuText();
}

TNotifierObject::TInterfaceTable TZenquil::InterfaceTable() {
    return {{IMenuWizard::IID, static_cast<IMenuWizard*>(this)},
            {IOTAWizard::IID, static_cast<IOTAWizard*>(this)}};
}

void TZenquil::Execute() {
    if (!ZenquilForm) {
        ZenquilForm = TComponent::Create<TZenquilForm>(Application);
        const QRect MainWindow = MainWindowBounds();
        ZenquilForm->move(10, ZenquilForm->y());
        ZenquilForm->move(ZenquilForm->x(), MainWindow.y() + MainWindow.height() + 10);
        MoveUpOntoScreen(ZenquilForm, MainWindow);
    }
    FocusWindow(ZenquilForm);
}

void Register() {
    if (RegisterFieldAddress)
        RegisterFieldAddress(CIniSection(), &ZenquilForm);
    RegisterDesktopFormClass(DesktopFormClassOf<TZenquilForm>("TZenquilForm"), CIniSection(),
                             CIniSection());
    // The IDE's reference keeps the wizard alive; ours lasts only for the call.
    const TInterfaceRef<IOTAWizard> Wizard(new TZenquil);
    RegisterPackageWizard(Wizard.get());
}

void ZenquilMnuFinalization() {
    if (UnregisterFieldAddress)
        UnregisterFieldAddress(&ZenquilForm);
    if (ZenquilForm) {
        ZenquilForm->Free();
        ZenquilForm = nullptr;
    }
}
