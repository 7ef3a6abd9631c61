#include "SettingsKeeper.h"

TSettingsKeeper::TSettingsKeeper(const QString& FileName,
                                 std::function<void(const QString&)> Report,
                                 std::function<void(const QString&)> Trace, QObject* Parent)
    : QObject(Parent), FFile(std::make_unique<TMemIniFile>(FromWide(FileName))),
      FReport(std::move(Report)), FTrace(std::move(Trace)) {
    FTimer.setInterval(PollMs);
    connect(&FTimer, &QTimer::timeout, this, &TSettingsKeeper::Poll);
    FTimer.start();
}

TSettingsKeeper::~TSettingsKeeper() = default;

void TSettingsKeeper::Poll() {
    Flush();
}

bool TSettingsKeeper::Flush() {
    if (!FFile->Modified())
        return true;
    try {
        FFile->UpdateFile();
    } catch (const std::exception& E) {
        const QString Error = QString::fromUtf8(E.what());
        // One message per failure, not one per retry.
        if (!FFailing || Error != FLastError)
            FReport(QStringLiteral("Could not write the settings file %1: %2. The changes are kept "
                                   "and will be written when that is possible again.")
                        .arg(ToWide(FFile->FileName()), Error));
        FFailing = true;
        FLastError = Error;
        FTimer.setInterval(RetryMs);
        return false;
    }
    if (FFailing)
        FReport(QStringLiteral("The settings file %1 is written again.")
                    .arg(ToWide(FFile->FileName())));
    FFailing = false;
    FLastError.clear();
    FTimer.setInterval(PollMs);
    if (FTrace)
        FTrace(QStringLiteral("settings written %1").arg(ToWide(FFile->FileName())));
    return true;
}
