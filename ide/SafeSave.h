#pragma once
// What every hostide does around writing one of its files, so that IDEs sharing a file never
// interleave their writes and a write never goes around the file's permissions.
#include <QString>

// An exclusive lock (flock) on "<file>.lock" beside the file (beside its target when it is a
// link), held for the lifetime of the object. When no lock file can be had (a missing or
// read-only directory, a full disk) the object holds no lock and is not busy either: the write
// that follows fails on its own and says why. The holder removes the lock file as it lets go;
// whoever locked the removed file meanwhile sees that and locks the new one instead.
class TFileLock {
public:
    // One try, never waiting: Busy() when another process holds the lock.
    explicit TFileLock(const QString& File);
    // Tries for at most WaitMs, sleeping in between, then throws EIniFileException. Only
    // where no event loop runs (at exit).
    TFileLock(const QString& File, int WaitMs);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;
    bool Locked() const { return FFd >= 0; }
    bool Busy() const { return FBusy; }
    // The text of the error when the lock stays busy.
    QString BusyText() const;

private:
    void TryOnce();

    QString FLockFile;
    int FFd = -1;
    bool FBusy = false;
};

// The file itself, or the target of the link it is.
QString SaveTarget(const QString& File);

// Throws EIniFileException when the file exists and must not be replaced: a file nobody may
// write (no write permission bit at all; root included, as with "rm") or one this process may
// not write. Saving renames a new file over the old one, which only the directory's
// permissions would stop.
void CheckWritable(const QString& File);

// Removes the temporary files that saves killed half-way left beside the file. Only with the
// file's lock held: then no save of a cooperating process is under way. Returns how many.
int RemoveStaleTemporaries(const QString& File);
