#pragma once
// A process and its descendants as /proc shows them, and fields of its memory summaries: the
// start-up benchmarks measure whole process trees (the web engine's helpers included).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <cstring>
#include <map>
#include <vector>

namespace zqbench {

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
