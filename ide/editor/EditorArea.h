#pragma once
// The IDE's central area: tabs of editors, the find bar, and the File and Edit menus' actions
// that work on them; the open files in the desktop file and the recent files in the settings.
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class QAction;
class QFileSystemWatcher;
class QMenu;
class QTabWidget;
class TEditorTab;
class TFindBar;
class TMemIniFile;

class TEditorArea : public QWidget {
    Q_OBJECT
public:
    explicit TEditorArea(QWidget* Parent = nullptr);
    ~TEditorArea() override;

    // Puts the File menu's items before Before (the menu's Exit) and fills the Edit menu.
    void FillMenus(QMenu* File, QAction* Before, QMenu* Edit);

    int Count() const;
    TEditorTab* Tab(int Index) const;
    TEditorTab* Current() const;
    void SetCurrent(TEditorTab* Tab);
    // The tab of that file (it is made current), opening the file first when no tab has it.
    // nullptr when it cannot be read (the user is told why).
    TEditorTab* OpenFile(const QString& FileName);
    TEditorTab* NewFile();
    // Save, or Save As for an untitled text. False when not saved (the user was told why, or
    // cancelled).
    bool Save(TEditorTab* Tab);
    bool SaveAs(TEditorTab* Tab);
    // Asks to save a modified tab first; false when the user cancelled or saving failed.
    bool CloseTab(TEditorTab* Tab);
    // Before the IDE quits: every modified tab asked about in turn; false when cancelled.
    bool ConfirmQuit();
    // Looks for the find bar's text from the caret on, forwards or backwards, wrapping round.
    bool Find(bool Forward);
    void GoToLine(int Line);

    // The open files with their carets, and the current tab. Untitled texts are not kept.
    void SaveState(TMemIniFile& Desktop) const;
    // Reopens the files SaveState kept; a file gone since is skipped and the user told.
    void RestoreState(const TMemIniFile& Desktop);
    QStringList RecentFiles() const { return FRecent; }
    // The settings file that keeps the recent files (read now, written on each change).
    void UseSettings(const std::function<TMemIniFile*()>& Settings);

    // Made the first time it is asked for: most sessions never search, and its line edit is
    // the costliest widget of the start.
    TFindBar* FindBar();
    QWidget* TabBar() const;

    // A line for the user; Error marks a failure.
    std::function<void(const QString& Text, bool Error)> Report;
    // Fills an editor's context menu after the standard items, just before it opens.
    std::function<void(QMenu* Menu, TEditorTab* Tab)> ExtendContextMenu;

signals:
    // The current tab changed, or the current one's file, caret or selection did.
    void CurrentChanged();

private:
    void Adopt(TEditorTab* Tab);
    void UpdateTitle(TEditorTab* Tab);
    void UpdateActions();
    void AddRecent(const QString& FileName);
    void FillRecentMenu();
    void Watch(TEditorTab* Tab);
    void CheckDisk();
    bool ReloadTab(TEditorTab* Tab);
    void Tell(const QString& Text, bool Error) const;
    TEditorTab* FindTab(const QString& FileName) const;
    // Made with the first file that has a name: an untitled text has nothing to watch.
    QFileSystemWatcher* Watcher();

    QTabWidget* FTabs;
    TFindBar* FFindBar = nullptr;
    QFileSystemWatcher* FWatcher = nullptr;
    QStringList FChangedOnDisk; // files the watcher reported, checked once the events settle
    bool FAskingAboutDisk = false;
    QStringList FRecent;
    std::function<TMemIniFile*()> FSettings;
    int FUntitled = 0;
    QMenu* FRecentMenu = nullptr;
    QAction* FSave = nullptr;
    QAction* FSaveAs = nullptr;
    QAction* FClose = nullptr;
    QList<QAction*> FEditorActions; // need an editor
};
