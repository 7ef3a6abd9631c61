#include "EditorTab.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QSaveFile>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexer.h>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "EditorLanguage.h"
#include "SafeSave.h"

bool IsValidUtf8(const char* Data, qsizetype Size) {
    const auto* P = reinterpret_cast<const unsigned char*>(Data);
    const unsigned char* End = P + Size;
    while (P < End) {
        // Plain ASCII eight bytes at a time: most source text is nothing else.
        while (End - P >= 8) {
            quint64 Word;
            std::memcpy(&Word, P, 8);
            if (Word & 0x8080808080808080ull)
                break;
            P += 8;
        }
        if (P >= End)
            break;
        const unsigned char C = *P;
        if (C < 0x80) {
            ++P;
            continue;
        }
        int Length;
        unsigned char Low = 0x80, High = 0xBF; // the allowed range of the second byte
        if (C >= 0xC2 && C <= 0xDF)
            Length = 2;
        else if (C >= 0xE0 && C <= 0xEF) {
            Length = 3;
            if (C == 0xE0)
                Low = 0xA0; // overlong
            else if (C == 0xED)
                High = 0x9F; // surrogates
        } else if (C >= 0xF0 && C <= 0xF4) {
            Length = 4;
            if (C == 0xF0)
                Low = 0x90; // overlong
            else if (C == 0xF4)
                High = 0x8F; // past U+10FFFF
        } else
            return false;
        if (End - P < Length || P[1] < Low || P[1] > High)
            return false;
        for (int I = 2; I < Length; ++I)
            if ((P[I] & 0xC0) != 0x80)
                return false;
        P += Length;
    }
    return true;
}

TEditorTab::TEditorTab(QWidget* Parent) : QsciScintilla(Parent) {
    setUtf8(true);
    setEolMode(EolUnix);
    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginWidth(1, 0);
    setCaretLineVisible(true);
    setBraceMatching(SloppyBraceMatch);
    setAutoIndent(true);
    setTabWidth(4);
    setIndentationsUseTabs(false);
    setFolding(NoFoldStyle);
    // Long lines scroll sideways without measuring the whole document first.
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    connect(this, &QsciScintilla::linesChanged, this, &TEditorTab::UpdateMarginWidth);
    ApplyAppearance();
}

QString TEditorTab::DisplayName() const {
    return FFileName.isEmpty() ? FUntitledName : QFileInfo(FFileName).fileName();
}

void TEditorTab::SetLanguage(const QString& FileName) {
    const QString Language = LanguageOfFile(FileName);
    const bool Colour = !Language.isEmpty() && !FLargeFile;
    if (Language == FLanguage && (lexer() != nullptr) == Colour)
        return;
    FLanguage = Language;
    QsciLexer* Old = lexer();
    setLexer(Colour ? CreateLexer(Language, this) : nullptr);
    delete Old;
    ApplyAppearance();
}

void TEditorTab::ApplyAppearance() {
    const QPalette P = QApplication::palette();
    QFont Font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QColor Paper = P.color(QPalette::Base);
    const QColor Ink = P.color(QPalette::Text);
    const bool Dark = Paper.lightness() < 128;
    if (QsciLexer* L = lexer()) {
        L->setDefaultFont(Font);
        L->setFont(Font, -1);
        L->setDefaultPaper(Paper);
        L->setPaper(Paper, -1);
        L->setDefaultColor(Ink);
        for (int Style = 0; Style < 128; ++Style) {
            if (L->description(Style).isEmpty())
                continue;
            QColor C = L->color(Style);
            // The lexers' colours are made for white paper; on dark paper the same hue is
            // mirrored in lightness so that it stays readable.
            if (Dark && C.lightness() < 128)
                C = QColor::fromHsl(C.hslHue(), C.hslSaturation(), 255 - C.lightness());
            if (Style == L->defaultStyle())
                C = Ink;
            L->setColor(C, Style);
        }
    } else {
        setFont(Font);
    }
    setPaper(Paper);
    setColor(Ink);
    setMarginsFont(Font);
    setMarginsBackgroundColor(P.color(QPalette::Window));
    setMarginsForegroundColor(P.color(QPalette::PlaceholderText));
    setCaretForegroundColor(Ink);
    QColor Line = Paper;
    Line = Dark ? Line.lighter(130) : Line.darker(106);
    if (Dark && Paper.lightness() < 10)
        Line = QColor(40, 40, 40);
    setCaretLineBackgroundColor(Line);
    setSelectionBackgroundColor(P.color(QPalette::Highlight));
    setSelectionForegroundColor(P.color(QPalette::HighlightedText));
    FMarginDigits = 0;
    UpdateMarginWidth();
}

void TEditorTab::changeEvent(QEvent* E) {
    QsciScintilla::changeEvent(E);
    if (E->type() == QEvent::PaletteChange || E->type() == QEvent::ApplicationFontChange)
        ApplyAppearance();
}

void TEditorTab::UpdateMarginWidth() {
    int Digits = 1;
    for (int N = std::max(lines(), 1); N >= 10; N /= 10)
        ++Digits;
    Digits = std::max(Digits, 3);
    if (Digits == FMarginDigits)
        return;
    FMarginDigits = Digits;
    setMarginWidth(0, QString(Digits + 1, QLatin1Char('9')));
}

TEditorTab::TDiskStamp TEditorTab::StampOf(const QString& FileName) {
    struct stat St {};
    if (FileName.isEmpty() || ::stat(QFile::encodeName(FileName).constData(), &St) != 0)
        return {};
    return {true, qint64(St.st_size), qint64(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec,
            St.st_ino};
}

bool TEditorTab::ChangedOnDisk() const {
    return !FFileName.isEmpty() && StampOf(FFileName) != FStamp;
}

void TEditorTab::TakeDiskStamp() {
    FStamp = StampOf(FFileName);
}

TEditorTab::TLoad TEditorTab::Load(const QString& FileName, QString& Error) {
    const QString Path = QFileInfo(FileName).absoluteFilePath();
    QFile File(Path);
    QByteArray Bytes;
    const bool Exists = QFileInfo::exists(Path); // a dangling link is a file to be
    if (Exists) {
        if (QFileInfo(Path).isDir()) {
            Error = tr("%1 is a folder.").arg(Path);
            return TLoad::Failed;
        }
        if (!File.open(QIODevice::ReadOnly)) {
            Error = tr("Could not open %1: %2").arg(Path, File.errorString());
            return TLoad::Failed;
        }
        Bytes = File.readAll();
        if (File.error() != QFileDevice::NoError) {
            Error = tr("Could not read %1: %2").arg(Path, File.errorString());
            return TLoad::Failed;
        }
    }
    FFileName = Path;
    // Colouring is worked out from the top of the file to whatever is shown: in a file this
    // large, going to its end would hold up the IDE for seconds.
    FLargeFile = Bytes.size() > CLargeFileBytes;
    SetLanguage(Path);
    FNotUtf8 = !IsValidUtf8(Bytes.constData(), Bytes.size());
    setReadOnly(false);
    // The bytes go in as they are (NUL bytes included); no round trip through UTF-16.
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(Bytes.size()), Bytes.constData());
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    SendScintilla(SCI_GOTOPOS, 0);
    setReadOnly(FNotUtf8);
    TakeDiskStamp();
    if (!Exists)
        return TLoad::Missing;
    return FNotUtf8 ? TLoad::NotUtf8 : TLoad::Loaded;
}

bool TEditorTab::SaveAs(const QString& FileName, QString& Error) {
    if (FNotUtf8) {
        Error = tr("%1 is not UTF-8 text and is not written back.").arg(DisplayName());
        return false;
    }
    const QFileInfo Given(QFileInfo(FileName).absoluteFilePath());
    // A link, even one whose target does not exist yet, is written through.
    QString Target = SaveTarget(Given.absoluteFilePath());
    if (Given.isSymLink() && !Given.exists())
        Target = QDir(Given.absolutePath()).absoluteFilePath(Given.symLinkTarget());
    try {
        CheckWritable(Target);
    } catch (const std::exception& E) {
        Error = tr("Could not save %1: %2").arg(Target, QString::fromUtf8(E.what()));
        return false;
    }
    struct stat Old {};
    const bool Existed = ::stat(QFile::encodeName(Target).constData(), &Old) == 0;
    QSaveFile File(Target);
    if (!File.open(QIODevice::WriteOnly)) {
        Error = tr("Could not save %1: %2").arg(Target, File.errorString());
        return false;
    }
    if (Existed) {
        // The new file takes the old one's place: same mode, and (when we may) same owner.
        ::fchmod(File.handle(), Old.st_mode & 07777);
        if (Old.st_uid != ::geteuid() || Old.st_gid != ::getegid()) [[maybe_unused]]
            const int Ignored = ::fchown(File.handle(), Old.st_uid, Old.st_gid);
    }
    const auto Length = qsizetype(SendScintilla(SCI_GETLENGTH));
    const auto* Text = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    if (File.write(Text, Length) != Length || !File.flush() || ::fsync(File.handle()) != 0 ||
        !File.commit()) {
        const QString Why = File.errorString().isEmpty() ? QString::fromLocal8Bit(strerror(errno))
                                                         : File.errorString();
        File.cancelWriting();
        Error = tr("Could not save %1: %2").arg(Target, Why);
        return false;
    }
    FFileName = Given.absoluteFilePath();
    SetLanguage(FFileName);
    SendScintilla(SCI_SETSAVEPOINT);
    TakeDiskStamp();
    return true;
}

QByteArray TEditorTab::SelectedUtf8() const {
    if (!hasSelectedText())
        return {};
    return selectedText().toUtf8();
}

QByteArray TEditorTab::WordAtCaret() const {
    auto* Self = const_cast<TEditorTab*>(this);
    const long Pos = Self->SendScintilla(SCI_GETCURRENTPOS);
    const long Start = Self->SendScintilla(SCI_WORDSTARTPOSITION, Pos, true);
    const long End = Self->SendScintilla(SCI_WORDENDPOSITION, Pos, true);
    if (End <= Start)
        return {};
    return bytes(int(Start), int(End)).left(End - Start);
}

void TEditorTab::keyPressEvent(QKeyEvent* E) {
    // With Alt (or Meta) held, a key is a command; one that has no editor command was meant for
    // a menu or another window's control that did not take it. The editor would type its
    // letter, so it goes on to the parent as unused instead. AltGr's characters come without
    // Alt and are typed as usual.
    const Qt::KeyboardModifiers Held = E->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                         Qt::AltModifier | Qt::MetaModifier);
    if ((Held & (Qt::AltModifier | Qt::MetaModifier)) && !E->text().isEmpty() &&
        E->text().at(0).isPrint() && !standardCommands()->boundTo(E->key() | int(Held))) {
        E->ignore();
        return;
    }
    QsciScintilla::keyPressEvent(E);
}

void TEditorTab::contextMenuEvent(QContextMenuEvent* E) {
    QMenu* Menu = createStandardContextMenu();
    if (!Menu)
        return;
    Menu->setObjectName(QStringLiteral("EditorContextMenu"));
    Menu->setAttribute(Qt::WA_DeleteOnClose);
    if (ExtendContextMenu)
        ExtendContextMenu(Menu);
    // From the keyboard the menu opens at the caret, not where the mouse happens to be.
    QPoint At = E->globalPos();
    if (E->reason() == QContextMenuEvent::Keyboard) {
        const long Pos = SendScintilla(SCI_GETCURRENTPOS);
        At = viewport()->mapToGlobal(
            QPoint(int(SendScintilla(SCI_POINTXFROMPOSITION, 0, Pos)),
                   int(SendScintilla(SCI_POINTYFROMPOSITION, 0, Pos)) + textHeight(0)));
    }
    Menu->popup(At);
}
