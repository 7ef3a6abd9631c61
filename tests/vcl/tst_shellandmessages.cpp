// The shell's "open" against a recording opener, and the edit messages through the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "ShellAndMessages.h"
#include "TestMain.h"
#include "TestSupport.h"

// Opens addresses through an opener program and sends edit messages to real Qt controls. The
// opener is chosen through VCL_OPENER, and the test's own scripts talk to it through files in Dir:
// they note their argument, wait for a gate file or leave a sign that they are ending. Dir lasts
// as long as the test object, so such files outlive a row and are removed before a later row waits
// for them. The edit tests need no opener; they compare the control's text with the clipboard.
class TstWindows : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

    TShellResult Open(const char* Operation, const QByteArray& File) {
        return ShellExecuteA(nullptr, Operation, File.constData(), nullptr, nullptr, SW_SHOW);
    }

private slots:
    // Qt Test calls this before each test function and each data row, so an opener set by one row
    // cannot reach the next.
    void init() { qunsetenv("VCL_OPENER"); }

    void openPassesOneArgument_data() {
        // The file a shell would create if it ran the commands hidden in the rows below.
        const QByteArray Marker = QFile::encodeName(Dir.filePath(QStringLiteral("ran")));
        QTest::addColumn<QByteArray>("File");
        QTest::addColumn<QString>("Argument");
        // For rows whose address must arrive unchanged, the expected argument is the address
        // itself.
        auto Same = [](const char* Name, const QByteArray& F) {
            QTest::newRow(Name) << F << QString::fromUtf8(F);
        };
        Same("plain", "https://example.org/search?q=two+words");
        Same("semicolon", "http://x/;touch " + Marker);
        Same("substitution", "http://x/?q=$(touch " + Marker + ")`touch " + Marker + "`");
        Same("spaces", "http://x/a b  c ");
        Same("quotes", "http://x/?q=\"it's\"");
        Same("ampersand", "http://x/?a=1&b=2&touch " + Marker);
        Same("mail", "mailto:someone@example.org?subject=Web Search");
        Same("utf-8", "http://x/?q=\xc3\xa9t\xc3\xa9");
        // Not an option of the opener, however it is spelt.
        QTest::newRow("leading dash") << QByteArray("--help") << QStringLiteral("./--help");
    }
    void openPassesOneArgument() {
        QFETCH(QByteArray, File);
        QFETCH(QString, Argument);
        zqtest::RecordingOpener Opener;
        // ShellExecute tells success by a value above 32; values up to 32 are errors.
        QVERIFY(Open("open", File) > 32);
        QVERIFY(Opener.WaitForCalls(1));
        QCOMPARE(Opener.Calls(), std::vector<QStringList>{{Argument}});
        QVERIFY(!QFile::exists(Dir.filePath(QStringLiteral("ran"))));
    }

    // The opener named by VCL_OPENER blocks until the test lets it go: ShellExecuteA has
    // returned long before.
    void openDoesNotWaitForOpener() {
        const QString Gate = Dir.filePath(QStringLiteral("gate"));
        const QString Log = Dir.filePath(QStringLiteral("opened"));
        const QString Script = Dir.filePath(QStringLiteral("opener"));
        QFile F(Script);
        QVERIFY(F.open(QIODevice::WriteOnly));
        // arg() fills in %1 and %2 and leaves %s for the script's printf, which writes the address
        // without a newline and without reading a % in it as a format.
        F.write(QStringLiteral("#!/bin/sh\nwhile [ ! -e '%1' ]; do sleep 0.05; done\n"
                               "printf '%s' \"$1\" > '%2'\n")
                    .arg(Gate, Log)
                    .toUtf8());
        // Closing flushes the script, and Linux can refuse to execute a file that is still open
        // for writing.
        F.close();
        F.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("VCL_OPENER", QFile::encodeName(Script));
        QVERIFY(Open("open", "http://x/later") > 32);
        // This cannot depend on timing: the script writes the log after the gate appears, and
        // nothing has made the gate yet.
        QVERIFY(!QFile::exists(Log));
        // Opening for writing creates the empty gate file, and the temporary QFile closes it at
        // the end of the statement.
        QFile(Gate).open(QIODevice::WriteOnly);
        QVERIFY(zqtest::WaitFor([&] { return QFile::exists(Log); }));
        QFile Opened(Log);
        // The shell creates the log before printf fills it, so a file that exists may still be
        // empty.
        QVERIFY(zqtest::WaitFor([&] { return Opened.size() > 0; }));
        QVERIFY(Opened.open(QIODevice::ReadOnly));
        QCOMPARE(Opened.readAll(), QByteArray("http://x/later"));
    }

    // An empty Opener leaves the recorder's setting alone, and "broken" stands for a script that
    // the test writes itself, since its path depends on Dir.
    void openFailures_data() {
        QTest::addColumn<QByteArray>("Operation");
        QTest::addColumn<QByteArray>("File");
        QTest::addColumn<QByteArray>("Opener");
        QTest::newRow("other operation")
            << QByteArray("print") << QByteArray("http://x/") << QByteArray();
        QTest::newRow("empty file") << QByteArray("open") << QByteArray() << QByteArray();
        QTest::newRow("no opener")
            << QByteArray("open") << QByteArray("http://x/") << QByteArray("/nonexistent/opener");
        // Found, but it cannot run: its interpreter does not exist.
        QTest::newRow("opener that cannot run")
            << QByteArray("open") << QByteArray("http://x/") << QByteArray("broken");
    }
    void openFailures() {
        QFETCH(QByteArray, Operation);
        QFETCH(QByteArray, File);
        QFETCH(QByteArray, Opener);
        // Made before VCL_OPENER is set below, so nothing its constructor does can override the
        // row's opener.
        zqtest::RecordingOpener Recorder;
        if (Opener == "broken") {
            QFile Script(Dir.filePath(QStringLiteral("broken-opener")));
            QVERIFY(Script.open(QIODevice::WriteOnly));
            // The file exists and is executable, so looking for it succeeds; the failure comes
            // when the system tries to start it.
            Script.write("#!/nonexistent/interpreter\n");
            Script.close();
            Script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            Opener = QFile::encodeName(Script.fileName());
        }
        if (!Opener.isEmpty())
            qputenv("VCL_OPENER", Opener);
        QVERIFY(Open(Operation.constData(), File) <= 32);
        // An opener started by mistake needs time to record its call; checked at once, the list
        // would be empty either way.
        QTest::qWait(200);
        QVERIFY(Recorder.Calls().empty());
    }

    // An opener script of the test's own: Body runs after it has noted its argument in "opened".
    QByteArray MakeOpener(const QByteArray& Body) {
        // One name serves every call, so a new script overwrites the last. An empty result means
        // that the script could not be written.
        const QString Script = Dir.filePath(QStringLiteral("watched-opener"));
        QFile F(Script);
        if (!F.open(QIODevice::WriteOnly))
            return {};
        F.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(Dir.path()) + "/opened'\n" +
                Body + "\n");
        F.close();
        F.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Files of an earlier row would mislead: an old "opened" ends the wait for the start at
        // once, and an old "gate" lets a waiting script run straight through.
        QFile::remove(Dir.filePath(QStringLiteral("opened")));
        QFile::remove(Dir.filePath(QStringLiteral("gate")));
        return QFile::encodeName(Script);
    }

    // How the opener ends is told only when it failed, and only while the watch lasts. The
    // "done" file is written just before the opener ends, so once it is there and the events
    // that follow have run, a report that was going to come has come.
    void watchedOpenerReportsFailures_data() {
        QTest::addColumn<QByteArray>("Body");
        QTest::addColumn<int>("WatchMs");
        QTest::addColumn<QList<int>>("Reported");
        // Put in front of the exit, so the file is there whichever way the script then ends.
        const QByteArray Done = "touch '" + QFile::encodeName(Dir.path()) + "/done'; ";
        QTest::newRow("success") << Done + "exit 0" << 20000 << QList<int>{};
        QTest::newRow("no program for it") << Done + "exit 3" << 20000 << QList<int>{3};
        QTest::newRow("program failed") << Done + "exit 4" << 20000 << QList<int>{4};
        // $$ is the script's own process, so it ends by signal 9 without an exit code. The report
        // follows the shell's convention of 128 plus the signal, here 137.
        QTest::newRow("killed") << Done + "kill -9 $$" << 20000 << QList<int>{128 + 9};
        // A failure after the watch has ended is the browser's business, not the opener's.
        QTest::newRow("after the watch") << "while [ ! -e '" + QFile::encodeName(Dir.path()) +
                                                "/gate' ]; do sleep 0.05; done; " + Done + "exit 4"
                                         << 300 << QList<int>{};
    }
    void watchedOpenerReportsFailures() {
        QFETCH(QByteArray, Body);
        QFETCH(int, WatchMs);
        QFETCH(QList<int>, Reported);
        const QString DoneFile = Dir.filePath(QStringLiteral("done"));
        // MakeOpener removes "opened" and "gate" but not this one; left from the row before, it
        // would end the wait below too early.
        QFile::remove(DoneFile);
        qputenv("VCL_OPENER", MakeOpener(Body));
        QObject Context;
        QList<int> Codes;
        QVERIFY(OpenAndWatchOpener(
                    &Context, "http://x/watched", [&](int C) { Codes << C; }, WatchMs) > 32);
        QVERIFY(zqtest::WaitFor([&] { return QFile::exists(Dir.filePath("opened")); }));
        // Picks the row with the 300 ms watch. It waits 500 ms in all, so the watch is over before
        // the gate lets the script fail with 4.
        if (WatchMs < 1000) {
            QTest::qWait(WatchMs + 200);
            QFile(Dir.filePath(QStringLiteral("gate"))).open(QIODevice::WriteOnly);
        }
        QVERIFY(zqtest::WaitFor([&] { return QFile::exists(DoneFile); }));
        // Waits for one report more than expected and ignores the outcome. A row that passes
        // therefore uses the full 500 ms, which gives a late or second report the chance to show
        // up in the comparison.
        zqtest::WaitFor([&] { return Codes.size() > Reported.size(); }, 500);
        QCOMPARE(Codes, Reported);
    }

    // The watch goes with its context; the opener is not stopped, and nothing is reported.
    void openerOutlivesTheWatch() {
        const QString Gate = Dir.filePath(QStringLiteral("gate"));
        const QString Later = Dir.filePath(QStringLiteral("later"));
        // Exit code 4 would be reported if the watch still lasted, so an empty list at the end
        // means something.
        qputenv("VCL_OPENER", MakeOpener("while [ ! -e '" + QFile::encodeName(Gate) +
                                         "' ]; do sleep 0.05; done; touch '" +
                                         QFile::encodeName(Later) + "'; exit 4"));
        QList<int> Codes;
        {
            // The block destroys Context while the script is held at the gate. The wait inside
            // makes sure that the script has started by then.
            QObject Context;
            QVERIFY(OpenAndWatchOpener(&Context, "http://x/", [&](int C) { Codes << C; }) > 32);
            QVERIFY(zqtest::WaitFor([&] { return QFile::exists(Dir.filePath("opened")); }));
        }
        QFile(Gate).open(QIODevice::WriteOnly);
        // The script touches this file after the gate opens, so its presence proves that the
        // opener survived the end of the watch.
        QVERIFY(zqtest::WaitFor([&] { return QFile::exists(Later); }));
        QTest::qWait(200);
        QVERIFY(Codes.isEmpty());
    }

    // Copy, cut, undo and paste, sent to the control as the add-in sends them.
    void editMessages_data() {
        QTest::addColumn<QString>("Kind");
        QTest::newRow("combo box") << "combo";
        QTest::newRow("line edit") << "edit";
        QTest::newRow("memo") << "memo";
    }
    void editMessages() {
        QFETCH(QString, Kind);
        QWidget Form;
        // Text and SetText hide which control is used, so the same steps serve the three kinds.
        // Form owns the control and deletes it.
        std::function<QString()> Text;
        std::function<void(const QString&)> SetText;
        QWidget* Target = nullptr;
        if (Kind == QLatin1String("combo")) {
            auto* C = new QComboBox(&Form);
            C->setEditable(true);
            Target = C;
            Text = [C] { return C->currentText(); };
            // Selects everything after setting the text, because copy and cut act on the selection
            // and paste replaces it.
            SetText = [C](const QString& T) {
                C->setEditText(T);
                C->lineEdit()->selectAll();
            };
        } else if (Kind == QLatin1String("edit")) {
            auto* E = new QLineEdit(&Form);
            Target = E;
            Text = [E] { return E->text(); };
            SetText = [E](const QString& T) {
                E->setText(T);
                E->selectAll();
            };
        } else {
            auto* M = new QPlainTextEdit(&Form);
            Target = M;
            Text = [M] { return M->toPlainText(); };
            SetText = [M](const QString& T) {
                M->setPlainText(T);
                M->selectAll();
            };
        }
        QClipboard* Clipboard = QApplication::clipboard();
        SetText(QStringLiteral("two words"));
        QCOMPARE(SendMessageA(Target, MsgCopy, 0, 0), 0);
        QCOMPARE(Clipboard->text(), QStringLiteral("two words"));

        // Emptied so that the text found after the cut cannot be left from the copy.
        Clipboard->clear();
        QCOMPARE(SendMessageA(Target, MsgCut, 0, 0), 0);
        QCOMPARE(Clipboard->text(), QStringLiteral("two words"));
        QCOMPARE(Text(), QString());
        // A single undo must bring back the whole text that the cut removed.
        SendMessageA(Target, MsgUndo, 0, 0);
        QCOMPARE(Text(), QStringLiteral("two words"));

        Clipboard->setText(QStringLiteral("pasted"));
        SetText(QStringLiteral("old"));
        SendMessageA(Target, MsgPaste, 0, 0); // replaces the selection
        QCOMPARE(Text(), QStringLiteral("pasted"));

        SendMessageA(Target, 0x000C /* MsgSetText */, 0, 0); // not one of ours: ignored
        QCOMPARE(Text(), QStringLiteral("pasted"));
    }

    void editMessagesIgnoreOtherControls() {
        QComboBox List; // a drop-down list has no edit part
        List.addItem(QStringLiteral("only"));
        // Serves both ways: a paste that got through would show "kept" in a control, and a copy or
        // cut that got through would replace it here.
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        QCOMPARE(SendMessageA(&List, MsgPaste, 0, 0), 0);
        QCOMPARE(SendMessageA(&List, MsgCut, 0, 0), 0);
        QCOMPARE(List.currentText(), QStringLiteral("only"));
        QWidget Plain;
        QCOMPARE(SendMessageA(&Plain, MsgCopy, 0, 0), 0);
        // Without a target the message is dropped and the result is 0, as for a control that has
        // no text to edit.
        QCOMPARE(SendMessageA(nullptr, MsgCopy, 0, 0), 0);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
    }
};
ZQ_TEST(TstWindows)

#include "tst_shellandmessages.moc"
