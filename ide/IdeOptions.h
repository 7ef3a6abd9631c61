#pragma once
// The IDE's command line.
#include <QString>
#include <QStringList>
#include <optional>

struct TIdeOptions {
    QString SettingsFile; // empty: the default in the XDG config directory
    QString DesktopFile;
    QStringList Packages;  // --package, in order, loaded after the settings file's list
    QStringList RunMenu;   // menu items to choose once the IDE is up, in order
    QStringList Files;     // the files to edit, in order (the last one is shown)
    QString Language;      // --lang: "de", "en", ...; empty: the user's locale
    bool GuiErrors = true; // false: errors go to stderr and the messages pane only, no boxes
    bool Trace = false;    // events as "trace: ..." lines on stdout, for scripts and tests
    bool ShowHelp = false;
    bool ShowVersion = false;
};

// Parses the arguments after the program name; on a bad command line returns nothing and sets
// Error.
std::optional<TIdeOptions> ParseIdeOptions(const QStringList& Args, QString& Error);
QString IdeUsage();
// A message when the two files are one (the same name, or links, symbolic or hard, to one
// file), else empty.
QString SameFileError(const QString& SettingsFile, const QString& DesktopFile);

// $XDG_CONFIG_HOME/zenquil (when set and absolute), else ~/.config/zenquil.
QString IdeConfigDirectory();
QString DefaultSettingsFile();
QString DefaultDesktopFile();

// Folders installed with the IDE, found relative to the executable (GNUInstallDirs layout), so
// that an installed tree works from any prefix and the build tree the same way.
QString InstalledPackageDirectory();
QString TranslationsDirectory();
// The package libraries of InstalledPackageDirectory(), by file name.
QStringList InstalledPackages();
