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
} // namespace

bool OpenInSystemBrowser(QWidget* Window, const AnsiString& URL) {
    // Above 32: the request was handed on.
    if (ShellExecuteA(Window, "open", URL.c_str(), nullptr, nullptr, SW_SHOW) > 32)
        return true;
    ShowHostMessage(SSystemBrowserNotStarted(URL), true);
    return false;
}
