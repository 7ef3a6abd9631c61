#pragma once
// hostide's package is two libraries: the registering one the IDE loads (entry points, wizard,
// editor actions, and the engine store the editor's menu reads), and beside it the window
// library (the search window, its dialogs and their engine store), which the registering one
// loads the first time a window is made. This is the window library's one entry point.
class TComponent;
class TZenquilForm;

using TCreateSearchWindowProc = TZenquilForm* (*)(TComponent* Owner);
constexpr const char* SearchWindowEntry = "CreateZenquilWindow";
