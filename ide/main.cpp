// hostide: the stand-in IDE that loads add-in packages.
#include <QApplication>
#include <csignal>
#include <cstdio>
#include <memory>

#include "Forms.h"
#include "Ide.h"

int main(int argc, char** argv) {
    QStringList Args;
    for (int i = 1; i < argc; ++i)
        Args << QString::fromLocal8Bit(argv[i]);
    QString Error;
    const std::optional<TIdeOptions> Options = ParseIdeOptions(Args, Error);
    if (!Options) {
        std::fprintf(stderr, "hostide: %s\nTry 'hostide --help'.\n", Error.toUtf8().constData());
        return 2;
    }
    if (Options->ShowHelp) {
        std::fputs(IdeUsage().toUtf8().constData(), stdout);
        return 0;
    }
    if (Options->ShowVersion) {
        std::printf("hostide %s\n", HOSTIDE_VERSION);
        return 0;
    }

    // A write beyond the file size limit must fail as a write, not end the IDE with every
    // unsaved change.
    std::signal(SIGXFSZ, SIG_IGN);

    // The web engine, loaded later from a package, shares OpenGL contexts with the IDE.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication App(argc, argv);
    QApplication::setApplicationName(QStringLiteral("hostide"));
    QApplication::setApplicationVersion(QStringLiteral(HOSTIDE_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    const auto TheApplication = std::make_unique<TApplication>();

    TIde Ide(*Options);
    return Ide.Run();
}
