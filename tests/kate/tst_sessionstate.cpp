// The Kate plugin's files: the windows' state through a real Kate session file (KConfig on
// disk), and the add-in's settings file.
#include <KConfig>
#include <KConfigGroup>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "IniFile.h"
#include "KateSettings.h"
#include "SessionState.h"
#include "TestMain.h"

namespace {
// Used for both writing and reading in RoundTrip(); the two must name the same group or nothing
// comes back.
constexpr const char* Group = "Plugin:zenquilkate:MainWindow:0";

// State written into a session file, the file closed, and read back from a fresh KConfig.
void RoundTrip(const QString& File, const TMemIniFile& State, TMemIniFile& Back) {
    {
        // SimpleConfig keeps KConfig to this one file, without merging in system-wide or global
        // settings. The block ends this object before the second one opens the file, so what is
        // read back comes from disk and not from memory.
        KConfig Session(File, KConfig::SimpleConfig);
        KConfigGroup G(&Session, Group);
        katehost::WriteSessionState(State, G);
        QVERIFY(Session.sync());
    }
    KConfig Session(File, KConfig::SimpleConfig);
    katehost::ReadSessionState(KConfigGroup(&Session, Group), Back);
}

// Keys come in the order the ini file lists them, so a comparison with a fixed list checks the
// order too.
QStringList Keys(const TMemIniFile& Ini, const char* Section) {
    TStringList L;
    Ini.ReadSection(Section, L);
    QStringList Out;
    for (const AnsiString& K : L.Lines())
        Out << ToWide(K);
    return Out;
}
} // namespace

class TstKateSessionState : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

private slots:
    void valuesComeBackAsWritten_data() {
        // Most rows hold characters that mean something in an ini or KConfig file: line ends,
        // group brackets, the equals sign, comment marks, outer spaces, the dollar sign and the
        // backslash. All rows go through the same file, each writing over the one before.
        QTest::addColumn<QByteArray>("Value");
        QTest::newRow("plain") << QByteArray("two words");
        QTest::newRow("line breaks") << QByteArray("one\ntwo\r\nthree");
        QTest::newRow("brackets") << QByteArray("[Zenquil] x]");
        QTest::newRow("equals") << QByteArray("a=b=c");
        QTest::newRow("comment marks") << QByteArray("; not # a comment");
        QTest::newRow("outer spaces") << QByteArray("  spaced  ");
        QTest::newRow("non-ASCII") << QByteArray("\xc3\x84rger \xe2\x82\xac");
        QTest::newRow("dollar") << QByteArray("$HOME and $(ls)");
        QTest::newRow("backslashes and tab") << QByteArray("a\\b\\\\c\td");
        QTest::newRow("empty") << QByteArray("");
    }
    void valuesComeBackAsWritten() {
        QFETCH(QByteArray, Value);
        TMemIniFile State("");
        // The value is stored twice, under a named key and under a numbered one, so both kinds of
        // section are covered.
        State.WriteString("Zenquil", "Last Query", Value.toStdString());
        State.WriteString("Zenquil Saved Queries", "0", Value.toStdString());
        TMemIniFile Back("");
        RoundTrip(Dir.filePath("values.katesession"), State, Back);
        // The default "missing" tells a lost key from an empty value: in the "empty" row, a key
        // that was dropped would read as "missing" and fail. Compared as bytes, so a change of
        // encoding would show.
        QCOMPARE(QByteArray::fromStdString(Back.ReadString("Zenquil", "Last Query", "missing")),
                 Value);
        QCOMPARE(
            QByteArray::fromStdString(Back.ReadString("Zenquil Saved Queries", "0", "missing")),
            Value);
    }

    void numberedKeysKeepTheirOrder() {
        // The history is kept as 0, 1, ... 11; KConfig lists keys sorted as text (10 before 2).
        TMemIniFile State("");
        QStringList Wanted;
        // Twelve entries, because the order only goes wrong from 10 on. Sorted as text they would
        // come back as 0, 1, 10, 11, 2 and so on, which doesn't match Wanted.
        for (int I = 0; I < 12; ++I) {
            State.WriteString("Zenquil Saved Queries", std::to_string(I), "q" + std::to_string(I));
            Wanted << QString::number(I);
        }
        TMemIniFile Back("");
        RoundTrip(Dir.filePath("order.katesession"), State, Back);
        QCOMPARE(Keys(Back, "Zenquil Saved Queries"), Wanted);
        // The order alone would also pass if the values had been dealt out to the wrong keys, so
        // one two-digit key is checked for its own value.
        QCOMPARE(Back.ReadString("Zenquil Saved Queries", "10", ""), AnsiString("q10"));
    }

    void aRewriteReplacesWhatWasThere() {
        const QString File = Dir.filePath("rewrite.katesession");
        TMemIniFile First("");
        First.WriteString("Zenquil Saved Queries", "0", "old");
        First.WriteString("Zenquil", "Last Query", "old");
        TMemIniFile Back("");
        RoundTrip(File, First, Back);
        TMemIniFile Second("");
        Second.WriteString("Zenquil", "Visible", "0");
        // Back still holds the first state here. For the old section to be gone, writing must
        // clear what the group had and reading must replace what Back had.
        RoundTrip(File, Second, Back);
        QVERIFY(!Back.SectionExists("Zenquil Saved Queries"));
        QCOMPARE(Keys(Back, "Zenquil"), QStringList{"Visible"});
        // Kate's own groups in the same file are left alone.
        KConfig Session(File, KConfig::SimpleConfig);
        KConfigGroup Other(&Session, "Kate Plugins");
        Other.writeEntry("zenquilkate", true);
        // RoundTrip() opens the file with its own KConfig, so the entry has to be on disk before
        // that.
        Session.sync();
        RoundTrip(File, First, Back);
        // Read through a new KConfig with false as the default, so true can only come from the
        // file.
        QCOMPARE(KConfig(File, KConfig::SimpleConfig)
                     .group("Kate Plugins")
                     .readEntry("zenquilkate", false),
                 true);
    }

    void settingsAreWrittenAndTakeInOtherWriters() {
        // The test doesn't create the "zenquil" folder; the settings object has to manage without
        // it being there.
        const QString File = Dir.filePath("zenquil/kate.ini");
        QStringList Reports;
        {
            // Reports is declared outside the block because the callback holds it by reference and
            // may still be called while Settings is being destroyed.
            TKateSettings Settings(File, [&](const QString& T, bool) { Reports << T; });
            Settings.Fresh().WriteString("Zenquil SearchEngines", "Loop", "http://127.0.0.1/?q=%s");
            // Flushed so that no change is pending when the other writer comes in.
            QVERIFY(Settings.Flush());
            QFile F(File);
            QVERIFY(F.open(QIODevice::ReadOnly));
            QVERIFY(F.readAll().contains("Loop=http://127.0.0.1/?q=%s"));
            // Another program (hostide sharing the file, an editor) writes it; nothing is
            // waiting to be written here, so the add-in sees that on its next use.
            QTest::qWait(20);
            // Loads the file with "Loop" in it and adds to that, so UpdateFile() writes both
            // engines back.
            TMemIniFile Other(FromWide(File));
            Other.WriteString("Zenquil SearchEngines", "Second", "http://127.0.0.1/2?q=%s");
            Other.UpdateFile();
            QCOMPARE(Settings.Fresh().ReadString("Zenquil SearchEngines", "Second", ""),
                     AnsiString("http://127.0.0.1/2?q=%s"));
            // Left without a Flush() on purpose: the end of the block has to write it.
            Settings.Fresh().WriteString("Zenquil SearchEngines", "Third", "t");
        }
        // What was still waiting is written when the plugin lets go of the file.
        TMemIniFile Back(FromWide(File));
        // All three in order: the last write kept the other program's line instead of putting back
        // an older copy of the file.
        QCOMPARE(Keys(Back, "Zenquil SearchEngines"), (QStringList{"Loop", "Second", "Third"}));
        QVERIFY2(Reports.isEmpty(), qPrintable(Reports.join('\n')));
    }
};
ZQ_TEST(TstKateSessionState)
#include "tst_sessionstate.moc"
