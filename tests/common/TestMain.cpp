/*
 * Collects the factories that test classes register during static initialisation, then prepares
 * the environment, creates the Qt and Application objects and passes the chosen classes to QTest
 * one after another. Each class gets a fresh object, destroyed before the next is made.
 */
#include "TestMain.h"

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "Form.h"
#include "QtStartup.h"
#include "TestSupport.h"

namespace zqtest {
namespace {
// A function-local static is built on first use, so registrations from other files' static
// initialisers cannot reach an unconstructed vector.
std::vector<std::pair<const char*, Factory>>& Registry() {
    static std::vector<std::pair<const char*, Factory>> R;
    return R;
}
} // namespace
int RegisterTestClass(const char* Name, Factory F) {
    Registry().emplace_back(Name, std::move(F));
    return int(Registry().size());
}
} // namespace zqtest

int main(int argc, char** argv) {
    zqsupport::PrepareQtStart();
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        static char Runtime[] = "/tmp/zq-runtime-XXXXXX";
        if (mkdtemp(Runtime))
            qputenv("XDG_RUNTIME_DIR", Runtime);
    }
    QApplication App(argc, argv);
    Application = new TApplication;
    zqtest::InstallExceptionRecorder();

    // "-class Name" picks one class; the remaining arguments go to QTest as usual.
    const char* Only = nullptr;
    std::vector<char*> Args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-class") == 0 && i + 1 < argc)
            Only = argv[++i];
        else
            Args.push_back(argv[i]);
    }
    int Failed = 0;
    for (auto& [Name, Make] : zqtest::Registry()) {
        if (Only && std::strcmp(Only, Name) != 0)
            continue;
        std::unique_ptr<QObject> T(Make());
        Failed += QTest::qExec(T.get(), int(Args.size()), Args.data());
    }
    delete Application;
    Application = nullptr;
    // The sum is folded to 0 or 1 because an exit status keeps only eight bits: 256 failures would
    // otherwise read as success.
    return Failed ? 1 : 0;
}
