#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <thread>

#include "ControlText.h"
#include "LayerForm.h"
#include "TestMain.h"
#include "TestSupport.h"

using zqtest::RecordedExceptions;

namespace {
// The keys a widget is given.
class KeyLog : public QObject {
public:
    explicit KeyLog(QWidget* W) { W->installEventFilter(this); }
    QList<int> Keys;

protected:
    bool eventFilter(QObject*, QEvent* E) override {
        if (E->type() == QEvent::KeyPress)
            Keys << static_cast<QKeyEvent*>(E)->key();
        return false;
    }
};
} // namespace

class TstForms : public QObject {
    Q_OBJECT

    std::unique_ptr<TLayerForm, void (*)(TLayerForm*)> NewForm() {
        return {TComponent::Create<TLayerForm>(nullptr), [](TLayerForm* F) { F->Free(); }};
    }

private slots:
    void init() { RecordedExceptions().clear(); }

    void createRunsAfterLayoutAndDestroyWhileWhole() {
        std::vector<std::string> Destroyed;
        auto* Owner = TComponent::Create<TLayerForm>(nullptr);
        auto* Owned = TComponent::Create<TLayerForm>(Owner);
        Owner->setObjectName("Owner");
        Owned->setObjectName("Owned");
        Owner->DestroyLog = Owned->DestroyLog = &Destroyed;
        QCOMPARE(Owned->Log.front(), std::string("create:edtName"));
        Owner->Free(); // frees what it owns, each with its destroy handler
        QCOMPARE(Destroyed, (std::vector<std::string>{"destroy:Owner", "destroy:Owned"}));
    }

    void unknownHandlerFailsAtLoad() {
        bool Threw = false;
        try {
            TComponent::Create<TBrokenForm>(nullptr);
        } catch (const Exception& E) {
            Threw = QString::fromStdString(E.Message()).contains("btnGoneClick");
        }
        QVERIFY(Threw);
    }

    void modalResultIsSetBeforeTheClickHandler() {
        auto F = NewForm();
        zqtest::AnswerNextModal([&](QWidget*) { F->btnOk->click(); });
        QCOMPARE(F->ShowModal(), int(mrOk));
        QCOMPARE(F->Log.back(), std::string("close"));
        QVERIFY(std::find(F->Log.begin(), F->Log.end(), "ok:1") != F->Log.end());
        QCOMPARE(F->ResultSeenByClose, int(mrOk));
        QVERIFY(!F->isVisible());
    }

    void refusingHandlerKeepsTheDialogOpen() {
        auto F = NewForm();
        F->RefuseOk = true;
        zqtest::AnswerNextModal([&](QWidget*) {
            F->edtName->setText("typed");
            F->btnOk->click();
            QTimer::singleShot(50, [&] {
                QVERIFY(F->isVisible());
                F->btnCancel->click();
            });
        });
        QCOMPARE(F->ShowModal(), int(mrCancel));
        QCOMPARE(RecordedExceptions(), std::vector<std::string>{"refused"});
        QCOMPARE(F->edtName->text(), QString("typed"));
    }

    void failingCloseHandlerKeepsTheDialogOpen() {
        auto F = NewForm();
        F->FailClose = true;
        zqtest::AnswerNextModal([&](QWidget*) {
            F->btnOk->click();
            QTimer::singleShot(50, [&] {
                QVERIFY(F->isVisible());
                F->FailClose = false;
                F->Close();
            });
        });
        QCOMPARE(F->ShowModal(), int(mrCancel));
        QCOMPARE(RecordedExceptions(), std::vector<std::string>{"cannot close"});
    }

    void closingAModalFormMeansCancel() {
        auto F = NewForm();
        zqtest::AnswerNextModal([&](QWidget* M) { M->close(); });
        QCOMPARE(F->ShowModal(), int(mrCancel));
        QCOMPARE(F->ResultSeenByClose, int(mrCancel));
    }

    void dialogKeys_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("memoAfter");
        QTest::newRow("Enter in an edit presses the default button")
            << "edtName" << int(Qt::Key_Return) << int(mrOk) << "";
        QTest::newRow("Enter in a memo without returns")
            << "memText" << int(Qt::Key_Enter) << int(mrOk) << "";
        QTest::newRow("Esc presses the cancel button")
            << "edtName" << int(Qt::Key_Escape) << int(mrCancel) << "";
    }
    void dialogKeys() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, result);
        QFETCH(QString, memoAfter);
        auto F = NewForm();
        zqtest::AnswerNextModal([&](QWidget*) {
            QWidget* W = F->findChild<QWidget*>(focus);
            W->setFocus();
            QTest::keyClick(W, Qt::Key(key));
        });
        QCOMPARE(F->ShowModal(), result);
        QCOMPARE(F->memText->toPlainText(), memoAfter);
        // Key preview saw the key first.
        const std::string Vk = "key:" + std::to_string(key == Qt::Key_Escape ? 27 : 13);
        QVERIFY(std::find(F->Log.begin(), F->Log.end(), Vk) != F->Log.end());
    }

    // The error box of a refused OK answers Enter and Esc itself: the form behind it neither
    // presses its default button again (a box on a box) nor cancels and loses what was typed.
    void keysOnAMessageBoxBelongToTheBox_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("Space on the box's button") << int(Qt::Key_Space);
    }
    void keysOnAMessageBoxBelongToTheBox() {
        QFETCH(int, key);
        auto F = NewForm();
        F->RefuseOk = true;
        // The real box, not the recorder.
        const auto Recorder = std::exchange(Application->OnException, nullptr);
        bool StayedOpen = false;
        QString TextAfter;
        QStringList Boxes;
        int ClosedByHand = -1;
        zqtest::AnswerNextModal([&](QWidget*) {
            F->edtName->setFocus();
            QTest::keyClicks(F->edtName, "typed");
            {
                zqtest::MessageBoxAnswerer Answerer(key);
                QTest::keyClick(F->edtName, Qt::Key_Return); // returns once the box has closed
                QTest::qWait(50);
                Boxes = Answerer.Texts();
                ClosedByHand = Answerer.ClosedByHand();
            }
            StayedOpen = F->isVisible() && F->ModalResult() == mrNone &&
                         QApplication::activeModalWidget() == F.get();
            TextAfter = F->edtName->text();
            F->btnCancel->click();
        });
        const int R = F->ShowModal();
        Application->OnException = Recorder;
        QCOMPARE(Boxes, QStringList{"refused"});
        QCOMPARE(ClosedByHand, 0);
        QVERIFY(StayedOpen);
        QCOMPARE(TextAfter, QString("typed"));
        QCOMPARE(R, int(mrCancel));
        QCOMPARE(std::count(F->Log.begin(), F->Log.end(), "ok:1"), 1L);
    }

    void aControlTakingEveryKeyKeepsEnter() {
        auto F = NewForm();
        F->show();
        F->edtName->setFocus();
        F->edtName->setProperty("WantKeys", true); // as the browser control is marked
        QTest::keyClick(F->edtName, Qt::Key_Return);
        QCOMPARE(F->ModalResult(), int(mrNone));
        F->edtName->setProperty("WantKeys", QVariant());
        QTest::keyClick(F->edtName, Qt::Key_Return);
        QCOMPARE(F->ModalResult(), int(mrOk)); // the default button
    }

    void focusGoesToTheFirstControlInTabOrder() {
        auto F = NewForm();
        F->show();
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F.get()));
        F->SetFocus();
        QCOMPARE(QApplication::focusWidget(), F->edtName);
        F->setProperty("ActiveControl", "memText");
        F->SetFocus();
        QCOMPARE(QApplication::focusWidget(), F->memText);
    }

    // Docked in a main window beside an editor, the form's Alt+letter keys (its captions'
    // mnemonics, a label's buddy) are the form's own: from the editor they reach the editor or
    // the menu bar, never the form, also for a caption changed later.
    void mnemonicsStayInADockedForm() {
        QMainWindow Main;
        auto* Editor = new QPlainTextEdit(&Main);
        Main.setCentralWidget(Editor);
        QMenu* Options = Main.menuBar()->addMenu("&Options"); // Alt+O, as the form's "&Ok"
        Options->addAction("Nothing");
        auto F = NewForm();
        auto* Name = new QLabel("&Name", F->pnlClient);
        Name->setBuddy(F->edtName);
        auto* Dock = new QDockWidget("Layer", &Main);
        Dock->setWidget(F.get());
        Main.addDockWidget(Qt::RightDockWidgetArea, Dock);
        Main.show();
        Main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Main));
        int Clicks = 0;
        connect(F->btnCancel, &QAbstractButton::clicked, this, [&] { ++Clicks; });
        const KeyLog EditorKeys(Editor);
        auto Focus = [](QWidget* W) {
            W->setFocus();
            return zqtest::WaitFor([W] { return W->hasFocus(); });
        };
        auto AltClick = [](QWidget* W, Qt::Key Key) {
            QTest::keyClick(W, Key, Qt::AltModifier);
            QTest::qWait(200); // a button's click is animated
        };

        for (const auto& [Caption, Key] :
             {std::pair{"&Cancel", Qt::Key_C}, std::pair{"&Stop", Qt::Key_S}}) {
            F->btnCancel->setText(Caption);
            QVERIFY(Focus(Editor));
            AltClick(Editor, Key);
            QCOMPARE(Clicks, 0);
            QVERIFY(EditorKeys.Keys.contains(Key));
            AltClick(Editor, Qt::Key_N);
            QVERIFY(Editor->hasFocus());
            QVERIFY(Focus(F->cmbxPick));
            AltClick(F->cmbxPick, Key);
            QCOMPARE(Clicks, 1);
            Clicks = 0;
            AltClick(F->cmbxPick, Qt::Key_N);
            QVERIFY(F->edtName->hasFocus());
        }
        QVERIFY(Focus(Editor));
        AltClick(Editor, Qt::Key_O);
        QVERIFY(zqtest::WaitFor([&] { return Options->isVisible(); }));
        Options->close();
        QVERIFY(!F->btnOk->hasFocus());
        QVERIFY(std::none_of(F->Log.begin(), F->Log.end(),
                             [](const std::string& L) { return L.rfind("ok:", 0) == 0; }));

        // The underline stays: the caption is painted as before.
        const QImage Underlined = F->btnCancel->grab().toImage();
        F->btnCancel->setText("Stop");
        QVERIFY(F->btnCancel->grab().toImage() != Underlined);

        // Tab leaves the docked form as it leaves any control of the main window.
        QVERIFY(Focus(F->btnCancel));
        QTest::keyClick(F->btnCancel, Qt::Key_Tab);
        QVERIFY(zqtest::WaitFor([&] { return !F->isAncestorOf(QApplication::focusWidget()); }));
    }

    void keyPreviewCanSwallowAKey() {
        auto F = NewForm();
        F->show();
        F->SwallowKey = 'A';
        F->edtName->setFocus();
        QTest::keyClicks(F->edtName, "ab");
        QCOMPARE(F->edtName->text(), QString("b"));
        // Each key is previewed once, though Qt offers unused keys to the parents.
        QCOMPARE(std::count(F->Log.begin(), F->Log.end(), "key:66"), 1L);
        // Switched off and on again later, as the property is set.
        F->setProperty("KeyPreview", false);
        QTest::keyClicks(F->edtName, "a");
        QCOMPARE(F->edtName->text(), QString("ba"));
        F->setProperty("KeyPreview", true);
        QTest::keyClicks(F->edtName, "a");
        QCOMPARE(F->edtName->text(), QString("ba"));
    }

    void changeEventsComeFromTheUserOnly() {
        auto F = NewForm();
        F->show();
        F->cmbxPick->addItems({"one", "two"});
        F->cmbxPick->setCurrentIndex(1); // code: no event
        F->cmbxPick->setCurrentIndex(0);
        QVERIFY(std::none_of(F->Log.begin(), F->Log.end(),
                             [](const std::string& S) { return S.rfind("change:", 0) == 0; }));
        F->cmbxPick->setFocus();
        QTest::keyClick(F->cmbxPick, Qt::Key_Down); // the user's choice
        QCOMPARE(F->Log.back(), std::string("change:two"));
    }

    void actionsUpdateWhenIdle() {
        auto F = NewForm();
        F->show();
        F->Log.clear();
        QVERIFY(
            zqtest::WaitFor([&] { return !F->Log.empty() && F->Log.back() == "update"; }, 2000));
        F->hide();
        F->Log.clear();
        zqtest::WaitFor([] { return false; }, 50);
        QVERIFY(F->Log.empty()); // hidden forms are left alone
    }

    // The updates are skipped while nothing happens, but a change made by a timer of the
    // application's, or by a handler that the web engine's own wake-ups ran, still shows.
    void actionsFollowChangesMadeBetweenInputs_data() {
        QTest::addColumn<bool>("ByEngineWakeUp");
        QTest::newRow("application timer") << false;
        QTest::newRow("handler run by an engine wake-up") << true;
    }
    void actionsFollowChangesMadeBetweenInputs() {
        QFETCH(bool, ByEngineWakeUp);
        auto F = NewForm();
        F->show();
        QVERIFY(zqtest::WaitFor([&] { return F->actnTick->isEnabled(); }, 2000));
        class TEngineLike : public QObject {
        public:
            std::function<void()> Work;

        protected:
            void timerEvent(QTimerEvent*) override { Dispatch(this, Work); }
        } Engine;
        Engine.Work = [&] { F->TickEnabled = false; };
        // The change comes once the loop has gone idle with nothing else to deliver: the
        // engine's wake-up from another thread, as the engine sends it, or a plain timer.
        QTimer Change;
        Change.setSingleShot(true);
        connect(&Change, &QTimer::timeout, &Engine, [&] { F->TickEnabled = false; });
        std::thread Poster;
        if (ByEngineWakeUp)
            Poster = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                QCoreApplication::postEvent(&Engine, new QTimerEvent(0));
            });
        else
            Change.start(50);
        // Leaves without going idle once more: only an update in between can disable it.
        QEventLoop Loop;
        QTimer::singleShot(300, &Loop, &QEventLoop::quit);
        Loop.exec();
        if (Poster.joinable())
            Poster.join();
        QVERIFY(!F->TickEnabled);
        QVERIFY(!F->actnTick->isEnabled());
    }

    void alignAndAnchors() {
        auto F = NewForm();
        F->show();
        F->resize(400, 300);
        // alTop spans the width; alClient takes the rest.
        QCOMPARE(F->pnlTop->geometry(), QRect(0, 0, 400, 30));
        QCOMPARE(F->pnlClient->geometry(), QRect(0, 30, 400, 270));
        // Left and right: stretches. All four: grows both ways. Right and bottom: moves.
        QCOMPARE(F->edtName->geometry(), QRect(10, 5, 300, 20));
        QCOMPARE(F->memText->geometry(), QRect(10, 30, 300, 230));
        QCOMPARE(F->cmbxPick->geometry(), QRect(320, 240, 70, 20));
        // No left or right anchor: the centre keeps its fraction of the width.
        QCOMPARE(F->pnlCentre->geometry().center().x() + 1, 200);
        // A control moved by code keeps its anchors from its new place.
        F->pnlTop->resize(400, 50);
        QCOMPARE(F->pnlClient->geometry(), QRect(0, 50, 400, 250));
    }

    // 8-bit text shown in an edit, a memo or a list item comes back as it was given while the
    // control still shows it, and as what it shows once the user has changed it.
    void controlsGiveBackTheTextTheyWereGiven_data() {
        QTest::addColumn<QByteArray>("Given");
        QTest::newRow("plain") << QByteArray("http://a/?q=%s");
        QTest::newRow("CR LF and lone CR") << QByteArray("a\r\nb\rc");
        QTest::newRow("no-break space") << QByteArray("a\xC2\xA0"
                                                      "b");
        QTest::newRow("separators") << QByteArray("a\xE2\x80\xA8"
                                                  "b\xE2\x80\xA9"
                                                  "c");
        QTest::newRow("not UTF-8") << QByteArray("Z\xFCrich \xC3");
        QTest::newRow("C1 byte") << QByteArray("a\x85z");
        QTest::newRow("empty") << QByteArray();
    }
    void controlsGiveBackTheTextTheyWereGiven() {
        QFETCH(QByteArray, Given);
        const AnsiString Text = Given.toStdString();
        auto F = NewForm();
        F->show();
        std::vector<AnsiString> SeenByChange;
        QObject::connect(F->memText, &QPlainTextEdit::textChanged,
                         [&] { SeenByChange.push_back(vcl::Text(F->memText)); });
        vcl::SetText(F->edtName, Text);
        vcl::SetText(F->memText, Text);
        QTreeWidgetItem Item;
        vcl::SetText(&Item, 1, Text);
        QCOMPARE(vcl::Text(F->edtName), Text);
        QCOMPARE(vcl::Text(F->memText), Text);
        QCOMPARE(vcl::Text(&Item, 1), Text);
        QCOMPARE(SeenByChange, std::vector<AnsiString>{Text});
        // Shown as the search window shows such a name: Latin-1 for stray bytes.
        QCOMPARE(F->edtName->text(), ToReadableWide(Text));
        QCOMPARE(Item.text(1), ToReadableWide(Text));

        // Changed: what the control shows now.
        F->edtName->setFocus();
        QTest::keyClick(F->edtName, Qt::Key_End);
        QTest::keyClicks(F->edtName, "!");
        QCOMPARE(vcl::Text(F->edtName), FromWide(ToReadableWide(Text) + "!"));
        F->memText->setFocus();
        F->memText->moveCursor(QTextCursor::End);
        QTest::keyClicks(F->memText, "!");
        QCOMPARE(vcl::Text(F->memText), FromWide(F->memText->toPlainText()));
        QVERIFY(vcl::Text(F->memText).back() == '!');
        Item.setText(1, Item.text(1) + "!");
        QCOMPARE(vcl::Text(&Item, 1), FromWide(ToReadableWide(Text) + "!"));
    }

    void exceptionsNeverCrossTheEventLoop() {
        auto F = NewForm();
        F->RefuseOk = true;
        F->show();
        QTest::mouseClick(F->btnOk, Qt::LeftButton);
        QCOMPARE(RecordedExceptions(), std::vector<std::string>{"refused"});
    }
};

ZQ_TEST(TstForms)
#include "tst_form.moc"
