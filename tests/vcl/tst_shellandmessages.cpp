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

class TstWindows : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

    TShellResult Open(const char* Operation, const QByteArray& File) {
        return ShellExecuteA(nullptr, Operation, File.constData(), nullptr, nullptr, SW_SHOW);
    }

private slots:
    void init() { qunsetenv("VCL_OPENER"); }

    void openPassesOneArgument_data() {
        const QByteArray Marker = QFile::encodeName(Dir.filePath(QStringLiteral("ran")));
        QTest::addColumn<QByteArray>("File");
        QTest::addColumn<QString>("Argument");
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
        F.write(QStringLiteral("#!/bin/sh\nwhile [ ! -e '%1' ]; do sleep 0.05; done\n"
                               "printf '%s' \"$1\" > '%2'\n")
                    .arg(Gate, Log)
                    .toUtf8());
        F.close();
        F.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("VCL_OPENER", QFile::encodeName(Script));
        QVERIFY(Open("open", "http://x/later") > 32);
        QVERIFY(!QFile::exists(Log));
        QFile(Gate).open(QIODevice::WriteOnly);
        QVERIFY(zqtest::WaitFor([&] { return QFile::exists(Log); }));
        QFile Opened(Log);
        QVERIFY(zqtest::WaitFor([&] { return Opened.size() > 0; }));
        QVERIFY(Opened.open(QIODevice::ReadOnly));
        QCOMPARE(Opened.readAll(), QByteArray("http://x/later"));
    }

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
        zqtest::RecordingOpener Recorder;
        if (Opener == "broken") {
            QFile Script(Dir.filePath(QStringLiteral("broken-opener")));
            QVERIFY(Script.open(QIODevice::WriteOnly));
            Script.write("#!/nonexistent/interpreter\n");
            Script.close();
            Script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            Opener = QFile::encodeName(Script.fileName());
        }
        if (!Opener.isEmpty())
            qputenv("VCL_OPENER", Opener);
        QVERIFY(Open(Operation.constData(), File) <= 32);
        QTest::qWait(200);
        QVERIFY(Recorder.Calls().empty());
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
        std::function<QString()> Text;
        std::function<void(const QString&)> SetText;
        QWidget* Target = nullptr;
        if (Kind == QLatin1String("combo")) {
            auto* C = new QComboBox(&Form);
            C->setEditable(true);
            Target = C;
            Text = [C] { return C->currentText(); };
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

        Clipboard->clear();
        QCOMPARE(SendMessageA(Target, MsgCut, 0, 0), 0);
        QCOMPARE(Clipboard->text(), QStringLiteral("two words"));
        QCOMPARE(Text(), QString());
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
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        QCOMPARE(SendMessageA(&List, MsgPaste, 0, 0), 0);
        QCOMPARE(SendMessageA(&List, MsgCut, 0, 0), 0);
        QCOMPARE(List.currentText(), QStringLiteral("only"));
        QWidget Plain;
        QCOMPARE(SendMessageA(&Plain, MsgCopy, 0, 0), 0);
        QCOMPARE(SendMessageA(nullptr, MsgCopy, 0, 0), 0);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
    }
};
ZQ_TEST(TstWindows)

#include "tst_shellandmessages.moc"
