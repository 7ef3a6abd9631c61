#pragma once
// The real hostide as a child process: its trace lines, its messages, SIGTERM and exit code.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

class IdeProcess {
public:
    // Every run gets a config directory of its own, so no test touches the user's files.
    // Wrapper: a program and its arguments that run hostide (setpriv, prlimit, unshare ...);
    // Program: another copy of hostide.
    explicit IdeProcess(const QStringList& Args, const QString& ConfigHome,
                        const QMap<QString, QString>& Env = {}, const QStringList& Wrapper = {},
                        const QString& Program = QStringLiteral(HOSTIDE_PATH)) {
        QProcessEnvironment E = QProcessEnvironment::systemEnvironment();
        E.insert("QT_QPA_PLATFORM", "offscreen");
        E.insert("XDG_CONFIG_HOME", ConfigHome);
        E.insert("VCL_DISABLE_WEBENGINE", "1");
        // The menu texts the tests choose are the English ones, whatever the user's locale.
        E.insert("LC_ALL", "C.UTF-8");
        E.remove("LANGUAGE");
        for (auto It = Env.begin(); It != Env.end(); ++It) {
            if (It.value().isNull())
                E.remove(It.key());
            else
                E.insert(It.key(), It.value());
        }
        FProcess.setProcessEnvironment(E);
        const QStringList Command = Wrapper + QStringList{Program, "--trace"} + Args;
        FProcess.start(Command.first(), Command.mid(1));
    }
    ~IdeProcess() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }

    // Waits for a trace line that starts with Prefix (after "trace: ").
    bool WaitForTrace(const QString& Prefix, int TimeoutMs = 30000) {
        return WaitFor([&] { return HasTrace(Prefix); }, TimeoutMs);
    }
    bool WaitForError(const QString& Part, int TimeoutMs = 30000) {
        return WaitFor([&] { return Stderr().contains(Part); }, TimeoutMs);
    }
    bool HasTrace(const QString& Prefix) const { return IndexOf(Prefix) >= 0; }
    int IndexOf(const QString& Prefix, int From = 0) const {
        const QStringList T = Traces();
        for (int i = From; i < T.size(); ++i)
            if (T[i].startsWith(Prefix))
                return i;
        return -1;
    }
    int Count(const QString& Prefix) const {
        int N = 0;
        for (const QString& L : Traces())
            N += L.startsWith(Prefix);
        return N;
    }
    QString Trace(const QString& Prefix) const {
        const int I = IndexOf(Prefix);
        return I < 0 ? QString() : Traces()[I];
    }
    QStringList Traces() const {
        QStringList Out;
        for (const QString& L : QString::fromUtf8(FOut).split('\n'))
            if (L.startsWith("trace: "))
                Out << L.mid(7);
        return Out;
    }
    QString Stderr() const { return QString::fromUtf8(FErr); }
    qint64 Pid() const { return FProcess.processId(); }
    void Write(const QByteArray& Input) {
        FProcess.write(Input);
        FProcess.waitForBytesWritten(5000);
    }

    // SIGTERM, then the exit code (-1 for a crash or a hang).
    int Terminate(int TimeoutMs = 30000) {
        FProcess.terminate();
        return WaitForExit(TimeoutMs);
    }
    int WaitForExit(int TimeoutMs = 30000) {
        WaitFor([&] { return FProcess.state() == QProcess::NotRunning; }, TimeoutMs);
        Drain();
        if (FProcess.state() != QProcess::NotRunning ||
            FProcess.exitStatus() != QProcess::NormalExit)
            return -1;
        return FProcess.exitCode();
    }
    QString Output() const { return QString::fromUtf8(FOut) + QString::fromUtf8(FErr); }

    // Takes in what the process wrote so far, for waits that run the caller's event loop.
    void Drain() {
        FOut += FProcess.readAllStandardOutput();
        FErr += FProcess.readAllStandardError();
    }

    // Waits until Cond holds on what the process wrote (or it ended, or the time is up).
    template <class F> bool WaitFor(F Cond, int TimeoutMs = 30000) {
        QElapsedTimer T;
        T.start();
        while (true) {
            Drain();
            if (Cond())
                return true;
            if (T.elapsed() > TimeoutMs || FProcess.state() == QProcess::NotRunning) {
                Drain();
                return Cond();
            }
            FProcess.waitForReadyRead(50);
        }
    }
private:
    QProcess FProcess;
    QByteArray FOut;
    QByteArray FErr;
};
