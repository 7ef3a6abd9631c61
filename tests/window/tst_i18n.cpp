// The German catalogue: complete, every text of the window translated, and the section and key
// names of the settings and desktop files the same as in English, so that a German IDE reads
// what an English one wrote (and the other way round) without losing engines or state.
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QXmlStreamReader>

#include "EngineChoiceFrm.h"
#include "SearchAboutFrm.h"
#include "SearchEditFrm.h"
#include "SearchEngineFrm.h"
#include "TestMain.h"
#include "tst_zenquilform.h"

using namespace zqwindow;

namespace {

// The German catalogue the IDE loads, installed for one scope.
class GermanTexts {
public:
    // The translator is installed only if the catalogue loaded, because && stops at a failed load.
    // FLoaded is true only when both steps worked, so a test checks Loaded() before it relies on
    // German texts.
    GermanTexts() {
        FLoaded = FTranslator.load(QStringLiteral(ZENQUIL_TRANSLATIONS_DIR "/zenquil_de.qm")) &&
                  QCoreApplication::installTranslator(&FTranslator);
    }
    // The application holds only a pointer to the translator, so it is taken out here, while
    // FTranslator still exists. Texts looked up after the scope ends are in the source language
    // again.
    ~GermanTexts() { QCoreApplication::removeTranslator(&FTranslator); }
    bool Loaded() const { return FLoaded; }
    const QTranslator& Translator() const { return FTranslator; }

private:
    QTranslator FTranslator;
    bool FLoaded = false;
};

// One message element of the catalogue source. Type is the type attribute of its translation
// element and stays empty for a finished text.
struct Message {
    QString Context, Source, Comment, ExtraComment, Translation, Type;
};

// Reads the messages of a translation source file in file order. A file that cannot be opened
// gives an empty list, as does malformed XML, so the caller has to check the size before it loops
// over the result.
QList<Message> Catalogue(const QString& Path) {
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    QList<Message> Result;
    QXmlStreamReader Xml(&File);
    QString Context;
    Message M;
    while (!Xml.atEnd()) {
        Xml.readNext();
        // Name refers to the token the reader stands on. It is fetched anew after each readNext
        // and not used again once readElementText has moved the reader forward.
        const auto Name = Xml.name();
        // A message is complete only at its end tag, after its child elements have filled M.
        if (Xml.isEndElement() && Name == QLatin1String("message"))
            Result << M;
        if (!Xml.isStartElement())
            continue;
        // Starting from a fresh Message keeps a comment or type of the previous message from
        // leaking into this one. Context was set by the name element, which comes before the
        // messages of its context.
        if (Name == QLatin1String("message"))
            M = Message{Context, {}, {}, {}, {}, {}};
        else if (Name == QLatin1String("name"))
            Context = Xml.readElementText();
        else if (Name == QLatin1String("source"))
            M.Source = Xml.readElementText();
        else if (Name == QLatin1String("comment"))
            M.Comment = Xml.readElementText();
        else if (Name == QLatin1String("extracomment"))
            M.ExtraComment = Xml.readElementText();
        else if (Name == QLatin1String("translation")) {
            // The attribute has to be read first: readElementText moves the reader to the end tag,
            // where the attributes are gone.
            M.Type = Xml.attributes().value(QLatin1String("type")).toString();
            // readElementText accepts plain text only. A translation with child elements, as
            // plural forms have, raises a reader error, and the whole result is then empty.
            M.Translation = Xml.readElementText();
        }
    }
    // On an error the messages read so far are thrown away, so a half-read catalogue cannot pass
    // for a complete one.
    return Xml.hasError() ? QList<Message>{} : Result;
}

// The names of the add-in's sections and keys.
const char* const FileFormatNames[] = {"Zenquil",
                                       "Zenquil SearchEngines",
                                       "Zenquil Saved Queries",
                                       "Last Query",
                                       "Last Search Engine",
                                       "Use Same Window",
                                       "WebBrowser Showing",
                                       "Zenquil Search Engine Keywords",
                                       "Zenquil Search Engine Suggestions",
                                       "Zenquil Search Engine Suggestions On"};

// Texts of the form's labels, buttons, check boxes and column headers that do not fit into
// their controls.
QStringList CutOff(QWidget* Form) {
    // Compares, for each visible control, the width its text needs with the width it has, both in
    // pixels. An empty list means that everything fits.
    QStringList Result;
    // Polishing applies the style and its fonts. Measuring before that could use a font other than
    // the one drawn.
    Form->ensurePolished();
    for (QWidget* W : Form->findChildren<QWidget*>()) {
        // isVisibleTo asks whether the control would show if the form did, so this also works for
        // a form that is not on screen. Hidden controls may be too narrow without harm.
        if (!W->isVisibleTo(Form))
            continue;
        W->ensurePolished();
        const QFontMetrics M = W->fontMetrics();
        QString Text;
        int Need = 0, Room = 0;
        if (auto* L = qobject_cast<QLabel*>(W); L && !L->text().isEmpty()) {
            Text = L->text();
            Need = M.horizontalAdvance(Text);
            Room = L->contentsRect().width();
        } else if (auto* C = qobject_cast<QCheckBox*>(W)) {
            Text = C->text();
            Need = C->sizeHint().width();
            Room = C->width();
        } else if (auto* B = qobject_cast<QAbstractButton*>(W); B && !B->text().isEmpty()) {
            Text = B->text();
            // The & only marks the access key and takes no room, so "&Los" is measured as "Los".
            // The 6 pixels allow for the button's edges.
            Need = M.horizontalAdvance(QString(Text).remove(QLatin1Char('&'))) + 6;
            Room = B->width();
        } else if (auto* List = qobject_cast<QTreeWidget*>(W)) {
            // The last column is left out of the check. Each other header needs its text plus 8
            // pixels, and one that is too narrow is reported by its text alone.
            for (int I = 0; I < List->columnCount() - 1; ++I) {
                const QString Header = List->headerItem()->text(I);
                if (List->header()->fontMetrics().horizontalAdvance(Header) + 8 >
                    List->header()->sectionSize(I))
                    Result << Header;
            }
            // The headers were judged one by one above, so the common comparison below is skipped
            // for the list.
            continue;
        } else {
            continue;
        }
        // A text that fits exactly passes. One that needs 40 pixels and has 35 is reported with
        // "(40 > 35)" after it.
        if (Need > Room)
            Result << QStringLiteral("%1 (%2 > %3)").arg(Text).arg(Need).arg(Room);
    }
    return Result;
}

} // namespace

class TstGermanTranslation : public QObject {
    Q_OBJECT

private slots:
    // The record of exceptions outlives a single test, so it is emptied before each one. cleanup
    // then fails a test for exceptions recorded during that test alone.
    void init() { zqtest::RecordedExceptions().clear(); }
    void cleanup() { QVERIFY(zqtest::RecordedExceptions().empty()); }

    // Every text of the catalogue has a finished German text, and each name of the files is
    // marked for translators as part of a file format and kept as it is.
    void catalogueIsCompleteAndKeepsTheFileFormat() {
        const QList<Message> All = Catalogue(QStringLiteral(ZENQUIL_TS_FILE));
        // Catalogue returns an empty list on failure, and the loop below would find nothing wrong
        // with that. The lower bound turns an unreadable file into a failure.
        QVERIFY(All.size() > 90);
        GermanTexts German;
        QVERIFY(German.Loaded());
        QStringList Unfinished, FormatNames;
        for (const Message& M : All) {
            // The compiled catalogue is asked directly. Unlike QCoreApplication::translate it does
            // not fall back to the source text, so a missing entry comes back empty and differs
            // from the translation in the source file.
            const QString Shown = German.Translator().translate(
                M.Context.toUtf8(), M.Source.toUtf8(),
                M.Comment.isEmpty() ? nullptr : M.Comment.toUtf8().constData());
            // A text counts as unfinished if its translation carries a type, is empty, or differs
            // between the source file and the compiled one. The faults are collected so that one
            // run names them all.
            if (!M.Type.isEmpty() || M.Translation.isEmpty() || Shown != M.Translation)
                Unfinished << M.Context + QLatin1String(": ") + M.Source;
            if (M.ExtraComment.contains(QLatin1String("file format"))) {
                FormatNames << M.Source;
                QCOMPARE(M.Translation, M.Source);
            }
        }
        QVERIFY2(Unfinished.isEmpty(), qPrintable(Unfinished.join(QLatin1String("; "))));
        // The other direction: a name of the files that has lost its translator's note, or is no
        // longer in the catalogue, would not have been compared above and is caught here.
        for (const char* Name : FileFormatNames)
            QVERIFY2(FormatNames.contains(QLatin1String(Name)), Name);
    }

    // With the German catalogue loaded the names stay while the captions, hints and messages
    // are German.
    void namesStayWhileTextsAreTranslated() {
        Settings S;
        GermanTexts German;
        QVERIFY(German.Loaded());
        // translate returns the source text where it finds no entry, so this checks what the
        // program sees. The entries themselves are checked by
        // catalogueIsCompleteAndKeepsTheFileFormat.
        for (const char* Name : FileFormatNames)
            QCOMPARE(QCoreApplication::translate("ZenquilFrm", Name), QString::fromLatin1(Name));
        QCOMPARE(CIniSection(), AnsiString("Zenquil"));
        QCOMPARE(CIniSearchEngines(), AnsiString("Zenquil SearchEngines"));

        // The window is created after the catalogue is installed, so texts set during its
        // construction are looked up in German.
        WindowPtr F = NewWindow();
        QCOMPARE(F->windowTitle(), QStringLiteral("Websuche"));
        QCOMPARE(Child<QToolButton>(F.get(), "btnSearch")->text(), QStringLiteral("&Los"));
        QCOMPARE(Engines(F.get())->toolTip(),
                 QStringLiteral("Wählen Sie eine Suchmaschine. Mit „...“ ändern Sie die Liste."));
        QCOMPARE(QCoreApplication::translate("ZenquilMnu", "&Web search..."),
                 QStringLiteral("&Websuche..."));
        QCOMPARE(QCoreApplication::translate("SearchEditFrm",
                                             "Engine Name and/or Search String are blank"),
                 QStringLiteral("Name und/oder Such-URL der Suchmaschine sind leer"));
        // The defaults come in German, under the section of every language.
        QVERIFY(Items(Engines(F.get())).contains(QStringLiteral("Quarvel-Community")));
    }

    // Nothing is cut off, in English or in German, with the dialog font's substitutes.
    void textsFitInEveryLanguage() {
        // QFontInfo tells which family the system really uses for the requested one. Text widths
        // depend on it, so with an unexpected family the result would say nothing about the
        // layout, and the test is skipped.
        const QString Family = QFontInfo(QFont(QStringLiteral("MS Sans Serif"))).family();
        if (!QStringList{"Liberation Sans", "Arimo", "Nimbus Sans", "Arial"}.contains(Family))
            QSKIP("none of the dialog font's substitutes is installed");
        for (const bool German : {false, true}) {
            // Declared before the settings and the window, so it is destroyed after them at the
            // end of each round. The first round leaves it empty and measures the English texts.
            std::unique_ptr<GermanTexts> Texts;
            if (German) {
                Texts = std::make_unique<GermanTexts>();
                QVERIFY(Texts->Loaded());
            }
            Settings S;
            WindowPtr W = NewWindow(true, false);
            QVERIFY2(CutOff(W.get()).isEmpty(), qPrintable(CutOff(W.get()).join("; ")));
            // The braces create all four dialogs before the first one is measured, and after the
            // language of this round has been set.
            for (TForm* D : {static_cast<TForm*>(TComponent::Create<TSearchEngineForm>(nullptr)),
                             static_cast<TForm*>(TComponent::Create<TSearchEditForm>(nullptr)),
                             static_cast<TForm*>(TComponent::Create<TAboutForm>(nullptr)),
                             static_cast<TForm*>(TComponent::Create<TEngineChoiceForm>(nullptr))}) {
                D->show();
                const QStringList Cut = CutOff(D);
                // QVERIFY2 leaves the function when it fails, so the dialog is freed first. Cut
                // holds plain texts and stays valid without it.
                TComponent::Free(D);
                QVERIFY2(Cut.isEmpty(), qPrintable(Cut.join("; ")));
            }
        }
    }

    // An English IDE wrote the files; the German window takes in everything and writes back
    // the same sections and keys.
    void germanWindowReadsWhatAnEnglishOneWrote() {
        Settings S;
        S.File().SetText("[Zenquil SearchEngines]\n"
                         "One=http://one.example/?q=%s\n"
                         "Two=http://two.example/?q=%s\n");
        TMemIniFile Desktop(FromWide(S.Path("desktop.ini")));
        // The values are chosen to stand out: "Two" is not the first engine, "zuletzt" is not in
        // the saved queries, and the saved queries are not in alphabetical order.
        const AnsiString Written = "[Zenquil]\n"
                                   "Last Query=zuletzt\n"
                                   "Last Search Engine=Two\n"
                                   "Use Same Window=0\n"
                                   "WebBrowser Showing=0\n"
                                   "\n"
                                   "[Zenquil Saved Queries]\n"
                                   "0=neu\n"
                                   "1=alt\n";
        Desktop.SetText(Written);

        GermanTexts German;
        QVERIFY(German.Loaded());
        WindowPtr F = NewWindow();
        F->LoadWindowState(&Desktop);
        QCOMPARE(Items(Engines(F.get())), QStringList({"One", "Two"}));
        QCOMPARE(Engines(F.get())->currentText(), QStringLiteral("Two"));
        QCOMPARE(Query(F.get())->currentText(), QStringLiteral("zuletzt"));
        QCOMPARE(Items(Query(F.get())), QStringList({"neu", "alt"}));
        QVERIFY(!F->FUseSameWindow);
        QVERIFY(!F->FWebBrowserShowing);

        // Saving goes to a second file, so what is read back below comes from SaveWindowState and
        // not from the text set above.
        TMemIniFile Again(FromWide(S.Path("again.ini")));
        F->StateToSave = true;
        F->SaveWindowState(&Again, true);
        TStringList Sections;
        Again.ReadSections(Sections);
        // The whole list is compared, so a section under a translated name would fail here even if
        // the English ones were present as well.
        QCOMPARE(Sections.Lines(), std::vector<AnsiString>({"Zenquil", "Zenquil Saved Queries"}));
        // The two defaults differ on purpose. A key missing from both files gives "(none)" on one
        // side and an empty text on the other, and so cannot pass as equal.
        for (const char* Key :
             {"Last Query", "Last Search Engine", "Use Same Window", "WebBrowser Showing"})
            QCOMPARE(Again.ReadString("Zenquil", Key, "(none)"),
                     Desktop.ReadString("Zenquil", Key, ""));
        // Entry 1 is still "alt", which shows that the order of the saved queries survives loading
        // and saving.
        QCOMPARE(Again.ReadString("Zenquil Saved Queries", "1", ""), AnsiString("alt"));
    }
};

ZQ_TEST(TstGermanTranslation)
#include "tst_i18n.moc"
