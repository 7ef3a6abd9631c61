// The engine store and the query encoding, through real settings files on disk.
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "HostServices.h"
#include "IniFile.h"
#include "QueryEncoding.h"
#include "SearchEngines.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "ZenquilFrm.h"

namespace {

// What each byte value must become, written out from the table of byte classes. Index 0 is
// the end of the input.
const char* const CEncodedByte[256] = {
    /* 00 */ "",    "%01", "%02", "%03", "%04", "%05", "%06", "%07",
    /* 08 */ "%08", "%09", "%0A", "%0B", "%0C", "%0D", "%0E", "%0F",
    /* 10 */ "%10", "%11", "%12", "%13", "%14", "%15", "%16", "%17",
    /* 18 */ "%18", "%19", "%1A", "%1B", "%1C", "%1D", "%1E", "%1F",
    /* 20 */ "+",   "!",   "%22", "%23", "$",   "%25", "%26", "'",
    /* 28 */ "(",   ")",   "*",   "%2B", "%2C", "-",   ".",   "%2F",
    /* 30 */ "0",   "1",   "2",   "3",   "4",   "5",   "6",   "7",
    /* 38 */ "8",   "9",   "%3A", "%3B", "%3C", "%3D", "%3E", "%3F",
    /* 40 */ "@",   "A",   "B",   "C",   "D",   "E",   "F",   "G",
    /* 48 */ "H",   "I",   "J",   "K",   "L",   "M",   "N",   "O",
    /* 50 */ "P",   "Q",   "R",   "S",   "T",   "U",   "V",   "W",
    /* 58 */ "X",   "Y",   "Z",   "%5B", "%5C", "%5D", "%5E", "_",
    /* 60 */ "%60", "a",   "b",   "c",   "d",   "e",   "f",   "g",
    /* 68 */ "h",   "i",   "j",   "k",   "l",   "m",   "n",   "o",
    /* 70 */ "p",   "q",   "r",   "s",   "t",   "u",   "v",   "w",
    /* 78 */ "x",   "y",   "z",   "%7B", "%7C", "%7D", "%7E", "%7F",
    /* 80 */ "%80", "%81", "%82", "%83", "%84", "%85", "%86", "%87",
    /* 88 */ "%88", "%89", "%8A", "%8B", "%8C", "%8D", "%8E", "%8F",
    /* 90 */ "%90", "%91", "%92", "%93", "%94", "%95", "%96", "%97",
    /* 98 */ "%98", "%99", "%9A", "%9B", "%9C", "%9D", "%9E", "%9F",
    /* A0 */ "%A0", "%A1", "%A2", "%A3", "%A4", "%A5", "%A6", "%A7",
    /* A8 */ "%A8", "%A9", "%AA", "%AB", "%AC", "%AD", "%AE", "%AF",
    /* B0 */ "%B0", "%B1", "%B2", "%B3", "%B4", "%B5", "%B6", "%B7",
    /* B8 */ "%B8", "%B9", "%BA", "%BB", "%BC", "%BD", "%BE", "%BF",
    /* C0 */ "%C0", "%C1", "%C2", "%C3", "%C4", "%C5", "%C6", "%C7",
    /* C8 */ "%C8", "%C9", "%CA", "%CB", "%CC", "%CD", "%CE", "%CF",
    /* D0 */ "%D0", "%D1", "%D2", "%D3", "%D4", "%D5", "%D6", "%D7",
    /* D8 */ "%D8", "%D9", "%DA", "%DB", "%DC", "%DD", "%DE", "%DF",
    /* E0 */ "%E0", "%E1", "%E2", "%E3", "%E4", "%E5", "%E6", "%E7",
    /* E8 */ "%E8", "%E9", "%EA", "%EB", "%EC", "%ED", "%EE", "%EF",
    /* F0 */ "%F0", "%F1", "%F2", "%F3", "%F4", "%F5", "%F6", "%F7",
    /* F8 */ "%F8", "%F9", "%FA", "%FB", "%FC", "%FD", "%FE", "%FF",
};

// The MSDN query, from its parameter groups.
std::string MsdnQuery() {
    // "%s" marks the place of the user's search text and stays in the query as it is. The
    // parameters stand in the order the stored URL must have them, because msdnQuery() compares
    // the whole string.
    std::vector<std::string> P{"so=RECCNT", "qu=%s", "boolean=ALL", "chkM=on"};
    // Adds Count numbered switches counted from 0, so Group("chkA", 7) appends chkA_0=on to
    // chkA_6=on. The unnumbered chkM=on and chkS=on are not part of a group and are added by hand
    // before theirs.
    const auto Group = [&P](const char* Prefix, int Count) {
        for (int I = 0; I < Count; ++I)
            P.push_back(std::string(Prefix) + "_" + std::to_string(I) + "=on");
    };
    Group("chkM", 19);
    P.push_back("chkS=on");
    Group("chkS", 16);
    Group("chkA", 7);
    Group("chkP", 17);
    P.insert(P.end(), {"chkK=on", "p=1", "nq=NEW"});
    std::string Q;
    // The separator goes before a parameter and is left out while Q is still empty, so 67
    // parameters are joined by 66 "&" with none at either end.
    for (const std::string& S : P)
        Q += (Q.empty() ? "" : "&") + S;
    return Q;
}

// The byte-by-byte encoding, up to the first zero byte.
std::string EncodedByBytes(const std::string& Query) {
    std::string Out;
    // A range loop over the string runs to its stored length and so also meets zero bytes inside
    // it; the end of the input has to be found by the test below.
    for (const char C : Query) {
        // The empty text at index 0 of the table would not be enough: without the break "ab\0cd"
        // would give "abcd" instead of "ab".
        if (C == '\0')
            break;
        // char may be signed, and then '\xE9' is -23 and would index before the table; the cast
        // makes it 233.
        Out += CEncodedByte[static_cast<unsigned char>(C)];
    }
    return Out;
}

// The engine list a load must give when nothing is stored, in order and byte for byte. The first
// four engines are common to both variants; the last four keep their names and order but have
// other URLs when results are shown in the search window.
std::vector<std::string> Defaults(bool InWindow) {
    std::vector<std::string> L{
        "MSDN=http://search.microsoft.com/us/dev/default.asp?" + MsdnQuery(),
        "Google=http://www.google.com/search?q=%s",
        "Quarvel "
        "Community=http://community.quarvel.example.org/query.html?col=nowebdsp&qt=%s&qs=&qc=&"
        "pw=100%25&ws=0&la=&qm=0&st=1&nh=10&lk=1&rf=0&oq=&rq=0",
        "Deja.com=http://www.deja.com/dnquery.xp?preserve=1&QRY=%s&ST=MS&svcclass=dnserver&DBS=2",
    };
    if (InWindow)
        L.insert(L.end(), {"AltaVista=http://www.altavista.com/cgi-bin/"
                           "query?pg=n200&stype=stext&user=msn&poa=msn&q=%s&stq=0",
                           "Yahoo!=http://search.yahoo.com/search?o=1&m=i&a=fd&p=%s",
                           "Excite=http://search.excite.com/search.gw?trace=1&look=ie40&search=%s",
                           "Northern Light=http://www.northernlight.com/"
                           "nlquery.fcg?qr=%s&si=&cb=0&cc=&us=025&dx=1007#resultsresults"});
    else
        L.insert(L.end(),
                 {"AltaVista=http://www.altavista.com/cgi-bin/query?q=%s",
                  "Yahoo!=http://search.yahoo.com/bin/search?p=%s",
                  "Excite=http://search.excite.com/search.gw?search=%s",
                  "Northern Light=http://www.northernlight.com/nlquery.fcg?cb=0&qr=%s&orl="});
    return L;
}

// Adds the lines one after another as they are, so a test can build lists with repeated names,
// empty values or lines without "=".
TStringList ListOf(const std::vector<std::string>& Lines) {
    TStringList L;
    for (const std::string& S : Lines)
        L.Add(S);
    return L;
}

// The accessor IDEIniFile is a plain function pointer and cannot carry an object, so the settings
// file it hands out is kept in this global. The pointer does not own the file; the test class or a
// test's local variable does.
TCustomIniFile* GSettings = nullptr;
TCustomIniFile* Settings() {
    return GSettings;
}

// A settings file whose reads of one key fail, as a broken host file would.
class TFailingIniFile : public TMemIniFile {
public:
    using TMemIniFile::TMemIniFile;
    // Both ways of reading a value are overridden, one key at a time here and a whole section
    // below, so the failure appears whichever of them a load uses.
    AnsiString ReadString(std::string_view Section, std::string_view Ident,
                          std::string_view Default) const override {
        if (Ident == "Bad")
            throw Exception("cannot read");
        return TMemIniFile::ReadString(Section, Ident, Default);
    }
    // The caller's visitor is wrapped rather than replaced: entries before "Bad" still reach it,
    // and the exception then leaves from the middle of the walk, with part of the section already
    // delivered.
    void ForEachEntry(std::string_view Section, TIniEntryVisitor Visit) const override {
        TMemIniFile::ForEachEntry(Section, [&](std::string_view Name, std::string_view Value) {
            if (Name == "Bad")
                throw Exception("cannot read");
            Visit(Name, Value);
        });
    }
};

// The search window for the time of one test, in the global as the IDE would keep it.
struct TWindowScope {
    // The form is created without an owner, so the destructor has to free it. FUseSameWindow is
    // set here because it is what chooses between the two default lists once a window exists.
    explicit TWindowScope(bool UseSameWindow) {
        ZenquilForm = TComponent::Create<TZenquilForm>(nullptr);
        ZenquilForm->FUseSameWindow = UseSameWindow;
    }
    // The global is cleared after the form is freed, so a later test again starts with no window
    // and not with a pointer to a dead one.
    ~TWindowScope() {
        TComponent::Free(ZenquilForm);
        ZenquilForm = nullptr;
    }
};

} // namespace

// addColumn and QFETCH pass test data through Qt's meta-type system; these two lines register the
// standard types used as columns.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace QTest {
// Gives QCOMPARE readable text for a failed comparison. The length is passed along, so a zero byte
// inside a string does not cut the message short, and bytes that cannot be printed are shown as
// escapes.
template <> inline char* toString(const std::string& S) {
    return toPrettyCString(S.data(), qsizetype(S.size()));
}
// Shows one list line per text line and hands the result to the specialization above, which must
// therefore be declared first.
template <> inline char* toString(const std::vector<std::string>& L) {
    std::string All;
    for (const std::string& S : L)
        All += S + '\n';
    return toString(All);
}
} // namespace QTest

// Qt Test calls init() before and cleanup() after each test function and each data row, so a test
// starts with an empty temporary directory, a new settings file object and IDEIniFile pointing at
// it. The tests fill that object with SetText() or a save, call the functions under test, which
// find the file through IDEIniFile, and compare lists, file text or encoded strings.
class TstSearchEngines : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TMemIniFile> FIni;
    // The accessor found before the test, put back by cleanup() so that the tests leave the global
    // as it was.
    TCustomIniFile* (*FSavedAccessor)() = nullptr;

    std::string Path() const { return FDir->filePath("settings.ini").toStdString(); }
    // Switches the file the engine store sees. The caller keeps ownership, and a file on a test's
    // stack is forgotten in cleanup(). Null also unsets the accessor; a test that wants an
    // accessor returning null sets IDEIniFile itself afterwards.
    void Use(TCustomIniFile* Ini) {
        GSettings = Ini;
        IDEIniFile = Ini ? Settings : nullptr;
    }

private slots:
    void init() {
        FSavedAccessor = IDEIniFile;
        FDir = std::make_unique<QTemporaryDir>();
        // A failed check in init() makes Qt Test skip the test function, so no test runs without a
        // directory to write to.
        QVERIFY(FDir->isValid());
        FIni = std::make_unique<TMemIniFile>(Path());
        Use(FIni.get());
    }
    void cleanup() {
        // The accessor is restored before the file object goes, so it does not lead to a deleted
        // object, and the directory is removed last because the file's path lies in it.
        IDEIniFile = FSavedAccessor;
        GSettings = nullptr;
        FIni.reset();
        FDir.reset();
    }

    void encodeEveryByteValue() {
        std::string All, Expected;
        // Zero is left out because it ends a query; its handling is tested in the rows of
        // encode_data().
        for (int B = 1; B < 256; ++B) {
            const std::string One(1, char(B));
            QCOMPARE(EncodeSearchQuery(One), std::string(CEncodedByte[B]));
            All += One;
            Expected += CEncodedByte[B];
        }
        // The same 255 bytes in one string must give the joined single results, which ties the
        // encoding of long input to that of one byte.
        QCOMPARE(EncodeSearchQuery(All), Expected);
        // Checks the expected table itself: 72 bytes stay as they are, the space becomes one "+",
        // and the other 182 of the 255 become three characters each, 619 in all.
        QCOMPARE(Expected.size(), size_t(72 + 1 + 3 * 182));
    }

    // Long queries are taken sixteen bytes at a time where they can be: every byte value at
    // every place of such a block, and runs of every length around escaped bytes.
    void encodeLongQueries() {
        // The 72 bytes that encode to themselves. The space is missing because it turns into "+",
        // so text drawn from here can be copied to the expected result unchanged.
        const std::string Pass =
            "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!$'()*-.@_";
        for (int B = 1; B < 256; ++B)
            for (size_t At = 0; At < 16; ++At) {
                // 40 bytes make two blocks of sixteen and a rest of eight. The tested byte moves
                // through the first block, so a wrong output length there would also shift
                // everything after it.
                std::string Query = Pass.substr(0, 40);
                // Built while Query still holds the plain text; for At = 2 and "#" it is
                // "01%233456" and so on, with the "2" replaced.
                std::string Expected = Query.substr(0, At) + CEncodedByte[B] + Query.substr(At + 1);
                Query[At] = char(B);
                QCOMPARE(EncodeSearchQuery(Query), Expected);
            }
        // The seed is fixed and numbers are reduced with "%" instead of a library distribution,
        // whose results may differ between implementations, so a failing case can be repeated.
        std::mt19937 Random(7);
        for (int Case = 0; Case < 2000; ++Case) {
            std::string Query, Expected;
            // The target length goes from 0 to 299 and starts again. A round adds a run of 0 to 39
            // kept bytes and one more byte, so a query may pass its target by up to 39 bytes.
            while (Query.size() < size_t(Case % 300)) {
                for (unsigned Run = Random() % 40; Run > 0; --Run) {
                    const char C = Pass[Random() % Pass.size()];
                    Query += C;
                    Expected += C;
                }
                // From 1 to 255, so no zero byte ends the query early. The byte may also be one
                // that is kept, which joins two runs into a longer one.
                const int B = 1 + int(Random() % 255);
                Query += char(B);
                Expected += CEncodedByte[B];
            }
            QCOMPARE(EncodeSearchQuery(Query), Expected);
        }
    }

    // Queries are written 16 or 32 bytes at a time, one of 8 to 31 bytes as a single block, and
    // a query's last block is written again from its end: every length up to 100 with an
    // escaped byte, a space or the end at each place, among letters and among escaped bytes,
    // on the path this processor takes and on the one for processors without AVX2. (Queries
    // long enough to be measured first are below.)
    void encodeAtBlockBoundaries() {
        // 62 different bytes that are all kept. Since neighbours differ, a block written at the
        // wrong offset or twice shows up, which a run of one letter would hide.
        const std::string Letters =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        // The fillers cover the extremes of output size: letters and spaces give one character per
        // byte, while 100 "#" give 300. The specials add an ordinary escape, a space, a byte with
        // its high bit set, a kept letter and the end of input.
        for (size_t Length = 1; Length <= 100; ++Length)
            for (const char Filler : {'a', '#', ' '})
                for (size_t At = 0; At < Length; ++At)
                    for (const char Special : {'#', ' ', '\xE9', 'Q', '\0'}) {
                        std::string Query(Length, Filler);
                        if (Filler == 'a')
                            for (size_t I = 0; I < Length; ++I)
                                Query[I] = Letters[I % Letters.size()];
                        Query[At] = Special;
                        const std::string Expected = EncodedByBytes(Query);
                        QCOMPARE(EncodeSearchQuery(Query), Expected);
                        // The portable path is called by name because EncodeSearchQuery() picks
                        // its path by processor; on a machine with AVX2 the other one would
                        // otherwise go untested here.
                        QCOMPARE(EncodeSearchQueryPortable(Query), Expected);
                    }
    }

    // A block is spread eight bytes at a time by which of them are escaped: every pattern of
    // escaped and kept bytes over eight places, at each of the four places of eight in a
    // block, in short queries and in a long one, which is measured before it is written.
    void encodeEveryPatternOfEightBytes() {
        // Several bytes of each kind, so that the result cannot depend on one value. The space
        // counts as kept because its output is one character long, even though it changes to "+".
        const char Escaped[] = {'#', '\xE9', '\n', '%'}, Kept[] = {'a', ' ', 'Z'};
        // Leading letters push the patterns by 0, 8, 16 and 24 bytes, which puts a given pattern
        // in each of the four places of a 32-byte block.
        for (size_t Shift = 0; Shift < 32; Shift += 8) {
            const std::string Lead(Shift, 'k');
            std::string Patterns;
            for (unsigned Mask = 0; Mask < 256; ++Mask)
                for (unsigned I = 0; I < 8; ++I)
                    Patterns += (Mask >> I) & 1 ? Escaped[(Mask + I) % 4] : Kept[(Mask + I) % 3];
            QCOMPARE(EncodeSearchQuery(Lead + Patterns), EncodedByBytes(Lead + Patterns));
            // Cuts the 2048 bytes into eight pieces of 32 whole patterns. With the lead a piece is
            // at most 280 bytes long.
            for (size_t At = 0; At < Patterns.size(); At += 256) {
                const std::string Short = Lead + Patterns.substr(At, 256);
                QCOMPARE(EncodeSearchQuery(Short), EncodedByBytes(Short));
            }
        }
    }

    // Queries of many kilobytes: escaped bytes only (the counts of a long run of them fill the
    // measuring pass's 8-bit counters), runs of escaped blocks between letters, letters with one
    // space at the end, and the end (a zero byte) near a long query's end.
    void encodeVeryLongQueries_data() {
        QTest::addColumn<std::string>("Query");
        std::string High(40000, '\0'), Runs;
        // Runs through 0x80 to 0xFF over and over, all of them escaped, so 40000 bytes become
        // 120000 characters.
        for (size_t I = 0; I < High.size(); ++I)
            High[I] = char(0x80 + I % 128);
        std::mt19937 Random(11);
        while (Runs.size() < 20000) {
            // Stretches of 32 to 111 escaped bytes alternate with 0 to 69 letters, so the borders
            // between them fall at varying places in a block.
            Runs.append(32 + Random() % 80, '\xD0');
            Runs.append(Random() % 70, 'q');
        }
        QTest::newRow("escaped only") << High;
        QTest::newRow("just longer than short") << High.substr(0, 513);
        QTest::newRow("escaped runs among letters") << Runs;
        QTest::newRow("letters, then a space") << std::string(9000, 'x') + ' ';
        // The output must stop at the zero byte although about 2000 bytes follow it, so a size
        // measured over the whole query would be too large. At 0 the result is empty.
        for (const size_t At : {0, 5, 40, 512})
            QTest::newRow(("zero byte at " + std::to_string(At) + " of a long query").c_str())
                << Runs.substr(0, At) + '\0' + Runs.substr(0, 2000);
        // The zero byte takes the place of the byte Back from the end and the total length stays
        // that of Runs: with Back = 1 it is the last byte, with 65 another 64 bytes follow it.
        for (const size_t Back : {1, 20, 33, 64, 65})
            QTest::newRow(("zero byte " + std::to_string(Back) + " from the end").c_str())
                << Runs.substr(0, Runs.size() - Back) + '\0' + Runs.substr(0, Back - 1);
    }
    void encodeVeryLongQueries() {
        QFETCH(std::string, Query);
        // The expected text comes from the simple loop over the table, which shares no code with
        // the block-wise encoders being compared.
        const std::string Expected = EncodedByBytes(Query);
        QCOMPARE(EncodeSearchQuery(Query), Expected);
        QCOMPARE(EncodeSearchQueryPortable(Query), Expected);
    }

    // A search URL is made in one string: the text before and after the encoding, empty or
    // longer than a string keeps in itself, around queries of each length the encoder treats
    // apart, on the path this processor takes and on the one for processors without AVX2.
    void encodeBetweenTexts() {
        std::string Mixed, Letters(2000, 'q');
        // Each seventh character, starting with the first, is a special one: places 0, 7, 14 and
        // 21 hold "&", \xE9, a space and "?", which become "%26", "%E9", "+" and "%3F".
        for (int I = 0; I < 300; ++I)
            Mixed += char(I % 7 ? 'a' + I % 26 : "&? \xE9"[I % 4]);
        // The last query has a zero byte after five bytes and 2000 letters behind it. It must give
        // "%26bcde", and the text after the query has to follow directly on that.
        const std::string Queries[] = {"",
                                       "a b",
                                       "caf\xC3\xA9 & cr\xC3\xA8me",
                                       "QTreeWidget::itemAt(QPoint) returns nullptr after ?",
                                       Mixed,
                                       std::string(600, '\xD0'),
                                       Letters,
                                       Letters + ' ',
                                       Mixed.substr(0, 5) + '\0' + Letters};
        const std::pair<std::string, std::string> Around[] = {
            {"", ""},
            {"http://s.example/?q=", ""},
            {"", "&lang=en"},
            {"https://search.example.org/find?source=ide&q=", "&page=1&results=50#top"}};
        for (const std::string& Query : Queries)
            for (const auto& [Before, After] : Around) {
                // The texts around the query are copied as they are; the "?", "&", "=" and "#" in
                // them must not be escaped, although the same characters in the query are.
                const std::string Expected = Before + EncodedByBytes(Query) + After;
                QCOMPARE(EncodeSearchQueryBetween(Before, Query, After), Expected);
                QCOMPARE(EncodeSearchQueryBetweenPortable(Before, Query, After), Expected);
            }
    }

    // The expected texts are written out by hand here, independent of CEncodedByte, so a mistake
    // in that table does not pass unnoticed.
    void encode_data() {
        QTest::addColumn<std::string>("Query");
        QTest::addColumn<std::string>("Encoded");
        QTest::newRow("empty") << std::string() << std::string();
        QTest::newRow("letters") << std::string("abc") << std::string("abc");
        QTest::newRow("space") << std::string("two words") << std::string("two+words");
        // A "%" is escaped without looking at what follows, so text that already looks encoded is
        // encoded once more: "%41" becomes "%2541".
        QTest::newRow("percent") << std::string("50% off") << std::string("50%25+off");
        QTest::newRow("query chars") << std::string("a&b=c?") << std::string("a%26b%3Dc%3F");
        QTest::newRow("tilde, slash, colon")
            << std::string("~/path:x") << std::string("%7E%2Fpath%3Ax");
        QTest::newRow("own punctuation")
            << std::string("it's (a) $5 * 2!") << std::string("it's+(a)+$5+*+2!");
        QTest::newRow("byte 233") << std::string("\xE9") << std::string("%E9");
        QTest::newRow("byte 255 upper case") << std::string("\xFF") << std::string("%FF");
        QTest::newRow("tab") << std::string("\t") << std::string("%09");
        QTest::newRow("three spaces") << std::string("   ") << std::string("+++");
        QTest::newRow("UTF-8 byte by byte")
            << std::string("caf\xC3\xA9 ~") << std::string("caf%C3%A9+%7E");
        // The length is given because a std::string made from the literal alone would stop at the
        // zero byte and the row would test plain "ab".
        QTest::newRow("zero byte ends it") << std::string("ab\0cd", 5) << std::string("ab");
        QTest::newRow("zero byte first") << std::string("\0abc", 4) << std::string();
        QTest::newRow("zero byte after escape") << std::string("&\0&", 3) << std::string("%26");
        QTest::newRow("100 escaped bytes") << std::string(100, '#') << [] {
            std::string S;
            for (int I = 0; I < 100; ++I)
                S += "%23";
            return S;
        }();
    }
    void encode() {
        QFETCH(std::string, Query);
        QFETCH(std::string, Encoded);
        // A copy to compare with afterwards: encoding must leave the caller's query unchanged.
        const std::string Before = Query;
        QCOMPARE(EncodeSearchQuery(Query), Encoded);
        QCOMPARE(Query, Before);
    }

    void withoutSettingsFile_data() {
        QTest::addColumn<bool>("AccessorSet");
        QTest::newRow("accessor unset") << false;
        QTest::newRow("accessor gives no file") << true;
    }
    // With no settings file a load leaves the list as it is, without even adding the defaults, and
    // a save does nothing. FIni is filled but cut off from the accessor, so a change in its text
    // would mean it was reached some other way.
    void withoutSettingsFile() {
        QFETCH(bool, AccessorSet);
        FIni->SetText("[Zenquil SearchEngines]\nKept=http://k.example/?q=%s\n");
        const std::string Before = FIni->ToText();
        Use(nullptr);
        // Use(nullptr) has cleared both globals; setting the accessor again makes it a function
        // that returns null, the second way of having no file.
        if (AccessorSet)
            IDEIniFile = Settings;

        TStringList L = ListOf({"Mine=http://m.example/?q=%s", "no value"});
        LoadSearchEngines(L);
        QCOMPARE(L.Lines(), (std::vector<std::string>{"Mine=http://m.example/?q=%s", "no value"}));

        TStringList Empty;
        LoadSearchEngines(Empty);
        QCOMPARE(Empty.Count(), 0);

        SaveSearchEngines(ListOf({"Other=http://o.example/?q=%s"}));
        QCOMPARE(FIni->ToText(), Before);
    }

    void loadGivesDefaultsAndWritesNothing_data() {
        QTest::addColumn<std::string>("File");
        QTest::newRow("no section") << std::string("; comment\n[Other]\nk=v\n");
        QTest::newRow("empty section") << std::string("[Zenquil SearchEngines]\n[Other]\nk=v\n");
        // Keys with empty texts do not count as engines, so a section holding nothing else is
        // treated like a missing one.
        QTest::newRow("only empty texts") << std::string("[Zenquil SearchEngines]\nA=\nB=\n");
    }
    // Defaults are given to the caller but not stored: text, modified flag and presence of the
    // section must all be as before. The flag is compared with its value after SetText() rather
    // than with a fixed one.
    void loadGivesDefaultsAndWritesNothing() {
        QFETCH(std::string, File);
        FIni->SetText(File);
        const bool HadSection = FIni->SectionExists("Zenquil SearchEngines");
        const std::string Before = FIni->ToText();
        const bool WasModified = FIni->Modified();

        // A line from before the load, which must be gone when the defaults come in.
        TStringList L = ListOf({"Stale=http://s.example/?q=%s"});
        LoadSearchEngines(L);
        QCOMPARE(L.Lines(), Defaults(false));
        QCOMPARE(FIni->ToText(), Before);
        QCOMPARE(FIni->Modified(), WasModified);
        QCOMPARE(FIni->SectionExists("Zenquil SearchEngines"), HadSection);
    }

    void msdnQuery() {
        TStringList L;
        LoadSearchEngines(L);
        const std::string Search = L.Values("MSDN");
        // Starts after the first "?", which ends the page address; the "%s" is still in place and
        // counts as two characters in the size below.
        const std::string Query = Search.substr(Search.find('?') + 1);
        QCOMPARE(Query.size(), size_t(674));
        // 66 separators mean 67 parameters: 4 at the start, 19 chkM, chkS itself, 16 chkS, 7 chkA,
        // 17 chkP and 3 at the end. The fixed totals also guard the MsdnQuery() helper, which the
        // next comparison relies on.
        QCOMPARE(std::count(Query.begin(), Query.end(), '&') + 1, 67);
        QCOMPARE(Query, MsdnQuery());
    }

    void defaultVariants_data() {
        QTest::addColumn<bool>("Window");
        QTest::addColumn<bool>("UseSameWindow");
        QTest::addColumn<bool>("InWindow");
        // No row has UseSameWindow without a window, since the flag is a field of the form and
        // does not exist without it.
        QTest::newRow("no window") << false << false << false;
        QTest::newRow("window, system browser") << true << false << false;
        QTest::newRow("window, results in it") << true << true << true;
    }
    void defaultVariants() {
        QFETCH(bool, Window);
        QFETCH(bool, UseSameWindow);
        QFETCH(bool, InWindow);
        // Owned by a smart pointer because a failing QCOMPARE returns from the function at once;
        // the window is freed and the global cleared on that way out too.
        std::unique_ptr<TWindowScope> Scope;
        if (Window)
            Scope = std::make_unique<TWindowScope>(UseSameWindow);
        TStringList L;
        LoadSearchEngines(L);
        QCOMPARE(L.Lines(), Defaults(InWindow));
    }

    void loadStoredEngines_data() {
        QTest::addColumn<std::string>("File");
        QTest::addColumn<std::vector<std::string>>("Expected");
        // One stored engine is enough to keep the defaults out; they are not mixed with the user's
        // own.
        QTest::newRow("single engine, no defaults added")
            << std::string("[Zenquil SearchEngines]\nOnly=http://o.example/?q=%s\n")
            << std::vector<std::string>{"Only=http://o.example/?q=%s"};
        QTest::newRow("file order, empty text skipped, other sections ignored")
            << std::string("[Before]\nx=1\n[Zenquil SearchEngines]\nZeta=http://z/?q=%s\nEmpty=\n"
                           "alpha=http://a/?a=b&q=%s#f\nMid=m\n[After]\ny=2\n")
            << std::vector<std::string>{"Zeta=http://z/?q=%s", "alpha=http://a/?a=b&q=%s#f",
                                        "Mid=m"};
        QTest::newRow("section name letter case aside")
            << std::string("[zenquil searchengines]\nLower=l\n")
            << std::vector<std::string>{"Lower=l"};
        // Keys come back once each, and are then appended as they come; a key with "=" in it
        // makes a line whose name is the text before that "=", which a later key replaces.
        QTest::newRow("key repeated in another letter case, first kept")
            << std::string("[Zenquil SearchEngines]\nGo=http://1/?q=%s\nB=b\ngo=http://2/?q=%s\n")
            << std::vector<std::string>{"Go=http://1/?q=%s", "B=b"};
        // The escaped key is "a=b", so its line "a=b=first" has the name "a". The later key "A"
        // matches that name with letter case aside and replaces the line where it stands, ahead of
        // "Z=z".
        QTest::newRow("key with \"=\", then the name before it")
            << std::string("[Zenquil SearchEngines]\na\\=b=first\nZ=z\nA=second\n")
            << std::vector<std::string>{"A=second", "Z=z"};
        // "b=c=2" sits at index 1 under the name "b"; "B" takes over that place and "C" is
        // appended after it.
        QTest::newRow("key with \"=\" after appended keys")
            << std::string("[Zenquil SearchEngines]\nA=1\nb\\=c=2\nB=3\nC=4\n")
            << std::vector<std::string>{"A=1", "B=3", "C=4"};
        // Enough keys to exercise the name lookup beyond a handful of lines. "e7" at the end
        // repeats "E7", so E7=u7 must stay and the count must remain 100.
        QTest::newRow("many keys") <<
            [] {
                std::string F = "[Zenquil SearchEngines]\n";
                for (int I = 0; I < 100; ++I)
                    F += "E" + std::to_string(I) + "=u" + std::to_string(I) + "\n";
                return F + "e7=again\n";
            }() <<
            [] {
                std::vector<std::string> E;
                for (int I = 0; I < 100; ++I)
                    E.push_back("E" + std::to_string(I) + "=u" + std::to_string(I));
                return E;
            }();
    }
    void loadStoredEngines() {
        QFETCH(std::string, File);
        QFETCH(std::vector<std::string>, Expected);
        FIni->SetText(File);
        const std::string Before = FIni->ToText();
        TStringList L = ListOf({"Stale=http://s.example/?q=%s"});
        LoadSearchEngines(L);
        QCOMPARE(L.Lines(), Expected);
        // Loading again into a list that already holds the result must replace the lines and not
        // add to them.
        LoadSearchEngines(L);
        QCOMPARE(L.Lines(), Expected);
        QCOMPARE(FIni->ToText(), Before);
        // A load fills the lines the list had; more of them than the file has engines, some
        // shorter and some far longer than what comes, all go or are replaced, and a lookup
        // by name finds only what was loaded.
        TStringList Long;
        for (int I = 0; I < 150; ++I)
            Long.Add("E" + std::to_string(I) + "=" + std::string(size_t(I * 37 % 300), 'x'));
        // Looks a name up before the load, so anything the list may remember about the positions
        // of names is in place and would give wrong answers below if it outlived the load.
        QCOMPARE(Long.IndexOfName("E7"), 7);
        LoadSearchEngines(Long);
        QCOMPARE(Long.Lines(), Expected);
        for (int I = 0; I < int(Expected.size()); ++I)
            QCOMPARE(Long.IndexOfName(Long.Names(I)), I);
        // E120 was in the old list and is in none of the rows, as "many keys" ends at E99.
        QCOMPARE(Long.IndexOfName("E120"), -1);
    }

    void saveRewritesSection() {
        FIni->SetText("; kept\n[Zenquil SearchEngines]\nGone=http://g/?q=%s\nB=old\n"
                      "[Other]\nk=v\n");
        // One name is stored already, one is new, and "Gone" is missing from the list. The section
        // must end up with the list's names in the list's order, and a value is split off at the
        // first "=", so "x=1=2" survives in it.
        SaveSearchEngines(ListOf({"B=http://b/?q=%s", "a=http://a/?x=1=2&q=%s"}));

        TStringList Keys;
        FIni->ReadSection("Zenquil SearchEngines", Keys);
        QCOMPARE(Keys.Lines(), (std::vector<std::string>{"B", "a"}));
        QCOMPARE(FIni->ReadString("Zenquil SearchEngines", "B", ""), "http://b/?q=%s");
        QCOMPARE(FIni->ReadString("Zenquil SearchEngines", "a", ""), "http://a/?x=1=2&q=%s");
        QCOMPARE(FIni->ReadString("Other", "k", ""), "v");
        QVERIFY(FIni->ToText().find("; kept") != std::string::npos);
    }

    // Suggestion templates and their switches live beside the engine list, which they leave
    // alone; a template written is read back byte for byte, an empty one is not stored.
    void suggestionsStoredBeside() {
        FIni->SetText("[Zenquil SearchEngines]\nA=http://a/?q=%s\n"
                      "[Zenquil Search Engine Suggestions]\nGone=http://g/s?q=%s\n");
        const std::string EngineList = "A=http://a/?q=%s";
        // "B=" has an empty template and is dropped, and "C" has a template without a switch. The
        // two lists go to two sections of their own, so a name may appear in one and not in the
        // other.
        SaveEngineSuggestions(ListOf({"A=http://a/suggest?q=%s&x=a=b", "B=", "C=http://c/?q=%s"}),
                              ListOf({"A=1"}));
        QCOMPARE(zqtest::SectionLines(*FIni, "Zenquil SearchEngines"),
                 QStringList{QString::fromStdString(EngineList)});
        QCOMPARE(zqtest::SectionLines(*FIni, "Zenquil Search Engine Suggestions"),
                 (QStringList{"A=http://a/suggest?q=%s&x=a=b", "C=http://c/?q=%s"}));
        QCOMPARE(zqtest::SectionLines(*FIni, "Zenquil Search Engine Suggestions On"),
                 QStringList{"A=1"});

        // Both lists start with a stale line, to show that a load replaces the contents of each.
        TStringList Templates = ListOf({"stale=x"}), On = ListOf({"stale=1"});
        LoadEngineSuggestions(Templates, On);
        QCOMPARE(Templates.Lines(),
                 (std::vector<std::string>{"A=http://a/suggest?q=%s&x=a=b", "C=http://c/?q=%s"}));
        QCOMPARE(On.Lines(), std::vector<std::string>{"A=1"});
    }

    void saveLooksValuesUpByName() {
        // The two names differ in letter case alone and share one key in the file. Looking the
        // value up by name finds the first line for both, so the key ends with the first URL;
        // writing each line's own text would leave the second.
        SaveSearchEngines(ListOf({"Foo=http://first/?q=%s", "FOO=http://second/?q=%s"}));
        TStringList Keys;
        FIni->ReadSection("Zenquil SearchEngines", Keys);
        QCOMPARE(Keys.Count(), 1);
        QCOMPARE(FIni->ReadString("Zenquil SearchEngines", "foo", ""), "http://first/?q=%s");
    }

    void savingEmptyListBringsDefaultsBack() {
        FIni->SetText("[Zenquil SearchEngines]\nMine=http://m/?q=%s\n");
        // An empty list removes the section altogether, and a missing section is what makes the
        // next load give the defaults. An empty engine list therefore cannot be stored.
        SaveSearchEngines(TStringList());
        QVERIFY(!FIni->SectionExists("Zenquil SearchEngines"));
        TStringList L;
        LoadSearchEngines(L);
        QCOMPARE(L.Lines(), Defaults(false));
    }

    // Saved, written to disk, and read by a fresh settings file: order and every byte kept.
    void roundTripThroughDisk() {
        // Texts that a settings file could easily change: spaces around name and value, the three
        // kinds of line end, brackets, ";" and "#", quotes, tabs and bytes above 127. In "Escapes"
        // a backslash followed by "n" is two characters and must not come back as a line break.
        const std::vector<std::string> Engines{
            "Equals=http://e.example/?a=b&c==d&q=%s",
            "Percent=http://p.example/?pw=100%25&q=%s&raw=%",
            "Hash=http://h.example/#frag?q=%s&x=#y",
            " Spaced  =  http://s.example/?q=%s  ",
            "\xC3\x84rger=http://\xC3\xBC.example/?q=%s&lang=\xE6\x97\xA5\xE6\x9C\xAC",
            "Lines=http://l.example/?q=%s\nsecond line\r\nthird\rend\n",
            "Brackets [x]=http://b.example/?q=[%s];c #d",
            "Escapes=http://x.example/?q=%s&raw=\\n\\t\\\\ \"quoted\" 'single'",
            "Tab\tName=\thttp://t.example/?q=%s\t",
            "Semicolon=;http://c.example/?q=%s",
        };
        SaveSearchEngines(ListOf(Engines));
        // The save changes the settings object in memory; this writes it to disk, where the second
        // object finds it.
        FIni->UpdateFile();

        TMemIniFile Fresh(Path());
        // Without this the load would read from FIni, which still holds the lines in memory, and
        // the trip through the disk would not be tested.
        Use(&Fresh);
        TStringList L;
        LoadSearchEngines(L);
        QCOMPARE(L.Lines(), Engines);
    }

    // An error while reading is passed on and the list is not put back: the stale line is gone,
    // "Good" was added before the failure, and "Later" is not reached.
    void settingsFileErrorsReachCaller() {
        TFailingIniFile Ini(Path());
        Ini.SetText("[Zenquil SearchEngines]\nGood=http://g/?q=%s\nBad=x\nLater=y\n");
        Use(&Ini);
        TStringList L = ListOf({"Stale=s"});
        QVERIFY_THROWS_EXCEPTION(Exception, LoadSearchEngines(L));
        QCOMPARE(L.Lines(), std::vector<std::string>{"Good=http://g/?q=%s"});
    }
};

// The include below has to follow the class: it brings in what moc generates for a Q_OBJECT class
// defined in a .cpp file, without which its meta-object would be missing at link time.
ZQ_TEST(TstSearchEngines)
#include "tst_searchengines.moc"
