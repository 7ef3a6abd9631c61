// Letter-case comparison and the string list's name/value rules.
#include <QTest>
#include <cctype>
#include <random>

#include "StringList.h"
#include "TestMain.h"

namespace {

// Joins with newlines between lines and none at the end, so an empty list and a list of one empty
// line both give no bytes.
QByteArray Joined(const TStringList& L) {
    QByteArray Out;
    for (int I = 0; I < L.Count(); ++I) {
        if (I)
            Out += '\n';
        Out += QByteArray::fromStdString(L.Strings(I));
    }
    return Out;
}

// The inverse of Joined. Splitting empty bytes would give one empty line, so empty input is left
// as an empty list. Empty lines inside are kept: "plain\n\n=x" gives three lines.
void Fill(TStringList& L, const QByteArray& Lines) {
    L.Clear();
    if (!Lines.isEmpty())
        for (const QByteArray& S : Lines.split('\n'))
            L.Add(S.toStdString());
}

std::string Str(const QByteArray& B) {
    return B.toStdString();
}

} // namespace

// Checks the case-insensitive comparison first and then the list lookups that rest on it. Tables
// of rows fix the rules for comparing, displaying and name/value lines, and a long random run then
// compares the list's indexed lookups with plain scans that use SameText. The helpers above turn
// lists into bytes and back, so a whole list can be written as one value in a row.
class TstStringList : public QObject {
    Q_OBJECT
private slots:
    // Each pair is either the same text in other letter case or must stay apart. Letters fold one
    // to one, and bytes that are not valid UTF-8 stand for themselves.
    void sameText_data() {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("ascii") << QByteArray("Google") << QByteArray("gOOGLE") << true;
        QTest::newRow("ascii differs") << QByteArray("Google") << QByteArray("Goggle") << false;
        QTest::newRow("prefix") << QByteArray("abc") << QByteArray("abcd") << false;
        QTest::newRow("empty") << QByteArray() << QByteArray() << true;
        QTest::newRow("umlaut") << QByteArray("Ärger") << QByteArray("ärger") << true;
        QTest::newRow("umlaut after ascii") << QByteArray("MSDN Ä") << QByteArray("msdn ä") << true;
        // Turning one letter into two is not part of the comparison, so this fails although
        // upper-casing the word would give "STRASSE".
        QTest::newRow("sharp s is not ss")
            << QByteArray("Straße") << QByteArray("STRASSE") << false;
        QTest::newRow("capital sharp s") << QByteArray("STRAẞE") << QByteArray("straße") << true;
        // The last letter is a final sigma on the right. Lower-casing the capital gives the
        // ordinary small sigma, so both small forms have to fold to one.
        QTest::newRow("final sigma") << QByteArray("ΟΔΟΣ") << QByteArray("οδος") << true;
        QTest::newRow("cyrillic") << QByteArray("Яндекс") << QByteArray("яНДЕКС") << true;
        // U+212A takes three bytes and folds to the one-byte "k", so texts of different length can
        // be the same and a check of the lengths first would be wrong.
        QTest::newRow("kelvin sign") << QByteArray("\xE2\x84\xAA") << QByteArray("k") << true;
        // U+10400 and U+10428 lie beyond 16 bits, where UTF-16 needs two units for a letter.
        QTest::newRow("deseret") << QByteArray("\xF0\x90\x90\x80") << QByteArray("\xF0\x90\x90\xA8")
                                 << true;
        QTest::newRow("different letters") << QByteArray("Ärger") << QByteArray("ürger") << false;
        QTest::newRow("invalid equal") << QByteArray("A\xFF") << QByteArray("a\xFF") << true;
        QTest::newRow("invalid differs") << QByteArray("\xFF") << QByteArray("\xFE") << false;
        // X is no continuation byte, so C3 stands alone and X is still folded as a letter.
        QTest::newRow("truncated lead") << QByteArray("\xC3X") << QByteArray("\xC3x") << true;
        // The lone byte C3 must not be taken for the letter U+00C3, which is C3 83 in UTF-8.
        QTest::newRow("truncated vs whole")
            << QByteArray("\xC3") << QByteArray("\xC3\x83") << false;
        QTest::newRow("lone continuation") << QByteArray("\x84") << QByteArray("\xC3\x84") << false;
        // Decoded carelessly, C1 81 gives 1 * 64 + 1 = 65, the code of "A".
        QTest::newRow("overlong is not ascii")
            << QByteArray("\xC1\x81") << QByteArray("A") << false;
        // These bytes would decode to U+D800, a surrogate that UTF-8 does not allow; they still
        // equal themselves.
        QTest::newRow("surrogate bytes")
            << QByteArray("\xED\xA0\x80") << QByteArray("\xED\xA0\x80") << true;
        // Names are hashed eight bytes at a time, ASCII words lowered in place: letters beyond
        // ASCII at and across the words' edges, after words that differ in case.
        QTest::newRow("kelvin after a word")
            << QByteArray("ABCDEFGH\xE2\x84\xAA") << QByteArray("abcdefghk") << true;
        // Seven letters come first, so the sign's first byte ends one eight-byte word and its
        // other two begin the next. The left text has 18 bytes and the right 16, yet the hashes
        // must agree.
        QTest::newRow("kelvin across words")
            << QByteArray("abcdefg\xE2\x84\xAAxyzXYZ12") << QByteArray("ABCDEFGKXYZxyz12") << true;
        // 22 ASCII bytes come before the umlaut, so it lies in the third word, after two that
        // differ in case.
        QTest::newRow("long, umlaut late") << QByteArray("Zenquil SearchEngines Ärger")
                                           << QByteArray("ZENQUIL searchengines ärger") << true;
        // Folding may make the text shorter (kelvin sign to "k") or longer ("Ⱥ", two bytes, to
        // "ⱥ", three), at and beyond the room a name is folded in without a string.
        QTest::newRow("grows when folded, at the edge")
            << QByteArray("\xC8\xBA").repeated(64) << QByteArray("\xE2\xB1\xA5").repeated(64)
            << true;
        // 200 bytes on the left fold to 300.
        QTest::newRow("grows when folded, long")
            << QByteArray("\xC8\xBA").repeated(100) << QByteArray("\xE2\xB1\xA5").repeated(100)
            << true;
        // 270 bytes on the left fold to 90, so the room needed cannot be told from the input's
        // length alone.
        QTest::newRow("shrinks when folded, long")
            << QByteArray("\xE2\x84\xAA").repeated(90) << QByteArray("K").repeated(90) << true;
        // 301 bytes each, equal after folding up to the last one, so a comparison that stops early
        // would pass them as the same.
        QTest::newRow("long, last letter differs")
            << QByteArray("\xC3\x84").repeated(150) + "a"
            << QByteArray("\xC3\xA4").repeated(150) + "b" << false;
    }
    void sameText() {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, same);
        QCOMPARE(SameText(Str(a), Str(b)), same);
        // The arguments are swapped because the two sides may differ in length or validity, and
        // the answer must not depend on which comes first.
        QCOMPARE(SameText(Str(b), Str(a)), same);
        // The folded form is what the name index hashes; it must agree with the comparison.
        QCOMPARE(FoldCase(Str(a)) == FoldCase(Str(b)), same);
        // Folding twice must change nothing more, or a text already folded would get another key
        // than its source.
        QCOMPARE(FoldCase(FoldCase(Str(a))), FoldCase(Str(a)));
        // Asked in one direction only: equal texts need equal hashes, while different texts may
        // share one by chance.
        if (same)
            QCOMPARE(FoldedHash(Str(a)), FoldedHash(Str(b)));
        // Qt's text, for what converts to it unchanged, compares the same way.
        const QString Wa = QString::fromUtf8(a), Wb = QString::fromUtf8(b);
        // Invalid bytes turn into the replacement character, so FF and FE would become equal as
        // QString. Text that does not survive the round trip is left out for that reason.
        if (Wa.toUtf8() == a && Wb.toUtf8() == b) {
            QCOMPARE(SameText(Wa, Wb), same);
            QCOMPARE(SameText(Wb, Wa), same);
        }
    }

    // Text that is no valid UTF-8 shows readably: each stray byte as its Latin-1 character,
    // or escaped where that is a control character.
    void readableText_data() {
        QTest::addColumn<QByteArray>("Bytes");
        QTest::addColumn<QString>("Shown");
        // Valid sequences are decoded as usual, including one of four bytes.
        QTest::newRow("valid") << QByteArray("\xC3\x84rger \xF0\x9F\x94\x8D")
                               << QStringLiteral("\u00C4rger \U0001F50D");
        QTest::newRow("latin-1") << QByteArray("Caf\xE9 W\xF6rter")
                                 << QStringLiteral("Caf\u00E9 W\u00F6rter");
        // 93 and 94 fall in the control range 80 to 9F, so they are shown as escapes, while E9 in
        // the row above is a printable letter.
        QTest::newRow("control range") << QByteArray("\x93q\x94") << QStringLiteral("\\x93q\\x94");
        QTest::newRow("truncated") << QByteArray("a\xC3") << QStringLiteral("a\u00C3");
        QTest::newRow("overlong") << QByteArray("\xC1\x81") << QStringLiteral("\u00C1\\x81");
        // The sequence is refused as a whole and then shown byte by byte: ED as a letter, A0 as a
        // no-break space and 80 as an escape.
        QTest::newRow("surrogate")
            << QByteArray("\xED\xA0\x80") << QStringLiteral("\u00ED\u00A0\\x80");
    }
    void readableText() {
        QFETCH(QByteArray, Bytes);
        QFETCH(QString, Shown);
        QCOMPARE(ToReadableWide(Str(Bytes)), Shown);
    }

    // Each row: lines before, one operation, the lines after and the operation's result.
    void nameValue_data() {
        QTest::addColumn<QByteArray>("before");
        // For get, set and index, arg is a name; for name and value it is a line number.
        // Operations that only read have the same lines before and after.
        QTest::addColumn<QByteArray>("op"); // get, set, index, name, value
        QTest::addColumn<QByteArray>("arg");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QByteArray>("result");
        // Holds one name twice in different case, so the rows can tell the first match from a
        // later one.
        const QByteArray Abc = "Alpha=1\nBeta=2\nalpha=3";
        QTest::newRow("get first of the name") << Abc << QByteArray("get") << QByteArray("ALPHA")
                                               << QByteArray() << Abc << QByteArray("1");
        QTest::newRow("get missing") << Abc << QByteArray("get") << QByteArray("Gamma")
                                     << QByteArray() << Abc << QByteArray();
        // The name ends at the first "=", and the rest comes back as it stands: the second "="
        // stays and %25 is not decoded.
        QTest::newRow("get keeps later equals")
            << QByteArray("A=b=c%25") << QByteArray("get") << QByteArray("a") << QByteArray()
            << QByteArray("A=b=c%25") << QByteArray("b=c%25");
        QTest::newRow("line without = is no name")
            << QByteArray("Plain\nP=1\nplain=2") << QByteArray("index") << QByteArray("plain")
            << QByteArray() << QByteArray("Plain\nP=1\nplain=2") << QByteArray("2");
        QTest::newRow("line without = has no value")
            << QByteArray("Plain") << QByteArray("get") << QByteArray("Plain") << QByteArray()
            << QByteArray("Plain") << QByteArray();
        QTest::newRow("empty name finds = only, not a line without =")
            << QByteArray("plain\n\n=x") << QByteArray("index") << QByteArray() << QByteArray()
            << QByteArray("plain\n\n=x") << QByteArray("2");
        QTest::newRow("empty name") << QByteArray("=x\na=y") << QByteArray("get") << QByteArray()
                                    << QByteArray() << QByteArray("=x\na=y") << QByteArray("x");
        QTest::newRow("non-ascii case")
            << QByteArray("ÄRGER=1") << QByteArray("get") << QByteArray("ärger") << QByteArray()
            << QByteArray("ÄRGER=1") << QByteArray("1");
        QTest::newRow("sharp s not folded")
            << QByteArray("Straße=1") << QByteArray("get") << QByteArray("STRASSE") << QByteArray()
            << QByteArray("Straße=1") << QByteArray();
        QTest::newRow("set replaces first in place, name as given")
            << Abc << QByteArray("set") << QByteArray("aLPHA") << QByteArray("x")
            << QByteArray("aLPHA=x\nBeta=2\nalpha=3") << QByteArray();
        QTest::newRow("set appends new name")
            << Abc << QByteArray("set") << QByteArray("Gamma") << QByteArray("g=%s")
            << Abc + "\nGamma=g=%s" << QByteArray();
        QTest::newRow("set non-ascii name in place")
            << QByteArray("x=0\nÄRGER=1") << QByteArray("set") << QByteArray("ärger")
            << QByteArray("2") << QByteArray("x=0\närger=2") << QByteArray();
        // As the two spellings are different names, the old line stays and a new one is added.
        QTest::newRow("set sharp s appends")
            << QByteArray("Straße=1") << QByteArray("set") << QByteArray("STRASSE")
            << QByteArray("2") << QByteArray("Straße=1\nSTRASSE=2") << QByteArray();
        QTest::newRow("set beside a line without =")
            << QByteArray("Plain") << QByteArray("set") << QByteArray("plain") << QByteArray("v")
            << QByteArray("Plain\nplain=v") << QByteArray();
        // Setting an empty value deletes the line with that name, but this line has no name and
        // must stay.
        QTest::newRow("set empty leaves a line without =")
            << QByteArray("Plain") << QByteArray("set") << QByteArray("plain") << QByteArray()
            << QByteArray("Plain") << QByteArray();
        QTest::newRow("set empty removes first only")
            << Abc << QByteArray("set") << QByteArray("alpha") << QByteArray()
            << QByteArray("Beta=2\nalpha=3") << QByteArray();
        QTest::newRow("set empty on missing") << Abc << QByteArray("set") << QByteArray("Gamma")
                                              << QByteArray() << Abc << QByteArray();
        QTest::newRow("name before first =")
            << QByteArray("a=b=c\nplain") << QByteArray("name") << QByteArray("0") << QByteArray()
            << QByteArray("a=b=c\nplain") << QByteArray("a");
        QTest::newRow("name of line without =")
            << QByteArray("a=b=c\nplain") << QByteArray("name") << QByteArray("1") << QByteArray()
            << QByteArray("a=b=c\nplain") << QByteArray();
        QTest::newRow("value from index")
            << QByteArray("a=b=c\nplain") << QByteArray("value") << QByteArray("0") << QByteArray()
            << QByteArray("a=b=c\nplain") << QByteArray("b=c");
    }
    // Runs the row's operation on a list built from "before", then compares both its result and
    // the whole list, so an unwanted change by a reading operation shows as well.
    void nameValue() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, op);
        QFETCH(QByteArray, arg);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, after);
        QFETCH(QByteArray, result);
        // Once as a short list (scanned) and once padded past the size where the name index
        // takes over, so both lookups follow the same rules.
        for (const bool Indexed : {false, true}) {
            TStringList L;
            Fill(L, before);
            // The padding goes after the row's lines, so the line numbers in the table hold for
            // both passes. Its names, pad0 to pad99, do not occur in the rows.
            const int Pad = Indexed ? 100 : 0;
            for (int I = 0; I < Pad; ++I)
                L.Add("pad" + std::to_string(I) + "=x");
            // Looks up a name before the operation, so a set meets an index that already exists
            // and has to keep it right, instead of one built afterwards.
            if (Indexed)
                (void)L.IndexOfName("warm up the index");
            QByteArray Got;
            if (op == "get")
                Got = QByteArray::fromStdString(L.Values(Str(arg)));
            else if (op == "set")
                L.SetValues(Str(arg), Str(value));
            else if (op == "index")
                Got = QByteArray::number(L.IndexOfName(Str(arg)));
            else if (op == "name")
                Got = QByteArray::fromStdString(L.Names(arg.toInt()));
            else if (op == "value")
                Got = QByteArray::fromStdString(L.ValueFromIndex(arg.toInt()));
            QCOMPARE(Got, result);
            TStringList Expected;
            Fill(Expected, after);
            for (int I = 0; I < Pad; ++I)
                Expected.Add("pad" + std::to_string(I) + "=x");
            // An append lands after the padding.
            if (Indexed && op == "set" && after.size() > before.size() &&
                after.startsWith(before + "\n")) {
                Fill(Expected, before);
                for (int I = 0; I < Pad; ++I)
                    Expected.Add("pad" + std::to_string(I) + "=x");
                // With "Plain" before and "Plain\nplain=v" after, mid(6) skips the five old bytes
                // and the newline and leaves "plain=v", which belongs behind pad99.
                Expected.Add(Str(after.mid(before.size() + 1)));
            }
            QCOMPARE(Joined(L), Joined(Expected));
        }
    }

    // The name and line indexes must agree with a plain scan after every kind of change.
    void indexFollowsEveryChange() {
        // The fixed seed gives the same numbers on each run, so a failing step can be repeated.
        std::mt19937 Rng(12345);
        // Eleven beginnings with thirty numbers, several differing just in case, make repeated
        // names frequent. That tests which of them counts as the first.
        auto Name = [&] {
            static const char* Names[] = {"A",       "a", "B", "Ärger", "ärger", "Straße",
                                          "STRASSE", "c", "C", "plain", ""};
            return std::string(Names[Rng() % std::size(Names)]) + std::to_string(Rng() % 30);
        };
        // The plain reference: the first line that has an "=" and whose part before it equals N,
        // or -1. It leans on SameText, which has its own rows above.
        auto Scan = [](const TStringList& L, const std::string& N) {
            for (int I = 0; I < L.Count(); ++I) {
                const std::string& Line = L.Strings(I);
                const size_t Eq = Line.find('=');
                if (Eq != std::string::npos && SameText(Line.substr(0, Eq), N))
                    return I;
            }
            return -1;
        };
        TStringList L;
        int Peak = 0;
        for (int Step = 0; Step < 5000; ++Step) {
            const int Count = L.Count();
            // The highest count is kept, since a Clear may empty the list and the final size would
            // prove nothing.
            Peak = std::max(Peak, Count);
            switch (Rng() % 9) {
            case 0:
                L.Add(Name() + "=v" + std::to_string(Step));
                break;
            case 1:
                L.Add(Name());
                break;
            case 2:
                // Count + 1 places are possible, because inserting at Count appends.
                L.Insert(int(Rng() % unsigned(Count + 1)), Name() + "=i");
                break;
            case 3:
                // Nothing is deleted at 40 lines or fewer, which lets the list grow back to the
                // size where the index matters.
                if (Count && Count > 40)
                    L.Delete(int(Rng() % unsigned(Count)));
                break;
            case 4:
                // Both positions may come out equal, so exchanging a line with itself is covered
                // too.
                if (Count > 1)
                    L.Exchange(int(Rng() % unsigned(Count)), int(Rng() % unsigned(Count)));
                break;
            case 5:
                if (Count)
                    L.SetStrings(int(Rng() % unsigned(Count)), Name() + "=s");
                break;
            case 6:
                // About one time in four the value is empty, which removes the first line of that
                // name and moves the later ones up.
                L.SetValues(Name(), Rng() % 4 ? "w" + std::to_string(Step) : "");
                break;
            case 7:
                // Clears rarely, about once in 9 * 300 = 2700 steps; otherwise this case changes
                // nothing and the lookups below are repeated on the same list.
                if (Rng() % 300 == 0)
                    L.Clear();
                break;
            default: {
                // Copies the list and assigns it back, so lookups must still be right after both
                // the copy constructor and the assignment.
                TStringList Copy(L);
                L = Copy;
            }
            }
            // A fresh name after each step, so both hits and misses are looked up while the list
            // changes.
            const std::string N = Name();
            const int Expected = Scan(L, N);
            QCOMPARE(L.IndexOfName(N), Expected);
            if (Expected >= 0)
                QCOMPARE(L.Values(N), L.ValueFromIndex(Expected));
            // Whole lines: one the list holds in other letter case, or one it may not hold.
            std::string Line = L.Count() && Rng() % 2
                                   ? L.Strings(int(Rng() % unsigned(L.Count())))
                                   : Name() + "=v" + std::to_string(Rng() % 5000);
            // The cast is needed because toupper is undefined for negative values, which the bytes
            // of non-ASCII letters can be where char is signed.
            for (char& C : Line)
                C = char(std::toupper(static_cast<unsigned char>(C)));
            int FirstLine = -1;
            // Stops at the first match, as IndexOf must also return the lowest line when several
            // are equal.
            for (int I = 0; I < L.Count() && FirstLine < 0; ++I)
                if (SameText(L.Strings(I), Line))
                    FirstLine = I;
            QCOMPARE(L.IndexOf(Line), FirstLine);
        }
        // Guards the test itself: had the list stayed short, the checks above would have compared
        // one scan with another.
        QVERIFY(Peak > 100); // well past the size where the index is used
    }

    void outOfRangeThrows() {
        TStringList L;
        L.Add("a=1");
        // The list has one line, so 1 is the first index past its end.
        QVERIFY_THROWS_EXCEPTION(Exception, (void)L.Strings(1));
        QVERIFY_THROWS_EXCEPTION(Exception, (void)L.Names(-1));
        QVERIFY_THROWS_EXCEPTION(Exception, L.Delete(1));
        // Count is still a valid place to insert, but 2 would leave a gap after the single line.
        QVERIFY_THROWS_EXCEPTION(Exception, L.Insert(2, "x"));
        QVERIFY_THROWS_EXCEPTION(Exception, L.Exchange(0, 1));
        L.Insert(1, "b=2");
        // The calls that threw left the list as it was: just the first line and the one appended
        // at index 1 are there.
        QCOMPARE(Joined(L), QByteArray("a=1\nb=2"));
    }
};

ZQ_TEST(TstStringList)
#include "tst_stringlist.moc"
