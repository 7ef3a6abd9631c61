// The window's state across real restarts of the IDE: hostide with the real package, quit
// with SIGTERM, started again with the same desktop file.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "IniFile.h"
#include "TestMain.h"

namespace {

// hostide and the package, built beside this test program.
QString HostIde() {
    return QCoreApplication::applicationDirPath() + "/hostide";
}
QString Package() {
    return QCoreApplication::applicationDirPath() + "/../lib/libZenquil.so";
}

// One run of the IDE: its trace lines, SIGTERM, its exit code.
class Ide {
public:
    // The child inherits the test's environment with a few variables replaced. Starting doesn't
    // wait, so a program that cannot start shows up only later, when WaitForTrace finds no process
    // running.
    Ide(const QStringList& Args, const QString& ConfigHome, bool WebEngine) {
        QProcessEnvironment E = QProcessEnvironment::systemEnvironment();
        E.insert("QT_QPA_PLATFORM", "offscreen");
        E.insert("XDG_CONFIG_HOME", ConfigHome);
        E.insert("LC_ALL", "C.UTF-8"); // the English menu texts, whatever the user's locale
        // LANGUAGE can pick the message language ahead of the locale, and the test finds its menu
        // item by the English caption "&Web search...".
        E.remove("LANGUAGE");
        // The variable is removed, not just left alone, because the caller's environment may
        // already have it set.
        if (WebEngine)
            E.remove("VCL_DISABLE_WEBENGINE");
        else
            E.insert("VCL_DISABLE_WEBENGINE", "1");
        FProcess.setProcessEnvironment(E);
        FProcess.start(HostIde(), QStringList{"--trace", "--no-gui-errors"} + Args);
    }
    // A failed check returns from the test early with the IDE still running; this ends it, waiting
    // five seconds at most.
    ~Ide() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
    // Searches everything collected so far, so a line that came before the call counts at once.
    // Gives up after 30 seconds, or as soon as the process has ended without the line.
    bool WaitForTrace(const QString& Prefix) {
        QElapsedTimer T;
        T.start();
        while (IndexOf(Prefix) < 0) {
            if (T.elapsed() > 30000 || FProcess.state() == QProcess::NotRunning)
                return false;
            // The wait also lets QProcess take in output without an event loop; 50 ms keeps the
            // time limit and the process state checked often.
            FProcess.waitForReadyRead(50);
            FOut += FProcess.readAllStandardOutput();
        }
        return true;
    }
    // Number of the first output line with this trace, or -1. As output is only ever appended, a
    // smaller number means an earlier event, which lets the test compare two of them for order.
    int IndexOf(const QString& Prefix) const {
        const QStringList L = QString::fromUtf8(FOut).split('\n');
        for (int I = 0; I < L.size(); ++I)
            if (L[I].startsWith("trace: " + Prefix))
                return I;
        return -1;
    }
    int Count(const QString& Prefix) const {
        return int(QString::fromUtf8(FOut).count("trace: " + Prefix));
    }
    // On Unix a process killed by an unhandled SIGTERM counts as a crash exit and gives -1 here,
    // as a timeout does. So 0 means the IDE caught the signal and quit by itself.
    int Terminate() {
        FProcess.terminate();
        if (!FProcess.waitForFinished(30000) || FProcess.exitStatus() != QProcess::NormalExit)
            return -1;
        FOut += FProcess.readAllStandardOutput();
        return FProcess.exitCode();
    }
    // For failure messages: reading the error output empties it, so a second call has only newer
    // error text.
    QString Output() { return QString::fromUtf8(FOut + FProcess.readAllStandardError()); }

private:
    QProcess FProcess;
    // Kept as bytes and decoded whole, so a UTF-8 character split between two reads stays intact.
    QByteArray FOut;
};

// The window's five things and where it is, as the desktop file holds them.
QStringList WindowState(const QString& Path) {
    TMemIniFile D(FromWide(Path));
    QStringList S;
    // A missing key reads as "?", which keeps it distinct from one stored empty, such as DockSite
    // of a floating window.
    for (const char* Key : {"Last Query", "Last Search Engine", "Use Same Window",
                            "WebBrowser Showing", "Docked", "DockSite"})
        S << QString::fromLatin1(Key) + '=' + ToWide(D.ReadString("Zenquil", Key, "?"));
    if (!D.ReadBool("Zenquil", "Docked", false))
        for (const char* Key : {"Left", "Top", "Width"})
            S << QString::fromLatin1(Key) + '=' + ToWide(D.ReadString("Zenquil", Key, "?"));
    TStringList Keys;
    D.ReadSection("Zenquil Saved Queries", Keys);
    for (const AnsiString& K : Keys.Lines())
        S << ToWide(K) + ':' + ToWide(D.ReadString("Zenquil Saved Queries", K, ""));
    return S;
}

} // namespace

class TstZenquilRestart : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    // Skipping here skips every test of the class.
    void initTestCase() {
        if (!QFileInfo::exists(HostIde()) || !QFileInfo::exists(Package()))
            QSKIP("hostide and the package are not built");
    }

    // A desktop as the window left it: the IDE brings the window back where it was, with
    // its state, before the menu item is used; the menu item then focuses it; quitting
    // writes the same state again, twice over.
    void stateSurvivesRestarts_data() {
        QTest::addColumn<bool>("WebEngine");
        QTest::addColumn<QByteArray>("Place");
        QTest::addColumn<QByteArray>("Switches");
        QTest::addColumn<QString>("Restored");
        QTest::newRow("docked, browser shown")
            << true << QByteArray("Docked=1\nDockSite=Bottom\n")
            << QByteArray("Use Same Window=1\nWebBrowser Showing=1\n") << "created Bottom";
        QTest::newRow("floating, area hidden")
            << false << QByteArray("Docked=0\nDockSite=\nLeft=40\nTop=420\nWidth=260\nHeight=200\n")
            << QByteArray("Use Same Window=1\nWebBrowser Showing=0\n") << "created floating";
        QTest::newRow("floating, system browser")
            << false << QByteArray("Docked=0\nDockSite=\nLeft=40\nTop=420\nWidth=260\nHeight=200\n")
            << QByteArray("Use Same Window=0\nWebBrowser Showing=0\n") << "created floating";
    }
    void stateSurvivesRestarts() {
        QFETCH(bool, WebEngine);
        QFETCH(QByteArray, Place);
        QFETCH(QByteArray, Switches);
        QFETCH(QString, Restored);
        // Both floating rows shorten to "floating" and share their files; opening with WriteOnly
        // truncates, so each row still starts from its own text.
        const QString Tag = QString::fromLatin1(QTest::currentDataTag()).left(8);
        const QString Settings = FDir.filePath(Tag + ".ini");
        const QString Desktop = FDir.filePath(Tag + ".dsk");
        {
            QFile F(Settings);
            QVERIFY(F.open(QIODevice::WriteOnly));
            F.write("[Zenquil SearchEngines]\nOne=http://one.invalid/?q=%s\n"
                    "Two=http://two.invalid/?q=%s\nThree=http://three.invalid/?q=%s\n");
        }
        {
            // The block closes the file, and so flushes it, before it is read below.
            QFile F(Desktop);
            QVERIFY(F.open(QIODevice::WriteOnly));
            F.write("[Main Window]\nLeft=0\nTop=0\nWidth=600\nHeight=380\n"
                    "[Zenquil]\nVisible=1\n" +
                    Place + Switches +
                    "Last Query=what I typed last\nLast Search Engine=Three\n"
                    "[Zenquil Saved Queries]\n0=newest\n1=Older = [x]\n2=oldest\n");
        }
        // Taken from the handwritten file before any run. The second run starts from what the
        // first one wrote, so a value that drifts at each restart is caught too.
        const QStringList Expected = WindowState(Desktop);
        for (int Run = 0; Run < 2; ++Run) {
            Ide P({"--settings", Settings, "--desktop", Desktop, "--package", Package(),
                   "--run-menu", "&Web search..."},
                  FDir.filePath("config"), WebEngine);
            QVERIFY2(P.WaitForTrace("focus Zenquil"), qPrintable(P.Output()));
            QVERIFY(P.IndexOf("restored Zenquil " + Restored) >= 0);
            QVERIFY(P.IndexOf("restored Zenquil") < P.IndexOf("execute Quarvel.WebSearch"));
            QCOMPARE(P.Count("adopt Zenquil"), 1); // the restored window, no second one
            // The IDE has to be gone before the desktop file is read again, since it writes the
            // state while quitting.
            QCOMPARE(P.Terminate(), 0);
            QCOMPARE(WindowState(Desktop), Expected);
        }
    }
};

ZQ_TEST(TstZenquilRestart)
#include "tst_zenquilform_restart.moc"
