#include "QuerySuggestions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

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
    if (QNetworkReply* Reply = FReply.data()) {
        FReply = nullptr;
        Reply->disconnect(this);
        Reply->abort();
        Reply->deleteLater();
    }
}

void TQuerySuggestions::Send() {
    const QUrl Url(ToWide(SearchURL(FTemplate, FromWide(FQuery))), QUrl::StrictMode);
    const QString Scheme = Url.scheme().toLower();
    // What is typed goes only to the engine's web address, never to a file or a script.
    if (!Url.isValid() || (Scheme != QLatin1String("http") && Scheme != QLatin1String("https")))
        return;
    if (!FNetwork)
        FNetwork = new QNetworkAccessManager(this);
    QNetworkRequest R(Url);
    R.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    R.setRawHeader("Accept", "application/x-suggestions+json, application/json");
    QNetworkReply* Reply = FNetwork->get(R);
    FReply = Reply;
    const QString Query = FQuery;
    // The whole answer within the time, not only its first byte: a trickle is no answer either.
    QTimer::singleShot(CTimeoutMs, Reply, [this, Reply] {
        if (FReply == Reply)
            Cancel();
    });
    // The answer is read as it comes, so that one too large is dropped before it is all here.
    connect(Reply, &QNetworkReply::downloadProgress, this, [this, Reply](qint64 Received, qint64) {
        if (Received > CMaxAnswerBytes && FReply == Reply)
            Cancel();
    });
    connect(Reply, &QNetworkReply::finished, this, [this, Reply, Query] {
        if (FReply != Reply)
            return;
        FReply = nullptr;
        Reply->deleteLater();
        if (Reply->error() != QNetworkReply::NoError)
            return;
        const QByteArray Answer = Reply->read(CMaxAnswerBytes + 1);
        if (Answer.size() > CMaxAnswerBytes)
            return;
        const QStringList Suggestions = Parse(Answer);
        if (!Suggestions.isEmpty() && OnSuggestions)
            OnSuggestions(Query, Suggestions);
    });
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
