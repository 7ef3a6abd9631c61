// The real hostide with the real package, run offscreen as a user would run it.
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include "IdeProcess.h"
#include "IniFile.h"
#include "TestMain.h"

namespace {
// "main=x,y,w,h" from the ready line: the main window's frame.
QRect MainWindowOf(const QString& Ready) {
    // For example "main=0,0,500,200" gives QRect(0, 0, 500, 200). Only x and y may be negative.
    // Without a match the result is an invalid QRect, which callers can test with isValid().
    const auto M = QRegularExpression("main=(-?\\d+),(-?\\d+),(\\d+),(\\d+)").match(Ready);
    return M.hasMatch() ? QRect(M.captured(1).toInt(), M.captured(2).toInt(), M.captured(3).toInt(),
                                M.captured(4).toInt())
                        : QRect();
}
// "... at x,y" of an adopt or focus line.
QPoint PositionOf(const QString& Line) {
    // A line without a position gives -1,-1, the same as a real position there would.
    const auto M = QRegularExpression(" at (-?\\d+),(-?\\d+)").match(Line);
    return M.hasMatch() ? QPoint(M.captured(1).toInt(), M.captured(2).toInt()) : QPoint(-1, -1);
}
// A file that cannot be opened reads as an empty string, so a check that some text is present
// fails on it, but a check that text is absent passes.
QString Read(const QString& Path) {
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()) : QString();
}
// Replaces what the file held. A failed open returns from this function only; the caller runs on,
// with the case already marked as failed. The data is on disk when F goes out of scope.
void WriteText(const QString& Path, const QByteArray& Text) {
    QFile F(Path);
    QVERIFY(F.open(QIODevice::WriteOnly));
    F.write(Text);
}
} // namespace

// Each case starts hostide through IdeProcess and judges it by its trace lines, its error output,
// its exit code and the files it leaves. In these cases the exit code is 0 for a normal end, 1
// when something could not be written and 2 when the command line is refused. The temporary folder
// lives as long as the test object, so cases share it and keep apart by the names of their files;
// runs that use one name on purpose check what the earlier run left.
class TstHostIde : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString Path(const QString& Name) const { return FDir.filePath(Name); }
    QString Config() const { return FDir.filePath("config"); }
    // Files("open") gives --settings with open.ini and --desktop with open.dsk, both in the
    // temporary folder.
    QStringList Files(const QString& Stem) const {
        return {"--settings", Path(Stem + ".ini"), "--desktop", Path(Stem + ".dsk")};
    }
    static QString Package() { return QStringLiteral(ZENQUIL_PACKAGE); }

private slots:
    // Each block has its own process, which is gone before the next one starts. None of them needs
    // a signal, as these arguments make hostide end by itself.
    void commandLine() {
        {
            IdeProcess P({"--help"}, Config());
            QCOMPARE(P.WaitForExit(), 0);
            QVERIFY(P.Output().contains("--settings FILE"));
            QVERIFY(P.Output().contains("--package LIB"));
            // What only tests use lives in their own packages.
            QVERIFY(!P.Output().contains("HOSTIDE_TEST"));
            QVERIFY(!P.Output().contains("Zenquil"));
        }
        {
            IdeProcess P({"--version"}, Config());
            QCOMPARE(P.WaitForExit(), 0);
            QVERIFY(P.Output().contains("hostide 1.0.0.0"));
        }
        {
            IdeProcess P({"--frobnicate"}, Config());
            QCOMPARE(P.WaitForExit(), 2);
            QVERIFY(P.Stderr().contains("unknown argument --frobnicate"));
        }
    }

    // The add-in fetches through the layer's network module, loaded on first use: the IDE
    // with the package and its window open has not loaded Qt's network library.
    void networkLibraryWaitsForItsFirstUse() {
        IdeProcess P(Files("net") +
                         QStringList{"--package", Package(), "--run-menu", "&Web search..."},
                     Config());
        // Once the window has the focus, the package and the window are loaded, so the list of
        // mapped files read next is the one that counts. It has to be read while the process is
        // alive.
        QVERIFY2(P.WaitForTrace("focus Zenquil"), qPrintable(P.Output()));
        const QString Maps = Read(QStringLiteral("/proc/%1/maps").arg(P.Pid()));
        // Shows that the list was really read; on an empty string the next check would pass
        // without meaning anything.
        QVERIFY(Maps.contains("libZenquil"));
        QVERIFY(!Maps.contains("Network"));
        QCOMPARE(P.Terminate(), 0);
    }

    // With the real web engine: the package registers, its menu item opens the window just
    // below the main window, SIGTERM saves the desktop and unloads the package.
    void menuItemOpensTheWindow() {
        // Gives the main window a known place and leaves room for the other window below it.
        WriteText(Path("open.dsk"), "[Main Window]\nLeft=0\nTop=0\nWidth=500\nHeight=200\n");
        // The null value makes IdeProcess remove the variable it sets by default, which lets the
        // web engine run.
        IdeProcess P(Files("open") +
                         QStringList{"--package", Package(), "--run-menu", "&Web search..."},
                     Config(), {{"VCL_DISABLE_WEBENGINE", QString()}});
        QVERIFY2(P.WaitForTrace("focus Zenquil"), qPrintable(P.Output()));
        const QStringList T = P.Traces();
        // The registrations must come in this order: field address, form class, wizard.
        QVERIFY(P.IndexOf("RegisterFieldAddress Zenquil") <
                P.IndexOf("RegisterDesktopFormClass Zenquil"));
        QVERIFY(P.IndexOf("RegisterDesktopFormClass Zenquil") <
                P.IndexOf("RegisterPackageWizard Quarvel.WebSearch"));
        // The trace names the file with links resolved, so the expected path is resolved as well.
        QVERIFY(P.HasTrace("package loaded " + QFileInfo(Package()).canonicalFilePath() +
                           " \"Quarvel Zenquil\" 1.0.0.0"));
        QVERIFY(P.IndexOf("execute Quarvel.WebSearch") > P.IndexOf("menu &Web search..."));
        const QRect Main = MainWindowOf(P.Trace("ready"));
        QVERIFY(Main.isValid());
        // The expected place comes from the frame hostide reported, not from the 200 in the
        // desktop file: left edge 10, top 10 below the frame's bottom. A frame at y 0 with height
        // 200 would give 10,210.
        QCOMPARE(PositionOf(P.Trace("adopt Zenquil")), QPoint(10, Main.y() + Main.height() + 10));

        QCOMPARE(P.Terminate(), 0);
        // The desktop has to be written while the package is still loaded, because the window's
        // own values come from the package's form.
        QVERIFY(P.IndexOf("signal 15") < P.IndexOf("desktop written"));
        QVERIFY(P.IndexOf("desktop written") < P.IndexOf("package unloaded"));
        QVERIFY(P.HasTrace("exit 0"));
        // Read only after the process has ended. The defaults passed below are the wrong answers,
        // so a missing key fails the check instead of passing by luck.
        TMemIniFile Desktop(FromWide(Path("open.dsk")));
        QVERIFY(Desktop.ReadBool("Zenquil", "Visible", false));
        QCOMPARE(Desktop.ReadInteger("Zenquil", "Left", -1), 10);
        QCOMPARE(Desktop.ReadInteger("Zenquil", "Top", -1), Main.y() + Main.height() + 10);
        QVERIFY(!Desktop.ReadBool("Zenquil", "Docked", true));
        // The window's own state went in with the base values.
        QVERIFY(Desktop.ValueExists("Zenquil", "Use Same Window"));
    }

    void startPositionStaysOnTheScreen() {
        // A main window reaching nearly to the bottom of the offscreen screen.
        WriteText(Path("tall.dsk"), "[Main Window]\nLeft=0\nTop=0\nWidth=500\nHeight=760\n");
        // The window would start at 760 + 10 = 770 if it were put below the main window as usual,
        // which leaves it no room on a screen 800 high.
        IdeProcess P(Files("tall") +
                         QStringList{"--package", Package(), "--run-menu", "&Web search..."},
                     Config());
        QVERIFY2(P.WaitForTrace("adopt Zenquil"), qPrintable(P.Output()));
        const QRect Main = MainWindowOf(P.Trace("ready"));
        const QPoint At = PositionOf(P.Trace("adopt Zenquil"));
        // The height comes from the "size WxH" part of the same trace line. A window 400 high, for
        // example, has to end up at y 400.
        const int Height = QRegularExpression("size \\d+x(\\d+)")
                               .match(P.Trace("adopt Zenquil"))
                               .captured(1)
                               .toInt();
        QVERIFY(Height > 0);
        QVERIFY(At.y() < Main.y() + Main.height() + 10); // moved up ...
        QCOMPARE(At.y() + Height, 800);                  // ... until its bottom is the screen's
        QCOMPARE(P.Terminate(), 0);
    }

    void settingsAreWrittenSoonAfterAChange() {
        // No exit is asked for before the file is checked, so the write seen here is the one made
        // while the IDE runs. The menu item turns the status bar off, hence the 0.
        IdeProcess P(Files("soon") + QStringList{"--run-menu", "&Status Bar"}, Config());
        QVERIFY2(P.WaitForTrace("settings written"), qPrintable(P.Output()));
        QVERIFY(Read(Path("soon.ini")).contains("StatusBar=0"));
        QCOMPARE(P.Terminate(), 0);
    }

    void aChangeJustBeforeExitIsWrittenAtExit() {
        // The menu items run in the order given, so the change is made and the exit follows at
        // once, with no wait for the write that a running IDE makes by itself.
        IdeProcess P(Files("exit") +
                         QStringList{"--run-menu", "&Status Bar", "--run-menu", "E&xit"},
                     Config());
        QCOMPARE(P.WaitForExit(), 0);
        QVERIFY(Read(Path("exit.ini")).contains("StatusBar=0"));
        // Next start reads it back.
        IdeProcess Again(Files("exit") +
                             QStringList{"--run-menu", "&Status Bar", "--run-menu", "E&xit"},
                         Config());
        QCOMPARE(Again.WaitForExit(), 0);
        // The same menu item gives 1 this time only because the second run started from the stored
        // 0. Had it ignored the file, it would have switched from on to off and written 0 again.
        QVERIFY(Read(Path("exit.ini")).contains("StatusBar=1"));
    }

    void aFailedWriteIsReportedAndRetried() {
        // The folder does not exist yet, so the first write must fail. Creating it further down is
        // all that changes before the retry succeeds.
        const QString Dir = Path("later");
        IdeProcess P({"--settings", Dir + "/hostide.ini", "--desktop", Path("later.dsk"),
                      "--run-menu", "&Status Bar"},
                     Config());
        QVERIFY2(P.WaitForError("Could not write the settings file " + Dir + "/hostide.ini"),
                 qPrintable(P.Output()));
        QVERIFY(P.HasTrace("ready")); // reported without holding anything up
        QVERIFY(QDir().mkpath(Dir));
        // Waits for the message that the retry worked; only then can the file be expected to hold
        // the change.
        QVERIFY2(P.WaitForError("is written again", 10000), qPrintable(P.Output()));
        QVERIFY(Read(Dir + "/hostide.ini").contains("StatusBar=0"));
        QCOMPARE(P.Stderr().count("Could not write"), 1); // one message, not one per retry
        QCOMPARE(P.Terminate(), 0);
    }

    void changesThatCannotBeWrittenAtExitAreReported() {
        // The folder "never" is not created at any time, so the write at exit fails too, and the
        // exit code has to say so.
        IdeProcess P({"--settings", Path("never/hostide.ini"), "--desktop", Path("never.dsk"),
                      "--no-gui-errors", "--run-menu", "&Status Bar", "--run-menu", "E&xit"},
                     Config());
        QCOMPARE(P.WaitForExit(), 1);
        QVERIFY(P.Stderr().contains("are lost"));
    }

    // The desktop is written while the IDE goes on with its exit; a failure still reaches the
    // user and the exit code, and what was there stays as it was.
    void aDesktopThatCannotBeWrittenAtExitIsReported_data() {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("why");
        QTest::newRow("read-only file") << "readonly.dsk"
                                        << "the file is read-only";
        QTest::newRow("no such folder") << "gone/never.dsk"
                                        << "No such file or directory";
    }
    // A slash in the name marks the row whose folder does not exist; the other row gets a file
    // with old content that is then made read-only. After the failure the old file must hold the
    // same bytes, and in the other row no file may have appeared.
    void aDesktopThatCannotBeWrittenAtExitIsReported() {
        QFETCH(QString, desktop);
        QFETCH(QString, why);
        const QString File = Path(desktop);
        const QByteArray Old = "[Main Window]\nLeft=0\nTop=0\nWidth=300\nHeight=200\n";
        if (!desktop.contains('/')) {
            WriteText(File, Old);
            QVERIFY(QFile::setPermissions(File, QFile::ReadOwner | QFile::ReadGroup));
        }
        IdeProcess P({"--settings", Path("readonly.ini"), "--desktop", File, "--no-gui-errors",
                      "--run-menu", "E&xit"},
                     Config());
        QCOMPARE(P.WaitForExit(), 1);
        // The message has two parts: hostide's own sentence with the file name, then the reason,
        // which names the file once more.
        QVERIFY2(P.Stderr().contains("Could not write the desktop file " + File +
                                     ": Cannot write \"" + File + "\": " + why),
                 qPrintable(P.Stderr()));
        QVERIFY(!P.HasTrace("desktop written"));
        if (!desktop.contains('/'))
            QCOMPARE(Read(File).toUtf8(), Old);
        else
            QVERIFY(!QFileInfo::exists(File));
    }

    // Three runs share dock.dsk, and each one starts from what the run before saved. The first
    // docks the window at Bottom, the second finds it there and floats it, the third finds it
    // floating. The blocks end one process before the next reads the file.
    void desktopRestoresTheWindowDocked() {
        {
            IdeProcess P(Files("dock") + QStringList{"--package", Package(), "--run-menu",
                                                     "&Web search...", "--run-menu",
                                                     "Dock &Bottom"},
                         Config());
            // The last of the two menu items has taken effect when the focus line names the site,
            // so it is safe to go on to the exit.
            QVERIFY2(P.WaitForTrace("focus Zenquil Bottom"), qPrintable(P.Output()));
            QVERIFY(P.HasTrace("dock Zenquil Bottom"));
            QCOMPARE(P.Terminate(), 0);
            TMemIniFile Desktop(FromWide(Path("dock.dsk")));
            QVERIFY(Desktop.ReadBool("Zenquil", "Docked", false));
            QCOMPARE(Desktop.ReadString("Zenquil", "DockSite", ""), AnsiString("Bottom"));
        }
        {
            // Restored before first use: the menu item focuses it and creates nothing.
            IdeProcess P(Files("dock") + QStringList{"--package", Package(), "--run-menu",
                                                     "&Web search...", "--run-menu", "&Float"},
                         Config());
            QVERIFY2(P.WaitForTrace("dock Zenquil floating"), qPrintable(P.Output()));
            QVERIFY(P.IndexOf("restored Zenquil created Bottom") < P.IndexOf("ready"));
            QVERIFY(P.IndexOf("focus Zenquil Bottom") > P.IndexOf("execute Quarvel.WebSearch"));
            // The one adoption is the restore at start. A second would mean that the menu item had
            // made another window.
            QCOMPARE(P.Count("adopt Zenquil"), 1);
            QCOMPARE(P.Terminate(), 0);
            TMemIniFile Desktop(FromWide(Path("dock.dsk")));
            QVERIFY(!Desktop.ReadBool("Zenquil", "Docked", true));
            QVERIFY(Desktop.ReadBool("Zenquil", "Visible", false));
        }
        {
            IdeProcess P(Files("dock") + QStringList{"--package", Package()}, Config());
            QVERIFY2(P.WaitForTrace("ready"), qPrintable(P.Output()));
            QVERIFY(P.HasTrace("restored Zenquil created floating"));
            QCOMPARE(P.Terminate(), 0);
        }
    }

    // The package loads its window's library from beside itself when a window is first made.
    // A copy of the two with that library missing, or a file in its place that is not one: the
    // restore at start, the editor's search and the menu item each report it in the messages,
    // the IDE goes on, and with the library back the menu item opens the window, which gets the
    // state the desktop kept.
    void aWindowLibraryThatCannotBeLoaded_data() {
        // A null array and an empty one differ here: only null leaves the file out, while an empty
        // array would create an empty file.
        QTest::addColumn<QByteArray>("inItsPlace"); // null: no file at all
        QTest::addColumn<QString>("reason");
        // The reasons are the dynamic loader's own words. The text in the second row is 29 bytes
        // long, less than an ELF header, so the loader calls the file too short.
        QTest::newRow("missing") << QByteArray() << "cannot open shared object file";
        QTest::newRow("not a library")
            << QByteArray("this is not a shared library\n") << "file too short";
    }
    void aWindowLibraryThatCannotBeLoaded() {
        QFETCH(QByteArray, inItsPlace);
        QFETCH(QString, reason);
        // Each row gets a folder of its own, so the library put back in one row cannot help the
        // next. It is declared before the process, which therefore ends before the folder is
        // removed.
        QTemporaryDir Folder(FDir.filePath("packageXXXXXX"));
        const QString Copy = Folder.filePath("libZenquil.so");
        const QString Library = Folder.filePath(QStringLiteral(WINDOW_LIBRARY_NAME));
        QVERIFY(QFile::copy(Package(), Copy));
        if (!inItsPlace.isNull())
            WriteText(Library, inItsPlace);
        WriteText(Path("needle.txt"), "needle\n");
        // Written again for each row, because the run rewrites it at exit. Visible=1 makes the IDE
        // try to restore the window at start, which brings the first of the three messages.
        WriteText(Path("nolib.dsk"), "[Zenquil]\nVisible=1\nDocked=1\nDockSite=Right\n");
        const QString Message = "The Web Search window cannot be opened: its library " + Library +
                                " cannot be loaded (";
        // The second package reads menu texts from the standard input, one per line, so the case
        // can choose an item at the moment it wants. The text file is opened to give the editor
        // the word to search for.
        IdeProcess P(Files("nolib") + QStringList{"--no-gui-errors", "--package", Copy,
                                                  "--package", IDEDRIVER_PACKAGE,
                                                  Path("needle.txt")},
                     Config(), {{"ZQTEST_MENU_STDIN", "1"}});
        QVERIFY2(P.WaitForTrace("ready"), qPrintable(P.Output()));
        // The same message is expected from three places, so the case counts: one after the
        // restore, two after the editor's search, three after the menu item. Waiting for each
        // count before the next input shows which step reported it.
        QVERIFY2(P.WaitForError(Message), qPrintable(P.Output()));
        QVERIFY2(P.Stderr().contains(reason), qPrintable(P.Stderr()));
        P.Write("Search the Web for \"needle\"\n");
        QVERIFY2(P.WaitFor([&] { return P.Stderr().count(Message) == 2; }),
                 qPrintable(P.Output()));
        P.Write("&Web search...\n");
        QVERIFY2(P.WaitFor([&] { return P.Stderr().count(Message) == 3; }),
                 qPrintable(P.Output()));
        QVERIFY(!P.HasTrace("adopt Zenquil"));

        // QFile::copy does not overwrite, so a file in the way has to go first. In the row without
        // a file the removal does nothing, which is why its result is not checked.
        QFile::remove(Library);
        QVERIFY(QFile::copy(QFileInfo(Package()).dir().filePath(WINDOW_LIBRARY_NAME), Library));
        P.Write("&Web search...\n");
        // The place comes from the desktop file, although the restore at start had failed.
        QVERIFY2(P.WaitForTrace("focus Zenquil Right"), qPrintable(P.Output()));
        QVERIFY(P.HasTrace("restored Zenquil later Right"));
        P.Write("E&xit\n");
        QCOMPARE(P.WaitForExit(), 0);
        // Still three, so the attempt that worked reported nothing.
        QCOMPARE(P.Stderr().count(Message), 3);
        QVERIFY(!P.Stderr().contains("test driver:"));
        TMemIniFile Desktop(FromWide(Path("nolib.dsk")));
        QVERIFY(Desktop.ReadBool("Zenquil", "Visible", false));
        QCOMPARE(Desktop.ReadString("Zenquil", "DockSite", ""), AnsiString("Right"));
        QVERIFY(Desktop.ValueExists("Zenquil", "Use Same Window"));
    }

    // The window was closed when the IDE last quit, so it is not restored at start; the menu
    // item then makes it, and it gets what the desktop kept: where it was, the last query and
    // engine, the saved queries and both switches, which the next exit writes back.
    void aWindowClosedAtExitKeepsItsState() {
        // The file names two engines and the desktop below picks the second, so falling back to
        // the first would be noticed.
        WriteText(Path("closed.ini"), "[Zenquil SearchEngines]\nOne=http://one.example/?q=%s\n"
                                      "Two=http://two.example/?q=%s\n");
        // The same text goes into the desktop file and into the comparison after the exit, so the
        // expected values stand in one place.
        const QByteArray Kept = "Last Query=what I looked for\nLast Search Engine=Two\n"
                                "Use Same Window=0\nWebBrowser Showing=0\n";
        WriteText(Path("closed.dsk"), "[Zenquil]\nVisible=0\nDocked=1\nDockSite=Right\nLeft=600\n"
                                      "Top=0\nWidth=300\nHeight=400\n" +
                                          Kept + "[Zenquil Saved Queries]\n0=alpha\n1=beta\n");
        IdeProcess P(Files("closed") +
                         QStringList{"--package", Package(), "--run-menu", "&Web search..."},
                     Config());
        QVERIFY2(P.WaitForTrace("focus Zenquil"), qPrintable(P.Output()));
        QCOMPARE(P.Terminate(), 0);
        TMemIniFile Desktop(FromWide(Path("closed.dsk")));
        // The file said 0 before the run; it says 1 now because the window was open at exit.
        QVERIFY(Desktop.ReadBool("Zenquil", "Visible", false));
        QCOMPARE(Desktop.ReadString("Zenquil", "DockSite", ""), AnsiString("Right"));
        // Takes the lines apart again, such as "Last Search Engine=Two" into key and value. The
        // final newline leaves an empty last piece, which is skipped. Values must not contain "=",
        // as only the part up to the next one would be compared.
        for (const QByteArray& Line : Kept.split('\n')) {
            if (Line.isEmpty())
                continue;
            const QList<QByteArray> KV = Line.split('=');
            // The default "?" is none of the kept values, so a key that was not written back
            // fails.
            QCOMPARE(
                QByteArray::fromStdString(Desktop.ReadString("Zenquil", KV[0].toStdString(), "?")),
                KV[1]);
        }
        TStringList Queries;
        Desktop.ReadSection("Zenquil Saved Queries", Queries);
        // Exactly two: no saved query was lost, and the search window added none when it opened.
        QCOMPARE(Queries.Count(), 2);
        QCOMPARE(Desktop.ReadString("Zenquil Saved Queries", "0", ""), AnsiString("alpha"));
        QCOMPARE(Desktop.ReadString("Zenquil Saved Queries", "1", ""), AnsiString("beta"));
        // Made by the menu item, not at start, and shown where it had been.
        QVERIFY(!P.HasTrace("restored Zenquil created"));
        QVERIFY2(P.HasTrace("focus Zenquil Right"), qPrintable(P.Output()));
    }

    void badPackages_data() {
        QTest::addColumn<QStringList>("packages");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("zenquilWorks");
        // The files the rows need are made here, once, before the first row runs.
        const QString NotALibrary = Path("notes.so");
        WriteText(NotALibrary, "this is not a shared library\n");
        const QString Copy = Path("libZenquilCopy.so");
        // QFile::copy fails if the target exists, so an older copy has to go first.
        QFile::remove(Copy);
        QVERIFY(QFile::copy(Package(), Copy));
        QTest::newRow("not a library")
            << QStringList{NotALibrary} << "it is not a package library" << false;
        QTest::newRow("no Register")
            << QStringList{NOREGISTER_PACKAGE} << "has no Register entry point" << false;
        // The failing package comes first, so the row also shows that the next one still loads
        // after it.
        QTest::newRow("Register fails") << QStringList{THROWING_PACKAGE, Package()}
                                        << "the test package refuses to register" << true;
        QTest::newRow("missing file")
            << QStringList{Path("missing.so")} << "there is no such file" << false;
        QTest::newRow("same package twice")
            << QStringList{Package(), Package()} << "is already loaded" << true;
        // The copy is a different file, so only the wizard it registers gives it away as a second
        // instance.
        QTest::newRow("a copy of the package")
            << QStringList{Package(), Copy} << "registers the wizard Quarvel.WebSearch" << true;
    }
    // zenquilWorks says whether the real package must end up loaded once beside the failure. The
    // number of unload lines depends on how far the refused package got. "Register fails" and "a
    // copy of the package" give 2, one for the real package and one for the other, whose Register
    // had been reached. "same package twice" gives 1, and the rows without the real package give
    // 0.
    void badPackages() {
        QFETCH(QStringList, packages);
        QFETCH(QString, message);
        QFETCH(bool, zenquilWorks);
        // GUI errors on: the message box must not hold up the IDE.
        QStringList Args = Files("bad");
        for (const QString& P : packages)
            Args << "--package" << P;
        // Without the real package there is no such menu item, and asking for it would add an
        // error of its own.
        if (zenquilWorks)
            Args << "--run-menu"
                 << "&Web search...";
        IdeProcess P(Args, Config());
        QVERIFY2(P.WaitForTrace("ready"), qPrintable(P.Output()));
        QVERIFY2(P.Stderr().contains(message), qPrintable(P.Stderr()));
        if (zenquilWorks) {
            QVERIFY2(P.WaitForTrace("focus Zenquil"), qPrintable(P.Output()));
            QCOMPARE(P.Count("package loaded"), 1);
            // One execution, so the menu item belongs to a single wizard even where two packages
            // were named.
            QCOMPARE(P.Count("execute "), 1);
        } else {
            QCOMPARE(P.Count("package loaded"), 0);
        }
        // The loaded package is unloaded on the way out, so the unload lines are complete only
        // after the exit.
        QCOMPARE(P.Terminate(), 0);
        // Everything a failed package registered went with it, before its library closed.
        QCOMPARE(P.Count("package unloaded"), zenquilWorks ? 1 + (message.contains("refuses") ||
                                                                  message.contains("registers the"))
                                                           : 0);
    }

    void filesDefaultToTheXdgConfigDirectory() {
        // Passed as the configuration directory, with no --settings or --desktop, so both files
        // must appear under their default names in its zenquil folder.
        const QString Home = Path("xdg");
        IdeProcess P({"--run-menu", "&Status Bar", "--run-menu", "E&xit"}, Home);
        QCOMPARE(P.WaitForExit(), 0);
        QVERIFY(Read(Home + "/zenquil/hostide.ini").contains("StatusBar=0"));
        QVERIFY(Read(Home + "/zenquil/hostide.dsk").contains("[Main Window]"));
    }

    void packagesListedInTheSettingsFileAreLoaded() {
        TMemIniFile Settings(FromWide(Path("listed.ini")));
        // A key in the Packages section is the path of a library, and its value says whether to
        // load it.
        Settings.WriteBool("Packages", FromWide(Package()), true);
        Settings.WriteBool("Packages", FromWide(QString(NOREGISTER_PACKAGE)),
                           false); // switched off
        // The entries exist only in memory until this call, so it has to come before the process
        // starts.
        Settings.UpdateFile();
        IdeProcess P(Files("listed"), Config());
        QVERIFY2(P.WaitForTrace("ready"), qPrintable(P.Output()));
        QCOMPARE(P.Count("package loaded"), 1);
        // The library that is switched off lacks that entry point; without its error message, it
        // was not even tried.
        QVERIFY(!P.Stderr().contains("Register entry point"));
        QCOMPARE(P.Terminate(), 0);
    }

    // A settings or desktop file that cannot be read: the IDE starts, says why, and leaves it
    // as it is, the change made in the session included.
    void unreadableFilesAreLeftAlone_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        // Two files with three kinds each make six rows, named like "settings: directory".
        for (const char* Which : {"settings", "desktop"}) {
            QTest::addRow("%s: directory", Which) << Which << "directory"
                                                  << "it is a directory";
            QTest::addRow("%s: FIFO", Which) << Which << "fifo"
                                             << "it is not a regular file";
            QTest::addRow("%s: over 64 MiB", Which) << Which << "large"
                                                    << "it is larger than 64 MiB";
        }
    }
    void unreadableFilesAreLeftAlone() {
        QFETCH(QString, which);
        QFETCH(QString, kind);
        QFETCH(QString, why);
        // Row "settings: FIFO" gives the stem "unreadable-settings-fifo" and makes the .ini file
        // the bad one; its .dsk stays an ordinary file that the run can write.
        const QString Stem = "unreadable-" + which + "-" + kind;
        const QString Bad = Path(Stem + (which == "settings" ? ".ini" : ".dsk"));
        const QByteArray Name = QFile::encodeName(Bad);
        if (kind == "directory") {
            QVERIFY(QDir().mkpath(Bad));
        } else if (kind == "fifo") {
            QCOMPARE(::mkfifo(Name.constData(), 0644), 0);
        } else {
            QFile F(Bad);
            QVERIFY(F.open(QIODevice::WriteOnly));
            // One byte over the limit: 64 * 1,048,576 + 1 = 67,108,865. Resizing sets the length
            // without writing that much data.
            QVERIFY(F.resize((qint64(64) << 20) + 1));
        }
        // The state is taken with stat because opening a FIFO to compare its content could block.
        struct stat Before {};
        QCOMPARE(::stat(Name.constData(), &Before), 0);

        // The menu item changes a setting, so there is something to write to the settings file as
        // well as to the desktop file.
        IdeProcess P(Files(Stem) + QStringList{"--no-gui-errors", "--run-menu", "&Status Bar"},
                     Config());
        QVERIFY2(P.WaitForTrace("ready"), qPrintable(P.Output()));
        QVERIFY2(
            P.Stderr().contains("Cannot read \"" + Bad + "\": " + why + ". The IDE starts with"),
            qPrintable(P.Stderr()));
        QVERIFY(P.Stderr().contains("leaves the file as it is"));
        // Settings are written soon after a change, so their failure shows while the IDE is still
        // running. The desktop is written at exit, so in those rows only the exit code below tells
        // of it.
        if (which == "settings")
            QVERIFY2(P.WaitForError("Could not write the settings file " + Bad),
                     qPrintable(P.Output()));
        QCOMPARE(P.Terminate(), 1); // a file that could not be written
        struct stat After {};
        QCOMPARE(::stat(Name.constData(), &After), 0);
        // The same inode means that the file was not replaced by a new one under the old name, and
        // mode and size show that it was not altered in place.
        QCOMPARE(After.st_ino, Before.st_ino);
        QCOMPARE(After.st_mode, Before.st_mode);
        QCOMPARE(After.st_size, Before.st_size);
        // Nothing with a name like the bad file's and a "~" at the end may be left beside it.
        // QDir::System is needed to make the listing include FIFOs.
        QCOMPARE(QDir(FDir.path()).entryList({Stem + ".*~"}, QDir::AllEntries | QDir::System),
                 QStringList());
        // The other file is written as always.
        if (which == "settings")
            QVERIFY(Read(Path(Stem + ".dsk")).contains("[Main Window]"));
        else
            QVERIFY(Read(Path(Stem + ".ini")).contains("StatusBar=0"));
    }

    // The settings file replaced by a FIFO while the IDE runs: it goes on and quits when asked.
    void settingsReplacedByAFifo() {
        // An ordinary file at first, so the IDE starts normally and the change comes while it
        // runs.
        WriteText(Path("fifo-later.ini"), "[Options]\nStatusBar=1\n");
        IdeProcess P(Files("fifo-later"), Config());
        QVERIFY2(P.WaitForTrace("ready"), qPrintable(P.Output()));
        const QByteArray Name = QFile::encodeName(Path("fifo-later.ini"));
        // The name has to be free before mkfifo can use it.
        QCOMPARE(::unlink(Name.constData()), 0);
        QCOMPARE(::mkfifo(Name.constData(), 0644), 0);
        // The IDE has noticed the new file and given up reading it, so the exit that follows is
        // tested in that state.
        QVERIFY2(P.WaitForTrace("settings not read: Cannot read"), qPrintable(P.Output()));
        // A process stuck on the FIFO would still be running after the 10 seconds, and Terminate
        // would return -1.
        QCOMPARE(P.Terminate(10000), 0);
        struct stat St {};
        QCOMPARE(::stat(Name.constData(), &St), 0);
        // The exit must not have put an ordinary file in the place of the FIFO.
        QVERIFY(S_ISFIFO(St.st_mode));
    }

    // One file for both would lose one of them at every exit: refused before anything starts.
    void settingsAndDesktopMustDiffer_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("desktop");
        // Says how the second name is made: not at all, as a symbolic link, as a link to a missing
        // file, or as a hard link.
        QTest::addColumn<QString>("make");
        QTest::newRow("one name") << "one.ini"
                                  << "one.ini"
                                  << "";
        QTest::newRow("another way to the same name") << "one.ini"
                                                      << "sub/../one.ini"
                                                      << "";
        QTest::newRow("symbolic link") << "one.ini"
                                       << "link.dsk"
                                       << "symlink";
        // Neither name leads to an existing file here, so the two can be matched only by following
        // the link's text, not by comparing file identities.
        QTest::newRow("link to a file not there yet") << "none.ini"
                                                      << "dangling.dsk"
                                                      << "dangling";
        // The opposite case: two real names with no link to follow, which only the identity of the
        // file shows to be one.
        QTest::newRow("hard link") << "one.ini"
                                   << "hard.dsk"
                                   << "hardlink";
    }
    void settingsAndDesktopMustDiffer() {
        QFETCH(QString, settings);
        QFETCH(QString, desktop);
        QFETCH(QString, make);
        // The row's name becomes part of the folder, with spaces as hyphens: "hard link" gives
        // "same-hard-link". No row sees the files of another.
        const QString Dir = Path("same-" + QString(QTest::currentDataTag()).replace(' ', '-'));
        // The folder "sub" must exist, or "sub/../one.ini" would not lead to the file.
        QVERIFY(QDir().mkpath(Dir + "/sub"));
        const QByteArray Text = "[Options]\nStatusBar=1\n";
        if (make != "dangling")
            WriteText(Dir + "/" + settings, Text);
        const QByteArray From = QFile::encodeName(Dir + "/" + settings);
        const QByteArray To = QFile::encodeName(Dir + "/" + desktop);
        if (make == "symlink" || make == "dangling")
            QCOMPARE(::symlink(From.constData(), To.constData()), 0);
        else if (make == "hardlink")
            QCOMPARE(::link(From.constData(), To.constData()), 0);
        IdeProcess P({"--settings", Dir + "/" + settings, "--desktop", Dir + "/" + desktop,
                      "--run-menu", "&Status Bar"},
                     Config());
        // hostide ends by itself with the code for a refused command line; no signal is sent.
        QCOMPARE(P.WaitForExit(), 2);
        QVERIFY2(P.Stderr().contains("hostide: the settings file " + Dir + "/" + settings +
                                     " and the desktop file " + Dir + "/" + desktop +
                                     " are one file"),
                 qPrintable(P.Stderr()));
        QVERIFY(!P.HasTrace("ready"));
        // The menu item would have turned StatusBar to 0, so the unchanged text shows that it was
        // not carried out and saved. In the dangling row the file must not even have been created
        // through the link.
        if (make == "dangling")
            QVERIFY(!QFileInfo::exists(Dir + "/" + settings));
        else
            QCOMPARE(Read(Dir + "/" + settings).toUtf8(), Text);
    }

    void unknownMenuItemIsReported() {
        // The wrong name is only reported: the IDE keeps running until it is told to stop and
        // still ends with 0.
        IdeProcess P(Files("menu") + QStringList{"--no-gui-errors", "--run-menu", "&Nothing"},
                     Config());
        QVERIFY(P.WaitForError("There is no menu item \"&Nothing\""));
        QCOMPARE(P.Terminate(), 0);
    }
};
ZQ_TEST(TstHostIde)

#include "tst_HostIde.moc"
