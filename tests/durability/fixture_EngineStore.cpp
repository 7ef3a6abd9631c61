// A package for the IDE-level tests of the engine store: "&Store Engines" saves the engines
// listed in $ZQTEST_ENGINES_IN through the IDE's settings file, "&Dump Engines" loads them
// back and writes them to $ZQTEST_ENGINES_OUT. Both files hold one engine per line as
// base64(name) " " base64(search string), so any byte survives the trip through them.
#include <QByteArray>
#include <QFile>

#include "PackageAPI.h"
#include "SearchEngines.h"
#include "HostServices.h"

namespace {
class TEngineStoreDriver : public TNotifierObject, public IMenuWizard {
public:
    explicit TEngineStoreDriver(bool Store) : FStore(Store) {}
    AnsiString GetIDString() override { return FStore ? "Test.StoreEngines" : "Test.DumpEngines"; }
    AnsiString GetName() override { return GetIDString(); }
    TWizardFlags GetState() override { return WizardStateOf(WizardEnabled); }
    AnsiString GetMenuText() override { return FStore ? "&Store Engines" : "&Dump Engines"; }
    void Execute() override {
        TStringList Engines;
        if (FStore) {
            QFile In(qEnvironmentVariable("ZQTEST_ENGINES_IN"));
            if (!In.open(QIODevice::ReadOnly))
                throw Exception("no engines to store");
            for (const QByteArray& Line : In.readAll().split('\n')) {
                const QList<QByteArray> Parts = Line.split(' ');
                if (Parts.size() == 2)
                    Engines.SetValues(QByteArray::fromBase64(Parts[0]).toStdString(),
                                      QByteArray::fromBase64(Parts[1]).toStdString());
            }
            SaveSearchEngines(Engines);
            return;
        }
        LoadSearchEngines(Engines);
        QByteArray Out;
        for (int i = 0; i < Engines.Count(); ++i)
            Out += QByteArray::fromStdString(Engines.Names(i)).toBase64() + ' ' +
                   QByteArray::fromStdString(Engines.ValueFromIndex(i)).toBase64() + '\n';
        QFile F(qEnvironmentVariable("ZQTEST_ENGINES_OUT"));
        if (!F.open(QIODevice::WriteOnly) || F.write(Out) != Out.size())
            throw Exception("cannot write the engines out");
    }

protected:
    TInterfaceTable InterfaceTable() override {
        return {{IMenuWizard::IID, static_cast<IMenuWizard*>(this)},
                {IOTAWizard::IID, static_cast<IOTAWizard*>(this)}};
    }

private:
    bool FStore;
};
} // namespace

PACKAGE_EXPORT void Register() {
    RegisterPackageWizard(new TEngineStoreDriver(true));
    RegisterPackageWizard(new TEngineStoreDriver(false));
}
