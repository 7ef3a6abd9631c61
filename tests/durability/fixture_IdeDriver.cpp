// A package that drives the IDE for the durability tests and scripts/killtest, each driver
// switched on by an environment variable:
//   ZQTEST_ADD_ENGINES=PREFIX,MS[,COUNT]
//       every MS milliseconds (0: one after the other) adds the engine "PREFIX N" (N one more
//       than the highest there) to the add-in's engine list the way the add-in stores it and
//       saves the IDE's settings file at once (its UpdateFile); prints "trace: test engine PREFIX
//       N" before that save and "trace: test engines done PREFIX N" after COUNT of them.
//   ZQTEST_MENU_STDIN=1
//       every line read from stdin chooses the IDE's menu item of that text.
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

#include "HostServices.h"
#include "PackageAPI.h"

namespace {
void Print(FILE* To, const QString& Line) {
    std::fprintf(To, "%s\n", Line.toUtf8().constData());
    std::fflush(To);
}

QAction* FindAction(const QList<QAction*>& Actions, const QString& Text) {
    for (QAction* A : Actions) {
        if (A->isSeparator())
            continue;
        if (A->text() == Text)
            return A;
        if (QMenu* M = A->menu())
            if (QAction* Found = FindAction(M->actions(), Text))
                return Found;
    }
    return nullptr;
}

// Released with the package, timer and notifier included, before its library closes.
class TIdeDriver : public TNotifierObject, public IOTAWizard {
public:
    TIdeDriver() {
        const QStringList Engines = qEnvironmentVariable("ZQTEST_ADD_ENGINES").split(',');
        bool IntervalOk = false;
        const int Interval = Engines.value(1).toInt(&IntervalOk);
        if (Engines.size() >= 2 && IntervalOk && !Engines[0].isEmpty()) {
            FPrefix = Engines[0];
            bool CountOk = false;
            const int Count = Engines.value(2).toInt(&CountOk);
            FCount = CountOk ? Count : -1;
            FTimer.setInterval(std::max(Interval, 0));
            QObject::connect(&FTimer, &QTimer::timeout, [this] { AddEngine(); });
            FTimer.start();
        }
        if (qEnvironmentVariableIntValue("ZQTEST_MENU_STDIN") != 0) {
            FStdin = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
            QObject::connect(FStdin.get(), &QSocketNotifier::activated, [this] { ReadMenus(); });
        }
    }
    AnsiString GetIDString() override { return "Test.IdeDriver"; }
    AnsiString GetName() override { return "Test.IdeDriver"; }
    TWizardFlags GetState() override { return WizardStateOf(WizardEnabled); }
    void Execute() override {}

protected:
    TInterfaceTable InterfaceTable() override {
        return {{IOTAWizard::IID, static_cast<IOTAWizard*>(this)}};
    }

private:
    // In one use of the IDE's file, as the add-in's Configure dialog does (two uses would let
    // the other IDE's engines come in between and look removed): the list read, the section
    // erased and the list written again with one engine more.
    void AddEngine() {
        TCustomIniFile* Ini = IDEIniFile ? IDEIniFile() : nullptr;
        if (FCount == 0 || !Ini)
            return;
        const AnsiString Section = "Zenquil SearchEngines";
        TStringList Names;
        Ini->ReadSection(Section, Names);
        std::vector<std::pair<AnsiString, AnsiString>> List;
        const AnsiString Prefix = FromWide(FPrefix) + ' ';
        int Highest = 0;
        for (const AnsiString& Name : Names.Lines()) {
            List.emplace_back(Name, Ini->ReadString(Section, Name, ""));
            if (Name.starts_with(Prefix))
                Highest = std::max(Highest, std::atoi(Name.c_str() + Prefix.size()));
        }
        const int N = Highest + 1;
        List.emplace_back(Prefix + std::to_string(N), "http://127.0.0.1/" + FromWide(FPrefix) +
                                                          '/' + std::to_string(N) + "?q=%s");
        Ini->EraseSection(Section);
        for (const auto& [Name, Value] : List)
            Ini->WriteString(Section, Name, Value);
        Print(stdout, QStringLiteral("trace: test engine %1 %2").arg(FPrefix).arg(N));
        Ini->UpdateFile();
        if (FCount > 0 && --FCount == 0) {
            FTimer.stop();
            Print(stdout, QStringLiteral("trace: test engines done %1 %2").arg(FPrefix).arg(N));
        }
    }

    void ReadMenus() {
        char Buffer[4096];
        const ssize_t N = ::read(STDIN_FILENO, Buffer, sizeof Buffer);
        if (N <= 0) {
            FStdin->setEnabled(false); // end of input
            return;
        }
        FPending.append(Buffer, N);
        for (qsizetype Eol; (Eol = FPending.indexOf('\n')) >= 0;) {
            const QString Text = QString::fromUtf8(FPending.left(Eol)).trimmed();
            FPending.remove(0, Eol + 1);
            if (!Text.isEmpty())
                ChooseMenu(Text);
        }
    }

    // As a user would: each menu is opened (the IDE brings its items up to date then) before
    // the item is chosen.
    static void ChooseMenu(const QString& Text) {
        QMainWindow* Main = nullptr;
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* M = qobject_cast<QMainWindow*>(W); M && M->menuBar())
                Main = M;
        if (!Main)
            return Print(stderr, QStringLiteral("test driver: no main window"));
        for (QAction* A : Main->menuBar()->actions())
            if (QMenu* M = A->menu())
                emit M->aboutToShow();
        QAction* Item = FindAction(Main->menuBar()->actions(), Text);
        if (!Item || !Item->isEnabled())
            return Print(stderr,
                         QStringLiteral("test driver: no menu item \"%1\" to choose").arg(Text));
        Item->trigger();
    }

    QString FPrefix;
    int FCount = -1; // engines still to add; negative: no end
    QTimer FTimer;
    std::unique_ptr<QSocketNotifier> FStdin;
    QByteArray FPending;
};
} // namespace

PACKAGE_EXPORT void Register() {
    RegisterPackageWizard(new TIdeDriver);
}
