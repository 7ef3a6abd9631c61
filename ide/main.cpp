// hostide: the stand-in IDE that loads add-in packages.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <csignal>
#include <cstdio>
#include <memory>

#include "Form.h"
#include "Ide.h"

namespace {
// Qt's own texts (message box buttons, the line edit's menu) and the IDE's and its packages'
// texts, in the language of --lang or else of the user's locale. English needs no file.
void InstallTranslations(const TIdeOptions& Options, QApplication& App) {
    const QLocale Locale =
        Options.Language.isEmpty() ? QLocale::system() : QLocale(Options.Language);
    if (!Options.Language.isEmpty())
        QLocale::setDefault(Locale);
    const std::pair<QString, QString> Catalogues[] = {
        {QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)},
        {QStringLiteral("zenquil"), TranslationsDirectory()}};
    for (const auto& [Name, Folder] : Catalogues) {
        auto* T = new QTranslator(&App);
        if (T->load(Locale, Name, QStringLiteral("_"), Folder) && App.installTranslator(T)) {
            if (Options.Trace)
                std::printf("trace: translation %s\n", T->filePath().toUtf8().constData());
        } else {
            delete T;
        }
    }
    std::fflush(stdout);
}
} // namespace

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

    if (const QString Same = SameFileError(
            Options->SettingsFile.isEmpty() ? DefaultSettingsFile() : Options->SettingsFile,
            Options->DesktopFile.isEmpty() ? DefaultDesktopFile() : Options->DesktopFile);
        !Same.isEmpty()) {
        std::fprintf(stderr, "hostide: %s\n", Same.toUtf8().constData());
        return 2;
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
    InstallTranslations(*Options, App);
    const auto TheApplication = std::make_unique<TApplication>();

    TIde Ide(*Options);
    return Ide.Run();
}
