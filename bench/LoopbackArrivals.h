#pragma once
// A loopback HTTP server for the search benchmarks: it notes when each request target
// arrives and answers with a small page, so a benchmark times up to the request itself.
#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <map>

namespace zqbench {

using Clock = std::chrono::steady_clock;

// Notes when each request target arrives, and answers with a small page.
class TLoopback {
public:
    TLoopback() {
        FServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&FServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* S = FServer.nextPendingConnection()) {
                QObject::connect(S, &QTcpSocket::readyRead, S, [this, S] {
                    const QByteArray Head = S->peek(4096);
                    if (!Head.contains("\r\n\r\n"))
                        return;
                    S->readAll();
                    const QByteArray Target = Head.left(Head.indexOf("\r\n")).split(' ').value(1);
                    FArrivals.emplace(Target, Clock::now());
                    const QByteArray Body = "<html><body>result</body></html>";
                    S->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                             QByteArray::number(Body.size()) + "\r\nConnection: close\r\n\r\n" +
                             Body);
                    S->disconnectFromHost();
                });
                QObject::connect(S, &QTcpSocket::disconnected, S, &QObject::deleteLater);
            }
        });
    }
    QString Url(const QByteArray& Target) const {
        return QStringLiteral("http://127.0.0.1:%1").arg(FServer.serverPort()) +
               QString::fromLatin1(Target);
    }
    // Processes events until Target has arrived; its arrival time.
    Clock::time_point AwaitArrival(const QByteArray& Target) {
        while (!FArrivals.count(Target))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return FArrivals[Target];
    }

private:
    QTcpServer FServer;
    std::map<QByteArray, Clock::time_point> FArrivals;
};

} // namespace zqbench
