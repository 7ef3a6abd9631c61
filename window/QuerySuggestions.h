#pragma once
// Suggestions for a query as it is typed, from an engine's suggestion template (the JSON an
// engine answers with: ["query", ["suggestion", ...], ...]). A request goes out only after a
// pause in typing, replaces the one before it, and gives up after a timeout or when the answer
// grows too large; a failure shows as no suggestions.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "Text.h"

class TFetchRequest;
class TFetchSession;

class TQuerySuggestions : public QObject {
public:
    static constexpr int CPauseMs = 150;
    static constexpr int CTimeoutMs = 2000;
    static constexpr qint64 CMaxAnswerBytes = 64 * 1024;
    static constexpr int CMaxSuggestions = 10;

    explicit TQuerySuggestions(QObject* Parent = nullptr);
    ~TQuerySuggestions() override;

    // Asks for suggestions for Query after the pause, from Template ("%s" standing for the
    // encoded query; only http and https). An empty template or query only cancels.
    void Request(const AnsiString& Template, const QString& Query);
    // Drops the pending request and the one under way.
    void Cancel();

    // The suggestions for Query, at most CMaxSuggestions, as the engine ordered them.
    std::function<void(const QString& Query, const QStringList& Suggestions)> OnSuggestions;

    // The suggestions in an engine's answer, at most CMaxSuggestions; none for anything else.
    static QStringList Parse(const QByteArray& Answer);

private:
    void Send();

    QTimer FPause;
    TFetchSession* FFetch = nullptr; // made with the first request
    QPointer<TFetchRequest> FRequest;
    AnsiString FTemplate;
    QString FQuery;
};
