/*
 * Runs GET requests through a network module that is loaded on the first Get and then kept as the
 * session. Each request is a child of the session and owns its transfer; both the transfer's
 * answer and a failed load end in Finish, which calls Done and then disposes of the request.
 */
#include "Fetch.h"

#include <QPointer>
#include <QTimer>

#include "LayerModule.h"
#include "net/NetAccess.h"

namespace {
const char* const ModuleName = VCL_NETWORK_DEFAULT;

// Later, not now: the request's transfer is still delivering this answer, and Done may have
// deleted the request itself.
void Finish(TFetchRequest* Request, const std::function<void(const TFetchAnswer&)>& Done,
            const TFetchAnswer& Answer) {
    const QPointer<TFetchRequest> Alive(Request);
    if (Done)
        Done(Answer);
    if (Alive)
        Alive->deleteLater();
}
} // namespace

TFetchRequest::TFetchRequest(QObject* Parent) : QObject(Parent) {}

// Defined here, where NetAccess.h is included, because destroying the unique_ptr needs the
// complete Transfer type.
TFetchRequest::~TFetchRequest() = default;

TFetchSession::TFetchSession(QObject* Parent) : QObject(Parent) {}

// The session goes first, its transfers with it; the requests (children) find theirs gone.
TFetchSession::~TFetchSession() {
    FSession.reset();
}

TFetchRequest* TFetchSession::Get(const QUrl& Url, const TFetchOptions& Options,
                                  std::function<void(const TFetchAnswer&)> Done) {
    auto* Request = new TFetchRequest(this);
    QString Error;
    // A failed load leaves FSession null, so the next Get tries again.
    if (!FSession) {
        auto Create = reinterpret_cast<vcl::net::CreateFunction>(
            LoadLayerModule(ModuleName, "VCL_NETWORK_LIBRARY", vcl::net::CreateSymbol,
                            QStringLiteral("network module"), &Error));
        if (Create)
            FSession.reset(Create(vcl::net::InterfaceVersion, &Error));
    }
    if (!FSession) {
        TFetchAnswer Failed;
        Failed.Error = QStringLiteral("The network cannot be used: ") + Error;
        // Delayed so that Done never runs inside Get. With Request as the timer's context,
        // deleting the request first cancels the call.
        QTimer::singleShot(0, Request, [Request, Failed, Done = std::move(Done)] {
            Finish(Request, Done, Failed);
        });
        return Request;
    }
    Request->FTransfer =
        FSession->Get(Url, Options, [Request, Done = std::move(Done)](const TFetchAnswer& A) {
            Finish(Request, Done, A);
        });
    return Request;
}
