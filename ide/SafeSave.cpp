#include "SafeSave.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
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

TFileLock::TFileLock(const QString& File, int WaitMs) {
    const QString LockFile = SaveTarget(File) + QStringLiteral(".lock");
    const QByteArray Path = QFile::encodeName(LockFile);
    int Fd = ::open(Path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (Fd < 0)
        Fd = ::open(Path.constData(), O_RDONLY | O_CLOEXEC); // flock needs no write access
    if (Fd < 0)
        return;
    QElapsedTimer Waited;
    Waited.start();
    while (::flock(Fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(Fd); // a file system without locks: the write goes ahead unlocked
            return;
        }
        if (Waited.elapsed() >= WaitMs) {
            ::close(Fd);
            Fail(File,
                 QStringLiteral("another program keeps its lock file %1 locked").arg(LockFile));
        }
        QThread::msleep(5);
    }
    FFd = Fd;
}

TFileLock::~TFileLock() {
    if (FFd >= 0)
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
    // The names TMemIniFile gives its temporary files: "<file>.<8 hex digits>~".
    const QFileInfo Target(SaveTarget(File));
    const QRegularExpression Temporary(
        QStringLiteral("^%1\\.[0-9a-f]{8}~$").arg(QRegularExpression::escape(Target.fileName())));
    QDir Dir = Target.dir();
    int Removed = 0;
    for (const QString& Name :
         Dir.entryList({Target.fileName() + QStringLiteral(".*~")}, QDir::Files | QDir::Hidden))
        if (Temporary.match(Name).hasMatch() && Dir.remove(Name))
            ++Removed;
    return Removed;
}
