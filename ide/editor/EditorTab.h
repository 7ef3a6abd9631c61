#pragma once
// One editor tab: a source editor over one file (or an untitled text), with the file's bytes
// loaded and saved unchanged.
#include <QString>
#include <Qsci/qsciscintilla.h>
#include <functional>
#include <sys/types.h>

class TEditorTab : public QsciScintilla {
    Q_OBJECT
public:
    explicit TEditorTab(QWidget* Parent = nullptr);

    enum class TLoad { Loaded, Missing, NotUtf8, Failed };
    // Reads FileName into the editor (caret at the start, nothing to undo, unmodified). A
    // missing file leaves the editor empty under that name; a file that is not UTF-8 is shown
    // read-only. Failed: nothing changed, Error says why.
    TLoad Load(const QString& FileName, QString& Error);
    // Writes the text to FileName through a temporary file renamed over it, keeping the mode
    // and owner, writing through a symbolic link to its target. On success the tab is that
    // file's and unmodified; on failure nothing changed and Error says why.
    bool SaveAs(const QString& FileName, QString& Error);

    QString FileName() const { return FFileName; } // absolute; empty for an untitled text
    // What the tab shows: the file's name, or the untitled name.
    QString DisplayName() const;
    void SetUntitledName(const QString& Name) { FUntitledName = Name; }
    QString Language() const { return FLanguage; }
    // Opened from bytes that are not UTF-8: read-only, and never written back.
    bool NotUtf8() const { return FNotUtf8; }
    // Larger than this, a file is shown without colouring.
    static constexpr qsizetype CLargeFileBytes = 16 * 1024 * 1024;
    bool LargeFile() const { return FLargeFile; }

    // The selection as UTF-8 (empty without one), and the identifier-like word touching the
    // caret.
    QByteArray SelectedUtf8() const;
    QByteArray WordAtCaret() const;

    // The file on disk is no longer the one loaded or last saved (changed, replaced, removed).
    bool ChangedOnDisk() const;
    // What is on disk now counts as seen.
    void TakeDiskStamp();

    // Fills the context menu after the standard items, just before it opens.
    std::function<void(QMenu* Menu)> ExtendContextMenu;

    // Colours and font from the application's palette and font now.
    void ApplyAppearance();

protected:
    void contextMenuEvent(QContextMenuEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;
    void changeEvent(QEvent* E) override;

private:
    struct TDiskStamp {
        bool Exists = false;
        qint64 Size = 0;
        qint64 ModifiedNs = 0;
        ino_t Inode = 0;
        bool operator==(const TDiskStamp&) const = default;
    };
    static TDiskStamp StampOf(const QString& FileName);
    void SetLanguage(const QString& FileName);
    void UpdateMarginWidth();

    QString FFileName;
    QString FUntitledName;
    QString FLanguage;
    bool FNotUtf8 = false;
    bool FLargeFile = false;
    TDiskStamp FStamp;
    int FMarginDigits = 0;
};

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool IsValidUtf8(const char* Data, qsizetype Size);
