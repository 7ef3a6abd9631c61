// The engine editor: its layout, its rules (no empty field, no "=" in the name, a keyword no
// other engine has), the preview of a sample search and the ways it closes.
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "DialogTest.h"
#include "SearchEditFrm.h"
#include "TestMain.h"

using dlgtest::RunModal;

namespace {

// The refusal for an empty field, compared in full both with the recorded exception and with the
// text of the real error box.
const char* const CBlank = "Engine Name and/or Search String are blank";

// The ways of pressing OK that the tests tell apart. The values travel as a column of test data.
enum TPress { pressOkButton, pressEnterInName, pressEnterInMemo, pressAccelerator };

// Presses OK in the given way. The keyboard ways move the focus first, so that the key starts from
// the field under test. With the accelerator the click may come after this function has returned,
// so a caller that looks at the outcome at once has to wait for it.
void Press(TSearchEditForm* F, TPress How) {
    switch (How) {
    case pressOkButton:
        QTest::mouseClick(F->btnOk, Qt::LeftButton);
        break;
    case pressEnterInName:
        dlgtest::Focus(F->edtEngineName);
        QTest::keyClick(F->edtEngineName, Qt::Key_Return);
        break;
    case pressEnterInMemo:
        dlgtest::Focus(F->memUrl);
        // In a multi-line edit Enter would start a new line; here the form is expected to take it
        // as OK.
        QTest::keyClick(F->memUrl, Qt::Key_Return);
        break;
    case pressAccelerator:
        dlgtest::Focus(F->edtEngineName);
        // Sent to the name field, as the shortcut has to work while another control than the
        // button has the focus.
        QTest::keyClick(F->edtEngineName, Qt::Key_O, Qt::AltModifier);
        break;
    }
}

} // namespace

// addColumn and QFETCH store values through Qt's meta-type system, which needs this for an enum.
// The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(TPress)

class TstSearchEditForm : public QObject {
    Q_OBJECT
    TSearchEditForm* F = nullptr;

private slots:
    // Runs before each data row too, so a row starts with a new form and an empty record.
    void init() {
        zqtest::RecordedExceptions().clear();
        F = TComponent::Create<TSearchEditForm>(nullptr);
    }
    void cleanup() { TComponent::Free(std::exchange(F, nullptr)); }

    void layoutFollowsTheSize() {
        QCOMPARE(F->windowTitle(), QStringLiteral("Edit Search Engine"));
        QCOMPARE(F->size(), QSize(457, 244));
        // The smallest size equals the opening size, so the window can grow but not shrink below
        // its design.
        QCOMPARE(F->minimumSize(), QSize(457, 244));
        QCOMPARE(F->edtEngineName->geometry(), QRect(78, 11, 283, 21));
        QCOMPARE(F->memUrl->geometry(), QRect(8, 56, 353, 43));
        // Polishing applies the style and the inherited font without showing the form, so the font
        // can be compared already.
        F->ensurePolished();
        F->edtEngineName->ensurePolished();
        QCOMPARE(F->edtEngineName->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(F->edtEngineName->font().pixelSize(), 11);
        QCOMPARE(F->memUrl->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(F->memUrl->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

        QCOMPARE(F->edtPreview->geometry(), QRect(8, 118, 437, 21));
        QCOMPARE(F->edtKeyword->geometry(), QRect(78, 146, 150, 21));
        QCOMPARE(F->edtSuggestions->geometry(), QRect(8, 192, 437, 21));
        QCOMPARE(F->chkbxSuggestions->geometry(), QRect(8, 219, 437, 17));
        QVERIFY(!F->chkbxSuggestions->isChecked());

        // The name widens, the search string grows both ways, the buttons keep to the right,
        // the preview widens under the search string, the keyword keeps to the bottom and the
        // suggestion address widens along it.
        F->show();
        F->resize(457 + 100, 244 + 50);
        // A shown window may take its new size a little later, so the geometry is read after the
        // size has arrived.
        QVERIFY(zqtest::WaitFor([&] { return F->size() == QSize(557, 294); }));
        // The added 100 by 50 shows up as plain offsets: the name's width goes from 283 to 383,
        // the memo's height from 43 to 93 and the keyword's top from 146 to 196.
        QCOMPARE(F->edtEngineName->geometry(), QRect(78, 11, 383, 21));
        QCOMPARE(F->memUrl->geometry(), QRect(8, 56, 453, 93));
        QCOMPARE(F->edtPreview->geometry(), QRect(8, 168, 537, 21));
        QCOMPARE(F->edtKeyword->geometry(), QRect(78, 196, 150, 21));
        QCOMPARE(F->edtSuggestions->geometry(), QRect(8, 242, 537, 21));
        QCOMPARE(F->chkbxSuggestions->geometry(), QRect(8, 269, 537, 17));
        QCOMPARE(F->btnOk->geometry(), QRect(470, 21, 75, 25));
        QCOMPARE(F->btnCancel->geometry(), QRect(470, 61, 75, 25));
    }

    // Runs the same form twice. The first run walks the tab order and leaves the focus on the
    // memo; the second reads where the focus starts, which must be the name again and not the
    // control left last time.
    void focusStartsInTheNameAndTabsInOrder() {
        // Seven stops and then the name once more, so the last slot shows that the order wraps
        // round.
        QWidget* TabbedTo[8] = {};
        QWidget* FocusAtSecondShowing = nullptr;
        for (int Showing = 0; Showing < 2; ++Showing) {
            const int R = RunModal(F, [&](QWidget*) {
                if (Showing == 1) {
                    FocusAtSecondShowing = F->focusWidget();
                    QTest::mouseClick(F->btnCancel, Qt::LeftButton);
                    return;
                }
                dlgtest::Focus(F->edtEngineName);
                // A reference to the pointer, so that the loop fills the array itself.
                for (QWidget*& W : TabbedTo) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    W = QApplication::focusWidget();
                }
                // The eighth Tab ended on the name; one more moves on to the memo, so that Esc
                // closes the form with the focus away from its starting place.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QTest::keyClick(QApplication::focusWidget(),
                                Qt::Key_Escape); // leaves it on the memo
            });
            QCOMPARE(R, int(mrCancel));
        }
        QCOMPARE(TabbedTo[0], F->memUrl);
        QCOMPARE(TabbedTo[1], F->edtPreview);
        QCOMPARE(TabbedTo[2], F->edtKeyword);
        QCOMPARE(TabbedTo[3], F->edtSuggestions);
        QCOMPARE(TabbedTo[4], F->chkbxSuggestions);
        QCOMPARE(TabbedTo[5], F->btnOk);
        QCOMPARE(TabbedTo[6], F->btnCancel);
        QCOMPARE(TabbedTo[7], F->edtEngineName);
        QCOMPARE(FocusAtSecondShowing, F->edtEngineName);
    }

    // The rows break one rule or leave both fields empty, and spread the ways of pressing OK over
    // the refusals, so that no way goes round the check.
    void okIsRefusedWhileAFieldIsEmptyOrTheNameHoldsEquals_data() {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("Url");
        QTest::addColumn<TPress>("How");
        QTest::addColumn<QString>("Message");
        QTest::newRow("both empty, OK clicked") << ""
                                                << "" << pressOkButton << CBlank;
        QTest::newRow("search string empty, Enter in the name") << "Google"
                                                                << "" << pressEnterInName << CBlank;
        QTest::newRow("name empty, accelerator") << ""
                                                 << "http://g/?q=%s" << pressAccelerator << CBlank;
        QTest::newRow("name empty, Enter in the memo") << ""
                                                       << "x" << pressEnterInMemo << CBlank;
        // The search string is valid here, so the equals sign alone causes the refusal.
        QTest::newRow("name with =") << "a=b"
                                     << "http://g/?q=%s" << pressOkButton
                                     << "Engine Name must not contain \"=\": the engine list uses "
                                        "it to separate the name from the search string";
    }
    // Fills the fields, presses OK and reads the form's state while it is still modal; the checks
    // follow once RunModal has returned. A refusal has to leave the result at mrNone and both
    // texts as they were entered.
    void okIsRefusedWhileAFieldIsEmptyOrTheNameHoldsEquals() {
        QFETCH(QString, Name);
        QFETCH(QString, Url);
        QFETCH(TPress, How);
        QFETCH(QString, Message);
        bool StayedOpen = false;
        int ResultAfterRefusal = -1;
        QString NameAfter, UrlAfter;
        F->edtEngineName->clear();
        F->memUrl->clear();
        const int R = RunModal(F, [&](QWidget*) {
            // Typed by the user, so that what stays is what was typed.
            QTest::keyClicks(F->edtEngineName, Name);
            F->memUrl->setPlainText(Url);
            Press(F, How);
            // An accelerator clicks a moment later, as a button shows itself pressed first.
            zqtest::WaitFor([] { return !zqtest::RecordedExceptions().empty(); }, 1000);
            // Read before the click on Cancel, which closes the form and changes its result.
            StayedOpen = F->isVisible() && QApplication::activeModalWidget() == F;
            ResultAfterRefusal = F->ModalResult();
            NameAfter = F->edtEngineName->text();
            UrlAfter = F->memUrl->toPlainText();
            // A refused form stays modal, so it has to be cancelled for RunModal to return.
            QTest::mouseClick(F->btnCancel, Qt::LeftButton);
        });
        QVERIFY(StayedOpen);
        QCOMPARE(ResultAfterRefusal, int(mrNone));
        QCOMPARE(NameAfter, Name);
        QCOMPARE(UrlAfter, Url);
        QCOMPARE(R, int(mrCancel));
        // The whole record is compared, so one press must give exactly one refusal.
        QCOMPARE(zqtest::RecordedExceptions(), std::vector<std::string>{Message.toStdString()});
    }

    // A keyword another engine has, or one with a space, is refused with a message naming
    // the engine; the dialog stays open with what was typed. A free keyword closes it.
    void keywordIsCheckedAgainstTheOtherEngines_data() {
        // An empty Message marks a keyword that is accepted; the test function branches on it.
        QTest::addColumn<QString>("Keyword");
        QTest::addColumn<QString>("Message");
        QTest::newRow("taken") << "d"
                               << "The keyword \"d\" is already used by the engine \"Docs\"";
        // The comparison ignores letter case, and the message quotes the keyword as typed, "D",
        // not the other engine's "d".
        QTest::newRow("taken, other case")
            << "D"
            << "The keyword \"D\" is already used by the engine \"Docs\"";
        QTest::newRow("space") << "g x"
                               << "A keyword must not contain spaces";
        QTest::newRow("free") << "g"
                              << "";
        // The field may stay empty: an engine needs no keyword.
        QTest::newRow("none") << ""
                              << "";
    }
    void keywordIsCheckedAgainstTheOtherEngines() {
        QFETCH(QString, Keyword);
        QFETCH(QString, Message);
        TStringList Others;
        // A line reads engine, equals sign, keyword: "Docs" holds "d". The name part is what the
        // refusal quotes.
        Others.Add("Docs=d");
        F->SetOtherKeywords(Others);
        // Name and search string are valid, so the keyword alone decides whether Enter closes the
        // form.
        F->edtEngineName->setText(QStringLiteral("Google"));
        F->memUrl->setPlainText(QStringLiteral("https://g.example/?q=%s"));
        F->edtKeyword->clear();
        bool StayedOpen = false;
        QString KeywordAfter;
        const int R = RunModal(F, [&](QWidget*) {
            dlgtest::Focus(F->edtKeyword);
            QTest::keyClicks(F->edtKeyword, Keyword);
            QTest::keyClick(F->edtKeyword, Qt::Key_Return);
            // For an accepted keyword Enter has ended the modal run already, and a click on Cancel
            // would have no open form to act on.
            if (Message.isEmpty())
                return;
            StayedOpen = F->isVisible() && QApplication::activeModalWidget() == F;
            KeywordAfter = F->edtKeyword->text();
            QTest::mouseClick(F->btnCancel, Qt::LeftButton);
        });
        if (Message.isEmpty()) {
            QCOMPARE(R, int(mrOk));
            QCOMPARE(F->edtKeyword->text(), Keyword);
            QVERIFY(zqtest::RecordedExceptions().empty());
        } else {
            QVERIFY(StayedOpen);
            QCOMPARE(KeywordAfter, Keyword);
            QCOMPARE(R, int(mrCancel));
            QCOMPARE(zqtest::RecordedExceptions(), std::vector<std::string>{Message.toStdString()});
        }
    }

    // Under the search string, as it is typed: the address a search for the sample query
    // opens, built by the search's own encoder, or the plain word that there is no "%s".
    void previewShowsTheSampleSearch_data() {
        QTest::addColumn<QString>("Url");
        QTest::addColumn<QString>("Label");
        QTest::addColumn<QString>("Address");
        // The sample holds the characters that need encoding in a query: the spaces become "+",
        // "&" becomes "%26", "#" becomes "%23" and "%" becomes "%25".
        const QString Opens = QStringLiteral("A search for \"two words & C# 50%\" opens:");
        QTest::newRow("query") << "https://g.example/search?q=%s" << Opens
                               << "https://g.example/search?q=two+words+%26+C%23+50%25";
        // Just the first "%s" is filled in, the second stays as text, and the "%25" that belongs
        // to the address is not encoded again into "%2525".
        QTest::newRow("first %s only, own %25 kept")
            << "https://x.example/?a=%s&b=%s&pw=100%25" << Opens
            << "https://x.example/?a=two+words+%26+C%23+50%25&b=%s&pw=100%25";
        // The placeholder is case-sensitive: "%S" does not count, so the address is shown
        // unchanged under the other label.
        QTest::newRow("no %s") << "https://x.example/fixed?q=%S"
                               << "No %s in the search string: every search opens this address "
                                  "as it is:"
                               << "https://x.example/fixed?q=%S";
        // An empty search string keeps the usual label with an empty address; it is not reported
        // as lacking "%s".
        QTest::newRow("empty") << "" << Opens << "";
    }
    void previewShowsTheSampleSearch() {
        QFETCH(QString, Url);
        QFETCH(QString, Label);
        QFETCH(QString, Address);
        // Starts from a different text, so the preview has to follow the typing for the row's
        // address to appear.
        F->memUrl->setPlainText(QStringLiteral("something else %s"));
        F->show();
        dlgtest::Focus(F->memUrl);
        F->memUrl->selectAll();
        // The old text is selected, so typing replaces it. Typing an empty string would send no
        // key and leave the old text there, hence Delete for the empty row.
        if (Url.isEmpty())
            QTest::keyClick(F->memUrl, Qt::Key_Delete);
        else
            QTest::keyClicks(F->memUrl, Url);
        // A label with a buddy shows "&&" as "&".
        QCOMPARE(F->lblPreview->text(), QString(Label).replace("&", "&&"));
        QCOMPARE(F->edtPreview->text(), Address);
        QVERIFY(F->edtPreview->isReadOnly());
        F->hide();
    }

    // The refusal's real error box, answered from the keyboard: the box closes, one box per
    // refusal, and the editor stays open with what was typed.
    void theErrorBoxAnswersEnterAndEsc_data() {
        QTest::addColumn<int>("Key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    void theErrorBoxAnswersEnterAndEsc() {
        QFETCH(int, Key);
        F->edtEngineName->clear();
        F->memUrl->clear();
        // Takes the recording handler away, so that the refusal goes on to the application's own
        // error box. The handler is kept in order to be put back below.
        const auto Recorder = std::exchange(Application->OnException, nullptr);
        QStringList Boxes;
        int ClosedByHand = -1;
        bool StayedOpen = false;
        QString NameAfter;
        const int R = RunModal(F, [&](QWidget*) {
            QTest::keyClicks(F->edtEngineName, QStringLiteral("Google"));
            {
                zqtest::MessageBoxAnswerer Answerer(Key);
                // The second refusal shows that answering the first box left the editor usable.
                for (int Refusal = 0; Refusal < 2; ++Refusal)
                    Press(F, pressEnterInName);
                // Gives a surplus box time to appear, so that it would be counted in Boxes.
                QTest::qWait(50);
                Boxes = Answerer.Texts();
                ClosedByHand = Answerer.ClosedByHand();
            }
            StayedOpen = F->isVisible() && F->ModalResult() == mrNone &&
                         QApplication::activeModalWidget() == F;
            NameAfter = F->edtEngineName->text();
            QTest::mouseClick(F->btnCancel, Qt::LeftButton);
        });
        // Put back before the first check: a failing QCOMPARE returns at once, and later tests
        // would then run without the recorder.
        Application->OnException = Recorder;
        QCOMPARE(Boxes, (QStringList{CBlank, CBlank}));
        QCOMPARE(ClosedByHand, 0);
        QVERIFY(StayedOpen);
        QCOMPARE(NameAfter, QStringLiteral("Google"));
        QCOMPARE(R, int(mrCancel));
    }

    void okHandsBackBothTextsExactly_data() {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("Url");
        QTest::addColumn<TPress>("How");
        // A single space counts as filled, so the check for empty fields does not trim.
        QTest::newRow("blank search string") << "x"
                                             << " " << pressOkButton;
        // The blanks around the name and the one after the search string come back too.
        QTest::newRow("blanks kept around the name") << "  Google  "
                                                     << "http://g/?q=%s " << pressEnterInName;
        QTest::newRow("Enter in the memo presses OK") << "G"
                                                      << "http://g/?q=%s" << pressEnterInMemo;
        // A search string without "%s" is accepted; the preview merely says so.
        QTest::newRow("accelerator") << "G"
                                     << "no placeholder" << pressAccelerator;
        QTest::newRow("non-ASCII") << "Suche für Ärger"
                                   << "http://ä/?q=%s&x=%25" << pressOkButton;
    }
    // The counterpart of the refusals. The form outlives its modal run, and a caller reads the
    // texts from its fields after mrOk, as is done here.
    void okHandsBackBothTextsExactly() {
        QFETCH(QString, Name);
        QFETCH(QString, Url);
        QFETCH(TPress, How);
        F->edtEngineName->setText(Name);
        F->memUrl->setPlainText(Url);
        const int R = RunModal(F, [&](QWidget*) { Press(F, How); });
        QCOMPARE(R, int(mrOk));
        QCOMPARE(F->edtEngineName->text(), Name);
        QCOMPARE(F->memUrl->toPlainText(), Url); // no line break from Enter either
        QVERIFY(zqtest::RecordedExceptions().empty());
    }

    // Enter puts no line break into the memo but pasting does. The break in the middle and the one
    // at the end both stay, so a caller has to expect them in the search string.
    void pastedLineBreaksReachTheCaller() {
        const QString Url = QStringLiteral("http://g/?q=%s\nsecond line\n");
        QGuiApplication::clipboard()->setText(Url);
        F->edtEngineName->setText(QStringLiteral("G"));
        F->memUrl->clear();
        const int R = RunModal(F, [&](QWidget*) {
            dlgtest::Focus(F->memUrl);
            QTest::keyClick(F->memUrl, Qt::Key_V, Qt::ControlModifier);
            QTest::mouseClick(F->btnOk, Qt::LeftButton);
        });
        QCOMPARE(R, int(mrOk));
        QCOMPARE(F->memUrl->toPlainText(), Url);
    }

    // Way is the case number in the switch of the test function.
    void cancelPathsGiveCancelWithoutMessage_data() {
        QTest::addColumn<int>("Way");
        QTest::newRow("Esc in the name") << 0;
        QTest::newRow("Esc in the memo") << 1;
        QTest::newRow("Cancel button") << 2;
        QTest::newRow("window closed") << 3;
    }
    void cancelPathsGiveCancelWithoutMessage() {
        QFETCH(int, Way);
        F->edtEngineName->clear(); // invalid fields: cancelling never checks them
        F->memUrl->clear();
        const int R = RunModal(F, [&](QWidget*) {
            switch (Way) {
            case 0:
                dlgtest::Focus(F->edtEngineName);
                QTest::keyClick(F->edtEngineName, Qt::Key_Escape);
                break;
            case 1:
                dlgtest::Focus(F->memUrl);
                // Shift is held here, so Esc has to cancel from the memo with that modifier as
                // well.
                QTest::keyClick(F->memUrl, Qt::Key_Escape, Qt::ShiftModifier);
                break;
            case 2:
                QTest::mouseClick(F->btnCancel, Qt::LeftButton);
                break;
            case 3:
                F->close();
                break;
            }
        });
        QCOMPARE(R, int(mrCancel));
        // Both fields are empty, which OK would refuse; an empty record shows that the check did
        // not run on the way out.
        QVERIFY(zqtest::RecordedExceptions().empty());
        QVERIFY(!F->isVisible());
    }
};

ZQ_TEST(TstSearchEditForm)
#include "tst_SearchEditFrm.moc"
