// The network module: sessions over QNetworkAccessManager.
#include "NetAccess.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

// Turns each fetch into a network request whose one answer comes back later through the caller's
// handler. The exported entry point checks the version and hands out a session; the session's Get
// starts a reply, hooks its progress and finished signals and returns a transfer that can break it
// off. The reply ends either with its finished signal or with the transfer's destruction, and both
// paths leave its deletion to the event loop.
class ReplyTransfer final : public vcl::net::Transfer {
public:
    ReplyTransfer(QNetworkReply* Reply, QMetaObject::Connection Progress,
                  QMetaObject::Connection Finished)
        : FReply(Reply), FProgress(Progress), FFinished(Finished) {}
    ~ReplyTransfer() override {
        if (QNetworkReply* Reply = FReply.data()) {
            // Only our own connections: the reply's others carry the abort to the network.
            QObject::disconnect(FProgress);
            // Has to precede abort(), which emits finished at once: still connected, the handler
            // would run and report TimedOut for a transfer its owner had given up.
            QObject::disconnect(FFinished);
            Reply->abort();
            Reply->deleteLater(); // it may be the one whose signal is being delivered
        }
    }

private:
    // Goes null when the reply is deleted first, after it finished or together with the manager.
    QPointer<QNetworkReply> FReply;
    // FProgress is empty when no size limit was set; disconnecting it then does nothing.
    QMetaObject::Connection FProgress, FFinished;
};

class ManagerSession final : public vcl::net::Session {
public:
    std::unique_ptr<vcl::net::Transfer> Get(const QUrl& Url, const TFetchOptions& Options,
                                            vcl::net::AnswerHandler Done) override {
        QNetworkRequest Request(Url);
        if (!Options.Accept.isEmpty())
            Request.setRawHeader("Accept", Options.Accept);
        if (Options.NoCache)
            Request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                 QNetworkRequest::AlwaysNetwork);
        if (Options.MaxRedirects >= 0) {
            // Follows a redirect from http to https, but not one from https back to http.
            Request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                 QNetworkRequest::NoLessSafeRedirectPolicy);
            Request.setMaximumRedirectsAllowed(Options.MaxRedirects);
        }
        if (Options.TransferTimeoutMs > 0)
            Request.setTransferTimeout(Options.TransferTimeoutMs);
        QNetworkReply* Reply = FManager.get(Request);
        const qint64 Max = Options.MaxBytes;
        // Shared by both lambdas: it tells the abort for size from a timeout, as both end the
        // reply as cancelled.
        auto TooLarge = std::make_shared<bool>(false);
        // Read as it comes, so that an answer too large is dropped before it is all here.
        QMetaObject::Connection Progress;
        if (Max >= 0)
            Progress = QObject::connect(Reply, &QNetworkReply::downloadProgress, Reply,
                                        [Reply, Max, TooLarge](qint64 Received, qint64 Total) {
                                            // Total is -1 while the length is unknown, so then
                                            // only Received counts. With Max 1000, an announced
                                            // 5000 stops the transfer at the first signal, while
                                            // exactly 1000 passes. The flag is set before abort(),
                                            // because finished runs inside that call.
                                            if (Received > Max || Total > Max) {
                                                *TooLarge = true;
                                                Reply->abort();
                                            }
                                        });
        const QMetaObject::Connection Finished = QObject::connect(
            Reply, &QNetworkReply::finished, Reply, [Reply, Max, TooLarge, Done = std::move(Done)] {
                Reply->deleteLater();
                TFetchAnswer Answer;
                const QNetworkReply::NetworkError Error = Reply->error();
                if (*TooLarge) {
                    Answer.Status = TFetchAnswer::TooLarge;
                } else if (Error == QNetworkReply::OperationCanceledError ||
                           Error == QNetworkReply::TimeoutError) {
                    // The transfer timeout ends a reply as a cancel.
                    Answer.Status = TFetchAnswer::TimedOut;
                } else if (Error != QNetworkReply::NoError) {
                    Answer.Error = Reply->errorString();
                } else {
                    // One byte past the limit is enough to prove an excess: with Max 1000, a read
                    // of 1001 bytes means too large, and the rest is never copied.
                    Answer.Body = Max >= 0 ? Reply->read(Max + 1) : Reply->readAll();
                    if (Max >= 0 && Answer.Body.size() > Max) {
                        Answer.Status = TFetchAnswer::TooLarge;
                        Answer.Body.clear();
                    } else {
                        Answer.Status = TFetchAnswer::Ok;
                    }
                }
                Done(Answer);
            });
        return std::make_unique<ReplyTransfer>(Reply, Progress, Finished);
    }

private:
    // Parent of its replies: those still running are deleted with the session.
    QNetworkAccessManager FManager;
};

} // namespace

extern "C" __attribute__((visibility("default"))) vcl::net::Session*
vcl_net_create(int Version, QString* Error) {
    if (Version != vcl::net::InterfaceVersion) {
        if (Error)
            *Error = QStringLiteral("the network module is of another version (%1, not %2)")
                         .arg(vcl::net::InterfaceVersion)
                         .arg(Version);
        return nullptr;
    }
    return new ManagerSession;
}
