// The files on hostide's command line and in its desktop file, in the real program.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "IdeProcess.h"
#include "IniFile.h"
#include "TestMain.h"
#include "TestSupport.h"

class TstIdeFiles : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString Path(const QString& Name) const { return FDir.filePath(Name); }
    QString Config() const { return FDir.filePath("config"); }
    QStringList Files(const QString& Stem = QStringLiteral("files")) const {
        return {"--settings", Path(Stem + ".ini"), "--desktop", Path(Stem + ".dsk"),
                "--no-gui-errors"};
    }

private slots:
    // Each file opens, the last one is shown, a missing one is a new text of that name; the
    // next start without files brings them back with the same one shown.
    void commandLineFilesAndTheDesktop() {
        for (const char* Name : {"a.cpp", "-dash.txt"}) {
            QFile F(Path(Name));
            QVERIFY(F.open(QIODevice::WriteOnly));
            F.write("int a;\n");
        }
        {
            IdeProcess P(Files() +
                             QStringList{Path("a.cpp"), "--", Path("-dash.txt"), Path("new.py")},
                         Config());
            QVERIFY2(P.WaitForTrace("ready"), qPrintable(P.Output()));
            QCOMPARE(P.Trace("editor "), "editor " + Path("new.py"));
            QVERIFY(P.Stderr().contains(Path("new.py") + " does not exist yet"));
            QCOMPARE(P.Terminate(), 0);
        }
        TMemIniFile Desktop(FromWide(Path("files.dsk")));
        QCOMPARE(zqtest::SectionLines(Desktop, "Editor"),
                 QStringList({"File0=" + Path("a.cpp"), "Line0=0", "Column0=0",
                              "File1=" + Path("-dash.txt"), "Line1=0", "Column1=0",
                              "File2=" + Path("new.py"), "Line2=0", "Column2=0", "Count=3",
                              "Active=2"}));
        Desktop.WriteInteger("Editor", "Active", 1);
        Desktop.WriteInteger("Editor", "Line1", 0);
        Desktop.WriteInteger("Editor", "Column1", 4);
        Desktop.UpdateFile();
        {
            IdeProcess P(Files(), Config());
            QVERIFY2(P.WaitForTrace("ready"), qPrintable(P.Output()));
            QCOMPARE(P.Trace("editor "), "editor " + Path("-dash.txt"));
            // new.py was never saved: it is gone, and the user is told.
            QVERIFY(P.Stderr().contains(Path("new.py") + " is gone"));
            QCOMPARE(P.Terminate(), 0);
        }
        TMemIniFile After(FromWide(Path("files.dsk")));
        QCOMPARE(After.ReadInteger("Editor", "Count", 0), 2);
        QCOMPARE(After.ReadInteger("Editor", "Column1", 0), 4);
        QCOMPARE(After.ReadInteger("Editor", "Active", 0), 1);
    }

    void unreadableFileIsReported() {
        IdeProcess P(Files(QStringLiteral("folder")) + QStringList{FDir.path()}, Config());
        QVERIFY2(P.WaitForTrace("ready"), qPrintable(P.Output()));
        QVERIFY(P.Stderr().contains(FDir.path() + " is a folder."));
        QVERIFY(P.Trace("editor ").startsWith("editor Untitled"));
        QCOMPARE(P.Terminate(), 0);
    }
};

ZQ_TEST(TstIdeFiles)
#include "tst_IdeFiles.moc"
