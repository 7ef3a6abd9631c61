// Saving a file that already holds the new bytes leaves it alone; anything else replaces it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

#include "IniFile.h"
#include "TestMain.h"

namespace {
// St starts zeroed, so when stat fails the caller gets inode 0 and not stray memory.
struct stat StatOf(const QString& Path) {
    struct stat St {};
    ::stat(QFile::encodeName(Path).constData(), &St);
    return St;
}
// A file that cannot be opened reads as empty, which the comparison with the saved text then
// catches.
QByteArray Bytes(const QString& Path) {
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}
} // namespace

// Saves "abc" through a link, saves a second value the same way from a fresh object, and tells by
// the target's inode whether the second save wrote.
class TstIniFileRewrite : public QObject {
    Q_OBJECT

private slots:
    void onlyChangedBytesAreWritten_data() {
        QTest::addColumn<QByteArray>("Value");
        QTest::addColumn<bool>("Replaced");
        QTest::newRow("the same") << QByteArray("abc") << false;
        QTest::newRow("one byte other") << QByteArray("abd") << true;
        QTest::newRow("one byte more") << QByteArray("abcd") << true;
        QTest::newRow("one byte less") << QByteArray("ab") << true;
    }
    void onlyChangedBytesAreWritten() {
        QFETCH(QByteArray, Value);
        QFETCH(bool, Replaced);
        QTemporaryDir Dir;
        // Saved through a link, as a user's dotfiles often are: the target is what counts.
        const QString Target = Dir.filePath("real.ini"), Link = Dir.filePath("link.ini");
        // The target does not exist yet, so the first save has to create it through a dangling
        // link.
        QVERIFY(QFile::link(Target, Link));
        {
            TMemIniFile Ini(FromWide(Link));
            Ini.WriteString("S", "K", "abc");
            Ini.UpdateFile();
        }
        const QByteArray Before = Bytes(Target);
        QCOMPARE(Before, QByteArray("[S]\nK=abc\n"));
        const struct stat Old = StatOf(Target);

        TMemIniFile Ini(FromWide(Link));
        Ini.WriteString("S", "K", Value.toStdString());
        Ini.UpdateFile();
        QVERIFY(!Ini.Modified());
        const struct stat New = StatOf(Target);
        // The old file still exists while its successor is written, so the two cannot share an
        // inode number.
        QCOMPARE(New.st_ino != Old.st_ino, Replaced); // every write is a new file, renamed
        QCOMPARE(Bytes(Target), QByteArray(Before).replace("abc", Value));
        QCOMPARE(QFileInfo(Link).isSymLink(), true);
        // The two are real.ini and link.ini; Hidden makes a left-over temporary file with a
        // leading dot count too.
        QCOMPARE(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
    }
};
ZQ_TEST(TstIniFileRewrite)

#include "tst_inifile_rewrite.moc"
