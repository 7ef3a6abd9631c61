/*
 * Turns the command line into a TIdeOptions and works out where the settings, desktop, package and
 * translation files lie. Parsing touches no files: a path is stored as typed, and an option not
 * given keeps the default of its field. The default files hang off one configuration directory
 * taken from the environment, while the installed folders are found from the place of the running
 * executable. The usage text is filled from these same functions, so it shows the paths that apply
 * to the current user and installation. A separate check compares the settings and desktop names
 * by the file a save would reach.
 */
#include "IdeOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

#include "IniFile.h"

// Relative to the folder of the executable; the build defines them from the install layout.
#ifndef HOSTIDE_PACKAGE_DIR
#define HOSTIDE_PACKAGE_DIR "../lib/zenquil/packages"
#endif
#ifndef HOSTIDE_TRANSLATIONS_DIR
#define HOSTIDE_TRANSLATIONS_DIR "../share/zenquil/translations"
#endif

// Goes through the arguments once, left to right, and stops at the first error with Error set and
// no options returned. A repeated --settings, --desktop or --lang overwrites the earlier value,
// while --package and --run-menu add to their lists. --help does not end the parse, so a bad
// argument after it is still an error.
std::optional<TIdeOptions> ParseIdeOptions(const QStringList& Args, QString& Error) {
    TIdeOptions O;
    bool OptionsEnd = false;
    for (int i = 0; i < Args.size(); ++i) {
        QString Arg = Args[i];
        // A file name may start with "-" after "--"; a lone "-" is a file name too.
        if (OptionsEnd || !Arg.startsWith(QLatin1Char('-')) || Arg == QLatin1String("-")) {
            O.Files << Arg;
            continue;
        }
        if (Arg == QLatin1String("--")) {
            OptionsEnd = true;
            continue;
        }
        QString Value;
        bool HasValue = false;
        // Only long options are split at the first "=": "--settings=a=b.ini" gives the option
        // --settings and the value "a=b.ini". "-h=x" stays whole and ends up as an unknown
        // argument.
        if (const int Eq = Arg.indexOf(QLatin1Char('='));
            Arg.startsWith(QLatin1String("--")) && Eq > 0) {
            Value = Arg.mid(Eq + 1);
            Arg = Arg.left(Eq);
            HasValue = true;
        }
        // Without "=", the next argument is the value whatever it looks like, so "--settings
        // --trace" names a file "--trace". Advancing i here keeps the loop from reading that
        // argument a second time.
        auto TakeValue = [&](QString& Into) {
            if (!HasValue) {
                if (i + 1 >= Args.size()) {
                    Error = QStringLiteral("%1 needs a value").arg(Arg);
                    return false;
                }
                Value = Args[++i];
            }
            Into = Value;
            return true;
        };
        // A flag written with a value, as in "--trace=1", is refused, and Flag then keeps its old
        // value.
        auto NoValue = [&](bool& Flag) {
            if (HasValue) {
                Error = QStringLiteral("%1 takes no value").arg(Arg);
                return false;
            }
            Flag = true;
            return true;
        };
        QString V;
        bool Ok = true;
        if (Arg == QLatin1String("--settings"))
            Ok = TakeValue(O.SettingsFile);
        else if (Arg == QLatin1String("--desktop"))
            Ok = TakeValue(O.DesktopFile);
        else if (Arg == QLatin1String("--package")) {
            if ((Ok = TakeValue(V)))
                O.Packages << V;
        } else if (Arg == QLatin1String("--lang")) {
            Ok = TakeValue(O.Language);
        } else if (Arg == QLatin1String("--run-menu")) {
            if ((Ok = TakeValue(V)))
                O.RunMenu << V;
        } else if (Arg == QLatin1String("--no-gui-errors")) {
            // The option switches something off, so it is read into a local flag that is then
            // inverted into GuiErrors.
            bool F = false;
            Ok = NoValue(F);
            O.GuiErrors = !F;
        } else if (Arg == QLatin1String("--trace"))
            Ok = NoValue(O.Trace);
        else if (Arg == QLatin1String("--help") || Arg == QLatin1String("-h"))
            Ok = NoValue(O.ShowHelp);
        else if (Arg == QLatin1String("--version"))
            Ok = NoValue(O.ShowVersion);
        else {
            // Args[i] is still the argument as typed, because i has not moved on this path; the
            // message therefore includes an "=value" that was cut from Arg.
            Error = QStringLiteral("unknown argument %1").arg(Args[i]);
            return std::nullopt;
        }
        if (!Ok)
            return std::nullopt;
        // An empty file name or language in TIdeOptions stands for the default, so an explicit
        // "--settings=" is refused rather than passed on as if the option were absent. Value is
        // tested and not V, as it is set whichever variable received the text. An empty --run-menu
        // text gets through.
        if ((Arg == QLatin1String("--settings") || Arg == QLatin1String("--desktop") ||
             Arg == QLatin1String("--package") || Arg == QLatin1String("--lang")) &&
            Value.isEmpty()) {
            Error = Arg == QLatin1String("--lang")
                        ? QStringLiteral("--lang needs a language")
                        : QStringLiteral("%1 needs a file name").arg(Arg);
            return std::nullopt;
        }
    }
    return O;
}

// The three paths go into one arg call, which replaces all the markers in a single pass; with
// chained calls, a path that itself contains "%2" would be filled in again.
QString IdeUsage() {
    return QStringLiteral(
               "Usage: hostide [options] [--] [FILE]...\n"
               "The stand-in IDE: an editor with menus and dock sites that loads add-in "
               "packages.\n"
               "Each FILE opens in a tab (a missing one as a new, empty text of that name); the "
               "last one\n"
               "is shown.\n"
               "\n"
               "  --settings FILE    settings file (default: %1)\n"
               "  --desktop FILE     desktop file with the window layout (default: %2)\n"
               "  --package LIB      load the package library LIB (repeatable); the settings "
               "file's\n"
               "                     [Packages] section lists the packages loaded at every "
               "start;\n"
               "                     the packages in %3 are loaded too\n"
               "                     unless that list names them with the value 0\n"
               "  --lang LANG        language of the user interface (de, en, ...; default: "
               "the\n"
               "                     locale of LC_ALL, LC_MESSAGES, LANG)\n"
               "  --run-menu TEXT    choose the menu item TEXT (as shown, with its &) once "
               "started\n"
               "                     (repeatable)\n"
               "  --no-gui-errors    report errors on stderr and in the messages pane only\n"
               "  --trace            print what happens as \"trace:\" lines on stdout\n"
               "  --help             show this text\n"
               "  --version          show the version\n")
        .arg(DefaultSettingsFile(), DefaultDesktopFile(), InstalledPackageDirectory());
}

// With XDG_CONFIG_HOME=/tmp/cfg/ the result is /tmp/cfg/zenquil, as cleanPath removes the doubled
// slash. The directory is only named here, not created.
QString IdeConfigDirectory() {
    QString Base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG rule: a relative value is invalid and ignored.
    if (Base.isEmpty() || !QDir::isAbsolutePath(Base))
        Base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(Base + QStringLiteral("/zenquil"));
}

QString DefaultSettingsFile() {
    return IdeConfigDirectory() + QStringLiteral("/hostide.ini");
}
QString DefaultDesktopFile() {
    return IdeConfigDirectory() + QStringLiteral("/hostide.dsk");
}

namespace {
QString BesideExecutable(const char* Relative) {
    // Before QApplication exists (--help) the path comes from /proc.
    QString Exe = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    // The link in /proc is resolved to the real file and the last path section is cut off:
    // /opt/x/bin/hostide becomes /opt/x/bin. With "../lib/zenquil/packages" appended, cleanPath
    // then gives /opt/x/lib/zenquil/packages.
    if (Exe.isEmpty())
        Exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
    return QDir::cleanPath(Exe + QLatin1Char('/') + QLatin1String(Relative));
}
} // namespace

QString InstalledPackageDirectory() {
    return BesideExecutable(HOSTIDE_PACKAGE_DIR);
}

QString TranslationsDirectory() {
    return BesideExecutable(HOSTIDE_TRANSLATIONS_DIR);
}

// Sorting by name gives the same order on each start. A folder that does not exist yields an empty
// list, not an error.
QStringList InstalledPackages() {
    QStringList Paths;
    const QDir Dir(InstalledPackageDirectory());
    for (const QFileInfo& F :
         Dir.entryInfoList({QStringLiteral("*.so")}, QDir::Files | QDir::Readable, QDir::Name))
        Paths << F.absoluteFilePath();
    return Paths;
}

namespace {
// The file a save of Name writes: through its links, in its folder's real path.
QString WrittenFile(const QString& Name) {
    const QFileInfo Target(QFile::decodeName(
        QByteArray::fromStdString(IniFileSaveTarget(QFile::encodeName(Name).toStdString()))));
    // Only the folder is resolved, since the file itself may not exist before its first save. Two
    // routes to one folder, such as a linked directory, thus give equal names. When the folder
    // does not exist either, canonicalPath is empty and the plain absolute path has to do.
    const QString Folder = Target.absoluteDir().canonicalPath();
    return Folder.isEmpty() ? Target.absoluteFilePath()
                            : Folder + QLatin1Char('/') + Target.fileName();
}
} // namespace

QString SameFileError(const QString& SettingsFile, const QString& DesktopFile) {
    const QString Settings = WrittenFile(SettingsFile);
    const QString Desktop = WrittenFile(DesktopFile);
    // Comparing names comes first because it also works for files not yet created; stat can only
    // tell when both exist.
    bool Same = Settings == Desktop;
    struct stat A {};
    struct stat B {};
    // An inode number is unique only within one file system, so the device has to match as well.
    if (!Same && ::stat(QFile::encodeName(Settings).constData(), &A) == 0 &&
        ::stat(QFile::encodeName(Desktop).constData(), &B) == 0)
        Same = A.st_dev == B.st_dev && A.st_ino == B.st_ino; // hard links
    if (!Same)
        return {};
    // Each save would replace what the other wrote.
    return QStringLiteral("the settings file %1 and the desktop file %2 are one file; give each a "
                          "file of its own")
        .arg(SettingsFile, DesktopFile);
}
