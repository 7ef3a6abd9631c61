#pragma once
// Handing an address to the system's web browser, for the search window and the About dialog.
#include "Text.h"

class QWidget;

// Hands URL to the desktop's opener. When that cannot be started (none installed, or one that
// fails to run), or ends with a failure soon after (no browser for the address), the IDE's
// messages and status bar say so. Returns whether it was handed on.
bool OpenInSystemBrowser(QWidget* Window, const AnsiString& URL);
