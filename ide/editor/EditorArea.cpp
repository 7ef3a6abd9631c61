/*
 * Runs the tabbed text editor: tabs of TEditorTab widgets, the menu actions that work on them, the
 * list of recent files, and the session saved between runs. OpenFile loads a file, adopts it as a
 * tab and has it watched; paths the watcher reports are queued in FChangedOnDisk and worked off by
 * CheckDisk, one question at a time. The actions look up the current tab when they are triggered,
 * so they must cope with there being none. Messages leave through the Report callback, and the
 * settings are fetched through FSettings at each use instead of being kept.
 */
#include "EditorArea.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "EditorTab.h"
#include "FindBar.h"
#include "IniFile.h"
#include "Text.h"

namespace {
// The desktop file's section of the open files, and the settings file's of the recent ones.
constexpr const char* SEditor = "Editor";
constexpr const char* KCount = "Count";
constexpr const char* KActive = "Active";
constexpr const char* SRecentFiles = "Recent Files";
// The menu's digit keys end here too: 1 to 9, then 0 for the tenth. A larger value needs new
// labels in FillRecentMenu.
constexpr int MaxRecent = 10;

// Makes the names of list entries: "File" and 3 give "File3". The recent files count from 1, the
// files of the session from 0.
std::string Numbered(const char* Key, int N) {
    return Key + std::to_string(N);
}

// Two names of one file are the same file; a file that does not exist yet goes by its path.
QString SameFileKey(const QString& FileName) {
    const QFileInfo Info(FileName);
    const QString Canonical = Info.canonicalFilePath();
    return Canonical.isEmpty() ? Info.absoluteFilePath() : Canonical;
}
} // namespace

TEditorArea::TEditorArea(QWidget* Parent) : QWidget(Parent) {
    setObjectName(QStringLiteral("EditorArea"));
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    FTabs = new QTabWidget(this);
    FTabs->setObjectName(QStringLiteral("EditorTabs"));
    FTabs->setDocumentMode(true);
    FTabs->setTabsClosable(true);
    FTabs->setMovable(true);
    FTabs->setUsesScrollButtons(true);
    Layout->addWidget(FTabs, 1);

    connect(FTabs, &QTabWidget::tabCloseRequested, this,
            [this](int Index) { CloseTab(Tab(Index)); });
    // This also comes when the last tab goes; Current() is null then and UpdateActions disables
    // what needs a text.
    connect(FTabs, &QTabWidget::currentChanged, this, [this] {
        UpdateActions();
        emit CurrentChanged();
    });
}

TEditorArea::~TEditorArea() = default;

// Created with the first file to watch. Code that only takes paths away tests FWatcher instead, so
// as not to create one for nothing.
QFileSystemWatcher* TEditorArea::Watcher() {
    if (FWatcher)
        return FWatcher;
    FWatcher = new QFileSystemWatcher(this);
    connect(FWatcher, &QFileSystemWatcher::fileChanged, this, [this](const QString& Path) {
        // A save often gives several notices. Three for one path leave one entry here and start
        // three timers; the first check takes the entry and the others find the list empty.
        if (!FChangedOnDisk.contains(Path))
            FChangedOnDisk << Path;
        // A program that saves in several steps is done before the file is looked at.
        QTimer::singleShot(150, this, &TEditorArea::CheckDisk);
    });
    return FWatcher;
}

// Created on first use. Find tests FFindBar directly, since a bar that was never opened means
// there is no text to search for.
TFindBar* TEditorArea::FindBar() {
    if (FFindBar)
        return FFindBar;
    FFindBar = new TFindBar(this);
    FFindBar->hide();
    layout()->addWidget(FFindBar); // below the tabs
    connect(FFindBar, &TFindBar::FindNext, this, [this] { Find(true); });
    connect(FFindBar, &TFindBar::FindPrevious, this, [this] { Find(false); });
    connect(FFindBar, &TFindBar::Closed, this, [this] {
        if (TEditorTab* T = Current())
            T->setFocus(Qt::OtherFocusReason);
    });
    return FFindBar;
}

int TEditorArea::Count() const {
    return FTabs->count();
}
// Null for an index out of range, as QTabWidget::widget returns null there.
TEditorTab* TEditorArea::Tab(int Index) const {
    return qobject_cast<TEditorTab*>(FTabs->widget(Index));
}
TEditorTab* TEditorArea::Current() const {
    return qobject_cast<TEditorTab*>(FTabs->currentWidget());
}
QWidget* TEditorArea::TabBar() const {
    return FTabs->tabBar();
}

// Null leaves the current tab alone, which RestoreState relies on when no tab was marked active.
void TEditorArea::SetCurrent(TEditorTab* Tab) {
    if (Tab)
        FTabs->setCurrentWidget(Tab);
}

void TEditorArea::Tell(const QString& Text, bool Error) const {
    if (Report)
        Report(Text, Error);
}

// File gets its entries in front of Before, while Edit's are appended. Until this has run, FSave,
// FRecentMenu and the rest are unset, which UpdateActions and FillRecentMenu allow for.
void TEditorArea::FillMenus(QMenu* File, QAction* Before, QMenu* Edit) {
    auto Add = [this](QMenu* Menu, QAction* At, const QString& Text, const QKeySequence& Key,
                      auto Slot) {
        auto* A = new QAction(Text, Menu);
        A->setShortcut(Key);
        Menu->insertAction(At, A);
        connect(A, &QAction::triggered, this, Slot);
        return A;
    };
    Add(File, Before, tr("&New"), QKeySequence::New, [this] { NewFile(); });
    Add(File, Before, tr("&Open..."), QKeySequence::Open, [this] {
        // The dialog starts beside the current file, or in the working directory when the tab is
        // untitled or there is none.
        const TEditorTab* T = Current();
        const QString Dir = T && !T->FileName().isEmpty() ? QFileInfo(T->FileName()).absolutePath()
                                                          : QDir::currentPath();
        for (const QString& Name : QFileDialog::getOpenFileNames(this, tr("Open"), Dir))
            OpenFile(Name);
    });
    FRecentMenu = new QMenu(tr("Open &Recent"), File);
    FRecentMenu->setObjectName(QStringLiteral("RecentMenu"));
    File->insertMenu(Before, FRecentMenu);
    // Rebuilt each time it opens, so AddRecent changes only the list and never the menu.
    connect(FRecentMenu, &QMenu::aboutToShow, this, &TEditorArea::FillRecentMenu);
    FillRecentMenu();
    FSave = Add(File, Before, tr("&Save"), QKeySequence::Save, [this] { Save(Current()); });
    FSaveAs =
        Add(File, Before, tr("Save &As..."), QKeySequence::SaveAs, [this] { SaveAs(Current()); });
    FClose = Add(File, Before, tr("&Close"), QKeySequence(Qt::CTRL | Qt::Key_W),
                 [this] { CloseTab(Current()); });
    File->insertSeparator(Before);

    // The edit actions work on the editor and only while the focus is in the editor area:
    // a docked tool window's boxes keep their own Ctrl+C and the rest.
    auto AddEdit = [&](const QString& Text, const QKeySequence& Key, auto Slot) {
        // A null position makes insertAction append.
        QAction* A = Add(Edit, nullptr, Text, Key, Slot);
        A->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A shortcut with this context works only in widgets the action was added to, and their
        // children. Being in the menu alone would not make it work in the editor.
        addAction(A);
        FEditorActions << A;
        return A;
    };
    // Binds the method but not a tab: the tab is looked up when the action is triggered, so one
    // action serves whatever tab is current then.
    auto OnEditor = [this](void (QsciScintilla::*Method)()) {
        return [this, Method] {
            if (TEditorTab* T = Current())
                (T->*Method)();
        };
    };
    AddEdit(tr("&Undo"), QKeySequence::Undo, OnEditor(&QsciScintilla::undo));
    AddEdit(tr("&Redo"), QKeySequence::Redo, OnEditor(&QsciScintilla::redo));
    Edit->addSeparator();
    AddEdit(tr("Cu&t"), QKeySequence::Cut, OnEditor(&QsciScintilla::cut));
    AddEdit(tr("&Copy"), QKeySequence::Copy, OnEditor(&QsciScintilla::copy));
    AddEdit(tr("&Paste"), QKeySequence::Paste, OnEditor(&QsciScintilla::paste));
    AddEdit(tr("&Delete"), QKeySequence(), OnEditor(&QsciScintilla::removeSelectedText));
    Edit->addSeparator();
    AddEdit(tr("Select &All"), QKeySequence::SelectAll, [this] {
        if (TEditorTab* T = Current())
            T->selectAll(true);
    });
    Edit->addSeparator();
    AddEdit(tr("&Find..."), QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
        TEditorTab* T = Current();
        QString Text;
        // A selection across lines is no text for the find bar, which then opens with an empty
        // one.
        if (T && T->hasSelectedText() && !T->selectedText().contains(QLatin1Char('\n')))
            Text = T->selectedText();
        FindBar()->Open(Text);
    });
    AddEdit(tr("Find &Next"), QKeySequence(Qt::Key_F3), [this] { Find(true); });
    AddEdit(tr("Find &Previous"), QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { Find(false); });
    AddEdit(tr("&Go to Line..."), QKeySequence(Qt::CTRL | Qt::Key_G), [this] {
        TEditorTab* T = Current();
        if (!T)
            return;
        // The editor counts lines from 0 and the dialog from 1, hence Line + 1 as the value shown.
        // GoToLine takes the number counted from 1.
        int Line = 0, Index = 0;
        T->getCursorPosition(&Line, &Index);
        bool Ok = false;
        const int Wanted =
            QInputDialog::getInt(this, tr("Go to Line"), tr("&Line (1 to %1):").arg(T->lines()),
                                 Line + 1, 1, std::max(T->lines(), 1), 1, &Ok);
        if (Ok)
            GoToLine(Wanted);
    });
    // New actions start out enabled; this brings them in line with the tabs there are.
    UpdateActions();
}

void TEditorArea::UpdateActions() {
    TEditorTab* T = Current();
    for (QAction* A : FEditorActions)
        A->setEnabled(T != nullptr);
    // FillMenus sets the three file actions together, so testing one of them covers all.
    if (FSave) {
        // Saving a text that is not UTF-8 would re-encode the file, so both ways to save are off
        // for it. Closing stays possible.
        FSave->setEnabled(T && !T->NotUtf8());
        FSaveAs->setEnabled(T && !T->NotUtf8());
        FClose->setEnabled(T != nullptr);
    }
}

void TEditorArea::UpdateTitle(TEditorTab* T) {
    const int Index = FTabs->indexOf(T);
    // A tab that is not in FTabs has no title to set. That is why Adopt adds the tab first and
    // asks for the title afterwards.
    if (Index < 0)
        return;
    QString Title = T->DisplayName();
    // The marks go on before the "&" is doubled: a modified "a&b.txt" ends up as "a&&b.txt*".
    if (T->isModified())
        Title += QLatin1Char('*');
    if (T->NotUtf8())
        Title += tr(" [read-only]");
    // A "&" in a file name is the name's, not an accelerator.
    FTabs->setTabText(Index, Title.replace(QLatin1Char('&'), QStringLiteral("&&")));
    FTabs->setTabToolTip(Index, T->FileName().isEmpty() ? T->DisplayName() : T->FileName());
}

void TEditorArea::Adopt(TEditorTab* T) {
    FTabs->addTab(T, QString());
    UpdateTitle(T);
    connect(T, &QsciScintilla::modificationChanged, this, [this, T] { UpdateTitle(T); });
    // Only the current tab's cursor and selection matter to listeners; a change in a tab behind it
    // is not passed on.
    auto Changed = [this, T] {
        if (T == Current())
            emit CurrentChanged();
    };
    connect(T, &QsciScintilla::cursorPositionChanged, this, Changed);
    connect(T, &QsciScintilla::selectionChanged, this, Changed);
    // The area's own callback is tested when a menu opens, so it may be set after tabs already
    // exist.
    T->ExtendContextMenu = [this, T](QMenu* Menu) {
        if (ExtendContextMenu)
            ExtendContextMenu(Menu, T);
    };
}

// Compares resolved paths, so a link to an open file finds that file's tab. Untitled tabs have no
// path and are passed over.
TEditorTab* TEditorArea::FindTab(const QString& FileName) const {
    const QString Key = SameFileKey(FileName);
    for (int I = 0; I < Count(); ++I)
        if (!Tab(I)->FileName().isEmpty() && SameFileKey(Tab(I)->FileName()) == Key)
            return Tab(I);
    return nullptr;
}

// A file already open is brought to the front without being loaded again. Null means the load
// failed; a missing file and one that is not UTF-8 still get a tab.
TEditorTab* TEditorArea::OpenFile(const QString& FileName) {
    if (TEditorTab* Open = FindTab(FileName)) {
        SetCurrent(Open);
        return Open;
    }
    auto* T = new TEditorTab(this);
    QString Error;
    // Loaded before it is adopted, so a tab whose load fails never shows and can simply be
    // deleted.
    const TEditorTab::TLoad Result = T->Load(FileName, Error);
    if (Result == TEditorTab::TLoad::Failed) {
        delete T;
        Tell(Error, true);
        return nullptr;
    }
    // The new tab goes in last. With a count of 2 the tab at index 0 is therefore the older one,
    // as the next test assumes.
    Adopt(T);
    // An untitled text nobody typed in gives way to the file opened.
    if (Count() == 2 && Tab(0)->FileName().isEmpty() && !Tab(0)->isModified() &&
        Tab(0)->length() == 0)
        delete Tab(0);
    SetCurrent(T);
    // Does nothing for a file that does not exist yet; the Watch after its first save picks it up.
    Watch(T);
    if (Result == TEditorTab::TLoad::NotUtf8)
        Tell(tr("%1 is not UTF-8 text: it is open read-only, so that it is not re-encoded.")
                 .arg(T->FileName()),
             true);
    else if (T->LargeFile())
        Tell(tr("%1 is large: it is shown without colouring.").arg(T->FileName()), false);
    else if (Result == TEditorTab::TLoad::Missing)
        Tell(tr("%1 does not exist yet: saving creates it.").arg(T->FileName()), false);
    AddRecent(T->FileName());
    UpdateActions();
    return T;
}

TEditorTab* TEditorArea::NewFile() {
    auto* T = new TEditorTab(this);
    // The number only goes up, so a later text never takes the name of an untitled one closed
    // earlier.
    T->SetUntitledName(tr("Untitled %1").arg(++FUntitled));
    Adopt(T);
    SetCurrent(T);
    T->setFocus(Qt::OtherFocusReason);
    UpdateActions();
    return T;
}

// May be called at any time: untitled tabs, missing files and paths already watched are passed
// over.
void TEditorArea::Watch(TEditorTab* T) {
    if (!T->FileName().isEmpty() && QFileInfo::exists(T->FileName()) &&
        !Watcher()->files().contains(T->FileName()))
        Watcher()->addPath(T->FileName());
}

// False means the text is not on disk: no tab, a cancelled dialog or a failed write. CloseTab and
// ConfirmQuit then stop, so that the text is not lost.
bool TEditorArea::Save(TEditorTab* T) {
    if (!T)
        return false;
    if (T->FileName().isEmpty())
        return SaveAs(T);
    // Overwriting would discard what another program wrote, so it takes an explicit choice, and
    // Cancel is the default button.
    if (T->ChangedOnDisk()) {
        const auto Answer = QMessageBox::warning(
            this, tr("Save"),
            tr("%1 has changed on disk since it was opened. Overwrite it with the text in the "
               "editor?")
                .arg(T->FileName()),
            QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Cancel);
        if (Answer != QMessageBox::Save)
            return false;
    }
    QString Error;
    if (!T->SaveAs(T->FileName(), Error)) {
        Tell(Error, true);
        return false;
    }
    Watch(T);
    UpdateTitle(T);
    return true;
}

bool TEditorArea::SaveAs(TEditorTab* T) {
    if (!T)
        return false;
    // An untitled text is offered under its display name in the working directory.
    const QString Start =
        T->FileName().isEmpty() ? QDir::current().filePath(T->DisplayName()) : T->FileName();
    const QString Name = QFileDialog::getSaveFileName(this, tr("Save As"), Start);
    if (Name.isEmpty())
        return false;
    // Noted before the save, because a successful one gives the tab its new name.
    const QString Old = T->FileName();
    QString Error;
    if (!T->SaveAs(Name, Error)) {
        Tell(Error, true);
        return false;
    }
    // The old file no longer belongs to this tab, so notices about it are not wanted any more.
    if (FWatcher && !Old.isEmpty() && Old != T->FileName())
        FWatcher->removePath(Old);
    Watch(T);
    UpdateTitle(T);
    AddRecent(T->FileName());
    UpdateActions();
    return true;
}

// Returns true only when the tab is gone. Discard goes straight on to the deletion, while Cancel
// or a save that did not succeed keeps the tab open.
bool TEditorArea::CloseTab(TEditorTab* T) {
    if (!T)
        return false;
    if (T->isModified()) {
        SetCurrent(T);
        const auto Answer = QMessageBox::question(
            this, tr("Close"), tr("The text of %1 has changed. Save it?").arg(T->DisplayName()),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        if (Answer == QMessageBox::Cancel || (Answer == QMessageBox::Save && !Save(T)))
            return false;
    }
    // Deleting the widget also takes it out of FTabs, so the loop below sees only the tabs that
    // remain.
    delete T;
    // Watched again, only what is still open.
    if (FWatcher && !FWatcher->files().isEmpty())
        FWatcher->removePaths(FWatcher->files());
    for (int I = 0; I < Count(); ++I)
        Watch(Tab(I));
    UpdateActions();
    if (TEditorTab* Now = Current())
        Now->setFocus(Qt::OtherFocusReason);
    return true;
}

// Only asks and saves; no tab is closed. A Cancel at the second text leaves the first one saved,
// and a discarded text stays modified in its tab.
bool TEditorArea::ConfirmQuit() {
    for (int I = 0; I < Count(); ++I) {
        TEditorTab* T = Tab(I);
        if (!T->isModified())
            continue;
        SetCurrent(T);
        const auto Answer = QMessageBox::question(
            this, tr("Exit"), tr("The text of %1 has changed. Save it?").arg(T->DisplayName()),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        if (Answer == QMessageBox::Cancel || (Answer == QMessageBox::Save && !Save(T)))
            return false;
    }
    return true;
}

bool TEditorArea::Find(bool Forward) {
    TEditorTab* T = Current();
    const QString Text = FFindBar ? FFindBar->Text() : QString();
    if (!T)
        return false;
    // Also the case when no find bar exists yet. Past this point FFindBar is set, which the search
    // below relies on.
    if (Text.isEmpty()) {
        FindBar()->Open(QString());
        return false;
    }
    // A position of -1 makes findFirst start at the cursor.
    int Line = -1, Index = -1;
    // With columns 4 to 7 selected and the cursor at 7, searching back from the cursor would find
    // the same match again; from 4 it finds the one before.
    if (!Forward && T->hasSelectedText()) {
        // Backwards from the start of the match now selected, not from its end.
        int ToLine, ToIndex;
        T->getSelection(&Line, &Index, &ToLine, &ToIndex);
    }
    // Searches for plain text, not a regular expression, and wraps around at the end of the text.
    const bool Found = T->findFirst(Text, false, FFindBar->MatchCase(), FFindBar->WholeWords(),
                                    true, Forward, Line, Index, true);
    FFindBar->ShowFound(Found);
    return Found;
}

void TEditorArea::GoToLine(int Line) {
    TEditorTab* T = Current();
    if (!T)
        return;
    // Takes a line counted from 1 and turns it into the editor's count from 0: in a text of 10
    // lines, 0 gives 0 and 99 gives 9. The inner max keeps the upper bound from falling below the
    // lower, which clamp does not allow.
    Line = std::clamp(Line, 1, std::max(T->lines(), 1)) - 1;
    T->setCursorPosition(Line, 0);
    T->ensureLineVisible(Line);
    T->setFocus(Qt::OtherFocusReason);
}

void TEditorArea::CheckDisk() {
    if (FAskingAboutDisk)
        return; // the question open now comes back here when answered
    FAskingAboutDisk = true;
    // The questions below run an event loop of their own, in which the watcher may add more paths.
    // The list is therefore tested anew each round and not walked once.
    while (!FChangedOnDisk.isEmpty()) {
        // Taken off before anything is asked, so that a further change to the same file during the
        // question is queued again.
        const QString Path = FChangedOnDisk.takeFirst();
        // A file replaced by a rename is a new file to the watcher.
        if (QFileInfo::exists(Path) && !Watcher()->files().contains(Path))
            Watcher()->addPath(Path);
        // The tab may have been closed, or saved under another name, since the notice came.
        TEditorTab* T = FindTab(Path);
        if (!T || !T->ChangedOnDisk())
            continue; // our own save, or the same bytes put back
        if (!QFileInfo::exists(T->FileName())) {
            // Accepts the missing file as the known state, so that the same removal is not told
            // twice.
            T->TakeDiskStamp();
            Tell(tr("%1 was removed or renamed on disk; its text stays open here.")
                     .arg(T->FileName()),
                 false);
            continue;
        }
        SetCurrent(T);
        QString Question = tr("%1 has changed on disk. Reload it?").arg(T->FileName());
        if (T->isModified())
            Question += QLatin1Char(' ') + tr("The changes made in the editor would be lost.");
        const auto Answer =
            QMessageBox::question(this, tr("Changed on Disk"), Question,
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (Answer == QMessageBox::Yes)
            ReloadTab(T);
        else
            T->TakeDiskStamp(); // asked once per change
    }
    FAskingAboutDisk = false;
}

// Loads the file again and puts the cursor and the scroll position back, both noted first because
// loading replaces the text.
bool TEditorArea::ReloadTab(TEditorTab* T) {
    int Line = 0, Index = 0;
    T->getCursorPosition(&Line, &Index);
    const int First = T->firstVisibleLine();
    QString Error;
    if (T->Load(T->FileName(), Error) == TEditorTab::TLoad::Failed) {
        Tell(Error, true);
        return false;
    }
    T->setCursorPosition(std::min(Line, T->lines() - 1), Index);
    T->setFirstVisibleLine(First);
    UpdateTitle(T);
    // The file may have stopped or started being UTF-8, which decides whether it can be saved.
    UpdateActions();
    return true;
}

void TEditorArea::AddRecent(const QString& FileName) {
    if (FileName.isEmpty())
        return;
    // Removing before prepending moves a known file to the front instead of listing it twice:
    // opening c with a,b,c listed gives c,a,b.
    FRecent.removeAll(FileName);
    FRecent.prepend(FileName);
    while (FRecent.size() > MaxRecent)
        FRecent.removeLast();
    if (TMemIniFile* S = FSettings ? FSettings() : nullptr) {
        // Erased first, so that no numbered entry of an earlier list survives beside the new ones.
        S->EraseSection(SRecentFiles);
        for (int I = 0; I < FRecent.size(); ++I)
            S->WriteString(SRecentFiles, Numbered("File", I + 1), FromWide(FRecent[I]));
    }
}

// Replaces the list in memory with the stored one. All ten numbers are tried, so a gap does not
// end the list: File1 and File3 alone give two entries.
void TEditorArea::UseSettings(const std::function<TMemIniFile*()>& Settings) {
    FSettings = Settings;
    FRecent.clear();
    if (TMemIniFile* S = FSettings ? FSettings() : nullptr)
        for (int I = 1; I <= MaxRecent; ++I) {
            const QString Name = ToWide(S->ReadString(SRecentFiles, Numbered("File", I), ""));
            if (!Name.isEmpty() && !FRecent.contains(Name))
                FRecent << Name;
        }
}

void TEditorArea::FillRecentMenu() {
    if (!FRecentMenu)
        return;
    FRecentMenu->clear();
    int N = 0;
    for (const QString& Name : FRecent) {
        QString Text = Name;
        // Done before the label gets its own "&", which would otherwise be doubled as well and
        // stop marking the digit.
        Text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (++N < 10)
            Text = QStringLiteral("&%1 %2").arg(N).arg(Text);
        else
            Text = QStringLiteral("1&0 %1").arg(Text);
        QAction* A = FRecentMenu->addAction(Text);
        // Name is captured as a copy. OpenFile reorders FRecent through AddRecent, so a reference
        // into the list would not do.
        connect(A, &QAction::triggered, this, [this, Name] { OpenFile(Name); });
    }
    if (FRecent.isEmpty())
        FRecentMenu->addAction(tr("(none)"))->setEnabled(false);
}

void TEditorArea::SaveState(TMemIniFile& Desktop) const {
    bool Files = false;
    for (int I = 0; I < Count(); ++I)
        Files = Files || !Tab(I)->FileName().isEmpty();
    // An IDE that never had a file open adds nothing to the desktop file.
    if (!Files && !Desktop.SectionExists(SEditor))
        return;
    // Clears what a session with more files left behind. With no file open now but a section from
    // before, a count of 0 is written, so the old files do not come back.
    Desktop.EraseSection(SEditor);
    // Numbers only the tabs that have a file. With tabs Untitled, a and b and b current, a becomes
    // File0, b becomes File1, Count is 2 and Active is 1.
    int N = 0;
    // Stays -1 when the current tab is untitled, and RestoreState then marks no tab as active.
    int Active = -1;
    for (int I = 0; I < Count(); ++I) {
        const TEditorTab* T = Tab(I);
        if (T->FileName().isEmpty())
            continue;
        int Line = 0, Index = 0;
        T->getCursorPosition(&Line, &Index);
        Desktop.WriteString(SEditor, Numbered("File", N), FromWide(T->FileName()));
        Desktop.WriteInteger(SEditor, Numbered("Line", N), Line);
        Desktop.WriteInteger(SEditor, Numbered("Column", N), Index);
        if (T == Current())
            Active = N;
        ++N;
    }
    Desktop.WriteInteger(SEditor, KCount, N);
    Desktop.WriteInteger(SEditor, KActive, Active);
}

void TEditorArea::RestoreState(const TMemIniFile& Desktop) {
    // The bounds keep a damaged count from causing a negative or endless run.
    const int N = std::clamp(Desktop.ReadInteger(SEditor, KCount, 0), 0, 10000);
    const int Active = Desktop.ReadInteger(SEditor, KActive, -1);
    TEditorTab* ActiveTab = nullptr;
    for (int I = 0; I < N; ++I) {
        const QString Name = ToWide(Desktop.ReadString(SEditor, Numbered("File", I), ""));
        if (Name.isEmpty())
            continue;
        if (!QFileInfo::exists(Name)) {
            Tell(tr("%1 is gone since the last session and was not reopened.").arg(Name), false);
            continue;
        }
        TEditorTab* T = OpenFile(Name);
        // OpenFile has already reported the failure.
        if (!T)
            continue;
        // The file may have become shorter since the session was saved, so line and column are
        // held within the text as it is now.
        const int Line = std::clamp(Desktop.ReadInteger(SEditor, Numbered("Line", I), 0), 0,
                                    std::max(T->lines() - 1, 0));
        // lineLength is -1 for a line that does not exist; max turns that into 0, a valid upper
        // bound.
        const int Column = std::clamp(Desktop.ReadInteger(SEditor, Numbered("Column", I), 0), 0,
                                      std::max(T->lineLength(Line), 0));
        T->setCursorPosition(Line, Column);
        T->ensureCursorVisible();
        // Compared with the stored number, not the tab's index: files skipped above shift the tabs
        // but not the numbers.
        if (I == Active)
            ActiveTab = T;
    }
    // Each OpenFile made its own tab current, so the active one is chosen at the end. If it was
    // not reopened, the last file opened stays in front.
    SetCurrent(ActiveTab);
}
