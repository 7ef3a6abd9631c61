#include "ShellAndMessages.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
// What the shell answers for a file it cannot open, and for an operation it does not know.
constexpr TShellResult ShellNotStarted = 2;
constexpr TShellResult ShellNoOpener = 31;
// Any value above 32 means the request was handed on.
constexpr TShellResult Started = 42;

void CloseKeepingErrno(int Fd) {
    const int Saved = errno;
    ::close(Fd);
    errno = Saved;
}

// Runs Program with Argument in a session of its own that outlives this process; no shell ever
// sees the argument, so nothing in it (";", "$(...)", quotes, "&") is interpreted. The process
// between this one and the opener ends at once and is reaped here, so no zombie is left. With
// ExitWriteEnd >= 0 a watcher stays between them instead, waits for the opener and writes its
// exit code (an int) there. Returns false when the program could not be run.
//
// Between fork and exec only async-signal-safe calls: the IDE has threads (the web engine's),
// and a lock one of them held at the fork would never be released in the child.
bool StartDetached(QByteArray Program, QByteArray Argument, int ExitWriteEnd) {
    char* Argv[] = {Program.data(), Argument.data(), nullptr};
    int ExecFailure[2];
    if (::pipe2(ExecFailure, O_CLOEXEC) != 0)
        return false;
    const pid_t Middle = ::fork();
    if (Middle < 0) {
        CloseKeepingErrno(ExecFailure[0]);
        CloseKeepingErrno(ExecFailure[1]);
        return false;
    }
    if (Middle == 0) {
        ::close(ExecFailure[0]);
        ::setsid();
        // Not this process's signal mask or an ignored SIGPIPE: the opener and the browser it
        // starts must answer signals as any program does.
        sigset_t None;
        sigemptyset(&None);
        ::sigprocmask(SIG_SETMASK, &None, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        const pid_t Next = ::fork();
        if (Next != 0)
            ::_exit(Next < 0 ? 1 : 0);
        pid_t Opener = 0;
        if (ExitWriteEnd >= 0)
            Opener = ::fork();
        if (Opener < 0) {
            const int Error = errno;
            (void)!::write(ExecFailure[1], &Error, sizeof Error);
            ::_exit(1);
        }
        if (Opener == 0) {
            ::execve(Argv[0], Argv, environ);
            const int Error = errno;
            (void)!::write(ExecFailure[1], &Error, sizeof Error);
            ::_exit(127);
        }
        ::close(ExecFailure[1]);
        int Code = 127;
        int Status = 0;
        pid_t Waited;
        while ((Waited = ::waitpid(Opener, &Status, 0)) < 0 && errno == EINTR) {
        }
        if (Waited == Opener)
            Code = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
        (void)!::write(ExitWriteEnd, &Code, sizeof Code);
        ::_exit(0);
    }
    ::close(ExecFailure[1]);
    int Error = 0;
    ssize_t Read;
    while ((Read = ::read(ExecFailure[0], &Error, sizeof Error)) < 0 && errno == EINTR) {
    }
    ::close(ExecFailure[0]);
    while (::waitpid(Middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    // End of file without a word: the exec succeeded and closed the pipe.
    return Read == 0;
}

// The opener's path and its one argument for File; an empty path when there is no opener.
std::pair<QByteArray, QByteArray> OpenerCall(const char* File) {
    QString Opener = qEnvironmentVariable("VCL_OPENER");
    if (Opener.isEmpty())
        Opener = QStringLiteral("xdg-open");
    if (!Opener.contains(QLatin1Char('/')))
        Opener = QStandardPaths::findExecutable(Opener);
    QByteArray Target(File);
    // No URL begins with "-"; a file name that does must not reach the opener as an option.
    if (Target.startsWith('-'))
        Target.prepend("./");
    return {QFile::encodeName(Opener), Target};
}

TShellResult Open(const char* Operation, const char* File, int ExitWriteEnd) {
    if (!Operation || std::strcmp(Operation, "open") != 0)
        return ShellNoOpener;
    if (!File || !*File)
        return ShellNotStarted;
    auto [Program, Argument] = OpenerCall(File);
    if (Program.isEmpty())
        return ShellNotStarted;
    return StartDetached(Program, Argument, ExitWriteEnd) ? Started : ShellNotStarted;
}
} // namespace

TShellResult ShellExecuteA(TWindowRef, const char* Operation, const char* File, const char*,
                           const char*, int) {
    return Open(Operation, File, -1);
}

TShellResult OpenAndWatchOpener(QObject* Context, const char* File,
                                std::function<void(int ExitCode)> WhenFailed, int WatchMs) {
    int ExitCode[2];
    if (!Context || ::pipe2(ExitCode, O_CLOEXEC) != 0)
        return Open("open", File, -1);
    const TShellResult Result = Open("open", File, ExitCode[1]);
    ::close(ExitCode[1]);
    if (Result <= 32) {
        ::close(ExitCode[0]);
        return Result;
    }
    // The watch is a child of Context, so it ends with it; the read end closes with the watch,
    // and a watcher still waiting then finds no reader and ends too.
    auto* Watch = new QSocketNotifier(ExitCode[0], QSocketNotifier::Read, Context);
    const int ReadEnd = ExitCode[0];
    QObject::connect(Watch, &QObject::destroyed, [ReadEnd] { ::close(ReadEnd); });
    QObject::connect(Watch, &QSocketNotifier::activated, Watch, [Watch, ReadEnd, WhenFailed] {
        int Code = 0;
        ssize_t Read;
        while ((Read = ::read(ReadEnd, &Code, sizeof Code)) < 0 && errno == EINTR) {
        }
        Watch->setEnabled(false);
        Watch->deleteLater();
        if (Read == ssize_t(sizeof Code) && Code != 0 && WhenFailed)
            WhenFailed(Code);
    });
    // A timer of the watch's own, which goes with it (QTimer::singleShot's stays with the event
    // dispatcher until it fires).
    auto* Expiry = new QTimer(Watch);
    Expiry->setSingleShot(true);
    QObject::connect(Expiry, &QTimer::timeout, Watch, [Watch] { Watch->deleteLater(); });
    Expiry->start(WatchMs);
    return Result;
}

TMessageResult SendMessageA(TWindowRef Wnd, TMessageId Msg, TMessageArg, TMessageData) {
    if (!Wnd)
        return 0;
    QLineEdit* Line = qobject_cast<QLineEdit*>(Wnd);
    if (auto* Combo = qobject_cast<QComboBox*>(Wnd))
        Line = Combo->lineEdit(); // nullptr for a drop-down list without an edit part
    if (Line) {
        switch (Msg) {
        case MsgCopy:
            Line->copy();
            break;
        case MsgCut:
            Line->cut();
            break;
        case MsgPaste:
            Line->paste();
            break;
        case MsgUndo:
            Line->undo();
            break;
        }
        return 0;
    }
    if (auto* Memo = qobject_cast<QPlainTextEdit*>(Wnd)) {
        switch (Msg) {
        case MsgCopy:
            Memo->copy();
            break;
        case MsgCut:
            Memo->cut();
            break;
        case MsgPaste:
            Memo->paste();
            break;
        case MsgUndo:
            Memo->undo();
            break;
        }
    }
    return 0;
}
