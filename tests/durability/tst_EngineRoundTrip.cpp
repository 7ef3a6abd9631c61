// Engines saved through the real IDE's settings file come back from a fresh IDE in the same
// order with every search string byte for byte.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "IdeProcess.h"
#include "TestMain.h"

// Runs the IDE twice on the same settings file: the first run stores the engines listed in in.txt,
// the second loads them and dumps them to out.txt. The two files must match byte for byte, which
// checks order, names and search strings together.
class TstEngineRoundTrip : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString Path(const QString& Name) const { return FDir.filePath(Name); }

    // Wait is the file the run is expected to write, or empty when there is none to wait for.
    bool RunIde(const QString& Menu, const QString& Wait) {
        IdeProcess P({"--settings", Path("hostide.ini"), "--desktop", Path("hostide.dsk"),
                      "--no-gui-errors", "--package", ENGINESTORE_PACKAGE, "--run-menu", Menu},
                     Path("config"),
                     {{"ZQTEST_ENGINES_IN", Path("in.txt")}, {"ZQTEST_ENGINES_OUT", Wait}});
        if (!P.WaitForTrace("ready"))
            return false;
        // Each menu item is chosen once the IDE is up; the dump writes its file.
        QTest::qWait(200);
        if (!Wait.isEmpty()) {
            // Polls for at most 200 times 25 ms, about 5 seconds. Running out is not reported
            // here; opening the missing file fails the test later.
            for (int i = 0; i < 200 && !QFile::exists(Wait); ++i)
                QTest::qWait(25);
        }
        return P.Terminate() == 0;
    }

private slots:
    void enginesSurviveARestart() {
        const std::vector<std::pair<QByteArray, QByteArray>> Engines = {
            {"Plain", "http://example.org/search?q=%s"},
            {"Equals", "http://example.org/?a=b&q=%s&c=d=e"},
            {"Percent", "http://example.org/?q=%s&pw=100%25"},
            {"Fragment", "http://example.org/?q=%s#results"},
            {"Spaces", "  http://example.org/?q=%s  "},
            {"Umlaut \xC3\x84rger", "http://example.org/\xC3\xA4?q=%s"},
            {"Lines", "http://example.org/?q=%s\nsecond line\r\nthird\rfourth"},
            {" Padded ", "; looks like a comment [and] a section"},
            {"Backslash", "C:\\new\\table\\?q=%s\\"},
            {"Quoted", "\"http://example.org/?q=%s\""},
        };
        // Base64 contains no spaces or line breaks, so the separators stay unambiguous even for
        // names with spaces and values of several lines.
        QByteArray In;
        for (const auto& [Name, Value] : Engines)
            In += Name.toBase64() + ' ' + Value.toBase64() + '\n';
        QFile F(Path("in.txt"));
        QVERIFY(F.open(QIODevice::WriteOnly));
        F.write(In);
        // Closing flushes the list to disk before the IDE process reads it.
        F.close();

        QVERIFY(RunIde("&Store Engines", QString()));
        QVERIFY(RunIde("&Dump Engines", Path("out.txt")));
        QFile Out(Path("out.txt"));
        QVERIFY(Out.open(QIODevice::ReadOnly));
        QCOMPARE(Out.readAll(), In);
    }
};

ZQ_TEST(TstEngineRoundTrip)
#include "tst_EngineRoundTrip.moc"
