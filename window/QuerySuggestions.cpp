#include "QuerySuggestions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include "Fetch.h"
#include "SearchEngines.h"

TQuerySuggestions::TQuerySuggestions(QObject* Parent) : QObject(Parent) {
    FPause.setSingleShot(true);
    FPause.setInterval(CPauseMs);
    connect(&FPause, &QTimer::timeout, this, [this] { Send(); });
}

TQuerySuggestions::~TQuerySuggestions() {
    Cancel();
}

void TQuerySuggestions::Request(const AnsiString& Template, const QString& Query) {
    Cancel();
    if (Template.find("%s") == AnsiString::npos || Query.trimmed().isEmpty())
        return;
    FTemplate = Template;
    FQuery = Query;
    FPause.start();
}

void TQuerySuggestions::Cancel() {
    FPause.stop();
    delete FRequest.data();
}

void TQuerySuggestions::Send() {
    const QUrl Url(ToWide(SearchURL(FTemplate, FromWide(FQuery))), QUrl::StrictMode);
    const QString Scheme = Url.scheme().toLower();
    // What is typed goes only to the engine's web address, never to a file or a script.
    if (!Url.isValid() || (Scheme != QLatin1String("http") && Scheme != QLatin1String("https")))
        return;
    if (!FFetch)
        FFetch = new TFetchSession(this);
    TFetchOptions Options;
    Options.NoCache = true;
    Options.Accept = "application/x-suggestions+json, application/json";
    Options.MaxBytes = CMaxAnswerBytes;
    const QString Query = FQuery;
    TFetchRequest* Request = FFetch->Get(Url, Options, [this, Query](const TFetchAnswer& A) {
        if (A.Status != TFetchAnswer::Ok)
            return;
        const QStringList Suggestions = Parse(A.Body);
        if (!Suggestions.isEmpty() && OnSuggestions)
            OnSuggestions(Query, Suggestions);
    });
    FRequest = Request;
    // The whole answer within the time, not only its first byte: a trickle is no answer either.
    // A timer of the request's own: QTimer::singleShot's would stay with the event dispatcher,
    // holding this code, until it fired, however soon the request and the package went.
    auto* Timeout = new QTimer(Request);
    Timeout->setSingleShot(true);
    connect(Timeout, &QTimer::timeout, Request, [Request] { delete Request; });
    Timeout->start(CTimeoutMs);
}

QStringList TQuerySuggestions::Parse(const QByteArray& Answer) {
    const QJsonDocument Doc = QJsonDocument::fromJson(Answer);
    if (!Doc.isArray())
        return {};
    const QJsonArray Top = Doc.array();
    if (Top.size() < 2 || !Top.at(1).isArray())
        return {};
    QStringList Result;
    for (const QJsonValue V : Top.at(1).toArray()) {
        const QString S = V.toString().trimmed();
        if (V.isString() && !S.isEmpty() && !Result.contains(S))
            Result << S;
        if (Result.size() == CMaxSuggestions)
            break;
    }
    return Result;
}
