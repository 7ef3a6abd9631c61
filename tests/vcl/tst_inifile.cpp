// INI files on disk: exact round trips, kept layout, lookups letter case aside, bad input,
// atomic saves.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "IniFile.h"
#include "TestMain.h"

namespace {

// Str and Bytes copy by length, not up to a NUL, and convert no encoding, so NULs and invalid
// UTF-8 pass through the tests unchanged.
std::string Str(const QByteArray& B) {
    return B.toStdString();
}
QByteArray Bytes(const std::string& S) {
    return QByteArray::fromStdString(S);
}

// Opened without the Text flag, so CR LF comes back as it is on disk. A file that cannot be opened
// gives a marker text, which then shows up in the failed comparison.
QByteArray ReadAll(const QString& Path) {
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<unreadable>");
}

// A failing check here returns from this helper only: the failure is recorded, but the calling
// test runs on.
void WriteAll(const QString& Path, const QByteArray& Data) {
    QFile F(Path);
    QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(F.write(Data), Data.size());
}

// The list starts with a stale line, so a ReadSection that appended instead of replacing would
// spoil the comparisons made with this helper.
QList<QByteArray> Keys(const TCustomIniFile& Ini, const std::string& Section) {
    TStringList L;
    L.Add("stale");
    Ini.ReadSection(Section, L);
    QList<QByteArray> Out;
    for (const auto& S : L.Lines())
        Out << Bytes(S);
    return Out;
}

using Entries = QList<QPair<QByteArray, QByteArray>>;

// A section's keys and texts as ReadSection lists them and ReadString reads them.
Entries ListedAndRead(const TCustomIniFile& Ini, const std::string& Section) {
    Entries Out;
    TStringList L;
    Ini.ReadSection(Section, L);
    // Each listed name is read back by that very name; one that is listed but cannot be found
    // shows as a missing marker instead of being dropped.
    for (const auto& K : L.Lines())
        Out << qMakePair(Bytes(K), Bytes(Ini.ReadString(Section, K, "<missing>")));
    return Out;
}

// The same section as ForEachEntry hands it out; Base takes the one every settings class has.
Entries Visited(const TCustomIniFile& Ini, const std::string& Section, bool Base = false) {
    Entries Out;
    // Copies the bytes out of both views, since the views are only relied on while the visit
    // lasts.
    const auto Keep = [&Out](std::string_view Name, std::string_view Value) {
        Out << qMakePair(QByteArray(Name.data(), qsizetype(Name.size())),
                         QByteArray(Value.data(), qsizetype(Value.size())));
    };
    // The qualified call bypasses virtual dispatch, so the base class's version runs even though
    // Ini is a TMemIniFile.
    if (Base)
        Ini.TCustomIniFile::ForEachEntry(Section, Keep);
    else
        Ini.ForEachEntry(Section, Keep);
    return Out;
}

// Collects qWarning output while alive.
class WarningCatcher {
public:
    // The list is static and outlives each catcher, so it is emptied first; otherwise one data row
    // would count the warnings of the row before.
    WarningCatcher() {
        Caught().clear();
        // Qt takes a plain function pointer here, so the lambda can capture nothing and has to
        // reach the list through the static Caught. Messages are not passed on to the old handler
        // while the catcher lives.
        FOld = qInstallMessageHandler([](QtMsgType T, const QMessageLogContext&, const QString& M) {
            if (T == QtWarningMsg)
                Caught() << M;
        });
    }
    ~WarningCatcher() { qInstallMessageHandler(FOld); }
    static QStringList& Caught() {
        static QStringList L;
        return L;
    }

private:
    // The handler that was in place before, put back by the destructor also when a failed check
    // leaves the test early.
    QtMessageHandler FOld;
};

// Passed as the default of a read, so an absent key can be told from one that holds an empty text.
const QByteArray Missing = "<missing>";

} // namespace

// Checks TMemIniFile from both ends: text goes in through SetText or a file, and comes out through
// ToText, UpdateFile or the read calls. FDir is one directory for the whole class, so a file name
// used twice meets the earlier file; tests remove or truncate theirs first, and those that list a
// whole directory make one of their own.
class TstIniFile : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString Path(const QString& Name) const { return FDir.filePath(Name); }

private slots:
    // section, key, value, and the line the file should carry (empty: not checked). The plain
    // rows show that ordinary text stays readable by ordinary INI readers.
    void roundTrip_data() {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("line");
        const QByteArray S = "Zenquil SearchEngines";
        auto Row = [&](const char* Name, const QByteArray& Sec, const QByteArray& K,
                       const QByteArray& V,
                       const QByteArray& Line) { QTest::newRow(Name) << Sec << K << V << Line; };
        Row("plain", S, "Google", "http://www.google.com/search?q=%s",
            "Google=http://www.google.com/search?q=%s");
        Row("equals and percent", S, "Quarvel", "col=x&pw=100%25&qt=%s",
            "Quarvel=col=x&pw=100%25&qt=%s");
        // A value runs to the end of its line: semicolon, hash and brackets inside it need no
        // escaping.
        Row("comment characters", S, "k", ";not#a [comment]", "k=;not#a [comment]");
        Row("fragment", S, "NL", "http://h/q?qr=%s#resultsresults",
            "NL=http://h/q?qr=%s#resultsresults");
        Row("windows path", S, "Path", "C:\\Program Files\\Zenquil",
            "Path=C:\\Program Files\\Zenquil");
        // Backslashes are doubled here because a single one before n or r would read as a line
        // break. In the Program Files row no backslash is followed by such a letter, so they stay
        // single and the path stays readable.
        Row("backslash n literally", S, "k", "C:\\new\\raw", "k=C:\\\\new\\\\raw");
        Row("trailing backslash", S, "k", "dir\\", "k=dir\\");
        Row("backslash runs", S, "k", "\\\\server\\\\\\share\\\\", "");
        Row("backslash before break", S, "k", "a\\\nb\\\r", "");
        Row("line breaks", S, "k", "one\ntwo\r\nthree\r", "k=one\\ntwo\\r\\nthree\\r");
        // Blanks at the ends of a value are trimmed on reading, so a value that has them is
        // written inside quotes.
        Row("leading and trailing blanks", S, "k", "  padded\t ", "k=\"  padded\t \"");
        Row("only blanks", S, "k", "   ", "k=\"   \"");
        // A text that itself starts and ends with a quote gets a second pair, because reading
        // strips one. The next two rows have no closed pair, so nothing is stripped and nothing
        // needs adding.
        Row("quoted text", S, "k", "\"quoted\"", "k=\"\"quoted\"\"");
        Row("lone quote", S, "k", "\"", "k=\"");
        Row("open quote", S, "k", "\"open", "k=\"open");
        Row("empty value", S, "k", "", "k=");
        Row("non-ascii", S, "Ärger", "Straße ünd ✓", "Ärger=Straße ünd ✓");
        Row("invalid utf-8", S, "k\xFF", "\xFF\xFE\xC3(", "k\xFF=\xFF\xFE\xC3(");
        // The first unescaped equals sign ends the key, so one inside the key gets a backslash.
        Row("equals in key", S, "a=b", "v", "a\\=b=v");
        // A line opening with a semicolon, a hash or a bracket would read as a comment or a
        // header; quoting the key moves that character away from the start of the line. Further
        // inside a key, as in x[1], a bracket is harmless.
        Row("comment start in key", S, ";key", "v", "\";key\"=v");
        Row("hash start in key", S, "#key", "v", "\"#key\"=v");
        Row("bracket start in key", S, "[key]", "v", "\"[key]\"=v");
        Row("brackets inside key", S, "x[1]", "v", "x[1]=v");
        Row("blanks around key", S, " key ", "v", "\" key \"=v");
        Row("line break in key", S, "two\nlines", "v", "two\\nlines=v");
        // Left single, the final backslash would escape the equals sign behind it and the key
        // would swallow the value.
        Row("backslash ending key", S, "key\\", "v", "key\\\\=v");
        Row("backslash equals in key", S, "\\=\\", "=", "");
        Row("quoted key", S, "\"key\"", "v", "\"\"key\"\"=v");
        Row("empty key", S, "", "v", "=v");
        // An unescaped closing bracket would end the header early, so it is escaped; an opening
        // one needs nothing.
        Row("bracket in section", "Sec]tion [x]", "k", "v", "[Sec\\]tion [x\\]]");
        Row("blanks around section", " Sec ", "k", "v", "[\" Sec \"]");
        Row("section opening bracket", "[x", "k", "v", "[[x]");
        Row("section with semicolon", "a;b#c", "k", "v", "[a;b#c]");
        Row("section with break and backslash", "a\nb\\", "k\\", "v\\", "");
        Row("non-ascii section", "Zenquil Ärger", "k", "v", "[Zenquil Ärger]");
    }
    void roundTrip() {
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, line);
        const QString File = Path("roundtrip.ini");
        // A file left by the row before would be loaded by the constructor, and its sections would
        // survive into this row's output.
        QFile::remove(File);
        {
            TMemIniFile Ini(Str(File.toUtf8()));
            // The entry under test stands between two other sections and before another key of its
            // own section, so text that spills over its line damages a neighbour checked below.
            Ini.WriteString("Before", "k", "1");
            Ini.WriteString(Str(section), Str(key), Str(value));
            Ini.WriteString(Str(section), "zz after", "2");
            Ini.WriteString("After", "k", "3");
            Ini.UpdateFile();
        }
        const QByteArray Text = ReadAll(File);
        // Compares whole lines, so a value with a raw line break in it could not match.
        if (!line.isEmpty())
            QVERIFY2(Text.split('\n').contains(line), Text.constData());
        // Nothing the file itself wrote may look malformed when read back.
        QTest::failOnWarning(QRegularExpression("."));
        TMemIniFile Back(Str(File.toUtf8()));
        QCOMPARE(Bytes(Back.ReadString(Str(section), Str(key), Str(Missing))), value);
        // Checks spelling and order as well: the key under test first, then the one written after
        // it.
        QCOMPARE(Keys(Back, Str(section)), (QList<QByteArray>{key, "zz after"}));
        QCOMPARE(Bytes(Back.ReadString("Before", "k", "")), QByteArray("1"));
        QCOMPARE(Bytes(Back.ReadString("After", "k", "")), QByteArray("3"));
        TStringList Sections;
        Back.ReadSections(Sections);
        // Three sections in the order written, with the one under test at index 1; a name misread
        // as two headers or merged with a neighbour changes the count.
        QCOMPARE(Sections.Count(), 3);
        QCOMPARE(Bytes(Sections.Strings(1)), section);
        // Loading and writing back without a change must give the file's bytes again.
        QCOMPARE(Bytes(Back.ToText()), Text);
    }

    void everyByteRoundTrips() {
        std::string All;
        // NUL is left out here; the loop covers the bytes 1 to 255.
        for (int B = 1; B < 256; ++B)
            All += char(B);
        const QString File = Path("bytes.ini");
        QFile::remove(File);
        {
            TMemIniFile Ini(Str(File.toUtf8()));
            Ini.WriteString(All, All, All);
            for (int B = 1; B < 256; ++B) {
                const std::string Byte(1, char(B));
                // The hex suffix keeps names apart that differ only in letter case: the bytes for
                // A and a give A41 and a61, which are two keys, while the bare letters would be
                // one.
                const std::string Hex = QByteArray::number(B, 16).toStdString();
                Ini.WriteString("Values", "v" + Hex, Byte);
                // Here the byte stands at both ends of the value, where blanks would be trimmed
                // and a pair of quotes would be stripped.
                Ini.WriteString("Values", "w" + Hex, Byte + "x" + Byte);
                Ini.WriteString("Keys", Byte + Hex, Hex);
                // Each byte also opens a section name, which adds 255 sections to the file.
                Ini.WriteString(Byte + Hex, "k", Hex);
            }
            Ini.UpdateFile();
        }
        QTest::failOnWarning(QRegularExpression("."));
        TMemIniFile Back(Str(File.toUtf8()));
        QCOMPARE(Bytes(Back.ReadString(All, All, "")), Bytes(All));
        for (int B = 1; B < 256; ++B) {
            const std::string Byte(1, char(B));
            const std::string Hex = QByteArray::number(B, 16).toStdString();
            QCOMPARE(Bytes(Back.ReadString("Values", "v" + Hex, Str(Missing))), Bytes(Byte));
            QCOMPARE(Bytes(Back.ReadString("Values", "w" + Hex, "")), Bytes(Byte + "x" + Byte));
            QCOMPARE(Bytes(Back.ReadString("Keys", Byte + Hex, "")), Bytes(Hex));
            QCOMPARE(Bytes(Back.ReadString(Byte + Hex, "k", "")), Bytes(Hex));
        }
        // Fewer than 255 keys would mean that two bytes were folded into the same name.
        QCOMPARE(Keys(Back, "Keys").size(), 255);
    }

    // Every short string over the characters that mean something to the format, as section, key
    // and value: the escaping and the parser must agree on all of them.
    void everyShortSyntaxTextRoundTrips() {
        // Fourteen characters. The letters n and r are among them because they turn a backslash
        // before them into an escape; a stands for ordinary text. No two of them differ only in
        // letter case, so no two texts built from them are the same key.
        const std::string Alphabet = "\\nr\n\r\" \t=;[]#a";
        std::vector<std::string> Texts{""};
        // Each round extends the texts of the previous length, from Begin to End, by each
        // character: 14, 196, 2744 and 38416 new ones, 41371 with the empty text. End is taken
        // before the pushes, since the vector grows during the loop.
        for (size_t Begin = 0, Len = 1; Len <= 4; ++Len) {
            const size_t End = Texts.size();
            for (size_t I = Begin; I < End; ++I)
                for (char C : Alphabet)
                    Texts.push_back(Texts[I] + C);
            Begin = End;
        }
        TMemIniFile Ini("");
        for (const auto& T : Texts)
            Ini.WriteString("Keys", T, T);
        // As section names only the texts of one to three characters are used, which still makes
        // 14 + 196 + 2744 = 2954 sections.
        for (const auto& T : Texts)
            if (!T.empty() && T.size() <= 3)
                Ini.WriteString(T, T, T);
        const AnsiString Text = Ini.ToText();
        TStringList Warnings;
        TMemIniFile Back("");
        Back.SetText(Text, &Warnings);
        QCOMPARE(Warnings.Count(), 0);
        TStringList Listed;
        Back.ReadSection("Keys", Listed);
        // Equality with the whole list shows that no two keys were merged, none was lost and the
        // order was kept.
        QCOMPARE(Listed.Lines(), Texts);
        for (const auto& T : Texts) {
            // Compared by hand so that a failure can print the text percent-encoded; most of these
            // texts hold characters that would be unreadable in a message.
            if (Back.ReadString("Keys", T, "<missing>") != T)
                QFAIL(qPrintable("key and value " + Bytes(T).toPercentEncoding()));
            if (!T.empty() && T.size() <= 3 && Back.ReadString(T, T, "<missing>") != T)
                QFAIL(qPrintable("section " + Bytes(T).toPercentEncoding()));
        }
        QCOMPARE(Back.ToText(), Text);
    }

    void layout_data() {
        QTest::addColumn<QByteArray>("eol");
        QTest::addColumn<QByteArray>("bom");
        QTest::newRow("LF") << QByteArray("\n") << QByteArray();
        QTest::newRow("CRLF") << QByteArray("\r\n") << QByteArray();
        QTest::newRow("BOM CRLF") << QByteArray("\r\n") << QByteArray("\xEF\xBB\xBF");
    }
    // A rewrite changes the lines it must and nothing else: comments, unknown sections, odd
    // spacing and line endings stay; a new key follows the section's last key.
    void layout() {
        QFETCH(QByteArray, eol);
        QFETCH(QByteArray, bom);
        // T is taken by value because replace changes it in place. The mark goes in front
        // afterwards, so the same literal serves all three rows.
        auto Text = [&](QByteArray T) { return bom + T.replace("\n", eol); };
        const QString File = Path("layout.ini");
        // The last line has no line break. The rewrite is expected to add one before it appends
        // the new section.
        WriteAll(File, Text("; Settings edited by hand\n"
                            "# another comment style\n"
                            "\n"
                            "[Unknown Tool]\n"
                            "color = blue   \n"
                            "; a comment inside\n"
                            "path=C:\\Tools\\bin\n"
                            "not a key\n"
                            "\n"
                            "[Zenquil]\n"
                            "; the query box\n"
                            "Query=old\n"
                            "Engine =  Google\n"
                            "\n"
                            "; belongs to the next section\n"
                            "[Other]\n"
                            "x=1"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("layout.ini:8: line without"));
        TMemIniFile Ini(Str(File.toUtf8()));
        // Both writes give the value that is already read from the file, so nothing counts as
        // modified and the odd blanks around "blue" and "Google" survive the save.
        Ini.WriteString("Unknown Tool", "color", "blue");
        Ini.WriteString("Zenquil", "Engine", "Google");
        QVERIFY(!Ini.Modified());
        // Finds the section under another letter case; the header keeps its spelling from the
        // file.
        Ini.WriteString("zenquil", "Query", "new");
        // Lands behind Engine, the section's last key, and not behind the blank line and the
        // comment that lead over to the next section.
        Ini.WriteString("Zenquil", "Added", "yes");
        // A section the file does not have goes to its end, set off by a blank line.
        Ini.WriteString("New", "k", "v");
        QVERIFY(Ini.Modified());
        Ini.UpdateFile();
        QVERIFY(!Ini.Modified());
        QCOMPARE(ReadAll(File), Text("; Settings edited by hand\n"
                                     "# another comment style\n"
                                     "\n"
                                     "[Unknown Tool]\n"
                                     "color = blue   \n"
                                     "; a comment inside\n"
                                     "path=C:\\Tools\\bin\n"
                                     "not a key\n"
                                     "\n"
                                     "[Zenquil]\n"
                                     "; the query box\n"
                                     "Query=new\n"
                                     "Engine =  Google\n"
                                     "Added=yes\n"
                                     "\n"
                                     "; belongs to the next section\n"
                                     "[Other]\n"
                                     "x=1\n"
                                     "\n"
                                     "[New]\n"
                                     "k=v\n"));
        // Backslashes before T and b form no escape, so the hand-written path reads literally.
        QCOMPARE(Bytes(Ini.ReadString("Unknown Tool", "path", "")), QByteArray("C:\\Tools\\bin"));
    }

    void fileOrder() {
        TMemIniFile Ini("");
        Ini.SetText("[B]\nk17=a\nk3=b\nk99=c\nk1=d\n[A]\nz=1\n[C]\n");
        // The order is that of the file, not sorted by name; the section is found as "b" although
        // the header says "B".
        QCOMPARE(Keys(Ini, "b"), (QList<QByteArray>{"k17", "k3", "k99", "k1"}));
        Ini.WriteString("B", "k0", "e");
        // K3 replaces k3 in its place and takes over the new spelling, while k0, being new, goes
        // to the end.
        Ini.WriteString("B", "K3", "f");
        QCOMPARE(Keys(Ini, "B"), (QList<QByteArray>{"k17", "K3", "k99", "k1", "k0"}));
        QCOMPARE(Keys(Ini, "C"), QList<QByteArray>());
        // An unknown section lists nothing, just as the empty section C does, and does not throw.
        QCOMPARE(Keys(Ini, "no such section"), QList<QByteArray>());
        TStringList Sections;
        Ini.ReadSections(Sections);
        QCOMPARE(Sections.Lines(), (std::vector<std::string>{"B", "A", "C"}));
    }

    void caseInsensitiveLookup_data() {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("ascii") << QByteArray("zenquil SEARCHENGINES") << QByteArray("gOOGLE")
                               << QByteArray("g");
        QTest::newRow("umlaut") << QByteArray("ZENQUIL SEARCHENGINES") << QByteArray("ärger")
                                << QByteArray("a");
        // Letter case is folded character by character: ß is not expanded to SS, so STRASSE is
        // another key. The capital ẞ in the next row does match.
        QTest::newRow("sharp s kept")
            << QByteArray("Zenquil SearchEngines") << QByteArray("STRASSE") << Missing;
        QTest::newRow("sharp s") << QByteArray("Zenquil SearchEngines") << QByteArray("STRAẞE")
                                 << QByteArray("s");
        QTest::newRow("non-ascii section")
            << QByteArray("ÜBER") << QByteArray("K") << QByteArray("u");
    }
    void caseInsensitiveLookup() {
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        TMemIniFile Ini("");
        // Small and large sections take different lookup paths; both must agree.
        for (int Pad : {0, 200}) {
            QByteArray Text = "[Zenquil SearchEngines]\nGoogle=g\nÄrger=a\nStraße=s\n";
            for (int I = 0; I < Pad; ++I)
                Text += "pad" + QByteArray::number(I) + "=p\n";
            Ini.SetText(Str(Text + "[über]\nk=u\n"));
            QCOMPARE(Bytes(Ini.ReadString(Str(section), Str(key), Str(Missing))), value);
            QCOMPARE(Ini.ValueExists(Str(section), Str(key)), value != Missing);
            QVERIFY(Ini.SectionExists(Str(section)));
            // Writing the unmatched name would add a key instead of replacing one, so the checks
            // below do not apply to it.
            if (value == Missing)
                continue;
            // Writing under another spelling replaces the entry, with the name as now given.
            Ini.WriteString(Str(section), Str(key), "new");
            QCOMPARE(Keys(Ini, Str(section)).count(key), 1);
            // The size is unchanged by the write, which shows a replacement: one key in the last
            // section, otherwise the three named keys plus the padding.
            QCOMPARE(Keys(Ini, Str(section)).size(), section == "ÜBER" ? 1 : Pad + 3);
            QCOMPARE(Bytes(Ini.ReadString(Str(section), Str(key), "")), QByteArray("new"));
        }
    }

    // input, what to read, what it should give, how many warnings and on which line.
    void malformed_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("warnings");
        QTest::addColumn<QByteArray>("where");
        auto Row = [](const char* Name, const QByteArray& In, const QByteArray& S,
                      const QByteArray& K, const QByteArray& V, int W, const QByteArray& At) {
            QTest::newRow(Name) << In << S << K << V << W << At;
        };
        Row("empty file", "", "S", "k", Missing, 0, "");
        Row("bom", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "v", 0, "");
        Row("crlf", "[S]\r\nk=v\r\n", "S", "k", "v", 0, "");
        Row("no final line break", "[S]\nk=v", "S", "k", "v", 0, "");
        // Blanks are dropped around the section name inside the brackets, around the key and
        // around the value.
        Row("blanks around", "  [ S ]  \n\t k  =  v  \n", "S", "k", "v", 0, "");
        Row("header comment", "[S] ; note\nk=v\n", "S", "k", "v", 0, "");
        Row("key outside any section", "k=v\n[S]\nk=w\n", "S", "k", "w", 1, ":1:");
        Row("keys outside read as no section", "k=v\n[S]\nk=w\n", "", "k", "v", 1, ":1:");
        Row("empty header", "[]\nk=v\n", "", "k", "v", 0, "");
        // The three mark bytes are skipped only at the very start of the text; on a later line
        // they are part of the key.
        Row("mark bytes opening a line", "[]\n\xEF\xBB\xBFk=v\n", "", "\xEF\xBB\xBFk", "v", 0, "");
        Row("line without =", "[S]\njunk\nk=v\n", "S", "k", "v", 1, ":2:");
        // The unreadable line is warned about and skipped, while control and invalid bytes inside
        // a proper value are kept.
        Row("binary bytes", "[S]\n\x01\x02\xFF\xFE\x80\nk=v\x01\xFF\n", "S", "k", "v\x01\xFF", 1,
            ":2:");
        // The length is given because the literal alone would end at the NUL. The ten bytes
        // include it, and the value keeps all three of its own.
        Row("nul byte", QByteArray("[S]\nk=a\0b\n", 10), "S", "k", QByteArray("a\0b", 3), 0, "");
        Row("very long value", "[S]\nk=" + QByteArray(1 << 20, 'x') + "\nj=v\n", "S", "j", "v", 0,
            "");
        Row("very long junk line", "[S]\n" + QByteArray(1 << 20, 'y') + "\nk=v", "S", "k", "v", 1,
            ":2:");
        // The header still opens section S despite the warning, so the key below it is found
        // there; the same holds for text after the bracket in the next row.
        Row("header without ]", "[S\nk=v\n", "S", "k", "v", 1, ":1:");
        Row("text after header", "[S] junk\nk=v\n", "S", "k", "v", 1, ":1:");
        // A repeated key gives no warning, unlike a repeated section: reads take the first one and
        // the second stays in the text.
        Row("first duplicate key wins", "[S]\nk=first\nK=second\n", "S", "k", "first", 0, "");
        Row("repeated section joins the first", "[S]\na=1\n[T]\nb=2\n[s]\nk=v\na=9\n", "S", "k",
            "v", 1, ":5:");
        Row("repeated section keeps first key", "[S]\na=1\n[T]\nb=2\n[s]\na=9\n", "S", "a", "1", 1,
            ":5:");
        Row("lone CR inside a value", "[S]\nk=a\rb\n", "S", "k", "a\rb", 0, "");
        // One CR belongs to the line break; the one left over is trimmed from the value like a
        // blank.
        Row("doubled CR before the break", "[S]\nk=v\r\r\nj=w\n", "S", "k", "v", 0, "");
        Row("CR-only line ends", "[S]\rk=v\r", "S", "k", Missing, 1, ":1:");
        Row("backslash at the end", "[S]\nk=abc\\", "S", "k", "abc\\", 0, "");
        Row("unterminated quote", "[S]\nk=\"abc\n", "S", "k", "\"abc", 0, "");
        // Backslash sequences the format does not use, here with q and t, stay as two characters,
        // so a tab is not made out of them.
        Row("unknown escape kept", "[S]\nk=\\q\\t\n", "S", "k", "\\q\\t", 0, "");
        QByteArray Junk = "[S]\n";
        for (int I = 0; I < 100; ++I)
            Junk += "junk\n";
        Row("many bad lines", Junk + "k=v\n", "S", "k", "v", 21, ":2:");
    }
    void malformed() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(int, warnings);
        QFETCH(QByteArray, where);
        TMemIniFile Ini("");
        TStringList W;
        Ini.SetText(Str(input), &W);
        QCOMPARE(W.Count(), warnings);
        if (warnings)
            QVERIFY2(Bytes(W.Strings(0)).contains(where), W.Strings(0).c_str());
        QCOMPARE(Bytes(Ini.ReadString(Str(section), Str(key), Str(Missing))), value);

        // The rewrite reads the same and is stable.
        const AnsiString Once = Ini.ToText();
        // The same object takes the rewritten text; SetText replaces what it held, so nothing of
        // the first reading can answer the next check.
        Ini.SetText(Once, &W);
        QCOMPARE(Bytes(Ini.ReadString(Str(section), Str(key), Str(Missing))), value);
        // The rewrite may differ from the malformed input, but rewriting it once more must change
        // nothing; otherwise a file would drift with each save.
        QCOMPARE(Ini.ToText(), Once);

        // From a file the same warnings go to the log, naming the file.
        const QString File = Path("malformed.ini");
        WriteAll(File, input);
        // Must exist before the object that reads the file, because the warnings come from within
        // its constructor.
        WarningCatcher Catch;
        TMemIniFile FromFile(Str(File.toUtf8()));
        QCOMPARE(WarningCatcher::Caught().size(), warnings);
        // The warning begins with the path, followed directly by the line, as in malformed.ini:2:
        // for a bad second line.
        if (warnings)
            QVERIFY(WarningCatcher::Caught()[0].startsWith(File + QString::fromUtf8(where)));
        QCOMPARE(Bytes(FromFile.ReadString(Str(section), Str(key), Str(Missing))), value);
    }

    // Sections of every size keep all their lines, a repeated one its first part and what
    // joins it, and the file is written back with each line where the reader kept it.
    void sectionsKeepEveryLine() {
        // Makes the lines From up to but not including To. Each value is seven times the number in
        // its key, so a value attached to the wrong key is noticed: a599 must read 4193.
        const auto KeysOf = [](const char* Name, int From, int To) {
            QByteArray T;
            for (int I = From; I < To; ++I)
                T += Name + QByteArray::number(I) + "=" + QByteArray::number(I * 7) + "\n";
            return T;
        };
        const QByteArray First = "[A]\n" + KeysOf("a", 0, 400) + "[B]\nb=1\n";
        const QByteArray Last = "[C]\n" + KeysOf("c", 0, 127) + "[D]\n" + KeysOf("d", 0, 192);
        TMemIniFile Ini("");
        // Section A comes in two parts, 400 keys and then 200 more under the header [a], with B
        // between them.
        Ini.SetText(Str(First + "[a]\n" + KeysOf("a", 400, 600) + Last));
        QList<QByteArray> Expected;
        for (int I = 0; I < 600; ++I)
            Expected += "a" + QByteArray::number(I);
        QCOMPARE(Keys(Ini, "A"), Expected);
        QCOMPARE(Ini.ReadString("A", "a599", ""), std::string("4193"));
        QCOMPARE(Keys(Ini, "C").size(), 127);
        QCOMPARE(Keys(Ini, "D").size(), 192);
        QCOMPARE(Ini.ReadString("B", "b", ""), std::string("1"));
        // In the text written back, the 200 later keys stand behind a399 and before [B], and the
        // second header is gone.
        QCOMPARE(Ini.ToText(),
                 Str("[A]\n" + KeysOf("a", 0, 400) + KeysOf("a", 400, 600) + "[B]\nb=1\n" + Last));
    }

    // Sections read one after another keep their lines side by side in the parse's memory,
    // some across the blocks it writes them in; each changes on its own: a key added, one
    // deleted, one rewritten, a section erased, and the section it was repeated in joined.
    void neighbouringSectionsChangeApart() {
        // Keys per section, from S0 to S6: small ones lie next to large ones, so a change that
        // overran its section would reach a neighbour.
        const int Sizes[] = {3, 300, 2, 150, 400, 1, 260};
        std::vector<std::vector<std::string>> Model; // each section's lines as written back
        std::string Text;
        for (int S = 0; S < 7; ++S) {
            auto& Lines = Model.emplace_back();
            // Index 0 of each model section is its header, so key K stands at index K + 1; the
            // edits below count on that.
            Lines.push_back("[S" + std::to_string(S) + "]");
            for (int K = 0; K < Sizes[S]; ++K)
                Lines.push_back("k" + std::to_string(K) + "=" + std::to_string(S * 1000 + K));
            for (const auto& L : Lines)
                Text += L + "\n";
        }
        // The lower-case header repeats S1 at the end of the text, so its line must move up behind
        // S1's own 300 keys.
        Text += "[s1]\nlate=joins S1\n";
        Model[1].push_back("late=joins S1");
        TMemIniFile Ini("");
        Ini.SetText(Text);

        Ini.WriteString("S1", "added", "new");
        // The new key goes behind the joined line, as that is the section's last key by now.
        Model[1].push_back("added=new");
        Ini.DeleteKey("S2", "k0");
        Model[2].erase(Model[2].begin() + 1);
        Ini.WriteString("S3", "k5", "rewritten");
        // k5 stands at index 6, one further because of the header.
        Model[3][6] = "k5=rewritten";
        Ini.EraseSection("S4");
        // Erasing a section that holds nothing but keys removes its header line as well.
        Model[4].clear();
        Ini.WriteString("S5", "k0", "changed");
        Model[5][1] = "k0=changed";
        Ini.DeleteKey("S6", "k259");
        // S6 has the keys k0 to k259, so the deleted one is its last line.
        Model[6].pop_back();
        std::string Expected;
        for (const auto& Lines : Model)
            for (const auto& L : Lines)
                Expected += L + "\n";
        QCOMPARE(Ini.ToText(), Expected);
        // The 300 keys S1 started with, the joined one and the added one.
        QCOMPARE(Keys(Ini, "S1").size(), 302);
        QCOMPARE(Ini.ReadString("S6", "k258", ""), std::string("6258"));
        QCOMPARE(Ini.ReadString("S0", "k2", ""), std::string("2"));
    }

    // Readers that take the last of repeated keys must not see a stale value; keys nobody
    // touched stay as they were.
    void duplicateKeys() {
        const std::string Text = "[S]\nk=1\nx=0\nK=2\n";
        TMemIniFile Ini("");
        Ini.SetText(Text);
        // The repeated key is listed once, under its first spelling.
        QCOMPARE(Keys(Ini, "S"), (QList<QByteArray>{"k", "x"}));
        // Writing another key leaves both k=1 and K=2 in the text, since neither was touched.
        Ini.WriteString("S", "x", "5");
        QCOMPARE(Ini.ToText(), std::string("[S]\nk=1\nx=5\nK=2\n"));
        // Writing k changes the first line and removes the later K=2; a reader that takes the last
        // of repeated keys would otherwise still see 2.
        Ini.WriteString("S", "k", "3");
        QCOMPARE(Ini.ToText(), std::string("[S]\nk=3\nx=5\n"));
        Ini.SetText(Text);
        // The delete takes out both spellings. Had only one line gone, the other would have come
        // back into view.
        Ini.DeleteKey("S", "K");
        QVERIFY(!Ini.ValueExists("S", "k"));
        QCOMPARE(Ini.ToText(), std::string("[S]\nx=0\n"));
    }

    // The reader takes the file in blocks; a line reads the same wherever it falls in them:
    // an escape split across two blocks, a separator in the next block, a lone backslash at a
    // block's end, a last line without a break.
    void linesReadAlikeAtEveryOffset() {
        // Holds the kinds of line a block border could break: an escaped separator, a path ending
        // in a backslash just before CR LF, escapes within a value, a long line and an end without
        // a break.
        const std::string Body = "[S]\r\n"
                                 "a\\=b=key with an escaped separator\r\n"
                                 "path=C:\\Tools\\\r\n"
                                 "text=one\\ntwo\\\\three\r\n"
                                 "long=" +
                                 std::string(70, 'v') + "\\r" + std::string(70, 'w') +
                                 "\r\n"
                                 "last=end\\";
        const QList<QByteArray> Expected = {
            "a=b",  "key with an escaped separator",
            "path", "C:\\Tools\\",
            "text", "one\ntwo\\three",
            "long", Bytes(std::string(70, 'v') + "\r" + std::string(70, 'w')),
            "last", "end\\"};
        // Each step makes the leading comment one character longer and so moves the whole body by
        // one byte, through 140 positions.
        for (int Pad = 0; Pad < 140; ++Pad) {
            const std::string Text = "; " + std::string(size_t(Pad), 'x') + "\r\n" + Body;
            TMemIniFile Ini("");
            Ini.SetText(Text);
            QList<QByteArray> Got;
            for (const QByteArray& K : Keys(Ini, "S"))
                Got << K << Bytes(Ini.ReadString("S", Str(K), "<missing>"));
            QCOMPARE(Got, Expected);
            // The text comes back unchanged except for the break missing at its end, which is
            // added as CR LF like the others.
            QCOMPARE(Ini.ToText(), Text + "\r\n");
        }
    }

    // Each line scan the parser can use reads a text as the byte-by-byte one does, wherever the
    // text falls in the runs the scan takes it in: usual lines and every other kind, a line that
    // starts in one run and ends in the next, one longer than a run, a last line without a break.
    void everyLineScanReadsAlike() {
        // The long value of 5000 bytes is there to outlast a run; the lines around it cover
        // comments, junk, quotes, escapes, a header with text behind it and a key line with
        // nothing before the equals sign.
        const std::string Body = "[S]\n"
                                 "a=1\n"
                                 "path=C:\\Program Files\\x\n"
                                 "text=one\\ntwo\n"
                                 "quoted=\"q\"\n"
                                 "a\\=b=escaped separator\n"
                                 "; comment\n"
                                 "\n"
                                 "junk\n"
                                 "spaced = v \n"
                                 "long=" +
                                 std::string(5000, 'v') + "\\r" +
                                 "\n"
                                 "[T] trailing\n"
                                 "=no key\n"
                                 "k=\n"
                                 "last=end\\";
        // All that a parse yields: the text written back, the warnings, and each section with its
        // entries. The defaulted comparison takes in all three, so two scans agree only if nothing
        // differs.
        struct Reading {
            std::string Text;
            std::vector<std::string> Warnings;
            QList<QPair<QByteArray, Entries>> Sections;
            bool operator==(const Reading&) const = default;
        };
        const auto ReadWith = [](TIniLineScan Scan, const std::string& Text) {
            // The scan is chosen by a free function and not per object, so it is set just for the
            // parse and then put back to Fastest; otherwise the choice would carry over to
            // whatever is parsed next.
            SetIniLineScan(Scan);
            TMemIniFile Ini("");
            TStringList W;
            Ini.SetText(Text, &W);
            SetIniLineScan(TIniLineScan::Fastest);
            Reading R{Ini.ToText(), W.Lines(), {}};
            TStringList Sections;
            Ini.ReadSections(Sections);
            for (const auto& S : Sections.Lines())
                R.Sections << qMakePair(Bytes(S), ListedAndRead(Ini, S));
            return R;
        };
        // The comment line takes Pad + 3 bytes, so the body starts at offsets 4003 to 4102, one
        // further each time.
        for (size_t Pad = 4000; Pad < 4100; ++Pad) {
            const std::string Text = "; " + std::string(Pad, 'x') + "\n" + Body;
            const Reading Plain = ReadWith(TIniLineScan::ByteByByte, Text);
            QCOMPARE(Plain.Sections.size(), 2);
            // Pins down the reference reading itself: a, path, text, quoted, a=b, spaced and long.
            // Without such counts, scans that all lost the same line would still agree.
            QCOMPARE(Plain.Sections[0].second.size(), 7);
            QVERIFY(ReadWith(TIniLineScan::Fastest, Text) == Plain);
            QVERIFY(ReadWith(TIniLineScan::Portable, Text) == Plain);
        }
    }

    // One pass over a section gives what listing its keys and reading each gives: every path
    // through it (a small section, a large one indexed as it goes or already indexed, repeated
    // keys, texts to decode, lines written since the load), and the one built from those two
    // calls that every settings class has.
    void forEachEntry_data() {
        QTest::addColumn<QByteArray>("input");
        // Builds section S with numbered keys; Extra follows directly, so its lines belong to S
        // unless it opens a header of its own.
        const auto Many = [](const QByteArray& Extra, int Keys = 20) {
            QByteArray T = "[S]\n";
            for (int I = 0; I < Keys; ++I)
                T += "key" + QByteArray::number(I) + "=value " + QByteArray::number(I) + "\n";
            return T + Extra;
        };
        QTest::newRow("repeated keys, letter case aside") << QByteArray("[S]\nk=1\nx=0\nK=2\n");
        // KEY5 and key7 repeat numbered keys from further up, so the visit must hand out the
        // earlier values and skip these two.
        QTest::newRow("repeated keys, large section") << Many("KEY5=again\nkey7=and again\n");
        QTest::newRow("large section, each key once") << Many("");
        // A visit's table of the keys is on the stack, in memory of its own, or beyond the
        // nearer caches (filled a few keys ahead), by the section's size.
        QTest::newRow("repeated keys, larger section")
            << Many("KEY5=again\nkey1500=and again\n", 2000);
        QTest::newRow("very large section, each key once") << Many("", 40000);
        QTest::newRow("repeated keys, very large section")
            << Many("key39000=again\nKEY7=and again\n", 40000);
        // The quoted name equals the plain one only after its quotes are taken off, so comparing
        // the raw bytes of the lines would miss the repetition.
        QTest::newRow("quoted key equal to a plain one") << QByteArray("[S]\nk=1\n\"K\"=2\n");
        QTest::newRow("quoted key equal to a plain one, large") << Many("\"key3\"=2\n");
        QTest::newRow("escapes and quotes")
            << QByteArray("[S]\na\\=b=x\nt=one\\ntwo\\\\three\nq=\"  padded \"\n"
                          "\" k \"=v\np=C:\\Tools\\\n");
        QTest::newRow("escapes and quotes, large")
            << Many("a\\=b=x\nt=one\\ntwo\\\\three\nq=\"  padded \"\n\" k \"=v\n");
        QTest::newRow("crlf, comments and blank lines between keys")
            << QByteArray("[S]\r\n; c\r\nk=v\r\n\r\n# d\r\nj=w\r\n");
        QTest::newRow("repeated section joins the first")
            << QByteArray("[S]\na=1\n[T]\nb=2\n[s]\nc=3\na=9\n");
        QTest::newRow("keys before any header") << QByteArray("k=v\nK=w\n[S]\nj=w\n");
        QTest::newRow("empty header") << QByteArray("[]\nk=v\n[S]\n");
        QTest::newRow("non-ascii letter case")
            << QByteArray("[Ü]\nÄrger=1\närger=2\nStraße=3\nSTRASSE=4\nSTRAẞE=5\n");
        QTest::newRow("non-ascii letter case, large")
            << Many("Ärger=1\närger=2\nStraße=3\nSTRASSE=4\nSTRAẞE=5\n");
        QTest::newRow("blanks, empty texts and junk")
            << QByteArray("[S]\n k = \nj=\n  =x\njunk\n\t[T]\n=\n");
    }
    void forEachEntry() {
        QFETCH(QByteArray, input);
        // Two objects hold the same text but are asked in a different order: Listed is listed and
        // read first, Fresh is visited first. That way the visit meets a section both before and
        // after other calls have looked at it. A failed check leaves only this lambda, and the
        // test goes on.
        const auto Compare = [](TMemIniFile& Fresh, TMemIniFile& Listed) {
            TStringList Sections;
            Listed.ReadSections(Sections);
            std::vector<std::string> Names = Sections.Lines();
            // Adds each name in capitals, and below one that does not exist, for which both ways
            // must give no entries.
            for (const std::string& S : Sections.Lines())
                Names.push_back(Str(Bytes(S).toUpper()));
            Names.push_back("no such section");
            for (const std::string& S : Names) {
                const Entries Expected = ListedAndRead(Listed, S);
                QCOMPARE(Visited(Fresh, S), Expected);  // indexed as it goes, or small
                QCOMPARE(Visited(Fresh, S), Expected);  // again, with what that left
                QCOMPARE(Visited(Listed, S), Expected); // indexed by listing
                QCOMPARE(Visited(Fresh, S, true), Expected);
            }
        };
        TMemIniFile Fresh(""), Listed("");
        Fresh.SetText(Str(input));
        Listed.SetText(Str(input));
        Compare(Fresh, Listed);
        // Both objects get the same changes, so the second comparison covers visits that mix
        // loaded lines with written ones. The first key holds a line break and an equals sign,
        // which the visit must hand out decoded.
        for (TMemIniFile* Ini : {&Fresh, &Listed}) {
            Ini->WriteString("S", "written\n=", " text\\n ");
            Ini->WriteString("S", "K", "replaced");
            Ini->WriteString("S", "key7", "");
            Ini->DeleteKey("S", "j");
        }
        Compare(Fresh, Listed);
    }

    // The texts stay where they are while a section is visited: changing the file from inside
    // the visit is refused, and once the visit is over, by an exception or not, it can change.
    void forEachEntryKeepsTheFileWhileVisiting() {
        const std::string Text = "[S]\nk=v\nj=w\n[T]\nx=y\n";
        TMemIniFile Ini("");
        Ini.SetText(Text);
        // One change for each way to alter the object: in the visited section, in another one, and
        // of the whole text. A change in T is refused as well, although only S is being visited.
        const std::vector<std::function<void()>> Changes = {
            [&] { Ini.WriteString("S", "k", "new"); },
            [&] { Ini.WriteString("T", "added", "new"); },
            [&] { Ini.DeleteKey("S", "j"); },
            [&] { Ini.EraseSection("S"); },
            [&] { Ini.SetText(""); },
            [&] { Ini.Reload(); },
        };
        for (const auto& Change : Changes) {
            int Seen = 0;
            QVERIFY_THROWS_EXCEPTION(EIniFileException,
                                     Ini.ForEachEntry("S", [&](std::string_view, std::string_view) {
                                         ++Seen;
                                         Change();
                                     }));
            // The exception leaves the visit at its first entry, so the second key is not reached.
            QCOMPARE(Seen, 1);
            // A refused change must have altered nothing before it threw.
            QCOMPARE(Ini.ToText(), Text);
        }
        // Reading inside the visit is fine.
        Entries Read;
        Ini.ForEachEntry("S", [&](std::string_view Name, std::string_view Value) {
            Read << qMakePair(Bytes(std::string(Name)),
                              Bytes(Ini.ReadString("S", Name, "") + std::string(Value)));
        });
        // Each value appears twice, once from ReadString and once from the view, so vv shows that
        // the view still held its text after the read.
        QCOMPARE(Read, (Entries{{"k", "vv"}, {"j", "ww"}}));
        // Six visits ended by an exception and one ended normally; had any of them left the object
        // locked, this write would throw.
        Ini.WriteString("S", "k", "new");
        QCOMPARE(Ini.ReadString("S", "k", ""), std::string("new"));
    }

    // Texts written, replaced and removed in turn each keep their own bytes.
    void rewrittenLinesKeepTheirText() {
        TMemIniFile Ini("");
        for (const char* K : {"k1", "k2", "k3"})
            Ini.WriteString("A", K, std::string(K) + " first");
        Ini.WriteString("B", "b", "bee");
        Ini.DeleteKey("A", "k2");
        Ini.WriteString("A", "k3", "k3 again");
        Ini.WriteString("A", "k4", "k4 new");
        Ini.EraseSection("B");
        Ini.WriteString("B", "c", "sea");
        Ini.WriteString("A", "k1", "k1 again");
        // k1 was rewritten last but keeps its first place, k2 is gone, and k4 follows k3. The
        // erased B comes back with its new key only.
        QCOMPARE(Ini.ToText(),
                 std::string("[A]\nk1=k1 again\nk3=k3 again\nk4=k4 new\n\n[B]\nc=sea\n"));
    }

    void eraseSection() {
        TMemIniFile Ini("");
        Ini.SetText("[A]\na=1\n[Zenquil SearchEngines]\n; engines\nGoogle=g\n; off: X=x\nMSDN=m\n"
                    "\n; next\n[B]\nb=2\n");
        // Removes the keys and keeps the comments. A section left with comments alone no longer
        // exists for SectionExists and ReadSections, but its place in the text is remembered.
        Ini.EraseSection("zenquil searchengines");
        QVERIFY(!Ini.SectionExists("Zenquil SearchEngines"));
        QVERIFY(!Ini.ValueExists("Zenquil SearchEngines", "Google"));
        QCOMPARE(Keys(Ini, "Zenquil SearchEngines"), QList<QByteArray>());
        TStringList Sections;
        Ini.ReadSections(Sections);
        QCOMPARE(Sections.Lines(), (std::vector<std::string>{"A", "B"}));
        Ini.WriteString("Zenquil SearchEngines", "Yahoo!", "y");
        Ini.WriteString("Zenquil SearchEngines", "Excite", "e");
        // Back in its place, comments kept, only the new keys in it.
        QCOMPARE(Ini.ToText(), std::string("[A]\na=1\n[Zenquil SearchEngines]\nYahoo!=y\nExcite=e\n"
                                           "; engines\n; off: X=x\n\n; next\n[B]\nb=2\n"));
        QCOMPARE(Keys(Ini, "Zenquil SearchEngines"), (QList<QByteArray>{"Yahoo!", "Excite"}));

        TMemIniFile Untouched(Str(Path("does-not-exist.ini").toUtf8()));
        // Erasing or deleting what is not there changes nothing, so it must not mark the object
        // modified and cause a save that creates the file.
        Untouched.EraseSection("A");
        Untouched.DeleteKey("A", "a");
        QVERIFY(!Untouched.Modified());
    }

    void boolsAndIntegers_data() {
        QTest::addColumn<QByteArray>("text");
        // Reading with both defaults tells a decided text from a fallback: where the two columns
        // agree, the text itself gave the answer; where they differ, the default came through.
        QTest::addColumn<bool>("ifFalse"); // ReadBool with default false
        QTest::addColumn<bool>("ifTrue");  // ReadBool with default true
        QTest::addColumn<int>("integer");  // ReadInteger with default -1
        QTest::newRow("1") << QByteArray("1") << true << true << 1;
        QTest::newRow("0") << QByteArray("0") << false << false << 0;
        QTest::newRow("true") << QByteArray("true") << true << true << -1;
        QTest::newRow("FALSE") << QByteArray("FALSE") << false << false << -1;
        QTest::newRow("Yes") << QByteArray("Yes") << true << true << -1;
        QTest::newRow("no") << QByteArray("no") << false << false << -1;
        QTest::newRow("on") << QByteArray("on") << true << true << -1;
        QTest::newRow("Off") << QByteArray("Off") << false << false << -1;
        // A number other than 0 counts as true, negative ones included.
        QTest::newRow("other number") << QByteArray("2") << true << true << 2;
        QTest::newRow("blanks") << QByteArray("\" 7 \"") << true << true << 7;
        QTest::newRow("negative") << QByteArray("-300") << true << true << -300;
        QTest::newRow("hex") << QByteArray("0x1F") << true << true << 31;
        QTest::newRow("junk") << QByteArray("maybe") << false << true << -1;
        // Digits followed by letters are not read as 12: the whole text is rejected and both reads
        // give their default.
        QTest::newRow("trailing junk") << QByteArray("12abc") << false << true << -1;
        QTest::newRow("empty") << QByteArray("") << false << true << -1;
        // Too large for ReadInteger, which gives its default of -1, yet for ReadBool still a
        // number other than zero.
        QTest::newRow("too big for int") << QByteArray("99999999999") << true << true << -1;
    }
    void boolsAndIntegers() {
        QFETCH(QByteArray, text);
        QFETCH(bool, ifFalse);
        QFETCH(bool, ifTrue);
        QFETCH(int, integer);
        TMemIniFile Ini("");
        Ini.SetText(Str("[S]\nk=" + text + "\n"));
        QCOMPARE(Ini.ReadBool("S", "k", false), ifFalse);
        QCOMPARE(Ini.ReadBool("S", "k", true), ifTrue);
        QCOMPARE(Ini.ReadInteger("S", "k", -1), integer);
        QCOMPARE(Ini.ReadBool("S", "missing", true), true);
        QCOMPARE(Ini.ReadInteger("S", "missing", 5), 5);
    }
    void writesBoolsAndIntegersPlainly() {
        TMemIniFile Ini("");
        // Written as 1 and 0, though reading also accepts words such as yes and off.
        Ini.WriteBool("S", "on", true);
        Ini.WriteBool("S", "off", false);
        Ini.WriteInteger("S", "n", -42);
        Ini.WriteInteger("S", "max", INT_MAX);
        QCOMPARE(Ini.ToText(), std::string("[S]\non=1\noff=0\nn=-42\nmax=2147483647\n"));
        QCOMPARE(Ini.ReadInteger("S", "max", 0), INT_MAX);
    }

    void missingAndUnreadableFiles() {
        // This local hides the constant of the same name above; inside this function Missing is
        // the object. An absent file reads as an empty one and is not an error.
        TMemIniFile Missing(Str(Path("does-not-exist.ini").toUtf8()));
        QVERIFY(!Missing.SectionExists("S"));
        QVERIFY(!Missing.Modified());
        QCOMPARE(Missing.ToText(), std::string());
        // A file that is there but cannot be read must not pass for an empty one: the next save
        // would overwrite it.
        QVERIFY_THROWS_EXCEPTION(EIniFileException, TMemIniFile(Str(FDir.path().toUtf8())));
    }

    // Only a regular file of a sane size is read; anything else throws at once, naming the file
    // and why, without blocking on it or reading it to the end.
    void onlyRegularFilesAreRead_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("why");
        QTest::newRow("directory") << FDir.path() << "it is a directory";
        const QString Fifo = Path("fifo.ini");
        // Made here because the data function runs before the rows. A plain blocking open of a
        // FIFO that has no writer would hang, so a reader that opened it that way would stall the
        // test.
        QCOMPARE(::mkfifo(QFile::encodeName(Fifo).constData(), 0644), 0);
        QTest::newRow("FIFO") << Fifo << "it is not a regular file";
        QTest::newRow("endless device") << "/dev/zero"
                                        << "it is not a regular file";
        const QString Huge = Path("huge.ini");
        {
            QFile F(Huge);
            QVERIFY(F.open(QIODevice::WriteOnly));
            // 64 * 1048576 + 1 = 67108865 bytes, one more than the limit allows.
            QVERIFY(F.resize((qint64(64) << 20) + 1)); // sparse: costs no disk
        }
        QTest::newRow("larger than 64 MiB") << Huge << "it is larger than 64 MiB";
        // Root can read a file whatever its mode, so for root this row would find no error.
        if (geteuid() != 0) {
            const QString Closed = Path("closed.ini");
            WriteAll(Closed, "[S]\nk=1\n");
            QCOMPARE(::chmod(QFile::encodeName(Closed).constData(), 0), 0);
            QTest::newRow("no read permission") << Closed << "Permission denied";
        }
    }
    void onlyRegularFilesAreRead() {
        QFETCH(QString, file);
        QFETCH(QString, why);
        const std::string Name = Str(QFile::encodeName(file));
        try {
            TMemIniFile Ini(Name);
            // QFAIL records the failure and returns; it throws nothing the handler below could
            // mistake for the expected exception.
            QFAIL("read without a complaint");
        } catch (const EIniFileException& E) {
            // Compares the complete message, with the quoted file name as well as the reason.
            QCOMPARE(Bytes(E.Message()), Bytes("Cannot read \"" + Name + "\": ") + why.toUtf8());
        }
    }

    // Saving replaces nothing but a regular file: a FIFO in its place stays a FIFO.
    void saveRefusesWhatIsNoRegularFile() {
        // Read before the FIFO took the file's name, as an IDE holds its file.
        const QString Later = Path("later.ini");
        WriteAll(Later, "[S]\nk=1\n");
        TMemIniFile Held(Str(QFile::encodeName(Later)));
        // The unsaved change gives UpdateFile something to write after the file has been exchanged
        // for a FIFO.
        Held.WriteString("S", "k", "2");
        QVERIFY(QFile::remove(Later));
        QCOMPARE(::mkfifo(QFile::encodeName(Later).constData(), 0644), 0);
        try {
            Held.UpdateFile();
            QFAIL("a FIFO was replaced");
        } catch (const EIniFileException& E) {
            QVERIFY2(E.Message().find("it is not a regular file") != std::string::npos, E.what());
        }
        struct stat St {};
        // lstat looks at the name itself, so this shows what stands there now.
        QCOMPARE(::lstat(QFile::encodeName(Later).constData(), &St), 0);
        QVERIFY(S_ISFIFO(St.st_mode));
        // The change still counts as unsaved, so it is not lost and can be written once the name
        // is free again.
        QVERIFY(Held.Modified());
        // No temporary file may stay behind. The pattern needs a dot after later.ini, so the FIFO
        // itself does not match.
        QCOMPARE(QDir(FDir.path()).entryList({"later.ini.*"}, QDir::Files | QDir::System),
                 QStringList());
    }

    // A link whose target is not there yet stays a link: the save creates the target.
    void saveThroughADanglingLink() {
        QTemporaryDir Dir;
        QVERIFY(QDir(Dir.path()).mkdir("real"));
        const QString Link = Dir.filePath("link.ini");
        // The target is relative, so it must be resolved from the link's own directory and not
        // from the working directory of the process.
        QCOMPARE(::symlink("real/settings.ini", QFile::encodeName(Link).constData()), 0);
        TMemIniFile Ini(Str(QFile::encodeName(Link)));
        Ini.WriteString("S", "k", "1");
        Ini.UpdateFile();
        QVERIFY(QFileInfo(Link).isSymLink());
        QCOMPARE(ReadAll(Dir.filePath("real/settings.ini")), QByteArray("[S]\nk=1\n"));
        QCOMPARE(QString::fromStdString(IniFileSaveTarget(Str(QFile::encodeName(Link)))),
                 Dir.filePath("real/settings.ini"));
    }

    // Root saving another user's file leaves it that user's, with its mode.
    void saveKeepsOwnerAndGroup() {
        if (geteuid() != 0)
            QSKIP("only root may give a file to another user");
        const QString File = Path("owned.ini");
        WriteAll(File, "[S]\nk=1\n");
        const QByteArray Name = QFile::encodeName(File);
        // Any user other than the one running the test would do: a file newly created by root
        // would belong to root, and the check below would notice.
        QCOMPARE(::chown(Name.constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(Name.constData(), 0640), 0);
        TMemIniFile Ini(Str(Name));
        Ini.WriteString("S", "k", "2");
        Ini.UpdateFile();
        struct stat St {};
        QCOMPARE(::stat(Name.constData(), &St), 0);
        QCOMPARE(St.st_uid, uid_t(65534));
        QCOMPARE(St.st_gid, gid_t(65534));
        // The mask takes in the set-id and sticky bits besides the permissions, so none of them
        // may appear either.
        QCOMPARE(St.st_mode & 07777, mode_t(0640));
        QCOMPARE(ReadAll(File), QByteArray("[S]\nk=2\n"));
    }

    // A failed save throws naming the file, keeps the data in memory and the old file whole.
    void failedSaveKeepsEverything() {
        // Parent is a regular file: nothing can be created there, even as root.
        const QString Blocker = Path("blocker");
        WriteAll(Blocker, "x");
        const std::string Under = Str((Blocker + "/settings.ini").toUtf8());
        TMemIniFile Ini(Under);
        Ini.WriteString("S", "k", "kept");
        try {
            Ini.UpdateFile();
            QFAIL("saving under a regular file succeeded");
        } catch (const EIniFileException& E) {
            QVERIFY2(E.Message().find(Under) != std::string::npos, E.what());
        }
        QVERIFY(Ini.Modified());
        QCOMPARE(Ini.ReadString("S", "k", ""), std::string("kept"));

        // A full disk, played by the file size limit: the write stops halfway.
        QTemporaryDir Dir;
        const QString File = Dir.filePath("settings.ini");
        const QByteArray Old = "[S]\nk=old\n";
        WriteAll(File, Old);
        TMemIniFile Big(Str(File.toUtf8()));
        // 256 KiB against the limit of 64 KiB set below, so the write is certain to be cut off.
        Big.WriteString("S", "k", std::string(256 * 1024, 'n'));
        rlimit Saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &Saved), 0);
        // Going over the file size limit raises SIGXFSZ, which ends the process by default.
        // Ignored, it lets the write fail with an error that UpdateFile can report.
        const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit Small = Saved;
        // Only the soft limit is lowered. The hard one stays as it was, so the process may raise
        // the soft limit again without being root.
        Small.rlim_cur = 64 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &Small), 0);
        // The outcome is only noted here and checked after the limit and the signal handler are
        // back. A failing check returns at once and would leave the rest of the test program under
        // the limit.
        bool Threw = false;
        std::string Message;
        try {
            Big.UpdateFile();
        } catch (const EIniFileException& E) {
            Threw = true;
            Message = E.Message();
        }
        setrlimit(RLIMIT_FSIZE, &Saved);
        std::signal(SIGXFSZ, OldHandler);
        QVERIFY(Threw);
        QVERIFY2(Message.find(Str(File.toUtf8())) != std::string::npos, Message.c_str());
        QCOMPARE(ReadAll(File), Old);
        // Hidden files are listed too, so a half-written temporary file would be found whatever
        // its name.
        QCOMPARE(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"settings.ini"});
        QVERIFY(Big.Modified());
        QCOMPARE(Big.ReadString("S", "k", "").size(), size_t(256 * 1024));
        // Once there is room again the same object saves.
        Big.UpdateFile();
        QVERIFY(!Big.Modified());
        // A new object reads the size back from the disk, not from the memory of the one that
        // saved.
        QCOMPARE(TMemIniFile(Str(File.toUtf8())).ReadString("S", "k", "").size(),
                 size_t(256 * 1024));
    }

    void saveKeepsLinkAndMode() {
        QTemporaryDir Dir;
        const QString Real = Dir.filePath("real.ini");
        const QString Link = Dir.filePath("link.ini");
        WriteAll(Real, "[S]\nk=1\n");
        // Sets mode 0600, which a file newly created under a usual umask would not get, so a save
        // that did not carry the mode over would be noticed.
        QVERIFY(QFile::setPermissions(Real, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QFile::link(Real, Link));
        TMemIniFile Ini(Str(Link.toUtf8()));
        Ini.WriteString("S", "k", "2");
        Ini.UpdateFile();
        QVERIFY(QFileInfo(Link).isSymLink());
        QCOMPARE(ReadAll(Real), QByteArray("[S]\nk=2\n"));
        struct stat St {};
        // Asks about the real file, not the link, since the mode to be kept is the one the data
        // has.
        QCOMPARE(::stat(Real.toUtf8().constData(), &St), 0);
        QCOMPARE(St.st_mode & 0777, mode_t(0600));
    }

    void reloadReadsTheFileAgain() {
        const QString File = Path("reload.ini");
        WriteAll(File, "[S]\nk=1\n");
        TMemIniFile Ini(Str(File.toUtf8()));
        Ini.WriteString("S", "k", "unsaved");
        // Changes the file behind the object's back, while the object still holds another unsaved
        // value for the same key.
        WriteAll(File, "[S]\nk=2\n");
        Ini.Reload();
        // Reload drops the unsaved value without a complaint, and the object counts as unmodified
        // again.
        QVERIFY(!Ini.Modified());
        QCOMPARE(Ini.ReadString("S", "k", ""), std::string("2"));
    }
};

ZQ_TEST(TstIniFile)
#include "tst_inifile.moc"
