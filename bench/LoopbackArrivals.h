#pragma once
// A loopback HTTP server for the search benchmarks: it notes when each request target
// arrives and answers with a small page, so a benchmark times up to the request itself.
//
// It runs on a thread of its own, as a real server is another process: the arrival is noted
// when the request reaches the socket, not when the benchmark's main thread (which is also the
// browser's) gets round to it, so work that a contender does on the main thread after the
// request has gone out is not counted against it, and work before counts as it should.
#include "BenchSupport.h"
#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zqbench {

// Notes when each request target arrives, and answers with a small page.
class TLoopback {
public:
    TLoopback() : FMainThread(QThread::currentThread()) {
        FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in A{};
        A.sin_family = AF_INET;
        A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t Len = sizeof A;
        if (FListener < 0 || ::bind(FListener, reinterpret_cast<sockaddr*>(&A), Len) != 0 ||
            ::listen(FListener, 64) != 0 ||
            ::getsockname(FListener, reinterpret_cast<sockaddr*>(&A), &Len) != 0 ||
            ::pipe2(FStop, O_CLOEXEC) != 0) {
            std::perror("loopback server");
            std::exit(1);
        }
        FPort = ntohs(A.sin_port);
        FThread = std::thread([this] { Serve(); });
    }
    ~TLoopback() {
        const char Byte = 0;
        if (::write(FStop[1], &Byte, 1) != 1)
            std::perror("loopback server stop");
        FThread.join();
        ::close(FStop[0]);
        ::close(FStop[1]);
        ::close(FListener);
    }
    TLoopback(const TLoopback&) = delete;
    TLoopback& operator=(const TLoopback&) = delete;

    QString Url(const QByteArray& Target) const {
        return QStringLiteral("http://127.0.0.1:%1").arg(FPort) + QString::fromLatin1(Target);
    }
    // Processes events until Target has arrived; its arrival time.
    Clock::time_point AwaitArrival(const QByteArray& Target) {
        for (;;) {
            {
                const std::lock_guard<std::mutex> Lock(FMutex);
                const auto Found = FArrivals.find(Target);
                if (Found != FArrivals.end())
                    return Found->second;
            }
            // The server thread wakes the loop when a request arrives.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }

private:
    struct Client {
        int Fd;
        QByteArray Head;
    };

    void Serve() {
        std::vector<Client> Clients;
        for (;;) {
            std::vector<pollfd> Fds{{FStop[0], POLLIN, 0}, {FListener, POLLIN, 0}};
            for (const Client& C : Clients)
                Fds.push_back({C.Fd, POLLIN, 0});
            if (::poll(Fds.data(), Fds.size(), -1) < 0) {
                if (errno == EINTR)
                    continue;
                std::perror("loopback server poll");
                break;
            }
            if (Fds[0].revents)
                break;
            if (Fds[1].revents & POLLIN) {
                const int Fd = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
                if (Fd >= 0)
                    Clients.push_back({Fd, {}});
            }
            // Walks the clients polled this round; one accepted just now comes next round.
            for (size_t I = Fds.size() - 1; I >= 2; --I) {
                if (!Fds[I].revents)
                    continue;
                Client& C = Clients[I - 2];
                char Buffer[4096];
                const ssize_t Got = ::read(C.Fd, Buffer, sizeof Buffer);
                if (Got > 0)
                    C.Head.append(Buffer, Got);
                const bool Complete = C.Head.contains("\r\n\r\n");
                if (Complete)
                    Answer(C.Fd, C.Head);
                if (Complete || Got <= 0) {
                    ::close(C.Fd);
                    Clients.erase(Clients.begin() + std::ptrdiff_t(I - 2));
                }
            }
        }
        for (const Client& C : Clients)
            ::close(C.Fd);
    }

    void Answer(int Fd, const QByteArray& Head) {
        const Clock::time_point Arrived = Clock::now();
        const QByteArray Target = Head.left(Head.indexOf("\r\n")).split(' ').value(1);
        {
            const std::lock_guard<std::mutex> Lock(FMutex);
            FArrivals.emplace(Target, Arrived);
        }
        if (QAbstractEventDispatcher* Loop = QAbstractEventDispatcher::instance(FMainThread))
            Loop->wakeUp();
        const QByteArray Body = "<html><body>result</body></html>";
        const QByteArray Reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                 QByteArray::number(Body.size()) + "\r\nConnection: close\r\n\r\n" +
                                 Body;
        // A small reply to a fresh socket goes in one write.
        if (::write(Fd, Reply.constData(), size_t(Reply.size())) != Reply.size())
            std::perror("loopback server reply");
    }

    QThread* FMainThread;
    int FListener = -1;
    int FStop[2] = {-1, -1};
    quint16 FPort = 0;
    std::mutex FMutex;
    std::map<QByteArray, Clock::time_point> FArrivals;
    std::thread FThread;
};

} // namespace zqbench
