#pragma once
// What an add-in may ask of the host's editor and messages: the active editor's text around
// the caret, actions added to the editor's context menu and the host's menus, and lines in
// the host's messages. The host (hostide, the Kate adapter, a test) carries them out through
// hooks; without a host the queries answer empty and messages go to stderr.
#include <QKeySequence>
#include <functional>

#include "HostExport.h"
#include "Text.h"

class QAction;

// The active editor as the user sees it now. Empty fields when there is no editor.
struct TEditorContext {
    bool HasEditor = false;
    AnsiString SelectedText; // the whole selection, as it stands in the editor (UTF-8)
    AnsiString WordAtCaret;  // the identifier-like word touching the caret, or empty
    AnsiString FileName;     // absolute path, or the tab's name for an unsaved editor
    AnsiString Language;     // the editor's language name ("C++", "Python", ...), or empty
};
HOST_EXPORT TEditorContext ActiveEditorContext();

// Where an added action shows. A value may combine both.
enum TEditorActionPlace : unsigned {
    InEditorContextMenu = 1u << 0,
    InHostMenu = 1u << 1,
};

// An action an add-in adds. The add-in owns the QAction (its text, menu, shortcut and
// triggered handler); the host only shows it, and lets go of it when the package that added
// it unloads or the add-in removes it. Before the context menu opens (and before the host menu
// shows) the host calls Update with the context of that moment so the add-in can set the
// text and enabled state.
struct TEditorActionEntry {
    QAction* Action = nullptr;
    unsigned Places = InEditorContextMenu;
    AnsiString HostMenu; // the host menu's caption for InHostMenu ("&Search", "&Tools", ...)
    std::function<void(QAction* Action, const TEditorContext& Context)> Update;
};
HOST_EXPORT void RegisterEditorAction(const TEditorActionEntry& Entry);
HOST_EXPORT void UnregisterEditorAction(QAction* Action);

// A line for the user in the host's messages (and status bar); Error marks a failure.
HOST_EXPORT void ShowHostMessage(const AnsiString& Text, bool Error = false);
