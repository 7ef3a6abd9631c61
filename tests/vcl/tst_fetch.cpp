// Fetching with GET through the layer's network module, against a loopback server.
#include <QPointer>
#include <QTcpServer>
#include <QTest>
#include <memory>
#include <optional>

#include "Fetch.h"
#include "TestMain.h"
#include "TestSupport.h"

using zqtest::EnvOverride;

// One loopback server serves these tests, and answers reach them through the event loop. A test
// therefore keeps what Done reports in a local captured by reference and waits on it with WaitFor;
// that local must outlive the wait.
class TstFetch : public QObject {
    Q_OBJECT
    zqtest::LoopbackServer Server;

private slots:
    // QTest runs this before each test function and each data row, so pages, silent paths and
    // logged requests of one row cannot satisfy the checks of the next.
    void init() {
        Server.Pages.clear();
        Server.Silent.clear();
        Server.Truncated.clear();
        Server.ClearRequests();
    }

    void answers_data() {
        QTest::addColumn<QByteArray>("Body");
        QTest::addColumn<bool>("Silent");
        QTest::addColumn<int>("Status");
        // The cap is inclusive: with MaxBytes at 1000, a body of 1000 bytes is Ok and one of 1001
        // is TooLarge.
        QTest::newRow("at the cap") << QByteArray(1000, 'a') << false << int(TFetchAnswer::Ok);
        QTest::newRow("over the cap")
            << QByteArray(1001, 'a') << false << int(TFetchAnswer::TooLarge);
        QTest::newRow("no data in time") << QByteArray() << true << int(TFetchAnswer::TimedOut);
    }
    void answers() {
        QFETCH(QByteArray, Body);
        QFETCH(bool, Silent);
        QFETCH(int, Status);
        Server.Pages["/a"] = Body;
        if (Silent)
            Server.Silent << "/a";
        TFetchSession Session;
        TFetchOptions Options;
        Options.MaxBytes = 1000;
        // Short enough for the silent row to finish quickly; the rows with a body must be answered
        // within these 300 ms.
        Options.TransferTimeoutMs = 300;
        std::optional<TFetchAnswer> Got;
        // A QPointer, because the request is deleted after its answer; a raw pointer would dangle
        // by the last check.
        QPointer<TFetchRequest> Request =
            Session.Get(QUrl(Server.Url("/a")), Options, [&](const TFetchAnswer& A) { Got = A; });
        QVERIFY(zqtest::WaitFor([&] { return Got.has_value(); }));
        QCOMPARE(int(Got->Status), Status);
        // Any status but Ok must come with an empty body, so an oversized page is not handed over
        // cut short.
        QCOMPARE(Got->Body, Status == TFetchAnswer::Ok ? Body : QByteArray());
        // Exactly one request, so a timeout or an oversized body causes no retry.
        QCOMPARE(Server.Requests(), QStringList{"/a"});
        QVERIFY(zqtest::WaitFor([&] { return Request.isNull(); })); // gone once answered
    }

    void refusedConnectionSaysWhy() {
        const zqtest::RefusingPort Closed;
        TFetchSession Session;
        std::optional<TFetchAnswer> Got;
        Session.Get(QUrl(Closed.Url("/")), {}, [&](const TFetchAnswer& A) { Got = A; });
        QVERIFY(zqtest::WaitFor([&] { return Got.has_value(); }));
        QCOMPARE(int(Got->Status), int(TFetchAnswer::Failed));
        QVERIFY2(!Got->Error.isEmpty(), "no reason given");
    }

    // Deleting the request, or the session, drops the connection and never calls Done.
    void deletingBreaksOff_data() {
        QTest::addColumn<bool>("WholeSession");
        QTest::newRow("the request") << false;
        QTest::newRow("the session") << true;
    }
    void deletingBreaksOff() {
        QFETCH(bool, WholeSession);
        Server.Silent << "/never";
        auto Session = std::make_unique<TFetchSession>();
        bool Called = false;
        TFetchRequest* Request = Session->Get(QUrl(Server.Url("/never")), {},
                                              [&](const TFetchAnswer&) { Called = true; });
        // The deletion must come after the request has reached the server; otherwise there would
        // be no connection for the server to see dropped.
        QVERIFY(zqtest::WaitFor([&] { return Server.Requests().contains("/never"); }));
        if (WholeSession)
            Session.reset();
        else
            delete Request;
        QVERIFY(zqtest::WaitFor([&] { return Server.Abandoned().contains("/never"); }));
        // Gives a Done call that was wrongly queued time to run before the flag is checked.
        QTest::qWait(50);
        QVERIFY(!Called);
    }

    // Without a usable module every fetch fails with the reason, later, as a network error does.
    void withoutTheModule_data() {
        QTest::addColumn<QByteArray>("Module");
        QTest::newRow("missing") << QByteArray("/nonexistent/libvclnet.so");
        // A library that exists and loads but is no network module, unlike the path in the row
        // above.
        QTest::newRow("not a network module") << QByteArray("libc.so.6");
    }
    void withoutTheModule() {
        QFETCH(QByteArray, Module);
        EnvOverride Env("VCL_NETWORK_LIBRARY", Module);
        TFetchSession Session;
        std::optional<TFetchAnswer> Got;
        Session.Get(QUrl(Server.Url("/a")), {}, [&](const TFetchAnswer& A) { Got = A; });
        // Done must not run inside Get, even though the failure could be known at once: callers
        // may rely on Get returning first.
        QVERIFY(!Got);
        QVERIFY(zqtest::WaitFor([&] { return Got.has_value(); }));
        QCOMPARE(int(Got->Status), int(TFetchAnswer::Failed));
        QVERIFY2(Got->Error.startsWith("The network cannot be used: "), qPrintable(Got->Error));
        QVERIFY(Server.Requests().isEmpty());
    }
};
ZQ_TEST(TstFetch)

#include "tst_fetch.moc"
