#pragma once
// A process and its descendants as /proc shows them, and fields of its memory summaries: the
// start-up benchmarks measure whole process trees (the web engine's helpers included).
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <unistd.h>
#include <vector>

namespace zqbench {

// Starts Program in Child (its errors to nowhere) and reads its output until a line holding
// Ready has come: the milliseconds that took, or a negative number when it did not come within
// 30 s. The child is left running for the caller to look at and stop.
inline double StartUntilReady(QProcess& Child, const QString& Program, const QStringList& Args,
                              const QByteArray& Ready) {
    Child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer Clock;
    Clock.start();
    Child.start(Program, Args);
    QByteArray Out;
    while (!Out.contains(Ready)) {
        if (!Child.waitForReadyRead(30000))
            return -1;
        Out += Child.readAllStandardOutput();
    }
    return double(Clock.nsecsElapsed()) / 1e6;
}

// Asks Child to end, and makes it if it does not.
inline void Stop(QProcess& Child) {
    Child.terminate();
    if (!Child.waitForFinished(30000))
        Child.kill();
}

inline QByteArray ReadProc(const QString& Path) {
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// The process and its descendants.
inline std::vector<int> Tree(int Root) {
    std::map<int, std::vector<int>> Children;
    for (const QString& E : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool Number = false;
        const int Pid = E.toInt(&Number);
        if (!Number)
            continue;
        const QByteArray Stat = ReadProc(QStringLiteral("/proc/%1/stat").arg(Pid));
        const QList<QByteArray> Rest = Stat.mid(Stat.lastIndexOf(')') + 2).split(' ');
        if (Rest.size() > 1)
            Children[Rest[1].toInt()].push_back(Pid);
    }
    std::vector<int> Out{Root};
    for (size_t I = 0; I < Out.size(); ++I)
        for (int C : Children[Out[I]])
            Out.push_back(C);
    return Out;
}

inline long Field(const QByteArray& Rollup, const char* Name) {
    const int At = Rollup.indexOf(Name);
    return At < 0 ? 0 : Rollup.mid(At + int(std::strlen(Name))).trimmed().split(' ')[0].toLong();
}

// The pages that the processes Pids hold resident, each counted once however many of them map
// it, in kB; -1 when the kernel does not give the pages' frame numbers (it gives them only to a
// process with CAP_SYS_ADMIN) or a process's could not be read. PSS shares a page among all the
// processes that map it, other programs' too, so it moves with what they map; this depends on
// these processes alone. Only mappings with resident pages are read, and those a slice at a
// time, since a reserve of address space may span gigabytes.
inline long ResidentOnceKb(const std::vector<int>& Pids) {
    const uint64_t PageBytes = uint64_t(::sysconf(_SC_PAGESIZE));
    constexpr uint64_t CSlice = 1 << 16; // page entries read at once
    std::set<uint64_t> Frames;
    std::vector<uint64_t> Entries(CSlice);
    for (const int Pid : Pids) {
        const QByteArray Maps = ReadProc(QStringLiteral("/proc/%1/smaps").arg(Pid));
        QFile PageMap(QStringLiteral("/proc/%1/pagemap").arg(Pid));
        if (Maps.isEmpty())
            continue; // gone since the tree was read, or a zombie
        if (!PageMap.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return -1;
        uint64_t From = 0, To = 0;
        for (const QByteArray& Line : Maps.split('\n')) {
            if (std::sscanf(Line.constData(), "%" SCNx64 "-%" SCNx64, &From, &To) == 2)
                continue; // a mapping's first line; its Rss follows
            long RssKb = 0;
            if (std::sscanf(Line.constData(), "Rss: %ld", &RssKb) != 1 || RssKb == 0)
                continue;
            for (uint64_t Page = From / PageBytes; Page < To / PageBytes; Page += CSlice) {
                const uint64_t Count = std::min(CSlice, To / PageBytes - Page);
                if (!PageMap.seek(qint64(Page * sizeof(uint64_t))))
                    break;
                const qint64 Got = PageMap.read(reinterpret_cast<char*>(Entries.data()),
                                                qint64(Count * sizeof(uint64_t)));
                for (qint64 I = 0; I < Got / qint64(sizeof(uint64_t)); ++I) {
                    if (!(Entries[size_t(I)] >> 63))
                        continue; // not present
                    const uint64_t Frame = Entries[size_t(I)] & ((uint64_t(1) << 55) - 1);
                    if (Frame == 0)
                        return -1; // the frame numbers are hidden
                    Frames.insert(Frame);
                }
            }
        }
    }
    return long(Frames.size() * PageBytes / 1024);
}

} // namespace zqbench
