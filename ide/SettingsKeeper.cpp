#include "SettingsKeeper.h"

#include <QApplication>
#include <QFile>
#include <optional>
#include <sys/stat.h>

#include "SafeSave.h"
#include "SettingsMerge.h"

namespace {
// Text that came from a parsed file: its malformed lines were reported when it was read.
void SetQuietly(TMemIniFile& File, std::string_view Text) {
    TStringList Warnings;
    File.SetText(Text, &Warnings);
}
} // namespace

// What add-ins get: saving it now is the keeper's write, with the lock, the merge and the
// checks, never a plain rewrite of the file. A failure is reported by the keeper and the write
// tried again, so it does not throw at the add-in too.
class TSettingsKeeper::TKeptFile : public TMemIniFile {
public:
    TKeptFile(TSettingsKeeper& Keeper, const AnsiString& FileName)
        : TMemIniFile(FileName), FKeeper(Keeper) {}
    TKeptFile(TSettingsKeeper& Keeper, const AnsiString& FileName, std::string_view Text)
        : TMemIniFile(FileName, Text), FKeeper(Keeper) {}
    void UpdateFile() override { FKeeper.Write(false); }

private:
    TSettingsKeeper& FKeeper;
};

TSettingsKeeper::TSettingsKeeper(const QString& FileName,
                                 std::function<void(const QString&)> Report,
                                 std::function<void(const QString&)> Trace, QObject* Parent)
    : QObject(Parent), FFileName(FileName), FReport(std::move(Report)), FTrace(std::move(Trace)) {
    FSeen = Stamp(); // before reading: a change after it is seen next time
    // What saves killed half-way left behind; skipped while another IDE is saving. Without the
    // file there is nothing to tidy now: a first save killed half-way leaves its temporary to
    // the first write, which removes such files under the lock as every write does.
    if (FSeen.Exists) {
        try {
            const TFileLock Lock(FFileName);
            if (Lock.Locked())
                if (const int N = RemoveStaleTemporaries(FFileName); N && FTrace)
                    FTrace(QStringLiteral("settings temporaries removed %1").arg(N));
        } catch (const EIniFileException&) {
        }
    }
    try {
        FFile = std::make_unique<TKeptFile>(*this, FromWide(FileName));
    } catch (const EIniFileException& E) {
        // Started without it; it is written only once it can be read and merged with.
        FUnreadable = QString::fromUtf8(E.what());
        FFile = std::make_unique<TKeptFile>(*this, FromWide(FileName), "");
        FReport(QStringLiteral("%1. The IDE starts without these settings and leaves the file as "
                               "it is.")
                    .arg(FUnreadable));
    }
    FBaseText = FFile->ToText();
    FTimer.setInterval(PollMs);
    connect(&FTimer, &QTimer::timeout, this, &TSettingsKeeper::Poll);
    FTimer.start();
}

TSettingsKeeper::~TSettingsKeeper() = default;

TSettingsKeeper::TStamp TSettingsKeeper::Stamp() const {
    struct stat St {};
    if (::stat(QFile::encodeName(FFileName).constData(), &St) != 0)
        return {};
    return {true,
            St.st_dev,
            St.st_ino,
            St.st_size,
            St.st_mtim.tv_sec * 1000000000LL + St.st_mtim.tv_nsec,
            St.st_ctim.tv_sec * 1000000000LL + St.st_ctim.tv_nsec};
}

// An add-in reads the file as its dialog opens and writes it as the dialog closes; whatever
// came in between would look removed by this IDE. So nothing is taken in, and nothing written,
// while a modal window runs (at exit the IDE flushes itself, after the modal runs ended).
bool TSettingsKeeper::Holding() {
    return QApplication::activeModalWidget() != nullptr;
}

void TSettingsKeeper::Poll() {
    if (Holding())
        return;
    if (FFile->Modified())
        Write(false);
    else
        Refresh();
}

void TSettingsKeeper::Reload(const TStamp& Now) {
    FFile->Reload();
    FBaseText = FFile->ToText();
    FSeen = Now;
    FUnreadable.clear();
    if (FTrace)
        FTrace(QStringLiteral("settings reloaded %1").arg(FFileName));
}

void TSettingsKeeper::MergeFromDisk(const TStamp& Now) {
    TMemIniFile Theirs(FromWide(FFileName));
    AnsiString TheirsText = Theirs.ToText();
    TMemIniFile Base("");
    SetQuietly(Base, FBaseText);
    MergeSettings(Base, *FFile, Theirs);
    SetQuietly(*FFile, Theirs.ToText()); // stays modified: ours is not on disk yet
    FBaseText = std::move(TheirsText);
    FSeen = Now;
    FUnreadable.clear();
    if (FTrace)
        FTrace(QStringLiteral("settings merged %1").arg(FFileName));
}

void TSettingsKeeper::Refresh() {
    if (Holding())
        return;
    const TStamp Now = Stamp();
    if (Now == FSeen)
        return;
    try {
        if (FFile->Modified())
            MergeFromDisk(Now);
        else
            Reload(Now);
    } catch (const std::exception& E) {
        // Unreadable for now: what is held stays, and the next save says why.
        if (FTrace)
            FTrace(QStringLiteral("settings not read: %1").arg(QString::fromUtf8(E.what())));
    }
}

bool TSettingsKeeper::Flush() {
    return Write(true);
}

bool TSettingsKeeper::Write(bool Wait) {
    if (!FFile->Modified())
        return true;
    try {
        CheckWritable(FFileName);
        std::optional<TFileLock> Lock;
        if (Wait) {
            Lock.emplace(FFileName, LockWaitMs);
        } else {
            // Another IDE is writing: come back soon rather than hold this one up meanwhile.
            Lock.emplace(FFileName);
            if (Lock->Busy()) {
                if (!FLockBusy.isValid())
                    FLockBusy.start();
                if (FLockBusy.elapsed() < LockWaitMs) {
                    if (!FFailing)
                        FTimer.setInterval(LockRetryMs);
                    return false;
                }
                throw EIniFileException(FromWide(
                    QStringLiteral("Cannot write \"%1\": %2").arg(FFileName, Lock->BusyText())));
            }
        }
        FLockBusy.invalidate();
        if (Lock->Locked())
            RemoveStaleTemporaries(FFileName);
        // A file not read yet is read now, or this write fails: never written over unread.
        if (const TStamp Now = Stamp(); Now != FSeen || !FUnreadable.isEmpty())
            MergeFromDisk(Now);
        FFile->TMemIniFile::UpdateFile();
        FBaseText = FFile->ToText();
        FSeen = Stamp();
    } catch (const std::exception& E) {
        const QString Error = QString::fromUtf8(E.what());
        // One message per failure, not one per retry.
        if (!FFailing || Error != FLastError)
            FReport(QStringLiteral("Could not write the settings file %1: %2. The changes are kept "
                                   "and will be written when that is possible again.")
                        .arg(FFileName, Error));
        FFailing = true;
        FLastError = Error;
        FTimer.setInterval(RetryMs);
        return false;
    }
    if (FFailing)
        FReport(QStringLiteral("The settings file %1 is written again.").arg(FFileName));
    FFailing = false;
    FLastError.clear();
    FTimer.setInterval(PollMs);
    if (FTrace)
        FTrace(QStringLiteral("settings written %1").arg(FFileName));
    return true;
}
