/*
 * Keeps the add-in's INI file in memory and in step with the disk. The add-in works on the object
 * Fresh returns, a timer passes its changes to Flush, and the destructor flushes what is left.
 * FSeenModified is the stamp of the disk content last taken in or written, and unsaved changes
 * here take precedence over a newer file.
 */
#include "KateSettings.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Mixing in the size tells apart writes within one millisecond: at time 1000, size 10 gives 994
// and size 12 gives 996. A missing file gives -1.
qint64 ModifiedStamp(const QString& FileName) {
    const QFileInfo Info(FileName);
    return Info.exists() ? Info.lastModified().toMSecsSinceEpoch() ^ Info.size() : -1;
}
} // namespace

TKateSettings::TKateSettings(const QString& FileName,
                             std::function<void(const QString&, bool)> Report)
    : FFileName(FileName), FReport(std::move(Report)) {
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    // Taken before reading, so a write that slips in between shows up as a change in Fresh.
    FSeenModified = ModifiedStamp(FFileName);
    try {
        FFile = std::make_unique<TMemIniFile>(FromWide(FFileName));
    } catch (const std::exception& E) {
        // Unreadable: the add-in works on an empty file, and nothing is written over the
        // old one until it can be read again.
        FReport(QStringLiteral("Could not read the settings file %1: %2")
                    .arg(FFileName, QString::fromUtf8(E.what())),
                true);
        FFile = std::make_unique<TMemIniFile>("");
        FFailing = true;
    }
    FTimer.setInterval(250);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        // A dialog reads the file as it opens and writes it as it closes; nothing in between.
        if (!QApplication::activeModalWidget() && FFile->Modified())
            Flush();
    });
    FTimer.start();
}

TKateSettings::~TKateSettings() {
    Flush();
}

QString TKateSettings::DefaultFileName() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/zenquil/kate.ini");
}

TMemIniFile& TKateSettings::Fresh() {
    if (!FFile->Modified() && !FFile->FileName().empty() && !QApplication::activeModalWidget()) {
        const qint64 Now = ModifiedStamp(FFileName);
        if (Now != FSeenModified) {
            try {
                FFile->Reload();
                // Moved on only after a successful reload, so a failed one is tried again on the
                // next call.
                FSeenModified = Now;
            } catch (const std::exception&) {
                // Unreadable for now: what is held stays.
            }
        }
    }
    return *FFile;
}

bool TKateSettings::Flush() {
    if (!FFile->Modified() || FFile->FileName().empty())
        return true;
    try {
        FFile->UpdateFile();
    } catch (const std::exception& E) {
        // The timer can retry every 250 ms; FFailing limits a run of failures to one message.
        if (!FFailing)
            FReport(QStringLiteral("Could not write the settings file %1: %2. The changes are "
                                   "kept and will be written when that is possible again.")
                        .arg(FFileName, QString::fromUtf8(E.what())),
                    true);
        FFailing = true;
        return false;
    }
    if (FFailing)
        FReport(QStringLiteral("The settings file %1 is written again.").arg(FFileName), false);
    FFailing = false;
    // Otherwise Fresh would take our own write for another program's.
    FSeenModified = ModifiedStamp(FFileName);
    return true;
}
