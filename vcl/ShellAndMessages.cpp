#include "ShellAndMessages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <cstring>

namespace {
// What the shell answers for a file it cannot open, and for an operation it does not know.
constexpr TShellResult ShellNotStarted = 2;
constexpr TShellResult ShellNoOpener = 31;
// Any value above 32 means the request was handed on.
constexpr TShellResult Started = 42;
} // namespace

TShellResult ShellExecuteA(TWindowRef, const char* Operation, const char* File, const char*, const char*,
                        int) {
    if (!Operation || std::strcmp(Operation, "open") != 0)
        return ShellNoOpener;
    if (!File || !*File)
        return ShellNotStarted;
    QString Opener = qEnvironmentVariable("VCL_OPENER");
    if (Opener.isEmpty())
        Opener = QStringLiteral("xdg-open");
    QString Target = QString::fromUtf8(File);
    // No URL begins with "-"; a file name that does must not reach the opener as an option.
    if (Target.startsWith(QLatin1Char('-')))
        Target.prepend(QLatin1String("./"));
    // The file is one argument of the opener's own process: no shell ever sees it, so
    // nothing in it (";", "$(...)", quotes, "&") is interpreted.
    return QProcess::startDetached(Opener, {Target}) ? Started : ShellNotStarted;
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
