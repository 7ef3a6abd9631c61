// Engines in and out of the Configure Search Engines dialog: Import of description files,
// Export into a folder, Add from Presets, and a name the list has already.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "DialogTest.h"
#include "EngineChoiceFrm.h"
#include "OpenSearch.h"
#include "SearchEngineFrm.h"
#include "TestMain.h"

using dlgtest::Rows;
using dlgtest::RunModal;

namespace {

// Tests the engine dialog by clicking its real buttons and answering the modal dialogs that open
// in between. Each answer is armed before the click that needs it, and where one dialog leads to
// another, the first answer arms the second just before it closes. Tests store their engines
// first, then open the form, and judge the outcome by the rows shown, the files in a temporary
// folder and the recorded exceptions. A fresh settings store and folder for each test keep them
// independent.
void WriteFile(const QString& Path, const QByteArray& Bytes) {
    QFile F(Path);
    if (!F.open(QIODevice::WriteOnly) || F.write(Bytes) != Bytes.size())
        qFatal("cannot write %s", qPrintable(Path));
}

// Both values go into the XML unescaped, so a name or template with & or < would give a malformed
// document. The {searchTerms} placeholder in a template is expected to show as %s in the engine
// list.
QByteArray Description(const QString& Name, const QString& Template) {
    return QStringLiteral("<OpenSearchDescription xmlns=\"http://a9.com/-/&#115;pec/opensearch/1.1/\">"
                          "<ShortName>%1</ShortName><Url type=\"text/html\" template=\"%2\"/>"
                          "</OpenSearchDescription>")
        .arg(Name, Template)
        .toUtf8();
}

// Answers the next file dialog with Files (names in Folder), or the folder itself when Files
// is empty; Then runs just before it closes, to arm the answer to what comes next.
void AnswerFileDialog(const QString& Folder, const QStringList& Files = {},
                      std::function<void()> Then = {}) {
    // Captures by copy, because the answer runs after this function has returned.
    zqtest::AnswerNextModal([=](QWidget* M) {
        auto* D = qobject_cast<QFileDialog*>(M);
        if (!D) {
            qWarning("not a file dialog: %s", M->metaObject()->className());
            return;
        }
        D->setDirectory(Folder);
        // Several names are typed as one quoted, space-separated line, such as "Docs.xml"
        // "Google-2.xml"; a single name goes in bare. Without names the field is left alone and
        // the dialog is accepted on the folder itself.
        if (!Files.isEmpty()) {
            QStringList Quoted;
            for (const QString& F : Files)
                Quoted << QLatin1Char('"') + F + QLatin1Char('"');
            // Typed, as the list of the folder may not have been read yet.
            auto* Edit = D->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!Edit) {
                qWarning("the file dialog has no name field");
                return;
            }
            Edit->setText(Files.size() == 1 ? Files.first() : Quoted.join(QLatin1Char(' ')));
        }
        if (Then)
            Then();
        // QFileDialog's accept is protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(D, "accept");
    });
}

// Answers the next engine chooser by ticking the rows named Tick (all when empty) and OK.
void AnswerChooser(const QStringList& Tick, QStringList* Offered = nullptr,
                   std::function<void()> Then = {}) {
    // Offered is copied as a pointer, so the list it points to must live until the chooser has
    // been answered.
    zqtest::AnswerNextModal([=](QWidget* M) {
        auto* C = dynamic_cast<TEngineChoiceForm*>(M);
        if (!C) {
            qWarning("not the chooser: %s", M->metaObject()->className());
            return;
        }
        for (int I = 0; I < C->lstvwChoices->topLevelItemCount(); ++I) {
            QTreeWidgetItem* Item = C->lstvwChoices->topLevelItem(I);
            if (Offered)
                *Offered << Item->text(0) + QLatin1Char('=') + Item->text(1);
            // Every row is set one way or the other, so ticks the chooser starts with do not
            // matter. Names in Tick must match the row exactly, letter case included.
            Item->setCheckState(0, Tick.isEmpty() || Tick.contains(Item->text(0)) ? Qt::Checked
                                                                                  : Qt::Unchecked);
        }
        if (Then)
            Then();
        QTest::mouseClick(C->btnOk, Qt::LeftButton);
    });
}

// Answers the question about a name the list has with the button captioned Button.
void AnswerConflict(const QString& Button, QString* Question) {
    // Any other dialog is left unanswered and Question stays empty, which the caller's comparison
    // then reports.
    zqtest::AnswerNextModal([=](QWidget* M) {
        auto* Box = qobject_cast<QMessageBox*>(M);
        if (!Box)
            return;
        *Question = Box->text();
        // The caption is compared with its ampersand, so callers pass "&Replace" and not
        // "Replace".
        for (QAbstractButton* B : Box->buttons())
            if (B->text() == Button)
                B->click();
    });
}

} // namespace

class TstSearchEngineImport : public QObject {
    Q_OBJECT
    std::unique_ptr<dlgtest::TTempSettings> Settings;
    TSearchEngineForm* F = nullptr;
    std::unique_ptr<QTemporaryDir> Dir;

    // Frees the form of an earlier call first, so there is at most one at a time. The pointer
    // stays owned by this class and is released in cleanup.
    TSearchEngineForm* Open() {
        TComponent::Free(F);
        F = TComponent::Create<TSearchEngineForm>(nullptr);
        F->show();
        return F;
    }
    QString Path(const QString& Name) const { return Dir->filePath(Name); }

private slots:
    void init() {
        zqtest::RecordedExceptions().clear();
        Settings = std::make_unique<dlgtest::TTempSettings>();
        Dir = std::make_unique<QTemporaryDir>();
    }
    void cleanup() {
        // F is nulled as the form is freed, or the next Open would free it a second time. The form
        // goes before the settings it was opened on.
        TComponent::Free(std::exchange(F, nullptr));
        Settings.reset();
        // Comes last because a failing QVERIFY returns at once and would skip the release above. A
        // test that provokes an exception must clear the list itself.
        QVERIFY(zqtest::RecordedExceptions().empty());
    }

    // Export writes one description per ticked engine into the folder chosen, keeping files
    // already there; importing them all gives the same engines, suggestions included.
    void exportThenImportGivesTheSameList() {
        // Chosen to strain the round trip: a letter outside ASCII, an & that XML must escape, an
        // encoded percent sign (%25) and an address with two %s.
        const QStringList Engines{"Google=https://www.google.com/search?q=%s",
                                  "Ärger & Co=https://ä.example/?a=1&q=%s&pw=100%25",
                                  "Docs=http://docs.example/find?q=%s&x=%s"};
        Settings->Store(Engines);
        Settings->Ini().WriteString(CIniSearchEngineSuggestions(), "Docs",
                                    "http://docs.example/ac?q=%s");
        // Takes the name the Google engine would be exported under, so the export has to move on
        // to Google-2.xml.
        WriteFile(Path("Google.xml"), "not mine to overwrite");
        Open();
        dlgtest::TModalWatchdog Watchdog;
        // The chooser comes first and the folder dialog second. An empty Tick exports all three
        // engines.
        AnswerChooser({}, nullptr, [this] { AnswerFileDialog(Dir->path()); });
        QTest::mouseClick(F->btnExport, Qt::LeftButton);
        QVERIFY(zqtest::RecordedExceptions().empty());
        QDir Folder(Dir->path());
        // Three new files beside the old one; "Ärger & Co" becomes Ärger-Co.xml.
        QCOMPARE(Folder.entryList(QDir::Files),
                 QStringList({"Docs.xml", "Google-2.xml", "Google.xml", "Ärger-Co.xml"}));
        QFile Mine(Path("Google.xml"));
        QVERIFY(Mine.open(QIODevice::ReadOnly));
        QCOMPARE(Mine.readAll(), QByteArray("not mine to overwrite"));
        QFile::remove(Path("Google.xml"));

        // Everything deleted, then imported back from the folder.
        while (F->lstvwSearchEngines->topLevelItemCount() > 0)
            QTest::mouseClick(F->btnDelete, Qt::LeftButton);
        AnswerFileDialog(Dir->path(), {"Docs.xml", "Google-2.xml", "Ärger-Co.xml"});
        QTest::mouseClick(F->btnImport, Qt::LeftButton);
        QVERIFY(!Watchdog.Fired());
        // Both sides are sorted because the files are named in another order than the engines were
        // stored: Docs comes first here, Google there.
        QStringList Imported = Rows(F->lstvwSearchEngines), Original = Engines;
        Imported.sort();
        Original.sort();
        QCOMPARE(Imported, Original);
        QVERIFY(F->btnDelete->isEnabled());
        QTest::mouseClick(F->btnOk, Qt::LeftButton);
        // Read only after OK. Exactly one line is expected, so the two engines without suggestions
        // must not gain an entry.
        QCOMPARE(zqtest::SectionLines(Settings->Ini(), "Zenquil Search Engine Suggestions"),
                 QStringList{"Docs=http://docs.example/ac?q=%s"});
    }

    // A name the list has already (letter case aside): replace that engine, keep both under a
    // numbered name, or skip the new one.
    void nameInTheListAsks_data() {
        QTest::addColumn<QString>("Button");
        QTest::addColumn<QStringList>("After");
        // "Docs (2)" is there to occupy the first free number, so keeping both has to arrive at 3.
        // Replacing keeps the listed spelling "Docs" and its place, while the engine kept beside
        // it retains its own spelling, "docs (3)".
        QTest::newRow("replace") << "&Replace"
                                 << QStringList{"Docs=https://new.example/?q=%s", "Docs (2)=x"};
        QTest::newRow("keep both") << "&Keep Both"
                                   << QStringList{"Docs=https://old.example/?q=%s", "Docs (2)=x",
                                                  "docs (3)=https://new.example/?q=%s"};
        QTest::newRow("skip") << "&Skip"
                              << QStringList{"Docs=https://old.example/?q=%s", "Docs (2)=x"};
    }
    void nameInTheListAsks() {
        QFETCH(QString, Button);
        QFETCH(QStringList, After);
        Settings->Store({"Docs=https://old.example/?q=%s", "Docs (2)=x"});
        WriteFile(Path("new.xml"), Description("docs", "https://new.example/?q={searchTerms}"));
        Open();
        QString Question;
        dlgtest::TModalWatchdog Watchdog;
        // Capturing by reference works because the click returns only after the dialogs have
        // closed, while Button and Question are still alive.
        AnswerFileDialog(Dir->path(), {"new.xml"}, [&] { AnswerConflict(Button, &Question); });
        QTest::mouseClick(F->btnImport, Qt::LeftButton);
        QVERIFY(!Watchdog.Fired());
        // The wording is the same for all three buttons: it quotes the listed spelling and already
        // names the number that keeping both would use.
        QCOMPARE(Question, QStringLiteral("The list has an engine named \"Docs\" already. Replace "
                                          "it, keep both (the new one as \"docs (3)\") or skip "
                                          "the new one?"));
        QCOMPARE(Rows(F->lstvwSearchEngines), After);
    }

    // A bad file refuses only itself, with the file and the reason; the good ones come in.
    void badFilesAreRefusedWithTheirReason() {
        Settings->Store({"A=a"});
        WriteFile(Path("good.xml"), Description("Good", "https://good.example/?q={searchTerms}"));
        WriteFile(Path("html.xml"), "<html><body>not a description</body></html>");
        WriteFile(Path("script.xml"), Description("Script", "javascript:alert({searchTerms})"));
        // A well-formed description with a valid address, so only its size can refuse it: 70000
        // letters in the name alone exceed 64 KiB, which is 65536 bytes.
        WriteFile(Path("huge.xml"), Description(QString(70000, QLatin1Char('x')),
                                                "https://x.example/?q={searchTerms}"));
        Open();
        dlgtest::TModalWatchdog Watchdog;
        AnswerFileDialog(Dir->path(), {"good.xml", "html.xml", "script.xml", "huge.xml"});
        QTest::mouseClick(F->btnImport, Qt::LeftButton);
        QVERIFY(!Watchdog.Fired());
        QCOMPARE(Rows(F->lstvwSearchEngines),
                 QStringList({"A=a", "Good=https://good.example/?q=%s"}));
        // The three refusals arrive together in one exception, not one each.
        QCOMPARE(zqtest::RecordedExceptions().size(), size_t(1));
        const QString Message = QString::fromStdString(zqtest::RecordedExceptions().front());
        // The message has been copied by now; without clearing the list, cleanup would fail the
        // test.
        zqtest::RecordedExceptions().clear();
        QVERIFY2(Message.startsWith(QLatin1String("Not imported:\n")), qPrintable(Message));
        for (const char* Expected :
             {"html.xml: The document is not an OpenSearch 1.1 description.",
              "script.xml: The description's address is not an http or https address",
              "huge.xml: The description is larger than 64 KiB."})
            QVERIFY2(Message.contains(QLatin1String(Expected)), qPrintable(Message));
        QVERIFY(!Message.contains(QLatin1String("good.xml")));
    }

    // The presets are the shipped description files, all of them over https; the ones ticked
    // are added as an import adds them.
    void presets() {
        const QDir Shipped(PresetFolder());
        const QStringList Files = Shipped.entryList({QStringLiteral("*.xml")}, QDir::Files);
        // Guards the count comparison below, which an empty or missing folder would otherwise pass
        // with 0 against 0.
        QVERIFY2(Files.size() >= 8, qPrintable(PresetFolder()));
        Settings->Store({"A=a"});
        Open();
        QStringList Offered;
        dlgtest::TModalWatchdog Watchdog;
        AnswerChooser({"cppreference", "Stack Overflow"}, &Offered);
        QTest::mouseClick(F->btnPresets, Qt::LeftButton);
        QVERIFY(!Watchdog.Fired());
        QCOMPARE(Offered.size(), Files.size()); // every file is a working preset
        // Section 1 onwards is everything after the first equals sign, so an address with more of
        // them, as in ?search=%s, stays whole.
        for (const QString& O : Offered)
            QVERIFY2(O.section(QLatin1Char('='), 1).startsWith(QLatin1String("https://")),
                     qPrintable(O));
        QStringList Sorted = Offered;
        // Compares names only and ignores case, so cppreference sorts before Stack Overflow; by
        // character code the capital S would come first.
        std::sort(Sorted.begin(), Sorted.end(), [](const QString& X, const QString& Y) {
            return X.section(QLatin1Char('='), 0, 0)
                       .compare(Y.section(QLatin1Char('='), 0, 0), Qt::CaseInsensitive) < 0;
        });
        QCOMPARE(Offered, Sorted);
        QCOMPARE(Rows(F->lstvwSearchEngines),
                 QStringList({"A=a",
                              "cppreference=https://en.cppreference.com/mwiki/"
                              "index.php?search=%s",
                              "Stack Overflow=https://stackoverflow.com/search?q=%s"}));
    }
};

ZQ_TEST(TstSearchEngineImport)
#include "tst_SearchEngineImport.moc"
