#pragma once
// Test hooks of the IDE, each switched on by an environment variable (listed by --help); when
// none is set nothing here exists.
//   HOSTIDE_TEST_ADD_ENGINES=PREFIX,MS[,COUNT]
//       every MS milliseconds (0: one after the other) adds the engine "PREFIX N" (N one more
//       than the highest there) to the Zenquil package's engine list the way the package stores
//       it, the section erased and written again, and saves the settings at once; traces
//       "test engine PREFIX N" before that save and "test engines done PREFIX N" after COUNT.
//   HOSTIDE_TEST_MENU_STDIN=1
//       every line read from stdin chooses that menu item, as --run-menu does.
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

class TIde;

class TTestHooks : public QObject {
public:
    // nullptr when no hook is switched on; otherwise a child of Ide.
    static TTestHooks* FromEnvironment(TIde& Ide);

private:
    explicit TTestHooks(TIde& Ide);
    void AddEngine();
    void ReadMenus();

    TIde& FIde;
    QString FPrefix;
    int FCount = -1; // engines still to add; negative: no end
    QTimer FTimer;
    std::unique_ptr<QSocketNotifier> FStdin;
    QByteArray FPending;
};
