#include "SafeSave.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "IniFile.h"

namespace {
[[noreturn]] void Fail(const QString& File, const QString& Why) {
    throw EIniFileException(FromWide(QStringLiteral("Cannot write \"%1\": %2").arg(File, Why)));
}
} // namespace

QString SaveTarget(const QString& File) {
    const QString Target = QFile::decodeName(
        QByteArray::fromStdString(IniFileSaveTarget(QFile::encodeName(File).toStdString())));
    return QFileInfo(Target).absoluteFilePath();
}

TFileLock::TFileLock(const QString& File) : FLockFile(SaveTarget(File) + QStringLiteral(".lock")) {
    TryOnce();
}

TFileLock::TFileLock(const QString& File, int WaitMs) : TFileLock(File) {
    QElapsedTimer Waited;
    Waited.start();
    while (FBusy) {
        if (Waited.elapsed() >= WaitMs)
            Fail(File, BusyText());
        QThread::msleep(5);
        TryOnce();
    }
}

void TFileLock::TryOnce() {
    FBusy = false;
    const QByteArray Path = QFile::encodeName(FLockFile);
    // Another round only when a holder removed the file just as it was locked here.
    for (int Round = 0; Round < 100; ++Round) {
        // Non-blocking: whatever sits under that name, opening it must not hold the IDE up.
        int Fd = ::open(Path.constData(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
        if (Fd < 0)
            Fd = ::open(Path.constData(),
                        O_RDONLY | O_NONBLOCK | O_CLOEXEC); // flock needs no write access
        if (Fd < 0)
            return;
        while (::flock(Fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            ::close(Fd);
            FBusy = errno == EWOULDBLOCK; // else a file system without locks: no lock
            return;
        }
        struct stat Held {};
        struct stat Named {};
        if (::fstat(Fd, &Held) == 0 && ::stat(Path.constData(), &Named) == 0 &&
            Held.st_dev == Named.st_dev && Held.st_ino == Named.st_ino) {
            FFd = Fd;
            return;
        }
        ::close(Fd); // removed by its holder as it let go: that lock protects nothing now
    }
}

QString TFileLock::BusyText() const {
    return QStringLiteral("another program keeps its lock file %1 locked").arg(FLockFile);
}

TFileLock::~TFileLock() {
    if (FFd < 0)
        return;
    // Removed while still held, so no one can lock it in between and think it holds the lock.
    ::unlink(QFile::encodeName(FLockFile).constData());
    ::close(FFd); // releases the lock
}

void CheckWritable(const QString& File) {
    const QByteArray Path = QFile::encodeName(File);
    struct stat St {};
    if (::stat(Path.constData(), &St) != 0 || !S_ISREG(St.st_mode))
        return; // nothing there yet, or something the write itself refuses
    if ((St.st_mode & 0222) == 0)
        Fail(File, QStringLiteral("the file is read-only"));
    if (::access(Path.constData(), W_OK) != 0) {
        const int Err = errno;
        Fail(File, Err == EACCES || Err == EPERM ? QStringLiteral("the file is read-only")
                                                 : QString::fromLocal8Bit(std::strerror(Err)));
    }
}

int RemoveStaleTemporaries(const QString& File) {
    // The names TMemIniFile gives its temporary files: "<file>.<8 hex digits>~". Matched by
    // hand: a pattern (or a name filter, which is one) would load the regular expression engine
    // at every start for this alone.
    const QFileInfo Target(SaveTarget(File));
    const QString Prefix = Target.fileName() + QLatin1Char('.');
    const auto IsTemporary = [&Prefix](const QString& Name) {
        if (Name.size() != Prefix.size() + 9 || !Name.startsWith(Prefix) ||
            !Name.endsWith(QLatin1Char('~')))
            return false;
        for (qsizetype I = Prefix.size(); I < Name.size() - 1; ++I) {
            const char16_t C = Name.at(I).unicode();
            if (!((C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'f')))
                return false;
        }
        return true;
    };
    QDir Dir = Target.dir();
    int Removed = 0;
    for (QDirIterator It(Dir.path(), QDir::Files | QDir::Hidden); It.hasNext();) {
        const QString Name = QFileInfo(It.next()).fileName();
        if (IsTemporary(Name) && Dir.remove(Name))
            ++Removed;
    }
    return Removed;
}
