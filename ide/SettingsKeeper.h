#pragma once
// Keeps an INI file in memory and on disk: a short timer writes it soon after it changes, a
// failed write is reported and retried with the data kept, and Flush writes at exit.
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "IniFiles.h"

class TSettingsKeeper : public QObject {
    Q_OBJECT
public:
    // Report gets a message for the user on a failed write, and again once writing works.
    TSettingsKeeper(const QString& FileName, std::function<void(const QString&)> Report,
                    std::function<void(const QString&)> Trace, QObject* Parent = nullptr);
    ~TSettingsKeeper() override;

    TMemIniFile& File() { return *FFile; }
    // Writes now if anything changed. Returns false (and reports) when the write failed; the
    // data stays in memory either way.
    bool Flush();
    bool Failing() const { return FFailing; }
    QString LastError() const { return FLastError; }

    static constexpr int PollMs = 250;
    static constexpr int RetryMs = 2000;

private:
    void Poll();
    std::unique_ptr<TMemIniFile> FFile;
    std::function<void(const QString&)> FReport;
    std::function<void(const QString&)> FTrace;
    QTimer FTimer;
    bool FFailing = false;
    QString FLastError;
};
