#pragma once
// Handing a file to the desktop's opener, and the edit messages a control takes.
#include <QWidget>
#include <functional>

#include "VclExport.h"

using TWindowRef = QWidget*;
using TMessageId = unsigned int;
using TMessageArg = unsigned long;
using TMessageData = long;
using TMessageResult = long;
using TShellResult = long;

constexpr TMessageId MsgCut = 0x0300;
constexpr TMessageId MsgCopy = 0x0301;
constexpr TMessageId MsgPaste = 0x0302;
constexpr TMessageId MsgUndo = 0x0304;
constexpr int SW_SHOW = 5;

// "open" hands File to the desktop's opener (xdg-open, or $VCL_OPENER) as the single argument
// of a detached process, never through a shell, without waiting. Returns a value above 32
// when the process could be started, 2 otherwise (callers may ignore it).
VCL_EXPORT TShellResult ShellExecuteA(TWindowRef Wnd, const char* Operation, const char* File,
                                      const char* Parameters, const char* Directory, int ShowCmd);

// "open" as above, and then watching the opener for a while: when it ends with a failure (an
// exit code other than 0, or killed by a signal: 128 + its number) within WatchMs, WhenFailed
// runs on this thread with that code. The watch goes with Context; the opener never does, and it
// is never waited for (a desktop without a browser running may keep the opener until the browser
// is closed, which is why the watch ends).
VCL_EXPORT TShellResult OpenAndWatchOpener(QObject* Context, const char* File,
                                           std::function<void(int ExitCode)> WhenFailed,
                                           int WatchMs = 20000);

// The clipboard and undo messages reach the edit part of a line edit, combo box or memo.
VCL_EXPORT TMessageResult SendMessageA(TWindowRef Wnd, TMessageId Msg, TMessageArg WParam,
                                       TMessageData LParam);
