#pragma once
// Fetching a web address with GET, for what the add-in asks of sites besides the pages it
// shows (suggestions, icons, engine descriptions). Qt's network library, with Kerberos and the
// proxy libraries under it, lives in a module of its own (vclnet) that the layer loads with the
// first fetch: a program that never fetches does not load it.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "VclExport.h"

struct TFetchOptions {
    QByteArray Accept;         // the Accept header; none when empty
    bool NoCache = false;      // from the network, never from a cache
    int MaxRedirects = -1;     // -1: the network's default; else only redirects no less safe
    int TransferTimeoutMs = 0; // broken off after this long without data; 0: never
    qint64 MaxBytes = -1;      // broken off when announced or received larger; -1: no cap
};

struct TFetchAnswer {
    enum TStatus { Ok, TooLarge, TimedOut, Failed };
    TStatus Status = Failed;
    QByteArray Body; // for Ok, at most MaxBytes
    QString Error;   // for Failed, the reason in words
};

namespace vcl::net {
class Transfer;
class Session;
} // namespace vcl::net

// One GET under way, owned by its session. Deleting it breaks the transfer off; its Done is
// then never called.
class VCL_EXPORT TFetchRequest : public QObject {
public:
    ~TFetchRequest() override;

private:
    friend class TFetchSession;
    explicit TFetchRequest(QObject* Parent);
    std::unique_ptr<vcl::net::Transfer> FTransfer;
};

// Connections and cookies are kept for the session's life; gone with it, every request it
// started is broken off.
class VCL_EXPORT TFetchSession : public QObject {
public:
    explicit TFetchSession(QObject* Parent = nullptr);
    ~TFetchSession() override;

    // Starts a GET of Url. Done runs once, from the event loop, and the request is deleted
    // after it; when the network module cannot be loaded Done gets Failed with the reason.
    TFetchRequest* Get(const QUrl& Url, const TFetchOptions& Options,
                       std::function<void(const TFetchAnswer&)> Done);

private:
    std::unique_ptr<vcl::net::Session> FSession;
};
