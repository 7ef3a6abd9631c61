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
#include <cstring>
#include <map>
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

} // namespace zqbench
