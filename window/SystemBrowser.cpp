#include "SystemBrowser.h"

#include <QCoreApplication>

#include "EditorService.h"
#include "ShellAndMessages.h"

namespace {
AnsiString SSystemBrowserNotStarted(const AnsiString& URL) {
    //: %1 is the address that was to be opened.
    return FromWide(
        QCoreApplication::translate(
            "SystemBrowser",
            "Could not open \"%1\": the system's opener (xdg-open) could not be started.")
            .arg(ToReadableWide(URL)));
}

AnsiString SSystemBrowserFailed(const AnsiString& URL, int ExitCode) {
    //: %1 is the address that was to be opened, %2 the opener's exit code (3: no program for
    //: it was found, 4: the program failed).
    return FromWide(QCoreApplication::translate(
                        "SystemBrowser",
                        "Could not open \"%1\": the system's opener (xdg-open) failed with "
                        "exit code %2.")
                        .arg(ToReadableWide(URL))
                        .arg(ExitCode));
}
} // namespace

bool OpenInSystemBrowser(QWidget* Window, const AnsiString& URL) {
    // Above 32: the request was handed on. An opener that then finds no browser (or whose
    // browser fails) says so only by its exit code, a moment later.
    auto ReportFailure = [URL](int ExitCode) {
        ShowHostMessage(SSystemBrowserFailed(URL, ExitCode), true);
    };
    if (OpenAndWatchOpener(Window, URL.c_str(), ReportFailure) > 32)
        return true;
    ShowHostMessage(SSystemBrowserNotStarted(URL), true);
    return false;
}
