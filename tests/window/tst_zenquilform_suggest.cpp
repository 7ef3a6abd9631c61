// Suggestions as the user types: asked of the selected engine's suggestion template after a
// pause, shown in the query box's popup below the matching history entries, the older request
// given up for a newer one, none for an answer too large or too late, and the box's text left
// as typed.
#include <QAbstractItemView>
#include <QCompleter>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include "TestMain.h"
#include "tst_zenquilform.h"

using namespace zqwindow;

namespace {

QByteArray Answer(const QString& Query, const QStringList& Suggestions) {
    QByteArray A = "[\"" + Query.toUtf8() + "\",[";
    for (int I = 0; I < Suggestions.size(); ++I)
        A += (I ? ",\"" : "\"") + Suggestions[I].toUtf8() + "\"";
    return A + "]]";
}

} // namespace

class TstZenquilSuggest : public QObject {
    Q_OBJECT
    zqtest::LoopbackServer Server;
    std::unique_ptr<Settings> S;
    WindowPtr F;

    // One engine whose suggestions come from /s/<query>; switched on unless told otherwise.
    void UseEngine(bool On = true) {
        S->SetEngines({{"Loop", Server.Url("/search?q=%s")}});
        S->File().WriteString(CIniSearchEngineSuggestions(), "Loop", FromWide(Server.Url("/s/%s")));
        if (On)
            S->File().WriteString(CIniSearchEngineSuggestionsOn(), "Loop", "1");
        F = NewWindow();
    }
    QLineEdit* Edit() const { return Query(F.get())->lineEdit(); }
    QAbstractItemView* Popup() const { return Query(F.get())->completer()->popup(); }
    // What the popup shows, in its order; empty when it is not shown.
    QStringList Shown() const {
        QStringList Rows;
        if (!Popup()->isVisible())
            return Rows;
        for (int R = 0; R < Popup()->model()->rowCount(); ++R)
            Rows << Popup()->model()->index(R, 0).data().toString();
        return Rows;
    }
    void Type(const QString& Text) {
        QComboBox* Box = Query(F.get());
        Box->setFocus();
        QTest::keyClicks(Box, Text);
    }
    QStringList SuggestionRequests() const {
        QStringList R;
        for (const QString& T : Server.Requests())
            if (T.startsWith("/s/"))
                R << T;
        return R;
    }

private slots:
    void init() {
        S = std::make_unique<Settings>();
        Server.Pages.clear();
        Server.Silent.clear();
        Server.Delays.clear();
        Server.ClearRequests();
    }
    void cleanup() {
        F.reset();
        S.reset();
    }

    // Typed quickly, the text is asked for once, after the pause; the suggestions show below
    // the history entries that match, without their repeats, and the text stays as typed.
    void shownBelowMatchingHistory() {
        UseEngine();
        Query(F.get())->addItems({"zenith", "Zeal old", "other"});
        Query(F.get())->setCurrentIndex(-1);
        Query(F.get())->setEditText(QString());
        Server.Pages["/s/ze"] =
            Answer("ze", {"zealous", "zeal old", "zebra", "unrelated", "zenith"});
        Type("ze");
        QVERIFY(zqtest::WaitFor([&] { return Shown().contains("zebra"); }, 3000));
        QCOMPARE(Shown(), (QStringList{"zenith", "Zeal old", "zealous", "zebra"}));
        QCOMPARE(SuggestionRequests(), QStringList{"/s/ze"});
        QCOMPARE(Edit()->text(), QStringLiteral("ze"));
        QVERIFY(!Popup()->currentIndex().isValid());
        // Enter with nothing picked searches what was typed.
        QTest::keyClick(Popup(), Qt::Key_Return);
        QVERIFY(zqtest::WaitFor([&] { return Server.Requests().contains("/search?q=ze"); }));
    }

    // Picking a suggestion is the user's choice: then, and only then, the text is the pick's.
    void pickingTakesTheSuggestion() {
        UseEngine();
        Server.Pages["/s/qt"] = Answer("qt", {"qtwebengine", "qtquick"});
        Type("qt");
        QVERIFY(zqtest::WaitFor([&] { return Shown().size() == 2; }, 3000));
        QCOMPARE(Edit()->text(), QStringLiteral("qt"));
        QTest::keyClick(Popup(), Qt::Key_Down);
        QTest::keyClick(Popup(), Qt::Key_Return);
        QVERIFY(zqtest::WaitFor([&] { return Edit()->text() == "qtwebengine"; }));
    }

    // A newer request replaces the older one, whose late answer is never shown.
    void olderRequestIsCancelled() {
        UseEngine();
        Server.Pages["/s/a"] = Answer("a", {"a stale"});
        Server.Delays["/s/a"] = 800;
        Server.Pages["/s/ab"] = Answer("ab", {"ab fresh"});
        Type("a");
        QVERIFY(zqtest::WaitFor([&] { return SuggestionRequests().contains("/s/a"); }, 3000));
        Type("b");
        QVERIFY(zqtest::WaitFor([&] { return Shown().contains("ab fresh"); }, 3000));
        QVERIFY(zqtest::WaitFor([&] { return Server.Abandoned().contains("/s/a"); }, 3000));
        QTest::qWait(1000);
        QCOMPARE(Shown(), QStringList{"ab fresh"});
    }

    // At most ten; an answer beyond the size cap, one that is no suggestion list, and a server
    // that never answers all show nothing, and the last is given up after the timeout.
    void cappedAndTimedOut_data() {
        QTest::addColumn<QByteArray>("Body");
        QTest::addColumn<bool>("Silent");
        QTest::addColumn<int>("Shown");
        QStringList Many;
        for (int I = 0; I < 15; ++I)
            Many << QStringLiteral("x%1").arg(I, 2, 10, QLatin1Char('0'));
        QTest::newRow("fifteen") << Answer("x", Many) << false << 10;
        QTest::newRow("over 64 KiB")
            << Answer("x", {"x" + QString(70 * 1024, QLatin1Char('y'))}) << false << 0;
        QTest::newRow("not a list") << QByteArray("{\"x\": [\"x1\"]}") << false << 0;
        QTest::newRow("never answers") << QByteArray() << true << 0;
    }
    void cappedAndTimedOut() {
        QFETCH(QByteArray, Body);
        QFETCH(bool, Silent);
        QFETCH(int, Shown);
        UseEngine();
        Server.Pages["/s/x"] = Body;
        if (Silent)
            Server.Silent << "/s/x";
        Type("x");
        QVERIFY(zqtest::WaitFor([&] { return SuggestionRequests().contains("/s/x"); }, 3000));
        if (Silent) {
            QElapsedTimer Clock;
            Clock.start();
            QVERIFY(zqtest::WaitFor([&] { return Server.Abandoned().contains("/s/x"); }, 5000));
            QVERIFY2(Clock.elapsed() > 1500, qPrintable(QString::number(Clock.elapsed())));
        } else if (Shown) {
            QVERIFY(zqtest::WaitFor([&] { return !this->Shown().isEmpty(); }, 3000));
        } else {
            QTest::qWait(600);
        }
        QCOMPARE(this->Shown().size(), Shown);
        QCOMPARE(Edit()->text(), QStringLiteral("x"));
    }

    // Switched off (the default), an engine with a template is never asked as the user types.
    void offByDefault() {
        UseEngine(false);
        Server.Pages["/s/quiet"] = Answer("quiet", {"quieter"});
        Type("quiet");
        QTest::qWait(600);
        QVERIFY(SuggestionRequests().isEmpty());
        QCOMPARE(Shown(), QStringList());
    }
};
ZQ_TEST(TstZenquilSuggest)

#include "tst_zenquilform_suggest.moc"
