#include "Windows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <cstring>

namespace {
// What the shell answers for a file it cannot open, and for an operation it does not know.
constexpr HINSTANCE SE_ERR_FNF = 2;
constexpr HINSTANCE SE_ERR_NOASSOC = 31;
// Any value above 32 means the request was handed on.
constexpr HINSTANCE Started = 42;
} // namespace

HINSTANCE ShellExecuteA(HWND, const char* Operation, const char* File, const char*, const char*,
                        int) {
    if (!Operation || std::strcmp(Operation, "open") != 0)
        return SE_ERR_NOASSOC;
    if (!File || !*File)
        return SE_ERR_FNF;
    QString Opener = qEnvironmentVariable("VCL_OPENER");
    if (Opener.isEmpty())
        Opener = QStringLiteral("xdg-open");
    QString Target = QString::fromUtf8(File);
    // No URL begins with "-"; a file name that does must not reach the opener as an option.
    if (Target.startsWith(QLatin1Char('-')))
        Target.prepend(QLatin1String("./"));
    // The file is one argument of the opener's own process: no shell ever sees it, so
    // nothing in it (";", "$(...)", quotes, "&") is interpreted.
    return QProcess::startDetached(Opener, {Target}) ? Started : SE_ERR_FNF;
}

LRESULT SendMessageA(HWND Wnd, UINT Msg, WPARAM, LPARAM) {
    if (!Wnd)
        return 0;
    QLineEdit* Line = qobject_cast<QLineEdit*>(Wnd);
    if (auto* Combo = qobject_cast<QComboBox*>(Wnd))
        Line = Combo->lineEdit(); // nullptr for a drop-down list without an edit part
    if (Line) {
        switch (Msg) {
        case WM_COPY:
            Line->copy();
            break;
        case WM_CUT:
            Line->cut();
            break;
        case WM_PASTE:
            Line->paste();
            break;
        case WM_UNDO:
            Line->undo();
            break;
        }
        return 0;
    }
    if (auto* Memo = qobject_cast<QPlainTextEdit*>(Wnd)) {
        switch (Msg) {
        case WM_COPY:
            Memo->copy();
            break;
        case WM_CUT:
            Memo->cut();
            break;
        case WM_PASTE:
            Memo->paste();
            break;
        case WM_UNDO:
            Memo->undo();
            break;
        }
    }
    return 0;
}
