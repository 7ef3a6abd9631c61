// The IDE's editor area driven offscreen: files in and out byte for byte, the questions it
// asks, the find bar, the desktop state, and its colours.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <Qsci/qscilexer.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "EditorArea.h"
#include "EditorLanguage.h"
#include "EditorTab.h"
#include "FindBar.h"
#include "IniFile.h"
#include "TestMain.h"
#include "TestSupport.h"

namespace {
// A file that cannot be opened reads as the marker text, so a missing file never compares equal to
// an empty one and the failure message shows which it was.
QByteArray ReadBytes(const QString& Path) {
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<unreadable>");
}
// Writes in place, so an existing file keeps its mode and its inode. A failing check here returns
// only from this helper; the calling test is marked failed but runs on.
void WriteBytes(const QString& Path, const QByteArray& Bytes) {
    QFile F(Path);
    QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(F.write(Bytes), Bytes.size());
}
} // namespace

// Each test drives a real editor area inside a shown main window over a temporary folder. The test
// framework calls init before and cleanup after each test and each data row, so tests share no
// tabs, messages or files. What the area reports lands in FMessages, and the texts of the question
// boxes that Answer clicks land in FAsked; the tests check these two lists together with the bytes
// on disk.
class TstEditor : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;
    // Owns the area and the menus through Qt's parent links, so the raw pointers below are good
    // only as long as this window.
    std::unique_ptr<QMainWindow> FWindow;
    TEditorArea* FArea = nullptr;
    QMenu* FFile = nullptr;
    QMenu* FEdit = nullptr;
    // Filled by the area's Report callback and emptied by init, so after Restart a test counts
    // only the messages of the new area.
    QStringList FMessages;
    QStringList FAsked; // texts of the boxes answered

    // True only while Restart calls init, which then leaves FDir as it is instead of making a new,
    // empty folder.
    bool FKeepDir = false;
    // A new editor area over the same folder, as at the IDE's next start.
    void Restart() {
        // The old window goes first, so every tab, action or menu pointer taken before the call is
        // dead afterwards. A test has to fetch them again through the new FArea and FFile.
        cleanup();
        FKeepDir = true;
        init();
        FKeepDir = false;
    }
    QString Path(const QString& Name) const { return FDir->filePath(Name); }
    // Compares the whole text, mnemonic ampersand and trailing dots included, as in "Save &As...".
    // The callers use the result without a null test, so the text must be that of an existing
    // entry.
    QAction* Action(QMenu* Menu, const QString& Text) const {
        for (QAction* A : Menu->actions())
            if (A->text() == Text)
                return A;
        return nullptr;
    }
    QString TabText(int I) const { return static_cast<QTabBar*>(FArea->TabBar())->tabText(I); }
    // Answers the next boxes in turn, one button each. (A box made right after another may
    // sit at the same address, so the one answered is told apart by a guarded pointer.)
    void Answer(QMessageBox::StandardButton Button, QList<QMessageBox::StandardButton> Then = {}) {
        // Shared pointers, because the lambda runs long after Answer has returned and must change
        // the list from one tick to the next; a plain captured copy would be const. Answer(Save,
        // {Cancel}) makes the list [Save, Cancel]: the first box takes Save, the second Cancel,
        // and the empty list ends the timer.
        auto Buttons = std::make_shared<QList<QMessageBox::StandardButton>>(Then);
        Buttons->prepend(Button);
        auto Last = std::make_shared<QPointer<QWidget>>();
        auto* Poll = new QTimer(this);
        // Ends the polling after ten seconds if fewer boxes appear than were announced, so the
        // timer does not linger to click a box much later.
        QDeadlineTimer Deadline(10000);
        connect(Poll, &QTimer::timeout, Poll, [=, this] {
            auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (Box && Box->isVisible() && Box != Last->data()) {
                *Last = Box;
                FAsked << Box->text();
                // The text is recorded before the click, so a test that sees FAsked grow cannot
                // yet rely on what the answer brings about. The box must offer the wanted button,
                // as button() returns null for one it lacks.
                Box->button(Buttons->takeFirst())->click();
            }
            if (Buttons->isEmpty() || Deadline.hasExpired())
                Poll->deleteLater();
        });
        // Answer returns at once. The code under test then blocks in the box's own event loop,
        // which keeps this timer running, so Answer has to be called before the step that asks.
        Poll->start(10);
    }

private slots:
    void init() {
        if (!FKeepDir)
            FDir = std::make_unique<QTemporaryDir>();
        FWindow = std::make_unique<QMainWindow>();
        FArea = new TEditorArea(FWindow.get());
        FWindow->setCentralWidget(FArea);
        FFile = FWindow->menuBar()->addMenu("&File");
        QAction* Exit = FFile->addAction("E&xit");
        FEdit = FWindow->menuBar()->addMenu("&Edit");
        FArea->FillMenus(FFile, Exit, FEdit);
        FMessages.clear();
        FAsked.clear();
        // Set again for every area, since Restart builds a new one that knows nothing of the old
        // callback. The second argument is ignored.
        FArea->Report = [this](const QString& Text, bool) { FMessages << Text; };
        FWindow->resize(700, 400);
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    }
    void cleanup() {
        // FDir is left alone: the next init replaces it, or keeps it when called from Restart, so
        // files outlive the window that wrote them.
        FArea = nullptr;
        FWindow.reset();
    }

    void languageByFileName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("language");
        // Besides plain suffixes the rows cover an upper-case one (x.H), a whole name that beats
        // its suffix (CMakeLists.txt is CMake while notes.txt has no language), and a name that is
        // all suffix (.hidden).
        const std::pair<const char*, const char*> Cases[] = {
            {"main.cpp", "C++"},      {"x.H", "C++"},
            {"a.py", "Python"},       {"unit.pas", "Pascal"},
            {"app.ts", "JavaScript"}, {"app.jsx", "JavaScript"},
            {"run.sh", "Shell"},      {"CMakeLists.txt", "CMake"},
            {"x.cmake", "CMake"},     {"README.md", "Markdown"},
            {"hostide.ini", "INI"},   {"a.desktop", "INI"},
            {"form.ui", "XML"},       {"index.html", "HTML"},
            {"data.json", "JSON"},    {"notes.txt", ""},
            {"Makefile", ""},         {".hidden", ""}};
        for (const auto& [Name, Language] : Cases)
            QTest::newRow(Name) << Name << Language;
    }
    void languageByFileName() {
        QFETCH(QString, name);
        QFETCH(QString, language);
        QCOMPARE(LanguageOfFile("/src/" + name), language);
        // Created without a parent, so the unique_ptr is the only owner. An empty language must
        // give no lexer, and each named one must give one.
        std::unique_ptr<QsciLexer> Lexer(CreateLexer(language, nullptr));
        QCOMPARE(Lexer != nullptr, !language.isEmpty());
    }

    void utf8Validation_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ascii") << QByteArray("plain text, long enough for the fast path\n") << true;
        // The literal is split because a hex escape takes in every hex digit that follows: "\x9f"
        // joined to "e" would be read as one escape, \x9fe.
        QTest::newRow("umlaut") << QByteArray("Stra\xc3\x9f"
                                              "e \xc3\x84rger")
                                << true;
        QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80") << true;
        // 0xe9 announces a three-byte character, but the space after it is not a continuation
        // byte.
        QTest::newRow("latin-1") << QByteArray("caf\xe9 au lait") << false;
        // 0xe2 needs two more bytes and the text ends after one, so a check must not read past the
        // given size.
        QTest::newRow("cut off") << QByteArray("abc\xe2\x82") << false;
        // These two bytes would decode to U+002F, the slash, which fits in one byte; UTF-8 allows
        // only the shortest form.
        QTest::newRow("overlong") << QByteArray("\xc0\xaf") << false;
        // Decodes to U+D800, a UTF-16 surrogate, which UTF-8 may not encode.
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false;
        // Decodes to U+110000, one past U+10FFFF, the last code point. The lead byte 0xf4 is
        // itself valid, so the second byte has to be checked against a narrower range.
        QTest::newRow("past max") << QByteArray("\xf4\x90\x80\x80") << false;
        // The length is given because the constructor would otherwise stop at the NUL and leave
        // only "a".
        QTest::newRow("NUL") << QByteArray("a\0b", 3) << true;
    }
    void utf8Validation() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(IsValidUtf8(bytes.constData(), bytes.size()), valid);
    }

    // What was read is written back unchanged: line ends, a NUL byte, non-ASCII; an edit
    // changes only what was edited.
    void savingKeepsTheBytes() {
        // The explicit length carries the text past the NUL; without it the array would end after
        // the first 18 bytes and the test would miss the NUL case.
        const QByteArray Bytes("line one\r\nzwei \xc3\xa4\n\0nul\ttab\nno end", 34);
        WriteBytes(Path("bytes.txt"), Bytes);
        TEditorTab* T = FArea->OpenFile(Path("bytes.txt"));
        QVERIFY(T);
        QVERIFY(!T->isReadOnly());
        QVERIFY(!T->isModified());
        // Saving an unmodified tab must succeed too, and the bytes must survive the trip through
        // the editor without an edit to hide behind.
        QVERIFY(FArea->Save(T));
        QCOMPARE(ReadBytes(Path("bytes.txt")), Bytes);
        // insert() puts text at the caret, which stands at the start of a newly opened file, so it
        // is moved to the end first.
        T->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
        T->insert("!");
        QVERIFY(T->isModified());
        QCOMPARE(TabText(0), QString("bytes.txt*"));
        QVERIFY(FArea->Save(T));
        QCOMPARE(ReadBytes(Path("bytes.txt")), Bytes + "!");
        QVERIFY(!T->isModified());
        QCOMPARE(TabText(0), QString("bytes.txt"));
    }

    void savingKeepsModeAndLinks() {
        WriteBytes(Path("target.sh"), "echo one\n");
        QVERIFY(QFile::setPermissions(Path("target.sh"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadGroup));
        QVERIFY(QFile::link(Path("target.sh"), Path("link.sh")));
        TEditorTab* T = FArea->OpenFile(Path("link.sh"));
        QVERIFY(T);
        T->selectAll();
        T->replaceSelectedText("echo two\n");
        QVERIFY(FArea->Save(T));
        QVERIFY(QFileInfo(Path("link.sh")).isSymLink());
        QCOMPARE(ReadBytes(Path("target.sh")), QByteArray("echo two\n"));
        struct stat St {};
        QCOMPARE(::stat(QFile::encodeName(Path("target.sh")).constData(), &St), 0);
        // Owner read, write and execute are 0700 and group read is 0040, together the 0740 set
        // above. The mask drops the file type bits that st_mode also holds.
        QCOMPARE(St.st_mode & 07777, mode_t(0740));
        // No temporary file is left beside it.
        QCOMPARE(QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

        // A link to a file that does not exist yet creates its target.
        QVERIFY(QFile::link(Path("new-target.txt"), Path("dangling.txt")));
        TEditorTab* D = FArea->OpenFile(Path("dangling.txt"));
        QVERIFY(D);
        D->insert("created");
        QVERIFY(FArea->Save(D));
        QVERIFY(QFileInfo(Path("dangling.txt")).isSymLink());
        QCOMPARE(ReadBytes(Path("new-target.txt")), QByteArray("created"));
    }

    // A save that fails says so, leaves the file as it was and the text modified.
    void failedSaveKeepsTheText_data() {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("read-only file") << false;
        QTest::newRow("file size limit") << true;
    }
    void failedSaveKeepsTheText() {
        QFETCH(bool, fullDisk);
        const QByteArray Before("original\n");
        WriteBytes(Path("keep.txt"), Before);
        if (!fullDisk)
            QVERIFY(QFile::setPermissions(Path("keep.txt"), QFileDevice::ReadOwner));
        TEditorTab* T = FArea->OpenFile(Path("keep.txt"));
        QVERIFY(T);
        // Adds 65536 bytes, far more than the 4096 the size limit below allows, so the write
        // cannot be completed.
        T->append(QString(64 * 1024, QLatin1Char('x')));
        rlimit Old{};
        if (fullDisk) {
            // As a full disk does: the write stops short. EFBIG instead of the signal.
            std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &Old);
            // Starts from a copy of the old limits so that only the soft limit drops. The hard
            // limit stays, which lets the process raise the soft one again without privileges.
            rlimit Small = Old;
            Small.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &Small);
        }
        // The result is kept and the limit put back before anything is checked: a failing QVERIFY
        // returns at once and would leave the whole process, later tests included, unable to write
        // larger files.
        const bool Saved = FArea->Save(T);
        if (fullDisk)
            setrlimit(RLIMIT_FSIZE, &Old);
        QVERIFY(!Saved);
        QVERIFY(T->isModified());
        QVERIFY(T->text().endsWith("xxxx"));
        QCOMPARE(ReadBytes(Path("keep.txt")), Before);
        QCOMPARE(FMessages.size(), 1);
        QVERIFY2(FMessages[0].contains("Could not save") && FMessages[0].contains("keep.txt"),
                 qPrintable(FMessages[0]));
        // The exact list shows that the failed save left no temporary behind, hidden ones
        // included.
        QCOMPARE(QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.txt"});
    }

    void notUtf8OpensReadOnly() {
        const QByteArray Latin1("caf\xe9\n");
        WriteBytes(Path("latin1.txt"), Latin1);
        TEditorTab* T = FArea->OpenFile(Path("latin1.txt"));
        QVERIFY(T);
        QVERIFY(T->isReadOnly());
        QVERIFY(T->NotUtf8());
        QCOMPARE(FMessages.size(), 1);
        QVERIFY(FMessages[0].contains("not UTF-8"));
        QVERIFY(!Action(FFile, "&Save")->isEnabled());
        QVERIFY(!Action(FFile, "Save &As...")->isEnabled());
        QTest::keyClicks(T, "typed");
        QVERIFY(!T->isModified());
        // Called directly, past the disabled menu entries, so the refusal has to come from Save
        // itself.
        QVERIFY(!FArea->Save(T));
        QCOMPARE(ReadBytes(Path("latin1.txt")), Latin1);
    }

    // Alt+letter is a key for a menu or a window's control; one that nobody takes is dropped,
    // not typed. A key's text without Alt (AltGr's "@" on a German keyboard) is typed.
    void altKeysAreNotTyped() {
        TEditorTab* T = FArea->NewFile();
        QVERIFY(T);
        QTest::keyClick(T, Qt::Key_G, Qt::AltModifier);
        QTest::keyClick(T, Qt::Key_G, Qt::AltModifier | Qt::ShiftModifier);
        // Built by hand to fix the text and the modifier together. This one carries "q" with Alt
        // and must be dropped; the later one carries "@" without Alt and must be typed.
        QKeyEvent AltWithText(QEvent::KeyPress, Qt::Key_Q, Qt::AltModifier, QStringLiteral("q"));
        QApplication::sendEvent(T, &AltWithText);
        QCOMPARE(T->text(), QString());
        QVERIFY(!T->isModified());
        QKeyEvent AltGr(QEvent::KeyPress, Qt::Key_At, Qt::NoModifier, QStringLiteral("@"));
        QApplication::sendEvent(T, &AltGr);
        QTest::keyClicks(T, "g");
        QCOMPARE(T->text(), QStringLiteral("@g"));
    }

    // A file too large to colour quickly opens plain, whole, and is saved back unchanged.
    void largeFileOpensWithoutColouring() {
        QByteArray Line("int value = 0; // caf\xc3\xa9\n");
        QByteArray Bytes;
        // The loop stops at the first size above the limit, at most one line over it, so this
        // reserve is enough.
        Bytes.reserve(TEditorTab::CLargeFileBytes + Line.size());
        while (Bytes.size() <= TEditorTab::CLargeFileBytes)
            Bytes += Line;
        WriteBytes(Path("large.cpp"), Bytes);
        TEditorTab* T = FArea->OpenFile(Path("large.cpp"));
        QVERIFY(T);
        QVERIFY(T->LargeFile());
        QVERIFY(!T->lexer());
        QCOMPARE(T->Language(), QString("C++"));
        QCOMPARE(qsizetype(T->length()), Bytes.size());
        QCOMPARE(FMessages.size(), 1);
        QVERIFY(FMessages[0].contains("without colouring"));
        T->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
        T->insert("!");
        QVERIFY(FArea->Save(T));
        QCOMPARE(ReadBytes(Path("large.cpp")), Bytes + "!");
    }

    void missingFileIsANewText() {
        // The folder "sub" does not exist, so the path has to be tidied as text. Opening creates
        // nothing on disk; the file appears with the first save.
        TEditorTab* T = FArea->OpenFile(Path("sub/../later.py"));
        QVERIFY(T);
        QCOMPARE(T->FileName(), QFileInfo(Path("later.py")).absoluteFilePath());
        QCOMPARE(T->Language(), QString("Python"));
        QCOMPARE(T->length(), 0);
        QVERIFY(!QFile::exists(Path("later.py")));
        T->insert("print(1)\n");
        QVERIFY(FArea->Save(T));
        QCOMPARE(ReadBytes(Path("later.py")), QByteArray("print(1)\n"));
        // Opening it again finds the same tab.
        QCOMPARE(FArea->OpenFile(Path("later.py")), T);
        QCOMPARE(FArea->Count(), 1);
    }

    // Closing a modified tab: Cancel keeps it, Save writes it, Discard drops the text.
    void closingAsks_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QByteArray>("onDisk");
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << QByteArray("old");
        // The caret stands at the start when "new " is inserted before "old", hence "new old".
        QTest::newRow("save") << int(QMessageBox::Save) << true << QByteArray("new old");
        QTest::newRow("discard") << int(QMessageBox::Discard) << true << QByteArray("old");
    }
    void closingAsks() {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(QByteArray, onDisk);
        WriteBytes(Path("close.txt"), "old");
        TEditorTab* T = FArea->OpenFile(Path("close.txt"));
        T->insert("new ");
        Answer(QMessageBox::StandardButton(answer));
        QTest::keyClick(FWindow.get(), Qt::Key_W, Qt::ControlModifier);
        QTRY_COMPARE(FAsked.size(), 1);
        QVERIFY(FAsked[0].contains("close.txt"));
        QCOMPARE(FArea->Count(), closed ? 0 : 1);
        QCOMPARE(ReadBytes(Path("close.txt")), onDisk);
        // An unmodified tab closes without a question.
        if (!closed) {
            // Undo goes back to the text as loaded, which clears the modified flag without a save.
            T->undo();
            QVERIFY(!T->isModified());
            QVERIFY(FArea->CloseTab(T));
            QCOMPARE(FAsked.size(), 1);
        }
    }

    void quittingAsksForEachModifiedText() {
        WriteBytes(Path("q1.txt"), "1");
        WriteBytes(Path("q2.txt"), "2");
        WriteBytes(Path("q3.txt"), "3");
        FArea->OpenFile(Path("q1.txt"))->insert("a");
        FArea->OpenFile(Path("q2.txt"));
        FArea->OpenFile(Path("q3.txt"))->insert("c");
        // The unmodified q2 gets no question, so the two answers go to q1 and q3. The save of q1
        // is done by the time Cancel stops the quit, and it is not taken back.
        Answer(QMessageBox::Save, {QMessageBox::Cancel});
        QVERIFY(!FArea->ConfirmQuit());
        QCOMPARE(FAsked.size(), 2);
        QVERIFY(FAsked[0].contains("q1.txt") && FAsked[1].contains("q3.txt"));
        QCOMPARE(ReadBytes(Path("q1.txt")), QByteArray("a1"));
        QCOMPARE(ReadBytes(Path("q3.txt")), QByteArray("3"));
    }

    // Another program changes the file: the user is asked, and a reload shows its text.
    // The editor's own saves ask nothing.
    void changedOnDiskAsksToReload() {
        WriteBytes(Path("watched.txt"), "first\nsecond\n");
        TEditorTab* T = FArea->OpenFile(Path("watched.txt"));
        T->setCursorPosition(1, 2);
        T->insert("X");
        QVERIFY(FArea->Save(T));
        // A fixed wait, because there is no event to wait for when nothing should happen. It gives
        // a watcher time to notice the editor's own save.
        QTest::qWait(400);
        QVERIFY(FAsked.isEmpty());

        Answer(QMessageBox::No);
        WriteBytes(Path("watched.txt"), "changed by another\n");
        QTRY_COMPARE_WITH_TIMEOUT(FAsked.size(), 1, 5000);
        QVERIFY(FAsked[0].contains("watched.txt"));
        QCOMPARE(T->text(), QString("first\nseXcond\n"));
        Answer(QMessageBox::Yes);
        // Replaced by a rename, as most editors and tools save.
        WriteBytes(Path("watched.new"), "renamed over\n");
        // The system call replaces an existing target, which QFile::rename refuses to do. The name
        // then stands for another inode, unlike the write in place above.
        QVERIFY(::rename(QFile::encodeName(Path("watched.new")).constData(),
                         QFile::encodeName(Path("watched.txt")).constData()) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(FAsked.size(), 2, 5000);
        // Tried repeatedly because FAsked grows before the box is clicked, and the reload can only
        // follow the click.
        QTRY_COMPARE(T->text(), QString("renamed over\n"));
        QVERIFY(!T->isModified());
    }

    void savingOverAChangedFileAsks() {
        WriteBytes(Path("race.txt"), "mine");
        TEditorTab* T = FArea->OpenFile(Path("race.txt"));
        T->insert("more ");
        // Changed and saved by another program between two looks of the watcher.
        WriteBytes(Path("race.txt"), "theirs");
        // Nothing runs the event loop between the other program's write and Save, so no watcher
        // can have spoken up and Save itself must notice the change.
        Answer(QMessageBox::Cancel);
        QVERIFY(!FArea->Save(T));
        QCOMPARE(FAsked.size(), 1);
        QCOMPARE(ReadBytes(Path("race.txt")), QByteArray("theirs"));
        QVERIFY(T->isModified());
    }

    // Match case and whole words, forwards and backwards with wrapping, from the keys.
    void findBar() {
        // Regardless of case, "word" occurs at columns 0, 5, 10, 16 and 21. Match case rules out 0
        // and 16, whole words rules out 10, so with both boxes checked only 5 and 21 remain.
        WriteBytes(Path("find.txt"), "Word word wordy WORD word\n");
        TEditorTab* T = FArea->OpenFile(Path("find.txt"));
        FWindow->activateWindow();
        // Focus and shortcuts work only in the active window, so being shown is not enough here.
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        T->setFocus();
        QTest::keyClick(T, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(FArea->FindBar()->isVisible());
        QCOMPARE(QApplication::focusWidget(), FArea->FindBar()->Edit);
        QTest::keyClicks(FArea->FindBar()->Edit, "word");
        // The column alone tells the hits apart, as the text has one line. With nothing selected
        // it is -1, so a failed search cannot pass for a hit at column 0.
        auto SelectionStart = [T] {
            int L1, I1, L2, I2;
            T->getSelection(&L1, &I1, &L2, &I2);
            return I1;
        };
        QTest::keyClick(FArea->FindBar()->Edit, Qt::Key_Return);
        QCOMPARE(SelectionStart(), 0);
        FArea->FindBar()->CaseBox->setChecked(true);
        FArea->FindBar()->WordBox->setChecked(true);
        QTest::keyClick(FArea->FindBar()->Edit, Qt::Key_F3);
        QCOMPARE(SelectionStart(), 5);
        QTest::keyClick(FArea->FindBar()->Edit, Qt::Key_F3);
        QCOMPARE(SelectionStart(), 21);                      // not "wordy", not "WORD"
        QTest::keyClick(FArea->FindBar()->Edit, Qt::Key_F3); // wraps
        QCOMPARE(SelectionStart(), 5);
        // Backwards from 5 there is no earlier match, so the search wraps to the last one, at 21.
        QTest::keyClick(FArea->FindBar()->Edit, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(SelectionStart(), 21);
        FArea->FindBar()->Edit->setText("absent");
        QVERIFY(!FArea->Find(true));
        // Esc closes the bar and the keys go back to the text.
        QTest::keyClick(FArea->FindBar()->Edit, Qt::Key_Escape);
        QVERIFY(!FArea->FindBar()->isVisible());
        QCOMPARE(QApplication::focusWidget(), T);
    }

    // The edit keys belong to the editor area: a list elsewhere in the window (in a docked
    // tool window) keeps its own Select All.
    void editKeysStayWithTheFocusedControl() {
        WriteBytes(Path("keys.txt"), "editor text\n");
        TEditorTab* T = FArea->OpenFile(Path("keys.txt"));
        auto* Dock = new QDockWidget("Tool", FWindow.get());
        auto* List = new QListWidget(Dock);
        List->addItems({"one", "two", "three"});
        // Select All needs a mode that allows several rows; the default, single selection, would
        // never give three.
        List->setSelectionMode(QAbstractItemView::ExtendedSelection);
        Dock->setWidget(List);
        FWindow->addDockWidget(Qt::RightDockWidgetArea, Dock);
        FWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
        List->setFocus();
        QTest::keyClick(List, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(List->selectedItems().size(), 3);
        QVERIFY(!T->hasSelectedText());
        T->setFocus();
        QTest::keyClick(T, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(T->selectedText(), QString("editor text\n"));
    }

    void goToLine() {
        QByteArray Text;
        for (int I = 1; I <= 300; ++I)
            Text += "line " + QByteArray::number(I) + "\n";
        WriteBytes(Path("lines.txt"), Text);
        TEditorTab* T = FArea->OpenFile(Path("lines.txt"));
        // Set up before the trigger, which blocks until the dialog closes. Selecting all first
        // makes the typed number replace anything already in the field.
        zqtest::AnswerNextModal([](QWidget* M) {
            auto* Edit = M->findChild<QLineEdit*>();
            QVERIFY(Edit);
            Edit->selectAll();
            QTest::keyClicks(Edit, "250");
            QTest::keyClick(Edit, Qt::Key_Return);
        });
        Action(FEdit, "&Go to Line...")->trigger();
        int Line, Index;
        T->getCursorPosition(&Line, &Index);
        // The dialog counts lines from 1 and the editor from 0, so 250 becomes 249.
        QCOMPARE(Line, 249);
        // Without scrolling the first visible line would still be 0. Between 201 and 249 the view
        // has moved close enough for the caret's line to be near its top.
        QVERIFY(T->firstVisibleLine() <= 249 && T->firstVisibleLine() > 200);
    }

    // The desktop keeps the files, carets and the current tab; a file gone is skipped with a
    // message; untitled texts are not kept.
    void desktopState() {
        WriteBytes(Path("one.cpp"), "int one;\nint two;\n");
        WriteBytes(Path("two.py"), "a = 1\nb = 2\nc = 3\n");
        WriteBytes(Path("gone.txt"), "soon gone\n");
        FArea->OpenFile(Path("one.cpp"))->setCursorPosition(1, 4);
        FArea->OpenFile(Path("gone.txt"));
        FArea->NewFile()->insert("untitled");
        TEditorTab* Two = FArea->OpenFile(Path("two.py"));
        Two->setCursorPosition(2, 3);
        FArea->SetCurrent(Two);
        TMemIniFile Desktop(FromWide(Path("state.dsk")));
        FArea->SaveState(Desktop);
        // Eleven lines: three for each of the three named files and two more. The untitled tab is
        // open as well, so an entry for it would raise the count.
        QCOMPARE(zqtest::SectionLines(Desktop, "Editor").size(), 3 * 3 + 2);
        QVERIFY(QFile::remove(Path("gone.txt")));

        // Two and the other tabs die here. Desktop lives on in this function, so the state is
        // handed over in memory.
        Restart();
        FArea->RestoreState(Desktop);
        QCOMPARE(FArea->Count(), 2);
        QCOMPARE(FArea->Tab(0)->FileName(), Path("one.cpp"));
        QCOMPARE(FArea->Current()->FileName(), Path("two.py"));
        int Line, Index;
        FArea->Tab(0)->getCursorPosition(&Line, &Index);
        QCOMPARE(QPoint(Index, Line), QPoint(4, 1));
        FArea->Current()->getCursorPosition(&Line, &Index);
        QCOMPARE(QPoint(Index, Line), QPoint(3, 2));
        // Restart emptied the list, so this one message comes from restoring the state.
        QCOMPARE(FMessages.size(), 1);
        QVERIFY(FMessages[0].contains("gone.txt"));
    }

    void recentFiles() {
        TMemIniFile Settings(FromWide(Path("recent.ini")));
        FArea->UseSettings([&] { return &Settings; });
        for (int I = 0; I < 12; ++I)
            WriteBytes(Path(QString("r%1.txt").arg(I)), "x");
        for (int I = 0; I < 12; ++I)
            FArea->OpenFile(Path(QString("r%1.txt").arg(I)));
        FArea->OpenFile(Path("r5.txt"));
        const QStringList Recent = FArea->RecentFiles();
        // Twelve files were opened one after another, but the list holds no more than ten.
        QCOMPARE(Recent.size(), 10);
        QCOMPARE(Recent.first(), Path("r11.txt")); // r5 was already open: it is not reopened
        QCOMPARE(zqtest::SectionLines(Settings, "Recent Files").first(),
                 "File1=" + Path("r11.txt"));
        // The next IDE starts with the same list, and the menu opens from it.
        Restart();
        FArea->UseSettings([&] { return &Settings; });
        QCOMPARE(FArea->RecentFiles(), Recent);
        QMenu* Menu = FFile->findChild<QMenu*>("RecentMenu");
        QVERIFY(Menu);
        // The signal is sent by hand so that the menu brings its entries up to date without
        // popping up and blocking the test.
        emit Menu->aboutToShow();
        QCOMPARE(Menu->actions().size(), 10);
        QCOMPARE(Menu->actions()[0]->text(), "&1 " + Path("r11.txt"));
        // Index 1 is the second entry. No tab is open after the restart, so the file becomes
        // current only if the entry opens it.
        Menu->actions()[1]->trigger();
        QCOMPARE(FArea->Current()->FileName(), Recent[1]);
    }

    // A dark palette gives a dark editor with readable (light) keywords.
    void darkPalette() {
        WriteBytes(Path("dark.cpp"), "int main() { return 0; }\n");
        const QPalette Old = QApplication::palette();
        QPalette Dark;
        Dark.setColor(QPalette::Base, QColor(30, 30, 30));
        Dark.setColor(QPalette::Text, QColor(220, 220, 220));
        Dark.setColor(QPalette::Window, QColor(45, 45, 45));
        Dark.setColor(QPalette::WindowText, QColor(220, 220, 220));
        QApplication::setPalette(Dark);
        TEditorTab* T = FArea->OpenFile(Path("dark.cpp"));
        QVERIFY(T);
        // Delivers the pending palette and paint events, so the picture shows the new colours.
        QApplication::processEvents();
        const QImage Shot = T->viewport()->grab().toImage();
        // The palette belongs to the application and outlives this test, so it is put back before
        // the checks on the picture, which may end the function.
        QApplication::setPalette(Old);
        QVERIFY(!Shot.isNull());
        // Paper far from the text, and the keyword "int" light on it.
        QCOMPARE(Shot.pixelColor(Shot.width() - 5, Shot.height() - 5).lightness() < 60, true);
        // Counts light pixels in the top 20 rows of the left third, where the file's only line
        // starts. The paper, at a lightness of 30, adds nothing; a few bright pixels are enough,
        // since thin strokes cover little area.
        int Light = 0;
        for (int X = 0; X < Shot.width() / 3; ++X)
            for (int Y = 0; Y < 20 && Y < Shot.height(); ++Y)
                Light += Shot.pixelColor(X, Y).lightness() > 128;
        QVERIFY2(Light > 5, "no light text on the dark paper");
    }
};

// The class has Q_OBJECT in a source file, so the moc output included below must be compiled along
// with it; without that include the class's meta-object code would be undefined.
ZQ_TEST(TstEditor)
#include "tst_Editor.moc"
