#pragma once
// Handing a file to the desktop's opener, and the edit messages a control takes.
#include <QWidget>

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

// The clipboard and undo messages reach the edit part of a line edit, combo box or memo.
VCL_EXPORT TMessageResult SendMessageA(TWindowRef Wnd, TMessageId Msg, TMessageArg WParam, TMessageData LParam);
