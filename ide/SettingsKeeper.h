#pragma once
// Keeps the settings file in memory and on disk, shared with other IDEs that use the same
// file: a short timer writes it soon after it changes, a failed write is reported and retried
// with the data kept, and Flush writes at exit. Every write takes the file's lock, reads the
// file again and merges this IDE's changes into what the others wrote (SettingsMerge.h) before
// replacing it atomically. What other IDEs wrote is taken in when the timer sees the file
// change and whenever the add-in asks for the file (Refresh), never while it holds it.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <sys/types.h>

#include "IniFile.h"

class TSettingsKeeper : public QObject {
    Q_OBJECT
public:
    // Report gets a message for the user on a failed write, and again once writing works, and
    // when the file cannot be read at start.
    TSettingsKeeper(const QString& FileName, std::function<void(const QString&)> Report,
                    std::function<void(const QString&)> Trace, QObject* Parent = nullptr);
    ~TSettingsKeeper() override;

    // The same object for the keeper's whole life; its contents change only in Refresh and
    // Flush. Its UpdateFile writes as the keeper does (without waiting for the lock).
    TMemIniFile& File() { return *FFile; }
    // The file for one use by the add-in (IDEIniFile): first takes in what others wrote.
    TMemIniFile& Fresh() {
        Refresh();
        return *FFile;
    }
    // Writes now if anything changed, waiting up to LockWaitMs for another IDE's write (for
    // the exit, when no event loop runs). Returns false (and reports) when the write failed;
    // the data stays in memory either way.
    bool Flush();
    // Takes in what another process wrote since this IDE last read or wrote the file: a
    // reload when nothing here is waiting to be written, a merge into memory otherwise. Not
    // while a modal window runs: see Holding.
    void Refresh();
    bool Failing() const { return FFailing; }
    // Why the file could not be read at start, until it has been read; nothing is written to
    // it before.
    QString Unreadable() const { return FUnreadable; }
    QString LastError() const { return FLastError; }
    QString FileName() const { return FFileName; }

    static constexpr int PollMs = 250;
    static constexpr int RetryMs = 2000;
    // Another IDE holds the lock only while it merges and writes.
    static constexpr int LockWaitMs = 3000;
    // How soon a write that found the lock held tries again.
    static constexpr int LockRetryMs = 50;

private:
    class TKeptFile;
    // What identifies one version of the file on disk: every save is a new file (a rename).
    struct TStamp {
        bool Exists = false;
        dev_t Device = 0;
        ino_t Inode = 0;
        off_t Size = 0;
        long long Modified = 0;
        long long Changed = 0;
        bool operator==(const TStamp&) const = default;
    };
    TStamp Stamp() const;
    static bool Holding();
    void Poll();
    // Flush, or with Wait false one try for the lock: while another IDE holds it the write
    // comes again from the timer, and only a lock held longer than LockWaitMs is a failure.
    bool Write(bool Wait);
    // With the file changed on disk: Ours merged into it, in memory; Base becomes the disk's.
    void MergeFromDisk(const TStamp& Now);
    void Reload(const TStamp& Now);

    QString FFileName;
    std::unique_ptr<TMemIniFile> FFile;
    // The file as this IDE last read or wrote it: the base of the merges.
    AnsiString FBaseText;
    TStamp FSeen;
    std::function<void(const QString&)> FReport;
    std::function<void(const QString&)> FTrace;
    QTimer FTimer;
    QElapsedTimer FLockBusy; // since when the writes from the timer have found the lock held
    bool FFailing = false;
    QString FLastError;
    QString FUnreadable;
};
