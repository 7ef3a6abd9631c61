// The real hostide keeps its settings: two IDEs on one file, a file it may not write or a disk
// without room, and a page renderer that dies under it.
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "Ide.h"
#include "IdeProcess.h"
#include "IniFile.h"
#include "TestMain.h"
#include "TestSupport.h"

namespace {
QByteArray Read(const QString& Path) {
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}
void Write(const QString& Path, const QByteArray& Text) {
    QFile F(Path);
    QVERIFY(F.open(QIODevice::WriteOnly));
    F.write(Text);
}
QStringList Temporaries(const QString& Dir) {
    return QDir(Dir).entryList({"hostide.ini.*~"}, QDir::Files | QDir::Hidden);
}
// Waits running this process's event loop (the loopback server lives there).
bool Await(IdeProcess& P, const std::function<bool()>& Cond, int TimeoutMs = 30000) {
    return zqtest::WaitFor(
        [&] {
            P.Drain();
            return Cond();
        },
        TimeoutMs);
}
// The web engine's page processes under Root: forked by a zygote process, they keep its
// command line, so they are known by their parent.
QList<int> Renderers(int Root) {
    QMap<int, QList<int>> Children;
    for (const QString& E : QDir("/proc").entryList(QDir::Dirs)) {
        bool Number = false;
        const int Pid = E.toInt(&Number);
        if (!Number)
            continue;
        const QByteArray Stat = Read(QStringLiteral("/proc/%1/stat").arg(Pid));
        const QList<QByteArray> Rest = Stat.mid(Stat.lastIndexOf(')') + 2).split(' ');
        if (Rest.size() > 1)
            Children[Rest[1].toInt()] << Pid;
    }
    const auto IsZygote = [](int Pid) {
        return Read(QStringLiteral("/proc/%1/cmdline").arg(Pid)).contains("--type=zygote");
    };
    QList<int> Found;
    QList<int> Todo{Root};
    while (!Todo.isEmpty()) {
        const int Pid = Todo.takeLast();
        for (int C : Children.value(Pid)) {
            if (Pid != Root && IsZygote(Pid))
                Found << C;
            Todo << C;
        }
    }
    return Found;
}
// hostide and the two libraries of its own in a folder of Dir, for a user who may not reach
// the build tree (a checkout in a private folder); empty, with Why set, when that user could
// not reach Dir either.
QString HostIdeForAnotherUser(const QString& Dir, QString& Why) {
    for (QString D = QFileInfo(Dir).absolutePath();; D = QFileInfo(D).absolutePath()) {
        struct stat St {};
        if (::stat(QFile::encodeName(D).constData(), &St) != 0 || !(St.st_mode & S_IXOTH)) {
            Why = QStringLiteral("another user cannot reach %1 (mode %2)")
                      .arg(D)
                      .arg(St.st_mode & 07777, 0, 8);
            return {};
        }
        if (D == "/")
            break;
    }
    const QFileInfo Ide(QStringLiteral(HOSTIDE_PATH));
    const QString Bin = Dir + "/bin", Lib = Dir + "/lib"; // the program finds ../lib
    QDir().mkpath(Bin);
    QDir().mkpath(Lib);
    QFile::remove(Bin + "/hostide");
    if (!QFile::copy(Ide.absoluteFilePath(), Bin + "/hostide")) {
        Why = "cannot copy hostide";
        return {};
    }
    for (const char* Name : {"libvcl.so.1", "libhost.so.1"}) {
        QFile::remove(Lib + "/" + Name);
        if (!QFile::copy(Ide.absolutePath() + "/../lib/" + Name, Lib + "/" + Name)) {
            Why = QStringLiteral("cannot copy %1").arg(Name);
            return {};
        }
    }
    for (const QString& D : {Dir, Bin, Lib})
        ::chmod(QFile::encodeName(D).constData(), 0755);
    for (const QString& F : {Bin + "/hostide", Lib + "/libvcl.so.1", Lib + "/libhost.so.1"})
        ::chmod(QFile::encodeName(F).constData(), 0755);
    return Bin + "/hostide";
}

constexpr const char* Starting = "; settings\n[Options]\nStatusBar=1\n[Zenquil SearchEngines]\n"
                                 "One=http://one.example/?q=%s\nTwo=http://two.example/?q=%s\n";
} // namespace

class TstNoDataLost : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString Path(const QString& Name) const { return FDir.filePath(Name); }
    QString Config() const { return FDir.filePath("config"); }

private slots:
    // Both IDEs add engines the way the add-in stores them (the whole list erased and written
    // again) as fast as they can, each saving after every one: every engine of both is kept.
    void twoIdesAddEngines() {
        const QString Settings = Path("shared.ini");
        Write(Settings, Starting);
        const QStringList Files{"--settings", Settings, "--no-gui-errors", "--package",
                                IDEDRIVER_PACKAGE};
        IdeProcess A(Files + QStringList{"--desktop", Path("a.dsk")}, Config(),
                     {{"ZQTEST_ADD_ENGINES", "A,5,40"}});
        IdeProcess B(Files + QStringList{"--desktop", Path("b.dsk")}, Config(),
                     {{"ZQTEST_ADD_ENGINES", "B,5,40"}});
        QVERIFY2(A.WaitForTrace("test engines done A 40"), qPrintable(A.Output()));
        QVERIFY2(B.WaitForTrace("test engines done B 40"), qPrintable(B.Output()));
        QCOMPARE(A.Terminate(), 0);
        QCOMPARE(B.Terminate(), 0);

        TMemIniFile File(FromWide(Settings));
        TStringList Names;
        File.ReadSection("Zenquil SearchEngines", Names);
        QCOMPARE(Names.Count(), 2 + 80);
        for (const char* Prefix : {"A", "B"})
            for (int N = 1; N <= 40; ++N) {
                const AnsiString Name = std::string(Prefix) + ' ' + std::to_string(N);
                QVERIFY2(File.ValueExists("Zenquil SearchEngines", Name), Name.c_str());
            }
        QCOMPARE(File.ReadString("Zenquil SearchEngines", "One", ""),
                 AnsiString("http://one.example/?q=%s"));
        QCOMPARE(File.ReadString("Options", "StatusBar", ""), AnsiString("1"));
        QVERIFY(Read(Settings).startsWith("; settings\n"));
        // They did meet: each took in the other's saves.
        QVERIFY(A.Count("settings merged") + A.Count("settings reloaded") > 0);
        QVERIFY(B.Count("settings merged") + B.Count("settings reloaded") > 0);
        // Clean exits leave no lock files behind.
        QCOMPARE(QDir(FDir.path()).entryList({"*.lock"}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    // The IDE says why it cannot write, keeps the change, leaves the file as it was, and
    // writes it once it can. Root ignores permission bits, so "another user's file" runs the
    // IDE as nobody; the full disk is a small file system mounted for the IDE alone; the size
    // limit (RLIMIT_FSIZE) is a quota the IDE must survive (SIGXFSZ).
    void unwritableSettings_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("read-only file") << "chmod"
                                        << "the file is read-only";
        QTest::newRow("another user's file") << "nobody"
                                             << "the file is read-only";
        // Not even read at start: written only once it can be read and merged with.
        QTest::newRow("another user's unreadable file") << "nobody-unreadable"
                                                        << "Permission denied";
        QTest::newRow("full disk") << "full"
                                   << "No space left on device";
        QTest::newRow("file size limit") << "fsize"
                                         << "File too large";
    }
    void unwritableSettings() {
        QFETCH(QString, how);
        QFETCH(QString, message);
        const QString Dir = Path(how);
        QVERIFY(QDir().mkpath(Dir));
        const QString Settings = Dir + "/hostide.ini";
        // Larger than the size limit below.
        const QByteArray Before =
            QByteArray(Starting) + "[Padding]\nText=" + QByteArray(6000, 'x') + "\n";
        Write(Settings, Before);
        QString Seen = Dir; // where this process finds the IDE's files
        QStringList Wrapper;
        QString Program = QStringLiteral(HOSTIDE_PATH);
        QMap<QString, QString> Env;
        std::function<void(qint64 Pid)> Undo;
        const QByteArray File = QFile::encodeName(Settings);

        if (how == "chmod") {
            QCOMPARE(::chmod(File.constData(), 0444), 0);
            Undo = [File](qint64) { ::chmod(File.constData(), 0644); };
        } else if (how.startsWith("nobody")) {
            if (geteuid() != 0 || QStandardPaths::findExecutable("setpriv").isEmpty())
                QSKIP("needs root and setpriv to run the IDE as another user");
            for (const QString& D : {FDir.path(), Dir})
                QCOMPARE(::chmod(QFile::encodeName(D).constData(), 0777), 0);
            QVERIFY(QDir().mkpath(Config()));
            QCOMPARE(::chmod(QFile::encodeName(Config()).constData(), 0777), 0);
            QString Why;
            Program = HostIdeForAnotherUser(Path("for-nobody"), Why);
            if (Program.isEmpty())
                QSKIP(qPrintable("cannot run the IDE as another user here: " + Why));
            Wrapper = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
            if (how == "nobody-unreadable")
                QCOMPARE(::chmod(File.constData(), 0), 0);
            Undo = [File](qint64) {
                ::chown(File.constData(), 65534, 65534);
                ::chmod(File.constData(), 0644);
            };
        } else if (how == "full") {
            if (QStandardPaths::findExecutable("unshare").isEmpty())
                QSKIP("needs unshare to mount a small file system");
            QVERIFY(QFile::rename(Settings, Path("full-start.ini")));
            Env = {{"ZQ_DIR", Dir}, {"ZQ_START", Path("full-start.ini")}};
            Wrapper = {"unshare",
                       "--user",
                       "--map-root-user",
                       "--mount",
                       "sh",
                       "-c",
                       "mount -t tmpfs -o size=128k zqfull \"$ZQ_DIR\" && "
                       "cp \"$ZQ_START\" \"$ZQ_DIR/hostide.ini\" && "
                       "{ dd if=/dev/zero of=\"$ZQ_DIR/fill\" bs=4k 2>/dev/null || true; } && "
                       "exec \"$@\"",
                       "sh"};
            Undo = [Dir](qint64 Pid) {
                QFile::remove(QStringLiteral("/proc/%1/root%2/fill").arg(Pid).arg(Dir));
            };
        } else if (how == "fsize") {
            if (QStandardPaths::findExecutable("prlimit").isEmpty())
                QSKIP("needs prlimit");
            Wrapper = {"prlimit", "--fsize=4096:unlimited"};
            Undo = [](qint64 Pid) {
                QProcess::execute("prlimit",
                                  {"--pid", QString::number(Pid), "--fsize=unlimited:unlimited"});
            };
        }

        IdeProcess P({"--settings", Settings, "--desktop", Path(how + ".dsk"), "--no-gui-errors",
                      "--run-menu", "&Status Bar"},
                     Config(), Env, Wrapper, Program);
        if (how == "nobody-unreadable")
            QVERIFY2(P.WaitForError("Cannot read \"" + Settings +
                                    "\": Permission denied. The IDE starts without these "
                                    "settings and leaves the file as it is."),
                     qPrintable(P.Output()));
        const bool Failed =
            P.WaitForError("hostide: Could not write the settings file " + Settings + ": ");
        if (!Failed && how == "full" && !P.HasTrace("ready"))
            QSKIP(qPrintable("no small file system can be mounted here: " + P.Stderr()));
        QVERIFY2(Failed, qPrintable(P.Output()));
        QVERIFY2(P.Stderr().contains(message), qPrintable(P.Stderr()));
        QVERIFY(P.Stderr().contains("The changes are kept"));
        if (how == "full")
            Seen = QStringLiteral("/proc/%1/root%2").arg(P.Pid()).arg(Dir);
        QCOMPARE(Read(Seen + "/hostide.ini"), Before);
        QCOMPARE(Temporaries(Seen), QStringList());

        Undo(P.Pid());
        QVERIFY2(P.WaitForError("is written again", 10000), qPrintable(P.Output()));
        const QByteArray After = Read(Seen + "/hostide.ini");
        QVERIFY(After.contains("StatusBar=0"));
        QVERIFY(After.contains(QByteArray(6000, 'x')));
        QCOMPARE(Temporaries(Seen), QStringList());
        QCOMPARE(P.Stderr().count("Could not write"), 1);
        QCOMPARE(P.Terminate(), 0);
    }

    // The same message in the IDE's own window: its messages pane and its status bar.
    void failureShowsInTheMainWindow() {
        const QString Settings = Path("window.ini");
        Write(Settings, Starting);
        QCOMPARE(::chmod(QFile::encodeName(Settings).constData(), 0444), 0);
        TIdeOptions O;
        O.SettingsFile = Settings;
        O.DesktopFile = Path("window.dsk");
        O.GuiErrors = false;
        TIde Ide(O);
        Ide.Start();
        QVERIFY(Ide.RunMenu("&Status Bar"));
        QVERIFY(zqtest::WaitFor([&] { return Ide.Settings()->Failing(); }));
        const QString Pane = Ide.MainWindow()->Messages->toPlainText();
        QVERIFY2(Pane.contains("Could not write the settings file " + Settings), qPrintable(Pane));
        QVERIFY(Pane.contains("the file is read-only"));
        QVERIFY(Ide.MainWindow()->statusBar()->currentMessage().contains("the file is read-only"));
        QCOMPARE(Read(Settings), QByteArray(Starting));
        QCOMPARE(::chmod(QFile::encodeName(Settings).constData(), 0644), 0);
        QVERIFY(zqtest::WaitFor([&] { return !Ide.Settings()->Failing(); }, 5000));
        QVERIFY(Ide.MainWindow()->statusBar()->currentMessage().contains("is written again"));
        QCOMPARE(Ide.Shutdown(), 0);
        QVERIFY(Read(Settings).contains("StatusBar=0"));
    }

    // The page's renderer is killed from outside: the IDE stays up and the next search, typed
    // into the window and sent with Enter, reaches the server.
    void killedRendererIsSurvived() {
        zqtest::LoopbackServer Server;
        const QString Settings = Path("renderer.ini");
        Write(Settings, "[Zenquil SearchEngines]\nLoop=" + Server.Url("/s?q=%s").toUtf8() + "\n");
        IdeProcess P({"--settings", Settings, "--desktop", Path("renderer.dsk"), "--no-gui-errors",
                      "--package", ZENQUIL_PACKAGE, "--package", SEARCHDRIVER_PACKAGE, "--package",
                      IDEDRIVER_PACKAGE, "--run-menu", "&Web search..."},
                     Config(), {{"VCL_DISABLE_WEBENGINE", QString()}, {"ZQTEST_MENU_STDIN", "1"}});
        QVERIFY2(Await(P, [&] { return P.HasTrace("focus Zenquil"); }), qPrintable(P.Output()));
        P.Write("Drive &Search\n");
        QVERIFY2(Await(P, [&] { return Server.Requests().contains("/s?q=search1"); }),
                 qPrintable(P.Output()));

        const QList<int> Pages = Renderers(int(P.Pid()));
        QVERIFY(!Pages.isEmpty());
        for (int R : Pages)
            QCOMPARE(::kill(R, SIGKILL), 0);
        QVERIFY2(Await(P, [&] { return P.Stderr().contains("renderer ended"); }),
                 qPrintable(P.Output()));

        P.Write("Drive &Search\n");
        QVERIFY2(Await(P, [&] { return Server.Requests().contains("/s?q=search2"); }),
                 qPrintable(P.Output()));
        QCOMPARE(P.Terminate(), 0);
        QVERIFY(P.HasTrace("exit 0"));
    }
};
ZQ_TEST(TstNoDataLost)

#include "tst_NoDataLost.moc"
