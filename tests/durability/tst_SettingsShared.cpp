// The settings file shared by several IDEs: the three-way merge, and two settings keepers over
// one file driven through the add-in's real engine store.
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "HostServices.h"
#include "IniFile.h"
#include "SearchEngineFrm.h"
#include "SearchEngines.h"
#include "SettingsKeeper.h"
#include "SettingsMerge.h"
#include "TestMain.h"
#include "TestSupport.h"

namespace {
std::unique_ptr<TMemIniFile> FromText(const QString& Text) {
    auto F = std::make_unique<TMemIniFile>("");
    F->SetText(FromWide(Text));
    return F;
}

// The keeper IDEIniFile hands out, as the IDE does: fresh for every use.
TSettingsKeeper* Current = nullptr;
TCustomIniFile* CurrentSettings() {
    return Current ? &Current->Fresh() : nullptr;
}

QByteArray Read(const QString& Path) {
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}
} // namespace

class TstSettingsShared : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QStringList FReports;

    std::unique_ptr<TSettingsKeeper> Keeper(const QString& File) {
        return std::make_unique<TSettingsKeeper>(
            File, [this](const QString& M) { FReports << M; }, nullptr);
    }
    // The add-in's engine list as the IDE of K sees it, changed by Edit and stored.
    static void EditEngines(TSettingsKeeper& K, const std::function<void(TStringList&)>& Edit) {
        Current = &K;
        TStringList List;
        LoadSearchEngines(List);
        Edit(List);
        SaveSearchEngines(List);
        Current = nullptr;
    }
    static QStringList Engines(TSettingsKeeper& K) {
        Current = &K;
        TStringList List;
        LoadSearchEngines(List);
        Current = nullptr;
        QStringList Out;
        for (const AnsiString& L : List.Lines())
            Out << ToWide(L);
        return Out;
    }
    QString StartingFile(const QString& Name) {
        const QString Path = FDir.filePath(Name);
        TMemIniFile F(FromWide(Path));
        F.SetText("; shared settings\n[Options]\nStatusBar=1\n[Zenquil SearchEngines]\n"
                  "One=http://one/?q=%s\nTwo=http://two/?q=%s\nThree=http://three/?q=%s\n");
        F.UpdateFile();
        return Path;
    }

private slots:
    void init() {
        IDEIniFile = &CurrentSettings;
        FReports.clear();
    }
    void cleanup() { IDEIniFile = nullptr; }

    void merge_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("ours");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("merged");
        const QString Base = "[E]\na=1\nb=2\nc=3\n";
        QTest::newRow("both add") << Base << "[E]\na=1\nb=2\nc=3\nx=9\n"
                                  << "[E]\na=1\nb=2\nc=3\ny=8\n"
                                  << "[E]\na=1\nb=2\nc=3\nx=9\ny=8\n";
        QTest::newRow("each changes a key") << Base << "[E]\na=10\nb=2\nc=3\n"
                                            << "[E]\na=1\nb=20\nc=3\n"
                                            << "[E]\na=10\nb=20\nc=3\n";
        QTest::newRow("both change a key: ours is later") << Base << "[E]\na=1\nb=ours\nc=3\n"
                                                          << "[E]\na=1\nb=theirs\nc=3\n"
                                                          << "[E]\na=1\nb=ours\nc=3\n";
        QTest::newRow("ours removes, theirs changes another") << Base << "[E]\na=1\nc=3\n"
                                                              << "[E]\na=1\nb=2\nc=30\n"
                                                              << "[E]\na=1\nc=30\n";
        QTest::newRow("ours removes what theirs changed") << Base << "[E]\na=1\nc=3\n"
                                                          << "[E]\na=1\nb=20\nc=3\n"
                                                          << "[E]\na=1\nc=3\n";
        QTest::newRow("theirs removes what ours changed") << Base << "[E]\na=1\nb=20\nc=3\n"
                                                          << "[E]\na=1\nc=3\n"
                                                          << "[E]\na=1\nb=20\nc=3\n";
        QTest::newRow("ours inserts at the front") << Base << "[E]\nx=9\na=1\nb=2\nc=3\n"
                                                   << "[E]\na=1\nb=2\nc=3\ny=8\n"
                                                   << "[E]\nx=9\na=1\nb=2\nc=3\ny=8\n";
        QTest::newRow("ours reorders, theirs adds") << Base << "[E]\nc=3\na=1\nb=2\n"
                                                    << "[E]\na=1\ny=8\nb=2\nc=3\n"
                                                    << "[E]\nc=3\na=1\ny=8\nb=2\n";
        QTest::newRow("ours renames in letter case") << Base << "[E]\nA=1\nb=2\nc=3\n"
                                                     << Base << "[E]\nA=1\nb=2\nc=3\n";
        QTest::newRow("ours erases the section, theirs adds to it") << Base << ""
                                                                    << "[E]\na=1\nb=2\nc=3\ny=8\n"
                                                                    << "[E]\ny=8\n";
        QTest::newRow("ours adds a section") << Base << "[E]\na=1\nb=2\nc=3\n[New]\nk=v\n"
                                             << "[E]\na=1\nb=2\nc=3\n[T]\nt=1\n"
                                             << "[E]\na=1\nb=2\nc=3\n[T]\nt=1\n\n[New]\nk=v\n";
        QTest::newRow("theirs' comments and other sections stay")
            << Base << "[E]\na=1\nb=2\nc=3\nx=9\n"
            << "; theirs\n[E]\n; keep me\na=1\nb=2\nc=3\n[Other]\n  odd = spacing\n"
            << "; theirs\n[E]\n; keep me\na=1\nb=2\nc=3\nx=9\n[Other]\n  odd = spacing\n";
        QTest::newRow("nothing changed here") << Base << Base << "[E]\nz=26\n"
                                              << "[E]\nz=26\n";
    }
    void merge() {
        QFETCH(QString, base);
        QFETCH(QString, ours);
        QFETCH(QString, theirs);
        QFETCH(QString, merged);
        const auto B = FromText(base);
        const auto O = FromText(ours);
        const auto T = FromText(theirs);
        MergeSettings(*B, *O, *T);
        QCOMPARE(ToWide(T->ToText()), merged);
    }

    // Two IDEs read the same file, each adds an engine through the add-in's store, which
    // erases and rewrites the whole list; each saves; neither loses the other's engine.
    void twoKeepersAddEngines() {
        const QString File = StartingFile("two.ini");
        auto A = Keeper(File);
        auto B = Keeper(File);
        EditEngines(*A, [](TStringList& L) { L.SetValues("FromA", "http://a/?q=%s"); });
        EditEngines(*B, [](TStringList& L) {
            L.SetValues("FromB", "http://b/?q=%s");
            L.Delete(L.IndexOfName("One"));
            L.SetValues("Two", "http://two.b/?q=%s");
        });
        QVERIFY(A->Flush());
        QVERIFY(B->Flush());
        // B's new engine follows the one it followed in B's list.
        const QStringList Expected{"Two=http://two.b/?q=%s", "Three=http://three/?q=%s",
                                   "FromB=http://b/?q=%s", "FromA=http://a/?q=%s"};
        TMemIniFile Disk(FromWide(File));
        QCOMPARE(ToWide(Disk.ReadString("Options", "StatusBar", "")), QString("1"));
        QCOMPARE(Engines(*B), Expected);
        QCOMPARE(Engines(*A), Expected); // A takes in B's save when it next uses the file
        QVERIFY(Read(File).startsWith("; shared settings\n"));

        // The same engine changed by both: the later save wins; A's other change stays.
        EditEngines(*A, [](TStringList& L) {
            L.SetValues("Three", "http://three.a/?q=%s");
            L.Insert(0, "Zero=http://zero/?q=%s");
        });
        EditEngines(*B, [](TStringList& L) { L.SetValues("Three", "http://three.b/?q=%s"); });
        QVERIFY(B->Flush());
        QVERIFY(A->Flush());
        const QStringList Later{"Zero=http://zero/?q=%s", "Two=http://two.b/?q=%s",
                                "Three=http://three.a/?q=%s", "FromB=http://b/?q=%s",
                                "FromA=http://a/?q=%s"};
        QCOMPARE(Engines(*B), Later);
        QCOMPARE(Engines(*A), Later);
        QVERIFY(FReports.isEmpty());
    }

    // The Configure dialog loads the list as it opens and stores its own list as it closes
    // with OK; an engine another IDE saved meanwhile is neither in the dialog nor lost.
    void engineSavedElsewhereWhileTheDialogIsOpen() {
        const QString File = StartingFile("dialog.ini");
        auto A = Keeper(File);
        auto B = Keeper(File);
        Current = A.get();
        auto* Dialog = TComponent::Create<TSearchEngineForm>(nullptr);
        bool Answered = false;
        zqtest::AnswerNextModal([&](QWidget* M) {
            if (M != Dialog)
                return;
            EditEngines(*B, [](TStringList& L) { L.SetValues("FromB", "http://b/?q=%s"); });
            Current = A.get();
            QVERIFY(B->Flush());
            zqtest::WaitFor([] { return false; }, 3 * TSettingsKeeper::PollMs);
            QTest::mouseClick(Dialog->btnOk, Qt::LeftButton);
            Answered = true;
        });
        QCOMPARE(Dialog->ShowModal(), int(mrOk));
        TComponent::Free(Dialog);
        QVERIFY(Answered);
        QVERIFY(A->Flush());
        const QStringList Expected{"One=http://one/?q=%s", "Two=http://two/?q=%s",
                                   "Three=http://three/?q=%s", "FromB=http://b/?q=%s"};
        QCOMPARE(Engines(*A), Expected);
        QCOMPARE(Engines(*B), Expected);
    }

    // A change of another IDE reaches a keeper with nothing of its own to write at its next
    // poll; one with changes of its own merges it in memory and keeps its changes pending.
    void othersChangesAreTakenIn() {
        const QString File = StartingFile("poll.ini");
        auto A = Keeper(File);
        auto B = Keeper(File);
        A->File().WriteString("Options", "FromA", "1");
        QVERIFY(A->Flush());
        QVERIFY(zqtest::WaitFor([&] { return B->File().ValueExists("Options", "FromA"); },
                                5 * TSettingsKeeper::PollMs));
        QVERIFY(!B->File().Modified());
        B->File().WriteString("Options", "FromB", "1");
        A->File().WriteString("Options", "FromA", "2");
        QVERIFY(A->Flush());
        B->Refresh();
        QCOMPARE(B->File().ReadString("Options", "FromA", ""), AnsiString("2"));
        QVERIFY(B->File().Modified());
        QVERIFY(!Read(File).contains("FromB"));
        QVERIFY(B->Flush());
        QVERIFY(Read(File).contains("FromB=1"));
    }

    // A save waits for another holder of the lock instead of writing beside it.
    void saveWaitsForTheLock() {
        const QString File = StartingFile("lock.ini");
        auto A = Keeper(File);
        const QString Lock = QFileInfo(File).canonicalFilePath() + ".lock";
        const int Fd =
            ::open(QFile::encodeName(Lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        QVERIFY(Fd >= 0);
        QCOMPARE(::flock(Fd, LOCK_EX), 0);
        std::thread Holder([Fd] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            ::flock(Fd, LOCK_UN);
        });
        A->File().WriteString("Options", "Waited", "1");
        QElapsedTimer T;
        T.start();
        const bool Written = A->Flush();
        const qint64 Waited = T.elapsed();
        Holder.join();
        ::close(Fd);
        QVERIFY(Written);
        QVERIFY2(Waited >= 350, qPrintable(QString::number(Waited)));
        QVERIFY(Read(File).contains("Waited=1"));
    }

    // While another program holds the lock the window goes on: the writes from the timer try
    // again without waiting, a lock held too long is reported once, and the change is written
    // as soon as the lock is let go. No lock file stays behind.
    void aHeldLockHoldsNothingUp() {
        const QString File = StartingFile("held.ini");
        auto A = Keeper(File);
        const QString Lock = File + ".lock";
        const int Fd =
            ::open(QFile::encodeName(Lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        QVERIFY(Fd >= 0);
        QCOMPARE(::flock(Fd, LOCK_EX), 0);
        A->File().WriteString("Options", "Held", "1");

        // The longest time the event loop went without running a 10 ms timer.
        qint64 Longest = 0;
        QElapsedTimer Since;
        QTimer Tick;
        Tick.setInterval(10);
        connect(&Tick, &QTimer::timeout, [&] { Longest = std::max(Longest, Since.restart()); });
        Since.start();
        Tick.start();
        QVERIFY(zqtest::WaitFor([&] { return !FReports.isEmpty(); },
                                TSettingsKeeper::LockWaitMs + 3000));
        QVERIFY2(FReports[0].contains("another program keeps its lock file " + Lock + " locked"),
                 qPrintable(FReports[0]));
        QVERIFY(!Read(File).contains("Held=1"));
        ::close(Fd); // lets go of the lock
        QVERIFY(zqtest::WaitFor([&] { return Read(File).contains("Held=1"); },
                                3 * TSettingsKeeper::RetryMs));
        Tick.stop();
        QVERIFY2(Longest < 1000, qPrintable(QString::number(Longest)));
        QCOMPARE(FReports.size(), 2);
        QVERIFY(FReports[1].contains("is written again"));
        QVERIFY(!QFile::exists(Lock));
    }

    // A file no one may write stays as it was, root included; the change is written once
    // the file may be written again.
    void readOnlyFileIsLeftAlone() {
        const QString File = StartingFile("readonly.ini");
        const QByteArray Before = Read(File);
        QCOMPARE(::chmod(QFile::encodeName(File).constData(), 0444), 0);
        auto A = Keeper(File);
        A->File().WriteString("Options", "StatusBar", "0");
        QVERIFY(!A->Flush());
        QCOMPARE(FReports.size(), 1);
        QVERIFY2(FReports[0].contains("the file is read-only"), qPrintable(FReports[0]));
        QCOMPARE(Read(File), Before);
        QCOMPARE(A->File().ReadString("Options", "StatusBar", ""), AnsiString("0"));
        QCOMPARE(::chmod(QFile::encodeName(File).constData(), 0644), 0);
        QVERIFY(A->Flush());
        QVERIFY(Read(File).contains("StatusBar=0"));
    }

    // An add-in saving the IDE's settings file itself gets the keeper's write: a read-only
    // file stays as it was, the change is kept, and another IDE's change is merged, not lost.
    void anAddInsSaveIsTheKeepersWrite() {
        const QString File = StartingFile("addin.ini");
        auto A = Keeper(File);
        auto B = Keeper(File);
        B->File().WriteString("Options", "FromB", "1");
        QVERIFY(B->Flush());
        QCOMPARE(::chmod(QFile::encodeName(File).constData(), 0444), 0);
        const QByteArray Before = Read(File);
        Current = A.get();
        IDEIniFile()->WriteString("Options", "FromAddIn", "1");
        IDEIniFile()->UpdateFile();
        QCOMPARE(Read(File), Before);
        QCOMPARE(FReports.size(), 1);
        QVERIFY2(FReports[0].contains("the file is read-only"), qPrintable(FReports[0]));
        QCOMPARE(::chmod(QFile::encodeName(File).constData(), 0644), 0);
        IDEIniFile()->UpdateFile();
        Current = nullptr;
        QVERIFY(Read(File).contains("FromAddIn=1"));
        QVERIFY(Read(File).contains("FromB=1"));
    }

    // Temporaries of killed saves go when a keeper starts; nothing else does.
    void staleTemporariesAreRemoved() {
        const QString File = StartingFile("stale.ini");
        const QStringList Stale{File + ".0123abcd~", File + ".ffffffff~"};
        const QStringList Kept{File + ".notmine~", File + ".0123abcd", FDir.filePath("x.0123abcd~"),
                               File + ".0123ABCD~"};
        for (const QString& P : Stale + Kept) {
            QFile F(P);
            QVERIFY(F.open(QIODevice::WriteOnly));
            F.write("[half");
        }
        auto A = Keeper(File);
        for (const QString& P : Stale)
            QVERIFY2(!QFile::exists(P), qPrintable(P));
        for (const QString& P : Kept)
            QVERIFY2(QFile::exists(P), qPrintable(P));
    }

    // A first save killed half-way, before there was a file: its temporary goes with the
    // first write.
    void aFirstSavesTemporaryGoesWithTheFirstWrite() {
        const QString File = FDir.filePath("first.ini");
        const QString Stale = File + ".0123abcd~";
        {
            QFile F(Stale);
            QVERIFY(F.open(QIODevice::WriteOnly));
            F.write("[half");
        }
        auto A = Keeper(File);
        A->File().WriteBool("Options", "StatusBar", false);
        QVERIFY(A->Flush());
        QVERIFY(!QFile::exists(Stale));
        QVERIFY(Read(File).contains("StatusBar=0"));
    }
};
ZQ_TEST(TstSettingsShared)

#include "tst_SettingsShared.moc"
