// A package for the IDE-level tests: its menu item types the next query ("search1",
// "search2", ...) into the search window's query box and presses Enter there, as a user would.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "PackageAPI.h"
#include "HostServices.h"

namespace {
// Adds a menu item that finds the search window's query box by object name, replaces its text with
// a numbered query and sends it Return. The counter lives in the single registered wizard, so
// successive choices give search1, search2 and so on. Without a search window it throws before the
// counter moves.
class TSearchDriver : public TNotifierObject, public IMenuWizard {
public:
    AnsiString GetIDString() override { return "Test.SearchDriver"; }
    AnsiString GetName() override { return "Test.SearchDriver"; }
    TWizardFlags GetState() override { return WizardStateOf(WizardEnabled); }
    AnsiString GetMenuText() override { return "Drive &Search"; }
    void Execute() override {
        QComboBox* Query = nullptr;
        // There is no break, so with several such windows the last one decides.
        for (QWidget* W : QApplication::allWidgets())
            if (W->objectName() == QLatin1String("ZenquilForm"))
                Query = W->findChild<QComboBox*>(QStringLiteral("cmbxQuery"));
        if (!Query || !Query->lineEdit())
            throw Exception("there is no search window to type into");
        QLineEdit* Edit = Query->lineEdit();
        Edit->setFocus();
        Edit->setText(QStringLiteral("search%1").arg(++FSearches));
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QKeyEvent Release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        // sendEvent delivers at once, so events on the stack suffice and the press is handled
        // before the release.
        QCoreApplication::sendEvent(Edit, &Press);
        QCoreApplication::sendEvent(Edit, &Release);
    }

protected:
    TInterfaceTable InterfaceTable() override {
        return {{IMenuWizard::IID, static_cast<IMenuWizard*>(this)},
                {IOTAWizard::IID, static_cast<IOTAWizard*>(this)}};
    }

private:
    int FSearches = 0;
};
} // namespace

PACKAGE_EXPORT void Register() {
    RegisterPackageWizard(new TSearchDriver);
}
