#pragma once
// The two Windows calls the add-in makes, over the desktop and Qt.
#include <QWidget>

#include "VclExport.h"

using HWND = QWidget*;
using UINT = unsigned int;
using WPARAM = unsigned long;
using LPARAM = long;
using LRESULT = long;
using HINSTANCE = long;

constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_UNDO = 0x0304;
constexpr int SW_SHOW = 5;

// "open" hands File to the desktop's opener (xdg-open, or $VCL_OPENER) as the single argument
// of a detached process, never through a shell, without waiting. Returns a value above 32
// when the process could be started, 2 otherwise (callers may ignore it).
VCL_EXPORT HINSTANCE ShellExecuteA(HWND Wnd, const char* Operation, const char* File,
                                   const char* Parameters, const char* Directory, int ShowCmd);

// The clipboard and undo messages reach the edit part of a line edit, combo box or memo.
VCL_EXPORT LRESULT SendMessageA(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
