#pragma once
// The add-in's settings file under Kate, Zenquil's own INI file in the XDG config folder
// (zenquil/kate.ini): held in memory for the add-in, written soon after it changes and when
// the plugin unloads, re-read when another program changed it and nothing here waits to be
// written.
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "IniFile.h"

class TKateSettings : public QObject {
    Q_OBJECT
public:
    // Report gets a message for the user when a write fails (once per failure).
    TKateSettings(const QString& FileName, std::function<void(const QString&, bool)> Report);
    ~TKateSettings() override;

    static QString DefaultFileName();
    QString FileName() const { return FFileName; }
    // The file for one use by the add-in: first takes in what others wrote.
    TMemIniFile& Fresh();
    // Writes now if anything changed; false (and reported) when that failed.
    bool Flush();

private:
    QString FFileName;
    std::unique_ptr<TMemIniFile> FFile;
    std::function<void(const QString&, bool)> FReport;
    QTimer FTimer;
    qint64 FSeenModified = -1;
    bool FFailing = false;
};
