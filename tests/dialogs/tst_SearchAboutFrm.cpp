// The credits dialog: its layered, centred labels and the three links it hands to the desktop.
#include <QTest>
#include <cstdlib>

#include "DialogTest.h"
#include "HostMessages.h"
#include "SearchAboutFrm.h"
#include "TestMain.h"

// Builds one About form per test with init() and frees it with cleanup(); the tests in between
// reach its labels by object name through Label(). The static tests compare size, fonts, colours
// and positions. The link tests run the form modally, click labels from inside the run and check
// afterwards what reached the opener object that was in scope during the clicks.
class TstAboutForm : public QObject {
    Q_OBJECT
    TAboutForm* F = nullptr;

    // findChild gives null for a name that no label carries; labels() checks for that before it
    // uses the result.
    QLabel* Label(const QString& Name) const { return F->findChild<QLabel*>(Name); }

private slots:
    void init() {
        // The record is shared by the whole test program, so an entry left by an earlier test
        // would fail the empty() checks of the link tests.
        zqtest::RecordedExceptions().clear();
        F = TComponent::Create<TAboutForm>(nullptr);
    }
    // The exchange sets F to null before the form is destroyed, so the member does not point at a
    // freed form between two tests.
    void cleanup() { TComponent::Free(std::exchange(F, nullptr)); }

    void form() {
        QCOMPARE(F->windowTitle(), QStringLiteral("About the Zenquil"));
        QCOMPARE(F->size(), QSize(343, 147));
        QCOMPARE(F->minimumSize(), F->maximumSize()); // a fixed dialog
        // With no button to press, the dialog is left by closing its window, which the link tests
        // do.
        QVERIFY(F->findChildren<QAbstractButton*>().isEmpty());
    }

    void labels_data() {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<int>("Top");
        QTest::addColumn<QString>("Family");
        QTest::addColumn<int>("PixelSize");
        QTest::addColumn<bool>("Bold");
        QTest::addColumn<bool>("Link");
        QTest::addColumn<QColor>("Colour");
        const QColor Blue(0, 0, 255), White(255, 255, 255);
        const QColor FormColour; // an invalid colour: the form's own
        QTest::newRow("Label1 title shadow")
            << "Label1" << 16 << "Arial" << 16 << true << false << Blue;
        QTest::newRow("Label2 article link")
            << "Label2" << 88 << "MS Sans Serif" << 11 << false << true << Blue;
        QTest::newRow("Label3 title") << "Label3" << 15 << "Arial" << 16 << true << false << White;
        QTest::newRow("Label4 credit shadow")
            << "Label4" << 36 << "Arial" << 16 << true << false << Blue;
        QTest::newRow("Label5 credit") << "Label5" << 35 << "Arial" << 16 << true << false << White;
        QTest::newRow("Label6 mail link")
            << "Label6" << 54 << "Arial" << 11 << false << true << Blue;
        QTest::newRow("Label7 visit")
            << "Label7" << 72 << "MS Sans Serif" << 11 << false << false << FormColour;
        QTest::newRow("Label8 home page link")
            << "Label8" << 104 << "MS Sans Serif" << 11 << false << true << Blue;
    }
    void labels() {
        QFETCH(QString, Name);
        QFETCH(int, Top);
        QFETCH(QString, Family);
        QFETCH(int, PixelSize);
        QFETCH(bool, Bold);
        QFETCH(bool, Link);
        QFETCH(QColor, Colour);
        // Shown first, so that styling and layout are done before fonts, palette and positions are
        // read.
        F->show();
        QVERIFY(QTest::qWaitForWindowExposed(F));
        QLabel* L = Label(Name);
        QVERIFY(L);
        QVERIFY(!L->text().isEmpty());
        QCOMPARE(L->font().family(), Family);
        QCOMPARE(L->font().pixelSize(), PixelSize);
        QCOMPARE(L->font().bold(), Bold);
        QCOMPARE(L->font().underline(), Link);
        QCOMPARE(L->cursor().shape(), Link ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Label7 carries the invalid colour and is therefore measured against the form's own
        // palette; the other rows bring a colour of their own.
        QCOMPARE(L->palette().color(QPalette::WindowText),
                 Colour.isValid() ? Colour : F->palette().color(QPalette::WindowText));
        QCOMPARE(L->y(), Top);
        // Sized to its text and centred, whatever the text and the font that stands in.
        QCOMPARE(L->size(), L->sizeHint());
        const bool TopLayer = Name == QLatin1String("Label3") || Name == QLatin1String("Label5");
        // Comparing doubled values keeps the centring in whole pixels: a label 100 wide at x 121
        // gives 242 + 100 - 343 = -1, which passes. Label3 and Label5 lie one pixel to the right
        // of their shadows, which adds 2, hence their limit of 3.
        QVERIFY2(std::abs(2 * L->x() + L->width() - 343) <= (TopLayer ? 3 : 1),
                 qPrintable(QStringLiteral("left %1, width %2").arg(L->x()).arg(L->width())));
    }

    void whiteTextOverItsBlueShadow() {
        const QObjectList& Order = F->children();
        for (auto [Top, Shadow] : {std::pair{"Label3", "Label1"}, std::pair{"Label5", "Label4"}}) {
            QLabel* T = Label(Top);
            QLabel* S = Label(Shadow);
            QCOMPARE(T->text(), S->text());
            // One pixel right and one up: Label1 at y 16 puts Label3 at y 15.
            QCOMPARE(T->pos(), S->pos() + QPoint(1, -1));
            // The two labels overlap except for one pixel on two sides, so a filled background
            // would hide nearly all of the shadow.
            QVERIFY(!T->autoFillBackground());            // transparent
            QVERIFY(Order.indexOf(T) > Order.indexOf(S)); // painted after, i.e. over it
        }
    }

    void textsNameTheProductAndPlaceholderAddresses() {
        QVERIFY(Label("Label1")->text() == QLatin1String("Zenquil"));
        QVERIFY(Label("Label2")->text().contains(QLatin1String("Quarvel")));
        QVERIFY(Label("Label4")->text().startsWith(QLatin1String("by ")));
        QVERIFY(Label("Label6")->text().endsWith(QLatin1String("@example.org")));
        QCOMPARE(Label("Label7")->text(), QStringLiteral("Visit:"));
    }

    void linksOpenTheirTargetsAndLeaveTheDialogOpen() {
        zqtest::RecordingOpener Opener;
        // Gathered in a flag and checked after the modal run, because QVERIFY returns from the
        // function it stands in; inside the lambda that would skip the close().
        bool OpenAfterEach = true;
        const int R = dlgtest::RunModal(F, [&](QWidget*) {
            for (const char* Link : {"Label2", "Label6", "Label8"}) {
                const size_t Before = Opener.Calls().size();
                QTest::mouseClick(Label(Link), Qt::LeftButton);
                // The target grows with the loop: after Label2 there is one call, so Label6 waits
                // for two. This also keeps the calls in click order.
                Opener.WaitForCalls(Before + 1);
                OpenAfterEach = OpenAfterEach && F->isVisible() && F->ModalResult() == mrNone &&
                                QApplication::activeModalWidget() == F;
            }
            // Clicks elsewhere open nothing.
            QTest::mouseClick(Label("Label7"), Qt::LeftButton);
            QTest::mouseClick(Label("Label3"), Qt::LeftButton);
            // Leaves time for a call that a plain label might cause, which would otherwise arrive
            // after the dialog is closed.
            QTest::qWait(200);
            F->close(); // the title bar's close button
        });
        QCOMPARE(R, int(mrCancel));
        QVERIFY(OpenAfterEach);
        const std::vector<QStringList> Expected = {
            {"http://community.example.org/quarvel/articles/zenquil.html"},
            {"mailto:zenquil@example.org"},
            {"http://www.example.org/zenquil/"}};
        // The whole list is compared, so a fourth call from Label7 or Label3 would fail here, as
        // would a changed order.
        QCOMPARE(Opener.Calls(), Expected);
        QVERIFY(zqtest::RecordedExceptions().empty());
    }

    // A link the system's browser cannot be started for is said in the IDE's messages.
    void linkNotOpenedIsSaid() {
        zqtest::HostMessages Messages;
        zqtest::FailingOpener Failing(zqtest::FailingOpener::Missing);
        dlgtest::RunModal(F, [&](QWidget*) {
            QTest::mouseClick(Label("Label6"), Qt::LeftButton);
            F->close();
        });
        QCOMPARE(Messages.Lines(),
                 QStringList{"error: Could not open \"mailto:zenquil@example.org\": the system's "
                             "opener (xdg-open) could not be started."});
        // The failure is reported as a message line and does not surface as an exception.
        QVERIFY(zqtest::RecordedExceptions().empty());
    }
};

ZQ_TEST(TstAboutForm)
#include "tst_SearchAboutFrm.moc"
