// The IDE's language: the user's locale or --lang picks the catalogue, and a German IDE keeps
// the files an English one wrote as they are.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "IdeProcess.h"
#include "IniFile.h"
#include "TestMain.h"
#include "TestSupport.h"

namespace {
// A failed open marks the running test as failed, but QVERIFY returns from this helper only, so
// the caller carries on. The QFile closes when the function returns, which puts the text on disk
// before a caller starts the program that reads it.
void WriteText(const QString& Path, const QByteArray& Text) {
    QFile F(Path);
    QVERIFY(F.open(QIODevice::WriteOnly));
    F.write(Text);
}
// Keeps the order in which ReadSections() lists the names, so comparing two results checks the
// order of the sections as well as their presence.
QStringList Sections(const TMemIniFile& Ini) {
    TStringList L;
    Ini.ReadSections(L);
    QStringList Result;
    for (const AnsiString& S : L.Lines())
        Result << ToWide(S);
    return Result;
}
} // namespace

class TstIdeLanguage : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString Path(const QString& Name) const { return FDir.filePath(Name); }
    QString Config() const { return FDir.filePath("config"); }

private slots:
    // The locale variables as a desktop session sets them, and --lang over them.
    void languageFromTheLocaleOrTheCommandLine_data() {
        QTest::addColumn<QString>("Lang");
        QTest::addColumn<QString>("LcAll");
        QTest::addColumn<QStringList>("Args");
        QTest::addColumn<QString>("MenuItem");
        QTest::addColumn<bool>("German");
        QTest::newRow("LANG German")
            << "de_DE.UTF-8" << QString() << QStringList() << "&Websuche..." << true;
        // LC_ALL outranks LANG, so the English LANG must lose here. The value is de_AT, yet the
        // same zenquil_de.qm is expected: the region doesn't need a catalogue of its own.
        QTest::newRow("LC_ALL over LANG")
            << "en_US.UTF-8"
            << "de_AT.UTF-8" << QStringList() << "&Websuche..." << true;
        QTest::newRow("C locale") << "C.UTF-8" << QString() << QStringList() << "&Web search..."
                                  << false;
        QTest::newRow("--lang en over a German locale")
            << "de_DE.UTF-8" << QString() << QStringList{"--lang", "en"} << "&Web search..."
            << false;
        QTest::newRow("--lang de")
            << "C.UTF-8" << QString() << QStringList{"--lang", "de"} << "&Websuche..." << true;
    }
    // The label given to --run-menu is in the language the row expects, so the WebSearch trace
    // ties the translated menu item to the command behind it.
    void languageFromTheLocaleOrTheCommandLine() {
        QFETCH(QString, Lang);
        QFETCH(QString, LcAll);
        QFETCH(QStringList, Args);
        QFETCH(QString, MenuItem);
        QFETCH(bool, German);
        // LC_MESSAGES and LANGUAGE are set to empty so that values from the shell running the
        // tests can't decide the language. Only LANG, LC_ALL and the row's own arguments differ
        // between rows.
        IdeProcess P(Args + QStringList{"--settings", Path("lang.ini"), "--desktop",
                                        Path("lang.dsk"), "--no-gui-errors", "--package",
                                        ZENQUIL_PACKAGE, "--run-menu", MenuItem},
                     Config(),
                     {{"LANG", Lang},
                      {"LC_ALL", LcAll},
                      {"LC_MESSAGES", QString()},
                      {"LANGUAGE", QString()}});
        QVERIFY2(P.WaitForTrace("focus Zenquil"), qPrintable(P.Output()));
        QVERIFY(P.HasTrace("execute Quarvel.WebSearch"));
        // Compared with the flag rather than just verified: an English row fails if the German
        // catalogue was loaded, and a German row fails if it wasn't.
        QCOMPARE(P.HasTrace("translation " ZENQUIL_TRANSLATIONS_DIR "/zenquil_de.qm"), German);
        QCOMPARE(P.Terminate(), 0);
    }

    // What an English IDE wrote comes back in full: the German window takes its state from
    // the English names and writes it back under them, adding no section or key of its own.
    void germanIdeKeepsTheFilesOfAnEnglishOne() {
        // Two engines, so that "Last Search Engine=Two" in the desktop file below names one that
        // isn't simply the first.
        WriteText(Path("en.ini"), "[Zenquil SearchEngines]\n"
                                  "One=http://one.example/?q=%s\n"
                                  "Two=http://two.example/?q=%s\n");
        WriteText(Path("en.dsk"), "[Main Window]\nLeft=0\nTop=0\nWidth=500\nHeight=200\n"
                                  "Maximized=0\n\n"
                                  "[Zenquil]\nVisible=1\nDocked=0\nDockSite=\nLeft=10\nTop=220\n"
                                  "Width=205\nHeight=48\nDockable=1\nStayOnTop=0\n"
                                  "Last Query=zuletzt\nLast Search Engine=Two\n"
                                  "Use Same Window=0\nWebBrowser Showing=0\n\n"
                                  "[Zenquil Saved Queries]\n0=neu\n1=alt\n");
        // Has to be built before the process starts, because the run writes to the same path. It
        // holds the English state that After is compared with.
        TMemIniFile Before(FromWide(Path("en.dsk")));
        // The second --run-menu quits through the German menu, so the program ends by itself and
        // the test waits for its exit instead of terminating it. The files are read again only
        // after that exit.
        IdeProcess P({"--lang", "de", "--settings", Path("en.ini"), "--desktop", Path("en.dsk"),
                      "--no-gui-errors", "--package", ZENQUIL_PACKAGE, "--run-menu", "&Websuche...",
                      "--run-menu", "&Beenden"},
                     Config());
        QCOMPARE(P.WaitForExit(), 0);
        QVERIFY2(P.HasTrace("restored Zenquil created floating"), qPrintable(P.Output()));
        QVERIFY(P.HasTrace("menu &Beenden"));
        QVERIFY(P.HasTrace("desktop written"));

        TMemIniFile After(FromWide(Path("en.dsk")));
        // An extra section under a translated name would show up here. For "Main Window" only the
        // section name is checked; the values are compared for the two Zenquil sections.
        QCOMPARE(Sections(After), Sections(Before));
        QCOMPARE(zqtest::SectionLines(After, "Zenquil"), zqtest::SectionLines(Before, "Zenquil"));
        QCOMPARE(zqtest::SectionLines(After, "Zenquil Saved Queries"),
                 zqtest::SectionLines(Before, "Zenquil Saved Queries"));
        TMemIniFile Settings(FromWide(Path("en.ini")));
        QCOMPARE(zqtest::SectionLines(Settings, "Zenquil SearchEngines"),
                 QStringList({"One=http://one.example/?q=%s", "Two=http://two.example/?q=%s"}));
    }
};

ZQ_TEST(TstIdeLanguage)
#include "tst_IdeLanguage.moc"
