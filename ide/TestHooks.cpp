/*
 * Drives a running IDE from outside: a timer adds numbered entries to a settings section and
 * flushes them, and lines from standard input are run as menu commands. FromEnvironment reads the
 * two variables and builds the object only if at least one asks for something usable. Both paths
 * stop acting once the IDE is quitting.
 */
#include "TestHooks.h"

#include <unistd.h>

#include "Ide.h"
#include "HostServices.h"

namespace {
// The Zenquil package's engine section, as that package names it.
constexpr const char* SEngines = "Zenquil SearchEngines";
} // namespace

TTestHooks::TTestHooks(TIde& Ide) : QObject(&Ide), FIde(Ide) {}

TTestHooks* TTestHooks::FromEnvironment(TIde& Ide) {
    const QStringList Engines =
        qEnvironmentVariable("HOSTIDE_TEST_ADD_ENGINES").split(QLatin1Char(','));
    const bool Menus = qEnvironmentVariableIntValue("HOSTIDE_TEST_MENU_STDIN") != 0;
    bool IntervalOk = false;
    const int Interval = Engines.value(1).toInt(&IntervalOk);
    if (!(Engines.size() >= 2 && IntervalOk && !Engines[0].isEmpty()) && !Menus)
        return nullptr;
    auto* Hooks = new TTestHooks(Ide);
    // Tested again because the menu hook alone also gets here, without a usable engine setting.
    if (IntervalOk && !Engines[0].isEmpty()) {
        Hooks->FPrefix = Engines[0];
        bool CountOk = false;
        const int Count = Engines.value(2).toInt(&CountOk);
        // A missing or non-numeric count means no end; a count of 0 stops the timer at its first
        // tick with nothing added.
        Hooks->FCount = CountOk ? Count : -1;
        Hooks->FTimer.setInterval(std::max(Interval, 0));
        connect(&Hooks->FTimer, &QTimer::timeout, Hooks, &TTestHooks::AddEngine);
        Hooks->FTimer.start();
    }
    if (Menus) {
        Hooks->FStdin = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        connect(Hooks->FStdin.get(), &QSocketNotifier::activated, Hooks, &TTestHooks::ReadMenus);
    }
    return Hooks;
}

void TTestHooks::AddEngine() {
    if (FIde.Quitting() || FCount == 0) {
        FTimer.stop();
        return;
    }
    TCustomIniFile* Ini = IDEIniFile ? IDEIniFile() : nullptr;
    if (!Ini)
        return;
    TStringList Names;
    Ini->ReadSection(SEngines, Names);
    std::vector<std::pair<AnsiString, AnsiString>> List;
    int Highest = 0;
    const AnsiString Prefix = FromWide(FPrefix) + ' ';
    for (const AnsiString& Name : Names.Lines()) {
        List.emplace_back(Name, Ini->ReadString(SEngines, Name, ""));
        // With the prefix T, entries "T 1" and "T 3" give 3, so the next one is "T 4". Text that
        // is no number counts as 0.
        if (Name.starts_with(Prefix))
            Highest = std::max(Highest, std::atoi(Name.c_str() + Prefix.size()));
    }
    const int N = Highest + 1;
    List.emplace_back(Prefix + std::to_string(N),
                      "http://127.0.0.1/" + FromWide(FPrefix) + '/' + std::to_string(N) + "?q=%s");
    // List already holds every entry with the new one last, so the section can be erased and
    // written back whole.
    Ini->EraseSection(SEngines);
    for (const auto& [Name, Value] : List)
        Ini->WriteString(SEngines, Name, Value);
    FIde.Trace(QStringLiteral("test engine %1 %2").arg(FPrefix).arg(N));
    FIde.Settings()->Flush();
    if (FCount > 0 && --FCount == 0) {
        FTimer.stop();
        FIde.Trace(QStringLiteral("test engines done %1 %2").arg(FPrefix).arg(N));
    }
}

void TTestHooks::ReadMenus() {
    char Buffer[4096];
    const ssize_t N = ::read(STDIN_FILENO, Buffer, sizeof Buffer);
    if (N <= 0) {
        FStdin->setEnabled(false); // end of input
        return;
    }
    // A read may end in the middle of a line; the rest waits in FPending for the next read.
    FPending.append(Buffer, N);
    for (qsizetype Eol; (Eol = FPending.indexOf('\n')) >= 0;) {
        const QString Text = QString::fromUtf8(FPending.left(Eol)).trimmed();
        // Taken out before RunMenu, so that a nested call of ReadMenus could not run the same line
        // again.
        FPending.remove(0, Eol + 1);
        if (!Text.isEmpty() && !FIde.Quitting())
            FIde.RunMenu(Text);
    }
}
